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

-- The counters themselves are written by the procedures below alone. They run as
-- velmora_guard (no login), which alone may write NUMARATOR, KEYLOCK and the one-row counter
-- tables NEW... (28_dm_counters.sql); the users read the counters but can neither write nor
-- lock them, so no user holds a counter row that another's numbering waits for. Every name
-- they touch is qualified with this schema, and their search path is fixed, so nothing the
-- caller puts on his path is seen by them.
--   FN_KEY_LOCK(key, sub)            the key's lock (see above).
--   NEXT_NUMBER(kind)                the next number of a NUMARATOR counter (1 for a new one).
--   NEXT_NUMBER_ABOVE(kind, floor)   the same, never at or below floor (the largest number
--                                    stored). Only for the subsystems' numbering procedures,
--                                    which run as the guard too and take floor from their own
--                                    table: a user could otherwise push a counter to its end.
--   FN_NEXT_COUNTER(table)           the number a NEW... table holds, which it then passes
--                                    (a counter at 0 or without its row hands out 1).
--   FN_NEXT_COUNTER_ABOVE(table, f)  the same, never below f; for the procedures as above.
DO $$
DECLARE
    sch text := current_schema();
BEGIN
    EXECUTE format($f$
        CREATE OR REPLACE FUNCTION %1$I.FN_KEY_LOCK(P_KEY text, P_SUB integer DEFAULT 0) RETURNS void
        LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $b$
        DECLARE
            k varchar(200) := left(COALESCE(P_KEY, '') || '/' || COALESCE(P_SUB, 0), 200);
        BEGIN
            INSERT INTO %1$I.KEYLOCK (LK_KEY) VALUES (k) ON CONFLICT (LK_KEY) DO NOTHING;
            PERFORM 1 FROM %1$I.KEYLOCK l WHERE l.LK_KEY = k FOR UPDATE;
        END$b$ $f$, sch);
    EXECUTE format($f$
        CREATE OR REPLACE FUNCTION %1$I.NEXT_NUMBER(P_KIND text) RETURNS integer
        LANGUAGE sql VOLATILE SECURITY DEFINER AS $b$
            INSERT INTO %1$I.NUMARATOR AS n (KIND, LAST_NO) VALUES (P_KIND, 1)
            ON CONFLICT (KIND) DO UPDATE SET LAST_NO = n.LAST_NO + 1
            RETURNING LAST_NO;
        $b$ $f$, sch);
    EXECUTE format($f$
        CREATE OR REPLACE FUNCTION %1$I.NEXT_NUMBER_ABOVE(P_KIND text, P_FLOOR integer) RETURNS integer
        LANGUAGE sql VOLATILE SECURITY DEFINER AS $b$
            INSERT INTO %1$I.NUMARATOR AS n (KIND, LAST_NO) VALUES (P_KIND, COALESCE(P_FLOOR, 0) + 1)
            ON CONFLICT (KIND) DO UPDATE SET LAST_NO = GREATEST(n.LAST_NO, COALESCE(P_FLOOR, 0)) + 1
            RETURNING LAST_NO;
        $b$ $f$, sch);
    EXECUTE format($f$
        CREATE OR REPLACE FUNCTION %1$I.FN_NEXT_COUNTER_ABOVE(P_TABLE varchar, P_FLOOR double precision)
        RETURNS double precision LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $b$
        DECLARE
            t text := lower(btrim(P_TABLE) COLLATE ucs_basic);   -- folded as the server folds names
            n double precision;
        BEGIN
            IF t NOT IN ('newalis', 'newaraca', 'newcari', 'newfir', 'newgr', 'newipak', 'newmkamp',
                         'newsatis', 'newspver', 'newstok', 'newteklf', 'newuser') THEN
                RAISE EXCEPTION 'Bilinmeyen sayaç: %%', P_TABLE;
            END IF;
            -- One statement takes the row lock, reads and moves the counter on.
            EXECUTE format('INSERT INTO %%I.%%I AS c (ID, YENINO) VALUES (1, GREATEST(1, $1) + 1) ON CONFLICT (ID) '
                           'DO UPDATE SET YENINO = GREATEST(CASE WHEN COALESCE(c.YENINO, 0) = 0 THEN 1 ELSE c.YENINO END, $1) + 1 '
                           'RETURNING c.YENINO - 1', %2$L, t)
               INTO n USING COALESCE(P_FLOOR, 0);
            RETURN n;
        END$b$ $f$, sch, sch);
    EXECUTE format($f$
        CREATE OR REPLACE FUNCTION %1$I.FN_NEXT_COUNTER(P_TABLE varchar) RETURNS double precision
        LANGUAGE sql VOLATILE SECURITY DEFINER AS $b$
            SELECT %1$I.FN_NEXT_COUNTER_ABOVE(P_TABLE, 0);
        $b$ $f$, sch);
