/*
 * Replays the log of work-order part lines in one SQL statement and shows the outcome on two tabs,
 * line by line and summed per dealer. Both levels rest on kPaLinesSql: the detail query adds an
 * order to it, the summary query wraps it in a grouping, and addConditions fills the same {where}
 * mark in both, so the two tabs count the same lines. btnListClick runs the detail first and the
 * summary after it, on two datasets of the report connection. The constructor has to know the
 * detail statement's fields before it can lay out the grid, so it describes the statement once
 * with a condition that gives no rows.
 */
#include "reports/part_availability.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/org_dealer_boxes.h"
#include "core/ui/ui_helpers.h"
#include "reports/reports_services.h"
#include "reports/service_visits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// G: the log rows of the part lines the criteria choose (lines still present in ISEAYRIN,
// with work order and dealer; the criteria belong to the line, so they filter before the
// ranking), ranked within the line by time, rows of the same time in the order they arrived
// (LOG_ID), so every line has one first and one last state. T: per line its attributes, the
// first state, the state an hour and a day later (the newest row before then), the last
// state and the first full delivery. The detail lists lines whose first and last state are
// no deletion.
const QString kPaLinesSql = uR"(WITH G AS (
  SELECT G.BAYI_KOD, G.ISEMRI_NO, G.SIRANO, G.STOK_KOD_NO, G.LOG_DATE, G.LOG_STATE, G.MIKTAR,
         COALESCE(G.VERILEN_MIKTAR, 0) AS VERILEN,
         ROW_NUMBER() OVER W AS ARANK,
         COUNT(*) OVER (PARTITION BY G.BAYI_KOD, G.ISEMRI_NO, G.SIRANO, G.STOK_KOD_NO) AS SON_RANK,
         MIN(G.LOG_DATE) OVER (PARTITION BY G.BAYI_KOD, G.ISEMRI_NO, G.SIRANO, G.STOK_KOD_NO) AS ILK_TRH,
         S.SER_ADI2, E.ARAC_GIRIS_TRH, E.KAPANDI, E.ARAC_TIP, E.KM, M.ORG_TIP AS ARAC_ORG, P.STOK_ADI_TR,
         P.ORG_KOD AS YP_ORG, CASE WHEN P.BIRIMI = 'VRL' THEN 'LT' ELSE P.BIRIMI END AS BIRIMI, IA.PAKETTIP, IA.CLAIMNO
    FROM ISEAYRIN IA
    JOIN ISEMRI E ON E.SERVIS_KOD = IA.SERVIS_KOD AND E.IS_EMRI_NO = IA.ISEMRI_NO
    JOIN SERVISLR S ON S.SER_KOD = IA.SERVIS_KOD
    LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
    LEFT JOIN STOK P ON P.STOK_KOD_NO = IA.STOK_KOD_NO
    JOIN LOG_ISEAYRIN G ON G.BAYI_KOD = IA.SERVIS_KOD AND G.ISEMRI_NO = IA.ISEMRI_NO AND G.SIRANO = IA.SIRANO
                       AND G.STOK_KOD_NO = IA.STOK_KOD_NO
   WHERE 1 = 1 {where}
  WINDOW W AS (PARTITION BY G.BAYI_KOD, G.ISEMRI_NO, G.SIRANO, G.STOK_KOD_NO ORDER BY G.LOG_DATE, G.LOG_ID)
), T AS (
  SELECT BAYI_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, MIN(ILK_TRH) AS ILK_TRH,
         MAX(SER_ADI2) AS SER_ADI2, MAX(ARAC_GIRIS_TRH) AS ARAC_GIRIS_TRH, MAX(KAPANDI) AS KAPANDI,
         MAX(ARAC_TIP) AS ARAC_TIP, MAX(KM) AS KM, MAX(ARAC_ORG) AS ARAC_ORG, MAX(STOK_ADI_TR) AS STOK_ADI_TR,
         MAX(YP_ORG) AS YP_ORG, MAX(BIRIMI) AS BIRIMI, MAX(PAKETTIP) AS PAKETTIP, MAX(CLAIMNO) AS CLAIMNO,
         MAX(LOG_STATE) FILTER (WHERE ARANK = 1) AS ILK_STATE,
         MAX(MIKTAR) FILTER (WHERE ARANK = 1) AS ISTENEN_ILK,
         MAX(VERILEN) FILTER (WHERE ARANK = 1) AS VERILEN_ILK,
         (array_agg(CASE WHEN LOG_STATE = 2 THEN -VERILEN ELSE COALESCE(MIKTAR, 0) - VERILEN END ORDER BY ARANK DESC)
            FILTER (WHERE LOG_DATE < ILK_TRH + INTERVAL '1 hour'))[1] AS KALAN_ILKSAAT,
         (array_agg(CASE WHEN LOG_STATE = 2 THEN -VERILEN ELSE COALESCE(MIKTAR, 0) - VERILEN END ORDER BY ARANK DESC)
            FILTER (WHERE LOG_DATE < CAST(ILK_TRH AS date) + 1))[1] AS KALAN_ILKGUN,
         MAX(LOG_DATE) FILTER (WHERE ARANK = SON_RANK) AS SON_TRH,
         MAX(MIKTAR) FILTER (WHERE ARANK = SON_RANK) AS ISTENEN_SON,
         MAX(VERILEN) FILTER (WHERE ARANK = SON_RANK) AS VERILEN_SON,
         MAX(LOG_STATE) FILTER (WHERE ARANK = SON_RANK) AS STATU_SON,
         (array_agg(LOG_DATE ORDER BY ARANK) FILTER (WHERE MIKTAR > 0 AND abs(MIKTAR - VERILEN) < 0.1))[1] AS TESLIM_TRH,
         (array_agg(MIKTAR ORDER BY ARANK) FILTER (WHERE MIKTAR > 0 AND abs(MIKTAR - VERILEN) < 0.1))[1] AS TESLIM_MIK
    FROM G
   GROUP BY BAYI_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO
)
SELECT X.*,
       CASE WHEN X.BIRIMI = 'SET' AND X.KALAN_ILKGUN > 0 THEN 0
            WHEN COALESCE(X.BIRIMI, '') <> 'SET' AND X.KALAN_ILK > 0 THEN 0 ELSE 1 END AS BULUNMA,
       CASE WHEN X.BIRIMI IS NULL OR X.BIRIMI IN ('SET', 'KG', 'L', 'LT') THEN NULL
            WHEN X.KALAN_ILK = 0 AND date_trunc('hour', X.SON_TRH) <= date_trunc('hour', X.ILK_TRH) + INTERVAL '24 hours'
            THEN 1 ELSE 0 END AS BULUNMA_ILK,
       CASE WHEN X.KALAN_ILKSAAT > 0 THEN 0 ELSE 1 END AS BULUNMA_ILKSAAT,
       CASE WHEN X.KALAN_ILKGUN > 0 THEN 0 ELSE 1 END AS BULUNMA_ILKGUN
  FROM (SELECT T.BAYI_KOD, T.SER_ADI2, T.ISEMRI_NO AS IS_EMRI_NO, T.ARAC_GIRIS_TRH, T.KAPANDI, T.ARAC_TIP, T.KM,
               T.ARAC_ORG, T.SIRANO, T.STOK_KOD_NO, T.STOK_ADI_TR, T.YP_ORG, T.ILK_TRH, T.ISTENEN_ILK, T.VERILEN_ILK,
               T.ISTENEN_ILK - T.VERILEN_ILK AS KALAN_ILK, T.KALAN_ILKSAAT, T.KALAN_ILKGUN, T.BIRIMI, T.SON_TRH,
               T.ISTENEN_SON, T.VERILEN_SON, T.TESLIM_TRH, T.TESLIM_MIK,
               CAST(CAST(T.TESLIM_TRH AS date) - CAST(T.ILK_TRH AS date) AS double precision) AS TESLIM_GUN,
               T.STATU_SON, T.PAKETTIP, T.CLAIMNO
          FROM T
         WHERE T.ILK_STATE < 2 AND T.STATU_SON < 2) X)"_s;

