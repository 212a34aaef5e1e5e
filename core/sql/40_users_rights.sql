-- schema: firm
-- Users and their rights, the password policy, the password history and the outgoing
-- e-mail requests. Passwords are kept only as bcrypt hashes (pgcrypto); every check of a
-- password runs on the server, so no procedure returns a password or a hash.
--
-- The programs share one database login. The hash columns of RIGHTS, PWHISTORY, MAILQUEUE
-- and the login-session tables are out of its reach: only the SECURITY DEFINER functions
-- below, owned by the role velmora_guard (no login), touch them. The caller's identity comes
-- from the login-session record that a successful SP_GET_RIGHTS binds to the server process.

DO $$BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'velmora_guard') THEN
        CREATE ROLE velmora_guard NOLOGIN;
    END IF;
END$$;

CREATE TABLE IF NOT EXISTS RIGHTS (
    LOGIN_NAME      varchar(32) PRIMARY KEY,
    USER_NAME       varchar(32) NOT NULL,
    -- bcrypt hash of the password; the check keeps clear text out of this column
    PW_HASH         varchar(72) CHECK (PW_HASH IS NULL OR PW_HASH ~ '^\$2[abxy]\$[0-9]{2}\$[./A-Za-z0-9]{53}$'),
    SUPERVIZOR      varchar(1)  NOT NULL DEFAULT 'K',
    PERSONEL_KOD    varchar(11),
    ORG_TIP         smallint,
    AKTIF           smallint DEFAULT 1,
    PW_MUST_CHANGE  smallint DEFAULT 0,
    PW_CH_DATE      timestamp(3),
    BEYAN           varchar(1) NOT NULL DEFAULT 'H',
    ALIS            varchar(1) NOT NULL DEFAULT 'H',
    SATIS           varchar(1) NOT NULL DEFAULT 'H',
    AL_SIP          varchar(1) NOT NULL DEFAULT 'H',
    IS_EMRI         varchar(1) NOT NULL DEFAULT 'H',
    VER_SIP         varchar(1) NOT NULL DEFAULT 'H',
    DISPOZ          varchar(1) NOT NULL DEFAULT 'H',
    ARAC_AL         varchar(1) DEFAULT 'H',
    ARAC_SAT        varchar(1) DEFAULT 'H',
    STOK            varchar(1) DEFAULT 'H',
    CARI            varchar(1) DEFAULT 'H',
    MALIYET         varchar(1) DEFAULT 'H',
    CLAIM           varchar(1) DEFAULT 'H',
    PDI             varchar(1) DEFAULT 'H',
    SER_STOK        varchar(1) DEFAULT 'H',
    SEPO_STOK       varchar(1) DEFAULT 'H',
    EXPER           varchar(1) DEFAULT 'H',
    PERSONEL        varchar(1) DEFAULT 'H',
    FRTFCT          varchar(1) DEFAULT 'H',
    DIAL_UP         varchar(1) DEFAULT 'H',
    PARAM           varchar(1) DEFAULT 'H',
    FAT_TANIM       varchar(1) DEFAULT 'H',
    FRT_FIYAT       varchar(1) DEFAULT 'H',
    STOK_FIYAT      varchar(1) DEFAULT 'H',
    DOVIZ_KUR       varchar(1) DEFAULT 'H',
    IE_AKTAR        varchar(1) DEFAULT 'H',
    DIGER01         varchar(1) DEFAULT 'H',
    DIGER02         varchar(1) DEFAULT 'H',
    DIGER03         varchar(1) DEFAULT 'H',
    DIGER04         varchar(1) DEFAULT 'H',
    DIGER05         varchar(1) DEFAULT 'H',
    DIGER06         varchar(1) DEFAULT 'H',
    DIGER07         varchar(1) DEFAULT 'H',
    DIGER08         varchar(1) DEFAULT 'H',
    DIGER09         varchar(1) DEFAULT 'H',
    DIGER10         varchar(1) DEFAULT 'H',
    DIGER11         varchar(1),
    DIGER12         varchar(1),
    DIGER13         varchar(1),
    DIGER14         varchar(1),
    DIGER15         varchar(1),
    DIGER16         varchar(1),
    DIGER17         varchar(1),
    DIGER18         varchar(1),
    DIGER19         varchar(1),
    DIGER20         varchar(1),
    DIGER21         varchar(1),
    CLAIM_GRP       varchar(50),
    CL_LIMIT_OO     double precision,
    CL_LIMIT_SO     double precision,
    KAMP_GRP        varchar(10),
    DIGER22         varchar(5)
);
-- A forgotten password: a temporary second hash, good until PW_TEMP_UNTIL, and the time of
-- the last request (one request per user and interval).
ALTER TABLE RIGHTS ADD COLUMN IF NOT EXISTS PW_TEMP_HASH varchar(72)
    CHECK (PW_TEMP_HASH IS NULL OR PW_TEMP_HASH ~ '^\$2[abxy]\$[0-9]{2}\$[./A-Za-z0-9]{53}$');
ALTER TABLE RIGHTS ADD COLUMN IF NOT EXISTS PW_TEMP_UNTIL timestamp(3);
ALTER TABLE RIGHTS ADD COLUMN IF NOT EXISTS PW_SEND_DATE timestamp(3);
-- Logins are unique regardless of letter case: the login dialog finds them so.
CREATE UNIQUE INDEX IF NOT EXISTS RIGHTS_LOGIN_LOWER ON RIGHTS (lower(LOGIN_NAME));

