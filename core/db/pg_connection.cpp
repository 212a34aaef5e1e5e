/*
 * Runs SQL over a libpq session and turns the results into Qt values. A statement with named
 * placeholders is rewritten to numbered ones, its values are bound in text or binary form, and the
 * result comes back whole as a PgResult or row by row through callbacks. The statement entry
 * points check the session first and, when the connection was lost outside a transaction and no
 * row has been handed over, reconnect and run the statement once more. Sessions closed inside a
 * ConnectionReuseScope wait in a static list for an open() with the same sign-in values.
 */
#include "core/db/pg_connection.h"
#include "core/db/sql_lexer.h"

#include "core/db/db_errors.h"
#include "core/startup/installation_settings.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <QTimeZone>
#include <libpq-fe.h>
#include <vector>

namespace {

// Type OIDs of the built-in types we convert.
enum : Oid {
    // PostgreSQL fixes these numbers for its built-in types, so they can be compared with what
    // PQftype returns without a catalog lookup. A type that is not listed is read as text.
    BOOLOID = 16, BYTEAOID = 17, CHAROID = 18, NAMEOID = 19, INT8OID = 20, INT2OID = 21,
    INT4OID = 23, TEXTOID = 25, OIDOID = 26, FLOAT4OID = 700, FLOAT8OID = 701,
    BPCHAROID = 1042, VARCHAROID = 1043, DATEOID = 1082, TIMEOID = 1083,
    TIMESTAMPOID = 1114, TIMESTAMPTZOID = 1184, NUMERICOID = 1700, UUIDOID = 2950,
};

// A digit cannot start a name, which keeps the colon of an array slice such as [1:2] from being
// taken for a placeholder.
bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// libpq returns a null pointer for an error field the server did not send; it becomes a null
// QString, so callers can simply test isEmpty().
QString pgText(const char *s) { return s ? QString::fromUtf8(s) : QString(); }

// Type OID a value is bound with: its own type, so that "X IS NULL", repeated parameters
// and function calls resolve without casts. An invalid QVariant stays untyped.
Oid paramOid(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return BOOLOID;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar:
        return INT4OID;
    case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long:
    case QMetaType::ULong: {
        // A null has no value to measure, so it takes the narrower type.
        if (v.isNull()) return INT4OID;
        const qlonglong x = v.toLongLong();
        // The value decides the width: 5 is bound as int4, 3000000000 as int8. An int4 widens by
        // itself where a bigint is expected, while an int8 argument would not match a function
        // that takes an integer.
        return (x >= INT32_MIN && x <= INT32_MAX) ? INT4OID : INT8OID;
    }
    case QMetaType::Double: case QMetaType::Float: return FLOAT8OID;
    case QMetaType::QDate: return DATEOID;
    // Bound as a timestamp without time zone, matching the text form in paramText(), which carries
    // no offset.
    case QMetaType::QDateTime: return TIMESTAMPOID;
    case QMetaType::QTime: return TIMEOID;
    case QMetaType::QByteArray: return BYTEAOID;
    case QMetaType::QString: case QMetaType::QChar: return TEXTOID;
    // OID 0 leaves the server to infer the type from the place where the parameter stands.
    default: return 0;
    }
}

// Text form of a bound value (bytea travels in binary form).
QByteArray paramText(const QVariant &v, bool *binary)
{
    *binary = false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "t" : "f";
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits bring a double back unchanged: 0.1 travels as
        // 0.10000000000000001 and is read as the same double.
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        *binary = true;
        // The raw bytes go out unescaped. Zero bytes survive because a binary parameter is sent
        // with its length instead of being read up to a terminator.
        return v.toByteArray();
    default:
        return v.toString().toUtf8();
    }
}

// Bound values in libpq's arrays.
struct BoundParams {
    // The arrays share one index, element 0 belonging to $1. The pointers in ptrs look into
    // buffers, so the object has to live until the libpq call that uses it returns, and buffers
    // must not change after construction.
    explicit BoundParams(const QVariantList &values)
        : buffers(values.size()), ptrs(values.size(), nullptr), lengths(values.size(), 0),
          formats(values.size(), 0), types(values.size(), 0)
    {
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            types[i] = v.isValid() ? paramOid(v) : 0;
            // The type is already set, but the pointer stays null, which libpq sends as SQL NULL.
            // An empty text gets a pointer to an empty buffer and arrives as '' instead.
            if (!v.isValid() || v.isNull()) continue;
            bool binary = false;
            buffers[i] = paramText(v, &binary);
            ptrs[i] = buffers[i].constData();
            // libpq uses the length for binary parameters only; a text parameter is read up to its
            // terminating zero.
            lengths[i] = buffers[i].size();
            formats[i] = binary ? 1 : 0;
        }
    }
    int count() const { return int(ptrs.size()); }
    std::vector<QByteArray> buffers;
    std::vector<const char *> ptrs;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;
};

// The values of a statement's placeholders, found by name ignoring case. A placeholder without
// a value is refused before the statement reaches the server.
QVariantList boundValues(const ParsedStatement &ps, const QVariantMap &params)
{
    // The values follow the order of ps.names, so the value at index 0 is the one for $1. A name
    // used twice in the statement stands there once, and entries of params that the statement does
    // not use are ignored.
    QVariantList values;
    values.reserve(ps.names.size());
    QStringList missing;
    for (const QString &name : ps.names) {
        auto it = params.cbegin();
        while (it != params.cend() && it.key().compare(name, Qt::CaseInsensitive) != 0) ++it;
        // Missing names are collected rather than thrown one at a time, so the message lists them
        // together, as in ":a, :b". A key that is present with a null value counts as given.
        if (it == params.cend()) missing << u':' + name;
        else values << it.value();
    }
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("Sorgu parametresinin değeri verilmedi: ") + missing.join(QStringLiteral(", ")));
    return values;
}

} // namespace

// The base class gets the message as UTF-8, so a handler that knows only std::exception still has
// a text from what().
DbError::DbError(const QString &message, const QString &sqlState, const QString &detail)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState), m_detail(detail)
{
}

DbError &DbError::setServerDiagnostics(const QString &serverText, const QString &table, const QString &column,
                                       const QString &constraint)
{
    m_serverText = serverText;
    m_table = table;
    m_column = column;
    m_constraint = constraint;
    return *this;
}

