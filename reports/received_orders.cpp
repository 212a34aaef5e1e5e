/*
 * Asks for criteria, turns them into a query on the dealers' parts order lines and shows the
 * result in a read-only list that can be printed and exported. The criteria stay in a variable of
 * this unit between openings and are copied to the caller. ReceivedOrdersQuery puts one condition
 * per filled criterion into the statement's {where} slot. ShowReceivedOrdersList binds that query
 * to the window's dataset, runs it, and opens the window only if rows came back; the captions are
 * set after the run and before the window shows.
 */
#include "reports/received_orders.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/settings/grid_layout.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/ui_service.h"
#include "reports/parts_report_kit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Lives as long as the program, so the dialog opens with the last choices. GeriDon "0" marks it as
// not confirmed until "Tamam" is pressed.
TSorgu g_receivedOrdersCriteria = [] {
    TSorgu s;
    ClearSorgu(s);
    s.GeriDon = u"0"_s;
    return s;
}();

// LATERAL with LIMIT 1 takes one name per part, so several STOK rows with the same number do not
// multiply an order line. The left joins keep lines whose dealer or part is not found. Conditions
// arrive as " AND (...)", hence the neutral 1 = 1. TES_TRH is the earliest delivery of the part
// under the line's SAP number.
const QString kRoReceivedOrdersSql = uR"(SELECT P.BAYI_KOD, S.SER_ADI2, P.BAYI_SIPNO, P.SIP_KOD, P.SIP_TIP, P.TARIH, P.SIRA_NO, P.STOK_KOD,
       K.STOK_ADI_TR, P.MIKTAR, P.SAP_SIPNO,
       (SELECT MIN(COALESCE(B.TARIH, B.SAAT)) FROM BAYIYPSPB B
         WHERE B.TEK_NO = P.SAP_SIPNO AND B.STOK_KOD = P.STOK_KOD) AS TES_TRH,
       P.ISEMRINO, P.PLAKANO, P.SASENO, P.MUSTERI_ADI, P.CARI_KOD, P.ORG_TIP, P.AKTARILDI
  FROM BAYIYPSP P
  LEFT JOIN SERVISLR S ON S.SER_KOD = P.BAYI_KOD
  LEFT JOIN LATERAL (SELECT X.STOK_ADI_TR FROM STOK X WHERE X.STOK_KOD_NO = P.STOK_KOD LIMIT 1) K ON true
 WHERE 1 = 1 {where}
 ORDER BY P.BAYI_KOD, P.BAYI_SIPNO, P.SIRA_NO)"_s;

}   // namespace

QString ReceivedOrderTypeLetter(int choice)
{
    static const QString letters = u"SAVGKRCTP"_s;
    // Choice 4 reads position 3 and gives "G". The letters must stay in the order of the "Tipi"
    // values, or the filter would select a different type from the one shown.
    return choice >= 1 && choice <= letters.size() ? QString(letters.at(choice - 1)) : QString();
}

