-- schema: firm
-- Parts orders of the demo dealers as headquarters follows them: one order in every state of
-- the interface, as the dealers' transfer wrote them and the ERP answered them, with the ERP's
-- messages, documents and document lines.
--   YPB-260101, YPA-260102  new (0)                    YPB-260103  erroneous (2), with messages
--   YPA-260104  accepted, no ERP order yet (1)         YPB-260105  accepted with its ERP order (1)
--   YPB-260106  invoiced (3), documents and lines      YPA-260107  cancelled at headquarters (4)
--   YPB-260108  technical campaign, to approve (9)     YPB-260109  query (10)
--   YPA-260110  query answered (11)

INSERT INTO BAYIYPSP (BAYI_KOD, SIP_KOD, BAYI_SIPNO, SIP_NO, SIP_TIP, TARIH, INS_DATE, SIRA_NO, STOK_KOD, MIKTAR,
                      SAP_SIPNO, STATU, SON_SATIR, ACIKLAMA, TED_STATU, ODE_TIP, SEVK_YERI, ORG_TIP, AKTARILDI,
                      ONAY_USER, ONAY_DATE, CARI_KOD, ISEMRINO, PLAKANO, MUSTERI_ADI)
SELECT o.bayi, o.sip, o.no, o.no, o.tip, CURRENT_DATE - o.gun,
       clock_timestamp() - make_interval(days => o.gun, hours => o.saat), k,
       CASE WHEN o.org = 1 THEN 'NMA' || lpad((o.base + k)::text, 6, '0') ELSE 'TB' || lpad((150 + o.base + k)::text, 7, '0') END,
       k + (o.no % 3), o.sap, o.statu, CASE WHEN k = 3 THEN 1 ELSE 0 END,
       CASE WHEN o.statu = 2 AND k = 1 THEN 'Ödeme tipi bayi için tanımlı değil'
            WHEN o.statu = 11 AND k = 2 THEN 'Paket adedine yuvarlandı' END,
       CASE WHEN o.statu IN (1, 3, 11) THEN CASE WHEN k = 2 THEN '2' ELSE '1' END END,
       o.ode, o.bayi, o.org, CASE WHEN o.statu IN (1, 3) THEN 1 ELSE 0 END,
       CASE WHEN o.statu = 4 THEN 3 END, CASE WHEN o.statu = 4 THEN clock_timestamp() - interval '1 day' END,
       CASE WHEN o.tip = 'K' THEN '120.' || right(o.bayi, 6) END,
       CASE WHEN o.tip = 'K' THEN 'IE26-' || o.no END, CASE WHEN o.tip = 'K' THEN '16 AB 108' END,
       CASE WHEN o.tip = 'K' THEN 'ÖZTÜRK TURİZM A.Ş.' END
FROM (VALUES ('0000600301', 'YPB-260101', 260101, 'S', 2, 0, NULL, 0, 1, '0030', 1),
             ('0000600210', 'YPA-260102', 260102, 'A', 1, 0, NULL, 0, 2, '0000', 4),
             ('0000600318', 'YPB-260103', 260103, 'S', 2, 2, NULL, 1, 5, '0060', 7),
             ('0000600225', 'YPA-260104', 260104, 'S', 1, 1, '2100104', 2, 3, '0030', 10),
             ('0000600301', 'YPB-260105', 260105, 'S', 2, 1, '2100105', 4, 0, '0030', 13),
             ('0000600400', 'YPB-260106', 260106, 'A', 2, 3, '2100106', 8, 6, '0000', 16),
             ('0000600210', 'YPA-260107', 260107, 'S', 1, 4, NULL, 3, 2, '0030', 19),
             ('0000600318', 'YPB-260108', 260108, 'K', 2, 9, NULL, 0, 5, '0030', 22),
             ('0000600301', 'YPB-260109', 260109, 'S', 2, 10, NULL, 0, 8, '0030', 25),
             ('0000600400', 'YPA-260110', 260110, 'S', 1, 11, '2100110', 1, 4, '0060', 28))
     o(bayi, sip, no, tip, org, statu, sap, gun, saat, ode, base)
CROSS JOIN generate_series(1, 3) k
WHERE NOT EXISTS (SELECT 1 FROM BAYIYPSP p WHERE p.BAYI_KOD = o.bayi AND p.SIP_KOD = o.sip);

