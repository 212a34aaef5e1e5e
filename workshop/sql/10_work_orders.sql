-- schema: firm
-- Work orders as the dealers upload them: the header ISEMRI, its part lines ISEAYRIN and labour
-- lines ISCILIK, the dealers' customers BAYICARI, the uploaded status log behind
-- VW_LOG_ISEMRIDRM, the chassis-change record SASEDEGIS and the server routines that
-- headquarters' corrections run. Tables that other forms also read are made the shared way:
-- the key first, then each column on its own, so every owner can add its columns.

CREATE TABLE IF NOT EXISTS ISEMRI (
    SERVIS_KOD          varchar(11) NOT NULL,
    IS_EMRI_NO          varchar(11) NOT NULL,
    IS_ENO              varchar(7),
    IE_TIP              varchar(1),
    CARI_KOD            varchar(11),
    SASI_NO             varchar(25),
    MOTOR_NO            varchar(25),
    ARAC_TIP            varchar(15),
    ARAC_MODEL          varchar(6),
    PLAKA_NO            varchar(15),
    RENK_KOD            varchar(11),
    KM                  double precision,
    BAKIM_KM            double precision,
    TESLIM_TRH          timestamp(3),
    GARANTI_BITIS       timestamp(3),
    ARAC_GIRIS_TRH      timestamp(3),
    ARAC_GIRIS_SAAT     timestamp(3),
    TAHMINI_TES_TRH     timestamp(3),
    TAH_TES_SAAT        timestamp(3),
    CIKIS_TRH           timestamp(3),
    MRK_KAP_TRH         timestamp(3),
    KAPANDI             varchar(1),
    IPTAL               varchar(1),
    KILIT               varchar(1),
    TEKRAR              varchar(1) DEFAULT 'F',
    KAMPANYA            smallint,
    KAMPIE_NO           double precision,
    DURUM1              smallint,
    DURUM2              smallint,
    MUSTALIM_1          varchar(80),
    MUSTALIM_2          varchar(80),
    MUSTALIM_3          varchar(80),
    MUSTALIM_4          varchar(80),
    MUSTALIM_5          varchar(80),
    MUSTALIM_6          varchar(80),
    MUSTALIM_7          varchar(80),
    MUSTALIM_8          varchar(80),
    MUSTALIM_9          varchar(80),
    MUSTALIM_10         varchar(80),
    GENEL_DUR           varchar(70),
    PAR_TOP_TUTAR       double precision,
    IS_TOP_TUTAR        double precision,
    TOP_TUTAR           double precision,
    PDI_TUTAR           double precision,
    PDI_IS_TUTAR        double precision,
    HASAR_TUTAR         double precision,
    HASAR_IS_TUTAR      double precision,
    ARIZA_TUTAR         double precision,
    ARZ_IS_TUTAR        double precision,
    GARANTI_PUANI       double precision,
    GARANTI_KALAN_PUANI double precision,
    IE_GAR_HARCA_PUAN   double precision,
    GARANTI_NO          varchar(10),
    AY                  smallint,
    YIL                 smallint,
    FYILI               smallint,
    TESLIM_EDEN         varchar(20),
    TESLIM_ED_TEL       varchar(17),
    S                   varchar(1),
    BAYI_INS_DATE       timestamp(3),
    BAYI_INS_USER       varchar(32),
    DMS_UPD_DATE        timestamp(3),
    DMS_UPD_USER        varchar(32),
    SER_DANISMAN        varchar(11),
    FILO_TIP            varchar(1),
    FILO_SOR_ADI        varchar(30),
    FILO_SOR_TEL        varchar(17),
    T1                  smallint,
    T2                  smallint,
    T3                  smallint,
    DURUM3              smallint,
    VAL_T4              smallint,
    VAL_T5              integer,
    -- 1: the work order's customer is a member of the association the dealers report on.
    T5                  smallint,
    PRIMARY KEY (SERVIS_KOD, IS_EMRI_NO)
);
CREATE INDEX IF NOT EXISTS ISEMRI_SASI_NO ON ISEMRI (SASI_NO);
CREATE INDEX IF NOT EXISTS ISEMRI_PLAKA_NO ON ISEMRI (PLAKA_NO);
CREATE INDEX IF NOT EXISTS ISEMRI_GIRIS ON ISEMRI (ARAC_GIRIS_TRH);
-- The list's dealer and number searches compare lower() of both sides.
CREATE INDEX IF NOT EXISTS ISEMRI_SEARCH_KEY ON ISEMRI (lower(CAST(SERVIS_KOD AS text)), lower(CAST(IS_EMRI_NO AS text)));

