-- schema: firm
-- Headquarters visits to dealers with participants, the dealers' weekly active visit plans and
-- requests, credit banks with their terms and two application files, two customer surveys with
-- the question catalogue, and call periods of both organisations.

INSERT INTO ZIYARET (VIZ_ID, VIZ_DATE, VIS_USR, VIZ_TYPE, VIZ_DEPT, VIZ_DEALER, VIZ_AT_DATE, VIZ_DUR, VIZ_TO_DEPT,
                     VIZ_TO_WHY, VIZ_EXP, VIZ_RESULT, VIZ_STATE, VIZ_UPD_DATE) VALUES
    (1, '2026-11-02', 5, 1, 5, '0000600210', '2026-11-10 10:00', 1, 1, 'Showroom standartları denetimi',
     'Showroom ve teslimat alanı kurumsal kimlik listesine göre gözden geçirilecek.',
     'Teslimat alanı tabelası yenilenecek; diğer maddeler uygun.', 2, '2026-11-11 09:30'),
    (2, '2026-11-20', 6, 1, 6, '0000600301', '2026-12-03 09:00', 2, 2, 'Yüksek voltaj eğitimi',
     'Atölye personeline iki günlük uygulamalı eğitim.', NULL, 1, '2026-11-20 15:00'),
    (3, '2026-12-01', 4, 1, 4, '0000600400', NULL, NULL, NULL, 'Yıllık hedef görüşmesi',
     'Satış ve satış sonrası hedefleri bayi yönetimi ile görüşülecek.', NULL, 0, '2026-12-01 11:00')
ON CONFLICT DO NOTHING;
INSERT INTO ZIYARETP (VIZ_ID, PERS_ID) VALUES (1, 5), (1, 2), (2, 6), (2, 7), (2, 1), (3, 4)
ON CONFLICT DO NOTHING;
UPDATE ZIYARET z SET VIZ_STAFF = (SELECT string_agg(p.PERS_NAME || E'\r\n', '' ORDER BY p.PERS_NAME)
                                    FROM ZIYARETP zp JOIN PERSONEL p ON p.PERS_ID = zp.PERS_ID WHERE zp.VIZ_ID = z.VIZ_ID)
 WHERE z.VIZ_ID IN (1, 2, 3) AND z.VIZ_STAFF IS NULL;

INSERT INTO AKTIFZ (BAYI, YIL, HAFTA, BASLIK, ACIKLAMA, ACIKLAMA2, HEDEF, GERCEK, STATU, GON_TRH, CEVAP_TRH, CEVAP_PER,
                    CEVAP_PERID, CEVAP_NOT, INS_PER, INS_TRH) VALUES
    ('0000600210', 2026, 49, 'Filo müşterileri ziyareti', 'İzmir sanayi bölgesindeki beş filo müşterisi ziyaret edilecek.',
     NULL, 5, NULL, 1, '2026-11-27 17:00', NULL, NULL, NULL, NULL, '001', '2026-11-27 16:40'),
    ('0000600210', 2026, 48, 'Kamu kurumları', 'Belediye ve iki kamu kurumu ile görüşme.', 'Üç görüşme yapıldı.',
     3, 3, 4, '2026-11-20 12:00', '2026-11-21 10:15', 'Elif Şahin', 1, 'Uygun, devam.', '002', '2026-11-20 11:30'),
    ('0000600301', 2026, 49, 'Turizm firmaları', 'Bursa turizm firmalarına otobüs tanıtımı.', NULL, 4, NULL, 2,
     '2026-11-28 09:00', NULL, NULL, NULL, NULL, '001', '2026-11-28 08:30'),
    ('0000600301', 2026, 50, 'Okul servisleri', 'Servis işletmecileri ile toplantı.', NULL, 6, NULL, 1,
     '2026-12-04 18:00', NULL, NULL, NULL, NULL, '001', '2026-12-04 17:45')
ON CONFLICT DO NOTHING;

