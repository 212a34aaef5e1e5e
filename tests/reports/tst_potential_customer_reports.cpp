// The potential customer reports over a fixture of their own dealers (T62A, T62B): the filter
// with the follow-up condition as one case table, the fill rates (and no rate without
// prospects), the ratios with halves to even and their decoded groups, the contacts by kind
// without those of the registration day, the evaluation's two parts, the exclusive call flags
// of the dialog, the list's orders, subtitle and prints (pdftotext), and the walk from the
// launcher.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "reports/potential_customer_reports.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/reports/report_test_db.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Gives midnight at the start of the day, as the date criteria take it. An upper bound built this
// way covers its last day only if the query itself widens it.
QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// The starting point of nearly every case: cleared criteria marked as accepted, to which a test
// then adds the one or two fields it is about.
TSorgu confirmed()
{
    TSorgu s;
    ClearSorgu(s);
    s.GeriDon = u"T"_s;
    // -1 leaves the customer organisation open, while 1 and 2 select one. A narrower value here
    // would drop rows from the cases that expect both organisations.
    s.SorguSecLInt = -1;
    return s;
}

// The expected values below are counted from these rows, so a changed row can break several tests
// at once. Prospect numbers repeat between dealers: T62A and T62B both have a number 1, and only
// the dealer code tells them apart. Prospects T62A/2 and T62B/1 have no file and no contact, which
// lets the cases show when a criterion goes through those tables.
const char *const kFixture[] = {
    "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP) VALUES ('T62A', 'T62 ADANA', 'T62 ADANA', 1), "
    "('T62B', 'T62 BOLU', 'T62 BOLU', 2)",
    "INSERT INTO MODELKOD (MODEL_KOD, MODEL_AD, ORG_TIP) VALUES ('T62OM', 'T62 BİNEK', 1), ('T62OB', 'T62 OTOBÜS', 2)",
    "INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI) VALUES ('T62A', 'S1', 'Sena Satış'), ('T62A', 'S2', 'Berk Bayram')",
    "INSERT INTO POTANMUS (PM_BAYI, PM_NO, PM_TRH, PM_PER, PM_CINSIYET, PM_AD, PM_ADRES1, PM_SEMT, PM_IL, PM_TEL1, PM_EMAIL, "
    "PM_MESLEK, NEREDEN, PM_DURUM, FILOMUS, PM_IRTIBAT, PM_ORG_TIP, PM_MRID, PM_MODEL1) VALUES "
    "('T62A', 1, '2026-03-05 10:00', 'S1', 'E', 'Ahmet KAYA', 'Cumhuriyet Cad.', 'Seyhan', 'ADANA', '0322 4567', NULL, 'Mühendis', "
    " 'I', '2', 'E', 'Y', 1, 7, 'T62OM'), "
    "('T62A', 2, '2026-03-20 11:00', 'S2', 'K', 'Zeynep Ak', NULL, NULL, 'ADANA', '0322 4', NULL, NULL, 'I', '1', NULL, 'T', 1, "
    " NULL, NULL), "
    "('T62A', 3, '2026-04-02 09:00', 'S1', 'F', 'Çukurova Lojistik', NULL, NULL, 'MERSİN', '0324   x', NULL, ' ', 'V', '3', 'H', "
    " 'S', 2, NULL, NULL), "
    "('T62B', 1, '2026-04-10 09:00', NULL, 'F', 'Bolu Turizm', NULL, NULL, 'BOLU', NULL, 'a@b.example', NULL, 'I', '0', NULL, "
    " NULL, 2, NULL, NULL)",
    "INSERT INTO POTANDOSYA (PD_BAYI, PD_NO, PM_NO, PD_TARIH, PD_SONDURUM, PD_ANAMODEL1) VALUES "
    "('T62A', 11, 1, '2026-03-06', '2', 'T62OM'), ('T62A', 31, 3, '2026-04-03', '7', 'T62OB')",
    "INSERT INTO POTANARA (BAYI, PM_NO, PD_NO, TARIH, ARANDI, ARA_TIP, ARA_TRH, ARA_NEDEN, PER_KOD) VALUES "
    "('T62A', 1, 11, '2026-03-07', 'E', 'T', '2026-03-07 15:00', 1, 'S1'), "
    "('T62A', 1, 11, '2026-03-05', NULL, 'S', '2026-03-05 16:00', 1, 'S1'), "
    "('T62A', 3, 31, '2026-04-04', 'H', 'Z', '2026-04-04 10:00', 1, 'S1')",
    "INSERT INTO TESTSRS (TEST_NO, TARIH, PER_KOD, MUS_PMNO, BAYI_KOD, TEST_MODEL) VALUES "
    "(96201, '2026-03-10', 'S1', 1, 'T62A', 'T62OM'), (96202, '2026-04-12', NULL, 1, 'T62B', 'T62OB')",
    "INSERT INTO BAYILOG (BAYI, TARIH, ISLEM) VALUES ('T62A', '2026-12-04 07:45', 'PMA')",
    "INSERT INTO RAPPER (LOGIN_NAME, RAPOR_NO, YETKI) VALUES ('t62', 52, 1)",
};

}   // namespace

