-- schema: firm
-- Fleet sales documents as three demo dealers sent them: offers, orders and proformas in the
-- states open, approved, dealer-approved, closed (a sale and a lost sale), revised and
-- rejected, with vehicle rows priced from circular 1, premiums, RTF subject and additional
-- texts with Turkish letters, and the dealers' invoiced sales the cumulative count reads.

INSERT INTO MODELFYT (MODEL_KOD, MARKA, MODEL_ADI, SAT_FYT, ORG_TIP, KDV, OTV, MASRAF, ALIS_FYT, AKTIF)
SELECT v.k, v.m, v.a, v.f, v.o, 20, v.otv, 0, v.f * 0.85, 1
FROM (VALUES ('CITY15', 'NORVA', 'City 1.5 Comfort', 1250000.0, 1, 45.0), ('CARGO20', 'NORVA', 'Cargo 2.0 Van', 1480000.0, 1, 15.0),
             ('TOUR13', 'VELTA', 'Tourline 13m', 9800000.0, 2, 1.0)) v(k, m, a, f, o, otv)
WHERE NOT EXISTS (SELECT 1 FROM MODELFYT x WHERE x.MODEL_KOD = v.k);
UPDATE MODEL SET OTV = CASE ARC_MODEL_KODU WHEN 'CITY15' THEN 45 WHEN 'CARGO20' THEN 15 ELSE 1 END
WHERE ARC_MODEL_KODU IN ('CITY15', 'CARGO20', 'TOUR13') AND OTV IS NULL;

INSERT INTO SATISTEKM (TEK_ID, TEK_TIP, TEK_BAYI, TEK_INS_DATE, TEK_INS_USER, TEK_UPD_DATE, TEK_UPD_USER, TEK_STATU, TEK_STATU_DATE,
                       TEK_STATU_USER, TEK_STATU_BILGI, TEK_GECER_TRH, TEK_KONU, TEK_EK, TEK_REF, TEK_REF_TEK, TEK_ODEMETIP,
                       TEK_TOPLAM, TEK_BRUT, TEK_ARATOPLAM, TEK_KDVTOPLAM, TEK_DOVIZ, TEK_CAPRAZKUR, TEK_TUTAR, TEK_KAP_TUT,
                       TEK_TEMINATLAR, TEK_PROFORMA, TEK_KOMISYON, TEK_KAPATMA_KOD, TEK_KAYIP_KOD, TEK_KAYIP_KOD2, TEK_KAYIP_SATTRH,
                       TEK_KAYIP_MARKA, TEK_FATURA_TRH, TEK_ORG, TEK_MUS_ID, TEK_MUS_AD1, TEK_MUS_AD2, TEK_MUS_KISI, TEK_MUS_ADRES1,
                       TEK_MUS_SEMT, TEK_MUS_IL, TEK_MUS_TEL1, TEK_MUS_TEL3, TEK_MUS_EMAIL, TEK_MUS_VD, TEK_MUS_VNO, TEK_PRO_ID,
                       TEK_PRO_ISK, TEK_EXTRA_ISK, TEK_SIR_ID)
