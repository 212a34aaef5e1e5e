-- schema: firm
-- The line listings of the service-campaign statements: the dealer's campaign work orders,
-- its public counter sales and the work order of an approved damage-discount request form,
-- the dealer's purchases and issues of a part that the bus acceptance weighs, the special
-- campaign rates, and the saved lines of the control tab. The acceptance itself runs in the
-- program (claims/campaign_acceptance.cpp). Functions are PL/pgSQL so that tables of
-- subsystems installed later (the documents table BINDOC) are resolved when they run.

CREATE TABLE IF NOT EXISTS MODELYP (
    MODEL_URT_KOD  varchar(15) NOT NULL,
    STOK_KOD_NO    varchar(18) NOT NULL,
    PRIMARY KEY (MODEL_URT_KOD, STOK_KOD_NO)
);
-- The dealers' counter sales, one row per document line (uploaded by the dealers); KAMP_NO is
-- the public campaign of the line.
CREATE TABLE IF NOT EXISTS BSATIS (
    BAYI       varchar(11) NOT NULL,
    YIL        smallint NOT NULL,
    SATIS_NO   double precision NOT NULL,
    SIRANO     integer NOT NULL,
    CARIKOD    varchar(11),
    TIP        varchar(1),
    FATARIH    timestamp(3),
    IRSTARIH   timestamp(3),
    FATIRSNO   varchar(15),
    IRS_NO     varchar(15),
    SAT_TIP    varchar(1),
    STOK_KODU  varchar(25),
    STOK_ADI   varchar(60),
    FIYAT      double precision,
    KDV        double precision,
    MIKTAR     double precision,
    GER_TUT    double precision,
    ISK_TUT    double precision,
    KDV_TEV    varchar(5),
    IRS_REFNO  varchar(15),
    INSERT_TRH timestamp(3),
    KAMP_NO    double precision,
    STATU      smallint,
    OZELKOD    varchar(2),
    PRIMARY KEY (BAYI, YIL, SATIS_NO, SIRANO)
);
CREATE INDEX IF NOT EXISTS BSATIS_KAMP ON BSATIS (BAYI, KAMP_NO, FATARIH);

-- One listing row (the three listings return the same columns).
DO $$ BEGIN
    CREATE TYPE MKAMPEX_LISTE AS (
        SERVIS_KOD varchar(11), ISEMRI_NO varchar(11), ARAC_GIRIS_TRH timestamp(3), IE_TIP varchar(1),
        ARAC_TIP varchar(15), KM double precision, PARCA_ISCILIK varchar(1), SIRANO integer, YP smallint,
        STOK_KOD_NO varchar(25), STOK_ADI varchar(60), MIKTAR double precision, BIRIM_FIYAT double precision,
        KDV double precision, IE_ISK double precision, SATIS_NO varchar(15), ISK_ORAN double precision,
        GARANTI_TIPI varchar(1), PAKETTIP varchar(1), PAKETNO double precision, FATURANO varchar(15),
        CLAIMNO double precision, ISK_MUS double precision, MER_FAT double precision, KAMPNO double precision,
        ORG_TIP smallint, ALIS_ADET double precision, SERVIS_ADET double precision, OZEL_ALIS_ADET double precision,
        MER_KBL double precision, MER_KBL_ADET double precision, DOC_VAR smallint, SASE_NO varchar(30),
        ALT_TIP varchar(1), PAY varchar(1), FIRMA_ADI varchar(60), UA_VAR varchar(1), FAT_NO varchar(15),
        SAT_FYT double precision, ALIS_FYT double precision);
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;

-- FNC_BALISKONTROL2(dealer, part, organisation, date): the dealer's purchases of the part from
-- headquarters up to the date's day: the distributor's invoice lines BAYIYPSPB received by
-- the dealer (MUS_TES), of the organisation (ORG_TIP; 0 or null: any), that are not set
-- details (SAT_TIP empty), summed by quantity. OZEL_ALIS_ADET is the part of them bought on
-- orders with a reason (SIP_NEDEN not empty), the special orders. MKAMPEX_ALIS gives the same
-- for several parts at once (the listings).
CREATE OR REPLACE FUNCTION MKAMPEX_ALIS(P_BAYI varchar, P_KODLAR varchar[], P_ORGTIP integer, P_TARIH timestamp)
RETURNS TABLE (STOK_KOD_NO varchar, ALIS_ADET double precision, OZEL_ALIS_ADET double precision)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN QUERY
    SELECT k.KOD, COALESCE(SUM(COALESCE(b.MIKTAR, 0)), 0),
           COALESCE(SUM(COALESCE(b.MIKTAR, 0)) FILTER (WHERE COALESCE(btrim(b.SIP_NEDEN), '') <> ''), 0)
    FROM unnest(P_KODLAR) AS k(KOD)
    LEFT JOIN BAYIYPSPB b
           ON b.MUS_TES = P_BAYI AND b.STOK_KOD = k.KOD AND COALESCE(b.SAT_TIP, '') = ''
          AND (COALESCE(P_ORGTIP, 0) = 0 OR b.ORG_TIP = P_ORGTIP)
          AND (P_TARIH IS NULL OR b.TARIH < CAST(P_TARIH AS date) + 1)
    GROUP BY k.KOD;
END $$;

CREATE OR REPLACE FUNCTION FNC_BALISKONTROL2(P_BAYI varchar, P_STOK_KOD varchar, P_ORGTIP integer, P_TARIH timestamp)
RETURNS TABLE (ALIS_ADET double precision, OZEL_ALIS_ADET double precision) LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN QUERY SELECT a.ALIS_ADET, a.OZEL_ALIS_ADET FROM MKAMPEX_ALIS(P_BAYI, ARRAY[P_STOK_KOD], P_ORGTIP, P_TARIH) a;
END $$;

