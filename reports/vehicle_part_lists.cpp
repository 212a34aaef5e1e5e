/*
 * Builds two dealer-parts report dialogs: one lists the parts on workshop orders per vehicle, the
 * other lists stock enquiries beside the orders that followed them. Both work alike: the filter
 * boxes feed buildQuery(), which fills the {where} slot of a fixed SELECT, and list() runs it on
 * Query1, names the fields and sets the grid's footer totals. Grid, export and print all draw on
 * that one dataset, so they show the last listing, not filters changed since. The vehicle report
 * opens modeless and can start with preset filters; the lost-sale report runs modally.
 */
#include "reports/vehicle_part_lists.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/ui/data_editors.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/dealer_choice.h"
#include "reports/parts_report_kit.h"
#include "reports/reports_services.h"
#include "workshop/workshop_services.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One row per part line of a work order. The order, part-line and {where} columns rely on the
// aliases E, A, M and S, so renaming one here means changing buildQuery() too. The stock row comes
// through a lateral subquery with LIMIT 1, so a part code stored several times in STOK does not
// multiply the order lines. A part without a stock row, or with a null PAY, gets group 'Z'. The
// remaining quantity treats nulls as zero: 5 requested and nothing recorded as given leaves 5; 5
// and 3 leaves 2.
const QString kVpVehiclePartSql = uR"(SELECT E.SERVIS_KOD, E.CARI_KOD, E.ARAC_GIRIS_TRH, E.TAHMINI_TES_TRH, E.SASI_NO, E.PLAKA_NO, E.KM,
       E.IS_EMRI_NO, E.IE_TIP, COALESCE(K.PAY, 'Z') AS YP_GRUP, A.STOK_KOD_NO, A.YEDEK_P_ADI, A.STOK_MIKTAR,
       A.VERILEN_MIKTAR, COALESCE(A.STOK_MIKTAR, 0) - COALESCE(A.VERILEN_MIKTAR, 0) AS KALAN_MIKTAR, A.STOK_FIYATI,
       A.GARANTI_TIPI, A.CLAIMNO, CL.CL_DURUM, C.FIRMA_ADI, C.VN, S.SER_ADI2, E.ARAC_TIP, E.ARAC_MODEL, M.MODEL,
       M.ARC_MODEL_ADI, M.ORG_TIP, K.ORG_KOD, K.KAYNAK, A.FYT_USD
  FROM ISEMRI E
  JOIN ISEAYRIN A ON A.SERVIS_KOD = E.SERVIS_KOD AND A.ISEMRI_NO = E.IS_EMRI_NO
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = E.SERVIS_KOD AND C.CARI_KOD = E.CARI_KOD
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
  LEFT JOIN SERVISLR S ON S.SER_KOD = E.SERVIS_KOD
  LEFT JOIN LATERAL (SELECT X.PAY, X.ORG_KOD, X.KAYNAK FROM STOK X WHERE X.STOK_KOD_NO = A.STOK_KOD_NO LIMIT 1) K ON true
  LEFT JOIN CLAIMM CL ON CL.CL_BAYI = A.SERVIS_KOD AND CL.CL_CLAIMNO = A.CLAIMNO
 WHERE 1 = 1 {where}
 ORDER BY E.SERVIS_KOD, E.SASI_NO, E.TAHMINI_TES_TRH)"_s;

// The condition 1 = 1 keeps the statement valid when no filter is set and {where} ends up empty.
// The difference FARK comes ready from the view, while the vehicle report computes its remaining
// quantity in its own SELECT.
const QString kVpLostSaleSql = uR"(SELECT SIP.BAYI_KOD, SIP.SER_ADI, SIP.REQ_TIP, SIP.SOR_TIP, SIP.TRH, SIP.STOK_KOD, SIP.STOK_ADI_TR,
       SIP.SOR_MIK, SIP.STOK_MEVCUT, SIP.SIP_NO, SIP.SIP_MIK, SIP.FARK, SIP.SIP_TARIH, SIP.SIP_TOPLAM, SIP.BO_MIK,
       SIP.SAP_TEKLIFNO, SIP.FAT_NO, SIP.YP_ORG, SIP.SER_ORG
  FROM VW_LOSTSALERAPOR SIP
 WHERE 1 = 1 {where})"_s;

