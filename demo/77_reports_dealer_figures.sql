-- schema: firm
-- What the demo dealers' programs would have uploaded for the dealer figure reports: the
-- monthly activity statements (SERFAAL, with the charted lines 7, 8, 50, 51 and 55), the
-- server-kept monthly figures (SERRAP), one set of rows of every BAYILOG2 kind, the dealers'
-- vehicle records (BARAC) and parts purchases (BALIS), and invoices of the firm period 2008
-- with their work orders, so that the dashboard and the KPI tabs show the bus dealers' year.

INSERT INTO SERFAAL (BAYI, YIL, SIRANO, AD, AY1, AY2, AY3, AY4, AY5, AY6, AY7, AY8, AY9, AY10, AY11, AY12, PREP_DATE, UPD_DATE)
SELECT d.bayi, y.yil, l.sirano, l.ad,
       round((l.base * d.f * (1 + 0.04 * 1))::numeric, 2), round((l.base * d.f * (1 + 0.04 * 2))::numeric, 2),
       round((l.base * d.f * (1 + 0.04 * 3))::numeric, 2), round((l.base * d.f * (1 + 0.04 * 4))::numeric, 2),
       round((l.base * d.f * (1 + 0.04 * 5))::numeric, 2), round((l.base * d.f * (1 + 0.04 * 6))::numeric, 2),
       round((l.base * d.f * (1 + 0.04 * 5))::numeric, 2), round((l.base * d.f * (1 + 0.04 * 4))::numeric, 2),
       round((l.base * d.f * (1 + 0.04 * 6))::numeric, 2), round((l.base * d.f * (1 + 0.04 * 7))::numeric, 2),
       round((l.base * d.f * (1 + 0.04 * 8))::numeric, 2), round((l.base * d.f * (1 + 0.04 * 9))::numeric, 2),
       make_timestamp(y.yil, 1, 5, 9, 0, 0), make_timestamp(y.yil, 1, 6, 17, 30, 0)
  FROM (VALUES ('0000600301', 1.0), ('0000600318', 0.7), ('0000600400', 0.85), ('0000600210', 0.6)) AS d(bayi, f)
 CROSS JOIN (VALUES (2025), (2026)) AS y(yil)
 CROSS JOIN (VALUES (1, 'MEKANİK İŞÇİLİK GELİRİ', 180000.0), (2, 'KAPORTA İŞÇİLİK GELİRİ', 90000.0),
                    (3, 'YEDEK PARÇA GELİRİ', 260000.0), (7, 'TOPLAM GELİR', 530000.0),
                    (8, 'İŞ EMRİ BAŞINA GELİR', 4200.0), (20, 'PERSONEL GİDERİ', 210000.0),
                    (21, 'KİRA VE GENEL GİDER', 85000.0), (50, 'TOPLAM OPERASYON GİDERİ', 295000.0),
                    (51, 'STOK TUTARI', 640000.0), (55, 'STOK ÇEVRİM HIZI', 4.5)) AS l(sirano, ad, base)
ON CONFLICT DO NOTHING;

INSERT INTO SERRAP (BAYI, YIL, AY, IE_MEK_ATL, IE_KB_ATL, IE_TPL, IG_TPL, PG_TPL, STK_TUT, STK_DEVIR)
SELECT d.bayi, y.yil, m.ay, 40 + m.ay, 12 + m.ay % 4, 52 + m.ay + m.ay % 4, 150000 + 5000 * m.ay, 210000 + 7000 * m.ay,
       600000 + 10000 * m.ay, round((d.f * (3 + (m.ay % 5) * 0.6))::numeric, 2)
  FROM (VALUES ('0000600301', 1.0), ('0000600318', 0.8), ('0000600400', 1.2), ('0000600210', 0.9)) AS d(bayi, f)
 CROSS JOIN (VALUES (2025), (2026)) AS y(yil)
 CROSS JOIN generate_series(1, 12) AS m(ay)
ON CONFLICT DO NOTHING;

