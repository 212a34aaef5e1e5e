-- schema: firm
-- Demo rows of the extended-warranty control forms, the technical support requests and the
-- product quality reports: a check list of headings and points, control forms in every status
-- (one vehicle with ten maintenance work orders since its maintenance start), requests of a
-- dealer and of headquarters in several statuses, and quality reports with vehicles, two of
-- them on one statement. Vehicles come from DEMO_VEHICLE_KEYS; dates follow the server clock.

-- Headquarters users who decide forms and requests need a personnel code.
UPDATE RIGHTS SET PERSONEL_KOD = '1' WHERE LOGIN_NAME = 'admin' AND PERSONEL_KOD IS NULL;
UPDATE RIGHTS SET PERSONEL_KOD = '2' WHERE LOGIN_NAME = 'ayse.kaya' AND PERSONEL_KOD IS NULL;
UPDATE PERSONEL SET PERS_DEPT = 2 WHERE PERS_ID IN (1, 2) AND PERS_DEPT IS DISTINCT FROM 2;
UPDATE MODEL SET YEDEK6 = CASE ARC_MODEL_KODU WHEN 'CITY15' THEN 'CITY 1.5' WHEN 'CARGO20' THEN 'CARGO VAN'
                                              WHEN 'TOUR13' THEN 'TOURLINE 13' END
WHERE YEDEK6 IS NULL AND ARC_MODEL_KODU IN ('CITY15', 'CARGO20', 'TOUR13');

-- Problem areas of the requests (claim code list type 11).
INSERT INTO CLKODTIP (CC_TIP, CC_KOD, CC_AD, ORG_TIP) VALUES
    (11, 'MOT', 'Motor', 0), (11, 'SNZ', 'Şanzıman', 0), (11, 'ELK', 'Elektrik / Elektronik', 0), (11, 'KPR', 'Kaporta', 0)
ON CONFLICT DO NOTHING;

-- The check list: three headings with their points.
INSERT INTO KONTNOKTA (KN_ID, KN_SIRA, KN_GRUP, KN_METIN) VALUES
    (100, 1, 0, 'MOTOR BÖLÜMÜ'),
    (101, 1, 100, 'Motor yağı seviyesi ve sızıntı kontrolü'),
    (102, 2, 100, 'Soğutma suyu seviyesi ve antifriz yoğunluğu'),
    (103, 3, 100, 'Kayış gerginliği ve aşınması'),
    (200, 2, 0, 'FREN VE YÜRÜYEN AKSAM'),
    (201, 1, 200, 'Fren balataları ve diskler'),
    (202, 2, 200, 'Amortisörler ve rotil boşlukları'),
    (203, 3, 200, 'Lastik diş derinliği'),
    (300, 3, 0, 'ELEKTRİK'),
    (301, 1, 300, 'Akü şarj durumu'),
    (302, 2, 300, 'Aydınlatma ve ikaz lambaları')
ON CONFLICT DO NOTHING;

-- Ten maintenance work orders of the vehicle whose form was approved 400 days ago.
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IS_ENO, IE_TIP, CARI_KOD, SASI_NO, MOTOR_NO, ARAC_TIP, ARAC_MODEL, PLAKA_NO,
                    KM, BAKIM_KM, ARAC_GIRIS_TRH, TAHMINI_TES_TRH, CIKIS_TRH, KAPANDI, IPTAL, TEKRAR)
SELECT k.BAYI_KOD, 'UG' || lpad(g::text, 8, '0'), 'UG' || g, CASE WHEN g % 3 = 0 THEN 'E' ELSE 'U' END,
       'M' || right(k.SASI_NO, 4), k.SASI_NO, k.MOTOR_NO, 'CARGO20', '2024', k.PLAKA_NO,
       10000 + g * 7500, 10000 + g * 7500,
       date_trunc('day', clock_timestamp()) - interval '400 days' + g * interval '36 days' + interval '9 hours',
       date_trunc('day', clock_timestamp()) - interval '400 days' + g * interval '36 days' + interval '17 hours',
       date_trunc('day', clock_timestamp()) - interval '400 days' + g * interval '36 days' + interval '16 hours', 'E', 'H', 'F'
