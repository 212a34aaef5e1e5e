// Amounts in words: the worked table, the rounding of halves and fractions, the thousands group
// of one wherever it stands, the largest amount of 18 digits and the amounts out of range.
#include "sales/sales_services.h"
#include "tests/support/test_main.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstAmountWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void words_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("0") << 0.0 << QString();
        QTest::newRow("5") << 5.0 << u"BEŞ"_s;
        QTest::newRow("11") << 11.0 << u"ONBİR"_s;
        QTest::newRow("100") << 100.0 << u"YÜZ"_s;
        QTest::newRow("101") << 101.0 << u"YÜZBİR"_s;
        QTest::newRow("200") << 200.0 << u"İKİYÜZ"_s;
        QTest::newRow("1.000") << 1000.0 << u"BİN"_s;
        QTest::newRow("1.001") << 1001.0 << u"BİNBİR"_s;
        QTest::newRow("1.250") << 1250.0 << u"BİNİKİYÜZELLİ"_s;
        QTest::newRow("3.000") << 3000.0 << u"ÜÇBİN"_s;
        QTest::newRow("21.000") << 21000.0 << u"YİRMİBİRBİN"_s;
        QTest::newRow("100.000") << 100000.0 << u"YÜZBİN"_s;
        QTest::newRow("1.000.000") << 1000000.0 << u"BİRMİLYON"_s;
        // A thousands group of exactly one reads BİN wherever it stands.
        QTest::newRow("1.001.000") << 1001000.0 << u"BİRMİLYONBİN"_s;
        QTest::newRow("5.000.123") << 5000123.0 << u"BEŞMİLYONYÜZYİRMİÜÇ"_s;
        QTest::newRow("5.001.000") << 5001000.0 << u"BEŞMİLYONBİN"_s;
        QTest::newRow("1.234.567,89") << 1234567.89 << u"BİRMİLYONİKİYÜZOTUZDÖRTBİNBEŞYÜZALTMIŞSEKİZ"_s;
        QTest::newRow("999,5 half up") << 999.5 << u"BİN"_s;
        QTest::newRow("999,6") << 999.6 << u"BİN"_s;
        QTest::newRow("1.000,4") << 1000.4 << u"BİN"_s;
        QTest::newRow("0,5 half up") << 0.5 << u"BİR"_s;
        QTest::newRow("0,4") << 0.4 << QString();
        QTest::newRow("2.000.000.000") << 2e9 << u"İKİMİLYAR"_s;
        QTest::newRow("negative") << -1250.0 << QString();
        QTest::newRow("19 digits") << 1e18 << QString();
    }
    void words()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(AmountToWords(amount), words);
    }

    // Amounts beyond a double's exact range go through the 64-bit form.
    void largestAmounts()
    {
        QCOMPARE(AmountToWords(qint64(999999999999999999LL)),
                 u"DOKUZYÜZDOKSANDOKUZKATRİLYONDOKUZYÜZDOKSANDOKUZTRİLYONDOKUZYÜZDOKSANDOKUZMİLYAR"
                 "DOKUZYÜZDOKSANDOKUZMİLYONDOKUZYÜZDOKSANDOKUZBİNDOKUZYÜZDOKSANDOKUZ"_s);
        QCOMPARE(AmountToWords(qint64(1000001001000000LL)), u"BİRKATRİLYONBİRMİLYARBİRMİLYON"_s);
        QCOMPARE(AmountToWords(qint64(1000000000000000000LL)), QString());
        QCOMPARE(AmountToWords(qint64(-5)), QString());
    }
};

VELMORA_TEST_MAIN(TstAmountWords)
#include "tst_amount_words.moc"
