/*
 * Lists two kinds of parts sales, those of the headquarters and the dealers' counter sales, and
 * lets a user with the right put a listed document back in line for transfer. Both windows work
 * alike: buildQuery turns the criteria into conditions for the {where} mark of a fixed statement,
 * and psRun runs it and then has the captions set. A re-queue takes the document's key from the
 * focused row, calls RequeueDocument and, if rows were changed, reopens the list at the same
 * position. The headquarters window can also be opened with criteria already filled in, and then
 * lists by itself when first shown.
 */
#include "reports/parts_sales_lists.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/report_rights.h"
#include "core/ui/data_editors.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/dealer_choice.h"
#include "reports/parts_report_kit.h"
#include "reports/reports_services.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// The left join keeps sales whose payer is not in SERVISLR. ROW_ID settles the order of lines that
// share invoice and line number, which matters because psReopenAt finds its way back by position
// alone.
const QString kPsHqSalesSql = uR"(SELECT B.MUS_ODE, S.SER_ADI2, B.MUS_SIP, B.MUS_TES, B.TARIH, B.SAAT, B.KAYIT_TRH,
       EXTRACT(YEAR FROM B.TARIH)::integer AS YIL, EXTRACT(MONTH FROM B.TARIH)::integer AS AY,
       B.FAT_NO, B.FAT_SIRA, B.FAT_MNO, B.TES_NO, B.TES_SIRA, B.SIP_NO, B.SIP_SIRA, B.TEK_NO, B.SIP_NEDEN,
       B.STOK_KOD, B.FIYAT, B.FIYAT_DVZ, B.MIKTAR, B.BIRIM, B.ORG_TIP, B.SAT_TIP, B.STATU, B.STATU_2, B.ROW_ID
  FROM BAYIYPSPB B
  LEFT JOIN SERVISLR S ON S.SER_KOD = B.MUS_ODE
 WHERE 1 = 1 {where}
 ORDER BY B.MUS_ODE, B.FAT_NO, B.FAT_SIRA, B.ROW_ID)"_s;

// The lateral subquery gives at most one STOK row, so a sale line is not doubled by it, and it
// looks only for lines of SAT_TIP 'P'. For other lines NORVA is 0 and PAY is null, and ANA_GRUP
// then comes from the dealer's own stock record in SERSTK. The same happens for a part found in
// STOK without a PAY.
const QString kPsCounterSalesSql = uR"(SELECT B.BAYI, S.SER_ADI2, B.YIL, B.SATIS_NO, B.SIRANO, B.CARIKOD, C.FIRMA_ADI, C.MERKEZ_BAYI,
       C.ADRES_1, C.ADRES_2, C.SEMT, C.ILI, C.TEL1, C.TEL2, B.TIP, B.FATARIH,
       EXTRACT(MONTH FROM B.FATARIH)::integer AS AY, B.IRSTARIH, B.FATIRSNO, B.IRS_NO, B.SAT_TIP, B.STOK_KODU,
       B.STOK_ADI, B.FIYAT, B.KDV, B.MIKTAR, B.GER_TUT, B.ISK_TUT, B.KDV_TEV, B.IRS_REFNO, B.INSERT_TRH, B.KAMP_NO,
       B.STATU, CASE WHEN K.STOK_KOD_NO IS NULL THEN 0 ELSE 1 END AS NORVA, K.PAY,
       COALESCE(K.PAY, D.ANA_GRUP) AS ANA_GRUP
  FROM BSATIS B
  LEFT JOIN SERVISLR S ON S.SER_KOD = B.BAYI
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = B.BAYI AND C.CARI_KOD = B.CARIKOD
  LEFT JOIN LATERAL (SELECT X.STOK_KOD_NO, X.PAY FROM STOK X
                      WHERE B.SAT_TIP = 'P' AND X.STOK_KOD_NO = B.STOK_KODU LIMIT 1) K ON true
  LEFT JOIN SERSTK D ON D.SER_KOD = B.BAYI AND D.STOK_KOD = B.STOK_KODU
 WHERE B.TIP IN ('F', 'R', 'A', 'E') {where}
 ORDER BY B.BAYI, B.YIL, B.SATIS_NO, B.SIRANO)"_s;

