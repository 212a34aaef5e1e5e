/*
 * Turns raw QVariant values into the texts users read and puts such values in order. formatValue
 * tries the value list first, then branches on the value's type; a number's format goes through
 * parseNumberFormat, which splits it into literal text and digit rules, and formatNumber applies
 * the result. excelNumberFormat builds on the same parse, and compareValues compares two values of
 * one kind in that kind's own terms, falling back on their texts. The only state is a few locales
 * and a collator, built on first use and then only read.
 */
#include "core/grid/grid_format.h"

#include "core/data/value_lists.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace GridFormat {

const QLocale &locale()
{
    static const QLocale l(QLocale::Turkish, QLocale::Turkey);
    return l;
}

const QCollator &collator()
{
    static const QCollator c = [] {
        QCollator col(QLocale(QLocale::Turkish, QLocale::Turkey));
        col.setCaseSensitivity(Qt::CaseSensitive);
        // With numeric mode off, digits inside a text compare character by character, so "10"
        // comes before "9".
        col.setNumericMode(false);
        return col;
    }();
    return c;
}

QString turkishLower(const QString &s) { return locale().toLower(s); }

bool isNumericType(int t)
{
    switch (t) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isDateType(int t) { return t == QMetaType::QDate || t == QMetaType::QDateTime; }

// A typed null has a numeric type but holds no number, so the null test is needed beside the type
// test. isNumericType alone suits a column's declared type, where there is no value yet.
bool isNumber(const QVariant &v) { return v.isValid() && !v.isNull() && isNumericType(v.typeId()); }
bool isDateLike(const QVariant &v) { return v.isValid() && !v.isNull() && isDateType(v.typeId()); }

// "Adet: #,##0.00 TL" splits into prefix "Adet: ", body "#,##0.00" and suffix " TL", with grouping
// on and two decimals. An empty format, or one without a digit place, comes back with valid false,
// which callers take as the sign to use their own default.
NumberFormat parseNumberFormat(const QString &fmt)
{
    NumberFormat f;
    if (fmt.isEmpty()) return f;
    // The numeric part is the first run of 0 # , . characters; what surrounds it is literal.
    int start = -1, end = -1;
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        const bool numeric = c == u'0' || c == u'#' || c == u',' || c == u'.';
        if (numeric && start < 0) start = i;
        if (!numeric && start >= 0) { end = i; break; }
    }
    if (start < 0) return f;
    if (end < 0) end = fmt.size();
    const QString body = fmt.mid(start, end - start);
    if (!body.contains(u'0') && !body.contains(u'#')) return f;
    f.valid = true;
    f.prefix = fmt.left(start);
    f.suffix = fmt.mid(end);
    f.grouping = body.contains(u',');
    const int dot = body.indexOf(u'.');
    if (dot >= 0) {
        const QString dec = body.mid(dot + 1);
        // Both kinds of digit place count towards the maximum, only the zeros towards the minimum:
        // "0.0#" gives decimals 2 and minDecimals 1.
        f.decimals = int(dec.count(u'0') + dec.count(u'#'));
        f.optionalDecimals = dec.contains(u'#');
        f.minDecimals = int(dec.count(u'0'));
    }
    return f;
}

