-- schema: firm
-- Order administration, labour prices, fault codes and the stored online answers of the
-- demo dealers (back orders, open orders and an account statement).

INSERT INTO SIPTIP (SIPTIP_KOD, SIPTIP_AD, SIPTIP_ISKA, SIPTIP_ISKB, SIPTIP_ISKC, SIPTIP_ISKD, GUN1, GUN2, GUN3, GUN4, GUN5, GUN6, GUN7) VALUES
    ('S', 'Stok Siparişi', 10, 8, 5, 0, 1, 1, 1, 1, 1, 0, 0),
    ('A', 'Acil Sipariş', 5, 3, 0, 0, 1, 1, 1, 1, 1, 1, 0),
    ('K', 'Kampanya Siparişi', 15, 12, 10, 5, 1, 0, 1, 0, 1, 0, 0),
    ('T', 'Tavsiye Siparişi', 12, 10, 8, 0, 1, 0, 0, 0, 0, 0, 0),
    ('V', 'VOR Sipariş', 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1),
    ('C', 'Kritik / Core Stok', 8, 6, 4, 0, 0, 0, 0, 1, 0, 0, 0),
    ('I', 'İhale Satışı', 20, 18, 15, 10, 1, 1, 1, 1, 1, 0, 0),
    ('P', 'İskontosuz Sipariş', 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0)
ON CONFLICT (SIPTIP_KOD) DO NOTHING;

INSERT INTO SIPODE (SIPODE_KOD, SIPODE_AD, SIPODE_ISK1, SIPODE_ISK2, SIPODE_ISK3) VALUES
    ('0000', 'Peşin', 3, 0, 0), ('0030', '30 Gün Vadeli', 1.5, 0, 0), ('0060', '60 Gün Vadeli', 0, 0, 0),
    ('0090', '90 Gün Vadeli', 0, 0, 0)
ON CONFLICT (SIPODE_KOD) DO NOTHING;

INSERT INTO ISKORAN (ORG_TIP, BAYI_GRUP, YP_GRUP, SIP_TIP, ISK_ORAN, ONCELIK)
SELECT v.* FROM (VALUES (1, 'A', 'ELEK', 'S', 12.5, 1), (1, 'A', 'KAPORTA', 'S', 10.0, 2), (1, 'B', 'ELEK', 'A', 6.0, 1),
                        (1, 'B', 'KAPORTA', 'K', 15.0, 1), (1, 'C', 'ZZ', 'S', 5.0, 9)) v
WHERE NOT EXISTS (SELECT 1 FROM ISKORAN);

INSERT INTO RABAT (ORG_TIP, RABAT, SIP_TIP, ISK_ORAN, BAYI_KOD) VALUES
    (2, 'ZZ', 'S', 18, 'ZZ'), (2, 'ZZ', 'A', 8, 'ZZ'), (1, 'ZZ', 'S', 12, 'ZZ')
ON CONFLICT DO NOTHING;

-- Labour group prices per labour model and, for warranty and roadside assistance, per organisation.
INSERT INTO FRTFYT (ISC_MOD_KOD, GRUP_KOD, GRUP_AD, BR_FIYAT_TL, BR_FYT_USD) VALUES
    ('C1', 'M', 'Mekanik', 1450, 42), ('C1', 'K', 'Kaporta', 1600, 46), ('C1', 'B', 'Boya', 1750, 50),
    ('C2', 'M', 'Mekanik', 1500, 43), ('T1', 'M', 'Mekanik', 2100, 60), ('T1', 'K', 'Kaporta', 2300, 66),
    ('1', 'G', 'Garanti', 1300, 37), ('2', 'G', 'Garanti', 1900, 54), ('2', 'Y', 'Yol Yardımı', 2500, 71),
    ('T1', 'I', 'Diğer', 0, 0)
ON CONFLICT (ISC_MOD_KOD, GRUP_KOD) DO NOTHING;

INSERT INTO FRT (FRT_KODU, MODEL_KODU, FRT_ADI, FRT_ING_ADI, FRT_GRP_KODU, KBMY, FRT_ZAMAN, BIRIM_FIYAT_TL, BIRIM_FIYAT_DVZ, DOVIZ_KODU) VALUES
    ('M0101', 'C1', 'YAĞ VE FİLTRE DEĞİŞİMİ', 'OIL AND FILTER CHANGE', '01', 'M', 0.8, 1400, 40, 'USD'),
    ('M0102', 'C1', 'FREN BALATASI DEĞİŞİMİ', 'BRAKE PAD CHANGE', '01', 'M', 1.2, 1400, 40, 'USD'),
    ('K0201', 'C1', 'ÖN ÇAMURLUK DEĞİŞİMİ', 'FRONT FENDER CHANGE', '02', 'K', 2.5, 1550, 44, 'USD'),
    ('B0301', 'C1', 'KAPI BOYASI', 'DOOR PAINT', '03', 'B', 3.0, 1700, 48, 'USD'),
    ('M0101', 'C2', 'YAĞ VE FİLTRE DEĞİŞİMİ', 'OIL AND FILTER CHANGE', '01', 'M', 0.9, 1450, 41, 'USD'),
    ('M0501', 'T1', 'ŞANZIMAN YAĞI DEĞİŞİMİ', 'GEARBOX OIL CHANGE', '05', 'M', 1.5, 2000, 57, 'USD'),
    ('K0601', 'T1', 'ÖN TAMPON DEĞİŞİMİ', 'FRONT BUMPER CHANGE', '06', 'K', 3.5, 2200, 63, 'USD'),
    ('I0701', 'T1', 'KLİMA GAZI DOLUMU', 'AIR CONDITION REFILL', '07', 'I', 1.0, 1800, 51, 'USD'),
    ('G0001', '1', 'GARANTİ İŞÇİLİĞİ', 'WARRANTY LABOUR', '00', 'G', 1.0, 1250, 36, 'USD'),
    ('G0001', '2', 'GARANTİ İŞÇİLİĞİ', 'WARRANTY LABOUR', '00', 'G', 1.0, 1850, 53, 'USD')
