-- schema: firm
-- What the service invoice statistics, the monthly service and parts report and the dealer
-- operation figures (QSR) read and write on the server beside the dealers' uploads: the line
-- weights PI, the weekly order item counts SIPKALEM, the month names AYLAR, the QSR figure
-- definitions and values with their three procedures.

-- The line weights of the invoice averages: one row per invoice line kind (SERFATDT.
-- PARCA_ISCILIK) that the averages count, P 1 for a part line, I 1 for a labour line. Parts
-- are 'P' (a part) and 'F' (the price difference of a part), labour is 'I'; lines of any
-- other kind (explanations, outside work) are left out of the averages and their totals.
-- A view, so its rows cannot drift.
CREATE OR REPLACE VIEW PI AS
SELECT CAST(w.P_I AS varchar(1)) AS P_I, CAST(w.P AS smallint) AS P, CAST(w.I AS smallint) AS I
FROM (VALUES ('P', 1, 0), ('F', 1, 0), ('I', 0, 1)) AS w(P_I, P, I);

-- The dealers' weekly order item counts (uploaded by the dealers): per dealer, year, month
-- and week the items the order proposal recommended (SIPTAV) and those ordered for stock
-- (SIPSTK).
CREATE TABLE IF NOT EXISTS SIPKALEM (
    BAYI   varchar(11) NOT NULL,
    YIL    smallint NOT NULL,
    AY     smallint NOT NULL,
    HAFTA  smallint NOT NULL,
    SIPTAV integer,
    SIPSTK integer,
    PRIMARY KEY (BAYI, YIL, AY, HAFTA)
);

-- One row per month, 1 to 12, with its Turkish name (a view, like AY1).
CREATE OR REPLACE VIEW AYLAR AS
SELECT CAST(m.AYNO AS smallint) AS AYNO, CAST(m.AYADI AS varchar(10)) AS AYADI
FROM (VALUES (1, 'Ocak'), (2, 'Şubat'), (3, 'Mart'), (4, 'Nisan'), (5, 'Mayıs'), (6, 'Haziran'), (7, 'Temmuz'),
             (8, 'Ağustos'), (9, 'Eylül'), (10, 'Ekim'), (11, 'Kasım'), (12, 'Aralık')) AS m(AYNO, AYADI);

-- The QSR figure definitions: a figure is VALUE_ID within group GRP_ID; KEY_ID is its number
-- on the sheet. CALC_TYPE 1: the server computes it (SP_PRE_BAYIOPERASYONRAPOR, by CALC_KEY);
-- anything else: typed in. INPUT_TYPE: 0 text, 1 whole number, 2 decimal, 3 date, 4 time,
-- 5 yes (1) / no (0). Inactive figures (AKTIF 0) are not listed.
CREATE TABLE IF NOT EXISTS BAYIOPERASYONTANIM (
    GRP_ID        integer NOT NULL,
    VALUE_ID      integer NOT NULL,
    KEY_ID        integer NOT NULL,
    CAPTION       varchar(44) NOT NULL,
    CAPTION_EN    varchar(100),
    GROUP_CAPTION varchar(100),
    ORDER_NR      integer,
    AKTIF         smallint NOT NULL DEFAULT 1,
    CALC_TYPE     integer,
    CALC_KEY      varchar(20),
    INPUT_TYPE    integer,
    DESCRIPTION   text,
    PRIMARY KEY (GRP_ID, VALUE_ID)
);

-- The QSR values: one per dealer, year, month and figure. A date is stored as days after
-- 30 December 1899, a time as the part of a day.
CREATE TABLE IF NOT EXISTS BAYIOPERASYONDEGER (
    BAYI     varchar(11) NOT NULL,
    YIL      integer NOT NULL,
    AY       integer NOT NULL,
    GRP_ID   integer NOT NULL,
    VALUE_ID integer NOT NULL,
    DEGER    double precision,
    UPD_DATE timestamp(3),
    UPD_USER varchar(32),
    PRIMARY KEY (BAYI, YIL, AY, GRP_ID, VALUE_ID)
);