-- FNC_SERVIS_SATIS(dealer, part, organisation, date, kind, statement): the dealer's workshop
-- issues of the part up to the date's day: the issued quantities (VERILEN_MIKTAR) of the
-- part's lines on the dealer's work orders that entered up to that day and are not cancelled
-- (IPTAL 'E'), leaving out the lines that this statement lists or holds: the part rows of its
-- last listing (ZTMPKAMPEXRAPOR) and its own part lines (MKAMPEXD). The organisation is not
-- a filter (the work orders carry none); the kind is always 0. MKAMPEX_CIKIS gives the same
-- for several parts at once (the listings).
CREATE OR REPLACE FUNCTION MKAMPEX_CIKIS(P_BAYI varchar, P_KODLAR varchar[], P_TARIH timestamp, P_EX_NO double precision)
RETURNS TABLE (STOK_KOD_NO varchar, SERVIS_ADET double precision) LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN QUERY
    WITH haric AS (
        SELECT z.ISEMRI_NO AS IENO, z.SIRANO AS SIRA FROM ZTMPKAMPEXRAPOR z
        WHERE z.EX_NO = P_EX_NO AND z.SERVIS_KOD = P_BAYI AND z.TIP = 'P'
        UNION
        SELECT d.ISEMRI, d.SIRANO FROM MKAMPEXD d JOIN MKAMPEXM m ON m.EX_NO = d.EX_NO
        WHERE d.EX_NO = P_EX_NO AND m.EX_BAYI = P_BAYI AND d.TIP = 'P'
    ),
    cikis AS (
        SELECT CAST(a.STOK_KOD_NO AS varchar) AS KOD, SUM(COALESCE(a.VERILEN_MIKTAR, 0)) AS ADET
        FROM ISEAYRIN a
        JOIN ISEMRI e ON e.SERVIS_KOD = a.SERVIS_KOD AND e.IS_EMRI_NO = a.ISEMRI_NO
        LEFT JOIN haric h ON h.IENO = a.ISEMRI_NO AND h.SIRA = a.SIRANO
        WHERE a.SERVIS_KOD = P_BAYI AND a.STOK_KOD_NO = ANY (P_KODLAR) AND COALESCE(e.IPTAL, 'H') <> 'E'
          AND (P_TARIH IS NULL OR e.ARAC_GIRIS_TRH < CAST(P_TARIH AS date) + 1)
          AND h.IENO IS NULL
        GROUP BY a.STOK_KOD_NO
    )
    SELECT k.KOD, COALESCE(c.ADET, 0) FROM unnest(P_KODLAR) AS k(KOD) LEFT JOIN cikis c ON c.KOD = k.KOD;
END $$;

CREATE OR REPLACE FUNCTION FNC_SERVIS_SATIS(P_BAYI varchar, P_STOK_KOD varchar, P_ORGTIP integer, P_TARIH timestamp,
                                            P_TIP integer, P_EX_NO double precision)
RETURNS double precision LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT c.SERVIS_ADET FROM MKAMPEX_CIKIS(P_BAYI, ARRAY[P_STOK_KOD], P_TARIH, P_EX_NO) c);
END $$;

-- FN_GET_SKISKMUS(campaign, special code, rate, warranty start, entry date, 'I' customer
-- discount or 'D' support): the rate of a campaign with a special code. 'EDK2020' supports
-- vehicles that come back after their early years: a vehicle whose warranty started at least
-- three full years before the entry date gets the rate given, a younger one or one with an
-- unknown warranty start 0; both kinds follow the same rule. Other codes keep the rate.
CREATE OR REPLACE FUNCTION FN_GET_SKISKMUS(P_KAMPNO double precision, P_OZEL_KOD varchar, P_ORAN double precision,
                                           P_GARANTI_BAS timestamp, P_GIRIS_TRH timestamp, P_TIP varchar)
RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF COALESCE(btrim(P_OZEL_KOD), '') <> 'EDK2020' THEN
        RETURN P_ORAN;
    END IF;
    IF P_GARANTI_BAS IS NULL OR P_GIRIS_TRH IS NULL THEN
        RETURN 0;
    END IF;
    IF EXTRACT(YEAR FROM age(CAST(P_GIRIS_TRH AS date), CAST(P_GARANTI_BAS AS date))) >= 3 THEN
        RETURN COALESCE(P_ORAN, 0);
    END IF;
    RETURN 0;
END $$;

-- The work-order rows of a set of campaigns for one dealer, before the purchase figures.
--   Campaigns: those of the set whose ORG_TIP is the organisation, with their rates, type
--   KAMP_TIP (empty as 0), group ALT_TIP, DETAYLI (empty as 0) and special code OZEL_KOD.
--   Work orders: the dealer's orders with KAMPIE_NO = the campaign that are free usages of it
--   (a KAMPBAK row of the dealer, campaign and order with an empty EX_NO), that entered from
--   60 days before the period start's day up to the period end's day, and, for group 'H',
--   whose vehicle's campaign row (MKAMPIEAY) has ONAY_STATU 1, and for DETAYLI 1, whose
--   vehicle is in the campaign's list with ONAY 1.
--   Part rows (ISEAYRIN): a package on the line (PAKETNO > 0) or type 0, 2 or 3; warranty type
--   'M' or 'K'; type 1 or 4, or a headquarters spare part (STOK.KAYNAK 'T') of the
--   organisation (STOK.ORG_KOD shares its bit); type 3 only parts outside the campaign's part
--   list (PARAMLIST 'ZZ'/'_SRV_KAMP'), type 2 only parts on it. ISK_MUS / MER_FAT: the oil
--   rates (ISK_DGR1 / MER_FAT_DGR1) for oil parts (STOK.PAY 'Y', empty counting as 'P'); for
--   special code 'EDK2020' FN_GET_SKISKMUS of the parts rates; else the parts rates.
--   Labour rows (ISCILIK): a package or type 0, 2 or 3; warranty type 'M' or 'K'; a fault code;
--   quantity QTY x SURE; the labour rates ISK_ISC / MER_FAT_ISC.
--   Invoice link of a row: the first line (by invoice date) of the dealer's service invoices
--   of kinds I, E, D or T for the work order, of the row's type, whose REFSIRA is the row's
--   line number and whose GARANTI_TIP is 'M' or 'K': SATIS_NO (also FATURANO and FAT_NO) and
--   its discount ISKONTO as ISK_ORAN. CLAIMNO: the dealer's first claim on the work order.
--   DOC_VAR: a document of group 104 for dealer + '/' + invoice number. UA_VAR '1': the part is
--   in the product tree (MODELYP) of the vehicle model's production code.
CREATE OR REPLACE FUNCTION MKAMPEX_ISEMRI_SATIRLARI(P_BAYI varchar, P_KAMPLAR double precision[], P_ORGTIP integer,
                                                    P_TARIH1 timestamp, P_TARIH2 timestamp)
