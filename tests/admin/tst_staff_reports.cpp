// The staff, attendance and training reports on rows the test writes for two dealers of its
// own: the attendance formulas as a table of hand-computed cases, both attendance reports with
// department filters and organisation bits, their prints as PDF, RTF, xlsx and text; the
// personnel efficiency report (card hours once, the cards left as they were, a paid empty
// break, a card without a staff row); staff turnover and training status.
#include "admin/admin_services.h"
#include "admin/staff_reports/pdks_reports.h"
#include "admin/staff_reports/personnel_lists.h"
#include "admin/staff_reports/training_reports.h"
#include "admin/staff_reports/report_criteria.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/print/print_export.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Midnight of the given day, the form in which the tests pass period bounds to the report
// criteria.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one set of rows, the
// global CurrentUser and the main connection. Rows added by a later test stay for those after it,
// so a new test needs its own dealer, period or keys to keep the hand-computed sums below valid.
class TstStaffReports : public QObject {
    Q_OBJECT
    PgConnection db, admin;
    // Holds the exported files; Qt removes the directory with its contents when the test object is
    // destroyed.
    QTemporaryDir tmp;

    // First column of the first row, for queries that give a single figure.
    QVariant value(const QString &sql) { return admin.exec(sql).value(0, 0); }
    // January 2030 with f1 = 2 working days of f2 = 8.5 hours, so a person's capacity starts from
    // 17 hours before deductions. BayiOrg -1 sets no organisation condition: with it the reports
    // show rows of both dealers.
    TSorgu pdksCriteria()
    {
        TSorgu s;
        s.trh1 = day(2030, 1, 1);
        s.trh2 = day(2030, 1, 31);
        s.f1 = 2;
        s.f2 = 8.5;
        s.BayiOrg = -1;
        return s;
    }
    // Keeps the order of the dataset, so comparing with a list checks the sorting and the number
    // of rows as well as the values.
    QStringList column(const Dataset *d, const char *field)
    {
        QStringList out;
        for (int r = 0; r < d->recordCount(); ++r) out << d->rowValue(r, QLatin1String(field)).toString();
        return out;
    }
    // Value of the first row whose key matches. A missing row ends the whole run through qFatal
    // instead of failing one test, and a NULL field reads as 0, so an expected 0 does not tell
    // NULL from zero.
    double cell(const Dataset *d, const char *keyField, const QString &key, const char *field)
    {
        for (int r = 0; r < d->recordCount(); ++r)
            if (d->rowValue(r, QLatin1String(keyField)).toString() == key) return d->rowValue(r, QLatin1String(field)).toDouble();
        qFatal("no row %s", qPrintable(key));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const TestDatabase &t = TestDatabase::instance();
        // Two connections to the same firm schema: the reports read through the application's
        // connection, while the test writes its rows and checks the tables through the admin one.
        db.open(t.appSettings(t.firmSchema()));
        admin.open(t.adminSettings(t.firmSchema()));
        // The report forms are constructed without a connection argument, so the main connection
        // has to be set before the first of them is run.
        SetMainConnection(&db);
        CurrentUser = t_user();
        CurrentUser.login = QStringLiteral("admin");
        CurrentUser.u_type = QStringLiteral("A");
        // The starting point for all tests; criteriaDialog switches to 2 for a while and puts 3
        // back.
        CurrentUser.org_tip = 3;
        // The periods keep the tests apart: January serves the attendance reports, March the
        // personnel efficiency. PEROKUG feeds the efficiency report and PERWORKD the capacity
        // report, with different hours for A1, so a mix-up of the two tables shows. The February
        // row of A1 carries 99 hours, which would stand out in any January sum. Record type NW has
        // no row in WMTRX on purpose, and A2's card 12 has a NULL break length.
        admin.execScript(QStringLiteral(
            "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, DURUM) VALUES "
            " ('PDK01', 'Pdk Bir Otomotiv', 'Pdk Bir', 1, 'A'), ('PDK02', 'Pdk İki Otobüs', 'Pdk İki', 2, 'A');"
            "INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI, ORG_TIP, GRUBU, BOLUMU, GOREV1, IS_BAS_TRH, PASAPORT_NO) VALUES "
            " ('PDK01', 'A1', 'Ali Usta', 1, 'S', 'M', '3', '2020-01-01', NULL),"
            " ('PDK01', 'A2', 'Ayla Boya', 1, 'S', 'B', '3', '2020-01-01', 'P-99'),"
            " ('PDK02', 'B1', 'Bora Elektrik', 2, 'S', 'E', '3', '2020-01-01', NULL);"
            // Hours per person and day: a mechanic, a painter, a person of department X and
            // the bus dealer's electrician.
            "INSERT INTO PEROKUG (TARIH, BAYI_KOD, PER_KOD, PER_ADI, BOLUM, SATILAN_SURE, FIIL_SURE, W1, W5, W8, W11, GVZ, I, C) VALUES "
            " ('2030-01-02', 'PDK01', 'A1', 'Ali Usta', 'M', 3, 8, 1, 0, 0, 1, 4, 1, 9),"
            " ('2030-01-03', 'PDK01', 'A1', 'Ali Usta', 'M', 3, 8, 1, 1, 0, 0, 2, 0, 9),"
            " ('2030-01-02', 'PDK01', 'A2', 'Ayla Boya', 'B', 2, 8, 0, 0, 2, 0, 4, 0, 9),"
            " ('2030-01-02', 'PDK01', 'X1', 'Xavier Diğer', 'X', 1, 8, 0, 0, 0, 0, 1, 0, 9),"
            " ('2030-01-02', 'PDK02', 'B1', 'Bora Elektrik', 'E', 4, 8, 0, 0, 0, 0, 5, 0, 9),"
            " ('2030-02-02', 'PDK01', 'A1', 'Ali Usta', 'M', 99, 8, 0, 0, 0, 0, 99, 0, 9);"
            "INSERT INTO PERWORKD (BAYI, KONT_KART_NO, SIRA_NO, TARIH, PER_KOD, IS_TIP, FIILI_SAAT, SATILAN_SAAT, BOLUM) VALUES "
            " ('PDK01', 1, 1, '2030-01-02', 'A1', 'M', 3, 2.5, 'M'), ('PDK01', 1, 2, '2030-01-02', 'A1', 'G', 1, 0.5, 'M'),"
            " ('PDK01', 1, 3, '2030-01-02', 'A1', 'W1', 2, 0, 'M'), ('PDK01', 1, 4, '2030-01-02', 'A1', 'I', 1.5, 0, 'M'),"
            " ('PDK01', 1, 5, '2030-01-02', 'A1', 'W5', 1, 0, 'M'), ('PDK01', 1, 6, '2030-01-02', 'A1', 'C', 9, 0, 'M');"
            // Time cards: A1's card has three time records; A2's paid break has no hours;
            // the card of Z9 has no staff row.
            "INSERT INTO WMTRX (WTIP, W1, W5, GVZ) VALUES ('TM', 0, 0, 1), ('TW1', 1, 0, 0), ('TW5', 0, 1, 0) ON CONFLICT DO NOTHING;"
            "INSERT INTO PERWORKM (BAYI, KONT_KART_NO, PER_KOD, TARIH, VERIMLI_SAAT, CALIS_SAAT, SATILAN_SAAT, MOLA_SURE, UCRETLI_MOLA) VALUES "
            " ('PDK01', 11, 'A1', '2030-03-02', 6, 8, 5, 1, 1),"
            " ('PDK01', 12, 'A2', '2030-03-02', 4, 8, 4, NULL, 1),"
            " ('PDK01', 13, 'A2', '2030-03-03', 4, 8, 2, NULL, 0),"
            " ('PDK01', 14, 'Z9', '2030-03-02', 4, 8, 2, 1, 1);"
            "INSERT INTO PERWORKD (BAYI, KONT_KART_NO, SIRA_NO, TARIH, PER_KOD, IS_TIP, FIILI_SAAT, SATILAN_SAAT, BOLUM) VALUES "
            " ('PDK01', 11, 1, '2030-03-02', 'A1', 'TM', 5, 0, 'M'), ('PDK01', 11, 2, '2030-03-02', 'A1', 'TW1', 2, 0, 'M'),"
            " ('PDK01', 11, 3, '2030-03-02', 'A1', 'TW5', 1, 0, 'M'), ('PDK01', 11, 4, '2030-03-02', 'A1', 'NW', 7, 0, 'M'),"
            " ('PDK01', 12, 1, '2030-03-02', 'A2', 'TM', 4, 0, 'B'), ('PDK01', 13, 1, '2030-03-03', 'A2', 'TM', 4, 0, 'B'),"
            " ('PDK01', 14, 1, '2030-03-02', 'Z9', 'TM', 4, 0, 'K');"));
    }
    // The connection is a member of this object, so the global pointer is cleared before the
    // member is destroyed.
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // ------------------------------------------------------------ formulas

