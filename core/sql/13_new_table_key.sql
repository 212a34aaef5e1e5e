-- schema: firm
-- The next key of a table keyed by its largest value plus one. The lock is taken per table
-- and held until the caller's transaction ends, so the insert that uses the number must run
-- in the same transaction; two connections never get the same number. Only the tables listed
-- here are accepted; a 16-bit key that would pass 32767 is refused.
CREATE OR REPLACE FUNCTION SP_NEW_TABLE_KEY(p_table varchar) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    t varchar := upper(trim(p_table));
    col varchar;
    lim integer;
    n bigint;
BEGIN
    CASE t
        WHEN 'GOREV' THEN col := 'TASK_ID'; lim := 32767;
        WHEN 'DEPARTMAN' THEN col := 'DEPT_ID'; lim := 32767;
        WHEN 'PERSONEL' THEN col := 'PERS_ID'; lim := 32767;
        WHEN 'EGITIMYER' THEN col := 'EYER_ID'; lim := 2147483647;
        WHEN 'BAYIPOZ' THEN col := 'POZ_ID'; lim := 32767;
        WHEN 'MARKAMODEL' THEN col := 'MM_ID'; lim := 2147483647;
        WHEN 'OZELLIK' THEN col := 'OZ_ID'; lim := 2147483647;
        WHEN 'SQLRAPOR' THEN col := 'RAP_ID'; lim := 2147483647;
        WHEN 'TESTSRS' THEN col := 'TEST_NO'; lim := 2147483647;
        WHEN 'SATISPRO' THEN col := 'PRO_ID'; lim := 2147483647;
        WHEN 'ZIYARET' THEN col := 'VIZ_ID'; lim := 2147483647;
        WHEN 'KREDIBANKA' THEN col := 'BANKA_ID'; lim := 32767;
        WHEN 'KREDIORAN' THEN col := 'ORAN_ID'; lim := 2147483647;
        WHEN 'ANKET' THEN col := 'ANK_ID'; lim := 2147483647;
        WHEN 'SORULAR' THEN col := 'SORU_ID'; lim := 32767;
        ELSE RAISE EXCEPTION 'Bilinmeyen tablo: %', p_table;
    END CASE;
    PERFORM FN_KEY_LOCK(('velmora.key.' || t));
    EXECUTE format('SELECT COALESCE(MAX(%s), 0)::bigint + 1 FROM %s', col, t) INTO n;
    IF n > lim THEN
        RAISE EXCEPTION 'Yeni kayıt numarası % sınırını aşıyor, kayıt eklenemez.', lim;
    END IF;
    RETURN n::integer;
END $$;

-- The next key within one group of a table keyed by group and running number: an entry of one
-- kind of a choice list (TERCIHLR: the largest number below 999 of the kind plus one; numbers
-- from 999 up are kept apart and not counted; customer groups, kind 11, start at 10), or an
-- answer choice of one question (CEVAPSEC: the question's last choice plus one). Locked per
-- group until the caller's transaction ends, like the keys above.
CREATE OR REPLACE FUNCTION SP_NEW_TABLE_KEY(p_table varchar, p_kind integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    t varchar := upper(trim(p_table));
    n integer;
BEGIN
    IF t NOT IN ('TERCIHLR', 'CEVAPSEC') THEN
        RAISE EXCEPTION 'Bilinmeyen tablo: %', p_table;
    END IF;
    PERFORM FN_KEY_LOCK(('velmora.key.' || t || '.' || p_kind));
    IF t = 'CEVAPSEC' THEN
        EXECUTE 'SELECT COALESCE(MAX(SEC_ID), 0) + 1 FROM CEVAPSEC WHERE SORU_ID = $1' INTO n USING p_kind;
        IF n > 32767 THEN
            RAISE EXCEPTION 'Yeni kayıt numarası % sınırını aşıyor, kayıt eklenemez.', 32767;
        END IF;
        RETURN n;
    END IF;
    SELECT COALESCE(MAX(T_NO), 0) + 1 INTO n FROM TERCIHLR WHERE T_TUR = p_kind AND T_NO < 999;
    IF p_kind = 11 AND n <= 1 THEN
        n := 10;
    END IF;
    IF n >= 999 THEN
        RAISE EXCEPTION 'Yeni kayıt numarası % sınırını aşıyor, kayıt eklenemez.', 998;
    END IF;
    RETURN n;
END $$;
