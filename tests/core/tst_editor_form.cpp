// The editor base's one close path: Escape, the close box (the window manager's close) and
// the close button each ask the form's rule. With a typed change the refusal or question
// appears and the form keeps what was typed; without a change it just closes. The question's
// Yes saves (a failed save keeps the form open), No drops the change.
#include "core/db/dataset.h"
#include "core/forms/editor_form.h"
#include "core/forms/form_building.h"
#include "core/ui/data_editors.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
enum class Way { Escape, CloseBox, CloseButton };

// A dialog or window over one row of a memory table, with a bound name box.
template <class Base> struct Form : Base {
    Dataset ds;
    DBEdit *name = nullptr;
    explicit Form(CloseRule (*rule)(Dataset *))
    {
        this->setObjectName(u"FormTst"_s);
        DefineFields(&ds, {{.name = "ADI", .type = QMetaType::QString, .caption = "Adı"},
                           {.name = "YOK", .caption = "Tanımsız"}});
        ds.open();
        ds.append();
        ds.setValue(u"ADI"_s, u"Ali"_s);
        ds.post();
        ds.beforePost = [](Dataset &d) {
            if (d.value(u"ADI"_s).toString().trimmed().isEmpty()) throw DbError(u"Adı boş olamaz."_s);
        };
        name = new DBEdit(this);
        name->setObjectName(u"edAdi"_s);
        name->setDataBinding(&ds, u"ADI"_s);
        this->contentLayout()->addLayout(LabelledRows({{u"&Adı"_s, name}}));
        this->addCloseButton(u"Kapa&t"_s);
        this->setCloseRule(rule(&ds));
    }
};

// A card over the same kind of row; its save posts, or refuses while told to.
struct Card : CardDialog {
    Dataset ds;
    DBEdit *name = nullptr;
    bool refuse = false;
    int saves = 0;
    Card()
    {
        DefineFields(&ds, {{.name = "ADI", .type = QMetaType::QString, .caption = "Adı"}});
        ds.open();
        ds.append();
        ds.setValue(u"ADI"_s, u"Ali"_s);
        ds.post();
        name = new DBEdit(this);
        name->setObjectName(u"edAdi"_s);
        name->setDataBinding(&ds, u"ADI"_s);
        contentLayout()->addLayout(LabelledRows({{u"&Adı"_s, name}}));
        addCardButtons(&ds);
    }
    bool saveCard() override
    {
        ++saves;
        if (refuse) return false;
        ds.writePendingEdits();
        ds.post();
        return true;
    }
};

CloseRule refusal(Dataset *d) { return RefuseUnsaved({d}); }
CloseRule question(Dataset *d) { return AskToSaveUnsaved({d}); }

void leave(QWidget *form, Way way)
{
    switch (way) {
    case Way::Escape: QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_Escape); break;
    case Way::CloseBox: form->close(); break;
    case Way::CloseButton: Widget<QPushButton>(form, u"btnKapat"_s)->click(); break;
    }
}

void type(QWidget *form, const QString &text)
{
    auto *e = Widget<QLineEdit>(form, u"edAdi"_s);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}
} // namespace

class TstEditorForm : public QObject {
    Q_OBJECT

    void ways()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Escape") << int(Way::Escape);
        QTest::newRow("close box") << int(Way::CloseBox);
        QTest::newRow("Kapat") << int(Way::CloseButton);
    }

    template <class Base> void refuseThenClose(Way way)
    {
        ScriptedUiScope ui;
        Form<Base> f(refusal);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Unchanged: it just closes, asking nothing.
        f.name->setFocus();
        leave(&f, way);
        QVERIFY(!f.isVisible());
        QVERIFY(ui->messages.isEmpty());

        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        type(&f, u"Veli"_s);
        leave(&f, way);
        QVERIFY(f.isVisible());
        QCOMPARE(ui->texts(), QStringList{SaveOrCancelText()});
        QCOMPARE(f.name->text(), u"Veli"_s);
        QVERIFY(f.ds.isEditing());

        // Cancelled, the form closes again.
        f.ds.cancel();
        leave(&f, way);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.ds.value(u"ADI"_s).toString(), u"Ali"_s);
    }

