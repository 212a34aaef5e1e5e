// The ADO twin of the browse list base: its query runs on the data module's third
// connection; no Save button; setrights disables New, Change and Delete; in-grid edits write
// back only over the row as it was read.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/lists/liste_br_w.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Runs a small list form over a three-row table and checks its search, buttons, in-grid editing
// and closing. The subclass supplies the query, key and update table, and open() makes the
// remaining setup calls in a fixed order. The form reads and writes through ADOConnection1, while
// the main connection builds the table, plays the other user and reads back what was stored. The
// table is rebuilt before each test, so edits made by one do not reach the next.
class TFormTstSiparis : public TFormListeBrW {
public:
    TFormTstSiparis()
    {
        setObjectName(QStringLiteral("FormTstSiparis"));
        setSqlLines({QStringLiteral("SELECT SIP_ID, ACIKLAMA, ADET"), QStringLiteral("FROM TST_WSIP"),
                     QStringLiteral("WHERE 1=1"), QString(), QStringLiteral("ORDER BY SIP_ID")});
        // Comes after the SQL is set, because the fields described are those of that query.
        TableBr->describeFields();
        key_field = QStringLiteral("SIP_ID");
        setUpdateTable(QStringLiteral("TST_WSIP"), {QStringLiteral("TST_WSIP")});
    }
};
}   // namespace

class TstListeBrW : public QObject {
    Q_OBJECT
    PgConnection main;

    // Returns the first column of the first row, not a number of rows. It runs on the main
    // connection, so it sees a form's edit only once that is committed on the other one.
    int count(const QString &sql) { return main.exec(sql).value(0, 0).toInt(); }

