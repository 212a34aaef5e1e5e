-- schema: firm
-- Demo technical campaigns of every group with their vehicles (some done, one settled by a
-- warranty claim), the dealers' document forms of every type in several statuses with their
-- questions, answers and parts lines, and two bus appraisals (a draft and an approved one).

INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, TARIH, BITTRH, AKTIF, TIP, PAKETKOD, ORG_TIP, YAZI, MASRAF_YERI) VALUES
    (7002, 'TK-2026-02', TIMESTAMP '2026-04-20', TIMESTAMP '2027-04-20', 'E', 'K', 1005, 1,
     'Silecek motoru bağlantı cıvatası değiştirilecek.', 'SERVİS'),
    (7003, 'İH-2026-01', TIMESTAMP '2026-05-02', TIMESTAMP '2026-12-31', 'E', 'I', NULL, 2,
     'Belediye ihalesi otobüslerinin teslim öncesi kontrolü.', 'SATIŞ'),
    (7004, 'HD-2026-01', TIMESTAMP '2026-06-01', NULL, 'H', 'H', NULL, 1,
     'Yaz dönemi hediye klima bakımı (pasif).', 'PAZARLAMA'),
    (7005, 'İB-2026-01', TIMESTAMP '2026-07-01', TIMESTAMP '2027-07-01', 'E', 'B', NULL, 2,
     'İlk 1000 km bakımı ücretsiz.', 'SERVİS')
ON CONFLICT DO NOTHING;

-- Vehicles: the automotive ones in the modification campaign, the buses in the others.
INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI, YAP_BAYI, YAP_IENO, YAP_TRH, YAP_KM, EX_NO, CRM_STATU, CRM_TARIH, CRM_TAKIP,
                      PLAKA_NO, MUS_BAYI)
SELECT 7002, k.SASI_NO,
       CASE WHEN k.SASI_NO LIKE '%101' OR k.SASI_NO LIKE '%201' THEN 1 ELSE 0 END,
       CASE WHEN k.SASI_NO LIKE '%101' OR k.SASI_NO LIKE '%201' THEN k.BAYI_KOD END,
       CASE WHEN k.SASI_NO LIKE '%101' OR k.SASI_NO LIKE '%201' THEN k.IS_EMRI_NO END,
       CASE WHEN k.SASI_NO LIKE '%101' OR k.SASI_NO LIKE '%201' THEN TIMESTAMP '2026-08-10' END,
       CASE WHEN k.SASI_NO LIKE '%101' OR k.SASI_NO LIKE '%201' THEN 18500 END,
       CASE WHEN k.SASI_NO LIKE '%201' THEN 999999 END,
       CASE WHEN k.SASI_NO LIKE '%102' THEN 10 WHEN k.SASI_NO LIKE '%103' THEN 40 END,
       CASE WHEN k.SASI_NO LIKE '%102' OR k.SASI_NO LIKE '%103' THEN TIMESTAMP '2026-08-01 11:30' END,
       CASE WHEN k.SASI_NO LIKE '%202' THEN 0 ELSE 1 END,
       k.PLAKA_NO, k.BAYI_KOD
FROM DEMO_VEHICLE_KEYS k WHERE k.ORG_TIP = 1
ON CONFLICT DO NOTHING;
INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI, YAP_BAYI, YAP_IENO, YAP_TRH, YAP_KM, PLAKA_NO)
SELECT d.DOC_NO, k.SASI_NO,
       CASE WHEN d.DOC_NO = 7003 AND k.SASI_NO LIKE '%301' THEN 1 WHEN d.DOC_NO = 7005 AND k.SASI_NO LIKE '%401' THEN 2 ELSE 0 END,
       CASE WHEN d.DOC_NO = 7003 AND k.SASI_NO LIKE '%301' THEN k.BAYI_KOD END,
       CASE WHEN d.DOC_NO = 7003 AND k.SASI_NO LIKE '%301' THEN k.IS_EMRI_NO END,
       CASE WHEN d.DOC_NO = 7003 AND k.SASI_NO LIKE '%301' THEN TIMESTAMP '2026-08-20' END,
       CASE WHEN d.DOC_NO = 7003 AND k.SASI_NO LIKE '%301' THEN 1200 END,
       k.PLAKA_NO
