// Dealer visits, weekly visit plans and dealer requests, walked through their forms: a visit
// with three participants cut to two, a failed participant write leaving everything as it was,
// the calendar's filters and deletion; a plan approved and one rejected after the question;
// requests answered, refused without a dealer, and final once answered.
#include "admin/personnel.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/data_editors.h"
#include "sales/dealer_requests.h"
#include "sales/dealer_visits.h"
#include "sales/sales_forms.h"
#include "sales/sales_services.h"
#include "sales/visit_plans.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kDropQuestion = u"Değişiklik/Yeni Kayıt iptal edilsin mi?"_s;

// Sends the text as keystrokes to the focused editor, so that the form enters editing as it does
// for a user. The text goes after what is there: " ek" typed into "Ay sonu" gives "Ay sonu ek". If
// the editor is not found nothing is typed, and the caller's later checks have to show it.
void typeInto(QWidget *form, const QString &editor, const QString &text)
{
    QWidget *w = Widget(form, editor);
    if (!w) return;
    w->setFocus();
    TypeText(w, text);
}

// The argument is a table name with an optional WHERE part and goes into the statement as it
// stands: "TALEP" counts the whole table, "ZIYARETP WHERE VIZ_ID = 74" one visit's participants.
int visitCount(PgConnection &db, const QString &where)
{
    return db.exec(u"SELECT count(*) FROM "_s + where).value(0, 0).toInt();
}

} // namespace

// The tests open a form on seeded rows, press its buttons and then read the tables with separate
// SQL, so they see what was stored and not just what the form holds. Forms made with new may
// delete themselves on closing; a QPointer turns null in that case, so "closed" is checked as
// either gone or not visible. Messages and questions are answered and recorded by the
// ScriptedUiScope, which must exist before the first one appears.
class TstDealerVisits : public QObject {
    Q_OBJECT
    SalesMainConnection db;

private Q_SLOTS:
    // The dates sit on the edges of March 2026: 70 in the evening of the last day, 71 at midnight
    // as April begins, 72 on the first. 73 lies inside March but has state 100, which marks a
    // deleted visit; it also holds the largest VIZ_ID, so the next number is 74.
    void init()
    {
        CurrentUser = SalesUser();
        // This personnel code is stored as a number with decisions and answers: "2" becomes
        // CEVAP_PERID 2 and REQ_ANS_USR 2.
        CurrentUser.per_kod = u"2"_s;
        // "Y" lets the user decide on visit plans; decisionStoppedOrRefused switches it to "O" to
        // take that away.
        CurrentUser.diger05 = u"Y"_s;
        db.execScript(u"DELETE FROM ZIYARETP; DELETE FROM ZIYARET; DELETE FROM AKTIFZ; DELETE FROM TALEP;"
                      "DROP TRIGGER IF EXISTS ZIYARETP_FAIL ON ZIYARETP;"
                      "INSERT INTO ZIYARET (VIZ_ID, VIZ_DATE, VIS_USR, VIZ_TYPE, VIZ_DEALER, VIZ_AT_DATE, VIZ_TO_WHY, VIZ_STATE) VALUES"
                      " (70, '2026-03-02', 1, 1, '0000600210', '2026-03-31 17:45', 'Ay sonu', 2),"
                      " (71, '2026-03-02', 1, 1, '0000600210', '2026-04-01 00:00', 'Nisan başı', 1),"
                      " (72, '2026-02-02', 1, 1, '0000600301', '2026-03-01 09:00', 'Mart başı', 0),"
                      " (73, '2026-02-02', 1, 1, '0000600301', '2026-03-10 09:00', 'Silinmiş', 100);"_s);
    }
    // Runs after a failed test too. A trigger left behind would make participant writes fail in
    // later tests, and init drops it again in case a run ended before reaching this point.
    void cleanup()
    {
        db.exec(u"DROP TRIGGER IF EXISTS ZIYARETP_FAIL ON ZIYARETP"_s);
        CurrentUser = t_user();
    }

