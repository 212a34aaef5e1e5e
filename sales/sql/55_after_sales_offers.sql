-- schema: firm
-- After-sales fleet offers: the header with the fleet customer it is made for, its discount
-- rates and totals, and its part and labour lines. Numbers come from the counter NEWTEKLF.

CREATE TABLE IF NOT EXISTS TEKLIFM (
    TEK_NO          double precision PRIMARY KEY,
    TEK_TRH         timestamp(3),
    TEK_PERS_ID     integer,
    ORG_TIP         smallint,
    MUS_ID          integer,
    MUS_ADI1        varchar(45),
    MUS_ADI2        varchar(45),
    MODEL           varchar(25),
    KM              double precision,
    ISK_YP          double precision,
    ISK_ISC         double precision,
    ISK_DGR1        double precision,
    ISK_DGR2        double precision,
    TEK_ISKYUZ      double precision,
    TEK_BRUT        double precision,
    TEK_KALEMISKTUT double precision,
    TEK_ISKYUZDTUT  double precision,
    TEK_ISKTUT      double precision,
    TEK_ARATOP      double precision,
    TEK_KDVTUT      double precision,
    TEK_NETTUT      double precision,
    TEK_STATU       smallint DEFAULT 0,
    UPD_USER        varchar(32),
    UPD_DATE        timestamp(3),
    TEK_ACIK        varchar(50),
    TEK_NOT         varchar(80),
    TEK_TIP         smallint,
    MUS_VNO         varchar(20),
    MODEL_YILI      smallint,
    MER_FAT_ISC     double precision,
    MER_FAT_YP      double precision,
    MER_FAT_DGR1    double precision,
    MER_FAT_DGR2    double precision
);

CREATE INDEX IF NOT EXISTS TEKLIFM_MUS ON TEKLIFM (MUS_ID);
CREATE INDEX IF NOT EXISTS TEKLIFM_TRH ON TEKLIFM (TEK_TRH);

-- One line of an offer: a spare part ('P') or a labour operation ('I'). Only charge code
-- 'M' is charged to the customer.
CREATE TABLE IF NOT EXISTS TEKLIFD (
    TEKD_TEKNO   double precision NOT NULL,
    TEKD_SIRA    integer NOT NULL,
    TEKD_PI      varchar(1),
    TEKD_PINO    double precision,
    TEKD_PIKOD   varchar(20),
    TEKD_PIAD    varchar(45),
    TEKD_MIKTAR  double precision,
    TEKD_BRFIYAT double precision,
    TEKD_ISK     double precision,
    TEKD_KDV     double precision,
    TEKD_GARANTI varchar(1) NOT NULL DEFAULT 'M',
    TEKD_TUTAR   double precision,
    TEKD_ISKTUT  double precision,
    TEKD_GERTUT  double precision,
    TEKD_KDVTUT  double precision,
    PRIMARY KEY (TEKD_TEKNO, TEKD_SIRA)
);

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('TEKLIFD', 'TEKLIFM');
