/*
 * Provides two campaign reports, one on vehicles and their maintenance steps, the other on the
 * lines of the dealers' statements. Both windows work alike: the user or preset fills the
 * criteria, buildQuery turns them into conditions, scrRun loads Query1, and btnListClick then
 * captions the columns and sets the footers. The campaign drop-down depends on the organisation
 * box and is refilled when that changes. The statement report also lays its rows out in a pivot,
 * while the contract report hides that tab. The helpers at the top are shared by both windows.
 */
#include "reports/campaign_statement_reports.h"

#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/org_dealer_boxes.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "parts/parts_services.h"
#include "reports/reports_services.h"
#include "reports/work_order_criteria.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// Each vehicle of a campaign with its maintenance steps, the dealer that did them and the
// largest statement total of the campaign, that dealer and that work order.
const QString kScrContractSql = uR"(SELECT M.SNO, M.KAMP_TIP, M.ALT_TIP, M.ADI, M.KAMPBASTRH, M.KAMPSONTRH, M.ISK_ISC, M.ISK_YP,
       M.ISK_DGR1, M.MER_FAT_ISC, M.MER_FAT_YP, M.MER_FAT_DGR1, M.STATU, M.ORG_TIP, M.SERVIS_KOD, MS.SER_ADI2 AS SERVIS_ADI,
       Y.SASE_NO, Y.MODEL AS ANA_MODEL, B.BAKIM_KM, B.PAKET_NO, B.YAP_STATU, B.YAP_BAYI, YS.SER_ADI2 AS YAP_BAYI_ADI,
       B.YAP_TRH, B.YAP_IENO, B.ODE_TUTAR, EX.EX_TUTAR, Y.KART_ID, Y.PLAKA
  FROM MKAMPIE M
  JOIN MKAMPIEAY Y ON Y.SNO = M.SNO
  LEFT JOIN SERVISLR MS ON MS.SER_KOD = M.SERVIS_KOD
  LEFT JOIN MKAMPIEBAKIM B ON B.SNO = Y.SNO AND B.SASE_NO = Y.SASE_NO
  LEFT JOIN SERVISLR YS ON YS.SER_KOD = B.YAP_BAYI
  LEFT JOIN LATERAL (SELECT MAX(H.EX_TUTAR) AS EX_TUTAR FROM MKAMPEXM H JOIN MKAMPEXD L ON L.EX_NO = H.EX_NO
                      WHERE L.KAMPNO = M.SNO AND H.EX_BAYI = B.YAP_BAYI AND L.ISEMRI = B.YAP_IENO) EX ON true
 WHERE 1 = 1 {where}
 ORDER BY M.SNO, Y.SASE_NO, B.BAKIM_KM)"_s;

// Every line of the dealers' statements with its campaign, work order, model and customer;
// a line whose work order is gone keeps its row with those left empty.
const QString kScrStatementSql = uR"(SELECT H.EX_NO, H.EX_BAYI, S.SER_ADI2 AS BAYI_ADI, H.EX_TARIH, H.EX_TARIH2,
       CAST(EXTRACT(YEAR FROM H.EX_TARIH2) AS integer) AS EX_YIL, CAST(EXTRACT(MONTH FROM H.EX_TARIH2) AS integer) AS EX_AY,
       H.EX_STATU, H.EX_DONEM, H.EX_FATRH, H.EX_FATNO, H.EX_ORGTIP, H.EX_KAMPNO, H.EX_ADET,
       L.KAMPNO, L.PAKETNO, L.ISEMRI, L.TARIH, L.IE_TIP, L.TIP, L.SIRANO, L.PI_KOD, L.PI_AD, L.MIKTAR, L.MUS_ISK, L.MUS_FYT,
       L.MER_ISK, L.MER_KBL, L.MER_KBL_ADET, L.MER_FYT, K.ADI AS KAMP_ADI, K.KAMP_TIP, K.ALT_TIP, K.MASRAF_YERI,
       E.SASI_NO, MD.MODEL AS ANA_MODEL, C.FIRMA_ADI,
       L.MUS_FYT * (100 - COALESCE(L.MUS_ISK, 0)) / 100 * L.MIKTAR AS MUS_TUT,
       L.MER_FYT * CASE WHEN L.TIP = 'P' THEN L.MER_KBL_ADET ELSE L.MIKTAR END AS MER_TUT
  FROM MKAMPEXM H
  JOIN MKAMPEXD L ON L.EX_NO = H.EX_NO
  LEFT JOIN SERVISLR S ON S.SER_KOD = H.EX_BAYI
  LEFT JOIN MKAMPIE K ON K.SNO = L.KAMPNO
  LEFT JOIN ISEMRI E ON E.SERVIS_KOD = H.EX_BAYI AND E.IS_EMRI_NO = L.ISEMRI
  LEFT JOIN MODEL MD ON MD.ARC_MODEL_KODU = E.ARAC_TIP
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = E.SERVIS_KOD AND C.CARI_KOD = E.CARI_KOD
 WHERE 1 = 1 {where}
 ORDER BY H.EX_BAYI, H.EX_TARIH2, H.EX_NO, L.TIP, L.SIRANO)"_s;

