// Appraisal forms: line amounts on the dealer discount amount, the cost total, the status
// rule (0 and 30 change, others refused), the right letter at the entry, the vehicle check
// and refresh, the one-transaction save, printing only after a save, and the PDF.
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "tests/support/screenshot.h"
#include "tests/support/robot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "workshop/appraisal_forms.h"
#include "workshop/document_forms.h"
#include "workshop/workshop_services.h"

#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace WorkshopFixture;

// Checks inside dialog scripts, which return the dialog's result code.
#define LVERIFY(c) \
    do { \
        if (!QTest::qVerify(static_cast<bool>(c), #c, "", __FILE__, __LINE__)) return int(QDialog::Rejected); \
    } while (false)
// Return a result code on failure, which QCOMPARE cannot do in a function with a return value. The
// Rejected result ends the dialog script at the first mismatch.
#define LCOMPARE(a, b) \
    do { \
        if (!QTest::qCompare(a, b, #a, #b, __FILE__, __LINE__)) return int(QDialog::Rejected); \
    } while (false)


namespace {

// Puts a dataset into edit as an editor's keystroke does: a refusal ends the action quietly.
inline void tryEdit(Dataset *d)
{
    // Only SilentAbort is swallowed; other exceptions still reach the test. A refused dataset
    // simply stays out of edit, so callers that care have to check isEditing() themselves.
    try {
        d->edit();
    } catch (const SilentAbort &) {
    }
}

// Appraisals of dealer TSTAP: 9201 draft (0), 9202 approved (60), 9203 "Düzeltme Yap" (30) on
// an unknown chassis; vehicle TSTAP-SASE with its customer and colour.
void loadAppraisals()
{
    // Lines, headers and the vehicle are deleted and inserted afresh, so changes made by one test
    // do not reach the next. Dealer, model and colour are kept if they exist. The customer's
    // FIRMA_ADI is reset on conflict, and its trailing blank matters: vehicleCheckAndRefresh()
    // expects it in the joined name.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM ARACEKSPERTIZD WHERE BEL_ID BETWEEN 9200 AND 9299;
DELETE FROM ARACEKSPERTIZ WHERE BEL_ID BETWEEN 9200 AND 9299;
DELETE FROM ARAC WHERE SASE_NO = 'TSTAP-SASE';
INSERT INTO SERVISLR (SER_KOD, SER_ADI, ORG_TIP) VALUES ('TSTAP', 'TEST EKSPERTİZ BAYİ', 2) ON CONFLICT (SER_KOD) DO NOTHING;
INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MARKA, MODEL, ORG_TIP) VALUES ('TSTAPM', 'TEST TURİZM 13', 'NORVA', 'TSTANA', 2)
ON CONFLICT (ARC_MODEL_KODU) DO NOTHING;
INSERT INTO RENK (RENK_TIP, MODEL_KOD, ARC_RENK_KODU, ARC_RENK_ADI) VALUES ('A', 'TSTAPM', 'TSTBEYAZ', 'BEYAZ') ON CONFLICT DO NOTHING;
INSERT INTO CARI (CARI_KOD, FIRMA_ADI, FIRMA_ADI2, YETKILI_ADI, YETKILI_SOYAD, TEL1, TEL3, VD, VN)
VALUES ('TSTAPC', 'TUR ', 'TURİZM A.Ş.', 'Ayşe', 'Kaya', '0224 1', '0532 1', 'NİLÜFER', '1234567890')
ON CONFLICT (CARI_KOD) DO UPDATE SET FIRMA_ADI = EXCLUDED.FIRMA_ADI;
INSERT INTO ARAC (SASE_NO, MOTOR_NO, PLAKA, ARC_MODEL_KODU, ARC_RENK_KODU, ARC_MODEL_TRH, GARANTI_BAS, CARI_KOD)
VALUES ('TSTAP-SASE', 'MTR-AP', '16 AP 01', 'TSTAPM', 'TSTBEYAZ', 2015, TIMESTAMP '2015-06-01', 'TSTAPC');
INSERT INTO ARACEKSPERTIZ (BEL_ID, BEL_TIP, BEL_BAYI, BEL_TARIH, BEL_SASE_NO, BEL_MODEL, BEL_MODEL_YIL, BEL_PLAKA, BEL_KM,
                           BEL_TRAFIK_TRH, BEL_CARI_AD, BEL_STATU, DIF_01, MAS_01, MAS_13, MAS_TPL) VALUES
    (9201, 6, 'TSTAP', TIMESTAMP '2026-06-01', 'TSTAP-SASE', 'TSTAPM', 2015, '16 AP 01', 850000, TIMESTAMP '2015-06-01', 'TURİZM', 0, 1, 0, 0, 0),
    (9202, 6, 'TSTAP', TIMESTAMP '2026-06-02', 'TSTAP-SASE', 'TSTAPM', 2015, '16 AP 01', 860000, TIMESTAMP '2015-06-01', 'TURİZM', 60, 0, 0, 0, 0),
    (9203, 6, 'TSTAP', TIMESTAMP '2026-06-03', 'NO-SUCH-BUS', 'TSTAPM', 2015, '16 AP 02', 1, TIMESTAMP '2015-06-01', 'TURİZM', 30, 0, 0, 0, 0);
)SQL"));
}

} // namespace

// The tests share the database rows, the current user and the neighbour services, all of which
// init() sets again before each test. The temporary directory lives as long as the test object and
// holds the PDF of printout().
class TstAppraisalForms : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    // The order counts: the rights letter and the name are set after setUser(), and the RIGHTS
    // update then copies that name to the server, where walk() finds it in the stamp of the saved
    // row. Resetting the neighbour services drops the stock picker an earlier test installed.
    void init()
    {
        loadAppraisals();
        setUser(QStringLiteral("Y"), QStringLiteral("A"), 3);
        CurrentUser.exper = QStringLiteral("Y");
        CurrentUser.name = QStringLiteral("Eksper");
        // the name the server knows the signed-in user by (it keeps the stamp of who saved)
        upload().exec(QStringLiteral("UPDATE RIGHTS SET USER_NAME = :N WHERE LOGIN_NAME = :L"),
                      {{QStringLiteral("N"), CurrentUser.name}, {QStringLiteral("L"), CurrentUser.login}});
        Neighbours() = NeighbourServices();
    }

    // The expected figures agree with this reckoning: 2 × 100 = 200; 10 % of that is 20; 50 % of
    // the 20, not of the 200, is 10. The two rates add up to 60, and the 40 % left of 200 is 80.
    void rules()
    {
        const AppraisalLineAmounts a = AppraisalLineFigures(2, 100, 10, 50);
        QCOMPARE(a.tutar, 20.0);
        QCOMPARE(a.tutar2, 10.0);
        QCOMPARE(a.customerPercent, 60.0);
        QCOMPARE(a.customerAmount, 80.0);
        QCOMPARE(VehicleAge(2026, 2015), 11);
        // A model year of 0 means no year is known and gives age 0, not 2026.
        QCOMPARE(VehicleAge(2026, 0), 0);
    }

    // "H" refuses at the entry; "O" opens read-only; type 0 gives -1.
    void rights()
    {
        ScriptedUiScope ui;
        // Asked while the user still has the full right "Y", so the -1 comes from the type and not
        // from the rights letter.
        QCOMPARE(ShowAppraisalForm(0, 9201), -1);
        CurrentUser.exper = QStringLiteral("H");
        QCOMPARE(ShowAppraisalForm(6, 9201), -1);
        QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
        // Both refusals use the same text, so without this the message of the form would also
        // satisfy the check on the list. The list returns 0 after a normal run as well, see
        // walk(), which leaves the message as the one sign of its refusal.
        ui->clear();
        QCOMPARE(ShowAppraisalFormList(6, 1), 0);
        QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
        CurrentUser.exper = QStringLiteral("O");
        // 9201 is a draft, a status that takes changes, so the read-only state seen here is due to
        // the right "O" alone.
        TFormOBAracEkspertiz f(6, 9201);
        QVERIFY(f.QForm->isReadOnly());
        QVERIFY(!f.btnKaydet->isEnabled());
    }

    // A draft opened with the full right is used, so neither the status lock nor the rights letter
    // can be what keeps the two boxes from being typed into.
    void numberAndDealerNotTyped()
    {
        ScriptedUiScope ui;
        TFormOBAracEkspertiz f(6, 9201);
        WorkshopFixture::expectNumberAndDealerNotTyped(f);
    }

    // Only statuses 0 and 30 change. An approved appraisal opens read-only: a plate typed into
    // it shows the status message and the box keeps what it showed, "Parça Ekle" says the same
    // and picks nothing; a draft takes the plate, and saved it is stored.
    void statusRule_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("editable");
        QTest::newRow("draft") << 9201 << true;
        QTest::newRow("approved") << 9202 << false;
        QTest::newRow("correction") << 9203 << true;
    }
    // One body serves both outcomes: the expectations are derived from "editable", so a locked
    // form has to show the refusal and keep its data exactly where an open one has to accept the
    // input.
    void statusRule()
    {
        QFETCH(int, id);
        QFETCH(bool, editable);
        int picks = 0;
        // Counts the calls and returns an empty item. The count shows whether "Parça Ekle" got as
        // far as the stock choice or was refused before it.
        Neighbours().pickStockItem = [&](int) {
            ++picks;
            return TypeStok();
        };
        ScriptedUiScope ui;
        TFormOBAracEkspertiz f(6, id);
        const QString refusal = QStringLiteral("Bilgileri değiştirmek için statü uygun değil! (Taslak/Düzelt statüsünde olmalı) ");
        Robot r(&f);
        // Taken before typing, because a locked form has to show this same text again afterwards.
        const QString before = r.shown(QStringLiteral("edBEL_PLAKA"));
        QCOMPARE(r.find<QLineEdit>(QStringLiteral("edBEL_PLAKA"))->isReadOnly(), !editable);
        r.enter(QStringLiteral("edBEL_PLAKA"), QStringLiteral("16 XY 99"));
        QCOMPARE(ui->shown(refusal), !editable);
        QCOMPARE(r.shown(QStringLiteral("edBEL_PLAKA")), editable ? QStringLiteral("16 XY 99") : before);
        QCOMPARE(f.QForm->isEditing(), editable);
        QCOMPARE(f.isLocked(), !editable);
        // The button's refusal has the same text as the one for the plate, so the earlier message
        // has to go first.
        ui->clear();
        // The robot clicks as a user does, so the page holding the button has to be in front.
        f.tabs->setCurrentWidget(f.tabParca);
        r.click(QStringLiteral("btnParcaEkle"));
        QCOMPARE(ui->shown(refusal), !editable);
        QCOMPARE(picks, editable ? 1 : 0);
        // Saving is tried on the draft alone; 9203 stands on a chassis that is not in ARAC, and
        // the save checks the vehicle.
        if (id == 9201) {
            r.click(QStringLiteral("btnKaydet"));
            QCOMPARE(Robot::stored(QStringLiteral("SELECT BEL_PLAKA FROM ARACEKSPERTIZ WHERE BEL_ID = 9201")).toString(), QStringLiteral("16 XY 99"));
        }
        // Runs for all three data rows: typing into one appraisal must not reach the stored plate
        // of the approved one.
        QCOMPARE(Robot::stored(QStringLiteral("SELECT BEL_PLAKA FROM ARACEKSPERTIZ WHERE BEL_ID = 9202")).toString(), QStringLiteral("16 AP 01"));
    }

    // An approved appraisal whose status headquarters sends back meanwhile: the next key tells
    // the change and reads the form again, which then takes what is typed.
    void lockedFormFollowsTheStoredStatus()
    {
        ScriptedUiScope ui;
        TFormOBAracEkspertiz f(6, 9202);
        QVERIFY(f.isLocked());
        // Changed behind the open form, which was read with status 60 and is therefore still
        // locked when the key arrives.
        upload().exec(QStringLiteral("UPDATE ARACEKSPERTIZ SET BEL_STATU = 30 WHERE BEL_ID = 9202"));
        Robot r(&f);
        r.clickInto(QStringLiteral("edBEL_PLAKA"));
        // The key is spent on the reload: Delete removes nothing, so the box shows the full stored
        // plate below. Typing takes effect from the next entry on.
        r.key(Qt::Key_Delete);
        QVERIFY(ui->shown(QStringLiteral("Formu statüsü değişmiş. Form yeniden yüklenecek!")));
        QVERIFY(!f.isLocked());
        QCOMPARE(r.shown(QStringLiteral("edBEL_PLAKA")), QStringLiteral("16 AP 01"));
        r.enter(QStringLiteral("edBEL_PLAKA"), QStringLiteral("16 XY 98"));
        QCOMPARE(r.shown(QStringLiteral("edBEL_PLAKA")), QStringLiteral("16 XY 98"));
        QVERIFY(f.QForm->isEditing());
    }

    // A quantity typed into a parts cell whose editor is still open: the close box and
    // "Kapa&t" refuse with the editors' message and keep it; saved, it is stored.
    void openPartsCellAtTheWayOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("close box") << "close box";
        QTest::newRow("Kapat") << "Kapat";
    }
    // Both ways out have to treat an unfinished cell as a pending change. The test runs through
    // refusal, save and a second attempt to leave, which then succeeds.
    void openPartsCellAtTheWayOut()
    {
        QFETCH(QString, way);
        // Inserted before the form is built, so that the form reads the line when it opens.
        upload().exec(QStringLiteral("INSERT INTO ARACEKSPERTIZD (BEL_ID, SIRA_NO, KALEM_TIP, KALEM_KOD, KALEM_AD, KALEM_MIKTAR, KALEM_FIYAT) "
                                     "VALUES (9201, 1, 'P', 'KOMP-1', 'Kompresör', 1, 100)"));
        ScriptedUiScope ui;
        TFormOBAracEkspertiz f(6, 9201);
        Robot r(&f);
        f.tabs->setCurrentWidget(f.tabParca);
        r.typeInCell(QStringLiteral("gridParca"), 0, QStringLiteral("KALEM_MIKTAR"), QStringLiteral("3"));
        // Secures the precondition: if the editor had already closed, the way out would meet an
        // ordinary changed row and the case would not be tested.
        QVERIFY(r.cellEditorOpen(QStringLiteral("gridParca")));
        if (way == QLatin1String("close box")) r.closeBox();
        else r.click(QStringLiteral("btnKapat"));
        QVERIFY(f.isVisible());
        QVERIFY2(ui->shown(QStringLiteral("Kaydı saklayın yada iptal edin!")), qPrintable(ui->texts().join(u'|')));
        // The refused close has already moved the typed 3 from the cell editor into the dataset,
        // where the stored quantity was 1; nothing typed is lost.
        QCOMPARE(f.QParca->value(QStringLiteral("KALEM_MIKTAR")).toDouble(), 3.0);
        r.click(QStringLiteral("btnKaydet"));
        QCOMPARE(Robot::stored(QStringLiteral("SELECT KALEM_MIKTAR FROM ARACEKSPERTIZD WHERE BEL_ID = 9201 AND SIRA_NO = 1")).toDouble(), 3.0);
        // With the changes saved, the same close box that may have refused before now lets the
        // form go.
        r.closeBox();
        QVERIFY(!f.isVisible());
    }

    // The walk: a draft changed (costs, a check item, a parts line) and saved from its list;
    // reopened, everything is stored; an approved appraisal refuses.
    void walk()
    {
        // The picked price of 999 differs on purpose from the 100 entered later, so the amounts
        // checked at the end can only come from the entered price.
        Neighbours().pickStockItem = [](int) {
            TypeStok s;
            s.StokKod = QStringLiteral("KOMP-1");
            s.StokAd = QStringLiteral("Kompresör");
            s.SatFytTL = 999;
            return s;
        };
        ScriptedUiScope ui;
        // The scripts are nested: this one runs inside ShowAppraisalFormList(), and each form
        // script is registered just before the click on btnEdit that opens its form. Capturing by
        // reference works because they all run before the list call returns.
        ui->onDialog(QStringLiteral("FormOBEkspertizFormBr"), [&](QDialog *d) {
            auto *l = qobject_cast<TFormOBEkspertizFormBr *>(d);
            d->show();
            LCOMPARE(l->windowTitle(), QStringLiteral("Otobüs Ekspertiz Formları"));
            // Makes 9201 the current row, which is the one btnEdit opens.
            LVERIFY(l->TableBr->locate(QStringLiteral("BEL_ID"), 9201));
            ui->onDialog(QStringLiteral("FormOBAracEkspertiz"), [&](QDialog *e) {
                auto *f = qobject_cast<TFormOBAracEkspertiz *>(e);
                e->show();
                f->tabs->setCurrentWidget(f->tabKontrol);
                tryEdit(f->QForm);
                f->QForm->setValue(QStringLiteral("MAS_01"), 1000);
                f->QForm->setValue(QStringLiteral("MAS_13"), 500);
                // Sums the cost fields into MAS_TPL: 1000 + 500 = 1500, where the draft started
                // with a total of 0.
                f->recomputeCostTotal();
                LCOMPARE(f->QForm->value(QStringLiteral("MAS_TPL")).toInt(), 1500);
                f->QForm->setValue(QStringLiteral("FRN_02"), 1);
                f->btnParcaEkle->click();
                tryEdit(f->QParca);
                // These inputs give the amounts checked after the walk: 2 × 100 = 200, of which 10
                // % is the 20 in TUTAR, and 50 % of that 20 is the 10 in TUTAR2.
                f->QParca->setValue(QStringLiteral("KALEM_MIKTAR"), 2.0);
                f->QParca->setValue(QStringLiteral("KALEM_FIYAT"), 100.0);
                f->QParca->setValue(QStringLiteral("ISK_ORAN"), 10.0);
                f->QParca->setValue(QStringLiteral("ISK_ORAN2"), 50.0);
                f->QParca->setValue(QStringLiteral("REF_BELGE_NO"), QStringLiteral("BHS"));
                // Posting ends the edit of the line only. The header is still in edit, so the
                // print button below has unsaved changes to refuse.
                f->QParca->post();
                if (ScreenshotsWanted()) SaveScreenshot(e, QStringLiteral("appraisal_form.png"));
                f->btnYazdir->click();
                LVERIFY(ui->shown(QStringLiteral("Sakladıktan sonra yazdırınız!")));
                f->btnKaydet->click();
                LVERIFY(!f->QForm->isEditing());
                f->btnKapat->click();
                return e->result();
            });
            l->btnEdit->click();
            LVERIFY(l->TableBr->locate(QStringLiteral("BEL_ID"), 9202));
            // A second script under the same dialog name, registered after the first has done its
            // work, so that it serves the opening of the approved appraisal.
            ui->onDialog(QStringLiteral("FormOBAracEkspertiz"), [&](QDialog *e) {
                auto *f = qobject_cast<TFormOBAracEkspertiz *>(e);
                e->show();
                Robot r(e);
                // Typed through the robot and not with setValue(), because the refusal has to come
                // from the user's keystroke.
                r.enter(QStringLiteral("edBEL_KM"), QStringLiteral("5"));
                LVERIFY(!f->QForm->isEditing());
                f->btnKapat->click();
                return e->result();
            });
            l->btnEdit->click();
            d->reject();
            return int(QDialog::Rejected);
        });
        QCOMPARE(ShowAppraisalFormList(6, 1), 0);
        // Shows that every scripted dialog really opened. Without it, a form that never appeared
        // would skip the checks inside its script and the test could still pass.
        QVERIFY(ui->drained());
        QVERIFY(ui->shown(QStringLiteral("Bilgileri değiştirmek için statü uygun değil! (Taslak/Düzelt statüsünde olmalı) ")));
        const QVariantList h = SelectRow(QStringLiteral("SELECT MAS_TPL, FRN_02, UPD_USER FROM ARACEKSPERTIZ WHERE BEL_ID = 9201"));
        QCOMPARE(h.value(0).toInt(), 1500);
        QCOMPARE(h.value(1).toInt(), 1);
        // The stamp is login and name joined by a slash; the name is the one init() wrote to
        // RIGHTS.
        QCOMPARE(h.value(2).toString(), QStringLiteral("0000600181/Eksper"));
        const QVariantList line = SelectRow(QStringLiteral("SELECT TUTAR, TUTAR2, GARANTI_TIP, KALEM_FIYAT, REF_BELGE_NO FROM ARACEKSPERTIZD WHERE BEL_ID = 9201"));
        QCOMPARE(line.value(0).toDouble(), 20.0);
        QCOMPARE(line.value(1).toDouble(), 10.0);
        // The script never sets GARANTI_TIP, so the "M" is filled in on the line's way to the
        // table.
        QCOMPARE(line.value(2).toString(), QStringLiteral("M"));
        QCOMPARE(line.value(4).toString(), QStringLiteral("BHS"));
    }

    // A disagreeing vehicle: nothing is saved, the vehicle card opens; a refresh takes the
    // vehicle's data; an unknown chassis is told and changes nothing.
    void vehicleCheckAndRefresh()
    {
        // Done before the form opens, so the form holds OTHER while the vehicle in ARAC has model
        // TSTAPM. That difference is what the save has to notice.
        upload().exec(QStringLiteral("UPDATE ARACEKSPERTIZ SET BEL_MODEL = 'OTHER' WHERE BEL_ID = 9201"));
        ScriptedUiScope ui;
        TFormOBAracEkspertiz f(6, 9201);
        tryEdit(f.QForm);
        f.QForm->setValue(QStringLiteral("BEL_KM"), 1.0);
        // Registered before save(), which opens the vehicle card from within. Rejecting the card
        // leaves the vehicle as it was.
        ui->onDialog(QStringLiteral("FormAracSakla"), [](QDialog *) { return int(QDialog::Rejected); });
        QVERIFY(!f.save());
        QVERIFY(ui->shown(QStringLiteral("Araç bilgileri merkezdeki bilgilerle uyumsuz. Lütfen araç bilgilerini güncelleyiniz!")));
        // The kilometres typed above are 1; the stored 850000 shows that the failed check came
        // before anything was written.
        QCOMPARE(value(QStringLiteral("SELECT BEL_KM FROM ARACEKSPERTIZ WHERE BEL_ID = 9201")).toDouble(), 850000.0);
        QVERIFY(f.refreshVehicleData());
        QCOMPARE(f.QForm->value(QStringLiteral("BEL_MODEL")).toString(), QStringLiteral("TSTAPM"));
        QCOMPARE(f.QForm->value(QStringLiteral("BEL_RENK")).toString(), QStringLiteral("BEYAZ"));
        // Two blanks are right here: one ends the stored FIRMA_ADI "TUR ", the other joins it to
        // FIRMA_ADI2.
        QCOMPARE(f.QForm->value(QStringLiteral("BEL_CARI_AD")).toString(), QStringLiteral("TUR  TURİZM A.Ş."));
        QCOMPARE(f.QForm->value(QStringLiteral("BEL_CARI_IRT")).toString(), QStringLiteral("Ayşe Kaya"));
        // Reckoned from the server's date and the vehicle's model year 2015, so the expectation
        // moves on with the calendar.
        QCOMPARE(f.QForm->value(QStringLiteral("BEL_ARAC_YAS")).toInt(), ServerToday().year() - 2015);
        // The refresh empties the kilometres, so the 1 typed before it is gone and has to be
        // entered anew.
        QVERIFY(f.QForm->field(QStringLiteral("BEL_KM")).isNull());
        // The same save now passes, because the refresh brought the model into line with ARAC.
        QVERIFY(f.save());
        QCOMPARE(value(QStringLiteral("SELECT BEL_MODEL FROM ARACEKSPERTIZ WHERE BEL_ID = 9201")).toString(), QStringLiteral("TSTAPM"));
        f.checkVehicle();
        QVERIFY(ui->shown(QStringLiteral("Araç bilgileri merkezden kontrol edilmiştir.")));

        TFormOBAracEkspertiz g(6, 9203);
        QVERIFY(!g.refreshVehicleData());
        QVERIFY(ui->shown(QStringLiteral("Araç Bulunamadı!")));
        // A refresh that finds no vehicle must not leave the form in edit, or closing it would ask
        // to save a change nobody made.
        QVERIFY(!g.QForm->isEditing());
    }

    // The save is one transaction: a failing line leaves the header as stored.
    void saveIsAtomic()
    {
        ScriptedUiScope ui;
        TFormOBAracEkspertiz f(6, 9201);
        tryEdit(f.QForm);
        // A valid change by itself: it would be stored if the header were written independently of
        // its lines.
        f.QForm->setValue(QStringLiteral("BEL_KM"), 870000.0);
        // The new line takes number 1, which is still free when it is posted. Posting keeps it in
        // the form's dataset; it goes to the table with save(). That gap lets the insert below
        // claim the number first and make the save fail.
        f.QParca->append();
        f.QParca->setValue(QStringLiteral("BEL_ID"), 9201);
        f.QParca->setValue(QStringLiteral("SIRA_NO"), 1);
        f.QParca->setValue(QStringLiteral("KALEM_KOD"), QStringLiteral("ÇAKIŞAN"));
        f.QParca->post();
        // Meanwhile the dealers' transfer brings a line of the same number.
        upload().exec(QStringLiteral("INSERT INTO ARACEKSPERTIZD (BEL_ID, SIRA_NO, KALEM_KOD) VALUES (9201, 1, 'AKTARIM')"));
        QVERIFY(!f.save());
        // The database and the form now differ on purpose: the table is back at 850000, while the
        // form keeps the typed 870000 and its pending state, so the user can try again or cancel.
        QCOMPARE(value(QStringLiteral("SELECT BEL_KM FROM ARACEKSPERTIZ WHERE BEL_ID = 9201")).toDouble(), 850000.0);
        QVERIFY(f.hasPendingChanges());
        QCOMPARE(f.QForm->value(QStringLiteral("BEL_KM")).toDouble(), 870000.0);
        // After the failed save the form has to behave as unsaved on all its ways: closing and
        // printing are refused, and "Vazgeç" alone drops the changes.
        f.btnKapat->click();
        QVERIFY(ui->shown(QStringLiteral("Kaydı saklayın yada iptal edin!")));
        f.btnYazdir->click();
        QVERIFY(ui->shown(QStringLiteral("Sakladıktan sonra yazdırınız!")));
        f.btnVazgec->click();
        QVERIFY(!f.hasPendingChanges());
        // Cancelling brings back the stored value, not the one typed before the failed save.
        QCOMPARE(f.QForm->value(QStringLiteral("BEL_KM")).toDouble(), 850000.0);
    }

    // The printout read back from PDF.
    void printout()
    {
        ScriptedUiScope ui;
        TFormOBAracEkspertiz f(6, 9201);
        const QString file = tmp.filePath(QStringLiteral("appraisal.pdf"));
        // The result is an error text, so empty means the file was written.
        QVERIFY(WritePdf(f.printDocument(), file).isEmpty());
        QProcess p;
        // Needs pdftotext on the path; if it is not there, the text stays empty and the first
        // search below fails. "-layout" keeps words that stand side by side on one line, which the
        // footer check relies on, and the last "-" sends the text to standard output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        p.waitForFinished(30000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &t : {QStringLiteral("DETAY EKSPERTİZ FORMU"), QStringLiteral("2.EL EKSPERTİZ"), QStringLiteral("NORVA"),
                                 QStringLiteral("Form No: 9201"), QStringLiteral("Sızdırmazlık")})
            QVERIFY2(text.contains(t), qPrintable(t));
        // The form number is in the page footer, on the line of the page number.
        const QStringList footer = text.split(u'\n').filter(QStringLiteral("Sayfa 1 /"));
        // The emptiness test comes first because first() must not be called on an empty list. On
        // failure the last 400 characters are shown, where the footer is to be expected.
        QVERIFY2(!footer.isEmpty() && footer.first().contains(QStringLiteral("Form No: 9201")), qPrintable(text.right(400)));
        // Not a check: it renders page 1 at 60 dpi as a picture for viewing, and its outcome is
        // not tested.
        if (ScreenshotsWanted()) {
            QProcess q;
            q.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                                                 QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), file,
                                                 qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + QStringLiteral("/print_appraisal")});
            q.waitForFinished(30000);
        }
        // Registered before the click, since the preview opens from within it. The form has no
        // pending changes here, so printing is not refused, and the drained() check proves that
        // the preview appeared.
        ui->onDialog(QStringLiteral("PrintPreview"), [](QDialog *) { return int(QDialog::Rejected); });
        f.btnYazdir->click();
        QVERIFY(ui->drained());
    }
};

VELMORA_TEST_MAIN(TstAppraisalForms)
#include "tst_appraisal_forms.moc"
