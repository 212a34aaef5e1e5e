-- schema: firm
-- The dealers' gross profit by business line ("Bayi KPI"), the dealer performance figures of
-- the performance report, and the dealers' latest vehicle purchase per chassis.

-- The latest purchase of each chassis from headquarters' vehicle sale invoices: its date and
-- the amount the dealer paid (gross amount less the discount).
CREATE OR REPLACE VIEW VW_AALIS AS
SELECT DISTINCT ON (A.SASE_NO) A.SASE_NO, A.CARIKOD, A.FATARIH, A.SATIS_NO,
       COALESCE(A.BRUTTUT, 0) - COALESCE(A.INR_YUZD, 0) AS ALIS_TUTAR
  FROM ASATIS A
 WHERE COALESCE(A.SASE_NO, '') <> '' AND COALESCE(A.TIP, 'F') IN ('F', 'R')
 ORDER BY A.SASE_NO, A.FATARIH DESC NULLS LAST, A.SATIS_NO DESC;

-- Gross profit per dealer and year, eight lines (ID, TANIM): vehicle sales against the latest
-- purchase of the chassis; headquarters parts and labour of the mechanical and the body shop;
-- parts from other sources; parts and labour on vehicles of no organisation ("Yabancı Araç").
-- The lines are a partition: a workshop line of a vehicle without model organisation counts
-- only in 7 or 8. Costs are the quantity times the dealer's stock cost (SERSTK.MALIYET);
-- counter sales are not part of these figures. Arguments null: no filter; P_TRH2 counts whole.
CREATE OR REPLACE FUNCTION SP_GET_BAYIBRUTKAR(P_ORG_TIP integer, P_TRH1 timestamp, P_TRH2 timestamp,
                                              P_BAYI varchar, P_BOLGE varchar, P_BAYI_TIP integer)
RETURNS TABLE (BAYI_KOD varchar, SER_ADI2 varchar, BOLGE varchar, BAYI_TIP varchar, ORG_TIP smallint,
               SER_TIP varchar, SAT_TIP varchar, FAT_YIL integer, FAT_AY integer, ID integer, TANIM varchar,
               ADET bigint, SATIS_CIRO double precision, SATIS_MALIYET double precision, BRUT_KAR double precision)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    -- The dealers' programs upload every invoice under the firm period 2008.
    C_FIRMA_DONEM constant smallint := 2008;
    V_SON timestamp := CASE WHEN P_TRH2 IS NULL THEN NULL ELSE date_trunc('day', P_TRH2) + interval '1 day' END;
