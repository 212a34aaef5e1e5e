-- schema: firm
-- A schema installed before its tables had one definition each: the reason of a document line
-- could get the narrower of two declarations. Widening keeps every value.
ALTER TABLE IF EXISTS BAYIYPSPB ALTER COLUMN SIP_NEDEN TYPE varchar(20);
