-- schema: firm
-- The dealer KPI statement: the dealers' service turnover, discounts, invoice, work-order and
-- vehicle counts per dealer and period from their uploaded invoices (SERFAT, SERFATDT), the
-- campaign statements that stand for warranty invoices (MKAMPEXM, MKAMPEXD) and the counter
-- sales (BSATIS), beside the work orders entered (ISEMRI) and the dealer-level figures:
-- parts purchase target, net and external purchases, stock value, dead stock and the vehicles
-- that stopped coming. One function serves the dealer dashboard, "Servis KPI", "Atölye KPI"
-- and "Hasar Dosya Raporu"; they differ only by their arguments.
--
-- Arguments; a null (or 0 for the flags) means no filter unless said:
--   P_ORG_TIP       organisation of the vehicle model (1 automotive, 2 bus); counter sales and
--                   stock by the part's organisation mask
--   P_YIL, P_AY     invoice (and entry) year and month
--   P_TRH1, P_TRH2  first and last invoice (and entry) day; the last day counts whole
--   P_BAYI          one dealer
--   P_TUMBAYI       1 folds the dealers into one row with the dealer code 'ZZZ'
--   P_ATOLYE        1 mechanical workshop only, 2 body shop only (work-order type 'H')
--   P_BAYI_TIP      dealer kind of the field reports: 1 workshop without vehicle sales ("2S"),
--                   2 workshop with vehicle sales ("3S")
--   P_AYLIK         1 one row per month, otherwise one row per year with month 0
--   P_MKAYNAK       1 keeps only lines of parts from the central source (STOK.KAYNAK 'T'),
--                   which leaves labour out; stock and dead stock the same way
--   P_OZET          1 leaves out the target, net purchase, stock, dead stock, external purchase
--                   and not-returned figures
--   P_KPI_AKTIF     1 keeps only dealers included in KPI reporting (SERVISLR.KILIT_3)
--   P_GRN_KAPSAM    0 all work, 1 only work in warranty, 2 only out of warranty
--   P_MODEL_VAR     non-zero leaves counter sales out (a model condition cannot hold for them)
--   P_BOLGE         dealer region (field reports); '' or null all
--   P_BOLGEKIRILIM  non-zero groups by region (field reports), else the region is 'ZZZ'
--   P_FAT_SINIF     invoice-type classes kept (1 customer, 2 insurance, 3 warranty); counter
--                   sales are class 1
--   P_GIRIS_SINIF   work-order entry classes kept (1 customer, 2 damage 'H', 3 warranty 'G')
--   P_MODELLER      model groups (MODEL.MODEL) kept; P_CINSLER vehicle kinds (MODEL.CINS)
--   P_MODEL_YIL1/2  model year from / to (ISEMRI.ARAC_MODEL, compared as text)
--   P_GRN_BAS2      only vehicles whose warranty started before this day
--   P_SAHA          1 the field reports' variant: campaign part lines valued by the accepted
--                   quantity, and the dealers kept by region, KPI flag and dealer kind; 0 the
--                   dashboard's: active dealers (DURUM 1) of the organisation
--   P_KIRILIM       0 per dealer and period; 1 also per workshop, vehicle kind, model group,
--                   model and part organisation ("Atölye KPI"); 2 per workshop, vehicle kind,
--                   model group, insurance kind and company ("Hasar Dosya Raporu"). With a
--                   breakdown, invoice figures and entries meet in a full outer join on the keys,
--                   and the dealer-level figures (target ... not returned) stay empty, as they
--                   have no such keys.
-- Rows exist only for a dealer and period with at least one invoice line (with a breakdown also
-- for the keys that only have entries). ISK_ORAN is 0 for a period of zero net and discount.

CREATE OR REPLACE FUNCTION SP_GET_BAYIKPI(
    P_ORG_TIP integer, P_YIL integer, P_AY integer, P_TRH1 timestamp, P_TRH2 timestamp,
    P_BAYI varchar, P_TUMBAYI integer, P_ATOLYE integer, P_BAYI_TIP integer, P_AYLIK integer,
    P_MKAYNAK integer, P_OZET integer, P_KPI_AKTIF integer, P_GRN_KAPSAM integer, P_MODEL_VAR integer,
    P_BOLGE varchar DEFAULT NULL, P_BOLGEKIRILIM integer DEFAULT 0,
    P_FAT_SINIF integer[] DEFAULT NULL, P_GIRIS_SINIF integer[] DEFAULT NULL,
    P_MODELLER varchar[] DEFAULT NULL, P_CINSLER varchar[] DEFAULT NULL,
    P_MODEL_YIL1 varchar DEFAULT NULL, P_MODEL_YIL2 varchar DEFAULT NULL,
    P_GRN_BAS2 timestamp DEFAULT NULL, P_SAHA integer DEFAULT 0, P_KIRILIM integer DEFAULT 0)
