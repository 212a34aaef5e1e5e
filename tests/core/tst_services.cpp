// Action log, report rights, screen locks and numbering against the database.
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/services/action_log.h"
#include "core/services/numbering.h"
#include "core/services/report_rights.h"
#include "core/services/screen_lock.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <memory>

// Runs the action log, report rights, screen locks and number assignment against a real database.
// Two connections are bound to the sessions ali and veli, and a third one under the admin settings
// prepares tables and reads back what the services wrote. Services called without a connection use
// the one set by SetMainConnection, so a case that clears it has to put it back for the next one.
// CurrentUser is global too: the lock cases switch it together with the connection to play both
// users.
class TstServices : public QObject {
    Q_OBJECT
    std::unique_ptr<PgConnection> m_main, m_other, m_admin;

    static ConnectionSettings firm() { return TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()); }

    struct LogRow {
        QString user, module, detail, text;
        int type = -1;
    };
    // Takes the entry with the highest LOG_ID, so nothing else may log between the tested call and
    // this read. The select order differs from the struct: column 4 is the text and column 3 the
    // type. An empty table gives type -1, which no case expects.
    LogRow lastLog()
    {
        const PgResult r = m_admin->exec(QStringLiteral(
            "SELECT LOG_USER, MODUL, DETAIL, LOG_TYPE, LOG_DETAIL FROM LOGISLEM ORDER BY LOG_ID DESC LIMIT 1"));
        if (r.rowCount() == 0) return {};
        return {r.value(0, 0).toString(), r.value(0, 1).toString(), r.value(0, 2).toString(), r.value(0, 4).toString(),
                r.value(0, 3).toInt()};
    }
    int logCount() { return m_admin->exec(QStringLiteral("SELECT count(*) FROM LOGISLEM")).value(0, 0).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_main = std::make_unique<PgConnection>();
        m_main->open(firm());
        m_other = std::make_unique<PgConnection>();
        m_other->open(firm());
        m_admin = std::make_unique<PgConnection>();
        m_admin->open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(m_main.get());
        // ali works on the main connection, veli on the other
        BindTestSession(*m_main, QStringLiteral("ali"));
        BindTestSession(*m_other, QStringLiteral("veli"));
    }
    // Runs before each case and each data row, and undoes the switch to veli that the lock cases
    // leave behind.
    void init() { CurrentUser.login = QStringLiteral("ali"); }
    void cleanupTestCase()
    {
        // The pointer is cleared while m_main still exists; the unique_ptr members are destroyed
        // only later, with the test object.
        SetMainConnection(nullptr);
        ResetRuntimeState();
    }

    void writeLogCutsModuleAndDetail()
    {
        const QString longText = QString(40, QLatin1Char('m'));
        // 40 and 35 characters are both cut to 32, while the 300 characters of text arrive whole.
        WriteLog(longText, QString(35, QLatin1Char('d')), QString(300, QLatin1Char('t')), 3);
        const LogRow row = lastLog();
        QCOMPARE(row.user, QStringLiteral("ali"));
        QCOMPARE(row.module, QString(32, QLatin1Char('m')));
        QCOMPARE(row.detail, QString(32, QLatin1Char('d')));
        QCOMPARE(row.text.size(), 300);
        QCOMPARE(row.type, 3);
    }

    void logActionNamesFormAndSender()
    {
        QMainWindow form;
        form.setObjectName(QStringLiteral("AnaForm"));
        auto *panel = new QWidget(&form);
        form.setCentralWidget(panel);
        auto *button = new QPushButton(panel);
        button->setObjectName(QStringLiteral("dxTileGarantiTalepleri"));
        auto *action = new QAction(&form);
        action->setObjectName(QStringLiteral("mnuClaimList"));

        // The values are joined with semicolons, the date as dd.MM.yyyy. The form name comes from
        // the window, although the button's direct parent is a nameless panel.
        LogAction(button, {QStringLiteral("Bayi"), 12, QDate(2026, 5, 1)});
        LogRow row = lastLog();
        QCOMPARE(row.module, QStringLiteral("AnaForm"));
        QCOMPARE(row.detail, QStringLiteral("dxTileGarantiTalepleri"));
        QCOMPARE(row.text, QStringLiteral("Bayi;12;01.05.2026"));
        QCOMPARE(row.type, 0);

        LogAction(action);
        row = lastLog();
        QCOMPARE(row.module, QStringLiteral("AnaForm"));
        QCOMPARE(row.detail, QStringLiteral("mnuClaimList"));
        QCOMPARE(row.text, QString());

        const int before = logCount();
        LogAction(nullptr, {1});
        QCOMPARE(logCount(), before);
    }

    void logErrorsAreSwallowed()
    {
        // No main connection, a closed one, and a failure inside the caller's transaction.
        SetMainConnection(nullptr);
        WriteLog(QStringLiteral("m"), QStringLiteral("d"), QString(), 0);
        PgConnection closed;
        WriteLog(closed, QStringLiteral("m"), QStringLiteral("d"), QString(), 0);
        SetMainConnection(m_main.get());

        // PostgreSQL checks existing rows too when the constraint is added, so no earlier log
        // entry may have the module X.
        m_admin->execScript(QStringLiteral("ALTER TABLE LOGISLEM ADD CONSTRAINT T_NO_X CHECK (MODUL <> 'X')"));
        {
            // PostgreSQL refuses further statements in a transaction after an error until a
            // rollback, at least to a savepoint. That both rows are committed shows that the
            // failed log entry is kept apart from the caller's work.
            Transaction tx(*m_main);
            m_main->exec(QStringLiteral("INSERT INTO REHBER (ROW_ID, ADI) VALUES (990001, 'tx')"));
            WriteLog(QStringLiteral("X"), QStringLiteral("d"), QString(), 0);   // fails on the server
            // The caller's transaction is still usable and commits its own work.
            m_main->exec(QStringLiteral("INSERT INTO REHBER (ROW_ID, ADI) VALUES (990002, 'tx')"));
            tx.commit();
        }
        m_admin->execScript(QStringLiteral("ALTER TABLE LOGISLEM DROP CONSTRAINT T_NO_X"));
        QCOMPARE(m_admin->exec(QStringLiteral("SELECT count(*) FROM REHBER WHERE ADI = 'tx'")).value(0, 0).toInt(), 2);
        m_admin->execScript(QStringLiteral("DELETE FROM REHBER WHERE ADI = 'tx'"));
    }

    void reportRight_data()
    {
        QTest::addColumn<QVariant>("yetki");   // invalid: no row
        QTest::addColumn<int>("warn");
        QTest::addColumn<bool>("allowed");
        // YETKI 1 and 2 both grant, while 0 and a missing row both refuse. warn decides only
        // whether the refusal is also shown.
        QTest::newRow("no row, warn") << QVariant() << 1 << false;
        QTest::newRow("no row, silent") << QVariant() << 0 << false;
        QTest::newRow("zero, warn") << QVariant(0) << 1 << false;
        QTest::newRow("granted") << QVariant(1) << 1 << true;
        QTest::newRow("granted 2") << QVariant(2) << 0 << true;
    }
    void reportRight()
    {
        QFETCH(QVariant, yetki);
        QFETCH(int, warn);
        QFETCH(bool, allowed);
        m_admin->execScript(QStringLiteral("DELETE FROM RAPPER"));
        if (yetki.isValid())
            m_admin->exec(QStringLiteral("INSERT INTO RAPPER (LOGIN_NAME, RAPOR_NO, YETKI) VALUES ('ali', 7, :Y)"),
                          {{QStringLiteral("Y"), yetki.toInt()}});
        // Another user's right does not count.
        m_admin->execScript(QStringLiteral("INSERT INTO RAPPER (LOGIN_NAME, RAPOR_NO, YETKI) VALUES ('veli', 7, 1)"));
        ScriptedUiScope ui;
        QCOMPARE(CheckReportRight(7, warn), allowed);
        QCOMPARE(ui->shown(QStringLiteral("Yetkiniz yok!")), !allowed && warn == 1);
        QCOMPARE(ui->messages.size(), !allowed && warn == 1 ? 1 : 0);
    }

    void reportRightErrorReachesCaller()
    {
        SetMainConnection(nullptr);
        // Unlike the log, the right check does not swallow a missing connection, so the caller can
        // tell an error from a refusal.
        QVERIFY_THROWS_EXCEPTION(DbError, CheckReportRight(7, 1));
        SetMainConnection(m_main.get());
    }

    void screenLockBetweenTwoSessions_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("mustStop");
        QTest::newRow("yes") << int(Answer::Yes) << false;
        QTest::newRow("no") << int(Answer::No) << true;
        QTest::newRow("cancel") << int(Answer::Cancel) << true;
    }
    void screenLockBetweenTwoSessions()
    {
        QFETCH(int, answer);
        QFETCH(bool, mustStop);
        // 2699990017 is above 2147483647, the largest signed 32-bit value, so the key only
        // survives as a 64-bit number all the way to the table.
        const qint64 claim = 2699990000LL + 17;   // beyond 32 bits, as claim numbers are
        m_admin->execScript(QStringLiteral("DELETE FROM SCREENLOCK"));

        // ali opens the claim for editing on his workstation.
        CurrentUser.login = QStringLiteral("ali");
        SetScreenLock(*m_main, ScreenClaimEditor, QStringLiteral("V"), claim);
        // The later call for the same screen and record decides what others read: veli's text
        // below says the claim is being changed.
        SetScreenLock(*m_main, ScreenClaimEditor, QStringLiteral("E"), claim);
        // ali himself is not warned about his own lock.
        QVERIFY(!GetScreenLock(*m_main, ScreenClaimEditor, false, claim).value);

        // veli opens the same claim.
        CurrentUser.login = QStringLiteral("veli");
        // With false the lock is only reported, as a value and a text. With true the user is asked
        // as well, and value then means that he must stop: Yes gives false although the lock is
        // still there.
        typeTrueFalse silent = GetScreenLock(*m_other, ScreenClaimEditor, false, claim);
        QVERIFY(silent.value);
        QVERIFY2(silent.description.contains(QStringLiteral("ali")), qPrintable(silent.description));
        QVERIFY(silent.description.contains(QStringLiteral("değiştiriliyor")));

        ScriptedUiScope ui;
        ui->answer(Answer(answer));
        const typeTrueFalse asked = GetScreenLock(*m_other, ScreenClaimEditor, true, claim);
        QCOMPARE(asked.value, mustStop);
        QCOMPARE(asked.description, silent.description);
        QCOMPARE(ui->questions.size() + ui->messages.size() > 0, true);
        QVERIFY(ui->shown(silent.description + QStringLiteral("\r\nYine de devam etmek istiyor musunuz?")));

        // Another record and another screen are free.
        QVERIFY(!GetScreenLock(*m_other, ScreenClaimEditor, false, claim + 1).value);
        QVERIFY(!GetScreenLock(*m_other, 2, false, claim).value);

        // ali releases: veli is free to go.
        CurrentUser.login = QStringLiteral("ali");
        SetScreenLock(*m_main, ScreenClaimEditor, QStringLiteral("X"), claim);
        CurrentUser.login = QStringLiteral("veli");
        QVERIFY(!GetScreenLock(*m_other, ScreenClaimEditor, false, claim).value);
    }

    void staleLocksAreIgnored()
    {
        m_admin->execScript(QStringLiteral("DELETE FROM SCREENLOCK"));
        CurrentUser.login = QStringLiteral("ali");
        SetScreenLock(ScreenClaimEditor, QStringLiteral("V"), 55);
        CurrentUser.login = QStringLiteral("veli");
        QVERIFY(GetScreenLock(*m_other, ScreenClaimEditor, false, 55).value);
        // A holder who renews every 10 minutes still counts after 19; one silent for 21 does not.
        m_admin->execScript(QStringLiteral("UPDATE SCREENLOCK SET LCK_DATE = clock_timestamp() - interval '19 minutes'"));
        QVERIFY(GetScreenLock(*m_other, ScreenClaimEditor, false, 55).value);
        // Backdating LCK_DATE replaces waiting. A lock of 19 minutes still counts and one of 21
        // does not, so the limit lies between the two.
        m_admin->execScript(QStringLiteral("UPDATE SCREENLOCK SET LCK_DATE = clock_timestamp() - interval '21 minutes'"));
        QVERIFY(!GetScreenLock(*m_other, ScreenClaimEditor, false, 55).value);
        // The next lock write removes it.
        SetScreenLock(ScreenClaimEditor, QStringLiteral("V"), 56);
        QCOMPARE(m_admin->exec(QStringLiteral("SELECT count(*) FROM SCREENLOCK WHERE REC_ID = 55")).value(0, 0).toInt(), 0);
    }

    void keyZeroSendsNothingAndErrorsAreSwallowed()
    {
        m_admin->execScript(QStringLiteral("DELETE FROM SCREENLOCK"));
        QStringList sent;
        m_main->onStatement = [&](const QString &sql) { sent << sql; };
        SetScreenLock(ScreenClaimEditor, QStringLiteral("V"), 0);
        QVERIFY(sent.isEmpty());
        SetScreenLock(ScreenClaimEditor, QStringLiteral("V"), 9);
        QCOMPARE(sent.size(), 1);
        // The hook holds a reference to the local list, so it has to go before the list does.
        m_main->onStatement = nullptr;

        SetMainConnection(nullptr);
        SetScreenLock(ScreenClaimEditor, QStringLiteral("V"), 9);   // no connection: nothing, no throw
        // Reading a lock reports the missing connection by throwing, where writing one stays
        // silent.
        QVERIFY_THROWS_EXCEPTION(DbError, GetScreenLock(ScreenClaimEditor, false, 9));
        SetMainConnection(m_main.get());
    }

    void newNumberAllowsOnlyKnownKinds()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, NewNumber(QStringLiteral("CLAIMM(); DROP TABLE RAPPER; --")));
        // The kind is compared with its case: claimm is refused although CLAIMM is accepted below.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, NewNumber(QStringLiteral("claimm")));
        const int a = NewNumber(QStringLiteral("CLAIMT"));
        const int b = NewNumber(QStringLiteral("CLAIMT"));
        // Holds only while no other session draws CLAIMT numbers between the two calls.
        QCOMPARE(b, a + 1);
        const int c = NewNumber(QStringLiteral("CCLAIMEXM"));
        QVERIFY(c >= 1);
    }

    void newNumberIsUniqueAcrossConnections()
    {
        constexpr int Threads = 8, PerThread = 25;
        // This draw fixes the base: the 8 x 25 = 200 numbers that follow must be exactly start + 1
        // to start + 200.
        const int start = NewNumber(QStringLiteral("CLAIMM"));
        QVector<QVector<int>> got(Threads);
        std::atomic<int> failures{0};
        QList<QThread *> threads;
        for (int t = 0; t < Threads; ++t) {
            // Each thread appends only to its own got[t], and got has its full size beforehand, so
            // the lists need no lock. t is copied because the loop variable changes before the
            // thread runs.
            threads << QThread::create([t, &got, &failures] {
                try {
                    PgConnection c;
                    c.open(firm());
                    for (int i = 0; i < PerThread; ++i) got[t] << NewNumber(c, QStringLiteral("CLAIMM"));
                } catch (...) {
                    // An exception leaving the thread function would end the whole program, so it
                    // is only counted here and checked after the threads are done.
                    ++failures;
                }
            });
        }
        for (QThread *th : threads) th->start();
        for (QThread *th : threads) {
            // A QThread must have finished before it is deleted, and got may be read only once its
            // writers are done.
            th->wait();
            delete th;
        }
        QCOMPARE(failures.load(), 0);
        QVector<int> all;
        for (const auto &v : got) all += v;
        std::sort(all.begin(), all.end());
        QCOMPARE(all.size(), Threads * PerThread);
        // Sorted, since the threads mix their draws. A number given twice or skipped breaks the
        // sequence: 5, 6, 6 after a start of 4 fails at the third place, where 7 is due.
        for (int i = 0; i < all.size(); ++i) QCOMPARE(all[i], start + 1 + i);   // unique and without gaps
    }
};

VELMORA_TEST_MAIN(TstServices)
#include "tst_services.moc"
