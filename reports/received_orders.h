#pragma once
// The received dealer parts orders: the criteria dialog "Alınan Siparişler Raporu"
// (TFormSrSipBayAl) and the list "Alınan Siparişler Listesi" (TFormSipADetaylList) of the order
// lines the dealers sent headquarters, with the first delivery date of each part.

#include "reports/report_framework.h"

#include <QDialog>

class Dataset;
class DatasetModel;
class GridView;
class QPushButton;

// The order type letter of the dialog's choice "Tipi" 1 to 9; empty for "Tümü" and others.
QString ReceivedOrderTypeLetter(int choice);

QVector<CriteriaItem> ReceivedOrdersCriteriaItems();
// Shows the dialog modally and copies its criteria record into `criteria`.
void GetReceivedOrdersCriteria(TSorgu &criteria);
ReportQuery ReceivedOrdersQuery(const TSorgu &criteria);
// Builds and runs the list: "Hareket Bilgisi Yok" without rows, else the window, modally.
void ShowReceivedOrdersList(const TSorgu &criteria);

class TFormSipADetaylList : public QDialog {
    Q_OBJECT
public:
    explicit TFormSipADetaylList(QWidget *parent = nullptr);
    ~TFormSipADetaylList() override;
    Dataset *Query1;
    DatasetModel *DsQuery1;
    GridView *cxGrid1DBTableView1;
    QPushButton *btnGorunum, *btnAktar, *btnYazdir, *btnKapat;
    void captionFields();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    bool m_layoutLoaded = false;
};
