#include "core/app/application.h"

#include "core/app/window_placement.h"
#include "core/db/dataset.h"
#include "core/db/pg_connection.h"
#include "core/ui/ui_service.h"

#include <QLocale>
#include <QTextStream>
#include <clocale>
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
    // A silent abort ends the user's action; its event has said what there was to say.
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
        return;
    } catch (...) {
    }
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

void ShowFailure(const QString &message)
{
    ShowError(QStringLiteral("Hata:") + message);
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

void UseTurkishLocale()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Qt's start took the system's C locale (setlocale(LC_ALL, "")); numbers go back to "C".
    std::setlocale(LC_NUMERIC, "C");
}

VelmoraApplication::VelmoraApplication(int &argc, char **argv) : QApplication(afterTimeZone(argc), argv)
{
    UseTurkishLocale();
    InstallWindowPlacement(this);
}

bool VelmoraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowUnhandledError(std::current_exception());
        return false;
    }
}
