#pragma once
// The two reports of a parts telephone campaign that the call centre runs for the dealers:
// "Call Activity Weekly Report" (TFormCallReport) counts the campaign's calls per week by
// outcome, "Telesatış Raporu" (TFormCallReportSales) lists the dealers' invoiced sales of the
// campaign's part. Both are single non-modal windows.
//
// The call outcome is the answer to the campaign survey's first question (SRTELRAP.SER_1):
// 1 wrong number, 2 no answer, 3 rejected, 4 considered, 5 appointment confirmed. The weeks,
// the survey and the first invoice date are installation settings ([PartsReports]
// CallWeeksYear, CallWeeksFirst, CallWeeksCount, CallSurveyId, TelesalesFrom).

#include "core/forms/report_standart.h"
#include "reports/report_framework.h"

class QComboBox;

class TFormCallReport : public TFormRaporStandart {
    Q_OBJECT
public:
    // sales: the telesales report, else the weekly call report.
    explicit TFormCallReport(bool sales, QWidget *parent = nullptr);
    QComboBox *lcKampanya;
    ReportQuery buildQuery() const;
    void list();
    bool isSales() const { return m_sales; }

private:
    // Captions, band and footers of the columns, the band named after the campaign.
    void captionFields(const QString &campaign);
    bool m_sales;
};

void ShowCallActivityReport();
void ShowTelesalesReport();
