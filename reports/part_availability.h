#pragma once
// How well the dealers' workshops got the parts their work orders asked for, read from the
// log of work-order part lines (TFormRaporSerBul): per part line the first request against
// what was issued at once, in the first hour, by the end of the first day, at the last state
// and at the first full delivery, rated available or not; and per dealer ("Bayi Özeti").

#include "core/forms/report_standart.h"
#include "reports/report_framework.h"

class OrgDealerBoxes;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QTabWidget;

class TFormRaporSerBul : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormRaporSerBul(QWidget *parent = nullptr);
    ~TFormRaporSerBul() override;
    void addConditions(ReportQuery &q) const;
    ReportQuery detailQuery() const;
    ReportQuery summaryQuery() const;
    void btnListClick();
    void done(int r) override;

    QDateEdit *deGiris1, *deGiris2;
    OrgDealerBoxes *bayi;
    QComboBox *cbYpOrg;
    QCheckBox *chkTeknikBulten;   // "Teknik Bülten Dahil"
    Dataset *QueryOzet;
    GridView *cxGrid1DBTableView2;
    QTabWidget *pcSeviye;         // "Detaylı Liste", "Bayi Özeti"

private:
    class DatasetModel *m_ozetModel;
};

// The statements, for the benchmark's bare fetch.
QString PartAvailabilityDetailSql();
