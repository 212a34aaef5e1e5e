#pragma once
// The call-back performance reports, one window each, opened from the call-back lists: the
// 72-hour customer-satisfaction summary (TFormServisTakipReport, second connection) and the
// maintenance-reminder performance report (TFormBakimTakipReport), whose vehicle counts
// drill down into the work-order list and service-invoice statistics reports.

#include "core/forms/report_standart.h"
#include "core/runtime/records.h"

class Dataset;
class QComboBox;
class QDateEdit;

// Criteria of both reports: dealer and a date range whose ends may stay empty.
struct TakipReportCriteria {
    QComboBox *cbBayi = nullptr;
    QDateEdit *deBas = nullptr, *deBit = nullptr;
    Dataset *QBayi = nullptr;
};

class TFormServisTakipReport : public TFormRaporStandartU {
    Q_OBJECT
public:
    explicit TFormServisTakipReport(QWidget *parent = nullptr);
    void btnListClick();
    TakipReportCriteria criteria;
};

class TFormBakimTakipReport : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormBakimTakipReport(QWidget *parent = nullptr);
    void btnListClick();
    // The double-click on a cell: the vehicle-count columns open their report; true when one
    // was opened (or would be, when `built` receives the criteria instead).
    bool drillDown(int row, const QString &field, TSorgu *built = nullptr);
    TakipReportCriteria criteria;
};

// Sets the criteria's dates from the fields: start = the start day when set, else null; end =
// the end day at 23:59:59 when set, else null.
void TakipReportDates(const TakipReportCriteria &c, QVariant &start, QVariant &end);

// Single windows "FormServisTakipReport" and "FormBakimTakipReport": created when absent, tag
// set, shown non-modally and brought to the front. Return -1.
int ShowCallBackSummaryReport(int tag);
int ShowMaintenanceReminderReport(int tag);
