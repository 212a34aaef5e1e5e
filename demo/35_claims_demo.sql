-- schema: firm
-- Demo warranty claims on the shared demo vehicles and work orders (DEMO_VEHICLE_KEYS), in
-- every headquarters decision and ERP state, with lines of all five kinds, recorded states,
-- one manager approval and one unread correction request; the warranty conditions of the
-- automotive models and a few part costs. Claim 2600000001 exists at two dealers.

INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_SAYFA, CL_ISEMRI, CL_SASE, CL_MOTOR, CL_PLAKA, CL_ARACTIP, CL_MODELYIL,
                    CL_MUSAD, CL_IL, CL_TEL1, CL_TESLIMTRH, CL_BASTRH, CL_TAMIRTRH, CL_KM, CL_ARIZATRH, CL_ARIZAKM,
                    CL_FORMTRH, CL_GONTRH, CL_GELTRH, CL_GARTIP, CL_MER_ONAY, CL_DURUM, CL_KONTTRH, CL_DONUSTRH,
                    CL_DONUSNOT, CL_DONUSNOT2, CL_ILETDRM, CL_AKOD, CL_BKOD, CL_CKOD, CL_SIKAYET1, CL_TESHIS1,
                    CL_TAMIR1, CL_ACIKLA, CL_STATU, CL_EXNO, CL_CLAIMVAR, CL_ONAYRAP, CL_CL_ALICI, CL_PARTRH, CL_PARKM,
                    CL_SONDURUM)
SELECT k.BAYI_KOD, c.claimno, 1, k.IS_EMRI_NO, k.SASI_NO, k.MOTOR_NO, k.PLAKA_NO,
       CASE k.BAYI_KOD WHEN '0000600210' THEN 'CITY15' WHEN '0000600225' THEN 'CARGO20' ELSE 'TOUR13' END, 2025,
       c.musteri, c.il, '0532 111 22 33', DATE '2025-03-15', c.tamir - 1, c.tamir, c.km, c.tamir - 3, c.km - 40,
       c.tamir + 1, c.tamir + 2, c.tamir + 3, c.gartip, c.meronay, NULLIF(c.durum, ''),
       CASE WHEN c.durum <> '' THEN c.tamir + 5 END, CASE WHEN c.durum IN ('O', 'R', 'D', 'E') THEN c.tamir + 6 END,
       c.donusnot, c.donusnot, CASE WHEN c.durum <> '' THEN 'B' END, '01', '02', '01', c.sikayet,
       'Arıza müşteri şikayeti ile doğrulandı.', 'Arızalı parça değiştirildi.', NULL, c.statu, c.exno, 1, 1,
       k.ORG_TIP, CASE WHEN c.gartip = 'P' THEN c.tamir - 200 END, CASE WHEN c.gartip = 'P' THEN c.km - 9000 END,
       'T'
