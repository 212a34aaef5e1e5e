// Numbers and shared rules of the visits, requests, credit files and surveys: the request
// counter against the dealers' own numbers, the stepped and partial keys of the survey
// catalogue, eight connections drawing numbers at once, the organisation masks, the
// requested-document text and the personnel code as a person number.
#include "core/db/main_connection.h"
#include "core/runtime/personnel_code.h"
#include "core/runtime/runtime_state.h"
#include "core/services/numbering.h"
#include "sales/call_periods.h"
#include "sales/credit_applications.h"
#include "sales/surveys.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/test_main.h"

#include <QTest>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Splits a comma list from a data row into numbers. Empty parts are skipped, so an empty text
// gives an empty list rather than a single 0. A part that is not a number would come out as 0, so
// data rows must hold digits between the commas.
QList<int> numberingListOf(const QString &list)
{
    QList<int> out;
    for (const QString &n : list.split(u',', Qt::SkipEmptyParts)) out << n.toInt();
    return out;
}

} // namespace

// All slots share the one connection and there is no init(), so a test that reads a table first
// deletes the rows that could disturb it. Keep that when adding a test, or its result will depend
// on the order in which the slots run.
class TstSalesNumbering : public QObject {
    Q_OBJECT
    SalesMainConnection db;

private Q_SLOTS:

    // The request counter never hands out a number a dealer's request already holds, also
    // when dealers' rows arrive above it later.
    void requestNumberAboveDealerRows()
    {
        // The stored counter is removed along with the requests, so the first draw has only the
        // rows to go by: the highest is 40, which gives 41.
        db.execScript(u"DELETE FROM TALEP; DELETE FROM NUMARATOR WHERE KIND = 'TALEPNO';"
                      "INSERT INTO TALEP (REQ_ID, REQ_TYPE, REQ_DEALER) VALUES (5, 1, 'B1'), (40, 2, 'B2');"_s);
        QCOMPARE(NewNumber(db, u"TALEPNO"_s), 41);
        // No request was stored under 41, so the highest row is still 40. Reaching 42 shows that
        // the counter remembers its own last draw.
        QCOMPARE(NewNumber(db, u"TALEPNO"_s), 42);
        db.exec(u"INSERT INTO TALEP (REQ_ID, REQ_TYPE, REQ_DEALER) VALUES (100, 1, 'B1')"_s);
        // The counter stood at 42 and the new dealer row at 100; the larger of the two plus one is
        // 101.
        QCOMPARE(NewNumber(db, u"TALEPNO"_s), 101);
        // A dealer row removed again does not pull the counter back.
        db.exec(u"DELETE FROM TALEP WHERE REQ_ID = 100"_s);
        // The highest row is 40 again, but the last number drawn was 101, so the draw goes on from
        // there.
        QCOMPARE(NewNumber(db, u"TALEPNO"_s), 102);
    }

    // The next answer number is the largest one below 10000 plus one; 10000 and above do not
    // count. With 2, 9 and 10001 present the largest that counts is 9, which gives 10, and the
    // free numbers 3 to 8 are not filled.
    void answerNumber_data()
    {
        QTest::addColumn<QString>("present");
        QTest::addColumn<int>("expected");
        QTest::newRow("none") << u""_s << 1;
        QTest::newRow("only the reserved 10000") << u"10000"_s << 1;
        QTest::newRow("1 to 7 and 10000") << u"1,2,3,4,5,6,7,10000"_s << 8;
        QTest::newRow("gap kept, largest + 1") << u"2,9,10001"_s << 10;
    }
    void answerNumber()
    {
        QFETCH(QString, present);
        QFETCH(int, expected);
        // The reserved answer goes too, so the table holds exactly the numbers listed in the data
        // row.
        db.exec(u"DELETE FROM CEVAPLAR"_s);
        for (int n : numberingListOf(present))
            db.exec(u"INSERT INTO CEVAPLAR (CEV_ID, CEV_TXT) VALUES (:N, 'c' || :N)"_s, {{u"N"_s, n}});
        // The number is drawn inside the INSERT that uses it, and RETURNING reads back what was
        // really stored.
        QCOMPARE(db.exec(u"INSERT INTO CEVAPLAR (CEV_ID, CEV_TXT) VALUES (SP_NEW_CEVAP_ID(), 'Yeni') RETURNING CEV_ID"_s)
                     .value(0, 0)
                     .toInt(),
                 expected);
    }