SELECT v.id, v.tip, v.bayi, now()::timestamp - (v.gun || ' days')::interval, v.per, NULL, NULL, v.statu,
       CASE WHEN v.statu IN (2, 3, 9) THEN now()::timestamp - ((v.gun / 2) || ' days')::interval END, CASE WHEN v.statu IN (3, 9) THEN 7 END,
       v.bilgi, CASE WHEN v.statu IN (0, 1, 2, 3) OR v.tip = 1 THEN (now() + interval '30 days')::date::timestamp END,
       '{\rtf1\ansi\ansicpg1254\deff0\uc1{\fonttbl{\f0\fnil\fcharset162 Arial;}}\pard\ql{\f0\fs20\b ' || v.konu
           || '}\par\pard\ql{\f0\fs20 Filo ara\u231\''e7 talebiniz i\u231\''e7in haz\u305\''fdrlanan teklifimiz a\u351\''fea\u287\''f0\u305\''fddad\u305\''fdr.}\par}',
       '{\rtf1\ansi\ansicpg1254\deff0\uc1{\fonttbl{\f0\fnil\fcharset162 Arial;}}\pard\ql{\f0\fs20 Teklifimiz <TEK_GECER_TRH> tarihine kadar ge\u231\''e7erlidir.}\par'
           || '\pard\qc{\f0\fs20\i Sayg\u305\''fdlar\u305\''fdm\u305\''fdzla}\par}',
       v.ref, v.reftek, v.odeme, NULL, NULL, NULL, NULL, v.dvz, v.kur, NULL, v.kapora, v.teminat, 0, v.kom, v.kapat, v.kayip, NULL,
       CASE WHEN v.kapat = 5 THEN now()::date::timestamp - interval '3 days' END, CASE WHEN v.kapat = 5 THEN 'VELTA' END,
       CASE WHEN v.kapat = 3 THEN now()::date::timestamp - interval '2 days' END, 1, v.mus, v.ad1, v.ad2, v.kisi, v.adres, v.semt, v.il,
       '(232)461 3300', '(532)410 1200', 'satinalma@example.com', v.vd, v.vno, v.pro, v.isk, v.ek, 1
FROM (VALUES
    (9001, 1, '0000600210', 20, '001', 1, 'Ek iskonto talebi inceleniyor', 'ÇAĞDAŞ LOJİSTİK filo teklifi', NULL::int, 9001, 1, 'TL', 1.0, 0.0, '10010', 0, NULL::int, NULL::int, NULL::double precision, 'ÇAĞDAŞ LOJİSTİK A.Ş.', NULL, 'Şükrü Çağlar', 'Gaziemir Serbest Bölge', 'Gaziemir', 'İZMİR', 'Gaziemir', '3456789012', 70, 2.0, 1),
    (9002, 2, '0000600210', 15, '002', 3, 'Onaylandı', 'Sipariş', 9001, 9001, 2, 'TL', 1.0, 250000.0, '10000', 0, NULL, NULL, NULL, 'ÇAĞDAŞ LOJİSTİK A.Ş.', NULL, 'Şükrü Çağlar', 'Gaziemir Serbest Bölge', 'Gaziemir', 'İZMİR', 'Gaziemir', '3456789012', 70, 2.0, 0),
    (9003, 3, '0000600225', 12, NULL, 4, NULL, 'Proforma', NULL, 9003, 1, 'EUR', 0.028, 0.0, '00000', 0, NULL, NULL, NULL, 'IŞIK TAŞIMACILIK LTD. ŞTİ.', NULL, 'İlker Işık', 'Ostim OSB 1234. Cad.', 'Yenimahalle', 'ANKARA', 'Ostim', '4567890123', 10, 4.0, 0),
    (9004, 1, '0000600225', 40, NULL, 2, 'Satışa döndü', 'IŞIK TAŞIMACILIK servis aracı teklifi', NULL, 9004, 1, 'TL', 1.0, 0.0, '01000', 1, 3, NULL, NULL, 'IŞIK TAŞIMACILIK LTD. ŞTİ.', NULL, 'İlker Işık', 'Ostim OSB 1234. Cad.', 'Yenimahalle', 'ANKARA', 'Ostim', '4567890123', 20, 3.0, 0),
    (9005, 1, '0000600400', 35, NULL, 2, 'Rakibe kaybedildi', 'ULUDAĞ TURİZM minibüs teklifi', NULL, 9005, 1, 'TL', 1.0, 0.0, '00000', 0, 5, 2, 1, 'ULUDAĞ TURİZM A.Ş.', NULL, 'Gülşen Öztürk', 'Nilüfer Cad. 5', 'Nilüfer', 'BURSA', 'Nilüfer', '5678901234', 20, 3.0, 0),
    (9006, 1, '0000600400', 8, NULL, 5, 'Revize istendi', 'ULUDAĞ TURİZM revize teklif', NULL, 9005, 1, 'TL', 1.0, 0.0, '00000', 0, NULL, NULL, NULL, 'ULUDAĞ TURİZM A.Ş.', NULL, 'Gülşen Öztürk', 'Nilüfer Cad. 5', 'Nilüfer', 'BURSA', 'Nilüfer', '5678901234', 100, 3.5, 0),
    (9007, 1, '0000600210', 25, '001', 9, 'Fiyat uygun değil', 'ÖZGÜR KİRALAMA teklifi', NULL, 9007, 1, 'TL', 1.0, 0.0, '00000', 0, NULL, NULL, NULL, 'ÖZGÜR KİRALAMA A.Ş.', NULL, 'Ömer Güneş', 'Alsancak', 'Konak', 'İZMİR', 'Kordon', '6789012345', 130, 5.0, 1)
) v(id, tip, bayi, gun, per, statu, bilgi, konu, ref, reftek, odeme, dvz, kur, kapora, teminat, kom, kapat, kayip, mus, ad1, ad2, kisi,
    adres, semt, il, vd, vno, pro, isk, ek)