// A box at kNoDate or earlier counts as empty and gives an invalid QDateTime; another date becomes
// midnight at the start of that day.
QDateTime scrDate(const QDateEdit *e) { return e->date() > kNoDate ? QDateTime(e->date(), QTime(0, 0)) : QDateTime(); }

// A drop-down of the service campaigns of an organisation (all for none or 0).
void scrFillCampaigns(QComboBox *box, const QVariant &org)
{
    // The choice is remembered by campaign number, since positions shift with the organisation. If
    // campaign 120 was fifth and is second after the refill, it is selected there; if it is no
    // longer listed, the blank entry is taken.
    const QVariant keep = box->currentData();
    // Clearing and filling would otherwise report index changes from a half-filled box. The
    // blocker lasts until the function returns.
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(QString(), QVariant());
    // A missing organisation becomes 0, which makes the first half of the WHERE true for each
    // campaign.
    const int o = org.isValid() && !org.isNull() ? org.toInt() : 0;
    const PgResult r = MainConnection().exec(u"SELECT SNO, ADI FROM MKAMPIE WHERE CAST(:ORG AS integer) = 0 OR "
                                             "ORG_TIP = CAST(:ORG AS integer) ORDER BY SNO"_s,
                                             {{u"ORG"_s, o}});
    for (int i = 0; i < r.rowCount(); ++i)
        box->addItem(QString::number(r.value(i, 0).toLongLong()) + u"  "_s + r.value(i, 1).toString(), r.value(i, 0));
    const int idx = keep.isValid() ? box->findData(keep) : -1;
    box->setCurrentIndex(idx < 0 ? 0 : idx);
}

// Values are compared as text, so a campaign number passed as the double 120.0 finds an entry
// holding the integer 120. The blank entry is skipped by the isValid test, so an empty value
// cannot match it. Without a match the box keeps its current entry.
void scrSelectData(QComboBox *box, const QVariant &value)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).isValid() && box->itemData(i).toString() == value.toString()) {
            box->setCurrentIndex(i);
            return;
        }
}

// Holds several chassis numbers as plain text, which buildQuery splits with CriteriaLines. The
// height and width limits keep the box small enough for the criteria grid.
QPlainTextEdit *scrChassisBox(QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(u"mmSase"_s);
    m->setMaximumHeight(56);
    m->setMaximumWidth(170);
    return m;
}

// The criteria grid: caption and editor pairs, four to a row.
void scrPlace(QGridLayout *g, int &at, const QString &caption, QWidget *editor)
{
    // A pair takes two grid columns: with at = 5 the label goes to row 1, column 2 and the editor
    // to column 3. The label shares the editor's parent, so the editor must already have one. The
    // caller owns the counter and starts it at 0.
    auto *l = new QLabel(caption, editor->parentWidget());
    // The buddy makes the & in a caption work: Alt+G in "Kampanya &Grubu" moves the focus to its
    // box.
    l->setBuddy(editor);
    g->addWidget(l, at / 4, (at % 4) * 2);
    g->addWidget(editor, at / 4, (at % 4) * 2 + 1);
    ++at;
}

