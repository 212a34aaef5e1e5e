-- schema: firm
-- The vehicle masters of sales: registration cost tariffs, the accessories and colours
-- offered for a model, and the accessories a vehicle carries. Models, vehicle types, colours
-- and the accessory master belong to the core (the data module's lookups read them).

CREATE TABLE IF NOT EXISTS TAVERGI (
    TARIFE_KOD  varchar(11) PRIMARY KEY,
    TARIFE_AD   varchar(40),
    MODEL_YIL   smallint,
    CKF         double precision,
    SIGORTA     double precision,
    BANDROL     double precision,
    TESCIL      double precision,
    DIGER1      double precision,
    DIGER2      double precision,
    TAV         double precision,
    EKTAV       double precision,
    EKP         double precision,
    KDV         double precision
);

-- A model's standard accessories.
CREATE TABLE IF NOT EXISTS MODELAKS (
    MODEL_KOD  varchar(15) NOT NULL,
    AKS_KOD    varchar(11) NOT NULL,
    PRIMARY KEY (MODEL_KOD, AKS_KOD)
);
CREATE INDEX IF NOT EXISTS MODELAKS_AKS ON MODELAKS (AKS_KOD);

-- The colours offered for a model.
CREATE TABLE IF NOT EXISTS MODELRNK (
    MODEL_KOD  varchar(15) NOT NULL,
    RENK_KOD   varchar(11) NOT NULL,
    PRIMARY KEY (MODEL_KOD, RENK_KOD)
);

-- The accessories a vehicle carries.
CREATE TABLE IF NOT EXISTS ARCAKS (
    SASE_NO  varchar(30) NOT NULL,
    AKS_KOD  varchar(11) NOT NULL,
    PRIMARY KEY (SASE_NO, AKS_KOD)
);
CREATE INDEX IF NOT EXISTS ARCAKS_AKS ON ARCAKS (AKS_KOD);

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('TAVERGI', 'MODELAKS', 'MODELRNK');
