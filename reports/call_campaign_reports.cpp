/*
 * Serves two campaign reports with one window class; a flag given at construction picks the
 * statement, the captions and the footers. buildQuery binds the chosen campaign and the
 * installation settings. The constructor applies that query just to learn the columns, while
 * list() runs it and names the band after the campaign. ccShow finds an open window by its object
 * name, so the names there and in the constructor must stay the same.
 */
#include "reports/call_campaign_reports.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/masterdata/admin_common.h"
#include "reports/parts_report_kit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The conditions on T belong in the join: in a WHERE they would drop the weeks without calls,
// which now stay with empty cells because NULLIF hides their zeros. The upper limit is the day
// after enddate, exclusive, so a call at 18:30 on the last day counts. TOPLAM also counts calls
// whose SER_1 is outside 1 to 5 and can exceed the sum of the outcomes. A null campaign matches no
// call.
const QString kCcWeeklySql = uR"(SELECT W.wn, W.begdate, W.enddate,
       NULLIF(COUNT(T.RAP_NO), 0) AS TOPLAM,
       NULLIF(COUNT(T.RAP_NO) FILTER (WHERE T.SER_1 = 1), 0) AS WRONG_NO,
       NULLIF(COUNT(T.RAP_NO) FILTER (WHERE T.SER_1 = 2), 0) AS NO_ANSWER,
       NULLIF(COUNT(T.RAP_NO) FILTER (WHERE T.SER_1 = 3), 0) AS REJECTED,
       NULLIF(COUNT(T.RAP_NO) FILTER (WHERE T.SER_1 = 4), 0) AS CONSIDERED,
       NULLIF(COUNT(T.RAP_NO) FILTER (WHERE T.SER_1 = 5), 0) AS APPOINTMENT
  FROM FN_WEEKS(CAST({year} AS integer), CAST({first} AS integer), CAST({count} AS integer)) W
  LEFT JOIN SRTELRAP T ON T.ANKET_ID = CAST({survey} AS integer)
       AND T.ARAMA_TRH >= W.begdate AND T.ARAMA_TRH < W.enddate + INTERVAL '1 day'
       AND T.MER_PM_ID IN (SELECT P.PM_ID FROM PMSERVIS P WHERE P.KAMP_KOD = CAST({campaign} AS varchar))
 GROUP BY W.wn, W.begdate, W.enddate
 ORDER BY W.begdate)"_s;

// Takes part lines of the campaign's code with GARANTI_TIP M or K; the left join keeps a sale
// whose customer record is not found. WEEK is the ISO week, so 31 December 2012 is shown as week
// 1. Sorting by date and not by week keeps such a day after week 52.
const QString kCcSalesSql = uR"(SELECT EXTRACT(WEEK FROM F.TARIH)::integer AS WEEK_NO, F.TARIH, C.FIRMA_ADI, D.MIKTAR, D.GER_TUT
  FROM SERFAT F
  JOIN SERFATDT D ON D.BAYI_KOD = F.BAYI_KOD AND D.SATIS_NO = F.SATIS_NO AND D.FYILI = F.FYILI
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = F.BAYI_KOD AND C.CARI_KOD = F.CARI_KOD
 WHERE D.PARCA_ISCILIK = 'P' AND D.PI_KOD = CAST({campaign} AS varchar) AND D.GARANTI_TIP IN ('M', 'K')
   AND F.TARIH >= CAST({from} AS timestamp)
 ORDER BY F.TARIH)"_s;

// The default travels as text and the answer is parsed, so a setting such as "abc" or an empty one
// also ends in def.
int ccSetting(const char *key, int def)
{
    bool ok = false;
    const int v = PartsReportSetting(QString::fromLatin1(key), QString::number(def)).toInt(&ok);
    return ok ? v : def;
}

}   // namespace

TFormCallReport::TFormCallReport(bool sales, QWidget *parent) : TFormRaporStandart(parent), m_sales(sales)
{
    setObjectName(sales ? u"FormCallReportSales"_s : u"FormCallReport"_s);
    setWindowTitle(sales ? u"Telesatış Raporu"_s : u"Call Activity Weekly Report"_s);
    // Closing deletes the window, which is why ccShow looks it up each time and holds no pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 640);
    criteriaLayout()->addWidget(new QLabel(u"Kampanya Set"_s, this));
    lcKampanya = new QComboBox(this);
    lcKampanya->setObjectName(u"lcKampanya"_s);
    lcKampanya->setMinimumWidth(200);
    // Entry 0 is blank and means no campaign; buildQuery and list() both test for an index above
    // 0.
    lcKampanya->addItem(QString());
    Dataset c;
    c.setSql(u"SELECT DISTINCT KAMP_KOD FROM PMSERVIS WHERE ANKET_ID IS NOT NULL AND COALESCE(KAMP_KOD, '') <> '' "
             "ORDER BY KAMP_KOD"_s);
    c.open();
    for (int r = 0; r < c.recordCount(); ++r) lcKampanya->addItem(c.rowValue(r, 0).toString(), c.rowValue(r, 0));
    criteriaLayout()->addWidget(lcKampanya);
    criteriaLayout()->addStretch();
    cxGrid1DBTableView1->setViewKind(GridViewKind::Banded);
    connect(btnList, &QPushButton::clicked, this,
            Guarded([this] { KeepGridLayout(objectName(), cxGrid1DBTableView1, [this] { list(); }); }));
    // The columns come from the statement's description, captioned, before the saved layout
    // is restored over them.
    buildQuery().applyTo(*Query1);
    // Gives the columns without listing any rows, so the window opens with a captioned, empty
    // grid.
    Query1->describeFields();
    captionFields(QString());
    FormCreate();
}