int SkipSqlQuoted(const QString &sql, int i)
{
    // The result is the index just past the quoted piece or comment that starts at i, or i itself
    // when none starts there, so callers test for a result greater than i. A piece that is never
    // closed runs to the end of the text.
    const int n = sql.size();
    if (i >= n) return i;
    const QChar c = sql[i];
    // String literal with '' escapes (E'' strings use backslashes too).
    if (c == u'\'') {
        // An E counts as the escape prefix only when it stands alone. In E'a\'b' the backslash
        // hides the inner quote, whereas in DATE'...' the E ends a longer word and the literal
        // follows the plain rules.
        const bool escaped = i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e')
                             && (i < 2 || !isIdentChar(sql[i - 2]));
        int j = i + 1;
        while (j < n) {
            if (escaped && sql[j] == u'\\' && j + 1 < n) { j += 2; continue; }
            if (sql[j] == u'\'') {
                // A doubled quote is a quote inside the literal: 'it''s' is passed over as one
                // piece.
                if (j + 1 < n && sql[j + 1] == u'\'') { j += 2; continue; }
                break;
            }
            ++j;
        }
        // An unclosed literal leaves j at n, where j + 1 would point past the end.
        return std::min(j + 1, n);
    }
    if (c == u'"') {
        // A doubled quote inside a name needs no case of its own: "a""b" is skipped as two pieces
        // that touch, because the next call starts right at the second opening quote.
        const int j = sql.indexOf(u'"', i + 1);
        return j < 0 ? n : j + 1;
    }
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
        // The newline is left out of the piece; the caller copies it as an ordinary character, so
        // the comment still ends where it did.
        const int j = sql.indexOf(u'\n', i);
        return j < 0 ? n : j;
    }
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
        const int j = sql.indexOf(QStringLiteral("*/"), i + 2);
        return j < 0 ? n : j + 2;
    }
    // Dollar-quoted body: $tag$ ... $tag$ (but not $1, a positional parameter).
    if (c == u'$' && i + 1 < n && !sql[i + 1].isDigit() && (i == 0 || !isIdentChar(sql[i - 1]))) {
        int j = i + 1;
        while (j < n && isIdentChar(sql[j])) ++j;
        if (j < n && sql[j] == u'$') {
            // The tag keeps both of its dollar signs. With $fn$ the search looks for $fn$ again,
            // so a $$ inside the body does not end it; with an empty tag it looks for $$.
            const QString tag = sql.mid(i, j - i + 1);
            const int end = sql.indexOf(tag, j + 1);
            return end < 0 ? n : end + tag.size();
        }
    }
    return i;
}

// Turns named placeholders into numbered ones. "a = :x AND b = :X AND c = :y" becomes "a = $1 AND
// b = $1 AND c = $2" with the names x and y, so a repeated name is bound once.
ParsedStatement parseStatement(const QString &sql)
{
    ParsedStatement out;
    out.text.reserve(sql.size() + 8);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Literals, quoted names and comments are copied untouched, so the colon in '12:mm' or in
        // a comment never starts a placeholder.
        if (const int j = SkipSqlQuoted(sql, i); j > i) {
            out.text += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u':') {
            // Both characters are consumed together. Taking only the first colon of x::text would
            // leave ":text" behind, which would then be read as a placeholder.
            if (i + 1 < n && (sql[i + 1] == u':' || sql[i + 1] == u'=')) {
                out.text += sql.mid(i, 2);
                i += 2;
                continue;
            }
            if (i + 1 < n && isIdentStart(sql[i + 1])) {
                int j = i + 1;
                while (j < n && isIdentChar(sql[j])) ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                int idx = -1;
                for (int k = 0; k < out.names.size(); ++k)
                    if (out.names[k].compare(name, Qt::CaseInsensitive) == 0) { idx = k; break; }
                // The first spelling of a name is the one kept. Parameter numbers start at 1,
                // hence the idx + 1 below.
                if (idx < 0) { out.names << name; idx = out.names.size() - 1; }
                out.text += u'$' + QString::number(idx + 1);
                i = j;
                continue;
            }
        }
        out.text += c;
        ++i;
    }
    return out;
}

// The type of a typed null in convertPgValue() comes from here, so the two switches have to agree:
// a new OID needs a case in both.
QMetaType::Type metaTypeForOid(unsigned int oid)
{
    switch (oid) {
    case BOOLOID: return QMetaType::Bool;
    case INT2OID: case INT4OID: return QMetaType::Int;
    case INT8OID: case OIDOID: return QMetaType::LongLong;
    // Numeric shares the double with the float types, so a value with more than about 15
    // significant digits is rounded.
    case FLOAT4OID: case FLOAT8OID: case NUMERICOID: return QMetaType::Double;
    case DATEOID: return QMetaType::QDate;
    case TIMEOID: return QMetaType::QTime;
    case TIMESTAMPOID: case TIMESTAMPTZOID: return QMetaType::QDateTime;
    case BYTEAOID: return QMetaType::QByteArray;
    default: return QMetaType::QString;
    }
}