ON CONFLICT DO NOTHING;
UPDATE SATISTEKM SET TEK_KIRALAYAN_FIRMA = 'ÖZGÜR KİRALAMA A.Ş.' WHERE TEK_ID = 9007 AND TEK_KIRALAYAN_FIRMA IS NULL;
UPDATE SATISTEKM SET TEK_SABIT_FILO = '120.10.001' WHERE TEK_ID = 9003 AND TEK_SABIT_FILO IS NULL;

-- Vehicle rows with their amounts per vehicle, computed as the editor computes them.
INSERT INTO SATISTEKD (TEK_NO, SIRA_NO, ARAC_TIP, MODEL_KOD, MODEL_YIL, MODEL_FYT, EKIPMAN, EKIPMAN_FYT, BIRIM_FYT, MIKTAR,
                       TOPLAM_TUT, ISK_ORAN, ISK_TUTAR, ISK_ORANKABUL, KATKI_TUTAR, TOPLAM_ARA, ISKB_ORAN, ISKB_TUTAR, TOPLAM_NET,
                       OTV_ORAN, OTV_TUTAR, KDV_ORAN, KDV_TUTAR, MAL_BEDELI, ACIKLAMA, CEVAP, CHK_K01, CHK_P01, CHK_P02, CHK_P03,
                       CHK_P04, CHK_P05, CHK_P06, CHK_P07, CHK_P08, CHK_P09, ISKB_ORANKABUL, ISKB_TUTARKABUL, ISK_TUTARKABUL,
                       KATKI_TUTARKABUL, TOPLAM_NETKABUL, KDV_TUTARKABUL, OTV_TUTARKABUL, ATM_TUTAR)
SELECT a.tek, a.sira, 1, a.model, 2026, a.fyt, a.ekip, a.ekfyt, a.fyt + a.ekfyt, a.adet,
       a.fyt + a.ekfyt, a.isk, a.reel / 100 * (a.fyt + a.ekfyt), a.kabul, a.katki,
       (a.fyt + a.ekfyt) * (1 - a.reel / 100) - a.katki, a.iskb, a.iskb / 100 * ((a.fyt + a.ekfyt) * (1 - a.reel / 100) - a.katki),
       a.net, a.otv, a.otv / 100 * a.net, 20, (a.net - a.otv / 100 * a.net) * 20 / 100,
       a.net + a.otv / 100 * a.net + (a.net - a.otv / 100 * a.net) * 20 / 100,
       'Mevcut parkta 12 araç', NULL, 1, a.p1, 0, 0, a.p4, 0, 0, 0, 0, 0, a.iskb, a.iskb / 100 * a.net, a.reel / 100 * (a.fyt + a.ekfyt),
       a.katki, a.net, (a.net - a.otv / 100 * a.net) * 20 / 100, a.otv / 100 * a.net, 4500