// Each item names the TSorgu member it fills, and ReceivedOrdersQuery reads the same members.
// Moving an item to another member needs the change in both places.
QVector<CriteriaItem> ReceivedOrdersCriteriaItems()
{
    QVector<CriteriaItem> items;
    items << PartsOrgCriteria("cbBayiOrg", u"Bayi Organizasyon"_s, &TSorgu::BayiOrg);
    items << PartsOrgCriteria("cbYPOrg", u"Sip. Organizasyon"_s, &TSorgu::YPOrg);
    items << PartsDealerCriteria("lcBayi", &TSorgu::SorguSecStr);
    const auto text = [](const char *name, const QString &caption, QString TSorgu::*field) {
        CriteriaItem i;
        i.name = QString::fromLatin1(name);
        i.caption = caption;
        i.text = field;
        i.maxLength = 20;
        return i;
    };
    items << text("edSipNo1", u"İlk Sipariş No"_s, &TSorgu::SorguStrA);
    items << text("edSipNo2", u"Son Sipariş No"_s, &TSorgu::SorguStrB);
    const auto date = [](const char *name, const QString &caption, QDateTime TSorgu::*field) {
        CriteriaItem i;
        i.control = CriteriaControl::Date;
        i.name = QString::fromLatin1(name);
        i.caption = caption;
        i.date = field;
        return i;
    };
    items << date("dtTarih1", u"Sipariş Tarihler Arası"_s, &TSorgu::trh1);
    items << date("dtTarih2", u"Sipariş Tarihler Arası (son)"_s, &TSorgu::trh2);
    CriteriaItem type;
    type.control = CriteriaControl::Radio;
    type.name = u"rgTipi"_s;
    type.caption = u"Tipi"_s;
    type.number = &TSorgu::SorguInt;
    type.values = {{0, u"Tümü"_s}, {1, u"Stok"_s}, {2, u"Acil"_s}, {3, u"Vor"_s}, {4, u"Garanti"_s},
                   {5, u"Kampanya"_s}, {6, u"Aksesuar"_s}, {7, u"Çekirdek Stok"_s}, {8, u"Tavsiye"_s}, {9, u"PAK"_s}};
    items << type;
    CriteriaItem approval;
    approval.control = CriteriaControl::Radio;
    approval.name = u"rgOnay"_s;
    approval.caption = u"Onay"_s;
    approval.number = &TSorgu::SorguSecLInt;
    // 0 is taken by "Tümü", so "not transferred" has to be 2 here; the query translates it to
    // AKTARILDI = 0.
    approval.values = {{0, u"Tümü"_s}, {1, u"Aktarıldı"_s}, {2, u"AktarılMAdı"_s}};
    items << approval;
    return items;
}

void GetReceivedOrdersCriteria(TSorgu &criteria)
{
    ReportCriteriaDialog::Run(u"FormSrSipBayAl"_s, u"Alınan Siparişler Raporu"_s, ReceivedOrdersCriteriaItems(),
                              g_receivedOrdersCriteria, criteria);
}

ReportQuery ReceivedOrdersQuery(const TSorgu &s)
{
    ReportQuery q(kRoReceivedOrdersSql);
    // Without the "T" that "Tamam" sets, the statement goes back with no conditions at all.
    if (s.GeriDon != u"T"_s) return q;
    const QString w = u"where"_s;
    if (s.BayiOrg >= 0) q.addOrgMask(w, u"S.ORG_TIP"_s, s.BayiOrg);
    // The two organisations are compared differently. A dealer matches by bit, so ORG_TIP 3 is
    // found under both 1 and 2; an order must have exactly the chosen value.
    if (s.YPOrg >= 0) q.add(w, u"P.ORG_TIP = %1"_s, {s.YPOrg});
    q.addEquals(w, u"P.BAYI_KOD"_s, s.SorguSecStr);
    q.addDateFrom(w, u"P.TARIH"_s, s.trh1);
    q.addDateTo(w, u"P.TARIH"_s, s.trh2);
    // Order numbers compare as texts: "100" lies between "1" and "2".
    q.addRange(w, u"P.SIP_KOD"_s, s.SorguStrA.trimmed(), s.SorguStrB.trimmed());
    const QString letter = ReceivedOrderTypeLetter(s.SorguInt);
    if (!letter.isEmpty()) q.add(w, u"P.SIP_TIP = %1"_s, {letter});
    // A null AKTARILDI satisfies neither comparison, so such lines appear only when no transfer
    // state is chosen.
    if (s.SorguSecLInt == 1) q.add(w, u"P.AKTARILDI = 1"_s);
    else if (s.SorguSecLInt == 2) q.add(w, u"P.AKTARILDI = 0"_s);
    return q;
}

