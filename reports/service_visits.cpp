/*
 * Three report dialogs over sales, work orders and visit statistics: sold vehicles that did not
 * come to service, visits per chassis and dealer, and vehicle entries by model. The constructors
 * build the criteria boxes, fill the dealer list and connect btnList to btnListClick. From there
 * buildQuery turns the boxes into conditions for the {where} and {visit} places of the SQL
 * constants, RunReportList takes that query, and captions and summaries are then set on Query1 and
 * the grid. The frequency dialog also counts the rows held in Query1 for a chart. The Show
 * routines at the end open the dialogs, and none of them reads its criteria record.
 */
#include "reports/service_visits.h"

#include "core/app/application.h"
#include "core/chart/chart_helper.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/reports_services.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The sales that count, their model, dealer, customer and the vehicle's latest work order
// (the greatest dealer, entry and kilometres among those of its latest entry date). A sale is
// listed while its chassis has no counted visit: a work order other than a pre-delivery
// inspection that entered at least 3 days after the invoice date, at the selling dealer unless
// "Hiçbir Bayiye Gelmeyen" is chosen. Sales of the last 30 days are not listed: they had no
// time to come yet.
const QString kNotComeSql = uR"(SELECT B.BAYI, S.SER_ADI2, B.YIL, B.SATIS_NO, B.CARIKOD, C.FIRMA_ADI, C.TEL1, C.TEL2,
       C.TEL3 AS GSM, B.FATARIH, B.FATIRSNO, B.AL_FAT_NO, B.AL_FAT_TRH, B.SASE_NO, B.MOTOR_NO, B.MODEL_KOD,
       M.ARC_MODEL_ADI, B.OTPA, L.SERVIS_KOD AS SON_SERVIS, L.ARAC_GIRIS_TRH AS SON_SERVIS_TRH, L.KM AS SON_SERVIS_KM
  FROM BASATIS B
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = B.MODEL_KOD
  LEFT JOIN SERVISLR S ON S.SER_KOD = B.BAYI
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = B.BAYI AND C.CARI_KOD = B.CARIKOD
  LEFT JOIN LATERAL (SELECT E.SERVIS_KOD, E.ARAC_GIRIS_TRH, E.KM FROM ISEMRI E WHERE E.SASI_NO = B.SASE_NO
                      ORDER BY E.ARAC_GIRIS_TRH DESC NULLS LAST, E.SERVIS_KOD DESC, E.KM DESC NULLS LAST LIMIT 1) L ON TRUE
 WHERE (B.BBS IS NULL OR B.BBS = 'K') AND B.TERSKAYIT IS NULL
   AND B.FATARIH < CAST(clock_timestamp() AS date) - 30
   AND NOT EXISTS (SELECT 1 FROM ISEMRI W
                    WHERE W.SASI_NO = B.SASE_NO AND COALESCE(W.IE_TIP, '') <> 'P'
                      AND W.ARAC_GIRIS_TRH >= CAST(B.FATARIH AS date) + 3
                      {visit})
   {where}
 ORDER BY B.BAYI, B.FATARIH)"_s;

// Per chassis and visited dealer, with the vehicle's selling dealer and first service.
const QString kFrequencySql = uR"(SELECT F.SASI_NO, F.SERVIS_KOD, S.SER_ADI2, AR.MUS_BAYI_KOD AS SATAN_BAYI, I.ILKSERVIS,
       M.MODEL AS ANA_MODEL, AR.ARC_MODEL_KODU, F.ILKGELIS, F.ILKKM, F.SONGELIS, F.SONKM, F.GIRIS_ADET,
       CASE WHEN F.SERVIS_KOD = I.ILKSERVIS THEN F.GIRIS_ADET END AS ILK_SERVIS_GIRIS
  FROM VW_ILKSERVIS I
  JOIN VW_SERVISFREKANS F ON F.SASI_NO = I.SASI_NO
  LEFT JOIN ARAC AR ON AR.SASE_NO = F.SASI_NO
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = AR.ARC_MODEL_KODU
  LEFT JOIN SERVISLR S ON S.SER_KOD = F.SERVIS_KOD
 WHERE COALESCE(btrim(F.SASI_NO), '') <> '' {where}
 ORDER BY F.SASI_NO, F.SERVIS_KOD)"_s;

