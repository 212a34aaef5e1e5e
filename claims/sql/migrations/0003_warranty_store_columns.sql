-- schema: firm
-- The warranty store of the replaced parts (store status, its date, who destroyed the part)
-- on the claim lines, and the parts discount of a dealer statement.
ALTER TABLE IF EXISTS CLAIMI ADD COLUMN IF NOT EXISTS CI_GDEPO varchar(15);
ALTER TABLE IF EXISTS CLAIMI ADD COLUMN IF NOT EXISTS CI_GDTRH timestamp(3);
ALTER TABLE IF EXISTS CLAIMI ADD COLUMN IF NOT EXISTS CI_GDPER varchar(15);
ALTER TABLE IF EXISTS CLAIMEXM ADD COLUMN IF NOT EXISTS CLAIM_PRC_ISK double precision;
