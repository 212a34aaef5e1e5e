-- schema: firm
-- Demo dealer warranty statements: the automotive dealer's statement under its formula number
-- (working year 2026, warranty code 0210: 21026001), a statement of the bus dealer 0000600301
-- (warranty code 0301: 30126001) with two claims on it, both copied to the manufacturer
-- tables; a concluded, approved claim of each of them ready for a new statement; and
-- automotive vehicles whose sold date was not reported yet, one of them sold to its customer
-- on another day than its warranty start.

-- The core's demo statement carried a number outside the formula.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM CLAIMEXM WHERE EX_NO = 202601001) THEN
        IF EXISTS (SELECT 1 FROM CLAIMEXM WHERE EX_NO = 21026001) THEN
            DELETE FROM CLAIMEXD WHERE EX_NO = 202601001;
            DELETE FROM CLAIMEXM WHERE EX_NO = 202601001;
        ELSE
            UPDATE CLAIMEXM SET EX_NO = 21026001 WHERE EX_NO = 202601001;
            UPDATE CLAIMEXD SET EX_NO = 21026001 WHERE EX_NO = 202601001;
        END IF;
        UPDATE CLAIMM SET CL_EXNO = 21026001 WHERE CL_EXNO = 202601001;
        UPDATE CCLAIMM SET CL_EXNO = 21026001 WHERE CL_EXNO = 202601001;
    END IF;
END
$$;

-- Claims of the bus dealer on its statement ('E'), one more of each dealer ready ('O', ERP 4).
INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_SAYFA, CL_ISEMRI, CL_SASE, CL_MOTOR, CL_PLAKA, CL_ARACTIP, CL_MODELYIL,
                    CL_MUSAD, CL_IL, CL_TESLIMTRH, CL_BASTRH, CL_TAMIRTRH, CL_KM, CL_ARIZATRH, CL_ARIZAKM, CL_GONTRH,
                    CL_GARTIP, CL_MER_ONAY, CL_DURUM, CL_KONTTRH, CL_DONUSTRH, CL_AKOD, CL_BKOD, CL_CKOD, CL_SIKAYET1,
                    CL_STATU, CL_EXNO, CL_CL_ALICI, CL_TRIENO, CL_TRSPNO, CL_TRBLNO)
SELECT k.BAYI_KOD, c.claimno, 1, k.IS_EMRI_NO, k.SASI_NO, k.MOTOR_NO, k.PLAKA_NO, c.aractip, 2025, c.musteri, c.il,
       DATE '2025-03-15', c.tamir - 1, c.tamir, c.km, c.tamir - 2, c.km - 30, c.tamir + 2, 'W', 'T', c.durum, c.tamir + 4,
       c.tamir + 6, '01', '02', '01', c.sikayet, 4, c.exno, k.ORG_TIP, c.ie, c.cl, c.bo
FROM DEMO_VEHICLE_KEYS k
JOIN (VALUES
    ('0000600301', 'NMTBU3001KB000301', 2600000021::float8, 'TOUR13', 'E', 30126001::float8, DATE '2026-02-16', 91200,
     'ŞAHİN TURİZM', 'BURSA', 'Sürücü koltuğu ayarı çalışmıyor.', 'IE40021', 'CL40021', 'BO40021'),
    ('0000600301', 'NMTBU3001KB000302', 2600000022, 'TOUR13', 'E', 30126001, DATE '2026-02-18', 122800,
     'ŞAHİN TURİZM', 'BURSA', 'Tavan kapağı su alıyor.', 'IE40022', 'CL40022', 'BO40022'),
    ('0000600301', 'NMTBU3001KB000303', 2600000023, 'TOUR13', 'O', NULL, DATE '2026-02-20', 65100,
     'ULAŞIM A.Ş.', 'BURSA', 'Arka lamba kablosu kopuk.', 'IE40023', 'CL40023', 'BO40023'),
    ('0000600210', 'NMTAU1001KE000103', 2600000024, 'CITY15', 'O', NULL, DATE '2026-02-11', 32500,
     'İLKNUR ÇELİK', 'İZMİR', 'Cam krikosu arızalı.', 'IE40024', 'CL40024', 'BO40024')
) AS c (bayi, sasi, claimno, aractip, durum, exno, tamir, km, musteri, il, sikayet, ie, cl, bo)
    ON c.bayi = k.BAYI_KOD AND c.sasi = k.SASI_NO
ON CONFLICT DO NOTHING;

INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_TARIH, CI_KOD, CI_AD, CI_FIYAT, CI_SURE, CI_MIKTAR,
                    CI_TUTAR, CI_TORAN, CI_TTUTAR, CI_KORAN, CI_KTUTAR, CI_GUNTUTAR, CI_ANA, CI_BODE, CI_DRMKOD)
