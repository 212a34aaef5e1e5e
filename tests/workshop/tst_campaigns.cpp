// Service campaigns: the screen rules, the group and activation rules, support bands, the ERP
// request's checks in order, the pre-approval moves, the one-transaction save, the vehicle and
// part imports from .xls, the planned packages, the list (bound groups, deletes) and the fleet
// turnover report with its exports.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "workshop/campaigns.h"
#include "workshop/packages.h"
#include "workshop/workshop_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace WorkshopFixture;

namespace {

// Vehicles TSTK01..TSTK06 (06 has no vehicle card row), test campaigns 9201..9204, a gift
// package code prefix "TSTHB" with two packages, work orders on campaign 9203.
void loadCampaignData()
{
    // The deletes run before the inserts, so the script can be repeated before a test with
    // leftovers still in the tables. Campaigns saved through the editor get generated numbers, so
    // the deletes also go by chassis prefix TSTK and by names starting with "TEST "; a new test
    // has to keep to these. The MODEL row isn't deleted, hence the upsert. Package totals are 1.2
    // times parts plus labour, e.g. (40.0025 + 60.0025) x 1.2 = 120.006, chosen so that the
    // rounding matters. Package 9303 has another code prefix and must stay out of the gift cost.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM MKAMPIEBAKIM WHERE SNO >= 9000 OR SASE_NO LIKE 'TSTK%';
DELETE FROM PARAMLIST WHERE KEY3 = '_SRV_KAMP' AND KEY2 >= 9000;
DELETE FROM MKAMPIEAY WHERE SNO >= 9000 OR SASE_NO LIKE 'TSTK%';
DELETE FROM MKAMPIE WHERE SNO >= 9000 OR ADI LIKE 'TEST %';
DELETE FROM ISEAYRIN WHERE SERVIS_KOD = 'TSTK';
DELETE FROM ISEMRI WHERE SERVIS_KOD = 'TSTK' ;
DELETE FROM IPAKET WHERE IPNO >= 9000;
DELETE FROM ARAC WHERE SASE_NO LIKE 'TSTK%';
DELETE FROM STOK WHERE STOK_KOD_NO LIKE 'TSTK-%';
INSERT INTO MODEL (ARC_MODEL_KODU, MODEL, ORG_TIP) VALUES ('TSTKCAR', 'TSTKANA', 1)
ON CONFLICT (ARC_MODEL_KODU) DO UPDATE SET MODEL = EXCLUDED.MODEL;
INSERT INTO ARAC (SASE_NO, PLAKA, ARC_MODEL_KODU) VALUES
    ('TSTK01', '34 K 01', 'TSTKCAR'), ('TSTK02', '34 K 02', 'TSTKCAR'), ('TSTK03', '34 K 03', 'TSTKCAR'),
    ('TSTK04', '34 K 04', 'TSTKCAR'), ('TSTK05', '34 K 05', 'TSTKCAR');
INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, SAT_FYT_TL) VALUES
    (991001, 'TSTK-P1', 'TEST PARÇA 1', 10), (991002, 'TSTK-P2', 'TEST PARÇA 2', 20), (991003, 'TSTK-P3', 'TEST PARÇA 3', 30);
INSERT INTO IPAKET (IPNO, MERBAY, ADI, ORG_TIP, KM, KAMP_KOD, PARTUT, ISCTUT, TUTAR) VALUES
    (9301, 'B', 'TEST HB 1', 1, 10000, 'TSTHB-1', 40.0025, 60.0025, 120.006),
    (9302, 'B', 'TEST HB 2', 1, NULL, 'TSTHB-2', 10, 20, 36),
    (9303, 'B', 'TEST DİĞER', 1, 20000, 'XX-1', 1, 1, 2.4);
INSERT INTO MKAMPIE (SNO, ADI, ORG_TIP, ALT_TIP, KAMP_TIP, STATU, DETAYLI, ONAY_STATU) VALUES
    (9201, 'TEST SERVİS', 1, 'S', 0, 1, 0, 0),
    (9202, 'TEST YEDEK PARÇA PASİF', 1, 'Y', 0, 0, 1, 0),
    (9203, 'TEST İŞ EMİRLİ', 1, 'S', 0, 1, 0, 0),
    (9204, 'TEST SAP ONAYDA', 1, 'H', 1, 1, 1, 10),
    (9205, 'TEST HEDİYE', 1, 'H', 1, 1, 1, 0);
INSERT INTO MKAMPIEAY (SNO, SASE_NO, ONAY) VALUES (9201, 'TSTK01', 1), (9202, 'TSTK01', 1), (9202, 'TSTK02', 1);
INSERT INTO MKAMPIEBAKIM (SNO, SASE_NO, BAKIM_KM, PAKET_NO) VALUES (9201, 'TSTK01', 10000, 9301);
INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1) VALUES ('ZZ', 1, 9201, '_SRV_KAMP', 'TSTK-P1');
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, KAMPIE_NO) VALUES ('TSTK', 'IE1', 9203);
)SQL"));
}

// Rights live in the global CurrentUser and the forms read them from there, so a test can change
// them while an editor is open. init() puts the full set back before the next test. In grp the
// letters are the campaign groups the user may give, and "*" stands for no restriction.
void setCampaignRights(const QString &d18, const QString &d19, const QString &grp, const QString &perKod = QStringLiteral("7"))
{
    CurrentUser.diger18 = d18;
    CurrentUser.diger19 = d19;
    CurrentUser.kamp_grp = grp;
    CurrentUser.per_kod = perKod;
}

// Writes rows to an .xls workbook with xlwt; the first row is the header.
bool writeXls(const QString &path, const QList<QStringList> &rows)
{
    // With "python3 -c" the arguments after the script start at sys.argv[1]: first the path, then
    // the rows as JSON. The cells are JSON strings, so the workbook holds text cells even for
    // numbers such as "100", and the importers have to convert them.
    const QString py = QStringLiteral("import sys, json, xlwt\nwb = xlwt.Workbook(); ws = wb.add_sheet('S')\n"
                                      "for i, r in enumerate(json.loads(sys.argv[2])):\n"
                                      "    for j, c in enumerate(r): ws.write(i, j, c)\n"
                                      "wb.save(sys.argv[1])\n");
    QStringList json;
    for (const QStringList &r : rows) {
        QStringList cells;
        // The cell text goes between the quotes unescaped, so test rows must not contain a double
        // quote or a backslash; the JSON would no longer parse and the script would end with an
        // error.
        for (const QString &c : r) cells << QLatin1Char('"') + c + QLatin1Char('"');
        json << QLatin1Char('[') + cells.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), py, path, QLatin1Char('[') + json.join(QLatin1Char(',')) + QLatin1Char(']')});
    // Waits at most 30 seconds. The exit code is the only sign of success, and the callers check
    // it with QVERIFY before they start an import, so a missing workbook isn't mistaken for an
    // import error.
    p.waitForFinished(30000);
    return p.exitCode() == 0;
}

// Collects the chassis numbers of a dataset's rows and sorts them, so that comparisons test which
// vehicles are listed and not the order in which they were loaded or appended.
QStringList chassisList(Dataset *d)
{
    QStringList l;
    for (int r = 0; r < d->recordCount(); ++r) l << d->rowValue(r, QStringLiteral("SASE_NO")).toString();
    l.sort();
    return l;
}

