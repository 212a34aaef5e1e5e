// The claim code tables driven through their widgets: captions and labels per type; a new
// code, a changed name, a refused duplicate and a deletion for four types, each new code in
// the data module's lists at once; select mode and its cancel; the digit rule of the
// warehouse types; any error other than a duplicate said as it is.
#include "claims/claim_codes.h"
#include "claims/claims_services.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/data_editors.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// The button's handler runs inside this call, including any dialog it opens, so the scripted
// callbacks and answers have to be queued before the click.
void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
// Feeds the field through key events rather than setText, so the field's own rules for typed
// input, such as its maximum length, stay in play. Existing text is selected first and replaced by
// the first key.
void typeInto(QLineEdit *e, const QString &text)
{
    // Key by key, as typed; Turkish letters too.
    e->selectAll();
    // With empty text the loop below sends nothing, so Backspace is what deletes the selected
    // content.
    if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
    for (const QChar ch : text) {
        // A line edit inserts the event's text, not its key code, so Key_unknown with the
        // character works for letters like "İ" or "ş" that have no simple key of their own.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &press);
    }
}
// Delivers the focus-out event straight to the widget, which runs its exit checks without needing
// an active window. The real keyboard focus does not move.
void leave(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w, &out);
}
// Gives null for a dialog of another class; callers use it only in callbacks scripted for
// "FormFCTSakla".
TFormFCTSakla *editorOf(QDialog *d) { return qobject_cast<TFormFCTSakla *>(d); }

}   // namespace

// The tests work on one data module that initTestCase starts and cleanupTestCase ends. Each drives
// the list (TFormFctBr) and its editor (TFormFCTSakla), which share the list's table, and then
// checks the result in the database through a second connection. Rows and constraints added by a
// test must be removed again, since no per-test reset exists here.
class TstClaimCodes : public QObject {
    Q_OBJECT
    QTemporaryDir m_programDir;
    // Opened with the admin settings, apart from the application settings that DM1Create gets. It
    // verifies what was really stored, prepares rows behind the program's back and alters the
    // table.
    PgConnection admin;

    // Counts the rows of a type and code. Giving a name also compares CC_AD, which tells a changed
    // row from one that merely exists; leaving it out counts by code alone, as the deletion checks
    // need.
    int stored(int type, const QString &code, const QString &name = {})
    {
        return admin
            .exec(QStringLiteral("SELECT count(*) FROM CLKODTIP WHERE CC_TIP = :T AND CC_KOD = :K "
                                 "AND (:N = '' OR CC_AD = :N)"),
                  {{"T", type}, {"K", code}, {"N", name}})
            .value(0, 0)
            .toInt();
    }

private Q_SLOTS:
    // The environment variable, the reset and the global values come before DM1Create, in that
    // order, so the data module starts with exactly these settings. If the last comparison fails,
    // Qt Test runs none of the tests.
    void initTestCase()
    {
        // The folder is a temporary one owned by the test object, so it disappears with that
        // object.
        qputenv("VELMORA_PROGRAM_FOLDER", m_programDir.path().toUtf8());
        const TestDatabase &t = TestDatabase::instance();
        admin.open(t.adminSettings(t.firmSchema()));
        ResetRuntimeState();
        ModuleNumber = 1;
        FirmDatabaseName = QStringLiteral("NORVA2026");
        DbUserName = t.appUser();
        DbPassword = t.appPassword();
        CurrentUser.login = QStringLiteral("can.ozturk");
        CurrentUser.claim = QStringLiteral("Y");
        ScriptedUiScope ui;
        StartupMode = 0;
        QCOMPARE(DM1Create(t.appSettings()), DmResult::Accepted);
    }
    void cleanupTestCase() { DM1Destroy(); }