QVariant convertPgValue(const char *text, int length, unsigned int oid)
{
    // A null keeps the type of its column: the QVariant is valid but null, unlike the invalid one
    // that PgResult::value() returns for a position that does not exist.
    if (!text) return QVariant(QMetaType(metaTypeForOid(oid)));
    switch (oid) {
    case BOOLOID: return QVariant(text[0] == 't');
    // fromRawData() wraps the server's text without copying it; the wrapper is gone before the
    // function returns, so it cannot outlast the result it points into.
    case INT2OID: case INT4OID: return QVariant(QByteArray::fromRawData(text, length).toInt());
    case INT8OID: case OIDOID: return QVariant(QByteArray::fromRawData(text, length).toLongLong());
    case FLOAT4OID: case FLOAT8OID: case NUMERICOID:
        return QVariant(QByteArray::fromRawData(text, length).toDouble());
    case DATEOID: return QVariant(QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate));
    case TIMEOID: return QVariant(QTime::fromString(QString::fromLatin1(text, length), Qt::ISODateWithMs));
    case TIMESTAMPOID: case TIMESTAMPTZOID: {
        QString s = QString::fromLatin1(text, length);
        // The server puts a space between date and time, while the ISO format is written with a T.
        s.replace(u' ', u'T');
        QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        // A timestamp column carries no zone, so its reading is taken as local time with date and
        // hour unchanged. A timestamptz stays as it was parsed.
        if (oid == TIMESTAMPOID) dt.setTimeSpec(Qt::LocalTime);
        return QVariant(dt);
    }
    case BYTEAOID: {
        size_t len = 0;
        // libpq allocates the decoded bytes. They are copied into the QByteArray and then released
        // with PQfreemem, the function libpq requires for its own memory.
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &len);
        QByteArray b(reinterpret_cast<const char *>(raw), int(len));
        PQfreemem(raw);
        return QVariant(b);
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

// Takes ownership of the result. The column data is copied once here; table and column number are
// 0 where a column is an expression and not a plain table column.
PgResult::PgResult(pg_result *res) : m_res(res)
{
    const int nc = PQnfields(res);
    m_columns.reserve(nc);
    for (int c = 0; c < nc; ++c)
        m_columns.push_back({QString::fromUtf8(PQfname(res, c)), PQftype(res, c), PQfmod(res, c), PQftable(res, c), PQftablecol(res, c)});
}
// The source is left with a null result, so its destructor frees nothing and the result is cleared
// exactly once.
PgResult::PgResult(PgResult &&o) noexcept : m_res(o.m_res), m_columns(std::move(o.m_columns)) { o.m_res = nullptr; }
PgResult &PgResult::operator=(PgResult &&o) noexcept
{
    // Without this test a self-assignment would clear the very result it is about to keep.
    if (this != &o) {
        if (m_res) PQclear(m_res);
        m_res = o.m_res;
        m_columns = std::move(o.m_columns);
        o.m_res = nullptr;
    }
    return *this;
}
PgResult::~PgResult() { if (m_res) PQclear(m_res); }
int PgResult::rowCount() const { return m_res ? PQntuples(m_res) : 0; }
int PgResult::columnCount() const { return m_columns.size(); }
int PgResult::columnIndex(const QString &name) const
{
    // When a join yields two columns of the same name, the first one is found; the others can be
    // reached by index only.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}
bool PgResult::isNull(int row, int col) const { return PQgetisnull(m_res, row, col); }
QVariant PgResult::value(int row, int col) const
{
    // Positions out of range give an invalid QVariant. That includes the -1 from columnIndex(), so
    // asking for an unknown column name is answered quietly and not with an error.
    if (!m_res || row < 0 || row >= rowCount() || col < 0 || col >= columnCount()) return {};
    const char *v = PQgetisnull(m_res, row, col) ? nullptr : PQgetvalue(m_res, row, col);
    return convertPgValue(v, PQgetlength(m_res, row, col), m_columns[col].typeOid);
}
QVariant PgResult::value(int row, const QString &column) const { return value(row, columnIndex(column)); }
QVariantList PgResult::rowValues(int row) const
{
    QVariantList l;
    l.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c) l << value(row, c);
    return l;
}
int PgResult::affectedRows() const
{
    // PQcmdTuples returns an empty string for commands that have no row count, such as CREATE
    // TABLE; they count as 0 rows.
    const char *s = m_res ? PQcmdTuples(m_res) : "";
    return s && *s ? atoi(s) : 0;
}

// libpq calls this while a statement runs. The arg is the PgConnection registered in open(), so it
// must be alive for as long as this receiver is set; the result belongs to libpq and is not
// cleared here.
void velmoraNoticeReceiver(void *arg, const pg_result *res)
{
    auto *self = static_cast<PgConnection *>(arg);
    self->m_notices << pgText(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY));
}

PgConnection::PgConnection() = default;
PgConnection::~PgConnection() { close(); }

namespace {
// A failed connection in the user's words; the client library's own text stays with the
// error as the server's diagnostics (shown in the statement dump, never on a form).
DbError connectFailure(const QString &raw, const QString &database, const QString &caFile,
                       const QStringList &clientFiles = {})
{
    // The general text is narrowed by the first test that matches, so the order counts: file
    // permissions come before the words in raw, and "root certificate file" comes before the broad
    // test for "certificate", which would match it too.
    QString text = QStringLiteral("Veritabanı sunucusuna bağlanılamadı.");
    // An installation INI this user may not read leaves the programs' login without its
    // password: the file is named, not the login. So does its client certificate or key.
    const QFileInfo ini(Installation::iniPath());
    // Holds the first file that exists but cannot be read. A file that is absent is not reported
    // as unreadable.
    QString unreadable;
    for (const QString &f : clientFiles)
        if (unreadable.isEmpty() && QFileInfo::exists(f) && !QFileInfo(f).isReadable()) unreadable = f;
    if (ini.exists() && !ini.isReadable())
        text = QStringLiteral("Veritabanı sunucusuna bağlanılamadı: kurulum ayar dosyası okunamıyor (%1).")
                   .arg(ini.filePath());
    else if (!unreadable.isEmpty())
        text = QStringLiteral("Veritabanı sunucusuna bağlanılamadı: kurulumun istemci sertifikası dosyası okunamıyor (%1).")
                   .arg(unreadable);
    else if (!clientFiles.isEmpty()
             && (raw.contains(QLatin1String("client certificate")) || raw.contains(QLatin1String("certificate authentication failed"))
                 || raw.contains(QLatin1String("private key file")) || raw.contains(QLatin1String("certificate file"))
                 || raw.contains(QLatin1String("alert unknown ca")) || raw.contains(QLatin1String("alert bad certificate"))))
        text = QStringLiteral("Veritabanı sunucusuna bağlanılamadı: kurulumun istemci sertifikası kullanılamadı (%1).")
                   .arg(clientFiles.value(0));
    else if (raw.contains(QLatin1String("password authentication failed")) || raw.contains(QLatin1String("no password supplied")))
        text = QStringLiteral("Veritabanı sunucusuna bağlanılamadı: kullanıcı adı veya şifre hatalı.");
    else if (raw.contains(QLatin1String("database")) && raw.contains(QLatin1String("does not exist")))
        text = QStringLiteral("Veritabanı sunucusuna bağlanılamadı: \"%1\" veritabanı bulunamadı.").arg(database);
    else if (raw.contains(QLatin1String("Connection refused")) || raw.contains(QLatin1String("could not connect"))
             || raw.contains(QLatin1String("timeout")) || raw.contains(QLatin1String("No such file or directory"))
             || raw.contains(QLatin1String("could not translate host name")))
        text = QStringLiteral("Veritabanı sunucusuna bağlanılamadı: sunucu çalışmıyor veya ulaşılamıyor.");
    else if (raw.contains(QLatin1String("root certificate file")))
        text = QStringLiteral("Veritabanı sunucusuna bağlanılamadı: kurulumun sertifika yetkilisi dosyası "
                              "bulunamadı (%1).").arg(caFile);
    else if (raw.contains(QLatin1String("SSL")) || raw.contains(QLatin1String("certificate")))
        text = QStringLiteral("Veritabanı sunucusuna bağlanılamadı: sunucunun sertifikası doğrulanamadı. "
                              "Bağlantı kesildi; parola gönderilmedi.");
    // 08001 is the standard SQLSTATE for a client that could not establish a connection. The error
    // is recorded here because there is no server result that would take it through throwError().
    DbError e(text, QStringLiteral("08001"));
    e.setServerDiagnostics(raw, {}, {}, {});
    NoteServerError(e);
    return e;
}

// A COPY has no place where a statement's rows or count are expected. It is ended at once,
// the session staying usable: the data the server sends is read and dropped after a cancel,
// the data it waits for is refused; then it is refused with a message. True when `res`
// started a COPY (and was freed).
bool endCopy(pg_conn *conn, pg_result *res, pg_cancel *cancel)
{
    // A false return leaves res with the caller. After a true one it has been freed and must not
    // be touched, so callers ask this before they read the status.
    const auto st = PQresultStatus(res);
    if (st != PGRES_COPY_OUT && st != PGRES_COPY_IN && st != PGRES_COPY_BOTH) return false;
    PQclear(res);
    // Ending the copy with an error text makes the server fail the command, so no row of it is
    // stored.
    if (st == PGRES_COPY_IN || st == PGRES_COPY_BOTH) PQputCopyEnd(conn, "refused");
    if (st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH) {
        char err[256];
        // The cancel keeps a large export from being sent in full. Without a cancel object the
        // loop below still gets through, by reading everything.
        if (cancel) PQcancel(cancel, err, sizeof err);
        char *buf = nullptr;
        while (PQgetCopyData(conn, &buf, 0) > 0) PQfreemem(buf);
    }
    // libpq accepts no new command until PQgetResult has returned null. The error the stopped COPY
    // ends with is dropped here, since the caller throws its own.
    while (pg_result *r = PQgetResult(conn)) {
        const auto rs = PQresultStatus(r);
        PQclear(r);
        // While a COPY is still in progress PQgetResult keeps answering with a COPY status, so
        // without this exit the loop would not end.
        if (rs == PGRES_COPY_OUT || rs == PGRES_COPY_IN || rs == PGRES_COPY_BOTH) break;   // nothing more to end
    }
    return true;
}

[[noreturn]] void throwCopyRefused()
{
    DbError e(QStringLiteral("COPY komutu burada çalıştırılamaz: yalnız satır döndüren sorgular ve veri komutları "
                             "çalıştırılır."),
              QStringLiteral("0A000"));
    e.setServerDiagnostics(QStringLiteral("COPY refused by the client"), {}, {}, {});
    throw e;
}
} // namespace