FROM DEMO_VEHICLE_KEYS k CROSS JOIN (VALUES (7003), (7004), (7005)) AS d (DOC_NO)
WHERE k.ORG_TIP = 2 OR d.DOC_NO = 7004
ON CONFLICT DO NOTHING;

-- Document form questions of the bus 1000-km form.
INSERT INTO BELGEFORMSORU (BS_ID, BS_BELGE_TIP, BS_SIRA_NO, BS_SORU_NO, BS_SORU_TEXT, BS_SORU_TIP, BS_AKTIF, BS_PARENT) VALUES
    (7101, 2, 10, NULL, 'MOTOR VE ŞANZIMAN', 0, 1, NULL),
    (7102, 2, 11, '1', 'Motor yağı ve filtresi değiştirildi', 1, 1, 7101),
    (7103, 2, 12, '2', 'Araç #ARAC_YAS# yaşında: V kayışı gerginliği kontrol edildi', 1, 1, 7101),
    (7104, 2, 13, '3', 'Şanzıman yağ seviyesi kontrol edildi', 1, 1, 7101),
    (7105, 2, 20, NULL, 'FREN VE SÜSPANSİYON', 0, 1, NULL),
    (7106, 2, 21, '4', 'Fren balataları kontrol edildi', 1, 1, 7105),
    (7107, 2, 22, '5', 'Hava körüklerinde kaçak yok', 1, 1, 7105),
    (7108, 2, 23, '6', 'Eski soru (kullanılmıyor)', 1, 0, 7105)
ON CONFLICT DO NOTHING;

-- Forms of the bus dealers: 1000-km forms, a laid-up vehicle, damage and parts discount requests.
INSERT INTO BELGEFORM (BEL_ID, BEL_TIP, BEL_BAYI, BEL_SIRA_NO, BEL_TARIH, BEL_PER_KOD, BEL_SASE_NO, BEL_MOTOR_NO, BEL_MODEL,
                       BEL_MODEL_YIL, BEL_ARAC_YAS, BEL_PLAKA, BEL_KM, BEL_TRAFIK_TRH, BEL_CARI_KOD, BEL_CARI_AD, BEL_CARI_IRT,
                       BEL_CARI_TEL1, BEL_ISEMRI, BEL_SERVIS_TRH, BEL_ACIKLAMA1, BEL_ACIKLAMA, BEL_CEVAP, BEL_STATU,
                       BEL_STATU_TRH, EKS_POLICE_NO, EKS_DOSYA_NO, EKS_HASAR_TRH, EKS_SIGORTA, EKS_PERT_LIMIT, INS_DATE, INS_USER)
SELECT v.id, v.tip, k.BAYI_KOD, v.sira, v.tarih, '001', k.SASI_NO, k.MOTOR_NO, 'TOUR13', 2024, 2, k.PLAKA_NO, v.km,
       TIMESTAMP '2024-03-01', 'M' || right(k.SASI_NO, 4), c.FIRMA_ADI, 'Yetkili Kişi', c.TEL1, k.IS_EMRI_NO, v.tarih,
       v.not1, v.ariza, v.cevap, v.statu, v.statu_trh, v.police, v.dosya, v.hasar_trh, v.sigorta, v.tavan, v.tarih, '0000600301/demo'
