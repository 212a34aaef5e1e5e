#pragma once
// The workshop customers' vehicles for call-back and satisfaction work: the vehicles that did
// (or did not) come to service in a period (TFormServiseGelmeyen) and the latest work order of
// every vehicle that entered a workshop in a period, with its customer, warranty and visit
// frequency (TFormSrvMusList). Both carry their own criteria and build the list on "Listele".

#include "core/forms/report_standart.h"
#include "reports/report_framework.h"

class CheckCombo;
class OrgDealerBoxes;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

class TFormServiseGelmeyen : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormServiseGelmeyen(QWidget *parent = nullptr);
    // The campaign preset by a caller: chosen, locked, and listed as soon as the form shows.
    void presetCampaign(double campaignNo);
    ReportQuery buildQuery() const;
    void btnListClick();

    QComboBox *cbAracOrg, *cbModelYil1, *cbModelYil2, *lcKampanya, *lcMusteri;
    OrgDealerBoxes *bayi;
    CheckCombo *ccModel;
    QDateEdit *deGarBas1, *deGarBas2, *deGelmedi1, *deGelmedi2, *deGeldi1, *deGeldi2;
    QTabWidget *pcGorunum;                 // "Düz Liste " and "Çok Satırlı Liste "
    GridView *cxGrid1BandedTableView1;     // the multi-line view over the same rows

protected:
    void showEvent(QShowEvent *e) override;

private:
    void refillForVehicleOrg();
    bool m_listOnShow = false;
};

class TFormSrvMusList : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormSrvMusList(QWidget *parent = nullptr);
    // The campaign preset (xKampNo): the campaign choice is locked and the list runs on show.
    void presetCampaign(double campaignNo);
    void presetFleetCustomer(int customerId);
    ReportQuery buildQuery() const;
    void btnListClick();
    void btnAracEkleClick();

    double xKampNo = 0;
    QDateEdit *deGiris1, *deGiris2;
    QComboBox *cbAtolye, *cbAracOrg, *lcMusteri;
    OrgDealerBoxes *bayi;
    CheckCombo *ccModel, *ccKampanya;
    QLabel *lblKampanya, *lblKesildi;
    QCheckBox *chkKpi, *chkKB, *chkGarantide, *chkGrupAc;
    QLineEdit *edMusteri;
    QPlainTextEdit *mmListe;
    QButtonGroup *rgListe;                 // 0 "Şase", 1 "Plaka", 2 "Vergi No"
    QSpinBox *edMinKm;

    // The list stops at this many rows; reaching it is said in lblKesildi.
    static constexpr int kMaxRows = 100000;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void captionFields();
    void refillForVehicleOrg();
};

// The text the service customers window shows when the list reached its row limit.
QString ServiceCustomersCutText();
