#pragma once
// Entry routines that one subsystem's forms call in another subsystem. The program fills
// each slot in velmora/neighbours.cpp once the subsystem that provides the routine is built;
// while a slot is empty, the button, key or menu item that would call it stays disabled
// (check with `bool(slot)` when the form is set up). The core never fills a slot itself.
//
// A subsystem that provides a routine declares it in its own *_services.h as usual; the slot
// only lets the others call it before that subsystem exists. Add a slot here when a form
// needs a routine of a subsystem that is not built yet; keep the routine's own signature.

#include "core/runtime/records.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

// A fleet customer's vehicle park as the dealer vehicle sales report fills it: the report
// asks for the chassis already held, puts the customer into edit once and appends a row per
// new vehicle; the rows wait in the customer's form until it is saved.
struct FleetParkRow {
    QString chassis;      // SASE_NO
    QString mainModel;    // ANA_MODEL
    QString modelCode;    // MODEL_KOD
    int modelYear = 0;    // MODEL_YIL; 0 or less: not known
    QString taxNumber;    // VNO; empty: not known
    QDateTime startDate;  // BAS_TRH, the invoice date
};

class FleetPark {
public:
    virtual ~FleetPark() = default;
    virtual bool hasChassis(const QString &chassis) const = 0;
    // Puts the customer into edit; false when the form cannot (no right, no number yet).
    virtual bool startCustomerEdit() = 0;
    virtual void appendRow(const FleetParkRow &row) = 0;
    // Takes back a row this copy appended (by its chassis), when the copy fails midway.
    virtual void removeAppendedRow(const QString &chassis) = 0;
};

struct NeighbourServices {
    // Spare parts (parts/parts_services.h)
    std::function<TypeStok(int mode)> pickStockItem;
    std::function<TypeCari(int mode, const QString &accountGroup)> pickAccountRecord;
    std::function<QString(const QString &partCode)> pickFaultCodeByPart;
    std::function<void(const QString &partCode, const QString &dealerCode, const QString &workOrderNo)>
        showCentralStockQuery;

    // Vehicles and workshop (workshop/workshop_services.h)
    std::function<QString(int mode, int returnChassis, double campaignNo)> pickVehicle;
    std::function<void(int mode, TDonPara &result)> pickLabourOperation;
    std::function<void(int formType, int formId)> showDocumentForm;
    std::function<QString(const QString &chassis, bool newRecord)> showVehicleCard;

    // Reporting (reports/): the reports that the service campaign forms open.
    std::function<void(const TSorgu &criteria)> showWorkOrderListReport;
    std::function<void(const TSorgu &criteria)> showServiceInvoiceStatistics;
    std::function<void(const QDateTime &from, const QDateTime &to, double campaignNo)> showVehiclesNotInService;
    std::function<void(int fleetCustomerId, const QDateTime &from, const QDateTime &to, double campaignNo)>
        showServiceCustomers;
    std::function<void(const QString &dealerCode, const QString &partCode, int organisation, double campaignNo)>
        showServiceCampaignStatementReport;
    // The criteria dialog "Bayi Araç Satış Faturaları" preset with tax numbers (one a line) and
    // a report type; GeriDon "0" when cancelled. Then the dealer vehicle sales invoices for
    // those criteria, with the fleet customer's park to append to (or none).
    std::function<void(const QString &taxNumbers, int reportType, TSorgu &criteria)> getDealerVehicleSalesCriteria;
    std::function<void(const TSorgu &criteria, FleetPark *park)> showDealerVehicleSalesInvoices;
    std::function<void(const QString &dealerCode, const QString &partCode, int organisation, double campaignNo)>
        showMaintenanceContractReport;
    // The headquarters part sales to a dealer, and the vehicle-part report (part codes one a line).
    std::function<void(const QString &dealerCode, const QString &partCode, int organisation)> showHqPartsSales;
    std::function<void(const QString &dealerCode, const QString &partCodes, int organisation)> showVehiclePartReport;

    // Warranty claims (claims/claims_services.h)
    std::function<void(int formId)> showControlForm;
    // Technical-campaign statements: a new or existing statement for a dealer, dealer claim
    // code, vehicle count, campaign numbers joined by ",", organisation and statement number
    // (-1 new); and the list of statements.
    std::function<void(const QString &dealerCode, const QString &dealerClaimCode, int vehicleCount,
                       const QString &campaigns, int organisation, double statementNo)>
        showTechnicalCampaignStatement;
    std::function<void()> showTechnicalCampaignStatements;

    // Vehicle sales (sales/sales_services.h)
    std::function<QString(int mode)> pickVehicleModel;
    std::function<QString(int mode)> pickColor;

    // Administration (admin/admin_services.h)
    std::function<int(int module, const QVariant &reference, int documentId, int subType)> showDocuments;
    std::function<void(const QString &tableKind, const QVariant &key)> showChangeHistory;
    std::function<void(const QString &tableName)> showExcelImport;
    // The attendance reports of the reports launcher: the criteria dialog "PDKS Rapor" (the
    // record's GeriDon '0' when cancelled) and the report of a kind (1 personnel efficiency,
    // 2 workshop capacity) over those criteria; and the sub-menu "Personel Listeleri", found
    // or created (not shown) by its objectName.
    std::function<void(TSorgu &criteria)> getAttendanceCriteria;
    std::function<void(int kind, const TSorgu &criteria)> showAttendanceReport;
    std::function<QWidget *()> personnelListsMenu;
    std::function<void(const QString &name, const QString &phone1, const QString &phone2,
                       const QString &phone3, const QString &phone4, const QString &text)>
        showSmsForContact;

    // Companion programs (companions/): the connection set-up program and the user and rights
    // administration program, each started (or brought to the front) without waiting.
    std::function<void()> startConnectionSetup;
    std::function<void()> startRightsAdministration;
};

// The one set of slots of the process.
NeighbourServices &Neighbours();