CREATE TABLE IF NOT EXISTS ISEAYRIN (
    SERVIS_KOD       varchar(11) NOT NULL,
    ISEMRI_NO        varchar(11) NOT NULL,
    SIRANO           smallint NOT NULL,
    STOK_NO          double precision,
    STOK_KOD_NO      varchar(18),
    YEDEK_P_ADI      varchar(60),
    STOK_MIKTAR      double precision,
    VERILEN_MIKTAR   double precision,
    STOK_FIYATI      double precision,
    ISK_ORAN         double precision,
    KDV              double precision,
    FYT_USD          double precision,
    GARANTI_TIPI     varchar(1),
    CLAIM_TURU       varchar(1),
    ARIZA_KODU       varchar(15),
    ISLEM_ACIKLAMASI varchar(36),
    BAYI_INS_DATE    timestamp(3),
    BAYI_INS_USER    varchar(32),
    BAYI_UPD_DATE    timestamp(3),
    BAYI_UPD_USER    varchar(32),
    DMS_UPD_DATE     timestamp(3),
    DMS_UPD_USER     varchar(32),
    PAKETTIP         varchar(1),
    PAKETNO          double precision,
    CLAIMNO          double precision,
    PRIMARY KEY (SERVIS_KOD, ISEMRI_NO, SIRANO)
);
CREATE INDEX IF NOT EXISTS ISEAYRIN_STOK ON ISEAYRIN (SERVIS_KOD, STOK_KOD_NO);

CREATE TABLE IF NOT EXISTS ISCILIK (
    SERVIS_KOD       varchar(11) NOT NULL,
    ISEMRI_NO        varchar(11) NOT NULL,
    SIRANO           smallint NOT NULL,
    ARIZA_KODU       varchar(15),
    ARIZA_ADI        varchar(45),
    A_T              varchar(1),
    ARIZA_GRUP       varchar(2),
    QTY              smallint,
    SURE             double precision,
    FIILISURE        double precision,
    ISCILIK_B_FIYATI double precision,
    TOPLAM           double precision,
    ISK_ORAN         double precision,
    KDV              double precision,
    KUR              double precision,
    CLAIM_TURU       varchar(1),
    GARANTI_TIPI     varchar(1),
    ARIZA            varchar(36),
    ONARAN_KISI      varchar(11),
    YARD_PER         varchar(11),
    BOLUM_KODU       varchar(2),
    EXP              varchar(1),
    BAYI_INS_DATE    timestamp(3),
    BAYI_INS_USER    varchar(32),
    BAYI_UPD_DATE    timestamp(3),
    BAYI_UPD_USER    varchar(32),
    DMS_UPD_DATE     timestamp(3),
    DMS_UPD_USER     varchar(32),
    PAKETTIP         varchar(1),
    PAKETNO          double precision,
    CLAIMNO          double precision,
    PRIMARY KEY (SERVIS_KOD, ISEMRI_NO, SIRANO)
);
CREATE INDEX IF NOT EXISTS ISCILIK_ARIZA_KODU ON ISCILIK (ARIZA_KODU);
-- A labour line's amount is at most 100 % VAT.
DO $$ BEGIN
    ALTER TABLE ISCILIK ADD CONSTRAINT ISCILIK_KDV_MAX CHECK (KDV IS NULL OR KDV <= 100);
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;

