/*
 * Shows what dealers bought in parts as two lists in one dialog: the purchase lines, and one row
 * per headquarters invoice with its delivery time set against the planned cargo days. A run reads
 * the filter controls into two queries that share the dealer, organisation and date conditions,
 * executes both whichever tab is open, then sets up captions, grouping and totals. The delivery
 * figures are not in the SQL; they are worked out row by row as calculated fields of the cargo
 * dataset. Callers open the dialog through one function that fills in the filters first, and a
 * given dealer or part makes the list run by itself when the window appears.
 */
#include "reports/dealer_purchases.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/text/text_helpers.h"
#include "core/ui/data_editors.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/dealer_choice.h"
#include "reports/parts_report_kit.h"
#include "reports/reports_services.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The {where} mark is where the ReportQuery conditions go, so they can use the aliases A and S.
// The lateral join takes one STOK row per line: a plain join would repeat a purchase line for each
// duplicate stock card and inflate the quantity and amount totals. ANA_GRUP prefers the stock
// card's PAY and falls back to the dealer's own SERSTK group when that is null.
const QString kDpPurchaseSql = uR"(SELECT A.BAYI, S.SER_ADI2, A.YIL, A.ALIS_NO, A.SIRANO, A.CARIKOD, C.FIRMA_ADI, C.MERKEZ_BAYI,
       A.TIP, A.FATARIH, EXTRACT(MONTH FROM A.FATARIH)::integer AS AY, A.IRSTARIH, A.FATIRSNO, A.IRS_NO,
       A.SAT_TIP, A.STOK_KODU, A.STOK_ADI, A.FIYAT, A.KDV, A.MIKTAR, A.GER_TUT, A.ISK_TUT, A.IRS_REFNO,
       A.INSERT_TRH, A.TESAL_TRH, A.MBEL_NO, K.ORG_KOD, COALESCE(K.PAY, D.ANA_GRUP) AS ANA_GRUP, D.MUADILKOD
  FROM BALIS A
  LEFT JOIN SERVISLR S ON S.SER_KOD = A.BAYI
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = A.BAYI AND C.CARI_KOD = A.CARIKOD
  LEFT JOIN LATERAL (SELECT X.ORG_KOD, X.PAY FROM STOK X WHERE X.STOK_KOD_NO = A.STOK_KODU LIMIT 1) K ON true
  LEFT JOIN SERSTK D ON D.SER_KOD = A.BAYI AND D.STOK_KOD = A.STOK_KODU
 WHERE A.TIP IN ('F', 'R', 'A', 'E') AND A.SAT_TIP = 'P' {where}
 ORDER BY A.BAYI, A.YIL, A.ALIS_NO, A.SIRANO)"_s;

// One row per headquarters invoice the dealer received (a 10-character number starting with 9).
const QString kDpCargoSql = uR"(SELECT A.BAYI, S.SER_ADI2, A.YIL, A.CARIKOD, A.ALIS_NO, A.FATARIH, A.FATIRSNO, A.IRS_NO, A.TESAL_TRH,
       (SELECT MIN(P.SAAT) FROM BAYIYPSPB P WHERE P.FAT_NO = A.FATIRSNO) AS SAAT,
       S.SEHIR, S.BOLGE_KOD, G.KARGO_GUN
  FROM (SELECT DISTINCT X.BAYI, X.YIL, X.CARIKOD, X.ALIS_NO, X.FATARIH, X.FATIRSNO, X.IRS_NO, X.TESAL_TRH
          FROM BALIS X
         WHERE X.TIP = 'R' AND length(X.FATIRSNO) = 10 AND X.FATIRSNO LIKE '9%') A
  LEFT JOIN SERVISLR S ON S.SER_KOD = A.BAYI
  LEFT JOIN KARGOTG G ON G.TRF_KOD = S.BOLGE_KOD
 WHERE 1 = 1 {where}
 ORDER BY A.BAYI, A.FATIRSNO)"_s;

