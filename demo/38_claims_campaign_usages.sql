-- schema: firm
-- Campaign usages that the service-campaign statements list, as the dealers' transfer and the
-- distributor's ERP would have written them, November 2026:
--   bus dealer 0000600301 on the bus service campaign 1006: three campaign work orders of its
--   vehicles with part, oil and labour lines, their service invoices, an earlier order that
--   issued the same part, and its purchases from headquarters (6 of part TB0000151 against
--   earlier issues 2 and campaign lines of 2, 3 and 2: the acceptance gives 2, 2 of 3, none);
--   automotive dealer 0000600210 on the winter service campaign 1001: two work orders;
--   bus dealer 0000600318 on the public counter-sale campaign 1005: counter sales of two parts
--   and the purchases of one of them.
-- The parts are the parts demo's stock cards (TB... bus, NMA... automotive). Statements on these
-- usages are added by other demo files.

-- The bus service campaign (the campaign counter is moved past it).
DELETE FROM MKAMPIE WHERE SNO = 1006;
INSERT INTO MKAMPIE (SNO, ADI, ACIKLAMA, ORG_TIP, ALT_TIP, KAMP_TIP, STATU, DETAYLI, KOSUL, SIPARIS, KAMPBASTRH, KAMPSONTRH,
                     ISK_ISC, ISK_YP, ISK_DGR1, MER_FAT_ISC, MER_FAT_YP, MER_FAT_DGR1, ONAY_STATU, INS_USER, INS_DATE,
                     UPD_USER, UPD_DATE)
VALUES (1006, 'OTOBÜS SERVİS KAMPANYASI KASIM 2026', 'Otobüslerde fren ve yağ bakımı', 2, 'S', 0, 1, 0, 0, 0,
        TIMESTAMP '2026-11-01', TIMESTAMP '2027-01-31', 20, 15, 20, 10, 10, 10, 0, 'demo', TIMESTAMP '2026-10-25 10:00',
        'demo', TIMESTAMP '2026-10-25 10:00');
UPDATE NEWMKAMP SET YENINO = GREATEST(YENINO, 7) WHERE ID = 1;

-- Earlier rows of these dealers' campaign demo are replaced.
DELETE FROM KAMPBAK WHERE YAP_IENO LIKE 'KMP%' AND YAP_BAYI IN ('0000600301', '0000600210');
DELETE FROM SERFATDT WHERE BAYI_KOD IN ('0000600301', '0000600210') AND SATIS_NO LIKE 'KS%';
DELETE FROM SERFAT WHERE BAYI_KOD IN ('0000600301', '0000600210') AND SATIS_NO LIKE 'KS%';
DELETE FROM ISEAYRIN WHERE SERVIS_KOD IN ('0000600301', '0000600210') AND ISEMRI_NO LIKE 'KMP%';
DELETE FROM ISCILIK WHERE SERVIS_KOD IN ('0000600301', '0000600210') AND ISEMRI_NO LIKE 'KMP%';
DELETE FROM ISEMRI WHERE SERVIS_KOD IN ('0000600301', '0000600210') AND IS_EMRI_NO LIKE 'KMP%';
DELETE FROM BAYIYPSPB WHERE FAT_NO LIKE '9KMP%';
DELETE FROM BSATIS WHERE BAYI = '0000600318' AND SATIS_NO IN (8801, 8802);

-- Work orders: (dealer, number, vehicle key, entry date, campaign, type, km).
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IS_ENO, IE_TIP, CARI_KOD, SASI_NO, MOTOR_NO, ARAC_TIP, ARAC_MODEL, PLAKA_NO, KM,
                    ARAC_GIRIS_TRH, ARAC_GIRIS_SAAT, TAHMINI_TES_TRH, CIKIS_TRH, KAPANDI, IPTAL, KILIT, TEKRAR, KAMPANYA,
                    KAMPIE_NO, DURUM1, MUSTALIM_1, AY, YIL, FYILI, BAYI_INS_DATE, BAYI_INS_USER)