FROM DEMO_VEHICLE_KEYS k CROSS JOIN generate_series(1, 10) g
WHERE k.SASI_NO = 'NMTAU1002KE000201'
ON CONFLICT DO NOTHING;

-- The control forms: one per status, two of them on the same vehicle.
INSERT INTO KONTFORMM (KF_ID, KF_TARIH, KF_USER, KF_BAYI, KF_CARI, KF_SASE, KF_MOTOR, KF_PLAKA, KF_KM, KF_MODEL_KOD,
                       KF_MODEL_YIL, KF_GRNBASTRH, KF_GRNBITTRH, KF_GARANTI, KF_STATU, KF_STATU_TRH, KF_STATU_KISI,
                       KF_KONTROL_EDEN, KF_FIRMA_ADI1, KF_YETKILI_AD, KF_TEL_1, KF_TEL_3, KF_KONBASTRH, KF_KONBITTRH,
                       KF_NOTLAR1, KF_NOTLAR2, KF_READ, KF_SMS)
SELECT f.id, date_trunc('day', clock_timestamp()) - f.age * interval '1 day', '001', k.BAYI_KOD, 'M' || right(k.SASI_NO, 4),
       k.SASI_NO, k.MOTOR_NO, k.PLAKA_NO, f.km, f.model, 2024, TIMESTAMP '2024-03-01', TIMESTAMP '2027-03-01', 1, f.statu,
       CASE WHEN f.statu > 20 THEN date_trunc('day', clock_timestamp()) - f.age * interval '1 day' + interval '2 days' END,
       CASE WHEN f.statu > 20 THEN 1 END, '002', c.FIRMA_ADI, f.yetkili, c.TEL1, '0532 444 ' || right(k.SASI_NO, 4),
       f.bas, f.bas + interval '1 year', f.notlar, NULL, 1, 0
FROM (VALUES
    (4301, 'NMTAU1001KE000102', 10, 3, 'CITY15', 41000.0, 'Ali Veli', NULL::timestamp, 'Müşteri uzatılmış garanti istiyor.'),
    (4302, 'NMTAU1001KE000103', 20, 12, 'CITY15', 38500.0, NULL, NULL::timestamp, 'Fren fotoğrafları eklendi.'),
    (4303, 'NMTAU1002KE000202', 30, 20, 'CARGO20', 52000.0, 'Hakan Şen', NULL::timestamp, 'Lastik değişimi yapıldı.'),
    (4304, 'NMTAU1002KE000201', 60, 410, 'CARGO20', 23000.0, 'İpek Aydın',
           date_trunc('day', clock_timestamp()) - interval '400 days', 'Bakım sözleşmesi imzalandı.'),
    (4305, 'NMTAU1002KE000203', 90, 60, 'CITY15', 61000.0, NULL, NULL::timestamp, 'Model kodu hatalı yazıldı.'),
    (4306, 'NMTAU1002KE000203', 10, 5, 'CARGO20', 61200.0, NULL, NULL::timestamp, 'Düzeltilmiş form.')
) AS f(id, sase, statu, age, model, km, yetkili, bas, notlar)
JOIN DEMO_VEHICLE_KEYS k ON k.SASI_NO = f.sase
LEFT JOIN BAYICARI c ON c.BAYI_KOD = k.BAYI_KOD AND c.CARI_KOD = 'M' || right(k.SASI_NO, 4)
ON CONFLICT DO NOTHING;

-- The extended vehicle of the vehicle card's demo gets the rest of its form.
UPDATE KONTFORMM f SET KF_TARIH = TIMESTAMP '2025-01-10', KF_USER = '001', KF_BAYI = k.BAYI_KOD, KF_MOTOR = k.MOTOR_NO,
       KF_PLAKA = k.PLAKA_NO, KF_KM = 30500, KF_MODEL_KOD = 'CITY15', KF_MODEL_YIL = 2024,
       KF_GRNBASTRH = TIMESTAMP '2024-03-01', KF_GRNBITTRH = TIMESTAMP '2027-03-01', KF_GARANTI = 1,
       KF_STATU_TRH = TIMESTAMP '2026-02-01 10:00', KF_STATU_KISI = 1, KF_KONTROL_EDEN = '002',
       KF_FIRMA_ADI1 = 'Ahmet Yıldız', KF_TEL_1 = '0532 555 0101', KF_KONBASTRH = TIMESTAMP '2025-01-15',
       KF_KONBITTRH = TIMESTAMP '2026-01-15', KF_UZGRNBAS = TIMESTAMP '2027-03-02', KF_UZGRNBIT = TIMESTAMP '2028-03-01',
       KF_SMS = 1, KF_SMS_TRH = TIMESTAMP '2026-02-01 10:05'
