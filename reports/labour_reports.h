#pragma once
// The labour reports: the performed labour lines of the dealers' work orders in six types
// (criteria dialog TFormIscilikSor, result form TFormIscilikRapor) and the use of
// headquarters- against dealer-defined labour codes on the service invoices (TFormRttRapor).

#include "core/forms/report_standart.h"
#include "reports/report_framework.h"

class CheckCombo;
class PivotView;
class QComboBox;
class QDateEdit;
class QStackedWidget;
class QTabWidget;

// The criteria items of "İşçilik Sorgusu".
QVector<CriteriaItem> LabourCriteriaItems();

// One report type of the performed labour report: its statement and how its page shows it.
struct LabourReportKind {
    int kind = 0;
    QString caption;          // the "Rapor Tipi" item
    QString statement;        // with the {where} slot
    QStringList groupFields;  // the grid's grouping
    QStringList sumFields;    // footer and group sums
    QStringList countFields;  // footer and group counts
};
const QVector<LabourReportKind> &LabourReportKinds();
const LabourReportKind *FindLabourReportKind(int kind);

class TFormIscilikRapor : public QDialog {
    Q_OBJECT
public:
    explicit TFormIscilikRapor(const TSorgu &criteria, QWidget *parent = nullptr);
    ~TFormIscilikRapor() override;
    // The statement of the criteria's type with its conditions.
    static ReportQuery BuildQuery(const TSorgu &criteria);
    // Runs the statement; false ("Sorguya Ait Bilgi Yok" shown) when it has no rows.
    bool run();
    void done(int r) override;

    Dataset *Query;
    GridView *grid = nullptr;
    PivotView *pivot = nullptr;
    QStackedWidget *pages;
    QPushButton *btnDokum, *btnExcel, *btnKapat;

private:
    void buildPage();
    void print();
    void excel();
    TSorgu m_criteria;
    const LabourReportKind *m_kind;
    class DatasetModel *m_model;
};

class TFormRttRapor : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormRttRapor(QWidget *parent = nullptr);
    ~TFormRttRapor() override;
    // The conditions of the criteria, written into either statement's slot.
    void addConditions(ReportQuery &q) const;
    ReportQuery detailQuery() const;
    ReportQuery summaryQuery() const;
    void btnListClick();
    void done(int r) override;

    QDateEdit *deFatura1, *deFatura2;
    QComboBox *cbAracOrg, *cbBayiOrg, *lcBayi, *cbIsEmri, *cbYabanci;
    Dataset *QueryOzet;
    GridView *cxGrid2DBTableView1;
    QTabWidget *pcRapor;     // "Detaylı Rapor", "Özet Rapor"

private:
    class DatasetModel *m_ozetModel;
};

// A share in percent as a whole number, halves to the even neighbour; null when the total is
// not above 0.
QVariant SharePercent(double part, double total);
