-- schema: firm
-- The work-order type matrix: which kinds of work (mechanical, periodic maintenance, body
-- and paint, pre-delivery inspection, warranty, other) a work-order type counts as.
ALTER TABLE IF EXISTS IEMTRX ADD COLUMN IF NOT EXISTS MEK smallint;
ALTER TABLE IF EXISTS IEMTRX ADD COLUMN IF NOT EXISTS BAK smallint;
ALTER TABLE IF EXISTS IEMTRX ADD COLUMN IF NOT EXISTS KAP smallint;
ALTER TABLE IF EXISTS IEMTRX ADD COLUMN IF NOT EXISTS PDI smallint;
ALTER TABLE IF EXISTS IEMTRX ADD COLUMN IF NOT EXISTS GAR smallint;
ALTER TABLE IF EXISTS IEMTRX ADD COLUMN IF NOT EXISTS DIGER smallint;
