// Technical-campaign statements: which vehicles a new statement takes, a statement made from
// the campaign form (724001, then 724002), a line removed and its vehicle offered again, the
// amounts (package price, free of charge, kept outside status 10), status 40 not deletable,
// the `dispoz` right, a save that fails at its last statement, two editors on the same
// vehicles, the printout read back from PDF, and the maintenance-campaign vehicle list.
#include "claims/claims_services.h"
#include "claims/technical_campaign_statement.h"
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "tests/support/tool_output.h"
#include "velmora/neighbours.h"
#include "workshop/technical_campaigns.h"
#include "workshop/workshop_services.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace WorkshopFixture;

namespace {

// The fixture gives this dealer CLAIM_KOD '7'. The statement numbers expected below, from 724001
// on, fit that 7, the 24 of the firm year set in init() and a running 001.
const QString D1 = QStringLiteral("TSTTKS01");   // warranty code 7, automotive
// Its CLAIM_KOD is NULL, so it serves only the refusal in refusals(); no fixture vehicle belongs
// to it.
const QString D2 = QStringLiteral("TSTTKS02");   // no warranty code

// Campaigns 9711 (active, package 9701 at 150), 9712 (passive, no package), 9713 (bus).
// Vehicles of D1: V1, V2 done in 9711; V3 done without a work order; V4 not done; V5 settled by
// a claim (999999); V7 done in 9712; V8 done in the bus campaign 9713. V6 is another dealer's.
const char *const kFixture = R"SQL(
DROP TRIGGER IF EXISTS TST_KAMPANYA_FAIL ON KAMPANYA;
UPDATE KAMPANYA SET EX_NO = NULL WHERE DOC_NO BETWEEN 9711 AND 9713;
DELETE FROM KAMPEXD WHERE EX_NO IN (SELECT EX_NO FROM KAMPEXM WHERE EX_BAYI IN ('TSTTKS01', 'TSTTKS02'));
DELETE FROM KAMPEXM WHERE EX_BAYI IN ('TSTTKS01', 'TSTTKS02');
DELETE FROM KAMPANYA WHERE DOC_NO BETWEEN 9711 AND 9713;
DELETE FROM KAMPDOC WHERE DOC_NO BETWEEN 9711 AND 9713;
DELETE FROM IPARCAYR WHERE IPNO = 9701;
DELETE FROM IPAKFRT WHERE IPNO = 9701;
DELETE FROM IPAKET WHERE IPNO = 9701;
DELETE FROM ISEMRI WHERE SERVIS_KOD = 'TSTTKS01';
INSERT INTO SERVISLR (SER_KOD, SER_ADI, ORG_TIP, CLAIM_KOD) VALUES
    ('TSTTKS01', 'TEST TEKNİK EKSTRE BAYİ', 1, '7'), ('TSTTKS02', 'TEST KODSUZ BAYİ', 1, NULL)
ON CONFLICT (SER_KOD) DO UPDATE SET CLAIM_KOD = EXCLUDED.CLAIM_KOD, ORG_TIP = EXCLUDED.ORG_TIP;
INSERT INTO IPAKET (IPNO, MERBAY, ADI, ORG_TIP, KAMP_KOD, KAMP_FYT) VALUES (9701, 'T', 'TEST TEKNİK PAKET', 1, 'TST-TK', 150);
INSERT INTO IPARCAYR (IPNO, MERBAY, STOK_KOD_NO, STOK_ADI_TR, MIKTAR, BRFYT) VALUES (9701, 'T', 'TST-PARCA-1', 'Fren borusu', 2, 40);
INSERT INTO IPAKFRT (IPNO, MERBAY, FRT_KODU, FRT_ADI, FRT_ZAMAN, TUTAR) VALUES (9701, 'T', 'TST-FRT-1', 'Boru değişimi', 0.5, 120);
INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, TARIH, AKTIF, TIP, PAKETKOD, ORG_TIP) VALUES
    (9711, 'TST-FREN', TIMESTAMP '2024-01-10', 'E', 'K', 9701, 1),
    (9712, 'TST-KAPI', TIMESTAMP '2024-02-10', 'H', 'K', NULL, 1),
    (9713, 'TST-OTOBUS', TIMESTAMP '2024-03-10', 'E', 'K', 9701, 2);
INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI, YAP_BAYI, YAP_IENO, EX_NO) VALUES
    (9711, 'TSTTKV1', 1, 'TSTTKS01', 'IE1', NULL), (9711, 'TSTTKV2', 1, 'TSTTKS01', 'IE2', NULL),
    (9711, 'TSTTKV3', 1, 'TSTTKS01', '', NULL), (9711, 'TSTTKV4', 0, NULL, NULL, NULL),
    (9711, 'TSTTKV5', 1, 'TSTTKS01', 'IE5', 999999), (9711, 'TSTTKV6', 1, 'TSTTKS99', 'IE6', NULL),
    (9712, 'TSTTKV7', 1, 'TSTTKS01', 'IE7', NULL), (9713, 'TSTTKV8', 1, 'TSTTKS01', 'IE8', NULL);
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, SASI_NO, ARAC_GIRIS_TRH, IPTAL) VALUES
    ('TSTTKS01', 'IE1', 'TSTTKV1', TIMESTAMP '2024-04-02 09:00', 'H');
)SQL";

