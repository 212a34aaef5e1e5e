#pragma once
// The two claim summaries of the warranty sub-menu: the printed "CLAIM DURUM RAPORU"
// (TFormClaimDurumSor) with the number of claims per dealer and outcome, and the dealer
// warranty performance grid (TFormBayiGarantiPerformans) of SP_GET_BAYICLAIMPERFORMANS.

#include "core/forms/report_standart.h"
#include "core/runtime/records.h"
#include "reports/report_framework.h"

#include <QDialog>

class Dataset;
class OrgDealerBoxes;
class QComboBox;
class QDateEdit;
class QPushButton;

class TFormClaimDurumSor : public QDialog {
    Q_OBJECT
public:
    explicit TFormClaimDurumSor(QWidget *parent = nullptr);
    // The statement of the report from the window's criteria.
    ReportQuery buildQuery() const;
    // The criteria line: "Gönderme Trh: " with the two sending dates, " Talep Trh:" with the
    // two claim dates, each date as typed when set.
    QString criteriaLine() const;
    // Runs the statement and lays out the printout.
    PrintDocument report();
    TSorgu criteria() const;

    OrgDealerBoxes *bayi;
    QComboBox *cbAracOrg, *cbGarTip;
    QDateEdit *dtGonderme1, *dtGonderme2, *dtTalep1, *dtTalep2;
    QPushButton *btnTamam, *btnVazgec;
    Dataset *Query1;
};

class TFormBayiGarantiPerformans : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormBayiGarantiPerformans(QWidget *parent = nullptr);
    void btnListClick();

    OrgDealerBoxes *bayi;
    QComboBox *cbGarTip;
    QDateEdit *dtGonderme1, *dtGonderme2;

private:
    void captionFields();
};

// "Claim Durum Raporu", modal; the window's criteria are copied back into the argument.
void ShowClaimStatusReport(TSorgu &criteria);
// "Bayi Garanti Performans Raporu", non-modal; frees itself when closed.
void ShowDealerWarrantyPerformance();
