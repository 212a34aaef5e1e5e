// The browse list walked as a user, in "Tedarikçiler": "Yeni", type, save, find the row;
// "Değiştir" and "Kapat" without a change asks nothing; "Kayıt Sil" deletes after its
// question; a failed save names the field and keeps what was typed; a double click edits
// in an edited list and selects in a picker.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/pickers/kart_liste_br.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTest>

using namespace Qt::StringLiterals;

// Types text as key presses, one character each (Turkish letters included).
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

class TstListWalk : public QObject {
    Q_OBJECT
    PgConnection &db = DM1().Database1();

    int suppliers(const QString &where = u"TRUE"_s)
    {
        return db.exec(u"SELECT COUNT(*) FROM TEDARIKCI WHERE "_s + where).value(0, 0).toInt();
    }
    // The cell editor the grid opened (a line editor on the tree's viewport).
    static QLineEdit *cellEditor(TFormListeBr *l)
    {
        for (QLineEdit *e : l->dbgridbr->treeView()->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    static void typeInCell(TFormListeBr *l, const QString &text)
    {
        QLineEdit *e = cellEditor(l);
        QVERIFY2(e, "no cell editor is open");
        e->selectAll();
        typeText(e, text);
    }
    static void doubleClickRow(TFormListeBr *l, int row, const QString &field)
    {
        QTreeView *t = l->dbgridbr->treeView();
        const QModelIndex i = l->dbgridbr->gridModel()->indexOfSourceRow(row, l->dbgridbr->columnIndex(field));
        const QPoint p = t->visualRect(i).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, p);
    }
    // Opens "Tedarikçiler" as the main window does (editable), and runs `walk` on it.
    void openSuppliers(ScriptedUi *ui, const std::function<void(TFormKartListeBr *)> &walk)
    {
        ui->onDialog(u"FormKartListeBr"_s, [walk](QDialog *d) {
            d->resize(760, 420);
            QApplication::setActiveWindow(d);
            walk(static_cast<TFormKartListeBr *>(d));
            return d->isVisible() ? int(QDialog::Rejected) : d->result();
        });
        ShowDefinitionListByKind(0, u"TEDARIKCI"_s, false, 0, 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        CurrentUser = t_user();
        CurrentUser.satis = u"Y"_s;
    }

    void newTypeSaveAndFindIt()
    {
        ScriptedUiScope ui;
        const int before = suppliers();
        openSuppliers(ui.operator->(), [&](TFormKartListeBr *l) {
            l->btnNew->click();
            typeInCell(l, u"T-ÖZKAN"_s);
            QTest::keyClick(cellEditor(l), Qt::Key_Tab);   // to "Tedarikçi Adı"
            typeInCell(l, u"ÖZKAN ÇAĞDAŞ İZMİR"_s);
            SaveScreenshot(l, u"list_walk_new.png"_s);
            l->btnSave->click();
            QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u'|')));
            QCOMPARE(l->TableBr->state(), Dataset::Browse);
            // the saved row is the current one after the list was read again
            QCOMPARE(l->TableBr->value(u"TEDARIK"_s).toString(), u"T-ÖZKAN"_s);
            QCOMPARE(l->TableBr->recordCount(), before + 1);
            l->btnClose->click();
        });
        QCOMPARE(suppliers(u"TEDARIK = 'T-ÖZKAN' AND TED_ADI = 'ÖZKAN ÇAĞDAŞ İZMİR' AND ORJ = 0"_s), 1);
        QVERIFY(ui->questions.isEmpty());
    }

    // A save the database refuses names the field; the row stays in the grid as typed and
    // nothing is written.
    void failedSaveKeepsTheTypedRow()
    {
        ScriptedUiScope ui;
        db.exec(u"INSERT INTO TEDARIKCI (TEDARIK, TED_ADI) VALUES ('T-VAR', 'Var olan') ON CONFLICT DO NOTHING"_s);
        const int before = suppliers();
        openSuppliers(ui.operator->(), [&](TFormKartListeBr *l) {
            l->btnNew->click();
            typeInCell(l, u"T-VAR"_s);
            QTest::keyClick(cellEditor(l), Qt::Key_Tab);
            typeInCell(l, u"İkinci kayıt"_s);
            l->btnSave->click();
            QCOMPARE(ui->texts(), QStringList{u"Hata:'Tedarikçi Kodu' alanı 'T-VAR' olan bir kayıt zaten var."_s});
            QCOMPARE(l->TableBr->state(), Dataset::Insert);
            QCOMPARE(l->TableBr->value(u"TED_ADI"_s).toString(), u"İkinci kayıt"_s);
            const QModelIndex name = l->dbgridbr->gridModel()->indexOfSourceRow(
                l->TableBr->recNo(), l->dbgridbr->columnIndex(u"TED_ADI"_s));
            QCOMPARE(name.data().toString(), u"İkinci kayıt"_s);
            // closing now asks, and "No" drops the row
            ui->answer(Answer::No);
            l->btnClose->click();
        });
        QCOMPARE(suppliers(), before);
        QCOMPARE(ui->questions, QStringList{u"Yeni/Değiştirilen kaydı saklamak istiyor musunuz?"_s});
    }

    void changeAndCloseWithoutChangeAsksNothing()
    {
        ScriptedUiScope ui;
        ui->setFailOnMessage(true);
        openSuppliers(ui.operator->(), [&](TFormKartListeBr *l) {
            QVERIFY(l->TableBr->recordCount() > 0);
            l->btnEdit->click();
            QVERIFY(l->TableBr->isEditing());
            // the cell editor opens and closes on the same text
            QVERIFY(cellEditor(l));
            QTest::keyClick(cellEditor(l), Qt::Key_Tab);
            l->btnClose->click();
            QVERIFY(!l->isVisible());
        });
        QVERIFY(ui->questions.isEmpty());
        QCOMPARE(ui->unexpected(), 0);
    }

    void deleteAfterItsQuestion()
    {
        ScriptedUiScope ui;
        db.exec(u"INSERT INTO TEDARIKCI (TEDARIK, TED_ADI) VALUES ('T-SIL', 'Silinecek') ON CONFLICT DO NOTHING"_s);
        ui->answer(Answer::No).answer(Answer::Yes);
        openSuppliers(ui.operator->(), [&](TFormKartListeBr *l) {
            QVERIFY(l->TableBr->locate(u"TEDARIK"_s, u"T-SIL"_s));
            l->btnDelete->click();   // No
            QCOMPARE(suppliers(u"TEDARIK = 'T-SIL'"_s), 1);
            QVERIFY(l->TableBr->locate(u"TEDARIK"_s, u"T-SIL"_s));
            l->btnDelete->click();   // Yes
            QVERIFY(!l->TableBr->locate(u"TEDARIK"_s, u"T-SIL"_s));
            l->btnClose->click();
        });
        QCOMPARE(suppliers(u"TEDARIK = 'T-SIL'"_s), 0);
        QCOMPARE(ui->questions, QStringList(2, u"Kayıt Silinsin mi?"_s));
    }

    // In the edited list a double click opens the cell and the window stays; in a picker
    // (read-only list with "Seç") it selects the row and closes the window.
    void doubleClickEditsOrSelects()
    {
        ScriptedUiScope ui;
        bool stayed = false, editing = false;
        openSuppliers(ui.operator->(), [&](TFormKartListeBr *l) {
            doubleClickRow(l, 0, u"TED_ADI"_s);
            stayed = l->isVisible();
            editing = cellEditor(l) != nullptr;
            l->btnClose->click();
        });
        QVERIFY(stayed);
        QVERIFY(editing);

        QString picked;
        ui->onDialog(u"FormKartListeBr"_s, [&](QDialog *d) -> int {
            auto *l = static_cast<TFormKartListeBr *>(d);
            if (!l->TableBr->locate(u"TEDARIK"_s, u"T-ÖZKAN"_s)) return QDialog::Rejected;
            doubleClickRow(l, l->TableBr->recNo(), u"TED_ADI"_s);
            return d->result();
        });
        picked = ShowDefinitionListByKind(0, u"TEDARIKCI"_s, false, 0, 0).toString();
        QCOMPARE(picked, u"T-ÖZKAN"_s);
    }
};

VELMORA_TEST_MAIN(TstListWalk)
#include "tst_list_walk.moc"
