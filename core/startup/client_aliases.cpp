/*
 * Keeps the alias file up to date and turns a server name into host and port for a database
 * connection. The two set-up functions write the aliases, and ResolveServer later reads them
 * through the same ClientAliasStore, so a stored alias overrides the installation's address.
 * ServerConnectionSettings builds on ResolveServer and adds database, login and schema. Set-up at
 * start-up swallows its errors, while resolving throws DbError with a message for the user.
 */
#include "core/startup/client_aliases.h"

#include "core/startup/installation_settings.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/ui/ui_service.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString kSection = QStringLiteral("ConnectTo/");

QString readValue(const QSettings &ini, const QString &key)
{
    const QVariant v = ini.value(key);
    // QSettings reads an unquoted INI value with commas as a list. Joining it again gives the same
    // "DBMSSOCN,host,5432" as a quoted value would.
    if (v.userType() == QMetaType::QStringList) return v.toStringList().join(u',');
    return v.toString();
}
} // namespace

ClientAliasStore::ClientAliasStore() : m_path(Installation::aliasStorePath()) {}
ClientAliasStore::ClientAliasStore(QString path) : m_path(std::move(path)) {}

// An alias whose value is blank counts as missing, because read() trims it.
bool ClientAliasStore::exists(const QString &alias) const { return !read(alias).isEmpty(); }

QString ClientAliasStore::read(const QString &alias) const
{
    if (!QFileInfo::exists(m_path)) return {};
    // The file is opened anew for each call, so the object holds nothing but the path and several
    // stores can be used side by side.
    QSettings ini(m_path, QSettings::IniFormat);
    return readValue(ini, kSection + alias).trimmed();
}

bool ClientAliasStore::write(const QString &alias, const QString &value)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSettings ini(m_path, QSettings::IniFormat);
    ini.setValue(kSection + alias, value);
    // Forces the write now, so that status() tells whether the file took it.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool sqlserveripayarla(const QString &alias, const QString &address, const QString &protocol)
{
    const QString lib = protocol == QStringLiteral("N") ? kLibNamedPipes : kLibTcp;
    const QString wanted = lib + u',' + address;
    ClientAliasStore store;
    // False here means that the alias was already right; the write below returns false when it
    // fails. The caller cannot tell the two apart.
    if (store.read(alias) == wanted) return false;
    return store.write(alias, wanted);
}

void sqlserverayarla()
{
    try {
        ServerName = GetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), 2);
    } catch (...) {
        ServerName.clear();
    }
    if (ServerName.isEmpty()) ServerName = kDefaultServerName;

    try {
        // This test has to come before the external alias is written below, since that write
        // creates the alias and srvsetup would then not be started.
        if (!ClientAliasStore().exists(kExternalAlias))
            Ui().startProgram(Installation::programFolder() + QStringLiteral("srvsetup"), {});
    } catch (...) {
    }
    // Each step has its own try block, so a failure with one alias does not keep the other from
    // being written.
    try {
        sqlserveripayarla(kExternalAlias, Installation::aliasAddress(kExternalAlias));
    } catch (...) {
    }
    try {
        sqlserveripayarla(kInternalAlias, Installation::aliasAddress(kInternalAlias));
    } catch (...) {
    }
}

bool SrvSetupAliases()
{
    QString server;
    try {
        server = GetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), 2);
    } catch (...) {
    }
    if (server.isEmpty()) server = kDefaultServerName;
    ClientAliasStore store;
    if (!store.exists(kDefaultServerName))
        store.write(kDefaultServerName, kLibTcp + u',' + Installation::aliasAddress(kDefaultServerName));

    const auto writeOne = [](const QString &alias, const QString &done) {
        ClientAliasStore s;
        const QString wanted = kLibTcp + u',' + Installation::aliasAddress(alias);
        // A value that is already right counts as success without a write, and the user gets the
        // same message.
        if (s.read(alias) == wanted || s.write(alias, wanted)) {
            ShowInfo(done);
            return true;
        }
        ShowError(QStringLiteral("Yeni sunucu odbc ayarlaması yapılamadı!.\r\n") +
                  QStringLiteral("Dosyaya yazılamadı: ") + s.path());
        return false;
    };
    const bool external = writeOne(kExternalAlias, QStringLiteral("Yeni sunucu odbc dış ayarlaması yapıldı."));
    // Both results are taken before they are combined. Joining the two calls with && would skip
    // the internal alias whenever the external one failed.
    const bool internal = writeOne(kInternalAlias, QStringLiteral("Yeni sunucu odbc iç ayarlaması yapıldı."));
    return external && internal;
}

namespace {
// "host" or "host,port" (blanks around the parts ignored); false when unreadable.
bool parseAddress(const QString &text, ServerAddress &out)
{
    const QStringList parts = text.split(u',');
    if (parts.isEmpty() || parts.size() > 2) return false;
    const QString host = parts[0].trimmed();
    if (host.isEmpty()) return false;
    int port = 5432;
    if (parts.size() == 2) {
        bool ok = false;
        port = parts[1].trimmed().toInt(&ok);
        // With two parts the port must be a number from 1 to 65535: "db1, 5433" gives host db1 and
        // port 5433, while "db1,0" and "db1," are refused. A lone host keeps 5432.
        if (!ok || port <= 0 || port > 65535) return false;
    }
    // The result is filled only after every check, so a refused text leaves it untouched.
    out.host = host;
    out.port = port;
    return true;
}

// A stored alias value: the network library, a comma and the address.
bool parseAliasValue(const QString &value, ServerAddress &out)
{
    const int comma = value.indexOf(u',');
    if (comma < 0) return false;
    // Only the first comma separates the library: "DBMSSOCN,db1,5433" passes "db1,5433" on. The
    // library's name is not looked at.
    return parseAddress(value.mid(comma + 1), out);
}
} // namespace

ServerAddress ResolveServer(const QString &serverName)
{
    const QString name = serverName.trimmed();
    ServerAddress a;
    if (name.isEmpty()) throw DbError(QStringLiteral("Sunucu adı boş."));
    const QString stored = ClientAliasStore().read(name);
    if (!stored.isEmpty()) {
        if (parseAliasValue(stored, a)) return a;
        // A stored but unreadable alias is an error. Falling through would try the alias as a host
        // name and hide the bad entry.
        throw DbError(QStringLiteral("İstemci takma adı okunamadı: ") + name);
    }
    // The comparison is exact, including case; a known name in another spelling is taken as a host
    // name further down.
    if (name == kDefaultServerName || name == kExternalAlias || name == kInternalAlias) {
        if (parseAddress(Installation::aliasAddress(name), a)) return a;
        throw DbError(QStringLiteral("Sunucu adresi okunamadı: ") + name);
    }
    if (parseAddress(name, a)) return a;
    throw DbError(QStringLiteral("Sunucu adresi okunamadı: ") + name);
}

ConnectionSettings ServerConnectionSettings(const QString &serverName, const QString &schema,
                                            const QString &user, const QString &password)
{
    const ServerAddress a = ResolveServer(serverName);
    ConnectionSettings s;
    s.host = a.host;
    s.port = a.port;
    s.database = Installation::databaseName();
    s.user = user;
    s.password = password;
    // The schema is chosen by search path, so connections for different schemas share the
    // installation's one database.
    s.searchPath = schema;
    s.connectTimeoutSeconds = 30;
    return s;
}
