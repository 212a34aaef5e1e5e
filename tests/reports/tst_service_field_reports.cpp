// The service field reports window: its twenty tabs in order, one window at a time; the dealer
// figure tabs against a fixture of every upload kind (captions, totals, ratios, a dealer
// without stock giving a ratio of 0, no dealer listing nothing), the organisation check, the
// month of "Satis/Stok Raporu" and its "Excel" of the last clicked grid, the vehicles that
// stopped coming, the stock turnover chart and table, the staff ratios; every tab listed,
// printed as PDF (pdftotext) and exported (openpyxl).
#include "core/chart/chart_helper.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"
#include "reports/dealer_choice.h"
#include "reports/dealer_kpi.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "reports/service_activity.h"
#include "reports/service_field_reports.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Returns the standard output of an external program, waiting at most 30 seconds. A program that
// cannot start gives an empty text, and its error output is not passed on, so a missing tool shows
// up as a failed comparison in the caller.
QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first row of an xlsx: the captions.
QString xlsxHeader(const QString &file)
{
    // The script prints two lines: the cells of row 1 joined by bars, then the number of the last
    // row. Callers that want the captions alone cut at the line break; the others compare the
    // start of the text.
    return tool(u"/usr/bin/python3"_s, {u"-c"_s,
                                         u"import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                         "print('|'.join(str(c.value) for c in ws[1]))\nprint(ws.max_row)"_s,
                                         file})
        .trimmed();
}

// Finds the open window by its type among the top-level windows, or gives null when there is none.
// It serves to get hold of a window that was opened through ServisAnalizAc or the launcher.
TFormServisAnaliz *window()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormServisAnaliz *>(w)) return f;
    return nullptr;
}

// The captions of the columns now visible, in the order the grid gives them, so that hidden
// columns do not count in a comparison.
QStringList visibleCaptions(GridView *g)
{
    QStringList out;
    for (const QString &f : g->visibleFields()) out << g->column(f)->caption;
    return out;
}

}   // namespace

