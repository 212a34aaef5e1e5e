-- schema: firm
-- Demo of the SMS account, the online calls of the dealers with answers, and the change
-- history of the demo packages and work orders.

-- The SMS account: password 'demo1234' scrambled with the default SMS start key. No gateway
-- address is set in the demo installation, so sending tells that the address is missing.
UPDATE FIRKIM SET SMSKULADI = 'norvasms', SMSSIFRE = '1EFDE8C446C4BEC2', SMS_BAYI = 'NRV01',
       SMS_ORIG1 = 'NORVA', SMS_ORIG2 = 'NORVASERVIS', SMS_ORIG3 = NULL, SMS_DEF_ORIG = 1
WHERE SMSKULADI IS NULL;

-- Calls in every status and kind, written as the dealers' program writes them, and answers
-- of headquarters and of the dealers.
INSERT INTO MESAJ (MSG_ID, MSG_INS_DATE, MSG_INS_USER, MSG_UPD_DATE, MSG_UPD_USER, MSG_TIP, MSG_STATU, MSG_BAYI,
                   MSG_PERSON, MSG_TEXT, MSG_REF, MSG_TAH_TRH, MSG_KAPA_TRH, MSG_KONU)
SELECT v.* FROM (VALUES
    (1, TIMESTAMP '2026-12-01 09:12', 'SERVIS1', NULL::timestamp, NULL::varchar, 1, 1, '0000600210', 'Mehmet Çağdaş',
     '2026000101 numaralı iş emrinde garanti onayı üç gündür bekliyor. Müşteri aracını almak istiyor.', NULL::integer,
     NULL::timestamp, NULL::timestamp, 'Garanti onayı bekliyor'),
    (2, TIMESTAMP '2026-12-03 14:40', 'DEPO', TIMESTAMP '2026-12-04 10:05', 'merkez', 2, 5, '0000600225', 'Ayşe Kılıç',
     'Acil sipariş verdiğimiz fren balatası hâlâ sevk edilmedi.', NULL, TIMESTAMP '2026-12-08 17:00', NULL,
     'Parça siparişi gecikti'),
    (3, TIMESTAMP '2026-11-20 08:30', 'SERVIS1', TIMESTAMP '2026-11-22 16:00', 'merkez', 1, 9, '0000600210', 'Mehmet Çağdaş',
     'Arıza kodu listesinde yeni modelin kodları görünmüyor.', NULL, TIMESTAMP '2026-11-21 12:00',
     TIMESTAMP '2026-11-22 16:00', 'Arıza kodları eksik'),
    (4, TIMESTAMP '2026-11-25 11:00', 'MUHASEBE', NULL, NULL, 0, 99, '0000600301', 'Oğuz Şahin',
     'Yanlışlıkla açıldı.', NULL, NULL, NULL, 'Deneme çağrısı'),
    (5, TIMESTAMP '2026-12-05 16:20', 'SATIS', NULL, NULL, 2, 1, '0000600318', 'İpek Öztürk',
     'Yeni kampanya broşürlerinin dijital kopyasını rica ederiz.', NULL, NULL, NULL, 'Kampanya broşürü'),
    (6, TIMESTAMP '2026-12-04 10:05', 'merkez', NULL, NULL, 10, 0, '0000600225', 'Merkez Destek',
     'Sipariş lojistik birimine iletildi, yarın sevk edilecek.', 2, NULL, NULL,
     'Sipariş lojistik birimine iletildi, yarın sevk edilecek.'),
    (7, TIMESTAMP '2026-12-04 15:30', 'DEPO', NULL, NULL, 11, 0, '0000600225', 'Ayşe Kılıç',
     'Teşekkürler, takip ediyoruz.', 2, NULL, NULL, 'Teşekkürler, takip ediyoruz.'),
    (8, TIMESTAMP '2026-11-22 16:00', 'merkez', NULL, NULL, 10, 0, '0000600210', 'Merkez Destek',
     'Kod listesi güncellendi, programı yeniden başlatınız.', 3, NULL, NULL, 'Kod listesi güncellendi')
) AS v
WHERE NOT EXISTS (SELECT 1 FROM MESAJ);

