-- schema: firm
-- What the demo dealers' programs would have uploaded for the monthly service and parts report
-- and the QSR sheet: the weekly order item counts (SIPKALEM) of 2025 and 2026, the figures of
-- the QSR sheet with one month's values (November 2026) for the automotive dealers, the parts
-- follow-up figures of the SERRAP months, and the printed totals of the demo service invoices.

INSERT INTO SIPKALEM (BAYI, YIL, AY, HAFTA, SIPTAV, SIPSTK)
SELECT d.bayi, y.yil, m.ay, w.hafta, 40 + (m.ay * 3 + w.hafta * 7) % 25, 28 + (m.ay * 5 + w.hafta * 3) % 20
  FROM (VALUES ('0000600210'), ('0000600225'), ('0000600301'), ('0000600318'), ('0000600400')) AS d(bayi)
 CROSS JOIN (VALUES (2025), (2026)) AS y(yil)
 CROSS JOIN generate_series(1, 12) AS m(ay)
 CROSS JOIN generate_series(1, 4) AS w(hafta)
ON CONFLICT DO NOTHING;

UPDATE SERRAP SET IE_TIP_1 = COALESCE(IE_TIP_1, IE_MEK_ATL - 6), IE_TIP_2 = COALESCE(IE_TIP_2, IE_KB_ATL),
       IE_TIP_3 = COALESCE(IE_TIP_3, 4), IE_TIP_4 = COALESCE(IE_TIP_4, 2),
       IG_MEK_ATL = COALESCE(IG_MEK_ATL, round(CAST(IG_TPL * 0.6 AS numeric), 2)),
       IG_KB_ATL = COALESCE(IG_KB_ATL, round(CAST(IG_TPL * 0.25 AS numeric), 2)),
       IG_GAR = COALESCE(IG_GAR, round(CAST(IG_TPL * 0.15 AS numeric), 2)),
       PG_MEK_ATL = COALESCE(PG_MEK_ATL, round(CAST(PG_TPL * 0.5 AS numeric), 2)),
       PG_KB_ATL = COALESCE(PG_KB_ATL, round(CAST(PG_TPL * 0.2 AS numeric), 2)),
       PG_GAR = COALESCE(PG_GAR, round(CAST(PG_TPL * 0.1 AS numeric), 2)),
       PG_DIGER = COALESCE(PG_DIGER, round(CAST(PG_TPL * 0.15 AS numeric), 2)),
       PG_YAG = COALESCE(PG_YAG, round(CAST(PG_TPL * 0.05 AS numeric), 2)),
       YD_F2 = COALESCE(YD_F2, 3500 + 100 * AY),
       PA_ACIL = COALESCE(PA_ACIL, 42000 + 1500 * AY), PA_STOK = COALESCE(PA_STOK, 98000 + 2500 * AY),
       PA_DIGER = COALESCE(PA_DIGER, 6000 + 200 * AY), PA_TPL = COALESCE(PA_TPL, 146000 + 4200 * AY),
       YD_I1 = COALESCE(YD_I1, 35 + AY), YD_I2 = COALESCE(YD_I2, 120 + 2 * AY), YD_I3 = COALESCE(YD_I3, 155 + 3 * AY),
       YP_STK_KALEM = COALESCE(YP_STK_KALEM, 1800 + 10 * AY), BUL_STK_SIP = COALESCE(BUL_STK_SIP, 91.5),
       BUL_ACL_SIP = COALESCE(BUL_ACL_SIP, 86.25)
 WHERE BAYI IN ('0000600301', '0000600318', '0000600400', '0000600210');
INSERT INTO BAYILOG (BAYI, TARIH, KULLANICI, ISLEM, SONUC)
SELECT d.bayi, TIMESTAMP '2026-12-02 08:15', 'aktarim', 'ASRA', 'Tamam'
  FROM (VALUES ('0000600301'), ('0000600318'), ('0000600400'), ('0000600210')) AS d(bayi)
 WHERE NOT EXISTS (SELECT 1 FROM BAYILOG b WHERE b.BAYI = d.bayi AND b.ISLEM = 'ASRA');

