-- schema: firm
-- The dealers' parts purchase targets also carry the DDS target.
ALTER TABLE IF EXISTS BAYIYPHEDEF ADD COLUMN IF NOT EXISTS HEDEF_DDS double precision;
