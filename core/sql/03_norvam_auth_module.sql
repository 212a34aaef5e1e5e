-- schema: norvam
-- The database server's module velmora_auth (core/pgmodule), when the server has loaded it
-- (shared_preload_libraries): its count of wrong passwords tried straight at the server,
-- which the login functions read and add their own to (FN_LOGIN_LOCKED, FN_LOGIN_FAILED). Its
-- functions live in the schema velmora_auth, made only on a server that loaded the module
-- (and dropped on one that did not), under the name the server loaded it by; only the owner of
-- the login functions (velmora_guard) runs them: no user makes another's login refused or
-- forgets his wrong passwords.
DO $$
DECLARE
    lib text;
    f text[];
BEGIN
    SELECT btrim(x, '"') INTO lib
      FROM regexp_split_to_table(current_setting('shared_preload_libraries'), '\s*,\s*') x
     WHERE btrim(x, '"') ~ '(^|/)velmora_auth(\.so)?$'
     LIMIT 1;
    IF lib IS NULL OR current_setting('velmora_auth.prelogin_per_address', true) IS NULL THEN
        DROP SCHEMA IF EXISTS velmora_auth CASCADE;
        RETURN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'velmora_guard') THEN
        CREATE ROLE velmora_guard NOLOGIN;
    END IF;
    CREATE SCHEMA IF NOT EXISTS velmora_auth;
    REVOKE ALL ON SCHEMA velmora_auth FROM PUBLIC;
    GRANT USAGE ON SCHEMA velmora_auth TO velmora_guard;
    FOREACH f SLICE 1 IN ARRAY ARRAY[
        ['note_failure', 'void', 'velmora_auth_note_failure'],
        ['forget', 'void', 'velmora_auth_forget'],
        ['direct_failures', 'timestamptz[]', 'velmora_auth_direct_failures'],
        ['reset_at', 'timestamptz', 'velmora_auth_reset_at']] LOOP
        EXECUTE format('CREATE OR REPLACE FUNCTION velmora_auth.%I(name) RETURNS %s LANGUAGE C STRICT VOLATILE AS %L, %L',
                       f[1], f[2], lib, f[3]);
        EXECUTE format('REVOKE EXECUTE ON FUNCTION velmora_auth.%I(name) FROM PUBLIC', f[1]);
        EXECUTE format('GRANT EXECUTE ON FUNCTION velmora_auth.%I(name) TO velmora_guard', f[1]);
    END LOOP;
END$$;
