-- schema: firm
-- Version check of a program module at start-up: one row with MSG_ID and MSG_TEXT.
-- MSG_ID 1 accepts; 2 the program is older than the lowest allowed version (the caller offers
-- the update program); 3 the module is unknown; 4 the module is closed for the moment.
CREATE OR REPLACE FUNCTION SP_GET_ACCESS(P_MODUL integer, P_VER integer, P_LANG varchar)
RETURNS TABLE (MSG_ID integer, MSG_TEXT varchar)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    m      norvam.MODULERISIM%ROWTYPE;
    v_id   integer;
    v_lang varchar := lower(COALESCE(NULLIF(trim(P_LANG), ''), 'tr'));
    v_text varchar;
BEGIN
    SELECT * INTO m FROM norvam.MODULERISIM x WHERE x.MODUL = P_MODUL;
    IF NOT FOUND THEN
        v_id := 3;
    ELSIF m.ERISIM = 0 THEN
        v_id := 4;
    ELSIF COALESCE(P_VER, 0) < m.MIN_VER THEN
        v_id := 2;
    ELSE
        v_id := 1;
    END IF;

    IF v_id = 4 AND COALESCE(trim(m.MESAJ), '') <> '' THEN
        v_text := m.MESAJ;
    ELSE
        SELECT e.MSG_TEXT INTO v_text FROM norvam.ERISIMMESAJ e
        WHERE e.MSG_ID = v_id AND e.LANG IN (v_lang, 'tr')
        ORDER BY (e.LANG = v_lang) DESC LIMIT 1;
    END IF;
    v_text := replace(replace(replace(COALESCE(v_text, ''),
                  '{VER}', COALESCE(P_VER::text, '')),
                  '{MIN}', COALESCE(m.MIN_VER::text, '')),
                  '{MODUL}', COALESCE(P_MODUL::text, ''));
    RETURN QUERY SELECT v_id, v_text;
END;
$$;
