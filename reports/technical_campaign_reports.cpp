/*
 * Runs two campaign reports, each in a modal window with a criteria row, a grid and a pivot: one
 * lists statement lines with their package items, the other compares parts bought and used per
 * dealer. Both constructors build the shared criteria through campaignCriteria and then add their
 * own boxes. A click on btnList reads the boxes in buildQuery, fills Query1 through
 * runCampaignPivot, describes the fields and then lays out the pivot again. That order matters,
 * since the captions and the pivot work on the fields of the fresh result.
 */
#include "reports/technical_campaign_reports.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/ui/check_combo.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/org_dealer_boxes.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// One row per statement line and item of the line's campaign package: the package's parts
// ('P', price times quantity; the headquarters amount only for headquarters parts) and its
// labour ('I', amount times time, all of it a headquarters amount).
const QString kCampaignStatementSql = uR"(SELECT M.EX_NO, M.EX_BAYI, S.SER_ADI2 AS SERVIS_ADI, M.EX_TARIH, M.EX_TARIH2,
       CAST(EXTRACT(YEAR FROM M.EX_TARIH2) AS integer) AS YIL, CAST(EXTRACT(MONTH FROM M.EX_TARIH2) AS integer) AS AY,
       M.EX_STATU, M.EX_DONEM, M.EX_FATRH, M.EX_FATNO, M.EX_ORGTIP, D.KAMPNO, K.KAMPKOD, D.PAKETNO, K.CL_CL_ALICI,
       P.KALEM_TIP, P.STOK_KOD_NO, P.STOK_ADI_TR, P.MIKTAR, P.BRFYT, P.PAR_TUT, P.PAR_TUT_NORVA
  FROM KAMPEXM M
  JOIN KAMPEXD D ON D.EX_NO = M.EX_NO
  LEFT JOIN KAMPDOC K ON K.DOC_NO = D.KAMPNO
  LEFT JOIN SERVISLR S ON S.SER_KOD = M.EX_BAYI
  JOIN LATERAL (
        SELECT CAST('P' AS varchar(1)) AS KALEM_TIP, CAST(R.STOK_KOD_NO AS varchar) AS STOK_KOD_NO,
               CAST(R.STOK_ADI_TR AS varchar) AS STOK_ADI_TR, R.MIKTAR, R.BRFYT, R.BRFYT * R.MIKTAR AS PAR_TUT,
               CASE WHEN ST.KAYNAK = 'T' THEN R.BRFYT * R.MIKTAR END AS PAR_TUT_NORVA
          FROM IPARCAYR R
          LEFT JOIN LATERAL (SELECT SK.KAYNAK FROM STOK SK WHERE SK.STOK_KOD_NO = R.STOK_KOD_NO
                              ORDER BY SK.STOK_NO LIMIT 1) ST ON true
         WHERE R.IPNO = COALESCE(D.PAKETNO, K.PAKETKOD)
        UNION ALL
        SELECT 'I', CAST(F.FRT_KODU AS varchar), CAST(F.FRT_ADI AS varchar), F.FRT_ZAMAN, F.TUTAR,
               F.TUTAR * F.FRT_ZAMAN, F.TUTAR * F.FRT_ZAMAN
          FROM IPAKFRT F
         WHERE F.IPNO = COALESCE(D.PAKETNO, K.PAKETKOD)) P ON true
 WHERE 1 = 1 {where}
 ORDER BY M.EX_BAYI, M.EX_TARIH2, M.EX_NO, D.KAMPNO, P.KALEM_TIP DESC, P.STOK_KOD_NO)"_s;

// Every chosen dealer with every part of the chosen campaigns' packages. Purchases from
// headquarters come set-wise from BULTEN_ALIS (bus organisation), purchases from other
// dealers from their counter sales to an account that stands for this dealer, usage from the
// dealer's done campaign work; each is aggregated once per dealer and part and joined.
const QString kCampaignPartsSql = uR"(WITH kamp AS (
    SELECT K.DOC_NO, K.PAKETKOD FROM KAMPDOC K WHERE 1 = 1 {campaigns}),
