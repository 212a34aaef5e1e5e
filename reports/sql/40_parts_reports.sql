-- schema: firm
-- What the spare-parts reports read beyond the other subsystems' tables: the planned cargo
-- days per region, the weeks of a call campaign and the lost-sale view.

-- Planned cargo days from headquarters to the dealers of one region (BOLGE_KOD of SERVISLR).
CREATE TABLE IF NOT EXISTS KARGOTG (
    TRF_KOD   varchar(11) PRIMARY KEY,
    KARGO_GUN double precision
);

-- p_adet calendar weeks (Monday to Sunday) from the ISO week p_ilk of p_yil on: the week's
-- number in its own year and its first and last day.
CREATE OR REPLACE FUNCTION FN_WEEKS(p_yil integer, p_ilk integer, p_adet integer)
RETURNS TABLE (wn integer, begdate timestamp(3), enddate timestamp(3))
LANGUAGE sql IMMUTABLE AS $$
    SELECT EXTRACT(WEEK FROM d)::integer, d::timestamp(3), (d + 6)::timestamp(3)
    FROM (SELECT (date_trunc('week', make_date(p_yil, 1, 4)::timestamp)::date + (p_ilk - 1) * 7 + g * 7) AS d
          FROM generate_series(0, GREATEST(p_adet, 0) - 1) AS g) w
    ORDER BY d;
$$;

-- Lost sales: every line of a dealer's order-preparation query of headquarters' stock
-- (STOKMREQMULTI; its BILGI1 is the order's key, SIP_KOD of BAYIYPSP once transferred) whose
-- part was not ordered on that order at all or in a smaller quantity. Ordered quantity and
-- order total come from the order's lines in BAYIYPSP, the back-order quantity from the
-- dealer's back orders of that ERP offer (BAYIYPBO), the invoice from the headquarters invoice
-- lines of that offer and part (BAYIYPSPB), the stock at the query from the ERP's stock
-- answer for the part (STOKMIK), else the part master.
CREATE OR REPLACE VIEW VW_LOSTSALERAPOR AS
SELECT Q.BAYI_KOD, S.SER_ADI2 AS SER_ADI, 'M'::varchar(1) AS REQ_TIP, Q.ORG_TIP::varchar(2) AS SOR_TIP,
       COALESCE(O.SIP_KOD, Q.BILGI1) AS SIP_NO, Q.REQ_DATE AS TRH,
       COALESCE(O.TARIH, H.TARIH) AS SIP_TARIH, COALESCE(O.SAP_SIPNO, H.SAP_SIPNO) AS SAP_TEKLIFNO,
       Q.KOD AS STOK_KOD, K.STOK_ADI_TR, Q.SIP AS SOR_MIK,
       COALESCE((SELECT M.MIKTAR FROM STOKMIK M WHERE M.ARANAN_KOD = Q.KOD AND M.STOK_KOD = Q.KOD
                  AND M.ORG_TIP = Q.ORG_TIP ORDER BY M.GUN_TRH DESC NULLS LAST LIMIT 1)::double precision,
                K.MIKTAR) AS STOK_MEVCUT,
       COALESCE(O.SIP_MIK, 0) AS SIP_MIK, Q.SIP - COALESCE(O.SIP_MIK, 0) AS FARK,
       (SELECT SUM(B.ERFMG) FROM BAYIYPBO B WHERE B.KUNNR = Q.BAYI_KOD AND B.MATNR = Q.KOD
         AND B.KDAUF = O.SAP_SIPNO) AS BO_MIK,
       (SELECT SUM(T.MIKTAR) FROM BAYIYPSP T WHERE T.BAYI_KOD = Q.BAYI_KOD AND T.SIP_KOD = Q.BILGI1) AS SIP_TOPLAM,
       K.ORG_KOD AS YP_ORG, S.ORG_TIP AS SER_ORG,
       (SELECT MIN(F.FAT_NO) FROM BAYIYPSPB F WHERE F.TEK_NO = O.SAP_SIPNO AND F.STOK_KOD = Q.KOD) AS FAT_NO
  FROM STOKMREQMULTI Q
  LEFT JOIN SERVISLR S ON S.SER_KOD = Q.BAYI_KOD
  -- One part row per queried line: a code on several rows takes the one of the dealer's
  -- organisation, else the first.
  LEFT JOIN LATERAL (SELECT K1.STOK_ADI_TR, K1.MIKTAR, K1.ORG_KOD FROM STOK K1
                      WHERE K1.STOK_KOD_NO = Q.KOD
                      ORDER BY (COALESCE(K1.ORG_KOD, 0) & COALESCE(S.ORG_TIP, 0)::integer) <> 0 DESC, K1.STOK_NO
                      LIMIT 1) K ON true
  -- The part's lines in the order the query was made for ...
  LEFT JOIN LATERAL (SELECT MIN(P.SIP_KOD) AS SIP_KOD, MIN(P.TARIH) AS TARIH, MIN(P.SAP_SIPNO) AS SAP_SIPNO,
                            SUM(P.MIKTAR) AS SIP_MIK
                       FROM BAYIYPSP P
                      WHERE P.BAYI_KOD = Q.BAYI_KOD AND P.SIP_KOD = Q.BILGI1 AND P.STOK_KOD = Q.KOD) O ON true
  -- ... and that order itself, for a part that never made it into the order.
  LEFT JOIN LATERAL (SELECT MIN(P.TARIH) AS TARIH, MIN(P.SAP_SIPNO) AS SAP_SIPNO
                       FROM BAYIYPSP P
                      WHERE P.BAYI_KOD = Q.BAYI_KOD AND P.SIP_KOD = Q.BILGI1) H ON true
 WHERE COALESCE(Q.SIP, 0) > COALESCE(O.SIP_MIK, 0);