-- SP_GET_BAYIOPERASYONRAPOR(dealer, year, month): the sheet: one row per dealer and active
-- figure, ordered by dealer code, ORDER_NR and KEY_ID, with the stored value of that month
-- (null when none). The dealers are the automotive ones (SERVISLR.ORG_TIP has bit 1); a
-- dealer code given lists that dealer only, an empty one every automotive dealer.
CREATE OR REPLACE FUNCTION SP_GET_BAYIOPERASYONRAPOR(P_BAYI varchar, P_YIL integer, P_AY integer)
RETURNS TABLE (KEY_ID integer, CAPTION varchar, DEGER double precision, BAYI varchar, SER_ADI2 varchar,
               GRP_ID integer, VALUE_ID integer, CAPTION_EN varchar, ORDER_NR integer, AKTIF smallint,
               GROUP_CAPTION varchar, CALC_TYPE integer, INPUT_TYPE integer, YIL integer, AY integer, DESCRIPTION text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN QUERY
    SELECT t.KEY_ID, CAST(t.CAPTION AS varchar), v.DEGER, CAST(s.SER_KOD AS varchar), CAST(s.SER_ADI2 AS varchar),
           t.GRP_ID, t.VALUE_ID, CAST(t.CAPTION_EN AS varchar), t.ORDER_NR, t.AKTIF, CAST(t.GROUP_CAPTION AS varchar),
           t.CALC_TYPE, t.INPUT_TYPE, P_YIL, P_AY, t.DESCRIPTION
    FROM SERVISLR s
    CROSS JOIN BAYIOPERASYONTANIM t
    LEFT JOIN BAYIOPERASYONDEGER v ON v.BAYI = s.SER_KOD AND v.YIL = P_YIL AND v.AY = P_AY
                                  AND v.GRP_ID = t.GRP_ID AND v.VALUE_ID = t.VALUE_ID
    WHERE t.AKTIF = 1 AND (COALESCE(s.ORG_TIP, 0) & 1) > 0
      AND (COALESCE(btrim(P_BAYI), '') = '' OR s.SER_KOD = btrim(P_BAYI))
    ORDER BY s.SER_KOD, t.ORDER_NR NULLS LAST, t.KEY_ID;
END $$;

-- SP_UPD_BAYIOPERASYONRAPOR(dealer, year, month, group, figure, value): stores one typed-in
-- value (null clears it) with the time and the session's user. Refused with an error: an
-- unknown or inactive figure, a computed one (CALC_TYPE 1), a month outside 1 to 12, and a
-- value that does not fit the figure's input type (1 and 5 whole numbers, 5 only 0 or 1,
-- 3 a date from 1900 to 2199, 4 a time of day from 0 up to one day).
CREATE OR REPLACE FUNCTION SP_UPD_BAYIOPERASYONRAPOR(P_BAYI varchar, P_YIL integer, P_AY integer, P_GRP_ID integer,
                                                     P_VALUE_ID integer, P_DEGER double precision)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    v_calc integer;
    v_input integer;
