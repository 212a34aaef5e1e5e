-- schema: firm
-- Models, brands, currencies, colours, accessories, parts groups, warehouses, labour prices
-- and work-order types: the tables behind the model and stock lookups of the data module.
CREATE TABLE IF NOT EXISTS MARKALAR (
    MARKA_KOD    varchar(15) PRIMARY KEY,
    URETICI      varchar(30),
    DISTRIBUTOR  varchar(30)
);

CREATE TABLE IF NOT EXISTS MODELKOD (
    MODEL_KOD   varchar(15) PRIMARY KEY,
    MODEL_AD    varchar(30),
    MARKA       varchar(15),
    ISCILIK_KOD varchar(11),
    BAK_ILK_KM  double precision,
    BAK_PER_KM  double precision,
    KONT_KM     double precision,
    ORG_TIP     smallint,
    BAK_PER_AY  smallint
);

CREATE TABLE IF NOT EXISTS MODEL (
    ARC_MODEL_KODU  varchar(15) PRIMARY KEY,
    ARC_MODEL_ADI   varchar(40),
    MARKA           varchar(15),
    MODEL           varchar(15),
    CINS            varchar(15),
    ORG_TIP         smallint,
    KDV             double precision,
    SIP_VERILEBILIR boolean NOT NULL DEFAULT false,
    POQ_VER         boolean NOT NULL DEFAULT false,
    CLAIM_ARCTIP    varchar(15),
    OZEL1           varchar(15),
    MOTOR_HACIM     varchar(15),
    OTURMA_YERI     varchar(15),
    VITES           varchar(15),
    YAKIT_TIPI      varchar(15),
    YEDEK6          varchar(15),
    MODEL_URT_KOD   varchar(15),
    RAPOR_TEXT1 varchar(20),
    OZEL2 varchar(10),
    TRIM_TIP varchar(15),
    GOVDE_TIP varchar(15),
    MOTOR_TIP varchar(15),
    MOTOR_GUC varchar(15),
    MOTOR_SILIN_SAY varchar(15),
    AGIRLIK varchar(15),
    BOY varchar(15),
    EN varchar(15),
    YUKSEKLIK varchar(15),
    ARC_SERI varchar(15),
    SANZIMAN_TIPI varchar(20),
    TAV_KOD varchar(11),
    FYT_KUR varchar(5),
    ALISFIYAT_TL double precision,
    ALISFIYAT_DOVIZ double precision,
    MALIYET_FYT_TL double precision,
    MALIYET_FYT_DOVIZ double precision,
    SATIS_FIYAT_TL double precision,
    SATIS_FIYAT_DOVIZ double precision,
    MALIYET_FYT_USD double precision,
    KAR_ORANI double precision,
    SATIS_FIYAT_USD double precision,
    ALISFIYAT_USD double precision,
    MBAK_ILK_KM double precision,
    MBAK_PER_KM double precision,
    MKONT_KM double precision,
    D_BASI_STK_MIK double precision,
    D_BASI_STK_DEGERI double precision,
    SIPARIS_SEV double precision,
    MIN_STOK_SEV double precision,
    MAX_STOK_SEV double precision,
    SIPARIS_SURESI double precision,
    OTV double precision,
    VERGILER double precision,
    ISKONTO_GRP varchar(11),
    MUH_S varchar(30),
    MUH_IADE_S varchar(30),
    MUH_ISK_S varchar(30),
    MUH_KDV_S varchar(30),
    MUH_A varchar(30),
    MUH_IADE_A varchar(30),
    MUH_ISK_A varchar(30),
    MUH_KDV_A varchar(30),
    RADYO_TEYP smallint,
    CAKMAK smallint,
    AVANDANLIK smallint,
    KRIKO smallint,
    STEPNE smallint,
    RUHSAT smallint,
    MODEL_YIL smallint,
    MALZEME_KOD varchar(20),
    YEDEK1 varchar(50),
    YEDEK2 varchar(50),
    YEDEK3 varchar(50),
    YEDEK4 varchar(20),
    YEDEK5 varchar(50),
    YEDEK7 varchar(50),
    YEDEK8 varchar(50),
    YEDEK9 varchar(50),
    YEDEK10 varchar(50),
    RESIM bytea
);

