-- schema: norvam
-- Headquarters database: the firm list and the server check of the firm selection.
CREATE TABLE IF NOT EXISTS FIRMALAR (
    FIRMA_ADI      varchar(18) NOT NULL,
    YILI           varchar(4)  NOT NULL,
    ALIASADI       varchar(22),
    DATABASE_NAME  varchar(50),
    PRIMARY KEY (FIRMA_ADI, YILI)
);

-- Returns one row whose first column is empty when the server accepts clients; a text
-- in it is the reason it does not (maintenance, closed server).
CREATE TABLE IF NOT EXISTS SERVERDURUM (
    ID      smallint PRIMARY KEY DEFAULT 1 CHECK (ID = 1),
    MESAJ   varchar(255) NOT NULL DEFAULT ''
);
INSERT INTO SERVERDURUM (ID, MESAJ) VALUES (1, '') ON CONFLICT (ID) DO NOTHING;

CREATE OR REPLACE FUNCTION SP_CHK_SERVER() RETURNS TABLE (MESAJ varchar)
LANGUAGE sql STABLE AS $$
    SELECT COALESCE((SELECT s.MESAJ FROM norvam.SERVERDURUM s WHERE s.ID = 1), '')::varchar;
$$;
