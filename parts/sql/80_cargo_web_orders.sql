-- schema: firm
-- Cargo tracking (a shipping document tied to its carrier and the carrier's tracking number,
-- filled from Excel files) and the accessory orders that end customers place on the
-- distributor's website (AKSESUARSIP, written by the website; headquarters follows them up
-- in STATU and NOTLAR only).

CREATE TABLE IF NOT EXISTS KARGOTAKIP (
    BELGE_NO    varchar(25) PRIMARY KEY,
    KARGO_FIRMA varchar(50),
    TAKIP_NO    varchar(50)
);

CREATE TABLE IF NOT EXISTS AKSESUARSIP (
    SIP_ID        numeric(18, 0) PRIMARY KEY,
    INS_DATE      timestamp(3),
    INS_USER      varchar(30),
    UYE_ID        numeric(18, 0),
    MUS_AD        varchar(255),
    ADRES         varchar(255),
    PK            varchar(10),
    SEMT          varchar(50),
    IL            varchar(50),
    TEL1          varchar(50),
    TEL2          varchar(50),
    EMAIL         varchar(120),
    STATU         smallint NOT NULL DEFAULT 0,
    ARAC_TIP      varchar(50),
    ARAC_MODEL    varchar(50),
    MODEL_YIL     varchar(10),
    PLAKA         varchar(20),
    AKSESUAR_KOD  text,
    AKSESUAR_LIST text,
    BAYI_KOD      varchar(11),
    BAYI_AD       varchar(255),
    BAYI_IL       varchar(50),
    BAYI_SEMT     varchar(50),
    NOTLAR        text
);
CREATE INDEX IF NOT EXISTS AKSESUARSIP_ACIK ON AKSESUARSIP (SIP_ID) WHERE STATU < 90;

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('KARGOTAKIP');
