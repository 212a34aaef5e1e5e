-- schema: firm
-- Demo work orders of every demo dealer: for each demo vehicle a current order (open, waiting,
-- closed or cancelled, of several types) and a closed maintenance order a year earlier, with
-- customers, part and labour lines, status logs and totals; the vehicles themselves; and a
-- technical campaign that concerns one of them.

INSERT INTO ARAC (SASE_NO, MOTOR_NO, PLAKA, BAYI_KOD, ARC_MODEL_KODU, ARC_MODEL_TRH, ARC_RENK_KODU, FIKTIF,
                  GARANTI_BAS, GARANTI_BIT, EK_GARANTIGUN, GARANTI_KM, INS_DATE, INS_USER)
SELECT k.SASI_NO, k.MOTOR_NO, k.PLAKA_NO, k.BAYI_KOD,
       CASE WHEN k.ORG_TIP = 2 THEN 'TOUR13' WHEN k.SASI_NO LIKE '%2KE%' THEN 'CARGO20' ELSE 'CITY15' END,
       2024, 'BYZ', '0', TIMESTAMP '2024-03-01', TIMESTAMP '2027-03-01', 0, 100000,
       TIMESTAMP '2024-02-20 10:00', 'demo'
FROM DEMO_VEHICLE_KEYS k
ON CONFLICT DO NOTHING;

INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, TEL1, TEL2, ILI, ADRES_1)
SELECT k.BAYI_KOD, 'M' || right(k.SASI_NO, 4),
       (ARRAY['Ahmet Yıldız', 'Zeynep Çelik', 'Öztürk Nakliyat Ltd.', 'Hakan Şen', 'Güneş Turizm A.Ş.',
              'İpek Aydın', 'Kardeşler Taşımacılık', 'Ülkü Koç', 'Şehir Otobüsleri A.Ş.', 'Emre Doğan',
              'Işıl Kaya', 'Uludağ Lojistik'])[(row_number() OVER (ORDER BY k.BAYI_KOD, k.SASI_NO))::int],
       '0532 555 ' || right(k.SASI_NO, 4), NULL,
       CASE k.BAYI_KOD WHEN '0000600210' THEN 'İZMİR' WHEN '0000600225' THEN 'ANKARA'
                       WHEN '0000600318' THEN 'KONYA' ELSE 'BURSA' END,
       'Merkez Mah. ' || right(k.SASI_NO, 3) || '. Sok.'
FROM DEMO_VEHICLE_KEYS k
ON CONFLICT DO NOTHING;

-- Current orders: n-th key in dealer and number order; n mod 4: 0 closed, 1 open in progress,
-- 2 open waiting for headquarters' warranty, 3 cancelled.
WITH k AS (
    SELECT d.*, row_number() OVER (ORDER BY d.BAYI_KOD, d.IS_EMRI_NO)::int AS n FROM DEMO_VEHICLE_KEYS d
)
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IS_ENO, IE_TIP, CARI_KOD, SASI_NO, MOTOR_NO, ARAC_TIP, ARAC_MODEL, PLAKA_NO,
                    RENK_KOD, KM, BAKIM_KM, TESLIM_TRH, GARANTI_BITIS, ARAC_GIRIS_TRH, ARAC_GIRIS_SAAT, TAHMINI_TES_TRH,
                    TAH_TES_SAAT, CIKIS_TRH, KAPANDI, IPTAL, KILIT, TEKRAR, DURUM1, DURUM2, MUSTALIM_1, MUSTALIM_2,
                    GENEL_DUR, AY, YIL, FYILI, TESLIM_EDEN, TESLIM_ED_TEL, BAYI_INS_DATE, BAYI_INS_USER)
