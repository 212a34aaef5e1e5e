// The reports past one server, against a real hot standby on loopback (made by
// scripts/pgserver.sh standby): a report runs on the standby while the main server takes
// writes, a user report's write is refused by the standby itself, and with the standby
// stopped the report runs on the main server with a note in the run log. A standby that goes
// away while the program runs sends the next built-in and SQL report, and the data module's
// reports connection, to the main server with one log row for the fallback; once it is back
// they use it again.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/report_connection.h"
#include "core/dm/data_module.h"
#include "core/runtime/runtime_state.h"
#include "reports/report_framework.h"
#include "reports/sql_reports.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QString pgserver() { return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + u"/../../scripts/pgserver.sh"_s; }

int standbyPort() { return qEnvironmentVariableIntValue("VELMORA_PGPORT") + 1; }

bool standby(const QString &command)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"VELMORA_STANDBY_PORT"_s, QString::number(standbyPort()));
    p.setProcessEnvironment(env);
    p.start(u"bash"_s, {pgserver(), u"standby"_s, command});
    if (!p.waitForFinished(180000)) return false;
    // A failed attempt that was taken again says why on stderr: it goes to the test's log too.
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty()) qWarning("%s", err.constData());
    return p.exitCode() == 0;
}

}   // namespace

class TstReportStandby : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("VELMORA_PGDATA").isEmpty()) QSKIP("needs the test run's own server (scripts/run-tests.sh)");
        env = std::make_unique<StartupTestEnv>();
        DM1().Database1().open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&DM1().Database1());
        // A fresh base backup, taken after this test's database was made, so the standby has it.
        standby(u"destroy"_s);
        QVERIFY(standby(u"start"_s));
        qputenv("VELMORA_REPORTS_HOST", "127.0.0.1");
        qputenv("VELMORA_REPORTS_PORT", QByteArray::number(standbyPort()));
    }
    void cleanupTestCase()
    {
        qunsetenv("VELMORA_REPORTS_HOST");
        qunsetenv("VELMORA_REPORTS_PORT");
        standby(u"destroy"_s);
        SetMainConnection(nullptr);
    }

    void reportRunsOnTheStandbyWhileTheMainServerWrites()
    {
        ScriptedUiScope ui;
        db().exec(u"CREATE TABLE IF NOT EXISTS ZZ_STANDBY_PROBE (N integer)"_s);
        db().exec(u"INSERT INTO ZZ_STANDBY_PROBE VALUES (1)"_s);
        // Writes go on on the main server during the run.
        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        std::thread writer([&] {
            try {
                PgConnection w;
                w.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
                while (!stop) {
                    w.exec(u"INSERT INTO ZZ_STANDBY_PROBE VALUES (2)"_s);
                    ++written;
                    QThread::msleep(5);
                }
            } catch (...) {
            }
        });
        struct Join {
            std::atomic<bool> &stop;
            std::thread &t;
            ~Join() { stop = true; t.join(); }
        } join{stop, writer};
        // The standby follows: it replays up to the probe's row (under a full test run, with
        // every test's database made on the main server, that may take a while).
        const QString lsn = db().exec(u"SELECT pg_current_wal_lsn()::text"_s).value(0, 0).toString();
        {
            PgConnection s;
            s.open(ReportServerSettings(MainConnection().settings()));
            QElapsedTimer wait;
            wait.start();
            while (!s.exec(u"SELECT pg_last_wal_replay_lsn() >= CAST(:L AS pg_lsn)"_s, {{u"L"_s, lsn}}).value(0, 0).toBool()) {
                QVERIFY2(wait.elapsed() < 240000, "the standby did not replay the probe's row");
                QThread::msleep(200);
            }
        }
        Dataset d(&db());
        d.setSql(u"SELECT inet_server_port() AS PORT, pg_is_in_recovery() AS STANDBY, "
                 "(SELECT count(*) FROM ZZ_STANDBY_PROBE WHERE N = 1) AS SEEN, pg_sleep(0.3) AS PAUSE"_s);
        bool seen = false;
        QString error;
        for (int i = 0; i < 50 && !seen; ++i) {
            try {
                if (RunReportQuery(d) == RunOutcome::Rows) seen = d.value(u"SEEN"_s).toInt() == 1;
            } catch (const DbError &e) {
                error = e.message();   // the table may not have reached the standby yet
            }
            if (!seen) QThread::msleep(100);
        }
        QVERIFY2(seen, qPrintable(error));
        QCOMPARE(d.value(u"PORT"_s).toInt(), standbyPort());
        QCOMPARE(d.value(u"STANDBY"_s).toBool(), true);
        QVERIFY(written > 0);
        // The second-connection report windows bind the data module's reports connection.
        QCOMPARE(DM1().ReportConnection().exec(u"SELECT inet_server_port()"_s).value(0, 0).toInt(), standbyPort());
    }

    void userReportWriteRefusedByTheStandbyItself()
    {
        // The user signs in to the standby as himself; even outside the reports' own READ ONLY
        // transaction, the standby refuses his write.
        PgConnection c;
        c.open(ReportServerSettings(UserSettings(u"mehmet.demir"_s, u"KULlan26"_s)));
        QCOMPARE(c.exec(u"SELECT inet_server_port()"_s).value(0, 0).toInt(), standbyPort());
        QCOMPARE(c.exec(u"SELECT session_user"_s).value(0, 0).toString(), UserRole(u"mehmet.demir"_s));
        c.execScript(u"SET default_transaction_read_only = off"_s);
        try {
            c.exec(u"DELETE FROM LOGISLEM"_s);
            QFAIL("the standby took a write");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), u"25006"_s);   // read-only transaction
        }
        PgConnection admin;
        admin.open(ReportServerSettings(MainConnection().settings()));
        QVERIFY_THROWS_EXCEPTION(DbError, admin.exec(u"INSERT INTO LOGISLEM (LOG_USER) VALUES ('x')"_s));
    }

    void stoppedStandbyFallsBackWithANote()
    {
        ScriptedUiScope ui;
        QVERIFY(standby(u"stop"_s));
        const int before = db().exec(u"SELECT count(*) FROM LOGISLEM WHERE DETAIL = 'YedekSunucu'"_s).value(0, 0).toInt();
        Dataset d(&db());
        d.setSql(u"SELECT inet_server_port() AS PORT, pg_is_in_recovery() AS STANDBY"_s);
        QCOMPARE(RunReportQuery(d), RunOutcome::Rows);
        QCOMPARE(d.value(u"PORT"_s).toInt(), MainConnection().settings().port);
        QCOMPARE(d.value(u"STANDBY"_s).toBool(), false);
        const PgResult log = db().exec(u"SELECT LOG_DETAIL FROM LOGISLEM WHERE DETAIL = 'YedekSunucu' ORDER BY LOG_ID DESC"_s);
        QCOMPARE(log.rowCount(), before + 1);
        QVERIFY2(log.value(0, 0).toString().contains(QString::number(standbyPort())), qPrintable(log.value(0, 0).toString()));
    }

    void standbyAwayMidSessionThenBack()
    {
        ScriptedUiScope ui;
        CurrentUser = t_user();
        CurrentUser.login = u"admin"_s;
        CurrentUser.name = u"admin"_s;
        CurrentUser.u_type = u"A"_s;
        CurrentUser.org_tip = 3;
        QVERIFY(standby(u"start"_s));
        const int mainPort = MainConnection().settings().port;
        const auto fallbacks = [&] {
            return db().exec(u"SELECT count(*) FROM LOGISLEM WHERE DETAIL = 'YedekSunucu'"_s).value(0, 0).toInt();
        };
        // A second-connection report window's dataset, bound to the data module's connection.
        Dataset builtIn(&DM1().ReportConnection());
        builtIn.setSql(u"SELECT inet_server_port() AS PORT"_s);
        TFormSqlRapor sql;
        sql.show();
        sql.btnYeni->click();
        sql.mSql->setPlainText(u"SELECT inet_server_port() AS PORT"_s);
        sql.parseparams();
        // Each kind of report: the port it ran on.
        const auto ports = [&] {
            QList<int> out;
            out << (RunReportQuery(builtIn) == RunOutcome::Rows ? builtIn.value(u"PORT"_s).toInt() : -1);
            sql.btnCalistir->click();
            out << (sql.QSonuc->isActive() ? sql.QSonuc->value(u"PORT"_s).toInt() : -1);
            out << DM1().ReportConnection().exec(u"SELECT inet_server_port()"_s).value(0, 0).toInt();
            return out;
        };
        QCOMPARE(ports(), QList<int>({standbyPort(), standbyPort(), standbyPort()}));
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u" | "_s)));

        for (int round = 0; round < 2; ++round) {
            const int before = fallbacks();
            QVERIFY(standby(u"stop"_s));
            QCOMPARE(ports(), QList<int>({mainPort, mainPort, mainPort}));
            QCOMPARE(ports(), QList<int>({mainPort, mainPort, mainPort}));
            QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u" | "_s)));
            QCOMPARE(fallbacks(), before + 1);
            QVERIFY(standby(u"start"_s));
            QCOMPARE(ports(), QList<int>({standbyPort(), standbyPort(), standbyPort()}));
            QCOMPARE(fallbacks(), before + 1);
        }
    }
};

VELMORA_TEST_MAIN(TstReportStandby)
#include "tst_report_standby.moc"
