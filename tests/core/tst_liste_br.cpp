// The browse list base on a small fixture table: browsing, the search by column kind with
// bound values, New / Change / Save / Delete, the close question, select mode, the right
// letters on the buttons and the statement display.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/forms/message_board.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_dialogs.h"
#include "core/grid/grid_view.h"
#include "core/lists/liste_br.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

namespace {

// A child as the subsystems write them: statement lines, delete statement, usage count,
// in-grid writes, and a Delete handler that confirms, checks usage and deletes.
class TFormTstListe : public TFormListeBr {
public:
    // Builds the list wholly in code, so each test that creates one gets the same statements,
    // labels and key without a form file. openList() and the select mode test then run the opener
    // calls on it.
    TFormTstListe()
    {
        setObjectName(QStringLiteral("FormTstListe"));
        setWindowTitle(QStringLiteral("Deneme Listesi"));
        // The position of each line matters: index 2 is the fixed WHERE, index 3 stays blank until
        // a search puts its condition there, and index 5 holds the order. The tests read the
        // condition back with sqlLines().value(3), so inserting a line above it would break them.
        setSqlLines({QStringLiteral("SELECT ID, ADI, TUTAR, TARIH, ORG_TIP"), QStringLiteral("FROM TST_LISTE"),
                     QStringLiteral("WHERE 1=1"), QString(), QString(), QStringLiteral("ORDER BY ID")});
        // The fields are described before field() is used to label them; the labels set here are
        // what the grid caption and the export header are later compared with.
        TableBr->describeFields();
        TableBr->field(QStringLiteral("ADI")).setDisplayLabel(QStringLiteral("Adı")).setDisplayWidth(24);
        TableBr->field(QStringLiteral("TUTAR")).setDisplayLabel(QStringLiteral("Tutar"));
        TableBr->field(QStringLiteral("TARIH")).setDisplayLabel(QStringLiteral("Tarih")).setDisplayWidth(10);
        // The value list makes the search editor of this column a combo box, although the column
        // itself is a smallint. comboSearchByItemValue depends on this.
        TableBr->field(QStringLiteral("ORG_TIP")).setDisplayLabel(QStringLiteral("Org.")).setValueList(QStringLiteral("cxRepOrg"));
        // ID is the primary key, so one run of this statement removes one row or none. A multi-row
        // delete treats a run that removes none as a failure.
        QSil->setSql(QStringLiteral("DELETE FROM TST_LISTE WHERE ID = :ID"));
        // The count is what kontrolCount() is tested against in btnDeleteClick(). With the fixture
        // it is 1 for ID 5 and 0 for the other rows.
        QKontrol->setSql(QStringLiteral("SELECT COUNT(*) AS KAYIT_ADET FROM TST_KULLANIM WHERE ID = :ID"));
        key_field = QStringLiteral("ID");
        setUpdateTable(QStringLiteral("TST_LISTE"), {QStringLiteral("TST_LISTE")});
    }
    // Asks first, then checks usage, then deletes. Each early return leaves the table untouched,
    // so a No or Cancel ends before the usage check and a used row ends before the delete.
    void btnDeleteClick() override
    {
        if (!deleteok(false)) return;
        // Comes after the question, so a user who answers Yes on row 5 sees both the question and
        // this warning; the "used row is kept" case expects exactly that.
        if (kontrolCount() > 0) {
            ShowWarning(QStringLiteral("Bu Kayıt Kullanılmış. Silinemez!"));
            return;
        }
        deleteselected();
    }
};

// Returns the IDs in dataset order, which is ORDER BY ID here, so the expected lists in the tests
// must be written in ascending order. An empty dataset gives an empty list.
QList<int> ids(Dataset *ds)
{
    QList<int> out;
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->rowValue(r, ds->field(QStringLiteral("ID")).index()).toInt();
    return out;
}

void processDeferred()
{
    // A plain processEvents() does not carry out deleteLater() requests made outside a running
    // event loop, so they are sent explicitly. The null receiver means the requests of all
    // objects. Without this a QPointer to a closed form would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}   // namespace

class TstListeBr : public QObject {
    Q_OBJECT
    PgConnection db;

    // Reads the first cell of the first row, straight from the server. Tests use it to check what
    // was really stored, apart from what the dataset of the form holds.
    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }

    // Opens a browse list (non-modal) with the protocol every opener follows.
    TFormTstListe *openList(bool tabledit = false, bool multiselect = false, const QString &right = QString())
    {
        // The form has no parent. Callers hold it in a QPointer, which does not own it but turns
        // null when the form frees itself, and delete it themselves where it is still open.
        auto *f = new TFormTstListe;
        f->setrights(0, right);
        f->setkeyfield(QStringLiteral("ID"));
        // Tag 0 goes with plain browsing; selectModeReturnsKey sets 1 for a list that has to
        // return a key.
        f->setProperty("tag", 0);
        f->setsomethings();
        // The first two arguments are off here and on in the select mode test, which runs the list
        // as a dialog with the Select button. A false fourth argument hides the editing, print and
        // export buttons, as disablebuttonsHidesAllButSelectAndClose shows.
        f->createform(false, false, true, true, tabledit, multiselect);
        return f;
    }
    void searchFor(TFormListeBr *f, const QString &field, const QString &text)
    {
        // Must come before the lookup below: the clicked column decides the search editor. The
        // name Tanim stays the same while its class is a line edit, a date edit or a combo box, so
        // the lookup also checks the class.
        Q_EMIT f->dbgridbr->headerClicked(field);
        auto *ed = f->findChild<QLineEdit *>(QStringLiteral("Tanim"));
        QVERIFY(ed);
        ed->setText(text);                // typed text with Turkish letters
        // setText() sends no key event, and an Enter that directly follows a search is ignored.
        // End counts as another key and leaves the text as it is.
        QTest::keyClick(ed, Qt::Key_End);  // a key between two searches, as typing gives
        QTest::keyClick(ed, Qt::Key_Return);
    }

private Q_SLOTS:
    // Runs once, before any list is built. The forms are given no connection by the tests, so the
    // main connection has to be in place first; sharing it with count() also lets a test look at
    // its transaction state.
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
    }
    // The connection is a member of this test object, so the global pointer is cleared before the
    // object goes away.
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        // Runs before every test function and every data row, so each starts from the same six
        // rows whatever the previous one deleted. The INSERT leaves ORG_TIP null and the UPDATE
        // fills it: 2 for rows 2 and 4, null for row 5, 1 for rows 1, 3 and 6. IDs run from 1
        // without gaps, which lets tests take id - 1 as the source row.
        db.execScript(QStringLiteral(
            "DROP TABLE IF EXISTS TST_LISTE; DROP TABLE IF EXISTS TST_KULLANIM;"
            "CREATE TABLE TST_LISTE (ID integer PRIMARY KEY, ADI varchar(40), TUTAR double precision, TARIH date,"
            "  ORG_TIP smallint);"
            "CREATE TABLE TST_KULLANIM (ID integer);"
            "INSERT INTO TST_LISTE VALUES (1, 'Işık Otomotiv', 100.5, '2026-01-10'),"
            " (2, 'İstanbul Servis', 250, '2026-02-01'), (3, 'O''Brien Parça', 75, '2025-12-20'),"
            " (4, 'ŞÜKRÜ ÇELİK', 500, '2026-03-15'), (5, 'Ilgaz Motor', 0, NULL), (6, 'İndirim %50_özel', 10, '2026-02-10');"
            "INSERT INTO TST_KULLANIM VALUES (5);"
            "UPDATE TST_LISTE SET ORG_TIP = CASE WHEN ID IN (2, 4) THEN 2 WHEN ID = 5 THEN NULL ELSE 1 END;"));
    }

    void browseShowsRowsAndKeySearch()
    {
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList();
        QVERIFY(f->isVisible());
        QCOMPARE(f->TableBr->recordCount(), 6);
        QCOMPARE(f->dbgridbr->rowCount(), 6);
        // isHidden() tells whether the button itself was hidden, without depending on its parents
        // being on screen.
        QVERIFY(f->btnSelect->isHidden());
        for (const char *n : {"btnNew", "btnEdit", "btnSave", "btnDelete", "btnPrint", "btnExport", "btnClose"})
            QVERIFY2(f->findChild<QPushButton *>(QLatin1String(n)) && !f->findChild<QPushButton *>(QLatin1String(n))->isHidden(), n);
        // The key field is searched as a number from its own column.
        QCOMPARE(f->Alan->text(), QStringLiteral("ID"));
        QCOMPARE(f->searchField(), QStringLiteral("ID"));
        QCOMPARE(f->searchKind(), int(ListSearch::Numeric));
        QCOMPARE(f->SortField->text(), QStringLiteral("ID"));
        // The grid shows the fields as the child labelled them, the footer counts the rows.
        QCOMPARE(f->dbgridbr->column(QStringLiteral("ADI"))->caption, QStringLiteral("Adı"));
        QCOMPARE(f->dbgridbr->footerText(QStringLiteral("ID")), QStringLiteral("6"));

        const QString dir = QStringLiteral(VELMORA_BUILD_ROOT "/screens");
        // QPixmap::save() does not create folders, so the target folder is made first.
        QDir().mkpath(dir);
        f->resize(900, 420);
        QVERIFY(f->grab().save(dir + QStringLiteral("/liste_br.png")));
        f->close();
        // The form deletes itself through a deferred request, so f is still set right after
        // close() and turns null only once the request has been carried out.
        processDeferred();
        QVERIFY(f.isNull());   // a browser frees itself on close
    }

    void searchByColumnKind_data()
    {
        // The column names must match the QFETCH names in the test of the same name. The expected
        // lists are the IDs left after the search, in ascending order.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("text, Turkish dotless I") << "ADI" << "ışık" << QList<int>{1};
        QTest::newRow("text, Turkish capitals") << "ADI" << "IŞIK" << QList<int>{1};
        QTest::newRow("text, dotted capital I") << "ADI" << "istanbul" << QList<int>{2};
        QTest::newRow("text, I is not İ") << "ADI" << "ılgaz" << QList<int>{5};
        // Matches in the middle of "ŞÜKRÜ", so a text search looks for the typed letters anywhere
        // in the value and folds case on both sides.
        QTest::newRow("text, inner letters") << "ADI" << "ükr" << QList<int>{4};
        QTest::newRow("text, apostrophe") << "ADI" << "o'brien" << QList<int>{3};
        QTest::newRow("text, percent is literal") << "ADI" << "%5" << QList<int>{6};
        QTest::newRow("text, underscore is literal") << "ADI" << "0_ö" << QList<int>{6};
        // Matches across the blank in "Işık Otomotiv". If blanks were dropped from the typed text,
        // "ko" would find no row.
        QTest::newRow("text, blanks kept") << "ADI" << "k o" << QList<int>{1};
        QTest::newRow("text, injection") << "ADI" << "x' or 1=1 --" << QList<int>{};
        // A number search means this value or more: 250 keeps row 2 (250) and row 4 (500) and
        // drops 100.5, 75, 0 and 10.
        QTest::newRow("number from value up") << "TUTAR" << "250" << QList<int>{2, 4};
        // The comma is read as the decimal sign, giving 100.5. Row 1 holds exactly that amount and
        // is kept, which also shows that the limit itself is included.
        QTest::newRow("number, Turkish decimal") << "TUTAR" << "100,5" << QList<int>{1, 2, 4};
        // Text that is not a number finds no rows; it is not taken as 0, which would have returned
        // all six.
        QTest::newRow("number, not a number") << "TUTAR" << "1 or 1=1" << QList<int>{};
        QTest::newRow("key number") << "ID" << "5" << QList<int>{5, 6};
    }
    void searchByColumnKind()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList();
        searchFor(f, field, text);
        QCOMPARE(ids(f->TableBr), expected);
        // The condition must go to the line after this one; the fixed WHERE stays as the
        // constructor wrote it, so the next search can replace the condition alone.
        QCOMPARE(f->sqlLines().value(2), QStringLiteral("WHERE 1=1"));
        QVERIFY(!f->sqlLines().value(3).contains(text));   // the value is bound, never pasted
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TST_LISTE")), 6);
        // Fails if a scripted answer or dialog was left unused, that is, if something expected was
        // not asked.
        QVERIFY(s->drained());
        delete f;
    }

    void dateSearchAndNoDate()
    {
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList();
        // A click on a cell picks the search column just as a click on the header does.
        Q_EMIT f->dbgridbr->cellClicked(0, QStringLiteral("TARIH"));
        QCOMPARE(f->searchKind(), int(ListSearch::Date));
        auto *d = f->findChild<QDateEdit *>(QStringLiteral("Tanim"));
        QVERIFY(d);
        d->setDate(QDate(2026, 2, 1));
        QTest::keyClick(d, Qt::Key_Return);
        // From 1 February 2026 on: row 2 falls on the day itself, row 6 on the 10th and row 4 in
        // March. Rows 1 and 3 are earlier, and the null date of row 5 satisfies no comparison.
        QCOMPARE(ids(f->TableBr), (QList<int>{2, 4, 6}));
        QVERIFY(f->sqlLines().value(3).contains(QStringLiteral(":trh")));
        QCOMPARE(f->TableBr->param(QStringLiteral("trh")).toDate(), QDate(2026, 2, 1));

        // Without a date, answered Yes: the search line becomes blank and all rows show.
        d->setDate(d->minimumDate());
        // The minimum date of the editor counts as no date. The answer has to be queued before the
        // key, because the question is raised and answered while the key press is handled.
        s->answer(Answer::Yes);
        // The first search has set this flag, which makes the next Enter do nothing. Clearing it
        // by hand stands for another key press in between.
        f->doubleenter = false;
        QTest::keyClick(d, Qt::Key_Return);
        QVERIFY(s->shown(QStringLiteral("Tüm kayıtları görmek istiyor musunuz?")));
        // The line is emptied, not replaced by a wide condition, so row 5 with its null date comes
        // back as well. An empty text or number search keeps a condition instead.
        QCOMPARE(f->sqlLines().value(3), QString());
        QCOMPARE(f->TableBr->recordCount(), 6);
        delete f;
    }

    // The search key as a user presses it: to the widget that has the keyboard focus.
    void dateSearchFromTheFocusedEditor()
    {
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList();
        // Qt reports a focus widget only while one of the application's windows is active, so the
        // form is activated and waited for before the focus is used.
        QApplication::setActiveWindow(f);
        QVERIFY(QTest::qWaitForWindowActive(f));
        Q_EMIT f->dbgridbr->headerClicked(QStringLiteral("TARIH"));
        auto *d = f->findChild<QDateEdit *>(QStringLiteral("Tanim"));
        d->setDate(QDate(2026, 3, 1));
        d->setFocus();
        QVERIFY(QApplication::focusWidget());
        int reopened = 0;
        connect(f->TableBr, &Dataset::resetDone, this, [&] { ++reopened; });
        // The key goes to the widget that has the focus, not to the date edit found by name, so it
        // takes the way a real key press takes.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(ids(f->TableBr), (QList<int>{4}));
        // Closing and opening the dataset each emit resetDone, so one search counts 2. A count of
        // 4 would mean that the same Enter was handled twice.
        QCOMPARE(reopened, 2);   // one search: closed and opened once
        QVERIFY(f->doubleenter);
        delete f;
    }

    void comboSearchByItemValue_data()
    {
        // item is the combo index, -1 for nothing chosen. An answer of -1 means that no question
        // is expected and none is queued.
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("OB") << 2 << -1 << QList<int>{2, 4};
        // A chosen item is compared for equality, unlike a typed number: value 1 finds rows 1, 3
        // and 6 but not rows 2 and 4, which hold 2.
        QTest::newRow("OM") << 1 << -1 << QList<int>{1, 3, 6};
        // With nothing chosen and Yes, the condition becomes zero or more. Row 5 has a null
        // ORG_TIP and is left out, so only five rows show.
        QTest::newRow("nothing chosen, Yes: zero and more") << -1 << int(Answer::Yes) << QList<int>{1, 2, 3, 4, 6};
    }
    void comboSearchByItemValue()
    {
        QFETCH(int, item);
        QFETCH(int, answer);
        QFETCH(QList<int>, expected);
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList();
        Q_EMIT f->dbgridbr->headerClicked(QStringLiteral("ORG_TIP"));
        // The kind follows the column type, so a combo column still searches as a number.
        QCOMPARE(f->searchKind(), int(ListSearch::Numeric));
        auto *c = f->findChild<QComboBox *>(QStringLiteral("Tanim"));
        QVERIFY(c);
        QCOMPARE(c->count(), 4);
        c->setCurrentIndex(item);
        if (answer >= 0) s->answer(Answer(answer));
        QTest::keyClick(c, Qt::Key_Return);
        QCOMPARE(ids(f->TableBr), expected);
        QVERIFY(s->drained());
        delete f;
    }

    void emptySearchAsksFirst_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("text, Yes: every non-null value") << "ADI" << int(Answer::Yes) << QList<int>{1, 2, 3, 4, 5, 6};
        // Row 5 has the amount 0, so zero or more still keeps all six rows.
        QTest::newRow("number, Yes: zero and more") << "TUTAR" << int(Answer::Yes) << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("No changes nothing") << "ADI" << int(Answer::No) << QList<int>{2, 4};
        QTest::newRow("Cancel changes nothing") << "ADI" << int(Answer::Cancel) << QList<int>{2, 4};
    }
    void emptySearchAsksFirst()
    {
        QFETCH(QString, field);
        QFETCH(int, answer);
        QFETCH(QList<int>, expected);
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList();
        // Narrows the list to two rows first. Without this, "all rows" and "nothing changed" would
        // give the same result and the No and Cancel cases would prove nothing.
        searchFor(f, QStringLiteral("TUTAR"), QStringLiteral("200"));
        QCOMPARE(ids(f->TableBr), (QList<int>{2, 4}));
        s->answer(Answer(answer));
        searchFor(f, field, QString());
        QVERIFY(s->shown(QStringLiteral("Tüm kayıtları görmek istiyor musunuz?")));
        QCOMPARE(ids(f->TableBr), expected);
        delete f;
    }

    void secondEnterDoesNotSearchAgain()
    {
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList();
        searchFor(f, QStringLiteral("ADI"), QStringLiteral("servis"));
        QCOMPARE(ids(f->TableBr), (QList<int>{2}));
        int reopened = 0;
        // Connected after the first search, so only later reopenings are counted.
        connect(f->TableBr, &Dataset::resetDone, this, [&] { ++reopened; });
        auto *ed = f->findChild<QLineEdit *>(QStringLiteral("Tanim"));
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(reopened, 0);
        // Any other key lifts the block on Enter. It also changes the text, but the test looks at
        // the number of reopenings and not at the rows found.
        QTest::keyClick(ed, Qt::Key_A);   // another key: the next Enter searches again
        QTest::keyClick(ed, Qt::Key_Return);
        QCOMPARE(reopened, 2);            // closed and opened once more
        delete f;
    }

    void debugSwitchShowsEachSearchStatement()
    {
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList();
        QApplication::setActiveWindow(f);
        QVERIFY(QTest::qWaitForWindowActive(f));
        // Ctrl+Alt+D switches the statement display on, and the same keys switch it off again
        // further down.
        QTest::keyClick(f, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(f->debugOn());
        QString shown;
        // The handler is called while the dialog is open and copies its text out, because the
        // dialog cannot be relied on after it has returned. It must be registered before the
        // search that opens it.
        s->onDialog(QStringLiteral("FormMesajGoster"), [&](QDialog *d) {
            shown = static_cast<TFormMesajGoster *>(d)->memo()->toPlainText();
            return int(QDialog::Accepted);
        });
        searchFor(f, QStringLiteral("ADI"), QStringLiteral("x' or 1=1 --"));
        QVERIFY(s->drained());
        QVERIFY(shown.contains(QStringLiteral("lower(CAST(ADI AS text)) LIKE lower(:ARANAN)")));
        // The statement lines are shown joined by line breaks in their original order, with the
        // condition after the first three.
        QVERIFY(shown.startsWith(QStringLiteral("SELECT ID, ADI, TUTAR, TARIH, ORG_TIP\nFROM TST_LISTE\nWHERE 1=1\n")));
        QVERIFY(!shown.contains(QStringLiteral("1=1 --")));   // the value is bound, not in the text
        // Twice: off again, the next search shows nothing.
        QTest::keyClick(f, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!f->debugOn());
        // No dialog handler is queued for this search; only the rows are checked, to show that
        // searching works as before.
        searchFor(f, QStringLiteral("ADI"), QStringLiteral("ışık"));
        QCOMPARE(ids(f->TableBr), (QList<int>{1}));
        delete f;
    }

    void newChangeAndSave()
    {
        ScriptedUiScope s;
        // The in-grid edit switch is on; with it off, New and Change do not put the dataset into
        // an edit state.
        QPointer<TFormTstListe> f = openList(true);
        QVERIFY(f->newok());
        f->btnNew->click();
        QCOMPARE(f->TableBr->state(), Dataset::Insert);
        f->TableBr->setValue(QStringLiteral("ID"), 7);
        f->TableBr->setValue(QStringLiteral("ADI"), QStringLiteral("Çınar Bayi"));
        f->TableBr->setValue(QStringLiteral("TUTAR"), 12.5);
        f->btnSave->click();
        QCOMPARE(f->TableBr->state(), Dataset::Browse);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TST_LISTE WHERE ID = 7 AND ADI = 'Çınar Bayi'")), 1);
        // Save reads the table again, so the count covers the new row. The cursor is then put back
        // by key, since a reopened dataset does not by itself stand on the saved row.
        QCOMPARE(f->TableBr->recordCount(), 7);                       // reopened
        QCOMPARE(f->TableBr->value(QStringLiteral("ID")).toInt(), 7);   // and back on the new row

        QVERIFY(f->TableBr->locate(QStringLiteral("ID"), 3));
        f->btnEdit->click();
        QCOMPARE(f->TableBr->state(), Dataset::Edit);
        // An in-grid edit keeps the row in edit until it is saved.
        QAbstractItemModel *m = f->DS_BR;
        const int col = f->dbgridbr->columnIndex(QStringLiteral("ADI"));
        // recNo() counts from zero and serves directly as the model row: after locating ID 3 it is
        // 2. Writing through the model takes the same way as typing in a cell.
        QVERIFY(m->setData(m->index(f->TableBr->recNo(), col), QStringLiteral("O'Brien Yedek"), Qt::EditRole));
        QCOMPARE(f->TableBr->state(), Dataset::Edit);
        // The new text is so far held only by the dataset; the server still has the old name until
        // Save posts it.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TST_LISTE WHERE ADI = 'O''Brien Yedek'")), 0);
        f->btnSave->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TST_LISTE WHERE ID = 3 AND ADI = 'O''Brien Yedek'")), 1);
        QCOMPARE(f->TableBr->value(QStringLiteral("ID")).toInt(), 3);
        QCOMPARE(f->key_value.toInt(), 3);
        delete f;
    }

    void newWithoutKeyGoesToLastRow()
    {
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList(true);
        // Moves to the first row, so ending on ID 6 can only come from locatekeyvalue(), which
        // goes to the last row when the key is null.
        f->TableBr->first();
        f->key_value = QVariant();
        f->locatekeyvalue(QVariant());
        QCOMPARE(f->TableBr->value(QStringLiteral("ID")).toInt(), 6);
        delete f;
    }

    void deleteConfirmsAndChecksUsage_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("usedMessage");
        QTest::newRow("Yes deletes") << 2 << int(Answer::Yes) << true << false;
        QTest::newRow("No keeps") << 2 << int(Answer::No) << false << false;
        QTest::newRow("Cancel keeps") << 2 << int(Answer::Cancel) << false << false;
        // Row 5 is the one listed in TST_KULLANIM, so even a Yes leaves it in place and brings the
        // usage message.
        QTest::newRow("used row is kept") << 5 << int(Answer::Yes) << false << true;
    }
    void deleteConfirmsAndChecksUsage()
    {
        QFETCH(int, id);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        QFETCH(bool, usedMessage);
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList();
        QVERIFY(f->TableBr->locate(QStringLiteral("ID"), id));
        s->answer(Answer(answer));
        f->btnDelete->click();
        QVERIFY(s->shown(QStringLiteral("Kayıt Silinsin mi?")));
        QCOMPARE(s->shown(QStringLiteral("Bu Kayıt Kullanılmış. Silinemez!")), usedMessage);
        // Checks the table itself, while the next line checks that the dataset was refreshed too:
        // five rows after a delete, six otherwise.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TST_LISTE WHERE ID = %1").arg(id)), deleted ? 0 : 1);
        QCOMPARE(f->TableBr->recordCount(), deleted ? 5 : 6);
        delete f;
    }

    void deleteSelectedRows()
    {
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList(false, true);
        QTreeView *tv = f->dbgridbr->treeView();
        QItemSelectionModel *sel = tv->selectionModel();
        for (int id : {1, 3, 4}) {
            // Valid because the list is ordered by ID without gaps: ID 3 is source row 2. The grid
            // model turns the source row into the index the view uses.
            const QModelIndex ix = f->dbgridbr->gridModel()->indexOfSourceRow(id - 1);
            sel->select(ix, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // One answer is enough for the three rows; the question is asked once for the whole
        // selection.
        s->answer(Answer::Yes);
        f->btnDelete->click();
        QCOMPARE(ids(f->TableBr), (QList<int>{2, 5, 6}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TST_LISTE")), 3);
        delete f;
    }

    // A failure in the middle of a multi-row delete leaves every row: one transaction, and a
    // statement that removes anything but its one row counts as a failure.
    void multiRowDeleteIsAllOrNone_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<int>>("left");
        // The trigger raises an error for row 3 only. RETURN OLD lets the other deletes go on,
        // since a BEFORE DELETE trigger that returns null would skip them silently. Row 1 is
        // selected too and must be back after the failure.
        QTest::newRow("the server refuses the middle row")
            << "CREATE OR REPLACE FUNCTION tst_refuse_delete() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
               "IF OLD.ID = 3 THEN RAISE EXCEPTION 'satır 3 silinemez'; END IF; RETURN OLD; END$$;"
               "CREATE TRIGGER TST_REFUSE BEFORE DELETE ON TST_LISTE FOR EACH ROW EXECUTE FUNCTION tst_refuse_delete();"
            << "satır 3 silinemez" << QList<int>{1, 2, 3, 4, 5, 6};
        // Deleting a row that is already gone is no error for the server; it reports 0 affected
        // rows. Only the check of that count stops the delete, and rows 1 and 4 stay. Row 3 is
        // missing from the list because the other user removed it.
        QTest::newRow("the middle row was deleted by another user")
            << "DELETE FROM TST_LISTE WHERE ID = 3" << "Kayıt silinemedi (0 satır etkilendi): 3; hiçbir kayıt silinmedi."
            << QList<int>{1, 2, 4, 5, 6};
    }
    void multiRowDeleteIsAllOrNone()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        QFETCH(QList<int>, left);
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList(false, true);
        QItemSelectionModel *sel = f->dbgridbr->treeView()->selectionModel();
        for (int id : {1, 3, 4})
            sel->select(f->dbgridbr->gridModel()->indexOfSourceRow(id - 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Runs after the form has read its rows and they are selected, so the list still shows row
        // 3 when Delete is pressed.
        db.execScript(meanwhile);
        s->answer(Answer::Yes);
        f->btnDelete->click();
        QVERIFY2(s->shownContaining(message), qPrintable(s->texts().join('|')));
        // The connection is shared with the following tests; a transaction left open after the
        // failure would swallow their work.
        QVERIFY(!db.inTransaction());
        QList<int> rows;
        // Read from the server and not from the dataset, because the dataset may still show rows
        // as they were loaded.
        const PgResult r = db.exec(QStringLiteral("SELECT ID FROM TST_LISTE ORDER BY ID"));
        for (int i = 0; i < r.rowCount(); ++i) rows << r.value(i, 0).toInt();
        QCOMPARE(rows, left);
        QVERIFY(f->isVisible());
        delete f;
        // Only the first case creates the trigger, hence IF EXISTS. Without the drop, row 3 could
        // not be deleted for as long as this table exists.
        db.execScript(QStringLiteral("DROP TRIGGER IF EXISTS TST_REFUSE ON TST_LISTE"));
    }

    void closeQuestion_data()
    {
        // saved tells whether the changed name reached the table, closed whether the form has
        // freed itself. Cancel is the one answer that gives neither.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("closed");
        QTest::newRow("Yes posts") << int(Answer::Yes) << true << true;
        QTest::newRow("No cancels") << int(Answer::No) << false << true;
        QTest::newRow("Cancel keeps the form open") << int(Answer::Cancel) << false << false;
    }
    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, saved);
        QFETCH(bool, closed);
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList(true);
        QVERIFY(f->TableBr->locate(QStringLiteral("ID"), 4));
        f->btnEdit->click();
        f->TableBr->setValue(QStringLiteral("ADI"), QStringLiteral("Şükrü Çelik Ltd."));
        s->answer(Answer(answer));
        f->btnClose->click();
        QVERIFY(s->shown(QStringLiteral("Yeni/Değiştirilen kaydı saklamak istiyor musunuz?")));
        QCOMPARE(s->messages.last().kind, MsgKind::Warning);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TST_LISTE WHERE ADI = 'Şükrü Çelik Ltd.'")), saved ? 1 : 0);
        // Needed before the isNull() check: a form that closed is gone only after its deferred
        // delete has run.
        processDeferred();
        QCOMPARE(f.isNull(), closed);
        if (!closed) {
            QVERIFY(f->isVisible());
            QCOMPARE(f->TableBr->state(), Dataset::Edit);   // the edit is still pending
            // Ends the pending edit, so the form is not destroyed with a changed row still open.
            f->TableBr->cancel();
            delete f;
        }
    }

    void closeWithoutEditAsksNothing()
    {
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList(false);
        // The list was opened without in-grid editing, so this click leaves the dataset in browse
        // state and closing has nothing to ask about.
        f->btnEdit->click();   // not editable: no edit state
        QCOMPARE(f->TableBr->state(), Dataset::Browse);
        f->btnClose->click();
        processDeferred();
        QVERIFY(f.isNull());
        QVERIFY(s->questions.isEmpty());
    }

    void selectModeReturnsKey_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("Select button") << "select" << QVariant(3);
        QTest::newRow("Enter in the grid") << "enter" << QVariant(3);
        QTest::newRow("double click") << "double" << QVariant(3);
        // Leaving the list without a choice returns a null key, even though the cursor stood on
        // row 3.
        QTest::newRow("Close") << "close" << QVariant();
        QTest::newRow("Escape") << "escape" << QVariant();
    }
    void selectModeReturnsKey()
    {
        QFETCH(QString, how);
        QFETCH(QVariant, expected);
        ScriptedUiScope s;
        auto *f = new TFormTstListe;
        f->setrights(0);
        f->setkeyfield(QStringLiteral("ID"));
        f->setProperty("tag", 1);
        f->setsomethings();
        // createform() below does not return until the dialog ends, so the user's action has to be
        // prepared here. The handler runs while the list is open.
        s->onDialog(QStringLiteral("FormTstListe"), [&](QDialog *d) {
            auto *l = static_cast<TFormTstListe *>(d);
            // Without a Select button the list is not in select mode. Rejecting at once yields a
            // null key, and the cases that expect 3 fail.
            if (!l->btnSelect->isVisible()) return int(QDialog::Rejected);
            l->TableBr->locate(QStringLiteral("ID"), 3);
            if (how == QLatin1String("select")) l->btnSelect->click();
            else if (how == QLatin1String("enter")) QTest::keyClick(l->dbgridbr->treeView(), Qt::Key_Return);
            else if (how == QLatin1String("double")) Q_EMIT l->dbgridbr->rowDoubleClicked(l->TableBr->recNo());
            else if (how == QLatin1String("close")) l->btnClose->click();
            else QTest::keyClick(l, Qt::Key_Escape);
            // Each action above ends the dialog in its own way; passing on the result it left
            // keeps accept and cancel apart.
            return l->result();
        });
        const QVariant key = f->createform(true, true, true, true, false, false);
        // Nullness is compared first, because toInt() turns a null key into 0 and would hide the
        // difference.
        QCOMPARE(key.isNull(), expected.isNull());
        if (!expected.isNull()) QCOMPARE(key.toInt(), expected.toInt());
        QVERIFY(s->drained());
        processDeferred();
    }

    void browseDoubleClickOpensChange()
    {
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList(true);
        // The same signal that returns a key in select mode opens the row for change here, and
        // secim stays null because nothing was chosen.
        Q_EMIT f->dbgridbr->rowDoubleClicked(0);
        QCOMPARE(f->TableBr->state(), Dataset::Edit);
        QVERIFY(f->secim.isNull());
        f->TableBr->cancel();
        delete f;
    }

    void rightLetters_data()
    {
        // shown is false when the right refuses the form altogether; writable tells whether the
        // four editing buttons and the dataset accept changes.
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("writable");
        QTest::newRow("Y all") << "Y" << true << true;
        QTest::newRow("O read-only") << "O" << true << false;
        QTest::newRow("H refused") << "H" << false << false;
    }
    void rightLetters()
    {
        QFETCH(QString, right);
        QFETCH(bool, shown);
        QFETCH(bool, writable);
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList(true, false, right);
        QCOMPARE(s->shown(QStringLiteral("Yetkiniz yok!")), !shown);
        if (!shown) {
            // A refused list frees itself, so the test checks for that and returns; using f below
            // would go through a null pointer.
            processDeferred();
            QVERIFY(f.isNull());
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TST_LISTE")), 6);
            return;
        }
        QVERIFY(f->isVisible());
        for (QPushButton *b : {f->btnNew, f->btnEdit, f->btnSave, f->btnDelete}) {
            QVERIFY(!b->isHidden());
            QCOMPARE(b->isEnabled(), writable);
        }
        // Print, export and close do not change data and stay enabled for a read-only right.
        for (QPushButton *b : {f->btnPrint, f->btnExport, f->btnClose}) QVERIFY(b->isEnabled());
        QCOMPARE(f->newok(), writable);
        QCOMPARE(f->editok(), writable);
        QCOMPARE(f->TableBr->isReadOnly(), !writable);
        QCOMPARE(f->editable, writable);
        f->btnEdit->click();
        QCOMPARE(f->TableBr->state(), writable ? Dataset::Edit : Dataset::Browse);
        // Only a writable list has entered edit state by now; the edit is dropped before the form
        // is deleted.
        if (f->TableBr->isEditing()) f->TableBr->cancel();
        delete f;
    }

    void disablebuttonsHidesAllButSelectAndClose()
    {
        ScriptedUiScope s;
        auto *f = new TFormTstListe;
        f->setkeyfield(QStringLiteral("ID"));
        // The fourth argument is false and takes away the buttons, while the true second one keeps
        // Select. The first is false, so the call returns with the form open and the buttons can
        // be checked.
        f->createform(false, true, true, false, false, false);
        for (QPushButton *b : {f->btnNew, f->btnEdit, f->btnSave, f->btnDelete, f->btnPrint, f->btnExport})
            QVERIFY(b->isHidden());
        QVERIFY(!f->btnSelect->isHidden());
        QVERIFY(!f->btnClose->isHidden());
        QVERIFY(!f->newok());
        // Refused before the question is raised, which the empty question list below confirms.
        QVERIFY(!f->deleteok(true));
        QVERIFY(s->questions.isEmpty());
        delete f;
    }

    void filterShortcutPrefillsTheGridFilter_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("op");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("rows");
        // The filter is set to names that begin with the text, by adding % at the end only. The
        // search on the same column, in contrast, also matches inside the name.
        QTest::newRow("text: starts with") << "ADI" << "İst" << int(FilterOp::Like) << QVariant(QStringLiteral("İst%")) << 1;
        QTest::newRow("number: equal") << "TUTAR" << "75" << int(FilterOp::Equal) << QVariant(75) << 1;
        // Here text that is not a number becomes 0 and finds row 5, whose amount is 0. The search
        // treats the same input differently and finds nothing.
        QTest::newRow("number: not a number is 0") << "TUTAR" << "yok" << int(FilterOp::Equal) << QVariant(0) << 1;
    }
    void filterShortcutPrefillsTheGridFilter()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, op);
        QFETCH(QVariant, value);
        QFETCH(int, rows);
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList();
        Q_EMIT f->dbgridbr->headerClicked(field);
        f->findChild<QLineEdit *>(QStringLiteral("Tanim"))->setText(text);
        GridFilter seen;
        // The filter is copied out while the dialog exists. Accepted makes the grid apply it,
        // which the row count at the end relies on.
        s->onDialog(QStringLiteral("GridFilterDialog"), [&](QDialog *d) {
            seen = static_cast<GridFilterDialog *>(d)->filter();
            return int(QDialog::Accepted);
        });
        f->Filtre->click();
        QVERIFY(s->drained());
        QCOMPARE(seen.conditions.size(), 1);
        QCOMPARE(seen.conditions[0].field, field);
        QCOMPARE(int(seen.conditions[0].op), op);
        // Compared as text, so a whole number and a floating point value of the same amount count
        // as equal.
        QCOMPARE(seen.conditions[0].value.toString(), value.toString());
        QCOMPARE(f->dbgridbr->rowCount(), rows);
        delete f;
    }

    void dateFilterCoversTheLastThirtyDays()
    {
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList();
        Q_EMIT f->dbgridbr->headerClicked(QStringLiteral("TARIH"));
        GridFilter seen;
        s->onDialog(QStringLiteral("GridFilterDialog"), [&](QDialog *d) {
            seen = static_cast<GridFilterDialog *>(d)->filter();
            // Rejected: only the proposed range is looked at. The grid must then still show all
            // six rows.
            return int(QDialog::Rejected);
        });
        f->Filtre->click();
        QCOMPARE(seen.conditions.size(), 1);
        QCOMPARE(int(seen.conditions[0].op), int(FilterOp::Between));
        // Measured between the two ends of the range instead of against fixed dates, so the test
        // does not depend on the day it runs.
        const qint64 span = seen.conditions[0].value.toDateTime().daysTo(seen.conditions[0].value2.toDateTime());
        QCOMPARE(span, 30);
        QCOMPARE(f->dbgridbr->rowCount(), 6);   // not applied
        delete f;
    }

    void exportAndPrintTheGrid()
    {
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList();
        const QString file = QDir::temp().filePath(QStringLiteral("tst_liste_br_export.xlsx"));
        // A file left by an earlier run would make the exists() check pass without an export.
        QFile::remove(file);
        s->fileName(file);
        f->btnExport->click();
        QVERIFY(QFile::exists(file));
        QVERIFY(!s->openedUrls.isEmpty());
        QProcess py;
        // Debian's interpreter, which carries python3-openpyxl.
        py.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "print('|'.join(str(c.value) for c in ws[1]))\nprint(ws.cell(row=5,column=2).value)"),
                  file});
        QVERIFY(py.waitForFinished(30000));
        const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'));
        QCOMPARE(out.value(0), QStringLiteral("ID|Adı|Tutar|Tarih|Org."));
        // Row 5 of the sheet is the header plus four records, so it is ID 4, and column 2 is its
        // name. The Turkish capitals show that the letters survive the export.
        QCOMPARE(out.value(1), QStringLiteral("ŞÜKRÜ ÇELİK"));
        QFile::remove(file);

        bool previewed = false;
        // Rejected closes the preview without printing; the flag only records that it was opened.
        s->onDialog(QStringLiteral("PrintPreview"), [&](QDialog *) {
            previewed = true;
            return int(QDialog::Rejected);
        });
        f->btnPrint->click();
        QVERIFY(previewed);
        delete f;
    }

    void searchFieldMustBeAColumnExpression()
    {
        ScriptedUiScope s;
        QPointer<TFormTstListe> f = openList();
        // The search takes its column expression from this tool tip. A column cannot be bound as a
        // parameter and becomes part of the statement text, so its form has to be checked before
        // use.
        f->Alan->setToolTip(QStringLiteral("ADI) OR (1=1"));
        auto *ed = f->findChild<QLineEdit *>(QStringLiteral("Tanim"));
        ed->setText(QStringLiteral("x"));
        QTest::keyClick(ed, Qt::Key_Return);
        QVERIFY(s->shownContaining(QStringLiteral("ADI) OR (1=1")));   // refused with an error message
        // The condition line is still blank, so the refusal came before the statement was changed.
        QCOMPARE(f->sqlLines().value(3), QString());
        delete f;
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the generated code for the signals and test slots would not be compiled in.
VELMORA_TEST_MAIN(TstListeBr)
#include "tst_liste_br.moc"
