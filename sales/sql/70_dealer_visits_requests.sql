-- schema: firm
-- Headquarters' visits to dealers with their participants, the dealers' weekly active visit
-- plans and the dealers' requests to headquarters.

-- ZIYARET, one row per visit of headquarters staff to a dealer. VIZ_STATE 0 draft, 1 to be
-- visited, 2 visited, 100 deleted (kept, never listed). The number is drawn with
-- SP_NEW_TABLE_KEY('ZIYARET') inside the insert's transaction.
CREATE TABLE IF NOT EXISTS ZIYARET (
    VIZ_ID        integer PRIMARY KEY,
    VIZ_DATE      timestamp(3),
    VIS_USR       smallint,
    VIZ_TYPE      smallint,
    VIZ_DEPT      smallint,
    VIZ_DEALER    varchar(11),
    VIZ_AT_DATE   timestamp(3),
    VIZ_DUR       smallint,
    VIZ_TO_DEPT   smallint,
    VIZ_TO_WHY    varchar(100),
    VIZ_EXP       text,
    VIZ_RESULT    text,
    VIZ_STAFF     text,
    VIZ_STATE     smallint NOT NULL DEFAULT 0,
    VIZ_UPD_DATE  timestamp(3)
);

CREATE INDEX IF NOT EXISTS ZIYARET_DEALER ON ZIYARET (VIZ_DEALER);
CREATE INDEX IF NOT EXISTS ZIYARET_AT_DATE ON ZIYARET (VIZ_AT_DATE);

-- ZIYARETP, the headquarters persons (PERSONEL) who took part in a visit.
CREATE TABLE IF NOT EXISTS ZIYARETP (
    VIZ_ID   integer NOT NULL,
    PERS_ID  smallint NOT NULL,
    PRIMARY KEY (VIZ_ID, PERS_ID)
);

-- AKTIFZ, a dealer's active visit plan of one week, written by the dealer's system. STATU
-- (cxRepMerkezTalepStatu): 0 new, 1 sent for approval, 2 sent, 3 to be corrected, 4 approved,
-- 5 closed, 6 closed at headquarters; headquarters moves a plan only from 1 to 3 or 4.
CREATE TABLE IF NOT EXISTS AKTIFZ (
    BAYI         varchar(11) NOT NULL,
    YIL          smallint NOT NULL,
    HAFTA        smallint NOT NULL,
    BASLIK       varchar(50),
    ACIKLAMA     text,
    ACIKLAMA2    text,
    HEDEF        smallint,
    GERCEK       smallint,
    STATU        smallint NOT NULL DEFAULT 0,
    GON_TRH      timestamp(3),
    CEVAP_TRH    timestamp(3),
    CEVAP_PER    varchar(30),
    CEVAP_PERID  smallint,
    CEVAP_NOT    text,
    INS_PER      varchar(11),
    INS_TRH      timestamp(3),
    UPD_PER      varchar(11),
    UPD_TRH      timestamp(3),
    PRIMARY KEY (BAYI, YIL, HAFTA)
);

-- TALEP, a dealer's request to headquarters: type 1 technical information, 2 training,
-- 3 complaint, 4 labour time. REQ_STATE 0 new and 1 sent come from the dealers; headquarters
-- sets 2 waiting or 3 answered (final). Requests are never deleted.
CREATE TABLE IF NOT EXISTS TALEP (
    REQ_ID          integer PRIMARY KEY,
    REQ_TYPE        smallint NOT NULL,
    REQ_DEALER      varchar(11),
    REQ_DEALER_REF  integer,
    REQ_INS_DATE    timestamp(3),
    REQ_DATE        timestamp(3),
    REQ_UPD_DATE    timestamp(3),
    REQ_USR         varchar(11),
    REQ_TO_DEP      smallint,
    REQ_TO_USR      smallint,
    REQ_DEF         varchar(50),
    REQ_EXP         text,
    REQ_STATE       smallint NOT NULL DEFAULT 0,
    REQ_ANS         text,
    REQ_ANS_DATE    timestamp(3),
    REQ_ANS_USR     smallint
);

CREATE INDEX IF NOT EXISTS TALEP_TYPE ON TALEP (REQ_TYPE, REQ_DEALER);

-- The next request number: the counter under its row lock, never below the largest REQ_ID in
-- the table, because the dealers' requests arrive with numbers of their own; a number drawn
-- here is never one a dealer's row already holds. Runs as the numbering's guard, the only
-- writer of the counters.
CREATE OR REPLACE FUNCTION SP_NEW_TALEPNO() RETURNS TABLE (YENINO integer) LANGUAGE sql AS $$
    SELECT NEXT_NUMBER_ABOVE('TALEPNO', (SELECT COALESCE(max(REQ_ID), 0) FROM TALEP));
$$;
CALL SP_OWN_NUMBERING('SP_NEW_TALEPNO()', 'TALEP');

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('AKTIFZ', 'TALEP', 'ZIYARET', 'ZIYARETP');
