-- schema: firm
-- What the claim editor shows on the demo claims: the warranty data of the demo vehicles as
-- the ERP system last sent them (fresh for most, ten days old for two, one of them without
-- its ERP serial number), the labour models of the demo models with the catalogue times of
-- the demo labour operation, and a bus approval request above the lowest bus limit.

UPDATE ARAC a
SET SERI_NO = CASE WHEN k.SASI_NO = 'NMTAU1002KE000202' THEN NULL ELSE 'OTPA' || right(k.SASI_NO, 6) END,
    GRN_STATU = 'GARANTİLİ',
    GARANTI_BIT2 = CASE WHEN k.ORG_TIP = 2 THEN TIMESTAMP '2026-03-01' END,
    UZ_GRN_BAS = CASE WHEN k.SASI_NO = 'NMTAU1001KE000103' THEN TIMESTAMP '2027-03-01' END,
    UZ_GRN_BIT = CASE WHEN k.SASI_NO = 'NMTAU1001KE000103' THEN TIMESTAMP '2029-03-01' END,
    UZ_GRN_BIT_KM = CASE WHEN k.SASI_NO = 'NMTAU1001KE000103' THEN 150000 END,
    GRN_UPD_DATE = CASE WHEN k.SASI_NO IN ('NMTAU1001KE000102', 'NMTAU1002KE000202')
                        THEN CAST(clock_timestamp() AS timestamp) - interval '10 days'
                        ELSE CAST(clock_timestamp() AS timestamp) - interval '1 hour' END
FROM DEMO_VEHICLE_KEYS k
WHERE a.SASE_NO = k.SASI_NO;

UPDATE MODEL SET OZEL1 = CASE ARC_MODEL_KODU WHEN 'CITY15' THEN 'CITY' WHEN 'CARGO20' THEN 'CARGO' ELSE 'TOUR' END
WHERE ARC_MODEL_KODU IN ('CITY15', 'CARGO20', 'TOUR13') AND OZEL1 IS NULL;

INSERT INTO FRT (FRT_KODU, MODEL_KODU, FRT_ADI, FRT_ZAMAN) VALUES
    ('OP100', 'CITY', 'Sökme-takma işçiliği', 1.5),
    ('OP100', 'CARGO', 'Sökme-takma işçiliği', 1.5),
    ('OP100', 'TOUR', 'Sökme-takma işçiliği', 2.0)
ON CONFLICT DO NOTHING;

-- A bus approval request of 21 200 TL: above the lowest 'W' limit of the bus organisation.
INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_SAYFA, CL_ISEMRI, CL_SASE, CL_MOTOR, CL_PLAKA, CL_ARACTIP, CL_MODELYIL,
                    CL_MUSAD, CL_IL, CL_TESLIMTRH, CL_BASTRH, CL_ARIZATRH, CL_ARIZAKM, CL_FORMTRH, CL_GONTRH,
                    CL_GELTRH, CL_GARTIP, CL_MER_ONAY, CL_AKOD, CL_BKOD, CL_CKOD, CL_SIKAYET1, CL_TESHIS1, CL_TAMIR1,
                    CL_STATU, CL_CL_ALICI, CL_BILGI2, CL_TTT)
SELECT k.BAYI_KOD, 2600000014, 1, k.IS_EMRI_NO, k.SASI_NO, k.MOTOR_NO, k.PLAKA_NO, 'TOUR13', 2025, 'ŞAHİN TURİZM', 'BURSA',
       DATE '2025-03-15', DATE '2026-02-20', DATE '2026-02-18', 96400, DATE '2026-02-21', DATE '2026-02-22',
       DATE '2026-02-23', 'W', 'O', '01', '02', '01', 'Şanzıman yağ kaçırıyor, vites geçmiyor.',
       'Şanzıman ana keçesi ve senkromeç arızalı.', 'Şanzıman revizyonu onayı istenir.', 0, 2, 1, 21200
FROM DEMO_VEHICLE_KEYS k
WHERE k.SASI_NO = 'NMTBU3001KB000301'
ON CONFLICT DO NOTHING;

INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_TARIH, CI_KOD, CI_AD, CI_FIYAT, CI_SURE,
                    CI_MIKTAR, CI_TUTAR, CI_TORAN, CI_TTUTAR, CI_KORAN, CI_KTUTAR, CI_ANA, CI_BODE, CI_DRMKOD, CI_ODEKOD,
                    CI_ISLEMTIP, CI_GMTIP)
SELECT m.CL_BAYI, m.CL_CLAIMNO, 1, l.tip, l.sira, m.CL_BASTRH, l.kod, l.ad, l.fiyat, l.sure, l.miktar,
       l.fiyat * l.miktar * COALESCE(l.sure, 1), 100, l.fiyat * l.miktar * COALESCE(l.sure, 1), 100,
       l.fiyat * l.miktar * COALESCE(l.sure, 1), CASE WHEN l.tip = 2 THEN 'X' ELSE '-' END, 1, 1, '10', '0', '01'
FROM CLAIMM m
JOIN (VALUES
    (1::smallint, 1::smallint, 'OP100', 'Sökme-takma işçiliği', 1450::float8, 2.0::float8, 1::float8),
    (2, 1, 'P-100245', 'Şanzıman revizyon takımı', 9150, NULL, 2)
) AS l (tip, sira, kod, ad, fiyat, sure, miktar) ON true
WHERE m.CL_CLAIMNO = 2600000014 AND m.CL_BAYI = '0000600301'
ON CONFLICT DO NOTHING;

-- A technical bulletin package of the headquarters ('T') whose part a demo claim uses, so the
-- claim list's 'Teknik Bülten Parça Kullanan' finds that claim.
INSERT INTO IPAKET (IPNO, MERBAY, TARIH, ADI, ORG_TIP)
VALUES (7101, 'T', TIMESTAMP '2026-01-20', 'TEKNİK BÜLTEN AMORTİSÖR DEĞİŞİMİ', 1)
ON CONFLICT DO NOTHING;
INSERT INTO IPARCAYR (IPNO, MERBAY, STOK_KOD_NO, STOK_ADI_TR, MIKTAR, BRFYT)
VALUES (7101, 'T', 'P-100990', 'Amortisör takımı', 2, 3100)
ON CONFLICT DO NOTHING;
