-- schema: firm
-- The service invoices' printed totals, read by the invoice view of the invoice statistics,
-- and the counter-sale listing's new last argument (stated lines): the old eight-argument
-- function goes, the definitions make the new one.
ALTER TABLE IF EXISTS SERFAT ADD COLUMN IF NOT EXISTS GAR_TUTAR double precision;
ALTER TABLE IF EXISTS SERFAT ADD COLUMN IF NOT EXISTS BRUT_TUTAR double precision;
ALTER TABLE IF EXISTS SERFAT ADD COLUMN IF NOT EXISTS ISK_TUTAR double precision;
ALTER TABLE IF EXISTS SERFAT ADD COLUMN IF NOT EXISTS TOP_TUTAR double precision;
ALTER TABLE IF EXISTS SERFAT ADD COLUMN IF NOT EXISTS KDV_TUTAR double precision;
ALTER TABLE IF EXISTS SERFAT ADD COLUMN IF NOT EXISTS NET_TUTAR double precision;
DROP FUNCTION IF EXISTS SP_GET_BANKOKAMPANYADESTEK(varchar, integer, timestamp, timestamp, double precision,
                                                   double precision, varchar, double precision);
