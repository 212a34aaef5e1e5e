/*
 * Builds four vehicle reports: dealer stock, headquarters sales, customer vehicle orders and sales
 * calls. For the first three, a criteria dialog fills a TSorgu, a static BuildQuery turns it into
 * a ReportQuery, and the Show function constructs the list form, calls run and then opens it. run
 * opens Query1 and has the form caption its fields, so it must come before the grid is shown or a
 * print is built. The sales call dialog instead reads its own boxes and goes straight to a preview
 * or to Excel. The grid, the counts and the prints of a form share its one Query1.
 */
#include "reports/vehicle_sales_lists.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/services/action_log.h"
#include "core/services/neighbours.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/reports_launcher.h"
#include "reports/reports_services.h"
#include "reports/sales_report_support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace vehicle_lists {

// The dialogs' records of the stock and sales reports, kept for the program's life.
TSorgu g_stockCriteria = [] {
    // Both organisations start at -1, the value addOrganisations skips. Zero would not mean "no
    // choice": it stands for the "-" entry and adds a condition.
    TSorgu s = EmptySorgu();
    s.BayiOrg = s.AracOrg = -1;
    return s;
}();
// Copied from the stock record, which is defined above it in the same source and is therefore
// already initialised. From here on the two records are separate.
TSorgu g_salesCriteria = g_stockCriteria;

// WHERE 1 = 1 keeps the statement valid when no condition is put at {where}. The MAX subqueries
// give one colour name per code and one upload time per dealer, so neither can multiply the
// vehicle rows. KONSX turns purchase type 'K' into 1 and anything else, null included, into 0 for
// dealerCounts.
const QString kDealerStockSql = uR"(SELECT CAST(CASE M.ORG_TIP WHEN 1 THEN 'Otomotiv' WHEN 2 THEN 'Otobüs' END AS varchar(10)) AS ORG_AD,
       B.BAYI_KOD, S.SER_ADI2, M.RAPOR_TEXT1, M.MODEL, B.MODEL_KOD, B.SASE_NO, B.MOTOR_NO, B.RENK_KOD,
       (SELECT MAX(R.ARC_RENK_ADI) FROM RENK R WHERE R.ARC_RENK_KODU = B.RENK_KOD) AS RENK_ADI,
       B.ALIS_TRH, B.ALIS_TIP, CAST(COALESCE(B.ATIL, 0) AS smallint) AS ATIL, B.AKSESUAR, L.TARIH AS GUNCELLEME_TRH,
       CAST(CASE WHEN B.ALIS_TIP = 'K' THEN 1 ELSE 0 END AS integer) AS KONSX
  FROM BAYIARCS B
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = B.MODEL_KOD
  LEFT JOIN SERVISLR S ON S.SER_KOD = B.BAYI_KOD
  LEFT JOIN (SELECT BAYI, MAX(TARIH) AS TARIH FROM BAYILOG WHERE ISLEM = 'BASA' GROUP BY BAYI) L ON L.BAYI = B.BAYI_KOD
 WHERE 1 = 1 {where}
 ORDER BY B.BAYI_KOD, M.MODEL, B.MODEL_KOD, B.SASE_NO)"_s;

// The left joins keep a sale whose customer, dealer or model row is missing. A condition on S or
// M, such as the organisation or the main model, drops such a sale again because the joined column
// is null.
const QString kHqSalesSql = uR"(SELECT A.SATIS_NO, A.CARIKOD, C.FIRMA_ADI, A.TIP, A.FATARIH, A.FATIRSNO, M.MODEL, A.MODEL_KOD,
       M.ARC_MODEL_ADI, A.SASE_NO, A.OTPA, A.BRUTTUT, A.INDIRIM, A.YUZDE, A.INR_YUZD, A.MASRAF, A.KDVTUT, A.NETTUT,
       A.VADETRH
  FROM ASATIS A
  LEFT JOIN CARI C ON C.CARI_KOD = A.CARIKOD
  LEFT JOIN SERVISLR S ON S.SER_KOD = A.CARIKOD
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = A.MODEL_KOD
 WHERE 1 = 1 {where})"_s;

// The model name is reached in two steps: the ordered type code MOD_KOD1 finds the MODEL row, and
// its main model finds the name in MODELKOD. A salesperson is matched on dealer and staff code
// together, so the same code at another dealer does not bring in a wrong name.
const QString kCustomerOrderSql = uR"(SELECT O.BAYI_KOD, S.SER_ADI2, O.SIP_NO, O.SATIS_PER, I.ISCI_ADI, O.SIP_TARIH, O.CARI_KOD, O.CARI_AD,
       MK.MODEL_AD, O.MOD_KOD1, O.MOD_KOD2, O.RENK1, O.RENK2, O.SASE_NO, O.SAT_TARIH
  FROM ARCALSIP O
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = O.MOD_KOD1
  LEFT JOIN MODELKOD MK ON MK.MODEL_KOD = M.MODEL
  LEFT JOIN SERVISLR S ON S.SER_KOD = O.BAYI_KOD
  LEFT JOIN ISCIUSTA I ON I.SERVIS_KOD = O.BAYI_KOD AND I.ISCI_KOD = O.SATIS_PER
 WHERE 1 = 1 {where})"_s;

// T.* supplies columns that are not named here but are needed later, such as MODEL_YIL, PLAKA_NO
// and SATIS_TRH. The main model is renamed ANA_MODEL, the name under which the calculated field of
// TFromSatTelRap reads it.
const QString kSalesCallSql = uR"(SELECT T.*, S.SER_ADI2, M.MODEL AS ANA_MODEL
  FROM STTELRAP T
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = T.MODEL_KOD
  LEFT JOIN SERVISLR S ON S.SER_KOD = T.BAYI_KOD
 WHERE 1 = 1 {where}
 ORDER BY T.BAYI_KOD, T.CARI_AD)"_s;

