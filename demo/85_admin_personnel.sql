-- schema: firm
-- Headquarters organisation: a department tree, duties and persons with their superiors
-- (one of them has left).
INSERT INTO GOREV (TASK_ID, TASK_NAME, TASK_EXP) VALUES
    (4, 'Genel Müdür', 'Şirketin yönetimi'), (5, 'Bölge Sorumlusu', 'Bayi ziyaretleri ve eğitimleri')
ON CONFLICT DO NOTHING;
INSERT INTO DEPARTMAN (DEPT_ID, DEPT_NAME, DEPT_LOC) VALUES
    (4, 'Genel Müdürlük', 'Merkez'), (5, 'Bayi Geliştirme', 'Merkez'), (6, 'Teknik Eğitim', 'Eğitim Merkezi')
ON CONFLICT DO NOTHING;
UPDATE DEPARTMAN SET DEPT_MAIN = 4 WHERE DEPT_ID IN (1, 5) AND DEPT_MAIN IS NULL;
UPDATE DEPARTMAN SET DEPT_MAIN = 1 WHERE DEPT_ID IN (2, 3, 6) AND DEPT_MAIN IS NULL;
INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_DEPT, PERS_TASK, PERS_MAN_ID, PERS_EMAIL, PERS_TEL1, PERS_ORG, AKTIF) VALUES
    (4, 'Murat Demir', 4, 4, NULL, 'murat.demir@norva.example', '0212 555 10 00', 3, 1),
    (5, 'Zeynep Arslan', 5, 5, 4, 'zeynep.arslan@norva.example', '0212 555 10 20', 1, 1),
    (6, 'Burak Koç', 6, 2, 1, 'burak.koc@norva.example', '0212 555 10 30', 1, 1),
    (7, 'Selin Yıldız', 2, 3, 2, 'selin.yildiz@norva.example', '0212 555 10 40', 2, 1),
    (8, 'Okan Çelik', 3, 3, 3, 'okan.celik@norva.example', '0212 555 10 50', 2, 0)
ON CONFLICT DO NOTHING;
UPDATE PERSONEL SET PERS_DEPT = COALESCE(PERS_DEPT, PERS_ID), PERS_TASK = COALESCE(PERS_TASK, PERS_ID),
    PERS_MAN_ID = 4 WHERE PERS_ID IN (1, 2, 3) AND PERS_MAN_ID IS NULL;
