// The card picker and the definition lists: picking a key, Close keeping the caller's
// value, the fixed kinds, the column layout applied to a list, in-grid editing of a
// definition table with its numbering rules, the filter and the checked table names.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/pickers/br_kart.h"
#include "core/pickers/kart_liste_br.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

// Each test queues a handler for a dialog's object name in a ScriptedUiScope and then calls a
// picker function. The handler runs while that call is showing the dialog, works its widgets and
// returns the dialog's result, and the test then checks what the call gave back. The tests share
// the data module's main connection, which is opened and registered once for the class, and the
// global CurrentUser, whose right letters decide what the editing lists allow. Changes made in the
// lists are checked with separate counts on the same connection.
class TstPickerKart : public QObject {
    Q_OBJECT
    PgConnection &db = DM1().Database1();   // the data module's main connection

    // Reads the first cell as an integer, so it suits queries that give one number. A null cell
    // reads as 0, which is why the MAX query below wraps its result in COALESCE to make that
    // explicit.
    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        // Later tests rely on these two keys: pickByKind locates 11, and filterValueIsBound
        // expects exactly one row for 10. ON CONFLICT lets the script run when the rows are
        // already there.
        db.execScript(QStringLiteral(
            "INSERT INTO KAMPDOC (DOC_NO, ORG_TIP, AKTIF, KAMPKOD, YAZI) VALUES"
            " (10, 1, 'E', 'FREN-01', 'Fren hortumu değişimi'), (11, 2, 'H', 'KLİMA-02', 'Klima kontrolü')"
            " ON CONFLICT DO NOTHING;"));
    }
    void cleanupTestCase()
    {
        // The pointer is withdrawn before the connection closes, so nobody can reach a closed
        // connection through it.
        SetMainConnection(nullptr);
        db.close();
    }
    // Runs before each test and each data row. Tests write right letters into CurrentUser, and
    // without this reset a letter set by one would decide what the next may open.
    void init() { CurrentUser = t_user(); }

    void pickFromQueryLabelsAndPicks()
    {
        ScriptedUiScope s;
        // Starts with a text other than the expected pick, so the final check proves that the
        // picker wrote to it.
        QVariant key = QStringLiteral("önceki");
        const int regions = count(QStringLiteral("SELECT COUNT(*) FROM BOLGE"));
        s->onDialog(QStringLiteral("FormBrKart"), [&](QDialog *d) {
            auto *p = static_cast<TFormBrKart *>(d);
            Dataset *q = p->Query1;
            // Fewer captions than fields: the rest keep their names.
            [&] {
                // A failing QCOMPARE leaves its function with a bare return, which a handler that
                // returns an int can't contain. Inside this void lambda it ends only the lambda:
                // the failure is recorded, and the handler still goes on to close the dialog.
                QCOMPARE(d->windowTitle(), QStringLiteral("Bölgeler"));
                // One caption is given for two fields, so BOLGE_ID becomes "Kod" and BOLGE_AD
                // keeps its own name. The grid column has to show the same caption as the dataset
                // field.
                QCOMPARE(q->fieldAt(0).displayLabel(), QStringLiteral("Kod"));
                QCOMPARE(q->fieldAt(1).displayLabel(), QStringLiteral("BOLGE_AD"));
                QCOMPARE(p->cxGrid1->column(QStringLiteral("BOLGE_ID"))->caption, QStringLiteral("Kod"));
                QCOMPARE(q->recordCount(), regions);
            }();
            d->resize(520, 300);
            SaveScreenshot(d, QStringLiteral("picker_brkart.png"));
            // The pick is taken from the query's current record, so moving the record to EGE is
            // enough and no grid row needs a click.
            q->locate(QStringLiteral("BOLGE_ID"), QStringLiteral("EGE"));
            p->btnSelect->click();
            // The button has already set the dialog's result, and the handler hands it on instead
            // of forcing one of its own.
            return d->result();
        });
        PickFromQuery(QStringLiteral("Bölgeler"), QStringLiteral("SELECT BOLGE_ID, BOLGE_AD FROM BOLGE ORDER BY BOLGE_ID"),
                      {QStringLiteral("Kod")}, QStringLiteral("BOLGE_ID"), 0, key);
        QCOMPARE(key.toString(), QStringLiteral("EGE"));
        QVERIFY(s->drained());
    }

    // The key is passed by reference. It goes in as 42, and leaving the dialog through Close must
    // not overwrite it or clear it.
    void closeKeepsCallersValue()
    {
        ScriptedUiScope s;
        QVariant key = 42;
        s->onDialog(QStringLiteral("FormBrKart"), [](QDialog *d) {
            static_cast<TFormBrKart *>(d)->btnClose->click();
            return d->result();
        });
        PickRecordByKind(QStringLiteral("TEKNIK_KAMPANYA"), false, key);
        QCOMPARE(key.toInt(), 42);
    }

    void pickByKind()
    {
        ScriptedUiScope s;
        QVariant key;
        s->onDialog(QStringLiteral("FormBrKart"), [](QDialog *d) {
            auto *p = static_cast<TFormBrKart *>(d);
            [&] {
                // Title and field labels come from the kind here, as the caller passes only its
                // name.
                QCOMPARE(d->windowTitle(), QStringLiteral("Teknik Kampanya Listesi"));
                QCOMPARE(p->Query1->fieldAt(4).displayLabel(), QStringLiteral("Açıklama"));
            }();
            p->Query1->locate(QStringLiteral("DOC_NO"), 11);
            // Emitting the grid's signal with the current record number stands in for a double
            // click, so the test depends on no row position on the screen. The signal alone must
            // select the record and end the dialog.
            Q_EMIT p->cxGrid1->rowDoubleClicked(p->Query1->recNo());
            return d->result();
        });
        PickRecordByKind(QStringLiteral("TEKNIK_KAMPANYA"), false, key);
        QCOMPARE(key.toInt(), 11);
        // Any other kind shows nothing.
        PickRecordByKind(QStringLiteral("BILINMEYEN"), false, key);
        // Still 11 from the pick above: the unknown kind has left the key alone. No handler was
        // queued for that call either, since the only one was used by the first pick.
        QCOMPARE(key.toInt(), 11);
        QVERIFY(s->drained());
    }

    void definitionListAppliesColumnLayout()
    {
        ScriptedUiScope s;
        s->onDialog(QStringLiteral("FormKartListeBr"), [&](QDialog *d) {
            auto *l = static_cast<TFormKartListeBr *>(d);
            Dataset *t = l->TableBr;
            [&] {
                QCOMPARE(d->windowTitle(), QStringLiteral("Tedarikçiler"));
                // The layout's captions and widths have to reach the dataset's fields, and the
                // caption also the grid's column.
                QCOMPARE(t->field(QStringLiteral("TEDARIK")).displayLabel(), QStringLiteral("Tedarikçi Kodu"));
                QCOMPARE(t->field(QStringLiteral("TED_ADI")).displayWidth(), 60);
                QCOMPARE(l->dbgridbr->column(QStringLiteral("ORJ"))->caption, QStringLiteral("Orjinal"));
                // Counts the suppliers already in the test database, so adding one there changes
                // this figure and possibly the search result below.
                QCOMPARE(t->recordCount(), 3);
                // Mode 0: a picker without New, Change, Delete and Save.
                QVERIFY(!l->btnSelect->isHidden());
                // isHidden() asks whether the button itself was hidden, so the answer doesn't
                // depend on the dialog being on the screen.
                for (QPushButton *b : {l->btnNew, l->btnEdit, l->btnDelete, l->btnSave}) QVERIFY(b->isHidden());
                QVERIFY(t->isReadOnly());
                // The search starts on the key field as a text search.
                QCOMPARE(l->searchKind(), int(ListSearch::Text));
                QCOMPARE(l->searchField(), QStringLiteral("TEDARIK"));
            }();
            d->resize(760, 320);
            SaveScreenshot(d, QStringLiteral("definition_list.png"));
            auto *ed = l->findChild<QLineEdit *>(QStringLiteral("Tanim"));
            // The search finds text inside the key, not only at its start: "0002" leaves T0002 as
            // the one row of three. Return starts the search, and Select then returns the key of
            // the remaining row.
            ed->setText(QStringLiteral("0002"));
            QTest::keyClick(ed, Qt::Key_Return);
            [&] { QCOMPARE(t->recordCount(), 1); }();
            l->btnSelect->click();
            return d->result();
        });
        // The fifth argument is the mode, 0 for picking here and 1 in the editing tests. The
        // fourth is 1 where the last two name a filter field and its value, as in
        // filterValueIsBound.
        const QVariant r = ShowDefinitionListByKind(0, QStringLiteral("TEDARIKCI"), false, 0, 0, {}, {});
        QCOMPARE(r.toString(), QStringLiteral("T0002"));
        QVERIFY(s->drained());
    }

    void fieldsBeyondTheColumnLayoutAreHidden()
    {
        ScriptedUiScope s;
        s->onDialog(QStringLiteral("FormKartListeBr"), [&](QDialog *d) {
            auto *l = static_cast<TFormKartListeBr *>(d);
            [&] {
                QVERIFY(l->TableBr->field(QStringLiteral("BOLGE_ID")).isVisible());
                // The query returns two fields but the layout describes only BOLGE_ID. BOLGE_AD
                // stays in the dataset and can still be read, yet neither the grid nor the column
                // chooser offers it.
                QVERIFY(!l->TableBr->field(QStringLiteral("BOLGE_AD")).isVisible());
                QVERIFY(l->TableBr->field(QStringLiteral("BOLGE_AD")).isHiddenFromChooser());
                // The field is found by its bare name, while its origin keeps the table alias from
                // the layout.
                QCOMPARE(l->TableBr->field(QStringLiteral("BOLGE_ID")).origin(), QStringLiteral("B.BOLGE_ID"));
                // Without a table the statement runs unchanged.
                QCOMPARE(l->sqlLines().value(0), QStringLiteral("SELECT B.BOLGE_ID, B.BOLGE_AD"));
            }();
            return int(QDialog::Rejected);
        });
        const QVariant r = ShowDefinitionList(QStringLiteral("Bölge"),
                                              QStringLiteral("SELECT B.BOLGE_ID, B.BOLGE_AD\nFROM BOLGE B\nWHERE 1=1\n\nORDER BY 1"),
                                              QString(), QString(), QString(), QStringLiteral("Kod;B.BOLGE_ID;5"),
                                              QStringLiteral("BOLGE_ID"), false, 0, 0);
        // The type is checked too, because an invalid variant would also turn into an empty text
        // in the next check.
        QCOMPARE(r.typeId(), int(QMetaType::QString));
        QVERIFY(r.toString().isEmpty());   // closed without Select: an empty text
    }

    void editableClaimItemConversion()
    {
        ScriptedUiScope s;
        // The CLAIMIX list is governed by the claim right, while the BOLGE list in
        // editRightLetters is governed by parametre.
        CurrentUser.claim = QStringLiteral("Y");
        // Taken before the list opens, as the new row must get this number plus one: with a
        // largest key of 7 it becomes 8, and in an empty table it becomes 1.
        const int before = count(QStringLiteral("SELECT COALESCE(MAX(ROW_ID), 0) FROM CLAIMIX"));
        s->onDialog(QStringLiteral("FormKartListeBr"), [&](QDialog *d) {
            auto *l = static_cast<TFormKartListeBr *>(d);
            [&] {
                for (QPushButton *b : {l->btnNew, l->btnEdit, l->btnDelete, l->btnSave}) QVERIFY(!b->isHidden());
                QVERIFY(!l->TableBr->isReadOnly());
                // Repository items of the column layout become the columns' value lists.
                QCOMPARE(l->TableBr->field(QStringLiteral("SRC_TIP")).valueList(), QStringLiteral("cxClKalemTip"));
                QCOMPARE(l->TableBr->field(QStringLiteral("CL_YER")).valueList(), QStringLiteral("cxClUreticiList"));
                QVERIFY(l->TableBr->field(QStringLiteral("SRC_KOD")).valueList().isEmpty());
            }();
            l->btnNew->click();
            // A new row starts with CL_YER set to 0. The test leaves it so, and the final count
            // looks for that value.
            [&] { QCOMPARE(l->TableBr->value(QStringLiteral("CL_YER")).toInt(), 0); }();
            // DEST_TIP is not set anywhere here. Saving has to fill it from SRC_TIP, so the stored
            // row is expected with 2 in both.
            l->TableBr->setValue(QStringLiteral("SRC_TIP"), 2);
            l->TableBr->setValue(QStringLiteral("SRC_KOD"), QStringLiteral("FİLTRE-9"));
            l->btnSave->click();
            // Rows are deleted in the grid with its delete key, after the confirmation.
            l->TableBr->first();
            // The row deleted here must not be the one just added, which the final count still
            // looks for. The table therefore needs at least one earlier row that sorts before it.
            const int first = l->TableBr->value(QStringLiteral("ROW_ID")).toInt();
            // The answer is queued before the key press because the confirmation opens during
            // keyClick. After No the row must still be in the database, and after Yes it must be
            // gone.
            s->answer(Answer::No);
            QTest::keyClick(l->dbgridbr->treeView(), Qt::Key_Delete);
            [&] { QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CLAIMIX WHERE ROW_ID = %1").arg(first)), 1); }();
            s->answer(Answer::Yes);
            QTest::keyClick(l->dbgridbr->treeView(), Qt::Key_Delete);
            [&] { QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CLAIMIX WHERE ROW_ID = %1").arg(first)), 0); }();
            return int(QDialog::Rejected);
        });
        ShowDefinitionListByKind(0, QStringLiteral("CLAIMIX"), false, 0, 1, {}, {});
        // Numbered as the largest key plus one; the target type taken from the source type.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CLAIMIX WHERE ROW_ID = %1 AND DEST_TIP = 2 AND CL_YER = 0 "
                                      "AND SRC_KOD = 'FİLTRE-9'").arg(before + 1)),
                 1);
    }

    // Y opens the list for editing, O opens it read-only, and both H and an empty letter refuse
    // it.
    void editRightLetters_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("writable");
        QTest::newRow("Y") << "Y" << true << true;
        QTest::newRow("O") << "O" << true << false;
        QTest::newRow("H") << "H" << false << false;
        QTest::newRow("empty counts as none") << "" << false << false;
    }
    void editRightLetters()
    {
        QFETCH(QString, right);
        QFETCH(bool, shown);
        QFETCH(bool, writable);
        ScriptedUiScope s;
        CurrentUser.parametre = right;
        bool opened = false;
        // The handler is queued only where the list should open, so a refused case leaves no
        // unused handler for drained() to find. The opened flag shows whether the dialog really
        // came up.
        if (shown)
            s->onDialog(QStringLiteral("FormKartListeBr"), [&](QDialog *d) {
                auto *l = static_cast<TFormKartListeBr *>(d);
                opened = true;
                [&] {
                    QCOMPARE(l->btnNew->isEnabled(), writable);
                    QCOMPARE(l->TableBr->isReadOnly(), !writable);
                }();
                return int(QDialog::Rejected);
            });
        ShowDefinitionListByKind(0, QStringLiteral("BOLGE"), false, 0, 1, {}, {});
        QCOMPARE(opened, shown);
        // The comparison works both ways: the message must appear when the list is refused and
        // must be absent when it opens.
        QCOMPARE(s->shown(QStringLiteral("Yetkiniz yok!")), !shown);
        QVERIFY(s->drained());
    }

    void filterValueIsBound()
    {
        ScriptedUiScope s;
        // Starts at -1, so a list that didn't open can't pass for one that opened with no rows.
        int rows = -1;
        s->onDialog(QStringLiteral("FormKartListeBr"), [&](QDialog *d) {
            rows = static_cast<TFormKartListeBr *>(d)->TableBr->recordCount();
            return int(QDialog::Rejected);
        });
        // Pasted into the statement, this value would make the condition true for every row. Bound
        // as a value it is compared as a whole with DOC_NO and matches nothing, hence 0 rows.
        ShowDefinitionListByKind(0, QStringLiteral("TEKNIK_KAMPANYA"), false, 1, 0, QStringLiteral("DOC_NO"),
                                 QStringLiteral("10' OR '1'='1"));
        QCOMPARE(rows, 0);
        s->onDialog(QStringLiteral("FormKartListeBr"), [&](QDialog *d) {
            rows = static_cast<TFormKartListeBr *>(d)->TableBr->recordCount();
            return int(QDialog::Rejected);
        });
        ShowDefinitionListByKind(0, QStringLiteral("TEKNIK_KAMPANYA"), false, 1, 0, QStringLiteral("DOC_NO"),
                                 QStringLiteral("10"));
        QCOMPARE(rows, 1);
        // A filter field outside the kind's fields is refused.
        ShowDefinitionListByKind(0, QStringLiteral("TEKNIK_KAMPANYA"), false, 1, 0, QStringLiteral("1=1 OR DOC_NO"),
                                 QStringLiteral("10"));
        // A field name can't be bound like a value, so it has to be one of the kind's own fields.
        // The refusal is a message that names the field, and no list opens, as no handler is
        // queued.
        QVERIFY(s->shownContaining(QStringLiteral("1=1 OR DOC_NO")));
        // An unknown kind shows nothing.
        QVERIFY(ShowDefinitionListByKind(0, QStringLiteral("YOK"), false, 0, 0, {}, {}).toString().isEmpty());
        QVERIFY(s->drained());
    }

    // The last two names begin with something that looks valid, so checking only the start of the
    // name would let the rest through.
    void tableNamesAreChecked_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("unknown table") << "SERVISLR";
        QTest::newRow("statement in the name") << "BOLGE; DROP TABLE BOLGE";
        QTest::newRow("function with text argument") << "dbo.FN_GET_CLYPNOT('1'); DELETE FROM BOLGE; --)";
    }
    void tableNamesAreChecked()
    {
        QFETCH(QString, table);
        ScriptedUiScope s;
        const int regions = count(QStringLiteral("SELECT COUNT(*) FROM BOLGE"));
        bool refused = false;
        try {
            ShowDefinitionList(QStringLiteral("X"), QStringLiteral("*"), table, QString(), QString(), QString(),
                               QStringLiteral("BOLGE_ID"), false, 0, 0);
        } catch (const DbError &) {
            // Here the refusal is a DbError and not a message as for the filter field. Another
            // kind of exception would escape and fail the test.
            refused = true;
        }
        QVERIFY(refused);
        // Shows that nothing inside the name was run: after the DELETE the count would be 0, and
        // after the DROP this query itself would fail.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BOLGE")), regions);
    }
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included after
// it, or the program won't link.
VELMORA_TEST_MAIN(TstPickerKart)
#include "tst_picker_kart.moc"
