// Customer surveys, the question and answer catalogue and the call periods, walked through
// their forms: a survey with question slots and catalogue questions, its period in days, the
// list's code search and its refusal to delete; a catalogue question with scored choices and
// a new answer; a call period with a survey picked; users without the parameter right change
// nothing.
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/data_editors.h"
#include "sales/call_periods.h"
#include "sales/sales_services.h"
#include "sales/surveys.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Types through the editor widget instead of setting the field, so the way from a key press into
// the data set's edit state is tested too. The read-right test depends on this: there the typing
// must not start an edit.
void surveyType(QWidget *form, const QString &editor, const QString &text)
{
    QWidget *w = Widget(form, editor);
    if (!w) return;
    w->setFocus();
    TypeText(w, text);
}

// Looks for the common button base class, so it finds push buttons as well as the tool buttons of
// the navigators.
void surveyClick(QWidget *form, const QString &button)
{
    if (auto *b = Widget<QAbstractButton>(form, button)) QTest::mouseClick(b, Qt::LeftButton);
}

// The tables compared before and after in the read-right test. A table these forms start to write
// must be added here, or a change in it would go unnoticed.
const QStringList kSurveyTables{u"ANKET"_s, u"ANKETSORU"_s, u"SORULAR"_s, u"CEVAPLAR"_s, u"CEVAPSEC"_s, u"PERIYOT"_s};

} // namespace

class TstSurveys : public QObject {
    Q_OBJECT
    SalesMainConnection db;

private Q_SLOTS:
    // Runs before each test, so the expected numbers can be fixed: the highest survey is 5, the
    // highest question 2 and the highest answer below the reserved one 2, which makes the next
    // ones 6, 3 and 3. The surveys and the periods each cover the groups 0, 1 and 2, so every user
    // type has something to see and, except for type 3, something hidden.
    void init()
    {
        CurrentUser = SalesUser(u"Y"_s, 1);
        CurrentUser.parametre = u"Y"_s;
        db.execScript(u"DELETE FROM ANKETSORU; DELETE FROM ANKET; DELETE FROM CEVAPSEC; DELETE FROM SORULAR; DELETE FROM PERIYOT;"
                      "DELETE FROM CEVAPLAR WHERE CEV_ID <> 10000;"
                      "INSERT INTO CEVAPLAR VALUES (1, 'Evet'), (2, 'Hayır');"
                      "INSERT INTO SORULAR VALUES (1, 'Memnun musunuz?', 1, 3), (2, 'Öneriniz?', 9, 2);"
                      "INSERT INTO ANKET (ANK_ID, ANK_KOD, ANK_ACIKLAMA, ANK_TIP, ANK_ORG, STATU, SORU_ADET) VALUES"
                      " (3, 'SAT-01', 'Satış', 1, 1, 1, 1), (4, 'SRV-01', 'Servis', 2, 0, 1, 1), (5, 'OTB-01', 'Otobüs', 2, 2, 1, 1);"
                      "INSERT INTO PERIYOT (SAT_SER, ARA_TIP, PER_GUN, ARAC_GRP) VALUES ('B', 'T', 14, 0), ('S', 'M', 30, 1), ('S', 'T', 7, 2);"_s);
    }
    void cleanup() { CurrentUser = t_user(); }

