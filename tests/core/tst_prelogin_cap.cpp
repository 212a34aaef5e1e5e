// The pre-login login's connections per client address, capped by the server's module: on a
// server of this test's own (scripts/pgserver.sh, with the module of this build and a cap of
// two), as the run's shared server caps nothing (all its tests come from one address). One
// address holding the cap is refused further pre-login connections; another address, and
// another login, are not; a connection that ends gives its place back; 0 turns the cap off.
#include "tests/support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <libpq-fe.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {
// Part of the server's refusal text. It separates a refusal by the cap from a connection that
// failed for another reason.
const QString kCapText = QStringLiteral("giriş bağlantısı sayısı doldu");
const QString kPreLogin = QStringLiteral("velmoraqwe");
const QString kOtherLogin = QStringLiteral("baska_giris");
const QString kPassword = QStringLiteral("Yerel.Sifre26");

// One libpq connection, closed with the object.
class Conn {
public:
    // libpq takes two parallel arrays of C strings, each ended by a null pointer. The pointers
    // lead into the byte arrays of params, which therefore have to live until the call returns.
    // The call blocks until the attempt has ended, and a failed attempt still leaves an object
    // that holds the error text.
    Conn(const QList<QPair<QByteArray, QByteArray>> &params)
    {
        std::vector<const char *> keys, vals;
        for (const auto &p : params) {
            keys.push_back(p.first.constData());
            vals.push_back(p.second.constData());
        }
        keys.push_back(nullptr);
        vals.push_back(nullptr);
        m_conn = PQconnectdbParams(keys.data(), vals.data(), 0);
    }
    // Needed for a failed connection too, as libpq allocates the object either way.
    ~Conn() { PQfinish(m_conn); }
    // A copy would close the same connection twice.
    Conn(const Conn &) = delete;
    Conn &operator=(const Conn &) = delete;
    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(m_conn)); }
    // Several statements in one string run as one transaction, and PQexec returns only the last
    // result, or the error that stopped the run.
    bool exec(const QByteArray &sql)
    {
        PGresult *r = PQexec(m_conn, sql.constData());
        const bool good = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return good;
    }

private:
    PGconn *m_conn = nullptr;
};
} // namespace

