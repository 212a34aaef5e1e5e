-- schema: firm
-- The dealers' document forms: form types, headers, check-point questions and answers, and
-- the parts lines of the request forms. The rows arrive with the dealers' transfer;
-- headquarters changes statuses, answers, parts lines and the vehicle data.

CREATE TABLE IF NOT EXISTS BELGEFORMTIP (
    BT_ID    smallint PRIMARY KEY,
    BT_TANIM varchar(60),
    AKTIF    smallint DEFAULT 1
);

CREATE TABLE IF NOT EXISTS BELGEFORM (
    BEL_ID           integer PRIMARY KEY,
    BEL_TIP          smallint,
    BEL_BAYI         varchar(11),
    BEL_SIRA_NO      integer,
    BEL_TAKIP_NO1    integer,
    BEL_TAKIP_NO2    varchar(30),
    BEL_TARIH        timestamp(3),
    BEL_PER_KOD      varchar(11),
    BEL_ONAY_PER     varchar(11),
    BEL_SASE_NO      varchar(30),
    BEL_MOTOR_NO     varchar(30),
    BEL_MODEL        varchar(15),
    BEL_MODEL_YIL    smallint,
    BEL_ARAC_YAS     smallint,
    BEL_PLAKA        varchar(15),
    BEL_KM           double precision,
    BEL_TRAFIK_TRH   timestamp(3),
    BEL_RUHSAT_TRH   timestamp(3),
    BEL_CARI_KOD     varchar(11),
    BEL_CARI_AD      varchar(100),
    BEL_CARI_IRT     varchar(50),
    BEL_CARI_TEL1    varchar(25),
    BEL_CARI_TEL2    varchar(25),
    BEL_FAKS         varchar(25),
    BEL_VD           varchar(30),
    BEL_VNO          varchar(20),
    BEL_EMAIL        varchar(50),
    BEL_ISEMRI       varchar(10),
    BEL_SERVIS_TRH   timestamp(3),
    BEL_ACIKLAMA1    varchar(255),
    BEL_ACIKLAMA2    varchar(255),
    BEL_ACIKLAMA     text,
    BEL_CEVAP        text,
    BEL_STATU        smallint DEFAULT 0,
    BEL_STATU_TRH    timestamp(3),
    BEL_STATU_KISI   integer,
    EKS_POLICE_NO    varchar(25),
    EKS_DOSYA_NO     varchar(25),
    EKS_HASAR_TRH    timestamp(3),
    EKS_SIGORTA      varchar(50),
    EKS_EKSPER_ADI   varchar(50),
    EKS_EKSPER_TEL   varchar(25),
    EKS_EKSPER_EMAIL varchar(100),
    EKS_PERT_LIMIT   double precision,
    INS_DATE         timestamp(3),
    INS_USER         varchar(32),
    UPD_DATE         timestamp(3),
    UPD_USER         varchar(32)
);
CREATE INDEX IF NOT EXISTS BELGEFORM_TIP ON BELGEFORM (BEL_TIP, BEL_STATU);
CREATE INDEX IF NOT EXISTS BELGEFORM_SASE ON BELGEFORM (BEL_SASE_NO);

CREATE TABLE IF NOT EXISTS BELGEFORMSORU (
    BS_ID        integer PRIMARY KEY,
    BS_BELGE_TIP smallint,
    BS_SIRA_NO   integer,
    BS_SORU_NO   varchar(10),
    BS_SORU_TEXT varchar(255),
    BS_SORU_TIP  smallint,
    BS_AKTIF     smallint DEFAULT 1,
    BS_PARENT    integer
);

CREATE TABLE IF NOT EXISTS BELGEFORMCEVAP (
    BEL_ID   integer NOT NULL,
    BS_ID    integer NOT NULL,
    BS_DEGER smallint,
    BS_BILGI varchar(255),
    PRIMARY KEY (BEL_ID, BS_ID)
);

CREATE TABLE IF NOT EXISTS BELGEFORMD (
    BEL_ID         integer NOT NULL,
    SIRA_NO        integer NOT NULL,
    KALEM_TIP      varchar(1),
    KALEM_KOD      varchar(25),
    KALEM_AD       varchar(60),
    KALEM_MIKTAR   double precision,
    TESLIM_MIKTAR  double precision,
    KALEM_FIYAT    double precision,
    GARANTI_TIP    varchar(1),
    REF_BELGE_TIP  varchar(1),
    REF_BELGE_NO   varchar(25),
    REF_BELGE_SIRA integer,
    REF_BELGE_TRH  timestamp(3),
    KALEM_STATU    smallint,
    SIP_NO         double precision,
    SIP_TARIH      timestamp(3),
    ISK_ORAN       double precision,
    TUTAR          double precision,
    ISK_ORAN2      double precision,
    TUTAR2         double precision,
    PRIMARY KEY (BEL_ID, SIRA_NO)
);

INSERT INTO BELGEFORMTIP (BT_ID, BT_TANIM, AKTIF) VALUES
    (2, 'Otobüs 1000 Km Bakım Formu', 1),
    (4, 'Yatan Araç Takip Formu', 1),
    (5, 'Hasar İskonto Talep Formu (PAK)', 1),
    (6, 'Otobüs Ekspertiz Formları', 1),
    (7, 'Yedek Parça İskonto Talep Formu', 1)
ON CONFLICT (BT_ID) DO NOTHING;

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('BELGEFORM', 'BELGEFORMCEVAP', 'BELGEFORMD', 'BELGEFORMTIP');