// The part group letters of the vehicle-part list.
void vpRegisterGroupList()
{
    // The value lists are shared by the whole program, so a second vehicle form finds the list
    // already there and leaves it as it is. The letter Z must stay in step with the COALESCE in
    // the vehicle-part SELECT, which produces it for parts without a stock group.
    if (ValueLists::instance().find(u"cxRepYPGrupAP"_s)) return;
    ValueLists::instance().put(u"cxRepYPGrupAP"_s,
                               ValueLists::pairs({{u"P"_s, u"Parça"_s}, {u"A"_s, u"Aksesr."_s}, {u"Y"_s, u"Yağ"_s},
                                                  {u"S"_s, u"Sarf"_s}, {u"E"_s, u"Tavrel"_s}, {u"Z"_s, u"Harici"_s},
                                                  {QString(), u"Diğer"_s}}));
}

// Refills the main-model list for the vehicle organisation just before it drops down.
QPushButton *vpButton(QWidget *owner, QBoxLayout *l, const char *name, const QString &caption)
{
    // Keeps the button construction of the vehicle form in one place; the owner becomes the parent
    // and the layout decides where the button sits.
    return AddFormButton(owner, l, name, caption);
}

}   // namespace

// --- vehicle-part report -----------------------------------------------------------------------

TFormAPList::TFormAPList(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FormAPList"_s);
    setWindowTitle(u"Araç-Parça Raporu"_s);
    resize(1250, 720);
    // The YP_GRUP field set up in list() refers to this value list by name, so it is registered
    // before a listing can run.
    vpRegisterGroupList();
    Query1 = new Dataset(this);
    Query1->setReadOnly(true);
    // This is still the template with its {where} slot open. It only becomes a runnable statement
    // when list() applies the built query, so Query1 must not be opened straight from here.
    Query1->setSql(kVpVehiclePartSql);
    auto *l = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    l->addLayout(g);
    dtGiris1 = PartsDateBox(this, "dtGiris1");
    dtGiris2 = PartsDateBox(this, "dtGiris2");
    dtCikis1 = PartsDateBox(this, "dtCikis1");
    dtCikis2 = PartsDateBox(this, "dtCikis2");
    g->addWidget(new QLabel(u"İş Emri Açılış Tarihi"_s, this), 0, 0);
    g->addWidget(dtGiris1, 0, 1);
    g->addWidget(dtGiris2, 0, 2);
    g->addWidget(new QLabel(u"İş Emri Kapanış Tarihi"_s, this), 1, 0);
    g->addWidget(dtCikis1, 1, 1);
    g->addWidget(dtCikis2, 1, 2);
    cbAracOrg = PartsOrgBox(this, "cbAracOrg");
    g->addWidget(new QLabel(u"Araç Organizasyon"_s, this), 2, 0);
    g->addWidget(cbAracOrg, 2, 1);
    lcModel = new QComboBox(this);
    lcModel->setObjectName(u"lcModel"_s);
    g->addWidget(new QLabel(u"Model"_s, this), 3, 0);
    g->addWidget(lcModel, 3, 1, 1, 2);
    cbDurum = new QComboBox(this);
    cbDurum->setObjectName(u"cbDurum"_s);
    // The item data, not the caption, goes into the filter: 'H' selects orders whose KAPANDI flag
    // says open, 'E' closed ones, and the empty value adds no condition.
    cbDurum->addItem(u"Tümü"_s, QString());
    cbDurum->addItem(u"Açık"_s, u"H"_s);
    cbDurum->addItem(u"Kapalı"_s, u"E"_s);
    g->addWidget(new QLabel(u"İş Emri Durum"_s, this), 4, 0);
    g->addWidget(cbDurum, 4, 1);
    auto *dealerRow = new QHBoxLayout;
    dealer = new DealerChoice(this, dealerRow, false, u"Bayi Organizasyon"_s);
    g->addLayout(dealerRow, 5, 0, 1, 3);
    mmParca = new QPlainTextEdit(this);
    mmParca->setObjectName(u"mmParca"_s);
    mmParca->setMaximumHeight(90);
    g->addWidget(new QLabel(u"Parça Kodu"_s, this), 0, 3);
    g->addWidget(mmParca, 0, 4, 4, 1);
    auto *pb = new QVBoxLayout;
    btnParcaSec = vpButton(this, pb, "btnParcaSec", u"Parça Seç"_s);
    pb->addStretch();
    g->addLayout(pb, 0, 5, 4, 1);
    auto *aracChoice = new QHBoxLayout;
    rgArac = new QButtonGroup(this);
    const QStringList kinds{u"Şase"_s, u"Plaka"_s, u"İş Emri No"_s};
    // The button ids 0, 1 and 2 are used as indexes into vehicleColumns in buildQuery().
    // Reordering or inserting a choice here needs the same change there, or the typed values would
    // be compared with the wrong column.
    for (int i = 0; i < kinds.size(); ++i) {
        auto *r = new QRadioButton(kinds[i], this);
        r->setObjectName(u"rbArac"_s + QString::number(i));
        rgArac->addButton(r, i);
        aracChoice->addWidget(r);
    }
    // One choice is checked from the start, so the text in mmArac has a column to be compared with
    // even if the user never touches the radio buttons.
    rgArac->button(0)->setChecked(true);
    g->addLayout(aracChoice, 0, 6);
    mmArac = new QPlainTextEdit(this);
    mmArac->setObjectName(u"mmArac"_s);
    mmArac->setMaximumHeight(70);
    g->addWidget(mmArac, 1, 6, 3, 1);
    auto *ab = new QVBoxLayout;
    btnAracSec = vpButton(this, ab, "btnAracSec", u"Araç Seç"_s);
    ab->addStretch();
    g->addLayout(ab, 1, 7, 3, 1);
    cxGrid1DBTableView1 = DatasetGrid(this, "cxGrid1DBTableView1", Query1, false);
    DsQuery1 = qobject_cast<DatasetModel *>(cxGrid1DBTableView1->sourceModel());
    cxGrid1DBTableView1->setFooterVisible(true);
    l->addWidget(cxGrid1DBTableView1, 1);
    auto *bottom = new QHBoxLayout;
    btnListele = vpButton(this, bottom, "btnListele", u"Listele"_s);
    btnYazdir = vpButton(this, bottom, "btnYazdir", u"Yazdır"_s);
    btnDosya = vpButton(this, bottom, "btnDosya", u"Dosyaya Çıkart"_s);
    bottom->addStretch();
    btnKapat = vpButton(this, bottom, "btnKapat", u"&Kapat"_s);
    l->addLayout(bottom);
    PartsModelBox(lcModel, cbAracOrg, PartsModelList::CodesByMakeAndName);
    connect(btnParcaSec, &QPushButton::clicked, this, Guarded([this] { AppendPickedPart(mmParca); }));
    // Adds the picked chassis number on a line of its own, since the box is read line by line.
    // With "AAA" already typed and "BBB" picked, the text becomes "AAA" and "BBB" on two lines; a
    // text already ending in a line break gets no second one. An empty pick leaves the box
    // untouched.
    connect(btnAracSec, &QPushButton::clicked, this, Guarded([this] {
                const QString chassis = PickVehicle(1, 1).trimmed();
                if (chassis.isEmpty()) return;
                QString t = mmArac->toPlainText();
                if (!t.isEmpty() && !t.endsWith(u'\n')) t += u'\n';
                mmArac->setPlainText(t + chassis);
            }));
    connect(btnListele, &QPushButton::clicked, this, Guarded([this] { list(); }));
    // The print is built from the rows held in Query1, so before the first listing there is
    // nothing to read and the button does nothing.
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] {
                if (Query1->isActive()) PreviewDocument(vehiclePartsPrint(), this);
            }));
    connect(btnDosya, &QPushButton::clicked, this, Guarded([this] { ShowGridExportMenu(this, cxGrid1DBTableView1, 0, 0, true); }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { close(); });
}

