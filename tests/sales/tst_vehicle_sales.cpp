// Stored vehicle sales: the list's first screen and its filters, the sale deletion (with and
// without a portfolio row, a chassis sold twice, a failure in the last step, a user without
// the right), a "Satış No" that is no number, the sale window, and the invoices "F" and "İ"
// written as PDF and read back with pdftotext.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "sales/sales_services.h"
#include "sales/vehicle_sales.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Puts the text into the box and presses Return, as a user would: setText alone does not emit
// returnPressed or editingFinished, so the key press is what can start a search. An empty text
// still gets its Return, which the "empty" rows of filters_data depend on.
void enter(QLineEdit *e, const QString &text)
{
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

// The tests share one pattern: a handler is registered under a form's name, the form is opened by
// its public function, and the handler acts on it, stores what it saw in local variables and
// returns Rejected to close it. The checks come after the form has closed, because QVERIFY and
// QCOMPARE leave the enclosing function with a bare return, which a handler returning int cannot
// contain.
class TstVehicleSales : public QObject {
    Q_OBJECT
    SalesMainConnection db;

    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }
    // Rows of the three tables a deletion touches, as text, to compare before and after.
    QString state()
    {
        // Each table's rows end with a "--" line, so a row missing from one table cannot be hidden
        // by one gained in the next. The fixed sort order makes two calls comparable as plain
        // text.
        QStringList out;
        // The sale and ledger queries have no upper bound, so the demo's sale 9201 is part of the
        // comparison as well as 7001 to 7004.
        for (const char *sql : {"SELECT SATIS_NO, SASE_NO, CARIKOD FROM ASATIS WHERE SATIS_NO >= 7000 ORDER BY 1",
                                "SELECT REF_NO, CRHRK_TUR, BORC FROM CARIHRK WHERE REF_NO >= 7000 ORDER BY 1, 2",
                                "SELECT SASE_NO, SATIS_NO, SATIS_TRH, SATIS_CARI, ALIS_NO FROM ARCPRTFY WHERE SASE_NO LIKE 'TST%' ORDER BY 1"}) {
            const PgResult r = db.exec(QString::fromLatin1(sql));
            for (int i = 0; i < r.rowCount(); ++i) {
                QStringList cells;
                for (const QVariant &v : r.rowValues(i)) cells << v.toString();
                out << cells.join(u'|');
            }
            out << u"--"_s;
        }
        return out.join(u'\n');
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a deletion
    // or a changed chassis never reaches the next one. The rows are deleted before they are
    // inserted, which also clears what an aborted run left behind; the range 7000 to 7999 keeps
    // the demo's sales out of it. The ledger rows are selected from the sales just inserted, so
    // their debit equals the sale's NETTUT.
    void init()
    {
        // deletionRefused ends with a user who lacks the right, so the user has to be set again
        // here and not once for the whole class.
        CurrentUser = SalesUser();
        // Sales 7001 (chassis TST1, with a portfolio row), 7002 (TST2, none), and TST3 sold
        // twice: 7003 earlier, 7004 later, the portfolio marking the later sale.
        db.execScript(u"DELETE FROM CARIHRK WHERE REF_NO >= 7000 AND REF_NO < 8000; DELETE FROM ASATIS WHERE SATIS_NO >= 7000 AND SATIS_NO < 8000;"
                      "DELETE FROM ARCPRTFY WHERE SASE_NO LIKE 'TST%';"
                      "INSERT INTO ASATIS (SATIS_NO, CARIKOD, TIP, FATARIH, FATIRSNO, SASE_NO, MOTOR_NO, MODEL_KOD, OTPA, RENKKOD,"
                      " BRUTTUT, YUZDE, INR_YUZD, INDIRIM, MASRAF, KDVTUT, NETTUT) VALUES"
                      " (7001, '0000600210', 'F', CURRENT_DATE - 2, 'TF7001', 'TST1', 'M-TST1', 'CITY15', 'OT7001', 'KRM',"
                      "  1000000, 2, 20000, 0, 20, 196000, 1176000),"
                      " (7002, '0000600301', 'İ', CURRENT_DATE - 30, 'TI7002', 'TST2', 'M-TST2', 'TOUR13', 'OT7002', 'BYZ',"
                      "  9000000, 0, 0, 0, 20, 1800000, 10800000),"
                      " (7003, '0000600225', 'F', CURRENT_DATE - 60, 'TF7003', 'TST3', 'M-TST3', 'CARGO20', 'OT7003', 'GRI',"
                      "  1000, 0, 0, 0, 20, 200, 1200),"
                      " (7004, '0000600400', 'F', CURRENT_DATE - 1, 'TF7004', 'TST3', 'M-TST3', 'CARGO20', 'OT7004', 'GRI',"
                      "  1000, 0, 0, 0, 20, 200, 1200);"
                      "INSERT INTO CARIHRK (CARI_KOD, TARIH, CRHRK_TUR, REF_NO, ACIKLAMA, BORC, ALACAK)"
                      " SELECT CARIKOD, FATARIH, 'S', SATIS_NO, 'Araç satışı', NETTUT, 0 FROM ASATIS WHERE SATIS_NO BETWEEN 7001 AND 7004;"
                      // A movement of another kind with the same reference stays.
                      "INSERT INTO CARIHRK (CARI_KOD, TARIH, CRHRK_TUR, REF_NO, ACIKLAMA, BORC, ALACAK)"
                      " VALUES ('0000600210', CURRENT_DATE, 'A', 7001, 'Alış', 0, 5);"
                      "INSERT INTO ARCPRTFY (SASE_NO, MOTOR_NO, ALIS_NO, ALIS_TRH, REZERV, SATIS_NO, SATIS_TRH, SATIS_CARI, MODEL_KOD, RENK_KOD)"
                      " VALUES ('TST1', 'M-TST1', 11, CURRENT_DATE - 90, true, 7001, CURRENT_DATE - 2, '0000600210', 'CITY15', 'KRM'),"
                      " ('TST3', 'M-TST3', 13, CURRENT_DATE - 90, false, 7004, CURRENT_DATE - 1, '0000600400', 'CARGO20', 'GRI');"_s);
    }

    // The list opens on the last seven days: the demo's recent sales and 7001, 7004; not the
    // month-old 7002.
    void firstScreen()
    {
        // The scope and the handler must exist before ShowVehicleSales is called, since the
        // handler does its work while the list is open.
        ScriptedUiScope ui;
        QList<double> shown;
        ui->onDialog(u"FormSatisBakA"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSatisBakA *>(d);
            for (int r = 0; r < f->TableBr->recordCount(); ++r) shown << f->TableBr->rowValue(r, u"SATIS_NO"_s).toDouble();
            SaveScreenshot(d, u"sales_list.png"_s);
            return int(QDialog::Rejected);
        });
        ShowVehicleSales();
        // Sale 7001 is two days old and 7004 one day, so both fall within the seven days; 7002 at
        // 30 days and 7003 at 60 fall outside.
        QVERIFY(shown.contains(7001));
        QVERIFY(shown.contains(7004));
        QVERIFY(!shown.contains(7002));
        QVERIFY(!shown.contains(7003));
        QVERIFY2(shown.contains(9201), "the demo's sale of today");
    }

    // The list offers "Satış Seç" beside its buttons; it, a double click and Enter on a row each
    // open that sale.
    void saleOpenedFromTheList_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Satış Seç") << u"button"_s;
        QTest::newRow("double click") << u"double click"_s;
        QTest::newRow("Enter") << u"enter"_s;
    }
    void saleOpenedFromTheList()
    {
        QFETCH(QString, how);
        ScriptedUiScope ui;
        QString opened;
        bool buttonShown = false;
        ui->onDialog(u"FormSatisBakA"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSatisBakA *>(d);
            // The clicks below aim at positions inside the grid, so the window needs a real size
            // and must be on screen first; visualRect gives an empty rectangle for an item that is
            // not laid out.
            d->resize(1280, 680);
            d->show();
            QApplication::setActiveWindow(d);
            // Leaving here keeps buttonShown false, so a window that never appears fails the test
            // and does not pass unnoticed.
            if (!QTest::qWaitForWindowExposed(d)) return int(QDialog::Rejected);
            QPushButton *select = nullptr;
            // The button is looked up by its caption, so a changed caption fails the test too.
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == u"Satış Seç"_s) select = b;
            buttonShown = select && select->isVisible();
            // The record is located in the data set, and its position is then translated by the
            // grid's model, because a sorted or filtered grid may show that record on another
            // line.
            if (!f->TableBr->locate(u"SATIS_NO"_s, 7001)) return int(QDialog::Rejected);
            const int row = f->TableBr->recNo();
            QTreeView *t = f->dbgridbr->treeView();
            const QModelIndex i = f->dbgridbr->gridModel()->indexOfSourceRow(row, f->dbgridbr->columnIndex(u"FIRMA_ADI"_s));
            const QPoint p = t->visualRect(i).center();
            // The single click makes 7001 the current row of the grid; the button and the Enter
            // key then act on that row.
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, p);
            if (how == u"button"_s && select) QTest::mouseClick(select, Qt::LeftButton);
            else if (how == u"double click"_s) QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, p);
            else if (how == u"enter"_s) QTest::keyClick(t, Qt::Key_Return);
            return int(QDialog::Rejected);
        });
        // This handler runs while the list's own handler is still inside its click or key press.
        // If the sale window does not open, the variable stays empty and the comparison with 7001
        // fails.
        ui->onDialog(u"FormAracSatis"_s, [&](QDialog *d) {
            opened = static_cast<TFormAracSatis *>(d)->shown(u"SATIS_NO"_s);
            return int(QDialog::Rejected);
        });
        ShowVehicleSales();
        QVERIFY(buttonShown);
        QCOMPARE(opened, u"7001"_s);
    }

    // Each row names a filter box by its object name, the text typed into it and the sales
    // expected from the fixture, in ascending order.
    void filters_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("org");   // the organisation box: 0 none
        QTest::addColumn<QList<double>>("sales");   // of 7001..7004
        // The number is a lower bound and not an exact match: 7003 gives 7003 and 7004.
        QTest::newRow("satış no upwards") << u"edSatisNo"_s << u"7003"_s << 0 << QList<double>{7003, 7004};
        QTest::newRow("cari kod") << u"edCariKod"_s << u"0000600301"_s << 0 << QList<double>{7002};
        // The customer code is compared whole, so an empty one finds no sale, unlike the empty
        // firm name below, which is contained in any name.
        QTest::newRow("empty cari kod") << u"edCariKod"_s << QString() << 0 << QList<double>{};
        QTest::newRow("fatura no") << u"edFatNo"_s << u"TF7003"_s << 0 << QList<double>{7003};
        // The stored name is in capitals with the dotted İ, so the typed "i" matches only if case
        // is folded by the Turkish rules; plain folding would turn "i" into I.
        QTest::newRow("firma contains, any case") << u"edFirma"_s << u"şahin"_s << 0 << QList<double>{7002};
        QTest::newRow("empty firma matches all") << u"edFirma"_s << QString() << 0 << QList<double>{7001, 7002, 7003, 7004};
        QTest::newRow("şase contains") << u"edSase"_s << u"ST3"_s << 0 << QList<double>{7003, 7004};
        // In SQL LIKE the underscore stands for any one character. Passed on unescaped, OT700_
        // would find OT7001 to OT7004; taken literally it finds none.
        QTest::newRow("otpa with a wildcard taken literally") << u"edOtpa"_s << u"OT700_"_s << 0 << QList<double>{};
        // Sales 7003 and 7004 have the same chassis and model but different buyers, and 7004 is
        // listed under both organisations while 7003 is listed under one. The organisation
        // therefore cannot be derived from the model.
        QTest::newRow("bus organisation") << u"edSatisNo"_s << u"7000"_s << 2 << QList<double>{7002, 7004};
        QTest::newRow("automotive organisation") << u"edSatisNo"_s << u"7000"_s << 1 << QList<double>{7001, 7003, 7004};
    }
    void filters()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(int, org);
        QFETCH(QList<double>, sales);
        ScriptedUiScope ui;
        QList<double> shown;
        QString messages;
        ui->onDialog(u"FormSatisBakA"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSatisBakA *>(d);
            // The entry is chosen by its data value and not its position. It is set before Return
            // is pressed, so that the search sees it; 0 leaves the box as the form opened it.
            if (org) f->cxOrg->setCurrentIndex(f->cxOrg->findData(org));
            enter(d->findChild<QLineEdit *>(box), text);
            for (int r = 0; r < f->TableBr->recordCount(); ++r) {
                const double no = f->TableBr->rowValue(r, u"SATIS_NO"_s).toDouble();
                // The demo's sales can match the same filter, so numbers outside the fixture's
                // range are left out of the comparison.
                if (no >= 7000 && no < 8000) shown << no;
            }
            return int(QDialog::Rejected);
        });
        ShowVehicleSales();
        // The order of the list is not under test here, so the numbers are sorted to match the
        // expected lists.
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, sales);
        // No filter may raise a message, not even one that finds nothing.
        QCOMPARE(ui->texts(), QStringList());
    }

    // "Filtreyi Kaldır" keeps the organisation and lists all dates; a "Satış No" with letters
    // gives its message and leaves the list as it was.
    void removeFilterAndBadNumber()
    {
        ScriptedUiScope ui;
        QList<double> all, afterBad;
        ui->onDialog(u"FormSatisBakA"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSatisBakA *>(d);
            // Organisation 2 is chosen before the button is pressed: afterwards the missing 7001
            // shows that the organisation was kept, and the 30-day-old 7002 shows that the date
            // limit is gone.
            f->cxOrg->setCurrentIndex(f->cxOrg->findData(2));
            QTest::mouseClick(f->btnFiltreKaldir, Qt::LeftButton);
            for (int r = 0; r < f->TableBr->recordCount(); ++r) all << f->TableBr->rowValue(r, u"SATIS_NO"_s).toDouble();
            enter(f->edSatisNo, u"70A1"_s);
            for (int r = 0; r < f->TableBr->recordCount(); ++r) afterBad << f->TableBr->rowValue(r, u"SATIS_NO"_s).toDouble();
            return int(QDialog::Rejected);
        });
        ShowVehicleSales();
        QVERIFY(all.contains(7002));
        QVERIFY(all.contains(7004));
        QVERIFY(!all.contains(7001));
        // The lists are compared unsorted, so a reload in another order would fail as well.
        QCOMPARE(afterBad, all);
        QCOMPARE(ui->texts(), QStringList{u"Satış No olarak bir tam sayı yazın."_s});
    }

    // The expected text is the beginning of SASE_NO, SATIS_NO, SATIS_TRH, SATIS_CARI and ALIS_NO
    // joined with bars, NULL being blank. "TST1||||11" therefore means that the three sale marks
    // are cleared and purchase 11 stays.
    void deletion_data()
    {
        QTest::addColumn<double>("sale");
        QTest::addColumn<QString>("portfolio");   // the TST row's sale marks afterwards
        QTest::newRow("with portfolio row") << 7001.0 << u"TST1||||11"_s;
        QTest::newRow("without portfolio row") << 7002.0 << QString();
        // The earlier sale of a chassis sold twice leaves the later sale's marks.
        QTest::newRow("earlier sale of a chassis sold twice") << 7003.0 << u"TST3|7004"_s;
        QTest::newRow("later sale of a chassis sold twice") << 7004.0 << u"TST3||||13"_s;
    }
    void deletion()
    {
        QFETCH(double, sale);
        QFETCH(QString, portfolio);
        ScriptedUiScope ui;
        // The answer is queued before the list opens, because the question appears in the middle
        // of the click on the delete button.
        ui->answer(Answer::Yes);
        bool steps = true;
        ui->onDialog(u"FormSatisBakA"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSatisBakA *>(d);
            // Sales 7002 and 7003 are older than the seven days the list opens on, so without this
            // step they could not be located.
            QTest::mouseClick(f->btnFiltreKaldir, Qt::LeftButton);
            // Locating the sale makes it the current record, the one the delete button acts on.
            steps = steps && (f->TableBr->locate(u"SATIS_NO"_s, sale));
            QTest::mouseClick(f->btnDelete, Qt::LeftButton);
            // The sale must also be gone from the open list, so the list has to be refreshed after
            // the deletion.
            steps = steps && (!f->TableBr->locate(u"SATIS_NO"_s, sale));
            return int(QDialog::Rejected);
        });
        ShowVehicleSales();
        QVERIFY(steps);
        QCOMPARE(ui->texts(), QStringList{u"Satış Silinsin mi?"_s});
        const QVariantMap no{{u"N"_s, sale}};
        QCOMPARE(db.exec(u"SELECT count(*) FROM ASATIS WHERE SATIS_NO = :N"_s, no).value(0, 0).toInt(), 0);
        QCOMPARE(db.exec(u"SELECT count(*) FROM CARIHRK WHERE REF_NO = :N AND CRHRK_TUR = 'S'"_s, no).value(0, 0).toInt(), 0);
        // Purchase movement 'A' shares reference 7001 with the sale, so a deletion by reference
        // alone would remove it too; it must survive in each of the data rows.
        QCOMPARE(count(u"SELECT count(*) FROM CARIHRK WHERE REF_NO = 7001 AND CRHRK_TUR = 'A'"_s), 1);
        // Three of the four sales must remain, which catches a deletion that goes by chassis: for
        // TST3 that would remove both 7003 and 7004.
        QCOMPARE(count(u"SELECT count(*) FROM ASATIS WHERE SATIS_NO BETWEEN 7001 AND 7004"_s), 3);
        if (!portfolio.isEmpty()) {
            const QString chassis = portfolio.section(u'|', 0, 0);
            const PgResult r = db.exec(u"SELECT SASE_NO, SATIS_NO, SATIS_TRH, SATIS_CARI, ALIS_NO, REZERV FROM ARCPRTFY WHERE SASE_NO = :S"_s,
                                       {{u"S"_s, chassis}});
            QStringList cells;
            for (const QVariant &v : r.rowValues(0)) cells << (v.isNull() ? QString() : v.toString());
            // Only the beginning is compared. For sale 7003 the expected text stops after
            // "TST3|7004", because the sale date that follows changes with the day of the run.
            QVERIFY2(cells.join(u'|').startsWith(portfolio), qPrintable(cells.join(u'|')));
            if (chassis == u"TST1"_s) QCOMPARE(r.value(0, u"REZERV"_s).toBool(), true);   // reservation stays
        }
    }

    // A failure in the last step (the sale itself) leaves all three tables as they were.
    void failedDeletionChangesNothing()
    {
        // The trigger refuses the deletion of sale 7001 and of no other, so the ledger and
        // portfolio steps can succeed before the last one fails.
        db.execScript(u"CREATE OR REPLACE FUNCTION tst_refuse_sale_delete() RETURNS trigger LANGUAGE plpgsql AS $$"
                      " BEGIN RAISE EXCEPTION 'silinemez'; END $$;"
                      "CREATE TRIGGER tst_refuse_sale_delete BEFORE DELETE ON ASATIS FOR EACH ROW"
                      " WHEN (OLD.SATIS_NO = 7001) EXECUTE FUNCTION tst_refuse_sale_delete();"_s);
        const QString before = state();
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        bool steps = true;
        ui->onDialog(u"FormSatisBakA"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSatisBakA *>(d);
            // Sale 7001 is two days old and so already on the first screen; no filter has to be
            // removed.
            steps = steps && (f->TableBr->locate(u"SATIS_NO"_s, 7001.0));
            QTest::mouseClick(f->btnDelete, Qt::LeftButton);
            steps = steps && (f->TableBr->locate(u"SATIS_NO"_s, 7001.0));
            return int(QDialog::Rejected);
        });
        ShowVehicleSales();
        QVERIFY(steps);
        // While the trigger exists, the next init could not delete sale 7001 either, so it must
        // not outlive this test.
        db.execScript(u"DROP TRIGGER tst_refuse_sale_delete ON ASATIS; DROP FUNCTION tst_refuse_sale_delete();"_s);
        // The user sees the form's own message and not the trigger's text. The parentheses around
        // the list keep its comma from splitting the macro's arguments.
        QCOMPARE(ui->texts(), (QStringList{u"Satış Silinsin mi?"_s, u"Satış Silinmedi!"_s}));
        QCOMPARE(ui->messages.last().kind, MsgKind::Error);
        QCOMPARE(state(), before);
    }

    // "No" to the question, or a user without `arac_sat`, deletes nothing.
    void deletionRefused()
    {
        const QString before = state();
        for (const bool right : {true, false}) {
            CurrentUser = SalesUser(right ? u"Y"_s : u"H"_s);
            // Each round gets a scope of its own, so the question asked in the first round is not
            // counted in the second.
            ScriptedUiScope ui;
            // The user without the right gets no queued answer, because no question may appear.
            if (right) ui->answer(Answer::No);
            bool enabled = true, steps = true;
            ui->onDialog(u"FormSatisBakA"_s, [&](QDialog *d) {
                auto *f = static_cast<TFormSatisBakA *>(d);
                steps = steps && (f->TableBr->locate(u"SATIS_NO"_s, 7001.0));
                enabled = f->btnDelete->isEnabled();
                // The click is sent even when the button is disabled; Qt ignores it then, and the
                // empty message list and the unchanged tables prove it.
                QTest::mouseClick(f->btnDelete, Qt::LeftButton);
                return int(QDialog::Rejected);
            });
            ShowVehicleSales();
            QVERIFY(steps);
            QCOMPARE(enabled, right);
            QCOMPARE(ui->texts(), right ? QStringList{u"Satış Silinsin mi?"_s} : QStringList());
        }
        QCOMPARE(state(), before);
    }

    // The sale window shows the sale, the buyer, the vehicle from the portfolio and the
    // model's accessories; "Araç Kartı" goes through the vehicle card's slot.
    void saleWindow()
    {
        // The model's accessories are replaced, so the count of 2 checked below does not depend on
        // the demo data.
        db.execScript(u"DELETE FROM MODELAKS WHERE MODEL_KOD = 'CITY15';"
                      "INSERT INTO MODELAKS VALUES ('CITY15', 'KLIMA'), ('CITY15', 'PASPAS') ON CONFLICT DO NOTHING;"_s);
        QString opened;
        // The slot is shared by the whole program, so the test puts its own function there and
        // notes the chassis it is given.
        Neighbours().showVehicleCard = [&](const QString &chassis, bool) { opened = chassis; return QString(); };
        ScriptedUiScope ui;
        QStringList shown;
        int accessories = 0;
        bool readOnly = true;
        ui->onDialog(u"FormAracSatis"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormAracSatis *>(d);
            for (const char *c : {"SATIS_NO", "TIP_ADI", "FIRMA_ADI", "MODEL_KOD", "ARC_MODEL_ADI", "RENK_ADI", "ARA_TOPLAM", "NETTUT"})
                shown << f->shown(QLatin1String(c));
            accessories = f->QAksesuar->recordCount();
            // The flag starts true and a single editable box anywhere in the window turns it
            // false.
            for (QLineEdit *e : d->findChildren<QLineEdit *>()) readOnly = readOnly && e->isReadOnly();
            SaveScreenshot(d, u"sales_sale_window.png"_s);
            QTest::mouseClick(f->btnAracKarti, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        // Opening an existing sale returns its number; the unknown number 123456 at the end of the
        // test gives 0.
        QCOMPARE(ShowVehicleSale(0, 7001), 7001.0);
        // The function holds a reference to a local variable of this test, so it must not stay in
        // the slot after the test returns.
        Neighbours().showVehicleCard = nullptr;
        // The subtotal is the gross amount less the discount, 1,000,000 - 20,000 = 980,000; with
        // the 196,000 of KDV the net total is 1,176,000. Amounts are shown with Turkish
        // separators.
        QCOMPARE(shown, (QStringList{u"7001"_s, u"Satış Faturası"_s, u"ÇAĞDAŞ OTOMOTİV TİC. A.Ş."_s, u"CITY15"_s,
                                     u"City 1.5 Comfort"_s, u"Ateş Kırmızı"_s, u"980.000,00"_s, u"1.176.000,00"_s}));
        QCOMPARE(accessories, 2);
        QVERIFY(readOnly);
        QCOMPARE(opened, u"TST1"_s);
        QCOMPARE(ShowVehicleSale(0, 123456), 0.0);
    }

    void invoice_data()
    {
        QTest::addColumn<double>("sale");
        QTest::addColumn<QString>("chassis");   // put on the sale first when not empty
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // This row follows the whole calculation down to the total in words, which is 1,176,000
        // written as one word.
        QTest::newRow("F") << 7001.0 << QString()
                           << QStringList{u"SATIŞ FATURASI"_s, u"ÇAĞDAŞ OTOMOTİV TİC. A.Ş."_s, u"Satış No : 7001"_s, u"TST1"_s,
                                          u"Brüt Toplam  : 1.000.000,00"_s, u"İskonto Tutar: 20.000,00"_s, u"980.000,00"_s,
                                          u"KDV Tutarı    : 196.000,00"_s, u"Genel Toplam: 1.176.000,00"_s,
                                          u"BİRMİLYONYÜZYETMİŞALTIBİN TL"_s}
                           << QStringList{u"Garanti Tutar"_s};
        // A whole chassis number prints whole, on the invoice and on the dispatch note.
        QTest::newRow("F, chassis of 17") << 7001.0 << u"NMTAU1001KE000101"_s << QStringList{u"NMTAU1001KE000101"_s} << QStringList{u"…"_s};
        // An ellipsis in the text would mean that the field was too narrow and the number was cut,
        // so it is listed as absent.
        QTest::newRow("İ, chassis of 17") << 7002.0 << u"WDB9066331S123456"_s << QStringList{u"WDB9066331S123456"_s} << QStringList{u"…"_s};
        // The dispatch note must carry no money: neither the amounts of sale 7002 nor the captions
        // that go with them.
        QTest::newRow("İ") << 7002.0 << QString() << QStringList{u"SATIŞ İRSALİYESİ"_s, u"ŞAHİN OTOBÜS SERVİS A.Ş."_s, u"TST2"_s, u"ADET"_s}
                           << QStringList{u"9.000.000"_s, u"10.800.000"_s, u"Toplam"_s, u" TL"_s, u"KDV"_s};
    }
    void invoice()
    {
        QFETCH(double, sale);
        QFETCH(QString, chassis);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // The chassis is changed in the table before the form opens the sale, since the form is
        // filled from the stored sale.
        if (!chassis.isEmpty())
            db.exec(u"UPDATE ASATIS SET SASE_NO = :S WHERE SATIS_NO = :N"_s, {{u"S"_s, chassis}, {u"N"_s, sale}});
        // The form is never shown; opening the sale is enough to build the invoice from it.
        TFormAracSatis f;
        QVERIFY(f.openSale(sale));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"fatura.pdf"_s);
        // WritePdf reports an error as text, so an empty result means success, and a failure shows
        // its reason in the test output.
        QCOMPARE(WritePdf(f.invoice(), pdf), QString());
        // The layout's runs of blanks count as one.
        const QString text = PdfText(pdf).simplified();
        // The expected text is simplified like the PDF's, or its padding would never match: "KDV
        // Tutarı    : 196.000,00" is searched as "KDV Tutarı : 196.000,00".
        for (const QString &p : present) QVERIFY2(text.contains(p.simplified()), qPrintable(p + u"\n"_s + text));
        // Simplifying also trims the ends, so " TL" is searched as "TL" and must not occur
        // anywhere in the text.
        for (const QString &a : absent) QVERIFY2(!text.contains(a.simplified()), qPrintable(a + u"\n"_s + text));
        if (ScreenshotsWanted()) {
            const QString dirName = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
            // The temporary folder is deleted when the test returns, so the PDF is copied out
            // first. QFile::copy does not replace an existing file, so the first row run for a
            // sale number keeps its place.
            QFile::copy(pdf, dirName + u"/sales_invoice_"_s + QString::number(sale, 'f', 0) + u".pdf"_s);
        }
    }
};

VELMORA_TEST_MAIN(TstVehicleSales)
#include "tst_vehicle_sales.moc"
