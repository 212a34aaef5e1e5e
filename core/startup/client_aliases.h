#pragma once
// Server names and the client-alias store. Every connection names its server by a client
// alias or an address; the alias store (an INI file, section "ConnectTo", one value per
// alias: the network library, a comma and the address "host,port") maps aliases to
// addresses, and ResolveServer turns any server name into host and port.

#include "core/db/pg_connection.h"

#include <QString>

inline const QString kDefaultServerName = QStringLiteral("NORVAVELMORA");
inline const QString kExternalAlias = QStringLiteral("NORVAVELMORA2_DIS");
inline const QString kInternalAlias = QStringLiteral("NORVAVELMORA2");
inline const QString kLibTcp = QStringLiteral("DBMSSOCN");
inline const QString kLibNamedPipes = QStringLiteral("DBNMPNTW");

// The INI file of the aliases (its path is an installation setting).
class ClientAliasStore {
public:
    ClientAliasStore();                          // the installation's store
    explicit ClientAliasStore(QString path);
    QString path() const { return m_path; }
    bool exists(const QString &alias) const;
    // The connection value ("DBMSSOCN,host,port"); empty when absent.
    QString read(const QString &alias) const;
    // Writes the value, creating the file and its folder when missing; false on failure.
    bool write(const QString &alias, const QString &value);

private:
    QString m_path;
};

// Writes one alias with the network library of the protocol ("N" named pipes, anything
// else TCP/IP) and the address; the value is written only when it differs from the stored
// one. Returns true when it was written.
bool sqlserveripayarla(const QString &alias, const QString &address, const QString &protocol = QStringLiteral("T"));

// Start-up set-up of the server name and the aliases: reads ServerName (setting
// "SERVER"/"ServerAdi", default "NORVAVELMORA"), starts srvsetup when the external alias is
// missing, and rewrites the external and the internal alias with the installation's
// addresses. Errors are swallowed.
void sqlserverayarla();

// The variant of the connection set-up program: also writes "NORVAVELMORA" when missing
// and reports each result through Ui(). True when both working aliases are in the store.
bool SrvSetupAliases();

// Host and port behind a server name: a client alias of the store, else the installation's
// address of a known alias, else the name itself read as "host" or "host,port".
struct ServerAddress {
    QString host;
    int port = 5432;
};
ServerAddress ResolveServer(const QString &serverName);

// Connection settings for a server name and a schema ("connect to database X"), with the
// installation's database and the given login.
ConnectionSettings ServerConnectionSettings(const QString &serverName, const QString &schema,
                                            const QString &user, const QString &password);
