/*
 * Counts work orders by kind for each dealer and shows them in a grid beside a bar chart of the
 * dealer the cursor stands on. BuildQuery puts the criteria into the grouped statement, run()
 * opens it and captions the fields, and each later move in Query1 reaches drawChart() through
 * afterScroll. ShowWorkOrderDistribution opens the dialog only when run() found rows. The column
 * names in kCounts tie statement, grid, chart and printout together.
 */
#include "reports/work_order_distribution.h"

#include "core/app/application.h"
#include "core/chart/chart_helper.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/reports_services.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The dialog's record, kept for the program's life; no organisation chosen at first.
TSorgu g_distributionCriteria = [] {
    TSorgu s = EmptySorgu();
    s.BayiOrg = s.AracOrg = s.YPOrg = -1;
    return s;
}();

// Per dealer the sums of the type matrix's columns over its work orders; a type without a
// matrix row, or with no DIGER value, counts as other work.
const QString kDistributionSql = uR"(SELECT E.SERVIS_KOD AS BAYI, MAX(S.SER_ADI2) AS BAYI_ADI,
       CAST(SUM(COALESCE(X.MEK, 0)) AS integer) AS MEK, CAST(SUM(COALESCE(X.BAK, 0)) AS integer) AS PBAK,
       CAST(SUM(COALESCE(X.KAP, 0)) AS integer) AS KAP, CAST(SUM(COALESCE(X.PDI, 0)) AS integer) AS PDI,
       CAST(SUM(COALESCE(X.GAR, 0)) AS integer) AS GAR,
       CAST(SUM(CASE WHEN X.TIP IS NULL OR X.DIGER IS NULL THEN 1 ELSE X.DIGER END) AS integer) AS DIGER,
       CAST(COUNT(*) AS integer) AS TOPLAM
  FROM ISEMRI E
  LEFT JOIN IEMTRX X ON X.TIP = E.IE_TIP
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
  LEFT JOIN SERVISLR S ON S.SER_KOD = E.SERVIS_KOD
 WHERE 1 = 1 {where}
 GROUP BY E.SERVIS_KOD
 ORDER BY E.SERVIS_KOD)"_s;

// These are the statement's column aliases, and kCountCaptions and the printout's captions run
// parallel to them. A new kind of work needs an entry at the same position in all three arrays, a
// column in the statement, and a new bound in the loops that count to 6.
const char *const kCounts[] = {"MEK", "PBAK", "KAP", "PDI", "GAR", "DIGER"};
const char *const kCountCaptions[] = {"Mek", "PBak", "Kap", "PDI", "Gar", "Diğer"};

QString shortDate(const QDateTime &d) { return d.date().toString(u"dd.MM.yyyy"_s); }

}   // namespace

QVector<CriteriaItem> WorkOrderDistributionCriteriaItems()
{
    QVector<CriteriaItem> items;
    const QVector<QPair<QVariant, QString>> orgs = {{0, u"-"_s}, {1, u"Otomotiv"_s}, {2, u"Otobüs"_s}};
    CriteriaItem dealerOrg;
    dealerOrg.control = CriteriaControl::Choice;
    dealerOrg.name = u"cbBayiOrg"_s;
    dealerOrg.caption = u"Bayi Organizasyon"_s;
    dealerOrg.number = &TSorgu::BayiOrg;
    dealerOrg.values = orgs;
    dealerOrg.userOrganisation = true;
    // The copy takes over the choices and userOrganisation, and only name, caption and target are
    // replaced. A setting meant for both items has to be made before this line.
    CriteriaItem vehicleOrg = dealerOrg;
    vehicleOrg.name = u"cbAracOrg"_s;
    vehicleOrg.caption = u"Araç Organizasyon"_s;
    vehicleOrg.number = &TSorgu::AracOrg;
    CriteriaItem dealer;
    dealer.control = CriteriaControl::Lookup;
    dealer.name = u"lcBayi"_s;
    dealer.caption = u"Bayi"_s;
    // This dialog keeps the dealer in SorguStrA, and BuildQuery reads it there; the work-order
    // criteria use SorguSecStr for theirs.
    dealer.text = &TSorgu::SorguStrA;
    dealer.dealerLookup = true;
    dealer.organisationItem = u"cbBayiOrg"_s;
    items << dealerOrg << vehicleOrg << dealer;
    const auto date = [](const char *name, const QString &caption, QDateTime TSorgu::*field) {
        CriteriaItem d;
        d.control = CriteriaControl::Date;
        d.name = QString::fromLatin1(name);
        d.caption = caption;
        d.date = field;
        return d;
    };
    items << date("deKapanis1", u"İşemri Kapanış Tarihi"_s, &TSorgu::trh1)
          << date("deKapanis2", u"İşemri Kapanış Tarihi (son)"_s, &TSorgu::trh2)
          << date("deAcilis1", u"İşemri Açılış Tarihi"_s, &TSorgu::trh3)
          << date("deAcilis2", u"İşemri Açılış Tarihi (son)"_s, &TSorgu::trh4);
    return items;
}

