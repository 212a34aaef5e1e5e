// The dataset on a real server: cursor and fields, writes through update statements,
// cached updates applied inside the caller's transaction, master-detail, search and filters.
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/ui/save_datasets.h"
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

    // Header and lines edited as cached updates and saved together in one transaction.
    void cachedUpdatesOfTwoDatasetsSaveInOneTransaction()
    {
        ScriptedUiScope ui;
        Dataset head, lines;
        headStatements(head);
        lineStatements(lines);
        head.setSql(QStringLiteral("SELECT H_NO, H_NAME, H_DATE, H_AMOUNT, H_ORG FROM TDS_HEAD WHERE H_NO = :H_NO"));
        head.setParam(QStringLiteral("H_NO"), 1);
        head.setCachedUpdates(true);
        lines.setCachedUpdates(true);
        lines.setMaster(&head);
        lines.onNewRecord = [&](Dataset &d) { d.setValue(QStringLiteral("H_NO"), head.value(QStringLiteral("H_NO"))); };
        head.open();
        lines.open();
        QCOMPARE(lines.recordCount(), 2);

        head.edit();
        head.setValue(QStringLiteral("H_AMOUNT"), 99.5);
        head.post();
        lines.first();
        lines.edit();
        lines.setValue(QStringLiteral("L_QTY"), 7);
        lines.post();
        lines.last();
        lines.deleteRecord();
        lines.append();
        lines.setValue(QStringLiteral("L_TEXT"), QStringLiteral("yeni"));
        lines.setValue(QStringLiteral("L_QTY"), 4);   // left in insert: the save posts it
        QVERIFY(head.updatesPending() && lines.updatesPending());
        // Nothing reached the server yet.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TDS_LINE WHERE H_NO = 1")), 2);

        bool historyInTransaction = false;
        QVERIFY(SaveCachedDatasets(db, {&head, &lines}, [&] { historyInTransaction = db.inTransaction(); }));
        QVERIFY(historyInTransaction);
        QVERIFY(!db.inTransaction());
        QVERIFY(ui->messages.isEmpty());
        QVERIFY(!head.updatesPending() && !lines.updatesPending());
        QCOMPARE(db.exec(QStringLiteral("SELECT H_AMOUNT FROM TDS_HEAD WHERE H_NO = 1")).value(0, 0).toDouble(), 99.5);
        QCOMPARE(db.exec(QStringLiteral("SELECT string_agg(L_TEXT || L_QTY, ',' ORDER BY L_ID) FROM TDS_LINE "
                                        "WHERE H_NO = 1")).value(0, 0).toString(),
                 QStringLiteral("a7,yeni4"));
        // The key the server gave the new line came back into the row.
        QVERIFY(lines.locate(QStringLiteral("L_TEXT"), QStringLiteral("yeni")));
        QVERIFY(lines.field(QStringLiteral("L_ID")).asInteger() > 3);
        QCOMPARE(lines.rowStatus(lines.recNo()), Dataset::RowStatus::Unmodified);
    }

    // A failing apply rolls everything back, keeps both caches, and a retry after the fix saves.
    void failedSaveKeepsCachesAndRetrySucceeds()
    {
        ScriptedUiScope ui;
        Dataset head, lines;
        headStatements(head);
        lineStatements(lines);
        head.setCachedUpdates(true);
        lines.setCachedUpdates(true);
        lines.setParam(QStringLiteral("H_NO"), 2);
        head.open();
        lines.open();
        QVERIFY(head.locate(QStringLiteral("H_NO"), 2));
        head.edit();
        head.setValue(QStringLiteral("H_NAME"), QStringLiteral("İki yeni"));
        head.post();
        lines.append();
        lines.setValue(QStringLiteral("H_NO"), 2);
        lines.setValue(QStringLiteral("L_TEXT"), QStringLiteral("d"));
        lines.setValue(QStringLiteral("L_QTY"), 0);   // the CHECK constraint refuses it
        lines.post();

        QVERIFY(!SaveCachedDatasets(db, {&head, &lines}));
        QCOMPARE(ui->messages.size(), 1);
        QVERIFY(ui->lastText().startsWith(QStringLiteral("Hata:")));
        // The check rule's field is named; the rule's server name stays out of the message.
        QVERIFY2(ui->lastText().contains(QStringLiteral("'L_QTY' alanının değeri geçerli değil.")), qPrintable(ui->lastText()));
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.exec(QStringLiteral("SELECT H_NAME FROM TDS_HEAD WHERE H_NO = 2")).value(0, 0).toString(),
                 QStringLiteral("İki"));
        QVERIFY(head.updatesPending() && lines.updatesPending());
        QCOMPARE(head.field(QStringLiteral("H_NAME")).oldValue().toString(), QStringLiteral("İki"));

        lines.last();
        lines.edit();
        lines.setValue(QStringLiteral("L_QTY"), 5);
        lines.post();
        QVERIFY(SaveCachedDatasets(db, {&head, &lines}));
        QCOMPARE(db.exec(QStringLiteral("SELECT H_NAME FROM TDS_HEAD WHERE H_NO = 2")).value(0, 0).toString(),
                 QStringLiteral("İki yeni"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TDS_LINE WHERE H_NO = 2 AND L_QTY = 5")), 1);
    }

    // Deleting a header with its lines: the save deletes the details before their master.
    void saveDeletesDetailsBeforeMaster()
    {
        ScriptedUiScope ui;
        Dataset head, lines;
        headStatements(head);
        lineStatements(lines);
        head.setCachedUpdates(true);
        lines.setCachedUpdates(true);
        lines.setMaster(&head);
        head.open();
        lines.open();
        QCOMPARE(lines.recordCount(), 2);
        while (!lines.isEmpty()) lines.deleteRecord();
        head.deleteRecord();   // the master moves on; the detail keeps its pending deletions
        QVERIFY(lines.updatesPending());
        QVERIFY(SaveCachedDatasets(db, {&head, &lines}));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TDS_HEAD WHERE H_NO = 1")), 0);
        QCOMPARE(lines.recordCount(), 1);   // now showing the lines of the new current header
        QCOMPARE(lines.value(QStringLiteral("L_TEXT")).toString(), QStringLiteral("c"));
    }

    void cancelUpdatesRestoresRowsAsRead()
    {
        Dataset ds;
        headStatements(ds);
        ds.setCachedUpdates(true);
        ds.open();
        ds.edit();
        ds.setValue(QStringLiteral("H_NAME"), QStringLiteral("x"));
        ds.post();
        ds.next();
        ds.deleteRecord();
        ds.append();
        ds.setValue(QStringLiteral("H_NO"), 50);
        ds.setValue(QStringLiteral("H_NAME"), QStringLiteral("y"));
        ds.post();
        QCOMPARE(ds.recordCount(), 3);
        ds.cancelUpdates();
        QVERIFY(!ds.updatesPending());
        QStringList names;
        for (ds.first(); !ds.eof(); ds.next()) names << ds.field(QStringLiteral("H_NAME")).asString();
        QCOMPARE(names, (QStringList{"Bir", "İki", "Üç"}));
    }

    // The detail reopens with the master's key when the master moves, not when it only posts.
    void detailFollowsMaster()
    {
        Dataset head, lines;
        headStatements(head);
        lineStatements(lines);
        lines.setMaster(&head);
        head.open();
        lines.open();
        QCOMPARE(lines.recordCount(), 2);
        int opens = 0;
        lines.afterOpen = [&](Dataset &) { ++opens; };
        head.next();
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(lines.field(QStringLiteral("L_TEXT")).asString(), QStringLiteral("c"));
        head.edit();
        head.setValue(QStringLiteral("H_NAME"), QStringLiteral("İki!"));
        head.post();
        QCOMPARE(opens, 1);
        head.next();
        QVERIFY(lines.isEmpty());
        head.close();
        QVERIFY(lines.isActive() && lines.isEmpty());
        QCOMPARE(opens, 3);
    }

    // Events: defaults and onNewRecord, a refusing beforePost, required fields, post errors.
    void eventsAndRefusals()
    {
        Dataset ds;
        headStatements(ds);
        ds.addField(QStringLiteral("H_ORG"), QMetaType::Int).setDefaultValue(2);
        ds.addField(QStringLiteral("H_NAME"), QMetaType::QString).setRequired(true).setDisplayLabel(QStringLiteral("Ad"));
        QStringList log;
        ds.onNewRecord = [&](Dataset &d) { log << QStringLiteral("new:%1").arg(d.field(QStringLiteral("H_ORG")).asInteger()); };
        ds.beforePost = [&](Dataset &d) {
            if (d.field(QStringLiteral("H_NO")).asInteger() > 100) throw DbError(QStringLiteral("Numara çok büyük"));
        };
        ds.afterPost = [&](Dataset &) { log << QStringLiteral("posted"); };
        ds.onPostError = [&](Dataset &, const DbError &e) {
            log << QStringLiteral("error:") + e.sqlState();
            return Dataset::PostErrorAction::Fail;
        };
        ds.open();
        ds.append();
        QVERIFY(!ds.isModified());
        ds.setValue(QStringLiteral("H_NO"), 101);
        try { ds.post(); QFAIL("beforePost did not refuse"); } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("Numara çok büyük"));
        }
        ds.setValue(QStringLiteral("H_NO"), 1);
        try { ds.post(); QFAIL("required field accepted"); } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("'Ad' alanı boş bırakılamaz."));
        }
        ds.setValue(QStringLiteral("H_NAME"), QStringLiteral("Kopya"));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());   // duplicate key
        QCOMPARE(ds.state(), Dataset::Insert);
        ds.setValue(QStringLiteral("H_NO"), 4);
        ds.post();
        QCOMPARE(log, (QStringList{"new:2", "error:23505", "posted"}));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setValue(QStringLiteral("H_NO"), 5));   // not editing
        ds.edit();
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setValue(QStringLiteral("H_NO"), QStringLiteral("dört")));
        ds.cancel();
        // An untouched new row is dropped when the cursor moves.
        const int rows = ds.recordCount();
        ds.append();
        ds.first();
        QCOMPARE(ds.recordCount(), rows);
    }

    // An update statement naming a parameter that is neither field nor parameter is refused.
    void unknownUpdateParameterIsRefused()
    {
        Dataset ds;
        headStatements(ds);
        ds.setModifySql(QStringLiteral("UPDATE TDS_HEAD SET H_NAME = :H_NAMEX WHERE H_NO = :OLD_H_NO"));
        ds.open();
        ds.edit();
        ds.setValue(QStringLiteral("H_NAME"), QStringLiteral("z"));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
        QCOMPARE(db.exec(QStringLiteral("SELECT H_NAME FROM TDS_HEAD WHERE H_NO = 1")).value(0, 0).toString(),
                 QStringLiteral("Bir"));
    }

    // The same reads whether the derived values are worked out as the rows open or on a
    // row's first read.
    void locateFilterCalculatedAndLookupFields_data()
    {
        QTest::addColumn<bool>("onRead");
        QTest::newRow("calculated as the rows open") << false;
        QTest::newRow("calculated on first read") << true;
    }
    void locateFilterCalculatedAndLookupFields()
    {
        QFETCH(bool, onRead);
        ValueLists::instance().put(QStringLiteral("cxTstOrg"),
                                   ValueLists::pairs({{1, QStringLiteral("Otomotiv")}, {2, QStringLiteral("Otobüs")}}));
        Dataset lines;
        lines.setSql(QStringLiteral("SELECT H_NO, count(*)::integer AS N FROM TDS_LINE GROUP BY H_NO"));
        lines.open();
        Dataset ds;
        headStatements(ds);
        ds.addCalculatedField(QStringLiteral("TWICE"), QMetaType::Double);
        ds.addLookupField(QStringLiteral("ORG_AD"), QStringLiteral("H_ORG"), QStringLiteral("cxTstOrg"));
        ds.addLookupField(QStringLiteral("LINES"), QStringLiteral("H_NO"), &lines, QStringLiteral("H_NO"),
                          QStringLiteral("N"));
        ds.onCalcFields = [](Dataset &d) {
            if (!d.field(QStringLiteral("H_AMOUNT")).isNull())
                d.setValue(QStringLiteral("TWICE"), d.field(QStringLiteral("H_AMOUNT")).asFloat() * 2);
        };
        ds.setCalcOnRead(onRead);
        ds.open();
        QCOMPARE(ds.value(QStringLiteral("TWICE")).toDouble(), 2469.0);
        QCOMPARE(ds.value(QStringLiteral("ORG_AD")).toString(), QStringLiteral("Otomotiv"));
        QCOMPARE(ds.value(QStringLiteral("LINES")).toInt(), 2);

        QVERIFY(ds.locate(QStringLiteral("H_NAME"), QStringLiteral("iki"), Dataset::CaseInsensitive));
        QCOMPARE(ds.value(QStringLiteral("H_NO")).toInt(), 2);
        QVERIFY(ds.locate(QStringLiteral("H_NAME"), QStringLiteral("ü"), Dataset::CaseInsensitive | Dataset::PartialKey));
        QCOMPARE(ds.value(QStringLiteral("H_NO")).toInt(), 3);
        QVERIFY(!ds.locate(QStringLiteral("H_NAME"), QStringLiteral("iki")));
        QCOMPARE(ds.value(QStringLiteral("H_NO")).toInt(), 3);   // a failed locate does not move
        QVERIFY(ds.locate(QStringLiteral("H_ORG;H_NAME"), QVariantList{1, QStringLiteral("Bir")}));
        QCOMPARE(ds.lookup(QStringLiteral("H_NO"), 3, QStringLiteral("H_NAME")).toString(), QStringLiteral("Üç"));

        ds.edit();   // the calculated and lookup fields follow the edit buffer
        ds.setValue(QStringLiteral("H_AMOUNT"), 1.5);
        ds.setValue(QStringLiteral("H_ORG"), 2);
        QCOMPARE(ds.value(QStringLiteral("TWICE")).toDouble(), 3.0);
        QCOMPARE(ds.value(QStringLiteral("ORG_AD")).toString(), QStringLiteral("Otobüs"));
        ds.cancel();

        ds.setFilter(Dataset::fieldEquals(QStringLiteral("H_ORG"), 1));
        QCOMPARE(ds.recordCount(), 2);
        ds.setFilter(Dataset::anyOf({Dataset::fieldIn(QStringLiteral("H_NO"), {2, 3}),
                                     [](const Dataset &d) { return d.field(QStringLiteral("H_AMOUNT")).asFloat() > 1000; }}));
        QCOMPARE(ds.recordCount(), 3);
        ds.setFilter([](const Dataset &d) { return d.field(QStringLiteral("H_DATE")).isNull(); });
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.value(QStringLiteral("H_NAME")).toString(), QStringLiteral("İki"));
        ds.clearFilter();
        QCOMPARE(ds.recordCount(), 3);
        // A filter over a calculated field reads every row's value.
        ds.setFilter([](const Dataset &d) { return d.field(QStringLiteral("TWICE")).asFloat() < 0; });
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.value(QStringLiteral("H_NO")).toInt(), 3);
        ds.clearFilter();
        QCOMPARE(ds.rowValue(1, QStringLiteral("LINES")).toInt(), 1);
        QVERIFY(ds.rowValue(1, QStringLiteral("TWICE")).isNull());
    }

    // Left to a row's first read, the calculation runs once for each row that is read and
    // never for the others; a reopen calculates afresh, and a calculation that fails is
    // reported on that read and leaves the row's values empty.
    void calculatedOnFirstReadOnly()
    {
        Dataset ds;
        ds.setSql(QStringLiteral("SELECT g AS N FROM generate_series(1, 1000) g"));
        ds.addCalculatedField(QStringLiteral("SQUARE"), QMetaType::Int);
        int runs = 0, factor = 1;
        ds.onCalcFields = [&](Dataset &d) {
            ++runs;
            const int n = d.field(QStringLiteral("N")).asInteger();
            if (n == 13) throw DbError(QStringLiteral("on üç"));
            d.setValue(QStringLiteral("SQUARE"), n * n * factor);
        };
        ds.setCalcOnRead(true);
        ds.open();
        QCOMPARE(runs, 0);
        QCOMPARE(ds.value(QStringLiteral("SQUARE")).toInt(), 1);
        QCOMPARE(ds.rowValue(499, QStringLiteral("SQUARE")).toInt(), 250000);
        QCOMPARE(ds.rowValue(499, QStringLiteral("SQUARE")).toInt(), 250000);
        QCOMPARE(runs, 2);
        bool failed = false;
        try {
            ds.rowValue(12, QStringLiteral("SQUARE"));
        } catch (const DbError &e) {
            failed = e.message().contains(QStringLiteral("on üç"));
        }
        QVERIFY(failed);
        QVERIFY(ds.rowValue(12, QStringLiteral("SQUARE")).isNull());
        QCOMPARE(runs, 3);
        factor = 2;
        ds.close();
        ds.open();
        QCOMPARE(ds.rowValue(499, QStringLiteral("SQUARE")).toInt(), 500000);
        QCOMPARE(runs, 4);
    }

    // Long lists stream row by row without being kept.
    void forEachRowStreams()
    {
        Dataset ds;
        ds.setSql(QStringLiteral("SELECT g AS N, 'x' || g AS T FROM generate_series(1, :MAX) g"));
        ds.setParam(QStringLiteral("MAX"), 5000);
        qlonglong sum = 0;
        int rows = 0;
        ds.forEachRow([&](const Dataset &d) {
            sum += d.field(QStringLiteral("N")).asInteger();
            return ++rows < 4000;
        });
        QCOMPARE(rows, 4000);
        QCOMPARE(sum, 4000LL * 4001 / 2);
        QVERIFY(!ds.isActive());
        ds.describeFields();
        QCOMPARE(ds.fieldNames(), (QStringList{"N", "T"}));
        QCOMPARE(ds.field(QStringLiteral("N")).type(), QMetaType::Int);
    }

    // Inserted, deleted and cancelled rows keep the load order and the filtered view in step,
    // with and without a filter and with cached updates cancelled or committed.
    void rowListsFollowInsertsAndDeletes_data()
    {
        QTest::addColumn<bool>("filtered");   // H_ORG = 1 shows Bir and Üç
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("steps");   // i<row>:<name> insert before, a:<name> append, c cancel the new row,
                                              // d<row> delete, x cancel updates, k apply and commit
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("all");   // after clearing the filter
        QTest::newRow("new row cancelled") << false << false << "a:Dört c" << QStringList{"Bir", "İki", "Üç"}
                                           << QStringList{"Bir", "İki", "Üç"};
        QTest::newRow("insert and delete") << false << false << "i1:Dört d2" << QStringList{"Bir", "Dört", "Üç"}
                                           << QStringList{"Bir", "Dört", "Üç"};
        QTest::newRow("filtered insert and delete") << true << false << "i1:Dört d0" << QStringList{"Dört", "Üç"}
                                                    << QStringList{"İki", "Dört", "Üç"};
        QTest::newRow("filtered cancel") << true << false << "i0:Dört c d1" << QStringList{"Bir"}
                                         << QStringList{"Bir", "İki"};
        QTest::newRow("cached, cancelled") << false << true << "d0 i1:Dört a:Beş x" << QStringList{"Bir", "İki", "Üç"}
                                           << QStringList{"Bir", "İki", "Üç"};
        QTest::newRow("filtered, cached, cancelled") << true << true << "d1 a:Beş x" << QStringList{"Bir", "Üç"}
                                                     << QStringList{"Bir", "İki", "Üç"};
        QTest::newRow("cached, committed") << false << true << "d0 a:Beş k" << QStringList{"İki", "Üç", "Beş"}
                                           << QStringList{"İki", "Üç", "Beş"};
    }
    void rowListsFollowInsertsAndDeletes()
    {
        QFETCH(bool, filtered);
        QFETCH(bool, cached);
        QFETCH(QString, steps);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, all);
        db.execScript(QStringLiteral("DELETE FROM TDS_LINE"));
        Dataset ds;
        headStatements(ds);
        ds.setCachedUpdates(cached);
        ds.open();
        if (filtered) ds.setFilter(Dataset::fieldEquals(QStringLiteral("H_ORG"), 1));
        int next = 10;
        auto startRow = [&](const QString &name) {
            ds.setValue(QStringLiteral("H_NO"), next++);
            ds.setValue(QStringLiteral("H_NAME"), name);
            ds.setValue(QStringLiteral("H_ORG"), 2);
        };
        for (const QString &step : steps.split(u' ')) {
            if (step != u'c' && ds.isEditing()) ds.post();   // a new row is posted by the next step
            if (step.startsWith(u'i')) {
                ds.setRecNo(step.mid(1, step.indexOf(u':') - 1).toInt());
                ds.insert();
                startRow(step.mid(step.indexOf(u':') + 1));
            } else if (step.startsWith(u'a')) {
                ds.append();
                startRow(step.mid(2));
            } else if (step == u'c') {
                ds.cancel();
            } else if (step.startsWith(u'd')) {
                ds.setRecNo(step.mid(1).toInt());
                ds.deleteRecord();
            } else if (step == u'x') {
                ds.cancelUpdates();
            } else if (step == u'k') {
                ds.applyUpdates();
                ds.commitUpdates();
            }
        }
        if (ds.isEditing()) ds.post();
        auto names = [&] {
            QStringList l;
            for (int r = 0; r < ds.recordCount(); ++r) l << ds.rowValue(r, QStringLiteral("H_NAME")).toString();
            return l;
        };
        QCOMPARE(names(), shown);
        QVERIFY(!ds.isEditing());
        ds.clearFilter();
        QCOMPARE(names(), all);
        QVERIFY(!ds.updatesPending());
        // The server holds the rows shown, or, after a cancel, the rows as they were.
        QStringList onServer;
        const PgResult r = db.exec(QStringLiteral("SELECT H_NAME FROM TDS_HEAD"));
        for (int i = 0; i < r.rowCount(); ++i) onServer << r.value(i, 0).toString();
        onServer.sort();
        all.sort();
        QCOMPARE(onServer, all);
    }
};

VELMORA_TEST_MAIN(TstDataset)
#include "tst_dataset.moc"
