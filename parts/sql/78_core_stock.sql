-- schema: firm
-- Core stock: the parts, with quantities, that a dealer service of one service type ('A' to
-- 'D') is expected to keep for one vehicle group (1 car, 2 light commercial, 4 bus). The part
-- code holds the full 18 characters of STOK.STOK_KOD_NO.

CREATE TABLE IF NOT EXISTS STOKC (
    BAYI_TIP varchar(1) NOT NULL,
    ARAC_GRP smallint NOT NULL,
    STOK_KOD varchar(18) NOT NULL,
    CORE_MIK smallint,
    PRIMARY KEY (BAYI_TIP, ARAC_GRP, STOK_KOD)
);

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('STOKC');
