// Two sessions on one row: a save through the dataset's update statements writes only over the
// row it read. A row another session changed or deleted meanwhile refuses the save, writes
// nothing and keeps what was typed; what the server sets in the written row itself (stamps,
// numbers) comes back into the copy and never counts as another user's change.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/row_guard.h"
#include "core/db/save_helper.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstRowGuard : public QObject {
    Q_OBJECT
    PgConnection db, other;

    QVariant one(const QString &sql) { return db.exec(sql).value(0, 0); }

    // A header with a server-kept stamp and number, its lines, and a view over the header.
    void resetTables()
    {
        db.execScript(uR"(
DROP VIEW IF EXISTS TRG_HEAD_V; DROP TABLE IF EXISTS TRG_LINE; DROP TABLE IF EXISTS TRG_HEAD;
CREATE TABLE TRG_HEAD (H_NO integer PRIMARY KEY, H_NAME varchar(30), H_CODE char(6), H_AMOUNT numeric(12,2),
  H_RATE real, H_AT timestamp, H_DAY date, H_REV integer, UPD_USER varchar(20), UPD_DATE timestamp(3));
CREATE TABLE TRG_LINE (L_ID serial PRIMARY KEY, H_NO integer NOT NULL REFERENCES TRG_HEAD, L_TEXT varchar(20),
  L_QTY integer);
CREATE OR REPLACE FUNCTION TRG_HEAD_STAMP() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.UPD_USER := session_user; NEW.UPD_DATE := clock_timestamp();
  NEW.H_REV := COALESCE(OLD.H_REV, 0) + 1;
  RETURN NEW;
END $$;
CREATE TRIGGER TRG_HEAD_STAMP BEFORE INSERT OR UPDATE ON TRG_HEAD FOR EACH ROW EXECUTE FUNCTION TRG_HEAD_STAMP();
INSERT INTO TRG_HEAD (H_NO, H_NAME, H_CODE, H_AMOUNT, H_RATE, H_AT, H_DAY)
  VALUES (1, 'Bir', 'A1', 1234.57, 0.1, '2026-12-17 10:11:12.345678', '2026-12-17'),
         (2, 'İki', NULL, NULL, NULL, NULL, NULL);
INSERT INTO TRG_LINE (H_NO, L_TEXT, L_QTY) VALUES (1, 'a', 1), (1, 'b', 2);
CREATE VIEW TRG_HEAD_V AS SELECT H_NO, H_NAME, H_AMOUNT FROM TRG_HEAD;
)"_s);
    }

    void headStatements(Dataset &ds, const QString &from = u"TRG_HEAD"_s)
    {
        ds.setSql(u"SELECT H_NO, H_NAME, H_CODE, H_AMOUNT, H_RATE, H_AT, H_DAY, H_REV, UPD_USER, UPD_DATE FROM %1 "
                  "ORDER BY H_NO"_s.arg(from));
        ds.setInsertSql(u"INSERT INTO TRG_HEAD (H_NO, H_NAME, H_CODE, H_AMOUNT) VALUES (:H_NO, :H_NAME, :H_CODE, :H_AMOUNT)"_s);
        ds.setModifySql(u"UPDATE TRG_HEAD SET H_NAME = :H_NAME, H_CODE = :H_CODE, H_AMOUNT = :H_AMOUNT "
                        "WHERE H_NO = :OLD_H_NO"_s);
        ds.setDeleteSql(u"DELETE FROM TRG_HEAD WHERE H_NO = :OLD_H_NO"_s);
    }
    void lineStatements(Dataset &ds)
    {
        ds.setSql(u"SELECT L_ID, H_NO, L_TEXT, L_QTY FROM TRG_LINE WHERE H_NO = :H_NO ORDER BY L_ID"_s);
        ds.setInsertSql(u"INSERT INTO TRG_LINE (H_NO, L_TEXT, L_QTY) VALUES (:H_NO, :L_TEXT, :L_QTY) RETURNING L_ID"_s);
        ds.setModifySql(u"UPDATE TRG_LINE SET L_TEXT = :L_TEXT, L_QTY = :L_QTY WHERE L_ID = :OLD_L_ID"_s);
        ds.setDeleteSql(u"DELETE FROM TRG_LINE WHERE L_ID = :OLD_L_ID"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        other.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init() { resetTables(); }

    // The statements the guard reads: the table, its alias, the FROM list and the condition.
    void writeTargets_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("lock");
        QTest::newRow("update") << u"UPDATE T SET A = :A, B = (SELECT x FROM y WHERE z = 1) WHERE ID = :OLD_ID"_s << u"T"_s
                                << QString() << QString() << u"ID = :OLD_ID"_s
                                << u"SELECT T.* FROM T WHERE ID = :OLD_ID FOR UPDATE"_s;
        QTest::newRow("alias, from, returning")
            << u"UPDATE KAMPANYA k SET YAPILDI = 1 FROM KAMPDOC d WHERE d.DOC_NO = k.DOC_NO AND k.KAMP_ID = :OLD_KAMP_ID RETURNING 1;"_s
            << u"KAMPANYA"_s << u"k"_s << u"KAMPDOC d"_s << u"d.DOC_NO = k.DOC_NO AND k.KAMP_ID = :OLD_KAMP_ID"_s
            << u"SELECT k.* FROM KAMPANYA k, KAMPDOC d WHERE d.DOC_NO = k.DOC_NO AND k.KAMP_ID = :OLD_KAMP_ID FOR UPDATE OF k"_s;
        QTest::newRow("delete, words in strings") << u"DELETE FROM norvam.X WHERE NAME = 'a WHERE b' AND K = :OLD_K"_s
                                                  << u"norvam.X"_s << QString() << QString()
                                                  << u"NAME = 'a WHERE b' AND K = :OLD_K"_s
                                                  << u"SELECT norvam.X.* FROM norvam.X WHERE NAME = 'a WHERE b' AND K = :OLD_K FOR UPDATE"_s;
        QTest::newRow("distinct from in set") << u"UPDATE T AS t SET F = (A IS DISTINCT FROM B) WHERE ID = :ID"_s << u"T"_s
                                              << u"t"_s << QString() << u"ID = :ID"_s
                                              << u"SELECT t.* FROM T t WHERE ID = :ID FOR UPDATE"_s;
        QTest::newRow("procedure") << u"SELECT * FROM SP_X(:A)"_s << QString() << QString() << QString() << QString() << QString();
    }
    void writeTargets()
    {
        QFETCH(QString, sql);
        const WriteTarget t = WriteTargetOf(sql);
        QTEST(t.table, "table");
        QTEST(t.alias, "alias");
        QTEST(t.from, "from");
        QTEST(t.where, "where");
        QTEST(LockStatementOf(t), "lock");
    }

    // Another session's change to a column the form read refuses the save; one to the server's
    // stamps only does not; with nothing changed the save goes through, again and again,
    // whatever the server set in the row (its stamp, its revision) and however the values were
    // read (text or binary rows, numeric, real, timestamp, char).
    void otherSessionMeanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("refused");
        QTest::newRow("nothing") << QString() << false;
        QTest::newRow("a column read") << u"UPDATE TRG_HEAD SET H_AMOUNT = 99 WHERE H_NO = 1"_s << true;
        QTest::newRow("a column not written by the form") << u"UPDATE TRG_HEAD SET H_DAY = '2027-01-01' WHERE H_NO = 1"_s << true;
        QTest::newRow("to null") << u"UPDATE TRG_HEAD SET H_CODE = NULL WHERE H_NO = 1"_s << true;
        QTest::newRow("deleted") << u"DELETE FROM TRG_LINE; DELETE FROM TRG_HEAD WHERE H_NO = 1"_s << true;
        QTest::newRow("deleted and made again") << u"DELETE FROM TRG_LINE; DELETE FROM TRG_HEAD WHERE H_NO = 1; "
                                                   "INSERT INTO TRG_HEAD (H_NO, H_NAME) VALUES (1, 'Yeni')"_s
                                                << true;
    }
    void otherSessionMeanwhile()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, refused);
        for (const bool cached : {false, true}) {
            resetTables();
            Dataset ds(&db);
            headStatements(ds);
            ds.setCachedUpdates(cached);
            ds.open();
            // A first save: the server sets the stamp and the revision in the row.
            ds.edit();
            ds.setValue(u"H_NAME"_s, u"İlk"_s);
            if (cached) ApplyCachedDatasets(db, {&ds});
            else ds.post();
            QCOMPARE(ds.value(u"H_REV"_s).toInt(), 2);
            QVERIFY(!ds.value(u"UPD_DATE"_s).isNull());
            if (!meanwhile.isEmpty()) other.execScript(meanwhile);
            const QString stored = one(u"SELECT string_agg(t::text, '|') FROM TRG_HEAD t"_s).toString();
            ds.edit();
            ds.setValue(u"H_NAME"_s, u"Benim"_s);
            try {
                if (cached) ApplyCachedDatasets(db, {&ds});
                else ds.post();
                QVERIFY2(!refused, "the save went through");
            } catch (const DbError &e) {
                QVERIFY2(refused, qPrintable(e.message()));
                QVERIFY(IsRowChangedError(e));
                QCOMPARE(one(u"SELECT string_agg(t::text, '|') FROM TRG_HEAD t"_s).toString(), stored);
                // What was typed stays: in the edit, or in the cache.
                QCOMPARE(ds.value(u"H_NAME"_s).toString(), u"Benim"_s);
                QVERIFY(cached ? ds.updatesPending() : ds.isEditing());
                continue;
            }
            QCOMPARE(one(u"SELECT H_NAME FROM TRG_HEAD WHERE H_NO = 1"_s).toString(), u"Benim"_s);
            QCOMPARE(ds.value(u"H_REV"_s).toInt(), 3);
        }
    }

    // A change of the server's who and when columns alone is no change of the data.
    void stampsAloneAreNoChange()
    {
        Dataset ds(&db);
        headStatements(ds);
        ds.open();
        other.execScript(u"ALTER TABLE TRG_HEAD DISABLE TRIGGER TRG_HEAD_STAMP;"
                         "UPDATE TRG_HEAD SET UPD_USER = 'baska', UPD_DATE = now() WHERE H_NO = 1;"
                         "ALTER TABLE TRG_HEAD ENABLE TRIGGER TRG_HEAD_STAMP;"_s);
        ds.edit();
        ds.setValue(u"H_NAME"_s, u"Benim"_s);
        ds.post();
        QCOMPARE(one(u"SELECT H_NAME FROM TRG_HEAD WHERE H_NO = 1"_s).toString(), u"Benim"_s);
    }

    // A delete of a row changed meanwhile deletes nothing; the form's own rule on the row's
    // state reads it as it is now, inside the delete's transaction.
    void deleteReadsTheRowAsItIsNow()
    {
        Dataset ds(&db);
        lineStatements(ds);
        ds.setParam(u"H_NO"_s, 1);
        ds.open();
        other.exec(u"UPDATE TRG_LINE SET L_QTY = 5 WHERE L_TEXT = 'a'"_s);
        try {
            ds.deleteRecord();
            QFAIL("deleted a row changed meanwhile");
        } catch (const DbError &e) {
            QVERIFY(IsRowChangedError(e));
        }
        QCOMPARE(one(u"SELECT count(*) FROM TRG_LINE"_s).toInt(), 2);
        ds.refresh();
        int seen = -1;
        ds.checkRowNow = [&](Dataset &, const QVariantMap &now, bool deleting) {
            QVERIFY(deleting);
            seen = now.value(u"L_QTY"_s).toInt();
            if (seen > 3) throw SilentAbort();
        };
        other.exec(u"UPDATE TRG_LINE SET L_QTY = 7 WHERE L_TEXT = 'a'"_s);
        QVERIFY_THROWS_EXCEPTION(SilentAbort, ds.deleteRecord());   // its own rule comes first
        QCOMPARE(seen, 7);
        QCOMPARE(one(u"SELECT count(*) FROM TRG_LINE"_s).toInt(), 2);
        QVERIFY(!db.inTransaction());
    }

    // A header and its lines are saved together: a line changed meanwhile refuses the whole
    // save, the header is not written either, and the cache keeps every change.
    void headerAndLinesTogether()
    {
        Dataset head(&db), lines(&db);
        headStatements(head);
        lineStatements(lines);
        head.setCachedUpdates(true);
        lines.setCachedUpdates(true);
        lines.setParam(u"H_NO"_s, 1);
        head.open();
        lines.open();
        head.edit();
        head.setValue(u"H_NAME"_s, u"Başlık"_s);
        head.post();
        lines.last();
        lines.edit();
        lines.setValue(u"L_TEXT"_s, u"benim"_s);
        lines.post();
        lines.append();
        lines.setValue(u"H_NO"_s, 1);
        lines.setValue(u"L_TEXT"_s, u"yeni"_s);
        lines.setValue(u"L_QTY"_s, 1);
        lines.post();
        other.exec(u"UPDATE TRG_LINE SET L_QTY = 9 WHERE L_TEXT = 'b'"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, ApplyCachedDatasets(db, {&head, &lines}));
        QCOMPARE(one(u"SELECT H_NAME FROM TRG_HEAD WHERE H_NO = 1"_s).toString(), u"Bir"_s);
        QCOMPARE(one(u"SELECT string_agg(L_TEXT || L_QTY, ',' ORDER BY L_ID) FROM TRG_LINE"_s).toString(), u"a1,b9"_s);
        QVERIFY(head.updatesPending() && lines.updatesPending());
        QCOMPARE(lines.recordCount(), 3);
    }

    // Rows read through a view are held against the table's columns of the same names.
    void readThroughAView()
    {
        Dataset ds(&db);
        ds.setSql(u"SELECT H_NO, H_NAME, H_AMOUNT FROM TRG_HEAD_V ORDER BY H_NO"_s);
        ds.setModifySql(u"UPDATE TRG_HEAD SET H_NAME = :H_NAME WHERE H_NO = :OLD_H_NO"_s);
        ds.open();
        ds.edit();
        ds.setValue(u"H_NAME"_s, u"Görünüm"_s);
        ds.post();   // nothing changed meanwhile
        other.exec(u"UPDATE TRG_HEAD SET H_AMOUNT = 1 WHERE H_NO = 1"_s);
        ds.edit();
        ds.setValue(u"H_NAME"_s, u"Benim"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
        QCOMPARE(one(u"SELECT H_NAME FROM TRG_HEAD WHERE H_NO = 1"_s).toString(), u"Görünüm"_s);
    }

    // A form's own statements on the row it shows lock it as read first.
    void lockRowAsRead()
    {
        Dataset ds(&db);
        headStatements(ds);
        ds.open();
        {
            Transaction tx(db);
            const QVariantMap now = LockRowAsRead(ds, u"TRG_HEAD"_s, u"H_NO = :OLD_H_NO"_s);
            QCOMPARE(now.value(u"H_NAME"_s).toString(), u"Bir"_s);
        }
        other.exec(u"UPDATE TRG_HEAD SET H_CODE = 'Z9' WHERE H_NO = 1"_s);
        Transaction tx(db);
        QVERIFY_THROWS_EXCEPTION(DbError, LockRowAsRead(ds, u"TRG_HEAD"_s, u"H_NO = :OLD_H_NO"_s));
    }
};

VELMORA_TEST_MAIN(TstRowGuard)
#include "tst_row_guard.moc"
