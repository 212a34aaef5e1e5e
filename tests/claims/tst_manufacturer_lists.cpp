// Manufacturer work lists and claim templates through their widgets: a work list created from
// the recipient's new claims, changed, reopened and deleted (claims and campaign rows freed);
// a template created with its lines, reopened, changed and deleted; a read-only user deletes
// nothing, and users without the right do not get in.
#include "claims/claim_templates.h"
#include "claims/claims_services.h"
#include "claims/work_lists.h"
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/ui/data_editors.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace WorkshopFixture;

namespace {

// Built from the source path compiled into the test, so the golden folder beside this source must
// exist at run time. A relative __FILE__ is resolved against the working directory.
const QString kGolden = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/golden/");

// Finds the window by object name among the visible top-level widgets, so a window that is closed
// but not yet deleted counts as gone. That lets the tests use a null result to prove that a window
// did not open or has closed. The cast also gives null when the name matches but the class does
// not, and the search ends at that first match.
template <class T> T *openWindow(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return qobject_cast<T *>(w);
    return nullptr;
}

// Closing a window may only queue its deletion, and processEvents() leaves such deletes pending
// while a test function runs. Sending the deferred deletes here finishes the job before the next
// step looks for windows. The pointer must not be used after this call.
void closeWindow(QWidget *w)
{
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends a real mouse click, which a disabled button ignores. The rights tests therefore call the
// click slot directly when they want to reach the check behind the button.
void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

// CurrentUser is global, so each test sets it before it opens a window. With "Y" these tests
// create, change and delete; with "O" the lists open but the editors do not; with "H" even the
// work list is refused. The login matters as well: templateWalk expects it in INS_USER of the
// saved template.
void claimUser(const QString &right)
{
    CurrentUser.login = QStringLiteral("merkez.kullanici");
    CurrentUser.claim = right;
    CurrentUser.org_tip = 0;
}

}   // namespace

class TstManufacturerLists : public QObject {
    Q_OBJECT

    QVariant value(const QString &sql, const QVariantMap &p = {})
    {
        // Gives the first column of the first row, and an invalid QVariant when the query finds no
        // row. isNull() is true for that too, so deletions are checked with count(*), which
        // returns a row even when nothing matches.
        const PgResult r = upload().exec(sql, p);
        return r.rowCount() ? r.value(0, 0) : QVariant();
    }

