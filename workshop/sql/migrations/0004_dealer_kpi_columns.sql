-- schema: firm
-- The work order's contract-service flag and insurance kind and company, and the discount of a
-- dealer's vehicle sale, which the dealer KPI reports read.
ALTER TABLE IF EXISTS ISEMRI ADD COLUMN IF NOT EXISTS DURUM3 smallint;
ALTER TABLE IF EXISTS ISEMRI ADD COLUMN IF NOT EXISTS VAL_T4 smallint;
ALTER TABLE IF EXISTS ISEMRI ADD COLUMN IF NOT EXISTS VAL_T5 integer;
ALTER TABLE IF EXISTS BASATIS ADD COLUMN IF NOT EXISTS INR_YUZD double precision;
