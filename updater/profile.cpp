/*
 * Sets up what the updater works with: the profile of the edition, version comparison, stored
 * module versions and the tunable settings. ProfilAyarla fills the profile and draws the database
 * login and the update host from UpdaterSettings, so the environment and the installation values
 * must be in place before it runs. A setting is looked up in the environment first, then among the
 * installation's `Updater/` values, then falls back to a built-in default; numbers that do not
 * parse or are out of range fall back too.
 */
#include "updater/profile.h"

#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/startup/installation_settings.h"
#include "core/text/scrambler.h"

#include <QDir>
#include <QFile>
#include <algorithm>

// The order is that of `Modules`, so a position here matches ModuleDescriptions and indexOf.
QStringList EditionProfile::ModuleKeys() const
{
    QStringList out;
    for (const ModuleInfo &m : Modules) out << m.key;
    return out;
}

QStringList EditionProfile::ModuleDescriptions() const
{
    QStringList out;
    for (const ModuleInfo &m : Modules) out << m.description;
    return out;
}

int EditionProfile::indexOf(const QString &key) const
{
    for (int i = 0; i < Modules.size(); ++i)
        if (Modules[i].key == key) return i;
    return -1;
}

bool ProfilAyarla(EditionProfile &p, const QString &key, const QStringList &args)
{
    // An unknown key leaves `p` untouched; a known one resets it first, so nothing of an earlier
    // profile remains.
    if (key != QStringLiteral("NORVAM")) return false;
    p = EditionProfile();
    p.ProfileKey = key;
    p.IniFileName = QStringLiteral("Velmora");
    p.DatabaseKind = QStringLiteral("MSSQL");
    p.ListMode = QStringLiteral("TARIH");
    p.Modules = {
        {QStringLiteral("OSTREVAN"), QStringLiteral("Aktif Güncelleme Modülü"), QString(), QStringLiteral("Ostrevan")},
        {QStringLiteral("TORVELA"), QStringLiteral("Veritabanı Güncelleme Modülü"), QStringLiteral("TFormGun"),
         QStringLiteral("TORVELA")},
        {QStringLiteral("VELMORA"), QStringLiteral("Velmora Merkez Modülü"), QStringLiteral("TAnaForm"),
         QStringLiteral("Velmora")},
        {QStringLiteral("BAKIM"), QStringLiteral("Bakım Destek Modülü"), QStringLiteral("TBakimForm"), QStringLiteral("BAKIM")},
        {QStringLiteral("LISTE"), QStringLiteral("Liste Raporlar Modülü"), QStringLiteral("TFormListe"), QStringLiteral("LISTE")},
        {QStringLiteral("ZIDAR"), QStringLiteral("Kullanıcı Hakları Modülü"), QStringLiteral("TFormKullaniciHak"),
         QStringLiteral("Zidar")},
        {QStringLiteral("DIGER"), QStringLiteral("Diğer Modüller"), QStringLiteral("TDiger"), QStringLiteral("DIGER")},
    };
    // Taken once from the list above; a later change to `Modules` must update it too.
    p.ModuleCount = p.Modules.size();
    p.LoginFormClasses = {QStringLiteral("TFormFirmaSec"), QStringLiteral("TPasswordDlg")};
    p.LocalDatabase = QStringLiteral("NORVAM");
    p.LocalUser = UpdaterSettings::dbUser();
    p.LocalPassword = UpdaterSettings::dbPassword();
    // The path added below starts with a slash, so slashes at the end of the host are cut.
    QString host = UpdaterSettings::updateHost();
    while (host.endsWith(u'/')) host.chop(1);
    p.BaseUrl = host + QStringLiteral("/Velmora/Norva/Merkez/");
    // Built before `-T` is looked at: in the Test edition only BaseUrl gains `Test/`, and
    // DetailUrl stays in the Merkez folder.
    p.DetailUrl = p.BaseUrl + QStringLiteral("versiondetay_check.asp?");
    p.Edition = QStringLiteral("Merkez");
    for (const QString &a : args)
        if (a.trimmed().toUpper() == QStringLiteral("-T")) {
            // `-T` is found at any position and in either case; the `break` keeps a repeated one
            // from adding `Test/` twice.
            p.BaseUrl += QStringLiteral("Test/");
            p.Edition = QStringLiteral("Test");
            break;
        }
    return true;
}