// The workstation's locale with and without the group separator, made once: a locale whose
// options change is copied, and that copy is the costly part of a short number's text.
static const QLocale &numberLocale(bool grouping)
{
    static const QLocale grouped = locale();
    static const QLocale ungrouped = [] {
        QLocale l = locale();
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return grouping ? grouped : ungrouped;
}

QString formatNumber(double v, const NumberFormat &f)
{
    const QLocale &l = numberLocale(f.grouping);
    // The text is rounded to the maximum number of decimals first; optional zeros are cut from it
    // afterwards. Under "#,##0.0##" the value 1234.5 becomes "1.234,500" and then "1.234,5".
    QString s = l.toString(v, 'f', f.decimals);
    if (f.optionalDecimals && f.decimals > 0) {
        const QChar dp = l.decimalPoint().at(0);
        if (s.contains(dp)) {
            // The count stops at minDecimals, so required zeros stay. When every decimal goes, the
            // bare comma goes too: "1.234,00" under "#,##0.##" ends as "1.234".
            for (int shown = f.decimals; shown > f.minDecimals && s.endsWith(u'0'); --shown) s.chop(1);
            if (s.endsWith(dp)) s.chop(1);
        }
    }
    // "-0" after rounding reads oddly; show 0.
    if (s.startsWith(u'-')) {
        bool allZero = true;
        // Separators are passed over and only digits are judged: -0.004 at two decimals reads
        // "-0,00" and loses its sign, while "-0,01" keeps it.
        for (QChar c : s.mid(1)) if (c.isDigit() && c != u'0') { allZero = false; break; }
        if (allZero) s.remove(0, 1);
    }
    return f.prefix + s + f.suffix;
}

// n must lie in 0..99, since a larger tens part would run past the character '9'. dayText keeps to
// this by splitting the year, 2024 into 20 and 24.
static void appendTwoDigits(QString &s, int n)
{
    s += QChar(u'0' + n / 10);
    s += QChar(u'0' + n % 10);
}

// A day as dd.MM.yyyy, written directly for the years of four digits.
static QString dayText(const QDate &d)
{
    // Years outside 1..9999 and invalid dates are left to Qt, whose text for an invalid date is
    // empty. formatValue recognises most such cases by a length other than 10.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999) return d.toString(QStringLiteral("dd.MM.yyyy"));
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    QString s;
    s.reserve(10);
    appendTwoDigits(s, day);
    s += u'.';
    appendTwoDigits(s, m);
    s += u'.';
    appendTwoDigits(s, y / 100);
    appendTwoDigits(s, y % 100);
    return s;
}

// One format string serves all value types, so a numeric format can arrive with a date. The digit
// places rule it out first: "0 Adet" contains a 'd' but is a number format.
static bool looksLikeDateFormat(const QString &fmt)
{
    return !fmt.isEmpty() && !fmt.contains(u'#') && !fmt.contains(u'0')
        && (fmt.contains(u'd') || fmt.contains(u'y') || fmt.contains(u'M') || fmt.contains(u'h'));
}

QString formatValue(const QVariant &v, const QString &displayFormat, const QString &valueListName)
{
    if (!v.isValid() || v.isNull()) return {};
    if (!valueListName.isEmpty()) {
        // The list is asked before the type is looked at, so a coded integer or boolean shows its
        // caption. A list name that is not found leaves the value to the ordinary formatting
        // below.
        if (const ValueList *vl = ValueLists::instance().find(valueListName)) {
            const int i = vl->indexOf(v);
            // A value the list does not have shows as stored, not as an empty cell.
            if (i >= 0) return vl->items()[i].caption;
        }
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
        if (!looksLikeDateFormat(displayFormat)) return dayText(v.toDate());
        return v.toDate().toString(displayFormat);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (looksLikeDateFormat(displayFormat)) return dt.toString(displayFormat);
        const QTime t = dt.time();
        // Midnight counts as "no time given": 5 March 2024 00:00 shows as "05.03.2024", 09:07 on
        // that day as "05.03.2024 09:07".
        if (t == QTime(0, 0)) return dayText(dt.date());
        QString s = dayText(dt.date());
        if (s.size() != 10) return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        s += u' ';
        appendTwoDigits(s, t.hour());
        s += u':';
        appendTwoDigits(s, t.minute());
        return s;
    }
    case QMetaType::QTime:
        return v.toTime().toString(looksLikeDateFormat(displayFormat) ? displayFormat : QStringLiteral("hh:mm"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    default:
        break;
    }
    if (isNumber(v)) {
        const NumberFormat f = parseNumberFormat(displayFormat);
        if (f.valid) return formatNumber(v.toDouble(), f);
        // Fifteen significant digits hide binary rounding noise: the sum of 0.1 and 0.2 shows as
        // "0,3". Integers skip this branch and keep all their digits.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = v.toDouble();
            // Plain digits differ from the locale's text only in the decimal comma; an
            // exponent, an infinity or not-a-number are the locale's to write.
            QString s = QString::number(d, 'g', 15);
            bool plain = true;
            for (const QChar c : std::as_const(s))
                if (!c.isDigit() && c != u'.' && c != u'-') { plain = false; break; }
            if (!plain) return numberLocale(false).toString(d, 'g', 15);
            const qsizetype dot = s.indexOf(u'.');
            if (dot >= 0) s[dot] = numberLocale(false).decimalPoint().at(0);
            return s;
        }
        return v.toString();
    }
    return v.toString();
}

QString excelNumberFormat(const QString &displayFormat, bool isInteger)
{
    const NumberFormat f = parseNumberFormat(displayFormat);
    if (!f.valid) return isInteger ? QString() : QString();
    QString s = f.grouping ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (f.decimals > 0) {
        // Without "#" places all decimals are fixed; otherwise the zeros come first and "#" fills
        // the rest, so ",0.00##" becomes "#,##0.00##".
        const int fixed = f.optionalDecimals ? f.minDecimals : f.decimals;
        s += u'.' + QString(fixed, u'0') + QString(f.decimals - fixed, u'#');
    }
    // Literal text is quoted so that its letters are not read as format codes. A quote inside it
    // is dropped because it would end the quoted part early.
    auto lit = [](const QString &t) { return t.isEmpty() ? QString() : u'"' + QString(t).replace(u'"', QString()) + u'"'; };
    return lit(f.prefix) + s + lit(f.suffix);
}

bool toNumber(const QVariant &v, double &out)
{
    // On failure out keeps its former value, so callers must test the result before using it.
    if (!isNumber(v)) return false;
    out = v.toDouble();
    return true;
}

// Only 0 has a meaning in the ordering, as nulls go first. The other numbers merely pick the
// branch in compareValues when both sides agree.
static int kindOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return 0;
    if (isNumericType(v.typeId())) return 1;
    if (isDateType(v.typeId())) return 2;
    if (v.typeId() == QMetaType::QTime) return 3;
    if (v.typeId() == QMetaType::Bool) return 4;
    return 5;
}

