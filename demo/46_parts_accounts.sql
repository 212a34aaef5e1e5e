-- schema: firm
-- Accounts of every group with cities and telephone numbers: the demo dealers under their
-- account codes, service points, end customers, suppliers, fleets, insurers, and a few
-- account movements.
INSERT INTO CARI (CARI_KOD, FIRMA_ADI, YETKILI_ADI, YETKILI_SOYAD, ADRES_1, SEMT, ILI, ULKE, TEL1, TEL3, FAKS, EMAIL,
                  VD, VN, CINSIYET, CARI_GRP_KOD, ORG_TIP, BOLGE_KOD, RANDEVU_VAR, KAMERA_VAR) VALUES
    ('120.01.001', 'NORVA OTOMOTİV MERKEZ', 'Kemal', 'Aydın', 'Büyükdere Cad. No:12', 'Maslak', 'İSTANBUL', 'TÜRKİYE',
     '(212)555 1000-', '(532)555 1000', '(212)555 1001', 'merkez@norva.example', 'Maslak', '6310000001', 'F', 'A', '3', 'MARMARA', 1, 1),
    ('120.01.210', 'ÇAĞDAŞ OTOMOTİV TİC. A.Ş.', 'Ayşe', 'Demir', 'Ankara Cad. No:210', 'Bornova', 'İZMİR', 'TÜRKİYE',
     '(232)444 2100-', '(533)444 2100', '(232)444 2101', 'servis@cagdas.example', 'Bornova', '2110000210', 'F', 'B', '1', 'EGE', 1, 0),
    ('120.01.225', 'IŞIK MOTORLU ARAÇLAR LTD.', 'İsmail', 'Işık', 'Eskişehir Yolu 9. km', 'Çankaya', 'ANKARA', 'TÜRKİYE',
     '(312)333 2250-', '(535)333 2250', '(312)333 2251', 'info@isik.example', 'Çankaya', '4810000225', 'F', 'B', '1', 'IC ANADOLU', 0, 0),
    ('120.02.301', 'ŞAHİN OTOBÜS SERVİS A.Ş.', 'Mehmet', 'Şahin', 'Yalova Yolu 14. km', 'Osmangazi', 'BURSA', 'TÜRKİYE',
     '(224)222 3010-', '(536)222 3010', '(224)222 3011', 'servis@sahin.example', 'Osmangazi', '7810000301', 'F', 'S', '2', 'MARMARA', 1, 1),
    ('120.02.318', 'ÖZKAN TAŞIT VE SERVİS', 'Gülşen', 'Özkan', 'Sanayi Sitesi 3. Blok', 'Selçuklu', 'KONYA', 'TÜRKİYE',
     '(332)111 3180-', '(537)111 3180', '(332)111 3181', 'ozkan@ozkan.example', 'Selçuklu', '6610000318', 'F', 'S', '2', 'IC ANADOLU', 0, 0),
    ('120.03.400', 'ULUDAĞ OTO VE OTOBÜS', 'Ufuk', 'Uludağ', 'İzmir Yolu No:40', 'Nilüfer', 'BURSA', 'TÜRKİYE',
     '(224)777 4000-', '(538)777 4000', '(224)777 4001', 'uludag@uludag.example', 'Nilüfer', '8810000400', 'F', 'B', '3', 'MARMARA', 1, 0),
    ('120.04.001', 'NORVA SHOW ROOM LEVENT', 'Selin', 'Kara', 'Levent Cad. No:5', 'Levent', 'İSTANBUL', 'TÜRKİYE',
     '(212)555 2000-', NULL, '(212)555 2001', 'showroom@norva.example', 'Beşiktaş', '6310000002', 'F', 'R', '1', 'MARMARA', 0, 0),
    ('120.05.001', 'NORVA PLAZA ANKARA', 'Burak', 'Tekin', 'Konya Yolu No:88', 'Balgat', 'ANKARA', 'TÜRKİYE',
     '(312)444 5000-', NULL, NULL, 'plaza@norva.example', 'Çankaya', '6310000003', 'F', 'P', '3', 'IC ANADOLU', 0, 0),
    ('120.06.001', 'EGE BÖLGE MÜDÜRLÜĞÜ', 'Deniz', 'Ege', 'Şehitler Cad. No:3', 'Alsancak', 'İZMİR', 'TÜRKİYE',
     '(232)222 6000-', NULL, NULL, 'ege@norva.example', 'Alsancak', '6310000004', 'F', 'M', '3', 'EGE', 0, 0),
    ('150.01.001', 'NORVA MERKEZ DEPO', 'Hakan', 'Çelik', 'Gebze OSB 4. Cad.', 'Gebze', 'KOCAELİ', 'TÜRKİYE',
     '(262)555 7000-', NULL, '(262)555 7001', 'depo@norva.example', 'Gebze', '6310000005', 'F', 'D', '3', 'MARMARA', 0, 0),
    ('320.01.001', 'ANADOLU FREN SANAYİ A.Ş.', 'Orhan', 'Yıldız', 'OSB 12. Cad. No:4', 'Sincan', 'ANKARA', 'TÜRKİYE',
     '(312)999 0101-', NULL, '(312)999 0102', 'satis@anadolufren.example', 'Sincan', '0710000101', 'F', 'T', '3', NULL, 0, 0),
    ('320.01.002', 'MARMARA FİLTRE LTD.', 'Nazlı', 'Güneş', 'Çerkezköy OSB', 'Çerkezköy', 'TEKİRDAĞ', 'TÜRKİYE',
     '(282)888 0202-', NULL, NULL, 'info@marmarafiltre.example', 'Çorlu', '0710000102', 'F', 'T', '2', NULL, 0, 0),
    ('130.01.001', 'ANADOLU FİLO KİRALAMA A.Ş.', 'Alper', 'Kaya', 'Atatürk Bulvarı No:101', 'Kızılay', 'ANKARA', 'TÜRKİYE',
     '(312)333 2000-', '(532)333 2000', NULL, 'filo@anadolufilo.example', 'Kızılay', '0710000201', 'F', 'F', '1', 'IC ANADOLU', 0, 0),
    ('140.01.001', 'GÜVEN SİGORTA A.Ş.', 'Cem', 'Güven', 'Barbaros Bulvarı No:20', 'Beşiktaş', 'İSTANBUL', 'TÜRKİYE',
     '(212)310 1010-', NULL, '(212)310 1011', 'hasar@guven.example', 'Beşiktaş', '0710000301', 'F', 'G', '3', NULL, 0, 0),
    ('160.01.001', 'ŞÜKRÜ ÖZTÜRK', 'Şükrü', 'Öztürk', 'Gül Sok. No:7', 'Kadıköy', 'İSTANBUL', 'TÜRKİYE',
     '(216)444 1212-', '(542)444 1212', NULL, 'sukru@example.com', NULL, NULL, 'E', 'K', '1', NULL, 0, 0),
    ('160.01.002', 'ÇİĞDEM ÇAKIR', 'Çiğdem', 'Çakır', 'Lale Sok. No:3', 'Karşıyaka', 'İZMİR', 'TÜRKİYE',
     '(232)555 3434-', '(543)555 3434', NULL, 'cigdem@example.com', NULL, NULL, 'K', 'K', '1', NULL, 0, 0),
    ('160.01.003', 'İLKER IŞIKLI', 'İlker', 'Işıklı', 'Zambak Cad. No:19', 'Nilüfer', 'BURSA', 'TÜRKİYE',
     '(224)666 5656-', '(544)666 5656', NULL, NULL, NULL, NULL, 'E', 'K', '2', NULL, 0, 0),
    ('170.01.001', 'YILDIRIM TURİZM TAŞIMACILIK', 'Ferhat', 'Yıldırım', 'Otogar Yanı No:2', 'Esenler', 'İSTANBUL', 'TÜRKİYE',
     '(212)658 0000-', '(530)658 0000', '(212)658 0001', 'info@yildirimturizm.example', 'Esenler', '0710000401', 'F', 'Z', '2', NULL, 0, 0)