FROM DEMO_VEHICLE_KEYS k
WHERE f.KF_ID = 880001 AND k.SASI_NO = f.KF_SASE AND f.KF_BAYI IS NULL;

-- Answers: the approved form is ticked throughout, the others in part.
INSERT INTO KONTFORMD (KF_NO, KN_NO, KN_DEGER, KN_BILGI)
SELECT f.KF_ID, n.KN_ID, CASE WHEN f.KF_STATU = 60 OR n.KN_ID % 2 = 1 THEN 1 ELSE 0 END,
       CASE WHEN n.KN_ID = 203 THEN 'Ön lastikler 3 mm' WHEN n.KN_ID = 301 THEN 'Akü yenilendi' END
FROM KONTFORMM f CROSS JOIN KONTNOKTA n
WHERE f.KF_ID IN (4301, 4302, 4303, 4304, 4305) AND n.KN_GRUP <> 0
ON CONFLICT DO NOTHING;

-- Technical support requests: three of a dealer (from the transfer), three of headquarters.
INSERT INTO TDTFORM (TDT_NO, TDT_FORM_NO, TDT_SIRA_NO, TDT_BAYI, TDT_INS_TRH, TDT_INS_PER, TDT_GON_TRH, TDT_TALEP_TIP,
                     TDT_ONEM, TDT_IRT_KISI, TDT_SASE, TDT_MOTOR, TDT_PLAKA, TDT_MODEL_KOD, TDT_MODEL_YIL, TDT_TRAF_CIK,
                     TDT_KM, TDT_ISEMRI, TDT_SANZIMAN, TDT_GARANTI, TDT_FIRMA_ADI1, TDT_TEL_1, TDT_ORG, TDT_KAYNAK,
                     TDT_AKTAR, TDT_PROB_BOLUM, TDT_PROB_SIKLIK, TDT_OPER_SURE, TDT_ARIZAKOD, TDT_YAPAN_KISI, TDT_NEDEN,
                     TDT_YAPILAN, TDT_ONERI, TDT_SONUC, TDT_SORUMLU, TDT_SONUC_SEKLI, TDT_STATU, TDT_STATU_TRH,
                     TDT_STATU_KISI, TDT_ILK_KONT_TRH, TDT_ILK_KONT_KISI)
SELECT t.no, t.formno, t.sira, t.bayi, date_trunc('minute', clock_timestamp()) - t.age * interval '1 day', t.per,
       date_trunc('minute', clock_timestamp()) - t.age * interval '1 day', t.tip, t.onem, 2, k.SASI_NO, k.MOTOR_NO,
       k.PLAKA_NO, a.ARC_MODEL_KODU, a.ARC_MODEL_TRH, a.GARANTI_BAS, t.km, NULL, '1', 1, c.FIRMA_ADI, c.TEL1, k.ORG_TIP,
       t.kaynak, t.aktar, t.bolum, t.siklik, t.sure, t.ariza, 'Hüseyin Kaya', t.neden, t.yapilan, t.oneri, t.sonuc,
       CASE WHEN t.statu > 10 THEN 1 END, CASE WHEN t.statu = 60 THEN 1 END, t.statu,
       CASE WHEN t.statu > 10 THEN date_trunc('minute', clock_timestamp()) - (t.age - 1) * interval '1 day' END,
       CASE WHEN t.statu > 10 THEN 1 END,
       CASE WHEN t.statu > 10 THEN date_trunc('minute', clock_timestamp()) - (t.age - 1) * interval '1 day' END,
       CASE WHEN t.statu > 10 THEN 1 END