// Each caption group takes three grid columns: group 1 has its caption in column 3 and its editors
// in 4 and 5. A single editor spans both editor columns, which keeps it in line with the pairs
// above and below.
void psAddRow(QGridLayout *g, int row, int col, const QString &caption, QWidget *a, QWidget *b = nullptr)
{
    g->addWidget(new QLabel(caption), row, col * 3);
    if (!b) {
        g->addWidget(a, row, col * 3 + 1, 1, 2);
        return;
    }
    g->addWidget(a, row, col * 3 + 1);
    g->addWidget(b, row, col * 3 + 2);
}

// Reopens the list on the main connection (it reads its own write) and keeps the focused row
// position.
void psReopenAt(Dataset *d, int row)
{
    d->refresh();
    // Row numbers start at 0. If row 12 was focused and only 10 rows come back, the last one, 9,
    // is taken. An empty result has no valid position, so it is left alone.
    if (d->recordCount() > 0) d->setRecNo(qBound(0, row, d->recordCount() - 1));
}

// Shared run of both lists: the open rows are closed before the new statement and its values are
// put on the dataset. The captions function comes last, since the fields are known only after the
// query has run, and it is called without a null test.
void psRun(TFormRaporStandart *form, const ReportQuery &q, void (*captions)(TFormRaporStandart *))
{
    form->Query1->close();
    q.applyTo(*form->Query1);
    ReportRunOptions o;
    o.parent = form;
    o.shownValues = q.boundValues();
    RunReportQuery(*form->Query1, o);
    captions(form);
}

void psHqCaptions(TFormRaporStandart *f)
{
    Dataset *q = f->Query1;
    // The two state columns mirror the two re-queue buttons: STATU is what the dispatch note
    // button resets, STATU_2 what the invoice button resets. ROW_ID is fetched for the sort order
    // and kept off the grid.
    DefineFields(q, {{.name = "MUS_ODE", .caption = "Ödeyen"},
                     {.name = "SER_ADI2", .caption = "Bayi Adı"},
                     {.name = "MUS_SIP", .caption = "Sipariş Veren"},
                     {.name = "MUS_TES", .caption = "Teslim Alan"},
                     {.name = "TARIH", .caption = "Fat.Tarih"},
                     {.name = "SAAT", .caption = "Fat.Saat", .format = "dd.MM.yyyy hh:mm"},
                     {.name = "KAYIT_TRH", .caption = "Sevk Tarih"},
                     {.name = "YIL", .caption = "Yıl"},
                     {.name = "AY", .caption = "Ay"},
                     {.name = "FAT_NO", .caption = "Fat.No"},
                     {.name = "FAT_SIRA", .caption = "Fat.Sıra"},
                     {.name = "FAT_MNO", .caption = "Matbu No"},
                     {.name = "TES_NO", .caption = "İrsaliye No"},
                     {.name = "TES_SIRA", .caption = "İrs.Sıra"},
                     {.name = "SIP_NO", .caption = "Sip.No"},
                     {.name = "SIP_SIRA", .caption = "Sip.Sıra"},
                     {.name = "TEK_NO", .caption = "Teklif No"},
                     {.name = "SIP_NEDEN", .caption = "Sip.Neden"},
                     {.name = "STOK_KOD", .caption = "Parça Kodu"},
                     {.name = "FIYAT", .caption = "Fiyat", .format = ",0.00"},
                     {.name = "FIYAT_DVZ", .caption = "Döviz"},
                     {.name = "MIKTAR", .caption = "Miktar", .format = ",0.##"},
                     {.name = "BIRIM", .caption = "Birim"},
                     {.name = "ORG_TIP", .caption = "Org.Tip"},
                     {.name = "SAT_TIP", .caption = "SetDetay"},
                     {.name = "STATU", .caption = "Statü (İrs)"},
                     {.name = "STATU_2", .caption = "Statü (Fat)"},
                     {.name = "ROW_ID", .hidden = true}});
    ApplyFieldCaptions(f->cxGrid1DBTableView1, q);
    f->cxGrid1DBTableView1->setFooterSummary(u"MIKTAR"_s, SummaryKind::Sum, u",0.##"_s);
    f->cxGrid1DBTableView1->setFooterSummary(u"FIYAT"_s, SummaryKind::Sum, u",0.00"_s);
}