// Loads the form's Query1 for both reports. The old result is closed before the new statement and
// its values go in, and the form is the parent for whatever the run displays.
void scrRun(TFormPivotStandart &f, const ReportQuery &q)
{
    f.Query1->close();
    q.applyTo(*f.Query1);
    ReportRunOptions o;
    o.parent = &f;
    o.shownValues = q.boundValues();
    RunReportQuery(*f.Query1, o);
}

}   // namespace

// --- maintenance-contract report -------------------------------------------------------------

TFormBakimKampanyaRapor::TFormBakimKampanyaRapor(QWidget *parent) : TFormPivotStandart(parent)
{
    setObjectName(u"FormBakimKampanyaRapor"_s);
    setWindowTitle(u"Bakım Anlaşması Raporu"_s);
    resize(1200, 680);
    auto *g = new QGridLayout;
    int at = 0;
    cbOrg = ValueListBox(pnlCriteria, "cbOrg", u"cxOrg"_s, true);
    bayi = new OrgDealerBoxes(pnlCriteria, "cbBayiOrg", "lcBayi");
    dtTarih1 = OptionalDateBox(pnlCriteria, "dtTarih1");
    dtTarih2 = OptionalDateBox(pnlCriteria, "dtTarih2");
    lcKampanya = new QComboBox(pnlCriteria);
    lcKampanya->setObjectName(u"lcKampanya"_s);
    lcKampanya->setMinimumWidth(200);
    cbKampGrup = ValueListBox(pnlCriteria, "cbKampGrup", u"cxRepSerKampGrup"_s, true);
    cbFilo = new QCheckBox(u"Filo/Şase Bazlı"_s, pnlCriteria);
    cbFilo->setObjectName(u"cbFilo"_s);
    cbDurum = new QComboBox(pnlCriteria);
    cbDurum->setObjectName(u"cbDurum"_s);
    // "Tümü" carries an invalid value, not 0, because 0 is the value of "Pasif" and has to filter
    // like any other status.
    cbDurum->addItem(u"Tümü"_s, QVariant());
    cbDurum->addItem(u"Aktf"_s, 1);
    cbDurum->addItem(u"Pasif"_s, 0);
    edParca = new QLineEdit(pnlCriteria);
    edParca->setObjectName(u"edParca"_s);
    edParca->hide();
    mmSase = scrChassisBox(pnlCriteria);
    scrPlace(g, at, u"Organizasyon"_s, cbOrg);
    scrPlace(g, at, u"Bayi Organizasyon"_s, bayi->org);
    scrPlace(g, at, u"Uygulayan Bayi"_s, bayi->dealer);
    scrPlace(g, at, u"Kampanya"_s, lcKampanya);
    scrPlace(g, at, u"Tarih Aralığı"_s, dtTarih1);
    scrPlace(g, at, u"-"_s, dtTarih2);
    scrPlace(g, at, u"Kampanya &Grubu"_s, cbKampGrup);
    scrPlace(g, at, u"Durum"_s, cbDurum);
    // Placed outside the four-to-a-row count. Eight pairs are in, so at is 8: the box goes to row
    // 3, column 1, and the chassis pair that follows takes row 2 above it.
    g->addWidget(cbFilo, at / 4 + 1, 1);
    scrPlace(g, at, u"Şase Nolar"_s, mmSase);
    criteriaLayout()->addLayout(g);
    criteriaLayout()->addStretch();
    // Both boxes get the user's organisation before the campaigns are read and before the signal
    // is connected, so the first fill uses the organisation on show and is not repeated by the
    // signal.
    ApplyUserOrgType(cbOrg);
    ApplyUserOrgType(bayi->org);
    refillCampaigns();
    connect(cbOrg, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { refillCampaigns(); }); });
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
    // Only the list is shown.
    cxPageControl1->setTabVisible(cxPageControl1->indexOf(cxPivot1), false);
    cxPageControl1->setCurrentWidget(cxGrid1DBTableView1);
}

void TFormBakimKampanyaRapor::refillCampaigns() { scrFillCampaigns(lcKampanya, BoxValue(cbOrg)); }

