/*
 * Carries a close request from one program to the forms of another over local sockets. The file
 * name is the only link between the sides: FormCloseListener creates "<class>.<process
 * id>.<serial>" in CloseSignalDir, and RequestCloseForm finds it there by its class prefix. Both
 * must therefore see the same folder and use safeName. The message is one line, and no answer
 * comes back.
 */
#include "core/startup/close_signal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
const QByteArray kRequest = QByteArrayLiteral("CLOSE\n");

QString safeName(const QString &formClass)
{
    // Replacing dots, slashes and wildcards keeps the class name one file name part and keeps the
    // request's search pattern exact.
    static const QRegularExpression bad(QStringLiteral("[^A-Za-z0-9_]"));
    return QString(formClass).replace(bad, QStringLiteral("_"));
}
} // namespace

QString CloseSignalDir()
{
    QString dir = qEnvironmentVariable("VELMORA_SIGNAL_DIR");
    if (dir.isEmpty()) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        dir = (runtime.isEmpty() ? QDir::tempPath() : runtime) + QStringLiteral("/velmora-signal");
    }
    if (!QDir(dir).exists()) {
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return dir;
}

FormCloseListener::FormCloseListener(const QString &formClass, std::function<void()> onClose, QObject *parent)
    : QObject(parent), m_onClose(std::move(onClose))
{
    // The serial keeps two listeners of one class in one process apart, for example
    // "TFormFirmaSec.4711.1" and "TFormFirmaSec.4711.2".
    static int serial = 0;
    const QString path = CloseSignalDir() + u'/' + safeName(formClass) + u'.' +
                         QString::number(QCoreApplication::applicationPid()) + u'.' + QString::number(++serial);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by an earlier process with the same id would make listen() fail.
    QLocalServer::removeServer(path);
    m_server->listen(path);
    connect(m_server, &QLocalServer::newConnection, this, &FormCloseListener::onNewConnection);
}

FormCloseListener::~FormCloseListener() { m_server->close(); }

bool FormCloseListener::isListening() const { return m_server->isListening(); }

void FormCloseListener::onNewConnection()
{
    while (QLocalSocket *s = m_server->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            // A request may arrive in pieces; the handler waits for the next readyRead until the
            // line is complete.
            if (!s->canReadLine()) return;
            const QByteArray line = s->readLine(64);
            s->disconnectFromServer();
            if (line == kRequest && m_onClose) m_onClose();
        });
        // Data that came before the connect above sends no further signal, so the handler is
        // started by hand.
        if (s->canReadLine()) emit s->readyRead();
    }
}

bool RequestCloseForm(const QString &formClass)
{
    const QDir dir(CloseSignalDir());
    bool delivered = false;
    // Unix sockets are listed only with QDir::System. The dot before the star keeps "TFormA" from
    // matching the sockets of "TFormAB".
    const QStringList sockets = dir.entryList({safeName(formClass) + QStringLiteral(".*")}, QDir::System | QDir::Files);
    for (const QString &name : sockets) {
        const QString path = dir.filePath(name);
        QLocalSocket s;
        s.connectToServer(path);
        if (!s.waitForConnected(1000)) {
            QFile::remove(path);   // left behind by a program that ended without closing it
            continue;
        }
        s.write(kRequest);
        // The wait stands first so that it also runs once an earlier form has been reached. True
        // means the bytes were sent, not that the form has ended.
        delivered = s.waitForBytesWritten(1000) || delivered;
        s.disconnectFromServer();
    }
    return delivered;
}
