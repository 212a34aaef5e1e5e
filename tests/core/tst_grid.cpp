// The grid: formats, Turkish sorting, summaries, grouping, filters, editing, the column
// chooser, row styles, bands and the saved layout text.
#include "core/data/field_roles.h"
#include "core/db/dataset.h"
#include "core/db/pg_connection.h"
#include "core/export/export_table.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_dialogs.h"
#include "core/grid/grid_format.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_styles.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "tests/core/tst_grid_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSet>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <numeric>

// Drives GridView and its GridModel over small in-memory tables, and in one test over fetched
// database rows, and compares what a user would see with values worked out by hand or by a plain
// reference: a stable sort, Qt's own style, delegate and header. Most tests follow one path: a
// model is given to the view, the view is told to sort, filter, group or arrange columns, and the
// grid model is asked which source row stands at which shown place. Shown places, source rows and
// rows the view has fetched are three different counts, and the tests for long lists rest on that
// difference. Dialog tests answer through a scripted handler, and the layout test stores its text
// in a temporary program folder set before the first test.
class TstGrid : public QObject {
    Q_OBJECT
    QTemporaryDir m_programFolder;

    // Maps each shown place to its source row and takes that row's display text, so the list
    // follows the current sort and filter. A null cell comes out as an empty text, which the
    // sorting checks use to see at which end the nulls landed.
    QStringList shownColumn(GridView &g, const QString &field)
    {
        QStringList l;
        const int c = g.columnIndex(field);
        for (int i = 0; i < g.gridModel()->shownRowCount(); ++i)
            l << g.gridModel()->displayText(g.gridModel()->shownSourceRow(i), c);
        return l;
    }

private Q_SLOTS:
    // Qt Test calls this before the first test, so the folder is set before the layout test writes
    // to the store and reads back. The temporary folder is a member: it lasts through all tests
    // and is deleted together with the test object.
    void initTestCase()
    {
        // Saved layouts go to the INI store of the program folder: a folder of this run.
        ProgramFolder = m_programFolder.path() + u'/';
    }

    void readsColumnsFromHeaderRoles()
    {
        // Declared before the grid so that it is destroyed after it: locals go in reverse order,
        // and the grid reads from this model for as long as it lives. The other tests keep the
        // same order.
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g(nullptr, QStringLiteral("cxGrid1DBTableView1"));
        g.setModel(m.get());
        QCOMPARE(g.objectName(), QStringLiteral("cxGrid1DBTableView1"));
        QCOMPARE(g.visibleFields(), (QStringList{"BAYI_KOD", "FIRMA", "TARIH", "TUTAR", "ADET", "DURUM"}));
        // The field is FIRMA; asking for it in lower case checks that columns are found whatever
        // the case of the name.
        QCOMPARE(g.column(QStringLiteral("firma"))->caption, QStringLiteral("Firma Adı"));
        // A hidden field still has a column index, so it can be looked up here; it is only missing
        // from the visible fields and from the header.
        QVERIFY(g.treeView()->header()->isSectionHidden(g.columnIndex(QStringLiteral("NOTU"))));
        // Shown texts: date day.month.year, Turkish number format, value list caption, null empty.
        GridModel *gm = g.gridModel();
        QCOMPARE(gm->index(0, g.columnIndex("TARIH")).data().toString(), QStringLiteral("05.01.2026"));
        QCOMPARE(gm->index(0, g.columnIndex("TUTAR")).data().toString(), QStringLiteral("1.234,50"));
        QCOMPARE(gm->index(1, g.columnIndex("DURUM")).data().toString(), QStringLiteral("Kapalı"));
        // Row 7 has no amount. It must show nothing at all, since "0,00" would make a missing
        // amount look like a real zero.
        QCOMPARE(gm->index(7, g.columnIndex("TUTAR")).data().toString(), QString());
        // The same cell carries both forms: "1.234,50" for display and the number 1234.5 under the
        // value role, so code that needs the number does not have to parse the text back.
        QCOMPARE(gm->index(0, g.columnIndex("TUTAR")).data(FieldRole::Value).toDouble(), 1234.5);
    }

