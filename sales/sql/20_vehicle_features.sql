-- schema: firm
-- Vehicle features and brand comparison: the brand-models (ours and the competitors'), the
-- feature catalogue in two groups (T technical, D equipment), each model's value per feature,
-- and which models compete with which. MM_ID and OZ_ID are "largest + 1" keys drawn through
-- SP_NEW_TABLE_KEY.

CREATE TABLE IF NOT EXISTS MARKAMODEL (
    MM_ID  integer PRIMARY KEY,
    MARKA  varchar(15) NOT NULL,
    MODEL  varchar(40) NOT NULL,
    GRUP   smallint
);

CREATE TABLE IF NOT EXISTS OZELLIK (
    OZ_ID    integer PRIMARY KEY,
    OZ_GRUP  varchar(1) NOT NULL,
    OZ_ADI   varchar(100) NOT NULL,
    OZ_RENK  smallint,
    OZ_SIRA  smallint
);

CREATE TABLE IF NOT EXISTS MODELOZ (
    MD_ID    integer NOT NULL,
    OZ_ID    integer NOT NULL,
    OZ_TXT   varchar(255),
    OZ_GRUP  varchar(1),
    PRIMARY KEY (MD_ID, OZ_ID)
);
CREATE INDEX IF NOT EXISTS MODELOZ_GRUP ON MODELOZ (MD_ID, OZ_GRUP);

CREATE TABLE IF NOT EXISTS ARACRAKIP (
    MD1_ID  integer NOT NULL,
    MD2_ID  integer NOT NULL,
    PRIMARY KEY (MD1_ID, MD2_ID)
);

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('ARACRAKIP', 'MARKAMODEL', 'MODELOZ', 'OZELLIK');