RETURNS SETOF MKAMPEX_LISTE LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN QUERY
    WITH kamp AS (
        SELECT c.SNO, COALESCE(c.KAMP_TIP, 0) AS KTIP, CAST(c.ALT_TIP AS varchar) AS GRUP, COALESCE(c.DETAYLI, 0) AS DETAY,
               COALESCE(btrim(c.OZEL_KOD), '') AS OZEL, c.ISK_ISC, c.ISK_YP, c.ISK_DGR1, c.MER_FAT_ISC, c.MER_FAT_YP,
               c.MER_FAT_DGR1
        FROM MKAMPIE c
        WHERE c.SNO = ANY (P_KAMPLAR) AND c.ORG_TIP = P_ORGTIP
    ),
    ie AS (
        SELECT k.*, e.SERVIS_KOD AS BAYI, e.IS_EMRI_NO AS IENO, e.ARAC_GIRIS_TRH AS GIRIS, e.IE_TIP AS IETIP,
               e.ARAC_TIP AS ARACTIP, e.KM AS ARACKM, e.SASI_NO AS SASE, e.CARI_KOD AS CARI, ar.GARANTI_BAS AS GARBAS,
               md.MODEL_URT_KOD AS URTKOD
        FROM kamp k
        JOIN ISEMRI e ON e.SERVIS_KOD = P_BAYI AND e.KAMPIE_NO = k.SNO
        LEFT JOIN ARAC ar ON ar.SASE_NO = e.SASI_NO
        LEFT JOIN MODEL md ON md.ARC_MODEL_KODU = ar.ARC_MODEL_KODU
        WHERE EXISTS (SELECT 1 FROM KAMPBAK u
                      WHERE u.YAP_BAYI = P_BAYI AND u.KAMP_NO = k.SNO AND u.EX_NO IS NULL AND u.YAP_IENO = e.IS_EMRI_NO)
          AND (P_TARIH1 IS NULL OR CAST(e.ARAC_GIRIS_TRH AS date) >= CAST(P_TARIH1 AS date) - 60)
          AND CAST(e.ARAC_GIRIS_TRH AS date) <= CAST(P_TARIH2 AS date)
          AND (k.GRUP <> 'H' OR EXISTS (SELECT 1 FROM MKAMPIEAY v
                                        WHERE v.SNO = k.SNO AND v.SASE_NO = e.SASI_NO AND v.ONAY_STATU = 1))
          AND (k.DETAY <> 1 OR EXISTS (SELECT 1 FROM MKAMPIEAY v
                                       WHERE v.SNO = k.SNO AND v.SASE_NO = e.SASI_NO AND v.ONAY = 1))
    ),
    satir AS (
        SELECT ie.*, CAST('P' AS varchar) AS PI, CAST(a.SIRANO AS integer) AS SIRA,
               CAST(CASE WHEN s.KAYNAK = 'T' THEN 1 ELSE 0 END AS smallint) AS YPV,
               CAST(a.STOK_KOD_NO AS varchar) AS KOD, CAST(a.YEDEK_P_ADI AS varchar) AS AD,
               a.VERILEN_MIKTAR AS QTY, a.STOK_FIYATI AS FIYAT, a.KDV AS KDVV, a.ISK_ORAN AS IEISK,
               a.GARANTI_TIPI AS GTIP, a.PAKETTIP AS PTIP, a.PAKETNO AS PNO,
               CASE WHEN COALESCE(NULLIF(btrim(s.PAY), ''), 'P') = 'Y' THEN ie.ISK_DGR1
                    WHEN ie.OZEL = 'EDK2020' THEN FN_GET_SKISKMUS(ie.SNO, ie.OZEL, ie.ISK_YP, ie.GARBAS, ie.GIRIS, 'I')
                    ELSE ie.ISK_YP END AS ISKMUS,
               CASE WHEN COALESCE(NULLIF(btrim(s.PAY), ''), 'P') = 'Y' THEN ie.MER_FAT_DGR1
                    WHEN ie.OZEL = 'EDK2020' THEN FN_GET_SKISKMUS(ie.SNO, ie.OZEL, ie.MER_FAT_YP, ie.GARBAS, ie.GIRIS, 'D')
                    ELSE ie.MER_FAT_YP END AS MERFAT,
               s.ORG_KOD AS YPORG, CAST(s.PAY AS varchar) AS YPPAY,
               CASE WHEN EXISTS (SELECT 1 FROM MODELYP y WHERE y.MODEL_URT_KOD = ie.URTKOD AND y.STOK_KOD_NO = a.STOK_KOD_NO)
                    THEN CAST('1' AS varchar) END AS UA
        FROM ie
        JOIN ISEAYRIN a ON a.SERVIS_KOD = ie.BAYI AND a.ISEMRI_NO = ie.IENO
        LEFT JOIN LATERAL (SELECT st.KAYNAK, st.ORG_KOD, st.PAY FROM STOK st WHERE st.STOK_KOD_NO = a.STOK_KOD_NO
                           ORDER BY st.STOK_NO LIMIT 1) s ON true
        WHERE (COALESCE(a.PAKETNO, 0) > 0 OR ie.KTIP IN (0, 2, 3))
          AND a.GARANTI_TIPI IN ('M', 'K')
          AND (ie.KTIP IN (1, 4) OR (s.KAYNAK = 'T' AND (COALESCE(s.ORG_KOD, 0) & P_ORGTIP) > 0))
          AND (ie.KTIP <> 3 OR NOT EXISTS (SELECT 1 FROM PARAMLIST pl WHERE pl.BAYI = 'ZZ' AND pl.KEY3 = '_SRV_KAMP'
                                             AND pl.KEY2 = ie.SNO AND pl.TEXT1 = a.STOK_KOD_NO))
          AND (ie.KTIP <> 2 OR EXISTS (SELECT 1 FROM PARAMLIST pl WHERE pl.BAYI = 'ZZ' AND pl.KEY3 = '_SRV_KAMP'
                                         AND pl.KEY2 = ie.SNO AND pl.TEXT1 = a.STOK_KOD_NO))
        UNION ALL
        SELECT ie.*, CAST('I' AS varchar), CAST(l.SIRANO AS integer), CAST(0 AS smallint),
               CAST(btrim(l.ARIZA_KODU) AS varchar), CAST(l.ARIZA_ADI AS varchar),
               COALESCE(l.QTY, 0) * COALESCE(l.SURE, 0), l.ISCILIK_B_FIYATI, l.KDV, l.ISK_ORAN,
               l.GARANTI_TIPI, l.PAKETTIP, l.PAKETNO, ie.ISK_ISC, ie.MER_FAT_ISC,
               CAST(NULL AS smallint), CAST(NULL AS varchar), CAST(NULL AS varchar)
        FROM ie
        JOIN ISCILIK l ON l.SERVIS_KOD = ie.BAYI AND l.ISEMRI_NO = ie.IENO
        WHERE (COALESCE(l.PAKETNO, 0) > 0 OR ie.KTIP IN (0, 2, 3))
          AND l.GARANTI_TIPI IN ('M', 'K')
          AND COALESCE(btrim(l.ARIZA_KODU), '') <> ''
    )
    SELECT CAST(r.BAYI AS varchar(11)), CAST(r.IENO AS varchar(11)), CAST(r.GIRIS AS timestamp(3)),
           CAST(r.IETIP AS varchar(1)), CAST(r.ARACTIP AS varchar(15)), r.ARACKM, CAST(r.PI AS varchar(1)), r.SIRA, r.YPV,
           CAST(r.KOD AS varchar(25)), CAST(r.AD AS varchar(60)), r.QTY, r.FIYAT, r.KDVV, r.IEISK,
           CAST(inv.SATIS_NO AS varchar(15)), inv.ISKONTO, CAST(r.GTIP AS varchar(1)), CAST(r.PTIP AS varchar(1)), r.PNO,
           CAST(inv.SATIS_NO AS varchar(15)),
           (SELECT cm.CL_CLAIMNO FROM CLAIMM cm WHERE cm.CL_BAYI = r.BAYI AND cm.CL_ISEMRI = r.IENO
            ORDER BY cm.CL_CLAIMNO LIMIT 1),
           r.ISKMUS, r.MERFAT, r.SNO, CAST(r.YPORG AS smallint),
           CAST(NULL AS double precision), CAST(NULL AS double precision), CAST(NULL AS double precision),
           CAST(NULL AS double precision), CAST(NULL AS double precision),
           CAST(CASE WHEN inv.SATIS_NO IS NOT NULL AND EXISTS (
                         SELECT 1 FROM BINDOC b WHERE b.DOC_GRP = 104 AND b.DOC_REF_ID2 = r.BAYI || '/' || inv.SATIS_NO)
                     THEN 1 ELSE 0 END AS smallint),
           CAST(r.SASE AS varchar(30)), CAST(r.GRUP AS varchar(1)), CAST(r.YPPAY AS varchar(1)),
           CAST(bc.FIRMA_ADI AS varchar(60)), CAST(r.UA AS varchar(1)), CAST(inv.SATIS_NO AS varchar(15)),
           CAST(NULL AS double precision), CAST(NULL AS double precision)
    FROM satir r
    LEFT JOIN LATERAL (SELECT d.SATIS_NO, d.ISKONTO
                       FROM SERFATDT d
                       JOIN SERFAT f ON f.BAYI_KOD = d.BAYI_KOD AND f.SATIS_NO = d.SATIS_NO AND f.FYILI = d.FYILI
                       WHERE d.BAYI_KOD = r.BAYI AND d.IENO = r.IENO AND d.PARCA_ISCILIK = r.PI AND d.REFSIRA = r.SIRA
                         AND d.GARANTI_TIP IN ('M', 'K') AND f.FAT_TUR IN ('I', 'E', 'D', 'T')
                       ORDER BY f.TARIH, d.ROW_ID LIMIT 1) inv ON true
    LEFT JOIN BAYICARI bc ON bc.BAYI_KOD = r.BAYI AND bc.CARI_KOD = r.CARI;
