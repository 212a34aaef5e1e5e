#pragma once
// The search of the browse lists: which kind of search a field gets, and the one condition
// that a search writes into the reserved line of the list's statement. The searched value
// always travels as a bound parameter; the field expression is spliced only after it was
// checked to be a plain (optionally table-qualified) column name.

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace ListSearch {

// Search kinds, kept in the tag of the field box.
enum Kind { None = 0, Numeric = 1, Date = 2, Text = 3 };
// The kind of editor the search runs from.
enum class Editor { TextBox, DateEdit, Combo };

// Numeric for integer and floating types, date for date and time types, text otherwise
// (strings, booleans, memos, 64-bit integers).
Kind kindOfType(int metaType);

// A column expression fit to be written into a condition: NAME or TABLE.NAME.
bool isFieldExpression(const QString &expr);

// Parameter names a search condition uses.
inline QString valueParam() { return QStringLiteral("ARANAN"); }
inline QString dateParam() { return QStringLiteral("trh"); }

struct Condition {
    QString line;         // the text of the reserved line; empty = no condition
    QVariantMap params;   // values of the parameters the line names
};

// The condition of one search. `value` is the editor's value (the typed text, the chosen
// date, a combo's item value); `displayText` is what the editor shows. Throws DbError when
// `field` is not a plain column expression or, with `allowed` given, not one of them.
Condition build(Editor editor, Kind kind, const QString &field, const QVariant &value, const QString &displayText,
                const QStringList &allowed = {});

// True when the editor's value counts as empty (asks whether to list every row).
bool isEmptyValue(Editor editor, const QVariant &value, const QString &displayText);

// The like-pattern of "contains the text anywhere": % before and after, the text's own
// % _ and \ taken literally. An empty text gives "%%".
QString containsPattern(const QString &text);
// The condition that `expr` (a column expression the caller wrote) contains the text bound
// as :param, compared after Turkish lower-casing of both sides.
QString containsCondition(const QString &expr, const QString &param);

// A number typed in the Turkish or the C notation; invalid QVariant when it is none.
QVariant parseNumber(const QString &text);

}   // namespace ListSearch
