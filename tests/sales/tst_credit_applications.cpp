// Credit banks, their terms and the application files, walked through their forms: a bank
// and a term added in the grids, the term list's filters, deletions refused while used, the
// read-only lists of a user without the sales write right; an application with two banks and
// a campaign term saved and opened again, a failing bank row leaving the file as it was, a
// cancelled new file, a deleted file taking its bank rows, and the file's documents.
#include "admin/admin_services.h"
#include "admin/documents/doc_br.h"
#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "sales/credit_applications.h"
#include "sales/credit_banks.h"
#include "sales/sales_services.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/widgets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Qt item views place the open in-place editor as a child of their viewport, so testing the parent
// tells the cell editor apart from other line edits the grid may own. With no cell being edited
// the result is null, which the caller has to check before typing.
QLineEdit *creditCellEditor(GridView *g)
{
    for (QLineEdit *e : g->findChildren<QLineEdit *>())
        if (e->isVisibleTo(g) && e->parentWidget() == g->treeView()->viewport()) return e;
    return nullptr;
}

// The ids come out in the dataset's row order, so comparing the list checks sorting as well as
// filtering. An empty dataset gives an empty list.
QList<int> creditIds(Dataset *d, const QString &field)
{
    QList<int> out;
    for (int i = 0; i < d->recordCount(); ++i) out << d->rowValue(i, field).toInt();
    return out;
}

// The tables compared before and after in the tests that must change nothing. NUMARATOR is not
// among them, so a number used up by an abandoned new file would not count as a change.
const QStringList kCreditTables{u"KREDIBANKA"_s, u"KREDIORAN"_s, u"KREDIBASVURU"_s, u"KREDIBASVURUD"_s};

} // namespace

// Each test starts from the rows seeded by init() and works through the real forms. Handlers for
// modal dialogs are registered before the call that opens them, because that call does not return
// until the dialog closes. What was stored is then read back through db with plain SQL,
// independently of the form's own datasets.
class TstCreditApplications : public QObject {
    Q_OBJECT
    SalesMainConnection db;

private Q_SLOTS:
    // Qt Test runs this before each test function, so the tests can change rows, the user and the
    // counter without depending on their order.
    void init()
    {
        CurrentUser = SalesUser();
        // File 500 is open (BANKA_SONUC 0) and names bank 2 itself, and bank 3 with term 5 through
        // its bank row. File 501 is closed (10) and names bank 1 in a row without a term. That
        // leaves bank 4 as the one no file names, and term 5 as the one term in use. The counter
        // stands at 501, so the next new file is 502. Bank rows are deleted ahead of the files and
        // terms they refer to.
        db.execScript(u"DROP TRIGGER IF EXISTS KREDIBASVURUD_FAIL ON KREDIBASVURUD;"
                      "DELETE FROM KREDIBASVURUD; DELETE FROM KREDIBASVURU; DELETE FROM KREDIORAN; DELETE FROM KREDIBANKA;"
                      "DELETE FROM BINDOC WHERE DOC_GRP IN (101, 116);"
                      "INSERT INTO KREDIBANKA VALUES (1, 'Anadolu'), (2, 'Ege'), (3, 'Marmara'), (4, 'Boş Banka');"
                      "INSERT INTO KREDIORAN (ORAN_ID, BANKA_ID, MUS_TIP, DOVIZ, MODEL, VADE, VADE2, FAIZ_ORAN, AKTIF) VALUES"
                      " (1, 1, 0, 'TL', 'OM', 12, 24, 2.49, 1), (2, 2, 9, 'TL', 'HT;OB', 6, 48, 3.1, 1),"
                      " (3, 3, 0, 'TL', 'CITY', 12, 12, 0, 1), (4, 3, 1, 'EUR', 'HT;OM', 24, 36, 1.5, 0),"
                      " (5, 3, 1, 'TL', 'OM', 6, 12, 1.9, 1), (6, 4, 0, 'TL', 'OM', 6, 12, 4.0, 1);"
                      "INSERT INTO KREDIBASVURU (BV_ID, BV_BAYI, MUS_ADI, MUS_BANKA, BANKA_SONUC, TALEP_TUTAR) VALUES"
                      " (500, '0000600210', 'Eski Müşteri', 2, 0, 1000), (501, '0000600210', 'Kapalı Dosya', NULL, 10, 500);"
                      "INSERT INTO KREDIBASVURUD (BV_ID, BV_BANKA, ORAN_ID, BV_SONUC) VALUES (500, 3, 5, 10), (501, 1, NULL, 70);"
                      "DELETE FROM NUMARATOR WHERE KIND = 'KREDIBASVURU';"
                      "INSERT INTO NUMARATOR (KIND, LAST_NO) VALUES ('KREDIBASVURU', 501);"_s);
    }
    // Qt Test calls this after a failed test too, so the failure trigger does not stay on the
    // table and the next test does not inherit a changed CurrentUser.
    void cleanup()
    {
        db.exec(u"DROP TRIGGER IF EXISTS KREDIBASVURUD_FAIL ON KREDIBASVURUD"_s);
        CurrentUser = t_user();
    }

