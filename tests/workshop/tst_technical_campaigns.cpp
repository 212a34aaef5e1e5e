// Technical campaigns: the statistics and the done flag, the chassis import from .xls files
// (trimmed cells, every row, one transaction, refused without the write right), the campaign
// list filter, campaign numbers under concurrency, vehicle deletes, the customer follow-up
// updates, the statement panel and a walk through the form from its menu routine.
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "core/services/numbering.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "workshop/packages.h"
#include "workshop/technical_campaigns.h"
#include "workshop/workshop_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <thread>

using namespace WorkshopFixture;

// Checks inside dialog scripts, which return the dialog's result code.
#define LVERIFY(c) \
    do { \
        if (!QTest::qVerify(static_cast<bool>(c), #c, "", __FILE__, __LINE__)) return int(QDialog::Rejected); \
    } while (false)
// Works inside a lambda whose result is an int: a failed check is recorded with QTest and the
// script returns Rejected, which ends the dialog. The test function around it is not left, so its
// later checks still run. The do/while(false) makes the macro one statement, usable after an if
// without braces.
#define LCOMPARE(a, b) \
    do { \
        if (!QTest::qCompare(a, b, #a, #b, __FILE__, __LINE__)) return int(QDialog::Rejected); \
    } while (false)


namespace {

// Campaigns 9501 (modification, active, automotive: 8 vehicles, 3 done, one paid, one settled
// by a claim), 9502 (modification, passive, bus: one vehicle), 9503 (gift, active, automotive,
// no vehicles); a technical-campaign package 9601; work orders and customers of TSTV01.
void loadTechnicalCampaigns()
{
    // The deletes come first, so rows left by an earlier test or an aborted run do not collide
    // with the inserts. The range from 9500 up also sweeps campaigns that tests create, as their
    // numbers are drawn above the largest stored one. The TSTTK row in SERVISLR is not deleted,
    // hence ON CONFLICT. Several expected figures hang on these rows: in 9501 state 1 is TSTV01 to
    // TSTV03, CRM_TAKIP is 1 for TSTV01, TSTV02 and TSTV04, and IE-B is newer than IE-A but has
    // IPTAL 'E'.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM KAMPANYA WHERE DOC_NO >= 9500;
DELETE FROM KAMPDOC WHERE DOC_NO >= 9500;
DELETE FROM ISEMRI WHERE SERVIS_KOD = 'TSTTK';
DELETE FROM BAYICARI WHERE BAYI_KOD = 'TSTTK';
DELETE FROM IPAKET WHERE IPNO = 9601;
INSERT INTO SERVISLR (SER_KOD, SER_ADI, ORG_TIP) VALUES ('TSTTK', 'TEST KAMPANYA BAYİ', 1)
ON CONFLICT (SER_KOD) DO NOTHING;
INSERT INTO IPAKET (IPNO, MERBAY, ADI, ORG_TIP, KAMP_KOD) VALUES (9601, 'T', 'TEST TEKNİK PAKET', 1, 'TSTTK-1');
INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, TARIH, AKTIF, TIP, ORG_TIP, YAZI) VALUES
    (9501, 'TK-FREN', TIMESTAMP '2026-01-10', 'E', 'K', 1, 'Fren borusu değişimi'),
    (9502, 'TK-KAPI', TIMESTAMP '2026-02-10', 'H', 'K', 2, 'Kapı menteşesi'),
    (9503, 'TK-HEDİYE', TIMESTAMP '2026-03-10', 'E', 'H', 1, 'Hediye bakım');
INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI, YAP_BAYI, YAP_IENO, EX_NO, CRM_TAKIP) VALUES
    (9501, 'TSTV01', 1, 'TSTTK', 'IE-A', NULL, 1), (9501, 'TSTV02', 1, 'TSTTK', 'IE-C', 4711, 1),
    (9501, 'TSTV03', 1, 'TSTTK', 'IE-D', 999999, 0), (9501, 'TSTV04', 0, NULL, NULL, NULL, 1),
    (9501, 'TSTV05', 2, NULL, NULL, NULL, 0), (9501, 'TSTV06', 0, NULL, NULL, NULL, 0),
    (9501, 'TSTV07', 3, NULL, NULL, NULL, 0), (9501, 'TSTV08', 0, NULL, NULL, NULL, 0),
    (9502, 'TSTV01', 0, NULL, NULL, NULL, 0);
INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, ADRES_1, SEMT, ILI, TEL1, TEL2, TEL3, TEL4) VALUES
    ('TSTTK', 'C-ESKI', 'ESKİ MÜŞTERİ', 'Eski Sk. 1', 'Kadıköy', 'İSTANBUL', '111', '112', '113', '114'),
    ('TSTTK', 'C-YENI', 'YENİ MÜŞTERİ', 'Yeni Sk. 2', 'Nilüfer', 'BURSA', '221', '222', '223', '224');
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, SASI_NO, CARI_KOD, PLAKA_NO, ARAC_GIRIS_TRH, IPTAL) VALUES
    ('TSTTK', 'IE-A', 'TSTV01', 'C-ESKI', '34 TK 01', TIMESTAMP '2026-03-01 10:00', 'H'),
    ('TSTTK', 'IE-B', 'TSTV01', 'C-YENI', '16 TK 01', TIMESTAMP '2026-04-01 10:00', 'E');
)SQL"));
}

