-- schema: firm
-- Vehicle sales customers demo: the choice lists of the prospect and customer forms, the fleet
-- sales procedures and premium kinds, one price circular per organisation valid from the
-- install month for a year with the demo models' prices, after-sales fleet customers of
-- headquarters and of the demo dealers with contacts, further tax numbers and vehicle parks
-- (chassis from DEMO_VEHICLE_KEYS), and marketing customer cards.

INSERT INTO TERCIHLR (T_TUR, T_NO, T_ACIKLAMA) VALUES
    (1, 1, 'Fiyat'), (1, 2, 'Yakıt Ekonomisi'), (1, 3, 'Servis Ağı'), (1, 4, 'İkinci El Değeri'),
    (2, 1, 'TRT 1'), (2, 2, 'Show TV'), (2, 3, 'NTV'),
    (3, 1, 'Hürriyet'), (3, 2, 'Milliyet'), (3, 3, 'Dünya'),
    (4, 1, 'Otohaber'), (4, 2, 'Auto Show'),
    (5, 1, 'Mühendis'), (5, 2, 'Doktor'), (5, 3, 'Esnaf'), (5, 4, 'Öğretmen'),
    (6, 1, 'Lojistik'), (6, 2, 'Turizm'), (6, 3, 'Kamu'), (6, 4, 'İnşaat'), (6, 5, 'Araç Kiralama'),
    (11, 10, 'Filo Müşterisi'), (11, 11, 'Kurumsal'), (11, 12, 'Bireysel'),
    (24, 1, 'Seyahat'), (24, 2, 'Spor'), (24, 3, 'Müzik'),
    (26, 0, 'Seçiniz'), (26, 1, 'Fiyat Yüksek'), (26, 2, 'Rakip Marka Tercih Edildi'), (26, 3, 'Teslim Süresi')
ON CONFLICT DO NOTHING;

INSERT INTO SATISPRO (PRO_ID, PRO_TANIM, PRO_ISK, PRO_BILGI, PRO_SIRA, PRO_AKTIF) VALUES
    (10, 'Sabit Filo Satışı', 4, 'Yıllık sabit filo anlaşması', 1, 1),
    (20, 'Kamu Satışı', 3, 'Kamu ihaleleri', 2, 1),
    (70, 'Kümülatif Alım 5-9 Araç', 2, 'Yıl içi toplam alım', 3, 1),
    (100, 'Kümülatif Alım 10+ Araç', 3.5, 'Yıl içi toplam alım', 4, 1),
    (130, 'Operasyonel Kiralama', 5, 'Kiralama şirketleri', 5, 1),
    (160, 'Eski Kampanya Satışı', 1, 'Artık kullanılmıyor', 6, 0)
ON CONFLICT DO NOTHING;

INSERT INTO SATISPRIM (PRIM_ID, PRIM_TANIM, PRIM_AKTIF, PRIM_TUTAR) VALUES
    (1, 'Filo Satış Primi', 1, 2500), (2, 'Hedef Primi', 1, 4000), (3, 'Kampanya Katkı Primi', 1, 1500),
    (4, 'Eski Prim', 0, 500)
ON CONFLICT DO NOTHING;

INSERT INTO FIYATSIRKUM (SIR_ID, SIR_BAS_TRH, SIR_BIT_TRH, SIR_ACIKLAMA, ORG_TIP, INS_DATE, INS_USER)
SELECT v.id, date_trunc('month', now())::timestamp, (date_trunc('month', now()) + interval '1 year' - interval '1 day')::timestamp,
       v.ack, v.org, now()::timestamp, 'admin'
FROM (VALUES (1, 'Otomotiv filo fiyat sirküleri', 1), (2, 'Otobüs filo fiyat sirküleri', 2)) v(id, ack, org)
ON CONFLICT DO NOTHING;
INSERT INTO FIYATSIRKUD (DSIR_ID, MODEL_KOD, EKIP_TIP, EKIP_ID, FIYAT_DVZ, DOVIZ_KOD, FIYAT_MIN, KATKI_TUT)
SELECT CASE WHEN M.ORG_TIP = 2 THEN 2 ELSE 1 END, M.ARC_MODEL_KODU, '0', 0, M.ALISFIYAT_DOVIZ, M.FYT_KUR, M.MALIYET_FYT_DOVIZ,
       CASE WHEN M.ORG_TIP = 2 THEN 1500 ELSE 250 END
FROM MODEL M WHERE M.SIP_VERILEBILIR AND M.ORG_TIP IN (1, 2)
ON CONFLICT DO NOTHING;
INSERT INTO FIYATSIRKUP (PSIR_ID, PRO_ID, PRO_ISK)
SELECT s.id, P.PRO_ID, P.PRO_ISK FROM SATISPRO P CROSS JOIN (VALUES (1), (2)) s(id) WHERE P.PRO_AKTIF = 1
ON CONFLICT DO NOTHING;
INSERT INTO FIYATSIRKUPRIM (PSIR_ID, PRIM_ID, PRIM_TUTAR, PRIM_VAR)
SELECT s.id, P.PRIM_ID, P.PRIM_TUTAR, 1 FROM SATISPRIM P CROSS JOIN (VALUES (1), (2)) s(id) WHERE P.PRIM_AKTIF = 1
ON CONFLICT DO NOTHING;

