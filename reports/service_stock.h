#pragma once
// The dealers' spare-part stock as they upload it (SERSTK) against the core stock they must
// keep: the criteria dialog "Servis Stokları  Sorgusu" (TFromSerStkBilSor), the list "Servis
// Stokları" (TFormSerStokListe) with its detailed and summary printouts, and the core stock
// window "Stok Bilgileri Sorgusu" (TFromCoreStkBilSor) with the printout "CORE STOK LİSTESİ".

#include "core/print/report_print.h"
#include "reports/report_framework.h"

#include <QDialog>

class Dataset;
class DatasetModel;
class DealerChoice;
class GridView;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

QVector<CriteriaItem> ServiceStockCriteriaItems();
void GetServiceStockCriteria(TSorgu &criteria);
ReportQuery ServiceStockQuery(const TSorgu &criteria);
// Runs the list: "Bilgi Yok" without rows, else the window, modally.
void ShowServiceStockList(const TSorgu &criteria);
// The core stock window, modally; the record is not read.
void ShowCoreStockReport(TSorgu &criteria);

// Which lines a printout takes: core surplus (difference < 0), shortage (> 0) or all.
enum class CoreStockFilter { Surplus = 0, Shortage = 1, All = 2 };

class TFormSerStokListe : public QDialog {
    Q_OBJECT
public:
    explicit TFormSerStokListe(const TSorgu &criteria, QWidget *parent = nullptr);
    ~TFormSerStokListe() override;
    Dataset *Query1;
    DatasetModel *DsQuery1;
    GridView *cxGrid1DBTableView1;
    QButtonGroup *rgFiltre;
    QPushButton *btnExcel, *btnAyrintili, *btnOzet, *btnKapat;
    void captionFields();
    CoreStockFilter filter() const;
    PrintDocument detailPrint() const;
    PrintDocument summaryPrint() const;

protected:
    void done(int r) override;

private:
    QVector<int> printedRows() const;
    TSorgu m_criteria;
};

class TFromCoreStkBilSor : public QDialog {
    Q_OBJECT
public:
    explicit TFromCoreStkBilSor(QWidget *parent = nullptr);
    ~TFromCoreStkBilSor() override;
    Dataset *Query1;
    DealerChoice *dealer;
    QComboBox *cbAracGrup, *cbYPOrg, *cbFiltre;
    QPushButton *btnTamam, *btnExcel, *btnVazgec;
    ReportQuery buildQuery() const;
    // "Tamam": runs the statement and previews the printout.
    void run();
    PrintDocument corePrint() const;
    QString geriDon = QStringLiteral("0");

protected:
    void done(int r) override;
};