FROM (VALUES
    (1, 'B26000014', 14, '0000600210', '001', 40, 'NMTAU1001KE000101', 1, 2, 1, 'MOT', 2, NULL::float, 'P0301', 10, 0,
        45200.0, 'Soğuk çalıştırmada tekleme.', 'Bujiler kontrol edildi.', NULL, NULL),
    (2, 'B26000015', 15, '0000600210', '001', 30, 'NMTAU1001KE000103', 2, 1, 1, 'SNZ', 3, NULL::float, NULL, 20, 0,
        31800.0, 'Vites geçişlerinde vuruntu.', 'Yağ seviyesi normal.', 'Şanzıman yazılımı güncellenmeli.', NULL),
    (3, 'B26000016', 16, '0000600301', '001', 25, 'NMTBU3001KB000301', 3, 1, 1, 'ELK', 1, 2.5::float, NULL, 50, 1,
        182000.0, 'Klima kontrol ünitesi için işçilik süresi yetersiz.', 'Ek bilgi gönderildi.', NULL, NULL),
    (4, '260000001', 1, 'DMS', '1', 20, 'NMTAU1002KE000201', 2, 3, 3, 'KPR', 2, NULL::float, NULL, 30, 1,
        23000.0, 'Arka kapı conta sesi.', NULL, 'Araç incelemeye alınacak.', NULL),
    (5, '260000002', 2, 'DMS', '1', 12, 'NMTAU1002KE000202', 9, 1, 2, 'MOT', 1, NULL::float, NULL, 55, 0,
        52000.0, 'Bayi ziyaretinde iletilen yakıt tüketimi sorusu.', NULL, 'Sürüş alışkanlığı bilgisi verildi.', NULL),
    (6, '260000003', 3, 'DMS', '1', 8, 'NMTBU3001KB000302', 1, 1, 2, 'ELK', 4, NULL::float, NULL, 60, 1,
        95000.0, 'Gösterge panelinde uyarı lambası.', NULL, 'Sensör kablosu değişti.', 'Telefonla bilgi verildi, kapandı.')
) AS t(no, formno, sira, bayi, per, age, sase, tip, onem, kaynak, bolum, siklik, sure, ariza, statu, aktar, km, neden,
       yapilan, oneri, sonuc)
JOIN DEMO_VEHICLE_KEYS k ON k.SASI_NO = t.sase
LEFT JOIN ARAC a ON a.SASE_NO = k.SASI_NO
LEFT JOIN BAYICARI c ON c.BAYI_KOD = k.BAYI_KOD AND c.CARI_KOD = 'M' || right(k.SASI_NO, 4)
ON CONFLICT DO NOTHING;

-- Quality reports: two of headquarters, two of dealers; the first two are on one statement.
INSERT INTO UKREXM (EX_NO, EX_KOD, EX_TRH, EX_ARAC, EX_KONU, EX_PROB, EX_NEDEN, EX_ISLEM, EX_CEVAP, EX_INS_USER, EX_INS_DATE)
VALUES (1, 'UKR-2026-01', DATE '2026-02-15', 'CARGO', 'Sürgülü kapı rayı', 'Kapı rayında aşınma ve ses.',
        'Ray yağlaması yetersiz.', 'Ray ve makara değişimi.', 'Üretici bilgilendirildi, yeni makara tipi geliyor.', 1,
        TIMESTAMP '2026-02-15 11:00')
ON CONFLICT DO NOTHING;

INSERT INTO UKRM (UKR_BAYI, UKR_ID, UKR_TRH, UKR_ARAC, UKR_KONU, UKR_PER, UKR_STATU, UKR_PROB, UKR_NEDEN, UKR_ISLEM, UKR_EK,
                  UKR_CEVAP, UKR_CEVPER, UKR_CEVTRH, UKR_PUAN, UKR_TEKRARTIP, UKR_TEKRARADT, UKR_YOLDRM, UKR_MOTHIZ,
                  UKR_HAVADRM, UKR_SICAKLIK, UKR_PARCA, UKR_BAKIM, UKR_BAKIMLAR, UKR_MERKOD, UKR_MERTRH, UKR_EXNO,
                  UKR_UPD_DATE)
