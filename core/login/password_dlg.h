#pragma once
// The login dialog "ŞİFRE ONAY": the server checks the typed login and password
// (SP_GET_RIGHTS answers only when they match) and reports the password state; an accepted
// login fills CurrentUser.

#include <QDialog>

class PgConnection;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class FormCloseListener;

class TPassWordDlg : public QDialog {
    Q_OBJECT
public:
    // Runs its statements on `connection` (the data module's main connection).
    explicit TPassWordDlg(PgConnection &connection, QWidget *parent = nullptr);

    // 0 wrong login or password, 1 accepted, 2 refused or sent to the password change.
    int Kullanici();

    bool geldi = false;        // true after an accepted login
    QString yetkiseviye;       // the user-type letter
    QString login_name;        // LOGIN_NAME of the accepted user

protected:
    void showEvent(QShowEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onTamam();
    void onSifremiUnuttum();
    void setCapsIndicator(bool on);

    PgConnection &m_conn;
    QLineEdit *m_login = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_caps = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QToolButton *m_forgot = nullptr;
    bool m_capsOn = false;
    bool m_shownOnce = false;
    FormCloseListener *m_closeListener = nullptr;
};

// Shows the login dialog modally on the main connection; true when a login was accepted.
bool ShowLoginDialog();

// Lets another connection (the main connection opened again by the data module) continue
// as the accepted user, so that the server's checks of the user's type hold there too.
// False when no login was accepted in this process or the server no longer knows it.
bool ResumeLoginSession(PgConnection &connection);
// Forgets the accepted login's key (a new login, tests).
void ClearLoginSession();
