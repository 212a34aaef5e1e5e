/*
 * Edits one stored fleet offer: a header, its vehicle rows and the premiums of those rows, held in
 * three datasets that are saved or dropped together. The free functions at the top hold the price,
 * tax, date and completeness rules, and the form calls them when rows are posted and before a
 * save. Rows can change only while the header is being edited. A change of circular, procedure or
 * payment on the header runs through the rows and posts them again, which recalculates their
 * amounts. Saving reloads the whole offer from the database, so the next edit starts from the
 * stored change stamp.
 */
#include "sales/fleet_offers.h"

#include "core/app/application.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/query_helpers.h"
#include "core/dm/data_module.h"
#include "core/forms/form_building.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/masterdata/admin_common.h"
#include "core/print/report_print.h"
#include "core/runtime/personnel_code.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/ui/data_editors.h"
#include "core/ui/rich_text_editor.h"
#include "core/ui/save_datasets.h"
#include "core/ui/ui_service.h"
#include "sales/fleet_offer_list.h"
#include "sales/sales_services.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QTreeView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QUrl>

namespace {

// Shown by btnSaklaClick in place of the dataset's own update error when the header's guarded
// UPDATE did not go through because its stamp or state no longer matched.
const QString kStaleOfferHeader = QStringLiteral(
    "Belge siz açtıktan sonra başka bir kullanıcı tarafından değiştirildi. Değişiklikleriniz saklanmadı; "
    "belgeyi kapatıp yeniden açınız.");

// The write side of the right that ShowSalesOffer tests for reading. A user who may only read can
// open the form, but the header's beforeEdit refuses the edit, and with it changes to the rows.
bool offerWrite() { return Rights::CanWrite(CurrentUser.diger14); }

// Turns a query into list entries: the first column is the stored value, the second the caption. A
// query therefore has to return two columns, which is why code-only lists select the same column
// twice. Captions are trimmed, the stored value is kept as the database gives it. An empty result
// gives an empty list.
QVector<ValueListItem> offerItemsOf(const QString &sql, const QVariantMap &params = {})
{
    QVector<ValueListItem> items;
    const PgResult r = MainConnection().exec(sql, params);
    for (int i = 0; i < r.rowCount(); ++i) items.append({r.value(i, 0), r.value(i, 1).toString().trimmed(), {}, -1, 0});
    return items;
}

// A date counts as given from 9 April 1900 on (day 100 of the old date count).
bool offerDateGiven(const QDateTime &d) { return d.isValid() && d.date() >= QDate(1900, 4, 9); }

} // namespace

// Puts the fixed code lists under the names by which combos and grid columns look them up. The
// static flag makes repeated calls harmless, so both the form's constructor and OfferPaymentText
// call it first without knowing who came earlier.
void RegisterFleetOfferLists()
{
    static bool done = false;
    if (done) return;
    done = true;
    ValueLists &v = ValueLists::instance();
    // These codes steer the form as well as naming the state: 2 asks before an edit and shows the
    // closing panel, 1, 3 and 4 show the decision buttons, and 0 to 3 require a validity date on
    // saving.
    v.put(QStringLiteral("cxFiloStatu"), ValueLists::pairs({{0, QStringLiteral("Yeni")},
                                                             {1, QStringLiteral("Açık")},
                                                             {2, QStringLiteral("Kapalı")},
                                                             {3, QStringLiteral("Onay")},
                                                             {4, QStringLiteral("Bayi Onay")},
                                                             {5, QStringLiteral("Revize")},
                                                             {9, QStringLiteral("Red")}}));
    // Codes 3 and 5 have rules of their own: 3 shows and requires the invoice date, 5 shows the
    // lost-sale panel and requires a reason and a date. A renumbering has to reach updateState and
    // OfferSaveProblems too.
    v.put(QStringLiteral("cxFiloKapamaNeden"), ValueLists::pairs({{1, QStringLiteral("Sipariş")},
                                                                   {3, QStringLiteral("Satiş")},
                                                                   {5, QStringLiteral("Kayıp Satış")},
                                                                   {6, QStringLiteral("Beklemede")}}));
    v.put(QStringLiteral("cxFiloTekTip"), ValueLists::pairs({{1, QStringLiteral("Teklif")},
                                                              {2, QStringLiteral("Sipariş")},
                                                              {3, QStringLiteral("Proforma")}}));
    // The ways of paying that the header offers. The codes are not simply day counts, since 60
    // reads "30-60", and 99 opens the free text field beside the combo.
    v.put(QStringLiteral("cxFiloOdeme"), ValueLists::pairs({{1, QStringLiteral("Peşin")},
                                                             {28, QStringLiteral("28")},
                                                             {45, QStringLiteral("45")},
                                                             {60, QStringLiteral("30-60")},
                                                             {99, QStringLiteral("Diğer")}}));
    // The keys run from 1 to 10 without a gap, and OfferPaymentText relies on that range when it
    // asks for a caption. A new key needs the upper bound there raised as well.
    v.put(QStringLiteral("cxFiloOdemeSekli"), ValueLists::pairs({{1, QStringLiteral("Peşin")},
                                                                  {2, QStringLiteral("Leasing")},
                                                                  {3, QStringLiteral("Teşvikli ve Peşin")},
                                                                  {4, QStringLiteral("Teşvikli ve Norva Kredili")},
                                                                  {5, QStringLiteral("Norva Kredili")},
                                                                  {6, QStringLiteral("FOB İstanbul")},
                                                                  {7, QStringLiteral("FOB Mersin")},
                                                                  {8, QStringLiteral("FOB Adapazarı")},
                                                                  {9, QStringLiteral("FOB Japonya")},
                                                                  {10, QStringLiteral("FOB İtalya")}}));
    // The same numbers are compared with ORG_TIP of the circular's models when the model drop-down
    // of a vehicle row is filled.
    v.put(QStringLiteral("cxFiloAracTip"), ValueLists::pairs({{0, QStringLiteral("-")},
                                                               {1, QStringLiteral("OM")},
                                                               {2, QStringLiteral("OB")},
                                                               {3, QStringLiteral("OM+OB")}}));
}

// --- the rules -----------------------------------------------------------------------------

OfferLineAmounts CalcOfferLine(const OfferLineInput &in)
{
    // The quantity is not an input, so the amounts are for one vehicle. With model price 100000,
    // no equipment or contribution, 10 % discount, 5 % dealer share, 10 % OTV and 20 % KDV:
    // discount 10000, subtotal 90000, dealer discount 4500, net 85500, OTV 8550, KDV 20 % of 76950
    // = 15390, goods value 109440.
    OfferLineAmounts a;
    a.unitPrice = in.modelPrice + in.equipmentPrice;
    a.total = a.unitPrice;
    // A revised rate replaces the original one instead of adding to it, and only when it is above
    // zero. With 12 and a revision of 15 the rate is 15; with a revision of 0 it stays 12.
    a.effectiveRate = in.revisedRate > 0 ? in.revisedRate : in.discountRate;
    a.discount = a.effectiveRate / 100 * a.total;
    // The contribution is a plain amount and comes off after the percentage discount, so it does
    // not reduce the base of that discount. It does reduce the base of the dealer's share on the
    // next line.
    a.subtotal = a.total - a.discount - in.contribution;
    a.dealerDiscount = in.dealerRate / 100 * a.subtotal;
    a.net = a.subtotal - a.dealerDiscount;
    a.otv = in.otvRate / 100 * a.net;
    // The special consumption tax leaves the VAT base, as the dealers' side computes it.
    a.kdv = (a.net - a.otv) * in.kdvRate / 100;
    a.goodsValue = a.net + a.otv + a.kdv;
    return a;
}

// Payment code 2 gives 1 % and code 3 gives 8 %, whatever the model says. Other codes, and a null
// one, use the model's own rate: code 45 with a model rate of 20 gives 20. Both modelChosen and
// paymentChanged use this, so a row gets the same rate by either way.
double OfferVatRate(const QVariant &paymentCode, double modelRate)
{
    const int code = paymentCode.isNull() ? 0 : paymentCode.toInt();
    if (code == 2) return 1;
    if (code == 3) return 8;
    return modelRate;
}

// The start of the period over which earlier sales are counted. Procedures 70, 80 and 90 count
// from 1 January of the year the offer was created, 100, 110 and 120 from 1 January of the year
// before. Created on 17 May 2024, procedure 80 gives 1 January 2024 and procedure 110 gives 1
// January 2023. Other procedures and an invalid date give an invalid date, which callers must
// test.
QDate CumulativeSalesStart(int procedure, const QDate &created)
{
    if (!created.isValid()) return {};
    if (procedure == 70 || procedure == 80 || procedure == 90) return QDate(created.year(), 1, 1);
    if (procedure == 100 || procedure == 110 || procedure == 120) return QDate(created.year() - 1, 1, 1);
    return {};
}

// Counts a customer's sales by tax number and not by account, so sales under different dealers'
// accounts add up. The join needs dealer and account code together to find the account of a sale.
// The start is bound as midnight, so sales dated on the first day are included.
int CumulativeSalesCount(const QString &taxNumber, const QDate &from)
{
    return MainConnection()
        .exec(QStringLiteral("SELECT count(*) FROM BASATIS S JOIN BAYICARI C ON S.BAYI = C.BAYI_KOD AND S.CARIKOD = C.CARI_KOD"
                             " WHERE S.TERSKAYIT IS NULL AND S.BBS IN ('F', 'K') AND C.VN = :VN AND S.FATARIH >= :TRH"),
              {{QStringLiteral("VN"), taxNumber.trimmed()}, {QStringLiteral("TRH"), QDateTime(from, QTime(0, 0))}})
        .value(0, 0)
        .toInt();
}

