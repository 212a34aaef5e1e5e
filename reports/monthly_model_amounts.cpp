/*
 * Shows one year's work-order amounts per model in a grid with the months across, and offers the
 * same rows as a printed list, a saved file or a bar chart. The constructor settles labour or
 * parts and with it the SQL; after that only the two date bounds change. The first show loads a
 * year straight through openYear, while the query button goes through changeQuery, which checks
 * the typed text first. Query1 is the shared state: the grid, the list and the chart read whatever
 * openYear last left open.
 */
#include "reports/monthly_model_amounts.h"

#include "core/app/application.h"
#include "core/chart/chart_helper.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/print/print_export.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/clock.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/report_framework.h"
#include "reports/reports_services.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Result column names, January first. Position i stands for month i + 1 here, in the two caption
// tables below and in ay1, so the four arrays must keep the same order.
const char *const kMonthFields[] = {"OCAK", "SUBAT", "MART", "NISAN", "MAYIS", "HAZIRAN",
                                    "TEMMUZ", "AGUSTOS", "EYLUL", "EKIM", "KASIM", "ARALIK"};
const char *const kMonthCaptions[] = {"Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran",
                                      "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım", "Aralık"};
const char *const kChartLabels[] = {"Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran",
                                    "Temmuz", "Ağus.", "Eylül", "Ekim", "Kasım", "Aralık"};

// Work orders delivered in the year, with a model row, per main model; each month column
// sums amount x that month's 0/1 column of AY1. The amount column is the twin's, chosen by
// the program.
QString statement(MonthlyAmount amount)
{
    const QString col = amount == MonthlyAmount::Labour ? u"E.IS_TOP_TUTAR"_s : u"E.PAR_TOP_TUTAR"_s;
    static const char *const ay1[] = {"OCAK1", "SUBAT1", "MART1", "NISAN1", "MAYIS1", "HAZIRAN1",
                                      "TEMMUZ1", "AGUSTOS1", "EYLUL1", "EKIM1", "KASIM1", "ARALIK1"};
    QStringList months;
    // For i = 0 and labour this yields SUM(COALESCE(E.IS_TOP_TUTAR, 0) * A.OCAK1) AS OCAK; the
    // alias is what the grid, print and chart look the column up by.
    for (int i = 0; i < 12; ++i)
        months << u"SUM(COALESCE(%1, 0) * A.%2) AS %3"_s.arg(col, QString::fromLatin1(ay1[i]), QString::fromLatin1(kMonthFields[i]));
    // YILLIK sums the amount without a month factor. The ascending sort puts the model with the
    // largest year last, and the model name settles ties.
    return u"SELECT M.MODEL, "_s + months.join(u", "_s) + u", SUM(COALESCE(%1, 0)) AS YILLIK "_s.arg(col) +
           u"FROM ISEMRI E JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP "
           "JOIN AY1 A ON A.AYLAR = EXTRACT(MONTH FROM E.TAHMINI_TES_TRH) "
           "WHERE E.TAHMINI_TES_TRH >= :BAS AND E.TAHMINI_TES_TRH < :BIT "
           "GROUP BY M.MODEL ORDER BY YILLIK, M.MODEL"_s;
}

}   // namespace