QStringList Split(const QString &S, QChar Delimiter)
{
    QStringList parts = S.split(Delimiter);
    // One closing delimiter is forgiven: with `;`, `a;b;` gives two parts, `a;b;;` three with the
    // last empty, and an empty text one empty part.
    if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();
    return parts;
}

namespace {
// -1, 0 or 1 as part `a` of a version is below, equal to or above part `b`.
int compareVersionPart(const QString &a, const QString &b)
{
    // Splits a part into leading ASCII digits and the text after them: `007b` gives `7` and `b`,
    // `beta` gives `0` and nothing. Zeros are stripped because the comparison goes by length
    // first.
    auto cut = [](const QString &part, QString &digits, QString &rest) {
        const QString t = part.trimmed();
        int i = 0;
        while (i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128) ++i;
        digits = t.left(i);
        // A part without digits reads as 0, as the old rule read it.
        rest = i == 0 ? QString() : t.mid(i).trimmed();
        while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
        if (digits.isEmpty()) digits = QStringLiteral("0");
    };
    QString da, ra, db, rb;
    cut(a, da, ra);
    cut(b, db, rb);
    // Numbers of any length: the longer digit string is the larger, else the text decides.
    if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
    if (const int c = da.compare(db)) return c < 0 ? -1 : 1;
    // A bare number is below the same number with text: `3` comes before `3b`.
    if (ra.isEmpty() != rb.isEmpty()) return ra.isEmpty() ? -1 : 1;
    const int c = ra.compare(rb, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

int VersiyonKarsilastir(const QString &KaynakVer, const QString &HedefVer)
{
    // The answer is 1 only when KaynakVer is below HedefVer, and 0 when it is equal or above. The
    // first differing part decides: `1.9` against `1.10` gives 1, as 9 is below 10. A missing part
    // reads as 0, so `1.2` against `1.2.0` gives 0.
    const QStringList a = KaynakVer.split(u'.'), b = HedefVer.split(u'.');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (const int c = compareVersionPart(a.value(i), b.value(i))) return c < 0 ? 1 : 0;
    return 0;
}

QString YerelServerAdiBul(const QStringList &args)
{
    // `-OUT` counts only at index 1, unlike `-T` in ProfilAyarla, and wins over the stored name.
    if (args.size() > 1 && args[1].trimmed().toUpper() == QStringLiteral("-OUT")) return QStringLiteral("NORVAVELMORA2_DIS");
    const QString v = GetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), StoreRegistry).trimmed();
    return v.isEmpty() ? QStringLiteral("NORVAVELMORA2") : v;
}

QString IniVersiyonOku(const EditionProfile &p, const QString &key)
{
    return GetRegistryValue(p.IniFileName, QStringLiteral("SERVER"), key, StoreIni);
}

void IniVersiyonYaz(const EditionProfile &p, const QString &key, const QString &version)
{
    SetRegistryValue(p.IniFileName, QStringLiteral("SERVER"), key, StoreIni, version);
}

void IniVersiyonSil(const EditionProfile &p, const QString &key)
{
    // Erasing is writing an empty text under the same name IniVersiyonYaz uses.
    SetRegistryValue(p.IniFileName, QStringLiteral("SERVER"), key, StoreIni, QString());
}

namespace UpdaterSettings {
namespace {
QString setting(const char *env, const QString &key, const QString &def = {})
{
    // An empty variable counts as unset, so the environment cannot blank a stored value.
    const QString e = qEnvironmentVariable(env);
    if (!e.isEmpty()) return e;
    return Installation::iniValue(QStringLiteral("Updater/") + key, def);
}
bool truthy(const QString &v)
{
    // Everything else is false, the empty text included, so plain HTTP stays off until set.
    const QString t = v.trimmed().toLower();
    return t == u"1" || t == u"true" || t == u"yes" || t == u"evet";
}
} // namespace

QString dbUser() { return setting("VELMORA_UPDATE_DB_USER", QStringLiteral("User"), QStringLiteral("rqinyqueby")); }

QString dbPassword()
{
    // The order is variable, file, scrambled value. The variable is taken as it is, while the
    // file's text is trimmed, which drops a closing newline. A file that opens settles the matter
    // even when empty; one that cannot be opened falls through.
    const QString e = qEnvironmentVariable("VELMORA_UPDATE_DB_PASSWORD");
    if (!e.isEmpty()) return e;
    const QString file = qEnvironmentVariable("VELMORA_UPDATE_DB_PASSWORD_FILE");
    if (!file.isEmpty()) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll()).trimmed();
    }
    const QString scrambled = Installation::iniValue(QStringLiteral("Updater/PasswordScrambled"));
    if (scrambled.isEmpty()) return {};
    return UnscrambleFromHex(scrambled, InstallationScramblerKeys().startKey);
}

