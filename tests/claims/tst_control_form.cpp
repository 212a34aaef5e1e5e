// Extended-warranty control forms: decisions with their questions, the approval that starts the
// maintenance period, the extension after ten maintenance visits and its save in one
// transaction, a status changed by another user, the SMS mark, the printout, and the list's
// filters, delete rule and the form opened from it.
#include "claims/claims_services.h"
#include "claims/control_form.h"
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/services/neighbours.h"
#include "core/ui/clock.h"
#include "core/ui/data_editors.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace WorkshopFixture;

namespace {

// The same chassis is written out as a literal in loadForm's SQL and in the refusing trigger of
// answersAndVehicleSavedTogether, so a change here has to be made there too, or the queries bound
// to this constant find no row.
const QString kChassis = QStringLiteral("TSTKF0000000001");
const QString kOther = QStringLiteral("TSTKF0000000002");

// Sends a real mouse click through Qt's event handling instead of calling a slot, so a disabled
// button does not react and the button's own signal connections are what gets tested.
void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

// Uses the same SQL expression as the relative dates in loadForm, so expected dates and fixture
// dates come from one clock and not from the workstation's.
QDate serverToday() { return value(QStringLiteral("SELECT CAST(clock_timestamp() AS date)")).toDate(); }

// The test vehicle with the factory warranty ending `endInDays` from today, `visits`
// maintenance work orders since the maintenance start 400 days ago, and one control form 9001
// in `status` (its answers: point 9102 ticked).
void loadForm(int status, int visits = 0, int endInDays = 300, bool withStart = true)
{
    // The script first deletes its own number ranges, so it can run before each test whatever the
    // last one left; the shared service and personnel rows are only added when missing.
    // Placeholders are replaced as text before the script is sent. Visit g enters on today - 390 +
    // g: with 10 visits that is 389 to 380 days ago, all after the start 400 days ago, and with 0
    // visits generate_series yields no row. Without a start the CASE has no ELSE and leaves
    // KF_KONBASTRH null. Point 9101 gets no answer row, so tests can watch one being inserted.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM KONTFORMD WHERE KF_NO BETWEEN 9001 AND 9099;
DELETE FROM KONTFORMM WHERE KF_ID BETWEEN 9001 AND 9099;
DELETE FROM KONTNOKTA WHERE KN_ID BETWEEN 9100 AND 9199;
DELETE FROM ISEMRI WHERE SERVIS_KOD = 'TST0000001' AND IS_EMRI_NO LIKE 'KF%';
DELETE FROM ARAC WHERE SASE_NO IN ('TSTKF0000000001', 'TSTKF0000000002');
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP) VALUES ('TST0000001', 'TEST OTOMOTİV SERVİS', 'TEST OTO', 1)
    ON CONFLICT (SER_KOD) DO NOTHING;
INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI) VALUES ('TST0000001', 'T1', 'Usta Test'), ('TST0000001', 'T2', 'Teknisyen Test')
    ON CONFLICT DO NOTHING;
INSERT INTO KONTNOKTA (KN_ID, KN_SIRA, KN_GRUP, KN_METIN) VALUES
    (9100, 1, 0, 'TEST BAŞLIK'), (9101, 1, 9100, 'Birinci nokta'), (9102, 2, 9100, 'İkinci nokta');
INSERT INTO ARAC (SASE_NO, MOTOR_NO, PLAKA, ARC_MODEL_KODU, ARC_MODEL_TRH, GARANTI_BAS, GARANTI_BIT)
VALUES ('TSTKF0000000001', 'MKF1', '34 KF 01', 'CITY15', 2024, TIMESTAMP '2024-03-01',
        CAST(clock_timestamp() AS date) + :END);
INSERT INTO KONTFORMM (KF_ID, KF_TARIH, KF_USER, KF_BAYI, KF_SASE, KF_PLAKA, KF_MOTOR, KF_KM, KF_MODEL_KOD, KF_MODEL_YIL,
                       KF_GRNBASTRH, KF_STATU, KF_KONTROL_EDEN, KF_FIRMA_ADI1, KF_YETKILI_AD, KF_TEL_1, KF_TEL_3,
                       KF_KONBASTRH, KF_SMS)
VALUES (9001, TIMESTAMP '2026-01-05', 'T1', 'TST0000001', 'TSTKF0000000001', '34 KF 01', 'MKF1', 21000, 'CITY15', 2024,
        TIMESTAMP '2024-03-01', :STATU, 'T2', 'Şükrü Çağlar', 'İlknur Öz', '0212 111 11 11', '0532 111 11 11',
        CASE WHEN :START = 1 THEN CAST(clock_timestamp() AS date) - 400 END, 0);
INSERT INTO KONTFORMD (KF_NO, KN_NO, KN_DEGER) VALUES (9001, 9102, 1);
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, SASI_NO, KM, ARAC_GIRIS_TRH)
SELECT 'TST0000001', 'KF' || g, 'U', 'TSTKF0000000001', g * 1000, CAST(clock_timestamp() AS date) - 390 + g
FROM generate_series(1, :VISITS) g;
-- Orders that do not count: of another type, and from before the start.
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, SASI_NO, ARAC_GIRIS_TRH) VALUES
    ('TST0000001', 'KFA', 'A', 'TSTKF0000000001', clock_timestamp() - interval '10 days'),
    ('TST0000001', 'KFOLD', 'B', 'TSTKF0000000001', clock_timestamp() - interval '900 days');
)SQL").replace(QStringLiteral(":END"), QString::number(endInDays))
                            .replace(QStringLiteral(":STATU"), QString::number(status))
                            .replace(QStringLiteral(":START"), withStart ? QStringLiteral("1") : QStringLiteral("0"))
                            .replace(QStringLiteral(":VISITS"), QString::number(visits)));
}

