-- schema: firm
-- Core stock of every service type for cars, light commercials and buses; the critical stock
-- that headquarters set or withdrew for the bus dealers (their consumption comes from the demo
-- work orders); cargo tracking rows; open and closed accessory orders from the website.

INSERT INTO STOKC (BAYI_TIP, ARAC_GRP, STOK_KOD, CORE_MIK)
SELECT t.tip, g.grp, s.STOK_KOD_NO, (s.STOK_NO % 4 + 1) * CASE t.tip WHEN 'A' THEN 3 WHEN 'B' THEN 2 ELSE 1 END
FROM (VALUES ('A'), ('B'), ('C'), ('D')) t (tip)
CROSS JOIN (VALUES (1), (2), (4)) g (grp)
JOIN STOK s ON (g.grp IN (1, 2) AND s.STOK_NO BETWEEN 1 AND 150 AND s.STOK_NO % (CASE g.grp WHEN 1 THEN 6 ELSE 9 END) = 1)
            OR (g.grp = 4 AND s.STOK_NO BETWEEN 151 AND 280 AND s.STOK_NO % 8 = 1)
WHERE t.tip IN ('A', 'B') OR s.STOK_NO % 3 = 0
ON CONFLICT DO NOTHING;

-- The recommended stock that headquarters set for two bus parts of each bus dealer, and a
-- worn part that it withdrew at one of them (personnel code 1001).
INSERT INTO CEKIRDEKVERI (SERVIS_KOD, STOK_KOD_NO, IPTAL, MIKTAR, KULLANICI, TARIH) VALUES
    ('0000600301', 'TB0000151', 0, 6, 1001, TIMESTAMP '2026-10-05 10:15'),
    ('0000600301', 'TB0000160', 0, 4, 1001, TIMESTAMP '2026-10-05 10:17'),
    ('0000600318', 'TB0000151', 0, 3, 1001, TIMESTAMP '2026-10-06 09:40'),
    ('0000600318', 'TB0000175', 0, 2, 1001, TIMESTAMP '2026-10-06 09:42'),
    ('0000600318', 'NP-41060-JD00A', 1, 0, 1001, TIMESTAMP '2026-10-06 09:45')
ON CONFLICT DO NOTHING;
INSERT INTO CEKIRDEKVERI_LOG (SERVIS_KOD, STOK_KOD_NO, IPTAL, MIKTAR, KULLANICI, TARIH)
SELECT c.SERVIS_KOD, c.STOK_KOD_NO, c.IPTAL, c.MIKTAR, c.KULLANICI, c.TARIH FROM CEKIRDEKVERI c
WHERE NOT EXISTS (SELECT 1 FROM CEKIRDEKVERI_LOG l WHERE l.SERVIS_KOD = c.SERVIS_KOD AND l.STOK_KOD_NO = c.STOK_KOD_NO);

INSERT INTO KARGOTAKIP (BELGE_NO, KARGO_FIRMA, TAKIP_NO) VALUES
    ('IRS2026-004101', 'Yurtiçi Kargo', '1234567890123'),
    ('IRS2026-004102', 'Aras Kargo', 'AR-7755-3311'),
    ('IRS2026-004117', 'MNG Kargo', 'MNG00998877'),
    ('IRS2026-004130', 'Sürat Kargo', 'SRT-20261204-01'),
    ('IRS2026-004188', 'Yurtiçi Kargo', '1234567890456'),
    ('IADE-2026-0077', 'Aras Kargo', 'AR-7755-4020')
ON CONFLICT DO NOTHING;