    void formulas_data()
    {
        QTest::addColumn<QVariantMap>("in");
        QTest::addColumn<bool>("perDealer");
        QTest::addColumn<QList<double>>("out");   // verim, çalışılan, üretkenlik, verimlilik, etkinlik, kapasite
        // Builds the input of one case from the named values alone; formulas() reads a name that
        // is left out as 0.
        const auto m = [](std::initializer_list<std::pair<const char *, double>> v) {
            QVariantMap r;
            for (const auto &p : v) r.insert(QLatin1String(p.first), p.second);
            return r;
        };
        // All divisors are zero here, and the rates must come out as 0 rather than as infinity or
        // NaN.
        QTest::newRow("nothing worked") << m({{"days", 20}}) << false << QList<double>{0, 0, 0, 0, 0, 0};
        // Sold time does not count as worked time: 3 sold hours over 0 productive and 0 worked
        // hours still give 0 for both rates.
        QTest::newRow("sold time only") << m({{"sold", 3}, {"days", 20}}) << false << QList<double>{0, 0, 0, 0, 0, 0};
        // W1 is worked but not productive time. Efficiency over productive hours has a zero
        // divisor and stays 0, while the rate over worked hours is 2 / 8 = 25.
        QTest::newRow("nothing productive") << m({{"sold", 2}, {"W1", 8}, {"days", 20}}) << false
                                            << QList<double>{0, 8, 0, 0, 25, 0};
        // Just an exactly zero capacity divisor gives 0. Here it is 0 x 8.5 - (1 + 1) = -2, so the
        // figure is 4 / -2 = -200 percent.
        QTest::newRow("no days, W5..W7: negative capacity") << m({{"gvz", 4}, {"W5", 1}, {"W7", 1}}) << false
                                                             << QList<double>{4, 4, 100, 0, 0, -200};
        // The counterpart of the case before: without W5 and W7 the divisor is exactly 0, and so
        // is the capacity figure.
        QTest::newRow("no days, no deductions: 0") << m({{"gvz", 4}}) << false << QList<double>{4, 4, 100, 0, 0, 0};
        QTest::newRow("person") << m({{"gvz", 6}, {"W11", 1}, {"W12", 1}, {"W1", 1}, {"W8", 1}, {"sold", 6}, {"days", 2}, {"W5", 1}, {"I", 2}})
                                << false << QList<double>{8, 10, 80, 75, 60, 50};
        QTest::newRow("dealer counts I") << m({{"gvz", 6}, {"W11", 1}, {"W12", 1}, {"W1", 1}, {"W8", 1}, {"sold", 6}, {"days", 2}, {"W5", 1}, {"I", 2}})
                                         << true << QList<double>{10, 12, 1000.0 / 12, 60, 50, 62.5};
    }
    void formulas()
    {
        QFETCH(QVariantMap, in);
        QFETCH(bool, perDealer);
        QFETCH(QList<double>, out);
        PdksSums s;
        s.gvz = in.value("gvz").toDouble();
        s.i = in.value("I").toDouble();
        s.satilan = in.value("sold").toDouble();
        // Covers W0 to W13, so the array in PdksSums must have at least 14 places. A name absent
        // from the map gives an invalid QVariant, which converts to 0.
        for (int w = 0; w <= 13; ++w) s.w[w] = in.value(QStringLiteral("W%1").arg(w)).toDouble();
        const PdksFigures f = ComputePdksFigures(s, in.value("days").toDouble(), 8.5, perDealer);
        // The order must match that of the expected list, as the two are compared by position.
        const QList<double> got{f.verim, f.calisilan, f.uretkenlik, f.verimlilik, f.etkinlik, f.kapasite};
        // An absolute tolerance, since many expected values are 0, where a relative comparison is
        // of no use. The message gives the position of the figure that differs.
        for (int i = 0; i < out.size(); ++i) QVERIFY2(qAbs(got[i] - out[i]) < 1e-9, qPrintable(QString("%1: %2 != %3").arg(i).arg(got[i]).arg(out[i])));
    }