    void numberFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // No decimals are asked for, so 1234567.4 is rounded to a whole number, and the comma in
        // the format becomes the Turkish thousands dot.
        QTest::newRow(",0") << ",0" << 1234567.4 << "1.234.567";
        QTest::newRow(",0.00") << ",0.00" << 1234.5 << "1.234,50";
        // At two decimals -0.004 rounds to zero, and the minus sign has to go with it: "-0,00"
        // would fail here.
        QTest::newRow("#,##0.00") << "#,##0.00" << -0.004 << "0,00";
        // Without a comma in the format there is no grouping: 1234.567 gives "1234,57", not
        // "1.234,57".
        QTest::newRow("0.00") << "0.00" << 1234.567 << "1234,57";
        QTest::newRow("literal") << "#,##0.00 TL" << 99.9 << "99,90 TL";
        // A # after the point is a digit shown only when needed, so 2.5 stays "2,5" where 0.00
        // would give "2,50".
        QTest::newRow("optional") << "0.##" << 2.5 << "2,5";
    }
    void numberFormats()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(GridFormat::formatValue(value, format), text);
    }
    // Values without a format: numbers with the decimal comma and all their digits, days
    // and times of day with their leading zeros.
    void plainValueTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction") << QVariant(1234.5) << "1234,5";
        QTest::newRow("negative") << QVariant(-0.25) << "-0,25";
        QTest::newRow("whole double") << QVariant(1250.0) << "1250";
        // The fraction .125 is one eighth and so exact in a double, which makes the expected text
        // certain. A conversion with Qt's default of six significant digits would give 1.23457e+11
        // instead.
        QTest::newRow("fifteen digits") << QVariant(123456789012.125) << "123456789012,125";
        QTest::newRow("day") << QVariant(QDate(2025, 3, 7)) << "07.03.2025";
        // The year is padded to four digits, so 987 becomes "0987".
        QTest::newRow("early year") << QVariant(QDate(987, 12, 31)) << "31.12.0987";
        // A date-time at exactly midnight shows the day alone; the next row, at 08:05, shows both
        // parts.
        QTest::newRow("midnight") << QVariant(QDateTime(QDate(2024, 11, 2), QTime(0, 0))) << "02.11.2024";
        QTest::newRow("time of day") << QVariant(QDateTime(QDate(2024, 1, 9), QTime(8, 5))) << "09.01.2024 08:05";
    }
    void plainValueTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(GridFormat::formatValue(value), text);
    }

    void sortsInTurkishOrder()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        g.sortBy(QStringLiteral("FIRMA"));
        QCOMPARE(shownColumn(g, "FIRMA"), (QStringList{"Cem Servis", "Çınar Otomotiv", "Ilgaz Oto", "İnci Motor", "Ozan Kaporta",
                                                       "Ömer Yedek Parça", "Sema Araç", "Şule Ticaret"}));
        QCOMPARE(g.firstSortedField(), QStringLiteral("FIRMA"));
        g.sortBy(QStringLiteral("TUTAR"), Qt::DescendingOrder);
        // Descending puts the null last (nulls sort first ascending).
        QCOMPARE(shownColumn(g, "TUTAR").first(), QStringLiteral("2.000,00"));
        QCOMPARE(shownColumn(g, "TUTAR").last(), QString());
        // Two keys: dealer descending, then date ascending.
        g.sortBy(QStringLiteral("BAYI_KOD"), Qt::DescendingOrder);
        // The last argument adds this key behind the dealer key instead of replacing it. The first
        // three rows are then those of dealer B03, and its missing date comes first because the
        // null rule follows the date key's own ascending direction, not the descending dealer key.
        g.sortBy(QStringLiteral("TARIH"), Qt::AscendingOrder, true);
        QCOMPARE(shownColumn(g, "TARIH").mid(0, 3), (QStringList{"", "15.03.2026", "31.03.2026"}));
        // A header click sorts ascending, a second one descending.
        g.clearSort();
        const int c = g.columnIndex("ADET");
        // Calling the header's signal stands in for a mouse click. The sort was cleared just
        // before, so the first click meets an unsorted column, and the second finds it ascending
        // and turns it round.
        g.treeView()->header()->sectionClicked(c);
        QCOMPARE(g.gridModel()->sortColumns().value(0), qMakePair(c, Qt::AscendingOrder));
        g.treeView()->header()->sectionClicked(c);
        QCOMPARE(g.gridModel()->sortColumns().value(0), qMakePair(c, Qt::DescendingOrder));
    }

    // A large text column, past the rows the key builder looks at before it stops looking for
    // repeats: the order is the collator's in both directions, nulls first ascending and last
    // descending, and equal texts keep the rows' own order.
    void sortsManyTextsInTurkishOrder()
    {
        const QStringList names{QStringLiteral("Çağrı"), QStringLiteral("Şükrü"), QStringLiteral("ılgaz"), QStringLiteral("İpek"),
                                QStringLiteral("Ömer"), QStringLiteral("oya"), QStringLiteral("Uğur"), QStringLiteral("Zeki")};
        QStandardItemModel m(6000, 2);
        m.setHorizontalHeaderLabels({QStringLiteral("ADI"), QStringLiteral("NO")});
        // Rows r and r + 4000 get the same text: rows 1 and 4001 are both "Şükrü 7919", as 4001 %
        // 8 and 4001 % 4000 are both 1. Within the first 4000 rows no number repeats, because
        // 10007 is prime and does not divide 7919, so repeats begin only at row 4000.
        for (int r = 0; r < m.rowCount(); ++r) {
            // Distinct texts first, then repeats of them, and a null now and then.
            const QString text = names[r % 8] + QLatin1Char(' ') + QString::number((r % 4000) * 7919 % 10007);
            // Rows 5, 102, 199 and so on hold a null. These rows tie with one another, so they too
            // must come out in row order, as one block at one end of the list.
            m.setData(m.index(r, 0), r % 97 == 5 ? QVariant() : QVariant(text), Qt::EditRole);
            m.setData(m.index(r, 1), r, Qt::EditRole);
        }
        GridView g;
        g.setModel(&m);
        const QCollator &c = GridFormat::collator();
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            g.sortBy(QStringLiteral("ADI"), order);
            const GridModel *gm = g.gridModel();
            QCOMPARE(gm->shownRowCount(), 6000);
            // Checking neighbours is enough. Each pair must be strictly in order, by text or, for
            // equal texts, by row number, so no row can appear twice, and with 6000 places every
            // row is there.
            for (int i = 1; i < gm->shownRowCount(); ++i) {
                const int a = gm->shownSourceRow(i - 1), b = gm->shownSourceRow(i);
                const QVariant va = m.index(a, 0).data(Qt::EditRole), vb = m.index(b, 0).data(Qt::EditRole);
                // Two nulls compare as equal and a null is less than any text; the collator is
                // asked only when both cells have a text.
                int cmp = va.isNull() ? (vb.isNull() ? 0 : -1) : (vb.isNull() ? 1 : c.compare(va.toString(), vb.toString()));
                // Only the comparison is turned round for descending order. The a < b test for
                // equal texts stays as it is, so a result made by reversing the ascending list
                // would fail.
                if (order == Qt::DescendingOrder) cmp = -cmp;
                QVERIFY2(cmp < 0 || (cmp == 0 && a < b), qPrintable(QStringLiteral("%1 / %2").arg(va.toString(), vb.toString())));
            }
        }
    }

    // Numbers, dates and date-times with many ties, nulls, negative numbers and -0, by one key
    // and by two: the shown order is the comparison order of
    // the keys in turn, nulls first ascending and last descending, ties in the rows' own
    // order, checked against a plain comparison of the values.
    void sortsNumbersAndDatesWithTiesAndNulls_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("firstOrder");
        QTest::addColumn<QString>("second");   // empty: one key
        // Has a meaning only when a second field is named; the rows with one key pass 0, which is
        // not read.
        QTest::addColumn<int>("secondOrder");
        QTest::newRow("number asc") << "TUTAR" << int(Qt::AscendingOrder) << "" << 0;
        QTest::newRow("number desc") << "TUTAR" << int(Qt::DescendingOrder) << "" << 0;
        QTest::newRow("date asc") << "TARIH" << int(Qt::AscendingOrder) << "" << 0;
        QTest::newRow("date-time desc") << "ZAMAN" << int(Qt::DescendingOrder) << "" << 0;
        QTest::newRow("small domain asc") << "ORG" << int(Qt::AscendingOrder) << "" << 0;
        QTest::newRow("whole numbers asc") << "ADET" << int(Qt::AscendingOrder) << "" << 0;
        QTest::newRow("whole numbers desc") << "ADET" << int(Qt::DescendingOrder) << "" << 0;
        QTest::newRow("org asc, number desc") << "ORG" << int(Qt::AscendingOrder) << "TUTAR" << int(Qt::DescendingOrder);
        QTest::newRow("org desc, date asc") << "ORG" << int(Qt::DescendingOrder) << "TARIH" << int(Qt::AscendingOrder);
    }
    void sortsNumbersAndDatesWithTiesAndNulls()
    {
        // Builds 3000 rows from a short repeating pattern, sorts the grid by one or two keys, then
        // sorts the row numbers with a stable sort over the same values and compares the two place
        // by place.
        QFETCH(QString, first);
        QFETCH(int, firstOrder);
        QFETCH(QString, second);
        QFETCH(int, secondOrder);
        const QStringList fields{QStringLiteral("TUTAR"), QStringLiteral("TARIH"), QStringLiteral("ZAMAN"), QStringLiteral("ORG"),
                                 QStringLiteral("ADET")};
        QStandardItemModel m(3000, int(fields.size()));
        m.setHorizontalHeaderLabels(fields);
        for (int r = 0; r < m.rowCount(); ++r) {
            // Since 211 is prime and does not divide 7919, h runs through all 211 values before it
            // repeats. Each value therefore occurs 14 or 15 times in 3000 rows, spread out, which
            // gives many ties between rows far apart.
            const int h = (r * 7919) % 211;
            // Multiples of 3 become negative: h = 6 gives -1 * 6 * 12.5 = -75. h = 0 gives -0.0
            // while h = 17 gives +0.0; the two are equal as numbers, so their rows must mix in row
            // order and not form two blocks, as keys taken from the raw bits would make them.
            const double amount = h == 0 ? -0.0 : (h % 3 == 0 ? -1.0 : 1.0) * (h % 17) * 12.5;
            m.setData(m.index(r, 0), h % 23 == 4 ? QVariant() : QVariant(amount), Qt::EditRole);
            m.setData(m.index(r, 1), h % 19 == 2 ? QVariant() : QVariant(QDate(2025, 1, 1).addDays(h % 40)), Qt::EditRole);
            m.setData(m.index(r, 2), h % 29 == 1 ? QVariant() : QVariant(QDateTime(QDate(2026, 3, 1 + h % 5), QTime(h % 24, 0))),
                      Qt::EditRole);
            // Only three different values and null, so as a first key this leaves large groups of
            // ties for the second key to put in order.
            m.setData(m.index(r, 3), h % 31 == 3 ? QVariant() : QVariant(1 + h % 3), Qt::EditRole);
            // Whole numbers on both sides of zero, far apart: keyed by their distance from the least.
            m.setData(m.index(r, 4), h % 37 == 5 ? QVariant() : QVariant(qlonglong(h % 7 - 3) * 1000000007LL), Qt::EditRole);
        }
        GridView g;
        g.setModel(&m);
        if (second.isEmpty()) {
            g.sortBy(first, Qt::SortOrder(firstOrder));
        } else {
            // The order of the calls sets the order of the keys: this call starts a new sort, and
            // the next one, with true, adds its key behind it.
            g.sortBy(first, Qt::SortOrder(firstOrder));
            g.sortBy(second, Qt::SortOrder(secondOrder), true);
        }
        // The reference order for two cells: nulls equal to each other and below everything else,
        // then dates, date-times or numbers by their own less-than. Numbers are compared as
        // doubles, which hold the whole numbers used here exactly and treat -0 and 0 as equal.
        const auto cmpValues = [](const QVariant &a, const QVariant &b) {
            if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
            if (a.typeId() == QMetaType::QDate) return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
            if (a.typeId() == QMetaType::QDateTime)
                return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
            return a.toDouble() < b.toDouble() ? -1 : (b.toDouble() < a.toDouble() ? 1 : 0);
        };
        // Each pair is a model column and its direction. The field list above was also used to
        // make the header, so a field's place in that list is its column number.
        QVector<QPair<int, int>> keys{{int(fields.indexOf(first)), firstOrder}};
        if (!second.isEmpty()) keys.push_back({int(fields.indexOf(second)), secondOrder});
        const GridModel *gm = g.gridModel();
        QCOMPARE(gm->shownRowCount(), m.rowCount());
        std::vector<int> expected(size_t(m.rowCount()));
        std::iota(expected.begin(), expected.end(), 0);
        // The first key that differs decides, and each key is turned by its own direction. When
        // all keys tie the comparison returns false both ways, and the stable sort then leaves the
        // rows in source order, which is the rule the grid has to meet.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            for (const auto &k : keys) {
                int c = cmpValues(m.index(a, k.first).data(Qt::EditRole), m.index(b, k.first).data(Qt::EditRole));
                if (k.second == Qt::DescendingOrder) c = -c;
                if (c) return c < 0;
            }
            return false;
        });
        for (int i = 0; i < gm->shownRowCount(); ++i)
            QVERIFY2(gm->shownSourceRow(i) == expected[size_t(i)],
                     qPrintable(QStringLiteral("position %1: row %2, expected row %3").arg(i).arg(gm->shownSourceRow(i)).arg(expected[size_t(i)])));
    }

    // A grid over fetched rows reads number and date keys straight from the dataset's store;
    // the order must be the one the rows' values give, nulls first ascending, ties in row
    // order, and a row being edited sorts by the value typed into it.
    void sortsFetchedNumbersAndDatesAsTheirValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("order");
        QTest::newRow("integer asc") << "ADET" << int(Qt::AscendingOrder);
        QTest::newRow("integer desc") << "ADET" << int(Qt::DescendingOrder);
        QTest::newRow("numeric asc") << "TUTAR" << int(Qt::AscendingOrder);
        QTest::newRow("numeric desc") << "TUTAR" << int(Qt::DescendingOrder);
        QTest::newRow("date asc") << "TARIH" << int(Qt::AscendingOrder);
        QTest::newRow("date desc") << "TARIH" << int(Qt::DescendingOrder);
        QTest::newRow("time stamp asc") << "ZAMAN" << int(Qt::AscendingOrder);
        QTest::newRow("time stamp desc") << "ZAMAN" << int(Qt::DescendingOrder);
    }
    void sortsFetchedNumbersAndDatesAsTheirValues()
    {
        // Runs against the test database, because only a fetched dataset has the store whose
        // values the grid reads directly. The expected order is taken through the model's edit
        // role, so two ways of reading the same rows are compared.
        QFETCH(QString, field);
        QFETCH(int, order);
        PgConnection db;
        db.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        Dataset ds(&db);
        // The expressions repeat their values often and put nulls at different rows per field. For
        // n = 1, ADET is (7919 % 23 - 11) * 100000007 = -400000028. TUTAR stays between -120 and
        // 129, TARIH ends in February 2025 and ZAMAN on 4 March 2026, and the first row is null in
        // none of them.
        ds.setSql(QStringLiteral(
            "SELECT n AS NO, CASE WHEN n % 11 = 3 THEN NULL ELSE (n * 7919 % 23 - 11)::bigint * 100000007 END AS ADET, "
            "CASE WHEN n % 13 = 5 THEN NULL ELSE round((n * 104729 % 997) * 0.25 - 120, 2) END AS TUTAR, "
            "CASE WHEN n % 7 = 2 THEN NULL ELSE DATE '2025-01-01' + (n * 31) % 40 END AS TARIH, "
            "CASE WHEN n % 9 = 4 THEN NULL ELSE TIMESTAMP '2026-03-01 00:00' + ((n * 37) % 50) * INTERVAL '90 minutes' END AS ZAMAN "
            "FROM generate_series(1, 3000) n"));
        ds.open();
        // The first row is being edited and holds a value above all others.
        ds.first();
        ds.edit();
        // The guard is made after the dataset and before the model and the grid, so at the end the
        // grid and the model go first, then the edit is cancelled, and the dataset is closed down
        // last.
        const auto cancelEdit = qScopeGuard([&] { ds.cancel(); });   // a failed check leaves no open edit behind
        Field &edited = ds.field(field);
        // Year 2030, and 99999999999 for the two number fields, lie above everything the query can
        // return. A sort that used the fetched value of this row would place it somewhere else.
        if (field == QLatin1String("TARIH")) edited.setValue(QDate(2030, 1, 1));
        else if (field == QLatin1String("ZAMAN")) edited.setValue(QDateTime(QDate(2030, 1, 1), QTime(1, 0)));
        else edited.setValue(99999999999.0);
        // The model is made while the edit is open, so the sort below meets a row whose typed
        // value differs from the fetched one.
        DatasetModel model(&ds);
        GridView g;
        g.setModel(&model);
        g.sortBy(field, Qt::SortOrder(order));
        const int col = model.columnOfField(field);
        const auto value = [&](int row) { return model.index(row, col).data(Qt::EditRole); };
        const auto cmp = [](const QVariant &a, const QVariant &b) {
            if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
            if (a.typeId() == QMetaType::QDate) return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
            if (a.typeId() == QMetaType::QDateTime) return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
            return a.toDouble() < b.toDouble() ? -1 : (b.toDouble() < a.toDouble() ? 1 : 0);
        };
        std::vector<int> expected(size_t(model.rowCount()));
        std::iota(expected.begin(), expected.end(), 0);
        // Descending swaps the test and does not reverse the list: rows that compare equal return
        // false in both directions and so keep their row order.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const int c = cmp(value(a), value(b));
            return order == Qt::DescendingOrder ? c > 0 : c < 0;
        });
        const GridModel *gm = g.gridModel();
        QCOMPARE(gm->shownRowCount(), 3000);
        // Checks the reference itself before it is used. Row 0 holds the largest value, so it is
        // first in descending order, and in ascending order the nulls come before it. If the model
        // did not return the typed value, this would fail before the grid is looked at.
        QCOMPARE(expected.front() == 0, order == Qt::DescendingOrder);
        for (int i = 0; i < gm->shownRowCount(); ++i)
            QVERIFY2(gm->shownSourceRow(i) == expected[size_t(i)],
                     qPrintable(QStringLiteral("position %1: row %2, expected row %3").arg(i).arg(gm->shownSourceRow(i)).arg(expected[size_t(i)])));
    }

    void footerSummaries_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("filterDealer");
        QTest::addColumn<QString>("text");
        QTest::newRow("sum") << "TUTAR" << int(SummaryKind::Sum) << "" << "4.395,49";
        QTest::newRow("count") << "FIRMA" << int(SummaryKind::Count) << "" << "8";
        // Seven of the eight rows have an amount: 4395.49 / 7 = 627.93. Dividing by all eight
        // would give 549.44.
        QTest::newRow("average skips null") << "TUTAR" << int(SummaryKind::Average) << "" << "627,93";
        QTest::newRow("min") << "TUTAR" << int(SummaryKind::Min) << "" << "0,00";
        QTest::newRow("max") << "TUTAR" << int(SummaryKind::Max) << "" << "2.000,00";
        // Minimum and maximum also work on dates, and the result is written in the date's format,
        // not as a number.
        QTest::newRow("max date") << "TARIH" << int(SummaryKind::Max) << "" << "31.03.2026";
        QTest::newRow("int sum") << "ADET" << int(SummaryKind::Sum) << "" << "18";
        // With a filter the footer covers the rows that pass it: the three rows of dealer B02 add
        // up to 2.050,75 out of 4.395,49.
        QTest::newRow("sum filtered") << "TUTAR" << int(SummaryKind::Sum) << "B02" << "2.050,75";
        QTest::newRow("count filtered") << "FIRMA" << int(SummaryKind::Count) << "B03" << "3";
        QTest::newRow("min filtered") << "TARIH" << int(SummaryKind::Min) << "B03" << "15.03.2026";
    }
    void footerSummaries()
    {
        QFETCH(QString, field);
        QFETCH(int, kind);
        QFETCH(QString, filterDealer);
        QFETCH(QString, text);
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        g.setFooterSummary(field, SummaryKind(kind));
        // The filter is set after the summary, so the footer has to be worked out again for the
        // smaller set of rows.
        if (!filterDealer.isEmpty()) g.setFilter(GridFilter{{{QStringLiteral("BAYI_KOD"), FilterOp::Equal, filterDealer, {}}}, false});
        QCOMPARE(g.footerText(field), text);
    }

    // A list asks for its footers when it is built, before its query has given the grid any
    // columns, and may reopen with other fields: the footers follow the fields they name.
    void summariesAskedBeforeTheColumns()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        QStandardItemModel other(2, 1);
        other.setHorizontalHeaderLabels({QStringLiteral("BASKA")});
        GridView g;
        // There is no model yet, so the grid has to remember the request by field name and apply
        // it when a column of that name arrives.
        g.setFooterSummary(QStringLiteral("TUTAR"), SummaryKind::Sum);
        // Asked for in lower case and read back below as FIRMA: a remembered request is matched
        // without regard to case.
        g.setFooterSummary(QStringLiteral("firma"), SummaryKind::Count);
        g.setGroupSummary(QStringLiteral("ADET"), SummaryKind::Sum);
        QVERIFY(g.isFooterVisible());
        // The same grid gets the fixture, then a model with none of the named fields, then the
        // fixture again. The last round shows that the requests outlive a model they do not fit.
        for (QAbstractItemModel *shown : {static_cast<QAbstractItemModel *>(m.get()), static_cast<QAbstractItemModel *>(&other),
                                          static_cast<QAbstractItemModel *>(m.get())}) {
            g.setModel(shown);
            if (shown == &other) {
                // A footer whose field is not in the model gives an empty text, neither an error
                // nor the sum left from the model before.
                QCOMPARE(g.footerText(QStringLiteral("TUTAR")), QString());
                continue;
            }
            QCOMPARE(g.footerText(QStringLiteral("TUTAR")), QStringLiteral("4.395,49"));
            QCOMPARE(g.footerText(QStringLiteral("FIRMA")), QStringLiteral("8"));
            QCOMPARE(g.column(QStringLiteral("ADET"))->groupSummary, SummaryKind::Sum);
        }
    }

    void groupsWithSummariesAndExpansion()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        g.setGroupSummary(QStringLiteral("TUTAR"), SummaryKind::Sum);
        g.setGroupSummary(QStringLiteral("FIRMA"), SummaryKind::Count);
        g.groupBy({QStringLiteral("BAYI_KOD")});
        GridModel *gm = g.gridModel();
        // Once grouped, the top level holds group rows only, one for each of the three dealers;
        // the data rows are children of their group's index.
        QCOMPARE(gm->rowCount(), 3);
        QVERIFY(gm->isGroupRow(gm->index(0, 0)));
        QCOMPARE(gm->rowCount(gm->index(1, 0)), 3);
        // Grouped column is not shown as a column.
        QVERIFY(g.treeView()->header()->isSectionHidden(g.columnIndex("BAYI_KOD")));
        const auto *b02 = gm->groupNode(gm->index(1, 0));
        QCOMPARE(b02->key.toString(), QStringLiteral("B02"));
        QCOMPARE(b02->summaries[g.columnIndex("TUTAR")].toDouble(), 2050.75);
        // The caption and key come first, then the summaries in brackets. The count stands before
        // the sum although the sum was asked for first, so the text does not follow the order of
        // the calls.
        QCOMPARE(gm->groupRowText(b02), QStringLiteral("Bayi : B02 (Adet: 3; Tutar Toplam: 2.050,75)"));
        // Expanded groups stay expanded when the rows are sorted again.
        QVERIFY(!g.treeView()->isExpanded(gm->index(1, 0)));
        g.treeView()->expand(gm->index(1, 0));
        // The sort rebuilds the rows inside the groups. The open state has to be carried over for
        // B02 alone, while the first group stays closed.
        g.sortBy(QStringLiteral("FIRMA"), Qt::DescendingOrder);
        QVERIFY(g.treeView()->isExpanded(gm->index(1, 0)));
        QVERIFY(!g.treeView()->isExpanded(gm->index(0, 0)));
        QCOMPARE(gm->index(0, g.columnIndex("FIRMA"), gm->index(1, 0)).data().toString(), QStringLiteral("Şule Ticaret"));
        // Nested grouping by dealer and status; value-list captions in the group text.
        g.groupBy({QStringLiteral("BAYI_KOD"), QStringLiteral("DURUM")});
        // Three dealer rows plus six status rows below them: the count covers group rows of every
        // level, whether they are open or not.
        QCOMPARE(g.groupRowCount(), 3 + 6);
        const QModelIndex b01 = gm->index(0, 0);
        QCOMPARE(gm->rowCount(b01), 2);
        QVERIFY(gm->data(gm->index(0, 0, b01), GridModel::GroupTextRole).toString().startsWith(QStringLiteral("Durum : Açık")));
        g.expandAll();
        QVERIFY(g.treeView()->isExpanded(gm->index(1, 0, b01)));
        g.collapseAll();
        QVERIFY(!g.treeView()->isExpanded(b01));
        // The current row can be set through collapsed groups.
        QVERIFY(g.setCurrentSourceRow(5));
        QCOMPARE(g.currentSourceRow(), 5);
    }

    void filterRowAndConditions()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        g.setFilterRowVisible(true);
        // Typing in the filter row: contains, Turkish case rules (İ/i, I/ı).
        auto *edit = g.findChild<QLineEdit *>(QStringLiteral("fltFIRMA"));
        QVERIFY(edit);
        // Sent key by key to the editor, so the filter has to react to typing. In Turkish the
        // capital of i is İ, so "iNCi" and "İnci" both become "İNCİ" and match.
        QTest::keyClicks(edit, QStringLiteral("iNCi"));
        QCOMPARE(g.rowCount(), 1);
        QCOMPARE(shownColumn(g, "FIRMA"), QStringList{"İnci Motor"});
        g.setFilterRowText(QStringLiteral("FIRMA"), QStringLiteral("IŞ"));   // dotless I: no "iş"
        QCOMPARE(g.rowCount(), 0);
        g.setFilterRowText(QStringLiteral("FIRMA"), QStringLiteral("İNCİ"));
        QCOMPARE(g.rowCount(), 1);
        g.clearFilter();
        QCOMPARE(g.rowCount(), 8);
        // Clearing the filter must also empty the editors of the filter row, or the row would show
        // a condition that no longer applies.
        QVERIFY(edit->text().isEmpty());

        GridFilter f;
        // Both conditions must hold until orJoin is set. Greater is strict, so an amount of
        // exactly 10,00 does not pass; that is why such a row can fail both conditions in the
        // count of six below.
        f.conditions = {{QStringLiteral("TARIH"), FilterOp::Between, QDate(2026, 2, 1), QDate(2026, 3, 15)},
                        {QStringLiteral("TUTAR"), FilterOp::Greater, 10.0, {}}};
        g.setFilter(f);
        QCOMPARE(shownColumn(g, "FIRMA"), (QStringList{"İnci Motor", "Ilgaz Oto", "Sema Araç"}));
        f.orJoin = true;
        g.setFilter(f);
        QCOMPARE(g.rowCount(), 6);   // 10,00 on 31.03 and the null row fail both
        g.setFilter(GridFilter{{{QStringLiteral("FIRMA"), FilterOp::Like, QStringLiteral("%OTO%"), {}}}, false});
        // The percent signs allow any text on either side and case is ignored, so "İnci Motor" is
        // found through the "oto" inside "Motor". The rows come in source order, as no sort is
        // set.
        QCOMPARE(shownColumn(g, "FIRMA"), (QStringList{"Çınar Otomotiv", "İnci Motor", "Ilgaz Oto"}));
        g.setFilter(GridFilter{{{QStringLiteral("TUTAR"), FilterOp::IsNull, {}, {}}}, false});
        QCOMPARE(shownColumn(g, "FIRMA"), QStringList{"Ozan Kaporta"});
        // The filter box shows the active filter's text.
        QCOMPARE(g.findChild<QLabel *>(QStringLiteral("lblFilterText"))->text(), QStringLiteral("[Tutar] boş"));
    }

    void filterDialogIsScripted()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        // While this object lives, the scripted handler answers the dialogs, so the test can open
        // a dialog without waiting for a user.
        ScriptedUiScope s;
        const GridFilter prefill{{{QStringLiteral("FIRMA"), FilterOp::Like, QStringLiteral("S%"), {}}}, false};
        // The handler runs with the dialog built and returns the code the dialog is to end with.
        // It must return an int, so it does not use the QVERIFY macros; a wrong number of
        // prefilled conditions ends in Rejected, and the check for two conditions further down
        // then fails.
        s->onDialog(QStringLiteral("GridFilterDialog"), [](QDialog *d) {
            auto *dlg = static_cast<GridFilterDialog *>(d);
            // The prefilled condition is there; the user adds "Adet >= 2" on top.
            if (dlg->conditionCount() != 1) return int(QDialog::Rejected);
            dlg->addCondition();
            // The condition rows are numbered from 0: condition0 is the prefilled one and
            // condition1 the one just added.
            auto *row = dlg->findChild<QWidget *>(QStringLiteral("condition1"));
            auto *field = row->findChild<QComboBox *>(QStringLiteral("cbField"));
            // The entries are chosen by the data stored with them, the field name here and the
            // operator's number below, so the test does not depend on the captions or their order.
            field->setCurrentIndex(field->findData(QStringLiteral("ADET")));
            auto *op = row->findChild<QComboBox *>(QStringLiteral("cbOp"));
            op->setCurrentIndex(op->findData(int(FilterOp::GreaterOrEqual)));
            row->findChild<QLineEdit *>(QStringLiteral("edValue"))->setText(QStringLiteral("2"));
            return int(QDialog::Accepted);
        });
        QVERIFY(g.showFilterDialog(&prefill));
        // The mid(1) drops the first name, so "Sema Araç" alone is expected: the prefilled "S%"
        // and the added condition have to hold together.
        QCOMPARE(shownColumn(g, "FIRMA"), (QStringList{"Şule Ticaret", "Sema Araç"}).mid(1));
        QCOMPARE(g.filter().conditions.size(), 2);
        QCOMPARE(g.filter().conditions[1].value.toDouble(), 2.0);
    }

    void editingPassesToSource()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        g.sortBy(QStringLiteral("FIRMA"));
        GridModel *gm = g.gridModel();
        // This index is used through the whole test. It keeps meaning the same cell because the
        // grid is sorted by FIRMA and only ADET is changed, so no row moves.
        const QModelIndex cell = gm->index(0, g.columnIndex("ADET"));   // "Cem Servis", source row 1
        QVERIFY(!(gm->flags(cell) & Qt::ItemIsEditable));
        // A write is refused by the model itself while the grid is read-only, not only by the
        // missing editable flag.
        QVERIFY(!gm->setData(cell, 9));
        g.setEditable(true);
        QVERIFY(gm->flags(cell) & Qt::ItemIsEditable);
        QVERIFY(gm->setData(cell, 9));
        // Shown place 0 is source row 1, so the value has to land in item(1, 4). A write that used
        // the shown row as the source row would change row 0.
        QCOMPARE(m->item(1, 4)->data(Qt::EditRole).toInt(), 9);
        // A column's own read-only mark wins over the editable grid.
        g.setColumnReadOnly(QStringLiteral("ADET"), true);
        QVERIFY(!(gm->flags(cell) & Qt::ItemIsEditable));
        // A source change shows in the footer at once.
        g.setFooterSummary(QStringLiteral("ADET"), SummaryKind::Sum);
        // The column added up to 18 before; this cell went from 1 to 9, so 18 - 1 + 9 = 26.
        QCOMPARE(g.footerText(QStringLiteral("ADET")), QStringLiteral("26"));
    }

    void columnChooserNeverOffersHiddenFromChooser()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        // Hidden by the user and not barred from the chooser: such a column must still be offered,
        // or there would be no way to bring it back.
        g.setColumnVisible(QStringLiteral("ADET"), false);
        ScriptedUiScope s;
        QStringList offered;
        s->onDialog(QStringLiteral("GridColumnChooser"), [&](QDialog *d) {
            auto *dlg = static_cast<GridColumnChooser *>(d);
            // Kept in an outer variable because the dialog is gone when the checks run; the
            // handler captures it by reference.
            offered = dlg->offeredFields();
            dlg->setChecked(QStringLiteral("ADET"), true);
            dlg->setChecked(QStringLiteral("TARIH"), false);
            return int(QDialog::Accepted);
        });
        QVERIFY(g.showColumnChooser());
        QVERIFY(!offered.contains(QStringLiteral("NOTU")));
        QVERIFY(offered.contains(QStringLiteral("ADET")));
        // ADET comes back to its old place between TUTAR and DURUM, not to the end, and TARIH
        // leaves without moving the others.
        QCOMPARE(g.visibleFields(), (QStringList{"BAYI_KOD", "FIRMA", "TUTAR", "ADET", "DURUM"}));
        QVERIFY(!g.treeView()->header()->isSectionHidden(g.columnIndex("ADET")));
    }

    void rowStylesByName()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        // The style name is set on the row's first cell only, yet the check below reads column 3:
        // the style counts for the whole row.
        m->item(2, 0)->setData(QStringLiteral("cxStyleCream"), FieldRole::RowStyle);
        GridView g;
        g.setModel(m.get());
        GridModel *gm = g.gridModel();
        QCOMPARE(gm->index(2, 3).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(240, 202, 166));
        QVERIFY(!gm->index(1, 3).data(Qt::BackgroundRole).isValid());
        // A form's own rule wins over the row role.
        g.setRowStyleFunction([&](int r) { return r == 1 ? QStringLiteral("cxStyleRed") : QString(); });
        QCOMPARE(gm->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 128, 128));
        QCOMPARE(gm->index(2, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(240, 202, 166));
    }

    void multiSelectInShownOrder()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        g.setMultiSelect(true);
        g.sortBy(QStringLiteral("FIRMA"));
        auto *sel = g.treeView()->selectionModel();
        GridModel *gm = g.gridModel();
        // The lower place is selected first on purpose of the check: places 4 and 0 are source
        // rows 7 and 1, and the result must be 1, 7 as shown, not 7, 1 as selected.
        sel->select(gm->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(gm->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(g.selectedSourceRows(), (QVector<int>{1, 7}));
    }

    void bandsAndFixedBand()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        // The bands set the column order: TARIH, which stood before TUTAR, now comes after ADET
        // because its band is the last. Only the first band is marked fixed, and its columns are
        // the ones the fixed view shows.
        g.setBands({{QStringLiteral("Bayi"), {QStringLiteral("BAYI_KOD"), QStringLiteral("FIRMA")}, true, true},
                    {QStringLiteral("Dönem1"), {QStringLiteral("TUTAR"), QStringLiteral("ADET")}, false, true},
                    {QStringLiteral("Diğer"), {QStringLiteral("TARIH"), QStringLiteral("DURUM")}, false, true}});
        g.resize(800, 300);
        g.show();
        // A widget counts as visible only when its window is shown, so the check on the fixed view
        // and the screenshot both need the window up first.
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QCOMPARE(g.viewKind(), GridViewKind::Banded);
        QCOMPARE(g.visibleFields(), (QStringList{"BAYI_KOD", "FIRMA", "TUTAR", "ADET", "TARIH", "DURUM"}));
        QVERIFY(g.fixedView()->isVisible());
        QVERIFY(!g.fixedView()->header()->isSectionHidden(g.columnIndex("FIRMA")));
        QVERIFY(g.fixedView()->header()->isSectionHidden(g.columnIndex("TUTAR")));
        // Bands are numbered from 0, so 2 is the third one, "Diğer", and both of its columns
        // disappear together.
        g.setBandVisible(2, false);
        QCOMPARE(g.visibleFields(), (QStringList{"BAYI_KOD", "FIRMA", "TUTAR", "ADET"}));
        QVERIFY(g.treeView()->header()->isSectionHidden(g.columnIndex("DURUM")));
        SaveScreenshot(&g, QStringLiteral("grid_banded.png"));
    }

    void cardViewEditsInPlace()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        g.setViewKind(GridViewKind::Card);
        g.setEditable(true);
        QTableView *cards = g.cardView();
        // One card (column) per row, one line per shown field.
        QCOMPARE(cards->model()->columnCount(), 8);
        QVERIFY(cards->verticalHeader()->isSectionHidden(g.columnIndex("NOTU")));
        // The index is therefore (field, record): this writes FIRMA of record 3, which is item(3,
        // 1) in the source model.
        QVERIFY(cards->model()->setData(cards->model()->index(g.columnIndex("FIRMA"), 3), QStringLiteral("Yeni Ad")));
        QCOMPARE(m->item(3, 1)->data(Qt::EditRole).toString(), QStringLiteral("Yeni Ad"));
    }

    void layoutTextRoundTrip()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        QString saved;
        {
            GridView g(nullptr, QStringLiteral("cxGrid1DBTableView1"));
            g.setModel(m.get());
            g.setColumnPosition(QStringLiteral("TUTAR"), 0);
            g.setColumnVisible(QStringLiteral("TARIH"), false);
            g.setColumnWidth(QStringLiteral("FIRMA"), 333);
            g.groupBy({QStringLiteral("BAYI_KOD")});
            g.sortBy(QStringLiteral("ADET"), Qt::DescendingOrder);
            saved = g.layoutText();
            // Fields are split by commas and their parts by semicolons: name, visible, place,
            // group level, sort key number, sort direction, width. TUTAR was moved to place 0 and
            // is neither grouped nor sorted, which gives -1, -1 and 0.
            QVERIFY(saved.startsWith(QStringLiteral("TUTAR;1;0;-1;-1;0;")));
            // Moving TUTAR to the front pushed BAYI_KOD from place 0 to 1. Its group level is 0,
            // the outermost, and a grouped column still counts as visible in the text.
            QVERIFY(saved.contains(QStringLiteral("BAYI_KOD;1;1;0;-1;")));
            QVERIFY(saved.contains(QStringLiteral("FIRMA;1;2;-1;-1;0;333")));
            QVERIFY(saved.contains(QStringLiteral("TARIH;0;3;")));
            // ADET is the first sort key, number 0, and 2 stands for descending; unsorted columns
            // carry 0 there.
            QVERIFY(saved.contains(QStringLiteral("ADET;1;4;-1;0;2;")));
        }
        // A second grid that has seen none of the calls above, so whatever matches below can only
        // have come from the text.
        GridView fresh(nullptr, QStringLiteral("cxGrid1DBTableView1"));
        fresh.setModel(m.get());
        // Unknown fields and unreadable parts are skipped.
        fresh.applyLayoutText(saved + QStringLiteral(",YOK_BOYLE;1;0;0;0;1;50"));
        QCOMPARE(fresh.layoutText(), saved);
        QCOMPARE(fresh.groupedFields(), QStringList{"BAYI_KOD"});
        QCOMPARE(fresh.firstSortedField(), QStringLiteral("ADET"));
        QCOMPARE(fresh.column(QStringLiteral("FIRMA"))->width, 333);
        QCOMPARE(fresh.treeView()->header()->sectionSize(fresh.columnIndex("FIRMA")), 333);
        // A place of "x" and a width of "abc" cannot be read as numbers, so the width set before
        // must stay and not fall to 0.
        fresh.applyLayoutText(QStringLiteral("FIRMA;1;x;-1;-1;0;abc"));
        QCOMPARE(fresh.column(QStringLiteral("FIRMA"))->width, 333);

        // Short mode: visibility and order only.
        GridView shortView;
        shortView.setModel(m.get());
        // BAYI_KOD is given with all the long parts on purpose: in short mode its group level,
        // sort key and width are passed over, and the two checks below see neither a group nor a
        // sort.
        shortView.applyLayoutText(QStringLiteral("ADET;1,FIRMA;0,BAYI_KOD;1;5;0;0;1;99"), GridLayoutMode::Short);
        QCOMPARE(shortView.visibleFields().mid(0, 2), (QStringList{"ADET", "BAYI_KOD"}));
        QVERIFY(shortView.groupedFields().isEmpty());
        QVERIFY(shortView.gridModel()->sortColumns().isEmpty());
        // The first 22 characters end in the middle of BAYI_KOD, which is enough to show that a
        // field takes only its name and a visible mark.
        QCOMPARE(shortView.layoutText(GridLayoutMode::Short).left(22), QStringLiteral("ADET;1,FIRMA;0,BAYI_KO"));

        // Through the store, under form name "." view name.
        GridView stored(nullptr, QStringLiteral("cxGrid1DBTableView1"));
        stored.setModel(m.get());
        // With nothing stored under that form name the load returns false and leaves the columns
        // as the model gave them.
        QVERIFY(!LoadGridLayout(QStringLiteral("TFormNeverSaved"), &stored));
        QCOMPARE(stored.visibleFields().first(), QStringLiteral("BAYI_KOD"));   // design-time columns
        fresh.setObjectName(QStringLiteral("cxGrid1DBTableView1"));
        SaveGridLayout(QStringLiteral("TFormRaporTest"), &fresh);
        // Compared with the text saved at the start, so this also shows that the unreadable
        // one-field text applied above changed nothing else in the layout.
        QCOMPARE(GetRegistryValue(QStringLiteral("AYARLAR"), QStringLiteral("GRIDS"), QStringLiteral("TFormRaporTest.cxGrid1DBTableView1"), -1), saved);
        QVERIFY(LoadGridLayout(QStringLiteral("TFormRaporTest"), &stored));
        QCOMPARE(stored.layoutText(), saved);
    }

    void sourceResetKeepsUserColumns()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        g.setColumnVisible(QStringLiteral("FIRMA"), false);
        g.sortBy(QStringLiteral("TUTAR"));
        // Two of eight rows go while a column is hidden and a sort is set; both settings have to
        // survive the change in the source.
        m->removeRows(0, 2);
        QCOMPARE(g.rowCount(), 6);
        QVERIFY(!g.column(QStringLiteral("FIRMA"))->visible);
        QCOMPARE(g.firstSortedField(), QStringLiteral("TUTAR"));
        // Appending rows without sort or filter follows the source directly.
        g.clearSort();
        // The new row has only its first cell, so the grid has to cope with a row whose other
        // items do not exist.
        m->appendRow(QList<QStandardItem *>{new QStandardItem(QStringLiteral("B09"))});
        QCOMPARE(g.rowCount(), 7);
    }

    // A plain cell is painted without the style's text layouts: where its text is drawn, how
    // it is cut and in which colour must be what the style draws, for left and right aligned
    // texts, a text too long for its cell, a selected cell and one with the focus.
    void plainCellsPaintAsTheStyleDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("selected");
        QTest::newRow("left") << "Şükrü Çağlar" << int(Qt::AlignLeft | Qt::AlignVCenter) << 160 << false;
        QTest::newRow("right number") << "1.234,50" << int(Qt::AlignRight | Qt::AlignVCenter) << 120 << false;
        QTest::newRow("centred") << "İPEK" << int(Qt::AlignHCenter | Qt::AlignVCenter) << 120 << false;
        QTest::newRow("cut short") << "Gümüşhane İl Özel İdaresi Müdürlüğü" << int(Qt::AlignLeft | Qt::AlignVCenter) << 90 << false;
        QTest::newRow("selected") << "Ömer" << int(Qt::AlignLeft | Qt::AlignVCenter) << 120 << true;
    }
    void plainCellsPaintAsTheStyleDoes()
    {
        QFETCH(QString, text);
        QFETCH(int, align);
        QFETCH(int, width);
        QFETCH(bool, selected);
        QTreeView t;
        t.resize(300, 100);
        QStyleOptionViewItem o;
        o.initFrom(t.viewport());
        o.widget = &t;
        o.font = t.font();
        o.fontMetrics = QFontMetrics(o.font);
        // The height is the grid's own row height, so both drawings place the text in the same
        // cell the grid would use.
        o.rect = QRect(0, 0, width, GridRowHeight(o.font));
        o.text = text;
        o.features = QStyleOptionViewItem::HasDisplay;
        o.displayAlignment = Qt::Alignment(align);
        o.textElideMode = Qt::ElideRight;
        // The tree is never shown, so its viewport does not count as active; the flags are set by
        // hand to get the colours of an active window.
        o.state |= QStyle::State_Enabled | QStyle::State_Active;
        if (selected) o.state |= QStyle::State_Selected | QStyle::State_HasFocus;
        bool painted = false;
        // Draws the same option either with the grid's short path or with the style. The picture
        // is four pixels larger than the cell each way, so a text that runs over the edge leaves
        // ink where it can be seen.
        const auto paint = [&](bool plain) {
            QImage img(o.rect.size() + QSize(4, 4), QImage::Format_ARGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            if (plain) painted = PaintPlainGridCell(&p, o);
            else t.style()->drawControl(QStyle::CE_ItemViewItem, &o, &p, &t);
            return img;
        };
        const QImage mine = paint(true), theirs = paint(false);
        // The short path reports whether it took the cell. If it declined, the picture would prove
        // nothing about it, so this is checked before any pixels.
        QVERIFY(painted);
        // The inked box and the colours used: the same to a pixel of the text's placing.
        const auto ink = [](const QImage &img, QRgb background) {
            QRect box;
            QSet<QRgb> colours;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixel(x, y) != background) {
                        box |= QRect(x, y, 1, 1);
                        colours.insert(img.pixel(x, y));
                    }
            return std::pair{box, colours};
        };
        // For a selected cell the background is the panel colour, read from the style's picture at
        // the top of the cell. It is used for both pictures, so if the short path filled the panel
        // in another colour, its whole panel would count as ink.
        const QRgb back = selected ? theirs.pixel(o.rect.width() / 2, 1) : QColor(Qt::white).rgb();
        const auto [myBox, myColours] = ink(mine, back);
        const auto [box, colours] = ink(theirs, back);
        QVERIFY2(!box.isEmpty(), "the style drew nothing");
        for (const int d : {myBox.left() - box.left(), myBox.right() - box.right(), myBox.top() - box.top(),
                            myBox.bottom() - box.bottom()})
            QVERIFY2(qAbs(d) <= 1, qPrintable(QStringLiteral("ink %1,%2 %3x%4, the style's %5,%6 %7x%8")
                                                  .arg(myBox.x()).arg(myBox.y()).arg(myBox.width()).arg(myBox.height())
                                                  .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
        // Darkest and lightest ink alike: the text's colour and the panel's.
        const auto extremes = [](const QSet<QRgb> &c) {
            int lo = 255, hi = 0;
            for (QRgb v : c) { lo = qMin(lo, qGray(v)); hi = qMax(hi, qGray(v)); }
            return std::pair{lo, hi};
        };
        const auto [myLo, myHi] = extremes(myColours);
        const auto [lo, hi] = extremes(colours);
        QVERIFY(qAbs(myLo - lo) <= 24 && qAbs(myHi - hi) <= 24);
    }

    // Cells and captions are sized without a text layout where they can be: the sizes must be
    // those the style measures, through sorting and a caption that changes.
    void cellAndCaptionSizesAsTheStyleMeasures()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        // A text with a line break cannot be measured as one line, so this cell checks that the
        // short way of measuring steps aside where it does not fit.
        setFixtureCell(m.get(), 2, 1, QStringLiteral("İki\nsatır"));
        GridView g;
        g.setModel(m.get());
        g.resize(900, 400);
        g.show();
        QTreeView *t = g.treeView();
        QStyleOptionViewItem opt;
        opt.initFrom(t->viewport());
        opt.widget = t;
        opt.font = t->font();
        opt.fontMetrics = QFontMetrics(t->font());
        QStyledItemDelegate plain;
        for (int r = 0; r < g.gridModel()->rowCount(); ++r)
            for (int c = 0; c < g.gridModel()->columnCount(); ++c) {
                const QModelIndex i = g.gridModel()->index(r, c);
                QSize want = plain.sizeHint(opt, i);
                // The grid differs from the plain delegate in one thing: no cell is lower than the
                // grid's row height. The width must match as it is.
                want.setHeight(qMax(want.height(), GridRowHeight(opt.font)));
                QCOMPARE(t->itemDelegateForIndex(i)->sizeHint(opt, i), want);
            }
        // A header of its own over the same model, measured by Qt alone. It is not connected to
        // the grid, so setting its sort arrow sorts nothing.
        QHeaderView reference(Qt::Horizontal);
        reference.setModel(g.gridModel());
        reference.setSortIndicatorShown(true);
        // The arrow is copied first because it adds to the width of the sorted column. Hidden
        // columns are skipped, as a header reports 0 for them and the reference hides none. A
        // failed QCOMPARE leaves only this lambda, so the test goes on, but the failure is
        // recorded.
        auto sameCaptions = [&] {
            reference.setSortIndicator(t->header()->sortIndicatorSection(), t->header()->sortIndicatorOrder());
            for (int c = 0; c < g.gridModel()->columnCount(); ++c)
                if (!t->header()->isSectionHidden(c)) QCOMPARE(t->header()->sectionSizeHint(c), reference.sectionSizeHint(c));
        };
        sameCaptions();
        g.sortBy(QStringLiteral("FIRMA"), Qt::DescendingOrder);
        sameCaptions();
        g.setColumnCaption(QStringLiteral("FIRMA"), QStringLiteral("Çok daha uzun bir firma başlığı"));
        sameCaptions();
    }

    // A long flat list reaches the view in batches; the grid still counts, sums, sorts and
    // moves over every row, and the keys reach rows the view has not fetched yet.
    void longListComesToTheViewInBatches()
    {
        const int n = 1000;
        GridFixtureModel m(n, 2);
        m.setHeaderData(0, Qt::Horizontal, QStringLiteral("NO"), FieldRole::Name);
        m.setHeaderData(0, Qt::Horizontal, int(QMetaType::Int), FieldRole::FieldType);
        m.setHeaderData(1, Qt::Horizontal, QStringLiteral("AD"), FieldRole::Name);
        for (int r = 0; r < n; ++r) {
            setFixtureCell(&m, r, 0, r);
            setFixtureCell(&m, r, 1, QStringLiteral("Satır %1").arg(r));
        }
        GridView g;
        g.setModel(&m);
        GridModel *gm = g.gridModel();
        gm->setFetchBatch(100);
        // The model was already set with the usual batch size, so the rows have to be built again
        // for 100 to take effect.
        gm->rebuild();
        g.setFooterSummary(QStringLiteral("NO"), SummaryKind::Sum);
        g.setMultiSelect(true);
        g.resize(600, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QTreeView *t = g.treeView();
        // Two counts side by side: the tree's model has handed out 100 rows while the grid reports
        // all 1000. The sum in the footer, 1000 * 999 / 2 = 499500, is likewise over all rows.
        QCOMPARE(t->model()->rowCount(), 100);
        QCOMPARE(g.rowCount(), n);
        QCOMPARE(g.footerValue(QStringLiteral("NO")).toDouble(), n * (n - 1) / 2.0);

        // Keys: Down past the fetched rows, Page Down, Ctrl+End to the real last row, Home.
        QVERIFY(g.setCurrentSourceRow(99));
        // Row 99 is the last one the view has, so this key can move on only if the next batch is
        // fetched first.
        QTest::keyClick(t, Qt::Key_Down);
        QCOMPARE(g.currentSourceRow(), 100);
        QTest::keyClick(t, Qt::Key_PageDown);
        QVERIFY(g.currentSourceRow() > 100);
        QTest::keyClick(t, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(g.currentSourceRow(), n - 1);
        QCOMPARE(t->model()->rowCount(), n);
        QTest::keyClick(t, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(g.currentSourceRow(), 0);

        // A new order starts again with one batch; a row beyond it is fetched when asked for.
        g.sortBy(QStringLiteral("NO"), Qt::DescendingOrder);
        QCOMPARE(t->model()->rowCount(), 100);
        QVERIFY(g.setCurrentSourceRow(3));
        QCOMPARE(g.currentSourceRow(), 3);
        // Descending, source row 3 stands at place 999 - 3 = 996, so at least 997 rows must have
        // been fetched to show it.
        QCOMPARE(gm->shownPosition(3), n - 4);
        QVERIFY(t->model()->rowCount() >= n - 3);

        // Select all takes every row; scrolling to the bottom fetches the next batch.
        g.clearSort();
        t->selectAll();
        QCOMPARE(g.selectedSourceRows().size(), n);
        // No sort is set any more; the call serves to start again with one batch, since selecting
        // everything had fetched all rows.
        g.clearSort();
        QCOMPARE(t->model()->rowCount(), 100);
        QCoreApplication::processEvents();   // the view lays the batch out
        t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
        const int fetched = t->model()->rowCount();
        // The upper bound matters for what follows: with fewer than 900 rows fetched, and one more
        // after the insert at 10, row 900 is still outside the fetched part.
        QVERIFY(fetched > 100 && fetched < 900);

        // Source rows inserted and removed inside the fetched rows show; beyond them they count only.
        m.insertRow(10);
        QCOMPARE(t->model()->rowCount(), fetched + 1);
        m.insertRow(900);
        m.removeRow(950);
        QCOMPARE(t->model()->rowCount(), fetched + 1);
        // Two rows were inserted and one removed, so the grid has 1001, although only the insert
        // at 10 reached the view.
        QCOMPARE(g.rowCount(), n + 1);
        m.removeRow(0);
        QCOMPARE(t->model()->rowCount(), fetched);

        // Cards get every row at once.
        g.setViewKind(GridViewKind::Card);
        QCOMPARE(g.cardView()->model()->columnCount(), g.rowCount());
    }

    // The data rows a view reaches by walking the model, in order, as shown places.
    static QVector<int> walkedPlaces(GridModel *gm, const QModelIndex &parent = {})
    {
        // Goes down into each group in turn and notes the place of each data row; group rows
        // themselves add nothing. Places count data rows only, so a result of 0, 1, 2 and so on
        // without a gap means the model has handed out a true prefix of the shown order. Closed
        // groups are walked too, as this reads the model and not the tree.
        QVector<int> places;
        for (int r = 0; r < gm->rowCount(parent); ++r) {
            const QModelIndex i = gm->index(r, 0, parent);
            if (gm->isGroupRow(i)) places += walkedPlaces(gm, i);
            else places << gm->shownPosition(gm->sourceRow(i));
        }
        return places;
    }

    // A long grouped list (two levels) reaches the view in batches too: the view always has a
    // prefix of the shown rows, groups marked open open as they arrive, moves and scrolling
    // fetch on, and the counts and exports cover every row.
    void longGroupedListComesToTheViewInBatches()
    {
        const int n = 1000;
        GridFixtureModel m(n, 3);
        const char *names[] = {"NO", "BOLGE", "BAYI"};
        for (int c = 0; c < 3; ++c) {
            m.setHeaderData(c, Qt::Horizontal, QString::fromLatin1(names[c]), FieldRole::Name);
            m.setHeaderData(c, Qt::Horizontal, int(QMetaType::Int), FieldRole::FieldType);
        }
        for (int r = 0; r < n; ++r) {
            setFixtureCell(&m, r, 0, r);
            setFixtureCell(&m, r, 1, r / 100);   // 10 regions of 10 dealers of 10 rows
            setFixtureCell(&m, r, 2, r / 10);
        }
        GridView g;
        g.setModel(&m);
        GridModel *gm = g.gridModel();
        // Checks the model's structure and signals after every change for as long as it lives, so
        // it is set up before the batches begin. A batch that ends inside a group makes rows
        // arrive at two levels, which is easy to announce wrongly.
        QAbstractItemModelTester tester(gm, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Not a multiple of ten on purpose of the case: each batch boundary here falls inside a
        // dealer of ten rows. The size takes effect with the groupBy below.
        gm->setFetchBatch(95);
        g.setGroupSummary(QStringLiteral("NO"), SummaryKind::Count);
        g.groupBy({QStringLiteral("BOLGE"), QStringLiteral("BAYI")});
        g.expandAll();
        g.resize(600, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QTreeView *t = g.treeView();
        // The places a full prefix of the given length must give: 0 to count - 1.
        auto expected = [](int count) {
            QVector<int> v(count);
            std::iota(v.begin(), v.end(), 0);
            return v;
        };
        // One batch: region 0, its dealers 0 to 9, of dealer 9 its first five rows.
        QCOMPARE(gm->fetchedRowCount(), 95);
        QCOMPARE(walkedPlaces(gm), expected(95));
        QCOMPARE(gm->rowCount(), 1);
        const QModelIndex region0 = gm->index(0, 0);
        QCOMPARE(gm->rowCount(region0), 10);
        QCOMPARE(gm->rowCount(gm->index(9, 0, region0)), 5);
        QVERIFY(t->isExpanded(gm->index(9, 0, region0)));
        // Only five of the ten rows of dealer 9 are in the view, yet its text says ten: summaries
        // come from the whole list, not from the fetched part.
        QVERIFY(gm->groupRowText(gm->groupNode(gm->index(9, 0, region0))).contains(QStringLiteral("Adet: 10")));
        QCOMPARE(g.rowCount(), n);

        // Down from the last fetched row goes on into the next batch: five rows of dealer 9,
        // the group rows of region 1 and dealer 10, then row 100.
        QVERIFY(g.setCurrentSourceRow(94));
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(t, Qt::Key_Down);
        QCOMPARE(g.currentSourceRow(), 100);
        // Two batches of 95. The second one also brings the rest of dealer 9, so an existing group
        // grows while new groups are added behind it.
        QVERIFY(gm->fetchedRowCount() >= 190);
        QCOMPARE(walkedPlaces(gm), expected(gm->fetchedRowCount()));
        QVERIFY(t->isExpanded(gm->index(1, 0)));
        QVERIFY(t->isExpanded(gm->index(0, 0, gm->index(1, 0))));

        // Scrolling to the bottom fetches the next batch; exports cover every row of the open groups.
        QCoreApplication::processEvents();
        const int before = gm->fetchedRowCount();
        t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum());
        QVERIFY(gm->fetchedRowCount() > before && gm->fetchedRowCount() < n);
        QCOMPARE(walkedPlaces(gm), expected(gm->fetchedRowCount()));
        // The export reads the grid model's full order and not the fetched part, so all 1000 rows
        // come out although the view has only some of them. The source is rewound before the first
        // row is read.
        auto src = gridViewSource(&g, false);
        src->rewind();
        ExportRow row;
        int dataRows = 0, groupRows = 0;
        while (src->next(row)) {
            if (row.kind == ExportRow::Data) ++dataRows;
            if (row.kind == ExportRow::Group) ++groupRows;
        }
        QCOMPARE(dataRows, n);
        QCOMPARE(groupRows, 10 + 100);

        // A new order starts again with one batch, the open groups stay open.
        g.sortBy(QStringLiteral("NO"), Qt::DescendingOrder);
        QCOMPARE(gm->fetchedRowCount(), 95);
        QCOMPARE(walkedPlaces(gm), expected(95));
        QVERIFY(t->isExpanded(gm->index(0, 0)));
        // From the inside out: region 0, its first dealer, that dealer's first row. Dealer 0 has
        // rows 0 to 9, and descending puts 9 first, while the groups themselves stay ascending.
        QCOMPARE(gm->index(0, 0, gm->index(0, 0, gm->index(0, 0))).data().toInt(), 9);
        // Ctrl+End reaches the real last row, in a group the view had not had.
        QVERIFY(g.setCurrentSourceRow(gm->shownSourceRow(0)));
        // The last shown row is the lowest number of the last dealer, source row 990, because NO
        // is descending inside the groups. Asking shownSourceRow keeps the check free of that
        // detail.
        QTest::keyClick(t, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(gm->allFetched());
        QCOMPARE(g.currentSourceRow(), gm->shownSourceRow(n - 1));
        QCOMPARE(walkedPlaces(gm), expected(n));

        // Grouped anew, the groups are closed and leave the viewport's bottom empty: the view
        // fetches until it is filled, and no further.
        g.groupBy({QStringLiteral("BAYI")});
        // The first 95 rows reach into dealers 0 to 9, so ten closed groups are all the view has
        // at first.
        QCOMPARE(gm->rowCount(), 10);
        // Filling the viewport happens when events are processed, so the check is repeated until
        // it holds or times out. A scroll range above 0 means the groups no longer fit, which is
        // where fetching has to stop.
        QTRY_VERIFY(gm->rowCount() > 10 && t->verticalScrollBar()->maximum() > 0);
        QVERIFY(!gm->allFetched());
        QCOMPARE(walkedPlaces(gm), expected(gm->fetchedRowCount()));
    }
};

VELMORA_TEST_MAIN(TstGrid)
#include "tst_grid.moc"
