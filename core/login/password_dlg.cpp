/*
 * Asks for a login and password, has the server judge them and records the accepted user for the
 * rest of the program. onTamam calls Kullanici, which passes the typed values to SignIn, reads the
 * password state from the rights row and returns 0, 1 or 2; onTamam then warns, closes the dialog
 * or empties the password for another try. An accepted login leaves its results in shared state:
 * CurrentUser, the saved name and password, and DbUserName with DbPassword for later connections.
 * The dialog's own result is geldi, which ShowLoginDialog returns.
 */
#include "core/login/password_dlg.h"

#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/login/password_change.h"
#include "core/login/sign_in.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/ui/ui_helpers.h"
#include "core/startup/close_signal.h"
#include "core/ui/ui_service.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Reading in showEvent and writing in onTamam must use the same key and store, or the name saved
// after a login would not be found next time.
const QString kLogin = QStringLiteral("Login");
constexpr int kRegistryStore = 2;

// The server's key of the accepted login; a secret of this process, never shown or logged.
QString &sessionKey()
{
    static QString key;
    return key;
}
} // namespace

bool ResumeLoginSession(PgConnection &connection)
{
    // Without a key there is nothing to resume, so the server is not asked.
    if (sessionKey().isEmpty()) return false;
    // Kept as set-up of the session: a connection opened again after it broke continues the login.
    return connection.execSessionSetup(QStringLiteral("SELECT * FROM SP_RESUME_SESSION($1)"), {sessionKey()})
               .rowCount() == 1;
}

void ClearLoginSession() { sessionKey().clear(); }

