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
    CL_BAYI     varchar(11) NOT NULL,
    CL_CLAIMNO  double precision NOT NULL,
    PRIMARY KEY (CL_BAYI, CL_CLAIMNO)
);
ALTER TABLE CLAIMM
    ADD COLUMN IF NOT EXISTS CL_SAYFA smallint,
    ADD COLUMN IF NOT EXISTS CL_ISEMRI varchar(11),
    ADD COLUMN IF NOT EXISTS CL_SASE varchar(20),
    ADD COLUMN IF NOT EXISTS CL_MOTOR varchar(15),
    ADD COLUMN IF NOT EXISTS CL_SANZIMAN varchar(15),
    ADD COLUMN IF NOT EXISTS CL_PLAKA varchar(12),
    ADD COLUMN IF NOT EXISTS CL_ARACTIP varchar(15),
    ADD COLUMN IF NOT EXISTS CL_MODELYIL smallint,
    ADD COLUMN IF NOT EXISTS CL_CARI varchar(11),
    ADD COLUMN IF NOT EXISTS CL_MUSAD varchar(45),
    ADD COLUMN IF NOT EXISTS CL_ADR1 varchar(45),
    ADD COLUMN IF NOT EXISTS CL_ADR2 varchar(45),
    ADD COLUMN IF NOT EXISTS CL_PK varchar(8),
    ADD COLUMN IF NOT EXISTS CL_SEMT varchar(25),
    ADD COLUMN IF NOT EXISTS CL_IL varchar(25),
    ADD COLUMN IF NOT EXISTS CL_TEL1 varchar(17),
    ADD COLUMN IF NOT EXISTS CL_TEL2 varchar(17),
    ADD COLUMN IF NOT EXISTS CL_TEL3 varchar(17),
    ADD COLUMN IF NOT EXISTS CL_CINSIYET varchar(1),
    ADD COLUMN IF NOT EXISTS CL_TESLIMTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_BASTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_BASSAAT timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_BITTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_BITSAAT timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_TAMIRTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_KM double precision,
    ADD COLUMN IF NOT EXISTS CL_ARIZATRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_ARIZAKM double precision,
    ADD COLUMN IF NOT EXISTS CL_PARTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_PARKM double precision,
    ADD COLUMN IF NOT EXISTS CL_FORMTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_GONTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_GELTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_GARTIP varchar(5),
    ADD COLUMN IF NOT EXISTS CL_MER_ONAY varchar(1),
    ADD COLUMN IF NOT EXISTS CL_ONAY varchar(1),
    ADD COLUMN IF NOT EXISTS CL_FATURA varchar(1),
    ADD COLUMN IF NOT EXISTS CL_DURUM varchar(1),
    ADD COLUMN IF NOT EXISTS CL_KONTTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_DONUSTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_DONUSNOT2 text,
    ADD COLUMN IF NOT EXISTS CL_DONUSNOT varchar(255),
    ADD COLUMN IF NOT EXISTS CL_ILETDRM varchar(1),
    ADD COLUMN IF NOT EXISTS CL_ILETTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_AKOD varchar(2),
    ADD COLUMN IF NOT EXISTS CL_BKOD varchar(2),
    ADD COLUMN IF NOT EXISTS CL_CKOD varchar(2),
    ADD COLUMN IF NOT EXISTS CL_OPERKOD varchar(15),
    ADD COLUMN IF NOT EXISTS CL_SIKAYET1 varchar(255),
    ADD COLUMN IF NOT EXISTS CL_SIKAYET2 varchar(255),
    ADD COLUMN IF NOT EXISTS CL_TESHIS1 varchar(255),
    ADD COLUMN IF NOT EXISTS CL_TESHIS2 varchar(255),
    ADD COLUMN IF NOT EXISTS CL_TESHIS3 varchar(255),
    ADD COLUMN IF NOT EXISTS CL_TAMIR1 varchar(255),
    ADD COLUMN IF NOT EXISTS CL_TAMIR2 varchar(255),
    ADD COLUMN IF NOT EXISTS CL_TAMIR3 varchar(255),
    ADD COLUMN IF NOT EXISTS CL_NEDEN varchar(255),
    ADD COLUMN IF NOT EXISTS CL_ACIKLA varchar(100),
    ADD COLUMN IF NOT EXISTS CL_PERKOD varchar(11),
    ADD COLUMN IF NOT EXISTS CL_MUDKOD varchar(11),
    ADD COLUMN IF NOT EXISTS CL_MERPER varchar(11),
    ADD COLUMN IF NOT EXISTS CL_ONAYKOD varchar(5),
    ADD COLUMN IF NOT EXISTS CL_ONAYPER varchar(11),
    ADD COLUMN IF NOT EXISTS CL_ONAYTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_ONAYNOT varchar(255),
    ADD COLUMN IF NOT EXISTS CL_RAPKOD varchar(5),
    ADD COLUMN IF NOT EXISTS CL_RAPPER varchar(11),
    ADD COLUMN IF NOT EXISTS CL_RAPTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_RAPNOT varchar(255),
    ADD COLUMN IF NOT EXISTS CL_TET1 double precision,
    ADD COLUMN IF NOT EXISTS CL_TET2 double precision,
    ADD COLUMN IF NOT EXISTS CL_TET3 double precision,
    ADD COLUMN IF NOT EXISTS CL_TET4 double precision,
    ADD COLUMN IF NOT EXISTS CL_TET5 double precision,
    ADD COLUMN IF NOT EXISTS CL_TET6 double precision,
    ADD COLUMN IF NOT EXISTS CL_TTT double precision,
    ADD COLUMN IF NOT EXISTS CL_KET1 double precision,
    ADD COLUMN IF NOT EXISTS CL_KET2 double precision,
    ADD COLUMN IF NOT EXISTS CL_KET3 double precision,
    ADD COLUMN IF NOT EXISTS CL_KET4 double precision,
    ADD COLUMN IF NOT EXISTS CL_KET5 double precision,
    ADD COLUMN IF NOT EXISTS CL_KET6 double precision,
    ADD COLUMN IF NOT EXISTS CL_KTT double precision,
    ADD COLUMN IF NOT EXISTS CL_TPLISSURE double precision,
    ADD COLUMN IF NOT EXISTS CL_TPLISCILIK double precision,
    ADD COLUMN IF NOT EXISTS CL_TPLPARCA double precision,
    ADD COLUMN IF NOT EXISTS CL_TAHTUTAR double precision,
    ADD COLUMN IF NOT EXISTS CL_CLAIMVAR smallint,
    ADD COLUMN IF NOT EXISTS CL_STATU smallint,
    ADD COLUMN IF NOT EXISTS CL_TRIENO varchar(10),
    ADD COLUMN IF NOT EXISTS CL_TRBLNO varchar(10),
    ADD COLUMN IF NOT EXISTS CL_TRSPNO varchar(10),
    ADD COLUMN IF NOT EXISTS CL_FATFORM varchar(15),
    ADD COLUMN IF NOT EXISTS CL_FATFORMNO double precision,
    ADD COLUMN IF NOT EXISTS CL_FATNO varchar(15),
    ADD COLUMN IF NOT EXISTS CL_FATTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_FATTIP varchar(1),
    ADD COLUMN IF NOT EXISTS CL_FATTUTAR double precision,
    ADD COLUMN IF NOT EXISTS CL_EXNO double precision,
    ADD COLUMN IF NOT EXISTS CL_ONAYRAP smallint,
    ADD COLUMN IF NOT EXISTS CL_INCELE smallint,
    ADD COLUMN IF NOT EXISTS CL_MUSTERIARA smallint,
    ADD COLUMN IF NOT EXISTS CL_BAKADET smallint,
    ADD COLUMN IF NOT EXISTS CL_BULTENNO integer,
    ADD COLUMN IF NOT EXISTS CL_BILGI1 smallint,
    ADD COLUMN IF NOT EXISTS CL_BILGINOT1 varchar(50),
    ADD COLUMN IF NOT EXISTS CL_BILGI2 smallint,
    ADD COLUMN IF NOT EXISTS CL_BILGINOT2 varchar(50),
    ADD COLUMN IF NOT EXISTS CL_CL_ALICI smallint,
    ADD COLUMN IF NOT EXISTS CL_SONDURUM varchar(1),
    ADD COLUMN IF NOT EXISTS CL_YPDURUM varchar(5);
