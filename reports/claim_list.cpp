/*
 * Runs one SQL statement that gathers each claim with its dates, dealer and item totals, shows the
 * rows in a grid with the current claim's items below, and builds the printout from the same rows.
 * ShowClaimListReport creates the form, run() builds and executes the query from the criteria, and
 * the dialog opens only if the query is active. run() keeps the built query and its description in
 * members, because statusReport() later nests that statement to fetch the items and prints the
 * description. run() must therefore come before any printout.
 */
#include "reports/claim_list.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/claim_criteria.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Per claim: its first arrival (the earliest history row that is new or checked), its latest
// dealer statement, the dealer's name, the model and the totals of its items.
const QString kClaimListSql = uR"(SELECT M.CL_BAYI, S.SER_ADI, M.CL_CLAIMNO, M.CL_MER_ONAY, M.CL_ISEMRI, MD.ORG_TIP, MD.MODEL,
       M.CL_TAMIRTRH, M.CL_TESLIMTRH, M.CL_SASE, M.CL_CARI, M.CL_PLAKA, M.CL_KM, M.CL_ARACTIP, M.CL_GARTIP,
       M.CL_ACIKLA, H.ILK_TARIH, XE.EX_TARIH, M.CL_GONTRH, M.CL_KONTTRH, M.CL_DURUM, M.CL_DONUSTRH,
       M.CL_DONUSNOT, M.CL_STATU, M.CL_BASTRH, M.CL_ILETDRM, M.CL_OPERKOD, T.CT_TALEPTUT, T.CT_ONAYTUT
  FROM CLAIMM M
  LEFT JOIN SERVISLR S ON S.SER_KOD = M.CL_BAYI
  LEFT JOIN MODEL MD ON MD.ARC_MODEL_KODU = M.CL_ARACTIP
  LEFT JOIN LATERAL (SELECT MIN(CH.INS_DATE) AS ILK_TARIH FROM CLAIMHIST CH
                      WHERE CH.CL_BAYI = M.CL_BAYI AND CH.CL_CLAIMNO = M.CL_CLAIMNO
                        AND COALESCE(btrim(CH.CL_DURUM), '') IN ('', 'B')) H ON true
  LEFT JOIN LATERAL (SELECT MAX(E.EX_TARIH2) AS EX_TARIH FROM CLAIMEXM E JOIN CLAIMEXD ED ON ED.EX_NO = E.EX_NO
                      WHERE ED.CLAIM_NO = M.CL_CLAIMNO AND E.EX_BAYI = M.CL_BAYI) XE ON true
  LEFT JOIN LATERAL (SELECT SUM(CI.CI_TTUTAR) AS CT_TALEPTUT, SUM(CI.CI_GUNTUTAR) AS CT_ONAYTUT FROM CLAIMI CI
                      WHERE CI.CI_BAYI = M.CL_BAYI AND CI.CI_CLAIMNO = M.CL_CLAIMNO) T ON true
 WHERE M.CL_BAYI IS NOT NULL {where}
 ORDER BY M.CL_BAYI, M.CL_CLAIMNO)"_s;

// The parameters bear the names of the list's key columns, which is how the item query is tied to
// its master row. The sort within a claim matches the one in statusReport(), so screen and paper
// show items in the same order.
const QString kClaimListItemsSql = u"SELECT * FROM CLAIMI WHERE CI_BAYI = :CL_BAYI AND CI_CLAIMNO = :CL_CLAIMNO "
                          "ORDER BY CI_HATANO, CI_TIP, CI_SIRANO"_s;

// The item types as the printout abbreviates them.
QString claimItemTypeAbbreviation(const QVariant &type)
{
    // Slot 0 is only a filler so that the type number can be used directly as the index.
    static const char *names[] = {nullptr, "ISC", "YP", "DISC", "DSTN", "YY"};
    // A null or non-numeric type converts to 0 and falls through to its own text. Type 2 gives
    // "YP", type 7 gives "7", and null gives an empty string.
    const int t = type.toInt();
    return t >= 1 && t <= 5 ? QString::fromLatin1(names[t]) : type.toString();
}

