#pragma once
// The password change dialog "Şifre Değiştir" (a user's own change, or an administrator's
// reset with a generated password) and the password policy editor "Password Policy".
// The server applies the policy (SP_PW_CONTROL); the dialogs only show its answer.

#include <QDialog>
#include <QHash>

class PgConnection;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class TFormZidarDegis : public QDialog {
    Q_OBJECT
public:
    // Mode 0: the user's own change (the old password is typed and checked by the server).
    // Mode 1: an administrator resets the password of `login`; a generated password is
    // proposed in clear and no old password is needed.
    TFormZidarDegis(PgConnection &connection, const QString &login, int mode, QWidget *parent = nullptr);

private:
    void onTamam();
    void generate();

    PgConnection &m_conn;
    int m_mode;
    QLineEdit *m_login = nullptr;
    QLineEdit *m_old = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_repeat = nullptr;
    QToolButton *m_generate = nullptr;
};

// Opens the change dialog modally on the main connection; true when the password was changed.
// `oldPassword` is accepted for the callers' sake and is not used: an administrator's reset
// needs no old password, and nobody can read a stored one.
bool ShowPasswordChange(const QString &login, int mode, const QString &oldPassword = {});

class TFormPasswordPolicy : public QDialog {
    Q_OBJECT
public:
    explicit TFormPasswordPolicy(PgConnection &connection, QWidget *parent = nullptr);
    // Reads the policy row; appends one with the defaults when there is none.
    void load();
    bool isNewRow() const { return m_newRow; }

private:
    void onSakla();

    PgConnection &m_conn;
    bool m_newRow = false;
    QCheckBox *m_aktif = nullptr;
    QCheckBox *m_lock = nullptr;
    QHash<QString, QSpinBox *> m_numbers;   // column -> editor
};

// Opens the policy editor modally for administrators; returns at once for anybody else.
void ShowPasswordPolicy();

