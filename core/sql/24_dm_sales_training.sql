-- schema: firm
-- Sales procedures, premiums, price circulars, fleet customers, service campaigns and the
-- training catalogue, as far as the shared lookups read them.
CREATE TABLE IF NOT EXISTS SATISPRO (
    PRO_ID     integer PRIMARY KEY,
    PRO_TANIM  char(50),
    PRO_ISK    double precision,
    PRO_BILGI  char(255),
    PRO_SIRA   integer,
    PRO_AKTIF  smallint NOT NULL DEFAULT 1
);

CREATE TABLE IF NOT EXISTS SATISPRIM (
    PRIM_ID     integer PRIMARY KEY,
    PRIM_TANIM  varchar(50),
    PRIM_AKTIF  smallint NOT NULL DEFAULT 1
);

CREATE TABLE IF NOT EXISTS FIYATSIRKUM (
    SIR_ID        integer PRIMARY KEY,
    SIR_BAS_TRH   timestamp(3),
    SIR_BIT_TRH   timestamp(3),
    SIR_ACIKLAMA  char(100),
    ORG_TIP       smallint,
    INS_DATE      timestamp(3),
    INS_USER      char(32),
    UPD_DATE      timestamp(3),
    UPD_USER      char(32)
);

CREATE TABLE IF NOT EXISTS MUSTERI (
    MUS_ID    integer PRIMARY KEY,
    MUS_BAYI  char(11),
    MUS_TIP   char(1),
    MUS_ADI1  char(45),
    MUS_ADI2  char(45),
    ORG_TIP   integer
);

CREATE TABLE IF NOT EXISTS EGITIMYER (
    EYER_ID     integer PRIMARY KEY,
    EYER_AD     varchar(100) NOT NULL,
    EYER_ADRES  varchar(250)
);
