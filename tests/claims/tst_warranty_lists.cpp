// The warranty conditions and part cost lists through their widgets: a condition for a bus
// main model refused with nothing saved, others saved; a condition with empty chassis bounds
// deleted; the part cost list empty until a search; the part picker waiting for the spare
// parts subsystem and, once there, filling the part code.
#include "claims/claims_services.h"
#include "claims/warranty_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeView>
#include <QItemSelectionModel>

namespace {
void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
template <class T> T *openList(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return qobject_cast<T *>(w);
    return nullptr;
}
void closeList(QWidget *w)
{
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}   // namespace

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
            QCOMPARE(ui->texts(), QStringList{"Otobüs grubu için Garanti koşulu tanımlanamaz!"});
            QVERIFY(t->isEditing());   // the row stays for correction
            QCOMPARE(t->value("GARANTI_YIL").toInt(), 4);
            t->cancel();
            QVERIFY(!list->dbgridbr->isEditable());
        }
        SaveScreenshot(list, QStringLiteral("warranty_conditions.png"));
        closeList(list);
        admin.exec(QStringLiteral("DELETE FROM GRNKOSUL WHERE MYIL_BAS = 2031"));
    }

    // A row is found by all eight range columns, empty ones included.
    void conditionWithEmptyBoundsIsDeletedAlone()
    {
        admin.exec(QStringLiteral("INSERT INTO GRNKOSUL (ANA_MODEL, MODEL, MYIL_BAS, MYIL_BIT, SASE_BAS, SASE_BIT, "
                                  "GARANTI_YIL) VALUES ('TSTSIL', NULL, 2020, 2021, NULL, NULL, 1), "
                                  "('TSTSIL', NULL, 2020, 2021, 'A000', 'A999', 2)"));
        ScriptedUiScope ui;
        ShowWarrantyConditions(0);
        auto *list = openList<TFormGrnKosulBr>("FormGrnKosulBr");
        QVERIFY(list);
        Dataset *t = list->TableBr;
        for (t->first(); !t->eof(); t->next())
            if (t->value("ANA_MODEL").toString() == QLatin1String("TSTSIL") && t->value("SASE_BAS").isNull()) break;
        QVERIFY(!t->eof());
        ui->answer(Answer::Yes);
        click(list->btnDelete);
        QVERIFY(ui->shown("Kayıt Silinsin mi?"));
        const PgResult left = admin.exec(QStringLiteral("SELECT SASE_BAS FROM GRNKOSUL WHERE ANA_MODEL = 'TSTSIL'"));
        QCOMPARE(left.rowCount(), 1);
        QCOMPARE(left.value(0, 0).toString(), QStringLiteral("A000"));
        // A change keeps the row's empty bounds as they were.
        QVERIFY(list->TableBr->locate("ANA_MODEL", "TSTSIL"));
        click(list->btnEdit);
        list->TableBr->setValue("GARANTI_YIL", 6);
        click(list->btnSave);
        QCOMPARE(admin.exec(QStringLiteral("SELECT GARANTI_YIL FROM GRNKOSUL WHERE ANA_MODEL = 'TSTSIL'")).value(0, 0).toInt(), 6);
        closeList(list);
        admin.exec(QStringLiteral("DELETE FROM GRNKOSUL WHERE ANA_MODEL = 'TSTSIL'"));
    }

    void partCostsShowNothingUntilASearch()
    {
        admin.exec(QStringLiteral("INSERT INTO YPMALIYET (ORG_TIP, TARIH, STOK_KOD, FOB, FOB_DVZ) VALUES "
                                  "(1, DATE '2026-03-01', 'TST-001', 10, 'EUR'), (1, DATE '2026-04-01', 'TST-001', 11, 'EUR'), "
                                  "(2, DATE '2026-03-01', 'TST-002', 12, 'USD')"));
        ScriptedUiScope ui;
        ShowPartCostList(0);
        auto *list = openList<TFormStokMaliyetList>("FormStokMaliyetList");
        QVERIFY(list);
        QVERIFY(!list->TableBr->isActive());
        QCOMPARE(list->dbgridbr->rowCount(), 0);
        QCOMPARE(list->Alan->text(), QStringLiteral("YP.Kod"));
        auto *search = qobject_cast<QLineEdit *>(list->cxTanim.data());
        QVERIFY(search);
        QTest::keyClicks(search, "TST-00");
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(list->dbgridbr->rowCount(), 3);
        // Ordered by organisation, newest date first, part.
        QCOMPARE(list->TableBr->value("TARIH").toDate(), QDate(2026, 4, 1));
        QVERIFY(list->dbgridbr->isMultiSelect());
        SaveScreenshot(list, QStringLiteral("part_costs.png"));

        // Without the spare-parts subsystem the part picker stays disabled.
        QVERIFY(!list->btnStokSec->isEnabled());
        closeList(list);

        const auto unhook = qScopeGuard([] { Neighbours().pickStockItem = {}; });
        int calls = 0;
        Neighbours().pickStockItem = [&](int mode) {
            ++calls;
            TypeStok s;
            s.StokNo = mode == 1 ? 5 : -1;
            s.StokKod = mode == 1 ? QStringLiteral("TST-009") : QString();
            return s;
        };
        ShowPartCostList(0);
        list = openList<TFormStokMaliyetList>("FormStokMaliyetList");
        QVERIFY(list && list->btnStokSec->isEnabled());
        search = qobject_cast<QLineEdit *>(list->cxTanim.data());
        QTest::keyClicks(search, "TST-002");
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(list->dbgridbr->rowCount(), 1);
        click(list->btnStokSec);
        QCOMPARE(calls, 1);
        QVERIFY(!list->TableBr->isEditing());
        QCOMPARE(admin.exec(QStringLiteral("SELECT count(*) FROM YPMALIYET WHERE STOK_KOD = 'TST-009' AND ORG_TIP = 2"))
                     .value(0, 0)
                     .toInt(),
                 1);
        closeList(list);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        admin.exec(QStringLiteral("DELETE FROM YPMALIYET WHERE STOK_KOD LIKE 'TST-%'"));
    }

    // The list's key field (the part) is not the table's key: two selected rows, one of them
    // a part that has another row, are deleted exactly, each by its own organisation, date
    // and part.
    void partCostsDeleteTheSelectedRows()
    {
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
        sel->clearSelection();
        for (int row : {1, 2})
            sel->select(list->dbgridbr->gridModel()->indexOfSourceRow(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ui->answer(Answer::Yes);
        click(list->btnDelete);
        QVERIFY(ui->shown(QStringLiteral("Kayıt Silinsin mi?")));
        const PgResult r = admin.exec(QStringLiteral("SELECT STOK_KOD || ' ' || TARIH::date FROM YPMALIYET "
                                                     "WHERE STOK_KOD LIKE 'TST-%' ORDER BY 1"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("TST-245 2026-01-01"));
        closeList(list);
        admin.exec(QStringLiteral("DELETE FROM YPMALIYET WHERE STOK_KOD LIKE 'TST-%'"));
    }
};

VELMORA_TEST_MAIN(TstWarrantyLists)
#include "tst_warranty_lists.moc"