// One database and one user serve all tests here, set up once in initTestCase. The query tests go
// through open() and keys() without a form; the others run TFormPotMList itself, the criteria
// dialog or the launcher.
class TstProspectReports : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }

    // Runs the query of one report type without building the form. The caller owns the dataset,
    // which works on the main connection and so has to be gone before that connection is.
    std::unique_ptr<Dataset> open(int type, const TSorgu &s)
    {
        auto d = std::make_unique<Dataset>(&db());
        TFormPotMList::BuildQuery(type, s).applyTo(*d);
        d->open();
        return d;
    }
    // Reduces a result to sorted "dealer/number" strings, such as T62A/1, so that a case compares
    // row identity and not row order. The dealer belongs in the key because the numbers alone are
    // not unique across dealers.
    QStringList keys(int type, const TSorgu &s, const char *dealerField, const char *keyField)
    {
        auto d = open(type, s);
        QStringList out;
        for (int r = 0; r < d->recordCount(); ++r) {
            const QString dealer = d->rowValue(r, QString::fromLatin1(dealerField)).toString();
            // Rows of dealers outside the fixture are passed over, so other data in the report
            // database does not disturb the expected lists.
            if (dealer.startsWith(u"T62"_s)) out << dealer + u'/' + QString::number(d->rowValue(r, QString::fromLatin1(keyField)).toInt());
        }
        out.sort();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first, as the startup environment has to stand before the database is opened and
        // the global user is replaced.
        env = std::make_unique<StartupTestEnv>();
        if (const QString failed = OpenReportDatabase(kFixture, 160, true); !failed.isEmpty()) QFAIL(qPrintable(failed));
        CurrentUser = t_user();
        // Has to equal the LOGIN_NAME of the RAPPER row in the fixture, which gives this login its
        // right to report 52.
        CurrentUser.login = u"t62"_s;
        CurrentUser.u_type = u"K"_s;
        CurrentUser.org_tip = 3;
    }
    // Takes back the global connection while the env member still exists; QtTest calls this before
    // the test object is destroyed.
    void cleanupTestCase() { SetMainConnection(nullptr); }

    void filter_data()
    {
        QTest::addColumn<int>("type");
        // Each row carries a function that changes the cleared criteria, so a case names only the
        // fields it sets and new criteria need no new column.
        QTest::addColumn<std::function<void(TSorgu &)>>("set");
        QTest::addColumn<QStringList>("expected");
        using F = std::function<void(TSorgu &)>;
        const QStringList all{u"T62A/1"_s, u"T62A/2"_s, u"T62A/3"_s, u"T62B/1"_s};
        QTest::newRow("nothing chosen") << 0 << F([](TSorgu &) {}) << all;
        // T62OM is the model of file 11, which belongs to prospect 1. File 31 of prospect 3 has
        // T62OB and falls out.
        QTest::newRow("model of a file") << 0 << F([](TSorgu &s) { s.SorguStrX = u"T62OM"_s; }) << QStringList{u"T62A/1"_s};
        QTest::newRow("file state") << 0 << F([](TSorgu &s) { s.sec5 = 7; }) << QStringList{u"T62A/3"_s};
        QTest::newRow("a file date: prospects without files drop out")
            << 0 << F([](TSorgu &s) { s.trh5 = at(2026, 1, 1); }) << QStringList{u"T62A/1"_s, u"T62A/3"_s};
        QTest::newRow("called") << 0 << F([](TSorgu &s) { s.sec8 = 1; }) << QStringList{u"T62A/1"_s};
        // Prospect 1 matches here and under "called" as well: one of its contacts has ARANDI E,
        // the other null. The condition looks for a fitting contact and does not judge the
        // prospect as a whole.
        QTest::newRow("not called (null or H)") << 0 << F([](TSorgu &s) { s.sec7 = 1; }) << QStringList{u"T62A/1"_s, u"T62A/3"_s};
        QTest::newRow("contact date") << 0 << F([](TSorgu &s) { s.trh3 = at(2026, 4, 1); }) << QStringList{u"T62A/3"_s};
        // File 31 has model T62OB, whose ORG_TIP is 2, so prospect 3 stays. Prospect 1 has a file
        // too, but its model T62OM is of organisation 1.
        QTest::newRow("vehicle organisation through the file's model") << 0 << F([](TSorgu &s) { s.AracOrg = 2; })
                                                                       << QStringList{u"T62A/3"_s};
        // Prospect 2 was registered on 20 March at 11:00, after the midnight that trh2 holds. A
        // plain comparison with trh2 would lose it.
        QTest::newRow("registration dates, the last day whole") << 0 << F([](TSorgu &s) {
            s.trh1 = at(2026, 3, 5);
            s.trh2 = at(2026, 3, 20);
        }) << QStringList{u"T62A/1"_s, u"T62A/2"_s};
        // PM_DURUM 2 and 3 pass; 1 (prospect 2) and 0 (T62B/1) do not.
        QTest::newRow("active: 50% or more") << 0 << F([](TSorgu &s) { s.sec1 = 1; }) << QStringList{u"T62A/1"_s, u"T62A/3"_s};
        QTest::newRow("fleet customers") << 0 << F([](TSorgu &s) { s.sec2 = 1; }) << QStringList{u"T62A/1"_s};
        // A null FILOMUS counts as not fleet, just like H: prospect 2 and T62B/1 have null,
        // prospect 3 has H. A bare comparison with H would return only prospect 3.
        QTest::newRow("not fleet") << 0 << F([](TSorgu &s) { s.sec2 = 2; }) << QStringList{u"T62A/2"_s, u"T62A/3"_s, u"T62B/1"_s};
        QTest::newRow("market research") << 0 << F([](TSorgu &s) { s.SorguStrQ = u"E"_s; }) << QStringList{u"T62A/1"_s};
        QTest::newRow("customer organisation bus") << 0 << F([](TSorgu &s) { s.SorguSecLInt = 2; })
                                                   << QStringList{u"T62A/3"_s, u"T62B/1"_s};
        QTest::newRow("name part, any case") << 0 << F([](TSorgu &s) { s.SorguStrA = u"kaya"_s; }) << QStringList{u"T62A/1"_s};
        // Both criteria must hold together: S1 also has prospect 3, but that one is in MERSİN.
        QTest::newRow("salesperson and province") << 0 << F([](TSorgu &s) {
            s.SorguSecStr = u"S1"_s;
            s.SorguStrB = u"ADANA"_s;
        }) << QStringList{u"T62A/1"_s};
        // 0 is a choice that matches no dealer, not the absence of one. The cleared value
        // therefore has to differ from 0, or the first case would come back empty.
        QTest::newRow("dealer organisation -") << 0 << F([](TSorgu &s) { s.BayiOrg = 0; }) << QStringList{};
        // Test drive 96201 stays although its model T62OM is of organisation 1, and 96202 stays
        // although its prospect has no file.
        QTest::newRow("test drives: the vehicle organisation sets no follow-up condition")
            << 4 << F([](TSorgu &s) { s.AracOrg = 2; }) << QStringList{u"T62A/96201"_s, u"T62B/96202"_s};
        // File 11 has state 2 and belongs to T62A/1, the prospect of test drive 96201. Drive 96202
        // also names prospect number 1, but at T62B, where there is no file; matching on the
        // number without the dealer would let it in.
        QTest::newRow("test drives: a file criterion does") << 4 << F([](TSorgu &s) { s.sec5 = 2; }) << QStringList{u"T62A/96201"_s};
    }
    void filter()
    {
        QFETCH(int, type);
        QFETCH(std::function<void(TSorgu &)>, set);
        QFETCH(QStringList, expected);
        TSorgu s = confirmed();
        set(s);
        // Any type other than 4 is run as the prospect list, type 0. A row for a further type
        // needs its own key fields here.
        QCOMPARE(type == 4 ? keys(4, s, "BAYI_KOD", "TEST_NO") : keys(0, s, "PM_BAYI", "PM_NO"), expected);
    }

    void computedValues_data()
    {
        QTest::addColumn<double>("part");
        QTest::addColumn<double>("total");
        QTest::addColumn<QVariant>("ratio");
        // The three halves tell rounding to even from rounding up: 12.5 goes down to 12, 37.5 up
        // to 38, 62.5 down to 62. Rounding up would give 13 and 63.
        QTest::newRow("12.5 to 12") << 1.0 << 8.0 << QVariant(12.0);
        QTest::newRow("37.5 to 38") << 3.0 << 8.0 << QVariant(38.0);
        QTest::newRow("62.5 to 62") << 5.0 << 8.0 << QVariant(62.0);
        QTest::newRow("2/3 to 67") << 2.0 << 3.0 << QVariant(67.0);
        // Without a total the result is a null variant, neither 0 nor a division by zero.
        QTest::newRow("no total") << 1.0 << 0.0 << QVariant();
    }
    void computedValues()
    {
        QFETCH(double, part);
        QFETCH(double, total);
        QFETCH(QVariant, ratio);
        QCOMPARE(ProspectRatio(part, total), ratio);
        // Null and 0 are different answers: nobody to measure gives no rate, while three prospects
        // with the field empty give a true 0.
        QVERIFY(ProspectFillRate(0, 0).isNull());
        QCOMPARE(ProspectFillRate(0, 3).toDouble(), 0.0);
    }

    void fillRates()
    {
        TSorgu s = confirmed();
        s.SorguStrP = u"T62A"_s;
        TFormPotMList f([&] {
            // sec3 is the report type, the same number that BuildQuery takes and the dialog
            // stores. It has to be set before the form is constructed, hence the lambda in the
            // argument.
            s.sec3 = 2;
            return s;
        }());
        QVERIFY(f.run());
        Dataset *d = f.current();
        QCOMPARE(d->recordCount(), 1);
        QCOMPARE(d->value(u"PM_CNT"_s).toInt(), 3);
        // Of the three numbers only "0322 4567" has a seventh character that is not blank, a 5.
        // "0322 4" ends after six and "0324   x" has a space there, so the rate is 1 of 3.
        QVERIFY(qAbs(d->value(u"TEL1"_s).toDouble() - 100.0 / 3) < 1e-9);   // only the seventh letter counts
        QCOMPARE(d->value(u"EMAIL"_s).toDouble(), 0.0);                     // prospects, no e-mail: 0
        QVERIFY(qAbs(d->value(u"MESLEK"_s).toDouble() - 100.0 / 3) < 1e-9); // a blank first letter is empty
    }

    void ratios()
    {
        TSorgu s = confirmed();
        s.sec3 = 3;
        s.sec4 = 0;
        TFormPotMList f(s);
        QVERIFY(f.run());
        QCOMPARE(f.lblOranBaslik->text(), u"Bayi/Müşteri Geliş Neden Oranları"_s);
        Dataset *d = f.current();
        // Keyed by dealer name and decoded group, because the same group, such as İnternet, occurs
        // under both dealers.
        QMap<QString, QPair<double, double>> got;
        for (int r = 0; r < d->recordCount(); ++r) {
            d->setRecNo(r);
            if (!d->value(u"SER_ADI2"_s).toString().startsWith(u"T62"_s)) continue;
            got.insert(d->value(u"SER_ADI2"_s).toString() + u'/' + d->value(u"GRUP"_s).toString(),
                       {d->value(u"GRUP_BAYI"_s).toDouble(), d->value(u"ADET"_s).toDouble()});
        }
        QCOMPARE(got.value(u"T62 ADANA/İnternet"_s).first, 67.0);
        QCOMPARE(got.value(u"T62 ADANA/Tavsiye"_s).first, 33.0);
        QCOMPARE(got.value(u"T62 BOLU/İnternet"_s).first, 100.0);
        // Sex decoded with its own title; province shown as stored.
        s.sec4 = 1;
        TFormPotMList g(s);
        QVERIFY(g.run());
        QCOMPARE(g.lblOranBaslik->text(), u"Bayi/Müşteri Cinsiyet Oranları"_s);
        QVERIFY(g.current()->locate(u"GRUP"_s, u"Bayan"_s));
        // A code without a decoded text comes back as it is, so unexpected data stays visible in
        // the report.
        QCOMPARE(ProspectCodeText(u"PM_CINSIYET"_s, u"X"_s), u"X"_s);
    }

    void contactsAndEvaluation()
    {
        TSorgu s = confirmed();
        s.SorguStrP = u"T62A"_s;
        auto contacts = open(5, s);
        // Summed over all rows, so the test does not depend on how the report groups the contacts
        // of the dealer.
        int phone = 0, visit = 0, showroom = 0, total = 0;
        for (int r = 0; r < contacts->recordCount(); ++r) {
            phone += contacts->rowValue(r, u"TELEFON"_s).toInt();
            visit += contacts->rowValue(r, u"ZIYARET"_s).toInt();
            showroom += contacts->rowValue(r, u"SHOWROOM"_s).toInt();
            total += contacts->rowValue(r, u"TOPLAM_ARAMA"_s).toInt();
        }
        // Prospect 1 was registered on 5 March and phoned on the 7th; prospect 3 was registered on
        // 2 April and visited on the 4th. Both contacts count and make the total of 2.
        QCOMPARE(phone, 1);
        QCOMPARE(visit, 1);
        QCOMPARE(showroom, 0);   // on the registration day: not counted
        QCOMPARE(total, 2);
        TSorgu e = confirmed();
        auto eval = open(6, e);
        QVERIFY(eval->locate(u"BAYI"_s, u"T62A"_s));
        QCOMPARE(eval->value(u"YENI_ADET"_s).toInt(), 3);
        // Not the rule of the sec1 filter, which finds two active prospects at this dealer.
        QCOMPARE(eval->value(u"AKTIF_ADET"_s).toInt(), 1);
        QCOMPARE(eval->value(u"TEST_ADET"_s).toInt(), 1);
        // The test-drive part reads the test date where the other reads the registration date.
        e.trh1 = at(2026, 4, 11);
        auto later = open(6, e);
        QVERIFY(later->locate(u"BAYI"_s, u"T62B"_s));
        QCOMPARE(later->value(u"YENI_ADET"_s).toInt(), 0);
        QCOMPARE(later->value(u"TEST_ADET"_s).toInt(), 1);
        QVERIFY(!later->locate(u"BAYI"_s, u"T62A"_s));
    }

    void callFlagsExclusive()
    {
        ScriptedUiScope ui;
        bool exclusive = false, typeThreeOnly = false;
        // The handler runs while GetProspectReportCriteria has the dialog open, so the locals it
        // captures by reference are still alive. They are checked afterwards, outside the handler.
        ui->onDialog(u"FormPotMSor"_s, [&](QDialog *d) {
            auto *no = d->findChild<QCheckBox *>(u"chkAranmadi"_s);
            auto *yes = d->findChild<QCheckBox *>(u"chkArandi"_s);
            no->setChecked(true);
            // Ticking the second box has to clear the first. With both set, the criteria would
            // carry sec7 and sec8 together.
            yes->setChecked(true);
            exclusive = !no->isChecked() && yes->isChecked();
            auto *type = d->findChild<QComboBox *>(u"cbRaporTipi"_s);
            auto *field = d->findChild<QWidget *>(u"cbAlanAdi"_s);
            // Entries are picked by their data value, the report type, so the order of the combo
            // box may change. Type 3 is chosen last and is the one expected in sec3.
            type->setCurrentIndex(type->findData(1));
            const bool off = !field->isEnabled();
            type->setCurrentIndex(type->findData(3));
            typeThreeOnly = off && field->isEnabled();
            d->findChild<QCheckBox *>(u"chkPazar"_s)->setChecked(true);
            SaveScreenshot(d, u"reports_potential_customer_criteria.png"_s);
            // Accepting comes last, since the criteria are read from the state the controls have
            // at that point; d->result() then passes on what the click has set.
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        TSorgu got = EmptySorgu();
        GetProspectReportCriteria(got);
        QVERIFY(exclusive);
        QVERIFY(typeThreeOnly);
        QCOMPARE(got.sec7, 0);
        QCOMPARE(got.sec8, 1);
        QCOMPARE(got.sec3, 3);
        QCOMPARE(got.SorguStrQ, u"E"_s);
    }

    void listOrdersAndPrints()
    {
        ScriptedUiScope ui;
        QTemporaryDir dir;
        TSorgu s = confirmed();
        s.trh1 = at(2026, 3, 1);
        s.trh2 = at(2026, 3, 31);
        s.sec2 = 1;
        s.SorguSecLInt = 1;
        TFormPotMList f(s);
        QVERIFY(f.run());
        // Each part of the subtitle comes from one criterion: the dates from trh1 and trh2, the
        // fleet text from sec2 = 1, the customer text from SorguSecLInt = 1.
        QCOMPARE(f.listSubtitle(), u"Tarih: 01.03.2026 - 31.03.2026  Filo Müşterileri  Otomotiv Müşterileri"_s);
        // Moving to prospect 1 matters for the next checks: the columns are read from the current
        // row, and the file and contact queries follow it.
        QVERIFY(f.current()->locate(u"PM_NO"_s, 1.0));
        QCOMPARE(f.current()->value(u"NEREDEN_AD"_s).toString(), u"İnternet"_s);
        QCOMPARE(f.current()->value(u"TEST_TARIH"_s).toDate(), QDate(2026, 3, 10));
        QCOMPARE(f.QDosya->recordCount(), 1);
        // Both contacts of file 11 appear here, including the one on the registration day that the
        // contact report leaves out.
        QCOMPARE(f.QGorusme->recordCount(), 2);   // the contacts of the file the file grid stands on
        const QString grouped = PdfText(f.listPrint(), dir.filePath(u"liste.pdf"_s));
        for (const QString &t : {u"Potansiyel Müşteri Bilgileri Listesi"_s, u"Tarih: 01.03.2026 - 31.03.2026"_s,
                                 u"Güncel. Trh: 04.12.2026 07:45"_s, u"Toplam P.Müşteri :"_s, u"Seyhan / ADANA"_s})
            QVERIFY2(grouped.contains(t), qPrintable(t + u" in\n"_s + grouped));
        const QString fleet = PdfText(f.fleetPrint(), dir.filePath(u"filo.pdf"_s));
        QVERIFY2(fleet.contains(u"Potansiyel Filo  Müşterisi Bilgileri Listesi"_s) || fleet.contains(u"Potansiyel Filo Müşterisi"_s),
                 qPrintable(fleet));
        // The prints work on the dataset the list is showing. A filter left behind would hide rows
        // from the user and from the next print.
        QVERIFY(!f.current()->isFiltered());
        // Another order: reopened, no dealer groups in the print.
        TSorgu all = confirmed();
        TFormPotMList g(all);
        QVERIFY(g.run());
        g.applyOrder(3);
        // A new order has to replace the old clause; a second ORDER BY appended to the text would
        // be invalid SQL.
        QCOMPARE(g.current()->sql().count(u"ORDER BY"_s), 1);
        QStringList names;
        for (int r = 0; r < g.current()->recordCount(); ++r)
            if (g.current()->rowValue(r, u"PM_BAYI"_s).toString().startsWith(u"T62"_s)) names << g.current()->rowValue(r, u"PM_AD"_s).toString();
        // The names run across both dealers, and Ç sorts between B and Z. Ordering by code point
        // would put Çukurova after Zeynep.
        QCOMPARE(names, (QStringList{u"Ahmet KAYA"_s, u"Bolu Turizm"_s, u"Çukurova Lojistik"_s, u"Zeynep Ak"_s}));
        const QString flat = PdfText(g.listPrint(), dir.filePath(u"duz.pdf"_s));
        // The update date is tied to a dealer's group, so its absence shows that the groups are
        // gone.
        QVERIFY2(!flat.contains(u"Güncel. Trh:"_s), qPrintable(flat));
        const QString cumulative = PdfText(g.cumulativePrint(), dir.filePath(u"kum.pdf"_s));
        QVERIFY2(cumulative.contains(u"Bayi Potansiyel Müşteri Toplamı"_s) && cumulative.contains(u"T62 ADANA"_s), qPrintable(cumulative));
    }

    void launcherWalk()
    {
        ScriptedUiScope ui;
        ui->onDialog(u"FormPotMSor"_s, [&](QDialog *d) {
            auto *type = d->findChild<QComboBox *>(u"cbRaporTipi"_s);
            type->setCurrentIndex(type->findData(6));
            // Cleared so that no call or market research criterion narrows the evaluation, which
            // has to show more than one dealer.
            for (const char *n : {"chkArandi", "chkAranmadi", "chkPazar"}) d->findChild<QCheckBox *>(QString::fromLatin1(n))->setChecked(false);
            d->findChild<QPushButton *>(u"btnTamam"_s)->click();
            return d->result();
        });
        int page = -1, rows = 0;
        ui->onDialog(u"FormPotMList"_s, [&](QDialog *d) {
            // The cast is unchecked and relies on the object name FormPotMList belonging to this
            // class alone.
            auto *f = static_cast<TFormPotMList *>(d);
            page = f->pcPages->currentIndex();
            rows = f->current()->recordCount();
            f->show();
            SaveScreenshot(f, u"reports_potential_customer_evaluation.png"_s);
            return int(QDialog::Rejected);
        });
        LauncherButtons();
        ShowReportsLauncher();
        TFormListe *launcher = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TFormListe *>(w)) launcher = l;
        QVERIFY(launcher);
        auto *b = launcher->findChild<QPushButton *>(u"btnPM"_s);
        QVERIFY(b && b->isEnabled());
        b->click();
        // Shows that both scripted dialogs really came up; otherwise page and rows would only hold
        // their starting values.
        QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u'|')));
        // The page index equals the report type chosen in the criteria dialog.
        QCOMPARE(page, 6);
        // A lower bound, because T62A and T62B are certain while other dealers in the database may
        // add rows.
        QVERIFY(rows >= 2);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
VELMORA_TEST_MAIN(TstProspectReports)
#include "tst_potential_customer_reports.moc"
