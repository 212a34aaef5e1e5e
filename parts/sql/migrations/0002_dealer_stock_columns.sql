-- schema: firm
-- The dealer stock's part group and cost, which the dealer reports read.
ALTER TABLE IF EXISTS SERSTK ADD COLUMN IF NOT EXISTS ANA_GRUP varchar(1);
ALTER TABLE IF EXISTS SERSTK ADD COLUMN IF NOT EXISTS MALIYET double precision;
