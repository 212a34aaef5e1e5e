-- schema: firm
-- The work order's membership flag that the service invoice statistics filter on.
ALTER TABLE IF EXISTS ISEMRI ADD COLUMN IF NOT EXISTS T5 smallint;
