/*
 * Small helpers for Turkish text, login names, numbers, dates, lists, filter captions, e-mail
 * addresses and passwords, which keep no state between calls. Letter case is mapped by fixed rules
 * and does not depend on the locale; month names do, as they come from the program's default
 * locale. Unusable input gives zero for a month and an invalid date for a date, whereas number
 * padding throws DbError.
 */
#include "core/text/text_helpers.h"

#include "core/db/pg_connection.h"
#include "core/text/cp1254.h"

#include <QLocale>
#include <QRandomGenerator>
#include <cmath>

QString TurkishUpperCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // Must come before the a to z range, which would turn i into the dotless I.
        if (u == u'i') c = QChar(0x0130);
        else if (u >= u'a' && u <= u'z') c = QChar(char16_t(u - 32));
        else if (u == 0x0131) c = QLatin1Char('I');   // ı
        else if (u == 0x00E7) c = QChar(0x00C7);      // ç
        else if (u == 0x011F) c = QChar(0x011E);      // ğ
        else if (u == 0x00F6) c = QChar(0x00D6);      // ö
        else if (u == 0x015F) c = QChar(0x015E);      // ş
        else if (u == 0x00FC) c = QChar(0x00DC);      // ü
    }
    return out;
}

QString TurkishLowerCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u == u'I') c = QChar(0x0131);
        else if (u >= u'A' && u <= u'Z') c = QChar(char16_t(u + 32));
        else if (u == 0x0130) c = QLatin1Char('i');   // İ
        else if (u == 0x00C7) c = QChar(0x00E7);
        else if (u == 0x011E) c = QChar(0x011F);
        else if (u == 0x00D6) c = QChar(0x00F6);
        else if (u == 0x015E) c = QChar(0x015F);
        else if (u == 0x00DC) c = QChar(0x00FC);
    }
    return out;
}

QChar TurkishCharToAscii(QChar c)
{
    switch (c.unicode()) {
    case 0x00C7: return QLatin1Char('C');
    case 0x00D6: return QLatin1Char('O');
    case 0x00DC: return QLatin1Char('U');
    case 0x011E: return QLatin1Char('G');
    case 0x0130: return QLatin1Char('I');
    case 0x015E: return QLatin1Char('S');
    case 0x00E7: return QLatin1Char('c');
    case 0x00F6: return QLatin1Char('o');
    case 0x00FC: return QLatin1Char('u');
    case 0x011F: return QLatin1Char('g');
    case 0x0131: return QLatin1Char('i');
    case 0x015F: return QLatin1Char('s');
    default: return c;
    }
}

QString TurkishToAscii(const QString &text)
{
    QString out = text;
    for (QChar &c : out) c = TurkishCharToAscii(c);
    return out;
}

QString LoginNameFromText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z') c = QChar(char16_t(u + 32));
        else if (u == u' ' || u == u'.') c = QLatin1Char('.');
        else if (u == 0x00C7) c = QLatin1Char('c');
        else if (u == 0x00D6) c = QLatin1Char('o');
        else if (u == 0x00DC) c = QLatin1Char('u');
        else if (u == 0x011E) c = QLatin1Char('g');
        else if (u == 0x0130) c = QLatin1Char('i');
        else if (u == 0x015E) c = QLatin1Char('s');
    }
    return out;
}

int MonthNumber(const QString &text)
{
    bool isNumber = false;
    const int n = text.toInt(&isNumber);
    if (isNumber) return n >= 1 && n <= 12 ? n : 0;
    const QLocale locale;
    // Comparing in Turkish capitals ignores case but keeps dotted and dotless i apart: "nisan" and
    // "Nisan" both become "NİSAN".
    const QString upper = TurkishUpperCase(text);
    for (int m = 1; m <= 12; ++m) {
        for (const auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
            const QString name = locale.monthName(m, format);
            if (name == text || TurkishUpperCase(name) == upper) return m;
        }
    }
    return 0;
}

