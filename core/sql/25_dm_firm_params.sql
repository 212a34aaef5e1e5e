-- schema: firm
-- One-row firm parameter tables that the data module reads at the full start-up pass.
CREATE TABLE IF NOT EXISTS FIRKIM (
    EADI        varchar(35),
    ADI         varchar(36),
    MESULAD     varchar(36),
    ADR1        varchar(50),
    ADR2        varchar(50),
    ADR3        varchar(50),
    TLF         varchar(11),
    VERGINO     varchar(17),
    VERGIDAIRE  varchar(25),
    OZEL        varchar(15),
    HATIRLA     varchar(1),
    HATGUNB     smallint,
    HATGUNA     smallint
);

CREATE TABLE IF NOT EXISTS PARAMET (
    GARANTI_SURE     smallint,
    ATIL_TIP         smallint,
    ATIL_ZAMAN       smallint,
    ATIL_CARPAN      double precision,
    FATYUVARTIP      varchar(1),
    YUVARSAYI        double precision,
    ARAC_YIPRANMA_X  double precision
);

-- Accounting parameters of the firm.
CREATE TABLE IF NOT EXISTS PARAMUH (
    PRM_KOD   varchar(30) PRIMARY KEY,
    PRM_DEGER varchar(100)
);