// Per dealer over the listed lines; "Bulunma %" is the share of lines rated available at
// once among the lines of counted units, empty when the dealer has none.
const QString kPaSummaryHead = uR"(SELECT D.BAYI_KOD, MAX(D.SER_ADI2) AS SER_ADI2, CAST(COUNT(*) AS integer) AS KALEM,
       SUM(D.ISTENEN_ILK) AS ISTENEN_ILK, SUM(D.VERILEN_ILK) AS VERILEN_ILK, SUM(D.KALAN_ILK) AS KALAN_ILK,
       SUM(D.TESLIM_MIK) AS TESLIM_MIK, SUM(D.ISTENEN_SON) AS ISTENEN_SON, SUM(D.VERILEN_SON) AS VERILEN_SON,
       SUM(COALESCE(D.ISTENEN_SON, 0) - COALESCE(D.VERILEN_SON, 0)) AS KALAN_SON, AVG(D.TESLIM_GUN) AS TESLIM_GUN,
       CAST(COUNT(*) FILTER (WHERE D.BULUNMA_ILK = 1) AS double precision) / NULLIF(COUNT(D.BULUNMA_ILK), 0) AS BULUNMA
  FROM ()"_s;
// kPaSummaryHead ends in an open parenthesis that this text closes, so head, kPaLinesSql and tail
// joined in that order make one statement. The WITH clause then stands inside the derived table D,
// which PostgreSQL allows.
const QString kPaSummaryTail = u") D\n GROUP BY D.BAYI_KOD\n ORDER BY D.BAYI_KOD"_s;