ALTER TABLE CLAIMM
    ALTER COLUMN CL_ISEMRI SET NOT NULL,
    ALTER COLUMN CL_SASE SET NOT NULL,
    ALTER COLUMN CL_ARACTIP SET NOT NULL,
    ALTER COLUMN CL_GARTIP SET NOT NULL;
-- The procedures compare chassis and dealer codes trimmed; these indexes serve them.
CREATE INDEX IF NOT EXISTS CLAIMM_SASE_TRIM ON CLAIMM (btrim(CL_SASE));
CREATE INDEX IF NOT EXISTS CLAIMM_CLAIMNO ON CLAIMM (CL_CLAIMNO);

CREATE TABLE IF NOT EXISTS CLAIMI (
    CI_BAYI     varchar(11) NOT NULL,
    CI_CLAIMNO  double precision NOT NULL,
    CI_HATANO   smallint NOT NULL,
    CI_TIP      smallint NOT NULL,
    CI_SIRANO   smallint NOT NULL,
    PRIMARY KEY (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO)
);
ALTER TABLE CLAIMI
    ADD COLUMN IF NOT EXISTS CI_TARIH timestamp(3),
    ADD COLUMN IF NOT EXISTS CI_KOD varchar(20),
    ADD COLUMN IF NOT EXISTS CI_AD varchar(60),
    ADD COLUMN IF NOT EXISTS CI_FIYAT double precision,
    ADD COLUMN IF NOT EXISTS CI_SURE double precision,
    ADD COLUMN IF NOT EXISTS CI_MIKTAR double precision,
    ADD COLUMN IF NOT EXISTS CI_EKKOD varchar(2),
    ADD COLUMN IF NOT EXISTS CI_EKSURE double precision,
    ADD COLUMN IF NOT EXISTS CI_KM double precision,
    ADD COLUMN IF NOT EXISTS CI_TUTAR double precision,
    ADD COLUMN IF NOT EXISTS CI_TORAN double precision,
    ADD COLUMN IF NOT EXISTS CI_TTUTAR double precision,
    ADD COLUMN IF NOT EXISTS CI_KORAN double precision,
    ADD COLUMN IF NOT EXISTS CI_KTUTAR double precision,
    ADD COLUMN IF NOT EXISTS CI_UORAN double precision,
    ADD COLUMN IF NOT EXISTS CI_GUNTUTAR double precision,
    ADD COLUMN IF NOT EXISTS CI_ISLEMTIP varchar(1),
    ADD COLUMN IF NOT EXISTS CI_ONARKOD varchar(15),
    ADD COLUMN IF NOT EXISTS CI_TEMIN varchar(1),
    ADD COLUMN IF NOT EXISTS CI_ANA varchar(1),
    ADD COLUMN IF NOT EXISTS CI_FATNO varchar(15),
    ADD COLUMN IF NOT EXISTS CI_FATARIH timestamp(3),
    ADD COLUMN IF NOT EXISTS CI_FATFIRM varchar(45),
    ADD COLUMN IF NOT EXISTS CI_ODEKOD varchar(2),
    ADD COLUMN IF NOT EXISTS CI_BODE smallint,
    ADD COLUMN IF NOT EXISTS CI_DRMKOD smallint,
    ADD COLUMN IF NOT EXISTS CI_DEPO varchar(10),
    ADD COLUMN IF NOT EXISTS CI_IADEORAN smallint,
    ADD COLUMN IF NOT EXISTS CI_INCELE smallint,
    ADD COLUMN IF NOT EXISTS CI_GMTIP varchar(2),
    ADD COLUMN IF NOT EXISTS CI_PQRNO varchar(30),
    ADD COLUMN IF NOT EXISTS CI_ACIKLA varchar(80);