QString CodeInParens(const QString &code)
{
    // "0123" gives "(123)" and "7" gives "(7  )". Without a leading zero a longer code is kept
    // whole.
    const QString inner = code.startsWith(QLatin1Char('0')) ? code.mid(1, 3) : code;
    return QLatin1Char('(') + inner.leftJustified(3, QLatin1Char(' ')) + QLatin1Char(')');
}

QString DigitsOnly(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        // Reading stops at a hyphen and, below, after ten digits: "12 34-5" gives "1234".
        if (c == QLatin1Char('-')) break;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
            if (digits.size() == 10) break;
        }
    }
    return digits;
}

double RoundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    const double scale = std::pow(10.0, decimals);
    double s = value * scale;
    // Removes binary noise, or decimal halves would be missed: 1.005 * 100 comes out just below
    // 100.5, is set to 100.5 here and then goes to the even 100. The limit keeps s * 1e6 below
    // 1e15, within the whole numbers a double holds exactly.
    if (std::fabs(s) < 1e9) s = std::round(s * 1e6) / 1e6;
    const double lower = std::floor(s);
    // 2.5 goes to 2 and 3.5 to 4. It works below zero too: floor(-2.5) is -3, which is odd, so the
    // result is -2.
    double r = s - lower == 0.5 ? (std::fmod(lower, 2.0) == 0 ? lower : lower + 1) : std::round(s);
    if (r == 0) r = 0;   // no "-0"
    return r / scale;
}

QString PadNumber(const QString &prefix, int width, QChar pad, double number, NumberRounding rounding)
{
    if (!std::isfinite(number)) throw DbError(QStringLiteral("Geçersiz sayı: numara oluşturulamadı."));
    // The whole number in decimal digits, also beyond the range of a 64-bit integer.
    double whole = rounding == NumberRounding::HalfToEven ? RoundHalfEven(number) : std::round(number);
    if (whole == 0) whole = 0;   // no "-0"
    const QString digits = QString::number(whole, 'f', 0);
    // The width counts the digits, not the prefix: "A", 5, '0' and 42 give "A00042". A number
    // longer than the width is not cut.
    return prefix + digits.rightJustified(width, pad, false);
}

QString DateToYMD(const QDate &date) { return date.toString(QStringLiteral("yyyyMMdd")); }

QDate YYMMDDToDate(const QString &text)
{
    if (text.size() < 6) return {};
    bool okY = false, okM = false, okD = false;
    const int y = text.mid(0, 2).toInt(&okY), m = text.mid(2, 2).toInt(&okM), d = text.mid(4, 2).toInt(&okD);
    if (!okY || !okM || !okD) return {};
    // The century is fixed: "240229" gives 29 February 2024. An impossible day, as in "240231",
    // gives an invalid date.
    return QDate(2000 + y, m, d);
}

QPair<QDate, QDate> MonthBounds(int year, int month)
{
    const QDate first(year, month, 1);
    return {first, first.isValid() ? QDate(year, month, first.daysInMonth()) : QDate()};
}

void SplitText(QStringList &list, const QString &text, const QString &separator)
{
    list.clear();
    if (separator.isEmpty()) {
        list << text.trimmed();
        return;
    }
    // The added separator closes the last piece too, so nothing is left to do after the loop:
    // "a;b" yields a and b, and an empty text yields one empty entry.
    const QString all = text + separator;
    qsizetype from = 0;
    for (qsizetype at = all.indexOf(separator); at >= 0; at = all.indexOf(separator, from)) {
        list << all.mid(from, at - from).trimmed();
        from = at + separator.size();
    }
}

QString AppendWithSeparator(const QString &text, const QString &separator, const QString &item)
{
    QString out = text.trimmed();
    const QString it = item.trimmed();
    if (!it.isEmpty()) {
        // The separator loses its blanks as well: "a", " ; " and "b" give "a;b".
        if (!out.isEmpty()) out += separator.trimmed();
        out += it;
    }
    return out;
}

