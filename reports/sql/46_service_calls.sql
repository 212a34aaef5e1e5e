-- schema: firm
-- The answers of the dealers' service telephone call reports (SRTELRAP), uploaded by the
-- dealers' programs: one row per report, question and answer given.
CREATE TABLE IF NOT EXISTS SRTELCEVAP (
    BAYI_KOD  varchar(11) NOT NULL,
    RAP_NO    double precision NOT NULL,
    SORU_ID   smallint NOT NULL,
    CEVAP_ID  smallint NOT NULL,
    PRIMARY KEY (BAYI_KOD, RAP_NO, SORU_ID, CEVAP_ID)
);
