// The dataset on a real server: cursor and fields, writes through update statements,
// cached updates applied inside the caller's transaction, master-detail, search and filters.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/save_helper.h"
#include "core/data/value_lists.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

class TstDataset : public QObject {
    Q_OBJECT
    PgConnection db;

    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }

    // Claim-like header and lines, rebuilt for every test.
    void resetTables()
    {
        db.execScript(QStringLiteral(
            "DROP TABLE IF EXISTS TDS_LINE; DROP TABLE IF EXISTS TDS_HEAD;"
            "CREATE TABLE TDS_HEAD (H_NO integer PRIMARY KEY, H_NAME varchar(30) NOT NULL, H_DATE date,"
            "  H_AMOUNT double precision, H_ORG smallint);"
            "CREATE TABLE TDS_LINE (L_ID serial PRIMARY KEY, H_NO integer NOT NULL REFERENCES TDS_HEAD,"
            "  L_TEXT varchar(20) NOT NULL, L_QTY integer CHECK (L_QTY > 0));"
            "INSERT INTO TDS_HEAD VALUES (1, 'Bir', '2026-01-15', 1234.5, 1), (2, 'İki', NULL, NULL, 2),"
            "  (3, 'Üç', '2026-03-01', -7.25, 1);"
            "INSERT INTO TDS_LINE (H_NO, L_TEXT, L_QTY) VALUES (1, 'a', 1), (1, 'b', 2), (2, 'c', 3);"));
    }
    void headStatements(Dataset &ds)
    {
        ds.setSql(QStringLiteral("SELECT H_NO, H_NAME, H_DATE, H_AMOUNT, H_ORG FROM TDS_HEAD ORDER BY H_NO"));
        ds.setInsertSql(QStringLiteral("INSERT INTO TDS_HEAD (H_NO, H_NAME, H_DATE, H_AMOUNT, H_ORG) "
                                       "VALUES (:H_NO, :H_NAME, :H_DATE, :H_AMOUNT, :H_ORG)"));
        ds.setModifySql(QStringLiteral("UPDATE TDS_HEAD SET H_NO = :H_NO, H_NAME = :H_NAME, H_DATE = :H_DATE, "
                                       "H_AMOUNT = :H_AMOUNT, H_ORG = :H_ORG WHERE H_NO = :OLD_H_NO"));
        ds.setDeleteSql(QStringLiteral("DELETE FROM TDS_HEAD WHERE H_NO = :OLD_H_NO"));
    }
    void lineStatements(Dataset &ds)
    {
        ds.setSql(QStringLiteral("SELECT L_ID, H_NO, L_TEXT, L_QTY FROM TDS_LINE WHERE H_NO = :H_NO ORDER BY L_ID"));
        ds.setInsertSql(QStringLiteral("INSERT INTO TDS_LINE (H_NO, L_TEXT, L_QTY) VALUES (:H_NO, :L_TEXT, :L_QTY) "
                                       "RETURNING L_ID"));
        ds.setModifySql(QStringLiteral("UPDATE TDS_LINE SET L_TEXT = :L_TEXT, L_QTY = :L_QTY WHERE L_ID = :OLD_L_ID"));
        ds.setDeleteSql(QStringLiteral("DELETE FROM TDS_LINE WHERE L_ID = :OLD_L_ID"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init() { resetTables(); }

    void cursorFieldsAndTypedValues()
    {
        Dataset ds;
        ds.addField(QStringLiteral("h_name"), QMetaType::QString).setDisplayLabel(QStringLiteral("Adı"));
        headStatements(ds);
        ds.open();
        QCOMPARE(ds.fieldNames(), (QStringList{"H_NO", "H_NAME", "H_DATE", "H_AMOUNT", "H_ORG"}));
        QCOMPARE(ds.field(QStringLiteral("h_name")).displayLabel(), QStringLiteral("Adı"));   // kept over open
        QCOMPARE(ds.recordCount(), 3);
        QVERIFY(ds.bof());
        QCOMPARE(ds.field(QStringLiteral("H_DATE")).asDate(), QDate(2026, 1, 15));
        QCOMPARE(ds.field(QStringLiteral("H_AMOUNT")).displayText(), QStringLiteral("1234,5"));
        ds.next();
        QVERIFY(ds.field(QStringLiteral("H_DATE")).isNull());
        QCOMPARE(ds.field(QStringLiteral("H_DATE")).value().typeId(), int(QMetaType::QDate));
        QCOMPARE(ds.field(QStringLiteral("H_AMOUNT")).asFloat(), 0.0);
        ds.next();
        QVERIFY(!ds.eof());
        ds.next();
        QVERIFY(ds.eof());
        QCOMPARE(ds.recNo(), 2);
        QCOMPARE(ds.field(QStringLiteral("H_NAME")).asString(), QStringLiteral("Üç"));
        int seen = 0;
        for (ds.first(); !ds.eof(); ds.next()) ++seen;
        QCOMPARE(seen, 3);
        QVERIFY_THROWS_EXCEPTION(DbError, ds.field(QStringLiteral("NOPE")));
    }

    // Non-cached: post and delete write at once; the key column changes through :OLD_.
    void postWritesAtOnceWithOldKey()
    {
        Dataset ds;
        headStatements(ds);
        ds.open();
        QVERIFY(ds.locate(QStringLiteral("H_NO"), 3));
        ds.edit();
        ds.setValue(QStringLiteral("H_NO"), 20);
        ds.setValue(QStringLiteral("H_NAME"), QStringLiteral("Yirmi"));
        ds.setValue(QStringLiteral("H_DATE"), QStringLiteral("05.02.2026"));
        QCOMPARE(ds.field(QStringLiteral("H_NO")).oldValue(), QVariant(3));
        ds.post();
        QCOMPARE(ds.state(), Dataset::Browse);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TDS_HEAD WHERE H_NO = 20 AND H_NAME = 'Yirmi' "
                                      "AND H_DATE = '2026-02-05'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TDS_HEAD WHERE H_NO = 3")), 0);
        ds.append();
        ds.setValue(QStringLiteral("H_NO"), 9);
        ds.setValue(QStringLiteral("H_NAME"), QStringLiteral("Dokuz"));
        ds.post();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TDS_HEAD WHERE H_NO = 9")), 1);
        QVERIFY(ds.locate(QStringLiteral("H_NO"), 1));
        db.execScript(QStringLiteral("DELETE FROM TDS_LINE WHERE H_NO = 1"));
        ds.deleteRecord();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TDS_HEAD WHERE H_NO = 1")), 0);
        QCOMPARE(ds.recordCount(), 3);
    }

    // A modify that finds no row (someone else deleted it) fails instead of reporting success.
    void postOfVanishedRowFailsAndStaysInEdit()
    {
        Dataset ds;
        headStatements(ds);
        ds.open();
        ds.last();
        db.execScript(QStringLiteral("DELETE FROM TDS_HEAD WHERE H_NO = 3"));
        ds.edit();
        ds.setValue(QStringLiteral("H_NAME"), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
        QCOMPARE(ds.state(), Dataset::Edit);
        ds.cancel();
        QCOMPARE(ds.field(QStringLiteral("H_NAME")).asString(), QStringLiteral("Üç"));
    }
};

VELMORA_TEST_MAIN(TstDataset)
#include "tst_dataset.moc"
