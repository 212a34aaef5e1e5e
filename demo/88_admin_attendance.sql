-- schema: firm
-- November 2026 of the dealers' attendance uploads for the workshop staff of two dealers:
-- hours per person and working day, one time card a day with its time records and the
-- weights of the work types (one card with a paid break whose hours are empty); the duties
-- the staff turnover counts; the vehicle allocation of an earlier workbook import; captions
-- of the columns the Excel table import shows. Every block is guarded, so running the file
-- again adds nothing.

-- The turnover counts technicians and service managers.
UPDATE PARAMLIST SET NUM1 = 1 WHERE KEY3 = '_GOREV' AND KEY1 IN (1, 3) AND NUM1 IS NULL;

-- A work type counts in its own category; M, G, D, P are productive.
INSERT INTO WMTRX (WTIP, W0, W1, W2, W3, W4, W5, W6, W7, W8, W9, GVZ)
SELECT v.t, (v.t = 'W0')::int, (v.t = 'W1')::int, (v.t = 'W2')::int, (v.t = 'W3')::int, (v.t = 'W4')::int,
       (v.t = 'W5')::int, (v.t = 'W6')::int, (v.t = 'W7')::int, (v.t = 'W8')::int, (v.t = 'W9')::int,
       (v.t IN ('M', 'G', 'D', 'P'))::int
FROM (VALUES ('W0'), ('W1'), ('W2'), ('W3'), ('W4'), ('W5'), ('W6'), ('W7'), ('W8'), ('W9'), ('M'), ('G'), ('D'), ('P')) v(t)
ON CONFLICT DO NOTHING;

-- The staff whose hours were uploaded, with a figure per person that varies their days.
CREATE TEMP VIEW DEMO_PDKS_STAFF (BAYI, PER_KOD, PER_ADI, BOLUM, K) AS VALUES
    ('0000600225', '001', 'Burak Yıldız', 'M', 1),
    ('0000600225', '002', 'Deniz Çelik', 'E', 2),
    ('0000600225', '003', 'Kemal Aksoy', 'M', 3),
    ('0000600400', '001', 'Hakan Öztürk', 'M', 4),
    ('0000600400', '002', 'İpek Doğan', 'Y', 5);
CREATE TEMP VIEW DEMO_PDKS_DAYS (TARIH, N) AS
    SELECT d::timestamp(3), row_number() OVER (ORDER BY d)::int
    FROM generate_series(DATE '2026-11-02', DATE '2026-11-30', INTERVAL '1 day') d
    WHERE EXTRACT(ISODOW FROM d) < 6;

INSERT INTO PEROKUG (TARIH, BAYI_KOD, PER_KOD, PER_ADI, BOLUM, SATILAN_SURE, FIIL_SURE, W0, W1, W2, W3, W4, W5, W6,
                     W7, W8, W9, W10, W11, W12, W13, GVZ, I, C)
SELECT d.TARIH, s.BAYI, s.PER_KOD, s.PER_ADI, s.BOLUM,
       5.5 + ((d.N + s.K) % 4) * 0.5, 8.5, 0, 0.5, 0.25 * ((d.N + s.K) % 2), 0, 0, CASE WHEN d.N % 10 = s.K THEN 8.5 ELSE 0 END,
       0, 0, 0, 0.25, CASE WHEN d.N % 11 = s.K THEN 8.5 ELSE 0 END, 0.5, 0, 0, 6 + ((d.N * s.K) % 3) * 0.5,
       0.25 * (s.K % 2), 9
FROM DEMO_PDKS_STAFF s CROSS JOIN DEMO_PDKS_DAYS d
ON CONFLICT DO NOTHING;

-- One card per person and day: card number from the day and the person.
INSERT INTO PERWORKM (BAYI, KONT_KART_NO, PER_KOD, TARIH, VERIMLI_SAAT, CALIS_SAAT, SATILAN_SAAT, MOLA_SURE, UCRETLI_MOLA)
SELECT s.BAYI, d.N * 100 + s.K, s.PER_KOD, d.TARIH, 6 + ((d.N * s.K) % 3) * 0.5, 8, 5.5 + ((d.N + s.K) % 4) * 0.5,
       CASE WHEN d.N = 1 AND s.K = 1 THEN NULL ELSE 0.5 END, CASE WHEN d.N = 1 AND s.K = 1 THEN 1 ELSE 0 END
