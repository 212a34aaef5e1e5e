-- schema: firm
-- Dealers' firm vehicle orders and the headquarters vehicle stock they may hold a vehicle of,
-- the dealers' plan lock months, and the customs values of single vehicles.
--
-- ARCSIP rows are written by the dealers' systems; headquarters only answers them (answer,
-- approved model and colour, the optioned vehicle). MODBIL_A rows come from the distributor's
-- ERP; the program writes only their option columns. A vehicle is held by at most one order:
-- OPSBAYI/OPSSIPNO name it, and an order takes a vehicle only while those are empty or
-- already its own (the update that takes it says so in its WHERE clause).

CREATE TABLE IF NOT EXISTS ARCSIP (
    BAYI          varchar(11) NOT NULL,
    SIP_NO        integer NOT NULL,
    TARIH         timestamp(3),
    PER_KOD       varchar(11),
    GON_TRH       timestamp(3),
    GON_NOT       varchar(255),
    POQ_YIL       smallint,
    POQ_AY        smallint,
    POQ_TIP       varchar(15),
    POQ_MARKA     varchar(15),
    POQ_MODEL     varchar(15),
    SIP_TIP       varchar(15),
    SIP_RENK1     varchar(11),
    SIP_RENK2     varchar(11),
    SIP_RENK3     varchar(11),
    SIP_MARKA     varchar(15),
    SIP_MODEL     varchar(15),
    SIP_MYIL      smallint,
    SIP_ADET      smallint,
    SIP_DURUM     varchar(1),
    SIP_ONAY      boolean,
    SIP_ONAY_PER  varchar(11),
    CEVAP_KOD     varchar(1),
    CEVAP_TRH     timestamp(3),
    CEVAP_PER     varchar(11),
    CEVAP_NOT     varchar(255),
    ONAY_TIP      varchar(15),
    ONAY_RENK     varchar(11),
    ONAY_MARKA    varchar(15),
    ONAY_MODEL    varchar(15),
    ONAY_MYIL     smallint,
    ONAY_ADET     smallint,
    OPS_ARCNO     integer,
    OPS_DURUM     varchar(1),
    OPS_SASE      varchar(20),
    OPS_TIP       varchar(15),
    OPS_RENK      varchar(11),
    OPS_TRH1      timestamp(3),
    OPS_TRH2      timestamp(3),
    OPS_TRH3      timestamp(3),
    OPS_TRH4      timestamp(3),
    OPS_ORDERNO   varchar(15),
    OPS_MOTOR     varchar(20),
    OPS_MARKA     varchar(15),
    OPS_MODEL     varchar(15),
    OPS_MYIL      smallint,
    AL_SIP_NO     double precision,
    AKTARILDI     boolean,
    UPDATE_TRH    timestamp(3),
    PRIMARY KEY (BAYI, SIP_NO)
);
CREATE INDEX IF NOT EXISTS ARCSIP_DONEM ON ARCSIP (POQ_YIL, POQ_AY, BAYI);
CREATE INDEX IF NOT EXISTS ARCSIP_OPS_ARCNO ON ARCSIP (OPS_ARCNO) WHERE OPS_ARCNO > 0;

CREATE TABLE IF NOT EXISTS MODBIL_A (
    MARCNO    integer PRIMARY KEY,
    MMKOD     varchar(20),
    MDLADI    varchar(30),
    RNKKOD    varchar(4),
    RNKADI    varchar(20),
    STKDRM    varchar(1),
    STKADT    double precision,
    TARIH     timestamp(3),
    SAAT      timestamp(3),
    MSASNO    varchar(20),
    MYOLTR    timestamp(3),
    MFIKTR    timestamp(3),
    MSTKTR    timestamp(3),
    KAYITTRH  timestamp(3),
    OPSBAYI   varchar(11),
    OPSSIPNO  integer,
    OPSTRH    timestamp(3)
);
CREATE INDEX IF NOT EXISTS MODBIL_A_OPS ON MODBIL_A (OPSBAYI, OPSSIPNO);

-- The lock months of a dealer's plan year (0 none, 1..12 a month); stored for the dealers'
-- order entry, which is outside this program.
CREATE TABLE IF NOT EXISTS POQLOCK (
    BAYI     varchar(11) NOT NULL,
    YIL      smallint NOT NULL,
    PO_LOCK  smallint,
    O_LOCK   smallint,
    LOCK     boolean,
    PRIMARY KEY (BAYI, YIL)
);

-- The customs value of a vehicle, by chassis.
CREATE TABLE IF NOT EXISTS ARACFIYAT (
    SASE_NO       varchar(30) PRIMARY KEY,
    OTPA          varchar(15) NOT NULL,
    GUMRUK_FIYAT  double precision NOT NULL
);

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('ARACFIYAT', 'ARCSIP', 'MODBIL_A', 'POQLOCK');
