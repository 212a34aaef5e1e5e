-- schema: firm
-- A schema installed before its tables had one definition each: the columns below got the
-- narrower of two declarations there (a 30-character chassis could not be saved), and the
-- statement period a fixed-width text. Widening keeps every value; the period's trailing
-- blanks were padding.
-- The control-form view reads the chassis; the definitions that run after the migrations
-- create it again.
DROP VIEW IF EXISTS VW_UZATGRN_KONTROL;
ALTER TABLE IF EXISTS TDTFORM ALTER COLUMN TDT_SASE TYPE varchar(30);
ALTER TABLE IF EXISTS KONTFORMM ALTER COLUMN KF_SASE TYPE varchar(30);
ALTER TABLE IF EXISTS CCLAIMEXM ALTER COLUMN EX_DONEM TYPE varchar(10);
