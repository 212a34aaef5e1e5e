/*
 * Resolves each setting anew on every call: nothing is cached, so a changed environment file path
 * or INI value takes effect at the next call. Most getters test one environment variable, then
 * pass an INI key and a built-in default to iniValue, which locates the file through iniPath. A
 * variable set to an empty string counts as unset. The server addresses all end at
 * localServerAddress, which looks at the environment alone.
 */
#include "core/startup/installation_settings.h"

#include "core/text/scrambler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>

namespace Installation {

namespace {
QString env(const char *name) { return QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(name)); }
} // namespace

QString programFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    // Qt gives an empty path while no application object exists; the current folder then stands
    // in.
    if (dir.isEmpty()) dir = QDir::currentPath();
    return QDir::cleanPath(dir) + u'/';
}

QString iniPath()
{
    const QString e = env("VELMORA_INSTALL_INI");
    return e.isEmpty() ? programFolder() + QStringLiteral("velmora-install.ini") : e;
}

QString iniValue(const QString &key, const QString &def)
{
    const QString path = iniPath();
    if (!QFile::exists(path)) return def;
    QSettings ini(path, QSettings::IniFormat);
    const QVariant v = ini.value(key);
    // Only a missing key gives `def`; a key that is present but empty returns an empty text.
    if (!v.isValid()) return def;
    // An unquoted value with commas reads as a list; it stands for the text as written.
    if (v.userType() == QMetaType::QStringList) return v.toStringList().join(u',');
    return v.toString();
}

QString databaseName()
{
    const QString e = env("VELMORA_DB_NAME");
    return e.isEmpty() ? iniValue(QStringLiteral("Database/Name"), QStringLiteral("velmora")) : e;
}

QString dbUserName()
{
    const QString e = env("VELMORA_APP_DB_USER");
    return e.isEmpty() ? iniValue(QStringLiteral("Database/User"), QStringLiteral("velmoraqwe")) : e;
}

QString dbPassword()
{
    const QString e = env("VELMORA_APP_DB_PASSWORD");
    if (!e.isEmpty()) return e;
    const QString file = env("VELMORA_APP_DB_PASSWORD_FILE");
    if (!file.isEmpty()) {
        QFile f(file);
        // Trimming drops the line end that usually closes such a file, and outer blanks with it. A
        // file that cannot be opened falls through to the INI value; one that opens decides the
        // result even when empty.
        if (f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll()).trimmed();
    }
    const QString scrambled = iniValue(QStringLiteral("Database/PasswordScrambled"));
    if (scrambled.isEmpty()) return {};
    return UnscrambleFromHex(scrambled, InstallationScramblerKeys().startKey);
}

namespace {
// A file setting: its environment variable, the INI key, else `name` beside the installation INI.
QString fileSetting(const char *envName, const QString &key, const QString &name)
{
    const QString e = env(envName);
    if (!e.isEmpty()) return e;
    // The default follows the INI: with /etc/x/velmora-install.ini the CA file becomes
    // /etc/x/velmora-ca.crt. A path given in the environment or INI is returned as written.
    return iniValue(key, QFileInfo(iniPath()).absolutePath() + u'/' + name);
}
} // namespace

QString dbCertFile()
{
    return fileSetting("VELMORA_APP_DB_CERT_FILE", QStringLiteral("Database/CertFile"), QStringLiteral("velmora-client.crt"));
}

QString dbKeyFile()
{
    return fileSetting("VELMORA_APP_DB_KEY_FILE", QStringLiteral("Database/KeyFile"), QStringLiteral("velmora-client.key"));
}

QString caFile()
{
    return fileSetting("VELMORA_DB_CA_FILE", QStringLiteral("Database/CaFile"), QStringLiteral("velmora-ca.crt"));
}

QString distributorLegalName()
{
    const QString e = env("VELMORA_COMPANY_LEGAL_NAME");
    return e.isEmpty() ? iniValue(QStringLiteral("Company/LegalName"), QStringLiteral("NORVA OTOMOTİV TİCARET A.Ş.")) : e;
}

QString aliasStorePath()
{
    const QString e = env("VELMORA_ALIAS_FILE");
    if (!e.isEmpty()) return e;
    const QString ini = iniValue(QStringLiteral("Aliases/File"));
    // Unlike most settings here, an empty INI entry also falls through to the default.
    if (!ini.isEmpty()) return ini;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty()) dir = QDir::homePath();
    return dir + QStringLiteral("/velmora/velmora-aliases.ini");
}

QString localServerAddress()
{
    QString host = env("VELMORA_DB_HOST");
    QString port = env("VELMORA_DB_PORT");
    if (host.isEmpty()) host = QStringLiteral("127.0.0.1");
    if (port.isEmpty()) port = QStringLiteral("5432");
    return host + u',' + port;
}

QString aliasAddress(const QString &alias)
{
    return iniValue(QStringLiteral("Aliases/") + alias, localServerAddress());
}

QStringList serverListAddresses()
{
    const QString local = localServerAddress();
    // The order is part of the contract, since the server-choice list picks these entries by
    // index.
    return {iniValue(QStringLiteral("ServerList/OldPrivate"), local),
            iniValue(QStringLiteral("ServerList/NewPrivate"), local),
            iniValue(QStringLiteral("ServerList/NewPublic"), local),
            iniValue(QStringLiteral("ServerList/NewPublic2"), local)};
}

} // namespace Installation