// The organisation criteria the lists share: "-" (0) matches no dealer and no model.
void addOrganisations(ReportQuery &q, const TSorgu &s, const QString &dealerOrg, const QString &modelOrg)
{
    // A vehicle's organisation is compared for equality, while a dealer's is tested as a bit mask
    // in the next condition.
    if (s.AracOrg >= 0) q.add(u"where"_s, modelOrg + u" = %1"_s, {s.AracOrg});
    // A dealer can belong to both organisations. With ORG_TIP 3, 3 & 1 = 1 and 3 & 2 = 2, so it
    // passes for either choice; with ORG_TIP 2, 2 & 1 = 0 and it fails for 1. COALESCE makes a
    // null type 0, which fails for each choice.
    if (s.BayiOrg >= 0) q.add(u"where"_s, u"(COALESCE("_s + dealerOrg + u", 0) & %1) > 0"_s, {s.BayiOrg});
}

// An unset date gives an empty string, which the callers use to tell that a bound was not given.
QString day(const QDateTime &d) { return IsRealDate(d) ? d.date().toString(u"dd.MM.yyyy"_s) : QString(); }

QString dealerName(const Dataset &d, const QString &code, const char *nameField)
{
    // Takes the name from the first row that carries the code, by row number over the rows already
    // loaded, so no further query is needed.
    for (int r = 0; r < d.recordCount(); ++r)
        if (d.rowValue(r, u"BAYI_KOD"_s).toString() == code) return d.rowValue(r, QString::fromLatin1(nameField)).toString();
    // A code that no row carries gives an empty name, and the header is then printed without one.
    return {};
}

}   // namespace vehicle_lists

// --- criteria ------------------------------------------------------------------------------

QVector<CriteriaItem> DealerVehicleStockCriteriaItems()
{
    // The check box writes to sec1, and the stock query adds its ATIL condition when that is 1.
    // Left unchecked, the list shows idle and other vehicles alike.
    CriteriaItem idle;
    idle.control = CriteriaControl::Check;
    idle.name = u"chkAtil"_s;
    idle.caption = u"Atıl"_s;
    idle.number = &TSorgu::sec1;
    // The last argument of the dealer and main model items is the name of the organisation box
    // they depend on. It has to match the name given to that box in this same list.
    return {OrganisationItem(u"cbBayiOrg"_s, u"Bayi Organizasyon"_s, &TSorgu::BayiOrg),
            DealerItem(u"lcBayi"_s, u"Bayi"_s, &TSorgu::Bayi, u"cbBayiOrg"_s),
            OrganisationItem(u"cbAracOrg"_s, u"Araç Organizasyon"_s, &TSorgu::AracOrg),
            MainModelItem(u"lcModel"_s, u"Araç Model"_s, &TSorgu::Model1, u"cbAracOrg"_s),
            ColourItem(u"lcRenk"_s, u"Renk"_s, &TSorgu::Renk1),
            DateItem(u"deTarih"_s, u"Tarih"_s, &TSorgu::trh1),
            idle};
}

QVector<CriteriaItem> VehicleSalesCriteriaItems()
{
    // The colour is chosen through a function another module may register. If none is set, the
    // picker returns an empty string instead of calling an empty function.
    CriteriaItem colour;
    colour.control = CriteriaControl::Picker;
    colour.name = u"edRenk"_s;
    colour.caption = u"Renk"_s;
    colour.text = &TSorgu::Renk1;
    colour.pickerCaption = u"&Renk Seç"_s;
    colour.picker = [] { return Neighbours().pickColor ? Neighbours().pickColor(1) : QString(); };
    return {OrganisationItem(u"cbBayiOrg"_s, u"Bayi Organizasyon"_s, &TSorgu::BayiOrg),
            DealerItem(u"lcBayi"_s, u"Bayi"_s, &TSorgu::Bayi, u"cbBayiOrg"_s),
            OrganisationItem(u"cbAracOrg"_s, u"Araç Organizasyon"_s, &TSorgu::AracOrg),
            MainModelItem(u"lcModel"_s, u"Araç Model"_s, &TSorgu::Model1, u"cbAracOrg"_s),
            DateItem(u"deTarih1"_s, u"Tarih"_s, &TSorgu::trh1),
            DateItem(u"deTarih2"_s, u"Tarih (son)"_s, &TSorgu::trh2),
            colour};
}

QVector<CriteriaItem> CustomerVehicleOrderCriteriaItems()
{
    // WHERE 1 = 0 gives the lookup its two columns but no rows, so the box starts without staff
    // until GetCustomerVehicleOrderCriteria fills it.
    CriteriaItem person;
    person.control = CriteriaControl::Lookup;
    person.name = u"lcPersonel"_s;
    person.caption = u"Satış Personeli"_s;
    person.text = &TSorgu::Personel;
    // Filled with the chosen dealer's staff as soon as a dealer is chosen.
    person.lookupSql = u"SELECT ISCI_KOD, ISCI_ADI FROM ISCIUSTA WHERE 1 = 0"_s;
    // GetCustomerVehicleOrderCriteria finds the dealer and staff boxes by the names "lcBayi" and
    // "lcPersonel", so a change of either name has to be made in both places.
    return {OrganisationItem(u"cbBayiOrg"_s, u"Bayi Organizasyon"_s, &TSorgu::BayiOrg),
            DealerItem(u"lcBayi"_s, u"Bayi"_s, &TSorgu::Bayi, u"cbBayiOrg"_s),
            OrganisationItem(u"cbAracOrg"_s, u"Araç Organizasyon"_s, &TSorgu::AracOrg),
            MainModelItem(u"lcModel"_s, u"Araç Model"_s, &TSorgu::Model1, u"cbAracOrg"_s),
            person,
            ColourItem(u"lcRenk"_s, u"Araç Renk"_s, &TSorgu::Renk1),
            DateItem(u"deSipTarih1"_s, u"Sipariş Tarih   >="_s, &TSorgu::trh1),
            DateItem(u"deSipTarih2"_s, u"Sipariş tarih    <="_s, &TSorgu::trh2)};
}

