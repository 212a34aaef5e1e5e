// The vehicle card: a walk from the list through a change and back, a new vehicle's chassis,
// the rights by diger04 and arac_al, the request approval, the warranty-terms refresh on the
// manual clock, the cost sheet read back with openpyxl, the invoice re-send and the note that
// goes with the card's row.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "workshop/vehicle_card.h"
#include "workshop/vehicle_frames.h"
#include "workshop/vehicle_list.h"
#include "workshop/workshop_services.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace WorkshopFixture;

namespace {

// The TSTK prefix matters: loadVehicles deletes by it, so a vehicle added for a test here needs
// the same prefix or it outlives the run. All three are full 17-character chassis numbers.
const QString kCar = QStringLiteral("TSTK0000000000001");    // no request, ERP number OTPAK1
const QString kReq = QStringLiteral("TSTK0000000000002");    // a new-vehicle request
const QString kDone = QStringLiteral("TSTK0000000000003");   // an approved request

// Deletes before it inserts, because tests save through the card and leave their changes in the
// database. The '%ABC' pattern catches the padded chassis that newVehicle stores, and STOKMREQ is
// emptied so that refresh can count exactly one queued request.
void loadVehicles()
{
    ensureClaims();
    // The three sales share number 71 and the chassis but differ in year or dealer, so a re-send
    // that matched on less than dealer, year and number would change a second row. The first
    // vehicle starts as a total loss with the warranty status 'ESKİ', which noteAndPert and
    // refresh rely on.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM ARACNOT WHERE SASE_NO LIKE 'TSTK%' OR SASE_NO LIKE '%ABC';
DELETE FROM ARAC WHERE SASE_NO LIKE 'TSTK%' OR SASE_NO LIKE '%ABC';
DELETE FROM BASATIS WHERE SASE_NO LIKE 'TSTK%';
DELETE FROM STOKMREQ WHERE STOK_KOD LIKE 'OTPAK%';
DELETE FROM CLAIMEXD WHERE EX_NO = 990001;
DELETE FROM CLAIMEXM WHERE EX_NO = 990001;
DELETE FROM CLAIMI WHERE CI_BAYI = 'TST0000001' AND CI_CLAIMNO IN (990001, 990002);
DELETE FROM CLAIMM WHERE CL_BAYI = 'TST0000001' AND CL_CLAIMNO IN (990001, 990002);
DELETE FROM MKAMPEXD WHERE EX_NO = 990001;
DELETE FROM MKAMPEXM WHERE EX_NO = 990001;
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP) VALUES ('TST0000001', 'TEST OTOMOTİV SERVİS', 'TEST OTO', 1)
ON CONFLICT (SER_KOD) DO UPDATE SET SER_ADI2 = EXCLUDED.SER_ADI2;
INSERT INTO MODEL (ARC_MODEL_KODU, MODEL, ORG_TIP, ARC_MODEL_ADI) VALUES ('TSTCAR', 'TSTANA', 1, 'TEST ARABA')
ON CONFLICT (ARC_MODEL_KODU) DO UPDATE SET MODEL = EXCLUDED.MODEL;
INSERT INTO ARAC (SASE_NO, MOTOR_NO, PLAKA, SERI_NO, ARC_MODEL_KODU, ARC_MODEL_TRH, GARANTI_BAS, GARANTI_BIT, EK_GARANTIGUN,
                  TALEP_STATU, TALEP_BAYI, PERT, PERT_TRH, PERT_KM, GRN_STATU) VALUES
    ('TSTK0000000000001', 'TSTKMOTOR1', '34 TK 001', 'OTPAK1', 'TSTCAR', 2024, TIMESTAMP '2026-03-01', TIMESTAMP '2026-03-01', 30, NULL, NULL, 1, TIMESTAMP '2025-05-05', 1234, 'ESKİ'),
    ('TSTK0000000000002', 'TSTKMOTOR2', '34 TK 002', NULL, 'TSTCAR', 2024, NULL, NULL, NULL, 1, 'TST0000001', 0, NULL, NULL, NULL),
    ('TSTK0000000000003', 'TSTKMOTOR3', '34 TK 003', 'OTPAK3', 'TSTCAR', 2024, NULL, NULL, NULL, 5, 'TST0000001', 0, NULL, NULL, NULL);
INSERT INTO BASATIS (BAYI, YIL, SATIS_NO, SASE_NO, FATARIH, TX_STATU, BRUTTUT) VALUES
    ('TST0000001', 2024, 71, 'TSTK0000000000001', TIMESTAMP '2024-03-01', 1, 1000),
    ('TST0000001', 2025, 71, 'TSTK0000000000001', TIMESTAMP '2025-03-01', 0, 1000),
    ('TST0000002', 2024, 71, 'TSTK0000000000001', TIMESTAMP '2024-04-01', 1, 1000);
)SQL"));
}