SELECT m.CL_BAYI, m.CL_CLAIMNO, 1, l.tip, l.sira, m.CL_TAMIRTRH, l.kod, l.ad, l.fiyat, l.sure, 1, l.fiyat, 100, l.fiyat,
       100, l.fiyat, l.fiyat, CASE WHEN l.tip = 2 THEN 'X' ELSE '-' END, 1, 1
FROM CLAIMM m
JOIN (VALUES
    (1::smallint, 1::smallint, 'OP210', 'Sökme-takma işçiliği', 1650::float8, 1.5::float8),
    (2, 1, 'P-77810', 'Değişen parça', 2380, NULL)
) AS l (tip, sira, kod, ad, fiyat, sure) ON true
WHERE (m.CL_BAYI = '0000600301' AND m.CL_CLAIMNO IN (2600000021, 2600000022, 2600000023))
   OR (m.CL_BAYI = '0000600210' AND m.CL_CLAIMNO = 2600000024)
ON CONFLICT DO NOTHING;

INSERT INTO CLAIMEXM (EX_NO, EX_BAYI, EX_TARIH, EX_TARIH2, EX_DONEM, EX_CLADET, EX_TUTAR, EX_STATU, EX_ORGTIP, EX_TIP)
SELECT 30126001, '0000600301', DATE '2026-02-28', DATE '2026-02-28', '2026/02', 2,
       (SELECT sum(CI_GUNTUTAR) FROM CLAIMI WHERE CI_BAYI = '0000600301' AND CI_CLAIMNO IN (2600000021, 2600000022) AND CI_BODE = 1),
       20, 2, 1
ON CONFLICT DO NOTHING;
INSERT INTO CLAIMEXD (EX_NO, CLAIM_NO) VALUES (30126001, 2600000021), (30126001, 2600000022) ON CONFLICT DO NOTHING;
UPDATE CLAIMEXM SET EX_TARIH2 = COALESCE(EX_TARIH2, DATE '2026-01-31') WHERE EX_NO = 21026001;

-- Their manufacturer copies (a second run refreshes only copies nobody took on).
SELECT * FROM SP_COPY_CLAIM(30126001);

-- Automotive vehicles whose sold date the manufacturer has not had yet.
INSERT INTO ARAC (SASE_NO, MOTOR_NO, PLAKA, BAYI_KOD, ARC_MODEL_KODU, ARC_MODEL_TRH, GARANTI_BAS, GARANTI_BIT, INS_DATE, INS_USER)
VALUES ('NMTAU1001KE000901', 'M1KE000901', '35 SLD 901', '0000600210', 'CITY15', 2026, TIMESTAMP '2026-01-12',
        TIMESTAMP '2029-01-12', TIMESTAMP '2026-01-05 10:00', 'demo'),
       ('NMTAU1001KE000902', 'M1KE000902', '35 SLD 902', '0000600210', 'CITY15', 2026, TIMESTAMP '2026-01-19',
        TIMESTAMP '2029-01-19', TIMESTAMP '2026-01-05 10:00', 'demo'),
       ('NMTAU1002KE000903', 'M2KE000903', '06 SLD 903', '0000600225', 'CARGO20', 2026, TIMESTAMP '2026-02-02',
        TIMESTAMP '2029-02-02', TIMESTAMP '2026-01-20 10:00', 'demo')
ON CONFLICT DO NOTHING;
-- The customer of the second vehicle was invoiced two days after its warranty start.
INSERT INTO BASATIS (BAYI, YIL, SATIS_NO, CARIKOD, TIP, FATARIH, SASE_NO, MOTOR_NO, MODEL_KOD, BBS)
VALUES ('0000600210', 2026, 902, 'M0902', 'F', TIMESTAMP '2026-01-21', 'NMTAU1001KE000902', 'M1KE000902', 'CITY15', 'K'),
       ('0000600210', 2026, 901, 'M0901', 'F', TIMESTAMP '2026-01-12', 'NMTAU1001KE000901', 'M1KE000901', 'CITY15', 'K')
ON CONFLICT DO NOTHING;

-- The dealers bought the replaced part, so the ready claims pass the purchase check.
INSERT INTO BAYIYPSPB (TES_NO, STOK_KOD, MIKTAR, TARIH, MUS_TES, ORG_TIP)
SELECT v.tes, 'P-77810', 5, TIMESTAMP '2026-01-05', v.bayi, v.org
FROM (VALUES ('DT42001', '0000600301', 2), ('DT42002', '0000600210', 1)) AS v (tes, bayi, org)
WHERE NOT EXISTS (SELECT 1 FROM BAYIYPSPB B WHERE B.TES_NO = v.tes);