SELECT k.BAYI_KOD, k.IS_EMRI_NO, lpad(k.n::text, 5, '0'),
       (ARRAY['B', 'A', 'E', 'H', 'P', 'G', 'Z', 'A', 'B', 'K', 'E', 'H'])[k.n],
       'M' || right(k.SASI_NO, 4), k.SASI_NO, k.MOTOR_NO,
       CASE WHEN k.ORG_TIP = 2 THEN 'TOUR13' WHEN k.SASI_NO LIKE '%2KE%' THEN 'CARGO20' ELSE 'CITY15' END, '2024',
       k.PLAKA_NO, 'BYZ', 20000 + k.n * 3150, 20000, TIMESTAMP '2024-03-01', TIMESTAMP '2027-03-01',
       TIMESTAMP '2026-11-02' + (k.n * 3) * INTERVAL '1 day', TIMESTAMP '1899-12-30 09:30',
       CASE WHEN k.n % 4 IN (0, 3) THEN TIMESTAMP '2026-11-02' + (k.n * 3 + 2) * INTERVAL '1 day' END,
       CASE WHEN k.n % 4 IN (0, 3) THEN TIMESTAMP '1899-12-30 17:15' END,
       CASE WHEN k.n % 4 = 0 THEN TIMESTAMP '2026-11-02' + (k.n * 3 + 2) * INTERVAL '1 day' END,
       CASE WHEN k.n % 4 IN (0, 3) THEN 'E' ELSE 'H' END, CASE WHEN k.n % 4 = 3 THEN 'E' ELSE 'H' END, 'H',
       CASE WHEN k.n = 5 THEN 'T' ELSE 'F' END,
       CASE k.n % 4 WHEN 0 THEN 120 WHEN 1 THEN 70 WHEN 2 THEN 41 ELSE 0 END,
       CASE WHEN k.n % 4 = 2 THEN 1 ELSE 0 END,
       'Periyodik bakım yapılacak', CASE WHEN k.n % 2 = 0 THEN 'Ön fren balatalarından ses geliyor' END,
       CASE WHEN k.n % 4 = 3 THEN 'Müşteri randevuya gelmedi, iş emri iptal' ELSE 'Müşteri bilgilendirildi' END,
       11, 2026, 2026, 'Ali Veli', '0532 111 22 33', TIMESTAMP '2026-11-02 09:30' + (k.n * 3) * INTERVAL '1 day', 'servis'
FROM k
ON CONFLICT DO NOTHING;

-- A closed maintenance order of each vehicle a year earlier (number of the year before).
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IS_ENO, IE_TIP, CARI_KOD, SASI_NO, MOTOR_NO, ARAC_TIP, ARAC_MODEL, PLAKA_NO,
                    RENK_KOD, KM, BAKIM_KM, TESLIM_TRH, GARANTI_BITIS, ARAC_GIRIS_TRH, TAHMINI_TES_TRH, CIKIS_TRH,
                    KAPANDI, IPTAL, KILIT, TEKRAR, DURUM1, DURUM2, MUSTALIM_1, AY, YIL, FYILI, BAYI_INS_DATE, BAYI_INS_USER)
SELECT e.SERVIS_KOD, '2025' || substr(e.IS_EMRI_NO, 5), 'Y' || e.IS_ENO, 'B', e.CARI_KOD, e.SASI_NO, e.MOTOR_NO,
       e.ARAC_TIP, e.ARAC_MODEL, e.PLAKA_NO, e.RENK_KOD, e.KM - 15000, 10000, e.TESLIM_TRH, e.GARANTI_BITIS,
       e.ARAC_GIRIS_TRH - INTERVAL '365 days', e.ARAC_GIRIS_TRH - INTERVAL '364 days',
       e.ARAC_GIRIS_TRH - INTERVAL '364 days', 'E', 'H', 'H', 'F', 120, 0, '10.000 km bakımı', 11, 2025, 2025,
       e.ARAC_GIRIS_TRH - INTERVAL '365 days', 'servis'
FROM ISEMRI e JOIN DEMO_VEHICLE_KEYS k ON k.BAYI_KOD = e.SERVIS_KOD AND k.IS_EMRI_NO = e.IS_EMRI_NO
ON CONFLICT DO NOTHING;

-- Two part lines and two labour lines per order; the second part is not fully issued yet.
INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, YEDEK_P_ADI, STOK_MIKTAR, VERILEN_MIKTAR, STOK_FIYATI,
                      ISK_ORAN, KDV, GARANTI_TIPI, CLAIM_TURU, ARIZA_KODU, ISLEM_ACIKLAMASI, BAYI_INS_DATE, BAYI_INS_USER)
SELECT e.SERVIS_KOD, e.IS_EMRI_NO, p.s, p.kod, p.ad, p.ist, p.ver, p.fiyat, p.isk, 20, p.grn, NULL, p.ariza, p.acik,
       e.ARAC_GIRIS_TRH + INTERVAL '2 hours', 'depo'
FROM ISEMRI e
JOIN DEMO_VEHICLE_KEYS k ON k.BAYI_KOD = e.SERVIS_KOD AND (k.IS_EMRI_NO = e.IS_EMRI_NO OR '2025' || substr(k.IS_EMRI_NO, 5) = e.IS_EMRI_NO)
     AND k.SASI_NO = e.SASI_NO