BEGIN
    RETURN QUERY
    WITH
    L AS (
        SELECT F.BAYI_KOD AS BAYI, F.TARIH, D.PARCA_ISCILIK::varchar AS SAT_TIP, D.PI_KOD::varchar AS PI_KOD,
               D.GER_TUT, D.MIKTAR, E.IE_TIP, COALESCE(M.ORG_TIP, 0) AS ORG
          FROM SERFATDT D
          JOIN SERFAT F ON F.BAYI_KOD = D.BAYI_KOD AND F.SATIS_NO = D.SATIS_NO AND F.FYILI = D.FYILI
          LEFT JOIN ISEMRI E ON E.SERVIS_KOD = D.BAYI_KOD AND E.IS_EMRI_NO = D.IENO
          LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
         WHERE F.FYILI = C_FIRMA_DONEM AND COALESCE(F.FAT_TUR, '') <> 'R' AND COALESCE(D.PI_KOD, '') <> ''
        UNION ALL
        SELECT F.BAYI_KOD, F.TARIH, XD.TIP::varchar, XD.PI_KOD::varchar,
               COALESCE(XD.MER_FYT, 0) * COALESCE(CASE WHEN XD.TIP = 'P' THEN XD.MER_KBL_ADET ELSE XD.MIKTAR END, 0),
               CASE WHEN XD.TIP = 'P' THEN XD.MER_KBL_ADET ELSE XD.MIKTAR END, E.IE_TIP, COALESCE(M.ORG_TIP, 0)
          FROM SERFAT F
          JOIN MKAMPEXM X ON X.EX_NO = F.EXTRE_NO
          JOIN MKAMPEXD XD ON XD.EX_NO = X.EX_NO
          LEFT JOIN ISEMRI E ON E.SERVIS_KOD = X.EX_BAYI AND E.IS_EMRI_NO = XD.ISEMRI
          LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
         WHERE F.FYILI = C_FIRMA_DONEM AND F.FAT_TUR = 'R' AND COALESCE(XD.PI_KOD, '') <> ''
    ),
    W AS (
        SELECT L.BAYI, extract(year FROM L.TARIH)::integer AS YIL, L.SAT_TIP, L.ORG,
               CASE WHEN L.IE_TIP = 'H' THEN 2 ELSE 1 END AS ATL, S.KAYNAK, S.ORG_KOD,
               L.GER_TUT, CASE WHEN L.SAT_TIP IN ('P', 'F') THEN COALESCE(L.MIKTAR, 0) * SS.MALIYET END AS MALIYET
          FROM L
          LEFT JOIN STOK S ON L.SAT_TIP IN ('P', 'F') AND S.STOK_KOD_NO = L.PI_KOD
          LEFT JOIN SERSTK SS ON L.SAT_TIP IN ('P', 'F') AND SS.SER_KOD = L.BAYI AND SS.STOK_KOD = L.PI_KOD
         WHERE (P_ORG_TIP IS NULL OR L.ORG = P_ORG_TIP OR L.ORG = 0)
           AND (P_BAYI IS NULL OR L.BAYI = P_BAYI)
           AND (P_TRH1 IS NULL OR L.TARIH >= P_TRH1)
           AND (V_SON IS NULL OR L.TARIH < V_SON)
    ),
    K AS (
        SELECT W.BAYI, W.YIL,
               CASE WHEN W.ORG = 0 THEN CASE WHEN W.SAT_TIP = 'I' THEN 8 WHEN W.SAT_TIP IN ('P', 'F') THEN 7 END
                    WHEN W.SAT_TIP = 'I' THEN CASE W.ATL WHEN 1 THEN 4 ELSE 5 END
                    WHEN W.SAT_TIP IN ('P', 'F') AND W.KAYNAK = 'T'
                         AND (P_ORG_TIP IS NULL OR (COALESCE(W.ORG_KOD, 0) & P_ORG_TIP) > 0)
                         THEN CASE W.ATL WHEN 1 THEN 2 ELSE 3 END
                    WHEN W.SAT_TIP IN ('P', 'F') AND COALESCE(W.KAYNAK, '') <> 'T' THEN 6 END AS ID,
               W.GER_TUT, W.MALIYET
          FROM W
    ),
    SAT AS (
        SELECT B.BAYI, extract(year FROM B.FATARIH)::integer AS YIL, 1 AS ID, count(*) AS ADET,
               sum(COALESCE(B.BRUTTUT, 0) - COALESCE(B.INR_YUZD, 0)) AS CIRO, sum(V.ALIS_TUTAR) AS MALIYET
          FROM BASATIS B
          LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = B.MODEL_KOD
          LEFT JOIN VW_AALIS V ON V.SASE_NO = B.SASE_NO
         WHERE COALESCE(B.BBS, 'K') IN ('K', 'F') AND B.TERSKAYIT IS NULL AND B.TIP IN ('F', 'R')
           AND (P_ORG_TIP IS NULL OR M.ORG_TIP = P_ORG_TIP)
           AND (P_BAYI IS NULL OR B.BAYI = P_BAYI)
           AND (P_TRH1 IS NULL OR B.FATARIH >= P_TRH1)
           AND (V_SON IS NULL OR B.FATARIH < V_SON)
         GROUP BY 1, 2
    ),
    ALLL AS (
        SELECT SAT.BAYI, SAT.YIL, SAT.ID, SAT.ADET, SAT.CIRO, SAT.MALIYET FROM SAT
        UNION ALL
        SELECT K.BAYI, K.YIL, K.ID, count(*), sum(K.GER_TUT), sum(K.MALIYET) FROM K WHERE K.ID IS NOT NULL GROUP BY 1, 2, 3
    )
    SELECT A.BAYI::varchar, S.SER_ADI2::varchar, S.BOLGE::varchar,
           (CASE WHEN S.SERVIS_VAR AND S.ARAC_SAT = 1 THEN '3S' WHEN S.SERVIS_VAR THEN '2S' END)::varchar,
           S.ORG_TIP, S.TIP::varchar, S.SAT_TIP::varchar, A.YIL, 0,
           A.ID,
           (CASE A.ID WHEN 1 THEN 'Araç Satış' WHEN 2 THEN 'Servis, Norva YP Mekanik Atölye'
                      WHEN 3 THEN 'Servis, Norva YP Kaporta / Boya Atölye' WHEN 4 THEN 'Servis, İşçilik Mekanik Atölye'
                      WHEN 5 THEN 'Servis, İşçilik Kaporta / Boya Atölye' WHEN 6 THEN 'Servis, Harici YP'
                      WHEN 7 THEN 'Yabancı Araç YP' ELSE 'Yabancı Araç İşçilik' END)::varchar,
           A.ADET::bigint, A.CIRO, A.MALIYET, COALESCE(A.CIRO, 0) - COALESCE(A.MALIYET, 0)
      FROM ALLL A
      JOIN SERVISLR S ON S.SER_KOD = A.BAYI
     WHERE S.DURUM = '1'
       AND (COALESCE(P_BOLGE, '') = '' OR S.BOLGE = P_BOLGE)
       AND (P_ORG_TIP IS NULL OR (S.ORG_TIP & P_ORG_TIP) > 0)
       AND (COALESCE(P_BAYI_TIP, 0) = 0
            OR (P_BAYI_TIP = 1 AND S.SERVIS_VAR AND COALESCE(S.ARAC_SAT, 0) = 0)
            OR (P_BAYI_TIP = 2 AND S.SERVIS_VAR AND S.ARAC_SAT = 1))
     ORDER BY A.BAYI, A.YIL, A.ID;
