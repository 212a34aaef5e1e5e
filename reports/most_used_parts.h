#pragma once
// Which spare parts the dealers' workshops use, from the part lines of their work orders:
// "En Çok Kullanılan Yedek Parçalar" (TFormEnCokParca), the top N parts of a period with the
// models and dealers of the part in focus, and "Parça / Model Raporu" (TFormParModel), the
// quantities per part, model and dealer.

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
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TFormEnCokParca : public QDialog {
    Q_OBJECT
public:
    explicit TFormEnCokParca(QWidget *parent = nullptr);
    ~TFormEnCokParca() override;

    Dataset *QParca, *QModel, *QServis;
    GridView *gridParca, *gridModel, *gridServis;
    DealerChoice *dealer;
    QComboBox *cbYPOrg, *cbYazim;
    OptionalDateEdit *dtGiris1, *dtGiris2;
    QSpinBox *seTop;
    QLineEdit *edParca;
    QButtonGroup *rgGaranti;   // 0 Tümü, 1 Garanti, 2 Garanti Dışı
    QLabel *pnlBaslik;
    QPushButton *btnParcaSec, *btnListele, *btnYazdir, *btnOzet, *btnKapat;

    ReportQuery partsQuery() const;
    ReportQuery focusQuery(bool models, const QString &partCode) const;
    void list();
    QString printTitle() const;
    // The printout: every part with its dealers and models, or only the parts (summary).
    PrintDocument partsPrint(bool summary);
    PrintDocument crossPrint();
    void print(bool summary);

private:
    void addConditions(ReportQuery &q, bool withPart) const;
    void followPart();
    void openFocus(Dataset *d, bool models, const QString &partCode) const;
};

class TFormParModel : public QDialog {
    Q_OBJECT
public:
    explicit TFormParModel(QWidget *parent = nullptr);
    ~TFormParModel() override;

    Dataset *Query1;
    GridView *cxGrid1DBTableView1;
    DealerChoice *dealer;
    QComboBox *cbAracOrg, *lcAracModel;
    OptionalDateEdit *dtTarih1, *dtTarih2;
    QLineEdit *edParca;
    QPushButton *btnParcaSec, *btnListele, *btnExcel, *btnKapat;

    ReportQuery buildQuery() const;
    void list();

private:
};

void ShowMostUsedParts();
void ShowPartModelReport(TSorgu &criteria);