CROSS JOIN (VALUES
    (1, 'NP-15208-65F0A', 'Yağ Filtresi', 1.0, 1.0, 385.5, 0.0, 'M', 'B1001', 'Bakım'),
    (2, 'NP-41060-JD00A', 'Ön Fren Balatası Takımı', 2.0, 1.0, 1840.0, 5.0, 'S', 'F2010', 'Parça bekleniyor')
) p (s, kod, ad, ist, ver, fiyat, isk, grn, ariza, acik)
ON CONFLICT DO NOTHING;

INSERT INTO ISCILIK (SERVIS_KOD, ISEMRI_NO, SIRANO, ARIZA_KODU, ARIZA_ADI, A_T, ARIZA_GRUP, QTY, SURE, ISCILIK_B_FIYATI,
                     TOPLAM, ISK_ORAN, KDV, CLAIM_TURU, GARANTI_TIPI, ARIZA, ONARAN_KISI, BOLUM_KODU, BAYI_INS_DATE,
                     BAYI_INS_USER)
SELECT e.SERVIS_KOD, e.IS_EMRI_NO, l.s, l.kod, l.ad, 'A', 'G', l.qty, l.sure, 1450, l.qty * l.sure * 1450, 0, 20, l.cl,
       l.grn, l.acik, '001', 'M', e.ARAC_GIRIS_TRH + INTERVAL '3 hours', 'servis'
FROM ISEMRI e
JOIN DEMO_VEHICLE_KEYS k ON k.BAYI_KOD = e.SERVIS_KOD AND (k.IS_EMRI_NO = e.IS_EMRI_NO OR '2025' || substr(k.IS_EMRI_NO, 5) = e.IS_EMRI_NO)
     AND k.SASI_NO = e.SASI_NO
CROSS JOIN (VALUES
    (1, 'B1001', 'Periyodik bakım işçiliği', 1, 1.5, NULL, 'M', 'Bakım yapıldı'),
    (2, 'F2010', 'Ön fren balatası değişimi', 1, 0.8, 'A', 'S', 'Balatalar değişti')
) l (s, kod, ad, qty, sure, cl, grn, acik)
ON CONFLICT DO NOTHING;

-- The dealers' status logs of the current orders.
WITH k AS (
    SELECT d.*, row_number() OVER (ORDER BY d.BAYI_KOD, d.IS_EMRI_NO)::int AS n FROM DEMO_VEHICLE_KEYS d
)
INSERT INTO LOG_ISEMRIDRM (BAYI, ROW_ID, LOG_REC, LOG_INFO, LOG_PROC, LOG_STATE, LOG_DATE)
SELECT e.SERVIS_KOD, k.n * 10 + s.i, e.IS_EMRI_NO, 1, 1, s.state, e.ARAC_GIRIS_TRH + s.after
FROM k JOIN ISEMRI e ON e.SERVIS_KOD = k.BAYI_KOD AND e.IS_EMRI_NO = k.IS_EMRI_NO
CROSS JOIN LATERAL (VALUES
    (1, 0, INTERVAL '9 hours 30 minutes'),
    (2, 50, INTERVAL '11 hours'),
    (3, CASE WHEN k.n % 4 = 2 THEN 41 ELSE 70 END, INTERVAL '1 day 2 hours'),
    (4, CASE WHEN k.n % 4 = 0 THEN 110 END, INTERVAL '2 days 12 hours'),
    (5, CASE WHEN k.n % 4 = 0 THEN 120 END, INTERVAL '2 days 16 hours')
) s (i, state, after)
WHERE s.state IS NOT NULL AND k.n % 4 <> 3
ON CONFLICT DO NOTHING;

-- Totals from the lines, as the server computes them after a correction.
SELECT SP_UPD_ISEMRI_TOPLAM(e.SERVIS_KOD, e.IS_EMRI_NO, 'demo')
FROM ISEMRI e JOIN DEMO_VEHICLE_KEYS k ON k.BAYI_KOD = e.SERVIS_KOD AND k.SASI_NO = e.SASI_NO
WHERE e.TOP_TUTAR IS NULL;
UPDATE ISEMRI e SET DMS_UPD_DATE = NULL, DMS_UPD_USER = NULL
FROM DEMO_VEHICLE_KEYS k WHERE k.BAYI_KOD = e.SERVIS_KOD AND k.SASI_NO = e.SASI_NO AND e.DMS_UPD_USER = 'demo';

