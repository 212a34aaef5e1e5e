#pragma once
// The core's database connection: a thin, exception-based wrapper over libpq.
// Statements use named placeholders (:NAME); they are translated to $n and every
// value travels as a bound parameter, never as statement text.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QPair>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>

struct pg_conn;
struct pg_result;
struct pg_cancel;

// Where and as whom to connect. `searchPath` selects the schema that stands for a
// database of the original system ("connect to database X" = search_path X). A connection as
// the installation's pre-login login (Installation::dbUserName()) presents the installation's
// client certificate and key (Installation::dbCertFile(), dbKeyFile()); no other does.
struct ConnectionSettings {
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database = QStringLiteral("velmora");
    QString user;
    QString password;
    QString searchPath;        // e.g. "norvam" or a firm schema; "public" is always appended
    QString applicationName;   // shown by the server for the session
    int connectTimeoutSeconds = 5;
};

// A server or connection error, with the server's SQLSTATE where there is one.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message, const QString &sqlState = {}, const QString &detail = {});
    QString message() const { return m_message; }
    QString sqlState() const { return m_sqlState; }
    QString detail() const { return m_detail; }
    // The server's own diagnostics: its message as it sent it (the user sees message(), which
    // for data errors is the Turkish text of core/db/db_errors.h), table, column, constraint.
    QString serverText() const { return m_serverText.isEmpty() ? m_message : m_serverText; }
    QString table() const { return m_table; }
    QString column() const { return m_column; }
    QString constraint() const { return m_constraint; }
    DbError &setServerDiagnostics(const QString &serverText, const QString &table, const QString &column,
                                  const QString &constraint);

private:
    QString m_message, m_sqlState, m_detail;
    QString m_serverText, m_table, m_column, m_constraint;
};

// A named-placeholder statement translated for the server: `text` holds $1..$n,
// `names` the distinct parameter names in the order of their first appearance.
struct ParsedStatement {
    QString text;
    QStringList names;
};

// Finds :NAME placeholders, skipping string literals, quoted identifiers, dollar-quoted
// bodies, comments, casts (::) and assignments (:=). Names compare case-insensitively.
ParsedStatement parseStatement(const QString &sql);

// Column metadata of a result.
struct ColumnInfo {
    QString name;      // as the server reports it (folded to lower case unless quoted)
    unsigned int typeOid = 0;
    int typeModifier = -1;
    // The table column the value comes from as it is (a plain column reference, also in a
    // RETURNING list): the table's oid and the column's number; 0 for expressions.
    unsigned int tableOid = 0;
    int tableColumn = 0;
};

// A fully fetched result; values are converted to QVariant by column type
// (integers, doubles, bool, QDate, QDateTime, QTime, QByteArray for bytea, QString).
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result *res);
    PgResult(PgResult &&) noexcept;
    PgResult &operator=(PgResult &&) noexcept;
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;
    ~PgResult();

    int rowCount() const;
    int columnCount() const;
    const QVector<ColumnInfo> &columns() const { return m_columns; }
    int columnIndex(const QString &name) const;   // case-insensitive, -1 when absent
    bool isNull(int row, int col) const;
    QVariant value(int row, int col) const;
    QVariant value(int row, const QString &column) const;
    QVariantList rowValues(int row) const;
    int affectedRows() const;   // for INSERT/UPDATE/DELETE

private:
    pg_result *m_res = nullptr;
    QVector<ColumnInfo> m_columns;
};

QVariant convertPgValue(const char *text, int length, unsigned int typeOid);
QMetaType::Type metaTypeForOid(unsigned int typeOid);

class PgConnection {
public:
    PgConnection();
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    void open(const ConnectionSettings &settings);   // throws DbError
    void close();
    bool isOpen() const;
    const ConnectionSettings &settings() const { return m_settings; }
    void setSearchPath(const QString &schema);         // throws DbError

