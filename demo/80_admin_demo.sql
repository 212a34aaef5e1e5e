-- schema: firm
-- Demo rows of the administration forms: attachments of the demo messages, trainings and
-- work orders, the parameter lists, dealer messages of every style with the dealers' read
-- log, and version-log entries. Every block is guarded, so running the file again adds nothing.

-- Two trainings that the attachments and the duty list refer to.
INSERT INTO EGITIM (EGIT_ID, IS_ACTIVE, EGIT_KOD, EGIT_AD, ORG_TIP) VALUES
    (9101, 1, 'SRV-DAN', 'Servis Danışmanlığı Temel Eğitimi', 3),
    (9102, 1, 'YV-GUV', 'Yüksek Voltaj Güvenliği', 1)
ON CONFLICT DO NOTHING;

-- Attachments: message documents (module 0), training documents (105), consent forms of work
-- orders (111, dealer code + '/' + work-order number).
INSERT INTO BINDOC (DOC_DESC, DOC_NAME, DOC_GRP, DOC_BIN, DOC_USER, DOC_REF_ID, DOC_REF_ID2, DOC_SUBGRP)
SELECT v.d, v.n, v.g, convert_to(v.body, 'UTF8'), 'NORVA/Sistem Yöneticisi', v.r, v.r2, NULL
FROM (VALUES
    ('Kampanya duyurusu', 'kampanya_duyurusu.txt', 0, 'Aralık ayı bakım kampanyası: işçilikte %20 indirim.', 0::double precision, NULL::varchar),
    ('Yeni fiyat listesi', 'fiyat_listesi_2027.txt', 0, 'Yedek parça fiyatları 1 Ocak 2027 tarihinden itibaren geçerlidir.', 0, NULL),
    ('Eğitim programı', 'servis_danismanligi_program.txt', 105, 'Gün 1: Müşteri karşılama. Gün 2: İş emri açılışı.', 9101, NULL),
    ('Güvenlik yönergesi', 'yuksek_voltaj_yonerge.txt', 105, 'Yüksek voltaj bileşenlerinde çalışmadan önce sistemi devre dışı bırakınız.', 9102, NULL)
) AS v(d, n, g, body, r, r2)
WHERE NOT EXISTS (SELECT 1 FROM BINDOC b WHERE b.DOC_GRP = v.g AND b.DOC_NAME = v.n);

INSERT INTO BINDOC (DOC_DESC, DOC_NAME, DOC_GRP, DOC_BIN, DOC_USER, DOC_REF_ID2)
SELECT 'KVKK onay formu', 'kvkk_onay_' || k.IS_EMRI_NO || '.txt', 111,
       convert_to('Kişisel verilerin işlenmesine onay veriyorum. İş emri ' || k.IS_EMRI_NO, 'UTF8'),
       'NORVA/Sistem Yöneticisi', k.BAYI_KOD || '/' || k.IS_EMRI_NO
FROM DEMO_VEHICLE_KEYS k
WHERE k.IS_EMRI_NO IN ('2026000101', '2026000201', '2026000301')
  AND NOT EXISTS (SELECT 1 FROM BINDOC b WHERE b.DOC_GRP = 111 AND b.DOC_REF_ID2 = k.BAYI_KOD || '/' || k.IS_EMRI_NO);

-- Parameter lists of the menu kinds (running numbers are handed out by the server).
INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, NUM1)
SELECT v.b, 2027, v.m, '_SSH_HEDEF', v.h FROM (VALUES ('0000600210', 1, 1250000.0), ('0000600210', 2, 1300000.0),
                                                       ('0000600225', 1, 980000.0)) v(b, m, h)
WHERE NOT EXISTS (SELECT 1 FROM PARAMLIST p WHERE p.KEY3 = '_SSH_HEDEF' AND p.BAYI = v.b AND p.KEY1 = 2027 AND p.KEY2 = v.m);
INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3)
SELECT 'ZZ', -1, 1000001, v.p FROM (VALUES ('NX-10021'), ('NX-55010')) v(p)
WHERE NOT EXISTS (SELECT 1 FROM PARAMLIST p WHERE p.KEY2 = 1000001 AND p.KEY3 = v.p);
INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1, TEXT2, NUM1)
SELECT 'ZZ', NULL, -1, '_BIRIM_DONUSUM', v.s, v.t, v.k FROM (VALUES ('KOLİ', 'ADET', 12.0), ('LT', 'ML', 1000.0)) v(s, t, k)
WHERE NOT EXISTS (SELECT 1 FROM PARAMLIST p WHERE p.KEY3 = '_BIRIM_DONUSUM' AND p.TEXT1 = v.s);
INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1, TEXT2, NUM1)
SELECT 'ZZ', NULL, -1, '_FILO_MUSTERI', v.c, v.n, 1 FROM (VALUES ('120.10.001', 'ANADOLU LOJİSTİK A.Ş.'), ('120.10.002', 'EGE KİRALAMA LTD.')) v(c, n)
WHERE NOT EXISTS (SELECT 1 FROM PARAMLIST p WHERE p.KEY3 = '_FILO_MUSTERI' AND p.TEXT1 = v.c);
INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1)
SELECT 'ZZ', NULL, v.o, '_ALIM_HEDEF_HARIC', v.p FROM (VALUES (1, 'NX-90001'), (2, 'BX-70002')) v(o, p)
WHERE NOT EXISTS (SELECT 1 FROM PARAMLIST p WHERE p.KEY3 = '_ALIM_HEDEF_HARIC' AND p.TEXT1 = v.p);
INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1, TEXT2, NUM1)
SELECT v.b, NULL, 2, '_SERVIS_FILO', v.t, v.n, 1
FROM (VALUES ('ZZ', '1234567890', 'ULUDAĞ TURİZM'), ('0000600301', '9876543210', 'BURSA ŞEHİR HATLARI')) v(b, t, n)
WHERE NOT EXISTS (SELECT 1 FROM PARAMLIST p WHERE p.KEY3 = '_SERVIS_FILO' AND p.TEXT1 = v.t);
INSERT INTO EGITIMGOR (GOREV_ID, EGIT_ID) VALUES (1, 9101), (2, 9101), (3, 9102) ON CONFLICT DO NOTHING;

