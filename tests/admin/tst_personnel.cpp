// Headquarters duties, departments and persons on a real database, driven through their
// widgets: the list walk (new, empty name refused, save, edit, search), the pickers' results,
// deletes refused while a person or a login uses the row, cycles refused while a stored one
// still draws, the person card for administrators only, and distinct keys from two
// connections inserting at once.
#include "admin/admin_services.h"
#include "admin/dealer_org_chart.h"
#include "admin/personnel.h"
#include "core/data/value_lists.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/forms/editor_form.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <thread>

namespace {

// Finds a widget by object name at any depth below w. A missing name or a wrong type ends the
// whole run through qFatal, so callers can use the result without a null check.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}
// Qt ignores click() on a disabled button, so a click that did nothing shows up only in the checks
// that follow it.
void click(QWidget *d, const char *name) { child<QAbstractButton>(d, name)->click(); }
// Replaces the text as a program would. Qt clears the line edit's modified flag here, so tests
// about typed input send key clicks instead.
void setText(QWidget *d, const char *name, const QString &t) { child<QLineEdit>(d, name)->setText(t); }
// The chart as "key:depth" in drawing order.
QString outline(const TOrgChart *chart)
{
    // For example "1:0 2:1" is person 1 at the top with person 2 one level below.
    QStringList out;
    for (const auto &[key, depth] : chart->outline())
        out << key + ":" + QString::number(depth);
    return out.join(' ');
}

} // namespace

// The forms work on db, opened with the application's settings and set as the main connection,
// while admin prepares rows and checks results. Modal dialogs are answered by handlers registered
// beforehand, because the click that opens a dialog returns after the dialog has closed.
class TestPersonnel : public QObject {
    Q_OBJECT
    PgConnection db, admin;

