-- schema: firm
-- After-sales fleet offers: the header with the fleet customer it is made for.

CREATE TABLE IF NOT EXISTS TEKLIFM (
    TEK_NO  double precision PRIMARY KEY,
    MUS_ID  integer
);

CREATE INDEX IF NOT EXISTS TEKLIFM_MUS ON TEKLIFM (MUS_ID);
