-- schema: firm
-- Demo master data behind the shared lookups: dealers of both organisations, regions,
-- staff, models, currencies, claim codes, work-order types, parameters and risk figures.
INSERT INTO BOLGE (BOLGE_ID, BOLGE_AD) VALUES
    ('MARMARA', 'Marmara Bölgesi'), ('EGE', 'Ege Bölgesi'), ('IC ANADOLU', 'İç Anadolu Bölgesi')
ON CONFLICT DO NOTHING;

INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP, DURUM, BOLGE, SER_CARIKOD, CLAIM_KOD) VALUES
    ('0000600181', 'NORVA OTOMOTİV MERKEZ', 'NORVA MERKEZ', 'İSTANBUL', 3, '1', 'MARMARA', '120.01.001', '0001'),
    ('0000600210', 'ÇAĞDAŞ OTOMOTİV TİC. A.Ş.', 'ÇAĞDAŞ OTO', 'İZMİR', 1, '1', 'EGE', '120.01.210', '0210'),
    ('0000600225', 'IŞIK MOTORLU ARAÇLAR LTD.', 'IŞIK MOTOR', 'ANKARA', 1, '1', 'IC ANADOLU', '120.01.225', '0225'),
    ('0000600301', 'ŞAHİN OTOBÜS SERVİS A.Ş.', 'ŞAHİN OTOBÜS', 'BURSA', 2, '1', 'MARMARA', '120.02.301', '0301'),
    ('0000600318', 'ÖZKAN TAŞIT VE SERVİS', 'ÖZKAN TAŞIT', 'KONYA', 2, '1', 'IC ANADOLU', '120.02.318', '0318'),
    ('0000600400', 'ULUDAĞ OTO VE OTOBÜS', 'ULUDAĞ OTO', 'BURSA', 3, '1', 'MARMARA', '120.03.400', '0400')
ON CONFLICT DO NOTHING;

INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI, ORG_TIP, GRUBU, BOLUMU, ISCI_TIP) VALUES
    ('0000600210', '001', 'Ayşe Yılmaz', 1, 'S', 'M', 'M'),
    ('0000600210', '002', 'Mehmet Demir', 1, 'A', 'S', 'N'),
    ('0000600301', '001', 'Hüseyin Kaya', 2, 'S', 'M', 'F')
ON CONFLICT DO NOTHING;

INSERT INTO GOREV (TASK_ID, TASK_NAME) VALUES (1, 'Müdür'), (2, 'Uzman'), (3, 'Sorumlu') ON CONFLICT DO NOTHING;
INSERT INTO DEPARTMAN (DEPT_ID, DEPT_NAME, DEPT_LOC) VALUES
    (1, 'Satış Sonrası', 'Merkez'), (2, 'Garanti', 'Merkez'), (3, 'Yedek Parça', 'Depo')
ON CONFLICT DO NOTHING;
INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_DEPT, PERS_TASK, PERS_EMAIL, PERS_ORG, AKTIF) VALUES
    (1, 'Elif Şahin', 1, 1, 'elif.sahin@norva.example', 3, 1),
    (2, 'Can Öztürk', 2, 2, 'can.ozturk@norva.example', 1, 1),
    (3, 'Gül Aydın', 3, 3, 'gul.aydin@norva.example', 2, 1)
ON CONFLICT DO NOTHING;

INSERT INTO SEHIR (SEHIR, ALANKODU, PLAKA) VALUES
    ('ANKARA', '0312', '06'), ('BURSA', '0224', '16'), ('İSTANBUL', '0212', '34'), ('İZMİR', '0232', '35'), ('KONYA', '0332', '42')
ON CONFLICT DO NOTHING;
INSERT INTO ILCE (ILCE_KOD, ILCE_ADI) VALUES
    ('34', 'Kadıköy'), ('34', 'Beşiktaş'), ('35', 'Bornova'), ('06', 'Çankaya'), ('16', 'Nilüfer')
ON CONFLICT DO NOTHING;

INSERT INTO MARKALAR (MARKA_KOD, URETICI) VALUES ('NORVA', 'NORVA'), ('VELTA', 'VELTA') ON CONFLICT DO NOTHING;
INSERT INTO MODELKOD (MODEL_KOD, MODEL_AD, MARKA, ISCILIK_KOD, ORG_TIP) VALUES
    ('CITY', 'City Binek', 'NORVA', 'C1', 1), ('CARGO', 'Cargo Hafif Ticari', 'NORVA', 'C2', 1),
    ('TOURLINE', 'Tourline Otobüs', 'VELTA', 'T1', 2)
