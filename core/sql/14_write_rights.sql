-- schema: firm
-- The module rights that guard writes, checked on the server as well as in the forms.
--
-- FN_WRITE_RIGHT_MAP() is the one list of what each right guards: a table, and where only
-- some of its columns are the guarded decision, the column; the RIGHTS column whose letter
-- the user needs, the letters that allow the write, and the message the form shows. Rows of
-- the same table and column are alternatives (any one of their rights allows the write);
-- rows of different columns must all be met. The owner of each table sets the trigger that
-- calls TRG_WRITE_RIGHT(); procedures that write guarded tables call FN_CHECK_WRITE_RIGHT()
-- before they start.
--
-- Who writes is the connection's own role (session_user), through FN_SESSION_LOGIN: a SECURITY
-- DEFINER procedure does not lend its owner's rights to its caller here. A superuser session
-- (the installer, the server's own maintenance) is not checked.

-- The role that owns the functions reading RIGHTS (40_users_rights.sql gives it its rights
-- there); this file comes first.
DO $$BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'velmora_guard') THEN
        CREATE ROLE velmora_guard NOLOGIN;
    END IF;
END$$;

CREATE OR REPLACE FUNCTION FN_WRITE_RIGHT_MAP()
RETURNS TABLE (WR_TABLE varchar, WR_COLUMN varchar, WR_RIGHT varchar, WR_LETTERS varchar, WR_MSG varchar)
LANGUAGE sql IMMUTABLE AS $$
    SELECT x.t::varchar, x.c::varchar, x.r::varchar, x.l::varchar, x.m::varchar FROM (VALUES
        -- warranty claims: the headquarters decision on the claim, its lines and approvals
        ('CLAIMM',         '',               'CLAIM',     'Y', 'Yetkiniz yok!'),
        ('CLAIMI',         '',               'CLAIM',     'Y', 'Yetkiniz yok!'),
        ('CLAIMONAY',      '',               'CLAIM',     'Y', 'Yetkiniz yok!'),
        -- labour prices: the group prices, and the price and time of each labour operation,
        -- which the labour-operation catalogue writes as well
        ('FRTFYT',         '',               'FRT_FIYAT', 'Y', 'Yetkiniz yok!'),
        ('FRT',            'BIRIM_FIYAT_TL', 'FRT_FIYAT', 'Y', 'Yetkiniz yok!'),
        ('FRT',            'BIRIM_FIYAT_TL', 'FRTFCT',    'Y', 'Yetkiniz yok!'),
        ('FRT',            'FRT_ZAMAN',      'FRT_FIYAT', 'Y', 'Yetkiniz yok!'),
        ('FRT',            'FRT_ZAMAN',      'FRTFCT',    'Y', 'Yetkiniz yok!'),
        -- vehicle price circulars
        ('FIYATSIRKUM',    '',               'DIGER05',   'Y', 'Yetkiniz yok!'),
        ('FIYATSIRKUD',    '',               'DIGER05',   'Y', 'Yetkiniz yok!'),
        ('FIYATSIRKUP',    '',               'DIGER05',   'Y', 'Yetkiniz yok!'),
        ('FIYATSIRKUPRIM', '',               'DIGER05',   'Y', 'Yetkiniz yok!'),
        -- spare-part orders given by headquarters
        ('VERSIPMA',       '',               'AL_SIP',    'Y', 'Yetkiniz yok!'),
        ('VERSIPDE',       '',               'AL_SIP',    'Y', 'Yetkiniz yok!'),
        -- vehicle sales and the fleet sales offers
        ('ASATIS',         '',               'ARAC_SAT',  'Y', 'Yetkiniz yok!'),
        ('SATISTEKM',      '',               'DIGER14',   'Y', 'Yetkiniz yok!'),
        ('SATISTEKD',      '',               'DIGER14',   'Y', 'Yetkiniz yok!'),
        ('SATISTEKPRIM',   '',               'DIGER14',   'Y', 'Yetkiniz yok!'),
        -- the general parameters, and the company information of the same form (the SMS
        -- account columns of that row belong to the SMS form)
        ('PARAMET',        '',               'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'EADI',           'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'ADI',            'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'MESULAD',        'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'ADR1',           'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'ADR2',           'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'ADR3',           'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'TLF',            'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'VERGINO',        'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'VERGIDAIRE',     'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'OZEL',           'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'HATIRLA',        'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'HATGUNB',        'PARAM',     'Y', 'Yetkiniz yok!'),
        ('FIRKIM',         'HATGUNA',        'PARAM',     'Y', 'Yetkiniz yok!')
    ) AS x (t, c, r, l, m);
$$;

-- True for a session that is not checked: a superuser's (the installer's).
CREATE OR REPLACE FUNCTION FN_UNCHECKED_WRITER() RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = session_user AND r.rolsuper);
$$;