// Writes the cells into the first column of a new one-sheet .xls by running a short Python script
// with xlwt, which the test machine must have. firstRow counts from 0, so with 3 the first cell
// lands in the fourth row of the sheet. Callers wrap it in QVERIFY, so a failing script stops the
// test before the import is tried.
bool writeXls(const QString &path, int firstRow, const QStringList &cells)
{
    // With "-c" as sys.argv[0], the path is argv[1], the first row argv[2] and the JSON list
    // argv[3]; the argument list given to start() must keep that order. A null entry advances the
    // row but writes nothing, which leaves a real gap in the column.
    const QString py = QStringLiteral("import sys, json, xlwt\nwb = xlwt.Workbook(); ws = wb.add_sheet('S')\n"
                                      "for i, c in enumerate(json.loads(sys.argv[3])):\n"
                                      "    if c is not None: ws.write(int(sys.argv[2]) + i, 0, c)\n"
                                      "wb.save(sys.argv[1])\n");
    QStringList json;
    // Only a null QString becomes JSON null and so a missing cell; "   " stays a written cell
    // holding blanks. The text goes between the quotes as it is, so cells passed here must not
    // contain a quote or a backslash.
    for (const QString &c : cells) json << (c.isNull() ? QStringLiteral("null") : QLatin1Char('"') + c + QLatin1Char('"'));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), py, path, QString::number(firstRow),
                                                 QLatin1Char('[') + json.join(QLatin1Char(',')) + QLatin1Char(']')});
    p.waitForFinished(30000);
    return p.exitCode() == 0;
}

// Reads the stored rows through the upload connection and not through a form's dataset, so a test
// sees what reached the database. The order is that of the database's collation.
QStringList chassisOf(int docNo)
{
    QStringList l;
    const PgResult r = upload().exec(QStringLiteral("SELECT SASE_NO FROM KAMPANYA WHERE DOC_NO = :D ORDER BY SASE_NO"),
                                     {{QStringLiteral("D"), docNo}});
    for (int i = 0; i < r.rowCount(); ++i) l << r.value(i, 0).toString();
    return l;
}

} // namespace

