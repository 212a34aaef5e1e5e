// Trainings on the demo rows: grade to status and end date from days as tables; the clash
// check as a table of programmes around one; the catalogue, trainer and location lists
// (pickers, used rows kept, keys); the programme editor walk (training copied in, end from
// start, participant picked from the dealer staff, grade, status without a personnel code,
// clash shown), the programme delete, read-only users, the invitation as PDF and its template.
#include "admin/admin_services.h"
#include "admin/dealer_staff.h"
#include "admin/training.h"
#include "core/db/main_connection.h"
#include "core/forms/editor_form.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <thread>

namespace {

// Looks the widget up by object name and type at any depth below w. A wrong name or type aborts
// the whole run through qFatal, so callers use the result without a null check.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}
// A disabled button ignores click(), so a step that relies on this also relies on the button being
// enabled at that moment.
void click(QWidget *d, const char *name) { child<QAbstractButton>(d, name)->click(); }
// Picks an entry as a user would. Values are compared as strings, so the number 9101 matches item
// data held as a number or as text, and the first match wins.
void choose(QComboBox *c, const QVariant &value)
{
    for (int i = 0; i < c->count(); ++i)
        if (c->itemData(i).toString() == value.toString()) {
            c->setCurrentIndex(i);
            // setCurrentIndex does not emit activated, which Qt keeps for user interaction, so it
            // is emitted by hand for slots that listen to it.
            emit c->activated(i);
            return;
        }
    qFatal("no item %s", qPrintable(value.toString()));
}
QDateTime dt(const char *s) { return QDateTime::fromString(QString::fromLatin1(s), "yyyy-MM-dd HH:mm"); }

} // namespace

// Runs the training screens against one shared test schema. The database keeps its rows between
// slots, and Qt runs the slots in declaration order, so later slots see what earlier ones left
// behind. The db connection is the one the dialogs work through, while admin seeds rows and reads
// results independently of them.
class TestTraining : public QObject {
    Q_OBJECT
    PgConnection db, admin;

    // Returns the first column of the first row, so queries with several columns join them into
    // one string.
    QVariant value(const QString &sql, const QVariantMap &p = {}) { return admin.exec(sql, p).value(0, 0); }
    // Reduces four tables to one hash, so that equal values before and after mean no row of them
    // changed. Each aggregate is ordered by key because row order is otherwise undefined, and
    // wrapped in COALESCE because string_agg over an empty table is NULL and would turn the whole
    // concatenation into NULL.
    QString fingerprint()
    {
        return value("SELECT md5(COALESCE((SELECT string_agg(t::text, '|' ORDER BY EPR_ID) FROM EGITIMPR t), '') || "
                     "COALESCE((SELECT string_agg(k::text, '|' ORDER BY EPR_ID, SIRA_NO) FROM EGITIMPER k), '') || "
                     "COALESCE((SELECT string_agg(e::text, '|' ORDER BY EGIT_ID) FROM EGITIM e), '') || "
                     "COALESCE((SELECT string_agg(m::text, '|' ORDER BY EGITMEN_ID) FROM EGITMEN m), ''))")
            .toString();
    }
    // Replaces the whole global user, so nothing of an earlier one remains. The right is "Y" for a
    // user who may write and "O" for one who may only read; perKod may be non-numeric to test the
    // status stamp.
    void setUser(const QString &right, const QString &perKod = "1")
    {
        CurrentUser = t_user();
        CurrentUser.login = "admin";
        CurrentUser.u_type = "A";
        CurrentUser.diger20 = right;
        CurrentUser.personel = "Y";
        CurrentUser.per_kod = perKod;
        CurrentUser.org_tip = 3;
    }

private Q_SLOTS:
    // Opens both connections on the same firm schema under different settings. The main connection
    // has to be set before a dialog is built, since the dialogs here are constructed without being
    // handed one.
    void initTestCase()
    {
        const TestDatabase &t = TestDatabase::instance();
        db.open(t.appSettings(t.firmSchema()));
        admin.open(t.adminSettings(t.firmSchema()));
        SetMainConnection(&db);
    }
    // Clears the global pointer while db still exists, because db is a member and goes away with
    // the test object.
    void cleanupTestCase() { SetMainConnection(nullptr); }
    // Qt Test calls this before each test function and each data row, so a read-only user or a
    // non-numeric code set by one test does not reach the next.
    void init() { setUser("Y"); }