ReportQuery TFormCallReport::buildQuery() const
{
    // Without a choice a null string is bound, not left out. Comparing with null is never true in
    // SQL, so the sales report has no rows and the weekly one has empty counts.
    const QVariant campaign = lcKampanya->currentIndex() > 0 ? lcKampanya->currentData() : QVariant(QMetaType(QMetaType::QString));
    if (m_sales) {
        ReportQuery q(kCcSalesSql);
        q.setValue(u"campaign"_s, campaign);
        // A setting that is not an ISO date gives an invalid QDate and falls back to the same day
        // as the default text.
        const QDate from = QDate::fromString(PartsReportSetting(u"TelesalesFrom"_s, u"2012-11-20"_s), Qt::ISODate);
        q.setValue(u"from"_s, QDateTime(from.isValid() ? from : QDate(2012, 11, 20), QTime(0, 0)));
        return q;
    }
    ReportQuery q(kCcWeeklySql);
    q.setValue(u"year"_s, ccSetting("CallWeeksYear", 2012));
    // With the defaults the report asks for 60 weeks from week 47 of 2012, so it runs on past the
    // end of that year.
    q.setValue(u"first"_s, ccSetting("CallWeeksFirst", 47));
    q.setValue(u"count"_s, ccSetting("CallWeeksCount", 60));
    q.setValue(u"survey"_s, ccSetting("CallSurveyId", 10));
    q.setValue(u"campaign"_s, campaign);
    return q;
}

void TFormCallReport::list()
{
    Query1->close();
    const ReportQuery q = buildQuery();
    q.applyTo(*Query1);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = q.boundValues();
    RunReportQuery(*Query1, o);
    // Captioned after the run, so that the band names the campaign these rows were read for.
    captionFields(lcKampanya->currentIndex() > 0 ? lcKampanya->currentData().toString() : QString());
}

void TFormCallReport::captionFields(const QString &campaign)
{
    GridView *g = cxGrid1DBTableView1;
    if (m_sales) {
        DefineFields(Query1, {{.name = "WEEK_NO", .caption = "Week"},
                              {.name = "TARIH", .caption = "Date"},
                              {.name = "FIRMA_ADI", .caption = "Customer"},
                              {.name = "MIKTAR", .caption = "Qty", .format = ",0.##"},
                              {.name = "GER_TUT", .caption = "Revenue", .format = ",0.00"}});
        ApplyFieldCaptions(g, Query1);
        // One band holds all columns. setBands runs at each listing because its title carries the
        // campaign, which is empty before the first one.
        g->setBands({{u"Revenue From Telesales "_s + campaign, g->fieldNames()}});
        g->setFooterSummary(u"MIKTAR"_s, SummaryKind::Sum, u",0.##"_s);
        g->setFooterSummary(u"GER_TUT"_s, SummaryKind::Sum, u",0.00"_s);
        return;
    }
    DefineFields(Query1, {{.name = "WN", .caption = "Week"},
                          {.name = "BEGDATE", .caption = "Begin"},
                          {.name = "ENDDATE", .caption = "End"},
                          {.name = "TOPLAM", .caption = "Actual Total Call"},
                          {.name = "WRONG_NO", .caption = "Wrong No"},
                          {.name = "NO_ANSWER", .caption = "No Answer"},
                          {.name = "REJECTED", .caption = "Rejected"},
                          {.name = "CONSIDERED", .caption = "Considered"},
                          {.name = "APPOINTMENT", .caption = "Appointment confirmed"}});
    ApplyFieldCaptions(g, Query1);
    g->setBands({{u"Campanign "_s + campaign, g->fieldNames()}});
    for (const char *f : {"TOPLAM", "WRONG_NO", "NO_ANSWER", "REJECTED", "CONSIDERED", "APPOINTMENT"})
        g->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum);
}

namespace {
// Creates the window only if none with this name is open; otherwise the open one comes to the
// front with its rows and its chosen campaign.
void ccShow(bool sales)
{
    const QString name = sales ? u"FormCallReportSales"_s : u"FormCallReport"_s;
    QWidget *w = FindTopLevel(name);
    if (!w) w = new TFormCallReport(sales);
    BringToFront(w);
}
}   // namespace

void ShowCallActivityReport() { ccShow(false); }
void ShowTelesalesReport() { ccShow(true); }