void psCounterCaptions(TFormRaporStandart *f)
{
    Dataset *q = f->Query1;
    DefineFields(q, {{.name = "BAYI", .caption = "Bayi"},
                     {.name = "SER_ADI2", .caption = "Bayi Adı"},
                     {.name = "YIL", .caption = "Yıl"},
                     {.name = "SATIS_NO", .caption = "Satış No"},
                     {.name = "SIRANO", .caption = "Sıra"},
                     {.name = "CARIKOD", .caption = "Cari Kod"},
                     {.name = "FIRMA_ADI", .caption = "Firma Adı"},
                     {.name = "MERKEZ_BAYI", .caption = "Kime Kesildi"},
                     {.name = "ADRES_1", .caption = "Adres 1"},
                     {.name = "ADRES_2", .caption = "Adres 2"},
                     {.name = "SEMT", .caption = "Semt"},
                     {.name = "ILI", .caption = "İli"},
                     {.name = "TEL1", .caption = "Tel 1"},
                     {.name = "TEL2", .caption = "Tel 2"},
                     {.name = "TIP", .caption = "Tip"},
                     {.name = "FATARIH", .caption = "Fat.Tarih"},
                     {.name = "AY", .caption = "Ay"},
                     {.name = "IRSTARIH", .caption = "İrs.Tarih"},
                     {.name = "FATIRSNO", .caption = "Belge No"},
                     {.name = "IRS_NO", .caption = "İrs.No"},
                     {.name = "SAT_TIP", .caption = "Sat.Tip"},
                     {.name = "STOK_KODU", .caption = "Parça Kodu"},
                     {.name = "STOK_ADI", .caption = "Parça Adı"},
                     {.name = "FIYAT", .caption = "Fiyat", .format = ",0.00"},
                     {.name = "KDV", .caption = "KDV"},
                     {.name = "MIKTAR", .caption = "Miktar", .format = ",0.##"},
                     {.name = "GER_TUT", .caption = "Tutar", .format = ",0.00"},
                     {.name = "ISK_TUT", .caption = "İskonto", .format = ",0.00"},
                     {.name = "KDV_TEV", .caption = "KDV Tevkifat"},
                     {.name = "IRS_REFNO", .caption = "İrs.Ref.No"},
                     {.name = "INSERT_TRH", .caption = "Aktarım Tarihi"},
                     {.name = "KAMP_NO", .caption = "Kamu Kamp.No"},
                     {.name = "STATU", .caption = "Statü"},
                     {.name = "NORVA", .caption = "Norva Parça"},
                     {.name = "PAY", .caption = "Norva Grup"},
                     {.name = "ANA_GRUP", .caption = "Bayi Grup", .valueList = "repStokAnaGrup"}});
    GridView *g = f->cxGrid1DBTableView1;
    ApplyFieldCaptions(g, q);
    // Grouping comes before expandAll, so that the groups made here are the ones opened and the
    // list starts with its lines in view.
    g->groupBy({u"BAYI"_s, u"SATIS_NO"_s});
    g->expandAll();
    g->setFooterSummary(u"SIRANO"_s, SummaryKind::Count);
    g->setFooterSummary(u"FATIRSNO"_s, SummaryKind::Count);
    g->setFooterSummary(u"GER_TUT"_s, SummaryKind::Sum, u",0.00"_s);
    g->setFooterSummary(u"ISK_TUT"_s, SummaryKind::Sum, u",0.00"_s);
    // These figures belong to a dealer or a sale, while the footer above covers the whole list.
    g->setGroupSummary(u"SIRANO"_s, SummaryKind::Count);
    g->setGroupSummary(u"GER_TUT"_s, SummaryKind::Sum, u",0.00"_s);
    g->setGroupSummary(u"ISK_TUT"_s, SummaryKind::Sum, u",0.00"_s);
}

void psBottomButtons(TFormRaporStandart *f)
{
    f->btnPreview->setText(u"Yazdır"_s);
    f->btnExport->setText(u"Excele Aktar"_s);
    f->btnClose->setText(u"Kapat"_s);
    // The two buttons are hidden, not deleted, so pointers to them in the base form stay valid.
    f->btnGridSave->hide();
    f->btnColumns->hide();
}

}   // namespace

