// A multi-row action of a list works on exactly the rows selected, each by its own key
// values: lists of several subsystems, with rows that share the list's key field.
#include "core/grid/grid_view.h"
#include "core/lists/liste_br.h"
#include "core/services/neighbours.h"
#include "parts/cargo_tracking.h"
#include "parts/parts_services.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "workshop/work_order_list.h"
#include "workshop/workshop_services.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using namespace WorkshopFixture;

// One list: how its rows come in, how a row's key reads, the action on the selection and
// the statement that shows what the action touched.
struct ListCase {
    // SQL run before the list opens; left empty when the orders loaded by loadOrders() are enough.
    QString seed;
    // Shows the list and calls the given function while it is still open. If that call never
    // happens, the test fails on its "ran" flag.
    std::function<void(ScriptedUi &, const std::function<void(TFormListeBr *)> &)> open;
    std::function<void(TFormListeBr *)> fill;
    // The values of these fields, joined by '/' in this order, form the key that is compared with
    // the "selected" column, so the order here has to match the keys written in the data rows.
    QStringList keyFields;
    // Gets the scripted UI as well, because an action that asks a question needs its answer queued
    // before the click.
    std::function<void(TFormListeBr *, ScriptedUi &)> act;
    // Returns one string in a fixed sort order, so the comparison does not depend on the order in
    // which rows were selected or changed.
    QString touched;
};

// The text is set in one go, but Return is sent as a real key event to the focused box, which is
// what makes the list fetch its rows.
void typeAndEnter(QLineEdit *e, const QString &text)
{
    e->setText(text);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Return);
}

// The chassis change writes a number that the loaded orders are not expected to carry, so the
// orders it reached can be found afterwards by that number alone.
ListCase workOrders()
{
    ListCase c;
    c.open = [](ScriptedUi &ui, const std::function<void(TFormListeBr *)> &drive) {
        // Stands in for the vehicle choice: the action gets this fixed chassis at once.
        Neighbours().pickVehicle = [](int, int, double) { return QStringLiteral("NEWCHASSIS0000009"); };
        // Registered before the list is shown, because the script runs inside the
        // ShowWorkOrderList() call below.
        ui.onDialog(QStringLiteral("FormIEBr"), [drive](QDialog *d) {
            if (auto *f = qobject_cast<TFormIEBr *>(d)) {
                d->show();
                drive(f);
            }
            return int(QDialog::Rejected);
        });
        ShowWorkOrderList(0);
    };
    // both test dealers' orders: T1/IE1, T1/IE2, T1/IE3 and T2/IE1
    c.fill = [](TFormListeBr *l) { typeAndEnter(static_cast<TFormIEBr *>(l)->edSase, QStringLiteral("TSTCHASSIS000000")); };
    // The order number alone is ambiguous: IE1 exists at both dealers, so the dealer code is part
    // of the key.
    c.keyFields = {QStringLiteral("SERVIS_KOD"), QStringLiteral("IS_EMRI_NO")};
    c.act = [](TFormListeBr *l, ScriptedUi &) { static_cast<TFormIEBr *>(l)->btnSaseDegis->click(); };
    c.touched = QStringLiteral("SELECT string_agg(SERVIS_KOD || '/' || IS_EMRI_NO, ',' ORDER BY SERVIS_KOD, IS_EMRI_NO) FROM ISEMRI "
                               "WHERE SASI_NO = 'NEWCHASSIS0000009'");
    return c;
}

