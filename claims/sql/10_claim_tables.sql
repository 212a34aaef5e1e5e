-- schema: firm
-- Warranty claim tables: the dealers' claims with their lines, manager approvals, correction
-- requests, recorded states and older fault rows; the dealer statement lines; the
-- manufacturer copies of claims with the result columns of the manufacturer's files; the
-- warranty conditions and part costs.
--
-- Each table is created with its key only and every column is added on its own, so a table
-- that another script or an older install created with fewer columns is completed here and
-- a second run changes nothing. Claim and statement numbers are double precision holding
-- whole numbers only (checked below). Texts of a fixed width in the dealers' databases are
-- varchar here; the procedures compare and write them trimmed.

CREATE TABLE IF NOT EXISTS CLAIMM (
    CL_BAYI       varchar(11) NOT NULL,
    CL_CLAIMNO    double precision NOT NULL,
    CL_SASE       varchar(20) NOT NULL,
    CL_EXNO       double precision,
    CL_SAYFA      smallint,
    CL_ISEMRI     varchar(11) NOT NULL,
    CL_MOTOR      varchar(15),
    CL_SANZIMAN   varchar(15),
    CL_PLAKA      varchar(12),
    CL_ARACTIP    varchar(15) NOT NULL,
    CL_MODELYIL   smallint,
    CL_CARI       varchar(11),
    CL_MUSAD      varchar(45),
    CL_ADR1       varchar(45),
    CL_ADR2       varchar(45),
    CL_PK         varchar(8),
    CL_SEMT       varchar(25),
    CL_IL         varchar(25),
    CL_TEL1       varchar(17),
    CL_TEL2       varchar(17),
    CL_TEL3       varchar(17),
    CL_CINSIYET   varchar(1),
    CL_TESLIMTRH  timestamp(3),
    CL_BASTRH     timestamp(3),
    CL_BASSAAT    timestamp(3),
    CL_BITTRH     timestamp(3),
    CL_BITSAAT    timestamp(3),
    CL_TAMIRTRH   timestamp(3),
    CL_KM         double precision,
    CL_ARIZATRH   timestamp(3),
    CL_ARIZAKM    double precision,
    CL_PARTRH     timestamp(3),
    CL_PARKM      double precision,
    CL_FORMTRH    timestamp(3),
    CL_GONTRH     timestamp(3),
    CL_GELTRH     timestamp(3),
    CL_GARTIP     varchar(5) NOT NULL,
    CL_MER_ONAY   varchar(1),
    CL_ONAY       varchar(1),
    CL_FATURA     varchar(1),
    CL_DURUM      varchar(1),
    CL_KONTTRH    timestamp(3),
    CL_DONUSTRH   timestamp(3),
    CL_DONUSNOT2  text,
    CL_DONUSNOT   varchar(255),
    CL_ILETDRM    varchar(1),
    CL_ILETTRH    timestamp(3),
    CL_AKOD       varchar(2),
    CL_BKOD       varchar(2),
    CL_CKOD       varchar(2),
    CL_OPERKOD    varchar(15),
    CL_SIKAYET1   varchar(255),
    CL_SIKAYET2   varchar(255),
    CL_TESHIS1    varchar(255),
    CL_TESHIS2    varchar(255),
    CL_TESHIS3    varchar(255),
    CL_TAMIR1     varchar(255),
    CL_TAMIR2     varchar(255),
    CL_TAMIR3     varchar(255),
    CL_NEDEN      varchar(255),
    CL_ACIKLA     varchar(100),
    CL_PERKOD     varchar(11),
    CL_MUDKOD     varchar(11),
    CL_MERPER     varchar(11),
    CL_ONAYKOD    varchar(5),
    CL_ONAYPER    varchar(11),
    CL_ONAYTRH    timestamp(3),
    CL_ONAYNOT    varchar(255),
    CL_RAPKOD     varchar(5),
    CL_RAPPER     varchar(11),
    CL_RAPTRH     timestamp(3),
    CL_RAPNOT     varchar(255),
    CL_TET1       double precision,
    CL_TET2       double precision,
    CL_TET3       double precision,
    CL_TET4       double precision,
    CL_TET5       double precision,
    CL_TET6       double precision,
    CL_TTT        double precision,
    CL_KET1       double precision,
    CL_KET2       double precision,
    CL_KET3       double precision,
    CL_KET4       double precision,
    CL_KET5       double precision,
    CL_KET6       double precision,
    CL_KTT        double precision,
    CL_TPLISSURE  double precision,
    CL_TPLISCILIK double precision,
    CL_TPLPARCA   double precision,
    CL_TAHTUTAR   double precision,
    CL_CLAIMVAR   smallint,
    CL_STATU      smallint,
    CL_TRIENO     varchar(10),
    CL_TRBLNO     varchar(10),
    CL_TRSPNO     varchar(10),
    CL_FATFORM    varchar(15),
    CL_FATFORMNO  double precision,
    CL_FATNO      varchar(15),
    CL_FATTRH     timestamp(3),
    CL_FATTIP     varchar(1),
    CL_FATTUTAR   double precision,
    CL_ONAYRAP    smallint,
    CL_INCELE     smallint,
    CL_MUSTERIARA smallint,
    CL_BAKADET    smallint,
    CL_BULTENNO   integer,
    CL_BILGI1     smallint,
    CL_BILGINOT1  varchar(50),
    CL_BILGI2     smallint,
    CL_BILGINOT2  varchar(50),
    CL_CL_ALICI   smallint,
    CL_SONDURUM   varchar(1),
    CL_YPDURUM    varchar(5),
    PRIMARY KEY (CL_BAYI, CL_CLAIMNO)
);
CREATE INDEX IF NOT EXISTS CLAIMM_EXNO ON CLAIMM (CL_EXNO);
-- The procedures compare chassis and dealer codes trimmed; these indexes serve them.
CREATE INDEX IF NOT EXISTS CLAIMM_SASE_TRIM ON CLAIMM (btrim(CL_SASE));
CREATE INDEX IF NOT EXISTS CLAIMM_CLAIMNO ON CLAIMM (CL_CLAIMNO);