    // ------------------------------------------------------------ attendance reports

    void efficiencyReport()
    {
        TFormPdksAylikVerList f(pdksCriteria());
        QVERIFY(f.run());
        // Opened without a department condition: X is there; January only.
        QCOMPARE(column(f.QPer, "PER_KOD"), QStringList({"A1", "A2", "X1", "B1"}));
        // 4 hours on 2 January and 2 on the 3rd; the 99 of February is outside the period.
        QCOMPARE(cell(f.QPer, "PER_KOD", "A1", "GVZ"), 6.0);
        QCOMPARE(cell(f.QPer, "PER_KOD", "A1", "VERIM"), 7.0);            // GVZ + W11
        QCOMPARE(cell(f.QPer, "PER_KOD", "A1", "CALISILAN"), 9.0);        // + W1
        // 2 days x 8.5 - W5 1 = 16
        QCOMPARE(cell(f.QPer, "PER_KOD", "A1", "KAPASITE"), 7.0 / 16 * 100);
        // The dealer row counts I: 6 + 1 + 4 + 1 + 1 = 13 productive.
        QCOMPARE(cell(f.QBayi, "BAYI_KOD", "PDK01", "VERIM"), 13.0);
        // A1 3 + 3, A2 2 and X1 1: without a department condition the dealer's sum includes
        // department X too.
        QCOMPARE(cell(f.QBayi, "BAYI_KOD", "PDK01", "SATILAN_SURE"), 9.0);
        // Department filters.
        f.rgBolum->button(0)->setChecked(true);
        // The choice of department is applied through this button, so every change of rgBolum
        // below is followed by a click.
        f.btnFiltre->click();
        // The first choice is not the same as the unfiltered opening: it keeps departments M, B
        // and E and drops X1.
        QCOMPARE(column(f.QPer, "PER_KOD"), QStringList({"A1", "A2", "B1"}));
        QCOMPARE(f.heading(), QStringLiteral("Tümü (01.01.2030 - 31.01.2030)"));
        f.rgBolum->button(1)->setChecked(true);
        f.btnFiltre->click();
        QCOMPARE(column(f.QPer, "PER_KOD"), QStringList{"A2"});
        // The dealer rows follow the department filter as well. PDK02 has no one but an
        // electrician, so it disappears when B is chosen.
        QCOMPARE(column(f.QBayi, "BAYI_KOD"), QStringList{"PDK01"});
        f.rgBolum->button(2)->setChecked(true);
        f.btnFiltre->click();
        // The third choice takes mechanics and electricians together: A1 is in M, B1 in E.
        QCOMPARE(column(f.QPer, "PER_KOD"), QStringList({"A1", "B1"}));
        f.rgBolum->button(3)->setChecked(true);
        f.btnFiltre->click();
        // The fourth choice lets M, B and E through, which on these rows gives the same people as
        // the first one.
        QCOMPARE(column(f.QPer, "PER_KOD"), QStringList({"A1", "A2", "B1"}));
        f.show();
        SaveScreenshot(&f, "pdks_efficiency.png");
    }

