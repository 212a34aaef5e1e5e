-- schema: firm
-- Dealer staff cards and their courses, the training catalogue, training programmes with their
-- participants, stored report templates and the dealer position template; the numbering of
-- trainings and programmes, the running numbers inside a programme and a staff card, and the
-- clash check of a programme.

ALTER TABLE ISCIUSTA
    ADD COLUMN IF NOT EXISTS LISTE_SIRA smallint,
    ADD COLUMN IF NOT EXISTS GOREV1 varchar(11),
    ADD COLUMN IF NOT EXISTS GOREV2 varchar(11),
    ADD COLUMN IF NOT EXISTS GOREV3 varchar(11),
    ADD COLUMN IF NOT EXISTS GOREVI varchar(30),
    ADD COLUMN IF NOT EXISTS IS_BAS_TRH timestamp(3),
    ADD COLUMN IF NOT EXISTS AYRILIS_TRH timestamp(3),
    ADD COLUMN IF NOT EXISTS MESLEK_BAS_TRH timestamp(3),
    ADD COLUMN IF NOT EXISTS DTAR timestamp(3),
    ADD COLUMN IF NOT EXISTS DYER varchar(20),
    ADD COLUMN IF NOT EXISTS MEZUNIYET varchar(30),
    ADD COLUMN IF NOT EXISTS MEDENI_DURUM varchar(1),
    ADD COLUMN IF NOT EXISTS COCUK smallint,
    ADD COLUMN IF NOT EXISTS SSK_NO varchar(16),
    ADD COLUMN IF NOT EXISTS ISCI_UCRET_BRUT double precision,
    ADD COLUMN IF NOT EXISTS ISCI_UCRET_NET double precision,
    ADD COLUMN IF NOT EXISTS EMAIL varchar(80),
    ADD COLUMN IF NOT EXISTS TEL1 varchar(15),
    ADD COLUMN IF NOT EXISTS TEL2 varchar(15),
    ADD COLUMN IF NOT EXISTS SERTIFIKA smallint,
    ADD COLUMN IF NOT EXISTS ALDIGI_EGITIM text,
    ADD COLUMN IF NOT EXISTS SERTIFIKA2 smallint,
    ADD COLUMN IF NOT EXISTS ALDIGI_EGITIM2 text,
    ADD COLUMN IF NOT EXISTS RESMI bytea,
    ADD COLUMN IF NOT EXISTS ESKI_KURSLAR varchar(255),
    ADD COLUMN IF NOT EXISTS REFERANSI varchar(20),
    ADD COLUMN IF NOT EXISTS CALISTIGI_YERLER varchar(30),
    ADD COLUMN IF NOT EXISTS ACIKLAMA text,
    ADD COLUMN IF NOT EXISTS BAYI_UPD_DATE timestamp(3),
    ADD COLUMN IF NOT EXISTS ISCI_SSK varchar(16),
    ADD COLUMN IF NOT EXISTS IS_TEC_YIL smallint,
    ADD COLUMN IF NOT EXISTS MADDI_DURUM varchar(30),
    ADD COLUMN IF NOT EXISTS ADRES1 varchar(100),
    ADD COLUMN IF NOT EXISTS SEMT varchar(30),
    ADD COLUMN IF NOT EXISTS IL varchar(30),
    ADD COLUMN IF NOT EXISTS CINSIYET varchar(1),
    ADD COLUMN IF NOT EXISTS BEDEN_NO varchar(5),
    ADD COLUMN IF NOT EXISTS AYAKKABI_NO varchar(5),
    ADD COLUMN IF NOT EXISTS TCKIMLIK_NO varchar(11),
    ADD COLUMN IF NOT EXISTS VKIMLIK_NO varchar(11),
    ADD COLUMN IF NOT EXISTS KANGRUBU varchar(10);

CREATE INDEX IF NOT EXISTS ISCIUSTA_PASAPORT ON ISCIUSTA (PASAPORT_NO);

-- Courses recorded on a staff card.
CREATE TABLE IF NOT EXISTS PEREGIT (
    SERVIS_KOD   varchar(11) NOT NULL,
    ISCI_KOD     varchar(11) NOT NULL,
    SIRA_NO      double precision NOT NULL,
    KURS_KOD     varchar(11),
    KURS_AD      varchar(30),
    BAS_TARIH    timestamp(3),
    BIT_TARIH    timestamp(3),
    TOPLAM_SAAT  double precision,
    PRIMARY KEY (SERVIS_KOD, ISCI_KOD, SIRA_NO)
);

