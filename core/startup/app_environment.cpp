/*
 * Sets one environment variable and loads two translation catalogues. Neither function throws for
 * a missing piece: without a folder the environment stays as it was, and a missing catalogue is
 * skipped.
 */
#include "core/startup/app_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <unistd.h>

void PrepareRuntimeDir()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    // The user id keeps users of one shared temp folder apart.
    const QString dir = QDir::tempPath() + QStringLiteral("/runtime-velmora-") + QString::number(getuid());
    if (!QDir().mkpath(dir)) return;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
}

bool InstallQtTranslations(QCoreApplication &app)
{
    const QString path = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    bool base = false;
    for (const char *catalogue : {"qtbase", "qt"}) {
        // The application owns an installed translator, which must outlive this function; one that
        // did not load is deleted at once.
        auto *t = new QTranslator(&app);
        if (t->load(tr, QString::fromLatin1(catalogue), QStringLiteral("_"), path)) {
            QCoreApplication::installTranslator(t);
            if (QLatin1String(catalogue) == QLatin1String("qtbase")) base = true;
        } else {
            delete t;
        }
    }
    return base;
}