END;
$$;

-- The performance figures per active dealer of the organisation (mask) for a year (null: all)
-- and the months P_AY to P_AY2 (null: 1 and 12), counted over the work orders of vehicles of
-- the organisation entered in that time:
--   IE_ADET work orders, IE_ARAC_ADET distinct chassis, GRN_ARAC_ADET distinct chassis entered
--   before their warranty ended, GRN_ISLEM_ADET warranty work orders (type 'G'), IE_ADET_MUS /
--   IE_ADET_GRN / IE_ADET_PDI work orders of customers, warranty and pre-delivery ('P');
--   SRV_BULTEN_ADET the work orders on the dealer's campaign statements of the time (service
--   bulletins), SRV_BULTEN_YP_TUTAR their part lines at the manufacturer's price, SB_IPTAL_ADET
--   campaign work orders cancelled, KAMP_BAYI the statements;
--   YP_ALIS_OB the dealer's purchases of headquarters parts (BALIS, source 'T', parts of the
--   organisation), CL_YPTUT the part lines of its warranty invoices ('G', 'K'), MUS_ODE the
--   lines of its customer invoices; STR_ANKET_ADET the service telephone surveys made.
CREATE OR REPLACE FUNCTION SP_GET_BAYIPERFORMANS(P_ORG_TIP integer, P_YIL integer, P_AY integer, P_AY2 integer)
RETURNS TABLE (SER_KOD varchar, SER_ADI varchar, SER_ADI2 varchar, ARAC_GRP smallint, ORG_TIP smallint,
               SERVIS_KOD varchar, YIL integer, AY integer, BAYI_KOD varchar,
               IE_ADET bigint, IE_ARAC_ADET bigint, GRN_ARAC_ADET bigint, GRN_ISLEM_ADET bigint,
               IE_ADET_MUS bigint, IE_ADET_GRN bigint, IE_ADET_PDI bigint,
               SRV_BULTEN_ADET bigint, YP_ALIS_OB double precision, CL_YPTUT double precision,
               SRV_BULTEN_YP_TUTAR double precision, SB_IPTAL_ADET bigint, STR_ANKET_ADET bigint,
               MUS_ODE double precision, KAMP_BAYI bigint)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    C_FIRMA_DONEM constant smallint := 2008;
    V_AY1 integer := COALESCE(P_AY, 1);
    V_AY2 integer := COALESCE(P_AY2, 12);