-- The ERP's messages: the refusal of the erroneous order, the acceptance of the others.
INSERT INTO LOG_BAYIYPSP (BAYI_KOD, SIP_KOD, SIP_NO, TARIH, MES_NO, MES_ID, MES_0, MES_1)
SELECT v.bayi, v.sip, v.no, clock_timestamp() - make_interval(hours => v.saat), v.mno, v.mid, v.m0, v.m1
FROM (VALUES ('0000600318', 'YPB-260103', 260103, 20, 1, 101, 'Sipariş alındı', NULL),
             ('0000600318', 'YPB-260103', 260103, 19, 2, 312, 'Ödeme tipi 0060 bu bayi için tanımlı değil', 'Siparişi düzeltip yeniden gönderiniz'),
             ('0000600318', 'YPB-260103', 260103, 19, 3, 318, 'TB0000156 parçası satışa kapalı', NULL),
             ('0000600225', 'YPA-260104', 260104, 40, 1, 101, 'Sipariş alındı', 'Teklif 2100104 oluşturuldu'),
             ('0000600301', 'YPB-260105', 260105, 90, 1, 101, 'Sipariş alındı', 'Teklif 2100105 oluşturuldu'),
             ('0000600400', 'YPB-260106', 260106, 180, 1, 101, 'Sipariş alındı', 'Teklif 2100106 oluşturuldu'),
             ('0000600400', 'YPA-260110', 260110, 26, 1, 205, 'Sorgu cevaplandı', 'Miktarlar paket adedine yuvarlandı'))
     v(bayi, sip, no, saat, mno, mid, m0, m1)
WHERE NOT EXISTS (SELECT 1 FROM LOG_BAYIYPSP l WHERE l.BAYI_KOD = v.bayi AND l.SIP_KOD = v.sip);

-- The ERP's documents: the order created from the quotation ('C'), delivery, goods issue, invoice.
INSERT INTO BAYIYPSS (BAYI_KOD, SAP_SIPNO, BELGE_TIP, BELGE_NO, BELGE_SIRA, TARIH, STATU, BAYI_SIPNO, SAP_SIRANO)
SELECT v.bayi, v.sap, v.tip, v.belge, 10, clock_timestamp() - make_interval(days => v.gun), 'C', v.sip, 10
FROM (VALUES ('0000600301', '2100105', 'YPB-260105', 'C', '4500105', 3),
             ('0000600400', '2100106', 'YPB-260106', 'C', '4500106', 7),
             ('0000600400', '2100106', 'YPB-260106', 'J', '8000106', 6),
             ('0000600400', '2100106', 'YPB-260106', 'R', '4900106', 6),
             ('0000600400', '2100106', 'YPB-260106', 'M', '9000106', 5))
     v(bayi, sap, sip, tip, belge, gun)
WHERE NOT EXISTS (SELECT 1 FROM BAYIYPSS s WHERE s.BAYI_KOD = v.bayi AND s.BAYI_SIPNO = v.sip AND s.BELGE_TIP = v.tip);

-- The invoice and dispatch lines of the invoiced order.
INSERT INTO BAYIYPSPB (TES_NO, TES_SIRA, FAT_NO, FAT_SIRA, FAT_MNO, SIP_NO, SIP_SIRA, TEK_NO, SIP_NEDEN, STOK_KOD, FIYAT,
                       FIYAT_DVZ, MIKTAR, BIRIM, TARIH, SAAT, KAYIT_TRH, MUS_SIP, MUS_TES, MUS_ODE, ORG_TIP, STATU, STATU_2)
SELECT '8000106', k * 10, '9000106', k * 10, 'NVA2026000106', '4500106', k * 10, '2100106', 'ACL',
       p.STOK_KOD, 150 + k * 35.5, 'TRY', p.MIKTAR, 'ADET', CURRENT_DATE - 5, clock_timestamp() - interval '5 days',
       CURRENT_DATE - 6, '0000600400', '0000600400', '0000600400', 2, 1, 1
FROM BAYIYPSP p CROSS JOIN LATERAL (SELECT p.SIRA_NO AS k) x
WHERE p.BAYI_KOD = '0000600400' AND p.SIP_KOD = 'YPB-260106'
  AND NOT EXISTS (SELECT 1 FROM BAYIYPSPB b WHERE b.TEK_NO = '2100106');
