-- schema: firm
-- Dealer parts order quotas (per part, year and quarter) and monthly parts purchase targets
-- (periods 1 to 12 automotive, 13 to 24 bus: month m of the bus organisation is 12 + m).
CREATE TABLE IF NOT EXISTS BAYIYPKOTA (
    BAYI_KOD  varchar(11) NOT NULL,
    YIL       smallint NOT NULL,
    AY        smallint NOT NULL,
    STOK_KOD  varchar(18) NOT NULL,
    KOTA      integer,
    PRIMARY KEY (BAYI_KOD, YIL, AY, STOK_KOD)
);

CREATE TABLE IF NOT EXISTS BAYIYPHEDEF (
    BAYI_KOD  varchar(11) NOT NULL,
    YIL       smallint NOT NULL,
    DONEM     smallint NOT NULL,
    HEDEF_SI  double precision,
    HEDEF_DDS double precision,
    PRIMARY KEY (BAYI_KOD, YIL, DONEM)
);

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('BAYIYPHEDEF', 'BAYIYPKOTA');
