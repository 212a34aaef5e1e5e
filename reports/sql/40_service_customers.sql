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