    // First column of the first row, read through the admin connection. That is another database
    // session, so it sees what the forms have committed and not their open transactions.
    QVariant value(const QString &sql, const QVariantMap &p = {}) { return admin.exec(sql, p).value(0, 0); }
    // Empties the three tables, so that the first key handed out is 1, and unties the logins from
    // persons, so that no link left by an earlier test blocks a delete.
    void reset()
    {
        admin.exec("DELETE FROM PERSONEL");
        admin.exec("DELETE FROM DEPARTMAN");
        admin.exec("DELETE FROM GOREV");
        admin.exec("UPDATE RIGHTS SET PERSONEL_KOD = NULL");
    }
    // Starts from an empty user, so no right carries over from an earlier test. org_tip 3 is the
    // organisation that personCard() expects on a new person.
    void setUser(const QString &type)
    {
        CurrentUser = t_user();
        CurrentUser.login = "admin";
        CurrentUser.u_type = type;
        CurrentUser.org_tip = 3;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const TestDatabase &t = TestDatabase::instance();
        db.open(t.appSettings(t.firmSchema()));
        admin.open(t.adminSettings(t.firmSchema()));
        SetMainConnection(&db);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    // Runs before every test function and data row. Each starts as an administrator on empty
    // tables; tests for other users call setUser() themselves.
    void init()
    {
        reset();
        setUser("A");
    }

    // New duty with an empty name first (refused, the editor stays), then named: key 1 in an
    // empty table; changed; found by the search; the picker gives its key.
    void dutyWalk()
    {
        ScriptedUiScope ui;
        THqListBr list(HqKind::Duty, false);
        list.openTable();
        // One handler plays the whole visit: Save with an empty name, the check that the message
        // came and the dialog was not accepted, then Save with a name. If the refusal is missing
        // it leaves with Rejected, nothing is stored, and the query below fails.
        ui->onDialog("FormGorevSakla", [&](QDialog *d) {
            click(d, "btnSakla");
            if (!ui->shown("Adı Bilgisini Vermeden Kayıt Saklanamaz.") || d->result() == QDialog::Accepted)
                return int(QDialog::Rejected);
            setText(d, "edtName", "Servis Müdürü");
            child<QPlainTextEdit>(d, "edt_TASK_EXP")->setPlainText("Servislerin yönetimi\nve denetimi");
            click(d, "btnSakla");
            // Passes on the result that the Save button set, so the handler does not turn a failed
            // save into a success.
            return d->result();
        });
        click(&list, "btnNew");
        QVERIFY(ui->drained());
        // One string covers three things: the key is 1, the name is stored, and the line break in
        // the description is kept.
        QCOMPARE(value("SELECT TASK_ID || ':' || TASK_NAME || ':' || TASK_EXP FROM GOREV").toString(),
                 QString("1:Servis Müdürü:Servislerin yönetimi\nve denetimi"));
        ui->onDialog("FormGorevSakla", [&](QDialog *d) {
            setText(d, "edtName", "Bölge Müdürü");
            click(d, "btnSakla");
            return d->result();
        });
        click(&list, "btnEdit");
        QCOMPARE(value("SELECT TASK_NAME FROM GOREV WHERE TASK_ID = 1").toString(), QString("Bölge Müdürü"));
        SaveScreenshot(&list, "hq_duty_list.png");

        // Written behind the list's back, so the table has to be opened again before the search
        // can find these rows.
        admin.exec("INSERT INTO GOREV (TASK_ID, TASK_NAME) VALUES (2, 'Uzman'), (3, 'Teknisyen')");
        list.openTable();
        auto *search = child<QLineEdit>(&list, "edtAra");
        search->setText("tek");
        // setText() sends no key events, so one key release is sent by hand to start the search.
        // "tek" in lower case must move the list to "Teknisyen", key 3.
        QTest::keyRelease(search, Qt::Key_K);
        QCOMPARE(list.table().value("TASK_ID").toInt(), 3);
    }

    // What was typed into an editor and not saved is dropped only when the user agrees, on
    // every way out; one nothing was typed into closes without a question.
    void typedEditorAsksOnEveryWayOut_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("way");
        // Three kinds times three ways out give nine rows. The kind travels as an int and is cast
        // back to HqKind in the test.
        const std::pair<HqKind, const char *> kinds[] = {{HqKind::Duty, "duty"}, {HqKind::Department, "department"}, {HqKind::Person, "person"}};
        for (const auto &[k, name] : kinds)
            for (const char *way : {"Escape", "close box", "Vazgeç"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(name, QString::fromUtf8(way)))) << int(k) << QString::fromUtf8(way);
    }
    void typedEditorAsksOnEveryWayOut()
    {
        QFETCH(int, kind);
        QFETCH(QString, way);
        ScriptedUiScope ui;
        THqEditor editor(HqKind(kind), true, {});
        editor.show();
        // One lambda for the three ways out, so that the same steps run for each. Events are
        // processed afterwards so that anything queued by closing has happened before the checks.
        const auto leave = [&] {
            if (way == "Escape") QTest::keyClick(&editor, Qt::Key_Escape);
            else if (way == "close box") editor.close();
            else click(&editor, "btnVazgec");
            QCoreApplication::processEvents();
        };
        // First visit: nothing was typed, so the editor must close without a question. The list of
        // questions is still empty when the second visit starts, which lets the later check expect
        // exactly one.
        leave();
        QVERIFY(!editor.isVisible());
        QVERIFY(ui->questions.isEmpty());

        editor.show();
        auto *name = child<QLineEdit>(&editor, "edtName");
        name->setFocus();
        // Real key clicks, since setting the text from code would not count as typing in Qt.
        QTest::keyClicks(name, "Yeni Ad");
        // No keeps the editor open with the text intact; the same way out is then taken again with
        // Yes, which closes it.
        ui->answer(Answer::No);
        leave();
        QVERIFY(editor.isVisible());
        QCOMPARE(ui->questions, QStringList{DropUnsavedQuestion()});
        QCOMPARE(name->text(), QString("Yeni Ad"));
        ui->answer(Answer::Yes);
        leave();
        QVERIFY(!editor.isVisible());
        QVERIFY(ui->drained());
        // The sum over the three tables must be 0, so one query serves each kind: leaving with Yes
        // drops the text and must not save it.
        QCOMPARE(value("SELECT (SELECT count(*) FROM GOREV) + (SELECT count(*) FROM DEPARTMAN) + (SELECT count(*) FROM PERSONEL)").toInt(), 0);
    }