// Fills the criteria from the caller's values and tells whether the report should run at once. A
// dealer, a part or a campaign number gives true; an organisation alone gives false. The
// organisation comes first because it decides which campaigns the box contains when campaignNo is
// looked up in it.
bool TFormBakimKampanyaRapor::preset(const QString &dealerCode, const QString &partCode, int organisation, double campaignNo)
{
    bool given = false;
    // A disabled organisation box keeps its value, and the organisation asked for is then ignored.
    if (organisation > 0 && cbOrg->isEnabled()) scrSelectData(cbOrg, organisation);
    // Changing cbOrg refills the list through its signal, but only if the index really moved; this
    // call covers the other cases.
    refillCampaigns();
    // FILO is a keyword here and is not looked up among the dealers. It leaves given as it is, so
    // a part or a campaign passed along with it still makes the report run.
    if (dealerCode.trimmed() == u"FILO"_s) {
        // The fleet contracts: detailed campaigns that are active; nothing runs yet.
        cbFilo->setChecked(true);
        // Index 1 is "Aktf", added right after "Tümü".
        cbDurum->setCurrentIndex(1);
    } else if (!dealerCode.trimmed().isEmpty()) {
        scrSelectData(bayi->dealer, dealerCode.trimmed());
        given = true;
    }
    if (!partCode.trimmed().isEmpty()) {
        edParca->setText(partCode.trimmed());
        given = true;
    }
    if (campaignNo > 0) {
        scrSelectData(lcKampanya, campaignNo);
        given = true;
    }
    return given;
}

// The conditions are collected for the {where} mark, which stands behind WHERE 1 = 1, so the
// statement stays valid when no criterion is filled. Values are passed beside the text and not
// pasted into it.
ReportQuery TFormBakimKampanyaRapor::buildQuery() const
{
    ReportQuery q(kScrContractSql);
    const QString w = u"where"_s;
    // Only 1 and 2 narrow the list. An empty box reads as 0 and adds no condition, like any other
    // value.
    if (const int org = BoxValue(cbOrg).toInt(); org == 1 || org == 2) q.add(w, u"M.ORG_TIP = %1"_s, {org});
    q.addEquals(w, u"M.SERVIS_KOD"_s, bayi->dealerCode());
    // The two dates test different columns: the campaign must start on or after the first and end
    // on or before the second. For 1 to 31 March, a campaign running from February to April is
    // left out although it overlaps.
    q.addDateFrom(w, u"M.KAMPBASTRH"_s, scrDate(dtTarih1));
    q.addDateTo(w, u"M.KAMPSONTRH"_s, scrDate(dtTarih2));
    q.addEquals(w, u"M.SNO"_s, BoxValue(lcKampanya));
    q.addEquals(w, u"M.ALT_TIP"_s, BoxValue(cbKampGrup));
    if (cbFilo->isChecked()) q.add(w, u"M.DETAYLI = 1"_s);
    if (const QVariant st = cbDurum->currentData(); st.isValid()) q.add(w, u"M.STATU = %1"_s, {st.toInt()});
    // Compares the campaign's vehicles (Y), not the steps (B), so a listed vehicle without any
    // maintenance step still appears.
    q.addIn(w, u"Y.SASE_NO"_s, CriteriaLines(mmSase->toPlainText()));
    return q;
}

