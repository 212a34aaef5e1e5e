-- schema: firm
-- The demo dealers' potential customers: persons and firms of the sales, service and common
-- types in both organisations, with follow-up files, calls held and planned, and test drives
-- (new-car and second-hand) with the dealers' staff.
INSERT INTO POTANMUS (PM_BAYI, PM_NO, PM_TRH, PM_PER, PM_PER_SRV, PM_CINSIYET, PM_AD, PM_AD2, PM_YETAD, PM_YETSOY,
                      PM_IRTIBATKISI, PM_ADRES1, PM_ADRES2, PM_PK, PM_SEMT, PM_IL, PM_TEL1, PM_TEL1_DHL, PM_TEL3, PM_EMAIL,
                      PM_KIMLIKNO, PM_SEKTOR, PM_MESLEK, PM_GRUP, PM_GRUPAD, NEREDEN, PM_ORG_TIP, PM_MUS_TIP, PM_STATU, FILOMUS,
                      PM_SONDURUM, PM_NOT, PM_TAVMUS, PM_TAVMUS_AD, PM_TAVMUS_SOYAD, PM_TAVMUS_TEL, PM_TESTSURUS,
                      PM_TESTSURUS_TRH, PM_YENIMOD, PM_ARACDEG, PM_DTARIH, PM_DYERI, PM_MEDDUR, PM_ESAD, PM_CCKAD1, PM_CCKDT1,
                      PM_KACNMARKA, PM_KACNBUMAR, PM_ONCBAYI, PM_KULLKISI, PM_OGRENIM, PM_ISDURUM, PM_SIRKET, PM_SIRIL,
                      PM_PARKOZ1, PM_PARKOZ2, PM_PARKOZ3, PM_PARKOZ4, PM_PARKOZ5, PM_PARKIRA1, PM_PARKIRA2, PM_PARKIRA3,
                      PM_PARKIRA4, PM_PARKIRA5, MEVCUTPARK, ARCDEGPERYOT, ACIKLAMA1, PM_ONMARKA, PM_ONMODEL, PM_ONMODYIL,
                      PM_ONKM, PM_TAKASFYT, PM_TAKASDVZ, PM_KAYIP1, PM_KAYIPNOT1, PM_RAKIP, PM_MERID) VALUES
    ('0000600210', 1, '2026-11-02', '002', NULL, 'E', 'Kaan Erdoğan', NULL, NULL, NULL, NULL, 'Kazım Dirik Mah. 12', NULL, '35100', 'Bornova', 'İZMİR',
     '(232) 455-1010', NULL, '(532) 410-2020', 'kaan.erdogan@example.org', '12345678901', NULL, 'Mühendis', NULL, NULL, 'I', 1, 1, '-', 'H',
     'H', 'Yeni City için fiyat istedi.', 'X', 'Selim', 'Erdoğan', '(532) 777-1111', 'X', '2026-12-20', 'X', 'X', '1984-05-12', 'İzmir', 'E',
     'Deniz', 'Ada', '2015-08-30', 2, 1, '0000600225', 'K', 'U', 'U', 'Ege Yazılım', 'İZMİR',
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, 48, NULL, 'ORKAN', 'Vesta', 2017, 98000, 450000, 'TL', 0, NULL, NULL, 5101),
    ('0000600210', 2, '2026-10-15', '002', '001', 'F', 'Ege Lojistik Ltd. Şti.', 'Filo Birimi', 'Oğuz', 'Çınar', 'Oğuz Çınar',
     'Atatürk Cad. 210', 'Kat 3', '35220', 'Konak', 'İZMİR', '(232) 488-3300', '120', '(533) 300-4040', 'filo@egelojistik.example', '4560012345',
     'Lojistik', NULL, NULL, NULL, 'Z', 1, 0, 'H', 'E', 'R', 'Rakip teklif daha ucuz bulundu.', '-', NULL, NULL, NULL, '-', NULL, '-', 'X',
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
     2, 0, 1, 0, 0, 1, 0, 0, 0, 3, 7, 36, 'Yakıt tüketimi ve servis ağı', 'TESSA', 'Aria', 2019, 160000, 600000, 'TL', 1, 'Rakibin fiyatı %8 düşük', 3, 5102),
    ('0000600225', 1, '2026-12-01', NULL, '003', 'K', 'Şule Işıklı', NULL, NULL, NULL, NULL, 'Bahçelievler 7. Cad.', NULL, '06490', 'Çankaya', 'ANKARA',
     '(312) 213-4545', NULL, '(542) 111-2233', NULL, '23456789012', NULL, 'Öğretmen', NULL, NULL, 'E', 1, 2, '-', 'H', 'H', 'Servis müşterisi, bakım sözleşmesi soruyor.',
     '-', NULL, NULL, NULL, '-', NULL, '-', '-', '1990-02-03', 'Ankara', 'B', NULL, NULL, NULL, 1, 1, NULL, 'K', 'L', 'U', NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL, 5103),
    ('0000600225', 2, '2026-09-20', '001', NULL, 'E', 'José Çağlar', NULL, NULL, NULL, NULL, 'Kızılay Mah. 5', NULL, '06420', 'Çankaya', 'ANKARA',
     '(312) 417-1212', NULL, '(535) 222-3344', 'jose.caglar@example.org', '34567890123', NULL, 'Doktor', NULL, NULL, 'V', 1, 1, '-', 'H', 'H', NULL,
     '-', NULL, NULL, NULL, 'X', '2026-12-28', 'X', '-', '1978-11-23', 'Madrid', 'E', 'Ayla', NULL, NULL, 3, 0, NULL, 'E', 'M', 'S', 'Çağlar Klinik', 'ANKARA',
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2, 60, NULL, 'KAVRA', 'Lumo', 2016, 120000, 380000, 'TL', 0, NULL, NULL, 5104),
    ('0000600301', 1, '2026-11-10', NULL, '001', 'F', 'Uludağ Turizm A.Ş.', 'Servis Taşımacılığı', 'Gökhan', 'Aydın', 'Gökhan Aydın',
     'Organize San. Bölgesi', NULL, '16140', 'Nilüfer', 'BURSA', '(224) 243-5000', '201', '(535) 500-6000', 'gokhan@uludagturizm.example', '7890012345',
     'Turizm', NULL, 3, 'Turizm Firmaları', 'F', 2, 0, 'H', 'E', 'H', 'İki otobüs için teklif bekliyor.', '-', NULL, NULL, NULL, '-', NULL, 'X', 'X',
     NULL, NULL, NULL, NULL, NULL, NULL, 6, 4, '0000600318', 'S', NULL, NULL, NULL, NULL,
     0, 0, 2, 8, 0, 0, 0, 1, 2, 0, 13, 84, 'Yakıt ve yedek parça maliyeti', NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL, 5105),
    ('0000600318', 1, '2026-10-05', NULL, '004', 'F', 'Mevlana Seyahat', NULL, 'Recep', 'Kılıç', 'Recep Kılıç', 'Yeni İstanbul Cad. 88', NULL, '42250',
     'Selçuklu', 'KONYA', '(332) 235-1000', NULL, '(536) 700-8000', NULL, '8900123456', 'Turizm', NULL, 3, 'Turizm Firmaları', 'G', 2, 1, '-', 'H', 'V',
     'Alımı bir yıl erteledi.', '-', NULL, NULL, NULL, '-', NULL, '-', '-', NULL, NULL, NULL, NULL, NULL, NULL, 4, 2, NULL, 'S', NULL, NULL, NULL, NULL,
     0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 5, 96, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL, 5106)