ALTER TABLE EGITIM
    ADD COLUMN IF NOT EXISTS EGIT_KAPSAM text,
    ADD COLUMN IF NOT EXISTS EGIT_ACIKLAMA text,
    ADD COLUMN IF NOT EXISTS EGITIM_GUN integer,
    ADD COLUMN IF NOT EXISTS EGITIM_SAAT integer,
    ADD COLUMN IF NOT EXISTS KONTENJAN integer,
    ADD COLUMN IF NOT EXISTS EGIT_UCRET double precision,
    ADD COLUMN IF NOT EXISTS EGIT_UCRET_DVZ varchar(5),
    ADD COLUMN IF NOT EXISTS CEZA_UCRET double precision,
    ADD COLUMN IF NOT EXISTS INS_USER varchar(32),
    ADD COLUMN IF NOT EXISTS UPD_USER varchar(32),
    ADD COLUMN IF NOT EXISTS INS_DATE timestamp(3),
    ADD COLUMN IF NOT EXISTS UPD_DATE timestamp(3);

ALTER TABLE EGITMEN ADD COLUMN IF NOT EXISTS AKTIF smallint;

CREATE TABLE IF NOT EXISTS EGITIMPR (
    EPR_ID          integer PRIMARY KEY,
    EGIT_ID         integer NOT NULL,
    ORG_TIP         integer,
    BAS_TRH         timestamp(3),
    BIT_TRH         timestamp(3),
    TOPLAM_GUN      integer,
    TOPLAM_SAAT     integer,
    KONTENJAN       integer,
    EYER_ID         integer,
    EGITIM_YERI     varchar(100),
    EGITIM_ADRES    varchar(250),
    EGITMEN_ID      integer,
    EGITMEN_DIGER   varchar(50),
    BILGI           text,
    SONUC           text,
    DAVET_TRH       timestamp(3),
    STATU           smallint,
    STATU_TRH       timestamp(3),
    STATU_KISI      smallint,
    EGIT_UCRET      double precision,
    EGIT_UCRET_DVZ  varchar(5),
    CEZA_UCRET      double precision,
    DAVET_KISI      integer,
    KATILIM_KISI    integer,
    INS_USER        varchar(32),
    UPD_USER        varchar(32),
    INS_DATE        timestamp(3),
    UPD_DATE        timestamp(3)
);
CREATE INDEX IF NOT EXISTS EGITIMPR_BAS ON EGITIMPR (BAS_TRH);

CREATE TABLE IF NOT EXISTS EGITIMPER (
    EPR_ID       integer NOT NULL,
    SIRA_NO      integer NOT NULL,
    BAYI_KOD     varchar(11),
    PER_KOD      varchar(11),
    PASAPORT_ID  integer,
    PASAPORT_NO  varchar(15),
    PER_ADI      varchar(50),
    STATU        integer,
    DAVET_TRH    timestamp(3),
    BAS_TRH      timestamp(3),
    BIT_TRH      timestamp(3),
    EGITIM_GUN   integer,
    EGITIM_SAAT  integer,
    PUAN         double precision,
    PRIMARY KEY (EPR_ID, SIRA_NO)
);
CREATE INDEX IF NOT EXISTS EGITIMPER_PER ON EGITIMPER (BAYI_KOD, PER_KOD);
CREATE INDEX IF NOT EXISTS EGITIMPER_PASAPORT ON EGITIMPER (PASAPORT_NO);

-- Stored report templates ('T') and pictures.
CREATE TABLE IF NOT EXISTS RESIMLER (
    KOD    varchar(15) NOT NULL,
    TIP    varchar(1) NOT NULL,
    RESIM  bytea,
    PRIMARY KEY (KOD, TIP)
);

-- The positions a dealer organisation should have.
CREATE TABLE IF NOT EXISTS BAYIPOZ (
    POZ_ID      smallint PRIMARY KEY,
    POZ_KOD     varchar(20),
    POZ_TANIM   varchar(50) NOT NULL,
    POZ_IMG     smallint,
    POZ_PARENT  smallint,
    POZ_PIC     bytea,
    POZ_GOREV   integer
);

-- The next catalogue training and programme numbers: the counter's row lock serialises
-- callers, and a number never falls below the largest key present (rows written before the
-- counter existed, or by the transfer).
CREATE OR REPLACE FUNCTION SP_NEW_NEWEGITIM() RETURNS TABLE (YENINO integer) LANGUAGE plpgsql AS $$
DECLARE
    n integer := NEXT_NUMBER('NEWEGITIM');
    m integer;
