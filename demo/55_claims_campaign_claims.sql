-- schema: firm
-- Demo of the campaign claims to the manufacturer: two technical campaigns whose done rows
-- belong to the two recipients (1 'NORVA FABRIKA' for the automotive bulletin, 2 'QUVAR' for
-- the bus bulletin). Of each, two rows are already in a campaign work list (51 and 52) and
-- two wait for one; one automotive row has no recipient, so a preparation leaves it out and
-- counts it, and one row of each bulletin is not done yet and is not listed.

INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, TARIH, BITTRH, AKTIF, TIP, ORG_TIP, YAZI, CL_CL_ALICI, CL_CL_ORDERNO) VALUES
    (7601, 'TK-2026-03', TIMESTAMP '2026-05-15', TIMESTAMP '2027-05-15', 'E', 'K', 1,
     'Yakıt pompası rölesi değiştirilecek.', 1, 'TK202603'),
    (7602, 'TK-2026-04', TIMESTAMP '2026-06-10', TIMESTAMP '2027-06-10', 'E', 'K', 2,
     'Arka kapı hava silindiri kontrol edilecek.', 2, 'TK202604')
ON CONFLICT DO NOTHING;

INSERT INTO CCLAIMEXM (EX_NO, EX_YER, EX_TIP, EX_TARIH, EX_DONEM, EX_STATU) VALUES
    (51, 1, 2, DATE '2026-07-01', 'KMP0002', 10),
    (52, 2, 2, DATE '2026-07-02', 'QVR-K001', 10)
ON CONFLICT DO NOTHING;

-- Per chassis: done or not, the recipient and the work list.
INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI, YAP_BAYI, YAP_IENO, YAP_TRH, YAP_KM, PLAKA_NO, CL_CL_STATU, CL_CL_ALICI,
                      CL_CL_EXNO, CL_CL_ORDERNO)
SELECT CASE WHEN k.ORG_TIP = 1 THEN 7601 ELSE 7602 END, k.SASI_NO, v.yapildi,
       CASE WHEN v.yapildi = 1 THEN k.BAYI_KOD END, CASE WHEN v.yapildi = 1 THEN k.IS_EMRI_NO END,
       CASE WHEN v.yapildi = 1 THEN v.trh END, CASE WHEN v.yapildi = 1 THEN v.km END, k.PLAKA_NO,
       CASE WHEN v.liste IS NOT NULL THEN 1 END, v.alici, v.liste,
       CASE WHEN v.yapildi = 1 THEN CASE WHEN k.ORG_TIP = 1 THEN 'TK202603' ELSE 'TK202604' END END
FROM DEMO_VEHICLE_KEYS k
JOIN (VALUES
    ('NMTAU1001KE000101', 1, 1, 51, TIMESTAMP '2026-06-02 09:30', 21400.0),
    ('NMTAU1001KE000102', 1, 1, 51, TIMESTAMP '2026-06-03 14:00', 18250.0),
    ('NMTAU1001KE000103', 1, 1, NULL, TIMESTAMP '2026-07-20 10:15', 9800.0),
    ('NMTAU1002KE000201', 1, 1, NULL, TIMESTAMP '2026-07-22 11:40', 33100.0),
    ('NMTAU1002KE000202', 1, NULL, NULL, TIMESTAMP '2026-07-25 16:20', 12700.0),
    ('NMTAU1002KE000203', 0, 1, NULL, NULL, NULL),
    ('NMTBU3001KB000301', 1, 2, 52, TIMESTAMP '2026-06-20 08:45', 145000.0),
    ('NMTBU3001KB000302', 1, 2, 52, TIMESTAMP '2026-06-21 13:10', 98000.0),
    ('NMTBU3002KB000401', 1, 2, NULL, TIMESTAMP '2026-08-04 09:00', 61200.0),
    ('NMTBU3002KB000402', 1, 2, NULL, TIMESTAMP '2026-08-05 15:30', 72800.0),
    ('NMTBU3001KB000303', 0, 2, NULL, NULL, NULL)
) AS v (sase, yapildi, alici, liste, trh, km) ON v.sase = k.SASI_NO
WHERE k.ORG_TIP IN (1, 2)
ON CONFLICT DO NOTHING;

-- The work-list counter continues after the demo's numbers.
INSERT INTO NUMARATOR AS n (KIND, LAST_NO)
SELECT 'CCLAIMEXM', COALESCE(max(EX_NO), 0)::integer FROM CCLAIMEXM
ON CONFLICT (KIND) DO UPDATE SET LAST_NO = GREATEST(n.LAST_NO, EXCLUDED.LAST_NO);