    // A new survey: three question slots shown of twenty, two weeks stored as 14 days, the
    // user's organisation preset; then two catalogue questions numbered 10 and 20.
    void surveyWithSlotsAndQuestions()
    {
        ScriptedUiScope ui;
        // The pointer turns null when the editor is destroyed, which is how the check after the
        // list has closed can tell that the editor went with it.
        QPointer<TFormAnketView> editor;
        // The handler is registered first because the list is modal: it runs while
        // ShowCustomerSurveys is waiting, and its return value becomes the result of the dialog.
        ui->onDialog(u"FormAnketBr"_s, [&](QDialog *d) {
            auto *l = static_cast<TFormAnketBr *>(d);
            DIALOG_VERIFY(l->QAnketList->recordCount() == 2);   // automotive user: groups 0 and 1
            editor = l->btnYeniClick();
            DIALOG_VERIFY(editor);
            surveyType(editor, u"ANK_KOD"_s, u"SAT-02"_s);
            surveyType(editor, u"ANK_ACIKLAMA"_s, u"Teslimat memnuniyeti"_s);
            editor->QAnket->setValue(u"SORU_ADET"_s, 3);
            // The slots are indexed from 0, so with a count of 3 the last one shown is index 2 and
            // the first one hidden is index 3.
            DIALOG_VERIFY(editor->questionSlots[2]->isVisibleTo(editor) && !editor->questionSlots[3]->isVisibleTo(editor));
            surveyType(editor, u"SORU1"_s, u"Araç zamanında teslim edildi mi?"_s);
            surveyType(editor, u"SORU3"_s, u"Bizi tavsiye eder misiniz?"_s);
            // A period of 2 in unit 2 is two weeks, which must be stored as 14 days.
            editor->QAnket->setValue(u"ANK_PERIYOT"_s, 2);
            editor->QAnket->setValue(u"ANK_PERTIP"_s, 2);
            // Leaving while editing is refused.
            editor->close();
            // The single message expected after the dialog comes from this refused close.
            DIALOG_VERIFY(editor->isVisible());
            QTest::mouseClick(editor->btnSakla, Qt::LeftButton);
            DIALOG_VERIFY(!editor->QAnket->isEditing());
            // The questions are added once the survey itself is saved. Their SORU_NO is not set
            // here; the form has to supply 10 and then 20.
            for (int soru : {1, 2}) {
                surveyClick(editor, u"navSoruEkle"_s);
                editor->QAnketSoru->setValue(u"SORU_ID"_s, soru);
                surveyClick(editor, u"navSoruKaydet"_s);
            }
            SaveScreenshot(editor, u"sales_survey.png"_s);
            // The list was read before the survey existed. Reading it again gives the two earlier
            // rows and the new one, which is visible because it received the user's own group.
            l->reopen();
            DIALOG_VERIFY(l->QAnketList->recordCount() == 3);
            return int(QDialog::Rejected);
        });
        ShowCustomerSurveys(0);
        QVERIFY(!editor);   // closed with the list
        // Comparing the full list of texts also proves that saving the survey and its questions
        // raised no message.
        QCOMPARE(ui->texts(), QStringList({u"Değişikliği Saklayın yada İptal edin!"_s}));
        const PgResult r = db.exec(u"SELECT ANK_ID, ANK_PERGUN, ANK_ORG, STATU, SORU_ADET, SORU1, SORU3, ANK_KYTTRH FROM ANKET"
                                   " WHERE ANK_KOD = 'SAT-02'"_s);
        QCOMPARE(r.rowCount(), 1);
        // The survey was given no number, group, status or ANK_KYTTRH by the test, so these values
        // must come from the form or the database.
        QCOMPARE(r.value(0, 0).toInt(), 6);
        QCOMPARE(r.value(0, 1).toInt(), 14);
        QCOMPARE(r.value(0, 2).toInt(), 1);
        QCOMPARE(r.value(0, 3).toInt(), 1);
        QCOMPARE(r.value(0, 4).toInt(), 3);
        QCOMPARE(r.value(0, 5).toString(), u"Araç zamanında teslim edildi mi?"_s);
        QVERIFY(!r.isNull(0, 7));
        QCOMPARE(db.exec(u"SELECT string_agg(SORU_NO || ':' || SORU_ID, ',' ORDER BY SORU_NO) FROM ANKETSORU WHERE ANK_ID = 6"_s)
                     .value(0, 0)
                     .toString(),
                 u"10:1,20:2"_s);
    }

