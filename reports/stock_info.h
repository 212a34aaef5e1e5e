#pragma once
// The stock information list: the criteria dialog "Stok Bilgileri Sorgusu" (TFromStkBilSor)
// and the list "Stok Bilgileri" (TFormStokList) of headquarters' spare-part master rows, with
// its two printouts.

#include "core/forms/report_standart.h"
#include "core/runtime/records.h"
#include "reports/report_framework.h"

class QPushButton;

class TFormStokList : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormStokList(QWidget *parent = nullptr);
    QPushButton *btnSatisFiyat, *btnAyrintili;
    // The statement of the list from the criteria (GeriDon 'T' applies them).
    static ReportQuery BuildQuery(const TSorgu &criteria);
    // The two printouts of the current result.
    ReportLayout priceListLayout() const;
    ReportLayout detailLayout() const;
    void captionFields();
};

// The criteria items of the dialog (the report's declarative table).
QVector<CriteriaItem> StockInfoCriteriaItems();
// Shows "Stok Bilgileri Sorgusu" modally and copies its criteria record into `criteria`.
void GetStockInfoCriteria(TSorgu &criteria);
// Builds, runs and shows the list; "Hareket Bilgisi Yok" when it has no rows.
void ShowStockInfoList(const TSorgu &criteria);