// Qt deletes child objects in the order they were added, which would destroy Query1 before the
// grid that shows it. Deleting the grid here reverses that order, and it also takes the grid off
// the parent's child list, so it is not deleted twice.
TFormAPList::~TFormAPList() { delete cxGrid1DBTableView1; }

// Fills the filters before the form is shown. Only a dealer code or part codes make the report run
// by itself: an organisation alone, such as 2 with both texts blank, is selected in the box but
// waits for the list button. An organisation of zero or less leaves the box as it was.
void TFormAPList::preset(const QString &dealerCode, const QString &partCodes, int organisation)
{
    dealer->setDealer(dealerCode.trimmed());
    mmParca->setPlainText(partCodes);
    if (organisation > 0) SetPartsOrgValue(cbAracOrg, organisation);
    m_runOnShow = !dealerCode.trimmed().isEmpty() || !partCodes.trimmed().isEmpty();
}

// Starts the preset listing once the window is on its way to the screen. The flag is cleared
// before the run, so a later show event, for instance after minimising, does not repeat the query,
// even if the first run failed.
void TFormAPList::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_runOnShow) return;
    m_runOnShow = false;
    RunGuarded([this] { list(); });
}

// The close button, the Escape key and the window frame all end up here, because QDialog turns a
// close into a reject. The dataset is closed first, while the dialog and its grid still exist.
void TFormAPList::done(int r)
{
    Query1->close();
    QDialog::done(r);
}

