// The statement helpers on the main connection, the IN-list builders and the search helper.
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/db/sql_search.h"
#include "core/dm/data_module.h"
#include "core/ui/check_combo.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

// Runs the SQL helpers against a real PostgreSQL schema and compares returned values, generated
// SQL text and matched rows with fixed expectations. Setup opens one connection, registers it as
// the main one and fills a four-row city table, which the helpers then reach without being handed
// a connection. Tests ending in _data feed rows to the test of the same base name. The table is
// shared by the slots, so expected counts and ids depend on its four rows staying as inserted; the
// one test that updates it rolls back.
class TstQueryHelpers : public QObject {
    Q_OBJECT
    PgConnection db;

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: the connection must be open before the script runs, and it is
        // registered so that helpers without a connection argument have one to use.
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        // The names cover the four Turkish i letters plus Ç, and row 3's note holds an apostrophe.
        // Rows 1 and 4 have null notes, which the default-value and rollback tests need.
        db.execScript(QStringLiteral(
            "CREATE TABLE TQH_CITY (C_ID integer PRIMARY KEY, C_NAME varchar(30), C_NOTE varchar(30));"
            "INSERT INTO TQH_CITY VALUES (1, 'İSTANBUL', NULL), (2, 'Iğdır', 'doğu'), (3, 'Çanakkale', 'O''Neil'),"
            "  (4, 'ısparta', NULL)"));
    }
    // The registered pointer refers to a member of this object, so it is cleared before the object
    // goes away and leaves it dangling.
    void cleanupTestCase() { SetMainConnection(nullptr); }

    void selectValueAndRow()
    {
        QCOMPARE(SelectValue(QStringLiteral("SELECT C_NAME FROM TQH_CITY WHERE C_ID = :ID"), {{"ID", 3}}, QStringLiteral("-")),
                 QVariant(QStringLiteral("Çanakkale")));
        // no row, and a null first column: the default
        QCOMPARE(SelectValue(QStringLiteral("SELECT C_NAME FROM TQH_CITY WHERE C_ID = :ID"), {{"ID", 99}}, -1), QVariant(-1));
        // Row 1 exists but its note is null, so the result is the same -1 as for a row that is not
        // there; a caller can't tell the two apart.
        QCOMPARE(SelectValue(QStringLiteral("SELECT C_NOTE FROM TQH_CITY WHERE C_ID = :ID"), {{"ID", 1}}, -1), QVariant(-1));
        // values by name; one the statement lacks is ignored, a missing one refused
        QCOMPARE(SelectValue(QStringLiteral("SELECT count(*) FROM TQH_CITY WHERE C_ID >= :A AND C_ID <= :B"),
                             {{"b", 3}, {"A", 2}, {"Z", 9}}, 0)
                     .toInt(),
                 2);
        // Leaving out B raises DbError instead of running the comparison with a null, which would
        // quietly count 0 rows.
        QVERIFY_THROWS_EXCEPTION(
            DbError, SelectValue(QStringLiteral("SELECT count(*) FROM TQH_CITY WHERE C_ID >= :A AND C_ID <= :B"), {{"A", 2}}, 0));
        const QVariantList row =
            SelectRow(QStringLiteral("SELECT C_ID, C_NAME, C_NOTE FROM TQH_CITY WHERE C_ID = :A"), {{"A", 2}});
        QCOMPARE(row, (QVariantList{2, QStringLiteral("Iğdır"), QStringLiteral("doğu")}));
        // Without a matching row the list still has one null per selected column, so callers may
        // index it but must test for null to detect a miss.
        const QVariantList none = SelectRow(QStringLiteral("SELECT C_ID, C_NAME FROM TQH_CITY WHERE C_ID = :A"), {{"A", 0}});
        QCOMPARE(none.size(), 2);
        QVERIFY(none[0].isNull() && none[1].isNull());
    }

    void execSqlRunsInCallersTransaction()
    {
        db.begin();
        // The update is visible to the next select on the same connection and gone after the
        // rollback, so ExecSql must not commit by itself; the caller owns the transaction.
        ExecSql(QStringLiteral("UPDATE TQH_CITY SET C_NOTE = :N WHERE C_ID = :ID"), {{"N", QStringLiteral("kuzey")}, {"ID", 4}});
        QCOMPARE(SelectValue(QStringLiteral("SELECT C_NOTE FROM TQH_CITY WHERE C_ID = 4"), {}, {}).toString(),
                 QStringLiteral("kuzey"));
        db.rollback();
        QVERIFY(SelectValue(QStringLiteral("SELECT C_NOTE FROM TQH_CITY WHERE C_ID = 4"), {}, {}).isNull());
    }

    void bindingTypes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("serverType");
        QTest::newRow("short") << QVariant::fromValue<short>(7) << "integer";
        // The value decides the server type, not the C++ width: 42 fits in 32 bits and goes as
        // integer, while 5000000000 exceeds 2147483647 and needs bigint.
        QTest::newRow("64-bit small") << QVariant(qlonglong(42)) << "integer";
        QTest::newRow("64-bit large") << QVariant(qlonglong(5000000000LL)) << "bigint";
        QTest::newRow("float") << QVariant(1.5f) << "double precision";
        QTest::newRow("date") << QVariant(QDate(2026, 2, 1)) << "date";
        QTest::newRow("text") << QVariant(QStringLiteral("x")) << "text";
    }
    void bindingTypes()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, serverType);
        // The same value goes through both binding paths, the named value list here and
        // SetParamValue on a dataset below, and both must report the same server type.
        QCOMPARE(SelectValue(QStringLiteral("SELECT pg_typeof(:V)::text"), {{"V", value}}, {}).toString(), serverType);
        Dataset q;
        q.setSql(QStringLiteral("SELECT pg_typeof(:V)::text AS T"));
        SetParamValue(q, QStringLiteral("V"), value);
        q.open();
        QCOMPARE(q.value(QStringLiteral("T")).toString(), serverType);
    }

    void addSqlLineAndCondition()
    {
        Dataset q;
        q.setSql(QStringLiteral("SELECT C_ID FROM TQH_CITY\nWHERE 1=1\nORDER BY C_ID"));
        QCOMPARE(AddSqlLine(q, 5, QStringLiteral("-- beş")), 5);
        QCOMPARE(q.sql().split(u'\n'), (QStringList{"SELECT C_ID FROM TQH_CITY", "WHERE 1=1", "ORDER BY C_ID", "", "", " -- beş"}));
        QCOMPARE(AddSqlLine(q, -1, QStringLiteral("x")), 6);
        QCOMPARE(AddSqlLine(q, 6, QStringLiteral("y"), true), 6);
        QCOMPARE(q.sql().split(u'\n').value(6), QStringLiteral(" y"));

        // the search line of a list: rewritten in place, the value bound
        q.setSql(QStringLiteral("SELECT C_ID FROM TQH_CITY\nWHERE 1=1\n\nORDER BY C_ID"));
        // Index 2 is the blank line kept between WHERE and ORDER BY, so the condition lands where
        // the syntax allows it. BETWEEN 2 AND 3 finds two rows.
        AddSqlCondition(q, 2, QStringLiteral("AND C_ID BETWEEN :LO AND :HI"), true, {{"LO", 2}, {"HI", 3}});
        q.open();
        QCOMPARE(q.recordCount(), 2);
        // K occurs twice but is given once; with 3 it matches id 3 directly and id 2 through C_ID
        // + 1.
        AddSqlCondition(q, 2, QStringLiteral("AND (C_ID = :K OR C_ID + 1 = :K)"), true, {{"K", 3}});
        QCOMPARE(q.sql().split(u'\n').value(2), QStringLiteral(" AND (C_ID = :K OR C_ID + 1 = :K)"));
        q.open();
        QCOMPARE(q.recordCount(), 2);
        // LO was bound to 2 in the first condition and comes back here with 4; the row found shows
        // that the new value applies.
        AddSqlCondition(q, 2, QStringLiteral("AND C_ID = :LO"), true, {{"LO", 4}});
        q.open();
        QCOMPARE(q.value(QStringLiteral("C_ID")).toInt(), 4);
    }

    void listToSqlIn_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("unquoted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quoted") << QStringList{" A ", "B"} << false << "'A','B'";
        QTest::newRow("apostrophe doubled") << QStringList{"O'Neil", "x"} << false << "'O''Neil','x'";
        QTest::newRow("unquoted numbers") << QStringList{"1", " 22 ", "-3.5"} << true << "1,22,-3.5";
        // The unquoted flag is a request, not a promise: items that aren't numbers are still
        // quoted, so text with a closing bracket stays one string literal inside the list.
        QTest::newRow("unquoted non-number quoted") << QStringList{"1", "1) OR (1=1", "a'b"} << true
                                                    << "1,'1) OR (1=1','a''b'";
        // An empty list gives empty text, and IN () is a syntax error in PostgreSQL, so callers
        // must handle that case before building the statement.
        QTest::newRow("empty list") << QStringList{} << false << "";
    }
    void listToSqlIn()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, unquoted);
        QFETCH(QString, expected);
        QCOMPARE(ListToSqlIn(items, unquoted), expected);
    }

    void textToSqlInSkipsBlankLines()
    {
        QCOMPARE(TextToSqlIn(QStringLiteral("A1\r\n\r\n B2 \n"), false), QStringLiteral("'A1','B2'"));
        QCOMPARE(SelectValue(QStringLiteral("SELECT count(*) FROM TQH_CITY WHERE C_ID IN (") +
                                 TextToSqlIn(QStringLiteral("1\n3\n"), true) + u')', {}, 0).toInt(), 2);
    }

    void checkComboInLists()
    {
        ValueLists::instance().put(QStringLiteral("ccTstCins"), ValueLists::pairs({{QStringLiteral("OM"), QStringLiteral("Binek")},
                                                                                  {QStringLiteral("HT"), QStringLiteral("Hafif Ticari")},
                                                                                  {QStringLiteral("O'B"), QStringLiteral("Otobüs")}}));
        CheckCombo cc;
        cc.setValueList(QStringLiteral("ccTstCins"));
        QCOMPARE(cc.itemCount(), 3);
        // With nothing checked the plain builder adds no condition. The OrAll variant does the
        // same when its last argument is false, but lists the whole set of codes when it is true.
        QCOMPARE(CheckComboToInList(cc, QStringLiteral("ARAC_CINSI"), true, true), QString());
        QCOMPARE(CheckComboToInListOrAll(cc, QStringLiteral("ARAC_CINSI"), true, false), QString());
        QCOMPARE(CheckComboToInListOrAll(cc, QStringLiteral("ARAC_CINSI"), true, true),
                 QStringLiteral(" ARAC_CINSI in ('OM','HT','O''B')"));
        cc.setChecked(0, true);
        cc.setChecked(2, true);
        // The summary joins captions with semicolons, while the SQL below uses the codes, with the
        // apostrophe in O'B doubled.
        QCOMPARE(cc.summaryText(), QStringLiteral("Binek;Otobüs"));
        QCOMPARE(CheckComboToInList(cc, QStringLiteral("ARAC_CINSI"), true, true),
                 QStringLiteral(" AND ARAC_CINSI IN ('OM', 'O''B')"));
        QCOMPARE(CheckComboToInListOrAll(cc, QStringLiteral("ARAC_CINSI"), true, true),
                 QStringLiteral(" ARAC_CINSI in ('OM','O''B')"));

        CheckCombo nums;   // own items; unquoted numbers stay bare
        nums.addCheckItem(1, QStringLiteral("OM"));
        nums.addCheckItem(2, QStringLiteral("OB"));
        // Items are checked here by value, not by position: 2 selects the second item, whose index
        // is 1.
        nums.setCheckedValues({2});
        QCOMPARE(CheckComboToInList(nums, QStringLiteral("ORG_TIP"), false, false), QStringLiteral(" ORG_TIP IN (2)"));
    }

    void openQueryWithCaptions()
    {
        auto q = OpenQuery(QStringLiteral("SELECT C_ID, C_NAME FROM TQH_CITY WHERE C_ID > :A ORDER BY C_ID"), {{"A", 1}},
                           QStringList{QStringLiteral("No"), QStringLiteral("Şehir")});
        // The query comes back closed, yet its fields already exist and carry captions, assigned
        // in column order. The labels must survive the open() that follows.
        QVERIFY(!q->isActive());
        QCOMPARE(q->field(QStringLiteral("C_NAME")).displayLabel(), QStringLiteral("Şehir"));
        q->open();
        QCOMPARE(q->recordCount(), 3);
        QCOMPARE(q->field(QStringLiteral("C_ID")).displayLabel(), QStringLiteral("No"));
        int shown = 0;
        // The lambda captures a local by reference, so the viewer is reset at the end of the test;
        // a later call would otherwise write to a dead variable.
        SetQueryResultViewer([&](Dataset &d) { shown = d.recordCount(); });
        auto r = OpenQuery(QStringLiteral("SELECT * FROM TQH_CITY"));
        ShowQueryResult(*r);
        QCOMPARE(shown, 4);
        SetQueryResultViewer({});
    }

    void copyRecords()
    {
        Dataset src, dst;
        src.addField(QStringLiteral("ID"), QMetaType::Int);
        src.addField(QStringLiteral("INS_DATE"), QMetaType::QDate);
        src.addField(QStringLiteral("DATE"), QMetaType::QDate);
        src.addField(QStringLiteral("QTY"), QMetaType::QString);
        dst.addField(QStringLiteral("ID"), QMetaType::Int);
        dst.addField(QStringLiteral("INS_DATE"), QMetaType::QDate);
        dst.addField(QStringLiteral("DATE"), QMetaType::QDate);
        dst.addField(QStringLiteral("QTY"), QMetaType::Int);
        src.open();
        dst.open();
        for (int i = 1; i <= 2; ++i) {
            src.append();
            src.setValue(QStringLiteral("ID"), i);
            src.setValue(QStringLiteral("INS_DATE"), QDate(2026, 1, i));
            src.setValue(QStringLiteral("DATE"), QDate(2026, 2, i));
            src.setValue(QStringLiteral("QTY"), i == 1 ? QStringLiteral("5") : QStringLiteral("beş"));
            src.post();
        }
        // The semicolon list names fields to leave out, so ID and INS_DATE stay null in the two
        // appended records. Text 5 converts to the integer QTY, while beş does not.
        CopyRecords(src, dst, QStringLiteral("ID;INS_DATE"), false);
        QCOMPARE(dst.recordCount(), 2);
        dst.first();
        QVERIFY(dst.field(QStringLiteral("ID")).isNull() && dst.field(QStringLiteral("INS_DATE")).isNull());
        QCOMPARE(dst.field(QStringLiteral("DATE")).asDate(), QDate(2026, 2, 1));   // not taken for part of INS_DATE
        QCOMPARE(dst.field(QStringLiteral("QTY")).asInteger(), 5);
        dst.next();
        QVERIFY(dst.field(QStringLiteral("QTY")).isNull());   // the column that did not fit is skipped
        QCOMPARE(dst.field(QStringLiteral("DATE")).asDate(), QDate(2026, 2, 2));

        // With true, an existing record is overwritten instead of new ones being added. ID 1 can
        // come only from the first source record, as dst held null ids. The dataset is left in
        // Edit, so the caller has to post; the count stays 2.
        CopyRecords(src, dst, {}, true);
        QCOMPARE(dst.state(), Dataset::Edit);
        QCOMPARE(dst.field(QStringLiteral("ID")).asInteger(), 1);
        dst.post();
        QCOMPARE(dst.recordCount(), 2);
    }

    void serverDate()
    {
        const QDateTime d = ServerNow();
        // Server and client clocks may differ a little, so a gap of under two minutes in either
        // direction is accepted.
        QVERIFY(qAbs(d.secsTo(QDateTime::currentDateTime())) < 120);
    }

    // Turkish case rules on both sides; accents optionally ignored; only listed columns.
    void searchCondition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("accents");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("dotted capital İ") << "istanbul" << int(SearchKind::Contains) << false << QList<int>{1};
        QTest::newRow("dotless capital I") << "ığ" << int(SearchKind::StartsWith) << false << QList<int>{2};
        QTest::newRow("dotless lower ı") << "ISPARTA" << int(SearchKind::Equals) << false << QList<int>{4};
        QTest::newRow("accents ignored") << "canak" << int(SearchKind::Contains) << true << QList<int>{3};
        QTest::newRow("accents kept") << "canak" << int(SearchKind::Contains) << false << QList<int>{};
        QTest::newRow("quote in value") << "o'n" << int(SearchKind::Contains) << false << QList<int>{3};
        // the user's wildcards are letters like any other ("ığd" would match "ı_d", anything "%")
        QTest::newRow("underscore taken literally") << "ı_d" << int(SearchKind::StartsWith) << false << QList<int>{};
        QTest::newRow("percent taken literally") << "%" << int(SearchKind::Contains) << true << QList<int>{};
    }
    void searchCondition()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(bool, accents);
        QFETCH(QList<int>, ids);
        const QStringList allowed{QStringLiteral("C_NAME"), QStringLiteral("COALESCE(C_NOTE, '')")};
        // Text with an apostrophe is searched in the note column, where O'Neil is. The allowed
        // list may hold whole expressions, and the column must be passed as listed.
        const QString col = text.contains(u'\'') ? allowed[1] : allowed[0];
        Dataset q;
        // The condition carries just the parameter name, while the text is bound separately
        // through SearchPattern; both calls must get the same kind to fit together.
        q.setSql(QStringLiteral("SELECT C_ID FROM TQH_CITY WHERE ") +
                 SearchCondition(col, SearchKind(kind), QStringLiteral("ARANAN"), allowed, accents) +
                 QStringLiteral(" ORDER BY C_ID"));
        q.setParam(QStringLiteral("ARANAN"), SearchPattern(text, SearchKind(kind)));
        q.open();
        QList<int> got;
        for (q.first(); !q.eof(); q.next()) got << q.value(QStringLiteral("C_ID")).toInt();
        QCOMPARE(got, ids);
    }

    void searchConditionRefusesUnlistedColumns()
    {
        // The column is spliced into the SQL and can't be bound, so one that isn't in the list is
        // refused. In the second call the column is listed, so the error comes from the parameter
        // name.
        QVERIFY_THROWS_EXCEPTION(DbError, SearchCondition(QStringLiteral("C_NAME) OR (1=1"), SearchKind::Contains,
                                                          QStringLiteral("P"), {QStringLiteral("C_NAME")}));
        QVERIFY_THROWS_EXCEPTION(DbError, SearchCondition(QStringLiteral("C_NAME"), SearchKind::Contains,
                                                          QStringLiteral("P; DROP"), {QStringLiteral("C_NAME")}));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its generated moc code is included here, after
// the class; without it the program would not link.
VELMORA_TEST_MAIN(TstQueryHelpers)
#include "tst_query_helpers.moc"
