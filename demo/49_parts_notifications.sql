-- schema: firm
-- Part notifications and card-opening requests with forwards to the headquarters staff (one
-- answered), parts information messages, return requests in every status with their lines
-- (one with its virtual purchase), the bus dealers' stock vouchers and an order matrix.

INSERT INTO STOKONER (ROW_ID, INS_DATE, INS_USER, BAYI_KOD, ORG_TIP, TALEP_TIP, ONER_TIP, STOK_KOD, STOK_ADI, FIYAT_LISTE,
                      FIYAT_NET, DOVIZ_KOD, ONER_KAYNAK, ONER_KOD, ONER_ADI, RAKIP_FIYAT, RAKIP_FIYAT_NET, RAKIP_KALITE,
                      ARAC_GRUP, MODEL_YIL1, MODEL_YIL2, MOTOR_KOD, ONER_MARKA, OEM_KOD, ONER_ACIKLA, CEVAP_ACIKLAMA,
                      TALEP_STATU, TALEP_STATU2, TALEP_STATU_TRH, TALEP_STATU_PER)
VALUES
    (920, CURRENT_DATE - 20, 'NORVA/Bayi Kullanıcı', '0000600301', 2, 3, 5, 'İÇ-301', 'IŞIK ÜNİTESİ O''NEAL', 950, 760, 'TL',
     'YEREL TEDARİKÇİ A.Ş.', 'YT-301', 'Far ünitesi muadil', 700, 560, 'Orta', 'OB', 2018, 2024, NULL, 'LUMA', 'OEM-301',
     'Muadil parça piyasada %25 daha ucuz.', NULL, 1, 10, NULL, NULL),
    (921, CURRENT_DATE - 15, 'NORVA/Bayi Kullanıcı', '0000600210', 1, 4, 8, 'ÇŞ-302', 'ÇAMURLUK DAVLUMBAZI', 1210, 980, 'TL',
     'ÇAĞDAŞ YEDEK PARÇA', 'CY-302', 'Davlumbaz', 1100, 900, 'İyi', 'OM', 2019, 2025, NULL, 'KARAT', 'OEM-302',
     'Son partide çatlak geldi, kalite kontrol rica ederiz.', 'Tedarikçi ile görüşülüyor.', 2, 30,
     CURRENT_DATE - 10 + time '10:15', 'Sistem Yöneticisi'),
    (922, CURRENT_DATE - 40, 'NORVA/Bayi Kullanıcı', '0000600400', 3, 3, 6, 'İÇ-301', 'IŞIK ÜNİTESİ O''NEAL', 950, 760, 'TL',
     'ULUDAĞ TİCARET', 'UT-301', 'Far ünitesi', 1250, 1000, 'İyi', 'HT', 2017, 2023, NULL, 'LUMA', NULL,
     'Liste fiyatı rakipten düşük.', 'Fiyat revize edildi.', 3, 20, CURRENT_DATE - 30 + time '14:40', 'Sistem Yöneticisi'),
    (923, CURRENT_DATE - 35, 'NORVA/Bayi Kullanıcı', '0000600318', 2, 3, 3, 'ÇŞ-302', 'ÇAMURLUK DAVLUMBAZI', 1210, 980, 'TL',
     NULL, NULL, NULL, NULL, NULL, NULL, 'OB', NULL, NULL, NULL, NULL, NULL,
     'Form eksik doldurulmuş.', 'Eksik bilgiler tamamlanmalı.', 9, 90, CURRENT_DATE - 34 + time '09:05', 'Sistem Yöneticisi'),
    (924, CURRENT_DATE - 5, 'NORVA/Bayi Kullanıcı', '0000600301', 2, 2, 1, NULL, NULL, NULL, NULL, 'EUR',
     'OTOKOÇ DIŞ TİCARET', 'YK-7781', 'Tavan kapağı menteşesi', 42, 35, NULL, 'OB', 2021, 2025, 'OM926', NULL, NULL,
     'Yeni model için kart açılması gerekiyor.', NULL, 1, 10, NULL, NULL),
    (925, CURRENT_DATE - 12, 'NORVA/Bayi Kullanıcı', '0000600225', 1, 2, 1, NULL, NULL, NULL, NULL, 'EUR',
     'ANADOLU RULMAN', 'AR-6204', 'Rulman 6204', 6.5, 5.2, NULL, 'OM', 2016, 2022, 'K9K', NULL, NULL,
     'Sık kullanılan rulman için kart talebi.', 'Stok planlama inceliyor.', 2, 34, CURRENT_DATE - 8 + time '11:30',
     'Sistem Yöneticisi'),
    (926, CURRENT_DATE - 60, 'NORVA/Bayi Kullanıcı', '0000600400', 3, 2, 1, NULL, NULL, NULL, NULL, 'EUR',
     'ULUDAĞ TİCARET', 'UT-990', 'Silecek motoru', 88, 70, NULL, 'HT', 2015, 2020, 'M9R', NULL, NULL,
     'Kart açıldı mı?', 'Yeni parça sahaya sunuldu.', 3, 23, CURRENT_DATE - 50 + time '16:00', 'Sistem Yöneticisi'),
    (927, CURRENT_DATE - 45, 'NORVA/Bayi Kullanıcı', '0000600318', 2, 2, 1, NULL, NULL, NULL, NULL, 'EUR',
     NULL, 'XX-1', 'Belirsiz parça', NULL, NULL, NULL, 'OB', NULL, NULL, NULL, NULL, NULL,
     'Parça numarası yok.', 'Hatalı fiyat bildirimi.', 9, 91, CURRENT_DATE - 44 + time '08:20', 'Sistem Yöneticisi')