FROM (SELECT b.*, CASE WHEN b.kabul > 0 THEN b.kabul ELSE b.isk END AS reel,
             ((b.fyt + b.ekfyt) * (1 - CASE WHEN b.kabul > 0 THEN b.kabul ELSE b.isk END / 100) - b.katki) * (1 - b.iskb / 100) AS net
      FROM (VALUES
          (9001, 1, 'CITY15', 1250000.0, 'Klima, Navigasyon', 35000.0, 3, 2.0, 0.0, 250.0, 1.0, 45.0, 1, 1),
          (9001, 2, 'CARGO20', 1480000.0, NULL, 0.0, 2, 2.0, 3.0, 250.0, 0.0, 15.0, 0, 0),
          (9002, 1, 'CITY15', 1250000.0, 'Klima', 20000.0, 3, 2.0, 2.5, 250.0, 1.0, 45.0, 1, 1),
          (9003, 1, 'CARGO20', 1480000.0, 'Raf Sistemi', 60000.0, 4, 4.0, 0.0, 250.0, 0.5, 15.0, 1, 0),
          (9004, 1, 'CITY15', 1250000.0, NULL, 0.0, 2, 3.0, 0.0, 250.0, 0.0, 45.0, 0, 0),
          (9005, 1, 'CARGO20', 1480000.0, NULL, 0.0, 5, 3.0, 0.0, 250.0, 0.0, 15.0, 0, 0),
          (9006, 1, 'CARGO20', 1480000.0, 'Yolcu Koltuğu', 40000.0, 5, 3.5, 4.0, 250.0, 0.0, 15.0, 1, 0),
          (9007, 1, 'CITY15', 1250000.0, NULL, 0.0, 10, 5.0, 0.0, 250.0, 0.0, 45.0, 1, 1)
      ) b(tek, sira, model, fyt, ekip, ekfyt, adet, isk, kabul, katki, iskb, otv, p1, p4)) a
ON CONFLICT DO NOTHING;

INSERT INTO SATISTEKPRIM (TEK_NO, TEK_SIRA, ARAC_NO, PRIM_ID, MODEL_KOD, TUTAR, BAYI_KOD)
SELECT d.TEK_NO, d.SIRA_NO, n, k, d.MODEL_KOD, COALESCE(p.PRIM_TUTAR, 0), m.TEK_BAYI
FROM SATISTEKD d JOIN SATISTEKM m ON m.TEK_ID = d.TEK_NO CROSS JOIN generate_series(1, 3) n CROSS JOIN (VALUES (1), (4)) k(k)
LEFT JOIN FIYATSIRKUPRIM p ON p.PSIR_ID = 1 AND p.PRIM_ID = k.k
WHERE d.TEK_NO = 9002 AND n <= d.MIKTAR AND ((k.k = 1 AND d.CHK_P01 = 1) OR (k.k = 4 AND d.CHK_P04 = 1))
ON CONFLICT DO NOTHING;

-- The customers' invoiced dealer sales since last year, for the cumulative procedures.
INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, ILI, VN) VALUES
    ('0000600210', 'F9001', 'ÇAĞDAŞ LOJİSTİK A.Ş.', 'İZMİR', '3456789012'),
    ('0000600400', 'F9005', 'ULUDAĞ TURİZM A.Ş.', 'BURSA', '5678901234')
ON CONFLICT DO NOTHING;
INSERT INTO BASATIS (BAYI, YIL, SATIS_NO, CARIKOD, TIP, FATARIH, FATIRSNO, MODEL_KOD, BRUTTUT, KDVTUT, NETTUT, BBS, TX_STATU)
SELECT v.bayi, extract(year FROM v.trh)::int, v.no, v.cari, 'F', v.trh, 'FF' || v.no, 'CITY15', 1000000, 200000, 1200000, v.bbs, 1
FROM (VALUES ('0000600210', 9101, 'F9001', date_trunc('year', now())::timestamp + interval '10 days', 'F'),
             ('0000600210', 9102, 'F9001', date_trunc('year', now())::timestamp + interval '20 days', 'K'),
             ('0000600210', 9103, 'F9001', date_trunc('year', now())::timestamp - interval '3 months', 'F'),
             ('0000600400', 9104, 'F9005', date_trunc('year', now())::timestamp - interval '2 months', 'F'),
             ('0000600400', 9105, 'F9005', date_trunc('year', now())::timestamp - interval '2 years', 'F')) v(bayi, no, cari, trh, bbs)
ON CONFLICT DO NOTHING;
