-- schema: firm
-- Demo call-back follow-up, telephone reports and devices: maintenance periods of the demo
-- models and the reminders worked out from the demo work orders, past call results of the bus
-- dealers' reminders (one vehicle came back and was invoiced), the call centre's 72-hour
-- surveys of the bus dealers' closed orders, telephone reports (open, closed, unreachable),
-- and a catalogue of each kind with the bus dealers' possession rows.

UPDATE MODELKOD SET BAK_PER_KM = 15000, BAK_PER_AY = 12 WHERE MODEL_KOD IN ('CITY', 'CARGO') AND BAK_PER_KM IS NULL;
UPDATE MODELKOD SET BAK_PER_KM = 30000, BAK_PER_AY = 12 WHERE MODEL_KOD = 'TOURLINE' AND BAK_PER_KM IS NULL;
SELECT FN_BAKIMTAKIP_YENILE(ARRAY(SELECT SASI_NO FROM DEMO_VEHICLE_KEYS));

UPDATE BAYICARI C SET EMAIL = lower(translate(split_part(C.FIRMA_ADI, ' ', 1), 'çğıöşüÇĞİÖŞÜ', 'cgiosuCGIOSU')) || '@ornek.com.tr',
                      TEL3 = '0533 444 ' || right(C.CARI_KOD, 4), SMS_IZNI = 1, ARAMA_IZNI = 1, KVKK_IZNI = 1,
                      FILO = CASE WHEN C.FIRMA_ADI LIKE '%A.Ş.%' OR C.FIRMA_ADI LIKE '%Ltd.%' THEN 1 ELSE 0 END
FROM DEMO_VEHICLE_KEYS k
WHERE C.BAYI_KOD = k.BAYI_KOD AND C.CARI_KOD = 'M' || right(k.SASI_NO, 4) AND C.EMAIL IS NULL;

-- Past calls of the bus dealers' current reminders: the first vehicle got an appointment and
-- came back, the second is to be called again, the third does not want to come.
WITH r AS (
    SELECT B.*, row_number() OVER (ORDER BY B.BAKIM_SERVIS_KOD, B.SASE_NO)::int AS n
    FROM BAKIMTAKIP B JOIN SERVISLR S ON S.SER_KOD = B.BAKIM_SERVIS_KOD
    WHERE B.GUNCEL = 1 AND (S.ORG_TIP & 2) = 2 AND B.STATU = 0 AND B.SASE_NO IN (SELECT SASI_NO FROM DEMO_VEHICLE_KEYS)
      AND B.TAH_GELIS_TRH < TIMESTAMP '2027-01-01'
), v AS (
    SELECT r.*, c.* FROM r JOIN (VALUES
        (1, 2, 0, 0, 'Müşteri şehir dışında, hafta sonra aranacak', INTERVAL '-40 days', INTERVAL '-33 days', NULL::interval),
        (1, 1, 0, 0, 'Randevu verildi', INTERVAL '-32 days', NULL, INTERVAL '-28 days'),
        (2, 2, 0, 0, 'Ulaşılamadı, tekrar aranacak', INTERVAL '-10 days', INTERVAL '9 days', NULL),
        (3, 4, 7, 2, 'Yakındaki özel servise gidiyor', INTERVAL '-5 days', NULL, NULL)
    ) c (n2, st, r2, r3, txt, called, again, appointment) ON c.n2 = r.n
)
INSERT INTO BAKIMTAKIPHIST (BAKIM_SERVIS_KOD, SASE_NO, BAKIM_TRH, STATU, STATU_2, STATU_3, STATU_TRH, STATU_KISI,
                            STATU_TEXT, ARA_TRH, RAND_TRH)
SELECT v.BAKIM_SERVIS_KOD, v.SASE_NO, v.BAKIM_TRH, v.st, v.r2, v.r3, v.TAH_GELIS_TRH + v.called, 'NORVA/cagri.merkezi',
       v.txt, date_trunc('day', v.TAH_GELIS_TRH + v.again), date_trunc('day', v.TAH_GELIS_TRH + v.appointment)