    // Editor steps run inside the modal editor; failures are kept for the test to report.
    QStringList problems;
    // QVERIFY and QCOMPARE leave the function with a plain return, which does not compile in a
    // dialog handler that returns int. Handlers record failures here instead, and the test checks
    // the list once the click that opened the dialog has returned.
    void expect(bool ok, const QString &what)
    {
        if (!ok) problems << what;
    }

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    // Runs before each test function, so a test does not depend on what another one changed:
    // workListWalk deletes list 9103 and the way-out test renames the period of 9101. Templates
    // with a TST code are removed lines first, because the lines are found through their header's
    // code.
    void init()
    {
        QFile f(kGolden + QStringLiteral("fixture.sql"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        upload().execScript(QString::fromUtf8(f.readAll()));
        // New claims of recipient 81: one candidate (status 0, no list), one with no status,
        // and one of another recipient.
        upload().execScript(QStringLiteral(
            "INSERT INTO CCLAIMM (CL_BAYI, CL_CLAIMNO, CL_CL_ALICI, CL_CL_STATU, CL_CL_SUBSEQNO, CL_TAMIRTRH) VALUES "
            "('TSTF000001', 7100000021, 81, 0, 'B', TIMESTAMP '2026-04-01'), ('TSTF000001', 7100000022, 81, NULL, NULL, NULL), "
            "('TSTF000001', 7100000023, 82, 0, NULL, NULL);"
            "INSERT INTO CCLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD) VALUES "
            "('TSTF000001', 7100000021, 1, 1, 1, 'L21');"
            "DELETE FROM CLAIMTI WHERE CTI_CT_ID IN (SELECT CT_ID FROM CLAIMT WHERE CT_KOD LIKE 'TST%');"
            "DELETE FROM CLAIMT WHERE CT_KOD LIKE 'TST%';"));
        OpenClaimCodeLists();
        problems.clear();
    }

    void workListWalk()
    {
        // The right has to be set before the list opens. ShowManufacturerWorkLists(0) returns -1
        // at once and leaves its window open, so the test can look it up and click in it.
        claimUser(QStringLiteral("Y"));
        ScriptedUiScope ui;
        QCOMPARE(ShowManufacturerWorkLists(0), -1);
        auto *list = openWindow<TFormClaimUrtExtreBr>("FormClaimUrtExtreBr");
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("Üretici Claim Çalışma Listesi"));
        QVERIFY(list->TableBr->locate(QStringLiteral("EX_NO"), 9101.0));

        // A new claims work list takes the recipient's candidates only.
        double created = -1;
        // The handler is registered before the click on btnNew, because the editor is modal and
        // the click returns only after it has closed. The locals are captured by reference, which
        // works since the handler runs while this function is still active.
        ui->onDialog(QStringLiteral("FormUrtExtreCreate"), [&](QDialog *d) {
            auto *e = qobject_cast<TFormUrtExtreCreate *>(d);
            d->show();
            expect(e->btnListele->isVisible(), QStringLiteral("Listele shown for a new list"));
            expect(e->QExtre->value(QStringLiteral("EX_STATU")).toInt() == 10, QStringLiteral("new status 10"));
            expect(e->QExtre->value(QStringLiteral("EX_TARIH")).toDate() == ServerToday(), QStringLiteral("today"));
            // The recipient is set before Listele is pressed, since it decides which claims are
            // candidates. For 81 only claim 7100000021 qualifies: 7100000022 has no status and
            // 7100000023 belongs to recipient 82, so the count must be 1.
            e->QExtre->setValue(QStringLiteral("EX_YER"), 81);
            e->edDonem->setFocus();
            QTest::keyClicks(e->edDonem, QStringLiteral("TST-YENI"));
            click(e->btnListele);
            expect(e->QClaims->recordCount() == 1, QStringLiteral("one candidate"));
            click(e->btnSakla);
            expect(ui->messages.isEmpty(), ui->texts().join('|'));
            expect(!e->btnListele->isVisible(), QStringLiteral("Listele hidden once saved"));
            // The number is read after the save and carried out of the handler for the database
            // checks. From here on the grid must show the claim now on the list, so the count
            // stays at 1 although its source has changed from candidates to members.
            created = e->exNo();
            expect(e->QClaims->recordCount() == 1, QStringLiteral("the list's claim shown"));
            SaveScreenshot(e, QStringLiteral("work_list_editor.png"));
            return int(QDialog::Rejected);
        });
        click(list->btnNew);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QVERIFY(created > 0);
        QCOMPARE(value(QStringLiteral("SELECT EX_DONEM FROM CCLAIMEXM WHERE EX_NO = :N"), {{"N", created}}).toString().trimmed(),
                 QStringLiteral("TST-YENI"));
        QCOMPARE(value(QStringLiteral("SELECT EX_TIP FROM CCLAIMEXM WHERE EX_NO = :N"), {{"N", created}}).toInt(), 1);
        // All claims of the list are joined into one string, so the comparison fails for a claim
        // too many as well as for a missing one. A wrongly taken 7100000022 would give two numbers
        // with a comma between them.
        QCOMPARE(value(QStringLiteral("SELECT string_agg(CL_CLAIMNO::bigint::text, ',') FROM CCLAIMM WHERE CL_CL_EXNO = :N"),
                       {{"N", created}}).toString(), QStringLiteral("7100000021"));
        // The editor's handler returned Rejected although it had saved, and the new row must be in
        // the list all the same.
        QVERIFY(list->TableBr->locate(QStringLiteral("EX_NO"), created));
        SaveScreenshot(list, QStringLiteral("work_lists.png"));

        // Saving an existing list again takes no new candidates into it.
        upload().exec(QStringLiteral("INSERT INTO CCLAIMM (CL_BAYI, CL_CLAIMNO, CL_CL_ALICI, CL_CL_STATU) VALUES "
                                     "('TSTF000001', 7100000024, 81, 0)"));
        // Registers a new handler for the second opening of the same form. Claim 7100000024, added
        // just before, would qualify as a candidate for recipient 81, so a count of 1 shows that
        // the editor displays only the stored members.
        ui->onDialog(QStringLiteral("FormUrtExtreCreate"), [&](QDialog *d) {
            auto *e = qobject_cast<TFormUrtExtreCreate *>(d);
            d->show();
            expect(!e->btnListele->isVisible(), QStringLiteral("Listele hidden for a saved list"));
            expect(e->QClaims->recordCount() == 1, QStringLiteral("reopened with its claim"));
            // Cleared first, as key clicks insert into the text that is already there and would
            // otherwise leave a mix of TST-YENI and TST-2.
            e->edDonem->clear();
            QTest::keyClicks(e->edDonem, QStringLiteral("TST-2"));
            click(e->btnSakla);
            return int(QDialog::Rejected);
        });
        click(list->btnEdit);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QCOMPARE(value(QStringLiteral("SELECT EX_DONEM FROM CCLAIMEXM WHERE EX_NO = :N"), {{"N", created}}).toString().trimmed(),
                 QStringLiteral("TST-2"));
        QVERIFY(value(QStringLiteral("SELECT CL_CL_EXNO FROM CCLAIMM WHERE CL_CLAIMNO = 7100000024")).isNull());

        // Deleting frees the claims: no list, no sequence number, no line ids; status and
        // sub-sequence stay.
        upload().exec(QStringLiteral("UPDATE CCLAIMM SET CL_CL_STATU = 1, CL_CL_SEQNO = 'A500' WHERE CL_CLAIMNO = 7100000021"));
        upload().exec(QStringLiteral("UPDATE CCLAIMI SET CI_CL_PAGE_ID = 1, CI_CL_LINE_ID = 'LA' WHERE CI_CLAIMNO = 7100000021"));
        QVERIFY(list->TableBr->locate(QStringLiteral("EX_NO"), created));
        // The answer is queued before the click because the question is asked and answered inside
        // it.
        ui->answer(Answer::Yes);
        click(list->btnDelete);
        QVERIFY(ui->shown(QStringLiteral("Kayıt Silinsin mi?")));
        QVERIFY(value(QStringLiteral("SELECT count(*) FROM CCLAIMEXM WHERE EX_NO = :N"), {{"N", created}}).toInt() == 0);
        const PgResult c = upload().exec(QStringLiteral(
            "SELECT CL_CL_EXNO, CL_CL_SEQNO, CL_CL_STATU, CL_CL_SUBSEQNO FROM CCLAIMM WHERE CL_CLAIMNO = 7100000021"));
        QVERIFY(c.isNull(0, 0));
        QVERIFY(c.isNull(0, 1));
        QCOMPARE(c.value(0, 2).toInt(), 1);
        QCOMPARE(c.value(0, 3).toString(), QStringLiteral("B"));
        QVERIFY(value(QStringLiteral("SELECT CI_CL_LINE_ID FROM CCLAIMI WHERE CI_CLAIMNO = 7100000021")).isNull());

        // A campaign list frees its campaign rows, which keep their status.
        QVERIFY(list->TableBr->locate(QStringLiteral("EX_NO"), 9103.0));
        // Sequence number, page and line are given values so that the later count of 0 means
        // something. That count joins the four columns with OR, so a single one left filled on any
        // row of document 9201 would show.
        upload().exec(QStringLiteral("UPDATE KAMPANYA SET CL_CL_SEQ_NO = 'C010', CL_CL_PAGE_ID = 1, CL_CL_LINE_ID = '01' WHERE DOC_NO = 9201"));
        ui->answer(Answer::Yes);
        click(list->btnDelete);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM KAMPANYA WHERE DOC_NO = 9201 AND (CL_CL_EXNO IS NOT NULL OR "
                                      "CL_CL_SEQ_NO IS NOT NULL OR CL_CL_PAGE_ID IS NOT NULL OR CL_CL_LINE_ID IS NOT NULL)")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM KAMPANYA WHERE DOC_NO = 9201 AND CL_CL_STATU = 1")).toInt(), 29);
        closeWindow(list);
    }

    // A file code typed and not saved: Escape asks to save it; "İptal" keeps the editor with
    // it, "Evet" saves it and closes.
    void workListEditorAsksOnTheWayOut()
    {
        claimUser(QStringLiteral("Y"));
        ScriptedUiScope ui;
        bool keptOpen = false, closed = false;
        QString keptShown;
        // The text is typed and left uncommitted in the field, so Escape must notice a change that
        // has not been moved out of the edit yet. One answer is queued before each Escape: the
        // first leaves the dialog visible with TST-BEKLE, the second saves and closes it.
        ui->onDialog(QStringLiteral("FormUrtExtreCreate"), [&](QDialog *d) {
            d->show();
            Robot r(d);
            r.typeInto(QStringLiteral("edDonem"), QStringLiteral("TST-BEKLE"));   // still inside
            ui->answer(Answer::Cancel);
            r.key(Qt::Key_Escape);
            keptOpen = d->isVisible();
            keptShown = r.shown(QStringLiteral("edDonem"));
            ui->answer(Answer::Yes);
            r.key(Qt::Key_Escape);
            closed = !d->isVisible();
            return d->result();
        });
        ShowWorkListEditor(9101);
        QVERIFY(keptOpen);
        QCOMPARE(keptShown, QStringLiteral("TST-BEKLE"));
        QVERIFY(closed);
        // The list holds the same text twice, so the question must come exactly once per Escape
        // and no other question may appear.
        QCOMPARE(ui->questions, QStringList(2, QStringLiteral("Yeni/Değiştirilen kaydı saklamak istiyor musunuz?")));
        QCOMPARE(Robot::stored(QStringLiteral("SELECT EX_DONEM FROM CCLAIMEXM WHERE EX_NO = 9101")).toString().trimmed(),
                 QStringLiteral("TST-BEKLE"));
    }

    void workListRights()
    {
        claimUser(QStringLiteral("O"));
        ScriptedUiScope ui;
        ShowManufacturerWorkLists(0);
        auto *list = openWindow<TFormClaimUrtExtreBr>("FormClaimUrtExtreBr");
        QVERIFY(list);
        QVERIFY(!list->btnDelete->isEnabled());
        QVERIFY(!list->btnNew->isEnabled());
        QVERIFY(list->TableBr->locate(QStringLiteral("EX_NO"), 9101.0));
        // Calls the slot directly, past the disabled button, to show that the delete checks the
        // right itself. List 9101 is made current first, so there is a row it could have deleted,
        // and the count of 1 shows it is still stored.
        list->btnDeleteClick();
        QCOMPARE(ui->lastText(), QStringLiteral("Yetkiniz yok!"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CCLAIMEXM WHERE EX_NO = 9101")).toInt(), 1);
        closeWindow(list);
        // Recorded texts are cleared before each refused call, so comparing the whole list shows
        // that exactly one message came from that call.
        ui->clear();
        QCOMPARE(ShowWorkListEditor(9101), -1);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Yetkiniz yok!")});
        claimUser(QStringLiteral("H"));
        ui->clear();
        QCOMPARE(ShowManufacturerWorkLists(1), -1);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Yetkiniz yok!")});
    }

    void templateWalk()
    {
        claimUser(QStringLiteral("Y"));
        ScriptedUiScope ui;
        QCOMPARE(PickClaimTemplate(0), -1);
        auto *list = openWindow<TFormClaimSablonBr>("FormClaimSablonBr");
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QStringLiteral("Claim Sablonları"));

        click(list->btnNew);
        auto *e = openWindow<TFormClaimSablon>("FormClaimSablon");
        QVERIFY(e);
        e->edKod->setFocus();
        QTest::keyClicks(e->edKod, QStringLiteral("TST-FREN"));
        // The id is known before the template is saved. It is kept here because the queries and
        // locate calls below need it after the editor has closed.
        const int id = e->templateId();
        QVERIFY(id > 0);
        click(e->btnEkle);
        e->QLines->setValue(QStringLiteral("CTI_TIP"), 2);
        e->QLines->setValue(QStringLiteral("CTI_KOD"), QStringLiteral("PRT-1"));
        e->QLines->setValue(QStringLiteral("CTI_SURE"), 1.5);
        e->QLines->setValue(QStringLiteral("CTI_MIKTAR"), 2);
        e->QLines->setValue(QStringLiteral("CTI_ANA"), QStringLiteral("X"));
        click(e->btnEkle);
        e->QLines->setValue(QStringLiteral("CTI_TIP"), 1);
        e->QLines->setValue(QStringLiteral("CTI_KOD"), QStringLiteral("FRT-1"));
        e->QLines->setValue(QStringLiteral("CTI_SURE"), 0.8);
        // Closing with unsaved changes is refused.
        click(e->btnKapat);
        QCOMPARE(ui->lastText(), QStringLiteral("Değişiklikleri saklayın yada iptal edin!"));
        QVERIFY(e->isVisible());
        click(e->btnSakla);
        // Looks for the error prefix instead of an empty text, because the refusal from the close
        // attempt is still among the recorded texts.
        QVERIFY2(!ui->lastText().startsWith(QLatin1String("Hata")), qPrintable(ui->lastText()));
        SaveScreenshot(e, QStringLiteral("claim_template_editor.png"));
        QCOMPARE(value(QStringLiteral("SELECT CT_KOD || '/' || INS_USER FROM CLAIMT WHERE CT_ID = :I"), {{"I", id}}).toString(),
                 QStringLiteral("TST-FREN/merkez.kullanici"));
        const PgResult l = upload().exec(QStringLiteral(
            "SELECT CTI_SIRA, CTI_TIP, CTI_KOD, CTI_SURE FROM CLAIMTI WHERE CTI_CT_ID = :I ORDER BY CTI_SIRA"), {{"I", id}});
        QCOMPARE(l.rowCount(), 2);
        QCOMPARE(l.value(0, 2).toString(), QStringLiteral("PRT-1"));
        QVERIFY(l.isNull(0, 3));   // a part line keeps no time
        QCOMPARE(l.value(1, 0).toInt(), 2);
        QCOMPARE(l.value(1, 3).toDouble(), 0.8);
        click(e->btnKapat);
        // Completes a pending deletion of the editor, so e must not be used until openWindow finds
        // the window opened by the next edit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!openWindow<TFormClaimSablon>("FormClaimSablon"));

        // Reopened from the list, changed and saved.
        list->tablerefresh();
        QVERIFY(list->TableBr->locate(QStringLiteral("CT_ID"), id));
        SaveScreenshot(list, QStringLiteral("claim_templates.png"));
        click(list->btnEdit);
        e = openWindow<TFormClaimSablon>("FormClaimSablon");
        QVERIFY(e);
        QCOMPARE(e->QLines->recordCount(), 2);
        QCOMPARE(e->edKod->text(), QStringLiteral("TST-FREN"));
        e->QLines->first();
        e->QHeader->edit();
        e->QLines->edit();
        e->QLines->setValue(QStringLiteral("CTI_AD"), QStringLiteral("Fren balatası"));
        click(e->btnSakla);
        QCOMPARE(value(QStringLiteral("SELECT CTI_AD FROM CLAIMTI WHERE CTI_CT_ID = :I AND CTI_SIRA = 1"), {{"I", id}}).toString(),
                 QStringLiteral("Fren balatası"));
        click(e->btnKapat);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Deleting a template removes its lines.
        QVERIFY(list->TableBr->locate(QStringLiteral("CT_ID"), id));
        ui->answer(Answer::Yes);
        click(list->btnDelete);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CLAIMT WHERE CT_ID = :I"), {{"I", id}}).toInt(), 0);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CLAIMTI WHERE CTI_CT_ID = :I"), {{"I", id}}).toInt(), 0);
        closeWindow(list);