// One grid column: the field name as the statement gives it, its heading and its number or date
// format, null where the entry sets none. A hidden column still takes its place in the order but
// starts out invisible.
struct PaColumn {
    const char *field, *caption, *format;
    bool hidden;
};
// The order here is the order on the grid, and the names must match the aliases of kPaLinesSql.
// Two entries are headed "Bulunma"; the visible one is BULUNMA_ILK. With 4 asked and 4 issued in
// the first log row and the last row 20 hours later it is 1; with only 1 issued at first, 3 remain
// and it is 0; for a line in KG it is null and counts neither way.
const PaColumn kPaDetailColumns[] = {
    {"BAYI_KOD", "Servis Kod", nullptr, false},      {"SER_ADI2", "Servis Adı", nullptr, false},
    {"IS_EMRI_NO", "İş Emri No", nullptr, false},    {"ARAC_GIRIS_TRH", "Araç Giriş Tarih", "dd.MM.yyyy", false},
    {"KAPANDI", "Kapandı", nullptr, false},          {"ARAC_TIP", "Araç Tip", nullptr, false},
    {"KM", "Km", ",0", false},                       {"ARAC_ORG", "Araç Orgnz.", nullptr, false},
    {"SIRANO", "Sıra No", nullptr, false},           {"STOK_KOD_NO", "YP Kod", nullptr, false},
    {"STOK_ADI_TR", "YP Adı", nullptr, false},       {"YP_ORG", "YP.Orgnz.", nullptr, false},
    {"ILK_TRH", "YP.Kayıt Trh", "dd.MM.yyyy hh:mm", false}, {"ISTENEN_ILK", "İlk Talep Mik", ",0.##", false},
    {"VERILEN_ILK", "İlk Teslim Mik", ",0.##", false}, {"KALAN_ILK", "Kalan (İlk An)", ",0.##", false},
    {"KALAN_ILKGUN", "Kalan (İlk Gün) ", ",0.##", false}, {"BIRIMI", "Birim", nullptr, false},
    {"BULUNMA", "Bulunma", "0", true},               {"SON_TRH", "Son Teslim Trh", "dd.MM.yyyy hh:mm", false},
    {"ISTENEN_SON", "Son Talep Mik", ",0.##", false}, {"VERILEN_SON", "Son Teslim Mik", ",0.##", false},
    {"TESLIM_TRH", "Teslim Trh", "dd.MM.yyyy hh:mm", true}, {"TESLIM_MIK", "Teslim Mik", ",0.##", true},
    {"TESLIM_GUN", "Teslim Gün", ",0.00", false},    {"STATU_SON", "Son Durum", nullptr, false},
    {"BULUNMA_ILK", "Bulunma", "0", false},          {"BULUNMA_ILKSAAT", "Bulunma (İlk Saat)", "0", false},
    {"BULUNMA_ILKGUN", "Bulunma (İlk Gün)", "0", false},
};
// BULUNMA is here the dealer's ratio, not the detail field of that name. Of 10 lines, 2 of them in
// KG and 6 of the other 8 rated 1, it gives 6 / 8 = 0.75. TESLIM_GUN averages only lines that
// reached a full delivery, since AVG skips the null of the others.
const PaColumn kPaSummaryColumns[] = {
    {"BAYI_KOD", "Servis Kod", nullptr, false},      {"SER_ADI2", "Servis Adı", nullptr, false},
    {"ISTENEN_ILK", "İlk Talep Mik", ",0.##", false}, {"VERILEN_ILK", "İlk. Teslim Mik", ",0.##", false},
    {"ISTENEN_SON", "Son Talep Mik", ",0.##", false}, {"VERILEN_SON", "Son Teslim Mik", ",0.##", false},
    {"KALAN_SON", "Son Kalan", ",0.##", false},      {"TESLIM_MIK", "Teslim Mik", ",0.##", true},
    {"TESLIM_GUN", "Teslim Gün Ort.", ",0.00", false}, {"BULUNMA", "Bulunma %", ",0.00", false},
};

