-- schema: firm
-- Dealer statements and the manufacturer layer: the statement number that the warranty and
-- the technical-campaign statements share, the copy of a statement's claims to the
-- manufacturer tables, and the manufacturer claim history of a vehicle.

-- SP_NEW_STATEMENT_NO(kind, dealer, working year, wanted number): the number of a new
-- statement of one dealer in one working year.
--   kind: the statement table, 'CLAIMEXM' (warranty statements) or 'KAMPEXM' (technical
--   campaign statements); any other kind is refused. The table must have EX_NO.
--   prefix = the working year's 3rd and 4th digits + 100 x the dealer's SERVISLR.CLAIM_KOD,
--   numbers prefix x 1000 + 1 to prefix x 1000 + 999.
-- The prefix's range is locked until the caller's transaction ends (a key lock per
-- kind and prefix), so two users saving at once get different numbers. A wanted number of
-- the range that is still free is kept (the number the form showed); otherwise the highest
-- number of the range plus 1. A blank or non-numeric warranty code and a full range are
-- refused with a message. Called outside a transaction it only shows the next number.
CREATE OR REPLACE FUNCTION SP_NEW_STATEMENT_NO(P_KIND varchar, P_BAYI varchar, P_YIL varchar,
                                               P_WANTED double precision DEFAULT NULL)
RETURNS TABLE (EX_NO double precision) LANGUAGE plpgsql AS $$
DECLARE
    v_table text;
    v_code varchar;
    v_prefix bigint;
    v_first double precision;
    v_max double precision;
    v_taken boolean;
BEGIN
    v_table := CASE upper(btrim(P_KIND)) WHEN 'CLAIMEXM' THEN 'claimexm' WHEN 'KAMPEXM' THEN 'kampexm' END;
    IF v_table IS NULL THEN
        RAISE EXCEPTION 'Bilinmeyen ekstre türü: %', P_KIND;
    END IF;
    SELECT btrim(S.CLAIM_KOD) INTO v_code FROM SERVISLR S WHERE S.SER_KOD = P_BAYI;
    IF COALESCE(v_code, '') = '' THEN
        RAISE EXCEPTION 'Bayinin garanti kodu mevcut değil';
    END IF;
    IF v_code !~ '^[0-9]{1,4}$' THEN
        RAISE EXCEPTION 'Bayinin garanti kodu (%) sayı değil, ekstre numarası verilemez!', v_code;
    END IF;
    IF COALESCE(P_YIL, '') !~ '^[0-9]{4}$' THEN
        RAISE EXCEPTION 'Çalışma yılı (%) geçerli değil, ekstre numarası verilemez!', P_YIL;
    END IF;
    v_prefix := substr(P_YIL, 3, 2)::bigint + 100 * v_code::bigint;
    v_first := v_prefix * 1000;
    PERFORM FN_KEY_LOCK(('STATEMENT_NO:' || v_table), v_prefix::integer);
    IF P_WANTED IS NOT NULL AND P_WANTED > v_first AND P_WANTED <= v_first + 999 AND P_WANTED = trunc(P_WANTED) THEN
        EXECUTE format('SELECT EXISTS (SELECT 1 FROM %I WHERE EX_NO = $1)', v_table) INTO v_taken USING P_WANTED;
        IF NOT v_taken THEN
            EX_NO := P_WANTED;
            RETURN NEXT;
            RETURN;
        END IF;
    END IF;
    EXECUTE format('SELECT max(EX_NO) FROM %I WHERE EX_NO > $1 AND EX_NO <= $2', v_table)
        INTO v_max USING v_first, v_first + 999;
    IF v_max IS NOT NULL AND v_max >= v_first + 999 THEN
        RAISE EXCEPTION 'Bu bayinin bu yıl için 999 ekstresi var, yeni ekstre numarası verilemez!';
    END IF;
    EX_NO := COALESCE(v_max, v_first) + 1;
    RETURN NEXT;
END
$$;

-- SP_COPY_CLAIM(statement number): copies the statement's claims (CLAIMM rows of the
-- statement's dealer whose numbers the statement's CLAIMEXD lines hold, with their CLAIMI
-- lines) into CCLAIMM / CCLAIMI under the same dealer and claim number. A copy starts with
-- manufacturer status 0, no work list, the claim's recipient, the statement number and the
-- original chassis and line codes kept in CL_SASE_ORJ and CI_KOD_ORJ.
-- A second copy never duplicates: a copy still in status 0 (or none) and in no work list is
-- replaced by a fresh one (the dealer claim may have changed); a copy the manufacturer side
-- has taken on (in a work list, or another status) is left alone.
-- Returns the number of claims copied and the number left alone.
CREATE OR REPLACE FUNCTION SP_COPY_CLAIM(P_EXNO double precision)
RETURNS TABLE (KOPYALANAN integer, ATLANAN integer) LANGUAGE plpgsql AS $$
DECLARE
    v_bayi varchar;
    v_all integer;
