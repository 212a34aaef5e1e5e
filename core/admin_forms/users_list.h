#pragma once
// TFormKullaniciHak: the users list (RIGHTS) with create, copy, edit, delete and password
// reset; TFormHakGiris: the rights entry of one user, working on the list's current row.
// Changes need the write right "Y" of the administration forms (CurrentUser.parametre);
// without it both forms only show.

#include "core/db/dataset.h"
#include "core/runtime/records.h"

#include <QDialog>
#include <functional>

class DatasetModel;
class DbBinder;
class DBEdit;
class GridView;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TFormHakGiris;

// The headquarters personnel list (mode 1 picks a person; a person id above 0 opens that
// person's card). Set by the program once the personnel list is linked in; while it is
// unset the personnel buttons of the rights entry stay disabled.
extern std::function<TSorgu(int mode, int personId)> g_pickHqPersonnel;

// The login derived from a full name: first word and tail, each through LoginNameFromText,
// joined with "."; a name without a blank gives "." and the converted name.
QString LoginFromUserName(const QString &name);

class TFormKullaniciHak : public QDialog {
    Q_OBJECT
public:
    explicit TFormKullaniciHak(QWidget *parent = nullptr);
    ~TFormKullaniciHak() override;

    Dataset &users() { return m_users; }
    GridView *grid() const { return m_grid; }
    // True when the current user may change users and rights.
    bool canWrite() const { return m_canWrite; }
    // The password proposed for the new row (shown in clear in the rights entry only).
    QString &newPassword() { return m_newPassword; }

    void newUser();
    void copyUser();
    void editUser();
    void deleteUser();
    void resetPassword();
    // Saves the current row; a new user is saved only when the server accepts his password.
    // Returns false (and shows why) otherwise.
    bool saveCurrent(bool isNew, const QString &password);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    int openEntry();
    Dataset m_users, m_pers;
    DatasetModel *m_model = nullptr;
    GridView *m_grid = nullptr;
    QString m_newPassword;
    bool m_canWrite = false;
};

class TFormHakGiris : public QDialog {
    Q_OBJECT
public:
    TFormHakGiris(TFormKullaniciHak &list, QWidget *parent = nullptr);
    ~TFormHakGiris() override;

    Dataset &reportRights() { return m_rapper; }
    Dataset &itemRights() { return m_rb; }

    void onSakla();
    void onIptal();
    // The report-right buttons of each tab (0 built-in reports, 1 user-defined reports).
    void addMissingReports(int tab);
    void removeUngranted(int tab);
    void setAll(int tab, bool granted);
    // Leaving the name and login boxes.
    void nameLeft();
    bool loginLeft();
    // The personnel buttons and the two header actions.
    void pickPerson();
    void showPerson();
    void unblock();
    void sendPassword();

protected:
    void done(int r) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *buildHeader();
    QWidget *buildModules();
    QWidget *buildReportTab(int tab);
    void reopenReports();
    QString login() const;
    void RunGuarded(const std::function<void()> &action);

    TFormKullaniciHak &m_list;
    Dataset &m_users;
    Dataset m_rapper, m_rb;
    DbBinder *m_binder = nullptr;
    DBEdit *m_login = nullptr, *m_name = nullptr;
    QLineEdit *m_pass = nullptr;
    QButtonGroup *m_type = nullptr;
    QList<QWidget *> m_writeOnly;   // items that change something: off without the write right
    QString m_enteredLogin;         // the login box's text when it was entered
    bool m_isNew = false;
    bool m_canWrite = false;
};