// This list is a plain window, not a scripted dialog: the show call returns with the window open,
// and it is then looked up among the visible top-level widgets and closed by hand.
ListCase cargoTracking()
{
    ListCase c;
    c.seed = QStringLiteral("DELETE FROM KARGOTAKIP; INSERT INTO KARGOTAKIP (BELGE_NO, KARGO_FIRMA, TAKIP_NO) VALUES "
                            "('IRS-001', 'Aras Kargo', 'A1'), ('IRS-002', 'MNG Kargo', 'M2'), ('IRS-003', 'Sürat Kargo', 'S3')");
    c.open = [](ScriptedUi &, const std::function<void(TFormListeBr *)> &drive) {
        ShowCargoTracking(0);
        TFormKargoTakipList *f = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!f && w->isVisible()) f = qobject_cast<TFormKargoTakipList *>(w);
        // A failure here leaves just this lambda; "ran" then stays false and the test function
        // fails too.
        QVERIFY(f);
        drive(f);
        f->close();
    };
    c.fill = [](TFormListeBr *l) { typeAndEnter(l->findChild<QLineEdit *>(QStringLiteral("Tanim")), QStringLiteral("IRS")); };
    c.keyFields = {QStringLiteral("BELGE_NO")};
    c.act = [](TFormListeBr *l, ScriptedUi &ui) {
        ui.answer(Answer::Yes);
        l->btnDelete->click();
    };
    // Lists what is gone: the three seeded numbers minus those still stored. With IRS-001 and
    // IRS-003 deleted, the table holds IRS-002 and the result is "IRS-001,IRS-003".
    c.touched = QStringLiteral("SELECT string_agg(BELGE_NO, ',' ORDER BY BELGE_NO) FROM (SELECT unnest(ARRAY['IRS-001', "
                               "'IRS-002', 'IRS-003']) AS BELGE_NO EXCEPT SELECT BELGE_NO FROM KARGOTAKIP) gone");
    return c;
}

ListCase listCase(const QString &name) { return name == QLatin1String("work orders") ? workOrders() : cargoTracking(); }

class TstSelectedRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }

    void actionTakesExactlyTheSelectedRows_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("selected");   // the rows' own keys, fields joined by '/'
        QTest::addColumn<QString>("touched");
        // The order number IE1 is at both dealers; selecting the second dealer's changes only it.
        QTest::newRow("work orders: chassis change, one number at two dealers")
            << "work orders" << QStringList{"TST0000002/IE1", "TST0000001/IE3"} << "TST0000001/IE3,TST0000002/IE1";
        QTest::newRow("work orders: the first dealer's IE1 alone")
            << "work orders" << QStringList{"TST0000001/IE1"} << "TST0000001/IE1";
        QTest::newRow("cargo tracking: delete, a gap in the selection")
            << "cargo tracking" << QStringList{"IRS-001", "IRS-003"} << "IRS-001,IRS-003";
    }
    void actionTakesExactlyTheSelectedRows()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, selected);
        QFETCH(QString, touched);
        loadOrders();
        setUser(QStringLiteral("Y"), QStringLiteral("A"));
        CurrentUser.satis = QStringLiteral("Y");
        // Drops replacements left by an earlier data row; it has to come before c.open, which may
        // install its own.
        Neighbours() = NeighbourServices();
        const ListCase c = listCase(list);
        if (!c.seed.isEmpty()) upload().execScript(c.seed);
        ScriptedUiScope ui;
        bool ran = false;
        c.open(ui.ui(), [&](TFormListeBr *l) {
            c.fill(l);
            // At least one row has to stay unselected, or an action that wrongly took the whole
            // list would go unnoticed.
            QVERIFY(l->TableBr->recordCount() > selected.size());
            QItemSelectionModel *sel = l->dbgridbr->treeView()->selectionModel();
            // Removes a selection the list may have made itself while filling, which would
            // otherwise join the rows chosen here.
            sel->clearSelection();
            for (int row = 0; row < l->TableBr->recordCount(); ++row) {
                QStringList key;
                // Trimmed, so that blanks padding a stored key do not prevent a match.
                for (const QString &f : c.keyFields) key << l->TableBr->rowValue(row, f).toString().trimmed();
                if (selected.contains(key.join(u'/')))
                    sel->select(l->dbgridbr->gridModel()->indexOfSourceRow(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            // A key in the data row that matches no list row would leave the selection short; this
            // stops the test before the action runs.
            QCOMPARE(l->dbgridbr->selectedSourceRows().size(), selected.size());
            c.act(l, ui.ui());
            // Reached only when the checks above passed, since a failed QVERIFY or QCOMPARE
            // returns from the lambda early.
            ran = true;
        });
        QVERIFY(ran);
        QVERIFY(!ui->shownContaining(QStringLiteral("Hata:")));
        QCOMPARE(upload().exec(c.touched).value(0, 0).toString(), touched);
    }
};

VELMORA_TEST_MAIN(TstSelectedRows)
#include "tst_selected_rows.moc"