// Lays out a grid from a column table. N is deduced from the array itself, so a plain pointer to
// the columns does not fit. The dataset must already know its fields, either described or opened,
// because the captions go to the fields first and from there to the grid.
template <size_t N> void paApplyColumns(Dataset *q, GridView *g, const PaColumn (&columns)[N])
{
    QStringList order;
    for (const PaColumn &c : columns) {
        SetFieldCaption(q, c.field, c.caption, c.format);
        order << QString::fromLatin1(c.field);
    }
    ApplyFieldCaptions(g, q);
    g->showOnly(order);
    // Hidden columns are also in the list given to showOnly, so they are switched off after that
    // call and not before it.
    for (const PaColumn &c : columns)
        if (c.hidden) g->setColumnVisible(QString::fromLatin1(c.field), false);
}

}   // namespace

// The text still holds the {where} mark, which the caller has to fill before it can run. The order
// is added here and not in kPaLinesSql because the summary groups the lines and sorts by dealer
// itself.
QString PartAvailabilityDetailSql() { return kPaLinesSql + u"\n ORDER BY X.BAYI_KOD, X.IS_EMRI_NO, X.SIRANO"_s; }

TFormRaporSerBul::TFormRaporSerBul(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FormRaporSerBul"_s);
    setWindowTitle(u"Servis Parça Bulunabilirlik Raporu"_s);
    resize(1250, 680);
    // Names for the log states shown in the STATU_SON column. The statement keeps only lines whose
    // last state is below 2, so the text for 2 does not come up in that column.
    ValueLists::instance().put(u"cxLogDurum"_s,
                               ValueLists::pairs({{0, u"Yeni Kayıt"_s}, {1, u"Değiştime"_s}, {2, u"Silme"_s}}));
    Query1->setConnection(&DM1().ReportConnection());
    QWidget *p = pnlCriteria;
    auto *g = new QGridLayout;
    criteriaLayout()->addLayout(g);
    deGiris1 = OptionalDateBox(p, "deGiris1");
    deGiris2 = OptionalDateBox(p, "deGiris2");
    bayi = new OrgDealerBoxes(p, "cbBayiOrg", "lcBayi");
    cbYpOrg = OrganisationCombo(p, "cbYpOrg");
    chkTeknikBulten = new QCheckBox(u"Teknik Bülten Dahil"_s, p);
    chkTeknikBulten->setObjectName(u"chkTeknikBulten"_s);
    g->addWidget(new QLabel(u"Araç Giriş Tarihi"_s, p), 0, 0);
    g->addWidget(deGiris1, 0, 1);
    g->addWidget(deGiris2, 0, 2);
    g->addWidget(new QLabel(u"Bayi Organizasyon"_s, p), 0, 3);
    g->addWidget(bayi->org, 0, 4);
    g->addWidget(new QLabel(u"Bayi"_s, p), 0, 5);
    g->addWidget(bayi->dealer, 0, 6);
    g->addWidget(new QLabel(u"YP. Organizasyon"_s, p), 1, 3);
    g->addWidget(cbYpOrg, 1, 4);
    g->addWidget(chkTeknikBulten, 1, 6);
    // A user bound to one organisation gets it preset and locked here, so the part organisation
    // then takes part in each listing.
    ApplyUserOrgType(cbYpOrg);

    QueryOzet = new Dataset(&DM1().ReportConnection(), this);
    QueryOzet->setReadOnly(true);
    m_ozetModel = new DatasetModel(QueryOzet, this);
    m_ozetModel->setShowHiddenFields(true);
    // This cast is not checked at run time. It holds as long as the base form lays itself out in a
    // QVBoxLayout.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    pcSeviye = new QTabWidget(this);
    pcSeviye->setObjectName(u"pcSeviye"_s);
    // The tab widget takes the detail grid's place in the form. This has to come before addTab,
    // which gives the grid a new parent and takes it out of the layout, so that there would be
    // nothing left to replace.
    outer->replaceWidget(cxGrid1DBTableView1, pcSeviye);
    pcSeviye->addTab(cxGrid1DBTableView1, u"Detaylı Liste"_s);
    cxGrid1DBTableView2 = new GridView(pcSeviye, u"cxGrid1DBTableView2"_s);
    cxGrid1DBTableView2->setModel(m_ozetModel);
    cxGrid1DBTableView2->setFooterVisible(true);
    pcSeviye->addTab(cxGrid1DBTableView2, u"Bayi Özeti"_s);
    // Tab 0 is the detail and tab 1 the summary; the print and export handlers below test for
    // these positions, so a tab put in front of them would shift their choice.
    pcSeviye->setCurrentIndex(0);

    // Print and export follow the level on show.
    QObject::disconnect(btnPreview, nullptr, this, nullptr);
    // The base form's own handler is disconnected first, or one click would preview twice. The
    // disconnect drops all links from the button to this form, so it must come before the new
    // connection. The tab is read at the click, not when the handler is set up.
    connect(btnPreview, &QPushButton::clicked, this, Guarded([this] {
                GridPrintOptions o = printOptions();
                PreviewGrid(pcSeviye->currentIndex() == 1 ? cxGrid1DBTableView2 : cxGrid1DBTableView1, o);
            }));
    QObject::disconnect(btnExport, nullptr, this, nullptr);
    connect(btnExport, &QPushButton::clicked, this, Guarded([this] {
                ExportGrid(u"E"_s, pcSeviye->currentIndex() == 1 ? cxGrid1DBTableView2 : cxGrid1DBTableView1, true);
            }));
    // Only the detail grid is wrapped in KeepGridLayout, under the form's object name. The summary
    // grid gets its columns anew from btnListClick on each run.
    connect(btnList, &QPushButton::clicked, this,
            Guarded([this] { KeepGridLayout(objectName(), cxGrid1DBTableView1, [this] { btnListClick(); }); }));
    // The detail grid's columns are laid out once, from the statement's fields, before the
    // saved layout is restored: "Listele" reopens the rows and leaves the columns as the user
    // arranged them.
    Query1->setSql(PartAvailabilityDetailSql().replace(u"{where}"_s, u" AND FALSE"_s));
    // With the mark replaced, the condition reads WHERE 1 = 1 AND FALSE: the statement keeps its
    // full set of columns but can return no row.
    Query1->describeFields();
    paApplyColumns(Query1, cxGrid1DBTableView1, kPaDetailColumns);
    if (Field *f = Query1->findField(u"STATU_SON"_s)) f->setValueList(u"cxLogDurum"_s);
    cxGrid1DBTableView1->setColumnValueList(u"STATU_SON"_s, u"cxLogDurum"_s);
    cxGrid1DBTableView1->setFooterSummary(u"STOK_ADI_TR"_s, SummaryKind::Count, u",0"_s);
    cxGrid1DBTableView1->setFooterSummary(u"BULUNMA"_s, SummaryKind::Sum, u",0"_s);
    // The rating is 1, 0 or null, so its sum is the number of lines available at once. The count
    // under the part name next to it gives the number of lines listed.
    cxGrid1DBTableView1->setFooterSummary(u"BULUNMA_ILK"_s, SummaryKind::Sum, u"0"_s);
    FormCreate();
}

