#pragma once
// How vehicles come back to the workshops: the sold vehicles that came to no (or not to the
// selling) dealer's service (TFormSerHrGelmeyen), the visit frequency per vehicle and dealer
// with its chart (TFormSerFrekansRapor), and the vehicle entries per dealer and main model
// (TFormAracGiris). Each carries its own criteria and "Listele".

#include "core/forms/report_standart.h"
#include "reports/report_framework.h"

class ChartView;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QTabWidget;

// The organisation combos of these forms: "-" 0, "Otomotiv" 1, "Otobüs" 2 (empty -1).
QComboBox *OrganisationCombo(QWidget *parent, const char *name);
int OrganisationValue(const QComboBox *combo);

class TFormSerHrGelmeyen : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormSerHrGelmeyen(QWidget *parent = nullptr);
    ReportQuery buildQuery() const;
    void btnListClick();

    QDateEdit *deServis1, *deServis2, *deSatis1, *deSatis2;
    QComboBox *cbBayiOrg, *cbAracOrg, *lcBayi;
    QButtonGroup *rgGelmeyen;   // 0 "Satan Bayiye Gelmeyen", 1 "Hiçbir Bayiye Gelmeyen"
};

class TFormSerFrekansRapor : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormSerFrekansRapor(QWidget *parent = nullptr);
    ReportQuery buildQuery() const;
    void btnListClick();
    // The chart's grouping: 0 visited dealer, 1 selling dealer, 2 first-service dealer,
    // 3 main model, 4 visit count.
    void setChartGrouping(int index);

    QComboBox *lcBayi, *cbOrgTip, *cbGrafikGrup;
    QButtonGroup *rgBayiTip;    // 0 "Satan Bayiye Göre", 1 "İlk Servise Göre"
    QTabWidget *pcGorunum;
    ChartView *cxChart;
};

class TFormAracGiris : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormAracGiris(QWidget *parent = nullptr);
    ReportQuery buildQuery() const;
    void btnListClick();

    QComboBox *cbBayiOrg, *lcBayi, *cbAracOrg, *cbIeTip;
    QDateEdit *deAcilis1, *deAcilis2, *deKapama1, *deKapama2;

private:
    void refillDealers();
};
