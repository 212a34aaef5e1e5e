-- schema: firm
-- The columns of the claims and technical-support forms that the documents form reads in its
-- browse mode (claims or forms that have attachments). The claims subsystem defines these
-- tables in full; this file only makes sure the columns read here exist.
CREATE TABLE IF NOT EXISTS CLAIMM (
    CL_BAYI     varchar(11) NOT NULL,
    CL_CLAIMNO  double precision NOT NULL,
    PRIMARY KEY (CL_BAYI, CL_CLAIMNO)
);
ALTER TABLE CLAIMM ADD COLUMN IF NOT EXISTS CL_SASE varchar(20);
ALTER TABLE CLAIMM ADD COLUMN IF NOT EXISTS CL_EXNO double precision;

CREATE TABLE IF NOT EXISTS CLAIMI (
    CI_BAYI     varchar(11) NOT NULL,
    CI_CLAIMNO  double precision NOT NULL,
    CI_HATANO   smallint NOT NULL,
    CI_TIP      smallint NOT NULL,
    CI_SIRANO   smallint NOT NULL,
    PRIMARY KEY (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO)
);
ALTER TABLE CLAIMI ADD COLUMN IF NOT EXISTS CI_KOD varchar(20);

CREATE TABLE IF NOT EXISTS TDTFORM (
    TDT_NO  integer PRIMARY KEY
);
ALTER TABLE TDTFORM ADD COLUMN IF NOT EXISTS TDT_SASE varchar(20);
ALTER TABLE TDTFORM ADD COLUMN IF NOT EXISTS TDT_PARCA_KOD varchar(20);
