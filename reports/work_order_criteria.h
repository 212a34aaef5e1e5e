#pragma once
// The work-order criteria dialog "İş Emirleri Sorgusu" (TFormIEmriSor) as a configuration of
// the reports' criteria dialog, and the conditions its record gives the work-order list and
// the work-order analyses. The statements name the work order E, its model M, the dealer S
// and the customer card C.

#include "core/runtime/records.h"
#include "reports/report_framework.h"

#include <QDate>

class Dataset;

// Report kinds of "Rapor Tipi" (sec4).
QVector<QPair<QVariant, QString>> WorkOrderReportKinds();
// The dialog's items, in the order the dialog shows them.
QVector<CriteriaItem> WorkOrderCriteriaItems();
// Items the service criteria dialogs share: "ccModel", the main models of the vehicle
// organisation chosen in "cbAracOrg" (every organisation for "-", none while none is chosen)
// into str1; "ccIETip", the work-order types into Tip1; "mmKampanya", service campaign numbers
// one a line (picked from the campaign list, each checked to be a number) into `field`.
CriteriaItem VehicleOrganisationModelsItem(const QString &caption);
CriteriaItem WorkOrderTypesItem();
CriteriaItem ServiceCampaignsItem(QString TSorgu::*field);

// Which report the conditions are for: the list reads a region, an organisation 0 and the
// invoice dates; the analyses leave those out and also hold the entry year to "Firma Dönem".
enum class WorkOrderConditions { List, Analysis, AnalysisLines };

// Adds the record's conditions to the slot `where` of `q` (GeriDon is not looked at). A model
// year that is no whole number throws DbError before anything is added to the statement.
void AddWorkOrderConditions(ReportQuery &q, const TSorgu &s, WorkOrderConditions kind);
// The calculated columns of a work-order row: SERVIS_SURE, the calendar days in the workshop
// from the entry to the exit, else to the closing (closingField) of a closed order, else to
// today, rounded to whole days; GARANTI_BIT_REEL, the stored warranty end GARANTI_BIT with the
// vehicle's extra days EK_GARANTIGUN added once.
void SetWorkOrderDayFields(Dataset &d, const QString &closingField, const QDate &today);
// The lines of a list criterion (one value a line; commas count as line breaks), trimmed.
QStringList CriteriaLines(const QString &text);
