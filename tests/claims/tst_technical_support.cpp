// Technical support requests: the numbers of headquarters requests (also past the 999th of a
// year and for two saves at the same moment), the rights of creating, answering and closing,
// a personnel code that is no number, dealer requests, the vehicle pick, "&Vazgeç" and
// "Kapa&t" after a save, the list's filters and searches, the pool copy and the delete.
#include "claims/claims_services.h"
#include "claims/technical_support.h"
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/ui/data_editors.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <thread>

using namespace WorkshopFixture;

namespace {

// Sends the press and release to the button itself, so its own handlers run even while the form is
// not shown on the screen; a disabled button does not react.
void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

// Fills the global CurrentUser that forms and lists take their rights from. It stays in force
// until the next call, also for a form that is already open: rightsOfTheForm() opens a request as
// "Y" and closes it as "T". The defaults, types "T" and organisation 3, hide none of the test
// requests, so a test names just the limit it is about.
void user(const QString &tdt, const QString &types = QStringLiteral("T"), int org = 3,
          const QString &personnel = QStringLiteral("2"))
{
    CurrentUser.login = QStringLiteral("merkez.kullanici");
    CurrentUser.diger17 = tdt;
    CurrentUser.diger15 = types;
    CurrentUser.org_tip = qint16(org);
    CurrentUser.per_kod = personnel;
}

// Test requests 9001..9007 (TDT_NO) beside the demo's: organisation, type, status, date.
void loadRequests()
{
    // The deletes come first, so rows left by an earlier test do not collide with the inserts.
    // Removing the numbers that begin 250000 restarts the year's sequence at 001. The rows differ
    // on purpose: organisation NULL and 0 beside 1 and 2, type NULL and 9 beside 1 to 3, one
    // closed request (9005, status 60), and TDT_AKTAR 1 on 9001, 9002 and 9005 for the pool copy.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM TDTHAVUZ WHERE TDT_NO >= 9000;
DELETE FROM TDTFORM WHERE TDT_NO >= 9000 OR TDT_FORM_NO LIKE '250000%';
DELETE FROM ARAC WHERE SASE_NO = 'TSTTDT000000001';
INSERT INTO ARAC (SASE_NO, MOTOR_NO, PLAKA, ARC_MODEL_KODU, ARC_MODEL_TRH, GARANTI_BAS)
VALUES ('TSTTDT000000001', 'MTDT1', '34 TDT 01', 'TOUR13', 2023, TIMESTAMP '2023-05-01');
INSERT INTO TDTFORM (TDT_NO, TDT_FORM_NO, TDT_BAYI, TDT_INS_PER, TDT_ORG, TDT_TALEP_TIP, TDT_STATU, TDT_GON_TRH, TDT_KM,
                     TDT_FIRMA_ADI1, TDT_AKTAR, TDT_SASE, TDT_UPD_PER)
VALUES
    (9001, 'T9001', '0000600210', '001', 1, 1, 10, TIMESTAMP '2026-01-10', 1000, 'Kara Nakliyat', 1, 'TSTTDT000000001', NULL),
    (9002, 'T9002', '0000600210', '001', NULL, 3, 20, TIMESTAMP '2026-02-10', 2000, 'Deniz Turizm', 1, NULL, NULL),
    (9003, 'T9003', '0000600301', '001', 2, 2, 40, TIMESTAMP '2026-03-10', 3000, 'Kara Otobüs', 0, NULL, NULL),
    (9004, 'T9004', 'DMS', '2', 1, NULL, 55, TIMESTAMP '2026-04-10', 4000, 'Dağ Lojistik', 0, NULL, NULL),
    (9005, 'T9005', 'DMS', '2', 1, 9, 60, TIMESTAMP '2026-05-10', 5000, 'Kara Filo', 1, NULL, NULL),
    (9006, 'T9006', '0000600210', '001', 0, 1, 50, TIMESTAMP '2026-06-10', 6000, 'Ova Turizm', 0, NULL, 'ESKI');
)SQL"));
}