    // A bank typed into the grid gets the next number; a term added for it is active.
    void bankAndTermAdded()
    {
        ScriptedUiScope ui;
        // The handler's return value stands for the dialog's result. Checks inside it use
        // DIALOG_VERIFY because QVERIFY returns without a value, which does not compile in a
        // lambda returning int.
        ui->onDialog(u"FormKrediBankaBr"_s, [](QDialog *d) {
            auto *f = static_cast<TFormKrediBankaBr *>(d);
            QTest::mouseClick(f->btnNew, Qt::LeftButton);
            QLineEdit *e = creditCellEditor(f->dbgridbr);
            DIALOG_VERIFY(e);
            TypeText(e, u"Yeni Katılım Bankası"_s);
            QTest::mouseClick(f->btnSave, Qt::LeftButton);
            DIALOG_VERIFY(f->TableBr->value(u"BANKA_ADI"_s).toString() == u"Yeni Katılım Bankası"_s);   // found again
            SaveScreenshot(d, u"sales_credit_banks.png"_s);
            return int(QDialog::Rejected);
        });
        // The argument 1 is passed here and in the read-only test alike; what differs there is the
        // user's right.
        ShowCreditBanks(1);
        QVERIFY(ui->drained());
        // The seeded banks end at 4, so the new one must be 5. The term list below is opened for
        // that number.
        QCOMPARE(db.exec(u"SELECT BANKA_ID FROM KREDIBANKA WHERE BANKA_ADI = 'Yeni Katılım Bankası'"_s).value(0, 0).toInt(), 5);

        auto *r = new TFormKrediOranBr(5);
        r->setrights(0, QString());
        r->setkeyfield(u"ORAN_ID"_s);
        r->createform(false, false, true, true, true, false);
        QTest::mouseClick(r->btnNew, Qt::LeftButton);
        // Both values are present before anything is entered: the bank comes from the number given
        // to the constructor, the active flag from the new row's defaults.
        QCOMPARE(r->TableBr->value(u"BANKA_ID"_s).toInt(), 5);
        QCOMPARE(r->TableBr->value(u"AKTIF"_s).toInt(), 1);
        r->TableBr->setValue(u"MODEL"_s, u"HT;OB"_s);
        r->TableBr->setValue(u"FAIZ_ORAN"_s, 2.75);
        r->TableBr->setValue(u"VADE"_s, 12);
        QTest::mouseClick(r->btnSave, Qt::LeftButton);
        // The number is read after saving; the seeded terms end at 6, so the new one is 7.
        QCOMPARE(r->TableBr->value(u"ORAN_ID"_s).toInt(), 7);
        SaveScreenshot(r, u"sales_credit_rates.png"_s);
        const PgResult t = db.exec(u"SELECT BANKA_ID, MODEL, FAIZ_ORAN, AKTIF FROM KREDIORAN WHERE ORAN_ID = 7"_s);
        QCOMPARE(t.value(0, 0).toInt(), 5);
        QCOMPARE(t.value(0, 1).toString(), u"HT;OB"_s);
        QCOMPARE(t.value(0, 2).toDouble(), 2.75);
        QCOMPARE(t.value(0, 3).toInt(), 1);
        r->close();
        // "Hafif Ticari+Ticari" is offered as "HT;OB"; a term holding the old "HT;OM" keeps the caption.
        bool offersOld = false, offersNew = false;
        // The flags gather over the whole list, since the order of the choices does not matter.
        // The new entry has to match in value and caption together, while the old value must not
        // turn up at all.
        for (const ValueListItem &i : CreditModelChoices()) {
            offersOld |= i.value.toString() == u"HT;OM"_s;
            offersNew |= i.value.toString() == u"HT;OB"_s && i.caption == u"Hafif Ticari+Ticari"_s;
        }
        QVERIFY(offersNew && !offersOld);
        QCOMPARE(ValueLists::instance().find(u"cxKrediModel"_s)->captionOf(u"HT;OM"_s), u"Hafif Ticari+Ticari"_s);
    }

