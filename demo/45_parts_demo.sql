-- schema: firm
-- Spare parts: some 300 parts of both organisations with groups, prices, rebates, related
-- codes and barcodes; price history, exchange rates, movements on a few parts, the dealers'
-- recent stock, part proposals, and stored ERP answers (a new request to the ERP times out
-- while no ERP answers).
INSERT INTO GRUP (GRUP_KODU, GRUP_ADI) VALUES
    ('FREN', 'Fren Sistemi'), ('MOTOR', 'Motor Parçaları'), ('ELEK', 'Elektrik ve Aydınlatma'),
    ('KAPORTA', 'Kaporta ve Döşeme'), ('SÜSP', 'Süspansiyon'), ('YAĞ', 'Yağlar ve Sıvılar'),
    ('AKS', 'Aksesuar'), ('ŞANZ', 'Şanzıman ve Debriyaj')
ON CONFLICT (GRUP_KODU) DO NOTHING;

INSERT INTO DOVIZ (DOVIZ_KODU, DOVIZ_ADI) VALUES ('YTL', 'Yeni Türk Lirası'), ('GBP', 'İngiliz Sterlini')
ON CONFLICT (DOVIZ_KODU) DO NOTHING;

-- Rates of the last ten days at 10:00, and one for tomorrow.
INSERT INTO KURDEGER (DOVIZ_KODU, TARIH, TLDEGERI_ALIS, TLDEGERI_SATIS)
SELECT d.kod, CAST(CURRENT_DATE AS timestamp) - make_interval(days => g) + interval '10 hours',
       round(CAST(d.baz * (1 + (10 - g) * 0.002) AS numeric), 4), round(CAST(d.baz * (1 + (10 - g) * 0.002) * 1.004 AS numeric), 4)
FROM (VALUES ('USD', 34.20), ('EUR', 36.90), ('GBP', 43.10)) d(kod, baz), generate_series(-1, 9) g
ON CONFLICT (DOVIZ_KODU, TARIH) DO NOTHING;

INSERT INTO RABAT (ORG_TIP, RABAT, SIP_TIP, ISK_ORAN, BAYI_KOD) VALUES
    (2, 'R1', 'S', 25, 'ZZ'), (2, 'R1', 'A', 15, 'ZZ'), (2, 'R2', 'S', 32.5, 'ZZ'), (2, 'R2', 'A', 20, 'ZZ'),
    (2, 'R3', 'S', 40, 'ZZ'), (2, 'R1', 'S', 27, '0000600301'), (1, 'A1', 'S', 18, 'ZZ')
ON CONFLICT DO NOTHING;

-- Automotive parts 1..150 ('NMA...'), bus parts 151..280 ('TB...'), shared 281..300.
INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, STOK_ADI_ING, ACILIS_TRH, BARKOD, BARK_TIP, GRUP_NO, PAY, ORJ,
                  KAYNAK, BIRIMI, KDV, ORG_KOD, ESKI_PART_NO, YENI_KOD, MUADIL_KOD, YERLI_KOD, QTY, MODEL_NO,
                  ESKI_PART_NO2, YENI_KOD2, QTY2, MODEL_NO2, FYT_TRH, ALIS_FYT_TL, ALIS_FYT_DOVIZ, SAT_FYT_TL,
                  SAT_FYT_DOVIZ, FYT_KUR, SAT_FYT_TL1, SAT_FYT_DOVIZ1, FYT_KUR1, RABAT1, SAT_FYT_TL2, SAT_FYT_DOVIZ2,
                  FYT_KUR2, RABAT, MALIYET_FYT_USD, KAR_ORAN, MIKTAR, DEPO_KODU, KRITIK_SEV, SIPARIS_SEV, UPDATE_TRH)