// Both rights are needed: writing in sales and the right to the report with the given number. The
// headquarters list asks with 21 and the counter list with 22.
bool CanRequeuePartsDocument(int reportNo)
{
    return Rights::CanWrite(CurrentUser.satis) && CheckReportRight(reportNo, 0);
}

// --- headquarters parts sales -----------------------------------------------------------------

TFormMerkezSatisLis::TFormMerkezSatisLis(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FormMerkezSatisLis"_s);
    setWindowTitle(u"Norva YP Satışları"_s);
    resize(1250, 680);
    QGridLayout *g = PartsCriteriaGrid(this);
    lcBayi = PartsDealerBox(this, "lcBayi");
    lcSevkBayi = PartsDealerBox(this, "lcSevkBayi");
    dtFat1 = PartsDateBox(this, "dtFat1");
    dtFat2 = PartsDateBox(this, "dtFat2");
    dtSevk1 = PartsDateBox(this, "dtSevk1");
    dtSevk2 = PartsDateBox(this, "dtSevk2");
    edFatNo = new QLineEdit(this);
    edFatNo->setObjectName(u"edFatNo"_s);
    edTeklifNo = new QLineEdit(this);
    edTeklifNo->setObjectName(u"edTeklifNo"_s);
    edIrsNo = new QLineEdit(this);
    edIrsNo->setObjectName(u"edIrsNo"_s);
    edParca = new QLineEdit(this);
    edParca->setObjectName(u"edParca"_s);
    // The limit also cuts text that is set from code, so a picked or preset part code is held to
    // 18 characters as well.
    edParca->setMaxLength(18);
    btnParcaSec = NamedButton(this, "btnParcaSec", u"Seç"_s);
    psAddRow(g, 0, 0, u"Bayi"_s, lcBayi);
    psAddRow(g, 1, 0, u"Sevk Bayi"_s, lcSevkBayi);
    psAddRow(g, 2, 0, u"Parça Kodu/Adı"_s, edParca, btnParcaSec);
    psAddRow(g, 0, 1, u"Fat.Tarih"_s, dtFat1, dtFat2);
    psAddRow(g, 1, 1, u"Sevk Tarih"_s, dtSevk1, dtSevk2);
    psAddRow(g, 0, 2, u"Fat. No"_s, edFatNo);
    psAddRow(g, 1, 2, u"Teklif No"_s, edTeklifNo);
    psAddRow(g, 2, 2, u"İrsaliye No"_s, edIrsNo);
    // The radio buttons sit in a widget of their own because psAddRow places one widget per cell.
    auto *orgBox = new QWidget(this);
    orgBox->setObjectName(u"rgOrg"_s);
    auto *ol = new QHBoxLayout(orgBox);
    ol->setContentsMargins(0, 0, 0, 0);
    rgOrg = new QButtonGroup(this);
    const QStringList orgs{u"Tümü"_s, u"Otom"_s, u"Otob"_s, u"Diğer"_s};
    // Each button's id is its position in the list: 0 for all, 1, 2 and 3. The switch in
    // buildQuery and the range test in preset depend on these numbers, so the order of the
    // captions must not change without them.
    for (int i = 0; i < orgs.size(); ++i) {
        auto *r = new QRadioButton(orgs[i], orgBox);
        r->setObjectName(u"rbOrg"_s + QString::number(i));
        rgOrg->addButton(r, i);
        ol->addWidget(r);
    }
    rgOrg->button(0)->setChecked(true);
    psAddRow(g, 2, 1, u"Organizasyon"_s, orgBox);
    psBottomButtons(this);
    btnIrsAktar = NamedButton(this, "btnIrsAktar", u"İrsaliyeyi Aktarılır Yap"_s);
    btnFatAktar = NamedButton(this, "btnFatAktar", u"Faturayı Aktarılır Yap"_s);
    // The base form's third layout item is taken to be its button row. If it is some other kind of
    // layout, the cast gives null and the two buttons are not placed in a row, though they still
    // exist. The second button goes in at 3 to stand right after the first.
    if (auto *row = qobject_cast<QHBoxLayout *>(layout()->itemAt(2)->layout())) {
        row->insertWidget(2, btnIrsAktar);
        row->insertWidget(3, btnFatAktar);
    }
    connect(btnParcaSec, &QPushButton::clicked, this, Guarded([this] {
                const QString code = PickPartCode();
                // A picked code replaces the text, as this window searches for one part; the
                // counter window adds to a list instead. Leaving the picker without a choice keeps
                // what was typed.
                if (!code.isEmpty()) edParca->setText(code);
            }));
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { list(); }));
    connect(btnIrsAktar, &QPushButton::clicked, this, Guarded([this] { requeueDispatch(); }));
    connect(btnFatAktar, &QPushButton::clicked, this, Guarded([this] { requeueInvoice(); }));
    // The text still has its {where} mark and cannot be opened like this; psRun puts the filled
    // statement in its place.
    Query1->setSql(kPsHqSalesSql);
}

