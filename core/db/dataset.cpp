/*
 * Runs a statement, holds its rows and lets one of them be current, edited, posted, filtered,
 * searched and followed by detail datasets. Fetched data stays in a compact RowStore, and a Row
 * marked `fetched` only refers to its line there; it takes values of its own once it is posted.
 * Edits collect in m_buffer until post() writes them at once or, with cached updates, leaves them
 * for applyUpdates() and then commitUpdates(). Field reads go through activeValue(), which picks
 * the probed row, the buffer or the current row. Failures are reported by throwing DbError.
 */
#include "core/db/dataset.h"

#include "core/data/value_lists.h"
#include "core/db/dataset_store.h"
#include "core/db/row_guard.h"
#include "core/db/db_errors.h"
#include "core/db/main_connection.h"
#include "core/db/record_use.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <libpq-fe.h>
#include <malloc.h>

namespace {

// A fetched row keeps only its calculated and lookup values, each in a slot of its own; for
// such a field the store-column map holds -2 - slot (a data field its store column, -1 none).
int derivedSlotOf(const QVector<int> &storeCol, int fi)
{
    // Slot 0 is held as -2 and slot 3 as -5, and -2 - c turns them back. Store columns (0 and up)
    // and -1 give no slot, and so does a field defined after the map was made.
    const int c = fi < storeCol.size() ? storeCol[fi] : -1;
    return c <= -2 ? -2 - c : -1;
}

int derivedSlotCount(const QVector<int> &storeCol)
{
    // The count is the highest slot plus one: -5 stands for slot 3, and -1 - (-5) gives 4.
    int n = 0;
    for (int c : storeCol)
        if (c <= -2) n = qMax(n, -1 - c);
    return n;
}

// Gives every calculated and lookup field a slot (fields defined after the rows came get the
// next ones; slots already given stay).
void assignDerivedSlots(QVector<int> &storeCol, const std::vector<std::unique_ptr<Field>> &fields)
{
    while (storeCol.size() < int(fields.size())) storeCol.append(-1);
    int next = derivedSlotCount(storeCol);
    for (const auto &f : fields)
        if (f->kind() != FieldKind::Data && storeCol[f->index()] == -1) storeCol[f->index()] = -2 - next++;
}

// A required field is missing when it is null or a text of nothing but blanks: an emptied
// text box is as empty as one never filled.
bool isMissingValue(const QVariant &v)
{
    if (v.isNull()) return true;
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

const QLocale &turkish()
{
    static const QLocale l(QLocale::Turkish, QLocale::Turkey);
    return l;
}

bool isNumericType(int t)
{
    switch (t) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isDateType(int t) { return t == QMetaType::QDate || t == QMetaType::QDateTime; }

QVariant typedNullOf(QMetaType::Type t) { return QVariant(QMetaType(t)); }

// Reads a number typed by a user: "12,5" and "1.234,5" (Turkish) as well as "12.5".
bool parseNumber(QString s, double *out)
{
    s = s.trimmed();
    s.remove(u' ');
    // A comma decides how points are read. With one, points are thousands marks and "1.234,5"
    // becomes 1234.5; without one, the point is the decimal mark and "1.234" is a little over one.
    if (s.contains(u',')) {
        s.remove(u'.');
        s.replace(u',', u'.');
    }
    // Text with two commas, an empty text or stray letters fails here; callers must look at the
    // result before they use *out.
    bool ok = false;
    *out = s.toDouble(&ok);
    return ok;
}

QDate parseDate(const QString &text)
{
    const QString s = text.trimmed();
    // "15032026" as a user types a date without the dots, as the date box takes it.
    for (const char *f : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "yyyy-MM-dd", "dd/MM/yyyy", "ddMMyyyy"}) {
        QDate d = QDate::fromString(s, QString::fromLatin1(f));
        if (d.isValid()) {
            // Qt reads a two-digit year as 19xx, so years before 1950 move up a century:
            // "01.02.26" gives 2026, while "01.02.75" stays 1975.
            if (QLatin1String(f) == QLatin1String("dd.MM.yy") && d.year() < 1950) d = d.addYears(100);
            return d;
        }
    }
    return {};
}

QDateTime parseDateTime(const QString &text)
{
    const QString s = text.trimmed();
    for (const char *f : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                          "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss.zzz"}) {
        const QDateTime d = QDateTime::fromString(s, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    // A date without a time counts as the start of its day, the form that display and index keys
    // treat as a plain date.
    const QDate d = parseDate(s);
    return d.isValid() ? d.startOfDay() : QDateTime();
}

// Converts a value to a field's type; a null or empty text gives a null of that type.
QVariant convertTo(const QVariant &v, QMetaType::Type t, bool *ok)
{
    *ok = true;
    if (!v.isValid() || v.isNull()) return typedNullOf(t);
    const int from = v.typeId();
    if (from == t) return v;
    const bool text = from == QMetaType::QString || from == QMetaType::QByteArray || from == QMetaType::QChar;
    if (text && t != QMetaType::QString && t != QMetaType::QByteArray && v.toString().trimmed().isEmpty())
        return typedNullOf(t);
    switch (t) {
    case QMetaType::Int: case QMetaType::LongLong: {
        qlonglong x = 0;
        if (from == QMetaType::Bool) {
            x = v.toBool() ? 1 : 0;
        } else if (text) {
            bool okInt = false;
            x = v.toString().trimmed().toLongLong(&okInt);
            if (!okInt) {
                // A whole number may be typed as "12,0" or "1.234,0", but a fraction is refused
                // rather than cut: "12,5" sets *ok to false.
                double d = 0;
                if (!parseNumber(v.toString(), &d) || d != double(qlonglong(d))) { *ok = false; return {}; }
                x = qlonglong(d);
            }
        } else if (isNumericType(from)) {
            // The double serves only to find a fraction. The result is read from the value itself,
            // since a double holds whole numbers exactly only up to 2^53.
            const double d = v.toDouble();
            if (d != double(qlonglong(d))) { *ok = false; return {}; }
            x = v.toLongLong();
        } else {
            *ok = false;
            return {};
        }
        if (t == QMetaType::Int) {
            // Without the range test a large number would wrap round into another valid-looking
            // int.
            if (x < INT32_MIN || x > INT32_MAX) { *ok = false; return {}; }
            return QVariant(int(x));
        }
        return QVariant(x);
    }
    case QMetaType::Double: {
        if (from == QMetaType::Bool) return QVariant(v.toBool() ? 1.0 : 0.0);
        if (isNumericType(from)) return QVariant(v.toDouble());
        double d = 0;
        if (text && parseNumber(v.toString(), &d)) return QVariant(d);
        *ok = false;
        return {};
    }
    case QMetaType::Bool: {
        if (isNumericType(from)) return QVariant(v.toDouble() != 0);
        // Text that is none of the listed words is an error, not false, so a mistyped flag is
        // reported instead of stored.
        const QString s = v.toString().trimmed().toLower();
        if (s == u"1" || s == u"t" || s == u"true" || s == u"e" || s == u"evet") return QVariant(true);
        if (s == u"0" || s == u"f" || s == u"false" || s == u"h" || s == u"hayır") return QVariant(false);
        *ok = false;
        return {};
    }
    case QMetaType::QDate: {
        if (from == QMetaType::QDateTime) return QVariant(v.toDateTime().date());
        const QDate d = text ? parseDate(v.toString()) : QDate();
        if (d.isValid()) return QVariant(d);
        *ok = false;
        return {};
    }
    case QMetaType::QDateTime: {
        if (from == QMetaType::QDate) return QVariant(v.toDate().startOfDay());
        const QDateTime d = text ? parseDateTime(v.toString()) : QDateTime();
        if (d.isValid()) return QVariant(d);
        *ok = false;
        return {};
    }
    case QMetaType::QTime: {
        if (from == QMetaType::QDateTime) return QVariant(v.toDateTime().time());
        QTime tm = QTime::fromString(v.toString().trimmed(), QStringLiteral("HH:mm:ss"));
        if (!tm.isValid()) tm = QTime::fromString(v.toString().trimmed(), QStringLiteral("HH:mm"));
        if (tm.isValid()) return QVariant(tm);
        *ok = false;
        return {};
    }
    case QMetaType::QString:
        if (from == QMetaType::QDate) return QVariant(v.toDate().toString(QStringLiteral("dd.MM.yyyy")));
        return QVariant(v.toString());
    case QMetaType::QByteArray:
        return QVariant(v.toByteArray());
    default: {
        QVariant c = v;
        if (!c.convert(QMetaType(t))) { *ok = false; return {}; }
        return c;
    }
    }
}

QString conversionError(const QVariant &v, QMetaType::Type t, const QString &label)
{
    const QString shown = v.toString();
    if (isNumericType(t)) return QStringLiteral("'%1' geçerli bir sayı değil (%2).").arg(shown, label);
    if (isDateType(t)) return QStringLiteral("'%1' geçerli bir tarih değil (%2).").arg(shown, label);
    return QStringLiteral("'%1' değeri %2 alanına yazılamaz.").arg(shown, label);
}

// Text of a value for comparisons and index keys (1 and 1.0 and "1" read the same).
QString keyText(const QVariant &v)
{
    // A null reads as a control character, so it does not share an index key with an empty text.
    if (v.isNull()) return QStringLiteral("\x01");
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // 3.0 becomes "3", the same text as the integer 3. Other numbers take 15 significant
        // digits, which hides rounding in the last bits: 0.1 + 0.2 reads "0.3".
        if (d == double(qlonglong(d))) return QString::number(qlonglong(d));
        return QString::number(d, 'g', 15);
    }
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        // A timestamp at midnight reads as its date alone, so a date key finds it.
        if (dt.time() == QTime(0, 0)) return dt.date().toString(Qt::ISODate);
        return dt.toString(Qt::ISODateWithMs);
    }
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

bool valuesMatch(const QVariant &have, const QVariant &want, Dataset::LocateOptions opts)
{
    // Null matches null here, unlike in SQL. Two numbers compare as numbers and two dates as
    // timestamps, a plain date counting as the start of its day; mixed pairs such as 5 and "5" go
    // through keyText().
    if (want.isNull() || have.isNull()) return want.isNull() && have.isNull();
    if (isNumericType(have.typeId()) && isNumericType(want.typeId())) return have.toDouble() == want.toDouble();
    if (isDateType(have.typeId()) && isDateType(want.typeId()))
        return have.toDateTime() == want.toDateTime();
    QString a = keyText(have), b = keyText(want);
    if (opts & Dataset::CaseInsensitive) {
        a = turkish().toLower(a);
        b = turkish().toLower(b);
    }
    // The option matters only for pairs that reach the text comparison: two numbers or two dates
    // have been decided above, and the number 12 does not find 123.
    if (opts & Dataset::PartialKey) return a.startsWith(b);
    return a == b;
}

// FormatFloat-style number formats: "#,##0.00", "0.##", "#,##0.00 TL", "pos;neg;zero".
QString formatNumber(double value, const QString &format)
{
    // The format is cut at semicolons outside quotes. The quotes themselves stay in the sections,
    // because the scan below needs them to tell literal text from the digit pattern.
    QStringList sections;
    {
        QString cur;
        QChar quote;
        for (QChar c : format) {
            if (!quote.isNull()) {
                cur += c;
                if (c == quote) quote = QChar();
                continue;
            }
            if (c == u'\'' || c == u'"') quote = c;
            if (c == u';') { sections << cur; cur.clear(); continue; }
            cur += c;
        }
        sections << cur;
    }
    QString sec = sections.value(0);
    bool addMinus = value < 0;
    // A negative section shows the sign in its own way, so no minus is added: -5 gives "(5)" by
    // "0;(0)" and "-5" by "0". An empty section falls back to the first one.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) { sec = sections[1]; addMinus = false; }
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) sec = sections[2];

    // Split into literal prefix, digit pattern and literal suffix.
    QString prefix, suffix, pattern;
    int state = 0;   // 0 prefix, 1 pattern, 2 suffix
    QChar quote;
    for (QChar c : sec) {
        if (!quote.isNull()) {
            if (c == quote) { quote = QChar(); continue; }
            (state == 0 ? prefix : suffix) += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            if (state == 1) state = 2;
            continue;
        }
        const bool digitChar = c == u'0' || c == u'#' || c == u'.' || c == u',';
        if (digitChar && state < 2) { state = 1; pattern += c; continue; }
        if (state == 1) state = 2;
        (state == 0 ? prefix : suffix) += c;
    }
    // A section without a digit pattern is plain text whatever the number is: with "0;-0;'yok'" a
    // zero shows as yok.
    if (pattern.isEmpty()) return prefix + suffix;
    // Traced for 1234.5 by "#,##0.00": intPart is "#,##0" and fracPart "00", so minInt is 1,
    // minFrac and maxFrac are 2 and thousands is true. The digits are "1234.50", both decimals are
    // kept, and the result is "1.234,50".
    const int dot = pattern.indexOf(u'.');
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    const bool thousands = intPart.contains(u',');
    const int minInt = int(intPart.count(u'0'));
    const int minFrac = int(fracPart.count(u'0'));
    const int maxFrac = int(fracPart.count(u'0') + fracPart.count(u'#'));

    QString digits = QString::number(std::abs(value), 'f', maxFrac);
    QString ip = digits, fp;
    const int p = digits.indexOf(u'.');
    // maxFrac digits were printed, and zeros beyond minFrac are taken off again in the next step:
    // 2.5 by "0.##" is printed as "2.50" and shown as "2,5".
    if (p >= 0) { ip = digits.left(p); fp = digits.mid(p + 1); }
    while (fp.size() > minFrac && fp.endsWith(u'0')) fp.chop(1);
    if (ip == u"0" && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend(u'0');
    // A point goes in where a multiple of three digits remains: "1234567" has seven, so it gets
    // one before index 1 and one before index 4, giving "1.234.567".
    if (thousands && ip.size() > 3) {
        QString g;
        const int n = int(ip.size());
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0) g += u'.';
            g += ip[i];
        }
        ip = g;
    }
    QString num = ip;
    if (!fp.isEmpty()) num += u',' + fp;
    // A pattern without a required digit, such as "#", would leave nothing to show for zero.
    if (num.isEmpty()) num = QStringLiteral("0");
    // A negative value that rounds to zero shows no minus: -0.004 by "0.00" gives "0,00", not
    // "-0,00".
    const bool zero = QString(num).remove(u'0').remove(u'.').remove(u',').isEmpty();
    if (addMinus && !zero) num.prepend(u'-');
    return prefix + num + suffix;
}

