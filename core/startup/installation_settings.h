#pragma once
// Installation settings: values that belong to the installation rather than to a user of
// the workstation (database name, database login, the addresses behind the server names).
// Each value is read from, in this order: its environment variable, the installation INI
// file, the built-in default. Secrets read here are never logged or shown.

#include <QString>
#include <QStringList>

namespace Installation {

// The installation INI: $VELMORA_INSTALL_INI, else "velmora-install.ini" in the program folder.
QString iniPath();
// A value of the installation INI ("Section/Key"), or `def` when absent.
QString iniValue(const QString &key, const QString &def = {});

// PostgreSQL database that holds the headquarters and firm schemas ([Database] Name,
// $VELMORA_DB_NAME; default "velmora").
QString databaseName();
// Login of the programs on the database server ([Database] User, $VELMORA_APP_DB_USER;
// default "velmoraqwe").
QString dbUserName();
// Its password: $VELMORA_APP_DB_PASSWORD, or the file named by $VELMORA_APP_DB_PASSWORD_FILE,
// or [Database] PasswordScrambled (the scrambled password as hex, decoded by the suite's
// scrambler); empty when none is configured. The server takes no password for this login
// over the network: it signs in with the client certificate below.
QString dbPassword();
// The client certificate of that login, issued by the installation's CA with the login as its
// CN ([Database] CertFile, $VELMORA_APP_DB_CERT_FILE; default "velmora-client.crt" beside the
// installation INI), and its private key ([Database] KeyFile, $VELMORA_APP_DB_KEY_FILE; default
// "velmora-client.key" beside the INI). Only connections that sign in as dbUserName() present
// them; a user's own connections never do.
QString dbCertFile();
QString dbKeyFile();

// The CA certificate that signs the database server's certificate ([Database] CaFile,
// $VELMORA_DB_CA_FILE; default "velmora-ca.crt" beside the installation INI). Every connection
// to the server is TLS and refused unless the server's certificate comes from this CA and names
// the host connected to.
QString caFile();

// File of the client-alias store ([Aliases] File, $VELMORA_ALIAS_FILE; default
// "velmora-aliases.ini" in the user's configuration folder).
QString aliasStorePath();
// Address ("host" or "host,port") the installation configures for a client alias
// ([Aliases] <alias>); the default is the local database server ($VELMORA_DB_HOST and
// $VELMORA_DB_PORT, else 127.0.0.1 and 5432).
QString aliasAddress(const QString &alias);
// The local database server as "host,port".
QString localServerAddress();

// The four address entries of the server-choice list ([ServerList] OldPrivate, NewPrivate,
// NewPublic, NewPublic2); each defaults to the local database server.
QStringList serverListAddresses();

// The distributor's legal company name, printed as the seller of commission sales
// ([Company] LegalName, $VELMORA_COMPANY_LEGAL_NAME; default "NORVA OTOMOTİV TİCARET A.Ş.").
QString distributorLegalName();

// Folder of the program file, with a trailing separator.
QString programFolder();

} // namespace Installation
