#pragma once
// Entry routines of the warranty claims subsystem that the main window and the other
// subsystems call. Modes: 0 browse (no "&Seç"), 1 select ("&Seç" shown, modal).
// Routines that need the claim right refuse with "Yetkiniz yok!".

#include "core/runtime/records.h"
// The acceptance of campaign statement listings is public: the counter-sales support report
// weighs its rows with the statements' own pass.
#include "claims/campaign_acceptance.h"

#include <QList>
#include <QPair>
#include <QString>


// Warranty claim list, modal; needs `claim` "Y" or "O". An empty warranty type lists every
// type. Returns the chosen claim number; -1 when nothing chosen or refused.
double ShowWarrantyClaimList(int mode, const QString &warrantyType);

// Technical support requests, modal; refused with -1 unless `diger17` is "O", "N", "Y" or
// "T". Returns 0 when closed with "&Seç", else -1.
int ShowTechnicalSupportRequests();

// Product quality reports, modal. Returns the chosen report number, else 0.
int ShowQualityReportList(int mode);

// Campaign claims to the manufacturer (key KAMP_ID). Mode 0 is non-modal and returns an empty
// key; a mode above 0 is modal and returns the chosen KAMP_ID.
QString ShowCampaignClaimList(int mode);

// Single window "FormMKampEkstre": service campaign statements of one kind ("S" service,
// "B" public counter sale); needs `diger18` "Y", "E", "O" or "B".
void ShowServiceCampaignStatements(const QString &statementKind);

// Single window "FormBakimKampanya": vehicles of maintenance campaigns.
void ShowMaintenanceCampaignVehicles();

// A technical-campaign statement, modal: statement number -1 starts a new statement of the
// dealer's done, unpaid vehicles of the campaigns (numbers joined by ",", empty: every
// campaign of the organisation); any other number opens that statement. A new statement needs
// `dispoz` "Y". Returns the statement number when the editor ends with OK, else -1.
double ShowTechnicalCampaignStatement(const QString &dealerCode, const QString &dealerClaimCode, int vehicleCount,
                                      const QString &campaigns, int organisation, double statementNo);

// Single window "FormKampEkstre": the technical-campaign statements, non-modal.
void ShowTechnicalCampaignStatements();

// Single window "FormEkstre": dealer warranty statements; needs `claim` "Y" or "O".
void ShowClaimStatementList();

// Extended-warranty control forms, modal; needs `claim` "Y" or "O".
void ShowControlFormList();

// One extended-warranty control form, modal; needs `claim` "Y" or "O". Returns the form id
// when the form was closed with "Kapa&t" after a save, -1 otherwise.
int ShowControlForm(int formId);

// One technical support request, modal (0: a new one); refused with -1 unless `diger17` is
// "O", "N", "Y" or "T". Returns the request number when closed with OK, else -1.
int ShowTechnicalSupportForm(int requestNo);

// One product quality report, modal (a number of 0 or less: a new report). Returns the report
// number when closed with OK, else 0.
int ShowQualityReportEditor(const QString &dealerCode, int reportNo);

// A quality statement, modal: -1 opens a new statement for the given (dealer, report number)
// pairs, any other number that statement. Returns the statement number on OK, else -1.
int CreateQualityReportStatement(const QList<QPair<QString, int>> &reports, int statementNo);

// Single window "FormUkrEkstreList": the quality statements, non-modal.
void ShowQualityReportStatements();

// Claim templates (key CT_ID); needs `claim` "Y" or "O". Mode 0 is non-modal and returns -1;
// a mode above 0 is modal and returns the chosen CT_ID or -1.
int PickClaimTemplate(int mode);

// Claims to the manufacturer, modal; needs `claim` "Y" or "O"; an empty warranty type is no
// filter. Returns the chosen claim number or -1.
double ShowManufacturerClaimList(int mode, const QString &warrantyType);

// Manufacturer work lists (key EX_NO); needs `claim` "Y" or "O". Mode 0 is non-modal and
// returns -1; a mode above 0 is modal and returns the chosen number or -1.
int ShowManufacturerWorkLists(int mode);

// Preparation of the claim file for the manufacturer, modal; needs `claim` "Y".
void ShowClaimFilePreparation();

// Import of the manufacturer's result and error files, modal; needs `claim` "Y".
void ShowClaimResultImport();

// One claim code table (CLKODTIP type 1 to 20), modal. On OK the result's KodStr, IlkStr and
// SonStr hold CC_KOD, CC_AD and CC_ENG; otherwise IlkStr and SonStr are cleared and the
// caller's other fields stay as they were.
void ShowClaimCodeTable(int codeType, int mode, TDonPara &result);

// Single window "FormClaimGecmis": the recorded states of one claim, non-modal. A second call
// shows the other claim in the same window.
void ShowClaimHistory(const QString &dealerCode, double claimNo);

// Warranty conditions. Returns the chosen key as text; empty when nothing chosen.
QString ShowWarrantyConditions(int mode);

// Spare-part cost list. Returns the chosen key as text; empty when nothing chosen.
QString ShowPartCostList(int mode);
