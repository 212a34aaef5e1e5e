#pragma once
// A local signal that lets the update program end a waiting firm selection or login: while
// such a form is open it listens on a local socket named after its class (one socket per
// open form, in a folder of the operating-system user); RequestCloseForm asks every such
// form of that class to end.

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

// The folder of the sockets: $VELMORA_SIGNAL_DIR, else the user's runtime folder.
QString CloseSignalDir();

// Listens while it exists; on a close request it calls `onClose` (the form ends as
// cancelled). Only the same operating-system user may connect.
class FormCloseListener : public QObject {
    Q_OBJECT
public:
    FormCloseListener(const QString &formClass, std::function<void()> onClose, QObject *parent = nullptr);
    ~FormCloseListener() override;
    bool isListening() const;

private:
    void onNewConnection();

    QLocalServer *m_server = nullptr;
    std::function<void()> m_onClose;
};

// Asks every waiting form of that class to end; true when at least one request was
// delivered (false when no such form is open).
bool RequestCloseForm(const QString &formClass);
