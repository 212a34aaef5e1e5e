-- schema: norvam
-- The database roles of this installation's users. Every user (a RIGHTS row of a firm
-- schema) signs in to the server as a login role of his own; roles belong to the whole
-- server, so their names carry this installation's prefix: <ROLE_PREFIX>_<4 hex of the firm
-- schema>_<login in lower case> (FN_USER_ROLE of each firm schema). A copy of the database
-- (a test database cloned from a template) gets a prefix of its own, so its users' roles are
-- its own too. The user roles own nothing and hold no privilege themselves: they inherit the
-- table privileges of USER_GROUP, the one group role of the installation (kept by a copy, as
-- the privileges of the copied tables name it).
CREATE TABLE IF NOT EXISTS INSTALLATION (
    INST_ID      smallint PRIMARY KEY DEFAULT 1 CHECK (INST_ID = 1),
    ROLE_PREFIX  varchar(12) NOT NULL CHECK (ROLE_PREFIX ~ '^u[0-9a-f]{8}$'),
    USER_GROUP   varchar(63) NOT NULL CHECK (USER_GROUP ~ '^vg_[0-9a-f]{8}$')
);
INSERT INTO INSTALLATION (INST_ID, ROLE_PREFIX, USER_GROUP)
SELECT 1, 'u' || x.h, 'vg_' || x.h
  FROM (SELECT encode(public.gen_random_bytes(4), 'hex') AS h) x
 WHERE NOT EXISTS (SELECT 1 FROM INSTALLATION);
REVOKE ALL ON INSTALLATION FROM PUBLIC;

-- The group role of the administrators and supervisors of the installation (FN_ADMIN_GROUP):
-- the roles of the users of type 'A' and 'S' are members as well; it holds the writes that
-- only they make (the accounts and rights), so that no other user holds a privilege that
-- would let him lock those tables.
CREATE OR REPLACE FUNCTION FN_ADMIN_GROUP() RETURNS name
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, norvam, pg_temp AS $$
    SELECT (i.USER_GROUP || '_a')::name FROM norvam.INSTALLATION i;
$$;

-- The group role, and the role that makes, changes and drops the user roles: it has
-- CREATEROLE, no login, and owns only the functions of FN_USER_ROLE's family, which build
-- every role name from the installation's prefix.
DO $$
DECLARE
    g text := (SELECT USER_GROUP FROM norvam.INSTALLATION);
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = g) THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN', g);
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = g || '_a') THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN', g || '_a');
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'velmora_roles') THEN
        CREATE ROLE velmora_roles NOLOGIN CREATEROLE;
    END IF;
    -- it ends the connections of a user who is deactivated
    GRANT pg_signal_backend TO velmora_roles;
    GRANT USAGE ON SCHEMA norvam TO velmora_roles;
    GRANT SELECT ON norvam.INSTALLATION TO velmora_roles;
END$$;