// Only 2 selects the bus setting; every other number gets the automotive one, so a caller has to
// rule out "no organisation" before asking.
QString dpPrefix(int organisation)
{
    return organisation == 2 ? PartsReportSetting(u"HqInvoicePrefixBus"_s, u"963"_s)
                             : PartsReportSetting(u"HqInvoicePrefixAutomotive"_s, u"960"_s);
}

}   // namespace

// Compares the actual delivery time with the planned one. Invoiced on the 1st at 08:00 and
// received on the 3rd at 20:00 is 60 hours, so tesGun is 2.5; with 3 planned days fark is 0.5 and
// verim is 3 / 2.5 * 100 - 100 = 20. Positive figures mean faster than planned, negative ones
// slower. If either time is missing, the result stays not valid.
CargoDays ComputeCargoDays(const QDateTime &invoiced, const QDateTime &received, const QVariant &plannedDays)
{
    CargoDays c;
    if (!invoiced.isValid() || !received.isValid()) return c;
    c.valid = true;
    // There are 86400000 milliseconds in a day. The rounded value is what fark and verim are
    // computed from, so they agree with the day count on screen.
    c.tesGun = RoundHalfEven(double(invoiced.msecsTo(received)) / 86400000.0, 1);
    // The planned days come through a left join on the dealer's region and are null where KARGOTG
    // has no row for it; tesGun is still given then.
    if (!plannedDays.isNull() && plannedDays.isValid()) {
        const double planned = plannedDays.toDouble();
        c.fark = RoundHalfEven(planned - c.tesGun, 1);
        // A delivery within the hour rounds to 0.0 days (1 / 24 is about 0.04), and dividing by
        // that would give no usable percentage, so verim is left unset.
        if (c.tesGun != 0) c.verim = planned / c.tesGun * 100.0 - 100.0;
    }
    return c;
}

