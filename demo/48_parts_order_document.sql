-- schema: firm
-- Given spare-part orders of the demo accounts in every transfer state, the interface rows,
-- messages and documents the ERP side left for them, a bus parts campaign with quotas, blocked
-- parts, and the account's back orders that mark order lines.
--   101 bus stock order, not sent (0)          102 bus urgent order sent as a query, answered (10)
--   103 bus order answered 6 hours ago (11)    104 bus order accepted with the distributor's number (1)
--   105 bus order refused by the ERP (10, interface state 2, messages)
--   106 automotive stock order (0)             107 bus campaign order (0)

INSERT INTO VERSIPMA (SIPARIS_NO, SIPARIS_TRH, SIPARIS_TURU, CARI_KODU, SIP_NO_MAL, TOPLAM_TUTAR, ISK_TUTAR, NET_TUTAR,
                      KDV_TUTAR, GENEL_TOPLAM, ISKONTO, VF_ORAN, VF_TUTAR, AKTARILDI, TED_AKTAR, TED_AKTRH, DIST_SIPNO,
                      HATALI, SEVK_YERI, ORG_TIP, ODE_TIP, PER_KOD, KAMP_KOD, UPD_DATE, UPD_USER)
VALUES
    (101, CURRENT_DATE - 1, 'S', '120.02.301', '000101', 0, 0, 0, 0, 0, 0, 0, 0, false, 0, NULL, NULL, 0, '120.02.301', 2, '0030', 'P001', NULL, CURRENT_DATE - 1, 'demo'),
    (102, CURRENT_DATE - 2, 'A', '120.02.301', '000102', 0, 0, 0, 0, 0, 0, 0, 0, false, 10, clock_timestamp() - interval '1 hour', NULL, 0, '120.02.301', 2, '0030', 'P001', NULL, CURRENT_DATE - 2, 'demo'),
    (103, CURRENT_DATE - 3, 'S', '120.02.318', '000103', 0, 0, 0, 0, 0, 0, 0, 0, false, 11, clock_timestamp() - interval '6 hours', NULL, 0, '120.02.318', 2, '0000', 'P001', NULL, CURRENT_DATE - 3, 'demo'),
    (104, CURRENT_DATE - 6, 'S', '120.02.301', '000104', 0, 0, 0, 0, 0, 0, 0, 0, false, 1, clock_timestamp() - interval '5 days', '4500104', 0, '120.02.301', 2, '0030', 'P001', NULL, CURRENT_DATE - 6, 'demo'),
    (105, CURRENT_DATE - 4, 'S', '120.03.400', '000105', 0, 0, 0, 0, 0, 0, 0, 0, false, 10, clock_timestamp() - interval '2 days', NULL, 0, '120.03.400', 2, '0060', 'P001', NULL, CURRENT_DATE - 4, 'demo'),
    (106, CURRENT_DATE, 'S', '120.01.210', '000106', 0, 0, 0, 0, 0, 0, 0, 0, false, 0, NULL, NULL, 0, '120.01.210', 1, '0000', 'P001', NULL, CURRENT_DATE, 'demo'),
    (107, CURRENT_DATE, 'K', '120.02.301', 'KKMP26OB/000107', 0, 0, 0, 0, 0, 0, 0, 0, false, 0, NULL, NULL, 0, '120.02.301', 2, '0030', 'P001', 'KMP26OB1', CURRENT_DATE, 'demo')
ON CONFLICT (SIPARIS_NO) DO NOTHING;

-- Lines: bus parts for the bus orders, automotive parts for order 106, priced from the card.
INSERT INTO VERSIPDE (SIP_NO, SIRA_NO, STOK_NO, STOK_KODU, STOK_ADI, BRM_FYT, SIP_MIK, SIP_TUTAR, ISK_ORAN, KDV, GELEN_MIK,
                      BACK_ORDER, SON_GELEN, BO_DURUM, ACIKLAMA, UPD_DATE)
SELECT o.no, k * 10, s.STOK_NO, s.STOK_KOD_NO, left(s.STOK_ADI_TR, 45),
       CASE WHEN o.org = 2 THEN s.SAT_FYT_TL2 ELSE s.SAT_FYT_TL END, k + 1,
       (k + 1) * CASE WHEN o.org = 2 THEN s.SAT_FYT_TL2 ELSE s.SAT_FYT_TL END, CASE WHEN o.no = 107 THEN 0 ELSE 18 END, s.KDV, 0,
       k + 1, 0, CASE WHEN o.no = 104 AND k = 2 THEN 'S' ELSE 'BO' END,
       CASE WHEN k = 1 THEN 'Demo sipariş satırı' END, CURRENT_DATE - 1
FROM (VALUES (101, 2, 160), (102, 2, 170), (103, 2, 180), (104, 2, 190), (105, 2, 200), (106, 1, 20), (107, 2, 210)) o(no, org, base)
CROSS JOIN generate_series(1, 3) k
JOIN STOK s ON s.STOK_NO = o.base + k
WHERE NOT EXISTS (SELECT 1 FROM VERSIPDE d WHERE d.SIP_NO = o.no);