-- The QSR figures: the first group is computed by the server, the second is typed in.
INSERT INTO BAYIOPERASYONTANIM (GRP_ID, VALUE_ID, KEY_ID, CAPTION, CAPTION_EN, GROUP_CAPTION, ORDER_NR, AKTIF, CALC_TYPE,
                                CALC_KEY, INPUT_TYPE, DESCRIPTION)
VALUES (1, 1, 101, 'Açılan iş emri sayısı', 'Work orders opened', 'Servis Hacmi', 1, 1, 1, 'IE_ADET', 1,
        'Ay içinde açılan, iptal edilmemiş iş emirleri'),
       (1, 2, 102, 'Servise gelen araç sayısı', 'Vehicles serviced', 'Servis Hacmi', 2, 1, 1, 'ARAC_ADET', 1, NULL),
       (1, 3, 103, 'Faturalı işçilik cirosu', 'Labour turnover', 'Servis Hacmi', 3, 1, 1, 'FAT_ISCILIK', 2, NULL),
       (1, 4, 104, 'Faturalı parça cirosu', 'Parts turnover', 'Servis Hacmi', 4, 1, 1, 'FAT_PARCA', 2, NULL),
       (2, 1, 201, 'Servis danışmanı sayısı', 'Service advisors', 'Kapasite', 5, 1, 0, NULL, 1, NULL),
       (2, 2, 202, 'Ortalama randevu bekleme (gün)', 'Appointment lead time (days)', 'Kapasite', 6, 1, 0, NULL, 2, NULL),
       (2, 3, 203, 'Son müşteri memnuniyeti ölçümü', 'Last satisfaction survey', 'Kalite', 7, 1, 0, NULL, 3, NULL),
       (2, 4, 204, 'Atölye açılış saati', 'Workshop opening time', 'Kapasite', 8, 1, 0, NULL, 4, NULL),
       (2, 5, 205, 'Hafta sonu servis var mı', 'Weekend service', 'Kapasite', 9, 1, 0, NULL, 5, NULL),
       (2, 6, 206, 'Bayi notu', 'Dealer note', 'Kalite', 10, 1, 0, NULL, 0, 'Serbest sayısal not')
ON CONFLICT DO NOTHING;
INSERT INTO BAYIOPERASYONDEGER (BAYI, YIL, AY, GRP_ID, VALUE_ID, DEGER, UPD_DATE, UPD_USER)
SELECT d.bayi, 2026, 11, v.grp, v.val, v.deger * d.f, TIMESTAMP '2026-12-03 10:00', 'demo'
  FROM (VALUES ('0000600210', 1.0), ('0000600225', 1.0), ('0000600400', 1.0)) AS d(bayi, f)
 CROSS JOIN (VALUES (1, 1, 64.0), (1, 2, 58.0), (1, 3, 184500.0), (1, 4, 246300.0), (2, 1, 3.0), (2, 2, 2.5),
                    (2, 3, 46310.0), (2, 4, 0.354166666667), (2, 5, 1.0), (2, 6, 7.0)) AS v(grp, val, deger)
ON CONFLICT DO NOTHING;

-- The printed totals of the demo service invoices, from their lines.
UPDATE SERFAT F SET GAR_TUTAR = round(CAST(T.GAR AS numeric), 2), BRUT_TUTAR = round(CAST(T.NET + T.ISK AS numeric), 2),
       ISK_TUTAR = round(CAST(T.ISK AS numeric), 2), TOP_TUTAR = round(CAST(T.NET AS numeric), 2),
       KDV_TUTAR = round(CAST(T.NET * 0.2 AS numeric), 2), NET_TUTAR = round(CAST(T.NET * 1.2 AS numeric), 2)
  FROM (SELECT D.BAYI_KOD, D.SATIS_NO, D.FYILI, SUM(COALESCE(D.GER_TUT, 0)) AS NET, SUM(COALESCE(D.ISK_TUT, 0)) AS ISK,
               SUM(CASE WHEN D.GARANTI_TIP = 'G' THEN COALESCE(D.GER_TUT, 0) ELSE 0 END) AS GAR
          FROM SERFATDT D GROUP BY D.BAYI_KOD, D.SATIS_NO, D.FYILI) T
 WHERE T.BAYI_KOD = F.BAYI_KOD AND T.SATIS_NO = F.SATIS_NO AND T.FYILI = F.FYILI AND F.TOP_TUTAR IS NULL;
