#pragma once
// TFormIsEmirList2, the work-order analyses "İş Emirleri Listesi" of the criteria dialog's
// kinds 1 to 10: counts by dealer, model, type and month, customer lists and counts, the
// survey, the vehicle park by province, the line report and the bulletin list. Each kind is
// one row of a table: its statement, where the conditions go, its columns, grouping and
// print title.

#include "core/print/report_print.h"
#include "core/runtime/records.h"
#include "reports/report_framework.h"

#include <QDate>
#include <QDialog>

class Dataset;
class DatasetModel;
class GridView;
class PivotView;
class QPushButton;
class QStackedWidget;
class QTabWidget;

struct AnalysisColumn {
    const char *field;
    const char *caption;
    const char *format = nullptr;
    bool hidden = false;
    SummaryKind footer = SummaryKind::None;
};

struct AnalysisKind {
    int kind = 0;
    QString statement;                 // {where} stands where the conditions go
    QVector<AnalysisColumn> columns;
    QStringList groupFields;           // grid groups
    QString printTitle;                // empty: no printout
    bool lines = false;                // conditions on the work-order lines (kind 9)
};
const AnalysisKind *FindAnalysisKind(int kind);

class TFormIsEmirList2 : public QDialog {
    Q_OBJECT
public:
    explicit TFormIsEmirList2(const TSorgu &criteria, QWidget *parent = nullptr);
    ~TFormIsEmirList2() override;

    // The kind's statement with the record's conditions (GeriDon 'T'); throws DbError for a
    // model year that is no number.
    static ReportQuery BuildQuery(const TSorgu &s);
    bool run();
    void excel();
    void print();
    PrintDocument printDocument();
    bool onPivot() const;

    Dataset *Query;
    DatasetModel *DsQuery;
    QStackedWidget *pages;
    GridView *grid = nullptr;
    PivotView *pivot = nullptr;           // kind 1
    QTabWidget *kind1Tabs = nullptr;      // kind 1: list and pivot
    QPushButton *btnExcel, *btnYazdir, *btnKapat, *btnGridSave = nullptr;
    QString printTitle;

private:
    void buildPage();
    void calcFields(Dataset &d);

    TSorgu m_criteria;
    const AnalysisKind *m_kind;
    QDate m_today;
};

void ShowWorkOrderAnalysisReport(TSorgu criteria);