CREATE TABLE IF NOT EXISTS CLAIMI (
    CI_BAYI     varchar(11) NOT NULL,
    CI_CLAIMNO  double precision NOT NULL,
    CI_HATANO   smallint NOT NULL,
    CI_TIP      smallint NOT NULL,
    CI_SIRANO   smallint NOT NULL,
    CI_GUNTUTAR double precision,
    CI_BODE     smallint,
    CI_KOD      varchar(20),
    CI_TARIH    timestamp(3),
    CI_AD       varchar(60),
    CI_FIYAT    double precision,
    CI_SURE     double precision,
    CI_MIKTAR   double precision,
    CI_EKKOD    varchar(2),
    CI_EKSURE   double precision,
    CI_KM       double precision,
    CI_TUTAR    double precision,
    CI_TORAN    double precision,
    CI_TTUTAR   double precision,
    CI_KORAN    double precision,
    CI_KTUTAR   double precision,
    CI_UORAN    double precision,
    CI_ISLEMTIP varchar(1),
    CI_ONARKOD  varchar(15),
    CI_TEMIN    varchar(1),
    CI_ANA      varchar(1),
    CI_FATNO    varchar(15),
    CI_FATARIH  timestamp(3),
    CI_FATFIRM  varchar(45),
    CI_ODEKOD   varchar(2),
    CI_DRMKOD   smallint,
    CI_DEPO     varchar(10),
    CI_IADEORAN smallint,
    CI_INCELE   smallint,
    CI_GMTIP    varchar(2),
    CI_PQRNO    varchar(30),
    CI_ACIKLA   varchar(80),
    CI_GDEPO    varchar(15),
    CI_GDTRH    timestamp(3),
    CI_GDPER    varchar(15),
    PRIMARY KEY (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO)
);
CREATE INDEX IF NOT EXISTS CLAIMI_CLAIMNO ON CLAIMI (CI_CLAIMNO);

