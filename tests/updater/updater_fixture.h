#pragma once
// Shared pieces of the update program's tests: an isolated program folder and settings, the
// loopback update server, archives made with python, and the fake module program.

#include "core/db/pg_connection.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/user_login.h"
#include "updater/module_signature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace updater_test {

// The login the update program signs in with ([Updater] User and its password, through the
// environment): the installation's update login, which writes nothing, or an administrator's
// own role, whose session stores and clears the modules of the headquarters tables.
struct UpdaterLogin {
    QString user, password;
    static UpdaterLogin installation()
    {
        return {qEnvironmentVariable("VELMORA_UPDATE_DB_USER", QStringLiteral("rqinyqueby")),
                envSecret("VELMORA_UPDATE_DB_PASSWORD")};
    }
    static UpdaterLogin administrator() { return {UserRole(QStringLiteral("admin")), QStringLiteral("YONetim26")}; }
    void use() const
    {
        qputenv("VELMORA_UPDATE_DB_USER", user.toUtf8());
        qputenv("VELMORA_UPDATE_DB_PASSWORD", password.toUtf8());
    }
};

// Debian's interpreter (python3-* packages); a shim in front of it on PATH may be slow to start.
inline QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// Writes an archive of `kind` (see update_server.py) with members "NAME=SOURCE".
inline bool makeArchive(const QString &kind, const QString &out, const QStringList &members, int timeoutMs = 30000)
{
    QProcess p;
    p.start(python(), QStringList{QStringLiteral(UPDATER_SERVER_SCRIPT), QStringLiteral("archive"), kind, out} + members);
    return p.waitForFinished(timeoutMs) && p.exitCode() == 0;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &data, bool exec = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    if (exec) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The texts of the ticked rows of a check list.
inline QStringList ticked(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
    return out;
}

// The install as the user runs it: the module list is read (into `listed`) and left with
// "İleri", the result window with "Güncelle".
inline void scriptInstall(ScriptedUi &ui, QStringList *listed = nullptr)
{
    ui.onDialog(QStringLiteral("fModuller"), [listed](QDialog *d) {
        if (listed) *listed = ticked(d->findChild<QListWidget *>(QStringLiteral("CheckListBox1")));
        d->findChild<QPushButton *>(QStringLiteral("btnIleri"))->click();
        return int(QDialog::Accepted);
    });
    ui.onDialog(QStringLiteral("fSonuc"), [](QDialog *d) {
        d->findChild<QPushButton *>(QStringLiteral("btnGuncelle"))->click();
        return int(QDialog::Accepted);
    });
}

// The publisher's private key of the test run (scripts/run-tests.sh makes the pair and gives
// the programs the public one).
inline QString signingKey() { return qEnvironmentVariable("VELMORA_TEST_UPDATE_SIGNING_KEY"); }

// The publisher's signature (base64) of `data` as module `key` at `version` for an edition
// (Merkez unless given), made with `keyFile` (the run's key unless another is given).
inline QString signatureOf(const QString &key, const QString &version, const QByteArray &data,
                           const QString &keyFile = signingKey(), const QString &edition = QStringLiteral("Merkez"))
{
    return SignModule(keyFile, edition, key, version, QCryptographicHash::hash(data, QCryptographicHash::Sha256), nullptr);
}

inline bool runOpenssl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Two test CAs in `dir` (ca.pem and other.pem with their keys) and a certificate for 127.0.0.1
// signed by the first (server.pem, server.key).
inline bool makeTestCertificates(const QString &dir)
{
    QDir().mkpath(dir);
    for (const QString &ca : {QStringLiteral("ca"), QStringLiteral("other")})
        if (!runOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Velmora Test " + ca,
                         "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                         "-keyout", dir + ca + ".key", "-out", dir + ca + ".pem"}))
            return false;
    if (!runOpenssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", dir + "server.key", "-out",
                     dir + "server.csr"}))
        return false;
    QFile ext(dir + QStringLiteral("server.ext"));
    if (!ext.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    ext.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
    ext.close();
    return runOpenssl({"x509", "-req", "-in", dir + "server.csr", "-CA", dir + "ca.pem", "-CAkey", dir + "ca.key",
                       "-CAcreateserial", "-days", "2", "-extfile", dir + "server.ext", "-out", dir + "server.pem"});
}

// Names, sizes and digests of every file under a folder (TEMP left out): a folder's fingerprint.
inline QStringList fingerprint(const QString &dir, bool skipTemp = true)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString rel = QDir(dir).relativeFilePath(p);
        if (skipTemp && rel.startsWith(QStringLiteral("TEMP/"))) continue;
        out << rel + u' ' +
                   QString::fromLatin1(QCryptographicHash::hash(readAll(p), QCryptographicHash::Sha1).toHex());
    }
    out.sort();
    return out;
}

// The update server on loopback, serving `root`.
class UpdateServer {
public:
    explicit UpdateServer(const QString &root, const QStringList &tls = {}) : m_root(root)
    {
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        m_proc.start(python(), QStringList{QStringLiteral(UPDATER_SERVER_SCRIPT), QStringLiteral("serve"), root} +
                                   (tls.isEmpty() ? QStringList() : QStringList{QStringLiteral("--tls")} + tls));
        if (!m_proc.waitForStarted(10000)) return;
        while (m_port == 0 && m_proc.waitForReadyRead(10000)) {
            const QByteArray line = m_proc.readLine().trimmed();
            if (line.startsWith("PORT ")) m_port = line.mid(5).toInt();
        }
    }
    ~UpdateServer()
    {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
    int port() const { return m_port; }
    QString url(const QString &scheme = QStringLiteral("http")) const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_port);
    }
    QString edition() const { return m_root; }   // files of the edition folder go here
    // The recorded requests as (method, path, absolute, headers) JSON objects.
    QList<QVariantMap> requests() const
    {
        QList<QVariantMap> out;
        for (const QByteArray &line : readAll(m_root + QStringLiteral("/requests.log")).split('\n'))
            if (!line.trimmed().isEmpty()) out << QJsonDocument::fromJson(line).object().toVariantMap();
        return out;
    }
    // The recorded requests of one method whose path ends with `name`.
    QList<QVariantMap> requestsFor(const QString &method, const QString &name) const
    {
        QList<QVariantMap> out;
        for (const QVariantMap &r : requests())
            if (r.value(QStringLiteral("method")).toString() == method &&
                r.value(QStringLiteral("path")).toString().endsWith(name))
                out << r;
        return out;
    }
    void clearRequests() const { QFile::remove(m_root + QStringLiteral("/requests.log")); }
    void setBehaviour(const QByteArray &json) const
    {
        QFile f(m_root + QStringLiteral("/behaviour.json"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(json);
    }

private:
    QString m_root;
    QProcess m_proc;
    int m_port = 0;
};

// A fake module program; `ready` once it listens.
class FakeModule {
public:
    FakeModule(const QString &program, const QStringList &args)
    {
        m_proc.start(program, args);
        m_ready = m_proc.waitForStarted(10000) && m_proc.waitForReadyRead(10000) &&
                  m_proc.readAll().contains("ready");
    }
    ~FakeModule()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }
    bool ready() const { return m_ready; }
    bool running() { return m_proc.state() == QProcess::Running; }
    bool waitEnded(int ms) { return m_proc.state() == QProcess::NotRunning || m_proc.waitForFinished(ms); }
    QProcess &process() { return m_proc; }

private:
    QProcess m_proc;
    bool m_ready = false;
};

} // namespace updater_test
