-- schema: firm
-- A schema installed before its tables had one definition each: the column below got the
-- narrower of two declarations there. Widening keeps every value.
ALTER TABLE IF EXISTS MODEL ALTER COLUMN OZEL1 TYPE varchar(15);