// Also called before the window is shown, when preset returned true. The query runs first, so the
// definitions below are applied to the columns of the new result.
void TFormBakimKampanyaRapor::btnListClick()
{
    scrRun(*this, buildQuery());
    DefineFields(Query1, {
        {.name = "SNO", .caption = "Kamp.No", .format = "0"},
        {.name = "KAMP_TIP", .caption = "Kamp.Tip", .valueList = "cxRepSerKampTip"},
        {.name = "ALT_TIP", .caption = "Kamp.Grubu", .valueList = "cxRepSerKampGrup"},
        {.name = "ADI", .caption = "Kamp.Adı"},
        {.name = "KAMPBASTRH", .caption = "Kamp.Başlangıç Tarih", .format = "dd.MM.yyyy"},
        {.name = "KAMPSONTRH", .caption = "Kamp.Bitiş Tarih", .format = "dd.MM.yyyy"},
        {.name = "ISK_ISC", .caption = "Müş. İşç.İsk", .format = ",0.00"},
        {.name = "ISK_YP", .caption = "Müş.Yp.İsk.", .format = ",0.00"},
        {.name = "ISK_DGR1", .caption = "Müş.Yağ.İsk", .format = ",0.00"},
        {.name = "MER_FAT_ISC", .caption = "İşç.Destek ", .format = ",0.00"},
        {.name = "MER_FAT_YP", .caption = "YP.Destek", .format = ",0.00"},
        {.name = "MER_FAT_DGR1", .caption = "Yağ.Destek", .format = ",0.00"},
        {.name = "STATU", .caption = "Kamp.Durum"},
        {.name = "ORG_TIP", .caption = "Organizasyon", .valueList = "cxOrg", .hidden = true},
        {.name = "SERVIS_KOD", .caption = "Uygulayan Bayi", .hidden = true},
        {.name = "SERVIS_ADI", .caption = "Uygulayan Bayi Adı", .hidden = true},
        {.name = "SASE_NO", .caption = "Şase No"},
        {.name = "ANA_MODEL", .caption = "Ana Model"},
        {.name = "BAKIM_KM", .caption = "Bakım Km", .format = ",0"},
        {.name = "PAKET_NO", .caption = "PaketNo", .format = "0"},
        {.name = "YAP_STATU", .caption = "Yapılma Durum"},
        {.name = "YAP_BAYI", .caption = "Yapan Bayi"},
        {.name = "YAP_BAYI_ADI", .caption = "Bayi Adı"},
        {.name = "YAP_TRH", .caption = "Yapılma Tarihi", .format = "dd.MM.yyyy"},
        {.name = "YAP_IENO", .caption = "İş Emri No"},
        {.name = "ODE_TUTAR", .caption = "Destek Tutar", .format = ",0.00"},
        {.name = "EX_TUTAR", .caption = "Ekstre Tutar", .format = ",0.00"},
        {.name = "KART_ID", .caption = "Vergi/Kimlik No"},
        {.name = "PLAKA", .caption = "Plaka"},
    });
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    // The support amount belongs to the single step and can be added up. EX_TUTAR is a statement's
    // total, repeated on each step of the same campaign, dealer and work order: two steps under a
    // total of 500 would add up to 1000, so it has no footer.
    cxGrid1DBTableView1->setFooterSummary(u"ODE_TUTAR"_s, SummaryKind::Sum, u",0.00"_s);
    // A row stands for a maintenance step, so a vehicle with three steps is on three of the rows.
    cxGrid1DBTableView1->setFooterSummary(u"SASE_NO"_s, SummaryKind::Count, u",0"_s);
}

// --- service-campaign statement report ---------------------------------------------------------