// Has to be called before the window is shown, because showEvent uses the flag set here. A dealer
// or a part starts the list at once; an organisation alone only sets the radio button. Values
// outside 0 to 3 leave "Tümü" chosen. Note that 3 means "Diğer" here, whereas it is "Tümü" in the
// organisation box of PartsOrgBox.
void TFormMerkezSatisLis::preset(const QString &dealerCode, const QString &partCode, int organisation)
{
    SetPartsDealer(lcBayi, dealerCode);
    edParca->setText(partCode.trimmed());
    if (organisation >= 0 && organisation <= 3) rgOrg->button(organisation)->setChecked(true);
    m_runOnShow = !dealerCode.trimmed().isEmpty() || !partCode.trimmed().isEmpty();
}

void TFormMerkezSatisLis::showEvent(QShowEvent *e)
{
    TFormRaporStandart::showEvent(e);
    if (!m_runOnShow) return;
    // The flag is cleared before the list runs, so a later show event, such as one after the
    // window was hidden, does not run it again.
    m_runOnShow = false;
    // Errors are handled as for a click on the list button, since an exception must not leave a Qt
    // event handler.
    RunGuarded([this] { list(); });
}

ReportQuery TFormMerkezSatisLis::buildQuery() const
{
    ReportQuery q(kPsHqSalesSql);
    const QString w = u"where"_s;
    q.addEquals(w, u"B.MUS_ODE"_s, PartsDealerCode(lcBayi));
    q.addEquals(w, u"B.MUS_TES"_s, PartsDealerCode(lcSevkBayi));
    q.addDateFrom(w, u"B.TARIH"_s, PartsDateValue(dtFat1));
    q.addDateTo(w, u"B.TARIH"_s, PartsDateValue(dtFat2));
    q.addDateFrom(w, u"B.KAYIT_TRH"_s, PartsDateValue(dtSevk1));
    q.addDateTo(w, u"B.KAYIT_TRH"_s, PartsDateValue(dtSevk2));
    // The three document numbers match on any part of the number, while the part code further down
    // has to match in full.
    q.addContains(w, u"B.FAT_NO"_s, edFatNo->text());
    q.addContains(w, u"B.TEK_NO"_s, edTeklifNo->text());
    q.addContains(w, u"B.TES_NO"_s, edIrsNo->text());
    // The organisation is compared as a plain number here, not as a bit mask: a line with 3 is
    // found under neither 1 nor 2 but under "Diğer". COALESCE puts lines without an organisation
    // there too, because NOT IN on a null is not true and would drop them. Button 0 adds no
    // condition.
    switch (rgOrg->checkedId()) {
    case 1: q.add(w, u"B.ORG_TIP = 1"_s); break;
    case 2: q.add(w, u"B.ORG_TIP = 2"_s); break;
    case 3: q.add(w, u"COALESCE(B.ORG_TIP, 0) NOT IN (1, 2)"_s); break;
    default: break;
    }
    q.addEquals(w, u"B.STOK_KOD"_s, edParca->text().trimmed());
    return q;
}

void TFormMerkezSatisLis::list() { psRun(this, buildQuery(), psHqCaptions); }

void TFormMerkezSatisLis::requeueDispatch() { requeue(false); }
void TFormMerkezSatisLis::requeueInvoice() { requeue(true); }