// Turns the filter boxes into conditions on the aliases of the SELECT, with the values bound
// rather than written into the text. Conditions on M and S test columns of left-joined tables, so
// choosing a dealer organisation, vehicle organisation or model also drops orders that have no
// matching row there.
ReportQuery TFormAPList::buildQuery() const
{
    ReportQuery q(kVpVehiclePartSql);
    const QString w = u"where"_s;
    const int dealerOrg = dealer->organisation();
    if (dealerOrg > 0) q.addOrgMask(w, u"S.ORG_TIP"_s, dealerOrg);
    q.addEquals(w, u"E.SERVIS_KOD"_s, dealer->dealerCode());
    // The vehicle organisation is compared for equality, unlike the dealer organisation above,
    // which goes through the organisation mask.
    const int vehicleOrg = PartsOrgValue(cbAracOrg);
    if (vehicleOrg > 0) q.add(w, u"M.ORG_TIP = %1"_s, {vehicleOrg});
    // The first entry of the model list stands for no restriction, and an index of -1 means
    // nothing is selected; in both cases no condition is added.
    if (lcModel->currentIndex() > 0) q.add(w, u"M.MODEL = %1"_s, {lcModel->currentData()});
    // Builds one IN condition from the lines of a text box. Two lines for E.SASI_NO give
    // "E.SASI_NO IN (%1, %2)" with both values bound in the same order. Numbering starts at %1
    // again for each added condition. An empty box must return early, because "IN ()" is not valid
    // SQL.
    const auto inLines = [&q, &w](const QString &column, const QStringList &lines) {
        if (lines.isEmpty()) return;
        QStringList marks;
        QVariantList values;
        for (int i = 0; i < lines.size(); ++i) {
            marks << u"%"_s + QString::number(i + 1);
            values << lines[i];
        }
        q.add(w, column + u" IN ("_s + marks.join(u", "_s) + u')', values);
    };
    static const QString vehicleColumns[] = {u"E.SASI_NO"_s, u"E.PLAKA_NO"_s, u"E.IS_EMRI_NO"_s};
    // With no radio button checked, checkedId() returns -1; the bound turns that into 0, so the
    // values are then compared with the chassis number.
    inLines(vehicleColumns[qBound(0, rgArac->checkedId(), 2)], PartsLines(mmArac, true));
    inLines(u"A.STOK_KOD_NO"_s, PartsLines(mmParca, true));
    // Both upper dates take in their whole day.
    q.addDateFrom(w, u"E.ARAC_GIRIS_TRH"_s, PartsDateValue(dtGiris1));
    q.addDateTo(w, u"E.ARAC_GIRIS_TRH"_s, PartsDateValue(dtGiris2));
    q.addDateFrom(w, u"E.TAHMINI_TES_TRH"_s, PartsDateValue(dtCikis1));
    q.addDateTo(w, u"E.TAHMINI_TES_TRH"_s, PartsDateValue(dtCikis2));
    const QString state = cbDurum->currentData().toString();
    if (!state.isEmpty()) q.add(w, u"E.KAPANDI = %1"_s, {state});
    return q;
}