    void organisationAndDealer()
    {
        TSorgu s = pdksCriteria();
        // PDK02 is the dealer with ORG_TIP 2, so its electrician is the one person left.
        s.BayiOrg = 2;
        {
            TFormPdksAylikVerList f(s);
            QVERIFY(f.run());
            QCOMPARE(column(f.QPer, "PER_KOD"), QStringList{"B1"});
        }
        s.BayiOrg = 1;
        // Organisation and dealer must both hold. PDK02 has rows in January but belongs to
        // organisation 2, so nothing matches organisation 1.
        s.Bayi = QStringLiteral("PDK02");   // a dealer outside the organisation: nothing
        // Collects the messages shown while it is in scope, so the report's notice is recorded in
        // texts() and can be compared.
        ScriptedUiScope ui;
        ShowPdksEfficiencyReport(s);
        QCOMPARE(ui->texts(), QStringList{"Hareket Bilgisi Yok"});
        // The quote and the dashes have to be treated as part of the dealer code. No dealer has
        // that code, so the result is the usual notice of no rows and not an SQL error or the rows
        // of PDK01.
        s.Bayi = QStringLiteral("PDK01'--");
        // Without this the notice from the previous call would still be in the list and the
        // comparison with a single text would fail.
        ui->clear();
        ShowPdksEfficiencyReport(s);
        QCOMPARE(ui->texts(), QStringList{"Hareket Bilgisi Yok"});
    }

    void capacityReport()
    {
        // The same criteria as the efficiency report, but the hours come from the PERWORKD
        // records, of which January has six, all of A1.
        TFormPdksAylikKapasite f(pdksCriteria());
        QCOMPARE(f.windowTitle(), QStringLiteral("AYLIK KAPASİTE RAPORU"));
        QVERIFY(f.run());
        QCOMPARE(column(f.QPer, "PER_KOD"), QStringList{"A1"});
        // Types M and G are added up as productive: 3 + 1 = 4.
        QCOMPARE(cell(f.QPer, "PER_KOD", "A1", "GVZ"), 4.0);      // M + G
        QCOMPARE(cell(f.QPer, "PER_KOD", "A1", "W1"), 2.0);
        QCOMPARE(cell(f.QPer, "PER_KOD", "A1", "I"), 1.5);
        QCOMPARE(cell(f.QPer, "PER_KOD", "A1", "C"), 9.0);
        QCOMPARE(cell(f.QPer, "PER_KOD", "A1", "SATILAN_SURE"), 3.0);
        // The sum over all record types, C included: 3 + 1 + 2 + 1.5 + 1 + 9 = 17.5.
        QCOMPARE(cell(f.QPer, "PER_KOD", "A1", "FIIL_SURE"), 17.5);
        // The PERWORKD rows are written without a name, so the report has to find it elsewhere by
        // dealer and person code.
        QCOMPARE(f.QPer->rowValue(0, QStringLiteral("PER_ADI")).toString(), QStringLiteral("Ali Usta"));
        // The divisor is 2 x 8.5 less the W5 hour, 16, which gives 25 percent.
        QCOMPARE(cell(f.QPer, "PER_KOD", "A1", "KAPASITE"), 4.0 / 16 * 100);
        QCOMPARE(cell(f.QBayi, "BAYI_KOD", "PDK01", "VERIM"), 5.5);   // + I
        f.show();
        SaveScreenshot(&f, "pdks_capacity.png");
    }