INSERT INTO TALEP (REQ_ID, REQ_TYPE, REQ_DEALER, REQ_DEALER_REF, REQ_INS_DATE, REQ_DATE, REQ_UPD_DATE, REQ_USR,
                   REQ_TO_DEP, REQ_TO_USR, REQ_DEF, REQ_EXP, REQ_STATE, REQ_ANS, REQ_ANS_DATE, REQ_ANS_USR) VALUES
    (1, 1, '0000600210', 118, '2026-11-05 09:10', '2026-11-05', '2026-11-05 09:10', '001', 1, 1,
     'Şanzıman yağı değişim aralığı', 'CITY15 için şanzıman yağı değişim aralığı nedir?', 0, NULL, NULL, NULL),
    (2, 1, '0000600301', 42, '2026-11-07 14:00', '2026-11-07', '2026-11-08 10:00', '001', 2, 7,
     'Klima kompresörü arıza kodu', 'TOUR13 klima kompresörü P0534 kodu veriyor.', 1, NULL, NULL, NULL),
    (3, 2, '0000600210', 119, '2026-11-12 11:00', '2026-11-12', '2026-11-13 16:00', '002', 6, 6,
     'Hibrit sistem eğitimi', 'İki teknisyenimiz için hibrit sistem eğitimi talep ediyoruz.', 2,
     'Ocak ayı programına alınacak.', '2026-11-13 16:00', 1),
    (4, 3, '0000600400', 7, '2026-11-15 08:30', '2026-11-15', '2026-11-16 12:00', NULL, 3, 3,
     'Parça teslim gecikmesi', 'Sipariş edilen parçalar iki haftadır gelmedi.', 3,
     'Parçalar 18.11.2026 tarihinde kargoya verildi.', '2026-11-16 12:00', 2),
    (5, 2, '0000600301', 43, '2026-11-25 10:00', '2026-11-25', '2026-11-25 10:00', '001', 6, NULL,
     'Müşteri ilişkileri eğitimi', 'Servis danışmanlarımız için eğitim talebi.', 0, NULL, NULL, NULL)
ON CONFLICT DO NOTHING;

INSERT INTO KREDIBANKA (BANKA_ID, BANKA_ADI) VALUES
    (1, 'Anadolu Kalkınma Bankası'), (2, 'Ege Ticaret Bankası'), (3, 'Marmara Katılım Bankası')
ON CONFLICT DO NOTHING;
INSERT INTO KREDIORAN (ORAN_ID, BANKA_ID, MUS_TIP, DOVIZ, MODEL, VADE, VADE2, FAIZ_ORAN, KREDI_ORANI, GECER_TRH, AKTIF,
                       ACIKLAMA) VALUES
    (1, 1, 0, 'TL', 'OM', 12, 24, 2.49, 70, '2027-03-31', 1, 'Binek bireysel kampanya'),
    (2, 1, 1, 'TL', 'OM;HT', 12, 36, 2.89, 60, '2027-03-31', 1, 'Kurumsal binek ve hafif ticari'),
    (3, 2, 9, 'TL', 'HT;OB', 6, 48, 3.10, 50, '2027-06-30', 1, 'Hafif ticari ve ticari'),
    (4, 2, 9, 'EUR', 'TOURLINE', 12, 60, 0.99, 80, '2026-06-30', 0, 'Eski otobüs kampanyası'),
    (5, 3, 0, 'TL', 'CITY', 12, 12, 0.00, 50, '2027-01-31', 1, 'Sıfır faiz City')
ON CONFLICT DO NOTHING;

INSERT INTO KREDIBASVURU (BV_ID, BV_TRH, BV_BAYI, BV_PER, SAT_PER, ARAC_MODEL, ARAC_ADET, MUS_ADI, MUS_SEKTOR, MUS_OZMALSAYI,
                          REHIN, MUS_BANKA, BV_BANKA, KAMPANYA, KAMP_ORAN, FIN_ORAN, PROFORMA_BEDEL, BANKA_SONUC,
                          TALEP_TUTAR, DOVIZ, TALEP_VADE, ISTENEN_EVRAK, BV_SIRANO, BV_NOTLAR, INS_DATE, INS_USER) VALUES
    (1, '2026-11-18', '0000600210', '001', '002', 'CITY', '3', 'Ege Lojistik A.Ş.', NULL, 12, 1, 2, 1, 1, 2.49, 2.49,
     2850000, 0, 2000000, 'TL', 24, ';0;3;4;', 1001, 'Filo yenileme', '2026-11-18', 'admin'),
    (2, '2026-10-02', '0000600301', '001', '001', 'TOURLINE', '1', 'Bursa Turizm Ltd.', NULL, 20, 0, 3, 2, 0, NULL, 3.10,
     9500000, 10, 6000000, 'TL', 48, ';1;5;', 1002, NULL, '2026-10-02', 'admin')
ON CONFLICT DO NOTHING;
INSERT INTO KREDIBASVURUD (BV_ID, BV_BANKA, BASVURU_TRH, ORAN_ID, KAMPANYA, KAMP_ORAN, FIN_ORAN, TALEP_TUTAR, TALEP_VADE,
                           DOVIZ, BV_SONUC, BV_NOTLAR, INS_DATE, INS_USER) VALUES
    (1, 1, '2026-11-18', 1, 1, 2.49, 2.49, 2000000, 24, 'TL', 10, 'Kampanya oranı', '2026-11-18', 'admin'),
    (1, 3, '2026-11-19', NULL, 0, NULL, 2.95, 2000000, 24, 'TL', 20, 'Vergi levhası eksik', '2026-11-19', 'admin'),
    (2, 2, '2026-10-02', 3, 1, 3.10, 3.10, 6000000, 48, 'TL', 70, NULL, '2026-10-02', 'admin'),
    (2, 1, '2026-10-03', NULL, 0, NULL, 3.40, 6000000, 48, 'TL', 80, NULL, '2026-10-03', 'admin')
