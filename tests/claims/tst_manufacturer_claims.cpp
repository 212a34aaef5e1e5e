// The manufacturer claim editor and list: hand-entered claim numbers, a new claim with a work
// list and template lines saved and reopened, the ready filters as a case table on a small
// fixture, the bulk assignment (all or nothing), deletes, and a read-only user.
#include "claims/claims_services.h"
#include "claims/manufacturer_claim_editor.h"
#include "claims/manufacturer_claim_list.h"
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/ui/data_editors.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

using namespace WorkshopFixture;

namespace {

// Runs the manufacturer claim editor and claim list against a real database and checks both the
// screens and the stored rows. Before each test function and each data row, the fixture script
// deletes and re-inserts its own dealers' claims, the code lists are reloaded and a user with full
// claim rights is set, so no test depends on another's leftovers. Tests then drive a form through
// its widgets, datasets and handlers, and read the result back by SQL, which separates what was
// saved from what is only displayed. Message boxes go through a scripted UI scope, so expected
// answers must be queued before the action that asks for them.
const QString M1 = QStringLiteral("TSTM000001"), M2 = QStringLiteral("TSTM000002");

// Claims 8800000001..7 (M1, and 7 at M2) shaped for the ready filters; recipients 71, 72 of
// the automotive organisation and 73 without one; work lists of recipients 1, 2, 3 and 71; a
// template 98001 that copies its fault codes and asks to clear the lines.
const char *const kFixture = R"SQL(
DROP TRIGGER IF EXISTS TST_FAIL_STATU ON CCLAIMM;
DELETE FROM CCLAIMI WHERE CI_BAYI IN ('TSTM000001', 'TSTM000002');
DELETE FROM CCLAIMM WHERE CL_BAYI IN ('TSTM000001', 'TSTM000002');
DELETE FROM CCLAIMEXM WHERE EX_NO IN (98101, 98102, 98103, 98171);
DELETE FROM CLAIMTI WHERE CTI_CT_ID = 98001;
DELETE FROM CLAIMT WHERE CT_ID = 98001;
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP) VALUES
    ('TSTM000001', 'TEST ÜRETİCİ BAYİ', 'TEST ÜRT', 'İZMİR', 1), ('TSTM000002', 'TEST ÜRETİCİ İKİ', 'TEST ÜRT2', 'İZMİR', 1)
ON CONFLICT (SER_KOD) DO NOTHING;
INSERT INTO CLKODTIP (CC_TIP, CC_KOD, CC_AD, ORG_TIP) VALUES
    (12, '71', 'TEST ÜRETİCİ A', 1), (12, '72', 'TEST ÜRETİCİ B', 1), (12, '73', 'TEST ÜRETİCİ ORGSUZ', 0)
ON CONFLICT DO NOTHING;
INSERT INTO CCLAIMEXM (EX_NO, EX_YER, EX_TIP, EX_TARIH, EX_TARIH2, EX_DONEM, EX_STATU) VALUES
    (98101, 1, 1, DATE '2026-02-01', DATE '2026-03-01', 'TST1', 10), (98102, 2, 1, DATE '2026-02-01', DATE '2026-03-01', 'TST2', 10),
    (98103, 3, 1, DATE '2026-02-01', DATE '2026-03-01', 'TST3', 10), (98171, 71, 1, DATE '2026-02-01', NULL, 'TST71', 10);
INSERT INTO ARAC (SASE_NO, ARC_MODEL_KODU, MOTOR_NO, CL_SOLDDATE) VALUES
    ('TSTMVEH0000000001', 'CITY15', 'MTST1', TIMESTAMP '2025-01-01'), ('TSTMVEH0000000002', 'CITY15', 'MTST2', TIMESTAMP '2025-02-01')