parca AS (
    SELECT CAST(R.STOK_KOD_NO AS varchar) AS STOK_KOD_NO, MAX(R.STOK_ADI_TR) AS STOK_ADI
      FROM IPARCAYR R JOIN kamp ON R.IPNO = kamp.PAKETKOD
     GROUP BY R.STOK_KOD_NO),
bayi AS (
    SELECT SR.SER_KOD, SR.SER_ADI2, SR.DURUM FROM SERVISLR SR WHERE 1 = 1 {dealers}),
alis AS (
    SELECT a.BAYI_KOD, a.STOK_KOD, a.ALIS_ADET
      FROM BULTEN_ALIS(NULL, (SELECT array_agg(parca.STOK_KOD_NO) FROM parca), 2,
                       CAST({purchaseFrom} AS timestamp), CAST({purchaseTo} AS timestamp)) a),
bayiden AS (
    SELECT C.MERKEZ_BAYI AS BAYI, CAST(B.STOK_KODU AS varchar) AS KOD, SUM(COALESCE(B.MIKTAR, 0)) AS ADET
      FROM BSATIS B
      JOIN BAYICARI C ON C.BAYI_KOD = B.BAYI AND C.CARI_KOD = B.CARIKOD
     WHERE B.SAT_TIP = 'P' AND B.TIP IN ('İ', 'R') AND COALESCE(C.MERKEZ_BAYI, '') <> '' AND C.MERKEZ_BAYI <> B.BAYI
       AND B.STOK_KODU IN (SELECT parca.STOK_KOD_NO FROM parca)
     GROUP BY C.MERKEZ_BAYI, B.STOK_KODU),
kullanim AS (
    SELECT K.YAP_BAYI AS BAYI, CAST(R.STOK_KOD_NO AS varchar) AS KOD, SUM(COALESCE(R.MIKTAR, 0)) AS ADET
      FROM KAMPANYA K
      JOIN kamp ON kamp.DOC_NO = K.DOC_NO
      JOIN IPARCAYR R ON R.IPNO = kamp.PAKETKOD
     WHERE K.YAPILDI = 1 {usage}
     GROUP BY K.YAP_BAYI, R.STOK_KOD_NO)
SELECT b.SER_KOD, b.SER_ADI2, p.STOK_KOD_NO, p.STOK_ADI, a.ALIS_ADET, d.ADET AS BAYIDEN_ALIS,
       COALESCE(a.ALIS_ADET, 0) + COALESCE(d.ADET, 0) AS TOPLAM_ALIS, u.ADET AS EXTRE_ADET,
       COALESCE(a.ALIS_ADET, 0) + COALESCE(d.ADET, 0) - COALESCE(u.ADET, 0) AS KALAN_ADET
  FROM bayi b
 CROSS JOIN parca p
  LEFT JOIN alis a ON a.BAYI_KOD = b.SER_KOD AND a.STOK_KOD = p.STOK_KOD_NO
  LEFT JOIN bayiden d ON d.BAYI = b.SER_KOD AND d.KOD = p.STOK_KOD_NO
  LEFT JOIN kullanim u ON u.BAYI = b.SER_KOD AND u.KOD = p.STOK_KOD_NO
 WHERE a.ALIS_ADET IS NOT NULL OR d.ADET IS NOT NULL OR u.ADET IS NOT NULL OR b.DURUM = '1'
 ORDER BY b.SER_KOD, p.STOK_KOD_NO)"_s;

// A box standing at kNoDate or earlier counts as empty and gives an invalid QDateTime; otherwise
// the result is midnight at the start of the chosen day. The parts report also uses isValid() on
// this result to decide whether a period start was chosen.
QDateTime campaignDate(const QDateEdit *e) { return e->date() > kNoDate ? QDateTime(e->date(), QTime(0, 0)) : QDateTime(); }