// Shared by both buttons. An invoice is identified by its payer and invoice number and resets
// STATU_2; a dispatch note by its receiver and note number and resets STATU. One focused line is
// enough: the other lines with the same key change with it, even those the criteria left out of
// the list.
void TFormMerkezSatisLis::requeue(bool invoice)
{
    if (!Query1->hasCurrentRow()) return;
    // The right is tested at the click and before any write, as the buttons themselves stay
    // enabled for all users.
    if (!CanRequeuePartsDocument(21)) {
        ShowWarning(u"Yetkiniz yok!"_s);
        return;
    }
    // Read before the write and the reopening, because the refresh moves the dataset's position.
    const int row = Query1->recNo();
    // The state is tested and changed in the one statement, so a line re-queued since the list
    // opened is not written twice; no row changed means it is waiting for the transfer.
    const int n = invoice ? RequeueDocument(u"BAYIYPSPB"_s, u"STATU_2"_s, {u"MUS_ODE"_s, u"FAT_NO"_s},
                                            {Query1->value(u"MUS_ODE"_s), Query1->value(u"FAT_NO"_s)})
                          : RequeueDocument(u"BAYIYPSPB"_s, u"STATU"_s, {u"MUS_TES"_s, u"TES_NO"_s},
                                            {Query1->value(u"MUS_TES"_s), Query1->value(u"TES_NO"_s)});
    if (n == 0) {
        ShowInfo(invoice ? u"Fatura Aktarılır durumda!"_s : u"İrsaliye Aktarılır durumda!"_s);
        return;
    }
    // The list is reopened only when something changed, so that the new state shows and the user
    // stays at the same place.
    psReopenAt(Query1, row);
}

// --- dealer counter sales ---------------------------------------------------------------------

TFormBayiSatisLis::TFormBayiSatisLis(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FormBayiSatisLis"_s);
    setWindowTitle(u"Bayi YP Banko Satışları"_s);
    resize(1250, 680);
    QGridLayout *g = PartsCriteriaGrid(this);
    // The dealer choice brings its own row of widgets, so it is laid over the three columns of the
    // first group, and psAddRow starts that group at row 1.
    auto *dealerRow = new QHBoxLayout;
    dealer = new DealerChoice(this, dealerRow, false, u"Bayi Organizasyon"_s);
    g->addLayout(dealerRow, 0, 0, 1, 3);
    dtTarih1 = PartsDateBox(this, "dtTarih1");
    dtTarih2 = PartsDateBox(this, "dtTarih2");
    edBelgeNo = new QLineEdit(this);
    edBelgeNo->setObjectName(u"edBelgeNo"_s);
    mmParca = new QPlainTextEdit(this);
    mmParca->setObjectName(u"mmParca"_s);
    mmParca->setMaximumHeight(60);
    btnParcaSec = NamedButton(this, "btnParcaSec", u"Seç"_s);
    lcKampanya = new QComboBox(this);
    lcKampanya->setObjectName(u"lcKampanya"_s);
    lcKampanya->addItem(QString());
    {
        // The block ends the life of the dataset as soon as the box is filled. The campaigns are
        // read once per window, so one added later appears only after the window is opened again.
        Dataset c;
        c.setSql(u"SELECT SNO, ORG_TIP, ADI FROM MKAMPIE WHERE ALT_TIP = 'B' ORDER BY SNO"_s);
        c.open();
        for (int r = 0; r < c.recordCount(); ++r)
            lcKampanya->addItem(c.rowValue(r, u"SNO"_s).toString() + u" - "_s + c.rowValue(r, u"ADI"_s).toString(),
                                c.rowValue(r, u"SNO"_s));
    }
    psAddRow(g, 1, 0, u"Tarih"_s, dtTarih1, dtTarih2);
    psAddRow(g, 2, 0, u"Belge No"_s, edBelgeNo);
    psAddRow(g, 0, 1, u"Parça Kodu"_s, mmParca, btnParcaSec);
    psAddRow(g, 1, 1, u"Kamu Kampanyası"_s, lcKampanya);
    psBottomButtons(this);
    btnFatAktar = NamedButton(this, "btnFatAktar", u"Faturayı Aktarılır Yap"_s);
    // The single re-queue button goes into the base form's button row, under the same condition on
    // its layout as in the headquarters window.
    if (auto *row = qobject_cast<QHBoxLayout *>(layout()->itemAt(2)->layout())) row->insertWidget(2, btnFatAktar);
    connect(btnParcaSec, &QPushButton::clicked, this, Guarded([this] { AppendPickedPart(mmParca); }));
    connect(btnList, &QPushButton::clicked, this, Guarded([this] { list(); }));
    connect(btnFatAktar, &QPushButton::clicked, this, Guarded([this] { requeueInvoice(); }));
    Query1->setSql(kPsCounterSalesSql);
}

