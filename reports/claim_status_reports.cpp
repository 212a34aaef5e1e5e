/*
 * Turns claim data into two warranty reports: a printed count per dealer and outcome, and an
 * on-screen grid of dealer performance. For the printed one, the window's boxes feed buildQuery(),
 * report() runs that statement on Query1 and builds the document from its rows, and criteria()
 * hands the same choices back once the window has closed. The grid window instead passes its boxes
 * as parameters to a server function, with null for a choice left open. Both read their date boxes
 * through statusDate(), where an invalid value stands for no date.
 */
#include "reports/claim_status_reports.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/org_dealer_boxes.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Per dealer: its claims and how many are approved (also those on a statement), rejected,
// to be corrected, new or corrected, and checked.
const QString kClaimStatusSql = uR"(SELECT M.CL_BAYI, S.SER_ADI, count(*) AS CLAIM_ADET,
       count(*) FILTER (WHERE COALESCE(btrim(M.CL_DURUM), '') IN ('O', 'E')) AS DRM1,
       count(*) FILTER (WHERE COALESCE(btrim(M.CL_DURUM), '') = 'R') AS DRM2,
       count(*) FILTER (WHERE COALESCE(btrim(M.CL_DURUM), '') = 'D') AS DRM3,
       count(*) FILTER (WHERE COALESCE(btrim(M.CL_DURUM), '') IN ('', 'U')) AS DRM4,
       count(*) FILTER (WHERE COALESCE(btrim(M.CL_DURUM), '') = 'B') AS DRM5
  FROM CLAIMM M
  LEFT JOIN SERVISLR S ON S.SER_KOD = M.CL_BAYI
  LEFT JOIN MODEL MD ON MD.ARC_MODEL_KODU = M.CL_ARACTIP
 WHERE M.CL_BAYI IS NOT NULL {where}
 GROUP BY M.CL_BAYI, S.SER_ADI
 ORDER BY M.CL_BAYI)"_s;

// Gives midnight at the start of the chosen day, or an invalid QDateTime when the box holds
// kNoDate or anything earlier. The result never covers the rest of the day, so an upper limit
// needs that added where it is used.
QDateTime statusDate(const QDateEdit *e)
{
    return e->date() > kNoDate ? QDateTime(e->date(), QTime(0, 0)) : QDateTime();
}

// Applies the same test as statusDate(), so a date is printed in the criteria line exactly when
// the query gets one; an unset box gives an empty string.
QString typedDate(const QDateEdit *e) { return e->date() > kNoDate ? e->text().trimmed() : QString(); }

// The order of the two calls matters: ValueListBox looks its list up by the name cxGarTip, which
// has to be registered by then. Both windows get their box here and so share that order.
QComboBox *warrantyTypeBox(QWidget *parent)
{
    DM1();   // the data module registers the warranty types
    return ValueListBox(parent, "cbGarTip", u"cxGarTip"_s, true);
}

}   // namespace

// --- claim status report ----------------------------------------------------------------------

