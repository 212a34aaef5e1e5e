/*
 * Plugs the entry routines of the subsystems into the callback slots of the core, so that core
 * forms can open windows they do not know. ConnectNeighbours stores functions in three places: the
 * shared NeighbourServices object, the static commands of TBakimForm keyed by component name, and
 * the global g_pickHqPersonnel. StartVelmora calls it before it creates the main window. It has to
 * come first because a form may test a slot while it is built, as the appraisal editor does for
 * its part and document buttons.
 */
#include "velmora/neighbours.h"

#include "admin/admin_services.h"
#include "claims/claims_services.h"
#include "core/admin_forms/bakim_form.h"
#include "core/admin_forms/users_list.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/startup/installation_settings.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "reports/reports_services.h"
#include "sales/sales_services.h"
#include "workshop/workshop_services.h"

#include <QWidget>

// One line per routine that its subsystem provides; a slot left out keeps its callers'
// buttons disabled.
// Starts a companion program from the installation's program folder without waiting, or
// brings its window to the front when one with that title is open; a failed start is told.
void StartCompanionProgram(const QString &program, const QString &windowTitle)
{
    // The program name is appended as it is, so programFolder() has to end with a separator.
    if (!RunOrActivateProgram(Installation::programFolder() + program, windowTitle))
        ShowWarning(program + QStringLiteral(" programı başlatılamadı."));
}

void ConnectNeighbours()
{
    [[maybe_unused]] NeighbourServices &n = Neighbours();
    n.pickStockItem = PickStockItem;
    n.pickAccountRecord = PickAccountRecord;
    n.showCentralStockQuery = ShowCentralStockQuery;
    n.pickFaultCodeByPart = PickFaultCodeByPart;
    TBakimForm::setCommand(QStringLiteral("btnCoreStok"), [] { ShowCoreStockEntry(); });
    TBakimForm::setCommand(QStringLiteral("FRTFiyatlandrma1"), [] {
        // showNormal undoes a minimised state, raise puts the window on top and activateWindow
        // asks for the keyboard focus.
        QWidget *f = CreateTFormFytListFRT(nullptr);
        f->showNormal();
        f->raise();
        f->activateWindow();
    });
    TBakimForm::setCommand(QStringLiteral("SipariParametreMatrisi1"), [] {
        // The right is read at each click, not when the command is registered at start-up.
        // Returning the call is possible because both ShowWarning and the lambda yield void.
        if (CurrentUser.al_sip.left(1) == QLatin1String("H")) return ShowWarning(QStringLiteral("Yetkiniz yok!"));
        QWidget *f = CreateTFormStokAyPrm(nullptr);
        f->showNormal();
        f->raise();
        f->activateWindow();
    });
    n.pickColor = PickColor;
    n.pickVehicleModel = PickVehicleModel;
    TBakimForm::setCommand(QStringLiteral("AraDurumImport1"), [] { ShowVehicleStatusImport(); });
    n.showExcelImport = ShowExcelImport;
    // The slot hands its result back through the reference, so the caller's criteria are replaced
    // as a whole.
    n.getAttendanceCriteria = [](TSorgu &criteria) { criteria = GetPdksReportCriteria(); };
    n.showAttendanceReport = [](int kind, const TSorgu &criteria) {
        // Only kind 2 leads to PdksKapasite; every other number gets the efficiency report.
        if (kind == 2) PdksKapasite(criteria);
        else ShowPdksEfficiencyReport(criteria);
    };
    n.personnelListsMenu = [] { return PersonnelListsWindow(); };
    n.showDocuments = ShowDocuments;
    // Braces around a single call drop whatever the routine returns, so it fits a slot that
    // expects no result.
    n.showWorkOrderListReport = [](const TSorgu &criteria) { ShowWorkOrderListReport(criteria); };
    n.showServiceInvoiceStatistics = [](const TSorgu &criteria) { ShowServiceInvoiceStatistics(criteria); };
    n.showServiceCampaignStatementReport = ShowServiceCampaignStatementReport;
    n.showMaintenanceContractReport = ShowMaintenanceContractReport;
    n.showVehiclesNotInService = ShowVehiclesNotInService;
    n.showServiceCustomers = ShowServiceCustomers;
    n.getDealerVehicleSalesCriteria = [](const QString &taxNumbers, int reportType, TSorgu &criteria) {
        GetDealerVehicleSalesCriteria(taxNumbers, reportType, criteria);
    };
    n.showDealerVehicleSalesInvoices = [](const TSorgu &criteria, FleetPark *park) { ShowDealerVehicleSalesInvoices(criteria, park); };
    n.showChangeHistory = ShowChangeHistory;
    n.showSmsForContact = ShowSmsForContact;
    n.pickVehicle = [](int mode, int returnChassis, double campaignNo) { return PickVehicle(mode, returnChassis, campaignNo); };
    n.pickLabourOperation = PickLabourOperation;
    n.showVehicleCard = ShowVehicleCard;
    n.showDocumentForm = [](int formType, int formId) { ShowDocumentForm(formType, formId); };
    n.showControlForm = [](int formId) { ShowControlForm(formId); };
    n.showTechnicalCampaignStatement = [](const QString &dealer, const QString &claimCode, int count, const QString &campaigns,
                                          int org, double no) { ShowTechnicalCampaignStatement(dealer, claimCode, count, campaigns, org, no); };
    n.showTechnicalCampaignStatements = ShowTechnicalCampaignStatements;
    n.showHqPartsSales = ShowHqPartsSales;
    n.showVehiclePartReport = ShowVehiclePartReport;
    // This slot is a global function variable, not a member of the NeighbourServices object.
    g_pickHqPersonnel = [](int mode, int personId) { return PickHqPersonnel(mode, personId); };
    n.startConnectionSetup = [] { StartCompanionProgram(QStringLiteral("srvsetup"), QString()); };
    n.startRightsAdministration = [] { StartCompanionProgram(QStringLiteral("Zidar"), QStringLiteral("Kullanıcı Hakları")); };
}
