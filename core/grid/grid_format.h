#pragma once
// Turning raw field values into the texts that grids, exports and printouts show:
// dates day.month.year, numbers in the Turkish style (1.234,56) under a display format,
// value-list captions. Also the value ordering that sorting, grouping and filtering share.

#include <QCollator>
#include <QString>
#include <QVariant>

namespace GridFormat {

// The workstation's conventions: Turkish locale and collation.
const QLocale &locale();
const QCollator &collator();          // tr_TR, case-sensitive ordering as ORDER BY gives it
QString turkishLower(const QString &s);

// True when the value is a number (integers, doubles, decimals).
bool isNumber(const QVariant &v);
bool isDateLike(const QVariant &v);   // QDate or QDateTime
bool isNumericType(int metaType);
bool isDateType(int metaType);

// A numeric display format as written in the forms: ",0", ",0.00", "#,##0.00", "0.00",
// optionally with literal text before or after ("Adet: 0", "#,##0.00 TL").
struct NumberFormat {
    bool valid = false;
    bool grouping = false;
    int decimals = 0;
    bool optionalDecimals = false;   // "#" after the point: trailing zeros dropped
    int minDecimals = 0;             // ...down to the "0"s after the point (",0.00##": 2 to 4)
    QString prefix, suffix;
};
NumberFormat parseNumberFormat(const QString &fmt);
QString formatNumber(double v, const NumberFormat &f);

// The text of one value: value list caption when a list is named, else date, date-time,
// number or plain text. A null value gives an empty text.
QString formatValue(const QVariant &v, const QString &displayFormat = {}, const QString &valueListName = {});

// An Excel number format equivalent to a display format ("#,##0.00"), empty when none.
QString excelNumberFormat(const QString &displayFormat, bool isInteger);

// Total order over raw values: nulls first, then numbers numerically, dates by time,
// booleans, and texts by Turkish collation. Values of different kinds compare as texts.
int compareValues(const QVariant &a, const QVariant &b);

// Converts a value to double for summaries; false when it is no number.
bool toNumber(const QVariant &v, double &out);

// A number as a cell editor offers it for typing: Turkish decimal comma, no grouping, all its
// digits ("400,25", "1234,5"); empty for null.
QString numberEditText(const QVariant &v);

}  // namespace GridFormat
