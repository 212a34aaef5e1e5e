-- schema: norvam
-- Headquarters database: the firm list and the server check of the firm selection.
CREATE TABLE IF NOT EXISTS FIRMALAR (
    FIRMA_ADI      varchar(18) NOT NULL,
    YILI           varchar(4)  NOT NULL,
    ALIASADI       varchar(22),
    DATABASE_NAME  varchar(50),
    PRIMARY KEY (FIRMA_ADI, YILI)
);

-- The firm schemas that the installer made and keeps up to date: its own record, which no
-- user writes. The firm list names the firms the programs offer; the installer never makes
-- or changes a schema because the list names it.
CREATE TABLE IF NOT EXISTS INSTALLED_SCHEMAS (
    SCHEMA_NAME   varchar(50) PRIMARY KEY,
    INSTALLED_AT  timestamp(3) NOT NULL DEFAULT clock_timestamp()
);
REVOKE ALL ON INSTALLED_SCHEMAS FROM PUBLIC;

-- True when the session's own database role (session_user) is that of an active
-- administrator of one of the installed firms.
CREATE OR REPLACE FUNCTION FN_SESSION_USER_IS_ADMIN() RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, norvam, pg_temp AS $$
DECLARE
    s name;
    ok boolean;
BEGIN
    FOR s IN SELECT i.SCHEMA_NAME FROM norvam.INSTALLED_SCHEMAS i ORDER BY 1 LOOP
        IF to_regprocedure(format('%I.fn_session_user_type()', s)) IS NOT NULL THEN
            EXECUTE format('SELECT %I.FN_SESSION_USER_TYPE() = ''A''', s) INTO ok;
            IF ok THEN
                RETURN true;
            END IF;
        END IF;
    END LOOP;
    RETURN false;
END$$;

-- Guard of the headquarters tables that only an administrator's own session writes (the
-- firm list, the update program's modules): the installer (a superuser) writes them too.
CREATE OR REPLACE FUNCTION TRG_HQ_ADMIN_GUARD() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, norvam, pg_temp AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = current_user AND r.rolsuper)
       AND NOT norvam.FN_SESSION_USER_IS_ADMIN() THEN
        RAISE EXCEPTION 'Bu işlem için yetkiniz yok.' USING ERRCODE = '42501';
    END IF;
    RETURN COALESCE(NEW, OLD);
END$$;
DROP TRIGGER IF EXISTS FIRMALAR_GUARD ON FIRMALAR;
CREATE TRIGGER FIRMALAR_GUARD BEFORE INSERT OR UPDATE OR DELETE ON FIRMALAR
    FOR EACH ROW EXECUTE FUNCTION TRG_HQ_ADMIN_GUARD();

-- Returns one row whose first column is empty when the server accepts clients; a text
-- in it is the reason it does not (maintenance, closed server).
CREATE TABLE IF NOT EXISTS SERVERDURUM (
    ID      smallint PRIMARY KEY DEFAULT 1 CHECK (ID = 1),
    MESAJ   varchar(255) NOT NULL DEFAULT ''
);
INSERT INTO SERVERDURUM (ID, MESAJ) VALUES (1, '') ON CONFLICT (ID) DO NOTHING;

-- The server check steers every workstation: only an administrator's own session writes it.
DROP TRIGGER IF EXISTS SERVERDURUM_GUARD ON SERVERDURUM;
CREATE TRIGGER SERVERDURUM_GUARD BEFORE INSERT OR UPDATE OR DELETE ON SERVERDURUM
    FOR EACH ROW EXECUTE FUNCTION TRG_HQ_ADMIN_GUARD();

-- What the users' roles may write of the headquarters schema (the installer grants exactly
-- this to the installation's group): the tables that steer every workstation, each behind
-- TRG_HQ_ADMIN_GUARD (an administrator's own session), with the privileges a form needs (the
-- installer gives those of the pre-login tables to the administrators' group only).
-- Every other table of the schema the users only read, or not at all.
CREATE OR REPLACE FUNCTION FN_HQ_WRITE_MAP()
RETURNS TABLE (HW_TABLE varchar, HW_PRIVS varchar, HW_REASON varchar)
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog AS $$
    SELECT x.t::varchar, x.p::varchar, x.r::varchar FROM (VALUES
        ('FIRMALAR',    'IUD', 'the firm list'),
        ('SERVERDURUM', 'IUD', 'the server check'),
        ('MODULERISIM', 'IUD', 'the version check'),
        ('ERISIMMESAJ', 'IUD', 'the version check''s messages'),
        ('OSTREVAN',    'ID',  'an update module, stored by an administrator''s update program'),
        ('TORVELA',     'ID',  'an update module, stored by an administrator''s update program'),
        ('VELMORA',     'ID',  'an update module, stored by an administrator''s update program'),
        ('BAKIM',       'ID',  'an update module, stored by an administrator''s update program'),
        ('LISTE',       'ID',  'an update module, stored by an administrator''s update program'),
        ('ZIDAR',       'ID',  'an update module, stored by an administrator''s update program'),
        ('DIGER',       'ID',  'an update module, stored by an administrator''s update program')
    ) AS x (t, p, r);
$$;

CREATE OR REPLACE FUNCTION SP_CHK_SERVER() RETURNS TABLE (MESAJ varchar)
LANGUAGE sql STABLE AS $$
    SELECT COALESCE((SELECT s.MESAJ FROM norvam.SERVERDURUM s WHERE s.ID = 1), '')::varchar;
$$;
