// The column layout text of the definition lists, as a case table.
#include "core/pickers/column_layout.h"
#include "tests/support/test_main.h"

// QTest::addColumn and QFETCH carry values by metatype, so the vector type must be declared, at
// global scope and before its first use.
Q_DECLARE_METATYPE(QVector<ColumnLayoutEntry>)

namespace {
// The defaults stand for parts left out of the text: E("Kodu") is a label with empty origin, width
// -1 for "none given", and no repository item.
ColumnLayoutEntry E(const QString &label, const QString &origin = {}, int width = -1, const QString &item = {})
{
    return ColumnLayoutEntry{label, origin, width, item};
}
}

class TstPickerColumns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("colText");
        QTest::addColumn<QVector<ColumnLayoutEntry>>("expected");

        // Commas separate columns; within a column, semicolons separate label, origin, width and
        // repository item, in that order.
        QTest::newRow("labels only") << QStringLiteral("Seri No,Kodu,Adı,Cinsi,Bölümü")
                                     << QVector<ColumnLayoutEntry>{E("Seri No"), E("Kodu"), E("Adı"), E("Cinsi"), E("Bölümü")};
        // The doubled semicolon keeps the empty origin's place, so 11 is read as the width.
        QTest::newRow("label and width") << QStringLiteral("Alt Bayi Kod;;11,Alt Bayi Adı;;50,İlçe-İl;;30")
                                         << QVector<ColumnLayoutEntry>{E("Alt Bayi Kod", {}, 11), E("Alt Bayi Adı", {}, 50), E("İlçe-İl", {}, 30)};
        QTest::newRow("repository items")
            << QStringLiteral("Kayıt No;;10,Claim Yeri;;15;cxClUreticiList,Kaynak Tip;;20;cxClKalemTip")
            << QVector<ColumnLayoutEntry>{E("Kayıt No", {}, 10), E("Claim Yeri", {}, 15, "cxClUreticiList"), E("Kaynak Tip", {}, 20, "cxClKalemTip")};
        QTest::newRow("origin") << QStringLiteral("Servis Adı;S.SER_ADI2;20,Kod;M.MUH_KOD")
                                << QVector<ColumnLayoutEntry>{E("Servis Adı", "S.SER_ADI2", 20), E("Kod", "M.MUH_KOD")};
        // A bad width falls back to -1 without shifting the parts after it: cxRepOrg is still the
        // item. "7x" counts as no number at all, not as 7.
        QTest::newRow("width not a number is ignored") << QStringLiteral("Adı;;geniş;cxRepOrg,Kod;;7x")
                                                       << QVector<ColumnLayoutEntry>{E("Adı", {}, -1, "cxRepOrg"), E("Kod")};
        // Empty parts keep their defaults but the entry itself stays: ";;12" has only a width, ";"
        // has nothing, and "Son" is still third.
        QTest::newRow("empty parts skipped") << QStringLiteral(";;12,;,Son")
                                             << QVector<ColumnLayoutEntry>{E({}, {}, 12), E({}), E("Son")};
        QTest::newRow("parts beyond the fourth ignored") << QStringLiteral("A;B;3;cxX;fazla")
                                                          << QVector<ColumnLayoutEntry>{E("A", "B", 3, "cxX")};
        // Text after the last comma counts as an entry even when empty, so "A," gives two, whereas
        // a wholly empty text gives none.
        QTest::newRow("trailing comma gives an empty entry") << QStringLiteral("A,")
                                                              << QVector<ColumnLayoutEntry>{E("A"), E({})};
        QTest::newRow("empty text") << QString() << QVector<ColumnLayoutEntry>{};
        // The two literals are joined into one text, so the comma ending the first is what
        // separates the fourth column from the fifth.
        QTest::newRow("twelve authority columns")
            << QStringLiteral("ID;;4,Yetki Kod;;10;cxClYetkiKod,Onay/Rapor;;8;cxClOnayRapor,Araç Model;;30;cxClAracModel,"
                              "Onay Limit;;7,Mekanik;;7,Motor;;7,Şanziman;;7,Aktarma;;7,K.Boya;;7,Elektrik;;7,Trim;;7")
            << QVector<ColumnLayoutEntry>{E("ID", {}, 4), E("Yetki Kod", {}, 10, "cxClYetkiKod"), E("Onay/Rapor", {}, 8, "cxClOnayRapor"),
                                        E("Araç Model", {}, 30, "cxClAracModel"), E("Onay Limit", {}, 7), E("Mekanik", {}, 7),
                                        E("Motor", {}, 7), E("Şanziman", {}, 7), E("Aktarma", {}, 7), E("K.Boya", {}, 7),
                                        E("Elektrik", {}, 7), E("Trim", {}, 7)};
    }
    void parse()
    {
        QFETCH(QString, colText);
        QFETCH(QVector<ColumnLayoutEntry>, expected);
        const QVector<ColumnLayoutEntry> got = parseColumnLayout(colText);
        // Sizes come first: a failed QCOMPARE leaves the function, so the loop can't index past
        // the end of expected.
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) {
            // Comparing field by field makes a failure name the part that differs, and needs no
            // operator== on the entry.
            QCOMPARE(got[i].label, expected[i].label);
            QCOMPARE(got[i].origin, expected[i].origin);
            QCOMPARE(got[i].width, expected[i].width);
            QCOMPARE(got[i].repositoryItem, expected[i].repositoryItem);
        }
    }
};

VELMORA_TEST_MAIN(TstPickerColumns)
#include "tst_picker_columns.moc"
