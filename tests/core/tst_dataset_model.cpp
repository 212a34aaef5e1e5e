// The grid model over a dataset: display formats, raw values, header roles, edits and
// row insertion / removal as a model tester sees them.
#include "core/data/field_roles.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/grid/dataset_model.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTableView>

// Each test builds its own Dataset, loads the same three rows through fill() and checks what a
// DatasetModel on top of it reports, so the expected texts, row numbers and column numbers depend
// on the order and content of those rows. The value list is the one thing shared between tests; it
// is registered once, before them. Editing tests also go the other way, changing the model, the
// dataset or the view and checking that the others follow.
class TstDatasetModel : public QObject {
    Q_OBJECT

    // A memory table like a claim line list.
    void fill(Dataset &ds)
    {
        ds.addField(QStringLiteral("NO"), QMetaType::Int).setDisplayLabel(QStringLiteral("No")).setReadOnly(true);
        ds.addField(QStringLiteral("TARIH"), QMetaType::QDate).setDisplayLabel(QStringLiteral("Tarih"));
        // No display label is set here, so the header test expects the field name TUTAR as the
        // caption.
        ds.addField(QStringLiteral("TUTAR"), QMetaType::Double).setDisplayFormat(QStringLiteral("#,##0.00"))
            .setOrigin(QStringLiteral("CLAIMI.TUTAR")).setDisplayWidth(12);
        ds.addField(QStringLiteral("ORG"), QMetaType::Int).setValueList(QStringLiteral("cxTstModelOrg"));
        // Being last and hidden, this field leaves model columns 0 to 3 equal to field indexes 0
        // to 3 until a test changes visibility.
        ds.addField(QStringLiteral("GIZLI"), QMetaType::QString).setVisible(false);
        ds.open();
        // The rows carry the special cases: row 1 has a null date and a negative amount, and row 2
        // has ORG 9, which the value list does not contain.
        const QVariantList rows[] = {{1, QDate(2026, 2, 3), 1234567.891, 1}, {2, QVariant(), -1234.5, 2},
                                     {3, QDate(2026, 12, 31), 0.0, 9}};
        for (const QVariantList &r : rows) {
            ds.append();
            // Values go in by position, so their order must match the addField() calls above. Each
            // row has four values for five fields, and GIZLI is never assigned.
            for (int i = 0; i < r.size(); ++i) ds.fieldAt(i).setValue(r[i]);
            ds.post();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test calls initTestCase() once before the other tests. The name must equal the one
        // given to the ORG field, or the lookup of "Otomotiv" would fail.
        ValueLists::instance().put(QStringLiteral("cxTstModelOrg"),
                                   ValueLists::pairs({{1, QStringLiteral("Otomotiv")}, {2, QStringLiteral("Otobüs")}}));
    }

    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // The pattern is written with a comma for grouping and a point for decimals, while the
        // output uses Turkish separators: 1234567.891 rounds to two decimals and becomes
        // 1.234.567,89.
        QTest::newRow("thousands") << QVariant(1234567.891) << "#,##0.00" << "1.234.567,89";
        QTest::newRow("negative") << QVariant(-1234.5) << "#,##0.00" << "-1.234,50";
        // The sign has to be decided after rounding; otherwise -0.001 would show as -0,00.
        QTest::newRow("rounds to zero") << QVariant(-0.001) << "0.00" << "0,00";
        QTest::newRow("optional decimals") << QVariant(2.5) << "0.##" << "2,5";
        QTest::newRow("integer with format") << QVariant(1500) << "#,##0" << "1.500";
        QTest::newRow("suffix") << QVariant(12.0) << "#,##0.00 TL" << "12,00 TL";
        // The second section replaces the automatic minus sign, so -5 gives (5,00) and not
        // (-5,00).
        QTest::newRow("negative section") << QVariant(-5.0) << "#,##0.00;(#,##0.00)" << "(5,00)";
        QTest::newRow("zero section") << QVariant(0.0) << "#,##0.00;-#,##0.00;'-'" << "-";
        QTest::newRow("double default") << QVariant(12.25) << "" << "12,25";
        QTest::newRow("date default") << QVariant(QDate(2026, 2, 3)) << "" << "03.02.2026";
        QTest::newRow("date month name") << QVariant(QDate(2026, 2, 3)) << "d MMMM yyyy" << "3 Şubat 2026";
        // A time of exactly midnight is dropped, so a date-time column holding plain dates reads
        // like a date column.
        QTest::newRow("date-time at midnight") << QVariant(QDateTime(QDate(2026, 2, 3), QTime(0, 0))) << "" << "03.02.2026";
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 2, 3), QTime(14, 5, 9))) << "" << "03.02.2026 14:05:09";
        // This variant has the type double but is null. Converting it without a null check would
        // give 0 and the text 0,00.
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double)) << "#,##0.00" << "";
    }
    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(FormatDisplayValue(value, format), text);
    }

    void displayRawAndHeaderRoles()
    {
        Dataset ds;
        fill(ds);
        DatasetModel m(&ds);
        // The tester stays attached until the function ends, so the column changes further down
        // are checked for consistent model signals too.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.columnCount(), 4);   // GIZLI is hidden
        auto text = [&](int r, int c) { return m.index(r, c).data().toString(); };
        QCOMPARE(text(0, 1), QStringLiteral("03.02.2026"));
        QCOMPARE(text(0, 2), QStringLiteral("1.234.567,89"));
        QCOMPARE(text(1, 2), QStringLiteral("-1.234,50"));
        QCOMPARE(text(0, 3), QStringLiteral("Otomotiv"));
        QCOMPARE(text(2, 3), QStringLiteral("9"));   // a value missing from the list shows itself
        QCOMPARE(text(1, 1), QString());
        // The value role returns the stored number, including the third decimal that the display
        // text rounds away.
        QCOMPARE(m.index(0, 2).data(FieldRole::Value).toDouble(), 1234567.891);
        QCOMPARE(m.index(0, 3).data(Qt::EditRole), QVariant(1));
        QVERIFY(m.index(1, 1).data(FieldRole::Value).isNull());
        QCOMPARE(m.index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("No"));
        QCOMPARE(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("TUTAR"));
        QCOMPARE(m.headerData(2, Qt::Horizontal, FieldRole::DisplayFormat).toString(), QStringLiteral("#,##0.00"));
        QCOMPARE(m.headerData(2, Qt::Horizontal, FieldRole::Origin).toString(), QStringLiteral("CLAIMI.TUTAR"));
        QCOMPARE(m.headerData(2, Qt::Horizontal, FieldRole::DisplayWidth).toInt(), 12);
        QCOMPARE(m.headerData(3, Qt::Horizontal, FieldRole::ValueListName).toString(), QStringLiteral("cxTstModelOrg"));
        QCOMPARE(m.headerData(1, Qt::Horizontal, FieldRole::FieldType).toInt(), int(QMetaType::QDate));
        QVERIFY(m.headerData(0, Qt::Horizontal, FieldRole::ReadOnly).toBool());

        m.setShowHiddenFields(true);
        QCOMPARE(m.columnCount(), 5);
        QVERIFY(!m.headerData(4, Qt::Horizontal, FieldRole::Visible).toBool());
        m.setShowHiddenFields(false);
        // Hiding a field while the model is live removes its column and shifts the later ones:
        // TUTAR moves from column 2 to 1. The lookup below also shows that field names match
        // regardless of case.
        ds.field(QStringLiteral("TARIH")).setVisible(false);
        QCOMPARE(m.columnCount(), 3);
        QCOMPARE(m.columnOfField(QStringLiteral("tutar")), 1);

        // The callback receives a dataset row and returns a style name, or an empty string for no
        // style. Only row 1, with -1234.5, is negative.
        m.setRowStyle([](const Dataset &d, int row) {
            return d.rowValue(row, QStringLiteral("TUTAR")).toDouble() < 0 ? QStringLiteral("cxStyleRed") : QString();
        });
        QCOMPARE(m.index(1, 0).data(FieldRole::RowStyle).toString(), QStringLiteral("cxStyleRed"));
        QCOMPARE(m.index(0, 0).data(FieldRole::RowStyle).toString(), QString());
    }

    void editsInsertsDeletesAndCursor()
    {
        ScriptedUiScope ui;
        Dataset ds;
        fill(ds);
        DatasetModel m(&ds);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(!(m.flags(m.index(0, 2)) & Qt::ItemIsEditable));
        m.setEditable(true);
        QVERIFY(!(m.flags(m.index(0, 0)) & Qt::ItemIsEditable));   // read-only field
        // The typed text is parsed with a decimal comma, and a successful setData() also posts,
        // which is why the dataset is back in Browse afterwards.
        QVERIFY(m.setData(m.index(2, 2), QStringLiteral("7,5")));
        QCOMPARE(ds.recNo(), 2);
        QCOMPARE(ds.state(), Dataset::Browse);
        QCOMPARE(m.index(2, 2).data().toString(), QStringLiteral("7,50"));
        // Text that is not a number makes setData() return false and adds one message to the
        // scripted UI, without leaving the row in an edit state.
        QVERIFY(!m.setData(m.index(2, 2), QStringLiteral("yedi")));   // refused with a message
        QCOMPARE(ui->messages.size(), 1);
        QCOMPARE(ds.state(), Dataset::Browse);

        QTableView view;
        m.bindView(&view);   // binding alone puts the model into the view
        QCOMPARE(view.model(), &m);
        QCOMPARE(view.currentIndex().row(), 2);
        // Cursor and selection follow each other in both directions: first the dataset moves the
        // view, then the view moves the dataset.
        ds.first();
        QCOMPARE(view.currentIndex().row(), 0);
        view.setCurrentIndex(m.index(1, 1));
        QCOMPARE(ds.recNo(), 1);

        // The cursor is on row 1, so the unposted row appears at index 1, and cancel() takes it
        // away again.
        ds.insert();   // the new row shows at once, at the cursor
        QCOMPARE(m.rowCount(), 4);
        ds.setValue(QStringLiteral("TUTAR"), 3.0);
        QCOMPARE(m.index(1, 2).data().toString(), QStringLiteral("3,00"));
        ds.cancel();
        QCOMPARE(m.rowCount(), 3);
        ds.last();
        // This removes the row with ORG 9. Of the two left, only one has ORG 2, hence the single
        // row after filtering.
        ds.deleteRecord();
        QCOMPARE(m.rowCount(), 2);
        ds.setFilter(Dataset::fieldEquals(QStringLiteral("ORG"), 2));
        QCOMPARE(m.rowCount(), 1);
        ds.close();
        QCOMPARE(m.rowCount(), 0);
    }

    // A post that fails keeps what was typed: the row stays in its edit or insert state with
    // the value, and the next post takes it.
    void failedPostKeepsTheTypedValue_data()
    {
        QTest::addColumn<bool>("newRow");
        QTest::newRow("edited row") << false;
        QTest::newRow("new row") << true;
    }
    void failedPostKeepsTheTypedValue()
    {
        QFETCH(bool, newRow);
        ScriptedUiScope ui;
        Dataset ds;
        fill(ds);
        DatasetModel m(&ds);
        m.setEditable(true);
        // The hook below captures this flag by reference, so clearing it later lets the same hook
        // accept the post.
        bool refuse = true;
        ds.beforePost = [&](Dataset &) {
            // The exception must not escape setData(), which turns it into a false result and a
            // message with this text.
            if (refuse) throw DbError(QStringLiteral("Kayıt kilitli."));
        };
        // The appended row is left unposted, so the record count of 4 checked below includes it
        // while it is still in the Insert state.
        if (newRow) ds.append();
        const int row = ds.recNo();
        QVERIFY(!m.setData(m.index(row, 2), QStringLiteral("42,5")));
        QCOMPARE(ui->lastText(), QStringLiteral("Kayıt kilitli."));
        QCOMPARE(ds.state(), newRow ? Dataset::Insert : Dataset::Edit);
        QCOMPARE(ds.recordCount(), newRow ? 4 : 3);
        QCOMPARE(m.index(row, 2).data().toString(), QStringLiteral("42,50"));
        refuse = false;
        // No value is entered again: the post succeeds with the 42.5 kept from the failed attempt.
        ds.post();
        QCOMPARE(ds.state(), Dataset::Browse);
        QCOMPARE(ds.rowValue(row, ds.field(QStringLiteral("TUTAR")).index()).toDouble(), 42.5);
    }

    // What a grid over the model looks like (checked by eye during development).
    void rendersOffscreen()
    {
        Dataset ds;
        fill(ds);
        DatasetModel m(&ds);
        QTableView view;
        view.setModel(&m);
        view.resize(520, 160);
        view.horizontalHeader()->setStretchLastSection(true);
        view.show();
        // A window is shown asynchronously, so the screenshot waits until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        SaveScreenshot(&view, QStringLiteral("dataset_model.png"));
        // This proves only that an image was produced; its content is not compared with anything.
        QVERIFY(!view.grab().isNull());
    }
};

// Because the Q_OBJECT class is defined in a .cpp file, the moc include after this line is needed
// to supply its meta-object code.
VELMORA_TEST_MAIN(TstDatasetModel)
#include "tst_dataset_model.moc"