    // An empty unit is stored as days; three months are 90 days.
    void periodUnitsStored()
    {
        ScriptedUiScope ui;
        // Opens the existing survey 3, whose row is read back from the table after each save.
        auto *e = new TFormAnketView(0, 3);
        e->show();
        e->QAnket->edit();
        e->QAnket->setValue(u"ANK_PERIYOT"_s, 5);
        e->QAnket->setValue(u"ANK_PERTIP"_s, QVariant());
        QTest::mouseClick(e->btnSakla, Qt::LeftButton);
        PgResult r = db.exec(u"SELECT ANK_PERTIP, ANK_PERGUN FROM ANKET WHERE ANK_ID = 3"_s);
        // The empty unit was replaced by 1 on saving, so the 5 counts as days and 5 × 1 = 5 is
        // stored.
        QCOMPARE(r.value(0, 0).toInt(), 1);
        QCOMPARE(r.value(0, 1).toInt(), 5);
        // A second edit in the same open form shows that the days are worked out again on each
        // save: 3 × 30 = 90 replaces the 5.
        e->QAnket->edit();
        e->QAnket->setValue(u"ANK_PERIYOT"_s, 3);
        e->QAnket->setValue(u"ANK_PERTIP"_s, 3);
        QTest::mouseClick(e->btnSakla, Qt::LeftButton);
        QCOMPARE(db.exec(u"SELECT ANK_PERGUN FROM ANKET WHERE ANK_ID = 3"_s).value(0, 0).toInt(), 90);
        e->close();
    }

    // The code search takes the typed pattern; an empty box asks first; nothing is deleted.
    void listSearchAndNoDelete()
    {
        // Type 3 sees all groups, so the counts below depend on the code search alone. It is set
        // before the list is created because the list is already filled when its constructor
        // returns.
        CurrentUser.org_tip = 3;
        ScriptedUiScope ui;
        TFormAnketBr l(0);
        QCOMPARE(l.QAnketList->recordCount(), 3);
        // The pattern matches SAT-01 and SRV-01 but not OTB-01. The next search has no wildcard
        // and finds one exact code.
        l.edAnketKod->setText(u"S%"_s);
        l.searchCode();
        QCOMPARE(l.QAnketList->recordCount(), 2);
        l.edAnketKod->setText(u"SRV-01"_s);
        l.searchCode();
        QCOMPARE(l.QAnketList->recordCount(), 1);
        l.edAnketKod->clear();
        // The answer is queued before the search because the question comes up inside that call.
        // With No, the list keeps the one row of the previous search.
        ui->answer(Answer::No);
        l.searchCode();
        QCOMPARE(l.QAnketList->recordCount(), 1);
        ui->answer(Answer::Yes);
        l.searchCode();
        QCOMPARE(l.QAnketList->recordCount(), 3);
        QTest::mouseClick(l.btnSil, Qt::LeftButton);
        // The first two texts are the question asked for No and again for Yes; the third is the
        // refusal shown by the delete button.
        QCOMPARE(ui->texts(), QStringList({u"Tüm Kayıtları Görmek İstiyor musunuz?"_s, u"Tüm Kayıtları Görmek İstiyor musunuz?"_s,
                                           u"Anket Kullanılmış Olabilir Lüften Statüsünü İptal Yapınız!"_s}));
        QCOMPARE(db.exec(u"SELECT count(*) FROM ANKET"_s).value(0, 0).toInt(), 3);
    }

