-- schema: firm
-- Labour operations of the demo labour models (C1 City, C2 Cargo, T1 Tourline, ZZ for every
-- model) with the parts usable with them, and what the vehicle card shows of the first demo
-- vehicles: a dealer's sale to its customer (sent to the ERP), headquarters' sale to the
-- dealer, an approved extended-warranty control form, and service- and technical-campaign
-- statement payments beside the claim statement of the claims demo.

UPDATE MODEL SET OZEL1 = CASE ARC_MODEL_KODU WHEN 'CITY15' THEN 'C1' WHEN 'CARGO20' THEN 'C2' WHEN 'TOUR13' THEN 'T1' END
 WHERE ARC_MODEL_KODU IN ('CITY15', 'CARGO20', 'TOUR13') AND COALESCE(OZEL1, '') = '';
UPDATE MODEL SET MOTOR_HACIM = CASE ARC_MODEL_KODU WHEN 'CITY15' THEN '1498' WHEN 'CARGO20' THEN '1997' ELSE '7698' END,
       OTURMA_YERI = CASE ARC_MODEL_KODU WHEN 'CITY15' THEN '5' WHEN 'CARGO20' THEN '3' ELSE '55' END,
       VITES = CASE ARC_MODEL_KODU WHEN 'TOUR13' THEN 'O' ELSE 'V' END,
       YAKIT_TIPI = CASE ARC_MODEL_KODU WHEN 'CITY15' THEN 'B' ELSE 'D' END
 WHERE ARC_MODEL_KODU IN ('CITY15', 'CARGO20', 'TOUR13') AND MOTOR_HACIM IS NULL;

INSERT INTO FRT (FRT_KODU, MODEL_KODU, FRT_ADI, FRT_ING_ADI, FRT_GRP_KODU, FRT_ZAMAN, BIRIM_FIYAT_TL, BIRIM_FIYAT_DVZ,
                 DOVIZ_KODU, KDV, KLEIM_TURU, KBMY, ACIKLAMA1, EK_ISC, FAT_DETAY)
SELECT o.kod, m.model, o.ad, o.ing, o.grp, o.sure * m.kat, 1450, 42, 'EUR', 20, o.aktif, o.tur, o.acik, 0, o.fat
FROM (VALUES ('C1', 1.0), ('C2', 1.2), ('T1', 2.0)) m (model, kat)
CROSS JOIN (VALUES
    ('B1001', 'Periyodik bakım işçiliği', 'Periodic maintenance', 'BAK', 1.5, 'A', 'M', 'Yağ ve filtreler dahil', 'Periyodik bakım'),
    ('F2010', 'Ön fren balatası değişimi', 'Front brake pad replacement', 'FRN', 0.8, 'A', 'M', NULL, 'Ön balata değişimi'),
    ('F2020', 'Arka fren balatası değişimi', 'Rear brake pad replacement', 'FRN', 0.9, 'A', 'M', NULL, NULL),
    ('K3001', 'Ön tampon sökme-takma', 'Front bumper remove-refit', 'KAP', 1.1, 'P', 'K', NULL, NULL),
    ('B4001', 'Ön tampon boyama', 'Front bumper paint', 'BOY', 2.5, 'P', 'B', 'Astar ve vernik dahil', NULL),
    ('E5001', 'Far ünitesi değişimi', 'Headlamp unit replacement', 'ELK', 0.6, 'A', 'M', NULL, NULL),
    ('H9001', 'Araç yıkama', 'Vehicle wash', 'HIZ', 0.3, 'P', 'H', NULL, NULL)
) o (kod, ad, ing, grp, sure, aktif, tur, acik, fat)
ON CONFLICT DO NOTHING;
INSERT INTO FRT (FRT_KODU, MODEL_KODU, FRT_ADI, FRT_ING_ADI, FRT_GRP_KODU, FRT_ZAMAN, BIRIM_FIYAT_TL, KDV, KLEIM_TURU, KBMY, EK_ISC)
VALUES ('Y9001', 'ZZ', 'Yol yardım çekici hizmeti', 'Roadside towing', 'YOL', 1, 2500, 20, 'P', 'Y', 0),
       ('D9001', 'ZZ', 'Dış atölye rot balans', 'External wheel alignment', 'DIS', 0.5, 900, 20, 'P', 'D', 1)
ON CONFLICT DO NOTHING;

