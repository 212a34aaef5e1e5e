/*
 * Turns one search of a browse list into a line of SQL and the parameters it names. kindOfType
 * sorts a field by its type, and build then chooses the comparison from the editor and that kind:
 * dates and typed numbers are lower bounds, a chosen numeric item must match exactly, and text is
 * found anywhere in the field. Field names are spliced into the line, so build checks them before
 * it writes anything; values go into the parameter map. Nothing is kept between calls.
 */
#include "core/lists/list_search.h"

#include "core/db/pg_connection.h"
#include "core/db/sql_search.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace ListSearch {

Kind kindOfType(int metaType)
{
    switch (metaType) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Float: case QMetaType::Double: case QMetaType::Char: case QMetaType::UChar:
    case QMetaType::SChar:
        return Numeric;
    case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
        return Date;
    default:
        return Text;
    }
}

bool isFieldExpression(const QString &expr)
{
    // At most one dot: T.AD passes, while A.B.C, 1A and a name with a blank or a Turkish letter do
    // not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    return re.match(expr).hasMatch();
}

QVariant parseNumber(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong i = t.toLongLong(&ok);
    // An integer beyond the int range goes on to the double reading: 3000000000 comes back as a
    // double.
    if (ok && i >= INT_MIN && i <= INT_MAX) return QVariant(int(i));
    // The C notation is tried first, so 1.234 is a little over one and not 1234; 12,5 is read as
    // 12.5 by the Turkish locale.
    double d = QLocale::c().toDouble(t, &ok);
    if (!ok) d = QLocale(QLocale::Turkish, QLocale::Turkey).toDouble(t, &ok);
    if (ok) return QVariant(d);
    return {};
}

QString containsPattern(const QString &text) { return SearchPattern(text, SearchKind::Contains); }

QString containsCondition(const QString &expr, const QString &param)
{
    // The callers have checked `expr` (a list field, or a fixed expression of their own).
    return SearchCondition(expr, SearchKind::Contains, param, {expr});
}

namespace {
// F contains the text anywhere.
Condition contains(const QString &field, const QString &text)
{
    Condition c;
    c.line = QStringLiteral("AND ") + containsCondition(field, valueParam());
    c.params.insert(valueParam(), containsPattern(text));
    return c;
}
}   // namespace

bool isEmptyValue(Editor editor, const QVariant &value, const QString &displayText)
{
    if (editor == Editor::DateEdit) {
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        // Dates before 9 April 1900 count as no date; that day itself is the first one that
        // searches.
        return !d.isValid() || d < QDate(1900, 4, 9);
    }
    // Empty when the shown text sorts before a single blank: the empty text and control characters.
    return displayText.compare(QStringLiteral(" ")) < 0;
}

Condition build(Editor editor, Kind kind, const QString &field, const QVariant &value, const QString &displayText,
                const QStringList &allowed)
{
    if (!isFieldExpression(field))
        throw DbError(QStringLiteral("İzin verilmeyen ad: ") + field);
    // With an empty list only the form of the name is checked.
    if (!allowed.isEmpty()) checkedIdentifier(field, allowed);
    Condition c;
    switch (editor) {
    // The kind plays no part here: the chosen day is where the list begins, and later rows are
    // included.
    case Editor::DateEdit: {
        if (isEmptyValue(editor, value, displayText)) return c;   // no date: no condition
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        c.line = QStringLiteral("AND %1 >= :%2").arg(field, dateParam());
        c.params.insert(dateParam(), d);
        return c;
    }
    case Editor::TextBox:
        if (kind == Numeric) {
            // An emptied numeric box asks for values from zero up, which leaves out negative and
            // null ones.
            if (displayText.trimmed().isEmpty()) {
                c.line = QStringLiteral("AND %1 >= 0").arg(field);
                return c;
            }
            // A text that reads as no number binds a null and so matches nothing.
            QVariant n = parseNumber(displayText);
            if (!n.isValid()) n = QVariant(QMetaType(QMetaType::Double));
            // A typed number is a lower bound: 100 also finds 250.
            c.line = QStringLiteral("AND %1 >= :%2").arg(field, valueParam());
            c.params.insert(valueParam(), n);
            return c;
        }
        return contains(field, displayText);
    case Editor::Combo:
        if (kind == Numeric) {
            if (displayText.trimmed().isEmpty()) {
                c.line = QStringLiteral("AND %1 >= 0").arg(field);
                return c;
            }
            QVariant v = value;
            if (v.typeId() == QMetaType::QString) {
                v = parseNumber(v.toString());
                if (!v.isValid()) v = QVariant(QMetaType(QMetaType::Double));
            }
            c.line = QStringLiteral("AND %1 = :%2").arg(field, valueParam());
            c.params.insert(valueParam(), v);
            return c;
        }
        // Searches the value stored with the item, not the caption that is shown.
        return contains(field, value.isNull() ? QString() : value.toString());
    }
    return c;
}

}   // namespace ListSearch