// The recipients the campaigns are claimed from.
QComboBox *claimPlaceBox(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(u"cbClaimYeri"_s);
    // The blank first entry carries a null value, so the recipient can be left open.
    c->addItem(QString(), QVariant());
    const PgResult r = MainConnection().exec(u"SELECT CC_KOD, CC_AD FROM CLKODTIP WHERE CC_TIP = 12 ORDER BY CC_AD"_s);
    // The box shows CC_AD but carries CC_KOD, the value that both buildQuery methods compare with
    // CL_CL_ALICI.
    for (int i = 0; i < r.rowCount(); ++i) c->addItem(r.value(i, 1).toString(), r.value(i, 0));
    return c;
}

// The criteria row both windows share: dealer organisation, dealer, organisation, dates.
void campaignCriteria(TFormPivotStandart *f, OrgDealerBoxes *&bayi, QComboBox *&org, QDateEdit *&from, QDateEdit *&to,
                      const QString &dateCaption)
{
    // The pointers come in by reference, so the controls made here land in the calling window's
    // own members; they must not be used before this call. No stretch is added at the end, because
    // both callers append further boxes to the same row first.
    bayi = new OrgDealerBoxes(f->pnlCriteria, "cbBayiOrg", "lcBayi");
    org = ValueListBox(f->pnlCriteria, "cbOrg", u"cxOrg"_s, true);
    ApplyUserOrgType(org);
    from = OptionalDateBox(f->pnlCriteria, "dtTarih1");
    to = OptionalDateBox(f->pnlCriteria, "dtTarih2");
    QHBoxLayout *c = f->criteriaLayout();
    c->addWidget(new QLabel(u"Bayi Organizasyon"_s, f->pnlCriteria));
    c->addWidget(bayi->org);
    c->addWidget(new QLabel(u"Bayi"_s, f->pnlCriteria));
    c->addWidget(bayi->dealer);
    c->addWidget(new QLabel(u"Organizasyon"_s, f->pnlCriteria));
    c->addWidget(org);
    c->addWidget(new QLabel(dateCaption, f->pnlCriteria));
    c->addWidget(from);
    c->addWidget(to);
}

// The window is already open when this runs, so the outcome of the run is not handed back; both
// callers go on to set up fields and pivot.
void runCampaignPivot(TFormPivotStandart &f, const ReportQuery &q)
{
    q.applyTo(*f.Query1);
    ReportRunOptions o;
    o.parent = &f;
    o.shownValues = q.boundValues();
    RunReportQuery(*f.Query1, o);
}

}   // namespace

// --- statement report ----------------------------------------------------------------------

TFormPivotTeknikKampanya::TFormPivotTeknikKampanya(QWidget *parent) : TFormPivotStandart(parent)
{
    setObjectName(u"FormPivotTeknikKampanya"_s);
    setWindowTitle(u"Teknik Kampanya Ekstre Raporu"_s);
    resize(1200, 680);
    campaignCriteria(this, bayi, cbOrg, dtTarih1, dtTarih2, u"Tarih Aralığı"_s);
    lcKampanya = new QComboBox(pnlCriteria);
    lcKampanya->setObjectName(u"lcKampanya"_s);
    lcKampanya->addItem(QString(), QVariant());
    const PgResult r = MainConnection().exec(u"SELECT DOC_NO, KAMPKOD, ORG_TIP FROM KAMPDOC ORDER BY DOC_NO"_s);
    // The text is the campaign code with the document number in brackets, while the item data is
    // DOC_NO alone, which buildQuery compares with D.KAMPNO. The list is loaded once and does not
    // follow cbOrg, unlike the campaign list of the parts report.
    for (int i = 0; i < r.rowCount(); ++i)
        lcKampanya->addItem(r.value(i, 1).toString() + u" ("_s + r.value(i, 0).toString() + u')', r.value(i, 0));
    cbClaimYeri = claimPlaceBox(pnlCriteria);
    criteriaLayout()->addWidget(new QLabel(u"Kampanya"_s, pnlCriteria));
    criteriaLayout()->addWidget(lcKampanya);
    criteriaLayout()->addWidget(new QLabel(u"Claim Yeri"_s, pnlCriteria));
    criteriaLayout()->addWidget(cbClaimYeri);
    criteriaLayout()->addStretch();
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
}