-- One upload of every kind for two dealers (the demo's working year 2026).
DELETE FROM BAYILOG2 WHERE BAYI IN ('0000600301', '0000600210') AND KEY1 = 2026;
INSERT INTO BAYILOG2 (TIP, BAYI, KEY1, KEY2, KEY3, KEY4, NUM1, NUM2, NUM3, NUM4, UPD_DATE)
SELECT 'YP_HEDEF', d.bayi, 2026, m.ay, d.org,
       (ARRAY['Ocak', 'Şubat', 'Mart', 'Nisan', 'Mayıs', 'Haziran', 'Temmuz', 'Ağustos', 'Eylül', 'Ekim', 'Kasım', 'Aralık'])[m.ay],
       90000 + 4000 * m.ay, 15000 + 500 * m.ay, 8000 + 300 * m.ay, 82000 + 3700 * m.ay, '2026-12-01'
  FROM (VALUES ('0000600301', 2), ('0000600210', 1)) AS d(bayi, org)
 CROSS JOIN generate_series(1, 12) AS m(ay);
INSERT INTO BAYILOG2 (TIP, BAYI, KEY1, KEY2, KEY3, KEY4, TEXT1, TEXT2, TEXT3, NUM1, NUM2, NUM3, NUM4, NUM5, NUM6, NUM7, NUM8, NUM9)
SELECT k.tip, d.bayi, 2026, 0, 0, p.kod, p.ad, CASE WHEN p.q > 3 THEN 'E' ELSE 'H' END, p.grp,
       p.q + 2, 1, p.q, p.alis, p.maliyet, p.satis, p.q * p.alis, p.q * p.maliyet, p.q * p.satis
  FROM (VALUES ('OLU_STOK'), ('HAREKETSIZ_STOK')) AS k(tip)
 CROSS JOIN (VALUES ('0000600301'), ('0000600210')) AS d(bayi)
 CROSS JOIN (VALUES ('TB0000151', 'Fren Balatası Otobüs', 'M01', 4, 900.0, 1000.0, 1150.0),
                    ('TB0000152', 'Yağ Filtresi', 'R02', 6, 120.0, 140.0, 180.0),
                    ('TB0000153', 'Far Camı', 'D05', 2, 700.0, 760.0, 990.0),
                    ('TB0000154', 'Paspas Takımı', 'A11', 3, 300.0, 320.0, 450.0),
                    ('TB0000155', 'Broşür Seti', 'Q01', 1, 10.0, 12.0, 15.0)) AS p(kod, ad, grp, q, alis, maliyet, satis);
INSERT INTO BAYILOG2 (TIP, BAYI, KEY1, KEY2, KEY3, KEY4, NUM1, NUM2, NUM3, NUM4, NUM5, NUM6, NUM7, NUM8, NUM9, NUM10)
SELECT 'ARAC_YASI', d.bayi, 2026, 0, 0, m.model, m.a, m.b, m.c, m.e, m.a + m.b + m.c + m.e,
       m.a * 9000, m.b * 7000, m.c * 5000, m.e * 3000, m.a * 9000 + m.b * 7000 + m.c * 5000 + m.e * 3000
  FROM (VALUES ('0000600301'), ('0000600210')) AS d(bayi)
 CROSS JOIN (VALUES ('TOURLINE', 40, 25, 12, 5), ('CITY', 18, 9, 4, 2)) AS m(model, a, b, c, e);
INSERT INTO BAYILOG2 (TIP, BAYI, KEY1, KEY2, KEY3, KEY4, TEXT1, NUM1, NUM2, NUM3, NUM4, NUM5, NUM6, NUM7)
SELECT 'TOP_STOK', d.bayi, 2026, 0, 0, p.kod, p.ad, p.q, p.maliyet, p.q * p.maliyet, p.satis, p.q * p.satis, p.alis, p.q * p.alis
  FROM (VALUES ('0000600301'), ('0000600210')) AS d(bayi)
 CROSS JOIN (VALUES ('TB0000151', 'Fren Balatası Otobüs', 30, 900.0, 1000.0, 1150.0),
                    ('TB0000152', 'Yağ Filtresi', 120, 120.0, 140.0, 180.0),
                    ('TB0000153', 'Far Camı', 8, 700.0, 760.0, 990.0)) AS p(kod, ad, q, alis, maliyet, satis);
INSERT INTO BAYILOG2 (TIP, BAYI, KEY1, KEY2, KEY3, KEY4, TEXT1, NUM1, NUM2, NUM3, NUM4, NUM5)
SELECT 'TOP_SATIS', d.bayi, 2026, 0, 0, p.kod, p.ad, p.q, p.alis, p.satis, p.yuzde, p.q * p.satis
  FROM (VALUES ('0000600301'), ('0000600210')) AS d(bayi)
 CROSS JOIN (VALUES ('TB0000152', 'Yağ Filtresi', 310, 120.0, 180.0, 41.0),
                    ('TB0000151', 'Fren Balatası Otobüs', 64, 900.0, 1150.0, 35.0),
                    ('TB0000154', 'Paspas Takımı', 45, 300.0, 450.0, 24.0)) AS p(kod, ad, q, alis, satis, yuzde);
INSERT INTO BAYILOG2 (TIP, BAYI, KEY1, KEY2, KEY3, KEY4, TEXT1, TEXT2, TEXT3, NUM1, NUM2, NUM3, NUM4, NUM5, NUM6, NUM7, NUM8,
                      NUM9, NUM10, NUM11, NUM12)
SELECT 'AYLIK_PARCA_TUK', d.bayi, 2026, 0, 0, g.model, g.grp, g.ad, g.kaynak,
       g.b, g.b + 2, g.b + 1, g.b + 4, g.b + 3, g.b + 5, g.b + 2, g.b + 1, g.b + 6, g.b + 4, g.b + 3, g.b + 7
  FROM (VALUES ('0000600301'), ('0000600210')) AS d(bayi)
 CROSS JOIN (VALUES ('TOURLINE', 'R', 'Periyodik Bakım', 'Norva', 20), ('TOURLINE', 'M', 'Mekanik Tamir', 'Diğer', 8),
                    ('CITY', 'R', 'Periyodik Bakım', 'Norva', 12)) AS g(model, grp, ad, kaynak, b);
INSERT INTO BAYILOG2 (TIP, BAYI, KEY1, KEY2, KEY3, KEY4, NUM1, NUM2, NUM3, NUM4, NUM5, NUM6, NUM7, NUM8, NUM9, NUM10, NUM11, NUM12)
SELECT 'ARAC_GIRIS', d.bayi, 2026, 0, 0, t.tip, t.b, t.b + 3, t.b + 1, t.b + 5, t.b + 2, t.b + 4, t.b, t.b + 1, t.b + 6,
       t.b + 3, t.b + 2, t.b + 7
  FROM (VALUES ('0000600301'), ('0000600210')) AS d(bayi)
 CROSS JOIN (VALUES ('P.Bakım', 30), ('Arıza', 18), ('Hasar', 6), ('Garanti', 9)) AS t(tip, b);
INSERT INTO BAYILOG2 (TIP, BAYI, KEY1, KEY2, KEY3, KEY4, TEXT1, NUM1, NUM2, NUM3, NUM4)
SELECT 'SATIS_STOK', d.bayi, 2026, m.ay, s.k3, s.kod, s.ad, s.sat * (1 + m.ay * 0.05), s.sp, s.stk, s.kp
  FROM (VALUES ('0000600301'), ('0000600210')) AS d(bayi)
 CROSS JOIN generate_series(1, 12) AS m(ay)
 CROSS JOIN (VALUES (1, 'Norva', NULL, 180000.0, 72.0, 420000.0, 66.0), (1, 'Diğer', NULL, 70000.0, 28.0, 216000.0, 34.0),
                    (2, 'TOURLINE', NULL, 160000.0, 64.0, 380000.0, 60.0), (2, 'CITY', NULL, 90000.0, 36.0, 256000.0, 40.0),
                    (3, 'R', 'Periyodik Bakım', 120000.0, 48.0, 200000.0, 31.0),
                    (3, 'M', 'Mekanik Tamir', 130000.0, 52.0, 436000.0, 69.0)) AS s(k3, kod, ad, sat, sp, stk, kp);
INSERT INTO BAYILOG2 (TIP, BAYI, KEY1, KEY2, KEY3, NUM1, NUM2, NUM3, NUM4, NUM5)
SELECT 'SSH_HEDEF', d.bayi, 2026, m.ay, 0, 260000 + 9000 * m.ay, 6000 + 200 * m.ay, 254000 + 8800 * m.ay, 280000,
       round(((254000 + 8800 * m.ay) / 280000.0 * 100)::numeric, 2)
  FROM (VALUES ('0000600301'), ('0000600210')) AS d(bayi)
 CROSS JOIN generate_series(1, 12) AS m(ay);
INSERT INTO BAYILOG2 (TIP, BAYI, KEY1, KEY2, KEY3, KEY4, NUM1, NUM2, NUM3, NUM4, NUM5)
SELECT 'MALIYET', d.bayi, 2026, m.ay, 0, s.k, s.b + 1000 * m.ay, 40000 + 500 * m.ay, 38000 + 400 * m.ay,
       31000 + 300 * m.ay, s.b + 1000 * m.ay + 2000
  FROM (VALUES ('0000600301'), ('0000600210')) AS d(bayi)
 CROSS JOIN generate_series(1, 12) AS m(ay)
 CROSS JOIN (VALUES ('T', 400000.0), ('D', 120000.0)) AS s(k, b);

-- The bus dealers' year in invoices of the firm period 2008: one work order a month on a
-- Tourline, invoiced with labour, a part and oil; every third one is a body-shop job.
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, ARAC_TIP, ARAC_MODEL, KM, ARAC_GIRIS_TRH, KAPANDI, AY, YIL)
SELECT d.bayi, 'DK' || right(d.bayi, 3) || lpad(m.ay::text, 2, '0'), CASE WHEN m.ay % 3 = 0 THEN 'H' ELSE 'B' END,
       '120.01.001', 'DKS' || right(d.bayi, 3) || lpad((m.ay % 5)::text, 2, '0'), 'TOUR13', '2023', 20000 + 3000 * m.ay,
       make_timestamp(2026, m.ay, 3 + m.ay, 9, 0, 0), CASE WHEN m.ay = 12 THEN 'H' ELSE 'E' END, m.ay, 2026
  FROM (VALUES ('0000600301'), ('0000600318'), ('0000600400')) AS d(bayi)
 CROSS JOIN generate_series(1, 12) AS m(ay)