    void answerNumbersRunOutBeforeTheReserved()
    {
        // With 9999 taken, the largest plus one would be 10000, which is already the reserved
        // answer. The function has to raise an error instead of returning it.
        db.execScript(u"DELETE FROM CEVAPLAR; INSERT INTO CEVAPLAR (CEV_ID, CEV_TXT) VALUES (9999, 'son'), (10000, 'Diğer');"_s);
        QVERIFY(ThrowsDbError([&] { db.exec(u"SELECT SP_NEW_CEVAP_ID()"_s); }));
    }

    // Question numbers go up to the next multiple of ten above the largest: 10 gives 20, 15 also
    // gives 20, and 25 gives 30. This leaves room for numbers put in between by hand.
    void questionNumber_data()
    {
        QTest::addColumn<QString>("present");
        QTest::addColumn<int>("expected");
        QTest::newRow("first") << u""_s << 10;
        QTest::newRow("after 10") << u"10"_s << 20;
        QTest::newRow("after 15") << u"10,15"_s << 20;
        QTest::newRow("after 15 alone") << u"15"_s << 20;
        QTest::newRow("after 20 and 25") << u"20,25"_s << 30;
    }
    void questionNumber()
    {
        QFETCH(QString, present);
        QFETCH(int, expected);
        // Survey 902 holds number 50 as a decoy. If the function looked beyond survey 901, the
        // results would be 60 instead of the expected 10, 20 or 30.
        db.execScript(u"DELETE FROM ANKETSORU WHERE ANK_ID IN (901, 902); INSERT INTO ANKETSORU VALUES (902, 50, 1);"_s);
        for (int n : numberingListOf(present)) db.exec(u"INSERT INTO ANKETSORU (ANK_ID, SORU_NO, SORU_ID) VALUES (901, :N, 1)"_s, {{u"N"_s, n}});
        QCOMPARE(db.exec(u"INSERT INTO ANKETSORU (ANK_ID, SORU_NO, SORU_ID) VALUES (901, SP_NEW_ANKETSORU_NO(901), 2)"
                         " RETURNING SORU_NO"_s)
                     .value(0, 0)
                     .toInt(),
                 expected);
    }

    // Choices are numbered per question; other tables are refused by name.
    void choiceNumberPerQuestion()
    {
        db.execScript(u"DELETE FROM CEVAPSEC WHERE SORU_ID IN (901, 902);"
                      "INSERT INTO CEVAPSEC (SORU_ID, SEC_ID, CEV_ID, PUAN) VALUES (901, 1, 1, 5), (901, 2, 2, 0);"_s);
        // Question 901 already has choices 1 and 2, so its next is 3, while 902 has none and
        // starts at 1.
        QCOMPARE(db.exec(u"SELECT SP_NEW_TABLE_KEY('CEVAPSEC', 901)"_s).value(0, 0).toInt(), 3);
        QCOMPARE(db.exec(u"SELECT SP_NEW_TABLE_KEY('CEVAPSEC', 902)"_s).value(0, 0).toInt(), 1);
        // The table name arrives as plain text. A name with a second statement attached must end
        // in a database error.
        QVERIFY(ThrowsDbError([&] { db.exec(u"SELECT SP_NEW_TABLE_KEY('CEVAPLAR; DROP TABLE X', 1)"_s); }));
    }

