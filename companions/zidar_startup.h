#pragma once
// Zidar, the user and rights administration program: the firm (from the command line or the
// firm selection), the data module with the program's own module number and version, the
// login, and for an administrator (user type "A") the users-and-rights window as the main
// window.

#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class QApplication;
class QWidget;
class TFormKullaniciHak;

inline constexpr int kZidarModuleNumber = 4;
inline constexpr int kZidarProgramVersion = 60;

// Runs the start-up with the command-line arguments (without the program name); the users
// window, not yet shown, or nullptr when the program ends here.
std::unique_ptr<TFormKullaniciHak> StartZidar(const QStringList &args);

// One Zidar per user session: a later start hands over to the running one, which brings its
// window (the start-up dialog still open, else the main window) to the front.
class ZidarInstance : public QObject {
    Q_OBJECT
public:
    // The local socket of the session: in the user's runtime folder.
    static QString serverName();
    // True when a running Zidar took over; this start then ends.
    static bool handOver(int timeoutMs = 5000);

    // Listens for later starts. False when the socket cannot be made (then starts are not joined).
    bool listen();
    void setWindow(QWidget *window) { m_window = window; }

Q_SIGNALS:
    void raised(QWidget *window);

private:
    void raiseWindow();
    QLocalServer m_server;
    QPointer<QWidget> m_window;
};

// The whole program: StartZidar, the users window registered for the update program, the
// message loop until it closes. Returns the process exit code.
int RunZidar(QApplication &app);
