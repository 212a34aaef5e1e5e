-- schema: firm
-- Rules the movement records keep whoever writes them: the account movement's number from
-- the counter NEWCARI, one account movement per document (REF_NO with its kind), the
-- warehouse '100' when a line names none, TARIH today when a warehouse line has no date, and
-- AY/YIL taken from TARIH when not given. SP_DELETE_DOCUMENT_MOVES removes one document's
-- stock, warehouse and account movements together: all of them or, on any error, none.

CREATE TABLE IF NOT EXISTS CARIHRK (
    CARI_NO     double precision PRIMARY KEY,
    CARI_KOD    varchar(15),
    TARIH       timestamp,
    CRHRK_TUR   varchar(1),
    REF_NO      double precision,
    ACIKLAMA    varchar(80),
    BORC        double precision,
    ALACAK      double precision,
    AY          smallint,
    YIL         smallint,
    VADE_TRH    timestamp,
    ALACAK_USD  double precision,
    BORC_USD    double precision,
    TL_USDEGER  double precision,
    TL_KURDEGER double precision,
    DOVIZ_KODU  varchar(5),
    PARA_BAZ    varchar(1),
    BELGE_NO    varchar(10),
    ODE_KOD     varchar(5),
    ODENDI_MI   varchar(1),
    KAPANANTUT  double precision
);
CREATE INDEX IF NOT EXISTS CARIHRK_CARI ON CARIHRK (CARI_KOD);

-- Purchases (A), vehicle purchases (L) and sales (S): one account movement per document.
CREATE UNIQUE INDEX IF NOT EXISTS CARIHRK_BELGE ON CARIHRK (REF_NO, CRHRK_TUR) WHERE CRHRK_TUR IN ('A', 'L', 'S');

CREATE OR REPLACE FUNCTION TRG_CARIHRK_KURAL() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    -- The number always comes from the counter row, drawn under its row lock by the
    -- numbering's own procedure (the users cannot write the counter).
    NEW.CARI_NO := FN_NEXT_COUNTER('NEWCARI');
    IF NEW.TARIH IS NOT NULL THEN
        NEW.AY := COALESCE(NEW.AY, extract(month FROM NEW.TARIH));
        NEW.YIL := COALESCE(NEW.YIL, extract(year FROM NEW.TARIH));
    END IF;
    RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS CARIHRK_KURAL ON CARIHRK;
CREATE TRIGGER CARIHRK_KURAL BEFORE INSERT ON CARIHRK FOR EACH ROW EXECUTE FUNCTION TRG_CARIHRK_KURAL();

CREATE OR REPLACE FUNCTION TRG_DEPOHRK_KURAL() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF COALESCE(NEW.DEPO_KODU, '') = '' THEN NEW.DEPO_KODU := '100'; END IF;
    IF NEW.TARIH IS NULL THEN NEW.TARIH := CAST(CURRENT_DATE AS timestamp); END IF;
    NEW.AY := COALESCE(NEW.AY, extract(month FROM NEW.TARIH));
    NEW.YIL := COALESCE(NEW.YIL, extract(year FROM NEW.TARIH));
    RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS DEPOHRK_KURAL ON DEPOHRK;
CREATE TRIGGER DEPOHRK_KURAL BEFORE INSERT ON DEPOHRK FOR EACH ROW EXECUTE FUNCTION TRG_DEPOHRK_KURAL();

-- One document's movements: its stock rows (kind 'X' or 'G'), warehouse rows ('A' or 'S')
-- and account movement ('A', 'L' or 'S'); a null kind leaves that table alone. Returns the
-- number of rows removed.
CREATE OR REPLACE FUNCTION SP_DELETE_DOCUMENT_MOVES(P_NO double precision, P_STOK_TIP varchar, P_DEPO_TIP varchar,
                                                    P_CARI_TUR varchar)
RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    n integer := 0;
    k integer;
BEGIN
    IF P_STOK_TIP IS NOT NULL THEN
        DELETE FROM STOKHRK WHERE SATISNO = P_NO AND TIP = P_STOK_TIP;
        GET DIAGNOSTICS k = ROW_COUNT; n := n + k;
    END IF;
    IF P_DEPO_TIP IS NOT NULL THEN
        DELETE FROM DEPOHRK WHERE SATISNO = P_NO AND TIP = P_DEPO_TIP;
        GET DIAGNOSTICS k = ROW_COUNT; n := n + k;
    END IF;
    IF P_CARI_TUR IS NOT NULL THEN
        DELETE FROM CARIHRK WHERE REF_NO = P_NO AND CRHRK_TUR = P_CARI_TUR;
        GET DIAGNOSTICS k = ROW_COUNT; n := n + k;
    END IF;
    RETURN n;
END $$;

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('CARIHRK');