-- The change-log tables of packages and work orders, as the database-update module makes
-- them, with a short history of the demo records.
CREATE TABLE IF NOT EXISTS CLOG_IPAKET (
    LOG_STATE smallint, LOG_DATE timestamp(3), LOG_USER varchar(32),
    IPNO double precision, ADI varchar(50), MODEL varchar(15), MODEL_VARYANT varchar(25), KM integer,
    KAMP_KOD varchar(15), AKTIF smallint, PARTUT double precision, ISCTUT double precision,
    KDV_ORAN double precision, KDV_TUTAR double precision, TUTAR double precision, KAMP_FYT double precision
);
INSERT INTO CLOG_IPAKET (LOG_STATE, LOG_DATE, LOG_USER, IPNO, ADI, MODEL, MODEL_VARYANT, KM, KAMP_KOD, AKTIF, PARTUT,
                         ISCTUT, KDV_ORAN, KDV_TUTAR, TUTAR, KAMP_FYT)
SELECT 0, p.TARIH, 'admin', p.IPNO, p.ADI, p.MODEL, p.MODEL_VARYANT, p.KM, p.KAMP_KOD, 1, p.PARTUT, p.ISCTUT,
       p.KDV_ORAN, p.KDV_TUTAR, p.TUTAR, p.KAMP_FYT
FROM IPAKET p
WHERE NOT EXISTS (SELECT 1 FROM CLOG_IPAKET);
INSERT INTO CLOG_IPAKET (LOG_STATE, LOG_DATE, LOG_USER, IPNO, ADI, MODEL, KM, KAMP_KOD, AKTIF, PARTUT, ISCTUT, KDV_ORAN,
                         KDV_TUTAR, TUTAR, KAMP_FYT)
SELECT v.* FROM (VALUES
    (1, TIMESTAMP '2026-02-10 09:30', 'ayse', 1001::double precision, 'CITY 10.000 KM PERİYODİK BAKIM', 'CITY', 10000,
     'CTY-10', 1::smallint, 1250.0, 480.0, 20.0, 346.0, 2076.0, NULL::double precision),
    (1, TIMESTAMP '2026-06-01 14:00', 'mehmet', 1001, 'CITY 10.000 KM PERİYODİK BAKIM', 'CITY', 10000, 'CTY-10', 1,
     1320.5, 500.0, 20.0, 364.1, 2184.6, NULL),
    (2, TIMESTAMP '2026-07-15 08:45', 'admin', 1006, 'HEDİYE BAKIM CITY 10.000', 'CITY', 10000, 'HB-CTY-10', 0, 0.0,
     0.0, 20.0, 0.0, 0.0, 0.0)
) AS v
WHERE NOT EXISTS (SELECT 1 FROM CLOG_IPAKET WHERE LOG_STATE <> 0);

CREATE TABLE IF NOT EXISTS CLOG_ISEMRI (
    LOG_STATE smallint, LOG_DATE timestamp(3), LOG_USER varchar(32),
    IS_EMRI_NO varchar(11), IS_ENO varchar(7), ARAC_GIRIS_TRH timestamp(3), TAHMINI_TES_TRH timestamp(3),
    KAPANDI varchar(1), CARI_KOD varchar(11), PLAKA_NO varchar(15), SASI_NO varchar(25), DEPO_YAP varchar(1)
);
CREATE TABLE IF NOT EXISTS CLOG_ISEAYRIN (
    LOG_STATE smallint, LOG_DATE timestamp(3), LOG_USER varchar(32),
    ISEMRI_NO varchar(11), STOK_KOD_NO varchar(25), YEDEK_P_ADI varchar(50), KDV double precision,
    TESLIM_MIKTAR double precision, STOK_FIYATI double precision
);
CREATE TABLE IF NOT EXISTS CLOG_ISCILIK (
    LOG_STATE smallint, LOG_DATE timestamp(3), LOG_USER varchar(32),
    ISEMRI_NO varchar(11), ARIZA_KODU varchar(15), ARIZA_ADI varchar(50), A_T varchar(1), QTY double precision,
    SURE double precision, KDV double precision, ISCILIK_B_FIYATI double precision, TOPLAM double precision,
    FIILISURE double precision, EXP varchar(1), ONARAN_KISI varchar(30), BOLUM_KODU varchar(5), ARIZA varchar(100)
);
INSERT INTO CLOG_ISEMRI (LOG_STATE, LOG_DATE, LOG_USER, IS_EMRI_NO, IS_ENO, ARAC_GIRIS_TRH, TAHMINI_TES_TRH, KAPANDI,
                         CARI_KOD, PLAKA_NO, SASI_NO, DEPO_YAP)
