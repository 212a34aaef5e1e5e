-- schema: firm
-- The vehicle portfolio: one row per chassis with its purchase, reservation, order and sale
-- marks. A vehicle counts as sold while SATIS_NO is set; deleting a sale clears the marks of
-- that sale only. The sales themselves (ASATIS) are written outside the program.

CREATE TABLE IF NOT EXISTS ARCPRTFY (
    SASE_NO     varchar(30) PRIMARY KEY,
    MOTOR_NO    varchar(25),
    ALIS_NO     double precision,
    ALIS_TRH    timestamp(3),
    REZERV      boolean NOT NULL DEFAULT false,
    SATIS_NO    double precision,
    SATIS_TRH   timestamp(3),
    SATIS_CARI  varchar(15),
    SIP_NO      varchar(17),
    SIP_TRH     timestamp(3),
    SIP_CARI    varchar(15),
    NOTLAR      text,
    MODEL_KOD   varchar(15),
    RENK_KOD    varchar(11),
    MODEL_YIL   smallint
);
CREATE INDEX IF NOT EXISTS ARCPRTFY_SATIS ON ARCPRTFY (SATIS_NO);

-- Who may write these tables: the write-right map of the core.
CALL SP_GUARD_WRITES('ARCPRTFY');
