-- schema: firm
-- Fleet sales documents (offers, orders, proformas) of the dealers: the header, one row per
-- vehicle line with the figures asked for and those accepted, and the premiums each vehicle
-- of a line earns. The dealers' side writes the documents; headquarters revises, approves and
-- prints them.

CREATE TABLE IF NOT EXISTS SATISTEKM (
    TEK_ID               integer PRIMARY KEY,
    TEK_MUS_ID           double precision,
    TEK_PRO_ID           integer,
    TEK_SIR_ID           integer,
    TEK_TIP              smallint,
    TEK_BAYI             varchar(11),
    TEK_INS_DATE         timestamp(3),
    TEK_INS_USER         varchar(11),
    TEK_UPD_DATE         timestamp(3),
    TEK_UPD_USER         varchar(11),
    TEK_STATU            smallint,
    TEK_STATU_DATE       timestamp(3),
    TEK_STATU_USER       smallint,
    TEK_STATU_BILGI      varchar(255),
    TEK_GECER_TRH        timestamp(3),
    TEK_KONU             text,
    TEK_EK               text,
    TEK_BILGI            text,
    TEK_REF              integer,
    TEK_REF_TEK          integer,
    TEK_ODEMETIP         smallint,
    TEK_ODEME_DIGER      varchar(50),
    TEK_TOPLAM           double precision,
    TEK_BRUT             double precision,
    TEK_ARATOPLAM        double precision,
    TEK_KDVTOPLAM        double precision,
    TEK_DOVIZ            varchar(5),
    TEK_CAPRAZKUR        double precision,
    TEK_TUTAR            double precision,
    TEK_KAP_TUT          double precision,
    TEK_KAP_TRH          timestamp(3),
    TEK_PES_TUT          double precision,
    TEK_PES_TRH          timestamp(3),
    TEK_BAKIYE           double precision,
    TEK_BAK_TRH          timestamp(3),
    TEK_TAKSIT_ADET      smallint,
    TEK_TEMINATLAR       varchar(100),
    TEK_PROFORMA         smallint,
    TEK_LEASING_ID       smallint,
    TEK_KOMISYON         smallint,
    TEK_ONAY_PER         varchar(11),
    TEK_KAPATMA_KOD      smallint,
    TEK_KAYIP_KOD        smallint,
    TEK_KAYIP_KOD2       smallint,
    TEK_KAYIP_SATTRH     timestamp(3),
    TEK_KAYIP_MARKA      varchar(20),
    TEK_FATURA_TRH       timestamp(3),
    TEK_KAMP_KOD         varchar(10),
    TEK_ORG              smallint,
    TEK_MUS_AD1          varchar(50),
    TEK_MUS_AD2          varchar(50),
    TEK_MUS_KISI         varchar(50),
    TEK_MUS_ADRES1       varchar(50),
    TEK_MUS_ADRES2       varchar(50),
    TEK_MUS_SEMT         varchar(30),
    TEK_MUS_IL           varchar(30),
    TEK_MUS_TEL1         varchar(20),
    TEK_MUS_TEL2         varchar(20),
    TEK_MUS_TEL3         varchar(20),
    TEK_MUS_TEL4         varchar(20),
    TEK_MUS_EMAIL        varchar(80),
    TEK_MUS_VD           varchar(30),
    TEK_MUS_VNO          varchar(20),
    TEK_PRO_ISK          double precision,
    TEK_EXTRA_ISK        smallint,
    TEK_KIRALAYAN_FIRMA  varchar(100),
    TEK_KUMUL_TRH        timestamp(3),
    TEK_KUMUL_ADET       smallint,
    TEK_ARACPARK_TPL     smallint,
    TEK_ARACPARK_MRK     smallint,
    TEK_SABIT_FILO       varchar(11),
    TEK_SABIT_YOK        smallint
);