    // What was typed into a training, trainer, location or programme editor and not saved is
    // dropped only when the user agrees (Escape and the close box alike).
    void typedEditorAsksBeforeClosing_data()
    {
        QTest::addColumn<int>("kind");   // a TrainingKind, or -1 for the programme editor
        QTest::addColumn<bool>("escape");
        // Two ways of leaving times four editors gives eight rows.
        for (bool escape : {false, true}) {
            const char *way = escape ? "Escape" : "close box";
            QTest::newRow(qPrintable(QString("training, %1").arg(way))) << int(TrainingKind::Catalogue) << escape;
            QTest::newRow(qPrintable(QString("trainer, %1").arg(way))) << int(TrainingKind::Trainer) << escape;
            QTest::newRow(qPrintable(QString("location, %1").arg(way))) << int(TrainingKind::Location) << escape;
            QTest::newRow(qPrintable(QString("programme, %1").arg(way))) << -1 << escape;
        }
    }
    // Types into the first usable text field, then tries to leave twice: the answer No must keep
    // the editor and its text, the answer Yes must close it.
    void typedEditorAsksBeforeClosing()
    {
        QFETCH(int, kind);
        QFETCH(bool, escape);
        ScriptedUiScope ui;
        std::unique_ptr<QDialog> editor;
        // Both branches open an editor for a new record, with key 0, so no stored row is needed.
        if (kind < 0) editor = std::make_unique<TFormEditEgitimProgram>(0, true);
        else editor = std::make_unique<TTrainingEditor>(TrainingKind(kind), true, 0);
        editor->show();
        // Escape and close() reach a QDialog by different routes, reject() and the close event, so
        // both must lead to the question. Pending events are handled before the visibility is
        // checked.
        const auto leave = [&] {
            if (escape) QTest::keyClick(editor.get(), Qt::Key_Escape);
            else editor->close();
            QCoreApplication::processEvents();
        };
        // Spin boxes, date editors and editable combo boxes contain a line edit of their own.
        // Those are skipped by their parent type, because typed letters could be refused there and
        // the editor would stay unchanged.
        QLineEdit *box = nullptr;
        for (QLineEdit *e : editor->findChildren<QLineEdit *>())
            if (!box && e->isVisible() && e->isEnabled() && !e->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(e->parentWidget())
                && !qobject_cast<QComboBox *>(e->parentWidget()))
                box = e;
        QVERIFY(box);
        box->setFocus();
        QTest::keyClicks(box, "Yeni");
        // The answer has to be queued before leaving, because the question is asked inside
        // leave().
        ui->answer(Answer::No);
        leave();
        QVERIFY(editor->isVisible());
        // Comparing the whole list also proves that the question came exactly once.
        QCOMPARE(ui->questions, QStringList{DropUnsavedQuestion()});
        // Only the end is compared, since the field may already hold text when the editor opens.
        QVERIFY(box->text().endsWith("Yeni"));
        ui->answer(Answer::Yes);
        leave();
        QVERIFY(!editor->isVisible());
        // Fails if a scripted answer was left over, which would mean that the second attempt
        // closed without asking.
        QVERIFY(ui->drained());
    }

    void gradeStatus_data()
    {
        QTest::addColumn<double>("grade");
        QTest::addColumn<int>("status");
        // The limit lies between the rounded grades 70 and 71. Halves go to the even neighbour, so
        // 70.5 becomes 70 and fails while 71.5 becomes 72 and passes; a grade that rounds to 0 or
        // less leaves the status alone.
        QTest::newRow("70 failed") << 70.0 << 4;
        QTest::newRow("71 passed") << 71.0 << 9;
        QTest::newRow("70.5 rounds to even: failed") << 70.5 << 4;
        QTest::newRow("70.6 rounds up: passed") << 70.6 << 9;
        QTest::newRow("71.5 rounds to 72: passed") << 71.5 << 9;
        QTest::newRow("1 failed") << 1.0 << 4;
        QTest::newRow("0.4 rounds to 0: unchanged") << 0.4 << 2;
        QTest::newRow("0 unchanged") << 0.0 << 2;
        QTest::newRow("negative unchanged") << -5.0 << 2;
    }
    void gradeStatus()
    {
        QFETCH(double, grade);
        QFETCH(int, status);
        // The current status passed in is 2, which differs from both 4 and 9, so an unchanged
        // status can be told from a newly set one.
        QCOMPARE(GradeStatus(grade, 2), status);
    }

    // The first day counts, so the end is the start plus days minus one: 3 days from 4 May end on
    // 6 May at the same time of day. With 0 days or an invalid start the old end is kept.
    void programmeEnd()
    {
        const QDateTime start = dt("2026-05-04 09:30"), old = dt("2026-06-01 00:00");
        QCOMPARE(ProgrammeEnd(start, 1, old), start);
        QCOMPARE(ProgrammeEnd(start, 3, old), dt("2026-05-06 09:30"));
        QCOMPARE(ProgrammeEnd(start, 0, old), old);
        QCOMPARE(ProgrammeEnd(QDateTime(), 3, old), old);
    }