END$$;

-- Makes a numbering procedure of a subsystem (signature as regprocedure text) run as the
-- guard, with the path fixed like the procedures above, and lets the guard read the tables it
-- takes its floor from. The users keep EXECUTE through their group; PUBLIC loses it.
CREATE OR REPLACE PROCEDURE SP_OWN_NUMBERING(P_FUNCTION text, VARIADIC P_READS text[] DEFAULT '{}')
LANGUAGE plpgsql AS $$
DECLARE
    sch text := current_schema();
    t text;
BEGIN
    FOREACH t IN ARRAY P_READS LOOP
        EXECUTE format('GRANT SELECT ON %I.%I TO velmora_guard', sch, lower(t COLLATE ucs_basic));
    END LOOP;
    EXECUTE format('ALTER FUNCTION %I.%s OWNER TO velmora_guard', sch, P_FUNCTION);
    EXECUTE format('ALTER FUNCTION %I.%s SECURITY DEFINER', sch, P_FUNCTION);
    EXECUTE format('ALTER FUNCTION %1$I.%2$s SET search_path = pg_catalog, %1$I, pg_temp', sch, P_FUNCTION);
    EXECUTE format('REVOKE EXECUTE ON FUNCTION %I.%s FROM PUBLIC', sch, P_FUNCTION);
END$$;

-- The counter tables, the numbering's key locks among them.
CREATE OR REPLACE FUNCTION FN_COUNTER_TABLES() RETURNS text[] LANGUAGE sql IMMUTABLE AS $$
    SELECT ARRAY['numarator', 'keylock', 'newalis', 'newaraca', 'newcari', 'newfir', 'newgr', 'newipak',
                 'newmkamp', 'newsatis', 'newspver', 'newstok', 'newteklf', 'newuser'];
$$;

-- The counter tables' rights for a role that gets every table of the schema (the installer's
-- user group, called after its grants): reading only, and neither of the procedures that take
-- a floor from the caller.
CREATE OR REPLACE FUNCTION SP_GUARD_COUNTERS(P_ROLE name) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    sch text := current_schema();
    t text;
BEGIN
    FOREACH t IN ARRAY FN_COUNTER_TABLES() LOOP
        CONTINUE WHEN to_regclass(format('%I.%I', sch, t)) IS NULL;
        EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON %I.%I FROM %I', sch, t, P_ROLE);
    END LOOP;
    EXECUTE format('REVOKE EXECUTE ON FUNCTION %1$I.NEXT_NUMBER_ABOVE(text, integer), '
                   '%1$I.FN_NEXT_COUNTER_ABOVE(varchar, double precision) FROM PUBLIC, %2$I', sch, P_ROLE);
END$$;
REVOKE EXECUTE ON FUNCTION SP_GUARD_COUNTERS(name) FROM PUBLIC;
REVOKE EXECUTE ON PROCEDURE SP_OWN_NUMBERING(text, text[]) FROM PUBLIC;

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
    f text;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'velmora_guard') THEN
        CREATE ROLE velmora_guard NOLOGIN;
    END IF;
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO velmora_guard', sch);
    -- The installer makes every file's tables before the rest of any file: the NEW... tables
    -- of 28_dm_counters.sql stand already (a schema made from some files only may lack them).
    FOREACH f IN ARRAY FN_COUNTER_TABLES() LOOP
        CONTINUE WHEN to_regclass(format('%I.%I', sch, f)) IS NULL;
        EXECUTE format('GRANT SELECT, INSERT, UPDATE ON %I.%I TO velmora_guard', sch, f);
    END LOOP;
    FOREACH f IN ARRAY ARRAY['FN_KEY_LOCK(text, integer)', 'NEXT_NUMBER(text)', 'NEXT_NUMBER_ABOVE(text, integer)',
                             'FN_NEXT_COUNTER_ABOVE(varchar, double precision)', 'FN_NEXT_COUNTER(varchar)'] LOOP
        EXECUTE format('ALTER FUNCTION %I.%s OWNER TO velmora_guard', sch, f);
        EXECUTE format('ALTER FUNCTION %1$I.%2$s SET search_path = pg_catalog, %1$I, pg_temp', sch, f);
        EXECUTE format('REVOKE EXECUTE ON FUNCTION %I.%s FROM PUBLIC', sch, f);
    END LOOP;
END$$;