FROM DEMO_VEHICLE_KEYS k
JOIN (VALUES
    ('0000600210', 'NMTAU1001KE000101', 2600000001::float8, 'W', 'T', '',  0,  DATE '2026-01-08', 12450, 'ÇAĞLA GÜNEŞ', 'İZMİR', 'Motor çalışırken vuruntu yapıyor.', NULL::float8, NULL),
    ('0000600210', 'NMTAU1001KE000101', 2600000011,         'W', 'T', 'E', 4,  DATE '2025-12-02', 9800,  'ÇAĞLA GÜNEŞ', 'İZMİR', 'Ön cam silecek motoru çalışmıyor.', 202601001, NULL),
    ('0000600210', 'NMTAU1001KE000102', 2600000002,         'W', 'T', 'B', 12, DATE '2026-01-12', 20310, 'ŞÜKRÜ ÖZDEMİR', 'İZMİR', 'Klima soğutmuyor.', NULL, NULL),
    ('0000600210', 'NMTAU1001KE000102', 2600000013,         'W', 'T', 'O', 99, DATE '2025-11-20', 18700, 'ŞÜKRÜ ÖZDEMİR', 'İZMİR', 'Arka kapı kilidi açılmıyor.', NULL, 'Onaylandı, ERP de silindi.'),
    ('0000600210', 'NMTAU1001KE000103', 2600000003,         'E', 'O', 'O', 11, DATE '2026-01-20', 31020, 'İLKNUR ÇELİK', 'İZMİR', 'Şanzıman vites geçişinde ses.', NULL, 'Yönetici onayı ile kabul edildi.'),
    ('0000600225', 'NMTAU1002KE000201', 2600000001,         'P', 'T', 'R', 0,  DATE '2026-01-09', 45200, 'IŞIL ERDOĞAN', 'ANKARA', 'Daha önce değişen amortisör sızdırıyor.', NULL, 'Parça garanti süresi dolmuş.'),
    ('0000600225', 'NMTAU1002KE000202', 2600000005,         'W', 'T', 'D', 0,  DATE '2026-01-25', 15120, 'GÖKHAN ŞEN', 'ANKARA', 'Far içi buğulanıyor.', NULL, 'Fotoğraf eksik, ekleyip tekrar gönderiniz.'),
    ('0000600225', 'NMTAU1002KE000203', 2600000006,         'S', 'T', 'U', 4,  DATE '2026-02-03', 8040,  'ÖZGE YÜCEL', 'ANKARA', 'Modifikasyon kampanyası uygulaması.', NULL, NULL),
    ('0000600301', 'NMTBU3001KB000301', 2600000007,         'W', 'T', 'O', 80, DATE '2026-01-14', 88200, 'ŞAHİN TURİZM', 'BURSA', 'Kapı pnömatiği hava kaçırıyor.', NULL, 'Onaylandı.'),
    ('0000600301', 'NMTBU3001KB000302', 2600000008,         'E', 'O', '',  90, DATE '2026-02-10', 120400, 'ŞAHİN TURİZM', 'BURSA', 'Klima kompresörü arızalı.', NULL, NULL),
    ('0000600301', 'NMTBU3001KB000303', 2600000012,         'W', 'T', 'O', 98, DATE '2026-02-14', 64300, 'ULAŞIM A.Ş.', 'BURSA', 'Yolcu kapısı sensörü arızalı.', NULL, 'Onaylandı, ERP iadesi bekleniyor.'),
    ('0000600318', 'NMTBU3002KB000401', 2600000009,         'W', 'T', 'O', 91, DATE '2026-01-28', 210500, 'ÖZKAN TAŞIMACILIK', 'KONYA', 'Retarder devreye girmiyor.', NULL, 'Onaylandı.'),
    ('0000600318', 'NMTBU3002KB000402', 2600000010,         'W', 'T', 'R', 92, DATE '2026-02-05', 175000, 'ÖZKAN TAŞIMACILIK', 'KONYA', 'Koltuk döşemesi yırtık.', NULL, 'Kullanıcı hatası, garanti kapsamı dışında.')
) AS c (bayi, sasi, claimno, gartip, meronay, durum, statu, tamir, km, musteri, il, sikayet, exno, donusnot)
    ON c.bayi = k.BAYI_KOD AND c.sasi = k.SASI_NO
ON CONFLICT DO NOTHING;

-- Labour and part lines on every demo claim; the two claims numbered 2600000001 differ.
INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_TARIH, CI_KOD, CI_AD, CI_FIYAT, CI_SURE,
                    CI_MIKTAR, CI_TUTAR, CI_TORAN, CI_TTUTAR, CI_KORAN, CI_KTUTAR, CI_GUNTUTAR, CI_ANA, CI_TEMIN,
                    CI_BODE, CI_DRMKOD, CI_ODEKOD, CI_ISLEMTIP, CI_GMTIP, CI_ACIKLA)
SELECT m.CL_BAYI, m.CL_CLAIMNO, 1, l.tip, l.sira, m.CL_TAMIRTRH, l.kod, l.ad, l.fiyat, l.sure, l.miktar,
       l.fiyat * l.miktar, 100, l.fiyat * l.miktar,
       CASE WHEN m.CL_DURUM IN ('O', 'E') THEN 100 ELSE 0 END,
       CASE WHEN m.CL_DURUM IN ('O', 'E') THEN l.fiyat * l.miktar ELSE 0 END,
       CASE WHEN m.CL_STATU = 4 THEN l.fiyat * l.miktar END,
       CASE WHEN l.tip = 2 THEN 'X' ELSE '-' END, CASE WHEN l.tip = 2 THEN 'S' END, 1,
       CASE WHEN l.tip IN (1, 2) THEN 1 ELSE 2 END, '10', '0', '01', l.aciklama