END $$;

-- The purchase figures of the bus acceptance on listing rows: for a bus statement
-- (organisation 2), the part rows whose group is not 'H' get the dealer's purchases
-- (FNC_BALISKONTROL2) and its issues before the listing (FNC_SERVIS_SATIS) of their part up
-- to the period end; other rows keep them empty. Ordered by dealer, part code, entry date.
CREATE OR REPLACE FUNCTION MKAMPEX_ALIS_EKLE(P_ROWS MKAMPEX_LISTE[], P_BAYI varchar, P_ORGTIP integer,
                                             P_TARIH2 timestamp, P_EX_NO double precision)
RETURNS SETOF MKAMPEX_LISTE LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN QUERY
    WITH r AS (SELECT x.*, (P_ORGTIP = 2 AND x.PARCA_ISCILIK = 'P' AND COALESCE(x.ALT_TIP, '') <> 'H') AS WEIGH,
                      ordinality AS ORD
               FROM unnest(P_ROWS) WITH ORDINALITY x),
    kod AS (SELECT array_agg(DISTINCT CAST(r.STOK_KOD_NO AS varchar)) AS KODLAR FROM r WHERE r.WEIGH),
    alis AS MATERIALIZED (SELECT a.* FROM kod, LATERAL MKAMPEX_ALIS(P_BAYI, kod.KODLAR, P_ORGTIP, P_TARIH2) a
                          WHERE kod.KODLAR IS NOT NULL),
    cikis AS MATERIALIZED (SELECT c.* FROM kod, LATERAL MKAMPEX_CIKIS(P_BAYI, kod.KODLAR, P_TARIH2, P_EX_NO) c
                           WHERE kod.KODLAR IS NOT NULL),
    stok AS (SELECT alis.STOK_KOD_NO, alis.ALIS_ADET, alis.OZEL_ALIS_ADET, cikis.SERVIS_ADET
             FROM alis JOIN cikis ON cikis.STOK_KOD_NO = alis.STOK_KOD_NO)
    SELECT r.SERVIS_KOD, r.ISEMRI_NO, r.ARAC_GIRIS_TRH, r.IE_TIP, r.ARAC_TIP, r.KM, r.PARCA_ISCILIK, r.SIRANO, r.YP,
           r.STOK_KOD_NO, r.STOK_ADI, r.MIKTAR, r.BIRIM_FIYAT, r.KDV, r.IE_ISK, r.SATIS_NO, r.ISK_ORAN, r.GARANTI_TIPI,
           r.PAKETTIP, r.PAKETNO, r.FATURANO, r.CLAIMNO, r.ISK_MUS, r.MER_FAT, r.KAMPNO, r.ORG_TIP,
           CASE WHEN r.WEIGH THEN s.ALIS_ADET END, CASE WHEN r.WEIGH THEN s.SERVIS_ADET END,
           CASE WHEN r.WEIGH THEN s.OZEL_ALIS_ADET END, r.MER_KBL, r.MER_KBL_ADET, r.DOC_VAR, r.SASE_NO, r.ALT_TIP,
           r.PAY, r.FIRMA_ADI, r.UA_VAR, r.FAT_NO, r.SAT_FYT, r.ALIS_FYT
    FROM r
    LEFT JOIN stok s ON s.STOK_KOD_NO = r.STOK_KOD_NO
    ORDER BY r.SERVIS_KOD, r.STOK_KOD_NO, r.ARAC_GIRIS_TRH, r.ISEMRI_NO, r.PARCA_ISCILIK DESC, r.SIRANO, r.KAMPNO DESC, r.ORD;
