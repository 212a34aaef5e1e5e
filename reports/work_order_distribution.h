#pragma once
// The work-order distribution "İşemri Dağılım Raporu" (TFormServisMusSay) with its criteria
// dialog "Servis İşemri Dağılımı" (TFormSrServisMusSay): per dealer the work orders of a
// period by kind of work, from the type matrix IEMTRX, with a bar chart of the current row.

#include "core/print/report_print.h"
#include "core/runtime/records.h"
#include "reports/report_framework.h"

#include <QDialog>

class ChartView;
class Dataset;
class DatasetModel;
class GridView;
class QPushButton;

QVector<CriteriaItem> WorkOrderDistributionCriteriaItems();

class TFormServisMusSay : public QDialog {
    Q_OBJECT
public:
    explicit TFormServisMusSay(const TSorgu &criteria, QWidget *parent = nullptr);
    ~TFormServisMusSay() override;

    static ReportQuery BuildQuery(const TSorgu &s);
    // The dates of the criteria as the printout shows them.
    static QString CriteriaText(const TSorgu &s);
    bool run();
    void drawChart();
    PrintDocument listPrint();

    Dataset *Query1;
    DatasetModel *DsQuery1;
    GridView *cxGrid1DBTableView1;
    ChartView *cxChart;
    QPushButton *btnListe, *btnExcel, *btnKapat;

private:
    TSorgu m_criteria;
};