// The statement yields one row per package item, so the header and line columns repeat. The line's
// own PAKETNO wins over the campaign's PAKETKOD, and a line whose package has no items drops out
// through the inner lateral join. A part with price 10 and quantity 3 gives PAR_TUT 30;
// PAR_TUT_NORVA is 30 too if KAYNAK is 'T', otherwise null. LIMIT 1 in the STOK lookup keeps
// several STOK rows of one code from multiplying the part.
ReportQuery TFormPivotTeknikKampanya::buildQuery() const
{
    ReportQuery q(kCampaignStatementSql);
    const QString w = u"where"_s;
    if (const int dealerOrg = bayi->organisation(); dealerOrg > 0)
        q.add(w, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {dealerOrg});
    // Only 1 and 2 restrict the result; a blank box converts to 0 and adds no condition.
    if (const int org = BoxValue(cbOrg).toInt(); org == 1 || org == 2) q.add(w, u"M.EX_ORGTIP = %1"_s, {org});
    q.addEquals(w, u"M.EX_BAYI"_s, bayi->dealerCode());
    // The range applies to EX_TARIH2, the date from which YIL and AY are taken, so the pivot's
    // year and month columns stay within the chosen period.
    q.addDateFrom(w, u"M.EX_TARIH2"_s, campaignDate(dtTarih1));
    q.addDateTo(w, u"M.EX_TARIH2"_s, campaignDate(dtTarih2));
    q.addEquals(w, u"D.KAMPNO"_s, BoxValue(lcKampanya));
    // KAMPDOC is left-joined, so a chosen recipient also removes the lines without a campaign
    // document, whose CL_CL_ALICI is null.
    q.addEquals(w, u"K.CL_CL_ALICI"_s, BoxValue(cbClaimYeri));
    return q;
}

void TFormPivotTeknikKampanya::btnListClick()
{
    runCampaignPivot(*this, buildQuery());
    DefineFields(Query1, {
        {.name = "EX_NO", .caption = "Ekstre No", .format = "0"}, {.name = "EX_BAYI", .caption = "Bayi Kod"},
        {.name = "SERVIS_ADI", .caption = "Bayi Adı"}, {.name = "EX_TARIH", .caption = "Ex.Donem Baş"},
        {.name = "EX_TARIH2", .caption = "Ekstre Tarihi"}, {.name = "YIL", .caption = "Ekstre Yıl"},
        {.name = "AY", .caption = "Ekstre Ay"}, {.name = "EX_STATU", .caption = "Ekstre Statü", .valueList = "cxRepTekKampStatu"},
        {.name = "EX_DONEM", .caption = "Dönem"}, {.name = "EX_FATRH", .caption = "Bayi Fatura Tarihi"},
        {.name = "EX_FATNO", .caption = "Bayi Fatura No"}, {.name = "EX_ORGTIP", .caption = "Organizasyon", .valueList = "cxOrg"},
        {.name = "KAMPNO", .caption = "Kampanya No"}, {.name = "KAMPKOD", .caption = "Kampanya Kodu"},
        {.name = "PAKETNO", .caption = "Paket No", .format = "0"},
        {.name = "CL_CL_ALICI", .caption = "Claim Yeri", .valueList = "cxClUreticiList"},
        {.name = "KALEM_TIP", .caption = "Kalem Tip"}, {.name = "STOK_KOD_NO", .caption = "Kalem Kodu"},
        {.name = "STOK_ADI_TR", .caption = "Kalem Adı"}, {.name = "MIKTAR", .caption = "Miktar"},
        {.name = "BRFYT", .caption = "Birim Fiyat", .format = ",0.00"}, {.name = "PAR_TUT", .caption = "Tutar", .format = ",0.00"},
        {.name = "PAR_TUT_NORVA", .caption = "Tutar (Merkez)", .format = ",0.00"},
    });
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    // The engine reads its fields from the result, so this has to follow the run and the field
    // definitions and precede every setArea call.
    cxPivot1->engine().readFields();
    PivotEngine &e = cxPivot1->engine();
    // Moving all fields to the filter area first clears the arrangement of an earlier run; the
    // lines below then take out the ones to show. A new click on btnList therefore replaces what
    // the user had arranged.
    for (const PivotField &f : e.fields()) e.setArea(f.fieldName, PivotArea::Filter);
    e.setArea(u"SERVIS_ADI"_s, PivotArea::Row);
    // AY holds just the month number, so without YIL the same month of different years would fall
    // together.
    for (const char *f : {"YIL", "AY", "KALEM_TIP"}) e.setArea(QString::fromLatin1(f), PivotArea::Column);
    e.setArea(u"PAR_TUT"_s, PivotArea::Data);
    // Beside PAR_TUT this shows the headquarters share. Parts of 20 with KAYNAK 'T', other parts
    // of 30 and labour of 50 give 100 in PAR_TUT and 70 here.
    e.setArea(u"PAR_TUT_NORVA"_s, PivotArea::Data);
    cxPivot1->refresh();
}