CREATE INDEX IF NOT EXISTS CLAIMI_CLAIMNO ON CLAIMI (CI_CLAIMNO);

CREATE TABLE IF NOT EXISTS CLAIMONAY (
    CO_BAYI     varchar(11) NOT NULL,
    CO_CLAIMNO  double precision NOT NULL,
    PRIMARY KEY (CO_BAYI, CO_CLAIMNO)
);
ALTER TABLE CLAIMONAY
    ADD COLUMN IF NOT EXISTS CO_GARTIP varchar(5),
    ADD COLUMN IF NOT EXISTS CO_MALIYET double precision,
    ADD COLUMN IF NOT EXISTS CO_ACIKLAMA text,
    ADD COLUMN IF NOT EXISTS CO_STATU smallint,
    ADD COLUMN IF NOT EXISTS CO_STATU_DATE timestamp(3),
    ADD COLUMN IF NOT EXISTS CO_TALEP_PER varchar(11),
    ADD COLUMN IF NOT EXISTS CO_ONAY_PER varchar(32),
    ADD COLUMN IF NOT EXISTS CO_ONAY_NOT varchar(255),
    ADD COLUMN IF NOT EXISTS CO_EMAIL smallint,
    ADD COLUMN IF NOT EXISTS CO_EMAIL_LINK varchar(255),
    ADD COLUMN IF NOT EXISTS CO_EMAIL_ADRES varchar(100),
    ADD COLUMN IF NOT EXISTS CO_EMAIL_TRH timestamp(3),
    ADD COLUMN IF NOT EXISTS AG_ID integer,
    ADD COLUMN IF NOT EXISTS SNF_ID integer,
    ADD COLUMN IF NOT EXISTS INS_DATE timestamp(3),
    ADD COLUMN IF NOT EXISTS INS_USER varchar(32),
    ADD COLUMN IF NOT EXISTS UPD_DATE timestamp(3),
    ADD COLUMN IF NOT EXISTS UPD_USER varchar(32);