-- The dealers' own customers, uploaded with the work orders.
CREATE TABLE IF NOT EXISTS BAYICARI (
    BAYI_KOD   varchar(11) NOT NULL,
    CARI_KOD   varchar(11) NOT NULL,
    FIRMA_ADI  varchar(60),
    TEL1       varchar(17),
    TEL2       varchar(17),
    TEL3       varchar(17),
    ILI        varchar(25),
    ADRES_1    varchar(50),
    ADRES_2    varchar(50),
    VD         varchar(25),
    VN         varchar(15),
    SEMT       varchar(25),
    TEL4       varchar(17),
    EMAIL      varchar(80),
    FILO       smallint,
    SMS_IZNI   smallint,
    ARAMA_IZNI smallint,
    KVKK_IZNI  smallint,
    FIRMA_ADI2 varchar(60),
    YETKILI_ADI varchar(25),
    YETKILI_SOYAD varchar(25),
    CINSIYET   varchar(1),
    PK         varchar(8),
    MERKEZ_BAYI varchar(11),
    SEKTOR     smallint,
    UPDATE_TRH timestamp(3),
    URL        varchar(80),
    FAKS       varchar(17),
    PRIMARY KEY (BAYI_KOD, CARI_KOD)
);

-- The dealers' work-order status log: one row per change of an order's progress status,
-- LOG_STATE holding the new DURUM1 value. ROW_ID is the row's number at the dealer.
CREATE TABLE IF NOT EXISTS LOG_ISEMRIDRM (
    BAYI      varchar(11) NOT NULL,
    ROW_ID    integer NOT NULL,
    LOG_REC   varchar(11),
    LOG_INFO  smallint,
    LOG_PROC  smallint,
    LOG_STATE smallint,
    LOG_DATE  timestamp(3),
    PRIMARY KEY (BAYI, ROW_ID)
);
CREATE INDEX IF NOT EXISTS LOG_ISEMRIDRM_REC ON LOG_ISEMRIDRM (BAYI, LOG_REC, LOG_DATE);