// Reads the statement's own lines: KAMPEXD rows lead to their vehicle through BAK_ID. paidBy()
// reads the other side, the EX_NO mark on KAMPANYA. A save has to write both and a delete has to
// clear both, so the tests compare the two lists separately.
QStringList chassisOfStatement(double no)
{
    QStringList l;
    const PgResult r = upload().exec(QStringLiteral("SELECT K.SASE_NO FROM KAMPEXD D JOIN KAMPANYA K ON K.KAMP_ID = D.BAK_ID "
                                                    "WHERE D.EX_NO = :N ORDER BY K.SASE_NO"),
                                     {{QStringLiteral("N"), no}});
    for (int i = 0; i < r.rowCount(); ++i) l << r.value(i, 0).toString();
    return l;
}

// Vehicles carrying the statement's number as their mark, whether or not a line exists for them.
// Sorted by chassis like chassisOfStatement(), so both lists of a sound statement read the same.
QStringList paidBy(double no)
{
    QStringList l;
    const PgResult r = upload().exec(QStringLiteral("SELECT SASE_NO FROM KAMPANYA WHERE EX_NO = :N ORDER BY SASE_NO"), {{QStringLiteral("N"), no}});
    for (int i = 0; i < r.rowCount(); ++i) l << r.value(i, 0).toString();
    return l;
}

// Chassis as the form holds them now, saved or not, in the dataset's own order. Comparing this
// list therefore also pins the order of the rows.
QStringList lineChassis(const Dataset *lines)
{
    QStringList l;
    for (int r = 0; r < lines->recordCount(); ++r) l << lines->rowValue(r, QStringLiteral("SASE_NO")).toString();
    return l;
}

// A statement state in one text: header amounts, status and invoice number, lines, marks.
QString stored(double no)
{
    // A statement without an invoice number has NULL in EX_FATNO; the COALESCE turns it into an
    // empty text, which is why expected texts read "10/ lines" with nothing between.
    const PgResult r = upload().exec(QStringLiteral("SELECT EX_ADET, EX_TUTAR, EX_STATU, COALESCE(EX_FATNO, '') FROM KAMPEXM WHERE EX_NO = :N"),
                                     {{QStringLiteral("N"), no}});
    // "none" speaks only of the header. Lines or marks left behind would not show here, so tests
    // that delete a statement or have one refused count the vehicle marks separately.
    if (!r.rowCount()) return QStringLiteral("none");
    // Three vehicles at 150, 150 and 0 in status 10 give "3/300/10/ lines A,B,C paid A,B,C". The
    // last three texts go in through one arg() call, so a percent sign inside one of them cannot
    // be taken for a placeholder.
    return QStringLiteral("%1/%2/%3/%4 lines %5 paid %6")
        .arg(r.value(0, 0).toInt())
        .arg(r.value(0, 1).toDouble())
        .arg(r.value(0, 2).toInt())
        .arg(r.value(0, 3).toString(), chassisOfStatement(no).join(u','), paidBy(no).join(u','));
}

// A saved statement of D1 over the given campaigns (the editor made as the campaign form makes it).
double saveNew(const QString &campaigns = {})
{
    // A last argument of -1 starts a new statement; an existing number there, with an empty
    // dealer, opens that one. A refused save returns -1, which the callers notice when they
    // compare the number or the stored text.
    TFormKampExtreCreate f(D1, 0, campaigns, 1, -1);
    if (!f.btnSaklaClick()) return -1;
    return f.exNo();
}

}   // namespace

