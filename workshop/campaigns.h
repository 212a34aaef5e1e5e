#pragma once
// Service campaigns: the editor TFormKampIEYaz with its vehicle, part and planned-package
// lists, the campaign list TFormKampIEBak and the fleet turnover report TFormFiloRapor, with
// their entry routines. ShowServiceCampaignList is declared in workshop_services.h.

#include "core/forms/editor_form.h"
#include "core/forms/report_standart.h"

#include <QString>

class Dataset;
class GridView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class CheckCombo;
class DBComboBox;
class DBEdit;

// Opens the editor for the campaign (a new one when the number is not above 0) of a list kind
// (0 service, 1 fleet, 2 public counter sale). Refused with "Yetkiniz yok!" without the right.
void ShowServiceCampaign(int kind, double campaignNo);
// The fleet turnover report "Bakım Anlaşması Raporu", modal.
void ShowFleetTurnoverReport();

// What the editor shows for a campaign group, type and vehicle-based flag.
struct CampaignScreen {
    bool packageCode = false;     // "Bakım Paketi Kodu", its "Seç" and the package grid
    bool partListTab = false;     // "Parça Listesi" tab and "Parçaları Excelden Al"
    bool detailGrids = false;
    bool vehiclesTab = false;     // "Araçlar" tab and its buttons
    bool modelListEnabled = false;
    bool taxNoVisible = false;    // "Müşteri Vergi No"
    bool typeVisible = false;     // "Kamp. Tip"
    bool supportReadOnly = false; // headquarters support rates come from the bands
    bool preApproval = false;     // "Ön Onay" panel
    bool erpApproval = false;     // "Sap Onay Drm" panel
};
CampaignScreen CampaignScreenRules(const QString &group, int type, int detayli);

// The two period names of the fleet turnover report for the texts of the year and month
// choices ("Yıllık" or an unknown month: the whole year). `month` is 0 for a whole year.
struct FleetPeriods {
    QString period1, period2;
    int year = 0, month = 0;
};
FleetPeriods FleetPeriodNames(const QString &yearText, const QString &monthText);

// Why a campaign cannot be deleted ("" when it can): sent to the ERP, used by work orders or
// by campaign statements.
QString CampaignDeleteRefusal(double campaignNo);
// Deletes the campaign with its vehicles, planned packages and part list in one transaction;
// refused (message shown, false) while CampaignDeleteRefusal gives a reason.
bool DeleteCampaign(double campaignNo);

class TFormKampIEYaz : public EditorDialog {
    Q_OBJECT
public:
    TFormKampIEYaz(int kind, double campaignNo, QWidget *parent = nullptr);

    void applyScreenRules();
    void calculateSupport(bool quiet = false);
    void requestErpApproval();
    void preApprovalRequest();
    void preApprovalApprove();
    void preApprovalReject();
    bool save();     // false: a refusal or error shown, everything kept
    void cancelAll();
    bool hasPendingChanges() const;

    void addVehicle();
    void deleteVehicle();
    void importVehicles();
    void importParts();
    void assignTaxNumber();
    void newPackageRow();
    void pickPackageForRow();
    void deletePackageRow();
    void pickCampaignPackages();
    void refreshPackages();
    void newPartRow();
    void deletePartRow();
    double campaignNo() const;
    int kind() const { return m_kind; }

    Dataset *QKamp = nullptr, *QArac = nullptr, *QParca = nullptr, *QBakim = nullptr, *QPaketler = nullptr,
            *QPersonel = nullptr;
    GridView *gridArac = nullptr, *gridParca = nullptr, *gridBakim = nullptr, *gridPaketler = nullptr;
    QTabWidget *tabs = nullptr;
    QWidget *tabArac = nullptr, *tabParca = nullptr, *tabBakim = nullptr;
    DBComboBox *cbGrup = nullptr, *cbOrg = nullptr, *cbTip = nullptr;
    CheckCombo *clModel = nullptr;
    QGroupBox *pnlOnOnay = nullptr, *pnlSapOnay = nullptr;
    QLineEdit *edTumKartId = nullptr;
    QPushButton *btnSakla = nullptr, *btnVazgec = nullptr, *btnAracEkle = nullptr, *btnAracSil = nullptr,
                *btnAracExcel = nullptr, *btnAracExport = nullptr, *btnParcaExcel = nullptr, *btnTumAraclara = nullptr,
                *btnDestekHesapla = nullptr, *btnSapOnayIste = nullptr, *btnOnOnayIste = nullptr, *btnOnOnayla = nullptr,
                *btnOnRet = nullptr, *btnPaketSec = nullptr, *btnBakimPaketNo = nullptr, *btnBakimYeni = nullptr,
                *btnBakimSil = nullptr, *btnParcaYeni = nullptr, *btnParcaSil = nullptr, *btnServisGiris = nullptr,
                *btnFaturaKalem = nullptr, *btnFaturaPivot = nullptr, *btnFaturaGrafik = nullptr,
                *btnGelmeyen = nullptr, *btnGirisFrekans = nullptr, *btnEkstre = nullptr, *btnGarantiTarihi = nullptr,
                *btnDokuman = nullptr;
    QLabel *lblTaxNo = nullptr, *lblTip = nullptr, *lblPaketKod = nullptr;
    QWidget *edPaketKod = nullptr, *edTaxNo = nullptr;
    QList<QWidget *> supportEditors;

private:
    void build();
    void buildLists();
    void onHeaderChanged(const QString &field);
    void syncModelList();
    void writeModelList();
    void updateApprovalButtons();
    void runReport(int which);
    int maxPartKey() const;

    int m_kind;
    bool m_done = false, m_reverting = false;
    QString m_lastGroup;
    int m_lastStatu = 0;
};

class TFormKampIEBak : public EditorDialog {
    Q_OBJECT
public:
    TFormKampIEBak(int mode, int kind, QWidget *parent = nullptr);

    void reopen();
    void rebuildFilter();
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnSelectClick();
    double currentNo() const;
    double chosen() const { return m_chosen; }
    bool editAllowed() const { return m_editAllowed; }
    QString statement() const;

    Dataset *QKampanya = nullptr;
    GridView *gridKamp = nullptr;
    QComboBox *cbGrup = nullptr, *cbSira = nullptr;
    QCheckBox *chkAktif = nullptr, *chkOnOnay = nullptr;
    QLineEdit *edSase = nullptr, *edKampNo = nullptr, *edKampAdi = nullptr;
    QPushButton *btnNew = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnSelect = nullptr,
                *btnExport = nullptr, *btnRaporlar = nullptr, *btnClose = nullptr;

private:
    void build();
    QStringList m_lines;
    QVariantMap m_params;
    int m_mode, m_kind;
    bool m_editAllowed = false;
    double m_chosen = -1;
};

class TFormFiloRapor : public TFormPivotStandart {
    Q_OBJECT
public:
    explicit TFormFiloRapor(QWidget *parent = nullptr);

    void btnListClick();
    void exportClick();
    FleetPeriods periods() const;

    QComboBox *cxYil = nullptr, *cxAy = nullptr;
    Dataset *Query2 = nullptr;
    GridView *gridSase = nullptr;
    QWidget *tabMusteri = nullptr, *tabSase = nullptr;

private:
    void setupGrid(GridView *grid, bool perChassis);
};