TFormAyModelTutar::TFormAyModelTutar(MonthlyAmount amount, QWidget *parent) : QDialog(parent), m_amount(amount)
{
    const bool labour = amount == MonthlyAmount::Labour;
    setObjectName(labour ? u"FormAyModelIsci"_s : u"FormAyModelParca"_s);
    setWindowTitle(labour ? u"Aylık Model İ.E.İşçilik Tutarları "_s : u"Aylık Model İ.E.Parça Tutarları "_s);
    resize(1150, 620);
    Query1 = new Dataset(&DM1().ReportConnection(), this);
    Query1->setReadOnly(true);
    Query1->setSql(statement(amount));
    DsQuery1 = new DatasetModel(Query1, this);
    auto *l = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Yıl"_s, this));
    cbYil = new QComboBox(this);
    cbYil->setObjectName(u"cbYil"_s);
    // An editable box can hold text that is not in its list, which is why changeQuery checks the
    // text before using it.
    cbYil->setEditable(true);
    cbYil->addItems(ReportYears(1999));
    // The year box starts on 2002, the report's own first year; the user picks another.
    cbYil->setCurrentText(u"2002"_s);
    top->addWidget(cbYil);
    btnSorgu = AddFormButton(this, top, "btnSorgu", u"Sorguyu Değiştir"_s);
    top->addSpacing(20);
    top->addWidget(new QLabel(u"Çıktı"_s, this));
    cbCikti = new QComboBox(this);
    cbCikti->setObjectName(u"cbCikti"_s);
    // The order matters: print takes index 0 as the preview and casts indexes 1 to 3 to
    // PrintFileKind.
    cbCikti->addItems({u"Ön İzleme"_s, u"Word"_s, u"Excel"_s, u"Text"_s});
    top->addWidget(cbCikti);
    btnYazdir = AddFormButton(this, top, "btnYazdir", u"Yazdır"_s);
    btnGrafik = AddFormButton(this, top, "btnGrafik", labour ? u"Seçili Kaydın Grafiğini Çizdir"_s : u"Grafiğini Çizdir"_s);
    top->addStretch();
    btnKapat = AddFormButton(this, top, "btnKapat", u"&Kapat"_s);
    l->addLayout(top);
    cxGrid1DBTableView1 = DatasetGrid(this, "cxGrid1DBTableView1", Query1, false);
    cxGrid1DBTableView1->setFooterVisible(true);
    l->addWidget(cxGrid1DBTableView1, 1);
    pnlGrafik = new QWidget(this);
    pnlGrafik->setObjectName(u"pnlGrafik"_s);
    auto *gl = new QVBoxLayout(pnlGrafik);
    cxChart = new ChartView(pnlGrafik, u"cxChart"_s);
    gl->addWidget(cxChart, 1);
    auto *gb = new QHBoxLayout;
    gb->addStretch();
    btnGrafikCik = AddFormButton(pnlGrafik, gb, "btnGrafikCik", u"Grafikten Çık"_s);
    gl->addLayout(gb);
    pnlGrafik->setMinimumHeight(300);
    pnlGrafik->hide();
    l->addWidget(pnlGrafik, 1);
    // changeQuery and print can throw DbError, and Qt does not support exceptions leaving a slot,
    // so these calls go through Guarded.
    connect(btnSorgu, &QPushButton::clicked, this, Guarded([this] { changeQuery(); }));
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] { print(); }));
    connect(btnGrafik, &QPushButton::clicked, this, Guarded([this] { drawChart(); }));
    connect(btnGrafikCik, &QPushButton::clicked, this, [this] { pnlGrafik->hide(); });
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
}

TFormAyModelTutar::~TFormAyModelTutar()
{
    // The grid shows Query1, so it is removed here by hand, while the dataset still exists, and
    // not left to the base class, which deletes the children only after this body.
    Query1->close();
    delete cxGrid1DBTableView1;
}

void TFormAyModelTutar::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Qt also sends a show event when a minimised window is restored; the flag keeps that from
    // reloading the year and resetting the output choice.
    if (m_shown) return;
    m_shown = true;
    cbCikti->setCurrentIndex(0);
    RunGuarded([this] { openYear(cbYil->currentText().toInt()); });
}

void TFormAyModelTutar::openYear(int year)
{
    BusyCursor busy;
    Query1->close();
    // For 2002 the bounds are 2002-01-01 00:00 and 2003-01-01 00:00, so a delivery late on 31
    // December still counts.
    Query1->setParam(u"BAS"_s, QDateTime(QDate(year, 1, 1), QTime(0, 0)));
    Query1->setParam(u"BIT"_s, QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)));
    ReportRunOptions o;
    o.parent = this;
    RunReportQuery(*Query1, o);
    SetFieldCaption(Query1, "MODEL", "Model");
    for (int i = 0; i < 12; ++i) SetFieldCaption(Query1, kMonthFields[i], kMonthCaptions[i], "#,#");
    SetFieldCaption(Query1, "YILLIK", "Yıllık Toplam", "#,#");
    // Carries the captions and formats just set on Query1 over to the grid, so it has to follow
    // the SetFieldCaption calls.
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    for (const char *f : kMonthFields) cxGrid1DBTableView1->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u"#,#"_s);
    cxGrid1DBTableView1->setFooterSummary(u"YILLIK"_s, SummaryKind::Sum, u"#,#"_s);
}

