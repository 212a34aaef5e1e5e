/*
 * Builds the INI afresh on each call: any earlier file is removed, the values are stored and
 * flushed, and the permissions are narrowed last.
 */
#include "core/installer/workstation_ini.h"

#include "core/startup/client_aliases.h"
#include "core/text/scrambler.h"

#include <QFile>
#include <QSettings>

bool WriteWorkstationIni(const WorkstationIniValues &v)
{
    QFile::remove(v.path);
    // Both passwords are scrambled with this one key, so whoever reads them back needs the same
    // start key.
    const quint16 key = InstallationScramblerKeys().startKey;
    {
        QSettings ini(v.path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Database/Name"), v.database);
        ini.setValue(QStringLiteral("Database/User"), v.appUser);
        ini.setValue(QStringLiteral("Database/PasswordScrambled"), ScrambleToHex(v.appPassword, key));
        for (const QString &alias : {kDefaultServerName, kInternalAlias, kExternalAlias})
            ini.setValue(QStringLiteral("Aliases/") + alias, v.serverAddress);
        for (const char *entry : {"OldPrivate", "NewPrivate", "NewPublic", "NewPublic2"})
            ini.setValue(QStringLiteral("ServerList/") + QLatin1String(entry), v.serverAddress);
        if (!v.updateUser.isEmpty()) {
            ini.setValue(QStringLiteral("Updater/User"), v.updateUser);
            ini.setValue(QStringLiteral("Updater/PasswordScrambled"), ScrambleToHex(v.updatePassword, key));
        }
        // Writes now, so that status() can still report a failure; the destructor would write
        // after the result is decided.
        ini.sync();
        if (ini.status() != QSettings::NoError) return false;
    }
    // Set after the block, when the QSettings object is gone and writes no more.
    return QFile::setPermissions(v.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}