TFormServisKampanyaRapor::TFormServisKampanyaRapor(QWidget *parent) : TFormPivotStandart(parent)
{
    setObjectName(u"FormServisKampanyaRapor"_s);
    setWindowTitle(u"Servis Kampanya Ekstre Raporu"_s);
    resize(1200, 680);
    auto *g = new QGridLayout;
    int at = 0;
    bayi = new OrgDealerBoxes(pnlCriteria, "cbBayiOrg", "lcBayi");
    cbOrg = ValueListBox(pnlCriteria, "cbOrg", u"cxOrg"_s, true);
    dtTarih1 = OptionalDateBox(pnlCriteria, "dtTarih1");
    dtTarih2 = OptionalDateBox(pnlCriteria, "dtTarih2");
    lcKampanya = new QComboBox(pnlCriteria);
    lcKampanya->setObjectName(u"lcKampanya"_s);
    lcKampanya->setMinimumWidth(200);
    edParca = new QLineEdit(pnlCriteria);
    edParca->setObjectName(u"edParca"_s);
    edParca->setMinimumWidth(120);
    btnParcaSec = new QPushButton(u"Seç"_s, pnlCriteria);
    btnParcaSec->setObjectName(u"btnParcaSec"_s);
    // In a dialog an auto-default button can react to Enter pressed in a field; here that would
    // open the part picker.
    btnParcaSec->setAutoDefault(false);
    // The text box and its button move into one holder widget, so scrPlace can treat them as a
    // single editor under one caption.
    auto *partBox = new QWidget(pnlCriteria);
    auto *pl = new QHBoxLayout(partBox);
    pl->setContentsMargins(0, 0, 0, 0);
    edParca->setParent(partBox);
    btnParcaSec->setParent(partBox);
    pl->addWidget(edParca);
    pl->addWidget(btnParcaSec);
    cbKampGrup = ValueListBox(pnlCriteria, "cbKampGrup", u"cxRepSerKampGrup"_s, true);
    cbExStatu = ValueListBox(pnlCriteria, "cbExStatu", u"cxMKampExtreStatu"_s, true);
    mmSase = scrChassisBox(pnlCriteria);
    scrPlace(g, at, u"Bayi Organizasyon"_s, bayi->org);
    scrPlace(g, at, u"Bayi"_s, bayi->dealer);
    scrPlace(g, at, u"Organizasyon"_s, cbOrg);
    scrPlace(g, at, u"Kampanya"_s, lcKampanya);
    scrPlace(g, at, u"Tarih Aralığı"_s, dtTarih1);
    scrPlace(g, at, u"-"_s, dtTarih2);
    scrPlace(g, at, u"Parça Kodu/Adı"_s, partBox);
    scrPlace(g, at, u"Kampanya &Grubu"_s, cbKampGrup);
    scrPlace(g, at, u"Ekstre Durum"_s, cbExStatu);
    scrPlace(g, at, u"Şase Nolar"_s, mmSase);
    criteriaLayout()->addLayout(g);
    criteriaLayout()->addStretch();
    // As in the contract report, the organisation is settled before the campaigns are read and
    // before the signal is connected.
    ApplyUserOrgType(cbOrg);
    ApplyUserOrgType(bayi->org);
    refillCampaigns();
    connect(cbOrg, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { refillCampaigns(); }); });
    connect(btnParcaSec, &QPushButton::clicked, this, Guarded([this] {
                // An empty code leaves what was typed in the part box.
                const QString code = PickStockItem(1).StokKod.trimmed();
                if (!code.isEmpty()) edParca->setText(code);
            }));
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { btnListClick(); }));
}

void TFormServisKampanyaRapor::refillCampaigns() { scrFillCampaigns(lcKampanya, BoxValue(cbOrg)); }

// Sets the boxes in the same order as the contract report, organisation before campaign, and
// returns true under the same conditions. FILO has no special meaning here and is looked up like
// any dealer code. The part code goes into a visible box that the user can change before listing
// again.
bool TFormServisKampanyaRapor::preset(const QString &dealerCode, const QString &partCode, int organisation, double campaignNo)
{
    bool given = false;
    if (organisation > 0 && cbOrg->isEnabled()) scrSelectData(cbOrg, organisation);
    // Needed when cbOrg was disabled or already showed the organisation, as its signal does not
    // fire then.
    refillCampaigns();
    if (!dealerCode.trimmed().isEmpty()) {
        scrSelectData(bayi->dealer, dealerCode.trimmed());
        given = true;
    }
    if (!partCode.trimmed().isEmpty()) {
        edParca->setText(partCode.trimmed());
        given = true;
    }
    if (campaignNo > 0) {
        scrSelectData(lcKampanya, campaignNo);
        given = true;
    }
    return given;
}