// Builds the controls in code. The datasets come first because the grids are created on top of
// them, and the calculated fields and their handler are in place before list() first opens QKargo.
TFormBayiAlisLis::TFormBayiAlisLis(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FormBayiAlisLis"_s);
    setWindowTitle(u"Bayi YP Alışları"_s);
    resize(1250, 700);
    QAlis = new Dataset(this);
    QAlis->setObjectName(u"QAlis"_s);
    QAlis->setReadOnly(true);
    QKargo = new Dataset(this);
    QKargo->setObjectName(u"QKargo"_s);
    QKargo->setReadOnly(true);
    QKargo->addCalculatedField(u"TES_GUN"_s, QMetaType::Double).setDisplayLabel(u"Tes.Gün"_s).setDisplayFormat(u"0.0"_s);
    QKargo->addCalculatedField(u"FARK"_s, QMetaType::Double).setDisplayLabel(u"Fark"_s).setDisplayFormat(u"0.0"_s);
    QKargo->addCalculatedField(u"VERIM"_s, QMetaType::Double).setDisplayLabel(u"Verim %"_s).setDisplayFormat(u"0.00"_s);
    // Runs per cargo row. SAAT is the earliest BAYIYPSPB time for the invoice and may be null, as
    // may TESAL_TRH; all three figures are then null, so the row shows blanks and not a delivery
    // of zero days.
    QKargo->onCalcFields = [](Dataset &d) {
        const CargoDays c = ComputeCargoDays(d.value(u"SAAT"_s).toDateTime(), d.value(u"TESAL_TRH"_s).toDateTime(),
                                             d.value(u"KARGO_GUN"_s));
        d.setValue(u"TES_GUN"_s, c.valid ? QVariant(c.tesGun) : QVariant());
        d.setValue(u"FARK"_s, c.valid ? c.fark : QVariant());
        d.setValue(u"VERIM"_s, c.valid ? c.verim : QVariant());
    };
    auto *l = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    dealer = new DealerChoice(this, top, false, u"Bayi Organizasyon"_s);
    l->addLayout(top);
    auto *second = new QHBoxLayout;
    dtTarih1 = PartsDateBox(this, "dtTarih1");
    dtTarih2 = PartsDateBox(this, "dtTarih2");
    second->addWidget(new QLabel(u"Tarih"_s, this));
    second->addWidget(dtTarih1);
    second->addWidget(dtTarih2);
    cbFatOrg = new QComboBox(this);
    cbFatOrg->setObjectName(u"cbFatOrg"_s);
    // addConditions() reads the item data, not the position, and only 1 and 2 narrow the list.
    cbFatOrg->addItem(QString(), -1);
    cbFatOrg->addItem(u"-"_s, 0);
    cbFatOrg->addItem(u"Otomotiv"_s, 1);
    cbFatOrg->addItem(u"Otobüs"_s, 2);
    ApplyUserOrgType(cbFatOrg);
    second->addWidget(new QLabel(u"Fatura Organizasyonu"_s, this));
    second->addWidget(cbFatOrg);
    cbDiger = new QComboBox(this);
    cbDiger->setObjectName(u"cbDiger"_s);
    // Here the position itself is the meaning: addConditions() compares the index with 0, 1 and 2,
    // so the order of these texts must not change.
    cbDiger->addItems({u"Dahil"_s, u"Hariç"_s, u"Yalnız Diğer Alımlar"_s});
    second->addWidget(new QLabel(u"Diğer Alımlar"_s, this));
    second->addWidget(cbDiger);
    mmParca = new QPlainTextEdit(this);
    mmParca->setObjectName(u"mmParca"_s);
    mmParca->setMaximumHeight(54);
    second->addWidget(new QLabel(u"Parça Kodu"_s, this));
    second->addWidget(mmParca, 1);
    btnParcaSec = AddFormButton(this, second, "btnParcaSec", u"Seç"_s);
    btnListele = AddFormButton(this, second, "btnListele", u"Listele"_s);
    l->addLayout(second);
    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(u"cxPageControl1"_s);
    cxGridAlis = DatasetGrid(cxPageControl1, "cxGridAlis", QAlis, false);
    cxGridKargo = DatasetGrid(cxPageControl1, "cxGridKargo", QKargo, false);
    DsAlis = qobject_cast<DatasetModel *>(cxGridAlis->sourceModel());
    DsKargo = qobject_cast<DatasetModel *>(cxGridKargo->sourceModel());
    cxGridAlis->setFooterVisible(true);
    cxGridKargo->setFooterVisible(true);
    cxPageControl1->addTab(cxGridAlis, u"Alış Faturaları"_s);
    cxPageControl1->addTab(cxGridKargo, u"Kargo Teslim  Raporu"_s);
    l->addWidget(cxPageControl1, 1);
    auto *bottom = new QHBoxLayout;
    btnYazdir = AddFormButton(this, bottom, "btnYazdir", u"Yazdır"_s);
    btnExcel = AddFormButton(this, bottom, "btnExcel", u"Excele Aktar"_s);
    bottom->addStretch();
    btnKapat = AddFormButton(this, bottom, "btnKapat", u"Kapat"_s);
    l->addLayout(bottom);
    connect(btnParcaSec, &QPushButton::clicked, this, Guarded([this] { AppendPickedPart(mmParca); }));
    connect(btnListele, &QPushButton::clicked, this, Guarded([this] { list(); }));
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] {
                GridPrintOptions o;
                // The tab caption tells the two printouts apart; simplified() folds the double
                // space in the cargo tab's caption into one.
                o.title = windowTitle() + u" - "_s + cxPageControl1->tabText(cxPageControl1->currentIndex()).simplified();
                o.page = listPageSetup();
                o.expandGroups = true;
                PreviewGrid(activeGrid(), o);
            }));
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] { ExportGrid(u"E"_s, activeGrid(), true); }));
    // reject() ends in done(), which closes the datasets.
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
}

// The grids go first, while their datasets still exist. Left to QObject, children are destroyed in
// the order they were added, and the datasets were added to the dialog before the tab control that
// holds the grids.
TFormBayiAlisLis::~TFormBayiAlisLis()
{
    delete cxGridAlis;
    delete cxGridKargo;
}

