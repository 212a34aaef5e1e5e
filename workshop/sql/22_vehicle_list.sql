-- schema: firm
-- What the vehicle list reads beside ARAC: the vehicles of the service campaigns (MKAMPIEAY,
-- one row per campaign and chassis with its approval). Made the shared way, key columns first,
-- then each read column on its own, so the campaign forms can complete the table later.

CREATE TABLE IF NOT EXISTS MKAMPIEAY (
    SNO      double precision NOT NULL,
    SASE_NO  varchar(30) NOT NULL
);
ALTER TABLE MKAMPIEAY ADD COLUMN IF NOT EXISTS ONAY smallint;
CREATE INDEX IF NOT EXISTS MKAMPIEAY_SNO_SASE ON MKAMPIEAY (SNO, SASE_NO);