SELECT k.BAYI_KOD, v.ie, right(v.ie, 6), v.tip, 'M' || right(k.SASI_NO, 4), k.SASI_NO, k.MOTOR_NO,
       CASE WHEN k.ORG_TIP = 2 THEN 'TOUR13' ELSE 'CITY15' END, '2024', k.PLAKA_NO, v.km, v.giris,
       TIMESTAMP '1899-12-30 09:00', v.giris + INTERVAL '8 hours', v.giris + INTERVAL '8 hours', 'E', 'H', 'H', 'F',
       CASE WHEN v.kamp IS NULL THEN 0 ELSE 1 END, v.kamp, 120, v.talep,
       EXTRACT(MONTH FROM v.giris), 2026, 2026, v.giris, 'servis'
FROM (VALUES
    ('NMTBU3001KB000302', 'KMP261001', TIMESTAMP '2026-10-08 09:00', NULL, 'A', 148200, 'Fren balatası değişimi'),
    ('NMTBU3001KB000301', 'KMP261101', TIMESTAMP '2026-11-04 09:00', 1006, 'K', 151300, 'Kampanya: fren ve yağ bakımı'),
    ('NMTBU3001KB000302', 'KMP261102', TIMESTAMP '2026-11-12 09:00', 1006, 'K', 152900, 'Kampanya: fren bakımı'),
    ('NMTBU3001KB000301', 'KMP261103', TIMESTAMP '2026-11-25 09:00', 1006, 'K', 154100, 'Kampanya: fren bakımı'),
    ('NMTAU1001KE000101', 'KMP261104', TIMESTAMP '2026-11-06 09:00', 1001, 'K', 32400, 'Kış bakımı kampanyası'),
    ('NMTAU1001KE000102', 'KMP261105', TIMESTAMP '2026-11-19 09:00', 1001, 'K', 28700, 'Kış bakımı kampanyası')
) v (sase, ie, giris, kamp, tip, km, talep)
JOIN DEMO_VEHICLE_KEYS k ON k.SASI_NO = v.sase
ON CONFLICT DO NOTHING;

INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, ILI)
SELECT DISTINCT e.SERVIS_KOD, e.CARI_KOD, CASE WHEN e.SERVIS_KOD = '0000600301' THEN 'NİLÜFER TURİZM A.Ş.' ELSE 'EGE GIDA LTD. ŞTİ.' END,
       CASE WHEN e.SERVIS_KOD = '0000600301' THEN 'BURSA' ELSE 'İZMİR' END
FROM ISEMRI e WHERE e.IS_EMRI_NO LIKE 'KMP%' AND e.SERVIS_KOD IN ('0000600301', '0000600210')
ON CONFLICT DO NOTHING;

-- Part lines (dealer, order, line, part, name, quantity, price, discount %, warranty type) and
-- labour lines; the campaign lines are invoiced with the campaign's customer discount.
INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, YEDEK_P_ADI, STOK_MIKTAR, VERILEN_MIKTAR, STOK_FIYATI,
                      ISK_ORAN, KDV, GARANTI_TIPI, BAYI_INS_DATE, BAYI_INS_USER)
SELECT v.b, v.ie, v.s, v.kod, v.ad, v.q, v.q, v.fyt, v.isk, 20, v.g, TIMESTAMP '2026-11-01', 'depo'
FROM (VALUES
    ('0000600301', 'KMP261001', 1, 'TB0000151', 'Fren Balatası Otobüs', 2.0, 1151.88, 0.0, NULL),
    ('0000600301', 'KMP261101', 1, 'TB0000151', 'Fren Balatası Otobüs', 2.0, 1151.88, 15.0, 'M'),
    ('0000600301', 'KMP261101', 2, 'TB0000154', 'Motor Yağı Otobüs 15W40', 20.0, 157.50, 20.0, 'M'),
    ('0000600301', 'KMP261102', 1, 'TB0000151', 'Fren Balatası Otobüs', 3.0, 1151.88, 15.0, 'M'),
    ('0000600301', 'KMP261102', 2, 'TB0000157', 'Fren Diski Otobüs', 1.0, 2415.00, 15.0, 'M'),
    ('0000600301', 'KMP261103', 1, 'TB0000151', 'Fren Balatası Otobüs', 2.0, 1151.88, 15.0, 'M'),
    ('0000600210', 'KMP261104', 1, 'NMA000001', 'Silecek Süpürgesi', 2.0, 345.00, 10.0, 'M'),
    ('0000600210', 'KMP261104', 2, 'NMA000002', 'Ön Fren Balatası', 1.0, 1840.00, 10.0, 'M'),
    ('0000600210', 'KMP261105', 1, 'NMA000001', 'Silecek Süpürgesi', 2.0, 345.00, 10.0, 'M')
) v (b, ie, s, kod, ad, q, fyt, isk, g)
ON CONFLICT DO NOTHING;