-- One row per status period of a work order, from consecutive log rows of the order (by
-- LOG_DATE, then ROW_ID):
--   LOG_DATE  the start of the period (the log row's time);
--   BITIS     the start of the next period; for the last period of an order: while the order
--             is not closed (KAPANDI other than 'E' or no order row), the server's clock
--             (clock_timestamp()); for a closed order its closing date TAHMINI_TES_TRH, or
--             the period's own start when that is missing or earlier;
--   SURE      BITIS - LOG_DATE in days, with fractions;
--   ACIKLAMA  the caption of LOG_STATE in the progress-status list, empty for other values.
-- The view is replaced only when its definition changed, so that a repeated install leaves
-- the catalogue as it was.
DO $do$
DECLARE
    body text := $body$
SELECT l.BAYI, l.ROW_ID, l.LOG_REC, l.LOG_INFO, l.LOG_PROC, l.LOG_STATE,
       CAST(COALESCE(c.ACIKLAMA, '') AS varchar(25)) AS ACIKLAMA,
       l.LOG_DATE, l.BITIS,
       CAST(EXTRACT(EPOCH FROM (l.BITIS - l.LOG_DATE)) / 86400.0 AS double precision) AS SURE
FROM (
    SELECT g.*,
           COALESCE(LEAD(g.LOG_DATE) OVER w,
                    CASE WHEN e.KAPANDI = 'E'
                         THEN GREATEST(g.LOG_DATE, COALESCE(e.TAHMINI_TES_TRH, g.LOG_DATE))
                         ELSE CAST(clock_timestamp() AS timestamp(3)) END) AS BITIS
    FROM LOG_ISEMRIDRM g
    LEFT JOIN ISEMRI e ON e.SERVIS_KOD = g.BAYI AND e.IS_EMRI_NO = g.LOG_REC
    WINDOW w AS (PARTITION BY g.BAYI, g.LOG_REC ORDER BY g.LOG_DATE, g.ROW_ID)
) l
LEFT JOIN (VALUES
    (0, 'Araç Girişi Yapıldı'), (30, 'Müşteri Onayı Bekliyor'), (40, 'Garanti Bekliyor (Bayi)'),
    (41, 'Garanti Bekliyor (Merkez)'), (45, 'Hasar Ekspertiz Bekliyor'), (50, 'Arıza Tespit Bekliyor'),
    (55, 'Teknik Destek Bekliyor'), (60, 'Norvadan Parça Bekliyor'), (61, 'Norvadan B/O Sip.Bekliyor'),
    (65, 'Dış Alım Bekliyor'), (70, 'İşlem Devam Ediyor'), (110, 'İşlem Tamamlandı'), (120, 'Fatura Edildi')
) c (DURUM, ACIKLAMA) ON c.DURUM = l.LOG_STATE$body$;
BEGIN
    EXECUTE 'CREATE TEMP VIEW VW_LOG_ISEMRIDRM_NEW AS ' || body;
    IF to_regclass(current_schema() || '.vw_log_isemridrm') IS NULL
       OR pg_get_viewdef(to_regclass(current_schema() || '.vw_log_isemridrm'))
          <> pg_get_viewdef(to_regclass('pg_temp.vw_log_isemridrm_new')) THEN
        EXECUTE 'CREATE OR REPLACE VIEW VW_LOG_ISEMRIDRM AS ' || body;
    END IF;
    DROP VIEW pg_temp.VW_LOG_ISEMRIDRM_NEW;
END
$do$;

-- Every chassis change of a work order that headquarters made.
CREATE TABLE IF NOT EXISTS SASEDEGIS (
    SD_ID       integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    BAYI_KOD    varchar(11) NOT NULL,
    IS_EMRI_NO  varchar(11) NOT NULL,
    ESKI_SASE   varchar(25),
    YENI_SASE   varchar(25) NOT NULL,
    DEGIS_USER  varchar(32),
    DEGIS_DATE  timestamp(3) NOT NULL DEFAULT clock_timestamp()
);

-- Recomputes the totals of one work order from its saved lines:
--   part line    = VERILEN_MIKTAR x STOK_FIYATI x (1 - ISK_ORAN / 100)   (issued quantity)
--   labour line  = TOPLAM x (1 - ISK_ORAN / 100)   (TOPLAM = QTY x SURE x unit price)
--   nulls count as 0; VAT is not included; each sum is rounded to two decimals;
--   PAR_TOP_TUTAR = sum of the part lines, IS_TOP_TUTAR = sum of the labour lines,
--   TOP_TUTAR = PAR_TOP_TUTAR + IS_TOP_TUTAR;
--   the amounts by kind follow the order's type: 'P' fills PDI_TUTAR / PDI_IS_TUTAR,
--   'H' HASAR_TUTAR / HASAR_IS_TUTAR, 'A' and 'E' ARIZA_TUTAR / ARZ_IS_TUTAR with the parts
--   and labour sums; the other kinds' amounts become 0;
--   DMS_UPD_DATE / DMS_UPD_USER record the change, the user being the login of the server-side
--   session (P_USER_ID is kept for the callers' call shape and not trusted). An unknown order
--   changes nothing.
CREATE OR REPLACE FUNCTION SP_UPD_ISEMRI_TOPLAM(P_SERVIS_KOD varchar, P_IS_EMRI_NO varchar, P_USER_ID varchar)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    parts double precision;
    labour double precision;
    kind varchar;
BEGIN
    SELECT e.IE_TIP INTO kind FROM ISEMRI e WHERE e.SERVIS_KOD = P_SERVIS_KOD AND e.IS_EMRI_NO = P_IS_EMRI_NO;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    SELECT ROUND(CAST(COALESCE(SUM(COALESCE(a.VERILEN_MIKTAR, 0) * COALESCE(a.STOK_FIYATI, 0)
                                   * (1 - COALESCE(a.ISK_ORAN, 0) / 100.0)), 0) AS numeric), 2)
      INTO parts
      FROM ISEAYRIN a WHERE a.SERVIS_KOD = P_SERVIS_KOD AND a.ISEMRI_NO = P_IS_EMRI_NO;
    SELECT ROUND(CAST(COALESCE(SUM(COALESCE(i.TOPLAM, 0) * (1 - COALESCE(i.ISK_ORAN, 0) / 100.0)), 0) AS numeric), 2)
      INTO labour
      FROM ISCILIK i WHERE i.SERVIS_KOD = P_SERVIS_KOD AND i.ISEMRI_NO = P_IS_EMRI_NO;
    UPDATE ISEMRI e SET
        PAR_TOP_TUTAR = parts,
        IS_TOP_TUTAR = labour,
        TOP_TUTAR = parts + labour,
        PDI_TUTAR = CASE WHEN kind = 'P' THEN parts ELSE 0 END,
        PDI_IS_TUTAR = CASE WHEN kind = 'P' THEN labour ELSE 0 END,
        HASAR_TUTAR = CASE WHEN kind = 'H' THEN parts ELSE 0 END,
        HASAR_IS_TUTAR = CASE WHEN kind = 'H' THEN labour ELSE 0 END,
        ARIZA_TUTAR = CASE WHEN kind IN ('A', 'E') THEN parts ELSE 0 END,
        ARZ_IS_TUTAR = CASE WHEN kind IN ('A', 'E') THEN labour ELSE 0 END,
        DMS_UPD_DATE = clock_timestamp(),
        DMS_UPD_USER = LEFT(COALESCE(FN_SESSION_LOGIN(), session_user), 32)
    WHERE e.SERVIS_KOD = P_SERVIS_KOD AND e.IS_EMRI_NO = P_IS_EMRI_NO;
END $$;

-- Moves one work order to another chassis:
--   refused (an error, nothing changed) when the order does not exist, when the new chassis
--   is empty, when the order's stored chassis is no longer P_ESKI_SASE (someone changed it
--   since the list was read), or when the order has a live claim (a CLAIMM row of the dealer
--   and order whose CL_DURUM is neither 'D' nor 'R');
--   otherwise sets ISEMRI.SASI_NO to the new chassis and writes a SASEDEGIS row with the
--   dealer, order, old and new chassis, the session's login and the server time.
CREATE OR REPLACE FUNCTION SP_INS_SASEDEGIS(P_BAYI varchar, P_IS_EMRI_NO varchar, P_ESKI_SASE varchar,
                                            P_YENI_SASE varchar)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    stored varchar;
    live integer;
BEGIN
    IF COALESCE(TRIM(P_YENI_SASE), '') = '' THEN
        RAISE EXCEPTION 'Yeni şase numarası boş olamaz.';
    END IF;
    SELECT e.SASI_NO INTO stored FROM ISEMRI e
     WHERE e.SERVIS_KOD = P_BAYI AND e.IS_EMRI_NO = P_IS_EMRI_NO FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'İş emri bulunamadı: % / %', P_BAYI, P_IS_EMRI_NO;
    END IF;
    IF stored IS DISTINCT FROM P_ESKI_SASE THEN
        RAISE EXCEPTION 'İş emrinin şasesi değişmiş: % / %', P_BAYI, P_IS_EMRI_NO;
    END IF;
    EXECUTE 'SELECT COUNT(*) FROM CLAIMM WHERE COALESCE(CL_DURUM, '''') NOT IN (''D'', ''R'')'
            ' AND CL_BAYI = $1 AND CL_ISEMRI = $2'
       INTO live USING P_BAYI, P_IS_EMRI_NO;
    IF live > 0 THEN
        RAISE EXCEPTION 'İş emrine ait açık garanti talebi var: % / %', P_BAYI, P_IS_EMRI_NO;
    END IF;
    UPDATE ISEMRI e SET SASI_NO = P_YENI_SASE
     WHERE e.SERVIS_KOD = P_BAYI AND e.IS_EMRI_NO = P_IS_EMRI_NO;
    INSERT INTO SASEDEGIS (BAYI_KOD, IS_EMRI_NO, ESKI_SASE, YENI_SASE, DEGIS_USER, DEGIS_DATE)
    VALUES (P_BAYI, P_IS_EMRI_NO, P_ESKI_SASE, P_YENI_SASE, COALESCE(FN_SESSION_LOGIN(), session_user),
            clock_timestamp());
END $$;

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('ISEMRI', 'SASEDEGIS', 'ISEAYRIN', 'ISCILIK');
