-- schema: firm
-- The latest work order per chassis by workshop, which the service customer reports list.
-- The rule is the workshop's VW_SON_ISEMRI2 (workshop/sql/40_technical_campaigns.sql): the
-- newest entry date ARAC_GIRIS_TRH, ties to the higher work-order number, cancelled orders
-- (IPTAL = 'E') left out, chassis numbers that are empty left out. The same columns in the
-- same order as VW_SON_ISEMRI2.
--   VW_SON_ISEMRI     every workshop (VW_SON_ISEMRI2 itself);
--   VW_SON_ISEMRI_MK  the mechanical workshop: work orders of any type but 'H';
--   VW_SON_ISEMRI_KB  the body and paint shop: work orders of type 'H'.
-- A chassis whose latest work order overall is a body-shop one still has its latest
-- mechanical work order in VW_SON_ISEMRI_MK, and the other way round.
CREATE OR REPLACE VIEW VW_SON_ISEMRI AS
SELECT o.SASI_NO, o.SERVIS_KOD, o.IS_EMRI_NO, o.CARI_KOD, o.PLAKA_NO, o.ARAC_GIRIS_TRH,
       o.ARAC_TIP, o.ARAC_MODEL, o.KM, o.TESLIM_TRH, o.IE_TIP, o.TESLIM_EDEN,
       o.MUSTALIM_1, o.MUSTALIM_2, o.MUSTALIM_3
FROM VW_SON_ISEMRI2 o;

CREATE OR REPLACE VIEW VW_SON_ISEMRI_MK AS
SELECT DISTINCT ON (e.SASI_NO)
       e.SASI_NO, e.SERVIS_KOD, e.IS_EMRI_NO, e.CARI_KOD, e.PLAKA_NO, e.ARAC_GIRIS_TRH,
       e.ARAC_TIP, e.ARAC_MODEL, e.KM, e.TESLIM_TRH, e.IE_TIP, e.TESLIM_EDEN,
       e.MUSTALIM_1, e.MUSTALIM_2, e.MUSTALIM_3
FROM ISEMRI e
WHERE e.SASI_NO IS NOT NULL AND e.SASI_NO <> '' AND COALESCE(e.IPTAL, 'H') <> 'E'
  AND COALESCE(e.IE_TIP, '') <> 'H'
ORDER BY e.SASI_NO, e.ARAC_GIRIS_TRH DESC NULLS LAST, e.IS_EMRI_NO DESC;

CREATE OR REPLACE VIEW VW_SON_ISEMRI_KB AS
SELECT DISTINCT ON (e.SASI_NO)
       e.SASI_NO, e.SERVIS_KOD, e.IS_EMRI_NO, e.CARI_KOD, e.PLAKA_NO, e.ARAC_GIRIS_TRH,
       e.ARAC_TIP, e.ARAC_MODEL, e.KM, e.TESLIM_TRH, e.IE_TIP, e.TESLIM_EDEN,
       e.MUSTALIM_1, e.MUSTALIM_2, e.MUSTALIM_3
FROM ISEMRI e
WHERE e.SASI_NO IS NOT NULL AND e.SASI_NO <> '' AND e.IE_TIP = 'H' AND COALESCE(e.IPTAL, 'H') <> 'E'
ORDER BY e.SASI_NO, e.ARAC_GIRIS_TRH DESC NULLS LAST, e.IS_EMRI_NO DESC;

-- Which work orders count as a workshop visit in the service customer reports: not
-- cancelled, not of the excluded work-order type (pre-delivery inspection 'P', done before
-- the sale) and not at the excluded dealer code (headquarters' own workshop account). The
-- two exclusions are one setting each: the row of SERVISZIYARETAYAR when there is one (a
-- null there excludes nothing), else the defaults '0000600161' and 'P'.
CREATE TABLE IF NOT EXISTS SERVISZIYARETAYAR (
    ID           smallint PRIMARY KEY DEFAULT 1 CHECK (ID = 1),
    HARIC_BAYI   varchar(11) DEFAULT '0000600161',
    HARIC_IE_TIP varchar(1) DEFAULT 'P'
);

-- Every visit test reads this view instead of ISEMRI, so the rule stands in one place.
CREATE OR REPLACE VIEW VW_SERVIS_ZIYARET AS
SELECT e.SERVIS_KOD, e.IS_EMRI_NO, e.SASI_NO, e.ARAC_GIRIS_TRH, e.IE_TIP, e.KAMPIE_NO, e.KM
FROM ISEMRI e
CROSS JOIN (SELECT CASE WHEN z.ID IS NULL THEN '0000600161' ELSE z.HARIC_BAYI END AS HARIC_BAYI,
                   CASE WHEN z.ID IS NULL THEN 'P' ELSE z.HARIC_IE_TIP END AS HARIC_IE_TIP
              FROM (SELECT 1) AS one LEFT JOIN SERVISZIYARETAYAR z ON z.ID = 1) s
WHERE COALESCE(e.IPTAL, 'H') <> 'E'
  AND e.SASI_NO IS NOT NULL AND e.SASI_NO <> ''
  AND (s.HARIC_BAYI IS NULL OR e.SERVIS_KOD IS DISTINCT FROM s.HARIC_BAYI)
  AND (s.HARIC_IE_TIP IS NULL OR COALESCE(e.IE_TIP, '') <> s.HARIC_IE_TIP);

-- Per chassis: the number of visits GIRIS_ADET (a visit is one dealer and one entry day,
-- however many work orders were opened that day) and the first visit ILKGELIS.
CREATE OR REPLACE VIEW VW_SERVISFREKANS3 AS
SELECT v.SASI_NO,
       CAST(COUNT(DISTINCT (v.SERVIS_KOD, CAST(v.ARAC_GIRIS_TRH AS date))) AS integer) AS GIRIS_ADET,
       MIN(v.ARAC_GIRIS_TRH) AS ILKGELIS
FROM VW_SERVIS_ZIYARET v
WHERE v.ARAC_GIRIS_TRH IS NOT NULL
GROUP BY v.SASI_NO;

-- Per chassis the dealer it visited most (visits counted as above) with that count; on a tie
-- the dealer of the more recent visit, then the smaller dealer code.
CREATE OR REPLACE VIEW VW_SERVISFREKANS_BY_MAXGIRIS AS
SELECT DISTINCT ON (d.SASI_NO) d.SASI_NO, d.SERVIS_KOD, d.GIRIS_ADET
FROM (SELECT v.SASI_NO, v.SERVIS_KOD,
             CAST(COUNT(DISTINCT CAST(v.ARAC_GIRIS_TRH AS date)) AS integer) AS GIRIS_ADET,
             MAX(v.ARAC_GIRIS_TRH) AS SONGELIS
        FROM VW_SERVIS_ZIYARET v
       WHERE v.ARAC_GIRIS_TRH IS NOT NULL
       GROUP BY v.SASI_NO, v.SERVIS_KOD) d
ORDER BY d.SASI_NO, d.GIRIS_ADET DESC, d.SONGELIS DESC, d.SERVIS_KOD;