    void criteriaDialog()
    {
        ScriptedUiScope ui;
        // The handler stands in for the user: it fills in the dialog of this name, and its return
        // value becomes the dialog's result.
        ui->onDialog("FormPdksSor", [](QDialog *d) {
            auto *f = static_cast<TFormPdksSor *>(d);
            f->edGun->setValue(21);
            f->deTrh1->setDate(QDate(2030, 1, 1));
            return int(QDialog::Accepted);
        });
        TSorgu s = GetPdksReportCriteria();
        // GeriDon tells the caller how the dialog ended: T after acceptance, 0 after rejection.
        // The caller must look at it before using the other values.
        QCOMPARE(s.GeriDon, QStringLiteral("T"));
        QCOMPARE(s.f1, 21.0);
        // The handler does not touch the hours per day, so this is the dialog's own preset.
        QCOMPARE(s.f2, 8.5);
        QCOMPARE(s.BayiOrg, -1);
        double shown = 0;
        ui->onDialog("FormPdksSor", [&shown](QDialog *d) {
            // Reads the field before anything is entered, to see what a newly opened dialog starts
            // with.
            shown = static_cast<TFormPdksSor *>(d)->edGun->value();
            return int(QDialog::Rejected);
        });
        s = GetPdksReportCriteria();
        QCOMPARE(shown, 21.0);   // the values of the last "Tamam" are shown again
        QCOMPARE(s.GeriDon, QStringLiteral("0"));
        // A user of the bus organisation gets it preset and locked.
        CurrentUser.org_tip = 2;
        TFormPdksSor d;
        QVERIFY(!d.bayi->org->isEnabled());
        QCOMPARE(d.values().BayiOrg, 2);
        // findData gives -1 for a missing entry. PDK01 belongs to another organisation and must
        // not be offered; PDK02 must be, somewhere after the first entry of the list.
        QCOMPARE(d.bayi->dealer->findData("PDK01"), -1);
        QVERIFY(d.bayi->dealer->findData("PDK02") > 0);
        // CurrentUser is global, so the later tests need the value from initTestCase back.
        CurrentUser.org_tip = 3;
    }

