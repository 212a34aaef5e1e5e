-- schema: firm
-- The dealers' spare-part return requests (IADETALEP with its lines IADETALEPD), their
-- numbers, and the virtual purchase recorded when the end customer returned the parts.
--
-- The virtual purchase of a request is a parts purchase of the request's lines from its
-- dealer: one purchase number from the counter NEWALIS; per line a stock movement 'X' (the
-- parts leave the dealer's account: CIKMIK the quantity) and a warehouse movement 'A' (the
-- parts enter warehouse '100': GIRMIK the quantity); one account movement 'A' with the lines'
-- total as ALACAK, numbered from NEWCARI. IADESANALALIS ties the purchase to its request, so a
-- request has at most one, a request with one cannot be deleted, and removing it takes
-- exactly the rows of that purchase number. Recording and removing each run in one call.

CREATE TABLE IF NOT EXISTS IADETALEP (
    TALEP_NO        integer PRIMARY KEY,
    TALEP_BAYI      varchar(11),
    TALEP_TIP       smallint,
    TALEP_TRH       timestamp(3),
    TALEP_PERKOD    varchar(11),
    TALEP_BELGE     varchar(30),
    TALEP_BELGE_TRH timestamp(3),
    TALEP_BELGE_TIP varchar(1),
    TALEP_NEDEN     varchar(11),
    TALEP_ACIKLAMA  text,
    TALEP_CEVAP     text,
    TALEP_STATU     smallint,
    TALEP_STATU_TRH timestamp(3),
    TALEP_STATU_USR varchar(32),
    TALEP_CEVAP_PER integer,
    TALEP_CEVAP_TRH timestamp(3),
    ORG_TIP         smallint,
    TALEP_SASE_NO   varchar(30),
    TALEP_KM        double precision,
    TUTANAK_VARMI   varchar(1),
    CARI_KOD        varchar(11),
    FIRMA_ADI       varchar(45),
    FIRMA_ADI2      varchar(45),
    ADRES_1         varchar(45),
    ADRES_2         varchar(45),
    PK              varchar(8),
    SEMT            varchar(12),
    ILI             varchar(25),
    TEL1            varchar(17),
    TEL2            varchar(17),
    TEL3            varchar(17),
    EMAIL           varchar(80),
    TALEP_REF_NO    double precision,
    ALIS_BELGETIP   varchar(1),
    ALIS_BELGENO    varchar(25),
    ALIS_TRH        timestamp(3),
    SIP_NO          varchar(25),
    IADE_VAR        smallint DEFAULT 0,
    IADE_ALIS_NO    double precision,
    IADE_BELGE_NO   varchar(25),
    IADE_TRH        timestamp(3),
    IADE_STATU_PER  integer,
    IADE_STATU_TRH  timestamp(3)
);
CREATE INDEX IF NOT EXISTS IADETALEP_STATU ON IADETALEP (TALEP_STATU);

CREATE TABLE IF NOT EXISTS IADETALEPD (
    TALEP_NO      integer NOT NULL REFERENCES IADETALEP (TALEP_NO),
    TALEP_SIRA    integer NOT NULL,
    KALEM_TIP     varchar(1),
    KALEM_KOD     varchar(25),
    KALEM_AD      varchar(60),
    KALEM_MIKTAR  double precision,
    KALEM_FIYAT   double precision,
    REF_BELGE_TIP varchar(1),
    REF_BELGE_NO  varchar(25),
    REF_BELGE_TRH timestamp(3),
    KALEM_STATU   smallint,
    PRIMARY KEY (TALEP_NO, TALEP_SIRA)
);

-- Return request numbers: the counter's next number, and never one that a request (also one
-- that reached the table from a dealer's transfer) already has. Runs as the numbering's guard,
-- the only writer of the counters.
CREATE OR REPLACE FUNCTION SP_NEW_NEWIADETALEP() RETURNS TABLE (YENINO integer) LANGUAGE sql AS $$
    SELECT NEXT_NUMBER_ABOVE('NEWIADETALEP', COALESCE((SELECT max(TALEP_NO) FROM IADETALEP), 0));
$$;
CALL SP_OWN_NUMBERING('SP_NEW_NEWIADETALEP()', 'IADETALEP');

-- The virtual purchase of a request: its purchase number and who recorded it when.
CREATE TABLE IF NOT EXISTS IADESANALALIS (
    TALEP_NO  integer PRIMARY KEY REFERENCES IADETALEP (TALEP_NO),
    BAYI_KOD  varchar(11) NOT NULL,
    ALIS_NO   double precision NOT NULL UNIQUE,
    INS_DATE  timestamp(3) NOT NULL DEFAULT clock_timestamp(),
    INS_USER  varchar(32)
);

-- The purchase number of the request's virtual purchase, 0 when it has none.
CREATE OR REPLACE FUNCTION SP_CHK_IADESANALALIS(P_BAYI varchar, P_TALEP_NO integer)
RETURNS TABLE (SANAL_ALIS double precision) LANGUAGE sql STABLE AS $$
    SELECT COALESCE((SELECT s.ALIS_NO FROM IADESANALALIS s WHERE s.TALEP_NO = P_TALEP_NO AND s.BAYI_KOD = P_BAYI), 0);