void GetDealerVehicleStockCriteria(TSorgu &criteria)
{
    // The record passed as kept is the namespace-level one, so it outlives this call, unlike the
    // local record of the customer order dialog.
    RunSalesCriteriaDialog(u"FormBayiAracStokSor"_s, u"Araç Stok Sorgusu"_s, DealerVehicleStockCriteriaItems(),
                           vehicle_lists::g_stockCriteria, criteria);
}

void GetVehicleSalesCriteria(TSorgu &criteria)
{
    RunSalesCriteriaDialog(u"FormAracSatRapSor"_s, u"Araç Satış Raporu Sorgusu"_s, VehicleSalesCriteriaItems(),
                           vehicle_lists::g_salesCriteria, criteria);
}

void GetCustomerVehicleOrderCriteria(TSorgu &criteria)
{
    // The dialog keeps a record of its own, empty each time.
    TSorgu kept = EmptySorgu();
    // As in the shared records, -1 leaves both organisations unfiltered, where 0 would be taken as
    // the "-" choice.
    kept.BayiOrg = kept.AracOrg = -1;
    RunSalesCriteriaDialog(u"FormAracSipAlSorgu"_s, u"Alınan Araç Siparişi Sorgu Kriterleri"_s,
                           CustomerVehicleOrderCriteriaItems(), kept, criteria, [](ReportCriteriaDialog &dlg) {
                               // The casts yield null if a control is missing or is not a combo
                               // box, and the dialog then works without linking staff to dealer.
                               auto *dealer = qobject_cast<QComboBox *>(dlg.control(u"lcBayi"_s));
                               auto *person = qobject_cast<QComboBox *>(dlg.control(u"lcPersonel"_s));
                               if (!dealer || !person) return;
                               // The two pointers are captured by value because refill is called
                               // by the signal long after this setup function has returned.
                               const auto refill = [dealer, person] {
                                   // Row 0 of the dealer box is the blank one, so only a higher
                                   // index stands for a chosen dealer.
                                   const QVariant code = dealer->currentIndex() > 0 ? dealer->currentData() : QVariant();
                                   FillComboFromSql(person,
                                                    u"SELECT ISCI_KOD, ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :SERVIS_KOD "
                                                    "ORDER BY ISCI_ADI"_s,
                                                    {code.isValid() ? code.toString() : QString()});
                                   // The blank row goes in after the fill and is selected, so a
                                   // salesperson of the previous dealer does not stay chosen when
                                   // the dealer changes.
                                   person->insertItem(0, QString());
                                   person->setCurrentIndex(0);
                               };
                               // The staff box is the context object, so Qt drops the connection
                               // when that box is destroyed.
                               QObject::connect(dealer, &QComboBox::currentIndexChanged, person, refill);
                               // The signal comes only on a change, so the first fill has to be
                               // made by hand; it also covers a dealer that is already selected.
                               refill();
                           });
    // Anything but "T" becomes "0". BuildQuery applies the criteria for "T" alone and otherwise
    // returns the statement without conditions.
    if (criteria.GeriDon != u"T"_s) criteria.GeriDon = u"0"_s;
}

// --- the list base -------------------------------------------------------------------------

TFormSalesList::TFormSalesList(const QString &formName, const QString &caption, QWidget *parent) : EditorDialog(parent)
{
    // The constructor sets up an empty list. Columns are captioned in run, since the derived
    // form's captionFields cannot be reached while the base is still being constructed.
    setObjectName(formName);
    setWindowTitle(caption);
    resize(1150, 620);
    Query1 = new Dataset(&DM1().ReportConnection(), this);
    Query1->setObjectName(u"Query1"_s);
    Query1->setReadOnly(true);
    // The prints' model: hidden fields (a colour's name) print too.
    DsQuery1 = new DatasetModel(Query1, this);
    DsQuery1->setShowHiddenFields(true);
    cxGrid1DBTableView1 = DatasetGrid(this, "cxGrid1DBTableView1", Query1, false);
    cxGrid1DBTableView1->setFooterVisible(true);
    contentLayout()->addWidget(cxGrid1DBTableView1, 1);
}

// The grid is deleted here, while the Query1 it shows still exists. Query1 is a child of the
// dialog and goes later, in the base class destructor.
TFormSalesList::~TFormSalesList() { delete cxGrid1DBTableView1; }

// False covers two cases: the query did not open, or it opened and found nothing. Callers tell
// them apart by Query1->isActive().
bool TFormSalesList::run(const ReportQuery &q)
{
    BusyCursor busy;
    q.applyTo(*Query1);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = q.boundValues();
    RunReportQuery(*Query1, o);
    if (!Query1->isActive()) return false;
    // Runs after the query is open and before any row count is looked at, so a list that opens
    // empty still has its captions.
    captionFields();
    Query1->first();
    return Query1->recordCount() > 0;
}

// --- dealer vehicle stock ------------------------------------------------------------------

ReportQuery TFormBayiAracStokLis::BuildQuery(const TSorgu &s)
{
    using namespace vehicle_lists;
    // Without confirmed criteria the list is the present stock, that is, the vehicles with no sale
    // number. This differs from the other two lists, which then take no condition at all.
    ReportQuery q(kDealerStockSql);
    const QString w = u"where"_s;
    if (s.GeriDon != u"T"_s) {
        q.add(w, u"B.SATIS_NO IS NULL"_s);
        return q;
    }
    addOrganisations(q, s, u"S.ORG_TIP"_s, u"M.ORG_TIP"_s);
    q.addEquals(w, u"B.BAYI_KOD"_s, s.Bayi);
    q.addEquals(w, u"M.MODEL"_s, s.Model1);
    q.addEquals(w, u"B.RENK_KOD"_s, s.Renk1);
    if (IsRealDate(s.trh1)) {
        // In stock at the end of that day: bought by then, not yet sold.
        const QDateTime next(s.trh1.date().addDays(1), QTime(0, 0));
        // The bound is midnight of the following day, so times within the chosen day count. For
        // the 15th it is the 16th at 00:00: a vehicle bought on the 15th at 17:30 is in, one sold
        // on the 15th is out, and one sold on the 16th at 10:00 is still in. Both uses of %1 take
        // the one value.
        q.add(w, u"B.ALIS_TRH < %1 AND (B.SATIS_TRH >= %1 OR B.SATIS_TRH IS NULL)"_s, {next});
    } else {
        // With no date the sale number decides instead of the sale date, as in the unconfirmed
        // case above.
        q.add(w, u"B.SATIS_NO IS NULL"_s);
    }
    if (s.sec1 == 1) q.add(w, u"B.ATIL = 1"_s);
    return q;
}