FROM v
WHERE NOT EXISTS (SELECT 1 FROM BAKIMTAKIPHIST H WHERE H.SASE_NO = v.SASE_NO AND H.BAKIM_TRH = v.BAKIM_TRH);

UPDATE BAKIMTAKIP B SET STATU = H.STATU, STATU_2 = H.STATU_2, STATU_3 = H.STATU_3, STATU_TRH = H.STATU_TRH,
                        STATU_KISI = H.STATU_KISI, STATU_TEXT = H.STATU_TEXT, ARA_TRH = H.ARA_TRH, RAND_TRH = H.RAND_TRH
FROM (SELECT DISTINCT ON (BAKIM_SERVIS_KOD, SASE_NO, BAKIM_TRH) * FROM BAKIMTAKIPHIST
      ORDER BY BAKIM_SERVIS_KOD, SASE_NO, BAKIM_TRH, STATU_TRH DESC) H
WHERE H.BAKIM_SERVIS_KOD = B.BAKIM_SERVIS_KOD AND H.SASE_NO = B.SASE_NO AND H.BAKIM_TRH = B.BAKIM_TRH AND B.STATU = 0;

-- The service invoice of the order that the appointment brought.
INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH, FAT_TUR, ORG_TIP)
SELECT E.SERVIS_KOD, 'SF' || E.IS_EMRI_NO, 2026, E.ARAC_GIRIS_TRH + INTERVAL '1 day', 'S', 2
FROM BAKIMTAKIP B JOIN ISEMRI E ON E.SASI_NO = B.SASE_NO AND E.ARAC_GIRIS_TRH > B.BAKIM_TRH + INTERVAL '1 day'
WHERE B.STATU = 1 AND B.SASE_NO IN (SELECT SASI_NO FROM DEMO_VEHICLE_KEYS) AND COALESCE(E.IPTAL, 'H') <> 'E'
ON CONFLICT DO NOTHING;
INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, IENO, MIKTAR, GER_TUT, ISK_TUT, GARANTI_TIP)
SELECT F.BAYI_KOD, F.SATIS_NO, F.FYILI, l.pi, l.kod, E.IS_EMRI_NO, l.qty, l.tutar, l.isk, 'M'
FROM SERFAT F JOIN ISEMRI E ON E.SERVIS_KOD = F.BAYI_KOD AND F.SATIS_NO = 'SF' || E.IS_EMRI_NO
CROSS JOIN (VALUES ('P', 'NP-15208-65F0A', 1, 385.5, 0), ('P', 'NP-41060-JD00A', 2, 3680.0, 184.0),
                   ('I', 'B1001', 1, 2175.0, 0)) l (pi, kod, qty, tutar, isk)
WHERE F.SATIS_NO LIKE 'SF%' AND F.ORG_TIP = 2
  AND NOT EXISTS (SELECT 1 FROM SERFATDT D WHERE D.BAYI_KOD = F.BAYI_KOD AND D.SATIS_NO = F.SATIS_NO);

-- 72-hour surveys of the bus dealers' closed orders: answered, unreachable and open ones.
WITH o AS (
    SELECT E.*, row_number() OVER (ORDER BY E.SERVIS_KOD, E.IS_EMRI_NO)::int AS n
    FROM ISEMRI E JOIN SERVISLR S ON S.SER_KOD = E.SERVIS_KOD
    WHERE (S.ORG_TIP & 2) = 2 AND E.KAPANDI = 'E' AND COALESCE(E.IPTAL, 'H') <> 'E'
      AND E.SASI_NO IN (SELECT SASI_NO FROM DEMO_VEHICLE_KEYS)
)
INSERT INTO SERVISANKET (ANKET_ID, RAP_NO, SERVIS_KOD, IS_EMRI_NO, SASI_NO, ARAMA_TARIH, IRTIBAT_KISI, IRTIBAT_TEL,
                         ULASIM_DURUMU, ANKET_DURUMU, ANKET_TRH, ANKET_STATU, CEVAP_1, CEVAP_3, DIGER_2, DIGER_4, DIGER_5)