// The slots work on one window that stays open from initTestCase on. Dealer, tab, choices and open
// queries are carried from one slot to the next, so each slot sets what it depends on and some put
// choices back at the end.
class TstServiceFieldReports : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }
    void exec(const QString &sql) { db().exec(sql); }
    // Not owned here. It points at the shared window and has to be fetched again whenever that
    // window is deleted, as launcherButtons does.
    TFormServisAnaliz *form = nullptr;

    // The dealer is chosen once in the window's header and applies to the tabs; an empty code
    // means no dealer.
    void chooseDealer(const QString &code) { form->Header->setDealer(code); }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        // The connection is opened on the firm's schema and made the main one before the lists,
        // the user and the window are set up. FirmYear is set to 2026 because nearly all fixture
        // rows are of that year.
        DM1().Database1().open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&DM1().Database1());
        RegisterOrganisationLists();
        CurrentUser = t_user();
        CurrentUser.login = u"admin"_s;
        CurrentUser.u_type = u"A"_s;
        CurrentUser.org_tip = 3;
        FirmYear = 2026;
        // The upload table is emptied first because the expected row counts are exact, and the
        // stock analysis counts the rows of every dealer.
        exec(u"DELETE FROM BAYILOG2"_s);
        // Both dealers have organisation 2, the same value the tests choose in the organisation
        // boxes.
        exec(uR"(INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, DURUM, BOLGE) VALUES
            ('K01', 'KAYA OTOBÜS', 'KAYA', 2, '1', 'MARMARA'), ('K02', 'DERE OTOBÜS', 'DERE', 2, '1', 'EGE'))"_s);
        // Only TP1 adds to the stock value: 4 x 25 = 100. The negative quantity of TP2 and the
        // missing cost of TP3 must leave it unchanged. K02 gets no stock rows, which gives the
        // total of 0 for the ratio case.
        exec(uR"(INSERT INTO SERSTK (SER_KOD, STOK_KOD, MIKTAR, MALIYET) VALUES
            ('K01', 'TP1', 4, 25), ('K01', 'TP2', -1, 10), ('K01', 'TP3', 2, NULL))"_s);
        // Every kind for K01 in 2026, a few for K02 (which has no stock), one of 2025.
        exec(uR"(INSERT INTO BAYILOG2 (TIP, BAYI, KEY1, KEY2, KEY3, KEY4, TEXT1, TEXT2, TEXT3,
                 NUM1, NUM2, NUM3, NUM4, NUM5, NUM6, NUM7, NUM8, NUM9, NUM10, NUM11, NUM12) VALUES
            ('YP_HEDEF', 'K01', 2026, 1, 2, 'Ocak', NULL, NULL, NULL, 1000, 100, 200, 800, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('YP_HEDEF', 'K01', 2026, 2, 2, 'Şubat', NULL, NULL, NULL, 500, 0, 0, 500, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('YP_HEDEF', 'K01', 2026, 1, 1, 'Ocak', NULL, NULL, NULL, 9, 9, 9, 9, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('OLU_STOK', 'K01', 2026, 0, 0, 'TP1', 'Balata', 'E', 'A01', 5, 1, 2, 20, 25, 30, 40, 50, 60, NULL, NULL, NULL),
            ('OLU_STOK', 'K01', 2026, 0, 0, 'TP9', 'Broşür', 'H', 'Q1', 1, 0, 1, 2, 3, 4, 2, 3, 4, NULL, NULL, NULL),
            ('OLU_STOK', 'K01', 2025, 0, 0, 'TP8', 'Eski', 'H', 'A', 1, 0, 9, 1, 1, 1, 9, 9, 9, NULL, NULL, NULL),
            ('OLU_STOK', 'K02', 2026, 0, 0, 'TP1', 'Balata', 'E', 'M', 1, 0, 1, 20, 25, 30, 20, 25, 30, NULL, NULL, NULL),
            ('HAREKETSIZ_STOK', 'K01', 2026, 0, 0, 'TP2', 'Filtre', 'H', 'R2', 3, 0, 3, 5, 6, 7, 15, 18, 21, NULL, NULL, NULL),
            ('ARAC_YASI', 'K01', 2026, 0, 0, 'TOURLINE', NULL, NULL, NULL, 6, 3, 1, 0, 10, 600, 300, 100, 0, 1000, NULL, NULL),
            ('ARAC_YASI', 'K01', 2026, 0, 0, 'CITY', NULL, NULL, NULL, 2, 2, 0, 1, 5, 200, 200, 0, 100, 500, NULL, NULL),
            ('TOP_STOK', 'K01', 2026, 0, 0, 'TP1', 'Balata', NULL, NULL, 4, 25, 100, 30, 120, 20, 80, NULL, NULL, NULL, NULL, NULL),
            ('TOP_STOK', 'K01', 2026, 0, 0, 'TP2', 'Filtre', NULL, NULL, 10, 15, 150, 20, 200, 12, 120, NULL, NULL, NULL, NULL, NULL),
            ('TOP_SATIS', 'K01', 2026, 0, 0, 'TP1', 'Balata', NULL, NULL, 7, 20, 30, 60, 210, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('AYLIK_PARCA_TUK', 'K01', 2026, 0, 0, 'TOURLINE', 'R', 'Periyodik', 'Norva', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12),
            ('ARAC_GIRIS', 'K01', 2026, 0, 0, 'Hasar', NULL, NULL, NULL, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2),
            ('SATIS_STOK', 'K01', 2026, 1, 1, 'Norva', NULL, NULL, NULL, 700, 70, 400, 40, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('SATIS_STOK', 'K01', 2026, 1, 2, 'TOURLINE', NULL, NULL, NULL, 600, 60, 300, 30, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('SATIS_STOK', 'K01', 2026, 1, 3, 'R', 'Periyodik', NULL, NULL, 500, 50, 200, 20, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('SATIS_STOK', 'K01', 2026, 2, 1, 'Norva', NULL, NULL, NULL, 1, 1, 1, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('SSH_HEDEF', 'K01', 2026, 1, 0, NULL, NULL, NULL, NULL, 100, 10, 90, 120, 75, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('SSH_HEDEF', 'K01', 2026, 0, 0, NULL, NULL, NULL, NULL, 999, 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('MALIYET', 'K01', 2026, 1, 0, 'T', NULL, NULL, NULL, 100, 10, 20, 15, 90, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('MALIYET', 'K01', 2026, 1, 0, 'T', NULL, NULL, NULL, 50, 5, 5, 4, -3, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('MALIYET', 'K01', 2026, 1, 0, 'X', NULL, NULL, NULL, 10, 1, 1, 1, 10, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
            ('MALIYET', 'K02', 2026, 1, 0, 'T', NULL, NULL, NULL, 7, 0, 0, 0, 7, NULL, NULL, NULL, NULL, NULL, NULL, NULL))"_s);
        // The purchase target of K01 for 2026: January's net purchases of 800 against 1600 give
        // the 50 percent expected in figureTabs.
        exec(u"INSERT INTO BAYIYPHEDEF (BAYI_KOD, YIL, DONEM, HEDEF_SI, HEDEF_DDS) VALUES ('K01', 2026, 13, 1600, 50) "
             "ON CONFLICT DO NOTHING"_s);
        // Opens the window on its first tab once the fixture is in place, and keeps a pointer to
        // it for the slots.
        ServisAnalizAc(0);
        form = window();
    }
    void cleanupTestCase()
    {
        // The window goes before the main connection is cleared, so it is destroyed while the
        // connection is still set. With no window open the delete does nothing.
        delete window();
        SetMainConnection(nullptr);
    }

    // The captions are compared character by character, with their leading and trailing spaces and
    // their mixed spelling. A second call of ServisAnalizAc has to bring back the same window and
    // not create another.
    void tabsInOrderOneWindow()
    {
        QVERIFY(form);
        const QStringList expected{u"Servis KPI"_s, u"Bayi KPI"_s, u"Atölye KPI"_s, u"Yedek Parça Alim Hedefi"_s,
                                   u" Ölü Stok Raporu "_s, u" Hareketsiz Stok "_s, u" Araç Yasi Raporu "_s, u"Top 20 Stok"_s,
                                   u"Top 20 Satis"_s, u" Aylik Parça Tüketimi "_s, u"Aylik Araç Giris"_s, u"Satis/Stok Raporu"_s,
                                   u" Servis Faaliyet Raporu "_s, u"Servise Gelmeyen Araçlar Raporu "_s, u" Stok Devir Oranı "_s,
                                   u" Personel Oranı "_s, u" Servis Ciro Hedefi "_s, u"Stok Analiz"_s,
                                   u"Anlaşmalı Servis Girişleri"_s, u"Hasar Dosya Raporu"_s};
        QStringList got;
        for (int i = 0; i < form->pcRaporlar->count(); ++i) got << form->pcRaporlar->tabText(i);
        QCOMPARE(got, expected);
        QCOMPARE(form->pcRaporlar->currentIndex(), 0);
        QCOMPARE(form->windowTitle(), u"Servis Saha Raporları"_s);
        ServisAnalizAc(0);
        QCOMPARE(window(), form);
    }

    // Each figure tab for the dealer: rows, a value of the first row, the heading or boxes.
    void figureTabs_data()
    {
        // An empty field or heading means that this check is left out. The boxes are compared in
        // each row, so an empty list says that the tab has none, and captions need to name only
        // the first few columns.
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("captions");   // the first visible captions, joined by "|"
        // Net purchases 800 of the bus January against its target 1600 (period 13).
        QTest::newRow("purchase target") << "tsYpHedef" << "K01" << 2 << "HEDEF_YUZDE" << QVariant(50.0)
                                         << "KAYA - 2026 (Otobüs)" << QStringList{}
                                         << "Ay|Norva Alış|Garanti Satış|Net Alış|Hedef|Hedef %";
        // Dead 2 x 25 + 1 x 3 = 53 against the stock 4 x 25 = 100 (no negative, no costless row).
        QTest::newRow("dead stock") << "tsOluStok" << "K01" << 2 << "GRUP_ADI" << QVariant(u"Aksesuar"_s)
                                    << "KAYA Toplam Stok : 100,00 Ölü Stok : 53,00 Ölü Stok% : 53,00"
                                    << QStringList{u"100,00"_s, u"53,00"_s, u"53,00"_s}
                                    << "Stok Kodu|Stok Adi|Miktar|Core Stok|Ölü Miktar";
        // One piece at 25 is dead while the dealer has no stock at all: the total is 0, and the
        // ratio must come out as 0,00 and not fail on the division.
        QTest::newRow("dead stock, no stock: ratio 0")
            << "tsOluStok" << "K02" << 1 << "GRUP_ADI" << QVariant(u"Mekanik Tamir"_s)
            << "DERE Toplam Stok : 0,00 Ölü Stok : 25,00 Ölü Stok% : 0,00" << QStringList{u"0,00"_s, u"25,00"_s, u"0,00"_s}
            << "Stok Kodu|Stok Adi";
        // Three idle pieces at 6 make 18, which is 18 percent of the stock value of 100.
        QTest::newRow("idle stock") << "tsHareketsiz" << "K01" << 1 << "NUM8" << QVariant(18.0)
                                    << "KAYA Toplam Stok : 100,00 Hark.siz Stok : 18,00 Hrk.siz Stok% : 18,00"
                                    << QStringList{u"100,00"_s, u"18,00"_s, u"18,00"_s} << "Stok Kodu|Stok Adi|Miktar|Core Stok|H.siz Miktar";
        // CITY comes before TOURLINE although it was inserted after it, so the order is not that
        // of the upload.
        QTest::newRow("vehicle age") << "tsAracYasi" << "K01" << 2 << "KEY4" << QVariant(u"CITY"_s) << "" << QStringList{}
                                     << "Model|0-3 Yas|4-6 Yas|7-10 Yas|10+ Yas|Toplam";
        // TP2 with a stock value of 150 stands before TP1 with 100.
        QTest::newRow("top stock") << "tsTopStok" << "K01" << 2 << "KEY4" << QVariant(u"TP2"_s) << "" << QStringList{}
                                   << "Parça Kodu|Parça Adi|Stok Miktar|Maliyet Fiyat|Stok Tutar";
        // Seven pieces at the sales price of 30 make 210; the purchase price of 20 does not enter
        // this amount.
        QTest::newRow("top sales") << "tsTopSatis" << "K01" << 1 << "SATIS_TUTAR" << QVariant(210.0) << "" << QStringList{}
                                   << "Parça Kodu|Parça Adi|Satis Miktar|Alış Fiyatı|Satış Fiyatı|Yüzde|Satis Tutar";
        // The twelve months hold 1 to 12, which add up to 78.
        QTest::newRow("monthly parts") << "tsAylikParca" << "K01" << 1 << "TOPLAM" << QVariant(78.0) << "" << QStringList{}
                                       << "Model|Grup|Parça Grup|Kaynak|Oca|Şub";
        // Eleven months with 1 and a December with 2 make 13.
        QTest::newRow("monthly entries") << "tsAylikGiris" << "K01" << 1 << "TPL_GIRIS" << QVariant(13.0) << "" << QStringList{}
                                         << "İş Emri Tipi|Oca";
        // One row, because the first grid takes the sources of the chosen month: January's Norva
        // row with 700. The February row for the same source must not appear.
        QTest::newRow("sales and stock") << "tsSatisStok" << "K01" << 1 << "NUM1" << QVariant(700.0) << "" << QStringList{}
                                         << "Kaynak|Satis Tutar|%|Stok Tutar|%";
        // The upload also has a row for month 0 with 999, which must not be listed; the one row
        // left is January, with 90 net against a target of 120, that is 75 percent.
        QTest::newRow("turnover target") << "tsCiroHedef" << "K01" << 1 << "NUM5" << QVariant(75.0)
                                         << "KAYA Servis Ciro Hedefi (2026)" << QStringList{}
                                         << "Ay|Satış|İade|Net Ciro|Hedef|Yüzde";
        // Per dealer, month and source: only positive remaining stock summed.
        QTest::newRow("stock analysis, every dealer") << "tsStokAnaliz" << "" << 3 << "KALAN_STOK" << QVariant(10.0) << ""
                                                      << QStringList{} << "Bayi Kod|Bayi Adı|Yıl|Ay|Kaynak|Devreden";
        // Without a dealer this tab stays empty, unlike the stock analysis. The empty field name
        // skips the value check, as there is no row to read from.
        QTest::newRow("no dealer lists nothing") << "tsTopStok" << "" << 0 << "" << QVariant() << "" << QStringList{}
                                                 << "Parça Kodu";
    }
    // Does for one data row what a user does: chooses the dealer, enters the tab, sets its boxes
    // and lists. Then it compares the first query and the first grid with the expected values.
    void figureTabs()
    {
        QFETCH(QString, tab);
        QFETCH(QString, dealer);
        QFETCH(int, rows);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, heading);
        QFETCH(QStringList, boxes);
        QFETCH(QString, captions);
        ScriptedUiScope ui;
        chooseDealer(dealer);
        TFigureTab *t = form->figureTab(tab);
        QVERIFY(t);
        // The tab is entered before its boxes are set, because entering can change them: the sales
        // and stock tab goes back to January when it is opened.
        form->pcRaporlar->setCurrentWidget(t);
        // Not each tab has these boxes, so both are tested for null. The value 2 is the bus
        // organisation; for the purchase target it drops the January row uploaded for organisation
        // 1 and leaves the two expected rows.
        if (t->cbOrg) t->cbOrg->setCurrentIndex(t->cbOrg->findData(2));
        if (t->cbDonem) t->cbDonem->setCurrentIndex(0);
        t->btnListele->click();
        // A message at this point would mean that the tab refused to list; its text becomes the
        // failure message.
        QVERIFY2(ui->texts().isEmpty(), qPrintable(ui->texts().join(u" | "_s)));
        QCOMPARE(t->queries[0]->recordCount(), rows);
        // Reading the first row ties the check to the sort order as well. For the stock analysis
        // the expected 10 is K01's source X, standing before the 90 of source T.
        if (!field.isEmpty()) {
            const QVariant got = t->queries[0]->rowValue(0, field);
            // Numbers are compared with a tolerance of 0.001, since ratios are not exact in
            // floating point. Other values are compared as text.
            if (value.typeId() == QMetaType::Double) QVERIFY2(qAbs(got.toDouble() - value.toDouble()) < 0.001, qPrintable(got.toString()));
            else QCOMPARE(got.toString(), value.toString());
        }
        if (!heading.isEmpty()) QCOMPARE(t->lblBaslik->text(), heading);
        QStringList gotBoxes;
        for (QLineEdit *e : t->boxes) gotBoxes << e->text();
        QCOMPARE(gotBoxes, boxes);
        const QStringList caps = visibleCaptions(t->grids[0]);
        // The number of expected captions is the number of bars plus one: for Stok Kodu|Stok Adi
        // that is 2, so the first two visible captions are compared and later columns may be
        // anything.
        QCOMPARE(caps.mid(0, int(captions.count(u'|')) + 1).join(u'|'), captions);
        if (tab == u"tsOluStok"_s && dealer == u"K01"_s) {
            // The footer has to agree with the amount in the heading: 50 for TP1 and 3 for TP9.
            // The 2025 row with its 9 is not part of it.
            QCOMPARE(t->grids[0]->footerText(u"NUM8"_s), u"53,00"_s);
            form->resize(1300, 700);
            form->show();
            SaveScreenshot(form, u"reports_field_dead_stock.png"_s);
        }
        if (tab == u"tsAracYasi"_s) {
            // The totals and each band's share: 8 of 15 vehicles aged 0-3, 800 of 1500 turnover.
            Dataset *share = t->queries[1];
            // The second query has the totals in its first row and the percentages in its second.
            // Vehicles aged 0-3 are 6 + 2 = 8 of 10 + 5 = 15, turnover is 600 + 200 = 800 of 1000
            // + 500 = 1500; both shares are 53.33, written as 800 / 15.
            QCOMPARE(share->recordCount(), 2);
            QCOMPARE(share->rowValue(0, u"NUM1"_s).toDouble(), 8.0);
            QVERIFY(qAbs(share->rowValue(1, u"NUM1"_s).toDouble() - 800.0 / 15) < 0.001);
            QVERIFY(qAbs(share->rowValue(1, u"NUM6"_s).toDouble() - 800.0 / 15) < 0.001);
        }
    }

    // Listing without an organisation must end in the message and leave the query closed.
    void purchaseTargetNeedsAnOrganisation()
    {
        ScriptedUiScope ui;
        chooseDealer(u"K01"_s);
        TFigureTab *t = form->figureTab(u"tsYpHedef"_s);
        t->cbOrg->setCurrentIndex(t->cbOrg->findData(0));
        // The query may still be open from figureTabs, which used the same window. It is closed
        // first, so that finding it closed after the click shows that nothing was listed.
        t->queries[0]->close();
        t->btnListele->click();
        QVERIFY(ui->shown(u"Organizasyon seçiniz!"_s));
        QVERIFY(!t->queries[0]->isActive());
    }

    // This tab has three grids, for source, model and part group, all filled by one click. The
    // Excel button exports the grid clicked last, so it has to ask when none has been clicked.
    void salesStockMonthAndExcel()
    {
        ScriptedUiScope ui;
        chooseDealer(u"K01"_s);
        TFigureTab *t = form->figureTab(u"tsSatisStok"_s);
        // Moving to the first tab makes the later choice a real change of tab, which is what sets
        // the month back. Index 5 is a month other than January, so the reset can be seen.
        form->pcRaporlar->setCurrentIndex(0);
        t->cbDonem->setCurrentIndex(5);
        form->pcRaporlar->setCurrentWidget(t);
        QCOMPARE(t->cbDonem->currentText(), u"Ocak"_s);   // entering the tab starts at January
        // An earlier slot could have left a clicked grid behind; null gives the state in which the
        // Excel button has to show its message and open nothing.
        t->lastClicked = nullptr;
        t->btnListele->click();
        QCOMPARE(t->queries[2]->rowValue(0, u"TEXT1"_s).toString(), u"Periyodik"_s);
        t->btnExcel->click();
        QVERIFY(ui->shown(u"Excele atmak istediğiniz ızgaranın üzerine tıklayın"_s));
        QCOMPARE(ui->openedUrls.size(), 0);
        QTemporaryDir dir;
        ui->fileName(dir.filePath(u"model.xlsx"_s));
        // Sends the signal a click on the model grid would send. The caption Model at the start of
        // the exported file then shows that this grid was written and not the first one.
        Q_EMIT t->grids[1]->cellClicked(0, u"KEY4"_s);
        t->btnExcel->click();
        QVERIFY(ui->drained());
        QCOMPARE(xlsxHeader(dir.filePath(u"model.xlsx"_s)).section(u'\n', 0, 0), u"Model|Satis Tutar|%|Stok Tutar|%"_s);
    }

    // Every tab listed, printed and (where offered) exported.
    void everyTabPrintsAndExports()
    {
        QTemporaryDir dir;
        chooseDealer(u"K01"_s);
        // Goes through the table of figure tabs itself, so a tab added there is printed and
        // exported here without a change to this test, provided it lists for K01.
        for (const FigureTabDef &def : FigureTabs()) {
            ScriptedUiScope ui;
            TFigureTab *t = form->figureTab(QLatin1String(def.name));
            form->pcRaporlar->setCurrentWidget(t);
            if (t->cbOrg) t->cbOrg->setCurrentIndex(t->cbOrg->findData(2));
            t->btnListele->click();
            const QString pdf = dir.filePath(QLatin1String(def.name) + u".pdf"_s);
            // WritePdf is expected to return an empty text; anything else is its error and is
            // shown by the comparison.
            QCOMPARE(WritePdf(t->printDocument(), pdf), QString());
            // pdftotext writes the "fi" of the font as its ligature.
            const QString text = tool(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s}).replace(QChar(0xFB01), u"fi"_s);
            // A tab without a print title of its own is printed under its caption. Both are
            // trimmed because several captions are padded with spaces.
            const QString title = def.printTitle.isEmpty() ? def.caption.trimmed() : def.printTitle.trimmed();
            QVERIFY2(text.contains(title), qPrintable(def.caption + u": "_s + text.simplified().left(600)));
            if (def.name == QByteArrayView("tsYpHedef")) {
                // The whole panel: heading, the notes and the grid under them.
                QVERIFY(text.contains(u"KAYA - 2026 (Otobüs)"_s));
                QVERIFY(text.contains(u"Norva alışta DDS dahildir."_s));
                QVERIFY(text.contains(u"Net Alış"_s));
                // The picture of page 1 is made only when screenshots were asked for; nothing
                // below depends on it.
                if (ScreenshotsWanted()) {
                    tool(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf,
                                         qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + u"/reports_field_panel_print"_s});
                }
            }
            // A tab may lack the Excel button, but the turnover target is the only one allowed to.
            // Its printing has been checked by now, so the loop goes on to the next tab.
            if (!t->btnExcel) {
                QVERIFY(def.name == QByteArrayView("tsCiroHedef"));
                continue;
            }
            const QString xlsx = dir.filePath(QLatin1String(def.name) + u".xlsx"_s);
            ui->fileName(xlsx);
            // With several grids the export needs to know which one was clicked, so the first is
            // entered directly. With one grid lastClicked can stay null, and the header check
            // below falls back to that grid.
            if (t->grids.size() > 1) t->lastClicked = t->grids[0];
            t->btnExcel->click();
            QVERIFY2(ui->drained(), def.name);
            const QString header = xlsxHeader(xlsx).section(u'\n', 0, 0);
            QVERIFY2(header.startsWith(visibleCaptions(t->lastClicked ? t->lastClicked : t->grids[0]).value(0)), qPrintable(header));
        }
    }

    // The visits are placed relative to the database's clock, so the distances of 10, 100 and 400
    // days stay the same whenever the test runs.
    void vehiclesNotComing()
    {
        exec(uR"(INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, SASI_NO, CARI_KOD, ARAC_TIP, ARAC_MODEL, ARAC_GIRIS_TRH) VALUES
            ('K01', 'N1', 'NS1', 'C1', 'TOUR13', '2020', clock_timestamp() - interval '100 days'),
            ('K01', 'N2', 'NS1', 'C1', 'TOUR13', '2020', clock_timestamp() - interval '400 days'),
            ('K01', 'N3', 'NS2', 'C2', 'TOUR13', '2024', clock_timestamp() - interval '10 days'))"_s);
        // The dealer's vehicle record supplies the 42000 km expected below; the work orders above
        // give no mileage.
        exec(uR"(INSERT INTO BARAC (SERVIS_KOD, SASI_NO, ARAC_GIRIS_TRH, KM, CARI_KOD, ARC_MODEL_KODU, PLAKA_NO, ARC_MODEL_TRH)
            VALUES ('K01', 'NS1', clock_timestamp() - interval '100 days', 42000, 'C1', 'TOUR13', '16 NS 001', 2020))"_s);
        exec(u"INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI) VALUES ('K01', 'C1', 'YOLCU TURİZM') ON CONFLICT DO NOTHING"_s);
        chooseDealer(u"K01"_s);
        form->pcRaporlar->setCurrentWidget(form->tab(u"tsGelmeyen"_s));
        // The button ids are the numbers of days. With 90, NS1 is listed because its latest visit
        // was 100 days ago, and NS2 is not, having come 10 days ago.
        form->rgGun->button(90)->setChecked(true);
        form->listNotComing();
        QCOMPARE(form->QGelmeyen->recordCount(), 1);
        QCOMPARE(form->QGelmeyen->value(u"FIRMA_ADI"_s).toString(), u"YOLCU TURİZM"_s);
        // Both orders of NS1 count, also the one of 400 days ago.
        QCOMPARE(form->QGelmeyen->value(u"GELIS_ADEDI"_s).toInt(), 2);
        QCOMPARE(form->QGelmeyen->value(u"SON_KM"_s).toInt(), 42000);
        // The range 2019 to 2021 includes the vehicle's model year 2020, so the row must remain
        // while the heading gains the years.
        form->cbModelYil1->setCurrentText(u"2019"_s);
        form->cbModelYil2->setCurrentText(u"2021"_s);
        form->listNotComing();
        QCOMPARE(form->lblGelmeyen->text(), u"KAYA 90 gündür Gelmeyen ;Model Yıl:2019..2021"_s);
        QCOMPARE(form->QGelmeyen->recordCount(), 1);
        // At 120 days the visit of 100 days ago is recent enough, and the list becomes empty.
        form->rgGun->button(120)->setChecked(true);
        form->listNotComing();
        QCOMPARE(form->QGelmeyen->recordCount(), 0);
        // Puts both year boxes back to their first entry, since the window is shared with the
        // slots that follow.
        form->cbModelYil1->setCurrentIndex(0);
        form->cbModelYil2->setCurrentIndex(0);
    }

    // Lists the turnover ratios for the chart, exports them and switches to the table. Page 0 of
    // the stack is the chart and page 1 the table.
    void stockTurnoverChartAndTable()
    {
        exec(uR"(INSERT INTO SERRAP (BAYI, YIL, AY, STK_DEVIR) VALUES ('K01', 2026, 1, 0.05), ('K01', 2026, 2, 5.5),
                 ('K01', 2026, 3, 25), ('K01', 2025, 2, 4) ON CONFLICT DO NOTHING)"_s);
        ScriptedUiScope ui;
        chooseDealer(u"K01"_s);
        form->cbDevirYil->setCurrentText(u"2026"_s);
        form->cbDevirAy->setCurrentIndex(0);
        form->listTurnover();
        // Of K01's three rows of 2026 just February's 5.5 is left: the ratios 0.05 and 25 are both
        // kept out, and the row with 4 belongs to 2025. The chart must show the same single value.
        QCOMPARE(form->QDevir->recordCount(), 1);
        QCOMPARE(form->ChartDevir->data().values.value(0), QVector<double>{5.5});
        QCOMPARE(form->stDevir->currentIndex(), 0);
        QTemporaryDir dir;
        ui->fileName(dir.filePath(u"devir.xlsx"_s));
        form->exportTurnover();
        QCOMPARE(form->stDevir->currentIndex(), 0);   // back to the chart
        QVERIFY(xlsxHeader(dir.filePath(u"devir.xlsx"_s)).startsWith(u"Bayi Kod|Bayi Adı|Yıl|Ay|Stok Devir Oranı"_s));
        form->btnDevirTablo->click();
        QCOMPARE(form->stDevir->currentIndex(), 1);
        form->btnDevirTablo->click();
    }

    // The ratio is productive staff over service staff, as a whole percentage; one dealer has
    // service staff and the other has none.
    void staffRatio()
    {
        // P6 has a leaving date and must not count, which leaves five people at K01, three of them
        // in group S. K02 has one person, in group A.
        exec(uR"(INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI, GRUBU, ISCI_TIP, AYRILIS_TRH) VALUES
            ('K01', 'P1', 'A', 'S', 'F', NULL), ('K01', 'P2', 'B', 'S', 'M', NULL), ('K01', 'P3', 'C', 'S', 'U', NULL),
            ('K01', 'P4', 'D', 'A', 'N', NULL), ('K01', 'P5', 'E', 'G', 'N', NULL), ('K01', 'P6', 'F', 'S', 'F', '2025-01-01'),
            ('K02', 'P1', 'G', 'A', 'N', NULL))"_s);
        form->listStaffRatio();
        QVERIFY(form->QPersonel->locate(u"SER_KOD"_s, u"K01"_s));
        QCOMPARE(form->QPersonel->value(u"TOPLAM"_s).toInt(), 5);
        QCOMPARE(form->QPersonel->value(u"SERVIS"_s).toInt(), 3);
        QCOMPARE(form->QPersonel->value(u"URETKEN"_s).toInt(), 2);
        // Two of three is 66.7, rounded to 67.
        QCOMPARE(form->QPersonel->value(u"URETKEN_ORAN"_s).toInt(), 67);
        QVERIFY(form->QPersonel->locate(u"SER_KOD"_s, u"K02"_s));
        QVERIFY(form->QPersonel->value(u"URETKEN_ORAN"_s).isNull());   // no service staff
    }

    // The activity report is a form of its own inside a tab, and takes year, organisation and
    // dealer from the window's header.
    void activityTabTakesTheHeader()
    {
        exec(uR"(INSERT INTO SERFAAL (BAYI, YIL, SIRANO, AD, AY1) VALUES ('K01', 2026, 7, 'TOPLAM GELİR', 5),
                 ('K02', 2026, 7, 'TOPLAM GELİR', 6) ON CONFLICT DO NOTHING)"_s);
        form->pcRaporlar->setCurrentWidget(form->tab(u"tsServisFaaliyet"_s));
        QCOMPARE(form->activity->year(), 2026);
        // With the first organisation entry and no dealer, both dealers must be found. Choosing
        // K02 afterwards narrows the same query to its single row.
        form->Header->organisationBox()->setCurrentIndex(0);
        chooseDealer(QString());
        form->activity->list();
        Dataset *q = form->activity->QFaaliyet;
        QVERIFY(q->locate(u"BAYI"_s, u"K01"_s));
        QVERIFY(q->locate(u"BAYI"_s, u"K02"_s));
        chooseDealer(u"K02"_s);
        form->activity->list();
        QCOMPARE(q->recordCount(), 1);
    }

    // Both launcher buttons have to lead to this window. The first click creates it, and the
    // second finds it already open.
    void launcherButtons()
    {
        ScriptedUiScope ui;
        // The shared window is removed so that the first click really has to open one. Until form
        // is set again below, it points at a deleted object and must not be used.
        delete window();
        ShowReportsLauncher();
        TFormListe *l = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormListe *>(w)) l = f;
        for (const char *b : {"btnServisSaha", "btnServisSaha2"}) {
            l->button(QLatin1String(b))->click();
            QVERIFY(window());
            QVERIFY(window()->isVisible());
        }
        // cleanupTestCase looks the window up afresh, but form is renewed as well, so that a slot
        // added after this one gets a valid pointer.
        form = window();
        l->hide();
    }
};

VELMORA_TEST_MAIN(TstServiceFieldReports)
#include "tst_service_field_reports.moc"