// Writes to the shared CurrentUser, so the rights must be set before the card opens. init puts
// both back to "Y" before the next test.
void setRights(const QString &diger04, const QString &aracAl = QStringLiteral("H"))
{
    CurrentUser.diger04 = diger04;
    CurrentUser.arac_al = aracAl;
}

// Opens the card as the list does and lets `drive` work in it; returns what the card returned.
QString withCard(ScriptedUi &ui, const QString &chassis, bool isNew, const std::function<void(TFormAracSakla *)> &drive)
{
    // The handler has to be registered before ShowVehicleCard, which opens the dialog it answers.
    // When the card refuses to open, `drive` never runs, so a test that depends on it needs a flag
    // of its own, as `opened` in rights.
    ui.onDialog(QStringLiteral("FormAracSakla"), [drive](QDialog *d) {
        auto *c = qobject_cast<TFormAracSakla *>(d);
        if (!c) return int(QDialog::Rejected);
        d->show();
        drive(c);
        // `drive` is expected to press a button that closes the card. If the card is still open,
        // for example after a refused save, the result is QDialog's initial one, Rejected.
        return c->result();
    });
    return ShowVehicleCard(chassis, isNew);
}

// Types as a user does, letter by letter; letters beyond ASCII as key events with their text.
void typeChars(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        // QTest::keyClick with a char handles ASCII only. In "34 YENİ 01" the İ therefore takes
        // the other branch, where the text carried by the event is what the line edit inserts.
        if (ch.unicode() < 128) {
            QTest::keyClick(w, ch.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}

// Selecting everything first makes the typed text replace the old value. The final Return finishes
// the edit, which the key presses alone would not do.
void type(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    typeChars(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

// Puts a hand-driven clock in place for the length of a scope and restores the former one at the
// end, also when a failed check returns early. `clock` points to an object owned by the installed
// clock slot, so it must not be used after the scope ends.
class ClockScope {
public:
    ClockScope()
    {
        auto c = std::make_unique<ManualClock>();
        // The raw pointer is taken before the move, since `c` is null afterwards.
        clock = c.get();
        previous = setClock(std::move(c));
    }
    ~ClockScope() { setClock(std::move(previous)); }
    ManualClock *clock;

private:
    std::unique_ptr<Clock> previous;
};

} // namespace

// Each test drives the real forms through scripted dialogs and then reads the database to see what
// was kept. The tests share the database, CurrentUser and Neighbours(), and init resets all three,
// so they can run singly or in any order.
class TstVehicleCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    void init()
    {
        loadVehicles();
        setUser(QStringLiteral("Y"), QStringLiteral("A"));
        setRights(QStringLiteral("Y"), QStringLiteral("Y"));
        CurrentUser.per_kod = QStringLiteral("12");
        Neighbours() = NeighbourServices();
    }

    // The list, a chassis search, the card, the plate changed and saved, reopened and seen.
    void walk()
    {
        ScriptedUiScope ui;
        bool ran = false;
        // The list's handler runs inside PickVehicle, and the card's handler runs inside the
        // btnEdit click, nested in the first. The references they capture stay valid only because
        // both finish before walk returns.
        ui->onDialog(QStringLiteral("FormAracBr"), [&](QDialog *d) {
            auto *f = qobject_cast<TFormAracBr *>(d);
            d->show();
            ran = true;
            // This prefix fits all three test vehicles, so the list must still be moved to kCar
            // before btnEdit is pressed.
            f->edSase->setText(QStringLiteral("TSTK00000000000"));
            f->edSase->setFocus();
            QTest::keyClick(f->edSase, Qt::Key_Return);
            f->TableBr->locate(QStringLiteral("SASE_NO"), kCar);
            ui->onDialog(QStringLiteral("FormAracSakla"), [&](QDialog *cd) {
                auto *c = qobject_cast<TFormAracSakla *>(cd);
                cd->show();
                // QCOMPARE and QVERIFY leave the enclosing function with a plain return, which
                // does not compile in a handler that returns an int. The inner void lambda solves
                // that, and it also means a failed check skips only the rest of that lambda: the
                // steps that close the dialog still run and the test cannot hang on an open card.
                [&] {
                    QCOMPARE(c->edSase->text(), kCar);
                    QVERIFY(c->edSase->isReadOnly());
                    // 1 March plus 30 extra days.
                    QCOMPARE(c->lblGarantiReel->text(), QStringLiteral("31.03.2026"));
                    // The card lists sales by chassis for every dealer: two rows belong to
                    // TST0000001 and one to TST0000002.
                    QCOMPARE(c->QBSatis->recordCount(), 3);
                }();
                if (ScreenshotsWanted())
                    for (int i = 0; i < c->Tabs->count(); ++i) {
                        c->Tabs->setCurrentIndex(i);
                        SaveScreenshot(c, QStringLiteral("vehicle_card_tab%1.png").arg(i + 1));
                    }
                type(c->edPlaka, QStringLiteral("34 YENİ 01"));
                c->btnSakla->click();
                return c->result();
            });
            f->btnEdit->click();
            // Checked while the list is still open, so it proves that the list shows the new plate
            // after the card closes, without a new search.
            [&] { QCOMPARE(f->TableBr->value(QStringLiteral("PLAKA")).toString(), QStringLiteral("34 YENİ 01")); }();
            return int(QDialog::Rejected);
        });
        PickVehicle(0, 1, 0);
        QVERIFY(ran);
        QCOMPARE(value(QStringLiteral("SELECT PLAKA FROM ARAC WHERE SASE_NO = :S"), {{"S", kCar}}).toString(), QStringLiteral("34 YENİ 01"));
        QCOMPARE(value(QStringLiteral("SELECT UPD_USER FROM ARAC WHERE SASE_NO = :S"), {{"S", kCar}}).toString(), CurrentUser.login);
        QString seen;
        withCard(ui.ui(), kCar, false, [&](TFormAracSakla *c) { seen = c->edPlaka->text(); c->btnVazgec->click(); });
        QCOMPARE(seen, QStringLiteral("34 YENİ 01"));
        QCOMPARE(ui->unexpected(), 0);
    }

    // A new vehicle: a short chassis padded on the left to 17, a long one refused.
    void newVehicle_data()
    {
        // "ABC" gets fourteen zeros in front to reach 17. The eighteen-letter entry must be
        // refused whole, not cut to 17 and saved. An empty `stored` marks a refusal and selects
        // the branch that expects the message.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("three characters") << "ABC" << "00000000000000ABC";
        QTest::newRow("lower case and signs are not taken") << "a-b c" << "";
        QTest::newRow("eighteen characters") << "ABCDEFGHIJKLMNOPQR" << "";
    }
    void newVehicle()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        setRights(QStringLiteral("O"), QStringLiteral("Y"));   // an adder without the card's right
        ScriptedUiScope ui;
        const QString r = withCard(ui.ui(), QString(), true, [&](TFormAracSakla *c) {
            [&] {
                QVERIFY(!c->edSase->isReadOnly());
                QVERIFY(c->btnSakla->isEnabled());
                QVERIFY(c->PanelKimlik->isEnabled());
            }();
            c->edSase->setFocus();
            QTest::keyClicks(c->edSase, typed);
            // Called directly because nothing here moves the focus off the field: click() on a
            // button does not take focus, so the step for leaving the chassis would not run before
            // the save.
            c->chassisLeft();
            c->btnSakla->click();
        });
        QCOMPARE(r, stored);
        if (stored.isEmpty()) {
            QVERIFY(ui->shown(QStringLiteral("Şase 17 hane olmalı!")));
        } else {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ARAC WHERE SASE_NO = :S AND INS_USER = :U"),
                           {{"S", stored}, {"U", CurrentUser.login}}),
                     1);
        }
        // The adder has diger04 "O", which rights shows cannot save an existing vehicle, so this
        // proves arac_al alone is enough for a new one.
        QVERIFY(!ui->shown(QStringLiteral("Yetkiniz yok")));
    }

    // diger04 x arac_al over the card's buttons and panels; readers change nothing.
    void rights_data()
    {
        QTest::addColumn<QString>("diger04");
        QTest::addColumn<QString>("aracAl");
        // Four values by two give eight rows. No expectation in rights depends on arac_al, so each
        // pair must behave alike on an existing vehicle.
        for (const char *d : {"H", "O", "N", "Y"})
            for (const char *a : {"Y", "H"}) QTest::addRow("diger04 %s arac_al %s", d, a) << QString::fromLatin1(d) << QString::fromLatin1(a);
    }
    void rights()
    {
        QFETCH(QString, diger04);
        QFETCH(QString, aracAl);
        setRights(diger04, aracAl);
        // Saving needs "N" or "Y", but the two differ: only "Y" opens the identity and model
        // panels and only "N" may approve.
        const bool saver = diger04 == QLatin1String("N") || diger04 == QLatin1String("Y");
        ScriptedUiScope ui;
        bool opened = false;
        withCard(ui.ui(), kReq, false, [&](TFormAracSakla *c) {
            opened = true;
            [&] {
                QCOMPARE(c->btnSakla->isEnabled(), saver);
                QCOMPARE(c->PanelKimlik->isEnabled(), diger04 == QLatin1String("Y"));
                QCOMPARE(c->PanelModel->isEnabled(), diger04 == QLatin1String("Y"));
                QCOMPARE(c->btnOnayla->isEnabled(), diger04 == QLatin1String("N"));
            }();
            // Any user may type in the warranty fields; only savers keep it.
            type(c->edEkGun, QStringLiteral("15"));
            [&] { QCOMPARE(ui->shown(QStringLiteral("Yetkiniz yok")), !saver); }();
            // For a user who may not save, the button is disabled and click() does nothing, so the
            // card stays visible and the next line has to close it.
            c->btnSakla->click();
            if (c->isVisible()) c->btnVazgec->click();
        });
        QCOMPARE(opened, diger04 != QLatin1String("H"));
        if (!opened) QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok")));
        // The seeded EK_GARANTIGUN is NULL, read here as 0, so 0 means the typed 15 never reached
        // the row.
        QCOMPARE(value(QStringLiteral("SELECT COALESCE(EK_GARANTIGUN, 0) FROM ARAC WHERE SASE_NO = :S"), {{"S", kReq}}).toInt(),
                 saver ? 15 : 0);
    }

    // Approval: a numeric per_kod approves and saves; a non-numeric one changes nothing; an
    // approved request says so.
    void approval_data()
    {
        QTest::addColumn<QString>("chassis");
        QTest::addColumn<QString>("perKod");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The request starts at status 1 and ends at 5 when approved. The refused case must stay
        // at 1, and the vehicle already at 5 must stay there and give its message.
        QTest::newRow("approved") << kReq << "12" << 5 << "";
        QTest::newRow("per_kod not a number") << kReq << "AB12" << 1 << "Kullanıcının personel kodu sayı değil; talep onaylanamaz.";
        QTest::newRow("already approved") << kDone << "12" << 5 << "Talep daha önce onaylanmış!";
    }
    void approval()
    {
        QFETCH(QString, chassis);
        QFETCH(QString, perKod);
        QFETCH(int, status);
        QFETCH(QString, message);
        setRights(QStringLiteral("N"));
        CurrentUser.per_kod = perKod;
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        // The expected name comes from SER_ADI2, which loadVehicles rewrites even when the dealer
        // row already exists. SER_ADI holds a longer text and would fail.
        withCard(ui.ui(), chassis, false, [&](TFormAracSakla *c) {
            // The requesting dealer is shown by name beside its code.
            [&] { QCOMPARE(c->findChild<QLineEdit *>(QStringLiteral("edTALEP_BAYI_ADI"))->text(), QStringLiteral("TEST OTO")); }();
            // click() on a disabled button does nothing, so without this line the already approved
            // request might never reach the check that produces its message.
            c->btnOnayla->setEnabled(true);   // as the opening rule leaves it for an open request
            c->btnOnayla->click();
            // Approval leaves the row in edit mode and the save below writes it. A refusal must
            // not start an edit, or that save could store a half-made approval.
            [&] { QCOMPARE(c->QArac->isEditing(), message.isEmpty()); }();
            c->btnSakla->click();
            if (c->isVisible()) c->btnVazgec->click();
        });
        if (!message.isEmpty()) QVERIFY(ui->shown(message));
        QCOMPARE(value(QStringLiteral("SELECT TALEP_STATU FROM ARAC WHERE SASE_NO = :S"), {{"S", chassis}}).toInt(), status);
        if (message.isEmpty()) {
            QCOMPARE(value(QStringLiteral("SELECT ONAY_PER FROM ARAC WHERE SASE_NO = :S"), {{"S", chassis}}).toInt(), 12);
            QVERIFY(value(QStringLiteral("SELECT ONAY_TRH FROM ARAC WHERE SASE_NO = :S"), {{"S", chassis}}).isValid());
        }
    }

    // The warranty-terms refresh: a check every 2 s, at most six; the seventh tick times out.
    void refresh_data()
    {
        QTest::addColumn<int>("answerAfterMs");   // -1: a stamp 30 s old before the press; 0: never
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("fresh");
        // Checks fall at 2, 4 and 6 s, so an answer due at 5 s is first seen by the third. Without
        // an answer, the checks up to 12 s find nothing and the tick at 14 s reports the time-out.
        QTest::newRow("written after 5 s: the third poll") << 5000 << 3 << true;
        QTest::newRow("stamp 30 s old: the first poll") << -1 << 1 << true;
        QTest::newRow("never: time-out at 14 s") << 0 << 7 << false;
    }
    void refresh()
    {
        QFETCH(int, answerAfterMs);
        QFETCH(int, ticks);
        QFETCH(bool, fresh);
        // The CASE has no ELSE, so the stamp becomes NULL unless an old one is wanted. The times
        // come from the database's clock, which the manual clock does not move; the 30-second-old
        // stamp must still count as fresh.
        upload().exec(QStringLiteral("UPDATE ARAC SET GRN_UPD_DATE = CASE WHEN :OLD THEN CAST(clock_timestamp() AS timestamp(3)) "
                                     "- interval '30 seconds' END WHERE SASE_NO = :S"),
                      {{"OLD", answerAfterMs < 0}, {"S", kCar}});
        // Installed before the card opens so that the card's waiting runs on it, and declared
        // first so that it is removed last.
        ClockScope clock;
        ScriptedUiScope ui;
        int polls = 0;
        QString shownStatus;
        withCard(ui.ui(), kCar, false, [&](TFormAracSakla *c) {
            c->btnGarantiSart->click();
            // The ERP side: the queued request names the vehicle's ERP number.
            [&] {
                QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM STOKMREQ WHERE STOK_KOD = 'OTPAK1' AND STOK_TIP = 'G' "
                                              "AND RENK = 'ZZ' AND ORG_TIP = 'OB'")),
                         1);
            }();
            int elapsed = 0;
            // The limit of ten lies above the seven ticks expected, so a time-out that never comes
            // fails the count below and does not loop for ever.
            while (polls < 10) {
                const int before = int(ui->messages.size());
                // True in exactly one pass, the one whose tick reaches the due time. For 5000 that
                // is elapsed 4000, since 4000 < 5000 and 6000 >= 5000, so the row is written just
                // before the third tick.
                if (answerAfterMs > 0 && elapsed < answerAfterMs && elapsed + 2000 >= answerAfterMs)
                    upload().exec(QStringLiteral("UPDATE ARAC SET GRN_STATU = 'YENİ', GRN_UPD_DATE = CAST(clock_timestamp() AS "
                                                 "timestamp(3)) WHERE SASE_NO = :S"),
                                  {{"S", kCar}});
                clock.clock->advance(2000);
                elapsed += 2000;
                ++polls;
                // Any new message ends the wait, whether success or time-out; the text is told
                // apart after the card closes.
                if (int(ui->messages.size()) > before) break;
            }
            shownStatus = c->QArac->value(QStringLiteral("GRN_STATU")).toString();
            c->btnVazgec->click();
        });
        QCOMPARE(polls, ticks);
        QCOMPARE(ui->lastText(), fresh ? QStringLiteral("Garanti şartları güncellendi.")
                                       : QStringLiteral("Garanti şartları güncelleme işlemi zaman aşımına uğradı!"));
        // Read from the card's own dataset before it closed, so "YENİ" proves the card re-read the
        // row. In the other two cases nothing wrote a new status.
        QCOMPARE(shownStatus, answerAfterMs > 0 ? QStringLiteral("YENİ") : QStringLiteral("ESKİ"));
    }

    void refreshWithoutErpNumber()
    {
        ScriptedUiScope ui;
        // This vehicle's SERI_NO is NULL, so there is no ERP number to queue a request for.
        withCard(ui.ui(), kReq, false, [&](TFormAracSakla *c) { c->btnGarantiSart->click(); c->btnVazgec->click(); });
        QVERIFY(ui->shown(QStringLiteral("Otpa Tanımsız!")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM STOKMREQ WHERE STOK_KOD LIKE 'OTPAK%'")), 0);
    }

    // The cost sheet: claim payments 100.5, campaign payments 50.5 -> 100, 50 and 151.
    void costSheet()
    {
        // Claims give 60.25 + 40.25 = 100.5; the 999 line has CI_BODE 0 and must be left out. The
        // campaign part counts the accepted 2 pieces, not the 5 in MIKTAR: 2 x 10.25 = 20.5, plus
        // 30 is 50.5.
        upload().execScript(QStringLiteral(R"SQL(
INSERT INTO CLAIMEXM (EX_NO, EX_BAYI, EX_TARIH, EX_DONEM) VALUES (990001, 'TST0000001', DATE '2026-05-31', '2026-05');
INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_ARACTIP, CL_GARTIP, CL_EXNO) VALUES
    ('TST0000001', 990001, 'X1', 'TSTK0000000000001', 'TSTCAR', 'W', 990001),
    ('TST0000001', 990002, 'X2', 'TSTK0000000000001', 'TSTCAR', 'W', 990001);
INSERT INTO CLAIMEXD (EX_NO, CLAIM_NO) VALUES (990001, 990001), (990001, 990002);
INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_GUNTUTAR, CI_BODE) VALUES
    ('TST0000001', 990001, 1, 1, 1, 60.25, 1), ('TST0000001', 990001, 1, 2, 1, 999, 0),
    ('TST0000001', 990002, 1, 1, 1, 40.25, 1);
INSERT INTO MKAMPEXM (EX_NO, EX_BAYI, EX_TARIH, EX_DONEM) VALUES (990001, 'TST0000001', TIMESTAMP '2026-06-30', '2026-06');
INSERT INTO MKAMPEXD (EX_NO, ISEMRI, TIP, SIRANO, KAMPNO, MIKTAR, MER_FYT, MER_KBL_ADET, SASE_NO) VALUES
    (990001, 'X1', 'P', 1, 3, 5, 10.25, 2, 'TSTK0000000000001'), (990001, 'X1', 'I', 2, 3, 1, 30, NULL, 'TSTK0000000000001');
)SQL"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("maliyet.xlsx"));
        ScriptedUiScope ui;
        QString error;
        withCard(ui.ui(), kCar, false, [&](TFormAracSakla *c) {
            c->Tabs->setCurrentIndex(5);
            if (ScreenshotsWanted()) SaveScreenshot(c, QStringLiteral("vehicle_card_costs.png"));
            // Called directly to get a file at a known path. The button then writes its own file
            // and opens it, which is why exactly one opened URL is expected below.
            error = c->writeCostSheet(file);
            c->btnExcel->click();
            c->btnVazgec->click();
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(ui->openedUrls.size(), 1);
        QVERIFY(ui->openedUrls.first().endsWith(QLatin1String(".xlsx")));
        QProcess py;
        // Reading the file with another library shows that it is a valid workbook and not merely
        // one its own writer accepts. The machine needs python3 at this path with openpyxl;
        // without openpyxl the output is empty and the header check fails.
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "for r in ws.iter_rows(values_only=True): print('|'.join(str(v) for v in r))"),
                  file});
        QVERIFY(py.waitForFinished(30000));
        const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(u'\n');
        QCOMPARE(lines.value(0), QStringLiteral("Şase No|Garanti Başlangıcı|Garanti Bitişi|Garanti Masrafı|Bülten Masrafı|Toplam"));
        // The total is taken from the unrounded amounts, 100.5 + 50.5 = 151, so it is not the sum
        // of the 100 and 50 shown. The warranty end is the stored date, without the 30 extra days
        // that the card's label adds.
        QCOMPARE(lines.value(1), QStringLiteral("TSTK0000000000001|01.03.2026|01.03.2026|100|50|151"));
    }

    // "Sap ye Tekrar Aktar" queues exactly the row's invoice again, for diger04 "Y" only.
    void resendInvoice_data()
    {
        QTest::addColumn<QString>("diger04");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected");   // TX_STATU of the three sales afterwards
        // The states are listed by invoice date: March 2024, April 2024, March 2025, seeded as
        // 1,1,0. Re-sending row 0 turns only the first to 0; row 2 is already 0, so it gives a
        // message and changes nothing.
        QTest::newRow("sent invoice queued again") << "Y" << 0 << "0,1,0";
        QTest::newRow("already queued") << "Y" << 2 << "1,1,0";
        QTest::newRow("read-only user") << "O" << 0 << "1,1,0";
    }
    void resendInvoice()
    {
        QFETCH(QString, diger04);
        QFETCH(int, row);
        QFETCH(QString, expected);
        setRights(diger04);
        ScriptedUiScope ui;
        bool enabled = true;
        withCard(ui.ui(), kCar, false, [&](TFormAracSakla *c) {
            c->QBSatis->setRecNo(row);
            QAction *a = c->PopupBSatis->actions().first();
            enabled = a->isEnabled();
            if (enabled) a->trigger();
            c->btnVazgec->click();
        });
        QCOMPARE(enabled, diger04 == QLatin1String("Y"));
        QCOMPARE(ui->shown(QStringLiteral("Fatura Aktarılır durumda!")), row == 2);
        QCOMPARE(value(QStringLiteral("SELECT string_agg(TX_STATU::text, ',' ORDER BY FATARIH) FROM BASATIS WHERE SASE_NO = :S"),
                       {{"S", kCar}})
                     .toString(),
                 expected);
    }

    // A note still being typed is saved with the card's row; an unticked total loss clears
    // its date and kilometres; "&Vazgeç" leaves the row as it was.
    void noteAndPert()
    {
        ScriptedUiScope ui;
        withCard(ui.ui(), kCar, false, [&](TFormAracSakla *c) {
            c->Tabs->setCurrentIndex(4);
            // The note is deliberately not posted here, so it is stored only if the card's save
            // also posts the note's dataset.
            c->QNot->append();
            c->QNot->setValue(QStringLiteral("NOTLAR"), QStringLiteral("Kartla birlikte saklanan not"));
            // The vehicle is seeded with PERT 1, so one click unticks the box.
            c->cbPert->click();
            c->btnSakla->click();
        });
        // The login is compared by its first 15 characters because the note's INS_USER holds no
        // more than that, unlike the full login expected in ARAC.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ARACNOT WHERE SASE_NO = :S AND NOTLAR = 'Kartla birlikte saklanan not' "
                                      "AND INS_USER = :U"),
                       {{"S", kCar}, {"U", CurrentUser.login.left(15)}}),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ARAC WHERE SASE_NO = :S AND PERT = 0 AND PERT_TRH IS NULL "
                                      "AND PERT_KM IS NULL"),
                       {{"S", kCar}}),
                 1);
        withCard(ui.ui(), kCar, false, [&](TFormAracSakla *c) {
            type(c->edPlaka, QStringLiteral("99 XX 99"));
            c->btnVazgec->click();
        });
        // The plate is still the seeded one: the first save in this test did not touch it, and the
        // typed "99 XX 99" was dropped by the cancel.
        QCOMPARE(value(QStringLiteral("SELECT PLAKA FROM ARAC WHERE SASE_NO = :S"), {{"S", kCar}}).toString(), QStringLiteral("34 TK 001"));
    }
};

VELMORA_TEST_MAIN(TstVehicleCard)
#include "tst_vehicle_card.moc"