// Combines conditions on the statement head (H), its lines (L), the dealer (S), the campaign (K)
// and the work order (E). The last three are left joins, so a condition on one of them also drops
// the lines for which no such record was found.
ReportQuery TFormServisKampanyaRapor::buildQuery() const
{
    ReportQuery q(kScrStatementSql);
    const QString w = u"where"_s;
    // A dealer's ORG_TIP is a set of bits: a dealer with 3 is found for organisation 1 and for 2,
    // since 3 & 1 and 3 & 2 are both above 0. A null counts as 0 and matches neither.
    if (const int dealerOrg = bayi->organisation(); dealerOrg > 0)
        q.add(w, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {dealerOrg});
    // The statement's own organisation is a plain value and is compared for equality, unlike the
    // dealer's bits above.
    if (const int org = BoxValue(cbOrg).toInt(); org == 1 || org == 2) q.add(w, u"H.EX_ORGTIP = %1"_s, {org});
    q.addEquals(w, u"H.EX_BAYI"_s, bayi->dealerCode());
    // Both ends test the statement's date, so the range picks whole statements; the date of the
    // single line, L.TARIH, plays no part.
    q.addDateFrom(w, u"H.EX_TARIH2"_s, scrDate(dtTarih1));
    q.addDateTo(w, u"H.EX_TARIH2"_s, scrDate(dtTarih2));
    // The number can stand on the statement head or on the line, and a match in either is enough.
    // The one value serves both places marked %1.
    if (const QVariant k = BoxValue(lcKampanya); k.isValid() && !k.isNull())
        q.add(w, u"H.EX_KAMPNO = %1 OR L.KAMPNO = %1"_s, {k.toDouble()});
    // PI_KOD holds the codes of more than one line type, so the type test keeps an equal code on
    // another kind of line out of the result.
    if (const QString part = edParca->text().trimmed(); !part.isEmpty())
        q.add(w, u"L.TIP = 'P' AND L.PI_KOD = %1"_s, {part});
    q.addEquals(w, u"K.ALT_TIP"_s, BoxValue(cbKampGrup));
    // Tested for a missing value and not for being above 0, so a status of 0 would still filter.
    if (const QVariant st = BoxValue(cbExStatu); st.isValid() && !st.isNull()) q.add(w, u"H.EX_STATU = %1"_s, {st.toInt()});
    // The chassis number comes from the work order, so lines whose work order is gone disappear
    // once chassis numbers are entered.
    q.addIn(w, u"E.SASI_NO"_s, CriteriaLines(mmSase->toPlainText()));
    return q;
}

