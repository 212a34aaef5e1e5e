#pragma once
// The claim criteria dialog "Garanti Talep Sorgusu" (TFormClaimASor) that the claim list and
// the three claim item reports share, and the conditions its record puts on a claim
// statement. Mode 1 serves the claim list, mode 2 the item reports (item type and inspection
// criteria added).

#include "core/runtime/records.h"
#include "reports/report_framework.h"

// The dialog's items for a mode (its declarative table).
QVector<CriteriaItem> ClaimCriteriaItems(int mode);
// Shows the dialog modally in the mode and copies its kept record into `criteria`, whatever
// the outcome (GeriDon '0' when cancelled).
void GetClaimReportCriteria(int mode, TSorgu &criteria);
// The kept record of the dialog (for tests: set back to its first state).
TSorgu &ClaimCriteriaRecord();
void ResetClaimCriteria();

// Which statement the conditions go on. Every claim statement names the header M (CLAIMM or
// CCLAIMM), its model MD, its dealer S and, for item reports, the item I and the dealer
// statement X; `items` is the item table the "contains" conditions look into.
struct ClaimConditionTarget {
    QString items = QStringLiteral("CLAIMI");
    bool itemReport = false;        // item type, inspection, customer-call and period criteria
    bool manufacturer = false;      // vehicle organisation only when 1 or 2
};

// Appends the conditions of the criteria to the slot "where" and returns the criteria
// description of the printed heading; nothing when GeriDon is not 'T'.
QString AddClaimConditions(ReportQuery &q, const TSorgu &criteria, const ClaimConditionTarget &target);
