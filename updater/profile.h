#pragma once
// The edition profile of the update program, its installation settings and the small
// routines every step shares: version comparison, cutting texts, the local server's name and
// the installed versions of the workstation.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

struct ModuleInfo {
    QString key;               // module table, archive on the server and record key
    QString description;
    QString mainFormClass;     // empty for the update program itself
    QString programFile;       // program file in the program folder
};

struct EditionProfile {
    QString ProfileKey;
    int ModuleCount = 0;
    QString IniFileName;       // settings store 1 file (without ".INI") of the installed versions
    QString DatabaseKind;
    QString ListMode;
    QVector<ModuleInfo> Modules;
    QStringList LoginFormClasses;
    QString LocalServer;
    QString LocalDatabase;     // the schema of the module tables
    QString LocalUser;
    QString LocalPassword;     // secret: never logged or shown
    QString BaseUrl;
    QString DetailUrl;
    QString Edition;           // "Merkez", or "Test" with "-T": the folder the modules come from,
                               // named in every module's signature

    QStringList ModuleKeys() const;
    QStringList ModuleDescriptions() const;
    int indexOf(const QString &key) const;   // -1 for a key that is not the profile's
};

// Fills the profile for a key (only "NORVAM" is known) and applies "-T" of the arguments.
// Returns false for an unknown key.
bool ProfilAyarla(EditionProfile &p, const QString &key, const QStringList &args);

// 1 when `KaynakVer` is older than `HedefVer`, else 0. Every "."-part counts, in order: its
// leading digits as a number, then the letters after them (6.0.3 < 6.0.3a < 6.0.3b < 6.0.4);
// a missing part is 0 (6.0.2 = 6.0.2.0 < 6.0.2.9); a part without digits reads 0.
int VersiyonKarsilastir(const QString &KaynakVer, const QString &HedefVer);
// Cuts at every delimiter; a trailing delimiter gives no empty last part; "" gives one part.
QStringList Split(const QString &S, QChar Delimiter);

// The client alias of the local database: "NORVAVELMORA2_DIS" with "-OUT" as second argument,
// else the user's "SERVER"/"ServerAdi" setting, else "NORVAVELMORA2".
QString YerelServerAdiBul(const QStringList &args);

// Installed versions of the workstation: store-1 INI of the profile, section "SERVER".
QString IniVersiyonOku(const EditionProfile &p, const QString &key);
void IniVersiyonYaz(const EditionProfile &p, const QString &key, const QString &version);   // throws SettingsError
void IniVersiyonSil(const EditionProfile &p, const QString &key);                           // throws SettingsError

// Installation settings of the update program (environment first, then the installation INI
// section [Updater], then the default).
namespace UpdaterSettings {
QString dbUser();          // VELMORA_UPDATE_DB_USER, User; default "rqinyqueby"
QString dbPassword();      // VELMORA_UPDATE_DB_PASSWORD(_FILE), PasswordScrambled; no default
QString updateHost();      // VELMORA_UPDATE_HOST, Host
bool allowPlainHttp();     // VELMORA_UPDATE_ALLOW_HTTP, AllowHttp (1/true/yes); default off
QString proxy();           // VELMORA_UPDATE_PROXY, Proxy ("host:port"); empty: the environment's
int closeWaitMs();         // VELMORA_UPDATE_CLOSE_WAIT_MS, CloseWaitMs; default 10000
qint64 maxArchiveBytes();  // VELMORA_UPDATE_MAX_ARCHIVE_MB, MaxArchiveMB; default 1024 MB
qint64 maxUnpackedBytes(); // VELMORA_UPDATE_MAX_UNPACKED_MB, MaxUnpackedMB; default 512 MB (all entries of an archive)
int maxArchiveEntries();   // VELMORA_UPDATE_MAX_ENTRIES, MaxEntries; default 10000
int requestTimeoutMs();    // VELMORA_UPDATE_TIMEOUT_MS, TimeoutMs; default 60000 (no data for that long;
                           // the version list, a detail and a size ask must also be whole in that time)
int downloadDeadlineS();   // VELMORA_UPDATE_DOWNLOAD_DEADLINE_S, DownloadDeadlineS; default 3600: an
                           // archive download that is not whole by then is abandoned, moving or not
qint64 maxListBytes();     // VELMORA_UPDATE_MAX_LIST_KB, MaxListKB; default 1024 KB: the largest answer
                           // to the version list or a detail query
QString caFile();          // VELMORA_UPDATE_CA_FILE, CaFile: a PEM file of CAs trusted for the update
                           // server beside the system's; empty: the system's only
QString publicKeyFile();   // VELMORA_UPDATE_PUBLIC_KEY_FILE, PublicKeyFile: the publisher's public key
                           // (PEM) that every module's signature is checked with; default
                           // "velmora-update.pub" in the program folder; a relative name is
                           // taken from the program folder
} // namespace UpdaterSettings