namespace {
// Sessions kept aside by ConnectionReuseScope: few, as a start closes one or two at a time.
struct KeptSession {
    // The sign-in values joined by open(), the password among them; two sessions are
    // interchangeable only when these bytes are equal.
    QByteArray key;
    pg_conn *conn;
};
// Number of scopes alive, as they may nest. Sessions are put aside and taken back only while it is
// above zero.
int g_reuseScopes = 0;
std::vector<KeptSession> &keptSessions()
{
    static std::vector<KeptSession> kept;
    return kept;
}
// The limit is applied after adding: with four sessions kept, closing a fifth ends the oldest.
constexpr size_t kMaxKeptSessions = 4;

pg_conn *takeKeptSession(const QByteArray &key)
{
    auto &kept = keptSessions();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->key != key) continue;
        pg_conn *c = it->conn;
        // The session leaves the list before it is examined, so either the caller owns it from
        // here on or it is finished below; it can never be handed out twice.
        kept.erase(it);
        if (PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_IDLE) return c;
        PQfinish(c);
        return nullptr;
    }
    return nullptr;
}
} // namespace

ConnectionReuseScope::ConnectionReuseScope() { ++g_reuseScopes; }
ConnectionReuseScope::~ConnectionReuseScope()
{
    // An inner scope only lowers the count; the kept sessions end with the outermost one.
    if (--g_reuseScopes == 0) closeKept();
}
void ConnectionReuseScope::closeKept()
{
    for (const KeptSession &k : keptSessions()) PQfinish(k.conn);
    keptSessions().clear();
}

