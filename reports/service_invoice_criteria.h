#pragma once
// The service invoice criteria dialog "Servis Faturaları" (TFormSerFatSor) as a configuration
// of the reports' criteria dialog. Its check lists store the ticked codes one a line (str1
// main models, str11 regions, Tip2 invoice types, Tip1 work-order types, Model2 vehicle
// kinds, Grup stock groups); the statistics bind each code as a parameter.

#include "core/runtime/records.h"
#include "reports/report_framework.h"

// "Rapor Tipi" (sec4), in the dialog's order.
QVector<QPair<QVariant, QString>> ServiceInvoiceReportKinds();
QVector<CriteriaItem> ServiceIncomeCriteriaItems();

// Shows the dialog modally and copies its record into `criteria` whatever the outcome
// (GeriDon '0' after "Vazgeç" or the close box).
void GetServiceIncomeCriteria(TSorgu &criteria);