ON CONFLICT (CARI_KOD) DO NOTHING;

INSERT INTO CARIHRK (CARI_KOD, TARIH, CRHRK_TUR, REF_NO, ACIKLAMA, BORC, ALACAK, AY, YIL)
SELECT v.kod, CAST(CURRENT_DATE AS timestamp) - make_interval(days => v.gun), v.tur, v.ref, v.acik, v.borc, v.alacak,
       extract(month FROM CURRENT_DATE - v.gun), extract(year FROM CURRENT_DATE - v.gun)
FROM (VALUES (1, '120.01.210', 20, 'S', 1001, 'Yedek parça satışı', 18250.0, 0.0),
             (2, '120.02.301', 12, 'S', 1002, 'Yedek parça satışı', 44100.0, 0.0),
             (3, '320.01.001', 9, 'A', 2001, 'Fren balatası alışı', 0.0, 96400.0),
             (4, '120.03.400', 3, 'S', 1003, 'Araç satışı', 1450000.0, 0.0)) v(no, kod, gun, tur, ref, acik, borc, alacak)
WHERE NOT EXISTS (SELECT 1 FROM CARIHRK h WHERE h.REF_NO = v.ref AND h.CRHRK_TUR = v.tur);

INSERT INTO SEHIR (SEHIR, ALANKODU, PLAKA) VALUES ('KOCAELİ', '0262', '41'), ('TEKİRDAĞ', '0282', '59')
ON CONFLICT DO NOTHING;
