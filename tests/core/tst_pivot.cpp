// The pivot engine and view: cells, subtotals and grand totals checked against the same
// figures computed by the database, filters, sorting, opening and closing nodes, the areas.
#include "core/grid/result_model.h"
#include "core/pivot/pivot_view.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QListWidget>
#include <QTableView>
#include <cmath>

// The same generated sales table is read into a ResultModel and handed to the pivot, and the
// figures that come out are compared with SQL run on the same connection. Two tests drive
// PivotEngine directly: they assign fields to areas, call compute() and read cells by a row node
// and a column node. The last one goes through PivotView and its table model, where header rows
// and label columns count as cells and shift the indexes. The table is created once, so the row
// and column counts in the tests depend on the way it is filled.
class TstPivot : public QObject {
    Q_OBJECT
    PgConnection m_db;

    // GROUPING SETS returns null for a column that a set leaves out, and this turns it into the
    // total mark. It works because the generated dealers, models and months are themselves free of
    // nulls.
    static QString key(const QVariant &v) { return v.isNull() ? QStringLiteral("<total>") : v.toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        // Row g=5 gives dealer B02, model İnci, month 6, quantity 0 and the amount 185 * 1.25 + 5
        // / 3 = 232.92. Dealer, model and month all follow from g modulo 12, so each pair of
        // dealer and model falls into a single month and most cells of the pivot are empty. The
        // UPDATE adds null amounts in month 2, such as row 25.
        m_db.execScript(QStringLiteral(
            "CREATE TABLE PVT_SATIS (BAYI varchar(10), MODEL varchar(20), AY integer, TUTAR double precision, ADET integer);"
            "INSERT INTO PVT_SATIS SELECT (ARRAY['B01','B02','B03','Ç04'])[1 + g % 4], (ARRAY['Şahin','İnci','Ilgaz'])[1 + (g / 4) % 3],"
            " 1 + (g * 7) % 6, round(((g * 37) % 1000) * 1.25 + g / 3.0, 2), (g % 5) FROM generate_series(1, 157) g;"
            "UPDATE PVT_SATIS SET TUTAR = NULL WHERE ADET = 0 AND AY = 2;"));
    }