// Runs the query, then sets up the grid and the pivot from the same Query1. The order matters, as
// the pivot takes its captions from the labels that DefineFields sets.
void TFormServisKampanyaRapor::btnListClick()
{
    scrRun(*this, buildQuery());
    DefineFields(Query1, {
        {.name = "EX_NO", .caption = "Ekstre No", .format = "0"},
        {.name = "EX_BAYI", .caption = "Bayi Kod"},
        {.name = "BAYI_ADI", .caption = "Bayi Adı"},
        {.name = "EX_TARIH", .caption = "Ex.Donem Baş", .format = "dd.MM.yyyy"},
        {.name = "EX_TARIH2", .caption = "Ekstre Tarihi", .format = "dd.MM.yyyy"},
        {.name = "EX_YIL", .caption = "Ekstre Yıl", .format = "0"},
        {.name = "EX_AY", .caption = "Ekstre Ay", .format = "0"},
        {.name = "EX_STATU", .caption = "Ekstre Durum", .valueList = "cxMKampExtreStatu"},
        {.name = "EX_DONEM", .caption = "Dönem"},
        {.name = "EX_FATRH", .caption = "Bayi Fatura Tarihi", .format = "dd.MM.yyyy"},
        {.name = "EX_FATNO", .caption = "Bayi Fatura No"},
        {.name = "EX_ORGTIP", .caption = "Organizasyon", .valueList = "cxOrg"},
        {.name = "EX_KAMPNO", .caption = "Ekstre Kamp.No", .format = "0"},
        {.name = "EX_ADET", .caption = "Araç Adet", .format = ",0"},
        {.name = "KAMPNO", .caption = "Kampanya No", .format = "0"},
        {.name = "PAKETNO", .caption = "Paket No", .format = "0"},
        {.name = "ISEMRI", .caption = "İş Emri No"},
        {.name = "TARIH", .caption = "Tarih", .format = "dd.MM.yyyy"},
        {.name = "IE_TIP", .caption = "İş Emri Tipi", .valueList = "cxIeTip"},
        {.name = "TIP", .caption = "P/I"},
        {.name = "SIRANO", .caption = "Sıra No"},
        {.name = "PI_KOD", .caption = "Kod"},
        {.name = "PI_AD", .caption = "Adı"},
        {.name = "MIKTAR", .caption = "Miktar", .format = ",0.##"},
        {.name = "MUS_ISK", .caption = "Müş.İsk.", .format = ",0.00"},
        {.name = "MUS_FYT", .caption = "Müş.Fiyat", .format = ",0.00"},
        {.name = "MER_ISK", .caption = "Mer.İsk.", .format = ",0.00"},
        {.name = "MER_KBL", .caption = "Kabul %", .format = ",0.00"},
        {.name = "MER_KBL_ADET", .caption = "Kabul Adet", .format = ",0.##"},
        {.name = "MER_FYT", .caption = "Mer.Fiyat", .format = ",0.00"},
        {.name = "KAMP_ADI", .caption = "Kampanya Adı"},
        {.name = "KAMP_TIP", .caption = "Kamp.Tip", .valueList = "cxRepSerKampTip"},
        {.name = "ALT_TIP", .caption = "Kamp.Grubu", .valueList = "cxRepSerKampGrup"},
        {.name = "MASRAF_YERI", .caption = "Masraf Yeri"},
        {.name = "SASI_NO", .caption = "Şase No"},
        {.name = "ANA_MODEL", .caption = "Model Grubu"},
        {.name = "FIRMA_ADI", .caption = "Müşteri Adı"},
        {.name = "MUS_TUT", .caption = "Müş.Tut", .format = ",0.00"},
        {.name = "MER_TUT", .caption = "Mer.Tut", .format = ",0.00"},
    });
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    // Both amounts are worked out in the statement. MUS_TUT is price less discount times quantity:
    // 200 at 10 percent for 3 pieces gives 540. MER_TUT takes the accepted quantity for parts, so
    // a price of 50 with 4 used and 3 accepted gives 150, while another line type with quantity 4
    // gives 200.
    cxGrid1DBTableView1->setFooterSummary(u"MER_TUT"_s, SummaryKind::Sum, u",0.00"_s);
    cxGrid1DBTableView1->setFooterSummary(u"MUS_TUT"_s, SummaryKind::Sum, u",0.00"_s);
    // The pivot starts with the dealers and their campaigns down, the statement months across,
    // and the headquarters and customer amounts in the cells; the other fields wait as filters.
    cxPivot1->engine().readFields();
    PivotEngine &e = cxPivot1->engine();
    // Every field goes to the filter area first and the chosen ones are then moved out. As this
    // happens at each listing, an arrangement made by hand in the pivot returns to this starting
    // one.
    for (const PivotField &f : e.fields()) e.setArea(f.fieldName, PivotArea::Filter);
    e.setArea(u"BAYI_ADI"_s, PivotArea::Row);
    e.setArea(u"KAMP_ADI"_s, PivotArea::Row);
    // The year is needed beside the month: EX_AY holds just 1 to 12, so without it March of two
    // different years would fall into one column.
    e.setArea(u"EX_YIL"_s, PivotArea::Column);
    e.setArea(u"EX_AY"_s, PivotArea::Column);
    e.setArea(u"MER_TUT"_s, PivotArea::Data);
    e.setArea(u"MUS_TUT"_s, PivotArea::Data);
    // Gives the pivot the same captions as the grid. A pivot field with no matching dataset field
    // keeps the caption it has.
    for (PivotField &f : e.fields())
        if (const Field *d = Query1->findField(f.fieldName)) f.caption = d->displayLabel();
    // Comes last, so that the pivot is drawn with the new areas and captions.
    cxPivot1->refresh();
}

// When preset returns true the report is run before the dialog opens and the window appears with
// its rows; otherwise the user completes the criteria and lists. The early run is not wrapped in
// Guarded like the button's, so an exception from it goes to the caller and the dialog does not
// open.
void ShowMaintenanceContractReport(const QString &dealerCode, const QString &partCode, int organisation, double campaignNo)
{
    TFormBakimKampanyaRapor form;
    if (form.preset(dealerCode, partCode, organisation, campaignNo)) form.btnListClick();
    Ui().execDialog(&form);
}

void ShowServiceCampaignStatementReport(const QString &dealerCode, const QString &partCode, int organisation,
                                        double campaignNo)
{
    // The form lives on the stack for the length of the dialog, so its criteria and rows are gone
    // when this function returns and each call starts afresh.
    TFormServisKampanyaRapor form;
    if (form.preset(dealerCode, partCode, organisation, campaignNo)) form.btnListClick();
    Ui().execDialog(&form);
}