// An entry is one dealer, day, chassis and model code, however many work orders were opened.
const QString kEntriesSql = uR"(SELECT X.SERVIS_KOD AS BAYI_KOD, S.SER_ADI2 AS BAYI_ADI, X.ANA_MODEL,
       CAST(COUNT(*) AS integer) AS GIRIS_ADET
  FROM (SELECT DISTINCT E.SERVIS_KOD, CAST(E.ARAC_GIRIS_TRH AS date) AS GIRIS, E.SASI_NO, E.ARAC_TIP,
               COALESCE(M.MODEL, 'Diger') AS ANA_MODEL
          FROM ISEMRI E
          LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
          LEFT JOIN SERVISLR SE ON SE.SER_KOD = E.SERVIS_KOD
         WHERE 1 = 1 {where}) X
  LEFT JOIN SERVISLR S ON S.SER_KOD = X.SERVIS_KOD
 GROUP BY X.SERVIS_KOD, S.SER_ADI2, X.ANA_MODEL
 ORDER BY X.SERVIS_KOD, X.ANA_MODEL)"_s;

// The work-order types of the entries report, by the radio group's index.
const char *const kEntryTypes[] = {"", "B", "A", "E", "H", "P", "Y", "K", "M"};
// Runs parallel to kEntryTypes: the index chosen in cbIeTip picks the code, so "Hasar" at index 4
// filters on "H". A type added, removed or moved in one array needs the same change in the other.
// Index 0 is the choice without a filter.
const char *const kEntryTypeCaptions[] = {"Tümü", "P.Bakım", "Arıza", "P.Bakım/Arıza", "Hasar",
                                          "PDI", "Yol Yardımı", "Kontrol", "Kampanya"};

QDateEdit *dateBox(QWidget *parent, const char *name) { return OptionalDateBox(parent, name); }

// Turns a criteria box into a query bound. A date after kNoDate becomes midnight of that day;
// kNoDate itself, which stands for an empty box, becomes an invalid QDateTime.
QDateTime dateOf(const QDateEdit *d)
{
    return d->date() > kNoDate ? QDateTime(d->date(), QTime(0, 0)) : QDateTime();
}

// Creates the box without entries. fillDealers has to run before the user sees it, and it also
// supplies the blank first line that dealerOf relies on.
QComboBox *dealerCombo(QWidget *parent, const char *name)
{
    auto *cb = new QComboBox(parent);
    cb->setObjectName(QString::fromLatin1(name));
    cb->setMinimumWidth(180);
    return cb;
}

// The dealers (code and name), of the organisation when one is chosen (bit mask).
void fillDealers(QComboBox *cb, int organisation)
{
    // Read before clear(), which would lose it. The blank line carries no data, so keep is invalid
    // when no dealer was chosen and also on the first fill.
    const QVariant keep = cb->currentData();
    // Clearing and refilling change the current index several times; with signals blocked, code
    // connected to this box does not react to those passing states.
    const QSignalBlocker block(cb);
    cb->clear();
    // Index 0 is the blank line meaning no particular dealer; dealerOf and the fallback at the end
    // of this function both count on it being first.
    cb->addItem(QString());
    Dataset d;
    // An organisation of 0 or below lists all dealers. Otherwise the bits must overlap: 1 finds
    // dealers with ORG_TIP 1 or 3 but not 2. A null ORG_TIP counts as 0, so such a dealer appears
    // only in the unrestricted list.
    d.setSql(u"SELECT SER_KOD, SER_ADI2 FROM SERVISLR WHERE :ORG <= 0 OR (COALESCE(ORG_TIP, 0) & :ORG) > 0 ORDER BY SER_ADI2"_s);
    d.setParam(u"ORG"_s, organisation);
    d.open();
    for (int r = 0; r < d.recordCount(); ++r)
        cb->addItem(d.rowValue(r, 0).toString() + u" - "_s + d.rowValue(r, 1).toString(), d.rowValue(r, 0));
    // The earlier choice survives a refill if that dealer is still in the list; if the new
    // organisation excludes it, findData gives -1 and the box falls back to the blank line.
    const int i = keep.isValid() ? cb->findData(keep) : -1;
    cb->setCurrentIndex(i < 0 ? 0 : i);
}