FROM CLAIMM m
JOIN (VALUES
    (NULL::varchar, 1::smallint, 1::smallint, 'OP100', 'Sökme-takma işçiliği', 1450::float8, 1.5::float8, 1::float8, NULL::varchar),
    (NULL, 2, 1, 'P-100245', 'Arızalı parça', 2350, NULL, 1, NULL),
    ('0000600210', 3, 1, 'DIS-01', 'Dış atölye torna işçiliği', 900, NULL, 1, 'Fatura ekte'),
    ('0000600210', 4, 1, 'DIS-02', 'Dış satın alma conta seti', 420, NULL, 2, 'Fatura ekte'),
    ('0000600210', 5, 1, 'YOL', 'Çekici ile servise getirme', 1800, NULL, 1, 'Yol yardım tutanağı'),
    ('0000600225', 2, 2, 'P-100990', 'Amortisör takımı', 3100, NULL, 2, NULL)
) AS l (bayi, tip, sira, kod, ad, fiyat, sure, miktar, aciklama)
    ON (l.bayi IS NULL OR (l.bayi = m.CL_BAYI AND m.CL_CLAIMNO = 2600000001))
WHERE m.CL_CLAIMNO BETWEEN 2600000001 AND 2600000013
  AND m.CL_BAYI IN ('0000600210', '0000600225', '0000600301', '0000600318')
ON CONFLICT DO NOTHING;

-- Requested and accepted totals from the lines.
UPDATE CLAIMM m
SET CL_TTT = t.talep, CL_KTT = t.kabul, CL_TET1 = t.iscilik, CL_TET2 = t.parca, CL_TPLISCILIK = t.iscilik,
    CL_TPLPARCA = t.parca
FROM (SELECT CI_BAYI, CI_CLAIMNO, sum(CI_TTUTAR) AS talep, sum(CI_KTUTAR) AS kabul,
             sum(CASE WHEN CI_TIP = 1 THEN CI_TUTAR ELSE 0 END) AS iscilik,
             sum(CASE WHEN CI_TIP = 2 THEN CI_TUTAR ELSE 0 END) AS parca
      FROM CLAIMI GROUP BY CI_BAYI, CI_CLAIMNO) t
WHERE t.CI_BAYI = m.CL_BAYI AND t.CI_CLAIMNO = m.CL_CLAIMNO
  AND m.CL_CLAIMNO BETWEEN 2600000001 AND 2600000013;

-- The statement line of the claim on the demo statement.
INSERT INTO CLAIMEXD (EX_NO, CLAIM_NO) VALUES (202601001, 2600000011) ON CONFLICT DO NOTHING;
UPDATE CLAIMEXM SET EX_CLADET = 1,
       EX_TUTAR = (SELECT sum(CI_GUNTUTAR) FROM CLAIMI WHERE CI_BAYI = '0000600210' AND CI_CLAIMNO = 2600000011
                     AND CI_BODE = 1)
WHERE EX_NO = 202601001;

-- Manager approval of the goodwill claim, approved by the workflow.
INSERT INTO CLAIMONAY (CO_BAYI, CO_CLAIMNO, CO_GARTIP, CO_MALIYET, CO_ACIKLAMA, CO_STATU, CO_STATU_DATE, CO_TALEP_PER,
                       CO_ONAY_PER, CO_ONAY_NOT, INS_DATE, INS_USER)
SELECT CL_BAYI, CL_CLAIMNO, CL_GARTIP, CL_TTT, 'Müşteri memnuniyeti için iyi niyet onayı isteniyor.', 30,
       CL_TAMIRTRH + interval '4 days', '2', 'Elif Şahin', 'Uygundur.', CL_TAMIRTRH + interval '3 days', 'can.ozturk'
FROM CLAIMM WHERE CL_BAYI = '0000600210' AND CL_CLAIMNO = 2600000003
ON CONFLICT DO NOTHING;

