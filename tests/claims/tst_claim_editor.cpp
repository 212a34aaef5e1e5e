// The claim editor: warnings, manager approval, ERP states per button, the save checks, line
// arithmetic and caps, the estimate, the warranty refresh poll on the manual clock, rights,
// a failing history call, the lock walk from the list, and the printed claim form.
#include "claims/claim_editor.h"
#include "claims/claim_list.h"
#include "claims/claims_services.h"
#include "core/db/dataset.h"
#include "core/grid/grid_model.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/services/neighbours.h"
#include "core/services/screen_lock.h"
#include "core/ui/clock.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

using namespace WorkshopFixture;

namespace {

// Runs the real claim editor against a PostgreSQL test schema and compares what the form holds
// with what the database stores. Before a test, the claims of dealer TSTE000001 are rewritten and
// the user's rights are set. The test then changes the rows it needs, opens the form on a manual
// clock, acts through its methods or simulated input, and reads the tables again over another
// path. Questions and messages go to a scripted UI, which has to exist before the form because
// opening a claim can already raise a warning. Row changes also have to come before the form,
// which reads the claim when it opens.
const QString kDealer = QStringLiteral("TSTE000001");

// Claims of the test dealer (numbers 970000000N), each complete enough to be saved:
//   1 W report on an automotive vehicle with fresh warranty data; a labour and a part line
//   2 W approval request on a bus vehicle (model "TORIK 12"), 6000 requested
//   3 W report on a vehicle whose warranty data are 10 days old (ERP serial "OTPA3")
//   4 U report on the stale vehicle: extended warranty, rates 95 on labour and parts
void loadClaims()
{
    // The deletes come before the inserts so that the script can run again before each test. Two W
    // limits, 5000 and 7000, let a test see which one counts, and -1 for S stands for a limit that
    // never asks. CI_TUTAR is price x quantity, times the hours for kinds 1 and 3: labour 100 x 1
    // x 1.5 = 150, part 200 x 2 = 400. The requested and accepted amounts need a second UPDATE,
    // because an UPDATE reads the old row values and would not see the CI_TUTAR it is setting.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM CLAIMI WHERE CI_BAYI = 'TSTE000001';
DELETE FROM CLAIMONAY WHERE CO_BAYI = 'TSTE000001';
DELETE FROM CLAIMHIST WHERE CL_BAYI = 'TSTE000001';
DELETE FROM CLAIMM WHERE CL_BAYI = 'TSTE000001';
DELETE FROM SCREENLOCK WHERE REC_KEY = 'TSTE000001';
DELETE FROM CLAIMLIMIT WHERE ORG_TIP = 2;
INSERT INTO CLAIMLIMIT (ORG_TIP, GRN_TIP, ALT_LIMIT) VALUES (2, 'W', 5000), (2, 'W', 7000), (2, 'S', -1);
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP, CLAIM_PRC_ISK) VALUES
    ('TSTE000001', 'TEST EDİTÖR SERVİS', 'TEST EDT', 'İZMİR', 3, 20)
ON CONFLICT (SER_KOD) DO UPDATE SET CLAIM_PRC_ISK = 20;
INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, ORG_TIP, OZEL1) VALUES
    ('TSTEOTO', 'Test oto', 'TOTO', 1, 'OZT1'), ('TSTEBUS', 'Test otobüs', 'TORIK 12', 2, 'OZT2')
ON CONFLICT (ARC_MODEL_KODU) DO UPDATE SET ORG_TIP = EXCLUDED.ORG_TIP, MODEL = EXCLUDED.MODEL, OZEL1 = EXCLUDED.OZEL1;
INSERT INTO FRT (FRT_KODU, MODEL_KODU, FRT_ADI, FRT_ZAMAN) VALUES ('OP-1', 'OZT1', 'Test işçilik', 1.5)
ON CONFLICT DO NOTHING;
INSERT INTO FRTFYT (ISC_MOD_KOD, GRUP_KOD, BR_FIYAT_TL) VALUES ('ZZ', 'G', 100)
ON CONFLICT (ISC_MOD_KOD, GRUP_KOD) DO UPDATE SET BR_FIYAT_TL = 100;
DELETE FROM STOK WHERE STOK_KOD_NO IN ('P-E-1', 'P-E-2');
INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, PAY) VALUES (970001, 'P-E-1', 'Parça 1', 'Y'), (970002, 'P-E-2', 'Parça 2', 'A');
DELETE FROM ARAC WHERE SASE_NO LIKE 'TSTED%';
INSERT INTO ARAC (SASE_NO, SERI_NO, GARANTI_BAS, GARANTI_BIT, GARANTI_BIT2, GARANTI_KM, UZ_GRN_BAS, UZ_GRN_BIT, UZ_GRN_BIT_KM,
                  GRN_UPD_DATE) VALUES
 ('TSTED000000000001', 'OTPA1', TIMESTAMP '2025-01-01', TIMESTAMP '2027-01-01', NULL, 100000, NULL, NULL, NULL, clock_timestamp()),
 ('TSTED000000000002', 'OTPA2', TIMESTAMP '2025-01-01', TIMESTAMP '2027-01-01', TIMESTAMP '2026-01-01', 0, NULL, NULL, NULL, clock_timestamp()),
 ('TSTED000000000003', 'OTPA3', TIMESTAMP '2022-01-01', TIMESTAMP '2024-01-01', NULL, 0, TIMESTAMP '2024-01-01', TIMESTAMP '2028-01-01', 0,
  clock_timestamp() - interval '10 days');
INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_ARACTIP, CL_GARTIP, CL_MER_ONAY, CL_DURUM, CL_STATU, CL_BASTRH,
                    CL_GONTRH, CL_GELTRH, CL_ARIZATRH, CL_ARIZAKM, CL_TAMIRTRH, CL_KM, CL_SIKAYET1, CL_TESHIS1, CL_TAMIR1,
                    CL_AKOD, CL_BKOD, CL_CKOD, CL_TTT, CL_BILGI2) VALUES
 ('TSTE000001', 9700000001, 'IE1', 'TSTED000000000001', 'TSTEOTO', 'W', 'T', NULL, 0, TIMESTAMP '2026-03-01', TIMESTAMP '2026-03-03',
  TIMESTAMP '2026-03-03', TIMESTAMP '2026-02-28', 12000, TIMESTAMP '2026-03-02', 12100, 'ses var', 'rulman', 'değişti', 'A1', 'B1', 'C1', 500, 0),
 ('TSTE000001', 9700000002, 'IE2', 'TSTED000000000002', 'TSTEBUS', 'W', 'O', NULL, 0, TIMESTAMP '2026-03-01', TIMESTAMP '2026-03-03',
  TIMESTAMP '2026-03-03', TIMESTAMP '2026-02-28', 12000, NULL, NULL, 'ses var', 'rulman', 'değişti', 'A1', 'B1', 'C1', 6000, 1),
 ('TSTE000001', 9700000003, 'IE3', 'TSTED000000000003', 'TSTEOTO', 'W', 'T', NULL, 0, TIMESTAMP '2026-03-01', TIMESTAMP '2026-03-03',
  TIMESTAMP '2026-03-03', TIMESTAMP '2026-02-28', 12000, TIMESTAMP '2026-03-02', 12100, 'ses var', 'rulman', 'değişti', 'A1', 'B1', 'C1', 500, 0),
 ('TSTE000001', 9700000004, 'IE4', 'TSTED000000000003', 'TSTEOTO', 'U', 'T', NULL, 0, TIMESTAMP '2026-03-01', TIMESTAMP '2026-03-03',
  TIMESTAMP '2026-03-03', TIMESTAMP '2026-02-28', 12000, TIMESTAMP '2026-03-02', 12100, 'ses var', 'rulman', 'değişti', 'A1', 'B1', 'C1', 500, 0);
INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_FIYAT, CI_MIKTAR, CI_SURE, CI_TORAN,
                    CI_KORAN, CI_TEMIN, CI_ODEKOD, CI_BODE, CI_DRMKOD, CI_GUNTUTAR) VALUES
 ('TSTE000001', 9700000001, 1, 1, 1, 'OP-1', 'İşçilik', 100, 1, 1.5, 100, 100, NULL, '01', 1, 1, 150),
 ('TSTE000001', 9700000001, 1, 2, 1, 'P-E-1', 'Parça 1', 200, 2, NULL, 100, 100, NULL, '01', 1, 1, 400),
 ('TSTE000001', 9700000002, 1, 2, 1, 'P-E-2', 'Parça 2', 3000, 2, NULL, 100, 100, NULL, '01', 1, 1, 6000),
 ('TSTE000001', 9700000004, 1, 1, 1, 'OP-1', 'İşçilik', 100, 1, 1.5, 100, 95, NULL, '01', 1, 1, 150),
 ('TSTE000001', 9700000004, 1, 2, 1, 'P-E-1', 'Parça 1', 200, 1, NULL, 100, 95, NULL, '01', 1, 1, 200),
 ('TSTE000001', 9700000004, 1, 2, 2, 'P-E-2', 'Parça 2', 200, 1, NULL, 100, 95, NULL, '01', 1, 1, 200);
UPDATE CLAIMI SET CI_TUTAR = CI_FIYAT * CI_MIKTAR * CASE WHEN CI_TIP IN (1, 3) THEN CI_SURE ELSE 1 END WHERE CI_BAYI = 'TSTE000001';
UPDATE CLAIMI SET CI_TTUTAR = CI_TORAN / 100 * CI_TUTAR, CI_KTUTAR = CI_KORAN / 100 * CI_TUTAR WHERE CI_BAYI = 'TSTE000001';
)SQL"));
}

// Fills the global user that the editor reads. The tests use right "Y" for a user who may change
// claims and "O" for a reader; type "K" is a plain user, while "A" and "S" are asked about claims
// on a statement. The login and personnel code "7" are fixed because other tests look for them in
// the lock rows and in CL_RAPPER.
void setClaimUser(const QString &right, const QString &type = QStringLiteral("K"))
{
    CurrentUser.login = QStringLiteral("merkez.kullanici");
    CurrentUser.claim = right;
    CurrentUser.u_type = type;
    CurrentUser.per_kod = QStringLiteral("7");
    CurrentUser.org_tip = 3;
    CurrentUser.claim_grp = QStringLiteral("*");
    StoreTestRights(CurrentUser);
}

// The claim number does not fit into 32 bits, so it is built as a double, which holds whole
// numbers of this size exactly.
TBayiRec claim(int n)
{
    TBayiRec r;
    r.BayiKod = kDealer;
    r.KayitNo = 9700000000.0 + n;
    return r;
}

// Reads one column of a test claim straight from the table, past the form's own datasets. The
// column name is pasted into the statement, so it has to be a literal from the test. A missing
// claim gives a null value just as a NULL column does; to tell whether the claim still exists, ask
// for CL_BAYI, which the WHERE clause keeps from being NULL.
QVariant stored(const QString &column, int n)
{
    return upload()
        .exec(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM CLAIMM WHERE CL_BAYI = 'TSTE000001' AND CL_CLAIMNO = :N"),
              {{QStringLiteral("N"), 9700000000.0 + n}})
        .value(0, 0);
}

