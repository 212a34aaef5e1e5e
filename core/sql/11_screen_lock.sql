-- schema: firm
-- Advisory screen locks: one row per screen, record and user. A holder renews its row
-- (the claim editor every 10 minutes); rows not renewed for 20 minutes no longer count and
-- are removed by the next lock write.
CREATE TABLE IF NOT EXISTS SCREENLOCK (
    SCR_ID      integer NOT NULL,
    REC_ID      bigint NOT NULL,
    REC_KEY     varchar(50) NOT NULL DEFAULT '',
    LCK_USER    varchar(32) NOT NULL,
    LCK_TYPE    char(1) NOT NULL,
    LCK_DATE    timestamp(3) NOT NULL DEFAULT clock_timestamp(),
    PRIMARY KEY (SCR_ID, REC_ID, REC_KEY, LCK_USER)
);

-- How long a lock counts without renewal.
CREATE OR REPLACE FUNCTION SCREENLOCK_EXPIRY() RETURNS interval LANGUAGE sql IMMUTABLE AS $$
    SELECT interval '20 minutes';
$$;

-- The holder of this server process's locks: the login of the server-side session (the
-- database login without one). The lock user that callers pass is kept for their call
-- shape and not trusted, so nobody takes or releases a lock in another user's name.
CREATE OR REPLACE FUNCTION SCREENLOCK_HOLDER() RETURNS text LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN LEFT(COALESCE(FN_SESSION_LOGIN(), session_user), 32);
END$$;

-- Who else holds the record: one row whose text names each other holder, what he does and
-- since when; NULL when nobody does.
CREATE OR REPLACE FUNCTION SP_GET_SCREENLOCK(P_SCR_ID integer, P_REC_ID bigint, P_REC_KEY text, P_LCK_USER text)
RETURNS TABLE (LCK_TEXT text) LANGUAGE sql STABLE AS $$
    SELECT string_agg(
               'Bu kayıt ' || l.LCK_USER || ' kullanıcısı tarafından ' ||
               CASE l.LCK_TYPE WHEN 'E' THEN 'değiştiriliyor' ELSE 'inceleniyor' END ||
               ' (' || to_char(l.LCK_DATE, 'DD.MM.YYYY HH24:MI') || ').',
               E'\r\n' ORDER BY l.LCK_DATE)
    FROM SCREENLOCK l
    WHERE l.SCR_ID = P_SCR_ID AND l.REC_ID = P_REC_ID AND l.REC_KEY = COALESCE(P_REC_KEY, '')
      AND l.LCK_USER <> SCREENLOCK_HOLDER()
      AND l.LCK_DATE > clock_timestamp() - SCREENLOCK_EXPIRY();
$$;

-- Takes or renews ('V' viewing, 'E' editing) or releases ('X') the session user's lock.
CREATE OR REPLACE FUNCTION SP_SET_SCREENLOCK(P_SCR_ID integer, P_REC_ID bigint, P_REC_KEY text, P_LCK_USER text,
                                             P_LCK_TYPE text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    holder text := SCREENLOCK_HOLDER();
BEGIN
    DELETE FROM SCREENLOCK WHERE LCK_DATE <= clock_timestamp() - SCREENLOCK_EXPIRY();
    IF upper(COALESCE(P_LCK_TYPE, 'X')) = 'X' THEN
        DELETE FROM SCREENLOCK
        WHERE SCR_ID = P_SCR_ID AND REC_ID = P_REC_ID AND REC_KEY = COALESCE(P_REC_KEY, '')
          AND LCK_USER = holder;
    ELSE
        INSERT INTO SCREENLOCK (SCR_ID, REC_ID, REC_KEY, LCK_USER, LCK_TYPE, LCK_DATE)
        VALUES (P_SCR_ID, P_REC_ID, COALESCE(P_REC_KEY, ''), holder, upper(left(P_LCK_TYPE, 1)),
                clock_timestamp())
        ON CONFLICT (SCR_ID, REC_ID, REC_KEY, LCK_USER)
        DO UPDATE SET LCK_TYPE = EXCLUDED.LCK_TYPE, LCK_DATE = EXCLUDED.LCK_DATE;
    END IF;
END;
$$;