SELECT 9000 + o.n, 5000 + o.n, o.SERVIS_KOD, o.IS_EMRI_NO, o.SASI_NO, o.TAHMINI_TES_TRH + INTERVAL '2 days',
       o.TESLIM_EDEN, o.TESLIM_ED_TEL,
       CASE WHEN o.n % 4 = 3 THEN 'H' ELSE 'E' END, CASE WHEN o.n % 4 IN (2, 3) THEN 'H' ELSE 'E' END,
       CASE WHEN o.n % 4 IN (0, 1) THEN o.TAHMINI_TES_TRH + INTERVAL '2 days' END, CASE WHEN o.n % 4 IN (0, 1) THEN 1 ELSE 0 END,
       CASE o.n % 4 WHEN 0 THEN 10 WHEN 1 THEN 6 END, CASE o.n % 4 WHEN 0 THEN 1 WHEN 1 THEN 0 END,
       CASE WHEN o.n % 4 = 1 THEN 'Araç geç teslim edildi' END,
       CASE WHEN o.n % 4 = 1 THEN 'Ön takımdan ses devam ediyor' END,
       CASE WHEN o.n % 4 = 0 THEN 'Danışman çok ilgiliydi' END
FROM o
ON CONFLICT DO NOTHING;

-- Telephone reports: open, closed and one whose customer could not be reached.
INSERT INTO TELRAP (SNO, BAYI_KOD, PERSON_KOD, AD_SOYAD, TELNO, GSM, ISEMRINO, IEKAPATRH, ARATRH, ARCG_ADSOY, GOR_ADSAY,
                    PLAKA_NO, MODEL_KOD, MYIL, ACIKLAMA, ULASILAMADI, SIKAYETCI, MTAKAPA, RANDEVU, DETAY12, PARCA,
                    DETAY42, ZAMANTES, DETAY62)
SELECT v.sno, k.BAYI_KOD, '001', v.ad, '0224 333 44 ' || right(k.SASI_NO, 2), '0532 555 ' || right(k.SASI_NO, 4),
       k.IS_EMRI_NO, E.TAHMINI_TES_TRH, v.ara, v.ad, v.ad, k.PLAKA_NO, 'TOURLINE', 2024, v.acik, v.ulas, v.sik, v.kapa,
       v.randevu, v.randevu, v.parca, v.parca, v.teslim, v.teslim
FROM DEMO_VEHICLE_KEYS k
JOIN (VALUES (1, 'NMTBU3001KB000301', 'Güneş Turizm A.Ş.', TIMESTAMP '2026-12-02 10:15', 'Parça bekleme süresinden şikayetçi',
              0, 1, 0, 0, 1, 0),
             (2, 'NMTBU3001KB000302', 'İpek Aydın', TIMESTAMP '2026-12-04 14:40', 'Randevu istenen günde verilmedi, çözüldü',
              0, 1, 1, 1, 0, 0),
             (3, 'NMTBU3002KB000401', 'Şehir Otobüsleri A.Ş.', TIMESTAMP '2026-12-09 16:05', 'Üç kez arandı, ulaşılamadı',
              1, 0, 0, 0, 0, 0),
             (4, 'NMTBU3002KB000402', 'Emre Doğan', TIMESTAMP '2026-12-11 09:20', 'Araç geç teslim edildi',
              0, 1, 0, 0, 0, 1)) v (sno, sase, ad, ara, acik, ulas, sik, kapa, randevu, parca, teslim)
  ON v.sase = k.SASI_NO
LEFT JOIN ISEMRI E ON E.SERVIS_KOD = k.BAYI_KOD AND E.IS_EMRI_NO = k.IS_EMRI_NO
ON CONFLICT DO NOTHING;

-- Catalogue: tools, devices and equipment (numbers given here; the form's new items take theirs
-- from the counters, which never go below these).
INSERT INTO CIHAZAPARAT (CA_ID, CA_TIP, CA_SIRANO, CA_KOD1, CA_KOD2, CA_AD1, CA_AD2, CA_ADET, CA_FIYAT, CA_GRUP1,
                         CA_MARKA, CA_UPD_DATE, CA_STATUS)