// Runs the update statements of one write in a transaction of their own when the caller
// holds none, so a refused strict check leaves nothing behind.
class AutoTransaction {
public:
    // m_own is true only when no transaction was open. Inside a caller's transaction this object
    // does nothing, and commit or rollback stays with the caller. Leaving the scope without
    // commit(), by an exception for instance, rolls back the transaction begun here.
    explicit AutoTransaction(PgConnection &c) : m_c(c), m_own(!c.inTransaction())
    {
        if (m_own) m_c.begin();
    }
    ~AutoTransaction()
    {
        if (m_own) {
            // The destructor often runs while an exception is on its way, and a second one thrown
            // here would end the program.
            try { m_c.rollback(); } catch (...) {}
        }
    }
    void commit()
    {
        // m_own is cleared after the commit has succeeded, so a commit that throws is still
        // followed by the rollback.
        if (m_own) { m_c.commit(); m_own = false; }
    }

private:
    PgConnection &m_c;
    bool m_own;
};

bool startsWithWord(const QString &sql, const char *word)
{
    // Leading blanks and SQL comments of both kinds are skipped. The word must also end there, so
    // a statement that starts with UPDATED does not count as UPDATE.
    static const QRegularExpression lead(QStringLiteral("^(\\s+|--[^\\n]*\\n|/\\*.*?\\*/)*"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const auto m = lead.match(sql);
    const QString rest = sql.mid(m.capturedLength());
    const QLatin1String w(word);
    return rest.startsWith(w, Qt::CaseInsensitive) && (rest.size() == w.size() || !rest[w.size()].isLetterOrNumber());
}

} // namespace

QString FormatDisplayValue(const QVariant &v, const QString &format)
{
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return turkish().toString(v.toDate(), format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (format.isEmpty())
            return turkish().toString(dt, dt.time() == QTime(0, 0) ? QStringLiteral("dd.MM.yyyy")
                                                                   : QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        return turkish().toString(dt, format);
    }
    case QMetaType::QTime:
        return turkish().toString(v.toTime(), format.isEmpty() ? QStringLiteral("HH:mm:ss") : format);
    case QMetaType::Double: case QMetaType::Float:
        // Fifteen significant digits without a fixed number of decimals: 2.5 shows as "2,5" and
        // 3.0 as "3".
        if (format.isEmpty()) return QString::number(v.toDouble(), 'g', 15).replace(u'.', u',');
        return formatNumber(v.toDouble(), format);
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UInt:
        if (format.isEmpty()) return v.toString();
        return formatNumber(v.toDouble(), format);
    case QMetaType::Bool: {
        // The format of a flag is a pair of texts, "Var;Yok" for instance, shown for true and
        // false. Any other shape falls back to the words below.
        const QStringList parts = format.split(u';');
        if (parts.size() == 2) return v.toBool() ? parts[0] : parts[1];
        return v.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    }
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}

// ---------------------------------------------------------------- Field

Field::Field(Dataset *ds, const QString &name, QMetaType::Type type, FieldKind kind)
    : m_ds(ds), m_name(name.toUpper()), m_type(type), m_kind(kind)
{
}

// The flag tells listeners whether the set of columns may have changed, as with setVisible() or a
// new field, or only the look of one.
void Field::changed(bool layout) { Q_EMIT m_ds->fieldsChanged(layout); }
Field &Field::setDisplayLabel(const QString &label) { m_label = label; changed(false); return *this; }
Field &Field::setDisplayWidth(int chars) { m_width = chars; changed(false); return *this; }
Field &Field::setDisplayFormat(const QString &format) { m_format = format; changed(false); return *this; }
Field &Field::setVisible(bool visible)
{
    if (m_visible != visible) { m_visible = visible; changed(true); }
    return *this;
}
Field &Field::setReadOnly(bool readOnly) { m_readOnly = readOnly; changed(false); return *this; }
Field &Field::setRequired(bool required) { m_required = required; return *this; }
Field &Field::setMaxLength(int chars) { m_maxLength = chars; return *this; }

int Field::maxLength() const
{
    // A length set by hand goes before the column's own. A varchar(20) arrives with the modifier
    // 24 and gives 20; 0 means that no limit is known.
    if (m_maxLength > 0) return m_maxLength;
    // varchar(n) and char(n) carry n + 4 as their type modifier.
    const bool sized = m_typeOid == 1043 || m_typeOid == 1042;
    return sized && m_typeMod > 4 ? m_typeMod - 4 : 0;
}
Field &Field::setOrigin(const QString &origin) { m_origin = origin; changed(false); return *this; }
Field &Field::setValueList(const QString &name) { m_valueList = name; changed(false); return *this; }
Field &Field::setHiddenFromChooser(bool hidden) { m_hiddenFromChooser = hidden; changed(false); return *this; }
Field &Field::setDefaultValue(const QVariant &value) { m_default = value; return *this; }

QVariant Field::value() const { return m_ds->activeValue(*this); }

void Field::setValue(const QVariant &v)
{
    bool ok = true;
    const QVariant c = convertTo(v, m_type, &ok);
    if (!ok) throw DbError(conversionError(v, m_type, displayLabel()));
    // writableRow() throws when nothing may be written, so it comes before the validator. The
    // validator gets the converted value before it is stored, and by throwing it leaves the buffer
    // as it was.
    QVector<QVariant> *row = m_ds->writableRow(*this);
    if (m_kind == FieldKind::Data && !m_ds->m_calcTarget && m_ds->onValidate) m_ds->onValidate(*this, c);
    (*row)[m_index] = c;
    // While onCalcFields runs, only the target row is filled. Marking the row as modified would be
    // untrue, and calling calcRow() from here would start the calculation again without end.
    if (!m_ds->m_calcTarget) {
        m_ds->m_modified = true;
        // Calculated and lookup fields may depend on the new value, so they are brought up to date
        // before listeners hear of the change.
        if (m_kind == FieldKind::Data) m_ds->calcRow(m_ds->m_buffer);
        Q_EMIT m_ds->fieldValueChanged(this);
        Q_EMIT m_ds->rowChanged(m_ds->m_cur);
    }
}

bool Field::isNull() const { return value().isNull(); }

// Text for code rather than for the screen: a double keeps the point as its decimal mark, and
// neither the display format nor the value list is used. displayText() is the counterpart for
// display.
QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

int Field::asInteger() const
{
    const QVariant v = value();
    // Text goes through parseNumber(), so "1.234,5" gives 1234 with the fraction cut off, and text
    // that is not a number gives 0. asLargeInt() and asFloat() read text the same way.
    if (v.typeId() == QMetaType::QString) {
        double d = 0;
        return parseNumber(v.toString(), &d) ? int(d) : 0;
    }
    return v.toInt();
}

qlonglong Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        double d = 0;
        return parseNumber(v.toString(), &d) ? qlonglong(d) : 0;
    }
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        double d = 0;
        return parseNumber(v.toString(), &d) ? d : 0.0;
    }
    return v.toDouble();
}

bool Field::asBoolean() const
{
    // Null and text that cannot be read as a flag both count as false.
    bool ok = true;
    const QVariant b = convertTo(value(), QMetaType::Bool, &ok);
    return ok && b.toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) return parseDate(v.toString());
    return v.toDate();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QString) return parseDateTime(v.toString());
    return v.toDateTime();
}

QVariant Field::oldValue() const { return m_ds->oldValueOf(*this); }

QString Field::displayText() const
{
    const QVariant v = value();
    // A value the list does not hold is shown by the field's own format, so an unknown code stays
    // visible instead of turning blank.
    if (!m_valueList.isEmpty()) {
        if (const ValueList *l = ValueLists::instance().find(m_valueList)) {
            const int i = l->indexOf(v);
            if (i >= 0) return l->items()[i].caption;
        }
    }
    return FormatDisplayValue(v, m_format);
}

// ---------------------------------------------------------------- Dataset: set-up

Dataset::Dataset(QObject *parent) : QObject(parent) {}
Dataset::Dataset(PgConnection *connection, QObject *parent) : QObject(parent), m_conn(connection) {}

Dataset::~Dataset()
{
    if (m_master) m_master->m_details.removeAll(QPointer<Dataset>(this));
}

PgConnection *Dataset::connection() const
{
    // A connection given to this dataset goes before the main one. The result is null when there
    // is neither, and callers that need the server test for that.
    if (m_conn) return m_conn;
    return HasMainConnection() ? &MainConnection() : nullptr;
}

void Dataset::setConnection(PgConnection *connection)
{
    checkClosed("setConnection");
    m_conn = connection;
}

void Dataset::setSql(const QString &sql)
{
    if (isActive()) close();
    // The same statement again keeps the result format it was found to suit: a reopen then
    // costs one round trip instead of a prepare, a describe and the run.
    if (sql != m_sql) m_fetchFormat = -1;
    m_sql = sql;
    m_paramNames = parseStatement(sql).names;
    // Upper case throughout: m_params is keyed the same way, and field names are stored so, which
    // lets masterParams() insert these names as they stand.
    for (QString &n : m_paramNames) n = n.toUpper();
}

