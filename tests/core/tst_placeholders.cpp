// Placeholder parsing of statements: what is a :NAME parameter and what only looks like one,
// and the binding of their values by name.
#include "core/db/pg_connection.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

// Two table-driven tests cover the way of a statement to the server. The first works on text
// alone: parseStatement() replaces each placeholder by a numbered $n and lists the names in the
// order of their numbers. The second runs statements on a real connection and compares either the
// first value or the text of the refusal, counting what was sent on the way.
class TstPlaceholders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("plain") << "SELECT * FROM T WHERE A = :A AND B=:B_2"
                               << "SELECT * FROM T WHERE A = $1 AND B=$2" << QStringList{"A", "B_2"};
        // A repeated name shares one number whatever its case: :D and :d both become $1, and :E is
        // next with $2.
        QTest::newRow("repeated, any case") << "WHERE (:D IS NULL OR X = :d) AND Y = :E"
                                            << "WHERE ($1 IS NULL OR X = $1) AND Y = $2" << QStringList{"D", "E"};
        // The doubled quote doesn't end the literal, so :Y still belongs to it and only :Z is a
        // parameter.
        QTest::newRow("literal with :X and ''") << "SELECT 'a:X', 'it''s :Y', :Z"
                                                << "SELECT 'a:X', 'it''s :Y', $1" << QStringList{"Z"};
        // Without the C++ escapes the literal is E'\' :N'. The backslash keeps the second quote
        // inside the literal, which ends only after :N.
        QTest::newRow("escape string") << "SELECT E'\\' :N', :M" << "SELECT E'\\' :N', $1" << QStringList{"M"};
        QTest::newRow("line comment") << "SELECT 1 -- :C\nWHERE A = :A" << "SELECT 1 -- :C\nWHERE A = $1"
                                      << QStringList{"A"};
        QTest::newRow("block comment") << "SELECT /* :C\n :D */ :A" << "SELECT /* :C\n :D */ $1" << QStringList{"A"};
        // A double colon is a cast. In :A::integer the name ends before it, and X::text has no
        // parameter at all.
        QTest::newRow("casts") << "SELECT :A::integer, X::text, :B ::date" << "SELECT $1::integer, X::text, $2 ::date"
                               << QStringList{"A", "B"};
        // In := the colon is followed by no name, so it stays as it is.
        QTest::newRow("named argument :=") << "SELECT * FROM SP_X(A := :A, B => :B)"
                                           << "SELECT * FROM SP_X(A := $1, B => $2)" << QStringList{"A", "B"};
        // Text between two equal dollar tags is a literal, and the whole statement passes through
        // unchanged.
        QTest::newRow("dollar body") << "CREATE FUNCTION F() RETURNS int AS $body$ SELECT :NOT_A_PARAM $body$ LANGUAGE sql"
                                     << "CREATE FUNCTION F() RETURNS int AS $body$ SELECT :NOT_A_PARAM $body$ LANGUAGE sql"
                                     << QStringList{};
        QTest::newRow("quoted identifier") << "SELECT \":Q\" FROM T WHERE A = :A" << "SELECT \":Q\" FROM T WHERE A = $1"
                                           << QStringList{"A"};
        // Names may hold letters beyond ASCII, so a scan for A to Z would cut :ŞUBE_KODU short.
        QTest::newRow("Turkish letters") << "WHERE ŞUBE = :ŞUBE_KODU AND İL = :İL" << "WHERE ŞUBE = $1 AND İL = $2"
                                         << QStringList{"ŞUBE_KODU", "İL"};
        // A digit can't begin a name, so the :2 of the slice is left alone.
        QTest::newRow("time literal and slice") << "SELECT '12:30', A[1:2] FROM T WHERE B = :B"
                                                << "SELECT '12:30', A[1:2] FROM T WHERE B = $1" << QStringList{"B"};
        QTest::newRow("lone colon at end") << "SELECT :" << "SELECT :" << QStringList{};
        // Incomplete text is passed on without an error from the parser, and what follows the open
        // quote counts as literal.
        QTest::newRow("unterminated literal") << "SELECT 'abc :X" << "SELECT 'abc :X" << QStringList{};
    }
    void parse()
    {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        const ParsedStatement ps = parseStatement(sql);
        QCOMPARE(ps.text, text);
        QStringList upper;
        // Only the order and spelling of the names matter here, so the comparison doesn't depend
        // on the case the parser keeps.
        for (const QString &n : ps.names) upper << n.toUpper();
        QCOMPARE(upper, names);
    }

    // Every placeholder needs a value, given by name in any case; a missing one is refused with
    // its name before the statement is sent, and names the statement lacks are ignored.
    void binding_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("result");   // the first value, or the refusal
        const QString refused = QStringLiteral("Sorgu parametresinin değeri verilmedi: ");
        QTest::newRow("all given") << "SELECT :A::int + :B::int" << QVariantMap{{"A", 1}, {"B", 2}} << "3";
        QTest::newRow("missing") << "SELECT :A::int + :B::int" << QVariantMap{{"A", 1}} << refused + ":B";
        // The refusal lists the missing names together, in the order of the statement.
        QTest::newRow("two missing") << "SELECT :A::int + :B::int + :C::int" << QVariantMap{{"B", 1}} << refused + ":A, :C";
        QTest::newRow("none given") << "SELECT :A::text" << QVariantMap{} << refused + ":A";
        QTest::newRow("extra ignored") << "SELECT :A::int" << QVariantMap{{"A", 1}, {"Z", 5}} << "1";
        // One value given as "a" serves both spellings: 2 + 2 = 4.
        QTest::newRow("repeated, other case") << "SELECT :A::int + :a::int" << QVariantMap{{"a", 2}} << "4";
        // A null that is given counts as a value, unlike a missing entry. It reaches the server,
        // where COALESCE replaces it.
        QTest::newRow("explicit null") << "SELECT COALESCE(:A::text, 'boş')" << QVariantMap{{"A", QVariant()}} << "boş";
        QTest::newRow("inside quotes") << "SELECT ':B ' || :A::text" << QVariantMap{{"A", 1}} << ":B 1";
        QTest::newRow("quoted identifier") << "SELECT :A::text AS \":B\"" << QVariantMap{{"A", "x"}} << "x";
        QTest::newRow("line comment") << "SELECT :A::int -- and :B\n" << QVariantMap{{"A", 7}} << "7";
        QTest::newRow("block comment") << "SELECT /* :B */ :A::int" << QVariantMap{{"A", 8}} << "8";
        QTest::newRow("casts only") << "SELECT 5::int::text" << QVariantMap{} << "5";
        QTest::newRow("cast of a missing one") << "SELECT :A::int, :B::date" << QVariantMap{{"A", 1}} << refused + ":B";
        QTest::newRow("dollar body") << "SELECT $$ :B $$ || :A::text" << QVariantMap{{"A", 1}} << " :B 1";
    }
    void binding()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, result);
        PgConnection c;
        c.open(TestDatabase::instance().adminSettings());
        int sent = 0;
        // Set after open(), so statements the connection may send while opening are not counted.
        c.onStatement = [&](const QString &) { ++sent; };
        QString got;
        try {
            got = c.exec(sql, params).value(0, 0).toString();
        } catch (const DbError &e) {
            // A refusal from the connection and an error from the server both end up here, and the
            // exact text tells them apart.
            got = e.message();
        }
        QCOMPARE(got, result);
        // A refused statement must not reach the server, and an accepted one must be sent exactly
        // once.
        QCOMPARE(sent, result.startsWith(QStringLiteral("Sorgu parametresinin")) ? 0 : 1);
        // The streaming reads keep the same rule.
        if (sent == 0)
            QVERIFY_THROWS_EXCEPTION(
                DbError, c.forEachRow(
                             sql, params, [](const QVector<ColumnInfo> &) {}, [](const QVariantList &) { return true; }));
    }
};

VELMORA_TEST_MAIN(TstPlaceholders)
#include "tst_placeholders.moc"
