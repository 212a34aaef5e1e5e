-- schema: firm
-- Sales procedures, premiums, price circulars, fleet customers, service campaigns and the
-- training catalogue, as far as the shared lookups read them.
CREATE TABLE IF NOT EXISTS SATISPRO (
    PRO_ID     integer PRIMARY KEY,
    PRO_TANIM  varchar(50),
    PRO_ISK    double precision,
    PRO_BILGI  varchar(255),
    PRO_SIRA   integer,
    PRO_AKTIF  smallint NOT NULL DEFAULT 1
);

CREATE TABLE IF NOT EXISTS SATISPRIM (
    PRIM_ID     integer PRIMARY KEY,
    PRIM_TANIM  varchar(50),
    PRIM_AKTIF  smallint NOT NULL DEFAULT 1,
    PRIM_TUTAR  double precision
);

CREATE TABLE IF NOT EXISTS FIYATSIRKUM (
    SIR_ID        integer PRIMARY KEY,
    SIR_BAS_TRH   timestamp(3),
    SIR_BIT_TRH   timestamp(3),
    SIR_ACIKLAMA  varchar(100),
    ORG_TIP       smallint,
    INS_DATE      timestamp(3),
    INS_USER      varchar(32),
    UPD_DATE      timestamp(3),
    UPD_USER      varchar(32)
);

CREATE TABLE IF NOT EXISTS MUSTERI (
    MUS_ID          integer PRIMARY KEY,
    MUS_BAYI        varchar(11),
    MUS_INS_DATE    timestamp(3),
    MUS_UPD_DATE    timestamp(3),
    MUS_INS_USR     varchar(11),
    MUS_UPD_USR     varchar(11),
    MUS_TIP         varchar(1),
    MUS_ADI1        varchar(45),
    MUS_ADI2        varchar(45),
    MUS_TEL1        varchar(20),
    MUS_TEL2        varchar(20),
    MUS_TEL3        varchar(20),
    MUS_TEL4        varchar(20),
    MUS_FAKS        varchar(20),
    MUS_ADRES1      varchar(100),
    MUS_PK1         varchar(6),
    MUS_SEMT1       varchar(30),
    MUS_IL1         varchar(30),
    MUS_ADRES2      varchar(100),
    MUS_PK2         varchar(6),
    MUS_SEMT2       varchar(30),
    MUS_IL2         varchar(30),
    MUS_ADRES3      varchar(100),
    MUS_PK3         varchar(6),
    MUS_SEMT3       varchar(30),
    MUS_IL3         varchar(30),
    MUS_VD          varchar(30),
    MUS_VNO         varchar(20),
    MUS_EMAIL       varchar(50),
    MUS_WEB         varchar(50),
    MUS_SEKTOR      varchar(50),
    MUS_CINSIYET    varchar(1),
    MUS_KIMTIP      smallint,
    MUS_MEDENIHAL   varchar(1),
    MUS_PER_SSH     integer,
    MUS_BOLGE_SSH   varchar(15),
    MUS_PER_SAT     integer,
    MUS_BOLGE_SAT   varchar(15),
    MUS_STATU       smallint,
    MUS_STATU_DATE  timestamp(3),
    MUS_STATU_USR   smallint,
    MUS_REFS        text,
    MUS_BILGI       text,
    MUS_ILETTEL     smallint,
    MUS_ILETADR     smallint,
    MUS_MESLEK      varchar(50),
    MUS_DEPARTMAN   varchar(50),
    MUS_POZISYON    varchar(50),
    ORG_TIP         integer
);

CREATE TABLE IF NOT EXISTS EGITIMYER (
    EYER_ID     integer PRIMARY KEY,
    EYER_AD     varchar(100) NOT NULL,
    EYER_ADRES  varchar(250)
);

-- The module right of every write (core's map of write rights).
CALL SP_GUARD_WRITES('FIYATSIRKUM', 'EGITIMYER', 'MUSTERI', 'SATISPRO');