TFormBayiAracStokLis::TFormBayiAracStokLis(const TSorgu &criteria, QWidget *parent)
    : TFormSalesList(u"FormBayiAracStokLis"_s, u"Araç Stok Raporu"_s, parent)
{
    // The buttons build their prints at the moment of the click, from the rows Query1 then holds,
    // so the form can be constructed before run is called.
    m_criteria = criteria;
    btnListe = addLeftButton("btnListe", u"Liste Dökümü"_s, [this] { PreviewDocument(listPrint(), this); });
    btnKumulatif = addLeftButton("btnKumulatif", u"Kümülatif Liste"_s, [this] { PreviewDocument(cumulativePrint(), this); });
    btnDosya = addLeftButton("btnDosya", u"Dosyaya Çıkart"_s, [this] { ShowGridExportMenu(this, cxGrid1DBTableView1, 0, 0, true); });
    addCloseButton(u"&Close"_s, "btnClose");
}

void TFormBayiAracStokLis::captionFields()
{
    SetFieldCaption(Query1, "ORG_AD", "Organizasyon");
    SetFieldCaption(Query1, "BAYI_KOD", "Bayi");
    SetFieldCaption(Query1, "SER_ADI2", "Bayi Adı");
    SetFieldCaption(Query1, "RAPOR_TEXT1", "Rapor Text");
    SetFieldCaption(Query1, "MODEL", "Tip");
    SetFieldCaption(Query1, "MODEL_KOD", "Model");
    SetFieldCaption(Query1, "SASE_NO", "Şasi");
    SetFieldCaption(Query1, "MOTOR_NO", "Motor");
    SetFieldCaption(Query1, "RENK_KOD", "Renk");
    SetFieldCaption(Query1, "ALIS_TRH", "Alış Trh", "dd/MM/yyyy");
    SetFieldCaption(Query1, "ALIS_TIP", "Konsinye");
    SetFieldCaption(Query1, "ATIL", "Atıl");
    SetFieldCaption(Query1, "AKSESUAR", "Plus");
    SetFieldCaption(Query1, "GUNCELLEME_TRH", "Güncelleme Tarihi", "dd.MM.yyyy HH:mm");
    // These two columns are hidden in the grid but still needed: the list print shows the colour
    // name through DsQuery1, and dealerCounts reads KONSX.
    for (const char *f : {"RENK_ADI", "KONSX"})
        if (Field *x = Query1->findField(QString::fromLatin1(f))) x->setVisible(false);
    // Captions, formats and visibility are set on the fields first and then carried over to the
    // grid, so this call has to follow the settings above.
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    GridCells::of(cxGrid1DBTableView1).setCheckBox(u"ATIL"_s);
    // Each row is one vehicle, so counting chassis numbers gives the number of vehicles, here for
    // the whole list and below for each dealer.
    cxGrid1DBTableView1->setFooterSummary(u"SASE_NO"_s, SummaryKind::Count, u",0"_s);
    cxGrid1DBTableView1->setGroupSummary(u"SASE_NO"_s, SummaryKind::Count, u",0"_s);
    // The upload time is the same in every row of a dealer, so Max simply brings that one value up
    // to the group row.
    cxGrid1DBTableView1->setGroupSummary(u"GUNCELLEME_TRH"_s, SummaryKind::Max, u"dd.MM.yyyy HH:mm"_s);
    cxGrid1DBTableView1->groupBy({u"BAYI_KOD"_s});
    // Expanding follows groupBy because the groups do not exist before it.
    cxGrid1DBTableView1->expandAll();
}

// Counts in one pass and returns the dealers in the order they first appear, which is the query's
// order by dealer code. An empty result gives an empty list.
QVector<TFormBayiAracStokLis::DealerCount> TFormBayiAracStokLis::dealerCounts() const
{
    QVector<DealerCount> out;
    // Maps a dealer code to its index in out. An index stays valid when append moves the elements,
    // where a pointer would not.
    QHash<QString, int> at;
    for (int r = 0; r < Query1->recordCount(); ++r) {
        const QString code = Query1->rowValue(r, u"BAYI_KOD"_s).toString();
        if (!at.contains(code)) {
            at.insert(code, int(out.size()));
            out.append({code, Query1->rowValue(r, u"SER_ADI2"_s).toString()});
        }
        // The reference is taken after any append for this row, so it cannot be left dangling.
        // Each row adds one to either consignment or stock and one to total: with purchase types
        // K, A, A a dealer ends at consignment 1, stock 2, total 3.
        DealerCount &c = out[at.value(code)];
        (Query1->rowValue(r, u"KONSX"_s).toInt() == 1 ? c.consignment : c.stock) += 1;
        ++c.total;
    }
    return out;
}

