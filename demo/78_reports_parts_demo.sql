-- schema: firm
-- Spare-parts report rows: a four-line headquarters invoice with its dispatch note to an
-- automotive dealer (transferred, so it can be sent again) and one still waiting; the dealers'
-- counter sales; their purchases, one of them received from the cargo company two days after
-- the invoice; the planned cargo days of the regions; core-stock targets in the dealer stock;
-- order-preparation stock queries that did not all become orders; a parts telephone campaign
-- with its calls and telesales invoices in its weeks of 2012.

UPDATE SERVISLR SET BOLGE_KOD = BOLGE WHERE BOLGE_KOD IS NULL AND BOLGE IS NOT NULL;

INSERT INTO KARGOTG (TRF_KOD, KARGO_GUN) VALUES ('MARMARA', 1), ('EGE', 3), ('IC ANADOLU', 2)
ON CONFLICT (TRF_KOD) DO NOTHING;

INSERT INTO BAYIYPSPB (TES_NO, TES_SIRA, FAT_NO, FAT_SIRA, FAT_MNO, SIP_NO, SIP_SIRA, TEK_NO, SIP_NEDEN, STOK_KOD, FIYAT,
                       FIYAT_DVZ, MIKTAR, BIRIM, TARIH, SAAT, KAYIT_TRH, MUS_SIP, MUS_TES, MUS_ODE, ORG_TIP, SAT_TIP, STATU, STATU_2)
SELECT '8600000777', n * 10, '9600000777', n * 10, 'NVA2026000777', '4500777', n * 10, '2100777', 'STK',
       s.STOK_KOD_NO, s.SAT_FYT_TL, 'TRY', n + 1, 'ADET', DATE '2026-11-16', TIMESTAMP '2026-11-16 16:30',
       DATE '2026-11-16', '0000600210', '0000600210', '0000600210', 1, NULL, 1, 1
FROM generate_series(1, 4) n JOIN STOK s ON s.STOK_NO = n * 4 + 1
WHERE NOT EXISTS (SELECT 1 FROM BAYIYPSPB b WHERE b.FAT_NO = '9600000777');
INSERT INTO BAYIYPSPB (TES_NO, TES_SIRA, FAT_NO, FAT_SIRA, FAT_MNO, SIP_NO, SIP_SIRA, TEK_NO, SIP_NEDEN, STOK_KOD, FIYAT,
                       FIYAT_DVZ, MIKTAR, BIRIM, TARIH, SAAT, KAYIT_TRH, MUS_SIP, MUS_TES, MUS_ODE, ORG_TIP, STATU, STATU_2)
SELECT '8630000778', 10, '9630000778', 10, 'NVB2026000778', '4500778', 10, '2100778', 'ACL', s.STOK_KOD_NO, s.SAT_FYT_TL,
       'TRY', 2, 'ADET', DATE '2026-11-20', TIMESTAMP '2026-11-20 10:00', DATE '2026-11-20', '0000600301', '0000600301',
       '0000600301', 2, 0, 0
FROM STOK s WHERE s.STOK_NO = 161
  AND NOT EXISTS (SELECT 1 FROM BAYIYPSPB b WHERE b.FAT_NO = '9630000778');

-- Counter sales: a headquarters part and a dealer's own part of the dealer's stock group.
DELETE FROM BSATIS WHERE SATIS_NO BETWEEN 7701 AND 7703;
INSERT INTO BSATIS (BAYI, YIL, SATIS_NO, SIRANO, CARIKOD, TIP, FATARIH, IRSTARIH, FATIRSNO, IRS_NO, SAT_TIP, STOK_KODU,
                    STOK_ADI, FIYAT, KDV, MIKTAR, GER_TUT, ISK_TUT, INSERT_TRH, STATU)
SELECT v.bayi, 2026, v.no, v.sira, v.cari, 'F', v.trh, v.trh, v.belge, v.belge, v.tip, v.kod, v.ad, v.fiyat, 20, v.mik,
       v.fiyat * v.mik, v.isk, v.trh + INTERVAL '1 day', 1
