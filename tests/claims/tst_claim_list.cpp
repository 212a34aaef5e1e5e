// The warranty claim list: every filter over a small fixture of one test dealer, the user's
// claim group, bound search values, the overdue question and the bulk reject that leaves a
// claim alone whose state changed after the list was read.
#include "claims/claim_list.h"
#include "claims/claims_services.h"
#include "core/db/dataset.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_model.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "core/settings/settings_store.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using namespace WorkshopFixture;

namespace {

// Drives the warranty claim list dialog from a script and compares the claims it lists with five
// known rows. Those rows are written afresh before each test, so a test may change them freely. A
// test sets the user's rights first, because the dialog is opened under them, then hands its steps
// to a helper that runs them while the dialog is up. The listed claims come back as a string of
// last digits, so "125" means claims 1, 2 and 5 in that order.
const QString kDealer = QStringLiteral("TSTC000001");

// Claims 1..5 of the test dealer (numbers 980000000N):
//   1 W report, not checked, state 0, automotive, plate "34 CL 01"
//   2 E approval, approved 20 days ago, state 4, automotive, statement 77   (overdue)
//   3 W report, correction asked 10 days ago, state 95, bus                   (overdue)
//   4 U report, checked, state 12, no model, bulletin 5
//   5 P approval, approved 2 days ago, state 11, automotive, turned into report (2), a zero net line,
//     a part of a technical bulletin package (claim 1's part is in a dealer package)
void loadClaims()
{
    // The reply dates of claims 2, 3 and 5 are counted back from the database clock, so what is
    // overdue stays the same whatever day the test runs. The model rows have their organisation
    // set again if they already exist, since the organisation filter depends on it. TSTNOMODEL is
    // given no model row here, and that is what makes claim 4's organisation unknown.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM CLAIMI WHERE CI_BAYI = 'TSTC000001';
DELETE FROM CLAIMM WHERE CL_BAYI = 'TSTC000001';
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP) VALUES ('TSTC000001', 'TEST GARANTİ SERVİS', 'TEST GRN', 'İZMİR', 3)
ON CONFLICT (SER_KOD) DO NOTHING;
INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, ORG_TIP) VALUES ('TSTMOD1', 'Test oto', 'TOTO', 1), ('TSTMOD2', 'Test otobüs', 'TBUS', 2)
ON CONFLICT (ARC_MODEL_KODU) DO UPDATE SET ORG_TIP = EXCLUDED.ORG_TIP;
INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_GARTIP, CL_MER_ONAY, CL_DURUM, CL_DONUSTRH, CL_STATU, CL_ARACTIP, CL_PLAKA,
                    CL_SASE, CL_MOTOR, CL_ISEMRI, CL_GONTRH, CL_EXNO, CL_BULTENNO, CL_ONAYRAP, CL_TAMIRTRH) VALUES
 ('TSTC000001', 9800000001, 'W', 'T', NULL, NULL, 0, 'TSTMOD1', '34 CL 01', 'TSTCL000000000001', 'M1', 'IE1', TIMESTAMP '2026-03-10 15:00', NULL, NULL, 1, TIMESTAMP '2026-03-01'),
 ('TSTC000001', 9800000002, 'E', 'O', 'O', CAST(clock_timestamp() AS timestamp) - interval '20 days', 4, 'TSTMOD1', '35 CL 02', 'TSTCL000000000002', 'M2', 'IE2', TIMESTAMP '2026-03-11 09:00', 77, NULL, 1, TIMESTAMP '2026-03-01'),
 ('TSTC000001', 9800000003, 'W', 'T', 'D', CAST(clock_timestamp() AS timestamp) - interval '10 days', 95, 'TSTMOD2', '16 CL 03', 'TSTCL000000000003', 'M3', 'IE3', TIMESTAMP '2026-03-12 23:59:59', NULL, NULL, 1, TIMESTAMP '2026-03-01'),
 ('TSTC000001', 9800000004, 'U', 'T', 'B', NULL, 12, 'TSTNOMODEL', '34 CL 04', 'TSTCL000000000004', 'M4', 'IE4', TIMESTAMP '2026-03-13 00:00', NULL, 5, 1, TIMESTAMP '2026-03-01'),
 ('TSTC000001', 9800000005, 'P', 'O', 'O', CAST(clock_timestamp() AS timestamp) - interval '2 days', 11, 'TSTMOD1', '34 CL 05', 'TSTCL000000000005', 'M5', 'IE5', TIMESTAMP '2026-03-14 10:00', NULL, NULL, 2, TIMESTAMP '2026-03-01');
INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_GUNTUTAR, CI_BODE) VALUES
 ('TSTC000001', 9800000005, 1, 2, 1, 'P-TST-9', 'Parça', 0, 1),
 ('TSTC000001', 9800000001, 1, 2, 1, 'P-TST-1', 'Parça', 100, 1);
DELETE FROM IPARCAYR WHERE IPNO IN (98001, 98002);
INSERT INTO IPARCAYR (IPNO, STOK_KOD_NO, MERBAY) VALUES (98001, 'P-TST-9', 'T'), (98002, 'P-TST-1', 'B');
)SQL"));
}

// The default group "*" puts no limit on claim types; a group such as "WE" allows the types W and
// E. The rights are stored last because StoreTestRights takes the record these lines fill.
void setClaimUser(const QString &right, int org, const QString &group = QStringLiteral("*"))
{
    CurrentUser.login = QStringLiteral("merkez.kullanici");
    CurrentUser.claim = right;
    CurrentUser.org_tip = qint16(org);
    CurrentUser.claim_grp = group;
    StoreTestRights(CurrentUser);
}

// The handler has to be registered before the list is opened, because it stands in for the user
// while the dialog runs. It returns Rejected, so the dialog ends as if cancelled. The flag catches
// a dialog that never appeared or was of another class; without it the checks inside the steps
// would be skipped unnoticed. A failed check inside the steps returns from that lambda only, so
// the test's statements after this call still run.
void withList(ScriptedUi &ui, const std::function<void(TFormClaimPalxBr *)> &drive, const QString &type = {})
{
    bool ran = false;
    ui.onDialog(QStringLiteral("FormClaimPalxBr"), [&](QDialog *d) {
        if (auto *f = qobject_cast<TFormClaimPalxBr *>(d)) {
            d->show();
            drive(f);
            ran = true;
        }
        return int(QDialog::Rejected);
    });
    ShowWarrantyClaimList(0, type);
    QVERIFY(ran);
}

// Listed claims as their last digit, in list order.
QString listed(Dataset *d)
{
    // A data set that is not open gives "closed", so it can't be mistaken for an open list without
    // rows, which gives an empty string. The number goes through a 64-bit integer since 9800000003
    // does not fit 32 bits; its remainder by 10 is 3.
    QString out;
    if (!d->isActive()) return QStringLiteral("closed");
    for (int r = 0; r < d->recordCount(); ++r)
        out += QString::number(qint64(d->rowValue(r, QStringLiteral("CL_CLAIMNO")).toDouble()) % 10);
    return out;
}

// Puts every filter on "all" and the dealer on the test dealer.
void neutral(TFormClaimPalxBr *f)
{
    // The form's own reset comes first and the settings below then override what it leaves.
    // Organisation 1, automotive, stays selected, so without a further choice the list holds
    // claims 1, 2 and 5. Nothing is queried here; the caller still has to run the filter.
    f->clearFilter();
    f->edServis->setText(kDealer);
    for (QComboBox *c : {f->cbBayiDurum, f->cbSapDurum, f->cbTalepTipi, f->cbEkstre, f->cbUzatGr})
        c->setCurrentText(QStringLiteral("Tümü"));
    for (QCheckBox *c : {f->chOrgBelirsiz, f->chNetSifir, f->chOnaydanRap, f->chTeknikBulten}) c->setChecked(false);
    f->cbOrg->setCurrentIndex(f->cbOrg->findData(1));
    f->cbAlan->setCurrentText(QStringLiteral("Talep No"));
}

} // namespace

