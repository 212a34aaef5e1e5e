/*
 * Decides which campaign rows are supported, turns them into statement lines and recalculates
 * saved lines for control. A listing row is read through a getter, AcceptCampaignListing fills its
 * acceptance fields, and from there it is either written back through a setter or passed to
 * CampaignTransferLines. For bus statements the acceptance and the control both keep a running
 * issue count per part code, held in a local hash for one call, so the order of the rows decides
 * which of them still fit the purchases. Acceptance and transfer use separate tests, so a row can
 * be transferred without having been accepted.
 */
#include "claims/campaign_acceptance.h"

#include <QHash>
#include <QStringList>

#include <cmath>

namespace {

// H, B and K are compared with a row's ALT_TIP, H and B also with the statement kind; Y is
// compared with PAY and P with a line's type.
const QString kCampaignGroupH = QStringLiteral("H"), kCampaignGroupB = QStringLiteral("B"), kCampaignGroupK = QStringLiteral("K"), kCampaignOil = QStringLiteral("Y"),
              kCampaignPart = QStringLiteral("P");

double caNumber(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }
// Trimming here lets later code compare codes and build hash keys without caring about padding.
QString caText(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A field holding a number as text or number; an empty value and 0 both mean "none".
QString caKeyText(const QVariant &v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // Fixed format with no decimals keeps long numbers readable as keys: 1234567 gives
        // "1234567", where the default format would give "1.23457e+06".
        return d == 0 ? QString() : QString::number(d, 'f', 0);
    }
    const QString s = v.toString().trimmed();
    return s == QLatin1String("0") ? QString() : s;
}

// Purchases and the running issue count of one part code.
struct CampaignPartState {
    // One state serves all checked rows of a code. purchases and special stay as the first row set
    // them; only issued moves.
    double purchases = 0, special = 0, issued = 0;
};

// Discount condition of the work-order acceptance.
bool campaignDiscountQualifies(const CampaignListingRow &r)
{
    // The 0.1 tolerance absorbs small rounding differences in percentages: with ISK_ORAN 10, an
    // ISK_MUS of 10.05 passes and 10.2 does not.
    if (r.ISK_MUS <= r.ISK_ORAN + 0.1) return true;
    if (r.ISK_MUS == 100 && r.ISK_ORAN == 0) return true;
    // Without an invoice there is no invoice discount to compare, so group K falls back on the
    // work order's own discount. With ISK_MUS 15, ISK_ORAN 0 and IE_ISK 15 the first test fails
    // (15 > 0.1) and this one passes.
    return r.ALT_TIP == kCampaignGroupK && r.SATIS_NO.isEmpty() && r.ISK_MUS <= r.IE_ISK + 0.1;
}

void acceptCampaignRowAtRate(CampaignListingRow &r)
{
    r.accepted = true;
    r.MER_KBL = r.MER_FAT;
    // Labour has no accepted count; its support is calculated from MIKTAR in CampaignLineSupport.
    r.MER_KBL_ADET = r.isPart() ? r.MIKTAR : 0;
}

}   // namespace

