/*
 * Builds a filtered list of STOK rows, shows it in a modal window and prints it in two layouts.
 * GetStockInfoCriteria fills a criteria record through the items of StockInfoCriteriaItems, and
 * BuildQuery turns the same record members into SQL conditions. ShowStockInfoList creates the
 * window, runs the query into its Query1 and opens it only if rows came back. The calculated price
 * texts are added in the constructor, before the run; the captions are set after it, on the fields
 * of the result.
 */
#include "reports/stock_info.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QPushButton>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The dialog's record, kept for the program's life.
TSorgu g_stockCriteria;

// WHERE 1 = 1 keeps the statement valid when nothing is put in place of {where}. The column names
// are also the keys by which captionFields, onCalcFields and the layouts find their fields, so a
// renamed column has to be changed there too.
const QString kStockSql = uR"(SELECT STOK.STOK_KOD_NO, STOK.STOK_ADI_TR, STOK.STOK_ADI_ING, STOK.MIKTAR, STOK.KAYNAK,
       STOK.GRUP_NO, STOK.ESKI_PART_NO, STOK.SAT_FYT_DOVIZ1, STOK.FYT_KUR1, STOK.SAT_FYT_DOVIZ2, STOK.FYT_KUR2,
       STOK.ORG_KOD, STOK.SAT_FYT_TL1
  FROM STOK
 WHERE 1 = 1 {where}
 ORDER BY STOK.STOK_KOD_NO)"_s;

// A null price gives an empty text, so no currency is printed alone; a price of zero is not null
// and is printed. With a null currency the joining blank would be left at the end, which trimmed()
// removes.
QString priceText(const Dataset &d, const char *price, const char *currency)
{
    const QVariant v = d.value(QString::fromLatin1(price));
    if (v.isNull()) return {};
    return QString(FormatDisplayValue(v, u",0.00"_s) + u' ' + d.value(QString::fromLatin1(currency)).toString()).trimmed();
}

}   // namespace

// The items write into TSorgu through member pointers, and BuildQuery reads the same members:
// SorguStrX is the group, SorguStrQ the origin, SorguStrA and SorguStrB the ends of the code
// range. A changed pointer here needs the same change there.
QVector<CriteriaItem> StockInfoCriteriaItems()
{
    QVector<CriteriaItem> items;
    items << OrganisationItem(u"cbOrg"_s, u"Organizasyonu"_s, &TSorgu::YPOrg);
    CriteriaItem group;
    group.control = CriteriaControl::Lookup;
    group.name = u"lcGrup"_s;
    group.caption = u"Grubu"_s;
    group.text = &TSorgu::SorguStrX;
    // COALESCE is needed because || with a null gives null: group 12 without a name would lose its
    // whole text, and now reads "12 - ".
    group.lookupSql = u"SELECT GRUP_KODU, GRUP_KODU || ' - ' || COALESCE(GRUP_ADI, '') FROM GRUP ORDER BY GRUP_KODU"_s;
    items << group;
    CriteriaItem origin;
    origin.control = CriteriaControl::Choice;
    origin.name = u"cbMensei"_s;
    origin.caption = u"Menşei"_s;
    origin.text = &TSorgu::SorguStrQ;
    origin.values = {{u"Norva"_s, u"Norva"_s}, {u"Diğer"_s, u"Diğer"_s}};
    items << origin;
    CriteriaItem first;
    first.name = u"edIlkStok"_s;
    first.caption = u"İlk Stok Kodu"_s;
    first.text = &TSorgu::SorguStrA;
    first.maxLength = 18;
    items << first;
    // The copy takes over the length limit of 18; name, caption and target member must be
    // replaced, or both boxes would write SorguStrA.
    CriteriaItem last = first;
    last.name = u"edSonStok"_s;
    last.caption = u"Son Stok Kodu"_s;
    last.text = &TSorgu::SorguStrB;
    items << last;
    return items;
}

