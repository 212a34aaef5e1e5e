-- schema: firm
-- Two service-campaign statements on the campaign usages of the usage demo (November 2026), as
-- the statement editor saves them:
--   312641001 work-order statement of bus dealer 0000600301 for campaign 1006, a draft: its
--     campaign lines as listed, accepted against the dealer's purchases of brake pads
--     TB0000151 (6 bought, 2 issued before: 2 of 2, 2 of 3, none of the last 2), its other
--     parts and labour at the campaign's support; its usages are marked with it;
--   312641002 public counter-sale statement of bus dealer 0000600318 for campaign 1005, sent to
--     the dealer: its sales as listed, the air filter accepted for the 3 pieces bought.
-- The totals and usage marks come from the save's own function.

UPDATE KAMPBAK SET EX_NO = NULL WHERE EX_NO IN (312641001, 312641002);
DELETE FROM MKAMPEXD WHERE EX_NO IN (312641001, 312641002);
DELETE FROM MKAMPEXM WHERE EX_NO IN (312641001, 312641002);

INSERT INTO MKAMPEXM (EX_NO, EX_BAYI, EX_ORGTIP, EX_TIP, EX_KAMPNO, EX_TARIH, EX_TARIH2, EX_DONEM, EX_STATU, EX_TUTAR, EX_ADET,
                      EX_VERTRH)
VALUES (312641001, '0000600301', 2, 'S', 1006, TIMESTAMP '2026-11-01', TIMESTAMP '2026-11-30', '2026/11', 50, 0, 3, NULL),
       (312641002, '0000600318', 2, 'B', 1005, TIMESTAMP '2026-11-01', TIMESTAMP '2026-11-30', '2026/11', 10, 0, 0,
        TIMESTAMP '2026-12-02');

-- The work-order lines as transferred: every campaign line whose customer discount the invoice
-- shows, accepted at the campaign's support (10 %); the brake pads as the purchases allow.
-- (dealer order, type, line, part, name, quantity, price, invoice discount, support, accepted
-- rate, accepted quantity, entry date, invoice, chassis, purchases, issues after the line)
INSERT INTO MKAMPEXD (EX_NO, ISEMRI, TIP, SIRANO, KAMPNO, PI_KOD, PI_AD, MIKTAR, MUS_FYT, MUS_ISK, MER_ISK, MER_KBL,
                      MER_KBL_ADET, MER_FYT, TARIH, SATIS_NO, IE_TIP, SASE_NO, ALIS_ADET, OZEL_ALIS_ADET, SATIS_ADET)
SELECT 312641001, v.ie, v.tip, v.s, 1006, v.kod, v.ad, v.q, v.fyt, v.isk, 10, v.kbl, v.adet, v.kbl * v.fyt / 100, v.trh,
       'KS' || substr(v.ie, 4), 'K', v.sase, v.alis, CASE WHEN v.tip = 'P' THEN 0 END, v.cikis
FROM (VALUES
    ('KMP261101', 'P', 1, 'TB0000151', 'Fren Balatası Otobüs', 2.0, 1151.88, 15.0, 10.0, 2.0, TIMESTAMP '2026-11-04 09:00',
     'NMTBU3001KB000301', 6.0, 4.0),
    ('KMP261101', 'P', 2, 'TB0000154', 'Motor Yağı Otobüs 15W40', 20.0, 157.50, 20.0, 10.0, 20.0, TIMESTAMP '2026-11-04 09:00',
     'NMTBU3001KB000301', 40.0, 20.0),
    ('KMP261101', 'I', 1, 'F2010', 'Fren balatası değişimi', 1.5, 1450.0, 20.0, 10.0, NULL, TIMESTAMP '2026-11-04 09:00',
     'NMTBU3001KB000301', NULL, NULL),
    ('KMP261102', 'P', 1, 'TB0000151', 'Fren Balatası Otobüs', 3.0, 1151.88, 15.0, 10.0, 2.0, TIMESTAMP '2026-11-12 09:00',
     'NMTBU3001KB000302', 6.0, 6.0),
    ('KMP261102', 'P', 2, 'TB0000157', 'Fren Diski Otobüs', 1.0, 2415.00, 15.0, 10.0, 1.0, TIMESTAMP '2026-11-12 09:00',
     'NMTBU3001KB000302', 1.0, 1.0),
    ('KMP261102', 'I', 1, 'F2010', 'Fren balatası değişimi', 1.5, 1450.0, 20.0, 10.0, NULL, TIMESTAMP '2026-11-12 09:00',
     'NMTBU3001KB000302', NULL, NULL),
    ('KMP261103', 'P', 1, 'TB0000151', 'Fren Balatası Otobüs', 2.0, 1151.88, 15.0, NULL, NULL, TIMESTAMP '2026-11-25 09:00',
     'NMTBU3001KB000301', 6.0, 6.0)
) v (ie, tip, s, kod, ad, q, fyt, isk, kbl, adet, trh, sase, alis, cikis);

-- The counter-sale lines at the list price, the originals kept; the filter sale of 4 pieces
-- accepted for the 3 bought, the later filter and the brake discs (none bought) not.
INSERT INTO MKAMPEXD (EX_NO, TIP, SIRANO, KAMPNO, PI_KOD, PI_AD, MIKTAR, MUS_FYT, MUS_ISK, MER_ISK, MER_KBL, MER_KBL_ADET,
                      MER_FYT, MER_KBL_BAK, MER_KBL_ADET_BAK, TARIH, SATIS_NO, FAT_NO, ALIS_ADET, OZEL_ALIS_ADET, SATIS_ADET,
                      SAT_FYT, ALIS_FYT)
SELECT 312641002, 'P', v.s, 1005, v.kod, v.ad, v.q, v.psf, 12, 6, v.kbl, v.adet, v.kbl * v.psf / 100, v.kbl, v.adet, v.trh,
       v.satis, 'BNK' || v.satis, v.alis, 0, v.cikis, v.psf, v.baf
FROM (VALUES
    ('8801', 1, 'TB0000162', 'Hava Filtresi Otobüs', 4.0, 1230.25, 6.0, 3.0, TIMESTAMP '2026-11-10', 3.0, 3.0, 1090.0),
    ('8801', 2, 'TB0000157', 'Fren Diski Otobüs', 2.0, 1194.63, NULL, NULL, TIMESTAMP '2026-11-10', 0.0, 0.0, NULL),
    ('8802', 1, 'TB0000162', 'Hava Filtresi Otobüs', 1.0, 1230.25, NULL, NULL, TIMESTAMP '2026-11-20', 3.0, 3.0, 1090.0)
) v (satis, s, kod, ad, q, psf, kbl, adet, trh, alis, cikis, baf);

-- The save's usage marks and totals.
SELECT * FROM SP_UPD_MKAMPEX_KAMPBAK(312641001);
SELECT * FROM SP_UPD_MKAMPEX_KAMPBAK(312641002);
