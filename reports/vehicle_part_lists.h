#pragma once
// Two lists over the dealers' parts business: "Araç-Parça Raporu" (TFormAPList), the part
// lines of the dealers' work orders with vehicle, customer, part and claim, and "Lost Sale
// Raporu" (TFormLostSaleRapor), the parts a dealer queried at headquarters while preparing an
// order and did not order, or ordered fewer of.

#include "core/print/report_print.h"
#include "reports/report_framework.h"

#include <QDialog>

class Dataset;
class DatasetModel;
class DealerChoice;
class GridView;
class OptionalDateEdit;
class QButtonGroup;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TFormAPList : public QDialog {
    Q_OBJECT
public:
    explicit TFormAPList(QWidget *parent = nullptr);
    ~TFormAPList() override;

    Dataset *Query1;
    DatasetModel *DsQuery1;
    GridView *cxGrid1DBTableView1;
    DealerChoice *dealer;
    OptionalDateEdit *dtGiris1, *dtGiris2, *dtCikis1, *dtCikis2;
    QComboBox *lcModel, *cbAracOrg, *cbDurum;
    QPlainTextEdit *mmParca, *mmArac;
    QButtonGroup *rgArac;   // 0 Şase, 1 Plaka, 2 İş Emri No
    QPushButton *btnParcaSec, *btnAracSec, *btnListele, *btnYazdir, *btnDosya, *btnKapat;

    void preset(const QString &dealerCode, const QString &partCodes, int organisation);
    ReportQuery buildQuery() const;
    void list();
    // The A4 printout grouped by customer.
    PrintDocument vehiclePartsPrint() const;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    bool m_runOnShow = false;
};

class TFormLostSaleRapor : public QDialog {
    Q_OBJECT
public:
    explicit TFormLostSaleRapor(QWidget *parent = nullptr);
    ~TFormLostSaleRapor() override;

    Dataset *Query1;
    DatasetModel *DsQuery1;
    GridView *cxGrid1DBTableView1;
    DealerChoice *dealer;
    OptionalDateEdit *dtTarih1, *dtTarih2;
    QComboBox *cbYPOrg;
    QPushButton *btnListele, *btnYazdir, *btnExcel, *btnKapat;

    ReportQuery buildQuery() const;
    void list();

protected:
    void done(int r) override;
};