-- The single row of the password policy (PP_ID 1); without a row the defaults below apply.
CREATE TABLE IF NOT EXISTS PWPOLICY (
    PP_ID               integer PRIMARY KEY DEFAULT 1,
    INS_DATE            timestamp(3),
    INS_USER            varchar(32),
    UPD_DATE            timestamp(3),
    UPD_USER            varchar(32),
    AKTIF               smallint DEFAULT 1,
    PP_TANIM            varchar(50),
    PP_MIN_LEN          smallint DEFAULT 8,
    PP_MAX_LEN          smallint DEFAULT 32,
    PP_MIN_LCASE        smallint DEFAULT 3,
    PP_MIN_UCASE        smallint DEFAULT 3,
    PP_MIN_NUMBER       smallint DEFAULT 2,
    PP_MIN_SPECIAL      smallint DEFAULT 0,
    PP_HIST_KONTROL     smallint DEFAULT 4,
    PP_EXPIRE_DAY       smallint DEFAULT 40,
    PP_EXPIRE_REM_DAY   smallint DEFAULT 10,
    PP_LOCK_WHEN_EXPIRE smallint DEFAULT 1
);

-- Earlier password hashes of each user, for the history rule of the policy.
CREATE TABLE IF NOT EXISTS PWHISTORY (
    PH_ID       bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    LOGIN_NAME  varchar(32) NOT NULL,
    PW_HASH     varchar(72) NOT NULL CHECK (PW_HASH ~ '^\$2[abxy]\$[0-9]{2}\$[./A-Za-z0-9]{53}$'),
    CH_DATE     timestamp(3) NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX IF NOT EXISTS PWHISTORY_LOGIN ON PWHISTORY (lower(LOGIN_NAME), PH_ID DESC);

-- Outgoing e-mail requests. The mail sender outside the program reads the rows with
-- MQ_STATU 0, sends them and writes MQ_STATU (1 sent, 9 failed), MQ_SENT_DATE and MQ_ERROR.
-- A temporary password exists in clear only in the body of such a request.
CREATE TABLE IF NOT EXISTS MAILQUEUE (
    MQ_ID        bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    MQ_DATE      timestamp(3) NOT NULL DEFAULT clock_timestamp(),
    MQ_KIND      varchar(20)  NOT NULL,
    MQ_LOGIN     varchar(32),
    MQ_TO        varchar(255) NOT NULL,
    MQ_SUBJECT   varchar(255) NOT NULL,
    MQ_BODY      text         NOT NULL,
    MQ_STATU     smallint     NOT NULL DEFAULT 0,
    MQ_SENT_DATE timestamp(3),
    MQ_ERROR     varchar(255)
);
CREATE INDEX IF NOT EXISTS MAILQUEUE_STATU ON MAILQUEUE (MQ_STATU, MQ_ID);

-- Accepted logins. The data module opens its main connection again after the login; the
-- key handed out at the login lets that connection continue as the same user. Only a hash
-- of the key is stored, and keys are good for one day.
CREATE TABLE IF NOT EXISTS LOGINSESSION (
    LS_HASH     varchar(64) PRIMARY KEY,
    LOGIN_NAME  varchar(32) NOT NULL,
    LS_DATE     timestamp(3) NOT NULL DEFAULT clock_timestamp()
);

-- The server processes that act for an accepted login: a process is named by its id and its
-- start time, so a later process that gets the same id inherits nothing.
CREATE TABLE IF NOT EXISTS LOGINBACKEND (
    LB_PID      integer NOT NULL,
    LB_START    timestamptz NOT NULL,
    LS_HASH     varchar(64) NOT NULL REFERENCES LOGINSESSION (LS_HASH) ON DELETE CASCADE,
    PRIMARY KEY (LB_PID, LB_START)
);

-- Wrong passwords per login name (known or not), for the throttle of the login and of the
-- own password change. Rows older than a day are forgotten.
CREATE TABLE IF NOT EXISTS LOGINFAIL (
    LF_ID       bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    LF_LOGIN    varchar(32) NOT NULL,
    LF_DATE     timestamp(3) NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX IF NOT EXISTS LOGINFAIL_LOGIN ON LOGINFAIL (lower(LF_LOGIN), LF_DATE);

-- How long a temporary password is good, and how often a user may ask for one.
CREATE OR REPLACE FUNCTION FN_PW_TEMP_VALID() RETURNS interval
LANGUAGE sql IMMUTABLE AS $$ SELECT interval '1 day' $$;
CREATE OR REPLACE FUNCTION FN_PW_SEND_INTERVAL() RETURNS interval
LANGUAGE sql IMMUTABLE AS $$ SELECT interval '15 minutes' $$;
-- Wrong passwords: FN_PW_FAIL_LIMIT() of them within FN_PW_FAIL_WINDOW() refuse further
-- tries of that login for FN_PW_LOCK_TIME() after the last one.
CREATE OR REPLACE FUNCTION FN_PW_FAIL_LIMIT() RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT 5 $$;
CREATE OR REPLACE FUNCTION FN_PW_FAIL_WINDOW() RETURNS interval
LANGUAGE sql IMMUTABLE AS $$ SELECT interval '15 minutes' $$;
CREATE OR REPLACE FUNCTION FN_PW_LOCK_TIME() RETURNS interval
LANGUAGE sql IMMUTABLE AS $$ SELECT interval '15 minutes' $$;
-- A reset whose address changed within this time also tells the old address.
CREATE OR REPLACE FUNCTION FN_PW_ADDRESS_NOTICE() RETURNS interval
LANGUAGE sql IMMUTABLE AS $$ SELECT interval '7 days' $$;

-- The policy in force: the stored row, or the defaults when there is none.
CREATE OR REPLACE FUNCTION FN_PW_POLICY() RETURNS PWPOLICY
LANGUAGE plpgsql STABLE AS $$
DECLARE
    p PWPOLICY;
BEGIN
    SELECT * INTO p FROM PWPOLICY WHERE PP_ID = 1;
    IF NOT FOUND THEN
        p.PP_ID := 1; p.AKTIF := 1; p.PP_MIN_LEN := 8; p.PP_MAX_LEN := 32;
        p.PP_MIN_LCASE := 3; p.PP_MIN_UCASE := 3; p.PP_MIN_NUMBER := 2; p.PP_MIN_SPECIAL := 0;
        p.PP_HIST_KONTROL := 4; p.PP_EXPIRE_DAY := 40; p.PP_EXPIRE_REM_DAY := 10;
        p.PP_LOCK_WHEN_EXPIRE := 1;
    END IF;
    RETURN p;
END$$;

CREATE OR REPLACE FUNCTION FN_PW_HASH(P_PASS varchar) RETURNS varchar
LANGUAGE sql VOLATILE AS $$
    SELECT public.crypt(P_PASS, public.gen_salt('bf', 10))::varchar;
$$;

-- True when the clear text matches the stored hash; false for a missing hash.
CREATE OR REPLACE FUNCTION FN_PW_MATCH(P_PASS varchar, P_HASH varchar) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT P_HASH IS NOT NULL AND P_PASS IS NOT NULL AND public.crypt(P_PASS, P_HASH) = P_HASH;
$$;

-- The start time of this server process (with FN_BACKEND_PID, its identity).
CREATE OR REPLACE FUNCTION FN_BACKEND_START() RETURNS timestamptz
LANGUAGE sql STABLE SECURITY DEFINER AS $$
    SELECT a.backend_start FROM pg_stat_activity a WHERE a.pid = pg_backend_pid();
$$;

-- The login of this server process once a password was accepted (SP_GET_RIGHTS) or an
-- accepted login was continued (SP_RESUME_SESSION); NULL otherwise. Nothing the client can
-- set changes it.
-- A session ends with its user's deactivation, and with a change or reset of the password
-- made elsewhere (FN_END_OTHER_SESSIONS).
CREATE OR REPLACE FUNCTION FN_SESSION_LOGIN() RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER AS $$
    SELECT s.LOGIN_NAME FROM LOGINBACKEND b JOIN LOGINSESSION s ON s.LS_HASH = b.LS_HASH
      JOIN RIGHTS r ON r.LOGIN_NAME = s.LOGIN_NAME
     WHERE b.LB_PID = pg_backend_pid() AND b.LB_START = FN_BACKEND_START()
       AND s.LS_DATE >= clock_timestamp() - interval '1 day' AND COALESCE(r.AKTIF, 1) = 1;
$$;

-- The user type (SUPERVIZOR) of the session's login; NULL without an accepted login.
CREATE OR REPLACE FUNCTION FN_SESSION_TYPE() RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER AS $$
    SELECT r.SUPERVIZOR FROM RIGHTS r WHERE r.LOGIN_NAME = FN_SESSION_LOGIN();
$$;

-- The personnel code of the session's login as a number, for the procedures that keep the
-- user so; NULL without an accepted login or for a code that is not a whole number.
CREATE OR REPLACE FUNCTION FN_SESSION_PERSONEL_NO() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN btrim(r.PERSONEL_KOD) ~ '^[0-9]{1,9}$' THEN btrim(r.PERSONEL_KOD)::integer END
      FROM RIGHTS r WHERE r.LOGIN_NAME = FN_SESSION_LOGIN();
$$;

-- True for the writers that need no session: the guard role inside the password functions
-- and a superuser (the installer). Runs with the caller's rights, so current_user is the
-- role that writes.
CREATE OR REPLACE FUNCTION FN_TRUSTED_WRITER() RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT current_user = 'velmora_guard' OR EXISTS (SELECT 1 FROM pg_roles WHERE rolname = current_user AND rolsuper);
$$;

-- Refuses a write to the users' accounts and rights unless the writer is trusted or the
-- session's login is an administrator ('A') or supervisor ('S'); rows of an administrator,
-- and making one, are for an administrator only.
CREATE OR REPLACE FUNCTION FN_REQUIRE_ADMIN_SESSION(P_TARGET_TYPE varchar DEFAULT NULL) RETURNS void
LANGUAGE plpgsql STABLE AS $$
DECLARE
    t varchar;
BEGIN
    IF FN_TRUSTED_WRITER() THEN
        RETURN;
    END IF;
    t := FN_SESSION_TYPE();
    IF t IS NULL OR t NOT IN ('A', 'S') OR (P_TARGET_TYPE = 'A' AND t <> 'A') THEN
        RAISE EXCEPTION 'Bu işlem için yetkiniz yok.' USING ERRCODE = '42501';
    END IF;
END$$;

-- The highest user type among the logins whose personnel code this is ('A' before 'S'
-- before others); NULL when no login uses it.
CREATE OR REPLACE FUNCTION FN_PERSONNEL_LOGIN_TYPE(P_PERS_KOD varchar) RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER AS $$
    SELECT r.SUPERVIZOR FROM RIGHTS r WHERE trim(r.PERSONEL_KOD) = trim(P_PERS_KOD)
     ORDER BY CASE r.SUPERVIZOR WHEN 'A' THEN 0 WHEN 'S' THEN 1 ELSE 2 END LIMIT 1;
$$;

-- Every write to RIGHTS goes through the administrator check.
CREATE OR REPLACE FUNCTION TRG_RIGHTS_GUARD() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        PERFORM FN_REQUIRE_ADMIN_SESSION(OLD.SUPERVIZOR);
    END IF;
    IF TG_OP <> 'DELETE' THEN
        PERFORM FN_REQUIRE_ADMIN_SESSION(NEW.SUPERVIZOR);
        RETURN NEW;
    END IF;
    RETURN OLD;
END$$;
DROP TRIGGER IF EXISTS RIGHTS_GUARD ON RIGHTS;
CREATE TRIGGER RIGHTS_GUARD BEFORE INSERT OR UPDATE OR DELETE ON RIGHTS
    FOR EACH ROW EXECUTE FUNCTION TRG_RIGHTS_GUARD();

-- Ends the other sessions of a login (a password change or reset): every session but the
-- one this process acts for.
CREATE OR REPLACE FUNCTION FN_END_OTHER_SESSIONS(P_LOGIN varchar) RETURNS void
LANGUAGE sql VOLATILE SECURITY DEFINER AS $$
    DELETE FROM LOGINSESSION s
     WHERE s.LOGIN_NAME = P_LOGIN
       AND s.LS_HASH IS DISTINCT FROM (SELECT b.LS_HASH FROM LOGINBACKEND b
                                        WHERE b.LB_PID = pg_backend_pid() AND b.LB_START = FN_BACKEND_START());
$$;

-- True while a login is refused for wrong passwords.
CREATE OR REPLACE FUNCTION FN_LOGIN_LOCKED(P_LOGIN varchar) RETURNS boolean
LANGUAGE plpgsql STABLE AS $$
DECLARE
    last_fail timestamp(3);
    n integer;
BEGIN
    SELECT max(f.LF_DATE) INTO last_fail FROM LOGINFAIL f WHERE lower(f.LF_LOGIN) = lower(left(P_LOGIN, 32));
    IF last_fail IS NULL OR last_fail < clock_timestamp() - FN_PW_LOCK_TIME() THEN
        RETURN false;
    END IF;
    SELECT count(*) INTO n FROM LOGINFAIL f
     WHERE lower(f.LF_LOGIN) = lower(left(P_LOGIN, 32)) AND f.LF_DATE > last_fail - FN_PW_FAIL_WINDOW();
    RETURN n >= FN_PW_FAIL_LIMIT();
END$$;

-- Records a wrong password for a login name.
CREATE OR REPLACE FUNCTION FN_LOGIN_FAILED(P_LOGIN varchar) RETURNS void
LANGUAGE sql VOLATILE AS $$
    DELETE FROM LOGINFAIL f WHERE f.LF_DATE < clock_timestamp() - interval '1 day';
    INSERT INTO LOGINFAIL (LF_LOGIN) VALUES (left(COALESCE(P_LOGIN, ''), 32));
$$;

CREATE OR REPLACE FUNCTION FN_LOGIN_LOCKED_MSG() RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
    SELECT 'Çok sayıda hatalı şifre girildi. Lütfen 15 dakika sonra tekrar deneyiniz.'::varchar;
$$;

-- A temporary password's clear text lives only in the body of its queued e-mail: once the
-- mail was sent (or failed), or the password is no longer good, the body is blanked.
CREATE OR REPLACE FUNCTION FN_MAILQUEUE_SCRUB() RETURNS void
LANGUAGE sql VOLATILE SECURITY DEFINER AS $$
    UPDATE MAILQUEUE q SET MQ_BODY = ''
     WHERE q.MQ_KIND = 'PASSWORD' AND q.MQ_BODY <> ''
       AND (q.MQ_STATU <> 0 OR q.MQ_DATE < clock_timestamp() - FN_PW_TEMP_VALID());
$$;

-- Binds this server process to the login session of a key hash; forgets the bindings of
-- processes that have ended.
CREATE OR REPLACE FUNCTION FN_BIND_SESSION(P_HASH varchar) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
BEGIN
    DELETE FROM LOGINBACKEND b
     WHERE (b.LB_PID = pg_backend_pid() AND b.LB_START = FN_BACKEND_START())
        OR NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = b.LB_PID AND a.backend_start = b.LB_START);
    INSERT INTO LOGINBACKEND (LB_PID, LB_START, LS_HASH) VALUES (pg_backend_pid(), FN_BACKEND_START(), P_HASH);
END$$;

-- A password of 8 characters (3 lower-case, 3 upper-case, 2 digits, in random positions)
-- drawn from the server's cryptographic random source.
CREATE OR REPLACE FUNCTION FN_GEN_PASSWORD() RETURNS varchar
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    lower_set constant text := 'abcdefghijkmnopqrstuvwxyz';
    upper_set constant text := 'ABCDEFGHJKLMNPQRSTUVWXYZ';
    digit_set constant text := '0123456789';
    classes text[] := ARRAY['l','l','l','u','u','u','d','d'];
    rnd bytea := public.gen_random_bytes(32);
    i int; j int; tmp text; s text; res text := '';
BEGIN
    -- Fisher-Yates shuffle of the class positions
    FOR i IN REVERSE 8..2 LOOP
        j := (get_byte(rnd, i) % i) + 1;
        tmp := classes[i]; classes[i] := classes[j]; classes[j] := tmp;
    END LOOP;
    FOR i IN 1..8 LOOP
        s := CASE classes[i] WHEN 'l' THEN lower_set WHEN 'u' THEN upper_set ELSE digit_set END;
        res := res || substr(s, ((get_byte(rnd, 8 + i) * 256 + get_byte(rnd, 16 + i)) % length(s)) + 1, 1);
    END LOOP;
    RETURN res;
END$$;

-- The password state of a user as the login reports it: status 1 allowed, 2 expired,
-- 3 blocked (expired and the policy locks), 4 must change, 9 not allowed (MSG says why);
-- CHG_REM_DAY n >= 1 means the password expires in n - 1 days.
CREATE OR REPLACE FUNCTION FN_PW_STATE(P_LOGIN varchar,
    OUT PW_AGE integer, OUT PW_EXP_DAY integer, OUT PW_REM_DAY integer,
    OUT PW_STATUS integer, OUT PW_CHG_REM_DAY integer, OUT MSG varchar)
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $$
#variable_conflict use_column
DECLARE
    r RIGHTS;
    p PWPOLICY := FN_PW_POLICY();
    days_left integer;
BEGIN
    PW_CHG_REM_DAY := 0;
    MSG := '';
    SELECT * INTO r FROM RIGHTS WHERE lower(LOGIN_NAME) = lower(P_LOGIN);
    IF NOT FOUND THEN
        PW_STATUS := 9; MSG := 'Kullanıcı bulunamadı.'; RETURN;
    END IF;
    IF p.AKTIF = 1 AND COALESCE(p.PP_EXPIRE_DAY, 0) > 0 THEN
        PW_EXP_DAY := p.PP_EXPIRE_DAY;
        PW_REM_DAY := COALESCE(p.PP_EXPIRE_REM_DAY, 0);
    END IF;
    IF r.PW_CH_DATE IS NOT NULL THEN
        PW_AGE := clock_timestamp()::date - r.PW_CH_DATE::date;
    END IF;
    IF COALESCE(r.AKTIF, 1) = 0 THEN
        PW_STATUS := 9; MSG := 'Kullanıcı aktif değil.'; RETURN;
    END IF;
    IF COALESCE(r.PW_MUST_CHANGE, 0) = 1 OR r.PW_CH_DATE IS NULL THEN
        PW_STATUS := 4; RETURN;
    END IF;
    IF PW_EXP_DAY IS NOT NULL THEN
        days_left := PW_EXP_DAY - PW_AGE;
        IF days_left < 0 THEN
            PW_STATUS := CASE WHEN COALESCE(p.PP_LOCK_WHEN_EXPIRE, 0) = 1 THEN 3 ELSE 2 END;
            RETURN;
        END IF;
        IF days_left < PW_REM_DAY THEN
            PW_CHG_REM_DAY := days_left + 1;
        END IF;
    END IF;
    PW_STATUS := 1;
END$$;

-- The rights row of a login, returned only when the given password matches the stored
-- hash (no row otherwise). An accepted login (status 1) becomes the session's login.
DROP FUNCTION IF EXISTS SP_GET_RIGHTS(varchar, varchar);
CREATE FUNCTION SP_GET_RIGHTS(P_LOGIN varchar, P_PASS varchar)
RETURNS TABLE (
    USER_NAME varchar, LOGIN_NAME varchar, SUPERVIZOR varchar,
    BEYAN varchar, ALIS varchar, SATIS varchar, AL_SIP varchar, VER_SIP varchar, STOK varchar,
    CARI varchar, MALIYET varchar, ARAC_AL varchar, ARAC_SAT varchar, IS_EMRI varchar,
    DISPOZ varchar, CLAIM varchar, PDI varchar, SER_STOK varchar, SEPO_STOK varchar,
    PERSONEL varchar, EXPER varchar, FRTFCT varchar, DIAL_UP varchar, PARAM varchar,
    FAT_TANIM varchar, FRT_FIYAT varchar, STOK_FIYAT varchar, DOVIZ_KUR varchar, IE_AKTAR varchar,
    DIGER01 varchar, DIGER02 varchar, DIGER03 varchar, DIGER04 varchar, DIGER05 varchar,
    DIGER06 varchar, DIGER07 varchar, DIGER08 varchar, DIGER09 varchar, DIGER10 varchar,
    DIGER11 varchar, DIGER12 varchar, DIGER13 varchar, DIGER14 varchar, DIGER15 varchar,
    DIGER16 varchar, DIGER17 varchar, DIGER18 varchar, DIGER19 varchar, DIGER20 varchar,
    DIGER21 varchar, DIGER22 varchar,
    PERSONEL_KOD varchar, ORG_TIP smallint, CLAIM_GRP varchar,
    CL_LIMIT_OO double precision, CL_LIMIT_SO double precision, KAMP_GRP varchar,
    PW_CH_DATE timestamp(3), PW_AGE integer, PW_EXP_DAY integer, PW_REM_DAY integer,
    PW_STATUS integer, PW_CHG_REM_DAY integer, MSG varchar, SESSION_KEY varchar)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
#variable_conflict use_column
DECLARE
    r RIGHTS;
    st record;
    skey varchar;
    khash varchar;
BEGIN
    PERFORM FN_MAILQUEUE_SCRUB();
    -- Too many wrong passwords: a row without a login, whose MSG says why.
    IF FN_LOGIN_LOCKED(P_LOGIN) THEN
        RETURN QUERY SELECT NULL::varchar, NULL::varchar, NULL::varchar,
            NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar,
            NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar,
            NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar,
            NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar,
            NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar,
            NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar,
            NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar,
            NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar,
            NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar,
            NULL::varchar, NULL::varchar,
            NULL::varchar, NULL::smallint, NULL::varchar,
            NULL::double precision, NULL::double precision, NULL::varchar,
            NULL::timestamp(3), NULL::integer, NULL::integer, NULL::integer,
            9, 0, FN_LOGIN_LOCKED_MSG(), NULL::varchar;
        RETURN;
    END IF;
    SELECT * INTO r FROM RIGHTS x WHERE lower(x.LOGIN_NAME) = lower(P_LOGIN) FOR UPDATE;
    IF NOT FOUND THEN
        PERFORM FN_LOGIN_FAILED(P_LOGIN);
        RETURN;
    END IF;
    IF NOT FN_PW_MATCH(P_PASS, r.PW_HASH) THEN
        IF r.PW_TEMP_UNTIL IS NULL OR r.PW_TEMP_UNTIL < clock_timestamp()
           OR NOT FN_PW_MATCH(P_PASS, r.PW_TEMP_HASH) THEN
            PERFORM FN_LOGIN_FAILED(r.LOGIN_NAME);
            RETURN;
        END IF;
        -- The first use of a temporary password: it replaces the old one, which ends here
        -- with every session opened by it, and the user has to choose a new password before
        -- working.
        INSERT INTO PWHISTORY (LOGIN_NAME, PW_HASH) SELECT r.LOGIN_NAME, r.PW_HASH WHERE r.PW_HASH IS NOT NULL;
        UPDATE RIGHTS x SET PW_HASH = r.PW_TEMP_HASH, PW_TEMP_HASH = NULL, PW_TEMP_UNTIL = NULL,
                            PW_MUST_CHANGE = 1
         WHERE x.LOGIN_NAME = r.LOGIN_NAME;
        PERFORM FN_END_OTHER_SESSIONS(r.LOGIN_NAME);
    END IF;
    DELETE FROM LOGINFAIL f WHERE lower(f.LF_LOGIN) = lower(r.LOGIN_NAME);
    st := FN_PW_STATE(r.LOGIN_NAME);
    IF st.PW_STATUS = 1 THEN
        skey := encode(public.gen_random_bytes(24), 'hex');
        khash := encode(public.digest(skey, 'sha256'), 'hex');
        DELETE FROM LOGINSESSION x WHERE x.LS_DATE < clock_timestamp() - interval '1 day';
        INSERT INTO LOGINSESSION (LS_HASH, LOGIN_NAME) VALUES (khash, r.LOGIN_NAME);
        PERFORM FN_BIND_SESSION(khash);
    END IF;
    RETURN QUERY SELECT
        r.USER_NAME, r.LOGIN_NAME, r.SUPERVIZOR,
        r.BEYAN, r.ALIS, r.SATIS, r.AL_SIP, r.VER_SIP, r.STOK,
        r.CARI, r.MALIYET, r.ARAC_AL, r.ARAC_SAT, r.IS_EMRI,
        r.DISPOZ, r.CLAIM, r.PDI, r.SER_STOK, r.SEPO_STOK,
        r.PERSONEL, r.EXPER, r.FRTFCT, r.DIAL_UP, r.PARAM,
        r.FAT_TANIM, r.FRT_FIYAT, r.STOK_FIYAT, r.DOVIZ_KUR, r.IE_AKTAR,
        r.DIGER01, r.DIGER02, r.DIGER03, r.DIGER04, r.DIGER05,
        r.DIGER06, r.DIGER07, r.DIGER08, r.DIGER09, r.DIGER10,
        r.DIGER11, r.DIGER12, r.DIGER13, r.DIGER14, r.DIGER15,
        r.DIGER16, r.DIGER17, r.DIGER18, r.DIGER19, r.DIGER20,
        r.DIGER21, r.DIGER22,
        r.PERSONEL_KOD, r.ORG_TIP, r.CLAIM_GRP,
        r.CL_LIMIT_OO, r.CL_LIMIT_SO, r.KAMP_GRP,
        r.PW_CH_DATE, st.PW_AGE, st.PW_EXP_DAY, st.PW_REM_DAY,
        st.PW_STATUS, st.PW_CHG_REM_DAY, st.MSG, skey;
END$$;

-- Continues an accepted login on a new connection; the login, or no row for an unknown or
-- stale key.
DROP FUNCTION IF EXISTS SP_RESUME_SESSION(varchar);
CREATE FUNCTION SP_RESUME_SESSION(P_KEY varchar) RETURNS TABLE (LOGIN_NAME varchar)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
#variable_conflict use_column
DECLARE
    l varchar;
    khash varchar := encode(public.digest(COALESCE(P_KEY, ''), 'sha256'), 'hex');
BEGIN
    SELECT x.LOGIN_NAME INTO l FROM LOGINSESSION x JOIN RIGHTS r ON r.LOGIN_NAME = x.LOGIN_NAME
     WHERE x.LS_HASH = khash AND x.LS_DATE >= clock_timestamp() - interval '1 day' AND COALESCE(r.AKTIF, 1) = 1;
    IF l IS NULL THEN RETURN; END IF;
    PERFORM FN_BIND_SESSION(khash);
    RETURN QUERY SELECT l;
END$$;

-- The reason a password breaks the policy, or NULL when it is acceptable.
CREATE OR REPLACE FUNCTION FN_PW_POLICY_ERROR(P_LOGIN varchar, P_NEW varchar) RETURNS varchar
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    p PWPOLICY := FN_PW_POLICY();
    n_lower int := 0; n_upper int := 0; n_digit int := 0; n_special int := 0;
    ch text;
    h varchar;
BEGIN
    IF COALESCE(P_NEW, '') = '' THEN
        RETURN 'Şifre boş olamaz.';
    END IF;
    IF octet_length(P_NEW) > 72 THEN
        RETURN 'Şifre en fazla 72 karakter olabilir.';
    END IF;
    IF COALESCE(p.AKTIF, 0) <> 1 THEN
        RETURN NULL;
    END IF;
    IF length(P_NEW) < COALESCE(p.PP_MIN_LEN, 0) THEN
        RETURN format('Şifre en az %s karakter olmalıdır.', p.PP_MIN_LEN);
    END IF;
    IF COALESCE(p.PP_MAX_LEN, 0) > 0 AND length(P_NEW) > p.PP_MAX_LEN THEN
        RETURN format('Şifre en fazla %s karakter olabilir.', p.PP_MAX_LEN);
    END IF;
    FOREACH ch IN ARRAY regexp_split_to_array(P_NEW, '') LOOP
        IF ch ~ '[0-9]' THEN
            n_digit := n_digit + 1;
        ELSIF lower(ch) <> upper(ch) THEN
            IF ch = lower(ch) THEN n_lower := n_lower + 1; ELSE n_upper := n_upper + 1; END IF;
        ELSE
            n_special := n_special + 1;
        END IF;
    END LOOP;
    IF n_lower < COALESCE(p.PP_MIN_LCASE, 0) THEN
        RETURN format('Şifrede en az %s küçük harf olmalıdır.', p.PP_MIN_LCASE);
    END IF;
    IF n_upper < COALESCE(p.PP_MIN_UCASE, 0) THEN
        RETURN format('Şifrede en az %s büyük harf olmalıdır.', p.PP_MIN_UCASE);
    END IF;
    IF n_digit < COALESCE(p.PP_MIN_NUMBER, 0) THEN
        RETURN format('Şifrede en az %s rakam olmalıdır.', p.PP_MIN_NUMBER);
    END IF;
    IF n_special < COALESCE(p.PP_MIN_SPECIAL, 0) THEN
        RETURN format('Şifrede en az %s özel karakter olmalıdır.', p.PP_MIN_SPECIAL);
    END IF;
    IF COALESCE(p.PP_HIST_KONTROL, 0) > 0 THEN
        -- the current password and the last (depth - 1) earlier ones may not come back
        FOR h IN
            SELECT x.PW_HASH FROM (
                SELECT r.PW_HASH, 0 AS ORD, 0::bigint AS ID FROM RIGHTS r
                 WHERE lower(r.LOGIN_NAME) = lower(P_LOGIN) AND r.PW_HASH IS NOT NULL
                UNION ALL
                SELECT ph.PW_HASH, 1, ph.PH_ID FROM PWHISTORY ph
                 WHERE lower(ph.LOGIN_NAME) = lower(P_LOGIN)) x
            ORDER BY x.ORD, x.ID DESC
            LIMIT p.PP_HIST_KONTROL
        LOOP
            IF FN_PW_MATCH(P_NEW, h) THEN
                RETURN format('Yeni şifre son %s şifreden biri olamaz.', p.PP_HIST_KONTROL);
            END IF;
        END LOOP;
    END IF;
    RETURN NULL;
END$$;

-- Changes a password under the policy.
--   P_KIND 1: the user's own change; the old password must match.
--   P_KIND 0: set by an administrator (reset, new user); the session's accepted login must
--             be of type 'A' or 'S', and only an 'A' may set an administrator's password.
-- RESULT_ID 1 = changed; otherwise RESULT_MSG says why. Clear passwords are never stored.
DROP FUNCTION IF EXISTS SP_PW_CONTROL(varchar, varchar, varchar, integer, integer);
CREATE FUNCTION SP_PW_CONTROL(P_LOGIN varchar, P_OLD varchar, P_NEW varchar, P_KIND integer,
                              P_NEWUSER integer DEFAULT 0)
RETURNS TABLE (RESULT_ID integer, RESULT_MSG varchar)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
#variable_conflict use_column
DECLARE
    r RIGHTS;
    caller RIGHTS;
    err varchar;
BEGIN
    SELECT * INTO r FROM RIGHTS x WHERE lower(x.LOGIN_NAME) = lower(P_LOGIN) FOR UPDATE;
    IF NOT FOUND THEN
        RETURN QUERY SELECT 0, 'Kullanıcı bulunamadı.'::varchar; RETURN;
    END IF;
    IF P_KIND = 1 THEN
        IF FN_LOGIN_LOCKED(r.LOGIN_NAME) THEN
            RETURN QUERY SELECT 0, FN_LOGIN_LOCKED_MSG(); RETURN;
        END IF;
        -- the old password, or a temporary one that is still good
        IF NOT FN_PW_MATCH(P_OLD, r.PW_HASH)
           AND NOT (r.PW_TEMP_UNTIL >= clock_timestamp() AND FN_PW_MATCH(P_OLD, r.PW_TEMP_HASH)) THEN
            PERFORM FN_LOGIN_FAILED(r.LOGIN_NAME);
            RETURN QUERY SELECT 0, 'Eski şifre yanlış.'::varchar; RETURN;
        END IF;
    ELSE
        SELECT * INTO caller FROM RIGHTS x WHERE x.LOGIN_NAME = FN_SESSION_LOGIN();
        IF NOT FOUND OR caller.SUPERVIZOR NOT IN ('A', 'S')
           OR (r.SUPERVIZOR = 'A' AND caller.SUPERVIZOR <> 'A') THEN
            RETURN QUERY SELECT 0, 'Bu işlem için yetkiniz yok.'::varchar; RETURN;
        END IF;
    END IF;
    err := FN_PW_POLICY_ERROR(r.LOGIN_NAME, P_NEW);
    IF err IS NOT NULL THEN
        RETURN QUERY SELECT 0, err; RETURN;
    END IF;
    IF r.PW_HASH IS NOT NULL THEN
        INSERT INTO PWHISTORY (LOGIN_NAME, PW_HASH) VALUES (r.LOGIN_NAME, r.PW_HASH);
    END IF;
    UPDATE RIGHTS x SET PW_HASH = FN_PW_HASH(P_NEW), PW_TEMP_HASH = NULL, PW_TEMP_UNTIL = NULL,
                        PW_CH_DATE = clock_timestamp(),
                        PW_MUST_CHANGE = CASE WHEN P_KIND = 1 THEN 0 ELSE x.PW_MUST_CHANGE END
     WHERE x.LOGIN_NAME = r.LOGIN_NAME;
    PERFORM FN_END_OTHER_SESSIONS(r.LOGIN_NAME);
    RETURN QUERY SELECT 1, 'Şifreniz değiştirildi.'::varchar;
END$$;

-- Forgotten password: a temporary password is drawn on the server and its hash kept beside
-- the current one, good for FN_PW_TEMP_VALID(); the current password stays valid until the
-- temporary one is used, and its first use forces a change. The clear temporary password
-- exists only in the queued e-mail to the user's address (the personnel record of the user).
-- One request per user within FN_PW_SEND_INTERVAL(). MSG_ID 1 = queued, 3 = asked too soon.
DROP FUNCTION IF EXISTS SP_SEND_PASSWORD(varchar);
CREATE FUNCTION SP_SEND_PASSWORD(P_LOGIN varchar)
RETURNS TABLE (MSG_ID integer, MSG varchar)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
#variable_conflict use_column
DECLARE
    r RIGHTS;
    addr varchar;
    old_addr varchar;
    addr_date timestamp(3);
    temp_pw varchar;
BEGIN
    PERFORM FN_MAILQUEUE_SCRUB();
    SELECT * INTO r FROM RIGHTS x WHERE lower(x.LOGIN_NAME) = lower(P_LOGIN) FOR UPDATE;
    IF NOT FOUND THEN
        RETURN QUERY SELECT 0, 'Kullanıcı bulunamadı.'::varchar; RETURN;
    END IF;
    IF COALESCE(r.PERSONEL_KOD, '') <> '' AND to_regclass('personel') IS NOT NULL THEN
        EXECUTE 'SELECT PERS_EMAIL::varchar, PERS_EMAIL_OLD::varchar, PERS_EMAIL_DATE FROM personel '
                'WHERE PERS_ID::text = trim($1)'
           INTO addr, old_addr, addr_date USING r.PERSONEL_KOD;
    END IF;
    IF COALESCE(trim(addr), '') = '' THEN
        RETURN QUERY SELECT 2, 'Kullanıcının e-mail adresi tanımlanmamış.'::varchar; RETURN;
    END IF;
    IF r.PW_SEND_DATE > clock_timestamp() - FN_PW_SEND_INTERVAL() THEN
        RETURN QUERY SELECT 3, 'Şifre kısa süre önce gönderildi; lütfen daha sonra tekrar deneyiniz.'::varchar;
        RETURN;
    END IF;
    temp_pw := FN_GEN_PASSWORD();
    UPDATE RIGHTS x SET PW_TEMP_HASH = FN_PW_HASH(temp_pw),
                        PW_TEMP_UNTIL = clock_timestamp() + FN_PW_TEMP_VALID(),
                        PW_SEND_DATE = clock_timestamp()
     WHERE x.LOGIN_NAME = r.LOGIN_NAME;
    INSERT INTO MAILQUEUE (MQ_KIND, MQ_LOGIN, MQ_TO, MQ_SUBJECT, MQ_BODY)
    VALUES ('PASSWORD', r.LOGIN_NAME, trim(addr), 'Velmora şifre bilgisi',
            'Sayın ' || r.USER_NAME || E',\r\n\r\nVelmora kullanıcınız (' || r.LOGIN_NAME
            || E') için geçici şifreniz: ' || temp_pw
            || E'\r\nİlk girişte şifrenizi değiştirmeniz istenecektir.');
    -- An address changed lately: the old one hears of the reset (without the password).
    IF addr_date >= clock_timestamp() - FN_PW_ADDRESS_NOTICE() AND COALESCE(trim(old_addr), '') <> ''
       AND lower(trim(old_addr)) <> lower(trim(addr)) THEN
        INSERT INTO MAILQUEUE (MQ_KIND, MQ_LOGIN, MQ_TO, MQ_SUBJECT, MQ_BODY)
        VALUES ('PASSWORD_NOTICE', r.LOGIN_NAME, trim(old_addr), 'Velmora şifre bilgisi',
                'Sayın ' || r.USER_NAME || E',\r\n\r\nVelmora kullanıcınız (' || r.LOGIN_NAME
                || E') için geçici şifre istendi ve son günlerde değiştirilen e-mail adresine ('
                || trim(addr) || E') gönderildi.\r\nBu isteği siz yapmadıysanız lütfen sistem yöneticisine başvurunuz.');
    END IF;
    RETURN QUERY SELECT 1, 'Şifreniz gönderildi.'::varchar;
END$$;

-- Ownership and a fixed search path (this schema, then public, then temporary objects) for
-- the functions that reach the protected tables, and their rights on those tables.
DO $$
DECLARE
    sch text := current_schema();
    f text;
BEGIN
    GRANT pg_read_all_stats TO velmora_guard;
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO velmora_guard', sch);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %1$I.RIGHTS, %1$I.PWPOLICY, %1$I.PWHISTORY, '
                   '%1$I.MAILQUEUE, %1$I.LOGINSESSION, %1$I.LOGINBACKEND, %1$I.LOGINFAIL TO velmora_guard', sch);
    EXECUTE format('GRANT USAGE ON ALL SEQUENCES IN SCHEMA %I TO velmora_guard', sch);
    IF to_regclass(format('%I.personel', sch)) IS NOT NULL THEN
        EXECUTE format('GRANT SELECT ON %I.PERSONEL TO velmora_guard', sch);
    END IF;
    FOREACH f IN ARRAY ARRAY['FN_BACKEND_START()', 'FN_SESSION_LOGIN()', 'FN_BIND_SESSION(varchar)',
                             'FN_PW_STATE(varchar)', 'SP_GET_RIGHTS(varchar, varchar)',
                             'SP_RESUME_SESSION(varchar)',
                             'SP_PW_CONTROL(varchar, varchar, varchar, integer, integer)',
                             'SP_SEND_PASSWORD(varchar)', 'FN_SESSION_TYPE()',
                             'FN_PERSONNEL_LOGIN_TYPE(varchar)', 'FN_END_OTHER_SESSIONS(varchar)',
                             'FN_MAILQUEUE_SCRUB()'] LOOP
        EXECUTE format('ALTER FUNCTION %I.%s OWNER TO velmora_guard', sch, f);
        EXECUTE format('ALTER FUNCTION %I.%s SET search_path = %I, public, pg_temp', sch, f, sch);
    END LOOP;
    -- binding a process to a session is for the login functions only
    EXECUTE format('REVOKE EXECUTE ON FUNCTION %1$I.FN_BIND_SESSION(varchar), %1$I.FN_END_OTHER_SESSIONS(varchar) '
                   'FROM PUBLIC', sch);
