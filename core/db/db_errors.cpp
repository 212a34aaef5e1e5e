/*
 * Turns database errors into messages a user can read and checks field values against their
 * declared limits. translate() picks the text by SQLSTATE, taking field labels and values from the
 * dataset where it can, and hands the states it does not treat itself to statementText(); an empty
 * text means that there is nothing better than the server's own words. fieldProblem() serves both
 * sides: CheckFieldValues() throws its message, and translate() uses it to find the field behind a
 * length or range error. Apart from that, a short list of recent server errors is kept under a
 * mutex.
 */
#include "core/db/db_errors.h"

#include "core/db/dataset.h"

#include <QMutex>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

constexpr unsigned int kInt2 = 21, kInt4 = 23, kInt8 = 20, kNumeric = 1700;

// Guards s_recent, which is shared by the whole process; both functions that touch the list take
// it.
QMutex s_recentLock;
QStringList s_recent;
constexpr int kRecentKept = 20;

// The field of `ds` for a server column name, or nullptr.
const Field *fieldOf(const Dataset *ds, const QString &column)
{
    return ds && !column.isEmpty() ? ds->findField(column.trimmed()) : nullptr;
}

// Falls back to the column name in capitals when there is no dataset or it has no such field, so a
// message still names something.
QString labelOf(const Dataset *ds, const QString &column)
{
    if (const Field *f = fieldOf(ds, column)) return f->displayLabel();
    return column.trimmed().toUpper();
}

QString labelsOf(const Dataset *ds, const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns) out << labelOf(ds, c);
    return out.join(QStringLiteral(", "));
}

// "Key (a, b)=(1, x) already exists." -> columns and values.
struct KeyDetail {
    QStringList columns;
    // Kept as one text, because a value may itself hold a comma and could not be split reliably.
    QString values;
    bool ok = false;
};

KeyDetail parseKeyDetail(const QString &detail)
{
    // The column group stops at the first ")=(", while the value group runs to the last ") ". A
    // value with a bracket thus stays whole: "Key (name)=(A) B) already exists." gives "A) B".
    static const QRegularExpression re(QStringLiteral("^Key \\((.+?)\\)=\\((.*)\\) "));
    const QRegularExpressionMatch m = re.match(detail);
    KeyDetail k;
    if (!m.hasMatch()) return k;
    for (const QString &c : m.captured(1).split(QLatin1Char(','))) k.columns << c.trimmed();
    k.values = m.captured(2);
    k.ok = true;
    return k;
}

QString numberText(double v, int decimals)
{
    // Format 'f' keeps large limits out of exponent form, and the point becomes a decimal comma:
    // 9999.99 is shown as 9999,99.
    return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The allowed range of a number field; false when the field has none to check.
bool rangeOf(const Field &f, double &lo, double &hi, int &decimals)
{
    decimals = 0;
    switch (f.typeOid()) {
    case kInt2: lo = -32768; hi = 32767; return true;
    case kInt4: lo = std::numeric_limits<int>::min(); hi = std::numeric_limits<int>::max(); return true;
    case kInt8: return false;   // held in a 64-bit value already
    case kNumeric: {
        // A modifier below 4 means that numeric was declared without a precision, so there is no
        // limit to check.
        if (f.typeModifier() < 4) return false;
        // The modifier is 4 plus the precision in the high 16 bits and the scale in the low ones.
        // For numeric(6,2) it is 393222; less 4, the high part is 6 and the low part 2, so hi =
        // 10^4 - 10^-2 = 9999.99.
        const int mod = f.typeModifier() - 4;
        const int precision = (mod >> 16) & 0xffff, scale = mod & 0xffff;
        if (precision <= 0 || scale > precision) return false;
        decimals = scale;
        hi = std::pow(10.0, precision - scale) - std::pow(10.0, -scale);
        lo = -hi;
        return true;
    }
    default: return false;
    }
}

QString rangeMessage(const Field &f, double lo, double hi, int decimals)
{
    return QStringLiteral("'%1' alanı %2 ile %3 arasında olmalıdır.")
        .arg(f.displayLabel(), numberText(lo, decimals), numberText(hi, decimals));
}

// The message for the first field whose value breaks its length or range; empty when none.
QString fieldProblem(const Field &f)
{
    // Only data fields are checked, and a null passes, since neither length nor range applies to
    // it.
    if (f.kind() != FieldKind::Data) return {};
    const QVariant v = f.value();
    if (v.isNull()) return {};
    const int max = f.maxLength();
    if (max > 0 && v.typeId() == QMetaType::QString && v.toString().size() > max)
        return QStringLiteral("'%1' alanı en çok %2 karakter olabilir.").arg(f.displayLabel()).arg(max);
    double lo = 0, hi = 0;
    int decimals = 0;
    if (rangeOf(f, lo, hi, decimals)) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // numeric(p,s) rounds to s decimals before it checks the range.
        const double rounded = decimals > 0 ? std::round(d * std::pow(10.0, decimals)) / std::pow(10.0, decimals) : d;
        if (ok && (rounded < lo || rounded > hi)) return rangeMessage(f, lo, hi, decimals);
    }
    return {};
}

