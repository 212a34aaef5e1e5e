-- schema: firm
-- A schema installed before its tables had one definition each: the columns below could get
-- the narrower of two declarations, and the parts of an operation a key in another order.
-- Widening keeps every value; the key holds the same columns.
ALTER TABLE IF EXISTS BELGEFORM ALTER COLUMN BEL_SASE_NO TYPE varchar(30);
ALTER TABLE IF EXISTS TARIZPAR ALTER COLUMN IZP_MALZEME TYPE varchar(18);
DO $$
DECLARE
    pk name;
    cols text;
BEGIN
    SELECT c.conname, string_agg(a.attname, ',' ORDER BY k.ord)
      INTO pk, cols
      FROM pg_constraint c
      CROSS JOIN LATERAL unnest(c.conkey) WITH ORDINALITY AS k(attnum, ord)
      JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.attnum
     WHERE c.conrelid = to_regclass('TARIZPAR') AND c.contype = 'p'
     GROUP BY c.conname;
    IF pk IS NOT NULL AND cols <> 'izp_kodu,izp_arac_tipi,izp_malzeme' THEN
        EXECUTE format('ALTER TABLE TARIZPAR DROP CONSTRAINT %I', pk);
        ALTER TABLE TARIZPAR ADD PRIMARY KEY (IZP_KODU, IZP_ARAC_TIPI, IZP_MALZEME);
    END IF;
END $$;