// Returns the code alone, not the "code - name" text shown. The blank line (index 0) and a box
// without a selection (index -1) both give an empty string.
QString dealerOf(const QComboBox *cb) { return cb->currentIndex() > 0 ? cb->currentData().toString() : QString(); }

void labelled(QHBoxLayout *l, QWidget *parent, const QString &caption, QWidget *w)
{
    l->addWidget(new QLabel(caption, parent));
    l->addWidget(w);
}

// Button ids equal the positions in captions, and the buildQuery methods compare checkedId() with
// them, so reordering the captions changes the meaning of the choice. Object names follow the same
// numbers, such as rbGelmeyen0 and rbGelmeyen1. The list must not be empty, because button 0 is
// checked without a test.
QButtonGroup *radios(QWidget *parent, QHBoxLayout *l, const char *prefix, const QStringList &captions)
{
    auto *g = new QButtonGroup(parent);
    for (int i = 0; i < captions.size(); ++i) {
        auto *r = new QRadioButton(captions[i], parent);
        r->setObjectName(QString::fromLatin1(prefix) + QString::number(i));
        g->addButton(r, i);
        l->addWidget(r);
    }
    // The group is exclusive, so once one button is checked the user cannot leave it without a
    // choice, and checkedId() does not return -1.
    g->button(0)->setChecked(true);
    return g;
}

}   // namespace

// The item data holds the organisation value: -1 for the blank line, 0 for "-", then 1 and 2. The
// blank line and "-" are different choices, which matters where a caller tests for >= 0 rather
// than > 0. Read the result through OrganisationValue.
QComboBox *OrganisationCombo(QWidget *parent, const char *name)
{
    auto *cb = new QComboBox(parent);
    cb->setObjectName(QString::fromLatin1(name));
    cb->addItem(QString(), -1);
    cb->addItem(u"-"_s, 0);
    cb->addItem(u"Otomotiv"_s, 1);
    cb->addItem(u"Otobüs"_s, 2);
    return cb;
}

// Gives -1 for the blank line and also when nothing is selected, where currentData().toInt() would
// give 0 and be taken for "-".
int OrganisationValue(const QComboBox *combo) { return combo->currentIndex() <= 0 ? -1 : combo->currentData().toInt(); }

// --- sold vehicles not come to service ------------------------------------------------------