INSERT INTO ISCILIK (SERVIS_KOD, ISEMRI_NO, SIRANO, ARIZA_KODU, ARIZA_ADI, A_T, ARIZA_GRUP, QTY, SURE, ISCILIK_B_FIYATI,
                     TOPLAM, ISK_ORAN, KDV, GARANTI_TIPI, ONARAN_KISI, BOLUM_KODU, BAYI_INS_DATE, BAYI_INS_USER)
SELECT v.b, v.ie, v.s, v.kod, v.ad, 'A', 'G', v.qty, v.sure, v.fyt, v.qty * v.sure * v.fyt, 20, 20, 'M', '001', 'M',
       TIMESTAMP '2026-11-01', 'servis'
FROM (VALUES
    ('0000600301', 'KMP261101', 1, 'F2010', 'Fren balatası değişimi', 1, 1.5, 1450.0),
    ('0000600301', 'KMP261102', 1, 'F2010', 'Fren balatası değişimi', 1, 1.5, 1450.0),
    ('0000600210', 'KMP261104', 1, 'B1001', 'Kış bakımı işçiliği', 1, 1.0, 1200.0)
) v (b, ie, s, kod, ad, qty, sure, fyt)
ON CONFLICT DO NOTHING;

-- The service invoices of the campaign orders: one invoice per order, a line per work-order line.
INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH, FAT_TUR, ORG_TIP)
SELECT e.SERVIS_KOD, 'KS' || substr(e.IS_EMRI_NO, 4), 2026, e.ARAC_GIRIS_TRH + INTERVAL '8 hours', 'I',
       CASE WHEN e.SERVIS_KOD = '0000600301' THEN 2 ELSE 1 END
FROM ISEMRI e WHERE e.IS_EMRI_NO LIKE 'KMP%' AND e.KAMPIE_NO IS NOT NULL AND e.SERVIS_KOD IN ('0000600301', '0000600210')
ON CONFLICT DO NOTHING;
INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, IENO, REFSIRA, MIKTAR, GER_TUT, ISK_TUT, ISKONTO,
                      GARANTI_TIP)
SELECT a.SERVIS_KOD, 'KS' || substr(a.ISEMRI_NO, 4), 2026, 'P', a.STOK_KOD_NO, a.ISEMRI_NO, a.SIRANO, a.VERILEN_MIKTAR,
       round(CAST(a.VERILEN_MIKTAR * a.STOK_FIYATI * (100 - a.ISK_ORAN) / 100 AS numeric), 2),
       round(CAST(a.VERILEN_MIKTAR * a.STOK_FIYATI * a.ISK_ORAN / 100 AS numeric), 2), a.ISK_ORAN, a.GARANTI_TIPI
FROM ISEAYRIN a JOIN ISEMRI e ON e.SERVIS_KOD = a.SERVIS_KOD AND e.IS_EMRI_NO = a.ISEMRI_NO
WHERE a.ISEMRI_NO LIKE 'KMP%' AND e.KAMPIE_NO IS NOT NULL AND a.SERVIS_KOD IN ('0000600301', '0000600210')
UNION ALL
SELECT l.SERVIS_KOD, 'KS' || substr(l.ISEMRI_NO, 4), 2026, 'I', l.ARIZA_KODU, l.ISEMRI_NO, l.SIRANO, l.QTY * l.SURE,
       round(CAST(l.TOPLAM * (100 - l.ISK_ORAN) / 100 AS numeric), 2), round(CAST(l.TOPLAM * l.ISK_ORAN / 100 AS numeric), 2),
       l.ISK_ORAN, l.GARANTI_TIPI
