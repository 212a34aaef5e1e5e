-- schema: firm
-- The labour reports' view of the labour-operation master: FRT holds a row per labour code
-- and model, FRT1 one row per code with its workshop group KBMY. When the models of a code
-- disagree, the group most of them give wins (models without a group not counted), on a tie
-- the alphabetically first; a code none of whose models has a group has none.
CREATE OR REPLACE VIEW FRT1 AS
SELECT f.FRT_KODU, mode() WITHIN GROUP (ORDER BY f.KBMY) AS KBMY
FROM FRT f
GROUP BY f.FRT_KODU;
