-- schema: firm
-- Fleet sales documents (offers, orders, proformas) of the dealers: the header with the
-- columns that name a fleet customer, a sales procedure and a price circular.

CREATE TABLE IF NOT EXISTS SATISTEKM (
    TEK_ID      integer PRIMARY KEY,
    TEK_MUS_ID  double precision,
    TEK_PRO_ID  integer,
    TEK_SIR_ID  integer
);

CREATE INDEX IF NOT EXISTS SATISTEKM_MUS ON SATISTEKM (TEK_MUS_ID);
