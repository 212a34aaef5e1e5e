-- schema: firm
-- Labour prices: the labour-operation catalogue FRT (kept by the workshop side; the columns
-- the pricing reads and writes are made sure of here) and the fault codes by part TARIZPAR.
-- The group prices FRTFYT and the part-labour table STOKFRT come with the core and parts
-- tables.

CREATE TABLE IF NOT EXISTS FRT (
    FRT_KODU    varchar(15) NOT NULL,
    MODEL_KODU  varchar(15) NOT NULL,
    PRIMARY KEY (FRT_KODU, MODEL_KODU)
);
ALTER TABLE FRT ADD COLUMN IF NOT EXISTS FRT_ADI varchar(45);
ALTER TABLE FRT ADD COLUMN IF NOT EXISTS FRT_ING_ADI varchar(45);
ALTER TABLE FRT ADD COLUMN IF NOT EXISTS FRT_GRP_KODU varchar(6);
ALTER TABLE FRT ADD COLUMN IF NOT EXISTS KBMY varchar(1);
ALTER TABLE FRT ADD COLUMN IF NOT EXISTS FRT_ZAMAN double precision;
ALTER TABLE FRT ADD COLUMN IF NOT EXISTS BIRIM_FIYAT_TL double precision;
ALTER TABLE FRT ADD COLUMN IF NOT EXISTS BIRIM_FIYAT_DVZ double precision;
ALTER TABLE FRT ADD COLUMN IF NOT EXISTS DOVIZ_KODU varchar(5);

-- Fault codes recorded for a part, per vehicle type.
CREATE TABLE IF NOT EXISTS TARIZPAR (
    IZP_ARAC_TIPI  varchar(15) NOT NULL,
    IZP_KODU       varchar(15) NOT NULL,
    IZP_MALZEME    varchar(15) NOT NULL,
    PRIMARY KEY (IZP_ARAC_TIPI, IZP_KODU, IZP_MALZEME)
);
ALTER TABLE TARIZPAR ADD COLUMN IF NOT EXISTS IZP_GRUP varchar(7);
CREATE INDEX IF NOT EXISTS TARIZPAR_MALZEME ON TARIZPAR (IZP_MALZEME);

-- "Tüm Fiyatları Güncelle": every FRT row whose model and group have a group price above 0
-- takes that price, in one statement; rows without such a price keep theirs. Returns the
-- number of rows changed.
CREATE OR REPLACE FUNCTION SP_FRT_FIYAT_GUNCELLE() RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    n integer;
BEGIN
    UPDATE FRT f SET BIRIM_FIYAT_TL = p.BR_FIYAT_TL
    FROM FRTFYT p
    WHERE f.MODEL_KODU = p.ISC_MOD_KOD AND f.KBMY = p.GRUP_KOD AND p.BR_FIYAT_TL > 0;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END $$;
