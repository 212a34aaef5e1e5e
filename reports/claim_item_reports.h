#pragma once
// The claim item reports over the claim criteria (mode 2): the item list and the analysis
// pivot "Garanti Talep Detay Listesi" (TFormClaimDetayList, `rapTip` 0 and 1) over the
// dealers' claims, and "Üretici Garanti Detay Listesi" (TFormUrtClaimDetayList) over the
// copies passed on to the manufacturer. Every row carries the estimated amount TAH_TUTAR.

#include "core/forms/report_standart.h"
#include "core/runtime/records.h"
#include "reports/report_framework.h"

class PivotView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The warranty labour rate: BR_FIYAT_TL of the labour price 'ZZ' / 'G', 0 when missing.
double WarrantyLabourRate();

class TFormClaimDetayList : public TFormRaporStandart {
    Q_OBJECT
public:
    // rapTip 0: the item grid; 1: the analysis pivot.
    explicit TFormClaimDetayList(int rapTip, QWidget *parent = nullptr);
    ~TFormClaimDetayList() override;
    static ReportQuery BuildQuery(const TSorgu &criteria, double labourRate, QString *description = nullptr);
    // Runs the report; false when there was nothing to show (the message was shown).
    bool run(const TSorgu &criteria);
    // The ready-made pivot layouts, by their index in the chooser.
    static QStringList LayoutCaptions();
    void applyLayout(int index);

    int rapTip;
    double labourRate;
    PivotView *cxPivot;
    QCheckBox *chkHucreBirlestir, *chkGrubuAc;
    QLabel *lblSablon;
    QComboBox *cbSablon;
    QPushButton *btnYazdir, *btnExcel;

private:
    void captionFields();
    void exportPivot();
    QString m_description;
};

class TFormUrtClaimDetayList : public TFormRaporStandart {
    Q_OBJECT
public:
    explicit TFormUrtClaimDetayList(QWidget *parent = nullptr);
    static ReportQuery BuildQuery(const TSorgu &criteria, double labourRate, QString *description = nullptr);
    bool run(const TSorgu &criteria);

    double labourRate;
    QCheckBox *chkHucreBirlestir, *chkGrubuAc;
    QPushButton *btnYazdir, *btnExcel;

private:
    void captionFields();
    QString m_description;
};

// Item report (rapTip 0) or analysis (1) from the criteria; "Sorguya Dahil Bilgi Yok" when
// nothing matches, else shown modally.
void ShowClaimItemReport(TSorgu criteria);
void ShowManufacturerClaimItemReport(TSorgu criteria);