void PgConnection::open(const ConnectionSettings &s)
{
    // Ends the previous session and forgets its set-up statements, so callers register those again
    // with execSessionSetup() after each open(). Inside a reuse scope the old session may be taken
    // straight back below if the settings are the same.
    close();
    m_settings = s;
    // These arrays are named variables because vals holds pointers into them, which must stay
    // valid until PQconnectdbParams returns.
    const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), db = s.database.toUtf8(),
                     user = s.user.toUtf8(), pw = s.password.toUtf8(), app = s.applicationName.toUtf8(),
                     timeout = QByteArray::number(s.connectTimeoutSeconds);
    const QString caFile = Installation::caFile();
    const QByteArray ca = caFile.toUtf8();
    // The pre-login login signs in with the installation's client certificate (the server
    // takes no password for it over the network); every other login, the users' own roles
    // above all, presents none.
    QStringList clientFiles;
    if (!s.user.isEmpty() && s.user == Installation::dbUserName())
        clientFiles = {Installation::dbCertFile(), Installation::dbKeyFile()};
    const QByteArray cert = clientFiles.value(0).toUtf8(), key = clientFiles.value(1).toUtf8();
    // The pre-login login's settings come from the installation INI: one this user may not read
    // stops it with a message rather than leaving it to the defaults.
    if (!clientFiles.isEmpty()) {
        const QFileInfo ini(Installation::iniPath());
        if (ini.exists() && !ini.isReadable())
            throw connectFailure(QStringLiteral("the installation INI cannot be read: ") + ini.filePath(), s.database,
                                 caFile, clientFiles);
    }
    // Over TCP the server must prove, before any password is sent, that its certificate comes
    // from the installation's CA and names the host connected to. (A Unix socket carries no TLS.)
    // Every session setting the programs rely on is sent with the connection: it outranks
    // whatever defaults someone holding a login gave that login (ALTER ROLE ... SET).
    static const char *const kSessionOptions =
        "-c statement_timeout=0 -c lock_timeout=0 -c idle_session_timeout=0 "
        "-c default_transaction_read_only=off -c default_transaction_isolation=read\\ committed "
        "-c default_transaction_deferrable=off -c search_path=public -c role=none -c extra_float_digits=1 "
        "-c bytea_output=hex -c standard_conforming_strings=on -c row_security=on -c check_function_bodies=on "
        "-c jit=off -c DateStyle=ISO,\\ DMY -c IntervalStyle=postgres";
    // Names and values are matched by position and both lists end with a null pointer, so a new
    // entry has to go into the same place in both. The reuse key is built from them as well.
    const char *keys[] = {"host", "port", "dbname", "user", "password", "application_name",
                          "connect_timeout", "client_encoding", "sslmode", "sslrootcert", "sslcert", "sslkey",
                          "options", nullptr};
    const char *vals[] = {host.constData(), port.constData(), db.constData(), user.constData(),
                          pw.constData(), app.constData(), timeout.constData(), "UTF8", "verify-full",
                          ca.constData(), cert.constData(), key.constData(), kSessionOptions, nullptr};
    // A kept session is taken only with everything it was signed in with alike; the search
    // path and the application name are the session's own settings, set below.
    m_reuseKey.clear();
    for (int i = 0; keys[i]; ++i) {
        // The timeout matters only while connecting, so it says nothing about a session that
        // already exists.
        if (qstrcmp(keys[i], "application_name") == 0 || qstrcmp(keys[i], "connect_timeout") == 0) continue;
        m_reuseKey += keys[i];
        // No value can contain a zero byte, as each is passed as a C string; used as the
        // separator, it keeps a value from running into the name that follows it.
        m_reuseKey += '\0';
        m_reuseKey += vals[i];
        m_reuseKey += '\0';
    }
    if (g_reuseScopes > 0) {
        if (pg_conn *kept = takeKeptSession(m_reuseKey)) {
            m_conn = kept;
            // While the session was kept it had a receiver that ignores notices, and its former
            // owner freed the cancel object; both are set up again for this connection.
            PQsetNoticeReceiver(m_conn, velmoraNoticeReceiver, this);
            m_cancel = PQgetCancel(m_conn);
            try {
                // Drops what the former user left behind, such as temporary tables, prepared
                // statements and changed settings; the settings return to those sent at sign-in.
                // It is refused inside a transaction, one reason why only idle sessions are kept.
                runScript(QStringLiteral("DISCARD ALL"));
                runParams(QStringLiteral("SELECT set_config('application_name', $1, false)"), {s.applicationName});
                runSetup();
                return;
            } catch (const DbError &) {
                close();   // a kept session that no longer answers: sign in anew
                m_settings = s;
            }
        }
    }
    // The final 0 makes libpq take the database name literally instead of expanding it as a
    // connection string.
    m_conn = PQconnectdbParams(keys, vals, 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The message belongs to the connection object, so it is copied before PQfinish, which is
        // needed even for a connection that failed.
        const QString msg = pgText(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw connectFailure(msg, s.database, caFile, clientFiles);
    }
    PQsetNoticeReceiver(m_conn, velmoraNoticeReceiver, this);
    m_cancel = PQgetCancel(m_conn);
    runSetup();
}

// The set-up of a new session: date styles, the search path and the kept set-up statements.
void PgConnection::runSetup()
{
    runScript(QStringLiteral("SET DateStyle = 'ISO, DMY'; SET intervalstyle = 'postgres'"));
    // The path comes before the kept statements, so unqualified names in them resolve in the right
    // schema.
    if (!m_settings.searchPath.isEmpty()) setSearchPath(m_settings.searchPath);
    // runParams() is called directly, since a failure here must reach open() or reconnect() and
    // not start a retry of its own. The statements run in the order in which they were first
    // registered.
    for (const auto &st : std::as_const(m_setup)) runParams(st.first, st.second);
}

void PgConnection::close()
{
    if (m_cancel) { PQfreeCancel(m_cancel); m_cancel = nullptr; }
    if (m_conn) {
        // Kept aside only when idle: a session inside a transaction or broken is closed.
        if (g_reuseScopes > 0 && !m_reuseKey.isEmpty() && PQstatus(m_conn) == CONNECTION_OK
            && PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
            // The session may outlive this object, so the receiver that points to it is replaced
            // by one that does nothing.
            PQsetNoticeReceiver(m_conn, [](void *, const pg_result *) {}, nullptr);
            auto &kept = keptSessions();
            kept.push_back({m_reuseKey, m_conn});
            if (kept.size() > kMaxKeptSessions) {
                PQfinish(kept.front().conn);
                kept.erase(kept.begin());
            }
        } else {
            PQfinish(m_conn);
        }
        m_conn = nullptr;
    }
    m_reuseKey.clear();
    // The transaction flags describe the session just given up; left set, they would block the
    // first statement of the next one.
    m_txOpen = m_lostInTx = false;
    m_setup.clear();
}

PgResult PgConnection::execSessionSetup(const QString &sql, const QVariantList &values)
{
    // The statement runs before it is recorded, so one that fails is not repeated at every
    // reconnect.
    PgResult r = execRaw(sql, values);
    // The SQL text is the key: calling again with the same text replaces the values and keeps its
    // place in the order, so the list does not grow.
    for (auto &st : m_setup)
        if (st.first == sql) { st.second = values; return r; }
    m_setup.push_back({sql, values});
    return r;
}

const QString PgConnection::kConnectionLost =
    QStringLiteral("Veritabanı bağlantısı koptu; değişiklik kaydedilmedi. Bağlantı bir sonraki işlemde "
                   "yeniden kurulacak.");

// PQstatus reads what libpq already knows and asks nothing of the server, so a dropped connection
// shows here only after an operation on it has failed. A connection that was never opened does not
// count as broken.
bool PgConnection::broken() const { return m_conn && PQstatus(m_conn) == CONNECTION_BAD; }

void PgConnection::throwLost(const QString &text)
{
    QString st = text.simplified();
    // 117 characters plus the three dots keep the quoted statement within 120.
    if (st.size() > 120) st = st.left(117) + QStringLiteral("...");
    throw DbError(kConnectionLost + QStringLiteral(" (") + st + u')', QStringLiteral("08006"));
}