// QTest runs the private slots; a slot named with the suffix _data fills the table for the test of
// the same name. Tests share no rows, because init() reloads them, but they do share the data
// module and the temporary directory, so each workbook has its own file name.
class TstTechnicalCampaigns : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    // Runs before every test function and also before each row of a data-driven one, so a row such
    // as "untouched", which deletes a vehicle, leaves the next row a full campaign.
    void init()
    {
        loadTechnicalCampaigns();
        setUser(QStringLiteral("Y"), QStringLiteral("A"), 3);
        // Gives back the write right that readOnlyUser() takes away; without it the tests after
        // that one would find their buttons disabled.
        CurrentUser.dispoz = QStringLiteral("Y");
        // Drops the hook that statementPanel() installs. That hook captures local variables by
        // reference, so it must not be called once its test has returned.
        Neighbours() = NeighbourServices();
    }

    void statistics_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("done");
        QTest::addColumn<double>("donePct");
        QTest::addColumn<double>("remainingPct");
        // With a total of 0 there is nothing to divide by: both percentages must be 0, so the
        // remaining share is not simply 100 minus the done share.
        QTest::newRow("no vehicles") << 0 << 0 << 0.0 << 0.0;
        QTest::newRow("none done") << 4 << 0 << 0.0 << 100.0;
        // 3 * 100 / 8 = 37.5 done, and the 5 left over make 62.5. The same figures come back as
        // label texts in statisticsOnForm(), since 9501 has 8 vehicles with 3 in state 1.
        QTest::newRow("3 of 8") << 8 << 3 << 37.5 << 62.5;
        QTest::newRow("all done") << 5 << 5 << 100.0 << 0.0;
    }
    void statistics()
    {
        QFETCH(int, total);
        QFETCH(int, done);
        QFETCH(double, donePct);
        QFETCH(double, remainingPct);
        const CampaignStatistics s = TechnicalCampaignStatistics(total, done);
        QCOMPARE(s.remaining, total - done);
        QCOMPARE(s.donePercent, donePct);
        QCOMPARE(s.remainingPercent, remainingPct);
    }

    // The form shows the figures of the current campaign: 9501 counts only state 1 as done.
    void statisticsOnForm()
    {
        // The scope is created before the form and so destroyed after it, which keeps scripted
        // answers in place for the form's whole life. The other form tests keep the same order.
        ScriptedUiScope ui;
        TFormKampanya2 f(QStringLiteral("K"));
        // Moving the campaign dataset to another row is enough to refresh the vehicle rows and the
        // labels; the test calls no refresh itself.
        QVERIFY(f.QKampDoc->locate(QStringLiteral("DOC_NO"), 9501));
        QCOMPARE(f.lblToplam->text(), QStringLiteral("8"));
        QCOMPARE(f.lblGelen->text(), QStringLiteral("3"));
        // The label uses a decimal comma and two fixed decimals, so 37.5 reads "37,50".
        QCOMPARE(f.lblGelenYuzde->text(), QStringLiteral("37,50"));
        QCOMPARE(f.lblKalanYuzde->text(), QStringLiteral("62,50"));
        f.chkAktif->setChecked(false);
        // 9503 has TIP 'H', so a form opened with group "K" does not list it, and the locate below
        // would fail without this switch.
        f.cbGrup->setCurrentIndex(f.cbGrup->findData(QStringLiteral("H")));
        QVERIFY(f.QKampDoc->locate(QStringLiteral("DOC_NO"), 9503));
        QCOMPARE(f.lblToplam->text(), QStringLiteral("0"));
        QCOMPARE(f.lblGelenYuzde->text(), QStringLiteral("0,00"));
        QCOMPARE(f.lblKalanYuzde->text(), QStringLiteral("0,00"));
    }

    // "Kampanya Yapıldı": 2 -> 1 -> 0 -> 1; the work columns stay as they were.
    void doneFlag()
    {
        // Only state 1 goes back to 0. The other states, 0, 2 and 3, go to 1, so a vehicle that
        // has left 2 or 3 does not return there by clicking.
        QCOMPARE(NextDoneState(2), 1);
        QCOMPARE(NextDoneState(3), 1);
        QCOMPARE(NextDoneState(1), 0);
        QCOMPARE(NextDoneState(0), 1);
        ScriptedUiScope ui;
        TFormKampanya2 f(QStringLiteral("K"));
        QVERIFY(f.QKampDoc->locate(QStringLiteral("DOC_NO"), 9501));
        QVERIFY(f.QKampanya->locate(QStringLiteral("SASE_NO"), QStringLiteral("TSTV05")));
        // Asks the database again on each call, so the comparisons prove that the click was saved
        // and not merely shown in the grid.
        const auto stored = [] { return value(QStringLiteral("SELECT YAPILDI FROM KAMPANYA WHERE DOC_NO = 9501 AND SASE_NO = 'TSTV05'")).toInt(); };
        f.btnYapildi->click();
        QCOMPARE(stored(), 1);
        // The three done vehicles of the fixture plus TSTV05 make 4; the label follows the click
        // without reselecting the campaign.
        QCOMPARE(f.lblGelen->text(), QStringLiteral("4"));
        f.btnYapildi->click();
        QCOMPARE(stored(), 0);
        // TSTV01 starts in state 1 with work order IE-A, so one click takes it to 0. YAP_IENO must
        // survive that, as undoing the flag does not erase which order did the work.
        QVERIFY(f.QKampanya->locate(QStringLiteral("SASE_NO"), QStringLiteral("TSTV01")));
        f.btnYapildi->click();
        QCOMPARE(value(QStringLiteral("SELECT YAPILDI FROM KAMPANYA WHERE DOC_NO = 9501 AND SASE_NO = 'TSTV01'")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("SELECT YAP_IENO FROM KAMPANYA WHERE DOC_NO = 9501 AND SASE_NO = 'TSTV01'")).toString(),
                 QStringLiteral("IE-A"));
    }

    // Deletes: done, paid or claim-settled rows stay; an untouched row goes after Yes; a
    // campaign with vehicles is not deleted, an empty one is.
    void deletes_data()
    {
        QTest::addColumn<QString>("chassis");
        QTest::addColumn<bool>("deleted");
        // The refused rows are in state 1 or 2, and TSTV02 and TSTV03 also carry an EX_NO. The row
        // that may go, TSTV04, is in state 0 with no dealer, work order or EX_NO; its follow-up
        // flag does not protect it.
        QTest::newRow("done") << "TSTV01" << false;
        QTest::newRow("paid") << "TSTV02" << false;
        QTest::newRow("settled by claim") << "TSTV03" << false;
        QTest::newRow("checked (2)") << "TSTV05" << false;
        QTest::newRow("untouched") << "TSTV04" << true;
    }
    void deletes()
    {
        QFETCH(QString, chassis);
        QFETCH(bool, deleted);
        ScriptedUiScope ui;
        TFormKampanya2 f(QStringLiteral("K"));
        QVERIFY(f.QKampDoc->locate(QStringLiteral("DOC_NO"), 9501));
        QVERIFY(f.QKampanya->locate(QStringLiteral("SASE_NO"), chassis));
        // The answer is queued before the click because the question opens inside the click
        // handler; queued afterwards, it would come too late.
        ui->answer(Answer::Yes);
        f.btnSil->click();
        QCOMPARE(chassisOf(9501).contains(chassis), !deleted);
        // The refusal text and the removal exclude each other: a row that stays must be explained,
        // and a row that goes must not bring up the message.
        QCOMPARE(ui->shown(QStringLiteral("İşlem görmüş kalem silinemez!")), !deleted);
        // Checked for every data row, so the question also appears for vehicles that are then
        // refused.
        QVERIFY(ui->shown(QStringLiteral("Silmek istediğinizden Emin misiniz?")));
    }
    void campaignDelete()
    {
        ScriptedUiScope ui;
        // Opened without a group, so that both 9501 (TIP 'K') and 9503 (TIP 'H') can be reached in
        // the same form.
        TFormKampanya2 f{QString()};
        f.chkAktif->setChecked(false);
        QVERIFY(f.QKampDoc->locate(QStringLiteral("DOC_NO"), 9501));
        f.btnKampSil->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KAMPDOC WHERE DOC_NO = 9501")), 1);
        // The campaign with vehicles is kept without a message, unlike a refused vehicle, which
        // brings up a text.
        QVERIFY(ui->messages.isEmpty());
        QVERIFY(f.QKampDoc->locate(QStringLiteral("DOC_NO"), 9503));
        f.btnKampSil->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KAMPDOC WHERE DOC_NO = 9503")), 0);
    }

    // The chassis import: a header cell is taken as a chassis, repeats and blank cells are
    // skipped, trailing blanks are trimmed (so "TSTV01 " is the row already there), and rows
    // below the first are all read.
    void importSheet()
    {
        const QString file = tmp.filePath(QStringLiteral("chassis.xls"));
        // Eight entries starting at the fourth sheet row. Traced through: the header is kept,
        // "TSTV01  " trims to the stored row, the missing and the blank cell are skipped, NEW001
        // is added, " NEW002" loses its leading blank, the second NEW001 is a repeat, and NEW003
        // is added. That is four new rows.
        QVERIFY(writeXls(file, 3, {QStringLiteral("ŞASE NO"), QStringLiteral("TSTV01  "), QString(), QStringLiteral("   "),
                                   QStringLiteral("NEW001"), QStringLiteral(" NEW002"), QStringLiteral("NEW001"),
                                   QStringLiteral("NEW003")}));
        ScriptedUiScope ui;
        TFormKampanya2 f(QStringLiteral("K"));
        // 9502 has AKTIF 'H' and is listed only with the active-only box off.
        f.chkAktif->setChecked(false);
        QVERIFY(f.QKampDoc->locate(QStringLiteral("DOC_NO"), 9502));
        ui->fileName(file);
        f.btnExcelSase->click();
        QVERIFY(ui->shown(QStringLiteral("Aktarım tamamlandı")));
        // The expected order is the database's own: Ş sorts between N and T here, which needs a
        // language collation. Plain byte order would put "ŞASE NO" last.
        QCOMPARE(chassisOf(9502), (QStringList{"NEW001", "NEW002", "NEW003", "ŞASE NO", "TSTV01"}));
        // One old row plus four new ones. The form's own dataset must show them straight after the
        // import, without the campaign being selected again.
        QCOMPARE(f.QKampanya->recordCount(), 5);
        // Imported vehicles start in state 0, like the TSTV01 row that was there before and is not
        // touched.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KAMPANYA WHERE DOC_NO = 9502 AND YAPILDI = 0")), 5);
    }

    // A cell too long for a chassis stops the import before anything is written; so does a
    // file that is not a workbook.
    void importRefusals()
    {
        const QString file = tmp.filePath(QStringLiteral("long.xls"));
        // The good cell comes before the 40-character one on purpose: if rows were written as they
        // are read, OK0001 would be left in the campaign.
        QVERIFY(writeXls(file, 0, {QStringLiteral("OK0001"), QString(40, QLatin1Char('X'))}));
        const QString bad = tmp.filePath(QStringLiteral("bad.xls"));
        {
            // The braces around this end the life of the QFile, which closes it and flushes its
            // text to disk before the import opens the same path.
            QFile b(bad);
            QVERIFY(b.open(QIODevice::WriteOnly));
            b.write("not a workbook");
        }
        ScriptedUiScope ui;
        TFormKampanya2 f(QStringLiteral("K"));
        QVERIFY(f.QKampDoc->locate(QStringLiteral("DOC_NO"), 9501));
        ui->fileName(file);
        f.btnExcelSase->click();
        // Row numbers in the message count from 1: the long cell is the second entry and the sheet
        // was filled from row 0, so the text says row 2.
        QVERIFY(ui->lastText().startsWith(QStringLiteral("Satır 2:")));
        ui->fileName(bad);
        f.btnExcelSase->click();
        QVERIFY(ui->lastText().startsWith(QStringLiteral("Hata:")));
        // Still the 8 vehicles of the fixture after both attempts; 9 would mean that OK0001 got
        // through.
        QCOMPARE(chassisOf(9501).size(), 8);
        QVERIFY(!ui->shown(QStringLiteral("Aktarım tamamlandı")));
    }

    // Without dispoz "Y" nothing can be started: buttons off, lists read-only.
    void readOnlyUser()
    {
        CurrentUser.dispoz = QStringLiteral("O");
        const QString file = tmp.filePath(QStringLiteral("ro.xls"));
        QVERIFY(writeXls(file, 0, {QStringLiteral("RO0001")}));
        ScriptedUiScope ui;
        TFormKampanya2 f(QStringLiteral("K"));
        for (QPushButton *b : {f.btnExcelSase, f.btnYapildi, f.btnSil, f.btnExtreHazirla, f.btnExtreler, f.btnYeni})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QVERIFY(f.QKampDoc->isReadOnly());
        QVERIFY(f.QKampanya->isReadOnly());
        // Calls the import directly, past the disabled button, to show that the routine itself
        // checks the right. It returns false and, as the last check demands, shows no message.
        QVERIFY(!f.importChassisFile(file));
        QVERIFY(!chassisOf(9501).contains(QStringLiteral("RO0001")));
        QVERIFY(ui->messages.isEmpty());
    }

    // The list filter: organisation of the user, group, active only.
    void listFilter_data()
    {
        QTest::addColumn<int>("org");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("activeOnly");
        QTest::addColumn<QList<int>>("shown");
        // Organisation 3 sees campaigns of organisations 1 and 2 alike, as "K all" shows. The
        // passive 9502 drops out through the active-only box and 9503 through its group 'H'.
        QTest::newRow("K active") << 3 << "K" << true << QList<int>{9501};
        QTest::newRow("K all") << 3 << "K" << false << QList<int>{9501, 9502};
        QTest::newRow("any group active") << 3 << "" << true << QList<int>{9501, 9503};
        // With group and active filter both open, only the organisation is left to cut the list:
        // 9502 is the one fixture campaign with ORG_TIP 2.
        QTest::newRow("bus user") << 2 << "" << false << QList<int>{9502};
    }
    void listFilter()
    {
        QFETCH(int, org);
        QFETCH(QString, group);
        QFETCH(bool, activeOnly);
        QFETCH(QList<int>, shown);
        // Set before the form is built, so that its first load of the list already sees the
        // organisation.
        CurrentUser.org_tip = qint16(org);
        ScriptedUiScope ui;
        TFormKampanya2 f(QStringLiteral("K"));
        f.cbGrup->setCurrentIndex(f.cbGrup->findData(group));
        f.chkAktif->setChecked(activeOnly);
        QList<int> got;
        for (int r = 0; r < f.QKampDoc->recordCount(); ++r) {
            const int no = f.QKampDoc->rowValue(r, QStringLiteral("DOC_NO")).toInt();
            // Campaigns below 9500 are not part of the fixture and are left out, so the result
            // does not depend on what else the database holds. The comparison also fixes the
            // order, not just the members.
            if (no >= 9500) got << no;
        }
        QCOMPARE(got, shown);
    }

    // A new campaign of a bus user gets organisation 2, "H", the group; organisation 0 is
    // refused and what was typed stays.
    void newCampaign()
    {
        CurrentUser.org_tip = 2;
        ScriptedUiScope ui;
        TFormKampanya2 f(QStringLiteral("K"));
        f.btnYeni->click();
        const int no = f.QKampDoc->value(QStringLiteral("DOC_NO")).toInt();
        // 9503 is the largest number in the fixture, so a new one must lie above it. It is kept in
        // no for finding the row after the save.
        QVERIFY(no > 9503);
        QCOMPARE(f.QKampDoc->value(QStringLiteral("ORG_TIP")).toInt(), 2);
        QCOMPARE(f.QKampDoc->value(QStringLiteral("AKTIF")).toString(), QStringLiteral("H"));
        QCOMPARE(f.QKampDoc->value(QStringLiteral("TIP")).toString(), QStringLiteral("K"));
        f.QKampDoc->setValue(QStringLiteral("KAMPKOD"), QStringLiteral("TK-YENİ"));
        f.QKampDoc->setValue(QStringLiteral("ORG_TIP"), 0);
        f.btnKaydet->click();
        QVERIFY(ui->shown(QStringLiteral("Lütfen geçerli bir organizasyon seçiniz!")));
        // After the refusal the row must still be in edit state; the corrected organisation and
        // the second save below rely on it.
        QVERIFY(f.QKampDoc->isEditing());
        QCOMPARE(f.QKampDoc->value(QStringLiteral("KAMPKOD")).toString(), QStringLiteral("TK-YENİ"));
        f.QKampDoc->setValue(QStringLiteral("ORG_TIP"), 2);
        f.btnKaydet->click();
        QCOMPARE(value(QStringLiteral("SELECT KAMPKOD FROM KAMPDOC WHERE DOC_NO = :N"), {{QStringLiteral("N"), no}}).toString(),
                 QStringLiteral("TK-YENİ"));
    }

    // Typed as a user types it: a new campaign without organisation, its code still in the open
    // cell, "Kaydet" shows the refusal once and keeps the row; Escape asks the close question
    // (Cancel keeps the form and the row, No drops it and closes).
    void newCampaignTypedSavedAndEscaped()
    {
        ScriptedUiScope ui;
        const int before = value(QStringLiteral("SELECT count(*) FROM KAMPDOC")).toInt();
        // This and the -1 below are values the checks reject, so the test fails if the dialog
        // script never runs.
        bool keptByCancel = false;
        int refusals = -1;
        // Registered before ShowTechnicalCampaigns(), which opens the dialog and runs this script
        // inside its call. The locals captured by reference are therefore still alive, and the
        // results are checked after it returns.
        ui->onDialog(QStringLiteral("FormKampanya2"), [&](QDialog *d) {
            auto *f = qobject_cast<TFormKampanya2 *>(d);
            Robot r(d);
            r.click(QStringLiteral("btnYeni"));
            // The text stays in the open cell editor. The click on the save button has to take it
            // into the dataset first, or the code would be missing from the row checked further
            // down.
            r.typeInCell(QStringLiteral("gridKamp"), f->QKampDoc->recNo(), QStringLiteral("KAMPKOD"), QStringLiteral("TK-ROBOT"));
            r.click(QStringLiteral("btnKaydet"));
            // Counted, not just looked for: leaving the cell and pressing the button could each
            // try to save, and the user must see the refusal only once.
            refusals = int(ui->texts().count(QStringLiteral("Lütfen geçerli bir organizasyon seçiniz!")));
            ui->answer(Answer::Cancel);
            r.key(Qt::Key_Escape);
            // Three things must hold after Cancel: the dialog is open, the dataset is still
            // inserting and the typed code is there.
            keptByCancel = d->isVisible() && f->QKampDoc->state() == Dataset::Insert
                           && f->QKampDoc->value(QStringLiteral("KAMPKOD")).toString() == QStringLiteral("TK-ROBOT");
            ui->answer(Answer::No);
            r.key(Qt::Key_Escape);
            return d->result();
        });
        ShowTechnicalCampaigns(QStringLiteral("K"));
        QCOMPARE(refusals, 1);
        QVERIFY(keptByCancel);
        // One question for each Escape. Together with the unchanged row count below, this shows
        // that the unsaved campaign was dropped and not stored.
        QCOMPARE(ui->questions.size(), 2);
        QVERIFY(ui->drained());
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM KAMPDOC")).toInt(), before);
    }

    // Numbers: never below the largest stored, and two connections drawing at once never
    // get the same number.
    void concurrentNumbers()
    {
        // Written past the number generator, as a row entered by other means would be; the next
        // number drawn must step over it.
        upload().exec(QStringLiteral("INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, TARIH, ORG_TIP) VALUES (9990, 'TK-EL', now(), 1)"));
        QVERIFY(NewNumber(QStringLiteral("KAMPDOC")) > 9990);
        QList<int> a, b;
        // Each thread opens a connection of its own, so the two really compete in separate
        // database sessions. Each also fills its own list, so the threads share no container and
        // need no lock; std::ref is needed because std::thread copies its arguments.
        auto draw = [](QList<int> &out) {
            PgConnection c;
            c.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
            for (int i = 0; i < 25; ++i) out << NewNumber(c, QStringLiteral("KAMPDOC"));
        };
        std::thread t1(draw, std::ref(a)), t2(draw, std::ref(b));
        t1.join();
        t2.join();
        QSet<int> all;
        for (int n : a + b) all.insert(n);
        // 2 * 25 draws; a set keeps equal values once, so a single number given twice would make
        // the size 49.
        QCOMPARE(all.size(), 50);
    }

    // A follow-up status change stamps its time; the two customer updates: the selected rows
    // from their newest work order, all rows from the latest one that is not cancelled.
    void followUp()
    {
        ScriptedUiScope ui;
        TFormKampanya2 f(QStringLiteral("K"));
        QVERIFY(f.QKampDoc->locate(QStringLiteral("DOC_NO"), 9501));
        QVERIFY(f.QKampanya->locate(QStringLiteral("SASE_NO"), QStringLiteral("TSTV04")));
        f.QKampanya->edit();
        f.QKampanya->setValue(QStringLiteral("CRM_STATU"), 10);
        f.QKampanya->post();
        // The fixture leaves CRM_TARIH empty and the test sets only CRM_STATU, so a value here can
        // only come from the save.
        QVERIFY(!value(QStringLiteral("SELECT CRM_TARIH FROM KAMPANYA WHERE DOC_NO = 9501 AND SASE_NO = 'TSTV04'")).isNull());

        ui->onDialog(QStringLiteral("FormKampanyaMusteriTakip"), [&](QDialog *d) {
            auto *t = qobject_cast<TFormKampanyaMusteriTakip *>(d);
            d->show();
            LCOMPARE(t->lblKampKod->text(), QStringLiteral("TK-FREN"));
            // TSTV01, TSTV02 and TSTV04 have CRM_TAKIP 1; the other five vehicles of 9501 are left
            // out.
            LCOMPARE(t->QKampanya->recordCount(), 3);   // flagged for follow-up
            // Off until the history is opened. The later click depends on that order, since
            // click() on a disabled button does nothing and the stored name would stay empty.
            LVERIFY(!t->btnSecilenKaydet->isEnabled());
            t->btnGecmis->click();
            LVERIFY(t->QKampanya->locate(QStringLiteral("SASE_NO"), QStringLiteral("TSTV01")));
            // The history lists IE-A and the cancelled IE-B, both for this chassis.
            LCOMPARE(t->QGecmis->recordCount(), 2);
            t->btnSecilenKaydet->click();
            if (ScreenshotsWanted()) SaveScreenshot(d, QStringLiteral("technical_campaign_follow_up.png"));
            // Declines the update of all rows, so the values checked after the dialog come from
            // the update of the selected row alone.
            ui->answer(Answer::No);
            t->btnTumunuGuncelle->click();
            return int(QDialog::Rejected);
        });
        f.btnMusteriTakip->click();
        QVERIFY(ui->drained());
        // A column name cannot be bound as a parameter, so it is put into the statement text; the
        // callers pass only literals.
        const auto stored = [](const char *col) {
            return value(QStringLiteral("SELECT %1 FROM KAMPANYA WHERE DOC_NO = 9501 AND SASE_NO = 'TSTV01'").arg(QLatin1String(col))).toString();
        };
        // IE-B entered on 1 April and IE-A on 1 March, so the selected row takes C-YENI from IE-B.
        QCOMPARE(stored("MUS_ADI1"), QStringLiteral("YENİ MÜŞTERİ"));   // the newest order, cancelled or not
        QCOMPARE(stored("MUS_GSM2"), QStringLiteral("224"));
        ui->onDialog(QStringLiteral("FormKampanyaMusteriTakip"), [&](QDialog *d) {
            auto *t = qobject_cast<TFormKampanyaMusteriTakip *>(d);
            t->btnGecmis->click();
            ui->answer(Answer::Yes);
            t->btnTumunuGuncelle->click();
            return int(QDialog::Rejected);
        });
        f.btnMusteriTakip->click();
        QVERIFY(ui->shown(QStringLiteral("Aktarım tamamlandı!")));
        // The update of all rows skips IE-B because of its IPTAL 'E' and falls back to IE-A,
        // overwriting what the first dialog stored with C-ESKI's data.
        QCOMPARE(stored("MUS_ADI1"), QStringLiteral("ESKİ MÜŞTERİ"));   // the latest order that counts
        QCOMPARE(stored("MUS_BAYI"), QStringLiteral("TSTTK"));
        QCOMPARE(stored("MUS_SEMT"), QStringLiteral("Kadıköy"));
        QCOMPARE(stored("PLAKA_NO"), QStringLiteral("34 TK 01"));
        QCOMPARE(f.QKampanya->recordCount(), 8);   // the follow-up filter went with its form
    }

    // The statement panel: nothing chosen is refused; the ticked campaigns are joined.
    void statementPanel()
    {
        QString gotDealer, gotList;
        // Starts at a value no organisation here has, so the later comparison with 1 proves that
        // the hook was called.
        int gotOrg = -9;
        double gotNo = 0;
        Neighbours().showTechnicalCampaignStatement = [&](const QString &dealer, const QString &, int, const QString &list,
                                                          int org, double no) {
            gotDealer = dealer;
            gotList = list;
            gotOrg = org;
            gotNo = no;
        };
        // Makes the one vehicle of 9502 done by dealer TSTTK, and the next statement moves the
        // campaign to organisation 1. Both are needed before it can stand beside 9501 in the
        // dealer's list; it stays passive.
        upload().exec(QStringLiteral("UPDATE KAMPANYA SET YAPILDI = 1, YAP_BAYI = 'TSTTK', YAP_IENO = 'IE-X' WHERE DOC_NO = 9502"));
        upload().exec(QStringLiteral("UPDATE KAMPDOC SET ORG_TIP = 1 WHERE DOC_NO = 9502"));
        ScriptedUiScope ui;
        TFormKampanya2 f(QStringLiteral("K"));
        QVERIFY(f.btnExtreHazirla->isEnabled());
        f.btnExtreHazirla->click();
        QVERIFY(!f.pnlExtre->isHidden());
        f.btnExtreYap->click();
        QVERIFY(ui->shown(QStringLiteral("Organizasyon, Bayi ve Kampanya seçiniz!")));
        f.cbExtreOrg->setCurrentIndex(f.cbExtreOrg->findData(1));
        // The handlers are called by hand, in the order of the choices: the dealer is looked up
        // only after the organisation's handler has run, and the campaigns are counted only after
        // the dealer's.
        f.statementOrganisationChanged();
        const int dealer = f.cbExtreBayi->findData(QStringLiteral("TSTTK"));
        QVERIFY(dealer >= 0);
        f.cbExtreBayi->setCurrentIndex(dealer);
        f.statementDealerChanged();
        QCOMPARE(f.QExtreKamp->recordCount(), 2);   // 9501 (TSTV01 unpaid) and the passive 9502
        QVERIFY(f.QExtreKamp->locate(QStringLiteral("DOC_NO"), 9501));
        f.QExtreKamp->edit();
        // The campaigns come up ticked: clearing SEC on 9501 alone leaves "9502" as the list
        // handed on, without 9502 ever being ticked here.
        f.QExtreKamp->setValue(QStringLiteral("SEC"), 0);
        f.QExtreKamp->post();
        f.btnExtreYap->click();
        QCOMPARE(gotDealer, QStringLiteral("TSTTK"));
        QCOMPARE(gotList, QStringLiteral("9502"));
        QCOMPARE(gotOrg, 1);
        QCOMPARE(gotNo, -1.0);
        QVERIFY(f.pnlExtre->isHidden());
        // Without passive campaigns the passive one leaves the dealer's list.
        f.btnExtreHazirla->click();
        f.chkPasifDahil->setChecked(false);
        QCOMPARE(f.QExtreKamp->recordCount(), 1);
    }

    // The walk from the menu routine: a campaign made, a package picked, vehicles imported,
    // one marked done; reopened, the campaign and its done vehicle are there.
    void walk()
    {
        const QString file = tmp.filePath(QStringLiteral("walk.xls"));
        QVERIFY(writeXls(file, 0, {QStringLiteral("WALK01"), QStringLiteral("WALK02"), QStringLiteral("WALK03")}));
        ScriptedUiScope ui;
        int made = 0;
        ui->onDialog(QStringLiteral("FormKampanya2"), [&](QDialog *d) {
            auto *f = qobject_cast<TFormKampanya2 *>(d);
            d->show();
            f->btnYeni->click();
            made = f->QKampDoc->value(QStringLiteral("DOC_NO")).toInt();
            f->QKampDoc->setValue(QStringLiteral("KAMPKOD"), QStringLiteral("TK-YÜRÜYÜŞ"));
            f->QKampDoc->setValue(QStringLiteral("ORG_TIP"), 1);
            f->QKampDoc->setValue(QStringLiteral("AKTIF"), QStringLiteral("E"));
            f->QKampDoc->setValue(QStringLiteral("YAZI"), QStringLiteral("Direksiyon kutusu kontrolü"));
            f->btnKaydet->click();
            // The script for the package picker must be in place before the cell button is
            // clicked, because the picker opens during that click.
            ui->onDialog(QStringLiteral("FormIPaketBak"), [](QDialog *p) {
                auto *l = qobject_cast<TFormIPaketBak *>(p);
                l->QPaketler->locate(QStringLiteral("IPNO"), 9601.0);
                l->btnSelect->click();
                return p->result();
            });
            // The package number cell's button of the campaign's row.
            {
                GridView *g = f->gridKamp;
                const QModelIndex cell =
                    g->gridModel()->indexOfSourceRow(f->QKampDoc->recNo(), g->columnIndex(QStringLiteral("PAKETKOD")));
                // Scrolled into view first, because visualRect() gives a usable position only for
                // a cell inside the viewport. The rectangle is in viewport coordinates, so the
                // click goes to the viewport and not to the view.
                g->treeView()->scrollTo(cell);
                const QRect r = g->treeView()->visualRect(cell);
                // Four pixels in from the right edge, at half height, hits the button within the
                // cell; a click further left would land on the cell's text area.
                QTest::mouseClick(g->treeView()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
                QCoreApplication::processEvents();
                if (ScreenshotsWanted()) SaveScreenshot(d, QStringLiteral("technical_campaigns_package_button.png"));
            }
            // The campaign was already saved before the package was picked, so the package number
            // needs this second save to reach KAMPDOC.
            f->btnKaydet->click();
            ui->fileName(file);
            f->btnExcelSase->click();
            f->QKampanya->locate(QStringLiteral("SASE_NO"), QStringLiteral("WALK02"));
            // WALK02 was imported in state 0, so one click makes it the single done vehicle that
            // the reopened form counts.
            f->btnYapildi->click();
            if (ScreenshotsWanted()) SaveScreenshot(d, QStringLiteral("technical_campaigns.png"));
            f->btnKapat->click();
            return d->result();
        });
        ShowTechnicalCampaigns(QStringLiteral("K"));
        QVERIFY(ui->drained());
        QVERIFY(made > 0);
        QCOMPARE(value(QStringLiteral("SELECT PAKETKOD FROM KAMPDOC WHERE DOC_NO = :N"), {{QStringLiteral("N"), made}}).toDouble(), 9601.0);
        ui->onDialog(QStringLiteral("FormKampanya2"), [&](QDialog *d) {
            auto *f = qobject_cast<TFormKampanya2 *>(d);
            d->show();
            // made was filled by the first dialog's script; locating it in a fresh form shows that
            // the campaign came back from the database.
            LVERIFY(f->QKampDoc->locate(QStringLiteral("DOC_NO"), made));
            LCOMPARE(f->QKampanya->recordCount(), 3);
            LCOMPARE(f->lblGelen->text(), QStringLiteral("1"));
            f->edSaseAra->setText(QStringLiteral("WALK03"));
            f->btnSaseAra->click();
            LCOMPARE(f->QKampanya->value(QStringLiteral("SASE_NO")).toString(), QStringLiteral("WALK03"));
            f->edSaseAra->setText(QStringLiteral("YOK"));
            f->btnSaseAra->click();
            // A search that finds nothing leaves the current row alone: it is still WALK03 from
            // the search before.
            LCOMPARE(f->QKampanya->value(QStringLiteral("SASE_NO")).toString(), QStringLiteral("WALK03"));
            f->tabs->setCurrentIndex(1);
            if (ScreenshotsWanted()) SaveScreenshot(d, QStringLiteral("technical_campaigns_statistics.png"));
            return int(QDialog::Rejected);
        });
        ShowTechnicalCampaigns(QStringLiteral("K"));
        QVERIFY(ui->drained());
        QCOMPARE(ui->unexpected(), 0);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the .moc include below is needed for its
// meta-object code to be compiled.
VELMORA_TEST_MAIN(TstTechnicalCampaigns)
#include "tst_technical_campaigns.moc"
