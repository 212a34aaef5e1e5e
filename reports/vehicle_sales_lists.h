#pragma once
// The four list reports of the vehicle-sales area: the dealers' vehicle stock (now or at a
// date, "Araç Stok Raporu"), headquarters' vehicle sales to the dealers ("Araç Satış Raporu"),
// the vehicle orders the dealers took from their customers ("Alınan Araç Siparişi Raporu")
// and the dealers' after-sales telephone calls ("Telefon Raporu", criteria on the form).

#include "core/forms/editor_form.h"
#include "core/print/report_print.h"
#include "reports/report_framework.h"

class Dataset;
class DatasetModel;
class GridView;
class QComboBox;
class QDateEdit;
class QPushButton;

// Criteria items of the three dialogs.
QVector<CriteriaItem> DealerVehicleStockCriteriaItems();
QVector<CriteriaItem> VehicleSalesCriteriaItems();
QVector<CriteriaItem> CustomerVehicleOrderCriteriaItems();

// A read-only list of one statement with its bottom bar, the base of the three lists.
class TFormSalesList : public EditorDialog {
    Q_OBJECT
public:
    TFormSalesList(const QString &formName, const QString &caption, QWidget *parent = nullptr);
    ~TFormSalesList() override;
    // Runs the statement; false when it gave no rows (the caller shows its message).
    bool run(const ReportQuery &q);

    Dataset *Query1;
    DatasetModel *DsQuery1;
    GridView *cxGrid1DBTableView1;
    QPushButton *btnListe = nullptr;

protected:
    virtual void captionFields() = 0;
    TSorgu m_criteria;
};

// Dealer vehicle stock.
class TFormBayiAracStokLis : public TFormSalesList {
    Q_OBJECT
public:
    explicit TFormBayiAracStokLis(const TSorgu &criteria, QWidget *parent = nullptr);
    static ReportQuery BuildQuery(const TSorgu &criteria);
    // One line per dealer: vehicles of its own stock, on consignment, and all.
    struct DealerCount {
        QString dealer, name;
        int stock = 0, consignment = 0, total = 0;
    };
    QVector<DealerCount> dealerCounts() const;
    PrintDocument listPrint();
    PrintDocument cumulativePrint();
    QPushButton *btnKumulatif, *btnDosya;

protected:
    void captionFields() override;
};

// Headquarters' vehicle sales to the dealers.
class TFormAracSatRapLis : public TFormSalesList {
    Q_OBJECT
public:
    explicit TFormAracSatRapLis(const TSorgu &criteria, QWidget *parent = nullptr);
    static ReportQuery BuildQuery(const TSorgu &criteria);
    PrintDocument listPrint();
    QPushButton *btnDosya;

protected:
    void captionFields() override;
};

// Customer vehicle orders taken by the dealers.
class TFormAracSipAlRapor : public TFormSalesList {
    Q_OBJECT
public:
    explicit TFormAracSipAlRapor(const TSorgu &criteria, QWidget *parent = nullptr);
    static ReportQuery BuildQuery(const TSorgu &criteria);
    PrintDocument listPrint();

protected:
    void captionFields() override;
};

// The sales calls: criteria and run on one form.
class TFromSatTelRap : public EditorDialog {
    Q_OBJECT
public:
    explicit TFromSatTelRap(QWidget *parent = nullptr);
    ~TFromSatTelRap() override;
    // The statement of what the boxes hold, and the criteria line of the print.
    ReportQuery buildQuery() const;
    // "&Tamam": the preview (or the message), then the form closes; "Excel": the workbook.
    void btnTamamClick();
    void btnExcelClick();
    PrintDocument listPrint(const QString &criteriaLine);

    QComboBox *cbBayiOrg, *lcBayi;
    QDateEdit *deTeslim1, *deTeslim2, *deArama1, *deArama2;
    QPushButton *btnTamam, *btnExcel, *btnVazgec;
    Dataset *Query1;
    DatasetModel *DsQuery1;

private:
    bool runQuery();
    void refillDealers();
};