void PgConnection::reconnect()
{
    // Statements sent by runSetup() go past the recovery checks while this is set; otherwise a
    // second loss during set-up would start a reconnect inside this one. The guard object clears
    // it when the function throws as well.
    m_reconnecting = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_reconnecting};
    if (m_cancel) { PQfreeCancel(m_cancel); m_cancel = nullptr; }
    // Signs in again with the parameters of the original connection, on the same PGconn object.
    PQreset(m_conn);
    // On failure m_conn stays in its broken state, so the next statement tries to reconnect again.
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw connectFailure(pgText(PQerrorMessage(m_conn)).trimmed(), pgText(PQdb(m_conn)), Installation::caFile());
    // A cancel object names one server process, so the one from before the reset would no longer
    // reach this session.
    m_cancel = PQgetCancel(m_conn);
    m_txOpen = m_lostInTx = false;
    runSetup();
}

void PgConnection::checkBeforeStatement(const QString &text)
{
    ensureOpen();
    if (m_reconnecting) return;
    // Statements keep failing until the transaction is ended or the connection is closed. Were
    // they let through on a new session, the later half of a transaction would take effect without
    // its first half.
    if (m_lostInTx) throwLost(text);
    if (broken()) {
        // The loss is noticed before anything is sent: inside a transaction it is reported,
        // outside one the session is simply renewed.
        if (m_txOpen) {
            m_lostInTx = true;
            throwLost(text);
        }
        reconnect();
    }
}

bool PgConnection::reconnectAfterFailure(const QString &text)
{
    // False means the statement itself failed, or a reconnect is already running, and the caller
    // rethrows its error. True means a new session is ready and the statement may be repeated.
    if (m_reconnecting || !broken()) return false;
    if (m_txOpen) {
        m_lostInTx = true;
        throwLost(text);
    }
    reconnect();
    return true;
}

bool PgConnection::isOpen() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

void PgConnection::ensureOpen() const
{
    if (!m_conn) throw DbError(QStringLiteral("Veritabanı bağlantısı açık değil."), QStringLiteral("08003"));
}

void PgConnection::setSearchPath(const QString &schema)
{
    QStringList parts;
    for (const QString &p : schema.split(u',', Qt::SkipEmptyParts)) {
        const QString t = p.trimmed().toLower();
        // Letters, digits and underscores pass; a quote, a dot or an inner space is refused before
        // anything is sent.
        for (QChar ch : t)
            if (!isIdentChar(ch)) throw DbError(QStringLiteral("Geçersiz şema adı: ") + t);
        parts << t;
    }
    // Shared objects stay reachable behind the named schemas: "Stok" becomes "stok,public", and a
    // list that already names public keeps its order.
    if (!parts.contains(QStringLiteral("public"))) parts << QStringLiteral("public");
    // The false makes the setting last for the session and not just for the current transaction.
    execRaw(QStringLiteral("SELECT set_config('search_path', $1, false)"), {parts.join(u',')});
    // Stored only after the server accepted it, as runSetup() applies this value again on every
    // reconnect.
    m_settings.searchPath = schema;
}

void PgConnection::throwError(pg_result *res) const
{
    // Takes ownership of res, so callers must not clear it. The fields are copied first, because
    // PQgetresult's error texts live inside the result.
    QString msg, state, detail, table, column, constraint;
    if (res) {
        msg = pgText(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY));
        state = pgText(PQresultErrorField(res, PG_DIAG_SQLSTATE));
        detail = pgText(PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL));
        table = pgText(PQresultErrorField(res, PG_DIAG_TABLE_NAME));
        column = pgText(PQresultErrorField(res, PG_DIAG_COLUMN_NAME));
        constraint = pgText(PQresultErrorField(res, PG_DIAG_CONSTRAINT_NAME));
        PQclear(res);
    }
    // With no result, as when sending failed, the connection's own message is the only text there
    // is.
    if (msg.isEmpty()) msg = pgText(PQerrorMessage(m_conn)).trimmed();
    // Data errors reach the user in Turkish; the server's text goes to the statement dump.
    DbError raw(msg, state, detail);
    raw.setServerDiagnostics(msg, table, column, constraint);
    // The result is already freed; only whether there was one is tested.
    if (res) NoteServerError(raw);
    throw UserDbError(raw);
}

PgResult PgConnection::execParams(const QString &text, const QVariantList &values)
{
    checkBeforeStatement(text);
    try {
        return runParams(text, values);
    } catch (const DbError &) {
        // Rethrows the original error when the connection is intact. The repeat below stands
        // outside the try block, so a second failure goes to the caller and there are never more
        // than two runs.
        if (!reconnectAfterFailure(text)) throw;
    }
    return runParams(text, values);
}

PgResult PgConnection::runParams(const QString &text, const QVariantList &values)
{
    ensureOpen();
    // The observer sees the text with $1, $2 and no values, and is called again when the statement
    // is repeated.
    if (onStatement) onStatement(text);
    BoundParams p(values);
    // The final 0 asks for text results, the form convertPgValue() reads.
    pg_result *res = PQexecParams(m_conn, text.toUtf8().constData(), p.count(), p.types.data(), p.ptrs.data(),
                                  p.lengths.data(), p.formats.data(), 0);
    // Must come before the status check, which would take a COPY for an error and leave the
    // session in the middle of it.
    if (endCopy(m_conn, res, m_cancel)) throwCopyRefused();
    const auto st = PQresultStatus(res);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throwError(res);
    return PgResult(res);
}

PgResult PgConnection::execRaw(const QString &sql, const QVariantList &values) { return execParams(sql, values); }

PgResult PgConnection::exec(const QString &sql, const QVariantMap &params)
{
    const ParsedStatement ps = parseStatement(sql);
    return execParams(ps.text, boundValues(ps, params));
}

QVector<ColumnInfo> PgConnection::describeColumns(const QString &sql)
{
    // The statement is prepared but not run, so its placeholders need no values; the server infers
    // their types.
    const QString text = parseStatement(sql).text;
    checkBeforeStatement(text);
    try {
        return runDescribe(text);
    } catch (const DbError &) {
        if (!reconnectAfterFailure(text)) throw;
    }
    return runDescribe(text);
}

QVector<ColumnInfo> PgConnection::runDescribe(const QString &text)
{
    ensureOpen();
    // The empty name is the unnamed statement, which the next prepare replaces, so nothing has to
    // be deallocated.
    pg_result *prep = PQprepare(m_conn, "", text.toUtf8().constData(), 0, nullptr);
    if (PQresultStatus(prep) != PGRES_COMMAND_OK) throwError(prep);
    PQclear(prep);
    pg_result *desc = PQdescribePrepared(m_conn, "");
    if (PQresultStatus(desc) != PGRES_COMMAND_OK) throwError(desc);
    QVector<ColumnInfo> cols;
    for (int i = 0; i < PQnfields(desc); ++i)
        cols.push_back({QString::fromUtf8(PQfname(desc, i)), PQftype(desc, i), PQfmod(desc, i), PQftable(desc, i), PQftablecol(desc, i)});
    PQclear(desc);
    return cols;
}

