-- schema: firm
-- The dealers' stock vouchers for headquarters' approval (BAYIFISTKONAY with the lines
-- BAYIFISTK, written by the dealers' uploads) and the order parameter matrix SIPMTRX.

CREATE TABLE IF NOT EXISTS BAYIFISTKONAY (
    BAYI_KOD   varchar(25) NOT NULL,
    YIL        integer NOT NULL,
    HRKNO      double precision NOT NULL,
    TIP        varchar(1),
    TARIH      timestamp(3),
    HRKDURUM   varchar(1),
    CEVAPDURUM varchar(1),
    STATU_DATE timestamp(3),
    STATU_PER  integer,
    PRIMARY KEY (BAYI_KOD, YIL, HRKNO)
);
CREATE INDEX IF NOT EXISTS BAYIFISTKONAY_TARIH ON BAYIFISTKONAY (TARIH);

CREATE TABLE IF NOT EXISTS BAYIFISTK (
    BAYI_KOD    varchar(25) NOT NULL,
    YIL         integer NOT NULL,
    HRKNO       double precision NOT NULL,
    SIRANO      integer NOT NULL,
    TIP         varchar(1),
    TARIH       timestamp(3),
    STOK_KOD_NO varchar(25),
    STOK_ADI    varchar(60),
    MIKTAR      double precision,
    PRIMARY KEY (BAYI_KOD, YIL, HRKNO, SIRANO)
);

-- One row per price level; the row with FIYAT 0 holds the upper bounds of the seven demand
-- bands instead of coefficients.
CREATE TABLE IF NOT EXISTS SIPMTRX (
    FIYAT double precision PRIMARY KEY,
    A1    double precision,
    A2    double precision,
    A3    double precision,
    A4    double precision,
    A5    double precision,
    A6    double precision,
    A7    double precision
);

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('BAYIFISTKONAY', 'SIPMTRX');