// Collects all problems instead of stopping at the first, so the user sees the whole list in one
// message; an empty list means the offer may be saved. It reads nothing but its input, which
// btnSaklaClick fills from the header and the rows.
QStringList OfferSaveProblems(const OfferCheckInput &in)
{
    QStringList out;
    // States 4, 5 and 9 are let through without a validity date. offerDateGiven also treats dates
    // before 9 April 1900 as not given, so 1 January 1900 is reported just like an empty field.
    if (in.state >= 0 && in.state <= 3 && !offerDateGiven(in.validUntil)) out << QStringLiteral("-Geçerlilik Tarihini Giriniz!");
    if (in.closing == 5 && in.lost1 <= 0) out << QStringLiteral("-En az 1 adet Kapatma Nedeni Giriniz!");
    // Reason 10 in either of the two places asks for the competitor's brand. Closing 5 with first
    // reason 10, no brand and no date therefore brings two messages, this one and the next.
    if (in.closing == 5 && (in.lost1 == 10 || in.lost2 == 10) && in.lostToBrand.trimmed().isEmpty())
        out << QStringLiteral("-Kapatma Nedeni Rakip Markayı Giriniz!");
    if (in.closing == 5 && !in.lostSaleDate.isValid()) out << QStringLiteral("-Kayıp Satış Tarihini Giriniz!");
    if (in.closing == 3 && !offerDateGiven(in.invoiceDate)) out << QStringLiteral("-Satış Fatura Tarihini giriniz!");
    // An offer without rows is caught by the first half, since any_of over an empty list is false.
    // Otherwise a single row without a model is enough to report the problem.
    const bool noModel = in.rowModels.isEmpty()
                         || std::any_of(in.rowModels.cbegin(), in.rowModels.cend(), [](const QString &m) { return m.trimmed().isEmpty(); });
    if (noModel) out << QStringLiteral("-En az 1 adet Araç Giriniz!");
    const bool noPayment = in.paymentCode.isNull() || in.paymentCode.toInt() == 0;
    // Type 2 needs a payment way in every case, type 1 only when its proforma mark is 1. Null and
    // 0 both count as not chosen.
    if (noPayment && (in.type == 2 || (in.type == 1 && in.proforma == 1)))
        out << QStringLiteral("-Proforma ve Siparişte Ödeme Koşulu Seçilmeli!");
    // Procedure 10 needs either a fixed fleet customer or the explicit mark that there is none, so
    // leaving both empty cannot pass unnoticed.
    if (in.procedure == 10 && in.fixedFleet.trimmed().isEmpty() && in.noFixedFleet != 1)
        out << QStringLiteral("-Sabit Filo İndirimi için Sabit Filo Müşterisi Seçilmeli!");
    if ((in.procedure == 130 || in.procedure == 140 || in.procedure == 150) && in.rentalCustomer.trimmed().isEmpty())
        out << QStringLiteral("-Operastonel Kiralama İndirimi için Kiralayan Firma Girmelisiniz!");
    return out;
}

// Names a payment code from the longer list of ten. Null and codes outside 1 to 10 give an empty
// text, so 4 is named while 45 is not. The range test comes before the lookup because captionOf is
// asked only for keys that the list holds.
QString OfferPaymentText(const QVariant &code)
{
    // The list found below is dereferenced without a test, so it has to be registered before the
    // lookup.
    RegisterFleetOfferLists();
    if (code.isNull()) return {};
    const int c = code.toInt();
    if (c < 1 || c > 10) return {};
    return ValueLists::instance().find(QStringLiteral("cxFiloOdemeSekli"))->captionOf(c);
}

// Reads a string of flags by position, where '1' means the security at that place applies. "10010"
// gives "Teminat Mektubu,Rehin". The loop ends at the shorter of the two lengths, so a short
// string leaves the remaining ones out and extra characters are ignored.
QString OfferSecuritiesText(const QString &flags)
{
    static const QStringList names{QStringLiteral("Teminat Mektubu"), QStringLiteral("Teminat Senedi"),
                                   QStringLiteral("Mülkiyeti Muhafaza"), QStringLiteral("Rehin"), QStringLiteral("İşletme Rehni")};
    QStringList out;
    for (int i = 0; i < names.size() && i < flags.size(); ++i)
        if (flags.at(i) == u'1') out << names.at(i);
    return out.join(u',');
}