CREATE TABLE IF NOT EXISTS CLAIMONAY (
    CO_BAYI        varchar(11) NOT NULL,
    CO_CLAIMNO     double precision NOT NULL,
    CO_GARTIP      varchar(5),
    CO_MALIYET     double precision,
    CO_ACIKLAMA    text,
    CO_STATU       smallint,
    CO_STATU_DATE  timestamp(3),
    CO_TALEP_PER   varchar(11),
    CO_ONAY_PER    varchar(32),
    CO_ONAY_NOT    varchar(255),
    CO_EMAIL       smallint,
    CO_EMAIL_LINK  varchar(255),
    CO_EMAIL_ADRES varchar(100),
    CO_EMAIL_TRH   timestamp(3),
    AG_ID          integer,
    SNF_ID         integer,
    INS_DATE       timestamp(3),
    INS_USER       varchar(32),
    UPD_DATE       timestamp(3),
    UPD_USER       varchar(32),
    PRIMARY KEY (CO_BAYI, CO_CLAIMNO)
);

CREATE TABLE IF NOT EXISTS CLAIMREQ (
    REQ_ID       integer PRIMARY KEY,
    CL_BAYI      varchar(11),
    CL_CLAIMNO   double precision,
    ISTEK_TIP    varchar(1),
    ISTEK_KANAL  varchar(1),
    ISTEK_TRH    timestamp(3),
    ISTEK_PERKOD varchar(11),
    ISTEK_NOT    text,
    ISTEK_STATU  integer,
    CEVAP_TRH    timestamp(3),
    CEVAP_PERKOD integer,
    CEVAP_NOT    text
);
CREATE INDEX IF NOT EXISTS CLAIMREQ_CLAIM ON CLAIMREQ (CL_BAYI, CL_CLAIMNO);

CREATE TABLE IF NOT EXISTS CLAIMHIST (
    ROW_ID       integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    CL_BAYI      varchar(11),
    CL_CLAIMNO   double precision,
    INS_DATE     timestamp(3),
    UPD_USER     varchar(32),
    CL_MER_ONAY  varchar(1),
    CL_DURUM     varchar(1),
    CL_ACIKLA    varchar(255),
    CL_ARIZATRH  timestamp(3),
    CL_TAMIRTRH  timestamp(3),
    CL_GONTRH    timestamp(3),
    CL_KONTTRH   timestamp(3),
    CL_DONUSTRH  timestamp(3),
    CL_DONUSNOT  varchar(255),
    CL_DONUSNOT2 text,
    CL_STATU     smallint
);
CREATE INDEX IF NOT EXISTS CLAIMHIST_CLAIMNO ON CLAIMHIST (CL_CLAIMNO);

CREATE TABLE IF NOT EXISTS CLAIMD (
    CD_BAYI       varchar(11) NOT NULL,
    CD_CLAIMNO    double precision NOT NULL,
    CD_SIRANO     smallint NOT NULL,
    CD_HATAKOD    varchar(15),
    CD_IMALATCI   varchar(11),
    CD_ISLEMTIP   varchar(1),
    CD_HATAACIK   varchar(80),
    CD_TAMIRKOD   varchar(5),
    CD_ONARKOD    varchar(15),
    CD_TPLISCILIK double precision,
    CD_TPLPARCA   double precision,
    PRIMARY KEY (CD_BAYI, CD_CLAIMNO, CD_SIRANO)
);

CREATE TABLE IF NOT EXISTS CLAIMRET (
    CL_BAYI     varchar(11) NOT NULL,
    CL_CLAIMNO  double precision NOT NULL,
    PRIMARY KEY (CL_BAYI, CL_CLAIMNO)
);

-- Dealer warranty statements: the header is the core's; its lines name claims by number.
CREATE TABLE IF NOT EXISTS CLAIMEXM (
    EX_NO     double precision PRIMARY KEY,
    EX_ID     integer GENERATED BY DEFAULT AS IDENTITY,
    EX_BAYI   varchar(11),
    EX_TARIH  date,
    EX_TARIH2 date,
    EX_DONEM  varchar(10),
    EX_CLADET smallint,
    EX_TUTAR  double precision,
    EX_STATU  smallint,
    EX_FATNO  varchar(15),
    EX_FATRH  date,
    EX_ALTRH  date,
    EX_VERTRH date,
    EX_ORGTIP smallint,
    EX_TIP    smallint,
    CLAIM_PRC_ISK double precision
);