RETURNS TABLE (
    BAYI_KOD varchar, SER_ADI2 varchar, BOLGE varchar, FAT_YIL integer, FAT_AY integer,
    ATOLYE integer, CINS varchar, ANA_MODEL varchar, MODEL_KOD varchar, MODEL_ADI varchar,
    YP_ORG_KOD integer, SG_TUR varchar, SG_ADI varchar,
    ARAC_ADET bigint, ISEMRI_ADET bigint, FATURA_ADET bigint,
    IE_ISC double precision, IE_YP double precision, IE_YAG double precision,
    BANKO_YP double precision, BANKO_YAG double precision,
    SATIS_CIRO double precision, SATIS_ISK double precision,
    IE_ISC_ISK double precision, IE_YP_ISK double precision, IE_YAG_ISK double precision,
    BANKO_YP_ISK double precision, ISK_ORAN integer,
    ALIS_HEDEF double precision, NET_ALIS double precision, DIS_ALIM double precision,
    STOK_TUTAR double precision, OLU_TUTAR double precision,
    ACIK_IE bigint, GIRIS_IE_ADET bigint, GIRIS_ARAC_ADET bigint, GELMEYEN_ARAC bigint,
    SERVIS_VAR boolean, ARAC_SAT smallint, SER_TIP varchar, SAT_TIP varchar, ORG_TIP smallint,
    DURUM varchar, KILIT_3 boolean)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    -- The dealers' programs upload every invoice under the firm period 2008.
    C_FIRMA_DONEM constant smallint := 2008;
    -- A vehicle counts as not returned when it came within three years but not within one.
    C_GELMEYEN_UST constant integer := 1095;
    C_GELMEYEN_ALT constant integer := 365;
    V_SON timestamp := CASE WHEN P_TRH2 IS NULL THEN NULL ELSE date_trunc('day', P_TRH2) + interval '1 day' END;
    V_AYLIK boolean := COALESCE(P_AYLIK, 0) = 1;
    V_DIS boolean := COALESCE(P_OZET, 0) = 0 AND COALESCE(P_GRN_KAPSAM, 0) = 0 AND COALESCE(P_KIRILIM, 0) = 0;
    V_KIR integer := COALESCE(P_KIRILIM, 0);
