// Document forms: line amounts, the vehicle check by day, the right letters, the status
// actions with their answer and personnel-code checks, the status re-read, the one-transaction
// save and delete, the list's status filter in select mode, the request report and the
// printouts of every type read back from PDF.
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "tests/support/screenshot.h"
#include "tests/support/robot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "tests/support/tool_output.h"
#include "workshop/document_forms.h"
#include "workshop/workshop_services.h"

#include <QComboBox>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtPrintSupport/QPrinter>

using namespace WorkshopFixture;

// Checks inside dialog scripts, which return the dialog's result code.
#define LVERIFY(c) \
    do { \
        if (!QTest::qVerify(static_cast<bool>(c), #c, "", __FILE__, __LINE__)) return int(QDialog::Rejected); \
    } while (false)
// Repeats the idea of LVERIFY for two values. The plain Qt macro does a bare return on failure,
// which would not compile in a lambda that returns int, so this one records the failure and hands
// back Rejected. The rest of the script is then skipped, and the test goes on in the function that
// opened the dialog.
#define LCOMPARE(a, b) \
    do { \
        if (!QTest::qCompare(a, b, #a, #b, __FILE__, __LINE__)) return int(QDialog::Rejected); \
    } while (false)


namespace {

// Puts a dataset into edit as an editor's keystroke does: a refusal ends the action quietly.
inline void tryEdit(Dataset *d)
{
    // Only SilentAbort is swallowed; another exception, such as a database error, still reaches
    // the test. Since nothing is returned, a caller that cares whether the edit began has to ask
    // isEditing() afterwards, as staleStatus does.
    try {
        d->edit();
    } catch (const SilentAbort &) {
    }
}

// Forms of dealer TSTDF: 9101 type 2 (answers, a question with "#ARAC_YAS#", vehicle age 7),
// 9102 type 5 "Yeni" with a line, 9103 type 5 "Onay", 9104 type 4 "Düzeltildi" with a line,
// 9105 type 7 "Yeni" with a line, 9106 type 5 without lines. Vehicle TSTDF-SASE of model
// TSTDFM, warranty start 2024-05-10; the forms' traffic date is the same day.
void loadForms()
{
    // Answers and lines go before their headers, and the whole id range 9100 to 9199 is cleared,
    // so rows that a test adds in it, such as form 9110, vanish on the next load. The vehicle is
    // deleted and inserted again because one test moves its warranty date. Dealer, worker, model
    // and form types are kept when present. The stored amounts fit their rates: form 9102 has 2 x
    // 100 = 200, of which 10 % is 20 and 5 % is 10.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM BELGEFORMCEVAP WHERE BEL_ID BETWEEN 9100 AND 9199;
DELETE FROM BELGEFORMD WHERE BEL_ID BETWEEN 9100 AND 9199;
DELETE FROM BELGEFORM WHERE BEL_ID BETWEEN 9100 AND 9199;
DELETE FROM BELGEFORMSORU WHERE BS_ID BETWEEN 9100 AND 9199;
DELETE FROM ARAC WHERE SASE_NO = 'TSTDF-SASE';
INSERT INTO SERVISLR (SER_KOD, SER_ADI, ORG_TIP) VALUES ('TSTDF', 'TEST BELGE BAYİ', 2) ON CONFLICT (SER_KOD) DO NOTHING;
INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI) VALUES ('TSTDF', 'P1', 'Hazırlayan Usta') ON CONFLICT DO NOTHING;
INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, ORG_TIP) VALUES ('TSTDFM', 'TEST OTOBÜS 15', 'TSTANA', 2)
ON CONFLICT (ARC_MODEL_KODU) DO NOTHING;
INSERT INTO ARAC (SASE_NO, ARC_MODEL_KODU, GARANTI_BAS, ARC_MODEL_TRH, PLAKA) VALUES ('TSTDF-SASE', 'TSTDFM', TIMESTAMP '2024-05-10', 2019, '16 DF 01');
INSERT INTO BELGEFORMTIP (BT_ID, BT_TANIM, AKTIF) VALUES (2, 'Otobüs 1000 Km Bakım Formu', 1), (4, 'Yatan Araç Takip Formu', 1),
    (5, 'Hasar İskonto Talep Formu (PAK)', 1), (7, 'Yedek Parça İskonto Talep Formu', 1) ON CONFLICT (BT_ID) DO NOTHING;
INSERT INTO BELGEFORMSORU (BS_ID, BS_BELGE_TIP, BS_SIRA_NO, BS_SORU_NO, BS_SORU_TEXT, BS_AKTIF, BS_PARENT) VALUES
    (9101, 2, 1, NULL, 'MOTOR', 1, NULL),
    (9102, 2, 2, '1', 'Motor yağı seviyesi', 1, 9101),
    (9103, 2, 3, '2', 'Araç #ARAC_YAS# yaşında: triger kayışı kontrolü', 1, 9101),
    (9104, 2, 4, '3', 'Pasif soru', 0, 9101);
INSERT INTO BELGEFORM (BEL_ID, BEL_TIP, BEL_BAYI, BEL_SIRA_NO, BEL_TARIH, BEL_PER_KOD, BEL_SASE_NO, BEL_MODEL, BEL_MODEL_YIL,
                       BEL_ARAC_YAS, BEL_PLAKA, BEL_KM, BEL_TRAFIK_TRH, BEL_CARI_AD, BEL_ACIKLAMA, BEL_STATU) VALUES
    (9101, 2, 'TSTDF', 1, TIMESTAMP '2026-05-01', 'P1', 'TSTDF-SASE', 'TSTDFM', 2019, 7, '16 DF 01', 1000, TIMESTAMP '2024-05-10', 'OTOBÜS A.Ş.', NULL, 0),
    (9102, 5, 'TSTDF', 2, TIMESTAMP '2026-05-02', 'P1', 'TSTDF-SASE', 'TSTDFM', 2019, 7, '16 DF 01', 90000, TIMESTAMP '2024-05-10', 'OTOBÜS A.Ş.', 'Ön tampon hasarı', 10),
    (9103, 5, 'TSTDF', 3, TIMESTAMP '2026-05-03', 'P1', 'TSTDF-SASE', 'TSTDFM', 2019, 7, '16 DF 01', 90000, TIMESTAMP '2024-05-10', 'OTOBÜS A.Ş.', 'Onaylı', 60),
    (9104, 4, 'TSTDF', 4, TIMESTAMP '2026-05-04', 'P1', 'TSTDF-SASE', 'TSTDFM', 2019, 7, '16 DF 01', 91000, TIMESTAMP '2024-05-10', 'OTOBÜS A.Ş.', 'Motor arızası, yatıyor', 20),
    (9105, 7, 'TSTDF', 5, TIMESTAMP '2026-05-05', 'P1', 'TSTDF-SASE', 'TSTDFM', 2019, 7, '16 DF 01', 92000, TIMESTAMP '2024-05-10', 'OTOBÜS A.Ş.', 'Parça iskontosu', 10),
    (9106, 5, 'TSTDF', 6, TIMESTAMP '2026-05-06', 'P1', 'TSTDF-SASE', 'TSTDFM', 2019, 7, '16 DF 01', 92000, TIMESTAMP '2024-05-10', 'OTOBÜS A.Ş.', 'Satırsız', 10);
INSERT INTO BELGEFORMCEVAP (BEL_ID, BS_ID, BS_DEGER, BS_BILGI) VALUES (9101, 9101, NULL, NULL), (9101, 9102, 1, NULL), (9101, 9103, 0, 'Kayış çatlak');
INSERT INTO BELGEFORMD (BEL_ID, SIRA_NO, KALEM_TIP, KALEM_KOD, KALEM_AD, KALEM_MIKTAR, TESLIM_MIKTAR, KALEM_FIYAT, GARANTI_TIP,
                        ISK_ORAN, TUTAR, ISK_ORAN2, TUTAR2) VALUES
    (9102, 1, 'P', 'TAMPON-1', 'Ön tampon', 2, 0, 100, 'M', 10, 20, 5, 10),
    (9104, 1, 'P', 'MOTOR-1', 'Motor bloğu', 1, 0, 5000, 'M', 0, 0, 0, 0),
    (9105, 1, 'P', 'FILTRE-1', 'Filtre', 4, 1, 50, 'M', 10, 20, 10, 20);
)SQL"));
}

// Reads the table and not the form's dataset, so a status that changed only on the screen is not
// taken for a stored one. A null status would come back as 0, which is also the stored status of
// form 9101.
int storedStatus(int id) { return value(QStringLiteral("SELECT BEL_STATU FROM BELGEFORM WHERE BEL_ID = :I"), {{QStringLiteral("I"), id}}).toInt(); }

} // namespace

// Drives the document form, its list and its reports against a real database. Each test starts
// from the rows that loadForms puts back, acts through the widgets or datasets of a form, and then
// compares the tables with what the form shows. Forms are either built on the stack, so their
// members can be reached directly, or opened through the Show functions, in which case a script
// registered beforehand with onDialog plays the user. The temporary directory belongs to the
// object, so PDFs written by one data row stay until the run ends.
class TstDocumentForms : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private Q_SLOTS:
    // Runs once for the whole class, so the data module is shared by the tests; what one of them
    // changes in the tables or in the global user has to be undone by init.
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    void init()
    {
        // Qt calls init before every data row as well as before every plain test, so each row of
        // statusActions finds form 9102 at status 10 again.
        loadForms();
        setUser(QStringLiteral("Y"), QStringLiteral("A"), 3);
        // Has to be a whole number for a status change to be stored. One row of statusActions
        // replaces it with "A12", so it is set back here for the tests that follow.
        CurrentUser.per_kod = QStringLiteral("42");
        CurrentUser.name = QStringLiteral("Merkez Kullanıcı");
        // the name the server knows the signed-in user by (it keeps the stamp of who saved)
        upload().exec(QStringLiteral("UPDATE RIGHTS SET USER_NAME = :N WHERE LOGIN_NAME = :L"),
                      {{QStringLiteral("N"), CurrentUser.name}, {QStringLiteral("L"), CurrentUser.login}});
        // Drops the stock picker that walk installs, so that no later test picks parts from it.
        Neighbours() = NeighbourServices();
    }

    // Traces one line: 2 x 100 is 200, the first rate of 10 % gives 20 and the second of 5 % gives
    // 10, leaving 200 - 20 - 10 = 170. Both rates are taken from the full 200; if the second were
    // taken from the remaining 180, it would give 9 and a net of 171.
    void lineAmounts()
    {
        const DocumentLineAmounts a = DocumentLineFigures(2, 100, 10, 5);
        QCOMPARE(a.tutar, 20.0);
        QCOMPARE(a.tutar2, 10.0);
        QCOMPARE(a.support, 10.0);
        QCOMPARE(a.totalPercent, 15.0);
        QCOMPARE(a.net, 170.0);
    }

    // Agreement by day: the warranty start one day before the traffic date disagrees, the
    // same day (whatever the hour) agrees; another model or a missing vehicle disagrees.
    void vehicleCheck_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QDateTime>("traffic");
        QTest::addColumn<bool>("agree");
        // The stored warranty start is midnight of 10 May, so a comparison by full time would call
        // it earlier than 15:00 and disagree. This row holds the check to whole days.
        QTest::newRow("same day") << "TSTDFM" << QDateTime(QDate(2024, 5, 10), QTime(15, 0)) << true;
        // A QDateTime built from a valid date and an empty QTime stands at midnight. The warranty
        // start of 10 May lies one day before this traffic date, which is enough to disagree.
        QTest::newRow("day before") << "TSTDFM" << QDateTime(QDate(2024, 5, 11), QTime()) << false;
        // The check is one-sided: a warranty that starts nine days after the traffic date still
        // agrees, while one that starts a day before does not.
        QTest::newRow("started later") << "TSTDFM" << QDateTime(QDate(2024, 5, 1), QTime()) << true;
        QTest::newRow("other model") << "OTHER" << QDateTime(QDate(2024, 5, 10), QTime()) << false;
    }
    void vehicleCheck()
    {
        QFETCH(QString, model);
        QFETCH(QDateTime, traffic);
        QFETCH(bool, agree);
        QCOMPARE(CheckVehicleAgainstCentre(QStringLiteral("TSTDF-SASE"), model, traffic), agree);
        // An unknown chassis has to give false for every row, including those whose model and date
        // would agree, so a missing vehicle never passes as a matching one.
        QVERIFY(!CheckVehicleAgainstCentre(QStringLiteral("NO-SUCH-CHASSIS"), model, traffic));
    }

    // isemri "H": 0 and -1 without a message; "O": the editor opens but changes nothing.
    void rights()
    {
        ScriptedUiScope ui;
        // The two entry points refuse with different values: the list gives 0, the same as a
        // cancelled choice, and the form gives -1, the same as an editor closed without a result.
        CurrentUser.isemri = QStringLiteral("H");
        QCOMPARE(ShowDocumentFormList(5, 1), 0);
        QCOMPARE(ShowDocumentForm(5, 9102), -1);
        QVERIFY(ui->messages.isEmpty());
        CurrentUser.isemri = QStringLiteral("O");
        TFormBelgeForm f(5, 9102);
        QVERIFY(f.hasForm());
        for (QPushButton *b : {f.btnKaydet, f.btnOnayla, f.btnRed, f.btnDuzelt, f.btnParcaEkle}) QVERIFY(!b->isEnabled());
        // Calls the method directly, past the disabled buttons. The status in the table must stay
        // 10, which shows that the right is checked in the action too and not only by greying out
        // the buttons.
        f.setStatus(60);
        QCOMPARE(storedStatus(9102), 10);
        QVERIFY(f.QForm->isReadOnly());
    }

    void numberAndDealerNotTyped()
    {
        // The check itself lives in the shared fixture; this test only supplies an editable type 5
        // form for it.
        ScriptedUiScope ui;
        TFormBelgeForm f(5, 9102);
        WorkshopFixture::expectNumberAndDealerNotTyped(f);
    }

    // "Red" and "Düzeltme İste" need an answer of 4 characters; the personnel code must be a
    // whole number; "Onayla" needs no answer. Each stores its status, person and time.
    void statusActions_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("perKod");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("message");
        // Together with the next row this pins the limit: three characters are refused and the
        // status stays 10, four are accepted.
        QTest::newRow("reject, 3 characters") << 90 << "Yok" << "42" << 10 << "Lütfen Cevap giriniz!";
        QTest::newRow("reject, 4 characters") << 90 << "Eksk" << "42" << 90 << "";
        QTest::newRow("correction") << 30 << "Fatura ekleyin" << "42" << 30 << "";
        QTest::newRow("approve, no answer") << 60 << "" << "42" << 60 << "";
        // Uses the approval, which needs no answer, so the personnel code is the only thing that
        // can stop it. The stored status must remain 10, so the code has to be converted before
        // anything is written.
        QTest::newRow("personnel code not a number") << 60 << "" << "A12" << 10 << "Hata:'A12' geçerli bir tamsayı değil";
    }
    void statusActions()
    {
        QFETCH(int, status);
        QFETCH(QString, answer);
        QFETCH(QString, perKod);
        QFETCH(int, stored);
        QFETCH(QString, message);
        CurrentUser.per_kod = perKod;
        ScriptedUiScope ui;
        TFormBelgeForm f(5, 9102);
        // The answer goes straight into the box without putting the dataset into edit first;
        // setStatus has to pick it up from there and store it along with the status.
        f.memCevap->setPlainText(answer);
        f.setStatus(status);
        QCOMPARE(storedStatus(9102), stored);
        // A refused action leaves no person, time or answer to compare, so these rows end after
        // the message and the unchanged status.
        if (!message.isEmpty()) {
            QCOMPARE(ui->lastText(), message);
            return;
        }
        const QVariantList row = SelectRow(QStringLiteral("SELECT BEL_STATU_KISI, BEL_STATU_TRH, UPD_USER, BEL_CEVAP FROM BELGEFORM WHERE BEL_ID = 9102"));
        QCOMPARE(row.value(0).toInt(), 42);
        QVERIFY(!row.value(1).isNull());
        // The stamp joins login and name with a slash. The name part matches only because init
        // writes the same name into RIGHTS for this login.
        QCOMPARE(row.value(2).toString(), QStringLiteral("0000600181/Merkez Kullanıcı"));
        // For the approval the expected answer is empty. A null column also turns into an empty
        // string here, so this passes whether the form stores null or empty text.
        QCOMPARE(row.value(3).toString(), answer);
    }

    // Another user changed the status: the edit is refused, the form re-read.
    void staleStatus()
    {
        ScriptedUiScope ui;
        TFormBelgeForm f(5, 9102);
        // Changes the row behind the open form, which still holds status 10 from its own read. The
        // difference between 10 and 20 is what the next edit must notice.
        upload().exec(QStringLiteral("UPDATE BELGEFORM SET BEL_STATU = 20 WHERE BEL_ID = 9102"));
        tryEdit(f.QForm);
        QVERIFY(ui->shown(QStringLiteral("Formu statüsü değişmiş. Form yeniden yüklenecek!")));
        QVERIFY(!f.QForm->isEditing());
        QCOMPARE(f.QForm->value(QStringLiteral("BEL_STATU")).toInt(), 20);
        // The refused edit has re-read the form, so its status now equals the stored 20 and the
        // same call succeeds. Without the re-read the user would be refused again and again.
        tryEdit(f.QForm);
        QVERIFY(f.QForm->isEditing());
    }

    // Type 2 forms cannot be changed: they open read-only, and every key into a box or an
    // answer cell shows "Değişiklik yapılamaz!" and changes nothing (nothing typed is put back
    // without a word); the screen keeps "#ARAC_YAS#" as stored.
    void bus1000Form()
    {
        ScriptedUiScope ui;
        TFormBelgeForm f(2, 9101);
        // The three rows are 9101, 9102 and 9103. The heading 9101 counts because it has an answer
        // row, even with a null value; 9104 has none and is left out.
        QCOMPARE(f.QCevap->recordCount(), 3);   // answered questions only
        // Also leaves the dataset on question 9103, whose row number is used further down to type
        // into the grid.
        QVERIFY(f.QCevap->locate(QStringLiteral("BS_ID"), 9103));
        QVERIFY(f.QCevap->value(QStringLiteral("BS_SORU_TEXT")).toString().contains(QStringLiteral("#ARAC_YAS#")));
        QCOMPARE(f.tabs->currentWidget(), f.tabKontrol);
        QVERIFY(f.isLocked());
        Robot r(&f);
        const QString refusal = QStringLiteral("Değişiklik yapılamaz!");
        for (const char *box : {"edBEL_KM", "edBEL_PLAKA", "edBEL_SERVIS_TRH"}) {
            // Clears the earlier messages so that each box has to raise the refusal itself and
            // cannot pass on the one shown for the box before it.
            ui->clear();
            const QString before = r.shown(QLatin1String(box));
            QVERIFY(r.find<QLineEdit>(QLatin1String(box))->isReadOnly());
            r.enter(QLatin1String(box), QStringLiteral("77"));
            QVERIFY2(ui->shown(refusal), box);
            QCOMPARE(r.shown(QLatin1String(box)), before);
        }
        ui->clear();
        const int row = f.QCevap->recNo();
        r.typeInCell(QStringLiteral("gridCevap"), row, QStringLiteral("BS_BILGI"), QStringLiteral("Yeni aksaklık"));
        QVERIFY(ui->shown(refusal));
        QVERIFY(!r.cellEditorOpen(QStringLiteral("gridCevap")));
        QCOMPARE(r.cellText(QStringLiteral("gridCevap"), row, QStringLiteral("BS_BILGI")), QStringLiteral("Kayış çatlak"));
        // Nothing may be left pending, otherwise closing would be stopped by the demand to save or
        // cancel and the form would stay visible.
        QVERIFY(!f.hasPendingChanges());
        r.closeBox();
        QVERIFY(!f.isVisible());
        QCOMPARE(Robot::stored(QStringLiteral("SELECT BS_BILGI FROM BELGEFORMCEVAP WHERE BEL_ID = 9101 AND BS_ID = 9103")).toString(),
                 QStringLiteral("Kayış çatlak"));
        // The form has just been closed, so it is shown again for the picture; without a wish for
        // screenshots this step is skipped.
        if (ScreenshotsWanted()) {
            f.show();
            SaveScreenshot(&f, QStringLiteral("document_form_type2.png"));
        }
    }

    // A type-1 check form names its approving technician beside the code, as the preparer is named.
    void type1NamesTheTechnician()
    {
        // The two workers have different names, so a form that put the preparer's name beside both
        // codes would fail. Form 9110 lies in the range that loadForms clears, and the worker row
        // may already be there from an earlier run.
        upload().execScript(QStringLiteral(
            "INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI) VALUES ('TSTDF', 'P2', 'Onaylayan Teknisyen') ON CONFLICT DO NOTHING;"
            "INSERT INTO BELGEFORM (BEL_ID, BEL_TIP, BEL_BAYI, BEL_SIRA_NO, BEL_TARIH, BEL_PER_KOD, BEL_ONAY_PER, BEL_SASE_NO, BEL_STATU) "
            "VALUES (9110, 1, 'TSTDF', 10, TIMESTAMP '2026-05-10', 'P1', 'P2', 'TSTDF-SASE', 0);"));
        ScriptedUiScope ui;
        TFormBelgeForm f(1, 9110);
        // The label exists only on some types, so the pointer is checked before its text is read.
        QVERIFY(f.lblOnaylayan);
        QCOMPARE(f.lblOnaylayan->text(), QStringLiteral("Onaylayan Teknisyen"));
        QCOMPARE(f.lblPersonel->text(), QStringLiteral("Hazırlayan Usta"));
        TFormBelgeForm other(2, 9101);
        QVERIFY(!other.lblOnaylayan);   // other types have no technician box
    }

    // A type-2 form without answers lists the active questions of the type.
    void unansweredQuestions()
    {
        upload().exec(QStringLiteral("DELETE FROM BELGEFORMCEVAP WHERE BEL_ID = 9101"));
        ScriptedUiScope ui;
        TFormBelgeForm f(2, 9101);
        // Compared with a count from the table and not with a fixed 3, because the database may
        // hold other type 2 questions besides those of loadForms.
        QCOMPARE(f.QCevap->recordCount(), count(QStringLiteral("SELECT COUNT(*) FROM BELGEFORMSORU WHERE BS_BELGE_TIP = 2 AND BS_AKTIF = 1")));
        QVERIFY(f.QCevap->locate(QStringLiteral("BS_ID"), 9103));
        QVERIFY(!f.QCevap->locate(QStringLiteral("BS_ID"), 9104));
    }

    // The save runs in one transaction: a failing parts line leaves the header as stored.
    void saveIsAtomic()
    {
        ScriptedUiScope ui;
        TFormBelgeForm f(5, 9102);
        tryEdit(f.QForm);
        // Changes the header together with a line that must fail, so that a save which stored the
        // header first and did not roll it back would leave 95000 in the table.
        f.QForm->setValue(QStringLiteral("BEL_KM"), 95000);
        f.QParca->append();
        f.QParca->setValue(QStringLiteral("BEL_ID"), 9102);
        f.QParca->setValue(QStringLiteral("SIRA_NO"), 1);   // the number of the line already there
        f.QParca->setValue(QStringLiteral("KALEM_KOD"), QStringLiteral("DUP"));
        f.QParca->setValue(QStringLiteral("KALEM_MIKTAR"), 1.0);
        // Posting keeps the line in the dataset only. The clash with line number 1 comes up when
        // save writes it to the server, and that is why the failure is expected there and not
        // here.
        f.QParca->post();
        QVERIFY(!f.save());
        QVERIFY(ui->lastText().startsWith(QStringLiteral("Hata")));
        QCOMPARE(value(QStringLiteral("SELECT BEL_KM FROM BELGEFORM WHERE BEL_ID = 9102")).toDouble(), 90000.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BELGEFORMD WHERE BEL_ID = 9102")), 1);
        // What was typed stays, and the editor still counts as changed.
        QVERIFY(f.hasPendingChanges());
        QCOMPARE(f.QForm->value(QStringLiteral("BEL_KM")).toDouble(), 95000.0);
        // The failed save must not clear the mark of unsaved changes, so closing is still stopped
        // with the request to save or cancel.
        f.btnKapat->click();
        QVERIFY(ui->shown(QStringLiteral("Kaydı saklayın yada iptal edin!")));
    }

    // The fax number is typed into its box, saved and read back.
    void faxSavedAndReloaded()
    {
        ScriptedUiScope ui;
        {
            // This form lives in its own block and is destroyed before the second one is built, so
            // the number read back at the end can only come from the database.
            TFormBelgeForm f(5, 9102);
            auto *fax = f.findChild<DBEdit *>(QStringLiteral("edBEL_FAKS"));
            QVERIFY(fax);
            // The form must be visible before its box can take the focus and the typed keys. No
            // edit is started by the test: the first key has to put the dataset into edit by
            // itself.
            f.show();
            fax->setFocus();
            QTest::keyClicks(fax, QStringLiteral("0212 555 44 33"));
            QVERIFY(f.save());
            QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join('|')));
        }
        QCOMPARE(value(QStringLiteral("SELECT BEL_FAKS FROM BELGEFORM WHERE BEL_ID = 9102")).toString(), QStringLiteral("0212 555 44 33"));
        TFormBelgeForm again(5, 9102);
        QCOMPARE(again.findChild<DBEdit *>(QStringLiteral("edBEL_FAKS"))->text(), QStringLiteral("0212 555 44 33"));
    }

    // A disagreeing vehicle: the save asks; anything but Yes opens the vehicle card and saves
    // nothing.
    void saveWithDisagreeingVehicle()
    {
        // Moves the warranty start to the day before the form's traffic date of 10 May 2024, the
        // smallest difference that disagrees.
        upload().exec(QStringLiteral("UPDATE ARAC SET GARANTI_BAS = TIMESTAMP '2024-05-09' WHERE SASE_NO = 'TSTDF-SASE'"));
        ScriptedUiScope ui;
        TFormBelgeForm f(5, 9102);
        tryEdit(f.QForm);
        f.QForm->setValue(QStringLiteral("BEL_KM"), 95500);
        // Answers and dialog scripts are queued before the call that uses them, since save asks
        // and opens the vehicle card before it returns. The check of drained below proves that
        // both were really used.
        ui->answer(Answer::No);
        ui->onDialog(QStringLiteral("FormAracSakla"), [](QDialog *) { return int(QDialog::Rejected); });
        QVERIFY(!f.save());
        QVERIFY(ui->shown(QStringLiteral("Araç bilgileri uyumsuz.! (Model yada Trafiğe Çıkış Tarihi). Kaydetmek istiyor musunuz?")));
        QVERIFY(ui->drained());
        QCOMPARE(value(QStringLiteral("SELECT BEL_KM FROM BELGEFORM WHERE BEL_ID = 9102")).toDouble(), 90000.0);
        // The refused save has kept the edit, so the same 95500 is saved now without being entered
        // again.
        ui->answer(Answer::Yes);
        QVERIFY(f.save());
        QCOMPARE(value(QStringLiteral("SELECT BEL_KM FROM BELGEFORM WHERE BEL_ID = 9102")).toDouble(), 95500.0);
        ui->onDialog(QStringLiteral("FormAracSakla"), [](QDialog *) { return int(QDialog::Rejected); });
        // Called by itself the check only reports: the text differs from the one asked by save, no
        // answer is queued, and the vehicle card opens at once.
        f.checkVehicle();
        QVERIFY(ui->shown(QStringLiteral("Araç bilgileri uyumsuz. (Model yada Trafiğe Çıkış Tarihi)!")));
    }

    // The walk: a type-5 form opened from its list, a line added, rejected with an answer,
    // reopened: the status, the line with its amounts and the answer are stored.
    void walk()
    {
        // Stands in for the stock window. Mode 1 gives a part priced at 100; another mode gives an
        // empty item, so a form that asked with the wrong mode would not get the FAR-1 line that
        // is looked up later.
        Neighbours().pickStockItem = [](int mode) {
            TypeStok s;
            if (mode == 1) {
                s.StokKod = QStringLiteral("FAR-1");
                s.StokAd = QStringLiteral("Far");
                s.SatFytTL = 100;
            }
            return s;
        };
        ScriptedUiScope ui;
        // The scripts are nested as the windows are: the list's script runs while
        // ShowDocumentFormList is open, and registers the editor's script before the click that
        // opens the editor.
        ui->onDialog(QStringLiteral("FormBelgeFormBr"), [&](QDialog *d) {
            auto *l = qobject_cast<TFormBelgeFormBr *>(d);
            d->show();
            // Not only a check: it makes 9102 the current row, and the edit button opens the form
            // of that row.
            LVERIFY(l->TableBr->locate(QStringLiteral("BEL_ID"), 9102));
            ui->onDialog(QStringLiteral("FormBelgeForm"), [&](QDialog *e) {
                auto *f = qobject_cast<TFormBelgeForm *>(e);
                e->show();
                LCOMPARE(f->tabs->currentWidget(), f->tabParca);
                f->btnParcaEkle->click();
                LCOMPARE(f->QParca->recordCount(), 2);
                tryEdit(f->QParca);
                f->QParca->setValue(QStringLiteral("KALEM_MIKTAR"), 2.0);
                f->QParca->setValue(QStringLiteral("ISK_ORAN"), 10.0);
                f->QParca->setValue(QStringLiteral("ISK_ORAN2"), 5.0);
                f->QParca->post();
                // The same figures as in lineAmounts: 2 x 100 with 10 % and 5 % leaves 170, and
                // the support is 10.
                LCOMPARE(f->QParca->value(QStringLiteral("NET_TUTAR")).toDouble(), 170.0);
                LCOMPARE(f->QParca->value(QStringLiteral("DESTEK")).toDouble(), 10.0);
                if (ScreenshotsWanted()) SaveScreenshot(e, QStringLiteral("document_form_type5.png"));
                // The new line is not saved yet, so this first attempt must be refused and leave
                // the editor open for the steps below.
                f->btnKapat->click();
                LVERIFY(ui->shown(QStringLiteral("Kaydı saklayın yada iptal edin!")));
                f->memCevap->setPlainText(QStringLiteral("Hasar poliçe dışı"));
                // There is no separate save in this script. Rejecting has to store the pending
                // line along with the status and the answer, and after that the second click on
                // the close button goes through.
                f->btnRed->click();
                LCOMPARE(storedStatus(9102), 90);
                f->btnKapat->click();
                return e->result();
            });
            l->btnEdit->click();
            d->reject();
            return int(QDialog::Rejected);
        });
        QCOMPARE(ShowDocumentFormList(5, 1), 0);
        QVERIFY(ui->drained());
        const QVariantList line = SelectRow(QStringLiteral("SELECT KALEM_KOD, KALEM_FIYAT, TUTAR, TUTAR2, GARANTI_TIP, SIRA_NO FROM BELGEFORMD "
                                                           "WHERE BEL_ID = 9102 AND KALEM_KOD = 'FAR-1'"));
        QCOMPARE(line.value(1).toDouble(), 100.0);
        QCOMPARE(line.value(2).toDouble(), 20.0);
        QCOMPARE(line.value(3).toDouble(), 10.0);
        QCOMPARE(line.value(4).toString(), QStringLiteral("M"));
        QCOMPARE(line.value(5).toInt(), 2);
        TFormBelgeForm again(5, 9102);
        QCOMPARE(again.QForm->value(QStringLiteral("BEL_STATU")).toInt(), 90);
        QCOMPARE(again.QForm->value(QStringLiteral("BEL_CEVAP")).toString(), QStringLiteral("Hasar poliçe dışı"));
        QCOMPARE(again.QParca->recordCount(), 2);
    }

    // The type-5 list in select mode: open forms first; "Tümü" and "Onay" show the approved
    // form; choosing returns its number, cancelling 0.
    void listSelectMode()
    {
        ScriptedUiScope ui;
        ui->onDialog(QStringLiteral("FormBelgeFormBr"), [&](QDialog *d) {
            auto *l = qobject_cast<TFormBelgeFormBr *>(d);
            // On opening, the approved form 9103 with status 60 is hidden, while 9102 with status
            // 10 is listed.
            LVERIFY(!l->TableBr->locate(QStringLiteral("BEL_ID"), 9103));
            LVERIFY(l->TableBr->locate(QStringLiteral("BEL_ID"), 9102));
            l->rbTumu->click();
            LVERIFY(l->TableBr->locate(QStringLiteral("BEL_ID"), 9103));
            // The status is looked up by its stored value 60 and not by its place in the box, so a
            // new entry in the list would not shift the choice.
            l->cbStatu->setCurrentIndex(l->cbStatu->findData(60));
            l->statusFilterChanged(2);
            LCOMPARE(l->TableBr->recordCount() >= 1, true);
            LVERIFY(!l->TableBr->locate(QStringLiteral("BEL_ID"), 9102));
            // Leaves the list on 9103, and this is the row whose number the select button returns.
            LVERIFY(l->TableBr->locate(QStringLiteral("BEL_ID"), 9103));
            l->btnSelect->click();
            return d->result();
        });
        QCOMPARE(ShowDocumentFormList(5, 1), 9103);
        ui->onDialog(QStringLiteral("FormBelgeFormBr"), [](QDialog *d) {
            d->reject();
            return d->result();
        });
        QCOMPARE(ShowDocumentFormList(5, 1), 0);
    }

    // "Kayıt Sil" removes answers, lines and header of every selected form at once; "Yeni"
    // opens an empty editor that returns -1.
    void deleteAndNew()
    {
        ScriptedUiScope ui;
        TFormBelgeFormBr l(4);
        // The list is built here without its Show function, so the test opens the table itself
        // before looking for the form.
        l.TableBr->open();
        QVERIFY(l.TableBr->locate(QStringLiteral("BEL_ID"), 9104));
        // Queued first because the deletion asks for confirmation before it removes anything.
        ui->answer(Answer::Yes);
        l.btnDeleteClick();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BELGEFORM WHERE BEL_ID = 9104")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BELGEFORMD WHERE BEL_ID = 9104")), 0);
        ui->onDialog(QStringLiteral("FormBelgeForm"), [](QDialog *e) {
            auto *f = qobject_cast<TFormBelgeForm *>(e);
            LVERIFY(!f->hasForm());
            LVERIFY(f->QForm->isReadOnly());
            f->btnKapat->click();
            return e->result();
        });
        // Number 0 stands for no existing form: the editor opens empty and read-only, and closing
        // it gives -1.
        QCOMPARE(ShowDocumentForm(5, 0), -1);
        CurrentUser.isemri = QStringLiteral("O");
        TFormBelgeFormBr r(5);
        QVERIFY(!r.btnDelete->isEnabled());
    }

    // The request report lists forms with parts lines only, with their support totals.
    void requestReport()
    {
        ScriptedUiScope ui;
        TFormRaporBelgeForm5 r(5, QStringLiteral("Hasar İskonto Talep Formu (PAK)"));
        QCOMPARE(r.windowTitle(), QStringLiteral("Hasar İskonto Talep Formu (PAK) Raporları"));
        r.btnList->click();
        QList<int> ids;
        for (int i = 0; i < r.Query1->recordCount(); ++i) ids << r.Query1->rowValue(i, QStringLiteral("BEL_ID")).toInt();
        // Form 9106 has the same type and status as 9102 but no parts line, so the missing line is
        // the only reason for it to be left out.
        QVERIFY(ids.contains(9102));
        QVERIFY(!ids.contains(9106));
        QVERIFY(r.Query1->locate(QStringLiteral("BEL_ID"), 9102));
        QCOMPARE(r.Query1->value(QStringLiteral("DESTEK_TOPLAM")).toDouble(), 10.0);
        r.chkDetay->setChecked(true);
        r.btnList->click();
        QVERIFY(r.Query1->locate(QStringLiteral("BEL_ID"), 9102));
        // With details on, the row also carries the customer's amount: 200 less 20 and 10 is 170.
        QCOMPARE(r.Query1->value(QStringLiteral("MUSTERI_TUTAR")).toDouble(), 170.0);
        TFormRaporBelgeForm a;
        a.btnList->click();
        QCOMPARE(a.Query1->recordCount() >= 1, true);
        // The report keeps the question text as stored, placeholder included; only the printout
        // puts the age in.
        QVERIFY(a.Query1->locate(QStringLiteral("BEL_ID;BS_SORU_TEXT"), QVariantList{9101, QStringLiteral("Araç #ARAC_YAS# yaşında: triger kayışı kontrolü")}));
        // The group name comes from the parent question: 9103 points to 9101, whose text is
        // "MOTOR".
        QCOMPARE(a.Query1->value(QStringLiteral("ANA_GRUP")).toString(), QStringLiteral("MOTOR"));
    }

    // The printouts of types 2, 4, 5 and 7 read back from PDF.
    void printouts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        // The stored question holds the placeholder, and the form's vehicle age is 7, so this text
        // appears only if the printout has replaced it.
        QTest::newRow("type 2") << 2 << 9101 << "OTOBÜS 1000 KM BAKIM KONTROL FORMU" << "Araç 7 yaşında";
        QTest::newRow("type 4") << 4 << 9104 << "GEÇİCİ ARAÇ TALEP FORMU" << "MOTOR-1";
        QTest::newRow("type 5") << 5 << 9102 << "İSKONTO TALEP FORMU" << "TAMPON-1";
        QTest::newRow("type 7") << 7 << 9105 << "İSKONTO TALEP FORMU" << "FILTRE-1";
    }
    void printouts()
    {
        QFETCH(int, type);
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(QString, content);
        ScriptedUiScope ui;
        TFormBelgeForm f(type, id);
        // The file is named by type alone, which keeps the rows apart as long as no two of them
        // share a type.
        const QString file = tmp.filePath(QStringLiteral("form%1.pdf").arg(type));
        const QString text = PdfText(f.printDocument(), file);
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY2(text.contains(content), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("#ARAC_YAS#")));
        // Turns the first page of the same PDF into a small picture for viewing. The outcome of
        // the tool is not checked, so a machine without pdftoppm does not fail the test.
        if (ScreenshotsWanted()) {
            QProcess p;
            p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                                                 QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), file,
                                                 qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + QStringLiteral("/print_type%1").arg(type)});
            p.waitForFinished(30000);
        }
        // Printing goes through the preview.
        ui->onDialog(QStringLiteral("PrintPreview"), [](QDialog *) { return int(QDialog::Rejected); });
        // The script for the preview is already waiting and rejects it, so nothing is printed;
        // drained then proves that the button did open the preview.
        f.btnYazdir->click();
        QVERIFY(ui->drained());
    }
};

VELMORA_TEST_MAIN(TstDocumentForms)
#include "tst_document_forms.moc"