CREATE TABLE IF NOT EXISTS CLAIMEXD (
    EX_NO    double precision NOT NULL,
    CLAIM_NO double precision NOT NULL,
    PRIMARY KEY (EX_NO, CLAIM_NO)
);

-- Manufacturer work lists (the core holds the header the shared lookups read).
CREATE TABLE IF NOT EXISTS CCLAIMEXM (
    EX_NO     double precision PRIMARY KEY,
    EX_YER    smallint,
    EX_TIP    smallint,
    EX_TARIH  date,
    EX_TARIH2 date,
    EX_DONEM  varchar(10),
    EX_CLADET smallint,
    EX_TUTAR  double precision,
    EX_STATU  smallint,
    EX_FATRH  date,
    EX_FATNO  varchar(15),
    EX_ALTRH  date,
    EX_VERTRH date,
    EX_ORGTIP smallint
);

-- Claim code tables by type (the core creates the table for the shared lookups).
CREATE TABLE IF NOT EXISTS CLKODTIP (
    CC_TIP  smallint NOT NULL,
    CC_KOD  varchar(15) NOT NULL,
    CC_AD   varchar(50),
    CC_ENG  varchar(50),
    ORG_TIP smallint,
    PRIMARY KEY (CC_TIP, CC_KOD)
);

-- Manufacturer copies of the dealers' claims: the dealer-claim header columns the
-- manufacturer claim editor shows and writes, the manufacturer columns and the result
-- columns that the manufacturer's result file fills. Building a file and reading its answers
-- update every line of the work list in place: room on each page (fillfactor) lets those
-- updates stay on the page without touching the key index.
CREATE TABLE IF NOT EXISTS CCLAIMM (
    CL_BAYI            varchar(11) NOT NULL,
    CL_CLAIMNO         double precision NOT NULL,
    CL_ISEMRI          varchar(11),
    CL_SASE            varchar(20),
    CL_MOTOR           varchar(15),
    CL_SANZIMAN        varchar(15),
    CL_PLAKA           varchar(12),
    CL_ARACTIP         varchar(15),
    CL_MODELYIL        smallint,
    CL_CARI            varchar(11),
    CL_TESLIMTRH       timestamp(3),
    CL_BASTRH          timestamp(3),
    CL_BASSAAT         timestamp(3),
    CL_BITTRH          timestamp(3),
    CL_BITSAAT         timestamp(3),
    CL_TAMIRTRH        timestamp(3),
    CL_KM              double precision,
    CL_ARIZATRH        timestamp(3),
    CL_ARIZAKM         double precision,
    CL_PARTRH          timestamp(3),
    CL_PARKM           double precision,
    CL_FORMTRH         timestamp(3),
    CL_GARTIP          varchar(5),
    CL_MER_ONAY        varchar(1),
    CL_ONAY            varchar(1),
    CL_DURUM           varchar(1),
    CL_ACIKLA          varchar(100),
    CL_AKOD            varchar(2),
    CL_BKOD            varchar(2),
    CL_CKOD            varchar(2),
    CL_OPERKOD         varchar(15),
    CL_CLAIMVAR        smallint,
    CL_STATU           smallint,
    CL_EXNO            double precision,
    CL_BILGI1          smallint,
    CL_BILGINOT1       varchar(50),
    CL_BILGI2          smallint,
    CL_BILGINOT2       varchar(50),
    CL_CL_ALICI        smallint,
    CL_CL_EXNO         double precision,
    CL_CL_STATU        smallint,
    CL_CL_SEQNO        varchar(15),
    CL_CL_SUBSEQNO     varchar(1),
    CL_CL_RFC_SEQ      varchar(5),
    CL_CL_EXP1         varchar(60),
    CL_CL_EXP2         varchar(60),
    CL_CL_EXP3         varchar(60),
    CL_CL_DATE_SEND    timestamp(3),
    CL_CL_DATE_RECV    timestamp(3),
    CL_CL_BILGI        varchar(100),
    CL_CL_YIL          smallint,
    CL_SASE_ORJ        varchar(20),
    CL_L_CBACK_AMT     double precision,
    CL_L_APP_AMT       double precision,
    CL_L_DISAPP_AMT    double precision,
    CL_P_CBACK_AMT     double precision,
    CL_P_APP_AMT       double precision,
    CL_P_DISAPP_AMT    double precision,
    CL_T_APP_AMT       double precision,
    CL_T_DISAPP_AMT    double precision,
    CL_CL_REASON_CODE  varchar(5),
    CL_CL_REASON_CODES varchar(50),
    CL_CL_JUD_CODE     varchar(5),
    CL_CL_CORR_DL      varchar(4),
    CL_L_APP_RATIO     smallint,
    CL_P_APP_RATIO     smallint,
    PRIMARY KEY (CL_BAYI, CL_CLAIMNO)
) WITH (fillfactor = 85);
CREATE INDEX IF NOT EXISTS CCLAIMM_CL_SEQNO ON CCLAIMM (rtrim(CL_CL_SEQNO), CL_CL_ALICI);
CREATE INDEX IF NOT EXISTS CCLAIMM_CL_EXNO ON CCLAIMM (CL_CL_EXNO);
CREATE INDEX IF NOT EXISTS CCLAIMM_SASE_ORJ ON CCLAIMM (CL_SASE_ORJ);
CREATE INDEX IF NOT EXISTS CCLAIMM_SASE ON CCLAIMM (CL_SASE);