// Builds a mailto link with subject and body but no recipient, which the user fills in. Both texts
// are percent-encoded as UTF-8, because a space, '&' or Turkish letter in the customer's name
// would otherwise break the link. The encoded bytes are plain ASCII, so fromLatin1 loses nothing.
QString OfferNoticeMailto(const QString &customerName)
{
    const QString subject = QStringLiteral("Filo Teklifiniz Değerlendirilmiştir");
    const QString body = QStringLiteral("   ") + customerName + QStringLiteral("  Filo müşterisi için teklifiniz değerlendirilmiştir.")
                         + QStringLiteral("\r") + QStringLiteral(" Sistemden Filo teklifinizi kontrol edebilirsiniz! ");
    return QStringLiteral("mailto:?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject))
           + QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

// --- the editor ------------------------------------------------------------------------------

TFormSatisTeklif::TFormSatisTeklif(int id, QWidget *parent) : EditorWindow(parent)
{
    // The combos below refer to their lists by name, so the lists must exist before the layout is
    // built.
    RegisterFleetOfferLists();
    setObjectName(QStringLiteral("FormSatisTeklif"));
    setWindowTitle(QStringLiteral("Satış Teklif Girişi"));
    // The form frees itself when closed. ShowSalesOffer relies on this and keeps no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1180, 720);
    // The datasets share this one connection, which is also the one handed to SaveCachedDatasets,
    // so that rows, premiums and header can go into a single transaction.
    PgConnection *c = &MainConnection();

    // The header. Its update also needs the change stamp and the state as read, so that a
    // second user's save cannot overwrite a first one's unseen.
    QTekM = new Dataset(c, this);
    QTekM->setObjectName(QStringLiteral("QTekM"));
    QTekM->setSql(QStringLiteral("SELECT M.* FROM SATISTEKM M WHERE M.TEK_ID = :TEK_ID"));
    // The columns are listed by hand, so a newly editable header field has to be added here or its
    // value is not stored. The comparison uses IS NOT DISTINCT FROM because "=" is never true for
    // null, and a header that was never stamped could then not be saved. If another user saved in
    // between, the stored stamp differs from the OLD_ value and the UPDATE matches no row.
    QTekM->setModifySql(QStringLiteral(
        "UPDATE SATISTEKM SET TEK_UPD_DATE = :TEK_UPD_DATE, TEK_UPD_USER = :TEK_UPD_USER, TEK_STATU = :TEK_STATU,"
        " TEK_STATU_DATE = :TEK_STATU_DATE, TEK_STATU_USER = :TEK_STATU_USER, TEK_STATU_BILGI = :TEK_STATU_BILGI,"
        " TEK_GECER_TRH = :TEK_GECER_TRH, TEK_KONU = :TEK_KONU, TEK_EK = :TEK_EK, TEK_ODEMETIP = :TEK_ODEMETIP,"
        " TEK_ODEME_DIGER = :TEK_ODEME_DIGER, TEK_DOVIZ = :TEK_DOVIZ, TEK_CAPRAZKUR = :TEK_CAPRAZKUR, TEK_INS_USER = :TEK_INS_USER,"
        " TEK_KOMISYON = :TEK_KOMISYON, TEK_KAYIP_KOD = :TEK_KAYIP_KOD, TEK_KAYIP_KOD2 = :TEK_KAYIP_KOD2,"
        " TEK_KAYIP_SATTRH = :TEK_KAYIP_SATTRH, TEK_KAYIP_MARKA = :TEK_KAYIP_MARKA, TEK_FATURA_TRH = :TEK_FATURA_TRH,"
        " TEK_KAMP_KOD = :TEK_KAMP_KOD, TEK_MUS_ID = :TEK_MUS_ID, TEK_MUS_AD1 = :TEK_MUS_AD1, TEK_MUS_AD2 = :TEK_MUS_AD2,"
        " TEK_MUS_KISI = :TEK_MUS_KISI, TEK_MUS_ADRES1 = :TEK_MUS_ADRES1, TEK_MUS_ADRES2 = :TEK_MUS_ADRES2,"
        " TEK_MUS_SEMT = :TEK_MUS_SEMT, TEK_MUS_IL = :TEK_MUS_IL, TEK_MUS_TEL1 = :TEK_MUS_TEL1, TEK_MUS_TEL2 = :TEK_MUS_TEL2,"
        " TEK_MUS_TEL3 = :TEK_MUS_TEL3, TEK_MUS_TEL4 = :TEK_MUS_TEL4, TEK_MUS_EMAIL = :TEK_MUS_EMAIL, TEK_MUS_VD = :TEK_MUS_VD,"
        " TEK_MUS_VNO = :TEK_MUS_VNO, TEK_PRO_ID = :TEK_PRO_ID, TEK_PRO_ISK = :TEK_PRO_ISK, TEK_EXTRA_ISK = :TEK_EXTRA_ISK,"
        " TEK_KIRALAYAN_FIRMA = :TEK_KIRALAYAN_FIRMA, TEK_KUMUL_TRH = :TEK_KUMUL_TRH, TEK_KUMUL_ADET = :TEK_KUMUL_ADET,"
        " TEK_SIR_ID = :TEK_SIR_ID, TEK_SABIT_FILO = :TEK_SABIT_FILO, TEK_SABIT_YOK = :TEK_SABIT_YOK"
        " WHERE TEK_ID = :OLD_TEK_ID AND TEK_UPD_DATE IS NOT DISTINCT FROM :OLD_TEK_UPD_DATE"
        " AND TEK_STATU IS NOT DISTINCT FROM :OLD_TEK_STATU"));
    QTekM->addCalculatedField(QStringLiteral("TEK_ODEMETXT"), QMetaType::QString);
    QTekM->addCalculatedField(QStringLiteral("TEK_ARATUTAR"), QMetaType::Double);
    // Both values are derived on reading and are not part of the UPDATE. The subtotal is converted
    // with the cross rate: 1000 at 32.5 gives 32500, and an empty rate gives 0.
    QTekM->onCalcFields = [](Dataset &d) {
        d.setValue(QStringLiteral("TEK_ODEMETXT"), OfferPaymentText(d.value(QStringLiteral("TEK_ODEMETIP"))));
        d.setValue(QStringLiteral("TEK_ARATUTAR"), d.value(QStringLiteral("TEK_ARATOPLAM")).toDouble()
                                                       * d.value(QStringLiteral("TEK_CAPRAZKUR")).toDouble());
    };
    // Offers are neither created nor deleted in this form; throwing here refuses the step before
    // the dataset changes.
    QTekM->onNewRecord = [](Dataset &) { throw SilentAbort(); };
    QTekM->beforeDelete = [](Dataset &) { throw SilentAbort(); };
    // The right is tested before the question, so a user who may not write is not asked about a
    // closed offer. Every answer but Yes refuses the edit. The stamp is only marked as due here
    // and is written by the stateChanged handler, once the dataset has entered the Edit state.
    QTekM->beforeEdit = [this](Dataset &d) {
        if (!offerWrite()) throw SilentAbort();
        if (d.value(QStringLiteral("TEK_STATU")).toInt() == 2
            && Ui().ask(MsgKind::Confirmation, QStringLiteral("Kapanmış işlemi değiştirmek istiyor musunuz?"), BtnYesNoCancel)
                   != Answer::Yes)
            throw SilentAbort();
        m_stampDue = true;
    };
    // Stamps once per edit: the flag is set by beforeEdit and cleared by stampEdit. Leaving the
    // Edit state clears it too, so it cannot carry over to a later edit.
    connect(QTekM, &Dataset::stateChanged, this, [this](Dataset::State s) {
        if (s == Dataset::Edit && m_stampDue) stampEdit();
        if (s != Dataset::Edit) m_stampDue = false;
        updateState();
    });
    // Follow-up work for the fields on which others depend. Changes outside an edit, such as
    // values arriving on loading, are ignored. The values that the steps write back, TEK_PRO_ISK
    // and the cumulative ones, are not tested here, so the steps do not set each other off.
    connect(QTekM, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (!QTekM->isEditing()) return;
        const QString &n = f->name();
        if (n == QLatin1String("TEK_SIR_ID")) RunGuarded([this] { circularChanged(); });
        else if (n == QLatin1String("TEK_PRO_ID")) RunGuarded([this] { procedureStep(); });
        else if (n == QLatin1String("TEK_ODEMETIP")) RunGuarded([this] { paymentChanged(); });
        else if (n == QLatin1String("TEK_STATU")) updateState();
    });

    // The vehicle rows and their premiums keep their changes until "Sakla".
    QTekD = new Dataset(c, this);
    QTekD->setObjectName(QStringLiteral("QTekD"));
    // The lateral subquery takes at most one active price row per model. A plain join would repeat
    // the vehicle line when MODELFYT holds several, and the repeated lines would then share one
    // key. LEFT JOIN ... ON true keeps lines whose model has no active price row.
    QTekD->setSql(QStringLiteral(
        "SELECT D.*, F.MARKA, F.MODEL_ADI FROM SATISTEKD D LEFT JOIN LATERAL (SELECT MARKA, MODEL_ADI FROM MODELFYT F"
        " WHERE F.MODEL_KOD = D.MODEL_KOD AND F.AKTIF = 1 LIMIT 1) F ON true WHERE D.TEK_NO = :TEK_ID ORDER BY D.SIRA_NO"));
    // There is no INSERT because rows are not added here. MARKA and MODEL_ADI come from the join
    // and are left out; ISKB_ORAN is used in the calculation but not written back.
    QTekD->setModifySql(QStringLiteral(
        "UPDATE SATISTEKD SET ARAC_TIP = :ARAC_TIP, MODEL_KOD = :MODEL_KOD, MODEL_FYT = :MODEL_FYT, EKIPMAN_FYT = :EKIPMAN_FYT,"
        " BIRIM_FYT = :BIRIM_FYT, MIKTAR = :MIKTAR, TOPLAM_TUT = :TOPLAM_TUT, ISK_ORAN = :ISK_ORAN, ISK_TUTAR = :ISK_TUTAR,"
        " ISK_ORANKABUL = :ISK_ORANKABUL, KATKI_TUTAR = :KATKI_TUTAR, TOPLAM_ARA = :TOPLAM_ARA, ISKB_TUTAR = :ISKB_TUTAR,"
        " TOPLAM_NET = :TOPLAM_NET, OTV_ORAN = :OTV_ORAN, OTV_TUTAR = :OTV_TUTAR, KDV_ORAN = :KDV_ORAN, KDV_TUTAR = :KDV_TUTAR,"
        " MAL_BEDELI = :MAL_BEDELI, CEVAP = :CEVAP, CHK_K01 = :CHK_K01, CHK_P01 = :CHK_P01, CHK_P02 = :CHK_P02,"
        " CHK_P03 = :CHK_P03, CHK_P04 = :CHK_P04, CHK_P05 = :CHK_P05, CHK_P06 = :CHK_P06, CHK_P07 = :CHK_P07,"
        " CHK_P08 = :CHK_P08 WHERE TEK_NO = :OLD_TEK_NO AND SIRA_NO = :OLD_SIRA_NO"));
    QTekD->setDeleteSql(QStringLiteral("DELETE FROM SATISTEKD WHERE TEK_NO = :OLD_TEK_NO AND SIRA_NO = :OLD_SIRA_NO"));
    // Posting a row only puts it into the cache. The database sees it when btnSaklaClick saves,
    // and btnIptalClick can still drop it.
    QTekD->setCachedUpdates(true);
    QTekD->setParam(QStringLiteral("TEK_ID"), -1);
    QTekD->addCalculatedField(QStringLiteral("ISK_ORANREEL"), QMetaType::Double);
    // The same choice as effectiveRate in CalcOfferLine; the two have to be changed together or
    // the rate reported for a row would differ from the one its amounts were computed with.
    QTekD->onCalcFields = [](Dataset &d) {
        const double revised = d.value(QStringLiteral("ISK_ORANKABUL")).toDouble();
        d.setValue(QStringLiteral("ISK_ORANREEL"), revised > 0 ? revised : d.value(QStringLiteral("ISK_ORAN")).toDouble());
    };
    // Rows follow the header's edit. The guard against a second user's save sits in the header's
    // UPDATE alone, so a row changed without the header would go round it.
    const auto headerEditing = [this](Dataset &) {
        if (!QTekM->isEditing()) throw SilentAbort();
    };
    QTekD->beforeEdit = headerEditing;
    QTekD->onNewRecord = [](Dataset &) { throw SilentAbort(); };
    // Deleting a vehicle row also deletes its premiums from the cache, matched by line number.
    // Both deletions are written by the next save or undone together by a cancel.
    QTekD->beforeDelete = [this](Dataset &d) {
        if (!QTekM->isEditing()) throw SilentAbort();
        // The premiums of the line leave with it, in the same save.
        const QVariant line = d.value(QStringLiteral("SIRA_NO"));
        // A premium still being edited is posted first, so that moving the record below does not
        // leave a half-finished row behind.
        if (QPrim->isEditing()) QPrim->post();
        for (int r = QPrim->recordCount() - 1; r >= 0; --r) {
            if (QPrim->rowValue(r, QStringLiteral("TEK_SIRA")).toInt() != line.toInt()) continue;
            QPrim->setRecNo(r);
            QPrim->deleteRecord();
        }
    };
    // The one place where a row's derived amounts are set. Whatever changed a price or a rate, by
    // typing, model choice or a loop over the rows, only has to post the row. A code path that
    // writes a rate without posting would leave the old amounts standing.
    QTekD->beforePost = [](Dataset &d) {
        const auto num = [&d](const char *f) { return d.value(QLatin1String(f)).toDouble(); };
        const OfferLineAmounts a = CalcOfferLine({num("MODEL_FYT"), num("EKIPMAN_FYT"), num("ISK_ORAN"), num("ISK_ORANKABUL"),
                                                  num("KATKI_TUTAR"), num("ISKB_ORAN"), num("OTV_ORAN"), num("KDV_ORAN")});
        d.setValue(QStringLiteral("BIRIM_FYT"), a.unitPrice);
        d.setValue(QStringLiteral("TOPLAM_TUT"), a.total);
        d.setValue(QStringLiteral("ISK_TUTAR"), a.discount);
        d.setValue(QStringLiteral("TOPLAM_ARA"), a.subtotal);
        d.setValue(QStringLiteral("ISKB_TUTAR"), a.dealerDiscount);
        d.setValue(QStringLiteral("TOPLAM_NET"), a.net);
        d.setValue(QStringLiteral("OTV_TUTAR"), a.otv);
        d.setValue(QStringLiteral("KDV_TUTAR"), a.kdv);
        d.setValue(QStringLiteral("MAL_BEDELI"), a.goodsValue);
        // An empty quantity reads as 0 and is refused. The upper limit also bounds
        // btnPrimListeleClick, which makes up to nine premiums for each vehicle of a row. Throwing
        // here stops the post.
        const int qty = d.value(QStringLiteral("MIKTAR")).toInt();
        if (qty < 1 || qty > 1000) throw DbError(QStringLiteral("Miktar 1 ile 1000 arasında olmalı!"));
    };
    // Choosing a model fills the price, contribution and tax rates while the row is still being
    // edited; the amounts follow when it is posted.
    connect(QTekD, &Dataset::fieldValueChanged, this, [this](Field *f) {
        if (f->name() == QLatin1String("MODEL_KOD") && QTekD->isEditing()) RunGuarded([this] { modelChosen(); });
    });

    QPrim = new Dataset(c, this);
    QPrim->setObjectName(QStringLiteral("QPrim"));
    QPrim->setSql(QStringLiteral("SELECT P.* FROM SATISTEKPRIM P WHERE P.TEK_NO = :TEK_ID ORDER BY P.TEK_SIRA, P.ARAC_NO, P.PRIM_ID"));
    QPrim->setInsertSql(QStringLiteral(
        "INSERT INTO SATISTEKPRIM (TEK_NO, TEK_SIRA, ARAC_NO, PRIM_ID, MODEL_KOD, SASE_NO, OTPA, TUTAR, BAYI_KOD, FAT_TARIH, FAT_NO)"
        " VALUES (:TEK_NO, :TEK_SIRA, :ARAC_NO, :PRIM_ID, :MODEL_KOD, :SASE_NO, :OTPA, :TUTAR, :BAYI_KOD, :FAT_TARIH, :FAT_NO)"));
    // Line, vehicle number and premium kind are part of the key and can be edited, so the WHERE
    // clause looks for the row by its old values.
    QPrim->setModifySql(QStringLiteral(
        "UPDATE SATISTEKPRIM SET TEK_SIRA = :TEK_SIRA, ARAC_NO = :ARAC_NO, PRIM_ID = :PRIM_ID, MODEL_KOD = :MODEL_KOD,"
        " SASE_NO = :SASE_NO, OTPA = :OTPA, TUTAR = :TUTAR, BAYI_KOD = :BAYI_KOD, FAT_TARIH = :FAT_TARIH, FAT_NO = :FAT_NO"
        " WHERE TEK_NO = :OLD_TEK_NO AND TEK_SIRA = :OLD_TEK_SIRA AND ARAC_NO = :OLD_ARAC_NO AND PRIM_ID = :OLD_PRIM_ID"));
    QPrim->setDeleteSql(QStringLiteral("DELETE FROM SATISTEKPRIM WHERE TEK_NO = :OLD_TEK_NO AND TEK_SIRA = :OLD_TEK_SIRA"
                                       " AND ARAC_NO = :OLD_ARAC_NO AND PRIM_ID = :OLD_PRIM_ID"));
    QPrim->setCachedUpdates(true);
    QPrim->setParam(QStringLiteral("TEK_ID"), -1);
    QPrim->beforeEdit = headerEditing;
    QPrim->beforeDelete = headerEditing;
    // A new premium gets the offer's number, without which the insert would belong to no offer,
    // and the offer's dealer as the first suggestion for the entitled one. The grid lets the user
    // change the dealer afterwards.
    QPrim->onNewRecord = [this](Dataset &d) {
        if (!QTekM->isEditing()) throw SilentAbort();
        d.setValue(QStringLiteral("TEK_NO"), offerId());
        d.setValue(QStringLiteral("BAYI_KOD"), QTekM->value(QStringLiteral("TEK_BAYI")));
    };

    // The circular's models and the dealer's personnel follow the document.
    QModels = new Dataset(c, this);
    // Supplies the model drop-down and, through locate in modelChosen, the model's names and tax
    // rates. EKIP_TIP '0' has to stay the same filter as in the price query of modelChosen, so
    // that an offered model is looked up among the same rows.
    QModels->setSql(QStringLiteral(
        "SELECT D.MODEL_KOD, M.MARKA, M.ARC_MODEL_ADI, D.FIYAT_DVZ, D.DOVIZ_KOD, D.FIYAT_MIN, M.ORG_TIP, M.KDV, M.OTV"
        " FROM FIYATSIRKUD D JOIN MODEL M ON M.ARC_MODEL_KODU = D.MODEL_KOD WHERE D.EKIP_TIP = '0' AND D.DSIR_ID = :SIR_ID"
        " ORDER BY D.MODEL_KOD"));
    QModels->setParam(QStringLiteral("SIR_ID"), -1);
    QPersonel = new Dataset(c, this);
    QPersonel->setSql(QStringLiteral("SELECT ISCI_KOD, ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :BAYI ORDER BY ISCI_ADI"));
    QPersonel->setParam(QStringLiteral("BAYI"), QString());

    // The header is opened before the layout is built, because DefineFields and the bound editors
    // below work on its fields. openOffer at the end opens it again together with the rest.
    QTekM->setParam(QStringLiteral("TEK_ID"), id);
    QTekM->open();
    // Read-only applies to typing. The code still sets some of these fields itself: stampEdit the
    // change stamp, decide the state, procedureStep the discount and getkumulatifsatis the
    // cumulative values.
    DefineFields(QTekM, {{.name = "TEK_ID", .readOnly = true},
                         {.name = "TEK_TIP", .readOnly = true},
                         {.name = "TEK_BAYI", .readOnly = true},
                         {.name = "TEK_INS_DATE", .format = "dd.MM.yyyy HH:mm", .readOnly = true},
                         {.name = "TEK_UPD_DATE", .format = "dd.MM.yyyy HH:mm", .readOnly = true},
                         {.name = "TEK_UPD_USER", .readOnly = true},
                         {.name = "TEK_STATU", .readOnly = true},
                         {.name = "TEK_STATU_DATE", .format = "dd.MM.yyyy HH:mm", .readOnly = true},
                         {.name = "TEK_KAPATMA_KOD", .readOnly = true},
                         {.name = "TEK_PRO_ISK", .format = "#,##0.00", .readOnly = true},
                         {.name = "TEK_KUMUL_ADET", .readOnly = true},
                         {.name = "TEK_KUMUL_TRH", .readOnly = true},
                         {.name = "TEK_MUS_VNO", .caption = "Vergi/V.Kimlik No", .maxLength = 11, .required = true}});

    // --- layout -----------------------------------------------------------------------------
    QVBoxLayout *lay = contentLayout();
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    lay->addWidget(PageControl, 1);

    // Creates an editor named after its field, "ed" plus the field name. A length of 0 means that
    // no limit is set here.
    const auto edit = [this](QWidget *parent, const char *field, int maxLength = 0) {
        auto *e = BoundEditor<DBEdit>(parent, QByteArray("ed").append(field).constData(), QTekM, field);
        if (maxLength > 0) e->setMaxLength(maxLength);
        return e;
    };
    const auto date = [this](QWidget *parent, const char *field) {
        return BoundEditor<DBDateEdit>(parent, QByteArray("ed").append(field).constData(), QTekM, field);
    };
    const auto combo = [this](QWidget *parent, const char *field, const QString &list) {
        return BoundCombo(parent, QByteArray("ed").append(field).constData(), QTekM, field, list);
    };
    // The entries go under a list name made from the field, so two fields with the same query,
    // like the two loss reasons, still have a list each. The queries run again whenever a form is
    // built.
    const auto lookup = [this](QWidget *parent, const char *field, const QString &sql) {
        auto *cb = BoundEditor<DBComboBox>(parent, QByteArray("ed").append(field).constData(), QTekM, field);
        const QString name = QStringLiteral("cxFiloTek_") + QLatin1String(field);
        auto items = offerItemsOf(sql);
        // The empty first entry stands for null and lets the user take a choice back.
        items.prepend({QVariant(), QString(), {}, -1, 0});
        ValueLists::instance().put(name, items);
        cb->setValueList(name);
        return cb;
    };
    const auto check = [this](QWidget *parent, const char *field, const QString &caption) {
        auto *b = BoundEditor<DBCheckBox>(parent, QByteArray("ed").append(field).constData(), QTekM, field);
        b->setText(caption);
        return b;
    };
    // Packs widgets side by side into a holder. Adding them to its layout makes them its children,
    // so hiding the holder, as updateState does with pnlSabitFilo or pnlKiralama, hides labels and
    // editors together.
    const auto row = [](auto *...ws) {
        auto *w = new QWidget;
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        (h->addWidget(ws), ...);
        h->addStretch(1);
        return w;
    };

    // Header page.
    tsBaslik = new QWidget(this);
    tsBaslik->setObjectName(QStringLiteral("tsBaslik"));
    auto *hl = new QGridLayout(tsBaslik);
    // Used twice: by the dealer combo on this page and by the entitled dealer column of the
    // premium grid.
    ValueLists::instance().put(QStringLiteral("cxFiloTekBayi"), offerItemsOf(QStringLiteral("SELECT SER_KOD, SER_ADI FROM SERVISLR ORDER BY SER_ADI2")));
    ValueLists::instance().put(QStringLiteral("cxFiloPrimTur"),
                               offerItemsOf(QStringLiteral("SELECT PRIM_ID, PRIM_TANIM FROM SATISPRIM WHERE PRIM_AKTIF = 1 ORDER BY PRIM_ID")));
    auto *edTip = combo(tsBaslik, "TEK_TIP", QStringLiteral("cxFiloTekTip"));
    edTip->setFocusPolicy(Qt::NoFocus);
    auto *edBayi = combo(tsBaslik, "TEK_BAYI", QStringLiteral("cxFiloTekBayi"));
    cbPersonel = BoundEditor<DBLookupCombo>(tsBaslik, "edTEK_INS_USER", QTekM, "TEK_INS_USER");
    // The list comes from QPersonel, which openOffer reloads for the offer's dealer, and is not a
    // fixed value list. The cast is valid because the widget was created as this type on the line
    // before.
    static_cast<DBLookupCombo *>(cbPersonel)->setListSource(QPersonel, QStringLiteral("ISCI_KOD"), QStringLiteral("ISCI_ADI"));
    auto *edStatu = combo(tsBaslik, "TEK_STATU", QStringLiteral("cxFiloStatu"));
    // The current grid row, captured by reference in put, so a ++r moves the following calls one
    // row down. Each caption and editor pair takes two columns: put(2, ...) places its label in
    // column 4 and its editor in column 5.
    int r = 0;
    const auto put = [&](int col, const QString &caption, QWidget *w, int span = 1) {
        hl->addWidget(new QLabel(caption, tsBaslik), r, col * 2);
        hl->addWidget(w, r, col * 2 + 1, 1, span);
    };
    put(0, QStringLiteral("Kayıt No"), edit(tsBaslik, "TEK_ID"));
    put(1, QStringLiteral("Belge Tipi"), edTip);
    put(2, QStringLiteral("Bayi"), edBayi);
    ++r;
    put(0, QStringLiteral("Kayıt Tarihi"), edit(tsBaslik, "TEK_INS_DATE"));
    put(1, QStringLiteral("Satış Temsilcisi"), cbPersonel);
    put(2, QStringLiteral("Değiştirme"), row(edit(tsBaslik, "TEK_UPD_DATE"), edit(tsBaslik, "TEK_UPD_USER")));
    ++r;
    put(0, QStringLiteral("Durum"), edStatu);
    put(1, QStringLiteral("Durum Tarihi"), edit(tsBaslik, "TEK_STATU_DATE"));
    put(2, QStringLiteral("Geçerlilik Tarihi"), date(tsBaslik, "TEK_GECER_TRH"));
    ++r;
    put(0, QStringLiteral("Cevap Not"), edit(tsBaslik, "TEK_STATU_BILGI", 255), 5);
    ++r;
    btnMusSec = ActionButton(tsBaslik, "btnMusSec", QStringLiteral("Müş.Seç"), [this] { btnMusSecClick(); });
    btnMusDetay = ActionButton(tsBaslik, "btnMusDetay", QStringLiteral("Müşteri Detay"), [this] { btnMusDetayClick(); });
    btnDigerTeklif = ActionButton(tsBaslik, "btnDigerTeklif", QStringLiteral("Diğer Tekliflerine Bak"), [this] { btnDigerTeklifClick(); });
    put(0, QStringLiteral("Müşteri Adı"), edit(tsBaslik, "TEK_MUS_AD1", 50), 3);
    hl->addWidget(row(btnMusSec, btnMusDetay, btnDigerTeklif), r, 4, 1, 2);
    ++r;
    put(0, QStringLiteral("Devamı"), edit(tsBaslik, "TEK_MUS_AD2", 50), 3);
    put(2, QStringLiteral("Yetkili"), edit(tsBaslik, "TEK_MUS_KISI", 50));
    ++r;
    put(0, QStringLiteral("Adres"), edit(tsBaslik, "TEK_MUS_ADRES1", 50), 3);
    put(2, QStringLiteral("Semt / İl"), row(edit(tsBaslik, "TEK_MUS_SEMT", 30), edit(tsBaslik, "TEK_MUS_IL", 30)));
    ++r;
    put(0, QStringLiteral("Adres 2"), edit(tsBaslik, "TEK_MUS_ADRES2", 50), 3);
    put(2, QStringLiteral("e-mail"), edit(tsBaslik, "TEK_MUS_EMAIL", 80));
    ++r;
    const auto phone = [&](const char *field, bool extension) {
        auto *e = edit(tsBaslik, field, 20);
        e->setInputMask(extension ? kPhoneMask : kMobileMask);   // as the customer register keeps them
        return e;
    };
    put(0, QStringLiteral("Telefon"), row(phone("TEK_MUS_TEL1", true), phone("TEK_MUS_TEL2", true)), 3);
    put(2, QStringLiteral("Cep"), row(phone("TEK_MUS_TEL3", false), phone("TEK_MUS_TEL4", false)));
    ++r;
    auto *edVno = edit(tsBaslik, "TEK_MUS_VNO", 11);
    edVno->setInputMask(QStringLiteral("00000000009;_"));
    put(0, QStringLiteral("Vergi Dairesi"), edit(tsBaslik, "TEK_MUS_VD", 30));
    put(1, QStringLiteral("Vergi/V.Kimlik No"), edVno);
    put(2, QStringLiteral("Kampanya Kod"), edit(tsBaslik, "TEK_KAMP_KOD", 10));
    ++r;
    auto *edOdeme = combo(tsBaslik, "TEK_ODEMETIP", QStringLiteral("cxFiloOdeme"));
    // A dealer's document may carry a payment way the header does not offer ("Leasing"): it
    // is named as stored, but not offered for choosing.
    for (const ValueListItem &i : ValueLists::instance().find(QStringLiteral("cxFiloOdemeSekli"))->items()) {
        // Code 1 is in both lists and is skipped here, which leaves 2 to 10 to be added.
        if (edOdeme->findData(i.value) >= 0) continue;
        edOdeme->addItem(i.caption, i.value);
        // Disabling keeps the entry from being picked, for instance by keyboard or wheel, and
        // hiding its row keeps it out of the open list. findData still finds it, so a stored code
        // shows its name.
        if (auto *m = qobject_cast<QStandardItemModel *>(edOdeme->model())) m->item(edOdeme->count() - 1)->setEnabled(false);
        if (auto *v = qobject_cast<QListView *>(edOdeme->view())) v->setRowHidden(edOdeme->count() - 1, true);
    }
    // The editor was bound before the extra entries existed; refreshing shows a stored code that
    // only now has a caption.
    edOdeme->link().refresh();
    pnlOdemeDiger = row(new QLabel(QStringLiteral("Ödeme Diğer"), tsBaslik), edit(tsBaslik, "TEK_ODEME_DIGER", 50));
    put(0, QStringLiteral("Ödeme"), edOdeme);
    hl->addWidget(pnlOdemeDiger, r, 2, 1, 2);
    put(2, QStringLiteral("Döviz / Kur"), row(lookup(tsBaslik, "TEK_DOVIZ", QStringLiteral("SELECT DOVIZ_KODU, DOVIZ_KODU FROM DOVIZ ORDER BY 1")),
                                                edit(tsBaslik, "TEK_CAPRAZKUR")));
    ++r;
    // Only circulars valid today are offered. Both limits are cut to dates, so the last day counts
    // in full. COALESCE keeps the entry readable without a description, since joining a text with
    // null gives null.
    auto *edSir = lookup(tsBaslik, "TEK_SIR_ID",
                         QStringLiteral("SELECT SIR_ID, SIR_ID || ' - ' || COALESCE(SIR_ACIKLAMA, '') FROM FIYATSIRKUM"
                                        " WHERE CURRENT_DATE BETWEEN SIR_BAS_TRH::date AND SIR_BIT_TRH::date ORDER BY SIR_ID"));
    auto *edPro = lookup(tsBaslik, "TEK_PRO_ID", QStringLiteral("SELECT PRO_ID, PRO_TANIM FROM SATISPRO WHERE PRO_AKTIF = 1 ORDER BY PRO_ID"));
    put(0, QStringLiteral("Fiyat Sirküleri"), edSir);
    put(1, QStringLiteral("Satış Prosedürü"), edPro);
    put(2, QStringLiteral("Prosedür İsk %"), edit(tsBaslik, "TEK_PRO_ISK"));
    ++r;
    pnlSabitFilo = row(new QLabel(QStringLiteral("Sabit Filo"), tsBaslik),
                        lookup(tsBaslik, "TEK_SABIT_FILO",
                               QStringLiteral("SELECT TEXT1, TEXT1 || ' - ' || COALESCE(TEXT2, '') FROM PARAMLIST"
                                              " WHERE KEY3 = '_FILO_MUSTERI' ORDER BY TEXT2")),
                        check(tsBaslik, "TEK_SABIT_YOK", QStringLiteral("Sabit Filo Yok")));
    pnlKiralama = row(new QLabel(QStringLiteral("Operasyonel Kiralama Müşteri Adı"), tsBaslik), edit(tsBaslik, "TEK_KIRALAYAN_FIRMA", 100));
    hl->addWidget(pnlSabitFilo, r, 0, 1, 3);
    hl->addWidget(pnlKiralama, r, 3, 1, 3);
    ++r;
    put(0, QStringLiteral("Kümülatif Başlangıç"), date(tsBaslik, "TEK_KUMUL_TRH"));
    put(1, QStringLiteral("Kümülatif Adet"), edit(tsBaslik, "TEK_KUMUL_ADET"));
    hl->addWidget(row(check(tsBaslik, "TEK_KOMISYON", QStringLiteral("Komisyonlu Satış")),
                       check(tsBaslik, "TEK_EXTRA_ISK", QStringLiteral("Ek İskonto Talep Et"))),
                  r, 4, 1, 2);
    ++r;
    // The closing panel: shown for closed documents.
    pnlKapama = new QWidget(tsBaslik);
    pnlKapama->setObjectName(QStringLiteral("pnlKapama"));
    auto *kl = new QGridLayout(pnlKapama);
    kl->addWidget(new QLabel(QStringLiteral("Kapatma Nedeni"), pnlKapama), 0, 0);
    kl->addWidget(combo(pnlKapama, "TEK_KAPATMA_KOD", QStringLiteral("cxFiloKapamaNeden")), 0, 1);
    pnlKayip = new QWidget(pnlKapama);
    auto *kyl = new QGridLayout(pnlKayip);
    kyl->setContentsMargins(0, 0, 0, 0);
    // Numbers above 0 only, which lets OfferSaveProblems take 0 or an empty field as no reason
    // given.
    const QString lossSql = QStringLiteral("SELECT T_NO, T_ACIKLAMA FROM TERCIHLR WHERE T_TUR = 26 AND T_NO > 0 ORDER BY T_NO");
    lblKayip1 = new QLabel(QStringLiteral("Kayıp Satış Neden 1"), pnlKayip);
    kyl->addWidget(lblKayip1, 0, 0);
    kyl->addWidget(lookup(pnlKayip, "TEK_KAYIP_KOD", lossSql), 0, 1);
    kyl->addWidget(new QLabel(QStringLiteral("Kayıp Satış Neden 2"), pnlKayip), 0, 2);
    kyl->addWidget(lookup(pnlKayip, "TEK_KAYIP_KOD2", lossSql), 0, 3);
    kyl->addWidget(new QLabel(QStringLiteral("Kayıp Satış Tarihi"), pnlKayip), 1, 0);
    kyl->addWidget(date(pnlKayip, "TEK_KAYIP_SATTRH"), 1, 1);
    kyl->addWidget(new QLabel(QStringLiteral("Rakip Marka"), pnlKayip), 1, 2);
    kyl->addWidget(lookup(pnlKayip, "TEK_KAYIP_MARKA", QStringLiteral("SELECT MARKA_KOD, MARKA_KOD FROM MARKALAR ORDER BY 1")), 1, 3);
    kl->addWidget(pnlKayip, 1, 0, 1, 4);
    pnlFatura = row(new QLabel(QStringLiteral("Satış Fatura Tarihi"), pnlKapama), date(pnlKapama, "TEK_FATURA_TRH"));
    kl->addWidget(pnlFatura, 2, 0, 1, 4);
    hl->addWidget(pnlKapama, r, 0, 1, 6);
    // An empty row below the last one takes the spare height, so the editors stay together at the
    // top.
    hl->setRowStretch(r + 1, 1);
    for (int col : {1, 3, 5}) hl->setColumnStretch(col, 1);
    PageControl->addTab(tsBaslik, QStringLiteral("Başlık Bilgileri"));

    // Vehicle rows.
    tsArac = new QWidget(this);
    tsArac->setObjectName(QStringLiteral("tsArac"));
    auto *al = new QVBoxLayout(tsArac);
    gridArac = DatasetGrid(tsArac, "gridArac", QTekD, true);
    // Ctrl+Delete in the vehicle grid is caught by eventFilter, which removes the row through
    // deleteVehicleRow.
    gridArac->treeView()->installEventFilter(this);
    al->addWidget(gridArac, 1);
    PageControl->addTab(tsArac, QStringLiteral(" Araç Seçenekleri "));

    // Premiums.
    tsPrim = new QWidget(this);
    tsPrim->setObjectName(QStringLiteral("tsPrim"));
    auto *pl = new QVBoxLayout(tsPrim);
    gridPrim = DatasetGrid(tsPrim, "gridPrim", QPrim, true);
    auto *pbar = DatasetNavigator(tsPrim, QStringLiteral("navPrim"), QPrim, gridPrim);
    btnPrimListele = AddFormButton(tsPrim, pbar, "btnPrimListele", QStringLiteral("Primleri Listele"), [this] { btnPrimListeleClick(); });
    pl->addLayout(pbar);
    pl->addWidget(gridPrim, 1);
    PageControl->addTab(tsPrim, QStringLiteral("Primler"));

    // Texts.
    tsNotlar = new QWidget(this);
    tsNotlar->setObjectName(QStringLiteral("tsNotlar"));
    auto *nl = new QVBoxLayout(tsNotlar);
    lblKonu = new QLabel(QStringLiteral("Konu"), tsNotlar);
    edKonu = BoundEditor<DBRichEdit>(tsNotlar, "edTEK_KONU", QTekM, "TEK_KONU");
    lblEk = new QLabel(QStringLiteral("Ek Bilgi"), tsNotlar);
    edEk = BoundEditor<DBRichEdit>(tsNotlar, "edTEK_EK", QTekM, "TEK_EK");
    richBar = new RichTextToolbar(tsNotlar);
    richBar->setObjectName(QStringLiteral("richBar"));
    richBar->attach(edKonu);
    richBar->attach(edEk);
    nl->addWidget(lblKonu);
    nl->addWidget(edKonu, 1);
    nl->addWidget(lblEk);
    nl->addWidget(edEk, 2);
    nl->addWidget(richBar);
    PageControl->addTab(tsNotlar, QStringLiteral("&Diğer Bilgiler"));
    PageControl->setCurrentIndex(0);

    btnDegistir = addButton("btnDegistir", QStringLiteral("Değiştir"), [this] { btnDegistirClick(); });
    btnSakla = addButton("btnSakla", QStringLiteral("Sakla"), [this] { btnSaklaClick(); });
    btnIptal = addButton("btnIptal", QStringLiteral("İptal"), [this] { btnIptalClick(); });
    btnOnayla = addButton("btnOnayla", QStringLiteral("Onayla"), [this] { btnOnaylaClick(); });
    btnReddet = addButton("btnReddet", QStringLiteral("Reddet"), [this] { btnReddetClick(); });
    btnEMail = addButton("btnEMail", QStringLiteral("E-Mail"), [this] { btnEMailClick(); });
    btnYazdir = addButton("btnYazdir", QStringLiteral("Yazdır"), [this] { btnYazdirClick(); });
    // Has to be the last button made here: updateState takes an existing btnKapat as the sign that
    // the other widgets are there as well.
    btnKapat = addCloseButton();
    setCloseRule([this] { return closeRule(); });

    for (Dataset *d : {QTekD, QPrim}) d->setParam(QStringLiteral("TEK_ID"), id);
    openOffer(id);
}

TFormSatisTeklif::~TFormSatisTeklif() = default;

// The number of the loaded offer, or 0 when the header query found no row.
int TFormSatisTeklif::offerId() const
{
    return QTekM->hasCurrentRow() ? QTekM->value(QStringLiteral("TEK_ID")).toInt() : 0;
}

bool TFormSatisTeklif::isEditing() const { return QTekM->isEditing(); }

// Loads or reloads the whole offer, at the end of the constructor and after each save. The header
// comes first, since the models and the personnel are fetched with its circular and dealer. An
// unknown number leaves the form without a row: the models are asked for with -1, and updateState
// disables editing and printing.
void TFormSatisTeklif::openOffer(int id)
{
    QTekM->close();
    QTekM->setParam(QStringLiteral("TEK_ID"), id);
    QTekM->open();
    QModels->close();
    QModels->setParam(QStringLiteral("SIR_ID"), QTekM->hasCurrentRow() ? QTekM->value(QStringLiteral("TEK_SIR_ID")) : QVariant(-1));
    QModels->open();
    QPersonel->close();
    QPersonel->setParam(QStringLiteral("BAYI"), QTekM->hasCurrentRow() ? QTekM->value(QStringLiteral("TEK_BAYI")).toString() : QString());
    QPersonel->open();
    for (Dataset *d : {QTekD, QPrim}) {
        d->close();
        d->setParam(QStringLiteral("TEK_ID"), id);
        d->open();
    }
    // The amounts computed in beforePost are read-only, so nobody types a value that the next post
    // would replace. What stays open are the inputs: model, price, quantity, revised rate,
    // contribution, answer and the check marks.
    DefineFields(QTekD, {{.name = "TEK_NO", .hidden = true},
                         {.name = "SIRA_NO", .caption = "Sıra", .width = 4, .readOnly = true},
                         {.name = "ARAC_TIP", .caption = "Org.", .width = 6, .valueList = "cxFiloAracTip", .readOnly = true},
                         {.name = "MODEL_KOD", .caption = "Model", .width = 24},
                         {.name = "MARKA", .caption = "Marka", .width = 10, .readOnly = true},
                         {.name = "MODEL_ADI", .caption = "Model Adı", .width = 20, .readOnly = true},
                         {.name = "MODEL_YIL", .caption = "Model Yılı", .width = 6, .readOnly = true},
                         {.name = "MODEL_FYT", .caption = "Perankende Fiyat", .width = 12, .format = "#,##0.00"},
                         {.name = "EKIPMAN", .caption = "Ekipman", .width = 20, .readOnly = true},
                         {.name = "EKIPMAN_FYT", .caption = "Ekipman Fiyat", .width = 10, .format = "#,##0.00", .readOnly = true},
                         {.name = "BIRIM_FYT", .caption = "Birim Fiyat", .width = 12, .format = "#,##0.00", .readOnly = true},
                         {.name = "MIKTAR", .caption = "Miktar", .width = 6},
                         {.name = "TOPLAM_TUT", .caption = "Toplam Tutar", .width = 12, .format = "#,##0.00", .readOnly = true},
                         {.name = "ISK_ORAN", .caption = "Norva İsk%", .width = 7, .format = "#,##0.00", .readOnly = true},
                         {.name = "ISK_ORANKABUL", .caption = "Revize Norva %", .width = 7, .format = "#,##0.00"},
                         {.name = "ISK_ORANREEL", .hidden = true},
                         {.name = "ISK_TUTAR", .caption = "Norva İsk Tut", .width = 10, .format = "#,##0.00", .readOnly = true},
                         {.name = "KATKI_TUTAR", .caption = "Kamp. Katkı Tut", .width = 10, .format = "#,##0.00"},
                         {.name = "TOPLAM_ARA", .caption = "Ara Toplam", .width = 12, .format = "#,##0.00", .readOnly = true},
                         {.name = "ISKB_ORAN", .caption = "Bayi Katkı%", .width = 7, .format = "#,##0.00", .readOnly = true},
                         {.name = "ISKB_TUTAR", .caption = "Bayi Katkı Tut", .width = 10, .format = "#,##0.00", .readOnly = true},
                         {.name = "TOPLAM_NET", .caption = "Anahtar Tes.Fiyat", .width = 12, .format = "#,##0.00", .readOnly = true},
                         {.name = "OTV_ORAN", .caption = "ÖTV%", .width = 5, .format = "#,##0.00", .readOnly = true},
                         {.name = "OTV_TUTAR", .caption = "ÖTV Tutar", .width = 10, .format = "#,##0.00", .readOnly = true},
                         {.name = "KDV_ORAN", .caption = "KDV%", .width = 5, .format = "#,##0.00", .readOnly = true},
                         {.name = "KDV_TUTAR", .caption = "KDV Tutar", .width = 10, .format = "#,##0.00", .readOnly = true},
                         {.name = "MAL_BEDELI", .caption = "Mal Bedeli", .width = 12, .format = "#,##0.00", .readOnly = true},
                         {.name = "ACIKLAMA", .caption = "Açıklama-Araç Parkı", .width = 24, .readOnly = true},
                         {.name = "CEVAP", .caption = "Cevap", .width = 24, .maxLength = 255},
                         {.name = "CHK_K01", .caption = "Katkı", .width = 5},
                         {.name = "CHK_P01", .caption = "Hedef", .width = 5},
                         {.name = "CHK_P02", .caption = "SeneSonu", .width = 5},
                         {.name = "CHK_P03", .caption = "PPGeliştirme", .width = 5},
                         {.name = "CHK_P04", .caption = "Satıcı", .width = 5},
                         {.name = "CHK_P05", .caption = "Teslimat", .width = 5},
                         {.name = "CHK_P06", .caption = "Satış", .width = 5},
                         {.name = "CHK_P07", .caption = "İlkTemas", .width = 5},
                         {.name = "CHK_P08", .caption = "StşDestek", .width = 5},
                         {.name = "CHK_P09", .hidden = true},
                         {.name = "KATKI_GEC_TRH", .hidden = true}});
    // Columns that SELECT D.* may bring along. They are looked up first, so a column absent from
    // the table is passed over.
    for (const char *f : {"ISKB_ORANKABUL", "ISKB_TUTARKABUL", "ISK_TUTARKABUL", "KATKI_TUTARKABUL", "TOPLAM_NETKABUL",
                          "KDV_TUTARKABUL", "OTV_TUTARKABUL", "ATM_TUTAR"})
        if (Field *x = QTekD->findField(QLatin1String(f))) x->setVisible(false);
    DefineFields(QPrim, {{.name = "TEK_NO", .hidden = true},
                         {.name = "TEK_SIRA", .caption = "Sıra", .width = 5},
                         {.name = "ARAC_NO", .caption = "Araç No", .width = 5},
                         {.name = "MODEL_KOD", .caption = "Model", .width = 12, .maxLength = 30},
                         {.name = "SASE_NO", .caption = "Şase No", .width = 18, .maxLength = 30},
                         {.name = "OTPA", .caption = "OTPA", .width = 12, .maxLength = 15},
                         {.name = "PRIM_ID", .caption = "Prim Türü", .width = 16, .valueList = "cxFiloPrimTur"},
                         {.name = "TUTAR", .caption = "Tutar", .width = 10, .format = "#,##0.00"},
                         {.name = "BAYI_KOD", .caption = "Hakeden Bayi", .width = 24, .valueList = "cxFiloTekBayi"},
                         {.name = "FAT_TARIH", .caption = "Fatura Tarihi", .width = 10, .format = "dd.MM.yyyy"},
                         {.name = "FAT_NO", .caption = "Fatura No", .width = 12, .maxLength = 25}});
    if (gridArac) {
        ApplyFieldCaptions(gridArac, QTekD);
        ApplyFieldCaptions(gridPrim, QPrim);
        GridCells &cells = GridCells::of(gridArac);
        // A tick is stored as 1 and a cleared box as 0; btnPrimListeleClick tests the CHK_P fields
        // for exactly 1.
        for (const char *f : {"CHK_K01", "CHK_P01", "CHK_P02", "CHK_P03", "CHK_P04", "CHK_P05", "CHK_P06", "CHK_P07", "CHK_P08"})
            cells.setCheckBox(QLatin1String(f), 1, 0);
        // The model is chosen among the circular's models of the row's organisation.
        cells.setRowDropDown(QStringLiteral("MODEL_KOD"), [this](int sourceRow) {
            QVector<ValueListItem> items;
            // Read from the row whose list is opened, not from the current record, as the two can
            // differ. A row with type 1 is offered only models with ORG_TIP 1.
            const int org = QTekD->rowValue(sourceRow, QStringLiteral("ARAC_TIP")).toInt();
            for (int i = 0; i < QModels->recordCount(); ++i) {
                if (QModels->rowValue(i, QStringLiteral("ORG_TIP")).toInt() != org) continue;
                const QString code = QModels->rowValue(i, QStringLiteral("MODEL_KOD")).toString().trimmed();
                items.append({code, code + QStringLiteral(" - ") + QModels->rowValue(i, QStringLiteral("ARC_MODEL_ADI")).toString().trimmed(),
                              {}, -1, 0});
            }
            return items;
        });
        // Premium kinds and entitled dealers show by their names.
        GridCells::of(gridPrim).setValueListDropDown(QStringLiteral("PRIM_ID"), QStringLiteral("cxFiloPrimTur"));
        GridCells::of(gridPrim).setValueListDropDown(QStringLiteral("BAYI_KOD"), QStringLiteral("cxFiloTekBayi"));
        gridPrim->setFooterVisible(true);
        gridPrim->setFooterSummary(QStringLiteral("TUTAR"), SummaryKind::Sum, QStringLiteral("#,##0.00"));
    }
    updateState();
}

// Derives what is enabled and visible from the header alone, so it can be called after any change
// and in any order. It runs on state changes, after the fields on which panels depend, and after
// loading.
void TFormSatisTeklif::updateState()
{
    if (!btnKapat) return;   // while the form is being built
    const bool open = QTekM->hasCurrentRow();
    const bool editing = QTekM->isEditing();
    // -1 stands for no offer, because 0 is a real state ("Yeni").
    const int state = open ? QTekM->value(QStringLiteral("TEK_STATU")).toInt() : -1;
    const int type = open ? QTekM->value(QStringLiteral("TEK_TIP")).toInt() : 0;
    btnSakla->setEnabled(editing);
    btnIptal->setEnabled(editing);
    btnOnayla->setEnabled(editing);
    btnReddet->setEnabled(editing);
    btnDegistir->setEnabled(!editing && open);
    // Closing is blocked during an edit, in step with closeRule, which also covers other ways of
    // closing the window.
    btnKapat->setEnabled(!editing);
    btnYazdir->setEnabled(!editing && open);
    // Only these states can be approved or rejected. As decide changes the state at once, the
    // buttons disappear or stay according to the new value, before anything is saved.
    const bool decidable = state == 1 || state == 3 || state == 4;
    btnOnayla->setVisible(decidable);
    btnReddet->setVisible(decidable);
    // The representative can be changed only by the person entered as such. Codes are trimmed on
    // both sides, so padding blanks do not lock the owner out.
    cbPersonel->setEnabled(editing && open
                           && QTekM->value(QStringLiteral("TEK_INS_USER")).toString().trimmed() == CurrentUser.per_kod.trimmed());
    const int notes = PageControl->indexOf(tsNotlar);
    PageControl->setTabText(notes, type == 1 ? QStringLiteral("&Diğer Bilgiler") : QStringLiteral("&Notlar"));
    lblKonu->setVisible(type == 1);
    edKonu->setVisible(type == 1);
    lblEk->setText(type == 1 ? QStringLiteral("Ek Bilgi") : QStringLiteral("Notlar"));
    pnlKapama->setVisible(state == 2);
    const int closing = open ? QTekM->value(QStringLiteral("TEK_KAPATMA_KOD")).toInt() : 0;
    // Both panels sit inside pnlKapama, so they show only when the state is 2 and the closing
    // reason matches.
    pnlKayip->setVisible(closing == 5);
    pnlFatura->setVisible(closing == 3);
    const int pro = open ? QTekM->value(QStringLiteral("TEK_PRO_ID")).toInt() : 0;
    pnlSabitFilo->setVisible(pro == 10);
    pnlKiralama->setVisible(pro == 130 || pro == 140 || pro == 150);
    pnlOdemeDiger->setVisible(open && QTekM->value(QStringLiteral("TEK_ODEMETIP")).toInt() == 99);
    btnPrimListele->setEnabled(editing);
}

// Looks at the header's edit and at the cached rows, because a posted row is no longer being
// edited but is still unsaved. Returning false keeps the window open.
bool TFormSatisTeklif::closeRule()
{
    if (QTekM->isEditing() || AnyUnsavedChanges({QTekD, QPrim})) {
        ShowError(QStringLiteral("Değişikliği Saklamalı yada İptal Etmelisiniz!"));
        return false;
    }
    return true;
}

// Writes who edits and when. The time comes from the server, so stamps from workstations with
// different clocks stay comparable. The payment code is remembered here as the value against which
// paymentChanged compares.
void TFormSatisTeklif::stampEdit()
{
    m_stampDue = false;
    m_paymentOnEntry = QTekM->value(QStringLiteral("TEK_ODEMETIP"));
    QTekM->setValue(QStringLiteral("TEK_UPD_DATE"), ServerNow());
    QTekM->setValue(QStringLiteral("TEK_UPD_USER"), CurrentUser.per_kod.left(11));
}

// A refusal from beforeEdit, for want of the right or after a No to the question, arrives as
// SilentAbort and leaves the form as it was.
void TFormSatisTeklif::btnDegistirClick()
{
    if (!QTekM->hasCurrentRow() || QTekM->isEditing()) return;
    try {
        QTekM->edit();
    } catch (const SilentAbort &) {
    }
}

bool TFormSatisTeklif::eventFilter(QObject *watched, QEvent *event)
{
    if (gridArac && watched == gridArac->treeView() && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            // Errors are dealt with inside RunGuarded, since exceptions must not travel through
            // Qt's event handling. Returning true keeps the key from the grid itself.
            RunGuarded([this] { deleteVehicleRow(); });
            return true;
        }
    }
    return EditorWindow::eventFilter(watched, event);
}