void GetStockInfoCriteria(TSorgu &criteria)
{
    ReportCriteriaDialog::Run(u"FromStkBilSor"_s, u"Stok Bilgileri Sorgusu"_s, StockInfoCriteriaItems(),
                              g_stockCriteria, criteria);
}

TFormStokList::TFormStokList(QWidget *parent) : TFormRaporStandart(parent)
{
    setObjectName(u"FormStokList"_s);
    setWindowTitle(u"Stok Bilgileri"_s);
    resize(1100, 600);
    // The criteria were already asked for in their own dialog, so the base window's criteria panel
    // has no use here.
    pnlCriteria->hide();
    btnClose->setText(u"&Kapat"_s);
    btnSatisFiyat = NamedButton(this, "btnSatisFiyat", u"Satış Fiyat Listesi"_s);
    btnAyrintili = NamedButton(this, "btnAyrintili", u"Ayrıntılı Liste Dökümü"_s);
    // The two printouts stand beside "Önizleme" in the bottom bar.
    if (auto *row = qobject_cast<QHBoxLayout *>(layout()->itemAt(2)->layout())) {
        row->insertWidget(4, btnSatisFiyat);
        row->insertWidget(5, btnAyrintili);
    }
    // Both fields exist only for priceListLayout, so they are kept out of the grid and its column
    // chooser.
    Query1->addCalculatedField(u"OM_FIYAT"_s, QMetaType::QString).setVisible(false).setHiddenFromChooser(true);
    Query1->addCalculatedField(u"OB_FIYAT"_s, QMetaType::QString).setVisible(false).setHiddenFromChooser(true);
    Query1->onCalcFields = [](Dataset &d) {
        d.setValue(u"OM_FIYAT"_s, priceText(d, "SAT_FYT_DOVIZ1", "FYT_KUR1"));
        d.setValue(u"OB_FIYAT"_s, priceText(d, "SAT_FYT_DOVIZ2", "FYT_KUR2"));
    };
    connect(btnSatisFiyat, &QPushButton::clicked, this, Guarded([this] { PreviewReport(priceListLayout()); }));
    connect(btnAyrintili, &QPushButton::clicked, this, Guarded([this] { PreviewReport(detailLayout()); }));
}

void TFormStokList::captionFields()
{
    SetFieldCaption(Query1, "STOK_KOD_NO", "Stok Kodu");
    SetFieldCaption(Query1, "STOK_ADI_TR", "Stok Adı");
    SetFieldCaption(Query1, "STOK_ADI_ING", "Stok İng. Adı");
    SetFieldCaption(Query1, "MIKTAR", "Miktar");
    SetFieldCaption(Query1, "KAYNAK", "Kaynak");
    SetFieldCaption(Query1, "GRUP_NO", "Grup Kodu");
    SetFieldCaption(Query1, "ESKI_PART_NO", "Eski Kodu");
    SetFieldCaption(Query1, "SAT_FYT_DOVIZ1", "OM.Satış Fiyat", ",0.00");
    SetFieldCaption(Query1, "FYT_KUR1", "OM.DövizCinsi");
    SetFieldCaption(Query1, "SAT_FYT_DOVIZ2", "OB.Satış Fiyat", ",0.00");
    SetFieldCaption(Query1, "FYT_KUR2", "OB.DövizCinsi");
    SetFieldCaption(Query1, "ORG_KOD", "Organizasyon");
    SetFieldCaption(Query1, "SAT_FYT_TL1", "Satış Fiyatı", ",0.00");
    for (const char *f : {"STOK_KOD_NO", "ESKI_PART_NO"})
        if (Field *x = Query1->findField(QString::fromLatin1(f))) x->setDisplayWidth(18);
    // Hidden in the grid but still in the dataset, because detailLayout prints both columns.
    if (Field *m = Query1->findField(u"MIKTAR"_s)) m->setVisible(false);
    if (Field *t = Query1->findField(u"SAT_FYT_TL1"_s)) t->setVisible(false);
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
}