END$$;

-- The shared program login's rights on these tables (run by the installer for each firm
-- schema): every column of RIGHTS but the password columns, and nothing on the password
-- history, the mail queue and the login sessions.
CREATE OR REPLACE FUNCTION SP_GRANT_PROGRAM_LOGIN(P_ROLE name) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path FROM CURRENT AS $$
DECLARE
    sch text := current_schema();
    cols text;
BEGIN
    EXECUTE format('REVOKE ALL ON %1$I.RIGHTS, %1$I.PWHISTORY, %1$I.MAILQUEUE, %1$I.LOGINSESSION, '
                   '%1$I.LOGINBACKEND, %1$I.LOGINFAIL FROM %2$I', sch, P_ROLE);
    SELECT string_agg(quote_ident(c.column_name), ', ' ORDER BY c.ordinal_position) INTO cols
      FROM information_schema.columns c
     WHERE c.table_schema = sch AND c.table_name = 'rights'
       AND c.column_name NOT IN ('pw_hash', 'pw_temp_hash', 'pw_temp_until', 'pw_send_date');
    EXECUTE format('GRANT SELECT (%1$s), INSERT (%1$s), UPDATE (%1$s), DELETE ON %2$I.RIGHTS TO %3$I',
                   cols, sch, P_ROLE);
    EXECUTE format('REVOKE EXECUTE ON FUNCTION %1$I.SP_GRANT_PROGRAM_LOGIN(name), %1$I.FN_BIND_SESSION(varchar), '
                   '%1$I.FN_END_OTHER_SESSIONS(varchar) FROM PUBLIC, %2$I', sch, P_ROLE);
END$$;
REVOKE EXECUTE ON FUNCTION SP_GRANT_PROGRAM_LOGIN(name) FROM PUBLIC;