    // The terms of bank 3 opened for an application: the active ones only; unticking shows
    // the inactive ones only.
    void termListFilters()
    {
        TFormKrediOranBr f(3);
        f.setkeyfield(u"ORAN_ID"_s);
        f.TableBr->open();
        // Bank 3 has terms 3 (VADE 12), 4 (VADE 24, inactive) and 5 (VADE 6). Dropping 4 and
        // sorting by VADE puts 5 before 3.
        QCOMPARE(creditIds(f.TableBr, u"ORAN_ID"_s), QList<int>({5, 3}));   // by term
        // Changing the box reloads the open dataset by itself; no second open() is needed.
        f.cbAktif->setChecked(false);
        QCOMPARE(creditIds(f.TableBr, u"ORAN_ID"_s), QList<int>({4}));
        TFormKrediOranBr all(0);
        all.TableBr->open();
        // Bank 0 stands for all banks. The rows follow the bank number and then VADE: 1, 2, then 5
        // and 3 of bank 3, then 6 of bank 4. Sorting by bank name would have put 6 second, since
        // "Boş Banka" follows "Anadolu".
        QCOMPARE(creditIds(all.TableBr, u"ORAN_ID"_s), QList<int>({1, 2, 5, 3, 6}));
    }

    // Deletions: a term or a bank that an application names stays; an unused bank goes
    // with its terms.
    void deletionsWhileUsed()
    {
        ScriptedUiScope ui;
        auto *r = new TFormKrediOranBr(0);
        r->setkeyfield(u"ORAN_ID"_s);
        r->createform(false, false, true, true, true, false);
        QVERIFY(r->TableBr->locate(u"ORAN_ID"_s, 5));
        // The answer is queued before the click because the question is asked while the click is
        // being handled.
        ui->answer(Answer::Yes);
        QTest::mouseClick(r->btnDelete, Qt::LeftButton);
        QVERIFY(r->TableBr->locate(u"ORAN_ID"_s, 1));
        ui->answer(Answer::Yes);
        QTest::mouseClick(r->btnDelete, Qt::LeftButton);
        r->close();
        // The question comes before the check for use: term 5 gives a question and a refusal, term
        // 1 a question alone.
        QCOMPARE(ui->texts(), QStringList({u"Kayıt Silinsin mi?"_s, u"Bu Kayıt Kullanılmış. Silinemez!"_s, u"Kayıt Silinsin mi?"_s}));
        QCOMPARE(db.exec(u"SELECT string_agg(ORAN_ID::text, ',' ORDER BY ORAN_ID) FROM KREDIORAN"_s).value(0, 0).toString(),
                 u"2,3,4,5,6"_s);
        // Bank 2 is a customer's bank, bank 3 a bank row's, bank 1 a closed file's bank row.
        for (int bank : {1, 2, 3}) QVERIFY(!TFormKrediBankaBr::deleteBank(bank));
        // No file names bank 4, so it can go, and its term 6 has to go with it.
        QVERIFY(TFormKrediBankaBr::deleteBank(4));
        QCOMPARE(db.exec(u"SELECT count(*) FROM KREDIORAN WHERE BANKA_ID = 4"_s).value(0, 0).toInt(), 0);
        QCOMPARE(db.exec(u"SELECT count(*) FROM KREDIBANKA"_s).value(0, 0).toInt(), 3);
    }