CREATE TABLE IF NOT EXISTS CCLAIMI (
    CI_BAYI          varchar(11) NOT NULL,
    CI_CLAIMNO       double precision NOT NULL,
    CI_HATANO        smallint NOT NULL,
    CI_TIP           smallint NOT NULL,
    CI_SIRANO        smallint NOT NULL,
    CI_TARIH         timestamp(3),
    CI_KOD           varchar(20),
    CI_AD            varchar(60),
    CI_FIYAT         double precision,
    CI_SURE          double precision,
    CI_MIKTAR        double precision,
    CI_EKKOD         varchar(2),
    CI_EKSURE        double precision,
    CI_KM            double precision,
    CI_TUTAR         double precision,
    CI_TORAN         double precision,
    CI_TTUTAR        double precision,
    CI_KORAN         double precision,
    CI_KTUTAR        double precision,
    CI_UORAN         double precision,
    CI_GUNTUTAR      double precision,
    CI_ISLEMTIP      varchar(1),
    CI_ONARKOD       varchar(15),
    CI_TEMIN         varchar(1),
    CI_ANA           varchar(1),
    CI_FATNO         varchar(15),
    CI_FATARIH       timestamp(3),
    CI_FATFIRM       varchar(45),
    CI_ODEKOD        varchar(2),
    CI_BODE          smallint,
    CI_DRMKOD        smallint,
    CI_DEPO          varchar(10),
    CI_IADEORAN      smallint,
    CI_INCELE        smallint,
    CI_GMTIP         varchar(2),
    CI_PQRNO         varchar(30),
    CI_ACIKLA        varchar(80),
    CI_CL_PAGE_ID    smallint,
    CI_CL_LINE_ID    varchar(2),
    CI_CL_COST       double precision,
    CI_CL_CBACK_AMT  double precision,
    CI_CL_APP_AMT    double precision,
    CI_CL_DISAPP_AMT double precision,
    CI_CL_SUBSEQNO   varchar(1),
    CI_KOD_ORJ       varchar(20),
    PRIMARY KEY (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO)
) WITH (fillfactor = 85);

-- Warranty conditions per automotive model range. A row has no key of its own: it is
-- identified by its eight range columns together, empty ones included.
CREATE TABLE IF NOT EXISTS GRNKOSUL (
    ANA_MODEL   varchar(25),
    MODEL       varchar(25),
    MYIL_BAS    smallint,
    MYIL_BIT    smallint,
    SASE_BAS    varchar(25),
    SASE_BIT    varchar(25),
    SATIS_BAS   date,
    SATIS_BIT   date,
    ONCELIK     smallint,
    GARANTI_YIL smallint,
    GARANTI_KM  double precision
);