// Finishes an open cell before asking, then deletes through the dataset, so that beforeDelete
// takes the premiums along. The remaining lines keep their numbers, which their premiums refer to.
void TFormSatisTeklif::deleteVehicleRow()
{
    if (!QTekM->isEditing() || !QTekD->hasCurrentRow()) return;
    gridArac->commitEdits();
    if (!AskYesNo(QStringLiteral("Kayıt Silinsin mi?"))) return;
    QTekD->deleteRecord();
}

// Applies a change to each vehicle row and posts it, which makes beforePost recalculate the
// amounts even if only a rate was set. The header has to be in edit, or the rows' beforeEdit
// refuses. A row that fails its post, for example over its quantity, ends the loop with the
// exception.
void TFormSatisTeklif::forEachRow(const std::function<void()> &change)
{
    gridArac->commitEdits();
    // A row being edited is posted before the loop moves the record, so what was typed is kept.
    if (QTekD->isEditing()) QTekD->post();
    m_inRows = true;
    const auto done = qScopeGuard([this] { m_inRows = false; });
    const int keep = QTekD->recNo();
    for (int r = 0; r < QTekD->recordCount(); ++r) {
        QTekD->setRecNo(r);
        QTekD->edit();
        change();
        QTekD->post();
    }
    // Returns to the row where the user was. On an empty dataset there is no such position and
    // nothing is moved.
    if (keep >= 0 && keep < QTekD->recordCount()) QTekD->setRecNo(keep);
}