    // Eight connections add visits, answers and requests at once, each in its own
    // transactions: no number is handed out twice.
    void eightConnectionsDrawUniqueNumbers()
    {
        // A leftover answer 9999 from the test above would leave no number to draw, and the last
        // check needs the answers to start at 1.
        db.execScript(u"DELETE FROM ZIYARETP; DELETE FROM ZIYARET; DELETE FROM CEVAPLAR WHERE CEV_ID < 10000; DELETE FROM TALEP;"_s);
        constexpr int kEach = 12;
        std::vector<std::thread> threads;
        // Each thread writes only to the element at its own index, and the outer vectors are sized
        // beforehand and never grow, so no lock is needed.
        std::vector<QString> errors(8);
        std::vector<std::vector<int>> visits(8), answers(8), requests(8);
        for (int t = 0; t < 8; ++t) {
            // The index is captured by value because the loop changes it while threads are
            // starting. The rest is captured by reference and stays alive until the joins below.
            threads.emplace_back([&, t] {
                try {
                    PgConnection c;
                    c.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
                    for (int i = 0; i < kEach; ++i) {
                        // The three draws of a round stay uncommitted until the end of the round,
                        // so other connections draw while these rows are not yet visible to them.
                        // That overlap is what the test is about.
                        Transaction tx(c);
                        visits[size_t(t)].push_back(
                            c.exec(u"INSERT INTO ZIYARET (VIZ_ID, VIZ_TYPE, VIZ_STATE) VALUES (SP_NEW_TABLE_KEY('ZIYARET'), 1, 0)"
                                   " RETURNING VIZ_ID"_s)
                                .value(0, 0)
                                .toInt());
                        answers[size_t(t)].push_back(
                            c.exec(u"INSERT INTO CEVAPLAR (CEV_ID, CEV_TXT) VALUES (SP_NEW_CEVAP_ID(), 'c') RETURNING CEV_ID"_s)
                                .value(0, 0)
                                .toInt());
                        const int no = NewNumber(c, u"TALEPNO"_s);
                        c.exec(u"INSERT INTO TALEP (REQ_ID, REQ_TYPE, REQ_STATE) VALUES (:N, 1, 2)"_s, {{u"N"_s, no}});
                        requests[size_t(t)].push_back(no);
                        tx.commit();
                    }
                } catch (const std::exception &e) {
                    // An exception leaving a thread function would end the whole program, so its
                    // text is kept and checked on the main thread after the join.
                    errors[size_t(t)] = QString::fromUtf8(e.what());
                }
            });
        }
        for (auto &th : threads) th.join();
        // Errors are checked before the numbers, so a failed connection shows its own message and
        // not just a count that is too small.
        for (const QString &e : errors) QVERIFY2(e.isEmpty(), qPrintable(e));
        // A set drops duplicates, so 8 × 12 = 96 distinct values per kind means that no two
        // threads received the same number.
        for (const auto *kind : {&visits, &answers, &requests}) {
            std::set<int> all;
            for (const auto &v : *kind) all.insert(v.begin(), v.end());
            QCOMPARE(int(all.size()), 8 * kEach);
        }
        // Uniqueness alone would allow gaps. With 96 different answers counted from 1, a largest
        // number of 96 means that none was skipped.
        QCOMPARE(db.exec(u"SELECT max(CEV_ID) FROM CEVAPLAR WHERE CEV_ID < 10000"_s).value(0, 0).toInt(), 8 * kEach);
    }