SELECT n,
       CASE WHEN n <= 150 THEN 'NMA' || lpad(n::text, 6, '0') WHEN n <= 280 THEN 'TB' || lpad(n::text, 7, '0')
            ELSE 'NMX' || lpad(n::text, 6, '0') END,
       (ARRAY['FREN BALATASI', 'YAĞ FİLTRESİ', 'HAVA FİLTRESİ', 'AMORTİSÖR', 'DEBRİYAJ SETİ', 'FAR ÜNİTESİ',
              'SİLECEK SÜPÜRGESİ', 'ŞANZIMAN YAĞI', 'ÇAMURLUK', 'IŞIK ANAHTARI', 'İÇ DİKİZ AYNASI', 'ÖN TAMPON'])[1 + n % 12]
           || CASE WHEN n <= 150 THEN ' OTOMOBİL ' ELSE ' OTOBÜS ' END || n,
       (ARRAY['BRAKE PAD', 'OIL FILTER', 'AIR FILTER', 'SHOCK ABSORBER', 'CLUTCH KIT', 'HEADLAMP', 'WIPER BLADE',
              'GEAR OIL', 'FENDER', 'LIGHT SWITCH', 'MIRROR', 'FRONT BUMPER'])[1 + n % 12] || ' ' || n,
       CAST(CURRENT_DATE AS timestamp) - make_interval(days => 400 - n),
       '869' || lpad((1000000 + n * 7)::text, 10, '0'), 'E',
       (ARRAY['FREN', 'MOTOR', 'MOTOR', 'SÜSP', 'ŞANZ', 'ELEK', 'AKS', 'YAĞ', 'KAPORTA', 'ELEK', 'KAPORTA', 'KAPORTA'])[1 + n % 12],
       (ARRAY['P', 'P', 'P', 'A', 'Y', 'S'])[1 + n % 6], CASE WHEN n % 3 = 0 THEN 'Y' ELSE 'I' END,
       CASE WHEN n % 4 = 0 THEN 'D' ELSE 'T' END, CASE WHEN n % 12 = 7 THEN 'LT' ELSE 'ADET' END, 20,
       CASE WHEN n <= 150 THEN 1 WHEN n <= 280 THEN 2 ELSE 3 END,
       CASE WHEN n % 10 = 0 THEN 'ESK' || lpad(n::text, 5, '0') END,
       CASE WHEN n % 25 = 0 AND n < 300 THEN CASE WHEN n <= 150 THEN 'NMA' || lpad((n + 1)::text, 6, '0') ELSE 'TB' || lpad((n + 1)::text, 7, '0') END END,
       CASE WHEN n % 30 = 0 AND n < 300 THEN CASE WHEN n <= 150 THEN 'NMA' || lpad((n + 2)::text, 6, '0') ELSE 'TB' || lpad((n + 2)::text, 7, '0') END END,
       NULL, CASE WHEN n % 5 = 0 THEN 4 ELSE 1 END,
       CASE WHEN n <= 150 THEN (ARRAY['KOMPAKT', 'SEDAN', 'HB'])[1 + n % 3] END,
       CASE WHEN n > 150 AND n % 10 = 0 THEN 'ESB' || lpad(n::text, 5, '0') END, NULL,
       CASE WHEN n > 150 THEN 2 END, CASE WHEN n > 150 THEN (ARRAY['CITYBUS', 'TOURER'])[1 + n % 2] END,
       CAST(CURRENT_DATE AS timestamp) - make_interval(days => n % 60),
       round(CAST(40 + n * 3.75 AS numeric), 2), round(CAST((40 + n * 3.75) / 36.9 AS numeric), 2),
       round(CAST((40 + n * 3.75) * 1.8 AS numeric), 2), round(CAST((40 + n * 3.75) * 1.8 / 36.9 AS numeric), 2), 'EUR',
       CASE WHEN n <= 150 OR n > 280 THEN round(CAST((40 + n * 3.75) * 1.8 AS numeric), 2) END,
       CASE WHEN n <= 150 OR n > 280 THEN round(CAST((40 + n * 3.75) * 1.8 AS numeric), 2) END,
       CASE WHEN n <= 150 OR n > 280 THEN 'TL' END, CASE WHEN n <= 150 OR n > 280 THEN 'A1' END,
       CASE WHEN n > 150 THEN round(CAST((40 + n * 3.75) * 1.9 AS numeric), 2) END,
       CASE WHEN n > 150 THEN round(CAST((40 + n * 3.75) * 1.9 / 36.9 AS numeric), 2) END,
       CASE WHEN n > 150 THEN 'EUR' END,
       CASE WHEN n > 150 THEN (ARRAY['R1', 'R2', 'R3', 'R9'])[1 + n % 4] END,
       round(CAST((40 + n * 3.75) / 34.2 AS numeric), 2), CASE WHEN n % 7 = 0 THEN 60 ELSE 100 END,
       (n * 13) % 40, '100', 2 + n % 5, 1 + n % 3,
       CASE WHEN n % 9 = 0 THEN clock_timestamp() - make_interval(days => n % 30) END
FROM generate_series(1, 300) n
ON CONFLICT (STOK_NO) DO NOTHING;