// Each test starts from the same database: init() runs before every test function and every data
// row, so the first statement saved is 724001 each time. Tests build the real forms, act on their
// buttons and datasets, and then read the tables back with stored(), paidBy() and count().
// ScriptedUiScope stands in for the user and collects the messages shown.
class TstTechnicalCampaignStatement : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private Q_SLOTS:
    // The data module comes first, as the fixtures and forms work on its connection.
    // ConnectNeighbours() is needed for fromTheCampaignForm(), where the campaign form opens the
    // statement editor through a hook.
    void initTestCase()
    {
        startDataModule();
        ConnectNeighbours();
    }
    void cleanupTestCase()
    {
        // failedSaveChangesNothing() drops its trigger itself, but a failed check returns before
        // that line. Dropping it here, while the connection still exists, keeps it from refusing
        // vehicle marks in later use of the database.
        upload().execScript(QStringLiteral("DROP TRIGGER IF EXISTS TST_KAMPANYA_FAIL ON KAMPANYA;"));
        DM1Destroy();
    }
    // Rights and year are set again each time because tests change them: readOnlyWithoutTheRight()
    // leaves `dispoz` at "O", and without the reset every later save would be refused.
    void init()
    {
        upload().execScript(QString::fromUtf8(kFixture));
        setUser(QStringLiteral("Y"), QStringLiteral("A"), 3);
        CurrentUser.dispoz = QStringLiteral("Y");
        FirmYearText = QStringLiteral("2024");
    }

    // What a new statement of D1 takes: done, unpaid vehicles with a work order of the
    // organisation's campaigns (all of them, active or passive, when none are named).
    void newStatementLines_data()
    {
        QTest::addColumn<QString>("campaigns");
        QTest::addColumn<int>("org");
        QTest::addColumn<QStringList>("chassis");
        QTest::addColumn<double>("total");
        // V1 and V2 cost 150 each; V7 belongs to a campaign without a package and adds 0, so three
        // vehicles make 300. V3 is left out for its empty work order, V4 as not done, V5 as
        // already settled, V6 as another dealer's and V8 for its bus campaign.
        QTest::newRow("every campaign") << "" << 1 << QStringList{"TSTTKV1", "TSTTKV2", "TSTTKV7"} << 300.0;
        QTest::newRow("one campaign") << "9711" << 1 << QStringList{"TSTTKV1", "TSTTKV2"} << 300.0;
        // Being passive does not keep a campaign out. Its vehicle is listed at 0 because there is
        // no package to take a price from.
        QTest::newRow("passive campaign without package") << "9712" << 1 << QStringList{"TSTTKV7"} << 0.0;
        // Naming a campaign does not override the organisation: 9713 has organisation 2, the
        // statement 1, so V8 stays out.
        QTest::newRow("other organisation's campaign") << "9713" << 1 << QStringList{} << 0.0;
        // The organisation compared is the campaign's. V8 is taken for the same dealer once the
        // statement is for organisation 2, at the 150 of package 9701.
        QTest::newRow("bus organisation") << "" << 2 << QStringList{"TSTTKV8"} << 150.0;
        QTest::newRow("not a single organisation") << "" << 3 << QStringList{} << 0.0;
        // A text that names no usable number must give an empty list. Treating it like the empty
        // text would quietly take every campaign's vehicles.
        QTest::newRow("no campaign number among the names") << "abc" << 1 << QStringList{} << 0.0;
    }
    void newStatementLines()
    {
        QFETCH(QString, campaigns);
        QFETCH(int, org);
        QFETCH(QStringList, chassis);
        QFETCH(double, total);
        ScriptedUiScope ui;
        // Only the constructor runs here, without a save: the lines, the totals and the proposed
        // number must all be ready when the form opens.
        TFormKampExtreCreate f(D1, 0, campaigns, org, -1);
        QCOMPARE(lineChassis(f.QLines), chassis);
        QCOMPARE(f.QExtre->value(QStringLiteral("EX_TUTAR")).toDouble(), total);
        QCOMPARE(f.QExtre->value(QStringLiteral("EX_ADET")).toInt(), int(chassis.size()));
        // The number is proposed even when no vehicle qualifies, so it says nothing about whether
        // the statement has lines.
        QCOMPARE(f.QExtre->value(QStringLiteral("EX_NO")).toDouble(), 724001.0);
        // Organisation 3 is no single organisation and is stored as NULL; 1 and 2 are kept as
        // given. refusals() shows the save turning that NULL down.
        QCOMPARE(f.QExtre->value(QStringLiteral("EX_ORGTIP")).isNull(), org == 3);
        QVERIFY(ui->texts().isEmpty());
    }

    // Refused starts and saves: nothing is written.
    void refusals()
    {
        {
            // The missing warranty code is reported as the form opens. After that valid() is false
            // and a save gives up by returning false instead of writing a header.
            ScriptedUiScope ui;
            TFormKampExtreCreate f(D2, 0, {}, 1, -1);
            QVERIFY(ui->shown(QStringLiteral("Bayinin garanti kodu mevcut değil")));
            QVERIFY(!f.valid());
            QVERIFY(!f.btnSaklaClick());
        }
        {
            // Only an organisation chosen in the campaign form: an empty dealer code.
            ScriptedUiScope ui;
            TFormKampExtreCreate f(QString(), 0, {}, 1, -1);
            QVERIFY(ui->shown(QStringLiteral("Bayinin garanti kodu mevcut değil")));
        }
        {
            // "OM+OB" leaves the organisation empty, which the save refuses.
            ScriptedUiScope ui;
            // Unlike a missing warranty code, this is found only at the save. The header stays in
            // Insert, so the user can still choose an organisation and save again.
            TFormKampExtreCreate f(D1, 0, {}, 3, -1);
            QVERIFY(!f.btnSaklaClick());
            QVERIFY2(ui->lastText().startsWith(QStringLiteral("Hata:")), qPrintable(ui->lastText()));
            QVERIFY(f.QExtre->state() == Dataset::Insert);
        }
        {
            // A statement deleted meanwhile opens empty and is not written again.
            ScriptedUiScope ui;
            // 724009 is never created by these tests. Opening it must not turn into a new
            // statement under that number, which the count below checks as well.
            TFormKampExtreCreate f(QString(), 0, {}, 0, 724009);
            QVERIFY(!f.valid());
            QVERIFY(!f.btnSaklaClick());
        }
        // Looks for both dealers and for the number itself, so a header written without a dealer
        // code would be found too.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KAMPEXM WHERE EX_BAYI IN ('TSTTKS01', 'TSTTKS02') OR EX_NO = 724009")), 0);
    }

    // From the campaign form's statement panel: 724001 with the period typed, then, after one
    // more vehicle is done, 724002 with that vehicle, the period and period start of 724001.
    void fromTheCampaignForm()
    {
        QVERIFY(bool(Neighbours().showTechnicalCampaignStatement));
        // Runs the whole way through two nested dialogs. Handlers are registered before the call
        // that opens their dialog, because control does not come back here until the dialog
        // closes: the campaign form's before ShowTechnicalCampaigns(), the editor's before
        // btnExtreYap is clicked. The `work` part returns void since the QCOMPARE and QVERIFY
        // macros leave with a plain return; the lambda around it supplies the dialog result.
        const auto prepare = [](ScriptedUi &ui, const std::function<void(TFormKampExtreCreate &)> &work) {
            ui.onDialog(QStringLiteral("FormKampanya2"), [&ui, work](QDialog *d) {
                auto *f = qobject_cast<TFormKampanya2 *>(d);
                ui.onDialog(QStringLiteral("FormKampExtreCreate"), [work](QDialog *e) {
                    work(*qobject_cast<TFormKampExtreCreate *>(e));
                    return int(QDialog::Rejected);
                });
                f->btnExtreHazirla->click();
                f->cbExtreOrg->setCurrentIndex(f->cbExtreOrg->findData(1));
                // The change handlers are called by hand because QComboBox does not emit
                // activated() when the index is set from code. The organisation comes before the
                // dealer, the order in which a user fills the panel.
                f->statementOrganisationChanged();
                f->cbExtreBayi->setCurrentIndex(f->cbExtreBayi->findData(D1));
                f->statementDealerChanged();
                f->btnExtreYap->click();
                return int(QDialog::Rejected);
            });
            ShowTechnicalCampaigns(QStringLiteral("K"));
        };
        {
            ScriptedUiScope ui;
            prepare(ui.ui(), [](TFormKampExtreCreate &e) {
                // The form shows the number padded to nine digits, while the dataset and the table
                // hold plain 724001.
                QCOMPARE(e.edExNo->text(), QStringLiteral("000724001"));
                QCOMPARE(lineChassis(e.QLines), (QStringList{"TSTTKV1", "TSTTKV2", "TSTTKV7"}));
                e.QExtre->setValue(QStringLiteral("EX_DONEM"), QStringLiteral("2024/04"));
                e.QExtre->setValue(QStringLiteral("EX_TARIH"), QDateTime(QDate(2024, 4, 1), QTime()));
                e.show();
                SaveScreenshot(&e, QStringLiteral("technical_statement_new.png"));
                e.btnSakla->click();
                // Browse means the header was posted. After a refused save it would still be in
                // Insert, as refusals() shows.
                QVERIFY(e.QExtre->state() == Dataset::Browse);
            });
            // The checks above sit inside dialog handlers and would not run at all if a dialog
            // never opened. This makes sure the scripted steps were used up.
            QVERIFY(ui->drained());
            QCOMPARE(ui->unexpected(), 0);
        }
        QCOMPARE(stored(724001), QStringLiteral("3/300/10/ lines TSTTKV1,TSTTKV2,TSTTKV7 paid TSTTKV1,TSTTKV2,TSTTKV7"));
        // Two columns in one number: organisation 1 and type 1 give 1 * 100 + 1 = 101.
        QCOMPARE(value(QStringLiteral("SELECT EX_ORGTIP * 100 + EX_TIP FROM KAMPEXM WHERE EX_NO = 724001")).toInt(), 101);

        // V4 now meets the conditions for a new statement: done, by this dealer, with a work
        // order, unpaid. V1, V2 and V7 carry the mark of 724001, so V4 is the only vehicle left to
        // offer.
        upload().exec(QStringLiteral("UPDATE KAMPANYA SET YAPILDI = 1, YAP_BAYI = 'TSTTKS01', YAP_IENO = 'IE4' WHERE SASE_NO = 'TSTTKV4'"));
        {
            ScriptedUiScope ui;
            prepare(ui.ui(), [](TFormKampExtreCreate &e) {
                QCOMPARE(e.edExNo->text(), QStringLiteral("000724002"));
                QCOMPARE(lineChassis(e.QLines), QStringList{"TSTTKV4"});
                // Period and start date were typed into 724001 and must come back here untyped.
                // Only the end date is new, the server's current day, so it does not depend on the
                // clock of the machine running the test.
                QCOMPARE(e.QExtre->value(QStringLiteral("EX_DONEM")).toString(), QStringLiteral("2024/04"));
                QCOMPARE(e.QExtre->value(QStringLiteral("EX_TARIH")).toDate(), QDate(2024, 4, 1));
                QCOMPARE(e.QExtre->value(QStringLiteral("EX_TARIH2")).toDate(), ServerToday());
                QVERIFY(e.btnSaklaClick());
            });
            QVERIFY(ui->drained());
        }
        QCOMPARE(stored(724002), QStringLiteral("1/150/10/ lines TSTTKV4 paid TSTTKV4"));
    }

    // A saved statement reopened: a line removed frees its vehicle for the next statement;
    // amounts follow the package price on "Tutar Hesapla" and on saves in status 10 only; a
    // free-of-charge statement pays nothing.
    void linesAndAmounts()
    {
        const double no = saveNew();
        QCOMPARE(no, 724001.0);
        // The price changes after the statement was saved at 150, so each amount below tells
        // whether the package was read again or the stored figure kept.
        upload().exec(QStringLiteral("UPDATE IPAKET SET KAMP_FYT = 200 WHERE IPNO = 9701"));
        {
            ScriptedUiScope ui;
            TFormKampExtreCreate f(QString(), 0, {}, 0, no);
            QCOMPARE(f.QExtre->value(QStringLiteral("EX_TUTAR")).toDouble(), 300.0);   // opening recomputes nothing
            // "Satır sil" removes the current row, so locate() chooses which vehicle goes.
            QVERIFY(f.QLines->locate(QStringLiteral("SASE_NO"), QStringLiteral("TSTTKV2")));
            f.actSatirSil->trigger();
            QVERIFY(f.btnSaklaClick());
            QVERIFY(ui->texts().isEmpty());
        }
        // V1 at the new price of 200 plus V7 at 0. V2 has lost both its line and its mark.
        QCOMPARE(stored(no), QStringLiteral("2/200/10/ lines TSTTKV1,TSTTKV7 paid TSTTKV1,TSTTKV7"));
        {
            ScriptedUiScope ui;
            // This form is never saved. It shows that V2 is free again and that the next number is
            // 724002, because 724001 still exists with two lines.
            TFormKampExtreCreate next(D1, 0, {}, 1, -1);
            QCOMPARE(lineChassis(next.QLines), QStringList{"TSTTKV2"});
            QCOMPARE(next.QExtre->value(QStringLiteral("EX_NO")).toDouble(), 724002.0);
        }
        upload().exec(QStringLiteral("UPDATE IPAKET SET KAMP_FYT = 250 WHERE IPNO = 9701"));
        {
            ScriptedUiScope ui;
            TFormKampExtreCreate f(QString(), 0, {}, 0, no);
            f.QExtre->edit();
            // The status changes from 10 to 20 in the same save, with the price already at 250.
            // The total stays 200, so the new status decides whether amounts are recomputed, not
            // the one stored before.
            f.QExtre->setValue(QStringLiteral("EX_STATU"), 20);
            QVERIFY(f.btnSaklaClick());
            QCOMPARE(stored(no), QStringLiteral("2/200/20/ lines TSTTKV1,TSTTKV7 paid TSTTKV1,TSTTKV7"));   // kept outside 10
            // The button recomputes in status 20 too: V1 at 250 plus V7 at 0. Only the automatic
            // recomputing at a save is tied to status 10.
            f.btnTutar->click();
            QCOMPARE(f.QExtre->value(QStringLiteral("EX_TUTAR")).toDouble(), 250.0);
            // Type 3 is free of charge. The button now brings the total to 0 while both vehicles
            // stay on the statement and stay marked.
            f.QExtre->setValue(QStringLiteral("EX_TIP"), 3);
            f.btnTutar->click();
            QVERIFY(f.btnSaklaClick());
        }
        QCOMPARE(stored(no), QStringLiteral("2/0/20/ lines TSTTKV1,TSTTKV7 paid TSTTKV1,TSTTKV7"));
        // The header total alone could be 0 over lines that still hold a price; the line amounts
        // have to be 0 as well.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KAMPEXD WHERE EX_NO = 724001 AND TUTAR <> 0")), 0);
        // "Kapat" drops what was not saved.
        {
            ScriptedUiScope ui;
            TFormKampExtreCreate f(QString(), 0, {}, 0, no);
            f.actSatirSil->trigger();
            f.btnKapat->click();
        }
        QCOMPARE(stored(no), QStringLiteral("2/0/20/ lines TSTTKV1,TSTTKV7 paid TSTTKV1,TSTTKV7"));
    }

    // The list: a statement in status 40 is not deleted; another one is, after the question,
    // and its vehicles are free again. The server refuses status 40 also when the list is stale.
    void deleteFromTheList()
    {
        // 9711 gives 724001 with V1 and V2 at 300, and 9712 gives 724002 with V7 at 0. The order
        // of the two calls decides the numbers used below.
        const double paid = saveNew(QStringLiteral("9711"));
        const double open = saveNew(QStringLiteral("9712"));
        QCOMPARE(open, 724002.0);
        upload().exec(QStringLiteral("UPDATE KAMPEXM SET EX_STATU = 40 WHERE EX_NO = 724001"));
        ScriptedUiScope ui;
        TFormKampEkstre f;
        f.cbBayi->setCurrentIndex(f.cbBayi->findData(D1));
        f.listele();
        QCOMPARE(f.QEkstre->recordCount(), 2);
        QCOMPARE(f.QEkstre->value(QStringLiteral("EX_NO")).toDouble(), 724002.0);   // newest first
        // The lines follow the current header. 724002 stands first and has only V7, hence one row.
        QCOMPARE(f.QLines->recordCount(), 1);
        QVERIFY(f.QEkstre->locate(QStringLiteral("EX_NO"), paid));
        f.btnSil->click();
        QVERIFY(ui->shown(QStringLiteral("Statüsü silmeye uygun değil!")));
        QCOMPARE(stored(paid), QStringLiteral("2/300/40/ lines TSTTKV1,TSTTKV2 paid TSTTKV1,TSTTKV2"));

        QVERIFY(f.QEkstre->locate(QStringLiteral("EX_NO"), open));
        // Answering No must leave header, line and mark alone; the same click with Yes then
        // deletes.
        ui->answer(Answer::No);
        f.btnSil->click();
        QCOMPARE(stored(open), QStringLiteral("1/0/10/ lines TSTTKV7 paid TSTTKV7"));
        ui->answer(Answer::Yes);
        f.btnSil->click();
        QVERIFY(ui->shown(QStringLiteral("Ekstreyi silmek istiyormusunuz?")));
        QCOMPARE(stored(open), QStringLiteral("none"));
        // stored() stops at the missing header and says nothing of the marks, so the freed vehicle
        // is checked by itself.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KAMPANYA WHERE SASE_NO = 'TSTTKV7' AND EX_NO IS NULL")), 1);
        // The list has dropped the row without another listele().
        QCOMPARE(f.QEkstre->recordCount(), 1);
        f.show();
        SaveScreenshot(&f, QStringLiteral("technical_statement_list.png"));

        // Calls the server function directly, past the form's own status check, as a form with an
        // outdated list would. The error leaves the try block and ends the transaction before
        // stored() runs; PostgreSQL refuses further queries inside a failed transaction.
        bool refused = false;
        try {
            Transaction tx(upload());
            upload().exec(QStringLiteral("SELECT * FROM SP_KAMPEX_DELETE(724001)"));
        } catch (const DbError &e) {
            refused = e.message().contains(QStringLiteral("Statüsü silmeye uygun değil!"));
        }
        QVERIFY(refused);
        QCOMPARE(stored(paid), QStringLiteral("2/300/40/ lines TSTTKV1,TSTTKV2 paid TSTTKV1,TSTTKV2"));
    }

    // Without `dispoz` "Y" a statement is only read: no new one, no edit, save, line removal
    // or delete, and nothing changes.
    void readOnlyWithoutTheRight()
    {
        // Saved while the right is still there; after the next lines no statement could be made to
        // test with.
        const double no = saveNew();
        const QString before = stored(no);
        CurrentUser.dispoz = QStringLiteral("O");
        {
            ScriptedUiScope ui;
            QCOMPARE(ShowTechnicalCampaignStatement(D1, QString(), 0, QString(), 1, -1), -1.0);
            QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
        }
        {
            ScriptedUiScope ui;
            TFormKampExtreCreate f(QString(), 0, {}, 0, no);
            // The refusal comes from the dataset itself, by an exception that stops the edit
            // before the state changes. Fields bound to it are therefore covered, not only the
            // buttons.
            QVERIFY_THROWS_EXCEPTION(SilentAbort, f.QExtre->edit());
            QVERIFY(f.QExtre->state() == Dataset::Browse);
            f.actSatirSil->trigger();
            f.btnTutar->click();
            f.btnSakla->click();
            // One message for each attempt: the edit, the line removal, the amounts and the save.
            // A missing or doubled message changes the count of four.
            QCOMPARE(ui->texts(), QStringList(4, QStringLiteral("Yetkiniz yok!")));
            QCOMPARE(f.QLines->recordCount(), 3);
        }
        {
            ScriptedUiScope ui;
            TFormKampEkstre list;
            // The row is found without a call to listele(), so the list form must already be
            // filled when it is made.
            QVERIFY(list.QEkstre->locate(QStringLiteral("EX_NO"), no));
            list.btnSil->click();
            QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
            QVERIFY(ui->drained());
        }
        QCOMPARE(stored(no), before);
    }

    // A save whose last statement (the vehicle marks) fails leaves the header, the lines and
    // the marks as they were, and the form keeps what was typed and removed; the next save
    // after the cause is gone succeeds.
    void failedSaveChangesNothing_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("existing statement") << true;
        QTest::newRow("new statement") << false;
    }
    void failedSaveChangesNothing()
    {
        QFETCH(bool, existing);
        // A new statement would get 724001, so `before` is "none" in that case and the refused
        // save must leave no header under that number.
        const double no = existing ? saveNew() : 724001;
        const QString before = stored(no);
        // The trigger refuses only updates that set a mark. Clearing one, as for the removed V2,
        // passes, so the save gets as far as marking the remaining vehicles before it fails.
        upload().execScript(QStringLiteral(
            "CREATE OR REPLACE FUNCTION TST_KAMPANYA_FAIL() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.EX_NO IS NOT NULL THEN RAISE EXCEPTION 'test: mark refused'; END IF; RETURN NEW; END $$;"
            "CREATE TRIGGER TST_KAMPANYA_FAIL BEFORE UPDATE ON KAMPANYA FOR EACH ROW EXECUTE FUNCTION TST_KAMPANYA_FAIL();"));
        ScriptedUiScope ui;
        TFormKampExtreCreate f(existing ? QString() : D1, 0, {}, existing ? 0 : 1, existing ? no : -1);
        f.QExtre->edit();
        f.QExtre->setValue(QStringLiteral("EX_FATNO"), QStringLiteral("FT-99"));
        QVERIFY(f.QLines->locate(QStringLiteral("SASE_NO"), QStringLiteral("TSTTKV2")));
        f.actSatirSil->trigger();
        QVERIFY(!f.btnSaklaClick());
        QVERIFY2(ui->shown(QStringLiteral("Hata:test: mark refused")), qPrintable(ui->texts().join(u'|')));
        QCOMPARE(stored(no), before);
        // The header has to remain in the state it had: Edit for an existing statement, Insert for
        // a new one. Falling back to Browse would lose the typed invoice number.
        QVERIFY(f.QExtre->state() == (existing ? Dataset::Edit : Dataset::Insert));
        QCOMPARE(f.QExtre->value(QStringLiteral("EX_FATNO")).toString(), QStringLiteral("FT-99"));
        QCOMPARE(lineChassis(f.QLines), (QStringList{"TSTTKV1", "TSTTKV7"}));
        // The removal of V2 is still waiting to be written. If the failed save had cleared it, the
        // second save would leave V2 on the existing statement.
        QVERIFY(f.QLines->updatesPending());

        upload().execScript(QStringLiteral("DROP TRIGGER TST_KAMPANYA_FAIL ON KAMPANYA;"));
        QVERIFY(f.btnSaklaClick());
        // V1 at 150 plus V7 at 0, together with the invoice number typed before the failure.
        QCOMPARE(stored(no), QStringLiteral("2/150/10/FT-99 lines TSTTKV1,TSTTKV7 paid TSTTKV1,TSTTKV7"));
        // V2 must be free in both cases: its mark cleared on the existing statement, never set on
        // the new one.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KAMPANYA WHERE SASE_NO = 'TSTTKV2' AND EX_NO IS NULL")), 1);
    }

    // Two statements prepared at the same time list the same vehicles: the first save pays
    // them, the second is refused whole and takes no number.
    void sameVehiclesOnTwoEditors()
    {
        ScriptedUiScope ui;
        TFormKampExtreCreate first(D1, 0, QStringLiteral("9711"), 1, -1);
        // Both editors are opened before either saves, so both list V1 and V2 as unpaid; the
        // second, over every campaign, also lists V7.
        TFormKampExtreCreate second(D1, 0, QString(), 1, -1);
        QVERIFY(first.btnSaklaClick());
        QCOMPARE(first.exNo(), 724001.0);
        QVERIFY(!second.btnSaklaClick());
        // The message names each vehicle already paid with the number of the statement that pays
        // it, so the user knows where to look.
        QVERIFY2(ui->lastText().startsWith(QStringLiteral("Hata:Başka ekstrede ödenmiş araç var: TSTTKV1 (724001), TSTTKV2 (724001)")),
                 qPrintable(ui->lastText()));
        QCOMPARE(stored(724002), QStringLiteral("none"));
        QCOMPARE(paidBy(724001), (QStringList{"TSTTKV1", "TSTTKV2"}));
        // V7 is in no one else's statement, yet it must not be paid alone: one conflicting vehicle
        // refuses the whole save.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KAMPANYA WHERE SASE_NO = 'TSTTKV7' AND EX_NO IS NULL")), 1);
    }

    // "TEKNİK KAMPANYA EKSTRESI" with the header, each line and its package's parts and labour.
    void printout()
    {
        const double no = saveNew(QStringLiteral("9711"));
        // Written straight to the table before the form opens, so the printout has to take the
        // invoice number and status from the stored header.
        upload().exec(QStringLiteral("UPDATE KAMPEXM SET EX_FATNO = 'FT-2024-7', EX_STATU = 20 WHERE EX_NO = 724001"));
        ScriptedUiScope ui;
        TFormKampExtreCreate f(QString(), 0, {}, 0, no);
        const QString pdf = tmp.filePath(QStringLiteral("technical_statement.pdf"));
        const QString text = PdfText(f.statementDocument(), pdf);
        // The amounts come from the fixture: 2 parts at 40 print as 80,00, half an hour at 120 as
        // 60,00, and two vehicles at 150 as 300,00. The date after IE1 is the vehicle's arrival
        // date on its work order.
        for (const char *t : {"TEKNİK KAMPANYA EKSTRESI", "000724001", "TSTTKS01 TEST TEKNİK EKSTRE BAYİ", "FT-2024-7", "Bayide",
                              "İş Emri: IE1 (02.04.2024)", "TST-FREN", "TSTTKV2", "TST-PARCA-1", "Fren borusu", "80,00", "TST-FRT-1",
                              "Boru değişimi", "60,00", "300,00"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);
        QCOMPARE(text.count(QStringLiteral("TST-PARCA-1")), 2);   // under each of the two lines
        if (ScreenshotsWanted()) {
            // Turns page one of the PDF into a picture. The result of pdftoppm is not checked, so
            // a machine without it still passes the test.
            const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                           QStringLiteral("1"), pdf, dir + QStringLiteral("/technical_statement_print")});
            f.show();
            SaveScreenshot(&f, QStringLiteral("technical_statement_editor.png"));
        }
    }

    // Maintenance-campaign vehicles: vehicle and customer data from the row for source "W",
    // else from the work order and the customer; the filters.
    void maintenanceCampaignVehicles_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QStringList>("rows");   // chassis/plate/customer
        // V1's row has source "W" and supplies plate and customer itself. V2's has source "D": its
        // own texts are ignored, the plate comes from work order IEB2 and the name from customer
        // TSTC2.
        const QStringList both{"TSTBKV1/34 W 01/WEB MÜŞTERİ", "TSTBKV2/34 IE 02/İŞ EMRİ MÜŞTERİ"};
        QTest::newRow("no filter") << "" << "" << QDate() << both;
        QTest::newRow("code prefix") << "TSTBK" << "" << QDate() << both;
        QTest::newRow("other code") << "TSTXX" << "" << QDate() << QStringList{};
        // Only V2 has a vehicle record here, with model TSTBKM under main model TSTANA. V1 has
        // none and drops out as soon as a main model is asked for.
        QTest::newRow("main model") << "" << "TSTANA" << QDate() << QStringList{both[1]};
        // V1 was done on 1 May at 16:00 and falls out; V2, done on 2 May at 10:00, stays, so the
        // first day itself counts.
        QTest::newRow("from date") << "TSTBK" << "" << QDate(2024, 5, 2) << QStringList{both[1]};
    }
    void maintenanceCampaignVehicles()
    {
        QFETCH(QString, code);
        QFETCH(QString, model);
        QFETCH(QDate, from);
        QFETCH(QStringList, rows);
        // The work order is inserted without a conflict clause. That works for every data row
        // because init() has just deleted all work orders of TSTTKS01.
        upload().execScript(QStringLiteral(R"SQL(
DELETE FROM KAMPBAK WHERE SASE_NO LIKE 'TSTBKV%';
DELETE FROM MKAMPIE WHERE SNO = 9791;
INSERT INTO MKAMPIE (SNO, ADI, ORG_TIP, PAKET_KOD) VALUES (9791, 'TEST BAKIM KAMPANYASI', 1, 'TSTBK-2024');
INSERT INTO MODEL (ARC_MODEL_KODU, MODEL, ORG_TIP) VALUES ('TSTBKM', 'TSTANA', 1) ON CONFLICT DO NOTHING;
INSERT INTO ARAC (SASE_NO, ARC_MODEL_KODU) VALUES ('TSTBKV2', 'TSTBKM') ON CONFLICT (SASE_NO) DO UPDATE SET ARC_MODEL_KODU = 'TSTBKM';
INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI) VALUES ('TSTTKS01', 'TSTC2', 'İŞ EMRİ MÜŞTERİ') ON CONFLICT DO NOTHING;
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, SASI_NO, PLAKA_NO, MOTOR_NO, IPTAL) VALUES ('TSTTKS01', 'IEB2', 'TSTBKV2', '34 IE 02', 'MTR2', 'H');
INSERT INTO KAMPBAK (SASE_NO, KAMP_NO, PAKET_NO, YAP_BAYI, YAP_IENO, YAP_TRH, KAYNAK, PLAKA_NO, MUS_KOD, MUS_ADI1) VALUES
    ('TSTBKV1', 9791, 9701, 'TSTTKS01', 'IEB1', TIMESTAMP '2024-05-01 16:00', 'W', '34 W 01', 'TSTC1', 'WEB MÜŞTERİ'),
    ('TSTBKV2', 9791, 9701, 'TSTTKS01', 'IEB2', TIMESTAMP '2024-05-02 10:00', 'D', 'yok sayılır', 'TSTC2', 'yok sayılır');
)SQL"));
        ScriptedUiScope ui;
        TFormBakimKampanya f;
        f.edKampKod->setText(code);
        // findData() gives -1 when the value is not in the list, which would leave the box with no
        // entry chosen; max() falls back to the first entry instead.
        f.cbModel->setCurrentIndex(std::max(0, f.cbModel->findData(model)));
        if (from.isValid()) f.deTarih1->setDate(from);
        f.btnListele->click();
        QStringList got;
        for (int r = 0; r < f.QBakim->recordCount(); ++r) {
            const QString chassis = f.QBakim->rowValue(r, QStringLiteral("SASE_NO")).toString();
            // Without filters the form lists the usages of all campaigns, so rows other than the
            // two inserted above are passed over before comparing.
            if (!chassis.startsWith(QStringLiteral("TSTBKV"))) continue;
            got << chassis + u'/' + f.QBakim->rowValue(r, QStringLiteral("PLAKA_NO")).toString() + u'/'
                       + f.QBakim->rowValue(r, QStringLiteral("MUS_ADI1")).toString();
        }
        QCOMPARE(got, rows);
        QVERIFY(ui->texts().isEmpty());
        if (QTest::currentDataTag() == QLatin1String("no filter")) {
            // Other campaigns' usages may come first; the test's own row carries its code.
            int own = -1;
            for (int r = 0; r < f.QBakim->recordCount() && own < 0; ++r)
                if (f.QBakim->rowValue(r, QStringLiteral("SASE_NO")).toString() == QLatin1String("TSTBKV1")) own = r;
            QVERIFY(own >= 0);
            QVERIFY(!f.QBakim->rowValue(own, QStringLiteral("KAMP_KOD")).toString().isEmpty());
            f.grid->expandAll();
            f.show();
            SaveScreenshot(&f, QStringLiteral("maintenance_campaign_vehicles.png"));
        }
    }
};

VELMORA_TEST_MAIN(TstTechnicalCampaignStatement)
#include "tst_technical_campaign_statement.moc"
