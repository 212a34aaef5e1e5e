-- schema: firm
-- Dealer vehicle orders demo: firm orders of the automotive dealers 0000600210 and 0000600225
-- for the plan period 75 days ahead (the month the order detail opens on) and for this month,
-- waiting, approved and rejected, one holding a stock vehicle; the dealers' plans with one
-- model at its limit (CITY15) and one over it (CARGO20); the headquarters stock in every
-- state; the last online status report of 0000600210; customs values of the demo vehicles.

CREATE TEMP VIEW DEMO_ORDER_PERIOD (NAME, YIL, AY) AS
    SELECT 'ILERI', EXTRACT(YEAR FROM CURRENT_DATE + 75)::smallint, EXTRACT(MONTH FROM CURRENT_DATE + 75)::smallint
    UNION ALL
    SELECT 'BUAY', EXTRACT(YEAR FROM CURRENT_DATE)::smallint, EXTRACT(MONTH FROM CURRENT_DATE)::smallint;

-- The plans of both periods' years: the month 75 days ahead and this month get the figures.
INSERT INTO POQ (POQ_BAYI, POQ_YIL, POQ_MODEL, POQ_1, POQ_2, POQ_3, POQ_4, POQ_5, POQ_6, POQ_7, POQ_8, POQ_9, POQ_10,
                 POQ_11, POQ_12, POQ_TOP)
SELECT b.bayi, y.yil, b.model, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
FROM (VALUES ('0000600210', 'CITY15'), ('0000600210', 'CARGO20'), ('0000600225', 'CITY15')) b(bayi, model)
CROSS JOIN (SELECT DISTINCT YIL AS yil FROM DEMO_ORDER_PERIOD) y
ON CONFLICT DO NOTHING;
-- 0000600210: CITY15 2 a month (2 approved: at the limit), CARGO20 1 (2 approved: over it);
-- 0000600225: CITY15 3 a month.
UPDATE POQ q SET POQ_1 = v.n, POQ_2 = v.n, POQ_3 = v.n, POQ_4 = v.n, POQ_5 = v.n, POQ_6 = v.n, POQ_7 = v.n, POQ_8 = v.n,
                 POQ_9 = v.n, POQ_10 = v.n, POQ_11 = v.n, POQ_12 = v.n, POQ_TOP = 12 * v.n
FROM (VALUES ('0000600210', 'CITY15', 2), ('0000600210', 'CARGO20', 1), ('0000600225', 'CITY15', 3)) v(bayi, model, n)
WHERE q.POQ_BAYI = v.bayi AND q.POQ_MODEL = v.model AND q.POQ_TOP = 0;
INSERT INTO POQLOCK (BAYI, YIL, PO_LOCK, O_LOCK, LOCK)
SELECT '0000600210', YIL, 0, 0, false FROM DEMO_ORDER_PERIOD WHERE NAME = 'BUAY'
ON CONFLICT DO NOTHING;

-- The headquarters stock: in transit, fictitious, in stock; 50003 held by order 0000600210:1001.
INSERT INTO MODBIL_A (MARCNO, MMKOD, MDLADI, RNKKOD, RNKADI, STKDRM, STKADT, TARIH, SAAT, MSASNO, MYOLTR, MFIKTR, MSTKTR,
                      KAYITTRH, OPSBAYI, OPSSIPNO, OPSTRH) VALUES
    (50001, 'CITY15', 'City 1.5 Comfort', 'BYZ', 'Buz Beyaz', 'Y', 1, CURRENT_DATE, CURRENT_DATE + time '08:15', 'NMTAU1001KE000901',
     CURRENT_DATE - 3, NULL, NULL, CURRENT_DATE - 3, NULL, NULL, NULL),
    (50002, 'CITY15', 'City 1.5 Comfort', 'SYH', 'Gece Siyahı', 'F', 1, CURRENT_DATE, CURRENT_DATE + time '08:15', 'NMTAU1001KE000902',
     CURRENT_DATE - 20, CURRENT_DATE - 6, NULL, CURRENT_DATE - 20, NULL, NULL, NULL),
    (50003, 'CITY15', 'City 1.5 Comfort', 'BYZ', 'Buz Beyaz', 'S', 1, CURRENT_DATE, CURRENT_DATE + time '08:15', 'NMTAU1001KE000903',
     CURRENT_DATE - 40, CURRENT_DATE - 25, CURRENT_DATE - 10, CURRENT_DATE - 40, '0000600210', 1001, CURRENT_DATE - 2),
    (50004, 'CITY15', 'City 1.5 Comfort', 'KRM', 'Ateş Kırmızı', 'S', 1, CURRENT_DATE, CURRENT_DATE + time '08:15', 'NMTAU1001KE000904',
     CURRENT_DATE - 45, CURRENT_DATE - 30, CURRENT_DATE - 12, CURRENT_DATE - 45, NULL, NULL, NULL),
    (50005, 'CARGO20', 'Cargo 2.0 Van', 'GRI', 'Gümüş Gri', 'S', 1, CURRENT_DATE, CURRENT_DATE + time '08:15', 'NMTAU1002KE000905',
     CURRENT_DATE - 50, CURRENT_DATE - 35, CURRENT_DATE - 15, CURRENT_DATE - 50, NULL, NULL, NULL),
    (50006, 'CARGO20', 'Cargo 2.0 Van', 'BYZ', 'Buz Beyaz', 'Y', 2, CURRENT_DATE, CURRENT_DATE + time '08:15', 'NMTAU1002KE000906',
     CURRENT_DATE - 2, NULL, NULL, CURRENT_DATE - 2, NULL, NULL, NULL)