// Index 1 is the cargo tab because of the addTab() order in the constructor. Printing and export
// both go through here and so cover the visible tab only.
GridView *TFormBayiAlisLis::activeGrid() const { return cxPageControl1->currentIndex() == 1 ? cxGridKargo : cxGridAlis; }

// Must be called before the dialog is shown, since showEvent() is what acts on the flag set here.
// With neither a dealer nor a part the window opens empty and waits for the list button; an
// organisation alone does not start a run.
void TFormBayiAlisLis::preset(const QString &dealerCode, const QString &partCode, int organisation)
{
    dealer->setDealer(dealerCode);
    mmParca->setPlainText(partCode.trimmed());
    // A disabled box keeps its selection. findData() returns -1 for an unknown organisation, which
    // qMax turns into the blank first item; 2, for example, selects index 3.
    if (organisation > 0 && cbFatOrg->isEnabled()) cbFatOrg->setCurrentIndex(qMax(0, cbFatOrg->findData(organisation)));
    m_runOnShow = !dealerCode.trimmed().isEmpty() || !partCode.trimmed().isEmpty();
}

void TFormBayiAlisLis::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_runOnShow) return;
    // Cleared before the run, because a window can get further show events, and neither those nor
    // a failed run should start the list again.
    m_runOnShow = false;
    RunGuarded([this] { list(); });
}

// Accepting and rejecting both pass through here, so the datasets are closed whichever way the
// dialog ends.
void TFormBayiAlisLis::done(int r)
{
    QAlis->close();
    QKargo->close();
    QDialog::done(r);
}

// Turns the controls into conditions for either statement. The first part is shared, so both SQL
// texts must keep offering A.BAYI, A.FATARIH and S.ORG_TIP. Each add() call numbers its
// placeholders from %1 against its own value list.
void TFormBayiAlisLis::addConditions(ReportQuery &q, bool purchases) const
{
    const QString w = u"where"_s;
    const int org = dealer->organisation();
    if (org > 0) q.addOrgMask(w, u"S.ORG_TIP"_s, org);
    q.addEquals(w, u"A.BAYI"_s, dealer->dealerCode());
    q.addDateFrom(w, u"A.FATARIH"_s, PartsDateValue(dtTarih1));
    q.addDateTo(w, u"A.FATARIH"_s, PartsDateValue(dtTarih2));
    // The cargo statement's inner select has neither MBEL_NO nor STOK_KODU, so the conditions
    // below would make it fail.
    if (!purchases) return;
    // A purchase counts as "other" when its MBEL_NO is null, empty or begins with neither
    // headquarters prefix. With the prefixes 960 and 963, "9601234" is a headquarters invoice and
    // "A-17" is another purchase. The length is taken from the parameter, so a prefix of another
    // length needs no change here.
    const QString other = u"(COALESCE(A.MBEL_NO, '') = '' OR (left(A.MBEL_NO, length(%1)) <> %1 AND "
                          "left(A.MBEL_NO, length(%2)) <> %2))"_s;
    const QVariantList prefixes{dpPrefix(1), dpPrefix(2)};
    const int otherChoice = cbDiger->currentIndex();   // 0 Dahil, 1 Hariç, 2 Yalnız Diğer Alımlar
    const int invoiceOrg = cbFatOrg->currentData().toInt();
    // Asking for other purchases only takes precedence over the invoice organisation, which has no
    // meaning for them.
    if (otherChoice == 2) {
        q.add(w, other, prefixes);
    } else if (invoiceOrg == 1 || invoiceOrg == 2) {
        // The chosen prefix is %3 because both prefixes are always passed ahead of it, even in the
        // branch that does not use them.
        const QString hq = u"left(COALESCE(A.MBEL_NO, ''), length(%3)) = %3"_s;
        // With the bus organisation and "Dahil", rows starting with the bus prefix and all other
        // purchases stay, so just the automotive invoices drop out; with "Hariç" only the bus
        // invoices remain.
        if (otherChoice == 0) q.add(w, hq + u" OR "_s + other, prefixes + QVariantList{dpPrefix(invoiceOrg)});
        else q.add(w, hq, prefixes + QVariantList{dpPrefix(invoiceOrg)});
    }
    // An empty box adds no condition, so every part is listed.
    const QStringList codes = PartsLines(mmParca);
    if (!codes.isEmpty()) {
        QStringList any;
        QVariantList values;
        for (int i = 0; i < codes.size(); ++i) {
            // Placeholders start at 1 while the list starts at 0: two codes give strpos(..., %1) >
            // 0 OR strpos(..., %2) > 0. strpos finds the text anywhere in the part code, is
            // case-sensitive and treats % and _ as ordinary characters, unlike LIKE.
            any << u"strpos(A.STOK_KODU, %"_s + QString::number(i + 1) + u") > 0"_s;
            values << codes[i];
        }
        q.add(w, any.join(u" OR "_s), values);
    }
}

