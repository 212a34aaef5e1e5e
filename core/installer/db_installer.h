#pragma once
// Creates or updates the suite's database on a server: the headquarters schema `norvam` with
// the firm list, one schema per firm, every subsystem's sql/ files and, on request, the demo
// data. The SQL comes from the program's own resources (or a folder given instead).
//
// Each schema records in SCHEMA_VERSION the migrations it has. A run
//  1. applies, in each existing schema, the migrations it lacks, each in a transaction of its
//     own with its SCHEMA_VERSION row (a schema made before the version table lacks them all);
//  2. applies the definition files in one transaction: first the CREATE TABLE and CREATE
//     SEQUENCE statements of every file, in order, then the rest of every file, so that a
//     view or index may use a table of a later subsystem; then the demo rows;
//  3. records every migration as present in a schema the definitions just made, whose tables
//     are the declared ones already.
// Safe to run again: definitions are idempotent and a migration runs once per schema.
//
// The firm schemas it installs are the one of its command line and those it recorded itself
// in norvam.INSTALLED_SCHEMAS; a schema merely named in the firm list (FIRMALAR, which the
// programs write) is never made or changed. The whole run holds the server's role lock.

#include "core/db/pg_connection.h"
#include "core/installer/sql_sources.h"

#include <QString>
#include <QStringList>

struct InstallOptions {
    ConnectionSettings server;          // host, port, admin user and password; `database` is the target
    QString sourceRoot = kSqlResourceRoot;   // holds core/sql, workshop/sql, ... and demo/
    QString firmName = QStringLiteral("NORVA OTOMOTIV");
    QString firmYear = QStringLiteral("2026");
    QString firmAlias = QStringLiteral("NORVA2026");
    QString firmDatabase = QStringLiteral("NORVA2026");
    bool demo = false;                  // demo rows, into a database this run makes only
    QString appUser;                    // login role of the programs; created when given
    QString appPassword;
    QString updateUser;                 // login of the update program; created when given
    QString updatePassword;
    int roleLockWaitSeconds = 600;      // how long a run waits for another install on the server
};

// The version table of every schema: one row per migration the schema has (RAN 1: it ran
// there; 0: the schema was made by definitions that already hold it).
QString SchemaVersionTableSql();
// The migrations a schema has, as "subsystem/NNNN".
QStringList SchemaMigrations(PgConnection &c, const QString &schema);

// The installed tables of a schema against the declared ones of its kind ("norvam" or
// "firm"): every table and column declared exactly once and installed as declared, with the
// declared primary key. One line per difference, empty when they agree.
QStringList CatalogueDifferences(PgConnection &c, const QString &schema, const QString &target,
                                 const QList<SqlFile> &files);

// Roles belong to the server, not to one database: two installs of different databases on one
// server would otherwise update the same login's row at once and one of them fails with
// "tuple concurrently updated". This advisory lock, taken in the maintenance database,
// serialises the role statements across the server; an install holds it until its transaction
// has committed, because the role rows stay locked until then.
class ServerRoleLock {
public:
    // Waits for the lock at most `waitSeconds` (0: as long as it takes); past that deadline it
    // throws DbError with a message for the user.
    explicit ServerRoleLock(ConnectionSettings s, int waitSeconds = 0);
    // The maintenance database's connection the lock lives on.
    PgConnection &connection() { return m_conn; }

private:
    PgConnection m_conn;   // closing it releases the lock
};

class DbInstaller {
public:
    explicit DbInstaller(InstallOptions options) : m_opt(std::move(options)) {}
    // Throws DbError with a message for the user; a database this run created is dropped again.
    void run();
    QStringList log() const { return m_log; }

private:
    bool ensureDatabase();
    void prepare(PgConnection &c);
    QStringList installedSchemas(PgConnection &c);
    void migrate(PgConnection &c, const QList<SqlFile> &files, const QStringList &known);
    void installSchemas(PgConnection &c, const QList<SqlFile> &files, const QStringList &known);
    void applyDefinitions(PgConnection &c, const QList<SqlFile> &files, const QString &target, const QString &schema);
    void applyText(PgConnection &c, const SqlFile &f, const QString &text, const QString &schema);
    void recordMigrations(PgConnection &c, const QList<SqlFile> &files, const QString &target, const QString &schema);
    void grantUpdateLogin(PgConnection &c);
    static void ensureLoginRole(PgConnection &c, const QString &role, const QString &password);

    InstallOptions m_opt;
    QStringList m_log;
};
