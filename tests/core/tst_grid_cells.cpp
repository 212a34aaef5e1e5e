// Grid cells beyond text, driven through the view: check boxes with the field's own true and
// false values, cell buttons that run the form's action for their row, drop-downs whose list
// depends on the row, editable drop-downs, and a value a value list lacks shown as stored.
#include "core/data/field_roles.h"
#include "core/data/value_lists.h"
#include "core/db/pg_connection.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QStandardItemModel *model(const QStringList &fields, const QVector<QVariantList> &rows)
{
    auto *m = new QStandardItemModel(int(rows.size()), int(fields.size()));
    for (int c = 0; c < fields.size(); ++c) {
        m->setHeaderData(c, Qt::Horizontal, fields[c]);
        m->setHeaderData(c, Qt::Horizontal, fields[c], FieldRole::Name);
    }
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < fields.size(); ++c) m->setData(m->index(r, c), rows[r].value(c));
    return m;
}

QVariant value(QStandardItemModel *m, int row, int col)
{
    return m->data(m->index(row, col));
}

// A window holding one grid named "grid" over the model, as a form holds it.
struct GridForm {
    QWidget form;
    GridView *grid;
    explicit GridForm(QAbstractItemModel *m)
    {
        form.setObjectName(u"GridForm"_s);
        auto *lay = new QVBoxLayout(&form);
        grid = new GridView(&form, u"grid"_s);
        lay->addWidget(grid);
        grid->setModel(m);
    }
};

// A one-row grid whose date column is typed into with the keyboard and left with Return:
// what the cell then holds and shows, and what the program said.
struct TypedCell {
    QVariant stored;
    QString shown, said;
};
TypedCell typeIntoDateColumn(QMetaType::Type type, const QString &format, const QString &caption, const QVariant &held,
                             const QString &typed)
{
    ScriptedUiScope ui;
    std::unique_ptr<QStandardItemModel> m(model({"KOD", "TARIH"}, {{u"K1"_s, held}}));
    m->setHeaderData(1, Qt::Horizontal, caption);
    m->setHeaderData(1, Qt::Horizontal, int(type), FieldRole::FieldType);
    if (!format.isEmpty()) m->setHeaderData(1, Qt::Horizontal, format, FieldRole::DisplayFormat);
    GridForm f(m.get());
    f.grid->setEditable(true);
    f.form.resize(500, 200);
    Robot r(&f.form);
    r.typeInCell(u"grid"_s, 0, u"TARIH"_s, typed);
    r.key(Qt::Key_Return);
    return {value(m.get(), 0, 1), r.cellText(u"grid"_s, 0, u"TARIH"_s), ui->texts().join(u'|')};
}

}   // namespace

class TstGridCells : public QObject {
    Q_OBJECT

    // A point inside a cell of the grid's tree: at its centre, or near its right edge.
    static QPoint cellPoint(GridView &g, int row, const QString &field, bool rightEdge = false)
    {
        const QRect r = g.treeView()->visualRect(g.gridModel()->indexOfSourceRow(row, g.columnIndex(field)));
        return rightEdge ? QPoint(r.right() - 4, r.center().y()) : r.center();
    }
    static void clickCell(GridView &g, int row, const QString &field, bool rightEdge = false)
    {
        QTest::mouseClick(g.treeView()->viewport(), Qt::LeftButton, {}, cellPoint(g, row, field, rightEdge));
    }

private Q_SLOTS:
    // Ticking stores the field's true value, unticking its false value; an unknown value shows
    // unticked and ticks to the true value; a grid that is not editable changes nothing.
    void checkBoxes()
    {
        ScriptedUiScope ui;
        std::unique_ptr<QStandardItemModel> m(model({"KOD", "ONAY"}, {{"A", "E"}, {"B", "H"}, {"C", "?"}}));
        GridView g(nullptr, QStringLiteral("grid"));
        g.setModel(m.get());
        GridCells::of(&g).setCheckBox(QStringLiteral("ONAY"), QStringLiteral("E"), QStringLiteral("H"));
        g.resize(400, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QVERIFY(g.treeView()->itemDelegateForColumn(1));

        clickCell(g, 1, QStringLiteral("ONAY"));
        QCOMPARE(value(m.get(), 1, 1).toString(), QStringLiteral("H"));   // read-only grid

        g.setEditable(true);
        clickCell(g, 1, QStringLiteral("ONAY"));
        QCOMPARE(value(m.get(), 1, 1).toString(), QStringLiteral("E"));
        clickCell(g, 0, QStringLiteral("ONAY"));
        QCOMPARE(value(m.get(), 0, 1).toString(), QStringLiteral("H"));
        // Off the box the click only moves the cursor.
        const QRect r = g.treeView()->visualRect(g.gridModel()->indexOfSourceRow(2, 1));
        QTest::mouseClick(g.treeView()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 2, r.center().y()));
        QCOMPARE(value(m.get(), 2, 1).toString(), QStringLiteral("?"));
        QCOMPARE(g.currentSourceRow(), 2);
        // Space on the current cell toggles it.
        g.treeView()->setCurrentIndex(g.gridModel()->indexOfSourceRow(2, 1));
        QTest::keyClick(g.treeView(), Qt::Key_Space);
        QCOMPARE(value(m.get(), 2, 1).toString(), QStringLiteral("E"));
        SaveScreenshot(&g, QStringLiteral("grid_cells_checkbox.png"));

        // A new source with the field elsewhere: the cells follow the field, not the column.
        std::unique_ptr<QStandardItemModel> m2(model({"ONAY", "KOD"}, {{"H", "X"}}));
        g.setModel(m2.get());
        QVERIFY(g.treeView()->itemDelegateForColumn(0));
        QVERIFY(!g.treeView()->itemDelegateForColumn(1));
        QTRY_VERIFY(g.treeView()->visualRect(g.gridModel()->indexOfSourceRow(0, 0)).isValid());
        clickCell(g, 0, QStringLiteral("ONAY"));
        QCOMPARE(value(m2.get(), 0, 0).toString(), QStringLiteral("E"));
        QVERIFY(ui->messages.isEmpty());
    }

