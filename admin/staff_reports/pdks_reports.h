#pragma once
// The monthly attendance (PDKS) reports: personnel efficiency over the hours per person and
// day (PEROKUG) and workshop capacity over the single time records (PERWORKD), with one
// criteria dialog, one set of statements (the hours summed on the server, the criteria bound)
// and one unit of formulas for the per-person and the per-dealer rows.

#include "core/forms/editor_form.h"
#include "core/print/report_print.h"
#include "core/runtime/records.h"

#include <QString>
#include <QVector>

class Dataset;
class DatasetModel;
class GridView;
class OrgDealerBoxes;
class QButtonGroup;
class QDateEdit;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;

// The summed hours of one row.
struct PdksSums {
    double satilan = 0, fiili = 0, gvz = 0, i = 0, c = 0;
    double w[14] = {};   // W0..W13
};
struct PdksFigures {
    double verim = 0, calisilan = 0, uretkenlik = 0, verimlilik = 0, etkinlik = 0, kapasite = 0;
};
// The computed columns. Per dealer the productive time also counts the unassigned work orders
// (I). Rates are 0 when their divisor is 0.001 or less; the capacity is 0 for a zero divisor
// and negative when the deductions W5..W7 exceed the days' hours.
PdksFigures ComputePdksFigures(const PdksSums &s, double workedDays, double dailyHours, bool perDealer);

// The statement of one report and level. Line 1 after the date condition is the criteria
// line, line 2 the department line (both empty until filled).
QString PdksStatement(bool capacity, bool perDealer);
// The department options of "Filtrele": caption and condition.
struct PdksDepartment {
    QString caption, condition;
};
const QVector<PdksDepartment> &PdksDepartments();

class TFormPdksSor : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormPdksSor(QWidget *parent = nullptr);
    QDateEdit *deTrh1, *deTrh2;
    QDoubleSpinBox *edGun, *edKap;
    OrgDealerBoxes *bayi;
    QPushButton *btnOk, *btnCancel;
    void load(const TSorgu &s);
    TSorgu values() const;
};
// Shows the dialog; the values of the last "Tamam" of the program run come back (GeriDon 'T'),
// GeriDon '0' when cancelled or closed.
TSorgu GetPdksReportCriteria();

class TFormPdksAylikVerList : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormPdksAylikVerList(const TSorgu &criteria, QWidget *parent = nullptr) : TFormPdksAylikVerList(criteria, false, parent) {}
    ~TFormPdksAylikVerList() override;

    Dataset *QPer, *QBayi;
    DatasetModel *DsPer, *DsBayi;
    GridView *grdBayi, *grdPer;
    QButtonGroup *rgBolum, *rgCikti;
    QPushButton *btnFiltre, *btnYazdir, *btnBayiToplam, *btnKapat;

    // Opens both statements (with the chosen department after "Filtrele"); false when the
    // per-person statement has no row.
    bool run(int department = -1);
    void btnFiltreClick();
    void btnYazdirClick();
    void btnBayiToplamClick();
    // The two prints.
    PrintDocument personPrint() const;
    PrintDocument dealerPrint() const;
    QString heading() const { return m_heading; }

protected:
    TFormPdksAylikVerList(const TSorgu &criteria, bool capacity, QWidget *parent);

private:
    void output(const PrintDocument &doc);
    PrintDocument print(bool perDealer) const;
    void setupDataset(Dataset *d, bool perDealer);
    TSorgu m_criteria;
    bool m_capacity;
    QString m_heading;
};

class TFormPdksAylikKapasite : public TFormPdksAylikVerList {
    Q_OBJECT
public:
    explicit TFormPdksAylikKapasite(const TSorgu &criteria, QWidget *parent = nullptr)
        : TFormPdksAylikVerList(criteria, true, parent) {}
};

void ShowPdksEfficiencyReport(const TSorgu &criteria);
void PdksKapasite(const TSorgu &criteria);