    // A user without the sales write right changes nothing in either list.
    void readRightChangesNothing()
    {
        CurrentUser = SalesUser(u"O"_s);
        // This snapshot is taken before either form opens, so one comparison at the end covers
        // both the bank list and the application editor.
        const QString before = TablesContent(db, kCreditTables);
        ScriptedUiScope ui;
        ui->onDialog(u"FormKrediBankaBr"_s, [](QDialog *d) {
            auto *f = static_cast<TFormKrediBankaBr *>(d);
            DIALOG_VERIFY(!f->btnNew->isEnabled() && !f->btnDelete->isEnabled());
            DIALOG_VERIFY(!f->dbgridbr->isEditable());
            // Qt ignores mouse clicks on disabled widgets. The clicks are made all the same, and
            // the table comparison shows that they had no effect.
            QTest::mouseClick(f->btnNew, Qt::LeftButton);
            QTest::mouseClick(f->btnDelete, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        ShowCreditBanks(1);
        ui->onDialog(u"FormKrediBasvuruEdit"_s, [](QDialog *d) {
            auto *f = static_cast<TFormKrediBasvuruEdit *>(d);
            DIALOG_VERIFY(!f->btnBankaEkle->isEnabled());
            QTest::mouseClick(f->btnBankaEkle, Qt::LeftButton);
            Widget<QWidget>(d, u"MUS_ADI"_s)->setFocus();
            QTest::keyClicks(Widget<QWidget>(d, u"MUS_ADI"_s), u"X"_s);
            // Saving is called directly, so the test does not depend on whether the save button is
            // enabled. Its result is not looked at here; the unchanged tables are the proof.
            f->btnSaklaClick();
            return int(QDialog::Rejected);
        });
        QCOMPARE(EditCreditApplication(500), -1);
        QCOMPARE(TablesContent(db, kCreditTables), before);
    }

    // A new application with two banks, one of them filled from a campaign term, saved and
    // opened again; a change of a bank row alone stamps the file.
    void applicationWithTwoBanks()
    {
        ScriptedUiScope ui;
        ui->onDialog(u"FormKrediBasvuruEdit"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormKrediBasvuruEdit *>(d);
            // The number is already assigned when the editor opens, ahead of any save.
            DIALOG_VERIFY(f->currentId == 502);
            QWidget *name = Widget<QWidget>(d, u"MUS_ADI"_s);
            name->setFocus();
            TypeText(name, u"Yeni Filo A.Ş."_s);
            f->QBasvuru->setValue(u"BV_BAYI"_s, u"0000600210"_s);
            f->QBasvuru->setValue(u"BV_PER"_s, u"001"_s);
            // The amount is set before the bank rows are added, because a new row copies it from
            // the file; the second row is checked for this below.
            f->QBasvuru->setValue(u"TALEP_TUTAR"_s, 750000.0);
            // Ticked documents are stored by position between semicolons: items 1 and 4 become
            // ";1;4;".
            f->lbEvrak->item(1)->setCheckState(Qt::Checked);
            f->lbEvrak->item(4)->setCheckState(Qt::Checked);
            QTest::mouseClick(f->btnBankaEkle, Qt::LeftButton);
            f->QBanka->setValue(u"BV_BANKA"_s, 1);
            QTest::mouseClick(f->btnBankaEkle, Qt::LeftButton);
            DIALOG_VERIFY(f->QBanka->value(u"TALEP_TUTAR"_s).toDouble() == 750000.0);
            // The campaign term of the row without a bank: bank 2's term gives the bank.
            ui->onDialog(u"FormKrediOranBr"_s, [](QDialog *p) {
                auto *l = static_cast<TFormKrediOranBr *>(p);
                DIALOG_VERIFY(l->TableBr->locate(u"ORAN_ID"_s, 2));
                QTest::mouseClick(l->btnSelect, Qt::LeftButton);
                // The select button has already closed the list with its own result, so that
                // result is passed on rather than replaced.
                return p->result();
            });
            // The second row is current and still has no bank. Picking term 2 must fill in bank 2,
            // set the campaign flag and bring over the rate of 3.1.
            f->pickCampaignRate(f->QBanka->recNo());
            DIALOG_VERIFY(f->QBanka->value(u"BV_BANKA"_s).toInt() == 2);
            DIALOG_VERIFY(f->QBanka->value(u"KAMPANYA"_s).toInt() == 1);
            DIALOG_VERIFY(f->QBanka->value(u"FIN_ORAN"_s).toDouble() == 3.1);
            DIALOG_VERIFY(f->lblTalepEden->text() == u"Ayşe Yılmaz"_s);
            SaveScreenshot(d, u"sales_credit_application.png"_s);
            DIALOG_VERIFY(f->btnSaklaClick());
            return d->result();
        });
        QCOMPARE(EditCreditApplication(0), 502);
        QVERIFY(ui->drained());
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u" | "_s)));
        PgResult r = db.exec(u"SELECT ISTENEN_EVRAK, BANKA_SONUC, INS_USER, INS_DATE, BV_TRH, UPD_DATE FROM KREDIBASVURU WHERE BV_ID = 502"_s);
        QCOMPARE(r.value(0, 0).toString(), u";1;4;"_s);
        QCOMPARE(r.value(0, 1).toInt(), 0);
        QCOMPARE(r.value(0, 2).toString(), CurrentUser.name);
        // A first save fills the insert stamps and BV_TRH but leaves UPD_DATE null, so the later
        // check of UPD_DATE can tell a real change from the insert.
        QVERIFY(!r.isNull(0, 3) && !r.isNull(0, 4) && r.isNull(0, 5));
        // Ordering by bank fixes the rows for the checks: row 0 is bank 1, entered without a term,
        // and row 1 is bank 2 with the campaign term.
        r = db.exec(u"SELECT BV_BANKA, ORAN_ID, KAMPANYA, KAMP_ORAN, FIN_ORAN, BV_SONUC FROM KREDIBASVURUD WHERE BV_ID = 502 ORDER BY BV_BANKA"_s);
        QCOMPARE(r.rowCount(), 2);
        QCOMPARE(r.value(0, 0).toInt(), 1);
        QVERIFY(r.isNull(0, 1));
        QCOMPARE(r.value(1, 0).toInt(), 2);
        QCOMPARE(r.value(1, 1).toInt(), 2);
        QCOMPARE(r.value(1, 2).toInt(), 1);
        QCOMPARE(r.value(1, 3).toDouble(), 3.1);
        QCOMPARE(r.value(1, 4).toDouble(), 3.1);

