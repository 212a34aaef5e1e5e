-- schema: firm
-- Banks that finance vehicle purchases, their credit terms, and the credit application files
-- with one row per bank a file was sent to.

-- KREDIBANKA: BANKA_ID from SP_NEW_TABLE_KEY('KREDIBANKA').
CREATE TABLE IF NOT EXISTS KREDIBANKA (
    BANKA_ID   smallint PRIMARY KEY,
    BANKA_ADI  varchar(50)
);

-- KREDIORAN, one credit term of a bank. MUS_TIP 0 individual, 1 corporate, 9 all; MODEL a
-- vehicle group ('OM', 'HT', 'OB', 'OM;HT', 'OM;HT;OB', 'HT;OB') or a main model code.
CREATE TABLE IF NOT EXISTS KREDIORAN (
    ORAN_ID      integer PRIMARY KEY,
    BANKA_ID     smallint,
    MUS_TIP      smallint,
    DOVIZ        varchar(5),
    MODEL        varchar(50),
    VADE         smallint,
    VADE2        smallint,
    FAIZ_ORAN    double precision,
    KREDI_ORANI  double precision,
    GECER_TRH    timestamp(3),
    AKTIF        smallint NOT NULL DEFAULT 1,
    ACIKLAMA     varchar(255)
);

CREATE INDEX IF NOT EXISTS KREDIORAN_BANKA ON KREDIORAN (BANKA_ID);

-- KREDIBASVURU, one credit application file; BV_ID from SP_NEW_KREDIBASVURU. BANKA_SONUC
-- (cxRepKrediDosyaStatu) 0 open, 10 closed, 11 cancelled. ISTENEN_EVRAK holds ';' and then
-- the number of each requested document followed by ';' (';0;3;'), null for none.
CREATE TABLE IF NOT EXISTS KREDIBASVURU (
    BV_ID           integer PRIMARY KEY,
    BV_TRH          timestamp(3),
    BV_BAYI         varchar(11),
    BV_PER          varchar(11),
    SAT_PER         varchar(11),
    ARAC_MODEL      varchar(15),
    ARAC_ADET       varchar(10),
    MUS_KOD         varchar(11),
    MUS_ADI         varchar(50),
    MUS_SEKTOR      varchar(50),
    MUS_OZMALSAYI   smallint,
    REHIN           smallint,
    MUS_BANKA       smallint,
    BV_BANKA        smallint,
    KAMPANYA        smallint,
    KAMP_ORAN       double precision,
    FIN_ORAN        double precision,
    PROFORMA_BEDEL  double precision,
    FATURA_BEDEL    double precision,
    BANKA_SONUC     smallint NOT NULL DEFAULT 0,
    SATIS_SONUC     smallint,
    SATIS_TARIH     timestamp(3),
    TAKAS_MODEL     varchar(50),
    TAKAS_BEDEL     double precision,
    TALEP_TUTAR     double precision,
    DOVIZ           varchar(5),
    TALEP_VADE      smallint,
    CEVAP_TRH       timestamp(3),
    KABUL_BANKA     smallint,
    KABUL_TUTAR     double precision,
    KABUL_VADE      smallint,
    KABUL_ORAN      double precision,
    PESINAT_ORAN    double precision,
    PESINAT_TUTAR   double precision,
    MASRAF_TUTAR    double precision,
    ISTENEN_EVRAK   varchar(100),
    VERILEN_EVRAK   varchar(100),
    BV_DOSYANO      varchar(20),
    BV_SIP_NO       double precision,
    BV_SATIS_NO     double precision,
    BV_SIRANO       integer,
    BV_NOTLAR       varchar(255),
    INS_DATE        timestamp(3),
    INS_USER        varchar(30),
    UPD_DATE        timestamp(3),
    UPD_USER        varchar(30)
);

CREATE INDEX IF NOT EXISTS KREDIBASVURU_SONUC ON KREDIBASVURU (BANKA_SONUC);

-- KREDIBASVURUD, one bank an application file was sent to. BV_SONUC
-- (cxRepKrediBasvuruStatu): 0 new, 10 applied, 20 documents missing, 30 awaiting approval,
-- 40 cancelled, 50 approved, 70 credit used, 80 refused.
CREATE TABLE IF NOT EXISTS KREDIBASVURUD (
    BV_ID          integer NOT NULL,
    BV_BANKA       smallint NOT NULL,
    BASVURU_TRH    timestamp(3),
    ORAN_ID        integer,
    KAMPANYA       smallint,
    KAMP_ORAN      double precision,
    FIN_ORAN       double precision,
    TALEP_TUTAR    double precision,
    TALEP_VADE     smallint,
    DOVIZ          varchar(5),
    CEVAP_TRH      timestamp(3),
    KABUL_TUTAR    double precision,
    KABUL_VADE     smallint,
    KABUL_ORAN     double precision,
    PESINAT_TUTAR  double precision,
    PESINAT_ORAN   double precision,
    MASRAF_TUTAR   double precision,
    BV_SONUC       smallint NOT NULL DEFAULT 0,
    BV_NOTLAR      varchar(255),
    INS_DATE       timestamp(3),
    INS_USER       varchar(30),
    UPD_DATE       timestamp(3),
    UPD_USER       varchar(30),
    PRIMARY KEY (BV_ID, BV_BANKA)
);

CREATE INDEX IF NOT EXISTS KREDIBASVURUD_BANKA ON KREDIBASVURUD (BV_BANKA);
CREATE INDEX IF NOT EXISTS KREDIBASVURUD_ORAN ON KREDIBASVURUD (ORAN_ID);

-- The next application file number, from the shared counter.
CREATE OR REPLACE FUNCTION SP_NEW_KREDIBASVURU() RETURNS TABLE (YENINO integer) LANGUAGE sql AS $$
    SELECT NEXT_NUMBER('KREDIBASVURU');
$$;

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('KREDIBANKA', 'KREDIBASVURU', 'KREDIBASVURUD', 'KREDIORAN');