TFormClaimDurumSor::TFormClaimDurumSor(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FormClaimDurumSor"_s);
    setWindowTitle(u"Claim Durum Raporu"_s);
    // One dataset serves each run of report(), which closes it again at the end; the dialog owns
    // it as its parent.
    Query1 = new Dataset(this);
    Query1->setReadOnly(true);
    auto *form = new QFormLayout(this);
    bayi = new OrgDealerBoxes(this, "cbBayiOrg", "lcBayi");
    cbAracOrg = ValueListBox(this, "cbAracOrg", u"cxOrg"_s, false);
    ApplyUserOrgType(cbAracOrg);
    cbGarTip = warrantyTypeBox(this);
    dtGonderme1 = OptionalDateBox(this, "dtGonderme1");
    dtGonderme2 = OptionalDateBox(this, "dtGonderme2");
    dtTalep1 = OptionalDateBox(this, "dtTalep1");
    dtTalep2 = OptionalDateBox(this, "dtTalep2");
    // Puts two date boxes into one form row. They were created on the dialog, but adding them to
    // the layout of w makes w their parent.
    auto pair = [this](QWidget *a, QWidget *b) {
        auto *w = new QWidget(this);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(a);
        h->addWidget(new QLabel(u"-"_s, w));
        h->addWidget(b);
        return w;
    };
    form->addRow(u"Bayi Organizasyon"_s, bayi->org);
    form->addRow(u"Araç Organizasyon"_s, cbAracOrg);
    form->addRow(u"Bayi"_s, bayi->dealer);
    form->addRow(u"Gönderme Tarihi"_s, pair(dtGonderme1, dtGonderme2));
    form->addRow(u"Talep Tarihi"_s, pair(dtTalep1, dtTalep2));
    form->addRow(u"Garanti Tipi"_s, cbGarTip);
    auto *buttons = new QHBoxLayout;
    btnTamam = NamedButton(this, "btnTamam", u"Tamam"_s);
    btnVazgec = NamedButton(this, "btnVazgec", u"Vazgeç"_s);
    buttons->addStretch();
    buttons->addWidget(btnTamam);
    buttons->addWidget(btnVazgec);
    form->addRow(buttons);
    // "Tamam" is the window's OK: the report is previewed and the window closes, also when
    // the statement fails.
    connect(btnTamam, &QPushButton::clicked, this, [this] {
        RunGuarded([this] { PreviewDocument(report(), this); });
        // Sets the dialog's result to Accepted, which criteria() reads afterwards to tell this
        // exit from btnVazgec.
        accept();
    });
    connect(btnVazgec, &QPushButton::clicked, this, &QDialog::reject);
}

ReportQuery TFormClaimDurumSor::buildQuery() const
{
    ReportQuery q(kClaimStatusSql);
    // Names the {where} mark of kClaimStatusSql. The mark follows a condition that is always
    // present, so the statement stays valid when nothing is added.
    const QString w = u"where"_s;
    const int dealerOrg = bayi->organisation();
    // ORG_TIP is tested as a bit mask: with 1 chosen, a dealer with 3 matches (3 & 1 = 1) and one
    // with 2 does not (2 & 1 = 0). A dealer with no SERVISLR row or a null ORG_TIP counts as 0 and
    // drops out.
    if (dealerOrg > 0) q.add(w, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {dealerOrg});
    const int carOrg = BoxValue(cbAracOrg).toInt();
    // Only 1 and 2 narrow the report, by equality and not by bits. The condition also drops claims
    // whose model has no MODEL row, since the left join leaves MD.ORG_TIP null there.
    if (carOrg == 1 || carOrg == 2) q.add(w, u"MD.ORG_TIP = %1"_s, {carOrg});
    q.addEquals(w, u"M.CL_BAYI"_s, bayi->dealerCode());
    // The upper dates include their whole day.
    q.addDateFrom(w, u"M.CL_GONTRH"_s, statusDate(dtGonderme1));
    q.addDateTo(w, u"M.CL_GONTRH"_s, statusDate(dtGonderme2));
    // The claim date is CL_TAMIRTRH, or CL_BASTRH when the first is null. Both limits must use the
    // same expression, or a claim could be tested against two different dates.
    q.addDateFrom(w, u"COALESCE(M.CL_TAMIRTRH, M.CL_BASTRH)"_s, statusDate(dtTalep1));
    q.addDateTo(w, u"COALESCE(M.CL_TAMIRTRH, M.CL_BASTRH)"_s, statusDate(dtTalep2));
    q.addEquals(w, u"M.CL_GARTIP"_s, BoxValue(cbGarTip).toString());
    return q;
}

QString TFormClaimDurumSor::criteriaLine() const
{
    return u"Gönderme Trh: "_s + typedDate(dtGonderme1) + u" - "_s + typedDate(dtGonderme2) + u" Talep Trh:"_s
           + typedDate(dtTalep1) + u" - "_s + typedDate(dtTalep2);
}