ON CONFLICT DO NOTHING;
INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH, FAT_TUR, ORG_TIP)
SELECT d.bayi, 'DKF' || right(d.bayi, 3) || lpad(m.ay::text, 2, '0'), 2008, make_timestamp(2026, m.ay, 4 + m.ay, 15, 0, 0),
       CASE WHEN m.ay % 3 = 0 THEN 'E' ELSE 'N' END, 2
  FROM (VALUES ('0000600301'), ('0000600318'), ('0000600400')) AS d(bayi)
 CROSS JOIN generate_series(1, 12) AS m(ay)
ON CONFLICT DO NOTHING;
DELETE FROM SERFATDT WHERE SATIS_NO LIKE 'DKF%' AND FYILI = 2008;
INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, IENO, MIKTAR, GER_TUT, ISK_TUT)
SELECT d.bayi, 'DKF' || right(d.bayi, 3) || lpad(m.ay::text, 2, '0'), 2008, l.k, l.kod,
       'DK' || right(d.bayi, 3) || lpad(m.ay::text, 2, '0'), l.q, round((l.tutar * d.f * (1 + m.ay * 0.03))::numeric, 2),
       round((l.tutar * d.f * 0.08)::numeric, 2)
  FROM (VALUES ('0000600301', 1.0), ('0000600318', 0.6), ('0000600400', 0.8)) AS d(bayi, f)
 CROSS JOIN generate_series(1, 12) AS m(ay)
 CROSS JOIN (VALUES ('I', 'IS001', 3, 4500.0), ('P', 'TB0000151', 2, 2300.0), ('P', 'TB0000152', 4, 720.0)) AS l(k, kod, q, tutar);