QStringList Dataset::paramNames() const { return m_paramNames; }
void Dataset::setParam(const QString &name, const QVariant &value) { m_params.insert(name.toUpper(), value); }
QVariant Dataset::param(const QString &name) const { return m_params.value(name.toUpper()); }
void Dataset::clearParams() { m_params.clear(); }

void Dataset::setReadOnly(bool readOnly)
{
    // An edit under way is dropped, not posted, since a read-only dataset could no longer finish
    // it.
    if (readOnly && isEditing()) cancel();
    m_readOnly = readOnly;
}

void Dataset::setCachedUpdates(bool cached)
{
    if (!cached && updatesPending())
        throw DbError(QStringLiteral("Bekleyen değişiklikler varken önbellekli güncelleme kapatılamaz."));
    m_cached = cached;
}

void Dataset::checkClosed(const char *what) const
{
    if (isActive())
        throw DbError(QStringLiteral("Veri kümesi açıkken yapılamaz: %1").arg(QLatin1String(what)));
}

Field &Dataset::makeField(const QString &name, QMetaType::Type type, FieldKind kind)
{
    if (findField(name)) throw DbError(QStringLiteral("Alan zaten tanımlı: %1").arg(name.toUpper()));
    m_fields.push_back(std::unique_ptr<Field>(new Field(this, name, type, kind)));
    rebuildFieldIndex();
    Q_EMIT fieldsChanged(true);
    return *m_fields.back();
}

Field &Dataset::addField(const QString &name, QMetaType::Type type)
{
    checkClosed("addField");
    return makeField(name, type, FieldKind::Data);
}

Field &Dataset::addCalculatedField(const QString &name, QMetaType::Type type)
{
    checkClosed("addCalculatedField");
    return makeField(name, type, FieldKind::Calculated);
}

Field &Dataset::addLookupField(const QString &name, const QString &keyField, const QString &valueList)
{
    checkClosed("addLookupField");
    Field &f = makeField(name, QMetaType::QString, FieldKind::Lookup);
    f.m_keyField = keyField.toUpper();
    f.m_lookupValueList = valueList;
    return f;
}

Field &Dataset::addLookupField(const QString &name, const QString &keyField, Dataset *list,
                               const QString &listKeyField, const QString &resultField)
{
    checkClosed("addLookupField");
    // The field takes its type from the result field of the list, but only if that field is
    // defined by now; otherwise it is text. A list that gets its fields from its statement should
    // therefore be opened or described first.
    const Field *rf = list ? list->findField(resultField) : nullptr;
    Field &f = makeField(name, rf ? rf->type() : QMetaType::QString, FieldKind::Lookup);
    f.m_keyField = keyField.toUpper();
    f.m_lookupDataset = list;
    f.m_lookupKey = listKeyField;
    f.m_lookupResult = resultField;
    return f;
}

void Dataset::rebuildFieldIndex()
{
    m_fieldIndex.clear();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->m_index = int(i);
        m_fieldIndex.insert(m_fields[i]->m_name, int(i));
    }
}

Field *Dataset::findField(const QString &name) const
{
    const auto it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.cend() ? nullptr : m_fields[size_t(*it)].get();
}

Field &Dataset::field(const QString &name) const
{
    if (Field *f = findField(name)) return *f;
    throw DbError(QStringLiteral("Alan bulunamadı: %1").arg(name));
}

QStringList Dataset::fieldNames() const
{
    QStringList l;
    for (const auto &f : m_fields) l << f->m_name;
    return l;
}

QVariant Dataset::typedNull(const Field &f) const { return typedNullOf(f.m_type); }

// ---------------------------------------------------------------- rows and fields

QVariant Dataset::activeValue(const Field &f) const
{
    // The order of these tests decides which row a field reads. m_probe is a full row of values
    // that is being calculated or passed to a forEachRow() callback, and m_probeRow a stored row
    // being filtered or calculated. Only when neither is set do the edit buffer and then the
    // current row count, so a callback sees the row at hand while the cursor stands elsewhere.
    const int fi = f.m_index;
    if (m_probe) return fi < m_probe->size() ? (*m_probe)[fi] : typedNull(f);
    if (m_probeRow) {
        // A fetched row being calculated: its calculated values so far are in the target.
        if (m_calcTarget && f.m_kind != FieldKind::Data && fi < m_calcTarget->size()) return (*m_calcTarget)[fi];
        return cell(*m_probeRow, fi);
    }
    if (isEditing()) return fi < m_buffer.size() ? m_buffer[fi] : typedNull(f);
    if (m_cur >= 0 && m_cur < int(viewCount())) return cell(*viewAt(size_t(m_cur)), fi);
    return typedNull(f);
}

QVariant Dataset::cell(const Row &r, int fi) const
{
    const Field &f = *m_fields[size_t(fi)];
    if (r.fetched) {
        if (f.m_kind == FieldKind::Data) {
            // For a fetched row seq is also its line number in the store, so it must keep the
            // number it was given at loading.
            const int c = fi < m_storeCol.size() ? m_storeCol[fi] : -1;
            return c >= 0 && m_store ? m_store->value(int(r.seq), c) : typedNull(f);
        }
        const int slot = derivedSlotOf(m_storeCol, fi);
        // A row without its derived values was left for its first read (setCalcOnRead).
        if (slot >= 0 && !r.x && m_calcOnRead) calcOnRead(r);
        return slot >= 0 && slot < r.v().size() ? r.v()[slot] : typedNull(f);
    }
    return fi < r.v().size() ? r.v()[fi] : typedNull(f);
}

void Dataset::calcOnRead(const Row &r) const
{
    // The row's derived values are a cache of the row, filled on its first read.
    auto &self = const_cast<Dataset &>(*this);
    Row &row = const_cast<Row &>(r);
    try {
        self.calcRow(row);
    } catch (...) {
        // A calculation that fails leaves the row's values empty and is reported once.
        if (!row.x) row.values().v.resize(derivedSlotCount(m_storeCol));
        throw;
    }
    if (!row.x) row.values();   // nothing to keep: the row counts as calculated all the same
}

QVector<QVariant> Dataset::rowData(const Row &r) const
{
    // Gives one value per field in field order. A row that already holds exactly that is returned
    // as it is; others are put together cell by cell, with a typed null where a value is lacking.
    if (!r.fetched && r.v().size() == int(m_fields.size())) return r.v();
    QVector<QVariant> out(int(m_fields.size()));
    for (int i = 0; i < out.size(); ++i) out[i] = cell(r, i);
    return out;
}

QVector<QVariant> *Dataset::writableRow(const Field &f)
{
    if (m_calcTarget) {
        if (f.m_kind == FieldKind::Data)
            throw DbError(QStringLiteral("Hesaplama sırasında yalnız hesaplanan alanlar yazılabilir: %1").arg(f.m_name));
        return m_calcTarget;
    }
    if (!isEditing())
        throw DbError(QStringLiteral("Veri kümesi düzenleme ya da ekleme durumunda değil (%1).").arg(f.m_name));
    return &m_buffer;
}

QVariant Dataset::oldValueOf(const Field &f) const
{
    const Row *r = isEditing() ? m_editRow : (m_cur >= 0 && m_cur < int(viewCount()) ? viewAt(size_t(m_cur)) : nullptr);
    if (m_probe || !r) return f.value();
    // The old value is what was read from the server: nothing for an inserted row, the values kept
    // in orig() for a changed or deleted one, and the row itself otherwise. While an unmodified
    // row is edited this reads the row and not the buffer, so the typed value does not show up
    // here.
    switch (r->status) {
    case RowStatus::Inserted: return typedNull(f);
    case RowStatus::Modified: case RowStatus::Deleted: return r->orig().value(f.m_index, typedNull(f));
    default: return cell(*r, f.m_index);
    }
}

QVariant Dataset::rowValue(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(viewCount()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size())) return {};
    // The row being edited is answered from the buffer, so a view shows what was entered before it
    // is posted.
    if (isEditing() && row == m_cur) return fieldIndex < m_buffer.size() ? m_buffer[fieldIndex] : QVariant();
    return cell(*viewAt(size_t(row)), fieldIndex);
}

bool Dataset::rowSortNumbers(const std::vector<int> &rows, int fieldIndex, CellSortKey *out) const
{
    // Only a data field backed by a store column can be read in bulk. For any other field the
    // answer is false and `out` is left untouched.
    if (!m_store || fieldIndex < 0 || fieldIndex >= int(m_fields.size()) || m_fields[size_t(fieldIndex)]->m_kind != FieldKind::Data)
        return false;
    const int c = fieldIndex < m_storeCol.size() ? m_storeCol[fieldIndex] : -1;
    if (c < 0) return false;
    // The store's row of each row; -1 for the row being edited and rows not from the store.
    const int n = int(viewCount());
    const int edited = isEditing() ? m_cur : -1;
    std::vector<int> storeRows(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = rows[i];
        const Row *r = row >= 0 && row < n && row != edited ? viewAt(size_t(row)) : nullptr;
        storeRows[i] = r && r->fetched ? int(r->seq) : -1;
    }
    return m_store->sortNumbers(storeRows.data(), rows.data(), rows.size(), c, out);
}

Dataset::RowStatus Dataset::rowStatus(int row) const
{
    if (row < 0 || row >= int(viewCount())) return RowStatus::Unmodified;
    return viewAt(size_t(row))->status;
}

void Dataset::calcRow(Row &r)
{
    if (!r.fetched) {
        calcRow(r.v());
        return;
    }
    // A fetched row: its calculated and lookup fields live in `v`, its data in the store;
    // without such fields it needs nothing.
    if (!onCalcFields && !hasDerivedFields()) return;
    // Fields added after the rows were loaded have no entry in the map yet, and without a slot
    // their results would be lost in the copy below.
    if (m_storeCol.size() != int(m_fields.size())) assignDerivedSlots(m_storeCol, m_fields);
    // Calculated in a whole row, kept in the row's slots only: a long list holds a few values
    // a row, not one for every field.
    QVector<QVariant> all(int(m_fields.size()));
    calcRow(all, &r);
    QVector<QVariant> &kept = r.v();
    kept.resize(derivedSlotCount(m_storeCol));
    for (const auto &f : m_fields)
        if (const int slot = derivedSlotOf(m_storeCol, f->m_index); slot >= 0) kept[slot] = all[f->m_index];
    kept.squeeze();
}