// Fills a row from the circular after its model changed. Clearing the model sets the price to 0.
// Only inputs are set here; the amounts follow in beforePost.
void TFormSatisTeklif::modelChosen()
{
    const QString model = QTekD->value(QStringLiteral("MODEL_KOD")).toString().trimmed();
    if (model.isEmpty()) {
        QTekD->setValue(QStringLiteral("MODEL_FYT"), 0);
        return;
    }
    // This also places QModels on the chosen model, whose tax rates and names are read further
    // down. A code the circular does not hold changes nothing else in the row.
    if (!QModels->locate(QStringLiteral("MODEL_KOD"), model)) return;
    // Price and contribution are read from the database again: KATKI_TUT is not among the columns
    // of QModels, and the price is then the one in force at this moment.
    const PgResult p = MainConnection().exec(QStringLiteral("SELECT FIYAT_DVZ, KATKI_TUT FROM FIYATSIRKUD WHERE EKIP_TIP = '0'"
                                                            " AND DSIR_ID = :SIR AND MODEL_KOD = :MODEL"),
                                             {{QStringLiteral("SIR"), QTekM->value(QStringLiteral("TEK_SIR_ID"))},
                                              {QStringLiteral("MODEL"), model}});
    if (p.rowCount() == 0 || p.value(0, 0).isNull()) {
        // The old code goes back before the error is thrown, so the row does not keep a new model
        // next to the old model's price.
        QTekD->setValue(QStringLiteral("MODEL_KOD"), QTekD->field(QStringLiteral("MODEL_KOD")).oldValue());
        throw DbError(QStringLiteral("Sirkülerde modelin fiyatı yok: ") + model);
    }
    QTekD->setValue(QStringLiteral("MODEL_FYT"), p.value(0, 0));
    QTekD->setValue(QStringLiteral("KATKI_TUTAR"), p.value(0, 1).isNull() ? QVariant(0.0) : p.value(0, 1));
    QTekD->setValue(QStringLiteral("KDV_ORAN"), OfferVatRate(QTekM->value(QStringLiteral("TEK_ODEMETIP")),
                                                             QModels->value(QStringLiteral("KDV")).toDouble()));
    QTekD->setValue(QStringLiteral("OTV_ORAN"), QModels->value(QStringLiteral("OTV")).toDouble());
    // For display only, as these two come from the join in the SELECT and are not in the row's
    // UPDATE.
    QTekD->setValue(QStringLiteral("MARKA"), QModels->value(QStringLiteral("MARKA")));
    QTekD->setValue(QStringLiteral("MODEL_ADI"), QModels->value(QStringLiteral("ARC_MODEL_ADI")));
}