    // Unit 1 counts days, 2 weeks of 7 days and 3 months of 30 days. Unit 7 is none of these and
    // falls back to months, so 2 × 30 = 60.
    void surveyPeriodDays_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("days");
        QTest::newRow("2 weeks") << 2 << 2 << 14;
        QTest::newRow("3 months") << 3 << 3 << 90;
        QTest::newRow("5 days") << 5 << 1 << 5;
        QTest::newRow("other unit counts as month") << 2 << 7 << 60;
    }
    void surveyPeriodDays()
    {
        QFETCH(int, period);
        QFETCH(int, unit);
        QFETCH(int, days);
        QCOMPARE(SurveyPeriodDays(period, unit), days);
    }

    // The organisation masks of the survey list and the call periods, for users of each type.
    void organisationMasks_data()
    {
        QTest::addColumn<int>("org");
        QTest::addColumn<QString>("surveys");   // ANK_ORG values seen of 0, 1, 2, 3
        QTest::addColumn<QString>("periods");   // ARAC_GRP values seen of 0, 1, 2
        QTest::addColumn<int>("newGroup");
        QTest::newRow("automotive") << 1 << u"0,1,3"_s << u"0,1"_s << 1;
        QTest::newRow("bus") << 2 << u"0,2,3"_s << u"0,2"_s << 2;
        QTest::newRow("both") << 3 << u"0,1,2,3"_s << u"0,1,2"_s << 0;
    }
    void organisationMasks()
    {
        QFETCH(int, org);
        QFETCH(QString, surveys);
        QFETCH(QString, periods);
        QFETCH(int, newGroup);
        db.execScript(u"DELETE FROM ANKETSORU; DELETE FROM ANKET; DELETE FROM PERIYOT;"
                      "INSERT INTO ANKET (ANK_ID, ANK_ORG) VALUES (1, 0), (2, 1), (3, 2), (4, 3);"
                      "INSERT INTO PERIYOT (SAT_SER, ARA_TIP, PER_GUN, ARAC_GRP) VALUES ('B', 'T', 1, 0), ('B', 'T', 2, 1), ('S', 'M', 3, 2);"_s);
        // The condition functions return only SQL text, so the user's type is bound here as ORG.
        // The first column is joined with commas to match the form of the data rows.
        auto seen = [&](const QString &sql) {
            const PgResult r = db.exec(sql, {{u"ORG"_s, org}});
            QStringList v;
            for (int i = 0; i < r.rowCount(); ++i) v << r.value(i, 0).toString();
            return v.join(u',');
        };
        QCOMPARE(seen(u"SELECT ANK_ORG FROM ANKET WHERE "_s + SurveyOrgCondition() + u" ORDER BY ANK_ORG"_s), surveys);
        QCOMPARE(seen(u"SELECT ARAC_GRP FROM PERIYOT WHERE "_s + CallPeriodCondition() + u" ORDER BY ARAC_GRP"_s), periods);
        QCOMPARE(CallPeriodGroupFor(org), newGroup);
    }

    // The stored text has a semicolon before, between and after the numbers, in ascending order
    // whatever the order of ticking: 4 and 1 become ;1;4;. Nothing ticked gives a null text.
    void requestedDocuments_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << u""_s << QString();
        QTest::newRow("first and fourth") << u"0,3"_s << u";0;3;"_s;
        QTest::newRow("residence and tax plate") << u"4,1"_s << u";1;4;"_s;
        QTest::newRow("all") << u"0,1,2,3,4,5,6,7,8"_s << u";0;1;2;3;4;5;6;7;8;"_s;
    }
    void requestedDocuments()
    {
        QFETCH(QString, ticked);
        QFETCH(QString, text);
        const QString written = RequestedDocumentsText(numberingListOf(ticked));
        QCOMPARE(written, text);
        // QString treats null and empty as equal in the comparison above, so the null state needs
        // a check of its own.
        QCOMPARE(written.isNull(), text.isNull());
        QList<int> back = RequestedDocuments(written);
        QList<int> expected = numberingListOf(ticked);
        // Writing sorts the numbers, so the list read back can only be compared with a sorted copy
        // of the input.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(back, expected);
    }
    void requestedDocumentsIgnoreUnknownNumbers()
    {
        // The valid numbers are 0 to 8. Here x, 9, 12 and -1 are dropped and the repeated 2 is
        // kept once, which leaves 2 and 5.
        QCOMPARE(RequestedDocuments(u";2;x;9;12;-1;5;2;"_s), QList<int>({2, 5}));
        QCOMPARE(RequestedDocuments(QString()), QList<int>());
    }

    // Digits alone are not enough, as 40000 is refused for its size. In the refused rows the value
    // column is not used.
    void personnelCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("number");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << u"12"_s << true << 12;
        QTest::newRow("padded") << u" 7 "_s << true << 7;
        QTest::newRow("empty reads as 0") << u""_s << true << 0;
        QTest::newRow("letters") << u"AB12"_s << false << 0;
        QTest::newRow("beyond a small number") << u"40000"_s << false << 0;
    }
    void personnelCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, number);
        QFETCH(int, value);
        // No data row expects -5, so a value written by mistake on refusal, even 0, would be
        // noticed.
        int n = -5;
        QCOMPARE(PersonnelCodeSmallNumber(code, n), number);
        if (number) QCOMPARE(n, value);
        else QCOMPARE(n, -5);   // left as it was
        // The same code is now read through the signed-in user, and both ways must agree on
        // whether it is a number.
        CurrentUser.per_kod = code;
        int u = 0;
        QCOMPARE(UserPersonnelSmallNumber(u), number);
        CurrentUser = t_user();
    }
};

VELMORA_TEST_MAIN(TstSalesNumbering)
#include "tst_sales_numbering.moc"