-- Two parts whose names and codes carry Turkish letters and a quote, for the searches.
INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, ORG_KOD, KDV, PAY, BIRIMI, DEPO_KODU, SAT_FYT_TL, SAT_FYT_DOVIZ2, FYT_KUR2, RABAT, GRUP_NO)
VALUES (301, 'İÇ-301', 'IŞIK ÜNİTESİ O''NEAL', 3, 20, 'P', 'ADET', '100', 950, 24.5, 'EUR', 'R1', 'ELEK'),
       (302, 'ÇŞ-302', 'ÇAMURLUK DAVLUMBAZI', 2, 20, 'P', 'ADET', '100', 1210, 31.2, 'EUR', 'R2', 'KAPORTA')
ON CONFLICT (STOK_NO) DO NOTHING;
UPDATE NEWSTOK SET YENINO = GREATEST(YENINO, (SELECT COALESCE(max(STOK_NO), 0) + 1 FROM STOK)) WHERE ID = 1;

-- Price history: a few price rows per part, newest last.
INSERT INTO STOKFYTLIST (STOK_KOD_NO, ORG_TIP, MODEL_NO, FYT_ORG, FIYAT, DOVIZ, TARIH, UPD_DATE, OKU_TARIH, RABAT, QTY)
SELECT s.STOK_KOD_NO, CASE WHEN s.ORG_KOD = 1 THEN 1 ELSE 2 END, COALESCE(s.MODEL_NO, s.MODEL_NO2),
       CASE WHEN s.ORG_KOD = 1 THEN 'NORVA-OM' ELSE 'NORVA-OB' END,
       round(CAST(COALESCE(s.SAT_FYT_DOVIZ2, s.SAT_FYT_DOVIZ) * (0.85 + k * 0.05) AS numeric), 2), 'EUR',
       CAST(CURRENT_DATE AS timestamp) - make_interval(days => 90 * (4 - k)),
       CAST(CURRENT_DATE AS timestamp) - make_interval(days => 90 * (4 - k)) + interval '2 hours',
       CAST(CURRENT_DATE AS timestamp) - make_interval(days => 90 * (4 - k)) + interval '3 hours', s.RABAT, s.QTY
FROM STOK s CROSS JOIN generate_series(1, 3) k
WHERE s.STOK_NO <= 300 AND NOT EXISTS (SELECT 1 FROM STOKFYTLIST f WHERE f.STOK_KOD_NO = s.STOK_KOD_NO);

-- Movements on a few parts: these cannot be deleted.
INSERT INTO DEPOHRK (CARIKOD, SATISNO, TIP, SIRANO, STOK_NO, GIRMIK, CIKMIK, FIYAT, TARIH, AY, YIL, DEPO_KODU)
SELECT '120.01.210', 9000 + n, 'A', 1, n, 10, 0, 100, CURRENT_DATE - 20, EXTRACT(MONTH FROM CURRENT_DATE - 20),
       EXTRACT(YEAR FROM CURRENT_DATE - 20), '100'
FROM generate_series(1, 5) n
WHERE NOT EXISTS (SELECT 1 FROM DEPOHRK d WHERE d.SATISNO = 9000 + n);
INSERT INTO STOKHRK (SERVIS_KODU, SATISNO, TIP, SIRANO, STOK_NO, FIYAT, GIRMIK, CIKMIK, TARIH)
SELECT '0000600301', 9100 + n, 'G', 1, n, 150, 2, 0, CURRENT_DATE - 10
FROM generate_series(151, 153) n
WHERE NOT EXISTS (SELECT 1 FROM STOKHRK h WHERE h.SATISNO = 9100 + n);

-- Labour operations of some parts.
INSERT INTO STOKFRT (MODEL_KOD, PARCA_KOD, FRT_KOD, FRT_ADI, FRT_MIKTAR, INS_DATE)
SELECT 'ZZ', s.STOK_KOD_NO, 'FRT' || s.STOK_NO, 'DEĞİŞİM İŞÇİLİĞİ ' || s.STOK_NO, 0.5 + (s.STOK_NO % 4) * 0.25, CURRENT_DATE - 100
FROM STOK s WHERE s.STOK_NO % 20 = 1 AND s.STOK_NO <= 300
  AND NOT EXISTS (SELECT 1 FROM STOKFRT f WHERE f.PARCA_KOD = s.STOK_KOD_NO);

-- The dealers' recent stock.
INSERT INTO SERSTK (SER_KOD, STOK_KOD, MIKTAR, ATIL, UPTRH)
SELECT d.kod, s.STOK_KOD_NO, 1 + (s.STOK_NO % 6), CASE WHEN s.STOK_NO % 5 = 0 THEN 'E' ELSE 'H' END,
       clock_timestamp() - make_interval(days => s.STOK_NO % 3)