INSERT INTO TARIZPAR (IZP_KODU, IZP_ARAC_TIPI, IZP_GRUP, IZP_MALZEME)
-- Part codes of the parts demo (automotive parts NMA..., bus parts TB...).
VALUES ('F2010', 'C1', 'FREN', 'NMA000001'), ('F2010', 'C1', 'FREN', 'NMA000013'), ('B1001', 'C1', 'BAKIM', 'NMA000002'),
       ('B1001', 'C1', 'BAKIM', 'NMA000003'), ('E5001', 'C2', 'ELEKTR', 'NMA000006'), ('F2010', 'T1', 'FREN', 'TB0000157')
ON CONFLICT DO NOTHING;

-- The first demo vehicle: sold by its dealer to a customer (already sent to the ERP) after
-- headquarters sold it to the dealer.
INSERT INTO ASATIS (SATIS_NO, CARIKOD, TIP, FATARIH, FATIRSNO, SIP_NO, SASE_NO, MOTOR_NO, MODEL_KOD, MODEL_YIL, OTPA, RENKKOD,
                    BRUTTUT, KDVTUT, NETTUT)
SELECT 9100 + n, k.BAYI_KOD, 'F', TIMESTAMP '2024-02-10', 'MF' || (9100 + n), 'SP' || n, k.SASI_NO, k.MOTOR_NO, 'CITY15', 2024,
       'OT' || lpad(n::text, 6, '0'), 'BYZ', 850000, 170000, 1020000
FROM (SELECT d.*, row_number() OVER (ORDER BY d.SASI_NO) AS n FROM DEMO_VEHICLE_KEYS d) k
WHERE k.SASI_NO IN ('NMTAU1001KE000101', 'NMTAU1001KE000102')
ON CONFLICT DO NOTHING;
INSERT INTO BASATIS (BAYI, YIL, SATIS_NO, CARIKOD, TIP, FATARIH, FATIRSNO, AL_FAT_NO, SASE_NO, MOTOR_NO, MODEL_KOD, OTPA,
                     PLAKA_NO, TESLIM_TRH, SATICI_KOD, BRUTTUT, KDVTUT, NETTUT, BBS, TX_STATU)
SELECT k.BAYI_KOD, 2024, 500 + n, 'C' || n, 'F', TIMESTAMP '2024-03-01', 'BF' || (500 + n), 'MF' || (9100 + n), k.SASI_NO,
       k.MOTOR_NO, 'CITY15', 'OT' || lpad(n::text, 6, '0'), k.PLAKA_NO, TIMESTAMP '2024-03-01', '001', 900000, 180000,
       1080000, 'K', 1
FROM (SELECT d.*, row_number() OVER (ORDER BY d.SASI_NO) AS n FROM DEMO_VEHICLE_KEYS d) k
WHERE k.SASI_NO IN ('NMTAU1001KE000101', 'NMTAU1001KE000102')
ON CONFLICT DO NOTHING;
INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, ILI) VALUES ('0000600210', 'C1', 'Ahmet Yıldız', 'İZMİR'),
    ('0000600210', 'C2', 'Zeynep Çelik', 'İZMİR')
ON CONFLICT DO NOTHING;

INSERT INTO KONTFORMM (KF_ID, KF_SASE, KF_STATU) VALUES (880001, 'NMTAU1001KE000101', 80) ON CONFLICT DO NOTHING;

-- Campaign statements that paid for the first demo vehicle.
INSERT INTO MKAMPEXM (EX_NO, EX_BAYI, EX_TARIH, EX_DONEM, EX_KAMPNO)
VALUES (312601001, '0000600210', TIMESTAMP '2026-06-30', '2026-06', 1) ON CONFLICT DO NOTHING;
DELETE FROM MKAMPEXD WHERE EX_NO = 312601001;
INSERT INTO MKAMPEXD (EX_NO, ISEMRI, TIP, SIRANO, KAMPNO, MIKTAR, MER_FYT, MER_KBL_ADET, SASE_NO) VALUES
    (312601001, '2026000101', 'P', 1, 1, 2, 350, 2, 'NMTAU1001KE000101'),
    (312601001, '2026000101', 'I', 1, 1, 1.5, 1450, NULL, 'NMTAU1001KE000101');
INSERT INTO KAMPEXM (EX_NO, EX_BAYI, EX_TARIH, EX_DONEM)
VALUES (412601001, '0000600210', TIMESTAMP '2026-10-31', '2026-10') ON CONFLICT DO NOTHING;
INSERT INTO KAMPEXD (EX_NO, BAK_ID, KAMPNO, TUTAR)
SELECT 412601001, k.KAMP_ID, k.DOC_NO, 1250 FROM KAMPANYA k WHERE k.DOC_NO = 7001 AND k.SASE_NO = 'NMTAU1001KE000101'
ON CONFLICT DO NOTHING;