-- Header totals from the lines (gross, discount, VAT; no surcharge on these terms).
UPDATE VERSIPMA m SET TOPLAM_TUTAR = t.T, ISK_TUTAR = t.I, NET_TUTAR = t.T - t.I, KDV_TUTAR = t.K, GENEL_TOPLAM = t.T - t.I + t.K
FROM (SELECT SIP_NO, sum(SIP_TUTAR) AS T, sum(SIP_TUTAR * ISK_ORAN / 100) AS I,
             sum(SIP_TUTAR * (100 - ISK_ORAN) / 100 * KDV / 100) AS K FROM VERSIPDE GROUP BY SIP_NO) t
WHERE t.SIP_NO = m.SIPARIS_NO AND m.SIPARIS_NO BETWEEN 101 AND 107 AND COALESCE(m.TOPLAM_TUTAR, 0) = 0;

UPDATE NEWSPVER SET YENINO = GREATEST(YENINO, (SELECT COALESCE(max(SIPARIS_NO), 0) + 1 FROM VERSIPMA)) WHERE ID = 1;

-- Interface rows as the dealers' transfer wrote them and the ERP answered them.
INSERT INTO BAYIYPSP (BAYI_KOD, SIP_KOD, SIP_NO, SIP_TIP, TARIH, SIRA_NO, STOK_KOD, MIKTAR, SAP_SIPNO, STATU, SON_SATIR,
                      ACIKLAMA, TED_STATU, BO_DURUM, FIYAT, ORJ_KOD, DEGIS_TIP, ORG_TIP)
SELECT m.CARI_KODU, m.SIP_NO_MAL, m.SIPARIS_NO, left(m.SIPARIS_TURU, 1), clock_timestamp() - interval '1 hour', d.SIRA_NO,
       d.STOK_KODU,
       CASE WHEN m.SIPARIS_NO = 102 AND d.SIRA_NO = 20 THEN d.SIP_MIK + 2 ELSE d.SIP_MIK END,
       CASE WHEN m.SIPARIS_NO = 104 THEN '4500104' END,
       CASE m.SIPARIS_NO WHEN 102 THEN 11 WHEN 103 THEN 11 WHEN 104 THEN 1 WHEN 105 THEN 2 END,
       CASE WHEN d.SIRA_NO = 30 THEN 1 ELSE 0 END,
       CASE WHEN m.SIPARIS_NO = 102 AND d.SIRA_NO = 20 THEN 'Paket adedine yuvarlandı'
            WHEN m.SIPARIS_NO = 105 THEN 'Ödeme şartı hatalı' END,
       CASE WHEN d.SIRA_NO = 10 THEN '1' ELSE '2' END,
       CASE WHEN m.SIPARIS_NO = 102 AND d.SIRA_NO = 30 THEN 'S' ELSE 'BO' END,
       CASE WHEN m.SIPARIS_NO = 102 AND d.SIRA_NO = 10 THEN round(CAST(d.BRM_FYT * 0.95 AS numeric), 2) ELSE d.BRM_FYT END,
       NULL, NULL, 2
FROM VERSIPMA m JOIN VERSIPDE d ON d.SIP_NO = m.SIPARIS_NO
WHERE m.SIPARIS_NO IN (102, 103, 104, 105)
  AND NOT EXISTS (SELECT 1 FROM BAYIYPSP p WHERE p.BAYI_KOD = m.CARI_KODU AND p.SIP_KOD = m.SIP_NO_MAL);

INSERT INTO LOG_BAYIYPSP (BAYI_KOD, SIP_KOD, TARIH, MES_NO, MES_ID, MES_0, MES_1)
SELECT '120.03.400', '000105', clock_timestamp() - interval '1 day', v.no, 1, v.m0, v.m1
FROM (VALUES (1, 'Sipariş alındı', NULL), (2, 'Ödeme şartı 0060 bu bayi için tanımlı değil', 'Siparişi düzeltip yeniden gönderiniz')) v(no, m0, m1)
WHERE NOT EXISTS (SELECT 1 FROM LOG_BAYIYPSP l WHERE l.BAYI_KOD = '120.03.400' AND l.SIP_KOD = '000105');

INSERT INTO BAYIYPSS (BAYI_KOD, SAP_SIPNO, BELGE_TIP, BELGE_NO, BELGE_SIRA, TARIH, STATU, BAYI_SIPNO, SAP_SIRANO)
SELECT '120.02.301', '4500104', v.tip, v.no, 10, clock_timestamp() - make_interval(days => v.gun), 'C', '000104', 10
FROM (VALUES ('C', '4500104', 5), ('J', '8000104', 3), ('R', '4900104', 3), ('M', '9000104', 2)) v(tip, no, gun)
WHERE NOT EXISTS (SELECT 1 FROM BAYIYPSS s WHERE s.BAYI_KOD = '120.02.301' AND s.BAYI_SIPNO = '000104');

