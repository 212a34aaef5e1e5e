#pragma once
// The dealer vehicle sales invoices: the criteria dialog "Bayi Araç Satış Faturaları"
// (TFormBayiAracSatisFat) and the result form "Bayi Araç Satis Faturalari listesi"
// (TFormBayiAracSatFatLis), one hidden page per report type: the sales list with the purchase
// side, counts by dealer and model, by main model, by month and by salesperson, and the
// service fleet report (what each sold vehicle later brought to the service network).

#include "core/forms/editor_form.h"
#include "core/print/report_print.h"
#include "reports/report_framework.h"

class Dataset;
class DatasetModel;
class FleetPark;
class GridView;
class QLabel;
class QPushButton;
class QStackedWidget;

// The report types of "Rapor Tipi".
struct DealerSalesKind {
    int type;
    const char *caption;
};
extern const DealerSalesKind kDealerSalesKinds[6];

QVector<CriteriaItem> DealerVehicleSalesCriteriaItems();

// The amount columns of the service fleet report: name, caption and the line condition.
struct ServiceAmountColumn {
    QString name, caption, condition;
    bool discount;
};
QVector<ServiceAmountColumn> ServiceFleetAmountColumns();

class TFormBayiAracSatFatLis : public EditorDialog {
    Q_OBJECT
public:
    TFormBayiAracSatFatLis(const TSorgu &criteria, FleetPark *park, QWidget *parent = nullptr);
    ~TFormBayiAracSatFatLis() override;

    // The statement of a report type for the criteria (the one filter of every type).
    static ReportQuery BuildQuery(int type, const TSorgu &criteria);
    // Opens the chosen type's statement on its page.
    bool run();
    int type() const { return m_type; }
    Dataset *current() const { return Query[m_type]; }
    GridView *currentGrid() const { return Grid[m_type]; }

    // The list's actions on its current row.
    void requeueInvoice();          // "Faturayı ERP ye Aktar"
    void toggleDealerStatus();      // popup "Bayilik Durumu Degistir"
    void openDocuments();           // "Fatura Dökümanı"
    void copyToFleetPark();         // "Filo Müşterisine Aktar"
    PrintDocument listPrint();      // "Liste Dökümü" of types 0 and 2

    Dataset *Query[6];
    DatasetModel *Model[6];
    GridView *Grid[6];
    QStackedWidget *pcPages;
    QPushButton *btnListe, *btnExcel, *btnGorunum, *btnDokuman, *btnErp, *btnFilo;

private:
    void reopen();
    bool mayWrite() const;
    TSorgu m_criteria;
    FleetPark *m_park;
    int m_type = 0;
};