    void printsAndExports()
    {
        TFormPdksAylikVerList f(pdksCriteria());
        QVERIFY(f.run());
        const PrintDocument doc = f.personPrint();
        const QString pdf = tmp.filePath("pdks.pdf");
        // The export functions return an error text; an empty string means the file was written.
        QCOMPARE(WritePdf(doc, pdf), QString());
        const QString text = PdfText(pdf);
        // The PDF is read back as text, and on failure the whole of it goes into the message.
        QVERIFY2(text.contains("AYLIK PDKS PERSONEL VERİMLİLİK RAPORU"), qPrintable(text));
        QVERIFY(text.contains("PDK01 Pdk Bir") && text.contains("Ali Usta") && text.contains("Toplam W5+W6+W7"));
        // The closing captions fit their column whole.
        QVERIFY2(text.contains("Toplam W1..W4+W8+W9"), qPrintable(text));
        QVERIFY(text.contains("Etkin %") && text.contains("Verim %"));
        // The page image is for viewing and is not checked; pdftoppm is called only when
        // screenshots are asked for, and renders the first page at 60 dpi.
        if (ScreenshotsWanted()) {
            QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf,
                                           qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + "/pdks_print"});
        }
        // Word: RTF read back by an independent reader.
        const QString rtf = tmp.filePath("pdks.rtf");
        // The dealer print is used here, so between them the exports cover both prints of the
        // form.
        QCOMPARE(WritePrintRtf(f.dealerPrint(), rtf), QString());
        const QString rtfText = ToolOutput("unrtf", {"--text", rtf});
        QVERIFY2(rtfText.contains("Pdk Bir") && rtfText.contains("Toplam W1..W4+W8+W9"), qPrintable(rtfText));
        // Excel: an .xlsx workbook.
        const QString xlsx = tmp.filePath("pdks.xlsx");
        QCOMPARE(WritePrintXlsx(doc, xlsx), QString());
        // The workbook is opened by openpyxl, and its filled cells are joined row by row with a
        // bar. Empty cells are skipped, so neighbours in this text need not be neighbours in the
        // sheet.
        const QString cells = ToolOutput("/usr/bin/python3", {"-c",
                                                       "import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                                       "print('|'.join(str(c.value) for r in ws.iter_rows() for c in r if c.value is not None))",
                                                       xlsx});
        // The figures agree with A1's January sums: 9 hours worked, 6 sold, 6 GVZ and 2 of W1.
        QVERIFY2(cells.contains("Ali Usta|9|6|6|2|"), qPrintable(cells));
        QVERIFY(cells.contains("AYLIK PDKS PERSONEL VERİMLİLİK RAPORU"));
        // Text, UTF-8.
        const QString txt = tmp.filePath("pdks.txt");
        QCOMPARE(WritePrintText(doc, txt), QString());
        QFile t(txt);
        QVERIFY(t.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(t.readAll()).contains("Çalışılan"));
        // The output choice of the form: Word asks for a file under its title.
        ScriptedUiScope ui;
        // The answer to the file question has no extension; the form has to add .rtf itself, as
        // the check below expects.
        ui->fileName(tmp.filePath("secim"));
        f.rgCikti->button(1)->setChecked(true);
        f.btnYazdir->click();
        QVERIFY(QFile::exists(tmp.filePath("secim.rtf")));
    }

    // ------------------------------------------------------------ personnel efficiency

    void personnelEfficiency()
    {
        // A fingerprint of the whole table: every row as text in the order of its key, so that row
        // order cannot change the hash. A single altered field, such as a NULL break filled in,
        // gives another value at the end of the test.
        const QString before = value("SELECT md5(string_agg(m::text, '|' ORDER BY BAYI, KONT_KART_NO)) FROM PERWORKM m").toString();
        TSorgu c;
        c.SorguStrA = QStringLiteral("PDK01");
        // With K the report lists A2, whose department is B; with M further down it lists A1.
        c.SorguStrB = QStringLiteral("K");
        c.trh1 = day(2030, 3, 1);
        c.trh2 = day(2030, 3, 31);
        TFormPerVerList k(c);
        QVERIFY(k.run());
        QCOMPARE(column(k.QVerim, "PER_KOD"), QStringList{"A2"});    // Z9 has no staff row
        // Two cards; the paid empty break counts 0.5, the unpaid one 0.
        QCOMPARE(cell(k.QVerim, "PER_KOD", "A2", "UCRI_MOLA"), 0.5);
        QCOMPARE(cell(k.QVerim, "PER_KOD", "A2", "CALISILAN"), 16.0);
        c.SorguStrB = QStringLiteral("M");
        TFormPerVerList m(c);
        QVERIFY(m.run());
        // One card, three weighted records (the record without a weight row is left out):
        // its own hours count once.
        QCOMPARE(cell(m.QVerim, "PER_KOD", "A1", "VERIMLI"), 6.0);
        QCOMPARE(cell(m.QVerim, "PER_KOD", "A1", "CALISILAN"), 8.0);
        QCOMPARE(cell(m.QVerim, "PER_KOD", "A1", "SATILAN"), 5.0);
        QCOMPARE(cell(m.QVerim, "PER_KOD", "A1", "UCRI_MOLA"), 1.0);
        // The weighted records alone: 5 + 2 + 1 = 8. With the 7 hours of type NW it would be 15.
        QCOMPARE(cell(m.QVerim, "PER_KOD", "A1", "FIILI"), 8.0);
        // Each record's hours times the weight of its type in WMTRX: TM has weight 1 for GVZ and
        // so gives 5, while TW1 and TW5 have 0 there.
        QCOMPARE(cell(m.QVerim, "PER_KOD", "A1", "GVZ"), 5.0);
        QCOMPARE(cell(m.QVerim, "PER_KOD", "A1", "W1"), 2.0);
        QCOMPARE(cell(m.QVerim, "PER_KOD", "A1", "W5"), 1.0);
        // The cards are left as they were.
        QCOMPARE(value("SELECT md5(string_agg(m::text, '|' ORDER BY BAYI, KONT_KART_NO)) FROM PERWORKM m").toString(), before);
        // A2's break counted as 0.5 in the report, yet the card itself must still hold NULL.
        QVERIFY(value("SELECT MOLA_SURE FROM PERWORKM WHERE KONT_KART_NO = 12").isNull());
        const QString pdf = tmp.filePath("perver.pdf");
        QCOMPARE(WritePdf(m.efficiencyPrint(), pdf), QString());
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains("PERSONEL VERİMLİLİK RAPORU") && text.contains("Ali Usta") && text.contains("Atel. V. %") &&
                     text.contains("Toplam W1..W4+W8+W9"),
                 qPrintable(text));
        if (ScreenshotsWanted()) {
            QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf,
                                           qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + "/perver_print"});
        }
        // A percentage with a zero divisor is 0, not an error; the next line shows the order of
        // the arguments, part first and whole second.
        QCOMPARE(PersonnelRate(5, 0), 0.0);
        QCOMPARE(PersonnelRate(1, 4), 25.0);
        // An organisation the dealer does not belong to: nothing.
        c.BayiOrg = 2;
        ScriptedUiScope ui;
        ShowPersonnelEfficiency(c);
        QCOMPARE(ui->texts(), QStringList{"Sorguya Dahil Bilgi Yok"});
    }

    void staffListAndLists()
    {
        TSerSec c;
        c.SerKod = QStringLiteral("PDK01");
        // The rows are there once the form is constructed; unlike the attendance forms, this one
        // needs no run().
        TFormPersonelBilgi f(c);
        QCOMPARE(column(f.QPersonel, "ISCI_ADI"), QStringList({"Ali Usta", "Ayla Boya"}));
        // The department codes M and B from the staff rows are shown as their names.
        QCOMPARE(column(f.QPersonel, "BOLUM_AD"), QStringList({"Mekanik", "Boya"}));
        // The inserted staff rows state no marital status, and both people appear as single.
        QCOMPARE(column(f.QPersonel, "MEDENI_AD"), QStringList({"Bekar", "Bekar"}));
        // Every shown column has a caption, none its bare column name; the wages as amounts.
        for (const QString &name : f.QPersonel->fieldNames()) {
            const Field &fd = f.QPersonel->field(name);
            if (fd.isVisible()) QVERIFY2(fd.displayLabel() != name, qPrintable(name));
        }
        QCOMPARE(f.QPersonel->field("ISCI_UCRET_BRUT").displayLabel(), QString("Brüt Ücret"));
        QCOMPARE(f.QPersonel->field("ISCI_UCRET_NET").displayLabel(), QString("Net Ücret"));
        const QStringList texts = f.staffPrint().texts();
        // The list is searched for whole strings, so the dealer's count and the grand total are
        // two separate texts. They are equal because the criteria name one dealer.
        QVERIFY(texts.contains("Personel Sayısı : 2") && texts.contains("Toplam Personel Sayısı : 2"));
        f.show();
        SaveScreenshot(&f, "staff_list.png");
        const QString pdf = tmp.filePath("staff.pdf");
        QCOMPARE(WritePdf(f.staffPrint(), pdf), QString());
        const QString printed = PdfText(pdf);
        QVERIFY2(printed.contains("PERSONEL BİLGİLERİ") && printed.contains("Personel Sayısı : 2") &&
                     printed.contains("Toplam Personel Sayısı : 2") && printed.contains("TEC.(YIL)"),
                 qPrintable(printed));
        if (ScreenshotsWanted())
            QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf,
                                           qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + "/staff_print"});
        // Called twice on purpose: the second call must bring back the open window instead of
        // creating another, which the count below confirms.
        ShowPersonnelLists();
        ShowPersonnelLists();
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TFormPersonelListeler *>(w)) {
                ++n;
                SaveScreenshot(l, "personnel_lists.png");
            }
        QCOMPARE(n, 1);
    }

    // ------------------------------------------------------------ training reports

    void turnover()
    {
        // Dealer PDK03: 4 at the start S, 3 join, 1 leaves, 6 at the end E; at PDK04 one who
        // left exactly on E counts at the start only.
        admin.execScript(QStringLiteral(
            "INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1, NUM1) SELECT 'ZZ', 77, 0, '_GOREV', 'Sayılan', 1"
            " WHERE NOT EXISTS (SELECT 1 FROM PARAMLIST WHERE KEY3 = '_GOREV' AND KEY1 = 77);"
            "INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1) SELECT 'ZZ', 78, 0, '_GOREV', 'Sayılmayan'"
            " WHERE NOT EXISTS (SELECT 1 FROM PARAMLIST WHERE KEY3 = '_GOREV' AND KEY1 = 78);"
            "INSERT INTO SERVISLR (SER_KOD, SER_ADI2, ORG_TIP, DURUM) VALUES ('PDK03', 'Devir', 1, 'A'), ('PDK04', 'Devir 2', 3, 'A');"
            "INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI, ORG_TIP, GRUBU, GOREV1, IS_BAS_TRH, AYRILIS_TRH) VALUES "
            " ('PDK03', '1', 'Başta 1', 1, 'S', '77', '2020-01-01', NULL),"
            " ('PDK03', '2', 'Başta 2', NULL, 'S', '77', '2020-01-01', NULL),"
            " ('PDK03', '3', 'Tam S günü', 1, 'S', '77', '2030-01-01', NULL),"
            " ('PDK03', '4', 'Ayrılan', 1, 'S', '77', '2020-01-01', '2030-03-01'),"
            " ('PDK03', '5', 'Giren 1', 1, 'S', '77', '2030-02-01', NULL),"
            " ('PDK03', '6', 'Giren 2', 1, 'S', '77', '2030-02-02', NULL),"
            " ('PDK03', '7', 'Giren 3', 1, 'S', '77', '2030-02-03', NULL),"
            " ('PDK03', '8', 'Otobüs', 2, 'S', '77', '2020-01-01', NULL),"
            " ('PDK03', '9', 'Satış', 1, 'A', '77', '2020-01-01', NULL),"
            " ('PDK03', '10', 'Sayılmayan görev', 1, 'S', '78', '2020-01-01', NULL),"
            " ('PDK04', '1', 'Tam E günü ayrıldı', 1, 'S', '77', '2020-01-01', '2030-06-30');"));
        ScriptedUiScope ui;
        // Built after the dealers are inserted, so that its dealer list can offer PDK03 and PDK04.
        TFormRaporPersonelSirkulasyon2 f;
        // Without both dates the form shows a message instead of a result.
        f.btnList->click();
        QCOMPARE(ui->texts(), QStringList{"Lütfen Tarih aralığı giriniz!"});
        f.deBas->setDate(QDate(2030, 1, 1));
        f.deBit->setDate(QDate(2030, 6, 30));
        // Selects a dealer, lists again and joins the five figures of every row with slashes; a
        // second row for the dealer would lengthen the text and fail the comparison.
        const auto counts = [&](const char *dealer) {
            f.bayi->dealer->setCurrentIndex(f.bayi->dealer->findData(QString::fromLatin1(dealer)));
            f.btnList->click();
            QStringList out;
            for (int r = 0; r < f.Query1->recordCount(); ++r)
                for (const char *c : {"BAS_CNT", "GIR_CNT", "CIK_CNT", "BIT_CNT", "DEVIR_ORANI"})
                    out << f.Query1->rowValue(r, QLatin1String(c)).toString();
            return out.join(QLatin1Char('/'));
        };
        // At the start are 1, 2, 3 and 4: a person without an organisation counts, and so does one
        // who begins on the first day. 5, 6 and 7 join and 4 leaves, hence 4 + 3 - 1 = 6. Left out
        // are 8 for the bus organisation, 9 for group A and 10 because job 78 has no NUM1. The
        // rate 80 is (3 + 1) over the mean of 4 and 6, as a percentage.
        QCOMPARE(counts("PDK03"), QStringLiteral("4/3/1/6/80"));
        // Leaving on the last day itself is not counted as a departure within the period, but the
        // person is no longer there at the end either.
        QCOMPARE(counts("PDK04"), QStringLiteral("1/0/0/0/0"));
        // The bus organisation has no automotive dealer rows of these.
        f.bayi->org->setCurrentIndex(2);
        f.btnList->click();
        // Any number of rows is accepted, none included, as long as PDK03 is not among them.
        for (int r = 0; r < f.Query1->recordCount(); ++r) QVERIFY(f.Query1->rowValue(r, QStringLiteral("SER_KOD")).toString() != "PDK03");
        f.show();
        SaveScreenshot(&f, "turnover.png");
    }

    void trainingStatus()
    {
        // Two passed trainings of A1; A2 passed one recorded at another dealer under her passport.
        admin.execScript(QStringLiteral(
            "INSERT INTO EGITIM (EGIT_ID, EGIT_AD, ORG_TIP) VALUES (8801, 'Test Eğitimi 1', 1), (8802, 'Test Eğitimi 2', 1)"
            " ON CONFLICT DO NOTHING;"
            "INSERT INTO EGITIMPR (EPR_ID, EGIT_ID, ORG_TIP, BAS_TRH, STATU) VALUES (8801, 8801, 1, '2030-01-10', 9),"
            " (8802, 8802, 1, '2030-02-10', 9), (8803, 8802, 1, '2030-03-10', 3);"
            "INSERT INTO EGITIMPER (EPR_ID, SIRA_NO, BAYI_KOD, PER_KOD, PASAPORT_NO, PER_ADI, STATU) VALUES "
            " (8801, 1, 'PDK01', 'A1', NULL, 'Ali Usta', 9), (8802, 1, 'PDK01', 'A1', NULL, 'Ali Usta', 9),"
            " (8803, 1, 'PDK01', 'A1', NULL, 'Ali Usta', 9), (8802, 2, 'PDK02', 'ZZ', 'P-99', 'Ayla', 9),"
            " (8801, 2, 'PDK02', 'B1', NULL, 'Bora', 4);"));
        TFormRaporPersonelEgitimDurum f;
        f.bayi->dealer->setCurrentIndex(f.bayi->dealer->findData("PDK01"));
        f.btnList->click();
        QStringList rows;
        // One entry for each row, staff code and training; a NULL training becomes an empty part
        // after the slash.
        for (int r = 0; r < f.Query1->recordCount(); ++r)
            rows << f.Query1->rowValue(r, QStringLiteral("ISCI_KOD")).toString() + "/" +
                        (f.Query1->rowValue(r, QStringLiteral("EGIT_ID")).isNull() ? QString()
                                                                                  : f.Query1->rowValue(r, QStringLiteral("EGIT_ID")).toString());
        // A1 has trainings from programmes 8801 and 8802; programme 8803 has status 3 and adds no
        // row, although his own status in it is 9. A2's row is found through passport P-99, since
        // dealer and staff code in the record are different ones.
        QCOMPARE(rows, QStringList({"A1/8801", "A1/8802", "A2/8802"}));
        // The training criterion narrows the trainings, not the staff.
        f.cbEgitim->setCurrentIndex(f.cbEgitim->findData(8801));
        f.btnList->click();
        rows.clear();
        for (int r = 0; r < f.Query1->recordCount(); ++r)
            rows << f.Query1->rowValue(r, QStringLiteral("ISCI_KOD")).toString() + "/" +
                        (f.Query1->rowValue(r, QStringLiteral("EGIT_ID")).isNull() ? QString()
                                                                                  : f.Query1->rowValue(r, QStringLiteral("EGIT_ID")).toString());
        // A2 has not passed training 8801 but stays in the list with an empty training. A
        // condition on the joined rows as a whole would have dropped her.
        QCOMPARE(rows, QStringList({"A1/8801", "A2/"}));
        f.show();
        SaveScreenshot(&f, "training_status.png");

        TFormRaporEgitimProgrami p;
        p.deBas->setDate(QDate(2030, 1, 1));
        p.deBit->setDate(QDate(2030, 2, 10));   // a programme starting later that day is in
        // Moves the start to 18:00 on the last day of the period. Comparing with midnight of that
        // day would lose the programme, so the end date must cover the full day. The change has to
        // come before the list is queried.
        admin.execScript(QStringLiteral("UPDATE EGITIMPR SET BAS_TRH = '2030-02-10 18:00' WHERE EPR_ID = 8802"));
        p.btnList->click();
        QStringList progs;
        for (int r = 0; r < p.Query1->recordCount(); ++r)
            progs << p.Query1->rowValue(r, QStringLiteral("EPR_ID")).toString() + "/" + p.Query1->rowValue(r, QStringLiteral("SIRA_NO")).toString();
        // Participants appear whatever their status, as 8801/2 has 4. Programme 8803 begins in
        // March, after the period.
        QCOMPARE(progs, QStringList({"8801/1", "8801/2", "8802/1", "8802/2"}));
        QCOMPARE(p.windowTitle(), QStringLiteral("Form Raporları"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it for the program to link.
VELMORA_TEST_MAIN(TstStaffReports)
#include "tst_staff_reports.moc"
