#pragma once
// The SQL that the installer applies, read as statements: where each table, view and server
// function is defined, who may change it, and what the definition files declare.
//
// Layout (see README "Database schema"):
//   <subsystem>/sql/NN_name.sql                 definitions: the current state of every object
//   <subsystem>/sql/migrations/NNNN_name.sql    numbered steps that bring an installed schema there
//   demo/NN_name.sql                            demo rows
// The first line "-- schema: norvam" sends a file to the shared schema, anything else to every
// firm schema.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The installer's SQL inside the program (resource root) unless a folder is given.
extern const QString kSqlResourceRoot;

struct SqlStatement {
    QString text;   // with the comments in front of it
    int line = 1;   // of its first character in the file
};
// Splits a script at the semicolons outside literals, comments and dollar-quoted bodies.
QList<SqlStatement> SplitSqlScript(const QString &script);
// The statement without its leading comments and white space.
QString SqlStatementBody(const QString &statement);

enum class SqlKind { Other, Table, View, Function, Sequence, Index, Trigger, DropTrigger, AlterTable, Drop, Do };
struct SqlObjectRef {
    SqlKind kind = SqlKind::Other;
    QString name;      // upper case, without a schema
    QString onTable;   // index and trigger: their table
};
SqlObjectRef ClassifySqlStatement(const QString &statement);

struct SqlFile {
    QString path;        // relative to the root, e.g. "claims/sql/84_technical_support.sql"
    QString subsystem;   // the first folder ("demo" for demo rows)
    QString target;      // "norvam" or "firm"
    bool migration = false;
    int version = 0;     // migrations: NNNN of the file name
    QString text;
};
// The subsystem folders in the order their scripts are applied.
QStringList sqlFolders();
// Definition and migration files of every subsystem (and the demo rows when asked), in the
// order they are applied. Throws DbError when a file cannot be read or a migration is misnamed.
QList<SqlFile> ReadSqlFiles(const QString &root, bool demo);

// Ownership rules of the definition and migration files; one line per breach, empty when none.
// A table, view, function or sequence is created in exactly one definition file, which makes
// its subsystem the owner; only the owner's files alter it or create indexes and triggers on
// it; definition files declare columns in CREATE TABLE, never with ADD COLUMN.
QStringList CheckSqlOwnership(const QList<SqlFile> &files);

struct DeclaredColumn {
    QString name;   // upper case
    QString type;   // as the server formats it, e.g. "character varying(30)"
};
struct DeclaredTable {
    QString name;
    QString target;
    QString file;
    QList<DeclaredColumn> columns;
    QStringList primaryKey;   // in key order
};
std::optional<DeclaredTable> ParseCreateTable(const QString &statement);
// The type text the server's format_type gives for a declared type.
QString CanonicalSqlType(const QString &declared);
// Every table of the definition files, and of the demo rows when they are among the files
// (the demo plays outside parties that keep tables of their own).
QList<DeclaredTable> DeclaredTables(const QList<SqlFile> &files);
