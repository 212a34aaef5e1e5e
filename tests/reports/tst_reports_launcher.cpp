// The reports launcher and the machinery of the reports: criteria to statement and bound
// values as a case table (quotes, Turkish letters, an injection attempt, lists), the rights
// per demo user, one log row per confirmed run and none for "Vazgeç" or the close box, the
// idle-stock button, the stock information list through dialog, list, both prints (read back
// with pdftotext) and the dataset export (read back with openpyxl), and the runner's cancel.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/dataset_model.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "reports/report_framework.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "reports/stock_info.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Finds the launcher by type among the top-level widgets, hidden ones included. It is null until a
// ShowReportsLauncher call has created the window, so tests show the launcher first.
TFormListe *launcher()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormListe *>(w)) return f;
    return nullptr;
}

// Collects names only from TReportButton children. The sort makes the result independent of child
// order, and it is case-sensitive: "ColorBtnKapa" comes before "btnSqlRapor", so expected lists
// must be written in that order.
QStringList enabledButtons(TFormListe *f)
{
    QStringList out;
    for (TReportButton *b : f->findChildren<TReportButton *>())
        if (b->isEnabled()) out << b->objectName();
    out.sort();
    return out;
}

}   // namespace

// The cases share one database, one connection and one launcher window that is hidden rather than
// rebuilt between them. Rows written by one case are still there for the next, so counts are
// compared before and after, not against fixed totals.
class TstReportsLauncher : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }

    // Counts the launcher's log rows for one button; the detail is the button's component name,
    // such as "btnStokBil". Callers take the count before the click and expect it to grow by 0 or
    // 1.
    int logRows(const QString &detail)
    {
        return db().exec(u"SELECT count(*) FROM LOGISLEM WHERE MODUL = 'FormListe' AND DETAIL = :D"_s, {{u"D"_s, detail}})
            .value(0, 0)
            .toInt();
    }
    // Sets the runtime user directly, without a password or a database login. Assigning a fresh
    // t_user first keeps fields of the previous case's user from leaking in. Only "admin" gets
    // type "A"; any other login gets "K".
    void loginAs(const QString &login, int org = 3)
    {
        CurrentUser = t_user();
        CurrentUser.login = login;
        CurrentUser.name = login.toUpper();
        CurrentUser.u_type = login == u"admin"_s ? u"A"_s : u"K"_s;
        CurrentUser.org_tip = qint16(org);
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        DM1().Database1().open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        // The connection is opened before it becomes the main one, and db() returns this same
        // object, so the tests' own statements use the main connection too.
        SetMainConnection(&DM1().Database1());
    }
    void cleanupTestCase()
    {
        // The launcher outlives the cases because closing only hides it. It is deleted while the
        // main connection is still set.
        if (TFormListe *f = launcher()) delete f;
        SetMainConnection(nullptr);
    }

    // --- the query builder ---------------------------------------------------------------
    void criteriaToStatement_data()
    {
        // -1 stands for no organisation chosen and adds no condition; 0 is a real choice with a
        // condition of its own.
        QTest::addColumn<int>("org");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("conditions");   // the statement's WHERE after "1 = 1"
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("nothing") << -1 << "" << "" << "" << "" << "" << QVariantList{};
        // Organisation 0 also takes parts whose ORG_KOD is null, through COALESCE. The zero is
        // written in the statement, so no value is bound.
        QTest::newRow("organisation -") << 0 << "" << "" << "" << "" << " AND (COALESCE(STOK.ORG_KOD, 0) = 0)"
                                        << QVariantList{};
        // Other organisations are tested as bits: with 2 bound, a part with ORG_KOD 2 or 3 matches
        // and one with 1 does not.
        QTest::newRow("bus") << 2 << "" << "" << "" << "" << " AND ((COALESCE(STOK.ORG_KOD, 0) & :RP1) > 0)"
                             << QVariantList{2};
        QTest::newRow("quote and Turkish letters")
            << -1 << "O'Ğİş" << "" << "" << "" << " AND (STOK.GRUP_NO = :RP1)" << QVariantList{u"O'Ğİş"_s};
        QTest::newRow("injection attempt") << -1 << "x' or 1=1 --" << "" << "" << ""
                                           << " AND (STOK.GRUP_NO = :RP1)" << QVariantList{u"x' or 1=1 --"_s};
        // Four conditions but three bound values: parameters are numbered in the order the
        // conditions are added, and "Diğer" is a fixed comparison without a parameter. It counts a
        // null KAYNAK as 'D'.
        QTest::newRow("range and origin Diğer")
            << 1 << "" << "Diğer" << "NMA000010" << "NMA000020"
            << " AND ((COALESCE(STOK.ORG_KOD, 0) & :RP1) > 0) AND (STOK.STOK_KOD_NO >= :RP2) AND (STOK.STOK_KOD_NO <= :RP3)"
               " AND (COALESCE(STOK.KAYNAK, 'D') = 'D')"
            << QVariantList{1, u"NMA000010"_s, u"NMA000020"_s};
        // A named origin is bound as its one-letter code. There is no COALESCE here, so parts with
        // a null KAYNAK are left out.
        QTest::newRow("origin Norva") << -1 << "" << "Norva" << "" << "" << " AND (STOK.KAYNAK = :RP1)"
                                      << QVariantList{u"N"_s};
    }
    void criteriaToStatement()
    {
        QFETCH(int, org);
        QFETCH(QString, group);
        QFETCH(QString, origin);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, conditions);
        QFETCH(QVariantList, values);
        TSorgu s;
        s.GeriDon = u"T"_s;
        s.YPOrg = org;
        s.SorguStrX = group;
        s.SorguStrQ = origin;
        s.SorguStrA = first;
        s.SorguStrB = last;
        const ReportQuery q = TFormStokList::BuildQuery(s);
        const QString sql = q.sql();
        // Adding 5 steps over the text "1 = 1" itself, so the slice runs from just after it up to
        // the ORDER BY line. Both sides are trimmed because the spacing around the conditions does
        // not matter here.
        const int at = sql.indexOf(u"1 = 1"_s) + 5;
        QCOMPARE(sql.mid(at, sql.indexOf(u"\n ORDER BY"_s) - at).trimmed(), conditions.trimmed());
        QCOMPARE(q.boundValues(), values);
        // What was typed never becomes statement text, and the server takes it as a value.
        if (!group.isEmpty()) QVERIFY(!sql.contains(group));
        // Opening the dataset makes the server parse the statement and accept the bound values,
        // which comparing strings alone would not show.
        Dataset d;
        q.applyTo(d);
        d.open();
        // Only the injection row starts with "x". Taken as a value it names no group and finds
        // nothing; had its "or 1=1" become part of the statement, rows would come back.
        if (group.startsWith(u'x')) QCOMPARE(d.recordCount(), 0);
    }

    void listsAndDates()
    {
        // {w} is a named slot: each add call names the slot its condition goes to, and sql() puts
        // the collected conditions there.
        ReportQuery q(u"SELECT 1 FROM STOK WHERE 1 = 1 {w}"_s);
        // The blank entry is dropped from the list, so three entries give two parameters, :RP1 and
        // :RP2.
        q.addIn(u"w"_s, u"STOK_KOD_NO"_s, QStringList{u"A'1"_s, u" "_s, u"ÇİĞ"_s})
            .addDateFrom(u"w"_s, u"D"_s, QDateTime(QDate(1900, 1, 1), QTime()))   // not a real date: no bound
            .addDateTo(u"w"_s, u"D"_s, QDateTime(QDate(2026, 3, 31), QTime(0, 0)))
            .addContains(u"w"_s, u"STOK_ADI_TR"_s, u"%ışık_"_s);
        // The end date becomes an exclusive bound on the following day: 31 March 2026 is bound as
        // D < 1 April, so times during the 31st are still included. The double space is the
        // template's own space followed by the one that leads each condition.
        QCOMPARE(q.sql(), u"SELECT 1 FROM STOK WHERE 1 = 1  AND (STOK_KOD_NO IN (:RP1, :RP2)) AND (D < :RP3)"
                          " AND (lower(CAST(STOK_ADI_TR AS text)) LIKE lower(:RP4) ESCAPE '\\')"_s);
        // The typed % and _ are escaped so that they match literally, then the text is wrapped in
        // wildcards: "%ışık_" becomes "%\%ışık\_%".
        QCOMPARE(q.boundValues(), (QVariantList{u"A'1"_s, u"ÇİĞ"_s, QDateTime(QDate(2026, 4, 1), QTime(0, 0)),
                                                u"%\\%ışık\\_%"_s}));
        // A slot name that the template does not have is an error, so a mistyped name cannot
        // silently drop a condition.
        QVERIFY_THROWS_EXCEPTION(DbError, q.add(u"nope"_s, u"1 = 1"_s));
        // The second argument extends the list by one year, to next year; without it the list ends
        // at the current year.
        const QStringList years = ReportYears(2020, true);
        QCOMPARE(years.last().toInt(), QDate::currentDate().year() + 1);
        QCOMPARE(ReportYears(2020).last().toInt(), QDate::currentDate().year());
    }

    // --- the launcher ----------------------------------------------------------------------
    void rightsPerDemoUser_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("enabled");
        // The close button and btnSqlRapor are enabled even for a user without any rights rows, so
        // they appear in every expected list.
        QTest::newRow("no rows") << "burak.celik" << QStringList{u"ColorBtnKapa"_s, u"btnSqlRapor"_s};
        QTest::newRow("right 0 withheld") << "mehmet.demir"
                                          << QStringList{u"ColorBtnKapa"_s, u"btnSqlRapor"_s, u"btnStokBil"_s};
        QTest::newRow("two rights") << "zeynep.arslan"
                                    << QStringList{u"ColorBtnKapa"_s, u"btnAtilStok"_s, u"btnSqlRapor"_s, u"btnStokBil"_s};
    }
    void rightsPerDemoUser()
    {
        QFETCH(QString, login);
        QFETCH(QStringList, enabled);
        loginAs(login);
        ShowReportsLauncher();
        TFormListe *f = launcher();
        QVERIFY(f);
        QCOMPARE(enabledButtons(f), enabled);
        QCOMPARE(f->statusPanel(0)->text(), u"Versiyon:13.10.2023"_s);
        if (login == u"zeynep.arslan"_s) SaveScreenshot(f, u"reports_launcher.png"_s);
        // The close button hides the window without deleting it, which is why f can still be used
        // below.
        f->button(u"ColorBtnKapa"_s)->click();
        QVERIFY(!f->isVisible());
        ShowReportsLauncher();
        QCOMPARE(launcher(), f);   // one window, shown again
        f->hide();
    }

    void rightSevenEnablesEightButtons()
    {
        // One right switches every report behind number 7 (those not built yet get a stand-in entry).
        QStringList seven, stubbed;
        for (LauncherButton &b : LauncherButtons())
            if (b.tag == 7) {
                seven << b.component;
                if (!b.run) {
                    b.run = [](TFormListe &, QPushButton *) {};
                    stubbed << b.component;
                }
            }
        QCOMPARE(seven.size(), 8);
        loginAs(u"rights.seven"_s);
        // The right must be in the table before the launcher is shown, because showing it is what
        // reads the rights.
        db().exec(u"INSERT INTO RAPPER (LOGIN_NAME, RAPOR_NO, YETKI) VALUES ('rights.seven', 7, 1)"_s);
        ShowReportsLauncher();
        QStringList expected = seven;
        expected << u"ColorBtnKapa"_s << u"btnSqlRapor"_s;
        expected.sort();
        QCOMPARE(enabledButtons(launcher()), expected);
        // Withdrawn while hidden: the next show reads it again.
        launcher()->hide();
        db().exec(u"UPDATE RAPPER SET YETKI = 0 WHERE LOGIN_NAME = 'rights.seven'"_s);
        ShowReportsLauncher();
        QCOMPARE(enabledButtons(launcher()), (QStringList{u"ColorBtnKapa"_s, u"btnSqlRapor"_s}));
        launcher()->hide();
        for (LauncherButton &b : LauncherButtons())
            if (stubbed.contains(b.component)) b.run = {};
    }

    void idleStockButton()
    {
        ScriptedUiScope ui;
        loginAs(u"zeynep.arslan"_s);
        ShowReportsLauncher();
        const int before = logRows(u"btnAtilStok"_s);
        launcher()->button(u"btnAtilStok"_s)->click();
        QWidget *idle = nullptr;
        // The title ends with a space and is compared exactly. The visibility test passes over
        // hidden windows left by other cases.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == u"Atıl Stoklar "_s) idle = w;
        QVERIFY(idle);
        QCOMPARE(logRows(u"btnAtilStok"_s), before + 1);
        // Deleted here so that the window does not stay among the top-level widgets for later
        // cases.
        delete idle;
        launcher()->hide();
    }

    // --- the report flow: one log row per confirmed run --------------------------------
    void logRowPerConfirmedRun_data()
    {
        QTest::addColumn<QString>("way");   // how the dialog is left
        QTest::addColumn<int>("rows");
        QTest::newRow("Tamam") << "Tamam" << 1;
        QTest::newRow("Vazgeç") << "Vazgeç" << 0;
        QTest::newRow("close box") << "close" << 0;
        QTest::newRow("Escape") << "escape" << 0;
    }
    void logRowPerConfirmedRun()
    {
        QFETCH(QString, way);
        QFETCH(int, rows);
        ScriptedUiScope ui;
        loginAs(u"zeynep.arslan"_s);
        ShowReportsLauncher();
        const int before = logRows(u"btnStokBil"_s);
        bool listShown = false;
        // The answer is registered before the click that opens the dialog, and the handler itself
        // must close the dialog, in the way the row names.
        ui->onDialog(u"FromStkBilSor"_s, [way](QDialog *d) {
            // A group that exists nowhere: the confirmed run ends with the no-data message.
            d->findChild<QLineEdit *>(u"edIlkStok"_s)->setText(u"ZZZ"_s);
            if (way == u"Tamam"_s) d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            else if (way == u"Vazgeç"_s) d->findChild<QPushButton *>(u"btnVazgec"_s)->click();
            else if (way == u"close"_s) d->close();
            else QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        });
        launcher()->button(u"btnStokBil"_s)->click();
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u" | "_s)));
        QCOMPARE(logRows(u"btnStokBil"_s), before + rows);
        // The run is logged on confirmation, not on finding rows: "Tamam" gives one log row and
        // the no-data message together, and the other ways out give neither.
        QCOMPARE(ui->shown(u"Hareket Bilgisi Yok"_s), rows == 1);
        Q_UNUSED(listShown);
        // The dialog kept only what "Tamam" stored.
        TSorgu out;
        ui->onDialog(u"FromStkBilSor"_s, [way](QDialog *d) {
            const QString kept = d->findChild<QLineEdit *>(u"edIlkStok"_s)->text();
            // QCOMPARE leaves the enclosing function with a plain return, which does not compile
            // in a handler that returns an int, so it sits in a small void lambda of its own.
            if (way == u"Tamam"_s) [&] { QCOMPARE(kept, u"ZZZ"_s); }();
            d->reject();
            return int(QDialog::Rejected);
        });
        GetStockInfoCriteria(out);
        QCOMPARE(out.GeriDon, u"0"_s);
        // Reset the kept criteria for the next cases.
        ui->onDialog(u"FromStkBilSor"_s, [](QDialog *d) {
            // Leaving with "Vazgeç" would keep the old "ZZZ", so the field is cleared and the
            // dialog confirmed to store the empty value.
            d->findChild<QLineEdit *>(u"edIlkStok"_s)->clear();
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        GetStockInfoCriteria(out);
        launcher()->hide();
    }

    // --- the stock information list ---------------------------------------------------------
    void stockInfoListPrintsAndExport()
    {
        ScriptedUiScope ui;
        loginAs(u"zeynep.arslan"_s, 2);   // bound to the bus organisation
        QTemporaryDir dir;
        const QString priceList = dir.filePath(u"fiyat.pdf"_s), detail = dir.filePath(u"detay.pdf"_s);
        QString xlsx;
        int rows = 0;
        ui->onDialog(u"FromStkBilSor"_s, [](QDialog *d) {
            auto *org = d->findChild<QComboBox *>(u"cbOrg"_s);
            [&] {
                QVERIFY(!org->isEnabled());
                QCOMPARE(org->currentData().toInt(), 2);
            }();
            // Both ends of the range are included: 151 to 160 is ten parts, which gives the ten
            // rows expected below and the eleven rows of the workbook with its header.
            d->findChild<QLineEdit *>(u"edIlkStok"_s)->setText(u"TB0000151"_s);
            d->findChild<QLineEdit *>(u"edSonStok"_s)->setText(u"TB0000160"_s);
            SaveScreenshot(d, u"reports_stock_criteria.png"_s);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        // Prints and export are made inside the handler, while the list and its Query1 are open;
        // the results are kept in outer variables and checked after the window has closed.
        ui->onDialog(u"FormStokList"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormStokList *>(d);
            rows = f->Query1->recordCount();
            SaveScreenshot(d, u"reports_stock_list.png"_s);
            [&] {
                // WritePdf returns an error text, so an empty string means the file was written.
                QCOMPARE(WritePdf(BuildReport(f->priceListLayout()), priceList), QString());
                QCOMPARE(WritePdf(BuildReport(f->detailLayout()), detail), QString());
            }();
            ExportDatasetToExcel(*f->Query1);
            xlsx = LastDatasetExportFile();
            d->reject();
            return int(QDialog::Rejected);
        });
        TSorgu s;
        GetStockInfoCriteria(s);
        QCOMPARE(s.YPOrg, 2);
        ShowStockInfoList(s);
        QVERIFY(ui->drained());
        QCOMPARE(rows, 10);
        const QString prices = PdfText(priceList);
        QVERIFY2(prices.contains(u"SATIŞ FİYAT LİSTESİ"_s), qPrintable(prices.left(400)));
        QVERIFY(prices.contains(u"Satış Fiyatı (OB)"_s));
        QVERIFY(prices.contains(u"TB0000151"_s));
        const QString details = PdfText(detail);
        QVERIFY(details.contains(u"STOK BİLGİLERİ LİSTESİ"_s));
        QVERIFY(details.contains(u"Toplam Stok Miktarı :"_s));
        QVERIFY(details.contains(u"EPN"_s));
        // The workbook: a header row of display labels, the part codes as text.
        QVERIFY(QFileInfo(xlsx).exists());
        // The mask leaves only the read bits of group and others on the export's folder, and
        // neither may be set; the owner's bits are not looked at.
        QCOMPARE(QFileInfo(QFileInfo(xlsx).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        // The script prints one value per line: the first header, the first part code, the type of
        // the fourth column's first value, and the number of rows.
        const QString py = ToolOutput(u"/usr/bin/python3"_s, {u"-c"_s, u"import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                                            "print(ws.cell(1,1).value)\nprint(ws.cell(2,1).value)\n"
                                                            "print(type(ws.cell(2,4).value).__name__)\nprint(ws.max_row)"_s,
                                                     xlsx});
        const QStringList lines = py.trimmed().split(u'\n');
        QCOMPARE(lines.value(0), u"Stok Kodu"_s);
        QCOMPARE(lines.value(1), u"TB0000151"_s);
        // An empty cell is allowed, but a number exported as text would show up as "str" and fail.
        QVERIFY2(lines.value(2) == u"int"_s || lines.value(2) == u"float"_s || lines.value(2) == u"NoneType"_s,
                 qPrintable(py));
        QCOMPARE(lines.value(3), u"11"_s);
        QCOMPARE(ui->openedUrls.size(), 1);

        // A first part number above the last one: the no-data message, no list.
        s.SorguStrA = u"TB0000160"_s;
        s.SorguStrB = u"TB0000151"_s;
        ShowStockInfoList(s);
        QVERIFY(ui->shown(u"Hareket Bilgisi Yok"_s));
    }

    // --- the runner -------------------------------------------------------------------------
    void cancelStopsTheServerStatement()
    {
        ScriptedUiScope ui;
        Dataset d(&db());
        // The statement sleeps at least ten seconds on the server, so finishing under the
        // eight-second limit below shows that it was stopped and not merely waited out.
        d.setSql(u"SELECT g AS N FROM generate_series(1, 5) g, LATERAL (SELECT pg_sleep(10)) s"_s);
        QElapsedTimer t;
        t.start();
        bool progressSeen = false;
        // The timer is set before the blocking run and fires from the event loop that the run
        // keeps going. Its 400 ms lie well after the 100 ms progress delay set below, so the
        // progress window has time to appear.
        QTimer::singleShot(400, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"ReportProgress"_s && w->isVisible()) {
                    progressSeen = true;
                    SaveScreenshot(w, u"reports_progress.png"_s);
                    w->findChild<QPushButton *>(u"btnIptal"_s)->click();
                }
        });
        ReportRunOptions o;
        o.progressDelayMs = 100;
        QCOMPARE(RunReportQuery(d, o), RunOutcome::Cancelled);
        QVERIFY(progressSeen);
        QVERIFY(t.elapsed() < 8000);
        QVERIFY(!d.isActive());   // no half-filled grid
        QVERIFY(!ReportRunActive());
        // Usable again at once.
        d.setSql(u"SELECT 1 AS N"_s);
        QCOMPARE(RunReportQuery(d), RunOutcome::Rows);
        QCOMPARE(d.value(u"N"_s).toInt(), 1);
        // An error reaches the caller with the dataset closed.
        d.setSql(u"SELECT 1/0 AS N"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, RunReportQuery(d));
        QVERIFY(!d.isActive());
    }
};

// The class is declared in this .cpp file, so the generated .moc has to be included after it;
// without that the signal and slot code would be missing at link time.
VELMORA_TEST_MAIN(TstReportsLauncher)
#include "tst_reports_launcher.moc"