// Brings the VAT rate of the rows in line with a new payment code. If the code equals the one last
// handled, the rows are left alone. After an actual change the remembered code moves on, so going
// from 1 to 2 and back to 1 works twice.
void TFormSatisTeklif::paymentChanged()
{
    const QVariant now = QTekM->value(QStringLiteral("TEK_ODEMETIP"));
    updateState();
    if (now == m_paymentOnEntry) return;
    m_paymentOnEntry = now;
    // Every row's VAT by the one rule, with the model's own rate for the other codes.
    forEachRow([this, now] {
        // The model's rate is read anew because the row may hold a rate forced by the payment
        // code. After code 2 a row shows 1 %, and changing to code 45 has to bring back the
        // model's 20 % rather than keep the 1.
        const double modelRate = MainConnection()
                                     .exec(QStringLiteral("SELECT KDV FROM MODEL WHERE ARC_MODEL_KODU = :M"),
                                           {{QStringLiteral("M"), QTekD->value(QStringLiteral("MODEL_KOD")).toString().trimmed()}})
                                     .value(0, 0)
                                     .toDouble();
        QTekD->setValue(QStringLiteral("KDV_ORAN"), OfferVatRate(now, modelRate));
    });
}

// The discount depends on circular and procedure together, so a new circular reloads the models on
// offer and then runs the procedure step as well.
void TFormSatisTeklif::circularChanged()
{
    QModels->close();
    QModels->setParam(QStringLiteral("SIR_ID"), QTekM->value(QStringLiteral("TEK_SIR_ID")));
    QModels->open();
    procedureStep();
}