QString updateHost()
{
    return setting("VELMORA_UPDATE_HOST", QStringLiteral("Host"), QStringLiteral("https://guncelleme.dorvanta.com.tr"));
}

bool allowPlainHttp() { return truthy(setting("VELMORA_UPDATE_ALLOW_HTTP", QStringLiteral("AllowHttp"))); }

QString proxy() { return setting("VELMORA_UPDATE_PROXY", QStringLiteral("Proxy")).trimmed(); }

int closeWaitMs()
{
    bool ok = false;
    const int v = setting("VELMORA_UPDATE_CLOSE_WAIT_MS", QStringLiteral("CloseWaitMs")).toInt(&ok);
    // Zero is kept here, unlike in the limits below, where it brings the default.
    return ok && v >= 0 ? v : 10000;
}

qint64 maxArchiveBytes()
{
    bool ok = false;
    const qint64 v = setting("VELMORA_UPDATE_MAX_ARCHIVE_MB", QStringLiteral("MaxArchiveMB")).toLongLong(&ok);
    // Megabytes become bytes in 64-bit arithmetic: the default 1024 gives 1073741824.
    return (ok && v > 0 ? v : 1024) * 1024 * 1024;
}

QString caFile() { return setting("VELMORA_UPDATE_CA_FILE", QStringLiteral("CaFile")).trimmed(); }

QString publicKeyFile()
{
    const QString f = setting("VELMORA_UPDATE_PUBLIC_KEY_FILE", QStringLiteral("PublicKeyFile"),
                              QStringLiteral("velmora-update.pub")).trimmed();
    // Joined without a separator, so programFolder() must end with one.
    return QDir::isAbsolutePath(f) ? f : Installation::programFolder() + f;
}
qint64 maxUnpackedBytes()
{
    bool ok = false;
    const qint64 v = setting("VELMORA_UPDATE_MAX_UNPACKED_MB", QStringLiteral("MaxUnpackedMB")).toLongLong(&ok);
    // TestModuleArchive holds the sum of all entries against this; the default 512 gives 536870912
    // bytes.
    return (ok && v > 0 ? v : 512) * 1024 * 1024;
}

int maxArchiveEntries()
{
    bool ok = false;
    const int v = setting("VELMORA_UPDATE_MAX_ENTRIES", QStringLiteral("MaxEntries")).toInt(&ok);
    return ok && v > 0 ? v : 10000;
}

int requestTimeoutMs()
{
    bool ok = false;
    const int v = setting("VELMORA_UPDATE_TIMEOUT_MS", QStringLiteral("TimeoutMs")).toInt(&ok);
    return ok && v > 0 ? v : 60000;
}

int downloadDeadlineS()
{
    bool ok = false;
    const int v = setting("VELMORA_UPDATE_DOWNLOAD_DEADLINE_S", QStringLiteral("DownloadDeadlineS")).toInt(&ok);
    return ok && v > 0 ? v : 3600;
}

qint64 maxListBytes()
{
    bool ok = false;
    const qint64 v = setting("VELMORA_UPDATE_MAX_LIST_KB", QStringLiteral("MaxListKB")).toLongLong(&ok);
    // Kilobytes here, not megabytes: the default 1024 gives 1048576 bytes.
    return (ok && v > 0 ? v : 1024) * 1024;
}
} // namespace UpdaterSettings
