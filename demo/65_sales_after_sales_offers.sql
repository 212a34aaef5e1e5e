-- schema: firm
-- After-sales fleet offers: an approved automotive offer for ANADOLU LOJİSTİK with part, oil,
-- package labour and catalogue labour lines; a bus offer for İZMİR TURİZM with a package's
-- parts and labour; and a copy of the bus offer, not yet approved. The stored TEKLIF print
-- template is a file of the old report designer, which this program does not read.

INSERT INTO TEKLIFM (TEK_NO, TEK_TRH, TEK_PERS_ID, ORG_TIP, MUS_ID, MUS_ADI1, MUS_ADI2, MODEL, KM, ISK_YP, ISK_ISC, ISK_DGR1,
                     TEK_ISKYUZ, TEK_STATU, UPD_USER, UPD_DATE)
VALUES (1, date_trunc('day', now()) - interval '20 days', 1, 1, 1, 'ANADOLU LOJİSTİK A.Ş.', NULL, 'CITY', 10000, 10, 5, 15, 0, 1,
        'admin', now() - interval '19 days'),
       (2, date_trunc('day', now()) - interval '6 days', 1, 2, 3, 'İZMİR TURİZM TAŞIMACILIK', NULL, 'TOURLINE', 30000, 8, 0, 0, 0, 0,
        NULL, NULL),
       (3, date_trunc('day', now()) - interval '2 days', 1, 2, 3, 'İZMİR TURİZM TAŞIMACILIK', NULL, 'TOURLINE', 30000, 8, 0, 0, 0, 0,
        NULL, NULL)
ON CONFLICT (TEK_NO) DO NOTHING;

-- Lines: part prices are the stock card's price of the offer's organisation, labour prices
-- the catalogue's unit price.
INSERT INTO TEKLIFD (TEKD_TEKNO, TEKD_SIRA, TEKD_PI, TEKD_PINO, TEKD_PIKOD, TEKD_PIAD, TEKD_MIKTAR, TEKD_BRFIYAT, TEKD_ISK,
                     TEKD_KDV, TEKD_GARANTI)
SELECT l.tek, l.sira, l.pi, S.STOK_NO, l.kod, COALESCE(left(S.STOK_ADI_TR, 45), l.ad), l.miktar,
       CASE WHEN l.pi = 'P' THEN CASE WHEN l.org = 1 THEN S.SAT_FYT_TL1 ELSE S.SAT_FYT_TL2 END ELSE l.fiyat END,
       l.isk, COALESCE(S.KDV, l.kdv), l.gar
FROM (VALUES (1, 1, 1, 'P', 'NMA000001', NULL, 2.0, NULL, 10.0, 20, 'M'),
             (1, 2, 1, 'P', 'NMA000004', NULL, 4.0, NULL, 15.0, 20, 'M'),
             (1, 3, 1, 'I', 'BK-10', 'PERİYODİK BAKIM 10.000 KM', 1.5, 850.0, 5.0, 20, 'M'),
             (1, 4, 1, 'I', 'F2010', 'Ön fren balatası değişimi', 0.8, 1450.0, 5.0, 20, 'M'),
             (1, 5, 1, 'P', 'NMA000012', NULL, 1.0, NULL, 0.0, 20, 'W'),
             (2, 1, 2, 'P', 'TB0000160', NULL, 2.0, NULL, 8.0, 20, 'M'),
             (2, 2, 2, 'P', 'TB0000162', NULL, 1.0, NULL, 8.0, 20, 'M'),
             (2, 3, 2, 'I', 'OTB-BK', 'OTOBÜS PERİYODİK BAKIM', 4.0, 1200.0, 0.0, 20, 'M'),
             (3, 1, 2, 'P', 'TB0000160', NULL, 2.0, NULL, 8.0, 20, 'M'),
             (3, 2, 2, 'P', 'TB0000162', NULL, 1.0, NULL, 8.0, 20, 'M'),
             (3, 3, 2, 'I', 'OTB-BK', 'OTOBÜS PERİYODİK BAKIM', 4.0, 1200.0, 0.0, 20, 'M'))
     l(tek, sira, org, pi, kod, ad, miktar, fiyat, isk, kdv, gar)
LEFT JOIN STOK S ON l.pi = 'P' AND S.STOK_KOD_NO = l.kod
ON CONFLICT (TEKD_TEKNO, TEKD_SIRA) DO NOTHING;

-- The line amounts and the offer totals as the offer form computes them (cents rounded half up).
UPDATE TEKLIFD SET TEKD_TUTAR = CASE WHEN TEKD_GARANTI = 'M' THEN TEKD_MIKTAR * COALESCE(TEKD_BRFIYAT, 0) ELSE 0 END
WHERE TEKD_TEKNO IN (1, 2, 3) AND TEKD_TUTAR IS NULL;
UPDATE TEKLIFD SET TEKD_ISKTUT = round(CAST(TEKD_ISK / 100 * TEKD_TUTAR AS numeric), 2),
                   TEKD_GERTUT = TEKD_TUTAR - round(CAST(TEKD_ISK / 100 * TEKD_TUTAR AS numeric), 2)
WHERE TEKD_TEKNO IN (1, 2, 3) AND TEKD_GERTUT IS NULL;
UPDATE TEKLIFM M SET TEK_BRUT = t.brut, TEK_KALEMISKTUT = t.isk, TEK_ISKYUZDTUT = 0, TEK_ISKTUT = t.isk,
                     TEK_ARATOP = t.brut - t.isk, TEK_KDVTUT = t.kdv, TEK_NETTUT = t.brut - t.isk + t.kdv
FROM (SELECT TEKD_TEKNO, sum(TEKD_TUTAR) brut, sum(TEKD_ISKTUT) isk,
             sum(round(CAST(TEKD_GERTUT / 100 * TEKD_KDV AS numeric), 2)) kdv
      FROM TEKLIFD GROUP BY TEKD_TEKNO) t
WHERE t.TEKD_TEKNO = M.TEK_NO AND M.TEK_NO IN (1, 2, 3) AND M.TEK_BRUT IS NULL;

UPDATE NEWTEKLF SET YENINO = GREATEST(YENINO, (SELECT COALESCE(max(TEK_NO), 0) + 1 FROM TEKLIFM)) WHERE ID = 1;

INSERT INTO RESIMLER (KOD, TIP, RESIM)
VALUES ('TEKLIF', 'T', convert_to(E'TPF0\tTppReport\tppTeklif\n  Template.FileName = ''TEKLIF.rtm''\n  DataPipeline = plTeklifM\nend\n', 'UTF8'))
ON CONFLICT (KOD, TIP) DO NOTHING;
