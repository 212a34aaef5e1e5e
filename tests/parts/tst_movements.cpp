// The movement records' rules on the server: counter numbers, one account movement per
// document, warehouse "100", month and year from the date; the removal of one document's
// movements, whole or not at all.
#include "tests/parts/parts_fixture.h"
#include "tests/support/test_main.h"

using namespace Qt::StringLiterals;

// Checks rules that the database keeps by itself, so it works with plain SQL on its own connection
// and opens no window. Each test starts with the three movement tables empty and the account
// counter at 70. Inserts are then judged by what the stored row holds, and the removal of a
// document by what is left in all three tables.
class TstMovements : public QObject {
    Q_OBJECT
    PgConnection db;

    // The first column of the first row as text; the checks join several columns with "/" so that
    // one comparison covers them.
    QString one(const QString &sql) { return db.exec(sql).value(0, 0).toString(); }
    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }

private Q_SLOTS:
    void initTestCase() { db.open(PartsDbSettings()); }
    // The fixed counter value makes the numbers of the account movements predictable: the first
    // one gets 70.
    void init()
    {
        db.execScript(u"DELETE FROM CARIHRK; DELETE FROM DEPOHRK; DELETE FROM STOKHRK; UPDATE NEWCARI SET YENINO = 70 WHERE ID = 1;"_s);
    }

    void rules_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("warehouse named by none gets 100")
            << u"INSERT INTO DEPOHRK (SATISNO, TIP, STOK_NO, GIRMIK, TARIH) VALUES (1, 'A', 1, 2, '2026-03-05')"_s
            << u"SELECT DEPO_KODU || '/' || AY || '/' || YIL FROM DEPOHRK"_s << u"100/3/2026"_s;
        // In PostgreSQL an empty text is not NULL, so a column default alone would let it through;
        // the rule has to cover both.
        QTest::newRow("an empty warehouse too")
            << u"INSERT INTO DEPOHRK (SATISNO, TIP, STOK_NO, CIKMIK, TARIH, DEPO_KODU) VALUES (1, 'S', 1, 2, '2026-03-05', '')"_s
            << u"SELECT DEPO_KODU FROM DEPOHRK"_s << u"100"_s;
        QTest::newRow("a named warehouse stays")
            << u"INSERT INTO DEPOHRK (SATISNO, TIP, STOK_NO, GIRMIK, TARIH, DEPO_KODU) VALUES (1, 'A', 1, 2, '2026-03-05', '200')"_s
            << u"SELECT DEPO_KODU FROM DEPOHRK"_s << u"200"_s;
        // The last minute of the year shows that month and year are those of the movement's own
        // date and do not slip into January.
        QTest::newRow("warehouse line on 31 December")
            << u"INSERT INTO DEPOHRK (SATISNO, TIP, STOK_NO, GIRMIK, TARIH) VALUES (1, 'A', 1, 2, '2025-12-31 23:59')"_s
            << u"SELECT AY || '/' || YIL FROM DEPOHRK"_s << u"12/2025"_s;
        QTest::newRow("warehouse line without a date: today")
            << u"INSERT INTO DEPOHRK (SATISNO, TIP, STOK_NO, GIRMIK) VALUES (1, 'A', 1, 2)"_s
            << u"SELECT (TARIH = CURRENT_DATE AND AY = extract(month FROM CURRENT_DATE))::text FROM DEPOHRK"_s << u"true"_s;
        // The counter holds the next free number: the movement takes 70 and the counter moves on
        // to 71.
        QTest::newRow("account movement on 31 December, number from the counter")
            << u"INSERT INTO CARIHRK (CARI_KOD, TARIH, CRHRK_TUR, REF_NO, BORC) VALUES ('C1', '2025-12-31', 'S', 9, 10)"_s
            << u"SELECT CARI_NO || '/' || AY || '/' || YIL || '/' || (SELECT YENINO FROM NEWCARI) FROM CARIHRK"_s
            << u"70/12/2025/71"_s;
        // The 5 in the insert is replaced by 70 from the counter, so a caller cannot choose a
        // number.
        QTest::newRow("a given number is not used")
            << u"INSERT INTO CARIHRK (CARI_NO, CARI_KOD, TARIH, CRHRK_TUR, REF_NO) VALUES (5, 'C1', '2026-01-02', 'A', 9)"_s
            << u"SELECT CARI_NO FROM CARIHRK"_s << u"70"_s;
        // Month and year are filled in only when they are missing: the date alone would give
        // 1/2026, yet the given 2/2027 is kept.
        QTest::newRow("given month and year stay")
            << u"INSERT INTO CARIHRK (CARI_KOD, TARIH, CRHRK_TUR, REF_NO, AY, YIL) VALUES ('C1', '2026-01-02', 'A', 9, 2, 2027)"_s
            << u"SELECT AY || '/' || YIL FROM CARIHRK"_s << u"2/2027"_s;
        QTest::newRow("same number, other kinds")
            << u"INSERT INTO CARIHRK (CARI_KOD, CRHRK_TUR, REF_NO) VALUES ('C1', 'S', 9), ('C1', 'A', 9), ('C1', 'L', 9)"_s
            << u"SELECT count(*) FROM CARIHRK"_s << u"3"_s;
    }
    void rules()
    {
        QFETCH(QString, insert);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        // The tables were emptied in init, so the check query needs no condition to find the
        // inserted row.
        db.exec(insert);
        QCOMPARE(one(check), expected);
    }

    void oneAccountMovementPerDocument()
    {
        db.exec(u"INSERT INTO CARIHRK (CARI_KOD, CRHRK_TUR, REF_NO) VALUES ('C1', 'S', 9)"_s);
        // The second insert names another account, C2, and is still refused: the kind and the
        // document number alone make the key.
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(u"INSERT INTO CARIHRK (CARI_KOD, CRHRK_TUR, REF_NO) VALUES ('C2', 'S', 9)"_s));
        QCOMPARE(count(u"SELECT count(*) FROM CARIHRK"_s), 1);
    }

    void removeDocument()
    {
        // Each table also gets rows that must survive: another document (10), and in two of them
        // the same number 9 with another kind (X, A). Matching by number alone would delete those
        // too.
        db.execScript(
            u"INSERT INTO STOKHRK (SATISNO, TIP, STOK_NO, GIRMIK) VALUES (9, 'G', 1, 1), (9, 'G', 2, 1), (10, 'G', 1, 1), (9, 'X', 1, 1);"
            "INSERT INTO DEPOHRK (SATISNO, TIP, STOK_NO, CIKMIK) VALUES (9, 'S', 1, 1), (9, 'S', 2, 1), (10, 'S', 1, 1);"
            "INSERT INTO CARIHRK (CARI_KOD, CRHRK_TUR, REF_NO) VALUES ('C1', 'S', 9), ('C1', 'S', 10), ('C1', 'A', 9);"_s);
        // A failure at the last table leaves the first two as they were.
        db.execScript(u"CREATE FUNCTION pg_temp.refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'kilitli'; END $$;"
                      "CREATE TRIGGER TST_REFUSE BEFORE DELETE ON CARIHRK FOR EACH ROW EXECUTE FUNCTION pg_temp.refuse();"_s);
        // The trigger fires for a row being deleted, so it needs the CARIHRK row of document 9 and
        // kind S to exist. "G" is the kind in STOKHRK; the warehouse and the account both use "S".
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(u"SELECT SP_DELETE_DOCUMENT_MOVES(9, 'G', 'S', 'S')"_s));
        // The trigger must go before the second call, which would otherwise fail in the same way.
        db.exec(u"DROP TRIGGER TST_REFUSE ON CARIHRK"_s);
        // 4 stock, 3 warehouse and 3 account rows make 10, so none was lost in the failed call.
        QCOMPARE(count(u"SELECT (SELECT count(*) FROM STOKHRK) + (SELECT count(*) FROM DEPOHRK) + (SELECT count(*) FROM CARIHRK)"_s), 10);

        // The function returns the number of rows deleted over all three tables: 2 + 2 + 1 = 5.
        QCOMPARE(count(u"SELECT SP_DELETE_DOCUMENT_MOVES(9, 'G', 'S', 'S')"_s), 5);
        // The numbers sort as numbers, so 9 comes before 10; as text it would be the other way
        // round.
        QCOMPARE(one(u"SELECT string_agg(SATISNO || TIP, ',' ORDER BY SATISNO, TIP) FROM STOKHRK"_s), u"9X,10G"_s);
        QCOMPARE(one(u"SELECT string_agg(SATISNO || TIP, ',') FROM DEPOHRK"_s), u"10S"_s);
        QCOMPARE(one(u"SELECT string_agg(REF_NO || CRHRK_TUR, ',' ORDER BY REF_NO) FROM CARIHRK"_s), u"9A,10S"_s);
    }
};

VELMORA_TEST_MAIN(TstMovements)
#include "tst_movements.moc"
