-- schema: firm
-- The answers of the demo call reports: for every question of the report's survey one of
-- its answer choices, varied by report and question.
INSERT INTO SRTELCEVAP (BAYI_KOD, RAP_NO, SORU_ID, CEVAP_ID)
SELECT r.BAYI_KOD, r.RAP_NO, q.SORU_ID, c.CEV_ID
FROM SRTELRAP r
JOIN ANKETSORU q ON q.ANK_ID = r.ANKET_ID
JOIN LATERAL (SELECT s.CEV_ID FROM CEVAPSEC s WHERE s.SORU_ID = q.SORU_ID AND s.CEV_ID IS NOT NULL
               ORDER BY s.SEC_ID
               OFFSET (CAST(r.RAP_NO AS bigint) + q.SORU_NO) % GREATEST(1, (SELECT COUNT(*) FROM CEVAPSEC t
                                                                            WHERE t.SORU_ID = q.SORU_ID AND t.CEV_ID IS NOT NULL))
               LIMIT 1) c ON TRUE
WHERE r.ANKET_ID IS NOT NULL
ON CONFLICT DO NOTHING;