VALUES (1, 1, 1, 'AP-1001', 'T-15', 'Enjektör Sökme Aparatı', 'Injector Puller', 1, 4250, NULL, 'NORVA', TIMESTAMP '2026-01-10', 0),
       (2, 1, 2, 'AP-1002', 'T-22', 'Krank Kasnağı Tutucu', 'Crank Pulley Holder', 1, 1850, NULL, 'NORVA', TIMESTAMP '2026-01-10', 0),
       (3, 1, 3, 'AP-1003', 'T-31', 'Rulman Çektirme Seti', 'Bearing Puller Set', 2, 3200, NULL, 'NORVA', TIMESTAMP '2026-01-10', 0),
       (4, 1, 4, 'AP-1004', 'T-40', 'Eski Supap Yay Sıkıştırıcı', 'Old Valve Spring Compressor', 1, 900, NULL, 'NORVA',
        TIMESTAMP '2025-06-01', 1),
       (5, 4, 1, 'CH-2001', NULL, 'Arıza Teşhis Cihazı', 'Diagnostic Tester', 1, 48500, NULL, 'VELTA', TIMESTAMP '2026-02-01', 0),
       (6, 4, 2, 'CH-2002', NULL, 'Klima Gaz Dolum Cihazı', 'A/C Recovery Unit', 1, 62000, NULL, 'VELTA', TIMESTAMP '2026-02-01', 0),
       (7, 6, 1, 'EK-3001', NULL, 'Araç Kaldırma Lifti (4 Sütun)', 'Otobüs atölyesi için zorunlu', 2, 185000, 'Atölye',
        'LIFTA', TIMESTAMP '2026-03-15', 0),
       (8, 6, 2, 'EK-3002', NULL, 'Far Ayar Cihazı', 'Her serviste bir adet', 1, 27500, 'Ölçüm', 'LIFTA',
        TIMESTAMP '2026-03-15', 0)
ON CONFLICT DO NOTHING;

-- What the bus dealers reported: ŞAHİN has most items, ÖZKAN only some.
INSERT INTO BAYICIHAZ (BAYI_KOD, CA_ID, CA_VARYOK, CA_VARADET, CA_BILGI, CA_MARKA, CA_MODEL, CA_BAYI_UPD, CA_BAYI_USR, CA_INS_DATE)
VALUES ('0000600301', 1, 1, 1, NULL, 'NORVA', 'T-15', TIMESTAMP '2026-10-01 10:00', 'servis', TIMESTAMP '2026-10-01 10:05'),
       ('0000600301', 2, 1, 1, NULL, 'NORVA', 'T-22', TIMESTAMP '2026-10-01 10:00', 'servis', TIMESTAMP '2026-10-01 10:05'),
       ('0000600301', 3, 0, 0, 'Sipariş verildi', NULL, NULL, TIMESTAMP '2026-10-01 10:00', 'servis', TIMESTAMP '2026-10-01 10:05'),
       ('0000600301', 5, 1, 1, NULL, 'VELTA', 'DX-5', TIMESTAMP '2026-10-01 10:00', 'servis', TIMESTAMP '2026-10-01 10:05'),
       ('0000600301', 7, 1, 2, NULL, 'LIFTA', 'L4-20', TIMESTAMP '2026-10-01 10:00', 'servis', TIMESTAMP '2026-10-01 10:05'),
       ('0000600318', 1, 1, 1, NULL, 'NORVA', 'T-15', TIMESTAMP '2026-11-12 15:30', 'atolye', TIMESTAMP '2026-11-12 15:31'),
       ('0000600318', 6, 0, 0, 'Bütçe onayı bekleniyor', NULL, NULL, TIMESTAMP '2026-11-12 15:30', 'atolye',
        TIMESTAMP '2026-11-12 15:31'),
       ('0000600318', 8, 1, 1, NULL, 'LIFTA', 'FA-2', TIMESTAMP '2026-11-12 15:30', 'atolye', TIMESTAMP '2026-11-12 15:31')
ON CONFLICT DO NOTHING;