FROM (VALUES ('0000600210', 7701, 1, 'C1', TIMESTAMP '2026-11-10 11:00', 'BF2026007701', 'P', 'NMA000005',
              'YAĞ FİLTRESİ', 420.0, 2, 40.0),
             ('0000600210', 7701, 2, 'C1', TIMESTAMP '2026-11-10 11:00', 'BF2026007701', 'P', 'BAYI-ÖZEL-01',
              'PASPAS TAKIMI', 650.0, 1, 0.0),
             ('0000600210', 7702, 1, 'C1', TIMESTAMP '2026-11-12 15:20', 'BF2026007702', 'P', 'NMA000009',
              'DEBRİYAJ SETİ', 3900.0, 1, 195.0),
             ('0000600301', 7703, 1, NULL, TIMESTAMP '2026-11-14 09:10', 'BF2026007703', 'P', 'TB0000161',
              'FREN BALATASI OTOBÜS', 2100.0, 4, 0.0))
     v(bayi, no, sira, cari, trh, belge, tip, kod, ad, fiyat, mik, isk);
INSERT INTO SERSTK (SER_KOD, STOK_KOD, MIKTAR, ATIL, UPTRH, ANA_GRUP)
VALUES ('0000600210', 'BAYI-ÖZEL-01', 6, 'H', DATE '2026-11-01', 'A')
ON CONFLICT (SER_KOD, STOK_KOD) DO NOTHING;

-- Purchases: the headquarters invoice above, received at 09:00 two days later, and an other
-- purchase from a local supplier.
DELETE FROM BALIS WHERE ALIS_NO IN (7771, 7772);
INSERT INTO BALIS (BAYI, YIL, ALIS_NO, SIRANO, CARIKOD, TIP, FATARIH, IRSTARIH, FATIRSNO, IRS_NO, SAT_TIP, STOK_KODU,
                   STOK_ADI, FIYAT, KDV, MIKTAR, GER_TUT, ISK_TUT, INSERT_TRH, TESAL_TRH, MBEL_NO)
SELECT '0000600210', 2026, 7771, n, 'NORVA', 'R', DATE '2026-11-16', DATE '2026-11-16', '9600000777', '8600000777', 'P',
       s.STOK_KOD_NO, s.STOK_ADI_TR, s.SAT_FYT_TL, 20, n + 1, s.SAT_FYT_TL * (n + 1), 0, DATE '2026-11-19',
       TIMESTAMP '2026-11-18 09:00', '9600000777'
FROM generate_series(1, 4) n JOIN STOK s ON s.STOK_NO = n * 4 + 1;
INSERT INTO BALIS (BAYI, YIL, ALIS_NO, SIRANO, CARIKOD, TIP, FATARIH, IRSTARIH, FATIRSNO, SAT_TIP, STOK_KODU, STOK_ADI,
                   FIYAT, KDV, MIKTAR, GER_TUT, ISK_TUT, INSERT_TRH)
VALUES ('0000600210', 2026, 7772, 1, 'YEREL01', 'F', DATE '2026-11-21', DATE '2026-11-21', 'YRL-2026-0145', 'P',
        'BAYI-ÖZEL-01', 'PASPAS TAKIMI', 400, 20, 5, 2000, 100, DATE '2026-11-22');

-- The dealers' own core-stock targets and the headquarters part a dealer code stands for.
UPDATE SERSTK SET HEDEF_SEV = CASE WHEN MIKTAR > 3 THEN MIKTAR - 2 ELSE MIKTAR + 3 END
WHERE HEDEF_SEV IS NULL AND SER_KOD IN ('0000600210', '0000600301') AND STOK_KOD IN (SELECT STOK_KOD FROM STOKC);
UPDATE SERSTK SET MUADILKOD = 'NMA000005' WHERE SER_KOD = '0000600210' AND STOK_KOD = 'BAYI-ÖZEL-01';