ON CONFLICT DO NOTHING;

INSERT INTO ARCSIP (BAYI, SIP_NO, TARIH, PER_KOD, GON_TRH, GON_NOT, POQ_YIL, POQ_AY, POQ_TIP, POQ_MARKA, POQ_MODEL, SIP_TIP,
                    SIP_RENK1, SIP_RENK2, SIP_MARKA, SIP_MODEL, SIP_MYIL, SIP_ADET, SIP_DURUM, SIP_ONAY, SIP_ONAY_PER,
                    CEVAP_KOD, CEVAP_TRH, CEVAP_PER, CEVAP_NOT, ONAY_TIP, ONAY_RENK, OPS_ARCNO, OPS_DURUM, OPS_SASE, OPS_TIP,
                    OPS_RENK, OPS_TRH1, OPS_TRH2, OPS_TRH3, UPDATE_TRH)
SELECT o.bayi, o.no, CURRENT_DATE - o.yas, o.per, CURRENT_DATE - o.yas, o.notu, p.YIL, p.AY, o.tip, 'NORVA',
       CASE WHEN o.tip = 'CITY15' THEN 'CITY' ELSE 'CARGO' END, o.tip, o.renk1, o.renk2, 'NORVA',
       CASE WHEN o.tip = 'CITY15' THEN 'CITY' ELSE 'CARGO' END, 2026, 1, 'G', true, o.per,
       o.cevap, CASE WHEN o.cevap IN ('O', 'R') THEN CURRENT_DATE - 1 END, CASE WHEN o.cevap IN ('O', 'R') THEN 'P001' END,
       o.cevapnot, CASE WHEN o.cevap = 'O' THEN o.tip END, CASE WHEN o.cevap = 'O' THEN o.renk1 END,
       o.arcno, CASE WHEN o.cevap = 'O' THEN CASE WHEN o.arcno IS NULL THEN 'Y' ELSE 'O' END END,
       s.MSASNO, s.MMKOD, s.RNKKOD, s.MYOLTR, s.MFIKTR, s.MSTKTR, CURRENT_DATE - 1