// Reads the stored row and not a form's dataset, so a value that was set but never saved does not
// pass. A column name cannot be a bound parameter and is put into the text; callers pass literals.
QVariant requestValue(int no, const char *column)
{
    return value(QStringLiteral("SELECT %1 FROM TDTFORM WHERE TDT_NO = :N").arg(QLatin1String(column)), {{"N", no}});
}

// The numbers a list shows, without the demo's requests below 9000. Sorting makes the result
// independent of the list's own order, while a row listed twice still appears twice and fails the
// comparison.
QList<int> testRows(const Dataset *d)
{
    QList<int> out;
    for (int r = 0; r < d->recordCount(); ++r) {
        const int no = d->rowValue(r, QStringLiteral("TDT_NO")).toInt();
        if (no >= 9000) out << no;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Saves a new headquarters request through the form; returns its number.
int saveNewRequest(ScriptedUi &ui, const QString &customer)
{
    // Key 0 opens the form on a new record; another key opens that stored request.
    TFormTDT f(0);
    if (!f.isNewlyInserted()) return -1;
    f.QTDT->setValue(QStringLiteral("TDT_FIRMA_ADI1"), customer);
    f.QTDT->setValue(QStringLiteral("TDT_TALEP_TIP"), 1);
    click(f.btnKaydet);
    // Messages pile up within one ScriptedUi, so a message left from before this call also gives
    // -1.
    if (!ui.messages.isEmpty()) return -1;
    return f.tdtno;
}

}   // namespace

// The tests share one database and the global CurrentUser. Each slot that opens a form or list
// first sets its user, then creates a ScriptedUiScope, which collects the messages and answers the
// dialogs. Results are checked twice where it matters: in the form or list, and in the table.
class TstTechnicalSupport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        startDataModule();
        // The expected form numbers follow from this year: 250000001 is the prefix 250000,
        // beginning with 25, and the sequence 001.
        FirmYearText = QStringLiteral("2025");
    }
    void cleanupTestCase() { DM1Destroy(); }
    // Qt Test runs init() before each test function and also before each row of its data table, so
    // changes to the requests do not reach the next case.
    void init() { loadRequests(); }

    // TDT_NO continues from the highest number in the table, whereas the form number counts within
    // the prefix of the year. The second save proves that the first was counted, and its row shows
    // what a headquarters request gets by itself: dealer DMS, source 3, status 10 and the user's
    // personnel code.
    void numbersOfTheYear()
    {
        user(QStringLiteral("T"));
        ScriptedUiScope ui;
        // Read before the first save and over the demo's requests too, so the test does not depend
        // on how many there are.
        const int top = value(QStringLiteral("SELECT max(TDT_NO) FROM TDTFORM")).toInt();
        const int first = saveNewRequest(ui.ui(), QStringLiteral("Birinci"));
        QCOMPARE(first, top + 1);
        QCOMPARE(requestValue(first, "TDT_FORM_NO").toString(), QStringLiteral("250000001"));
        const int second = saveNewRequest(ui.ui(), QStringLiteral("İkinci"));
        QCOMPARE(second, top + 2);
        QCOMPARE(requestValue(second, "TDT_FORM_NO").toString(), QStringLiteral("250000002"));
        QCOMPARE(requestValue(second, "TDT_BAYI").toString(), QStringLiteral("DMS"));
        QCOMPARE(requestValue(second, "TDT_KAYNAK").toInt(), 3);
        QCOMPARE(requestValue(second, "TDT_STATU").toInt(), 10);
        QCOMPARE(requestValue(second, "TDT_INS_PER").toString(), QStringLiteral("2"));
    }

    void sequenceAfterExistingNumbers_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList() << "250000001";
        // 240000900 has another prefix and does not count, although its sequence is higher; 041 is
        // the last of this prefix, so 042 follows.
        QTest::newRow("after 041") << QStringList{"250000041", "240000900"} << "250000042";
        // The sequence is padded to three digits but not cut to them: 999 + 1 gives 1000, and the
        // form number grows from nine to ten characters.
        QTest::newRow("after 999") << QStringList{"250000999"} << "2500001000";
        // Compared as text, 250000999 is greater than 2500001000, because 9 sorts after 1. The
        // highest would then stay 999 and 2500001000 would be given a second time; compared as
        // numbers, 1000 wins and 1001 follows.
        QTest::newRow("1000 follows as a number") << QStringList{"250000999", "2500001000"} << "2500001001";
        // ABC cannot be turned into a number, so the row must be left out before the highest is
        // taken; 007 then leads to 008.
        QTest::newRow("text after the prefix skipped") << QStringList{"250000007", "250000ABC"} << "250000008";
    }
    void sequenceAfterExistingNumbers()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, next);
        // Starts above the loaded requests, and from 9000 on, so the next loadRequests() removes
        // these rows again.
        int no = 9100;
        for (const QString &n : existing)
            upload().exec(QStringLiteral("INSERT INTO TDTFORM (TDT_NO, TDT_FORM_NO) VALUES (:N, :F)"), {{"N", no++}, {"F", n}});
        // Asks the database function directly, without a form. It returns the next number but
        // stores no request.
        QCOMPARE(value(QStringLiteral("SELECT TDT_FORM_NO FROM SP_NEW_TDTFORM('250000')")).toString(), next);
    }

    // Two transactions draw a number at once. The lock is held until a transaction ends, so the
    // test needs two connections of its own and keeps the first open while the second tries.
    void concurrentSavesGetDistinctNumbers()
    {
        PgConnection a, b;
        a.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        b.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        const QString draw = QStringLiteral("SELECT TDT_NO, TDT_FORM_NO FROM SP_NEW_TDTFORM('250000')");
        const QString insert = QStringLiteral("INSERT INTO TDTFORM (TDT_NO, TDT_FORM_NO, TDT_BAYI) VALUES (:N, :F, 'DMS')");
        a.begin();
        const PgResult ra = a.exec(draw);
        a.exec(insert, {{"N", ra.value(0, 0)}, {"F", ra.value(0, 1)}});
        QVariant bNo, bForm;
        // Atomic, because this thread reads it while the other may be writing it. bNo and bForm
        // need no such care: they are read after join().
        std::atomic<bool> done{false};
        std::thread other([&] {
            b.begin();
            const PgResult rb = b.exec(draw);   // waits for the first save's lock
            bNo = rb.value(0, 0);
            bForm = rb.value(0, 1);
            b.exec(insert, {{"N", bNo}, {"F", bForm}});
            b.commit();
            done = true;
        });
        // Gives the second thread time to reach its draw. Without the lock it would run through to
        // its commit in this time, and done would be true.
        QTest::qWait(300);
        QVERIFY(!done);
        // Must come before join(): the other thread waits for this commit, so joining first would
        // never return.
        a.commit();
        other.join();
        // The second draw sees the first request's committed row, so both of its numbers are one
        // higher and not the same pair again.
        QCOMPARE(bNo.toInt(), ra.value(0, 0).toInt() + 1);
        QCOMPARE(ra.value(0, 1).toString(), QStringLiteral("250000001"));
        QCOMPARE(bForm.toString(), QStringLiteral("250000002"));
    }

    void rightsOfTheForm()
    {
        // "N" creates a request but cannot change it once saved.
        user(QStringLiteral("N"));
        ScriptedUiScope ui;
        TFormTDT f(0);
        f.QTDT->setValue(QStringLiteral("TDT_FIRMA_ADI1"), QStringLiteral("Yeni Müşteri"));
        click(f.btnKaydet);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        const int no = f.tdtno;
        QVERIFY(no > 0);
        auto *customer = f.findChild<DBEdit *>(QStringLiteral("edTDT_FIRMA_ADI1"));
        QVERIFY(customer);
        customer->setFocus();
        // Typing goes through the editor as it does for a user, and it is the start of the edit
        // that is refused: one message, and the dataset stays out of edit mode.
        QTest::keyClicks(customer, QStringLiteral("x"));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Yetkiniz yok!")});
        QVERIFY(!f.QTDT->isEditing());

        // "Sonuçlandı" needs "T"; "Y" answers but cannot close.
        user(QStringLiteral("Y"));
        ui->clear();
        // This form stays open across the change of user below, so the closing right must be
        // looked up at the click and not when the form opens.
        TFormTDT g(9001);
        click(g.btnSonuc);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Onay yetkiniz yok")});
        QVERIFY(!g.QTDT->isEditing());
        // The answer of "Y" sets status 40 and, as this is the first check, stores personnel 2 and
        // the time.
        click(g.btnEkBilgi);
        click(g.btnKaydet);
        QCOMPARE(requestValue(9001, "TDT_STATU").toInt(), 40);
        QCOMPARE(requestValue(9001, "TDT_ILK_KONT_KISI").toInt(), 2);
        const QDateTime firstCheck = requestValue(9001, "TDT_ILK_KONT_TRH").toDateTime();
        QVERIFY(firstCheck.isValid());
        // Another personnel code than before, so the closing person (3) and the first checker (2)
        // can be told apart in the row.
        user(QStringLiteral("T"), QStringLiteral("T"), 3, QStringLiteral("3"));
        click(g.btnSonuc);
        click(g.btnKaydet);
        QCOMPARE(requestValue(9001, "TDT_STATU").toInt(), 60);
        QCOMPARE(requestValue(9001, "TDT_STATU_KISI").toInt(), 3);
        QCOMPARE(requestValue(9001, "TDT_ILK_KONT_KISI").toInt(), 2);   // the first check stays
        QCOMPARE(requestValue(9001, "TDT_ILK_KONT_TRH").toDateTime(), firstCheck);

        // An edit needs a personnel code; a user without any right does not get in.
        user(QStringLiteral("T"), QStringLiteral("T"), 3, QString());
        // texts() holds all messages since the last clear and is compared as a whole, so the
        // earlier refusal has to go first.
        ui->clear();
        TFormTDT h(9002);
        click(h.btnKontrol);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Lütfen Kullanıcı haklarından personel kodu ataması yaptırınız!")});
        // A personnel code that is no number cannot be the status person: a message, no change.
        user(QStringLiteral("T"), QStringLiteral("T"), 3, QStringLiteral("AB12"));
        ui->clear();
        TFormTDT k(9002);
        click(k.btnKontrol);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Personel kodunuz (AB12) sayı değil; statü kişisi yazılamaz. Lütfen "
                                                         "Kullanıcı haklarından personel kodu ataması yaptırınız!")});
        QVERIFY(!k.QTDT->isEditing());
        // 9002 keeps its loaded status 20, so the refusal came before any field was changed.
        QCOMPARE(requestValue(9002, "TDT_STATU").toInt(), 20);
        QVERIFY(requestValue(9002, "TDT_STATU_KISI").isNull());
        user(QStringLiteral("H"));
        ui->clear();
        // "H" is stopped at both entries, the form and the list, and each returns -1 with its own
        // message.
        QCOMPARE(ShowTechnicalSupportForm(9001), -1);
        QCOMPARE(ShowTechnicalSupportRequests(), -1);
        QCOMPARE(ui->texts(), (QStringList{QStringLiteral("Yetkiniz yok!"), QStringLiteral("Yetkiniz yok!")}));
        // "O" is a reader: poolCopyAndDelete() shows that the list opens for it, but a new request
        // does not.
        user(QStringLiteral("O"));
        ui->clear();
        QCOMPARE(ShowTechnicalSupportForm(0), -1);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Yetkiniz yok!")});
    }

    void dealerRequest()
    {
        user(QStringLiteral("Y"));
        ScriptedUiScope ui;
        TFormTDT f(9006);
        // isHidden() tells whether the button itself was hidden. isVisible() would be false for
        // both requests here, because the form is never shown.
        QVERIFY(f.btnAracSec->isHidden());
        QVERIFY(f.edModelKod->isReadOnly());
        f.QTDT->edit();
        f.QTDT->setValue(QStringLiteral("TDT_ONERI"), QStringLiteral("Merkez önerisi"));
        click(f.btnKaydet);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        QCOMPARE(requestValue(9006, "TDT_ONERI").toString(), QStringLiteral("Merkez önerisi"));
        // 9006 is loaded with ESKI as its last changer. A save that wrote the user would leave 2
        // here, so the old value proves that a dealer's request keeps its change fields.
        QCOMPARE(requestValue(9006, "TDT_UPD_PER").toString(), QStringLiteral("ESKI"));
        QVERIFY(requestValue(9006, "TDT_UPD_TRH").isNull());
        // A headquarters request records who changed it.
        TFormTDT g(9004);
        QVERIFY(!g.btnAracSec->isHidden());
        g.QTDT->edit();
        g.QTDT->setValue(QStringLiteral("TDT_SONUC"), QStringLiteral("sonuç"));
        click(g.btnKaydet);
        QCOMPARE(requestValue(9004, "TDT_UPD_PER").toString(), QStringLiteral("2"));
        QVERIFY(!requestValue(9004, "TDT_UPD_TRH").isNull());
    }

    void vehiclePickAndType()
    {
        user(QStringLiteral("Y"));
        ScriptedUiScope ui;
        TFormTDT f(9004);
        // An unknown chassis gives a message and leaves the dataset out of edit mode, so nothing
        // waits to be saved.
        f.takeVehicle(QStringLiteral("YOKBOYLEBIRSASE"));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Araç Bulunamadı!")});
        QVERIFY(!f.QTDT->isEditing());
        // Starts the edit by itself and copies model, plate and model year from the vehicle's ARAC
        // row.
        f.takeVehicle(QStringLiteral("TSTTDT000000001"));
        QCOMPARE(f.QTDT->value(QStringLiteral("TDT_MODEL_KOD")).toString(), QStringLiteral("TOUR13"));
        QCOMPARE(f.QTDT->value(QStringLiteral("TDT_PLAKA")).toString(), QStringLiteral("34 TDT 01"));
        QCOMPARE(f.QTDT->value(QStringLiteral("TDT_MODEL_YIL")).toInt(), 2023);
        QCOMPARE(f.QTDT->value(QStringLiteral("TDT_ORG")).toInt(), 1);   // kept: it was set
        // A labour request shows the new-labour tab and the labour time.
        f.QTDT->setValue(QStringLiteral("TDT_TALEP_TIP"), 3);
        // The form reacts to the type as soon as it is set, before a save. isVisibleTo(&f) asks
        // whether the field would show if the form did, as the form is not open yet.
        QVERIFY(f.tabOneri->isTabVisible(f.tabOneri->indexOf(f.tabYeniIscilik)));
        QVERIFY(!f.tabOneri->isTabVisible(f.tabOneri->indexOf(f.tabNorvaOneri)));
        QVERIFY(!f.cbSiklik->isVisibleTo(&f));
        QVERIFY(f.edSure->isVisibleTo(&f));
        f.QTDT->setValue(QStringLiteral("TDT_TALEP_TIP"), 2);
        QVERIFY(f.tabOneri->isTabVisible(f.tabOneri->indexOf(f.tabNorvaOneri)));
        click(f.btnKaydet);
        QCOMPARE(requestValue(9004, "TDT_SASE").toString(), QStringLiteral("TSTTDT000000001"));
        f.show();
        f.tabs->setCurrentIndex(3);   // the work orders of the chassis
        QCoreApplication::processEvents();
        // Back to the first tab, so the picture shows the request itself.
        f.tabs->setCurrentIndex(0);
        SaveScreenshot(&f, QStringLiteral("technical_support_form.png"));
    }

    // A chassis of 30 characters, as long as the vehicles' own, is saved whole.
    void longChassisIsSaved()
    {
        user(QStringLiteral("Y"));
        ScriptedUiScope ui;
        const QString chassis = QStringLiteral("TSTTDT000000001ABCDEFGHIJKLMNO");
        // Guards the test's own literal: 15 characters of the test chassis and 15 letters. A
        // shorter text would no longer test the full length.
        QCOMPARE(chassis.size(), 30);
        {
            // The form lives in its own block and is gone before the value is read back from the
            // table.
            TFormTDT f(9004);
            f.QTDT->edit();
            f.QTDT->setValue(QStringLiteral("TDT_SASE"), chassis);
            click(f.btnKaydet);
            QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        }
        QCOMPARE(requestValue(9004, "TDT_SASE").toString(), chassis);
    }

    // The result depends on the button that closes the form, not on whether something was stored:
    // "&Vazgeç" after a save returns -1, "Kapa&t" returns the request's number.
    void cancelAndCloseResults()
    {
        user(QStringLiteral("T"));
        ScriptedUiScope ui;
        int saved = 0;
        // The handler plays the user while the form is open. The number is taken here because the
        // test cannot reach the form outside the handler.
        ui->onDialog(QStringLiteral("FormTDT"), [&](QDialog *d) {
            auto *f = qobject_cast<TFormTDT *>(d);
            f->QTDT->setValue(QStringLiteral("TDT_FIRMA_ADI1"), QStringLiteral("Vazgeçilen"));
            click(f->btnKaydet);
            saved = f->tdtno;
            click(f->btnVazgec);
            return f->result();
        });
        QCOMPARE(ShowTechnicalSupportForm(0), -1);
        QVERIFY(saved > 0);
        QCOMPARE(requestValue(saved, "TDT_FIRMA_ADI1").toString(), QStringLiteral("Vazgeçilen"));   // stored all the same
        ui->onDialog(QStringLiteral("FormTDT"), [&](QDialog *d) {
            auto *f = qobject_cast<TFormTDT *>(d);
            f->QTDT->setValue(QStringLiteral("TDT_FIRMA_ADI1"), QStringLiteral("Kapatılan"));
            click(f->btnKapat);   // a pending change stops the close
            click(f->btnKaydet);
            saved = f->tdtno;
            click(f->btnKapat);
            return f->result();
        });
        // The second handler has overwritten saved, so the comparison is with the second request.
        const int returned = ShowTechnicalSupportForm(0);
        QCOMPARE(returned, saved);
        QVERIFY(ui->shown(QStringLiteral("Kaydı saklayın yada iptal edin!")));
    }

    void listFiltersAndSearches_data()
    {
        QTest::addColumn<QString>("types");   // diger15
        QTest::addColumn<int>("org");
        QTest::addColumn<QString>("field");   // searched field; empty: the status filter by `text`
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("rows");
        // Open leaves out 9005 with status 60; status 55 of 9004 still counts as open.
        QTest::newRow("open requests, all types") << "T" << 3 << QString() << "open" << QList<int>{9001, 9002, 9003, 9004, 9006};
        QTest::newRow("every status") << "T" << 3 << QString() << "all" << QList<int>{9001, 9002, 9003, 9004, 9005, 9006};
        QTest::newRow("status 40") << "T" << 3 << QString() << "40" << QList<int>{9003};
        // Type 3 is the labour request, 9002. A request without a type (9004) or with type 9
        // (9005) must not drop out with it.
        QTest::newRow("types A: all but labour") << "A" << 3 << QString() << "all" << QList<int>{9001, 9003, 9004, 9005, 9006};
        QTest::newRow("types I: labour only") << "I" << 3 << QString() << "all" << QList<int>{9002};
        QTest::newRow("types H: none") << "H" << 3 << QString() << "all" << QList<int>{};
        // Organisation NULL (9002) and 0 (9006) both count as without one and stay visible; 9003
        // belongs to organisation 2.
        QTest::newRow("organisation 1 sees those without") << "T" << 1 << QString() << "all"
                                                           << QList<int>{9001, 9002, 9004, 9005, 9006};
        QTest::newRow("organisation 2") << "T" << 2 << QString() << "all" << QList<int>{9003};
        // 9005 is above 9003 too, but it is closed and the open filter still applies.
        QTest::newRow("numeric: at least") << "T" << 3 << "TDT_NO" << "9003" << QList<int>{9003, 9004, 9006};
        // The day itself is included: 9003 was sent on 10.03.2026.
        QTest::newRow("date: on or after") << "T" << 3 << "TDT_GON_TRH" << "10.03.2026" << QList<int>{9003, 9004, 9006};
        // Finds Kara Nakliyat and Kara Otobüs; Kara Filo matches as well but is the closed 9005.
        QTest::newRow("text: contains, Turkish case") << "T" << 3 << "TDT_FIRMA_ADI1" << "KARA" << QList<int>{9001, 9003};
        QTest::newRow("form number text") << "T" << 3 << "TDT_FORM_NO" << "T900" << QList<int>{9001, 9002, 9003, 9004, 9006};
    }
    void listFiltersAndSearches()
    {
        QFETCH(QString, types);
        QFETCH(int, org);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QList<int>, rows);
        user(QStringLiteral("Y"), types, org);
        ScriptedUiScope ui;
        // The list is set up by hand instead of through ShowTechnicalSupportRequests(), so the
        // test can work on it step by step without a dialog handler. The key field and settings
        // are given before createform().
        auto *l = new TFormTDTBr;
        l->setkeyfield(QStringLiteral("TDT_NO"));
        l->SetTanimForField(QStringLiteral("TDT_FORM_NO"));
        l->setsomethings();
        l->createform(false, false, true, true, false, false);
        if (field.isEmpty()) {
            if (text == QLatin1String("open")) click(l->btnAcik);
            else if (text == QLatin1String("all")) click(l->btnTumu);
            else l->cbStatu->setCurrentIndex(l->cbStatu->findData(text.toInt()));
        } else {
            // A search stays within the status filter (open requests at first).
            l->SetTanimForField(field);
            // Fetched after the field is chosen, because the kind of editor depends on it: a date
            // field has a QDateEdit, the others take typed text. Return then starts the search.
            QWidget *ed = l->cxTanim;
            if (auto *d = qobject_cast<QDateEdit *>(ed)) d->setDate(QDate::fromString(text, QStringLiteral("dd.MM.yyyy")));
            else QTest::keyClicks(ed, text);
            QTest::keyClick(ed, Qt::Key_Return);
        }
        QCOMPARE(testRows(l->TableBr), rows);
        if (field == QLatin1String("TDT_NO")) SaveScreenshot(l, QStringLiteral("technical_support_list.png"));
        l->close();
        // Deferred deletes wait for the event loop. Sending them here clears what close() left
        // pending before the next case reloads the requests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void areaAndModelFilters()
    {
        // The other test requests have neither area nor model, so each filter below must leave
        // exactly one of them.
        upload().execScript(QStringLiteral(
            "UPDATE TDTFORM SET TDT_PROB_BOLUM = 'ELK', TDT_MODEL_KOD = 'TOUR13' WHERE TDT_NO = 9003;"
            "UPDATE TDTFORM SET TDT_PROB_BOLUM = 'MOT', TDT_MODEL_KOD = 'CITY15' WHERE TDT_NO = 9001;"));
        user(QStringLiteral("Y"));
        ScriptedUiScope ui;
        auto *l = new TFormTDTBr;
        l->setkeyfield(QStringLiteral("TDT_NO"));
        l->setsomethings();
        l->createform(false, false, true, true, false, false);
        l->cbBolum->setCurrentIndex(l->cbBolum->findData(QStringLiteral("ELK")));
        QCOMPARE(testRows(l->TableBr), QList<int>{9003});
        // The area filter has to be lifted first: 9001 has the area MOT and would stay hidden
        // behind ELK.
        l->cbBolum->setCurrentIndex(0);
        l->cbAnaModel->setCurrentIndex(l->cbAnaModel->findData(QStringLiteral("CITY")));
        QCOMPARE(testRows(l->TableBr), QList<int>{9001});
        // The entries are looked up by model name, not by the code CITY15 that the request stores;
        // findData() gives -1 for an entry that is not there.
        QVERIFY(l->cbModel->findData(QStringLiteral("CITY 1.5")) > 0);
        QCOMPARE(l->cbModel->findData(QStringLiteral("TOURLINE 13")), -1);   // models of the chosen main model only
        l->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void poolCopyAndDelete()
    {
        user(QStringLiteral("Y"));
        ScriptedUiScope ui;
        // Failures are collected as text because the Qt Test macros leave the function with a
        // plain return, which a handler that returns int cannot do. Each text names the
        // expectation that was not met.
        QStringList problems;
        ui->onDialog(QStringLiteral("FormTDTBr"), [&](QDialog *d) {
            auto *l = qobject_cast<TFormTDTBr *>(d);
            if (!l->btnHavuz->isEnabled()) problems << QStringLiteral("pool button enabled for Y");
            click(l->btnHavuz);
            click(l->btnHavuz);   // a second copy takes nothing twice
            // Makes 9003 the current row, the one the delete button works on.
            if (!l->TableBr->locate(QStringLiteral("TDT_NO"), 9003)) problems << QStringLiteral("9003 listed");
            // The answer is set before the click, since the question comes up while the click is
            // still being handled.
            ui->answer(Answer::Yes);
            click(l->btnDelete);
            if (testRows(l->TableBr).contains(9003)) problems << QStringLiteral("9003 gone from the list");
            // "&Yeni": the list then holds only the new request.
            ui->onDialog(QStringLiteral("FormTDT"), [](QDialog *fd) {
                auto *f = qobject_cast<TFormTDT *>(fd);
                f->QTDT->setValue(QStringLiteral("TDT_FIRMA_ADI1"), QStringLiteral("Listeden Yeni"));
                click(f->btnKaydet);
                click(f->btnKapat);
                return f->result();
            });
            click(l->btnNew);
            // Counts all records and not just testRows(), so a demo request left in the list would
            // be noticed too.
            if (l->TableBr->recordCount() != 1
                || l->TableBr->value(QStringLiteral("TDT_FIRMA_ADI1")).toString() != QStringLiteral("Listeden Yeni"))
                problems << QStringLiteral("only the new request listed");
            return int(QDialog::Rejected);
        });
        QCOMPARE(ShowTechnicalSupportRequests(), -1);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n') + QStringLiteral(" | ") + ui->texts().join('|')));
        QCOMPARE(ui->texts().count(QStringLiteral("Aktarım tamamlandı!")), 2);
        // The loaded requests with TDT_AKTAR 1. 9005 is copied although the open filter does not
        // list it, and after two clicks there are still three rows and not six.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TDTHAVUZ WHERE TDT_NO >= 9000")), 3);   // 9001, 9002, 9005
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TDTFORM WHERE TDT_NO = 9003")), 0);
        // A reader may not delete, nor copy to the pool.
        user(QStringLiteral("O"));
        ui->clear();
        ui->onDialog(QStringLiteral("FormTDTBr"), [&](QDialog *d) {
            auto *l = qobject_cast<TFormTDTBr *>(d);
            if (l->btnHavuz->isEnabled() || l->btnExport->isEnabled()) problems << QStringLiteral("reader buttons");
            // 9001 is chosen so that the refusal is about the right and not about a missing row;
            // the count below shows that it is still stored.
            l->TableBr->locate(QStringLiteral("TDT_NO"), 9001);
            click(l->btnDelete);
            return int(QDialog::Rejected);
        });
        ShowTechnicalSupportRequests();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Yetkiniz yok!")});
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TDTFORM WHERE TDT_NO = 9001")), 1);
    }
};

// Supplies main(). The test class is declared in this source file, so its moc output has to be
// included after it for the slots to be found.
VELMORA_TEST_MAIN(TstTechnicalSupport)
#include "tst_technical_support.moc"