CREATE TABLE IF NOT EXISTS CLAIMREQ (
    REQ_ID  integer PRIMARY KEY
);
ALTER TABLE CLAIMREQ
    ADD COLUMN IF NOT EXISTS CL_BAYI varchar(11),
    ADD COLUMN IF NOT EXISTS CL_CLAIMNO double precision,
    ADD COLUMN IF NOT EXISTS ISTEK_TIP varchar(1),
    ADD COLUMN IF NOT EXISTS ISTEK_KANAL varchar(1),
    ADD COLUMN IF NOT EXISTS ISTEK_TRH timestamp(3),
    ADD COLUMN IF NOT EXISTS ISTEK_PERKOD varchar(11),
    ADD COLUMN IF NOT EXISTS ISTEK_NOT text,
    ADD COLUMN IF NOT EXISTS ISTEK_STATU integer,
    ADD COLUMN IF NOT EXISTS CEVAP_TRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CEVAP_PERKOD integer,
    ADD COLUMN IF NOT EXISTS CEVAP_NOT text;
CREATE INDEX IF NOT EXISTS CLAIMREQ_CLAIM ON CLAIMREQ (CL_BAYI, CL_CLAIMNO);

CREATE TABLE IF NOT EXISTS CLAIMHIST (
    ROW_ID  integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY
);
ALTER TABLE CLAIMHIST
    ADD COLUMN IF NOT EXISTS CL_BAYI varchar(11),
    ADD COLUMN IF NOT EXISTS CL_CLAIMNO double precision,
    ADD COLUMN IF NOT EXISTS INS_DATE timestamp(3),
    ADD COLUMN IF NOT EXISTS UPD_USER varchar(32),
    ADD COLUMN IF NOT EXISTS CL_MER_ONAY varchar(1),
    ADD COLUMN IF NOT EXISTS CL_DURUM varchar(1),
    ADD COLUMN IF NOT EXISTS CL_ACIKLA varchar(255),
    ADD COLUMN IF NOT EXISTS CL_ARIZATRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_TAMIRTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_GONTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_KONTTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_DONUSTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_DONUSNOT varchar(255),
    ADD COLUMN IF NOT EXISTS CL_DONUSNOT2 text,
    ADD COLUMN IF NOT EXISTS CL_STATU smallint;
