-- schema: firm
-- The SMS gateway account, the online calls of the dealers with headquarters' answers, and
-- the presence of headquarters staff.

-- Calls of the dealers and the answers to them, one row each. The dealers' program writes
-- calls and dealer answers (with numbers of its own); headquarters writes answers and the
-- status of the calls. An answer points to its call through MSG_REF.
CREATE TABLE IF NOT EXISTS MESAJ (
    MSG_ID        integer PRIMARY KEY,
    MSG_INS_DATE  timestamp(3) NOT NULL DEFAULT clock_timestamp(),
    MSG_INS_USER  varchar(30),
    MSG_UPD_DATE  timestamp(3),
    MSG_UPD_USER  varchar(30),
    MSG_TIP       smallint,
    MSG_STATU     smallint,
    MSG_BAYI      varchar(11),
    MSG_PERSON    varchar(30),
    MSG_TEXT      text,
    MSG_REF       integer,
    MSG_TAH_TRH   timestamp(3),
    MSG_KAPA_TRH  timestamp(3),
    MSG_KONU      varchar(100) NOT NULL
);
CREATE INDEX IF NOT EXISTS MESAJ_REF ON MESAJ (MSG_REF);
CREATE INDEX IF NOT EXISTS MESAJ_STATU ON MESAJ (MSG_STATU, MSG_TIP);

-- The next message number: the counter under its row lock, never below the largest number in
-- the table (the dealers write numbers of their own too). Runs as the numbering's guard, the
-- only writer of the counters.
CREATE OR REPLACE FUNCTION SP_NEW_MESAJ() RETURNS TABLE (YENINO integer) LANGUAGE sql AS $$
    SELECT NEXT_NUMBER_ABOVE('MESAJ', (SELECT COALESCE(max(MSG_ID), 0) FROM MESAJ));
$$;
CALL SP_OWN_NUMBERING('SP_NEW_MESAJ()', 'MESAJ');

-- Presence of headquarters staff: one row per personnel code with the last reported state
-- (1 online, 0 offline) and the server time of that report. The program reports the online state
-- every five minutes while the user is online, so a person counts as online only while the
-- state is 1 and it was reported within the last 10 minutes (FN_PERSTAT_ONLINE); a program
-- that ended without saying goodbye drops out by itself.
CREATE TABLE IF NOT EXISTS PERSTAT (
    PER_KOD  varchar(32) PRIMARY KEY,
    STATU    smallint NOT NULL,
    TARIH    timestamp(3) NOT NULL
);

CREATE OR REPLACE FUNCTION SP_SET_PERSTAT(P_PER_KOD varchar, P_STATU integer) RETURNS void
LANGUAGE sql AS $$
    INSERT INTO PERSTAT AS p (PER_KOD, STATU, TARIH) VALUES (P_PER_KOD, P_STATU, clock_timestamp())
    ON CONFLICT (PER_KOD) DO UPDATE SET STATU = EXCLUDED.STATU, TARIH = EXCLUDED.TARIH;
$$;

CREATE OR REPLACE FUNCTION FN_PERSTAT_ONLINE(P_PER_KOD varchar) RETURNS boolean LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM PERSTAT
                   WHERE PER_KOD = P_PER_KOD AND STATU = 1
                     AND TARIH > clock_timestamp() - interval '10 minutes');
$$;

-- Only administrators and supervisors open the online calls, so a presence row names one of
-- them by his personnel code: a user reads his own row only, they read every row. Writes stay
-- as every user's (a report on another's row that exists is refused, as it is not his).
ALTER TABLE PERSTAT ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS PERSTAT_OWN_ROW ON PERSTAT;
CREATE POLICY PERSTAT_OWN_ROW ON PERSTAT FOR SELECT
    USING (trim(PER_KOD) = (SELECT trim(r.PERSONEL_KOD) FROM RIGHTS r WHERE r.LOGIN_NAME = (SELECT FN_SESSION_ROLE_LOGIN())));
DROP POLICY IF EXISTS PERSTAT_MANAGERS ON PERSTAT;
CREATE POLICY PERSTAT_MANAGERS ON PERSTAT FOR SELECT USING ((SELECT FN_SESSION_USER_TYPE()) IN ('A', 'S'));
DROP POLICY IF EXISTS PERSTAT_INSERT ON PERSTAT;
CREATE POLICY PERSTAT_INSERT ON PERSTAT FOR INSERT WITH CHECK (true);
DROP POLICY IF EXISTS PERSTAT_UPDATE ON PERSTAT;
CREATE POLICY PERSTAT_UPDATE ON PERSTAT FOR UPDATE USING (true) WITH CHECK (true);
DROP POLICY IF EXISTS PERSTAT_DELETE ON PERSTAT;
CREATE POLICY PERSTAT_DELETE ON PERSTAT FOR DELETE USING (true);

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('MESAJ', 'PERSTAT');