ON CONFLICT (ROW_ID) DO NOTHING;

INSERT INTO MESSAGES (LOG_ID, LOG_DATE, MODUL_ID, REF_ID, SENTTO, MESSAGE, PERS_ID, RESPONSE_DATE, RESPONSE_MSG, SENTFROM)
VALUES
    (920, CURRENT_DATE - 14 + time '09:30', 1, 921, 'gul.aydin@norva.example', 'Tedarikçi kalite raporunu ister misiniz?', 3,
     CURRENT_DATE - 13 + time '15:10', 'Rapor istendi, gelince paylaşacağım.', 'elif.sahin@norva.example'),
    (921, CURRENT_DATE - 9 + time '10:00', 1, 921, 'selin.yildiz@norva.example', 'Depodaki partiyi kontrol eder misiniz?', 7,
     NULL, NULL, 'elif.sahin@norva.example'),
    (922, CURRENT_DATE - 7 + time '13:45', 1, 925, 'gul.aydin@norva.example', 'Rulman talebini stok planlamaya ilettim.', 3,
     NULL, NULL, 'elif.sahin@norva.example')
ON CONFLICT (LOG_ID) DO NOTHING;

INSERT INTO INFOS (INFO_ID, INFO_DATE, INFO_USER, INFO_TYPE, INFO_CHANNEL, INFO_REF, INFO_CAPTION, INFO_DETAIL, INS_USER)
VALUES
    (920, CURRENT_DATE - 10, 'admin', 1, NULL, 'İÇ-301', 'IŞIK ÜNİTESİ O''NEAL',
     'Yeni ürün kodu ile değişmiştir; eski stoklar kullanılabilir.', 'admin'),
    (921, CURRENT_DATE - 3, 'admin', 1, '0000600301', 'ÇŞ-302', 'ÇAMURLUK DAVLUMBAZI',
     'Montajda yeni tip klips kullanılmalıdır.', 'admin'),
    (922, CURRENT_DATE - 1, 'admin', 1, NULL, NULL, NULL, 'Yıl sonu sayımı nedeniyle sevkiyatlar 2 gün gecikecektir.', 'admin')
ON CONFLICT (INFO_ID) DO NOTHING;

INSERT INTO IADETALEP (TALEP_NO, TALEP_BAYI, TALEP_TIP, TALEP_TRH, TALEP_PERKOD, TALEP_BELGE, TALEP_BELGE_TRH, TALEP_NEDEN,
                       TALEP_ACIKLAMA, TALEP_CEVAP, TALEP_STATU, ORG_TIP, TALEP_SASE_NO, TALEP_KM, TUTANAK_VARMI,
                       FIRMA_ADI, ADRES_1, SEMT, ILI, TEL1, SIP_NO, IADE_VAR, IADE_BELGE_NO, IADE_TRH)
