-- schema: firm
-- The after-sales fleet customers' contact persons, further tax numbers and vehicle park
-- (details of MUSTERI, a core table, by MUS_ID). Dealers' customers share MUSTERI, so new
-- numbers come from one counter.

CREATE TABLE IF NOT EXISTS MUSTERIKISI (
    MUS_ID        integer NOT NULL,
    KISI_NO       smallint NOT NULL,
    KISI_ADI      varchar(30),
    KISI_BOLUM    varchar(30),
    KISI_GOREV    varchar(30),
    KISI_DAHILI   varchar(10),
    KISI_GSM1     varchar(20),
    KISI_GSM2     varchar(20),
    KISI_EMAIL    varchar(20),
    KISI_BILGI    varchar(255),
    KISI_IRTIBAT  smallint,
    PRIMARY KEY (MUS_ID, KISI_NO)
);

CREATE TABLE IF NOT EXISTS MUSTERIVNO (
    MUS_ID   integer NOT NULL,
    VNO      varchar(20) NOT NULL,
    UNVAN    varchar(100),
    ACIKLAMA varchar(255),
    PRIMARY KEY (MUS_ID, VNO)
);

CREATE TABLE IF NOT EXISTS MUSTERIPARK (
    MUS_ID     integer NOT NULL,
    SASE_NO    varchar(30) NOT NULL,
    PLAKA_NO   varchar(15),
    VNO        varchar(20),
    MARKA      varchar(30),
    ANA_MODEL  varchar(30),
    MODEL_KOD  varchar(30),
    MODEL_YIL  smallint,
    BAS_TRH    timestamp(3),
    BIT_TRH    timestamp(3),
    PRIMARY KEY (MUS_ID, SASE_NO)
);

CREATE INDEX IF NOT EXISTS MUSTERIPARK_SASE ON MUSTERIPARK (SASE_NO);
CREATE INDEX IF NOT EXISTS MUSTERIVNO_VNO ON MUSTERIVNO (VNO);

-- SP_NEW_MUSTERI(): the next customer number, the counter lifted to the largest stored MUS_ID
-- (rows written by the dealers' side before count too). Runs as the numbering's guard, the
-- only writer of the counters.
CREATE OR REPLACE FUNCTION SP_NEW_MUSTERI() RETURNS TABLE (YENINO integer) LANGUAGE sql AS $$
    SELECT NEXT_NUMBER_ABOVE('MUSTERI', (SELECT COALESCE(MAX(m.MUS_ID), 0) FROM MUSTERI m));
$$;
CALL SP_OWN_NUMBERING('SP_NEW_MUSTERI()', 'MUSTERI');

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('MUSTERIKISI', 'MUSTERIPARK', 'MUSTERIVNO');