// The summary grid goes before its model. Left to the form's own clean-up, the model, an earlier
// child of the form, could be destroyed while the grid still shows it.
TFormRaporSerBul::~TFormRaporSerBul() { delete cxGrid1DBTableView2; }

// QueryOzet belongs to this class, so its rows are released here before the base class ends the
// dialog.
void TFormRaporSerBul::done(int r)
{
    QueryOzet->close();
    TFormRaporStandart::done(r);
}

// Fills the {where} mark for either query. The conditions land inside G of kPaLinesSql, so they
// can use only the aliases joined there: IA, E, S, M, P and G.
void TFormRaporSerBul::addConditions(ReportQuery &q) const
{
    const QString w = u"where"_s;
    const int dealerOrg = bayi->organisation();
    // Organisations are bits: a dealer with 3 is found under 1 and under 2, since 3 & 1 = 1 and 3
    // & 2 = 2. A dealer without one counts as 0 and drops out once an organisation is chosen.
    if (dealerOrg > 0) q.add(w, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {dealerOrg});
    q.addEquals(w, u"IA.SERVIS_KOD"_s, bayi->dealerCode());
    const int partOrg = OrganisationValue(cbYpOrg);
    // STOK is joined from the left, so a line whose part code is not in it has no organisation. It
    // is listed while the box is empty and left out as soon as an organisation is chosen.
    if (partOrg > 0) q.add(w, u"(COALESCE(P.ORG_KOD, 0) & %1) > 0"_s, {partOrg});
    // A date not later than kNoDate stands for an empty box and becomes a null QDateTime; other
    // dates become midnight at the start of that day.
    const auto day = [](const QDateEdit *d) { return d->date() > kNoDate ? QDateTime(d->date(), QTime(0, 0)) : QDateTime(); };
    q.addDateFrom(w, u"E.ARAC_GIRIS_TRH"_s, day(deGiris1));
    q.addDateTo(w, u"E.ARAC_GIRIS_TRH"_s, day(deGiris2));
    // This text carries its own AND, unlike the conditions given to add. COALESCE keeps the lines
    // without a PAKETTIP: a null compared with 'T' is not true, and they would be lost.
    if (!chkTeknikBulten->isChecked()) q.addText(w, u" AND COALESCE(IA.PAKETTIP, '') <> 'T'"_s);
}