// The first field of `ds` that breaks a limit of the kind the server reported.
QString problemOfKind(const Dataset *ds, bool texts)
{
    if (!ds || !ds->isEditing()) return {};
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const Field &f = ds->fieldAt(i);
        const bool isText = f.type() == QMetaType::QString;
        if (isText != texts) continue;
        const QString p = fieldProblem(f);
        if (!p.isEmpty()) return p;
    }
    return {};
}

// A check rule's column: the server names none, but rules are named after their column
// ("tablo_kolon_check"); the longest field name inside the rule's name is taken.
QString checkColumn(const Dataset *ds, const DbError &e)
{
    if (!e.column().isEmpty()) return e.column();
    if (!ds) return {};
    // Field names are compared as they stand with the capitalised rule name, so they match when
    // they are in capitals. ORDERS_UNIT_PRICE_CHECK contains both _PRICE_ and _UNIT_PRICE_; the
    // longer name wins and UNIT_PRICE is reported.
    const QString rule = e.constraint().toUpper();
    QString best;
    for (const QString &n : ds->fieldNames())
        if (n.size() > best.size() && rule.contains(QStringLiteral("_") + n + QStringLiteral("_"))) best = n;
    return best;
}

// The first name the server's text puts in double quotes ("relation \"x\" does not exist").
QString quotedName(const QString &server)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    return quoted.match(server).captured(1);
}

// Refusals and failures of a statement as such (rights, read-only sessions, time limits,
// statement text): what the user-defined reports and the tools that run a typed statement meet.
QString statementText(const QString &state, const QString &server)
{
    const QString name = quotedName(server);
    // Chooses between two wordings, since the server's text does not always quote a name.
    const auto named = [&](const QString &withName, const QString &without) {
        return name.isEmpty() ? without : withName.arg(name);
    };
    if (state == QLatin1String("25006"))
        return QStringLiteral("Bu bağlantı yalnız okuyabilir: veri değiştiren komutlar çalıştırılamaz.");
    if (state == QLatin1String("42501")) {
        // The server's check of a module right refuses with the form's own text.
        if (server.startsWith(QLatin1String("Yetkiniz yok"))) return server;
        // "permission denied for table orders" gives "orders"; a refusal worded otherwise captures
        // nothing and gets the general text.
        static const QRegularExpression object(QStringLiteral("permission denied for \\w+ (\\S+)"));
        const QString target = object.match(server).captured(1);
        if (!target.isEmpty()) return QStringLiteral("'%1' için veritabanı yetkiniz yok.").arg(target);
        return QStringLiteral("Bu işlem için veritabanı yetkiniz yok.");
    }
    // A timeout and a cancelled query share this state, and only the wording of the server's text
    // tells them apart.
    if (state == QLatin1String("57014")) {
        if (server.contains(QLatin1String("statement timeout")))
            return QStringLiteral("Sorgu süre sınırını aştığı için durduruldu.");
        return QStringLiteral("Sorgu iptal edildi.");
    }
    if (state == QLatin1String("42601")) {
        // Several statements in one go are reported under the syntax error state too, so this is
        // tested before the general wording.
        if (server.contains(QLatin1String("multiple commands")))
            return QStringLiteral("Bir seferde yalnız bir SQL cümlesi çalıştırılabilir.");
        return named(QStringLiteral("SQL cümlesinde yazım hatası: \"%1\" yakınında."),
                     QStringLiteral("SQL cümlesinde yazım hatası var."));
    }
    if (state == QLatin1String("42P01"))
        return named(QStringLiteral("\"%1\" tablosu bulunamadı."), QStringLiteral("Tablo bulunamadı."));
    if (state == QLatin1String("42703"))
        return named(QStringLiteral("\"%1\" alanı bulunamadı."), QStringLiteral("Alan bulunamadı."));
    if (state == QLatin1String("42883"))
        return QStringLiteral("Tanımlı olmayan bir fonksiyon ya da işleç kullanılmış.");
    if (state == QLatin1String("22012")) return QStringLiteral("Sıfıra bölme hatası.");
    if (state == QLatin1String("53200"))
        return QStringLiteral("Sorgu sunucunun bellek sınırlarını aştı.");
    // Empty tells UserDbError() to leave the error as it came.
    return {};
}

