/*
 * Gathers helpers that talk to the desktop around the forms: keyboard state, waiting, logging,
 * window lookup, program start, download and statement display. Messages and program starts go
 * through Ui(), so an installed service decides how they appear. The waits and the download keep
 * an event loop turning, which means other handlers of the program can run before they return.
 * File names given to the log and the program start are resolved against ProgramFolder, or the
 * executable's folder while that is empty.
 */
#include "core/ui/ui_helpers.h"

#include <QDateEdit>
#include <QPushButton>

#include "core/runtime/runtime_state.h"
#include "core/ui/data_editors.h"
#include "core/ui/clock.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#if __has_include(<X11/XKBlib.h>)
#include <X11/XKBlib.h>
#define VELMORA_HAVE_XKB 1
#endif

namespace {

#ifdef VELMORA_HAVE_XKB
// libX11 is loaded at run time, so the program runs without it on other platforms.
struct XkbCalls {
    decltype(&XkbGetState) getState = nullptr;
    decltype(&XkbLockModifiers) lockModifiers = nullptr;
    decltype(&XFlush) flush = nullptr;
};

const XkbCalls &xkb()
{
    // Loaded once, on first use. Destroying the QLibrary object does not unload the library, so
    // the resolved pointers stay valid; when loading fails they stay null, which is why the
    // callers test them.
    static const XkbCalls calls = [] {
        XkbCalls c;
        QLibrary lib(QStringLiteral("X11"), 6);
        if (lib.load()) {
            c.getState = reinterpret_cast<decltype(&XkbGetState)>(lib.resolve("XkbGetState"));
            c.lockModifiers = reinterpret_cast<decltype(&XkbLockModifiers)>(lib.resolve("XkbLockModifiers"));
            c.flush = reinterpret_cast<decltype(&XFlush)>(lib.resolve("XFlush"));
        }
        return c;
    }();
    return calls;
}

// Null when there is no application object or it does not run on X11; callers then treat Caps Lock
// as unavailable.
Display *x11Display()
{
#if QT_CONFIG(xcb)
    if (auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return app->display();
#endif
    return nullptr;
}
#endif

} // namespace

bool IsCapsLockOn()
{
#ifdef VELMORA_HAVE_XKB
    Display *d = x11Display();
    if (!d || !xkb().getState) return false;
    XkbStateRec state{};
    if (xkb().getState(d, XkbUseCoreKbd, &state) != Success) return false;
    // locked_mods holds the modifiers that are latched down for good, so a key merely held at the
    // moment does not count.
    return (state.locked_mods & LockMask) != 0;
#else
    return false;
#endif
}

void CapsLockOn()
{
#ifdef VELMORA_HAVE_XKB
    if (IsCapsLockOn()) return;
    Display *d = x11Display();
    if (!d || !xkb().lockModifiers) return;
    // The first mask names the modifiers to change and the second their new state, so Caps Lock is
    // locked while Num Lock stays as it is.
    xkb().lockModifiers(d, XkbUseCoreKbd, LockMask, LockMask);
    // Xlib buffers requests; without the flush the change could wait until something else is sent.
    if (xkb().flush) xkb().flush(d);
#endif
}

bool IsWow64() { return true; }

QString GetTempFolder()
{
    QString t = QDir::tempPath();
    if (!t.endsWith(QLatin1Char('/'))) t += QLatin1Char('/');
    return t;
}

bool HasFileAssociation(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty()) return false;
    // MatchExtension goes by the name alone, so the file need not exist. An unknown extension
    // yields the default type, which counts as no association.
    const QMimeType t = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return t.isValid() && !t.isDefault();
}

void WaitMilliseconds(int ms)
{
    if (ms <= 0) return;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Sleeps at most 50 ms so events are served often, and at least 1 ms so the loop does not
        // spin. With ms = 120 and 100 elapsed, it sleeps the remaining 20.
        QThread::msleep(qMin<qint64>(50, qMax<qint64>(1, ms - timer.elapsed())));
    }
}

void DelayMilliseconds(int ms)
{
    // Whole hundreds count: 250 gives 2 rounds, while 50 gives 0 and still runs the one round of
    // the do loop.
    const int rounds = ms / 100;
    int done = 0;
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(100);
        ++done;
    } while (done < rounds);
}

void AppendTextLog(const QString &text, int mode, const QString &fileName)
{
    // ProgramFolder is joined to the name as it stands, so it must end with a slash.
    const QString folder = ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : ProgramFolder;
    QFile f(folder + fileName);
    const QIODevice::OpenMode how =
        QIODevice::WriteOnly | QIODevice::Text | (mode == 1 ? QIODevice::Truncate : QIODevice::Append);
    if (!f.open(how)) return;
    // Declared after the file, so the stream is destroyed first and flushes its text while the
    // file is still open.
    QTextStream out(&f);
    out << AppClock().now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) << ':' << text << '\n';
}

QWidget *FindWindowByTitle(const QString &prefix)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().startsWith(prefix, Qt::CaseSensitive)) return w;
    return nullptr;
}

bool RunOrActivateProgram(const QString &program, const QString &titlePrefix, const QString &arg1, const QString &arg2)
{
    if (!titlePrefix.isEmpty()) {
        if (QWidget *w = FindWindowByTitle(titlePrefix)) {
            // Clears the minimized flag alone, so a maximized window comes back maximized.
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->show();
            w->raise();
            w->activateWindow();
            return true;
        }
    }
    QString path = program;
    if (!program.contains(QLatin1Char('/'))) {
        const QString folder = ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : ProgramFolder;
        path = folder + program;
    }
    QStringList args;
    if (!arg1.isEmpty()) args << arg1;
    if (!arg2.isEmpty()) args << arg2;
    return Ui().startProgram(path, args);
}

bool DownloadModule(const QString &address, const QString &targetFile, int timeoutMs)
{
    const QString name = QFileInfo(targetFile).fileName();
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(address)};
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = nam.get(req);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer is bound to the loop, so it cannot fire after this function has returned.
    // Whichever comes first, the end of the reply or the timeout, stops the wait.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    if (!reply->isFinished()) reply->abort();
    if (ok) {
        QDir().mkpath(QFileInfo(targetFile).absolutePath());
        // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed
        // write leaves an existing target as it was.
        QSaveFile out(targetFile);
        ok = out.open(QIODevice::WriteOnly) && out.write(reply->readAll()) >= 0 && out.commit();
    }
    reply->deleteLater();
    if (!ok) ShowError(name + QStringLiteral(" modülü indirilemedi"));
    return ok;
}

QDateEdit *OptionalDateBox(QWidget *parent, const char *name, const QString &blankText)
{
    auto *d = new OptionalDateEdit(parent, blankText);
    d->setObjectName(QLatin1String(name));
    return d;
}

QPushButton *NamedButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

bool StatementDebugMode()
{
    const QStringList args = QCoreApplication::arguments();
    // Argument 0 is the program itself, hence the size test and index 1.
    return args.size() > 1 && args.at(1) == QLatin1String("D");
}

void ShowStatementIfDebugging(const QString &sql, const QVariantList &values)
{
    if (!StatementDebugMode()) return;
    QStringList shown;
    for (const QVariant &v : values) shown << v.toString();
    ShowInfo(shown.isEmpty() ? sql : sql + QStringLiteral("\n\n") + shown.join(QStringLiteral("\n")));
}