TFormSerHrGelmeyen::TFormSerHrGelmeyen(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FormSerHrGelmeyen"_s);
    setWindowTitle(u"Herhangi Bir Servise Gelmeyen Araçlar Raporu"_s);
    resize(1200, 650);
    // The title is read back through windowTitle(), so this call has to follow setWindowTitle.
    StandardReportButtons(this, windowTitle());
    auto *c = criteriaLayout();
    deServis1 = dateBox(pnlCriteria, "deServis1");
    deServis2 = dateBox(pnlCriteria, "deServis2");
    deSatis1 = dateBox(pnlCriteria, "deSatis1");
    deSatis2 = dateBox(pnlCriteria, "deSatis2");
    cbBayiOrg = OrganisationCombo(pnlCriteria, "cbBayiOrg");
    cbAracOrg = OrganisationCombo(pnlCriteria, "cbAracOrg");
    lcBayi = dealerCombo(pnlCriteria, "lcBayi");
    labelled(c, pnlCriteria, u"Servis Tarih"_s, deServis1);
    // The upper bound gets no label of its own; the caption before the first box covers the pair.
    c->addWidget(deServis2);
    labelled(c, pnlCriteria, u"Satış Trh"_s, deSatis1);
    c->addWidget(deSatis2);
    labelled(c, pnlCriteria, u"Bayi Org."_s, cbBayiOrg);
    labelled(c, pnlCriteria, u"Araç Org."_s, cbAracOrg);
    labelled(c, pnlCriteria, u"Bayi"_s, lcBayi);
    rgGelmeyen = radios(pnlCriteria, c, "rbGelmeyen", {u"Satan Bayiye Gelmeyen"_s, u"Hiçbir Bayiye Gelmeyen"_s});
    ApplyUserOrgType(cbBayiOrg);
    ApplyUserOrgType(cbAracOrg);
    // The first fill is made by hand, after ApplyUserOrgType has dealt with the organisation box
    // and before the signal below is connected. Later changes of the organisation refill the list
    // through that signal.
    fillDealers(lcBayi, OrganisationValue(cbBayiOrg));
    connect(cbBayiOrg, &QComboBox::currentIndexChanged, this,
            Guarded([this] { fillDealers(lcBayi, OrganisationValue(cbBayiOrg)); }));
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
}

// The two places in the SQL work in opposite directions. {visit} lies inside NOT EXISTS, so a
// condition there makes fewer visits count and can only lengthen the list; {where} restricts the
// sales themselves and shortens it.
ReportQuery TFormSerHrGelmeyen::buildQuery() const
{
    ReportQuery q(kNotComeSql);
    // The choice's index switches the selling-dealer condition off.
    q.add(u"visit"_s, u"(%1 = 1 OR W.SERVIS_KOD = B.BAYI)"_s, {rgGelmeyen->checkedId() == 1 ? 1 : 0});
    // The service dates limit which visits count, not which sales are shown. Take a sale invoiced
    // on 10 May whose one visit was on 20 May: with a lower bound of 1 June that visit no longer
    // counts, and the sale is listed once it is more than 30 days old.
    q.addDateFrom(u"visit"_s, u"W.ARAC_GIRIS_TRH"_s, dateOf(deServis1));
    q.addDateTo(u"visit"_s, u"W.ARAC_GIRIS_TRH"_s, dateOf(deServis2));
    q.addDateFrom(u"where"_s, u"B.FATARIH"_s, dateOf(deSatis1));
    q.addDateTo(u"where"_s, u"B.FATARIH"_s, dateOf(deSatis2));
    const int dealerOrg = OrganisationValue(cbBayiOrg);
    // A bit test, so a dealer with ORG_TIP 3 passes for 1 and for 2. The choice "-" (0) adds no
    // condition here, since a mask of 0 would match no dealer; fillDealers likewise lists all
    // dealers for it.
    if (dealerOrg > 0) q.add(u"where"_s, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {dealerOrg});
    const int vehicleOrg = OrganisationValue(cbAracOrg);
    // Compared by equality, unlike the dealer's mask, and 0 is a real value here: "-" asks for
    // models whose ORG_TIP is 0. MODEL is joined with LEFT JOIN, so any choice other than blank
    // also drops sales whose model code is not found there.
    if (vehicleOrg >= 0) q.add(u"where"_s, u"M.ORG_TIP = %1"_s, {vehicleOrg});
    q.addEquals(u"where"_s, u"B.BAYI"_s, dealerOf(lcBayi));
    return q;
}

