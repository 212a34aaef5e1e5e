/*
 * Takes a write statement apart by its top-level words and builds from the parts the statement
 * that locks its rows, or the same write extended to return the written row. WriteTargetOf() comes
 * first; LockStatementOf() and WithWrittenRow() work from its result, and the latter needs the
 * same SQL text again. Parts are cut from the original text, so case, quotes and parameters
 * survive and the same values can be bound to the lock statement. The rest defines the refusal of
 * a changed row and tells server-stamped columns by name; comparing the rows is left to the
 * dataset.
 */
#include "core/db/row_guard.h"

#include "core/db/dataset.h"
#include "core/db/sql_lexer.h"

#include <QRegularExpression>
#include <QVector>

namespace {

// A word of the statement outside quotes, comments and parentheses; parameters (:NAME) and
// casts (::type) are no words.
struct Word {
    // Upper-cased for comparing; start and end (one past the last character) point into the
    // original text, from which the parts are cut.
    QString upper;
    int start = 0, end = 0;
};

// Finds the clause words without a full parser, since words of a subquery or function call sit in
// parentheses and are left out. "UPDATE T SET A = (SELECT X FROM Y) WHERE K = :K" gives UPDATE, T,
// SET, A, WHERE, K. A dotted name such as A.K is one word, so it cannot be mistaken for a clause.
QVector<Word> topLevelWords(const QString &sql)
{
    QVector<Word> out;
    int depth = 0;
    for (int i = 0; i < sql.size();) {
        // An index that moved means a quoted part or comment was passed over, so parentheses in it
        // do not count for the depth.
        const int skipped = SkipSqlQuoted(sql, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        if (c == u'(') {
            ++depth;
            ++i;
            continue;
        }
        if (c == u')') {
            --depth;
            ++i;
            continue;
        }
        if (c.isLetter() || c == u'_') {
            int j = i;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'.' || sql[j] == u'$')) ++j;
            // The colon before the word marks both :NAME and ::type.
            if (depth == 0 && !(i > 0 && sql[i - 1] == u':')) out.push_back({sql.mid(i, j - i).toUpper(), i, j});
            // Skips the word even when it was not kept; otherwise its tail would be read as a new
            // word.
            i = j;
            continue;
        }
        ++i;
    }
    return out;
}

int indexOfWord(const QVector<Word> &w, const char *word, int from)
{
    for (int i = from; i < w.size(); ++i)
        if (w[i].upper == QLatin1String(word)) return i;
    return -1;
}

// At most one dot: a plain or schema-qualified name passes, "A.B.C" does not.
bool isIdentifier(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    return re.match(s).hasMatch();
}

// Words that can follow the table name and so are no alias: in "DELETE FROM T WHERE ..." WHERE
// would otherwise be taken for one.
bool isKeyword(const QString &upper)
{
    static const QStringList words{QStringLiteral("SET"),   QStringLiteral("USING"), QStringLiteral("WHERE"),
                                   QStringLiteral("RETURNING"), QStringLiteral("FROM"), QStringLiteral("VALUES"),
                                   QStringLiteral("SELECT"), QStringLiteral("DEFAULT"), QStringLiteral("ON"),
                                   QStringLiteral("OVERRIDING")};
    return words.contains(upper);
}

// The text between two words (or to the end), trimmed.
QString between(const QString &sql, const QVector<Word> &w, int after, int before)
{
    const int from = w[after].end;
    const int to = before < 0 ? int(sql.size()) : w[before].start;
    return sql.mid(from, to - from).trimmed();
}

// The statement without a closing semicolon and blanks.
QString withoutEnd(const QString &sql)
{
    QString s = sql;
    while (!s.isEmpty() && (s.back().isSpace() || s.back() == u';')) s.chop(1);
    return s;
}

} // namespace

QString RowChangedText()
{
    return QStringLiteral("Kayıt siz açtıktan sonra başka bir kullanıcı tarafından değiştirildi. Değişiklikleriniz "
                          "saklanmadı; kaydı kapatıp yeniden açınız.");
}

DbError RowChangedError() { return DbError(RowChangedText(), QStringLiteral("40001")); }

// The server reports its own serialization failures as 40001 too, so the text is compared as well.
bool IsRowChangedError(const DbError &error)
{
    return error.sqlState() == QLatin1String("40001") && error.message() == RowChangedText();
}