    // Every cell of the pivot (rows BAYI, MODEL; columns AY) equals the database's figures,
    // subtotals and grand totals included.
    void cellsMatchTheDatabase_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sqlAggregate");
        QTest::newRow("sum") << int(SummaryKind::Sum) << "COALESCE(SUM(TUTAR), 0)";
        // COUNT(*) includes rows whose amount is null, so the engine has to count rows here and
        // not amounts.
        QTest::newRow("count") << int(SummaryKind::Count) << "COUNT(*)";
        QTest::newRow("average") << int(SummaryKind::Average) << "AVG(TUTAR)";
        QTest::newRow("min") << int(SummaryKind::Min) << "MIN(TUTAR)";
        QTest::newRow("max") << int(SummaryKind::Max) << "MAX(TUTAR)";
    }
    void cellsMatchTheDatabase()
    {
        QFETCH(int, kind);
        QFETCH(QString, sqlAggregate);
        ResultModel model(m_db.exec(QStringLiteral("SELECT BAYI, MODEL, AY, TUTAR, ADET FROM PVT_SATIS")));
        PivotEngine e;
        // The engine is given the model's address, so the model is declared first and outlives it.
        e.setSourceModel(&model);
        e.setArea(QStringLiteral("BAYI"), PivotArea::Row);
        e.setArea(QStringLiteral("MODEL"), PivotArea::Row);
        e.setArea(QStringLiteral("AY"), PivotArea::Column);
        e.setArea(QStringLiteral("TUTAR"), PivotArea::Data);
        e.setSummary(QStringLiteral("TUTAR"), SummaryKind(kind));
        e.compute();

        // The six sets are the kinds of cell the pivot has: model, dealer and grand total lines,
        // each by month and in the total column. MODEL without BAYI is missing because models
        // appear only under a dealer.
        const PgResult sql = m_db.exec(QStringLiteral("SELECT BAYI, MODEL, AY, %1 AS V FROM PVT_SATIS "
                                                      "GROUP BY GROUPING SETS ((BAYI, MODEL, AY), (BAYI, MODEL), (BAYI, AY), (BAYI), (AY), ())")
                                           .arg(sqlAggregate));
        QHash<QString, QVariant> expected;
        // Keys read like "B01/Şahin/1" for a cell and "B01/<total>/1" for a dealer's subtotal in
        // month 1.
        for (int r = 0; r < sql.rowCount(); ++r)
            expected.insert(key(sql.value(r, 0)) + u'/' + key(sql.value(r, 1)) + u'/' + key(sql.value(r, 2)), sql.value(r, 3));

        int checked = 0;
        const auto rows = e.rowLines(true), cols = e.columnLines(true);
        for (const auto &rl : rows)
            for (const auto &cl : cols) {
                QString dealer = QStringLiteral("<total>"), mdl = QStringLiteral("<total>"), month = QStringLiteral("<total>");
                // Climbs from the line's node to the root, whose level is below 0. A model line
                // fills both names, a dealer's total line only the dealer, and the grand total
                // neither, so the unfilled parts keep the total mark.
                for (const PivotEngine::Node *n = rl.node; n && n->level >= 0; n = n->parent)
                    (n->level == 0 ? dealer : mdl) = n->key.toString();
                if (cl.node->level >= 0) month = cl.node->key.toString();
                const QString k = dealer + u'/' + mdl + u'/' + month;
                const QVariant got = e.value(rl.node, cl.node, 0);
                if (!expected.contains(k)) {   // no row for this dealer, model and month
                    // A combination without rows must be null and not 0, or an empty cell would
                    // look like a real figure.
                    QVERIFY2(got.isNull(), qPrintable(k));
                    continue;
                }
                const QVariant want = expected.value(k);
                // The group exists here but has no amount to show. Where there is one, a small
                // tolerance is needed, as engine and database may add the doubles in a different
                // order.
                if (want.isNull()) QVERIFY2(got.isNull(), qPrintable(k));
                else QVERIFY2(std::abs(got.toDouble() - want.toDouble()) < 1e-6, qPrintable(k + u' ' + got.toString() + u' ' + want.toString()));
                ++checked;
            }
        // Catches lines the pivot lacks: the loop visits only cells the engine offers, so a
        // missing subtotal would otherwise go unnoticed.
        QCOMPARE(checked, expected.size());
    }

    void filterSortAndTurkishOrder()
    {
        ResultModel model(m_db.exec(QStringLiteral("SELECT BAYI, MODEL, AY, TUTAR, ADET FROM PVT_SATIS")));
        PivotEngine e;
        e.setSourceModel(&model);
        e.setArea(QStringLiteral("MODEL"), PivotArea::Row);
        e.setArea(QStringLiteral("ADET"), PivotArea::Data);
        e.setArea(QStringLiteral("BAYI"), PivotArea::Filter);
        // The list names the values to leave out, so B02 and B03 remain.
        e.setExcluded(QStringLiteral("BAYI"), {QStringLiteral("B01"), QStringLiteral("Ç04")});
        e.compute();
        QStringList models;
        for (const auto &ch : e.rowRoot()->children) models << ch->text;
        QCOMPARE(models, (QStringList{"Ilgaz", "İnci", "Şahin"}));
        const qlonglong want = m_db.exec(QStringLiteral("SELECT SUM(ADET) FROM PVT_SATIS WHERE BAYI NOT IN ('B01','Ç04')")).value(0, 0).toLongLong();
        // The two roots meet in the grand total, which must leave out the excluded dealers as
        // well.
        QCOMPARE(qlonglong(e.value(e.rowRoot(), e.columnRoot(), 0).toDouble()), want);
        e.setSortOrder(QStringLiteral("MODEL"), Qt::DescendingOrder);
        e.compute();
        // The new order shows after compute() has run again. It turns the models around, but the
        // grand total remains the last line.
        QCOMPARE(e.rowRoot()->children.front()->text, QStringLiteral("Şahin"));
        QCOMPARE(e.lineText(e.rowLines().last()), QStringLiteral("Genel Toplam"));
    }

    void viewTogglesNodesAndAreas()
    {
        ResultModel model(m_db.exec(QStringLiteral("SELECT BAYI, MODEL, AY, TUTAR, ADET FROM PVT_SATIS")));
        PivotView v(nullptr, QStringLiteral("cxPivot1"));
        v.setModel(&model);
        v.setArea(QStringLiteral("BAYI"), PivotArea::Row);
        v.setArea(QStringLiteral("MODEL"), PivotArea::Row);
        v.setArea(QStringLiteral("AY"), PivotArea::Column);
        v.setArea(QStringLiteral("ADET"), PivotArea::Data);
        v.setArea(QStringLiteral("TUTAR"), PivotArea::Data);
        v.setFieldFormat(QStringLiteral("TUTAR"), QStringLiteral(",0.00"));
        PivotTableModel *t = v.tableModel();
        // Two data fields: a caption row under the month row; 6 months + total, 2 values each.
        QCOMPARE(t->headerRows(), 2);
        QCOMPARE(t->headerColumns(), 2);
        QCOMPARE(t->columnCount(), 2 + 7 * 2);
        QCOMPARE(t->text(1, 2), QStringLiteral("ADET"));
        // Two label columns and six months of two columns each come first, so the total's group
        // starts at column 14.
        QCOMPARE(t->text(0, 2 + 6 * 2), QStringLiteral("Genel Toplam"));
        const int openRows = t->rowCount();
        // 4 dealers x (3 models + total) + grand total
        QCOMPARE(openRows - 2, 4 * 4 + 1);
        QCOMPARE(t->text(2, 0), QStringLiteral("- B01"));
        // The model's own header takes rows 0 and 1, so the first dealer is at row 2. Closing it
        // replaces three models and a total line by one line: 19 rows become 16.
        v.toggle(t->index(2, 0));
        QCOMPARE(t->rowCount(), openRows - 3);
        QCOMPARE(t->text(2, 0), QStringLiteral("+ B01"));
        // The closed dealer's line shows the dealer's total.
        const double b01 = m_db.exec(QStringLiteral("SELECT SUM(TUTAR) FROM PVT_SATIS WHERE BAYI='B01' AND AY=1")).value(0, 0).toDouble();
        // Column 3 is the second value of month 1. ADET was assigned to the data area before
        // TUTAR, so it takes column 2.
        QCOMPARE(t->rawValue(2, 3).toDouble(), b01);
        // The format's separators come out in the Turkish way: 1234.5 is shown as 1.234,50.
        QCOMPARE(t->text(2, 3), QLocale(QLocale::Turkish).toString(b01, 'f', 2));
        v.collapseAll();
        // Two header rows, four closed dealers and the grand total.
        QCOMPARE(t->rowCount(), 2 + 5);
        // Export source with everything open, whatever the view shows.
        auto src = v.exportSource(true);
        int rows = 0;
        src->rewind();
        ExportRow r;
        while (src->next(r)) ++rows;
        // openRows includes the two header rows, so the export source has to deliver them along
        // with the lines.
        QCOMPARE(rows, openRows);

        v.setVisibleAreas({false, true, false, true});
        // The view hasn't been shown yet, so isVisible() would be false for both areas.
        // isVisibleTo() tells whether the area would appear together with the view.
        QVERIFY(!v.findChild<QWidget *>(QStringLiteral("FilterArea"))->isVisibleTo(&v));
        QVERIFY(v.findChild<QWidget *>(QStringLiteral("RowArea"))->isVisibleTo(&v));
        QVERIFY(v.findChild<QWidget *>(QStringLiteral("pfBAYI")));

        // The value filter through its dialog.
        ScriptedUiScope s;
        s->onDialog(QStringLiteral("PivotFilterDialog"), [](QDialog *d) {
            auto *l = d->findChild<QListWidget *>(QStringLiteral("lstValues"));
            l->item(0)->setCheckState(Qt::Unchecked);   // B01
            return int(QDialog::Accepted);
        });
        QVERIFY(v.showFieldFilter(QStringLiteral("BAYI")));
        // Three dealers and the grand total are left. The dealers are still closed from
        // collapseAll(), so filtering must not open them again.
        QCOMPARE(t->rowCount(), 2 + 4);
        v.resize(900, 400);
        v.expandAll();
        SaveScreenshot(&v, QStringLiteral("pivot.png"));
    }
};

VELMORA_TEST_MAIN(TstPivot)
#include "tst_pivot.moc"
