-- schema: firm
-- The demo vehicles and work orders that several demo files share: the workshop's vehicles
-- and work orders and the warranty claims on them take their chassis, plate and work-order
-- numbers from here, so the three always match. A temporary view: it lives only for the
-- installer's session and leaves nothing in the schema.
CREATE OR REPLACE TEMP VIEW DEMO_VEHICLE_KEYS (BAYI_KOD, ORG_TIP, SASI_NO, MOTOR_NO, PLAKA_NO, IS_EMRI_NO) AS VALUES
    ('0000600210', 1, 'NMTAU1001KE000101', 'M1KE000101', '35 ABC 101', '2026000101'),
    ('0000600210', 1, 'NMTAU1001KE000102', 'M1KE000102', '35 ABC 102', '2026000102'),
    ('0000600210', 1, 'NMTAU1001KE000103', 'M1KE000103', '35 ÇĞŞ 103', '2026000103'),
    ('0000600225', 1, 'NMTAU1002KE000201', 'M2KE000201', '06 DEF 201', '2026000201'),
    ('0000600225', 1, 'NMTAU1002KE000202', 'M2KE000202', '06 DEF 202', '2026000202'),
    ('0000600225', 1, 'NMTAU1002KE000203', 'M2KE000203', '06 İÖÜ 203', '2026000203'),
    ('0000600301', 2, 'NMTBU3001KB000301', 'B3KB000301', '16 BUS 301', '2026000301'),
    ('0000600301', 2, 'NMTBU3001KB000302', 'B3KB000302', '16 BUS 302', '2026000302'),
    ('0000600318', 2, 'NMTBU3002KB000401', 'B4KB000401', '42 OTO 401', '2026000401'),
    ('0000600318', 2, 'NMTBU3002KB000402', 'B4KB000402', '42 OTO 402', '2026000402'),
    -- The same work-order number at two dealers: lists and details must keep them apart.
    ('0000600301', 2, 'NMTBU3001KB000303', 'B3KB000303', '16 BUS 303', '2026000101'),
    ('0000600400', 3, 'NMTAU1003KE000501', 'M3KE000501', '16 ULU 501', '2026000501');
