-- schema: firm
-- The warranty reports' own demo rows: the part groups by kind, the parts discount of the
-- dealer statements, the dealers' latest claim uploads, and the store state of a few replaced
-- parts (their claims stand on statements and are approved by headquarters).
INSERT INTO GRUP2 (GRUP_TIP, GRUP_NO, GRUP_ADI) VALUES
    (2, 1, 'MOTOR'), (2, 2, 'ELEKTRİK'), (2, 3, 'KAROSERİ'),
    (3, 1, 'YÜRÜR AKSAM'), (3, 2, 'DİĞER PARÇA'),
    (4, 1, 'KEY CLUSTER A'), (4, 2, 'KEY CLUSTER B')
ON CONFLICT DO NOTHING;
INSERT INTO STOKGRUP2 (STOK_KOD_NO, GRUP_TIP, GRUP_NO)
SELECT DISTINCT i.CI_KOD, g.tip, CASE WHEN i.CI_KOD < 'N' THEN 1 ELSE 2 END
  FROM CLAIMI i CROSS JOIN (VALUES (2), (3), (4)) AS g(tip)
 WHERE i.CI_TIP IN (2, 4) AND i.CI_KOD IS NOT NULL
ON CONFLICT DO NOTHING;
UPDATE CLAIMEXM SET CLAIM_PRC_ISK = 10 WHERE CLAIM_PRC_ISK IS NULL;
INSERT INTO BAYILOG (BAYI, TARIH, KULLANICI, ISLEM, SONUC)
SELECT s.SER_KOD, TIMESTAMP '2026-03-02 18:30', 'SYNC', 'CLA', 'Tamam'
  FROM SERVISLR s
 WHERE EXISTS (SELECT 1 FROM CLAIMM m WHERE m.CL_BAYI = s.SER_KOD)
   AND NOT EXISTS (SELECT 1 FROM BAYILOG l WHERE l.BAYI = s.SER_KOD AND l.ISLEM = 'CLA');
UPDATE CLAIMI i SET CI_GDEPO = '01', CI_GDTRH = DATE '2026-03-05'
  FROM CLAIMM m
 WHERE m.CL_BAYI = i.CI_BAYI AND m.CL_CLAIMNO = i.CI_CLAIMNO AND m.CL_DURUM = 'E' AND i.CI_TIP = 2
   AND i.CI_SIRANO = 1 AND i.CI_GDEPO IS NULL;
