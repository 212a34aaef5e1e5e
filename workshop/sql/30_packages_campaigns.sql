-- schema: firm
-- Maintenance and campaign packages (IPAKET with part lines IPARCAYR and labour lines IPAKFRT),
-- the service campaigns (MKAMPIE, completed here on the core's key) with their vehicles
-- MKAMPIEAY, planned packages MKAMPIEBAKIM and the fleet support bands SERVISDESTEK; the price
-- update of the packages and the two fleet turnover procedures. Tables that other subsystems
-- also create (STOK, FRT, MKAMPIEAY, KAMPDOC) are made the shared way: key first, then each
-- column this subsystem reads on its own.

CREATE TABLE IF NOT EXISTS IPAKET (
    IPNO          double precision PRIMARY KEY,
    MERBAY        varchar(1),
    TARIH         timestamp(3),
    ADI           varchar(50),
    ORG_TIP       smallint,
    MODEL         varchar(15),
    MODEL_VARYANT varchar(25),
    YILI          smallint,
    KM            integer,
    KAMP_KOD      varchar(15),
    GAR_TIP       varchar(5),
    ISC_MODEL     varchar(10),
    CGRUP         varchar(1),
    PARTUT        double precision,
    ISCTUT        double precision,
    KDV_ORAN      double precision,
    KDV_TUTAR     double precision,
    TUTAR         double precision,
    KAMP_FYT      double precision,
    UPDATE_TRH    timestamp(3)
);
CREATE INDEX IF NOT EXISTS IPAKET_KAMP_KOD ON IPAKET (KAMP_KOD);

CREATE TABLE IF NOT EXISTS IPARCAYR (
    IPNO        double precision NOT NULL,
    STOK_KOD_NO varchar(18) NOT NULL,
    MERBAY      varchar(1),
    STOK_ADI_TR varchar(45),
    MIKTAR      double precision DEFAULT 0,
    BRFYT       double precision DEFAULT 0,
    ACIKLAMA    varchar(100),
    PRIMARY KEY (IPNO, STOK_KOD_NO)
);
CREATE INDEX IF NOT EXISTS IPARCAYR_STOK ON IPARCAYR (STOK_KOD_NO);

CREATE TABLE IF NOT EXISTS IPAKFRT (
    IPNO      double precision NOT NULL,
    FRT_KODU  varchar(15) NOT NULL,
    MERBAY    varchar(1),
    FRT_ADI   varchar(45),
    FRT_ZAMAN double precision NOT NULL DEFAULT 0,
    TUTAR     double precision DEFAULT 0,
    ACIKLAMA  varchar(100),
    PRIMARY KEY (IPNO, FRT_KODU)
);

-- The rest of the service campaign header.
CREATE TABLE IF NOT EXISTS MKAMPIE (
    SNO            double precision PRIMARY KEY,
    ADI            varchar(50),
    ACIKLAMA       varchar(255),
    ORG_TIP        smallint NOT NULL,
    ALT_TIP        varchar(1) NOT NULL DEFAULT 'S',
    KAMP_TIP       smallint,
    STATU          smallint,
    KAMPBASTRH     timestamp(3),
    KAMPSONTRH     timestamp(3),
    OZEL_KOD       varchar(15),
    DETAYLI        smallint,
    KOSUL          smallint,
    SIPARIS        smallint,
    IE_GRUP        varchar(1),
    MODEL          varchar(255),
    MODEL_YILI     smallint,
    TES_TRH1       timestamp(3),
    TES_TRH2       timestamp(3),
    SERVIS_KOD     varchar(11),
    GRUP           varchar(255),
    SONKM          double precision,
    MASRAF_YERI    varchar(20),
    PROSEDUR_TRH   timestamp(3),
    FILO_SOR_ADI   varchar(30),
    FILO_SOR_TEL   varchar(17),
    PAKET_KOD      varchar(15),
    PAKET_NO       double precision,
    ISK_ISC        double precision,
    ISK_YP         double precision,
    ISK_DGR1       double precision,
    MER_FAT_ISC    double precision,
    MER_FAT_YP     double precision,
    MER_FAT_DGR1   double precision,
    ISK_YOL        double precision,
    MER_FAT_YOL    double precision,
    ISK_DGR2       double precision,
    MER_FAT_DGR2   double precision,
    ONAY_STATU     integer DEFAULT 0,
    ONAY_MALIYET   double precision,
    ONAY_TALEP_PER smallint,
    ONAY_DATE      timestamp(3),
    ONAY_CEVAP_PER varchar(32),
    ONAY_CEVAP_NOT varchar(255),
    ON_ONAY_STATU  integer,
    ON_ONAY_PER    integer,
    ON_ONAY_TRH    timestamp(3),
    ON_ONAY_NOT    text,
    UPD_USER       varchar(32),
    UPD_DATE       timestamp(3),
    INS_USER       varchar(32),
    INS_DATE       timestamp(3)
);

-- The database fills the creation stamp of a campaign.
CREATE OR REPLACE FUNCTION MKAMPIE_INS_STAMP() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.INS_DATE IS NULL THEN NEW.INS_DATE := clock_timestamp(); END IF;
    IF NEW.INS_USER IS NULL THEN NEW.INS_USER := NEW.UPD_USER; END IF;
    RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS MKAMPIE_INS ON MKAMPIE;
CREATE TRIGGER MKAMPIE_INS BEFORE INSERT ON MKAMPIE FOR EACH ROW EXECUTE FUNCTION MKAMPIE_INS_STAMP();

CREATE TABLE IF NOT EXISTS MKAMPIEAY (
    SNO            double precision NOT NULL,
    SASE_NO        varchar(30) NOT NULL,
    ONAY           smallint,
    PLAKA          varchar(15),
    MODEL          varchar(15),
    ARC_MODEL_KODU varchar(15),
    ARC_MODEL_ADI  varchar(40),
    ARC_MODEL_TRH  smallint,
    MARKA          varchar(15),
    CARI_KOD       varchar(11),
    BAYI_KOD       varchar(11),
    HEDEF_BAYI     varchar(11),
    FIRMA_ADI      varchar(45),
    KART_ID        varchar(11),
    ISEMRINO       varchar(11),
    BASTRH         timestamp(3),
    BITTRH         timestamp(3),
    ALISTRH        timestamp(3),
    BASKM          double precision,
    BITKM          double precision,
    ONAY_STATU     smallint,
    ONAY_PER       integer,
    ONAY_TRH       timestamp(3),
    ONAY_ACIKLAMA  varchar(255),
    YAP_STATU      smallint,
    YAP_BAYI       varchar(11),
    YAP_IENO       varchar(11),
    YAP_TRH        timestamp(3),
    UPD_USER       varchar(32),
    UPD_DATE       timestamp(3)
);
CREATE INDEX IF NOT EXISTS MKAMPIEAY_SNO_SASE ON MKAMPIEAY (SNO, SASE_NO);
CREATE UNIQUE INDEX IF NOT EXISTS MKAMPIEAY_KEY ON MKAMPIEAY (SNO, SASE_NO);

CREATE TABLE IF NOT EXISTS MKAMPIEBAKIM (
    SNO       double precision NOT NULL,
    SASE_NO   varchar(30) NOT NULL,
    BAKIM_KM  double precision NOT NULL,
    PAKET_NO  double precision,
    ODE_TUTAR double precision,
    YAP_STATU smallint,
    YAP_BAYI  varchar(11),
    YAP_IENO  varchar(11),
    YAP_TRH   timestamp(3),
    PRIMARY KEY (SNO, SASE_NO, BAKIM_KM)
);
CREATE INDEX IF NOT EXISTS MKAMPIEBAKIM_PAKET ON MKAMPIEBAKIM (PAKET_NO);

CREATE TABLE IF NOT EXISTS SERVISDESTEK (
    DES_ID         integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    ARAC_PARK_ALT  integer NOT NULL,
    ARAC_PARK_UST  integer NOT NULL,
    SER_ISK_YP     double precision,
    SER_ISK_YAG    double precision,
    SER_ISK_ISC    double precision,
    DES_ISK_YP     double precision,
    DES_ISK_YAG    double precision,
    DES_ISK_ISC    double precision
);

-- SP_UPDATE_BAKIMPAKET: recomputes the prices of every package that has an organisation (1 or
-- 2) and is not a technical-campaign package ("T"), in the calling transaction (one statement,
-- so all packages or none):
--   part lines: BRFYT := the stock card's sale price of the package's organisation
--               (SAT_FYT_TL1 for 1, SAT_FYT_TL2 for 2), only where the stock card exists and
--               the price is set; lines without a card keep their price;
--   labour lines: TUTAR := BIRIM_FIYAT_TL of the operation for the package's labour group
--               (ISC_MODEL), else of the general group "ZZ"; lines without an operation keep it;
--   totals as the editor computes them: PARTUT = sum MIKTAR x BRFYT, ISCTUT = sum FRT_ZAMAN x
--               TUTAR, KDV_TUTAR = KDV_ORAN x net / 100, TUTAR = net x (1 + KDV_ORAN / 100),
--               UPDATE_TRH := the server's clock.
-- Returns the number of packages updated.
CREATE OR REPLACE FUNCTION SP_UPDATE_BAKIMPAKET() RETURNS TABLE (ADET integer) LANGUAGE plpgsql AS $$
DECLARE
    n integer;
BEGIN
    UPDATE IPARCAYR L
       SET BRFYT = CASE P.ORG_TIP WHEN 1 THEN S.SAT_FYT_TL1 ELSE S.SAT_FYT_TL2 END
      FROM IPAKET P, STOK S
     WHERE L.IPNO = P.IPNO AND P.ORG_TIP IN (1, 2) AND COALESCE(P.MERBAY, '') <> 'T'
       AND S.STOK_NO = (SELECT min(S2.STOK_NO) FROM STOK S2 WHERE S2.STOK_KOD_NO = L.STOK_KOD_NO)
       AND (CASE P.ORG_TIP WHEN 1 THEN S.SAT_FYT_TL1 ELSE S.SAT_FYT_TL2 END) IS NOT NULL;

    UPDATE IPAKFRT L
       SET TUTAR = COALESCE(
               (SELECT F.BIRIM_FIYAT_TL FROM FRT F WHERE F.FRT_KODU = L.FRT_KODU AND F.MODEL_KODU = P.ISC_MODEL
                  AND F.BIRIM_FIYAT_TL IS NOT NULL),
               (SELECT F.BIRIM_FIYAT_TL FROM FRT F WHERE F.FRT_KODU = L.FRT_KODU AND F.MODEL_KODU = 'ZZ'
                  AND F.BIRIM_FIYAT_TL IS NOT NULL),
               L.TUTAR)
      FROM IPAKET P
     WHERE L.IPNO = P.IPNO AND P.ORG_TIP IN (1, 2) AND COALESCE(P.MERBAY, '') <> 'T';

    UPDATE IPAKET P
       SET PARTUT = t.PAR, ISCTUT = t.ISC,
           KDV_TUTAR = COALESCE(P.KDV_ORAN, 0) * (t.PAR + t.ISC) / 100,
           TUTAR = (t.PAR + t.ISC) * (1 + COALESCE(P.KDV_ORAN, 0) / 100),
           UPDATE_TRH = clock_timestamp()
      FROM (SELECT X.IPNO,
                   COALESCE((SELECT sum(COALESCE(MIKTAR, 0) * COALESCE(BRFYT, 0)) FROM IPARCAYR WHERE IPNO = X.IPNO), 0) PAR,
                   COALESCE((SELECT sum(COALESCE(FRT_ZAMAN, 0) * COALESCE(TUTAR, 0)) FROM IPAKFRT WHERE IPNO = X.IPNO), 0) ISC
              FROM IPAKET X WHERE X.ORG_TIP IN (1, 2) AND COALESCE(X.MERBAY, '') <> 'T') t
     WHERE P.IPNO = t.IPNO;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN QUERY SELECT n;
END $$;

-- The fleet turnover report. A fleet customer is a customer of a maintenance-agreement campaign
-- (MKAMPIE.ALT_TIP 'K', vehicle based): its vehicle rows in MKAMPIEAY with ONAY = 1, the
-- customer named by FIRMA_ADI (the campaign's name when empty) and identified by its tax
-- number KART_ID. Period 1 is the year (AY 0) or the month given, period 2 the one before.
-- Per period:
--   ARAC_ADET     fleet vehicles in the fleet during the period (BASTRH up to the period's end,
--                 BITTRH empty or from the period's start);
--   ISEMRI_ADET   work orders (not cancelled) of those vehicles entered in the period, only
--                 for a period the vehicle belongs to the fleet in;
--   TOPLAM_TUTAR, YP_TOPLAM, ISC_TOPLAM   TOP_TUTAR, PAR_TOP_TUTAR, IS_TOP_TUTAR of those orders;
--   YP_ORJ_TOPLAM genuine parts of those orders: quantity x price less discount; a part is
--                 genuine unless its card marks it local (STOK.ORJ 'Y'): 'I' imported, and 'O',
--                 the mark a new card is given before one of the two is chosen;
--   ..._H         the same for external vehicles: orders of the customer (the work order's
--                 customer has the fleet's tax number) on chassis that are not fleet vehicles;
--   YENI_GIREN    fleet vehicles whose BASTRH lies in period 1.
-- SP_GET_FILOCIRORAPOR gives one row per customer, ..._SASEBAZLI one per customer and chassis
-- (fleet vehicles and external chassis).
CREATE OR REPLACE FUNCTION FILOCIRO_PERIODS(YIL integer, AY integer,
    OUT B1 timestamp, OUT E1 timestamp, OUT B2 timestamp, OUT E2 timestamp) LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF COALESCE(AY, 0) = 0 THEN
        B1 := make_timestamp(YIL, 1, 1, 0, 0, 0);
        E1 := B1 + interval '1 year';
        B2 := B1 - interval '1 year';
    ELSE
        B1 := make_timestamp(YIL, AY, 1, 0, 0, 0);
        E1 := B1 + interval '1 month';
        B2 := B1 - interval '1 month';
    END IF;
    E2 := B1;
END $$;

CREATE OR REPLACE FUNCTION FILOCIRO_ROWS(YIL integer, AY integer)
RETURNS TABLE (MUSTERI_ADI varchar, SASE_NO varchar, HARICI smallint, DONEM smallint, IN_FILO smallint,
               YENI smallint, ISEMRI_ADET integer, TOPLAM_TUTAR double precision, YP_TOPLAM double precision,
               YP_ORJ_TOPLAM double precision, ISC_TOPLAM double precision)
LANGUAGE sql STABLE AS $$
WITH P AS (SELECT * FROM FILOCIRO_PERIODS(YIL, AY)),
D AS (SELECT 1::smallint DONEM, B1 B, E1 E FROM P UNION ALL SELECT 2::smallint, B2, E2 FROM P),
FLEET AS (
    SELECT DISTINCT ON (COALESCE(NULLIF(Y.FIRMA_ADI, ''), K.ADI), Y.SASE_NO)
           CAST(COALESCE(NULLIF(Y.FIRMA_ADI, ''), K.ADI) AS varchar) MUSTERI, Y.SASE_NO, Y.KART_ID, Y.BASTRH, Y.BITTRH
      FROM MKAMPIEAY Y JOIN MKAMPIE K ON K.SNO = Y.SNO
     WHERE K.ALT_TIP = 'K' AND COALESCE(K.DETAYLI, 0) = 1 AND COALESCE(Y.ONAY, 0) = 1
     ORDER BY COALESCE(NULLIF(Y.FIRMA_ADI, ''), K.ADI), Y.SASE_NO, Y.BASTRH),
TAX AS (SELECT DISTINCT MUSTERI, KART_ID FROM FLEET WHERE COALESCE(KART_ID, '') <> ''),
ORJ AS (
    SELECT A.SERVIS_KOD, A.ISEMRI_NO,
           sum(COALESCE(A.STOK_MIKTAR, 0) * COALESCE(A.STOK_FIYATI, 0) * (1 - COALESCE(A.ISK_ORAN, 0) / 100)) TUTAR
      FROM ISEAYRIN A
     WHERE EXISTS (SELECT 1 FROM STOK S WHERE S.STOK_KOD_NO = A.STOK_KOD_NO AND S.ORJ IN ('O', 'I'))
     GROUP BY A.SERVIS_KOD, A.ISEMRI_NO),
WO AS (
    SELECT I.SERVIS_KOD, I.IS_EMRI_NO, I.SASI_NO, I.ARAC_GIRIS_TRH, I.TOP_TUTAR, I.PAR_TOP_TUTAR, I.IS_TOP_TUTAR,
           C.VN, COALESCE(O.TUTAR, 0) ORJ_TUTAR
      FROM ISEMRI I
      LEFT JOIN BAYICARI C ON C.BAYI_KOD = I.SERVIS_KOD AND C.CARI_KOD = I.CARI_KOD
      LEFT JOIN ORJ O ON O.SERVIS_KOD = I.SERVIS_KOD AND O.ISEMRI_NO = I.IS_EMRI_NO
     WHERE COALESCE(I.IPTAL, 'H') <> 'E'),
-- fleet vehicles per period
FV AS (
    SELECT F.MUSTERI, F.SASE_NO, D.DONEM, D.B, D.E,
           CASE WHEN (F.BASTRH IS NULL OR F.BASTRH < D.E) AND (F.BITTRH IS NULL OR F.BITTRH >= D.B) THEN 1 ELSE 0 END IN_FILO,
           CASE WHEN D.DONEM = 1 AND F.BASTRH >= D.B AND F.BASTRH < D.E THEN 1 ELSE 0 END YENI
      FROM FLEET F CROSS JOIN D),
-- external chassis: orders of a fleet customer's tax number on chassis outside its fleet
EXT AS (
    SELECT DISTINCT T.MUSTERI, W.SASI_NO SASE_NO
      FROM TAX T JOIN WO W ON W.VN = T.KART_ID
     WHERE NOT EXISTS (SELECT 1 FROM FLEET F WHERE F.MUSTERI = T.MUSTERI AND F.SASE_NO = W.SASI_NO))
SELECT V.MUSTERI, V.SASE_NO, 0::smallint, V.DONEM, V.IN_FILO::smallint, V.YENI::smallint,
       count(W.IS_EMRI_NO)::integer, COALESCE(sum(W.TOP_TUTAR), 0), COALESCE(sum(W.PAR_TOP_TUTAR), 0),
       COALESCE(sum(W.ORJ_TUTAR), 0), COALESCE(sum(W.IS_TOP_TUTAR), 0)
  FROM FV V
  LEFT JOIN WO W ON W.SASI_NO = V.SASE_NO AND W.ARAC_GIRIS_TRH >= V.B AND W.ARAC_GIRIS_TRH < V.E AND V.IN_FILO = 1
 GROUP BY V.MUSTERI, V.SASE_NO, V.DONEM, V.IN_FILO, V.YENI
UNION ALL
SELECT X.MUSTERI, X.SASE_NO, 1::smallint, D.DONEM, 0::smallint, 0::smallint,
       count(W.IS_EMRI_NO)::integer, COALESCE(sum(W.TOP_TUTAR), 0), COALESCE(sum(W.PAR_TOP_TUTAR), 0),
       COALESCE(sum(W.ORJ_TUTAR), 0), COALESCE(sum(W.IS_TOP_TUTAR), 0)
  FROM EXT X CROSS JOIN D
  LEFT JOIN WO W ON W.SASI_NO = X.SASE_NO AND W.ARAC_GIRIS_TRH >= D.B AND W.ARAC_GIRIS_TRH < D.E
                AND W.VN IN (SELECT T.KART_ID FROM TAX T WHERE T.MUSTERI = X.MUSTERI)
 GROUP BY X.MUSTERI, X.SASE_NO, D.DONEM
$$;

CREATE OR REPLACE FUNCTION FILOCIRO_SUMS(YIL integer, AY integer, PER_CHASSIS boolean)
RETURNS TABLE (MUSTERI_ADI varchar, SASE_NO varchar,
    ARAC_ADET_1 integer, ISEMRI_ADET_1 integer, TOPLAM_TUTAR_1 double precision, YP_TOPLAM_1 double precision,
    YP_ORJ_TOPLAM_1 double precision, ISC_TOPLAM_1 double precision,
    ARAC_ADET_2 integer, ISEMRI_ADET_2 integer, TOPLAM_TUTAR_2 double precision, YP_TOPLAM_2 double precision,
    YP_ORJ_TOPLAM_2 double precision, ISC_TOPLAM_2 double precision,
    ARAC_ADET_H1 integer, ISEMRI_ADET_H1 integer, TOPLAM_TUTAR_H1 double precision, YP_TOPLAM_H1 double precision,
    YP_ORJ_TOPLAM_H1 double precision, ISC_TOPLAM_H1 double precision,
    ARAC_ADET_H2 integer, ISEMRI_ADET_H2 integer, TOPLAM_TUTAR_H2 double precision, YP_TOPLAM_H2 double precision,
    YP_ORJ_TOPLAM_H2 double precision, ISC_TOPLAM_H2 double precision,
    MUSTERI_ADI_1 varchar, MUSTERI_ADI_2 varchar, YENI_GIREN integer)
LANGUAGE sql STABLE AS $$
SELECT R.MUSTERI_ADI, CASE WHEN PER_CHASSIS THEN R.SASE_NO END,
  count(DISTINCT R.SASE_NO) FILTER (WHERE R.HARICI = 0 AND R.DONEM = 1 AND R.IN_FILO = 1)::integer,
  COALESCE(sum(R.ISEMRI_ADET) FILTER (WHERE R.HARICI = 0 AND R.DONEM = 1), 0)::integer,
  COALESCE(sum(R.TOPLAM_TUTAR) FILTER (WHERE R.HARICI = 0 AND R.DONEM = 1), 0),
  COALESCE(sum(R.YP_TOPLAM) FILTER (WHERE R.HARICI = 0 AND R.DONEM = 1), 0),
  COALESCE(sum(R.YP_ORJ_TOPLAM) FILTER (WHERE R.HARICI = 0 AND R.DONEM = 1), 0),
  COALESCE(sum(R.ISC_TOPLAM) FILTER (WHERE R.HARICI = 0 AND R.DONEM = 1), 0),
  count(DISTINCT R.SASE_NO) FILTER (WHERE R.HARICI = 0 AND R.DONEM = 2 AND R.IN_FILO = 1)::integer,
  COALESCE(sum(R.ISEMRI_ADET) FILTER (WHERE R.HARICI = 0 AND R.DONEM = 2), 0)::integer,
  COALESCE(sum(R.TOPLAM_TUTAR) FILTER (WHERE R.HARICI = 0 AND R.DONEM = 2), 0),
  COALESCE(sum(R.YP_TOPLAM) FILTER (WHERE R.HARICI = 0 AND R.DONEM = 2), 0),
  COALESCE(sum(R.YP_ORJ_TOPLAM) FILTER (WHERE R.HARICI = 0 AND R.DONEM = 2), 0),
  COALESCE(sum(R.ISC_TOPLAM) FILTER (WHERE R.HARICI = 0 AND R.DONEM = 2), 0),
  count(DISTINCT R.SASE_NO) FILTER (WHERE R.HARICI = 1 AND R.DONEM = 1 AND R.ISEMRI_ADET > 0)::integer,
  COALESCE(sum(R.ISEMRI_ADET) FILTER (WHERE R.HARICI = 1 AND R.DONEM = 1), 0)::integer,
  COALESCE(sum(R.TOPLAM_TUTAR) FILTER (WHERE R.HARICI = 1 AND R.DONEM = 1), 0),
  COALESCE(sum(R.YP_TOPLAM) FILTER (WHERE R.HARICI = 1 AND R.DONEM = 1), 0),
  COALESCE(sum(R.YP_ORJ_TOPLAM) FILTER (WHERE R.HARICI = 1 AND R.DONEM = 1), 0),
  COALESCE(sum(R.ISC_TOPLAM) FILTER (WHERE R.HARICI = 1 AND R.DONEM = 1), 0),
  count(DISTINCT R.SASE_NO) FILTER (WHERE R.HARICI = 1 AND R.DONEM = 2 AND R.ISEMRI_ADET > 0)::integer,
  COALESCE(sum(R.ISEMRI_ADET) FILTER (WHERE R.HARICI = 1 AND R.DONEM = 2), 0)::integer,
  COALESCE(sum(R.TOPLAM_TUTAR) FILTER (WHERE R.HARICI = 1 AND R.DONEM = 2), 0),
  COALESCE(sum(R.YP_TOPLAM) FILTER (WHERE R.HARICI = 1 AND R.DONEM = 2), 0),
  COALESCE(sum(R.YP_ORJ_TOPLAM) FILTER (WHERE R.HARICI = 1 AND R.DONEM = 2), 0),
  COALESCE(sum(R.ISC_TOPLAM) FILTER (WHERE R.HARICI = 1 AND R.DONEM = 2), 0),
  R.MUSTERI_ADI, R.MUSTERI_ADI,
  count(DISTINCT R.SASE_NO) FILTER (WHERE R.HARICI = 0 AND R.YENI = 1)::integer
FROM FILOCIRO_ROWS(YIL, AY) R
GROUP BY R.MUSTERI_ADI, CASE WHEN PER_CHASSIS THEN R.SASE_NO END
ORDER BY 1, 2
$$;

CREATE OR REPLACE FUNCTION SP_GET_FILOCIRORAPOR(YIL integer, AY integer)
RETURNS TABLE (MUSTERI_ADI varchar,
    ARAC_ADET_1 integer, ISEMRI_ADET_1 integer, TOPLAM_TUTAR_1 double precision, YP_TOPLAM_1 double precision,
    YP_ORJ_TOPLAM_1 double precision, ISC_TOPLAM_1 double precision,
    ARAC_ADET_2 integer, ISEMRI_ADET_2 integer, TOPLAM_TUTAR_2 double precision, YP_TOPLAM_2 double precision,
    YP_ORJ_TOPLAM_2 double precision, ISC_TOPLAM_2 double precision,
    ARAC_ADET_H1 integer, ISEMRI_ADET_H1 integer, TOPLAM_TUTAR_H1 double precision, YP_TOPLAM_H1 double precision,
    YP_ORJ_TOPLAM_H1 double precision, ISC_TOPLAM_H1 double precision,
    ARAC_ADET_H2 integer, ISEMRI_ADET_H2 integer, TOPLAM_TUTAR_H2 double precision, YP_TOPLAM_H2 double precision,
    YP_ORJ_TOPLAM_H2 double precision, ISC_TOPLAM_H2 double precision,
    MUSTERI_ADI_1 varchar, MUSTERI_ADI_2 varchar, YENI_GIREN integer)
LANGUAGE sql STABLE AS $$
SELECT MUSTERI_ADI, ARAC_ADET_1, ISEMRI_ADET_1, TOPLAM_TUTAR_1, YP_TOPLAM_1, YP_ORJ_TOPLAM_1, ISC_TOPLAM_1,
       ARAC_ADET_2, ISEMRI_ADET_2, TOPLAM_TUTAR_2, YP_TOPLAM_2, YP_ORJ_TOPLAM_2, ISC_TOPLAM_2,
       ARAC_ADET_H1, ISEMRI_ADET_H1, TOPLAM_TUTAR_H1, YP_TOPLAM_H1, YP_ORJ_TOPLAM_H1, ISC_TOPLAM_H1,
       ARAC_ADET_H2, ISEMRI_ADET_H2, TOPLAM_TUTAR_H2, YP_TOPLAM_H2, YP_ORJ_TOPLAM_H2, ISC_TOPLAM_H2,
       MUSTERI_ADI_1, MUSTERI_ADI_2, YENI_GIREN
  FROM FILOCIRO_SUMS(YIL, AY, false)
$$;

CREATE OR REPLACE FUNCTION SP_GET_FILOCIRORAPOR_SASEBAZLI(YIL integer, AY integer)
RETURNS TABLE (MUSTERI_ADI varchar, SASE_NO varchar,
    ARAC_ADET_1 integer, ISEMRI_ADET_1 integer, TOPLAM_TUTAR_1 double precision, YP_TOPLAM_1 double precision,
    YP_ORJ_TOPLAM_1 double precision, ISC_TOPLAM_1 double precision,
    ARAC_ADET_2 integer, ISEMRI_ADET_2 integer, TOPLAM_TUTAR_2 double precision, YP_TOPLAM_2 double precision,
    YP_ORJ_TOPLAM_2 double precision, ISC_TOPLAM_2 double precision,
    ARAC_ADET_H1 integer, ISEMRI_ADET_H1 integer, TOPLAM_TUTAR_H1 double precision, YP_TOPLAM_H1 double precision,
    YP_ORJ_TOPLAM_H1 double precision, ISC_TOPLAM_H1 double precision,
    ARAC_ADET_H2 integer, ISEMRI_ADET_H2 integer, TOPLAM_TUTAR_H2 double precision, YP_TOPLAM_H2 double precision,
    YP_ORJ_TOPLAM_H2 double precision, ISC_TOPLAM_H2 double precision,
    MUSTERI_ADI_1 varchar, MUSTERI_ADI_2 varchar, YENI_GIREN integer)
LANGUAGE sql STABLE AS $$
SELECT * FROM FILOCIRO_SUMS(YIL, AY, true)
$$;

-- The person a new campaign of a group proposes for its pre-approval: the personnel code of the
-- first user whose campaign approval right (DIGER18) is 'A' and whose campaign groups
-- (KAMP_GRP) hold the group or are '*'; NULL when there is none. It runs as the guard role,
-- which reads every RIGHTS row (a user reads only his own), and answers only that code.
CREATE OR REPLACE FUNCTION FN_KAMP_ON_ONAY_PER(P_GRUP varchar) RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER AS $$
    SELECT r.PERSONEL_KOD FROM RIGHTS r
     WHERE r.DIGER18 = 'A' AND (r.KAMP_GRP = '*' OR strpos(COALESCE(r.KAMP_GRP, ''), P_GRUP) > 0)
       AND r.PERSONEL_KOD ~ '^[0-9]+$'
     ORDER BY r.PERSONEL_KOD LIMIT 1;
$$;
DO $$BEGIN
    EXECUTE format('ALTER FUNCTION %1$I.FN_KAMP_ON_ONAY_PER(varchar) SET search_path = pg_catalog, %1$I, pg_temp',
                   current_schema());
    EXECUTE format('ALTER FUNCTION %I.FN_KAMP_ON_ONAY_PER(varchar) OWNER TO velmora_guard', current_schema());
END$$;

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('IPAKET', 'IPAKFRT', 'IPARCAYR', 'MKAMPIE', 'MKAMPIEAY', 'MKAMPIEBAKIM');
