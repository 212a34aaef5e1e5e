-- schema: firm
-- Parts campaigns for the order window's campaign list: a campaign (for every dealer, 'ZZ',
-- or one dealer) of one organisation with a validity period, and its parts with the campaign
-- price and the quota a dealer may order in one order.
CREATE TABLE IF NOT EXISTS YPKAMP (
    KAMP_KOD  varchar(10) PRIMARY KEY,
    KAMP_ADI  varchar(60),
    ORG_TIP   smallint NOT NULL,
    BAYI_KOD  varchar(11) NOT NULL DEFAULT 'ZZ',
    BAS_TRH   timestamp(3),
    BIT_TRH   timestamp(3)
);

CREATE TABLE IF NOT EXISTS YPKAMPDET (
    KAMP_KOD      varchar(10) NOT NULL REFERENCES YPKAMP (KAMP_KOD) ON DELETE CASCADE,
    SIRA          integer NOT NULL,
    TEXT1         varchar(25),
    STOK_ADI_TR   varchar(45),
    ONCEKI_FIYAT  double precision,
    SAT_FYT_TL    double precision,
    ISK_ORAN      double precision,
    ALIS          double precision,
    KAMP_FYT      double precision,
    KOTA          double precision,
    MODEL_NO      varchar(15),
    KDV           double precision,
    PRIMARY KEY (KAMP_KOD, SIRA)
);

-- The campaign parts open today for the dealer (its own campaigns and those for every dealer)
-- and the organisation, with the part's organisation code; SIP_MIK starts at 0.
CREATE OR REPLACE FUNCTION SP_GET_YPKAMPLIST(p_bayi varchar, p_org integer)
RETURNS TABLE (TEXT1 varchar, STOK_ADI_TR varchar, ONCEKI_FIYAT double precision, SAT_FYT_TL double precision,
               ISK_ORAN double precision, ALIS double precision, KAMP_FYT double precision, KOTA double precision,
               SIP_MIK double precision, MODEL_NO varchar, ORG_KOD smallint, KDV double precision, KAMP_KOD varchar)
LANGUAGE sql STABLE AS $$
    SELECT d.TEXT1, d.STOK_ADI_TR, d.ONCEKI_FIYAT, d.SAT_FYT_TL, d.ISK_ORAN, d.ALIS, d.KAMP_FYT, d.KOTA,
           0::double precision, d.MODEL_NO,
           (SELECT s.ORG_KOD FROM STOK s WHERE s.STOK_KOD_NO = d.TEXT1 ORDER BY s.STOK_NO LIMIT 1), d.KDV, k.KAMP_KOD
    FROM YPKAMP k JOIN YPKAMPDET d ON d.KAMP_KOD = k.KAMP_KOD
    WHERE k.ORG_TIP = p_org AND k.BAYI_KOD IN ('ZZ', COALESCE(p_bayi, ''))
      AND (k.BAS_TRH IS NULL OR k.BAS_TRH <= clock_timestamp())
      AND (k.BIT_TRH IS NULL OR k.BIT_TRH >= date_trunc('day', clock_timestamp()))
    ORDER BY k.KAMP_KOD, d.SIRA
$$;
