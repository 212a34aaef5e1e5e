#pragma once
// Technical campaigns: the campaign form TFormKampanya2 (campaign documents KAMPDOC with their
// vehicles KAMPANYA, the chassis import, the done flag, the statistics and the statement
// panel) and the customer follow-up TFormKampanyaMusteriTakip over the same two lists.
// ShowTechnicalCampaigns is declared in workshop_services.h.

#include "core/forms/editor_form.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class Dataset;
class DBMemo;
class GridView;
class PgConnection;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

struct CampaignStatistics {
    int total = 0, done = 0, remaining = 0;
    double donePercent = 0, remainingPercent = 0;
};
// The statistics of a campaign with `total` vehicles of which `done` are done.
CampaignStatistics TechnicalCampaignStatistics(int total, int done);
// The done state after "Kampanya Yapıldı": 1 becomes 0, anything else 1.
int NextDoneState(int yapildi);

// The chassis numbers of column A of a sheet: every row, each cell trimmed, blank cells and
// repeats left out, in sheet order. A cell longer than `maxLength` is refused with a
// message naming its row (1-based): the import then writes nothing.
QStringList SheetChassisList(const QVector<QStringList> &rows, int maxLength, QString &error);
// Adds the chassis that the campaign does not have yet, in one transaction on `connection`.
// Returns the number of rows added.
int AddCampaignChassis(PgConnection &connection, int docNo, const QStringList &chassis);

// The statement panel's campaign numbers: those of the ticked rows joined with "," (no blanks).
QString StatementCampaignList(const QList<QPair<int, bool>> &campaignTicks);

// Copies the customer data of the newest work order of each listed campaign vehicle
// (KAMP_ID) that has a customer name, in one transaction. Returns the rows updated.
int CopyCustomersFromLatestOrder(PgConnection &connection, const QList<int> &kampIds);
// Updates every vehicle of the campaign from the latest work order of its chassis
// (VW_SON_ISEMRI2) and that order's customer; one statement. Returns the rows updated.
int CopyAllCustomersFromLatestOrders(PgConnection &connection, int docNo);

// The customer follow-up over the campaign form's own open lists (not copies), modal.
void ShowCampaignCustomerFollowUp(Dataset *campaigns, Dataset *vehicles);

class TFormKampanya2 : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormKampanya2(const QString &group, QWidget *parent = nullptr);
    ~TFormKampanya2() override;

    void applyListFilter();
    void newCampaign();
    void editCampaign();
    void postCampaign();
    void cancelCampaign();
    void deleteCampaign();
    void pickPackage(int row);   // the package number cell's button
    void importChassis();
    // Imports the chassis of a sheet file (the chooser's result); false when refused.
    bool importChassisFile(const QString &fileName);
    void toggleDone();
    void deleteVehicle();
    void searchChassis();
    void updateStatistics();
    void showStatementPanel();
    void statementOrganisationChanged();
    void statementDealerChanged();
    void prepareStatement();
    void openStatements();
    void openCustomerFollowUp();
    bool canWrite() const { return m_write; }
    CampaignStatistics statistics() const { return m_stats; }

    Dataset *QKampDoc = nullptr, *QKampanya = nullptr;
    Dataset *QExtreBayi = nullptr, *QExtreKamp = nullptr;
    GridView *gridKamp = nullptr, *gridArac = nullptr, *gridExtreKamp = nullptr;
    QTabWidget *tabs = nullptr;
    DBMemo *memYazi = nullptr;
    QComboBox *cbGrup = nullptr, *cbExtreOrg = nullptr, *cbExtreBayi = nullptr;
    QCheckBox *chkAktif = nullptr, *chkPasifDahil = nullptr;
    QLineEdit *edSaseAra = nullptr;
    QLabel *lblToplam = nullptr, *lblGelen = nullptr, *lblKalan = nullptr, *lblGelenYuzde = nullptr,
           *lblKalanYuzde = nullptr;
    QGroupBox *pnlExtre = nullptr;
    QPushButton *btnYeni = nullptr, *btnDegistir = nullptr, *btnKaydet = nullptr, *btnIptal = nullptr, *btnKampSil = nullptr,
                *btnExcelSase = nullptr, *btnYapildi = nullptr, *btnSil = nullptr, *btnExtreHazirla = nullptr,
                *btnExtreler = nullptr, *btnExcel = nullptr, *btnSaseAra = nullptr, *btnMusteriTakip = nullptr,
                *btnExtreYap = nullptr, *btnExtreVazgec = nullptr, *btnKapat = nullptr;

private:
    void build();
    void buildStatementPanel();
    void stateChanged();
    void syncVehicles();
    void fillStatementDealers();
    void fillStatementCampaigns();
    QString m_group;
    bool m_write = false;
    int m_baseOrg = 0;
    CampaignStatistics m_stats;
};

class TFormKampanyaMusteriTakip : public EditorDialog {
    Q_OBJECT
public:
    TFormKampanyaMusteriTakip(Dataset *campaigns, Dataset *vehicles, bool write, QWidget *parent = nullptr);

    void setFollowUpOnly(bool on);
    void toggleHistory();
    void saveSelectedCustomers();
    void updateAllCustomers();
    void exportGrid();

    Dataset *QKampDoc, *QKampanya;
    Dataset *QGecmis = nullptr;
    GridView *gridArac = nullptr, *gridGecmis = nullptr;
    QLabel *lblKampKod = nullptr, *lblYazi = nullptr;
    QCheckBox *chkBildirilen = nullptr;
    QPushButton *btnGecmis = nullptr, *btnSecilenKaydet = nullptr, *btnTumunuGuncelle = nullptr,
                *btnExcel = nullptr, *btnKapat = nullptr;

private:
    void reloadHistory();
    void reopenVehicles();
    bool m_write;
};