void GetWorkOrderDistributionCriteria(TSorgu &criteria)
{
    ReportCriteriaDialog::Run(u"FormSrServisMusSay"_s, u"Servis İşemri Dağılımı"_s, WorkOrderDistributionCriteriaItems(),
                              g_distributionCriteria, criteria);
}

// A record whose GeriDon is not 'T' gets the statement without conditions, which counts the work
// orders of every dealer.
ReportQuery TFormServisMusSay::BuildQuery(const TSorgu &s)
{
    ReportQuery q(kDistributionSql);
    if (s.GeriDon != u"T"_s) return q;
    const QString w = u"where"_s;
    // A dealer organisation of 0 is no filter; a vehicle organisation of 0 is one.
    if (s.BayiOrg > 0) q.add(w, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {s.BayiOrg});
    // The chosen value must match, so this also drops orders without a model row: the LEFT JOIN
    // leaves their M.ORG_TIP null. With -1 those orders stay in the counts.
    if (s.AracOrg >= 0) q.add(w, u"M.ORG_TIP = %1"_s, {s.AracOrg});
    q.addEquals(w, u"E.SERVIS_KOD"_s, s.SorguStrA);
    // In this record trh3 and trh4 bound the entry, and trh1 and trh2 bound TAHMINI_TES_TRH.
    // CriteriaText follows the same pairing.
    q.addDateFrom(w, u"E.ARAC_GIRIS_TRH"_s, s.trh3);
    q.addDateTo(w, u"E.ARAC_GIRIS_TRH"_s, s.trh4);
    q.addDateFrom(w, u"E.TAHMINI_TES_TRH"_s, s.trh1);
    q.addDateTo(w, u"E.TAHMINI_TES_TRH"_s, s.trh2);
    return q;
}

// Each part starts with a space, as in " Giriş>=01.03.2024 Giriş<=31.03.2024", and listPrint trims
// the first one. Organisations and dealer are not part of the text.
QString TFormServisMusSay::CriteriaText(const TSorgu &s)
{
    QString t;
    if (IsRealDate(s.trh3)) t += u" Giriş>="_s + shortDate(s.trh3);
    if (IsRealDate(s.trh4)) t += u" Giriş<="_s + shortDate(s.trh4);
    if (IsRealDate(s.trh1)) t += u" Çıkış>="_s + shortDate(s.trh1);
    if (IsRealDate(s.trh2)) t += u" Çıkış<="_s + shortDate(s.trh2);
    return t;
}

// Only builds the window and its connections; no data is read until run().
TFormServisMusSay::TFormServisMusSay(const TSorgu &criteria, QWidget *parent) : QDialog(parent), m_criteria(criteria)
{
    setObjectName(u"FormServisMusSay"_s);
    setWindowTitle(u"İşemri Dağılım Raporu"_s);
    resize(1150, 600);
    Query1 = new Dataset(&DM1().ReportConnection(), this);
    Query1->setReadOnly(true);
    DsQuery1 = new DatasetModel(Query1, this);
    auto *l = new QVBoxLayout(this);
    auto *split = new QSplitter(this);
    cxGrid1DBTableView1 = DatasetGrid(split, "cxGrid1DBTableView1", Query1, false);
    cxGrid1DBTableView1->setFooterVisible(true);
    cxChart = new ChartView(split, u"cxChart"_s);
    split->addWidget(cxGrid1DBTableView1);
    split->addWidget(cxChart);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    l->addWidget(split, 1);
    auto *bottom = new QHBoxLayout;
    btnListe = AddFormButton(this, bottom, "btnListe", u"Liste Dökümü"_s);
    btnExcel = AddFormButton(this, bottom, "btnExcel", u"Excel"_s);
    bottom->addStretch();
    btnKapat = AddFormButton(this, bottom, "btnKapat", u"&Kapat"_s);
    l->addLayout(bottom);
    connect(btnListe, &QPushButton::clicked, this, Guarded([this] { PreviewDocument(listPrint(), this); }));
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] { ExportGrid(u"E"_s, cxGrid1DBTableView1, true); }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
    // Moving to another dealer in the grid redraws the chart for that row.
    Query1->afterScroll = [this](Dataset &) { drawChart(); };
}

