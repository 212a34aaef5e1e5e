-- schema: firm
-- The warranty reports: the part groups by kind that the claim item reports show, the dealer
-- warranty performance and the technical bulletins of a chassis.

-- Part groups by kind: GRUP2 names the groups of each kind (GRUP_TIP 2 main group, 3 upper
-- class, 4 key cluster), STOKGRUP2 gives a part its group of a kind.
CREATE TABLE IF NOT EXISTS GRUP2 (
    GRUP_TIP  smallint NOT NULL,
    GRUP_NO   integer NOT NULL,
    GRUP_ADI  varchar(60),
    PRIMARY KEY (GRUP_TIP, GRUP_NO)
);

CREATE TABLE IF NOT EXISTS STOKGRUP2 (
    STOK_KOD_NO varchar(18) NOT NULL,
    GRUP_TIP    smallint NOT NULL,
    GRUP_NO     integer NOT NULL,
    PRIMARY KEY (STOK_KOD_NO, GRUP_TIP)
);

-- SP_GET_BAYICLAIMPERFORMANS(organisation, dealer, warranty type, from, to): one row per
-- dealer over its claims that reached headquarters (CL_GONTRH) in the period; every argument
-- may be null (no condition). The organisation is a dealer bit mask (SERVISLR.ORG_TIP).
--   TALEP_NO        the claims (dealer and claim number)
--   TALEP_SAYISI    their arrivals: the distinct arrival dates in each claim's history, at
--                   least one per claim, so a claim sent back and sent again counts twice
--   TALEP_ONAY      claims approved ("O", or "E" on a statement)
--   TALEP_DUZELTME  claims sent back for correction at least once (a "D" in the history, or
--                   the status "D" or "U" now)
--   TALEP_RET       claims rejected ("R")
--   TALEP_DIGER     the rest: claims neither approved nor rejected yet
--   ORAN_*          each count as a share of TALEP_NO, in per cent with two decimals
CREATE OR REPLACE FUNCTION SP_GET_BAYICLAIMPERFORMANS(P_ORG_TIP smallint, P_BAYI_KOD varchar, P_TALEP_TIP varchar,
                                                      P_TARIHB timestamp, P_TARIHE timestamp)
RETURNS TABLE (CL_BAYI varchar, SER_ADI varchar, TALEP_NO integer, TALEP_SAYISI integer, TALEP_ONAY integer,
               TALEP_DUZELTME integer, TALEP_RET integer, TALEP_DIGER integer, ORAN_ONAY numeric,
               ORAN_DUZELTME numeric, ORAN_RET numeric, ORAN_DIGER numeric)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN QUERY
    WITH c AS (
        SELECT M.CL_BAYI AS BAYI, M.CL_CLAIMNO AS NO, COALESCE(btrim(M.CL_DURUM), '') AS DURUM
        FROM CLAIMM M
        LEFT JOIN SERVISLR S ON S.SER_KOD = M.CL_BAYI
        WHERE M.CL_BAYI IS NOT NULL
          AND (P_ORG_TIP IS NULL OR (COALESCE(S.ORG_TIP, 0) & P_ORG_TIP) > 0)
          AND (COALESCE(btrim(P_BAYI_KOD), '') = '' OR M.CL_BAYI = P_BAYI_KOD)
          AND (COALESCE(btrim(P_TALEP_TIP), '') = '' OR M.CL_GARTIP = P_TALEP_TIP)
          AND (P_TARIHB IS NULL OR M.CL_GONTRH >= P_TARIHB)
          AND (P_TARIHE IS NULL OR M.CL_GONTRH <= P_TARIHE)
    ),
    h AS (
        SELECT H.CL_BAYI AS BAYI, H.CL_CLAIMNO AS NO, count(DISTINCT H.CL_GONTRH) AS GELIS,
               bool_or(COALESCE(btrim(H.CL_DURUM), '') = 'D') AS DUZELT
        FROM CLAIMHIST H
        JOIN c ON c.BAYI = H.CL_BAYI AND c.NO = H.CL_CLAIMNO
        GROUP BY H.CL_BAYI, H.CL_CLAIMNO
    ),
    t AS (
        SELECT c.BAYI,
               count(*)::integer AS N,
               sum(GREATEST(COALESCE(h.GELIS, 0), 1))::integer AS GELIS,
               count(*) FILTER (WHERE c.DURUM IN ('O', 'E'))::integer AS ONAY,
               count(*) FILTER (WHERE c.DURUM IN ('D', 'U') OR COALESCE(h.DUZELT, false))::integer AS DUZELT,
               count(*) FILTER (WHERE c.DURUM = 'R')::integer AS RET
        FROM c LEFT JOIN h ON h.BAYI = c.BAYI AND h.NO = c.NO
        GROUP BY c.BAYI
    )
    SELECT t.BAYI, S.SER_ADI, t.N, t.GELIS, t.ONAY, t.DUZELT, t.RET, t.N - t.ONAY - t.RET,
           round(100.0 * t.ONAY / t.N, 2), round(100.0 * t.DUZELT / t.N, 2), round(100.0 * t.RET / t.N, 2),
           round(100.0 * (t.N - t.ONAY - t.RET) / t.N, 2)
    FROM t LEFT JOIN SERVISLR S ON S.SER_KOD = t.BAYI
    ORDER BY t.BAYI;
END $$;

-- SP_GET_TEKNIK_KAMPANYA_ORG(organisation, chassis): the technical bulletins of a vehicle.
-- A bulletin applies to a chassis when its vehicle list (KAMPANYA) holds the chassis; the
-- chassis is compared trimmed and without regard to case. The caller's organisation is a bit
-- mask (1 automotive, 2 bus, 3 both): a bulletin of another organisation is left out, one
-- without organisation is shown to everyone, and a caller without organisation (0 or null)
-- sees every bulletin. A bulletin listed twice for the chassis shows once, its done row first.
CREATE OR REPLACE FUNCTION SP_GET_TEKNIK_KAMPANYA_ORG(P_BAYI_ORG smallint, P_SASE_NO varchar)
RETURNS TABLE (SASE_NO varchar, DOC_NO integer, TARIH timestamp(3), BITTRH timestamp(3), KAMPKOD varchar,
               YAZI varchar, ORG_TIP smallint, PAKETKOD double precision, YAPILDI smallint, YAP_TRH timestamp(3),
               SER_ADI varchar)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN QUERY
    SELECT DISTINCT ON (D.DOC_NO)
           K.SASE_NO, D.DOC_NO, D.TARIH, D.BITTRH, D.KAMPKOD, D.YAZI, D.ORG_TIP, D.PAKETKOD,
           COALESCE(K.YAPILDI, 0)::smallint, K.YAP_TRH, S.SER_ADI
    FROM KAMPANYA K
    JOIN KAMPDOC D ON D.DOC_NO = K.DOC_NO
    LEFT JOIN SERVISLR S ON S.SER_KOD = K.YAP_BAYI
    WHERE upper(btrim(K.SASE_NO)) = upper(btrim(P_SASE_NO))
      AND COALESCE(btrim(P_SASE_NO), '') <> ''
      AND (COALESCE(P_BAYI_ORG, 0) = 0 OR COALESCE(D.ORG_TIP, 0) = 0 OR (D.ORG_TIP & P_BAYI_ORG) > 0)
    ORDER BY D.DOC_NO, COALESCE(K.YAPILDI, 0) DESC, K.YAP_TRH DESC NULLS LAST;
END $$;