// Column order of the vehicle sheet. The importer takes row 1 as the header, so data rows begin in
// row 2 with the same eight positions: the chassis is the second cell, the customer the fourth,
// the tax number the fifth, and the two km limits are the last.
const QStringList kVehicleHeader{"Model", "Şase", "Plaka", "Müşteri", "Vergi", "Bayi", "BasKm", "BitKm"};

} // namespace

// Tests drive the real forms against the database, with ScriptedUiScope answering the dialogs.
// Answers, file names and dialog handlers must be queued before the call that needs them. The
// editor's constructor takes the vehicle-based flag (0 or 1) and a campaign number, with -1 for a
// new campaign. Tests that leave changes unsaved end with cancelAll(), because the editor refuses
// to close while changes are pending.
class TstCampaigns : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private Q_SLOTS:
    // Runs once before the first test: the forms and the SQL helpers work on the data module's
    // connection, so it has to be up before init() loads the rows. cleanupTestCase() takes it down
    // after the last test.
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    void init()
    {
        // Qt Test calls init() before every test function and again for each data row, so changes
        // made by one row, such as the status update in preApproval(), don't reach the next one.
        loadCampaignData();
        setUser(QStringLiteral("Y"), QStringLiteral("A"), 3);
        setCampaignRights(QStringLiteral("Y"), QStringLiteral("T"), QStringLiteral("*"));
        CurrentUser.diger22 = QStringLiteral("Y");
        Neighbours() = NeighbourServices();
    }

    // The screen over group x type x vehicle-based flag, on the editor's own widgets.
    void screenRules_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("detayli");
        QTest::addColumn<QString>("expected");   // packageCode partTab vehiclesTab tax preApproval erpApproval supportRO
        // The digits follow the order given for the "expected" column. For "H vehicle based",
        // 1010110 reads: package code shown, no part tab, vehicles tab shown, no tax number, both
        // approval panels shown, support rates editable. The two Y rows show that the
        // vehicle-based flag alone brings in the vehicles tab and the ERP panel and locks the
        // support rates, while the part tab stays.
        QTest::newRow("S general model based") << "S" << 0 << 0 << "0000000";
        QTest::newRow("S package type") << "S" << 1 << 0 << "1000000";
        QTest::newRow("Y part list, vehicle based") << "Y" << 2 << 1 << "0110011";
        QTest::newRow("Y outside list, model based") << "Y" << 3 << 0 << "0100000";
        QTest::newRow("H vehicle based") << "H" << 1 << 1 << "1010110";
        QTest::newRow("B public") << "B" << 0 << 1 << "0011010";
        QTest::newRow("K agreement") << "K" << 4 << 1 << "0010000";
    }
    void screenRules()
    {
        QFETCH(QString, group);
        QFETCH(int, type);
        QFETCH(int, detayli);
        QFETCH(QString, expected);
        ScriptedUiScope ui;
        TFormKampIEYaz f(detayli ? 1 : 0, -1);
        // QWidget::isVisible() is true only when the parents are shown too, so without show() the
        // digits read from it would be 0 whatever the rules decided.
        f.show();
        f.QKamp->setValue(QStringLiteral("ORG_TIP"), 1);
        f.QKamp->setValue(QStringLiteral("KAMP_TIP"), type);
        f.QKamp->setValue(QStringLiteral("ALT_TIP"), group);
        // Called after the three fields are set, so that the widgets are judged for the final
        // combination and not for a state in between.
        f.applyScreenRules();
        QString got;
        got += f.edPaketKod->isVisible() ? '1' : '0';
        // isTabVisible() tells whether a tab is hidden inside the tab widget, not whether the tab
        // widget itself is on screen. Both are asked, because a tab in a hidden tab widget isn't
        // visible to the user either.
        got += f.tabs->isTabVisible(f.tabs->indexOf(f.tabParca)) && f.tabs->isVisible() ? '1' : '0';
        got += f.tabs->isTabVisible(f.tabs->indexOf(f.tabArac)) && f.tabs->isVisible() ? '1' : '0';
        got += f.edTaxNo->isVisible() ? '1' : '0';
        got += f.pnlOnOnay->isVisible() ? '1' : '0';
        got += f.pnlSapOnay->isVisible() ? '1' : '0';
        // value(0) gives a null pointer when the list is empty, and the cast gives one for another
        // widget class. The check of sup below then counts the field as not read-only instead of
        // crashing.
        auto *sup = qobject_cast<DBEdit *>(f.supportEditors.value(0));
        got += sup && sup->isReadOnly() ? '1' : '0';
        QCOMPARE(got, expected);
        QCOMPARE(f.QKamp->value(QStringLiteral("DETAYLI")).toInt(), detayli);
        // A new campaign already has its number, above 1000, before anything is saved.
        // atomicSave() and walk() rely on this when they take campaignNo() early and look for the
        // rows later.
        QCOMPARE(f.QKamp->value(QStringLiteral("SNO")).toDouble() > 1000, true);
        f.cancelAll();
    }

    // Groups the user may give, the groups that bind one participation, and activation.
    void groupRules()
    {
        setCampaignRights(QStringLiteral("Y"), QStringLiteral("T"), QStringLiteral("SY"));
        ScriptedUiScope ui;
        TFormKampIEYaz f(0, -1);
        // Group S is accepted first so that there's a known value to fall back to. The following H
        // isn't in "SY": setting the field brings the message, and the field returns to S instead
        // of becoming empty.
        f.QKamp->setValue(QStringLiteral("ALT_TIP"), QStringLiteral("S"));
        f.QKamp->setValue(QStringLiteral("ALT_TIP"), QStringLiteral("H"));
        QVERIFY(ui->shown(QStringLiteral("İlgili kampanya grubu yetkiniz yok!, Lütfen sistem yöneticinize başvurunuz!")));
        QCOMPARE(f.QKamp->value(QStringLiteral("ALT_TIP")).toString(), QStringLiteral("S"));
        f.QKamp->setValue(QStringLiteral("ALT_TIP"), QStringLiteral("Y"));
        QCOMPARE(f.QKamp->value(QStringLiteral("ALT_TIP")).toString(), QStringLiteral("Y"));
        setCampaignRights(QStringLiteral("Y"), QStringLiteral("T"), QStringLiteral("*"));
        f.QKamp->setValue(QStringLiteral("ALT_TIP"), QStringLiteral("A"));
        // Picking group A switches KOSUL on by itself; the test never sets that field. This is the
        // rule by which a group limits a vehicle to one participation.
        QCOMPARE(f.QKamp->value(QStringLiteral("KOSUL")).toInt(), 1);
        // A vehicle-based Y campaign without the ERP's approval stays passive.
        f.QKamp->setValue(QStringLiteral("ALT_TIP"), QStringLiteral("H"));
        // Nothing in this test has set ONAY_STATU, so the campaign has no ERP approval when it is
        // activated. The change is refused in the field itself, and STATU is back at 0 after the
        // message.
        f.QKamp->setValue(QStringLiteral("STATU"), 1);
        QVERIFY(ui->shown(QStringLiteral("Sap onayı verilmediğinden dolayı, kampanyayı aktive edemezsiniz!")));
        QCOMPARE(f.QKamp->value(QStringLiteral("STATU")).toInt(), 0);
        f.cancelAll();
    }

    // A group or an activation refused at the keyboard: after the message the box shows again
    // what the campaign keeps.
    void refusedPicksShowWhatIsKept()
    {
        setCampaignRights(QStringLiteral("Y"), QStringLiteral("T"), QStringLiteral("SY"));
        ScriptedUiScope ui;
        TFormKampIEYaz f(0, -1);
        Robot r(&f);
        // Y is within "SY", so this value is accepted and becomes the one the box must return to.
        // It is set through the dataset, and the next check confirms that the box follows the
        // dataset.
        f.QKamp->setValue(QStringLiteral("ALT_TIP"), QStringLiteral("Y"));
        QCOMPARE(r.shown(QStringLiteral("cbALT_TIP")), QStringLiteral("Yedek Parça"));
        r.clickInto(QStringLiteral("cbALT_TIP"));
        r.key(Qt::Key_Down);   // "Satış": not among the user's groups
        // Leaving the box with Tab completes the pick, and the refusal is looked for only after
        // that. A key press alone would leave the focus in the box.
        r.tab();
        QVERIFY(ui->shown(QStringLiteral("İlgili kampanya grubu yetkiniz yok!, Lütfen sistem yöneticinize başvurunuz!")));
        QCOMPARE(f.QKamp->value(QStringLiteral("ALT_TIP")).toString(), QStringLiteral("Y"));
        // The field and the box are checked separately: the dataset can hold Y while the box still
        // displays the refused "Satış", and the user would then believe the pick was taken.
        QCOMPARE(r.shown(QStringLiteral("cbALT_TIP")), QStringLiteral("Yedek Parça"));

        // Rights are widened to "*" because the activation rule is tried on group H, which "SY"
        // would have refused before the check mark came into play.
        setCampaignRights(QStringLiteral("Y"), QStringLiteral("T"), QStringLiteral("*"));
        f.QKamp->setValue(QStringLiteral("ALT_TIP"), QStringLiteral("H"));
        QVERIFY(!r.checked(QStringLiteral("cbSTATU")));
        r.tick(QStringLiteral("cbSTATU"));
        r.tab();
        QVERIFY(ui->shown(QStringLiteral("Sap onayı verilmediğinden dolayı, kampanyayı aktive edemezsiniz!")));
        QCOMPARE(f.QKamp->value(QStringLiteral("STATU")).toInt(), 0);
        QVERIFY(!r.checked(QStringLiteral("cbSTATU")));
        f.cancelAll();
    }

    // Support bands by the number of listed vehicles, unsaved ones included (0 too).
    void supportBands_data()
    {
        // The rows sit on both sides of the band limit: 4 vehicles still give 5 and 5, while the
        // fifth raises ISK_YP to 10 and MER_FAT_ISC to 7. Zero vehicles must fall into the lowest
        // band and not leave the rates empty.
        QTest::addColumn<int>("vehicles");
        QTest::addColumn<double>("iskYp");
        QTest::addColumn<double>("merFatIsc");
        QTest::newRow("0 vehicles") << 0 << 5.0 << 5.0;
        QTest::newRow("4 vehicles") << 4 << 5.0 << 5.0;
        QTest::newRow("5 vehicles") << 5 << 10.0 << 7.0;
    }
    void supportBands()
    {
        QFETCH(int, vehicles);
        ScriptedUiScope ui;
        TFormKampIEYaz f(1, -1);
        f.QKamp->setValue(QStringLiteral("ORG_TIP"), 1);
        f.QKamp->setValue(QStringLiteral("ALT_TIP"), QStringLiteral("Y"));
        // The rows are posted to the dataset but not saved, so the count has to come from the list
        // in memory; a count in the database would find 0 for this new campaign. The generated
        // names run from TSTK01 to TSTK05, the chassis that have a vehicle card.
        for (int i = 1; i <= vehicles; ++i) {
            f.QArac->append();
            f.QArac->setValue(QStringLiteral("SASE_NO"), QStringLiteral("TSTK0%1").arg(i));
            f.QArac->post();
        }
        f.calculateSupport();
        QTEST(f.QKamp->value(QStringLiteral("ISK_YP")).toDouble(), "iskYp");
        QTEST(f.QKamp->value(QStringLiteral("MER_FAT_ISC")).toDouble(), "merFatIsc");
        // Active campaigns are refused.
        f.QKamp->setValue(QStringLiteral("ONAY_STATU"), 30);
        // The approval status was raised to 30 just before, since an activation without the ERP's
        // approval is refused, as groupRules() shows. With the campaign approved and active,
        // calculateSupport() answers with a message instead of new rates.
        f.QKamp->setValue(QStringLiteral("STATU"), 1);
        f.calculateSupport();
        QVERIFY(ui->shown(QStringLiteral("Sap onaya gönderilmemiş Filo destek için iskonto belirleyebilirsiniz!")));
        f.cancelAll();
    }

    // The ERP request's checks in their order, then the request itself.
    void erpRequest_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("onOnay");
        QTest::addColumn<double>("merFatYp");
        QTest::addColumn<int>("onay");
        QTest::addColumn<QString>("paketKod");
        QTest::addColumn<QString>("perKod");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result");
        // Each refused row passes the checks that come earlier and stops at one of them; "result"
        // is the ONAY_STATU left afterwards. The personnel code row, for example, has support 5 so
        // that it gets past the support check and fails on "AB12". The gift row with "NONE" has
        // its pre-approval (30) but finds no package, so there is no cost. Accepted requests move
        // from 0 to 10.
        QTest::newRow("gift without pre-approval") << "H" << 10 << 0.0 << 0 << "TSTHB" << "7" << "Hediye bakım için ön onay istenmektedir!" << 0;
        QTest::newRow("service group") << "S" << 0 << 0.0 << 0 << "" << "7" << "Yalnız Hediye bakım/Filo/Kamu destek için sap onay istenmektedir!" << 0;
        QTest::newRow("Y without support") << "Y" << 0 << 0.0 << 0 << "" << "7" << "Destek oranı belirlenmemiş, sap onaya gönderemezsiniz!" << 0;
        QTest::newRow("already sent, No") << "Y" << 0 << 5.0 << 10 << "" << "7" << "Talep, Yönetici Onaya gönderilmiş!, Tekrar göndermek istiyor musunuz?" << 10;
        QTest::newRow("concluded, No") << "B" << 0 << 0.0 << 40 << "" << "7" << "Yönetici Onaya Sonuçlanmış!, Tekrar Onaya göndermek istiyor musunuz?" << 40;
        QTest::newRow("gift without packages") << "H" << 30 << 0.0 << 0 << "NONE" << "7" << "Hediye bakım için maliyet olmadan onay isteyemezsiniz!" << 0;
        QTest::newRow("non-numeric personnel code") << "Y" << 0 << 5.0 << 0 << "" << "AB12" << "Kullanıcının personel kodu tanımlı değil, sap onaya gönderemezsiniz!" << 0;
        QTest::newRow("gift request") << "H" << 30 << 0.0 << 0 << "TSTHB" << "7" << "" << 10;
        QTest::newRow("public request") << "B" << 0 << 0.0 << 0 << "" << "7" << "" << 10;
    }
    void erpRequest()
    {
        QFETCH(QString, group);
        QFETCH(int, onOnay);
        QFETCH(double, merFatYp);
        QFETCH(int, onay);
        QFETCH(QString, paketKod);
        QFETCH(QString, perKod);
        QFETCH(QString, message);
        QFETCH(int, result);
        // Replaces the code set by init(), and does so before the editor is opened.
        CurrentUser.per_kod = perKod;
        ScriptedUiScope ui;
        TFormKampIEYaz f(1, -1);
        f.QKamp->setValue(QStringLiteral("ORG_TIP"), 1);
        f.QKamp->setValue(QStringLiteral("ALT_TIP"), group);
        f.QKamp->setValue(QStringLiteral("ON_ONAY_STATU"), onOnay);
        f.QKamp->setValue(QStringLiteral("MER_FAT_YP"), merFatYp);
        f.QKamp->setValue(QStringLiteral("ONAY_STATU"), onay);
        f.QKamp->setValue(QStringLiteral("PAKET_KOD"), paketKod);
        // Two approved vehicles are listed because the gift request's cost depends on their
        // number: the packages total 156.006 for one vehicle, which makes 312.012 for two and is
        // stored as 312.01.
        for (const char *c : {"TSTK01", "TSTK02"}) {
            f.QArac->append();
            f.QArac->setValue(QStringLiteral("SASE_NO"), QLatin1String(c));
            f.QArac->setValue(QStringLiteral("ONAY"), 1);
            f.QArac->post();
        }
        // Only the rows that start with a status other than 0 bring up the question about sending
        // again. Answering No must leave that status as it was, so 10 stays 10 and 40 stays 40.
        if (onay) ui->answer(Answer::No);
        f.requestErpApproval();
        if (!message.isEmpty()) QVERIFY2(ui->shown(message), qPrintable(ui->texts().join(QStringLiteral(" | "))));
        QCOMPARE(f.QKamp->value(QStringLiteral("ONAY_STATU")).toInt(), result);
        if (message.isEmpty()) {
            // The request stores the personnel code as a number, "7" as 7, which is why a code
            // such as "AB12" is turned down before anything is written.
            QCOMPARE(f.QKamp->value(QStringLiteral("ONAY_TALEP_PER")).toInt(), 7);
            // Packages "TSTHB-1" and "TSTHB-2": (120.006 + 36) x 2 vehicles, half up.
            if (group == QLatin1String("H")) QCOMPARE(f.QKamp->value(QStringLiteral("ONAY_MALIYET")).toDouble(), 312.01);
        }
        f.cancelAll();
    }

    // Pre-approval of gift maintenance: who may move which status where.
    void preApproval_data()
    {
        QTest::addColumn<QString>("d18");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("to");
        // A request is possible from 0 and 40 but changes nothing at 10. Approval leads to 30 from
        // 10 or 40, and needs the right "A". Rejection leads from 20 to 40, and a campaign already
        // at 40 stays there. Where "from" equals "to", the row proves that the move was ignored.
        QTest::newRow("request from draft") << "Y" << 0 << "request" << 10;
        QTest::newRow("request again after refusal") << "Y" << 40 << "request" << 10;
        QTest::newRow("no request while waiting") << "Y" << 10 << "request" << 10;
        QTest::newRow("approve") << "A" << 10 << "approve" << 30;
        QTest::newRow("approve from refused") << "A" << 40 << "approve" << 30;
        QTest::newRow("approve needs A") << "Y" << 10 << "approve" << 10;
        QTest::newRow("reject") << "A" << 20 << "reject" << 40;
        QTest::newRow("no reject of refused") << "A" << 40 << "reject" << 40;
    }
    void preApproval()
    {
        QFETCH(QString, d18);
        QFETCH(int, from);
        QFETCH(QString, action);
        QFETCH(int, to);
        // The starting status is written to the stored campaign before the editor opens, because
        // the editor loads it in its constructor. Campaign 9205 is the one in group H, the gift
        // group, with no ERP request behind it.
        upload().exec(QStringLiteral("UPDATE MKAMPIE SET ON_ONAY_STATU = :S, ON_ONAY_PER = 3 WHERE SNO = 9205"), {{"S", from}});
        setCampaignRights(d18, QStringLiteral("T"), QStringLiteral("*"));
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        TFormKampIEYaz f(1, 9205);
        if (action == QLatin1String("request")) f.preApprovalRequest();
        else if (action == QLatin1String("approve")) f.preApprovalApprove();
        else f.preApprovalReject();
        QCOMPARE(f.QKamp->value(QStringLiteral("ON_ONAY_STATU")).toInt(), to);
        // The approve button has to agree with the method: it's enabled for a user with "A" as
        // long as the status isn't 30. After "approve" it is off, while after "reject" (40) it
        // stays on, as a refused campaign may still be approved.
        QCOMPARE(f.btnOnOnayla->isEnabled(), d18 == QLatin1String("A") && f.QKamp->value(QStringLiteral("ON_ONAY_STATU")).toInt() != 30);
        f.cancelAll();
        // A campaign not yet saved is not sent.
        TFormKampIEYaz n(1, -1);
        // A new campaign has no stored row yet, so the request must stop with the message and not
        // send a number that the database doesn't know.
        n.preApprovalRequest();
        QVERIFY(ui->shown(QStringLiteral("Lütfen taslak olarak kaydettikten sonra onaya gönderiniz!")));
        n.cancelAll();
    }

    // A failing third list stores nothing and keeps every cache; the close guard covers the
    // lists; a second save after the fault stores everything once.
    void atomicSave()
    {
        // The trigger makes every insert into the planned packages table raise an error, which
        // breaks the save after other lists may have been written. It has to be dropped before the
        // test ends, since loadCampaignData() inserts into the same table before the next test and
        // would fail on it.
        upload().execScript(QStringLiteral(
            "CREATE OR REPLACE FUNCTION TST_FAIL() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'deneme hatası'; END $$;"
            "CREATE TRIGGER TST_FAIL_BAKIM BEFORE INSERT ON MKAMPIEBAKIM FOR EACH ROW EXECUTE FUNCTION TST_FAIL();"));
        ScriptedUiScope ui;
        TFormKampIEYaz f(1, -1);
        // The number is kept from before the save so that the counts below look for exactly this
        // campaign, both after the failed save and after the good one.
        const double no = f.campaignNo();
        f.QKamp->setValue(QStringLiteral("ADI"), QStringLiteral("TEST ATOMİK"));
        f.QKamp->setValue(QStringLiteral("ORG_TIP"), 1);
        f.QKamp->setValue(QStringLiteral("ALT_TIP"), QStringLiteral("S"));
        f.QArac->append();
        f.QArac->setValue(QStringLiteral("SASE_NO"), QStringLiteral("TSTK03"));
        f.QArac->post();
        // Type 2 is the part-list type, so the campaign can hold parts next to its vehicle and its
        // planned package. With a row in each list, the save has something to write to all four
        // tables.
        f.QKamp->setValue(QStringLiteral("KAMP_TIP"), 2);
        f.QParca->append();
        f.QParca->setValue(QStringLiteral("TEXT1"), QStringLiteral("TSTK-P1"));
        f.QParca->post();
        f.newPackageRow();
        f.QBakim->setValue(QStringLiteral("BAKIM_KM"), 5000.0);
        f.QBakim->post();
        QVERIFY(!f.save());
        QVERIFY(ui->lastText().startsWith(QStringLiteral("Hata:")));
        // The three counts prove the rollback: the campaign, its vehicle and its part must be gone
        // although only the package insert failed. In PARAMLIST, shared with other data, KEY3
        // '_SRV_KAMP' marks campaign parts and KEY2 holds the campaign number.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MKAMPIE WHERE SNO = :N"), {{"N", no}}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MKAMPIEAY WHERE SNO = :N"), {{"N", no}}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM PARAMLIST WHERE KEY3 = '_SRV_KAMP' AND KEY2 = :N"), {{"N", int(no)}}), 0);
        // The datasets must still regard their rows as unsaved. If one cleared its cache before
        // the commit, the second save would skip its rows and the campaign would be stored
        // incomplete.
        QVERIFY(f.QKamp->updatesPending() && f.QArac->updatesPending() && f.QParca->updatesPending() && f.QBakim->updatesPending());
        // Closing now is refused: the lists hold changes.
        f.reject();
        QVERIFY(ui->shown(QStringLiteral("Saklayın yada iptal edin!")));
        // With the cause removed, the same editor saves again without any re-entry. The counts of
        // exactly 1 show that the rows kept from the first attempt are written once and not twice.
        upload().execScript(QStringLiteral("DROP TRIGGER TST_FAIL_BAKIM ON MKAMPIEBAKIM;"));
        QVERIFY(f.save());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MKAMPIEBAKIM WHERE SNO = :N"), {{"N", no}}), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MKAMPIEAY WHERE SNO = :N"), {{"N", no}}), 1);
        // The first part of a campaign gets KEY1 = 1, also after a failed attempt, so the failure
        // didn't use up a number.
        QCOMPARE(value(QStringLiteral("SELECT KEY1 FROM PARAMLIST WHERE KEY3 = '_SRV_KAMP' AND KEY2 = :N"), {{"N", int(no)}}).toInt(), 1);
        QCOMPARE(value(QStringLiteral("SELECT INS_USER FROM MKAMPIE WHERE SNO = :N"), {{"N", no}}).toString(), CurrentUser.login);
    }

    // Vehicle imports from .xls: the whole sheet checked first, re-imports update, unknown
    // chassis listed.
    void importVehicles_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("chassis");
        QTest::addColumn<QString>("message");
        QTest::newRow("header only") << QList<QStringList>{kVehicleHeader} << QStringList{"TSTK01", "TSTK02"}
                                     << "Aktarım tamamlandı";
        // Campaign 9202 starts with TSTK01 and TSTK02. The sheet updates TSTK02 instead of adding
        // it twice, adds TSTK03, and leaves out TSTK99, which has no vehicle card, so three
        // vehicles remain.
        QTest::newRow("a re-imported vehicle, an unknown one")
            << QList<QStringList>{kVehicleHeader, {"", "TSTK02", "", "YENİ MÜŞTERİ", "1234567890", "BAYI1", "100", "x"},
                                  {"", "TSTK03", "06 YENİ 03", "", "", "", "", ""}, {"", "TSTK99", "", "", "", "", "", ""}}
            << QStringList{"TSTK01", "TSTK02", "TSTK03"} << "Aktarım tamamlandı";
        // The message counts sheet rows with the header as row 1, so the fourth vehicle is row 5.
        // Its tax number has 5 digits instead of 10 or 11. The rows before it are valid, yet none
        // may be added, because the sheet is checked as a whole first.
        QTest::newRow("a bad tax number in row 5")
            << QList<QStringList>{kVehicleHeader, {"", "TSTK03", "", "", "", "", "", ""}, {"", "TSTK04", "", "", "", "", "", ""},
                                  {"", "TSTK05", "", "", "", "", "", ""}, {"", "TSTK02", "", "", "12345", "", "", ""}}
            << QStringList{"TSTK01", "TSTK02"} << "Satır 5: Vergi/Kimlik No 10/11 hane olmalıdır!";
    }
    void importVehicles()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, chassis);
        QFETCH(QString, message);
        const QString file = tmp.filePath(QStringLiteral("araclar.xls"));
        QVERIFY(writeXls(file, rows));
        ScriptedUiScope ui;
        ui->answer(Answer::Yes).fileName(file);
        bool board = false;
        // The handler stands for the board that lists skipped rows. The flag records whether it
        // appeared at all, since it must stay away when nothing was skipped.
        ui->onDialog(QStringLiteral("TFormMesajGoster"), [&](QDialog *d) {
            board = true;
            return int(QDialog::Accepted);
        });
        TFormKampIEYaz f(1, 9202);
        f.importVehicles();
        QVERIFY2(ui->shown(message), qPrintable(ui->texts().join(QStringLiteral(" | "))));
        QCOMPARE(chassisList(f.QArac), chassis);
        // The row count picks out the second data row: a header and three vehicles make 4, while
        // the other sheets have 1 and 5 rows. A new data row with 4 sheet rows would run into
        // these checks too.
        if (rows.size() == 4) {
            QVERIFY(board);
            QVERIFY(f.QArac->locate(QStringLiteral("SASE_NO"), QStringLiteral("TSTK02")));
            QCOMPARE(f.QArac->value(QStringLiteral("FIRMA_ADI")).toString(), QStringLiteral("YENİ MÜŞTERİ"));
            // The text "100" becomes the number 100, while "x" in the last column leaves BITKM
            // null. It must not turn into 0, which would read as a real km limit.
            QCOMPARE(f.QArac->value(QStringLiteral("BASKM")).toDouble(), 100.0);
            QVERIFY(f.QArac->field(QStringLiteral("BITKM")).isNull());
            QVERIFY(f.QArac->locate(QStringLiteral("SASE_NO"), QStringLiteral("TSTK03")));
            // The plate comes from the sheet and replaces "34 K 03" of the vehicle card, whereas
            // the empty model cell is filled from the card's model code, TSTKCAR, which belongs to
            // TSTKANA.
            QCOMPARE(f.QArac->value(QStringLiteral("PLAKA")).toString(), QStringLiteral("06 YENİ 03"));
            QCOMPARE(f.QArac->value(QStringLiteral("MODEL")).toString(), QStringLiteral("TSTKANA"));
        } else {
            QVERIFY(!board);
        }
        // A refused sheet must leave the list without pending changes; otherwise a later save
        // would store part of it.
        if (message.startsWith(QLatin1String("Satır"))) QVERIFY(!f.QArac->updatesPending());
        f.cancelAll();
    }

    // Part-list imports: "abc" is not defined, an empty price is 0, codes already listed and
    // unknown codes are skipped; KEY1 continues after the largest.
    void importParts()
    {
        const QString file = tmp.filePath(QStringLiteral("parcalar.xls"));
        // Of the four parts only TSTK-P3 can be added: TSTK-P2 has a price that isn't a number,
        // TSTK-P1 is already listed, and TSTK-YOK has no stock card. The list therefore grows from
        // 1 to 2 rows.
        QVERIFY(writeXls(file, {{"Kod", "Ad", "Fiyat", "İsk", "Destek"},
                                {"TSTK-P2", "İKİ", "abc", "", ""},
                                {"TSTK-P3", "ÜÇ", "", "10", "5"},
                                {"TSTK-P1", "VAR", "1", "", ""},
                                {"TSTK-YOK", "YOK", "1", "", ""}}));
        // The fixture stores campaign 9201 as type 0. It becomes a part-list campaign here, before
        // the editor loads it.
        upload().exec(QStringLiteral("UPDATE MKAMPIE SET KAMP_TIP = 2 WHERE SNO = 9201"));
        ScriptedUiScope ui;
        ui->answer(Answer::Yes).fileName(file);
        QString boardText;
        ui->onDialog(QStringLiteral("TFormMesajGoster"), [&](QDialog *d) {
            // The text is read inside the handler because the dialog exists only while it is being
            // shown; the checks on it follow after the import.
            if (auto *m = d->findChild<QPlainTextEdit *>()) boardText = m->toPlainText();
            return int(QDialog::Accepted);
        });
        TFormKampIEYaz f(0, 9201);
        f.importParts();
        QVERIFY(ui->shown(QStringLiteral("Aktarım tamamlandı")));
        QCOMPARE(f.QParca->recordCount(), 2);
        QVERIFY(f.QParca->locate(QStringLiteral("TEXT1"), QStringLiteral("TSTK-P3")));
        QCOMPARE(f.QParca->value(QStringLiteral("NUM1")).toDouble(), 0.0);
        QCOMPARE(f.QParca->value(QStringLiteral("NUM2")).toDouble(), 10.0);
        // TSTK-P1 holds KEY1 = 1 from the fixture, so the new part gets 2. Skipped lines use up no
        // number, although TSTK-P2 came first in the sheet.
        QCOMPARE(f.QParca->value(QStringLiteral("KEY1")).toInt(), 2);
        QVERIFY(boardText.contains(QStringLiteral("TSTK-P2")));
        QVERIFY(boardText.contains(QStringLiteral("TSTK-YOK")));
        QVERIFY(!boardText.contains(QStringLiteral("TSTK-P3")));
        f.cancelAll();
    }

    // Planned packages: the amount without VAT half up, an empty km stays empty, used rows and
    // the vehicle deletion rules.
    void plannedPackages()
    {
        ScriptedUiScope ui;
        TFormKampIEYaz f(1, 9202);
        // A new planned package belongs to the vehicle the cursor is on, so the row is chosen
        // first. The later check of SASE_NO and the vehicle deletion rely on the same position.
        f.QArac->locate(QStringLiteral("SASE_NO"), QStringLiteral("TSTK02"));
        f.newPackageRow();
        ui->onDialog(QStringLiteral("FormIPaketBak"), [](QDialog *d) {
            auto *l = qobject_cast<TFormIPaketBak *>(d);
            l->QPaketler->locate(QStringLiteral("IPNO"), 9301.0);
            l->btnSelect->click();
            return d->result();
        });
        f.pickPackageForRow();
        QCOMPARE(f.QBakim->value(QStringLiteral("BAKIM_KM")).toDouble(), 10000.0);
        // Parts and labour are added first and the sum is rounded once: 40.0025 + 60.0025 =
        // 100.005, half up 100.01. Rounding the two amounts separately would give 40.00 + 60.00 =
        // 100.00.
        QCOMPARE(f.QBakim->value(QStringLiteral("ODE_TUTAR")).toDouble(), 100.01);
        QCOMPARE(f.QBakim->value(QStringLiteral("SASE_NO")).toString(), QStringLiteral("TSTK02"));
        // A package without km leaves the km empty (the row waits for it).
        f.newPackageRow();
        ui->onDialog(QStringLiteral("FormIPaketBak"), [](QDialog *d) {
            auto *l = qobject_cast<TFormIPaketBak *>(d);
            l->QPaketler->locate(QStringLiteral("IPNO"), 9302.0);
            l->btnSelect->click();
            return d->result();
        });
        f.pickPackageForRow();
        // Package 9302 has no km, so the field must stay null. The row can't be posted in that
        // state: the error is shown, the row remains in edit mode, and the chosen package number
        // is kept for the user to complete.
        QVERIFY(f.QBakim->field(QStringLiteral("BAKIM_KM")).isNull());
        QVERIFY(f.QBakim->isEditing());
        QVERIFY(ui->lastText().startsWith(QStringLiteral("Hata:")));
        QCOMPARE(f.QBakim->value(QStringLiteral("PAKET_NO")).toDouble(), 9302.0);
        // Gives up the unfinished row, so that the deletion that follows deals with the one posted
        // package of TSTK02.
        f.QBakim->cancel();
        // Deleting the vehicle takes its planned packages along.
        ui->answer(Answer::Yes);
        f.deleteVehicle();
        QCOMPARE(chassisList(f.QArac), QStringList{"TSTK01"});
        QCOMPARE(f.QBakim->recordCount(), 0);
        f.cancelAll();
        // A used planned package is kept, and so is its vehicle; sent campaigns keep vehicles.
        upload().exec(QStringLiteral("UPDATE MKAMPIEBAKIM SET YAP_STATU = 1 WHERE SNO = 9201"));
        // Opened after the update so that the editor loads the package as already used. The status
        // 20 set further down exists only in this editor and goes away with cancelAll().
        TFormKampIEYaz g(0, 9201);
        g.deletePackageRow();
        QVERIFY(ui->shown(QStringLiteral("Bakım paket uygulaması yapılmış, silinemez!")));
        QCOMPARE(g.QBakim->recordCount(), 1);
        g.QKamp->edit();
        g.QKamp->setValue(QStringLiteral("ONAY_STATU"), 20);
        g.deleteVehicle();
        QVERIFY(ui->shown(QStringLiteral("Sap onaya gönderilmiş!, değişiklik yapılamaz.")));
        g.cancelAll();
    }

    // A fleet campaign made from its list: vehicles by the picker stand-in and by import,
    // saved, reopened.
    void walk()
    {
        Neighbours().pickVehicle = [](int mode, int returnChassis, double) {
            return mode == 1 && returnChassis == 1 ? QStringLiteral("TSTK04") : QString();
        };
        const QString file = tmp.filePath(QStringLiteral("walk.xls"));
        QVERIFY(writeXls(file, {kVehicleHeader, {"", "TSTK05", "", "FİLO A.Ş.", "12345678901", "", "", ""}}));
        ScriptedUiScope ui;
        double made = 0;
        // The handlers are nested in the order in which the dialogs open. The editor's handler is
        // registered before btnNew is clicked, because that click doesn't return until the editor
        // is closed again.
        ui->onDialog(QStringLiteral("FormKampIEBak"), [&](QDialog *d) {
            auto *l = qobject_cast<TFormKampIEBak *>(d);
            d->show();
            l->chkAktif->setChecked(false);
            ui->onDialog(QStringLiteral("FormKampIEYaz"), [&](QDialog *e) {
                auto *f = qobject_cast<TFormKampIEYaz *>(e);
                e->show();
                made = f->campaignNo();
                f->QKamp->setValue(QStringLiteral("ADI"), QStringLiteral("TEST FİLO"));
                f->QKamp->setValue(QStringLiteral("ORG_TIP"), 1);
                f->QKamp->setValue(QStringLiteral("ALT_TIP"), QStringLiteral("Y"));
                f->btnAracEkle->click();
                // Queued right before the click that uses them, after the picker has added TSTK04,
                // so that the answer and the file name go to the Excel import.
                ui->answer(Answer::Yes).fileName(file);
                f->btnAracExcel->click();
                if (ScreenshotsWanted()) SaveScreenshot(e, QStringLiteral("campaign_editor.png"));
                f->btnSakla->click();
                return e->result();
            });
            l->btnNew->click();
            if (ScreenshotsWanted()) SaveScreenshot(d, QStringLiteral("campaign_list.png"));
            l->reject();
            return int(QDialog::Rejected);
        });
        // The list returns the chosen campaign's number, and -1 when it is closed without a
        // choice, as the handler does with reject().
        QCOMPARE(ShowServiceCampaignList(0, 1), -1.0);
        QVERIFY(made > 1000);
        QCOMPARE(value(QStringLiteral("SELECT DETAYLI FROM MKAMPIE WHERE SNO = :N"), {{"N", made}}).toInt(), 1);
        QCOMPARE(value(QStringLiteral("SELECT string_agg(SASE_NO, ',' ORDER BY SASE_NO) FROM MKAMPIEAY WHERE SNO = :N"), {{"N", made}})
                     .toString(),
                 QStringLiteral("TSTK04,TSTK05"));
        // Reopened: the vehicles are there and the band rates were taken (2 vehicles).
        ui->onDialog(QStringLiteral("FormKampIEYaz"), [&](QDialog *e) {
            auto *f = qobject_cast<TFormKampIEYaz *>(e);
            // QCOMPARE contains a plain "return;" for the failing case, which doesn't compile in a
            // handler that returns int. The small void lambda takes that return, and the handler
            // still goes on to close the dialog.
            [&] { QCOMPARE(f->QArac->recordCount(), 2); }();
            [&] { QCOMPARE(f->QKamp->value(QStringLiteral("MER_FAT_YP")).toDouble(), 2.0); }();
            f->btnVazgec->click();
            return e->result();
        });
        ShowServiceCampaign(1, made);
        // Everything queued in the scope must have been used; a remainder would mean that a
        // question or a dialog the walk counts on never came up.
        QVERIFY(ui->drained());
    }

    // The list: bound groups, kinds, rights, deletes of used campaigns.
    void list()
    {
        ScriptedUiScope ui;
        // The bracket and the quote are there on purpose: the group letters go into the list's
        // query as values, so odd characters must neither break it nor widen the result beyond
        // group S.
        setCampaignRights(QStringLiteral("Y"), QStringLiteral("T"), QStringLiteral("S]'"));
        {
            TFormKampIEBak l(0, 0);
            l.chkAktif->setChecked(false);
            // Without this check the loop below would also pass on an empty list and prove nothing
            // about the filter.
            QVERIFY(l.QKampanya->recordCount() > 0);
            for (int r = 0; r < l.QKampanya->recordCount(); ++r)
                QCOMPARE(l.QKampanya->rowValue(r, QStringLiteral("ALT_TIP")).toString(), QStringLiteral("S"));
        }
        // With "F" the list of kind 0 doesn't open at all and returns -1, while the list of kind 2
        // still allows editing. The right is thus judged per kind, not once for the screen.
        setCampaignRights(QStringLiteral("Y"), QStringLiteral("F"), QStringLiteral("*"));
        QCOMPARE(ShowServiceCampaignList(0, 0), -1.0);
        QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
        {
            TFormKampIEBak l(0, 2);   // "F" may edit the public kind in the list
            QVERIFY(l.editAllowed());
        }
        setCampaignRights(QStringLiteral("Y"), QStringLiteral("T"), QStringLiteral("*"));
        {
            // The search boxes locate by part of the number and of the name, ignoring case.
            TFormKampIEBak l(0, 0);
            l.chkAktif->setChecked(false);
            l.edKampNo->setText(QStringLiteral("920"));
            // Several test numbers contain "920", so the expected 9203 also depends on the order
            // in which the list's rows are searched. A change of the list's sorting can break this
            // check without any error in the search.
            QTest::keyClick(l.edKampNo, Qt::Key_Return);
            QCOMPARE(l.currentNo(), 9203.0);
            l.edKampAdi->setText(QStringLiteral("test s"));
            // "test s" has to find "TEST SERVİS", campaign 9201, which proves that the case is
            // ignored and that the search moves on from the row found before.
            QTest::keyClick(l.edKampAdi, Qt::Key_Return);
            QCOMPARE(l.currentNo(), 9201.0);
        }
        {
            TFormKampIEBak l(1, -1);
            QVERIFY(!l.btnNew->isEnabled());
            QCOMPARE(l.windowTitle(), QStringLiteral("Servis Kampanyası"));
        }
        // Deletes: refused while sent to the ERP or used by work orders; else all four tables.
        QCOMPARE(DeleteCampaign(9204), false);
        // Campaign 9204 has ONAY_STATU 10, so it counts as sent. Campaign 9203 was never sent, but
        // the work order IE1 refers to it. The count of 2 below confirms that both refusals left
        // the rows alone.
        QVERIFY(ui->shown(QStringLiteral("Kampanya sap onayına gönderilmiş, silinemez!")));
        QCOMPARE(DeleteCampaign(9203), false);
        QVERIFY(ui->shown(QStringLiteral("Kampanya iş emirlerinde kullanılmış, silinemez!")));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM MKAMPIE WHERE SNO IN (9203, 9204)")), 2);
        // The fixture gives 9201 a row in each of the four tables, so the deletion has something
        // to remove everywhere. Counts can't be negative, so a sum of 0 means that each table is
        // empty for this campaign.
        QVERIFY(DeleteCampaign(9201));
        QCOMPARE(count(QStringLiteral("SELECT (SELECT count(*) FROM MKAMPIE WHERE SNO = 9201) + (SELECT count(*) FROM MKAMPIEAY "
                                      "WHERE SNO = 9201) + (SELECT count(*) FROM MKAMPIEBAKIM WHERE SNO = 9201) + (SELECT count(*) "
                                      "FROM PARAMLIST WHERE KEY3 = '_SRV_KAMP' AND KEY2 = 9201)")),
                 0);
    }

    // Fleet period names.
    void fleetPeriods_data()
    {
        // "ay" is the month number, with 0 for a whole year. The month before January 2024 is
        // 2023/12, so the year must change with it. A month that isn't valid, such as 13, falls
        // back to the yearly periods instead of producing "2024/13".
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("p1");
        QTest::addColumn<QString>("p2");
        QTest::addColumn<int>("ay");
        QTest::newRow("yearly") << "2024" << "Yıllık" << "2024" << "2023" << 0;
        QTest::newRow("January") << "2024" << "1" << "2024/1" << "2023/12" << 1;
        QTest::newRow("July") << "2024" << "7" << "2024/7" << "2024/6" << 7;
        QTest::newRow("unknown month") << "2024" << "13" << "2024" << "2023" << 0;
    }
    void fleetPeriods()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        const FleetPeriods p = FleetPeriodNames(year, month);
        QTEST(p.period1, "p1");
        QTEST(p.period2, "p2");
        QTEST(p.month, "ay");
    }

    // One fleet customer: TSTK01 in the fleet since 2025, TSTK02 only since March 2026. The
    // period before (2025) counts TSTK01 alone, its vehicles and its orders alike; genuine
    // parts are the imported ('I') and unmarked new ('O') ones, not the local ('Y').
    void fleetPeriodsCountMembersOnly()
    {
        // For 2026 the orders add up to 200 + 300 = 500, and the genuine parts to 2 x 10 for
        // TSTK-P1 plus 20 less 50% for TSTK-P3, which is 30; the local TSTK-P2 is left out. Order
        // F25-2 is the trap: it has large amounts and a 999 part, but TSTK02 joined only later, so
        // 2025 must show 100 in total and 0 genuine parts.
        upload().execScript(QStringLiteral(R"SQL(
INSERT INTO MKAMPIE (SNO, ADI, ORG_TIP, ALT_TIP, KAMP_TIP, STATU, DETAYLI, ONAY_STATU)
    VALUES (9206, 'TEST FİLO BAKIM', 1, 'K', 4, 1, 1, 0);
INSERT INTO MKAMPIEAY (SNO, SASE_NO, ONAY, FIRMA_ADI, BASTRH) VALUES
    (9206, 'TSTK01', 1, 'TEST FİLO A.Ş.', '2025-01-01'), (9206, 'TSTK02', 1, 'TEST FİLO A.Ş.', '2026-03-01');
UPDATE STOK SET ORJ = 'I' WHERE STOK_KOD_NO = 'TSTK-P1';
UPDATE STOK SET ORJ = 'Y' WHERE STOK_KOD_NO = 'TSTK-P2';
UPDATE STOK SET ORJ = 'O' WHERE STOK_KOD_NO = 'TSTK-P3';
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, SASI_NO, ARAC_GIRIS_TRH, TOP_TUTAR, PAR_TOP_TUTAR, IS_TOP_TUTAR) VALUES
    ('TSTK', 'F25-1', 'TSTK01', '2025-06-10', 100, 60, 40),
    ('TSTK', 'F25-2', 'TSTK02', '2025-08-10', 1000, 600, 400),
    ('TSTK', 'F26-1', 'TSTK01', '2026-04-10', 200, 120, 80),
    ('TSTK', 'F26-2', 'TSTK02', '2026-05-10', 300, 180, 120);
INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, STOK_MIKTAR, STOK_FIYATI, ISK_ORAN) VALUES
    ('TSTK', 'F26-1', 1, 'TSTK-P1', 2, 10, 0), ('TSTK', 'F26-1', 2, 'TSTK-P2', 1, 50, 0),
    ('TSTK', 'F26-1', 3, 'TSTK-P3', 1, 20, 50), ('TSTK', 'F25-2', 1, 'TSTK-P1', 1, 999, 0);
)SQL"));
        // Restricts the report to the test customer, so that agreements of other customers in the
        // database can't change the expected values.
        const auto row = [](const QString &sql) {
            return value(sql + QStringLiteral(" WHERE MUSTERI_ADI = 'TEST FİLO A.Ş.'")).toString();
        };
        // Joining the columns into one string compares them in a single step. concat_ws leaves out
        // nulls, so a column that comes back null instead of 0 shortens the string and fails the
        // test. The second argument 0 asks for the whole year.
        QCOMPARE(row(QStringLiteral("SELECT concat_ws('|', ARAC_ADET_1, ISEMRI_ADET_1, TOPLAM_TUTAR_1, YP_ORJ_TOPLAM_1, YENI_GIREN,"
                                    " ARAC_ADET_2, ISEMRI_ADET_2, TOPLAM_TUTAR_2, YP_TOPLAM_2, ISC_TOPLAM_2, YP_ORJ_TOPLAM_2)"
                                    " FROM SP_GET_FILOCIRORAPOR(2026, 0)")),
                 QStringLiteral("2|2|500|30|1|1|1|100|60|40|0"));
        // Per chassis: TSTK02 has nothing in 2025, when it was not yet in the fleet.
        QCOMPARE(row(QStringLiteral("SELECT string_agg(concat_ws('|', SASE_NO, ISEMRI_ADET_1, ISEMRI_ADET_2, TOPLAM_TUTAR_2), ';'"
                                    " ORDER BY SASE_NO) FROM SP_GET_FILOCIRORAPOR_SASEBAZLI(2026, 0)")),
                 QStringLiteral("TSTK01|1|1|100;TSTK02|1|0|0"));
    }

    // The report on the demo's maintenance agreement, both exports read back by openpyxl.
    void fleetReport()
    {
        ScriptedUiScope ui;
        TFormFiloRapor f;
        f.cxYil->setCurrentText(QStringLiteral("2026"));
        f.cxAy->setCurrentIndex(0);
        // The chassis page is selected on purpose before listing, so that the next check proves
        // that btnListClick() returns to the customer page.
        f.cxPageControl1->setCurrentWidget(f.gridSase);
        f.btnListClick();
        QCOMPARE(f.cxPageControl1->currentWidget(), f.tabMusteri);
        QCOMPARE(f.cxGrid1DBTableView1->bands().value(1).caption, QStringLiteral("2026"));
        QCOMPARE(f.gridSase->bands().value(2).caption, QStringLiteral("2025"));
        QVERIFY(f.Query1->locate(QStringLiteral("MUSTERI_ADI"), QStringLiteral("ULUDAĞ LOJİSTİK A.Ş.")));
        QCOMPARE(f.Query1->value(QStringLiteral("ARAC_ADET_1")).toInt(), 6);
        // The customer had five vehicles in 2025 and six in 2026, so the difference must match the
        // one new vehicle that YENI_GIREN reports.
        QCOMPARE(f.Query1->value(QStringLiteral("ARAC_ADET_2")).toInt(), 5);   // one entered in 2026
        QCOMPARE(f.Query1->value(QStringLiteral("YENI_GIREN")).toInt(), 1);
        QVERIFY(f.Query1->value(QStringLiteral("ISEMRI_ADET_1")).toInt() > 0);
        QCOMPARE(f.Query1->value(QStringLiteral("ARAC_ADET_H1")).toInt(), 1);
        QVERIFY(f.Query2->recordCount() >= 7);
        if (ScreenshotsWanted()) {
            f.show();
            SaveScreenshot(&f, QStringLiteral("fleet_report.png"));
        }
        // The names are queued in the order in which the export asks for them: the customer table
        // first, then the chassis table. The header checks at the end depend on this order.
        const QString a = tmp.filePath(QStringLiteral("musteri.xlsx")), b = tmp.filePath(QStringLiteral("sase.xlsx"));
        ui->fileName(a).fileName(b);
        ui->setProgramsStart(true);
        f.cxPageControl1->setCurrentWidget(f.gridSase);
        // One click writes both workbooks even though the chassis page is in front. The drained
        // scope confirms that both file names were asked for.
        f.exportClick();
        QVERIFY(ui->drained());
        QProcess p;
        // Prints one line per workbook with its row count and the cells of its first row. If a
        // file can't be opened, the script stops there and the count of two lines fails.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, openpyxl\nfor f in sys.argv[1:]:\n"
                                "    ws = openpyxl.load_workbook(f).active\n"
                                "    print(ws.max_row, '|'.join(str(c.value) for c in ws[1]))\n"),
                 a, b});
        p.waitForFinished(30000);
        const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(out.size(), 2);
        QVERIFY2(out[0].contains(QStringLiteral("Müşteri Adı")), qPrintable(out[0]));
        QVERIFY2(out[1].contains(QStringLiteral("Şase No")), qPrintable(out[1]));
    }
};

// The test class is declared in a .cpp file, so the code generated by moc has to be included after
// it. Without that include the Q_OBJECT members would be undefined at link time.
VELMORA_TEST_MAIN(TstCampaigns)
#include "tst_campaigns.moc"
