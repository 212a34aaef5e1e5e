-- schema: firm
-- Headquarters' follow-up of the dealers' parts orders: the columns of the interface rows
-- BAYIYPSP that the dealers' transfer writes beside the order lines, the approval stamp that
-- headquarters writes, the ERP's document lines BAYIYPSPB in full, and the index behind the
-- order lists by state.
--
-- Who writes what:
--   * the dealers' transfer: BAYIYPSP rows of an order in state 0 (new) or 10 (query), with
--     INS_DATE, BAYI_SIPNO (the dealer's own numeric order number), SEVK_YERI, ODE_TIP and the
--     reference columns CARI_KOD, ISEMRINO, PLAKANO, SASENO, MUSTERI_ADI of the dealer's
--     work order or customer;
--   * the ERP side: the states 1, 2, 3, 9 and 11 with SAP_SIPNO, AKTARILDI per line, its
--     messages in LOG_BAYIYPSP, its documents in BAYIYPSS and their lines in BAYIYPSPB;
--   * headquarters (the tracking form): STATU 0 after approving a state-9 order, STATU 4 on
--     cancelling, with ONAY_USER (personnel code) and ONAY_DATE (server time); and the delete
--     of orders in state 2, 4 or 9.

ALTER TABLE BAYIYPSP ADD COLUMN IF NOT EXISTS BAYI_SIPNO double precision;
ALTER TABLE BAYIYPSP ADD COLUMN IF NOT EXISTS SEVK_YERI varchar(11);
ALTER TABLE BAYIYPSP ADD COLUMN IF NOT EXISTS INS_DATE timestamp(3) DEFAULT clock_timestamp();
ALTER TABLE BAYIYPSP ADD COLUMN IF NOT EXISTS ODE_TIP varchar(5);
ALTER TABLE BAYIYPSP ADD COLUMN IF NOT EXISTS AKTARILDI smallint;
ALTER TABLE BAYIYPSP ADD COLUMN IF NOT EXISTS ONAY_USER smallint;
ALTER TABLE BAYIYPSP ADD COLUMN IF NOT EXISTS ONAY_DATE timestamp(3);
ALTER TABLE BAYIYPSP ADD COLUMN IF NOT EXISTS CARI_KOD varchar(15);
ALTER TABLE BAYIYPSP ADD COLUMN IF NOT EXISTS ISEMRINO varchar(15);
ALTER TABLE BAYIYPSP ADD COLUMN IF NOT EXISTS PLAKANO varchar(15);
ALTER TABLE BAYIYPSP ADD COLUMN IF NOT EXISTS SASENO varchar(25);
ALTER TABLE BAYIYPSP ADD COLUMN IF NOT EXISTS MUSTERI_ADI varchar(60);

-- The order lists read one state (or two) at a time and group the lines by order: the index
-- hands them the lines of a state already in order of dealer and order.
CREATE INDEX IF NOT EXISTS BAYIYPSP_STATU ON BAYIYPSP (STATU, BAYI_KOD, SIP_KOD);

ALTER TABLE LOG_BAYIYPSP ADD COLUMN IF NOT EXISTS SIP_NO double precision;

-- The ERP's invoice, dispatch and order lines to the dealers, found by quotation number.
ALTER TABLE BAYIYPSPB ADD COLUMN IF NOT EXISTS TES_SIRA integer;
ALTER TABLE BAYIYPSPB ADD COLUMN IF NOT EXISTS FAT_SIRA integer;
ALTER TABLE BAYIYPSPB ADD COLUMN IF NOT EXISTS FAT_MNO varchar(15);
ALTER TABLE BAYIYPSPB ADD COLUMN IF NOT EXISTS SIP_NO varchar(10);
ALTER TABLE BAYIYPSPB ADD COLUMN IF NOT EXISTS SIP_SIRA integer;
ALTER TABLE BAYIYPSPB ADD COLUMN IF NOT EXISTS TEK_NO varchar(10);
ALTER TABLE BAYIYPSPB ADD COLUMN IF NOT EXISTS SIP_NEDEN varchar(10);
ALTER TABLE BAYIYPSPB ADD COLUMN IF NOT EXISTS FIYAT_DVZ varchar(5);
ALTER TABLE BAYIYPSPB ADD COLUMN IF NOT EXISTS BIRIM varchar(5);
ALTER TABLE BAYIYPSPB ADD COLUMN IF NOT EXISTS SAAT timestamp(3);
ALTER TABLE BAYIYPSPB ADD COLUMN IF NOT EXISTS KAYIT_TRH timestamp(3);
ALTER TABLE BAYIYPSPB ADD COLUMN IF NOT EXISTS STATU smallint;
ALTER TABLE BAYIYPSPB ADD COLUMN IF NOT EXISTS STATU_2 smallint;
CREATE INDEX IF NOT EXISTS BAYIYPSPB_TEK ON BAYIYPSPB (TEK_NO);
