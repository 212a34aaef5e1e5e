-- schema: firm
-- Demo users of every kind, with bcrypt-hashed demo passwords (the clear demo passwords
-- are listed in the README). The demo policy keeps the defaults but lets passwords not
-- expire, so the demo logins keep working on any day.
INSERT INTO PWPOLICY (PP_ID, INS_DATE, INS_USER, AKTIF, PP_TANIM, PP_MIN_LEN, PP_MAX_LEN, PP_MIN_LCASE,
                      PP_MIN_UCASE, PP_MIN_NUMBER, PP_MIN_SPECIAL, PP_HIST_KONTROL, PP_EXPIRE_DAY,
                      PP_EXPIRE_REM_DAY, PP_LOCK_WHEN_EXPIRE)
VALUES (1, clock_timestamp(), 'admin', 1, 'Demo şifre politikası', 8, 32, 3, 3, 2, 0, 4, 0, 10, 1)
ON CONFLICT (PP_ID) DO NOTHING;

-- One row per demo user: the administrator, a supervisor, a plain user and two users bound
-- to one organisation.
INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, PW_HASH, SUPERVIZOR, PERSONEL_KOD, ORG_TIP, AKTIF, PW_MUST_CHANGE,
    PW_CH_DATE, BEYAN, ALIS, SATIS, AL_SIP, IS_EMRI, VER_SIP, DISPOZ, ARAC_AL, ARAC_SAT, STOK, CARI, MALIYET,
    CLAIM, PDI, SER_STOK, SEPO_STOK, EXPER, PERSONEL, FRTFCT, DIAL_UP, PARAM, FAT_TANIM, FRT_FIYAT,
    STOK_FIYAT, DOVIZ_KUR, IE_AKTAR, DIGER01, DIGER02, DIGER03, DIGER04, DIGER05, DIGER06, DIGER07,
    DIGER08, DIGER09, DIGER10, DIGER11, DIGER12, DIGER13, DIGER14, DIGER15, DIGER16, DIGER17, DIGER18,
    DIGER19, DIGER20, DIGER21, CLAIM_GRP, CL_LIMIT_OO, CL_LIMIT_SO, KAMP_GRP, DIGER22)
-- Administrator: every right.
SELECT 'admin', 'Sistem Yöneticisi', FN_PW_HASH('YONetim26'), 'A', NULL, 3, 1, 0, clock_timestamp(),
    'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y',
    'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y',
    'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'Y', 'O',
    'O', 'Y', 'Y', 'E', 'E', 'E', 'Y', 'T', 'Y', 'T', 'Y',
    'T', 'Y', 'O', '*', 100000, 500000, '*', 'Y'
UNION ALL
-- Supervisor: wide rights, mostly read on the money side.
SELECT 'ayse.kaya', 'Ayşe Kaya', FN_PW_HASH('SUPerv26'), 'S', NULL, 3, 1, 0, clock_timestamp(),
    'O', 'O', 'Y', 'O', 'Y', 'O', 'O', 'O', 'O', 'O', 'O', 'O',
    'Y', 'O', 'O', 'O', 'O', 'Y', 'O', 'H', 'O', 'O', 'O',
    'O', 'O', 'H', 'O', 'O', 'H', 'O', 'O', 'H', 'O',
    'O', 'O', 'H', 'H', 'E', 'H', 'O', 'A', 'H', 'O', 'O',
    'S', 'O', 'N', 'WPESUDMT', 20000, 0, 'S', 'O'
UNION ALL
-- Plain user: workshop and warranty reading, no parts, no sales.
SELECT 'mehmet.demir', 'Mehmet Demir', FN_PW_HASH('KULlan26'), 'K', NULL, 3, 1, 0, clock_timestamp(),
    'H', 'H', 'H', 'H', 'Y', 'H', 'H', 'O', 'H', 'H', 'H', 'H',
    'O', 'H', 'H', 'H', 'H', 'H', 'O', 'H', 'H', 'H', 'H',
    'H', 'H', 'H', 'H', 'H', 'H', 'O', 'H', 'H', 'O',
    'H', 'H', 'H', 'H', 'H', 'H', 'H', 'H', 'H', 'O', 'H',
    'H', 'H', 'H', 'WPESUDMT', 0, 0, '', 'H'
UNION ALL
-- Users bound to one organisation: automotive (1) and bus (2), with the same rights.
SELECT u.LOGIN_NAME, u.USER_NAME, FN_PW_HASH(u.PW), 'K', NULL, u.ORG_TIP, 1, 0, clock_timestamp(),
    'O', 'O', 'O', 'O', 'O', 'O', 'O', 'Y', 'Y', 'O', 'O', 'O',
    'O', 'O', 'O', 'O', 'O', 'O', 'O', 'H', 'O', 'O', 'O',
    'O', 'O', 'H', 'O', 'O', 'O', 'O', 'Y', 'H', 'O',
    'O', 'O', 'H', 'H', 'H', 'H', 'Y', 'H', 'H', 'O', 'O',
    'T', 'O', 'H', '*', 0, 0, 'S', 'O'
FROM (VALUES ('zeynep.arslan', 'Zeynep Arslan', 'OTOmot26', 1::smallint),
             ('burak.celik', 'Burak Çelik', 'OTObus26', 2::smallint)) AS u (LOGIN_NAME, USER_NAME, PW, ORG_TIP)
ON CONFLICT (LOGIN_NAME) DO NOTHING;

-- Each demo user signs in to the server with his demo password, as long as it is still his
-- password (a run of the installer does not undo a change).
SELECT FN_SET_USER_ROLE_PASSWORD(r.LOGIN_NAME, d.PW)
  FROM (VALUES ('admin', 'YONetim26'), ('ayse.kaya', 'SUPerv26'), ('mehmet.demir', 'KULlan26'),
               ('zeynep.arslan', 'OTOmot26'), ('burak.celik', 'OTObus26')) AS d (LOGIN_NAME, PW)
  JOIN RIGHTS r ON r.LOGIN_NAME = d.LOGIN_NAME AND FN_PW_MATCH(d.PW, r.PW_HASH);
