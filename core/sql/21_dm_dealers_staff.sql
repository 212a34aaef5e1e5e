-- schema: firm
CREATE TABLE IF NOT EXISTS BOLGE (
    BOLGE_ID varchar(15) PRIMARY KEY,
    BOLGE_AD varchar(50)
);

-- Order-quota distribution factors per dealer.
CREATE TABLE IF NOT EXISTS OQBYDGLM (
    BAYI_KOD   varchar(11) NOT NULL,
    MODEL_KOD  varchar(15) NOT NULL DEFAULT '',
    KATSAYI    double precision,
    PRIMARY KEY (BAYI_KOD, MODEL_KOD)
);

CREATE TABLE IF NOT EXISTS GOREV (
    TASK_ID    smallint PRIMARY KEY,
    TASK_NAME  varchar(30) NOT NULL,
    TASK_EXP   text
);

CREATE TABLE IF NOT EXISTS DEPARTMAN (
    DEPT_ID      smallint PRIMARY KEY,
    DEPT_NAME    varchar(30) NOT NULL,
    DEPT_EXP     text,
    DEPT_LOC     varchar(30),
    DEPT_PICT    bytea,
    DEPT_MGR_ID  smallint,
    DEPT_MAIN    smallint
);

CREATE TABLE IF NOT EXISTS PERSONEL (
    PERS_ID         smallint PRIMARY KEY,
    PERS_NAME       varchar(50) NOT NULL,
    PERS_DEPT       smallint,
    PERS_TASK       smallint,
    PERS_MAN_ID     smallint,
    PERS_EXP        text,
    PERS_EMAIL      varchar(80),
    PERS_TEL1       varchar(20),
    PERS_TEL2       varchar(20),
    PERS_ORG        smallint,
    AKTIF           smallint NOT NULL DEFAULT 1,
    PERS_EMAIL_OLD  varchar(80),
    PERS_EMAIL_DATE timestamp(3)
);

-- A personnel row that is some login's (RIGHTS.PERSONEL_KOD) holds that login's reset
-- address: changing its address or key, adding or removing it takes an administrator's or
-- supervisor's session, an administrator's for an administrator's row (FN_PERSONNEL_LOGIN_TYPE
-- of the users' file). It runs as the guard role, which reads every RIGHTS row: the writer
-- reads only his own, and the type behind a personnel code is asked of nobody else.
CREATE OR REPLACE FUNCTION TRG_PERSONEL_RESET_ADDRESS() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER AS $$
DECLARE
    t varchar;
    k varchar;
    s varchar;
BEGIN
    IF TG_OP = 'UPDATE' AND NEW.PERS_ID = OLD.PERS_ID AND NEW.PERS_EMAIL IS NOT DISTINCT FROM OLD.PERS_EMAIL
       AND NEW.PERS_EMAIL_OLD IS NOT DISTINCT FROM OLD.PERS_EMAIL_OLD
       AND NEW.PERS_EMAIL_DATE IS NOT DISTINCT FROM OLD.PERS_EMAIL_DATE THEN
        RETURN NEW;
    END IF;
    -- a superuser's session (the installer) is not checked
    IF NOT FN_UNCHECKED_WRITER() THEN
        s := FN_SESSION_TYPE();
        FOREACH k IN ARRAY ARRAY[CASE WHEN TG_OP <> 'INSERT' THEN OLD.PERS_ID::varchar END,
                                 CASE WHEN TG_OP <> 'DELETE' THEN NEW.PERS_ID::varchar END] LOOP
            t := CASE WHEN k IS NOT NULL THEN FN_PERSONNEL_LOGIN_TYPE(k) END;
            IF t IS NOT NULL AND (s IS NULL OR s NOT IN ('A', 'S') OR (t = 'A' AND s <> 'A')) THEN
                RAISE EXCEPTION 'Bu işlem için yetkiniz yok.' USING ERRCODE = '42501';
            END IF;
        END LOOP;
    END IF;
    IF TG_OP <> 'DELETE' THEN
        IF TG_OP = 'UPDATE' AND NEW.PERS_EMAIL IS DISTINCT FROM OLD.PERS_EMAIL THEN
            NEW.PERS_EMAIL_OLD := OLD.PERS_EMAIL;
            NEW.PERS_EMAIL_DATE := clock_timestamp();
        END IF;
        RETURN NEW;
    END IF;
    RETURN OLD;
END$$;
-- The guard sees only the catalogue and the schema of its table, never the writer's path.
DO $$BEGIN
    EXECUTE format('ALTER FUNCTION %1$I.TRG_PERSONEL_RESET_ADDRESS() SET search_path = pg_catalog, %1$I, pg_temp',
                   current_schema());
    EXECUTE format('ALTER FUNCTION %I.TRG_PERSONEL_RESET_ADDRESS() OWNER TO velmora_guard', current_schema());
END$$;
DROP TRIGGER IF EXISTS PERSONEL_RESET_ADDRESS ON PERSONEL;
CREATE TRIGGER PERSONEL_RESET_ADDRESS BEFORE INSERT OR UPDATE OR DELETE ON PERSONEL
    FOR EACH ROW EXECUTE FUNCTION TRG_PERSONEL_RESET_ADDRESS();

CREATE TABLE IF NOT EXISTS SEHIR (
    SEHIR      varchar(25) PRIMARY KEY,
    ALANKODU   varchar(9),
    PLAKA      varchar(3)
);

CREATE TABLE IF NOT EXISTS ILCE (
    ILCE_KOD   varchar(3) NOT NULL,    -- the plate code of the city the district belongs to
    ILCE_ADI   varchar(30) NOT NULL,
    PRIMARY KEY (ILCE_KOD, ILCE_ADI)
);

CREATE TABLE IF NOT EXISTS TERCIHLR (
    T_TUR       smallint NOT NULL,
    T_NO        smallint NOT NULL,
    T_ACIKLAMA  varchar(30) NOT NULL,
    PRIMARY KEY (T_TUR, T_NO)
);

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('DEPARTMAN', 'GOREV', 'PERSONEL', 'TERCIHLR', 'BOLGE');