PrintDocument TFormBayiAracStokLis::listPrint()
{
    ReportLayout l;
    l.title = u"BAYİ ARAÇ STOK RAPORU"_s;
    l.model = DsQuery1;
    l.grandTotalText = u"Toplam :"_s;
    // The colour name can be printed although the grid hides it, because DsQuery1 was told to show
    // hidden fields.
    l.fields = {ReportField(u"MODEL"_s, u"Tip"_s, 25), ReportField(u"RENK_KOD"_s, u"Renk"_s, 18),
                ReportField(u"RENK_ADI"_s, u"Renk Adı"_s, 35), ReportField(u"SASE_NO"_s, u"Şasi"_s, 40, SummaryKind::Count, u",0"_s),
                ReportField(u"MOTOR_NO"_s, u"Motor"_s, 35), ReportField(u"ALIS_TRH"_s, u"Alış Trh"_s, 22, SummaryKind::None, u"dd/MM/yyyy"_s)};
    // The group header starts out as the bare dealer code. The rewrite below receives that code
    // and replaces it with the full line, so the report has to be built first.
    l.groups = {ReportGroup(u"BAYI_KOD"_s, u"%1"_s, true, u"%1"_s)};
    PrintDocument doc = BuildReport(l);
    RewriteGroupFooters(doc, l.grandTotalText);
    // The three-argument form of arg replaces the markers in a single pass, so a percent sign
    // inside a dealer's name is not taken for a marker. "BASA" is the same log entry type the
    // stock statement uses for its upload time.
    RewriteGroupHeaders(doc, [this](const QString &code) {
        return u"Bayi : %1  %2   Güncel. Trh: %3"_s.arg(code, vehicle_lists::dealerName(*Query1, code, "SER_ADI2"),
                                                        DealerUploadTime(code, u"BASA"_s));
    });
    return doc;
}