FROM DEMO_PDKS_STAFF s CROSS JOIN DEMO_PDKS_DAYS d
ON CONFLICT DO NOTHING;

INSERT INTO PERWORKD (BAYI, KONT_KART_NO, SIRA_NO, TARIH, PER_KOD, IS_TIP, FIILI_SAAT, SATILAN_SAAT, BOLUM)
SELECT s.BAYI, d.N * 100 + s.K, r.SIRA, d.TARIH, s.PER_KOD, r.TIP,
       CASE r.TIP WHEN 'M' THEN 4 + ((d.N * s.K) % 3) * 0.5 WHEN 'G' THEN 2 WHEN 'W1' THEN 1.5 ELSE 0.5 END,
       CASE r.TIP WHEN 'M' THEN 3.5 + ((d.N + s.K) % 4) * 0.5 WHEN 'G' THEN 2 ELSE 0 END, s.BOLUM
FROM DEMO_PDKS_STAFF s CROSS JOIN DEMO_PDKS_DAYS d
CROSS JOIN (VALUES (1, 'M'), (2, 'G'), (3, 'W1'), (4, 'W5')) r(SIRA, TIP)
ON CONFLICT DO NOTHING;

-- The vehicle allocation of the manufacturer's workbook, imported earlier.
INSERT INTO ARACDURUM (SASINO, MOTORNO, EQUNR, MLZKODU, MAKTX, RENK, RENKADI_1, RENKADI_2, BAYI_KOD, WADAT_IST, FKDAT,
                       VTEXT, KAYNAK)
SELECT k.SASI_NO, k.MOTOR_NO, 'EQ' || right(k.SASI_NO, 6), CASE k.ORG_TIP WHEN 2 THEN 'BUS-30' ELSE 'OVR-15' END,
       CASE k.ORG_TIP WHEN 2 THEN 'Norva Tarsis 30' ELSE 'Norva Ovra 1.5' END, '0A1', 'Beyaz', 'Siyah', k.BAYI_KOD,
       TIMESTAMP '2026-10-05' + (right(k.SASI_NO, 2)::int % 20) * INTERVAL '1 day',
       TIMESTAMP '2026-10-25' + (right(k.SASI_NO, 2)::int % 20) * INTERVAL '1 day', 'Konsinye değil', 1
FROM DEMO_VEHICLE_KEYS k
ON CONFLICT DO NOTHING;

-- Captions of the importable tables' columns.
INSERT INTO DATADICT (T_NAME, C_NAME, CAPTION_LONG) VALUES
    ('STOKONER', 'STOK_KOD', 'Parça Kodu'),
    ('STOKONER', 'STOK_ADI', 'Parça Adı'),
    ('STOKONER', 'ONER_KAYNAK', 'Öneri Kaynağı'),
    ('STOKONER', 'ONER_KOD', 'Öneri Kodu'),
    ('STOKONER', 'ONER_ADI', 'Öneri Adı'),
    ('STOKONER', 'ONER_MARKA', 'Marka'),
    ('STOKONER', 'FIYAT_LISTE', 'Liste Fiyatı'),
    ('STOKONER', 'DOVIZ_KOD', 'Döviz'),
    ('KARGOTAKIP', 'BELGE_NO', 'Belge No'),
    ('KARGOTAKIP', 'KARGO_FIRMA', 'Kargo Firması'),
    ('KARGOTAKIP', 'TAKIP_NO', 'Takip No'),
    ('AKSESUAR', 'AKSESUAR_KODU', 'Aksesuar Kodu'),
    ('AKSESUAR', 'AKSESUAR_ADI', 'Aksesuar Adı')
ON CONFLICT DO NOTHING;

DROP VIEW DEMO_PDKS_DAYS;
DROP VIEW DEMO_PDKS_STAFF;
