#pragma once
// Entry routines of the vehicles and workshop subsystem that the main window and the other
// subsystems call. Modes: 0 browse (no "&Seç"), 1 select ("&Seç" shown, modal).

#include "core/runtime/records.h"

#include <QString>
#include <QVariant>


// Work order list, modal. Returns the chosen IS_EMRI_NO in select mode; empty otherwise.
QString ShowWorkOrderList(int mode);

// The single work-order window "FormIsEmri", non-modal, showing the dealer's order.
void ShowWorkOrder(const QString &dealerCode, const QString &workOrderNo);

// Parts and labour lines of a work order, modal. Returns 1 when closed with OK, else -1.
int ShowWorkOrderLines(const QString &dealerCode, const QString &workOrderNo);

// Past work orders of a chassis or plate with their lines: a new window on every call.
void ShowVehicleServiceHistory(const QString &chassis, const QString &plate);

// Status periods of one work order: a new window on every call.
void ShowWorkOrderStatusLog(const QString &dealerCode, const QString &workOrderNo);

// Vehicle list and picker, modal. `returnChassis` non-zero answers with the chassis number,
// zero with the engine number; a campaign number above 0 restricts the list to the
// campaign's vehicles. Returns the chosen value on OK; empty otherwise.
QString PickVehicle(int mode, int returnChassis, double campaignNo = 0);

// Appraisal forms of one type (BELGEFORMTIP). Refused with "Yetkiniz yok!" and 0 when `exper`
// is "H". Select mode is modal and returns the chosen BEL_ID (0 when cancelled); other modes
// are non-modal and return 0.
int ShowAppraisalFormList(int formType, int mode);

// Labour operations. Select mode is modal and copies the pick into the result; other modes
// show the list non-modally. The result's KodStr is empty when nothing was chosen; its other
// fields then stay as they were.
void PickLabourOperation(int mode, TDonPara &result);

// Maintenance and campaign packages of one type ("T", "B", "F"; empty = all), modal.
// Returns the chosen IPNO or -1.
double PickServicePackage(const QString &packageType);
// Opens the editor for the package of that number and type, or a new package of the type when
// there is none; "Y" opens a copy of the package with that number. Returns the saved IPNO when
// the editor closes with OK, else -1. Refused with "Yetkiniz yok!" and -1 without the right.
double ShowServicePackage(const QString &packageType, double packageNo);

// Single window "FormCihazAparat": devices and special tools; returns without a message
// unless `depo_stok` is "O" or "Y".
void ShowDevicesAndTools();

// Service call-back list (72-hour satisfaction calls). Mode 0 shows it modally, 1 only when
// it is not empty. The kind is not used.
void ShowServiceCallBackList(const QString &kind, int mode = 0);

// Maintenance-reminder call-back list; arguments as ShowServiceCallBackList.
void ShowMaintenanceReminderList(const QString &kind, int mode = 0);

// After-service telephone reports (dealer channel complaints). Mode 1 is modal and returns
// the picked report's ISEMRINO and PLAKA_NO; other modes are non-modal. Empty when nothing
// chosen. `dealerSide` 0 is the headquarters side.
TypeIsEmri ShowPhoneReportList(int mode, int dealerSide);

// One telephone report, modal: the report of that number, or a new one when there is none
// (for instance -1). Returns the saved report number, or -1 when cancelled.
double ShowPhoneReport(double number);

// Document forms of one type (BELGEFORMTIP). Returns 0 at once when `isemri` is "H".
// Select mode is modal and returns the chosen BEL_ID (0 when cancelled); other modes are
// non-modal and return 0.
int ShowDocumentFormList(int formType, int mode);

// Technical campaigns of one campaign group letter (empty = all), modal.
void ShowTechnicalCampaigns(const QString &campaignGroup);

// The document-form editor, modal: -1 when `isemri` is "H" or the type is 0; else the form
// number when closed with "Kapa&t" on a form above 0, -1 otherwise.
int ShowDocumentForm(int formType, int formNo);
// The request-form report (types 4, 5, 7), non-modal, captioned `caption` + " Raporları".
void ShowDocumentFormReport(int formType, const QString &caption);
// The check-point answer report of the bus 1000-km forms, non-modal.
void ShowDocumentFormAnswerReport();
// The appraisal editor, modal: -1 for type 0 or without the `exper` right; else the form
// number when it closes on a form above 0, -1 otherwise.
int ShowAppraisalForm(int formType, int formNo);

// Service campaigns of one kind (0 service, 1 fleet, 2 public counter sale, -1 all), modal.
// Refused with "Yetkiniz yok!" and -1 unless `diger18`/`diger19` allow the kind.
// Returns the chosen campaign number or -1.
double ShowServiceCampaignList(int mode, int kind);

// Labour operations of one labour model (empty = as the user chooses), modal. On OK the pick
// is copied into the result (SorguStrA code, SorguStrB model, SorguStrP name); otherwise
// SorguStrA is emptied.
void PickLabourOperationForModel(const QString &labourModel, int mode, TSorgu &result);

// The labour-operation card, modal: mode 0 changes the operation of code and labour model,
// 1 makes a new one, 2 a copy of it. After "&Sakla" the result's KodStr and IlkStr are the
// saved code and model; otherwise KodStr is emptied.
void ShowLabourOperationCard(const QString &code, const QString &labourModel, int mode, TDonPara &result);

// The vehicle card "Araç Kayıt", modal: the vehicle of `chassis`, or a new vehicle. Refused
// with "Yetkiniz yok" when `diger04` is "H". Returns the chassis typed on the card when it
// was saved; empty otherwise.
QString ShowVehicleCard(const QString &chassis, bool newRecord);

// Queues a dealer's vehicle sale invoice (BASATIS by dealer, year and sale number) for the ERP
// transfer again: TX_STATU becomes 0 in one statement, only where it is not 0 already. Returns
// the number of rows changed (0: already waiting, or no such sale).
int RequeueDealerSaleInvoice(const QVariant &dealer, const QVariant &year, const QVariant &saleNo);