ReportQuery TFormBayiSatisLis::buildQuery() const
{
    ReportQuery q(kPsCounterSalesSql);
    const QString w = u"where"_s;
    const int org = dealer->organisation();
    // The organisation is that of the selling dealer, taken from the joined SERVISLR row. With no
    // organisation chosen, sales of dealers missing from that table stay in the list.
    if (org > 0) q.addOrgMask(w, u"S.ORG_TIP"_s, org);
    q.addEquals(w, u"B.BAYI"_s, dealer->dealerCode());
    q.addDateFrom(w, u"B.FATARIH"_s, PartsDateValue(dtTarih1));
    q.addDateTo(w, u"B.FATARIH"_s, PartsDateValue(dtTarih2));
    q.addContains(w, u"B.FATIRSNO"_s, edBelgeNo->text().trimmed());
    // Every line is one code; a blank line stands for an empty code, which matches no line.
    const QStringList codes = PartsLines(mmParca, true);
    // An empty box gives no codes and adds no condition. Once there are codes, the list also
    // narrows to lines of SAT_TIP 'P' and 'F'.
    if (!codes.isEmpty()) {
        QStringList marks;
        QVariantList values;
        for (int i = 0; i < codes.size(); ++i) {
            // Marks are numbered from 1 in step with the values: two codes give IN (%1, %2) with
            // two bound values, so the typed text does not become part of the SQL.
            marks << u"%"_s + QString::number(i + 1);
            values << codes[i];
        }
        q.add(w, u"B.SAT_TIP IN ('P', 'F') AND B.STOK_KODU IN ("_s + marks.join(u", "_s) + u')', values);
    }
    // Item 0 is the empty one and means no restriction. For the others the stored SNO is compared,
    // not the text with the campaign's name.
    if (lcKampanya->currentIndex() > 0) q.add(w, u"B.KAMP_NO = %1"_s, {lcKampanya->currentData()});
    return q;
}

void TFormBayiSatisLis::list() { psRun(this, buildQuery(), psCounterCaptions); }

// Resets the state of the whole sale the focused line belongs to. The key takes dealer, year and
// sale number together, the columns by which the statement also sorts the sales.
void TFormBayiSatisLis::requeueInvoice()
{
    if (!Query1->hasCurrentRow()) return;
    if (!CanRequeuePartsDocument(22)) {
        ShowWarning(u"Yetkiniz yok!"_s);
        return;
    }
    // The position is noted before the reset, for the return to it after the reopening.
    const int row = Query1->recNo();
    const int n = RequeueDocument(u"BSATIS"_s, u"STATU"_s, {u"BAYI"_s, u"YIL"_s, u"SATIS_NO"_s},
                                  {Query1->value(u"BAYI"_s), Query1->value(u"YIL"_s), Query1->value(u"SATIS_NO"_s)});
    if (n == 0) {
        ShowInfo(u"Fatura Aktarılır durumda!"_s);
        return;
    }
    psReopenAt(Query1, row);
}

// --- entry routines ---------------------------------------------------------------------------

void ShowHqPartsSales(const QString &dealerCode, const QString &partCode, int organisation)
{
    // The form lives on the stack and is gone when execDialog returns. The preset has to come
    // first, as the dialog is shown inside that call.
    TFormMerkezSatisLis form;
    form.preset(dealerCode, partCode, organisation);
    Ui().execDialog(&form);
}

void ShowDealerCounterSales()
{
    // No criteria are handed over, so this window opens without rows and waits for the list
    // button.
    TFormBayiSatisLis form;
    Ui().execDialog(&form);
}