-- Back orders and open orders of the bus account: its order lines show 'B/O da var'.
INSERT INTO BAYIYPBO (KUNNR, ZACLYT, BODAT, ZLEADDATE, MATNR, ERFMG, ERFME, KDAUF, BODRM, BWART, ORG_TIP, UPD_DATE)
SELECT '120.02.301', '01', CURRENT_DATE - 10, CURRENT_DATE + 5, s.STOK_KOD_NO, 2, 'ADET', '4500090', 'AÇIK', 'STOK', 2, CURRENT_DATE - 1
FROM STOK s WHERE s.STOK_NO IN (161, 221)
  AND NOT EXISTS (SELECT 1 FROM BAYIYPBO b WHERE b.KUNNR = '120.02.301');
INSERT INTO BAYIYPSDRM (BAYI_KOD, ORG_TIP, TED_SIPNO, TED_SIRANO, TARIH, SIP_KOD, SIP_TIP, SIRA_NO, STOK_KOD, MIKTAR, BIRIM, INS_DATE)
SELECT '120.02.301', 2, '4500091', 10, CURRENT_DATE - 8, '000090', 'S', 10, s.STOK_KOD_NO, 3, 'ADET', CURRENT_DATE - 8
FROM STOK s WHERE s.STOK_NO = 222
  AND NOT EXISTS (SELECT 1 FROM BAYIYPSDRM b WHERE b.BAYI_KOD = '120.02.301');

-- A bus campaign for every dealer with its quotas, and one campaign row whose part is unknown.
INSERT INTO YPKAMP (KAMP_KOD, KAMP_ADI, ORG_TIP, BAYI_KOD, BAS_TRH, BIT_TRH)
VALUES ('KMP26OB1', 'Otobüs Bakım Kampanyası', 2, 'ZZ', CURRENT_DATE - 20, CURRENT_DATE + 40)
ON CONFLICT (KAMP_KOD) DO NOTHING;
INSERT INTO YPKAMPDET (KAMP_KOD, SIRA, TEXT1, STOK_ADI_TR, ONCEKI_FIYAT, SAT_FYT_TL, ISK_ORAN, ALIS, KAMP_FYT, KOTA, MODEL_NO, KDV)
SELECT 'KMP26OB1', s.STOK_NO, s.STOK_KOD_NO, left(s.STOK_ADI_TR, 45), s.SAT_FYT_TL2, round(CAST(s.SAT_FYT_TL2 * 0.85 AS numeric), 2), 25,
       round(CAST(s.SAT_FYT_TL2 * 0.85 * 0.75 AS numeric), 2), round(CAST(s.SAT_FYT_TL2 * 0.85 * 0.75 AS numeric), 2),
       5 + s.STOK_NO % 4 * 5, s.MODEL_NO2, s.KDV
FROM STOK s WHERE s.STOK_NO BETWEEN 211 AND 216
ON CONFLICT (KAMP_KOD, SIRA) DO NOTHING;
INSERT INTO YPKAMPDET (KAMP_KOD, SIRA, TEXT1, STOK_ADI_TR, ONCEKI_FIYAT, SAT_FYT_TL, ISK_ORAN, ALIS, KAMP_FYT, KOTA, KDV)
VALUES ('KMP26OB1', 999, 'TB9999999', 'TANIMSIZ KAMPANYA PARÇASI', 100, 85, 25, 63.75, 63.75, 10, 20),
       ('KMP26OB1', 1000, NULL, 'KAMPANYA NOTU: KOTALAR SİPARİŞ BAŞINADIR', NULL, NULL, NULL, NULL, NULL, 0, NULL)
ON CONFLICT (KAMP_KOD, SIRA) DO NOTHING;

-- Parts that may not be ordered for the bus organisation.
INSERT INTO YPBLOKAJ (STOK_KOD, ORG_TIP, ACIKLAMA)
SELECT s.STOK_KOD_NO, 2, 'Tedarik durdu' FROM STOK s WHERE s.STOK_NO IN (163, 202)
ON CONFLICT (STOK_KOD, ORG_TIP) DO NOTHING;

-- An earlier answer of the distributor for the parts of order 101.
INSERT INTO STOKMREQMULTI (BATCH_ID, BAYI_KOD, KOD, SIP, ADI, ORG_TIP, BILGI1, REQ_DATE, ACIKLAMA, CEVAP_DATE)
SELECT 0, '120.02.301', d.STOK_KODU, d.SIP_MIK, d.STOK_ADI, 'OB', '000101', clock_timestamp() - interval '2 days',
       CASE WHEN d.SIRA_NO = 20 THEN 'Merkezde yok' ELSE 'Merkezde mevcut' END, clock_timestamp() - interval '2 days'
FROM VERSIPDE d WHERE d.SIP_NO = 101
  AND NOT EXISTS (SELECT 1 FROM STOKMREQMULTI q WHERE q.BILGI1 = '000101');