TPassWordDlg::TPassWordDlg(PgConnection &connection, QWidget *parent) : QDialog(parent), m_conn(connection)
{
    setObjectName(QStringLiteral("PassWordDlg"));
    setWindowTitle(QStringLiteral("ŞİFRE ONAY"));

    m_login = new QLineEdit(this);
    m_login->setObjectName(QStringLiteral("edtKullanici"));
    m_login->setMaxLength(32);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtSifre"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(72);
    m_caps = new QLabel(this);
    m_caps->setObjectName(QStringLiteral("lblCapsLock"));
    m_caps->setFixedWidth(18);
    m_caps->setAlignment(Qt::AlignCenter);
    m_ok = new QPushButton(QStringLiteral("&Tamam"), this);
    m_ok->setObjectName(QStringLiteral("btnTamam"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Vazgeç"), this);
    m_cancel->setObjectName(QStringLiteral("btnVazgec"));
    m_forgot = new QToolButton(this);
    m_forgot->setObjectName(QStringLiteral("btnSifremiUnuttum"));
    m_forgot->setText(QStringLiteral("?"));
    m_forgot->setToolTip(QStringLiteral("Şifremi Unuttum"));

    auto *lblLogin = new QLabel(QStringLiteral("Kullanıcı &Adı"), this);
    lblLogin->setObjectName(QStringLiteral("Label1"));
    lblLogin->setBuddy(m_login);
    auto *lblPass = new QLabel(QStringLiteral("&Kullanıcı Şifresi"), this);
    lblPass->setObjectName(QStringLiteral("Label2"));
    lblPass->setBuddy(m_password);
    auto *loginRow = new QHBoxLayout;
    loginRow->addWidget(m_login);
    loginRow->addWidget(m_caps);
    auto *passRow = new QHBoxLayout;
    passRow->addWidget(m_password);
    passRow->addWidget(m_forgot);
    auto *form = new QFormLayout;
    form->addRow(lblLogin, loginRow);
    form->addRow(lblPass, passRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    resize(340, 130);

    connect(m_ok, &QPushButton::clicked, this, &TPassWordDlg::onTamam);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_forgot, &QToolButton::clicked, this, &TPassWordDlg::onSifremiUnuttum);
    // Key events report only later changes, so the state at opening is read here.
    setCapsIndicator(IsCapsLockOn());
    // The callback cancels the dialog as the second button does; geldi stays false if no login was
    // accepted.
    m_closeListener = new FormCloseListener(QStringLiteral("TPassWordDlg"), [this] { reject(); }, this);
}

void TPassWordDlg::setCapsIndicator(bool on)
{
    m_capsOn = on;
    m_caps->setText(on ? QStringLiteral("A") : QStringLiteral("a"));
    const QString hint = on ? QStringLiteral("CapsLock Açık") : QStringLiteral("CapsLock Kapalı");
    m_caps->setToolTip(hint);
    m_login->setToolTip(hint);
}

// The state is read anew with every key release that reaches the dialog, so the hint also corrects
// itself when the lock was switched in another window.
void TPassWordDlg::keyReleaseEvent(QKeyEvent *event)
{
    setCapsIndicator(IsCapsLockOn());
    QDialog::keyReleaseEvent(event);
}

void TPassWordDlg::keyPressEvent(QKeyEvent *event)
{
    // Enter in either field confirms the dialog as "&Tamam" does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        onTamam();
        // Returning here keeps the key from QDialog, which would click the default button and so
        // run onTamam a second time.
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPassWordDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can get several show events. Filling the fields again would overwrite what the user
    // has typed meanwhile and could start the automatic login twice.
    if (m_shownOnce) return;
    m_shownOnce = true;
    m_login->setText(GetRegistryValue(QString(), kLogin, QStringLiteral("User Name"), kRegistryStore));
    geldi = false;
    if (!SavedLoginName.isEmpty()) {
        // A login that matched before (the administration program) logs in at once.
        m_login->setText(SavedLoginName);
        m_password->setText(SavedPassword);
        m_ok->setFocus();
        // The zero timer lets the show event finish first, so that a message box or accept() comes
        // when the dialog is already up and running in its event loop.
        QTimer::singleShot(0, this, &TPassWordDlg::onTamam);
    } else if (m_login->text().isEmpty()) {
        m_login->setFocus();
    } else {
        m_password->setFocus();
    }
}

// Turns the server's answer into the three results. No rights row means 0; a row without
// LOGIN_NAME means 2 with the server's reason, or 0 when it gives none; otherwise PW_STATUS
// decides. Result 2 is returned after the user has seen a message or question here, so the caller
// adds none. A DbError goes on to the caller.
int TPassWordDlg::Kullanici()
{
    const QString typedLogin = m_login->text();
    const QString typedPassword = m_password->text();
    // The server checks the password: the user signs in as his own database role.
    PgConnection own;
    const SignInAnswer answer = SignIn(m_conn, typedLogin, typedPassword, own);
    const PgResult &r = answer.rights;
    const QString &role = answer.role;
    if (r.rowCount() == 0) return 0;
    if (r.isNull(0, r.columnIndex(QStringLiteral("LOGIN_NAME")))) {
        // Refused before the password was looked at (too many wrong ones): the server says why.
        const QString why = r.value(0, QStringLiteral("MSG")).toString();
        if (why.isEmpty()) return 0;
        ShowError(why);
        return 2;
    }

    // Set as soon as the server names the user and before the status is judged, so they are filled
    // for a refused status too. Both are cut to MaxShortText characters, while DbPassword below
    // takes the full typed text.
    SavedLoginName = typedLogin.left(MaxShortText);
    SavedPassword = typedPassword.left(MaxShortText);
    FillCurrentUser(r, 0);
    yetkiseviye = CurrentUser.u_type;
    login_name = r.value(0, QStringLiteral("LOGIN_NAME")).toString();

    const int status = r.value(0, QStringLiteral("PW_STATUS")).toInt();
    // Only status 1 with a connection of the user's own leaves this switch; the other paths return
    // 2. Where the change dialog is opened, its result is not looked at: changed or cancelled, the
    // user has to sign in again.
    switch (status) {
    case 1:
        if (answer.ownConnection) {
            // From here on every connection of the program signs in as the user.
            DbUserName = role;
            DbPassword = typedPassword;
            sessionKey().clear();
            break;
        }
        // The password is right, yet the server did not let the user in with it: one kept
        // from before each user had a server password (or whose server copy a temporary
        // password ended). The policy's change gives the server the new one.
        ShowError(QStringLiteral("Şifrenizi değiştirmek zorundasınız!."));
        ShowPasswordChange(login_name, 0);
        return 2;
    case 2:
        ShowError(QStringLiteral("Şifrenizin süresi doldu! Lütfen yeni şifre tanımlayınız."));
        ShowPasswordChange(login_name, 0);
        return 2;
    case 3:
        ShowError(QStringLiteral("Şifreniz bloke oldu! Lütfen sistem yöneticisine başvurunuz."));
        return 2;
    case 4:
        ShowError(QStringLiteral("Şifrenizi değiştirmek zorundasınız!."));
        ShowPasswordChange(login_name, 0);
        return 2;
    default:
        ShowError(QStringLiteral("Giriş yetkiniz yok!\r\n") + r.value(0, QStringLiteral("MSG")).toString());
        return 2;
    }

    // The count includes today: 1 means that the password ends today, and 5 is shown as 4 days
    // left. 0 or NULL asks nothing.
    const int n = r.value(0, QStringLiteral("PW_CHG_REM_DAY")).toInt();
    if (n > 0) {
        const QString q =
            n == 1 ? QStringLiteral("Şifrenizin süresi bugün dolmaktadır. Şifrenizi değiştirmek istiyormusunuz?")
                   : QStringLiteral("Şifrenizin süresinin dolmasına %1 gün kaldı. Şifrenizi değiştirmek istiyormusunuz?")
                         .arg(n - 1);
        // Any answer but Yes continues the login with the present password. Yes returns 2, since
        // the typed password may no longer be valid afterwards.
        if (Ui().ask(MsgKind::Warning, q, BtnYesNoCancel) == Answer::Yes) {
            ShowPasswordChange(login_name, 0);
            return 2;
        }
    }
    return 1;
}

void TPassWordDlg::onTamam()
{
    int result = 0;
    try {
        result = Kullanici();
    } catch (const DbError &e) {
        ShowError(e.message());
        // A database error says nothing about the password, so the fields keep their text and the
        // user can press the button again.
        return;
    }
    if (result == 1) {
        geldi = true;
        // Remembering the name is a convenience for the next start; a failure to store it must not
        // undo a login that was accepted.
        try {
            SetRegistryValue(QString(), kLogin, QStringLiteral("User Name"), kRegistryStore, m_login->text());
        } catch (...) {
        }
        accept();
    } else if (result == 2) {
        m_password->clear();
        m_password->setFocus();
    } else {
        // One message covers both an unknown login and a wrong password, so it does not tell which
        // of the two was wrong.
        ShowWarning(QStringLiteral("Geçersiz Şifre veya Kullanıcı Adı"));
        m_password->setFocus();
    }
}

void TPassWordDlg::onSifremiUnuttum()
{
    const QString login = m_login->text().trimmed();
    if (login.isEmpty()) {
        ShowWarning(QStringLiteral("Lütfen Kullanıcı Adınızı Giriniz!"));
        m_login->setFocus();
        return;
    }
    // No and Cancel, like closing the question, leave without a call to the server.
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("Mevcut şifreniz e-mail adresinize gönderilecektir"),
                 BtnYesNoCancel) != Answer::Yes)
        return;
    try {
        const PgResult r = m_conn.exec(QStringLiteral("SELECT * FROM SP_SEND_PASSWORD(:LOGIN)"),
                                       {{QStringLiteral("LOGIN"), login}});
        // Success needs a row with MSG_ID 1. Another number shows the server's MSG, and an empty
        // answer shows the prefix alone.
        if (r.rowCount() > 0 && r.value(0, QStringLiteral("MSG_ID")).toInt() == 1)
            ShowInfo(QStringLiteral("Şifreniz gönderildi."));
        else
            ShowError(QStringLiteral("Hata oluştu:") + (r.rowCount() > 0 ? r.value(0, QStringLiteral("MSG")).toString()
                                                                        : QString()));
    } catch (const DbError &e) {
        ShowError(e.message());
    }
}

bool ShowLoginDialog()
{
    TPassWordDlg dlg(MainConnection());
    Ui().execDialog(&dlg);
    // The answer comes from geldi and not from the dialog's return code; it is set just before
    // accept(), so cancelling gives false.
    return dlg.geldi;
}
