-- schema: firm
-- Rows the dealers' own programs upload for the vehicle sales reports: the customer groups of
-- their customers (BAYICARIB, 'B' = the customer is a sub-dealer, which headquarters may also
-- set from the dealer sales report), their vehicle stock (BAYIARCS), the vehicle orders they
-- took from customers (ARCALSIP) and their after-sales telephone calls (STTELRAP). The view
-- VW_SERVISCIRO spreads the dealers' service invoice lines over chassis and customer tax
-- number for the service fleet report.

CREATE TABLE IF NOT EXISTS BAYICARIB (
    BAYI_KOD  varchar(11) NOT NULL,
    CARI_KOD  varchar(11) NOT NULL,
    CARI_GRUP varchar(1),
    PRIMARY KEY (BAYI_KOD, CARI_KOD)
);

-- One row per vehicle a dealer holds or held; SATIS_NO stays null while it is unsold.
CREATE TABLE IF NOT EXISTS BAYIARCS (
    BAYI_KOD  varchar(11) NOT NULL,
    SASE_NO   varchar(30) NOT NULL,
    MOTOR_NO  varchar(25),
    MODEL_KOD varchar(15),
    RENK_KOD  varchar(11),
    ALIS_TRH  timestamp(3),
    SATIS_TRH timestamp(3),
    SATIS_NO  double precision,
    ALIS_TIP  varchar(1),
    ATIL      smallint DEFAULT 0,
    AKSESUAR  varchar(50),
    PRIMARY KEY (BAYI_KOD, SASE_NO)
);

-- A dealer's customer vehicle orders; SIP_NO is the order's number at the dealer.
CREATE TABLE IF NOT EXISTS ARCALSIP (
    BAYI_KOD  varchar(11) NOT NULL,
    SIP_NO    integer NOT NULL,
    SATIS_PER varchar(11),
    SIP_TARIH timestamp(3),
    CARI_KOD  varchar(11),
    CARI_AD   varchar(60),
    MOD_KOD1  varchar(15),
    MOD_KOD2  varchar(15),
    RENK1     varchar(11),
    RENK2     varchar(11),
    SASE_NO   varchar(30),
    SAT_TARIH timestamp(3),
    PRIMARY KEY (BAYI_KOD, SIP_NO)
);
CREATE INDEX IF NOT EXISTS ARCALSIP_TARIH ON ARCALSIP (SIP_TARIH);

-- A dealer's after-sales telephone call to a vehicle buyer, with one letter per answer.
CREATE TABLE IF NOT EXISTS STTELRAP (
    BAYI_KOD  varchar(11) NOT NULL,
    RAP_NO    integer NOT NULL,
    TARIH     timestamp(3),
    SATIS_TRH timestamp(3),
    CARI_KOD  varchar(11),
    CARI_AD   varchar(60),
    TELEFON   varchar(17),
    SASE_NO   varchar(30),
    PLAKA_NO  varchar(15),
    MODEL_KOD varchar(15),
    MODEL_YIL smallint,
    KM        double precision,
    GORUSME_1 varchar(1), GORUSME_2 varchar(1), GORUSME_3 varchar(1), GORUSME_4 varchar(1),
    GORUSME_5 varchar(1), GORUSME_6 varchar(1),
    NEDEN_1 varchar(1), NEDEN_2 varchar(1), NEDEN_3 varchar(1), NEDEN_4 varchar(1), NEDEN_5 varchar(1),
    NEDEN_6 varchar(1), NEDEN_7 varchar(1), NEDEN_8 varchar(1), NEDEN_9 varchar(1), NEDEN_10 varchar(1),
    SORU_1 varchar(1), SORU_2 varchar(1), SORU_3 varchar(1), SORU_4 varchar(1), SORU_5 varchar(1),
    SORU_6 varchar(1), SORU_7 varchar(1), SORU_8 varchar(1), SORU_9 varchar(1), SORU_10 varchar(1),
    SORU_11 varchar(1), SORU_12 varchar(1), SORU_13 varchar(1), SORU_14 varchar(1), SORU_15 varchar(1),
    SORU_16 varchar(1), SORU_17 varchar(1), SORU_18 varchar(1), SORU_19 varchar(1), SORU_20 varchar(1),
    ACIKLAMA  varchar(255),
    PRIMARY KEY (BAYI_KOD, RAP_NO)
);

-- Service invoice lines per chassis and customer tax number. One row per line of a dealer's
-- service invoice (SERFATDT in its SERFAT); the chassis and entry date come from the line's
-- work order, the tax number from the invoice's customer at that dealer.
--   FAT_TIP   'I' the line belongs to a work order, 'S' a counter sale without one
--   FAT_TUR   the invoice kind as the dealer keeps it (I, E, G, K, R, D, T)
--   FAT_YERI  who pays: 'G' warranty (a warranty line, or a warranty or technical-campaign
--             invoice), 'H' insurance (an insurance invoice), 'M' the customer otherwise
--   SAT_TIP   'I' labour, 'P' parts (the line's PARCA_ISCILIK)
--   YP_GRUP   for parts: 'Y' oil (part group beginning with Y), 'D' accessories and other
--             groups beginning with A, 'P' every other part
--   MKAYNAKLI 'X' when the part comes from the distributor (part origin 'N'), else null
CREATE OR REPLACE VIEW VW_SERVISCIRO AS
SELECT E.SASI_NO, BC.VN AS MUS_VNO,
       CAST(CASE WHEN COALESCE(D.IENO, '') <> '' THEN 'I' ELSE 'S' END AS varchar(1)) AS FAT_TIP,
       CAST(CASE WHEN D.GARANTI_TIP = 'G' OR F.FAT_TUR IN ('G', 'K') THEN 'G'
                 WHEN F.FAT_TUR = 'E' THEN 'H' ELSE 'M' END AS varchar(1)) AS FAT_YERI,
       F.FAT_TUR, D.PARCA_ISCILIK AS SAT_TIP,
       CAST(CASE WHEN D.PARCA_ISCILIK <> 'P' THEN NULL
                 WHEN upper(left(COALESCE(S.GRUP_NO, ''), 1)) = 'Y' THEN 'Y'
                 WHEN upper(left(COALESCE(S.GRUP_NO, ''), 1)) = 'A' THEN 'D'
                 ELSE 'P' END AS varchar(1)) AS YP_GRUP,
       CAST(CASE WHEN D.PARCA_ISCILIK = 'P' AND upper(left(COALESCE(S.KAYNAK, ''), 1)) = 'N' THEN 'X' END AS varchar(1))
           AS MKAYNAKLI,
       D.GER_TUT, D.ISK_TUT, D.IENO, D.BAYI_KOD, D.SATIS_NO, E.ARAC_GIRIS_TRH
  FROM SERFATDT D
  JOIN SERFAT F ON F.BAYI_KOD = D.BAYI_KOD AND F.SATIS_NO = D.SATIS_NO AND F.FYILI = D.FYILI
  LEFT JOIN ISEMRI E ON E.SERVIS_KOD = D.BAYI_KOD AND E.IS_EMRI_NO = D.IENO
  LEFT JOIN BAYICARI BC ON BC.BAYI_KOD = F.BAYI_KOD AND BC.CARI_KOD = F.CARI_KOD
  LEFT JOIN LATERAL (SELECT S1.GRUP_NO, S1.KAYNAK FROM STOK S1 WHERE S1.STOK_KOD_NO = D.PI_KOD
                      ORDER BY S1.STOK_NO LIMIT 1) S ON D.PARCA_ISCILIK = 'P';

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('BAYICARIB');