const QList<QPair<QString, QString>> &CampaignListingCaptions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QList<QPair<QString, QString>> captions{
        {QStringLiteral("SERVIS_KOD"), QStringLiteral("Bayi Kod")},
        {QStringLiteral("ISEMRI_NO"), QStringLiteral("İş Emri No")},
        {QStringLiteral("ARAC_GIRIS_TRH"), QStringLiteral("Araç Giriş Trh")},
        {QStringLiteral("ARAC_TIP"), QStringLiteral("Araç Model")},
        {QStringLiteral("PARCA_ISCILIK"), QStringLiteral("P/I")},
        {QStringLiteral("SIRANO"), QStringLiteral("SıraNo")},
        {QStringLiteral("STOK_KOD_NO"), QStringLiteral("Kodu")},
        {QStringLiteral("STOK_ADI"), QStringLiteral("Adı")},
        {QStringLiteral("MIKTAR"), QStringLiteral("Miktar")},
        {QStringLiteral("BIRIM_FIYAT"), QStringLiteral("Fiyat")},
        {QStringLiteral("IE_ISK"), QStringLiteral("İE.İsk")},
        {QStringLiteral("ISK_ORAN"), QStringLiteral("Müş.İsk.")},
        {QStringLiteral("GARANTI_TIPI"), QStringLiteral("GrnTip")},
        {QStringLiteral("ISK_MUS"), QStringLiteral("Kamp.Müş.İsk.")},
        {QStringLiteral("MER_FAT"), QStringLiteral("Mer.Fat.Oran")},
        {QStringLiteral("KAMPNO"), QStringLiteral("Kamp.No")},
        {QStringLiteral("ORG_TIP"), QStringLiteral("YP.Org.")},
        {QStringLiteral("ALIS_ADET"), QStringLiteral("Alış Adet")},
        {QStringLiteral("SERVIS_ADET"), QStringLiteral("Servis Çıkış Adet")},
        {QStringLiteral("OZEL_ALIS_ADET"), QStringLiteral("Özel Alış Adet")},
        {QStringLiteral("MER_KBL"), QStringLiteral("Kabul Oran")},
        {QStringLiteral("MER_KBL_ADET"), QStringLiteral("Kabul Adet")},
        {QStringLiteral("DOC_VAR"), QStringLiteral("Döküman Var")},
        {QStringLiteral("FIRMA_ADI"), QStringLiteral("Müşteri Adı")},
        {QStringLiteral("UA_VAR"), QStringLiteral("Ürün Ağacında Var")},
        {QStringLiteral("SAT_FYT"), QStringLiteral("PSF")},
        {QStringLiteral("ALIS_FYT"), QStringLiteral("BAF")},
    };
    return captions;
}

CampaignListingRow ReadCampaignListingRow(const std::function<QVariant(const QString &)> &value)
{
    const auto n = [&](const char *f) { return caNumber(value(QLatin1String(f))); };
    const auto t = [&](const char *f) { return caText(value(QLatin1String(f))); };
    CampaignListingRow r;
    r.SERVIS_KOD = t("SERVIS_KOD");
    r.ISEMRI_NO = t("ISEMRI_NO");
    // Read directly, since neither helper handles dates; a null gives an invalid QDateTime.
    r.ARAC_GIRIS_TRH = value(QStringLiteral("ARAC_GIRIS_TRH")).toDateTime();
    r.IE_TIP = t("IE_TIP");
    r.ARAC_TIP = t("ARAC_TIP");
    r.KM = n("KM");
    r.PARCA_ISCILIK = t("PARCA_ISCILIK");
    r.SIRANO = int(n("SIRANO"));
    r.YP = int(n("YP"));
    r.STOK_KOD_NO = t("STOK_KOD_NO");
    r.STOK_ADI = t("STOK_ADI");
    r.MIKTAR = n("MIKTAR");
    r.BIRIM_FIYAT = n("BIRIM_FIYAT");
    r.KDV = n("KDV");
    r.IE_ISK = n("IE_ISK");
    // Goes through caKeyText so that a stored 0 reads as no invoice; campaignDiscountQualifies
    // relies on isEmpty() for this.
    r.SATIS_NO = caKeyText(value(QStringLiteral("SATIS_NO")));
    r.ISK_ORAN = n("ISK_ORAN");
    r.GARANTI_TIPI = t("GARANTI_TIPI");
    r.PAKETTIP = t("PAKETTIP");
    r.PAKETNO = n("PAKETNO");
    r.FATURANO = t("FATURANO");
    r.CLAIMNO = n("CLAIMNO");
    r.ISK_MUS = n("ISK_MUS");
    r.MER_FAT = n("MER_FAT");
    r.KAMPNO = n("KAMPNO");
    r.ORG_TIP = int(n("ORG_TIP"));
    r.ALIS_ADET = n("ALIS_ADET");
    r.SERVIS_ADET = n("SERVIS_ADET");
    // Kept apart because acceptance overwrites SERVIS_ADET with the running count. The getter must
    // therefore deliver the listing's original value: WriteCampaignAcceptance puts the running
    // count into the same column.
    r.issuesBefore = r.SERVIS_ADET;
    r.OZEL_ALIS_ADET = n("OZEL_ALIS_ADET");
    const QVariant kbl = value(QStringLiteral("MER_KBL"));
    // Acceptance is recognised by the value being present, not by its size, so a stored rate of 0
    // still counts as accepted.
    r.accepted = !kbl.isNull();
    r.MER_KBL = caNumber(kbl);
    r.MER_KBL_ADET = n("MER_KBL_ADET");
    r.DOC_VAR = int(n("DOC_VAR"));
    r.SASE_NO = t("SASE_NO");
    r.ALT_TIP = t("ALT_TIP");
    r.PAY = t("PAY");
    r.FIRMA_ADI = t("FIRMA_ADI");
    r.UA_VAR = t("UA_VAR");
    r.FAT_NO = t("FAT_NO");
    r.SAT_FYT = n("SAT_FYT");
    r.ALIS_FYT = n("ALIS_FYT");
    return r;
}

