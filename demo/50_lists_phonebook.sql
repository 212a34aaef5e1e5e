-- schema: firm
-- Demo rows of the phone book and of the small definition tables.
INSERT INTO REHBER (ROW_ID, BAYI_KOD, ADI, UNVAN, GRUP, TEL1, TEL4, FAX, MAIL, WEB, ADRES1, ADRES3, IL, UPD_DATE) VALUES
 (1, NULL, 'Merkez Santral', 'NORVA OTOMOTIV', 'NORVA', '0216 555 10 00', NULL, '0216 555 10 01', 'info@norva.example', 'www.norva.example', 'Organize Sanayi Bölgesi 4. Cad.', 'Tuzla', 'İstanbul', '2026-01-05 09:00'),
 (2, '0000600101', 'Ayşe Yıldırım', 'Servis Müdürü', 'BAYI', '0312 444 20 20', '0532 111 22 33', NULL, 'ayse@bayi1.example', NULL, 'Sanayi Mah. 12. Sok.', 'Yenimahalle', 'Ankara', '2026-01-06 10:30'),
 (3, '0000600102', 'Çağrı Öztürk', 'Yedek Parça Sorumlusu', 'BAYI', '0232 333 40 40', '0533 444 55 66', NULL, 'cagri@bayi2.example', NULL, 'Kemalpaşa Yolu No:8', 'Bornova', 'İzmir', '2026-01-07 11:15'),
 (4, NULL, 'Şükrü Işık', 'Garanti Uzmanı', 'NORVA', '0216 555 10 42', '0535 777 88 99', NULL, 'sukru.isik@norva.example', NULL, NULL, 'Tuzla', 'İstanbul', '2026-01-08 14:00')
ON CONFLICT (ROW_ID) DO NOTHING;

INSERT INTO TEDARIKCI (TEDARIK, TED_ADI, ORJ) VALUES
 ('T0001', 'Norva Orijinal Parça A.Ş.', 1),
 ('T0002', 'Güneş Yedek Parça Ltd.', 0),
 ('T0003', 'Çelik Filtre Sanayi', 0)
ON CONFLICT (TEDARIK) DO NOTHING;

INSERT INTO DEMIRKART (DEM_SKSN, DEM_KOD, DEM_AD, DEM_CINS, DEM_BOLUM) VALUES
 ('SN-1001', 'DM-01', 'Arıza Tespit Cihazı', 'Cihaz', 'Servis'),
 ('SN-1002', 'DM-02', 'Lift 4 Ton', 'Ekipman', 'Atölye')
ON CONFLICT (DEM_SKSN) DO NOTHING;

INSERT INTO CLAIMIX (ROW_ID, CL_YER, SRC_TIP, SRC_KOD, DEST_TIP, DEST_KOD) VALUES
 (1, 0, 2, 'YAG-001', 2, 'OIL-001'),
 (2, 0, 1, 'ISC-100', 1, 'LAB-100')
ON CONFLICT (ROW_ID) DO NOTHING;

INSERT INTO CLAIMYETKI (YETKI_ID, YETKI_KOD, ONAY_RAPOR, ARAC_GRUP, ONAY_LIMIT, OGRUP1, OGRUP2, OGRUP3, OGRUP4, OGRUP5, OGRUP6, OGRUP7) VALUES
 (1, 'BOLGE', 'O', NULL, 5000, 1000, 2000, 1500, 1500, 800, 600, 400)
ON CONFLICT (YETKI_ID) DO NOTHING;