// Builds the window without opening the dataset. The statement set here still contains its {where}
// slot, which applyTo replaces with the finished text before the run.
TFormSipADetaylList::TFormSipADetaylList(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FormSipADetaylList"_s);
    setWindowTitle(u"Alınan Siparişler Listesi"_s);
    resize(1200, 620);
    Query1 = new Dataset(this);
    Query1->setReadOnly(true);
    Query1->setSql(kRoReceivedOrdersSql);
    auto *l = new QVBoxLayout(this);
    cxGrid1DBTableView1 = DatasetGrid(this, "cxGrid1DBTableView1", Query1, false);
    DsQuery1 = qobject_cast<DatasetModel *>(cxGrid1DBTableView1->sourceModel());
    l->addWidget(cxGrid1DBTableView1, 1);
    auto *bottom = new QHBoxLayout;
    btnGorunum = AddFormButton(this, bottom, "btnGorunum", u"Görünümü Sakla"_s);
    btnAktar = AddFormButton(this, bottom, "btnAktar", u"Aktar"_s);
    btnYazdir = AddFormButton(this, bottom, "btnYazdir", u"Yazdır"_s);
    bottom->addStretch();
    btnKapat = AddFormButton(this, bottom, "btnKapat", u"&Kapat"_s);
    l->addLayout(bottom);
    connect(btnGorunum, &QPushButton::clicked, this,
            Guarded([this] { SaveGridLayout(objectName(), cxGrid1DBTableView1, GridLayoutShort); }));
    connect(btnAktar, &QPushButton::clicked, this, Guarded([this] { ShowGridExportMenu(this, cxGrid1DBTableView1, 0, 0, true); }));
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] {
                GridPrintOptions o;
                o.title = u"Alınan Sipariş Raporu"_s;
                PreviewGrid(cxGrid1DBTableView1, o);
            }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
}

// Query1 is added to the window before the grid and would be destroyed before it, so the grid that
// reads it is deleted first.
TFormSipADetaylList::~TFormSipADetaylList() { delete cxGrid1DBTableView1; }

void TFormSipADetaylList::captionFields()
{
    // SIP_KOD, the column the order number range compares, and CARI_KOD start hidden.
    DefineFields(Query1, {{.name = "BAYI_KOD", .caption = "Bayi Kod"},
                          {.name = "SER_ADI2", .caption = "Bayi Adı"},
                          {.name = "BAYI_SIPNO", .caption = "Sipariş No"},
                          {.name = "SIP_KOD", .caption = "Sipariş Kodu", .hidden = true},
                          {.name = "SIP_TIP", .caption = "Tip"},
                          {.name = "TARIH", .caption = "Tarih"},
                          {.name = "SIRA_NO", .caption = "Sıra"},
                          {.name = "STOK_KOD", .caption = "Parça Kodu"},
                          {.name = "STOK_ADI_TR", .caption = "Parça Adı"},
                          {.name = "MIKTAR", .caption = "Miktar", .format = ",0.##"},
                          {.name = "SAP_SIPNO", .caption = "Sap Teklif No"},
                          {.name = "TES_TRH", .caption = "Teslim Tarihi"},
                          {.name = "ISEMRINO", .caption = "İş Emri No"},
                          {.name = "PLAKANO", .caption = "Plaka"},
                          {.name = "SASENO", .caption = "Şase No"},
                          {.name = "MUSTERI_ADI", .caption = "Müşteri"},
                          {.name = "CARI_KOD", .caption = "Cari Kod", .hidden = true},
                          {.name = "ORG_TIP", .caption = "Org.Tip"},
                          {.name = "AKTARILDI", .caption = "Aktarıldı"}});
    ApplyFieldCaptions(cxGrid1DBTableView1, Query1);
}

void TFormSipADetaylList::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_layoutLoaded) return;
    // Loaded once, at the first show. By then captionFields has run, so the stored column choice
    // is applied after the default hidden columns.
    m_layoutLoaded = true;
    // Only which columns are shown is kept for this window.
    LoadGridLayout(objectName(), cxGrid1DBTableView1, GridLayoutShort);
}

void TFormSipADetaylList::done(int r)
{
    Query1->close();
    QDialog::done(r);
}

// The form exists before the query runs because it owns the dataset. An empty or cancelled run
// returns from the inner block, which destroys the form unshown. The block also ends the busy
// cursor before the window opens.
void ShowReceivedOrdersList(const TSorgu &criteria)
{
    TFormSipADetaylList form;
    const ReportQuery q = ReceivedOrdersQuery(criteria);
    q.applyTo(*form.Query1);
    {
        BusyCursor busy;
        ReportRunOptions o;
        o.noDataMessage = u"Hareket Bilgisi Yok"_s;
        o.parent = &form;
        o.shownValues = q.boundValues();
        if (RunReportQuery(*form.Query1, o) != RunOutcome::Rows) return;
    }
    form.captionFields();
    Ui().execDialog(&form);
}
