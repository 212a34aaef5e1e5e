-- schema: firm
-- Devices and special tools: the headquarters catalogue CIHAZAPARAT (kinds 1 'Aparat',
-- 4 'Cihaz', 6 'Ekipman') and the dealers' reported possession BAYICIHAZ (uploaded by the
-- dealers, read only here). A new catalogue item takes CA_ID and its kind's CA_SIRANO from the
-- counters 'CIHAZAPARAT' and 'CIHAZAPARAT_<kind>' of NUMARATOR under their row locks, never
-- below the largest value stored, so items added at the same moment get distinct numbers.
-- Items are never removed: deleting sets CA_STATUS 1.
CREATE TABLE IF NOT EXISTS CIHAZAPARAT (
    CA_ID        integer PRIMARY KEY,
    CA_TIP       smallint NOT NULL CONSTRAINT CIHAZAPARAT_TIP CHECK (CA_TIP IN (1, 4, 6)),
    CA_SIRANO    smallint NOT NULL,
    CA_KOD1      varchar(30),
    CA_KOD2      varchar(30),
    CA_KOD3      varchar(30),
    CA_KOD4      varchar(30),
    CA_AD1       varchar(150),
    CA_AD2       varchar(150),
    CA_ADET      smallint,
    CA_FIYAT     double precision,
    CA_ACIKLAMA  varchar(255),
    CA_GRUP1     varchar(50),
    CA_GRUP2     varchar(50),
    CA_GRUP3     varchar(50),
    CA_MARKA     varchar(50),
    CA_MODEL     varchar(50),
    CA_UPD_DATE  timestamp(3),
    CA_STATUS    smallint NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS CIHAZAPARAT_TIP_SIRA ON CIHAZAPARAT (CA_TIP, CA_SIRANO);

CREATE TABLE IF NOT EXISTS BAYICIHAZ (
    BAYI_KOD     varchar(11) NOT NULL,
    CA_ID        integer NOT NULL,
    CA_VARYOK    smallint,
    CA_VARADET   smallint,
    CA_BILGI     varchar(255),
    CA_MARKA     varchar(50),
    CA_MODEL     varchar(50),
    CA_BAYI_UPD  timestamp(3),
    CA_BAYI_USR  varchar(32),
    CA_INS_DATE  timestamp(3),
    PRIMARY KEY (BAYI_KOD, CA_ID)
);
CREATE INDEX IF NOT EXISTS BAYICIHAZ_CA_ID ON BAYICIHAZ (CA_ID);

-- The next CA_ID (kind null) or the next CA_SIRANO of a kind, above the largest stored. Runs
-- as the numbering's guard, the only writer of the counters, and reads the maximum itself.
DROP FUNCTION IF EXISTS FN_CIHAZAPARAT_SAYAC(varchar, integer);
CREATE OR REPLACE FUNCTION FN_CIHAZAPARAT_SAYAC(P_TIP smallint) RETURNS integer
LANGUAGE sql AS $$
    SELECT CASE WHEN P_TIP IS NULL
                THEN NEXT_NUMBER_ABOVE('CIHAZAPARAT', (SELECT COALESCE(max(CA_ID), 0) FROM CIHAZAPARAT))
                ELSE NEXT_NUMBER_ABOVE('CIHAZAPARAT_' || P_TIP,
                                       (SELECT COALESCE(max(CA_SIRANO), 0) FROM CIHAZAPARAT WHERE CA_TIP = P_TIP))
           END;
$$;
CALL SP_OWN_NUMBERING('FN_CIHAZAPARAT_SAYAC(smallint)', 'CIHAZAPARAT');

CREATE OR REPLACE FUNCTION FN_CIHAZAPARAT_NUMARA() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.CA_ID := FN_CIHAZAPARAT_SAYAC(NULL);
    NEW.CA_SIRANO := FN_CIHAZAPARAT_SAYAC(NEW.CA_TIP);
    NEW.CA_STATUS := COALESCE(NEW.CA_STATUS, 0);
    RETURN NEW;
END;
$$;
DROP TRIGGER IF EXISTS CIHAZAPARAT_NUMARA ON CIHAZAPARAT;
CREATE TRIGGER CIHAZAPARAT_NUMARA BEFORE INSERT ON CIHAZAPARAT FOR EACH ROW EXECUTE FUNCTION FN_CIHAZAPARAT_NUMARA();

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('CIHAZAPARAT');
