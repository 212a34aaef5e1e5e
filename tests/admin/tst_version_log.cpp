// The version log: administrators only, the editor's creation and change stamps, "Kaydet"
// that does nothing on an untouched editor, and the question when the editor is left with a
// change.
#include "admin/admin_services.h"
#include "admin/versions/versiyon_log.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/robot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QTest>

// Drives the version log's list and editor as a user would and reads the outcome back with plain
// SQL. One connection, opened on the test firm's schema and set as the main connection, serves the
// test's own statements. The tests share that connection, the VERSIONLOG table and the global
// CurrentUser, so each sets its user first, and those that store rows empty the table beforehand.
// Their reads depend on this: they take row 0, or a count, of the whole table without a filter.
class TstVersionLog : public QObject {
    Q_OBJECT
    PgConnection db;

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
    }
    // db is a member and dies with the test object, so the global pointer to it is taken back
    // first.
    void cleanupTestCase() { SetMainConnection(nullptr); }

    void onlyAdministrators()
    {
        CurrentUser = t_user();
        CurrentUser.u_type = QStringLiteral("S");
        ShowVersionLog();
        // Must run before the administrator's call below, since a list already open would be found
        // here. QVERIFY leaves the whole test at the first match.
        for (QWidget *w : QApplication::topLevelWidgets()) QVERIFY(w->objectName() != QLatin1String("FormVersiyonLogBr"));
        CurrentUser.u_type = QStringLiteral("A");
        ShowVersionLog();
        QWidget *list = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FormVersiyonLogBr")) list = w;
        QVERIFY(list && list->isVisible());
        list->close();
    }

    void stampsAndSave()
    {
        CurrentUser = t_user();
        CurrentUser.u_type = QStringLiteral("A");
        CurrentUser.name = QStringLiteral("Mehmet Öz");
        db.exec(QStringLiteral("DELETE FROM VERSIONLOG"));
        ScriptedUiScope s;
        // Declared outside the block because the first editor is destroyed before a second one
        // opens the stored row by this key.
        int id = 0;
        {
            TFormVersiyonLogCreate f(0);
            QVERIFY(!f.btnKaydetClick());   // untouched: stays open
            QCOMPARE(f.result(), 0);
            // The new record needs an explicit edit before values are set; the save above was
            // refused because nothing had been changed yet.
            f.QVer->edit();
            f.QVer->setValue(QStringLiteral("VER_NO"), QStringLiteral("6.0.0.2"));
            f.QVer->setValue(QStringLiteral("VER_CAPTION"), QStringLiteral("Döküman ekleri"));
            QVERIFY(f.btnKaydetClick());
            id = db.exec(QStringLiteral("SELECT ROW_ID FROM VERSIONLOG")).value(0, 0).toInt();
        }
        // Kept until the end of the test: its INS_DATE is the reference that the second save must
        // leave unaltered.
        const PgResult a = db.exec(QStringLiteral("SELECT INS_DATE, INS_USER, UPD_USER FROM VERSIONLOG"));
        QCOMPARE(a.value(0, 1).toString(), QStringLiteral("Mehmet Öz"));
        QVERIFY(a.value(0, 2).isNull());
        // A different name for the second save, so that a creation stamp overwritten by the change
        // would show as the wrong user.
        CurrentUser.name = QStringLiteral("Ayşe Kaya");
        {
            TFormVersiyonLogCreate f(id);
            f.QVer->edit();
            f.QVer->setValue(QStringLiteral("VER_STATU"), 2);
            QVERIFY(f.btnKaydetClick());
        }
        const PgResult b = db.exec(QStringLiteral("SELECT INS_DATE, INS_USER, UPD_USER, UPD_DATE, VER_STATU FROM VERSIONLOG"));
        QCOMPARE(b.value(0, 0), a.value(0, 0));
        QCOMPARE(b.value(0, 1).toString(), QStringLiteral("Mehmet Öz"));
        QCOMPARE(b.value(0, 2).toString(), QStringLiteral("Ayşe Kaya"));
        QVERIFY(b.value(0, 3).toDateTime().isValid());
        QCOMPARE(b.value(0, 4).toInt(), 2);
    }

    // The creation and change users are shown, not typed: keys into their boxes change
    // nothing, and the save stamps the user who saved.
    void stampUsersShownNotTyped()
    {
        CurrentUser = t_user();
        CurrentUser.u_type = QStringLiteral("A");
        CurrentUser.name = QStringLiteral("Ayşe Kaya");
        db.exec(QStringLiteral("DELETE FROM VERSIONLOG"));
        // Inserted by SQL so that the creator differs from the current user. UPD_USER is left
        // null, so the loop below covers one box with a name and one without.
        const int id = db.exec(QStringLiteral("INSERT INTO VERSIONLOG (INS_DATE, INS_USER, VER_NO, VER_CAPTION) "
                                              "VALUES (now(), 'Mehmet Öz', '6.0.0.4', 'Eski') RETURNING ROW_ID"))
                           .value(0, 0)
                           .toInt();
        ScriptedUiScope s;
        TFormVersiyonLogCreate f(id);
        Robot r(&f);
        for (const char *box : {"edInsUser", "edUpdUser"}) {
            const QString before = r.shown(QLatin1String(box));
            r.clickInto(QLatin1String(box));
            r.type(QStringLiteral("İĞNE"));
            r.tab();
            QCOMPARE(r.shown(QLatin1String(box)), before);
        }
        // Stricter than comparing the shown text: a box that restored its text but had started an
        // edit would pass the loop and fail here.
        QVERIFY(!f.QVer->isEditing());
        r.enter(QStringLiteral("edCaption"), QStringLiteral("Yeni başlık"));
        r.click(QStringLiteral("btnKaydet"));
        const QVariantMap row = Robot::storedRow(QStringLiteral("SELECT INS_USER, UPD_USER, VER_CAPTION FROM VERSIONLOG"));
        QCOMPARE(row.value(QStringLiteral("INS_USER")).toString(), QStringLiteral("Mehmet Öz"));
        QCOMPARE(row.value(QStringLiteral("UPD_USER")).toString(), QStringLiteral("Ayşe Kaya"));
        QCOMPARE(row.value(QStringLiteral("VER_CAPTION")).toString(), QStringLiteral("Yeni başlık"));
    }

    // Escape with a change asks whether to store it: "Vazgeç" stays with the typed value,
    // "Hayır" drops it, "Evet" stores it.
    void leavingWithAChangeAsks()
    {
        CurrentUser = t_user();
        CurrentUser.u_type = QStringLiteral("A");
        db.exec(QStringLiteral("DELETE FROM VERSIONLOG"));
        ScriptedUiScope s;
        // The order matters. The table is emptied only once, so "Evet" comes last; its stored row
        // would otherwise spoil the count of 0 expected after the other answers.
        for (const Answer a : {Answer::Cancel, Answer::No, Answer::Yes}) {
            TFormVersiyonLogCreate f(0);
            f.show();
            f.QVer->edit();
            f.QVer->setValue(QStringLiteral("VER_NO"), QStringLiteral("6.0.0.3"));
            // The answer is set before the key press, because the question comes up while keyClick
            // is still running.
            s->answer(a);
            QTest::keyClick(&f, Qt::Key_Escape);
            QCOMPARE(f.isVisible(), a == Answer::Cancel);
            if (a == Answer::Cancel) QCOMPARE(f.QVer->value(QStringLiteral("VER_NO")).toString(), QStringLiteral("6.0.0.3"));
            QCOMPARE(f.stored(), a == Answer::Yes);
            QCOMPARE(db.exec(QStringLiteral("SELECT count(*) FROM VERSIONLOG")).value(0, 0).toInt(), a == Answer::Yes ? 1 : 0);
        }
        // One question for each round. The "Vazgeç" round destroys its editor with the change
        // still pending, and a question asked at that point would make this four.
        QCOMPARE(s->questions.size(), 3);
    }
};

VELMORA_TEST_MAIN(TstVersionLog)
#include "tst_version_log.moc"