// Query1 has to stay open and the local model alive until BuildReport() has returned, because the
// layout only points to the model and the model reads its rows from Query1.
PrintDocument TFormClaimDurumSor::report()
{
    const ReportQuery q = buildQuery();
    q.applyTo(*Query1);
    ShowStatementIfDebugging(Query1->sql(), q.boundValues());
    Query1->open();
    DatasetModel model(Query1);
    ReportLayout l;
    l.title = u"CLAIM DURUM RAPORU"_s;
    l.criteria = criteriaLine();
    l.model = &model;
    l.grandTotalText = u"Toplam"_s;
    // Of 10 claims with 4 on O, 1 on E, 2 on R and 3 blank, the row shows 10, DRM1 5, DRM2 2 and
    // DRM4 3. A status outside the listed codes counts in CLAIM_ADET alone, so the outcome columns
    // can add up to less than the total.
    l.fields = {ReportField(u"CL_BAYI"_s, u"Bayi "_s, 22), ReportField(u"SER_ADI"_s, u"Bayi Adı"_s, 50),
                ReportField(u"CLAIM_ADET"_s, u"Claim Adet"_s, 20, SummaryKind::Sum, u"0"_s),
                ReportField(u"DRM1"_s, u"Kabul"_s, 16, SummaryKind::Sum, u"0"_s),
                ReportField(u"DRM2"_s, u"Red"_s, 16, SummaryKind::Sum, u"0"_s),
                ReportField(u"DRM3"_s, u"Düzelt."_s, 16, SummaryKind::Sum, u"0"_s),
                // Checked claims under "Kont.Edildi", new and corrected ones under "O.Bekleyen".
                ReportField(u"DRM5"_s, u"Kont.Edildi"_s, 24, SummaryKind::Sum, u"0"_s),
                ReportField(u"DRM4"_s, u"O.Bekleyen"_s, 24, SummaryKind::Sum, u"0"_s)};
    const PrintDocument doc = BuildReport(l);
    Query1->close();
    return doc;
}

// Meant to be called after the window has closed, since GeriDon depends on the dialog's result.
// ClearSorgu() comes first so that the fields not set below hold no leftovers.
TSorgu TFormClaimDurumSor::criteria() const
{
    TSorgu s;
    ClearSorgu(s);
    s.BayiOrg = bayi->organisation();
    const int carOrg = BoxValue(cbAracOrg).toInt();
    // The same test as in buildQuery(): a value that did not narrow the report is handed back as
    // -1.
    s.AracOrg = carOrg == 1 || carOrg == 2 ? carOrg : -1;
    s.SorguSecStr = bayi->dealerCode();
    s.trh1 = statusDate(dtGonderme1);
    // The upper dates go back as midnight of the chosen day, without the whole-day extension that
    // the query applies.
    s.trh2 = statusDate(dtGonderme2);
    s.trh3 = statusDate(dtTalep1);
    s.trh4 = statusDate(dtTalep2);
    s.SorguStrX = BoxValue(cbGarTip).toString();
    s.GeriDon = result() == QDialog::Accepted ? u"T"_s : u"0"_s;
    return s;
}

// The argument is only written, never read, so earlier criteria do not preset the boxes. It is
// overwritten after a cancel too, and GeriDon is then "0" instead of "T".
void ShowClaimStatusReport(TSorgu &criteria)
{
    TFormClaimDurumSor form;
    Ui().execDialog(&form);
    criteria = form.criteria();
}

// --- dealer warranty performance ------------------------------------------------------------

TFormBayiGarantiPerformans::TFormBayiGarantiPerformans(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FormBayiGarantiPerformans"_s);
    setWindowTitle(u"Bayi Garanti Performans Raporu"_s);
    // Qt deletes the window on close, so it must be created with new and not be touched by the
    // caller afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    bayi = new OrgDealerBoxes(pnlCriteria, "cbBayiOrg", "lcBayi");
    cbGarTip = warrantyTypeBox(pnlCriteria);
    dtGonderme1 = OptionalDateBox(pnlCriteria, "dtGonderme1");
    dtGonderme2 = OptionalDateBox(pnlCriteria, "dtGonderme2");
    QHBoxLayout *c = criteriaLayout();
    c->addWidget(new QLabel(u"Bayi Organizasyon"_s, pnlCriteria));
    c->addWidget(bayi->org);
    c->addWidget(new QLabel(u"Bayi"_s, pnlCriteria));
    c->addWidget(bayi->dealer);
    c->addWidget(new QLabel(u"Garanti Tipi"_s, pnlCriteria));
    c->addWidget(cbGarTip);
    c->addWidget(new QLabel(u"Gönderme Tarihi"_s, pnlCriteria));
    c->addWidget(dtGonderme1);
    c->addWidget(dtGonderme2);
    c->addStretch();
    // The casts fix the type of each argument, which matters for the choices that btnListClick()
    // passes as null.
    Query1->setSql(u"SELECT * FROM SP_GET_BAYICLAIMPERFORMANS(CAST(:ORG_TIP AS smallint), CAST(:BAYI_KOD AS varchar), "
                   "CAST(:TALEP_TIP AS varchar), CAST(:TARIHB AS timestamp), CAST(:TARIHE AS timestamp))"_s);
    connect(btnList, &QPushButton::clicked, this,
            Guarded([this] { KeepGridLayout(objectName(), cxGrid1DBTableView1, [this] { btnListClick(); }); }));
    // The columns are captioned from the statement's description before the saved layout
    // comes back over them.
    Query1->describeFields();
    captionFields();
    FormCreate();
}

