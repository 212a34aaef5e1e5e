-- schema: firm
-- Technical support requests TDTFORM: dealer requests arrive through the dealers' transfer,
-- headquarters requests (dealer code 'DMS') are made by the request form. Other subsystems made
-- the table with a few columns already; every column is added on its own.
CREATE TABLE IF NOT EXISTS TDTFORM (
    TDT_NO            integer PRIMARY KEY,
    TDT_SASE          varchar(30),
    TDT_PARCA_KOD     varchar(20),
    TDT_FORM_NO       varchar(15),
    TDT_SIRA_NO       integer,
    TDT_BAYI          varchar(11),
    TDT_INS_TRH       timestamp(3),
    TDT_INS_PER       varchar(11),
    TDT_UPD_TRH       timestamp(3),
    TDT_UPD_PER       varchar(11),
    TDT_GON_TRH       timestamp(3),
    TDT_TALEP_TIP     smallint,
    TDT_ONEM          smallint,
    TDT_IRT_KISI      smallint,
    TDT_MOTOR         varchar(25),
    TDT_PLAKA         varchar(15),
    TDT_MODEL_KOD     varchar(15),
    TDT_MODEL_YIL     smallint,
    TDT_TRAF_CIK      timestamp(3),
    TDT_KM            double precision,
    TDT_ISEMRI        varchar(7),
    TDT_SANZIMAN      varchar(10),
    TDT_KASA          varchar(30),
    TDT_KULLANIM      varchar(30),
    TDT_GARANTI       smallint,
    TDT_CARI_KOD      varchar(11),
    TDT_FIRMA_ADI1    varchar(50),
    TDT_FIRMA_ADI2    varchar(50),
    TDT_ADRES_1       varchar(50),
    TDT_ADRES_2       varchar(50),
    TDT_SEMT          varchar(25),
    TDT_PK            varchar(6),
    TDT_IL            varchar(25),
    TDT_TEL_1         varchar(17),
    TDT_TEL_2         varchar(17),
    TDT_TEL_3         varchar(17),
    TDT_TEL_4         varchar(17),
    TDT_ORG           smallint,
    TDT_KAYNAK        smallint,
    TDT_AKTAR         smallint DEFAULT 0,
    TDT_PROB_BOLUM    varchar(5),
    TDT_PROB_SIKLIK   smallint,
    TDT_OPER_KOD      varchar(11),
    TDT_OPER_SURE     double precision,
    TDT_ARIZAKOD      varchar(15),
    TDT_YAPAN_KISI    varchar(25),
    TDT_NEDEN         text,
    TDT_YAPILAN       text,
    TDT_ONERI         text,
    TDT_ONERI_TRH     timestamp(3),
    TDT_ONERI_KISI    smallint,
    TDT_SONUC         text,
    TDT_SONUC_TRH     timestamp(3),
    TDT_SONUC_KISI    smallint,
    TDT_SORUMLU       smallint,
    TDT_SONUC_SEKLI   smallint,
    TDT_STATU         smallint,
    TDT_STATU_TRH     timestamp(3),
    TDT_STATU_KISI    smallint,
    TDT_ILK_KONT_TRH  timestamp(3),
    TDT_ILK_KONT_KISI smallint,
    TDT_SON_KONT_TRH  timestamp(3),
    TDT_SON_KONT_KISI smallint,
    TDT_TEKNIKRAPOR   text,
    TDT_YENI_ISC_TRH  timestamp(3),
    TDT_YENI_ISC_KOD  varchar(15),
    TDT_YENI_ISC_AD   varchar(50),
    TDT_YENI_ISC_SURE double precision,
    TDT_BULTENNO      varchar(15)
);
CREATE INDEX IF NOT EXISTS TDTFORM_FORM_NO ON TDTFORM (TDT_FORM_NO);