void WriteCampaignAcceptance(const CampaignListingRow &row, const std::function<void(const QString &, const QVariant &)> &set)
{
    // A null that still has the type double. It keeps "not accepted" distinct from "accepted at
    // rate 0", which is written as 0.
    const QVariant none(QMetaType(QMetaType::Double));
    set(QStringLiteral("MER_KBL"), row.accepted ? QVariant(row.MER_KBL) : none);
    set(QStringLiteral("MER_KBL_ADET"), row.accepted && row.isPart() ? QVariant(row.MER_KBL_ADET) : none);
    set(QStringLiteral("ALIS_ADET"), row.ALIS_ADET);
    set(QStringLiteral("SERVIS_ADET"), row.SERVIS_ADET);
    set(QStringLiteral("OZEL_ALIS_ADET"), row.OZEL_ALIS_ADET);
}

QString CampaignSetLiteral(const QList<int> &campaigns)
{
    QStringList parts;
    for (int c : campaigns) parts << QString::number(c);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString CheckCampaignListing(CampaignListingKind kind, int organisation, const QString &dealer, const QDate &periodStart,
                             const QDate &periodEnd, const QList<int> &campaigns)
{
    // The first failing check decides the message, so the order of these lines is what the user
    // experiences.
    if (kind != CampaignListingKind::DamageDiscount && campaigns.isEmpty())
        return QStringLiteral("Lütfen Aktarılacak Kampanyayı Seçiniz!");
    if (organisation <= 0) return QStringLiteral("Lütfen Organizasyon Seçiniz!");
    // Only damage discount insists on a dealer; the other two kinds pass with an empty one.
    if (kind == CampaignListingKind::DamageDiscount && dealer.trimmed().isEmpty()) return QStringLiteral("Lütfen Bayi Seçiniz!");
    if (kind == CampaignListingKind::CounterSale) {
        // Counter sales are the only kind whose start date is checked here.
        if (!periodStart.isValid() || !periodEnd.isValid()) return QStringLiteral("Lütfen Başlangıç ve Bitiş Tarihini giriniz!");
    } else if (!periodEnd.isValid()) {
        return QStringLiteral("Lütfen Bitiş Tarihini giriniz!");
    }
    return {};
}

QString CheckDamageDiscountForm(const QString &formDealer, int formStatus, const QString &statementDealer,
                                double earlierStatementNo)
{
    // Both sides are trimmed, so padding alone does not count as a different dealer.
    if (formDealer.trimmed() != statementDealer.trimmed()) return QStringLiteral("Farklı bayi seçilemez !");
    if (formStatus != 60) return QStringLiteral("PAK formu onaylanmamış !");
    if (earlierStatementNo > 0)
        return QStringLiteral("Bu iş emrine daha önce destek verilmiş !.( Ektre No:") + QString::number(earlierStatementNo, 'f', 0)
               + QLatin1Char(')');
    return {};
}

void AcceptCampaignListing(QVector<CampaignListingRow> &rows, CampaignListingKind kind, bool busStatement)
{
    QHash<QString, CampaignPartState> parts;
    for (CampaignListingRow &r : rows) {
        // Old results are cleared first, so a row that is refused this time does not keep an
        // earlier acceptance.
        r.accepted = false;
        r.MER_KBL = 0;
        r.MER_KBL_ADET = 0;
        if (kind == CampaignListingKind::DamageDiscount) {
            // The threshold is 1 rather than anything above 0, so a rate of 0.5 is refused here.
            // Purchases play no part for this kind.
            if (r.MER_FAT >= 1 && r.ISK_MUS <= r.ISK_ORAN + 0.1) acceptCampaignRowAtRate(r);
            continue;
        }
        // Everything outside the purchase check is accepted at its rate, even a rate of 0: all
        // rows of other statements, and labour and group H rows of bus statements.
        if (!(busStatement && r.isPart() && r.ALT_TIP != kCampaignGroupH)) {
            acceptCampaignRowAtRate(r);
            continue;
        }
        auto it = parts.find(r.STOK_KOD_NO);
        // The first checked row of a code sets its purchases and starting count; the figures on
        // later rows of that code are not consulted. Starting from issuesBefore instead of
        // SERVIS_ADET is what makes a second run give the same result.
        if (it == parts.end()) it = parts.insert(r.STOK_KOD_NO, CampaignPartState{r.ALIS_ADET, r.OZEL_ALIS_ADET, r.issuesBefore});
        CampaignPartState &s = it.value();
        const double p = s.purchases, q = r.MIKTAR;
        const bool workOrder = kind == CampaignListingKind::WorkOrder;
        // Work orders round the rate first, so 0.4 becomes 0 and is unsupported while 0.5 becomes
        // 1. Counter sales support any rate above 0.
        const bool supported = workOrder ? std::lround(r.MER_FAT) > 0 && campaignDiscountQualifies(r) : r.MER_FAT > 0;
        if (supported) {
            const bool oilOnMaintenance = workOrder && r.ALT_TIP == kCampaignGroupK && r.PAY == kCampaignOil;
            // Example with 10 purchased, 4 issued before and rows of 4, 4 and 1: the first fits
            // (8) and is accepted in full, the second would reach 12 and gets the remaining 2, the
            // third finds nothing left and is refused. The 0.05 absorbs rounding in quantities.
            // The oil exception skips the purchase check but still adds to the count, which may
            // then exceed the purchases.
            if ((p + 0.05 >= s.issued + q && p > 0) || oilOnMaintenance) {
                r.accepted = true;
                r.MER_KBL = r.MER_FAT;
                r.MER_KBL_ADET = q;
                s.issued += q;
            } else if (p > 0 && p < s.issued + q && p - s.issued > 0.05) {
                r.accepted = true;
                r.MER_KBL = r.MER_FAT;
                // Only the part of the quantity still covered by purchases is accepted; the count
                // then stands exactly at the purchases.
                r.MER_KBL_ADET = p - s.issued;
                s.issued = p;
            }
        }
        // Written for refused rows too, so each checked row shows the figures its decision left
        // behind.
        r.ALIS_ADET = p;
        r.SERVIS_ADET = s.issued;
        r.OZEL_ALIS_ADET = s.special;
    }
}

QString CheckCampaignTransfer(const CampaignListingRow &current, const QString &statementDealer, const QString &statementKind,
                              CampaignListingKind kind)
{
    // Only the statement's code is trimmed here; the row's code was trimmed when it was read.
    if (current.SERVIS_KOD != statementDealer.trimmed()) return QStringLiteral("Sorguyu tekrar çalıştırınız!. Bayi kodu uyumsuz");
    const QString &mark = kind == CampaignListingKind::CounterSale ? kCampaignGroupB : kCampaignGroupH;
    // Compares two yes/no answers: both sides carry the mark or neither does. For work orders, a
    // group K row passes with any statement kind except H, and a group H row passes only with kind
    // H.
    if ((current.ALT_TIP == mark) != (statementKind.trimmed() == mark))
        return QStringLiteral("Sorguyu tekrar çalıştırınız!. Ekstre tipleri uyumsuz");
    return {};
}

bool QualifiesForCampaignTransfer(const CampaignListingRow &r, CampaignListingKind kind)
{
    if (!(r.MER_FAT > 0)) return false;
    if (kind == CampaignListingKind::CounterSale) return true;
    // Narrower than campaignDiscountQualifies: group K has no exception here, and a customer
    // discount of 100 also needs IE_ISK above 99. A row accepted through the group K rule can
    // therefore still be left out of the transfer.
    return r.ISK_MUS <= r.ISK_ORAN + 0.1 || (r.ISK_MUS == 100 && r.IE_ISK > 99 && r.ISK_ORAN < 1);
}

QString CampaignLineKey(const QString &workOrderOrInvoice, const QString &type, int lineNo)
{
    return workOrderOrInvoice.trimmed() + QLatin1Char('|') + type.trimmed() + QLatin1Char('|') + QString::number(lineNo);
}

QString CampaignLineKey(const CampaignListingRow &row, CampaignListingKind kind)
{
    return CampaignLineKey(kind == CampaignListingKind::CounterSale ? row.SATIS_NO : row.ISEMRI_NO, row.PARCA_ISCILIK,
                           row.SIRANO);
}

QVector<CampaignStatementLine> CampaignTransferLines(const QVector<CampaignListingRow> &rows, CampaignListingKind kind,
                                                     const QSet<QString> &existingKeys)
{
    QVector<CampaignStatementLine> out;
    // A working copy that also collects the keys added below, so a row repeated within the listing
    // is transferred once and its first occurrence wins.
    QSet<QString> keys = existingKeys;
    const bool counter = kind == CampaignListingKind::CounterSale;
    for (const CampaignListingRow &r : rows) {
        if (!QualifiesForCampaignTransfer(r, kind)) continue;
        const QString key = CampaignLineKey(r, kind);
        if (keys.contains(key)) continue;
        keys.insert(key);
        CampaignStatementLine l;
        l.ISEMRI = r.ISEMRI_NO;
        l.KAMPNO = r.KAMPNO;
        l.PAKETNO = r.PAKETNO;
        l.SATIS_NO = r.SATIS_NO;
        l.TARIH = r.ARAC_GIRIS_TRH;
        l.SIRANO = r.SIRANO;
        l.TIP = r.PARCA_ISCILIK;
        l.PI_KOD = r.STOK_KOD_NO;
        l.PI_AD = r.STOK_ADI;
        l.MIKTAR = r.MIKTAR;
        l.MUS_FYT = counter ? r.SAT_FYT : r.BIRIM_FIYAT;
        l.MUS_ISK = r.ISK_ORAN;
        l.MER_ISK = r.MER_FAT;
        l.accepted = r.accepted;
        l.MER_KBL = r.accepted ? r.MER_KBL : 0;
        // Labour and rows not accepted carry a count of 0.
        l.MER_KBL_ADET = r.accepted && r.isPart() ? r.MER_KBL_ADET : 0;
        // Support per unit, not for the whole line: a rate of 25 on a price of 80 gives 20. Both
        // factors must already be set above.
        l.MER_FYT = l.MER_KBL * l.MUS_FYT / 100;
        l.SASE_NO = r.SASE_NO;
        l.FAT_NO = r.FAT_NO;
        l.UA_VAR = r.UA_VAR;
        l.IE_TIP = r.IE_TIP;
        l.ALIS_ADET = r.ALIS_ADET;
        // The running issue count left by the acceptance is stored under a different column name.
        l.SATIS_ADET = r.SERVIS_ADET;
        l.OZEL_ALIS_ADET = r.OZEL_ALIS_ADET;
        if (counter) {
            l.counterSale = true;
            l.SAT_FYT = r.SAT_FYT;
            l.ALIS_FYT = r.ALIS_FYT;
            // Copied after the accepted values are final, so the backup holds the figures as
            // transferred.
            l.MER_KBL_BAK = l.MER_KBL;
            l.MER_KBL_ADET_BAK = l.MER_KBL_ADET;
        }
        out.push_back(l);
    }
    return out;
}

double CampaignLineSupport(const QString &type, double musFyt, double merKbl, double merKblAdet, double miktar)
{
    // At a rate of 25 and a price of 80, a part line with 2 accepted pieces gives 0.25 x 80 x 2 =
    // 40, whatever its full quantity. Any type other than P uses the full quantity.
    return merKbl / 100 * musFyt * (type.trimmed() == kCampaignPart ? merKblAdet : miktar);
}

// A discount of 10 on a price of 80 for 3 pieces leaves 0.9 x 80 x 3 = 216.
double CampaignLineCustomerAmount(double musFyt, double musIsk, double miktar) { return (100 - musIsk) / 100 * musFyt * miktar; }

// The total is rounded to whole cents before comparing, so 49.996 becomes 5000 cents and passes.
bool ReachesCampaignStatementMinimum(double total)
{
    // Cent amounts computed in floating point: 49.99 stays below, 50.00 reaches it.
    return std::round(total * 100) >= kCampaignStatementMinimum * 100;
}

CampaignControlRow ReadCampaignControlRow(const std::function<QVariant(const QString &)> &value)
{
    const auto n = [&](const char *f) { return caNumber(value(QLatin1String(f))); };
    const auto t = [&](const char *f) { return caText(value(QLatin1String(f))); };
    CampaignControlRow r;
    r.ISEMRI = t("ISEMRI");
    r.TARIH = value(QStringLiteral("TARIH")).toDateTime();
    r.SIRANO = int(n("SIRANO"));
    r.PI_KOD = t("PI_KOD");
    r.PI_AD = t("PI_AD");
    r.MIKTAR = n("MIKTAR");
    r.MUS_FYT = n("MUS_FYT");
    r.MUS_ISK = n("MUS_ISK");
    r.MER_ISK = n("MER_ISK");
    r.MER_KBL = n("MER_KBL");
    r.ALIS_ADET = n("ALIS_ADET");
    r.OZEL_ALIS_ADET = n("OZEL_ALIS_ADET");
    r.SERVIS_ADET = n("SERVIS_ADET");
    return r;
}

// Needs freshly read rows: SERVIS_ADET is both the starting count and a result, and control rows
// keep no separate copy of the original value.
void ComputeCampaignControl(QVector<CampaignControlRow> &rows, bool busStatement)
{
    QHash<QString, CampaignPartState> parts;
    for (CampaignControlRow &r : rows) {
        r.fits = false;
        r.KABUL_ORAN = 0;
        // Outside bus statements purchases are not looked at, and a MER_ISK of 0 is marked as
        // fitting too.
        if (!busStatement) {
            r.fits = true;
            r.KABUL_ORAN = r.MER_ISK;
            continue;
        }
        auto it = parts.find(r.PI_KOD);
        if (it == parts.end()) it = parts.insert(r.PI_KOD, CampaignPartState{r.ALIS_ADET, r.OZEL_ALIS_ADET, r.SERVIS_ADET});
        CampaignPartState &s = it.value();
        const double p = s.purchases, q = r.MIKTAR;
        // Unlike the acceptance there is no partial fit. With 10 purchased, 4 issued and lines of
        // 4, 4 and 1, the first fits (8), the second does not (12) and leaves the count at 8, and
        // the third fits again (9).
        if (r.MER_ISK > 0 && p + 0.05 >= s.issued + q && p > 0) {
            r.fits = true;
            r.KABUL_ORAN = r.MER_ISK;
            s.issued += q;
        }
        // Also set on lines that do not fit, which show the count unchanged.
        r.ALIS_ADET = p;
        r.SERVIS_ADET = s.issued;
    }
}