CREATE INDEX IF NOT EXISTS CLAIMHIST_CLAIMNO ON CLAIMHIST (CL_CLAIMNO);

CREATE TABLE IF NOT EXISTS CLAIMD (
    CD_BAYI     varchar(11) NOT NULL,
    CD_CLAIMNO  double precision NOT NULL,
    CD_SIRANO   smallint NOT NULL,
    PRIMARY KEY (CD_BAYI, CD_CLAIMNO, CD_SIRANO)
);
ALTER TABLE CLAIMD
    ADD COLUMN IF NOT EXISTS CD_HATAKOD varchar(15),
    ADD COLUMN IF NOT EXISTS CD_IMALATCI varchar(11),
    ADD COLUMN IF NOT EXISTS CD_ISLEMTIP varchar(1),
    ADD COLUMN IF NOT EXISTS CD_HATAACIK varchar(80),
    ADD COLUMN IF NOT EXISTS CD_TAMIRKOD varchar(5),
    ADD COLUMN IF NOT EXISTS CD_ONARKOD varchar(15),
    ADD COLUMN IF NOT EXISTS CD_TPLISCILIK double precision,
    ADD COLUMN IF NOT EXISTS CD_TPLPARCA double precision;

CREATE TABLE IF NOT EXISTS CLAIMRET (
    CL_BAYI     varchar(11) NOT NULL,
    CL_CLAIMNO  double precision NOT NULL,
    PRIMARY KEY (CL_BAYI, CL_CLAIMNO)
);

-- Dealer warranty statements: the header is the core's; its lines name claims by number.
ALTER TABLE CLAIMEXM
    ADD COLUMN IF NOT EXISTS EX_ID integer GENERATED BY DEFAULT AS IDENTITY,
    ADD COLUMN IF NOT EXISTS EX_BAYI varchar(11),
    ADD COLUMN IF NOT EXISTS EX_TARIH date,
    ADD COLUMN IF NOT EXISTS EX_TARIH2 date,
    ADD COLUMN IF NOT EXISTS EX_DONEM varchar(10),
    ADD COLUMN IF NOT EXISTS EX_CLADET smallint,
    ADD COLUMN IF NOT EXISTS EX_TUTAR double precision,
    ADD COLUMN IF NOT EXISTS EX_STATU smallint,
    ADD COLUMN IF NOT EXISTS EX_FATNO varchar(15),
    ADD COLUMN IF NOT EXISTS EX_FATRH date,
    ADD COLUMN IF NOT EXISTS EX_ALTRH date,
    ADD COLUMN IF NOT EXISTS EX_VERTRH date,
    ADD COLUMN IF NOT EXISTS EX_ORGTIP smallint,
    ADD COLUMN IF NOT EXISTS EX_TIP smallint;

CREATE TABLE IF NOT EXISTS CLAIMEXD (
    EX_NO     double precision NOT NULL,
    CLAIM_NO  double precision NOT NULL,
    PRIMARY KEY (EX_NO, CLAIM_NO)
);

-- Manufacturer work lists (the core holds the header the shared lookups read).
ALTER TABLE CCLAIMEXM
    ADD COLUMN IF NOT EXISTS EX_YER smallint,
    ADD COLUMN IF NOT EXISTS EX_TIP smallint,
    ADD COLUMN IF NOT EXISTS EX_TARIH date,
    ADD COLUMN IF NOT EXISTS EX_TARIH2 date,
    ADD COLUMN IF NOT EXISTS EX_DONEM varchar(10),
    ADD COLUMN IF NOT EXISTS EX_CLADET smallint,
    ADD COLUMN IF NOT EXISTS EX_TUTAR double precision,
    ADD COLUMN IF NOT EXISTS EX_STATU smallint,
    ADD COLUMN IF NOT EXISTS EX_FATRH date,
    ADD COLUMN IF NOT EXISTS EX_FATNO varchar(15),
    ADD COLUMN IF NOT EXISTS EX_ALTRH date,
    ADD COLUMN IF NOT EXISTS EX_VERTRH date,
    ADD COLUMN IF NOT EXISTS EX_ORGTIP smallint;