    // The button runs the action for the row it is on, only from the button, only where it
    // is enabled; a failing action shows "Hata:" and the grid lives on.
    void cellButtons()
    {
        ScriptedUiScope ui;
        std::unique_ptr<QStandardItemModel> m(model({"KOD", "AD"}, {{"P-1", "Bir"}, {"P-2", "İki"}, {"P-3", "Üç"}}));
        GridView g(nullptr, QStringLiteral("grid"));
        g.setModel(m.get());
        g.setColumnWidth(QStringLiteral("KOD"), 160);
        QVector<int> ran;
        GridCells::of(&g).setButton(
            QStringLiteral("KOD"), QStringLiteral("..."),
            [&](int row) {
                if (row == 0) throw DbError(QStringLiteral("Seçilemedi"));
                ran << row;
            },
            [](int row) { return row != 2; });
        g.resize(400, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        SaveScreenshot(&g, QStringLiteral("grid_cells_button.png"));

        clickCell(g, 1, QStringLiteral("KOD"), true);
        QTRY_COMPARE(ran, QVector<int>{1});
        clickCell(g, 1, QStringLiteral("KOD"));         // the text part of the cell
        clickCell(g, 2, QStringLiteral("KOD"), true);   // disabled on this row
        QCoreApplication::processEvents();
        QCOMPARE(ran, QVector<int>{1});
        clickCell(g, 0, QStringLiteral("KOD"), true);
        QTRY_VERIFY(ui->shown(QStringLiteral("Hata:Seçilemedi")));
        QCOMPARE(g.rowCount(), 3);
    }

    // A row drop-down offers only the items of its row's key; a stored value it lacks is shown
    // and kept; a choice stores the item's value.
    void rowDropDowns()
    {
        ScriptedUiScope ui;
        std::unique_ptr<QStandardItemModel> m(
            model({"ANA", "ALT"}, {{"CITY", "CITY15"}, {"CARGO", "ESKI"}, {QVariant(), QVariant()}}));
        GridView g(nullptr, QStringLiteral("grid"));
        g.setModel(m.get());
        const QVector<ValueListItem> items{{"CITY15", "CITY15 - City 1.5", "CITY15"},
                                           {"CITY16", "CITY16 - City 1.6", "CITY16"},
                                           {"CARGO20", "CARGO20 - Cargo 2.0", "CARGO20"}};
        GridCells::of(&g).setRowDropDown(QStringLiteral("ALT"),
                                         FilteredLookupList(&g, QStringLiteral("ANA"), items, {"CITY", "CITY ", "CARGO"}));
        g.setEditable(true);
        g.resize(500, 240);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));

