-- schema: firm
-- Counters of the numbering procedures SP_NEW_<kind>. Drawing a number increments the
-- counter row under its row lock, so concurrent sessions never get the same number; a
-- number drawn by a transaction that rolls back is handed out again.
CREATE TABLE IF NOT EXISTS NUMARATOR (
    KIND     varchar(30) PRIMARY KEY,
    LAST_NO  integer NOT NULL DEFAULT 0
);

-- The lock of a numbering key, held until the caller's transaction ends: the row of the key in
-- KEYLOCK, which no user may lock, read or write himself (the numbering procedures take it
-- through FN_KEY_LOCK only), so no user can hold a key the procedures need by other means.
CREATE TABLE IF NOT EXISTS KEYLOCK (
    LK_KEY  varchar(200) PRIMARY KEY
);
REVOKE ALL ON KEYLOCK FROM PUBLIC;
CREATE OR REPLACE FUNCTION FN_KEY_LOCK(P_KEY text, P_SUB integer DEFAULT 0) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
DECLARE
    k varchar(200) := left(COALESCE(P_KEY, '') || '/' || COALESCE(P_SUB, 0), 200);
BEGIN
    INSERT INTO KEYLOCK (LK_KEY) VALUES (k) ON CONFLICT (LK_KEY) DO NOTHING;
    PERFORM 1 FROM KEYLOCK l WHERE l.LK_KEY = k FOR UPDATE;
END$$;

-- The next number of a counter (1 for a counter not used before).
CREATE OR REPLACE FUNCTION NEXT_NUMBER(P_KIND text) RETURNS integer LANGUAGE sql SECURITY DEFINER AS $$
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

DO $$
DECLARE
    sch text := current_schema();
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'velmora_guard') THEN
        CREATE ROLE velmora_guard NOLOGIN;
    END IF;
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO velmora_guard', sch);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE ON %I.KEYLOCK, %I.NUMARATOR TO velmora_guard', sch, sch);
    EXECUTE format('ALTER FUNCTION %1$I.FN_KEY_LOCK(text, integer) OWNER TO velmora_guard', sch);
    EXECUTE format('ALTER FUNCTION %1$I.FN_KEY_LOCK(text, integer) SET search_path = pg_catalog, %1$I, pg_temp', sch);
    EXECUTE format('ALTER FUNCTION %1$I.NEXT_NUMBER(text) OWNER TO velmora_guard', sch);
    EXECUTE format('ALTER FUNCTION %1$I.NEXT_NUMBER(text) SET search_path = pg_catalog, %1$I, pg_temp', sch);
END$$;
