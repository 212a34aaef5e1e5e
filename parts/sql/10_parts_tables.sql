-- schema: firm
-- The parts master (STOK, completed on the core's key), exchange rates, price history and the
-- tables that the parts forms read and other subsystems share: rebates, movements, the
-- part-labour table, the distributor interface rows, back orders, dealer stock and part
-- notifications. Each table is created once with its full column set; re-running is safe.

-- STOK: the core created the key and the two picker columns.
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS STOK_ADI_ING varchar(60);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS ACILIS_TRH timestamp(3);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS BARKOD varchar(36);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS BARK_TIP varchar(1);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS GRUP_NO varchar(11);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS PAY varchar(1);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS ORJ varchar(1);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS KAYNAK varchar(15);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS BIRIMI varchar(5);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS KDV integer;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS SIPARIS_SURESI double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS KRITIK_SEV integer;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS SIPARIS_SEV integer;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS HEDEF_SEV integer;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS ORG_KOD smallint;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS ESKI_PART_NO varchar(18);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS YENI_KOD varchar(18);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS YENI_KOD_SON varchar(18);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MUADIL_KOD varchar(18);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS YERLI_KOD varchar(18);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS QTY double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MODEL_NO varchar(15);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS ESKI_PART_NO2 varchar(18);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS YENI_KOD2 varchar(18);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MUADIL_KOD2 varchar(18);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS YERLI_KOD2 varchar(18);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS QTY2 double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MODEL_NO2 varchar(15);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS REPL_KOD varchar(18);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS FYT_TRH timestamp(3);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS ALIS_FYT_TL double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS ALIS_FYT_DOVIZ double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS ALIS_FYT_USD double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS SAT_FYT_TL double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS SAT_FYT_DOVIZ double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS FYT_KUR varchar(5);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS SAT_FYT_USD double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS SAT_FYT_TL1 double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS SAT_FYT_DOVIZ1 double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS FYT_KUR1 varchar(5);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS RABAT1 varchar(5);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS SAT_FYT_TL_E double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS SAT_FYT_TL2 double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS SAT_FYT_DOVIZ2 double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS FYT_KUR2 varchar(5);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS RABAT varchar(5);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MALIYET_FYT_TL double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MALIYET_FYT_USD double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MALIYET_FYT_DOVIZ double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS KAR_ORAN double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS D_BAS_SRK_MIK double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS D_BAS_STK_TUT double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS D_BAS_STK_DOLAR double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS VERGILER double precision;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MIKTAR integer;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS DEPO_KODU varchar(11);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS AMBALAJ_NO varchar(11);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS RAF_YERI varchar(7);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS ISKONTO_GRP integer;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS ETIKET integer;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS CLAIM_TUR varchar(1);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS PNC_NO varchar(11);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS PNCSUBNO varchar(9);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MUH_A varchar(30);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MUH_S varchar(30);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MUH_IADE_A varchar(30);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MUH_IADE_S varchar(30);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MUH_ISK_A varchar(30);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MUH_ISK_S varchar(30);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MUH_KDV_A varchar(30);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS MUH_KDV_S varchar(30);
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS ACIKLAMA text;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS RESIM bytea;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS RESIM_NO smallint;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS KOORX smallint;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS KOORY smallint;
ALTER TABLE STOK ADD COLUMN IF NOT EXISTS UPDATE_TRH timestamp(3);

-- Searches by code and name prefix compare lower() under the database's Turkish rules; the
-- pattern indexes serve lower(x) LIKE 'abc%', the plain ones the ordering of the lists.
CREATE INDEX IF NOT EXISTS STOK_KOD_LOWER ON STOK (lower(STOK_KOD_NO) text_pattern_ops);
CREATE INDEX IF NOT EXISTS STOK_ADI_LOWER ON STOK (lower(STOK_ADI_TR) text_pattern_ops);
CREATE INDEX IF NOT EXISTS STOK_KOD_SIRA ON STOK (STOK_KOD_NO, STOK_NO);
CREATE INDEX IF NOT EXISTS STOK_ADI_SIRA ON STOK (STOK_ADI_TR, STOK_NO);
CREATE INDEX IF NOT EXISTS STOK_ESKI_KOD ON STOK (ESKI_PART_NO);
CREATE INDEX IF NOT EXISTS STOK_BARKOD ON STOK (lower(BARKOD));

-- Exchange rates: at most one rate per currency and moment.
CREATE TABLE IF NOT EXISTS KURDEGER (
    DOVIZ_KODU      varchar(5) NOT NULL,
    TARIH           timestamp(3) NOT NULL,
    TLDEGERI_ALIS   double precision,
    TLDEGERI_SATIS  double precision,
    PRIMARY KEY (DOVIZ_KODU, TARIH)
);

-- Price history as the price interface with the distributor's ERP writes it (read only here).
CREATE TABLE IF NOT EXISTS STOKFYTLIST (
    ROW_ID       integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    STOK_KOD_NO  varchar(18),
    ORG_TIP      smallint,
    MODEL_NO     varchar(15),
    FYT_ORG      varchar(10),
    FIYAT        double precision,
    DOVIZ        varchar(5),
    TARIH        timestamp(3),
    UPD_DATE     timestamp(3),
    OKU_TARIH    timestamp(3),
    RABAT        varchar(5),
    QTY          double precision,
    ESKI_KOD     varchar(25),
    YENI_KOD     varchar(25),
    MUADIL_KOD   varchar(25),
    YERLI_KOD    varchar(25)
);
CREATE INDEX IF NOT EXISTS STOKFYTLIST_KOD ON STOKFYTLIST (lower(STOK_KOD_NO) text_pattern_ops);
CREATE INDEX IF NOT EXISTS STOKFYTLIST_ORG ON STOKFYTLIST (ORG_TIP, ROW_ID DESC);

-- Bus rebates (maintained by the order administration); the dealer code 'ZZ' is the general row.
CREATE TABLE IF NOT EXISTS RABAT (
    ORG_TIP   smallint NOT NULL,
    RABAT     varchar(5) NOT NULL,
    SIP_TIP   varchar(5) NOT NULL,
    ISK_ORAN  double precision NOT NULL DEFAULT 0,
    BAYI_KOD  varchar(11) NOT NULL DEFAULT 'ZZ'
);
CREATE UNIQUE INDEX IF NOT EXISTS RABAT_ANAHTAR ON RABAT (ORG_TIP, RABAT, SIP_TIP, BAYI_KOD);

-- Movements that parts and vehicle documents leave; the program reads and deletes them only.
CREATE TABLE IF NOT EXISTS STOKHRK (
    SERVIS_KODU  varchar(11),
    SATISNO      double precision,
    TIP          varchar(1),
    SIRANO       integer,
    STOK_NO      double precision,
    FIYAT        double precision,
    GIRMIK       integer,
    CIKMIK       integer,
    TARIH        timestamp(3),
    ISEMRINO     varchar(7)
);
CREATE INDEX IF NOT EXISTS STOKHRK_STOK ON STOKHRK (STOK_NO);
CREATE INDEX IF NOT EXISTS STOKHRK_ISEMRI ON STOKHRK (ISEMRINO);

CREATE TABLE IF NOT EXISTS DEPOHRK (
    CARIKOD    varchar(11),
    SATISNO    double precision,
    TIP        varchar(1),
    SIRANO     integer,
    STOK_NO    double precision,
    GIRMIK     integer,
    CIKMIK     integer,
    FIYAT      double precision,
    FYT_USD    double precision,
    TARIH      timestamp(3),
    AY         smallint,
    YIL        smallint,
    DEPO_KODU  varchar(11) DEFAULT '100'
);
CREATE INDEX IF NOT EXISTS DEPOHRK_STOK ON DEPOHRK (STOK_NO);

-- The part-labour table.
CREATE TABLE IF NOT EXISTS STOKFRT (
    ROW_ID      integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    MODEL_KOD   varchar(15),
    PARCA_KOD   varchar(18),
    FRT_KOD     varchar(15),
    FRT_ADI     varchar(60),
    FRT_MIKTAR  double precision,
    INS_DATE    timestamp(3),
    UPD_DATE    timestamp(3)
);
CREATE INDEX IF NOT EXISTS STOKFRT_PARCA ON STOKFRT (PARCA_KOD);

-- Interface rows of the dealers' parts orders (written and answered outside the program).
CREATE TABLE IF NOT EXISTS BAYIYPSP (
    BAYI_KOD   varchar(11) NOT NULL,
    SIP_KOD    varchar(20) NOT NULL,
    SIP_NO     double precision,
    SIP_TIP    varchar(1),
    TARIH      timestamp(3),
    SIRA_NO    integer,
    STOK_KOD   varchar(18),
    MIKTAR     double precision,
    SAP_SIPNO  varchar(20),
    STATU      smallint,
    SON_SATIR  smallint,
    ACIKLAMA   varchar(255),
    TED_STATU  varchar(10),
    BO_DURUM   varchar(10),
    FIYAT      double precision,
    ORJ_KOD    varchar(18),
    DEGIS_TIP  varchar(10),
    ORG_TIP    smallint,
    UPD_DATE   timestamp(3),
    UPD_USER   varchar(32)
);
CREATE INDEX IF NOT EXISTS BAYIYPSP_SIP ON BAYIYPSP (BAYI_KOD, SIP_KOD);
CREATE INDEX IF NOT EXISTS BAYIYPSP_STOK ON BAYIYPSP (STOK_KOD, TARIH);

-- The distributor's back orders per dealer (written by the ERP with its answer).
CREATE TABLE IF NOT EXISTS BAYIYPBO (
    KUNNR        varchar(11),
    ZACLYT       varchar(2),
    BODAT        timestamp(3),
    ZLEADDATE    timestamp(3),
    ZZTESTAR     timestamp(3),
    TESDAT       timestamp(3),
    BODRM        varchar(20),
    BONUM        varchar(20),
    BWART        varchar(10),
    WERKS        varchar(10),
    MATNR        varchar(18),
    ERFMG        double precision,
    ERFME        varchar(5),
    KDAUF        varchar(20),
    KDPOS        varchar(10),
    ZZSPSF       varchar(10),
    ZZSPTP       varchar(10),
    ZZACLT       varchar(10),
    KDMAT        varchar(35),
    SEVK_YERI    varchar(40),
    ORG_TIP      smallint,
    UPD_DATE     timestamp(3)
);
CREATE INDEX IF NOT EXISTS BAYIYPBO_BAYI ON BAYIYPBO (KUNNR, MATNR);

-- Dealers' reported stock.
CREATE TABLE IF NOT EXISTS SERSTK (
    SER_KOD   varchar(11) NOT NULL,
    STOK_KOD  varchar(18) NOT NULL,
    MIKTAR    double precision,
    ATIL      varchar(1) DEFAULT 'H',
    UPTRH     timestamp(3),
    PRIMARY KEY (SER_KOD, STOK_KOD)
);
CREATE INDEX IF NOT EXISTS SERSTK_STOK ON SERSTK (STOK_KOD);

-- Part notifications and card-opening requests of the dealers.
CREATE TABLE IF NOT EXISTS STOKONER (
    ROW_ID           integer PRIMARY KEY,
    INS_DATE         timestamp(3),
    INS_USER         varchar(30),
    UPD_DATE         timestamp(3),
    UPD_USER         varchar(30),
    BAYI_KOD         varchar(11),
    ORG_TIP          smallint,
    TALEP_TIP        smallint,
    ONER_TIP         smallint,
    STOK_KOD         varchar(18),
    STOK_ADI         varchar(50),
    FIYAT_LISTE      double precision,
    FIYAT_NET        double precision,
    DOVIZ_KOD        varchar(5),
    ONER_KAYNAK      varchar(100),
    ONER_KOD         varchar(25),
    ONER_ADI         varchar(50),
    RAKIP_FIYAT      double precision,
    RAKIP_FIYAT_NET  double precision,
    RAKIP_KALITE     varchar(50),
    ARAC_GRUP        varchar(25),
    MODEL_YIL1       smallint CHECK (MODEL_YIL1 IS NULL OR MODEL_YIL1 BETWEEN 1970 AND 2070),
    MODEL_YIL2       smallint CHECK (MODEL_YIL2 IS NULL OR MODEL_YIL2 BETWEEN 1970 AND 2070),
    MOTOR_KOD        varchar(25),
    ONER_MARKA       varchar(25),
    OEM_KOD          varchar(25),
    ONER_ACIKLA      varchar(255),
    CEVAP_ACIKLAMA   varchar(255),
    TALEP_STATU      smallint,
    TALEP_STATU2     integer,
    TALEP_STATU_TRH  timestamp(3),
    TALEP_STATU_PER  varchar(32),
    TAKIP_NOT        varchar(255),
    TAKIP_EMAIL      varchar(100),
    TAKIP_STATU      smallint
);
CREATE INDEX IF NOT EXISTS STOKONER_STOK ON STOKONER (STOK_KOD);