-- A technical campaign that concerns the first demo vehicle.
INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, TARIH, BITTRH, AKTIF, TIP, ORG_TIP, YAZI)
VALUES (7001, 'TK-2026-01', TIMESTAMP '2026-09-01', TIMESTAMP '2027-06-30', 'E', 'K', 1,
        'Ön fren hortumu kontrol edilecek; çatlak varsa yenisiyle değiştirilecek.')
ON CONFLICT DO NOTHING;
INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI, PLAKA_NO, MUS_ADI1)
SELECT 7001, k.SASI_NO, 0, k.PLAKA_NO, 'Ahmet Yıldız'
FROM DEMO_VEHICLE_KEYS k WHERE k.SASI_NO = 'NMTAU1001KE000101'
ON CONFLICT DO NOTHING;

-- What the headquarters work-order reports read beside the orders: each order's service
-- adviser, survey answers and fleet contact, the customers' sectors and contact people, the
-- vehicles' selling dealers, a service invoice of every closed order, the dealers' call-back
-- calls on last year's orders, the consents of the people who brought the vehicles, and the
-- dealers' latest work-order uploads.
INSERT INTO TERCIHLR (T_TUR, T_NO, T_ACIKLAMA) VALUES
    (3, 1, 'Günlük gazete'), (3, 2, 'Ekonomi gazetesi'), (6, 1, 'Lojistik'), (6, 2, 'Turizm'),
    (7, 1, 'Haber radyosu'), (7, 2, 'Müzik radyosu'), (27, 1, 'Kırmızı-Beyaz'), (27, 2, 'Sarı-Lacivert')
ON CONFLICT DO NOTHING;
WITH k AS (SELECT d.*, row_number() OVER (ORDER BY d.BAYI_KOD, d.SASI_NO)::int AS n FROM DEMO_VEHICLE_KEYS d)
UPDATE ISEMRI e
   SET SER_DANISMAN = CASE WHEN e.SERVIS_KOD IN ('0000600210', '0000600301') THEN '001' END,
       T1 = 1 + k.n % 2, T2 = 1 + (k.n + 1) % 2, T3 = 1 + k.n % 2,
       FILO_TIP = CASE WHEN k.ORG_TIP = 2 THEN 'F' END,
       FILO_SOR_ADI = CASE WHEN k.ORG_TIP = 2 THEN 'Filo Sorumlusu ' || right(k.SASI_NO, 3) END,
       FILO_SOR_TEL = CASE WHEN k.ORG_TIP = 2 THEN '(532)444 55 66' END
  FROM k
 WHERE k.BAYI_KOD = e.SERVIS_KOD AND k.SASI_NO = e.SASI_NO AND e.T1 IS NULL;
UPDATE BAYICARI c
   SET SEKTOR = CASE WHEN k.ORG_TIP = 2 THEN 2 ELSE 1 END, YETKILI_ADI = 'Selin', YETKILI_SOYAD = 'Arslan',
       TEL3 = '0533 666 77 ' || right(k.SASI_NO, 2), EMAIL = 'musteri' || right(k.SASI_NO, 3) || '@ornek.example'
  FROM DEMO_VEHICLE_KEYS k
 WHERE c.BAYI_KOD = k.BAYI_KOD AND c.CARI_KOD = 'M' || right(k.SASI_NO, 4) AND c.SEKTOR IS NULL;
UPDATE ARAC a SET MUS_BAYI_KOD = a.BAYI_KOD
  FROM DEMO_VEHICLE_KEYS k WHERE a.SASE_NO = k.SASI_NO AND a.MUS_BAYI_KOD IS NULL;

-- A service invoice of each closed, not cancelled order, dated on its closing day, with a line
-- per part line.
INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH, FAT_TUR, ORG_TIP, FAT_NO, CARI_KOD)
SELECT e.SERVIS_KOD, 'SI' || e.IS_EMRI_NO, e.FYILI, e.TAHMINI_TES_TRH + INTERVAL '1 hour', 'S', k.ORG_TIP,
       'A' || e.IS_EMRI_NO, e.CARI_KOD
FROM ISEMRI e JOIN DEMO_VEHICLE_KEYS k ON k.BAYI_KOD = e.SERVIS_KOD AND k.SASI_NO = e.SASI_NO
-- Only the orders of this file: a later file's orders of the same vehicles stand on a second run.
 AND e.IS_EMRI_NO IN (k.IS_EMRI_NO, '2025' || substr(k.IS_EMRI_NO, 5))