private Q_SLOTS:
    void dialogRefusesWithAChange_data() { ways(); }
    void dialogRefusesWithAChange()
    {
        QFETCH(int, way);
        refuseThenClose<EditorDialog>(Way(way));
    }
    void windowRefusesWithAChange_data() { ways(); }
    void windowRefusesWithAChange()
    {
        QFETCH(int, way);
        refuseThenClose<EditorWindow>(Way(way));
    }

    // The question: Cancel stays with the typed text, Yes with a failing post stays and shows
    // the error, No drops the change, Yes saves.
    void questionAnswers()
    {
        ScriptedUiScope ui;
        Form<EditorDialog> f(question);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));

        type(&f, u"Veli"_s);
        ui->answer(Answer::Cancel);
        leave(&f, Way::Escape);
        QVERIFY(f.isVisible());
        QCOMPARE(ui->questions, QStringList{SaveChangesQuestion()});
        QCOMPARE(f.name->text(), u"Veli"_s);

        f.name->selectAll();
        QTest::keyClick(f.name, Qt::Key_Delete);
        ui->answer(Answer::Yes);
        leave(&f, Way::CloseBox);
        QVERIFY(f.isVisible());
        QCOMPARE(ui->lastText(), u"Hata:Adı boş olamaz."_s);
        QVERIFY(f.ds.isEditing());

        type(&f, u"Veli"_s);
        ui->answer(Answer::No);
        leave(&f, Way::CloseButton);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.ds.value(u"ADI"_s).toString(), u"Ali"_s);

        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        type(&f, u"Veli"_s);
        ui->answer(Answer::Yes);
        leave(&f, Way::Escape);
        QVERIFY(!f.isVisible());
        QVERIFY(!f.ds.isEditing());
        QCOMPARE(f.ds.value(u"ADI"_s).toString(), u"Veli"_s);
        QVERIFY(ui->drained());
    }

    // The card: "Vazgeç" drops a typed change without a question, a refused "Sakla" keeps the
    // card open with what was typed, "Sakla" closes accepted, and shown again the card asks on
    // Escape, its Yes saving through the card's own save.
    void cardButtons()
    {
        ScriptedUiScope ui;
        Card c;
        c.show();
        QVERIFY(QTest::qWaitForWindowActive(&c));
        type(&c, u"Veli"_s);
        c.btnVazgec->click();
        QVERIFY(!c.isVisible());
        QCOMPARE(c.result(), int(QDialog::Rejected));
        QCOMPARE(c.ds.value(u"ADI"_s).toString(), u"Ali"_s);
        QVERIFY(ui->messages.isEmpty());

        c.show();
        QVERIFY(QTest::qWaitForWindowActive(&c));
        type(&c, u"Veli"_s);
        c.refuse = true;
        c.btnSakla->click();
        QVERIFY(c.isVisible());
        QCOMPARE(c.name->text(), u"Veli"_s);
        c.refuse = false;
        c.btnSakla->click();
        QVERIFY(!c.isVisible());
        QCOMPARE(c.result(), int(QDialog::Accepted));
        QCOMPARE(c.ds.value(u"ADI"_s).toString(), u"Veli"_s);

        c.show();
        QVERIFY(QTest::qWaitForWindowActive(&c));
        type(&c, u"Can"_s);
        ui->answer(Answer::Yes);
        leave(&c, Way::Escape);
        QVERIFY(!c.isVisible());
        QCOMPARE(ui->questions, QStringList{SaveChangesQuestion()});
        QCOMPARE(c.saves, 3);
        QCOMPARE(c.ds.value(u"ADI"_s).toString(), u"Can"_s);
    }

    // The layout and list pieces the forms share: captions flowing four pairs a row (an editor
    // may take two pairs' room), the move buttons over a dataset (doing nothing while it is
    // closed), and dropping what a dataset holds unsaved.
    void buildingBlocks()
    {
        ScriptedUiScope ui;
        QWidget w;
        auto *grid = new QGridLayout(&w);
        FlowingRows put(&w, grid, 4);
        QList<QWidget *> editors;
        for (int i = 0; i < 6; ++i) editors << new QWidget(&w);
        for (int i = 0; i < 5; ++i) put(u"Alan %1"_s.arg(i), editors[i]);
        QLabel *wide = put(u"Geniş"_s, editors[5], 2);
        const auto at = [grid](QWidget *e) {
            int r, c, rs, cs;
            grid->getItemPosition(grid->indexOf(e), &r, &c, &rs, &cs);
            return QList<int>{r, c, cs};
        };
        QCOMPARE(at(editors[3]), (QList<int>{0, 7, 1}));
        QCOMPARE(at(editors[4]), (QList<int>{1, 1, 1}));
        QCOMPARE(at(editors[5]), (QList<int>{1, 3, 3}));
        QCOMPARE(wide->text(), u"Geniş"_s);
        QCOMPARE(put.row(), 1);
        QCOMPARE(put.column(), 6);

        Dataset ds;
        DefineFields(&ds, {{.name = "ADI", .type = QMetaType::QString}});
        auto *bar = new QHBoxLayout;
        grid->addLayout(bar, 2, 0);
        bool refreshed = false;
        AddMoveButtons(&w, bar, &ds, [&] { refreshed = true; });
        Widget<QToolButton>(&w, u"navLast"_s)->click();   // closed: nothing to move
        ds.open();
        for (const QString &n : {u"Ali"_s, u"Veli"_s, u"Can"_s}) {
            ds.append();
            ds.setValue(u"ADI"_s, n);
            ds.post();
        }
        Widget<QToolButton>(&w, u"navFirst"_s)->click();
        QCOMPARE(ds.recNo(), 0);
        Widget<QToolButton>(&w, u"navNext"_s)->click();
        QCOMPARE(ds.recNo(), 1);
        Widget<QToolButton>(&w, u"navLast"_s)->click();
        QCOMPARE(ds.recNo(), 2);
        Widget<QToolButton>(&w, u"navRefresh"_s)->click();
        QVERIFY(refreshed);
        QVERIFY(ui->messages.isEmpty());

        ds.edit();
        ds.setValue(u"ADI"_s, u"Cem"_s);
        QVERIFY(AnyUnsavedChanges({&ds}));
        DropUnsavedChanges({&ds, nullptr});
        QVERIFY(!ds.isEditing());
        QCOMPARE(ds.value(u"ADI"_s).toString(), u"Can"_s);
    }

    // A rule that throws keeps the form open and shows the error once.
    void throwingRuleKeepsTheForm()
    {
        ScriptedUiScope ui;
        EditorDialog d;
        d.setCloseRule([]() -> bool { throw DbError(u"kural bozuk"_s); });
        d.show();
        d.reject();
        QVERIFY(d.isVisible());
        QCOMPARE(ui->texts(), QStringList{u"Hata:kural bozuk"_s});
        d.setCloseRule({});
        d.reject();
        QVERIFY(!d.isVisible());
    }
};

VELMORA_TEST_MAIN(TstEditorForm)
#include "tst_editor_form.moc"
