#pragma once
// Turkish text and date conversions, the e-mail syntax check, the password generator and a
// few value helpers shared by the forms.

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// Upper case by Turkish rules: i -> İ, ı -> I, ç ğ ö ş ü -> Ç Ğ Ö Ş Ü, other a-z -> A-Z;
// every other character unchanged.
QString TurkishUpperCase(const QString &text);
// The reverse: I -> ı, İ -> i, Ç Ğ Ö Ş Ü -> ç ğ ö ş ü, other A-Z -> a-z; others unchanged.
QString TurkishLowerCase(const QString &text);
// Ç C, Ö O, Ü U, Ğ G, İ I, Ş S, ç c, ö o, ü u, ğ g, ı i, ş s; others unchanged.
QChar TurkishCharToAscii(QChar c);
QString TurkishToAscii(const QString &text);
// A login name from a person's name: A-Z lower-cased, blank and "." become ".",
// Ç c, Ö o, Ü u, Ğ g, İ i, Ş s; others unchanged.
QString LoginNameFromText(const QString &text);

// 1..12 for a whole number in that range (0 for other numbers), else the month whose long or
// short name in the current locale equals the text (exactly or after TurkishUpperCase of
// both); 0 when none.
int MonthNumber(const QString &text);
// "(ccc)": a code starting with "0" gives its characters 2 to 4; padded with blanks to 3.
QString CodeInParens(const QString &code);
// The digits before the first "-", at most 10.
QString DigitsOnly(const QString &text);
// prefix + the rounded number right-aligned in `width`, the pad character in place of the
// leading blanks (before a minus sign too); a wider number is not cut. Throws DbError for a
// value that is not a finite number. Halves round away from zero unless `rounding` asks for
// the nearest even number (the claim files to the manufacturer).
enum class NumberRounding { HalfAwayFromZero, HalfToEven };
// The value rounded to `decimals` places with halves to the even neighbour (2.5 -> 2,
// 0.125 -> 0.12), whatever the floating-point rounding mode. A half is taken as written: the
// value is first brought to the nearest millionth of its last place, so 0.125 stays a half.
double RoundHalfEven(double value, int decimals = 0);
QString PadNumber(const QString &prefix, int width, QChar pad, double number,
                  NumberRounding rounding = NumberRounding::HalfAwayFromZero);
// "yyyyMMdd".
QString DateToYMD(const QDate &date);
// The date 20YY-MM-DD of a "YYMMDD" text; an invalid date when the text is not one.
QDate YYMMDDToDate(const QString &text);
// First and last day of the month.
QPair<QDate, QDate> MonthBounds(int year, int month);
// Fills the list with the trimmed pieces of text + separator between separators, empty
// pieces included (an empty text gives one empty piece).
void SplitText(QStringList &list, const QString &text, const QString &separator);
// Trimmed text; a non-empty trimmed item follows, after the trimmed separator when the text
// is not empty.
QString AppendWithSeparator(const QString &text, const QString &separator, const QString &item);
// Adds "label from..to suffix" (range; "*" for an empty bound) or "label from suffix" to a
// criteria caption; unchanged when from and to are both empty.
QString AppendFilterText(const QString &text, const QString &from, const QString &to, const QString &separator,
                         const QString &suffix, const QString &label, bool range);
// 1 "OM", 2 "OB", otherwise empty.
QString OrgTypeCode(int orgType);

// Syntax check of an e-mail address (local part of atoms or quoted strings, a domain of
// letter-led labels with at least one dot).
bool IsValidEmail(const QString &text);
// A new password of 8 characters (whatever length is asked): three lower-case letters,
// three upper-case letters and two digits at random positions, without l, I and O.
// Drawn from the system's cryptographic random source.
QString GeneratePassword(int length = 8);

inline QVariant IfThenValue(bool flag, const QVariant &a, const QVariant &b) { return flag ? a : b; }
inline QVariant IfEmptyValue(const QVariant &v, const QVariant &fallback)
{
    return v.toString().isEmpty() ? fallback : v;
}
inline int BoolToInt(bool b) { return b ? 1 : 0; }
inline bool IntToBool(int i) { return i != 0; }