        auto open = [&](int row) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the closed editor goes
            if (!g.editCell(row, QStringLiteral("ALT"))) return static_cast<QComboBox *>(nullptr);
            return g.findChild<QComboBox *>(QStringLiteral("cbValueList"));
        };
        QComboBox *c = open(0);
        QVERIFY(c);
        QVERIFY(!c->isEditable());
        QCOMPARE(c->count(), 2);
        QCOMPARE(c->itemData(1).toString(), QStringLiteral("CITY16"));
        QCOMPARE(c->currentData().toString(), QStringLiteral("CITY15"));
        c->showPopup();
        SaveScreenshot(g.window(), QStringLiteral("grid_cells_row_dropdown.png"));
        c->hidePopup();
        c->setCurrentIndex(1);
        g.commitEdits();
        QCOMPARE(value(m.get(), 0, 1).toString(), QStringLiteral("CITY16"));

        c = open(1);
        QVERIFY(c);
        QCOMPARE(c->count(), 2);
        QCOMPARE(c->currentText(), QStringLiteral("ESKI"));
        QCOMPARE(c->itemData(1).toString(), QStringLiteral("CARGO20"));
        g.commitEdits();
        QCOMPARE(value(m.get(), 1, 1).toString(), QStringLiteral("ESKI"));

        c = open(2);   // no main model: nothing to offer
        QVERIFY(c);
        QCOMPARE(c->count(), 0);
        g.commitEdits();
        QVERIFY(value(m.get(), 2, 1).isNull());
        QVERIFY(ui->messages.isEmpty());
    }

    // An editable drop-down takes a listed item or a typed text; an empty text stores null.
    void editableDropDowns_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("listed") << "USD" << QVariant(QStringLiteral("USD"));
        QTest::newRow("listed, other case") << "usd" << QVariant(QStringLiteral("USD"));
        QTest::newRow("typed") << "CHF" << QVariant(QStringLiteral("CHF"));
        QTest::newRow("cut to the length") << "ABCDEFG" << QVariant(QStringLiteral("ABCDE"));
        QTest::newRow("empty") << "" << QVariant();
    }
    void editableDropDowns()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        std::unique_ptr<QStandardItemModel> m(model({"DVZ"}, {{"EUR"}}));
        GridView g(nullptr, QStringLiteral("grid"));
        g.setModel(m.get());
        GridCells::of(&g).setTextDropDown(QStringLiteral("DVZ"), {QStringLiteral("EUR"), QStringLiteral("USD")}, true, 5);
        g.setEditable(true);
        g.show();
        QVERIFY(g.editCell(0, QStringLiteral("DVZ")));
        auto *c = g.findChild<QComboBox *>(QStringLiteral("cbEditableList"));
        QVERIFY(c && c->isEditable());
        QCOMPARE(c->currentText(), QStringLiteral("EUR"));
        c->lineEdit()->selectAll();
        QTest::keyClicks(c->lineEdit(), typed);
        if (typed.isEmpty()) c->lineEdit()->clear();
        g.commitEdits();
        QCOMPARE(value(m.get(), 0, 0), stored);
    }

    void typingReplacesTheValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << "AD" << "ŞUBE" << QVariant(u"ŞUBE"_s) << u"ŞUBE"_s;
        QTest::newRow("number") << "ADET" << "12" << QVariant(12) << u"12"_s;
        QTest::newRow("editable drop-down, free text") << "DVZ" << "CHF" << QVariant(u"CHF"_s) << u"CHF"_s;
        QTest::newRow("editable drop-down, listed") << "DVZ" << "USD" << QVariant(u"USD"_s) << u"USD"_s;
        QTest::newRow("drop-down of a value list") << "TIP" << "İki" << QVariant(2) << u"İki"_s;
        QTest::newRow("column over a value list") << "DURUM" << "Kap" << QVariant(2) << u"Kapalı"_s;
        QTest::newRow("column over a value list, small letters") << "DURUM" << "kapa" << QVariant(2) << u"Kapalı"_s;
    }
    // A user types into a selected cell: the first key opens the editor and the typed text
    // replaces the cell's value; a list cell picks the item whose caption starts with it.
    void typingReplacesTheValue()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        ScriptedUiScope ui;
        ValueLists::instance().put(u"cxTestTip"_s, ValueLists::pairs({{1, u"Bir"_s}, {2, u"İki"_s}, {3, u"Üç"_s}}));
        ValueLists::instance().put(u"cxTestDurum"_s, ValueLists::pairs({{1, u"Açık"_s}, {2, u"Kapalı"_s}}));
        std::unique_ptr<QStandardItemModel> m(model({"AD", "ADET", "DVZ", "TIP", "DURUM"},
                                                    {{u"NORVA MERKEZ"_s, 4, u"EUR"_s, 1, 1}, {u"GÜNEY"_s, 7, u"TL"_s, 3, 1}}));
        m->setHeaderData(1, Qt::Horizontal, int(QMetaType::Int), FieldRole::FieldType);
        m->setHeaderData(3, Qt::Horizontal, u"cxTestTip"_s, FieldRole::ValueListName);
        m->setHeaderData(4, Qt::Horizontal, u"cxTestDurum"_s, FieldRole::ValueListName);
        GridForm f(m.get());
        GridView *g = f.grid;
        QWidget &form = f.form;
        GridCells::of(g).setTextDropDown(u"DVZ"_s, {u"EUR"_s, u"USD"_s}, true, 5);
        GridCells::of(g).setValueListDropDown(u"TIP"_s, u"cxTestTip"_s);
        g->setEditable(true);
        form.resize(600, 240);
        Robot r(&form);
        r.typeInCell(u"grid"_s, 0, field, typed);
        QVERIFY(r.cellEditorOpen(u"grid"_s));
        r.key(Qt::Key_Return);
        QVERIFY(!r.cellEditorOpen(u"grid"_s));
        QCOMPARE(value(m.get(), 0, g->columnIndex(field)).toString(), stored.toString());
        QCOMPARE(r.cellText(u"grid"_s, 0, field), shown);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u'|')));
    }

    // A date typed into a date cell is stored as typed, whether the cell held a date or was
    // empty; an impossible one is refused with the column named and the cell keeps its date.
    void dateCells_data()
    {
        QTest::addColumn<QVariant>("held");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("message");
        const QVariant empty(QMetaType::fromType<QDate>());
        QTest::newRow("over a date, dotted") << QVariant(QDate(2024, 5, 12)) << "31.12.2024" << QVariant(QDate(2024, 12, 31)) << "";
        QTest::newRow("into an empty cell, dotted") << empty << "31.12.2024" << QVariant(QDate(2024, 12, 31)) << "";
        QTest::newRow("into an empty cell, digits") << empty << "01032026" << QVariant(QDate(2026, 3, 1)) << "";
        QTest::newRow("impossible over a date") << QVariant(QDate(2026, 12, 5)) << "31.02.2026" << QVariant(QDate(2026, 12, 5))
                                                << "'31.02.2026' geçerli bir tarih değil (Baş.Tarih).";
        QTest::newRow("impossible into an empty cell") << empty << "31022026" << QVariant()
                                                       << "'31.02.2026' geçerli bir tarih değil (Baş.Tarih).";
    }
    void dateCells()
    {
        QFETCH(QVariant, held);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, message);
        const TypedCell t = typeIntoDateColumn(QMetaType::QDate, QString(), u"Baş.Tarih"_s, held, typed);
        QCOMPARE(t.stored.toDate(), stored.toDate());
        QCOMPARE(t.stored.toDate().isValid(), stored.isValid());
        if (message.isEmpty()) QVERIFY2(t.said.isEmpty(), qPrintable(t.said));
        else QVERIFY2(t.said.contains(message), qPrintable(t.said));
        QCOMPARE(t.shown, stored.isValid() ? stored.toDate().toString(u"dd.MM.yyyy"_s) : QString());
    }

    // A date shown with its time: typed whole from the first key, the time kept when only the
    // date is typed, a day or an hour that does not exist refused naming the column.
    void dateTimeCells_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<QString>("message");
        const QDateTime held(QDate(2026, 12, 5), QTime(14, 30));
        QTest::newRow("date only keeps the time") << "31122024" << QDateTime(QDate(2024, 12, 31), QTime(14, 30)) << "";
        QTest::newRow("date and time") << "010320260915" << QDateTime(QDate(2026, 3, 1), QTime(9, 15)) << "";
        QTest::newRow("impossible day") << "31022026" << held << "'31.02.2026' geçerli bir tarih değil (Kur Tarihi).";
        QTest::newRow("impossible hour") << "010320262500" << held << "'25:00' geçerli bir saat değil (Kur Tarihi).";
    }
    void dateTimeCells()
    {
        QFETCH(QString, typed);
        QFETCH(QDateTime, stored);
        QFETCH(QString, message);
        const TypedCell t = typeIntoDateColumn(QMetaType::QDateTime, u"dd.MM.yy HH:mm"_s, u"Kur Tarihi"_s,
                                               QDateTime(QDate(2026, 12, 5), QTime(14, 30)), typed);
        QCOMPARE(t.stored.toDateTime(), stored);
        if (message.isEmpty()) QVERIFY2(t.said.isEmpty(), qPrintable(t.said));
        else QVERIFY2(t.said.contains(message), qPrintable(t.said));
    }

    // A value the column's value list does not have is shown as it is stored.
    void unknownValueListValue()
    {
        ValueLists::instance().put(QStringLiteral("cxTestHucre"), ValueLists::pairs({{1, QStringLiteral("Bir")}}));
        std::unique_ptr<QStandardItemModel> m(model({"TIP"}, {{1}, {7}, {QVariant()}}));
        m->setHeaderData(0, Qt::Horizontal, QStringLiteral("cxTestHucre"), FieldRole::ValueListName);
        GridView g;
        g.setModel(m.get());
        QCOMPARE(g.gridModel()->displayText(0, 0), QStringLiteral("Bir"));
        QCOMPARE(g.gridModel()->displayText(1, 0), QStringLiteral("7"));
        QCOMPARE(g.gridModel()->displayText(2, 0), QString());
    }
};

VELMORA_TEST_MAIN(TstGridCells)
#include "tst_grid_cells.moc"