// Runs the report with the current filters. The old result is closed before the new statement and
// its values are put on Query1. The fields are defined after the run, and the grid takes its
// captions, formats and hidden columns from them, so both steps are repeated for each listing.
void TFormAPList::list()
{
    Query1->close();
    const ReportQuery q = buildQuery();
    q.applyTo(*Query1);
    ReportRunOptions o;
    o.parent = this;
    // The values shown for the run come from the same query object that was just applied, so they
    // match what was actually bound.
    o.shownValues = q.boundValues();
    RunReportQuery(*Query1, o);
    DefineFields(Query1, {{.name = "SERVIS_KOD", .caption = "Bayi Kod"},
                          {.name = "CARI_KOD", .caption = "Cari Kod", .hidden = true},
                          {.name = "ARAC_GIRIS_TRH", .caption = "Giriş Tarihi"},
                          {.name = "TAHMINI_TES_TRH", .caption = "Çıkış Tarihi"},
                          {.name = "SASI_NO", .caption = "Şase No"},
                          {.name = "PLAKA_NO", .caption = "Plaka"},
                          {.name = "KM", .caption = "Km", .format = ",0"},
                          {.name = "IS_EMRI_NO", .caption = "İş Emri"},
                          {.name = "IE_TIP", .caption = "İ.E.Tip", .valueList = "cxIeTip"},
                          {.name = "YP_GRUP", .caption = "Parça Grup", .valueList = "cxRepYPGrupAP"},
                          {.name = "STOK_KOD_NO", .caption = "Parça Kodu", .width = 18},
                          {.name = "YEDEK_P_ADI", .caption = "Parça Adı"},
                          {.name = "STOK_MIKTAR", .caption = "İstenen Miktar", .format = ",0.##"},
                          {.name = "VERILEN_MIKTAR", .caption = "Verilen Miktar", .format = ",0.##"},
                          {.name = "KALAN_MIKTAR", .caption = "Kalan Mik.", .format = ",0.##"},
                          {.name = "STOK_FIYATI", .caption = "Fiyat", .format = ",0.00"},
                          {.name = "GARANTI_TIPI", .caption = "Grn.Tip"},
                          {.name = "CLAIMNO", .caption = "Claim No"},
                          {.name = "CL_DURUM", .caption = "Claim Durum", .valueList = "cxClDurum"},
                          {.name = "FIRMA_ADI", .caption = "Firma Adı"},
                          {.name = "VN", .caption = "Vergi No"},
                          {.name = "SER_ADI2", .caption = "Bayi Adı"},
                          {.name = "ARAC_TIP", .caption = "Model Kod"},
                          {.name = "ARAC_MODEL", .caption = "Model Yıl"},
                          {.name = "MODEL", .caption = "Ana Model"},
                          {.name = "ARC_MODEL_ADI", .caption = "Model Adı"},
                          {.name = "ORG_TIP", .caption = "Araç Org.Tip"},
                          {.name = "ORG_KOD", .caption = "Parça Org.Tip"},
                          {.name = "KAYNAK", .caption = "Parça Kaynak"},
                          {.name = "FYT_USD", .hidden = true}});
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    cxGrid1DBTableView1->setFooterSummary(u"STOK_KOD_NO"_s, SummaryKind::Count);
    for (const char *f : {"STOK_MIKTAR", "VERILEN_MIKTAR", "KALAN_MIKTAR"})
        cxGrid1DBTableView1->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0"_s);
}