// --- parts report --------------------------------------------------------------------------

TFormTeknikKampanyaParcaRapor::TFormTeknikKampanyaParcaRapor(QWidget *parent) : TFormPivotStandart(parent)
{
    setObjectName(u"FormTeknikKampanyaParcaRapor"_s);
    setWindowTitle(u"Teknik Kampanya Parça Raporu"_s);
    resize(1200, 680);
    campaignCriteria(this, bayi, cbOrg, dtTarih1, dtTarih2, u"Alış/Uygulama Tarihi"_s);
    ccKampanya = new CheckCombo(pnlCriteria);
    ccKampanya->setObjectName(u"ccKampanya"_s);
    ccKampanya->setMinimumWidth(180);
    cbClaimYeri = claimPlaceBox(pnlCriteria);
    criteriaLayout()->addWidget(new QLabel(u"Kampanya"_s, pnlCriteria));
    criteriaLayout()->addWidget(ccKampanya);
    criteriaLayout()->addWidget(new QLabel(u"Claim Yeri"_s, pnlCriteria));
    criteriaLayout()->addWidget(cbClaimYeri);
    criteriaLayout()->addStretch();
    // Connected after campaignCriteria has preset cbOrg, so that first selection does not reach
    // this handler; the direct call at the end of the constructor fills the list instead.
    connect(cbOrg, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { refillCampaigns(); }); });
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
    refillCampaigns();
}

void TFormTeknikKampanyaParcaRapor::refillCampaigns()
{
    // Clearing first also drops the check marks, so a change of organisation starts the campaign
    // choice anew.
    ccKampanya->clearItems();
    const QVariant org = BoxValue(cbOrg);
    // No value and 0 differ: without a value the list stays empty, while 0 passes and makes the
    // statement list the campaigns of all organisations.
    if (!org.isValid() || org.isNull()) return;
    const PgResult r = MainConnection().exec(
        u"SELECT DOC_NO, KAMPKOD FROM KAMPDOC WHERE CAST(:ORG AS integer) = 0 OR ORG_TIP = CAST(:ORG AS integer) "
        "ORDER BY ORG_TIP, KAMPKOD"_s,
        {{u"ORG"_s, org.toInt()}});
    for (int i = 0; i < r.rowCount(); ++i)
        ccKampanya->addCheckItem(r.value(i, 0), r.value(i, 1).toString() + u" ("_s + r.value(i, 0).toString() + u')');
}