BEGIN
    SELECT t.CALC_TYPE, t.INPUT_TYPE INTO v_calc, v_input
    FROM BAYIOPERASYONTANIM t WHERE t.GRP_ID = P_GRP_ID AND t.VALUE_ID = P_VALUE_ID AND t.AKTIF = 1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'QSR: % / % tanımlı bir değer değil.', P_GRP_ID, P_VALUE_ID USING ERRCODE = '22023';
    END IF;
    IF v_calc = 1 THEN
        RAISE EXCEPTION 'QSR: % / % hesaplanan bir değer; elle değiştirilemez.', P_GRP_ID, P_VALUE_ID USING ERRCODE = '22023';
    END IF;
    IF COALESCE(btrim(P_BAYI), '') = '' OR P_YIL IS NULL OR P_AY IS NULL OR P_AY NOT BETWEEN 1 AND 12 THEN
        RAISE EXCEPTION 'QSR: bayi, yıl ve ay gerekli.' USING ERRCODE = '22023';
    END IF;
    IF P_DEGER IS NOT NULL THEN
        IF v_input IN (1, 5) AND P_DEGER <> trunc(P_DEGER) THEN
            RAISE EXCEPTION 'QSR: % tam sayı olmalı.', P_DEGER USING ERRCODE = '22023';
        END IF;
        IF v_input = 5 AND P_DEGER NOT IN (0, 1) THEN
            RAISE EXCEPTION 'QSR: değer Evet (1) ya da Hayır (0) olmalı.' USING ERRCODE = '22023';
        END IF;
        IF v_input = 3 AND (P_DEGER <> trunc(P_DEGER) OR P_DEGER < 2 OR P_DEGER > 109574) THEN
            RAISE EXCEPTION 'QSR: % geçerli bir tarih değil.', P_DEGER USING ERRCODE = '22023';
        END IF;
        IF v_input = 4 AND (P_DEGER < 0 OR P_DEGER >= 1) THEN
            RAISE EXCEPTION 'QSR: % geçerli bir saat değil.', P_DEGER USING ERRCODE = '22023';
        END IF;
    END IF;
    INSERT INTO BAYIOPERASYONDEGER (BAYI, YIL, AY, GRP_ID, VALUE_ID, DEGER, UPD_DATE, UPD_USER)
    VALUES (btrim(P_BAYI), P_YIL, P_AY, P_GRP_ID, P_VALUE_ID, P_DEGER, clock_timestamp(),
            left(COALESCE(FN_SESSION_LOGIN(), session_user::text), 32))
    ON CONFLICT (BAYI, YIL, AY, GRP_ID, VALUE_ID)
    DO UPDATE SET DEGER = EXCLUDED.DEGER, UPD_DATE = EXCLUDED.UPD_DATE, UPD_USER = EXCLUDED.UPD_USER;
    RETURN 1;
END $$;

-- SP_PRE_BAYIOPERASYONRAPOR(year, month): computes the month's computed figures (CALC_TYPE 1)
-- of every automotive dealer from what the dealers uploaded, by the figure's CALC_KEY:
--   IE_ADET     work orders entered in the month (ISEMRI.ARAC_GIRIS_TRH), cancelled ones aside
--   ARAC_ADET   distinct chassis of those work orders
--   FAT_ISCILIK net labour of the month's service invoices (SERFATDT kind 'I')
--   FAT_PARCA   net parts of the month's service invoices (kinds 'P' and 'F')
--   FAT_ADET    the month's service invoices
--   BANKO_SATIS counter-sale total of the month (BSATIS, SAT_TIP 'P', GER_TUT)
-- A figure with another key is left as it is. Returns the number of values written.
CREATE OR REPLACE FUNCTION SP_PRE_BAYIOPERASYONRAPOR(P_YIL integer, P_AY integer)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    v_from timestamp;
    v_to timestamp;
    v_count integer;