    // The form has no parent. A test either deletes it or closes it through its own button.
    TFormTstSiparis *open(bool tabledit, bool btnvisible, bool multiselect)
    {
        auto *f = new TFormTstSiparis;
        // Rights 0 disable New, Change and Delete whatever flags go to createform below.
        f->setrights(0);
        f->setkeyfield(QStringLiteral("SIP_ID"));
        f->setsomethings();
        f->createform(false, false, true, btnvisible, tabledit, multiselect);
        return f;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const ConnectionSettings cs = TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema());
        main.open(cs);
        SetMainConnection(&main);
        DM1().ADOConnection1().open(cs);
    }
    void cleanupTestCase()
    {
        // Both connections are let go here; the global pointer must not outlive the member it
        // points to.
        DM1().ADOConnection1().close();
        SetMainConnection(nullptr);
    }
    void init()
    {
        main.execScript(QStringLiteral(
            "DROP TABLE IF EXISTS TST_WSIP;"
            "CREATE TABLE TST_WSIP (SIP_ID integer PRIMARY KEY, ACIKLAMA varchar(40), ADET integer);"
            "INSERT INTO TST_WSIP VALUES (1, 'Paspas takımı', 2), (2, 'Çamurluk', 4), (3, 'Işıklı logo', 1);"));
    }

    void runsOnTheThirdConnection()
    {
        ScriptedUiScope s;
        QPointer<TFormTstSiparis> f = open(false, true, false);
        QCOMPARE(f->TableBr->connection(), &DM1().ADOConnection1());
        QCOMPARE(f->listConnection(), &DM1().ADOConnection1());
        QCOMPARE(f->TableBr->recordCount(), 3);
        // The same search as the base list.
        Q_EMIT f->dbgridbr->headerClicked(QStringLiteral("ACIKLAMA"));
        auto *ed = f->findChild<QLineEdit *>(QStringLiteral("Tanim"));
        ed->setText(QStringLiteral("IŞIK"));
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(f->TableBr->recordCount(), 1);
        QCOMPARE(f->TableBr->value(QStringLiteral("SIP_ID")).toInt(), 3);
        delete f;
    }

    void noSaveButtonAndRightsDisable()
    {
        ScriptedUiScope s;
        QPointer<TFormTstSiparis> f = open(false, true, false);
        QVERIFY(!f->findChild<QPushButton *>(QStringLiteral("btnSave")));
        QVERIFY(!f->btnSave);
        for (QPushButton *b : {f->btnNew, f->btnEdit, f->btnDelete}) {
            // isHidden() reports an explicit hide, so it works before the form is shown;
            // isVisible() would be false for every button here.
            QVERIFY(!b->isHidden());
            QVERIFY(!b->isEnabled());
        }
        // A disabled button looks disabled: its caption is not drawn in the navy of the others.
        f->resize(800, 400);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.data()));
        const auto navyPixels = [](QPushButton *b) {
            const QImage img = b->grab().toImage();
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    // The comparison adds 1 for a dark blue pixel and 0 for any other.
                    n += c.blue() > 90 && c.red() < 60 && c.green() < 60;
                }
            return n;
        };
        // The enabled Close button proves that the counter does find navy; without it the zeros
        // below would prove nothing.
        QVERIFY(navyPixels(f->btnClose) > 0);
        for (QPushButton *b : {f->btnNew, f->btnEdit, f->btnDelete}) QCOMPARE(navyPixels(b), 0);
        f->hide();
        // Called directly, past the disabled buttons: the methods refuse by themselves, and
        // deleting does not even ask.
        QVERIFY(!f->newok());
        QVERIFY(!f->editok());
        QVERIFY(!f->deleteok(true));
        QVERIFY(s->questions.isEmpty());
        f->disablebuttons();
        for (QPushButton *b : {f->btnNew, f->btnEdit, f->btnDelete, f->btnPrint, f->btnExport}) QVERIFY(b->isHidden());
        QVERIFY(!f->btnClose->isHidden());
        delete f;
    }

    // Opened with every flag on and no button re-enabled: rows are edited in the grid,
    // closing with a pending edit asks the question.
    void inGridEditAsksOnClose()
    {
        ScriptedUiScope s;
        QPointer<TFormTstSiparis> f = open(true, true, true);
        QVERIFY(!f->btnNew->isEnabled());
        QVERIFY(f->TableBr->locate(QStringLiteral("SIP_ID"), 2));
        QAbstractItemModel *m = f->DS_BR;
        // Writing through the model puts the dataset in edit state without posting. recNo() serves
        // as the model row, so it is read after locate().
        QVERIFY(m->setData(m->index(f->TableBr->recNo(), f->dbgridbr->columnIndex(QStringLiteral("ADET"))), 6, Qt::EditRole));
        QCOMPARE(f->TableBr->state(), Dataset::Edit);
        // Queued before the click, because the question comes up while the click is being handled.
        s->answer(Answer::Yes);
        f->btnClose->click();
        QVERIFY(s->shown(QStringLiteral("Yeni/Değiştirilen kaydı saklamak istiyor musunuz?")));
        QCOMPARE(count(QStringLiteral("SELECT ADET FROM TST_WSIP WHERE SIP_ID = 2")), 6);
        // No event loop runs here, so the form's deferred deletion is carried out by hand before
        // the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.isNull());
    }

    void changedMeanwhileIsNotOverwritten()
    {
        ScriptedUiScope s;
        QPointer<TFormTstSiparis> f = open(true, true, false);
        QVERIFY(f->TableBr->locate(QStringLiteral("SIP_ID"), 1));
        f->TableBr->edit();
        f->TableBr->setValue(QStringLiteral("ADET"), 9);
        // Must fall between edit() and post(): the form read ADET as 2, the table now holds 3, and
        // posting 9 has to fail.
        main.exec(QStringLiteral("UPDATE TST_WSIP SET ADET = 3 WHERE SIP_ID = 1"));   // another user
        bool failed = false;
        try {
            f->TableBr->post();
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
        // The failed post keeps the row in edit, so it is cancelled before the form is deleted.
        QCOMPARE(f->TableBr->state(), Dataset::Edit);
        QCOMPARE(count(QStringLiteral("SELECT ADET FROM TST_WSIP WHERE SIP_ID = 1")), 3);
        f->TableBr->cancel();
        delete f;
    }

    void readOnlyWithoutTabledit()
    {
        ScriptedUiScope s;
        QPointer<TFormTstSiparis> f = open(false, true, false);
        QVERIFY(f->TableBr->isReadOnly());
        // The read-only state must reach the model's cell flags too, since the grid decides by
        // them whether a cell opens.
        QVERIFY(!(f->DS_BR->flags(f->DS_BR->index(0, 0)) & Qt::ItemIsEditable));
        f->btnClose->click();
        QVERIFY(s->questions.isEmpty());
    }
};

VELMORA_TEST_MAIN(TstListeBrW)
#include "tst_liste_br_w.moc"