    // A new visit with three participants (one picked from the personnel list), saved, opened
    // again and cut to two with "Ziyaret Edildi ".
    void visitWithParticipants()
    {
        ScriptedUiScope ui;
        auto *f = new TFormZiyaret(0, 1);
        // Watches the form without owning it; after the save the plain pointer may be dangling.
        QPointer<TFormZiyaret> alive = f;
        f->show();
        typeInto(f, u"VIZ_TO_WHY"_s, u"Servis denetimi"_s);
        // Typing alone must have put the dataset into editing; the values set directly below rely
        // on that.
        QVERIFY(f->QViz->isEditing());
        f->QViz->setValue(u"VIZ_DEALER"_s, u"0000600210"_s);
        f->QViz->setValue(u"VIZ_AT_DATE"_s, QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
        f->addParticipant(5);
        f->addParticipant(1);
        // Registered before the click on btnKatEkle, because the picker opens and closes within
        // that click.
        ui->onDialog(u"FormPersonelBr"_s, [](QDialog *d) {
            auto *l = static_cast<THqListBr *>(d);
            DIALOG_VERIFY(l->table().locate(u"PERS_ID"_s, 6));
            l->onSelect();
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(f->btnKatEkle, Qt::LeftButton);
        QCOMPARE(f->lbKatilan->count(), 3);
        SaveScreenshot(f, u"sales_visit_form.png"_s);
        QTest::mouseClick(f->btnKaydet, Qt::LeftButton);
        QApplication::processEvents();
        // Either state counts as closed: the form may be deleted already or merely hidden.
        QVERIFY(!alive || !alive->isVisible());
        // An error on saving would show as a message, and its text is printed if the check fails.
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u" | "_s)));
        const PgResult v = db.exec(u"SELECT VIZ_ID, VIZ_STAFF, VIZ_STATE, VIZ_TYPE, VIZ_UPD_DATE FROM ZIYARET WHERE VIZ_TO_WHY = 'Servis denetimi'"_s);
        QCOMPARE(v.rowCount(), 1);
        const int id = v.value(0, 0).toInt();
        QCOMPARE(id, 74);   // largest + 1
        // VIZ_STAFF repeats the participants as text: one name per line, each ended by CR LF,
        // sorted by name and not in the order they were added. It has to agree with the ZIYARETP
        // rows counted below.
        QCOMPARE(v.value(0, 1).toString(), u"Burak Koç\r\nElif Şahin\r\nZeynep Arslan\r\n"_s);
        QCOMPARE(v.value(0, 2).toInt(), 0);
        QCOMPARE(v.value(0, 3).toInt(), 1);
        // The update date is filled on the first save already, not just on a later change.
        QVERIFY(!v.isNull(0, 4));
        QCOMPARE(visitCount(db, u"ZIYARETP WHERE VIZ_ID = 74"_s), 3);

        // Opened by its number with 0 as the second argument, where the new visit above had 0 and
        // 1. The participants must come back from the database, as this is a different form
        // object.
        auto *g = new TFormZiyaret(id, 0);
        alive = g;
        g->show();
        QCOMPARE(g->lbKatilan->count(), 3);
        QCOMPARE(g->lbKatilan->item(0)->text(), u"Burak Koç"_s);   // by name
        g->removeParticipant(1);
        // This button saves and closes by itself, without "&Kaydet", and sets the state to 2.
        QTest::mouseClick(g->btnZiyaretEdildi, Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(!alive || !alive->isVisible());
        const PgResult w = db.exec(u"SELECT VIZ_STAFF, VIZ_STATE FROM ZIYARET WHERE VIZ_ID = 74"_s);
        // Elif Şahin is gone from the text and one row is gone from ZIYARETP, so a removal reaches
        // both places.
        QCOMPARE(w.value(0, 0).toString(), u"Burak Koç\r\nZeynep Arslan\r\n"_s);
        QCOMPARE(w.value(0, 1).toInt(), 2);
        QCOMPARE(visitCount(db, u"ZIYARETP WHERE VIZ_ID = 74"_s), 2);
    }

    // A visit opened from the calendar shown as a modal list is in front and usable; the
    // personnel picker of "Ekle" belongs to the visit, so that as the picker closes the focus
    // goes back to the visit rather than the list rising over it.
    void visitOverTheModalCalendar()
    {
        ScriptedUiScope ui;
        // Filled by handlers that run inside ShowDealerVisitCalendar and checked once it has
        // returned. They start as false, so a handler that did not run fails the test.
        bool visitInFront = false, pickerOverVisit = false, listOpen = false;
        ui->onDialog(u"FormZiyaretBr"_s, [&](QDialog *d) {
            // The list has to be truly modal here: a modal window blocks input to windows that do
            // not belong to it, and the visit must stay usable all the same.
            ShowModal(d);
            auto *l = static_cast<TFormZiyaretBr *>(d);
            // The change button opens the current row, so the row is chosen first.
            DIALOG_VERIFY(l->QZiyaret->locate(u"VIZ_ID"_s, 71));
            TFormZiyaret *f = OpenOverModalList<TFormZiyaret>(d, u"btnDegistir"_s, visitInFront);
            if (!f) return int(QDialog::Rejected);
            Robot r(f);
            // Opens the personnel picker, handled below, and comes back when it has been rejected.
            // The visit is then left unchanged, so no question is expected.
            r.click(u"btnKatEkle"_s);
            r.click(u"btnVazgec"_s);
            listOpen = d->isVisible();
            return int(QDialog::Rejected);
        });
        ui->onDialog(u"FormPersonelBr"_s, [&](QDialog *picker) {
            // The parent may be a widget within the visit form, so its top-level window is
            // compared. A picker without a parent gives false.
            pickerOverVisit = picker->parentWidget() && picker->parentWidget()->window() == ShownWindow<TFormZiyaret>();
            return int(QDialog::Rejected);
        });
        ShowDealerVisitCalendar(0);
        QVERIFY(visitInFront);
        QVERIFY(pickerOverVisit);
        QVERIFY(listOpen);
    }

    // "&Kaydet" on a loaded visit without a change saves it and stamps the update date.
    void saveWithoutChangeStamps()
    {
        ScriptedUiScope ui;
        auto *f = new TFormZiyaret(72, 0);
        f->show();
        QTest::mouseClick(f->btnKaydet, Qt::LeftButton);
        QApplication::processEvents();
        // The seed sets no VIZ_UPD_DATE, so a value here can come only from this save. A save that
        // skipped unchanged records would leave it null.
        QVERIFY(!db.exec(u"SELECT VIZ_UPD_DATE FROM ZIYARET WHERE VIZ_ID = 72"_s).isNull(0, 0));
    }

    // A participant write that fails leaves the visit, its participants and its names as they
    // were, for an old visit and a new one; the form keeps what was typed.
    void failedParticipantWriteChangesNothing()
    {
        // The trigger refuses person 7 and lets the others pass, so the failure can strike after
        // other parts of the save have been written. Unchanged tables therefore mean that the
        // visit, its names and its participants are stored together or not at all.
        ScriptedUiScope ui;
        db.execScript(u"INSERT INTO ZIYARETP VALUES (70, 1), (70, 5);"
                      "UPDATE ZIYARET SET VIZ_STAFF = E'Elif Şahin\\r\\nZeynep Arslan\\r\\n' WHERE VIZ_ID = 70;"
                      "CREATE OR REPLACE FUNCTION ZIYARETP_FAIL_F() RETURNS trigger LANGUAGE plpgsql AS $$"
                      " BEGIN IF NEW.PERS_ID = 7 THEN RAISE EXCEPTION 'katılımcı yazılamadı'; END IF; RETURN NEW; END $$;"
                      "CREATE TRIGGER ZIYARETP_FAIL BEFORE INSERT ON ZIYARETP FOR EACH ROW EXECUTE FUNCTION ZIYARETP_FAIL_F();"_s);
        const QStringList tables{u"ZIYARET"_s, u"ZIYARETP"_s};
        // Taken after the participants and names of visit 70 are set up, so it describes the state
        // the failed save must return to.
        const QString before = TablesContent(db, tables);
        auto *f = new TFormZiyaret(70, 0);
        QPointer<TFormZiyaret> alive = f;
        f->show();
        typeInto(f, u"VIZ_TO_WHY"_s, u" ek"_s);
        f->addParticipant(7);
        QTest::mouseClick(f->btnKaydet, Qt::LeftButton);
        QVERIFY(ui->shownContaining(u"Hata"_s));
        QCOMPARE(TablesContent(db, tables), before);
        QVERIFY(alive && alive->isVisible());
        // The typed text and all three participants, 1, 5 and the refused 7, are still in the
        // form, so the user can correct and save again.
        QCOMPARE(f->QViz->value(u"VIZ_TO_WHY"_s).toString(), u"Ay sonu ek"_s);
        QCOMPARE(f->lbKatilan->count(), 3);

        // The first form stays open with its unsaved change while the new visit is tried.
        auto *n = new TFormZiyaret(0, 1);
        QPointer<TFormZiyaret> aliveNew = n;
        n->show();
        typeInto(n, u"VIZ_TO_WHY"_s, u"Yeni ziyaret"_s);
        n->addParticipant(7);
        QTest::mouseClick(n->btnKaydet, Qt::LeftButton);
        // A new visit whose participant fails must not leave a row 74 without participants.
        QCOMPARE(TablesContent(db, tables), before);
        QVERIFY(aliveNew && aliveNew->isVisible());
        // Once the fault is gone the same form saves, under a number drawn anew.
        db.exec(u"DROP TRIGGER ZIYARETP_FAIL ON ZIYARETP"_s);
        QTest::mouseClick(n->btnKaydet, Qt::LeftButton);
        QApplication::processEvents();
        // The failed attempt used up no number: the largest is still 73, so the retry gets 74.
        QCOMPARE(visitCount(db, u"ZIYARET WHERE VIZ_TO_WHY = 'Yeni ziyaret' AND VIZ_ID = 74"_s), 1);
        QCOMPARE(visitCount(db, u"ZIYARETP WHERE VIZ_ID = 74 AND PERS_ID = 7"_s), 1);
        // The first form still holds its change, so closing it asks; the answer has to be set
        // beforehand.
        ui->answer(Answer::Yes);
        f->close();
    }

    // Leaving a changed visit asks; only Yes closes and drops the change.
    void leavingAChangedVisitAsks()
    {
        ScriptedUiScope ui;
        auto *f = new TFormZiyaret(71, 0);
        QPointer<TFormZiyaret> alive = f;
        f->show();
        typeInto(f, u"VIZ_TO_WHY"_s, u"X"_s);
        // Each answer is set before the step that asks. Cancel and No both keep the form open, and
        // Escape leads to the same question as closing the window.
        ui->answer(Answer::Cancel);
        QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(alive && alive->isVisible());
        ui->answer(Answer::No);
        f->close();
        QVERIFY(alive && alive->isVisible());
        ui->answer(Answer::Yes);
        f->close();
        QApplication::processEvents();
        QVERIFY(!alive || !alive->isVisible());
        QCOMPARE(ui->questions, QStringList({kDropQuestion, kDropQuestion, kDropQuestion}));
        // The typed X was held in the form and has not reached the table.
        QCOMPARE(db.exec(u"SELECT VIZ_TO_WHY FROM ZIYARET WHERE VIZ_ID = 71"_s).value(0, 0).toString(), u"Nisan başı"_s);
    }

    // The calendar: a range of 1 to 31 March holds the visit of 31 March evening; both ends
    // act at once; the state choice; a deleted visit keeps its row with state 100.
    void calendarFiltersAndDeletes()
    {
        ScriptedUiScope ui;
        // The filters work before the form is shown; it is shown further down for the picture and
        // the mouse click.
        TFormZiyaretBr f(0);
        auto ids = [&] {
            QList<int> out;
            for (int i = 0; i < f.QZiyaret->recordCount(); ++i) out << f.QZiyaret->rowValue(i, u"VIZ_ID"_s).toInt();
            return out;
        };
        // Without a range the three visits appear whatever their date; 73 is left out for its
        // state 100.
        QCOMPARE(ids(), QList<int>({70, 71, 72}));
        f.dtBas->setDate(QDate(2026, 3, 1));
        f.dtBit->setDate(QDate(2026, 3, 31));
        // The end date includes its whole day but not the midnight after it. A limit of 31 March
        // 00:00 would lose 70 at 17:45, and one that included 1 April 00:00 would let 71 in.
        QCOMPARE(ids(), QList<int>({70, 72}));
        f.cbDurum->setCurrentIndex(1);   // "Gerçekleşti"
        QCOMPARE(ids(), QList<int>({70}));
        f.cbDurum->setCurrentIndex(2);   // "Gerçekleşmedi"
        // 71, the visit with state 1, is outside the range, so this result says nothing about how
        // that state is filtered.
        QCOMPARE(ids(), QList<int>({72}));
        // Back to all states so that the dealer filter is seen by itself. Of this dealer's two
        // March visits 73 is deleted, which leaves 72.
        f.cbDurum->setCurrentIndex(0);
        SelectDealer(f.cbBayi, u"0000600301"_s);
        QCOMPARE(ids(), QList<int>({72}));
        f.show();
        SaveScreenshot(&f, u"sales_visit_calendar.png"_s);
        ui->answer(Answer::Yes);
        QTest::mouseClick(f.btnSil, Qt::LeftButton);
        QCOMPARE(ids(), QList<int>());
        // Deleting is a change of state: the visit leaves the list while its row stays, so its
        // number is not given out again.
        QCOMPARE(db.exec(u"SELECT VIZ_STATE FROM ZIYARET WHERE VIZ_ID = 72"_s).value(0, 0).toInt(), 100);
        QCOMPARE(ui->questions, QStringList({u"Kayıt Silinsin mi?"_s}));
    }

    // --- plans ---

    void approveAndReject()
    {
        db.execScript(u"INSERT INTO AKTIFZ (BAYI, YIL, HAFTA, BASLIK, ACIKLAMA, HEDEF, STATU, INS_PER) VALUES"
                      " ('0000600210', 2026, 10, 'Filo', 'Plan', 4, 1, '001'), ('0000600210', 2026, 11, 'Kamu', 'Plan', 2, 1, '002'),"
                      " ('0000600301', 2026, 12, 'Okul', 'Plan', 3, 2, '001');"_s);
        ScriptedUiScope ui;
        auto *a = new TFormAktif(u"0000600210"_s, 2026, 10);
        QPointer<TFormAktif> alive = a;
        a->show();
        // A plan with STATU 1 is waiting for approval and opens in editing at once, so the
        // decision buttons can write to it directly.
        QVERIFY(a->QPlan->isEditing());
        QVERIFY(a->btnOnayla->isVisible());
        SaveScreenshot(a, u"sales_visit_plan.png"_s);
        QTest::mouseClick(a->btnOnayla, Qt::LeftButton);   // an empty answer does not ask
        // The decision stands in the form's dataset for now, with 4 for approved; the table gets
        // it with "&Sakla".
        QCOMPARE(a->QPlan->value(u"STATU"_s).toInt(), 4);
        QVERIFY(!a->btnOnayla->isVisible());
        // Leaving without "&Sakla" asks whether to drop the decision.
        ui->answer(Answer::No);
        // No keeps the form open with the decision still in it, so the save that follows can store
        // it.
        a->close();
        QVERIFY(alive && alive->isVisible());
        QTest::mouseClick(a->btnSakla, Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(!alive || !alive->isVisible());
        PgResult r = db.exec(u"SELECT STATU, CEVAP_PERID, CEVAP_PER, CEVAP_TRH FROM AKTIFZ WHERE HAFTA = 10"_s);
        QCOMPARE(r.value(0, 0).toInt(), 4);
        QCOMPARE(r.value(0, 1).toInt(), 2);
        // The name is stored next to the number 2 and belongs to that personnel code.
        QCOMPARE(r.value(0, 2).toString(), u"Can Öztürk"_s);
        QVERIFY(!r.isNull(0, 3));

        auto *b = new TFormAktif(u"0000600210"_s, 2026, 11);
        b->show();
        ui->answer(Answer::No);
        QTest::mouseClick(b->btnReddet, Qt::LeftButton);
        // No to the question leaves the plan waiting at 1, and the same button can be pressed
        // again; after Yes it becomes 3, rejected.
        QCOMPARE(b->QPlan->value(u"STATU"_s).toInt(), 1);
        ui->answer(Answer::Yes);
        QTest::mouseClick(b->btnReddet, Qt::LeftButton);
        QCOMPARE(b->QPlan->value(u"STATU"_s).toInt(), 3);
        QTest::mouseClick(b->btnSakla, Qt::LeftButton);
        r = db.exec(u"SELECT STATU, CEVAP_NOT FROM AKTIFZ WHERE HAFTA = 11"_s);
        QCOMPARE(r.value(0, 0).toInt(), 3);
        // An answer left empty is stored as null.
        QVERIFY(r.isNull(0, 1));
        const QString ask = u"Cevap yazmadan reddetmek istiyor musunuz?"_s;
        // The order shows that approving did not ask: first the close of week 10, then the two
        // tries to reject week 11.
        QCOMPARE(ui->questions, QStringList({kDropQuestion, ask, ask}));
    }

    // A plan not waiting for approval is shown read-only; an edit is refused with the text.
    void planNotWaitingIsReadOnly()
    {
        // STATU 2 is neither waiting nor decided here, so the form opens without editing and
        // without its decision buttons.
        db.exec(u"INSERT INTO AKTIFZ (BAYI, YIL, HAFTA, BASLIK, STATU) VALUES ('0000600301', 2026, 12, 'Okul', 2)"_s);
        ScriptedUiScope ui;
        auto *f = new TFormAktif(u"0000600301"_s, 2026, 12);
        f->show();
        QVERIFY(!f->QPlan->isEditing());
        QVERIFY(!f->btnOnayla->isVisible());
        QVERIFY(!f->btnReddet->isVisible());
        QVERIFY(!f->btnSakla->isEnabled());
        // Typed into the answer, a key is refused with the text and changes nothing.
        auto *memo = f->findChild<QPlainTextEdit *>(u"CEVAP_NOT"_s);
        QVERIFY(memo);
        memo->setFocus();
        QTest::keyClicks(memo, u"x"_s);
        // A single key gives a single message; the letter must not stay in the memo either, as it
        // would look like an answer that can be saved.
        QCOMPARE(ui->texts(), QStringList({u"Yalnız yeni talepler değiştirilebilir!"_s}));
        QVERIFY(!f->QPlan->isEditing());
        QVERIFY(memo->toPlainText().isEmpty());
        // RunGuarded takes the exception thrown by edit() and shows it, so the same refusal
        // appears as a second message and does not end the test.
        RunGuarded([&] { f->QPlan->edit(); });
        QCOMPARE(ui->texts().size(), 2);
        QVERIFY(!f->QPlan->isEditing());
        f->close();
    }

    // A personnel code that is no number stops the decision; a user without the marketing
    // write right changes nothing.
    void decisionStoppedOrRefused()
    {
        db.exec(u"INSERT INTO AKTIFZ (BAYI, YIL, HAFTA, BASLIK, STATU) VALUES ('0000600210', 2026, 20, 'Filo', 1)"_s);
        // Compared at the very end, so it covers both the stopped decision and the one without the
        // right.
        const QString before = TablesContent(db, {u"AKTIFZ"_s});
        ScriptedUiScope ui;
        CurrentUser.per_kod = u"AB"_s;
        {
            auto *f = new TFormAktif(u"0000600210"_s, 2026, 20);
            f->show();
            QTest::mouseClick(f->btnOnayla, Qt::LeftButton);
            QVERIFY(ui->shownContaining(u"Hata"_s));
            // The code "AB" gives an error before anything of the decision remains: neither the
            // state nor the answer date may be set.
            QCOMPARE(f->QPlan->value(u"STATU"_s).toInt(), 1);
            QVERIFY(f->QPlan->value(u"CEVAP_TRH"_s).isNull());
            // Ends editing so that the close does not ask about dropping a change.
            f->QPlan->cancel();
            f->close();
        }
        CurrentUser.per_kod = u"2"_s;
        CurrentUser.diger05 = u"O"_s;
        {
            auto *f = new TFormAktif(u"0000600210"_s, 2026, 20);
            f->show();
            QVERIFY(!f->btnOnayla->isVisible());
            // Calls the decision directly, since the button is hidden; hiding it must not be the
            // sole barrier.
            f->decide(4);
            QTest::mouseClick(f->btnSakla, Qt::LeftButton);
            QApplication::processEvents();
        }
        QCOMPARE(TablesContent(db, {u"AKTIFZ"_s}), before);
    }

    // In select mode the pick gives the plan's year and week.
    void pickGivesYearAndWeek()
    {
        db.execScript(u"INSERT INTO AKTIFZ (BAYI, YIL, HAFTA, STATU) VALUES ('0000600210', 2025, 52, 4), ('0000600301', 2026, 3, 1);"_s);
        ScriptedUiScope ui;
        ui->onDialog(u"FormAktifBr"_s, [](QDialog *d) {
            auto *f = static_cast<TFormAktifBr *>(d);
            // The two plans differ in both year and week, 2025/52 and 2026/3, so the result shows
            // which row was picked.
            DIALOG_VERIFY(f->QAktif->locate(u"BAYI"_s, u"0000600301"_s));
            QTest::mouseClick(f->btnSec, Qt::LeftButton);
            // Passes on the result that the select button set. A fixed Accepted would hide a pick
            // that did not go through.
            return d->result();
        });
        const TSorgu r = ShowDealerVisitPlans(1);
        QCOMPARE(r.sec1, 2026);
        QCOMPARE(r.SorguInt, 3);
    }

    // --- requests ---

    void requestListFilters()
    {
        // Request 2 has another type but the same dealer and state as 4, so it would turn up if a
        // filter dropped the limit on the type.
        db.execScript(u"INSERT INTO TALEP (REQ_ID, REQ_TYPE, REQ_DEALER, REQ_STATE, REQ_DEF) VALUES"
                      " (1, 2, '0000600210', 0, 'a'), (2, 1, '0000600210', 3, 'b'), (3, 2, '0000600301', 1, 'c'),"
                      " (4, 2, '0000600210', 3, 'd');"_s);
        TFormTalepBr f(2, 0);
        auto ids = [&] {
            QList<int> out;
            for (int i = 0; i < f.QTalep->recordCount(); ++i) out << f.QTalep->rowValue(i, u"REQ_ID"_s).toInt();
            return out;
        };
        QCOMPARE(f.windowTitle(), u"EĞİTİM TALEPLERİ"_s);
        // Highest number first; 2 is missing because the list was opened for type 2.
        QCOMPARE(ids(), QList<int>({4, 3, 1}));
        SelectDealer(f.cbBayi, u"0000600210"_s);
        QCOMPARE(ids(), QList<int>({4, 1}));   // still training requests only
        // The index is one above REQ_STATE because 0 stands for all: index 4 finds state 3, index
        // 1 finds state 0.
        f.cbDurum->setCurrentIndex(4);         // "Sonuçlanmış"
        QCOMPARE(ids(), QList<int>({4}));
        f.cbDurum->setCurrentIndex(1);         // "Yeni"
        QCOMPARE(ids(), QList<int>({1}));
        ScriptedUiScope ui;
        QTest::mouseClick(f.btnSil, Qt::LeftButton);
        QCOMPARE(ui->texts(), QStringList({u"Bayi Talepleri silinemez!"_s}));
        // The refusal comes without a question, and all four rows are still there.
        QCOMPARE(visitCount(db, u"TALEP"_s), 4);
    }

    // Follows request 11 from waiting to answered and opens it again as final, then sets request
    // 12 to waiting twice under users without a usable personnel number. Request 12 starts with
    // answerer 5 so that a leftover value can be told from a cleared one.
    void requestAnswered()
    {
        db.execScript(u"INSERT INTO TALEP (REQ_ID, REQ_TYPE, REQ_DEALER, REQ_USR, REQ_STATE, REQ_DEF, REQ_EXP, REQ_ANS_USR) VALUES"
                      " (11, 1, '0000600210', '001', 1, 'Yağ aralığı', 'Hangi aralık?', NULL),"
                      " (12, 1, '0000600210', '001', 2, 'Fren', 'Balata', 5);"_s);
        ScriptedUiScope ui;
        auto *f = new TFormTalep(1, 11, 0);
        QPointer<TFormTalep> alive = f;
        f->show();
        QCOMPARE(f->windowTitle(), u"TEKNİK BİLGİ TALEBİ"_s);
        // The name is looked up from REQ_USR '001'; the request itself stores just the code.
        QCOMPARE(Widget<DBEdit>(f, u"ISCI_ADI"_s)->text(), u"Ayşe Yılmaz"_s);
        // Nothing typed: the answer button does nothing.
        QTest::mouseClick(f->btnCevaplandi, Qt::LeftButton);
        QVERIFY(alive && alive->isVisible());
        QCOMPARE(db.exec(u"SELECT REQ_STATE FROM TALEP WHERE REQ_ID = 11"_s).value(0, 0).toInt(), 1);
        typeInto(f, u"REQ_ANS"_s, u"15.000 km"_s);
        SaveScreenshot(f, u"sales_dealer_request.png"_s);
        QTest::mouseClick(f->btnCevaplandi, Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(!alive || !alive->isVisible());
        PgResult r = db.exec(u"SELECT REQ_STATE, REQ_ANS, REQ_ANS_USR, REQ_ANS_DATE FROM TALEP WHERE REQ_ID = 11"_s);
        QCOMPARE(r.value(0, 0).toInt(), 3);
        QCOMPARE(r.value(0, 1).toString(), u"15.000 km"_s);
        // The answerer is taken from per_kod "2" and stored together with the text, the state 3
        // and the answer date.
        QCOMPARE(r.value(0, 2).toInt(), 2);
        QVERIFY(!r.isNull(0, 3));

        // An answered request is final: its answer and addressees are shown read-only, so a
        // key typed there is not taken only to be put back; both buttons are off.
        auto *done = new TFormTalep(1, 11, 0);
        {
            Robot d(done);
            QVERIFY(!done->btnCevaplandi->isEnabled() && !done->btnBeklemede->isEnabled());
            auto *answer = d.find<QPlainTextEdit>(u"REQ_ANS"_s);
            QVERIFY(answer->isReadOnly());
            // Clicks and types as a user would: being read-only must keep the letter out, not
            // merely keep it from being saved.
            d.clickInto(answer);
            d.type(u"X"_s);
            QCOMPARE(answer->toPlainText(), u"15.000 km"_s);
            QVERIFY(!d.find<QComboBox>(u"REQ_TO_DEP"_s)->isEnabled() && !d.find<QComboBox>(u"REQ_TO_USR"_s)->isEnabled());
            QVERIFY(!done->QTalep->isEditing());
            d.closeBox();
        }

        // An answerer without a personnel number (letters, none) leaves no answerer, not the
        // earlier one.
        for (const QString &code : {u"AB"_s, u""_s}) {
            // Set again in each round. The first round leaves a null answerer, and without this
            // the second would pass on that leftover.
            db.exec(u"UPDATE TALEP SET REQ_STATE = 1, REQ_ANS_USR = 5 WHERE REQ_ID = 12"_s);
            CurrentUser.per_kod = code;
            auto *g = new TFormTalep(1, 12, 0);
            g->show();
            typeInto(g, u"REQ_ANS"_s, u" bekliyoruz"_s);
            QTest::mouseClick(g->btnBeklemede, Qt::LeftButton);
            QApplication::processEvents();
            r = db.exec(u"SELECT REQ_STATE, REQ_ANS_USR FROM TALEP WHERE REQ_ID = 12"_s);
            QCOMPARE(r.value(0, 0).toInt(), 2);
            // Keeping 5 would credit the new text to someone else. The failing code is printed, as
            // both share this line.
            QVERIFY2(r.isNull(0, 1), qPrintable(code));
        }
        // Unlike a plan decision, an unusable personnel number is no error here and brings no
        // message.
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u" | "_s)));
    }