ON CONFLICT (SASE_NO) DO UPDATE SET CL_SOLDDATE = EXCLUDED.CL_SOLDDATE;
INSERT INTO CCLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_ARACTIP, CL_GARTIP, CL_CL_ALICI, CL_CL_EXNO, CL_CL_STATU, CL_CL_SEQNO,
                     CL_ARIZATRH, CL_TAMIRTRH, CL_TESLIMTRH, CL_BASTRH, CL_AKOD, CL_BKOD, CL_CKOD) VALUES
    ('TSTM000001', 8800000001, 'TSTMVEH0000000001', 'CITY15', 'W', 1, 98101, 2, 'A001', TIMESTAMP '2026-01-01', TIMESTAMP '2026-01-10', TIMESTAMP '2025-01-01', TIMESTAMP '2026-01-09', '01', '02', '01'),
    ('TSTM000001', 8800000002, 'TSTMVEH0000000002', 'CITY15', 'W', 2, 98102, 0, NULL, TIMESTAMP '2026-01-01', TIMESTAMP '2025-12-01', TIMESTAMP '2025-02-03', TIMESTAMP '2025-11-30', '01', '02', '01'),
    ('TSTM000001', 8800000003, 'TSTMVEH0000000003', 'CITY15', 'W', 3, 98103, 0, NULL, TIMESTAMP '2025-01-01', TIMESTAMP '2026-01-01', TIMESTAMP '2023-01-01', TIMESTAMP '2025-12-31', '01', '02', '01'),
    ('TSTM000001', 8800000004, 'TSTMVEH0000000004', 'CITY15', 'W', 1, NULL, 0, NULL, TIMESTAMP '2025-12-01', TIMESTAMP '2026-01-09', TIMESTAMP '2023-01-10', TIMESTAMP '2026-01-08', '01', '02', '01'),
    ('TSTM000001', 8800000005, 'TSTMVEH0000000005', 'CITY15', 'W', NULL, NULL, NULL, 'B001', NULL, TIMESTAMP '2026-01-08', TIMESTAMP '2023-01-10', NULL, NULL, '02', NULL),
    ('TSTM000001', 8800000006, 'TSTMVEH0000000006', 'CITY15', 'W', 1, NULL, 0, NULL, NULL, TIMESTAMP '2026-02-02', NULL, TIMESTAMP '2026-02-01 10:00', '01', '02', '01'),
    ('TSTM000002', 8800000007, 'TSTMVEH0000000006', 'CITY15', 'W', 1, NULL, 0, NULL, NULL, TIMESTAMP '2026-02-02', NULL, TIMESTAMP '2026-02-01 15:00', '01', '02', '01');
INSERT INTO CCLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_MIKTAR, CI_ANA) VALUES
    ('TSTM000001', 8800000001, 1, 1, 1, 'OP1', 1, '-'), ('TSTM000001', 8800000001, 1, 2, 1, 'P1', 1, 'X'),
    ('TSTM000001', 8800000002, 1, 1, 1, 'OP1', 1, '-'), ('TSTM000001', 8800000002, 1, 1, 2, 'OP2XXX', 1, '-'),
    ('TSTM000001', 8800000002, 1, 2, 1, 'P2', 1, ''),
    ('TSTM000001', 8800000003, 1, 1, 1, 'DISSTN01', 2, '-'),
    ('TSTM000001', 8800000004, 1, 4, 1, 'DP1', 1, '-'), ('TSTM000001', 8800000004, 1, 3, 1, 'HRCISC1', 1, '-'),
    ('TSTM000001', 8800000006, 1, 1, 1, 'OP1', 1, '-'), ('TSTM000001', 8800000006, 1, 2, 1, 'P6', 1, 'X'),
    ('TSTM000002', 8800000007, 1, 1, 1, 'OP1', 1, '-'), ('TSTM000002', 8800000007, 1, 2, 1, 'P6', 1, 'X');
INSERT INTO CLAIMT (CT_ID, CT_KOD, CT_AKOD, CT_BKOD, CT_CKOD, CT_UPD_HEADER, CT_CLR_DETAIL) VALUES
    (98001, 'TSTŞABLON', '03', '04', '05', 1, 1);
INSERT INTO CLAIMTI (CTI_CT_ID, CTI_SIRA, CTI_TIP, CTI_KOD, CTI_AD, CTI_SURE, CTI_MIKTAR, CTI_ANA, CTI_COST) VALUES
    (98001, 1, 1, 'OPT1', 'Şablon işçilik', 1.2, 1, '-', 150), (98001, 2, 2, 'PT1', 'Şablon parça', NULL, 2, 'X', 320);
)SQL";

// Sets the global user the forms take their rights from, so it must run before a form is made. In
// these tests "Y" may change claims, "O" may open the list but change nothing, and "H" may not
// open even the list.
void claimUser(const QString &right)
{
    CurrentUser.login = QStringLiteral("merkez.kullanici");
    CurrentUser.claim = right;
    CurrentUser.org_tip = 0;
    // The year feeds the number of a hand-entered claim: with 2026 a new claim is expected to
    // start with 269999.
    FirmYearText = QStringLiteral("2026");
}

// Builds the list by hand, without ShowManufacturerClaimList, so a test holds the form itself and
// can call its handlers directly. Rights are read from CurrentUser here, at creation; a later
// claimUser call does not reach a list already made. The caller deletes the form.
TFormClaimClaimBr *makeList()
{
    auto *f = new TFormClaimClaimBr;
    f->setrights(0, CurrentUser.claim);
    f->setkeyfield(QStringLiteral("CL_CLAIMNO"));
    f->setsomethings();
    f->createform(false, false, false, true, false, true);
    return f;
}

