#pragma once
// The firm and year selection "Firma Seçimi": connects to the headquarters schema (with the
// server-choice dialog when that fails), lets the user pick a firm and a working year from
// FIRMALAR, and turns the choice into the firm state of the run-time state.

#include "core/db/pg_connection.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QPushButton;
class FormCloseListener;

class TFormFirmaSec : public QDialog {
    Q_OBJECT
public:
    explicit TFormFirmaSec(QWidget *parent = nullptr);
    ~TFormFirmaSec() override;

    // Connects to the headquarters schema behind the splash and fills the lists; false when
    // no server could be reached (the form then ends as cancelled without being shown).
    bool connectToHeadquarters();
    // The remembered choice: firm, year (last row of the firm) and organisation.
    void preselect();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool tryServer(QString &failure);
    void loadFirms();
    void loadYears();
    void onTamam();

    std::unique_ptr<PgConnection> m_conn;
    QComboBox *m_firm = nullptr;
    QComboBox *m_year = nullptr;
    QComboBox *m_org = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QString m_holdFirm, m_holdYear, m_holdOrg;   // the remembered choice
    FormCloseListener *m_closeListener = nullptr;
};

// Shows the firm selection modally (after connecting); true when the firm state is complete.
bool SelectFirm();