PrintDocument TFormBayiAracStokLis::cumulativePrint()
{
    // This print is put together band by band, without BuildReport, since its rows are the
    // computed dealer counts and not rows of Query1. The cells of each band must follow the order
    // of the columns.
    PrintDocument doc;
    doc.title = u"BAYİ ARAÇ STOKLARI "_s;
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.columns = {{u"Bayi"_s, 18}, {u"Bayi Adı"_s, 50}, {u"Stok Adet"_s, 18, Qt::AlignRight},
                   {u"Konsinye"_s, 18, Qt::AlignRight}, {u"Toplam Stok"_s, 18, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    int stock = 0, consignment = 0, total = 0;
    for (const DealerCount &c : dealerCounts()) {
        doc.bands << PrintBand(PrintBand::Detail, 0, {},
                               {c.dealer, c.name, QString::number(c.stock), QString::number(c.consignment), QString::number(c.total)});
        stock += c.stock;
        consignment += c.consignment;
        total += c.total;
    }
    // The empty second cell stands under the dealer's name and keeps the three totals below their
    // own columns.
    doc.bands << PrintBand(PrintBand::Summary, 0, {},
                           {u"Toplam :"_s, QString(), QString::number(stock), QString::number(consignment), QString::number(total)});
    return doc;
}

void ShowDealerVehicleStock(const TSorgu &criteria)
{
    TFormBayiAracStokLis form(criteria);
    // The query runs before the dialog is shown. If it found nothing, the user gets a message in
    // place of an empty window; if it did not open, this function adds no message of its own.
    if (!form.run(TFormBayiAracStokLis::BuildQuery(criteria))) {
        if (form.Query1->isActive()) ShowInfo(u"Verilen Sınırlara Dahil Bilgi Yok"_s);
        return;
    }
    Ui().execDialog(&form);
}

// --- vehicle sales to the dealers ----------------------------------------------------------

ReportQuery TFormAracSatRapLis::BuildQuery(const TSorgu &s)
{
    using namespace vehicle_lists;
    // Unconfirmed criteria leave the statement as it is, so the list then covers the sales of
    // every dealer and date.
    ReportQuery q(kHqSalesSql);
    if (s.GeriDon != u"T"_s) return q;
    const QString w = u"where"_s;
    addOrganisations(q, s, u"S.ORG_TIP"_s, u"M.ORG_TIP"_s);
    q.addEquals(w, u"A.CARIKOD"_s, s.Bayi);
    q.addEquals(w, u"M.MODEL"_s, s.Model1);
    q.addDateFrom(w, u"A.FATARIH"_s, s.trh1);
    q.addDateTo(w, u"A.FATARIH"_s, s.trh2);
    // The colour can be filtered although it is not among the selected columns, because the
    // condition works on the table itself.
    q.addEquals(w, u"A.RENKKOD"_s, s.Renk1);
    return q;
}

TFormAracSatRapLis::TFormAracSatRapLis(const TSorgu &criteria, QWidget *parent)
    : TFormSalesList(u"FormAracSatRapLis"_s, u"Araç Satış Raporu"_s, parent)
{
    m_criteria = criteria;
    btnListe = addLeftButton("btnListe", u"Liste Dökümü"_s, [this] { PreviewDocument(listPrint(), this); });
    btnDosya = addLeftButton("btnDosya", u"Dosyaya Çıkart"_s, [this] { ShowGridExportMenu(this, cxGrid1DBTableView1, 0, 0, true); });
    addCloseButton(u"&Kapat"_s);
}

void TFormAracSatRapLis::captionFields()
{
    // One format shared by the amount and percentage columns.
    const char *const money = ",0";
    SetFieldCaption(Query1, "SATIS_NO", "Satış No");
    SetFieldCaption(Query1, "CARIKOD", "Bayi Kod");
    SetFieldCaption(Query1, "FIRMA_ADI", "Bayi Adı");
    SetFieldCaption(Query1, "TIP", "Tip");
    SetFieldCaption(Query1, "FATARIH", "Fatura Trh", "dd.MM.yyyy");
    SetFieldCaption(Query1, "FATIRSNO", "Fatura No");
    SetFieldCaption(Query1, "MODEL", "Ana Model");
    SetFieldCaption(Query1, "MODEL_KOD", "Model Kod");
    SetFieldCaption(Query1, "ARC_MODEL_ADI", "Model Adı");
    SetFieldCaption(Query1, "SASE_NO", "Şase No");
    SetFieldCaption(Query1, "OTPA", "Otpa");
    SetFieldCaption(Query1, "BRUTTUT", "Brüt Tutar", money);
    SetFieldCaption(Query1, "INDIRIM", "İndirim", money);
    SetFieldCaption(Query1, "YUZDE", "%", money);
    SetFieldCaption(Query1, "INR_YUZD", "İnd.Yüzde", money);
    SetFieldCaption(Query1, "MASRAF", "KDV", money);
    SetFieldCaption(Query1, "KDVTUT", "Kdv Tut.", money);
    SetFieldCaption(Query1, "NETTUT", "Net Tutar", money);
    SetFieldCaption(Query1, "VADETRH", "Vade", "dd.MM.yyyy");
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    // The first column carries the number of sales and the net amount its sum; both are over the
    // whole list, as this grid is not grouped.
    cxGrid1DBTableView1->setFooterSummary(u"SATIS_NO"_s, SummaryKind::Count, u",0"_s);
    cxGrid1DBTableView1->setFooterSummary(u"NETTUT"_s, SummaryKind::Sum, u",0"_s);
}

PrintDocument TFormAracSatRapLis::listPrint()
{
    ReportLayout l;
    l.title = u"ARAÇ SATIŞ RAPORU"_s;
    l.model = DsQuery1;
    // The column widths add up to 225, against 175 in the stock list, which leaves the orientation
    // at its default.
    l.page.orientation = QPageLayout::Landscape;
    l.fields = {ReportField(u"FATARIH"_s, u"Tarih"_s, 20, SummaryKind::None, u"dd.MM.yyyy"_s),
                ReportField(u"FATIRSNO"_s, u"Belge No"_s, 25), ReportField(u"FIRMA_ADI"_s, u"Bayi"_s, 50),
                ReportField(u"SASE_NO"_s, u"Şase No"_s, 38), ReportField(u"OTPA"_s, u"Otpa"_s, 22),
                ReportField(u"NETTUT"_s, u"Tutar"_s, 25, SummaryKind::Sum, u",0"_s),
                ReportField(u"ARC_MODEL_ADI"_s, u"Model Adı"_s, 45)};
    return BuildReport(l);
}

void ShowVehicleSalesList(const TSorgu &criteria)
{
    // This list opens even when nothing matches.
    TFormAracSatRapLis form(criteria);
    // The result is ignored on purpose, since false may just mean an empty list. The check below
    // stops only when the query did not open.
    form.run(TFormAracSatRapLis::BuildQuery(criteria));
    if (!form.Query1->isActive()) return;
    Ui().execDialog(&form);
}

// --- customer vehicle orders ---------------------------------------------------------------

ReportQuery TFormAracSipAlRapor::BuildQuery(const TSorgu &s)
{
    using namespace vehicle_lists;
    // As with the sales list, unconfirmed criteria return the orders without any restriction.
    ReportQuery q(kCustomerOrderSql);
    if (s.GeriDon != u"T"_s) return q;
    const QString w = u"where"_s;
    addOrganisations(q, s, u"S.ORG_TIP"_s, u"M.ORG_TIP"_s);
    q.addEquals(w, u"O.BAYI_KOD"_s, s.Bayi);
    q.addEquals(w, u"O.SATIS_PER"_s, s.Personel);
    // The main model is checked through the first type code, MOD_KOD1, and the colour through
    // RENK1. The second code and second colour are listed but play no part in the selection.
    q.addEquals(w, u"M.MODEL"_s, s.Model1);
    q.addEquals(w, u"O.RENK1"_s, s.Renk1);
    q.addDateFrom(w, u"O.SIP_TARIH"_s, s.trh1);
    q.addDateTo(w, u"O.SIP_TARIH"_s, s.trh2);
    return q;
}

TFormAracSipAlRapor::TFormAracSipAlRapor(const TSorgu &criteria, QWidget *parent)
    : TFormSalesList(u"FormAracSipAlRapor"_s, u"Alınan Araç Siparişi Raporu"_s, parent)
{
    m_criteria = criteria;
    btnListe = addLeftButton("btnListe", u"Liste Dökümü"_s, [this] { PreviewDocument(listPrint(), this); });
    addCloseButton(u"&Kapat"_s);
}

void TFormAracSipAlRapor::captionFields()
{
    SetFieldCaption(Query1, "BAYI_KOD", "Bayi");
    SetFieldCaption(Query1, "SER_ADI2", "Bayi Adı");
    SetFieldCaption(Query1, "SIP_NO", "Sipariş No");
    SetFieldCaption(Query1, "SATIS_PER", "Satış Per.");
    SetFieldCaption(Query1, "ISCI_ADI", "Personel Adı");
    SetFieldCaption(Query1, "SIP_TARIH", "Tarih", "dd.MM.yyyy");
    SetFieldCaption(Query1, "CARI_KOD", "Cari Kod");
    SetFieldCaption(Query1, "CARI_AD", "Müşteri");
    SetFieldCaption(Query1, "MODEL_AD", "Model");
    SetFieldCaption(Query1, "MOD_KOD1", "Tip Kodu");
    SetFieldCaption(Query1, "MOD_KOD2", "Op.Model");
    SetFieldCaption(Query1, "RENK1", "Renk");
    SetFieldCaption(Query1, "RENK2", "Renk 2");
    SetFieldCaption(Query1, "SASE_NO", "Şase No");
    SetFieldCaption(Query1, "SAT_TARIH", "Satış Tarihi", "dd.MM.yyyy");
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
}

PrintDocument TFormAracSipAlRapor::listPrint()
{
    using namespace vehicle_lists;
    ReportLayout l;
    l.title = u"Bayi - Müşteri Araç Siparişleri Listesi"_s;
    // The order date bounds, empty when neither is given.
    const QString from = day(m_criteria.trh1), to = day(m_criteria.trh2);
    // One bound is enough to print the range: with just a start the text ends in "-", with just an
    // end it begins with "-" after the label. The bounds come from the criteria stored at
    // construction, not from the rows.
    l.criteria = u"Tarih Aralığı:"_s + (from.isEmpty() && to.isEmpty() ? QString() : u" "_s + from + u"-"_s + to);
    l.model = DsQuery1;
    l.page.orientation = QPageLayout::Landscape;
    l.grandTotalText = u"Toplam Sipariş :"_s;
    // The count sits on the customer column but counts rows, and so orders: a customer with two
    // orders counts twice.
    l.fields = {ReportField(u"SIP_NO"_s, u"No"_s, 14), ReportField(u"SATIS_PER"_s, u"Satış Per."_s, 20),
                ReportField(u"CARI_AD"_s, u"Müşteri"_s, 55, SummaryKind::Count, u",0"_s),
                ReportField(u"SIP_TARIH"_s, u"Tarih"_s, 20, SummaryKind::None, u"dd.MM.yyyy"_s),
                ReportField(u"MODEL_AD"_s, u"Model"_s, 35), ReportField(u"MOD_KOD1"_s, u"Tip Kodu"_s, 22),
                ReportField(u"RENK1"_s, u"Renk"_s, 16), ReportField(u"MOD_KOD2"_s, u"Op.Model"_s, 22),
                ReportField(u"SAT_TARIH"_s, u"Satış Tarihi"_s, 20, SummaryKind::None, u"dd.MM.yyyy"_s)};
    l.groups = {ReportGroup(u"BAYI_KOD"_s, u"%1"_s, true, u"%1"_s)};
    PrintDocument doc = BuildReport(l);
    RewriteGroupFooters(doc, l.grandTotalText);
    // Same header rewrite as in the stock list, but the upload time is looked up for the "MASA"
    // entries.
    RewriteGroupHeaders(doc, [this](const QString &code) {
        return u"Bayi : %1  %2   Güncel. Trh: %3"_s.arg(code, vehicle_lists::dealerName(*Query1, code, "SER_ADI2"),
                                                        DealerUploadTime(code, u"MASA"_s));
    });
    return doc;
}

void ShowCustomerVehicleOrders(const TSorgu &criteria)
{
    TFormAracSipAlRapor form(criteria);
    // Handled as in the stock list: the message appears for an opened but empty result, and the
    // dialog is shown only when there are rows.
    if (!form.run(TFormAracSipAlRapor::BuildQuery(criteria))) {
        if (form.Query1->isActive()) ShowInfo(u"Sorguya Ait Bilgi Yok"_s);
        return;
    }
    Ui().execDialog(&form);
}

// --- sales calls ---------------------------------------------------------------------------

TFromSatTelRap::TFromSatTelRap(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(u"FromSatTelRap"_s);
    setWindowTitle(u"Telefon Raporu"_s);
    auto *g = new QGridLayout;
    cbBayiOrg = new QComboBox(this);
    cbBayiOrg->setObjectName(u"cbBayiOrg"_s);
    // The blank row at index 0 means no organisation filter. The "-" row below it carries 0, and
    // since x & 0 is 0 for any dealer, choosing it leaves no dealer at all.
    cbBayiOrg->addItem(QString());
    cbBayiOrg->addItem(u"-"_s, 0);
    cbBayiOrg->addItem(u"Otomotiv"_s, 1);
    cbBayiOrg->addItem(u"Otobüs"_s, 2);
    lcBayi = new QComboBox(this);
    lcBayi->setObjectName(u"lcBayi"_s);
    deTeslim1 = OptionalDateBox(this, "deTeslim1");
    deTeslim2 = OptionalDateBox(this, "deTeslim2");
    deArama1 = OptionalDateBox(this, "deArama1");
    deArama2 = OptionalDateBox(this, "deArama2");
    g->addWidget(new QLabel(u"Bayi Organizasyon"_s, this), 0, 0);
    g->addWidget(cbBayiOrg, 0, 1, 1, 2);
    g->addWidget(new QLabel(u"Bayi"_s, this), 1, 0);
    g->addWidget(lcBayi, 1, 1, 1, 2);
    g->addWidget(new QLabel(u"Araç Teslim Tarihi"_s, this), 2, 0);
    g->addWidget(deTeslim1, 2, 1);
    g->addWidget(deTeslim2, 2, 2);
    g->addWidget(new QLabel(u"Arama Tarihi"_s, this), 3, 0);
    g->addWidget(deArama1, 3, 1);
    g->addWidget(deArama2, 3, 2);
    contentLayout()->addLayout(g);
    btnTamam = addButton("btnTamam", u"&Tamam"_s, [this] { btnTamamClick(); });
    btnExcel = addButton("btnExcel", u"Excel"_s, [this] { btnExcelClick(); });
    btnVazgec = addCloseButton(u"&Vazgeç"_s, "btnVazgec");
    Query1 = new Dataset(&DM1().ReportConnection(), this);
    Query1->setObjectName(u"Query1"_s);
    Query1->setReadOnly(true);
    // Main model and model year in one column of the print.
    Query1->addCalculatedField(u"MODEL_YIL_TEXT"_s, QMetaType::QString).setVisible(false);
    // Joins the two values for each row: main model "X" and year 2020 give "X / 2020". A null year
    // leaves "X /", as trimming removes the space at the end but not the slash.
    Query1->onCalcFields = [](Dataset &d) {
        const QString year = d.value(u"MODEL_YIL"_s).isNull() ? QString() : d.value(u"MODEL_YIL"_s).toString();
        d.setValue(u"MODEL_YIL_TEXT"_s, QString(d.value(u"ANA_MODEL"_s).toString() + u" / "_s + year).trimmed());
    };
    DsQuery1 = new DatasetModel(Query1, this);
    // The joined column is hidden, so the print can use it only because hidden fields are shown in
    // this model.
    DsQuery1->setShowHiddenFields(true);
    // Connected before the user's organisation is applied, so that a change made there already
    // refills the dealers. The call at the end covers the case where the index stays as it was and
    // no signal comes.
    connect(cbBayiOrg, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { refillDealers(); }); });
    ApplyUserOrgType(cbBayiOrg);
    refillDealers();
}