void Dataset::calcRow(QVector<QVariant> &values, const Row *fetched)
{
    bool any = bool(onCalcFields);
    for (const auto &f : m_fields) {
        if (f->m_kind == FieldKind::Lookup) {
            // For a fetched row the data fields of `values` are empty, so a data key is read from
            // the store. A key that is itself derived comes from `values`, which by then holds
            // what earlier fields of this loop have put there.
            const Field *key = findField(f->m_keyField);
            const QVariant k = !key                                          ? QVariant()
                               : fetched && key->m_kind == FieldKind::Data ? cell(*fetched, key->m_index)
                                                                           : values.value(key->m_index);
            QVariant result = typedNull(*f);
            if (!k.isNull()) {
                if (!f->m_lookupValueList.isEmpty()) {
                    if (const ValueList *l = ValueLists::instance().find(f->m_lookupValueList)) {
                        const int i = l->indexOf(k);
                        if (i >= 0) result = l->items()[i].caption;
                    }
                } else if (f->m_lookupDataset && f->m_lookupDataset->isActive()) {
                    result = f->m_lookupDataset->lookup(f->m_lookupKey, k, f->m_lookupResult);
                }
            }
            values[f->m_index] = result;
        } else if (f->m_kind == FieldKind::Calculated) {
            // Cleared first, so a handler that sets nothing for this row leaves a null and not the
            // result of an earlier calculation.
            values[f->m_index] = typedNull(*f);
            any = true;
        }
    }
    if (!onCalcFields || !any) return;
    // Calculations can nest: a handler may read another row of this dataset that calcOnRead() then
    // has to work out. The outer state is therefore saved and put back on both ways out, or the
    // handler would go on with the wrong row.
    const QVector<QVariant> *oldProbe = m_probe;
    const Row *oldProbeRow = m_probeRow;
    QVector<QVariant> *oldTarget = m_calcTarget;
    // For a row with its own values the handler reads and writes one vector. For a fetched row it
    // reads data from the store through m_probeRow and its earlier results from m_calcTarget.
    m_probe = fetched ? nullptr : &values;
    m_probeRow = fetched;
    m_calcTarget = &values;
    try {
        onCalcFields(*this);
    } catch (...) {
        m_probe = oldProbe;
        m_probeRow = oldProbeRow;
        m_calcTarget = oldTarget;
        throw;
    }
    m_probe = oldProbe;
    m_probeRow = oldProbeRow;
    m_calcTarget = oldTarget;
}

bool Dataset::hasDerivedFields() const
{
    for (const auto &f : m_fields)
        if (f->m_kind != FieldKind::Data) return true;
    return false;
}

void Dataset::calcAll()
{
    if (!onCalcFields && !hasDerivedFields()) return;
    for (size_t i = 0; i < allCount(); ++i) {
        Row &r = *allAt(i);
        // An unchanged fetched row keeps only derived values: dropping them leaves the row
        // to be calculated when it is first read.
        if (m_calcOnRead && r.fetched && r.status == RowStatus::Unmodified) {
            r.x.reset();
            continue;
        }
        calcRow(r);
    }
}

bool Dataset::passesFilter(const Row &r) const
{
    if (!m_filter) return true;
    const QVector<QVariant> *old = m_probe;
    const Row *oldRow = m_probeRow;
    // activeValue() asks m_probe first, so it has to be empty for reads inside the predicate to
    // reach r. Both pointers are put back also when the predicate throws.
    m_probe = nullptr;
    m_probeRow = &r;
    bool ok = false;
    try {
        ok = m_filter(*this);
    } catch (...) {
        m_probe = old;
        m_probeRow = oldRow;
        throw;
    }
    m_probe = old;
    m_probeRow = oldRow;
    return ok;
}

void Dataset::rebuildView()
{
    if (!m_filter) {
        // Without a filter no list of rows is kept and the view reads the full set directly.
        // Swapping with an empty vector frees the memory, which clear() would hold on to.
        std::vector<Row *>().swap(m_view);
        m_viewIsAll = true;
    } else {
        // Built aside and moved in at the end, so a predicate that throws leaves the former view
        // whole.
        std::vector<Row *> view;
        for (size_t i = 0; i < allCount(); ++i)
            if (passesFilter(*allAt(i))) view.push_back(allAt(i));
        view.shrink_to_fit();
        m_view = std::move(view);
        m_viewIsAll = false;
    }
    // lookup() compares this counter with the one its indexes were built at. Code that changes
    // rows or their order must raise it, or lookups go on answering from the old rows.
    ++m_dataGen;
}

