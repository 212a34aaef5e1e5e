-- schema: firm
-- Parts order quotas of the bus dealer on the parts of its demo orders (this quarter and the
-- one before) and of an automotive dealer; this year's purchase targets of the demo dealers,
-- automotive (periods 1 to 12) and bus (13 to 24).
INSERT INTO BAYIYPKOTA (BAYI_KOD, YIL, AY, STOK_KOD, KOTA)
SELECT '0000600301', CAST(extract(year FROM v.d) AS int), (CAST(extract(month FROM v.d) AS int) - 1) / 3 + 1,
       'TB' || lpad((150 + n)::text, 7, '0'), 4 + n * 2
FROM generate_series(1, 10) n, (VALUES (CURRENT_DATE), (CAST(CURRENT_DATE - interval '3 months' AS date))) v(d)
ON CONFLICT DO NOTHING;
INSERT INTO BAYIYPKOTA (BAYI_KOD, YIL, AY, STOK_KOD, KOTA)
SELECT '0000600210', CAST(extract(year FROM CURRENT_DATE) AS int), (CAST(extract(month FROM CURRENT_DATE) AS int) - 1) / 3 + 1,
       'NMA' || lpad(n::text, 6, '0'), 10 * n
FROM generate_series(1, 6) n
ON CONFLICT DO NOTHING;

-- The demo interface lines of the bus dealer were written when they were ordered.
UPDATE BAYIYPSP SET INS_DATE = TARIH WHERE INS_DATE IS NULL AND BAYI_KOD = '0000600301' AND SIP_KOD LIKE 'YP26%';

INSERT INTO BAYIYPHEDEF (BAYI_KOD, YIL, DONEM, HEDEF_SI)
SELECT d.kod, CAST(extract(year FROM CURRENT_DATE) AS int), m + d.ofs, round(CAST(d.baz * (1 + m / 20.0) AS numeric), 2)
FROM (VALUES ('0000600181', 0, 250000.0), ('0000600210', 0, 182500.5), ('0000600225', 0, 120000.0),
             ('0000600400', 0, 95000.0), ('0000600301', 12, 310000.0), ('0000600318', 12, 148000.75),
             ('0000600400', 12, 64000.0)) d(kod, ofs, baz),
     generate_series(1, 12) m
ON CONFLICT DO NOTHING;