    // Runs one statement with named placeholders bound by name (case-insensitive); a
    // placeholder without a value is refused with a DbError naming it before anything is sent,
    // and values for names the statement lacks are ignored. Values are typed by their QVariant type
    // (QString text, int int4, qlonglong int4/int8, double float8, QDate date, QDateTime
    // timestamp, bool, QByteArray bytea); a typed null QVariant keeps its type, so
    // "(:D IS NULL OR X = :D)" resolves. Pass numbers for number columns.
    PgResult exec(const QString &sql, const QVariantMap &params = {});
    // Runs a statement already in $n form.
    PgResult execRaw(const QString &sqlWithDollarParams, const QVariantList &values);
    // The result columns of a statement with named placeholders, without running it.
    QVector<ColumnInfo> describeColumns(const QString &sql);
    // Runs a script of several statements without parameters (installer, maintenance).
    void execScript(const QString &script);
    // Streams the rows of a long result in single-row mode; the callback returns false to stop.
    void forEachRow(const QString &sql, const QVariantMap &params,
                    const std::function<void(const QVector<ColumnInfo> &)> &onColumns,
                    const std::function<bool(const QVariantList &)> &onRow);
    // Runs a statement and hands its rows to `onRow` one at a time as they arrive (single-row
    // mode), so that libpq never holds a long result whole. `resultFormat` 0 asks for text,
    // 1 for binary, -1 describes the statement first and lets `onColumns` choose: it sees the
    // columns before the first row and returns whether binary rows suit it. A binary request
    // that `onColumns` refuses runs again the described way. `singleRow` false takes the rows
    // in one result instead: for statements whose LIMIT keeps them short, where a result per
    // row costs more than the rows themselves.
    void fetchRows(const QString &sql, const QVariantMap &params, int resultFormat,
                   const std::function<bool(const QVector<ColumnInfo> &, bool binary)> &onColumns,
                   const std::function<void(const pg_result *, int row)> &onRow, bool singleRow = true);
    // Asks the server to cancel the statement that runs now (callable from another thread).
    void cancel();

    // Transactions; begin() inside an open transaction is refused with a DbError.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Runs a statement of the session's set-up (settings of the session, the resumed login) and
    // keeps it: a connection that is opened again after it broke runs it again. A statement of
    // the same text replaces the one kept before. Values are kept in memory only.
    PgResult execSessionSetup(const QString &sqlWithDollarParams, const QVariantList &values = {});

    // A broken connection is opened again once, with its set-up, when a statement finds it so
    // outside a transaction; inside one the statement fails with kConnectionLost's message.
    static const QString kConnectionLost;

    QString serverVersion() const;
    QStringList takeNotices();
    pg_conn *handle() const { return m_conn; }

    // A statement observer (the statement dump of the data module); values are never logged here.
    std::function<void(const QString &sql)> onStatement;

private:
    void ensureOpen() const;
    [[noreturn]] void throwError(pg_result *res = nullptr) const;
    PgResult execParams(const QString &text, const QVariantList &values);
    PgResult runParams(const QString &text, const QVariantList &values);
    void runScript(const QString &script);
    void fetchRowsOnce(const QString &sql, const QVariantMap &params, int resultFormat,
                       const std::function<bool(const QVector<ColumnInfo> &, bool binary)> &onColumns,
                       const std::function<void(const pg_result *, int row)> &onRow, bool singleRow);
    QVector<ColumnInfo> runDescribe(const QString &text);
    void runSetup();
    bool broken() const;
    // Before a statement: reconnects a connection found broken outside a transaction, or
    // refuses the statement when the transaction it belongs to was lost.
    void checkBeforeStatement(const QString &text);
    // After a statement failed: true when it may run once more on a connection opened again.
    bool reconnectAfterFailure(const QString &text);
    void reconnect();
    void streamRows(const QString &sql, const QVariantMap &params,
                    const std::function<void(const QVector<ColumnInfo> &)> &onColumns,
                    const std::function<bool(const QVariantList &)> &onRow);
    [[noreturn]] void throwLost(const QString &text);

    bool m_txOpen = false;       // begin() ran and neither commit() nor rollback() since
    bool m_lostInTx = false;     // the connection broke while m_txOpen
    bool m_reconnecting = false;
    QVector<QPair<QString, QVariantList>> m_setup;

    pg_conn *m_conn = nullptr;
    pg_cancel *m_cancel = nullptr;
    ConnectionSettings m_settings;
    QByteArray m_reuseKey;   // what the session was signed in with, but its path and name
    QStringList m_notices;
    friend void velmoraNoticeReceiver(void *arg, const pg_result *res);
};

// While a scope lives (the start of a program), a connection that closes keeps its signed-in
// session aside, and the next open with the same server, database, login and credentials takes
// it instead of a new TLS handshake and password exchange; the session is reset (DISCARD ALL)
// and set up as a new one (search path, application name, the set-up statements). Sessions
// still kept when the scope ends are closed, so none outlives the start.
class ConnectionReuseScope {
public:
    ConnectionReuseScope();
    ~ConnectionReuseScope();
    ConnectionReuseScope(const ConnectionReuseScope &) = delete;
    ConnectionReuseScope &operator=(const ConnectionReuseScope &) = delete;
    // Closes the kept sessions now (the scope stays).
    static void closeKept();
};

// Rolls back unless committed: the one way forms run a multi-statement save.
class Transaction {
public:
    explicit Transaction(PgConnection &c) : m_conn(c) { m_conn.begin(); }
    ~Transaction();
    void commit();

private:
    PgConnection &m_conn;
    bool m_done = false;
};

// Quotes an SQL identifier only after checking it against the allowed names.
QString checkedIdentifier(const QString &name, const QStringList &allowed);