// Null stays blank while a real zero is still printed as an amount, so a claim without items can
// be told from one whose items sum to 0.
QString claimMoney(const QVariant &v) { return v.isNull() ? QString() : FormatDisplayValue(v.toDouble(), u",0.00"_s); }

}   // namespace

// Reuses the base report form but hides its criteria panel and standard buttons, then adds the
// item grid and its own button bar. Nothing is queried here; the item dataset is only prepared and
// is opened by run().
TFormClaimAList::TFormClaimAList(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FormClaimAList"_s);
    setWindowTitle(u"Garanti Talep Listesi"_s);
    resize(1200, 700);
    pnlCriteria->hide();
    btnExport->hide();
    btnPreview->hide();
    btnClose->hide();

    QClaimI = new Dataset(this);
    QClaimI->setReadOnly(true);
    QClaimI->setSql(kClaimListItemsSql);
    // Makes the item query depend on the current row of the claim list, which supplies :CL_BAYI
    // and :CL_CLAIMNO.
    QClaimI->setMaster(Query1);
    auto *itemsModel = new DatasetModel(QClaimI, this);
    cxGridDetay = new GridView(this, u"cxGridDetay"_s);
    cxGridDetay->setModel(itemsModel);
    cxGridDetay->setMaximumHeight(200);
    lblBayiAdi = new QLabel(this);
    lblBayiAdi->setObjectName(u"lblBayiAdi"_s);
    // The cast is unchecked, so the base form's layout must remain a QVBoxLayout. The fixed
    // positions 2 and 3 also depend on the order in which the base form adds its widgets; the
    // label goes in first so that it sits directly above the item grid.
    auto *main = static_cast<QVBoxLayout *>(layout());
    main->insertWidget(2, lblBayiAdi);
    main->insertWidget(3, cxGridDetay);

    auto *bar = new QHBoxLayout;
    btnExcel = NamedButton(this, "btnExcel", u"Excel"_s);
    chkGrubuAc = new QCheckBox(u"Grubu Aç"_s, this);
    chkGrubuAc->setObjectName(u"chkGrubuAc"_s);
    btnListe = NamedButton(this, "btnListe", u"Liste Dökümü"_s);
    btnAyrintili = NamedButton(this, "btnAyrintili", u"Ayrıntılı Liste Dökümü"_s);
    btnParca = NamedButton(this, "btnParca", u"Parça Listesi"_s);
    btnKapat = NamedButton(this, "btnKapat", u"&Kapat"_s);
    for (QWidget *w : std::initializer_list<QWidget *>{btnExcel, chkGrubuAc, btnListe, btnAyrintili, btnParca}) bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(btnKapat);
    main->addLayout(bar);

    // The check box is read inside the handler, so its state at the moment of the click decides
    // how the groups are exported.
    connect(btnExcel, &QPushButton::clicked, this,
            Guarded([this] { ExportGrid(u"E"_s, cxGrid1DBTableView1, chkGrubuAc->isChecked()); }));
    connect(btnListe, &QPushButton::clicked, this, Guarded([this] { PreviewDocument(statusReport(false), this); }));
    connect(btnAyrintili, &QPushButton::clicked, this, Guarded([this] { PreviewDocument(statusReport(true), this); }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
    // The dealer's name follows the current claim, as the items do.
    Query1->afterScroll = [this](Dataset &d) { lblBayiAdi->setText(d.isEmpty() ? QString() : d.value(u"SER_ADI"_s).toString()); };
}

// Static, so the statement can be built without a form. The criteria become conditions on the
// query, and their readable description is returned only when the caller passes a pointer.
ReportQuery TFormClaimAList::BuildQuery(const TSorgu &criteria, QString *description)
{
    ReportQuery q(kClaimListSql);
    const QString d = AddClaimConditions(q, criteria, ClaimConditionTarget{});
    if (description) *description = d;
    return q;
}

// Needs both datasets open, since the loop below walks the item fields that the result delivered.
// Field definitions come first and are then applied to the grids.
void TFormClaimAList::captionFields()
{
    // The hidden fields must stay in the statement: statusReport() reads CL_BASTRH, CT_TALEPTUT
    // and CT_ONAYTUT from these rows.
    DefineFields(Query1, {
        {.name = "CL_BAYI", .caption = "Bayi Kod"}, {.name = "SER_ADI", .caption = "Bayi Adı"},
        {.name = "CL_CLAIMNO", .caption = "Talep No", .format = "0"}, {.name = "CL_MER_ONAY", .caption = "O/R"},
        {.name = "CL_ISEMRI", .caption = "İş Emri"}, {.name = "ORG_TIP", .caption = "Org.", .valueList = "cxOrg"},
        {.name = "MODEL", .caption = "Model"}, {.name = "CL_TAMIRTRH", .caption = "Tamir Trh"},
        {.name = "CL_TESLIMTRH", .caption = "Teslim Trh"}, {.name = "CL_SASE", .caption = "Şase No"},
        {.name = "CL_CARI", .caption = "Cari Kod"}, {.name = "CL_PLAKA", .caption = "Plaka"},
        {.name = "CL_KM", .caption = "Km", .format = "0"}, {.name = "CL_ARACTIP", .caption = "Araç Tip"},
        {.name = "CL_GARTIP", .caption = "Gar.Tip", .valueList = "cxGarTip"}, {.name = "CL_ACIKLA", .caption = "Açıklama"},
        {.name = "ILK_TARIH", .caption = "İlk Geliş Trh"}, {.name = "EX_TARIH", .caption = "Ekstre Trh"},
        {.name = "CL_GONTRH", .caption = "Geliş Trh"}, {.name = "CL_KONTTRH", .caption = "Kont.Trh"},
        {.name = "CL_DURUM", .caption = "Durum", .valueList = "cxDurum"}, {.name = "CL_DONUSTRH", .caption = "Dönüş Trh"},
        {.name = "CL_DONUSNOT", .caption = "Dönüş Not"}, {.name = "CL_STATU", .caption = "Statü", .valueList = "cxStatu"},
        {.name = "CL_BASTRH", .hidden = true}, {.name = "CL_ILETDRM", .hidden = true}, {.name = "CL_OPERKOD", .hidden = true},
        {.name = "CT_TALEPTUT", .hidden = true}, {.name = "CT_ONAYTUT", .hidden = true},
    });
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    DefineFields(QClaimI, {
        {.name = "CI_TIP", .caption = "Kalem Tip", .valueList = "cxKalem"}, {.name = "CI_SIRANO", .caption = "S#"},
        {.name = "CI_KOD", .caption = "Kod"}, {.name = "CI_AD", .caption = "Açıklama"},
        {.name = "CI_SURE", .caption = "Süre"}, {.name = "CI_MIKTAR", .caption = "Miktar"},
        {.name = "CI_TTUTAR", .caption = "Talep Tutar", .format = ",0.00"},
        {.name = "CI_GUNTUTAR", .caption = "Onay Tutar", .format = ",0.00"},
    });
    // The item grid shows the captioned columns; the others stay in the column chooser.
    for (int i = 0; i < QClaimI->fieldCount(); ++i)
        if (Field &f = QClaimI->fieldAt(i); f.displayLabel() == f.name()) f.setVisible(false);
    // Applied after the loop so that the visibility set there reaches the grid. A field counts as
    // uncaptioned when its label equals its name, so a caption identical to the field name would
    // hide that column.
    ApplyFieldCaptions(cxGridDetay, QClaimI);
}

// The order matters: the rows must arrive before the captions, the captions before the saved
// layout, and the footer needs an existing column.
void TFormClaimAList::run(const TSorgu &criteria)
{
    // Kept in the member because statusReport() reuses both its SQL text and its parameters.
    m_query = BuildQuery(criteria, &m_description);
    m_query.applyTo(*Query1);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = m_query.boundValues();
    // Only a cancelled run stops here, leaving the items closed and the grid uncaptioned. An empty
    // result goes on and shows an empty list.
    if (RunReportQuery(*Query1, o) == RunOutcome::Cancelled) return;
    // The items follow the current claim from here on.
    QClaimI->open();
    captionFields();
    // The layout saved with "Görünümü Sakla" comes back over the captioned columns.
    FormCreate();
    // The footer counts the claims (the column exists once the rows came).
    cxGrid1DBTableView1->setFooterSummary(u"CL_CLAIMNO"_s, SummaryKind::Count);
    Query1->first();
}

// Makes one pass over the list rows, opening a group at each change of dealer and closing it with
// the dealer's totals. When detailed, a second cursor moves through the item rows in step with the
// claims.
PrintDocument TFormClaimAList::statusReport(bool detailed) const
{
    PrintDocument doc;
    doc.title = u"GARANTİ TALEP DURUM RAPORU"_s;
    doc.page = listPageSetup();
    // Claim, item and footer bands all fill these eight columns by position, so a column added or
    // moved here has to be changed in each value list below.
    doc.columns = {{u"İ.E.No"_s, 22}, {u"Tarih"_s, 20}, {u"Şase No"_s, 38}, {u"TalepNo"_s, 18},
                   {u"G.Kod"_s, 12}, {u"Plaka"_s, 22}, {u"Talep Tutar"_s, 24, Qt::AlignRight},
                   {u"Gerçek Tutar"_s, 24, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    if (!m_description.isEmpty()) doc.bands << PrintBand(PrintBand::Criteria, 0, m_description);
    doc.bands << PrintBand(PrintBand::ColumnHeader);

    // The items of every listed claim, read once: the list's own statement picks the claims.
    Dataset items;
    if (detailed && Query1->isActive()) {
        // Joining to the list's own statement limits the items to the listed claims. The sort must
        // begin with dealer and claim number, as the list's does, because the loop below matches
        // the two results by position.
        items.setSql(u"SELECT I.CI_BAYI, I.CI_CLAIMNO, I.CI_TIP, I.CI_SIRANO, I.CI_KOD, I.CI_AD, I.CI_SURE, I.CI_MIKTAR, "
                     "I.CI_TTUTAR, I.CI_GUNTUTAR FROM CLAIMI I JOIN ("_s
                     + m_query.sql()
                     + u") L ON L.CL_BAYI = I.CI_BAYI AND L.CL_CLAIMNO = I.CI_CLAIMNO "
                       "ORDER BY I.CI_BAYI, I.CI_CLAIMNO, I.CI_HATANO, I.CI_TIP, I.CI_SIRANO"_s);
        // The nested statement still contains the list's named parameters, so the same values have
        // to be bound again.
        const QVariantMap params = m_query.params();
        for (auto it = params.begin(); it != params.end(); ++it) items.setParam(it.key(), it.value());
        items.open();
    }
    // Declared outside the claim loop because it carries on from one claim to the next and is not
    // reset.
    int itemRow = 0;
    const Dataset &q = *Query1;
    // With no open query the count is 0, and the document holds just its heading bands.
    const int n = q.isActive() ? q.recordCount() : 0;
    double dealerAsked = 0, dealerReal = 0;
    QString dealer;
    // A null dealer means no group has been opened yet, so neither the first row nor an empty list
    // produces a footer. The six blanks push the totals under the two amount columns.
    auto closeDealer = [&] {
        if (dealer.isNull()) return;
        doc.bands << PrintBand(PrintBand::GroupFooter, 0, dealer + u" Toplam"_s,
                               {QString(), QString(), QString(), QString(), QString(), QString(),
                                claimMoney(dealerAsked), claimMoney(dealerReal)});
    };
    for (int r = 0; r < n; ++r) {
        auto v = [&](const char *f) { return q.rowValue(r, QLatin1String(f)); };
        const QString code = v("CL_BAYI").toString();
        // Relies on the list being sorted by dealer. With claims of 100 and 50 for one dealer and
        // 30 for the next, the footer of 150 is written when the second dealer's first row
        // arrives.
        if (code != dealer) {
            closeDealer();
            dealer = code;
            dealerAsked = dealerReal = 0;
            // The time of the dealer's latest claim upload, read just before its group prints.
            DM1().GetBayiLogTarih(code, u"CLA"_s);
            // The lookup leaves its result in this shared dataset, so it is read right after the
            // call. A dealer without a log row gets a blank time.
            const Dataset *log = DM1().dataset(u"QBayiLogTrh"_s);
            const QString uploaded = log && !log->isEmpty() ? FormatDisplayValue(log->value(u"TARIH"_s)) : QString();
            doc.bands << PrintBand(PrintBand::GroupHeader, 0,
                                   code + u" "_s + v("SER_ADI").toString() + u"    Güncel. Tarihi: "_s + uploaded);
        }
        // A claim without items has null sums, which add 0 to the dealer's totals.
        dealerAsked += v("CT_TALEPTUT").toDouble();
        dealerReal += v("CT_ONAYTUT").toDouble();
        // CL_BASTRH stands in when the repair date is null; if both are null the column prints
        // empty.
        const QVariant repaired = v("CL_TAMIRTRH").isNull() ? v("CL_BASTRH") : v("CL_TAMIRTRH");
        // The claim number goes through qint64 to print all its digits: as a double, 1234567 would
        // come out as 1.23457e+06.
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {v("CL_ISEMRI").toString(), repaired.toDate().toString(u"dd.MM.yyyy"_s),
                                v("CL_SASE").toString(), QString::number(qint64(v("CL_CLAIMNO").toDouble())),
                                v("CL_GARTIP").toString(), v("CL_PLAKA").toString(), claimMoney(v("CT_TALEPTUT")),
                                claimMoney(v("CT_ONAYTUT"))});
        if (!detailed) continue;
        const double claimNo = v("CL_CLAIMNO").toDouble();
        // Prepared for each claim but added only once a first item matches, so a claim without
        // items gets no item heading.
        PrintBand header(PrintBand::Detail, 1, {},
                         {u"K.Tip"_s, u"S#"_s, u"Kod"_s, u"Açıklama"_s, u"Süre"_s, u"Miktar"_s, u"Talep Tutar"_s,
                          u"Onay Tutar"_s});
        header.background = QColor(0xE8, 0xE8, 0xE8);
        bool headed = false;
        // Consumes the items of this claim and stops at the first foreign one, leaving it for a
        // later claim. If claim 10 has two items, 11 none and 12 one, claim 10 takes rows 0 and 1,
        // claim 11 stops at once on row 2, and claim 12 prints it.
        for (; itemRow < items.recordCount(); ++itemRow) {
            auto iv = [&](const char *f) { return items.rowValue(itemRow, QLatin1String(f)); };
            if (iv("CI_BAYI").toString() != code || iv("CI_CLAIMNO").toDouble() != claimNo) break;
            if (!headed) doc.bands << header;
            headed = true;
            doc.bands << PrintBand(PrintBand::Detail, 1, {},
                                   {claimItemTypeAbbreviation(iv("CI_TIP")), iv("CI_SIRANO").toString(), iv("CI_KOD").toString(),
                                    iv("CI_AD").toString(), FormatDisplayValue(iv("CI_SURE")),
                                    FormatDisplayValue(iv("CI_MIKTAR")), claimMoney(iv("CI_TTUTAR")), claimMoney(iv("CI_GUNTUTAR"))});
        }
    }
    // The last dealer has no following change of code to close it, so its footer is written here.
    closeDealer();
    return doc;
}

// The form lives on the stack and is destroyed when the dialog closes. If the query is not active
// after run(), no dialog appears; an active query with no rows still opens it.
void ShowClaimListReport(TSorgu criteria)
{
    TFormClaimAList form;
    form.run(criteria);
    if (!form.Query1->isActive()) return;
    Ui().execDialog(&form);
}