// The conditions go to separate parts of the statement. {campaigns} narrows kamp, from which the
// part list, the purchases and the usage follow; {dealers} narrows bayi, to which the aggregates
// are left-joined, so figures of other dealers fall away there. A dealer and part with no figures
// at all remain only if DURUM is '1'.
ReportQuery TFormTeknikKampanyaParcaRapor::buildQuery() const
{
    ReportQuery q(kCampaignPartsSql);
    if (const int org = BoxValue(cbOrg).toInt(); org == 1 || org == 2) q.add(u"campaigns"_s, u"K.ORG_TIP = %1"_s, {org});
    q.addIn(u"campaigns"_s, u"K.DOC_NO"_s, ccKampanya->checkedValues());
    q.addEquals(u"campaigns"_s, u"K.CL_CL_ALICI"_s, BoxValue(cbClaimYeri));
    // ORG_TIP is tested as a bit mask: with 2 chosen, a dealer with 3 matches (3 & 2 = 2) and one
    // with 1 does not. A null counts as 0 and never matches.
    if (const int dealerOrg = bayi->organisation(); dealerOrg > 0)
        q.add(u"dealers"_s, u"(COALESCE(SR.ORG_TIP, 0) & %1) > 0"_s, {dealerOrg});
    const QString dealer = bayi->dealerCode();
    q.addEquals(u"dealers"_s, u"SR.SER_KOD"_s, dealer);
    // The join to bayi would drop other dealers' usage anyway; the same code here keeps them from
    // being aggregated first.
    q.addEquals(u"usage"_s, u"K.YAP_BAYI"_s, dealer);
    const QDateTime from = campaignDate(dtTarih1), to = campaignDate(dtTarih2);
    q.addDateFrom(u"usage"_s, u"K.YAP_TRH"_s, from);
    q.addDateTo(u"usage"_s, u"K.YAP_TRH"_s, to);
    // This placeholder is a value inside a CAST, not a place for conditions, so it must be set
    // even without a start date; the null then gets its type from the CAST.
    q.setValue(u"purchaseFrom"_s, from.isValid() ? QVariant(from) : QVariant());
    // Without an end date the purchases run to ten years from today.
    q.setValue(u"purchaseTo"_s, to.isValid() ? to : QDateTime(QDate::currentDate().addYears(10), QTime(0, 0)));
    return q;
}

void TFormTeknikKampanyaParcaRapor::btnListClick()
{
    runCampaignPivot(*this, buildQuery());
    DefineFields(Query1, {
        {.name = "SER_KOD", .caption = "Servis Kod"}, {.name = "SER_ADI2", .caption = "Servis Adı"},
        {.name = "STOK_KOD_NO", .caption = "Paket Kodu"}, {.name = "STOK_ADI", .caption = "Paket Adı"},
        {.name = "ALIS_ADET", .caption = "Alış Adet", .format = "0"}, {.name = "BAYIDEN_ALIS", .caption = "Bayiden Alış", .format = "0"},
        {.name = "TOPLAM_ALIS", .caption = "Toplam Alış", .format = "0"}, {.name = "EXTRE_ADET", .caption = "Kullanım Adet", .format = "0"},
        {.name = "KALAN_ADET", .caption = "Kalan Adet", .format = "0"},
    });
    // A partial period gives no stock balance: the remaining column only without a start date.
    if (Field *f = Query1->findField(u"KALAN_ADET"_s)) f->setVisible(!campaignDate(dtTarih1).isValid());
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    cxPivot1->engine().readFields();
    PivotEngine &e = cxPivot1->engine();
    // This also takes KALAN_ADET out of the data area when a run without a start date is followed
    // by one with a date.
    for (const PivotField &f : e.fields()) e.setArea(f.fieldName, PivotArea::Filter);
    e.setArea(u"SER_ADI2"_s, PivotArea::Row);
    e.setArea(u"STOK_KOD_NO"_s, PivotArea::Row);
    // Uses the same test as the grid column above, so grid and pivot agree on the balance. With 10
    // parts bought in January and 4 used in March, a period starting in March would show 0 - 4 =
    // -4, although 6 are left.
    for (const char *f : {"ALIS_ADET", "BAYIDEN_ALIS", "TOPLAM_ALIS", "EXTRE_ADET", "KALAN_ADET"})
        if (QString::fromLatin1(f) != u"KALAN_ADET"_s || !campaignDate(dtTarih1).isValid())
            e.setArea(QString::fromLatin1(f), PivotArea::Data);
    cxPivot1->refresh();
}

// Opening the window loads only the choice boxes; the report itself first runs on btnList. The
// form lives on the stack until the modal dialog returns.
void ShowTechnicalCampaignStatementReport()
{
    TFormPivotTeknikKampanya form;
    Ui().execDialog(&form);
}

void ShowTechnicalCampaignPartsReport()
{
    TFormTeknikKampanyaParcaRapor form;
    Ui().execDialog(&form);
}
