// The login dialog against the test server: wrong and right logins, the password states,
// the reminder, the forgotten password, the close signal and the saved login.
#include "core/db/main_connection.h"
#include "core/login/password_change.h"
#include "core/login/password_dlg.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/startup/close_signal.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// Drives the login dialog as a user would, by filling its fields and clicking its buttons, against
// users created on the test server. One connection prepares users, policy and failure times; the
// dialog works on the other. The outcome is read from the dialog's geldi flag, CurrentUser, the
// stored user name and the messages caught by the scripted UI. These globals outlive a dialog, so
// init() resets them before each test.
class TestLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    // admin prepares and changes the data, app is the connection handed to the dialogs. Both are
    // declared after env, so they are destroyed before it.
    std::unique_ptr<PgConnection> admin, app;

    // Finds a field by its object name. The name must exist, as callers use the result without a
    // check.
    static QLineEdit *edit(QWidget *d, const char *name) { return d->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    // A failed QVERIFY leaves only this helper; the calling test is marked as failed but runs on.
    static void clickButton(QWidget *d, const char *name)
    {
        QAbstractButton *b = d->findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Only fills the two fields. Nothing is submitted until a button is clicked or Return is
    // pressed.
    static void type(TPassWordDlg &dlg, const QString &login, const QString &password)
    {
        edit(&dlg, "edtKullanici")->setText(login);
        edit(&dlg, "edtSifre")->setText(password);
    }
    QString storedUserName() const
    {
        return GetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("User Name"), StoreRegistry);
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        admin = StartupTestEnv::firmConnection(true);
        app = StartupTestEnv::firmConnection(false);
        SetMainConnection(app.get());
    }
    // Clears the global pointer while app still exists.
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        ResetRuntimeState();
        ClearLoginSession();
        // Passwords last 40 days, the reminder starts 10 days before the end, and the last value 1
        // blocks an expired password instead of offering a change.
        StartupTestEnv::setPolicy(*admin, 40, 10, 1);
        // An accepted login stores its name, so without this the checks for an empty name would
        // depend on the test order.
        SetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("User Name"), StoreRegistry, QString());
    }

    void wrongLoginsKeepTheDialogWorking()
    {
        ScriptedUiScope ui;
        StartupTestEnv::makeUser(*admin, QStringLiteral("lg.user"), QStringLiteral("ABCdef12"));
        TPassWordDlg dlg(*app);
        dlg.show();
        // Twenty tries go well past the limit of five, so both answers occur, and the dialog must
        // stay open through all of them.
        for (int i = 0; i < 20; ++i) {
            type(dlg, QStringLiteral("lg.user"), QStringLiteral("wrong%1").arg(i));
            clickButton(&dlg, "btnTamam");
            QVERIFY(dlg.isVisible());
            QVERIFY(!dlg.geldi);
        }
        // Five wrong passwords, then the login is refused for a while, with the reason. Where
        // the server counts them itself (its module), the fifth one's try at the server is
        // counted before the login functions answer it, which then answer it as refused.
        const bool serverCounts =
            admin->exec(QStringLiteral("SELECT to_regprocedure('velmora_auth.note_failure(name)') IS NOT NULL")).value(0, 0).toBool();
        // The two counts add up to the twenty tries either way: 5 and 15, or 4 and 16 when the
        // server counts too.
        QCOMPARE(ui->texts().count(QStringLiteral("Geçersiz Şifre veya Kullanıcı Adı")), serverCounts ? 4 : 5);
        QCOMPARE(ui->texts().count(QStringLiteral("Çok sayıda hatalı şifre girildi. Lütfen 15 dakika sonra tekrar deneyiniz.")),
                 serverCounts ? 16 : 15);
        QVERIFY(storedUserName().isEmpty());
        QVERIFY(CurrentUser.login.isEmpty());
        // Even the right password is refused during the wait, so the refusal depends on the user's
        // failures and not on what is typed.
        type(dlg, QStringLiteral("lg.user"), QStringLiteral("ABCdef12"));
        clickButton(&dlg, "btnTamam");
        QVERIFY(!dlg.geldi);
        QCOMPARE(ui->texts().last(), QStringLiteral("Çok sayıda hatalı şifre girildi. Lütfen 15 dakika sonra tekrar deneyiniz."));
        // fifteen minutes later
        admin->exec(QStringLiteral("UPDATE LOGINFAIL SET LF_DATE = LF_DATE - interval '15 minutes 1 second'"));
        // (the server's own count, in its memory, lets the time pass only by forgetting)
        if (serverCounts) admin->exec(QStringLiteral("SELECT velmora_auth.forget(FN_USER_ROLE('lg.user'))"));

        // Enter in the password field confirms like "&Tamam".
        type(dlg, QStringLiteral("lg.user"), QStringLiteral("ABCdef12"));
        edit(&dlg, "edtSifre")->setFocus();
        QTest::keyClick(edit(&dlg, "edtSifre"), Qt::Key_Return);
        QVERIFY(dlg.geldi);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.login_name, QStringLiteral("lg.user"));
        QCOMPARE(dlg.yetkiseviye, QStringLiteral("K"));
        QCOMPARE(CurrentUser.login, QStringLiteral("lg.user"));
        QCOMPARE(CurrentUser.name, QStringLiteral("Test lg.user"));
        // The password is not left in CurrentUser after an accepted login.
        QVERIFY(CurrentUser.password.isEmpty());
        QCOMPARE(storedUserName(), QStringLiteral("lg.user"));
    }

    void storedLoginNameIsOffered()
    {
        ScriptedUiScope ui;
        // Stored before the dialog is built, so that it is there whenever the dialog reads it.
        SetRegistryValue(QString(), QStringLiteral("Login"), QStringLiteral("User Name"), StoreRegistry,
                         QStringLiteral("someone"));
        TPassWordDlg dlg(*app);
        dlg.show();
        QCOMPARE(edit(&dlg, "edtKullanici")->text(), QStringLiteral("someone"));
        QCOMPARE(edit(&dlg, "edtSifre")->echoMode(), QLineEdit::Password);
    }

    // Age 41 is one day past the 40 of the policy. The last row has lock 1 as well, yet its age of
    // 0 is within the limit, so only the forced change applies and the change dialog is offered.
    void refusedStates_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("mustChange");
        QTest::addColumn<int>("lock");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("offersChange");
        QTest::newRow("expired") << 41 << 0 << 0 << "Şifrenizin süresi doldu! Lütfen yeni şifre tanımlayınız." << true;
        QTest::newRow("blocked") << 41 << 0 << 1 << "Şifreniz bloke oldu! Lütfen sistem yöneticisine başvurunuz." << false;
        QTest::newRow("must change") << 0 << 1 << 1 << "Şifrenizi değiştirmek zorundasınız!." << true;
    }
    void refusedStates()
    {
        QFETCH(int, age);
        QFETCH(int, mustChange);
        QFETCH(int, lock);
        QFETCH(QString, message);
        QFETCH(bool, offersChange);
        ScriptedUiScope ui;
        // Replaces the policy from init(), because the lock value decides between "expired" and
        // "blocked" for the same age.
        StartupTestEnv::setPolicy(*admin, 40, 10, lock);
        StartupTestEnv::makeUser(*admin, QStringLiteral("lg.state"), QStringLiteral("ABCdef12"), QStringLiteral("K"), age,
                                 mustChange);
        // Registered before the click, since the change dialog opens while the click is being
        // handled. The blocked row registers nothing because no such dialog may appear.
        if (offersChange)
            ui->onDialog(QStringLiteral("FormZidarDegis"), [](QDialog *d) {
                // QVERIFY contains a plain return, which does not compile in a lambda that returns
                // int, so the checks sit in an inner lambda returning nothing.
                [&] {
                    QVERIFY(!edit(d, "edtKullanici")->isEnabled());
                    QCOMPARE(edit(d, "edtKullanici")->text(), QStringLiteral("lg.state"));
                }();
                edit(d, "edtEskiSifre")->setText(QStringLiteral("ABCdef12"));
                edit(d, "edtYeniSifre")->setText(QStringLiteral("NEWpwd34"));
                edit(d, "edtYeniSifreTekrar")->setText(QStringLiteral("NEWpwd34"));
                clickButton(d, "btnTamam");
                // Hands back the result the dialog gave itself after the click, not a fixed one.
                return d->result();
            });
        TPassWordDlg dlg(*app);
        dlg.show();
        type(dlg, QStringLiteral("lg.state"), QStringLiteral("ABCdef12"));
        clickButton(&dlg, "btnTamam");
        QVERIFY(ui->shown(message));
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.geldi);
        // The password field is emptied, so the next try needs the password typed again.
        QVERIFY(edit(&dlg, "edtSifre")->text().isEmpty());
        QCOMPARE(CurrentUser.login, QStringLiteral("lg.state"));   // filled, but not accepted
        QVERIFY(storedUserName().isEmpty());
        // Confirms that the scripted change dialog really was opened.
        QVERIFY(ui->drained());
        if (!offersChange) return;
        // After the change the user logs in again with the new password in the same dialog.
        QVERIFY(ui->shown(QStringLiteral("Şifreniz değiştirildi.")));
        type(dlg, QStringLiteral("lg.state"), QStringLiteral("NEWpwd34"));
        clickButton(&dlg, "btnTamam");
        QVERIFY(dlg.geldi);
    }

    // The days left are 40 minus the age: 40 gives 0 and "today", 39 gives 1, 33 gives 7. Age 20
    // leaves 20 days, outside the 10-day reminder, so nothing is asked. Age 40 is still valid; 41
    // is expired.
    void reminder_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("question");
        QTest::newRow("today") << 40 << "Şifrenizin süresi bugün dolmaktadır. Şifrenizi değiştirmek istiyormusunuz?";
        QTest::newRow("one day") << 39
                                 << "Şifrenizin süresinin dolmasına 1 gün kaldı. Şifrenizi değiştirmek istiyormusunuz?";
        QTest::newRow("seven days") << 33
                                    << "Şifrenizin süresinin dolmasına 7 gün kaldı. Şifrenizi değiştirmek istiyormusunuz?";
        QTest::newRow("none") << 20 << "";
    }
    void reminder()
    {
        QFETCH(int, age);
        QFETCH(QString, question);
        ScriptedUiScope ui;
        StartupTestEnv::makeUser(*admin, QStringLiteral("lg.rem"), QStringLiteral("ABCdef12"), QStringLiteral("K"), age);
        // Queued only when a question is expected. No declines the change and lets the login go
        // on.
        if (!question.isEmpty()) ui->answer(Answer::No);
        TPassWordDlg dlg(*app);
        dlg.show();
        type(dlg, QStringLiteral("lg.rem"), QStringLiteral("ABCdef12"));
        clickButton(&dlg, "btnTamam");
        // Compares the whole list, so a second or unexpected question fails as well.
        QCOMPARE(ui->questions, question.isEmpty() ? QStringList() : QStringList{question});
        QVERIFY(dlg.geldi);
        if (question.isEmpty()) return;
        QCOMPARE(ui->messages.last().kind, MsgKind::Warning);

        // Yes opens the change dialog and keeps the login dialog open.
        ui->answer(Answer::Yes);
        // The user cancels the change, which must not count as an accepted login.
        ui->onDialog(QStringLiteral("FormZidarDegis"), [](QDialog *) { return int(QDialog::Rejected); });
        // A new dialog is needed because the first one has already accepted its login.
        TPassWordDlg again(*app);
        again.show();
        type(again, QStringLiteral("lg.rem"), QStringLiteral("ABCdef12"));
        clickButton(&again, "btnTamam");
        QVERIFY(!again.geldi);
        QVERIFY(again.isVisible());
        QVERIFY(ui->drained());
    }

    void forgottenPassword()
    {
        ScriptedUiScope ui;
        StartupTestEnv::makeUser(*admin, QStringLiteral("lg.forgot"), QStringLiteral("ABCdef12"));
        TPassWordDlg dlg(*app);
        dlg.show();
        // The name field is empty because init() cleared the stored name, so the dialog asks for a
        // name first.
        clickButton(&dlg, "btnSifremiUnuttum");
        QVERIFY(ui->shown(QStringLiteral("Lütfen Kullanıcı Adınızı Giriniz!")));

        edit(&dlg, "edtKullanici")->setText(QStringLiteral("lg.forgot"));
        ui->answer(Answer::No);
        clickButton(&dlg, "btnSifremiUnuttum");
        QCOMPARE(ui->questions.last(), QStringLiteral("Mevcut şifreniz e-mail adresinize gönderilecektir"));

        // Yes goes one step further than No and ends in an error, since this user was created
        // without an e-mail address. No mail is sent.
        ui->answer(Answer::Yes);
        clickButton(&dlg, "btnSifremiUnuttum");
        QCOMPARE(ui->lastText(), QStringLiteral("Hata oluştu:Kullanıcının e-mail adresi tanımlanmamış."));
        QVERIFY(dlg.isVisible());
    }

    void updateProgramEndsTheWaitingDialog()
    {
        ScriptedUiScope ui;
        TPassWordDlg dlg(*app);
        dlg.show();
        // The dialog is addressed by its class name. Closing may need the event loop, so the next
        // line waits for it.
        QVERIFY(RequestCloseForm(QStringLiteral("TPassWordDlg")));
        QTRY_VERIFY(!dlg.isVisible());
        // Ends as a cancelled dialog, so a caller cannot take it for a login.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.geldi);
    }

    void savedLoginLogsInAtOnce()
    {
        ScriptedUiScope ui;
        StartupTestEnv::makeUser(*admin, QStringLiteral("lg.saved"), QStringLiteral("ABCdef12"));
        // Both values are set before the dialog is built. Nothing is typed or clicked afterwards;
        // the login has to come from them alone.
        SavedLoginName = QStringLiteral("lg.saved");
        SavedPassword = QStringLiteral("ABCdef12");
        TPassWordDlg dlg(*app);
        dlg.show();
        QTRY_VERIFY(dlg.geldi);
        QVERIFY(!dlg.isVisible());
    }

    void acceptedLoginContinuesOnANewConnection()
    {
        ScriptedUiScope ui;
        StartupTestEnv::makeUser(*admin, QStringLiteral("lg.admin"), QStringLiteral("ADMinx12"), QStringLiteral("A"));
        StartupTestEnv::makeUser(*admin, QStringLiteral("lg.other"), QStringLiteral("OTHerx12"));
        PgConnection other;
        other.open(TestDatabase::instance().preLoginSettings(TestDatabase::instance().firmSchema()));
        // Probes for administrator rights by setting another user's password without the old one:
        // 0 means refused, 1 means done. It captures the connection by reference, so after the
        // reopening below it runs as the new user.
        const auto reset = [&] {
            return other
                .exec(QStringLiteral("SELECT RESULT_ID FROM SP_PW_CONTROL('lg.other', NULL, 'NEWpwd34', 0)"))
                .value(0, 0)
                .toInt();
        };
        // Nobody has logged in yet, so there is no session to resume.
        QVERIFY(!ResumeLoginSession(other));
        TPassWordDlg dlg(*app);
        dlg.show();
        type(dlg, QStringLiteral("lg.admin"), QStringLiteral("ADMinx12"));
        clickButton(&dlg, "btnTamam");
        QVERIFY(dlg.geldi);
        // The installation's connection stays what it was; the program's next connections
        // sign in as the user himself, his own database role with his password.
        QCOMPARE(reset(), 0);
        QVERIFY(!ResumeLoginSession(other));
        QCOMPARE(DbUserName, UserRole(QStringLiteral("lg.admin")));
        // Same server and schema as before; only the user and password are replaced by those the
        // login left behind.
        ConnectionSettings next = TestDatabase::instance().preLoginSettings(TestDatabase::instance().firmSchema());
        next.user = DbUserName;
        next.password = DbPassword;
        other.open(next);
        // The server knows the user from the database role alone, without a resume call on this
        // connection.
        QCOMPARE(other.exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).value(0, 0).toString(), QStringLiteral("lg.admin"));
        // The call refused above now succeeds, because this connection belongs to the
        // administrator.
        QCOMPARE(reset(), 1);
    }
};

VELMORA_TEST_MAIN(TestLogin)
#include "tst_login.moc"