VALUES
    ('0000600225', 1, DATE '2026-01-20', 'CARGO', 'Sürgülü kapı sesi', '001', 1, 'Sürgülü kapı açılırken ses yapıyor.',
     'Makara aşınması.', 'Makara değişti.', NULL, 'Makara değişimi uygun.', '1', TIMESTAMP '2026-02-15 11:00', 4, 'Bazen', 3,
     'Şehir içi', '2000', 'Yağışlı', '5', 'P-4711', 'İyi', '01.2025, 07.2025', 'UKR-2026-01', DATE '2026-02-15', 1,
     TIMESTAMP '2026-02-15 11:00'),
    ('NORVA', 2, DATE '2026-02-01', 'CARGO', 'Sürgülü kapı rayı', '1', 2, 'Kapı rayında erken aşınma.', NULL, NULL, NULL,
     'Makara tipi değişiyor, bayiler bilgilendirilecek.', '1', TIMESTAMP '2026-02-15 11:00', 3, 'Çok sık', 7,
     'Bozuk', NULL, 'Güneşli', 'Sıcak', 'P-4711', 'Orta', NULL, 'UKR-2026-01', DATE '2026-02-15', 1, TIMESTAMP '2026-02-15 11:00'),
    ('0000600301', 3, DATE '2026-03-05', 'TOURLINE', 'Klima performansı', '001', 1, 'Arka bölümde soğutma yetersiz.',
     NULL, 'Gaz şarjı yapıldı.', 'Sefer sırasında 35 derecede.', NULL, NULL, NULL, NULL, 'İlk', 1, 'Şehir dışı', '1800',
     'Güneşli', '35', NULL, 'İyi', NULL, NULL, NULL, NULL, TIMESTAMP '2026-03-05 09:00'),
    ('NORVA', 4, DATE '2025-11-10', 'CITY', 'Cam fitili (kapandı)', '1', 0, 'Ön cam fitilinde su alma.', 'Montaj hatası.',
     'Fitil değişti.', NULL, 'Kapatıldı.', '1', TIMESTAMP '2025-12-01 10:00', 5, 'Bazen', 2, NULL, NULL, 'Yağışlı', 'Soğuk',
     NULL, 'İyi', NULL, NULL, NULL, NULL, TIMESTAMP '2025-12-01 10:00')
ON CONFLICT DO NOTHING;

INSERT INTO UKRD (UKR_BAYI, UKR_ID, UKR_SIRA, UKR_TRH, UKR_SASE, UKR_ARACTIP, UKR_MODEL, UKR_MOTOR, UKR_MUSKOD, UKR_MUSAD,
                  UKR_MUSTEL1, UKR_SATTRH, UKR_KULSEKLI, UKR_PROBKM, UKR_PROBTRH, UKR_IENO, UKR_PER, UKR_STATU)
SELECT r.bayi, r.id, r.sira, r.trh, k.SASI_NO, r.tip, a.ARC_MODEL_KODU, k.MOTOR_NO, 'M' || right(k.SASI_NO, 4), c.FIRMA_ADI,
       c.TEL1, DATE '2024-03-01', r.kullanim, r.km, r.trh, k.IS_EMRI_NO, r.per, 1
FROM (VALUES
    ('0000600225', 1, 1, DATE '2026-01-20', 'NMTAU1002KE000201', 'CARGO', 'Şehiriçi', 22000, '001'),
    ('0000600225', 1, 2, DATE '2026-01-20', 'NMTAU1002KE000202', 'CARGO', 'Şehiriçi', 51000, '001'),
    ('NORVA', 2, 1, DATE '2026-02-01', 'NMTAU1002KE000203', 'CARGO', 'Personel', 60000, '1'),
    ('0000600301', 3, 1, DATE '2026-03-05', 'NMTBU3001KB000301', 'TOURLINE', 'Turizm', 180000, '001')
) AS r(bayi, id, sira, trh, sase, tip, kullanim, km, per)
JOIN DEMO_VEHICLE_KEYS k ON k.SASI_NO = r.sase
LEFT JOIN ARAC a ON a.SASE_NO = k.SASI_NO
LEFT JOIN BAYICARI c ON c.BAYI_KOD = k.BAYI_KOD AND c.CARI_KOD = 'M' || right(k.SASI_NO, 4)
ON CONFLICT DO NOTHING;
