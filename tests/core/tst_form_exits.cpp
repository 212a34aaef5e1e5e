// The ways out of a form, driven as a user drives them: a value typed into a grid cell whose
// editor is still open reaches the close rule on every way out, a card's "Sakla" posts its
// row and closes also when nothing was typed, and a window opened from a modal form is usable
// at once.
#include "core/db/main_connection.h"
#include "core/grid/grid_cells.h"
#include "tests/core/robot_card.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// A card over one TRB_KART row, opened in edit; "Sakla" saves it by the code K_NO.
class CodeCard : public CardDialog {
public:
    Dataset row;
    explicit CodeCard(int no)
    {
        setObjectName(u"CodeCard"_s);
        row.setSql(u"SELECT K_NO, K_ADI FROM TRB_KART WHERE K_NO = :K_NO"_s);
        row.setModifySql(u"UPDATE TRB_KART SET K_ADI = :K_ADI WHERE K_NO = :OLD_K_NO"_s);
        row.setParam(u"K_NO"_s, no);
        row.open();
        row.edit();
        contentLayout()->addWidget(BoundEditor<DBEdit>(this, "edAdi", &row, "K_ADI"));
        addCardButtons(&row);
    }

protected:
    bool saveCard() override { return SaveCardRow(&row, u"K_NO"_s, u"Kod boş."_s); }
};
// The lines of TRB_KART row 1 kept as cached updates: a typed cell stays pending until the
// form saves, so every way out asks. S_TEXT is an editable drop-down, S_MIKTAR a column over
// a value list.
class LinesCard : public EditorDialog {
public:
    Dataset lines;
    GridView *grid = nullptr;
    LinesCard()
    {
        setObjectName(u"LinesCard"_s);
        ValueLists::instance().put(u"cxTstMiktar"_s, ValueLists::pairs({{2, u"İki"_s}, {5, u"Beş"_s}, {10, u"On"_s}}));
        lines.setSql(u"SELECT S_ID, K_NO, S_TEXT, S_MIKTAR FROM TRB_SATIR WHERE K_NO = 1 ORDER BY S_ID"_s);
        lines.setModifySql(u"UPDATE TRB_SATIR SET S_TEXT = :S_TEXT, S_MIKTAR = :S_MIKTAR WHERE S_ID = :OLD_S_ID"_s);
        lines.setCachedUpdates(true);
        lines.open();
        lines.field(u"S_ID"_s).setVisible(false);
        lines.field(u"K_NO"_s).setVisible(false);
        lines.field(u"S_MIKTAR"_s).setValueList(u"cxTstMiktar"_s);
        grid = new GridView(this, u"GridSatir"_s);
        auto *model = new DatasetModel(&lines, grid);
        model->setEditable(true);
        grid->setModel(model);
        grid->setEditable(true);
        GridCells::of(grid).setTextDropDown(u"S_TEXT"_s, {u"FİLTRE"_s, u"YAĞ"_s, u"BUJİ"_s}, true, 20);
        LinkGridCursor(grid, &lines);
        contentLayout()->addWidget(grid);
        addCloseButton();
        setCloseRule(AskToSaveUnsaved({&lines}, [this] {
            lines.applyUpdates();
            lines.commitUpdates();
        }));
        resize(480, 300);
    }
};
} // namespace

