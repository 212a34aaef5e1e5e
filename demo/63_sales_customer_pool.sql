-- schema: firm
-- The service and spare-parts customer pools of the demo dealers: vehicles of both
-- organisations with their owners, some already called (with a call log), some not.
INSERT INTO PMSERVIS (PM_ID, PM_TIP, INS_DATE, INS_USER, BAYI_KOD, CARI_KOD, SASE_NO, PLAKA_NO, MODEL_KOD, MODEL_TRH,
                      TESLIM_TRH, SON_GELIS_TRH, SON_GELIS_KM, GELIS_ADET, PM_AD, PM_AD2, PM_YETAD, PM_YETSOY, PM_CINSIYET,
                      PM_ADRES1, PM_PK, PM_SEMT, PM_IL, PM_TEL1, PM_TEL3, PM_EMAIL, PM_SEKTOR, PM_STATU, PM_NOT, KAMP_KOD)
SELECT v.id, v.tip, now() - v.gun * interval '1 day', 'aktarim', k.BAYI_KOD, v.cari, k.SASI_NO, k.PLAKA_NO, v.model, 2024,
       DATE '2024-03-01' + v.id * 11, now() - (v.gun + 200) * interval '1 day', v.km, v.gelis, v.ad, v.ad2, v.yetad, v.yetsoy,
       v.cins, v.adres, v.pk, v.semt, v.il, v.tel, v.gsm, v.mail, v.sektor, '-', v.nott, v.kamp
FROM (VALUES
    (1, 0, 'NMTAU1001KE000101', 5, 'C0000001', 'CITY15', 41250, 4, 'Ayten Güler', NULL, NULL, NULL, 'K', 'Kazım Dirik Mah. 12', '35100', 'Bornova', 'İZMİR', '(232) 455-1010', '(532) 410-2020', 'ayten.guler@example.org', NULL, 'Periyodik bakım zamanı geçti', NULL),
    (2, 0, 'NMTAU1001KE000102', 9, 'C0000002', 'CITY15', 28800, 2, 'Ege Lojistik Ltd. Şti.', 'Filo Birimi', 'Oğuz', 'Çınar', 'F', 'Atatürk Cad. 210', '35220', 'Konak', 'İZMİR', '(232) 488-3300', '(533) 300-4040', 'filo@egelojistik.example', 'Lojistik', 'Filo aracı', 'KMP-2026-01'),
    (3, 0, 'NMTAU1002KE000201', 3, 'C0000003', 'CARGO20', 66100, 6, 'Şükrü Öztürk', NULL, NULL, NULL, 'E', 'Kızılay Mah. 5', '06420', 'Çankaya', 'ANKARA', '(312) 417-1212', '(542) 111-2233', NULL, NULL, NULL, NULL),
    (4, 0, 'NMTAU1002KE000202', 14, 'C0000004', 'CARGO20', 12040, 1, 'İlkay Çağlar', NULL, NULL, NULL, 'K', 'Bahçelievler 7. Cad.', '06490', 'Çankaya', 'ANKARA', '(312) 213-4545', NULL, 'ilkay.caglar@example.org', NULL, NULL, NULL),
    (5, 0, 'NMTBU3001KB000301', 7, 'C0000005', 'TOUR13', 380500, 12, 'Uludağ Turizm A.Ş.', 'Servis Taşımacılığı', 'Gökhan', 'Aydın', 'F', 'Organize San. Bölgesi', '16140', 'Nilüfer', 'BURSA', '(224) 243-5000', '(535) 500-6000', 'gokhan@uludagturizm.example', 'Turizm', 'İki aracı daha var', 'KMP-2026-02'),
    (6, 0, 'NMTBU3002KB000401', 21, 'C0000006', 'TOUR13', 512000, 18, 'Mevlana Seyahat', NULL, 'Recep', 'Kılıç', 'F', 'Yeni İstanbul Cad. 88', '42250', 'Selçuklu', 'KONYA', '(332) 235-1000', '(536) 700-8000', NULL, 'Turizm', NULL, NULL),
    (7, 1, 'NMTAU1001KE000103', 2, 'C0000007', 'CITY15', 18900, 2, 'Çiğdem Şahin', NULL, NULL, NULL, 'K', 'Alsancak Mah. 3', '35210', 'Konak', 'İZMİR', '(232) 421-7788', '(532) 999-1122', NULL, NULL, 'Aksesuar talebi', NULL),
    (8, 1, 'NMTBU3001KB000302', 6, 'C0000008', 'TOUR13', 221000, 9, 'Yeşil Bursa Ulaşım', NULL, 'Nurhan', 'Erdem', 'F', 'Görükle Mah.', '16285', 'Nilüfer', 'BURSA', '(224) 442-1010', NULL, NULL, 'Ulaşım', NULL, NULL)
) AS v(id, tip, sase, gun, cari, model, km, gelis, ad, ad2, yetad, yetsoy, cins, adres, pk, semt, il, tel, gsm, mail, sektor, nott, kamp)
JOIN DEMO_VEHICLE_KEYS k ON k.SASI_NO = v.sase
ON CONFLICT DO NOTHING;
SELECT setval(pg_get_serial_sequence('pmservis', 'pm_id'), GREATEST((SELECT max(PM_ID) FROM PMSERVIS), 1));

INSERT INTO PMSERVISARA (PM_ID, ARAMA_ID, INS_BAYI, INS_DATE, INS_USER, ARAMA_SEKLI, ARAMA_NOT, ARAMA_STATU, ARAMA_SONRA) VALUES
    (1, 1, '0000600210', now() - interval '3 days', 'ayse.yilmaz', 'T', 'Bakım randevusu önerildi, müşteri geri dönecek.', 2, now() + interval '4 days'),
    (1, 2, '0000600210', now() - interval '1 day', 'ayse.yilmaz', 'S', 'Randevu hatırlatma mesajı gönderildi.', 1, NULL),
    (2, 1, '0000600210', now() - interval '6 days', 'mehmet.demir', 'M', 'Filo bakım teklifi iletildi.', 1, NULL),
    (3, 1, '0000600225', now() - interval '2 days', 'burak.yildiz', 'T', 'Telefon kapalı.', 20, now() + interval '2 days'),
    (5, 1, '0000600301', now() - interval '5 days', 'huseyin.kaya', 'Y', 'Filo yöneticisi ile yerinde görüşüldü.', 1, now() + interval '30 days'),
    (7, 1, '0000600210', now() - interval '1 day', 'ayse.yilmaz', 'T', 'Aracı satmış.', 30, NULL)
ON CONFLICT DO NOTHING;