FROM (VALUES
    (7101, 2, 1, TIMESTAMP '2026-05-10', 1020.0, 'NMTBU3001KB000301', 'İlk bakım sorunsuz.', NULL, NULL, 0, NULL::timestamp,
     NULL, NULL, NULL::timestamp, NULL, NULL::double precision),
    (7102, 2, 2, TIMESTAMP '2026-05-12', 998.0, 'NMTBU3001KB000302', 'Kayış gerginliği ayarlandı.', NULL, NULL, 0, NULL,
     NULL, NULL, NULL, NULL, NULL),
    (7103, 4, 3, TIMESTAMP '2026-06-01', 45200.0, 'NMTBU3002KB000401', NULL, 'Motor arızası nedeniyle araç yatıyor, ikame araç talep ediliyor.',
     NULL, 10, TIMESTAMP '2026-06-01 09:00', NULL, NULL, NULL, NULL, NULL),
    (7104, 5, 4, TIMESTAMP '2026-06-05', 61000.0, 'NMTBU3001KB000301', NULL, 'Ön cam ve tampon kaza hasarı.', 'Ekspertiz raporu ekleyiniz',
     30, TIMESTAMP '2026-06-07 14:20', 'PL-2026-5511', 'HS-88231', TIMESTAMP '2026-06-03', 'Anadolu Sigorta', 250000.0),
    (7105, 5, 5, TIMESTAMP '2026-06-15', 72000.0, 'NMTBU3002KB000402', NULL, 'Arka kaporta hasarı.', NULL,
     10, TIMESTAMP '2026-06-15 10:00', 'PL-2026-6120', 'HS-90112', TIMESTAMP '2026-06-12', 'Güneş Sigorta', 180000.0),
    (7106, 5, 6, TIMESTAMP '2026-04-20', 50500.0, 'NMTBU3001KB000302', NULL, 'Yan ayna hasarı.', 'Onaylandı.',
     60, TIMESTAMP '2026-04-22 16:00', 'PL-2026-4001', 'HS-70001', TIMESTAMP '2026-04-18', 'Anadolu Sigorta', 90000.0),
    (7107, 7, 7, TIMESTAMP '2026-07-01', 80000.0, 'NMTBU3002KB000401', NULL, 'Filo müşterisi için yedek parça iskontosu.', NULL,
     20, TIMESTAMP '2026-07-02 08:30', NULL, NULL, NULL, NULL, NULL)
) AS v (id, tip, sira, tarih, km, sase, not1, ariza, cevap, statu, statu_trh, police, dosya, hasar_trh, sigorta, tavan)
JOIN DEMO_VEHICLE_KEYS k ON k.SASI_NO = v.sase
LEFT JOIN BAYICARI c ON c.BAYI_KOD = k.BAYI_KOD AND c.CARI_KOD = 'M' || right(k.SASI_NO, 4)
ON CONFLICT DO NOTHING;

INSERT INTO BELGEFORMCEVAP (BEL_ID, BS_ID, BS_DEGER, BS_BILGI) VALUES
    (7101, 7101, NULL, NULL), (7101, 7102, 1, NULL), (7101, 7103, 1, NULL), (7101, 7104, 1, NULL),
    (7101, 7105, NULL, NULL), (7101, 7106, 1, NULL), (7101, 7107, 1, NULL),
    (7102, 7101, NULL, NULL), (7102, 7102, 1, NULL), (7102, 7103, 0, 'Kayış gergin değildi, ayarlandı'),
    (7102, 7104, 1, NULL), (7102, 7105, NULL, NULL), (7102, 7106, 1, NULL), (7102, 7107, 0, 'Sol arka körükte kaçak')
ON CONFLICT DO NOTHING;