// Looks up the discount for the pair of circular and procedure, stores it in the header and
// spreads it over the rows. No entry for the pair, or an empty one, counts as 0 %, which also
// removes the discount of the former procedure.
void TFormSatisTeklif::procedureStep()
{
    updateState();
    const QVariant isk = SelectValue(QStringLiteral("SELECT PRO_ISK FROM FIYATSIRKUP WHERE PSIR_ID = :SIR AND PRO_ID = :PRO"),
                                     {{QStringLiteral("SIR"), QTekM->value(QStringLiteral("TEK_SIR_ID"))},
                                      {QStringLiteral("PRO"), QTekM->value(QStringLiteral("TEK_PRO_ID"))}},
                                     0.0);
    QTekM->setValue(QStringLiteral("TEK_PRO_ISK"), isk.isNull() ? 0.0 : isk.toDouble());
    updateiskonto();
    const int pro = QTekM->value(QStringLiteral("TEK_PRO_ID")).toInt();
    // True for 70, 80, 90, 100, 110 and 120, the same codes for which CumulativeSalesStart gives a
    // date; 85 fails the remainder test.
    if (pro >= 70 && pro <= 120 && pro % 10 == 0) getkumulatifsatis();
}

// Replaces the normal rate in the rows. A revised rate above zero is not touched and still decides
// the amounts.
void TFormSatisTeklif::updateiskonto()
{
    const double isk = QTekM->value(QStringLiteral("TEK_PRO_ISK")).toDouble();
    forEachRow([this, isk] { QTekD->setValue(QStringLiteral("ISK_ORAN"), isk); });
}

// Counts the customer's earlier sales and stores the count with its starting date. Without a tax
// number there is nothing to count by, so a former count is cleared and the user is warned. The
// period depends on the creation date, so editing the offer in a later year does not shift it.
void TFormSatisTeklif::getkumulatifsatis()
{
    const QString vno = QTekM->value(QStringLiteral("TEK_MUS_VNO")).toString().trimmed();
    if (vno.isEmpty()) {
        QTekM->setValue(QStringLiteral("TEK_KUMUL_ADET"), QVariant());
        ShowWarning(QStringLiteral("Lütfen vergi nosunu giriniz!"));
        return;
    }
    const QDate from = CumulativeSalesStart(QTekM->value(QStringLiteral("TEK_PRO_ID")).toInt(),
                                            QTekM->value(QStringLiteral("TEK_INS_DATE")).toDate());
    if (!from.isValid()) return;
    QTekM->setValue(QStringLiteral("TEK_KUMUL_TRH"), QDateTime(from, QTime(0, 0)));
    QTekM->setValue(QStringLiteral("TEK_KUMUL_ADET"), CumulativeSalesCount(vno, from));
}

// Copies a picked customer into the offer. The header goes into edit only after a customer was
// picked and found, so giving up the choice does not start an edit. If the edit is refused,
// nothing is copied.
void TFormSatisTeklif::btnMusSecClick()
{
    if (!QTekM->hasCurrentRow()) return;
    const int id = PickFleetCustomer(1);
    if (id < 1) return;
    const PgResult m = MainConnection().exec(QStringLiteral("SELECT MUS_ID, MUS_ADI1, MUS_ADI2, MUS_ADRES1, MUS_SEMT1, MUS_IL1, MUS_TEL1,"
                                                            " MUS_TEL2, MUS_TEL3, MUS_TEL4, MUS_EMAIL, MUS_VNO FROM MUSTERI WHERE MUS_ID = :ID"),
                                             {{QStringLiteral("ID"), id}});
    if (m.rowCount() == 0) {
        ShowWarning(QStringLiteral("Müşteri bulunamadı!"));
        return;
    }
    if (!QTekM->isEditing()) {
        try {
            QTekM->edit();
        } catch (const SilentAbort &) {
            return;
        }
    }
    // The order has to match the columns of the SELECT above, as value i goes into field i. A
    // column added on one side needs its partner and the loop's limit of 12.
    const char *to[] = {"TEK_MUS_ID", "TEK_MUS_AD1", "TEK_MUS_AD2", "TEK_MUS_ADRES1", "TEK_MUS_SEMT", "TEK_MUS_IL",
                        "TEK_MUS_TEL1", "TEK_MUS_TEL2", "TEK_MUS_TEL3", "TEK_MUS_TEL4", "TEK_MUS_EMAIL", "TEK_MUS_VNO"};
    for (int i = 0; i < 12; ++i) {
        QVariant v = m.value(0, i);
        // The customer register may hold longer texts than the offer's fields. A text is cut to
        // the field's length, for example 11 characters for the tax number, or to 1000 if the
        // field has no limit. Other types, such as the customer number, pass unchanged.
        if (v.typeId() == QMetaType::QString) v = v.toString().left(QTekM->field(QLatin1String(to[i])).maxLength() > 0
                                                                          ? QTekM->field(QLatin1String(to[i])).maxLength()
                                                                          : 1000);
        QTekM->setValue(QLatin1String(to[i]), v);
    }
}

