-- schema: firm
CREATE TABLE IF NOT EXISTS CLAIMLIMIT (
    ORG_TIP    smallint NOT NULL,
    GRN_TIP    varchar(5) NOT NULL,
    ALT_LIMIT  double precision
);