-- The numbers of a new headquarters request, drawn inside the save's transaction under a lock
-- held until that transaction ends, so two saves at the same moment get different numbers.
-- TDT_NO: the largest number plus one. TDT_FORM_NO: the prefix (two year digits and '0000')
-- followed by the sequence of the year: the largest sequence among the numbers that begin with
-- the prefix plus one, read as the number after the six prefix characters (compared as numbers,
-- so '1000' follows '999'), written with three digits and leading zeros up to 999 and with as
-- many digits as it needs from 1000 on. Text after the prefix that is not a number is skipped.
CREATE OR REPLACE FUNCTION SP_NEW_TDTFORM(p_prefix varchar)
RETURNS TABLE (TDT_NO integer, TDT_FORM_NO varchar) LANGUAGE plpgsql AS $$
DECLARE
    seq bigint;
BEGIN
    PERFORM FN_KEY_LOCK(('velmora.key.TDTFORM'));
    SELECT COALESCE(max(substr(f.TDT_FORM_NO, length(p_prefix) + 1)::bigint), 0) + 1 INTO seq
    FROM TDTFORM f
    WHERE left(f.TDT_FORM_NO, length(p_prefix)) = p_prefix
      AND substr(f.TDT_FORM_NO, length(p_prefix) + 1) ~ '^[0-9]{1,15}$';
    RETURN QUERY SELECT (SELECT COALESCE(max(t.TDT_NO), 0) + 1 FROM TDTFORM t),
        (p_prefix || CASE WHEN seq < 1000 THEN lpad(seq::text, 3, '0') ELSE seq::text END)::varchar;
END $$;

-- The pool of requests marked for it (TDT_AKTAR 1). SP_COPY_TDTFORM copies each such request
-- once: a request whose number is in the pool already is left alone there, later changes of
-- the request included; the copy carries the time it was taken (HAVUZ_TRH). It returns the
-- number of requests copied.
CREATE TABLE IF NOT EXISTS TDTHAVUZ (
    TDT_NO            integer PRIMARY KEY,
    HAVUZ_TRH         timestamp(3),
    TDT_FORM_NO       varchar(15),
    TDT_BAYI          varchar(11),
    TDT_GON_TRH       timestamp(3),
    TDT_TALEP_TIP     smallint,
    TDT_ONEM          smallint,
    TDT_SASE          varchar(30),
    TDT_MODEL_KOD     varchar(15),
    TDT_KM            double precision,
    TDT_ORG           smallint,
    TDT_PROB_BOLUM    varchar(5),
    TDT_ARIZAKOD      varchar(15),
    TDT_NEDEN         text,
    TDT_YAPILAN       text,
    TDT_ONERI         text,
    TDT_SONUC         text,
    TDT_STATU         smallint,
    TDT_YENI_ISC_KOD  varchar(15),
    TDT_YENI_ISC_SURE double precision
);
CREATE OR REPLACE FUNCTION SP_COPY_TDTFORM() RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    n integer;
BEGIN
    PERFORM FN_KEY_LOCK(('velmora.key.TDTHAVUZ'));
    INSERT INTO TDTHAVUZ (TDT_NO, HAVUZ_TRH, TDT_FORM_NO, TDT_BAYI, TDT_GON_TRH, TDT_TALEP_TIP, TDT_ONEM, TDT_SASE, TDT_MODEL_KOD, TDT_KM, TDT_ORG, TDT_PROB_BOLUM, TDT_ARIZAKOD, TDT_NEDEN, TDT_YAPILAN, TDT_ONERI, TDT_SONUC, TDT_STATU, TDT_YENI_ISC_KOD, TDT_YENI_ISC_SURE)
    SELECT f.TDT_NO, clock_timestamp(), f.TDT_FORM_NO, f.TDT_BAYI, f.TDT_GON_TRH, f.TDT_TALEP_TIP, f.TDT_ONEM, f.TDT_SASE, f.TDT_MODEL_KOD, f.TDT_KM, f.TDT_ORG, f.TDT_PROB_BOLUM, f.TDT_ARIZAKOD, f.TDT_NEDEN, f.TDT_YAPILAN, f.TDT_ONERI, f.TDT_SONUC, f.TDT_STATU, f.TDT_YENI_ISC_KOD, f.TDT_YENI_ISC_SURE
    FROM TDTFORM f
    WHERE f.TDT_AKTAR = 1 AND NOT EXISTS (SELECT 1 FROM TDTHAVUZ h WHERE h.TDT_NO = f.TDT_NO);
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END $$;

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('TDTFORM', 'TDTHAVUZ');