INSERT INTO AKSESUARSIP (SIP_ID, INS_DATE, INS_USER, UYE_ID, MUS_AD, ADRES, PK, SEMT, IL, TEL1, TEL2, EMAIL, STATU,
                         ARAC_TIP, ARAC_MODEL, MODEL_YIL, PLAKA, AKSESUAR_KOD, AKSESUAR_LIST, BAYI_KOD, BAYI_AD,
                         BAYI_IL, BAYI_SEMT, NOTLAR) VALUES
    (260001, TIMESTAMP '2026-11-20 09:12', 'web', 5001, 'Ayşe Güler', 'Çiçek Sok. No: 4', '35220', 'Alsancak', 'İZMİR',
     '0532 400 11 22', NULL, 'ayse.guler@example.com', 0, 'Binek', 'CITY15', '2024', '35 AGU 101', 'AKS-100;AKS-210',
     'Paspas takımı<br/>Bagaj havuzu', '0000600210', 'ÇAĞDAŞ OTOMOTİV TİC. A.Ş.', 'İZMİR', 'Bornova', NULL),
    (260002, TIMESTAMP '2026-11-22 14:40', 'web', 5002, 'Mehmet Öztürk', 'Atatürk Cad. 120/5', '06680', 'Çankaya', 'ANKARA',
     '0533 410 22 33', '0312 440 10 10', 'mehmet.ozturk@example.com', 10, 'Binek', 'CITY15', '2025', '06 MÖ 202', 'AKS-310',
     'Portbagaj', '0000600225', 'IŞIK MOTORLU ARAÇLAR LTD.', 'ANKARA', 'Ostim', 'Müşteri akşam aranacak.'),
    (260003, TIMESTAMP '2026-11-25 11:05', 'web', 5003, 'Şule İnan', 'Gül Mah. 8. Sok. 3', '35100', 'Karşıyaka', 'İZMİR',
     '0544 420 33 44', NULL, 'sule.inan@example.com', 20, 'Ticari', 'CARGO20', '2023', '35 ŞI 303', 'AKS-400;AKS-410;AKS-420',
     'Çeki demiri<br/>Çamurluk tozluğu<br/>Kapı kolu koruması', '0000600210', 'ÇAĞDAŞ OTOMOTİV TİC. A.Ş.', 'İZMİR', 'Bornova',
     'Randevu 18.12.2026 10:00'),
    (260004, TIMESTAMP '2026-11-28 16:30', 'web', 5004, 'Ümit Çakır', 'Liman Yolu 45', '16200', 'Osmangazi', 'BURSA',
     '0555 430 44 55', NULL, 'umit.cakir@example.com', 30, 'Binek', 'CITY15', '2024', '16 ÜÇ 404', 'AKS-100',
     'Paspas takımı', '0000600400', 'ULUDAĞ OTO VE OTOBÜS', 'BURSA', 'Nilüfer', 'Aksesuar takıldı.'),
    (260005, TIMESTAMP '2026-10-02 10:00', 'web', 5005, 'Gökhan Yıldırım', 'Kale Sok. 2', '06100', 'Keçiören', 'ANKARA',
     '0532 440 55 66', NULL, 'gokhan.yildirim@example.com', 90, 'Binek', 'CITY15', '2022', '06 GY 505', 'AKS-500',
     'Yan rüzgarlık', '0000600225', 'IŞIK MOTORLU ARAÇLAR LTD.', 'ANKARA', 'Ostim', 'İki kez randevu verildi, gelmedi.'),
    (260006, TIMESTAMP '2026-10-10 12:20', 'web', 5006, 'Elif Kara', 'Deniz Cad. 77', '35600', 'Bayraklı', 'İZMİR',
     '0533 450 66 77', NULL, 'elif.kara@example.com', 91, 'Binek', 'CITY15', '2025', '35 EK 606', 'AKS-100;AKS-600',
     'Paspas takımı<br/>Krom ayna kapağı', '0000600210', 'ÇAĞDAŞ OTOMOTİV TİC. A.Ş.', 'İZMİR', 'Bornova', 'Fatura 2026/1184'),
    (260007, TIMESTAMP '2026-10-15 08:45', 'web', 5007, 'Hasan Polat', 'Çamlık Sok. 9', '16140', 'Yıldırım', 'BURSA',
     '0544 460 77 88', NULL, 'hasan.polat@example.com', 92, 'Ticari', 'CARGO20', '2024', '16 HP 707', 'AKS-410',
     'Çamurluk tozluğu', '0000600400', 'ULUDAĞ OTO VE OTOBÜS', 'BURSA', 'Nilüfer', 'Müşteri vazgeçti.'),
    (260008, TIMESTAMP '2026-10-18 19:05', 'web', 5008, 'Zehra Aydın', 'Pınar Mah. 14', '06200', 'Yenimahalle', 'ANKARA',
     '0555 470 88 99', NULL, 'zehra.aydin@example.com', 93, 'Binek', 'CITY15', '2023', '06 ZA 808', 'AKS-210',
     'Bagaj havuzu', '0000600225', 'IŞIK MOTORLU ARAÇLAR LTD.', 'ANKARA', 'Ostim', 'Telefon kapalı.')
ON CONFLICT DO NOTHING;