INSERT INTO BARAC (SERVIS_KOD, SASI_NO, ARAC_GIRIS_TRH, KM, CARI_KOD, ARC_MODEL_KODU, PLAKA_NO, ARC_MODEL_TRH)
SELECT e.SERVIS_KOD, e.SASI_NO, max(e.ARAC_GIRIS_TRH), max(e.KM), max(e.CARI_KOD), max(e.ARAC_TIP), max(e.PLAKA_NO),
       max(CASE WHEN e.ARAC_MODEL ~ '^[0-9]{4}$' THEN e.ARAC_MODEL::smallint END)
  FROM ISEMRI e
 WHERE COALESCE(e.SASI_NO, '') <> ''
 GROUP BY e.SERVIS_KOD, e.SASI_NO
ON CONFLICT DO NOTHING;

INSERT INTO BALIS (BAYI, YIL, ALIS_NO, SIRANO, CARIKOD, TIP, FATARIH, FATIRSNO, SAT_TIP, STOK_KODU, STOK_ADI, MIKTAR, GER_TUT, ISK_TUT)
SELECT d.bayi, 2026, m.ay, 1, '320.01.001', 'F', make_timestamp(2026, m.ay, 2, 10, 0, 0), '9' || lpad((m.ay * 1000)::text, 9, '0'),
       'P', 'TB0000151', 'Fren Balatası Otobüs', 10, 9000 + 100 * m.ay, 0
  FROM (VALUES ('0000600301'), ('0000600318'), ('0000600400')) AS d(bayi)
 CROSS JOIN generate_series(1, 12) AS m(ay)
ON CONFLICT DO NOTHING;
