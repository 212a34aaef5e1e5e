#pragma once
// The one error barrier of every program: events (clicks, keys, menus, timers, queued calls)
// are dispatched inside it, so an exception thrown by any handler shows "Hata:" and its
// message through the UI service and the program goes on; the form that threw stays open.

#include <QApplication>
#include <exception>
#include <functional>

// Sets TZ to ":/etc/localtime" when it is unset. Without TZ, glibc checks /etc/localtime
// again for every local-time conversion (each timestamp a dataset reads); with it, the zone
// file is read once. Call it before the first time conversion; VelmoraApplication does.
void KeepLocalTimeZoneLoaded();

// Makes Turkish the locale of the program whatever the system's: numbers typed and shown,
// dates, the file chooser and the calendars read "1.234,5" and month names alike. The C
// library's numeric rules stay "C", so the data layer and the libraries that print numbers
// with printf (the xlsx writer) keep the point as their decimal mark.
void UseTurkishLocale();

class VelmoraApplication : public QApplication {
public:
    // Sets TZ (KeepLocalTimeZoneLoaded) before Qt starts and the Turkish locale
    // (UseTurkishLocale) once it has.
    VelmoraApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows an exception caught at a barrier as the system shows errors ("Hata:" and the message).
void ShowUnhandledError(std::exception_ptr error);
// Shows an error message the way the barrier does: "Hata:" and the message.
void ShowFailure(const QString &message);

// Runs an action behind the same barrier (entry routines started outside an event handler);
// false when it threw.
bool RunGuarded(const std::function<void()> &action);
// A slot that runs the action behind that barrier, for connect(button, ..., Guarded([this] { ... })):
// a silent abort ends it quietly, any other error shows "Hata:" and the message.
template <class F> auto Guarded(F f)
{
    return [f] { RunGuarded(f); };
}