BEGIN
    SELECT X.EX_BAYI INTO v_bayi FROM CLAIMEXM X WHERE X.EX_NO = P_EXNO;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Ekstre bulunamadı: %', P_EXNO;
    END IF;
    SELECT count(*) INTO v_all FROM CLAIMM M JOIN CLAIMEXD D ON D.CLAIM_NO = M.CL_CLAIMNO
     WHERE D.EX_NO = P_EXNO AND M.CL_BAYI = v_bayi;

    DELETE FROM CCLAIMI I USING CCLAIMM C, CLAIMEXD D
     WHERE D.EX_NO = P_EXNO AND C.CL_BAYI = v_bayi AND C.CL_CLAIMNO = D.CLAIM_NO
       AND COALESCE(C.CL_CL_STATU, 0) = 0 AND C.CL_CL_EXNO IS NULL
       AND I.CI_BAYI = C.CL_BAYI AND I.CI_CLAIMNO = C.CL_CLAIMNO;
    DELETE FROM CCLAIMM C USING CLAIMEXD D
     WHERE D.EX_NO = P_EXNO AND C.CL_BAYI = v_bayi AND C.CL_CLAIMNO = D.CLAIM_NO
       AND COALESCE(C.CL_CL_STATU, 0) = 0 AND C.CL_CL_EXNO IS NULL;

    WITH ins AS (
        INSERT INTO CCLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_MOTOR, CL_SANZIMAN, CL_PLAKA, CL_ARACTIP,
                             CL_MODELYIL, CL_CARI, CL_TESLIMTRH, CL_BASTRH, CL_BASSAAT, CL_BITTRH, CL_BITSAAT,
                             CL_TAMIRTRH, CL_KM, CL_ARIZATRH, CL_ARIZAKM, CL_PARTRH, CL_PARKM, CL_FORMTRH, CL_GARTIP,
                             CL_MER_ONAY, CL_ONAY, CL_DURUM, CL_ACIKLA, CL_AKOD, CL_BKOD, CL_CKOD, CL_OPERKOD,
                             CL_CLAIMVAR, CL_STATU, CL_EXNO, CL_BILGI1, CL_BILGINOT1, CL_BILGI2, CL_BILGINOT2,
                             CL_CL_ALICI, CL_CL_STATU, CL_SASE_ORJ)
        SELECT M.CL_BAYI, M.CL_CLAIMNO, M.CL_ISEMRI, M.CL_SASE, M.CL_MOTOR, M.CL_SANZIMAN, M.CL_PLAKA, M.CL_ARACTIP,
               M.CL_MODELYIL, M.CL_CARI, M.CL_TESLIMTRH, M.CL_BASTRH, M.CL_BASSAAT, M.CL_BITTRH, M.CL_BITSAAT,
               M.CL_TAMIRTRH, M.CL_KM, M.CL_ARIZATRH, M.CL_ARIZAKM, M.CL_PARTRH, M.CL_PARKM, M.CL_FORMTRH, M.CL_GARTIP,
               M.CL_MER_ONAY, M.CL_ONAY, M.CL_DURUM, M.CL_ACIKLA, M.CL_AKOD, M.CL_BKOD, M.CL_CKOD, M.CL_OPERKOD,
               M.CL_CLAIMVAR, M.CL_STATU, P_EXNO, M.CL_BILGI1, M.CL_BILGINOT1, M.CL_BILGI2, M.CL_BILGINOT2,
               M.CL_CL_ALICI, 0, M.CL_SASE
          FROM CLAIMM M JOIN CLAIMEXD D ON D.CLAIM_NO = M.CL_CLAIMNO
         WHERE D.EX_NO = P_EXNO AND M.CL_BAYI = v_bayi
           AND NOT EXISTS (SELECT 1 FROM CCLAIMM C WHERE C.CL_BAYI = M.CL_BAYI AND C.CL_CLAIMNO = M.CL_CLAIMNO)
        RETURNING CCLAIMM.CL_BAYI, CCLAIMM.CL_CLAIMNO
    ), lines AS (
        INSERT INTO CCLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_TARIH, CI_KOD, CI_AD, CI_FIYAT, CI_SURE,
                             CI_MIKTAR, CI_EKKOD, CI_EKSURE, CI_KM, CI_TUTAR, CI_TORAN, CI_TTUTAR, CI_KORAN, CI_KTUTAR,
                             CI_UORAN, CI_GUNTUTAR, CI_ISLEMTIP, CI_ONARKOD, CI_TEMIN, CI_ANA, CI_FATNO, CI_FATARIH,
                             CI_FATFIRM, CI_ODEKOD, CI_BODE, CI_DRMKOD, CI_DEPO, CI_IADEORAN, CI_INCELE, CI_GMTIP,
                             CI_PQRNO, CI_ACIKLA, CI_KOD_ORJ)
        SELECT I.CI_BAYI, I.CI_CLAIMNO, I.CI_HATANO, I.CI_TIP, I.CI_SIRANO, I.CI_TARIH, I.CI_KOD, I.CI_AD, I.CI_FIYAT,
               I.CI_SURE, I.CI_MIKTAR, I.CI_EKKOD, I.CI_EKSURE, I.CI_KM, I.CI_TUTAR, I.CI_TORAN, I.CI_TTUTAR, I.CI_KORAN,
               I.CI_KTUTAR, I.CI_UORAN, I.CI_GUNTUTAR, I.CI_ISLEMTIP, I.CI_ONARKOD, I.CI_TEMIN, I.CI_ANA, I.CI_FATNO,
               I.CI_FATARIH, I.CI_FATFIRM, I.CI_ODEKOD, I.CI_BODE, I.CI_DRMKOD, I.CI_DEPO, I.CI_IADEORAN, I.CI_INCELE,
               I.CI_GMTIP, I.CI_PQRNO, I.CI_ACIKLA, I.CI_KOD
          FROM CLAIMI I JOIN ins ON ins.CL_BAYI = I.CI_BAYI AND ins.CL_CLAIMNO = I.CI_CLAIMNO
        RETURNING 1
    )
    -- The lines' insert runs with the headers' (a data-changing step always runs).
    SELECT count(*) INTO KOPYALANAN FROM ins;
    ATLANAN := v_all - KOPYALANAN;
    RETURN NEXT;