CREATE INDEX IF NOT EXISTS SATISTEKM_MUS ON SATISTEKM (TEK_MUS_ID);
CREATE INDEX IF NOT EXISTS SATISTEKM_STATU ON SATISTEKM (TEK_STATU, TEK_ID);
CREATE INDEX IF NOT EXISTS SATISTEKM_VNO ON SATISTEKM (TEK_MUS_VNO);

CREATE TABLE IF NOT EXISTS SATISTEKD (
    TEK_NO            integer NOT NULL,
    SIRA_NO           smallint NOT NULL,
    ARAC_TIP          smallint,
    MODEL_KOD         varchar(15),
    MODEL_YIL         smallint,
    MODEL_FYT         double precision,
    EKIPMAN           varchar(255),
    EKIPMAN_FYT       double precision,
    BIRIM_FYT         double precision,
    MIKTAR            smallint,
    TOPLAM_TUT        double precision,
    ISK_ORAN          double precision,
    ISK_TUTAR         double precision,
    ISK_ORANKABUL     double precision,
    KATKI_TUTAR       double precision,
    TOPLAM_ARA        double precision,
    ISKB_ORAN         double precision,
    ISKB_TUTAR        double precision,
    TOPLAM_NET        double precision,
    OTV_ORAN          double precision,
    OTV_TUTAR         double precision,
    KDV_ORAN          double precision,
    KDV_TUTAR         double precision,
    MAL_BEDELI        double precision,
    ACIKLAMA          varchar(255),
    CEVAP             varchar(255),
    CHK_K01           smallint,
    CHK_P01           smallint,
    CHK_P02           smallint,
    CHK_P03           smallint,
    CHK_P04           smallint,
    CHK_P05           smallint,
    CHK_P06           smallint,
    CHK_P07           smallint,
    CHK_P08           smallint,
    CHK_P09           smallint,
    KATKI_GEC_TRH     timestamp(3),
    ISKB_ORANKABUL    double precision,
    ISKB_TUTARKABUL   double precision,
    ISK_TUTARKABUL    double precision,
    KATKI_TUTARKABUL  double precision,
    TOPLAM_NETKABUL   double precision,
    KDV_TUTARKABUL    double precision,
    OTV_TUTARKABUL    double precision,
    ATM_TUTAR         double precision,
    PRIMARY KEY (TEK_NO, SIRA_NO)
);

CREATE TABLE IF NOT EXISTS SATISTEKPRIM (
    TEK_NO     integer NOT NULL,
    TEK_SIRA   integer NOT NULL,
    ARAC_NO    integer NOT NULL,
    PRIM_ID    integer NOT NULL,
    MODEL_KOD  varchar(30),
    SASE_NO    varchar(30),
    OTPA       varchar(15),
    TUTAR      double precision,
    BAYI_KOD   varchar(11),
    FAT_TARIH  timestamp(3),
    FAT_NO     varchar(25),
    PRIMARY KEY (TEK_NO, TEK_SIRA, ARAC_NO, PRIM_ID)
);

-- The module right of every write (core's map of write rights).
DROP TRIGGER IF EXISTS SATISTEKM_WRITE_RIGHT ON SATISTEKM;
CREATE TRIGGER SATISTEKM_WRITE_RIGHT BEFORE INSERT OR UPDATE OR DELETE ON SATISTEKM
    FOR EACH ROW EXECUTE FUNCTION TRG_WRITE_RIGHT();
DROP TRIGGER IF EXISTS SATISTEKD_WRITE_RIGHT ON SATISTEKD;
CREATE TRIGGER SATISTEKD_WRITE_RIGHT BEFORE INSERT OR UPDATE OR DELETE ON SATISTEKD
    FOR EACH ROW EXECUTE FUNCTION TRG_WRITE_RIGHT();
DROP TRIGGER IF EXISTS SATISTEKPRIM_WRITE_RIGHT ON SATISTEKPRIM;
CREATE TRIGGER SATISTEKPRIM_WRITE_RIGHT BEFORE INSERT OR UPDATE OR DELETE ON SATISTEKPRIM
    FOR EACH ROW EXECUTE FUNCTION TRG_WRITE_RIGHT();