VALUES
    (9001, '0000600301', 10, CURRENT_DATE - 30, 'B0301', 'FT-2231', CURRENT_DATE - 40, '027', 'Yanlış sipariş geçildi.',
     NULL, 5, 2, 'NRV0B000000000001', 12500, 'H', 'Deniz Turizm', 'Sanayi Cad. 4', 'Nilüfer', 'BURSA', '(224) 5551010',
     NULL, 1, 'SI-778', CURRENT_DATE - 25),
    (9002, '0000600210', 10, CURRENT_DATE - 12, 'B0210', 'FT-3310', CURRENT_DATE - 20, '028', 'Miktar fazla gönderildi.',
     NULL, 10, 1, NULL, NULL, 'H', 'Çağdaş Oto', 'Liman Yolu 12', 'Bornova', 'İZMİR', '(232) 5552020', NULL, 0, NULL, NULL),
    (9003, '0000600225', 10, CURRENT_DATE - 9, 'B0225', 'FT-3402', CURRENT_DATE - 15, '102', 'Parça hasarlı geldi.',
     NULL, 11, 1, NULL, NULL, 'E', 'Işık Motor', 'Eskişehir Yolu 8', 'Çankaya', 'ANKARA', '(312) 5553030', 'SO-118', 0,
     NULL, NULL),
    (9004, '0000600301', 10, CURRENT_DATE - 20, 'B0301', 'FT-2301', CURRENT_DATE - 28, '101', 'Araca uymuyor.',
     'İade uygun görüldü.', 20, 2, 'NRV0B000000000002', 80400, 'H', 'Yıldız Taşımacılık', 'Organize San. 3', 'Nilüfer',
     'BURSA', '(224) 5554040', 'SO-121', 1, 'SI-802', CURRENT_DATE - 18),
    (9005, '0000600318', 10, CURRENT_DATE - 22, 'B0318', 'FT-1190', CURRENT_DATE - 60, '02C', 'Stok gençleştirme.',
     'Süre aşımı, iade kabul edilmedi.', 30, 2, NULL, NULL, 'H', 'Özkan Taşıt', 'Ankara Yolu 55', 'Selçuklu', 'KONYA',
     '(332) 5555050', NULL, 0, NULL, NULL),
    (9006, '0000600400', 10, CURRENT_DATE - 50, 'B0400', 'FT-0877', CURRENT_DATE - 70, '026', 'Hatalı karşılama.',
     'İade onaylandı.', 40, 3, NULL, NULL, 'H', 'Uludağ Oto', 'Yalova Yolu 9', 'Osmangazi', 'BURSA', '(224) 5556060',
     'SO-090', 0, NULL, NULL),
    (9007, '0000600210', 10, CURRENT_DATE - 45, 'B0210', 'FT-0950', CURRENT_DATE - 55, '025', 'Katalog hatası.', NULL, 50, 1,
     NULL, NULL, 'H', 'Çağdaş Oto', 'Liman Yolu 12', 'Bornova', 'İZMİR', '(232) 5552020', NULL, 0, NULL, NULL)
ON CONFLICT (TALEP_NO) DO NOTHING;

INSERT INTO IADETALEPD (TALEP_NO, TALEP_SIRA, KALEM_TIP, KALEM_KOD, KALEM_AD, KALEM_MIKTAR, KALEM_FIYAT, REF_BELGE_TIP,
                        REF_BELGE_NO, REF_BELGE_TRH)
