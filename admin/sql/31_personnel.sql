-- schema: firm
-- Headquarters staff, departments and duties: the checks that keep the department tree and
-- the chain of superiors free of cycles (their next keys come from SP_NEW_TABLE_KEY).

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