// `ds` may be null; labels then come from the column names and the searches through fields find
// nothing. Each state goes from the most exact message to a general one as details are missing.
QString translate(const DbError &e, const Dataset *ds, DbAction action)
{
    const QString state = e.sqlState();
    const QString server = e.serverText();
    if (state == QLatin1String("23502")) {   // not-null
        if (e.column().isEmpty()) return QStringLiteral("Zorunlu bir alan boş bırakılmış.");
        return QStringLiteral("'%1' alanı boş bırakılamaz.").arg(labelOf(ds, e.column()));
    }
    if (state == QLatin1String("23505")) {   // unique
        const KeyDetail k = parseKeyDetail(e.detail());
        if (!k.ok) return QStringLiteral("Aynı anahtarla bir kayıt zaten var.");
        return QStringLiteral("'%1' alanı '%2' olan bir kayıt zaten var.").arg(labelsOf(ds, k.columns), k.values);
    }
    if (state == QLatin1String("23503")) {   // foreign key
        const KeyDetail k = parseKeyDetail(e.detail());
        // One state covers both directions: a row that others still point to, and a value that
        // points to nothing. The server's wording separates them, and a delete is treated as the
        // first case even without that wording.
        const bool inUse = e.detail().contains(QStringLiteral("still referenced"))
                           || server.startsWith(QStringLiteral("update or delete on table"));
        if (inUse || action == DbAction::Delete) {
            if (action == DbAction::Delete) return QStringLiteral("Bu Kayıt Kullanılmış. Silinemez!");
            return QStringLiteral("Bu kayıt başka kayıtlarda kullanılıyor; anahtarı değiştirilemez.");
        }
        if (!k.ok) return QStringLiteral("Girilen bir değerin karşılığı tanımlı değil.");
        return QStringLiteral("'%1' alanındaki '%2' değeri tanımlı değil.").arg(labelsOf(ds, k.columns), k.values);
    }
    if (state == QLatin1String("22001")) {   // value too long
        // First each text field is measured against its own declared limit. Only if none exceeds
        // it is the limit taken from the server's text: "character varying(20)" gives 20, and the
        // first data field with a longer text is named.
        const QString p = problemOfKind(ds, true);
        if (!p.isEmpty()) return p;
        static const QRegularExpression len(QStringLiteral("\\((\\d+)\\)"));
        const QRegularExpressionMatch m = len.match(server);
        if (!m.hasMatch()) return QStringLiteral("Girilen bir değer çok uzun.");
        // The server names the limit, not the column: the text longer than it is the culprit.
        const int limit = m.captured(1).toInt();
        if (ds && ds->isEditing())
            for (int i = 0; i < ds->fieldCount(); ++i) {
                const Field &f = ds->fieldAt(i);
                if (f.kind() == FieldKind::Data && f.type() == QMetaType::QString && f.asString().size() > limit)
                    return QStringLiteral("'%1' alanı en çok %2 karakter olabilir.").arg(f.displayLabel()).arg(limit);
            }
        return QStringLiteral("Girilen bir değer çok uzun: en çok %1 karakter olabilir.").arg(limit);
    }
    if (state == QLatin1String("22003")) {   // numeric out of range
        const QString p = problemOfKind(ds, false);
        if (!p.isEmpty()) return p;
        return QStringLiteral("Girilen bir sayı izin verilen sınırların dışında.");
    }
    if (state == QLatin1String("23514")) {   // check rule
        const QString column = checkColumn(ds, e);
        if (column.isEmpty()) return QStringLiteral("Girilen değerler kayıt kurallarına uymuyor.");
        return QStringLiteral("'%1' alanının değeri geçerli değil.").arg(labelOf(ds, column));
    }
    // These states concern a value that could not be read as its type, and no field is named for
    // them.
    if (state == QLatin1String("22P02") || state == QLatin1String("22007") || state == QLatin1String("22008"))
        return QStringLiteral("Girilen değerlerden biri geçerli değil.");
    return statementText(state, server);
}

}   // namespace

// Only the message changes: state, detail and server diagnostics are copied to the new error, so
// callers can still branch on the state or log the original text. With no translation, the error
// goes back unchanged.
DbError UserDbError(const DbError &error, const Dataset *dataset, DbAction action)
{
    const QString text = translate(error, dataset, action);
    if (text.isEmpty()) return error;
    DbError out(text, error.sqlState(), error.detail());
    out.setServerDiagnostics(error.serverText(), error.table(), error.column(), error.constraint());
    return out;
}

// Builds a line such as "23505: text (detail)", leaving out the parts that are empty. The line is
// put together before the lock is taken, so the lock covers only the list. At the 21st entry the
// oldest is dropped.
void NoteServerError(const DbError &error)
{
    QString line = error.serverText();
    if (!error.sqlState().isEmpty()) line = error.sqlState() + QStringLiteral(": ") + line;
    if (!error.detail().isEmpty()) line += QStringLiteral(" (") + error.detail() + QLatin1Char(')');
    QMutexLocker lock(&s_recentLock);
    s_recent << line;
    while (s_recent.size() > kRecentKept) s_recent.removeFirst();
}

// Returns a copy made under the lock, oldest first, so later errors do not change what the caller
// holds.
QStringList RecentServerErrors()
{
    QMutexLocker lock(&s_recentLock);
    return s_recent;
}

// Stops at the first field in field order that breaks a limit and throws its message as a DbError
// with no SQLSTATE passed; returning normally means that no field did.
void CheckFieldValues(const Dataset &dataset)
{
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        const QString p = fieldProblem(dataset.fieldAt(i));
        if (!p.isEmpty()) throw DbError(p);
    }
}