void TFormSerHrGelmeyen::btnListClick()
{
    RunReportList(this, buildQuery());
    SetFieldCaption(Query1, "BAYI", "Bayi");
    SetFieldCaption(Query1, "SER_ADI2", "Bayi Adı");
    SetFieldCaption(Query1, "YIL", "Yıl");
    SetFieldCaption(Query1, "SATIS_NO", "Satış No", "0");
    SetFieldCaption(Query1, "CARIKOD", "Cari Kod");
    SetFieldCaption(Query1, "FIRMA_ADI", "Müşteri");
    SetFieldCaption(Query1, "TEL1", "Tel1");
    SetFieldCaption(Query1, "TEL2", "Tel2");
    SetFieldCaption(Query1, "GSM", "GSM");
    SetFieldCaption(Query1, "FATARIH", "Fatura Trh", "dd.MM.yyyy");
    SetFieldCaption(Query1, "FATIRSNO", "Fatura No");
    SetFieldCaption(Query1, "AL_FAT_NO", "Alış Fat.No");
    SetFieldCaption(Query1, "AL_FAT_TRH", "Alış Fat.Trh", "dd.MM.yyyy");
    SetFieldCaption(Query1, "SASE_NO", "Şase No");
    SetFieldCaption(Query1, "MOTOR_NO", "Motor No");
    SetFieldCaption(Query1, "MODEL_KOD", "Model Kod");
    SetFieldCaption(Query1, "ARC_MODEL_ADI", "Model Adı");
    SetFieldCaption(Query1, "OTPA", "OTPA");
    // The last service columns come from the latest work order of the chassis at any dealer and of
    // any type, without regard to the visit conditions. A listed vehicle can therefore show a
    // service here, for instance at another dealer or a pre-delivery inspection.
    SetFieldCaption(Query1, "SON_SERVIS", "Son Geldiği Servis");
    SetFieldCaption(Query1, "SON_SERVIS_TRH", "Son Servis Tarih", "dd.MM.yyyy");
    SetFieldCaption(Query1, "SON_SERVIS_KM", "Son Servis Km", ",0");
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    cxGrid1DBTableView1->setFooterSummary(u"SASE_NO"_s, SummaryKind::Count, u",0"_s);
}

// --- visit frequency ----------------------------------------------------------------------

TFormSerFrekansRapor::TFormSerFrekansRapor(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FormSerFrekansRapor"_s);
    setWindowTitle(u"Servis Frekans Raporu"_s);
    resize(1150, 650);
    StandardReportButtons(this, u"Servise Geliş Frekansı Raporu"_s);
    auto *c = criteriaLayout();
    lcBayi = dealerCombo(pnlCriteria, "lcBayi");
    labelled(c, pnlCriteria, u"Bayi"_s, lcBayi);
    // The choice decides which column the dealer is compared with; without a dealer it has no
    // effect.
    rgBayiTip = radios(pnlCriteria, c, "rbBayiTip", {u"Satan Bayiye Göre"_s, u"İlk Servise Göre"_s});
    cbOrgTip = new QComboBox(pnlCriteria);
    cbOrgTip->setObjectName(u"cbOrgTip"_s);
    cbOrgTip->addItems({u"Tümü"_s, u"OM"_s, u"OB"_s});
    labelled(c, pnlCriteria, u"Org.Tip"_s, cbOrgTip);
    // No dealer organisation is offered in this dialog, so 0 loads the full list and it is not
    // refilled later.
    fillDealers(lcBayi, 0);
    // The grid moves into a tab beside the chart of the same rows.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    pcGorunum = new QTabWidget(this);
    pcGorunum->setObjectName(u"pcGorunum"_s);
    outer->replaceWidget(cxGrid1DBTableView1, pcGorunum);
    // Adding the page gives the grid a new parent. It therefore comes after replaceWidget, which
    // must still find the grid in the outer layout to put the tab widget in its place.
    pcGorunum->addTab(cxGrid1DBTableView1, u"Tablo"_s);
    auto *chartPage = new QWidget(pcGorunum);
    auto *cl = new QVBoxLayout(chartPage);
    auto *top = new QHBoxLayout;
    cbGrafikGrup = new QComboBox(chartPage);
    cbGrafikGrup->setObjectName(u"cbGrafikGrup"_s);
    // The order must match the fields array in setChartGrouping, which is read with this box's
    // index.
    cbGrafikGrup->addItems({u"Gittiği Servis"_s, u"Satan Bayi"_s, u"İlk Servis"_s, u"Ana Model"_s, u"Giriş Adet"_s});
    labelled(top, chartPage, u"Gruplama"_s, cbGrafikGrup);
    top->addStretch();
    cl->addLayout(top);
    cxChart = new ChartView(chartPage, u"cxChart"_s);
    cl->addWidget(cxChart, 1);
    pcGorunum->addTab(chartPage, u"Grafik"_s);
    // Connected after the items are added and cxChart exists, so the index change caused by
    // filling the box does not reach setChartGrouping.
    connect(cbGrafikGrup, &QComboBox::currentIndexChanged, this, [this](int i) { setChartGrouping(i); });
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
}