-- Claim code tables by type (the core creates the table for the shared lookups).
ALTER TABLE CLKODTIP
    ADD COLUMN IF NOT EXISTS CC_AD varchar(50),
    ADD COLUMN IF NOT EXISTS CC_ENG varchar(50),
    ADD COLUMN IF NOT EXISTS ORG_TIP smallint;

-- Manufacturer copies of the dealers' claims: the dealer-claim header columns the
-- manufacturer claim editor shows and writes, the manufacturer columns and the result
-- columns that the manufacturer's result file fills.
CREATE TABLE IF NOT EXISTS CCLAIMM (
    CL_BAYI     varchar(11) NOT NULL,
    CL_CLAIMNO  double precision NOT NULL,
    PRIMARY KEY (CL_BAYI, CL_CLAIMNO)
);
ALTER TABLE CCLAIMM
    ADD COLUMN IF NOT EXISTS CL_ISEMRI varchar(11),
    ADD COLUMN IF NOT EXISTS CL_SASE varchar(20),
    ADD COLUMN IF NOT EXISTS CL_MOTOR varchar(15),
    ADD COLUMN IF NOT EXISTS CL_SANZIMAN varchar(15),
    ADD COLUMN IF NOT EXISTS CL_PLAKA varchar(12),
    ADD COLUMN IF NOT EXISTS CL_ARACTIP varchar(15),
    ADD COLUMN IF NOT EXISTS CL_MODELYIL smallint,
    ADD COLUMN IF NOT EXISTS CL_CARI varchar(11),
    ADD COLUMN IF NOT EXISTS CL_TESLIMTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_BASTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_BASSAAT timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_BITTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_BITSAAT timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_TAMIRTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_KM double precision,
    ADD COLUMN IF NOT EXISTS CL_ARIZATRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_ARIZAKM double precision,
    ADD COLUMN IF NOT EXISTS CL_PARTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_PARKM double precision,
    ADD COLUMN IF NOT EXISTS CL_FORMTRH timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_GARTIP varchar(5),
    ADD COLUMN IF NOT EXISTS CL_MER_ONAY varchar(1),
    ADD COLUMN IF NOT EXISTS CL_ONAY varchar(1),
    ADD COLUMN IF NOT EXISTS CL_DURUM varchar(1),
    ADD COLUMN IF NOT EXISTS CL_ACIKLA varchar(100),
    ADD COLUMN IF NOT EXISTS CL_AKOD varchar(2),
    ADD COLUMN IF NOT EXISTS CL_BKOD varchar(2),
    ADD COLUMN IF NOT EXISTS CL_CKOD varchar(2),
    ADD COLUMN IF NOT EXISTS CL_OPERKOD varchar(15),
    ADD COLUMN IF NOT EXISTS CL_CLAIMVAR smallint,
    ADD COLUMN IF NOT EXISTS CL_STATU smallint,
    ADD COLUMN IF NOT EXISTS CL_EXNO double precision,
    ADD COLUMN IF NOT EXISTS CL_BILGI1 smallint,
    ADD COLUMN IF NOT EXISTS CL_BILGINOT1 varchar(50),
    ADD COLUMN IF NOT EXISTS CL_BILGI2 smallint,
    ADD COLUMN IF NOT EXISTS CL_BILGINOT2 varchar(50),
    ADD COLUMN IF NOT EXISTS CL_CL_ALICI smallint,
    ADD COLUMN IF NOT EXISTS CL_CL_EXNO double precision,
    ADD COLUMN IF NOT EXISTS CL_CL_STATU smallint,
    ADD COLUMN IF NOT EXISTS CL_CL_SEQNO varchar(15),
    ADD COLUMN IF NOT EXISTS CL_CL_SUBSEQNO varchar(1),
    ADD COLUMN IF NOT EXISTS CL_CL_RFC_SEQ varchar(5),
    ADD COLUMN IF NOT EXISTS CL_CL_EXP1 varchar(60),
    ADD COLUMN IF NOT EXISTS CL_CL_EXP2 varchar(60),
    ADD COLUMN IF NOT EXISTS CL_CL_EXP3 varchar(60),
    ADD COLUMN IF NOT EXISTS CL_CL_DATE_SEND timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_CL_DATE_RECV timestamp(3),
    ADD COLUMN IF NOT EXISTS CL_CL_BILGI varchar(100),
    ADD COLUMN IF NOT EXISTS CL_CL_YIL smallint,
    ADD COLUMN IF NOT EXISTS CL_SASE_ORJ varchar(20),
    ADD COLUMN IF NOT EXISTS CL_L_CBACK_AMT double precision,
    ADD COLUMN IF NOT EXISTS CL_L_APP_AMT double precision,
    ADD COLUMN IF NOT EXISTS CL_L_DISAPP_AMT double precision,
    ADD COLUMN IF NOT EXISTS CL_P_CBACK_AMT double precision,
    ADD COLUMN IF NOT EXISTS CL_P_APP_AMT double precision,
    ADD COLUMN IF NOT EXISTS CL_P_DISAPP_AMT double precision,
    ADD COLUMN IF NOT EXISTS CL_T_APP_AMT double precision,
    ADD COLUMN IF NOT EXISTS CL_T_DISAPP_AMT double precision,
    ADD COLUMN IF NOT EXISTS CL_CL_REASON_CODE varchar(5),
    ADD COLUMN IF NOT EXISTS CL_CL_REASON_CODES varchar(50),
    ADD COLUMN IF NOT EXISTS CL_CL_JUD_CODE varchar(5),
    ADD COLUMN IF NOT EXISTS CL_CL_CORR_DL varchar(4),
    ADD COLUMN IF NOT EXISTS CL_L_APP_RATIO smallint,
    ADD COLUMN IF NOT EXISTS CL_P_APP_RATIO smallint;
