#pragma once
// The dealers' yearly plan of vehicle pre-orders against their firm orders: the order detail
// TFormArcSpPO "Araç Sipariş Detayı" (one dealer, year and month: plan and approved orders by
// model, main model, in total, for the year, by approved colour, and the waiting orders) and
// the plan table TFormPOQ (the dealer's plan of one year, its totals, lock months, printout).

#include "core/forms/editor_form.h"
#include "core/print/report_print.h"

#include <QString>
#include <QVariant>

class Dataset;
class GridView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The period every panel of a form is read for: dealer, year, month and, for the colour panel,
// the model of the main grid's current row.
struct PlanPeriod {
    QString dealer;
    QVariant year, month;
    QString model;
    // Gives a dataset the record's values for its parameters (BAYI, YIL, AY, MODEL) and reopens it.
    void reopen(Dataset *d) const;
};

class TFormArcSpPO : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormArcSpPO(QWidget *parent = nullptr);
    // The defaults of an opening: the month 75 days ahead, the first dealer by name.
    void resetDefaults();
    // Reads the period from the boxes and reloads the panels (the month panels only when
    // `monthOnly`).
    void reload(bool monthOnly = false);
    const PlanPeriod &period() const { return m_period; }

    void btnPOQClick();
    void btnBayiSipClick();

    Dataset *QModelAy = nullptr, *QRenk = nullptr, *QAnaModel = nullptr, *QGenel = nullptr, *QYillik = nullptr,
            *QBekleyen = nullptr;
    GridView *gridModel = nullptr, *gridRenk = nullptr, *gridAnaModel = nullptr, *gridGenel = nullptr, *gridYillik = nullptr,
             *gridBekleyen = nullptr;
    QLineEdit *edBayi = nullptr;
    QComboBox *cbBayi = nullptr, *cbYil = nullptr, *cbAy = nullptr;
    QLabel *lblAyAdi = nullptr, *lblModelAdi = nullptr;
    QPushButton *btnPOQ = nullptr, *btnBayiSip = nullptr, *btnKapat = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void setMonthStatements();
    void modelMoved();
    PlanPeriod m_period;
    bool m_loading = false;
};

class TFormPOQ : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormPOQ(QWidget *parent = nullptr);
    void setPlan(const QString &dealer, int year);
    // Adds an empty plan row for every model open to pre-orders that the year lacks.
    void btnModelAktarClick();
    void btnToplamClick();
    // Stores a lock month (0 none, 1..12) at once, creating the year's lock row.
    void setLock(const QString &column, int month);
    PrintDocument planPrint() const;

    Dataset *QPOQ = nullptr, *QModelTop = nullptr, *QGenelTop = nullptr;
    GridView *gridPOQ = nullptr, *gridModelTop = nullptr, *gridGenelTop = nullptr;
    QComboBox *cbYil = nullptr, *cbPoLock = nullptr, *cbOLock = nullptr;
    QPushButton *btnModelAktar = nullptr, *btnToplam = nullptr, *btnYazdir = nullptr, *btnKapat = nullptr;

private:
    void readLocks();
    PlanPeriod m_period;
    bool m_readingLocks = false;
};

// The plan table "FormPOQ" for the dealer and year, found or created, non-modal.
TFormPOQ *ShowPlanTable(const QString &dealer, int year);