TFromSatTelRap::~TFromSatTelRap() = default;

void TFromSatTelRap::refillDealers()
{
    // A blank choice is passed as null, which makes the first half of the condition true and lists
    // every dealer. The casts give the parameter a type even when it is null.
    const QVariant org = cbBayiOrg->currentIndex() > 0 ? cbBayiOrg->currentData() : QVariant();
    FillComboFromSql(lcBayi,
                     u"SELECT SER_KOD, SER_ADI2 FROM SERVISLR WHERE CAST(:ORG AS integer) IS NULL "
                     "OR (COALESCE(ORG_TIP, 0) & CAST(:ORG AS integer)) > 0 ORDER BY SER_ADI2"_s,
                     {org});
    // Refilling always goes back to the blank row, so a dealer chosen earlier is dropped when the
    // organisation changes.
    lcBayi->insertItem(0, QString());
    lcBayi->setCurrentIndex(0);
}

ReportQuery TFromSatTelRap::buildQuery() const
{
    // Collects conditions and a readable description side by side. The description becomes the
    // criteria line of the print, so a new filter needs both.
    ReportQuery q(vehicle_lists::kSalesCallSql);
    const QString w = u"where"_s;
    if (cbBayiOrg->currentIndex() > 0) {
        const int org = cbBayiOrg->currentData().toInt();
        q.add(w, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {org});
        q.describe(u"Bayi Org.: "_s, cbBayiOrg->currentText());
    }
    if (lcBayi->currentIndex() > 0) {
        q.addEquals(w, u"T.BAYI_KOD"_s, lcBayi->currentData().toString());
        q.describe(u"Bayi: "_s, lcBayi->currentText());
    }
    // A box left empty holds a date no later than kNoDate. It becomes an invalid QDateTime here,
    // which day turns into an empty text for the description.
    const auto dateOf = [](QDateEdit *e) { return e->date() > kNoDate ? QDateTime(e->date(), QTime(0, 0)) : QDateTime(); };
    q.addDateFrom(w, u"T.SATIS_TRH"_s, dateOf(deTeslim1));
    q.addDateTo(w, u"T.SATIS_TRH"_s, dateOf(deTeslim2));
    q.describeRange(u"Teslim Tarihi: "_s, vehicle_lists::day(dateOf(deTeslim1)), vehicle_lists::day(dateOf(deTeslim2)));
    // The second pair of dates limits when the call was made, the first when the vehicle was
    // delivered; a row has to meet both.
    q.addDateFrom(w, u"T.TARIH"_s, dateOf(deArama1));
    q.addDateTo(w, u"T.TARIH"_s, dateOf(deArama2));
    q.describeRange(u"Arama Tarihi: "_s, vehicle_lists::day(dateOf(deArama1)), vehicle_lists::day(dateOf(deArama2)));
    return q;
}