ReportQuery TFormStokList::BuildQuery(const TSorgu &s)
{
    ReportQuery q(kStockSql);
    // Without 'T' in GeriDon the criteria are ignored and the statement lists the whole of STOK.
    if (s.GeriDon != u"T"_s) return q;
    q.addOrgMask(u"where"_s, u"STOK.ORG_KOD"_s, s.YPOrg);
    q.addEquals(u"where"_s, u"STOK.GRUP_NO"_s, s.SorguStrX);
    q.addRange(u"where"_s, u"STOK.STOK_KOD_NO"_s, s.SorguStrA, s.SorguStrB);
    const QString origin = s.SorguStrQ.trimmed();
    if (!origin.isEmpty()) {
        // "Diğer" also takes the parts whose origin was never filled in.
        const QString letter = origin.left(1).toUpper();
        if (letter == u"D"_s) q.add(u"where"_s, u"COALESCE(STOK.KAYNAK, 'D') = 'D'"_s);
        else q.add(u"where"_s, u"STOK.KAYNAK = %1"_s, {letter});
    }
    return q;
}

// The price columns are ready-made texts with their currency, so they are aligned right explicitly
// and there is no grand total. The widths add up to 185.
ReportLayout TFormStokList::priceListLayout() const
{
    ReportLayout l;
    l.title = u"SATIŞ FİYAT LİSTESİ"_s;
    l.model = DsQuery1;
    l.grandTotal = false;
    l.fields = {ReportField(u"STOK_KOD_NO"_s, u"Stok Kodu"_s, 40), ReportField(u"STOK_ADI_TR"_s, u"Stok Adı"_s, 75),
                ReportField(u"OM_FIYAT"_s, u"Satış Fiyatı (OM)"_s, 35, SummaryKind::None, {}, Qt::AlignRight),
                ReportField(u"OB_FIYAT"_s, u"Satış Fiyatı (OB)"_s, 35, SummaryKind::None, {}, Qt::AlignRight)};
    return l;
}

// The widths add up to 273 against 185 in the price list, hence the landscape page. MIKTAR is the
// one summed column, which is what the grand total text names.
ReportLayout TFormStokList::detailLayout() const
{
    ReportLayout l;
    l.title = u"STOK BİLGİLERİ LİSTESİ"_s;
    l.model = DsQuery1;
    l.page.orientation = QPageLayout::Landscape;
    l.grandTotalText = u"Toplam Stok Miktarı :"_s;
    l.fields = {ReportField(u"STOK_KOD_NO"_s, u"Stok Kodu"_s, 38), ReportField(u"STOK_ADI_TR"_s, u"Stok Adı (TR)"_s, 62),
                ReportField(u"ESKI_PART_NO"_s, u"EPN"_s, 32), ReportField(u"STOK_ADI_ING"_s, u"Stok Adı (İNG)"_s, 55),
                ReportField(u"SAT_FYT_TL1"_s, u"Satış Fiyatı"_s, 28, SummaryKind::None, u",0.00"_s),
                ReportField(u"KAYNAK"_s, u"Menşei"_s, 18), ReportField(u"GRUP_NO"_s, u"GrupNo"_s, 22),
                ReportField(u"MIKTAR"_s, u"Miktar"_s, 18, SummaryKind::Sum, u"0"_s)};
    return l;
}

void ShowStockInfoList(const TSorgu &criteria)
{
    TFormStokList form;
    const ReportQuery q = TFormStokList::BuildQuery(criteria);
    q.applyTo(*form.Query1);
    ReportRunOptions o;
    o.noDataMessage = u"Hareket Bilgisi Yok"_s;
    o.parent = &form;
    o.shownValues = q.boundValues();
    // Any outcome other than Rows ends here, and the form is destroyed without having been shown.
    if (RunReportQuery(*form.Query1, o) != RunOutcome::Rows) return;
    form.captionFields();
    Ui().execDialog(&form);
}