SELECT s.LOG_STATE, TIMESTAMP '2026-04-01 08:30' + (k.n * interval '1 day') + s.LAG, s.USR, k.IS_EMRI_NO,
       right(k.IS_EMRI_NO, 6), TIMESTAMP '2026-04-01 08:30' + k.n * interval '1 day',
       TIMESTAMP '2026-04-02 17:00' + k.n * interval '1 day', s.KAPANDI, 'C' || right(k.IS_EMRI_NO, 4), k.PLAKA_NO,
       k.SASI_NO, 'H'
FROM (SELECT d.*, row_number() OVER (ORDER BY d.IS_EMRI_NO, d.BAYI_KOD) AS n FROM DEMO_VEHICLE_KEYS d
      WHERE d.BAYI_KOD IN ('0000600210', '0000600225')) k
CROSS JOIN (VALUES (0, interval '0', 'servis1', 'H'), (1, interval '3 hours', 'servis1', 'H'),
                   (1, interval '1 day 8 hours', 'servis2', 'E')) AS s (LOG_STATE, LAG, USR, KAPANDI)
WHERE NOT EXISTS (SELECT 1 FROM CLOG_ISEMRI);
INSERT INTO CLOG_ISEAYRIN (LOG_STATE, LOG_DATE, LOG_USER, ISEMRI_NO, STOK_KOD_NO, YEDEK_P_ADI, KDV, TESLIM_MIKTAR,
                           STOK_FIYATI)
SELECT p.LOG_STATE, TIMESTAMP '2026-04-01 10:00' + (k.n * interval '1 day') + p.LAG, 'servis1', k.IS_EMRI_NO, p.KOD,
       p.ADI, 20, p.MIKTAR, p.FIYAT
FROM (SELECT d.*, row_number() OVER (ORDER BY d.IS_EMRI_NO, d.BAYI_KOD) AS n FROM DEMO_VEHICLE_KEYS d
      WHERE d.BAYI_KOD IN ('0000600210', '0000600225')) k
CROSS JOIN (VALUES (0, interval '0', 'FLT-1001', 'YAĞ FİLTRESİ', 1.0, 185.0),
                   (0, interval '10 minutes', 'OIL-5W30', 'MOTOR YAĞI 5W30', 4.5, 240.0),
                   (1, interval '2 hours', 'OIL-5W30', 'MOTOR YAĞI 5W30', 5.0, 240.0)) AS p (LOG_STATE, LAG, KOD, ADI, MIKTAR, FIYAT)
WHERE k.n % 3 <> 0 AND NOT EXISTS (SELECT 1 FROM CLOG_ISEAYRIN);
INSERT INTO CLOG_ISCILIK (LOG_STATE, LOG_DATE, LOG_USER, ISEMRI_NO, ARIZA_KODU, ARIZA_ADI, A_T, QTY, SURE, KDV,
                          ISCILIK_B_FIYATI, TOPLAM, FIILISURE, EXP, ONARAN_KISI, BOLUM_KODU, ARIZA)
SELECT l.LOG_STATE, TIMESTAMP '2026-04-01 11:00' + (k.n * interval '1 day') + l.LAG, 'servis1', k.IS_EMRI_NO, l.KOD,
       l.ADI, 'A', 1, l.SURE, 20, 900, 900 * l.SURE, l.SURE, 'H', 'Usta Kemal', 'MEK', l.ARIZA
FROM (SELECT d.*, row_number() OVER (ORDER BY d.IS_EMRI_NO, d.BAYI_KOD) AS n FROM DEMO_VEHICLE_KEYS d
      WHERE d.BAYI_KOD IN ('0000600210', '0000600225')) k
CROSS JOIN (VALUES (0, interval '0', 'BKM10', 'PERİYODİK BAKIM', 1.2, 'Periyodik bakım yapıldı'),
                   (1, interval '1 hour', 'BKM10', 'PERİYODİK BAKIM', 1.5, 'Süre düzeltildi')) AS l (LOG_STATE, LAG, KOD, ADI, SURE, ARIZA)
WHERE k.n % 3 <> 0 AND NOT EXISTS (SELECT 1 FROM CLOG_ISCILIK);
