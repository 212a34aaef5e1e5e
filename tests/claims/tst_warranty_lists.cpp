// The warranty conditions and part cost lists through their widgets: a condition for a bus
// main model refused with nothing saved, others saved; a condition with empty chassis bounds
// deleted; the sub-model drop-down offering only the row's main model's sub-models; the part
// cost list empty until a search, its currency drop-down, and the part code cell's button
// waiting for the spare parts subsystem and, once there, filling the part code.
#include "claims/claims_services.h"
#include "claims/warranty_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeView>
#include <QItemSelectionModel>

namespace {
// Goes through a simulated mouse press and release on the button, so the form's own click handling
// runs instead of being called directly.
void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
// Finds a list by object name among the top-level windows, since the tests take no pointer from
// the Show calls. The visibility check skips a list that is closed but not yet destroyed. A wrong
// type under the right name gives null, as does no match, so callers verify the result before
// using it.
template <class T> T *openList(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return qobject_cast<T *>(w);
    return nullptr;
}
// Clicks the button at the right end of a grid cell; its action runs after the click.
void clickCellButton(GridView *g, int row, const QString &field)
{
    // The row is a source row and has to be mapped to the view's own index first. visualRect
    // answers in viewport coordinates, which is why the click goes to the viewport and not to the
    // tree view. The cell must be laid out on screen; 4 pixels in from its right edge lands on the
    // button.
    const QRect r = g->treeView()->visualRect(g->gridModel()->indexOfSourceRow(row, g->columnIndex(field)));
    QTest::mouseClick(g->treeView()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
    QCoreApplication::processEvents();
}
// Collects the stored codes from the item data, not the visible texts: an entry shown as "CITY16 -
// City 1.6 Elite" is returned as "CITY16".
QStringList comboValues(QComboBox *c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemData(i).toString();
    return l;
}
void closeList(QWidget *w)
{
    w->close();
    // Deferred deletions normally wait for the event loop, which a running test function does not
    // return to. Flushing them here destroys what the close released, so the caller must not use
    // its list pointer afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}   // namespace

// Drives two list forms as a user would and checks the outcome in the database. The forms work
// over db, registered as the main connection, while admin seeds rows and reads results on a
// connection of its own, so a check sees what was really stored and not what a form still holds.
// The tests share one database, so each marks its rows with distinctive years or codes and removes
// them again.
class TstWarrantyLists : public QObject {
    Q_OBJECT
    PgConnection db, admin;

    int conditions(const QString &mainModel)
    {
        return admin.exec(QStringLiteral("SELECT count(*) FROM GRNKOSUL WHERE ANA_MODEL = :M"), {{"M", mainModel}})
            .value(0, 0)
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const TestDatabase &t = TestDatabase::instance();
        db.open(t.appSettings(t.firmSchema()));
        admin.open(t.adminSettings(t.firmSchema()));
        // The main connection is only a pointer to this object's member, so db must be open before
        // a list is shown, and cleanupTestCase clears the pointer while the member still exists.
        SetMainConnection(&db);
        CurrentUser.login = QStringLiteral("can.ozturk");
        CurrentUser.claim = QStringLiteral("Y");
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // The main model's organisation decides: bus refused, automotive or unknown accepted.
    void conditionByMainModelOrganisation_data()
    {
        QTest::addColumn<QString>("mainModel");
        QTest::addColumn<bool>("saved");
        QTest::newRow("bus main model") << "TOURLINE" << false;
        QTest::newRow("automotive main model") << "CARGO" << true;
        QTest::newRow("main model not in the list") << "TSTYOK" << true;
    }
    void conditionByMainModelOrganisation()
    {
        QFETCH(QString, mainModel);
        QFETCH(bool, saved);
        ScriptedUiScope ui;
        // The main model may already have conditions, so the check is on the difference: one more
        // row when saved, none when refused.
        const int before = conditions(mainModel);
        ShowWarrantyConditions(0);
        auto *list = openList<TFormGrnKosulBr>("FormGrnKosulBr");
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("Garanti Koşulları"));
        QVERIFY(!list->btnSelect->isVisible());
        QVERIFY(!list->dbgridbr->isEditable());   // until New or Change
        click(list->btnNew);
        QVERIFY(list->dbgridbr->isEditable());
        Dataset *t = list->TableBr;
        // The values are set on the dataset that the grid shows, not typed into cells. Year 2031
        // marks the row so that the delete at the end finds it under whichever main model it was
        // saved.
        t->setValue("ANA_MODEL", mainModel);
        t->setValue("MYIL_BAS", 2031);
        t->setValue("GARANTI_YIL", 4);
        t->setValue("GARANTI_KM", 200000.0);
        click(list->btnSave);
        QCOMPARE(conditions(mainModel), before + (saved ? 1 : 0));
        if (saved) {
            QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
            QVERIFY(!list->dbgridbr->isEditable());
            QCOMPARE(t->value("ANA_MODEL").toString(), mainModel);   // re-located on the saved main model
        } else {
            // Comparing the whole list of texts also proves that the refusal is the only message
            // shown.
            QCOMPARE(ui->texts(), QStringList{"Hata:Otobüs grubu için Garanti koşulu tanımlanamaz!"});
            QVERIFY(t->isEditing());   // the row stays for correction
            QCOMPARE(t->value("GARANTI_YIL").toInt(), 4);
            // Gives up the refused row before the list is closed; leaving the edit is also what
            // makes the grid read-only again.
            t->cancel();
            QVERIFY(!list->dbgridbr->isEditable());
        }
        SaveScreenshot(list, QStringLiteral("warranty_conditions.png"));
        closeList(list);
        admin.exec(QStringLiteral("DELETE FROM GRNKOSUL WHERE MYIL_BAS = 2031"));
    }

    // "Alt Model" offers the sub-models of the row's own main model only; a sub-model kept
    // from another main model still shows as stored.
    void subModelDropDownFollowsTheRowsMainModel()
    {
        // Gives both main models a second sub-model: CITY then has CITY15 and CITY16, CARGO has
        // CARGO20 and CARGO22. A list that ignored the main model would show all four.
        admin.exec(QStringLiteral("INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MARKA, MODEL, ORG_TIP) VALUES "
                                  "('CITY16', 'City 1.6 Elite', 'NORVA', 'CITY', 1), "
                                  "('CARGO22', 'Cargo 2.2 Panel', 'NORVA', 'CARGO', 1)"));
        // A failed check returns from the test at once, so the clean-up sits in a guard that runs
        // on every way out; otherwise the extra sub-models would stay for later tests.
        const auto cleanup = qScopeGuard([this] {
            admin.exec(QStringLiteral("DELETE FROM GRNKOSUL WHERE MYIL_BAS = 2032"));
            admin.exec(QStringLiteral("DELETE FROM MODEL WHERE ARC_MODEL_KODU IN ('CITY16', 'CARGO22')"));
        });
        // The sub-model starts empty, so the first drop-down has no stored value to add to the
        // main model's own entries.
        admin.exec(QStringLiteral("INSERT INTO GRNKOSUL (ANA_MODEL, MODEL, MYIL_BAS, GARANTI_YIL) VALUES ('CITY', NULL, 2032, 3)"));
        ScriptedUiScope ui;
        ShowWarrantyConditions(0);
        auto *list = openList<TFormGrnKosulBr>("FormGrnKosulBr");
        QVERIFY(list);
        GridView *g = list->dbgridbr;
        Dataset *t = list->TableBr;
        QVERIFY(t->locate("MYIL_BAS", 2032));
        click(list->btnEdit);
        // The dataset's record number is used directly as the grid's source row.
        const int row = t->recNo();
        const QModelIndex cell = g->gridModel()->indexOfSourceRow(row, g->columnIndex(QStringLiteral("MODEL")));
        QVERIFY2(g->editCell(row, QStringLiteral("MODEL")),
                 qPrintable(QStringLiteral("readonly %1 field readonly %2 grid editable %3 source flags %4 editors %5 flags %6 editing %7")
                                .arg(t->isReadOnly())
                                .arg(t->field("MODEL").isReadOnly())
                                .arg(g->isEditable())
                                .arg(int(g->sourceModel()->flags(g->sourceModel()->index(row, g->columnIndex(QStringLiteral("MODEL"))))))
                                .arg(g->treeView()->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size())
                                .arg(int(g->gridModel()->flags(cell)))
                                .arg(t->isEditing())));
        // The editor is a child widget of the grid that exists only while a cell is edited, so it
        // is looked up by name after editCell succeeds.
        auto *c = g->findChild<QComboBox *>(QStringLiteral("cbValueList"));
        QVERIFY(c);
        QCOMPARE(comboValues(c), (QStringList{"CITY15", "CITY16"}));
        QCOMPARE(c->itemText(1), QStringLiteral("CITY16 - City 1.6 Elite"));
        c->showPopup();
        SaveScreenshot(list, QStringLiteral("warranty_sub_model_dropdown.png"));
        c->hidePopup();
        // Entry 1 is CITY16. Changing the index only alters the editor; commitEdits is what
        // carries the choice into the dataset, and it has to come before Save.
        c->setCurrentIndex(1);
        g->commitEdits();
        // Destroys the finished editor now. The second look-up below uses the same object name and
        // could otherwise return this old combo box with CITY's entries.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        click(list->btnSave);
        QCOMPARE(admin.exec(QStringLiteral("SELECT MODEL FROM GRNKOSUL WHERE MYIL_BAS = 2032")).value(0, 0).toString(),
                 QStringLiteral("CITY16"));

        // The main model changes: the list follows it, the stored sub-model stays shown.
        QVERIFY(t->locate("MYIL_BAS", 2032));
        click(list->btnEdit);
        // Only the main model changes, in the pending edit; MODEL still holds the CITY16 saved
        // above, which does not belong to CARGO.
        t->setValue("ANA_MODEL", QStringLiteral("CARGO"));
        QVERIFY(g->editCell(t->recNo(), QStringLiteral("MODEL")));
        c = g->findChild<QComboBox *>(QStringLiteral("cbValueList"));
        QVERIFY(c);
        // The foreign CITY16 is placed in front of CARGO's own two entries. Its text is the bare
        // code, without the name that it had in CITY's list.
        QCOMPARE(comboValues(c), (QStringList{"CITY16", "CARGO20", "CARGO22"}));
        QCOMPARE(c->currentText(), QStringLiteral("CITY16"));
        // Entry 2 is CARGO22, because the kept value takes position 0 and moves CARGO's entries
        // down by one.
        c->setCurrentIndex(2);
        g->commitEdits();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(t->value("MODEL").toString(), QStringLiteral("CARGO22"));
        // The move to CARGO is only checked in the dataset; cancelling keeps it out of the table.
        if (t->isEditing()) t->cancel();
        closeList(list);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
    }

    // A row is found by all eight range columns, empty ones included.
    void conditionWithEmptyBoundsIsDeletedAlone()
    {
        // The two rows differ only in their chassis bounds and warranty years. In SQL a comparison
        // with NULL using = is never true, so a delete built that way would miss the first row,
        // while one that skipped the empty columns would remove both.
        admin.exec(QStringLiteral("INSERT INTO GRNKOSUL (ANA_MODEL, MODEL, MYIL_BAS, MYIL_BIT, SASE_BAS, SASE_BIT, "
                                  "GARANTI_YIL) VALUES ('TSTSIL', NULL, 2020, 2021, NULL, NULL, 1), "
                                  "('TSTSIL', NULL, 2020, 2021, 'A000', 'A999', 2)"));
        ScriptedUiScope ui;
        ShowWarrantyConditions(0);
        auto *list = openList<TFormGrnKosulBr>("FormGrnKosulBr");
        QVERIFY(list);
        Dataset *t = list->TableBr;
        // Both rows share the main model, so the loop walks on to the one whose lower chassis
        // bound is empty. Running off the end means it was not loaded, which the next check
        // catches.
        for (t->first(); !t->eof(); t->next())
            if (t->value("ANA_MODEL").toString() == QLatin1String("TSTSIL") && t->value("SASE_BAS").isNull()) break;
        QVERIFY(!t->eof());
        // The answer is queued before the click because the question is asked and answered while
        // the click is still being handled.
        ui->answer(Answer::Yes);
        click(list->btnDelete);
        QVERIFY(ui->shown("Kayıt Silinsin mi?"));
        const PgResult left = admin.exec(QStringLiteral("SELECT SASE_BAS FROM GRNKOSUL WHERE ANA_MODEL = 'TSTSIL'"));
        QCOMPARE(left.rowCount(), 1);
        QCOMPARE(left.value(0, 0).toString(), QStringLiteral("A000"));
        // A change keeps the row's empty bounds as they were.
        QVERIFY(list->TableBr->locate("ANA_MODEL", "TSTSIL"));
        // The remaining row still has an empty MODEL, so the update must match an empty column as
        // well. If it did not, the stored warranty years would stay 2 instead of becoming 6.
        click(list->btnEdit);
        list->TableBr->setValue("GARANTI_YIL", 6);
        click(list->btnSave);
        QCOMPARE(admin.exec(QStringLiteral("SELECT GARANTI_YIL FROM GRNKOSUL WHERE ANA_MODEL = 'TSTSIL'")).value(0, 0).toInt(), 6);
        closeList(list);
        admin.exec(QStringLiteral("DELETE FROM GRNKOSUL WHERE ANA_MODEL = 'TSTSIL'"));
    }

    void partCostsShowNothingUntilASearch()
    {
        // Two dates for TST-001 in organisation 1 and one row for TST-002 in organisation 2:
        // enough to show the sort order, and a part that a narrower search finds alone.
        admin.exec(QStringLiteral("INSERT INTO YPMALIYET (ORG_TIP, TARIH, STOK_KOD, FOB, FOB_DVZ) VALUES "
                                  "(1, DATE '2026-03-01', 'TST-001', 10, 'EUR'), (1, DATE '2026-04-01', 'TST-001', 11, 'EUR'), "
                                  "(2, DATE '2026-03-01', 'TST-002', 12, 'USD')"));
        ScriptedUiScope ui;
        ShowPartCostList(0);
        auto *list = openList<TFormStokMaliyetList>("FormStokMaliyetList");
        QVERIFY(list);
        // An inactive dataset is stronger than an empty one: opening the list has not run its
        // query at all.
        QVERIFY(!list->TableBr->isActive());
        QCOMPARE(list->dbgridbr->rowCount(), 0);
        QCOMPARE(list->Alan->text(), QStringLiteral("YP.Kod"));
        auto *search = qobject_cast<QLineEdit *>(list->cxTanim.data());
        QVERIFY(search);
        // Typed as keys and ended with Return, which starts the search. "TST-00" is only the
        // beginning of the codes, yet it finds all three rows.
        QTest::keyClicks(search, "TST-00");
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(list->dbgridbr->rowCount(), 3);
        // Ordered by organisation, newest date first, part.
        QCOMPARE(list->TableBr->value("TARIH").toDate(), QDate(2026, 4, 1));
        QVERIFY(list->dbgridbr->isMultiSelect());
        SaveScreenshot(list, QStringLiteral("part_costs.png"));

        // The currency offers the currencies and takes a typed code.
        QVERIFY(list->dbgridbr->editCell(list->TableBr->recNo(), QStringLiteral("FOB_DVZ")));
        // This is another editor than the sub-model's "cbValueList": it is editable, so a code
        // outside the offered ones can be entered.
        auto *dvz = list->dbgridbr->findChild<QComboBox *>(QStringLiteral("cbEditableList"));
        QVERIFY(dvz && dvz->isEditable());
        QVERIFY(comboValues(dvz).contains(QStringLiteral("USD")));
        dvz->showPopup();
        SaveScreenshot(list, QStringLiteral("part_costs_currency.png"));
        dvz->hidePopup();
        list->dbgridbr->commitEdits();

        // Without the spare-parts subsystem the part code button does nothing.
        const GridCellSpec *button = GridCells::of(list->dbgridbr).spec(QStringLiteral("STOK_KOD"));
        // The cell has its button even now; whether it can be used is asked per row through
        // enabled, which answers no while pickStockItem is unset.
        QVERIFY(button && button->kind == GridCellSpec::Button);
        QVERIFY(!button->enabled(0));
        closeList(list);

        // The hook below refers to a local counter, so it must not outlive this function. The
        // guard empties it even when a check fails and returns early.
        const auto unhook = qScopeGuard([] { Neighbours().pickStockItem = {}; });
        int calls = 0;
        // Stands in for the stock picker. Only mode 1 returns a part, number 5 with code TST-009;
        // another mode returns -1 and an empty code, so the final count also proves which mode the
        // button passes.
        Neighbours().pickStockItem = [&](int mode) {
            ++calls;
            TypeStok s;
            s.StokNo = mode == 1 ? 5 : -1;
            s.StokKod = mode == 1 ? QStringLiteral("TST-009") : QString();
            return s;
        };
        ShowPartCostList(0);
        list = openList<TFormStokMaliyetList>("FormStokMaliyetList");
        QVERIFY(list);
        search = qobject_cast<QLineEdit *>(list->cxTanim.data());
        // The full code leaves one row, the one of organisation 2, so row 0 below is certain to be
        // that part.
        QTest::keyClicks(search, "TST-002");
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(list->dbgridbr->rowCount(), 1);
        QVERIFY(GridCells::of(list->dbgridbr).spec(QStringLiteral("STOK_KOD"))->enabled(0));
        SaveScreenshot(list, QStringLiteral("part_costs_code_button.png"));
        clickCellButton(list->dbgridbr, 0, QStringLiteral("STOK_KOD"));
        QCOMPARE(calls, 1);
        // No edit is left open after the pick although Save was not clicked: the new code is
        // already in the table, as the count for organisation 2 confirms.
        QVERIFY(!list->TableBr->isEditing());
        QCOMPARE(admin.exec(QStringLiteral("SELECT count(*) FROM YPMALIYET WHERE STOK_KOD = 'TST-009' AND ORG_TIP = 2"))
                     .value(0, 0)
                     .toInt(),
                 1);
        closeList(list);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        // The pattern also covers TST-009, the code that the picker gave to one of the seeded
        // rows.
        admin.exec(QStringLiteral("DELETE FROM YPMALIYET WHERE STOK_KOD LIKE 'TST-%'"));
    }

    // The list's key field (the part) is not the table's key: two selected rows, one of them
    // a part that has another row, are deleted exactly, each by its own organisation, date
    // and part.
    void partCostsDeleteTheSelectedRows()
    {
        // TST-245 exists under two dates. Deleting by part alone would take both of its rows when
        // only the 2025 one is selected.
        admin.exec(QStringLiteral("INSERT INTO YPMALIYET (ORG_TIP, TARIH, STOK_KOD, FOB) VALUES "
                                  "(1, DATE '2026-01-01', 'TST-990', 1), (1, DATE '2025-07-01', 'TST-245', 2), "
                                  "(1, DATE '2026-01-01', 'TST-245', 3)"));
        ScriptedUiScope ui;
        ShowPartCostList(0);
        auto *list = openList<TFormStokMaliyetList>("FormStokMaliyetList");
        QVERIFY(list);
        auto *search = qobject_cast<QLineEdit *>(list->cxTanim.data());
        QTest::keyClicks(search, "TST-");
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(list->dbgridbr->rowCount(), 3);
        // rows: 2026 TST-245, 2026 TST-990, 2025 TST-245; the current row stays on the first
        QItemSelectionModel *sel = list->dbgridbr->treeView()->selectionModel();
        // Clearing the selection leaves the current row where it is, on row 0. Selection and
        // current row now differ, so a delete that followed the current row would remove the wrong
        // one.
        sel->clearSelection();
        // Select adds to what is already selected, so the second pass keeps the first row, and
        // Rows widens each index to its full row.
        for (int row : {1, 2})
            sel->select(list->dbgridbr->gridModel()->indexOfSourceRow(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ui->answer(Answer::Yes);
        click(list->btnDelete);
        QVERIFY(ui->shown(QStringLiteral("Kayıt Silinsin mi?")));
        const PgResult r = admin.exec(QStringLiteral("SELECT STOK_KOD || ' ' || TARIH::date FROM YPMALIYET "
                                                     "WHERE STOK_KOD LIKE 'TST-%' ORDER BY 1"));
        // Rows 1 and 2, TST-990 of 2026 and TST-245 of 2025, are gone. The 2026 row of TST-245
        // survives, which shows that the date took part in the match.
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("TST-245 2026-01-01"));
        closeList(list);
        admin.exec(QStringLiteral("DELETE FROM YPMALIYET WHERE STOK_KOD LIKE 'TST-%'"));
    }
};

VELMORA_TEST_MAIN(TstWarrantyLists)
#include "tst_warranty_lists.moc"
