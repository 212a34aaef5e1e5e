// The password change dialog (own change and administrator reset) and the policy editor.
#include "core/db/main_connection.h"
#include "core/login/password_change.h"
#include "core/runtime/runtime_state.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

// Exercises the password change dialog in both its modes and the password policy editor, with a
// real server deciding the outcome. The admin connection prepares users and reads rows back, app
// is the usual main connection and the one the change dialogs work on, and signedIn replaces it in
// the tests that save a policy. After a change the tests log in through SP_GET_RIGHTS to see
// whether the new password holds. The tests share one PWPOLICY row and run in the order declared,
// so a policy saved by one is what the next finds.
class TestPasswordForms : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    // Declared after env, so the three connections are destroyed before it.
    std::unique_ptr<PgConnection> admin, app, signedIn;   // the superuser, the pre-login login, the administrator

    // The name must be the widget's object name; findChild gives null for one it does not find.
    static QLineEdit *edit(QWidget *d, const char *name) { return d->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    // Looks for QAbstractButton, the common base, so push buttons and tool buttons can both be
    // clicked by name.
    static void clickButton(QWidget *d, const char *name)
    {
        QTest::mouseClick(d->findChild<QAbstractButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // A login counts as accepted when SP_GET_RIGHTS returns exactly one row. The call runs on app
    // and so has a side effect: the accepted user becomes the user of that server session, which
    // administratorReset relies on.
    bool accepts(const QString &login, const QString &password)
    {
        return app->exec(QStringLiteral("SELECT 1 FROM SP_GET_RIGHTS(:L, :P)"),
                         {{QStringLiteral("L"), login}, {QStringLiteral("P"), password}})
                   .rowCount() == 1;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        admin = StartupTestEnv::firmConnection(true);
        app = StartupTestEnv::firmConnection(false);
        SetMainConnection(app.get());
        signedIn = std::make_unique<PgConnection>();
        signedIn->open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        // ownChange and administratorReset work under this policy. It is set once, and the editor
        // tests change it without putting it back, so a test that needs it has to stand before
        // them or set it again.
        StartupTestEnv::setPolicy(*admin, 40, 10, 1);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }

    void ownChange_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("neu");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        QTest::newRow("repeat differs") << "ABCdef12" << "XYZabc34" << "XYZabc35"
                                        << "Şifre tekrarı yanlış. Lütfen yeni şifreyi tekrar giriniz!" << false;
        // The server returns this text without "Hata:"; the prefix is added on the program's side.
        // The old password is wrong in its last digit only.
        QTest::newRow("wrong old") << "ABCdef13" << "XYZabc34" << "XYZabc34" << "Hata:Eski şifre yanlış." << false;
        QTest::newRow("policy") << "ABCdef12" << "short" << "short" << "Hata:Şifre en az 8 karakter olmalıdır." << false;
        QTest::newRow("changed") << "ABCdef12" << "XYZabc34" << "XYZabc34" << "Şifreniz değiştirildi." << true;
    }
    void ownChange()
    {
        QFETCH(QString, old);
        QFETCH(QString, neu);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        ScriptedUiScope ui;
        // Made anew for each data row, because the row "changed" really replaces the password and
        // the others need ABCdef12 as the current one.
        StartupTestEnv::makeUser(*admin, QStringLiteral("pf.own"), QStringLiteral("ABCdef12"));
        // The last argument picks the mode: 0 for the user's own change, 1 for the administrator's
        // reset. SP_PW_CONTROL numbers them the other way round, with kind 1 for the own change
        // and 0 for the reset.
        TFormZidarDegis dlg(*app, QStringLiteral("pf.own"), 0);
        // Shown with show() and not run modally, so the test goes on at once and drives the
        // widgets itself, without a scripted handler.
        dlg.show();
        QVERIFY(!edit(&dlg, "edtKullanici")->isEnabled());
        QVERIFY(!dlg.findChild<QToolButton *>(QStringLiteral("btnYenidenUret"))->isVisible());
        QCOMPARE(edit(&dlg, "edtYeniSifre")->echoMode(), QLineEdit::Password);
        edit(&dlg, "edtEskiSifre")->setText(old);
        edit(&dlg, "edtYeniSifre")->setText(neu);
        edit(&dlg, "edtYeniSifreTekrar")->setText(repeat);
        clickButton(&dlg, "btnTamam");
        QCOMPARE(ui->lastText(), message);
        QCOMPARE(dlg.result() == QDialog::Accepted, changed);
        QCOMPARE(dlg.isVisible(), !changed);
        // No row uses the current password as the new one, so this login tells a real change from
        // a refused one.
        QCOMPARE(accepts(QStringLiteral("pf.own"), neu), changed);
    }

    void administratorReset()
    {
        ScriptedUiScope ui;
        StartupTestEnv::makeUser(*admin, QStringLiteral("pf.admin"), QStringLiteral("ADMinx12"), QStringLiteral("A"));
        StartupTestEnv::makeUser(*admin, QStringLiteral("pf.user"), QStringLiteral("ABCdef12"));
        // The right to reset is held by the server session, so the administrator must log in on
        // app, the connection the dialog gets, before the save.
        QVERIFY(accepts(QStringLiteral("pf.admin"), QStringLiteral("ADMinx12")));   // the administrator's session

        TFormZidarDegis dlg(*app, QStringLiteral("pf.user"), 1);
        dlg.show();
        QLineEdit *neu = edit(&dlg, "edtYeniSifre");
        QLineEdit *rep = edit(&dlg, "edtYeniSifreTekrar");
        QVERIFY(!edit(&dlg, "edtEskiSifre")->isEnabled());
        QVERIFY(edit(&dlg, "edtEskiSifre")->text().isEmpty());
        QCOMPARE(neu->echoMode(), QLineEdit::Normal);
        // A reset opens with a generated password already in both fields and readable, since the
        // administrator has to pass it on; no old password is asked for.
        QCOMPARE(neu->text(), rep->text());
        QCOMPARE(neu->text().size(), 8);
        QCOMPARE(dlg.focusWidget(), neu);
        const QString first = neu->text();
        auto *regen = dlg.findChild<QToolButton *>(QStringLiteral("btnYenidenUret"));
        QVERIFY(regen->isVisible());
        QTest::mouseClick(regen, Qt::LeftButton);
        QCOMPARE(neu->text(), rep->text());
        QVERIFY(neu->text() != first);
        // Taken after the regeneration, because this is the password the dialog saves and not the
        // one in first.
        const QString generated = neu->text();
        clickButton(&dlg, "btnTamam");
        QCOMPARE(ui->lastText(), QStringLiteral("Şifreniz değiştirildi."));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(accepts(QStringLiteral("pf.user"), generated));
    }

    void policyEditorIsForAdministratorsOnly()
    {
        ScriptedUiScope ui;
        ui->setFailOnMessage(true);
        CurrentUser = t_user();
        // Type "S", a supervisor, is not enough; the tests that open the editor use "A".
        CurrentUser.u_type = QStringLiteral("S");
        ShowPasswordPolicy();   // no dialog scripted: opening one would fail the test
        QVERIFY(ui->messages.isEmpty());
    }

    void policyEditorCreatesAndStampsTheRow()
    {
        ScriptedUiScope ui;
        // The policy editor is opened from the main window, on the administrator's own connection.
        SetMainConnection(signedIn.get());
        // The guard gives app back even when a failing QVERIFY returns early; otherwise the
        // following tests would run on the administrator's connection.
        const auto back = qScopeGuard([this] { SetMainConnection(app.get()); });
        // Without the row the editor has to start a new one from its own defaults, which the
        // handler checks.
        admin->exec(QStringLiteral("DELETE FROM PWPOLICY"));
        CurrentUser = t_user();
        CurrentUser.u_type = QStringLiteral("A");
        // Deliberately not the login of the connection: the stamp checked further down must read
        // "admin" and not "pf.boss", so it cannot come from CurrentUser.
        CurrentUser.login = QStringLiteral("pf.boss");
        ui->onDialog(QStringLiteral("FormPasswordPolicy"), [](QDialog *d) {
            auto *dlg = static_cast<TFormPasswordPolicy *>(d);
            // QVERIFY and QCOMPARE contain a bare return, which does not compile in a lambda that
            // returns a value. The inner void lambda takes it, and after a failure the save button
            // is still clicked.
            [&] {
                QVERIFY(dlg->isNewRow());
                QCOMPARE(d->findChild<QSpinBox *>(QStringLiteral("PP_MIN_LEN"))->value(), 8);
                QCOMPARE(d->findChild<QSpinBox *>(QStringLiteral("PP_EXPIRE_DAY"))->value(), 40);
                QVERIFY(d->findChild<QCheckBox *>(QStringLiteral("PP_LOCK_WHEN_EXPIRE"))->isChecked());
            }();
            clickButton(d, "btnSakla");
            return d->result();
        });
        ShowPasswordPolicy();
        PgResult r = admin->exec(QStringLiteral("SELECT PP_MIN_LEN, PP_HIST_KONTROL, UPD_DATE, UPD_USER, AKTIF "
                                                "FROM PWPOLICY WHERE PP_ID = 1"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toInt(), 8);
        QCOMPARE(r.value(0, 1).toInt(), 4);
        // Creating the row leaves the change stamp empty; only the update by the second save fills
        // it.
        QVERIFY(r.isNull(0, 2));
        QVERIFY(r.isNull(0, 3));

        ui->onDialog(QStringLiteral("FormPasswordPolicy"), [](QDialog *d) {
            d->findChild<QSpinBox *>(QStringLiteral("PP_MIN_LEN"))->setValue(10);
            clickButton(d, "btnSakla");
            return d->result();
        });
        ShowPasswordPolicy();
        r = admin->exec(QStringLiteral("SELECT PP_MIN_LEN, UPD_DATE, UPD_USER FROM PWPOLICY WHERE PP_ID = 1"));
        QCOMPARE(r.value(0, 0).toInt(), 10);
        QVERIFY(!r.isNull(0, 1));
        // the stamp is the server's: the login of the session that saved (the signed-in administrator)
        QCOMPARE(r.value(0, 2).toString(), QStringLiteral("admin"));

        // The server applies what was saved.
        StartupTestEnv::makeUser(*admin, QStringLiteral("pf.len"), QStringLiteral("ABCdef12"));
        // The old password is right and XYZabc34 has the kinds of characters asked for, so the
        // refusal comes from its 8 characters against the saved minimum of 10.
        const PgResult c = app->exec(QStringLiteral("SELECT * FROM SP_PW_CONTROL('pf.len', 'ABCdef12', 'XYZabc34', 1)"));
        QCOMPARE(c.value(0, QStringLiteral("RESULT_ID")).toInt(), 0);

        // "&Vazgeç" writes nothing.
        ui->onDialog(QStringLiteral("FormPasswordPolicy"), [](QDialog *d) {
            d->findChild<QSpinBox *>(QStringLiteral("PP_MIN_LEN"))->setValue(12);
            clickButton(d, "btnVazgec");
            return d->result();
        });
        ShowPasswordPolicy();
        QCOMPARE(admin->exec(QStringLiteral("SELECT PP_MIN_LEN FROM PWPOLICY")).value(0, 0).toInt(), 10);
    }
    // A policy no password can meet is refused with a message; the dialog stays open and
    // the stored row keeps its values.
    void policyThatNoPasswordMeetsIsRefused_data()
    {
        QTest::addColumn<int>("minLen");
        QTest::addColumn<int>("maxLen");
        QTest::addColumn<int>("upper");
        QTest::addColumn<QString>("message");
        // Each row breaks one rule. Here 40 is above 32. In the next row the minimum of 8 fits
        // under 10, but 9 upper-case letters leave room for just one character of another kind.
        QTest::newRow("minimum above maximum") << 40 << 32 << 3
                                               << QStringLiteral("Minimum Uzunluk, Maksimum Uzunluk değerinden büyük olamaz.");
        QTest::newRow("counts above maximum")
            << 8 << 10 << 9
            << QStringLiteral("Küçük harf, büyük harf, nümerik ve özel karakter sayılarının toplamı "
                              "Maksimum Uzunluk değerini aşamaz.");
    }
    void policyThatNoPasswordMeetsIsRefused()
    {
        QFETCH(int, minLen);
        // The policy editor is opened from the main window, on the administrator's own connection.
        SetMainConnection(signedIn.get());
        const auto back = qScopeGuard([this] { SetMainConnection(app.get()); });
        QFETCH(int, maxLen);
        QFETCH(int, upper);
        QFETCH(QString, message);
        ScriptedUiScope ui;
        CurrentUser = t_user();
        CurrentUser.u_type = QStringLiteral("A");
        // Minimum and maximum are read as one text, so a single comparison at the end shows that
        // neither was written.
        const QString stored = admin->exec(QStringLiteral("SELECT PP_MIN_LEN || '/' || PP_MAX_LEN FROM PWPOLICY")).value(0, 0).toString();
        bool stayed = false;
        ui->onDialog(QStringLiteral("FormPasswordPolicy"), [&](QDialog *d) {
            // QSpinBox cuts a value to its range, so the ranges of these fields must admit the
            // numbers in the data rows.
            d->findChild<QSpinBox *>(QStringLiteral("PP_MIN_LEN"))->setValue(minLen);
            d->findChild<QSpinBox *>(QStringLiteral("PP_MAX_LEN"))->setValue(maxLen);
            d->findChild<QSpinBox *>(QStringLiteral("PP_MIN_UCASE"))->setValue(upper);
            clickButton(d, "btnSakla");
            // Has to be read between the two clicks: after the refused save and before the cancel
            // button closes the dialog.
            stayed = d->isVisible() && d->result() != QDialog::Accepted;
            clickButton(d, "btnVazgec");
            return d->result();
        });
        ShowPasswordPolicy();
        QVERIFY(stayed);
        // The list must hold this one message and no more, so cancelling with changed fields may
        // not raise a question.
        QCOMPARE(ui->texts(), QStringList{message});
        QCOMPARE(admin->exec(QStringLiteral("SELECT PP_MIN_LEN || '/' || PP_MAX_LEN FROM PWPOLICY")).value(0, 0).toString(), stored);
    }
};

VELMORA_TEST_MAIN(TestPasswordForms)
#include "tst_password_forms.moc"
