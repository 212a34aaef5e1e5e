#include "core/startup/close_signal.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

namespace {
const QByteArray kRequest = QByteArrayLiteral("CLOSE\n");

QString osUser()
{
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty()) u = qEnvironmentVariable("LOGNAME");
    if (u.isEmpty()) u = QStringLiteral("user");
    return u;
}
} // namespace

QString CloseSignalName(const QString &formClass)
{
    static const QRegularExpression bad(QStringLiteral("[^A-Za-z0-9_.-]"));
    QString n = QStringLiteral("velmora-") + formClass + u'-' + osUser();
    return n.replace(bad, QStringLiteral("_"));
}

FormCloseListener::FormCloseListener(const QString &formClass, std::function<void()> onClose, QObject *parent)
    : QObject(parent), m_onClose(std::move(onClose))
{
    const QString name = CloseSignalName(formClass);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // A socket left behind by a process that ended without closing it.
        QLocalServer::removeServer(name);
        m_server->listen(name);
    }
    connect(m_server, &QLocalServer::newConnection, this, &FormCloseListener::onNewConnection);
}

FormCloseListener::~FormCloseListener() { m_server->close(); }

bool FormCloseListener::isListening() const { return m_server->isListening(); }

void FormCloseListener::onNewConnection()
{
    while (QLocalSocket *s = m_server->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            if (!s->canReadLine()) return;
            const QByteArray line = s->readLine(64);
            s->disconnectFromServer();
            if (line == kRequest && m_onClose) m_onClose();
        });
        if (s->canReadLine()) emit s->readyRead();
    }
}

bool RequestCloseForm(const QString &formClass)
{
    QLocalSocket s;
    s.connectToServer(CloseSignalName(formClass));
    if (!s.waitForConnected(1000)) return false;
    s.write(kRequest);
    const bool ok = s.waitForBytesWritten(1000);
    s.disconnectFromServer();
    return ok;
}
