#pragma once
// The technical-campaign reports of the warranty sub-menu, both pivot reports with their own
// criteria: "Teknik Kampanya Ekstre Raporu" (TFormPivotTeknikKampanya), the statements
// exploded into the parts and labour of each campaign package, and "Teknik Kampanya Parça
// Raporu" (TFormTeknikKampanyaParcaRapor), every dealer with every campaign part: bought,
// bought from other dealers, used, and what should remain.

#include "core/forms/report_standart.h"
#include "reports/report_framework.h"

class CheckCombo;
class OrgDealerBoxes;
class QComboBox;
class QDateEdit;

class TFormPivotTeknikKampanya : public TFormPivotStandart {
    Q_OBJECT
public:
    explicit TFormPivotTeknikKampanya(QWidget *parent = nullptr);
    ReportQuery buildQuery() const;
    void btnListClick();

    OrgDealerBoxes *bayi;
    QComboBox *cbOrg, *lcKampanya, *cbClaimYeri;
    QDateEdit *dtTarih1, *dtTarih2;
};

class TFormTeknikKampanyaParcaRapor : public TFormPivotStandart {
    Q_OBJECT
public:
    explicit TFormTeknikKampanyaParcaRapor(QWidget *parent = nullptr);
    ReportQuery buildQuery() const;
    void btnListClick();
    // The campaigns of the chosen organisation (0: all, empty: none) in the check list.
    void refillCampaigns();

    OrgDealerBoxes *bayi;
    QComboBox *cbOrg, *cbClaimYeri;
    CheckCombo *ccKampanya;
    QDateEdit *dtTarih1, *dtTarih2;
};

void ShowTechnicalCampaignStatementReport();
void ShowTechnicalCampaignPartsReport();
