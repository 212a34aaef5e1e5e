-- schema: firm
-- The rows of a vehicle price circular (FIYATSIRKUM, a core table the shared lookups read):
-- the model prices with their campaign contribution, the discount of each sales procedure and
-- the amount of each premium kind for the circular's validity.

CREATE TABLE IF NOT EXISTS FIYATSIRKUD (
    DSIR_ID    integer NOT NULL,
    MODEL_KOD  varchar(30) NOT NULL,
    EKIP_TIP   varchar(1) NOT NULL,
    EKIP_ID    integer NOT NULL,
    FIYAT_DVZ  double precision,
    DOVIZ_KOD  varchar(5),
    FIYAT_MIN  double precision,
    KATKI_TUT  double precision,
    PRIMARY KEY (DSIR_ID, MODEL_KOD, EKIP_TIP, EKIP_ID)
);

CREATE TABLE IF NOT EXISTS FIYATSIRKUP (
    PSIR_ID  integer NOT NULL,
    PRO_ID   integer NOT NULL,
    PRO_ISK  double precision,
    PRIMARY KEY (PSIR_ID, PRO_ID)
);

CREATE TABLE IF NOT EXISTS FIYATSIRKUPRIM (
    PSIR_ID     integer NOT NULL,
    PRIM_ID     integer NOT NULL,
    PRIM_TUTAR  double precision,
    PRIM_VAR    smallint,
    PRIMARY KEY (PSIR_ID, PRIM_ID)
);

-- SP_NEW_FIYATSIRK(): the next circular number. The counter is lifted to the largest stored
-- SIR_ID first, so circulars loaded before the counter existed are never numbered again. Runs
-- as the numbering's guard, the only writer of the counters.
CREATE OR REPLACE FUNCTION SP_NEW_FIYATSIRK() RETURNS TABLE (YENINO integer) LANGUAGE sql AS $$
    SELECT NEXT_NUMBER_ABOVE('FIYATSIRK', (SELECT COALESCE(MAX(m.SIR_ID), 0) FROM FIYATSIRKUM m));
$$;
CALL SP_OWN_NUMBERING('SP_NEW_FIYATSIRK()', 'FIYATSIRKUM');

-- The module right of every write (core's map of write rights).
CALL SP_GUARD_WRITES('FIYATSIRKUD', 'FIYATSIRKUP', 'FIYATSIRKUPRIM');