        ui->onDialog(u"FormKrediBasvuruEdit"_s, [](QDialog *d) {
            auto *f = static_cast<TFormKrediBasvuruEdit *>(d);
            DIALOG_VERIFY(f->QBanka->recordCount() == 2);
            DIALOG_VERIFY(f->lbEvrak->item(4)->checkState() == Qt::Checked && f->lbEvrak->item(0)->checkState() == Qt::Unchecked);
            // The first row is bank 1, the one the query below joins on. No field of the file
            // itself is touched, so its UPD_DATE can come from the bank row's change alone.
            f->QBanka->first();
            f->QBanka->edit();
            f->QBanka->setValue(u"BV_NOTLAR"_s, u"Evrak tamam"_s);
            DIALOG_VERIFY(f->btnSaklaClick());
            return d->result();
        });
        QCOMPARE(EditCreditApplication(502), 502);
        r = db.exec(u"SELECT K.UPD_DATE, K.UPD_USER, D.UPD_DATE FROM KREDIBASVURU K JOIN KREDIBASVURUD D ON D.BV_ID = K.BV_ID"
                    " AND D.BV_BANKA = 1 WHERE K.BV_ID = 502"_s);
        QVERIFY(!r.isNull(0, 0) && !r.isNull(0, 2));
        QCOMPARE(r.value(0, 1).toString(), CurrentUser.name);
    }

    // A bank row that cannot be written leaves the file and its rows as they were, and the
    // editor open with what was typed; a new file left with "İptal" leaves nothing.
    void failingBankRowChangesNothing()
    {
        // The trigger rejects just the rows whose note is 'HATA', so the statement for the file
        // itself can still succeed. The name is changed along with the bank row so that the
        // comparison would expose a file saved without its rows.
        db.execScript(u"CREATE OR REPLACE FUNCTION KREDIBASVURUD_FAIL_F() RETURNS trigger LANGUAGE plpgsql AS $$"
                      " BEGIN IF NEW.BV_NOTLAR = 'HATA' THEN RAISE EXCEPTION 'banka satırı yazılamadı'; END IF; RETURN NEW; END $$;"
                      "CREATE TRIGGER KREDIBASVURUD_FAIL BEFORE INSERT OR UPDATE ON KREDIBASVURUD FOR EACH ROW"
                      " EXECUTE FUNCTION KREDIBASVURUD_FAIL_F();"_s);
        const QString before = TablesContent(db, kCreditTables);
        ScriptedUiScope ui;
        ui->onDialog(u"FormKrediBasvuruEdit"_s, [](QDialog *d) {
            auto *f = static_cast<TFormKrediBasvuruEdit *>(d);
            QWidget *name = Widget<QWidget>(d, u"MUS_ADI"_s);
            name->setFocus();
            TypeText(name, u" Yeni"_s);
            QTest::mouseClick(f->btnBankaEkle, Qt::LeftButton);
            f->QBanka->setValue(u"BV_BANKA"_s, 1);
            f->QBanka->setValue(u"BV_NOTLAR"_s, u"HATA"_s);
            // A failed save returns false and must keep both edits in memory: the longer name, and
            // two bank rows, the seeded bank 3 and the new bank 1.
            DIALOG_VERIFY(!f->btnSaklaClick());
            DIALOG_VERIFY(f->isVisible());
            DIALOG_VERIFY(f->QBasvuru->value(u"MUS_ADI"_s).toString() == u"Eski Müşteri Yeni"_s);
            DIALOG_VERIFY(f->QBanka->recordCount() == 2);
            f->btnIptalClick();
            return d->result();
        });
        // -1 is the editor's result when it is left without saving, for an existing file as for a
        // new one.
        QCOMPARE(EditCreditApplication(500), -1);
        QVERIFY(ui->shownContaining(u"Hata"_s));
        QCOMPARE(TablesContent(db, kCreditTables), before);

        ui->onDialog(u"FormKrediBasvuruEdit"_s, [](QDialog *d) {
            auto *f = static_cast<TFormKrediBasvuruEdit *>(d);
            QWidget *name = Widget<QWidget>(d, u"MUS_ADI"_s);
            name->setFocus();
            TypeText(name, u"Vazgeçilen"_s);
            f->btnIptalClick();
            return d->result();
        });
        QCOMPARE(EditCreditApplication(0), -1);
        QCOMPARE(TablesContent(db, kCreditTables), before);
    }

    // Deleting a file from the list removes its bank rows with it.
    void deletingAFileRemovesItsBankRows()
    {
        ScriptedUiScope ui;
        auto *f = new TFormKrediBasvuruBr;
        f->setkeyfield(u"BV_ID"_s);
        f->createform(false, false, true, true, false, false);
        QCOMPARE(creditIds(f->TableBr, u"BV_ID"_s), QList<int>({500}));   // the open files
        f->cbAcik->setChecked(false);
        // Unticking this box adds the closed files to the open ones, with the highest number
        // first. This differs from the term list, where unticking swaps active for inactive.
        QCOMPARE(creditIds(f->TableBr, u"BV_ID"_s), QList<int>({501, 500}));
        QVERIFY(f->TableBr->locate(u"BV_ID"_s, 501));
        ui->answer(Answer::Yes);
        QTest::mouseClick(f->btnDelete, Qt::LeftButton);
        QCOMPARE(creditIds(f->TableBr, u"BV_ID"_s), QList<int>({500}));
        f->close();
        QCOMPARE(db.exec(u"SELECT count(*) FROM KREDIBASVURUD WHERE BV_ID = 501"_s).value(0, 0).toInt(), 0);
        // The bank row of file 500 must survive, which shows that the deletion was limited to file
        // 501.
        QCOMPARE(db.exec(u"SELECT count(*) FROM KREDIBASVURUD WHERE BV_ID = 500"_s).value(0, 0).toInt(), 1);
    }

    // "Evraklar" opens the documents of module 116 and the file's number; a claim of the same
    // number sees none of them; a user without the sales write right adds nothing.
    void documentsOfTheFile()
    {
        // The second document belongs to file 501 in the same module, so a count of 1 proves the
        // filter by file number as well as by module.
        db.execScript(u"INSERT INTO BINDOC (DOC_DESC, DOC_NAME, DOC_GRP, DOC_BIN, DOC_USER, DOC_REF_ID)"
                      " VALUES ('Proforma', 'proforma.txt', 116, convert_to('x', 'UTF8'), 'test', 500),"
                      " ('Başka dosya', 'baska.txt', 116, convert_to('y', 'UTF8'), 'test', 501);"_s);
        for (const QString &right : {u"Y"_s, u"O"_s}) {
            CurrentUser = SalesUser(right);
            ScriptedUiScope ui;
            // The starting values differ from the expected module and count, so the checks fail if
            // the documents dialog never opens.
            int shown = -1, module = 0;
            bool canAdd = true;
            ui->onDialog(u"FormKrediBasvuruEdit"_s, [&](QDialog *d) {
                auto *f = static_cast<TFormKrediBasvuruEdit *>(d);
                // Registered from inside the editor's handler, since the documents dialog opens on
                // top of the editor while the click is still being handled.
                ui->onDialog(u"FormDocBr"_s, [&](QDialog *doc) {
                    auto *b = static_cast<TFormDocBr *>(doc);
                    module = b->module;
                    shown = b->TableDoc->recordCount();
                    canAdd = b->NavInsert->isEnabled();
                    if (right == u"Y"_s) SaveScreenshot(doc, u"sales_credit_documents.png"_s);
                    return int(QDialog::Rejected);
                });
                QTest::mouseClick(f->btnEvraklar, Qt::LeftButton);
                return int(QDialog::Rejected);
            });
            EditCreditApplication(500);
            QCOMPARE(module, 116);
            QCOMPARE(shown, 1);
            QCOMPARE(canAdd, right == u"Y"_s);
        }
        // A claim numbered 500 sees no credit file's documents.
        CurrentUser = SalesUser();
        ScriptedUiScope ui;
        int shown = -1;
        ui->onDialog(u"FormDocBr"_s, [&](QDialog *doc) {
            shown = static_cast<TFormDocBr *>(doc)->TableDoc->recordCount();
            return int(QDialog::Rejected);
        });
        // Same number 500, but module 101: a count of 0 rather than the initial -1 shows that the
        // dialog opened and found nothing.
        ShowDocuments(101, 500, 0, 0);
        QCOMPARE(shown, 0);
    }
};

// The class is declared in a .cpp file, so the moc output included below is needed for its
// Q_OBJECT code to be compiled.
VELMORA_TEST_MAIN(TstCreditApplications)
#include "tst_credit_applications.moc"