ReportQuery TFormSerFrekansRapor::buildQuery() const
{
    ReportQuery q(kFrequencySql);
    const QString dealer = dealerOf(lcBayi);
    // The dealer is matched with the first service or the selling dealer, not with the dealer
    // visited. The rows for a chosen dealer thus show where its vehicles went, other dealers
    // included.
    if (!dealer.isEmpty())
        q.addEquals(u"where"_s, rgBayiTip->checkedId() == 1 ? u"I.ILKSERVIS"_s : u"AR.MUS_BAYI_KOD"_s, dealer);
    // The index itself is the ORG_TIP value: "OM" is 1 and "OB" is 2, so the order of the items
    // must stay as it is.
    if (cbOrgTip->currentIndex() > 0) q.add(u"where"_s, u"M.ORG_TIP = %1"_s, {cbOrgTip->currentIndex()});
    return q;
}

void TFormSerFrekansRapor::btnListClick()
{
    RunReportList(this, buildQuery());
    SetFieldCaption(Query1, "SASI_NO", "Şase No");
    SetFieldCaption(Query1, "SERVIS_KOD", "Gittiği Servis");
    SetFieldCaption(Query1, "SER_ADI2", "Servis Adı");
    SetFieldCaption(Query1, "SATAN_BAYI", "Satan Bayi");
    SetFieldCaption(Query1, "ILKSERVIS", "İlk Servis");
    SetFieldCaption(Query1, "ANA_MODEL", "Ana Model");
    SetFieldCaption(Query1, "ARC_MODEL_KODU", "Model Kod");
    SetFieldCaption(Query1, "ILKGELIS", "İlk Geliş", "dd.MM.yyyy");
    SetFieldCaption(Query1, "ILKKM", "İlk Km", ",0");
    SetFieldCaption(Query1, "SONGELIS", "Son Geliş", "dd.MM.yyyy");
    SetFieldCaption(Query1, "SONKM", "Son Km", ",0");
    SetFieldCaption(Query1, "GIRIS_ADET", "Giriş Adet", ",0");
    // Filled only on the row where the visited dealer is also the chassis's first service; on its
    // other rows the column is null.
    SetFieldCaption(Query1, "ILK_SERVIS_GIRIS", "İlk Servis Giris", ",0");
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    // A row stands for one chassis at one dealer, so a vehicle seen at three dealers adds three to
    // this count and to the group counts.
    cxGrid1DBTableView1->setFooterSummary(u"ILKGELIS"_s, SummaryKind::Count, u",0"_s);
    cxGrid1DBTableView1->setGroupSummary(u"ILKGELIS"_s, SummaryKind::Count, u",0"_s);
    // A new list does not change the grouping box and so raises no signal; the chart has to be
    // rebuilt here to follow the new rows.
    setChartGrouping(cbGrafikGrup->currentIndex());
}

