#pragma once
// Creates the suite's database on a server: the headquarters schema `norvam` with the firm
// list, one schema per firm, every subsystem's sql/ files in order and, on request, the demo
// data. Safe to run again: every script is idempotent and the whole install is one transaction.

#include "core/db/pg_connection.h"

#include <QString>
#include <QStringList>

struct InstallOptions {
    ConnectionSettings server;          // host, port, admin user and password; `database` is the target
    QString sourceRoot;                 // folder holding core/sql, workshop/sql, ... and demo/
    QString firmName = QStringLiteral("NORVA OTOMOTIV");
    QString firmYear = QStringLiteral("2026");
    QString firmAlias = QStringLiteral("NORVA2026");
    QString firmDatabase = QStringLiteral("NORVA2026");
    bool demo = false;
    QString appUser;                    // login role of the programs; created when given
    QString appPassword;
    QString updateUser;                 // login of the update program; created when given
    QString updatePassword;
    QString reportUser;                 // read-only login of the user-defined reports; created when given
    QString reportPassword;
};

// One SQL file with the schema it belongs to ("norvam" or "firm"), read from its first line
// "-- schema: norvam|firm" (firm when absent).
struct SqlFile {
    QString path;
    QString target;
};

// The subsystem folders in the order their scripts are applied.
QStringList sqlFolders();
QList<SqlFile> collectSqlFiles(const QString &sourceRoot, bool demo);

class DbInstaller {
public:
    explicit DbInstaller(InstallOptions options) : m_opt(std::move(options)) {}
    // Throws DbError with a message for the user; a database this run created is dropped again.
    void run();
    QStringList log() const { return m_log; }

private:
    bool ensureDatabase();
    void installSchemas(PgConnection &c);
    void applyFile(PgConnection &c, const SqlFile &f, const QString &firmSchema);
    void grantUpdateLogin(PgConnection &c);
    void grantReportLogin(PgConnection &c, const QStringList &firmSchemas);
    static void ensureLoginRole(PgConnection &c, const QString &role, const QString &password);

    InstallOptions m_opt;
    QStringList m_log;
};
