#pragma once
// The potential customer reports: the criteria dialog "Potansiyel Müşteri Bilgi Listeleri
// Sorgusu" (TFormPotMSor) and the result form "Potansiyel Müşteri Bilgileri Listesi"
// (TFormPotMList), one hidden page per report type: the prospect list with its follow-up files
// and contacts, the monthly registrations, the fill rates of the prospect data, the share of
// an attribute's values per dealer, the test drives, the contacts by kind and the dealers'
// evaluation of new and active prospects and test drives.

#include "core/forms/editor_form.h"
#include "core/print/report_print.h"
#include "reports/report_framework.h"

class Dataset;
class DatasetModel;
class GridView;
class PivotView;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

extern const char *const kProspectReportTypes[7];

QVector<CriteriaItem> ProspectCriteriaItems();

// A fill rate in percent, null without prospects.
QVariant ProspectFillRate(double filled, double count);
// A share in whole percent, halves to the even neighbour; null without a total.
QVariant ProspectRatio(double part, double total);
// The text of a one-letter code of a decoded column ("PM_CINSIYET", "NEREDEN", ...); other
// codes keep their letter.
QString ProspectCodeText(const QString &column, const QString &code);
// The title panel of the ratio page for a grouping attribute (0 to 4).
QString ProspectRatioTitle(int attribute);

class TFormPotMList : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormPotMList(const TSorgu &criteria, QWidget *parent = nullptr);
    ~TFormPotMList() override;

    static ReportQuery BuildQuery(int type, const TSorgu &criteria, int order = 0);
    bool run();
    int type() const { return m_type; }
    Dataset *current() const { return Query[m_type]; }

    // The list page's order (0 dealer + salesperson ... 4 province), reopened.
    void applyOrder(int order);
    // The list print's subtitle: "Tarih:" with the registration dates, then the filters.
    QString listSubtitle() const;
    PrintDocument listPrint();
    PrintDocument cumulativePrint();
    PrintDocument fleetPrint();
    PrintDocument monthlyPrint();
    PrintDocument fillRatePrint();

    Dataset *Query[7];
    DatasetModel *Model[7];
    GridView *Grid[7];
    PivotView *cxPivot;
    Dataset *QDosya, *QGorusme;
    GridView *GridDosya, *GridGorusme;
    QStackedWidget *pcPages;
    QLabel *lblOranBaslik;
    QComboBox *cbSiralama;
    QWidget *pnlSiralama;
    QPushButton *btnSiralama, *btnSiralamaTamam, *btnListe, *btnKumulatif, *btnFilo, *btnExcel, *btnGorunum;

private:
    void openDetails();
    QWidget *page(int type);
    TSorgu m_criteria;
    int m_type = 0;
    int m_order = 0;
};
