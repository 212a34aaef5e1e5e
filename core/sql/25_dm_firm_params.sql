-- schema: firm
CREATE TABLE IF NOT EXISTS PARAMET (
    GARANTI_SURE    smallint,
    ATIL_TIP        smallint,
    ATIL_ZAMAN      smallint,
    ATIL_CARPAN     double precision,
    FATYUVARTIP     varchar(1),
    YUVARSAYI       double precision,
    ARAC_YIPRANMA_X double precision
);

-- Accounting parameters of the firm.
CREATE TABLE IF NOT EXISTS PARAMUH (
    PRM_KOD   varchar(30) PRIMARY KEY,
    PRM_DEGER varchar(100)
);

-- The module right of every write (core's map of write rights).
CALL SP_GUARD_WRITES('PARAMET');
