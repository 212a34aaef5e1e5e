// Lost connections: a statement that finds its connection broken outside a transaction opens
// it again once, with the session's set-up, and runs; inside a transaction it fails with a
// message naming the statement and nothing is saved; a server that is away gives a clear
// message until it is back. The dealer form walks through such a loss with the user's input
// kept. The shared program login is the connection's user, as in the programs.
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/masterdata/servisler.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

// Each test opens its own connection as a program login, breaks it from the separate admin
// connection and looks at what the next statement does. A loss is either ended sessions alone,
// after which a reconnect succeeds, or ended sessions plus a withdrawn CONNECT right, after which
// it is refused. Results are checked through admin, which stays connected and sees only committed
// rows.
class TstConnectionRecovery : public QObject {
    Q_OBJECT
    PgConnection admin;
    // Stands in as ProgramFolder, so the tests do not touch a real one.
    QTemporaryDir programFolder;

    TestDatabase &tdb() { return TestDatabase::instance(); }
    // The application name is one of the values that the probe reads back after a reconnect.
    ConnectionSettings appSettings()
    {
        ConnectionSettings s = tdb().appSettings(tdb().firmSchema());
        s.applicationName = QStringLiteral("velmora-recovery");
        return s;
    }
    int pidOf(PgConnection &c) { return c.exec(QStringLiteral("SELECT pg_backend_pid()")).value(0, 0).toInt(); }
    // Ends every session of the program login on this database, as an administrator would,
    // and waits until they are gone.
    void terminateSessions(const QString &login = {})
    {
        // The second argument makes the server wait up to 5000 ms for each session to end. Without
        // it the next statement could still meet a living session. The admin connection survives
        // because it uses another login.
        admin.exec(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                                  "WHERE datname = current_database() AND usename = :U"),
                   {{QStringLiteral("U"), login.isEmpty() ? tdb().appUser() : login}});
    }
    // The server is away for the program login: its sessions end and new ones are refused.
    void serverAway()
    {
        // The right is withdrawn first, so no session can be opened again between the two steps.
        // The REVOKE alone would not end the sessions already open.
        admin.execScript(QStringLiteral("REVOKE CONNECT ON DATABASE %1 FROM PUBLIC").arg(tdb().name()));
        terminateSessions();
    }
    void serverBack() { admin.execScript(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO PUBLIC").arg(tdb().name())); }
    int regions(const QString &id)
    {
        return admin.exec(QStringLiteral("SELECT count(*) FROM BOLGE WHERE BOLGE_ID = :I"), {{QStringLiteral("I"), id}})
            .value(0, 0)
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        admin.open(tdb().adminSettings(tdb().firmSchema()));
        ProgramFolder = programFolder.path() + u'/';
    }
    // Runs after each test, also a failed one, so a test that stops while the server is away does
    // not shut out the next. Granting the right again when it is already there changes nothing.
    void cleanup() { serverBack(); }

    void reconnectsOnceWithItsSetUp_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("statement") << "exec";
        QTest::newRow("script") << "script";
        QTest::newRow("streamed rows") << "stream";
    }
    void reconnectsOnceWithItsSetUp()
    {
        QFETCH(QString, kind);
        PgConnection c;
        c.open(appSettings());
        // The third argument false makes the value last for the session, so it dies with the
        // connection. Reading ws-7 afterwards proves that the set-up was run again.
        c.execSessionSetup(QStringLiteral("SELECT set_config('velmora.workstation_id', $1, false)"), {QStringLiteral("ws-7")});
        const int before = pidOf(c);
        terminateSessions();

        // Column 0 tells whether the session is a new one, the other four whether it was set up
        // like the first.
        const QString probe = QStringLiteral(
            "SELECT pg_backend_pid(), current_schema(), current_setting('application_name'), "
            "current_setting('velmora.workstation_id'), current_setting('DateStyle')");
        QVariantList row;
        if (kind == QLatin1String("exec")) {
            row = c.exec(probe).rowValues(0);
        } else if (kind == QLatin1String("script")) {
            // The script is the call that meets the broken connection here. The same process id in
            // the two later statements shows that they stay on the session it opened.
            c.execScript(QStringLiteral("SET lock_timeout = 1000"));
            row = c.exec(probe).rowValues(0);
            QCOMPARE(pidOf(c), row[0].toInt());
        } else {
            c.forEachRow(probe, {}, {}, [&](const QVariantList &r) {
                row = r;
                return true;
            });
        }
        QCOMPARE(row.size(), 5);
        QVERIFY(row[0].toInt() != before);
        QCOMPARE(row[1].toString(), tdb().firmSchema());
        QCOMPARE(row[2].toString(), QStringLiteral("velmora-recovery"));
        QCOMPARE(row[3].toString(), QStringLiteral("ws-7"));
        QCOMPARE(row[4].toString(), QStringLiteral("ISO, DMY"));
    }

    void lossInsideTransactionNamesTheStatement_data()
    {
        QTest::addColumn<bool>("atCommit");
        QTest::addColumn<QString>("named");
        QTest::newRow("a later statement") << false << "UPDATE BOLGE SET BOLGE_AD";
        QTest::newRow("the commit") << true << "COMMIT";
    }
    void lossInsideTransactionNamesTheStatement()
    {
        QFETCH(bool, atCommit);
        QFETCH(QString, named);
        // The test saves its row at the end, so each data row needs an id of its own: KOPUK-1 or
        // KOPUK-2.
        const QString id = QStringLiteral("KOPUK-%1").arg(atCommit ? 2 : 1);
        PgConnection c;
        c.open(appSettings());
        QString error;
        try {
            Transaction tx(c);
            c.exec(QStringLiteral("INSERT INTO BOLGE (BOLGE_ID, BOLGE_AD) VALUES (:I, 'Kopuk')"), {{QStringLiteral("I"), id}});
            // The INSERT has already succeeded at this point, so its row is what must not survive.
            terminateSessions();
            // When skipped, the commit is the first to notice the loss and must be the statement
            // named in the message.
            if (!atCommit)
                c.exec(QStringLiteral("UPDATE BOLGE SET BOLGE_AD = 'Yeni' WHERE BOLGE_ID = :I"), {{QStringLiteral("I"), id}});
            tx.commit();
        } catch (const DbError &e) {
            error = e.message();
        }
        QVERIFY2(error.startsWith(PgConnection::kConnectionLost), qPrintable(error));
        QVERIFY2(error.contains(named), qPrintable(error));
        // The lost transaction must not linger, or the next statement would be taken as part of it
        // and fail instead of reconnecting.
        QVERIFY(!c.inTransaction());
        QCOMPARE(regions(id), 0);
        // The next action opens the connection again and works.
        c.exec(QStringLiteral("INSERT INTO BOLGE (BOLGE_ID, BOLGE_AD) VALUES (:I, 'Kopuk')"), {{QStringLiteral("I"), id}});
        QCOMPARE(regions(id), 1);
    }

    void serverAwayThenBack()
    {
        PgConnection c;
        c.open(appSettings());
        serverAway();
        // The first attempt finds a session that has just been ended, the second a connection that
        // already failed to reopen; both must give the same clear error.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                c.exec(QStringLiteral("SELECT 1"));
                QFAIL("a statement ran while the server was away");
            } catch (const DbError &e) {
                // 08001 is the standard SQL state for a connection that could not be established.
                QCOMPARE(e.sqlState(), QStringLiteral("08001"));
                QVERIFY2(e.message().startsWith(QStringLiteral("Veritabanı sunucusuna bağlanılamadı")), qPrintable(e.message()));
            }
        }
        serverBack();
        QCOMPARE(c.exec(QStringLiteral("SELECT current_schema()")).value(0, 0).toString(), tdb().firmSchema());
    }

    void beginInsideTransactionIsRefused()
    {
        PgConnection c;
        c.open(appSettings());
        c.begin();
        c.exec(QStringLiteral("INSERT INTO BOLGE (BOLGE_ID, BOLGE_AD) VALUES ('ICICE', 'İç içe')"));
        QVERIFY_THROWS_EXCEPTION(DbError, c.begin());
        // the open transaction is untouched and still decides
        QVERIFY(c.inTransaction());
        // The row was inserted before the refused begin(), so its absence after this shows that
        // the first transaction still ruled over it.
        c.rollback();
        QCOMPARE(regions(QStringLiteral("ICICE")), 0);
        QVERIFY(!c.inTransaction());
    }

    // An accepted login is part of the session's set-up: the connection opened again after a
    // loss still acts for the same user.
    void loginSurvivesReconnect()
    {
        PgConnection login, c;
        ConnectionSettings preLogin = tdb().preLoginSettings(tdb().firmSchema());
        preLogin.applicationName = QStringLiteral("velmora-recovery");
        login.open(preLogin);
        // The key is obtained on one connection and redeemed on another.
        const QString key = login.exec(QStringLiteral("SELECT SESSION_KEY FROM SP_GET_RIGHTS('admin', 'YONetim26')"))
                                .value(0, 0)
                                .toString();
        QVERIFY(!key.isEmpty());
        c.open(preLogin);
        // Before the key is redeemed this session acts for no user, so the name found at the end
        // can only come from the resumed login.
        QVERIFY(c.exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).value(0, 0).isNull());
        QCOMPARE(c.execSessionSetup(QStringLiteral("SELECT * FROM SP_RESUME_SESSION($1)"), {key}).rowCount(), 1);
        // Ends the sessions of both connections, as both use the pre-login user.
        terminateSessions(tdb().preLoginUser());
        QCOMPARE(c.exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).value(0, 0).toString(), QStringLiteral("admin"));
    }

    // The dealer form: a new dealer typed, the server away at the save, a clear message, the
    // form open with everything typed; the server back, the same button saves it.
    void dealerFormWalkThroughALostServer()
    {
        PgConnection c;
        c.open(appSettings());
        SetMainConnection(&c);
        CurrentUser = t_user();
        CurrentUser.login = QStringLiteral("admin");
        CurrentUser.parametre = QStringLiteral("Y");
        ScriptedUiScope ui;
        {
            TFormServisler f;
            f.show();
            const auto click = [&](const char *name) {
                QTest::mouseClick(f.findChild<QAbstractButton *>(QString::fromLatin1(name)), Qt::LeftButton);
            };
            const auto type = [&](const char *name, const QString &text) {
                auto *e = f.findChild<QLineEdit *>(QString::fromLatin1(name));
                e->setFocus();
                e->selectAll();
                // Letters are sent as key events, as if typed, so the field is edited by input and
                // not by a call that sets its text. Carrying the character as the event's text
                // also works for letters such as Ğ and İ, which have no simple key code here.
                for (const QChar ch : text) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(e, &press);
                }
            };
            click("navInsert");
            type("edtSerKod", QStringLiteral("0000600777"));
            type("edtSerAdi", QStringLiteral("KOPUK BAĞLANTI OTOMOTİV"));
            // The server goes away after the typing and before the save, so the save is the
            // statement that meets the loss.
            serverAway();
            click("navPost");
            QVERIFY2(ui->shownContaining(QStringLiteral("Veritabanı sunucusuna bağlanılamadı")), qPrintable(ui->texts().join('|')));
            QVERIFY(f.isVisible());
            QCOMPARE(f.findChild<QLineEdit *>(QStringLiteral("edtSerKod"))->text(), QStringLiteral("0000600777"));
            QCOMPARE(f.findChild<QLineEdit *>(QStringLiteral("edtSerAdi"))->text(), QStringLiteral("KOPUK BAĞLANTI OTOMOTİV"));
            QCOMPARE(admin.exec(QStringLiteral("SELECT count(*) FROM SERVISLR WHERE SER_KOD = '0000600777'")).value(0, 0).toInt(), 0);

            serverBack();
            // Drops the message of the failed save, so the check below sees only what the second
            // one shows.
            ui->clear();
            click("navPost");
            QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
            // The dealer must have left the form's pending changes; the row itself is then read
            // through the admin connection.
            QVERIFY(!f.dealers().updatesPending());
        }
        QCOMPARE(admin.exec(QStringLiteral("SELECT SER_ADI FROM SERVISLR WHERE SER_KOD = '0000600777'")).value(0, 0).toString(),
                 QStringLiteral("KOPUK BAĞLANTI OTOMOTİV"));
        // The form is already destroyed by the end of the block above, and the pointer is cleared
        // before the local connection goes out of scope.
        SetMainConnection(nullptr);
    }
};

VELMORA_TEST_MAIN(TstConnectionRecovery)
#include "tst_connection_recovery.moc"
