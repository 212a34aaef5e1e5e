#pragma once
// The two pivot reports over the service campaigns: the maintenance-contract report
// "Bakım Anlaşması Raporu" (one row per campaign vehicle and maintenance step, list only) and
// the service-campaign statement report "Servis Kampanya Ekstre Raporu" (one row per line of
// the dealers' campaign statements, pivot and list). Both are opened with a dealer, a part,
// an organisation and a campaign; a preset that names something runs "Listele" at once.

#include "core/forms/report_standart.h"
#include "reports/report_framework.h"

class OrgDealerBoxes;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

class TFormBakimKampanyaRapor : public TFormPivotStandart {
    Q_OBJECT
public:
    explicit TFormBakimKampanyaRapor(QWidget *parent = nullptr);
    // The preset of ShowMaintenanceContractReport; true when "Listele" should run at once.
    bool preset(const QString &dealerCode, const QString &partCode, int organisation, double campaignNo);
    ReportQuery buildQuery() const;
    void btnListClick();

    QComboBox *cbOrg, *lcKampanya, *cbKampGrup, *cbDurum;
    OrgDealerBoxes *bayi;
    QDateEdit *dtTarih1, *dtTarih2;
    QCheckBox *cbFilo;
    QLineEdit *edParca;   // hidden: the caller's part code
    QPlainTextEdit *mmSase;

private:
    void refillCampaigns();
};

class TFormServisKampanyaRapor : public TFormPivotStandart {
    Q_OBJECT
public:
    explicit TFormServisKampanyaRapor(QWidget *parent = nullptr);
    bool preset(const QString &dealerCode, const QString &partCode, int organisation, double campaignNo);
    ReportQuery buildQuery() const;
    void btnListClick();

    QComboBox *cbOrg, *lcKampanya, *cbKampGrup, *cbExStatu;
    OrgDealerBoxes *bayi;
    QDateEdit *dtTarih1, *dtTarih2;
    QLineEdit *edParca;
    QPushButton *btnParcaSec;
    QPlainTextEdit *mmSase;

private:
    void refillCampaigns();
};

void ShowMaintenanceContractReport(const QString &dealerCode, const QString &partCode, int organisation, double campaignNo);
void ShowServiceCampaignStatementReport(const QString &dealerCode, const QString &partCode, int organisation,
                                        double campaignNo);
