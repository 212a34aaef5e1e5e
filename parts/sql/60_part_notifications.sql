-- schema: firm
-- Part notifications and card-opening requests of the dealers (STOKONER), their e-mail
-- forwards and answers (MESSAGES), and the parts information messages (INFOS).
--
-- Keys come from the database: a row inserted without a key takes the next value of its
-- sequence, and a row that brings its own key (the dealers' transfers, older data) moves the
-- sequence past it, so two users adding rows at the same time never meet on one key.
-- Creation times default to the server's clock.

-- One row per forward of a notification (MODUL_ID 1); the answer is written into the row.
-- SENTFROM is the forwarding user's address, filled on the server when the forward's mail is
-- queued; the answer's mail goes there.
CREATE TABLE IF NOT EXISTS MESSAGES (
    LOG_ID        integer PRIMARY KEY,
    LOG_DATE      timestamp(3) DEFAULT clock_timestamp(),
    MODUL_ID      smallint,
    REF_ID        integer,
    SENTTO        varchar(255),
    MESSAGE       text,
    PERS_ID       integer,
    RESPONSE_DATE timestamp(3),
    RESPONSE_MSG  text,
    SENTFROM      varchar(255)
);
CREATE INDEX IF NOT EXISTS MESSAGES_REF ON MESSAGES (MODUL_ID, REF_ID);

-- Parts information messages to the dealers.
CREATE TABLE IF NOT EXISTS INFOS (
    INFO_ID      integer PRIMARY KEY,
    INFO_DATE    timestamp(3),
    INFO_USER    varchar(32),
    INFO_TYPE    smallint,
    INFO_CHANNEL varchar(11),
    INFO_REF     varchar(30),
    INFO_CAPTION varchar(100),
    INFO_DETAIL  text,
    INFO_DOC_REF integer,
    INFO_LEVEL   integer,
    INS_DATE     timestamp(3) DEFAULT clock_timestamp(),
    INS_USER     varchar(32),
    UPD_DATE     timestamp(3),
    UPD_USER     varchar(32)
);
CREATE INDEX IF NOT EXISTS INFOS_TYPE ON INFOS (INFO_TYPE, INFO_ID);

CREATE SEQUENCE IF NOT EXISTS STOKONER_ROW_ID_SEQ;
CREATE SEQUENCE IF NOT EXISTS MESSAGES_LOG_ID_SEQ;
CREATE SEQUENCE IF NOT EXISTS INFOS_INFO_ID_SEQ;

-- Gives a new row without a key the next number of the table's sequence; a row with a key
-- of its own moves the sequence past that key. Argument: the sequence's name.
CREATE OR REPLACE FUNCTION TRG_KEY_FROM_SEQUENCE() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    col text := TG_ARGV[1];
    k bigint;
BEGIN
    k := (to_jsonb(NEW) ->> col)::bigint;
    IF k IS NULL THEN
        k := nextval(TG_ARGV[0]::regclass);
        NEW := jsonb_populate_record(NEW, jsonb_build_object(col, k));
    ELSE
        PERFORM setval(TG_ARGV[0]::regclass, k)
          FROM pg_sequences s
         WHERE s.schemaname = TG_TABLE_SCHEMA AND s.sequencename = lower(TG_ARGV[0])
           AND COALESCE(s.last_value, 0) < k;
    END IF;
    RETURN NEW;
END $$;

DROP TRIGGER IF EXISTS STOKONER_KEY ON STOKONER;
CREATE TRIGGER STOKONER_KEY BEFORE INSERT ON STOKONER FOR EACH ROW
    EXECUTE FUNCTION TRG_KEY_FROM_SEQUENCE('stokoner_row_id_seq', 'row_id');
DROP TRIGGER IF EXISTS MESSAGES_KEY ON MESSAGES;
CREATE TRIGGER MESSAGES_KEY BEFORE INSERT ON MESSAGES FOR EACH ROW
    EXECUTE FUNCTION TRG_KEY_FROM_SEQUENCE('messages_log_id_seq', 'log_id');
DROP TRIGGER IF EXISTS INFOS_KEY ON INFOS;
CREATE TRIGGER INFOS_KEY BEFORE INSERT ON INFOS FOR EACH ROW
    EXECUTE FUNCTION TRG_KEY_FROM_SEQUENCE('infos_info_id_seq', 'info_id');

-- Rows that existed before the sequences: each sequence starts after the largest key.
SELECT setval('STOKONER_ROW_ID_SEQ', GREATEST((SELECT max(ROW_ID) FROM STOKONER), 1),
              (SELECT max(ROW_ID) FROM STOKONER) IS NOT NULL);
SELECT setval('MESSAGES_LOG_ID_SEQ', GREATEST((SELECT max(LOG_ID) FROM MESSAGES), 1),
              (SELECT max(LOG_ID) FROM MESSAGES) IS NOT NULL);
SELECT setval('INFOS_INFO_ID_SEQ', GREATEST((SELECT max(INFO_ID) FROM INFOS), 1),
              (SELECT max(INFO_ID) FROM INFOS) IS NOT NULL);

-- Queues the e-mail of a forward (P_KIND 1 or null: to its addressee) or of its answer
-- (P_KIND 2: to the forwarding user) in MAILQUEUE, inside the caller's transaction: when the
-- request cannot be queued, the caller's forward or answer is rolled back with it. A forward
-- whose answer is not written yet has no answer mail. Returns the number of mails queued.
CREATE OR REPLACE FUNCTION SP_SEND_MESSAGE(P_LOG_ID integer, P_KIND integer DEFAULT 1)
RETURNS integer LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
DECLARE
    m MESSAGES;
    o STOKONER;
    who varchar := COALESCE(FN_SESSION_LOGIN(), session_user);
    sender varchar;
    head text;
BEGIN
    PERFORM FN_MAILQUEUE_SCRUB();
    -- Mail goes out for a signed-in user (or the installation's own superuser) only.
    IF FN_SESSION_LOGIN() IS NULL
       AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = session_user AND r.rolsuper) THEN
        RAISE EXCEPTION 'Bu işlem için yetkiniz yok.' USING ERRCODE = '42501';
    END IF;
    SELECT * INTO m FROM MESSAGES x WHERE x.LOG_ID = P_LOG_ID FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Yönlendirme kaydı bulunamadı: %', P_LOG_ID;
    END IF;
    SELECT * INTO o FROM STOKONER x WHERE x.ROW_ID = m.REF_ID;
    -- Only a forward of a parts notification that exists, to the address of the personnel it
    -- names; an answer only to a personnel address.
    IF COALESCE(m.MODUL_ID, 1) <> 1 OR o.ROW_ID IS NULL THEN
        RAISE EXCEPTION 'Yönlendirme kaydı bulunamadı: %', P_LOG_ID;
    END IF;
    IF COALESCE(P_KIND, 1) <> 2 AND COALESCE(trim(m.SENTTO), '') <> '' AND NOT EXISTS (
           SELECT 1 FROM PERSONEL p WHERE p.PERS_ID = m.PERS_ID AND lower(trim(p.PERS_EMAIL)) = lower(trim(m.SENTTO))) THEN
        RAISE EXCEPTION 'Yönlendirilen e-posta adresi personel kaydında yok: %', P_LOG_ID;
    END IF;
    IF COALESCE(P_KIND, 1) = 2 AND COALESCE(trim(m.SENTFROM), '') <> '' AND NOT EXISTS (
           SELECT 1 FROM PERSONEL p WHERE lower(trim(p.PERS_EMAIL)) = lower(trim(m.SENTFROM))) THEN
        RAISE EXCEPTION 'Yönlendiren e-posta adresi personel kaydında yok: %', P_LOG_ID;
    END IF;
    head := 'Kayıt No: ' || COALESCE(m.REF_ID::text, '') || E'\r\nBayi: ' || COALESCE(o.BAYI_KOD, '')
         || E'\r\nParça: ' || COALESCE(o.STOK_KOD, '') || ' ' || COALESCE(o.STOK_ADI, '')
         || E'\r\nAçıklama: ' || COALESCE(o.ONER_ACIKLA, '');
    IF COALESCE(P_KIND, 1) = 2 THEN
        IF m.RESPONSE_DATE IS NULL THEN
            RAISE EXCEPTION 'Yönlendirme cevaplanmamış: %', P_LOG_ID;
        END IF;
        IF COALESCE(trim(m.SENTFROM), '') = '' THEN
            RETURN 0;
        END IF;
        INSERT INTO MAILQUEUE (MQ_KIND, MQ_LOGIN, MQ_TO, MQ_SUBJECT, MQ_BODY)
        VALUES ('STOKONER_CEVAP', who, trim(m.SENTFROM), 'Parça Bildirim Formu Cevap - Kayıt No ' || m.REF_ID,
                head || E'\r\n\r\nYönlendirme: ' || COALESCE(m.MESSAGE, '') || E'\r\nCevap: '
                || COALESCE(m.RESPONSE_MSG, ''));
        RETURN 1;
    END IF;
    IF COALESCE(trim(m.SENTTO), '') = '' THEN
        RAISE EXCEPTION 'Yönlendirilen e-posta adresi boş: %', P_LOG_ID;
    END IF;
    SELECT p.PERS_EMAIL INTO sender FROM RIGHTS r JOIN PERSONEL p ON p.PERS_ID::text = r.PERSONEL_KOD
     WHERE lower(r.LOGIN_NAME) = lower(who);
    UPDATE MESSAGES x SET SENTFROM = NULLIF(trim(sender), '') WHERE x.LOG_ID = P_LOG_ID AND x.SENTFROM IS NULL;
    INSERT INTO MAILQUEUE (MQ_KIND, MQ_LOGIN, MQ_TO, MQ_SUBJECT, MQ_BODY)
    VALUES ('STOKONER', who, trim(m.SENTTO), 'Parça Bildirim Formu Yönlendirme - Kayıt No ' || m.REF_ID,
            head || E'\r\n\r\nYönlendirme Notu: ' || COALESCE(m.MESSAGE, ''));
    RETURN 1;
END $$;

DO $$
DECLARE
    sch text := current_schema();
BEGIN
    EXECUTE format('GRANT SELECT, UPDATE ON %1$I.MESSAGES TO velmora_guard', sch);
    EXECUTE format('GRANT SELECT ON %1$I.STOKONER, %1$I.PERSONEL TO velmora_guard', sch);
    EXECUTE format('ALTER FUNCTION %I.SP_SEND_MESSAGE(integer, integer) OWNER TO velmora_guard', sch);
    EXECUTE format('ALTER FUNCTION %I.SP_SEND_MESSAGE(integer, integer) SET search_path = pg_catalog, %I, pg_temp',
                   sch, sch);
END$$;

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('INFOS', 'MESSAGES');
