// The restore drill, on a server of its own (scripts/pgserver.sh on another loopback port, with
// PostgreSQL's durability defaults): a full backup with pgBackRest, rows committed after it
// (and a transaction rolled back), the server stopped and its data folder destroyed, a restore
// to the latest point of the WAL archive; then every committed row is there (count and digest),
// the rolled-back ones are not, and the main window's information tile shows the backup's
// finish time as pgBackRest reports it.
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/installer/db_installer.h"
#include "core/login/sign_in.h"
#include "core/mainwin/main_window.h"
#include "core/runtime/runtime_state.h"
#include "core/startup/installation_settings.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

QString pgserverScript() { return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + u"/../../scripts/pgserver.sh"_s; }

struct Digest {
    qint64 rows = 0;
    QString md5;
    bool operator==(const Digest &o) const { return rows == o.rows && md5 == o.md5; }
};

}   // namespace

namespace {
const QString kDrillPassword = QStringLiteral("TATbikat26");
} // namespace

class TstBackupRestore : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{QDir::tempPath() + u"/velmora-drill-XXXXXX"_s};
    int m_port = 0;

    QString base() const { return m_dir.filePath(u"srv"_s); }
    QString dataFolder() const { return base() + u"/pg"_s; }

    // Runs scripts/pgserver.sh COMMAND for the drill's server; true on exit 0.
    bool pgserver(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"VELMORA_PGDATA"_s, dataFolder());
        env.insert(u"VELMORA_PGPORT"_s, QString::number(m_port));
        env.remove(u"VELMORA_PG_THROWAWAY"_s);
        // The drill's server gets its certificate from the test run's CA, which the
        // connections of this process verify against.
        env.insert(u"VELMORA_PG_CA_DIR"_s, QFileInfo(Installation::caFile()).absolutePath());
        p.setProcessEnvironment(env);
        p.start(u"bash"_s, QStringList{pgserverScript()} + args);
        if (!p.waitForFinished(600000)) return false;
        if (p.exitCode() != 0)
            qWarning("pgserver %s: %s%s", qPrintable(args.join(u' ')), p.readAllStandardOutput().constData(),
                     p.readAllStandardError().constData());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    ConnectionSettings server(const QString &searchPath = {}) const
    {
        ConnectionSettings s;
        s.port = m_port;
        s.user = u"velmora_admin"_s;
        QFile f(base() + u"/admin.pass"_s);
        if (f.open(QIODevice::ReadOnly)) s.password = QString::fromUtf8(f.readAll()).trimmed();
        s.searchPath = searchPath;
        return s;
    }

    Digest digest(PgConnection &c)
    {
        const PgResult r = c.exec(u"SELECT count(*), md5(COALESCE(string_agg(N || ':' || T, ',' ORDER BY N), '')) "
                                  "FROM public.DRILL_ROWS"_s);
        return {r.value(0, 0).toLongLong(), r.value(0, 1).toString()};
    }

    // Finish time of the latest backup as pgBackRest itself reports it.
    qint64 latestBackupStop()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PGBACKREST_CONFIG"_s, base() + u"/pgbackrest.conf"_s);
        p.setProcessEnvironment(env);
        p.start(u"pgbackrest"_s, {u"--stanza=velmora"_s, u"--output=json"_s, u"info"_s});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return -1;
        const QJsonArray backups = QJsonDocument::fromJson(p.readAllStandardOutput()).array().at(0)[u"backup"_s].toArray();
        if (backups.isEmpty()) return -1;
        return backups.last()[u"timestamp"_s][u"stop"_s].toInteger(-1);
    }

    // The information tile's last line, with the data module on the connections of a user of the
    // drill's database, signed in as the login dialog signs him in.
    QString backupLineOfTheTile()
    {
        DM1Destroy();
        ResetRuntimeState();
        ModuleNumber = 1;
        FirmDatabaseName = u"NORVA2026"_s;
        {
            PgConnection c;
            c.open(server(u"norva2026"_s));
            c.exec(u"INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, PW_HASH, SUPERVIZOR, AKTIF, PW_MUST_CHANGE, PW_CH_DATE) "
                   "VALUES ('tatbikat', 'Tatbikat', FN_PW_HASH(:P), 'A', 1, 0, clock_timestamp()) "
                   "ON CONFLICT (LOGIN_NAME) DO NOTHING"_s, {{u"P"_s, kDrillPassword}});
            c.exec(u"SELECT FN_SET_USER_ROLE_PASSWORD('tatbikat', :P)"_s, {{u"P"_s, kDrillPassword}});
        }
        {
            ConnectionSettings pre = server(u"norva2026"_s);
            pre.user = TestDatabase::instance().preLoginUser();
            pre.password = TestDatabase::instance().preLoginPassword();
            PgConnection preLogin, own;
            preLogin.open(pre);
            if (!SignIn(preLogin, u"tatbikat"_s, kDrillPassword, own).ownConnection) return u"(the sign-in refused)"_s;
            DbUserName = own.settings().user;
            DbPassword = kDrillPassword;
        }
        ConnectionSettings app = server();
        app.user = DbUserName;
        app.password = DbPassword;
        if (DM1Create(app) != DmResult::Accepted) return u"(the data module refused)"_s;
        SetMainConnection(&DM1().Database1());
        CurrentUser.name = u"Tatbikat"_s;
        QString line;
        {
            TAnaForm f;
            f.show();
            line = f.infoText().split(u"\r\n"_s).value(3);
        }
        SetMainConnection(nullptr);
        DM1Destroy();
        return line;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("VELMORA_PGPORT").isEmpty()) QSKIP("needs the test run's own server (scripts/run-tests.sh)");
        if (QStandardPaths::findExecutable(u"pgbackrest"_s).isEmpty()) QSKIP("pgbackrest is not installed");
        QVERIFY(m_dir.isValid());
        // Run as root, the server runs as postgres, which must be able to enter the folder.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ExeGroup | QFileDevice::ExeOther);
        m_port = qEnvironmentVariableIntValue("VELMORA_PGPORT") + 42;
        QVERIFY(pgserver({u"start"_s}));
        InstallOptions o;
        o.server = server();
        o.appUser = TestDatabase::instance().preLoginUser();
        o.appPassword = TestDatabase::instance().preLoginPassword();
        DbInstaller(o).run();
    }
    void cleanupTestCase()
    {
        if (m_port) pgserver({u"destroy"_s});
    }

    void committedRowsSurviveTheLossOfTheDataFolder()
    {
        ScriptedUiScope ui;
        QCOMPARE(backupLineOfTheTile(), u"Son Yedek Tarihi: YEDEK ALINMAMIŞ!"_s);
        {
            PgConnection c;
            c.open(server());
            c.exec(u"CREATE TABLE public.DRILL_ROWS (N integer PRIMARY KEY, T text NOT NULL)"_s);
            c.exec(u"INSERT INTO public.DRILL_ROWS SELECT n, md5(n::text) FROM generate_series(1, 1000) n"_s);
        }
        QElapsedTimer t;
        t.start();
        QVERIFY(pgserver({u"backup"_s}));
        qInfo("full backup: %lld ms", t.elapsed());
        const qint64 stop = latestBackupStop();
        QVERIFY(stop > 0);

        // After the backup: committed transactions of several sizes, one rolled back, and
        // changes to rows the backup holds.
        Digest before;
        {
            PgConnection c;
            c.open(server());
            c.exec(u"INSERT INTO public.DRILL_ROWS SELECT n, md5(n::text) FROM generate_series(1001, 21000) n"_s);
            for (int i = 0; i < 20; ++i)
                c.exec(u"INSERT INTO public.DRILL_ROWS VALUES (:N, :T)"_s,
                       {{u"N"_s, 30000 + i}, {u"T"_s, u"tek satır %1"_s.arg(i)}});
            c.exec(u"UPDATE public.DRILL_ROWS SET T = 'değişti' WHERE N % 7 = 0 AND N <= 1000"_s);
            c.exec(u"DELETE FROM public.DRILL_ROWS WHERE N BETWEEN 500 AND 510"_s);
            c.exec(u"BEGIN"_s);
            c.exec(u"INSERT INTO public.DRILL_ROWS VALUES (99999, 'geri alındı')"_s);
            c.exec(u"ROLLBACK"_s);
            before = digest(c);
        }
        QCOMPARE(before.rows, 1000 + 20000 + 20 - 11);

        QVERIFY(pgserver({u"stop"_s}));
        QVERIFY(QDir(dataFolder()).removeRecursively());
        t.restart();
        QVERIFY(pgserver({u"restore"_s}));
        qInfo("restore: %lld ms", t.elapsed());

        PgConnection c;
        c.open(server());
        const Digest after = digest(c);
        QCOMPARE(after.rows, before.rows);
        QCOMPARE(after.md5, before.md5);
        QCOMPARE(c.exec(u"SELECT count(*) FROM public.DRILL_ROWS WHERE N = 99999"_s).value(0, 0).toInt(), 0);

        // The tile: the backup's finish time in the server's time zone.
        const QTimeZone zone(c.exec(u"SHOW timezone"_s).value(0, 0).toString().toUtf8());
        QVERIFY(zone.isValid());
        const QString finished =
            QDateTime::fromSecsSinceEpoch(stop, zone).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        QCOMPARE(backupLineOfTheTile(), u"Son Yedek Tarihi: "_s + finished);
    }
};

VELMORA_TEST_MAIN(TstBackupRestore)
#include "tst_backup_restore.moc"
