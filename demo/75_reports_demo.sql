-- schema: firm
-- Report rights of the demo users (RAPPER), and the two stored SQL reports with their
-- parameters and report-designer rights (item RAP_ID + 10000).
INSERT INTO RAPPER (LOGIN_NAME, RAPOR_NO, YETKI)
SELECT 'admin', n, 1
  FROM unnest(ARRAY[2, 5, 6, 7, 8, 9, 11, 14, 15, 17, 21, 22, 23, 24, 25, 26, 30, 32, 33, 34, 35, 37, 38, 40, 41,
                    43, 51, 52, 54, 55, 56, 70, 71, 83, 84, 85, 86]) AS n
ON CONFLICT DO NOTHING;
INSERT INTO RAPPER (LOGIN_NAME, RAPOR_NO, YETKI) VALUES
    ('ayse.kaya', 7, 1), ('ayse.kaya', 23, 1), ('ayse.kaya', 26, 1), ('ayse.kaya', 2, 1), ('ayse.kaya', 6, 0),
    ('mehmet.demir', 23, 1), ('mehmet.demir', 26, 0),
    ('zeynep.arslan', 23, 1), ('zeynep.arslan', 26, 1)
ON CONFLICT DO NOTHING;

UPDATE SQLRAPOR
   SET RAP_BOLUM = 9999,
       RAP_SQL = 'SELECT SERVIS_KOD, IS_EMRI_NO, PLAKA_NO, SASI_NO, ARAC_GIRIS_TRH
  FROM ISEMRI
 WHERE COALESCE(KAPANDI, ''H'') <> ''E''
   AND (:DT_Baslangic_Tarihi IS NULL OR ARAC_GIRIS_TRH >= :DT_Baslangic_Tarihi)
 ORDER BY ARAC_GIRIS_TRH'
 WHERE RAP_ID = 1 AND RAP_SQL IS NULL;
INSERT INTO SQLRAPOR (RAP_ID, RAP_BOLUM, RAP_BASLIK, RAP_SQL) VALUES
    (2, 9999, 'Gruba Göre Stok Listesi',
     'SELECT STOK_KOD_NO, STOK_ADI_TR, GRUP_NO, MIKTAR, SAT_FYT_TL
  FROM STOK
 WHERE GRUP_NO = :Grup AND COALESCE(MIKTAR, 0) >= COALESCE(:INT_En_Az_Miktar, 0)
 ORDER BY STOK_KOD_NO')
ON CONFLICT DO NOTHING;
INSERT INTO rb_rights (rb_login, rb_item, rb_yetki) VALUES
    ('admin', 10001, 1), ('admin', 10002, 1), ('mehmet.demir', 10001, 1), ('mehmet.demir', 10002, 1),
    ('ayse.kaya', 10002, 1)
ON CONFLICT DO NOTHING;
