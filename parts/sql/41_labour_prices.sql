-- schema: firm
-- Labour prices: the labour-operation catalogue FRT (kept by the workshop side; the columns
-- the pricing reads and writes are made sure of here) and the fault codes by part TARIZPAR.
-- The group prices FRTFYT and the part-labour table STOKFRT come with the core and parts
-- tables.

-- "Tüm Fiyatları Güncelle": every FRT row whose model and group have a group price above 0
-- takes that price, in one statement; rows without such a price keep theirs. Returns the
-- number of rows changed. Needs the labour price right, checked on the server.
CREATE OR REPLACE FUNCTION SP_FRT_FIYAT_GUNCELLE() RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    n integer;
BEGIN
    PERFORM FN_CHECK_WRITE_RIGHT('FRT', ARRAY['BIRIM_FIYAT_TL']::varchar[]);
    UPDATE FRT f SET BIRIM_FIYAT_TL = p.BR_FIYAT_TL
    FROM FRTFYT p
    WHERE f.MODEL_KODU = p.ISC_MOD_KOD AND f.KBMY = p.GRUP_KOD AND p.BR_FIYAT_TL > 0;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END $$;
