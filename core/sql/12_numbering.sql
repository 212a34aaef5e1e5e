-- schema: firm
-- Counters of the numbering procedures SP_NEW_<kind>. Drawing a number increments the
-- counter row under its row lock, so concurrent sessions never get the same number; a
-- number drawn by a transaction that rolls back is handed out again.
CREATE TABLE IF NOT EXISTS NUMARATOR (
    KIND     varchar(30) PRIMARY KEY,
    LAST_NO  integer NOT NULL DEFAULT 0
);

-- The next number of a counter (1 for a counter not used before).
CREATE OR REPLACE FUNCTION NEXT_NUMBER(P_KIND text) RETURNS integer LANGUAGE sql AS $$
    INSERT INTO NUMARATOR AS n (KIND, LAST_NO) VALUES (P_KIND, 1)
    ON CONFLICT (KIND) DO UPDATE SET LAST_NO = n.LAST_NO + 1
    RETURNING LAST_NO;
$$;

-- Manufacturer claim work lists.
CREATE OR REPLACE FUNCTION SP_NEW_CCLAIMEXM() RETURNS TABLE (YENINO integer) LANGUAGE sql AS $$
    SELECT NEXT_NUMBER('CCLAIMEXM');
$$;

-- Claim templates.
CREATE OR REPLACE FUNCTION SP_NEW_CLAIMT() RETURNS TABLE (YENINO integer) LANGUAGE sql AS $$
    SELECT NEXT_NUMBER('CLAIMT');
$$;

-- Claims (the running part of the claim number).
CREATE OR REPLACE FUNCTION SP_NEW_CLAIMM() RETURNS TABLE (YENINO integer) LANGUAGE sql AS $$
    SELECT NEXT_NUMBER('CLAIMM');
$$;
