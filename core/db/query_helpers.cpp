/*
 * Runs statements on the main connection and builds or edits the SQL text and parameters of
 * Dataset queries. Parameter values go through BindableValue first, whether they are sent at once
 * by ExecSql, SelectValue and SelectRow or stored in a Dataset by SetParamValue. Statement text is
 * edited as numbered lines, so a caller can keep a line index and replace that condition later.
 * Lists for SQL IN are written into the text as literals instead of being bound.
 */
#include "core/db/query_helpers.h"

#include "core/base/clock.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"

#include <QRegularExpression>

namespace {

std::function<void(Dataset &)> &viewerHook()
{
    // A function-local static is built on first use, so a viewer may be registered even during
    // static initialization.
    static std::function<void(Dataset &)> v;
    return v;
}

QVariantMap bindable(const QVariantMap &params)
{
    QVariantMap out;
    for (auto it = params.cbegin(); it != params.cend(); ++it) out.insert(it.key(), BindableValue(it.value()));
    return out;
}

QString quoted(const QString &s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

// Accepts an optional sign, digits and a point with digits after it: "-3.50" passes, while "1e5",
// ".5" and "1,5" do not and end up quoted.
bool readsAsNumber(const QString &s)
{
    static const QRegularExpression num(QStringLiteral("^[+-]?\\d+(\\.\\d+)?$"));
    return num.match(s).hasMatch();
}

QString literal(const QString &item, bool unquoted)
{
    return (unquoted && readsAsNumber(item)) ? item : quoted(item);
}

// An empty text has no lines, though split would give one, and one trailing newline adds none. So
// "SELECT 1\n" counts as one line and an appended line gets index 1.
QStringList statementLines(const QString &sql)
{
    if (sql.isEmpty()) return {};
    QStringList lines = sql.split(u'\n');
    if (sql.endsWith(u'\n')) lines.removeLast();
    return lines;
}

} // namespace

// The connection types a parameter by its QVariant type, so the narrower and wider variants are
// reduced to the few it binds: a short 7 becomes an int, a float a double, a QChar a string. A
// null loses its type here.
QVariant BindableValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (v.typeId()) {
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long:
    case QMetaType::ULong: case QMetaType::LongLong: case QMetaType::ULongLong: {
        // 32-bit where the value fits; a larger one keeps 64 bits rather than wrapping.
        const qlonglong x = v.toLongLong();
        if (x >= INT32_MIN && x <= INT32_MAX) return QVariant(int(x));
        return QVariant(x);
    }
    case QMetaType::Float: case QMetaType::Double:
        return QVariant(v.toDouble());
    case QMetaType::QChar:
        return QVariant(v.toString());
    default:
        return v;
    }
}

void ExecSql(const QString &sql, const QVariantMap &params)
{
    MainConnection().exec(sql, bindable(params));
}

// The default stands in both for a missing row and for a null in the first column; callers cannot
// tell the two apart.
QVariant SelectValue(const QString &sql, const QVariantMap &params, const QVariant &defaultValue)
{
    const PgResult r = MainConnection().exec(sql, bindable(params));
    if (r.rowCount() < 1 || r.columnCount() < 1 || r.isNull(0, 0)) return defaultValue;
    return r.value(0, 0);
}

QVariantList SelectRow(const QString &sql, const QVariantMap &params)
{
    const PgResult r = MainConnection().exec(sql, bindable(params));
    if (r.rowCount() > 0) return r.rowValues(0);
    // Without a row the list still has one entry per column, each a null of that column's type, so
    // callers may index it without checking.
    QVariantList nulls;
    for (const ColumnInfo &c : r.columns()) nulls << QVariant(QMetaType(metaTypeForOid(c.typeOid)));
    return nulls;
}

// Does not call open() on the dataset; that is left to the caller or to ShowQueryResult.
std::unique_ptr<Dataset> OpenQuery(const QString &sql, const QVariantMap &params, const QVariant &captions)
{
    auto q = std::make_unique<Dataset>(&MainConnection());
    q->setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) SetParamValue(*q, it.key(), it.value());
    if (captions.isValid() && !captions.isNull()) {
        // Labels are matched to fields by position, so the fields must be described first. Surplus
        // labels are ignored.
        q->describeFields();
        const QVariantList labels = (captions.typeId() == QMetaType::QVariantList || captions.typeId() == QMetaType::QStringList)
                                        ? captions.toList()
                                        : QVariantList{captions};
        for (int i = 0; i < labels.size() && i < q->fieldCount(); ++i) q->fieldAt(i).setDisplayLabel(labels[i].toString());
    }
    return q;
}

void SetParamValue(Dataset &query, const QString &param, const QVariant &value)
{
    query.setParam(param, BindableValue(value));
}

void ClearQueryParams(Dataset &query) { query.clearParams(); }

int AddSqlLine(Dataset &query, int line, const QString &text, bool clear)
{
    QStringList lines = statementLines(query.sql());
    int idx = line;
    if (line < 0) {
        lines << QString();
        idx = int(lines.size()) - 1;
    } else {
        while (lines.size() <= line) lines << QString();
    }
    if (clear) lines[idx].clear();
    // The leading space keeps text added to a filled line apart from what is there.
    lines[idx] += u' ' + text;
    query.setSql(lines.join(u'\n'));
    return idx;
}

int AddSqlCondition(Dataset &query, int line, const QString &condition, bool clear, const QVariantMap &params)
{
    const int idx = AddSqlLine(query, line, condition, clear);
    for (auto it = params.cbegin(); it != params.cend(); ++it) SetParamValue(query, it.key(), it.value());
    return idx;
}

// Returns the items without parentheses, and an empty string for no items. With unquoted set, "12"
// and "O'Neil" give 12,'O''Neil'.
QString ListToSqlIn(const QStringList &items, bool unquoted)
{
    QStringList out;
    for (const QString &i : items) out << literal(i.trimmed(), unquoted);
    return out.join(u',');
}

QString TextToSqlIn(const QString &lines, bool unquoted)
{
    QStringList items;
    for (QString l : lines.split(u'\n')) {
        l = l.trimmed();
        if (!l.isEmpty()) items << l;
    }
    return ListToSqlIn(items, unquoted);
}

void CopyRecords(Dataset &source, Dataset &target, const QString &excluded, bool currentOnly)
{
    // Excluded names are whole names, separated by anything that is not part of a name.
    QStringList skip;
    for (const QString &n : excluded.split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts))
        skip << n.toUpper();
    source.first();
    while (!source.eof()) {
        // With currentOnly the first source row goes into the target's current record; otherwise
        // each source row becomes a new record.
        if (currentOnly) target.edit();
        else target.append();
        for (int i = 0; i < source.fieldCount(); ++i) {
            const Field &f = source.fieldAt(i);
            // The skip list is upper case and this comparison is case-sensitive, so it matches
            // field names held in upper case.
            if (f.kind() != FieldKind::Data || skip.contains(f.name())) continue;
            Field *t = target.findField(f.name());
            if (!t || t->kind() != FieldKind::Data) continue;
            try {
                t->setValue(f.value());
            } catch (const DbError &) {
                // a column that does not fit is left out, the others are copied
            }
        }
        // Leaves before post(), so the edited record stays pending and the caller decides whether
        // to post it.
        if (currentOnly) return;
        target.post();
        source.next();
    }
}

void ShowQueryResult(Dataset &query)
{
    if (!query.isActive()) query.open();
    if (viewerHook()) viewerHook()(query);
}

void SetQueryResultViewer(std::function<void(Dataset &)> viewer) { viewerHook() = std::move(viewer); }