void TFormAyModelTutar::changeQuery()
{
    const QString typed = cbYil->currentText().trimmed();
    bool ok = false;
    const int year = typed.toInt(&ok);
    // " 2003 " passes after trimming; "20x3" fails the conversion and 203 fails the range. The
    // result is closed before the throw so that no earlier year stays on screen beside a refused
    // text, and print then returns at its isActive check.
    if (!ok || year < 1900 || year > 9999) {
        Query1->close();
        throw DbError(u"'%1' geçerli bir yıl değil."_s.arg(typed));
    }
    openYear(year);
}

PrintDocument TFormAyModelTutar::listPrint()
{
    ReportLayout l;
    l.title = u"Yıllık Gelirin Sınıflara Göre Aylık Dağılımı"_s;
    l.criteria = cbYil->currentText();
    l.model = DsQuery1;
    l.page.orientation = QPageLayout::Landscape;
    l.grandTotalText = u"Toplam"_s;
    // The widths add up to 24 + 12 x 18 + 22 = 262, which is laid out on a landscape page.
    l.fields << ReportField(u"MODEL"_s, u"Model"_s, 24);
    for (int i = 0; i < 12; ++i)
        l.fields << ReportField(QString::fromLatin1(kMonthFields[i]), QString::fromUtf8(kMonthCaptions[i]), 18, SummaryKind::Sum,
                                u"#,#"_s);
    l.fields << ReportField(u"YILLIK"_s, u"Yıllık Toplam"_s, 22, SummaryKind::Sum, u"#,#"_s);
    return BuildReport(l);
}

void TFormAyModelTutar::print()
{
    if (!Query1->isActive()) return;
    const int choice = cbCikti->currentIndex();
    // An index of -1, when nothing is selected, also ends in the preview.
    if (choice <= 0) {
        PreviewDocument(listPrint(), this);
        return;
    }
    // SavePrintAs reports failure as text, and an empty text means there is nothing to report. The
    // text is rethrown as DbError so that it takes the same route through Guarded as a query
    // error.
    const QString error = SavePrintAs(PrintFileKind(qMin(choice, 3)), listPrint());
    if (!error.isEmpty()) throw DbError(error);
}

void TFormAyModelTutar::drawChart()
{
    if (!Query1->hasCurrentRow()) return;
    ChartData data;
    const QString model = Query1->value(u"MODEL"_s).toString();
    data.seriesNames << model;
    // One series only: values[0] grows in step with the categories, one entry per month.
    data.values.resize(1);
    for (int i = 0; i < 12; ++i) {
        data.categories << QString::fromUtf8(kChartLabels[i]);
        data.values[0] << Query1->value(QString::fromLatin1(kMonthFields[i])).toDouble();
    }
    cxChart->setTitle(u"Aylara Göre "_s + model +
                      (m_amount == MonthlyAmount::Labour ? u" İ.E.İşçilik Tutar Grafiği"_s : u" İ.E.Parça Tutar Grafiği"_s));
    cxChart->setData(data);
    pnlGrafik->show();
}

void ShowMonthlyModelLabourAmounts()
{
    // The form is a local object, so it is destroyed, and its query closed, once execDialog
    // returns.
    TFormAyModelTutar form(MonthlyAmount::Labour);
    Ui().execDialog(&form);
}

void ShowMonthlyModelPartsAmounts()
{
    TFormAyModelTutar form(MonthlyAmount::Parts);
    Ui().execDialog(&form);
}