END
$$;

-- SP_GET_CCLAIMHIST_2(chassis): the vehicle's manufacturer claims (chassis or original
-- chassis equal, blanks trimmed) with their lines, one row per line (a claim without lines
-- gives one row with empty line columns); newest repair first. PL/pgSQL, so that the claims
-- SQL installs before the dealer table has all its columns.
CREATE OR REPLACE FUNCTION SP_GET_CCLAIMHIST_2(P_SASE varchar)
RETURNS TABLE (CL_BAYI varchar, CL_CLAIMNO double precision, CL_TAMIRTRH timestamp(3), CL_TESLIMTRH timestamp(3),
               CL_ARIZATRH timestamp(3), CL_KM double precision, CL_ARIZAKM double precision, CL_PLAKA varchar,
               CL_ARACTIP varchar, CL_GARTIP varchar, CL_MER_ONAY varchar, CL_ONAY varchar, CL_DURUM varchar,
               CL_STATU smallint, SER_ADI varchar, CL_CL_ALICI smallint, CL_CL_SEQNO varchar, CL_CL_STATU smallint,
               CI_TIP smallint, CI_SIRANO smallint, CI_KOD varchar, CI_AD varchar, CI_FIYAT double precision,
               CI_SURE double precision, CI_MIKTAR double precision, CI_GUNTUTAR double precision, CI_ANA varchar,
               CI_DRMKOD smallint, CL_CL_DATE_SEND timestamp(3), CI_CL_COST double precision,
               CI_CL_APP_AMT double precision, CI_CL_DISAPP_AMT double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT C.CL_BAYI, C.CL_CLAIMNO, C.CL_TAMIRTRH, C.CL_TESLIMTRH, C.CL_ARIZATRH, C.CL_KM, C.CL_ARIZAKM, C.CL_PLAKA,
           C.CL_ARACTIP, C.CL_GARTIP, C.CL_MER_ONAY, C.CL_ONAY, C.CL_DURUM, C.CL_STATU, S.SER_ADI::varchar,
           C.CL_CL_ALICI, C.CL_CL_SEQNO, C.CL_CL_STATU, I.CI_TIP, I.CI_SIRANO, I.CI_KOD, I.CI_AD, I.CI_FIYAT, I.CI_SURE,
           I.CI_MIKTAR, I.CI_GUNTUTAR, I.CI_ANA, I.CI_DRMKOD, C.CL_CL_DATE_SEND, I.CI_CL_COST, I.CI_CL_APP_AMT,
           I.CI_CL_DISAPP_AMT
      FROM CCLAIMM C
      LEFT JOIN SERVISLR S ON S.SER_KOD = C.CL_BAYI
      LEFT JOIN CCLAIMI I ON I.CI_BAYI = C.CL_BAYI AND I.CI_CLAIMNO = C.CL_CLAIMNO
     WHERE btrim(P_SASE) <> '' AND (C.CL_SASE = btrim(P_SASE) OR C.CL_SASE_ORJ = btrim(P_SASE))
     ORDER BY C.CL_TAMIRTRH DESC NULLS LAST, C.CL_BAYI, C.CL_CLAIMNO, I.CI_TIP, I.CI_SIRANO;
END
$$;