    // The expected results: -1 for leaving without a choice, 0 for choosing in an empty list,
    // otherwise the key of the chosen row.
    void pickers_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("cancel") << false << "btnClose" << -1;
        QTest::newRow("select on empty") << true << "btnSelect" << 0;
        QTest::newRow("select") << false << "btnSelect" << 2;
    }
    void pickers()
    {
        QFETCH(bool, empty);
        QFETCH(QString, button);
        QFETCH(int, result);
        if (!empty) {
            admin.exec("INSERT INTO GOREV (TASK_ID, TASK_NAME) VALUES (1, 'A'), (2, 'B')");
            admin.exec("INSERT INTO DEPARTMAN (DEPT_ID, DEPT_NAME) VALUES (1, 'A'), (2, 'B')");
            admin.exec("INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_ORG) VALUES (1, 'A', 1), (2, 'B', 2)");
        }
        // The handler uses b.constData(), so the byte array lives outside the loop and outlasts
        // each dialog.
        const QByteArray b = button.toLatin1();
        for (const char *form : {"FormGorevBr", "FormDeptBr", "FormPersonelBr"}) {
            ScriptedUiScope ui;
            ui->onDialog(form, [&](QDialog *d) {
                // Goes to the last row, so that the expected key 2 cannot come from a list that
                // simply returns its first row.
                static_cast<THqListBr *>(d)->table().last();
                click(d, b.constData());
                return d->result();
            });
            const TSorgu s = QString(form) == "FormGorevBr"  ? PickHqDuty(1)
                             : QString(form) == "FormDeptBr" ? PickDepartment(1)
                                                             : PickHqPersonnel(1, 0);
            QCOMPARE(s.SorguInt, result);
            // The person picker also fills Ad and sec1; for the last row that is "B" and 2. The
            // other two pickers are checked by key alone.
            if (QString(form) == "FormPersonelBr" && result == 2)
                QCOMPARE(s.Ad + QString::number(s.sec1), QString("B2"));
        }
    }

    // A duty or department used by any person (inactive too) stays; an unused one goes. A
    // person a login refers to (its code stored as padded text) stays active.
    // The person list shows the organisation as its letters and the active flag as a tick,
    // under the list's captions, not the stored numbers.
    void personListShowsItsLists()
    {
        // One person for each organisation value: 1 shows as "OM", 2 as "OB" and 3 as "OM+OB".
        admin.exec("INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_ORG, AKTIF) VALUES "
                   "(11, 'Otomotivci', 1, 1), (12, 'Otobüsçü', 2, 1), (13, 'İkisi', 3, 1)");
        ScriptedUiScope ui;
        THqListBr list(HqKind::Person, false);
        list.openTable();
        GridView *g = list.grid();
        QCOMPARE(g->visibleFields(), QStringList({"PERS_ID", "PERS_NAME", "DEPT_NAME", "TASK_NAME", "UST_NAME", "PERS_ORG",
                                                  "AKTIF", "PERS_EMAIL"}));
        QCOMPARE(g->column("PERS_ORG")->caption, QString("Org."));
        // Collected by person key, so the checks do not depend on the order of the rows. The key
        // is read as a raw value, the other two columns as the text the user sees.
        QMap<int, QString> shown;
        GridModel *m = g->gridModel();
        for (int row = 0; row < list.table().recordCount(); ++row)
            shown.insert(m->rawValue(row, g->columnIndex("PERS_ID")).toInt(),
                         m->displayText(row, g->columnIndex("PERS_ORG")) + '/' + m->displayText(row, g->columnIndex("AKTIF")));
        QCOMPARE(shown.value(11), QString("OM/✔"));
        QCOMPARE(shown.value(12), QString("OB/✔"));
        QCOMPARE(shown.value(13), QString("OM+OB/✔"));
    }

    // Row 1 of both tables is used by person 5, who is inactive, and row 2 by nobody. Person 6 is
    // tied to a login, person 7 is free. So each list has one delete that must be refused and one
    // that must go through.
    void deletesRefusedWhileUsed()
    {
        admin.exec("INSERT INTO GOREV (TASK_ID, TASK_NAME) VALUES (1, 'Kullanılan'), (2, 'Boş')");
        admin.exec("INSERT INTO DEPARTMAN (DEPT_ID, DEPT_NAME) VALUES (1, 'Kullanılan'), (2, 'Boş')");
        admin.exec("INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_TASK, PERS_DEPT, AKTIF) VALUES "
                   "(5, 'Ayrılan', 1, 1, 0), (6, 'Giriş', NULL, NULL, 1), (7, 'Serbest', NULL, NULL, 1)");
        // The code is stored as text with blanks around it; a plain text comparison with '6' would
        // miss it and let the person go.
        admin.exec("UPDATE RIGHTS SET PERSONEL_KOD = ' 6 ' WHERE LOGIN_NAME = 'admin'");
        for (HqKind k : {HqKind::Duty, HqKind::Department}) {
            ScriptedUiScope ui;
            THqListBr list(k, false);
            list.openTable();
            // One Yes for each of the two delete clicks. The refused delete has to be turned down
            // by the check for use, not by the user's answer.
            ui->answer(Answer::Yes).answer(Answer::Yes);
            click(&list, "btnDelete");
            QVERIFY(ui->shown("Bu Kayıt Silinemez, Kullanılmış!"));
            // Moves to the unused row by key; after its delete the used row must be the one that
            // is left.
            list.table().locate(k == HqKind::Duty ? "TASK_ID" : "DEPT_ID", 2);
            click(&list, "btnDelete");
            QCOMPARE(list.table().recordCount(), 1);
        }
        ScriptedUiScope ui;
        THqListBr list(HqKind::Person, false);
        list.openTable();
        QCOMPARE(list.table().recordCount(), 2);   // active only
        list.table().locate("PERS_ID", 6);
        ui->answer(Answer::Yes).answer(Answer::Yes);
        click(&list, "btnDelete");
        QVERIFY(ui->shown("Bu Kayıt Silinemez, Kullanılmış!"));
        list.table().locate("PERS_ID", 7);
        click(&list, "btnDelete");
        // Deleting a person sets AKTIF to 0 and keeps the row: 7 changes to 0, 6 stays at 1
        // because of the login, and 5 was 0 from the start. The count of 3 below confirms that no
        // row was removed.
        QCOMPARE(value("SELECT string_agg(PERS_ID || '=' || AKTIF, ',' ORDER BY PERS_ID) FROM PERSONEL").toString(),
                 QString("5=0,6=1,7=0"));
        QCOMPARE(value("SELECT count(*) FROM PERSONEL").toInt(), 3);
    }

    // In the third case row 3 moves from under 2 to directly under 1. Row 1 is already above it,
    // but nothing below row 3 leads back, so the move is allowed.
    void cycles_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("parent");
        QTest::addColumn<bool>("refused");
        // Departments and persons alike: 1 above 2 above 3.
        QTest::newRow("own parent") << 1 << 1 << true;
        QTest::newRow("under a descendant") << 1 << 3 << true;
        QTest::newRow("under a sibling branch") << 3 << 1 << false;
    }
    void cycles()
    {
        QFETCH(int, row);
        QFETCH(int, parent);
        QFETCH(bool, refused);
        admin.exec("INSERT INTO DEPARTMAN (DEPT_ID, DEPT_NAME, DEPT_MAIN) VALUES (1, 'A', NULL), (2, 'B', 1), (3, 'C', 2)");
        admin.exec("INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_MAN_ID) VALUES (1, 'A', NULL), (2, 'B', 1), (3, 'C', 2)");
        for (HqKind k : {HqKind::Department, HqKind::Person}) {
            const bool dept = k == HqKind::Department;
            // A new script for each kind, so the counts of messages and questions below start from
            // zero.
            ScriptedUiScope ui;
            THqListBr list(k, false);
            list.openTable();
            list.table().locate(dept ? "DEPT_ID" : "PERS_ID", row);
            ui->onDialog(dept ? "FormDeptSakla" : "FormMPersonelSakla", [&](QDialog *d) {
                // The picker opens from inside the editor, so its handler is registered by the
                // editor's handler, before the button that opens it is clicked.
                ui->onDialog(dept ? "FormDeptBr" : "FormPersonelBr", [&](QDialog *p) {
                    static_cast<THqListBr *>(p)->table().locate(dept ? "DEPT_ID" : "PERS_ID", parent);
                    click(p, "btnSelect");
                    return p->result();
                });
                click(d, dept ? "btnDeptSec" : "btnPersSec");
                click(d, "btnSakla");
                // A result of 0 means that Save refused the parent and the card is still open. It
                // has to be left by hand, or the click on Edit would never return.
                if (!d->result()) {
                    ui->answer(Answer::Yes);   // the refused pick is dropped on the way out
                    d->reject();
                }
                return d->result();
            });
            click(&list, "btnEdit");
            QVERIFY(ui->drained());
            const QString stored = dept ? "SELECT DEPT_MAIN FROM DEPARTMAN WHERE DEPT_ID = :R"
                                        : "SELECT PERS_MAN_ID FROM PERSONEL WHERE PERS_ID = :R";
            // A refused pick must leave the old parent. Row 1 has none, and NULL reads as 0, which
            // matches neither 1 nor 3. In the allowed case row 3 goes from 2 to 1.
            QCOMPARE(value(stored, {{"R", row}}).toInt() == parent, !refused);
            // The refusal, then the question as the card is left with the refused pick.
            QCOMPARE(ui->messages.size(), refused ? 2 : 0);
            QCOMPARE(ui->questions, refused ? QStringList{DropUnsavedQuestion()} : QStringList{});
        }
    }

    // A cycle stored by other means still draws: its members at the top, others below them.
    void storedCycleDrawn()
    {
        // Persons 3 and 4 are each other's superior, so neither can be reached from the top.
        admin.exec("INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_MAN_ID) VALUES "
                   "(1, 'Kök', NULL), (2, 'Ast', 1), (3, 'Döngü A', 4), (4, 'Döngü B', 3), (5, 'Altta', 3)");
        THqListBr list(HqKind::Person, false);
        list.openTable();
        // Both members of the cycle stand at depth 0, each drawn once, and person 5 keeps his
        // place under 3.
        QCOMPARE(outline(list.orgChart()), QString("1:0 2:1 3:0 5:1 4:0"));
        list.orgChart()->resize(700, 400);
        SaveScreenshot(list.orgChart(), "hq_org_chart.png");
    }

    // Administrators edit the chart: a double click renames, a drop moves a person under
    // another superior; a move under his own subordinate is refused with a message and
    // changes nothing. Other users get a read-only chart.
    void chartEdits()
    {
        // Person 1 is above 2 and 4, and 2 is above 3. Putting 2 under 3 would close a circle;
        // putting 3 under 4 would not.
        admin.exec("INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_MAN_ID) VALUES "
                   "(1, 'Genel Müdür', NULL), (2, 'Müdür', 1), (3, 'Uzman', 2), (4, 'Asistan', 1)");
        {
            ScriptedUiScope ui;
            THqListBr list(HqKind::Person, false);
            list.openTable();
            QVERIFY(list.orgChart()->isEditable());
            QVERIFY(!list.movePerson(2, 3));   // under his own subordinate
            QCOMPARE(ui->lastText(), QString("Personel kendisinin ya da astlarından birinin altına bağlanamaz."));
            QCOMPARE(value("SELECT PERS_MAN_ID FROM PERSONEL WHERE PERS_ID = 2").toInt(), 1);
            QVERIFY(list.movePerson(3, 4));
            QCOMPARE(value("SELECT PERS_MAN_ID FROM PERSONEL WHERE PERS_ID = 3").toInt(), 4);
            // Person 3 now follows 4 at depth 2, so the chart was redrawn without the test opening
            // the table again.
            QCOMPARE(outline(list.orgChart()), QString("1:0 2:1 4:1 3:2"));
            ui->clear();
            // A name of blanks counts as empty.
            QVERIFY(!list.renamePerson(4, "  "));
            QCOMPARE(ui->lastText(), QString("Adı Bilgisini Vermeden Kayıt Saklanamaz."));
            // The chart's own double click goes through the input box.
            list.resize(900, 600);
            list.show();
            // The chart is on the second page. The form is shown and the events are processed
            // first, so that the chart has its final size when nodeCentre() gives the point to
            // click.
            list.findChild<QTabWidget *>("PageControl")->setCurrentIndex(1);
            QApplication::processEvents();
            // The answer is queued before the double click, because the input box opens and waits
            // inside the click.
            ui->inputValue("Yönetici Asistanı");
            QTest::mouseDClick(list.orgChart()->viewport(), Qt::LeftButton, {}, list.orgChart()->nodeCentre("4"));
            QCOMPARE(value("SELECT PERS_NAME FROM PERSONEL WHERE PERS_ID = 4").toString(), QString("Yönetici Asistanı"));
        }
        setUser("K");
        THqListBr list(HqKind::Person, false);
        list.openTable();
        QVERIFY(!list.orgChart()->isEditable());
        // Called directly, past the chart: the method itself must refuse this user, and person 3
        // stays under 4. The move would be allowed by the tree, so the refusal comes from the user
        // type.
        QVERIFY(!list.movePerson(3, 1));
        QCOMPARE(value("SELECT PERS_MAN_ID FROM PERSONEL WHERE PERS_ID = 3").toInt(), 4);
    }

    // The card of one person: administrators only, active persons only; a new person keeps
    // the user's organisation type 3 through a save.
    void personCard()
    {
        admin.exec("INSERT INTO PERSONEL (PERS_ID, PERS_NAME, AKTIF) VALUES (1, 'Çalışan', 1), (2, 'Ayrılan', 0)");
        {
            ScriptedUiScope ui;
            int shown = 0;
            ui->onDialog("FormMPersonelSakla", [&](QDialog *d) {
                ++shown;
                SaveScreenshot(d, "hq_person_card.png");
                setText(d, "edtName", "Çalışan Kişi");
                click(d, "btnSakla");
                return d->result();
            });
            // The call returns -1 although the card was saved: in this mode the result is no
            // picked key, so the name is checked in the table.
            QCOMPARE(PickHqPersonnel(0, 1).SorguInt, -1);
            PickHqPersonnel(0, 2);
            PickHqPersonnel(0, 99);
            // Person 2 is inactive and 99 does not exist. The card must not open for them, so the
            // counter stays at 1.
            QCOMPARE(shown, 1);
            QCOMPARE(value("SELECT PERS_NAME FROM PERSONEL WHERE PERS_ID = 1").toString(), QString("Çalışan Kişi"));
        }
        {
            ScriptedUiScope ui;
            ui->onDialog("FormMPersonelSakla", [&](QDialog *d) {
                setText(d, "edtName", "Yeni Kişi");
                click(d, "btnSakla");
                return d->result();
            });
            THqListBr list(HqKind::Person, false);
            list.openTable();
            click(&list, "btnNew");
            // Key 3 follows the largest key 2, which belongs to an inactive person. The
            // organisation 3 comes from the user, and AKTIF is 1 without being entered.
            QCOMPARE(value("SELECT PERS_ID || ':' || PERS_ORG || ':' || AKTIF FROM PERSONEL WHERE PERS_NAME = 'Yeni Kişi'")
                         .toString(),
                     QString("3:3:1"));
        }
        setUser("K");
        // A fingerprint over complete rows in key order, so a change in any column, or an added or
        // missing row, gives a different value at the end.
        const QString before = value("SELECT md5(string_agg(p::text, '|' ORDER BY PERS_ID)) FROM PERSONEL p").toString();
        ScriptedUiScope ui;
        PickHqPersonnel(0, 1);   // nothing is scripted: a shown editor would fail the test
        THqListBr list(HqKind::Person, false);
        list.openTable();
        QVERIFY(!child<QAbstractButton>(&list, "btnNew")->isEnabled());
        // The button is disabled, and the method behind it must refuse as well when it is called
        // directly.
        QVERIFY(!list.runEditor(false));
        QVERIFY(!list.orgChart()->isEditable());
        QCOMPARE(value("SELECT md5(string_agg(p::text, '|' ORDER BY PERS_ID)) FROM PERSONEL p").toString(), before);
    }

    // The number is taken under a per-table lock inside the insert's transaction: a second
    // connection waits and gets the next one. A 16-bit key past 32767 is refused.
    void keysFromTwoConnections()
    {
        const TestDatabase &t = TestDatabase::instance();
        for (const char *table : {"GOREV", "DEPARTMAN", "PERSONEL"}) {
            const QString name = QString(table);
            const QString ins = name == "GOREV"       ? "INSERT INTO GOREV (TASK_ID, TASK_NAME) VALUES (:K, 'x')"
                                : name == "DEPARTMAN" ? "INSERT INTO DEPARTMAN (DEPT_ID, DEPT_NAME) VALUES (:K, 'x')"
                                                      : "INSERT INTO PERSONEL (PERS_ID, PERS_NAME) VALUES (:K, 'x')";
            // Opened anew for each table, so that no lock or transaction of one round reaches into
            // the next.
            PgConnection a, b;
            a.open(t.appSettings(t.firmSchema()));
            b.open(t.appSettings(t.firmSchema()));
            a.begin();
            // Takes the number first and holds the transaction open without inserting yet. In an
            // empty table that is 1.
            const int ka = a.exec("SELECT SP_NEW_TABLE_KEY(:T)", {{"T", name}}).value(0, 0).toInt();
            int kb = 0;
            std::thread other([&] {
                b.begin();
                kb = b.exec("SELECT SP_NEW_TABLE_KEY(:T)", {{"T", name}}).value(0, 0).toInt();
                b.exec(ins, {{"K", kb}});
                b.commit();
            });
            // Gives the second connection time to ask for its number while the first has not
            // inserted. Without the lock it would see an empty table and get 1 too.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            a.exec(ins, {{"K", ka}});
            // Must come before join(): the thread waits for the lock that this commit releases, so
            // the other order would hang.
            a.commit();
            other.join();
            // Read after join(), when the thread has finished writing kb.
            QCOMPARE(QString("%1,%2").arg(ka).arg(kb), QString("1,2"));
        }
        // 32767 is the largest signed 16-bit value; the next number would be 32768.
        admin.exec("INSERT INTO GOREV (TASK_ID, TASK_NAME) VALUES (32767, 'Son')");
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec("SELECT SP_NEW_TABLE_KEY('GOREV')"));
        // The function serves a fixed set of tables, and RIGHTS is not one of them, so the call
        // must raise an error and not return a number.
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec("SELECT SP_NEW_TABLE_KEY('RIGHTS')"));
    }

    // After a save the data module's cached copies of the tables are read again, so the
    // lookups of other forms show the change (here: a new duty, a renamed person).
    void cachedCopiesFollow()
    {
        const TestDatabase &t = TestDatabase::instance();
        // Clears the global state first, then sets the values the data module is started with.
        ResetRuntimeState();
        ModuleNumber = 1;
        FirmDatabaseName = "NORVA2026";
        DbUserName = t.appUser();
        DbPassword = t.appPassword();
        StartupMode = 0;
        {
            ScriptedUiScope ui;
            QVERIFY(DM1Create(t.appSettings()) == DmResult::Accepted);
        }
        setUser("A");
        // Joins one column of a cached dataset, so it shows what the data module holds and not
        // what the table holds. A dataset that does not exist reads as an empty string.
        auto cached = [](const char *dataset, const char *field) {
            QStringList out;
            const Dataset *d = DM1().dataset(dataset);
            for (int r = 0; d && r < d->recordCount(); ++r)
                out << d->rowValue(r, field).toString();
            return out.join(',');
        };
        admin.exec("INSERT INTO PERSONEL (PERS_ID, PERS_NAME, AKTIF) VALUES (7, 'Eski Ad', 1)");
        // The row above was inserted past the forms, so the cached copies have to be refreshed by
        // hand this once. Later changes go through the forms, and no refresh is called for them.
        DM1().RefreshLookup("");
        QCOMPARE(cached("QGorev", "TASK_NAME"), QString());
        {
            ScriptedUiScope ui;
            THqListBr duties(HqKind::Duty, false);
            duties.openTable();
            ui->onDialog("FormGorevSakla", [&](QDialog *d) {
                setText(d, "edtName", "Eğitmen");
                click(d, "btnSakla");
                return d->result();
            });
            click(&duties, "btnNew");
            QVERIFY(ui->drained());
            // Saving the duty must have refreshed the copy already, while the list is still open.
            QCOMPARE(cached("QGorev", "TASK_NAME"), QString("Eğitmen"));
            THqListBr persons(HqKind::Person, false);
            persons.openTable();
            QVERIFY(persons.renamePerson(7, "Yeni Ad"));
            QCOMPARE(cached("QPerson", "PERS_NAME"), QString("Yeni Ad"));
            // The value list behind the lookups is a further copy besides the dataset, so it is
            // checked separately.
            QCOMPARE(ValueLists::instance().find("cxPerson")->captionOf(7), QString("Yeni Ad"));
        }
        DM1Destroy();
        // Puts this class's own connection back as the main one, now that the data module is gone.
        SetMainConnection(&db);
    }
};

VELMORA_TEST_MAIN(TestPersonnel)
#include "tst_personnel.moc"