// Sets up the global CurrentUser as one who may write. The personnel code is a parameter because a
// decision stores it as a number in KF_STATU_KISI, and one test needs a code that is not a number.
void writer(const QString &personnel = QStringLiteral("7"))
{
    CurrentUser.login = QStringLiteral("merkez.kullanici");
    CurrentUser.claim = QStringLiteral("Y");
    CurrentUser.per_kod = personnel;
    CurrentUser.org_tip = 3;
}

// Reads the stored row of form 9001 and not the form's dataset, so it shows what was really saved.
// The column name is spliced into the SQL because an identifier cannot be bound as a parameter;
// pass only fixed names.
QVariant formValue(const char *column)
{
    return value(QStringLiteral("SELECT %1 FROM KONTFORMM WHERE KF_ID = 9001").arg(QLatin1String(column)));
}

}   // namespace

// Each test builds its own rows with loadForm and then creates the ScriptedUiScope before any
// form. That order matters: the form can already show a message while it is being constructed, and
// the scope must also outlive the form.
class TstControlForm : public QObject {
    Q_OBJECT
    std::unique_ptr<Clock> previousClock;

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come first, because the clock below is set from a date that is queried from the
        // server.
        startDataModule();
        // The workstation's day is the server's day, so "today" agrees on both sides.
        previousClock = setClock(std::make_unique<ManualClock>(QDateTime(serverToday(), QTime(9, 0))));
    }
    void cleanupTestCase()
    {
        // Puts back the clock that setClock handed over in initTestCase; this object owned it in
        // the meantime.
        setClock(std::move(previousClock));
        DM1Destroy();
    }
    // Qt Test calls this before every test function and every data row, so a test may change
    // CurrentUser without restoring it.
    void init() { writer(); }

    // Approval works in two steps: the button only changes the open form's data (status 60, start
    // today), and the save writes it together with the end date, the person and the time of the
    // status change.
    void approveWithoutStartStartsTheMaintenancePeriod()
    {
        loadForm(10, 0, 300, false);
        ScriptedUiScope ui;
        TFormKontrol f(9001);
        // The form row holds only the code T1; the label shows the name found for it in ISCIUSTA.
        QCOMPARE(f.lblPersonel->text(), QStringLiteral("Usta Test"));
        // The heading, then its two points, among the demo's check list.
        QList<int> points;
        // The check list also holds points that are not from this fixture, so only numbers from
        // 9100 up are compared. Their order is kept, which proves that the heading comes before
        // its points.
        for (int r = 0; r < f.QNokta->recordCount(); ++r)
            if (f.QNokta->rowValue(r, QStringLiteral("KN_ID")).toInt() >= 9100) points << f.QNokta->rowValue(r, QStringLiteral("KN_ID")).toInt();
        QCOMPARE(points, (QList<int>{9100, 9101, 9102}));
        click(f.btnOnay);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        const QDate today = serverToday();
        // Nothing is saved yet at this point; these two checks read the form's dataset, while the
        // ones after the save read the table.
        QCOMPARE(f.QKontrol->value(QStringLiteral("KF_KONBASTRH")).toDateTime().date(), today);
        QCOMPARE(f.QKontrol->value(QStringLiteral("KF_STATU")).toInt(), 60);
        click(f.btnKaydet);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        QVERIFY(!f.isEditing());
        QCOMPARE(formValue("KF_STATU").toInt(), 60);
        // 7 is the personnel code that writer() gave the current user.
        QCOMPARE(formValue("KF_STATU_KISI").toInt(), 7);
        QCOMPARE(formValue("KF_KONBASTRH").toDateTime().date(), today);
        QCOMPARE(formValue("KF_KONBITTRH").toDateTime().date(), today.addYears(1));
        QVERIFY(!formValue("KF_STATU_TRH").isNull());
        ui->clear();
        click(f.btnKapat);
        // Closing after a successful save returns Accepted, even though the form was closed with
        // its ordinary close button.
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }

    // The maintenance period ends one year after its start: the end follows the start as it is
    // typed and takes no typing of its own, and the save stores what was shown.
    void periodEndFollowsTheTypedStart()
    {
        loadForm(10);
        ScriptedUiScope ui;
        TFormKontrol f(9001);
        Robot r(&f);
        // One year after the typed start: 15.03.2026 gives 15.03.2027.
        const QString end = QDate(2027, 3, 15).toString(QStringLiteral("dd.MM.yyyy"));
        r.clickInto(QStringLiteral("edKonBas"));
        // The fixture's start, 400 days ago, is already in the field and has to be cleared before
        // typing.
        r.key(Qt::Key_Delete);
        r.type(QStringLiteral("15032026"));
        // Leaving the field is what hands the typed date to the dataset, and the end date is
        // compared only after that.
        r.tabOut(r.find(QStringLiteral("edKonBas")));
        QCOMPARE(r.shown(QStringLiteral("edKonBit")), end);
        // The second half tries to type 01.01.2030 into the end field; the text shown must still
        // be the derived end.
        r.clickInto(QStringLiteral("edKonBit"));
        r.key(Qt::Key_Delete);
        r.type(QStringLiteral("01012030"));
        r.tabOut(r.find(QStringLiteral("edKonBit")));
        QCOMPARE(r.shown(QStringLiteral("edKonBit")), end);
        r.click(QStringLiteral("btnKaydet"));
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        QCOMPARE(formValue("KF_KONBASTRH").toDateTime().date(), QDate(2026, 3, 15));
        QCOMPARE(formValue("KF_KONBITTRH").toDateTime().date(), QDate(2027, 3, 15));
        QCOMPARE(r.shown(QStringLiteral("edKonBit")), end);
    }

    // Each row describes one decision on form 9001, which starts in status 10. Where a decision is
    // stopped, statusAfter is therefore 10 again.
    void decisionQuestions_data()
    {
        QTest::addColumn<QString>("otherForms");   // statuses of the vehicle's other forms
        QTest::addColumn<QString>("formModel");
        QTest::addColumn<int>("button");           // decided status
        QTest::addColumn<QStringList>("answers");  // Y / N for the questions asked, in order
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("statusAfter");
        const QString mismatch = QStringLiteral("Araç bilgileri merkezdeki bilgilerle uyumsuz. Devam etmek istiyor musunuz!");
        const QString rejected = QStringLiteral("Aracın işlem gören (Red) kontrol formu mevcut. Devam etmek istiyor musunuz!");
        const QString approved = QStringLiteral("Aracın Onaylanmış kontrol formu mevcut!. Devam edemezsiniz.");
        // CITY15 is the model the fixture gives the vehicle, so this row raises no mismatch
        // question.
        QTest::newRow("matching vehicle, no other form") << QString() << "CITY15" << 30 << QStringList() << QStringList() << 30;
        QTest::newRow("model differs, No stops") << QString() << "CARGO20" << 60 << QStringList{"N"} << QStringList{mismatch} << 10;
        QTest::newRow("model differs, Yes goes on") << QString() << "CARGO20" << 90 << QStringList{"Y"} << QStringList{mismatch} << 90;
        // An approved form elsewhere is a message and not a question, so no answer is queued:
        // approval stops at once and the status stays 10.
        QTest::newRow("approved form elsewhere stops approval") << "60" << "CITY15" << 60 << QStringList()
                                                                << QStringList{approved} << 10;
        QTest::newRow("rejected form elsewhere asks") << "90" << "CITY15" << 30 << QStringList{"Y"} << QStringList{rejected} << 30;
        QTest::newRow("rejected form elsewhere, No stops") << "90" << "CITY15" << 60 << QStringList{"N"} << QStringList{rejected} << 10;
        // The other form is approved as in the row that stops approval, but decision 90 goes
        // through without a question, so the check on other forms depends on the status being
        // decided.
        QTest::newRow("rejecting asks nothing of other forms") << "60" << "CITY15" << 90 << QStringList() << QStringList() << 90;
    }
    void decisionQuestions()
    {
        QFETCH(QString, otherForms);
        QFETCH(QString, formModel);
        QFETCH(int, button);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, texts);
        QFETCH(int, statusAfter);
        loadForm(10);
        // Only the form's copy of the model changes; the vehicle row keeps CITY15, and that
        // difference is what raises the mismatch question.
        upload().exec(QStringLiteral("UPDATE KONTFORMM SET KF_MODEL_KOD = :M WHERE KF_ID = 9001"), {{"M", formModel}});
        // An empty text means that no second form is inserted. Otherwise the text is converted as
        // one number, so a row can describe a single other form.
        if (!otherForms.isEmpty())
            upload().exec(QStringLiteral("INSERT INTO KONTFORMM (KF_ID, KF_SASE, KF_STATU) VALUES (9002, :S, :ST)"),
                          {{"S", kChassis}, {"ST", otherForms.toInt()}});
        ScriptedUiScope ui;
        TFormKontrol f(9001);
        if (!otherForms.isEmpty()) {
            // Opening the form already reports the vehicle's other form. The message is checked
            // and cleared here so that the comparison after decide sees only what the decision
            // itself showed.
            QCOMPARE(ui->texts(), QStringList{QStringLiteral("Aracın işlem gören kontrol formu mevcut!")});
            ui->clear();
        }
        // Answers are queued beforehand, in the order of the questions, because decide asks them
        // while it is running.
        for (const QString &a : answers) ui->answer(a == QLatin1String("Y") ? Answer::Yes : Answer::No);
        f.decide(button, false);
        QCOMPARE(ui->texts(), texts);
        QCOMPARE(f.QKontrol->value(QStringLiteral("KF_STATU")).toInt(), statusAfter);
        // A stopped decision must not leave the form in edit; one that goes through does, and
        // waits for the save.
        QCOMPARE(f.isEditing(), statusAfter != 10);
        // Cancelling drops the decision, so the table still holds status 10 in every row of the
        // test, also where the decision went through.
        f.btnVazgecClick();
        QCOMPARE(formValue("KF_STATU").toInt(), 10);
    }

    void personnelCodeMustBeANumber()
    {
        loadForm(10);
        // A12 cannot become a number. The decision must be refused before the form goes into edit,
        // so nothing is left to save or cancel.
        writer(QStringLiteral("A12"));
        ScriptedUiScope ui;
        TFormKontrol f(9001);
        f.decide(60, false);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Lütfen Kullanıcı haklarından personel kodu ataması yaptırınız!")});
        QVERIFY(!f.isEditing());
    }

    void extendWarranty_data()
    {
        QTest::addColumn<int>("visits");
        QTest::addColumn<int>("factoryEndInDays");
        QTest::addColumn<bool>("proceeds");
        QTest::addColumn<int>("startInDays");   // of the extension, from today
        // The day after the old end would be 29 days ago; an extension does not start in the past,
        // so it starts today.
        QTest::newRow("ten visits, warranty ended last month: from today") << 10 << -30 << true << 0;
        // The factory warranty still covers today + 30, so the extension starts on today + 31
        // without gap or overlap.
        QTest::newRow("ten visits, warranty ends next month: the day after") << 10 << 30 << true << 31;
        QTest::newRow("nine visits stop") << 9 << 30 << false << 0;
    }
    void extendWarranty()
    {
        QFETCH(int, visits);
        QFETCH(int, factoryEndInDays);
        QFETCH(bool, proceeds);
        QFETCH(int, startInDays);
        loadForm(60, visits, factoryEndInDays);
        ScriptedUiScope ui;
        TFormKontrol f(9001);
        // The vehicle also has the orders KFA, of another type, and KFOLD, from before the start.
        // An equal count proves that both are left out.
        QCOMPARE(f.maintenanceCount(), visits);
        click(f.btnGarantiUzat);
        if (!proceeds) {
            QCOMPARE(ui->texts(), QStringList{QStringLiteral("Bakım adedi eksik devam edemezsiniz!")});
            QVERIFY(!f.isEditing());
            // Ends this data row only; the remaining checks are for an extension that went
            // through.
            return;
        }
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        const QDate start = serverToday().addDays(startInDays);
        QCOMPARE(f.QKontrol->value(QStringLiteral("KF_STATU")).toInt(), 80);
        QCOMPARE(f.QArac->value(QStringLiteral("UZ_GRN_BAS")).toDateTime().date(), start);
        // The last day is included, so the end is a calendar year less a day: a start on
        // 2026-05-01 would give 2027-04-30.
        QCOMPARE(f.QArac->value(QStringLiteral("UZ_GRN_BIT")).toDateTime().date(), start.addYears(1).addDays(-1));
        QVERIFY(f.edUzGrnBas->isEnabled());
        // One year less a day, as set, is saved; so is the end the button sets.
        click(f.btnKaydet);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        QCOMPARE(formValue("KF_STATU").toInt(), 80);
        // The extension is kept twice, in the form row (KF_UZGRNBAS, KF_UZGRNBIT) and in the
        // vehicle row (UZ_GRN_BAS, UZ_GRN_BIT), and both must hold the same dates.
        QCOMPARE(formValue("KF_UZGRNBAS").toDateTime().date(), start);
        QCOMPARE(value(QStringLiteral("SELECT UZ_GRN_BIT FROM ARAC WHERE SASE_NO = :S"), {{"S", kChassis}}).toDateTime().date(),
                 start.addYears(1).addDays(-1));
        // Read back: a second form shows the stored extension.
        TFormKontrol again(9001);
        QCOMPARE(again.QArac->value(QStringLiteral("UZ_GRN_BAS")).toDateTime().date(), start);
        QCOMPARE(again.QKontrol->value(QStringLiteral("KF_UZGRNBIT")).toDateTime().date(), start.addYears(1).addDays(-1));
    }

    void extensionSpanChecked_data()
    {
        QTest::addColumn<int>("spanDays");   // end minus start
        QTest::addColumn<bool>("saved");
        QTest::newRow("363 days refused") << 363 << false;
        QTest::newRow("one year less a day (364 days) accepted") << 364 << true;
        // -1 and -2 are markers and not day counts: they choose the ends that are reckoned by
        // calendar year.
        QTest::newRow("one year accepted") << -1 << true;
        QTest::newRow("one year and a day refused") << -2 << false;
    }
    void extensionSpanChecked()
    {
        QFETCH(int, spanDays);
        QFETCH(bool, saved);
        // Status 80 opens the extension dates for editing. There are no maintenance visits here,
        // so a refusal can only come from the span.
        loadForm(80, 0, 30);
        // 2025-03-10 to 2026-03-10 is 365 days: "one year" is the calendar year here.
        const QDate start(2025, 3, 10);
        // From 2025-03-10 the four rows give 2026-03-08 (363 days, refused), 2026-03-09 (364,
        // accepted), 2026-03-10 (a calendar year, accepted) and 2026-03-11 (refused).
        const QDate end = spanDays == -1 ? start.addYears(1) : spanDays == -2 ? start.addYears(1).addDays(1) : start.addDays(spanDays);
        ScriptedUiScope ui;
        TFormKontrol f(9001);
        QVERIFY(f.edUzGrnBas->isEnabled());
        f.QArac->edit();
        f.QArac->setValue(QStringLiteral("UZ_GRN_BAS"), QDateTime(start, QTime(0, 0)));
        f.QArac->setValue(QStringLiteral("UZ_GRN_BIT"), QDateTime(end, QTime(0, 0)));
        click(f.btnKaydet);
        QCOMPARE(ui->texts(), saved ? QStringList() : QStringList{QStringLiteral("Uzatılmış Garanti Tarihlerini Düzeltiniz!")});
        // A refused save must not reach the vehicle row: the column is still null as loadForm left
        // it.
        QCOMPARE(value(QStringLiteral("SELECT UZ_GRN_BAS FROM ARAC WHERE SASE_NO = :S"), {{"S", kChassis}}).isNull(), !saved);
        QCOMPARE(f.isEditing(), !saved);
        if (!saved) {
            // The end button sets exactly one year, which then saves.
            click(f.btnUzatBit);
            ui->clear();
            click(f.btnKaydet);
            QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
            QCOMPARE(formValue("KF_UZGRNBIT").toDateTime().date(), start.addYears(1));
        }
    }

    // Ten visits are present, so the missing approval (status 30) is the only thing that can stop
    // the extension.
    void extensionNeedsApproval()
    {
        loadForm(30, 10);
        ScriptedUiScope ui;
        TFormKontrol f(9001);
        click(f.btnGarantiUzat);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Kontrol Formu Onaylanmadan Garanti Uzatılmaz!")});
        QVERIFY(!f.isEditing());
    }

    void statusChangedByAnotherUser()
    {
        loadForm(10);
        ScriptedUiScope ui;
        TFormKontrol f(9001);
        // Written behind the open form, which still holds status 10 from when it was loaded.
        upload().exec(QStringLiteral("UPDATE KONTFORMM SET KF_STATU = 20 WHERE KF_ID = 9001"));
        click(f.btnDuzelt);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Kontrol formu statüsü değişmiş. Kontrol Formu yeniden yüklenecek!")});
        // 20 is the status the other user stored, not the 30 of the clicked decision: the click
        // reloads the form and drops the decision, so the user has to decide again on the current
        // state.
        QCOMPARE(f.QKontrol->value(QStringLiteral("KF_STATU")).toInt(), 20);
        QVERIFY(!f.isEditing());
        // After the reload the decision goes through.
        ui->clear();
        click(f.btnDuzelt);
        QVERIFY(ui->messages.isEmpty());
        QCOMPARE(f.QKontrol->value(QStringLiteral("KF_STATU")).toInt(), 30);
    }

    void answersAndVehicleSavedTogether()
    {
        loadForm(80, 0, 30);
        // The vehicle write fails on the server: form row and answers stay as they were.
        upload().execScript(QStringLiteral(
            "CREATE OR REPLACE FUNCTION TST_ARAC_REFUSE() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.SASE_NO = 'TSTKF0000000001' THEN RAISE EXCEPTION 'araç yazılamaz'; END IF; RETURN NEW; END $$;"
            "DROP TRIGGER IF EXISTS TST_ARAC_REFUSE ON ARAC;"
            "CREATE TRIGGER TST_ARAC_REFUSE BEFORE UPDATE ON ARAC FOR EACH ROW EXECUTE FUNCTION TST_ARAC_REFUSE();"));
        ScriptedUiScope ui;
        {
            TFormKontrol f(9001);
            // Point 9101 has no answer row yet, so saving it means an insert; that makes the row
            // count below a test of whether the insert was undone.
            QVERIFY(f.QNokta->locate(QStringLiteral("KN_ID"), 9101));
            f.QNokta->edit();
            f.QNokta->setValue(QStringLiteral("KN_DEGER"), 1);
            f.QNokta->setValue(QStringLiteral("KN_BILGI"), QStringLiteral("yeni not"));
            // Posting completes the row in the dataset only; the table gets it with the form's
            // save.
            f.QNokta->post();
            QVERIFY(f.QKontrol->isEditing());   // an answer puts the form row into edit
            f.QKontrol->setValue(QStringLiteral("KF_NOTLAR2"), QStringLiteral("merkez notu"));
            f.QArac->edit();
            // Exactly one calendar year, so the dates pass the span check and the save really gets
            // as far as the failing vehicle write.
            f.QArac->setValue(QStringLiteral("UZ_GRN_BAS"), QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
            f.QArac->setValue(QStringLiteral("UZ_GRN_BIT"), QDateTime(QDate(2027, 5, 1), QTime(0, 0)));
            click(f.btnKaydet);
            QVERIFY(ui->shownContaining(QStringLiteral("Hata")));
            QVERIFY(f.isEditing());   // what was typed is kept
            QCOMPARE(f.QNokta->value(QStringLiteral("KN_BILGI")).toString(), QStringLiteral("yeni not"));
            // The trigger refuses only the vehicle update. Nulls here and a single answer row
            // below show that the form row and the new answer do not stay behind without it.
            QVERIFY(formValue("KF_NOTLAR2").isNull());
            QVERIFY(formValue("KF_UZGRNBAS").isNull());
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KONTFORMD WHERE KF_NO = 9001")), 1);

            // Without the failure the same save writes all three.
            upload().exec(QStringLiteral("DROP TRIGGER TST_ARAC_REFUSE ON ARAC"));
            ui->clear();
            click(f.btnKaydet);
            QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        }
        QCOMPARE(formValue("KF_NOTLAR2").toString(), QStringLiteral("merkez notu"));
        QCOMPARE(formValue("KF_UZGRNBIT").toDateTime().date(), QDate(2027, 5, 1));
        QCOMPARE(value(QStringLiteral("SELECT KN_BILGI FROM KONTFORMD WHERE KF_NO = 9001 AND KN_NO = 9101")).toString(),
                 QStringLiteral("yeni not"));
        QCOMPARE(value(QStringLiteral("SELECT UZ_GRN_BIT FROM ARAC WHERE SASE_NO = :S"), {{"S", kChassis}}).toDateTime().date(),
                 QDate(2027, 5, 1));
    }

    // The check list as a user types it: a heading's tick and remark cells take no typing (the
    // heading carries no answer), a point's answer typed and left with Tab puts the form into
    // edit and is saved with it.
    void checkListTypedByKeyboard()
    {
        loadForm(10);
        ScriptedUiScope ui;
        {
            TFormKontrol f(9001);
            Robot r(&f);
            // Finds a point's row by its number, because its position depends on the other points
            // in the list; -1 means that it is not there.
            const auto rowOf = [&f](int id) {
                for (int i = 0; i < f.QNokta->recordCount(); ++i)
                    if (f.QNokta->rowValue(i, QStringLiteral("KN_ID")).toInt() == id) return i;
                return -1;
            };
            // Letters on a heading go nowhere: no editor, and no search that moves on to a
            // point whose cell the next letter would open.
            for (const QString field : {QStringLiteral("KN_DEGER"), QStringLiteral("KN_BILGI")}) {
                r.typeInCell(QStringLiteral("gridNokta"), rowOf(9100), field, QStringLiteral("Evet"));
                QVERIFY2(!r.cellEditorOpen(QStringLiteral("gridNokta")), qPrintable(field));
                // The current row must still be the heading, which proves that the letters did not
                // start a search that moves to another row.
                QCOMPARE(f.gridNokta->currentSourceRow(), rowOf(9100));
            }
            QVERIFY(!f.isEditing());
            // The answer is typed as a word and stored as a number: Hayır becomes 0.
            r.typeInCell(QStringLiteral("gridNokta"), rowOf(9101), QStringLiteral("KN_DEGER"), QStringLiteral("Hayır"));
            r.tab();
            r.typeInCell(QStringLiteral("gridNokta"), rowOf(9101), QStringLiteral("KN_BILGI"), QStringLiteral("Hortum çatlak"));
            r.tab();
            QVERIFY(f.isEditing());
            QCOMPARE(r.cellText(QStringLiteral("gridNokta"), rowOf(9101), QStringLiteral("KN_BILGI")), QStringLiteral("Hortum çatlak"));
            r.click(QStringLiteral("btnKaydet"));
            QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        }
        const QVariantMap answer = Robot::storedRow(QStringLiteral("SELECT KN_DEGER, KN_BILGI FROM KONTFORMD WHERE KF_NO = 9001 AND KN_NO = 9101"));
        QCOMPARE(answer.value(QStringLiteral("KN_DEGER")).toInt(), 0);
        QCOMPARE(answer.value(QStringLiteral("KN_BILGI")).toString(), QStringLiteral("Hortum çatlak"));
        // A null would also read as 0 through toInt, so this check is what tells a stored No from
        // a missing answer.
        QVERIFY(!answer.value(QStringLiteral("KN_DEGER")).isNull());
        // The heading must not get an answer row, not even an empty one, when the form is saved.
        QCOMPARE(Robot::stored(QStringLiteral("SELECT count(*) FROM KONTFORMD WHERE KF_NO = 9001 AND KN_NO = 9100")).toInt(), 0);
    }

    // A control form of a vehicle with a chassis of 30 characters, as long as the vehicles'
    // own, is saved with it.
    void longChassisIsSaved()
    {
        loadForm(80, 0, 30);
        const QString chassis = QStringLiteral("TSTKF0000000002ABCDEFGHIJKLMNO");
        QCOMPARE(chassis.size(), 30);
        // loadForm deletes only its two 15-character chassis numbers, so a vehicle left by an
        // interrupted run has to be removed here before the insert.
        upload().exec(QStringLiteral("DELETE FROM ARAC WHERE SASE_NO = :S"), {{"S", chassis}});
        // Copies the fixture vehicle under the long number, so model and warranty dates still
        // agree with the form.
        upload().exec(QStringLiteral("INSERT INTO ARAC (SASE_NO, MOTOR_NO, PLAKA, ARC_MODEL_KODU, ARC_MODEL_TRH, GARANTI_BAS, "
                                     "GARANTI_BIT) SELECT :S, MOTOR_NO, PLAKA, ARC_MODEL_KODU, ARC_MODEL_TRH, GARANTI_BAS, "
                                     "GARANTI_BIT FROM ARAC WHERE SASE_NO = :K"),
                      {{"S", chassis}, {"K", kChassis}});
        upload().exec(QStringLiteral("UPDATE KONTFORMM SET KF_SASE = :S WHERE KF_ID = 9001"), {{"S", chassis}});
        ScriptedUiScope ui;
        {
            TFormKontrol f(9001);
            QCOMPARE(f.QKontrol->value(QStringLiteral("KF_SASE")).toString(), chassis);
            f.QArac->edit();
            f.QArac->setValue(QStringLiteral("UZ_GRN_BAS"), QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
            f.QArac->setValue(QStringLiteral("UZ_GRN_BIT"), QDateTime(QDate(2027, 5, 1), QTime(0, 0)));
            click(f.btnKaydet);
            QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        }
        // The whole number must come back; a cut one would no longer match the vehicle it belongs
        // to.
        QCOMPARE(formValue("KF_SASE").toString(), chassis);
        QCOMPARE(value(QStringLiteral("SELECT UZ_GRN_BIT FROM ARAC WHERE SASE_NO = :S"), {{"S", chassis}}).toDateTime().date(),
                 QDate(2027, 5, 1));
        upload().exec(QStringLiteral("DELETE FROM ARAC WHERE SASE_NO = :S"), {{"S", chassis}});
    }

    // Two levels of refusal: with claim O the form opens but a decision is refused, and with H
    // ShowControlForm does not open it at all and returns -1.
    void readOnlyUserChangesNothing()
    {
        loadForm(10);
        CurrentUser.claim = QStringLiteral("O");
        ScriptedUiScope ui;
        TFormKontrol f(9001);
        click(f.btnOnay);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Yetkiniz yok!")});
        QVERIFY(!f.isEditing());
        CurrentUser.claim = QStringLiteral("H");
        ui->clear();
        QCOMPARE(ShowControlForm(9001), -1);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Yetkiniz yok!")});
    }

    void smsMarksTheForm()
    {
        loadForm(80);
        QStringList sent;
        // Replaces the call to the SMS screen with one that records the name, two phone numbers
        // and the text. The lambda holds a reference to the local list, so the hook must be
        // cleared before this test returns.
        Neighbours().showSmsForContact = [&sent](const QString &name, const QString &p1, const QString &p2, const QString &,
                                                 const QString &, const QString &text) { sent << name << p1 << p2 << text; };
        ScriptedUiScope ui;
        TFormKontrol f(9001);
        QVERIFY(f.btnSms->isEnabled());
        // Queued for the question whether the message was sent, which the form asks during the
        // click; Yes is what sets the mark.
        ui->answer(Answer::Yes);
        click(f.btnSms);
        Neighbours().showSmsForContact = nullptr;
        // The contact is KF_YETKILI_AD with KF_TEL_1 and KF_TEL_3, not the owner in KF_FIRMA_ADI1,
        // and the text is built from that name and the plate.
        QCOMPARE(sent, (QStringList{QStringLiteral("İlknur Öz"), QStringLiteral("0212 111 11 11"), QStringLiteral("0532 111 11 11"),
                                    QStringLiteral("SAYIN İlknur Öz 34 KF 01 PLAKALI ARACINIZIN GARANTISI BIR YIL UZATILMISTIR.")}));
        QVERIFY(ui->shown(QStringLiteral("Mesaj gönderildi mi?")));
        QCOMPARE(formValue("KF_SMS").toInt(), 1);
        QVERIFY(!formValue("KF_SMS_TRH").isNull());
        // A newly opened form reads the stored mark and disables the button, so the message is not
        // offered a second time.
        TFormKontrol noSlot(9001);
        QVERIFY(!noSlot.btnSms->isEnabled());
    }

    void printout()
    {
        loadForm(60);
        ScriptedUiScope ui;
        TFormKontrol f(9001);
        // The form row has only the personnel codes, so the names are handed over as properties of
        // the dataset; this direct call of the report needs them set by hand.
        f.QKontrol->setProperty("kontrolEden", f.lblKontrolEden->text());
        f.QKontrol->setProperty("personel", f.lblPersonel->text());
        const QString all = ControlFormReport(*f.QKontrol, *f.QNokta).texts().join('\n');
        for (const char *t : {"MUSTERI ADI SOYADI: Şükrü Çağlar", "ARACIN SASI NO. (SASI UZERINDEN): TSTKF0000000001",
                              "KAMPANYA KAPSAMINDA KONTROL EDILECEK NOKTALAR:", "TEST BAŞLIK", "İkinci nokta",
                              "KONTROLU YAPAN TEKNISYEN: Teknisyen Test", "IMZA / KASE"})
            QVERIFY2(all.contains(QString::fromUtf8(t)), t);
        // With unsaved changes printing is refused, so that the paper cannot differ from the
        // stored form.
        f.QKontrol->edit();
        click(f.btnYazdir);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Kaydı sakladıktan sonra yazdırınız!")});
        f.QKontrol->cancel();
        // The handler has to be in place before the click, because the preview runs inside it;
        // Rejected closes it without printing.
        ui->onDialog(QStringLiteral("PrintPreview"), [](QDialog *) { return int(QDialog::Rejected); });
        click(f.btnYazdir);
        QVERIFY(ui->drained());
        f.show();
        // Lets Qt lay out and paint the shown form before the picture is taken.
        QCoreApplication::processEvents();
        SaveScreenshot(&f, QStringLiteral("control_form.png"));
    }

    void listFiltersAndDelete()
    {
        loadForm(60, 10);
        // One more form for each status the filters tell apart, all on a second chassis that has
        // no maintenance orders.
        upload().execScript(QStringLiteral(
            "INSERT INTO KONTFORMM (KF_ID, KF_SASE, KF_BAYI, KF_STATU) VALUES "
            "(9010, 'TSTKF0000000002', 'TST0000001', 10), (9011, 'TSTKF0000000002', 'TST0000001', 30), "
            "(9012, 'TSTKF0000000002', 'TST0000001', 90), (9013, 'TSTKF0000000002', 'TST0000001', 0), "
            "(9014, 'TSTKF0000000002', 'TST0000001', 60)"));
        ScriptedUiScope ui;
        // QCOMPARE and QVERIFY leave a function with a plain return, which does not fit a handler
        // that returns a dialog result. Failures are therefore collected and reported together
        // after the list has closed.
        QStringList problems;
        // Runs while ShowControlFormList below has the list open, so it must be registered before
        // that call.
        ui->onDialog(QStringLiteral("FormKontrolBr"), [&](QDialog *d) {
            auto *l = qobject_cast<TFormKontrolBr *>(d);
            const auto ids = [l] {
                QList<int> out;
                for (int r = 0; r < l->TableBr->recordCount(); ++r) {
                    const int id = l->TableBr->rowValue(r, QStringLiteral("KF_ID")).toInt();
                    // Keeps only this test's number range, and the sort below makes the comparison
                    // independent of the order in the grid.
                    if (id >= 9001 && id < 9100) out << id;
                }
                std::sort(out.begin(), out.end());
                return out;
            };
            const auto expect = [&](const QList<int> &want, const char *what) {
                if (ids() != want) problems << QString::fromLatin1(what);
            };
            expect({9001, 9010, 9011, 9012, 9014}, "every status but 0");
            click(l->btnAcik);
            expect({9010, 9011}, "open forms");
            // Selects by the status stored with the entry and not by its position, so reordering
            // the box does not matter.
            l->cbStatu->setCurrentIndex(l->cbStatu->findData(90));
            expect({9012}, "status 90");
            click(l->btnBakimTamam);
            // 9014 is approved as well but its vehicle has no visits, so only 9001 with its ten
            // remains.
            expect({9001}, "approved with ten maintenance visits");
            click(l->btnTumu);
            expect({9001, 9010, 9011, 9012, 9014}, "all again");
            // Search the form number as a text: 901 is contained in 9010 to 9014.
            l->applyFilter(3);
            auto *search = qobject_cast<QLineEdit *>(l->cxTanim.data());
            if (!search) problems << QStringLiteral("search box");
            else {
                search->setFocus();
                QTest::keyClicks(search, QStringLiteral("901"));
                QTest::keyClick(search, Qt::Key_Return);
                // 9001 does not contain 901 and drops out; 9013 does, but has status 0 and stays
                // hidden under a search too.
                expect({9010, 9011, 9012, 9014}, "text search on the form number");
            }
            l->applyFilter(3);
            // Status 30 counts as processed, so the delete is refused; the rejected form 9012
            // below may be deleted.
            if (l->TableBr->locate(QStringLiteral("KF_ID"), 9011)) {
                click(l->btnDelete);
                if (ui->lastText() != QStringLiteral("İşlem görmüş Kontrol formu silinemez!")) problems << QStringLiteral("refused delete");
            }
            if (l->TableBr->locate(QStringLiteral("KF_ID"), 9012)) {
                // Deleting asks twice, so two answers are queued before the click.
                ui->answer(Answer::Yes).answer(Answer::Yes);
                click(l->btnDelete);
                expect({9001, 9010, 9011, 9014}, "deleted and reopened");
            }
            // Editing the approved form and saving it leaves only that form in the list.
            if (l->TableBr->locate(QStringLiteral("KF_ID"), 9001)) {
                // The edit form opens from inside the list's handler, so its own handler is
                // registered before the edit button is clicked.
                ui->onDialog(QStringLiteral("FormKontrol"), [&](QDialog *fd) {
                    auto *f = qobject_cast<TFormKontrol *>(fd);
                    f->memoNotlar2->setFocus();
                    f->QKontrol->edit();
                    f->QKontrol->setValue(QStringLiteral("KF_NOTLAR2"), QStringLiteral("listeden"));
                    click(f->btnKaydet);
                    click(f->btnKapat);
                    // Passes on the form's own result, so the list sees the same outcome as after
                    // a user's save and close.
                    return f->result();
                });
                click(l->btnEdit);
                expect({9001}, "only the edited form");
            }
            SaveScreenshot(l, QStringLiteral("control_form_list.png"));
            return int(QDialog::Rejected);
        });
        ShowControlFormList();
        // Shows the collected problems together with the messages that appeared, as the handler
        // itself could not stop the test.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n') + QStringLiteral(" | ") + ui->texts().join('|')));
        QVERIFY(ui->drained());
        // Asks the table and not the grid, so a row that was merely filtered out of the list would
        // not pass as deleted.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM KONTFORMM WHERE KF_ID = 9012")), 0);
        QCOMPARE(formValue("KF_NOTLAR2").toString(), QStringLiteral("listeden"));
    }
};

// The test class is declared in a source file and not in a header, so the moc output has to be
// included below it for its slots and meta-object to be compiled in.
VELMORA_TEST_MAIN(TstControlForm)
#include "tst_control_form.moc"
