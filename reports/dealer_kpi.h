#pragma once
// The dealer KPI statement (the server function SP_GET_BAYIKPI) and the views that run it: the
// dealer dashboard "Bayi DashBoard" (TFormBayiDashboard), the dealer performance report
// (TFormBayiPerformansRapor) and the KPI tabs of the service field reports.

#include "core/forms/editor_form.h"
#include "core/print/report_print.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

class ChartView;
class CheckCombo;
class Dataset;
class DealerChoice;
class GridView;
class PivotView;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class TFormServisAnaliz;

// The arguments of the dealer KPI statement; an invalid value is a null (no filter).
struct KpiParams {
    QVariant orgTip, yil, ay;
    QDateTime trh1, trh2;        // invalid: none
    QString bayi;                // empty: every dealer
    int tumBayi = 0;             // 1: every dealer folded into "ZZZ"
    QVariant atolye, bayiTip;
    int aylik = 0, mKaynak = 0, ozet = 0, kpiAktif = 0, grnKapsam = 0, modelVar = 0;
    QString bolge;
    int bolgeKirilim = 0;
    QList<int> fatSinif, girisSinif;   // empty: every class
    QStringList modeller, cinsler;     // empty: all
    QString modelYil1, modelYil2;
    QDateTime grnBas2;
    int saha = 0;                // 1: the field reports' variant
    int kirilim = 0;             // 1 workshop breakdown, 2 damage files
};

// The statement that calls the function, with every argument as a named parameter.
QString KpiStatement();
void BindKpiParams(Dataset &d, const KpiParams &p);
// The captions and formats of the result columns; `period` names the year and month columns.
void CaptionKpiFields(Dataset &d, const QString &yearCaption = QStringLiteral("Yıl"),
                      const QString &monthCaption = QStringLiteral("Ay"));

// --- the dashboard -----------------------------------------------------------------------

class TFormBayiDashboard : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormBayiDashboard(QWidget *parent = nullptr);
    DealerChoice *Header;
    QComboBox *cbYil, *cbAy;
    QPushButton *btnListele, *btnCikis;
    Dataset *QKpi, *QSatis, *QPersonel;
    QScrollArea *sbCharts;
    QWidget *pnlCharts;
    QTabWidget *pcCharts;
    ChartView *chGiris, *chCiro, *chPersonel, *chSatis;
    int chartAreaHeight() const { return m_chartHeight; }
    void list();

private:
    int m_chartHeight = 0;
};

class TFormBayiPerformansRapor : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormBayiPerformansRapor(QWidget *parent = nullptr);
    QButtonGroup *rgOrgTip;
    QComboBox *cbYil, *cbAy1, *cbAy2;
    QPushButton *btnListele, *btnYazdir, *btnExcel, *btnKapat;
    Dataset *QPerformans;
    GridView *Grid;
    void list();
    PrintDocument printDocument() const;
};

// --- the KPI tabs of the service field reports ----------------------------------------------

// Which: 0 "Servis KPI", 1 "Bayi KPI", 2 "Atölye KPI", 3 "Anlaşmalı Servis Girişleri",
// 4 "Hasar Dosya Raporu". The page's windowTitle is its tab caption.
QWidget *BuildKpiTab(TFormServisAnaliz &form, int which);

// The controls of a KPI tab that tests and the window reach by name.
class TKpiTab : public QWidget {
    Q_OBJECT
public:
    TKpiTab(TFormServisAnaliz &form, int which, QWidget *parent);
    ~TKpiTab() override;
    int which;
    QComboBox *cbOrg = nullptr, *cbBayiTip = nullptr, *cbAtolye = nullptr, *cbGarantide = nullptr, *cbFatTur = nullptr;
    QComboBox *cbModelYil1 = nullptr, *cbModelYil2 = nullptr;
    QCheckBox *chMusteri = nullptr, *chSigorta = nullptr, *chGaranti = nullptr;
    QCheckBox *chBayiKirilim = nullptr, *chBolgeKirilim = nullptr, *chAylik = nullptr, *chMerkezYP = nullptr,
              *chOzet = nullptr, *chKpiAktif = nullptr;
    CheckCombo *ccModel = nullptr, *ccCins = nullptr;
    QDateEdit *edTrh1 = nullptr, *edTrh2 = nullptr, *edGrnBas = nullptr;
    QPushButton *btnListele, *btnYazdir, *btnExcel;
    Dataset *Query;
    GridView *Grid = nullptr;
    PivotView *Pivot = nullptr;
    QTabWidget *pcSub = nullptr;     // "Pivot Rapor" and "Liste" of the damage files
    QLabel *lblNot = nullptr;

    // The statement's arguments from the controls (the KPI tabs that run it).
    KpiParams params() const;
    void list();
    PrintDocument printDocument() const;
    void exportExcel();

private:
    void fillModels();
    TFormServisAnaliz &m_form;
};
