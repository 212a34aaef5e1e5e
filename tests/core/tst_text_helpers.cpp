// Turkish casing and conversions, the e-mail check, the password generator, small text helpers.
#include "core/db/pg_connection.h"
#include "core/text/text_helpers.h"
#include "tests/support/test_main.h"

#include <QLocale>
#include <QSet>
#include <cmath>

// Checks text, number, date, e-mail and password helpers against fixed expected values. Qt Test
// runs each slot ending in _data first and then calls the slot of the same name without that
// ending once per row, where QFETCH reads the columns by name, so the names and types must agree
// on both sides. The remaining slots call the helpers directly. The class has no members, so slots
// do not depend on each other's results. The default locale is process-wide state and is changed
// only around the month name lookup.
class TstTextHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void turkishCase_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        // Dotted i pairs with İ, and in the next row dotless ı pairs with I. Each letter has one
        // partner, so turkishCase can check a row in both directions.
        QTest::newRow("istanbul") << QStringLiteral("istanbul") << QStringLiteral("İSTANBUL");
        QTest::newRow("ığdır") << QStringLiteral("ığdır") << QStringLiteral("IĞDIR");
        QTest::newRow("şişli") << QStringLiteral("şişli") << QStringLiteral("ŞİŞLİ");
        QTest::newRow("çömüz") << QStringLiteral("çöğüş") << QStringLiteral("ÇÖĞÜŞ");
        // Digits, hyphen, blank and dot pass through unchanged. The x shows that plain Latin
        // letters missing from the Turkish alphabet are still cased.
        QTest::newRow("digits and signs") << QStringLiteral("34-ab 1.x") << QStringLiteral("34-AB 1.X");
    }
    void turkishCase()
    {
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QCOMPARE(TurkishUpperCase(lower), upper);
        QCOMPARE(TurkishLowerCase(upper), lower);
    }

    void turkishCaseLeavesOtherLettersAlone()
    {
        // Only the Turkish alphabet changes; é, ä and ß stay as they are (unlike QString::toUpper).
        QCOMPARE(TurkishUpperCase(QStringLiteral("éäß")), QStringLiteral("éäß"));
        QCOMPARE(TurkishLowerCase(QStringLiteral("ÉÄ")), QStringLiteral("ÉÄ"));
    }

    void asciiAndLoginNames()
    {
        QCOMPARE(TurkishToAscii(QStringLiteral("ÇÖÜĞİŞ çöüğış x")), QStringLiteral("COUGIS cougis x"));
        // Blanks become dots and an existing dot stays. Capitals lose their marks (Ç to c, İ to i,
        // Ö to o, Ü to u), while letters already small keep theirs, so the ş of Ayşe and the ğ of
        // Çİğdem remain.
        QCOMPARE(LoginNameFromText(QStringLiteral("Ayşe Çİğdem ÖZ.Ünal")), QStringLiteral("ayşe.ciğdem.oz.unal"));
    }

    void monthNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("month");
        QTest::newRow("number") << QStringLiteral("4") << 4;
        // 0 is the answer for "no month": a number outside 1 to 12 gets it, and so does unknown
        // text.
        QTest::newRow("13") << QStringLiteral("13") << 0;
        QTest::newRow("0") << QStringLiteral("0") << 0;
        QTest::newRow("nisan") << QStringLiteral("nisan") << 4;
        QTest::newRow("Ağustos") << QStringLiteral("Ağustos") << 8;
        QTest::newRow("ARALIK") << QStringLiteral("ARALIK") << 12;
        QTest::newRow("short Şub") << QStringLiteral("Şub") << 2;
        QTest::newRow("unknown") << QStringLiteral("xyz") << 0;
    }
    void monthNumber()
    {
        // The names in the table are Turkish, so the default locale is Turkish during the lookup
        // and goes back to C after the comparison.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        QFETCH(QString, text);
        QFETCH(int, month);
        QCOMPARE(MonthNumber(text), month);
        QLocale::setDefault(QLocale::c());
    }

    void smallConversions()
    {
        // The leading zero goes first, then the rest is filled with blanks or cut to three places:
        // 012 gives "12 ", and 0123456 gives 123456 and then 123. Cutting before stripping would
        // leave only 12 of the latter.
        QCOMPARE(CodeInParens(QStringLiteral("012")), QStringLiteral("(12 )"));
        QCOMPARE(CodeInParens(QStringLiteral("7")), QStringLiteral("(7  )"));
        QCOMPARE(CodeInParens(QStringLiteral("0123456")), QStringLiteral("(123)"));
        // The 123 after the hyphens is not taken.
        QCOMPARE(DigitsOnly(QStringLiteral("34-AB-123")), QStringLiteral("34"));
        // Letters between digits are skipped here, and the twelve digits found are cut to the
        // first ten.
        QCOMPARE(DigitsOnly(QStringLiteral("A1B2C3456789012")), QStringLiteral("1234567890"));
        // The width counts the number without its prefix: 42.6 rounds to 43 and is filled to six
        // places behind the F.
        QCOMPARE(PadNumber(QStringLiteral("F"), 6, QLatin1Char('0'), 42.6), QStringLiteral("F000043"));
        // The fill goes in front of the minus sign, which takes up one of the five places.
        QCOMPARE(PadNumber(QString(), 5, QLatin1Char('0'), -5), QStringLiteral("000-5"));
        // The width is a minimum; a longer number is never cut, as that would change its value.
        QCOMPARE(PadNumber(QStringLiteral("N"), 2, QLatin1Char('0'), 12345), QStringLiteral("N12345"));
        // beyond the range of a 64-bit integer the digits are still the number's own
        QCOMPARE(PadNumber(QStringLiteral("N"), 4, QLatin1Char('0'), 1e20), QStringLiteral("N100000000000000000000"));
        // Rounds to zero and must not keep the sign, which would show as 0-0.
        QCOMPARE(PadNumber(QString(), 3, QLatin1Char('0'), -0.4), QStringLiteral("000"));
        // NaN and the infinities have no digits to write, so they must raise an error rather than
        // yield a code.
        for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL})
            QVERIFY_THROWS_EXCEPTION(DbError, PadNumber(QStringLiteral("N"), 4, QLatin1Char('0'), bad));
        QCOMPARE(DateToYMD(QDate(2026, 3, 7)), QStringLiteral("20260307"));
        QCOMPARE(YYMMDDToDate(QStringLiteral("260307")), QDate(2026, 3, 7));
        // Month 13 and day 32 give an invalid date; they do not roll over into the next year.
        QVERIFY(!YYMMDDToDate(QStringLiteral("261332")).isValid());
        // 2024 is a leap year, hence the 29th. The extra parentheses keep the commas of the QPair
        // type from splitting the macro's arguments.
        QCOMPARE(MonthBounds(2024, 2), (QPair<QDate, QDate>(QDate(2024, 2, 1), QDate(2024, 2, 29))));
        QCOMPARE(OrgTypeCode(1), QStringLiteral("OM"));
        QCOMPARE(OrgTypeCode(2), QStringLiteral("OB"));
        QCOMPARE(OrgTypeCode(3), QString());
    }

    void splitAndAppend()
    {
        QStringList l{QStringLiteral("old")};
        // The list is replaced, so "old" disappears. Pieces are trimmed, and the empty one between
        // the two commas keeps its place.
        SplitText(l, QStringLiteral(" a ,, b"), QStringLiteral(","));
        QCOMPARE(l, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
        // Empty text gives one empty piece, not an empty list.
        SplitText(l, QString(), QStringLiteral(","));
        QCOMPARE(l, QStringList{QString()});
        // Both texts and the separator are trimmed; the separator is written only when both sides
        // have text, as the next two checks show.
        QCOMPARE(AppendWithSeparator(QStringLiteral(" a "), QStringLiteral(" , "), QStringLiteral(" b ")), QStringLiteral("a,b"));
        QCOMPARE(AppendWithSeparator(QString(), QStringLiteral(","), QStringLiteral("b")), QStringLiteral("b"));
        QCOMPARE(AppendWithSeparator(QStringLiteral("a"), QStringLiteral(","), QStringLiteral("  ")), QStringLiteral("a"));
        QCOMPARE(AppendFilterText(QStringLiteral("X"), {}, {}, QStringLiteral("; "), {}, QStringLiteral("Bayi:"), true),
                 QStringLiteral("X"));
        // With no upper value the range is open and ends in "..*": X, the separator, the label, A,
        // "..*" and the closing blank.
        QCOMPARE(AppendFilterText(QStringLiteral("X"), QStringLiteral("A"), {}, QStringLiteral("; "), QStringLiteral(" "),
                                  QStringLiteral("Bayi:"), true),
                 QStringLiteral("X; Bayi:A..* "));
        // With the last argument false the second value B is ignored, and an empty start gets no
        // separator.
        QCOMPARE(AppendFilterText(QString(), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("; "), QString(),
                                  QStringLiteral("Kod:"), false),
                 QStringLiteral("Kod:A"));
    }

    void email_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QStringLiteral("ali.veli@norva.com.tr") << true;
        QTest::newRow("signs") << QStringLiteral("a+b_c!#$%&'*=?^`{|}~-x@n-1.com") << true;
        // Turkish letters are accepted before the @ but not in the domain, as the şirket.com row
        // shows.
        QTest::newRow("turkish local part") << QStringLiteral("şükrü@norva.com") << true;
        QTest::newRow("quoted") << QStringLiteral("\"ali veli\"@norva.com") << true;
        // The address itself reads "a\"b"@norva.com: within quotes a backslash lets a quote mark
        // through.
        QTest::newRow("quoted escape") << QStringLiteral("\"a\\\"b\"@norva.com") << true;
        QTest::newRow("hyphens") << QStringLiteral("a@b--c.de") << true;
        QTest::newRow("no dot in domain") << QStringLiteral("ali@localhost") << false;
        // A domain label may contain digits, as n-1 above does, but may not start with one.
        QTest::newRow("label starts with digit") << QStringLiteral("ali@1norva.com") << false;
        QTest::newRow("second label digit") << QStringLiteral("ali@norva.1com") << false;
        QTest::newRow("ends with dot") << QStringLiteral("ali@norva.com.") << false;
        QTest::newRow("label ends with hyphen") << QStringLiteral("ali@norva-.com") << false;
        QTest::newRow("trailing hyphen") << QStringLiteral("ali@norva.com-") << false;
        QTest::newRow("no at") << QStringLiteral("ali.norva.com") << false;
        QTest::newRow("two ats") << QStringLiteral("a@b@c.com") << false;
        QTest::newRow("double dot local") << QStringLiteral("a..b@c.com") << false;
        QTest::newRow("leading dot") << QStringLiteral(".a@c.com") << false;
        QTest::newRow("blank") << QStringLiteral("a b@c.com") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("turkish domain") << QStringLiteral("a@şirket.com") << false;
        // Quotes allow a blank but not a carriage return.
        QTest::newRow("CR in quotes") << QStringLiteral("\"a\rb\"@c.com") << false;
        QTest::newRow("outside code page") << QStringLiteral("a\u4E00@c.com") << false;
    }
    void email()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEmail(address), valid);
    }

    // Halves to the even neighbour at any number of places, a decimal half taken as written
    // (the cost sheet's whole amounts, the claim estimate's cents, the training grades).
    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        QTest::newRow("100.5") << 100.5 << 0 << 100.0;
        QTest::newRow("101.5") << 101.5 << 0 << 102.0;
        QTest::newRow("50.5") << 50.5 << 0 << 50.0;
        QTest::newRow("151") << 151.0 << 0 << 151.0;
        QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
        QTest::newRow("-3.5") << -3.5 << 0 << -4.0;
        QTest::newRow("70.5 grade") << 70.5 << 0 << 70.0;
        QTest::newRow("70.6") << 70.6 << 0 << 71.0;
        // 0.125 lies exactly between 0.12 and 0.13, and 2 is the even last digit; 0.375 goes up to
        // 0.38 for the same reason.
        QTest::newRow("0.125 cents") << 0.125 << 2 << 0.12;
        QTest::newRow("0.375 cents") << 0.375 << 2 << 0.38;
        // The nearest double is slightly off 2.005, yet it counts as a half, and 2.00 is the even
        // side.
        QTest::newRow("2.005 a half as written") << 2.005 << 2 << 2.0;
        // Just above the half 1.005, so the even rule does not apply and it goes up.
        QTest::newRow("1.0051 above the half") << 1.0051 << 2 << 1.01;
        QTest::newRow("-0.4 no minus zero") << -0.4 << 0 << 0.0;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, rounded);
        QCOMPARE(RoundHalfEven(value, decimals), rounded);
        // QCOMPARE treats 0.0 and -0.0 as equal, so the sign bit is checked separately: it may be
        // set only where the expected value is below zero.
        QVERIFY(!std::signbit(RoundHalfEven(value, decimals)) || rounded < 0);
    }

    void generatedPasswords()
    {
        QSet<QString> seen;
        for (int i = 0; i < 500; ++i) {
            // Every third call asks for 12 characters and still has to return 8.
            const QString p = GeneratePassword(i % 3 == 0 ? 12 : 8);
            QCOMPARE(p.size(), 8);
            int lower = 0, upper = 0, digit = 0;
            for (const QChar c : p) {
                QVERIFY2(c != QLatin1Char('l') && c != QLatin1Char('I') && c != QLatin1Char('O'), qPrintable(p));
                // isLower and isUpper also accept letters such as ş, so ASCII is checked on its
                // own.
                QVERIFY(c.unicode() < 128);
                if (c.isLower()) ++lower;
                else if (c.isUpper()) ++upper;
                else if (c.isDigit()) ++digit;
                else QFAIL(qPrintable(p));
            }
            // A class loses positions only after 100 draws on taken ones, which practically never happens.
            QVERIFY2(lower == 3 && upper == 3 && digit == 2, qPrintable(p));
            seen.insert(p);
        }
        // Chance repeats are tolerated: up to nine of the 500 may be duplicates.
        QVERIFY(seen.size() > 490);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
VELMORA_TEST_MAIN(TstTextHelpers)
#include "tst_text_helpers.moc"
