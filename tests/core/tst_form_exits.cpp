// The ways out of a form, driven as a user drives them: a value typed into a grid cell whose
// editor is still open reaches the close rule on every way out, a card's "Sakla" posts its
// row and closes also when nothing was typed, and a window opened from a modal form is usable
// at once.
#include "core/db/main_connection.h"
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