CREATE INDEX IF NOT EXISTS CCLAIMM_SASE ON CCLAIMM (CL_SASE);

CREATE TABLE IF NOT EXISTS CCLAIMI (
    CI_BAYI     varchar(11) NOT NULL,
    CI_CLAIMNO  double precision NOT NULL,
    CI_HATANO   smallint NOT NULL,
    CI_TIP      smallint NOT NULL,
    CI_SIRANO   smallint NOT NULL,
    PRIMARY KEY (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO)
);
ALTER TABLE CCLAIMI
    ADD COLUMN IF NOT EXISTS CI_TARIH timestamp(3),
    ADD COLUMN IF NOT EXISTS CI_KOD varchar(20),
    ADD COLUMN IF NOT EXISTS CI_AD varchar(60),
    ADD COLUMN IF NOT EXISTS CI_FIYAT double precision,
    ADD COLUMN IF NOT EXISTS CI_SURE double precision,
    ADD COLUMN IF NOT EXISTS CI_MIKTAR double precision,
    ADD COLUMN IF NOT EXISTS CI_EKKOD varchar(2),
    ADD COLUMN IF NOT EXISTS CI_EKSURE double precision,
    ADD COLUMN IF NOT EXISTS CI_KM double precision,
    ADD COLUMN IF NOT EXISTS CI_TUTAR double precision,
    ADD COLUMN IF NOT EXISTS CI_TORAN double precision,
    ADD COLUMN IF NOT EXISTS CI_TTUTAR double precision,
    ADD COLUMN IF NOT EXISTS CI_KORAN double precision,
    ADD COLUMN IF NOT EXISTS CI_KTUTAR double precision,
    ADD COLUMN IF NOT EXISTS CI_UORAN double precision,
    ADD COLUMN IF NOT EXISTS CI_GUNTUTAR double precision,
    ADD COLUMN IF NOT EXISTS CI_ISLEMTIP varchar(1),
    ADD COLUMN IF NOT EXISTS CI_ONARKOD varchar(15),
    ADD COLUMN IF NOT EXISTS CI_TEMIN varchar(1),
    ADD COLUMN IF NOT EXISTS CI_ANA varchar(1),
    ADD COLUMN IF NOT EXISTS CI_FATNO varchar(15),
    ADD COLUMN IF NOT EXISTS CI_FATARIH timestamp(3),
    ADD COLUMN IF NOT EXISTS CI_FATFIRM varchar(45),
    ADD COLUMN IF NOT EXISTS CI_ODEKOD varchar(2),
    ADD COLUMN IF NOT EXISTS CI_BODE smallint,
    ADD COLUMN IF NOT EXISTS CI_DRMKOD smallint,
    ADD COLUMN IF NOT EXISTS CI_DEPO varchar(10),
    ADD COLUMN IF NOT EXISTS CI_IADEORAN smallint,
    ADD COLUMN IF NOT EXISTS CI_INCELE smallint,
    ADD COLUMN IF NOT EXISTS CI_GMTIP varchar(2),
    ADD COLUMN IF NOT EXISTS CI_PQRNO varchar(30),
    ADD COLUMN IF NOT EXISTS CI_ACIKLA varchar(80),
    ADD COLUMN IF NOT EXISTS CI_CL_PAGE_ID smallint,
    ADD COLUMN IF NOT EXISTS CI_CL_LINE_ID varchar(2),
    ADD COLUMN IF NOT EXISTS CI_CL_COST double precision,
    ADD COLUMN IF NOT EXISTS CI_CL_CBACK_AMT double precision,
    ADD COLUMN IF NOT EXISTS CI_CL_APP_AMT double precision,
    ADD COLUMN IF NOT EXISTS CI_CL_DISAPP_AMT double precision,
    ADD COLUMN IF NOT EXISTS CI_CL_SUBSEQNO varchar(1),
    ADD COLUMN IF NOT EXISTS CI_KOD_ORJ varchar(20);