END $$;

-- The part rows of a listing become the statement's rows in ZTMPKAMPEXRAPOR.
CREATE OR REPLACE FUNCTION MKAMPEX_ZTMP_YAZ(P_ROWS MKAMPEX_LISTE[], P_EX_NO double precision, P_EXTIP varchar)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM ZTMPKAMPEXRAPOR z WHERE z.EX_NO = P_EX_NO;
    INSERT INTO ZTMPKAMPEXRAPOR (EX_NO, SERVIS_KOD, ISEMRI_NO, TIP, STOK_KOD_NO, MIKTAR, SATIS_NO, GARANTI_TIPI, EX_TIP,
                                 SIRANO, KAMPNO)
    SELECT P_EX_NO, x.SERVIS_KOD, x.ISEMRI_NO, x.PARCA_ISCILIK, x.STOK_KOD_NO, x.MIKTAR, x.SATIS_NO, x.GARANTI_TIPI,
           P_EXTIP, x.SIRANO, x.KAMPNO
    FROM unnest(P_ROWS) x
    WHERE x.PARCA_ISCILIK = 'P';
END $$;

-- SP_GET_MKAMPEX_ISEMRI(dealer, campaign, campaign set, statement, organisation, period start,
-- period end, statement kind): the work-order listing of a statement. The campaigns are the
-- one campaign when it is above 0, else the set. The statement's rows in ZTMPKAMPEXRAPOR are
-- replaced by the listing's part rows before the bus purchase figures are read, so the
-- dealer's issue count leaves the listed lines out. See MKAMPEX_ISEMRI_SATIRLARI for the rows
-- and MKAMPEX_ALIS_EKLE for the figures and the order.
CREATE OR REPLACE FUNCTION SP_GET_MKAMPEX_ISEMRI(P_BAYI varchar, P_KAMPNO double precision, P_KAMPLAR integer[],
                                                 P_EX_NO double precision, P_ORGTIP integer, P_TARIH1 timestamp,
                                                 P_TARIH2 timestamp, P_EXTIP varchar)
RETURNS SETOF MKAMPEX_LISTE LANGUAGE plpgsql AS $$
DECLARE
    v_set double precision[];
    v_rows MKAMPEX_LISTE[];
BEGIN
    v_set := CASE WHEN COALESCE(P_KAMPNO, 0) > 0 THEN ARRAY[P_KAMPNO]
                  ELSE CAST(COALESCE(P_KAMPLAR, '{}') AS double precision[]) END;
    SELECT COALESCE(array_agg(x), '{}') INTO v_rows
    FROM MKAMPEX_ISEMRI_SATIRLARI(P_BAYI, v_set, P_ORGTIP, P_TARIH1, P_TARIH2) x;
    PERFORM MKAMPEX_ZTMP_YAZ(v_rows, P_EX_NO, P_EXTIP);
    RETURN QUERY SELECT * FROM MKAMPEX_ALIS_EKLE(v_rows, P_BAYI, P_ORGTIP, P_TARIH2, P_EX_NO);
END $$;

