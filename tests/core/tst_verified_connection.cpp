// Every connection to the database server is TLS, verified against the installation's CA file
// and the host name: the test run's server (its certificate from the run's CA) is accepted; the
// same server under another CA, or with the CA file missing, is refused with a Turkish message
// and the client library's own text kept for the statement dump. The pre-login login signs in
// only with the installation's client certificate, found through the settings. A stand-in on the reports
// server's address that asks for the password in clear gets nothing from a report connection,
// whether it declines TLS or offers a certificate of its own; an unverified client hands it the
// password, which shows the stand-in would have caught it.
#include "core/db/db_errors.h"
#include "core/db/pg_connection.h"
#include "core/db/report_connection.h"
#include "core/startup/installation_settings.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QString sourceDir() { return QFileInfo(QStringLiteral(__FILE__)).absolutePath(); }

// A CA of its own, a certificate from it for 127.0.0.1 and a client certificate from it for
// `login` (ca/client-<login>.crt and .key), made by the set-up's script.
bool MakeOtherCa(const QString &dir, const QString &login)
{
    QProcess p;
    p.start(u"bash"_s, {sourceDir() + u"/../../scripts/make-server-cert.sh"_s, u"--ca-dir"_s, dir + u"/ca"_s,
                        u"--out-dir"_s, dir, u"--host"_s, u"127.0.0.1"_s, u"--client"_s, login});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// Sets the installation's CA file for the test and restores it after.
class CaFileScope {
public:
    explicit CaFileScope(const QString &file) : m_old(qgetenv("VELMORA_DB_CA_FILE"))
    {
        qputenv("VELMORA_DB_CA_FILE", QFile::encodeName(file));
    }
    ~CaFileScope() { qputenv("VELMORA_DB_CA_FILE", m_old); }

private:
    QByteArray m_old;
};

// Keeps environment variables as they were, whatever the test sets.
class EnvScope {
public:
    explicit EnvScope(const QList<const char *> &names)
    {
        for (const char *n : names) m_old.append({n, qEnvironmentVariableIsSet(n), qgetenv(n)});
    }
    ~EnvScope()
    {
        for (const Old &o : std::as_const(m_old)) o.set ? qputenv(o.name, o.value) : qunsetenv(o.name);
    }

private:
    struct Old {
        const char *name;
        bool set;
        QByteArray value;
    };
    QList<Old> m_old;
};

// A copy of `from` at `to` that only its owner reads (the client library takes no other key).
bool CopyPrivate(const QString &from, const QString &to)
{
    return QFile::copy(from, to) && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The stand-in of tests/core/pg_stand_in.py, on a free loopback port, recording into a file.
class StandIn {
public:
    StandIn(const QString &record, const QString &mode, const QString &dir) : m_record(record)
    {
        m_p.start(u"/usr/bin/python3"_s, {sourceDir() + u"/pg_stand_in.py"_s, record, mode,
                                          dir + u"/server.crt"_s, dir + u"/server.key"_s});
        if (m_p.waitForReadyRead(20000)) m_port = m_p.readLine().trimmed().toInt();
    }
    ~StandIn()
    {
        m_p.kill();
        m_p.waitForFinished(5000);
    }
    int port() const { return m_port; }
    QByteArray received() const
    {
        QFile f(m_record);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QProcess m_p;
    QString m_record;
    int m_port = 0;
};

}   // namespace

class TstVerifiedConnection : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString otherCa;

    TestDatabase &tdb() { return TestDatabase::instance(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(Installation::caFile()), "the test run's server has a CA file (scripts/run-tests.sh)");
        QVERIFY(MakeOtherCa(tmp.path(), tdb().preLoginUser()));
        otherCa = tmp.path() + u"/ca/ca.crt"_s;
    }

    // The real server on loopback, its certificate signed by the run's CA, as seen through
    // three CA files.
    void serverVerifiedAgainstCaFile_data()
    {
        QTest::addColumn<QString>("caFile");
        QTest::addColumn<QString>("message");   // empty: accepted
        QTest::addColumn<QString>("clientText");
        QTest::newRow("the run's CA") << Installation::caFile() << QString() << QString();
        QTest::newRow("a CA that did not sign it")
            << u"OTHER"_s
            << u"Veritabanı sunucusuna bağlanılamadı: sunucunun sertifikası doğrulanamadı. Bağlantı kesildi; parola "
               "gönderilmedi."_s
            << u"certificate verify failed"_s;
        QTest::newRow("no CA file")
            << u"MISSING"_s << u"Veritabanı sunucusuna bağlanılamadı: kurulumun sertifika yetkilisi dosyası bulunamadı ("_s
            << u"root certificate file"_s;
    }
    void serverVerifiedAgainstCaFile()
    {
        QFETCH(QString, caFile);
        QFETCH(QString, message);
        QFETCH(QString, clientText);
        if (caFile == u"OTHER"_s) caFile = otherCa;
        if (caFile == u"MISSING"_s) caFile = tmp.path() + u"/absent/ca.crt"_s;
        const CaFileScope scope(caFile);
        PgConnection c;
        try {
            c.open(tdb().appSettings(tdb().firmSchema()));
        } catch (const DbError &e) {
            QVERIFY2(!message.isEmpty(), qPrintable(e.serverText()));
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
            if (caFile.contains(u"absent"_s)) QVERIFY(e.message().contains(caFile));
            QVERIFY2(e.serverText().contains(clientText), qPrintable(e.serverText()));
            QVERIFY(!RecentServerErrors().isEmpty());
            QVERIFY(RecentServerErrors().constLast().contains(clientText));
            return;
        }
        QVERIFY2(message.isEmpty(), "connected although the certificate does not verify");
        const PgResult r = c.exec(u"SELECT ssl, version FROM pg_stat_ssl WHERE pid = pg_backend_pid()"_s);
        QCOMPARE(r.value(0, 0).toBool(), true);
        QVERIFY(r.value(0, 1).toString().startsWith(u"TLS"_s));
    }

    // The pre-login login's client certificate and key, found as the programs find them: the
    // environment, else the INI's [Database] CertFile and KeyFile, else velmora-client.crt and
    // velmora-client.key beside the INI. Without them, or with a pair from another CA, the
    // connection is refused with a message that names the certificate file.
    void preLoginCertificateFromTheSettings_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the environment") << u"env"_s << true;
        QTest::newRow("the INI's CertFile and KeyFile") << u"ini"_s << true;
        QTest::newRow("beside the INI") << u"beside"_s << true;
        QTest::newRow("none") << u"none"_s << false;
        QTest::newRow("a pair from another CA") << u"other"_s << false;
    }
    void preLoginCertificateFromTheSettings()
    {
        QFETCH(QString, where);
        QFETCH(bool, accepted);
        const QString cert = qEnvironmentVariable("VELMORA_APP_DB_CERT_FILE"), key = qEnvironmentVariable("VELMORA_APP_DB_KEY_FILE");
        QVERIFY2(QFile::exists(cert) && QFile::exists(key), "the test run's server issued the client certificate");
        const EnvScope scope({"VELMORA_APP_DB_CERT_FILE", "VELMORA_APP_DB_KEY_FILE", "VELMORA_INSTALL_INI"});
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ini = dir.filePath(u"velmora-install.ini"_s), beside = dir.filePath(u"velmora-client.crt"_s);
        qputenv("VELMORA_INSTALL_INI", QFile::encodeName(ini));
        QByteArray iniText = "[Database]\n";
        QString expectedFile = beside;
        if (where != u"env"_s) {
            qunsetenv("VELMORA_APP_DB_CERT_FILE");
            qunsetenv("VELMORA_APP_DB_KEY_FILE");
        }
        if (where == u"ini"_s) {
            QVERIFY(QFile::copy(cert, dir.filePath(u"a.crt"_s)) && CopyPrivate(key, dir.filePath(u"a.key"_s)));
            iniText += "CertFile=" + QFile::encodeName(dir.filePath(u"a.crt"_s)) + "\nKeyFile=" +
                       QFile::encodeName(dir.filePath(u"a.key"_s)) + "\n";
        } else if (where == u"beside"_s) {
            QVERIFY(QFile::copy(cert, beside) && CopyPrivate(key, dir.filePath(u"velmora-client.key"_s)));
        } else if (where == u"other"_s) {
            const QString other = tmp.filePath(u"ca/client-"_s + tdb().preLoginUser());
            QVERIFY(QFile::copy(other + u".crt"_s, beside) && CopyPrivate(other + u".key"_s, dir.filePath(u"velmora-client.key"_s)));
        }
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(iniText);
        }
        PgConnection c;
        try {
            c.open(tdb().preLoginSettings(tdb().firmSchema()));
        } catch (const DbError &e) {
            QVERIFY2(!accepted, qPrintable(e.serverText()));
            QCOMPARE(e.message(), u"Veritabanı sunucusuna bağlanılamadı: kurulumun istemci sertifikası kullanılamadı (%1)."_s
                                      .arg(expectedFile));
            return;
        }
        QVERIFY2(accepted, "the pre-login login signed in without the installation's client certificate");
        QCOMPARE(c.exec(u"SELECT client_dn FROM pg_stat_ssl WHERE pid = pg_backend_pid()"_s).value(0, 0).toString(),
                 u"/CN="_s + tdb().preLoginUser());
    }

    // The server itself refuses a login without TLS (only hostssl entries), so a client that
    // does not ask for it cannot log in even with the right password.
    void serverRefusesPlainLogins()
    {
        const ConnectionSettings s = tdb().appSettings();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PGPASSWORD"_s, s.password);
        p.setProcessEnvironment(env);
        p.start(u"/usr/lib/postgresql/15/bin/psql"_s,
                {u"host=%1 port=%2 user=%3 dbname=%4 sslmode=disable"_s.arg(s.host).arg(s.port).arg(s.user, s.database),
                 u"-XAtc"_s, u"SELECT 1"_s});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY2(p.readAllStandardError().contains("no encryption"), "refused for want of TLS");
    }

    // A stand-in on the reports server's address: a connection to it is refused with the message
    // and the report connection breaks off before any password and goes on on the main server;
    // an unverified client gives the stand-in the password.
    void reportStandInGetsNoPassword_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("stand-in without TLS") << u"plain"_s;
        QTest::newRow("stand-in with a certificate of another CA") << u"tls"_s;
    }
    void reportStandInGetsNoPassword()
    {
        QFETCH(QString, mode);
        const QString record = tmp.filePath(mode + u".rec"_s);
        QFile::remove(record);
        StandIn standIn(record, mode, tmp.path());
        QVERIFY(standIn.port() > 0);
        ConnectionSettings base = tdb().appSettings(tdb().firmSchema());
        const QByteArray password = base.password.toUtf8();
        QVERIFY(password.size() >= 8);

        // Straight at the stand-in: refused with the message.
        ConnectionSettings at = base;
        at.host = u"127.0.0.1"_s;
        at.port = standIn.port();
        try {
            PgConnection direct;
            direct.open(at);
            QFAIL("connected to the stand-in");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(u"sunucunun sertifikası doğrulanamadı"_s), qPrintable(e.serverText()));
        }
        // As the reports server: the report goes on on the main server.
        qputenv("VELMORA_REPORTS_HOST", "127.0.0.1");
        qputenv("VELMORA_REPORTS_PORT", QByteArray::number(standIn.port()));
        PgConnection c;
        QString note;
        OpenReportConnection(c, base, &note);
        qunsetenv("VELMORA_REPORTS_HOST");
        qunsetenv("VELMORA_REPORTS_PORT");
        QCOMPARE(c.exec(u"SELECT inet_server_port()"_s).value(0, 0).toInt(), base.port);
        QTRY_VERIFY_WITH_TIMEOUT(!standIn.received().isEmpty(), 5000);
        const QByteArray got = standIn.received();
        QVERIFY2(!got.contains(password), got.toHex().constData());
        QVERIFY(!got.contains(base.user.toUtf8()));   // not even the start-up message
        if (mode == u"tls"_s) QVERIFY(got.contains("handshake-failed"));

        // The same stand-in and a client that does not verify: the password arrives.
        QFile::remove(record);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PGPASSWORD"_s, base.password);
        p.setProcessEnvironment(env);
        p.start(u"/usr/lib/postgresql/15/bin/psql"_s,
                {u"host=127.0.0.1 port=%1 user=%2 dbname=x sslmode=%3"_s.arg(standIn.port())
                     .arg(base.user, mode == u"tls"_s ? u"require"_s : u"disable"_s),
                 u"-XAtc"_s, u"SELECT 1"_s});
        QVERIFY(p.waitForFinished(30000));
        QTRY_VERIFY_WITH_TIMEOUT(standIn.received().contains(password), 5000);
    }
};

VELMORA_TEST_MAIN(TstVerifiedConnection)
#include "tst_verified_connection.moc"
