#pragma once
// TFormKullaniciHak: the users list (RIGHTS) with create, copy, edit, delete and password
// reset; TFormHakGiris: the rights entry of one user, working on the list's current row.

#include "core/db/dataset.h"

#include <QDialog>

class DatasetModel;
class DbBinder;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QTableView;
class TFormHakGiris;

class TFormKullaniciHak : public QDialog {
    Q_OBJECT
public:
    explicit TFormKullaniciHak(QWidget *parent = nullptr);
    ~TFormKullaniciHak() override;

    Dataset &users() { return m_users; }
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

private:
    int openEntry();
    Dataset m_users, m_pers;
    DatasetModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QString m_newPassword;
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

protected:
    void done(int r) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *buildHeader();
    QWidget *buildModules();
    QWidget *buildReportTab(int tab);
    void reopenReports();
    QString login() const;

    TFormKullaniciHak &m_list;
    Dataset &m_users;
    Dataset m_rapper, m_raporlar, m_rb, m_rbItems;
    DbBinder *m_binder = nullptr;
    QLineEdit *m_login = nullptr, *m_name = nullptr, *m_pass = nullptr;
    QButtonGroup *m_type = nullptr;
    bool m_isNew = false;
    bool m_closing = false;
};