FROM (VALUES
    ('0000600210', 1001, 'ILERI', 'CITY15', 'BYZ', 'SYH', 'O', 50003, '001', 5, 'Filo müşterisi için', 'Stoktan verildi'),
    ('0000600210', 1002, 'ILERI', 'CITY15', 'SYH', 'BYZ', 'O', NULL, '001', 5, NULL, NULL),
    ('0000600210', 1003, 'ILERI', 'CARGO20', 'GRI', 'BYZ', 'O', NULL, '002', 4, NULL, NULL),
    ('0000600210', 1004, 'ILERI', 'CARGO20', 'BYZ', NULL, 'O', NULL, '002', 4, 'Acil', NULL),
    ('0000600210', 1005, 'ILERI', 'CITY15', 'KRM', 'BYZ', NULL, NULL, '001', 2, 'Showroom için', NULL),
    ('0000600210', 1006, 'ILERI', 'CARGO20', 'GRI', NULL, 'Y', NULL, '002', 1, NULL, NULL),
    ('0000600210', 1007, 'ILERI', 'CITY15', 'KRM', NULL, 'R', NULL, '001', 6, NULL, 'Plan dışı'),
    ('0000600225', 2001, 'ILERI', 'CITY15', 'BYZ', 'KRM', NULL, NULL, NULL, 3, NULL, NULL),
    ('0000600225', 2002, 'BUAY', 'CITY15', 'SYH', NULL, 'O', NULL, NULL, 20, NULL, NULL),
    ('0000600225', 2003, 'BUAY', 'CITY15', 'BYZ', NULL, NULL, NULL, NULL, 8, 'Müşteri bekliyor', NULL),
    ('0000600210', 1008, 'BUAY', 'CITY15', 'BYZ', NULL, 'O', NULL, '002', 25, NULL, NULL)
) o(bayi, no, donem, tip, renk1, renk2, cevap, arcno, per, yas, notu, cevapnot)
JOIN DEMO_ORDER_PERIOD p ON p.NAME = o.donem
LEFT JOIN MODBIL_A s ON s.MARCNO = o.arcno
ON CONFLICT DO NOTHING;

-- The last status report of 0000600210's vehicles, as the ERP left it yesterday.
INSERT INTO ARACDURUMRAP (BAYI_KOD, ERDAT, VBELN_VA, POSNR, WADAT_IST, VBELN_VL, FKDAT, VBELN_VF, ZZTDAT, ZZSDAT, VTEXT,
                          MLZKODU, MAKTX, EQUNR, SASINO, MOTORNO, BLDAT, MODELYIL, ZZKMDC, GUMRUK, GUMBEYNO, GUMBEYTAR,
                          GUMRUKMUD, RENKADI_1, OZ_AKS_DRM, ARAC_DURUM, ARAC_DTEXT, INS_DATE, UPD_DATE)
SELECT k.BAYI_KOD, CURRENT_DATE - 30, '00105' || right(k.SASI_NO, 5), 10, CURRENT_DATE - 20 + k.n, '80' || right(k.SASI_NO, 6),
       CURRENT_DATE - 19 + k.n, '90' || right(k.SASI_NO, 6), CURRENT_DATE - 15 + k.n, CURRENT_DATE - 17 + k.n, '30 Gün Vadeli',
       'MLZ-C15', 'CITY 1.5 COMFORT', 'OT' || right(k.SASI_NO, 6), k.SASI_NO, k.MOTOR_NO, CURRENT_DATE - 20 + k.n, '2026',
       'C15', '26341300EX' || right(k.SASI_NO, 6), 'GB' || right(k.SASI_NO, 6), CURRENT_DATE - 25, 'Gemlik Gümrük Müdürlüğü',
       'Buz Beyaz', 'H', v.durum, v.metin, CURRENT_DATE - 1, CURRENT_DATE - 1
FROM (SELECT BAYI_KOD, SASI_NO, MOTOR_NO, row_number() OVER (ORDER BY SASI_NO)::integer AS n FROM DEMO_VEHICLE_KEYS
      WHERE BAYI_KOD = '0000600210') k
JOIN (VALUES (1, 'BY', 'Bayiye Yolda Bekliyor'), (2, 'YL', 'Yolda'), (3, 'BD', 'Bayide')) v(n, durum, metin) ON v.n = k.n
WHERE NOT EXISTS (SELECT 1 FROM ARACDURUMRAP r WHERE r.BAYI_KOD = k.BAYI_KOD);
INSERT INTO ERPDAMGA (KIND, ANAHTAR, ORG_TIP, UPD_DATE) VALUES ('ARACDURUM', '0000600210', 'ZZ', CURRENT_DATE - 1 + time '17:30')
ON CONFLICT DO NOTHING;

-- Customs values of the automotive demo vehicles.
INSERT INTO ARACFIYAT (SASE_NO, OTPA, GUMRUK_FIYAT)
SELECT k.SASI_NO, COALESCE(a.SERI_NO, ''), 612500 + 1250 * row_number() OVER (ORDER BY k.SASI_NO)
FROM DEMO_VEHICLE_KEYS k LEFT JOIN ARAC a ON a.SASE_NO = k.SASI_NO
WHERE k.ORG_TIP = 1
ON CONFLICT DO NOTHING;

DROP VIEW DEMO_ORDER_PERIOD;