// Builds the chart from the rows already in Query1, without another database query, so changing
// the grouping works on the list last run.
void TFormSerFrekansRapor::setChartGrouping(int index)
{
    static const char *const fields[] = {"SERVIS_KOD", "SATAN_BAYI", "ILKSERVIS", "ANA_MODEL", "GIRIS_ADET"};
    // The box can be changed before the first list is run; the chart is then left as it is. The
    // upper limit 4 is the last index of fields and has to grow with it.
    if (index < 0 || index > 4 || !Query1->isActive()) return;
    // The series is the number of rows per group.
    ChartData data;
    data.seriesNames << u"Adet"_s;
    data.values.resize(1);
    // Maps a group's text to its position in categories and in the series, which keeps both in
    // step and in order of first appearance. Rows with the keys A, B, A give the categories A, B
    // and the values 2, 1. Null fields become an empty text and share one group.
    QHash<QString, int> at;
    for (int r = 0; r < Query1->recordCount(); ++r) {
        const QString key = Query1->rowValue(r, QString::fromLatin1(fields[index])).toString();
        if (!at.contains(key)) {
            at.insert(key, int(data.categories.size()));
            data.categories << key;
            data.values[0] << 0.0;
        }
        // Adds 1 per row even when grouping by GIRIS_ADET: rows with 3, 1 and 3 entries give the
        // group "3" the value 2 and the group "1" the value 1, not a total of entries.
        data.values[0][at.value(key)] += 1;
    }
    cxChart->setTitle(u"Servise Geliş Frekansı Raporu"_s);
    cxChart->setData(data);
}

// --- vehicle entries by model ---------------------------------------------------------------

TFormAracGiris::TFormAracGiris(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FormAracGiris"_s);
    setWindowTitle(u"Araç Giriş Raporu"_s);
    resize(1150, 650);
    StandardReportButtons(this, u"Model Bazında Araç Girişleri"_s);
    auto *c = criteriaLayout();
    cbBayiOrg = new QComboBox(pnlCriteria);
    cbBayiOrg->setObjectName(u"cbBayiOrg"_s);
    // Here the blank line carries 0, not -1 as in OrganisationCombo, and there is no "-" choice.
    // currentData() can therefore be used directly, with 0 meaning no restriction.
    cbBayiOrg->addItem(QString(), 0);
    cbBayiOrg->addItem(u"Otomotiv"_s, 1);
    cbBayiOrg->addItem(u"Otobüs"_s, 2);
    lcBayi = dealerCombo(pnlCriteria, "lcBayi");
    cbAracOrg = new QComboBox(pnlCriteria);
    cbAracOrg->setObjectName(u"cbAracOrg"_s);
    cbAracOrg->addItems({QString(), u"OM"_s, u"OB"_s});
    cbIeTip = new QComboBox(pnlCriteria);
    cbIeTip->setObjectName(u"cbIeTip"_s);
    for (const char *t : kEntryTypeCaptions) cbIeTip->addItem(QString::fromUtf8(t));
    deAcilis1 = dateBox(pnlCriteria, "deAcilis1");
    deAcilis2 = dateBox(pnlCriteria, "deAcilis2");
    deKapama1 = dateBox(pnlCriteria, "deKapama1");
    deKapama2 = dateBox(pnlCriteria, "deKapama2");
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(u"Bayi Organiz."_s, pnlCriteria), 0, 0);
    grid->addWidget(cbBayiOrg, 0, 1);
    grid->addWidget(new QLabel(u"Bayi"_s, pnlCriteria), 0, 2);
    grid->addWidget(lcBayi, 0, 3);
    grid->addWidget(new QLabel(u"Araç Organiz."_s, pnlCriteria), 0, 4);
    grid->addWidget(cbAracOrg, 0, 5);
    grid->addWidget(new QLabel(u"İş Emri Tipi"_s, pnlCriteria), 0, 6);
    grid->addWidget(cbIeTip, 0, 7);
    grid->addWidget(new QLabel(u"İş Emri Açılış Tarihi"_s, pnlCriteria), 1, 0);
    grid->addWidget(deAcilis1, 1, 1);
    grid->addWidget(deAcilis2, 1, 2);
    grid->addWidget(new QLabel(u"İş Emri Kapama Tarihi"_s, pnlCriteria), 1, 3);
    grid->addWidget(deKapama1, 1, 4);
    grid->addWidget(deKapama2, 1, 5);
    c->addLayout(grid);
    ApplyUserOrgType(cbBayiOrg);
    // Comes after ApplyUserOrgType, so that the first dealer list fits the organisation then
    // selected.
    refillDealers();
    connect(cbBayiOrg, &QComboBox::currentIndexChanged, this, Guarded([this] { refillDealers(); }));
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
}

