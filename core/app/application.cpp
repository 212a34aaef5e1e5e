#include "core/app/application.h"

#include "core/db/pg_connection.h"
#include "core/ui/ui_service.h"

#include <QTextStream>
#include <cstdlib>

namespace {
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DbError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Beklenmeyen bir hata oluştu.");
    }
}

// A message box runs an event loop of its own; an error thrown while it shows is written to
// the error output instead of opening a second box over the first.
bool g_showing = false;
} // namespace

void ShowUnhandledError(std::exception_ptr error)
{
    const QString text = QStringLiteral("Hata:") + errorText(error);
    if (g_showing) {
        QTextStream(stderr) << text << "\n";
        return;
    }
    g_showing = true;
    try {
        ShowError(text);
    } catch (...) {
        QTextStream(stderr) << text << "\n";
    }
    g_showing = false;
}

bool RunGuarded(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (...) {
        ShowUnhandledError(std::current_exception());
        return false;
    }
}

void KeepLocalTimeZoneLoaded()
{
    if (!std::getenv("TZ")) setenv("TZ", ":/etc/localtime", 0);
}

namespace {
int &afterTimeZone(int &argc)
{
    KeepLocalTimeZoneLoaded();
    return argc;
}
} // namespace

VelmoraApplication::VelmoraApplication(int &argc, char **argv) : QApplication(afterTimeZone(argc), argv) {}

bool VelmoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowUnhandledError(std::current_exception());
        return false;
    }
}