INSERT INTO BELGEFORMD (BEL_ID, SIRA_NO, KALEM_TIP, KALEM_KOD, KALEM_AD, KALEM_MIKTAR, TESLIM_MIKTAR, KALEM_FIYAT, GARANTI_TIP,
                        REF_BELGE_TIP, REF_BELGE_NO, SIP_NO, SIP_TARIH, ISK_ORAN, TUTAR, ISK_ORAN2, TUTAR2) VALUES
    (7103, 1, 'P', 'B3-ENJ-01', 'Enjektör', 6, 0, 4200, 'M', NULL, NULL, 880211, TIMESTAMP '2026-06-01', 0, 0, 0, 0),
    (7104, 1, 'P', 'B3-CAM-ON', 'Ön cam', 1, 1, 38000, 'E', 'F', 'FT2026-1201', NULL, NULL, 10, 3800, 5, 1900),
    (7104, 2, 'P', 'B3-TMP-ON', 'Ön tampon', 1, 0, 12500, 'E', 'F', 'FT2026-1201', NULL, NULL, 10, 1250, 5, 625),
    (7105, 1, 'P', 'B4-KPR-AR', 'Arka kaporta paneli', 2, 0, 9000, 'E', NULL, NULL, NULL, NULL, 12, 2160, 8, 1440),
    (7106, 1, 'P', 'B3-AYN-SL', 'Sol yan ayna', 1, 1, 6400, 'E', 'I', 'IR2026-0402', NULL, NULL, 10, 640, 10, 640),
    (7107, 1, 'P', 'B4-FLT-01', 'Yağ filtresi', 20, 0, 350, 'M', NULL, NULL, 880390, TIMESTAMP '2026-07-01', 15, 1050, 10, 700)
ON CONFLICT DO NOTHING;

-- Bus appraisals: a draft headquarters may complete, an approved one it only reads.
INSERT INTO ARACEKSPERTIZ (BEL_ID, BEL_TIP, BEL_BAYI, BEL_TARIH, BEL_PER_KOD, BEL_SASE_NO, BEL_MOTOR_NO, BEL_MODEL, BEL_MODEL_YIL,
                           BEL_ARAC_YAS, BEL_PLAKA, BEL_KM, BEL_TRAFIK_TRH, BEL_CARI_AD, BEL_CARI_TEL1, BEL_RENK,
                           BEL_RUHSAT_SERINO, BEL_STATU, BEL_ACIKLAMA, DIF_01, DIF_02, DIR_01, MOT_01, MOT_02, MOT_90, FRN_01,
                           FRN_02, KLI_01, OZL_02, OZL_06, LAS_01, LAS_02, KTV_90, KTV_01, MAS_01, MAS_04, MAS_13, MAS_TPL,
                           INS_DATE, INS_USER)
SELECT v.id, 6, k.BAYI_KOD, v.tarih, '001', k.SASI_NO, k.MOTOR_NO, 'TOUR13', 2024, 2, k.PLAKA_NO, v.km, TIMESTAMP '2024-03-01',
       'Güneş Turizm A.Ş.', '0224 555 0301', 'BEYAZ', v.ruhsat, v.statu, v.aciklama, 1, 1, 1, 1, 0, 'EURO 6', 1, 0, 1, 1, 1,
       9.5, 9.0, 'TVX', v.tv, v.m1, v.m4, v.m13, v.m1 + v.m4 + v.m13, v.tarih, '0000600301/demo'
FROM (VALUES
    (7201, TIMESTAMP '2026-08-05', 210000.0, 'AB 123456', 0, 'Motorda hafif yağ terlemesi.', 1, 15000, 8000, 0),
    (7202, TIMESTAMP '2026-07-15', 198000.0, 'AB 654321', 60, 'Genel durumu iyi.', 0, 0, 4000, 6500)
) AS v (id, tarih, km, ruhsat, statu, aciklama, tv, m1, m4, m13)
JOIN DEMO_VEHICLE_KEYS k ON k.SASI_NO = 'NMTBU3001KB000301'
ON CONFLICT DO NOTHING;
INSERT INTO ARACEKSPERTIZD (BEL_ID, SIRA_NO, KALEM_TIP, KALEM_KOD, KALEM_AD, KALEM_MIKTAR, KALEM_FIYAT, GARANTI_TIP, REF_BELGE_NO,
                            ISK_ORAN, TUTAR, ISK_ORAN2, TUTAR2) VALUES
    (7201, 1, 'P', 'B3-CNT-01', 'Karter contası', 1, 2500, 'M', 'MOT', 10, 250, 50, 125),
    (7201, 2, 'P', 'B3-BLT-01', 'Fren balatası takımı', 2, 3000, 'M', 'FRN', 0, 0, 0, 0)
ON CONFLICT DO NOTHING;