BEGIN
    RETURN QUERY
    WITH
    IE AS (
        SELECT E.SERVIS_KOD AS BAYI, count(*) AS IE_ADET, count(DISTINCT E.SASI_NO) AS IE_ARAC_ADET,
               count(DISTINCT E.SASI_NO) FILTER (WHERE E.ARAC_GIRIS_TRH <= A.GARANTI_BIT) AS GRN_ARAC_ADET,
               count(*) FILTER (WHERE E.IE_TIP = 'G') AS GRN_ISLEM_ADET,
               count(*) FILTER (WHERE COALESCE(E.IE_TIP, '') NOT IN ('G', 'P')) AS IE_ADET_MUS,
               count(*) FILTER (WHERE E.IE_TIP = 'G') AS IE_ADET_GRN,
               count(*) FILTER (WHERE E.IE_TIP = 'P') AS IE_ADET_PDI,
               count(*) FILTER (WHERE COALESCE(E.KAMPANYA, 0) > 0 AND E.IPTAL = 'E') AS SB_IPTAL_ADET
          FROM ISEMRI E
          LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
          LEFT JOIN ARAC A ON A.SASE_NO = E.SASI_NO
         WHERE (P_ORG_TIP IS NULL OR M.ORG_TIP = P_ORG_TIP)
           AND (P_YIL IS NULL OR extract(year FROM E.ARAC_GIRIS_TRH) = P_YIL)
           AND extract(month FROM E.ARAC_GIRIS_TRH) BETWEEN V_AY1 AND V_AY2
         GROUP BY 1
    ),
    SB AS (
        SELECT X.EX_BAYI AS BAYI, count(DISTINCT XD.ISEMRI) AS SRV_BULTEN_ADET,
               sum(CASE WHEN XD.TIP = 'P' THEN COALESCE(XD.MER_FYT, 0) * COALESCE(XD.MIKTAR, 0) END) AS SRV_BULTEN_YP_TUTAR,
               count(DISTINCT X.EX_NO) AS KAMP_BAYI
          FROM MKAMPEXM X
          JOIN MKAMPEXD XD ON XD.EX_NO = X.EX_NO
         WHERE (P_ORG_TIP IS NULL OR X.EX_ORGTIP = P_ORG_TIP)
           AND (P_YIL IS NULL OR extract(year FROM X.EX_TARIH) = P_YIL)
           AND extract(month FROM X.EX_TARIH) BETWEEN V_AY1 AND V_AY2
         GROUP BY 1
    ),
    YP AS (
        SELECT B.BAYI, sum(B.GER_TUT) AS YP_ALIS_OB
          FROM BALIS B
          JOIN STOK S ON S.STOK_KOD_NO = B.STOK_KODU
         WHERE B.TIP IN ('F', 'R') AND B.SAT_TIP = 'P' AND S.KAYNAK = 'T'
           AND (P_ORG_TIP IS NULL OR (COALESCE(S.ORG_KOD, 0) & P_ORG_TIP) > 0)
           AND (P_YIL IS NULL OR extract(year FROM B.FATARIH) = P_YIL)
           AND extract(month FROM B.FATARIH) BETWEEN V_AY1 AND V_AY2
         GROUP BY 1
    ),
    FT AS (
        SELECT F.BAYI_KOD AS BAYI,
               sum(D.GER_TUT) FILTER (WHERE F.FAT_TUR IN ('G', 'K') AND D.PARCA_ISCILIK = 'P') AS CL_YPTUT,
               sum(D.GER_TUT) FILTER (WHERE COALESCE(F.FAT_TUR, '') NOT IN ('E', 'G', 'K', 'R')) AS MUS_ODE
          FROM SERFATDT D
          JOIN SERFAT F ON F.BAYI_KOD = D.BAYI_KOD AND F.SATIS_NO = D.SATIS_NO AND F.FYILI = D.FYILI
         WHERE F.FYILI = C_FIRMA_DONEM
           AND (P_YIL IS NULL OR extract(year FROM F.TARIH) = P_YIL)
           AND extract(month FROM F.TARIH) BETWEEN V_AY1 AND V_AY2
         GROUP BY 1
    ),
    AN AS (
        SELECT T.BAYI_KOD AS BAYI, count(*) AS STR_ANKET_ADET
          FROM SRTELRAP T
         WHERE (P_YIL IS NULL OR extract(year FROM T.ARAMA_TRH) = P_YIL)
           AND extract(month FROM T.ARAMA_TRH) BETWEEN V_AY1 AND V_AY2
         GROUP BY 1
    )
    SELECT S.SER_KOD::varchar, S.SER_ADI::varchar, S.SER_ADI2::varchar, S.ARAC_GRP, S.ORG_TIP, S.SER_KOD::varchar,
           P_YIL, V_AY1, S.SER_KOD::varchar,
           COALESCE(IE.IE_ADET, 0), COALESCE(IE.IE_ARAC_ADET, 0), COALESCE(IE.GRN_ARAC_ADET, 0),
           COALESCE(IE.GRN_ISLEM_ADET, 0), COALESCE(IE.IE_ADET_MUS, 0), COALESCE(IE.IE_ADET_GRN, 0),
           COALESCE(IE.IE_ADET_PDI, 0), COALESCE(SB.SRV_BULTEN_ADET, 0), COALESCE(YP.YP_ALIS_OB, 0),
           COALESCE(FT.CL_YPTUT, 0), COALESCE(SB.SRV_BULTEN_YP_TUTAR, 0), COALESCE(IE.SB_IPTAL_ADET, 0),
           COALESCE(AN.STR_ANKET_ADET, 0), COALESCE(FT.MUS_ODE, 0), COALESCE(SB.KAMP_BAYI, 0)
      FROM SERVISLR S
      LEFT JOIN IE ON IE.BAYI = S.SER_KOD
      LEFT JOIN SB ON SB.BAYI = S.SER_KOD
      LEFT JOIN YP ON YP.BAYI = S.SER_KOD
      LEFT JOIN FT ON FT.BAYI = S.SER_KOD
      LEFT JOIN AN ON AN.BAYI = S.SER_KOD
     WHERE S.DURUM = '1' AND (P_ORG_TIP IS NULL OR (S.ORG_TIP & P_ORG_TIP) > 0)
     ORDER BY S.SER_KOD;
END;
$$;