BEGIN
    RETURN QUERY
    WITH
    -- One row per invoice line (the work table of the statement).
    L AS (
        SELECT F.BAYI_KOD, 'I'::varchar AS FAT_TIP, F.TARIH, F.SATIS_NO::varchar AS SATIS_NO,
               D.PARCA_ISCILIK::varchar AS SAT_TIP, D.PI_KOD::varchar AS PI_KOD, D.IENO::varchar AS IENO,
               E.SASI_NO::varchar AS SASI_NO, D.GER_TUT, D.ISK_TUT, D.MIKTAR, E.IE_TIP, M.ORG_TIP AS M_ORG,
               M.CINS::varchar AS CINS, M.MODEL::varchar AS MODEL, M.ARC_MODEL_KODU::varchar AS MODEL_KOD,
               M.ARC_MODEL_ADI::varchar AS MODEL_ADI, E.VAL_T4, E.VAL_T5,
               CASE WHEN E.ARAC_GIRIS_TRH <= A.GARANTI_BIT AND E.KM <= A.GARANTI_KM THEN 1 ELSE 2 END AS GARANTIDE,
               F.FAT_TUR, E.ARAC_MODEL, A.GARANTI_BAS
          FROM SERFATDT D
          JOIN SERFAT F ON F.BAYI_KOD = D.BAYI_KOD AND F.SATIS_NO = D.SATIS_NO AND F.FYILI = D.FYILI
          LEFT JOIN ISEMRI E ON E.SERVIS_KOD = D.BAYI_KOD AND E.IS_EMRI_NO = D.IENO
          LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
          LEFT JOIN ARAC A ON A.SASE_NO = E.SASI_NO
         WHERE F.FYILI = C_FIRMA_DONEM AND COALESCE(F.FAT_TUR, '') <> 'R' AND COALESCE(D.PI_KOD, '') <> ''
           AND (P_BAYI IS NULL OR F.BAYI_KOD = P_BAYI)
        UNION ALL
        -- Warranty invoices of type 'R' stand for a campaign statement: its lines at the
        -- manufacturer's price.
        SELECT F.BAYI_KOD, 'I', F.TARIH, F.SATIS_NO::varchar, XD.TIP::varchar, XD.PI_KOD::varchar,
               XD.ISEMRI::varchar, E.SASI_NO::varchar,
               COALESCE(XD.MER_FYT, 0) * COALESCE(CASE WHEN P_SAHA = 1 AND XD.TIP = 'P' THEN XD.MER_KBL_ADET ELSE XD.MIKTAR END, 0),
               0::double precision, CASE WHEN P_SAHA = 1 AND XD.TIP = 'P' THEN XD.MER_KBL_ADET ELSE XD.MIKTAR END,
               E.IE_TIP, M.ORG_TIP, M.CINS::varchar, M.MODEL::varchar, M.ARC_MODEL_KODU::varchar,
               M.ARC_MODEL_ADI::varchar, E.VAL_T4, E.VAL_T5,
               CASE WHEN E.ARAC_GIRIS_TRH <= A.GARANTI_BIT AND E.KM <= A.GARANTI_KM THEN 1 ELSE 2 END,
               F.FAT_TUR, E.ARAC_MODEL, A.GARANTI_BAS
          FROM SERFAT F
          JOIN MKAMPEXM X ON X.EX_NO = F.EXTRE_NO
          JOIN MKAMPEXD XD ON XD.EX_NO = X.EX_NO
          LEFT JOIN ISEMRI E ON E.SERVIS_KOD = X.EX_BAYI AND E.IS_EMRI_NO = XD.ISEMRI
          LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
          LEFT JOIN ARAC A ON A.SASE_NO = E.SASI_NO
         WHERE F.FYILI = C_FIRMA_DONEM AND F.FAT_TUR = 'R' AND COALESCE(XD.PI_KOD, '') <> ''
           AND (P_BAYI IS NULL OR F.BAYI_KOD = P_BAYI)
    ),
    W AS (
        SELECT L.*, CASE WHEN L.IE_TIP = 'H' THEN 2 ELSE 1 END AS ATL,
               CASE WHEN L.FAT_TUR = 'E' THEN 2 WHEN L.FAT_TUR IN ('G', 'K', 'R') THEN 3 ELSE 1 END AS SINIF
          FROM L
         WHERE (P_ORG_TIP IS NULL OR L.M_ORG = P_ORG_TIP)
           AND (P_YIL IS NULL OR extract(year FROM L.TARIH) = P_YIL)
           AND (P_AY IS NULL OR extract(month FROM L.TARIH) = P_AY)
           AND (P_TRH1 IS NULL OR L.TARIH >= P_TRH1)
           AND (V_SON IS NULL OR L.TARIH < V_SON)
           AND (P_ATOLYE IS NULL OR P_ATOLYE = 0 OR (CASE WHEN L.IE_TIP = 'H' THEN 2 ELSE 1 END) = P_ATOLYE)
           AND (COALESCE(P_GRN_KAPSAM, 0) = 0 OR L.GARANTIDE = P_GRN_KAPSAM)
           AND (P_MODELLER IS NULL OR L.MODEL = ANY (P_MODELLER))
           AND (P_CINSLER IS NULL OR L.CINS = ANY (P_CINSLER))
           AND (P_MODEL_YIL1 IS NULL OR L.ARAC_MODEL >= P_MODEL_YIL1)
           AND (P_MODEL_YIL2 IS NULL OR L.ARAC_MODEL <= P_MODEL_YIL2)
           AND (P_GRN_BAS2 IS NULL OR L.GARANTI_BAS < P_GRN_BAS2)
    ),
    LINES AS (
        SELECT W.BAYI_KOD, W.FAT_TIP, W.TARIH, W.SATIS_NO, W.SAT_TIP, W.PI_KOD, W.IENO, W.SASI_NO, W.GER_TUT,
               W.ISK_TUT, W.MIKTAR, W.ATL, W.CINS, W.MODEL, W.MODEL_KOD, W.MODEL_ADI, W.VAL_T4, W.VAL_T5
          FROM W
         WHERE P_FAT_SINIF IS NULL OR W.SINIF = ANY (P_FAT_SINIF)
        UNION ALL
        -- Counter sales: only without warranty scope, model conditions or a breakdown.
        SELECT B.BAYI, 'B', B.FATARIH, trim(to_char(B.SATIS_NO, 'FM99999999999')), B.SAT_TIP::varchar,
               B.STOK_KODU::varchar, NULL::varchar, NULL::varchar, B.GER_TUT, B.ISK_TUT, B.MIKTAR, NULL::integer,
               NULL::varchar, NULL::varchar, NULL::varchar, NULL::varchar, NULL::smallint, NULL::integer
          FROM BSATIS B
          LEFT JOIN STOK S ON S.STOK_KOD_NO = B.STOK_KODU AND B.SAT_TIP IN ('P', 'F')
         WHERE B.TIP IN ('F', 'R')
           AND COALESCE(P_GRN_KAPSAM, 0) = 0 AND COALESCE(P_MODEL_VAR, 0) = 0 AND V_KIR = 0
           AND (P_FAT_SINIF IS NULL OR 1 = ANY (P_FAT_SINIF))
           AND (P_ORG_TIP IS NULL OR (COALESCE(S.ORG_KOD, 0) & P_ORG_TIP) > 0)
           AND (P_YIL IS NULL OR extract(year FROM B.FATARIH) = P_YIL)
           AND (P_AY IS NULL OR extract(month FROM B.FATARIH) = P_AY)
           AND (P_TRH1 IS NULL OR B.FATARIH >= P_TRH1)
           AND (V_SON IS NULL OR B.FATARIH < V_SON)
           AND (P_BAYI IS NULL OR B.BAYI = P_BAYI)
    ),
    -- The part class: the part's PAY, else the dealer's stock group, else 'P'; only for lines
    -- of kind 'P' or 'F'. The part source for the central-source switch.
    C AS (
        SELECT LINES.*,
               CASE WHEN LINES.SAT_TIP IN ('P', 'F')
                    THEN COALESCE(S.PAY, SS.ANA_GRUP, 'P') END::varchar AS SINIF,
               S.KAYNAK, S.ORG_KOD
          FROM LINES
          LEFT JOIN STOK S ON LINES.SAT_TIP IN ('P', 'F') AND S.STOK_KOD_NO = LINES.PI_KOD
          LEFT JOIN SERSTK SS ON LINES.SAT_TIP IN ('P', 'F') AND SS.SER_KOD = LINES.BAYI_KOD AND SS.STOK_KOD = LINES.PI_KOD
         WHERE COALESCE(P_MKAYNAK, 0) = 0 OR S.KAYNAK = 'T'
    ),
    K AS (
        SELECT C.*, extract(year FROM C.TARIH)::integer AS YIL,
               CASE WHEN V_AYLIK THEN extract(month FROM C.TARIH)::integer ELSE 0 END AS AY,
               CASE WHEN V_KIR > 0 THEN C.ATL END AS K_ATL,
               CASE WHEN V_KIR > 0 THEN C.CINS END AS K_CINS,
               CASE WHEN V_KIR > 0 THEN C.MODEL END AS K_MODEL,
               CASE WHEN V_KIR = 1 THEN C.MODEL_KOD END AS K_KOD,
               CASE WHEN V_KIR = 1 THEN C.MODEL_ADI END AS K_AD,
               CASE WHEN V_KIR = 1 THEN C.ORG_KOD::integer END AS K_YPORG,
               CASE WHEN V_KIR = 2 THEN C.VAL_T4 END AS K_T4,
               CASE WHEN V_KIR = 2 THEN C.VAL_T5 END AS K_T5
          FROM C
    ),
    FAT AS (
        SELECT K.BAYI_KOD, K.YIL, K.AY, K.K_ATL, K.K_CINS, K.K_MODEL, K.K_KOD, K.K_AD, K.K_YPORG, K.K_T4, K.K_T5,
               count(DISTINCT K.SASI_NO) FILTER (WHERE K.FAT_TIP = 'I') AS ARAC_ADET,
               count(DISTINCT K.IENO) FILTER (WHERE K.FAT_TIP = 'I') AS ISEMRI_ADET,
               count(DISTINCT K.FAT_TIP || K.SATIS_NO) AS FATURA_ADET,
               sum(K.GER_TUT) FILTER (WHERE K.FAT_TIP = 'I' AND K.SAT_TIP = 'I') AS IE_ISC,
               sum(K.GER_TUT) FILTER (WHERE K.FAT_TIP = 'I' AND K.SINIF IN ('P', 'A', 'E')) AS IE_YP,
               sum(K.GER_TUT) FILTER (WHERE K.FAT_TIP = 'I' AND K.SINIF = 'Y') AS IE_YAG,
               sum(K.GER_TUT) FILTER (WHERE K.FAT_TIP = 'B' AND K.SINIF IN ('P', 'A', 'E')) AS BANKO_YP,
               sum(K.GER_TUT) FILTER (WHERE K.FAT_TIP = 'B' AND K.SINIF = 'Y') AS BANKO_YAG,
               sum(K.GER_TUT) FILTER (WHERE K.FAT_TIP = 'I' OR K.SINIF IS NOT NULL) AS SATIS_CIRO,
               sum(K.ISK_TUT) FILTER (WHERE K.FAT_TIP = 'I' OR K.SINIF IS NOT NULL) AS SATIS_ISK,
               sum(K.ISK_TUT) FILTER (WHERE K.FAT_TIP = 'I' AND K.SAT_TIP = 'I') AS IE_ISC_ISK,
               sum(K.ISK_TUT) FILTER (WHERE K.FAT_TIP = 'I' AND K.SINIF IN ('P', 'A', 'E')) AS IE_YP_ISK,
               sum(K.ISK_TUT) FILTER (WHERE K.FAT_TIP = 'I' AND K.SINIF = 'Y') AS IE_YAG_ISK,
               sum(K.ISK_TUT) FILTER (WHERE K.FAT_TIP = 'B' AND K.SINIF IN ('P', 'A', 'E')) AS BANKO_YP_ISK
          FROM K
         GROUP BY K.BAYI_KOD, K.YIL, K.AY, K.K_ATL, K.K_CINS, K.K_MODEL, K.K_KOD, K.K_AD, K.K_YPORG, K.K_T4, K.K_T5
    ),
    -- Work orders entered in the period, with the conditions of the lines.
    GIR AS (
        SELECT E.SERVIS_KOD AS BAYI_KOD, extract(year FROM E.ARAC_GIRIS_TRH)::integer AS YIL,
               CASE WHEN V_AYLIK THEN extract(month FROM E.ARAC_GIRIS_TRH)::integer ELSE 0 END AS AY,
               CASE WHEN V_KIR > 0 THEN CASE WHEN E.IE_TIP = 'H' THEN 2 ELSE 1 END END AS K_ATL,
               CASE WHEN V_KIR > 0 THEN M.CINS::varchar END AS K_CINS,
               CASE WHEN V_KIR > 0 THEN M.MODEL::varchar END AS K_MODEL,
               CASE WHEN V_KIR = 1 THEN M.ARC_MODEL_KODU::varchar END AS K_KOD,
               CASE WHEN V_KIR = 1 THEN M.ARC_MODEL_ADI::varchar END AS K_AD,
               NULL::integer AS K_YPORG,
               CASE WHEN V_KIR = 2 THEN E.VAL_T4 END AS K_T4,
               CASE WHEN V_KIR = 2 THEN E.VAL_T5 END AS K_T5,
               count(*) FILTER (WHERE E.KAPANDI = 'H') AS ACIK_IE, count(*) AS GIRIS_IE_ADET,
               count(DISTINCT E.SASI_NO) AS GIRIS_ARAC_ADET
          FROM ISEMRI E
          LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
          LEFT JOIN ARAC A ON A.SASE_NO = E.SASI_NO
         WHERE E.ARAC_GIRIS_TRH IS NOT NULL
           AND (P_BAYI IS NULL OR E.SERVIS_KOD = P_BAYI)
           AND (P_ORG_TIP IS NULL OR M.ORG_TIP = P_ORG_TIP)
           AND (P_YIL IS NULL OR extract(year FROM E.ARAC_GIRIS_TRH) = P_YIL)
           AND (P_AY IS NULL OR extract(month FROM E.ARAC_GIRIS_TRH) = P_AY)
           AND (P_TRH1 IS NULL OR E.ARAC_GIRIS_TRH >= P_TRH1)
           AND (V_SON IS NULL OR E.ARAC_GIRIS_TRH < V_SON)
           AND (P_ATOLYE IS NULL OR P_ATOLYE = 0 OR (CASE WHEN E.IE_TIP = 'H' THEN 2 ELSE 1 END) = P_ATOLYE)
           AND (COALESCE(P_GRN_KAPSAM, 0) = 0
                OR (CASE WHEN E.ARAC_GIRIS_TRH <= A.GARANTI_BIT AND E.KM <= A.GARANTI_KM THEN 1 ELSE 2 END) = P_GRN_KAPSAM)
           AND (P_GIRIS_SINIF IS NULL
                OR (CASE WHEN E.IE_TIP = 'H' THEN 2 WHEN E.IE_TIP = 'G' THEN 3 ELSE 1 END) = ANY (P_GIRIS_SINIF))
           AND (P_MODELLER IS NULL OR M.MODEL = ANY (P_MODELLER))
           AND (P_CINSLER IS NULL OR M.CINS = ANY (P_CINSLER))
           AND (P_MODEL_YIL1 IS NULL OR E.ARAC_MODEL >= P_MODEL_YIL1)
           AND (P_MODEL_YIL2 IS NULL OR E.ARAC_MODEL <= P_MODEL_YIL2)
           AND (P_GRN_BAS2 IS NULL OR A.GARANTI_BAS < P_GRN_BAS2)
         GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11
    ),
    -- Without a breakdown the invoices make the rows; with one, either side does.
    J AS (
        SELECT COALESCE(F.BAYI_KOD, G.BAYI_KOD) AS BAYI_KOD, COALESCE(F.YIL, G.YIL) AS YIL, COALESCE(F.AY, G.AY) AS AY,
               COALESCE(F.K_ATL, G.K_ATL) AS K_ATL, COALESCE(F.K_CINS, G.K_CINS) AS K_CINS,
               COALESCE(F.K_MODEL, G.K_MODEL) AS K_MODEL, COALESCE(F.K_KOD, G.K_KOD) AS K_KOD,
               COALESCE(F.K_AD, G.K_AD) AS K_AD, F.K_YPORG, COALESCE(F.K_T4, G.K_T4) AS K_T4,
               COALESCE(F.K_T5, G.K_T5) AS K_T5,
               F.ARAC_ADET, F.ISEMRI_ADET, F.FATURA_ADET, F.IE_ISC, F.IE_YP, F.IE_YAG, F.BANKO_YP, F.BANKO_YAG,
               F.SATIS_CIRO, F.SATIS_ISK, F.IE_ISC_ISK, F.IE_YP_ISK, F.IE_YAG_ISK, F.BANKO_YP_ISK,
               G.ACIK_IE, G.GIRIS_IE_ADET, G.GIRIS_ARAC_ADET
          FROM FAT F
          FULL JOIN GIR G
            ON G.BAYI_KOD = F.BAYI_KOD AND G.YIL = F.YIL AND G.AY = F.AY
           -- Keys compared with their nulls as values; entries meet the lines without a part
           -- organisation (labour).
           AND COALESCE(G.K_ATL, -1) = COALESCE(F.K_ATL, -1) AND COALESCE(G.K_CINS, '') = COALESCE(F.K_CINS, '')
           AND COALESCE(G.K_MODEL, '') = COALESCE(F.K_MODEL, '') AND COALESCE(G.K_KOD, '') = COALESCE(F.K_KOD, '')
           AND COALESCE(G.K_YPORG, -1) = COALESCE(F.K_YPORG, -1)
           AND COALESCE(G.K_T4, -1) = COALESCE(F.K_T4, -1) AND COALESCE(G.K_T5, -1) = COALESCE(F.K_T5, -1)
         WHERE F.BAYI_KOD IS NOT NULL OR V_KIR > 0
    ),
    -- Parts purchase target: DONEM 1 to 12 are the automotive months, 13 to 24 the bus months.
    HED AS (
        SELECT H.BAYI_KOD, H.YIL::integer AS YIL,
               CASE WHEN V_AYLIK THEN (H.DONEM - 1) % 12 + 1 ELSE 0 END AS AY, sum(H.HEDEF_SI) AS ALIS_HEDEF
          FROM BAYIYPHEDEF H
         WHERE V_DIS
           AND (P_ORG_TIP IS NULL OR (H.DONEM - 1) / 12 + 1 = P_ORG_TIP)
           AND (P_YIL IS NULL OR H.YIL = P_YIL)
           AND (P_AY IS NULL OR (H.DONEM - 1) % 12 + 1 = P_AY)
           AND (P_BAYI IS NULL OR H.BAYI_KOD = P_BAYI)
           AND (P_TRH1 IS NULL OR make_date(H.YIL, (H.DONEM - 1) % 12 + 1, 1) >= date_trunc('month', P_TRH1))
           AND (V_SON IS NULL OR make_date(H.YIL, (H.DONEM - 1) % 12 + 1, 1) < V_SON)
         GROUP BY 1, 2, 3
    ),
    NET AS (
        SELECT G2.BAYI AS BAYI_KOD, G2.KEY1 AS YIL, CASE WHEN V_AYLIK THEN G2.KEY2 ELSE 0 END AS AY,
               sum(G2.NUM4) AS NET_ALIS
          FROM BAYILOG2 G2
         WHERE V_DIS AND G2.TIP = 'YP_HEDEF' AND G2.KEY2 BETWEEN 1 AND 12
           AND (P_ORG_TIP IS NULL OR G2.KEY3 = P_ORG_TIP)
           AND (P_YIL IS NULL OR G2.KEY1 = P_YIL)
           AND (P_AY IS NULL OR G2.KEY2 = P_AY)
           AND (P_BAYI IS NULL OR G2.BAYI = P_BAYI)
           AND (P_TRH1 IS NULL OR CASE WHEN G2.KEY2 BETWEEN 1 AND 12 THEN make_date(G2.KEY1, G2.KEY2, 1) END >= date_trunc('month', P_TRH1))
           AND (V_SON IS NULL OR CASE WHEN G2.KEY2 BETWEEN 1 AND 12 THEN make_date(G2.KEY1, G2.KEY2, 1) END < V_SON)
         GROUP BY 1, 2, 3
    ),
    STK AS (
        SELECT SS.SER_KOD AS BAYI_KOD, sum(SS.MIKTAR * SS.MALIYET) AS STOK_TUTAR
          FROM SERSTK SS
          LEFT JOIN STOK S ON S.STOK_KOD_NO = SS.STOK_KOD
         WHERE V_DIS AND SS.MIKTAR > 0 AND SS.MALIYET > 0
           AND (P_BAYI IS NULL OR SS.SER_KOD = P_BAYI)
           AND (P_ORG_TIP IS NULL OR (COALESCE(S.ORG_KOD, 0) & P_ORG_TIP) > 0)
           AND (COALESCE(P_MKAYNAK, 0) = 0 OR S.KAYNAK = 'T')
         GROUP BY 1
    ),
    OLU AS (
        SELECT G2.BAYI AS BAYI_KOD, G2.KEY1 AS YIL, sum(G2.NUM3 * G2.NUM5) AS OLU_TUTAR
          FROM BAYILOG2 G2
          LEFT JOIN STOK S ON S.STOK_KOD_NO = G2.KEY4
         WHERE V_DIS AND G2.TIP = 'OLU_STOK' AND G2.NUM3 > 0
           AND (P_BAYI IS NULL OR G2.BAYI = P_BAYI)
           AND (P_ORG_TIP IS NULL OR (COALESCE(S.ORG_KOD, 0) & P_ORG_TIP) > 0)
           AND (COALESCE(P_MKAYNAK, 0) = 0 OR S.KAYNAK = 'T')
         GROUP BY 1, 2
    ),
    DIS AS (
        SELECT B.BAYI AS BAYI_KOD, extract(year FROM B.FATARIH)::integer AS YIL,
               CASE WHEN V_AYLIK THEN extract(month FROM B.FATARIH)::integer ELSE 0 END AS AY,
               sum(B.GER_TUT) AS DIS_ALIM
          FROM BALIS B
          LEFT JOIN STOK S ON S.STOK_KOD_NO = B.STOK_KODU
         WHERE V_DIS AND B.TIP IN ('F', 'R') AND B.SAT_TIP = 'P' AND COALESCE(S.KAYNAK, '') <> 'T'
           AND (P_BAYI IS NULL OR B.BAYI = P_BAYI)
           AND (P_YIL IS NULL OR extract(year FROM B.FATARIH) = P_YIL)
           AND (P_AY IS NULL OR extract(month FROM B.FATARIH) = P_AY)
           AND (P_TRH1 IS NULL OR B.FATARIH >= P_TRH1)
           AND (V_SON IS NULL OR B.FATARIH < V_SON)
         GROUP BY 1, 2, 3
    ),
    GEL AS (
        SELECT V.SERVIS_KOD AS BAYI_KOD, count(*) AS GELMEYEN_ARAC
          FROM (SELECT E.SERVIS_KOD, E.SASI_NO, max(E.ARAC_GIRIS_TRH) AS SON
                  FROM ISEMRI E
                  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
                 WHERE V_DIS AND COALESCE(E.SASI_NO, '') <> ''
                   AND E.ARAC_GIRIS_TRH >= clock_timestamp() - C_GELMEYEN_UST * interval '1 day'
                   AND (P_BAYI IS NULL OR E.SERVIS_KOD = P_BAYI)
                   AND (P_ORG_TIP IS NULL OR M.ORG_TIP = P_ORG_TIP)
                   AND (P_MODELLER IS NULL OR M.MODEL = ANY (P_MODELLER))
                   AND (P_CINSLER IS NULL OR M.CINS = ANY (P_CINSLER))
                   AND (P_MODEL_YIL1 IS NULL OR E.ARAC_MODEL >= P_MODEL_YIL1)
                   AND (P_MODEL_YIL2 IS NULL OR E.ARAC_MODEL <= P_MODEL_YIL2)
                 GROUP BY 1, 2) V
         WHERE V.SON < clock_timestamp() - C_GELMEYEN_ALT * interval '1 day'
         GROUP BY 1
    ),
    R AS (
        SELECT J.*, HED.ALIS_HEDEF, NET.NET_ALIS, DIS.DIS_ALIM, STK.STOK_TUTAR, OLU.OLU_TUTAR, GEL.GELMEYEN_ARAC,
               S.SER_ADI2 AS S_ADI2, S.BOLGE AS S_BOLGE, S.SERVIS_VAR AS S_SERVIS_VAR, S.ARAC_SAT AS S_ARAC_SAT,
               S.TIP AS S_TIP, S.SAT_TIP AS S_SAT_TIP, S.ORG_TIP AS S_ORG_TIP, S.DURUM AS S_DURUM, S.KILIT_3 AS S_KILIT_3,
               -- The region of a row: the dashboard shows the dealer's, the field reports group by
               -- it on request (else 'ZZZ').
               CASE WHEN COALESCE(P_SAHA, 0) = 0 THEN NULL
                    WHEN COALESCE(P_BOLGEKIRILIM, 0) <> 0 THEN S.BOLGE ELSE 'ZZZ' END AS G_BOLGE
          FROM J
          JOIN SERVISLR S ON S.SER_KOD = J.BAYI_KOD
          LEFT JOIN HED ON HED.BAYI_KOD = J.BAYI_KOD AND HED.YIL = J.YIL AND HED.AY = J.AY
          LEFT JOIN NET ON NET.BAYI_KOD = J.BAYI_KOD AND NET.YIL = J.YIL AND NET.AY = J.AY
          LEFT JOIN DIS ON DIS.BAYI_KOD = J.BAYI_KOD AND DIS.YIL = J.YIL AND DIS.AY = J.AY
          LEFT JOIN STK ON STK.BAYI_KOD = J.BAYI_KOD
          LEFT JOIN OLU ON OLU.BAYI_KOD = J.BAYI_KOD AND OLU.YIL = J.YIL
          LEFT JOIN GEL ON GEL.BAYI_KOD = J.BAYI_KOD
         WHERE CASE WHEN COALESCE(P_SAHA, 0) = 0
                    THEN S.DURUM = '1' AND (P_ORG_TIP IS NULL OR (S.ORG_TIP & P_ORG_TIP) > 0)
                    ELSE (COALESCE(P_BOLGE, '') = '' OR S.BOLGE = P_BOLGE)
                         AND (COALESCE(P_KPI_AKTIF, 0) = 0 OR S.KILIT_3)
                         AND (COALESCE(P_BAYI_TIP, 0) = 0
                              OR (P_BAYI_TIP = 1 AND S.SERVIS_VAR AND COALESCE(S.ARAC_SAT, 0) = 0)
                              OR (P_BAYI_TIP = 2 AND S.SERVIS_VAR AND S.ARAC_SAT = 1))
               END
    )
    SELECT (CASE WHEN P_TUMBAYI = 1 THEN 'ZZZ' ELSE R.BAYI_KOD END)::varchar,
           max(R.S_ADI2)::varchar,
           COALESCE(R.G_BOLGE, max(R.S_BOLGE))::varchar,
           R.YIL, R.AY, R.K_ATL, R.K_CINS, R.K_MODEL, R.K_KOD, R.K_AD, R.K_YPORG,
           (CASE R.K_T4 WHEN 1 THEN 'Trafik' WHEN 2 THEN 'Kasko' WHEN 3 THEN 'Müşteri' ELSE CASE WHEN V_KIR = 2 THEN '-' END END)::varchar,
           (SELECT P.TEXT1 FROM PARAMLIST P WHERE P.KEY3 = '_SIGORTA' AND P.KEY1 = R.K_T5 ORDER BY P.PRM_ID LIMIT 1)::varchar,
           sum(R.ARAC_ADET)::bigint, sum(R.ISEMRI_ADET)::bigint, sum(R.FATURA_ADET)::bigint,
           sum(R.IE_ISC), sum(R.IE_YP), sum(R.IE_YAG), sum(R.BANKO_YP), sum(R.BANKO_YAG),
           sum(R.SATIS_CIRO), sum(R.SATIS_ISK), sum(R.IE_ISC_ISK), sum(R.IE_YP_ISK), sum(R.IE_YAG_ISK), sum(R.BANKO_YP_ISK),
           round(100 * COALESCE(sum(R.SATIS_ISK), 0) / (COALESCE(sum(R.SATIS_CIRO), 0) + COALESCE(sum(R.SATIS_ISK), 0) + 0.00001))::integer,
           sum(R.ALIS_HEDEF), sum(R.NET_ALIS), sum(R.DIS_ALIM), sum(R.STOK_TUTAR), sum(R.OLU_TUTAR),
           sum(R.ACIK_IE)::bigint, sum(R.GIRIS_IE_ADET)::bigint, sum(R.GIRIS_ARAC_ADET)::bigint, sum(R.GELMEYEN_ARAC)::bigint,
           bool_or(R.S_SERVIS_VAR), max(R.S_ARAC_SAT), max(R.S_TIP)::varchar, max(R.S_SAT_TIP)::varchar, max(R.S_ORG_TIP),
           max(R.S_DURUM)::varchar, bool_and(R.S_KILIT_3)
      FROM R
     GROUP BY 1, R.G_BOLGE, R.YIL, R.AY, R.K_ATL, R.K_CINS, R.K_MODEL, R.K_KOD, R.K_AD, R.K_YPORG, R.K_T4, R.K_T5
     ORDER BY 1, R.G_BOLGE, R.YIL, R.AY, R.K_ATL, R.K_CINS, R.K_MODEL, R.K_KOD;
END;
$$;