    // One programme (place 1, trainer A, participant X) from 10 to 12 May against others.
    void clashes_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("sameTrainer");
        QTest::addColumn<bool>("participant");
        QTest::addColumn<QString>("marks");   // ERR_YER/ERR_EGITMEN/ERR_PER of each row, or empty
        // An X stands for a real overlap in the column for place, trainer or participant; here
        // only the place is shared.
        QTest::newRow("same place, overlapping") << "2026-05-12 09:00" << "2026-05-13 09:00" << 1 << false << false << "X//";
        QTest::newRow("same trainer, spanning") << "2026-05-01 09:00" << "2026-05-20 09:00" << 2 << true << false << "/X/";
        QTest::newRow("participant overlapping") << "2026-05-11 09:00" << "2026-05-11 17:00" << 2 << false << true << "//X";
        // The end on 3 May 09:00 is exactly 7 days before the start on 10 May 09:00, so the limit
        // is inclusive. Being near rather than overlapping gives Y instead of X.
        QTest::newRow("participant, ended 7 days before") << "2026-05-01 09:00" << "2026-05-03 09:00" << 2 << false << true << "//Y";
        // Ending on 2 May 08:00 leaves 8 days and one hour, outside the margin, so no row comes
        // back.
        QTest::newRow("participant, ended 8 days before") << "2026-05-01 09:00" << "2026-05-02 08:00" << 2 << false << true << "";
        // The same inclusive margin on the other side: 12 May 09:00 plus 7 days is 19 May 09:00.
        QTest::newRow("participant, starts 7 days after") << "2026-05-19 09:00" << "2026-05-19 17:00" << 2 << false << true << "//Y";
        // The periods are identical, yet nothing is shared, so time alone must not produce a row.
        QTest::newRow("other place, trainer, people") << "2026-05-10 09:00" << "2026-05-12 09:00" << 2 << false << false << "";
    }
    void clashes()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, place);
        QFETCH(bool, sameTrainer);
        QFETCH(bool, participant);
        QFETCH(QString, marks);
        // Also clears what an earlier data row left if it failed, because a failing QCOMPARE
        // returns before the cleanup at the end. Participants go first, as they refer to the
        // programme by its number.
        admin.execScript("DELETE FROM EGITIMPER WHERE EPR_ID IN (900, 901);"
                         "DELETE FROM EGITIMPR WHERE EPR_ID IN (900, 901);");
        // The trainers are looked up by name, so the test does not depend on their key values.
        const int trainerA = value("SELECT EGITMEN_ID FROM EGITMEN WHERE EGITMEN_AD = 'Elif Şahin'").toInt();
        const int trainerB = value("SELECT EGITMEN_ID FROM EGITMEN WHERE EGITMEN_AD = 'Gül Aydın'").toInt();
        // Programme 900 is the fixed one in the middle; 901 below is the one that varies with the
        // data row.
        admin.exec("INSERT INTO EGITIMPR (EPR_ID, EGIT_ID, BAS_TRH, BIT_TRH, EYER_ID, EGITMEN_ID) "
                   "VALUES (900, 9101, '2026-05-10 09:00', '2026-05-12 09:00', 1, :T)",
                   {{"T", trainerA}});
        admin.exec("INSERT INTO EGITIMPER (EPR_ID, SIRA_NO, BAYI_KOD, PER_KOD) VALUES (900, 1, '0000600210', '002')");
        admin.exec("INSERT INTO EGITIMPR (EPR_ID, EGIT_ID, BAS_TRH, BIT_TRH, EYER_ID, EGITMEN_ID) "
                   "VALUES (901, 9102, :B, :E, :P, :T)",
                   {{"B", QDateTime::fromString(start, "yyyy-MM-dd HH:mm")},
                    {"E", QDateTime::fromString(end, "yyyy-MM-dd HH:mm")},
                    {"P", place},
                    {"T", sameTrainer ? trainerA : trainerB}});
        if (participant)
            admin.exec("INSERT INTO EGITIMPER (EPR_ID, SIRA_NO, BAYI_KOD, PER_KOD) VALUES (901, 1, '0000600210', '002')");
        // The arguments repeat the period, number, place and trainer of 900. Passing its own
        // number keeps it from being reported as a clash with itself, and the query runs on db,
        // the connection the application uses.
        const PgResult r = db.exec("SELECT EPR_ID, ERR_YER, ERR_EGITMEN, ERR_PER FROM SP_EGITIM_CAKISMA("
                                   "'2026-05-10 09:00', '2026-05-12 09:00', 900, 1, :T)",
                                   {{"T", trainerA}});
        QStringList got;
        for (int i = 0; i < r.rowCount(); ++i) {
            // Any other programme in the result fails the test, so the demo rows must stay clear
            // of this period, place, trainer and participant.
            QCOMPARE(r.value(i, 0).toInt(), 901);
            // An unset mark reads as an empty string, so a place clash alone becomes "X//". A row
            // without marks would give "//" and so still differ from the empty string expected
            // when no row comes back.
            got << r.value(i, 1).toString() + "/" + r.value(i, 2).toString() + "/" + r.value(i, 3).toString();
        }
        QCOMPARE(got.join(','), marks);
        admin.execScript("DELETE FROM EGITIMPER WHERE EPR_ID IN (900, 901);"
                         "DELETE FROM EGITIMPR WHERE EPR_ID IN (900, 901);");
    }

    // The three pickers: cancel -1, a pick gives id, name and organisation; "Seç" on an
    // empty list 0.
    void pickers()
    {
        {
            // Each block has its own scope, so a dialog script or message from one case cannot
            // serve the next.
            ScriptedUiScope ui;
            ui->onDialog("FormEgitimBr", [](QDialog *d) {
                // The click closes the dialog with its own result code, which the script hands
                // back as the outcome of running it.
                click(d, "btnClose");
                return d->result();
            });
            QCOMPARE(PickTraining(1, 0).SorguInt, -1);
        }
        {
            ScriptedUiScope ui;
            ui->onDialog("FormEgitimBr", [](QDialog *d) {
                auto *list = static_cast<TTrainingListBr *>(d);
                // btnSelect takes the current row, so the list has to stand on the wanted record
                // before the click.
                list->table().locate("EGIT_ID", 9103);
                click(d, "btnSelect");
                return d->result();
            });
            const TSorgu s = PickTraining(1, 0);
            // The third part, 2, is the organisation of the training, which the picker returns in
            // sec1.
            QCOMPARE(QString("%1|%2|%3").arg(s.SorguInt).arg(s.Ad).arg(s.sec1), QString("9103|Otobüs Klima Sistemleri Semineri|2"));
        }
        {
            ScriptedUiScope ui;
            ui->onDialog("FormEgitmenBr", [](QDialog *d) {
                auto *list = static_cast<TTrainingListBr *>(d);
                list->table().locate("EGITMEN_AD", "Prof. Dr. Cem Akın");
                click(d, "btnSelect");
                return d->result();
            });
            const TSorgu s = PickTrainer(1, 0);
            QCOMPARE(s.Ad, QString("Prof. Dr. Cem Akın"));
            QVERIFY(s.SorguInt > 0);
        }
        {
            ScriptedUiScope ui;
            ui->onDialog("FormEgitimYerBr", [](QDialog *d) {
                auto *list = static_cast<TTrainingListBr *>(d);
                list->table().locate("EYER_ID", 2);
                click(d, "btnSelect");
                return d->result();
            });
            const TSorgu s = PickTrainingLocation(1, 0);
            QCOMPARE(QString("%1|%2").arg(s.SorguInt).arg(s.Ad), QString("2|İzmir Bölge Eğitim Merkezi"));
        }
        {
            // "Seç" on an empty list gives 0.
            ScriptedUiScope ui;
            ui->onDialog("FormEgitimYerBr", [](QDialog *d) {
                auto *list = static_cast<TTrainingListBr *>(d);
                // The open list is closed, given a query that matches nothing and opened again, so
                // the dialog is on screen with no current row when the button is pressed.
                list->table().close();
                list->table().setSql("SELECT EYER_ID, EYER_AD, EYER_ADRES FROM EGITIMYER WHERE false");
                list->table().open();
                click(d, "btnSelect");
                return d->result();
            });
            // The result 0 is distinct from the -1 of a cancelled picker, so callers can tell the
            // two apart.
            QCOMPARE(PickTrainingLocation(1, 0).SorguInt, 0);
        }
    }

    // New catalogue training: an empty name refused, then saved with a number above every
    // key present; changed; a used one is kept, an unused one deleted.
    void catalogueWalk()
    {
        ScriptedUiScope ui;
        TTrainingListBr list(TrainingKind::Catalogue, false);
        list.openTable();
        QString firstAnswer;
        ui->onDialog("FormEditEgitim", [&](QDialog *d) {
            // The name is still empty, so this save is refused and the dialog stays open for the
            // second attempt in the same script.
            click(d, "btnSakla");
            // Kept at once, before a later message could replace it as the last text.
            firstAnswer = ui->lastText();
            child<QLineEdit>(d, "edt_EGIT_AD")->setText("Müşteri İletişimi");
            child<QSpinBox>(d, "spn_EGITIM_GUN")->setValue(2);
            click(d, "btnSakla");
            return d->result();
        });
        QVERIFY(list.runEditor(true));
        QCOMPARE(firstAnswer, QString("Adı Bilgisini Vermeden Kayıt Saklanamaz."));
        // After a successful save the list stands on the new record, so the current row gives its
        // key.
        const int id = list.table().value("EGIT_ID").toInt();
        // The next number after the highest key in the table, so a demo training with a higher
        // number would change this value.
        QCOMPARE(id, 9105);
        // Read through the second connection, so it sees the row only if the save was committed.
        QCOMPARE(value("SELECT EGIT_AD || '|' || IS_ACTIVE || '|' || INS_USER FROM EGITIM WHERE EGIT_ID = :I", {{"I", id}}).toString(),
                 QString("Müşteri İletişimi|1|admin"));
        ui->onDialog("FormEditEgitim", [&](QDialog *d) {
            child<QLineEdit>(d, "edt_EGIT_AD")->setText("Müşteri İletişimi 2");
            click(d, "btnSakla");
            return d->result();
        });
        // Edits the current row, which is still the one just added.
        QVERIFY(list.runEditor(false));
        QCOMPARE(value("SELECT EGIT_AD || '|' || UPD_USER FROM EGITIM WHERE EGIT_ID = :I", {{"I", id}}).toString(),
                 QString("Müşteri İletişimi 2|admin"));

        // The delete asks first, and the refusal comes only after the user has agreed, so an
        // answer is needed in both cases below.
        ui->answer(Answer::Yes);
        list.table().locate("EGIT_ID", 9101);
        list.onDelete();
        QCOMPARE(ui->lastText(), QString("Bu Kayıt Silinemez, Kullanılmış!"));
        // The message alone would not prove that the row survived.
        QCOMPARE(value("SELECT COUNT(*) FROM EGITIM WHERE EGIT_ID = 9101").toInt(), 1);
        ui->answer(Answer::Yes);
        list.table().locate("EGIT_ID", id);
        list.onDelete();
        QCOMPARE(value("SELECT COUNT(*) FROM EGITIM WHERE EGIT_ID = :I", {{"I", id}}).toInt(), 0);
        list.show();
        QApplication::processEvents();
        SaveScreenshot(&list, "training_catalogue.png");
    }

    // A used trainer stays active; an unused one is deactivated, never deleted. A used
    // location stays; an unused one goes after the second question.
    void trainersAndLocations()
    {
        ScriptedUiScope ui;
        TTrainingListBr trainers(TrainingKind::Trainer, false);
        trainers.openTable();
        ui->answer(Answer::Yes);
        trainers.table().locate("EGITMEN_AD", "Elif Şahin");
        trainers.onDelete();
        QCOMPARE(ui->lastText(), QString("Bu Kayıt Silinemez, Kullanılmış!"));
        admin.exec("INSERT INTO EGITMEN (EGITMEN_AD, AKTIF) VALUES ('Geçici Eğitmen', 1)");
        // The row was inserted behind the list's back, so the list has to be reloaded before it
        // can be found.
        trainers.openTable();
        ui->answer(Answer::Yes);
        QVERIFY(trainers.table().locate("EGITMEN_AD", "Geçici Eğitmen"));
        trainers.onDelete();
        // The row must still exist with AKTIF 0; this check alone does not separate that from a
        // deleted row, as a missing value also converts to 0.
        QCOMPARE(value("SELECT AKTIF FROM EGITMEN WHERE EGITMEN_AD = 'Geçici Eğitmen'").toInt(), 0);

        TTrainingListBr places(TrainingKind::Location, false);
        places.openTable();
        ui->answer(Answer::Yes);
        places.table().locate("EYER_ID", 1);
        places.onDelete();
        QCOMPARE(ui->lastText(), QString("Bu Kayıt Silinemez, Kullanılmış!"));
        ui->onDialog("FormEditEgitimYer", [&](QDialog *d) {
            child<QLineEdit>(d, "edt_EYER_AD")->setText("Geçici Salon");
            click(d, "btnSakla");
            return d->result();
        });
        QVERIFY(places.runEditor(true));
        // The new location continues after the highest key, 3, and the list stands on it, so the
        // delete below needs no locate.
        QCOMPARE(places.table().value("EYER_ID").toInt(), 4);
        // Deleting an unused location asks twice, so both answers are queued beforehand.
        ui->answer(Answer::Yes).answer(Answer::Yes);
        places.onDelete();
        // The question list grows through the whole scope, so only its last two entries belong to
        // this delete.
        QCOMPARE(ui->questions.mid(ui->questions.size() - 2),
                 QStringList({"Kayıt silinecektir!. Devam etmek istiyor musunuz?", "Kayıt Silinsin mi?"}));
        QCOMPARE(value("SELECT COUNT(*) FROM EGITIMYER WHERE EYER_ID = 4").toInt(), 0);
    }

    // Locations and participants numbered from two connections at once get distinct keys.
    void keysFromTwoConnections()
    {
        const TestDatabase &t = TestDatabase::instance();
        struct Case {
            QString next, insert;
        };
        // Each source of numbers is paired with the insert that uses its number, because a number
        // is only taken for good once its row is written.
        const QList<Case> cases = {
            {"SELECT SP_NEW_TABLE_KEY('EGITIMYER')", "INSERT INTO EGITIMYER (EYER_ID, EYER_AD) VALUES (:K, 'x')"},
            {"SELECT SP_NEW_EGITIMPER_SIRA(3)", "INSERT INTO EGITIMPER (EPR_ID, SIRA_NO) VALUES (3, :K)"},
            {"SELECT YENINO FROM SP_NEW_NEWEGITIMPR()",
             "INSERT INTO EGITIMPR (EPR_ID, EGIT_ID) VALUES (:K, 9101)"},
        };
        for (const Case &c : cases) {
            PgConnection a, b;
            a.open(t.appSettings(t.firmSchema()));
            b.open(t.appSettings(t.firmSchema()));
            // The first connection takes its number inside an open transaction and holds it
            // without inserting yet. The second must wait for it, or it would compute the same
            // number.
            a.begin();
            const int ka = a.exec(c.next).value(0, 0).toInt();
            int kb = 0;
            // The request of the second connection is expected to block, so it needs a thread of
            // its own while this one goes on to commit.
            std::thread other([&] {
                b.begin();
                kb = b.exec(c.next).value(0, 0).toInt();
                b.exec(c.insert, {{"K", kb}});
                b.commit();
            });
            // Gives the other thread time to reach its request while the first transaction is
            // still open.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            a.exec(c.insert, {{"K", ka}});
            a.commit();
            // Has to come before the check: kb is written by the thread, and leaving the loop body
            // with a thread not joined would terminate the program.
            other.join();
            // The second number must follow directly, so a wait that ends with the same number or
            // with a gap fails.
            QVERIFY2(ka > 0 && kb == ka + 1, qPrintable(c.next + QString(": %1, %2").arg(ka).arg(kb)));
        }
        // Programme numbers never fall below a key written without the counter.
        admin.exec("INSERT INTO EGITIMPR (EPR_ID, EGIT_ID) VALUES (5000, 9101)");
        QCOMPARE(value("SELECT YENINO FROM SP_NEW_NEWEGITIMPR()").toInt(), 5001);
        // The participant added to programme 3 has no personnel code, which marks it as this
        // test's row. Deleting from 5 upwards removes 5000 and the two numbered programmes,
        // leaving the demo programmes in place.
        admin.execScript("DELETE FROM EGITIMPER WHERE EPR_ID = 3 AND PER_KOD IS NULL;"
                         "DELETE FROM EGITIMYER WHERE EYER_AD = 'x'; DELETE FROM EGITIMPR WHERE EPR_ID >= 5;");
    }

    // A new programme: refused without a training; the training fills places, days, hours
    // and fee; the start gives the end; saved at the place of programme 4 in its week it shows
    // the clash; a participant comes from the dealer staff, a grade sets the status, and the
    // status stamped by a user without a numeric personnel code is kept without a person.
    void programmeWalk()
    {
        // The code "abc" is not a number, so the status stamp below has a date but no person.
        setUser("Y", "abc");
        ScriptedUiScope ui;
        TFormEditEgitimProgram ed(0, true);
        QVERIFY(!ed.save());
        QCOMPARE(ui->lastText(), QString("Eğitim Bilgisini Vermeden Kayıt Saklanamaz."));
        QVERIFY(!ed.addParticipant());   // the programme cannot get its key yet
        choose(child<QComboBox>(&ed, "cmb_EGIT_ID"), 9101);
        QCOMPARE(child<QSpinBox>(&ed, "spn_KONTENJAN")->value(), 12);
        QCOMPARE(child<QSpinBox>(&ed, "spn_TOPLAM_GUN")->value(), 3);
        // The training brought 3 days, so a start on 15 June moves the end to 17 June at the same
        // time.
        child<QDateTimeEdit>(&ed, "edt_BAS_TRH")->setDateTime(dt("2026-06-15 12:00"));
        QCOMPARE(child<QDateTimeEdit>(&ed, "edt_BIT_TRH")->dateTime(), dt("2026-06-17 12:00"));
        choose(child<QComboBox>(&ed, "cmb_EYER_ID"), 2);
        choose(child<QComboBox>(&ed, "cmb_STATU"), 3);
        // Drops the earlier refusal, so the clash message checked below can only come from the
        // next save.
        ui->clear();
        // A clash warns but does not block: save succeeds, the message is shown and the clash tab
        // comes to the front.
        QVERIFY(ed.save());
        const int id = ed.programmeId();
        QVERIFY(id >= 5);
        QVERIFY(ui->shown("Çakışma mevcut!"));
        QCOMPARE(ed.tabs()->currentWidget(), static_cast<QWidget *>(ed.clashes()));
        // Programmes 2 and 4 at the same place in that week; no trainer, no participants yet.
        QStringList clashIds;
        for (int r = 0; r < ed.clashes()->rowCount(); ++r)
            clashIds << ed.clashes()->item(r, 0)->text() + ed.clashes()->item(r, 8)->text();
        QCOMPARE(clashIds, QStringList({"2X", "4X"}));
        // The missing person is replaced by a dash, because joining with NULL would make the whole
        // string NULL.
        QCOMPARE(value("SELECT STATU || '|' || COALESCE(STATU_KISI::text, '-') || '|' || (STATU_TRH IS NOT NULL)::text "
                       "FROM EGITIMPR WHERE EPR_ID = :I",
                       {{"I", id}})
                     .toString(),
                 QString("3|-|true"));

        // Cancelling the staff picker adds nothing.
        ui->onDialog("FormPersonBr", [](QDialog *d) {
            click(d, "btnClose");
            return d->result();
        });
        QVERIFY(!ed.addParticipant());
        QCOMPARE(ed.participants()->rowCount(), 0);
        ui->onDialog("FormPersonBr", [](QDialog *d) {
            Dataset &ds = static_cast<TFormPersonBr *>(d)->table();
            // Dealer code and personnel code are compared together, and setRecNo makes the match
            // the current row for btnSelect.
            for (int r = 0; r < ds.recordCount(); ++r)
                if (ds.rowValue(r, "SERVIS_KOD").toString() == "0000600400" && ds.rowValue(r, "ISCI_KOD").toString() == "003")
                    ds.setRecNo(r);
            click(d, "btnSelect");
            return d->result();
        });
        QVERIFY(ed.addParticipant());
        QCOMPARE(ed.participants()->rowCount(), 1);
        // The participant is in the table before the programme is saved again, with line number 1
        // and starting status 1.
        QCOMPARE(value("SELECT COUNT(*) || '|' || MAX(SIRA_NO) || '|' || MAX(STATU) FROM EGITIMPER WHERE EPR_ID = :I",
                       {{"I", id}})
                     .toString(),
                 QString("1|1|1"));
        // The grade is typed with a decimal comma. 70.6 rounds to 71, which passes, so the status
        // box in the same row must change to 9 at once, before saving.
        ed.participants()->item(0, PcPuan)->setText("70,6");
        QCOMPARE(static_cast<QComboBox *>(ed.participants()->cellWidget(0, PcStatu))->currentData().toInt(), 9);
        QVERIFY(ed.save());
        QCOMPARE(value("SELECT PUAN || '|' || STATU FROM EGITIMPER WHERE EPR_ID = :I", {{"I", id}}).toString(),
                 QString("70.6|9"));
        ed.resize(1000, 720);
        ed.show();
        QApplication::processEvents();
        SaveScreenshot(&ed, "training_programme_clash.png");

        // The invitation as PDF through the stored template, read back.
        QTemporaryDir dir;
        const QString pdf = dir.filePath("davetiye.pdf");
        ed.printInvitation(pdf);
        // Needs pdftotext on the search path; if it cannot be started, waitForFinished returns
        // false and the test fails here. The "-" sends the text to standard output.
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains("NORVA EĞİTİM DAVETİYESİ"), qPrintable(text));
        QVERIFY2(text.contains("Servis Danışmanlığı Temel Eğitimi"), qPrintable(text));
        QVERIFY2(text.contains("İzmir Bölge Eğitim Merkezi"), qPrintable(text));
        if (ScreenshotsWanted())
            QProcess::execute("pdftoppm", {"-png", "-r", "60", "-singlefile", pdf,
                                           qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + "/training_invitation"});

        // The template edited, saved and used again.
        ui->onDialog("FormDavetiyeDizayn", [](QDialog *d) {
            auto *m = child<QPlainTextEdit>(d, "memSablon");
            // Only the title is replaced, so the placeholders of the template remain and the
            // invitation can still be filled.
            m->setPlainText(m->toPlainText().replace("NORVA EĞİTİM DAVETİYESİ", "YENİ DAVET METNİ"));
            click(d, "btnSakla");
            return d->result();
        });
        ed.designInvitation();
        // Printing to the same path again shows that the saved template is the one used.
        ed.printInvitation(pdf);
        p.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(20000));
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains("YENİ DAVET METNİ"));

        // The invitation data: one row per participant with the collected addresses.
        QVERIFY(ed.loadInvitationData());
        Dataset &inv = ed.invitationData();
        QCOMPARE(inv.recordCount(), 1);
        QCOMPARE(QStringList({inv.value("PER_ADI").toString(), inv.value("YETKILI").toString(), inv.value("SERVIS_MUDUR").toString()}),
                 QStringList({"Ahmet Tunç", "Hakan Öztürk", "Zeynep Arslan"}));
        // The addresses are joined by commas in the order participant, authorised person, service
        // manager.
        QCOMPARE(inv.value("EMAIL1").toString(),
                 QString("ahmet.tunc@uludagoto.example,hakan.ozturk@uludagoto.example,zeynep.arslan@uludagoto.example"));
    }

    void renderInvitation()
    {
        // Covers four rules: the marker line is dropped, a field is replaced by its value, the
        // block repeats for each participant, and an unknown field becomes empty. The block tags
        // leave no blank lines, so two participants give exactly two lines between the first and
        // the last.
        const QString t = "#DAVETIYE\nEğitim {Egitim.EGIT_AD}\n[EgitimKatilim]\n- {EgitimKatilim.PER_ADI}\n[/EgitimKatilim]Son {Bilinmeyen.X}";
        const QString out = RenderInvitation(t, {{"Egitim", {{"EGIT_AD", "Klima"}}}},
                                             {{{"PER_ADI", "Ali"}}, {{"PER_ADI", "Ayşe"}}});
        QCOMPARE(out, QString("Eğitim Klima\n- Ali\n- Ayşe\nSon "));
    }

    // The programme delete takes the participants with it.
    void programmeDelete()
    {
        ScriptedUiScope ui;
        admin.exec("INSERT INTO EGITIMPR (EPR_ID, EGIT_ID) VALUES (777, 9103)");
        admin.exec("INSERT INTO EGITIMPER (EPR_ID, SIRA_NO, PER_KOD) VALUES (777, 1, 'x'), (777, 2, 'y')");
        TFormEgitimProgramBr list(false);
        list.listele();
        QVERIFY(list.table().locate("EPR_ID", 777));
        ui->answer(Answer::Yes);
        list.onDelete();
        // Adding both counts gives 0 only if the programme and its two participants are all gone.
        QCOMPARE(value("SELECT (SELECT COUNT(*) FROM EGITIMPR WHERE EPR_ID = 777) + (SELECT COUNT(*) FROM EGITIMPER WHERE EPR_ID = 777)")
                     .toInt(),
                 0);
        list.resize(1100, 640);
        list.show();
        child<QTabWidget>(&list, "PageControl")->setCurrentIndex(1);
        QApplication::processEvents();
        // The programme saved by programmeWalk runs from 15 to 17 June 2026 and so covers this
        // day.
        QVERIFY(!list.calendar()->eventsOn(QDate(2026, 6, 16)).isEmpty());
        SaveScreenshot(&list, "training_calendar.png");
    }

    // Read right only: lists without writing buttons, the editor changes nothing.
    void readOnlyUser()
    {
        setUser("O");
        // Taken before the first editor is built, so a write during construction would show up
        // too.
        const QString before = fingerprint();
        ScriptedUiScope ui;
        TFormEditEgitimProgram ed(1, false);
        QVERIFY(!ed.canWrite());
        // The writing methods are called directly, because a disabled button alone would not prove
        // that they refuse.
        QVERIFY(!ed.save());
        QVERIFY(!ed.addParticipant());
        ed.setStatus(8);
        ed.deleteParticipant(0);
        TTrainingListBr cat(TrainingKind::Catalogue, false);
        QVERIFY(!child<QAbstractButton>(&cat, "btnNew")->isEnabled());
        // Editing stays enabled for catalogue entries, since it also serves to look at them.
        QVERIFY(child<QAbstractButton>(&cat, "btnEdit")->isEnabled());
        cat.openTable();
        ui->onDialog("FormEditEgitim", [](QDialog *d) {
            // Setting the text from code works even in a read-only field, so save() really has a
            // changed value to refuse.
            child<QLineEdit>(d, "edt_EGIT_AD")->setText("değişti");
            static_cast<TTrainingEditor *>(d)->save();
            // No button is pressed in this script, so the result is given explicitly.
            return int(QDialog::Rejected);
        });
        cat.onEdit();
        TTrainingListBr trainers(TrainingKind::Trainer, false);
        trainers.openTable();
        trainers.onEdit();   // no editor opens: nothing is scripted
        QCOMPARE(fingerprint(), before);
        // Counts dialogs that had no script, so a trainer editor opening above would be noticed.
        QCOMPARE(ui->unexpected(), 0);
    }
};

// The .moc include after it is needed because a class with Q_OBJECT is defined in this .cpp and
// not in a header.
VELMORA_TEST_MAIN(TestTraining)
#include "tst_training.moc"