int Dataset::viewIndexOf(const Row *r) const
{
    if (m_viewIsAll) {
        const size_t i = allIndexOf(r);
        return i < allCount() ? int(i) : -1;
    }
    const auto it = std::find(m_view.begin(), m_view.end(), r);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

size_t Dataset::allIndexOf(const Row *r) const
{
    // While the rows still are the loaded array, a position is found by pointer arithmetic without
    // a search. A row that is not found gives the number of rows, not -1, in both branches.
    if (m_allIsLoaded) {
        const Row *base = m_loaded.get();
        return base && r >= base && r < base + m_loadedCount ? size_t(r - base) : m_loadedCount;
    }
    const auto it = std::find(m_all.begin(), m_all.end(), r);
    return size_t(it - m_all.begin());
}

std::vector<Dataset::Row *> &Dataset::allRows()
{
    // The pointer list is built only when a row is first added or removed; until then the loaded
    // array itself is the order. The rows do not move, m_loaded still owns them, and pointers to
    // them stay valid.
    if (m_allIsLoaded) {
        m_all.clear();
        m_all.reserve(m_loadedCount + 1);
        for (size_t i = 0; i < m_loadedCount; ++i) m_all.push_back(&m_loaded[i]);
        m_allIsLoaded = false;
    }
    return m_all;
}

void Dataset::clearRows()
{
    std::vector<Row *>().swap(m_all);
    std::vector<Row *>().swap(m_view);
    m_deleted.clear();
    m_added.clear();
    m_loaded.reset();
    m_loadedCount = 0;
    m_allIsLoaded = m_viewIsAll = true;
    m_nextSeq = 0;
}

void Dataset::dropRow(Row *r)
{
    // Rows have two owners: the array of fetched rows, from which a single one cannot be freed,
    // and m_added for rows made later. For the second kind r dangles after this call, so callers
    // take it out of their lists first.
    const Row *base = m_loaded.get();
    if (base && r >= base && r < base + m_loadedCount) {
        r->x.reset();   // a fetched row stays in its array, without its values
        return;
    }
    const auto it = std::find_if(m_added.begin(), m_added.end(), [r](const auto &p) { return p.get() == r; });
    if (it != m_added.end()) m_added.erase(it);
}

// ---------------------------------------------------------------- open / close

void Dataset::bindColumns(const QVector<ColumnInfo> &cols, QVector<int> &map)
{
    // Fields are matched to the columns by name and put in column order, and fields that no column
    // names follow at the end. Existing Field objects are moved and not copied, so their labels,
    // formats and other settings survive and references to them stay valid. Afterwards map[c] is
    // the field index of column c, or -1 for a repeated name.
    std::vector<std::unique_ptr<Field>> ordered;
    map.resize(cols.size());
    for (int c = 0; c < cols.size(); ++c) {
        const QString name = cols[c].name.toUpper();
        const QMetaType::Type type = metaTypeForOid(cols[c].typeOid);
        std::unique_ptr<Field> f;
        for (auto &existing : m_fields)
            if (existing && existing->m_name == name) { f = std::move(existing); break; }
        if (!f) {
            bool dup = false;   // a repeated column name keeps its first field
            for (const auto &o : ordered)
                if (o->m_name == name) dup = true;
            if (dup) { map[c] = -1; continue; }
            f.reset(new Field(this, name, type, FieldKind::Data));
        }
        // A field defined before as calculated or lookup becomes a data field once the statement
        // delivers a column of its name.
        f->m_kind = FieldKind::Data;
        f->m_type = type;
        f->m_fromStatement = true;
        f->m_typeOid = cols[c].typeOid;
        f->m_typeMod = cols[c].typeModifier;
        f->m_srcTable = cols[c].tableOid;
        f->m_srcColumn = cols[c].tableColumn;
        map[c] = int(ordered.size());
        ordered.push_back(std::move(f));
    }
    for (auto &rest : m_fields) {
        if (!rest) continue;
        rest->m_fromStatement = false;
        ordered.push_back(std::move(rest));
    }
    m_fields = std::move(ordered);
    // The table descriptions that columnsRead() keeps are dropped, so they are asked for again
    // after a new binding.
    m_tableColumns.clear();
    rebuildFieldIndex();
}

std::unique_ptr<RowStore> Dataset::fetch(PgConnection &c, const QVariantMap &params,
                                         const std::function<void(int)> &onRows,
                                         const std::function<void(qint64)> &onBytes)
{
    qint64 received = 0;
    // Rows arrive one at a time and go straight into the compact store; numbers, dates and
    // timestamps travel in binary form whenever every column has one the store reads and the
    // rows are not nearly all texts.
    std::unique_ptr<RowStore> store;
    c.fetchRows(
        m_sql, params, m_fetchFormat,
        [&](const QVector<ColumnInfo> &cols, bool binary) {
            // Described first (no format yet): binary only where it is the cheaper form.
            const bool suits = !binary || (m_fetchFormat < 0 ? RowStore::prefersBinary(cols) : RowStore::canUseBinary(cols));
            store = std::make_unique<RowStore>(cols, binary && suits);
            m_fetchFormat = binary && suits ? 1 : 0;
            return suits;
        },
        [&](const pg_result *res, int row) {
            store->append(res, row);
            // True at 1024, 2048 and so on, which keeps the row reports rare; the byte count below
            // is reported for each row.
            if (onRows && (store->rowCount() & 1023) == 0) onRows(store->rowCount());
            if (onBytes) {
                for (int k = 0, n = PQnfields(res); k < n; ++k) received += PQgetlength(res, row, k);
                onBytes(received);
            }
        },
        !m_fetchWhole);
    if (!store) store = std::make_unique<RowStore>(QVector<ColumnInfo>(), false);   // no result rows at all
    store->finish();
    // The finished store may take more memory than the bytes that came over the line, so the last
    // report gives the larger of the two.
    if (onBytes) onBytes(std::max(received, qint64(store->memoryBytes())));
    return store;
}

Dataset::Fetched::Fetched() = default;
Dataset::Fetched::Fetched(Fetched &&) noexcept = default;
Dataset::Fetched &Dataset::Fetched::operator=(Fetched &&) noexcept = default;
Dataset::Fetched::~Fetched() = default;
int Dataset::Fetched::rowCount() const { return m_store ? m_store->rowCount() : 0; }

std::unique_ptr<Dataset::Row[]> Dataset::fetchedRows(int rows)
{
    auto table = std::make_unique<Row[]>(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        // A row starts as nothing more than a reference to its line in the store; its data is not
        // copied.
        table[size_t(r)].seq = quint32(r);
        table[size_t(r)].fetched = true;
    }
    return table;
}

void Dataset::loadStore(Fetched fetched)
{
    std::unique_ptr<RowStore> store = std::move(fetched.m_store);
    QVector<int> map;
    bindColumns(store->columns(), map);
    // `map` leads from column to field, while m_storeCol leads from field to column, which is what
    // cell() needs.
    m_storeCol.fill(-1, int(m_fields.size()));
    for (int c = 0; c < map.size(); ++c)
        if (map[c] >= 0) m_storeCol[map[c]] = c;
    assignDerivedSlots(m_storeCol, m_fields);
    const int rows = store->rowCount();
    clearRows();
    m_loaded = fetched.m_rows ? std::move(fetched.m_rows) : fetchedRows(rows);
    m_loadedCount = size_t(rows);
    // Numbers for rows added later go on after the store's last line, so no two rows share one.
    // commitUpdates() finds rows by this number and cancelUpdates() sorts by it.
    m_nextSeq = quint32(rows);
    m_store = std::move(store);
}

QVariantMap Dataset::masterParams() const
{
    // Parameters that bear the name of a master field take its current value. The others are
    // absent here and come from m_params alone.
    QVariantMap p;
    if (!m_master) return p;
    for (const QString &n : m_paramNames)
        if (const Field *f = m_master->findField(n)) p.insert(n, f->value());
    return p;
}

void Dataset::open()
{
    if (isActive()) return;
    QVariantMap params = m_params;
    const QVariantMap mp = masterParams();
    // The master's value replaces a parameter of the same name that was set by hand.
    for (auto it = mp.cbegin(); it != mp.cend(); ++it) params.insert(it.key(), it.value());
    // A dataset without a statement lives in memory: the store stays null and openFetched() starts
    // with no rows.
    std::unique_ptr<RowStore> store;
    if (!m_sql.trimmed().isEmpty()) {
        PgConnection *c = connection();
        if (!c) throw DbError(QStringLiteral("Veri kümesinin bağlantısı yok."), QStringLiteral("08003"));
        store = fetch(*c, params);
    }
    openFetched(std::move(store));
}

// Leaves the rows on show, the cursor and the state alone; the result goes to the caller, who
// hands it to openFetched() later. The statement, the parameters and the master's values are read
// from this dataset, and the result format is noted in it, so none of them may change while this
// runs.
Dataset::Fetched Dataset::fetchDetached(PgConnection &connection, const std::function<void(int)> &onRows,
                                        const std::function<void(qint64)> &onBytes)
{
    QVariantMap params = m_params;
    const QVariantMap mp = masterParams();
    for (auto it = mp.cbegin(); it != mp.cend(); ++it) params.insert(it.key(), it.value());
    Fetched f;
    f.m_store = fetch(connection, params, onRows, onBytes);
    // The row table is made here as well, so opening only takes it over instead of filling it
    // then.
    if (f.m_store) f.m_rows = fetchedRows(f.m_store->rowCount());
    return f;
}

void Dataset::openFetched(std::unique_ptr<RowStore> store)
{
    Fetched f;
    f.m_store = std::move(store);
    openFetched(std::move(f));
}

void Dataset::openFetched(Fetched fetched)
{
    if (isActive()) close();
    const QVariantMap mp = masterParams();
    Q_EMIT aboutToReset();
    m_staged.clear();
    try {
        if (fetched) {
            loadStore(std::move(fetched));
        } else {
            clearRows();
            m_store.reset();
            m_storeCol.clear();
        }
        // Rows just fetched hold no values of their own yet: worked out on first read, they
        // need no pass now.
        if (!m_calcOnRead) calcAll();
        rebuildView();
    } catch (...) {
        // A calculation or filter that throws leaves the dataset closed and empty. resetDone() is
        // still sent, because listeners have had aboutToReset() and wait for its end.
        clearRows();
        m_store.reset();
        m_storeCol.clear();
        Q_EMIT resetDone();
        throw;
    }
    // Remembered so that masterMoved() can tell whether the master still has the values these rows
    // belong to.
    m_lastMasterParams = mp;
    m_state = Browse;
    m_cur = viewCount() == 0 ? -1 : 0;
    m_bof = true;
    m_eof = viewCount() == 0;
    Q_EMIT resetDone();
    Q_EMIT stateChanged(m_state);
    Q_EMIT currentRowChanged(m_cur);
    // The handlers run when the dataset is open and stands on its first row, so they can read
    // fields and move. The details follow last and see where the handlers left the cursor.
    if (afterOpen) afterOpen(*this);
    if (afterScroll) afterScroll(*this);
    notifyDetails();
}

void Dataset::close()
{
    if (!isActive()) return;
    Q_EMIT aboutToReset();
    const bool large = m_store && m_store->memoryBytes() > size_t(64) * 1024 * 1024;
    clearRows();
    m_staged.clear();
    m_store.reset();
    m_storeCol.clear();
    // The many small blocks of a long list go back to the system, not only to the heap.
    if (large) malloc_trim(0);
    m_buffer.clear();
    m_editRow = nullptr;
    m_modified = false;
    m_state = Inactive;
    m_cur = -1;
    m_bof = m_eof = true;
    ++m_dataGen;
    Q_EMIT resetDone();
    Q_EMIT stateChanged(m_state);
    Q_EMIT currentRowChanged(m_cur);
    notifyDetails();
}

void Dataset::refresh()
{
    // The position is a row number and not a key, so after changes on the server the cursor may
    // come to rest on another record.
    const int at = m_cur;
    checkBrowse();
    close();
    open();
    if (at > 0 && !viewCount() == 0) setRecNo(std::min(at, int(viewCount()) - 1));
}

void Dataset::forEachRow(const std::function<bool(const Dataset &)> &onRow)
{
    checkClosed("forEachRow");
    PgConnection *c = connection();
    if (!c) throw DbError(QStringLiteral("Veri kümesinin bağlantısı yok."), QStringLiteral("08003"));
    QVariantMap params = m_params;
    const QVariantMap mp = masterParams();
    for (auto it = mp.cbegin(); it != mp.cend(); ++it) params.insert(it.key(), it.value());
    // Rows pass through one at a time and are not kept: the dataset stays closed, and m_probe
    // makes its fields read the row at hand. What a callback needs later it must copy out, since
    // `row` is filled anew for the next one.
    QVector<int> map;
    QVector<QVariant> blank, row;
    const QVector<QVariant> *oldProbe = m_probe;
    try {
        c->forEachRow(
            m_sql, params,
            [&](const QVector<ColumnInfo> &cols) {
                bindColumns(cols, map);
                blank.resize(int(m_fields.size()));
                for (const auto &f : m_fields) blank[f->m_index] = typedNull(*f);
                Q_EMIT fieldsChanged(true);
            },
            [&](const QVariantList &values) {
                // Starting from the blank row puts typed nulls into fields that no column fills,
                // so nothing carries over from the row before.
                row = blank;
                for (int i = 0; i < values.size() && i < map.size(); ++i)
                    if (map[i] >= 0) row[map[i]] = values[i];
                calcRow(row);
                m_probe = &row;
                const bool more = onRow(*this);
                m_probe = oldProbe;
                return more;
            });
    } catch (...) {
        m_probe = oldProbe;
        throw;
    }
}

void Dataset::describeFields()
{
    checkClosed("describeFields");
    PgConnection *c = connection();
    if (!c) throw DbError(QStringLiteral("Veri kümesinin bağlantısı yok."), QStringLiteral("08003"));
    // The columns are described without fetching rows, so fields with their types exist before the
    // first open and can be given labels and formats.
    const QVector<ColumnInfo> cols = c->describeColumns(m_sql);
    QVector<int> map;
    bindColumns(cols, map);
    Q_EMIT fieldsChanged(true);
}

// ---------------------------------------------------------------- cursor

void Dataset::setCurrent(int row, bool force)
{
    if (row == m_cur && !force) return;
    m_cur = row;
    Q_EMIT currentRowChanged(m_cur);
    if (afterScroll) afterScroll(*this);
    notifyDetails();
}

void Dataset::checkBrowse()
{
    // What the editors hold typed is part of the row before it is left.
    if (isEditing()) writePendingEdits();
    // A new row that nobody touched is thrown away, while a changed one is posted. When post()
    // throws, the caller is left before it has moved the cursor or closed anything, so this call
    // belongs at the start of such methods.
    if (m_state == Insert && !m_modified) cancel();
    else if (isEditing()) post();
}

void Dataset::first()
{
    checkBrowse();
    setCurrent(viewCount() == 0 ? -1 : 0);
    m_bof = true;
    m_eof = viewCount() == 0;
}

void Dataset::last()
{
    checkBrowse();
    setCurrent(int(viewCount()) - 1);
    m_eof = true;
    m_bof = viewCount() == 0;
}

void Dataset::next()
{
    checkBrowse();
    if (m_cur + 1 < int(viewCount())) {
        setCurrent(m_cur + 1);
        m_bof = m_eof = false;
    } else {
        // m_bof and m_eof tell how the last move went, not where the cursor stands. Reaching the
        // last row leaves m_eof false; only the next() after it sets the flag, with the cursor
        // unmoved, so a loop until the end still handles the last row.
        m_eof = true;
    }
}

void Dataset::prior()
{
    checkBrowse();
    if (m_cur > 0) {
        setCurrent(m_cur - 1);
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
}

void Dataset::setRecNo(int row)
{
    checkBrowse();
    if (viewCount() == 0) return;
    setCurrent(std::clamp(row, 0, int(viewCount()) - 1));
    m_bof = m_eof = false;
}

// ---------------------------------------------------------------- editing

void Dataset::setState(State s)
{
    if (m_state == s) return;
    m_state = s;
    Q_EMIT stateChanged(s);
}

void Dataset::edit()
{
    if (isEditing()) return;
    if (!isActive()) throw DbError(QStringLiteral("Veri kümesi açık değil."));
    if (m_readOnly) throw DbError(QStringLiteral("Kayıt değiştirilemez: veri kümesi salt okunur."));
    // There is nothing to change in an empty view, so editing begins a new row.
    if (viewCount() == 0) { append(); return; }
    // Called while nothing has changed yet, so a handler can refuse the edit by throwing.
    if (beforeEdit) beforeEdit(*this);
    // The edit works on a copy. The row keeps its values until post() succeeds, which is why
    // cancel() has only to drop the buffer.
    m_editRow = viewAt(size_t(m_cur));
    m_buffer = rowData(*m_editRow);
    m_modified = false;
    setState(Edit);
}

void Dataset::insert() { startNew(false); }
void Dataset::append() { startNew(true); }

void Dataset::startNew(bool atEnd)
{
    if (!isActive()) throw DbError(QStringLiteral("Veri kümesi açık değil."));
    if (m_readOnly) throw DbError(QStringLiteral("Kayıt eklenemez: veri kümesi salt okunur."));
    // Settling the row under edit may remove a row or throw, so the new position is worked out
    // only afterwards.
    checkBrowse();
    auto row = std::make_unique<Row>();
    row->v().resize(int(m_fields.size()));
    for (const auto &f : m_fields) row->v()[f->m_index] = typedNull(*f);
    row->status = RowStatus::Inserted;
    row->seq = m_nextSeq++;
    Row *raw = row.get();
    // insert() places the row before the current one; append(), or an empty view, places it at the
    // end.
    const int pos = (atEnd || m_cur < 0) ? int(viewCount()) : m_cur;
    // With a filter on, a place in the view is not the same place among all rows: view row 2 may
    // be row 7 of them. The new row goes before the same neighbour in both lists.
    const size_t allPos = pos < int(viewCount()) ? allIndexOf(viewAt(size_t(pos))) : allCount();
    std::vector<Row *> &all = allRows();
    Q_EMIT aboutToInsertRow(pos);
    all.insert(all.begin() + qsizetype(allPos), raw);
    // The filter is not asked about the new row, so it is visible while it is filled in, whatever
    // its values are.
    if (!m_viewIsAll) m_view.insert(m_view.begin() + pos, raw);
    m_added.push_back(std::move(row));
    ++m_dataGen;
    m_cur = pos;
    m_editRow = raw;
    m_buffer = raw->v();
    // Set directly and not through setState(), because stateChanged() is to wait until defaults
    // and onNewRecord have filled the row.
    m_state = Insert;
    Q_EMIT rowInserted(pos);
    try {
        for (const auto &f : m_fields)
            if (f->m_kind == FieldKind::Data && f->m_default.isValid()) {
                bool ok = true;
                const QVariant c = convertTo(f->m_default, f->m_type, &ok);
                // A default that does not fit the field's type is passed over and the field stays
                // null.
                if (ok) m_buffer[f->m_index] = c;
            }
        calcRow(m_buffer);
        if (onNewRecord) onNewRecord(*this);
    } catch (...) {
        m_modified = false;
        // The state is Insert by now, so cancel() takes the half-filled row out of the lists again
        // before the error goes on.
        cancel();
        throw;
    }
    // Values from defaults and onNewRecord do not count as changes by the user, so checkBrowse()
    // can still discard the row if nothing more is entered.
    m_modified = false;
    m_bof = m_eof = false;
    Q_EMIT stateChanged(m_state);
    Q_EMIT currentRowChanged(m_cur);
    Q_EMIT rowChanged(m_cur);
    if (afterScroll) afterScroll(*this);
    notifyDetails();
}

void Dataset::cancel()
{
    if (!isEditing()) return;
    if (m_state == Insert) {
        Row *r = m_editRow;
        const int pos = viewIndexOf(r);
        m_buffer.clear();
        m_editRow = nullptr;
        m_modified = false;
        m_state = Browse;
        if (pos >= 0) {
            Q_EMIT aboutToRemoveRow(pos);
            const size_t ai = allIndexOf(r);
            if (!m_viewIsAll) m_view.erase(m_view.begin() + pos);
            std::vector<Row *> &all = allRows();
            all.erase(all.begin() + qsizetype(ai));
            dropRow(r);
            ++m_dataGen;
            Q_EMIT rowRemoved(pos);
        }
        // The cursor keeps its number, where the following row has moved up, or goes to the last
        // row: cancelling at position 4 of five rows leaves four and moves it to 3. After a
        // cancelled append it does not return to the row it came from.
        m_cur = viewCount() == 0 ? -1 : std::min(std::max(pos, 0), int(viewCount()) - 1);
        m_eof = viewCount() == 0;
        m_bof = viewCount() == 0;
        Q_EMIT stateChanged(m_state);
        Q_EMIT currentRowChanged(m_cur);
        if (afterScroll) afterScroll(*this);
        notifyDetails();
        return;
    }
    m_buffer.clear();
    m_editRow = nullptr;
    m_modified = false;
    setState(Browse);
    Q_EMIT rowChanged(m_cur);
}

const QString &Dataset::statementFor(RowStatus status) const
{
    switch (status) {
    case RowStatus::Inserted: return m_insertSql;
    case RowStatus::Deleted: return m_deleteSql;
    default: return m_modifySql;
    }
}

QVariantMap Dataset::statementParams(const QString &sql, const QVector<QVariant> &values,
                                     const QVector<QVariant> &old) const
{
    // Names are tried in a fixed order: OLD_X takes field X as it was read, then X takes the new
    // value, then a parameter set on the dataset is used. With `ID = :ID WHERE ID = :OLD_ID` a
    // changed key still finds its row. A name that fits nowhere is an error, so it cannot reach
    // the server as a silent null.
    QVariantMap p;
    for (const QString &raw : parseStatement(sql).names) {
        const QString n = raw.toUpper();
        if (n.startsWith(QLatin1String("OLD_"))) {
            if (const Field *f = findField(n.mid(4))) {
                p.insert(n, f->m_index < old.size() ? old[f->m_index] : typedNull(*f));
                continue;
            }
        }
        if (const Field *f = findField(n)) {
            p.insert(n, values.value(f->m_index, typedNull(*f)));
            continue;
        }
        if (m_params.contains(n)) {
            p.insert(n, m_params.value(n));
            continue;
        }
        throw DbError(QStringLiteral("Güncelleme cümlesindeki :%1 parametresi bir alana karşılık gelmiyor.").arg(raw));
    }
    return p;
}

PgResult Dataset::runUpdate(const QString &sql, const QVector<QVariant> &values, const QVector<QVariant> &old,
                            bool strict, bool asRead)
{
    PgConnection *c = connection();
    if (!c) throw DbError(QStringLiteral("Veri kümesinin bağlantısı yok."), QStringLiteral("08003"));
    // A row read from the server is locked and held against what was read before it is
    // written; the written row comes back with what the server set in it.
    const WriteTarget target = strict ? WriteTargetOf(sql) : WriteTarget();
    QString stmt = sql;
    if (target.isValid()) {
        // With m_strict on, an update or delete first locks its row and compares it with what was
        // read; an insert has no earlier row to compare. The refresh statement comes with `strict`
        // false and passes through unchanged.
        const QVector<ColumnRead> read = columnsRead(target.table);
        if (asRead && m_strict && target.kind != WriteTarget::Insert)
            checkRowAsRead(target, read, values, old, target.kind == WriteTarget::Delete);
        stmt = WithWrittenRow(sql, target, selectList(target, read, true));
    }
    PgResult res = c->exec(stmt, statementParams(stmt, values, old));
    // The count is tested even after the row check, as that check gives no verdict when the target
    // cannot be made out or several rows match. Zero or two affected rows are refused, and the
    // exception lets the transaction around this write be rolled back.
    if (strict && m_strict && (startsWithWord(sql, "UPDATE") || startsWithWord(sql, "DELETE"))
        && res.affectedRows() != 1)
        throw DbError(QStringLiteral("Güncelleme hatası: 1 kayıt yerine %1 kayıt bulundu. Kayıt başka bir "
                                     "kullanıcı tarafından değiştirilmiş ya da silinmiş olabilir.")
                          .arg(res.affectedRows()));
    return res;
}

namespace {
// Two values of one field, the one as read and the one stored now.
bool sameStoredValue(const QVariant &read, const QVariant &now)
{
    if (read.isNull() || now.isNull()) return read.isNull() == now.isNull();
    if (read.typeId() == QMetaType::Double || now.typeId() == QMetaType::Double) {
        const double a = read.toDouble(), b = now.toDouble();
        // The tolerance grows with the numbers: 1e-9 up to 1 and about 0.001 at 1,000,000.
        // Rounding on the way from the server is thus not taken for a change by someone else.
        return qAbs(a - b) <= 1e-9 * std::max({1.0, qAbs(a), qAbs(b)});
    }
    // QDateTime holds milliseconds while the server keeps microseconds, so rounding may shift a
    // value by one.
    if (read.typeId() == QMetaType::QDateTime && now.typeId() == QMetaType::QDateTime)
        return qAbs(read.toDateTime().msecsTo(now.toDateTime())) <= 1;
    return read == now;
}

// The select-list name of a field's column: the field's index, so that columns of any name
// and a column read into two fields come back to their fields.
QString fieldAlias(int index) { return QStringLiteral("velmora_f") + QString::number(index); }
int fieldOfAlias(const QString &name)
{
    // The prefix has nine characters: "velmora_f12" gives 12, and a name of any other form gives
    // -1.
    if (!name.startsWith(QLatin1String("velmora_f"), Qt::CaseInsensitive)) return -1;
    bool ok = false;
    const int i = name.mid(9).toInt(&ok);
    return ok ? i : -1;
}
} // namespace

QVector<Dataset::ColumnRead> Dataset::columnsRead(const QString &table)
{
    PgConnection *c = connection();
    if (!c) return {};
    const QString key = table.toUpper();
    // Each table is described once and the answer kept, so repeated posts do not ask the server
    // for it again.
    auto it = m_tableColumns.find(key);
    if (it == m_tableColumns.end())
        it = m_tableColumns.insert(key, c->describeColumns(QStringLiteral("SELECT * FROM ") + table));
    const QVector<ColumnInfo> &cols = *it;
    const unsigned int oid = cols.isEmpty() ? 0 : cols.first().tableOid;
    // The fields read from this table's columns as they are; a dataset that read none of them
    // so (a view, a procedure's rows) is held to the columns of its fields' names.
    bool byOrigin = false;
    for (const auto &f : m_fields)
        if (f->m_kind == FieldKind::Data && oid && f->m_srcTable == oid) byOrigin = true;
    QVector<ColumnRead> out;
    for (const auto &f : m_fields) {
        if (f->m_kind != FieldKind::Data) continue;
        for (const ColumnInfo &col : cols) {
            // Matching by table and column number finds a field whatever alias the statement gave
            // it: NAME AS TITLE still leads back to NAME. Two fields that read one column each get
            // an entry.
            const bool mine = byOrigin ? f->m_srcTable == col.tableOid && f->m_srcColumn == col.tableColumn
                                       : f->m_fromStatement && f->m_name == col.name.toUpper();
            if (mine) out.push_back({f->m_index, col.name});
        }
    }
    return out;
}

QString Dataset::selectList(const WriteTarget &t, const QVector<ColumnRead> &read, bool withStamps) const
{
    QStringList cols;
    // Columns that IsServerStampColumn() names are fetched back after a write but left out of the
    // comparison, so a difference in them alone does not refuse the write.
    for (const ColumnRead &r : read)
        if (withStamps || !IsServerStampColumn(r.column)) cols << t.ref() + u'.' + r.column + QStringLiteral(" AS ") + fieldAlias(r.field);
    return cols.join(QStringLiteral(", "));
}

QVariantMap Dataset::checkRowAsRead(const WriteTarget &t, const QVector<ColumnRead> &read, const QVector<QVariant> &values,
                                    const QVector<QVariant> &old, bool deleting,
                                    const std::function<void(const QVariantMap &)> &check)
{
    PgConnection *c = connection();
    if (!c) throw DbError(QStringLiteral("Veri kümesinin bağlantısı yok."), QStringLiteral("08003"));
    const QString columns = selectList(t, read, false);
    // When no field can be traced to a column, the constant 1 keeps the statement valid: the row
    // is still locked and its existence tested, though no values are compared.
    const QString lockSql = LockStatementOf(t, columns.isEmpty() ? QStringLiteral("1") : columns);
    // An empty lock statement means there is nothing to compare for this target. The caller gets
    // an empty map and goes on.
    if (lockSql.isEmpty()) return {};
    const PgResult now = c->exec(lockSql, statementParams(lockSql, values, old));
    // The row has gone, or its key has changed, since it was read.
    if (now.rowCount() == 0) throw RowChangedError();
    if (now.rowCount() > 1) return {};   // not one row: the statement's own count refuses it
    // The row as it is now, by field; the form's own rule on it comes first.
    QVariantMap row;
    QVector<QPair<int, QVariant>> fields;
    for (int k = 0; k < now.columnCount(); ++k) {
        const int fi = fieldOfAlias(now.columns()[k].name);
        if (fi < 0 || fi >= int(m_fields.size())) continue;
        bool ok = true;
        const QVariant v = convertTo(now.value(0, k), m_fields[size_t(fi)]->m_type, &ok);
        fields.push_back({fi, ok ? v : now.value(0, k)});
        row.insert(m_fields[size_t(fi)]->m_name, fields.back().second);
    }
    if (check) check(row);
    else if (checkRowNow) checkRowNow(*this, row, deleting);
    // A column read into two fields is as read when one of them is.
    QHash<QString, bool> same;
    for (const auto &[fi, v] : fields) {
        if (fi >= old.size()) continue;
        QString column;
        for (const ColumnRead &r : read)
            if (r.field == fi) column = r.column;
        same[column] = same.value(column, false) || sameStoredValue(old[fi], v);
    }
    for (auto it = same.cbegin(); it != same.cend(); ++it)
        if (!it.value()) throw RowChangedError();
    return row;
}

QVariantMap Dataset::lockRowAsRead(const QString &table, const QString &where,
                                   const std::function<void(const QVariantMap &)> &check)
{
    if (!hasCurrentRow()) throw RowChangedError();
    WriteTarget t;
    t.kind = WriteTarget::Update;
    t.table = table;
    t.where = where;
    const Row *r = viewAt(size_t(m_cur));
    // A changed cached row is compared by its values as read, not by the changes waiting in it;
    // otherwise the user's own edits would look like those of someone else.
    const QVector<QVariant> read = r->status == RowStatus::Modified ? r->orig() : rowData(*r);
    return checkRowAsRead(t, columnsRead(table), rowData(*r), read, false, check);
}

QVariantMap Dataset::rowParams(const QString &sql) const
{
    // Gives a statement the new and old values of the row at hand, the new ones from the buffer
    // during an edit. An inserted row has nothing old, so its OLD_ parameters become typed nulls.
    const Row *r = isEditing() ? m_editRow : (hasCurrentRow() ? viewAt(size_t(m_cur)) : nullptr);
    QVector<QVariant> values, read;
    if (r) {
        values = isEditing() ? m_buffer : rowData(*r);
        read = r->status == RowStatus::Modified || r->status == RowStatus::Deleted ? r->orig()
               : r->status == RowStatus::Inserted                                 ? QVector<QVariant>()
                                                                                  : rowData(*r);
    } else if (isEditing()) {
        values = m_buffer;
    }
    return statementParams(sql, values, read);
}

void Dataset::mergeColumns(const PgResult &res, QVector<QVariant> &values) const
{
    // Only the first row of the result is used, and a statement that returned none leaves the
    // values as they are.
    if (res.rowCount() < 1) return;
    // The statement's own RETURNING columns go to the fields of their names; the written row
    // that follows them (RowFollowsColumn) to the fields it was read into.
    bool written = false;
    for (int c = 0; c < res.columnCount(); ++c) {
        const QString &name = res.columns()[c].name;
        if (!written && name.compare(RowFollowsColumn(), Qt::CaseInsensitive) == 0) {
            written = true;
            continue;
        }
        const Field *f = nullptr;
        if (written) {
            const int fi = fieldOfAlias(name);
            f = fi >= 0 && fi < int(m_fields.size()) ? m_fields[size_t(fi)].get() : nullptr;
        } else {
            f = findField(name);
        }
        // Columns without a data field of their own are passed over; derived fields are worked out
        // by calcRow() afterwards. A value that does not convert leaves the field as it was.
        if (!f || f->m_kind != FieldKind::Data || f->m_index >= values.size()) continue;
        bool ok = true;
        const QVariant v = convertTo(res.value(0, c), f->m_type, &ok);
        if (ok) values[f->m_index] = v;
    }
}

void Dataset::post()
{
    if (!isEditing()) throw DbError(QStringLiteral("Veri kümesi düzenleme ya da ekleme durumunda değil."));
    // The order of these steps matters: listeners can still bring typed text into the buffer, then
    // beforePost sees the whole row and may fill in fields, and the tests for required and valid
    // values judge the outcome. An exception from any of them leaves the edit open.
    Q_EMIT aboutToPost();
    if (beforePost) beforePost(*this);
    for (const auto &f : m_fields)
        if (f->m_kind == FieldKind::Data && f->m_required && isMissingValue(m_buffer.value(f->m_index)))
            throw DbError(QStringLiteral("'%1' alanı boş bırakılamaz.").arg(f->displayLabel()));
    CheckFieldValues(*this);

    Row *row = m_editRow;
    const bool inserting = m_state == Insert;
    const bool memory = m_sql.trimmed().isEmpty();
    // This holds for edits only. A new row goes on to be written even if nothing was entered,
    // since the row itself is the change.
    if (!inserting && !m_modified) {   // nothing changed: nothing to write
        m_buffer.clear();
        m_editRow = nullptr;
        setState(Browse);
        Q_EMIT rowChanged(m_cur);
        if (afterPost) afterPost(*this);
        return;
    }
    // The write fills a copy with the values the server returns, so after a refused write the
    // buffer still holds what the user entered and can be corrected and posted again.
    QVector<QVariant> values = m_buffer;
    try {
        if (!memory) {
            const RowStatus kind = inserting ? RowStatus::Inserted : RowStatus::Modified;
            const QString &stmt = statementFor(kind);
            if (stmt.trimmed().isEmpty())
                throw DbError(inserting ? QStringLiteral("Kayıt eklenemez: ekleme cümlesi tanımlı değil.")
                                        : QStringLiteral("Kayıt değiştirilemez: güncelleme cümlesi tanımlı değil."));
            if (!m_cached) {
                PgConnection *c = connection();
                if (!c) throw DbError(QStringLiteral("Veri kümesinin bağlantısı yok."), QStringLiteral("08003"));
                // The row has not taken the buffer yet, so it still holds the values as read,
                // which the OLD_ parameters and the comparison need.
                const QVector<QVariant> old = inserting ? QVector<QVariant>() : rowData(*row);
                AutoTransaction tx(*c);
                // Columns returned by the write come first and those of the refresh statement
                // after them, so the refresh wins where both give a field. Both run before the
                // commit, and a failure in either undoes the write when the transaction is this
                // method's own.
                mergeColumns(runUpdate(stmt, values, old, true, !inserting), values);
                if (!m_refreshSql.trimmed().isEmpty()) mergeColumns(runUpdate(m_refreshSql, values, old, false), values);
                tx.commit();
                calcRow(values);
            }
        }
    } catch (const DbError &raw) {
        const DbError e = UserDbError(raw, this);
        // Abort ends the post without an exception and with the edit still open.
        if (onPostError && onPostError(*this, e) == PostErrorAction::Abort) return;
        throw e;
    }
    // The row takes the buffer; cached rows remember what was read.
    if (m_cached && !memory) {
        // Only the first post of a row keeps the values as read. A second one must not replace
        // them with the first change, because the server still holds the original. An inserted row
        // keeps its status, so it is later written by the insert statement.
        if (row->status == RowStatus::Unmodified) {
            row->orig() = rowData(*row);
            row->status = RowStatus::Modified;
        }
    } else {
        row->status = RowStatus::Unmodified;
        row->orig().clear();
    }
    row->v() = values;
    row->fetched = false;   // the row holds its own values from now on
    m_buffer.clear();
    m_editRow = nullptr;
    m_modified = false;
    ++m_dataGen;
    setState(Browse);
    Q_EMIT rowChanged(m_cur);
    if (afterPost) afterPost(*this);
    notifyDetails();
}

namespace {
// A master record that other rows use is not deleted: its delete statement names the table and
// key, the declared referring rows are looked for.
void refuseDeleteOfUsedRecord(const Dataset &ds)
{
    // Table and key are taken from the delete statement itself. A statement of another shape, or a
    // table without declared references, is not tested here and is left to the server.
    const DeleteTarget t = DeleteTargetOf(ds.deleteSql());
    if (!t.isValid() || RecordReferencesOf(t.table, t.keyColumn).isEmpty()) return;
    QString name = t.parameter;
    // The key may be given as :OLD_ID, where the field is called ID.
    if (name.startsWith(QLatin1String("OLD_"))) name = name.mid(4);
    const Field *f = ds.findField(name);
    PgConnection *c = ds.connection();
    if (!f || !c) return;
    if (IsRecordInUse(*c, t.table, t.keyColumn, f->value())) throw DbError(RecordInUseText());
}
} // namespace

void Dataset::deleteRecord()
{
    // A row not yet posted exists nowhere else, so deleting it is the same as cancelling it. An
    // edit is dropped first, so the row is deleted with the values it was read with.
    if (m_state == Insert) { cancel(); return; }
    if (m_state == Edit) cancel();
    if (!isActive() || viewCount() == 0) throw DbError(QStringLiteral("Silinecek kayıt yok."));
    if (m_readOnly) throw DbError(QStringLiteral("Kayıt silinemez: veri kümesi salt okunur."));
    if (beforeDelete) beforeDelete(*this);
    Row *row = viewAt(size_t(m_cur));
    const bool memory = m_sql.trimmed().isEmpty();
    // Asked in cached mode too, so the user hears of it at the delete and not when updates are
    // applied. A row the server has not seen cannot be in use there.
    if (!memory && row->status != RowStatus::Inserted) refuseDeleteOfUsedRecord(*this);
    if (!memory && !m_cached) {
        if (m_deleteSql.trimmed().isEmpty()) throw DbError(QStringLiteral("Kayıt silinemez: silme cümlesi tanımlı değil."));
        PgConnection *c = connection();
        if (!c) throw DbError(QStringLiteral("Veri kümesinin bağlantısı yok."), QStringLiteral("08003"));
        AutoTransaction tx(*c);
        const QVector<QVariant> data = rowData(*row);
        try {
            // The row's data serves as both new and old values, so the statement may name its key
            // as :ID or as :OLD_ID.
            runUpdate(m_deleteSql, data, data, true, true);
        } catch (const DbError &raw) {
            throw UserDbError(raw, this, DbAction::Delete);
        }
        tx.commit();
    } else if (!memory && m_deleteSql.trimmed().isEmpty() && row->status != RowStatus::Inserted) {
        throw DbError(QStringLiteral("Kayıt silinemez: silme cümlesi tanımlı değil."));
    }
    // The row leaves the lists only after the server has accepted the delete; an error above
    // leaves dataset and cursor as they were.
    const int pos = m_cur;
    // A cached delete of a row the server knows is held in m_deleted for applyUpdates(), and
    // cancelUpdates() can bring it back. A cached insert is simply dropped, as there is nothing to
    // undo on the server.
    const bool keep = m_cached && !memory && row->status != RowStatus::Inserted;
    const size_t ai = allIndexOf(row);
    std::vector<Row *> &all = allRows();
    Q_EMIT aboutToRemoveRow(pos);
    if (!m_viewIsAll) m_view.erase(m_view.begin() + pos);
    all.erase(all.begin() + qsizetype(ai));
    if (keep) {
        if (row->status == RowStatus::Unmodified) row->orig() = rowData(*row);
        row->status = RowStatus::Deleted;
        m_deleted.push_back(row);
    } else {
        dropRow(row);
    }
    ++m_dataGen;
    Q_EMIT rowRemoved(pos);
    m_cur = viewCount() == 0 ? -1 : std::min(pos, int(viewCount()) - 1);
    m_eof = viewCount() == 0;
    m_bof = viewCount() == 0;
    Q_EMIT currentRowChanged(m_cur);
    if (afterScroll) afterScroll(*this);
    notifyDetails();
}

// ---------------------------------------------------------------- cached updates

bool Dataset::updatesPending() const
{
    if (!m_deleted.empty()) return true;
    // A new row stands in the list with status Inserted from the start. It is left out of the scan
    // and counts only when something was entered in it, through the last line.
    const Row *unposted = m_state == Insert ? m_editRow : nullptr;
    for (size_t i = 0; i < allCount(); ++i) {
        const Row *r = allAt(i);
        if (r->status != RowStatus::Unmodified && r != unposted) return true;
    }
    return isEditing() && m_modified;
}

void Dataset::applyUpdates(int kinds)
{
    // This writes to the server but leaves the rows and their statuses alone. Values that come
    // back wait in m_staged until commitUpdates(), so after a failure or a rollback by the caller
    // the changes are still pending and can be applied again.
    if (!m_cached) return;
    checkBrowse();
    m_staged.clear();
    // Refuse before writing anything when a needed statement is missing.
    if ((kinds & ApplyDeletes) && !m_deleted.empty() && m_deleteSql.trimmed().isEmpty())
        throw DbError(QStringLiteral("Kayıt silinemez: silme cümlesi tanımlı değil."));
    if (kinds & ApplyChanges)
        for (size_t i = 0; i < allCount(); ++i)
            if (const Row *r = allAt(i); r->status != RowStatus::Unmodified && statementFor(r->status).trimmed().isEmpty())
                throw DbError(r->status == RowStatus::Inserted
                                  ? QStringLiteral("Kayıt eklenemez: ekleme cümlesi tanımlı değil.")
                                  : QStringLiteral("Kayıt değiştirilemez: güncelleme cümlesi tanımlı değil."));
    std::vector<Staged> staged;
    // Deletes go first, so a unique key freed by a deleted row can be used again by a new or
    // changed one in the same run.
    if (kinds & ApplyDeletes)
        for (const Row *r : m_deleted) {
            try {
                runUpdate(m_deleteSql, r->orig(), r->orig(), true, true);
            } catch (const DbError &raw) {
                throw UserDbError(raw, this, DbAction::Delete);
            }
        }
    if (kinds & ApplyChanges) {
        for (size_t i = 0; i < allCount(); ++i) {
            const Row *r = allAt(i);
            if (r->status == RowStatus::Unmodified) continue;
            const bool ins = r->status == RowStatus::Inserted;
            const QVector<QVariant> old = ins ? QVector<QVariant>() : r->orig();
            QVector<QVariant> values = r->v();
            PgResult res;
            try {
                res = runUpdate(ins ? m_insertSql : m_modifySql, values, old, true, !ins);
            } catch (const DbError &raw) {
                throw UserDbError(raw, this);
            }
            const bool returned = res.rowCount() > 0 && res.columnCount() > 0;
            mergeColumns(res, values);
            bool refreshed = false;
            if (!m_refreshSql.trimmed().isEmpty()) {
                mergeColumns(runUpdate(m_refreshSql, values, old, false), values);
                refreshed = true;
            }
            // Rows for which the server returned nothing are already right and need no staging.
            if (returned || refreshed) {
                // Staged under the row's number instead of its position, which may change before
                // the commit.
                Staged s{r->seq, {}};
                for (const auto &f : m_fields)
                    if (f->m_kind == FieldKind::Data) s.values.insert(f->m_name, values[f->m_index]);
                staged.push_back(std::move(s));
            }
        }
    }
    // Set only when all statements have run; if one throws, nothing is staged.
    m_staged = std::move(staged);
}

void Dataset::commitUpdates()
{
    checkBrowse();
    for (const Staged &s : m_staged)
        for (size_t i = 0; i < allCount(); ++i)
            if (Row *r = allAt(i); r->seq == s.seq) {
                // A staged row was posted before, and post() made it hold its own values, so v()
                // can be indexed by field here. For a row still marked `fetched` it would hold
                // slots instead.
                for (auto it = s.values.cbegin(); it != s.values.cend(); ++it)
                    if (const Field *f = findField(it.key())) r->v()[f->m_index] = it.value();
                calcRow(*r);
            }
    m_staged.clear();
    // Until this point cancelUpdates() could still restore the deleted rows; now they are given up
    // for good.
    for (Row *r : m_deleted) dropRow(r);
    m_deleted.clear();
    for (size_t i = 0; i < allCount(); ++i) {
        Row *r = allAt(i);
        r->status = RowStatus::Unmodified;
        if (r->x) r->x->orig.clear();
    }
    ++m_dataGen;
    // Any of the rows may have changed, so no single row is named.
    Q_EMIT rowChanged(-1);
    // While changes were pending, masterMoved() did not follow the master. If the master has moved
    // since, the rows are fetched anew here.
    masterMoved();
}

void Dataset::cancelUpdates()
{
    if (isEditing()) cancel();
    Q_EMIT aboutToReset();
    m_staged.clear();
    std::vector<Row *> kept, dropped;
    kept.reserve(allCount() + m_deleted.size());
    for (size_t i = 0; i < allCount(); ++i) {
        Row *r = allAt(i);
        if (r->status == RowStatus::Inserted) {
            dropped.push_back(r);
            continue;
        }
        if (r->status == RowStatus::Modified) {
            // orig() holds a value for every field, so the row no longer needs the store and
            // `fetched` is cleared with it.
            r->v() = r->orig();
            r->fetched = false;
        }
        kept.push_back(r);
    }
    for (Row *r : m_deleted) {
        r->v() = r->orig();
        r->fetched = false;
        kept.push_back(r);
    }
    m_deleted.clear();
    // The numbers follow the order of loading and then of adding, so a restored row returns to its
    // old place, and rows added after the load come behind the fetched ones.
    std::sort(kept.begin(), kept.end(), [](const Row *a, const Row *b) { return a->seq < b->seq; });
    for (Row *r : kept) {
        r->status = RowStatus::Unmodified;
        if (r->x) r->x->orig.clear();
        calcRow(*r);
    }
    for (Row *r : dropped) dropRow(r);
    // Back to the fetched rows in load order: m_all need not be stored.
    bool loadedOrder = kept.size() == m_loadedCount;
    for (size_t i = 0; loadedOrder && i < kept.size(); ++i) loadedOrder = kept[i] == &m_loaded[i];
    if (loadedOrder) {
        std::vector<Row *>().swap(m_all);
        m_allIsLoaded = true;
    } else {
        m_all = std::move(kept);
        m_allIsLoaded = false;
    }
    rebuildView();
    // The cursor keeps its number as far as the rows allow, although another record may stand
    // there now.
    m_cur = viewCount() == 0 ? -1 : std::clamp(m_cur, 0, int(viewCount()) - 1);
    m_bof = m_cur <= 0;
    m_eof = viewCount() == 0;
    Q_EMIT resetDone();
    Q_EMIT currentRowChanged(m_cur);
    if (afterScroll) afterScroll(*this);
    notifyDetails();
    masterMoved();
}

// ---------------------------------------------------------------- search and filter

bool Dataset::locate(const QString &fields, const QVariant &values, LocateOptions options)
{
    checkBrowse();
    QVector<int> idx;
    // field() throws for an unknown name, so a misspelt key field is reported and not taken for a
    // search without a hit.
    for (const QString &n : fields.split(u';', Qt::SkipEmptyParts)) idx << field(n.trimmed()).m_index;
    QVariantList want;
    // Several fields expect a list with one value each, such as "ID;LINE" with 5 and 2. A single
    // value counts as a list of one, and a list shorter than the fields finds nothing.
    if (idx.size() > 1 && values.typeId() == QMetaType::QVariantList) want = values.toList();
    else want << values;
    if (want.size() < idx.size()) return false;
    // Rows are tested from the top, so the first match wins; rows hidden by the filter are not
    // looked at. Without a match the cursor stays where it is.
    for (int r = 0; r < int(viewCount()); ++r) {
        const Row &row = *viewAt(size_t(r));
        bool all = true;
        for (int k = 0; k < idx.size() && all; ++k) all = valuesMatch(cell(row, idx[k]), want[k], options);
        if (all) {
            setCurrent(r);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

QVariant Dataset::lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultField) const
{
    const Field &result = field(resultField);
    QVector<int> idx;
    for (const QString &n : keyFields.split(u';', Qt::SkipEmptyParts)) idx << field(n.trimmed()).m_index;
    QVariantList want;
    if (idx.size() > 1 && keyValues.typeId() == QMetaType::QVariantList) want = keyValues.toList();
    else want << keyValues;
    // Indexes hold row numbers of the view and are wrong as soon as rows change, so all of them
    // are dropped when the counter has moved on. They are rebuilt one by one when next asked for.
    if (m_lookupGen != m_dataGen) {
        m_lookupIndex.clear();
        m_lookupGen = m_dataGen;
    }
    // One index is kept per key text, so the same fields named in another order get an index of
    // their own.
    const QString indexName = keyFields.toUpper();
    auto it = m_lookupIndex.find(indexName);
    if (it == m_lookupIndex.end()) {
        QHash<QString, int> index;
        index.reserve(int(viewCount()));
        for (int r = int(viewCount()) - 1; r >= 0; --r) {   // the first row of a key wins
            const Row &row = *viewAt(size_t(r));
            if (idx.size() == 1) {
                index.insert(keyText(cell(row, idx[0])), r);
                continue;
            }
            QString key;
            // The mark after each part keeps keys apart that would run together: "1" and "23"
            // against "12" and "3". The search key below must be built the same way.
            for (int k : idx) key += keyText(cell(row, k)) + u'\x1f';
            index.insert(key, r);
        }
        it = m_lookupIndex.insert(indexName, index);
    }
    QString key;
    if (idx.size() == 1) key = keyText(want.value(0));
    else
        for (int k = 0; k < idx.size(); ++k) key += keyText(want.value(k)) + u'\x1f';
    const auto hit = it->constFind(key);
    if (hit == it->cend()) return typedNull(result);
    // Lookups read the rows as posted. Values typed into the row under edit are not found until
    // post() has stored them.
    return cell(*viewAt(size_t(*hit)), result.m_index);
}

void Dataset::setFilter(Predicate predicate)
{
    // The row being edited is settled under the old filter, as the new one may hide it.
    if (isActive()) checkBrowse();
    m_filter = std::move(predicate);
    if (!isActive()) return;
    Q_EMIT aboutToReset();
    try {
        rebuildView();
    } catch (...) {
        // A predicate that throws is removed and all rows are shown again, so the dataset stays
        // usable and the next rebuild does not fail in the same way.
        m_filter = {};
        rebuildView();
        Q_EMIT resetDone();
        throw;
    }
    m_cur = viewCount() == 0 ? -1 : 0;
    m_bof = true;
    m_eof = viewCount() == 0;
    Q_EMIT resetDone();
    Q_EMIT currentRowChanged(m_cur);
    if (afterScroll) afterScroll(*this);
    notifyDetails();
}

Dataset::Predicate Dataset::fieldEquals(const QString &fieldName, const QVariant &value)
{
    // The field is found by name on the dataset that runs the filter, so one predicate can serve
    // several datasets. During the test passesFilter() makes value() read the row under test; an
    // unknown name throws.
    return [fieldName, value](const Dataset &ds) { return valuesMatch(ds.field(fieldName).value(), value, {}); };
}

Dataset::Predicate Dataset::fieldIn(const QString &fieldName, const QVariantList &values)
{
    return [fieldName, values](const Dataset &ds) {
        // An empty list matches no row, and a null in the list matches rows where the field is
        // null.
        const QVariant v = ds.field(fieldName).value();
        for (const QVariant &w : values)
            if (valuesMatch(v, w, {})) return true;
        return false;
    };
}

Dataset::Predicate Dataset::allOf(QList<Predicate> predicates)
{
    // Predicates that are not set are passed over, so an empty list lets every row through.
    return [predicates](const Dataset &ds) {
        for (const auto &p : predicates)
            if (p && !p(ds)) return false;
        return true;
    };
}

Dataset::Predicate Dataset::anyOf(QList<Predicate> predicates)
{
    return [predicates](const Dataset &ds) {
        for (const auto &p : predicates)
            if (p && p(ds)) return true;
        // Without any predicates all rows pass, as with allOf(); otherwise nothing has matched by
        // now and the row is refused.
        return predicates.isEmpty();
    };
}

// ---------------------------------------------------------------- master-detail

void Dataset::setMaster(Dataset *master)
{
    if (m_master) m_master->m_details.removeAll(QPointer<Dataset>(this));
    m_master = master;
    if (master) master->m_details.push_back(this);
    // The master's present values are taken as the starting point. Setting a master does not
    // reopen an open dataset; a later change of these values does.
    m_lastMasterParams = masterParams();
}

void Dataset::notifyDetails()
{
    // The loop runs over a copy, because a detail that reopens calls handlers which may add or
    // remove details. A detail deleted meanwhile shows as null in its QPointer.
    const auto details = m_details;
    for (const auto &d : details)
        if (d) d->masterMoved();
}

void Dataset::masterMoved()
{
    if (!isActive()) return;
    // Only values the statement asks for are compared, so moves between master rows that agree in
    // them cost no query, and a statement without such parameters is never run again from here.
    const QVariantMap p = masterParams();
    bool same = p.size() == m_lastMasterParams.size();
    for (auto it = p.cbegin(); same && it != p.cend(); ++it) {
        const QVariant o = m_lastMasterParams.value(it.key());
        // Compared as text, so a value that only changed its type, 5 to 5.0 for instance, counts
        // as the same. Nulls are compared apart from the text.
        same = o.isNull() == it.value().isNull() && (o.isNull() || keyText(o) == keyText(it.value()));
    }
    if (same) return;
    // Pending cached changes belong to the rows on show: the detail follows its master once
    // they are applied or cancelled, so a move never drops them.
    if (m_cached && updatesPending()) return;
    // An edit in the detail is posted before its rows are replaced. If that fails, the exception
    // leaves the old rows in place.
    checkBrowse();
    close();
    open();
}