void PgConnection::execScript(const QString &script)
{
    checkBeforeStatement(script);
    try {
        runScript(script);
        return;
    } catch (const DbError &) {
        if (!reconnectAfterFailure(script)) throw;
    }
    runScript(script);
}

void PgConnection::runScript(const QString &script)
{
    ensureOpen();
    // PQexec accepts several statements separated by semicolons, which run as one transaction
    // unless the script controls transactions itself. Only the last result comes back, and
    // placeholders are not replaced here.
    pg_result *res = PQexec(m_conn, script.toUtf8().constData());
    if (endCopy(m_conn, res, m_cancel)) throwCopyRefused();
    const auto st = PQresultStatus(res);
    // A script that holds nothing but blanks or comments gives an empty-query status, which is no
    // failure.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) throwError(res);
    PQclear(res);
}

void PgConnection::forEachRow(const QString &sql, const QVariantMap &params,
                              const std::function<void(const QVector<ColumnInfo> &)> &onColumns,
                              const std::function<bool(const QVariantList &)> &onRow)
{
    checkBeforeStatement(sql);
    // Once the caller has seen a row, starting over would deliver it twice, so from then on a lost
    // connection is passed on as an error.
    bool delivered = false;
    const auto onRowSeen = [&](const QVariantList &row) {
        delivered = true;
        return onRow(row);
    };
    try {
        streamRows(sql, params, onColumns, onRowSeen);
        return;
    } catch (const DbError &) {
        if (delivered || !reconnectAfterFailure(sql)) throw;
    }
    streamRows(sql, params, onColumns, onRow);
}

void PgConnection::streamRows(const QString &sql, const QVariantMap &params,
                              const std::function<void(const QVector<ColumnInfo> &)> &onColumns,
                              const std::function<bool(const QVariantList &)> &onRow)
{
    ensureOpen();
    const ParsedStatement ps = parseStatement(sql);
    BoundParams p(boundValues(ps, params));
    if (onStatement) onStatement(ps.text);
    if (!PQsendQueryParams(m_conn, ps.text.toUtf8().constData(), p.count(), p.types.data(), p.ptrs.data(),
                           p.lengths.data(), p.formats.data(), 0))
        throwError();
    // Takes effect only between sending and the first PQgetResult; without it libpq would gather
    // the whole result in memory first.
    PQsetSingleRowMode(m_conn);
    bool wantMore = true, headerSent = false;
    QVector<ColumnInfo> cols;
    pg_result *err = nullptr;
    bool copy = false;
    while (pg_result *res = PQgetResult(m_conn)) {
        const auto st = PQresultStatus(res);
        if (endCopy(m_conn, res, m_cancel)) {
            copy = true;
        } else if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) {
            // An empty result arrives as a single PGRES_TUPLES_OK without rows, so the columns are
            // reported even then. After real rows the same status merely marks the end.
            if (!headerSent) {
                for (int c = 0; c < PQnfields(res); ++c)
                    cols.push_back({QString::fromUtf8(PQfname(res, c)), PQftype(res, c), PQfmod(res, c), PQftable(res, c), PQftablecol(res, c)});
                if (onColumns) onColumns(cols);
                headerSent = true;
            }
            if (st == PGRES_SINGLE_TUPLE && wantMore) {
                QVariantList row;
                row.reserve(cols.size());
                for (int c = 0; c < cols.size(); ++c)
                    row << convertPgValue(PQgetisnull(res, 0, c) ? nullptr : PQgetvalue(res, 0, c),
                                          PQgetlength(res, 0, c), cols[c].typeOid);
                // Stopping does not leave the loop: the results still under way are read and
                // dropped, and wantMore keeps the error caused by the cancel from being reported.
                if (!onRow(row)) { wantMore = false; cancel(); }
            }
            PQclear(res);
        } else if (st == PGRES_COMMAND_OK) {
            PQclear(res);
        } else {
            if (!err && wantMore) err = res; else PQclear(res);
        }
    }
    // Thrown only after the loop has read everything, so the connection is ready for the next
    // statement.
    if (err) throwError(err);
    if (copy) throwCopyRefused();
}

void PgConnection::fetchRows(const QString &sql, const QVariantMap &params, int resultFormat,
                             const std::function<bool(const QVector<ColumnInfo> &, bool)> &onColumns,
                             const std::function<void(const pg_result *, int)> &onRow, bool singleRow)
{
    checkBeforeStatement(sql);
    bool delivered = false;
    const auto onRowSeen = [&](const pg_result *res, int row) {
        delivered = true;
        onRow(res, row);
    };
    try {
        fetchRowsOnce(sql, params, resultFormat, onColumns, onRowSeen, singleRow);
        return;
    } catch (const DbError &) {
        if (delivered || !reconnectAfterFailure(sql)) throw;
    }
    fetchRowsOnce(sql, params, resultFormat, onColumns, onRow, singleRow);
}

