-- schema: firm
-- After-service telephone reports of headquarters (TELRAP), one row per report. A new report
-- takes its number SNO from the counter 'TELRAP' of NUMARATOR under the counter row's lock,
-- never below the largest number stored, so reports saved at the same moment get distinct
-- numbers. Topic and flag columns hold 1 ticked, 0 not.
CREATE TABLE IF NOT EXISTS TELRAP (
    SNO           double precision PRIMARY KEY,
    BAYI_KOD      varchar(11),
    PERSON_KOD    varchar(11),
    AD_SOYAD      varchar(36),
    TELNO         varchar(17),
    GSM           varchar(17),
    EMAIL         varchar(80),
    ADRES         varchar(100),
    SEMT          varchar(30),
    ILI           varchar(30),
    CARI_KOD      varchar(11),
    ISEMRINO      varchar(11),
    IEKAPATRH     timestamp(3),
    ARATRH        timestamp(3),
    ARCG_ADSOY    varchar(36),
    GOR_ADSAY     varchar(36),
    PLAKA_NO      varchar(15),
    MODEL_KOD     varchar(15) NOT NULL,
    MYIL          smallint NOT NULL CONSTRAINT TELRAP_MYIL CHECK (MYIL BETWEEN 1950 AND 2150),
    ANKET_RAPNO   integer,
    ACIKLAMA      varchar(255),
    ULASILAMADI   smallint DEFAULT 0,
    SIKAYETCI     smallint DEFAULT 0,
    MTAKAPA       smallint DEFAULT 0,
    RANDEVU smallint DEFAULT 0, DETAY11 smallint DEFAULT 0, DETAY12 smallint DEFAULT 0, DETAY13 smallint DEFAULT 0,
    PERSON smallint DEFAULT 0, DETAY21 smallint DEFAULT 0, DETAY22 smallint DEFAULT 0, DETAY23 smallint DEFAULT 0,
    ISTTAMKALITE smallint DEFAULT 0, DETAY31 smallint DEFAULT 0, DETAY32 smallint DEFAULT 0, DETAY33 smallint DEFAULT 0,
    PARCA smallint DEFAULT 0, DETAY41 smallint DEFAULT 0, DETAY42 smallint DEFAULT 0, DETAY43 smallint DEFAULT 0,
    FIYAT smallint DEFAULT 0, DETAY51 smallint DEFAULT 0, DETAY52 smallint DEFAULT 0, DETAY53 smallint DEFAULT 0,
    ZAMANTES smallint DEFAULT 0, DETAY61 smallint DEFAULT 0, DETAY62 smallint DEFAULT 0, DETAY63 smallint DEFAULT 0,
    MUSDAVRAN smallint DEFAULT 0, DETAY71 smallint DEFAULT 0, DETAY72 smallint DEFAULT 0, DETAY73 smallint DEFAULT 0,
    URUN smallint DEFAULT 0, MOTOR smallint DEFAULT 0, ELKTRIK smallint DEFAULT 0, KAPORTA smallint DEFAULT 0,
    AKSESUAR smallint DEFAULT 0,
    GRNIYET smallint DEFAULT 0,
    DETAY81 smallint DEFAULT 0, DETAY82 smallint DEFAULT 0, DETAY83 smallint DEFAULT 0,
    DETAY91 smallint DEFAULT 0, DETAY92 smallint DEFAULT 0, DETAY93 smallint DEFAULT 0,
    MTAKFACIL smallint DEFAULT 0,
    MUSTAKIP varchar(30),
    MKATALAN smallint DEFAULT 0, DIGDEPT smallint DEFAULT 0, SANZMAN smallint DEFAULT 0, DIREKSIYON smallint DEFAULT 0,
    KLIMA smallint DEFAULT 0, SES smallint DEFAULT 0, LASTIK smallint DEFAULT 0, BOYA smallint DEFAULT 0
);
CREATE INDEX IF NOT EXISTS TELRAP_ARATRH ON TELRAP (ARATRH);

-- The next report number: the counter row is locked until the caller's transaction ends.
-- Runs as the numbering's guard, the only writer of the counters.
CREATE OR REPLACE FUNCTION FN_TELRAP_YENI_SNO() RETURNS double precision
LANGUAGE sql AS $$
    SELECT CAST(NEXT_NUMBER_ABOVE('TELRAP', CAST(COALESCE((SELECT max(SNO) FROM TELRAP), 0) AS integer))
                AS double precision);
$$;
CALL SP_OWN_NUMBERING('FN_TELRAP_YENI_SNO()', 'TELRAP');

CREATE OR REPLACE FUNCTION FN_TELRAP_SNO() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.SNO IS NULL OR NEW.SNO <= 0 THEN
        NEW.SNO := FN_TELRAP_YENI_SNO();
    END IF;
    RETURN NEW;
END;
$$;
DROP TRIGGER IF EXISTS TELRAP_SNO ON TELRAP;
CREATE TRIGGER TELRAP_SNO BEFORE INSERT ON TELRAP FOR EACH ROW EXECUTE FUNCTION FN_TELRAP_SNO();

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('TELRAP');