-- Dealer messages of every style; the first two carry the message documents.
INSERT INTO BAYIMSG (MSG_BAYI, MSG_USR, MSG_TIP, MSG_KONU, MSG_TEXT, MSG_BDATE, MSG_EDATE, MSG_LOGDATE, MSG_PERS_ID,
                     MSG_CINS, MSG_DOC1, MSG_LINK)
SELECT v.b, v.u, v.t, v.k, v.m, TIMESTAMP '2026-12-01', TIMESTAMP '2027-01-31', TIMESTAMP '2026-12-01 09:00' + v.c * INTERVAL '1 hour',
       (SELECT min(PERS_ID) FROM PERSONEL), v.c,
       (SELECT min(ROW_ID) FROM BINDOC d WHERE d.DOC_GRP = 0 AND d.DOC_NAME = v.doc), v.l
FROM (VALUES
    ('_ALL_USERS_', '_ALL_USERS_', 99, 'Bakım kampanyası', 'Aralık ayı boyunca işçilikte %20 indirim uygulanacaktır.', 0, 'kampanya_duyurusu.txt', NULL),
    ('_ALL_USERS_', '_ALL_USERS_', 2, 'Fiyat listesi', 'Yeni yedek parça fiyat listesi ektedir.', 1, 'fiyat_listesi_2027.txt', NULL),
    ('0000600210', '_ALL_USERS_', 1, 'Garanti dosyaları', 'Eksik garanti dosyalarınızı hafta sonuna kadar tamamlayınız.', 2, NULL, NULL),
    ('_ALL_USERS_', '_ALL_USERS_', 99, 'Sistem bakımı', 'Cumartesi 22:00-24:00 arası sistem bakımı yapılacaktır.', 3, NULL, NULL),
    ('0000600301', 'SERVIS1', 1, 'Eğitim daveti', 'Yüksek voltaj güvenliği eğitimine davetlisiniz.', 4, NULL, 'https://egitim.example/yv'),
    ('_ALL_USERS_', '_ALL_USERS_', 2, 'Eski duyuru', 'Kasım kampanyası sona erdi.', 100, NULL, NULL),
    ('_ALL_USERS_', '_ALL_USERS_', 99, 'Eski ana ekran duyurusu', 'Yıl sonu sayımı tamamlandı.', 103, NULL, NULL)
) AS v(b, u, t, k, m, c, doc, l)
WHERE NOT EXISTS (SELECT 1 FROM BAYIMSG x WHERE x.MSG_KONU = v.k);

INSERT INTO BAYIMSGLOG (MSG_ID, BAYI_KOD, KULLANICI, TARIH)
SELECT m.MSG_ID, v.b, v.u, TIMESTAMP '2026-12-02 08:30' + v.h * INTERVAL '37 minutes'
FROM BAYIMSG m
JOIN (VALUES ('Bakım kampanyası', '0000600210', 'SERVIS1', 1), ('Bakım kampanyası', '0000600225', 'DANISMAN2', 2),
             ('Fiyat listesi', '0000600210', 'YEDEKPARCA', 3), ('Sistem bakımı', '0000600301', 'SERVIS1', 4),
             ('Eğitim daveti', '0000600301', 'SERVIS1', 5)) v(k, b, u, h) ON v.k = m.MSG_KONU
WHERE NOT EXISTS (SELECT 1 FROM BAYIMSGLOG l WHERE l.MSG_ID = m.MSG_ID AND l.BAYI_KOD = v.b AND l.KULLANICI = v.u);

-- Version log.
INSERT INTO VERSIONLOG (INS_DATE, INS_USER, VER_MODUL, VER_NO, VER_DATE, VER_CAPTION, VER_EXPL, VER_LINK, VER_STATU)
SELECT v.d, 'Sistem Yöneticisi', v.m, v.n, v.d, v.c, v.e, NULL, v.s
FROM (VALUES
    (TIMESTAMP '2026-10-01', 100, '6.0.0.0', 'Yeni sürüm', 'Merkez programının yeni sürümü yayınlandı.', 0),
    (TIMESTAMP '2026-11-15', 1, '6.0.0.1', 'Servis iş emri düzeltmeleri', 'İş emri kapanışında görülen hata giderildi.', 1),
    (TIMESTAMP '2026-12-10', 99, '6.0.0.2', 'Döküman ekleri', 'Döküman eklerinde resimler küçültülerek saklanır.', 2)
) AS v(d, m, n, c, e, s)
WHERE NOT EXISTS (SELECT 1 FROM VERSIONLOG x WHERE x.VER_NO = v.n);