class TstFormExits : public QObject {
    Q_OBJECT
    PgConnection db;

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        CreateRobotTables(db);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }

    void openCellReachesTheCloseRule_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("close box") << true;
        QTest::newRow("Kapat") << false;
    }
    // A value typed into a cell, its editor still open, then the form left: the cell is
    // written as leaving it would write it (this grid stores a row as it is left), so the
    // form closes with the value stored.
    void openCellReachesTheCloseRule()
    {
        QFETCH(bool, closeBox);
        ScriptedUiScope ui;
        RobotCard card(1);
        Robot r(&card);
        r.typeInCell(u"GridSatir"_s, 0, u"S_TEXT"_s, u"BUJİ"_s);
        QVERIFY(r.cellEditorOpen(u"GridSatir"_s));
        if (closeBox) r.closeBox();
        else r.click(u"btnKapat"_s);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u'|')));
        QVERIFY(!card.isVisible());
        QCOMPARE(Robot::stored(u"SELECT S_TEXT FROM TRB_SATIR WHERE K_NO = 1 ORDER BY S_ID LIMIT 1"_s).toString(), u"BUJİ"_s);
        db.exec(u"UPDATE TRB_SATIR SET S_TEXT = 'FİLTRE' WHERE S_ID = (SELECT min(S_ID) FROM TRB_SATIR)"_s);
    }

    void openListCellReachesTheCloseRule_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        for (const char *way : {"close box", "Kapat", "Escape"}) {
            QTest::addRow("%s, editable drop-down", way) << way << u"S_TEXT"_s << u"SİLECEK"_s << u"SİLECEK"_s << u"SİLECEK"_s;
            QTest::addRow("%s, value list", way) << way << u"S_MIKTAR"_s << u"On"_s << u"On"_s << u"10"_s;
        }
    }
    // A value typed into a list cell whose editor is still open, then the form left: the
    // cell's value reaches the rows first, so the close rule asks; "Cancel" keeps the form
    // with what was typed, "Yes" saves it.
    void openListCellReachesTheCloseRule()
    {
        QFETCH(QString, way);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        db.exec(u"UPDATE TRB_SATIR SET S_TEXT = 'FİLTRE', S_MIKTAR = 2 WHERE S_ID = (SELECT min(S_ID) FROM TRB_SATIR)"_s);
        ScriptedUiScope ui;
        LinesCard card;
        Robot r(&card);
        const auto leave = [&] {
            if (way == u"close box"_s) r.closeBox();
            else if (way == u"Kapat"_s) r.click(u"btnKapat"_s);
            else r.key(Qt::Key_Escape);
        };
        r.typeInCell(u"GridSatir"_s, 0, field, typed);
        QVERIFY(r.cellEditorOpen(u"GridSatir"_s));
        if (way == u"Escape"_s) {
            // Escape in an open cell takes its typing back, as the grid does; the form stays.
            leave();
            QVERIFY(card.isVisible());
            QVERIFY(!r.cellEditorOpen(u"GridSatir"_s));
            QVERIFY(!card.lines.hasUnsavedChanges());
            r.typeInCell(u"GridSatir"_s, 0, field, typed);
            r.key(Qt::Key_Return);   // the cell is left: its value is pending in the rows
        }
        ui->answer(Answer::Cancel);
        leave();
        QVERIFY(card.isVisible());
        QCOMPARE(ui->questions, QStringList{SaveChangesQuestion()});
        QCOMPARE(r.cellText(u"GridSatir"_s, 0, field), shown);
        ui->answer(Answer::Yes);
        leave();
        QVERIFY2(!card.isVisible(), qPrintable(ui->texts().join(u'|')));
        QCOMPARE(Robot::stored(u"SELECT %1 FROM TRB_SATIR ORDER BY S_ID LIMIT 1"_s.arg(field)).toString(), stored);
        QVERIFY2(ui->texts() == (QStringList{SaveChangesQuestion(), SaveChangesQuestion()}), qPrintable(ui->texts().join(u'|')));
    }

    void cardSaklaPostsAndCloses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("nothing typed") << QString() << u"NORVA MERKEZ"_s;
        QTest::newRow("a name typed") << u"GÜNEY ŞUBE"_s << u"GÜNEY ŞUBE"_s;
    }
    // "Sakla" on a card whose row is in edit posts it and closes the card accepted.
    void cardSaklaPostsAndCloses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        db.exec(u"UPDATE TRB_KART SET K_ADI = 'NORVA MERKEZ' WHERE K_NO = 1"_s);
        ScriptedUiScope ui;
        CodeCard card(1);
        Robot r(&card);
        if (!typed.isEmpty()) r.enter(u"edAdi"_s, typed);
        r.click(u"btnSakla"_s);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u'|')));
        QVERIFY(!card.isVisible());
        QCOMPARE(card.result(), int(QDialog::Accepted));
        QVERIFY(!card.row.isEditing());
        QCOMPARE(Robot::stored(u"SELECT K_ADI FROM TRB_KART WHERE K_NO = 1"_s).toString(), stored);
    }

    void windowFromAModalFormIsUsable_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::newRow("editor dialog") << true;
        QTest::newRow("editor window") << false;
    }
    // A form opened while a modal one is up takes the keyboard and the mouse at once: it is
    // the active window and its "Kapat" closes it.
    void windowFromAModalFormIsUsable()
    {
        QFETCH(bool, dialog);
        ScriptedUiScope ui;
        QDialog modal;
        modal.setObjectName(u"ModalCaller"_s);
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        QVERIFY(QTest::qWaitForWindowActive(&modal));
        QPointer<QWidget> opened;
        if (dialog) {
            auto *d = new EditorDialog;
            d->addCloseButton();
            opened = d;
        } else {
            auto *w = new EditorWindow;
            w->addCloseButton();
            opened = w;
        }
        opened->setObjectName(u"Opened"_s);
        opened->setAttribute(Qt::WA_DeleteOnClose);
        Robot r(opened);
        QVERIFY(QApplication::activeWindow() == opened);
        r.click(u"btnKapat"_s);
        QVERIFY(!opened || !opened->isVisible());
        delete opened.data();
    }
};

VELMORA_TEST_MAIN(TstFormExits)
#include "tst_form_exits.moc"
