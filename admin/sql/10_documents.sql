-- schema: firm
-- Document attachments of every subsystem's records. New rows take their ROW_ID from the
-- sequence; a row written with its own number by an outside program pushes the sequence
-- past it, so a new number is never below the largest one present. DOC_DATE is the
-- server's time of the insert.
CREATE SEQUENCE IF NOT EXISTS BINDOC_ROW_ID_SEQ;

CREATE TABLE IF NOT EXISTS BINDOC (
    ROW_ID      integer PRIMARY KEY,
    DOC_DESC    varchar(100) NOT NULL,
    DOC_NAME    varchar(100) NOT NULL,
    DOC_GRP     smallint,
    DOC_DATE    timestamp(3) DEFAULT clock_timestamp(),
    DOC_BIN     bytea,
    DOC_USER    varchar(32),
    DOC_REF_ID  double precision,
    DOC_REF_ID2 varchar(30),
    DOC_SUBGRP  integer
);
CREATE INDEX IF NOT EXISTS BINDOC_GRP_REF ON BINDOC (DOC_GRP, DOC_REF_ID);
CREATE INDEX IF NOT EXISTS BINDOC_GRP_REF2 ON BINDOC (DOC_GRP, DOC_REF_ID2);

CREATE OR REPLACE FUNCTION BINDOC_NEW_ROW_ID() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    top integer;
BEGIN
    IF NEW.ROW_ID IS NULL THEN
        NEW.ROW_ID := nextval('BINDOC_ROW_ID_SEQ');
        SELECT max(ROW_ID) INTO top FROM BINDOC;
        IF top IS NOT NULL AND NEW.ROW_ID <= top THEN
            PERFORM setval('BINDOC_ROW_ID_SEQ', top);
            NEW.ROW_ID := nextval('BINDOC_ROW_ID_SEQ');
        END IF;
    END IF;
    RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS BINDOC_ROW_ID ON BINDOC;
CREATE TRIGGER BINDOC_ROW_ID BEFORE INSERT ON BINDOC FOR EACH ROW EXECUTE FUNCTION BINDOC_NEW_ROW_ID();

-- Rows that came in before the sequence existed: the sequence continues after them.
SELECT setval('BINDOC_ROW_ID_SEQ', GREATEST((SELECT COALESCE(max(ROW_ID), 0) FROM BINDOC), 1),
              (SELECT max(ROW_ID) IS NOT NULL FROM BINDOC));

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('BINDOC');