int compareValues(const QVariant &a, const QVariant &b)
{
    const int ka = kindOf(a), kb = kindOf(b);
    // Two nulls give 0 - 0 = 0, a null against a value 0 - 1 = -1, and the reverse 1.
    if (ka == 0 || kb == 0) return (ka == 0 ? 0 : 1) - (kb == 0 ? 0 : 1);
    if (ka == kb) {
        switch (ka) {
        case 1: {
            // Integers are compared as 64-bit integers because a double cannot tell neighbours
            // above 2^53 apart: 9007199254740993 and 9007199254740992 would come out equal.
            if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double
                && a.typeId() != QMetaType::Float && b.typeId() != QMetaType::Float) {
                const qlonglong x = a.toLongLong(), y = b.toLongLong();
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case 2: {
            // Day and time of day, without time-zone work.
            auto parts = [](const QVariant &v) {
                // A plain date counts as midnight, so it equals a date-time at 00:00 of that day
                // and precedes any later time on it.
                if (v.typeId() == QMetaType::QDate) return std::pair<qint64, int>(v.toDate().toJulianDay(), 0);
                const QDateTime dt = v.toDateTime();
                return std::pair<qint64, int>(dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay());
            };
            const auto x = parts(a), y = parts(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case 3: { const QTime x = a.toTime(), y = b.toTime(); return x < y ? -1 : (x > y ? 1 : 0); }
        case 4: return int(a.toBool()) - int(b.toBool());
        default: break;
        }
    }
    const int c = collator().compare(a.toString(), b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString numberEditText(const QVariant &v)
{
    if (!isNumber(v)) return {};
    if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float) return v.toString();
    // The grouping is left out so that the text can be typed over; the C-style point is the only
    // one in the text and becomes the comma.
    return QString::number(v.toDouble(), 'g', 15).replace(u'.', u',');
}

}  // namespace GridFormat