ON CONFLICT DO NOTHING;

INSERT INTO POTANDOSYA (PD_BAYI, PD_NO, PM_NO, SIRA_NO, PD_TIP, PD_ORG_TIP, PD_PER, PD_IRTIBATKISI, PD_IRTIBAT, PD_ALIMSEKLI,
                        PD_TARIH, PD_SONDURUM, PD_ANAMODEL1, PD_MODEL1, PD_RENK1, PD_ADET1, PD_DURUM1, PD_ANAMODEL2, PD_MODEL2,
                        PD_ADET2, PD_DURUM2, PD_TAKAS, PD_TAKASBILGI, PD_NOT) VALUES
    ('0000600210', 101, 1, 1, 1, 1, '002', 'Kaan Erdoğan', 'S', 'K', '2026-11-02', '2', 'CITY', 'CITY15', 'BYZ', 1, '3', NULL, NULL, NULL, NULL, 1,
     'Vesta 2017, 98.000 km', 'Showroom ziyareti, teklif verildi.'),
    ('0000600210', 102, 2, 1, 1, 1, '002', 'Oğuz Çınar', 'Z', 'T', '2026-10-15', '8', 'CARGO', 'CARGO20', 'BYZ', 3, '1', 'CITY', 'CITY15', 2, '1', 1,
     'Üç araç takas', 'Rakip firmadan aldı.'),
    ('0000600210', 103, 2, 2, 2, 1, '001', 'Oğuz Çınar', 'T', NULL, '2026-11-20', '1', 'CARGO', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
     NULL, 'Filo bakım sözleşmesi görüşmesi.'),
    ('0000600225', 201, 1, 1, 2, 1, '003', 'Şule Işıklı', 'T', NULL, '2026-12-01', '1', 'CITY', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
     NULL, 'Bakım sözleşmesi bilgisi istendi.'),
    ('0000600225', 202, 2, 1, 1, 1, '001', 'José Çağlar', 'E', 'P', '2026-09-20', '3', 'CITY', 'CITY15', 'BYZ', 1, '4', NULL, NULL, NULL, NULL, 1,
     'Lumo 2016', 'Sipariş aşamasında.'),
    ('0000600301', 301, 1, 1, 1, 2, '001', 'Gökhan Aydın', 'Z', 'A', '2026-11-10', '2', 'TOURLINE', 'TOUR13', 'GRI', 2, '2', NULL, NULL, NULL, NULL, 0,
     NULL, 'İki otobüs teklifi.'),
    ('0000600318', 401, 1, 1, 9, 2, '004', 'Recep Kılıç', 'M', NULL, '2026-10-05', '9', 'TOURLINE', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0,
     NULL, 'Dosya kapandı.')