    void captionsAndLabelsFollowTheType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("listCaption");
        QTest::addColumn<QString>("codeLabel");
        QTest::addColumn<QString>("englishHeading");
        QTest::addColumn<QString>("orgHeading");   // empty: no organisation column
        // The four parts are joined with "/". An organisation label that is not visible counts as
        // empty, so a row without one ends in a slash, as in "Arıza Etkisi/B Kodu/Adı (Eng)/".
        QTest::addColumn<QString>("editorTexts");  // caption / code label / name label / org label
        QTest::addColumn<int>("maxLength");
        QTest::newRow("2") << 2 << "Arıza Etkileri" << "B Kodu" << "Adı (Eng)" << "" << "Arıza Etkisi/B Kodu/Adı (Eng)/" << 2;
        QTest::newRow("7") << 7 << "Ödeme Kodları" << "Ödeme Kodu" << "Adı (Eng)" << "Org"
                           << "Ödeme Kodu/Ödeme/Adı (Eng)/Organizasyon" << 2;
        QTest::newRow("12") << 12 << "Claim Edilecek Yerler" << "Cl.YeriKodu" << "Distribütör Kodu" << "Org"
                            << "Claim Yeri/Üretici Kodu/Dist.Claim Kodu/Organizasyon" << 5;
        QTest::newRow("16") << 16 << "Garanti Judgement Kodları" << "Judgement Kodu" << "Adı (Eng)" << "Statü"
                            << "Judgement Kodu/Tanım/Açıklama/Statü" << 5;
        QTest::newRow("18") << 18 << "Garanti Depo Statü" << "Statü Kodu" << "Adı (Eng)" << ""
                            << "Garanti Depo Statü/Garanti Depo Statü/Açıklama/" << 2;
        QTest::newRow("19") << 19 << "G.Depo İmha Eden" << "Kodu" << "Firması" << "" << "İmha Eden Tanım/İmha Eden Tanım/Firması/" << 2;
        QTest::newRow("20") << 20 << "Yedek Parça Garanti Durum Kodları" << "Kodu" << "Açıklama" << ""
                            << "YP Garanti Durum Kodları/YP Garanti Durum Kodu/Açıklama/" << 2;
        // This type has neither an editor caption nor a code label, so its expected text starts
        // with two slashes.
        QTest::newRow("10 without captions") << 10 << "HASAR KODLARI" << "Kodu" << "Adı (Eng)" << "" << "//Adı (Eng)/" << 5;
    }
    void captionsAndLabelsFollowTheType()
    {
        QFETCH(int, type);
        QFETCH(QString, listCaption);
        QFETCH(QString, codeLabel);
        QFETCH(QString, englishHeading);
        QFETCH(QString, orgHeading);
        QFETCH(QString, editorTexts);
        QFETCH(int, maxLength);
        ScriptedUiScope ui;
        // Mode 0 opens the list for maintenance, where the select button stays hidden; mode 1
        // shows it.
        TFormFctBr list(type, 0);
        list.show();
        QCOMPARE(list.windowTitle(), listCaption);
        QCOMPARE(list.lblKod->text(), codeLabel);
        QCOMPARE(list.dbgrid->column("CC_KOD")->caption, codeLabel);
        QCOMPARE(list.dbgrid->column("CC_ENG")->caption, englishHeading);
        const GridColumn *org = list.dbgrid->column("ORG_TIP");
        // A missing column and a hidden one both count as no organisation column. A failed
        // comparison leaves the method, so the next line can use the pointer whenever a heading is
        // expected.
        QCOMPARE(org && org->visible, !orgHeading.isEmpty());
        if (!orgHeading.isEmpty()) QCOMPARE(org->caption, orgHeading);
        QVERIFY(!list.btnSelect->isVisible());
        // True opens the editor for a new record in the list's own table. The editor is declared
        // after its parent list and so is destroyed first, which keeps the parent from deleting a
        // stack object.
        TFormFCTSakla editor(type, true, list.table(), &list);
        editor.show();
        const QString orgLabel = editor.lblOrg->isVisible() ? editor.lblOrg->text() : QString();
        QCOMPARE(QStringList({editor.windowTitle(), editor.lblKod->text(), editor.lblEng->text(), orgLabel}).join('/'),
                 editorTexts);
        QCOMPARE(editor.edtKod->maxLength(), maxLength);
        editor.reject();
        // Rejecting must also end the edit on the shared table, otherwise the list would be left
        // with a half-entered record.
        QVERIFY(!list.table()->isEditing());
    }

    // New, change, duplicate, delete through the list of each type, as a user does them.
    void codeTableWalk_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lookup");   // the data module's dataset of the type
        QTest::newRow("2 effect") << 2 << "T9" << "QBKod";
        QTest::newRow("12 recipient") << 12 << "77" << "QClYer";
        QTest::newRow("16 judgement") << 16 << "TJ1" << "QClJudgement";
        QTest::newRow("18 warehouse status") << 18 << "42" << "QClDepoStatu";
    }
    // The outer callback plays the whole session while the list is open, and inner callbacks play
    // each editor it opens. Checks inside cannot use QVERIFY, which returns without a value, so
    // they report a step through stop() and the verdict falls after the list closes.
    void codeTableWalk()
    {
        QFETCH(int, type);
        QFETCH(QString, code);
        QFETCH(QString, lookup);
        ScriptedUiScope ui;
        // Fetched once, before the list opens, and used to the end. The steps therefore also prove
        // that this same dataset object is brought up to date, with no new fetch by the caller.
        Dataset *cached = DM1().dataset(lookup);
        QVERIFY(cached);
        // Turns true only after the last step, so a list callback that never ran or stopped early
        // fails the test.
        bool steps = false;
        QString failed;
        const auto stop = [&failed](const char *why) {
            failed = QString::fromUtf8(why);
            return int(QDialog::Rejected);
        };
        ui->onDialog("FormFctBr", [&](QDialog *d) {
            auto *list = static_cast<TFormFctBr *>(d);
            // New: saved, on the list, in the data module's lookup.
            ui->onDialog("FormFCTSakla", [&](QDialog *e) {
                auto *ed = editorOf(e);
                typeInto(ed->edtKod, code);
                leave(ed->edtKod);
                typeInto(ed->edtAd, "Test kodu");
                typeInto(ed->edtEng, "Test code");
                if (ed->cmbOrg->isVisible()) {
                    const int i = ed->cmbOrg->findText(type == 16 ? "Red" : "OB");
                    ed->cmbOrg->setCurrentIndex(i);
                    // setCurrentIndex does not emit activated, which a user's choice would, so the
                    // signal is sent by hand.
                    Q_EMIT ed->cmbOrg->activated(i);
                }
                SaveScreenshot(e, QStringLiteral("claim_code_editor_%1.png").arg(type));
                click(ed->btnSakla);
                return e->result();
            });
            click(list->btnNew);
            // The new code is checked in three places in turn: the database, the data module's
            // lookup and the list's table.
            if (stored(type, code, "Test kodu") != 1) return stop("step 2");
            if (cached->lookup("CC_KOD", code, "CC_AD").toString() != QLatin1String("Test kodu")) return stop("step 3");
            if (!list->table()->locate("CC_KOD", code)) return stop("step 4");
            if (type == 12 || type == 16) {
                const int org = admin.exec(QStringLiteral("SELECT ORG_TIP FROM CLKODTIP WHERE CC_TIP = :T AND CC_KOD = :K"),
                                           {{"T", type}, {"K", code}}).value(0, 0).toInt();
                // The chosen text has to be stored as its number: "Red" gives 9 for type 16 and
                // "OB" gives 2 for type 12.
                if (org != (type == 16 ? 9 : 2)) return stop("step 5");
            }
            SaveScreenshot(d, QStringLiteral("claim_code_list_%1.png").arg(type));

            // Duplicate: the message, the editor stays open, nothing saved; then cancelled.
            bool stayed = false;
            // Queued for the duplicate message, the one message box this block brings up.
            ui->answer(Answer::Cancel);
            ui->onDialog("FormFCTSakla", [&](QDialog *e) {
                auto *ed = editorOf(e);
                typeInto(ed->edtKod, code);
                typeInto(ed->edtAd, "İkinci");
                click(ed->btnSakla);
                // Taken before the cancel click, because that click closes the editor and would
                // hide whether the refused save had left it open with its text and the table in
                // edit.
                stayed = e->isVisible() && e->result() != QDialog::Accepted && ed->edtAd->text() == QStringLiteral("İkinci")
                         && list->table()->isEditing();
                click(ed->btnVazgec);
                return e->result();
            });
            click(list->btnNew);
            if (!stayed || !ui->shown("Aynı Kodlu Kayıt Var.") || stored(type, code, "İkinci") != 0) return stop("step 6");

            // Change: the code is read-only, the name is saved.
            list->table()->locate("CC_KOD", code);
            // Copied out of the callback, since the editor exists only while the click on btnEdit
            // is running.
            bool codeReadOnly = false;
            ui->onDialog("FormFCTSakla", [&](QDialog *e) {
                auto *ed = editorOf(e);
                codeReadOnly = ed->edtKod->isReadOnly();
                typeInto(ed->edtAd, "Değişti");
                click(ed->btnSakla);
                return e->result();
            });
            click(list->btnEdit);
            if (!codeReadOnly || stored(type, code, "Değişti") != 1) return stop("step 7");
            if (cached->lookup("CC_KOD", code, "CC_AD").toString() != QStringLiteral("Değişti")) return stop("step 8");

            // Delete after the question; No keeps the row.
            list->table()->locate("CC_KOD", code);
            ui->answer(Answer::No);
            click(list->btnDelete);
            if (stored(type, code) != 1) return stop("step 9");
            // Finds the row again so that the second delete hits the test code, whichever row is
            // current after the refused one.
            list->table()->locate("CC_KOD", code);
            ui->answer(Answer::Yes);
            click(list->btnDelete);
            if (stored(type, code) != 0 || list->table()->locate("CC_KOD", code)) return stop("step 10");
            if (!cached->lookup("CC_KOD", code, "CC_AD").isNull()) return stop("step 11");
            steps = true;
            click(list->btnClose);
            return d->result();
        });
        TDonPara r;
        ShowClaimCodeTable(type, 0, r);
        QVERIFY2(steps, qPrintable(failed + ": " + ui->texts().join('|')));
        QCOMPARE(ui->questions.count("Kayıt Silinsin mi?"), 2);
        // One duplicate message plus the question asked twice, for No and for Yes, makes 3. Any
        // extra message in the walk breaks this count.
        QCOMPARE(ui->messages.size(), 3);   // the duplicate and the two questions
        // No scripted dialog or answer may be left over; a leftover would mean an expected dialog
        // never appeared.
        QVERIFY(ui->drained());
    }

    void selectModeFillsTheResultAndCancelClearsNames()
    {
        ScriptedUiScope ui;
        TDonPara r;
        // All four fields are filled beforehand, so that the cancel shows which ones it clears and
        // which it leaves.
        r.KodStr = "önceki";
        r.IlkStr = "ad";
        r.SonStr = "eng";
        r.BayiKod = "0000600210";
        ui->onDialog("FormFctBr", [](QDialog *d) {
            auto *list = static_cast<TFormFctBr *>(d);
            if (!list->btnSelect->isVisible()) return int(QDialog::Rejected);
            click(list->btnClose);
            return d->result();
        });
        ShowClaimCodeTable(2, 1, r);
        // Cancel keeps KodStr and BayiKod but empties IlkStr and SonStr; the two empty fields
        // between their separators give the three bars in a row.
        QCOMPARE(r.KodStr + '|' + r.IlkStr + '|' + r.SonStr + '|' + r.BayiKod, QString("önceki|||0000600210"));

        // Typing in the code search moves to the nearest code; Enter on an equal code selects.
        ui->onDialog("FormFctBr", [](QDialog *d) {
            auto *list = static_cast<TFormFctBr *>(d);
            typeInto(list->edtKod, "02");
            QTest::keyClick(list->edtKod, Qt::Key_Return);
            return d->result();
        });
        ShowClaimCodeTable(2, 1, r);
        QCOMPARE(r.KodStr + '|' + r.IlkStr + '|' + r.SonStr, QString("02|Ses yapıyor|Noise"));

        // The name search, case-insensitive by Turkish rules, then "&Seç".
        ui->onDialog("FormFctBr", [](QDialog *d) {
            auto *list = static_cast<TFormFctBr *>(d);
            // By Turkish rules "I" lowers to dotless "ı", so "ÇALIŞ" matches the start of
            // "Çalışmıyor". Ordinary lowering would give "i" and miss it.
            typeInto(list->edtAd, "ÇALIŞ");
            click(list->btnSelect);
            return d->result();
        });
        ShowClaimCodeTable(2, 1, r);
        QCOMPARE(r.KodStr + '|' + r.IlkStr, QString("01|Çalışmıyor"));
        QVERIFY(ui->drained());
        QVERIFY(ui->messages.isEmpty());
    }

    void digitRuleOfTheWarehouseTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("7") << 18 << "7" << true;
        QTest::newRow("12") << 18 << "12" << true;
        // A leading zero is refused like a sign or a letter, although "07" would convert to a
        // number.
        QTest::newRow("07") << 18 << "07" << false;
        QTest::newRow("+7") << 18 << "+7" << false;
        QTest::newRow("A1") << 18 << "A1" << false;
        QTest::newRow("-7") << 19 << "-7" << false;
        QTest::newRow("type 19 9") << 19 << "9" << true;
        // The same "07" passes for type 17, which shows that the rule depends on the type and not
        // on the field.
        QTest::newRow("other types take any code") << 17 << "07" << true;
    }
    void digitRuleOfTheWarehouseTypes()
    {
        QFETCH(int, type);
        QFETCH(QString, code);
        QFETCH(bool, accepted);
        ScriptedUiScope ui;
        TFormFctBr list(type, 0);
        {
            // The inner block destroys this editor before the code below deletes its row and opens
            // another editor on the same table.
            TFormFCTSakla editor(type, true, list.table(), &list);
            editor.show();
            typeInto(editor.edtKod, code);
            leave(editor.edtKod);
            QCOMPARE(ui->shown("Rakam giriniz!"), !accepted);
            // Saving does not store a refused code either.
            typeInto(editor.edtAd, "Kural");
            // Forgets the message from leaving the field, so the next check sees only what saving
            // says.
            ui->clear();
            click(editor.btnSakla);
            QCOMPARE(ui->shown("Rakam giriniz!"), !accepted);
            QCOMPARE(stored(type, code), accepted ? 1 : 0);
            editor.reject();
        }
        // Removes what an accepted case stored, so the code is free for a later run.
        admin.exec(QStringLiteral("DELETE FROM CLKODTIP WHERE CC_TIP = :T AND CC_KOD = :K"), {{"T", type}, {"K", code}});
        // The part below repeats for each of the five type 18 rows and is skipped for types 17 and
        // 19.
        if (type != 18) return;
        // A change never runs the rule: the code field is read-only.
        admin.exec(QStringLiteral("DELETE FROM CLKODTIP WHERE CC_TIP = 18 AND CC_KOD = '05'"));
        // Inserted directly because the editor would refuse "05" as a new code; it stands for a
        // row that already breaks the rule.
        admin.exec(QStringLiteral("INSERT INTO CLKODTIP (CC_TIP, CC_KOD, CC_AD) VALUES (18, '05', 'Eski')"));
        // The row came in over another connection, so the list's table must reload before it can
        // find it.
        list.table()->refresh();
        QVERIFY(list.table()->locate("CC_KOD", "05"));
        ui->clear();
        TFormFCTSakla change(18, false, list.table(), &list);
        QVERIFY(change.edtKod->isReadOnly());
        leave(change.edtKod);
        typeInto(change.edtAd, "Yeni ad");
        click(change.btnSakla);
        QVERIFY(ui->messages.isEmpty());
        QCOMPARE(stored(18, "05", "Yeni ad"), 1);
        admin.exec(QStringLiteral("DELETE FROM CLKODTIP WHERE CC_TIP = 18 AND CC_KOD = '05'"));
    }

    // Only a second code of the type is a duplicate; another failure says what it is, and
    // what was typed stays in the editor.
    void otherErrorsAreNotCalledDuplicates()
    {
        // The check constraint makes the save fail for a reason other than a repeated key.
        admin.execScript(QStringLiteral("ALTER TABLE CLKODTIP ADD CONSTRAINT tst_no_yasak CHECK (CC_AD <> 'YASAK')"));
        // Runs on every way out, including a failed comparison, so the constraint cannot disturb
        // later tests. Being declared before the list and editor, it fires after both are
        // destroyed.
        const auto drop = qScopeGuard([this] {
            admin.execScript(QStringLiteral("ALTER TABLE CLKODTIP DROP CONSTRAINT tst_no_yasak"));
        });
        ScriptedUiScope ui;
        TFormFctBr list(5, 0);
        TFormFCTSakla editor(5, true, list.table(), &list);
        editor.show();
        typeInto(editor.edtKod, "H77");
        typeInto(editor.edtAd, "YASAK");
        click(editor.btnSakla);
        QVERIFY2(!ui->shown("Aynı Kodlu Kayıt Var."), qPrintable(ui->texts().join('|')));
        QCOMPARE(ui->messages.size(), 1);
        QCOMPARE(ui->messages.first().kind, MsgKind::Error);
        QVERIFY(ui->messages.first().text.startsWith("Hata:"));
        // The failed save must leave the record in edit and the typed code in place, so the user
        // can correct the name and try again.
        QVERIFY(list.table()->isEditing());
        QCOMPARE(editor.edtKod->text(), QStringLiteral("H77"));
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        // Empty code: the message, nothing stored.
        ui->clear();
        typeInto(editor.edtKod, "");
        typeInto(editor.edtAd, "Adı var");
        click(editor.btnSakla);
        QVERIFY(ui->shown("Hasar Kodu Bilgisini Vermeden Kayıt Saklanamaz."));
        editor.reject();
        // Neither the save refused by the constraint nor the one without a code may leave a row
        // behind.
        QCOMPARE(stored(5, "H77"), 0);
    }
};

VELMORA_TEST_MAIN(TstClaimCodes)
#include "tst_claim_codes.moc"