WHERE e.KAPANDI = 'E' AND COALESCE(e.IPTAL, 'H') <> 'E' AND e.TAHMINI_TES_TRH IS NOT NULL
ON CONFLICT DO NOTHING;
INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, PI_AD, IENO, REFSIRA, MIKTAR, GER_TUT, ISK_TUT,
                      GARANTI_TIP)
SELECT a.SERVIS_KOD, f.SATIS_NO, f.FYILI, 'P', a.STOK_KOD_NO, a.YEDEK_P_ADI, a.ISEMRI_NO, a.SIRANO, a.STOK_MIKTAR,
       round(CAST(a.STOK_MIKTAR * a.STOK_FIYATI * (100 - COALESCE(a.ISK_ORAN, 0)) / 100 AS numeric), 2),
       round(CAST(a.STOK_MIKTAR * a.STOK_FIYATI * COALESCE(a.ISK_ORAN, 0) / 100 AS numeric), 2), a.GARANTI_TIPI
FROM SERFAT f JOIN ISEAYRIN a ON a.SERVIS_KOD = f.BAYI_KOD AND f.SATIS_NO = 'SI' || a.ISEMRI_NO
WHERE NOT EXISTS (SELECT 1 FROM SERFATDT d WHERE d.BAYI_KOD = f.BAYI_KOD AND d.SATIS_NO = f.SATIS_NO);

-- The dealers' call-back calls: every order of last year was called five days after it closed.
INSERT INTO SRTELRAP (BAYI_KOD, RAP_NO, CARI_KOD, CARI_AD, TELEFON, SASE_NO, PLAKA_NO, MODEL_KOD, ISEMRI_NO, GELIS_TRH,
                      ARAMA_TRH, PER_KOD, SER_1, SER_2, GNL_1, ACIKLAMA, ANKET_ID)
SELECT e.SERVIS_KOD, 2025000 + row_number() OVER (ORDER BY e.SERVIS_KOD, e.IS_EMRI_NO), e.CARI_KOD, c.FIRMA_ADI,
       e.TESLIM_ED_TEL, e.SASI_NO, e.PLAKA_NO, e.ARAC_TIP, e.IS_EMRI_NO, e.ARAC_GIRIS_TRH,
       e.TAHMINI_TES_TRH + INTERVAL '5 days', '001', 5, 4, 5, 'Müşteri memnun', 2
FROM ISEMRI e JOIN DEMO_VEHICLE_KEYS k ON k.BAYI_KOD = e.SERVIS_KOD AND k.SASI_NO = e.SASI_NO
LEFT JOIN BAYICARI c ON c.BAYI_KOD = e.SERVIS_KOD AND c.CARI_KOD = e.CARI_KOD
WHERE e.IS_EMRI_NO = '2025' || substr(k.IS_EMRI_NO, 5)
ON CONFLICT DO NOTHING;

-- The consents of the person who brought the vehicles and of the bus fleets' contact.
INSERT INTO IYSIZIN (TIP, TELEFON, BAYI_KOD, GSM_IZIN, ARAMA_IZIN, ETK_IZIN, EMAIL_IZIN, KVKK_ISLEME_IZIN,
                     KVKK_PAYLASIM_IZIN, IZIN_TRH)
VALUES ('M', '0532 111 22 33', '0000600210', 1, 1, 0, 1, 1, 0, TIMESTAMP '2026-10-15 11:20'),
       ('M', '0532 444 55 66', '0000600301', 1, 0, 0, 0, 1, 1, TIMESTAMP '2026-09-03 16:05')
ON CONFLICT DO NOTHING;

INSERT INTO BAYILOG (BAYI, TARIH, KULLANICI, ISLEM, SONUC)
SELECT v.b, v.t, 'SYNC', 'IEA', 'Tamam'
FROM (VALUES ('0000600210', TIMESTAMP '2026-12-15 21:40'), ('0000600225', TIMESTAMP '2026-12-15 22:05'),
             ('0000600301', TIMESTAMP '2026-12-16 20:55'), ('0000600318', TIMESTAMP '2026-12-14 23:10'),
             ('0000600400', TIMESTAMP '2026-12-16 21:30')) v(b, t)
WHERE NOT EXISTS (SELECT 1 FROM BAYILOG l WHERE l.BAYI = v.b AND l.TARIH = v.t AND l.ISLEM = 'IEA');