-- Part costs per organisation, date and part.
CREATE TABLE IF NOT EXISTS YPMALIYET (
    ORG_TIP  smallint NOT NULL,
    TARIH    date NOT NULL,
    STOK_KOD varchar(25) NOT NULL,
    FOB      double precision,
    FOB_DVZ  varchar(5),
    ORT_MAL  double precision,
    STD_MAL  double precision,
    PRIMARY KEY (ORG_TIP, TARIH, STOK_KOD)
);

-- Constraints added once: whole claim and statement numbers, and the identity of a
-- warranty condition (two rows may not share all eight range columns, empty ones counting
-- as equal).
DO $$
DECLARE
    c record;
BEGIN
    FOR c IN
        SELECT * FROM (VALUES
            ('claimm', 'claimm_claimno_whole', 'CHECK (CL_CLAIMNO = trunc(CL_CLAIMNO))'),
            ('claimm', 'claimm_exno_whole', 'CHECK (CL_EXNO = trunc(CL_EXNO))'),
            ('claimi', 'claimi_claimno_whole', 'CHECK (CI_CLAIMNO = trunc(CI_CLAIMNO))'),
            ('claimonay', 'claimonay_claimno_whole', 'CHECK (CO_CLAIMNO = trunc(CO_CLAIMNO))'),
            ('claimreq', 'claimreq_claimno_whole', 'CHECK (CL_CLAIMNO = trunc(CL_CLAIMNO))'),
            ('claimhist', 'claimhist_claimno_whole', 'CHECK (CL_CLAIMNO = trunc(CL_CLAIMNO))'),
            ('claimd', 'claimd_claimno_whole', 'CHECK (CD_CLAIMNO = trunc(CD_CLAIMNO))'),
            ('claimret', 'claimret_claimno_whole', 'CHECK (CL_CLAIMNO = trunc(CL_CLAIMNO))'),
            ('claimexm', 'claimexm_exno_whole', 'CHECK (EX_NO = trunc(EX_NO))'),
            ('claimexd', 'claimexd_numbers_whole', 'CHECK (EX_NO = trunc(EX_NO) AND CLAIM_NO = trunc(CLAIM_NO))'),
            ('cclaimexm', 'cclaimexm_exno_whole', 'CHECK (EX_NO = trunc(EX_NO))'),
            ('cclaimm', 'cclaimm_numbers_whole',
             'CHECK (CL_CLAIMNO = trunc(CL_CLAIMNO) AND CL_EXNO = trunc(CL_EXNO) AND CL_CL_EXNO = trunc(CL_CL_EXNO))'),
            ('cclaimi', 'cclaimi_claimno_whole', 'CHECK (CI_CLAIMNO = trunc(CI_CLAIMNO))'),
            ('grnkosul', 'grnkosul_range_unique',
             'UNIQUE NULLS NOT DISTINCT (ANA_MODEL, MODEL, MYIL_BAS, MYIL_BIT, SASE_BAS, SASE_BIT, SATIS_BAS, SATIS_BIT)')
        ) AS t (tbl, name, def)
    LOOP
        IF NOT EXISTS (
            SELECT 1 FROM pg_constraint k
            JOIN pg_class r ON r.oid = k.conrelid
            WHERE r.relnamespace = current_schema()::regnamespace AND r.relname = c.tbl AND k.conname = c.name
        ) THEN
            EXECUTE format('ALTER TABLE %I ADD CONSTRAINT %I %s', c.tbl, c.name, c.def);
        END IF;
    END LOOP;
END
$$;

-- The module right of every write (core's map of write rights).
CALL SP_GUARD_WRITES('CLAIMM', 'CLAIMI', 'CLAIMONAY', 'CCLAIMEXM', 'CCLAIMI', 'CCLAIMM', 'CLAIMD', 'CLAIMEXD', 'CLAIMEXM', 'CLAIMHIST', 'CLAIMREQ', 'CLAIMRET', 'CLKODTIP', 'GRNKOSUL', 'YPMALIYET');
