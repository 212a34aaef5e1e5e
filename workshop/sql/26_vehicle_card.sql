-- schema: firm
-- What the vehicle card reads beside ARAC: the dealers' vehicle sale documents (BASATIS),
-- headquarters' vehicle sales to the dealers (ASATIS), the extended-warranty control forms
-- (KONTFORMM), the model details, and the warranty and campaign statement payments per
-- chassis (VW_SASEMALIYET) over the claim, service-campaign and technical-campaign
-- statements. The claims subsystem and the sales subsystem own most of these tables and
-- install after this file; each is made the shared way here (key first, then each column the
-- card reads on its own, with the owner's types) so that the owner completes it later.

-- The dealers' vehicle sales to their customers, one row per vehicle; BAYI, YIL and
-- SATIS_NO name a row. TX_STATU 0 queues the invoice for the transfer to the ERP.
CREATE TABLE IF NOT EXISTS BASATIS (
    BAYI       varchar(11) NOT NULL,
    YIL        smallint NOT NULL,
    SATIS_NO   double precision NOT NULL,
    CARIKOD    varchar(11),
    TIP        varchar(1),
    FATARIH    timestamp(3),
    FATIRSNO   varchar(17),
    SIP_NO     varchar(17),
    IRS_NO     varchar(17),
    AL_FAT_NO  varchar(17),
    AL_FAT_TRH timestamp(3),
    SASE_NO    varchar(30),
    MOTOR_NO   varchar(25),
    MODEL_KOD  varchar(15),
    OTPA       varchar(20),
    EK2        varchar(50),
    PLAKA_NO   varchar(15),
    TESLIM_TRH timestamp(3),
    SATICI_KOD varchar(11),
    BRUTTUT    double precision,
    KDVTUT     double precision,
    NETTUT     double precision,
    BBS        varchar(1),
    TERSKAYIT  varchar(1),
    TX_STATU   smallint,
    INR_YUZD   double precision,
    VADETRH    timestamp(3),
    OTV        double precision,
    OTV_TUTARI double precision,
    OTV_INDIR  double precision,
    MASRAF     double precision,
    FILO_MUS_NO integer,
    FILO_TEK_NO integer,
    EK10       varchar(10),
    MERKEZ_BAYI varchar(11),
    PRIMARY KEY (BAYI, YIL, SATIS_NO)
);
CREATE INDEX IF NOT EXISTS BASATIS_SASE_NO ON BASATIS (SASE_NO);
-- The dealer sales report lists by dealer, invoice date and model; the customer joins.
CREATE INDEX IF NOT EXISTS BASATIS_BAYI_FATARIH ON BASATIS (BAYI, FATARIH, MODEL_KOD);
CREATE INDEX IF NOT EXISTS BASATIS_CARI ON BASATIS (BAYI, CARIKOD);

-- Headquarters' vehicle sales (to the dealers), one row per sale.
CREATE TABLE IF NOT EXISTS ASATIS (
    SATIS_NO  double precision PRIMARY KEY,
    CARIKOD   varchar(15),
    TIP       varchar(1),
    FATARIH   timestamp(3),
    FATIRSNO  varchar(17),
    SIP_NO    varchar(17),
    IRS_NO    varchar(17),
    SASE_NO   varchar(30),
    MOTOR_NO  varchar(25),
    MODEL_KOD varchar(15),
    MODEL_YIL smallint,
    OTPA      varchar(20),
    CARISIP   varchar(15),
    RENKKOD   varchar(11),
    BRUTTUT   double precision,
    KDVTUT    double precision,
    NETTUT    double precision,
    SAAT timestamp(3),
    VADETRH timestamp(3),
    IRS_TRH timestamp(3),
    YUZDE double precision,
    INR_YUZD double precision,
    INDIRIM double precision,
    MASRAF double precision,
    USD_KUR double precision,
    USD_TUTAR double precision,
    ODEME_SEKLI varchar(60),
    SIP_TRH timestamp(3),
    ITH_MUS_NO varchar(15),
    ITH_MUS_TRH timestamp(3),
    GUM_BEY_NO varchar(15),
    GUM_BEY_TRH timestamp(3),
    GUM_MAK_NO varchar(15),
    GUM_MAK_TRH timestamp(3),
    AL_FAT_NO varchar(15),
    AL_FAT_TRH timestamp(3),
    ODE_BEL_NO varchar(15),
    ODE_BEL_TRH timestamp(3),
    MAKBUZ_NO varchar(15),
    MAKBUZ_TRH timestamp(3),
    BANDROL_NO varchar(15),
    AYRINTILI varchar(1),
    ODE_KOD varchar(5),
    FIS_NO double precision
);
CREATE INDEX IF NOT EXISTS ASATIS_SASE_NO ON ASATIS (SASE_NO);
-- The rest of the sale document as the sales list and the sale window show it.
CREATE INDEX IF NOT EXISTS ASATIS_FATARIH ON ASATIS (FATARIH);

-- Warranty and campaign payments per chassis, one row per statement and claim or campaign:
--   'CLAIM'     a claim on a dealer warranty statement (CLAIMEXD, the claim's CL_EXNO is the
--               statement): the claim's paid lines, CI_GUNTUTAR of the lines with CI_BODE 1;
--   'SERVKAMP'  a service-campaign statement's lines of the chassis: MER_FYT times the
--               accepted quantity for parts (MER_KBL_ADET) and the quantity for labour;
--   'TEKNKAMP'  a technical-campaign statement's line of the chassis' campaign vehicle: TUTAR.
-- Nulls count as 0.
CREATE OR REPLACE VIEW VW_SASEMALIYET AS
SELECT CAST(btrim(c.CL_SASE) AS varchar(30)) AS CL_SASE, m.EX_NO, m.EX_BAYI, CAST(m.EX_TARIH AS date) AS EX_TARIH,
       CAST(m.EX_DONEM AS varchar(10)) AS EX_DONEM,
       CAST(COALESCE((SELECT SUM(COALESCE(i.CI_GUNTUTAR, 0)) FROM CLAIMI i
                      WHERE i.CI_BAYI = c.CL_BAYI AND i.CI_CLAIMNO = c.CL_CLAIMNO AND i.CI_BODE = 1), 0)
            AS double precision) AS CL_ODEME,
       CAST('CLAIM' AS varchar(10)) AS EX_MODUL, CAST(NULL AS varchar(30)) AS KAMPKOD, c.CL_CLAIMNO AS CLAIM_NO
FROM CLAIMEXM m
JOIN CLAIMEXD d ON d.EX_NO = m.EX_NO
JOIN CLAIMM c ON c.CL_CLAIMNO = d.CLAIM_NO AND c.CL_EXNO = m.EX_NO
UNION ALL
SELECT CAST(d.SASE_NO AS varchar(30)), m.EX_NO, m.EX_BAYI, CAST(m.EX_TARIH AS date), CAST(m.EX_DONEM AS varchar(10)),
       CAST(SUM(COALESCE(d.MER_FYT, 0) * COALESCE(CASE WHEN d.TIP = 'P' THEN d.MER_KBL_ADET ELSE d.MIKTAR END, 0))
            AS double precision),
       CAST('SERVKAMP' AS varchar(10)), CAST(CAST(d.KAMPNO AS bigint) AS varchar(30)), CAST(NULL AS double precision)
FROM MKAMPEXM m
JOIN MKAMPEXD d ON d.EX_NO = m.EX_NO
WHERE d.SASE_NO IS NOT NULL
GROUP BY d.SASE_NO, m.EX_NO, m.EX_BAYI, m.EX_TARIH, m.EX_DONEM, d.KAMPNO
UNION ALL
SELECT CAST(k.SASE_NO AS varchar(30)), m.EX_NO, m.EX_BAYI, CAST(m.EX_TARIH AS date), CAST(m.EX_DONEM AS varchar(10)),
       CAST(COALESCE(d.TUTAR, 0) AS double precision), CAST('TEKNKAMP' AS varchar(10)),
       CAST(COALESCE(kd.KAMPKOD, CAST(k.DOC_NO AS varchar)) AS varchar(30)), CAST(NULL AS double precision)
FROM KAMPEXM m
JOIN KAMPEXD d ON d.EX_NO = m.EX_NO
JOIN KAMPANYA k ON k.KAMP_ID = d.BAK_ID
LEFT JOIN KAMPDOC kd ON kd.DOC_NO = k.DOC_NO;

-- The module right of every write (core's map of write rights).
CALL SP_GUARD_WRITES('ASATIS', 'BASATIS');
