-- schema: firm
-- The parameter lists: a running KEY1 is handed out by the server when a row arrives without
-- one. The largest KEY1 of the list (same KEY3) plus one is read under a lock on the list, in
-- the inserting transaction, so two users adding at once never get the same number.
CREATE OR REPLACE FUNCTION PARAMLIST_NEW_KEY1() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.KEY1 IS NULL THEN
        PERFORM pg_advisory_xact_lock(hashtext('PARAMLIST/' || COALESCE(NEW.KEY3, '')));
        SELECT COALESCE(max(KEY1), 0) + 1 INTO NEW.KEY1 FROM PARAMLIST WHERE KEY3 = NEW.KEY3;
    END IF;
    IF NEW.INS_DATE IS NULL THEN
        NEW.INS_DATE := clock_timestamp();
    END IF;
    RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS PARAMLIST_KEY1 ON PARAMLIST;
CREATE TRIGGER PARAMLIST_KEY1 BEFORE INSERT ON PARAMLIST FOR EACH ROW EXECUTE FUNCTION PARAMLIST_NEW_KEY1();

-- Trainings required for a dealer-staff duty (the duty's KEY1 in the '_GOREV' list).
CREATE TABLE IF NOT EXISTS EGITIMGOR (
    GOREV_ID  integer NOT NULL,
    EGIT_ID   integer NOT NULL,
    PRIMARY KEY (GOREV_ID, EGIT_ID)
);