ON CONFLICT DO NOTHING;
INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MARKA, MODEL, CINS, ORG_TIP, KDV, SIP_VERILEBILIR, POQ_VER, CLAIM_ARCTIP) VALUES
    ('CITY15', 'City 1.5 Comfort', 'NORVA', 'CITY', 'OM', 1, 20, true, true, 'CITY'),
    ('CARGO20', 'Cargo 2.0 Van', 'NORVA', 'CARGO', 'HT', 1, 20, true, false, 'CARGO'),
    ('TOUR13', 'Tourline 13m', 'VELTA', 'TOURLINE', 'OB', 2, 20, true, true, 'TOURLINE')
ON CONFLICT DO NOTHING;
INSERT INTO DOVIZ (DOVIZ_KODU, DOVIZ_ADI) VALUES ('TL', 'Türk Lirası'), ('USD', 'ABD Doları'), ('EUR', 'Euro') ON CONFLICT DO NOTHING;

-- Work-order types with the kinds of work each counts as: mechanical, periodic maintenance,
-- body and paint, pre-delivery inspection, warranty, other.
INSERT INTO IEMTRX (TIP, TIP_TANIM, MEK, BAK, KAP, PDI, GAR, DIGER) VALUES
    ('B', 'P.Bakım', 0, 1, 0, 0, 0, 0), ('A', 'Arıza', 1, 0, 0, 0, 0, 0), ('E', 'Bakım+Arıza', 1, 1, 0, 0, 0, 0),
    ('H', 'Hasar', 0, 0, 1, 0, 0, 0), ('P', 'PDI', 0, 0, 0, 1, 0, 0), ('G', 'Garanti', 0, 0, 0, 0, 1, 0),
    ('K', 'Kontrol', 1, 0, 0, 0, 0, 0), ('M', 'Aksesuar', 0, 0, 0, 0, 0, 1), ('Y', 'Yol Yardım', 1, 0, 0, 0, 0, 0),
    ('Z', 'Kampanya', 0, 0, 0, 0, 0, 1), ('U', 'Uz.Grn.Bkm', 0, 1, 0, 0, 1, 0), ('D', 'Dahili', 0, 0, 0, 0, 0, 1)
ON CONFLICT (TIP) DO UPDATE SET MEK = EXCLUDED.MEK, BAK = EXCLUDED.BAK, KAP = EXCLUDED.KAP, PDI = EXCLUDED.PDI,
                                GAR = EXCLUDED.GAR, DIGER = EXCLUDED.DIGER
    WHERE IEMTRX.MEK IS NULL;
INSERT INTO FRTFYT (ISC_MOD_KOD, GRUP_KOD, GRUP_AD, BR_FIYAT_TL) VALUES ('ZZ', 'G', 'Genel', 1450) ON CONFLICT DO NOTHING;

INSERT INTO CLKODTIP (CC_TIP, CC_KOD, CC_AD, CC_ENG, ORG_TIP) VALUES
    (1, '01', 'Aşınma', 'Wear', NULL), (1, '02', 'Kırılma', 'Breakage', NULL),
    (2, '01', 'Çalışmıyor', 'Inoperative', NULL), (2, '02', 'Ses yapıyor', 'Noise', NULL),
    (3, '01', 'Sürüş sırasında', 'While driving', NULL),
    (4, 'OP100', 'Sökme-takma', 'Remove and refit', NULL),
    (7, '10', 'Bayi ödemeli', 'Dealer paid', 1), (7, '20', 'Üretici ödemeli', 'Maker paid', 2),
    (9, 'W', 'Normal', 'Normal', NULL), (9, 'E', 'İyi Niyet', 'Goodwill', NULL),
    (9, 'P', 'Parça', 'Parts', NULL), (9, 'S', 'Modif', 'Modification', NULL), (9, 'U', 'Uzatılmış Garanti', 'Extended', NULL),
    (12, '1', 'NORVA FABRIKA', 'D001', 1), (12, '2', 'QUVAR', 'D002', 2),
    (13, 'CITY', 'City binek', NULL, NULL), (13, 'CARGO', 'Cargo ticari', NULL, NULL), (13, 'TOURLINE', 'Tourline otobüs', NULL, NULL),
    (14, 'Y1', 'Tam yetkili', NULL, NULL), (14, 'Y2', 'Sınırlı yetkili', NULL, NULL),
    (16, 'ACC', 'Kabul', 'Accepted', 8), (16, 'REJ', 'Red', 'Rejected', 9),
    (17, 'R01', 'Eksik belge', 'Missing document', NULL),
    (18, '01', 'Depoda', 'In store', NULL), (18, '02', 'İmha edildi', 'Destroyed', NULL),
    (19, '01', 'Depo sorumlusu', 'NORVA', NULL),
    (20, '01', 'Onay bekliyor', 'Waiting', NULL), (20, '02', 'Onaylandı', 'Approved', NULL)
