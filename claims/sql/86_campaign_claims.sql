-- schema: firm
-- Campaign work lists for the manufacturer: the done campaign rows that have no work list yet
-- go into new campaign work lists (CCLAIMEXM type 2), one per recipient, in one statement, so
-- that a failure leaves every row, list and counter as it was.

-- P_IDS: the campaign rows in the order the user sees them. Each recipient, in the order of
-- its first row, draws a number from the work-list counter and gets a work list (new lists
-- start with status 10 and today's date); its rows get the number and manufacturer status 1.
-- Rows that already have a work list, or are not done, are left alone (also when another user
-- gave them one after they were read). Rows without a recipient get no number: one result row
-- with a null number counts them. One result row per work list made, in drawing order.
CREATE OR REPLACE FUNCTION SP_CCLAIMEXM_KAMPANYA(P_IDS integer[])
RETURNS TABLE (YENI_EXNO double precision, ALICI smallint, ADET integer)
LANGUAGE plpgsql AS $$
DECLARE
    g record;
    n double precision;
BEGIN
    PERFORM 1 FROM KAMPANYA K
     WHERE K.KAMP_ID = ANY (P_IDS) AND K.YAPILDI = 1 AND K.CL_CL_EXNO IS NULL
     ORDER BY K.KAMP_ID FOR UPDATE;
    FOR g IN
        SELECT COALESCE(K.CL_CL_ALICI, 0) AS yer, min(array_position(P_IDS, K.KAMP_ID)) AS pos, count(*)::integer AS cnt
          FROM KAMPANYA K
         WHERE K.KAMP_ID = ANY (P_IDS) AND K.YAPILDI = 1 AND K.CL_CL_EXNO IS NULL
         GROUP BY COALESCE(K.CL_CL_ALICI, 0)
         ORDER BY pos
    LOOP
        IF g.yer = 0 THEN
            YENI_EXNO := NULL;
            ALICI := NULL;
            ADET := g.cnt;
            RETURN NEXT;
            CONTINUE;
        END IF;
        SELECT COALESCE(s.YENINO, 1) INTO n FROM SP_NEW_CCLAIMEXM() s;
        INSERT INTO CCLAIMEXM (EX_NO, EX_YER, EX_TIP, EX_TARIH, EX_STATU) VALUES (n, g.yer, 2, CURRENT_DATE, 10);
        UPDATE KAMPANYA K SET CL_CL_EXNO = n, CL_CL_STATU = 1
         WHERE K.KAMP_ID = ANY (P_IDS) AND K.YAPILDI = 1 AND K.CL_CL_EXNO IS NULL AND K.CL_CL_ALICI = g.yer;
        YENI_EXNO := n;
        ALICI := g.yer;
        ADET := g.cnt;
        RETURN NEXT;
    END LOOP;
END
$$;