ON CONFLICT DO NOTHING;

INSERT INTO POTANARA (BAYI, PM_NO, PD_NO, TARIH, ARANDI, ACIKLAMA, PER_KOD, ARA_TIP, ARA_TRH, ARA_NEDEN, ARA_MODEL, KAYITTRH, KAYITUSR)
SELECT v.bayi, v.pm, v.pd, v.tarih::timestamp, v.arandi, v.acik, v.per, v.tip, v.trh::timestamp, v.neden, v.model, v.tarih::timestamp, 'bayi'
FROM (VALUES
    ('0000600210', 1, 101, '2026-11-05 10:00', 'E', 'Teklif hatırlatıldı, kredi seçeneği soruldu.', '002', 'T', '2026-11-05 10:20', 1, 'CITY'),
    ('0000600210', 1, 101, '2026-12-22 14:00', 'H', 'Test sürüşü sonrası arama.', '002', 'T', NULL, 1, 'CITY'),
    ('0000600210', 2, 102, '2026-10-20 11:00', 'E', 'Filo yöneticisi ile görüşüldü.', '002', 'Z', '2026-10-20 11:30', 1, 'CARGO,CITY'),
    ('0000600210', 2, 103, '2026-11-25 09:30', 'E', 'Bakım sözleşmesi anlatıldı.', '001', 'X', '2026-11-25 09:45', 2, 'CARGO'),
    ('0000600225', 1, 201, '2026-12-03 15:00', 'H', 'Bakım sözleşmesi için aranacak.', '003', 'T', NULL, 2, 'CITY'),
    ('0000600225', 2, 202, '2026-09-25 16:00', 'E', 'Sipariş teyidi alındı.', '001', 'E', '2026-09-26 09:00', 1, 'CITY'),
    ('0000600301', 1, 301, '2026-11-15 10:00', 'E', 'Teklif yerinde sunuldu.', '001', 'Z', '2026-11-15 11:00', 1, 'TOURLINE')
) AS v(bayi, pm, pd, tarih, arandi, acik, per, tip, trh, neden, model)
WHERE NOT EXISTS (SELECT 1 FROM POTANARA a WHERE a.BAYI = v.bayi AND a.PM_NO = v.pm AND a.TARIH = v.tarih::timestamp);

INSERT INTO TESTSRS (TEST_NO, TARIH, PER_KOD, MUS_PMNO, BAYI_KOD, TEST_MARKA, TEST_MODEL, TEST_MESAFE, TEST_SURE,
                     DEGER1, DEGER2, DEGER3, DEGER4, DEGER5, DEGER6, DEGER7, DEGER8, DEGER9, DEGER10, DEGER11, DEGER12,
                     YORUM1, YORUM2, KIYAS1, KIYAS2, ACIKLAMA, AKTARILDI, IKINCIEL, TEST_SASE, TEST_PLAKA, TEST_TIP) VALUES
    (1, '2026-11-08', '002', 1, '0000600210', 'PALIX', 'CITY', 18, 35, 'I', 'I', 'I', 'O', 'I', 'O', 'I', 'I', 'I', 'O', 'I', 'I',
     'Yakıt tüketimi', 'Bagaj hacmi geniş', 'ORKAN', 'Vesta 1.6', 'Kredi ile almayı düşünüyor.', false, false, 'NMTAU1001KE000101', '35 ABC 101', 'CITY'),
    (2, '2026-09-22', '001', 2, '0000600225', 'PALIX', 'CITY', 12, 25, 'I', 'I', 'O', 'I', 'I', 'I', 'O', 'I', 'I', 'I', 'O', 'I',
     'Güvenlik donanımı', 'Sessiz kabin', 'KAVRA', 'Lumo 1.5', NULL, false, false, 'NMTAU1002KE000201', '06 DEF 201', 'CITY'),
    (3, '2026-10-18', '002', 2, '0000600210', 'TESSA', 'CARGO', 25, 40, 'O', 'I', 'O', 'O', 'I', 'K', 'O', 'I', 'O', 'O', 'I', 'O',
     'Yük hacmi', 'Süspansiyon sert', 'ORKAN', 'Vesta Van', 'İkinci el takas aracı denendi.', false, true, NULL, '35 TK 303', 'VAN')
ON CONFLICT DO NOTHING;