ON CONFLICT DO NOTHING;
INSERT INTO CLAIMLIMIT (ORG_TIP, GRN_TIP, ALT_LIMIT)
SELECT 2, 'W', 15000 WHERE NOT EXISTS (SELECT 1 FROM CLAIMLIMIT WHERE ORG_TIP = 2 AND GRN_TIP = 'W');
INSERT INTO CLAIMEXM (EX_NO, EX_BAYI, EX_TARIH, EX_DONEM, EX_STATU, EX_ORGTIP, EX_TIP) VALUES
    (202601001, '0000600210', DATE '2026-01-31', '2026/01', 10, 1, 1)
ON CONFLICT DO NOTHING;
INSERT INTO CCLAIMEXM (EX_NO, EX_YER, EX_TIP, EX_TARIH, EX_DONEM, EX_STATU) VALUES
    (1, 1, 1, DATE '2026-02-05', 'GDM0001', 10)
ON CONFLICT DO NOTHING;

INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1)
SELECT 'ZZ', v.k, 0, '_GOREV', v.t FROM (VALUES (1, 'Servis Müdürü'), (2, 'Servis Danışmanı'), (3, 'Teknisyen')) v(k, t)
WHERE NOT EXISTS (SELECT 1 FROM PARAMLIST p WHERE p.KEY3 = '_GOREV' AND p.KEY1 = v.k);
INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, NUM1, NUM2, NUM3)
SELECT 'ZZ', -1, 2, '_CL_UZGRNKORAN', 90, 80, 80
WHERE NOT EXISTS (SELECT 1 FROM PARAMLIST WHERE BAYI = 'ZZ' AND KEY1 = -1 AND KEY2 = 2 AND KEY3 = '_CL_UZGRNKORAN');

INSERT INTO PARAMET (GARANTI_SURE, ATIL_TIP, ATIL_ZAMAN, ATIL_CARPAN)
SELECT 2, 1, 26, 3 WHERE NOT EXISTS (SELECT 1 FROM PARAMET);
INSERT INTO FIRKIM (EADI, ADR1, ADR3, OZEL, HATIRLA)
SELECT 'NORVA OTOMOTİV A.Ş.', 'Organize Sanayi Bölgesi 1. Cadde', 'Nilüfer/BURSA', '100.01', 'H'
WHERE NOT EXISTS (SELECT 1 FROM FIRKIM);

INSERT INTO BAYIRTKKT (KKT_ID, KKT_AD) VALUES (1, 'Yedek Parça'), (2, 'Araç') ON CONFLICT DO NOTHING;
INSERT INTO BAYIRT (BAYI_KOD, KKT_ID, ORG_TIP, GRUP_NO, GRUP_AD, ORAN, TUTAR_ORANLI, TUTAR_ORANSIZ, TARIH)
SELECT '0000600210', 1, 1, g, 'Grup ' || g, CASE WHEN g BETWEEN 4 AND 9 OR g BETWEEN 12 AND 17 THEN 50 END,
       1000 * g, 1200 * g, TIMESTAMP '2026-03-01 08:00'
FROM generate_series(1, 22) g
ON CONFLICT DO NOTHING;

INSERT INTO BAYILOG (BAYI, TARIH, KULLANICI, ISLEM, SONUC)
SELECT v.b, v.t, 'SYNC', v.i, 'Tamam'
FROM (VALUES ('0000600210', TIMESTAMP '2026-03-01 22:00', 'SRTA'), ('0000600210', TIMESTAMP '2026-03-02 22:00', 'SRTA'),
             ('0000600301', TIMESTAMP '2026-03-02 23:00', 'SRTA')) v(b, t, i)
WHERE NOT EXISTS (SELECT 1 FROM BAYILOG l WHERE l.BAYI = v.b AND l.TARIH = v.t AND l.ISLEM = v.i);