void TFormAracGiris::refillDealers() { fillDealers(lcBayi, cbBayiOrg->currentData().toInt()); }

// The conditions all go inside the inner SELECT DISTINCT, so work orders are filtered first, then
// reduced to entries, then counted.
ReportQuery TFormAracGiris::buildQuery() const
{
    ReportQuery q(kEntriesSql);
    const QString w = u"where"_s;
    q.addEquals(w, u"E.SERVIS_KOD"_s, dealerOf(lcBayi));
    q.addDateFrom(w, u"E.ARAC_GIRIS_TRH"_s, dateOf(deAcilis1));
    q.addDateTo(w, u"E.ARAC_GIRIS_TRH"_s, dateOf(deAcilis2));
    // The second pair of date boxes is compared with TAHMINI_TES_TRH, the first pair with the
    // entry date ARAC_GIRIS_TRH.
    q.addDateFrom(w, u"E.TAHMINI_TES_TRH"_s, dateOf(deKapama1));
    q.addDateTo(w, u"E.TAHMINI_TES_TRH"_s, dateOf(deKapama2));
    // The type is filtered before entries are made distinct. A vehicle with a "B" and an "H" work
    // order on the same day at one dealer is one entry under "Tümü", yet also one under each of
    // the two types, so the totals per type can add up to more than the overall total.
    const int type = cbIeTip->currentIndex();
    if (type > 0 && type < int(std::size(kEntryTypes))) q.add(w, u"E.IE_TIP = %1"_s, {QString::fromLatin1(kEntryTypes[type])});
    // The index serves as the ORG_TIP value, 1 or 2. Work orders whose vehicle type is not in
    // MODEL have no ORG_TIP and drop out here, although without this filter they are counted under
    // "Diger".
    if (cbAracOrg->currentIndex() > 0) q.add(w, u"M.ORG_TIP = %1"_s, {cbAracOrg->currentIndex()});
    const int dealerOrg = cbBayiOrg->currentData().toInt();
    if (dealerOrg > 0) q.add(w, u"(COALESCE(SE.ORG_TIP, 0) & %1) > 0"_s, {dealerOrg});
    return q;
}

void TFormAracGiris::btnListClick()
{
    RunReportList(this, buildQuery());
    SetFieldCaption(Query1, "BAYI_KOD", "Bayi Kod");
    SetFieldCaption(Query1, "BAYI_ADI", "Bayi Adı");
    SetFieldCaption(Query1, "ANA_MODEL", "Ana Model");
    SetFieldCaption(Query1, "GIRIS_ADET", "Giriş Adet", ",0");
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    // An entry belongs to one dealer and one main model, so the row counts can be summed to a
    // total of entries.
    cxGrid1DBTableView1->setFooterSummary(u"GIRIS_ADET"_s, SummaryKind::Sum, u",0"_s);
}

// --- entry routines -------------------------------------------------------------------------

namespace {
// Creates the form anew for each call and destroys it on return, so criteria and rows are not
// carried over to the next opening. Form needs a constructor that can be called without arguments.
template <class Form> void showModal()
{
    Form f;
    Ui().execDialog(&f);
}
}   // namespace

void ShowSoldVehiclesNotInService(TSorgu &) { showModal<TFormSerHrGelmeyen>(); }
void ShowServiceFrequencyReport(TSorgu &) { showModal<TFormSerFrekansRapor>(); }
void ShowVehicleEntriesByModel(TSorgu &) { showModal<TFormAracGiris>(); }