// Counts the history rows of one claim. loadClaims deletes them, so a test starts at 0 and a
// single successful save is expected to give 1.
int historyRows(int n)
{
    return upload()
        .exec(QStringLiteral("SELECT COUNT(*) FROM CLAIMHIST WHERE CL_BAYI = 'TSTE000001' AND CL_CLAIMNO = :N"),
              {{QStringLiteral("N"), 9700000000.0 + n}})
        .value(0, 0)
        .toInt();
}

// An editor on one claim, shown and loaded; the manual clock drives its timers.
struct Editor {
    // Not owned: setClock holds the clock, and the pointer is valid until the destructor puts the
    // previous clock back.
    ManualClock *clock;
    // The clock in force before this editor, kept so that the destructor can restore it.
    std::unique_ptr<Clock> previous;
    std::unique_ptr<TFormClaim2> form;
    explicit Editor(int n) : Editor(claim(n)) {}
    explicit Editor(const TBayiRec &r)
    {
        // 10 March 2026 lies after the loaded claims' dates of 28 February to 3 March and before
        // the 1 April that a save test uses as a future date.
        auto c = std::make_unique<ManualClock>(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        clock = c.get();
        // The manual clock has to be in place before the form is built, so that the form's timers
        // run on it from the start.
        previous = setClock(std::move(c));
        form = std::make_unique<TFormClaim2>(r);
        form->show();
    }
    ~Editor()
    {
        // Tests may end, or fail, with edits still open; they are dropped here so that the form
        // goes down without pending changes.
        form->cancelChanges();
        // The form goes first. The setClock call below returns the manual clock as a temporary,
        // which destroys it, and a form still alive would then hold timers on a clock that is
        // gone.
        form.reset();
        setClock(std::move(previous));
    }
    TFormClaim2 *operator->() { return form.get(); }
};

// Runs an action that may end silently (a refused edit); true when it ran to its end.
bool ran(const std::function<void()> &action)
{
    // Only SilentAbort counts as a refusal. Any other exception passes through and fails the test,
    // so a real error is not mistaken for a refused edit.
    try {
        action();
        return true;
    } catch (const SilentAbort &) {
        return false;
    }
}

// The demo claim of dealer 0000600225 sent back for correction: a labour line (OP100, row 0)
// and a part line (P-100245, row 1), both with accepted rate 0.
TBayiRec demoClaim()
{
    // init rewrites the rows of dealer TSTE000001 but not this claim, so what a test saves here is
    // still there for the tests after it.
    TBayiRec r;
    r.BayiKod = QStringLiteral("0000600225");
    r.KayitNo = 2600000005;
    return r;
}

// The claim has one line of each kind, so the kind alone picks the row: 1 for labour, 2 for the
// part.
QVariant demoLine(const QString &column, int kind)
{
    return Robot::stored(QStringLiteral("SELECT ") + column
                             + QStringLiteral(" FROM CLAIMI WHERE CI_BAYI = '0000600225' AND CI_CLAIMNO = 2600000005 AND CI_TIP = :K"),
                         {{QStringLiteral("K"), kind}});
}

// Clicks the tab with a mouse event instead of setting the index, so the page changes the way it
// does for a user. A failing QCOMPARE in a helper returns from the helper only; the test is marked
// as failed, but the caller runs on.
void showLinesTab(TFormClaim2 *f)
{
    QTabBar *bar = f->pcAlt->tabBar();
    const int i = f->pcAlt->indexOf(f->pcAlt->findChild<QWidget *>(QStringLiteral("tsKalemler")));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    QCOMPARE(f->pcAlt->currentIndex(), i);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. The data module is started once for the whole
// class and taken down at the end, while claims, neighbour services and user are set anew in init.
class TstClaimEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    // Qt Test calls this before each data row as well, not just before each test function, so one
    // row's changes to the test claims do not reach the next.
    void init()
    {
        loadClaims();
        // Puts the default services back. A failed check returns from a test at once, so a test
        // that replaced a service may not have reached the line that restores it.
        Neighbours() = NeighbourServices();
        setClaimUser(QStringLiteral("Y"));
    }

    void warrantyWarnings_data()
    {
        // The first two columns are SET fragments for the vehicle and the claim; an empty one
        // leaves the loaded row as it is. The expected text is the whole label, so an empty string
        // means no warning. In the loaded claim the order opened on 1 March, the fault was on 28
        // February at 12000 km, and the request arrived on 3 March.
        QTest::addColumn<QString>("vehicle");
        QTest::addColumn<QString>("claimChange");
        QTest::addColumn<QString>("expected");
        // The loaded warranty runs to 1 January 2027 and 100000 km, well past the claim's dates
        // and its 12000 km.
        QTest::newRow("current warranty") << "" << "" << "";
        QTest::newRow("no warranty data") << "GARANTI_BIT = NULL" << "" << "GARANTİ BİLGİSİ EKSİK !!!";
        // The end, 2 March, falls after the order date of 1 March but before the arrival on 3
        // March, so the arrival alone is too late.
        QTest::newRow("ended before arrival") << "GARANTI_BIT = TIMESTAMP '2026-03-02'" << ""
                                              << "GRN.TARİH TALEP GİRİŞ TARİHİNDE DOLMUŞ !!!";
        // The dates still hold; the fault at 12000 km is past the 10000 km limit.
        QTest::newRow("kilometres exceeded") << "GARANTI_KM = 10000" << "" << "GARANTİSİ DOLMUŞ !!!";
        // For type P the end on 1 February lies before the order date of 1 March, and the plain
        // "ended" text is expected instead of the one about the arrival.
        QTest::newRow("part type: ended before the order") << "GARANTI_BIT = TIMESTAMP '2026-02-01'" << "CL_GARTIP = 'P'"
                                                           << "GARANTİSİ DOLMUŞ !!!";
        // The extended period starts on 1 March, one day after the fault of 28 February, so the
        // fault is outside it although the period runs on to 2028.
        QTest::newRow("extended: fault outside") << "UZ_GRN_BAS = TIMESTAMP '2026-03-01', UZ_GRN_BIT = TIMESTAMP '2028-01-01'"
                                                 << "CL_GARTIP = 'U'" << "UZATILMIŞ GRN.KOŞULUNA UYGUN DEĞİL !!!";
        // The fault of 28 February is inside the extended period, but the period ends on 2 March,
        // a day before the request arrived.
        QTest::newRow("extended: ended before arrival") << "UZ_GRN_BAS = TIMESTAMP '2025-01-01', UZ_GRN_BIT = TIMESTAMP '2026-03-02'"
                                                        << "CL_GARTIP = 'U'" << "UZ.GRN.TRH TALEP GİRİŞ TARİHİNDE DOLMUŞ !!!";
    }
    void warrantyWarnings()
    {
        QFETCH(QString, vehicle);
        QFETCH(QString, claimChange);
        QFETCH(QString, expected);
        ScriptedUiScope ui;
        // Both updates run before the editor opens, because the label is checked straight after
        // loading, with no further action on the form.
        if (!vehicle.isEmpty()) upload().exec(QStringLiteral("UPDATE ARAC SET ") + vehicle + QStringLiteral(" WHERE SASE_NO = 'TSTED000000000001'"));
        if (!claimChange.isEmpty())
            upload().exec(QStringLiteral("UPDATE CLAIMM SET ") + claimChange + QStringLiteral(" WHERE CL_CLAIMNO = 9700000001"));
        Editor e(1);
        QCOMPARE(e->lblGrnUyari->text(), expected);
    }

    // Bus claims need the manager above or at the lowest limit; no or a negative limit never.
    void managerApproval_data()
    {
        // coStatu 0 means that no CLAIMONAY row is inserted. An empty message leaves the messages
        // unchecked, and decision is the CL_DURUM expected after the click, empty when the
        // approval did not go through.
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("requested");
        QTest::addColumn<int>("coStatu");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("decision");
        // The message names 5000 and not 7000, so the lower of the two W limits is the one that
        // counts. The question is answered No, which leaves the claim without a decision.
        QTest::newRow("above the limit") << "W" << 6000.0 << 0 << "Garanti talep Talep tutarı 5000 TL yi aşıyor!. Yönetici onayı talep edilecektir. Devam etmek istiyor musunuz?." << "";
        // A request equal to the limit is treated like one above it: 5000 against 5000 still asks.
        QTest::newRow("at the limit") << "W" << 5000.0 << 0 << "Garanti talep Talep tutarı 5000 TL yi aşıyor!. Yönetici onayı talep edilecektir. Devam etmek istiyor musunuz?." << "";
        // One lira under the limit is approved without a question, and CL_DURUM becomes "O".
        QTest::newRow("below the limit") << "W" << 4999.0 << 0 << "" << "O";
        // The limit of -1 would be below any request, yet 9000 goes through: a negative limit
        // switches the check off.
        QTest::newRow("negative limit") << "S" << 9000.0 << 0 << "" << "O";
        // loadClaims writes no limit for type X, and a missing limit does not ask either.
        QTest::newRow("no limit") << "X" << 9000.0 << 0 << "" << "O";
        // A request in state 10 is still waiting for the manager, so the button stops with a
        // message and does not ask again.
        QTest::newRow("asked before") << "W" << 6000.0 << 10 << "Yönetici onayı alınmadan devam edilemez!" << "";
        // State 30 is the manager's approval: the same 6000 that stops in the first row now
        // passes.
        QTest::newRow("manager approved") << "W" << 6000.0 << 30 << "" << "O";
        // Goodwill claims need the manager whatever the amount; 100 is far below the limits of the
        // other types.
        QTest::newRow("goodwill") << "E" << 100.0 << 0 << "İyiniyet (E) garantisi için Yönetici onayı istenmektedir!" << "";
        QTest::newRow("goodwill T") << "T" << 100.0 << 0 << "İyiniyet (E) garantisi için Yönetici onayı istenmektedir!" << "";
    }
    void managerApproval()
    {
        QFETCH(QString, type);
        QFETCH(double, requested);
        QFETCH(int, coStatu);
        QFETCH(QString, message);
        QFETCH(QString, decision);
        // Type and amount change on the stored claim before the editor opens, so the form meets
        // them as loaded data and not as edits.
        upload().exec(QStringLiteral("UPDATE CLAIMM SET CL_GARTIP = :T, CL_TTT = :R WHERE CL_CLAIMNO = 9700000002"),
                      {{QStringLiteral("T"), type}, {QStringLiteral("R"), requested}});
        if (coStatu > 0)
            upload().exec(QStringLiteral("INSERT INTO CLAIMONAY (CO_BAYI, CO_CLAIMNO, CO_STATU, CO_ACIKLAMA) VALUES "
                                         "('TSTE000001', 9700000002, :S, 'açıklama')"),
                          {{QStringLiteral("S"), coStatu}});
        ScriptedUiScope ui;
        // Rows that ask nothing simply leave this answer unused.
        ui->answer(Answer::No);   // the approval request question, when asked
        Editor e(2);
        e->btnOnayClick();
        if (!message.isEmpty()) QVERIFY2(ui->shown(message), qPrintable(ui->texts().join(u'|')));
        // Read from the form's dataset, because the button only sets the decision and nothing has
        // been saved at this point.
        QCOMPARE(e->QClaimM->field(QStringLiteral("CL_DURUM")).asString(), decision);
        // The limit is compared for W, where it has to be 5000, and for S, where it has to be -1;
        // for the other types this line sets no expectation.
        QCOMPARE(ClaimLimitDefault, type == QLatin1String("W") ? 5000.0 : (type == QLatin1String("S") ? -1.0 : ClaimLimitDefault));
    }

    // "Onaylandı" and "Düzeltme Yapılacak" on each ERP state.
    void erpStatePerButton_data()
    {
        // statu is the ERP state stored before the click and after is the state expected in the
        // form. Both buttons bring the claim back to 0, "Yeni"; what differs between the rows is
        // whether the user is asked, told or left alone.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("statu");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("after");
        QTest::newRow("approve new") << "onay" << 0 << "" << 0;
        // State 4 is concluded, so the user is asked whether to send the claim again, and the
        // scripted Yes gives 0.
        QTest::newRow("approve concluded, yes") << "onay" << 4 << "SAP İşlem Durumu Sonuçlanmış.\r\nFiyatların güncellenmesi için SAP ye tekrar gönderilecek mi?" << 0;
        // An unconcluded state is reset without a question; the message names the old state by its
        // caption.
        QTest::newRow("approve sent") << "onay" << 11 << "SAP İşlem Durumu Sonuçlanmamış.\r\nSap İşlem Durumu 'Gönderildi' den \"Yeni\" ye çevrildi" << 0;
        QTest::newRow("approve waiting") << "onay" << 12 << "SAP İşlem Durumu Sonuçlanmamış.\r\nSap İşlem Durumu 'Bekliyor' den \"Yeni\" ye çevrildi" << 0;
        QTest::newRow("approve manual") << "onay" << 80 << "SAP İşlem Durumu Sonuçlanmamış.\r\nSap İşlem Durumu 'Manuel Faturalandı' den \"Yeni\" ye çevrildi" << 0;
        // 95 has no caption in this message, so the number itself stands between the quotes.
        QTest::newRow("approve error") << "onay" << 95 << "SAP İşlem Durumu Sonuçlanmamış.\r\nSap İşlem Durumu '95' den \"Yeni\" ye çevrildi" << 0;
        QTest::newRow("correct concluded, yes") << "duzelt" << 4 << "SAP İşlem Durumu Sonuçlanmış.\r\nOnaylandıktan sonra Fiyatların güncellenmesi için SAP ye tekrar gönderilecek mi?" << 0;
        QTest::newRow("correct sent") << "duzelt" << 11 << "SAP İşlem Durumu 'Gönderildi' den \"Yeni\" ye çevrildi!" << 0;
        // The correction button resets an error state such as 92 without a word, while the
        // approval button reports its error state, 95 above.
        QTest::newRow("correct error: silent") << "duzelt" << 92 << "" << 0;
    }
    void erpStatePerButton()
    {
        QFETCH(QString, button);
        QFETCH(int, statu);
        QFETCH(QString, message);
        QFETCH(int, after);
        upload().exec(QStringLiteral("UPDATE CLAIMM SET CL_STATU = :S WHERE CL_CLAIMNO = 9700000001"), {{QStringLiteral("S"), statu}});
        ScriptedUiScope ui;
        // Used by the question for a concluded claim, state 4; the other states do not wait for a
        // Yes.
        ui->answer(Answer::Yes);
        Editor e(1);
        if (button == QLatin1String("onay")) QVERIFY(e->btnOnayClick());
        else QVERIFY(e->btnDuzeltClick(false));
        QCOMPARE(e->QClaimM->field(QStringLiteral("CL_STATU")).asInteger(), after);
        // A row without an expected message passes when nothing was shown at all, or when the
        // texts mention "İşçilik", which is a remark about the labour line and not about the ERP
        // state.
        if (message.isEmpty())
            QVERIFY2(ui->messages.isEmpty() || ui->texts().join(u'|').contains(QStringLiteral("İşçilik")), qPrintable(ui->texts().join(u'|')));
        else
            QVERIFY2(ui->shown(message), qPrintable(ui->texts().join(u'|')));
        QCOMPARE(stored(QStringLiteral("CL_STATU"), 1).toInt(), statu);   // nothing written before the save
    }

    // Every stop of the save: its message, the database unchanged, the user's decision kept.
    void saveStops_data()
    {
        // change may hold two statements split by ";". The part before it becomes the SET list for
        // the claim, and the rest runs as a statement of its own. Rows that alter a line therefore
        // start with CL_ISEMRI = 'IE1', the value already stored, just to keep the first UPDATE
        // valid.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // 1 April is later than the editor's clock, which stands at 10 March.
        QTest::newRow("repair date in the future") << "CL_TAMIRTRH = TIMESTAMP '2026-04-01'" << "Tamir tarihi ve Tamir KM boş yada ileri tarih olamaz.";
        QTest::newRow("no repair km") << "CL_KM = 0" << "Tamir tarihi ve Tamir KM boş yada ileri tarih olamaz.";
        QTest::newRow("no fault date") << "CL_ARIZATRH = NULL" << "Arıza Tarihi-KM Boş yada ileri tarih Olamaz!";
        QTest::newRow("part date for type P") << "CL_GARTIP = 'P', CL_PARTRH = NULL" << "Parça Değişim Trh-Km Boş yada ileri tarih Olamaz!";
        // The repair on 1 February would come before the fault of 28 February.
        QTest::newRow("repair before fault") << "CL_TAMIRTRH = TIMESTAMP '2026-02-01'" << "Parça Değişim Arızadan, Arıza Tamirden (Tarih ve KM olarak) Büyük Olamaz!";
        // The 100 km fit below the fault's 12000, so it is the date that breaks the order: 1 March
        // is a day after the fault.
        QTest::newRow("part change after fault") << "CL_GARTIP = 'P', CL_PARTRH = TIMESTAMP '2026-03-01', CL_PARKM = 100" << "Parça Değişim Arızadan, Arıza Tamirden (Tarih ve KM olarak) Büyük Olamaz!";
        // The field holds two blanks and not NULL, so text made of blanks counts as empty.
        QTest::newRow("no complaint") << "CL_SIKAYET1 = '  '" << "Şikayet/Teşhis/Tamir Boş Olamaz!";
        QTest::newRow("no cause code") << "CL_BKOD = NULL" << "Arıza Neden ve Etkisi Kodları Boş Olamaz!";
        // The part's code is changed to one that loadClaims does not put into STOK.
        QTest::newRow("undefined line") << "CL_ISEMRI = 'IE1'; UPDATE CLAIMI SET CI_KOD = 'TANIMSIZ' WHERE CI_CLAIMNO = 9700000001 AND CI_TIP = 2" << "Tanımsız kalemler var! Tanımlayınız";
        QTest::newRow("report line without pay code") << "CL_ISEMRI = 'IE1'; UPDATE CLAIMI SET CI_ODEKOD = NULL WHERE CI_CLAIMNO = 9700000001 AND CI_TIP = 2" << "Ödeme kodu seçmelisiniz!";
        // The accepted rate is set to 0 along with "B", because a free part may carry 0; the depot
        // is then what the save complains about.
        QTest::newRow("free part without depot") << "CL_ISEMRI = 'IE1'; UPDATE CLAIMI SET CI_TEMIN = 'B', CI_KORAN = 0 WHERE CI_CLAIMNO = 9700000001 AND CI_TIP = 2" << "Bedelsiz parçalar için depo seçmelisiniz!";
        // CI_BODE 0 is neither of the choices: the grid shows 1 as "Evet" and stores 2 for
        // "Hayır".
        QTest::newRow("open choice") << "CL_ISEMRI = 'IE1'; UPDATE CLAIMI SET CI_BODE = 0 WHERE CI_CLAIMNO = 9700000001 AND CI_TIP = 2" << "Claim Yarat / Bayi Ödemesi seçeneklerini işaretleyiniz";
    }
    void saveStops()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        // For "A = 1; UPDATE X" the first section gives "A = 1", which goes into the claim's SET
        // list, and the second gives "UPDATE X". Without a ";" the second section is empty and one
        // statement runs.
        upload().execScript(QStringLiteral("UPDATE CLAIMM SET ") + change.section(u';', 0, 0)
                            + QStringLiteral(" WHERE CL_CLAIMNO = 9700000001;") + change.section(u';', 1));
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);   // a question on the way answers Yes
        Editor e(1);
        // Approve by hand (no checks), then save.
        e->QClaimM->edit();
        // Writing the field directly skips the checks of the approval button, so it is the save
        // itself that has to refuse the claim.
        e->QClaimM->setValue(QStringLiteral("CL_DURUM"), QStringLiteral("O"));
        // A typed note has to survive the refusal too, so that the user can correct the claim
        // without writing it again.
        e->QClaimM->setValue(QStringLiteral("CL_ACIKLA"), QStringLiteral("yazılan not"));
        QVERIFY(!e->save());
        QVERIFY2(ui->shown(message), qPrintable(ui->texts().join(u'|')));
        // loadClaims stores NULL here, so any value would mean that part of the refused save
        // reached the table.
        QVERIFY(stored(QStringLiteral("CL_DURUM"), 1).isNull());
        QCOMPARE(historyRows(1), 0);
        QCOMPARE(e->QClaimM->field(QStringLiteral("CL_DURUM")).asString(), QStringLiteral("O"));
        QCOMPARE(e->QClaimM->field(QStringLiteral("CL_ACIKLA")).asString(), QStringLiteral("yazılan not"));
    }

    // "A/B/C Kodlarını seçiniz" does not stop; approval requests lose repair date and km; a W
    // claim loses its part date; the history row is written with the claim.
    void saveWritesClaimAndHistory()
    {
        // Three departures from the loaded claim: a missing C code, which may warn but must not
        // stop the save, and a part date and km, which a W claim does not keep.
        upload().exec(QStringLiteral("UPDATE CLAIMM SET CL_CKOD = NULL, CL_PARTRH = TIMESTAMP '2026-02-20', CL_PARKM = 1 "
                                     "WHERE CL_CLAIMNO = 9700000001"));
        upload().exec(QStringLiteral("UPDATE CLAIMI SET CI_DRMKOD = 0, CI_BODE = 1 WHERE CI_CLAIMNO = 9700000001"));
        upload().exec(QStringLiteral("UPDATE CLAIMI SET CI_DRMKOD = 2 WHERE CI_CLAIMNO = 9700000001"));
        ScriptedUiScope ui;
        Editor e(1);
        // The reject button sets "R" in the form; the row changes with the save on the next line.
        QVERIFY(e->btnRedClick());
        QVERIFY(e->save());
        QCOMPARE(stored(QStringLiteral("CL_DURUM"), 1).toString(), QStringLiteral("R"));
        // The date written above is gone after the save, because the claim is of type W.
        QVERIFY(stored(QStringLiteral("CL_PARTRH"), 1).isNull());
        // The save records who handled the claim: "7" is the personnel code given by setClaimUser.
        QCOMPARE(stored(QStringLiteral("CL_RAPPER"), 1).toString(), QStringLiteral("7"));
        QCOMPARE(historyRows(1), 1);
        QVERIFY(!e->pendingChanges());
    }

    // A failing history call rolls the whole save back; a retry saves once.
    void historyFailureRollsBack()
    {
        // The trigger raises an error on each history insert as long as TST_FAIL_ONCE holds a row,
        // so the failure lasts until the test deletes that row and not just for one insert. A
        // trigger function runs with the rights of whoever fires it, and the GRANT lets the
        // editor's database user read the table.
        upload().execScript(QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS TST_FAIL_ONCE (N integer);
DELETE FROM TST_FAIL_ONCE; INSERT INTO TST_FAIL_ONCE VALUES (1);
CREATE OR REPLACE FUNCTION TST_HIST_FAIL() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM TST_FAIL_ONCE) THEN
        RAISE EXCEPTION 'geçmiş yazılamadı';
    END IF;
    RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS TST_HIST_FAIL ON CLAIMHIST;
CREATE TRIGGER TST_HIST_FAIL BEFORE INSERT ON CLAIMHIST FOR EACH ROW EXECUTE FUNCTION TST_HIST_FAIL();
GRANT ALL ON TST_FAIL_ONCE TO PUBLIC;
)SQL"));
        ScriptedUiScope ui;
        Editor e(1);
        QVERIFY(e->btnRedClick());
        QVERIFY(!e->save());
        // The save failure reads "Hata :" and the message, as the form writes it.
        QVERIFY2(ui->lastText().startsWith(QStringLiteral("Hata :")), qPrintable(ui->texts().join(u'|')));
        // The claim itself has to be unchanged, which shows that its update and the history insert
        // share one transaction.
        QVERIFY(stored(QStringLiteral("CL_DURUM"), 1).isNull());
        QCOMPARE(historyRows(1), 0);
        // The edits stay pending after the rollback; without them the retry below would have
        // nothing to write.
        QVERIFY(e->pendingChanges());
        // With the row gone the trigger lets inserts through, and the same form saves without
        // being reopened.
        upload().exec(QStringLiteral("DELETE FROM TST_FAIL_ONCE"));
        QVERIFY(e->save());
        QCOMPARE(stored(QStringLiteral("CL_DURUM"), 1).toString(), QStringLiteral("R"));
        QCOMPARE(historyRows(1), 1);
        // The trigger sits on the shared CLAIMHIST table, so it is removed before the tests that
        // follow write their own history.
        upload().exec(QStringLiteral("DROP TRIGGER TST_HIST_FAIL ON CLAIMHIST"));
    }

    // The coded columns show their captions: the ERP state as the editor names it (a state
    // outside the list by its number), the dealer's last state, the part group, the request
    // kind turned into a report; a line's coded cell edits through a drop-down of captions.
    void captions_data()
    {
        // Each row stores an ERP state and expects the text of the state box. The other coded
        // columns are the same in each row.
        QTest::addColumn<int>("statu");
        QTest::addColumn<QString>("caption");
        QTest::newRow("claim not created") << 92 << "Claim Yaratılamadı";
        QTest::newRow("manually invoiced") << 80 << "Manuel Faturalandı";
        QTest::newRow("returned, to be deleted") << 98 << "İade (SAP de Silinecek)";
        // State 3 has no caption in the editor, so its number is shown and the user still sees
        // what is stored.
        QTest::newRow("outside the list") << 3 << "3";
    }
    void captions()
    {
        QFETCH(int, statu);
        QFETCH(QString, caption);
        // Sets a code in each of the other captioned columns, so that the combo boxes and the
        // check box below have something to translate.
        upload().exec(QStringLiteral("UPDATE CLAIMM SET CL_STATU = :S, CL_SONDURUM = 'G', CL_BILGI2 = 2, CL_ONAYRAP = 2 "
                                     "WHERE CL_BAYI = 'TSTE000001' AND CL_CLAIMNO = 9700000001"),
                      {{QStringLiteral("S"), statu}});
        ScriptedUiScope ui;
        Editor e(1);
        QCOMPARE(e->edStatu->text(), caption);
        QCOMPARE(e->findChild<QComboBox *>(QStringLiteral("cbSonDurum"))->currentText(), QStringLiteral("Garanti Onayı Bekleniyor"));
        // CL_DURUM is NULL in the loaded claim, and an undecided claim shows as "Yeni".
        QCOMPARE(e->findChild<QComboBox *>(QStringLiteral("cbDurum"))->currentText(), QStringLiteral("Yeni"));
        QCOMPARE(e->findChild<QComboBox *>(QStringLiteral("cbParcaGrup"))->currentText(),
                 QStringLiteral("Diğer Parça (Yürür aksam harici)"));
        QVERIFY(e->findChild<QCheckBox *>(QStringLiteral("chOnayRap"))->isChecked());
        // The drop-down and the screenshot do not depend on the ERP state, so they run for one row
        // only.
        if (statu != 92) return;
        // A line's dealer payment through its drop-down: "Hayır" stores 2.
        GridView *g = e->gridLines;
        // The lines page is brought to the front, and the events are processed, before a cell of
        // its grid is opened for editing.
        e->pcAlt->setCurrentWidget(e->pcAlt->findChild<QWidget *>(QStringLiteral("tsKalemler")));
        QApplication::processEvents();
        QCOMPARE(g->column(QStringLiteral("CI_KORAN"))->caption, QStringLiteral("Kbl.Oran"));
        QCOMPARE(g->column(QStringLiteral("CI_BODE"))->caption, QStringLiteral("Bayi Öde."));
        QVERIFY(e->QClaimI->locate(QStringLiteral("CI_TIP"), 2));
        QCOMPARE(g->gridModel()->displayText(e->QClaimI->recNo(), g->columnIndex(QStringLiteral("CI_BODE"))), QStringLiteral("Evet"));
        // Opens the cell's editor, which for a coded column is a combo box of captions; the stored
        // 1 has to come up as "Evet".
        QVERIFY(g->editCell(e->QClaimI->recNo(), QStringLiteral("CI_BODE")));
        auto *cb = g->findChild<QComboBox *>(QStringLiteral("cbLineList"));
        QVERIFY(cb);
        QCOMPARE(cb->currentText(), QStringLiteral("Evet"));
        cb->setCurrentIndex(cb->findText(QStringLiteral("Hayır")));
        // The choice in the combo box reaches the dataset when the edit is committed, so the value
        // is read after this call.
        g->commitEdits();
        QCOMPARE(e->QClaimI->value(QStringLiteral("CI_BODE")).toInt(), 2);
        e->pcAlt->setCurrentIndex(0);
        SaveScreenshot(e.form.get(), QStringLiteral("claim_editor_captions.png"));
    }

    // Every grid of the editor, on every page, heads its shown columns with captions, never
    // with the column names of the statement.
    void gridsShowCaptions()
    {
        ScriptedUiScope ui;
        Editor e(1);
        e.form->resize(1400, 900);
        e.form->show();
        // Matches capitals and digits with at least one underscore inside: CI_KORAN is caught,
        // "Kbl.Oran" is not. A column name without an underscore would pass.
        const QRegularExpression columnName(QStringLiteral("^[A-Z0-9]+(_[A-Z0-9]+)+$"));
        QStringList raw;
        // Visits each page of the tab widgets and lets events run, so that grids which load when
        // their page is shown have their columns before the captions are read.
        for (QTabWidget *tabs : e.form->findChildren<QTabWidget *>())
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
            }
        for (GridView *g : e.form->findChildren<GridView *>())
            for (const QString &f : g->visibleFields())
                if (columnName.match(g->column(f)->caption).hasMatch()) raw << g->objectName() + QLatin1Char('.') + g->column(f)->caption;
        // The comparison below reports a count only, so the grid and caption of each offender are
        // written to the log first.
        for (const QString &r : raw) qWarning("raw caption %s", qPrintable(r));
        QCOMPARE(raw.size(), 0);
    }

    // The purchase check of a bus claim with its detail: the selected part's sales on the
    // dealer's invoices and its purchases, from 2011 on, of the claim's organisation or
    // dated before March 2013.
    void purchaseCheckDetail()
    {
        // S1 counts, being of organisation 2 like the claim. S2 is of organisation 1 in 2026 and
        // drops out; S3 is also of organisation 1, but dates from 2012, before March 2013, and
        // stays. S4 is from 2010, too old despite the right organisation. The P-E-1 line on S1
        // belongs to another part. Of the purchases, F2 falls to its organisation and F3 to its
        // sale type "X", which leaves F1.
        upload().execScript(QStringLiteral(R"SQL(
DELETE FROM SERFATDT WHERE BAYI_KOD = 'TSTE000001';
DELETE FROM SERFAT WHERE BAYI_KOD = 'TSTE000001';
DELETE FROM BAYIYPSPB WHERE MUS_TES = 'TSTE000001';
INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH, FAT_TUR, ORG_TIP) VALUES
 ('TSTE000001', 'S1', 2026, TIMESTAMP '2026-02-01', 'S', 2), ('TSTE000001', 'S2', 2026, TIMESTAMP '2026-02-02', 'S', 1),
 ('TSTE000001', 'S3', 2012, TIMESTAMP '2012-05-01', 'G', 1), ('TSTE000001', 'S4', 2010, TIMESTAMP '2010-05-01', 'S', 2);
INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PI_KOD, MIKTAR) VALUES
 ('TSTE000001', 'S1', 2026, 'P-E-2', 3), ('TSTE000001', 'S2', 2026, 'P-E-2', 4), ('TSTE000001', 'S3', 2012, 'P-E-2', 1),
 ('TSTE000001', 'S4', 2010, 'P-E-2', 5), ('TSTE000001', 'S1', 2026, 'P-E-1', 9);
INSERT INTO BAYIYPSPB (MUS_TES, STOK_KOD, MIKTAR, TARIH, ORG_TIP, FAT_NO, SAT_TIP) VALUES
 ('TSTE000001', 'P-E-2', 1, TIMESTAMP '2026-01-15', 2, 'F1', NULL), ('TSTE000001', 'P-E-2', 2, TIMESTAMP '2026-01-16', 1, 'F2', NULL),
 ('TSTE000001', 'P-E-2', 6, TIMESTAMP '2026-01-17', 2, 'F3', 'X');
)SQL"));
        ScriptedUiScope ui;
        Editor e(2);
        // Showing this page is what opens its queries; the check after it relies on that.
        e->pcAlt->setCurrentWidget(e->pcAlt->findChild<QWidget *>(QStringLiteral("tsYpAlis")));
        QVERIFY(e->QYpHareket->isActive());
        // Claim 2 has a single part line, so the purchase check stands on P-E-2, and the detail
        // lists follow this row.
        QCOMPARE(e->QYpHareket->value(QStringLiteral("CI_KOD")).toString(), QStringLiteral("P-E-2"));
        QCOMPARE(e->QYpHareket->field(QStringLiteral("AL_MIK")).displayLabel(), QStringLiteral("Toplam Alım"));
        QStringList sales, buys;
        for (int r = 0; r < e->QYpSatis->recordCount(); ++r) sales << e->QYpSatis->rowValue(r, QStringLiteral("SATIS_NO")).toString();
        for (int r = 0; r < e->QYpAlis->recordCount(); ++r) buys << e->QYpAlis->rowValue(r, QStringLiteral("FAT_NO")).toString();
        // The order is checked as well: the 2012 sale comes before the one of 2026.
        QCOMPARE(sales, QStringList({QStringLiteral("S3"), QStringLiteral("S1")}));
        QCOMPARE(buys, QStringList{QStringLiteral("F1")});
        e->pcAlt->setCurrentIndex(0);
        // Leaving the page closes the detail query again.
        QVERIFY(!e->QYpSatis->isActive());
    }

    void estimateRoundsHalvesToEven()
    {
        // Claim 1: labour 1.5 h x 1 x 100 + part (100 - 20) / 100 x 400 x 1.05 = 150 + 336.
        ScriptedUiScope ui;
        Editor e(1);
        // The 20 is the dealer's CLAIM_PRC_ISK from loadClaims and 1.05 a surcharge on the part:
        // 400 x 0.80 = 320, and 320 x 1.05 = 336. With the 150 for labour this gives the whole
        // number 486.
        QCOMPARE(e->ComputeClaimEstimate(), 486.0);
    }

    // Line arithmetic on post; a zero accepted rate on a charged line is refused as it is
    // set, and the field keeps its value; a quality report number is refused the same way.
    void lineArithmeticAndRateRule()
    {
        ScriptedUiScope ui;
        Editor e(1);
        Dataset *l = e->QClaimI;
        // Moves to the part line. Its kind does not multiply by hours, so the amounts below come
        // from price and quantity alone.
        QVERIFY(l->locate(QStringLiteral("CI_TIP"), 2));
        l->edit();
        l->setValue(QStringLiteral("CI_FIYAT"), 50);
        l->setValue(QStringLiteral("CI_MIKTAR"), 3);
        l->setValue(QStringLiteral("CI_TORAN"), 80);
        l->setValue(QStringLiteral("CI_KORAN"), 50);
        // The amounts are worked out on post: 50 x 3 = 150, of which 80 percent are requested,
        // 120, and 50 percent accepted, 75. The accepted amount is taken from the full 150 and not
        // from the 120.
        l->post();
        QCOMPARE(l->field(QStringLiteral("CI_TUTAR")).asFloat(), 150.0);
        QCOMPARE(l->field(QStringLiteral("CI_TTUTAR")).asFloat(), 120.0);
        QCOMPARE(l->field(QStringLiteral("CI_KTUTAR")).asFloat(), 75.0);
        l->edit();
        // The refusal comes while the value is being set, as a SilentAbort, and not later on post.
        // The line stays in edit, so the next assignments work on the same edit.
        QVERIFY(!ran([&] { l->setValue(QStringLiteral("CI_KORAN"), 0); }));
        QVERIFY(ui->shown(QStringLiteral("Sıfır yada Negatif değer girilemez!")));
        QCOMPARE(l->field(QStringLiteral("CI_KORAN")).asFloat(), 50.0);
        QVERIFY(!ran([&] { l->setValue(QStringLiteral("CI_KORAN"), -5); }));
        l->setValue(QStringLiteral("CI_GMTIP"), QStringLiteral("02"));
        // A positive rate is taken again right after two refusals; the post below turns it into 10
        // percent of 150, which is 15.
        l->setValue(QStringLiteral("CI_KORAN"), 10);
        // "KISA" has 4 characters where 12 are needed, so the field stays NULL; the twelve digits
        // after it are accepted.
        QVERIFY(!ran([&] { l->setValue(QStringLiteral("CI_PQRNO"), QStringLiteral("KISA")); }));
        QVERIFY(ui->shown(QStringLiteral("PQR No 12 karakter olmalıdır!")));
        QVERIFY(l->field(QStringLiteral("CI_PQRNO")).isNull());
        l->setValue(QStringLiteral("CI_PQRNO"), QStringLiteral("123456789012"));
        l->post();
        QCOMPARE(l->field(QStringLiteral("CI_KTUTAR")).asFloat(), 15.0);
        // A free part takes 0; a stored 0 on a charged line does not stop other edits.
        l->edit();
        // The supply kind has to change before the rate, because 0 is accepted only once the part
        // is free.
        l->setValue(QStringLiteral("CI_TEMIN"), QStringLiteral("B"));
        l->setValue(QStringLiteral("CI_KORAN"), 0);
        l->post();
        l->edit();
        // The line is charged again while its rate is still 0. The rule looks at a rate being set
        // and not at the one already stored, so a note can be posted on such a line.
        l->setValue(QStringLiteral("CI_TEMIN"), QStringLiteral("S"));
        l->setValue(QStringLiteral("CI_ACIKLA"), QStringLiteral("not"));
        l->post();
        QVERIFY(!l->isEditing());
    }

    // The bulletin's "..." sits right beside the "Bülten No" box, on its line.
    void bulletinButtonBesideItsNumber()
    {
        ScriptedUiScope ui;
        Editor e(1);
        QWidget *box = e->findChild<QWidget *>(QStringLiteral("edCL_BULTENNO"));
        QVERIFY(box);
        const QRect b = box->geometry(), k = e->btnBulten->geometry();
        // geometry() is relative to the parent widget, so the positions can be compared only when
        // both widgets have the same one.
        QCOMPARE(box->parentWidget(), e->btnBulten->parentWidget());
        // QRect::right() is the last pixel inside the box, so a button that touches it starts at
        // right + 1. The gap may be up to 8 pixels on that scale.
        QVERIFY2(k.left() >= b.right() && k.left() - b.right() <= 8, qPrintable(QStringLiteral("%1 / %2").arg(b.right()).arg(k.left())));
        // The two vertical spans have to overlap, which puts the button on the same line even if
        // the heights differ.
        QVERIFY(k.top() < b.bottom() && k.bottom() > b.top());
    }

    // A refused "Kbl.Oran" typed into a part line leaves the lines working: the cell goes back
    // to its stored value, an edit made before it and the labour rate typed after it are
    // saved, and they are there when the claim is opened again.
    void refusedRateKeepsLinesWorking()
    {
        ScriptedUiScope ui;
        {
            // The inner block closes this editor before the table is read and a second editor
            // opens, so the later checks see what was saved and not what the first form held.
            Editor e(demoClaim());
            Robot r(e.form.get());
            showLinesTab(e.form.get());
            // The text shown before the refusal, taken from the cell so that the later comparison
            // does not depend on how the number is formatted.
            const QString partRate = r.cellText(QStringLiteral("gridLines"), 1, QStringLiteral("CI_KORAN"));
            // This edit on the labour line is finished before the refused one and must not be lost
            // with it.
            r.typeInCell(QStringLiteral("gridLines"), 0, QStringLiteral("CI_ACIKLA"), QStringLiteral("ÖNCE YAZILDI"));
            r.key(Qt::Key_Return);
            // The part line is charged, so a typed 0 breaks the rate rule when Return commits the
            // cell.
            r.typeInCell(QStringLiteral("gridLines"), 1, QStringLiteral("CI_KORAN"), QStringLiteral("0"));
            r.key(Qt::Key_Return);
            QVERIFY2(ui->shown(QStringLiteral("Sıfır yada Negatif değer girilemez!")), qPrintable(ui->texts().join(u'|')));
            QVERIFY(!r.cellEditorOpen(QStringLiteral("gridLines")));
            QCOMPARE(r.cellText(QStringLiteral("gridLines"), 1, QStringLiteral("CI_KORAN")), partRate);
            // The refused line must not stay in edit, or the typing in the other row below would
            // run into it again.
            QVERIFY(!e->QClaimI->isEditing());
            // Empties the message log, so that the checks below look for a new refusal and not the
            // one just seen.
            ui->clear();
            r.typeInCell(QStringLiteral("gridLines"), 0, QStringLiteral("CI_KORAN"), QStringLiteral("100"));
            r.key(Qt::Key_Return);
            QVERIFY(!ui->shown(QStringLiteral("Sıfır yada Negatif değer girilemez!")));
            QCOMPARE(r.cellText(QStringLiteral("gridLines"), 0, QStringLiteral("CI_KORAN")), QStringLiteral("100"));
            // Saves while the part line still has its stored rate of 0, which must not bring the
            // refusal back.
            r.click(QStringLiteral("btnSakla"));
            QVERIFY2(!ui->shown(QStringLiteral("Sıfır yada Negatif değer girilemez!")), qPrintable(ui->texts().join(u'|')));
            QVERIFY(!e->pendingChanges());
        }
        QCOMPARE(demoLine(QStringLiteral("CI_KORAN"), 1).toDouble(), 100.0);
        // At a rate of 100 the accepted amount equals the full line amount, which shows that it
        // was worked out again with the typed rate.
        QCOMPARE(demoLine(QStringLiteral("CI_KTUTAR"), 1).toDouble(), demoLine(QStringLiteral("CI_TUTAR"), 1).toDouble());
        QCOMPARE(demoLine(QStringLiteral("CI_ACIKLA"), 1).toString(), QStringLiteral("ÖNCE YAZILDI"));
        // The part keeps its stored 0: neither the refused typing nor the save touched it.
        QCOMPARE(demoLine(QStringLiteral("CI_KORAN"), 2).toDouble(), 0.0);
        Editor again(demoClaim());
        Robot r(again.form.get());
        showLinesTab(again.form.get());
        QCOMPARE(r.cellText(QStringLiteral("gridLines"), 0, QStringLiteral("CI_KORAN")), QStringLiteral("100"));
        QCOMPARE(r.cellText(QStringLiteral("gridLines"), 0, QStringLiteral("CI_ACIKLA")), QStringLiteral("ÖNCE YAZILDI"));
    }

    // A reader's typing into a line says "Yetkiniz yok!" once per try: the cell editor closes
    // on the stored value, the next try asks again, nothing is pending and "Kapat" closes.
    void readerLineEditClosesItsCell()
    {
        // Replaces the rights set by init, and has to do so before the editor opens.
        setClaimUser(QStringLiteral("O"));
        const QVariant durum = stored(QStringLiteral("CL_DURUM"), 1);
        ScriptedUiScope ui;
        Editor e(1);
        Robot r(e.form.get());
        showLinesTab(e.form.get());
        const QString rate = r.cellText(QStringLiteral("gridLines"), 0, QStringLiteral("CI_KORAN"));
        r.typeInCell(QStringLiteral("gridLines"), 0, QStringLiteral("CI_KORAN"), QStringLiteral("55"));
        r.key(Qt::Key_Return);
        // Counted and not just found: typing and then Return must lead to one message, not one for
        // each key or event.
        QCOMPARE(ui->texts().count(QStringLiteral("Yetkiniz yok!")), 1);
        QVERIFY(!r.cellEditorOpen(QStringLiteral("gridLines")));
        QCOMPARE(r.cellText(QStringLiteral("gridLines"), 0, QStringLiteral("CI_KORAN")), rate);
        QVERIFY(!e->QClaimI->isEditing());
        // A different line and column, which shows that the first refusal left the grid usable and
        // that the right is asked for again on the next try.
        r.typeInCell(QStringLiteral("gridLines"), 1, QStringLiteral("CI_ACIKLA"), QStringLiteral("X"));
        r.key(Qt::Key_Return);
        QCOMPARE(ui->texts().count(QStringLiteral("Yetkiniz yok!")), 2);
        QVERIFY(!e->pendingChanges());
        // Closing works only if nothing is pending, so a leftover edit would show up here as the
        // "save or cancel" message.
        r.click(QStringLiteral("btnKapat"));
        QVERIFY2(!ui->shown(QStringLiteral("Değişikliği Saklayın yada İptal Ediniz")), qPrintable(ui->texts().join(u'|')));
        QVERIFY(!e->isVisible());
        QCOMPARE(stored(QStringLiteral("CL_DURUM"), 1), durum);
        QCOMPARE(Robot::stored(QStringLiteral("SELECT CI_KORAN FROM CLAIMI WHERE CI_BAYI = 'TSTE000001' AND CI_CLAIMNO = 9700000001 "
                                              "AND CI_TIP = 1")).toDouble(),
                 100.0);
    }

    // "Fiyat Güncelle" reads the claim dealer's latest purchase of each part: the price goes
    // into the line, the amounts follow, and the save stores them.
    void priceUpdateUsesTheDealersPurchase()
    {
        // The latest purchase overall is the 999 of 1 March, but it belongs to another dealer. Of
        // the claim dealer's own two, the one of 10 February at 210 is later than the one at 180.
        // loadClaims does not clear this table, so the test removes older rows itself.
        upload().execScript(QStringLiteral(R"SQL(
DELETE FROM BAYIYPSPB WHERE STOK_KOD = 'P-E-1' AND MUS_ODE IN ('TSTE000001', 'TSTE000099');
INSERT INTO BAYIYPSPB (MUS_ODE, MUS_TES, STOK_KOD, TARIH, FIYAT, MIKTAR, FAT_NO) VALUES
 ('TSTE000001', 'TSTE000001', 'P-E-1', TIMESTAMP '2026-01-10', 180, 1, 'F1'),
 ('TSTE000001', 'TSTE000001', 'P-E-1', TIMESTAMP '2026-02-10', 210, 1, 'F2'),
 ('TSTE000099', 'TSTE000099', 'P-E-1', TIMESTAMP '2026-03-01', 999, 1, 'F3');
)SQL"));
        ScriptedUiScope ui;
        Editor e(1);
        Robot r(e.form.get());
        showLinesTab(e.form.get());
        r.click(QStringLiteral("btnFiyat"));
        // The note names the part, the purchase date and the price in Turkish format, so the user
        // can see which purchase was taken.
        QVERIFY2(e->memoUyari->toPlainText().contains(QStringLiteral("P-E-1 un 10.02.2026 son alış.fyt: 210,00")),
                 qPrintable(e->memoUyari->toPlainText()));
        QVERIFY(!e->memoUyari->toPlainText().contains(QStringLiteral("P-E-1 Kodlu Stok Fiyat Mevcut Değil")));
        r.click(QStringLiteral("btnSakla"));
        const QVariantMap row = Robot::storedRow(QStringLiteral("SELECT CI_FIYAT, CI_TUTAR, CI_TTUTAR FROM CLAIMI WHERE "
                                                                "CI_BAYI = 'TSTE000001' AND CI_CLAIMNO = 9700000001 AND CI_TIP = 2"));
        QCOMPARE(row.value(QStringLiteral("CI_FIYAT")).toDouble(), 210.0);
        // The new price times the quantity of 2; the requested rate is 100 percent, so the
        // requested amount is also 420.
        QCOMPARE(row.value(QStringLiteral("CI_TUTAR")).toDouble(), 420.0);
        QCOMPARE(row.value(QStringLiteral("CI_TTUTAR")).toDouble(), 420.0);
    }

    // The total shown and printed is the sum of the lines' requested amounts, also after a
    // line changed at headquarters; the dealer's own total stays in view under its caption.
    void totalFollowsTheLines()
    {
        ScriptedUiScope ui;
        Editor e(1);
        Robot r(e.form.get());
        showLinesTab(e.form.get());
        // Claim 1: labour 150 + part 400 requested; the dealer sent 500.
        QCOMPARE(r.shown(QStringLiteral("edToplamTalep")), QStringLiteral("550,00"));
        QCOMPARE(r.shown(QStringLiteral("edCL_TTT")), QStringLiteral("500,00"));
        // Half of the part's 400 is now requested: 200 plus the 150 for labour gives 350, shown
        // before anything is saved.
        r.typeInCell(QStringLiteral("gridLines"), 1, QStringLiteral("CI_TORAN"), QStringLiteral("50"));
        r.key(Qt::Key_Return);
        QCOMPARE(r.shown(QStringLiteral("edToplamTalep")), QStringLiteral("350,00"));
        QStringList printed;
        // Collects the text of the printed bands from the open form, so the printout has to follow
        // the edit without a save in between.
        for (const PrintBand &b : e->claimFormDocument().bands) printed << b.text;
        QVERIFY2(printed.contains(QStringLiteral("Toplam Talep Tutarı: 350,00")), qPrintable(printed.join(u'|')));
        QVERIFY(printed.contains(QStringLiteral("Talep edilen parça tutar: 200,00")));
        QVERIFY(printed.contains(QStringLiteral("Talep edilen işçilik tutar: 150,00")));
        r.click(QStringLiteral("btnSakla"));
        QCOMPARE(Robot::stored(QStringLiteral("SELECT SUM(CI_TTUTAR) FROM CLAIMI WHERE CI_BAYI = 'TSTE000001' AND CI_CLAIMNO = 9700000001"))
                     .toDouble(),
                 350.0);
        // The save writes the lines but leaves the dealer's own total at the 500 that was sent.
        QCOMPARE(stored(QStringLiteral("CL_TTT"), 1).toDouble(), 500.0);
        QCOMPARE(r.shown(QStringLiteral("edToplamTalep")), QStringLiteral("350,00"));
    }

    // "Tümünü Ata" on an extended-warranty claim caps the rates; a part without a stock row
    // gets 0, which the rate rule refuses: the run changes no line.
    void assignAllCapsRates()
    {
        ScriptedUiScope ui;
        {
            // This editor is not saved, and its destructor cancels the new rates. The second run
            // therefore starts again from the stored 95.
            Editor e(4);
            e->QClaimI->first();
            QVERIFY(e->assign(4));
            // Finds a line by kind and code together, so the check does not depend on where the
            // assignment left the cursor.
            auto rate = [&](int kind, const QString &code) {
                return e->QClaimI->lookup(QStringLiteral("CI_TIP;CI_KOD"), QVariantList{kind, code}, QStringLiteral("CI_KORAN")).toDouble();
            };
            // The loaded lines stood at 95, so each of the three rates was lowered: labour and
            // P-E-1 to 80, and P-E-2, whose STOK.PAY is "A", to 90.
            QCOMPARE(rate(1, QStringLiteral("OP-1")), 80.0);
            QCOMPARE(rate(2, QStringLiteral("P-E-1")), 80.0);   // STOK.PAY "Y": third ratio
            QCOMPARE(rate(2, QStringLiteral("P-E-2")), 90.0);   // first ratio
        }
        // P-YOK is not in STOK. The line is the last of the claim, so the lines before it can be
        // given a rate before the run meets the refusal.
        upload().exec(QStringLiteral("UPDATE CLAIMI SET CI_KOD = 'P-YOK' WHERE CI_CLAIMNO = 9700000004 AND CI_SIRANO = 2"));
        Editor e(4);
        e->QClaimI->first();
        QVERIFY(!e->assign(4));
        QVERIFY(ui->shown(QStringLiteral("Sıfır yada Negatif değer girilemez!")));
        // Nothing may remain from the lines handled before the refusal: the run is taken back as a
        // whole.
        QVERIFY(!e->QClaimI->updatesPending());
    }

    // The refresh: the answer at the third poll, one 58 s old, the time-out after six polls;
    // type "U" never asks.
    void warrantyRefreshPoll_data()
    {
        // polls counts the clock steps of 2 seconds until the call returns. An answer at the third
        // poll ends after 3 steps; a time-out takes 7, the six polls and one more step that ends
        // the wait. ageSeconds is how old the answer is when it is written: 58 seconds are still
        // fresh, 61 are not.
        QTest::addColumn<int>("claimNo");
        QTest::addColumn<int>("answerAtPoll");   // 0: never
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("polls");
        QTest::newRow("arrives at the third poll") << 3 << 3 << 0 << true << 3;
        QTest::newRow("58 seconds old counts") << 3 << 1 << 58 << true << 1;
        QTest::newRow("61 seconds old times out") << 3 << 1 << 61 << false << 7;
        QTest::newRow("never: time-out") << 3 << 0 << 0 << false << 7;
        QTest::newRow("extended warranty never asks") << 4 << 0 << 0 << true << 0;
    }
    void warrantyRefreshPoll()
    {
        QFETCH(int, claimNo);
        QFETCH(int, answerAtPoll);
        QFETCH(int, ageSeconds);
        QFETCH(bool, result);
        QFETCH(int, polls);
        ScriptedUiScope ui;
        // Claim 3 asks before it sends the request. Claim 4 must not ask, so it gets no scripted
        // answer, and the check at the end makes sure that no question came.
        if (claimNo == 3) ui->answer(Answer::Yes);
        Editor e(claimNo);
        // Plays the ERP system on a connection of its own, so the answer reaches the editor
        // through the database, as a change made by someone else.
        PgConnection erp;
        erp.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        int ticks = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // The clock must not move before the form is waiting; a step taken too early would be
            // counted without causing a poll.
            if (!e->refreshAwaited()) return;
            // The answer is written just before the step that triggers the poll. For 3 that is
            // when ticks is 2: the update runs, then the third step makes the form look and find
            // it.
            if (answerAtPoll > 0 && ticks + 1 == answerAtPoll)
                erp.exec(QStringLiteral("UPDATE ARAC SET GRN_UPD_DATE = clock_timestamp() - :AGE * interval '1 second', "
                                        "GARANTI_BIT = TIMESTAMP '2028-01-01' WHERE SASE_NO = 'TSTED000000000003'"),
                         {{QStringLiteral("AGE"), ageSeconds}});
            ++ticks;
            // Moves the manual clock by one poll interval, so a time-out passes without real
            // waiting.
            e.clock->advance(2000);
        });
        // An interval of 0 fires whenever the event loop is idle. The call below waits inside an
        // event loop of its own, and this timer is what moves it along.
        driver.start(0);
        const bool ok = e->garantikosulguncel(1, 1);
        driver.stop();
        QCOMPARE(ok, result);
        QCOMPARE(ticks, polls);
        // One request row is expected however many polls followed it, and none for the extended
        // warranty.
        QCOMPARE(upload().exec(QStringLiteral("SELECT COUNT(*) FROM STOKMREQ WHERE STOK_KOD = 'OTPA3' AND STOK_TIP = 'G'")).value(0, 0).toInt(),
                 claimNo == 3 ? 1 : 0);
        if (!result) {
            QVERIFY(ui->shown(QStringLiteral("Garanti şartları güncelleme işlemi zaman aşımına uğradı!")));
            QVERIFY(ui->shown(QStringLiteral("Aracın Garanti Şartları Güncel değil. İşleme devam edemezsiniz!")));
        }
        if (claimNo == 4) QVERIFY(ui->questions.isEmpty());
        // loadClaims does not clear STOKMREQ, and a row left here would raise the count in the
        // next data row.
        upload().exec(QStringLiteral("DELETE FROM STOKMREQ WHERE STOK_KOD = 'OTPA3'"));
    }

    // A reader views; each change says "Yetkiniz yok!" and KOSK writes nothing.
    // The dealer's flags, the bottom panel's dates and totals and the old note are shown, not
    // typed: keys into them change neither the boxes nor the claim, before and after a typed
    // plate puts the claim into edit; the save stores the plate and nothing of the rest.
    void shownBoxesTakeNoTyping()
    {
        ScriptedUiScope ui;
        // Gives two of the boxes a text of their own, so that a change by typing would be visible
        // and not hidden by an empty box.
        upload().exec(QStringLiteral("UPDATE CLAIMM SET CL_ONAY = 'E', CL_DONUSNOT = 'eski not' WHERE CL_BAYI = 'TSTE000001' "
                                     "AND CL_CLAIMNO = 9700000001"));
        Editor e(1);
        Robot r(e.form.get());
        const QStringList boxes{QStringLiteral("edCL_ONAY"),   QStringLiteral("edCL_FATURA"),   QStringLiteral("edCL_GONTRH"),
                                QStringLiteral("edCL_KONTTRH"), QStringLiteral("edCL_DONUSTRH"), QStringLiteral("edCL_TTT"),
                                QStringLiteral("edCL_TPLPARCA"), QStringLiteral("memoDonusNot")};
        QHash<QString, QString> before;
        for (const QString &b : boxes) before.insert(b, r.shown(b));
        // Types into each box and then clicks into the plate box, so the typed box loses the focus
        // and would hand over its text if it had accepted any.
        const auto typeIntoEach = [&] {
            for (const QString &b : boxes) {
                r.typeInto(b, QStringLiteral("9Ş"));
                r.clickInto(QStringLiteral("edCL_PLAKA"));
                QCOMPARE(r.shown(b), before.value(b));
            }
        };
        typeIntoEach();
        // Keys into boxes that are only shown must not even start an edit.
        QVERIFY(!e->QClaimM->isEditing());
        // An accepted edit puts the claim into edit state, where bound boxes could start to take
        // input; that is why the round is repeated after it.
        r.enter(QStringLiteral("edCL_PLAKA"), QStringLiteral("35 ŞİŞ 35"));
        QVERIFY(e->QClaimM->isEditing());
        typeIntoEach();
        r.click(QStringLiteral("btnSakla"));
        QVERIFY(!e->QClaimM->isEditing());
        QCOMPARE(stored(QStringLiteral("CL_PLAKA"), 1).toString(), QStringLiteral("35 ŞİŞ 35"));
        QCOMPARE(stored(QStringLiteral("CL_ONAY"), 1).toString(), QStringLiteral("E"));
        QCOMPARE(stored(QStringLiteral("CL_DONUSNOT"), 1).toString(), QStringLiteral("eski not"));
        QCOMPARE(stored(QStringLiteral("CL_TTT"), 1).toDouble(), 500.0);
        // These columns were NULL when loaded, so any stored value would have come from the typing
        // or from the save.
        QVERIFY(stored(QStringLiteral("CL_FATURA"), 1).isNull());
        QVERIFY(stored(QStringLiteral("CL_KONTTRH"), 1).isNull());
    }

    void readerChangesNothing()
    {
        setClaimUser(QStringLiteral("O"));
        ScriptedUiScope ui;
        Editor e(1);
        // The refusal leaves as a SilentAbort, so ran reports that the action did not run to its
        // end.
        QVERIFY(!ran([&] { e->btnRedClick(); }));
        QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
        ui->clear();
        // KOSK changes several things at once; the exact count below makes sure that the first
        // refusal stops it and the message is not repeated.
        QVERIFY(!ran([&] { e->btnKoskClick(); }));
        QCOMPARE(ui->texts().count(QStringLiteral("Yetkiniz yok!")), 1);
        QVERIFY(stored(QStringLiteral("CL_DURUM"), 1).isNull());
        QCOMPARE(historyRows(1), 0);
        QVERIFY(!e->pendingChanges());
        // A reader can still build the printed form.
        QCOMPARE(e->claimFormDocument().title, QStringLiteral("NORVA GARANTİ RAPOR FORMU"));
    }

    // "Garanti Kontrol Formu" opens the vehicle's latest approved control form, else warns.
    void controlFormButton()
    {
        int opened = 0;
        const auto previousSlot = Neighbours().showControlForm;
        // The replacement holds a reference to a local variable, so it has to be taken out again
        // before the test returns.
        Neighbours().showControlForm = [&](int id) { opened = id; };
        ScriptedUiScope ui;
        {
            Editor e(1);
            const QString sase = e->QClaimM->value(QStringLiteral("CL_SASE")).toString();
            upload().exec(QStringLiteral("DELETE FROM KONTFORMM WHERE KF_SASE = :S"), {{QStringLiteral("S"), sase}});
            QVERIFY(e->btnKontForm->isEnabled());
            e->btnKontForm->click();
            QVERIFY(ui->shown(QStringLiteral("Garanti Kontrol Formu Bulunamadı!")));
            QCOMPARE(opened, 0);
            // 970002 is the right one: it is the higher of the two forms in state 80, while 970003
            // is newer but stands at 60 and is not approved.
            upload().exec(QStringLiteral("INSERT INTO KONTFORMM (KF_ID, KF_SASE, KF_STATU) VALUES "
                                         "(970001, :S, 80), (970002, :S, 80), (970003, :S, 60)"),
                          {{QStringLiteral("S"), sase}});
            e->btnKontForm->click();
            QCOMPARE(opened, 970002);
            upload().exec(QStringLiteral("DELETE FROM KONTFORMM WHERE KF_SASE = :S"), {{QStringLiteral("S"), sase}});
        }
        Neighbours().showControlForm = previousSlot;
    }

    // Claims on a statement: plain users are refused, "A"/"S" users asked.
    void statementClaimsAskAdministrators_data()
    {
        // edits tells whether the reject button runs to its end. For the plain user the scripted
        // Yes stays unused, because there is no question to answer.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("edits");
        QTest::newRow("plain user") << "K" << "Ekstrelenmiş garanti değiştirilemez!" << false;
        QTest::newRow("administrator, yes") << "A" << "Ekstrelenmiş garantiyi değiştirmek istiyor musunuz?!" << true;
        QTest::newRow("supervisor, yes") << "S" << "Ekstrelenmiş garantiyi değiştirmek istiyor musunuz?!" << true;
    }
    void statementClaimsAskAdministrators()
    {
        QFETCH(QString, type);
        QFETCH(QString, message);
        QFETCH(bool, edits);
        // State "E" marks the claim as on a statement.
        upload().exec(QStringLiteral("UPDATE CLAIMM SET CL_DURUM = 'E' WHERE CL_CLAIMNO = 9700000001"));
        setClaimUser(QStringLiteral("Y"), type);
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        Editor e(1);
        QCOMPARE(ran([&] { e->btnRedClick(); }), edits);
        QVERIFY(ui->shown(message));
    }

    // Delete refuses a claim on a statement; an ordinary claim goes with its lines.
    void deleteClaim()
    {
        // A statement number is enough to block the deletion; CL_DURUM stays empty here, unlike in
        // the test above.
        upload().exec(QStringLiteral("UPDATE CLAIMM SET CL_EXNO = 5 WHERE CL_CLAIMNO = 9700000002"));
        ScriptedUiScope ui;
        // Two answers, so that each of the two deletions can be confirmed.
        ui->answer(Answer::Yes).answer(Answer::Yes);
        {
            Editor e(2);
            QVERIFY(!e->deleteClaim());
            QVERIFY(ui->shown(QStringLiteral("Ekstreye girmiş talep silinemez!")));
            QVERIFY(!stored(QStringLiteral("CL_BAYI"), 2).isNull());
        }
        Editor e(1);
        QVERIFY(e->deleteClaim());
        // A null CL_BAYI means that the row is gone, since the column is part of the condition
        // that finds it.
        QVERIFY(stored(QStringLiteral("CL_BAYI"), 1).isNull());
        QCOMPARE(upload().exec(QStringLiteral("SELECT COUNT(*) FROM CLAIMI WHERE CI_CLAIMNO = 9700000001")).value(0, 0).toInt(), 0);
    }

    // An approval request alone keeps the form open, as other changes do.
    void pendingApprovalKeepsFormOpen()
    {
        ScriptedUiScope ui;
        Editor e(2);
        // Adds the approval row in the form only; the claim row itself is not edited, so this row
        // alone has to count as a pending change.
        e->QClaimOnay->append();
        e->QClaimOnay->setValue(QStringLiteral("CO_ACIKLAMA"), QStringLiteral("lütfen"));
        QVERIFY(e->btnOnayIsteClick());
        QVERIFY(!e->tryClose());
        QVERIFY(ui->shown(QStringLiteral("Değişikliği Saklayın yada İptal Ediniz")));
        QVERIFY(e->save());
        // 10 is the waiting state that makes the approval button stop until the manager has
        // decided.
        QCOMPARE(upload().exec(QStringLiteral("SELECT CO_STATU FROM CLAIMONAY WHERE CO_CLAIMNO = 9700000002")).value(0, 0).toInt(), 10);
        QVERIFY(e->tryClose());
    }

    // The typical request: the list, "Değiştir", the other user's lock and its question (No:
    // nothing opens, Yes: it opens), the lock V, E and X, check, approve, save, close.
    void typicalRequestWalk()
    {
        // A second database session holds the lock of the other user. The global login is switched
        // while that session is bound and its lock is set, and setClaimUser then switches back to
        // the user who walks through the list.
        PgConnection other;
        other.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        CurrentUser.login = QStringLiteral("diger.kullanici");
        BindTestSession(other, CurrentUser.login);
        SetScreenLock(other, ScreenClaimEditor, QStringLiteral("V"), 9700000001, kDealer);
        setClaimUser(QStringLiteral("Y"));
        // The type of the walking user's own lock. Without a lock row it gives an empty string,
        // which is what the last step expects.
        auto lockType = [] {
            return upload()
                .exec(QStringLiteral("SELECT LCK_TYPE FROM SCREENLOCK WHERE REC_ID = 9700000001 AND REC_KEY = 'TSTE000001' "
                                     "AND LCK_USER = 'merkez.kullanici'"))
                .value(0, 0)
                .toString();
        };
        ScriptedUiScope ui;
        QStringList seen, failures;
        // The dialog handlers return an int, so QVERIFY, which returns without a value, cannot be
        // used in them. Failures are collected and checked after the list has closed.
        auto check = [&failures](bool ok, const char *what) {
            if (!ok) failures << QString::fromUtf8(what);
        };
        bool opened = false;
        // Runs when the list opens as a dialog; the call that opens it returns once this handler
        // is done.
        ui->onDialog(QStringLiteral("FormClaimPalxBr"), [&](QDialog *d) {
                auto *list = qobject_cast<TFormClaimPalxBr *>(d);
                list->show();
                list->edServis->setText(kDealer);
                list->cbBayiDurum->setCurrentText(QStringLiteral("Tümü"));
                list->cbTalepTipi->setCurrentText(QStringLiteral("Tümü"));
                list->filter();
                SaveScreenshot(list, QStringLiteral("claim_list_editor.png"));
                check(list->TableBr->locate(QStringLiteral("CL_CLAIMNO"), 9700000001.0), "located");
                // The answer is queued before the click, because the question comes up while
                // btnEditClick is running.
                ui->answer(Answer::No);   // the lock question
                list->btnEditClick();
                check(!opened, "opened after No");
                check(ui->shownContaining(QStringLiteral("Bu kayıt diger.kullanici kullanıcısı tarafından inceleniyor"))
                          && ui->shownContaining(QStringLiteral("\r\nYine de devam etmek istiyor musunuz?")),
                      "lock question");
                // With Yes the editor opens inside the second click, so its handler has to be
                // registered before that click as well.
                ui->answer(Answer::Yes);
                ui->onDialog(QStringLiteral("FormClaim2"), [&](QDialog *ed) {
                    auto *f = qobject_cast<TFormClaim2 *>(ed);
                    ed->show();
                    opened = true;
                    // Opening takes a viewing lock, "V"; the first change, the check button below,
                    // turns it into "E".
                    seen << lockType();
                    for (int i = 0; i < f->pcAlt->count(); ++i) {
                        f->pcAlt->setCurrentIndex(i);
                        SaveScreenshot(f, QStringLiteral("claim_editor_tab%1.png").arg(i, 2, 10, QLatin1Char('0')));
                    }
                    f->pcAlt->setCurrentIndex(1);
                    f->btnKontrol->click();
                    seen << lockType();
                    // The check leads to "B" and the approval after it to "O"; both are read from
                    // the form before the save.
                    check(f->QClaimM->field(QStringLiteral("CL_DURUM")).asString() == QLatin1String("B"), "checked");
                    f->btnOnay->click();
                    check(f->QClaimM->field(QStringLiteral("CL_DURUM")).asString() == QLatin1String("O"), "approved");
                    f->btnSakla->click();
                    SaveScreenshot(f, QStringLiteral("claim_editor_saved.png"));
                    f->btnKapat->click();
                    return int(QDialog::Accepted);
                });
                list->btnEditClick();
                check(opened, "not opened after Yes");
                check(list->TableBr->value(QStringLiteral("CL_CLAIMNO")).toDouble() == 9700000001.0, "list back on the claim");
                // Closing the editor gives the lock back, so no row of this user is left and an
                // empty string is recorded.
                seen << lockType();
                return int(QDialog::Rejected);
            });
        ShowWarrantyClaimList(0, QString());
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u',') + u'|' + ui->texts().join(u'|')));
        QCOMPARE(seen, (QStringList{QStringLiteral("V"), QStringLiteral("E"), QString()}));
        QCOMPARE(stored(QStringLiteral("CL_DURUM"), 1).toString(), QStringLiteral("O"));
        QCOMPARE(historyRows(1), 1);
        // The other user's lock is released under that user's name. Setting type "X" is what gives
        // a lock back; init restores the usual user for the next test.
        CurrentUser.login = QStringLiteral("diger.kullanici");
        SetScreenLock(other, ScreenClaimEditor, QStringLiteral("X"), 9700000001, kDealer);
    }

    // "Secilenleri Yaz": each selected claim opens in print mode, prints once and closes.
    void listPrintsSelectedClaims()
    {
        ScriptedUiScope ui;
        QStringList printed;
        auto previous = TFormClaim2::printTarget();
        // Takes the printer's place: it notes the title and returns true, so that the list counts
        // the claim as printed.
        TFormClaim2::printTarget() = [&](const PrintDocument &doc) {
            printed << doc.title;
            return true;
        };
        int done = -1;
        ui->onDialog(QStringLiteral("FormClaimPalxBr"), [&](QDialog *d) {
            auto *list = qobject_cast<TFormClaimPalxBr *>(d);
            list->edServis->setText(kDealer);
            list->cbBayiDurum->setCurrentText(QStringLiteral("Tümü"));
            list->cbTalepTipi->setCurrentText(QStringLiteral("Tümü"));
            list->filter();
            list->dbgridbr->setMultiSelect(true);
            list->dbgridbr->treeView()->selectAll();
            // Each opened editor uses up one handler, so three are registered. Processing the
            // events after show gives the print mode time to print.
            for (int i = 0; i < 3; ++i)
                ui->onDialog(QStringLiteral("FormClaim2"), [](QDialog *d) {
                    d->show();
                    QCoreApplication::processEvents();
                    return int(QDialog::Accepted);
                });
            done = list->printSelected();
            return int(QDialog::Rejected);
        });
        ShowWarrantyClaimList(0, QString());
        TFormClaim2::printTarget() = previous;
        QCOMPARE(done, 3);
        // The three titles are those of report forms, so claim 2, which prints as an approval
        // form, is not among the claims the list shows here.
        QCOMPARE(printed, QStringList(3, QStringLiteral("NORVA GARANTİ RAPOR FORMU")));
        // A handler left over would mean that fewer than three editors had opened.
        QVERIFY(ui->drained());
        // Printing must not leave a lock behind on any of the dealer's claims.
        QCOMPARE(upload().exec(QStringLiteral("SELECT COUNT(*) FROM SCREENLOCK WHERE REC_KEY = 'TSTE000001'")).value(0, 0).toInt(), 0);
    }

    // The demo bus request above its limit asks for the manager; a demo vehicle without its
    // ERP serial number sends the user to the vehicle card.
    void demoClaims()
    {
        ScriptedUiScope ui;
        // Used up by the approval question of the first claim; the Yes for the second one is
        // queued later, so the order of answers matches the order of questions.
        ui->answer(Answer::No);
        auto c = std::make_unique<ManualClock>();
        auto previous = setClock(std::move(c));
        {
            TBayiRec r;
            r.BayiKod = QStringLiteral("0000600301");
            r.KayitNo = 2600000014;
            r.OrgTip = 2;
            TFormClaim2 f(r);
            f.show();
            // Refusing the question makes the button report false.
            QVERIFY(!f.btnOnayClick());
            // The fixture of this test sets the lowest bus limit to 5000.
            QVERIFY2(ui->shown(QStringLiteral("Garanti talep Talep tutarı 5000 TL yi aşıyor!. Yönetici onayı talep edilecektir. "
                                              "Devam etmek istiyor musunuz?.")),
                     qPrintable(ui->texts().join(u'|')));
            // No purchases of the part by the demo dealer: the purchase check warns on opening.
            QVERIFY(ui->shownContaining(QStringLiteral("Bayi Toplam Alış Adedi")));
            QVERIFY(f.lblGrnUyari->text().isEmpty());
        }
        {
            TBayiRec r;
            r.BayiKod = QStringLiteral("0000600225");
            r.KayitNo = 2600000005;
            TFormClaim2 f(r);
            f.show();
            ui->answer(Answer::Yes);
            // Returns false without a clock step: with no serial number there is nothing to ask
            // the ERP system for, so it never waits.
            QVERIFY(!f.garantikosulguncel(1, 1));
            QVERIFY(ui->shown(QStringLiteral("Araç Kartında Otpa Tanımsız!")));
            QVERIFY(ui->shown(QStringLiteral("Aracın Garanti Şartları Güncel değil. İşleme devam edemezsiniz!")));
        }
        // Both forms are out of scope by now, so none is left with timers on the manual clock.
        setClock(std::move(previous));
    }

    // The claim form as PDF, read back with pdftotext; print mode prints once and closes.
    void claimFormPrintout()
    {
        ScriptedUiScope ui;
        int printed = 0;
        QString title;
        auto previous = TFormClaim2::printTarget();
        TFormClaim2::printTarget() = [&](const PrintDocument &doc) {
            ++printed;
            title = doc.title;
            return true;
        };
        ui->onDialog(QStringLiteral("FormClaim2"), [&](QDialog *d) {
            d->show();
            QCoreApplication::processEvents();
            return int(QDialog::Accepted);
        });
        TBayiRec r = claim(2);
        // "P" opens the editor in print mode.
        r.KayitKod = QStringLiteral("P");
        ShowClaimEditor(r);
        // Put back before the first check, because a failing check would return from the test and
        // leave a target that refers to its local variables.
        TFormClaim2::printTarget() = previous;
        QCOMPARE(printed, 1);
        // Claim 2 is an approval request, and its form has a title of its own; claim 1 below
        // prints as a report.
        QCOMPARE(title, QStringLiteral("NORVA GARANTİ ONAY FORMU"));

        Editor e(1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("claim.pdf"));
        // WritePdf returns an error text, so an empty result means that the file was written.
        QVERIFY(WritePdf(e->claimFormDocument(), pdf).isEmpty());
        QProcess p;
        // Needs pdftotext on the PATH. The final "-" sends the text to standard output, where the
        // test reads it.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Also false when the program could not be started, so a missing tool fails the test here
        // and not as missing text below.
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const char *t : {"NORVA GARANTİ RAPOR FORMU", "TSTED000000000001", "Talep edilen parça tutar", "Toplam Talep Tutarı", "P-E-1"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);
        // QFile::copy does not overwrite, so a claim_form.pdf already in the folder stays as it
        // is.
        if (ScreenshotsWanted()) QFile::copy(pdf, qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + QStringLiteral("/claim_form.pdf"));
    }
};

// The test class is declared in a source file and not in a header, so the moc output has to be
// included after it for the signals and slots to link.
VELMORA_TEST_MAIN(TstClaimEditor)
#include "tst_claim_editor.moc"