// The grid goes first, while Query1 and DsQuery1 still exist. Both were made before the splitter
// that holds the grid, so Qt's own clearing of children would reach them earlier.
TFormServisMusSay::~TFormServisMusSay() { delete cxGrid1DBTableView1; }

// Returns true only when the query gave rows. The bound values are also handed over in
// shownValues, and captions and footers are set once the query is open.
bool TFormServisMusSay::run()
{
    BusyCursor busy;
    const ReportQuery q = BuildQuery(m_criteria);
    q.applyTo(*Query1);
    ReportRunOptions o;
    o.noDataMessage = u"Verilen kriterler dahilinde bilgi yok"_s;
    o.parent = this;
    o.shownValues = q.boundValues();
    if (RunReportQuery(*Query1, o) != RunOutcome::Rows) return false;
    SetFieldCaption(Query1, "BAYI", "Bayi ");
    SetFieldCaption(Query1, "BAYI_ADI", "Bayi Adı");
    for (int i = 0; i < 6; ++i) SetFieldCaption(Query1, kCounts[i], kCountCaptions[i], ",0");
    SetFieldCaption(Query1, "TOPLAM", "Toplam", ",0");
    // Carries the captions and formats just set on the fields over to the grid, so it has to
    // follow them.
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    for (const char *f : kCounts) cxGrid1DBTableView1->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0"_s);
    cxGrid1DBTableView1->setFooterSummary(u"TOPLAM"_s, SummaryKind::Sum, u",0"_s);
    Query1->first();
    // Drawn explicitly, so the first picture does not depend on first() moving the cursor.
    drawChart();
    return true;
}

// Draws one series of six bars in the order of kCounts, leaving TOPLAM out. Without a current row
// the bars are 0 and the title is empty, so no earlier dealer's figures remain.
void TFormServisMusSay::drawChart()
{
    ChartData data;
    data.seriesNames << u"İş Emri"_s;
    // The series must exist before the loop appends to values[0].
    data.values.resize(1);
    for (int i = 0; i < 6; ++i) {
        data.categories << QString::fromUtf8(kCountCaptions[i]);
        data.values[0] << (Query1->hasCurrentRow() ? Query1->value(QString::fromLatin1(kCounts[i])).toDouble() : 0.0);
    }
    // The title first: the chart is built anew with it.
    cxChart->setTitle(Query1->hasCurrentRow() ? Query1->value(u"BAYI_ADI"_s).toString() : QString());
    cxChart->setData(data);
}

PrintDocument TFormServisMusSay::listPrint()
{
    ReportLayout l;
    l.title = u"İşemri Dağılım Raporu"_s;
    l.criteria = CriteriaText(m_criteria).trimmed();
    l.model = DsQuery1;
    l.page.orientation = QPageLayout::Landscape;
    l.grandTotalText = u"Toplam"_s;
    l.fields = {ReportField(u"BAYI"_s, u"Bayi"_s, 20), ReportField(u"BAYI_ADI"_s, u"Bayi Adı"_s, 50)};
    // The printout has room for longer captions than the grid, but their order must still be that
    // of kCounts.
    static const char *const printCaptions[] = {"Mekanik", "P.Bakım", "Kap+Boya", "PDI", "Garanti", "Diğer"};
    for (int i = 0; i < 6; ++i)
        l.fields << ReportField(QString::fromLatin1(kCounts[i]), QString::fromUtf8(printCaptions[i]), 20, SummaryKind::Sum, u",0"_s);
    l.fields << ReportField(u"TOPLAM"_s, u"Toplam"_s, 20, SummaryKind::Sum, u",0"_s);
    return BuildReport(l);
}

// The form lives on the stack, so its grid and dataset end with this call. When run() returns
// false the dialog is not opened.
void ShowWorkOrderDistribution(TSorgu criteria)
{
    TFormServisMusSay form(criteria);
    if (!form.run()) return;
    Ui().execDialog(&form);
}
