// The spare-parts reports: sending a sales document to the transfer again as a case table
// (already waiting, a four-line invoice, a state changed by a second connection after the list
// opened, a user without the parts-sales write right; the focus row kept), the service stock
// dialog's checks, cargo days, order type letters, core stock with vehicle-group bits, the main
// group "Diğer", top N and a picked part, lost-sale and vehicle-part whole-day upper dates, the
// call campaign's weeks, the service-campaign statement's two report buttons, and walks of every
// window from the launcher with its prints (pdftotext), exports (openpyxl) and the RTF (unrtf).
#include "claims/service_campaign_statement.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "parts/stock_list.h"
#include "reports/call_campaign_reports.h"
#include "reports/dealer_choice.h"
#include "reports/dealer_purchases.h"
#include "reports/most_used_parts.h"
#include "reports/parts_sales_lists.h"
#include "reports/received_orders.h"
#include "reports/report_framework.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "reports/service_stock.h"
#include "reports/vehicle_part_lists.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "tests/support/tool_output.h"
#include "velmora/neighbours.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Prints into a file under dir and returns the text pdftotext reads back. A failed write comes
// back as text starting with "HATA ", so a check for an expected title fails and shows the error.
// A check that some text is absent would also hold on such a result, so callers pair it with one
// for text that must be there.
QString tprPdfOf(const PrintDocument &doc, const QTemporaryDir &dir, const QString &name)
{
    const QString file = dir.filePath(name);
    const QString error = WritePdf(doc, file);
    return error.isEmpty() ? PdfText(file) : u"HATA "_s + error;
}

// Object name and type must both match. The name matters because TFormCallReport is opened under
// two names, "FormCallReport" and "FormCallReportSales", and the cast alone could not tell them
// apart. Returns nullptr when no such window exists.
template <class W> W *tprTopLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            if (auto *x = qobject_cast<W *>(w)) return x;
    return nullptr;
}

// Two dealers whose purchases, counter sales and part queries are already in the demo data.
// Dealers with codes starting "T59" are inserted by initTestCase instead, so counts for those
// depend only on rows written in this test.
const QString kTprAuto = u"0000600210"_s, kTprBus = u"0000600301"_s;

// Holds the application clock at a fixed moment for one scope. setClock hands back the clock it
// replaces, and the destructor reinstates it, so it also comes back when a failing check returns
// early from the test.
struct TprClockScope {
    std::unique_ptr<Clock> previous;
    explicit TprClockScope(QDateTime at) { previous = setClock(std::make_unique<ManualClock>(at)); }
    ~TprClockScope() { setClock(std::move(previous)); }
};

}   // namespace