-- An unread correction request from the dealer on the claim sent back for correction.
INSERT INTO CLAIMREQ (REQ_ID, CL_BAYI, CL_CLAIMNO, ISTEK_TIP, ISTEK_KANAL, ISTEK_TRH, ISTEK_PERKOD, ISTEK_NOT,
                      ISTEK_STATU)
VALUES (1, '0000600225', 2600000005, 'D', 'W', TIMESTAMP '2026-02-02 10:15', '001',
        'Fotoğraflar eklendi, talebin tekrar incelenmesini rica ederiz.', 0)
ON CONFLICT DO NOTHING;

-- Recorded states of headquarters saves.
INSERT INTO CLAIMHIST (CL_BAYI, CL_CLAIMNO, INS_DATE, UPD_USER, CL_MER_ONAY, CL_DURUM, CL_ACIKLA, CL_ARIZATRH,
                       CL_TAMIRTRH, CL_GONTRH, CL_KONTTRH, CL_DONUSTRH, CL_DONUSNOT, CL_DONUSNOT2, CL_STATU)
SELECT m.CL_BAYI, m.CL_CLAIMNO, h.ins, h.usr, m.CL_MER_ONAY, h.durum, NULL, m.CL_ARIZATRH, m.CL_TAMIRTRH, m.CL_GONTRH,
       m.CL_TAMIRTRH + interval '5 days', CASE WHEN h.durum IN ('O', 'R', 'D', 'E') THEN h.ins END, h.nt, h.nt, h.statu
FROM CLAIMM m
JOIN (VALUES
    ('0000600210', 2600000003::float8, TIMESTAMP '2026-01-25 09:30', 'can.ozturk', 'B', NULL::varchar, 0::smallint),
    ('0000600210', 2600000003, TIMESTAMP '2026-01-26 14:05', 'admin', 'O', 'Yönetici onayı ile kabul edildi.', 0),
    ('0000600225', 2600000001, TIMESTAMP '2026-01-15 11:00', 'can.ozturk', 'R', 'Parça garanti süresi dolmuş.', 0),
    ('0000600225', 2600000005, TIMESTAMP '2026-01-31 16:45', 'can.ozturk', 'D', 'Fotoğraf eksik, ekleyip tekrar gönderiniz.', 0)
) AS h (bayi, claimno, ins, usr, durum, nt, statu)
    ON h.bayi = m.CL_BAYI AND h.claimno = m.CL_CLAIMNO
WHERE NOT EXISTS (SELECT 1 FROM CLAIMHIST x WHERE x.CL_BAYI = m.CL_BAYI AND x.CL_CLAIMNO = m.CL_CLAIMNO
                    AND x.INS_DATE = h.ins);

-- Standard warranty of the automotive model ranges; a model of its own and a range of
-- chassis numbers may override it.
INSERT INTO GRNKOSUL (ANA_MODEL, MODEL, MYIL_BAS, MYIL_BIT, SASE_BAS, SASE_BIT, SATIS_BAS, SATIS_BIT, ONCELIK,
                      GARANTI_YIL, GARANTI_KM) VALUES
    ('CITY', NULL, 2020, 2026, NULL, NULL, NULL, NULL, 1, 3, 100000),
    ('CITY', 'CITY15', 2024, 2026, NULL, NULL, DATE '2024-01-01', DATE '2026-12-31', 2, 5, 150000),
    ('CARGO', NULL, 2020, 2026, NULL, NULL, NULL, NULL, 1, 2, 100000),
    ('CARGO', 'CARGO20', 2025, 2026, 'NMTAU1002KE000201', 'NMTAU1002KE000299', NULL, NULL, 3, 3, 120000)
ON CONFLICT DO NOTHING;

INSERT INTO YPMALIYET (ORG_TIP, TARIH, STOK_KOD, FOB, FOB_DVZ, ORT_MAL, STD_MAL) VALUES
    (1, DATE '2026-01-01', 'P-100245', 48.5, 'EUR', 2210.40, 2300),
    (1, DATE '2026-01-01', 'P-100990', 66.0, 'EUR', 2980.75, 3050),
    (1, DATE '2025-07-01', 'P-100245', 45.0, 'EUR', 1990.10, 2100),
    (2, DATE '2026-01-01', 'B-200310', 310.0, 'USD', 11250.00, 11800)
ON CONFLICT DO NOTHING;