// Runs once on the described columns, before any rows are fetched, and again after each listing.
// The names have to match the columns the server function returns.
void TFormBayiGarantiPerformans::captionFields()
{
    DefineFields(Query1, {
        {.name = "CL_BAYI", .caption = "Bayi Kodu"}, {.name = "SER_ADI", .caption = "Bayi Adı"},
        {.name = "TALEP_NO", .caption = "Claim No"}, {.name = "TALEP_SAYISI", .caption = "Talep Sayısı"},
        {.name = "TALEP_ONAY", .caption = "Onaylanan Talep Sayısı"},
        {.name = "TALEP_DUZELTME", .caption = "Garanti Talep Revizyon Sayısı"},
        {.name = "TALEP_RET", .caption = "Garanti Talep Ret Sayısı"}, {.name = "TALEP_DIGER", .caption = "Garanti Talep Diğer"},
        {.name = "ORAN_ONAY", .caption = "Oanylanan Talep Oranı %", .format = "0.00"},
        {.name = "ORAN_DUZELTME", .caption = "Garanti Talep Revizyon Oranı %", .format = "0.00"},
        {.name = "ORAN_RET", .caption = "Garanti Talep Ret Oranı %", .format = "0.00"},
        {.name = "ORAN_DIGER", .caption = "Garanti Talep Diğer Oranı %", .format = "0.00"},
    });
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
}

void TFormBayiGarantiPerformans::btnListClick()
{
    // An open choice is sent as null, not as 0 or an empty text, so that the function can tell
    // "not chosen" from a value.
    const int org = bayi->organisation();
    Query1->setParam(u"ORG_TIP"_s, org > 0 ? QVariant(org) : QVariant());
    const QString dealer = bayi->dealerCode();
    Query1->setParam(u"BAYI_KOD"_s, dealer.isEmpty() ? QVariant() : QVariant(dealer));
    const QString type = BoxValue(cbGarTip).toString();
    Query1->setParam(u"TALEP_TIP"_s, type.isEmpty() ? QVariant() : QVariant(type));
    // Both are midnights. The upper one is moved on by a day less one millisecond, so 31 May
    // becomes 31 May 23:59:59.999.
    const QDateTime from = statusDate(dtGonderme1), to = statusDate(dtGonderme2);
    Query1->setParam(u"TARIHB"_s, from.isValid() ? QVariant(from) : QVariant());
    // The whole day of the second date.
    Query1->setParam(u"TARIHE"_s, to.isValid() ? QVariant(to.addDays(1).addMSecs(-1)) : QVariant());
    ReportRunOptions o;
    o.parent = this;
    // Read back from Query1 after all five are set, in the order of the statement, so the values
    // shown are those really passed, nulls included.
    o.shownValues = {Query1->param(u"ORG_TIP"_s), Query1->param(u"BAYI_KOD"_s), Query1->param(u"TALEP_TIP"_s),
                     Query1->param(u"TARIHB"_s), Query1->param(u"TARIHE"_s)};
    RunReportQuery(*Query1, o);
    captionFields();
}

void ShowDealerWarrantyPerformance()
{
    // Each call opens another window, which has no parent and lives until it is closed.
    auto *f = new TFormBayiGarantiPerformans;
    f->show();
    f->raise();
}