FROM STOK s JOIN (VALUES ('0000600210', 1), ('0000600225', 1), ('0000600301', 2), ('0000600318', 2)) d(kod, org)
     ON (s.ORG_KOD & d.org) <> 0
WHERE s.STOK_NO % 4 = 1 AND s.STOK_NO <= 300
ON CONFLICT (SER_KOD, STOK_KOD) DO NOTHING;

-- Orders of a bus dealer and its back orders, with their freshness stamp.
INSERT INTO BAYIYPSP (BAYI_KOD, SIP_KOD, SIP_NO, SIP_TIP, TARIH, SIRA_NO, STOK_KOD, MIKTAR, SAP_SIPNO, STATU, ORG_TIP)
SELECT '0000600301', 'YP26' || lpad(n::text, 4, '0'), n, CASE WHEN n % 2 = 0 THEN 'S' ELSE 'A' END, CURRENT_DATE - n * 5, 1,
       'TB' || lpad((150 + n)::text, 7, '0'), n, '45000' || n, 3, 2
FROM generate_series(1, 10) n
WHERE NOT EXISTS (SELECT 1 FROM BAYIYPSP p WHERE p.BAYI_KOD = '0000600301' AND p.SIP_KOD = 'YP26' || lpad(n::text, 4, '0'));
INSERT INTO BAYIYPBO (KUNNR, ZACLYT, BODAT, ZLEADDATE, MATNR, ERFMG, ERFME, KDAUF, BODRM, BWART, ORG_TIP, UPD_DATE)
SELECT '0000600301', CASE WHEN n % 2 = 0 THEN '01' ELSE '02' END, CURRENT_DATE - n * 5, CURRENT_DATE + 10,
       'TB' || lpad((150 + n)::text, 7, '0'), n, 'ADET', '45000' || n, 'AÇIK', 'STOK', 2, CURRENT_DATE - 1
FROM generate_series(1, 4) n
WHERE NOT EXISTS (SELECT 1 FROM BAYIYPBO b WHERE b.KUNNR = '0000600301');
INSERT INTO ERPDAMGA (KIND, ANAHTAR, ORG_TIP, UPD_DATE) VALUES ('BAYIYPBO', '0000600301', 'ZZ', CURRENT_DATE - 1)
ON CONFLICT DO NOTHING;

-- Stored stock answers of the distributor for a few parts (older than any new request).
INSERT INTO STOKMIK (ARANAN_KOD, ORG_TIP, STOK_KOD, MIKTAR, ACIKLAMA, TIP, SEVIYE, GUN_TRH)
SELECT s.STOK_KOD_NO, 'OB', s.STOK_KOD_NO, 10 + s.STOK_NO % 50, 'Merkez depo', 'ARANAN', 0, CURRENT_DATE - 1
FROM STOK s WHERE s.STOK_NO BETWEEN 151 AND 170
  AND NOT EXISTS (SELECT 1 FROM STOKMIK m WHERE m.ARANAN_KOD = s.STOK_KOD_NO);
INSERT INTO ERPDAMGA (KIND, ANAHTAR, ORG_TIP, UPD_DATE)
SELECT 'STOKMIK', s.STOK_KOD_NO, 'OB', CURRENT_DATE - 1 FROM STOK s WHERE s.STOK_NO BETWEEN 151 AND 170
ON CONFLICT DO NOTHING;

-- Part proposals of dealers (alternative sources).
INSERT INTO STOKONER (ROW_ID, INS_DATE, INS_USER, BAYI_KOD, ORG_TIP, TALEP_TIP, ONER_TIP, STOK_KOD, STOK_ADI, FIYAT_LISTE,
                      FIYAT_NET, DOVIZ_KOD, ONER_KAYNAK, ONER_KOD, ONER_ADI, ONER_MARKA, ONER_ACIKLA, TALEP_STATU)
SELECT 900 + n, CURRENT_DATE - n, 'demo', '0000600301', 2, 1, 1, 'TB' || lpad((150 + n)::text, 7, '0'), 'Öneri parça ' || n,
       100 + n, 80 + n, 'EUR', 'YEREL TEDARİKÇİ', 'YT-' || n, 'Muadil parça ' || n, 'MARKA' || n, 'Daha uygun fiyatlı muadil', 1
FROM generate_series(1, 5) n
ON CONFLICT (ROW_ID) DO NOTHING;