INSERT INTO MUSTERI (MUS_ID, MUS_BAYI, MUS_INS_DATE, MUS_UPD_DATE, MUS_INS_USR, MUS_UPD_USR, MUS_TIP, MUS_ADI1, MUS_ADI2,
                     MUS_TEL1, MUS_TEL3, MUS_FAKS, MUS_ADRES1, MUS_PK1, MUS_SEMT1, MUS_IL1, MUS_VD, MUS_VNO, MUS_EMAIL, MUS_WEB,
                     MUS_SEKTOR, MUS_CINSIYET, MUS_PER_SSH, MUS_BOLGE_SSH, MUS_REFS, ORG_TIP) VALUES
    (1, 'NORVA', now(), now(), 'admin', 'admin', 'K', 'ANADOLU LOJİSTİK A.Ş.', NULL, '(312)444 1200', '(532)410 1200',
     '(312)444 1201', 'Organize Sanayi Bölgesi 12. Cad. No:4', '06935', 'Çankaya', 'ANKARA', 'Ostim', '1234567890',
     'filo@anadolulojistik.example', 'www.anadolulojistik.example', 'Lojistik', NULL, 1, 'IC ANADOLU',
     'Yıllık 40 araçlık bakım anlaşması', 1),
    (2, 'NORVA', now(), now(), 'admin', 'admin', 'K', 'EGE KİRALAMA LTD.', 'ŞTİ.', '(232)461 3300', NULL, NULL,
     'Kazım Dirik Mah. 372. Sok. No:8', '35100', 'Bornova', 'İZMİR', 'Bornova', '2345678901', 'info@egekiralama.example',
     NULL, 'Araç Kiralama', NULL, 2, 'EGE', NULL, 1),
    (3, '0000600210', now(), now(), '0210', '0210', 'K', 'İZMİR TURİZM TAŞIMACILIK', NULL, '(232)488 7700', '(533)200 7700',
     NULL, 'Alsancak Mah. 1453. Sok. No:2', '35220', NULL, 'İZMİR', 'Kordon', '3456789012', NULL, NULL, 'Turizm', NULL,
     NULL, 'EGE', NULL, 1),
    (4, '0000600225', now(), now(), '0225', '0225', 'B', 'MEHMET', 'YILDIZ', NULL, '(535)300 4455', NULL,
     'Kızılay Mah. Atatürk Bulvarı No:90', '06420', 'Çankaya', 'ANKARA', NULL, '12345678901', 'mehmet.yildiz@example.com', NULL,
     NULL, 'E', NULL, 'IC ANADOLU', NULL, 1),
    (5, 'NORVA', now(), now(), 'admin', 'admin', 'B', 'AYŞE', 'ÇELİK', '(224)233 1010', '(532)555 1010', NULL,
     'Nilüfer Mah. Yeni Yol No:5', '16110', 'Nilüfer', 'BURSA', NULL, '23456789012', NULL, NULL, 'Kamu', 'K', 2, 'MARMARA', NULL, 1)
ON CONFLICT DO NOTHING;

INSERT INTO MUSTERIKISI (MUS_ID, KISI_NO, KISI_ADI, KISI_BOLUM, KISI_GOREV, KISI_DAHILI, KISI_GSM1, KISI_EMAIL, KISI_IRTIBAT) VALUES
    (1, 1, 'Selim Arıkan', 'Filo Yönetimi', 'Filo Müdürü', '210', '(532)410 1210', 'selim@anadolu.ex', 1),
    (1, 2, 'Deniz Oral', 'Satın Alma', 'Uzman', '215', '(532)410 1215', NULL, 0),
    (2, 1, 'Zehra Kılıç', 'Operasyon', 'Müdür', '11', '(533)461 3311', 'zehra@ege.ex', 1),
    (3, 1, 'Kemal Şen', 'Filo', 'Sorumlu', NULL, '(533)200 7701', NULL, 1)
ON CONFLICT DO NOTHING;

INSERT INTO MUSTERIVNO (MUS_ID, VNO, UNVAN, ACIKLAMA) VALUES
    (1, '1234567891', 'ANADOLU LOJİSTİK DEPOLAMA A.Ş.', 'Grup şirketi'),
    (2, '2345678902', 'EGE OTO KİRALAMA A.Ş.', 'Kiralama araçları bu ünvanda')
ON CONFLICT DO NOTHING;

INSERT INTO MUSTERIPARK (MUS_ID, SASE_NO, PLAKA_NO, VNO, MARKA, ANA_MODEL, MODEL_KOD, MODEL_YIL, BAS_TRH)
SELECT p.mus, K.SASI_NO, K.PLAKA_NO, p.vno, M.MARKA, M.MODEL, A.ARC_MODEL_KODU, A.ARC_MODEL_TRH, date_trunc('month', now())::timestamp
FROM (VALUES (1, 'NMTAU1001KE000101', '1234567890'), (1, 'NMTAU1001KE000102', '1234567891'), (1, 'NMTAU1002KE000201', NULL),
             (2, 'NMTAU1002KE000202', '2345678902'), (3, 'NMTBU3001KB000301', NULL), (3, 'NMTBU3001KB000302', NULL))
     p(mus, sase, vno)
JOIN DEMO_VEHICLE_KEYS K ON K.SASI_NO = p.sase
LEFT JOIN ARAC A ON A.SASE_NO = K.SASI_NO
LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = A.ARC_MODEL_KODU
ON CONFLICT DO NOTHING;

INSERT INTO MUSKART (MUS_ADI, KART_ID, BAS_TRH, BIT_TRH, STATU)
SELECT v.ad, v.kart, date_trunc('month', now())::timestamp, (date_trunc('month', now()) + interval '2 years')::timestamp, 1
FROM (VALUES ('ANADOLU LOJİSTİK A.Ş.', 'NRV-0001-2026'), ('EGE KİRALAMA LTD.', 'NRV-0002-2026'),
             ('MEHMET YILDIZ', 'NRV-0003-2026'), ('AYŞE ÇELİK', 'NRV-0004-2026')) v(ad, kart)
WHERE NOT EXISTS (SELECT 1 FROM MUSKART c WHERE c.KART_ID = v.kart);
