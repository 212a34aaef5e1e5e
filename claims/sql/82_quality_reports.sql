-- schema: firm
-- Product quality reports: the report UKRM with its vehicles UKRD, and the quality statements
-- UKREXM with their detail UKREXD (which the program only deletes from). Report and statement
-- numbers are drawn by the save itself through SP_NEW_UKR_ID and SP_NEW_UKREX_NO.
CREATE TABLE IF NOT EXISTS UKRM (
    UKR_BAYI      varchar(11) NOT NULL,
    UKR_ID        integer NOT NULL,
    UKR_TRH       date,
    UKR_ARAC      varchar(15),
    UKR_KONU      varchar(255),
    UKR_PER       varchar(11),
    UKR_STATU     smallint,
    UKR_PROB      text,
    UKR_NEDEN     text,
    UKR_ISLEM     text,
    UKR_EK        text,
    UKR_CEVAP     text,
    UKR_CEVPER    varchar(11),
    UKR_CEVTRH    timestamp(3),
    UKR_PUAN      smallint,
    UKR_TEKRARTIP varchar(15),
    UKR_TEKRARADT smallint,
    UKR_YOLDRM    varchar(15),
    UKR_MOTHIZ    varchar(15),
    UKR_HAVADRM   varchar(15),
    UKR_SICAKLIK  varchar(15),
    UKR_PARCA     varchar(18),
    UKR_BAKIM     varchar(15),
    UKR_BAKIMLAR  varchar(100),
    UKR_MERKOD    varchar(15),
    UKR_MERTRH    date,
    UKR_EXNO      integer,
    UKR_UPD_DATE  timestamp(3),
    PRIMARY KEY (UKR_BAYI, UKR_ID)
);
CREATE UNIQUE INDEX IF NOT EXISTS UKRM_ID ON UKRM (UKR_ID);

CREATE TABLE IF NOT EXISTS UKRD (
    UKR_BAYI     varchar(11) NOT NULL,
    UKR_ID       integer NOT NULL,
    UKR_SIRA     smallint NOT NULL,
    UKR_TRH      date,
    UKR_SASE     varchar(30),
    UKR_ARACTIP  varchar(15),
    UKR_MODEL    varchar(15),
    UKR_MOTOR    varchar(15),
    UKR_SANZIMAN varchar(15),
    UKR_OTPA     varchar(15),
    UKR_MUSKOD   varchar(11),
    UKR_MUSAD    varchar(50),
    UKR_MUSTEL1  varchar(17),
    UKR_MUSTEL2  varchar(17),
    UKR_SATTRH   date,
    UKR_KULSEKLI varchar(15),
    UKR_PROBKM   integer,
    UKR_PROBTRH  date,
    UKR_IENO     varchar(11),
    UKR_CLAIMNO  double precision,
    UKR_PER      varchar(11),
    UKR_EKBILGI  varchar(255),
    UKR_STATU    smallint,
    PRIMARY KEY (UKR_BAYI, UKR_ID, UKR_SIRA)
);

CREATE TABLE IF NOT EXISTS UKREXM (
    EX_NO       integer PRIMARY KEY,
    EX_KOD      varchar(15),
    EX_TRH      date,
    EX_ARAC     varchar(15),
    EX_KONU     varchar(255),
    EX_PROB     text,
    EX_NEDEN    text,
    EX_ISLEM    text,
    EX_EK       text,
    EX_CEVAP    text,
    EX_INS_USER smallint,
    EX_UPD_USER smallint,
    EX_INS_DATE timestamp(3),
    EX_UPD_DATE timestamp(3)
);

CREATE TABLE IF NOT EXISTS UKREXD (
    EX_NO     integer NOT NULL,
    UKR_BAYI  varchar(11) NOT NULL,
    UKR_ID    integer NOT NULL,
    PRIMARY KEY (EX_NO, UKR_BAYI, UKR_ID)
);

-- The next report number over all dealers. The lock is held until the caller's transaction
-- ends, so two saves at the same moment get different numbers; call it in the save's
-- transaction, just before the insert.
CREATE OR REPLACE FUNCTION SP_NEW_UKR_ID() RETURNS TABLE (YENINO integer) LANGUAGE plpgsql AS $$
BEGIN
    PERFORM FN_KEY_LOCK(('velmora.key.UKRM'));
    RETURN QUERY SELECT COALESCE(max(UKR_ID), 0) + 1 FROM UKRM;
END $$;

-- The next statement number, drawn the same way.
CREATE OR REPLACE FUNCTION SP_NEW_UKREX_NO() RETURNS TABLE (YENINO integer) LANGUAGE plpgsql AS $$
BEGIN
    PERFORM FN_KEY_LOCK(('velmora.key.UKREXM'));
    RETURN QUERY SELECT COALESCE(max(EX_NO), 0) + 1 FROM UKREXM;
END $$;

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('UKREXD', 'UKREXM', 'UKRM', 'UKRD');
