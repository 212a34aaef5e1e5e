/*
 * Fills the globals DbUserName and DbPassword from the environment, falling back to the
 * installation settings, and writes a login back to those settings. User and password are resolved
 * separately, so one may come from the environment and the other from the settings. Loading and
 * storing must use the same scrambler key, or a stored password can't be read back.
 */
#include "core/runtime/db_login.h"

#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/text/scrambler.h"

#include <QFile>

namespace {
const QString kFile = QStringLiteral("KURULUM");
const QString kSection = QStringLiteral("DATABASE");

// The direct variable wins and is taken as it stands, while the file's content is trimmed so that
// a closing line break does not become part of the password. An unreadable file gives an empty
// result, which sends the caller on to the stored setting.
QString envPassword()
{
    const QString direct = qEnvironmentVariable("VELMORA_APP_DB_PASSWORD");
    if (!direct.isEmpty()) return direct;
    const QString file = qEnvironmentVariable("VELMORA_APP_DB_PASSWORD_FILE");
    if (file.isEmpty()) return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}
} // namespace

void LoadInstallationDbLogin()
{
    QString user = qEnvironmentVariable("VELMORA_APP_DB_USER");
    if (user.isEmpty()) user = GetRegistryValue(kFile, kSection, QStringLiteral("UserName"), StoreIni).trimmed();
    DbUserName = user.isEmpty() ? QStringLiteral("velmoraqwe") : user;

    QString password = envPassword();
    if (password.isEmpty()) {
        const QString stored = GetRegistryValue(kFile, kSection, QStringLiteral("Password"), StoreIni);
        if (!stored.isEmpty()) password = UnscrambleFromHex(stored, InstallationScramblerKeys().startKey);
    }
    DbPassword = password;
}

void StoreInstallationDbLogin(const QString &user, const QString &password)
{
    SetRegistryValue(kFile, kSection, QStringLiteral("UserName"), StoreIni, user);
    SetRegistryValue(kFile, kSection, QStringLiteral("Password"), StoreIni,
                     ScrambleToHex(password, InstallationScramblerKeys().startKey));
}