// Gives the row's record number, or -1 when the list does not hold the claim. The dealer is part
// of the key along with the claim number. The locate also makes that row current, and the delete
// tests call this for that effect alone.
int rowOf(TFormClaimClaimBr *f, const QString &dealer, double no)
{
    return f->TableBr->locate(QStringLiteral("CL_BAYI;CL_CLAIMNO"), QVariantList{dealer, no}) ? f->TableBr->recNo() : -1;
}

}   // namespace

// Each slot is independent: Qt Test calls init() before each one, and before each row of the
// data-driven ones, so a claim changed in one test is back to its fixture state in the next.
class TstManufacturerClaims : public QObject {
    Q_OBJECT

    QVariant value(const QString &sql)
    {
        // First column of the first row, or an invalid QVariant when the query returns nothing. It
        // reads through the same upload() connection that loads the fixture.
        const PgResult r = upload().exec(sql);
        return r.rowCount() ? r.value(0, 0) : QVariant();
    }
    // The claim's recipient, status and sequence number as "recipient/status/seq".
    QString state(double no)
    {
        // Nulls become empty text, because in SQL one null operand would turn the whole
        // concatenation into null. Claim 8800000001 reads "1/2/A001"; claim 8800000005, without
        // recipient and status, reads "//B001".
        return value(QStringLiteral("SELECT COALESCE(CL_CL_ALICI::text, '') || '/' || COALESCE(CL_CL_STATU::text, '') || '/' || "
                                    "COALESCE(CL_CL_SEQNO, '') FROM CCLAIMM WHERE CL_CLAIMNO = %1")
                         .arg(qint64(no)))
            .toString();
    }

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    void init()
    {
        // The script must run before the code lists are opened, since it inserts recipients 71, 72
        // and 73 that the lookups have to contain.
        upload().execScript(QString::fromUtf8(kFixture));
        OpenClaimCodeLists();
        // Type 12 is the CLKODTIP type under which the fixture stores its recipients; reloading it
        // makes them visible to the forms even when the lookup was filled earlier.
        RefreshLookup(QStringLiteral("CLKODTIP"), 12);
        claimUser(QStringLiteral("Y"));
    }