// Builds the printed list from the rows already in Query1, without asking the database again. A
// first pass groups row numbers by customer, a second writes header, detail and footer bands for
// each group, and a grand total closes the document. An empty result still gives title, column
// header and a total of zero.
PrintDocument TFormAPList::vehiclePartsPrint() const
{
    PrintDocument doc;
    doc.title = u"ARACIN KULLANDIĞI PARÇALAR"_s;
    doc.page.orientation = QPageLayout::Portrait;
    doc.columns = {{u"Çıkış Tarih"_s, 18}, {u"İşemri No"_s, 16}, {u"İşemri Tip"_s, 12}, {u"KM"_s, 12, Qt::AlignRight},
                   {u"Servis Kod"_s, 16}, {u"Parça No"_s, 24}, {u"Parça Adı"_s, 40}, {u"Miktar"_s, 12, Qt::AlignRight},
                   {u"Fiyat"_s, 16, Qt::AlignRight}};
    doc.footerFields = {{u"Sayfa No : {page}"_s, Qt::AlignRight}};
    // The page number is already printed by the footer field above, so the built-in numbering is
    // switched off.
    doc.page.pageNumbers = false;
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    // Customers in the order they first appear; each customer's lines in list order. A
    // customer code is the dealer's own: the same code at two dealers is two customers.
    QVector<QPair<QString, QString>> order;
    // Row numbers are collected per customer because the SELECT sorts by dealer and chassis, not
    // by customer: someone with two vehicles can have other customers' rows in between. The hash
    // has no fixed order of its own, so the separate list keeps it.
    QHash<QPair<QString, QString>, QVector<int>> rows;
    for (int r = 0; r < Query1->recordCount(); ++r) {
        const QPair<QString, QString> c{Query1->rowValue(r, u"SERVIS_KOD"_s).toString(), Query1->rowValue(r, u"CARI_KOD"_s).toString()};
        // The test has to come before the next line, since indexing the hash creates the entry;
        // the other way round, no customer would ever be added to the order list.
        if (!rows.contains(c)) order << c;
        rows[c] << r;
    }
    const ValueList *types = ValueLists::instance().find(u"cxIeTip"_s);
    double total = 0;
    for (const auto &c : order) {
        const QVector<int> &lines = rows[c];
        // A group is never empty: a customer enters the order list in the same step that stores
        // its first row.
        const int first = lines.first();
        doc.bands << PrintBand(PrintBand::GroupHeader, 0,
                               u"Müşteri : "_s + c.second + u"  "_s + Query1->rowValue(first, u"FIRMA_ADI"_s).toString() +
                                   u"    Şasi : "_s + Query1->rowValue(first, u"SASI_NO"_s).toString());
        double sum = 0;
        for (int r : lines) {
            const double qty = Query1->rowValue(r, u"VERILEN_MIKTAR"_s).toDouble();
            const double price = Query1->rowValue(r, u"STOK_FIYATI"_s).toDouble();
            // Amounts are based on the quantity given, not the quantity requested. Two pieces at
            // 150 and one at 40 add 2 × 150 + 1 × 40 = 340. A null quantity or price converts to 0
            // and adds nothing.
            sum += qty * price;
            const QVariant type = Query1->rowValue(r, u"IE_TIP"_s);
            // The nine cells must follow the order of doc.columns. The order type prints its
            // caption, or the raw code if the cxIeTip list is not registered.
            doc.bands << PrintBand(PrintBand::Detail, 0, {},
                                   {Query1->rowValue(r, u"TAHMINI_TES_TRH"_s).toDate().toString(u"dd.MM.yyyy"_s),
                                    Query1->rowValue(r, u"IS_EMRI_NO"_s).toString(),
                                    types ? types->captionOf(type) : type.toString(),
                                    FormatDisplayValue(Query1->rowValue(r, u"KM"_s), u",0"_s),
                                    Query1->rowValue(r, u"SERVIS_KOD"_s).toString(),
                                    Query1->rowValue(r, u"STOK_KOD_NO"_s).toString(),
                                    Query1->rowValue(r, u"YEDEK_P_ADI"_s).toString(),
                                    FormatDisplayValue(qty, u",0.##"_s), FormatDisplayValue(price, u",0.00"_s)});
        }
        total += sum;
        // Empty cells fill the columns in between, so the sum lands in the ninth column, under the
        // price. Adding a column to the document means adding a cell here and in the summary band
        // too.
        doc.bands << PrintBand(PrintBand::GroupFooter, 0, {},
                               {u"Toplam"_s, {}, {}, {}, {}, {}, {}, {}, FormatDisplayValue(sum, u",0.00"_s)});
    }
    doc.bands << PrintBand(PrintBand::Summary, 0, {},
                           {u"Genel Toplam"_s, {}, {}, {}, {}, {}, {}, {}, FormatDisplayValue(total, u",0.00"_s)});
    return doc;
}

