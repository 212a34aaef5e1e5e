-- schema: firm
-- The labour-operation catalogue FRT (one row per operation code and labour model) with the
-- parts usable with an operation TARIZPAR, the labour model code of the vehicle models
-- (MODEL.OZEL1), and the read columns of the purchase and sale document lines that the delete
-- check of an operation looks at. Every table is made the shared way: the key first, then each
-- column on its own, so that the other subsystems that keep these tables can add theirs.

CREATE TABLE IF NOT EXISTS FRT (
    FRT_KODU        varchar(15) NOT NULL,
    MODEL_KODU      varchar(15) NOT NULL,
    FRT_ADI         varchar(45),
    FRT_ING_ADI     varchar(45),
    FRT_GRP_KODU    varchar(6),
    FRT_GRP_ADI     varchar(30),
    FRT_ZAMAN       double precision,
    BIRIM_FIYAT_TL  double precision,
    BIRIM_FIYAT_DVZ double precision,
    DOVIZ_KODU      varchar(5),
    KDV             double precision,
    KLEIM_TURU      varchar(1),
    KBMY            varchar(1),
    ALT_GRUP        varchar(6),
    ALTER_KOD       varchar(15),
    LOKAS_KOD       varchar(6),
    PREW_KOD1       varchar(15),
    PREW_KOD2       varchar(15),
    ACIKLAMA1       varchar(50),
    ACIKLAMA2       varchar(50),
    ACIKLAMA3       varchar(50),
    EK_ISC          smallint,
    FAT_DETAY       text,
    PRIMARY KEY (FRT_KODU, MODEL_KODU)
);
-- The list's searches: begins-with on the code and the Turkish name.
CREATE INDEX IF NOT EXISTS FRT_ADI ON FRT (FRT_ADI);
CREATE INDEX IF NOT EXISTS FRT_MODEL ON FRT (MODEL_KODU, FRT_KODU);

-- Parts usable with an operation, per operation code, labour model and part.
CREATE TABLE IF NOT EXISTS TARIZPAR (
    IZP_KODU      varchar(15) NOT NULL,
    IZP_ARAC_TIPI varchar(15) NOT NULL,
    IZP_MALZEME   varchar(18) NOT NULL,
    IZP_GRUP      varchar(7),
    PRIMARY KEY (IZP_KODU, IZP_ARAC_TIPI, IZP_MALZEME)
);
CREATE INDEX IF NOT EXISTS TARIZPAR_MALZEME ON TARIZPAR (IZP_MALZEME);

-- Labour lines of purchase and sale documents (SAT_TIP 'I') name the operation in STOK_KODU.
CREATE TABLE IF NOT EXISTS ALISAYR (
    ALIS_NO   double precision NOT NULL,
    SIRANO    smallint NOT NULL,
    STOK_KODU varchar(25),
    SAT_TIP   varchar(1),
    PRIMARY KEY (ALIS_NO, SIRANO)
);
CREATE INDEX IF NOT EXISTS ALISAYR_STOK_KODU ON ALISAYR (STOK_KODU);

CREATE TABLE IF NOT EXISTS SATISAYR (
    SATIS_NO  double precision NOT NULL,
    SIRANO    smallint NOT NULL,
    STOK_KODU varchar(25),
    SAT_TIP   varchar(1),
    PRIMARY KEY (SATIS_NO, SIRANO)
);
CREATE INDEX IF NOT EXISTS SATISAYR_STOK_KODU ON SATISAYR (STOK_KODU);

-- The module right of every write (core's map of write rights).
CALL SP_GUARD_WRITES('FRT', 'TARIZPAR');