    // The number is the year's last two digits, then 9999, then the counter padded to four digits:
    // 2024 and 17 give 24 9999 0017. The counter therefore runs from 1 to 9999, and the rows test
    // both ends and the first value outside each.
    void handClaimNumbers_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<qint64>("expected");   // 0: refused
        QTest::newRow("2024, 17") << "2024" << qint64(17) << qint64(2499990017);
        QTest::newRow("2026, first") << "2026" << qint64(1) << qint64(2699990001);
        QTest::newRow("last counter") << "2026" << qint64(9999) << qint64(2699999999);
        QTest::newRow("counter past 9999") << "2026" << qint64(10000) << qint64(0);
        QTest::newRow("no counter") << "2026" << qint64(0) << qint64(0);
    }
    // A refusal arrives as a DbError, not as a return value, so both outcomes are checked in one
    // body.
    void handClaimNumbers()
    {
        QFETCH(QString, year);
        QFETCH(qint64, counter);
        QFETCH(qint64, expected);
        try {
            QCOMPARE(HandClaimNumber(year, counter), expected);
        } catch (const DbError &e) {
            // An exception is right only for rows that expect 0; for a row with a real number this
            // comparison fails the test. The message has to name the 9999 limit.
            QCOMPARE(expected, qint64(0));
            QVERIFY(e.message().contains(QStringLiteral("9999")));
        }
    }

    // Follows one claim through its whole life in the editor: created, given a dealer, vehicle,
    // recipient, work list and lines, saved, closed, reopened, changed and cancelled. The steps
    // build on each other, so their order matters.
    void newClaimWithWorkListAndTemplate()
    {
        ScriptedUiScope ui;
        TBayiRec rec;
        // A record number of -1 asks the editor for a new claim; an existing one is opened by
        // dealer and claim number.
        rec.KayitNo = -1;
        // QPointer becomes null when the form is destroyed, which is how the tests prove that an
        // editor is really gone and not just hidden.
        QPointer<TFormClaimUreticiEdit> e = ShowManufacturerClaimEditor(rec);
        QVERIFY(e);
        const double no = e->QClaimM->value(QStringLiteral("CL_CLAIMNO")).toDouble();
        // The number is held as a double, so it is converted to qint64 before its digits are
        // compared; the default text form of a double would turn ten digits into exponent
        // notation.
        QVERIFY2(QString::number(qint64(no)).startsWith(QStringLiteral("269999")), qPrintable(QString::number(no, 'f', 0)));
        QVERIFY(e->cbBayi->isEnabled());
        // Lines need a dealer first.
        QTest::mouseClick(e->btnKalemEkle, Qt::LeftButton);
        QVERIFY(ui->shown(QStringLiteral("Önce bayi kodu seçiniz!")));
        QVERIFY(e->QClaimI->isEmpty());
        // Before a vehicle only recipients without organisation are offered.
        QCOMPARE(e->QYer->recordCount() > 0 && e->QYer->locate(QStringLiteral("YER"), 73), true);
        // Recipient 71 belongs to organisation 1, so it may appear only after a vehicle has been
        // chosen; the same lookup is expected to find it after applyVehicle below.
        QVERIFY(!e->QYer->locate(QStringLiteral("YER"), 71));
        e->QClaimM->setValue(QStringLiteral("CL_BAYI"), M1);
        e->QClaimM->setValue(QStringLiteral("CL_GARTIP"), QStringLiteral("X"));
        // Fills the model and the delivery date from the vehicle's own record, here CITY15 and the
        // sold date 2025-01-01, and widens the recipients on offer to those of the organisation.
        e->applyVehicle(QStringLiteral("TSTMVEH0000000001"));
        QCOMPARE(e->QClaimM->value(QStringLiteral("CL_ARACTIP")).toString(), QStringLiteral("CITY15"));
        QCOMPARE(e->QClaimM->value(QStringLiteral("CL_TESLIMTRH")).toDate(), QDate(2025, 1, 1));
        QVERIFY(e->QYer->locate(QStringLiteral("YER"), 71));
        e->QClaimM->setValue(QStringLiteral("CL_CL_ALICI"), 71);
        // Work lists are narrowed to the chosen recipient: of the fixture's four, only 98171
        // belongs to 71. It has no end date.
        QCOMPARE(e->QExtre->recordCount(), 1);
        e->QClaimM->setValue(QStringLiteral("CL_CL_EXNO"), 98171.0);
        QTest::mouseClick(e->btnKalemEkle, Qt::LeftButton);
        e->QClaimI->setValue(QStringLiteral("CI_KOD"), QStringLiteral("OPEL1"));
        e->QClaimI->post();
        // The dealer is part of the key of each line, so once a line exists the dealer box is
        // locked.
        QVERIFY(!e->cbBayi->isEnabled());
        // The template: codes copied, "clear the lines?" answered No, lines numbered on.
        ui->answer(Answer::No);
        // The template asks for the lines to be cleared, but the queued No keeps the typed OPEL1.
        // One typed line plus two from the template makes three, and the new ones continue the
        // numbering at 2 and 3.
        e->applyTemplate(98001);
        QCOMPARE(e->QClaimM->value(QStringLiteral("CL_AKOD")).toString(), QStringLiteral("03"));
        QCOMPARE(e->QClaimI->recordCount(), 3);
        QList<int> numbers;
        for (int r = 0; r < 3; ++r) numbers << e->QClaimI->rowValue(r, QStringLiteral("CI_SIRANO")).toInt();
        // Sorted because the test is about the numbers being unique and without gaps, not about
        // the order in which the dataset holds the lines.
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers, (QList<int>{1, 2, 3}));
        // An "X" claim without operation code is saved after the warning.
        QVERIFY(e->btnSaklaClick());
        QVERIFY(ui->shown(QStringLiteral("X Claim için operasyon kodu seçmediniz!")));
        // The cast to bigint drops any decimals of the numeric column, so the text compares
        // exactly as "98171/TSTM000001".
        QCOMPARE(value(QStringLiteral("SELECT CAST(CL_CL_EXNO AS bigint) || '/' || CL_BAYI FROM CCLAIMM WHERE CL_CLAIMNO = %1")
                           .arg(qint64(no)))
                     .toString(),
                 QStringLiteral("98171/") + M1);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CCLAIMI WHERE CI_BAYI = 'TSTM000001' AND CI_CLAIMNO = %1").arg(qint64(no))).toInt(),
                 3);
        for (int i = 0; i < e->tabs->count(); ++i) {
            e->tabs->setCurrentIndex(i);
            SaveScreenshot(e, QStringLiteral("manufacturer_claim_editor_%1.png").arg(i));
        }
        e->close();
        // A deferred delete waits for an event loop, and none runs between these lines, so the
        // event is delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!e);

        // Reopened: the work list and the lines are there; a second open brings it forward.
        rec.BayiKod = M1;
        // With dealer and number both set, the editor loads the stored claim. Opening the same
        // claim twice must return the same form, so that two editors never hold competing changes
        // to it.
        rec.KayitNo = no;
        e = ShowManufacturerClaimEditor(rec);
        QVERIFY(e);
        QCOMPARE(ShowManufacturerClaimEditor(rec), e.data());
        QCOMPARE(e->QClaimM->value(QStringLiteral("CL_CL_EXNO")).toDouble(), 98171.0);
        QCOMPARE(e->QClaimI->recordCount(), 3);
        QVERIFY(!e->cbBayi->isEnabled());
        // Another recipient drops the work list; status 1 drops the sequence number.
        e->QClaimM->edit();
        e->QClaimM->setValue(QStringLiteral("CL_CL_SEQNO"), QStringLiteral("A009"));
        // The work list 98171 belongs to recipient 71, so keeping it under recipient 72 would
        // leave the claim on another recipient's list; the change therefore clears it.
        e->QClaimM->setValue(QStringLiteral("CL_CL_ALICI"), 72);
        QVERIFY(e->QClaimM->value(QStringLiteral("CL_CL_EXNO")).isNull());
        e->QClaimM->setValue(QStringLiteral("CL_CL_STATU"), 1);
        QVERIFY(ui->shown(QStringLiteral("Seq.No silinecektir!")));
        QVERIFY(e->QClaimM->value(QStringLiteral("CL_CL_SEQNO")).isNull());
        // Closing with changes is refused; "İptal" drops them.
        e->close();
        QVERIFY(ui->shown(QStringLiteral("Değişiklikleri saklayın yada iptal edin!")));
        QVERIFY(e->isVisible());
        // Cancelling restores the stored work list and leaves nothing unsaved, which is what
        // allows the close that follows.
        QTest::mouseClick(e->btnIptal, Qt::LeftButton);
        QCOMPARE(e->QClaimM->value(QStringLiteral("CL_CL_EXNO")).toDouble(), 98171.0);
        e->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!e);
        QVERIFY(ui->drained());
    }

    // A stored claim with lines keeps its dealer: the dealer box stays disabled while the claim
    // goes into edit by a typed value and back by "İptal", and the dealer stored stays.
    void dealerFixedOnceTheClaimHasLines()
    {
        ScriptedUiScope ui;
        TBayiRec rec;
        rec.BayiKod = M1;
        rec.KayitNo = 8800000001.0;
        QPointer<TFormClaimUreticiEdit> e = ShowManufacturerClaimEditor(rec);
        QVERIFY(e);
        Robot r(e);
        const QString dealer = r.shown(QStringLiteral("cbBayi"));
        QVERIFY(!e->cbBayi->isEnabled());
        // Typing into an unrelated field is enough to put the claim into edit; that state change
        // must not enable the dealer box again.
        r.enter(QStringLiteral("edExp1"), QStringLiteral("İNCELEME NOTU"));
        QVERIFY(e->QClaimM->isEditing());
        QVERIFY(!e->cbBayi->isEnabled());
        QTest::keyClick(e->cbBayi, Qt::Key_Down);   // a disabled box takes no key
        QCOMPARE(r.shown(QStringLiteral("cbBayi")), dealer);
        r.click(QStringLiteral("btnIptal"));
        QVERIFY(!e->QClaimM->isEditing());
        QVERIFY(!e->cbBayi->isEnabled());
        QCOMPARE(Robot::stored(QStringLiteral("SELECT CL_BAYI FROM CCLAIMM WHERE CL_CLAIMNO = 8800000001")).toString(), M1);
        e->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!e);
    }

    // A save the server refuses shows "Hata :" and the message, writes nothing and keeps
    // what was typed.
    void saveFailureKeepsTyping()
    {
        ScriptedUiScope ui;
        TBayiRec rec;
        rec.BayiKod = M1;
        rec.KayitNo = 8800000001.0;
        QPointer<TFormClaimUreticiEdit> e = ShowManufacturerClaimEditor(rec);
        QVERIFY(e);
        Robot r(e);
        // The trigger makes the server refuse each update of CCLAIMM, so the failure comes from
        // the database itself and not from a check in the editor. It is created after the editor
        // has loaded the claim.
        upload().execScript(QStringLiteral(
            "CREATE OR REPLACE FUNCTION TST_FAIL_EXP() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "RAISE EXCEPTION 'test: kayıt reddedildi'; END $$; "
            "CREATE TRIGGER TST_FAIL_EXP BEFORE UPDATE ON CCLAIMM FOR EACH ROW EXECUTE FUNCTION TST_FAIL_EXP();"));
        // A failed QVERIFY returns from the function at once, so the trigger is dropped by a
        // guard. The fixture script does not remove this one, and if it stayed, later tests could
        // not update a claim.
        const auto drop = qScopeGuard([] { upload().execScript(QStringLiteral("DROP TRIGGER TST_FAIL_EXP ON CCLAIMM")); });
        const QVariant before = Robot::stored(QStringLiteral("SELECT CL_CL_EXP1 FROM CCLAIMM WHERE CL_CLAIMNO = 8800000001"));
        r.enter(QStringLiteral("edExp1"), QStringLiteral("RED NOTU"));
        r.click(QStringLiteral("btnSakla"));
        QVERIFY2(ui->lastText().startsWith(QStringLiteral("Hata :")), qPrintable(ui->texts().join(u'|')));
        QCOMPARE(r.shown(QStringLiteral("edExp1")), QStringLiteral("RED NOTU"));
        QCOMPARE(Robot::stored(QStringLiteral("SELECT CL_CL_EXP1 FROM CCLAIMM WHERE CL_CLAIMNO = 8800000001")), before);
        // The refused text is still an unsaved change, and the editor will not close over one, so
        // it has to be cancelled first.
        r.click(QStringLiteral("btnIptal"));
        e->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!e);
    }

    // A new claim cancelled before saving closes its editor and writes nothing.
    void newClaimCancelled()
    {
        ScriptedUiScope ui;
        TBayiRec rec;
        rec.KayitNo = -1;
        QPointer<TFormClaimUreticiEdit> e = ShowManufacturerClaimEditor(rec);
        QVERIFY(e);
        const double no = e->QClaimM->value(QStringLiteral("CL_CLAIMNO")).toDouble();
        // There is no close() here: for a claim that was never stored, cancelling is itself
        // expected to close the editor.
        QTest::mouseClick(e->btnIptal, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!e);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CCLAIMM WHERE CL_CLAIMNO = %1").arg(qint64(no))).toInt(), 0);
    }

    // Each row gives a filter's key and the fixture claims it must keep. The fixture places claims
    // just inside and just outside the limits, so changing a date or line there can move a claim
    // between several rows.
    void readyFilters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QList<int>>("claims");   // last digit of 880000000n
        QTest::newRow("none") << 0 << QList<int>{1, 2, 3, 4, 5, 6, 7};
        // Claims 1 and 2 both failed on 2026-01-01, 59 days before their work lists end on
        // 2026-03-01. Only claim 1, for recipient 1, is expected: 59 lies between the two limits,
        // and claim 2 goes to recipient 2.
        QTest::newRow("1 failure date, 55/89 days") << 1 << QList<int>{1};
        // Claim 2 was repaired on 2025-12-01, 90 days before its list's end and so one day past
        // 89. Claim 1, repaired on 2026-01-10, has 50 days and stays out.
        QTest::newRow("101 repair date") << 101 << QList<int>{2};
        // Claim 3 has a labour line and no part. Claim 5 has no lines at all and still counts,
        // while claim 4, with lines of types 3 and 4 only, does not.
        QTest::newRow("2 labour without parts") << 2 << QList<int>{3, 5};
        QTest::newRow("3 two labour codes") << 3 << QList<int>{2};
        QTest::newRow("4 quantity above 1") << 4 << QList<int>{3};
        QTest::newRow("5 DISSTN") << 5 << QList<int>{3};
        // No fixture line carries such a code, so the correct result is an empty list.
        QTest::newRow("6 DISISC") << 6 << QList<int>{};
        QTest::newRow("7 HRCISC") << 7 << QList<int>{4};
        QTest::newRow("14 outside purchase") << 14 << QList<int>{4};
        // Claim 2 does have a part, but it is not marked "X"; claims 3, 4 and 5 have no part line.
        QTest::newRow("15 no main part") << 15 << QList<int>{2, 3, 4, 5};
        // Claims 6 and 7 share a vehicle, and their start times are 10:00 and 15:00 on the same
        // day, so a match must not depend on equal start timestamps.
        QTest::newRow("8 same vehicle and date, two dealers") << 8 << QList<int>{6, 7};
        // Claim 2 says delivered on 2025-02-03 while its vehicle was sold on 2025-02-01; for claim
        // 1 the two dates agree.
        QTest::newRow("9 delivery date not the sold date") << 9 << QList<int>{2};
        QTest::newRow("10 no labour") << 10 << QList<int>{4, 5};
        // Days run from delivery to the repair date: claim 3 has 1096, claim 4 has 1095 and claim
        // 5 has 1094. Counting to the start date instead would give claim 4 only 1094 and lose it.
        QTest::newRow("11 warranty over (1095 days yes, 1094 no)") << 11 << QList<int>{3, 4};
        // Claim 5 has a B code but no A code, so one missing code of the two is enough.
        QTest::newRow("12 no A or B code") << 12 << QList<int>{5};
        QTest::newRow("13 no C code") << 13 << QList<int>{5};
    }
    void readyFilters()
    {
        QFETCH(int, filter);
        QFETCH(QList<int>, claims);
        ScriptedUiScope ui;
        TFormClaimClaimBr *f = makeList();
        // Chosen by the item's data, because the filter keys are not positions in the box: 101 and
        // 14, for example, stand out of sequence.
        f->cbHazir->setCurrentIndex(f->cbHazir->findData(filter));
        QVERIFY(f->filter());
        QList<int> got;
        for (int r = 0; r < f->TableBr->recordCount(); ++r) {
            const qint64 no = qint64(f->TableBr->rowValue(r, QStringLiteral("CL_CLAIMNO")).toDouble());
            // The database may hold other claims that also pass the filter, so only the seven
            // fixture numbers are compared, reduced to their last digit.
            if (no >= 8800000001 && no <= 8800000007) got << int(no - 8800000000);
        }
        std::sort(got.begin(), got.end());
        QCOMPARE(got, claims);
        if (filter == 0) SaveScreenshot(f, QStringLiteral("manufacturer_claim_list.png"));
        delete f;
    }

    // A search value and the other filters narrow the same way, all bound.
    void searchFields()
    {
        ScriptedUiScope ui;
        TFormClaimClaimBr *f = makeList();
        f->cbAlan->setCurrentIndex(f->cbAlan->findData(2));   // "Şase No"
        f->edAranan->setText(QStringLiteral("TSTMVEH0000000006"));
        QVERIFY(f->filter());
        // Claims 6 and 7, of two dealers, are for this vehicle.
        QCOMPARE(f->TableBr->recordCount(), 2);
        f->edAranan->setText(QStringLiteral("TSTMVEH%'; DROP TABLE CCLAIMM; --"));
        QVERIFY(f->filter());
        // The quote, the percent sign and the statement after it are all taken as plain search
        // text, which no vehicle number equals.
        QCOMPARE(f->TableBr->recordCount(), 0);
        f->cbAlan->setCurrentIndex(f->cbAlan->findData(4));   // "Talep No"
        f->edAranan->setText(QStringLiteral("88x"));
        // A claim number must be numeric, so filter() returns false and tells the user, without
        // running the search.
        QVERIFY(!f->filter());
        QVERIFY(ui->shownContaining(QStringLiteral("geçerli bir sayı değil")));
        f->edAranan->setText(QStringLiteral("8800000003"));
        QVERIFY(f->filter());
        QCOMPARE(f->TableBr->recordCount(), 1);
        delete f;
    }

    // Covers the list's operations on several selected rows: assigning recipient and status,
    // filling delivery dates and applying a template. Each returns the number of claims it
    // changed, and assign returns -1 when the server refuses.
    void bulkAssignmentIsAllOrNothing()
    {
        ScriptedUiScope ui;
        TFormClaimClaimBr *f = makeList();
        f->edServis->setText(M1);
        QVERIFY(f->filter());
        // Claim 4 comes first and would succeed on its own; only claim 2 trips the trigger.
        // Finding claim 4 unchanged afterwards shows that the whole assignment was rolled back.
        const QVector<int> rows{rowOf(f, M1, 8800000004), rowOf(f, M1, 8800000002)};
        // The second claim's status change fails at the server: the recipients stay too.
        upload().execScript(QStringLiteral(
            "CREATE OR REPLACE FUNCTION TST_FAIL_STATU() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.CL_CLAIMNO = 8800000002 AND NEW.CL_CL_STATU = 5 THEN RAISE EXCEPTION 'test: refused'; END IF; RETURN NEW; END $$; "
            "CREATE TRIGGER TST_FAIL_STATU BEFORE UPDATE ON CCLAIMM FOR EACH ROW EXECUTE FUNCTION TST_FAIL_STATU();"));
        QCOMPARE(f->assign(rows, 72, false, 5, false), -1);
        QVERIFY(ui->shownContaining(QStringLiteral("Hata:")));
        QCOMPARE(state(8800000004), QStringLiteral("1/0/"));
        QCOMPARE(state(8800000002), QStringLiteral("2/0/"));
        upload().execScript(QStringLiteral("DROP TRIGGER TST_FAIL_STATU ON CCLAIMM"));
        // Status 1 only where empty: the sent claim keeps its status and sequence number.
        const QVector<int> two{rowOf(f, M1, 8800000001), rowOf(f, M1, 8800000005)};
        // An invalid QVariant means that field is not assigned, and the flag after a value limits
        // it to claims where the field is empty. Claim 1 already has status 2, so only claim 5
        // changes and the count is 1.
        QCOMPARE(f->assign(two, QVariant(), false, 1, true), 1);
        QCOMPARE(state(8800000001), QStringLiteral("1/2/A001"));
        QCOMPARE(state(8800000005), QStringLiteral("/1/"));
        // Recipient only where empty.
        QCOMPARE(f->assign(two, 72, true, QVariant(), false), 1);
        QCOMPARE(state(8800000005), QStringLiteral("72/1/"));
        // Delivery dates from the vehicles' sold dates, where set.
        upload().exec(QStringLiteral("UPDATE CCLAIMM SET CL_TESLIMTRH = NULL WHERE CL_CLAIMNO IN (8800000001, 8800000003)"));
        // The rows were changed by SQL behind the list's back, so it is loaded again, and the row
        // numbers are then looked up afresh.
        QVERIFY(f->filter());
        // Only claim 1's vehicle is given a sold date by the fixture; claim 3's vehicle is not
        // among those inserted, so its date stays empty and is not counted.
        QCOMPARE(f->updateDeliveryDates({rowOf(f, M1, 8800000001), rowOf(f, M1, 8800000003)}), 1);
        QCOMPARE(value(QStringLiteral("SELECT CAST(CL_TESLIMTRH AS date) FROM CCLAIMM WHERE CL_CLAIMNO = 8800000001")).toDate(),
                 QDate(2025, 1, 1));
        // The template onto two claims: header codes, lines replaced and numbered from 1.
        QCOMPARE(f->applyTemplate({rowOf(f, M1, 8800000001), rowOf(f, M1, 8800000003)}, 98001), 2);
        // This template clears the old lines, so DISSTN01 is gone from claim 3. Numbering runs on
        // across the line types: labour OPT1 is 1 and part PT1 is 2, followed by the copied A code
        // 03.
        QCOMPARE(value(QStringLiteral("SELECT string_agg(CI_SIRANO || CI_KOD, ',' ORDER BY CI_TIP, CI_SIRANO) || '/' || "
                                      "(SELECT CL_AKOD FROM CCLAIMM WHERE CL_CLAIMNO = 8800000003) FROM CCLAIMI "
                                      "WHERE CI_CLAIMNO = 8800000003"))
                     .toString(),
                 QStringLiteral("1OPT1,2PT1/03"));
        delete f;
    }

    void deletes()
    {
        ScriptedUiScope ui;
        TFormClaimClaimBr *f = makeList();
        f->edServis->setText(M1);
        QVERIFY(f->filter());
        // Called only to make the claim current, since the delete button works on the current row.
        // Claim 1 has status 2, so it is refused before any question is asked.
        rowOf(f, M1, 8800000001);
        f->btnDeleteClick();
        QVERIFY(ui->shown(QStringLiteral("İşlem görmüş claim silinemez!. Silmek için \"Yeni\" statüsüne alınız.")));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CCLAIMM WHERE CL_CLAIMNO = 8800000001")).toInt(), 1);
        // A claim without status deletes like status 0, with its lines.
        upload().exec(QStringLiteral("UPDATE CCLAIMM SET CL_CL_STATU = NULL WHERE CL_CLAIMNO = 8800000002"));
        f->TableBr->refresh();   // the list shows the claim as it is now
        rowOf(f, M1, 8800000002);
        // Queued before the click, because the delete asks for confirmation while the handler is
        // running.
        ui->answer(Answer::Yes);
        f->btnDeleteClick();
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CCLAIMM WHERE CL_CLAIMNO = 8800000002")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CCLAIMI WHERE CI_CLAIMNO = 8800000002")).toInt(), 0);
        QVERIFY(ui->drained());
        delete f;
    }

    // Tries each changing action as a user who may only look, and compares the stored claims
    // before and after.
    void readOnlyUserChangesNothing()
    {
        claimUser(QStringLiteral("O"));
        ScriptedUiScope ui;
        // One hash over the full text of the test dealers' claims catches a change in any column.
        // The fixed order matters, as the same rows in another order would hash differently.
        const QString before = value(QStringLiteral("SELECT md5(string_agg(CCLAIMM::text, ',' ORDER BY CL_CLAIMNO)) FROM CCLAIMM "
                                                    "WHERE CL_BAYI LIKE 'TSTM%'"))
                                   .toString();
        TBayiRec rec;
        rec.BayiKod = M1;
        rec.KayitNo = 8800000003;
        QVERIFY(!ShowManufacturerClaimEditor(rec));
        TFormClaimClaimBr *f = makeList();
        f->edServis->setText(M1);
        QVERIFY(f->filter());
        rowOf(f, M1, 8800000003);
        f->btnDeleteClick();
        // A status is chosen first, so that the assignment has something to do and the refusal
        // comes from the missing right, not from an empty choice.
        f->cbAtaStatu->setCurrentIndex(f->cbAtaStatu->findData(1));
        f->btnAtaClick();
        f->teslimClick();
        f->sablonClick();
        int refused = 0;
        for (const ShownMessage &m : ui->messages) refused += m.text == QStringLiteral("Yetkiniz yok!");
        // One refusal each from opening the editor, deleting, assigning, updating delivery dates
        // and applying a template.
        QCOMPARE(refused, 5);
        QVERIFY(ui->drained());
        QCOMPARE(value(QStringLiteral("SELECT md5(string_agg(CCLAIMM::text, ',' ORDER BY CL_CLAIMNO)) FROM CCLAIMM "
                                      "WHERE CL_BAYI LIKE 'TSTM%'"))
                     .toString(),
                 before);
        delete f;
        claimUser(QStringLiteral("H"));
        // Without any claim right the list itself does not open, and -1 is returned in place of a
        // claim number.
        QCOMPARE(ShowManufacturerClaimList(0, QString()), -1.0);
        QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
    }
};

VELMORA_TEST_MAIN(TstManufacturerClaims)
#include "tst_manufacturer_claims.moc"