// --- lost-sale report -------------------------------------------------------------------------

TFormLostSaleRapor::TFormLostSaleRapor(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FormLostSaleRapor"_s);
    setWindowTitle(u"Lost Sale Raporu"_s);
    resize(1250, 650);
    Query1 = new Dataset(this);
    Query1->setReadOnly(true);
    Query1->setSql(kVpLostSaleSql);
    auto *l = new QVBoxLayout(this);
    auto *note = new QLabel(u"Not: Sipariş hazırlama aşamasında merkez stok sorgulanıp siparişe dönüştürülmemiş kalemler raporlanır"_s, this);
    note->setObjectName(u"lblNot"_s);
    l->addWidget(note);
    auto *top = new QHBoxLayout;
    dtTarih1 = PartsDateBox(this, "dtTarih1");
    dtTarih2 = PartsDateBox(this, "dtTarih2");
    top->addWidget(new QLabel(u"Sorgulama Trh"_s, this));
    top->addWidget(dtTarih1);
    top->addWidget(dtTarih2);
    dealer = new DealerChoice(this, top, false, u"Bayi Organizasyon"_s);
    cbYPOrg = PartsOrgBox(this, "cbYPOrg", true);
    top->addWidget(new QLabel(u"YP. Organizasyon"_s, this));
    top->addWidget(cbYPOrg);
    l->addLayout(top);
    cxGrid1DBTableView1 = DatasetGrid(this, "cxGrid1DBTableView1", Query1, false);
    DsQuery1 = qobject_cast<DatasetModel *>(cxGrid1DBTableView1->sourceModel());
    cxGrid1DBTableView1->setFooterVisible(true);
    l->addWidget(cxGrid1DBTableView1, 1);
    auto *bottom = new QHBoxLayout;
    btnListele = AddFormButton(this, bottom, "btnListele", u"Listele"_s);
    btnYazdir = AddFormButton(this, bottom, "btnYazdir", u"Yazdır"_s);
    btnExcel = AddFormButton(this, bottom, "btnExcel", u"Excele Aktar"_s);
    bottom->addStretch();
    btnKapat = AddFormButton(this, bottom, "btnKapat", u"Kapat"_s);
    l->addLayout(bottom);
    connect(btnListele, &QPushButton::clicked, this, Guarded([this] { list(); }));
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] {
                GridPrintOptions o;
                o.title = u"LOST SALE RAPORU"_s;
                PreviewGrid(cxGrid1DBTableView1, o);
            }));
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] { ExportGrid(u"E"_s, cxGrid1DBTableView1, true); }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
}

// The grid goes before the dataset it shows, for the same reason as in the vehicle form: the base
// destructor would delete Query1 first.
TFormLostSaleRapor::~TFormLostSaleRapor() { delete cxGrid1DBTableView1; }

