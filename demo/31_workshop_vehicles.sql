-- schema: firm
-- The demo vehicles as the vehicle list shows them: each request status once (none, new
-- vehicle, first registration, pre-approved, sent up, warranty terms refreshed), one vehicle
-- with its model year missing, ERP numbers, private notes, and the service-campaign vehicles
-- of campaign 1 whose warranty ends within the campaign window.

WITH k AS (SELECT SASI_NO, row_number() OVER (ORDER BY SASI_NO) AS n FROM DEMO_VEHICLE_KEYS)
UPDATE ARAC A
   SET TALEP_STATU = (ARRAY[NULL, 1, 2, 5, 7, 9, 1, 2, NULL, NULL, NULL, NULL]::smallint[])[k.n],
       TALEP_TRH = CASE WHEN k.n BETWEEN 2 AND 8 THEN TIMESTAMP '2026-11-20 09:30' END,
       TALEP_BAYI = CASE WHEN k.n BETWEEN 2 AND 8 THEN A.BAYI_KOD END,
       SERI_NO = 'OT' || lpad(k.n::text, 6, '0'),
       ARC_MODEL_TRH = CASE WHEN k.n = 10 THEN NULL ELSE A.ARC_MODEL_TRH END
  FROM k
 WHERE A.SASE_NO = k.SASI_NO;

INSERT INTO ARACNOT (SASE_NO, INS_DATE, INS_USER, NOTLAR)
SELECT SASI_NO, TIMESTAMP '2026-10-05 14:00', 'demo', 'Müşteri sağ ön kapıda ses şikayeti bildirdi.'
FROM DEMO_VEHICLE_KEYS WHERE SASI_NO LIKE '%0101' OR SASI_NO LIKE '%0301'
ON CONFLICT DO NOTHING;

DELETE FROM MKAMPIEAY WHERE SNO = 1;
INSERT INTO MKAMPIEAY (SNO, SASE_NO, ONAY)
SELECT 1, SASI_NO, 1 FROM DEMO_VEHICLE_KEYS WHERE ORG_TIP = 1;
UPDATE ARAC SET GARANTI_BIT = date_trunc('day', clock_timestamp()) + interval '30 days'
 WHERE SASE_NO IN (SELECT SASI_NO FROM DEMO_VEHICLE_KEYS WHERE SASI_NO LIKE '%1KE00010_');