-- Stock queries while preparing an order: one part ordered in a smaller quantity, one not
-- ordered at all.
INSERT INTO STOKMREQMULTI (BATCH_ID, BAYI_KOD, KOD, SIP, ADI, ORG_TIP, BILGI1, REQ_DATE, ACIKLAMA, CEVAP_DATE)
SELECT 0, '0000600301', v.kod, v.mik, v.ad, 'OB', 'YP260001', TIMESTAMP '2026-11-25 17:45', 'Merkezde mevcut',
       TIMESTAMP '2026-11-25 17:46'
FROM (VALUES ('TB0000151', 6, 'FREN BALATASI'), ('TB0000171', 3, 'HAVA FİLTRESİ')) v(kod, mik, ad)
WHERE NOT EXISTS (SELECT 1 FROM STOKMREQMULTI q WHERE q.BILGI1 = 'YP260001');

-- A parts telephone campaign whose code is the campaign part, its calls and its telesales.
INSERT INTO PMSERVIS (PM_ID, PM_TIP, INS_DATE, INS_USER, BAYI_KOD, PM_AD, ANKET_ID, KAMP_KOD)
VALUES (9001, 0, TIMESTAMP '2012-11-19 09:00', 'aktarim', '0000600210', 'Kampanya Müşterisi 1', 10, 'NMA000013'),
       (9002, 0, TIMESTAMP '2012-11-19 09:00', 'aktarim', '0000600210', 'Kampanya Müşterisi 2', 10, 'NMA000013'),
       (9003, 0, TIMESTAMP '2012-11-19 09:00', 'aktarim', '0000600225', 'Kampanya Müşterisi 3', 10, 'NMA000013')
ON CONFLICT DO NOTHING;
SELECT setval(pg_get_serial_sequence('pmservis', 'pm_id'), GREATEST((SELECT max(PM_ID) FROM PMSERVIS), 1));
INSERT INTO SRTELRAP (BAYI_KOD, RAP_NO, CARI_AD, ARAMA_TRH, PER_KOD, SER_1, ACIKLAMA, ANKET_ID, MER_PM_ID)
VALUES ('0000600210', 2012901, 'Kampanya Müşterisi 1', TIMESTAMP '2012-11-20 10:00', 'CC1', 5, 'Randevu verildi', 10, 9001),
       ('0000600210', 2012902, 'Kampanya Müşterisi 2', TIMESTAMP '2012-11-21 14:00', 'CC1', 2, 'Açmadı', 10, 9002),
       ('0000600225', 2012903, 'Kampanya Müşterisi 3', TIMESTAMP '2012-11-28 11:30', 'CC2', 4, 'Düşünecek', 10, 9003),
       ('0000600210', 2012904, 'Kampanya Müşterisi 2', TIMESTAMP '2012-11-29 16:15', 'CC1', 5, 'Randevu verildi', 10, 9002)
ON CONFLICT DO NOTHING;
INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH, FAT_TUR, ORG_TIP, FAT_NO, CARI_KOD)
VALUES ('0000600210', 'TS2012001', 2012, TIMESTAMP '2012-11-23 12:00', 'N', 1, 'TS2012001', 'C1'),
       ('0000600210', 'TS2012000', 2012, TIMESTAMP '2012-11-12 12:00', 'N', 1, 'TS2012000', 'C1')
ON CONFLICT DO NOTHING;
INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, MIKTAR, GER_TUT, GARANTI_TIP, PI_AD)
SELECT v.bayi, v.no, 2012, 'P', 'NMA000013', v.mik, v.tut, 'M', 'KAMPANYA PARÇASI'
FROM (VALUES ('0000600210', 'TS2012001', 2, 860.0), ('0000600210', 'TS2012000', 1, 430.0)) v(bayi, no, mik, tut)
WHERE NOT EXISTS (SELECT 1 FROM SERFATDT d WHERE d.BAYI_KOD = v.bayi AND d.SATIS_NO = v.no);