// A negative resultFormat means describe first and let onColumns choose: true for binary, false
// for text. The callback receives libpq's own result, which is cleared after the call, so it must
// copy what it wants to keep.
void PgConnection::fetchRowsOnce(const QString &sql, const QVariantMap &params, int resultFormat,
                                 const std::function<bool(const QVector<ColumnInfo> &, bool)> &onColumns,
                                 const std::function<void(const pg_result *, int)> &onRow, bool singleRow)
{
    ensureOpen();
    const ParsedStatement ps = parseStatement(sql);
    BoundParams p(boundValues(ps, params));
    const QByteArray text = ps.text.toUtf8();
    if (onStatement) onStatement(ps.text);
    auto columnsOf = [](const pg_result *r) {
        QVector<ColumnInfo> cols;
        auto *res = const_cast<pg_result *>(r);
        cols.reserve(PQnfields(res));
        for (int c = 0; c < PQnfields(res); ++c)
            cols.push_back({QString::fromUtf8(PQfname(res, c)), PQftype(res, c), PQfmod(res, c), PQftable(res, c), PQftablecol(res, c)});
        return cols;
    };
    // The second pass is used only when binary rows were refused. It describes first and so cannot
    // be refused again, which means it is the last.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int format = resultFormat;
        bool described = false;
        if (format < 0) {
            // The unnamed statement: parsed once, described, then run with the chosen format.
            pg_result *prep = PQprepare(m_conn, "", text.constData(), p.count(), p.types.data());
            if (PQresultStatus(prep) != PGRES_COMMAND_OK) throwError(prep);
            PQclear(prep);
            pg_result *desc = PQdescribePrepared(m_conn, "");
            if (PQresultStatus(desc) != PGRES_COMMAND_OK) throwError(desc);
            const QVector<ColumnInfo> cols = columnsOf(desc);
            PQclear(desc);
            format = onColumns(cols, true) ? 1 : 0;
            described = true;
        }
        const int sent = described ? PQsendQueryPrepared(m_conn, "", p.count(), p.ptrs.data(), p.lengths.data(),
                                                          p.formats.data(), format)
                                   : PQsendQueryParams(m_conn, text.constData(), p.count(), p.types.data(),
                                                       p.ptrs.data(), p.lengths.data(), p.formats.data(), format);
        if (!sent) throwError();
        if (singleRow) PQsetSingleRowMode(m_conn);
        // A described statement has already reported its columns, so they are not announced a
        // second time.
        bool headerSeen = described, refused = false, failed = false, copy = false;
        pg_result *err = nullptr;
        // Every result is drained before anything is thrown, so the connection stays usable.
        auto drain = [this] {
            while (pg_result *r = PQgetResult(m_conn)) PQclear(r);
        };
        while (pg_result *res = PQgetResult(m_conn)) {
            const auto st = PQresultStatus(res);
            if (endCopy(m_conn, res, m_cancel)) {
                copy = true;
            } else if ((st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) && !refused && !failed) {
                try {
                    if (!headerSeen) {
                        headerSeen = true;
                        // Only binary rows can be refused (text rows always suit); a refusal
                        // reads the rest of the rows unused: a cancel sent now could reach the
                        // statement that runs next.
                        if (!onColumns(columnsOf(res), format == 1) && format == 1) refused = true;
                    }
                    if (!refused)
                        for (int r = 0; r < PQntuples(res); ++r) onRow(res, r);
                } catch (...) {
                    // An exception from a callback ends the fetch: this result is freed, the
                    // server is told to stop, the rest is read, and the caller gets the exception
                    // unchanged.
                    PQclear(res);
                    cancel();
                    drain();
                    throw;
                }
                PQclear(res);
            } else if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) {
                PQclear(res);
            } else {
                // The first error is kept and stops further rows. After a refusal an error is
                // dropped, because the statement is about to run again.
                if (!err && !refused) { err = res; failed = true; } else PQclear(res);
            }
        }
        if (err) throwError(err);
        if (copy) throwCopyRefused();
        if (!refused) return;
        resultFormat = -1;   // the binary rows did not suit: describe and choose
    }
}

void PgConnection::cancel()
{
    if (!m_cancel) return;
    char buf[256];
    // The request travels over a connection of its own, so it can be sent while a statement is
    // running. Whether it succeeded is not reported; buf only takes libpq's error text.
    PQcancel(m_cancel, buf, sizeof buf);
}

void PgConnection::begin()
{
    // A transaction whose connection broke is gone on the server; its owner did not close it.
    if (m_lostInTx) m_txOpen = m_lostInTx = false;
    if (inTransaction())
        throw DbError(QStringLiteral("Açık bir işlem varken yeni işlem başlatılamaz."), QStringLiteral("25001"));
    // Goes through execScript(), so a connection lost while idle is renewed before the transaction
    // starts.
    execScript(QStringLiteral("BEGIN"));
    m_txOpen = true;
}

void PgConnection::commit()
{
    const QString text = QStringLiteral("COMMIT");
    // The work is gone with the old session, so the caller is told so; clearing the flags lets the
    // next statement reconnect.
    if (m_lostInTx || (m_txOpen && broken())) {
        m_txOpen = m_lostInTx = false;
        throwLost(text);
    }
    try {
        // Not execScript(): that could send COMMIT to a new session with no transaction in it, and
        // the lost changes would seem to be saved.
        runScript(text);
    } catch (const DbError &) {
        const bool lost = broken();
        // An ordinary failure ends the transaction too: when a deferred constraint refuses the
        // commit, the server rolls everything back.
        m_txOpen = m_lostInTx = false;
        if (lost) throwLost(text);
        throw;
    }
    m_txOpen = false;
}

void PgConnection::rollback()
{
    const bool lost = m_lostInTx || broken();
    // Cleared before anything is sent, so the object counts as outside the transaction even if
    // ROLLBACK throws.
    m_txOpen = m_lostInTx = false;
    if (lost || !m_conn) return;   // the server ended the transaction with the connection
    // Nothing is sent when the server has no transaction open, so a second rollback does no harm.
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE) runScript(QStringLiteral("ROLLBACK"));
}

bool PgConnection::inTransaction() const
{
    if (m_txOpen) return true;
    if (!m_conn) return false;
    // libpq's status also reveals a transaction that was started by a BEGIN inside SQL text, which
    // m_txOpen does not know of. A failed transaction counts as open, as it still needs a
    // rollback.
    const auto st = PQtransactionStatus(m_conn);
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
}
QString PgConnection::serverVersion() const { return m_conn ? QString::number(PQserverVersion(m_conn)) : QString(); }
QStringList PgConnection::takeNotices()
{
    QStringList n;
    // The swap empties the list, so each notice is handed out once.
    n.swap(m_notices);
    return n;
}

Transaction::~Transaction()
{
    if (!m_done) {
        // Destructors also run while another exception is unwinding, when a second one escaping
        // would end the program.
        try { m_conn.rollback(); } catch (...) {}
    }
}
void Transaction::commit()
{
    m_conn.commit();
    // Not reached when the commit throws; the destructor then still calls rollback(), which sends
    // nothing if the session is already idle.
    m_done = true;
}

QString checkedIdentifier(const QString &name, const QStringList &allowed)
{
    // The spelling from the list is returned and not the caller's, so what goes into SQL text is
    // exactly one of the allowed names.
    for (const QString &a : allowed)
        if (a.compare(name, Qt::CaseInsensitive) == 0) return a;
    throw DbError(QStringLiteral("İzin verilmeyen ad: ") + name);
}