void TFormSatisTeklif::btnMusDetayClick()
{
    const int id = QTekM->hasCurrentRow() ? QTekM->value(QStringLiteral("TEK_MUS_ID")).toInt() : 0;
    if (id > 0) ShowFleetCustomer(id, 0);
}

// Searches by tax number rather than by customer number, so offers whose customer was typed in
// without being picked are found too. Without a tax number there is nothing to search for.
void TFormSatisTeklif::btnDigerTeklifClick()
{
    if (!QTekM->hasCurrentRow()) return;
    const QString vno = QTekM->value(QStringLiteral("TEK_MUS_VNO")).toString().trimmed();
    if (vno.isEmpty()) {
        ShowWarning(QStringLiteral("Müşteri Vergi/V.Kimlik No Mevcut Değil!"));
        return;
    }
    ShowSalesOfferQuery(vno, QTekM->value(QStringLiteral("TEK_MUS_AD1")).toString());
}

// Creates the missing premiums: one for each ticked kind and each vehicle of a row. A quantity of
// 2 with CHK_P01 and CHK_P03 ticked gives four. Running it again adds none, as existing ones are
// skipped. The return value is the number added, and they stay in the cache until saved.
int TFormSatisTeklif::btnPrimListeleClick()
{
    if (!QTekM->isEditing()) return 0;
    // Open edits in both grids are posted first, because the loops read stored row values and
    // search the existing premiums; a quantity or tick still in an editor would be missed.
    gridArac->commitEdits();
    gridPrim->commitEdits();
    if (QTekD->isEditing()) QTekD->post();
    if (QPrim->isEditing()) QPrim->post();
    const QString dealer = QTekM->value(QStringLiteral("TEK_BAYI")).toString();
    const QVariant circular = QTekM->value(QStringLiteral("TEK_SIR_ID"));
    int added = 0;
    for (int r = 0; r < QTekD->recordCount(); ++r) {
        const int line = QTekD->rowValue(r, QStringLiteral("SIRA_NO")).toInt();
        const int qty = QTekD->rowValue(r, QStringLiteral("MIKTAR")).toInt();
        const QVariant model = QTekD->rowValue(r, QStringLiteral("MODEL_KOD"));
        for (int vehicle = 1; vehicle <= qty; ++vehicle)
            for (int k = 1; k <= 9; ++k) {
                // The number is padded to two digits, so k = 3 reads CHK_P03. The same k is the
                // premium kind stored in PRIM_ID.
                if (QTekD->rowValue(r, QStringLiteral("CHK_P%1").arg(k, 2, 10, QChar(u'0'))).toInt() != 1) continue;
                // Keeps an existing premium as it is, along with an amount, chassis or invoice
                // number the user entered. It also avoids a second row with the same key.
                if (QPrim->locate(QStringLiteral("TEK_SIRA;ARAC_NO;PRIM_ID"), QVariantList{line, vehicle, k})) continue;
                // The amount belongs to the circular and the kind, not to the model. If the
                // circular has none, the premium is still added with 0.
                const QVariant amount = SelectValue(QStringLiteral("SELECT PRIM_TUTAR FROM FIYATSIRKUPRIM WHERE PSIR_ID = :SIR AND PRIM_ID = :K"),
                                                    {{QStringLiteral("SIR"), circular}, {QStringLiteral("K"), k}}, 0.0);
                // append runs onNewRecord, which supplies the offer number that belongs to the
                // key.
                QPrim->append();
                QPrim->setValue(QStringLiteral("TEK_SIRA"), line);
                QPrim->setValue(QStringLiteral("ARAC_NO"), vehicle);
                QPrim->setValue(QStringLiteral("PRIM_ID"), k);
                QPrim->setValue(QStringLiteral("MODEL_KOD"), model);
                QPrim->setValue(QStringLiteral("BAYI_KOD"), dealer);
                QPrim->setValue(QStringLiteral("TUTAR"), amount.isNull() ? 0.0 : amount.toDouble());
                QPrim->post();
                ++added;
            }
    }
    return added;
}



// Checks and saves the offer, returning true only if everything was stored. Failed checks leave
// the edit open for correction, and nothing has been written by then.
bool TFormSatisTeklif::btnSaklaClick()
{
    if (!QTekM->isEditing()) return false;
    // These calls come before the checks, so that input still sitting in a grid cell or header
    // editor is part of what is checked and saved.
    gridArac->commitEdits();
    gridPrim->commitEdits();
    QTekM->writePendingEdits();
    OfferCheckInput in;
    const auto v = [this](const char *f) { return QTekM->value(QLatin1String(f)); };
    in.state = v("TEK_STATU").toInt();
    in.type = v("TEK_TIP").toInt();
    in.closing = v("TEK_KAPATMA_KOD").toInt();
    in.lost1 = v("TEK_KAYIP_KOD").toInt();
    in.lost2 = v("TEK_KAYIP_KOD2").toInt();
    in.proforma = v("TEK_PROFORMA").toInt();
    in.procedure = v("TEK_PRO_ID").toInt();
    in.noFixedFleet = v("TEK_SABIT_YOK").toInt();
    in.validUntil = v("TEK_GECER_TRH").toDateTime();
    in.lostSaleDate = v("TEK_KAYIP_SATTRH").toDateTime();
    in.invoiceDate = v("TEK_FATURA_TRH").toDateTime();
    in.lostToBrand = v("TEK_KAYIP_MARKA").toString();
    in.fixedFleet = v("TEK_SABIT_FILO").toString();
    in.rentalCustomer = v("TEK_KIRALAYAN_FIRMA").toString();
    in.paymentCode = v("TEK_ODEMETIP");
    // Every row that the save keeps: the one being edited as typed, the others as cached.
    for (int r = 0; r < QTekD->recordCount(); ++r)
        in.rowModels << (QTekD->isEditing() && r == QTekD->recNo() ? QTekD->value(QStringLiteral("MODEL_KOD")).toString()
                                                                   : QTekD->rowValue(r, QStringLiteral("MODEL_KOD")).toString());
    const QStringList problems = OfferSaveProblems(in);
    if (!problems.isEmpty()) {
        ShowError(problems.join(u'\n'));
        return false;
    }
    // Taken before the save, since openOffer needs it afterwards and closes the header first.
    const int id = offerId();
    // Vehicle rows, then premiums, then the header, in one transaction.
    const bool saved = SaveCachedDatasets(MainConnection(), {QTekD, QPrim}, [this] {
        try {
            QTekM->post();
        } catch (const DbError &e) {
            // Only an error that carries no SQL state and begins with this text is replaced by the
            // clearer message. Errors reported by the database server keep their own wording.
            if (e.sqlState().isEmpty() && e.message().startsWith(QStringLiteral("Güncelleme hatası"))) throw DbError(kStaleOfferHeader);
            throw;
        }
    });
    if (!saved) {
        // The header went back to edit with what was typed when its post failed.
        if (!QTekM->isEditing()) QTekM->edit();
        return false;
    }
    // Reads the offer back, so the stamp just written becomes the old value for the next edit.
    // Without this, the user's own earlier save could look like someone else's.
    openOffer(id);
    return true;
}

void TFormSatisTeklif::btnIptalClick()
{
    if (!QTekM->isEditing()) return;
    if (Ui().ask(MsgKind::Confirmation, QStringLiteral("İptal etmek istediğinizden emin misiniz?"), BtnYesNoCancel) != Answer::Yes)
        return;
    // A row still being edited is cancelled first, as its changes are not in the cache yet;
    // cancelUpdates then drops the posted changes and deletions. The header comes last, since the
    // rows depend on its edit.
    for (Dataset *d : {QTekD, QPrim}) {
        if (d->isEditing()) d->cancel();
        d->cancelUpdates();
    }
    QTekM->cancel();
    updateState();
    if (!QTekM->hasCurrentRow()) close();
}

// Enters a decision in the header without saving it: "Sakla" stores it and "İptal" drops it. The
// user's personnel code is tested before the first field is set, because TEK_STATU_USER takes a
// number and a decision without its person must not be left half entered.
void TFormSatisTeklif::decide(int state)
{
    if (!QTekM->isEditing()) return;
    int person = 0;
    if (!UserPersonnelSmallNumber(person)) {
        ShowError(QStringLiteral("Personel kodunuz (%1) sayı değil; karar verilemez.").arg(CurrentUser.per_kod.trimmed()));
        return;
    }
    QTekM->setValue(QStringLiteral("TEK_STATU"), state);
    QTekM->setValue(QStringLiteral("TEK_STATU_DATE"), ServerNow());
    QTekM->setValue(QStringLiteral("TEK_STATU_USER"), person);
    updateState();
}

// Hands the finished link to the desktop, where the user adds the recipient. Without a loaded
// offer the customer's name is empty and the mail still opens.
void TFormSatisTeklif::btnEMailClick()
{
    const QString name = QTekM->hasCurrentRow() ? QTekM->value(QStringLiteral("TEK_MUS_AD1")).toString().trimmed() : QString();
    Ui().openUrl(OfferNoticeMailto(name));
}

// Printing is refused during an edit because the document is built from the offer's number alone,
// so unsaved input could not appear in it. Types outside 1 to 3 have no printout.
void TFormSatisTeklif::btnYazdirClick()
{
    if (QTekM->isEditing() || !QTekM->hasCurrentRow()) return;
    const int type = QTekM->value(QStringLiteral("TEK_TIP")).toInt();
    if (type < 1 || type > 3) return;
    PreviewDocument(printDocument(), this);
}

PrintDocument TFormSatisTeklif::printDocument() const { return FleetOfferPrint(offerId()); }

// Opens an offer in its own window if the user may read offers; the right to change them is tested
// later, when an edit begins. The result is 0 in both cases, so a caller cannot tell from it
// whether a window appeared. The second argument is ignored.
int ShowSalesOffer(int offerId, int)
{
    if (!Rights::CanRead(CurrentUser.diger14)) return 0;
    auto *f = new TFormSatisTeklif(offerId);
    BringToFront(f);
    return 0;
}