        // Select mode: closing without a choice gives -1.
        ui->onDialog(QStringLiteral("FormClaimSablonBr"), [](QDialog *) { return int(QDialog::Rejected); });
        QCOMPARE(PickClaimTemplate(1), -1);
    }

    void templateRights()
    {
        // A fixed id lets the test address the template without reading it back. The TST code puts
        // it within reach of the cleanup in init(), and ON CONFLICT lets the insert pass when the
        // row is already there.
        upload().exec(QStringLiteral("INSERT INTO CLAIMT (CT_ID, CT_KOD) VALUES (99001, 'TST-RO') ON CONFLICT DO NOTHING"));
        upload().exec(QStringLiteral("INSERT INTO CLAIMTI (CTI_CT_ID, CTI_SIRA, CTI_TIP, CTI_KOD) VALUES (99001, 1, 1, 'X') ON CONFLICT DO NOTHING"));
        claimUser(QStringLiteral("O"));
        ScriptedUiScope ui;
        PickClaimTemplate(0);
        auto *list = openWindow<TFormClaimSablonBr>("FormClaimSablonBr");
        QVERIFY(list);
        QVERIFY(!list->btnDelete->isEnabled());
        QVERIFY(list->TableBr->locate(QStringLiteral("CT_ID"), 99001));
        list->btnDeleteClick();
        QCOMPARE(ui->lastText(), QStringLiteral("Yetkiniz yok!"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM CLAIMTI WHERE CTI_CT_ID = 99001")).toInt(), 1);
        closeWindow(list);
        ui->clear();
        ShowClaimTemplateEditor(99001);
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Yetkiniz yok!")});
        QVERIFY(!openWindow<TFormClaimSablon>("FormClaimSablon"));
        // The user is global and would otherwise keep the read-only right after this test.
        claimUser(QStringLiteral("Y"));
    }
};

VELMORA_TEST_MAIN(TstManufacturerLists)
#include "tst_manufacturer_lists.moc"