bool TFromSatTelRap::runQuery()
{
    // The boxes are read again on every run.
    BusyCursor busy;
    // Closes what an earlier run may have left open before new text and values are applied.
    Query1->close();
    const ReportQuery q = buildQuery();
    q.applyTo(*Query1);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = q.boundValues();
    RunReportQuery(*Query1, o);
    if (!Query1->isActive()) return false;
    // An empty result is closed here and reported, so a false return leaves nothing for the caller
    // to close. After true the query stays open, and the caller has to close it when done.
    if (Query1->recordCount() == 0) {
        Query1->close();
        ShowInfo(u"Kriterlere Uygun Kayıt Bulunamadı!"_s);
        return false;
    }
    return true;
}

PrintDocument TFromSatTelRap::listPrint(const QString &criteriaLine)
{
    ReportLayout l;
    l.title = u"SATIŞ TELEFON RAPORLARI"_s;
    // The criteria line is handed in because the description belongs to the ReportQuery, which
    // runQuery does not keep.
    l.criteria = criteriaLine;
    l.model = DsQuery1;
    l.page.orientation = QPageLayout::Landscape;
    l.grandTotalText = u"Rapor Adet :"_s;
    l.fields = {ReportField(u"SATIS_TRH"_s, u"Satış Trh"_s, 20, SummaryKind::None, u"dd.MM.yyyy"_s),
                ReportField(u"SASE_NO"_s, u"Şase No"_s, 38, SummaryKind::Count, u",0"_s),
                ReportField(u"PLAKA_NO"_s, u"Plaka No"_s, 20), ReportField(u"TELEFON"_s, u"Telefon"_s, 25),
                ReportField(u"MODEL_YIL_TEXT"_s, u"Araç Model / Yıl"_s, 35),
                ReportField(u"TARIH"_s, u"Arama Trh"_s, 20, SummaryKind::None, u"dd.MM.yyyy"_s),
                ReportField(u"CARI_AD"_s, u"Müşteri Adı"_s, 55)};
    l.groups = {ReportGroup(u"BAYI_KOD"_s, u"%1"_s, true, u"%1"_s)};
    PrintDocument doc = BuildReport(l);
    RewriteGroupFooters(doc, l.grandTotalText);
    // The dealer's name is read from Query1, so the query must still be open while the print is
    // built. The upload time is that of the "SRTA" entries.
    RewriteGroupHeaders(doc, [this](const QString &code) {
        return u"Bayi : %1  %2   Güncel. Tarihi: %3"_s.arg(code, vehicle_lists::dealerName(*Query1, code, "SER_ADI2"),
                                                           DealerUploadTime(code, u"SRTA"_s));
    });
    return doc;
}

void TFromSatTelRap::btnTamamClick()
{
    // Built here for its description alone; runQuery builds its own query from the same boxes.
    const QString line = buildQuery().description();
    if (runQuery()) {
        PreviewDocument(listPrint(line), this);
        // Closed after the preview returns. The dialog itself closes next, whether or not there
        // was anything to print.
        Query1->close();
    }
    closeForm(QDialog::Accepted);
}

void TFromSatTelRap::btnExcelClick()
{
    // Unlike the print button, this one leaves the dialog open, so another export can follow with
    // other criteria.
    if (!runQuery()) return;
    // Exports the dataset itself, not the layout of listPrint, so the print's grouping and header
    // lines play no part.
    ExportDatasetToExcel(*Query1);
    Query1->close();
}

void ShowSalesCallReport()
{
    // The form lives on the stack and ends with this call, and its queries run from the buttons,
    // so there is nothing to load before it is shown.
    TFromSatTelRap form;
    Ui().execDialog(&form);
}