-- SP_GET_MKAMPEX_PAK(dealer, request form, statement, statement kind): the damage-discount
-- listing. The part lines of the form's own work order (the form's dealer, which must be the
-- dealer, and BEL_ISEMRI) whose part is a part line of the form (BELGEFORMD, KALEM_TIP 'P',
-- first by line number) and was supplied on a parts order of the dealer referring to the form
-- (BAYIYPSP with REF_BEL_ID = the form and VERILEN_MIKTAR at least the form line's quantity),
-- with warranty type 'M' or 'K', on a work order that has no campaign and is on no statement
-- of the dealer. ISK_MUS = the form line's ISK_ORAN + ISK_ORAN2, MER_FAT = ISK_ORAN2, group
-- 'P', KAMPNO = the form. The other columns as in the work-order listing; the statement's rows
-- in ZTMPKAMPEXRAPOR are replaced by these rows.
CREATE OR REPLACE FUNCTION SP_GET_MKAMPEX_PAK(P_BAYI varchar, P_BEL_ID integer, P_EX_NO double precision, P_EXTIP varchar)
RETURNS SETOF MKAMPEX_LISTE LANGUAGE plpgsql AS $$
DECLARE
    v_rows MKAMPEX_LISTE[];
BEGIN
    WITH satir AS (
        SELECT e.SERVIS_KOD AS BAYI, e.IS_EMRI_NO AS IENO, e.ARAC_GIRIS_TRH AS GIRIS, e.IE_TIP AS IETIP,
               e.ARAC_TIP AS ARACTIP, e.KM AS ARACKM, e.SASI_NO AS SASE, e.CARI_KOD AS CARI, md.MODEL_URT_KOD AS URTKOD,
               a.SIRANO AS SIRA, a.STOK_KOD_NO AS KOD, a.YEDEK_P_ADI AS AD, a.VERILEN_MIKTAR AS QTY,
               a.STOK_FIYATI AS FIYAT, a.KDV AS KDVV, a.ISK_ORAN AS IEISK, a.GARANTI_TIPI AS GTIP, a.PAKETTIP AS PTIP,
               a.PAKETNO AS PNO, COALESCE(fd.ISK_ORAN, 0) + COALESCE(fd.ISK_ORAN2, 0) AS ISKMUS,
               fd.ISK_ORAN2 AS MERFAT, s.KAYNAK, s.ORG_KOD, s.PAY
        FROM BELGEFORM f
        JOIN ISEMRI e ON e.SERVIS_KOD = f.BEL_BAYI AND e.IS_EMRI_NO = f.BEL_ISEMRI
        JOIN ISEAYRIN a ON a.SERVIS_KOD = e.SERVIS_KOD AND a.ISEMRI_NO = e.IS_EMRI_NO
        JOIN LATERAL (SELECT x.ISK_ORAN, x.ISK_ORAN2, x.KALEM_MIKTAR FROM BELGEFORMD x
                      WHERE x.BEL_ID = f.BEL_ID AND x.KALEM_TIP = 'P' AND x.KALEM_KOD = a.STOK_KOD_NO
                      ORDER BY x.SIRA_NO LIMIT 1) fd ON true
        LEFT JOIN ARAC ar ON ar.SASE_NO = e.SASI_NO
        LEFT JOIN MODEL md ON md.ARC_MODEL_KODU = ar.ARC_MODEL_KODU
        LEFT JOIN LATERAL (SELECT st.KAYNAK, st.ORG_KOD, st.PAY FROM STOK st WHERE st.STOK_KOD_NO = a.STOK_KOD_NO
                           ORDER BY st.STOK_NO LIMIT 1) s ON true
        WHERE f.BEL_ID = P_BEL_ID AND f.BEL_BAYI = P_BAYI
          AND a.GARANTI_TIPI IN ('M', 'K') AND COALESCE(e.KAMPIE_NO, 0) = 0
          AND EXISTS (SELECT 1 FROM BAYIYPSP o
                      WHERE o.BAYI_KOD = f.BEL_BAYI AND o.REF_BEL_ID = f.BEL_ID AND o.STOK_KOD = a.STOK_KOD_NO
                        AND COALESCE(o.VERILEN_MIKTAR, 0) >= COALESCE(fd.KALEM_MIKTAR, 0))
          AND NOT EXISTS (SELECT 1 FROM MKAMPEXM m JOIN MKAMPEXD d ON d.EX_NO = m.EX_NO
                          WHERE m.EX_BAYI = f.BEL_BAYI AND d.ISEMRI = e.IS_EMRI_NO)
    )
    SELECT COALESCE(array_agg(ROW(
               CAST(r.BAYI AS varchar(11)), CAST(r.IENO AS varchar(11)), CAST(r.GIRIS AS timestamp(3)),
               CAST(r.IETIP AS varchar(1)), CAST(r.ARACTIP AS varchar(15)), r.ARACKM, CAST('P' AS varchar(1)),
               CAST(r.SIRA AS integer), CAST(CASE WHEN r.KAYNAK = 'T' THEN 1 ELSE 0 END AS smallint),
               CAST(r.KOD AS varchar(25)), CAST(r.AD AS varchar(60)), r.QTY, r.FIYAT, r.KDVV, r.IEISK,
               CAST(inv.SATIS_NO AS varchar(15)), inv.ISKONTO, CAST(r.GTIP AS varchar(1)), CAST(r.PTIP AS varchar(1)),
               r.PNO, CAST(inv.SATIS_NO AS varchar(15)),
               (SELECT cm.CL_CLAIMNO FROM CLAIMM cm WHERE cm.CL_BAYI = r.BAYI AND cm.CL_ISEMRI = r.IENO
                ORDER BY cm.CL_CLAIMNO LIMIT 1),
               r.ISKMUS, r.MERFAT, CAST(P_BEL_ID AS double precision), CAST(r.ORG_KOD AS smallint),
               CAST(NULL AS double precision), CAST(NULL AS double precision), CAST(NULL AS double precision),
               CAST(NULL AS double precision), CAST(NULL AS double precision),
               CAST(CASE WHEN inv.SATIS_NO IS NOT NULL AND EXISTS (
                             SELECT 1 FROM BINDOC b WHERE b.DOC_GRP = 104 AND b.DOC_REF_ID2 = r.BAYI || '/' || inv.SATIS_NO)
                         THEN 1 ELSE 0 END AS smallint),
               CAST(r.SASE AS varchar(30)), CAST('P' AS varchar(1)), CAST(r.PAY AS varchar(1)),
               CAST(bc.FIRMA_ADI AS varchar(60)),
               CAST(CASE WHEN EXISTS (SELECT 1 FROM MODELYP y WHERE y.MODEL_URT_KOD = r.URTKOD AND y.STOK_KOD_NO = r.KOD)
                         THEN '1' END AS varchar(1)),
               CAST(inv.SATIS_NO AS varchar(15)), CAST(NULL AS double precision), CAST(NULL AS double precision)
           )::MKAMPEX_LISTE), '{}')
    INTO v_rows
    FROM satir r
    LEFT JOIN LATERAL (SELECT d.SATIS_NO, d.ISKONTO
                       FROM SERFATDT d
                       JOIN SERFAT sf ON sf.BAYI_KOD = d.BAYI_KOD AND sf.SATIS_NO = d.SATIS_NO AND sf.FYILI = d.FYILI
                       WHERE d.BAYI_KOD = r.BAYI AND d.IENO = r.IENO AND d.PARCA_ISCILIK = 'P' AND d.REFSIRA = r.SIRA
                         AND d.GARANTI_TIP IN ('M', 'K') AND sf.FAT_TUR IN ('I', 'E', 'D', 'T')
                       ORDER BY sf.TARIH, d.ROW_ID LIMIT 1) inv ON true
    LEFT JOIN BAYICARI bc ON bc.BAYI_KOD = r.BAYI AND bc.CARI_KOD = r.CARI;
    PERFORM MKAMPEX_ZTMP_YAZ(v_rows, P_EX_NO, P_EXTIP);
    RETURN QUERY
    SELECT x.* FROM unnest(v_rows) x
    ORDER BY x.SERVIS_KOD, x.STOK_KOD_NO, x.ARAC_GIRIS_TRH, x.ISEMRI_NO, x.SIRANO;
END $$;

-- SP_GET_BANKOKAMPANYADESTEK(dealer, organisation, period start, period end, support rate,
-- statement, statement kind, campaign[, stated lines]): the counter-sale listing of one public
-- campaign. The dealer's counter-sale part lines (BSATIS, SAT_TIP 'P') of the campaign
-- (KAMP_NO) invoiced from the start's day to the end's day, leaving out the lines already on
-- another statement of the dealer (same sale number, type and line), so a sale is supported
-- once although the caller reaches one month back. A campaign of 0 or null lists the lines of
-- every public counter-sale campaign (MKAMPIE.ALT_TIP 'B'), as the counter-sales support
-- report asks; with stated lines 1 the lines already on a statement are listed too (that
-- report weighs every sale of the period, the statements only what is still open). Columns:
-- the sale date as entry date, the sale number as SATIS_NO, the invoice number FATIRSNO as
-- FAT_NO, the line's discount % (ISK_TUT of FIYAT x MIKTAR) as ISK_ORAN, the campaign's parts customer discount ISK_YP as ISK_MUS, the rate given
-- as MER_FAT, the campaign's group, the customer's name, the list price of the organisation
-- (STOK SAT_FYT_TL1 for 1, SAT_FYT_TL2 for 2, else SAT_FYT_TL) as SAT_FYT and the dealer's
-- latest purchase price from headquarters up to the sale (BAYIYPSPB) as ALIS_FYT. Bus part
-- rows get the purchase figures as in the work-order listing. The statement kind is not used.
CREATE OR REPLACE FUNCTION SP_GET_BANKOKAMPANYADESTEK(P_BAYI varchar, P_ORGTIP integer, P_TARIH1 timestamp,
                                                      P_TARIH2 timestamp, P_ORAN double precision,
                                                      P_EX_NO double precision, P_EXTIP varchar,
                                                      P_KAMPNO double precision, P_EKSTRELI smallint DEFAULT 0)
RETURNS SETOF MKAMPEX_LISTE LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_rows MKAMPEX_LISTE[];
BEGIN
    SELECT COALESCE(array_agg(ROW(
               CAST(b.BAYI AS varchar(11)), CAST(NULL AS varchar(11)), CAST(b.FATARIH AS timestamp(3)),
               CAST(NULL AS varchar(1)), CAST(NULL AS varchar(15)), CAST(NULL AS double precision),
               CAST('P' AS varchar(1)), b.SIRANO, CAST(CASE WHEN s.KAYNAK = 'T' THEN 1 ELSE 0 END AS smallint),
               CAST(b.STOK_KODU AS varchar(25)), CAST(COALESCE(b.STOK_ADI, s.STOK_ADI_TR) AS varchar(60)), b.MIKTAR,
               b.FIYAT, b.KDV, CAST(NULL AS double precision),
               CAST(CAST(CAST(b.SATIS_NO AS bigint) AS varchar) AS varchar(15)),
               CASE WHEN COALESCE(b.FIYAT, 0) * COALESCE(b.MIKTAR, 0) > 0
                    THEN 100 * COALESCE(b.ISK_TUT, 0) / (b.FIYAT * b.MIKTAR) ELSE 0 END,
               CAST(NULL AS varchar(1)), CAST(NULL AS varchar(1)), CAST(NULL AS double precision),
               CAST(b.FATIRSNO AS varchar(15)), CAST(NULL AS double precision), c.ISK_YP, P_ORAN, c.SNO,
               CAST(s.ORG_KOD AS smallint), CAST(NULL AS double precision), CAST(NULL AS double precision),
               CAST(NULL AS double precision), CAST(NULL AS double precision), CAST(NULL AS double precision),
               CAST(0 AS smallint), CAST(NULL AS varchar(30)), CAST(c.ALT_TIP AS varchar(1)), CAST(s.PAY AS varchar(1)),
               CAST(bc.FIRMA_ADI AS varchar(60)), CAST(NULL AS varchar(1)), CAST(b.FATIRSNO AS varchar(15)),
               CASE P_ORGTIP WHEN 1 THEN COALESCE(s.SAT_FYT_TL1, s.SAT_FYT_TL)
                             WHEN 2 THEN COALESCE(s.SAT_FYT_TL2, s.SAT_FYT_TL) ELSE s.SAT_FYT_TL END,
               (SELECT p.FIYAT FROM BAYIYPSPB p
                WHERE p.MUS_TES = b.BAYI AND p.STOK_KOD = b.STOK_KODU AND p.FIYAT > 0 AND p.TARIH < CAST(b.FATARIH AS date) + 1
                ORDER BY p.TARIH DESC, p.ROW_ID DESC LIMIT 1)
           )::MKAMPEX_LISTE), '{}')
    INTO v_rows
    FROM BSATIS b
    JOIN MKAMPIE c ON c.SNO = b.KAMP_NO
    LEFT JOIN LATERAL (SELECT st.KAYNAK, st.ORG_KOD, st.PAY, st.STOK_ADI_TR, st.SAT_FYT_TL, st.SAT_FYT_TL1, st.SAT_FYT_TL2
                       FROM STOK st WHERE st.STOK_KOD_NO = b.STOK_KODU ORDER BY st.STOK_NO LIMIT 1) s ON true
    LEFT JOIN BAYICARI bc ON bc.BAYI_KOD = b.BAYI AND bc.CARI_KOD = b.CARIKOD
    WHERE b.BAYI = P_BAYI AND b.SAT_TIP = 'P'
      AND (CASE WHEN COALESCE(P_KAMPNO, 0) = 0 THEN c.ALT_TIP = 'B' ELSE b.KAMP_NO = P_KAMPNO END)
      AND (P_TARIH1 IS NULL OR b.FATARIH >= CAST(P_TARIH1 AS date))
      AND (P_TARIH2 IS NULL OR b.FATARIH < CAST(P_TARIH2 AS date) + 1)
      AND (COALESCE(P_EKSTRELI, 0) = 1 OR NOT EXISTS (SELECT 1 FROM MKAMPEXM m JOIN MKAMPEXD d ON d.EX_NO = m.EX_NO
                      WHERE m.EX_BAYI = b.BAYI AND m.EX_NO IS DISTINCT FROM P_EX_NO AND d.TIP = 'P'
                        AND d.SATIS_NO = CAST(CAST(b.SATIS_NO AS bigint) AS varchar) AND d.SIRANO = b.SIRANO));
    RETURN QUERY SELECT * FROM MKAMPEX_ALIS_EKLE(v_rows, P_BAYI, P_ORGTIP, P_TARIH2, P_EX_NO);
END $$;

-- SP_GET_MKAMPEX_KONTROL(statement): the statement's saved part lines for the control tab,
-- ordered by code and date, with the purchase figures of a bus statement (organisation 2) up to
-- its period end: ALIS_ADET, OZEL_ALIS_ADET (FNC_BALISKONTROL2) and the issues before the
-- statement's lines (FNC_SERVIS_SATIS); empty in other statements.
CREATE OR REPLACE FUNCTION SP_GET_MKAMPEX_KONTROL(P_EX_NO double precision)
RETURNS TABLE (ISEMRI varchar, TARIH timestamp(3), SIRANO integer, PI_KOD varchar, PI_AD varchar,
               MIKTAR double precision, MUS_FYT double precision, MUS_ISK double precision, MER_ISK double precision,
               MER_KBL double precision, ALIS_ADET double precision, OZEL_ALIS_ADET double precision,
               SERVIS_ADET double precision)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN QUERY
    WITH m AS (SELECT h.EX_NO, h.EX_BAYI, h.EX_ORGTIP, h.EX_TARIH2 FROM MKAMPEXM h WHERE h.EX_NO = P_EX_NO),
    l AS (SELECT d.* FROM MKAMPEXD d WHERE d.EX_NO = P_EX_NO AND d.TIP = 'P'),
    kod AS (SELECT array_agg(DISTINCT CAST(l.PI_KOD AS varchar)) AS KODLAR FROM l),
    alis AS MATERIALIZED (SELECT a.* FROM m, kod, LATERAL MKAMPEX_ALIS(m.EX_BAYI, kod.KODLAR, m.EX_ORGTIP, m.EX_TARIH2) a
                          WHERE m.EX_ORGTIP = 2 AND kod.KODLAR IS NOT NULL),
    cikis AS MATERIALIZED (SELECT c.* FROM m, kod, LATERAL MKAMPEX_CIKIS(m.EX_BAYI, kod.KODLAR, m.EX_TARIH2, m.EX_NO) c
                           WHERE m.EX_ORGTIP = 2 AND kod.KODLAR IS NOT NULL),
    stok AS (SELECT alis.STOK_KOD_NO AS KOD, alis.ALIS_ADET AS ALIS, alis.OZEL_ALIS_ADET AS OZEL, cikis.SERVIS_ADET AS CIKIS
             FROM alis JOIN cikis ON cikis.STOK_KOD_NO = alis.STOK_KOD_NO)
    SELECT CAST(l.ISEMRI AS varchar), l.TARIH, l.SIRANO, CAST(l.PI_KOD AS varchar), CAST(l.PI_AD AS varchar), l.MIKTAR,
           l.MUS_FYT, l.MUS_ISK, l.MER_ISK, l.MER_KBL, s.ALIS, s.OZEL, s.CIKIS
    FROM l
    LEFT JOIN stok s ON s.KOD = l.PI_KOD
    ORDER BY l.PI_KOD, l.TARIH, l.ISEMRI, l.SIRANO;
END $$;

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('BSATIS');