-- Warranty conditions per automotive model range. A row has no key of its own: it is
-- identified by its eight range columns together, empty ones included.
CREATE TABLE IF NOT EXISTS GRNKOSUL (
    ANA_MODEL  varchar(25)
);
ALTER TABLE GRNKOSUL
    ADD COLUMN IF NOT EXISTS MODEL varchar(25),
    ADD COLUMN IF NOT EXISTS MYIL_BAS smallint,
    ADD COLUMN IF NOT EXISTS MYIL_BIT smallint,
    ADD COLUMN IF NOT EXISTS SASE_BAS varchar(25),
    ADD COLUMN IF NOT EXISTS SASE_BIT varchar(25),
    ADD COLUMN IF NOT EXISTS SATIS_BAS date,
    ADD COLUMN IF NOT EXISTS SATIS_BIT date,
    ADD COLUMN IF NOT EXISTS ONCELIK smallint,
    ADD COLUMN IF NOT EXISTS GARANTI_YIL smallint,
    ADD COLUMN IF NOT EXISTS GARANTI_KM double precision;

-- Part costs per organisation, date and part.
CREATE TABLE IF NOT EXISTS YPMALIYET (
    ORG_TIP   smallint NOT NULL,
    TARIH     date NOT NULL,
    STOK_KOD  varchar(25) NOT NULL,
    PRIMARY KEY (ORG_TIP, TARIH, STOK_KOD)
);
ALTER TABLE YPMALIYET
    ADD COLUMN IF NOT EXISTS FOB double precision,
    ADD COLUMN IF NOT EXISTS FOB_DVZ varchar(5),
    ADD COLUMN IF NOT EXISTS ORT_MAL double precision,
    ADD COLUMN IF NOT EXISTS STD_MAL double precision;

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
