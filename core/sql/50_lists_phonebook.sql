-- schema: firm
-- The phone book and the small tables that the definition lists and card pickers show.
-- The lists also read tables of other subsystems (STOK, CARI, KAMPDOC), defined by their owners.

-- Phone book: one card per contact.
CREATE TABLE IF NOT EXISTS REHBER (
    ROW_ID    integer PRIMARY KEY,
    BAYI_KOD  varchar(11),
    ADI       varchar(50),
    UNVAN     varchar(50),
    GRUP      varchar(15),
    TEL1      varchar(50),
    TEL2      varchar(50),
    TEL3      varchar(50),
    TEL4      varchar(50),
    TEL5      varchar(50),
    FAX       varchar(50),
    MAIL      varchar(50),
    WEB       varchar(50),
    ADRES1    varchar(50),
    ADRES2    varchar(50),
    ADRES3    varchar(50),
    PK        varchar(50),
    IL        varchar(50),
    VD        varchar(25),
    VNO       varchar(25),
    UPD_DATE  timestamp(3)
);
CREATE INDEX IF NOT EXISTS REHBER_ADI ON REHBER (ADI);
CREATE INDEX IF NOT EXISTS REHBER_BAYI_KOD ON REHBER (BAYI_KOD);

-- Fixed assets ('Demirbaş').
CREATE TABLE IF NOT EXISTS DEMIRKART (
    DEM_SKSN   varchar(30) PRIMARY KEY,
    DEM_KOD    varchar(30),
    DEM_AD     varchar(100),
    DEM_CINS   varchar(50),
    DEM_BOLUM  varchar(50)
);

-- Suppliers; ORJ 1 marks an original-parts supplier.
CREATE TABLE IF NOT EXISTS TEDARIKCI (
    TEDARIK  varchar(13) PRIMARY KEY,
    TED_ADI  varchar(60),
    ORJ      smallint NOT NULL DEFAULT 0
);

-- Claim item conversion: a source line kind and code of a claim place becomes a target
-- kind and code (kinds as the claim line kinds 1..6, places as claim code type 12).
CREATE TABLE IF NOT EXISTS CLAIMIX (
    ROW_ID    integer PRIMARY KEY,
    CL_YER    smallint NOT NULL DEFAULT 0,
    SRC_TIP   smallint,
    SRC_KOD   varchar(25),
    DEST_TIP  smallint,
    DEST_KOD  varchar(25)
);

-- Claim authority limits per authority code, approval kind and vehicle group.
CREATE TABLE IF NOT EXISTS CLAIMYETKI (
    YETKI_ID    integer PRIMARY KEY,
    YETKI_KOD   varchar(15),
    ONAY_RAPOR  varchar(1),
    ARAC_GRUP   varchar(250),
    ONAY_LIMIT  double precision,
    OGRUP1      double precision,
    OGRUP2      double precision,
    OGRUP3      double precision,
    OGRUP4      double precision,
    OGRUP5      double precision,
    OGRUP6      double precision,
    OGRUP7      double precision
);

CREATE TABLE IF NOT EXISTS BAYIMHTP (
    BAYI_KOD varchar(11) NOT NULL,
    MUH_TIP  smallint NOT NULL,
    MUH_KOD  varchar(11) NOT NULL,
    MUH_AD   varchar(50),
    ADRES1   varchar(50),
    ADRES2   varchar(50)
);
CREATE UNIQUE INDEX IF NOT EXISTS BAYIMHTP_KEY ON BAYIMHTP (BAYI_KOD, MUH_TIP, MUH_KOD);

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('BAYIMHTP', 'REHBER', 'DEMIRKART', 'TEDARIKCI', 'CLAIMIX', 'CLAIMYETKI');
