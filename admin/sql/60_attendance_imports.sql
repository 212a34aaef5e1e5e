-- schema: firm
-- The dealers' attendance and time-keeping uploads (hours per person and day, time cards and
-- their time records, the weights of the work types), the vehicle allocation and status rows
-- imported from the manufacturer's workbook with their import procedure, and the captions of
-- table columns that the Excel table import shows.

-- Hours per staff member and day, already split by time category (W0..W13, productive GVZ,
-- unassigned work orders I, clock-in to clock-out C). Written by the dealers' transfer.
CREATE TABLE IF NOT EXISTS PEROKUG (
    TARIH         timestamp(3) NOT NULL,
    BAYI_KOD      varchar(11) NOT NULL,
    PER_KOD       varchar(11) NOT NULL,
    PER_ADI       varchar(50),
    BOLUM         varchar(1),
    SATILAN_SURE  double precision,
    FIIL_SURE     double precision,
    W0            double precision,
    W1            double precision,
    W2            double precision,
    W3            double precision,
    W4            double precision,
    W5            double precision,
    W6            double precision,
    W7            double precision,
    W8            double precision,
    W9            double precision,
    W10           double precision,
    W11           double precision,
    W12           double precision,
    W13           double precision,
    GVZ           double precision,
    I             double precision,
    C             double precision,
    PRIMARY KEY (BAYI_KOD, PER_KOD, TARIH)
);
CREATE INDEX IF NOT EXISTS PEROKUG_TARIH ON PEROKUG (TARIH);

-- Time cards: one per dealer and control-card number.
CREATE TABLE IF NOT EXISTS PERWORKM (
    BAYI          varchar(11) NOT NULL,
    KONT_KART_NO  integer NOT NULL,
    PER_KOD       varchar(11),
    TARIH         timestamp(3),
    VERIMLI_SAAT  double precision,
    CALIS_SAAT    double precision,
    SATILAN_SAAT  double precision,
    MOLA_SURE     double precision,
    UCRETLI_MOLA  smallint,
    PRIMARY KEY (BAYI, KONT_KART_NO)
);
CREATE INDEX IF NOT EXISTS PERWORKM_TARIH ON PERWORKM (TARIH);

-- The time records of a card, each with its work type.
CREATE TABLE IF NOT EXISTS PERWORKD (
    BAYI          varchar(11) NOT NULL,
    KONT_KART_NO  integer NOT NULL,
    SIRA_NO       integer NOT NULL,
    TARIH         timestamp(3),
    PER_KOD       varchar(11),
    IS_TIP        varchar(3),
    FIILI_SAAT    double precision,
    SATILAN_SAAT  double precision,
    BOLUM         varchar(1),
    PRIMARY KEY (BAYI, KONT_KART_NO, SIRA_NO)
);
CREATE INDEX IF NOT EXISTS PERWORKD_TARIH ON PERWORKD (TARIH);

-- The weights of a work type per time category (1 where the type belongs to it).
CREATE TABLE IF NOT EXISTS WMTRX (
    WTIP  varchar(3) PRIMARY KEY,
    W0    double precision,
    W1    double precision,
    W2    double precision,
    W3    double precision,
    W4    double precision,
    W5    double precision,
    W6    double precision,
    W7    double precision,
    W8    double precision,
    W9    double precision,
    GVZ   double precision
);

-- Vehicle allocation and status, one row per chassis. KAYNAK 1 marks the rows that the
-- import of the manufacturer's workbook wrote.
CREATE TABLE IF NOT EXISTS ARACDURUM (
    SASINO     varchar(25) PRIMARY KEY,
    MOTORNO    varchar(25),
    EQUNR      varchar(25),
    MLZKODU    varchar(25),
    MAKTX      varchar(60),
    RENK       varchar(10),
    RENKADI_1  varchar(40),
    RENKADI_2  varchar(40),
    BAYI_KOD   varchar(10),
    WADAT_IST  timestamp(3),
    FKDAT      timestamp(3),
    VTEXT      varchar(40),
    KAYNAK     smallint NOT NULL DEFAULT 1,
    INS_DATE   timestamp(3) NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX IF NOT EXISTS ARACDURUM_BAYI ON ARACDURUM (BAYI_KOD);

-- One imported vehicle. The row of the chassis is written with KAYNAK 1; a later import of
-- the same chassis replaces it whole (whatever wrote it before), so a chassis never has two
-- status rows. Texts longer than their columns are refused by the server, naming the column.
CREATE OR REPLACE FUNCTION SP_IMP_ARACDURUM(
    P_SASINO varchar, P_MOTORNO varchar, P_EQUNR varchar, P_MLZKODU varchar, P_MAKTX varchar,
    P_RENK varchar, P_RENKADI_1 varchar, P_RENKADI_2 varchar, P_BAYI_KOD varchar,
    P_WADAT_IST timestamp, P_FKDAT timestamp, P_VTEXT varchar)
RETURNS TABLE (SONUC integer)
LANGUAGE plpgsql AS $$
BEGIN
    IF COALESCE(btrim(P_SASINO), '') = '' THEN
        RAISE EXCEPTION 'Şase numarası boş';
    END IF;
    INSERT INTO ARACDURUM (SASINO, MOTORNO, EQUNR, MLZKODU, MAKTX, RENK, RENKADI_1, RENKADI_2, BAYI_KOD,
                           WADAT_IST, FKDAT, VTEXT, KAYNAK, INS_DATE)
    VALUES (btrim(P_SASINO), P_MOTORNO, P_EQUNR, P_MLZKODU, P_MAKTX, P_RENK, P_RENKADI_1, P_RENKADI_2, P_BAYI_KOD,
            P_WADAT_IST, P_FKDAT, P_VTEXT, 1, clock_timestamp())
    ON CONFLICT (SASINO) DO UPDATE SET
        MOTORNO = EXCLUDED.MOTORNO, EQUNR = EXCLUDED.EQUNR, MLZKODU = EXCLUDED.MLZKODU, MAKTX = EXCLUDED.MAKTX,
        RENK = EXCLUDED.RENK, RENKADI_1 = EXCLUDED.RENKADI_1, RENKADI_2 = EXCLUDED.RENKADI_2,
        BAYI_KOD = EXCLUDED.BAYI_KOD, WADAT_IST = EXCLUDED.WADAT_IST, FKDAT = EXCLUDED.FKDAT,
        VTEXT = EXCLUDED.VTEXT, KAYNAK = 1, INS_DATE = EXCLUDED.INS_DATE;
    RETURN QUERY SELECT 1;
END;
$$;

-- Captions of table columns ("Stok Kodu" for STOKONER.STOK_KOD), shown by the Excel table
-- import beside the column names and matched against the workbook's headings.
CREATE TABLE IF NOT EXISTS DATADICT (
    T_NAME        varchar(64) NOT NULL,
    C_NAME        varchar(64) NOT NULL,
    CAPTION_LONG  varchar(100),
    PRIMARY KEY (T_NAME, C_NAME)
);

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('ARACDURUM');
