-- schema: firm
-- Technical campaigns: the campaign number counter that never falls below the largest stored
-- number, the customer columns the follow-up copies from the dealers' customers, and the
-- latest work order per chassis that the follow-up's bulk update reads.

-- Campaign numbers: drawn under the counter row's lock, and lifted to the largest stored
-- DOC_NO + 1 first, so numbers typed or loaded before the counter existed are never reused.
-- Runs as the numbering's guard, the only writer of the counters.
CREATE OR REPLACE FUNCTION SP_NEW_KAMPDOC() RETURNS TABLE (YENINO integer) LANGUAGE sql AS $$
    SELECT NEXT_NUMBER_ABOVE('KAMPDOC', (SELECT COALESCE(MAX(DOC_NO), 0) FROM KAMPDOC));
$$;
CALL SP_OWN_NUMBERING('SP_NEW_KAMPDOC()', 'KAMPDOC');

-- The latest work order of each chassis: the newest service entry (ARAC_GIRIS_TRH), ties
-- broken by the higher work-order number. Cancelled orders (IPTAL = 'E') do not count: the
-- vehicle did not really come in, and their customer data are often left incomplete.
-- The columns after ARAC_GIRIS_TRH serve the service customer reports (model code and year
-- text, kilometres, delivery, type, who delivered, the customer's complaints); new columns
-- go at the end so CREATE OR REPLACE keeps working on installed databases.
CREATE OR REPLACE VIEW VW_SON_ISEMRI2 AS
SELECT DISTINCT ON (e.SASI_NO)
       e.SASI_NO, e.SERVIS_KOD, e.IS_EMRI_NO, e.CARI_KOD, e.PLAKA_NO, e.ARAC_GIRIS_TRH,
       e.ARAC_TIP, e.ARAC_MODEL, e.KM, e.TESLIM_TRH, e.IE_TIP, e.TESLIM_EDEN,
       e.MUSTALIM_1, e.MUSTALIM_2, e.MUSTALIM_3
FROM ISEMRI e
WHERE e.SASI_NO IS NOT NULL AND e.SASI_NO <> '' AND COALESCE(e.IPTAL, 'H') <> 'E'
ORDER BY e.SASI_NO, e.ARAC_GIRIS_TRH DESC NULLS LAST, e.IS_EMRI_NO DESC;