BEGIN
    SELECT COALESCE(MAX(EGIT_ID), 0) INTO m FROM EGITIM;
    IF n <= m THEN
        n := m + 1;
        UPDATE NUMARATOR SET LAST_NO = n WHERE KIND = 'NEWEGITIM';
    END IF;
    RETURN QUERY SELECT n;
END $$;

CREATE OR REPLACE FUNCTION SP_NEW_NEWEGITIMPR() RETURNS TABLE (YENINO integer) LANGUAGE plpgsql AS $$
DECLARE
    n integer := NEXT_NUMBER('NEWEGITIMPR');
    m integer;
BEGIN
    SELECT COALESCE(MAX(EPR_ID), 0) INTO m FROM EGITIMPR;
    IF n <= m THEN
        n := m + 1;
        UPDATE NUMARATOR SET LAST_NO = n WHERE KIND = 'NEWEGITIMPR';
    END IF;
    RETURN QUERY SELECT n;
END $$;

-- The next running number of a programme's participants; the lock per programme lasts until
-- the caller's transaction ends, in which the participant row is inserted.
CREATE OR REPLACE FUNCTION SP_NEW_EGITIMPER_SIRA(p_epr integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE n integer;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('velmora.key.EGITIMPER'), p_epr);
    SELECT COALESCE(MAX(SIRA_NO), 0) + 1 INTO n FROM EGITIMPER WHERE EPR_ID = p_epr;
    RETURN n;
END $$;

-- The same for the courses of one staff card.
CREATE OR REPLACE FUNCTION SP_NEW_PEREGIT_SIRA(p_servis varchar, p_isci varchar) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE n integer;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('velmora.key.PEREGIT.' || p_servis || '.' || p_isci));
    SELECT COALESCE(MAX(SIRA_NO), 0)::integer + 1 INTO n FROM PEREGIT
     WHERE SERVIS_KOD = p_servis AND ISCI_KOD = p_isci;
    RETURN n;
END $$;

-- Programmes that clash with a programme in [p_bas, p_bit]: other programmes overlapping it
-- at the same place or with the same trainer, and other programmes of its participants that
-- overlap ('X') or come within 7 days before or after ('Y').
CREATE OR REPLACE FUNCTION SP_EGITIM_CAKISMA(p_bas timestamp, p_bit timestamp, p_epr integer,
                                             p_eyer integer, p_egitmen integer)
RETURNS TABLE (EPR_ID integer, EGIT_ID integer, BAS_TRH timestamp(3), BIT_TRH timestamp(3),
               EYER_ID integer, EGITMEN_ID integer, BAYI_KOD varchar, PER_KOD varchar,
               ERR_YER varchar, ERR_EGITMEN varchar, ERR_PER varchar)
LANGUAGE sql STABLE AS $$
    SELECT p.EPR_ID, p.EGIT_ID, p.BAS_TRH, p.BIT_TRH, p.EYER_ID, p.EGITMEN_ID,
           NULL::varchar, NULL::varchar,
           CASE WHEN p.EYER_ID = p_eyer THEN 'X' ELSE '' END::varchar,
           CASE WHEN p.EGITMEN_ID = p_egitmen THEN 'X' ELSE '' END::varchar,
           ''::varchar
      FROM EGITIMPR p
     WHERE p.EPR_ID <> COALESCE(p_epr, 0)
       AND p.BAS_TRH <= p_bit AND COALESCE(p.BIT_TRH, p.BAS_TRH) >= p_bas
       AND (p.EYER_ID = p_eyer OR p.EGITMEN_ID = p_egitmen)
    UNION ALL
    SELECT p.EPR_ID, p.EGIT_ID, p.BAS_TRH, p.BIT_TRH, p.EYER_ID, p.EGITMEN_ID,
           me.BAYI_KOD, me.PER_KOD, ''::varchar, ''::varchar,
           CASE WHEN p.BAS_TRH <= p_bit AND COALESCE(p.BIT_TRH, p.BAS_TRH) >= p_bas THEN 'X' ELSE 'Y' END::varchar
      FROM EGITIMPER me
      JOIN EGITIMPER o ON o.BAYI_KOD = me.BAYI_KOD AND o.PER_KOD = me.PER_KOD AND o.EPR_ID <> me.EPR_ID
      JOIN EGITIMPR p ON p.EPR_ID = o.EPR_ID
     WHERE me.EPR_ID = p_epr
       AND p.BAS_TRH <= p_bit + interval '7 days'
       AND COALESCE(p.BIT_TRH, p.BAS_TRH) >= p_bas - interval '7 days'
     ORDER BY 1
$$;