    // A request made here without a dealer is refused and nothing is stored; with the dealer
    // it is stored under the request counter with the list's type.
    void newRequestNeedsADealer()
    {
        // With the counter row gone, numbering has to start from the table: the largest REQ_ID is
        // 30, so the new request becomes 31.
        db.execScript(u"INSERT INTO TALEP (REQ_ID, REQ_TYPE, REQ_DEALER, REQ_STATE) VALUES (30, 3, '0000600210', 0);"
                      "DELETE FROM NUMARATOR WHERE KIND = 'TALEPNO';"_s);
        ScriptedUiScope ui;
        auto *f = new TFormTalep(3, 0, 1);
        QPointer<TFormTalep> alive = f;
        f->show();
        typeInto(f, u"REQ_DEF"_s, u"Gecikme"_s);
        typeInto(f, u"REQ_ANS"_s, u"İnceleniyor"_s);
        // Taken after typing and before the button, to show that the refused save stores nothing.
        const QString before = TablesContent(db, {u"TALEP"_s});
        QTest::mouseClick(f->btnBeklemede, Qt::LeftButton);
        QCOMPARE(ui->texts(), QStringList({u"Bayi Bilgisini Vermeden Kayıt Saklanamaz."_s}));
        QCOMPARE(TablesContent(db, {u"TALEP"_s}), before);
        QVERIFY(alive && alive->isVisible());
        // The refused form stays open with its text, so adding the dealer is enough to save it.
        QCOMPARE(f->QTalep->value(u"REQ_DEF"_s).toString(), u"Gecikme"_s);
        SelectDealer(f->cbBayi, u"0000600301"_s);
        // QComboBox emits activated for a choice made by the user and not for an index set in
        // code, so the signal is sent by hand to make the form take over the dealer.
        Q_EMIT f->cbBayi->activated(f->cbBayi->currentIndex());
        QTest::mouseClick(f->btnBeklemede, Qt::LeftButton);
        const PgResult r = db.exec(u"SELECT REQ_ID, REQ_TYPE, REQ_DEALER, REQ_STATE, REQ_ANS FROM TALEP WHERE REQ_DEF = 'Gecikme'"_s);
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toInt(), 31);
        // The type comes from the first constructor argument, not from anything entered in the
        // form.
        QCOMPARE(r.value(0, 1).toInt(), 3);
        QCOMPARE(r.value(0, 2).toString(), u"0000600301"_s);
        QCOMPARE(r.value(0, 3).toInt(), 2);
        QCOMPARE(r.value(0, 4).toString(), u"İnceleniyor"_s);
    }
};

VELMORA_TEST_MAIN(TstDealerVisits)
#include "tst_dealer_visits.moc"
