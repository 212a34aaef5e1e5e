#pragma once
// "Servis Saha Raporları" (TFormServisAnaliz): one window of twenty report tabs on the dealers'
// service and parts business under one header (dealer organisation, region, dealer). The KPI
// tabs run the dealer KPI statement (reports/dealer_kpi.h); the dealer figure tabs show what the
// dealers upload (BAYILOG2 by kind, SERRAP, SERFAAL), staff ratios and the vehicles that
// stopped coming. The figure tabs are declared in one table (FigureTabs()): their statements,
// key columns, captions, order and print title.

#include "core/forms/editor_form.h"
#include "core/print/report_print.h"

#include <QVector>
#include <functional>

class ChartView;
class Dataset;
class DatasetModel;
class DealerChoice;
class GridView;
class PivotView;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TFormServisAnaliz;
class TFrmServisFaaliyet;

// A read-only grid over a report's dataset whose hidden fields stay as hidden columns (the
// column chooser offers them).
GridView *ReportGrid(QWidget *owner, const char *name, Dataset *d);

// One column of a figure grid: the result column, its caption and format; `expr` is the
// statement's expression for it (empty: the column of that name of the upload row).
struct FigureColumn {
    const char *field;
    const char *caption;
    const char *format = nullptr;
    const char *expr = nullptr;
    bool hidden = false;
};

struct FigureGrid {
    const char *name;                 // objectName of the grid
    QString sql;                      // parameters :BAYI, :YIL and, where used, :AY, :ORG_TIP
    QVector<FigureColumn> columns;
};

// What a tab shows after its rows arrived: a heading, total boxes.
class TFigureTab;
using FigureAfter = std::function<void(TFigureTab &)>;

struct FigureTabDef {
    const char *name = nullptr;       // objectName of the tab page
    QString caption;                  // the tab's caption, as the window shows it
    QVector<FigureGrid> grids;
    QString printTitle;               // a grid print with this title; empty: the whole panel
    QStringList notes;                // notes on the tab
    bool excel = true;                // "Excel" offered
    bool needsOrganisation = false;   // the tab's own organisation ("Organizasyon seçiniz!")
    bool needsMonth = false;          // the "Dönem" month box
    bool allDealersWhenNone = false;  // no header dealer: every dealer (else nothing)
    QStringList totalBoxes;           // captions of read-only total boxes
    FigureAfter after;
};

// The statement of a BAYILOG2 kind for the dealer and year: the columns' expressions over the
// upload row G, the extra condition and the order.
QString UploadKindSql(const QString &kind, const QVector<FigureColumn> &columns, const QString &extra,
                      const QString &order);
// The caption of a part group of the dead and idle stock tabs by its first letter ("--" else).
QString PartGroupCaption(const QString &groupCode);
const QVector<FigureTabDef> &FigureTabs();

// A figure tab: its buttons, grids and boxes.
class TFigureTab : public QWidget {
    Q_OBJECT
public:
    TFigureTab(const FigureTabDef &def, TFormServisAnaliz *form, QWidget *parent = nullptr);
    const FigureTabDef &def() const { return m_def; }
    QPushButton *btnListele, *btnYazdir, *btnExcel = nullptr;
    QComboBox *cbOrg = nullptr;       // the tab's organisation
    QComboBox *cbDonem = nullptr;     // month box
    QLabel *lblBaslik;
    QVector<Dataset *> queries;
    QVector<GridView *> grids;
    QVector<QLineEdit *> boxes;
    GridView *lastClicked = nullptr;
    TFormServisAnaliz *form() const { return m_form; }

    void list();
    PrintDocument printDocument() const;
    void exportExcel();
    // The parameters of the last run.
    QString dealerCode() const { return m_dealer; }
    int year() const { return m_year; }

private:
    const FigureTabDef &m_def;
    TFormServisAnaliz *m_form;
    QString m_dealer;
    int m_year = 0;
};

class TFormServisAnaliz : public EditorWindow {
    Q_OBJECT
public:
    explicit TFormServisAnaliz(QWidget *parent = nullptr);
    ~TFormServisAnaliz() override;

    DealerChoice *Header;
    QTabWidget *pcRaporlar;
    QPushButton *btnKapat;
    int mode = 0;

    // Tabs by objectName.
    QWidget *tab(const QString &name) const;
    TFigureTab *figureTab(const QString &name) const;
    TFrmServisFaaliyet *activity = nullptr;

    // "Servise Gelmeyen Araçlar Raporu ".
    QButtonGroup *rgGun;
    QComboBox *cbGelmeyenModel, *cbGelmeyenOrg, *cbModelYil1, *cbModelYil2;
    Dataset *QGelmeyen;
    GridView *GridGelmeyen, *GridGelmeyenCok;
    QLabel *lblGelmeyen;
    void listNotComing();
    QString notComingDescription() const;

    // " Stok Devir Oranı ".
    QComboBox *cbDevirYil, *cbDevirAy;
    Dataset *QDevir;
    GridView *GridDevir;
    ChartView *ChartDevir;
    QStackedWidget *stDevir;
    QPushButton *btnDevirTablo;
    void listTurnover();
    void exportTurnover();

    // " Personel Oranı ".
    Dataset *QPersonel;
    GridView *GridPersonel;
    void listStaffRatio();

    // The KPI tabs live in reports/dealer_kpi.cpp; they are built into this window.
    QWidget *kpiTabs[5] = {};

protected:
    void closeEvent(QCloseEvent *e) override;
};