BEGIN
    IF P_YIL IS NULL OR P_AY IS NULL OR P_AY NOT BETWEEN 1 AND 12 THEN
        RAISE EXCEPTION 'QSR: yıl ve ay gerekli.' USING ERRCODE = '22023';
    END IF;
    v_from := make_timestamp(P_YIL, P_AY, 1, 0, 0, 0);
    v_to := v_from + interval '1 month';
    WITH dealer AS (SELECT s.SER_KOD FROM SERVISLR s WHERE (COALESCE(s.ORG_TIP, 0) & 1) > 0),
    ie AS (SELECT e.SERVIS_KOD, COUNT(*) AS IE_ADET, COUNT(DISTINCT e.SASI_NO) AS ARAC_ADET
           FROM ISEMRI e
           WHERE e.ARAC_GIRIS_TRH >= v_from AND e.ARAC_GIRIS_TRH < v_to AND COALESCE(e.IPTAL, 'H') <> 'E'
           GROUP BY e.SERVIS_KOD),
    fat AS (SELECT f.BAYI_KOD,
                   SUM(CASE WHEN d.PARCA_ISCILIK = 'I' THEN COALESCE(d.GER_TUT, 0) ELSE 0 END) AS ISC,
                   SUM(CASE WHEN d.PARCA_ISCILIK IN ('P', 'F') THEN COALESCE(d.GER_TUT, 0) ELSE 0 END) AS PARCA,
                   COUNT(DISTINCT f.SATIS_NO || '/' || f.FYILI) AS ADET
            FROM SERFAT f LEFT JOIN SERFATDT d ON d.BAYI_KOD = f.BAYI_KOD AND d.SATIS_NO = f.SATIS_NO AND d.FYILI = f.FYILI
            WHERE f.TARIH >= v_from AND f.TARIH < v_to
            GROUP BY f.BAYI_KOD),
    banko AS (SELECT b.BAYI, SUM(COALESCE(b.GER_TUT, 0)) AS TUTAR FROM BSATIS b
              WHERE b.SAT_TIP = 'P' AND b.FATARIH >= v_from AND b.FATARIH < v_to GROUP BY b.BAYI),
    vals AS (
        SELECT dl.SER_KOD AS BAYI, t.GRP_ID, t.VALUE_ID,
               CAST(CASE t.CALC_KEY WHEN 'IE_ADET' THEN COALESCE(ie.IE_ADET, 0)
                                    WHEN 'ARAC_ADET' THEN COALESCE(ie.ARAC_ADET, 0)
                                    WHEN 'FAT_ISCILIK' THEN round(CAST(COALESCE(fat.ISC, 0) AS numeric), 2)
                                    WHEN 'FAT_PARCA' THEN round(CAST(COALESCE(fat.PARCA, 0) AS numeric), 2)
                                    WHEN 'FAT_ADET' THEN COALESCE(fat.ADET, 0)
                                    WHEN 'BANKO_SATIS' THEN round(CAST(COALESCE(banko.TUTAR, 0) AS numeric), 2)
                    END AS double precision) AS DEGER
        FROM dealer dl
        CROSS JOIN BAYIOPERASYONTANIM t
        LEFT JOIN ie ON ie.SERVIS_KOD = dl.SER_KOD
        LEFT JOIN fat ON fat.BAYI_KOD = dl.SER_KOD
        LEFT JOIN banko ON banko.BAYI = dl.SER_KOD
        WHERE t.CALC_TYPE = 1 AND t.AKTIF = 1
          AND t.CALC_KEY IN ('IE_ADET', 'ARAC_ADET', 'FAT_ISCILIK', 'FAT_PARCA', 'FAT_ADET', 'BANKO_SATIS'))
    INSERT INTO BAYIOPERASYONDEGER (BAYI, YIL, AY, GRP_ID, VALUE_ID, DEGER, UPD_DATE, UPD_USER)
    SELECT vals.BAYI, P_YIL, P_AY, vals.GRP_ID, vals.VALUE_ID, vals.DEGER, clock_timestamp(),
           left(COALESCE(FN_SESSION_LOGIN(), session_user::text), 32)
    FROM vals
    ON CONFLICT (BAYI, YIL, AY, GRP_ID, VALUE_ID)
    DO UPDATE SET DEGER = EXCLUDED.DEGER, UPD_DATE = EXCLUDED.UPD_DATE, UPD_USER = EXCLUDED.UPD_USER;
    GET DIAGNOSTICS v_count = ROW_COUNT;
    RETURN v_count;
END $$;

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('BAYIOPERASYONDEGER');
