-- schema: firm
-- Extended-warranty control forms as the dealers send them: the form KONTFORMM, the check list
-- of control points KONTNOKTA (group headings have KN_GRUP 0) and the answers KONTFORMD.
-- Other subsystems made KONTFORMM with a few columns already; every column is added on its own.
CREATE TABLE IF NOT EXISTS KONTFORMM (
    KF_ID           integer PRIMARY KEY,
    KF_SASE         varchar(30),
    KF_STATU        smallint,
    KF_TARIH        timestamp(3),
    KF_USER         varchar(30),
    KF_BAYI         varchar(11),
    KF_CARI         varchar(11),
    KF_MOTOR        varchar(50),
    KF_PLAKA        varchar(15),
    KF_KM           double precision,
    KF_MODEL_KOD    varchar(15),
    KF_MODEL_YIL    smallint,
    KF_GRNBASTRH    timestamp(3),
    KF_GRNBITTRH    timestamp(3),
    KF_GRNBITKMTRH  timestamp(3),
    KF_GARANTI      smallint,
    KF_STATU_TRH    timestamp(3),
    KF_STATU_KISI   smallint,
    KF_KONTROL_EDEN varchar(11),
    KF_FIRMA_ADI1   varchar(50),
    KF_YETKILI_AD   varchar(50),
    KF_TEL_1        varchar(17),
    KF_TEL_3        varchar(17),
    KF_KONBASTRH    timestamp(3),
    KF_KONBITTRH    timestamp(3),
    KF_UZGRNBAS     timestamp(3),
    KF_UZGRNBIT     timestamp(3),
    KF_NOTLAR1      text,
    KF_NOTLAR2      text,
    KF_READ         smallint,
    KF_SMS          smallint DEFAULT 0,
    KF_SMS_TRH      timestamp(3)
);
CREATE INDEX IF NOT EXISTS KONTFORMM_SASE ON KONTFORMM (KF_SASE);

CREATE TABLE IF NOT EXISTS KONTNOKTA (
    KN_ID    integer PRIMARY KEY,
    KN_SIRA  smallint,
    KN_GRUP  integer DEFAULT 0,
    KN_METIN varchar(255)
);

CREATE TABLE IF NOT EXISTS KONTFORMD (
    KF_NO    integer NOT NULL,
    KN_NO    integer NOT NULL,
    KN_DEGER smallint DEFAULT 0,
    KN_BILGI varchar(255),
    PRIMARY KEY (KF_NO, KN_NO)
);

-- Work-order figures of a chassis for the control form list, one row per chassis:
--   IE_ADET   every work order of the chassis;
--   BAK_ADET  maintenance work orders (IE_TIP 'U', 'B' or 'E') that entered on or after the
--             maintenance start (KF_KONBASTRH) of the chassis's latest control form that has
--             one; a chassis whose forms have no start yet counts all of its maintenance orders;
--   SONKM     the highest kilometre reading among its work orders.
DROP VIEW IF EXISTS VW_UZATGRN_KONTROL;
CREATE VIEW VW_UZATGRN_KONTROL AS
SELECT E.SASI_NO,
       count(*) AS IE_ADET,
       count(*) FILTER (WHERE E.IE_TIP IN ('U', 'B', 'E')
                          AND E.ARAC_GIRIS_TRH >= COALESCE(S.BASTRH, TIMESTAMP '1899-12-30')) AS BAK_ADET,
       max(E.KM) AS SONKM
FROM ISEMRI E
LEFT JOIN (SELECT DISTINCT ON (KF_SASE) KF_SASE, KF_KONBASTRH AS BASTRH
           FROM KONTFORMM WHERE KF_KONBASTRH IS NOT NULL AND COALESCE(KF_STATU, 0) <> 0
           ORDER BY KF_SASE, KF_ID DESC) S ON S.KF_SASE = E.SASI_NO
WHERE E.SASI_NO IS NOT NULL
GROUP BY E.SASI_NO;

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('KONTFORMD', 'KONTFORMM');