QString AppendFilterText(const QString &text, const QString &from, const QString &to, const QString &separator,
                         const QString &suffix, const QString &label, bool range)
{
    if (from.isEmpty() && to.isEmpty()) return text;
    QString out = text;
    if (!out.isEmpty()) out += separator;
    out += label;
    // An open end of a range is shown as "*": from "5" without an upper value gives "5..*".
    if (range) {
        out += (from.isEmpty() ? QStringLiteral("*") : from) + QStringLiteral("..") +
               (to.isEmpty() ? QStringLiteral("*") : to) + suffix;
    } else {
        out += from + suffix;
    }
    return out;
}

QString OrgTypeCode(int orgType)
{
    switch (orgType) {
    case 1: return QStringLiteral("OM");
    case 2: return QStringLiteral("OB");
    default: return {};
    }
}

namespace {

bool isAsciiLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
// Characters allowed in the unquoted part before the "@". The upper half of the code page is
// included, so Turkish letters pass there.
bool isAtom(int c)
{
    static const char signs[] = "!#$%&'*+-=?^_`{|}~";
    if (isAsciiLetter(c) || isDigit(c) || (c >= 128 && c <= 255)) return true;
    for (const char *s = signs; *s; ++s)
        if (c == *s) return true;
    return false;
}

} // namespace

bool IsValidEmail(const QString &text)
{
    int state = 0;
    int domainDots = 0;
    for (const QChar ch : text) {
        // Character codes as the Turkish Windows code page numbers them.
        const int c = UnicodeToCp1254(ch.unicode());
        if (c < 0) return false;
        switch (state) {
        case 0:
            if (isAtom(c)) state = 1;
            else if (c == '"') state = 2;
            else return false;
            break;
        case 1:
            if (c == '@') state = 6;
            else if (c == '.') state = 5;
            else if (isAtom(c)) state = 1;
            else return false;
            break;
        case 2:
            if (c == '"') state = 4;
            else if (c == '\\') state = 3;
            else if (c == 13) return false;
            break;
        case 3:
            state = 2;
            break;
        case 4:
            if (c == '@') state = 6;
            else if (c == '.') state = 5;
            else return false;
            break;
        case 5:
            if (isAtom(c)) state = 1;
            else if (c == '"') state = 2;
            else return false;
            break;
        case 6:
            if (isAsciiLetter(c)) state = 7;
            else return false;
            break;
        case 7:
            if (c == '-') state = 8;
            else if (c == '.') {
                state = 6;
                ++domainDots;
            } else if (isAsciiLetter(c) || isDigit(c)) state = 7;
            else return false;
            break;
        case 8:
            if (c == '-') state = 8;
            else if (isAsciiLetter(c) || isDigit(c)) state = 7;
            else return false;
            break;
        }
    }
    // Ending in state 6 would mean a trailing dot or no domain, and 8 a trailing hyphen. "a@b"
    // ends in 7 but fails for lack of a dot.
    return state == 7 && domainDots > 0;
}

QString GeneratePassword(int /*length*/)
{
    constexpr int Length = 8;
    static const QString lower = QStringLiteral("abcdefghijkmnopqrstuvwxyz");
    static const QString upper = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
    static const QString digits = QStringLiteral("0123456789");
    enum Cls { Free, Lower, Upper, Digit };
    Cls slot[Length] = {Free, Free, Free, Free, Free, Free, Free, Free};
    QRandomGenerator *rng = QRandomGenerator::system();

    // The counts must add up to Length (3 + 3 + 2 = 8), so that each position gets a class.
    const struct { Cls cls; int count; } plan[] = {{Lower, 3}, {Upper, 3}, {Digit, 2}};
    for (const auto &p : plan) {
        int taken = 0, misses = 0;
        // The limit on misses bounds the loop. Should a position stay free because of it, the last
        // step fills it with a lower-case letter.
        while (taken < p.count && misses < 100) {
            const int pos = int(rng->bounded(Length));
            if (slot[pos] == Free) {
                slot[pos] = p.cls;
                ++taken;
            } else {
                ++misses;
            }
        }
    }
    QString out;
    for (Cls c : slot) {
        const QString &set = c == Upper ? upper : c == Digit ? digits : lower;
        out += set.at(int(rng->bounded(quint32(set.size()))));
    }
    return out;
}