// "UPDATE T A SET X = B.Y FROM B WHERE A.K = B.K RETURNING A.N" gives table T, alias A, from "B",
// where "A.K = B.K" and returning true. A statement it cannot follow gives an empty target, which
// the builders below answer with an empty or unchanged statement.
WriteTarget WriteTargetOf(const QString &text)
{
    const QString sql = withoutEnd(text);
    const QVector<Word> w = topLevelWords(sql);
    WriteTarget t;
    if (w.size() < 2) return t;
    int i = 0;
    if (w[0].upper == QLatin1String("UPDATE")) {
        t.kind = WriteTarget::Update;
        i = 1;
    } else if (w[0].upper == QLatin1String("DELETE") && w[1].upper == QLatin1String("FROM")) {
        t.kind = WriteTarget::Delete;
        i = 2;
    } else if (w[0].upper == QLatin1String("INSERT") && w[1].upper == QLatin1String("INTO")) {
        t.kind = WriteTarget::Insert;
        i = 2;
    } else {
        return {};
    }
    if (i < w.size() && w[i].upper == QLatin1String("ONLY")) ++i;
    if (i >= w.size() || !isIdentifier(w[i].upper)) return {};
    t.table = sql.mid(w[i].start, w[i].end - w[i].start);
    ++i;
    // The alias: "T A", "T AS A" (for an INSERT only with AS, before its column list).
    if (i < w.size() && w[i].upper == QLatin1String("AS")) ++i;
    if (i < w.size() && !isKeyword(w[i].upper) && isIdentifier(w[i].upper) && !w[i].upper.contains(u'.')) {
        // The word must follow the table directly (an INSERT's column list comes between).
        const QString gap = sql.mid(w[i - 1].end, w[i].start - w[i - 1].end).trimmed();
        // With "INSERT INTO T (A) WITH ..." the next top-level word is WITH, but the column list
        // lies in the gap, so it is not taken for an alias.
        if (gap.isEmpty() || gap.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
            t.alias = sql.mid(w[i].start, w[i].end - w[i].start);
            ++i;
        }
    }
    const int ret = indexOfWord(w, "RETURNING", i);
    t.returning = ret >= 0;
    // An INSERT has no existing row to lock, so its FROM and WHERE are not looked for.
    if (t.kind == WriteTarget::Insert) return t;
    int set = i;
    if (t.kind == WriteTarget::Update) {
        set = indexOfWord(w, "SET", i);
        if (set < 0) return {};
    }
    const int where = indexOfWord(w, "WHERE", set);
    const int endOfWhere = ret >= 0 ? ret : -1;
    int from = -1;
    // The search ends at WHERE, else at RETURNING, else at the last word, so a FROM later in the
    // statement is not taken for its table list.
    for (int k = set; k < (where >= 0 ? where : (ret >= 0 ? ret : int(w.size()))); ++k) {
        const bool fromWord = t.kind == WriteTarget::Update ? w[k].upper == QLatin1String("FROM")
                                                            : w[k].upper == QLatin1String("USING");
        // "IS DISTINCT FROM" in a SET expression is no FROM list.
        if (fromWord && !(k > 0 && w[k - 1].upper == QLatin1String("DISTINCT"))) {
            from = k;
            break;
        }
    }
    if (from >= 0) t.from = between(sql, w, from, where >= 0 ? where : endOfWhere);
    if (where >= 0) t.where = between(sql, w, where, endOfWhere);
    return t;
}

// "UPDATE T A SET ... FROM B WHERE A.K = B.K" becomes "SELECT A.* FROM T A, B WHERE A.K = B.K FOR
// UPDATE OF A". Without a WHERE the result is empty rather than a lock on the whole table.
QString LockStatementOf(const WriteTarget &t, const QString &columns)
{
    if (!t.isValid() || t.kind == WriteTarget::Insert || t.where.isEmpty()) return {};
    QString s = QStringLiteral("SELECT ") + (columns.isEmpty() ? t.ref() + QStringLiteral(".*") : columns)
                + QStringLiteral(" FROM ") + t.table;
    if (!t.alias.isEmpty()) s += u' ' + t.alias;
    if (!t.from.isEmpty()) s += QStringLiteral(", ") + t.from;
    s += QStringLiteral(" WHERE ") + t.where;
    // With a FROM list only the written table's rows are locked.
    s += t.from.isEmpty() ? QStringLiteral(" FOR UPDATE") : QStringLiteral(" FOR UPDATE OF ") + t.ref().section(u'.', -1);
    return s;
}

// Marks where the statement's own returned columns end and the appended ones begin, which also
// keeps equal names in both parts apart.
QString RowFollowsColumn() { return QStringLiteral("velmora_written_row"); }

QString WithWrittenRow(const QString &sql, const WriteTarget &t, const QString &columns)
{
    if (!t.isValid() || t.kind == WriteTarget::Delete || columns.isEmpty()) return sql;
    const QString row = QStringLiteral("0 AS ") + RowFollowsColumn() + QStringLiteral(", ") + columns;
    // On a line of its own: a statement may end in a line comment.
    return withoutEnd(sql) + (t.returning ? QStringLiteral("\n, ") : QStringLiteral("\nRETURNING ")) + row;
}

bool IsServerStampColumn(const QString &column)
{
    // The stamp has to end the name and start it or follow an underscore: TEK_UPD_DATE matches,
    // UPD_DATE_2 and XUPD_DATE do not.
    static const QRegularExpression re(QStringLiteral("(^|_)(INS|UPD|INSERT|UPDATE)_(USER|DATE|TRH|TARIH)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(column).hasMatch();
}

QVariantMap LockRowAsRead(Dataset &dataset, const QString &table, const QString &where,
                          const std::function<void(const QVariantMap &)> &check)
{
    // Forwarded because the comparison needs the row as the dataset read it.
    return dataset.lockRowAsRead(table, where, check);
}