-- The rest of the model card: technical data, prices, accounting codes, maintenance
-- intervals and spare texts; the card writes the whole row back.

CREATE TABLE IF NOT EXISTS MODELFYT (
    MODEL_KOD   varchar(15) NOT NULL,
    MARKA       varchar(15),
    MODEL_ADI   varchar(40),
    SAT_FYT     double precision,
    ORG_TIP     smallint,
    KDV         double precision,
    OTV         double precision,
    MASRAF      double precision,
    ALIS_FYT    double precision,
    AKTIF       smallint NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS MODELFYT_KOD ON MODELFYT (MODEL_KOD);

CREATE TABLE IF NOT EXISTS DOVIZ (
    DOVIZ_KODU  varchar(5) PRIMARY KEY,
    DOVIZ_ADI   varchar(25)
);

CREATE TABLE IF NOT EXISTS RENK (
    RENK_TIP       varchar(1) NOT NULL,
    MODEL_KOD      varchar(15) NOT NULL,
    ARC_RENK_KODU  varchar(11) NOT NULL,
    ARC_RENK_ADI   varchar(36),
    ANA_RENK       varchar(11),
    PRIMARY KEY (RENK_TIP, MODEL_KOD, ARC_RENK_KODU)
);

CREATE TABLE IF NOT EXISTS AKSESUAR (
    AKSESUAR_KODU  varchar(11) PRIMARY KEY,
    AKSESUAR_ADI   varchar(40),
    ALIS_TL        double precision,
    SATIS_TL       double precision,
    KDV            double precision,
    TIP            varchar(1),
    ALIS_DOV       double precision,
    SATIS_DOV      double precision,
    DOVIZ_KOD      varchar(5),
    STOK_KOD       varchar(15),
    SEC            boolean NOT NULL DEFAULT false
);

CREATE TABLE IF NOT EXISTS GRUP (
    GRUP_KODU  varchar(11) PRIMARY KEY,
    GRUP_ADI   varchar(36)
);

CREATE TABLE IF NOT EXISTS DEPO (
    DEPO_KODU  varchar(11) PRIMARY KEY,
    DEPO_ADI   varchar(40)
);

CREATE TABLE IF NOT EXISTS POQ (
    POQ_BAYI   varchar(11) NOT NULL,
    POQ_YIL    smallint NOT NULL,
    POQ_MODEL  varchar(15) NOT NULL,
    POQ_1 smallint, POQ_2 smallint, POQ_3 smallint, POQ_4 smallint, POQ_5 smallint, POQ_6 smallint,
    POQ_7 smallint, POQ_8 smallint, POQ_9 smallint, POQ_10 smallint, POQ_11 smallint, POQ_12 smallint,
    POQ_TOP    smallint,
    PRIMARY KEY (POQ_BAYI, POQ_YIL, POQ_MODEL)
);

CREATE TABLE IF NOT EXISTS FRTFYT (
    ISC_MOD_KOD  varchar(15) NOT NULL,
    GRUP_KOD     varchar(1) NOT NULL,
    GRUP_AD      varchar(15),
    BR_FIYAT_TL  double precision,
    BR_FYT_USD   double precision,
    PRIMARY KEY (ISC_MOD_KOD, GRUP_KOD)
);

-- Work-order types, with the kinds of work each type counts as (1 or 0): mechanical MEK,
-- periodic maintenance BAK, body and paint KAP, pre-delivery inspection PDI, warranty GAR,
-- other DIGER.
CREATE TABLE IF NOT EXISTS IEMTRX (
    TIP        varchar(1) PRIMARY KEY,
    TIP_TANIM  varchar(30),
    MEK        smallint,
    BAK        smallint,
    KAP        smallint,
    PDI        smallint,
    GAR        smallint,
    DIGER      smallint
);

-- The module right of every write (core's map of write rights).
CALL SP_GUARD_WRITES('FRTFYT', 'GRUP', 'MODEL', 'POQ', 'MODELKOD', 'RENK', 'AKSESUAR');
