-- schema: firm
-- A vehicle's claims, one claim's lines, and the recorded states of a claim.
--
-- SP_GET_CLAIMHIST(chassis [, kind [, dealer]]): the claims of a chassis (compared trimmed),
-- newest repair first.
--   kind   'O': approval requests (CL_MER_ONAY 'O') are listed with the other claims;
--          anything else, or none: approval requests are left out, so the list holds the
--          claims that report a repair.
--   dealer none, empty or '__MERKEZ__': the claims of every dealer; a dealer code: that
--          dealer's claims only (compared trimmed).
-- SP_GET_CLAIMHIST_DETAIL(dealer, claim number): the lines of the one claim whose trimmed
--   dealer code and number both match, so two dealers' claims with one number never mix.
-- SP_UPD_CLAIMHISTORY(dealer, claim number): adds one CLAIMHIST row holding the claim's
--   current state; the user is the login of the server-side session (the database login
--   without one), never a value the client sets. Returns the number of rows added (0 for an
--   unknown claim).

CREATE OR REPLACE FUNCTION SP_GET_CLAIMHIST(p_sase varchar, p_kind varchar DEFAULT NULL, p_dealer varchar DEFAULT NULL)
RETURNS TABLE (
    CL_BAYI       varchar(11),
    SER_ADI       varchar,
    CL_CLAIMNO    double precision,
    CL_ISEMRI     varchar(11),
    CL_TAMIRTRH   timestamp(3),
    CL_GARTIP     varchar(5),
    CL_MER_ONAY   varchar(1),
    CL_DURUM      varchar(1),
    CL_TESLIMTRH  timestamp(3),
    CL_PLAKA      varchar(12),
    CL_MUSAD      varchar(45),
    CL_KM         double precision,
    CL_ARACTIP    varchar(15),
    CL_ARIZATRH   timestamp(3),
    CL_ARIZAKM    double precision,
    CL_SIKAYET1   varchar(255),
    CL_TTT        double precision,
    CL_KTT        double precision,
    CL_BASTRH     timestamp(3),
    CL_ACIKLA     varchar(100),
    CL_ONAY       varchar(1),
    CL_GONTRH     timestamp(3),
    CL_DONUSNOT   varchar(255),
    CL_DONUSTRH   timestamp(3),
    CL_STATU      smallint
)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    v_dealer text := NULLIF(btrim(COALESCE(p_dealer, '')), '');
    v_all_kinds boolean := btrim(COALESCE(p_kind, '')) = 'O';
BEGIN
    IF v_dealer = '__MERKEZ__' THEN
        v_dealer := NULL;
    END IF;
    RETURN QUERY
    SELECT m.CL_BAYI, s.SER_ADI::varchar, m.CL_CLAIMNO, m.CL_ISEMRI, m.CL_TAMIRTRH, m.CL_GARTIP, m.CL_MER_ONAY,
           m.CL_DURUM, m.CL_TESLIMTRH, m.CL_PLAKA, m.CL_MUSAD, m.CL_KM, m.CL_ARACTIP, m.CL_ARIZATRH, m.CL_ARIZAKM,
           m.CL_SIKAYET1, m.CL_TTT, m.CL_KTT, m.CL_BASTRH, m.CL_ACIKLA, m.CL_ONAY, m.CL_GONTRH, m.CL_DONUSNOT,
           m.CL_DONUSTRH, m.CL_STATU
    FROM CLAIMM m
    LEFT JOIN SERVISLR s ON btrim(s.SER_KOD) = btrim(m.CL_BAYI)
    WHERE btrim(m.CL_SASE) = btrim(COALESCE(p_sase, ''))
      AND (v_all_kinds OR m.CL_MER_ONAY IS DISTINCT FROM 'O')
      AND (v_dealer IS NULL OR btrim(m.CL_BAYI) = v_dealer)
    ORDER BY m.CL_TAMIRTRH DESC NULLS LAST, m.CL_BAYI, m.CL_CLAIMNO;
END
$$;

CREATE OR REPLACE FUNCTION SP_GET_CLAIMHIST_DETAIL(p_bayi varchar, p_claimno double precision)
RETURNS TABLE (
    CI_TIP      smallint,
    CI_SIRANO   smallint,
    CI_KOD      varchar(20),
    CI_AD       varchar(60),
    CI_FIYAT    double precision,
    CI_SURE     double precision,
    CI_MIKTAR   double precision,
    CI_TUTAR    double precision,
    CI_KTUTAR   double precision,
    CI_DRMKOD   smallint,
    CI_ACIKLA   varchar(80),
    CI_BAYI     varchar(11),
    CI_CLAIMNO  double precision,
    CI_HATANO   smallint,
    CI_ANA      varchar(1)
)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT i.CI_TIP, i.CI_SIRANO, i.CI_KOD, i.CI_AD, i.CI_FIYAT, i.CI_SURE, i.CI_MIKTAR, i.CI_TUTAR, i.CI_KTUTAR,
           i.CI_DRMKOD, i.CI_ACIKLA, i.CI_BAYI, i.CI_CLAIMNO, i.CI_HATANO, i.CI_ANA
    FROM CLAIMI i
    WHERE btrim(i.CI_BAYI) = btrim(COALESCE(p_bayi, ''))
      AND i.CI_CLAIMNO = p_claimno
    ORDER BY i.CI_HATANO, i.CI_TIP, i.CI_SIRANO;
END
$$;

CREATE OR REPLACE FUNCTION SP_UPD_CLAIMHISTORY(p_bayi varchar, p_claimno double precision)
RETURNS integer
LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
    v_user varchar(32) := left(COALESCE(FN_SESSION_LOGIN(), session_user::text), 32);
    v_rows integer;
BEGIN
    INSERT INTO CLAIMHIST (CL_BAYI, CL_CLAIMNO, INS_DATE, UPD_USER, CL_MER_ONAY, CL_DURUM, CL_ACIKLA, CL_ARIZATRH,
                           CL_TAMIRTRH, CL_GONTRH, CL_KONTTRH, CL_DONUSTRH, CL_DONUSNOT, CL_DONUSNOT2, CL_STATU)
    SELECT btrim(m.CL_BAYI), m.CL_CLAIMNO, clock_timestamp(), v_user, m.CL_MER_ONAY, m.CL_DURUM, m.CL_ACIKLA,
           m.CL_ARIZATRH, m.CL_TAMIRTRH, m.CL_GONTRH, m.CL_KONTTRH, m.CL_DONUSTRH, m.CL_DONUSNOT, m.CL_DONUSNOT2,
           m.CL_STATU
    FROM CLAIMM m
    WHERE btrim(m.CL_BAYI) = btrim(COALESCE(p_bayi, '')) AND m.CL_CLAIMNO = p_claimno;
    GET DIAGNOSTICS v_rows = ROW_COUNT;
    RETURN v_rows;
END
$$;