    // A catalogue question with two scored choices, and a new answer numbered below the
    // reserved ones; the window exists once.
    void catalogueQuestionWithChoices()
    {
        ScriptedUiScope ui;
        ShowSurveyQuestions(0);
        // The second call must reuse the open window. The count below takes only visible ones, as
        // topLevelWidgets also returns hidden windows.
        ShowSurveyQuestions(0);
        QList<TFormSorular *> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<TFormSorular *>(w); s && s->isVisible()) windows << s;
        QCOMPARE(windows.size(), 1);
        TFormSorular *f = windows.first();
        surveyClick(f, u"navSoruEkle"_s);
        f->QSoru->setValue(u"SORU_TXT"_s, u"Servis temiz miydi?"_s);
        f->QSoru->setValue(u"SORU_TIP"_s, 3);
        surveyClick(f, u"navSoruKaydet"_s);
        // The number is read from the data set right after saving, so the new key must have
        // reached the form; the choices added next belong to this question.
        QCOMPARE(f->QSoru->value(u"SORU_ID"_s).toInt(), 3);
        // The pairs are answer and score. The second one uses the reserved answer 10000, which can
        // be chosen like any other, and the choice numbers 1 and 2 are left to the form.
        for (const auto &[answer, score] : {std::pair{1, 10}, std::pair{10000, 3}}) {
            surveyClick(f, u"navSecenekEkle"_s);
            f->QSecenek->setValue(u"CEV_ID"_s, answer);
            f->QSecenek->setValue(u"PUAN"_s, score);
            surveyClick(f, u"navSecenekKaydet"_s);
        }
        SaveScreenshot(f, u"sales_survey_questions.png"_s);
        // The answers are on the second tab, which is brought to the front before its buttons are
        // clicked.
        f->tabs->setCurrentIndex(1);
        surveyClick(f, u"navCevapEkle"_s);
        f->QCevap->setValue(u"CEV_TXT"_s, u"Kısmen"_s);
        surveyClick(f, u"navCevapKaydet"_s);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u" | "_s)));
        f->close();
        QCOMPARE(db.exec(u"SELECT string_agg(SEC_ID || ':' || CEV_ID || ':' || PUAN, ',' ORDER BY SEC_ID) FROM CEVAPSEC WHERE SORU_ID = 3"_s)
                     .value(0, 0)
                     .toString(),
                 u"1:1:10,2:10000:3"_s);
        // Answers 1, 2 and 10000 were present, so the new one gets 3 and not 10001.
        QCOMPARE(db.exec(u"SELECT CEV_ID FROM CEVAPLAR WHERE CEV_TXT = 'Kısmen'"_s).value(0, 0).toInt(), 3);
    }

    // A bus user sees the periods of groups 0 and 2, adds one of group 2 shown as "Servis",
    // and picks its survey; a row without its days is not stored.
    void callPeriodWithSurvey()
    {
        CurrentUser.org_tip = 2;
        ScriptedUiScope ui;
        auto *f = new TFormAraPeriyotTanim;
        f->show();
        QCOMPARE(f->QPeriyot->recordCount(), 2);
        surveyClick(f, u"navEkle"_s);
        // The group is already filled in before anything is chosen in the new row.
        QCOMPARE(f->QPeriyot->value(u"ARAC_GRP"_s).toInt(), 2);
        f->QPeriyot->setValue(u"SAT_SER"_s, u"S"_s);
        f->QPeriyot->setValue(u"ARA_TIP"_s, u"T"_s);
        surveyClick(f, u"navKaydet"_s);
        QVERIFY(ui->shownContaining(u"Periyot(Gün)"_s));
        // The refused row stays in edit with its values, so adding the missing days is enough for
        // the second save.
        QVERIFY(f->QPeriyot->isEditing());
        f->QPeriyot->setValue(u"PER_GUN"_s, 10);
        surveyClick(f, u"navKaydet"_s);
        // The field holds the code S, while the grid shows its name.
        QCOMPARE(f->QPeriyot->field(u"SAT_SER"_s).displayText(), u"Servis"_s);
        // Picking a survey opens the list as a dialog. Survey 5 is in group 2, so a bus user finds
        // it, and the handler passes on the result that the select button has set.
        ui->onDialog(u"FormAnketBr"_s, [](QDialog *d) {
            auto *l = static_cast<TFormAnketBr *>(d);
            DIALOG_VERIFY(l->QAnketList->locate(u"ANK_ID"_s, 5));
            QTest::mouseClick(l->btnSec, Qt::LeftButton);
            return d->result();
        });
        f->pickSurvey(f->QPeriyot->recNo());
        SaveScreenshot(f, u"sales_call_periods.png"_s);
        f->close();
        // The seeded periods have 14, 30 and 7 days, so 10 days identifies the new row.
        const PgResult r = db.exec(u"SELECT SAT_SER, ARA_TIP, PER_GUN, ANKET_ID, ARAC_GRP FROM PERIYOT WHERE PER_GUN = 10"_s);
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), u"S"_s);
        QCOMPARE(r.value(0, 3).toInt(), 5);
        QCOMPARE(r.value(0, 4).toInt(), 2);
    }

    // A new period is chosen cell by cell: leaving its cells with Tab asks nothing, before a
    // choice or after one; the row is checked when it is saved, refused there by the name of
    // what is missing with the choices kept, and stored as chosen once it is whole.
    void newPeriodTabbedThrough()
    {
        ScriptedUiScope ui;
        auto *f = new TFormAraPeriyotTanim;
        Robot r(f);
        r.click(u"navEkle"_s);
        QVERIFY(f->QPeriyot->isEditing());
        // The row number is kept because all later cell steps address the same new row.
        const int row = f->QPeriyot->recNo();
        r.clickCell(u"gridPeriyot"_s, row, u"SAT_SER"_s);
        r.tab();
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->lastText()));
        r.typeInCell(u"gridPeriyot"_s, row, u"SAT_SER"_s, u"S"_s);
        r.tab();
        // The second Tab passes on with no call type chosen, and even so nothing may be asked yet.
        r.tab();
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->lastText()));
        QVERIFY(f->QPeriyot->isEditing());
        QCOMPARE(r.cellText(u"gridPeriyot"_s, row, u"SAT_SER"_s), u"Servis"_s);
        r.click(u"navKaydet"_s);
        // This one message comes from saving. The count must stay at 1 to the end, so neither the
        // later Tabs nor the final save may add another.
        QCOMPARE(ui->messages.size(), 1);
        QVERIFY2(ui->shownContaining(u"'Arama Şekli' alanı boş bırakılamaz."_s), qPrintable(ui->lastText()));
        QVERIFY(f->QPeriyot->isEditing());
        QCOMPARE(f->QPeriyot->value(u"SAT_SER"_s).toString(), u"S"_s);
        r.typeInCell(u"gridPeriyot"_s, row, u"ARA_TIP"_s, u"M"_s);
        r.tab();
        r.typeInCell(u"gridPeriyot"_s, row, u"PER_GUN"_s, u"45"_s);
        r.tab();
        QCOMPARE(ui->messages.size(), 1);
        r.click(u"navKaydet"_s);
        QCOMPARE(ui->messages.size(), 1);
        QVERIFY(!f->QPeriyot->isEditing());
        const QVariantMap stored = Robot::storedRow(u"SELECT SAT_SER, ARA_TIP, ARAC_GRP FROM PERIYOT WHERE PER_GUN = 45"_s);
        QCOMPARE(stored.value(u"SAT_SER"_s).toString(), u"S"_s);
        QCOMPARE(stored.value(u"ARA_TIP"_s).toString(), u"M"_s);
        // The group was never typed; it comes from the automotive user set in init().
        QCOMPARE(stored.value(u"ARAC_GRP"_s).toInt(), 1);
        delete f;
    }

    // Without the parameter right the list's edit buttons are off and the editor, the
    // catalogue and the call periods change nothing.
    void readRightChangesNothing()
    {
        // The right is taken away before any form is created, so the forms are built without it.
        CurrentUser.parametre = u"O"_s;
        const QString before = TablesContent(db, kSurveyTables);
        ScriptedUiScope ui;
        // Any dialog that opens without a handler of its own is rejected, so the test cannot hang
        // waiting for input or pick something.
        ui->setDialogFallback([](QDialog *) { return int(QDialog::Rejected); });
        {
            TFormAnketBr l(0);
            QVERIFY(!l.btnYeni->isEnabled() && !l.btnDegistir->isEnabled() && !l.btnSil->isEnabled());
        }
        auto *e = new TFormAnketView(0, 3);
        e->show();
        surveyType(e, u"ANK_KOD"_s, u"X"_s);
        QVERIFY(!e->QAnket->isEditing());
        QVERIFY(!Widget<QToolButton>(e, u"navSoruEkle"_s)->isEnabled());
        e->close();
        auto *c = new TFormSorular;
        c->show();
        QVERIFY(!Widget<QToolButton>(c, u"navSoruEkle"_s)->isEnabled());
        // Appending directly on the data set goes past the disabled buttons, so this path must
        // leave the tables unchanged as well.
        RunGuarded([&] { c->QCevap->append(); });
        c->close();
        auto *p = new TFormAraPeriyotTanim;
        p->show();
        QVERIFY(!Widget<QToolButton>(p, u"navEkle"_s)->isEnabled());
        // Called directly for the same reason: without the right, picking a survey must not change
        // the period.
        p->pickSurvey(0);
        p->close();
        // Compares the content of all six tables, so an edited value would show up as well as an
        // added or removed row.
        QCOMPARE(TablesContent(db, kSurveyTables), before);
    }
};

VELMORA_TEST_MAIN(TstSurveys)
#include "tst_surveys.moc"