$$;

-- Records the virtual purchase; refused when the request is not the dealer's, when the
-- customer's return is not confirmed (IADE_VAR 1), in a status other than 10, 11, 20 or 40,
-- without lines, for a line whose part is unknown, or when the request already has one.
-- Returns the purchase number.
CREATE OR REPLACE FUNCTION SP_SET_IADESANALALIS(P_BAYI varchar, P_TALEP_NO integer)
RETURNS TABLE (ALIS_NO double precision) LANGUAGE plpgsql AS $$
#variable_conflict use_column
DECLARE
    t IADETALEP;
    no double precision;
    day timestamp(3) := date_trunc('day', clock_timestamp());
    total double precision := 0;
    l record;
    sno double precision;
BEGIN
    SELECT * INTO t FROM IADETALEP x WHERE x.TALEP_NO = P_TALEP_NO AND x.TALEP_BAYI = P_BAYI FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'İade talebi bulunamadı: % / %', P_BAYI, P_TALEP_NO;
    END IF;
    IF EXISTS (SELECT 1 FROM IADESANALALIS s WHERE s.TALEP_NO = P_TALEP_NO) THEN
        RAISE EXCEPTION 'Bu iade talebi için sanal alış zaten yapılmış: %', P_TALEP_NO;
    END IF;
    IF COALESCE(t.IADE_VAR, 0) <> 1 OR COALESCE(t.TALEP_STATU, 0) NOT IN (10, 11, 20, 40) THEN
        RAISE EXCEPTION 'Statü uygun değil!';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM IADETALEPD d WHERE d.TALEP_NO = P_TALEP_NO) THEN
        RAISE EXCEPTION 'Boş Fiş Saklanmaz.';
    END IF;
    no := FN_NEXT_COUNTER('NEWALIS');
    FOR l IN SELECT d.TALEP_SIRA, d.KALEM_KOD, COALESCE(d.KALEM_MIKTAR, 0) AS MIKTAR, COALESCE(d.KALEM_FIYAT, 0) AS FIYAT
               FROM IADETALEPD d WHERE d.TALEP_NO = P_TALEP_NO ORDER BY d.TALEP_SIRA LOOP
        SELECT s.STOK_NO INTO sno FROM STOK s WHERE s.STOK_KOD_NO = l.KALEM_KOD ORDER BY s.STOK_NO LIMIT 1;
        IF sno IS NULL THEN
            RAISE EXCEPTION 'Parça bulunamadı: %', l.KALEM_KOD;
        END IF;
        INSERT INTO STOKHRK (SERVIS_KODU, SATISNO, TIP, SIRANO, STOK_NO, FIYAT, GIRMIK, CIKMIK, TARIH)
        VALUES (P_BAYI, no, 'X', l.TALEP_SIRA, sno, l.FIYAT, 0, round(l.MIKTAR), day);
        INSERT INTO DEPOHRK (CARIKOD, SATISNO, TIP, SIRANO, STOK_NO, GIRMIK, CIKMIK, FIYAT, TARIH, DEPO_KODU)
        VALUES (P_BAYI, no, 'A', l.TALEP_SIRA, sno, round(l.MIKTAR), 0, l.FIYAT, day, '100');
        total := total + l.MIKTAR * l.FIYAT;
    END LOOP;
    INSERT INTO CARIHRK (CARI_KOD, TARIH, CRHRK_TUR, REF_NO, ACIKLAMA, ALACAK, BORC, DOVIZ_KODU, PARA_BAZ, BELGE_NO)
    VALUES (P_BAYI, day, 'A', no, no::bigint || ' No.lu Alış Fat.', round(total::numeric, 2), 0, 'TL', 'T',
            left('IA' || P_TALEP_NO, 10));
    INSERT INTO IADESANALALIS (TALEP_NO, BAYI_KOD, ALIS_NO, INS_USER)
    VALUES (P_TALEP_NO, P_BAYI, no, COALESCE(FN_SESSION_LOGIN(), session_user));
    RETURN QUERY SELECT no;
END $$;

-- Removes the request's virtual purchase: exactly the movements of its purchase number and
-- the tie. Returns the number of rows removed (0 when the request had none).
CREATE OR REPLACE FUNCTION SP_DEL_IADESANALALIS(P_BAYI varchar, P_TALEP_NO integer)
RETURNS TABLE (SILINEN integer) LANGUAGE plpgsql AS $$
DECLARE
    no double precision;
    n integer;
BEGIN
    DELETE FROM IADESANALALIS s WHERE s.TALEP_NO = P_TALEP_NO AND s.BAYI_KOD = P_BAYI RETURNING s.ALIS_NO INTO no;
    IF no IS NULL THEN
        RETURN QUERY SELECT 0;
        RETURN;
    END IF;
    n := SP_DELETE_DOCUMENT_MOVES(no, 'X', 'A', 'A');
    RETURN QUERY SELECT n + 1;
END $$;

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('IADESANALALIS', 'IADETALEP', 'IADETALEPD');