VALUES
    (9001, 1, 'P', 'İÇ-301', 'IŞIK ÜNİTESİ O''NEAL', 2, 950, 'F', 'FT-2231', CURRENT_DATE - 40),
    (9002, 1, 'P', 'ÇŞ-302', 'ÇAMURLUK DAVLUMBAZI', 1, 1210, 'F', 'FT-3310', CURRENT_DATE - 20),
    (9002, 2, 'P', 'İÇ-301', 'IŞIK ÜNİTESİ O''NEAL', 3, 950, 'F', 'FT-3310', CURRENT_DATE - 20),
    (9003, 1, 'P', 'ÇŞ-302', 'ÇAMURLUK DAVLUMBAZI', 1, 1210, 'I', 'IR-3402', CURRENT_DATE - 15),
    (9004, 1, 'P', 'İÇ-301', 'IŞIK ÜNİTESİ O''NEAL', 1, 950, 'F', 'FT-2301', CURRENT_DATE - 28),
    (9004, 2, 'P', 'ÇŞ-302', 'ÇAMURLUK DAVLUMBAZI', 2, 1210, 'F', 'FT-2301', CURRENT_DATE - 28),
    (9005, 1, 'P', 'ÇŞ-302', 'ÇAMURLUK DAVLUMBAZI', 4, 1210, 'F', 'FT-1190', CURRENT_DATE - 60),
    (9006, 1, 'P', 'İÇ-301', 'IŞIK ÜNİTESİ O''NEAL', 1, 950, 'S', 'IE-0877', CURRENT_DATE - 70),
    (9007, 1, 'P', 'İÇ-301', 'IŞIK ÜNİTESİ O''NEAL', 1, 950, 'F', 'FT-0950', CURRENT_DATE - 55)
ON CONFLICT (TALEP_NO, TALEP_SIRA) DO NOTHING;

-- The approved request whose customer returned the parts has its virtual purchase.
SELECT SP_SET_IADESANALALIS('0000600301', 9004)
 WHERE NOT EXISTS (SELECT 1 FROM IADESANALALIS WHERE TALEP_NO = 9004)
   AND EXISTS (SELECT 1 FROM STOK WHERE STOK_KOD_NO IN ('İÇ-301', 'ÇŞ-302'));

INSERT INTO BAYIFISTKONAY (BAYI_KOD, YIL, HRKNO, TIP, TARIH, HRKDURUM, CEVAPDURUM, STATU_DATE, STATU_PER) VALUES
    ('0000600301', 2026, 101, 'T', CURRENT_DATE - 6, 'K', NULL, NULL, NULL),
    ('0000600301', 2026, 102, 'D', CURRENT_DATE - 3, 'K', 'O', CURRENT_DATE - 2 + time '10:00', 3),
    ('0000600318', 2026, 55, 'F', CURRENT_DATE - 8, 'K', 'R', CURRENT_DATE - 7 + time '11:20', 3),
    ('0000600318', 2026, 56, 'Z', CURRENT_DATE - 1, 'K', NULL, NULL, NULL)
ON CONFLICT DO NOTHING;
INSERT INTO BAYIFISTK (BAYI_KOD, YIL, HRKNO, SIRANO, TIP, TARIH, STOK_KOD_NO, STOK_ADI, MIKTAR) VALUES
    ('0000600301', 2026, 101, 1, 'T', CURRENT_DATE - 6, 'İÇ-301', 'IŞIK ÜNİTESİ O''NEAL', 4),
    ('0000600301', 2026, 101, 2, 'T', CURRENT_DATE - 6, 'ÇŞ-302', 'ÇAMURLUK DAVLUMBAZI', 2),
    ('0000600301', 2026, 102, 1, 'D', CURRENT_DATE - 3, 'ÇŞ-302', 'ÇAMURLUK DAVLUMBAZI', 12),
    ('0000600318', 2026, 55, 1, 'F', CURRENT_DATE - 8, 'İÇ-301', 'IŞIK ÜNİTESİ O''NEAL', 1),
    ('0000600318', 2026, 56, 1, 'Z', CURRENT_DATE - 1, 'ÇŞ-302', 'ÇAMURLUK DAVLUMBAZI', 3)
ON CONFLICT DO NOTHING;

INSERT INTO SIPMTRX (FIYAT, A1, A2, A3, A4, A5, A6, A7) VALUES
    (0, 5, 10, 20, 40, 80, 160, 320),
    (100, 1.5, 1.4, 1.3, 1.2, 1.1, 1.0, 0.9),
    (500, 1.3, 1.2, 1.1, 1.0, 0.9, 0.8, 0.7),
    (2500, 1.1, 1.0, 0.9, 0.8, 0.7, 0.6, 0.5),
    (10000, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3)
ON CONFLICT (FIYAT) DO NOTHING;