class TstClaimList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The data module is started once for all tests and destroyed after the last; only the claims
    // are renewed between them.
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    void init()
    {
        loadClaims();
        // The neighbour services are global, so they are put back to their default before each
        // test.
        Neighbours() = NeighbourServices();
    }

    // The control is the object name of a combo or check box, the caption of a search field, or
    // "gelis" for the arrival dates. A "+bus" or "+unknown" ending changes the organisation first,
    // because claims 3 and 4 are outside the automotive default. An empty expected text means that
    // no claim is listed.
    void filters_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing: automotive") << "" << "" << "125";
        QTest::newRow("organisation bus") << "cbOrg" << "2" << "3";
        QTest::newRow("organisation unknown") << "chOrgBelirsiz" << "1" << "4";
        QTest::newRow("not checked") << "cbBayiDurum" << "Kontrol Edilmedi" << "1";
        QTest::newRow("approved") << "cbBayiDurum" << "Onaylandı" << "25";
        // Claim 5 is approved too but only 2 days old, and claim 3 is overdue but a bus, which
        // leaves claim 2 with its 20 days.
        QTest::newRow("overdue, automotive") << "cbBayiDurum" << "Süreyi Aşanlar" << "2";
        QTest::newRow("state error 90-99, bus") << "cbSapDurum+bus" << "Hata" << "3";
        QTest::newRow("state sent") << "cbSapDurum" << "Gönderildi" << "5";
        QTest::newRow("approval requests") << "cbTalepTipi" << "Onay" << "25";
        QTest::newRow("reports") << "cbTalepTipi" << "Rapor" << "1";
        QTest::newRow("statement present") << "cbEkstre" << "Var" << "2";
        QTest::newRow("statement absent") << "cbEkstre" << "Yok" << "15";
        QTest::newRow("extended warranty, unknown org") << "cbUzatGr+unknown" << "Evet" << "4";
        QTest::newRow("not extended") << "cbUzatGr" << "Hayır" << "125";
        // Claim 5 has a line with amount 0; claim 1's only line has 100 and stays out.
        QTest::newRow("zero net line") << "chNetSifir" << "1" << "5";
        QTest::newRow("report from approval") << "chOnaydanRap" << "1" << "5";
        // Both claims have a part that belongs to a package; only the package marked "T" counts,
        // so claim 1, whose package is marked "B", is not listed.
        QTest::newRow("technical bulletin part") << "chTeknikBulten" << "1" << "5";
        QTest::newRow("claim number") << "Talep No" << "9800000002" << "2";
        QTest::newRow("plate pattern") << "Plaka" << "34 CL%" << "15";
        // Without a percent sign the text must equal the whole plate, so "34 CL" finds nothing
        // although two automotive plates begin with it.
        QTest::newRow("plate without pattern is exact") << "Plaka" << "34 CL" << "";
        QTest::newRow("chassis") << "Şase No" << "%0005" << "5";
        // The underscore stands for exactly one character, so P-TST-1 and P-TST-9 both match.
        QTest::newRow("line code") << "Kalem Kodu" << "P-TST-_" << "15";
        QTest::newRow("statement number") << "Ekstre No" << "77" << "2";
        QTest::newRow("bulletin, unknown org") << "Servis Bülteni+unknown" << "5" << "4";
        QTest::newRow("work order") << "İş Emri No" << "IE5" << "5";
        // The quotes are part of the plate searched for and no plate has that text, so the list is
        // empty. Had the text become part of the condition, it would have matched every row.
        QTest::newRow("injection-shaped text") << "Plaka" << "x' OR '1'='1" << "";
        // Claim 3 arrived at 23:59:59 on the last day of the range, so an upper limit at that
        // day's midnight would lose it.
        QTest::newRow("arrival range, whole last day") << "gelis+bus" << "2026-03-11|2026-03-12" << "3";
    }
    void filters()
    {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        setClaimUser(QStringLiteral("O"), 3);
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormClaimPalxBr *f) {
            neutral(f);
            QString c = control;
            // The ending is cut off, 4 characters for "+bus" and 8 for "+unknown", before the name
            // is used to look up a widget; otherwise no widget would be found and the name would
            // be taken for a search field.
            if (c.endsWith(QLatin1String("+bus"))) {
                f->cbOrg->setCurrentIndex(f->cbOrg->findData(2));
                c.chop(4);
            }
            if (c.endsWith(QLatin1String("+unknown"))) {
                f->chOrgBelirsiz->setChecked(true);
                c.chop(8);
            }
            if (c == QLatin1String("cbOrg")) f->cbOrg->setCurrentIndex(f->cbOrg->findData(value.toInt()));
            else if (c == QLatin1String("gelis")) {
                f->deGelis1->setDate(QDate::fromString(value.section(u'|', 0, 0), Qt::ISODate));
                f->deGelis2->setDate(QDate::fromString(value.section(u'|', 1, 1), Qt::ISODate));
            } else if (auto *box = f->findChild<QComboBox *>(c)) box->setCurrentText(value);
            else if (auto *check = f->findChild<QCheckBox *>(c)) check->setChecked(true);
            else if (!c.isEmpty()) {
                // Reached only when the name is neither a combo box nor a check box: it is then
                // the caption of a search field, and the value is typed into the search box.
                f->cbAlan->setCurrentText(c);
                f->edAranan->setText(value);
            }
            QVERIFY(f->filter());
            QCOMPARE(listed(f->TableBr), expected);
        });
        // Whatever was searched for, all five claims must still be in the table.
        QCOMPARE(WorkshopFixture::count(QStringLiteral("SELECT COUNT(*) FROM CLAIMM WHERE CL_BAYI = 'TSTC000001'")), 5);
    }

    // The coded columns by the list's captions: the ERP state (a state outside the list by
    // its number), the transmission state (empty reads "İletilmedi"), the dealer's last state.
    // "Görünümü Sakla" keeps the column layout for the next list.
    void captionsAndSavedLayout()
    {
        // Claims 1 and 2 have states the list has a caption for, 92 and 4, and claim 5 gets 3,
        // which it has none for. The empty transmission state of claim 1 is set on purpose, since
        // it has a caption of its own.
        upload().execScript(QStringLiteral(R"SQL(
UPDATE CLAIMM SET CL_STATU = 92, CL_SONDURUM = 'G', CL_ILETDRM = NULL WHERE CL_BAYI = 'TSTC000001' AND CL_CLAIMNO = 9800000001;
UPDATE CLAIMM SET CL_ILETDRM = 'D' WHERE CL_BAYI = 'TSTC000001' AND CL_CLAIMNO = 9800000002;
UPDATE CLAIMM SET CL_STATU = 3, CL_ILETDRM = 'G' WHERE CL_BAYI = 'TSTC000001' AND CL_CLAIMNO = 9800000005;
)SQL"));
        setClaimUser(QStringLiteral("O"), 3);
        const QString layoutKey = QStringLiteral("FormClaimPalxBr.dbgridbr");
        // An earlier run may have left a saved layout, so it is emptied before the first list
        // opens and again at the end, where it would otherwise hide the plate column in later
        // lists.
        SetRegistryValue(QStringLiteral("AYARLAR"), QStringLiteral("GRIDS"), layoutKey, StoreDefault, QString());
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormClaimPalxBr *f) {
            neutral(f);
            QVERIFY(f->filter());
            QCOMPARE(listed(f->TableBr), QStringLiteral("125"));
            // Reads the text the grid displays, not the value in the data set, because the
            // captions exist only in the former. The rows are joined with bars.
            auto texts = [f](const char *field) {
                QStringList out;
                const int col = f->dbgridbr->columnIndex(QLatin1String(field));
                for (int r = 0; r < f->TableBr->recordCount(); ++r) out << f->dbgridbr->gridModel()->displayText(r, col);
                return out.join(u'|');
            };
            QCOMPARE(texts("STATU_AD"), QStringLiteral("Bayi Ödeme Gönderilemedi|Sonuçlandı|3"));
            QCOMPARE(texts("CL_ILETDRM"), QStringLiteral("İletilmedi|İletildi|İletilecek"));
            // The two bars at the end are the empty texts of claims 2 and 5, which have no last
            // state.
            QCOMPARE(texts("CL_SONDURUM"), QStringLiteral("Garanti Onayı Bekleniyor||"));
            QCOMPARE(f->dbgridbr->column(QStringLiteral("STATU_AD"))->caption, QStringLiteral("Statü"));
            f->dbgridbr->setColumnVisible(QStringLiteral("CL_PLAKA"), false);
            f->btnGorunum->click();
        });
        // Neither the reset nor the filter is run on this second list: the saved layout has to be
        // in place as soon as it opens. The chassis column is checked as well, so that an empty
        // column list can't pass.
        withList(ui.ui(), [&](TFormClaimPalxBr *f) {
            QVERIFY(!f->dbgridbr->visibleFields().contains(QStringLiteral("CL_PLAKA")));
            QVERIFY(f->dbgridbr->visibleFields().contains(QStringLiteral("CL_SASE")));
        });
        SetRegistryValue(QStringLiteral("AYARLAR"), QStringLiteral("GRIDS"), layoutKey, StoreDefault, QString());
        QCOMPARE(ui->messages.size(), 0);
    }

    // The claim group limits the types; the entry routine's type adds to it.
    void claimGroupAndType()
    {
        setClaimUser(QStringLiteral("O"), 3, QStringLiteral("WE"));
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormClaimPalxBr *f) {
            // Read before the reset, as the form fills in the group when it opens.
            QCOMPARE(f->edClaimGrp->text(), QStringLiteral("WE"));
            neutral(f);
            QVERIFY(f->filter());
            // Claim 5 drops out because its type P is not in "WE"; claim 3 has type W but is a
            // bus.
            QCOMPARE(listed(f->TableBr), QStringLiteral("12"));
        });
        // The type given at opening narrows the group further: of W and E only E is left, so claim
        // 2 alone remains.
        withList(ui.ui(), [&](TFormClaimPalxBr *f) {
            neutral(f);
            QVERIFY(f->filter());
            QCOMPARE(listed(f->TableBr), QStringLiteral("2"));
        }, QStringLiteral("E"));
    }

    // A non-numeric claim number keeps the list as it was and says why.
    void nonNumericSearch()
    {
        setClaimUser(QStringLiteral("O"), 3);
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormClaimPalxBr *f) {
            neutral(f);
            QVERIFY(f->filter());
            // The reset left the search field on the claim number, which has to be numeric. The
            // filter must return false before it touches the rows, so the three claims listed
            // earlier are still there.
            f->edAranan->setText(QStringLiteral("12a"));
            QVERIFY(!f->filter());
            QVERIFY(ui->shownContaining(QStringLiteral("geçerli bir sayı değil")));
            QCOMPARE(listed(f->TableBr), QStringLiteral("125"));
        });
    }

    void rightsAndRowsOnRefusal()
    {
        setClaimUser(QStringLiteral("H"), 3);
        ScriptedUiScope ui;
        // With the right "H" the call returns -1 and shows a message. No dialog handler is
        // registered, as no dialog is expected.
        QCOMPARE(ShowWarrantyClaimList(0, QString()), -1.0);
        QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
    }

    // Organisation type 2: the question counts only bus claims; Yes lists the overdue ones and
    // the bulk reject rejects those still in the state read, in one run.
    void overdueQuestionAndBulkReject()
    {
        setClaimUser(QStringLiteral("Y"), 2);
        ScriptedUiScope ui;
        // The answers are queued before the list opens, because the first question comes while it
        // is opening. The first Yes lists the overdue claims, the second confirms the bulk reject.
        ui->answer(Answer::Yes);
        ui->answer(Answer::Yes);
        withList(ui.ui(), [&](TFormClaimPalxBr *f) {
            QVERIFY(ui->shown(QStringLiteral("SÜRESİ İÇİNDE DÜZELME YAPILMAMIŞ / RAPORA DÖNÜŞTÜRÜLMEMİŞ TALEPLER MEVCUT!\r\n"
                                             "REDDETMEK İÇİN LİSTELENSİN Mİ?")));
            // Yes to the question has set the filter to the overdue claims. The usual reset is not
            // called in this test, as it would put that filter back to "all".
            QCOMPARE(f->cbBayiDurum->currentText(), QStringLiteral("Süreyi Aşanlar"));
            QCOMPARE(f->cbTalepTipi->currentText(), QStringLiteral("Tümü"));
            QVERIFY(!f->cbOrg->isEnabled());
            f->edServis->setText(kDealer);
            // This user can't change the organisation, so both overdue claims are brought into one
            // list another way: the update below gives them a model without a model row, and the
            // unknown-organisation box then finds them both.
            f->chOrgBelirsiz->setChecked(true);
            upload().exec(QStringLiteral("UPDATE CLAIMM SET CL_ARACTIP = 'TSTNOMODEL' WHERE CL_BAYI = 'TSTC000001' AND CL_CLAIMNO IN (9800000002, 9800000003)"));
            QVERIFY(f->filter());
            QCOMPARE(listed(f->TableBr), QStringLiteral("23"));
            QVERIFY(f->btnReddet->isEnabled());
            // "OnaydanRapor" is a check box, ticked for a claim that came from an approval.
            QVERIFY(f->dbgridbr->treeView()->itemDelegateForColumn(f->dbgridbr->columnIndex(QStringLiteral("ONAYDAN_RAP"))));
            SaveScreenshot(f, QStringLiteral("claim_list_overdue.png"));
            // Claim 3 is corrected by the dealer after the list was read.
            upload().exec(QStringLiteral("UPDATE CLAIMM SET CL_DURUM = 'U' WHERE CL_BAYI = 'TSTC000001' AND CL_CLAIMNO = 9800000003"));
            // Both rows are selected although claim 3 has changed in the database meanwhile; the
            // grid still holds the state it read.
            f->dbgridbr->treeView()->selectAll();
            f->btnReddet->click();
            QVERIFY(ui->shown(QStringLiteral("Seçilen talepler reddedilsin mi?")));
        });
        // Claim 2 was still in the state that was read, so it becomes "R" with the system's note.
        // Joining state and note in SQL also proves that the note was written, since a null note
        // would make the whole value null.
        QCOMPARE(value(QStringLiteral("SELECT CL_DURUM || '/' || CL_DONUSNOT2 FROM CLAIMM WHERE CL_BAYI = 'TSTC000001' AND CL_CLAIMNO = 9800000002")).toString(),
                 QStringLiteral("R/SÜRESİ İÇİNDE RAPORA DÖNÜŞTÜRÜLMEDİĞİNDEN SİSTEM TARAFINDAN REDDEDİLDİ"));
        // Claim 3 keeps the dealer's "U": the reject compares the state in the table with the one
        // in the list before it writes.
        QCOMPARE(value(QStringLiteral("SELECT CL_DURUM FROM CLAIMM WHERE CL_BAYI = 'TSTC000001' AND CL_CLAIMNO = 9800000003")).toString(),
                 QStringLiteral("U"));
    }

    // A reading user gets no question and no reject.
    void readerBulkRejectRefused()
    {
        setClaimUser(QStringLiteral("O"), 1);
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormClaimPalxBr *f) {
            QVERIFY(!ui->shownContaining(QStringLiteral("SÜRESİ İÇİNDE")));
            // The handler is called directly, not by a click, so the right is checked in the
            // handler itself whether or not the button is enabled.
            f->btnReddetClick();
            QVERIFY(ui->shown(QStringLiteral("Yekiniz Yok!")));
        });
    }
};

VELMORA_TEST_MAIN(TstClaimList)
#include "tst_claim_list.moc"