ON CONFLICT DO NOTHING;
-- The file counter starts after the demo files.
INSERT INTO NUMARATOR (KIND, LAST_NO) VALUES ('KREDIBASVURU', 2) ON CONFLICT (KIND) DO NOTHING;
INSERT INTO BINDOC (DOC_DESC, DOC_NAME, DOC_GRP, DOC_BIN, DOC_USER, DOC_REF_ID)
SELECT 'Proforma fatura', 'proforma_ege_lojistik.txt', 116, convert_to('Proforma: 3 adet CITY15, toplam 2.850.000 TL.', 'UTF8'),
       'NORVA/Sistem Yöneticisi', 1
WHERE NOT EXISTS (SELECT 1 FROM BINDOC b WHERE b.DOC_GRP = 116 AND b.DOC_NAME = 'proforma_ege_lojistik.txt');

INSERT INTO CEVAPLAR (CEV_ID, CEV_TXT) VALUES
    (1, 'Çok Memnunum'), (2, 'Memnunum'), (3, 'Kararsızım'), (4, 'Memnun Değilim'), (5, 'Evet'), (6, 'Hayır')
ON CONFLICT DO NOTHING;
INSERT INTO SORULAR (SORU_ID, SORU_TXT, SORU_GRP, SORU_TIP) VALUES
    (1, 'Aracınızın teslimatından memnun kaldınız mı?', 1, 3),
    (2, 'Satış danışmanımızı tavsiye eder misiniz?', 1, 3),
    (3, 'Servisimizde işiniz zamanında bitirildi mi?', 2, 3),
    (4, 'Eklemek istediğiniz başka bir konu var mı?', 9, 2)
ON CONFLICT DO NOTHING;
INSERT INTO CEVAPSEC (SORU_ID, SEC_ID, CEV_ID, PUAN) VALUES
    (1, 1, 1, 10), (1, 2, 2, 7), (1, 3, 3, 4), (1, 4, 4, 0),
    (2, 1, 5, 10), (2, 2, 6, 0),
    (3, 1, 5, 10), (3, 2, 6, 0), (3, 3, 10000, 5)
ON CONFLICT DO NOTHING;
INSERT INTO ANKET (ANK_ID, ANK_KOD, ANK_ACIKLAMA, ANK_TIP, ANK_ORG, ANK_PERSON, ANK_PERIYOT, ANK_PERTIP, ANK_PERGUN,
                   ANK_KYTTRH, ANK_GECTRH, STATU, ANKET_METIN, SORU_ADET, SORU1, SORU2, SORU3) VALUES
    (1, 'SAT-OM-01', 'Binek satış sonrası memnuniyet', 1, 1, 5, 2, 2, 14, '2026-09-01', '2026-09-15', 1,
     'İyi günler, ben Norva müşteri hizmetlerinden arıyorum. Birkaç dakikanızı alabilir miyim?', 3,
     'Aracınızı teslim alırken size araç tanıtımı yapıldı mı?', 'Teslimat süresi size söylenen tarihte miydi?',
     'Bayimizi yakınlarınıza tavsiye eder misiniz?'),
    (2, 'SRV-GNL-01', 'Servis ziyareti memnuniyeti', 2, 0, 1, 3, 1, 3, '2026-10-01', '2026-10-01', 1,
     'İyi günler, geçen hafta servisimizi ziyaret ettiniz. Deneyiminizi öğrenmek istiyoruz.', 2,
     'Servis danışmanı sizi yeterince bilgilendirdi mi?', 'Aracınız temiz teslim edildi mi?', NULL)
ON CONFLICT DO NOTHING;
INSERT INTO ANKETSORU (ANK_ID, SORU_NO, SORU_ID) VALUES (1, 10, 1), (1, 20, 2), (2, 10, 3), (2, 20, 4)
ON CONFLICT DO NOTHING;

INSERT INTO PERIYOT (SAT_SER, ARA_TIP, PER_GUN, PER_AD, ANKET_ID, ARAC_GRP)
SELECT v.s, v.a, v.g, v.ad, v.ank, v.grp
FROM (VALUES ('B', 'T', 14, 'Satış 2 hf', 1, 1), ('S', 'T', 3, 'Servis 3 g', 2, 0),
             ('B', 'M', 30, 'Satış ay', NULL::integer, 2), ('S', 'T', 7, 'Otobüs srv', 2, 2)) AS v(s, a, g, ad, ank, grp)
WHERE NOT EXISTS (SELECT 1 FROM PERIYOT);