// Closes the result however the dialog ends, before control returns to the caller that ran it.
void TFormLostSaleRapor::done(int r)
{
    Query1->close();
    QDialog::done(r);
}

// Dealer and part organisation are independent filters, each matched through the organisation mask
// and skipped at zero. The enquiry date carries a time of day, and the upper limit takes in its
// whole day: with 5 March as the end, an enquiry at 14:30 that day is still listed.
ReportQuery TFormLostSaleRapor::buildQuery() const
{
    ReportQuery q(kVpLostSaleSql);
    const QString w = u"where"_s;
    const int dealerOrg = dealer->organisation();
    if (dealerOrg > 0) q.addOrgMask(w, u"SIP.SER_ORG"_s, dealerOrg);
    q.addEquals(w, u"SIP.BAYI_KOD"_s, dealer->dealerCode());
    const int partOrg = PartsOrgValue(cbYPOrg);
    if (partOrg > 0) q.addOrgMask(w, u"SIP.YP_ORG"_s, partOrg);
    q.addDateFrom(w, u"SIP.TRH"_s, PartsDateValue(dtTarih1));
    q.addDateTo(w, u"SIP.TRH"_s, PartsDateValue(dtTarih2));
    return q;
}

// Follows the same order as the vehicle report: close, apply, run, define the fields, then hand
// them to the grid. The two organisation columns are fetched but hidden, and the footer adds up
// the enquired quantity, the ordered quantity and the difference.
void TFormLostSaleRapor::list()
{
    Query1->close();
    const ReportQuery q = buildQuery();
    q.applyTo(*Query1);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = q.boundValues();
    RunReportQuery(*Query1, o);
    DefineFields(Query1, {{.name = "BAYI_KOD", .caption = "Bayi Kod"},
                          {.name = "SER_ADI", .caption = "Bayi Adı"},
                          {.name = "REQ_TIP", .caption = "Sorgulama Tip"},
                          {.name = "SOR_TIP", .caption = "SorguTip"},
                          {.name = "TRH", .caption = "Sorgulama Tarih", .format = "dd.MM.yyyy hh:mm"},
                          {.name = "STOK_KOD", .caption = "Parça Kod"},
                          {.name = "STOK_ADI_TR", .caption = "Parça Adı"},
                          {.name = "SOR_MIK", .caption = "SorguMik", .format = ",0"},
                          {.name = "STOK_MEVCUT", .caption = "NorvaStok", .format = ",0"},
                          {.name = "SIP_NO", .caption = "Sip.No"},
                          {.name = "SIP_MIK", .caption = "Sip.Mik", .format = ",0"},
                          {.name = "FARK", .caption = "Fark", .format = ",0"},
                          {.name = "SIP_TARIH", .caption = "Sipariş Tarih"},
                          {.name = "SIP_TOPLAM", .caption = "Toplam Sipariş", .format = ",0"},
                          {.name = "BO_MIK", .caption = "B/O Mik", .format = ",0"},
                          {.name = "SAP_TEKLIFNO", .caption = "Teklif No"},
                          {.name = "FAT_NO", .caption = "Fatura No"},
                          {.name = "YP_ORG", .hidden = true},
                          {.name = "SER_ORG", .hidden = true}});
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
    for (const char *f : {"SOR_MIK", "SIP_MIK", "FARK"})
        cxGrid1DBTableView1->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0"_s);
}

// --- entry routines ---------------------------------------------------------------------------

void ShowVehiclePartReport(const QString &dealerCode, const QString &partCodes, int organisation)
{
    // The form is created on the heap and deletes itself when closed, so several can be open side
    // by side. The presets have to be set before show(), because the show event decides there
    // whether to run the report at once.
    auto *form = new TFormAPList;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->preset(dealerCode, partCodes, organisation);
    form->show();
    form->raise();
}

void ShowLostSaleReport()
{
    // The dialog lives on the stack, so execDialog() must not return before the user has closed
    // it; the form and its dataset are destroyed on leaving this function.
    TFormLostSaleRapor form;
    Ui().execDialog(&form);
}