ReportQuery TFormBayiAlisLis::purchaseQuery() const
{
    ReportQuery q(kDpPurchaseSql);
    addConditions(q, true);
    return q;
}

ReportQuery TFormBayiAlisLis::cargoQuery() const
{
    ReportQuery q(kDpCargoSql);
    addConditions(q, false);
    return q;
}

// Closes both datasets before running anything, so that if the first query fails the cargo grid is
// not left with rows from earlier filters.
void TFormBayiAlisLis::list()
{
    QAlis->close();
    QKargo->close();
    const ReportQuery p = purchaseQuery();
    p.applyTo(*QAlis);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = p.boundValues();
    RunReportQuery(*QAlis, o);
    // BAYI is hidden as a column because the grid is grouped by it below.
    DefineFields(QAlis, {{.name = "BAYI", .caption = "Bayi", .hidden = true},
                         {.name = "SER_ADI2", .caption = "Bayi Adı"},
                         {.name = "YIL", .caption = "Yıl"},
                         {.name = "ALIS_NO", .caption = "Alış No"},
                         {.name = "SIRANO", .caption = "Sıra"},
                         {.name = "CARIKOD", .caption = "Cari Kod"},
                         {.name = "FIRMA_ADI", .caption = "Firma Adı"},
                         {.name = "MERKEZ_BAYI", .caption = "Kim Kesti"},
                         {.name = "TIP", .caption = "Tip"},
                         {.name = "FATARIH", .caption = "Fat.Tarih"},
                         {.name = "AY", .caption = "Ay"},
                         {.name = "IRSTARIH", .caption = "İrs.Tarih"},
                         {.name = "FATIRSNO", .caption = "Fatura No"},
                         {.name = "IRS_NO", .caption = "İrs.No"},
                         {.name = "SAT_TIP", .caption = "Sat.Tip"},
                         {.name = "STOK_KODU", .caption = "Parça Kodu"},
                         {.name = "STOK_ADI", .caption = "Parça Adı"},
                         {.name = "FIYAT", .caption = "Fiyat", .format = ",0.00"},
                         {.name = "KDV", .caption = "KDV"},
                         {.name = "MIKTAR", .caption = "Miktar", .format = ",0.##"},
                         {.name = "GER_TUT", .caption = "Tutar", .format = ",0.00"},
                         {.name = "ISK_TUT", .caption = "İskonto", .format = ",0.00"},
                         {.name = "IRS_REFNO", .caption = "İrs.Ref.No"},
                         {.name = "INSERT_TRH", .caption = "Aktarım Tarihi"},
                         {.name = "TESAL_TRH", .caption = "Teslim Alış", .format = "dd.MM.yyyy hh:mm"},
                         {.name = "MBEL_NO", .caption = "Norva Fat.No"},
                         {.name = "ORG_KOD", .caption = "Y.P.Org.Tip"},
                         {.name = "ANA_GRUP", .caption = "Ana Grup", .valueList = "repStokAnaGrup"},
                         {.name = "MUADILKOD", .caption = "Norva Malzeme No"}});
    ApplyFieldCaptions(cxGridAlis, QAlis);
    cxGridAlis->groupBy({u"BAYI"_s});
    // Has to follow groupBy(), since there are no groups to open before it.
    cxGridAlis->expandAll();
    for (GridView *g : {cxGridAlis}) {
        for (const char *f : {"GER_TUT", "ISK_TUT"}) {
            g->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0.00"_s);
            g->setGroupSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0.00"_s);
        }
        g->setFooterSummary(u"FATIRSNO"_s, SummaryKind::Count);
        g->setGroupSummary(u"FATIRSNO"_s, SummaryKind::Count);
        g->setFooterSummary(u"MIKTAR"_s, SummaryKind::Sum, u",0.##"_s);
        g->setGroupSummary(u"MIKTAR"_s, SummaryKind::Sum, u",0.##"_s);
    }
    const ReportQuery c = cargoQuery();
    c.applyTo(*QKargo);
    // The options are reused from the first run, so the values to show must be replaced by those
    // of the cargo query, which has no invoice or part conditions.
    o.shownValues = c.boundValues();
    RunReportQuery(*QKargo, o);
    // TES_GUN, FARK and VERIM are absent here because the constructor gave them their captions and
    // formats.
    DefineFields(QKargo, {{.name = "BAYI", .caption = "Bayi"},
                          {.name = "SER_ADI2", .caption = "Bayi Adı"},
                          {.name = "YIL", .caption = "Yıl"},
                          {.name = "CARIKOD", .caption = "Cari Kod"},
                          {.name = "ALIS_NO", .caption = "Alış No"},
                          {.name = "FATARIH", .caption = "Fat.Tarih"},
                          {.name = "FATIRSNO", .caption = "Fatura No"},
                          {.name = "IRS_NO", .caption = "İrs.No"},
                          {.name = "SAAT", .caption = "Fat.Saat", .format = "dd.MM.yyyy hh:mm"},
                          {.name = "TESAL_TRH", .caption = "Teslim Alış", .format = "dd.MM.yyyy hh:mm"},
                          {.name = "SEHIR", .caption = "Şehir"},
                          {.name = "BOLGE_KOD", .caption = "Bölge"},
                          {.name = "KARGO_GUN", .caption = "Kargo Gün", .format = "0.0"}});
    ApplyFieldCaptions(cxGridKargo, QKargo);
    // The figures stand beside the two times they come from.
    const QStringList order{u"BAYI"_s, u"SER_ADI2"_s, u"FATIRSNO"_s, u"FATARIH"_s, u"SAAT"_s, u"TESAL_TRH"_s,
                            u"TES_GUN"_s, u"KARGO_GUN"_s, u"FARK"_s, u"VERIM"_s};
    // Positions are filled from the left, so placing a column does not disturb the ones already
    // set; columns not named in the list end up after these ten.
    for (int i = 0; i < order.size(); ++i) cxGridKargo->setColumnPosition(order[i], i);
    cxGridKargo->setFooterSummary(u"TES_GUN"_s, SummaryKind::Sum, u"0.0"_s);
    cxGridKargo->setFooterSummary(u"KARGO_GUN"_s, SummaryKind::Sum, u"0.0"_s);
    cxGridKargo->setFooterSummary(u"FARK"_s, SummaryKind::Sum, u"0.0"_s);
    // A percentage cannot be summed, so this one is averaged over the rows, whereas the day
    // figures are added up.
    cxGridKargo->setFooterSummary(u"VERIM"_s, SummaryKind::Average, u"0.00"_s);
}

// Runs the dialog modally from the stack, so the form and its datasets are gone on return. The
// preset comes before execDialog() because the first show event decides whether to list at once.
void ShowDealerPartsPurchases(const QString &dealerCode, const QString &partCode, int organisation)
{
    TFormBayiAlisLis form;
    form.preset(dealerCode, partCode, organisation);
    Ui().execDialog(&form);
}