// Qt Test runs the private slots in declared order against one database, and rows are not rolled
// back between them. A test may therefore see rows of an earlier one: T59IE1 from
// vehiclePartDatesAndPlates still exists when the next print is made. Tests that need an exact
// count narrow the list by dealer, document number or date.
class TstPartsReports : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    // Shared by the tests that print or export, so each output needs a file name of its own. The
    // directory is removed together with the test object.
    QTemporaryDir dir;
    PgConnection &db() { return WorkshopFixture::upload(); }
    QVariant value(const QString &sql, const QVariantMap &p = {}) { return db().exec(sql, p).value(0, 0); }

    // Sets the global user that the windows consult for rights. satis is the parts-sales right:
    // "Y" may write, while requeue passes "O" to get a user who can open the list but is refused
    // the transfer.
    void admin(const QString &satis = u"Y"_s)
    {
        // Starting from a blank record keeps fields of the previously set user from carrying over
        // into this one.
        CurrentUser = t_user();
        CurrentUser.login = u"admin"_s;
        CurrentUser.name = u"ADMIN"_s;
        CurrentUser.u_type = u"A"_s;
        CurrentUser.org_tip = 3;
        CurrentUser.satis = satis;
        CurrentUser.stok = u"Y"_s;
    }
    // States of the test invoice "INV" lines, in line order: "STATU/STATU_2,...".
    QString invoiceStates()
    {
        // COALESCE keeps a line with an empty state visible as "-". Without it the concatenation
        // would be NULL and string_agg would skip the line, so a lost state would look like a
        // missing line. Four lines in states 1 and 0 read "1/0,1/0,1/0,1/0".
        return value(u"SELECT string_agg(COALESCE(STATU::text, '-') || '/' || COALESCE(STATU_2::text, '-'), ',' ORDER BY FAT_SIRA) "
                     "FROM BAYIYPSPB WHERE FAT_NO = 'T59INV0001'"_s)
            .toString();
    }
    // Rebuilds the four lines from nothing, so each case starts from known states however the
    // previous one ended. statu goes to STATU, the dispatch note's state, and statu2 to STATU_2,
    // the invoice's state.
    void resetInvoice(int statu, int statu2)
    {
        db().exec(u"DELETE FROM BAYIYPSPB WHERE FAT_NO = 'T59INV0001'"_s);
        db().exec(u"INSERT INTO BAYIYPSPB (TES_NO, TES_SIRA, FAT_NO, FAT_SIRA, STOK_KOD, FIYAT, MIKTAR, TARIH, SAAT, MUS_SIP, "
                  "MUS_TES, MUS_ODE, ORG_TIP, STATU, STATU_2) "
                  "SELECT 'T59IRS0001', n, 'T59INV0001', n, 'NMA00000' || n, 100 * n, n, DATE '2026-10-01', "
                  "TIMESTAMP '2026-10-01 10:00', :D, :D, :D, 1, :S, :S2 FROM generate_series(1, 4) n"_s,
                  {{u"D"_s, kTprAuto}, {u"S"_s, statu}, {u"S2"_s, statu2}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        WorkshopFixture::startDataModule();
        admin();
        ConnectNeighbours();
        // A dealer of kind X with vehicle groups 1 and 4, one of kind X with all three, and the
        // core rows of kind X: part P1 4 (group 1) + 2 (group 2) + 1 (group 4).
        db().exec(u"INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, TIP, ARAC_GRP) VALUES "
                  "('T59D14', 'KORE BAYİ 1-4', 'KORE 14', 3, 'X', 5), ('T59D7', 'KORE BAYİ 7', 'KORE 7', 3, 'X', 7) "
                  "ON CONFLICT DO NOTHING"_s);
        // PAY is the main group of the part. "A", NULL and "Y" give serviceStockList one part of a
        // chosen group, one that only "Diğer" catches, and one that has to stay out.
        db().exec(u"INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, ORG_KOD, PAY, SAT_FYT_TL) VALUES "
                  "(95901, 'T59P1', 'KORE PARÇA 1', 3, 'A', 100), (95902, 'T59P2', 'GRUPSUZ PARÇA', 3, NULL, 50), "
                  "(95903, 'T59P3', 'YAĞ PARÇA', 3, 'Y', 10) ON CONFLICT DO NOTHING"_s);
        db().exec(u"INSERT INTO STOKC (BAYI_TIP, ARAC_GRP, STOK_KOD, CORE_MIK) VALUES "
                  "('X', 1, 'T59P1', 4), ('X', 2, 'T59P1', 2), ('X', 4, 'T59P1', 1) ON CONFLICT DO NOTHING"_s);
        // HEDEF_SEV is the target the service stock list works from: 4 against 1 in stock is a
        // shortage of 3, and 4 against 6 is a surplus of 2. The core stock window adds up the
        // STOKC rows instead, so for the same part and dealer it comes to 5 - 1 = 4.
        db().exec(u"INSERT INTO SERSTK (SER_KOD, STOK_KOD, MIKTAR, MALIYET, HEDEF_SEV) VALUES "
                  "('T59D14', 'T59P1', 1, 80, 4), ('T59D14', 'T59P2', 6, 40, 4), ('T59D14', 'T59P3', 2, 8, NULL) "
                  "ON CONFLICT DO NOTHING"_s);
    }
    void cleanupTestCase()
    {
        // These windows are not modal and can outlive the test that opened them, so they go while
        // the data module still exists. The prefix covers both call report names. topLevelWidgets
        // returns its list by value, so deleting inside the loop does not disturb the iteration.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"FormAPList"_s || w->objectName().startsWith(u"FormCallReport"_s)) delete w;
        DM1Destroy();
    }

    // --- sending a document again ----------------------------------------------------------

    void requeue_data()
    {
        QTest::addColumn<QString>("satis");
        QTest::addColumn<int>("statu2");       // the invoice's state when the list opens
        QTest::addColumn<bool>("otherFirst");  // a second connection sets it to 0 meanwhile
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("shown");        // the focused line's STATU_2 in the list afterwards
        // STATU_2 is 0 already, so the click has nothing to change: the user gets the message and
        // the states read the same before and after.
        QTest::newRow("already waiting") << "Y" << 0 << false << "Fatura Aktarılır durumda!" << "1/0,1/0,1/0,1/0" << 0;
        QTest::newRow("four-line invoice") << "Y" << 1 << false << "" << "1/0,1/0,1/0,1/0" << 0;
        // The list still shows 1 while the database holds 0. The refusal has to come from the
        // database state, and because a refusal does not read the list again, the focused line
        // goes on showing 1.
        QTest::newRow("changed by a second connection") << "Y" << 1 << true << "Fatura Aktarılır durumda!"
                                                        << "1/0,1/0,1/0,1/0" << 1;
        // The right is checked before anything is written, so all four lines keep 1/1.
        QTest::newRow("read right only") << "O" << 1 << false << "Yetkiniz yok!" << "1/1,1/1,1/1,1/1" << 1;
    }
    // Lists the one invoice, moves the focus away from the top, optionally changes the state
    // behind the list's back, then clicks the transfer button. The result is checked in four
    // places: the table itself, the message, the focused row and the value that row shows.
    void requeue()
    {
        QFETCH(QString, satis);
        QFETCH(int, statu2);
        QFETCH(bool, otherFirst);
        QFETCH(QString, message);
        QFETCH(QString, after);
        QFETCH(int, shown);
        admin(satis);
        resetInvoice(1, statu2);
        ScriptedUiScope ui;
        TFormMerkezSatisLis form;
        form.edFatNo->setText(u"T59INV0001"_s);
        form.list();
        QCOMPARE(form.Query1->recordCount(), 4);
        // A position other than the first is needed here: a reload that fell back to the top of
        // the list would otherwise go unnoticed in the recNo check after the click.
        form.Query1->setRecNo(2);
        PgConnection other;
        // Runs after list(), so Query1 keeps the old value. A button that trusted the value on
        // screen would write here and give no message.
        if (otherFirst) {
            other.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
            other.exec(u"UPDATE BAYIYPSPB SET STATU_2 = 0 WHERE FAT_NO = 'T59INV0001'"_s);
        }
        // Counted before the click. In the case without a message it must be 0, which proves that
        // the states found afterwards were written by the click and were not there from the start.
        const int changedBefore = value(u"SELECT count(*) FROM BAYIYPSPB WHERE FAT_NO = 'T59INV0001' AND STATU_2 = 0"_s).toInt();
        QTest::mouseClick(form.btnFatAktar, Qt::LeftButton);
        // The focus is on one line, yet all four change, because the invoice goes to the transfer
        // as a whole. STATU stays 1 in every case here, as this button concerns the invoice only.
        QCOMPARE(invoiceStates(), after);
        // An empty expected text stands for no message at all; lastText is asked only when at
        // least one message was recorded.
        QCOMPARE(ui->messages.isEmpty() ? QString() : ui->lastText(), message);
        if (message.isEmpty()) QCOMPARE(changedBefore, 0);
        QCOMPARE(form.Query1->recNo(), 2);
        // After a write the list is read again; a refusal leaves it as it was.
        QCOMPARE(form.Query1->value(u"STATU_2"_s).toInt(), shown);
        admin();
    }

    // The dispatch note of the line goes by its receiving dealer and number, the invoice's state
    // stays; the counter sale by dealer, year and sale number.
    void requeueDispatchAndCounterSale()
    {
        resetInvoice(1, 1);
        ScriptedUiScope ui;
        TFormMerkezSatisLis hq;
        // Only the beginning of T59IRS0001 is typed, and the list still has to find the note by
        // it.
        hq.edIrsNo->setText(u"T59IRS"_s);
        hq.list();
        QTest::mouseClick(hq.btnIrsAktar, Qt::LeftButton);
        QCOMPARE(invoiceStates(), u"0/1,0/1,0/1,0/1"_s);
        // STATU is 0 since the first click, so the second one finds the note already waiting and
        // must answer with the message.
        QTest::mouseClick(hq.btnIrsAktar, Qt::LeftButton);
        QCOMPARE(ui->lastText(), u"İrsaliye Aktarılır durumda!"_s);

        db().exec(u"DELETE FROM BSATIS WHERE BAYI = :D AND SATIS_NO IN (95901, 95902)"_s, {{u"D"_s, kTprAuto}});
        // Two sales of two lines each, the cross join of 95901 and 95902 with line numbers 1 and
        // 2. Their documents are T59B95901 and T59B95902, and all four lines start with STATU 1.
        db().exec(u"INSERT INTO BSATIS (BAYI, YIL, SATIS_NO, SIRANO, TIP, FATARIH, FATIRSNO, SAT_TIP, STOK_KODU, MIKTAR, "
                  "GER_TUT, STATU) SELECT :D, 2026, s, n, 'F', DATE '2026-10-02', 'T59B' || s, 'P', 'T59P1', 1, 10, 1 "
                  "FROM (VALUES (95901), (95902)) v(s) CROSS JOIN generate_series(1, 2) n"_s,
                  {{u"D"_s, kTprAuto}});
        TFormBayiSatisLis counter;
        // The typed text is the common beginning of both document numbers, so both sales are
        // listed and the button has a neighbouring sale that it must leave alone.
        counter.edBelgeNo->setText(u"T59B9590"_s);
        counter.list();
        QCOMPARE(counter.Query1->recordCount(), 4);
        counter.Query1->setRecNo(0);
        QTest::mouseClick(counter.btnFatAktar, Qt::LeftButton);
        // Both lines of the sale in focus go to 0 although only its first line is selected, and
        // sale 95902 of the same dealer and year keeps 1. A write that left out the sale number
        // would show up as four zeros.
        QCOMPARE(value(u"SELECT string_agg(SATIS_NO::bigint || ':' || STATU, ',' ORDER BY SATIS_NO, SIRANO) FROM BSATIS "
                       "WHERE BAYI = :D AND SATIS_NO IN (95901, 95902)"_s,
                       {{u"D"_s, kTprAuto}})
                     .toString(),
                 u"95901:0,95901:0,95902:1,95902:1"_s);
        QCOMPARE(counter.Query1->recNo(), 0);
    }

    // --- the service stock dialog ------------------------------------------------------------

    void serviceStockDialogChecks_data()
    {
        QTest::addColumn<QString>("min");
        QTest::addColumn<bool>("warranty");
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<QString>("message");
        // The message repeats the text as typed, so the user sees which entry was not understood.
        QTest::newRow("bound is no number") << "beş" << false << "" << "Miktar sınırı bir sayı olmalıdır: beş";
        QTest::newRow("warranty figures without a dealer")
            << "" << true << "" << "Garanti prosedürüne göre hesaplama için lütfen bayi seçiniz!";
        // The bound is typed with a decimal comma and has to arrive as the number 2.5, which the
        // check of the bound values below confirms.
        QTest::newRow("a number and a dealer") << "2,5" << true << "T59D14" << "";
    }
    // Fills the criteria dialog from the case, presses OK and looks at what becomes of it. A
    // refused entry must leave the dialog open with a message; an accepted one must close it and
    // yield criteria that build a statement.
    void serviceStockDialogChecks()
    {
        QFETCH(QString, min);
        QFETCH(bool, warranty);
        QFETCH(QString, dealer);
        QFETCH(QString, message);
        ScriptedUiScope ui;
        bool stayed = false;
        ui->onDialog(u"FromSerStkBilSor"_s, [&](QDialog *d) {
            auto *dlg = static_cast<ReportCriteriaDialog *>(d);
            static_cast<QLineEdit *>(dlg->control(u"edMiktar1"_s))->setText(min);
            static_cast<QCheckBox *>(dlg->control(u"chGaranti"_s))->setChecked(warranty);
            auto *cb = static_cast<QComboBox *>(dlg->control(u"lcBayi"_s));
            // findData returns -1 for a dealer that is not in the list, and an index of -1 would
            // clear the combo box. qMax falls back to the first entry.
            cb->setCurrentIndex(qMax(0, cb->findData(dealer)));
            dlg->accept();
            // accept() validates first, so it may return with the dialog still open. Both
            // conditions together tell a refusal from a dialog that closed.
            stayed = dlg->isVisible() && dlg->result() != QDialog::Accepted;
            // A dialog that refused is still open at this point and has to be closed by hand, so
            // that the handler can return a final result.
            if (stayed) dlg->reject();
            return dlg->result();
        });
        TSorgu s = EmptySorgu();
        GetServiceStockCriteria(s);
        QCOMPARE(ui->messages.isEmpty() ? QString() : ui->lastText(), message);
        QCOMPARE(stayed, !message.isEmpty());
        // GeriDon is how the criteria report the outcome: "T" after an accepted dialog, "0" after
        // one that was left without success. The report functions are called with "T" in the other
        // tests.
        QCOMPARE(s.GeriDon, message.isEmpty() ? u"T"_s : u"0"_s);
        if (message.isEmpty()) {
            // The bound goes to the statement as a number; the dealer reaches the warranty figures.
            const ReportQuery q = ServiceStockQuery(s);
            QVERIFY(q.boundValues().contains(QVariant(2.5)));
            QVERIFY(q.boundValues().contains(QVariant(u"T59D14"_s)));
        }
    }

    // Core difference and "Ana Grubu" with "Diğer" on the service stock list.
    void serviceStockList()
    {
        TSorgu s = EmptySorgu();
        s.GeriDon = u"T"_s;
        s.BayiOrg = -1;
        s.YPOrg = -1;
        s.SorguStrY = u"T59D14"_s;
        // The main groups are passed one per line. "A" takes T59P1, and "D" is "Diğer", which
        // takes T59P2 because its PAY is empty. T59P3 with "Y" belongs to neither.
        s.str1 = u"A\nD"_s;
        ScriptedUiScope ui;
        TFormSerStokListe *shown = nullptr;
        ui->onDialog(u"FormSerStokListe"_s, [&](QDialog *d) {
            shown = static_cast<TFormSerStokListe *>(d);
            // QCOMPARE and QVERIFY leave the enclosing function with a plain return, which a
            // handler returning int cannot contain. The inner lambda returns void, so a failed
            // check ends only that part and the dialog is still closed by the return below it.
            [&] {
            Dataset *q = shown->Query1;
            QCOMPARE(q->recordCount(), 2);   // accessory T59P1 and T59P2 without a group, not the oil part
            QVERIFY(q->locate(u"STOK_KOD"_s, u"T59P1"_s));
            // Target 4 minus stock 1: a positive difference is a shortage.
            QCOMPARE(q->value(u"CORE_FARK"_s).toDouble(), 3.0);
            QVERIFY(q->locate(u"STOK_KOD"_s, u"T59P2"_s));
            // Target 4 minus stock 6 is -2: a surplus is negative, and T59P2 therefore belongs to
            // the surplus print only.
            QCOMPARE(q->value(u"CORE_FARK"_s).toDouble(), -2.0);
            // The filter is set on the form and has to carry through to detailPrint, which is read
            // back as text. T59P1 is the single part below its target, hence the count of 1.
            shown->rgFiltre->button(int(CoreStockFilter::Shortage))->setChecked(true);
            const QString shortage = tprPdfOf(shown->detailPrint(), dir, u"ss_short.pdf"_s);
            QVERIFY2(shortage.contains(u"T59P1"_s) && !shortage.contains(u"T59P2"_s), qPrintable(shortage));
            QVERIFY(shortage.contains(u"Core Stok Eksiği Kalemi: 1"_s));
            shown->rgFiltre->button(int(CoreStockFilter::Surplus))->setChecked(true);
            const QString surplus = tprPdfOf(shown->detailPrint(), dir, u"ss_surplus.pdf"_s);
            QVERIFY(surplus.contains(u"T59P2"_s) && !surplus.contains(u"T59P1"_s));
            // Back to all parts before the summary, since the total of 320 needs the cost of both.
            shown->rgFiltre->button(int(CoreStockFilter::All))->setChecked(true);
            const QString summary = tprPdfOf(shown->summaryPrint(), dir, u"ss_summary.pdf"_s);
            QVERIFY(summary.contains(u"SERVİS STOK ÖZET LİSTE"_s));
            QVERIFY2(summary.contains(u"Servisler Stok Maliyet Tutarı : 320"_s), qPrintable(summary));   // 1 x 80 + 6 x 40
            }();
            return int(QDialog::Rejected);
        });
        ShowServiceStockList(s);
        // Only tests that the handler ran. The form belongs to ShowServiceStockList, so the
        // pointer must not be followed after that call has returned.
        QVERIFY(shown);
        // A dealer without stock rows gets the message, and the list window is not opened.
        s.SorguStrY = u"YOKBAYI"_s;
        ShowServiceStockList(s);
        QCOMPARE(ui->lastText(), u"Bilgi Yok"_s);
    }

    // The rows follow the dealer's group bits. T59D14 has 5 = 1 + 4, so group 2 is left out: 4 + 0
    // + 1 = 5, less 1 in stock gives 4. T59D7 has 7 = 1 + 2 + 4 and no stock, so the total of 4 +
    // 2 + 1 = 7 is also the difference.
    void coreStockVehicleGroups_data()
    {
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<int>("group");    // "Araç Grubu" value, 0 "-"
        QTest::addColumn<int>("filter");   // 0 Tümü, 1 Eksiği, 2 Fazlası
        QTest::addColumn<QString>("rows"); // "total/OM/HT/OB/difference"
        QTest::newRow("groups 1 and 4") << "T59D14" << 0 << 0 << "5/4/0/1/4";
        QTest::newRow("all three groups") << "T59D7" << 0 << 0 << "7/4/2/1/7";
        // Group 2 is not among this dealer's bits, so T59P1 must be missing altogether; a row of
        // zeros would fail, as the expected text is empty.
        QTest::newRow("Midibüs for 1 and 4") << "T59D14" << 2 << 0 << "";
        // With one group chosen, total and difference cover that group alone: 2, not the 7 of all
        // groups.
        QTest::newRow("Midibüs for all three") << "T59D7" << 2 << 0 << "2/0/2/0/2";
        QTest::newRow("shortage: a part not stocked counts as 0") << "T59D7" << 0 << 1 << "7/4/2/1/7";
        // T59P1 falls short by 4 at this dealer, so the surplus filter has to drop it.
        QTest::newRow("surplus") << "T59D14" << 0 << 2 << "";
    }
    // Works the criteria window as a user would, then turns the row of T59P1 into one text to
    // compare with the expected figures. No such row gives an empty text, which is what the cases
    // without a hit expect.
    void coreStockVehicleGroups()
    {
        QFETCH(QString, dealer);
        QFETCH(int, group);
        QFETCH(int, filter);
        QFETCH(QString, rows);
        ScriptedUiScope ui;
        // OK opens a print preview, which needs a scripted answer before the button is clicked.
        ui->onDialog(u"PrintPreview"_s, [](QDialog *) { return int(QDialog::Accepted); });
        TFromCoreStkBilSor form;
        // Export is possible only after a listing. The check after the click expects the button
        // enabled even in the cases that find no row for T59P1.
        QVERIFY(!form.btnExcel->isEnabled());
        form.cbAracGrup->setCurrentIndex(form.cbAracGrup->findData(group));
        form.dealer->setDealer(dealer);
        form.cbFiltre->setCurrentIndex(filter);
        QTest::mouseClick(form.btnTamam, Qt::LeftButton);
        QStringList got;
        for (int r = 0; r < form.Query1->recordCount(); ++r) {
            if (form.Query1->rowValue(r, u"STOK_KOD"_s).toString() != u"T59P1"_s) continue;
            QStringList v;
            // The order of the fields has to match the text in the case table: total, the three
            // groups, difference.
            for (const char *f : {"HEDEF_SEV", "CORE_OM", "CORE_HT", "CORE_OB", "CORE_FARK"})
                v << QString::number(form.Query1->rowValue(r, QString::fromLatin1(f)).toDouble());
            got << v.join(u'/');
        }
        QCOMPARE(got.join(u','), rows);
        QVERIFY(form.btnExcel->isEnabled());
        // One case is enough for the print. T59P1 is the only core part of this dealer and it is
        // in stock, so both counts read 1.
        if (dealer == u"T59D14"_s && group == 0 && filter == 0) {
            const QString text = tprPdfOf(form.corePrint(), dir, u"core.pdf"_s);
            QVERIFY2(text.contains(u"CORE STOK LİSTESİ"_s) && text.contains(u"Core Stok Kalem : 1"_s), qPrintable(text));
            QVERIFY(text.contains(u"Stok Kalemi : 1"_s));   // T59P1 is stocked
            QVERIFY(!text.contains(u"Core Stok Farkı Tutarı"_s));
            SaveScreenshot(&form, u"parts_core_stock_window.png"_s);
            if (ScreenshotsWanted())
                WritePdf(form.corePrint(), qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + u"/parts_core_stock_print.pdf"_s);
        }
    }

    // --- purchases and cargo days ------------------------------------------------------------

    void cargoDays_data()
    {
        QTest::addColumn<QDateTime>("invoiced");
        QTest::addColumn<QDateTime>("received");
        QTest::addColumn<QVariant>("planned");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("days");
        QTest::addColumn<QVariant>("fark");
        QTest::addColumn<QVariant>("verim");
        const QDateTime t(QDate(2026, 11, 16), QTime(16, 30));
        // The two times are 40.5 hours or 1.6875 days apart, which gives 1.7 with one decimal.
        // Against 3 planned days that leaves 1.3 to spare, and 3 / 1.7 x 100 - 100 is about 76.5
        // percent.
        QTest::newRow("16:30 to 09:00 two days later") << t << QDateTime(QDate(2026, 11, 18), QTime(9, 0)) << QVariant(3.0)
                                                       << true << 1.7 << QVariant(1.3) << QVariant(3.0 / 1.7 * 100 - 100);
        // Ten minutes round to 0.0 days. The difference is then the whole plan of 3, but the
        // percentage would divide by zero, so it has to stay empty.
        QTest::newRow("same hour") << t << t.addSecs(600) << QVariant(3.0) << true << 0.0 << QVariant(3.0) << QVariant();
        // 1.25 days: the half goes to the even neighbour, 1.2.
        QTest::newRow("a half day in the hundredths") << t << t.addSecs(108000) << QVariant(2.0) << true << 1.2
                                                      << QVariant(0.8) << QVariant(2.0 / 1.2 * 100 - 100);
        // Either time missing makes the result invalid; the figures beside it are placeholders
        // that cargoDays never compares.
        QTest::newRow("no invoice time") << QDateTime() << t << QVariant(3.0) << false << 0.0 << QVariant() << QVariant();
        QTest::newRow("no receipt") << t << QDateTime() << QVariant(3.0) << false << 0.0 << QVariant() << QVariant();
    }
    void cargoDays()
    {
        QFETCH(QDateTime, invoiced);
        QFETCH(QDateTime, received);
        QFETCH(QVariant, planned);
        QFETCH(bool, valid);
        QFETCH(double, days);
        QFETCH(QVariant, fark);
        QFETCH(QVariant, verim);
        const CargoDays c = ComputeCargoDays(invoiced, received, planned);
        QCOMPARE(c.valid, valid);
        if (!valid) return;
        QCOMPARE(c.tesGun, days);
        // Emptiness is compared first because an empty value converts to 0.0, and a missing figure
        // could then pass for a real zero. The values are compared with a tolerance, since 3.0 -
        // 1.7 is not exactly 1.3 in binary.
        QCOMPARE(c.fark.isNull(), fark.isNull());
        if (!fark.isNull()) QVERIFY(qAbs(c.fark.toDouble() - fark.toDouble()) < 1e-9);
        QCOMPARE(c.verim.isNull(), verim.isNull());
        if (!verim.isNull()) QVERIFY(qAbs(c.verim.toDouble() - verim.toDouble()) < 1e-6);
    }

    // The demo's invoice reaches the cargo tab with 1.7 days against EGE's 3 (about 76 %), and
    // the invoice organisation with "Diğer Alımlar" picks the lines.
    void dealerPurchases_data()
    {
        QTest::addColumn<int>("invoiceOrg");   // -1 empty
        QTest::addColumn<int>("other");        // 0 Dahil, 1 Hariç, 2 Yalnız Diğer Alımlar
        QTest::addColumn<QString>("parts");
        QTest::addColumn<QString>("purchases");   // ALIS_NO of the lines, distinct
        QTest::newRow("everything") << -1 << 0 << "" << "7771,7772";
        QTest::newRow("automotive, others included") << 1 << 0 << "" << "7771,7772";
        // Excluding the other purchases removes 7772 and leaves the automotive one, 7771.
        QTest::newRow("automotive, others excluded") << 1 << 1 << "" << "7771";
        // 7771 is not a bus invoice and 7772 is excluded as an other purchase, so nothing remains.
        QTest::newRow("bus, others excluded") << 2 << 1 << "" << "";
        // 7772 has to appear although the organisation is set to bus: with this choice the
        // organisation no longer takes part in the selection.
        QTest::newRow("only other purchases ignore the organisation") << 2 << 2 << "" << "7772";
        // Each line of the text box is a search text of its own, and a part qualifies when its
        // code contains any of them.
        QTest::newRow("part codes contain either text") << -1 << 0 << "ÖZEL\nNMA000005" << "7771,7772";
    }
    void dealerPurchases()
    {
        QFETCH(int, invoiceOrg);
        QFETCH(int, other);
        QFETCH(QString, parts);
        QFETCH(QString, purchases);
        ScriptedUiScope ui;
        TFormBayiAlisLis form;
        form.dealer->setDealer(kTprAuto);
        form.dtTarih1->setDate(QDate(2026, 11, 1));
        form.dtTarih2->setDate(QDate(2026, 11, 30));
        form.cbFatOrg->setCurrentIndex(form.cbFatOrg->findData(invoiceOrg));
        form.cbDiger->setCurrentIndex(other);
        form.mmParca->setPlainText(parts);
        form.list();
        QStringList nos;
        // A purchase has one row per part line, so its number is collected once. The numbers keep
        // the order of the list, and the expected text relies on that order.
        for (int r = 0; r < form.QAlis->recordCount(); ++r) {
            const QString no = QString::number(form.QAlis->rowValue(r, u"ALIS_NO"_s).toLongLong());
            if (!nos.contains(no)) nos << no;
        }
        QCOMPARE(nos.join(u','), purchases);
        // Checked for every case, including the one whose purchase list is empty: the
        // organisation, other-purchases and part filters must not reach the cargo tab.
        QVERIFY(form.QKargo->locate(u"FATIRSNO"_s, u"9600000777"_s));
        QCOMPARE(form.QKargo->value(u"TES_GUN"_s).toDouble(), 1.7);
        QVERIFY(qAbs(form.QKargo->value(u"FARK"_s).toDouble() - 1.3) < 1e-9);
        QCOMPARE(qRound(form.QKargo->value(u"VERIM"_s).toDouble()), 76);
        if (QTest::currentDataTag() == QLatin1String("everything")) {
            // The export takes the tab in front, so the cargo tab is chosen first. The figure 1.7
            // in the workbook shows that its rows were written.
            form.cxPageControl1->setCurrentIndex(1);
            form.show();
            SaveScreenshot(&form, u"parts_dealer_purchases_cargo.png"_s);
            const QString xlsx = dir.filePath(u"kargo.xlsx"_s);
            ui->fileName(xlsx);
            QTest::mouseClick(form.btnExcel, Qt::LeftButton);
            const QString text = XlsxCells(xlsx);
            QVERIFY2(text.contains(u"9600000777"_s) && text.contains(u"1.7"_s), qPrintable(text));
        }
    }

    // --- received orders -----------------------------------------------------------------------

    void orderTypeLetters_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("letter");
        // The position in this text is the choice less one: choice 1 is S and choice 9 is P, the
        // two that receivedOrders uses for "Stok" and "PAK".
        const QString letters = u"SAVGKRCTP"_s;
        QTest::newRow("Tümü") << 0 << "";
        for (int i = 1; i <= 9; ++i) QTest::newRow(qPrintable(u"choice "_s + QString::number(i))) << i << QString(letters.at(i - 1));
        // A choice past the ninth gives the same empty letter as "Tümü" instead of reading beyond
        // the end.
        QTest::newRow("beyond the list") << 10 << "";
    }
    void orderTypeLetters()
    {
        QFETCH(int, choice);
        QFETCH(QString, letter);
        QCOMPARE(ReceivedOrderTypeLetter(choice), letter);
    }

    // "Stok", "PAK", "AktarılMAdı" (an empty flag is not listed), text bounds of order numbers,
    // and the earlier of two delivery dates of the same offer.
    void receivedOrders_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("approval");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("orders");
        // The orders come back in numeric sequence, 3 before 100, although the bounds of the last
        // case compare as text.
        QTest::newRow("all") << 0 << 0 << "" << "" << "1,2,3,100";
        QTest::newRow("Stok") << 1 << 0 << "" << "" << "1,100";
        QTest::newRow("PAK") << 9 << 0 << "" << "" << "3";
        // Order 2 has AKTARILDI 0. Order 3 has it empty and therefore shows up neither here nor
        // under "passed on", only when no approval is chosen.
        QTest::newRow("not passed on") << 0 << 2 << "" << "" << "2";
        QTest::newRow("passed on") << 0 << 1 << "" << "" << "1,100";
        // As text, "1" <= "100" <= "2" holds, so order 100 is inside the bounds while 3 is
        // outside.
        QTest::newRow("100 lies between 1 and 2") << 0 << 0 << "1" << "2" << "1,2,100";
    }
    void receivedOrders()
    {
        QFETCH(int, type);
        QFETCH(int, approval);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, orders);
        db().exec(u"DELETE FROM BAYIYPSP WHERE BAYI_KOD = 'T59D7'"_s);
        // Order 1 is the one with an offer number, T59OFF1, which ties it to the two invoice lines
        // inserted next. The others have none and so get no delivery date from them.
        db().exec(u"INSERT INTO BAYIYPSP (BAYI_KOD, SIP_KOD, BAYI_SIPNO, SIP_TIP, TARIH, SIRA_NO, STOK_KOD, MIKTAR, SAP_SIPNO, "
                  "ORG_TIP, AKTARILDI) VALUES "
                  "('T59D7', '1', 1, 'S', DATE '2026-09-01', 1, 'T59P1', 2, 'T59OFF1', 1, 1), "
                  "('T59D7', '100', 100, 'S', DATE '2026-09-02', 1, 'T59P1', 1, NULL, 1, 1), "
                  "('T59D7', '2', 2, 'A', DATE '2026-09-03', 1, 'T59P2', 1, NULL, 1, 0), "
                  "('T59D7', '3', 3, 'P', DATE '2026-09-04', 1, 'T59P3', 1, NULL, 1, NULL)"_s);
        // The later date is inserted first, so a statement that simply took the first row it met
        // would show 12 September. Two invoice lines for one offer must not double order 1 either,
        // which the exact list of orders checks.
        db().exec(u"DELETE FROM BAYIYPSPB WHERE TEK_NO = 'T59OFF1'"_s);
        db().exec(u"INSERT INTO BAYIYPSPB (TEK_NO, FAT_NO, STOK_KOD, MIKTAR, TARIH) VALUES "
                  "('T59OFF1', 'T59F2', 'T59P1', 1, DATE '2026-09-12'), ('T59OFF1', 'T59F1', 'T59P1', 1, DATE '2026-09-10')"_s);
        // These fields stand in for the criteria dialog: SorguSecStr is the dealer, SorguInt the
        // order type, SorguSecLInt the approval choice, and SorguStrA and SorguStrB the first and
        // last order number.
        TSorgu s = EmptySorgu();
        s.GeriDon = u"T"_s;
        s.BayiOrg = -1;
        s.YPOrg = -1;
        s.SorguSecStr = u"T59D7"_s;
        s.SorguInt = type;
        s.SorguSecLInt = approval;
        s.SorguStrA = first;
        s.SorguStrB = last;
        ScriptedUiScope ui;
        QString got;
        QDateTime delivered;
        ui->onDialog(u"FormSipADetaylList"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSipADetaylList *>(d);
            QStringList nos;
            // The rows are copied out while the dialog is open, because the form is not available
            // to the test once ShowReceivedOrdersList has returned.
            for (int r = 0; r < f->Query1->recordCount(); ++r) nos << f->Query1->rowValue(r, u"SIP_KOD"_s).toString();
            got = nos.join(u',');
            if (f->Query1->locate(u"SIP_KOD"_s, u"1"_s)) delivered = f->Query1->value(u"TES_TRH"_s).toDateTime();
            return int(QDialog::Rejected);
        });
        ShowReceivedOrdersList(s);
        if (orders.isEmpty()) {
            QCOMPARE(ui->lastText(), u"Hareket Bilgisi Yok"_s);
            return;
        }
        QCOMPARE(got, orders);
        if (orders.startsWith(u"1,"_s)) QCOMPARE(delivered.date(), QDate(2026, 9, 10));
    }

    // --- most used parts and part-model --------------------------------------------------------

    void topNAndPickedPart()
    {
        // Must come before the form, which takes its starting dates from the clock when it is
        // built: 17 December 2026 less 180 days is 20 June 2026. Declared first, it is also undone
        // last, after the form is gone.
        TprClockScope clock(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
        ScriptedUiScope ui;
        TFormEnCokParca form;
        QCOMPARE(form.seTop->value(), 10);
        QCOMPARE(form.dtGiris1->date(), QDate(2026, 12, 17).addDays(-180));
        // Widens the period so that the demo data has at least three parts to rank.
        form.dtGiris1->setDate(QDate(2000, 1, 1));
        form.seTop->setValue(3);
        QTest::mouseClick(form.btnListele, Qt::LeftButton);
        QCOMPARE(form.pnlBaslik->text(), u"En Çok Kullanılan Yedek Parçalar TOP 3 LİSTESİ"_s);
        QCOMPARE(form.QParca->recordCount(), 3);
        const double top = form.QParca->rowValue(0, u"VERMIK"_s).toDouble();
        QVERIFY(top >= form.QParca->rowValue(2, u"VERMIK"_s).toDouble());
        QVERIFY(form.QModel->isActive() && form.QServis->isActive());
        // The dealers of the part in focus add up to its quantity.
        double dealers = 0;
        // The dealer rows belong to the part in focus, which after listing is the first one. A sum
        // over other parts or a dropped dealer would differ from that part's quantity.
        for (int r = 0; r < form.QServis->recordCount(); ++r) dealers += form.QServis->rowValue(r, u"VERMIK"_s).toDouble();
        QCOMPARE(dealers, top);
        form.show();
        SaveScreenshot(&form, u"parts_most_used_top_n.png"_s);
        QVERIFY(form.printTitle().endsWith(u" Trh.Arasında En Çok Kullanılan Yedek Parçalar TOP 3 LİSTESİ"_s));

        // Picking a part sets N to 1 and lists only that part.
        const QString second = form.QParca->rowValue(1, u"STOK_KOD_NO"_s).toString();
        // The second part is picked on purpose. With N set to 1 the list would show the top part
        // even if the choice were ignored, so only another part proves that the filter works.
        ui->onDialog(u"FormStokBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormStokBr *>(d);
            f->SEC2.StokKod = second;
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(form.btnParcaSec, Qt::LeftButton);
        QCOMPARE(form.seTop->value(), 1);
        QCOMPARE(form.edParca->text(), second);
        QTest::mouseClick(form.btnListele, Qt::LeftButton);
        QCOMPARE(form.QParca->recordCount(), 1);
        QCOMPARE(form.QParca->value(u"STOK_KOD_NO"_s).toString(), second);

        // Word, Excel and Text, and the cross table to the printer.
        form.cbYazim->setCurrentIndex(1);
        const QString rtf = dir.filePath(u"encok.rtf"_s);
        ui->fileName(rtf);
        // The output format chosen in cbYazim applies to both buttons, and the file name queued in
        // ui answers the save dialog. The title now says TOP 1 because picking a part changed N.
        QTest::mouseClick(form.btnYazdir, Qt::LeftButton);
        const QString rtfText = ToolOutput(u"unrtf"_s, {u"--text"_s, rtf});
        QVERIFY2(rtfText.contains(second) && rtfText.contains(u"TOP 1"_s), qPrintable(rtfText));
        form.cbYazim->setCurrentIndex(2);
        const QString xlsx = dir.filePath(u"encok.xlsx"_s);
        ui->fileName(xlsx);
        QTest::mouseClick(form.btnOzet, Qt::LeftButton);
        QVERIFY(XlsxCells(xlsx).contains(second));
        QVERIFY(form.QModel->isActive());   // opened again after the summary
        form.cbYazim->setCurrentIndex(4);
        const QString cross = dir.filePath(u"cross.pdf"_s);
        // Directs the printer of the dialog to a PDF file, so the printed cross table can be read
        // back and nothing goes to a real device.
        ui->onDialog(u"PrintDialog"_s, [&](QDialog *d) {
            auto *p = static_cast<QPrintDialog *>(d)->printer();
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(cross);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(form.btnYazdir, Qt::LeftButton);
        QVERIFY(PdfText(cross).contains(u"Yedek Parça Kullanın Raporu"_s));
    }

    // Lists without a filter first, then takes the part code of the first row as the filter, so
    // the test needs no fixed demo part.
    void partModel()
    {
        ScriptedUiScope ui;
        TFormParModel form;
        form.list();
        QVERIFY(form.Query1->recordCount() > 0);
        // Only parts of the part master and dealers of the dealer list.
        QVERIFY(!form.Query1->locate(u"SERVIS_KOD"_s, QString()));
        form.edParca->setText(form.Query1->rowValue(0, u"STOK_KOD_NO"_s).toString());
        form.list();
        const QString part = form.edParca->text();
        for (int r = 0; r < form.Query1->recordCount(); ++r) QCOMPARE(form.Query1->rowValue(r, u"STOK_KOD_NO"_s).toString(), part);
    }

    // --- vehicle-part and lost sales -----------------------------------------------------------

    void vehiclePartDatesAndPlates()
    {
        db().exec(u"DELETE FROM ISEAYRIN WHERE SERVIS_KOD = 'T59D7'"_s);
        db().exec(u"DELETE FROM ISEMRI WHERE SERVIS_KOD = 'T59D7'"_s);
        // The first order is closed, and its customer code YOK has no customer record. The second
        // is still open and has no customer at all. Their exits on 6 October 18:30 and 7 October
        // 09:00 lie on either side of the upper date used below.
        db().exec(u"INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, SASI_NO, PLAKA_NO, ARAC_GIRIS_TRH, TAHMINI_TES_TRH, KAPANDI, CARI_KOD) "
                  "VALUES ('T59D7', 'T59IE1', 'T59SASE1', '34 T 59', TIMESTAMP '2026-10-05 08:00', TIMESTAMP '2026-10-06 18:30', 'E', 'YOK'), "
                  "('T59D7', 'T59IE2', 'T59SASE2', '35 T 59', TIMESTAMP '2026-10-07 08:00', TIMESTAMP '2026-10-07 09:00', 'H', NULL)"_s);
        // Remaining is requested less issued: 3 - 2 = 1 for the first line. The second has no
        // issued quantity, which must count as 0, so 1 - 0 = 1 instead of an empty result.
        db().exec(u"INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, YEDEK_P_ADI, STOK_MIKTAR, VERILEN_MIKTAR, "
                  "STOK_FIYATI, CLAIMNO) VALUES ('T59D7', 'T59IE1', 1, 'T59P1', 'KORE', 3, 2, 100, 959999), "
                  "('T59D7', 'T59IE2', 1, 'T59P2', 'GRUPSUZ', 1, NULL, 50, NULL)"_s);
        ScriptedUiScope ui;
        TFormAPList form;
        form.dealer->setDealer(u"T59D7"_s);
        form.dtCikis2->setDate(QDate(2026, 10, 6));   // the exit at 18:30 of that day counts
        form.list();
        QCOMPARE(form.Query1->recordCount(), 1);
        QCOMPARE(form.Query1->value(u"KALAN_MIKTAR"_s).toDouble(), 1.0);
        // Claim 959999 and customer YOK lead to no record, yet the line itself has to stay in the
        // list with these columns empty.
        QVERIFY(form.Query1->value(u"CL_DURUM"_s).isNull());
        QVERIFY(form.Query1->value(u"FIRMA_ADI"_s).isNull());
        // Clears the bound so that the second order, which leaves on 7 October, can be found by
        // its plate.
        form.dtCikis2->clearDate();
        form.rgArac->button(1)->setChecked(true);
        form.mmArac->setPlainText(u"35 T 59\nT59SASE1"_s);   // plates: the chassis line matches nothing
        form.list();
        QCOMPARE(form.Query1->recordCount(), 1);
        QCOMPARE(form.Query1->value(u"IS_EMRI_NO"_s).toString(), u"T59IE2"_s);
        QCOMPARE(form.Query1->value(u"KALAN_MIKTAR"_s).toDouble(), 1.0);
        form.mmArac->clear();
        form.list();
        const QString text = tprPdfOf(form.vehiclePartsPrint(), dir, u"arac_parca.pdf"_s);
        QVERIFY2(text.contains(u"ARACIN KULLANDIĞI PARÇALAR"_s) && text.contains(u"Müşteri : YOK"_s), qPrintable(text));
        QVERIFY(text.contains(u"200,00"_s));   // 2 issued x 100
    }

    // One customer code at two dealers is two customers in the print, each with its own
    // lines and total; the page footer carries the page number.
    void vehiclePartPrintGroupsByDealerAndCustomer()
    {
        db().exec(u"DELETE FROM ISEAYRIN WHERE ISEMRI_NO LIKE 'T59OR%'"_s);
        db().exec(u"DELETE FROM ISEMRI WHERE IS_EMRI_NO LIKE 'T59OR%'"_s);
        // The same customer code is used at two dealers with different company names, so a print
        // grouped by the code alone would merge them into one customer.
        db().exec(u"INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI) VALUES ('T59D7', 'T59ORTAK', 'YEDİ FİRMASI'), "
                  "('T59D14', 'T59ORTAK', 'ONDÖRT FİRMASI') ON CONFLICT DO NOTHING"_s);
        db().exec(u"INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, SASI_NO, ARAC_GIRIS_TRH, TAHMINI_TES_TRH, KAPANDI, CARI_KOD) VALUES "
                  "('T59D7', 'T59OR1', 'T59ORSASE7', TIMESTAMP '2026-10-05 08:00', TIMESTAMP '2026-10-06 10:00', 'E', 'T59ORTAK'), "
                  "('T59D14', 'T59OR2', 'T59ORSASE14', TIMESTAMP '2026-10-05 08:00', TIMESTAMP '2026-10-06 11:00', 'E', 'T59ORTAK')"_s);
        db().exec(u"INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, YEDEK_P_ADI, STOK_MIKTAR, VERILEN_MIKTAR, "
                  "STOK_FIYATI) VALUES ('T59D7', 'T59OR1', 1, 'T59P1', 'KORE', 1, 1, 70), "
                  "('T59D14', 'T59OR2', 1, 'T59P1', 'KORE', 3, 3, 10)"_s);
        ScriptedUiScope ui;
        TFormAPList form;
        // No dealer is set, so the list runs over all of them. Line T59IE1 of the previous test
        // uses the same part, which is why the count below is a lower bound.
        form.mmParca->setPlainText(u"T59P1"_s);
        form.list();
        QCOMPARE(form.Query1->recordCount() >= 2, true);
        const QString text = tprPdfOf(form.vehiclePartsPrint(), dir, u"arac_parca_bayi.pdf"_s);
        QCOMPARE(text.count(u"Müşteri : T59ORTAK"_s), 2);
        const int seven = text.indexOf(u"YEDİ FİRMASI"_s), fourteen = text.indexOf(u"ONDÖRT FİRMASI"_s);
        QVERIFY2(seven >= 0 && fourteen >= 0, qPrintable(text));
        // Each group holds its own dealer's line and total: 1 x 70 and 3 x 10.
        const int first = qMin(seven, fourteen), second = qMax(seven, fourteen);
        // Cuts the text where the second company name begins. Either group may come first, so the
        // expected totals are swapped to match: 70,00 belongs to the first dealer's customer and
        // 30,00 to the other.
        const QString firstGroup = text.mid(first, second - first), secondGroup = text.mid(second);
        const QString firstTotal = first == seven ? u"70,00"_s : u"30,00"_s, secondTotal = first == seven ? u"30,00"_s : u"70,00"_s;
        QVERIFY2(firstGroup.contains(firstTotal) && !firstGroup.contains(secondTotal), qPrintable(firstGroup));
        // The second piece runs to the end of the document and may take in further customers, so
        // only the presence of its own total is checked.
        QVERIFY2(secondGroup.contains(secondTotal), qPrintable(secondGroup));
        // The word boundary keeps a page number such as 10 from passing as page 1.
        QVERIFY2(text.contains(QRegularExpression(u"Sayfa No : 1\\b"_s)), qPrintable(text));
    }

    // A part code on two part rows counts once; a part the order never got shows the order
    // it was queried for and that order's date.
    void lostSaleLinesOnceWithTheirOrder()
    {
        // T59LS1 has two part rows, under organisations 1 and 2. Joining the queries to them
        // directly would list the query twice, which the count of 2 rows below rules out.
        db().exec(u"INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, ORG_KOD) VALUES (95911, 'T59LS1', 'İKİ SATIRLI', 1), "
                  "(95912, 'T59LS1', 'İKİ SATIRLI', 2), (95913, 'T59LS2', 'SİPARİŞSİZ', 3) ON CONFLICT DO NOTHING"_s);
        // Both queries name the same order, T59SIP1, in BILGI1. T59LS2 gets its order number only
        // from here, as the order has no line for it.
        db().exec(u"INSERT INTO STOKMREQMULTI (BATCH_ID, BAYI_KOD, KOD, SIP, ADI, ORG_TIP, BILGI1, REQ_DATE) VALUES "
                  "(0, 'T59D7', 'T59LS1', 4, 'İKİ SATIRLI', 'OB', 'T59SIP1', TIMESTAMP '2026-11-10 10:00'), "
                  "(0, 'T59D7', 'T59LS2', 2, 'SİPARİŞSİZ', 'OB', 'T59SIP1', TIMESTAMP '2026-11-10 10:00')"_s);
        // The order holds T59LS1 alone, with 1 of the 4 asked for, and is dated a day after the
        // queries. The list is filtered by query date, so the order still counts.
        db().exec(u"INSERT INTO BAYIYPSP (BAYI_KOD, SIP_KOD, TARIH, SIRA_NO, STOK_KOD, MIKTAR, SAP_SIPNO) VALUES "
                  "('T59D7', 'T59SIP1', TIMESTAMP '2026-11-11 09:00', 1, 'T59LS1', 1, 'T59TEK1')"_s);
        ScriptedUiScope ui;
        TFormLostSaleRapor form;
        form.dealer->setDealer(u"T59D7"_s);
        form.dtTarih1->setDate(QDate(2026, 11, 10));
        form.dtTarih2->setDate(QDate(2026, 11, 10));
        form.list();
        QCOMPARE(form.Query1->recordCount(), 2);
        QVERIFY(form.Query1->locate(u"STOK_KOD"_s, u"T59LS1"_s));
        QCOMPARE(form.Query1->value(u"SOR_MIK"_s).toDouble(), 4.0);
        QCOMPARE(form.Query1->value(u"FARK"_s).toDouble(), 3.0);
        QVERIFY(form.Query1->locate(u"STOK_KOD"_s, u"T59LS2"_s));
        // Nothing was ordered, so the quantity is 0. Number, date and offer still appear, the last
        // two taken from the other line of the same order.
        QCOMPARE(form.Query1->value(u"SIP_MIK"_s).toDouble(), 0.0);
        QCOMPARE(form.Query1->value(u"SIP_NO"_s).toString(), u"T59SIP1"_s);
        QCOMPARE(form.Query1->value(u"SIP_TARIH"_s).toDateTime(), QDateTime(QDate(2026, 11, 11), QTime(9, 0)));
        QCOMPARE(form.Query1->value(u"SAP_TEKLIFNO"_s).toString(), u"T59TEK1"_s);
    }

    void lostSales()
    {
        ScriptedUiScope ui;
        TFormLostSaleRapor form;
        QVERIFY(form.findChild<QLabel *>(u"lblNot"_s)->text().startsWith(u"Not: Sipariş hazırlama"_s));
        form.dealer->setDealer(kTprBus);
        form.dtTarih1->setDate(QDate(2026, 11, 25));
        form.dtTarih2->setDate(QDate(2026, 11, 25));   // the queries at 17:45 of that day count
        form.list();
        QCOMPARE(form.Query1->recordCount(), 2);
        QVERIFY(form.Query1->locate(u"STOK_KOD"_s, u"TB0000151"_s));
        QCOMPARE(form.Query1->value(u"SOR_MIK"_s).toDouble(), 6.0);
        QCOMPARE(form.Query1->value(u"SIP_MIK"_s).toDouble(), 1.0);
        // Asked for less ordered, 6 - 1 = 5.
        QCOMPARE(form.Query1->value(u"FARK"_s).toDouble(), 5.0);
        QCOMPARE(form.Query1->value(u"SIP_NO"_s).toString(), u"YP260001"_s);
        QVERIFY(form.Query1->locate(u"STOK_KOD"_s, u"TB0000171"_s));
        QCOMPARE(form.Query1->value(u"SIP_MIK"_s).toDouble(), 0.0);
        // A part organisation keeps only the lines whose part shares a bit with it.
        form.cbYPOrg->setCurrentIndex(form.cbYPOrg->findData(1));
        form.list();
        // Organisations are bit values, so a part that belongs to 1 and 2 together has 3 and still
        // qualifies for 1. Comparing for equality would wrongly reject it.
        for (int r = 0; r < form.Query1->recordCount(); ++r) QVERIFY(form.Query1->rowValue(r, u"YP_ORG"_s).toInt() & 1);
        form.cbYPOrg->setCurrentIndex(0);
        // The lower date is still 25 November, so the period is reversed and must come out empty.
        // The organisation filter was cleared first so that it cannot be the cause.
        form.dtTarih2->setDate(QDate(2026, 11, 24));
        form.list();
        QCOMPARE(form.Query1->recordCount(), 0);
    }

    // --- call campaign ---------------------------------------------------------------------------

    void callCampaign()
    {
        // Covers both variants of the window. The weekly one lists its 60 weeks even before a
        // campaign is chosen, while the telesales one stays empty until then.
        ScriptedUiScope ui;
        ShowCallActivityReport();
        auto *weekly = tprTopLevel<TFormCallReport>(u"FormCallReport"_s);
        QVERIFY(weekly);
        ShowCallActivityReport();   // the one window again
        QCOMPARE(tprTopLevel<TFormCallReport>(u"FormCallReport"_s), weekly);
        weekly->list();
        QCOMPARE(weekly->Query1->recordCount(), 60);
        double calls = 0;
        for (int r = 0; r < 60; ++r) calls += weekly->Query1->rowValue(r, u"TOPLAM"_s).toDouble();
        // Weeks without a campaign add up to 0 calls. An empty total converts to 0, so this holds
        // whether the column is empty or zero.
        QCOMPARE(calls, 0.0);
        QCOMPARE(weekly->Query1->rowValue(0, u"WN"_s).toInt(), 47);
        QCOMPARE(weekly->Query1->rowValue(0, u"BEGDATE"_s).toDate(), QDate(2012, 11, 19));
        weekly->lcKampanya->setCurrentIndex(weekly->lcKampanya->findData(u"NMA000013"_s));
        weekly->list();
        QCOMPARE(weekly->cxGrid1DBTableView1->bands().value(0).caption, u"Campanign NMA000013"_s);
        // Week 47: an appointment and a no answer; week 48: considered and an appointment.
        QCOMPARE(weekly->Query1->rowValue(0, u"TOPLAM"_s).toInt(), 2);
        // The week's total of 2 is made up of this appointment and the unanswered call.
        QCOMPARE(weekly->Query1->rowValue(0, u"APPOINTMENT"_s).toInt(), 1);
        QCOMPARE(weekly->Query1->rowValue(0, u"NO_ANSWER"_s).toInt(), 1);
        QCOMPARE(weekly->Query1->rowValue(1, u"CONSIDERED"_s).toInt(), 1);
        // A week without calls leaves its total empty instead of showing 0.
        QVERIFY(weekly->Query1->rowValue(2, u"TOPLAM"_s).isNull());
        weekly->close();

        ShowTelesalesReport();
        auto *sales = tprTopLevel<TFormCallReport>(u"FormCallReportSales"_s);
        QVERIFY(sales);
        sales->list();
        QCOMPARE(sales->Query1->recordCount(), 0);
        sales->lcKampanya->setCurrentIndex(sales->lcKampanya->findData(u"NMA000013"_s));
        sales->list();
        // The invoice of 12 November lies before the campaign's start.
        QCOMPARE(sales->Query1->recordCount(), 1);
        QCOMPARE(sales->Query1->value(u"GER_TUT"_s).toDouble(), 860.0);
        QCOMPARE(sales->cxGrid1DBTableView1->bands().value(0).caption, u"Revenue From Telesales NMA000013"_s);
        sales->close();
    }

    // --- the callers ------------------------------------------------------------------------------

    void serviceCampaignStatementButtons()
    {
        ScriptedUiScope ui;
        TFormMKampExtreCreate f(kTprAuto, 0, -1, u"S"_s, 0, QDate(), QDate());
        // Gives the statement organisation 1, which both reports opened below must take over as
        // their filter. The change is only in the edit buffer and is dropped at the end.
        f.Stmt->QExtre->setValue(u"EX_ORGTIP"_s, 1);
        f.show();
        QVERIFY(f.btnBayiAlis->isEnabled());
        QVERIFY(f.btnYPCikis->isEnabled());
        f.tabs->setCurrentWidget(f.tsDetay);
        // Without a part line "Bayi Alış Raporu" opens nothing (an unscripted dialog fails).
        QTest::mouseClick(f.btnBayiAlis, Qt::LeftButton);
        QCOMPARE(ui->unexpected(), 0);
        Dataset *lines = f.Stmt->QLines;
        if (!lines->isActive()) lines->open();
        // The line is appended but never posted: both buttons have to read the part code from the
        // row being edited.
        lines->append();
        lines->setValue(u"PI_KOD"_s, u"NMA000005"_s);
        bool listed = false;
        ui->onDialog(u"FormMerkezSatisLis"_s, [&](QDialog *d) {
            auto *hq = static_cast<TFormMerkezSatisLis *>(d);
            // The checks are gathered into a flag because the handler returns int and cannot use
            // the test macros. Query1 must already be open, as the list runs by itself when it is
            // called from a statement.
            listed = hq->Query1->isActive() && hq->lcBayi->currentData().toString() == kTprAuto &&
                     hq->edParca->text() == u"NMA000005"_s && hq->rgOrg->checkedId() == 1;
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(f.btnBayiAlis, Qt::LeftButton);
        QVERIFY(listed);
        QTest::mouseClick(f.btnYPCikis, Qt::LeftButton);
        // This report is not modal, so it is looked up among the open windows after the click
        // instead of being scripted.
        auto *ap = tprTopLevel<TFormAPList>(u"FormAPList"_s);
        QVERIFY(ap);
        QCOMPARE(ap->dealer->dealerCode(), kTprAuto);
        QCOMPARE(ap->mmParca->toPlainText(), u"NMA000005"_s);
        QCOMPARE(ap->cbAracOrg->currentData().toInt(), 1);
        // The list runs only after the window is up, so the check keeps processing events until
        // the dataset opens or the wait runs out.
        QTRY_VERIFY(ap->Query1->isActive());
        for (int r = 0; r < ap->Query1->recordCount(); ++r) {
            QCOMPARE(ap->Query1->rowValue(r, u"STOK_KOD_NO"_s).toString(), u"NMA000005"_s);
            QCOMPARE(ap->Query1->rowValue(r, u"SERVIS_KOD"_s).toString(), kTprAuto);
            QCOMPARE(ap->Query1->rowValue(r, u"ORG_TIP"_s).toInt(), 1);
        }
        ap->close();
        // Discards the appended line and the changed organisation, so nothing of this test reaches
        // the tables.
        lines->cancel();
        f.Stmt->QExtre->cancel();
    }

    // Each report from its launcher button: the window opens, lists the demo rows, prints and
    // exports.
    void launcherWalks()
    {
        admin();
        ScriptedUiScope ui;
        ShowReportsLauncher();
        TFormListe *l = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((l = qobject_cast<TFormListe *>(w))) break;
        QVERIFY(l);
        for (const char *b : {"btnSatisFat", "btnBayiAlisFat", "btnBayiBankoSat", "btnServisStok", "btnCoreStok",
                              "btnServisYPKullanim", "btnAlinanSip", "btnLostSale", "btnAracYPRapor", "btnModelYpRapor"})
            QVERIFY2(l->button(QString::fromLatin1(b))->isEnabled(), b);

        // Handlers cannot use the test macros, so each one sets its own word here only after all
        // its checks hold. The words differ, so a success left over from an earlier window cannot
        // stand in for a later one.
        QString step;
        ui->onDialog(u"FormMerkezSatisLis"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormMerkezSatisLis *>(d);
            if (f->Query1->isActive()) return int(QDialog::Rejected);   // the launcher runs nothing
            f->edFatNo->setText(u"9600000777"_s);
            QTest::mouseClick(f->btnList, Qt::LeftButton);
            if (f->Query1->recordCount() != 4) return int(QDialog::Rejected);
            const QString xlsx = dir.filePath(u"hq.xlsx"_s);
            ui->fileName(xlsx);
            QTest::mouseClick(f->btnExport, Qt::LeftButton);
            if (XlsxCells(xlsx).contains(u"9600000777"_s)) step = u"hq"_s;
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(l->button(u"btnSatisFat"_s), Qt::LeftButton);
        QCOMPARE(step, u"hq"_s);

        // Carries the result out of the handler: the row count if all is well, -1 when the values
        // of the BAYI-ÖZEL-01 line are wrong, -2 when the print lacks its title. The expected 3
        // excludes both marks.
        int counterRows = 0;
        ui->onDialog(u"FormBayiSatisLis"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormBayiSatisLis *>(d);
            f->dealer->setDealer(kTprAuto);
            f->dtTarih1->setDate(QDate(2026, 11, 1));
            f->dtTarih2->setDate(QDate(2026, 11, 30));
            QTest::mouseClick(f->btnList, Qt::LeftButton);
            counterRows = f->Query1->recordCount();
            if (f->Query1->locate(u"STOK_KODU"_s, u"BAYI-ÖZEL-01"_s)) {
                if (f->Query1->value(u"NORVA"_s).toInt() != 0 || f->Query1->value(u"ANA_GRUP"_s).toString() != u"A"_s)
                    counterRows = -1;
            }
            f->resize(1400, 700);
            SaveScreenshot(f, u"parts_counter_sales_grid.png"_s);
            const QString pdf = dir.filePath(u"counter.pdf"_s);
            if (WritePdf(BuildGridPrint(f->cxGrid1DBTableView1, f->printOptions()), pdf).isEmpty()
                && !PdfText(pdf).contains(u"Bayi YP Banko Satışları"_s))
                counterRows = -2;
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(l->button(u"btnBayiBankoSat"_s), Qt::LeftButton);
        QCOMPARE(counterRows, 3);

        ui->onDialog(u"FormBayiAlisLis"_s, [](QDialog *) { return int(QDialog::Rejected); });
        QTest::mouseClick(l->button(u"btnBayiAlisFat"_s), Qt::LeftButton);

        ui->onDialog(u"FromSerStkBilSor"_s, [](QDialog *d) {
            auto *dlg = static_cast<ReportCriteriaDialog *>(d);
            auto *cb = static_cast<QComboBox *>(dlg->control(u"lcBayi"_s));
            cb->setCurrentIndex(cb->findData(kTprAuto));
            dlg->accept();
            return dlg->result();
        });
        ui->onDialog(u"FormSerStokListe"_s, [&](QDialog *d) {
            if (static_cast<TFormSerStokListe *>(d)->Query1->recordCount() > 0) step = u"stock"_s;
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(l->button(u"btnServisStok"_s), Qt::LeftButton);
        QCOMPARE(step, u"stock"_s);

        ui->onDialog(u"FromCoreStkBilSor"_s, [&](QDialog *d) {
            auto *f = static_cast<TFromCoreStkBilSor *>(d);
            f->dealer->setDealer(kTprBus);
            // Registered from inside the first handler, because the preview opens from the OK
            // button while the criteria window is still running.
            ui->onDialog(u"PrintPreview"_s, [](QDialog *) { return int(QDialog::Accepted); });
            QTest::mouseClick(f->btnTamam, Qt::LeftButton);
            const QString text = tprPdfOf(f->corePrint(), dir, u"core_bus.pdf"_s);
            if (!text.contains(u"Güncel. Trh:"_s) || !text.contains(kTprBus)) return int(QDialog::Rejected);
            QTest::mouseClick(f->btnExcel, Qt::LeftButton);
            // This export chooses its own file, so no name is queued and the path is asked for
            // afterwards.
            if (XlsxCells(LastDatasetExportFile()).contains(kTprBus)) step = u"core"_s;
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(l->button(u"btnCoreStok"_s), Qt::LeftButton);
        QCOMPARE(step, u"core"_s);

        // Accepts the criteria as they stand, so the order list has to open with the default
        // choices.
        ui->onDialog(u"FormSrSipBayAl"_s, [](QDialog *d) {
            auto *dlg = static_cast<ReportCriteriaDialog *>(d);
            dlg->accept();
            return dlg->result();
        });
        ui->onDialog(u"FormSipADetaylList"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSipADetaylList *>(d);
            const QString pdf = dir.filePath(u"orders.pdf"_s);
            WritePdf(BuildGridPrint(f->cxGrid1DBTableView1, {u"Alınan Sipariş Raporu"_s}), pdf);
            if (PdfText(pdf).contains(u"Alınan Sipariş Raporu"_s)) step = u"orders"_s;
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(l->button(u"btnAlinanSip"_s), Qt::LeftButton);
        QCOMPARE(step, u"orders"_s);

        for (const auto &[button, form] : QList<std::pair<QString, QString>>{{u"btnServisYPKullanim"_s, u"FormEnCokParca"_s},
                                                                            {u"btnLostSale"_s, u"FormLostSaleRapor"_s},
                                                                            {u"btnModelYpRapor"_s, u"FormParModel"_s}}) {
            ui->onDialog(form, [](QDialog *) { return int(QDialog::Rejected); });
            QTest::mouseClick(l->button(button), Qt::LeftButton);
            // drained() holds only when the scripted handler was used up, which shows that the
            // button really opened the expected window.
            QVERIFY2(ui->drained(), qPrintable(form));
        }
        QTest::mouseClick(l->button(u"btnAracYPRapor"_s), Qt::LeftButton);
        auto *ap = tprTopLevel<TFormAPList>(u"FormAPList"_s);
        QVERIFY(ap);
        QVERIFY(!ap->Query1->isActive());   // from the launcher nothing runs before "Listele"
        ap->close();
        QCOMPARE(ui->unexpected(), 0);
        l->close();
    }
};

// Supplies the main function for this test class. The class is declared in a source file, so its
// moc output has to be included after it.
VELMORA_TEST_MAIN(TstPartsReports)
#include "tst_parts_reports.moc"
