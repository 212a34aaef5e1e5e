-- schema: norvam
-- The module tables of the update program: one per module of the edition, holding the newest
-- archive of that module (one row). The update program's own login reaches these tables only,
-- through the group role below; the installer makes that login a member. SHA256 is the
-- SHA-256 (hex) of the stored archive, IMZA the publisher's Ed25519 signature (base64) of the
-- module, its version and that digest; the local install refuses a row whose signature does
-- not verify with the publisher's public key.
CREATE TABLE IF NOT EXISTS OSTREVAN (
    VERSION varchar(10) NOT NULL,
    TARIH   timestamp(3),
    DATA    bytea,
    SHA256  varchar(64),
    IMZA    varchar(100)
);
CREATE TABLE IF NOT EXISTS TORVELA (
    VERSION varchar(10) NOT NULL,
    TARIH   timestamp(3),
    DATA    bytea,
    SHA256  varchar(64),
    IMZA    varchar(100)
);
CREATE TABLE IF NOT EXISTS VELMORA (
    VERSION varchar(10) NOT NULL,
    TARIH   timestamp(3),
    DATA    bytea,
    SHA256  varchar(64),
    IMZA    varchar(100)
);
CREATE TABLE IF NOT EXISTS BAKIM (
    VERSION varchar(10) NOT NULL,
    TARIH   timestamp(3),
    DATA    bytea,
    SHA256  varchar(64),
    IMZA    varchar(100)
);
CREATE TABLE IF NOT EXISTS LISTE (
    VERSION varchar(10) NOT NULL,
    TARIH   timestamp(3),
    DATA    bytea,
    SHA256  varchar(64),
    IMZA    varchar(100)
);
CREATE TABLE IF NOT EXISTS ZIDAR (
    VERSION varchar(10) NOT NULL,
    TARIH   timestamp(3),
    DATA    bytea,
    SHA256  varchar(64),
    IMZA    varchar(100)
);
CREATE TABLE IF NOT EXISTS DIGER (
    VERSION varchar(10) NOT NULL,
    TARIH   timestamp(3),
    DATA    bytea,
    SHA256  varchar(64),
    IMZA    varchar(100)
);

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'velmora_update_modules') THEN
        CREATE ROLE velmora_update_modules NOLOGIN;
    END IF;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;   -- created at the same moment by another installation on this server
END$$;

-- The update program's login reads the modules and writes none: its password is on every
-- workstation. Downloaded modules are stored in an administrator's own session (the guard
-- below; the installer gives the users' group the table rights). Granted or taken only
-- where needed: a repeated GRANT rewrites the catalog rows for nothing.
DO $$
DECLARE
    t text;
BEGIN
    IF NOT has_schema_privilege('velmora_update_modules', 'norvam', 'USAGE') THEN
        GRANT USAGE ON SCHEMA norvam TO velmora_update_modules;
    END IF;
    FOREACH t IN ARRAY ARRAY['ostrevan', 'torvela', 'velmora', 'bakim', 'liste', 'zidar', 'diger'] LOOP
        IF NOT has_table_privilege('velmora_update_modules', 'norvam.' || t, 'SELECT') THEN
            EXECUTE format('GRANT SELECT ON norvam.%I TO velmora_update_modules', t);
        END IF;
        IF has_table_privilege('velmora_update_modules', 'norvam.' || t, 'INSERT, UPDATE, DELETE, TRUNCATE') THEN
            EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON norvam.%I FROM velmora_update_modules', t);
        END IF;
        EXECUTE format('DROP TRIGGER IF EXISTS %1$s_GUARD ON norvam.%1$I', t);
        EXECUTE format('CREATE TRIGGER %1$s_GUARD BEFORE INSERT OR UPDATE OR DELETE ON norvam.%1$I '
                       'FOR EACH ROW EXECUTE FUNCTION norvam.TRG_HQ_ADMIN_GUARD()', t);
    END LOOP;
END$$;
