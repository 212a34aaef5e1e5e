-- schema: firm
-- The dealer stock's own core-stock target and the headquarters part it stands for, which the
-- service stock reports read.
ALTER TABLE IF EXISTS SERSTK ADD COLUMN IF NOT EXISTS HEDEF_SEV double precision;
ALTER TABLE IF EXISTS SERSTK ADD COLUMN IF NOT EXISTS MUADILKOD varchar(18);
