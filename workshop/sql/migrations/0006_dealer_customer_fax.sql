-- schema: firm
-- The fax number of a dealer's customer, which the service customer reports list.
ALTER TABLE IF EXISTS BAYICARI ADD COLUMN IF NOT EXISTS FAKS varchar(17);