ON CONFLICT (FRT_KODU, MODEL_KODU) DO NOTHING;

-- Fault codes by part, for the first parts of the demo catalogue.
INSERT INTO TARIZPAR (IZP_ARAC_TIPI, IZP_KODU, IZP_GRUP, IZP_MALZEME)
SELECT m.tip, 'A' || lpad((s.STOK_NO * 10 + m.n)::text, 5, '0'), m.grup, left(s.STOK_KOD_NO, 15)
FROM STOK s CROSS JOIN (VALUES ('CITY', 1, 'MEK'), ('TOURLINE', 2, 'ELK')) m(tip, n, grup)
WHERE s.STOK_NO <= 12
ON CONFLICT DO NOTHING;

-- Idle stock reported in the last days (besides the dealers' other stock).
INSERT INTO SERSTK (SER_KOD, STOK_KOD, MIKTAR, ATIL, UPTRH)
SELECT d.kod, s.STOK_KOD_NO, 2 + s.STOK_NO % 4, 'E', clock_timestamp() - make_interval(days => s.STOK_NO % 10)
FROM STOK s JOIN (VALUES ('0000600225', 1), ('0000600318', 2)) d(kod, org) ON (s.ORG_KOD & d.org) <> 0
WHERE s.STOK_NO % 7 = 3 AND s.STOK_NO <= 200
ON CONFLICT (SER_KOD, STOK_KOD) DO UPDATE SET ATIL = 'E', UPTRH = EXCLUDED.UPTRH;

-- The stored back orders of the bus dealer by organisation, and its open order lines.
INSERT INTO ERPDAMGA (KIND, ANAHTAR, ORG_TIP, UPD_DATE) VALUES
    ('BAYIYPBO', '0000600301', 'OB', CURRENT_DATE - 1), ('BAYIYPSDRM', '0000600301', 'OB', CURRENT_DATE - 1)
ON CONFLICT DO NOTHING;
INSERT INTO BAYIYPSDRM (BAYI_KOD, ORG_TIP, TED_SIPNO, TED_SIRANO, TARIH, SIP_KOD, SIP_TIP, SIRA_NO, STOK_KOD, MIKTAR, BIRIM,
                        INS_DATE, LAST_ITEM, SEVK_YERI, UPD_DATE)
SELECT '0000600301', 2, '46000' || n, n, CURRENT_DATE - n * 3, 'YP26' || lpad(n::text, 4, '0'), CASE WHEN n % 2 = 0 THEN 'S' ELSE 'A' END,
       1, 'TB' || lpad((150 + n)::text, 7, '0'), n + 1, 'ADET', CURRENT_DATE - n * 3, 0, 'BURSA DEPO', CURRENT_DATE - 1
FROM generate_series(1, 5) n
WHERE NOT EXISTS (SELECT 1 FROM BAYIYPSDRM o WHERE o.BAYI_KOD = '0000600301');

-- A stored account statement of two dealers (one answered request each).
DO $$
DECLARE
    d record;
    id bigint;
BEGIN
    FOR d IN SELECT * FROM (VALUES ('0000600210', 'OM'), ('0000600301', 'OB')) v(kod, org) LOOP
        IF NOT EXISTS (SELECT 1 FROM ERPREQ r WHERE r.REQ_TUR = 'EXTRE' AND r.ANAHTAR = d.kod) THEN
            INSERT INTO ERPREQ (REQ_TUR, ANAHTAR, RENK, ORG_TIP, REQ_DATE, CEVAP_DATE, BAS_TARIH, BIT_TARIH)
            VALUES ('EXTRE', d.kod, 'ZZ', d.org, CURRENT_DATE - 1, CURRENT_DATE - 1 + interval '20 seconds',
                    CURRENT_DATE - 31, CURRENT_DATE - 1)
            RETURNING REQ_ID INTO id;
            INSERT INTO BAYIEXTRE (REQ_ID, BAYI_KOD, BLDAT, BLART, BELNR, FAEDT, VBELN, SGTXT, SHKZG, WRSHB, WAERS, DMSHB,
                                   GSBER, JAMON, HKONT, KKBER, BUDAT, BUKRS, GJAHR)
            SELECT id, d.kod, CURRENT_DATE - 30 + n * 5, CASE WHEN n % 3 = 0 THEN 'DZ' ELSE 'RV' END, '14000' || lpad(n::text, 5, '0'),
                   CURRENT_DATE + 60 + n * 5, CASE WHEN n % 3 = 0 THEN NULL ELSE '90000' || lpad(n::text, 5, '0') END,
                   CASE WHEN n % 3 = 0 THEN 'Havale ile ödeme' ELSE 'Yedek parça faturası' END,
                   CASE WHEN n % 3 = 0 THEN 'H' ELSE 'S' END,
                   CASE WHEN n % 3 = 0 THEN -25000 ELSE 8000 + n * 1500 END, 'TRY',
                   CASE WHEN n % 3 = 0 THEN -25000 ELSE 8000 + n * 1500 END,
                   CASE WHEN d.org = 'OM' THEN '1000' ELSE '2000' END, to_char(CURRENT_DATE, 'YYYY/MM'), '1200001', '1000',
                   CURRENT_DATE - 30 + n * 5, '1000', EXTRACT(year FROM CURRENT_DATE)::smallint
            FROM generate_series(1, 6) n;
        END IF;
    END LOOP;
END $$;
