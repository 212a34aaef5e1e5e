-- schema: firm
-- Headquarters staff, departments and duties: the locked next-key routine of the tables
-- whose keys are the largest present plus one, and the checks that keep the department tree
-- and the chain of superiors free of cycles.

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
        ELSE RAISE EXCEPTION 'Bilinmeyen tablo: %', p_table;
    END CASE;
    PERFORM pg_advisory_xact_lock(hashtext('velmora.key.' || t));
    EXECUTE format('SELECT COALESCE(MAX(%s), 0)::bigint + 1 FROM %s', col, t) INTO n;
    IF n > lim THEN
        RAISE EXCEPTION 'Yeni kayıt numarası % sınırını aşıyor, kayıt eklenemez.', lim;
    END IF;
    RETURN n::integer;
END $$;

-- True when making p_parent the parent of department p_dept would close a cycle: the parent
-- is the department itself or one of its descendants. Stored cycles above do not loop here.
CREATE OR REPLACE FUNCTION SP_DEPT_CYCLE(p_dept integer, p_parent integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE up(id) AS (
        SELECT p_parent WHERE p_parent IS NOT NULL AND p_parent > 0
        UNION
        SELECT d.DEPT_MAIN FROM DEPARTMAN d JOIN up ON d.DEPT_ID = up.id
        WHERE d.DEPT_MAIN IS NOT NULL AND d.DEPT_MAIN > 0
    )
    SELECT EXISTS (SELECT 1 FROM up WHERE id = p_dept)
$$;

-- The same for a person put under the superior p_manager.
CREATE OR REPLACE FUNCTION SP_PERS_CYCLE(p_pers integer, p_manager integer) RETURNS boolean
LANGUAGE sql STABLE AS $$
    WITH RECURSIVE up(id) AS (
        SELECT p_manager WHERE p_manager IS NOT NULL AND p_manager > 0
        UNION
        SELECT p.PERS_MAN_ID FROM PERSONEL p JOIN up ON p.PERS_ID = up.id
        WHERE p.PERS_MAN_ID IS NOT NULL AND p.PERS_MAN_ID > 0
    )
    SELECT EXISTS (SELECT 1 FROM up WHERE id = p_pers)
$$;
