#pragma once
// "Bayi YP Alışları" (TFormBayiAlisLis): the dealers' parts purchase lines as they upload them
// (BALIS), and on a second tab how long the cargo took from headquarters' invoice to the
// dealer's goods receipt against the planned cargo days of the dealer's region.

#include "reports/report_framework.h"

#include <QDateTime>
#include <QDialog>

class Dataset;
class DatasetModel;
class DealerChoice;
class GridView;
class OptionalDateEdit;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The calculated figures of one cargo document; nothing without invoice time or receipt.
struct CargoDays {
    bool valid = false;
    double tesGun = 0;        // days from invoice to receipt, one decimal, halves to even
    QVariant fark;            // planned days minus tesGun (null without planned days)
    QVariant verim;           // planned / tesGun * 100 - 100 (null when tesGun is 0)
};
CargoDays ComputeCargoDays(const QDateTime &invoiced, const QDateTime &received, const QVariant &plannedDays);

class TFormBayiAlisLis : public QDialog {
    Q_OBJECT
public:
    explicit TFormBayiAlisLis(QWidget *parent = nullptr);
    ~TFormBayiAlisLis() override;

    Dataset *QAlis, *QKargo;
    DatasetModel *DsAlis, *DsKargo;
    GridView *cxGridAlis, *cxGridKargo;
    QTabWidget *cxPageControl1;
    DealerChoice *dealer;
    OptionalDateEdit *dtTarih1, *dtTarih2;
    QComboBox *cbFatOrg, *cbDiger;
    QPlainTextEdit *mmParca;
    QPushButton *btnParcaSec, *btnListele, *btnYazdir, *btnExcel, *btnKapat;

    void preset(const QString &dealerCode, const QString &partCode, int organisation);
    ReportQuery purchaseQuery() const;
    ReportQuery cargoQuery() const;
    void list();
    GridView *activeGrid() const;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void addConditions(ReportQuery &q, bool purchases) const;
    bool m_runOnShow = false;
};
