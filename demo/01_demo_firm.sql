-- schema: firm
-- Demo data of the firm schema. Every statement is safe to run again.
SELECT 1;