ReportQuery TFormRaporSerBul::detailQuery() const
{
    ReportQuery q(PartAvailabilityDetailSql());
    addConditions(q);
    return q;
}

ReportQuery TFormRaporSerBul::summaryQuery() const
{
    ReportQuery q(kPaSummaryHead + kPaLinesSql + kPaSummaryTail);
    addConditions(q);
    return q;
}

void TFormRaporSerBul::btnListClick()
{
    // The old summary is closed first, so that after a cancelled detail run the second tab does
    // not show dealer totals from earlier criteria.
    QueryOzet->close();
    if (RunReportList(this, detailQuery()) == RunOutcome::Cancelled) return;
    const ReportQuery s = summaryQuery();
    s.applyTo(*QueryOzet);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = s.boundValues();
    RunReportQuery(*QueryOzet, o);
    // The summary's fields are known only once it has run, so its columns are laid out here and
    // not in the constructor. As a result, changes a user made to this grid's columns are reset by
    // the next listing.
    paApplyColumns(QueryOzet, cxGrid1DBTableView2, kPaSummaryColumns);
}

void ShowPartAvailabilityReport()
{
    // The window is not modal, so this function returns while it is still open. Deletion on close
    // is what frees it, as no pointer is kept.
    auto *f = new TFormRaporSerBul;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
}