// A server is started through the script with its own folder and port, and the tests count how
// many libpq connections it lets in. The settings go to the script through m_env, and the paths
// the script prints back fill m_server, from which params() builds the connection parameters. The
// tests share the server and run in the order of their declaration. That order matters: the second
// one turns the cap off and leaves it off, so a test that needs the cap has to stand before it.
class TstPreLoginCap : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/velmora-cap.XXXXXX")};
    QProcessEnvironment m_env;
    QMap<QString, QString> m_server;   // what `pgserver.sh env` prints
    int m_port = 0;
    bool m_started = false;

    QString script() const { return QStringLiteral(VELMORA_SOURCE_ROOT "/scripts/pgserver.sh"); }
    QString server(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(script(), args);
        // A script that can't be started, runs longer than three minutes or ends with an error
        // gives a text beginning with "failed", which callers test for.
        if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QList<QPair<QByteArray, QByteArray>> params(const QString &user, bool certificate, bool socket = false)
    {
        // With socket set, the host is a folder, which libpq takes as the place of a local socket,
        // and TLS is switched off. Otherwise the connection goes to loopback and the server's
        // certificate and name are checked against the CA file.
        QList<QPair<QByteArray, QByteArray>> p{
            {"host", (socket ? m_server.value(QStringLiteral("VELMORA_DB_SOCKET")) : QStringLiteral("127.0.0.1")).toUtf8()},
            {"port", QByteArray::number(m_port)},
            {"dbname", "postgres"},
            {"user", user.toUtf8()},
            {"sslmode", socket ? "disable" : "verify-full"},
            {"sslrootcert", m_server.value(QStringLiteral("VELMORA_DB_CA_FILE")).toUtf8()},
            {"connect_timeout", "20"}};
        if (certificate) {
            p.append(qMakePair(QByteArray("sslcert"), m_server.value(QStringLiteral("VELMORA_APP_DB_CERT_FILE")).toUtf8()));
            p.append(qMakePair(QByteArray("sslkey"), m_server.value(QStringLiteral("VELMORA_APP_DB_KEY_FILE")).toUtf8()));
        } else {
            // Without these paths libpq would look for a client certificate in the user's home
            // folder. Files that don't exist make sure that this login signs in by password alone.
            p.append(qMakePair(QByteArray("sslcert"), QByteArray("/nonexistent")));
            p.append(qMakePair(QByteArray("sslkey"), QByteArray("/nonexistent")));
            p.append(qMakePair(QByteArray("password"), (user == QStringLiteral("velmora_admin") ? adminPassword() : kPassword).toUtf8()));
        }
        return p;
    }
    QString adminPassword() const
    {
        QFile f(m_server.value(QStringLiteral("VELMORA_DB_ADMIN_PASSWORD_FILE")));
        // The line end of the file isn't part of the password.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    // A pre-login connection from loopback, as a workstation's program opens one.
    std::unique_ptr<Conn> preLogin() { return std::make_unique<Conn>(params(kPreLogin, true)); }
    // Waits until the server has let the ended connections go: a new one signs in again.
    bool signsInWithin(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            // The connection is a temporary and is closed at once, so a successful try doesn't
            // keep a place itself. Tries are repeated because the server notices the end of a
            // connection only a little later.
            if (preLogin()->ok()) return true;
            QThread::msleep(100);
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString module = qEnvironmentVariable("VELMORA_PG_AUTH_MODULE");
        QVERIFY2(QFile::exists(module), "VELMORA_PG_AUTH_MODULE names no built server module");
        QVERIFY(m_dir.isValid());
        // run as root, the server runs as the postgres user, which must enter the folder
        if (geteuid() == 0) {
            // PostgreSQL refuses to run as root, so the folder is handed to the account the server
            // will use.
            const passwd *pg = getpwnam("postgres");
            QVERIFY(pg);
            QVERIFY(chown(QFile::encodeName(m_dir.path()).constData(), pg->pw_uid, pg->pw_gid) == 0);
            QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup |
                                                    QFile::ExeOther);
        }
        {
            QTcpServer probe;
            // Port 0 lets the system choose a free one. The probe is closed at the end of this
            // block, as the server couldn't listen on the port while it is held.
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            m_port = probe.serverPort();
        }
        m_env = QProcessEnvironment::systemEnvironment();
        // Settings inherited from the run's shared server would otherwise shape this one as well.
        for (const char *k : {"VELMORA_PG_CA_DIR", "VELMORA_PG_LISTEN", "VELMORA_PG_ALLOW_NET", "VELMORA_PG_CERT_HOSTS",
                              "VELMORA_STANDBY_PORT"})
            m_env.remove(QLatin1String(k));
        m_env.insert(QStringLiteral("VELMORA_PGDATA"), m_dir.path() + QStringLiteral("/pg"));
        m_env.insert(QStringLiteral("VELMORA_PGPORT"), QString::number(m_port));
        m_env.insert(QStringLiteral("VELMORA_PG_THROWAWAY"), QStringLiteral("1"));
        // The tests below are written for a cap of two: they hold two connections and expect the
        // third to be refused.
        m_env.insert(QStringLiteral("VELMORA_PG_PRELOGIN_PER_ADDRESS"), QStringLiteral("2"));
        m_env.insert(QStringLiteral("VELMORA_APP_DB_USER"), kPreLogin);
        m_env.insert(QStringLiteral("VELMORA_PG_AUTH_MODULE"), module);
        const QString started = server({QStringLiteral("start")});
        QVERIFY2(!started.startsWith(QStringLiteral("failed")), qPrintable(started));
        // Set only after a successful start, so the cleanup destroys nothing that isn't there.
        m_started = true;
        const QString env = server({QStringLiteral("env")});
        for (const QString &line : env.split(u'\n', Qt::SkipEmptyParts)) {
            // Splits at the first equals sign, so a value may contain more of them. Lines without
            // a name before the sign are skipped.
            const int eq = line.indexOf(u'=');
            if (eq > 0) m_server.insert(line.left(eq), line.mid(eq + 1));
        }
        Conn admin(params(QStringLiteral("velmora_admin"), false));
        QVERIFY2(admin.ok(), qPrintable(admin.error()));
        // Both logins get a password. The capped one signs in by certificate over loopback and
        // needs its password only on the local socket.
        QVERIFY(admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%3'; CREATE ROLE %2 LOGIN PASSWORD '%3'")
                               .arg(kPreLogin, kOtherLogin, kPassword)
                               .toUtf8()));
    }
    void cleanupTestCase()
    {
        if (m_started) server({QStringLiteral("destroy")});
    }

    void oneAddressHoldsTheCapOnly()
    {
        std::vector<std::unique_ptr<Conn>> held;
        for (int i = 0; i < 2; ++i) {
            held.push_back(preLogin());
            QVERIFY2(held.back()->ok(), qPrintable(held.back()->error()));
        }
        {
            const auto third = preLogin();
            QVERIFY2(!third->ok(), "a third pre-login connection from the same address was let in");
            // Being refused isn't enough: a wrong certificate would fail too, so the text has to
            // name the cap.
            QVERIFY2(third->error().contains(kCapText), qPrintable(third->error()));
        }
        // another address (the server's local socket) and another login are not capped
        Conn local(params(kPreLogin, false, true));
        // Both places of the loopback address are still taken here, and the login is the same, so
        // only the address makes the difference.
        QVERIFY2(local.ok(), qPrintable(local.error()));
        std::vector<std::unique_ptr<Conn>> others;
        // Three connections are one more than the cap, from the very address that has just been
        // refused. Only the login differs.
        for (int i = 0; i < 3; ++i) {
            others.push_back(std::make_unique<Conn>(params(kOtherLogin, false)));
            QVERIFY2(others.back()->ok(), qPrintable(others.back()->error()));
        }
        // an ended connection gives its place back, also one that was refused never took one
        held.pop_back();
        // One connection is still held, so the new one takes the second place. This works only
        // once the ended one has been released.
        QVERIFY2(signsInWithin(10000), "the ended connection's place was not given back");
        held.clear();
        std::vector<std::unique_ptr<Conn>> again;
        QElapsedTimer t;
        t.start();
        // The places come back one after the other, so a refused try is dropped and repeated until
        // two are held at the same time or ten seconds have passed.
        while (again.size() < 2 && t.elapsed() < 10000) {
            auto c = preLogin();
            if (c->ok()) again.push_back(std::move(c));
            else QThread::msleep(100);
        }
        QCOMPARE(int(again.size()), 2);
        // With two held again the next one is refused: the count came back exactly, and the
        // refused tries and the ended connections didn't shift it.
        QVERIFY(!preLogin()->ok());
    }

    void zeroTurnsTheCapOff()
    {
        Conn admin(params(QStringLiteral("velmora_admin"), false));
        QVERIFY2(admin.ok(), qPrintable(admin.error()));
        // Sent on its own because ALTER SYSTEM can't run inside a transaction, which two
        // statements in one string would form.
        QVERIFY(admin.exec("ALTER SYSTEM SET velmora_auth.prelogin_per_address = 0"));
        QVERIFY(admin.exec("SELECT pg_reload_conf()"));
        // The reload call returns before the server's processes have read the new setting, so the
        // test waits before it connects.
        QThread::msleep(500);
        std::vector<std::unique_ptr<Conn>> held;
        // Four at once is twice the earlier cap, so with the cap still on, the third would already
        // fail.
        for (int i = 0; i < 4; ++i) {
            held.push_back(preLogin());
            QVERIFY2(held.back()->ok(), qPrintable(held.back()->error()));
        }
    }
};

VELMORA_TEST_MAIN(TstPreLoginCap)
#include "tst_prelogin_cap.moc"