-- Refuses, with the form's message (SQLSTATE 42501), a write of P_TABLE that the session's
-- user may not make: P_COLUMNS are the columns written (upper or lower case), NULL for all of
-- them. The letter is the first character of the user's RIGHTS column; no accepted login
-- holds no right. Names change case in the code-point collation (ucs_basic): the database's
-- Turkish rules would make a dotted capital of the small i.
CREATE OR REPLACE FUNCTION FN_CHECK_WRITE_RIGHT(P_TABLE varchar, P_COLUMNS varchar[] DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $$
DECLARE
    u jsonb;
    m record;
BEGIN
    IF FN_UNCHECKED_WRITER() THEN
        RETURN;
    END IF;
    SELECT to_jsonb(x) INTO u FROM RIGHTS x WHERE x.LOGIN_NAME = FN_SESSION_LOGIN();
    FOR m IN
        SELECT w.WR_COLUMN, min(w.WR_MSG) AS MSG,
               bool_or(COALESCE(left(u ->> lower(w.WR_RIGHT COLLATE ucs_basic), 1), '') <> ''
                       AND strpos(w.WR_LETTERS, left(u ->> lower(w.WR_RIGHT COLLATE ucs_basic), 1)) > 0) AS ALLOWED
          FROM FN_WRITE_RIGHT_MAP() w
         WHERE w.WR_TABLE = upper(P_TABLE COLLATE ucs_basic)
           AND (w.WR_COLUMN = '' OR P_COLUMNS IS NULL
                OR w.WR_COLUMN = ANY (SELECT upper(c COLLATE ucs_basic) FROM unnest(P_COLUMNS) c))
         GROUP BY w.WR_COLUMN
         ORDER BY w.WR_COLUMN
    LOOP
        IF NOT m.ALLOWED THEN
            RAISE EXCEPTION '%', m.MSG USING ERRCODE = '42501';
        END IF;
    END LOOP;
END$$;

-- The row trigger of every guarded table. A column counts as written when its value changes:
-- an insert writes the columns it fills, a delete the columns the row had filled.
CREATE OR REPLACE FUNCTION TRG_WRITE_RIGHT() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    cols varchar[];
    o jsonb;
    n jsonb;
BEGIN
    IF FN_UNCHECKED_WRITER() THEN
        RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
    END IF;
    IF EXISTS (SELECT 1 FROM FN_WRITE_RIGHT_MAP() w WHERE w.WR_TABLE = upper(TG_TABLE_NAME COLLATE ucs_basic) AND w.WR_COLUMN <> '') THEN
        o := CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END;
        n := CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END;
        SELECT COALESCE(array_agg(k.key::varchar), '{}') INTO cols
          FROM jsonb_object_keys(COALESCE(n, o)) k (key)
         WHERE COALESCE(o -> k.key, 'null'::jsonb) IS DISTINCT FROM COALESCE(n -> k.key, 'null'::jsonb);
    END IF;
    PERFORM FN_CHECK_WRITE_RIGHT(TG_TABLE_NAME::varchar, cols);
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END$$;

-- Puts the row trigger on each named table of the caller's schema, again on every install:
-- the owning subsystem's file calls it once its tables stand.
CREATE OR REPLACE PROCEDURE SP_GUARD_WRITES(VARIADIC p_tables text[])
LANGUAGE plpgsql AS $$
DECLARE
    t text;
BEGIN
    FOREACH t IN ARRAY p_tables LOOP
        -- Folded as the server folds unquoted names, whatever the database's own collation.
        t := lower(t COLLATE ucs_basic);
        EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', t || '_write_right', t);
        EXECUTE format('CREATE TRIGGER %I BEFORE INSERT OR UPDATE OR DELETE ON %I '
                       'FOR EACH ROW EXECUTE FUNCTION TRG_WRITE_RIGHT()', t || '_write_right', t);
    END LOOP;
END$$;

-- A fixed search path (the catalogue first, then this schema, temporary objects last), and the
-- check owned by the role that may read RIGHTS.
DO $$
DECLARE
    sch text := current_schema();
    f text;
BEGIN
    FOREACH f IN ARRAY ARRAY['FN_WRITE_RIGHT_MAP()', 'FN_UNCHECKED_WRITER()',
                             'FN_CHECK_WRITE_RIGHT(varchar, varchar[])', 'TRG_WRITE_RIGHT()'] LOOP
        EXECUTE format('ALTER FUNCTION %I.%s SET search_path = pg_catalog, %I, pg_temp', sch, f, sch);
    END LOOP;
    EXECUTE format('ALTER FUNCTION %I.FN_CHECK_WRITE_RIGHT(varchar, varchar[]) OWNER TO velmora_guard', sch);
END$$;
