#pragma once
// The dealers' service telephone survey reports (TFromSerTelRapSorPalix, "Telefon Raporu"):
// the call reports, the answers counted per survey, question and answer, the average report
// score per dealer and survey, and the answers of the current report; one filter serves all.

#include "core/forms/report_standart.h"
#include "core/print/report_print.h"
#include "reports/report_framework.h"

class OrgDealerBoxes;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QTabWidget;

class TFromSerTelRapSorPalix : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFromSerTelRapSorPalix(QWidget *parent = nullptr);
    ~TFromSerTelRapSorPalix() override;
    // The filter of the criteria, written into a slot of any of the statements (aliases R for
    // the report, M its model, SR its dealer); the description collects its conditions.
    void addFilter(ReportQuery &q, const QString &slot) const;
    ReportQuery reportsQuery() const;
    ReportQuery summaryQuery() const;
    ReportQuery scoreQuery() const;
    void btnListClick();
    void setDetailShown(bool on);
    // The printed report "SERVİS TELEFON RAPORLARI".
    PrintDocument printDocument() const;
    void done(int r) override;

    OrgDealerBoxes *bayi;
    QComboBox *cbAracOrg, *lcAnket, *lcSoru, *lcCevap, *cbAracCinsi;
    QDateEdit *deGelis1, *deGelis2, *deArama1, *deArama2;
    QCheckBox *chkDetay;   // "Anket Detayı Göster"
    QPushButton *btnExcelOzet, *btnExcelPuan;
    Dataset *QueryOzet, *QueryPuan, *QueryDetay;
    GridView *cxGridOzet, *cxGridPuan, *cxGridDetay;
    QTabWidget *pcRapor;

private:
    void refillQuestions();
    void refillAnswers();
    void openDetail();
    QString m_criteriaText;
};
