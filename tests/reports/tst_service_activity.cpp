// The dealers' activity statement: the months that count and the average for a past and the
// current year on the manual clock, every dealer when no organisation is chosen, the dealer
// columns, the three charts (a missing line 8 or 55 shows none, a missing line 7, 50 or 51
// only its series), the print without the date columns (pdftotext) and the launcher buttons.
#include "core/chart/chart_helper.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"
#include "reports/dealer_choice.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "reports/service_activity.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Puts a manual clock in place for as long as the object lives. setClock hands back the clock it
// replaces, and the destructor returns that one, so a slot that leaves early on a failed QCOMPARE
// still restores it.
struct ClockScope {
    ManualClock *clock;
    std::unique_ptr<Clock> previous;
    explicit ClockScope(QDateTime at)
    {
        auto c = std::make_unique<ManualClock>(at);
        // The raw pointer is taken before the move, because c is empty afterwards. It owns nothing
        // and is valid only while the manual clock stays installed.
        clock = c.get();
        previous = setClock(std::move(c));
    }
    ~ClockScope() { setClock(std::move(previous)); }
};

}   // namespace

// initTestCase fills SERFAAL once and the slots only read it, so the expected row counts and sums
// depend on exactly those lines. The environment is a member so that it outlasts every slot.
class TstServiceActivity : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }

    // One statement line: month m holds line * 100 + m.
    void line(const QString &dealer, int year, int no, const QString &name)
    {
        QStringList months;
        for (int m = 1; m <= 12; ++m) months << QString::number(no * 100 + m);
        // The twelve months are joined into the statement as bare integers and must follow the
        // order AY1 to AY12 of the column list. Dealer, year, line number and name are bound as
        // parameters.
        db().exec(u"INSERT INTO SERFAAL (BAYI, YIL, SIRANO, AD, AY1, AY2, AY3, AY4, AY5, AY6, AY7, AY8, AY9, AY10, AY11, "
                  "AY12, PREP_DATE, UPD_DATE) VALUES (:B, :Y, :N, :A, "_s +
                      months.join(u", "_s) + u", '2026-01-05', '2026-01-06')"_s,
                  {{u"B"_s, dealer}, {u"Y"_s, year}, {u"N"_s, no}, {u"A"_s, name}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        DM1().Database1().open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&DM1().Database1());
        RegisterOrganisationLists();
        // The global user starts from a fresh t_user, so no field set earlier carries over, and
        // then gets the three values set here.
        CurrentUser = t_user();
        CurrentUser.login = u"admin"_s;
        CurrentUser.u_type = u"A"_s;
        CurrentUser.org_tip = 3;
        // Emptied first, because the list test compares exact row counts.
        db().exec(u"DELETE FROM SERFAAL"_s);
        // Bus dealer 0000600301: every special line in 2025; in 2026 no line 8 and no 51.
        for (const auto &[no, name] : QList<std::pair<int, QString>>{{7, u"TOPLAM GELİR"_s},
                                                                      {8, u"İŞ EMRİ BAŞINA GELİR"_s},
                                                                      {50, u"TOPLAM OPERASYON GİDERİ"_s},
                                                                      {51, u"STOK"_s},
                                                                      {55, u"STOK DEVİR HIZI"_s}}) {
            // 2025 gets five rows and 2026 three (7, 50 and 55). With the other dealer's single
            // line below, 2026 holds four rows in all; a line added here changes the counts in
            // listTotalsAndColumns_data.
            line(u"0000600301"_s, 2025, no, name);
            if (no != 8 && no != 51) line(u"0000600301"_s, 2026, no, name);
        }
        // An automotive dealer: listed only when no organisation or the automotive one is chosen.
        line(u"0000600210"_s, 2026, 7, u"TOPLAM GELİR"_s);
    }
    // The global pointer refers to the data module's connection, so it is cleared while env still
    // exists; env goes later, with the test object.
    void cleanupTestCase() { SetMainConnection(nullptr); }

    void countedMonths_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("sonay");
        QTest::newRow("past year") << 2025 << QDate(2026, 3, 10) << 12;
        QTest::newRow("current year in March") << 2026 << QDate(2026, 3, 10) << 3;
        QTest::newRow("current year in December") << 2026 << QDate(2026, 12, 31) << 12;
        // Only an earlier year counts in full. 2027 seen from March 2026 is treated like the
        // current year and stops at month 3.
        QTest::newRow("a later year") << 2027 << QDate(2026, 3, 10) << 3;
    }
    void countedMonths()
    {
        QFETCH(int, year);
        QFETCH(QDate, today);
        QFETCH(int, sonay);
        const ActivityMonths m = CountedMonths(year, today);
        QCOMPARE(m.sonay, sonay);
        // Month m sits at index m - 1. With sonay 3 the flags 0 to 2 must be 1 and 3 to 11 must be
        // 0, so a stray flag behind the last counted month fails too.
        for (int i = 0; i < 12; ++i) QCOMPARE(m.flags[size_t(i)], i < sonay ? 1 : 0);
    }

    // Totals and averages over the counted months, the month columns shown, the dealer columns.
    void listTotalsAndColumns_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("org");       // index value of "Bayi Orgnz", 0 none
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("total7");   // "Toplam" of the first line 7
        QTest::addColumn<double>("average7");
        QTest::addColumn<int>("visibleMonths");
        QTest::addColumn<bool>("dealerColumns");
        // Line 7 holds 701..712: the past year counts all twelve (sum 8478, average 706.5).
        QTest::newRow("past year, one dealer") << 2025 << 0 << "0000600301" << 5 << 8478.0 << 706.5 << 12 << false;
        // The current year in March: 701 + 702 + 703 = 2106, average 702.
        QTest::newRow("current year, no organisation: every dealer")
            << 2026 << 0 << "" << 4 << 2106.0 << 702.0 << 3 << true;
        QTest::newRow("current year, bus organisation") << 2026 << 2 << "" << 3 << 2106.0 << 702.0 << 3 << true;
        QTest::newRow("current year, automotive organisation") << 2026 << 1 << "" << 1 << 2106.0 << 702.0 << 3 << true;
    }
    void listTotalsAndColumns()
    {
        QFETCH(int, year);
        QFETCH(int, org);
        QFETCH(QString, dealer);
        QFETCH(int, rows);
        QFETCH(double, total7);
        QFETCH(double, average7);
        QFETCH(int, visibleMonths);
        QFETCH(bool, dealerColumns);
        // Fixes today at 10 March 2026, so that 2026 counts three months whatever day the test
        // runs. Declared before the form, it is also destroyed after it.
        ClockScope clock(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        TFormYParOzet form;
        auto *orgBox = form.Header->organisationBox();
        // findData gives -1 for a value the box does not hold; qMax turns that into the first
        // entry instead of clearing the selection.
        orgBox->setCurrentIndex(qMax(0, orgBox->findData(org)));
        form.Header->setDealer(dealer);
        form.Frame->setYear(year);
        form.Frame->btnListele->click();
        Dataset *q = form.Frame->QFaaliyet;
        QCOMPARE(q->recordCount(), rows);
        QVERIFY(q->locate(u"SIRANO"_s, 7));
        QCOMPARE(q->value(u"TOPLAM"_s).toDouble(), total7);
        QCOMPARE(q->value(u"ORTALAMA"_s).toDouble(), average7);
        int shown = 0;
        for (int m = 1; m <= 12; ++m)
            if (form.Frame->Grid->column(u"AY"_s + QString::number(m))->visible) ++shown;
        QCOMPARE(shown, visibleMonths);
        // The two dealer columns appear as soon as no single dealer is chosen, even if the
        // organisation leaves only one dealer's rows.
        QCOMPARE(form.Frame->Grid->column(u"BAYI"_s)->visible, dealerColumns);
        QCOMPARE(form.Frame->Grid->column(u"SER_ADI"_s)->visible, dealerColumns);
        QCOMPARE(form.Frame->lblBaslik->text(), form.Header->dealerText() + u" / "_s + QString::number(year));
        // Only one data row has the year 2025, so the fixed picture name is written once and not
        // overwritten by the others.
        if (year == 2025) {
            form.resize(1300, 600);
            form.show();
            SaveScreenshot(&form, u"reports_activity_list.png"_s);
            form.hide();
        }
    }

    // Charts from the first row of each line; a missing line 8 or 55 opens nothing.
    void charts_data()
    {
        QTest::addColumn<int>("year");
        // The enum travels as int, which needs no metatype registration, and is cast back before
        // showChart.
        QTest::addColumn<int>("chart");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("series");
        QTest::addColumn<double>("march");   // the first series' March value
        QTest::newRow("income per order") << 2025 << int(ActivityChart::IncomePerOrder) << true << QStringList{u"Gelir"_s} << 803.0;
        QTest::newRow("stock turnover") << 2025 << int(ActivityChart::StockTurnover) << true << QStringList{u"Gelir"_s} << 5503.0;
        QTest::newRow("income, expense, stock")
            << 2025 << int(ActivityChart::IncomeExpense) << true << QStringList{u"Gelir"_s, u"Gider"_s, u"Stok"_s} << 703.0;
        QTest::newRow("line 8 missing") << 2026 << int(ActivityChart::IncomePerOrder) << false << QStringList{} << 0.0;
        QTest::newRow("line 51 missing: its series empty")
            << 2026 << int(ActivityChart::IncomeExpense) << true << QStringList{u"Gelir"_s, u"Gider"_s} << 703.0;
    }
    void charts()
    {
        QFETCH(int, year);
        QFETCH(int, chart);
        QFETCH(bool, shown);
        QFETCH(QStringList, series);
        QFETCH(double, march);
        TFormYParOzet form;
        form.Header->setDealer(u"0000600301"_s);
        form.Frame->setYear(year);
        // The listing has to come before showChart, which draws from the listed rows.
        form.Frame->list();
        form.resize(1100, 650);
        // isVisible() is true only if the parents are visible as well. On a hidden form the panel
        // check would fail even for a chart that opened.
        form.show();
        QCOMPARE(form.Frame->showChart(ActivityChart(chart)), shown);
        QCOMPARE(form.Frame->pnlGrafik->isVisible(), shown);
        if (shown) {
            const ChartData &d = form.Frame->Chart->data();
            QCOMPARE(d.seriesNames, series);
            QCOMPARE(d.categories.value(0), u"Ocak"_s);
            QCOMPARE(d.categories.value(11), u"Aralık"_s);
            // The first index is the series, the second the month from 0, so 2 is March. value()
            // returns a default for an index out of range, so short data fails the comparison
            // instead of crashing.
            QCOMPARE(d.values.value(0).value(2), march);
            SaveScreenshot(&form, u"reports_activity_chart_%1_%2.png"_s.arg(chart).arg(year));
            // Closing the chart must hide the panel and leave the grid in view again.
            form.Frame->btnGrafikKapat->click();
            QVERIFY(!form.Frame->pnlGrafik->isVisible());
            QVERIFY(form.Frame->Grid->isVisible());
        }
        form.hide();
    }

    void printLeavesOutTheDates()
    {
        TFormYParOzet form;
        form.Header->setDealer(u"0000600301"_s);
        form.Frame->setYear(2025);
        form.Frame->list();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"faaliyet.pdf"_s);
        // WritePdf returns an empty text on success; anything else is printed by the failed
        // comparison.
        QCOMPARE(WritePdf(form.Frame->printDocument(), pdf), QString());
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(u"ŞAHİN OTOBÜS / 2025"_s), qPrintable(text.left(300)));
        QVERIFY2(text.contains(u"TOPLAM GELİR"_s), qPrintable(text.left(600)));
        // This absence proves something only after the two checks above: a PDF from which no text
        // could be read would lack the heading as well.
        QVERIFY(!text.contains(u"Haz.Tarih"_s));
        // Shown again afterwards.
        QVERIFY(form.Frame->Grid->column(u"PREP_DATE"_s)->visible);
    }

    // Both launcher buttons open the form modally, with the working year.
    void launcherButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("SSH") << "btnServisFaaliyetRap";
        QTest::newRow("spare parts") << "btnServisFaaliyet";
    }
    void launcherButtons()
    {
        QFETCH(QString, button);
        ScriptedUiScope ui;
        // The form takes its starting year from this global, so it is set before the launcher
        // opens the form.
        FirmYear = 2025;
        int year = 0;
        // Registered before the click, because the modal form keeps click() from returning until
        // the handler has ended it. The handler can write to year by reference since it runs
        // inside that call.
        ui->onDialog(u"FormYParOzet"_s, [&](QDialog *d) {
            year = d->findChild<QComboBox *>(u"cbYil"_s)->currentText().toInt();
            QTest::keyClick(d, Qt::Key_Escape);
            return int(QDialog::Rejected);
        });
        ShowReportsLauncher();
        TFormListe *l = nullptr;
        // The launcher is not handed back by ShowReportsLauncher, so it is looked up among the
        // top-level widgets; with several the last one found is used.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormListe *>(w)) l = f;
        QVERIFY(l);
        QPushButton *b = l->button(button);
        QVERIFY(b->isEnabled());
        b->click();
        // Confirms that the scripted dialog really came up. Without it a button that opens nothing
        // would show only as year 0.
        QVERIFY(ui->drained());
        QCOMPARE(year, 2025);
        l->hide();
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a source file rather
// than a header.
VELMORA_TEST_MAIN(TstServiceActivity)
#include "tst_service_activity.moc"