FROM ISCILIK l WHERE l.ISEMRI_NO LIKE 'KMP%' AND l.SERVIS_KOD IN ('0000600301', '0000600210');

-- The usages: one per campaign work order, free (no statement yet).
INSERT INTO KAMPBAK (SASE_NO, KAMP_NO, YAP_BAYI, YAP_IENO, YAP_TRH, YAP_KM, KAYNAK, PLAKA_NO, MUS_KOD)
SELECT e.SASI_NO, e.KAMPIE_NO, e.SERVIS_KOD, e.IS_EMRI_NO, e.ARAC_GIRIS_TRH, e.KM, 'I', e.PLAKA_NO, e.CARI_KOD
FROM ISEMRI e WHERE e.IS_EMRI_NO LIKE 'KMP%' AND e.KAMPIE_NO IS NOT NULL AND e.SERVIS_KOD IN ('0000600301', '0000600210');

-- The dealers' purchases from headquarters (the distributor's invoice lines).
INSERT INTO BAYIYPSPB (MUS_TES, MUS_ODE, MUS_SIP, STOK_KOD, MIKTAR, FIYAT, TARIH, ORG_TIP, FAT_NO, SIP_NEDEN)
VALUES ('0000600301', '0000600301', '0000600301', 'TB0000151', 4, 980.00, TIMESTAMP '2026-09-15', 2, '9KMP0001', NULL),
       ('0000600301', '0000600301', '0000600301', 'TB0000151', 2, 995.00, TIMESTAMP '2026-10-20', 2, '9KMP0002', 'ACİL'),
       ('0000600301', '0000600301', '0000600301', 'TB0000154', 40, 118.00, TIMESTAMP '2026-10-01', 2, '9KMP0003', NULL),
       ('0000600301', '0000600301', '0000600301', 'TB0000157', 1, 2050.00, TIMESTAMP '2026-10-01', 2, '9KMP0003', NULL),
       ('0000600210', '0000600210', '0000600210', 'NMA000001', 10, 290.00, TIMESTAMP '2026-10-05', 1, '9KMP0004', NULL),
       ('0000600318', '0000600318', '0000600318', 'TB0000162', 3, 1090.00, TIMESTAMP '2026-10-12', 2, '9KMP0005', NULL);

-- Counter sales of the public campaign 1005 (invoices BNK8801 and BNK8802).
INSERT INTO BSATIS (BAYI, YIL, SATIS_NO, SIRANO, CARIKOD, TIP, FATARIH, IRSTARIH, FATIRSNO, SAT_TIP, STOK_KODU, STOK_ADI, FIYAT,
                    KDV, MIKTAR, GER_TUT, ISK_TUT, KAMP_NO, STATU, INSERT_TRH)
VALUES ('0000600318', 2026, 8801, 1, 'BLD01', 'F', TIMESTAMP '2026-11-10', TIMESTAMP '2026-11-10', 'BNK8801', 'P', 'TB0000162',
        'Hava Filtresi Otobüs', 1381.75, 20, 4, 4863.76, 663.24, 1005, 1, TIMESTAMP '2026-11-10 18:00'),
       ('0000600318', 2026, 8801, 2, 'BLD01', 'F', TIMESTAMP '2026-11-10', TIMESTAMP '2026-11-10', 'BNK8801', 'P', 'TB0000157',
        'Fren Diski Otobüs', 2415.00, 20, 2, 4250.40, 579.60, 1005, 1, TIMESTAMP '2026-11-10 18:00'),
       ('0000600318', 2026, 8802, 1, 'BLD01', 'F', TIMESTAMP '2026-11-20', TIMESTAMP '2026-11-20', 'BNK8802', 'P', 'TB0000162',
        'Hava Filtresi Otobüs', 1381.75, 20, 1, 1215.94, 165.81, 1005, 1, TIMESTAMP '2026-11-20 17:30');
INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, ILI) VALUES ('0000600318', 'BLD01', 'ŞEHİR OTOBÜSLERİ A.Ş.', 'KONYA')
ON CONFLICT DO NOTHING;
