#pragma once
// TFormSerFatList, the service invoice statistics "Servis Faturaları İstatistikleri": the
// dealers' workshop invoice lines (kind 0, with a chart and, for the follow-up callers, the
// invoice view), averages and totals per dealer (1), dealer and model group (2), dealer and
// work-order type (3), region (4), dealer and month (5), and a pivot per dealer, year and
// month (6). Each kind is one statement over one condition set built from the criteria record.

#include "core/runtime/records.h"
#include "reports/report_framework.h"

#include <QDialog>

class ChartView;
class Dataset;
class DatasetModel;
class GridView;
class PivotView;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
struct PrintDocument;

class TFormSerFatList : public QDialog {
    Q_OBJECT
public:
    explicit TFormSerFatList(const TSorgu &criteria, QWidget *parent = nullptr);
    ~TFormSerFatList() override;

    // The kind's statement (0 to 6) with the record's conditions when GeriDon is 'T', and its
    // ordering. Throws DbError for a criterion that is no number where one is needed.
    static ReportQuery BuildQuery(const TSorgu &s, int kind);
    // The invoice view of the follow-up callers (entry dates, dealer or region, follow-up).
    static ReportQuery BuildInvoiceQuery(const TSorgu &s);

    void run();
    PrintDocument printDocument();
    void exportShown();
    void saveLayout();
    void invoiceDocuments();
    void workOrderDocuments();
    int kind() const { return m_kind; }
    GridView *shownGrid() const;

    Dataset *Query, *QFatura;
    DatasetModel *DsQuery, *DsFatura;
    QStackedWidget *pages;
    QTabWidget *tabsKind0 = nullptr;   // kind 0: lines, chart, invoices
    GridView *grid = nullptr, *gridFatura = nullptr;
    ChartView *chart = nullptr;         // kinds 0, 1 and 2
    QComboBox *cbGrafikGrup = nullptr;  // kind 0: the chart's grouping
    PivotView *pivot = nullptr;         // kind 6
    QLabel *lblBolge;
    QPushButton *btnKapat, *btnYazdir, *btnAktar, *btnGridSave, *btnFatDokuman, *btnIEDokuman;

private:
    void buildPage();
    void captions();
    void regroupChart();

    TSorgu m_criteria;
    int m_kind;
};

// The entry of the launcher, the campaign editor, the fleet customer and the follow-up report.
void ShowServiceInvoiceStatistics(TSorgu criteria);
