/*
 * Sets the display name and help file first, then turns the result of SrvSetupAliases() into the
 * exit code.
 */
#include "companions/srvsetup_run.h"

#include "core/startup/client_aliases.h"

#include <QCoreApplication>
#include <QGuiApplication>

int RunSrvSetup()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmora Sql Configurasyon"));
    if (qApp) qApp->setProperty("helpFile", QStringLiteral("Velmora.hlp"));
    return SrvSetupAliases() ? 0 : 1;
}
