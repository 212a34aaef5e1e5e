/*
 * Lists and counts the dealers' vehicle sales of BASATIS in one of six report types, numbered 0 to
 * 5. A TSorgu record carries the user's choice: the criteria items bind dialog controls to its
 * fields, addFilter turns those fields into SQL conditions, and BuildQuery attaches them to the
 * statement of the type. The result form runs that one query and then sets captions, column order
 * and totals; the same type number picks its dataset, model, grid and page. run() has to succeed
 * before the dialog is shown, because it opens the data the buttons work on. Two actions of type 0
 * change the database and then reread the list.
 */
#include "reports/dealer_vehicle_sales.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/runtime/user_rights.h"
#include "core/services/neighbours.h"
#include "core/services/report_rights.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/reports_services.h"
#include "reports/sales_report_support.h"
#include "workshop/workshop_services.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

// The position in the array must equal the type number: the criteria combo stores k.type, while
// the grid print takes its title by indexing with m_type.
const DealerSalesKind kDealerSalesKinds[6] = {
    {0, "Liste (Satış/Alış Karşılaştırmalı)"}, {1, "Bayi Satış Model Dağılımı"},
    {2, "Bayi Satış Ana Model Kırılımı Dağılımı"}, {3, "Bayi Satış Ana Model Aylık Kırılım"},
    {4, "Bayi Satış Personeli Dağılımı"}, {5, "Servis Filo Raporu"},
};

namespace dealer_sales {

// The dialog's record, kept for the program's life: "Şase" and "Müşteri+Filo" at first.
TSorgu g_criteria = [] {
    // -1 switches both organisation conditions off, because addFilter applies them from 0 upwards.
    TSorgu s = EmptySorgu();
    s.BayiOrg = s.AracOrg = -1;
    s.sec3 = 1;
    return s;
}();

const int kReportRight = 41;

// The joins every type reads; the customer, model, dealer and vehicle of a sale.
const QString kJoins = uR"(
  FROM BASATIS B
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = B.BAYI AND C.CARI_KOD = B.CARIKOD
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = B.MODEL_KOD
  LEFT JOIN SERVISLR S ON S.SER_KOD = B.BAYI
  LEFT JOIN ARAC AR ON AR.SASE_NO = B.SASE_NO)"_s;

// Shared by the list and the fleet statement. It ends without a comma, so the text that follows it
// has to begin with one.
const QString kContact =
    u"C.FIRMA_ADI, C.FIRMA_ADI2, C.YETKILI_ADI, C.YETKILI_SOYAD, C.TEL1, C.TEL2, C.TEL3, C.TEL4, C.ADRES_1, C.ADRES_2, "
    "C.SEMT, C.ILI, C.PK, C.EMAIL, C.URL, C.VN"_s;

// One row per sale. ALIS_TUT is a subquery limited to the newest purchase of the chassis, undated
// purchases last, so a chassis bought twice does not double its sale. TAKASLI and KREDI read the
// first and second character of EK10: "10" gives Takaslı and Kredisiz, and any other character
// gives null. The fixed 1 = 1 lets {where} be filled with conditions that start with AND, or with
// nothing.
const QString kListSql = u"SELECT B.*, "_s + kContact + uR"(, S.SER_ADI, S.SER_ADI2, M.MODEL AS ANA_MODEL, M.ARC_MODEL_ADI,
       COALESCE(B.BRUTTUT, 0) - COALESCE(B.INR_YUZD, 0) AS SATIS_NET,
       (SELECT A.BRUTTUT FROM ASATIS A WHERE A.SASE_NO = B.SASE_NO ORDER BY A.FATARIH DESC NULLS LAST LIMIT 1) AS ALIS_TUT,
       CB.CARI_GRUP, I.ISCI_ADI AS SATICI_ADI,
       (SELECT MAX(P.TEXT2) FROM PARAMLIST P WHERE P.KEY3 = '_FILO_MUSTERI' AND P.KEY1 = B.FILO_MUS_NO) AS FILO_MUS_ADI,
       AR.ARC_MODEL_TRH AS MODEL_YIL,
       CAST(CASE substr(B.EK10, 1, 1) WHEN '0' THEN 'Takassız' WHEN '1' THEN 'Takaslı' END AS varchar(10)) AS TAKASLI,
       CAST(CASE substr(B.EK10, 2, 1) WHEN '1' THEN 'Kredili' WHEN '0' THEN 'Kredisiz' END AS varchar(10)) AS KREDI)"_s
                         + kJoins + uR"(
  LEFT JOIN BAYICARIB CB ON CB.BAYI_KOD = B.BAYI AND CB.CARI_KOD = B.CARIKOD
  LEFT JOIN ISCIUSTA I ON I.SERVIS_KOD = B.BAYI AND I.ISCI_KOD = B.SATICI_KOD
 WHERE 1 = 1 {where}
 ORDER BY B.BAYI, B.FATARIH, B.MODEL_KOD, B.SATIS_NO)"_s;

// The heading column is added in three places, since PostgreSQL rejects a plain column in SELECT
// that is missing from GROUP BY. Type 1 passes heading, type 3 passes months, and type 2 passes
// neither.
QString countSql(bool heading, bool months)
{
    QString sql = u"SELECT B.BAYI, S.SER_ADI2, M.MODEL AS ANA_MODEL, "_s;
    if (heading) sql += u"M.RAPOR_TEXT1, "_s;
    // ORG_TIP goes through MAX so that it need not be grouped by and cannot split a main model
    // into several rows.
    sql += u"MAX(M.ORG_TIP) AS ORG_TIP, CAST(COUNT(*) AS integer) AS SATISADET"_s;
    if (months) {
        // These aliases are the field names that run() captions and totals, so a changed name has
        // to change there too.
        static const char *const names[] = {"OCA", "SUB", "MAR", "NIS", "MAY", "HAZ", "TEM", "AGU", "EYL", "EKI", "KAS", "ARA"};
        // Month 1 becomes the sum named OCA, month 12 the one named ARA. The year is not looked
        // at: with a date range over two years, both Januaries add up in OCA.
        for (int m = 1; m <= 12; ++m)
            sql += u", CAST(SUM(CASE WHEN EXTRACT(MONTH FROM B.FATARIH) = %1 THEN 1 ELSE 0 END) AS integer) AS %2"_s.arg(m).arg(
                QString::fromLatin1(names[m - 1]));
    }
    // The joins are outer joins, so a sale whose model or dealer is unknown is still counted, in a
    // group with null names.
    sql += kJoins + u"\n WHERE 1 = 1 {where}\n GROUP BY B.BAYI, S.SER_ADI2, M.MODEL"_s;
    if (heading) sql += u", M.RAPOR_TEXT1"_s;
    sql += u"\n ORDER BY S.SER_ADI2, M.MODEL"_s;
    if (heading) sql += u", M.RAPOR_TEXT1"_s;
    return sql;
}

// The seller's name is taken with MAX, so the rows are grouped by the code alone. Sales without a
// seller code come together in one row per dealer.
const QString kPersonSql = u"SELECT B.BAYI, S.SER_ADI2, B.SATICI_KOD, MAX(I.ISCI_ADI) AS SATICI_ADI, "
                           "CAST(COUNT(*) AS integer) AS SATISADET"_s
                           + kJoins + uR"(
  LEFT JOIN ISCIUSTA I ON I.SERVIS_KOD = B.BAYI AND I.ISCI_KOD = B.SATICI_KOD
 WHERE 1 = 1 {where}
 GROUP BY B.BAYI, S.SER_ADI2, B.SATICI_KOD
 ORDER BY B.BAYI, B.SATICI_KOD)"_s;

// The service lines are summed per chassis and tax number inside SV before they are joined; joined
// directly, every service line would repeat its sale. The statement has two places for conditions:
// {service} inside SV narrows the service figures, {where} outside narrows the sales. A sale
// without service in the period therefore stays in the list with zeros.
QString fleetSql()
{
    QStringList sums;
    // For TOP_ISC this yields SUM(CASE WHEN V.FAT_TIP = 'I' AND (TRUE) AND (V.SAT_TIP = 'I') THEN
    // COALESCE(V.GER_TUT, 0) ELSE 0 END) AS TOP_ISC; a discount column sums ISK_TUT instead.
    // SERVIS_TOPLAM has no FAT_TIP test, so it can differ from the sum of these columns.
    for (const ServiceAmountColumn &c : ServiceFleetAmountColumns())
        sums << u"SUM(CASE WHEN V.FAT_TIP = 'I' AND %1 THEN COALESCE(V.%2, 0) ELSE 0 END) AS %3"_s.arg(
            c.condition, c.discount ? u"ISK_TUT"_s : u"GER_TUT"_s, c.name);
    // W is a lateral join so that {where} can test GARANTIDE by name. The warranty end is
    // GARANTI_BIT plus the extra days: 10 March with 30 days gives 9 April, and 'X' is still set
    // on 10 April because yesterday's date is compared. The kilometres of the last work order must
    // not exceed GARANTI_KM, or 100000 when that is null; a vehicle without a work order passes
    // this test. Without GARANTI_BIT the mark stays null.
    return u"SELECT B.BAYI, B.YIL, B.SATIS_NO, B.CARIKOD, B.TIP, B.FATARIH, B.FATIRSNO, B.SASE_NO, B.MOTOR_NO, B.OTPA, "
           "B.MODEL_KOD, B.BRUTTUT, B.INR_YUZD, B.KDVTUT, B.NETTUT, B.BBS, B.TX_STATU, "
           "COALESCE(B.BRUTTUT, 0) - COALESCE(B.INR_YUZD, 0) AS SATIS_NET, "_s
           + kContact + uR"(, S.SER_ADI2, M.MODEL AS ANA_MODEL, M.ARC_MODEL_ADI, AR.ARC_MODEL_TRH AS MODEL_YIL,
       CAST(COALESCE(SV.IE_ADET, 0) AS integer) AS IE_ADET, CAST(COALESCE(SV.FAT_ADET, 0) AS integer) AS FAT_ADET,
       CAST(COALESCE(SV.GIRIS_FREKANS, 0) AS integer) AS GIRIS_FREKANS, COALESCE(SV.SERVIS_TOPLAM, 0) AS SERVIS_TOPLAM, SV.*,
       SI.SERVIS_KOD AS SON_SERVIS, SI.ARAC_GIRIS_TRH AS SON_GIRIS_TRH, SI.KM AS SON_GIRIS_KM, SI.IE_TIP AS SON_GIRIS_IE,
       SC.FIRMA_ADI AS SON_MUS_ADI, SC.VN AS SON_MUS_VN,
       CAST(CASE WHEN SI.ARAC_GIRIS_TRH IS NULL THEN NULL ELSE CURRENT_DATE - CAST(SI.ARAC_GIRIS_TRH AS date) END AS integer)
           AS GELMEDIGI_GUN,
       AR.GARANTI_BAS, W.GARANTI_BITIS, AR.GARANTI_KM, W.GARANTIDE)"_s
           + kJoins + uR"(
  LEFT JOIN (SELECT V.SASI_NO AS SV_SASI_NO, V.MUS_VNO AS SV_MUS_VNO,
                    COUNT(DISTINCT CASE WHEN V.FAT_TIP = 'I' THEN V.IENO END) AS IE_ADET,
                    COUNT(DISTINCT V.BAYI_KOD || '/' || V.SATIS_NO) AS FAT_ADET,
                    COUNT(DISTINCT V.ARAC_GIRIS_TRH) AS GIRIS_FREKANS, SUM(COALESCE(V.GER_TUT, 0)) AS SERVIS_TOPLAM, )"_s
           + sums.join(u",\n                    "_s) + uR"(
               FROM VW_SERVISCIRO V
              WHERE 1 = 1 {service}
              GROUP BY V.SASI_NO, V.MUS_VNO) SV ON SV.SV_SASI_NO = B.SASE_NO AND SV.SV_MUS_VNO = C.VN
  LEFT JOIN VW_SON_ISEMRI SI ON SI.SASI_NO = B.SASE_NO
  LEFT JOIN BAYICARI SC ON SC.BAYI_KOD = SI.SERVIS_KOD AND SC.CARI_KOD = SI.CARI_KOD
  CROSS JOIN LATERAL (
      SELECT AR.GARANTI_BIT + COALESCE(AR.EK_GARANTIGUN, 0) * interval '1 day' AS GARANTI_BITIS,
             CAST(CASE WHEN CURRENT_DATE - 1 <= AR.GARANTI_BIT + COALESCE(AR.EK_GARANTIGUN, 0) * interval '1 day'
                        AND (SI.SASI_NO IS NULL OR COALESCE(SI.KM, 0) <= COALESCE(AR.GARANTI_KM, 100000))
                       THEN 'X' END AS varchar(1)) AS GARANTIDE) W
 WHERE 1 = 1 {where}
 ORDER BY C.VN, B.FATARIH, B.MODEL_KOD, B.SATIS_NO)"_s;
}

// The same test as sale kind 1 in addFilter, written for the alias B2 of the fleet-size subquery.
// The two have to change together.
const QString kQualifying = u"(B2.BBS IS NULL OR B2.BBS IN ('K', 'F', 'M'))"_s;

// The one filter of every report type.
void addFilter(ReportQuery &q, const TSorgu &s, int type)
{
    const QString w = u"where"_s;
    // Without 'T' the conditions of the next block are left out, but reversals, customer name,
    // fleet size, tax numbers and model years further down still apply.
    const bool confirmed = s.GeriDon == u"T"_s;
    if (confirmed) {
        // The model holds one organisation value and is compared for equality, unlike the dealer's
        // below.
        if (s.AracOrg >= 0) q.add(w, u"M.ORG_TIP = %1"_s, {s.AracOrg});
        // The dealer's ORG_TIP is a set of bits. A choice of 2 finds a dealer with 3, since 3 & 2
        // is 2, but not one with 1; a null counts as no bits.
        if (s.BayiOrg >= 0) q.add(w, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {s.BayiOrg});
        q.addEquals(w, u"B.BAYI"_s, s.Bayi);
        q.addDateFrom(w, u"B.FATARIH"_s, s.trh1);
        q.addDateTo(w, u"B.FATARIH"_s, s.trh2);
        q.addEquals(w, u"M.MODEL"_s, s.Model1);
        // Sale kind 0 matches neither branch and leaves the sales of every kind in.
        if (s.sec3 == 1) q.add(w, u"(B.BBS IS NULL OR B.BBS IN ('K', 'F', 'M'))"_s);
        else if (s.sec3 == 2) q.add(w, u"B.BBS = 'B'"_s);
        // One serial number per line, looked up in OTPA or SASE_NO by the radio choice. An empty
        // text splits into a list holding one empty string, not into an empty list.
        q.addIn(w, s.sec2 == 1 ? u"B.OTPA"_s : u"B.SASE_NO"_s, s.str3.split(u'\n'));
        q.addEquals(w, u"B.FATIRSNO"_s, s.str1.trimmed());
    }
    // A filled TERSKAYIT marks a reversal; such rows come in when the check box has set sec4 to 1.
    if (s.sec4 != 1) q.add(w, u"B.TERSKAYIT IS NULL"_s);
    // Case- and accent-insensitive; a blank of the pattern matches anything.
    q.addContainsAny(w, {u"C.FIRMA_ADI"_s, u"C.FIRMA_ADI2"_s, u"COALESCE(C.YETKILI_ADI, '') || ' ' || COALESCE(C.YETKILI_SOYAD, '')"_s},
                     s.str2, true, true);
    // The count ignores the dealer, the main model and the sale kind chosen above. A customer with
    // three sales at one dealer and two at another reaches a threshold of 5, and the outer filter
    // then shows those of the sales that match it. A threshold of 0 or 1 adds no condition.
    if (s.sec5 > 1) {
        // Customers (by tax number) with at least that many sales to end customers or fleets.
        QString sub = u"C.VN IN (SELECT C2.VN FROM BASATIS B2 JOIN BAYICARI C2 ON C2.BAYI_KOD = B2.BAYI AND C2.CARI_KOD = B2.CARIKOD "
                      "LEFT JOIN MODEL M2 ON M2.ARC_MODEL_KODU = B2.MODEL_KOD WHERE COALESCE(C2.VN, '') <> '' AND "_s
                      + kQualifying + u" AND B2.TERSKAYIT IS NULL"_s;
        // Each value is appended before its placeholder is written, so the list size is its
        // number. With both dates and an organisation the threshold is %4; with none of them it is
        // %1.
        QVariantList values;
        if (confirmed && IsRealDate(s.trh1)) {
            values << s.trh1;
            sub += u" AND B2.FATARIH >= %"_s + QString::number(values.size());
        }
        if (confirmed && IsRealDate(s.trh2)) {
            // The upper bound is midnight of the following day, compared with less-than: an end
            // date of 31 March becomes < 1 April 00:00, which keeps sales with a time on the last
            // day.
            values << QDateTime(s.trh2.date().addDays(1), QTime(0, 0));
            sub += u" AND B2.FATARIH < %"_s + QString::number(values.size());
        }
        if (confirmed && s.AracOrg >= 0) {
            values << s.AracOrg;
            sub += u" AND M2.ORG_TIP = %"_s + QString::number(values.size());
        }
        // The threshold goes in last because HAVING ends the subquery; its number depends on how
        // many values came before.
        values << s.sec5;
        sub += u" GROUP BY C2.VN HAVING COUNT(*) >= %"_s + QString::number(values.size()) + u')';
        q.add(w, sub, values);
    }
    q.addIn(w, u"C.VN"_s, s.str4.split(u'\n'));
    // 0 means no limit. Once a limit is set, sales whose chassis has no ARAC row or no model year
    // drop out, because a comparison with null is not true.
    if (s.sec6 > 0) q.add(w, u"AR.ARC_MODEL_TRH >= %1"_s, {s.sec6});
    if (s.sec7 > 0) q.add(w, u"AR.ARC_MODEL_TRH <= %1"_s, {s.sec7});
    // W and the {service} place exist in the fleet statement alone, so these conditions must not
    // reach another type even when the record still holds values for them.
    if (type == 5) {
        // "Yok" takes in vehicles with an expired warranty as well as those whose warranty end is
        // unknown, because both leave GARANTIDE null.
        if (s.sec8 == 1) q.add(w, u"W.GARANTIDE = 'X'"_s);
        else if (s.sec8 == 2) q.add(w, u"W.GARANTIDE IS NULL"_s);
        q.addDateFrom(u"service"_s, u"V.ARAC_GIRIS_TRH"_s, s.trh3);
        q.addDateTo(u"service"_s, u"V.ARAC_GIRIS_TRH"_s, s.trh4);
    }
}

QString money() { return u",0.00"_s; }

}   // namespace dealer_sales

// Builds the columns from groups and kinds, 34 in all: 6 for TOP_, 10 each for MUS_ and HSR_, 4
// each for GRN_ and DES_. The fleet statement, the captions and the footers all go through this
// list, so a column added here appears in all three.
QVector<ServiceAmountColumn> ServiceFleetAmountColumns()
{
    struct Kind {
        const char *name, *caption, *condition;
    };
    // The order counts: a group takes the first so many entries, so an insertion in the middle
    // changes which columns every larger group gets. YP_MK does not test YP_GRUP, so the same part
    // can also be in YP, YAG or DGR, and the kinds must not be added up.
    static const Kind kinds[] = {
        {"ISC", "İşçilik", "V.SAT_TIP = 'I'"},
        {"YP", "YP", "V.SAT_TIP = 'P' AND V.YP_GRUP = 'P'"},
        {"YAG", "Yağ", "V.SAT_TIP = 'P' AND V.YP_GRUP = 'Y'"},
        {"DGR", "Diğer", "V.SAT_TIP = 'P' AND V.YP_GRUP = 'D'"},
        {"YP_MK", "YP (Norva)", "V.SAT_TIP = 'P' AND V.MKAYNAKLI = 'X'"},
    };
    struct Group {
        const char *prefix, *caption, *payer;
        int kinds;
        bool discounts;
    };
    // The number is how many kinds the group takes: 3 stops after YAG, 4 after DGR, 5 includes
    // YP_MK. DES_ tests FAT_TUR while the others test FAT_YERI, so one line can count in DES_ and
    // in a payer's group too.
    static const Group groups[] = {
        {"TOP_", "Toplam", "TRUE", 3, true},         {"MUS_", "Müşteri", "V.FAT_YERI = 'M'", 5, true},
        {"HSR_", "Sigorta", "V.FAT_YERI = 'H'", 5, true}, {"GRN_", "Garanti", "V.FAT_YERI = 'G'", 4, false},
        {"DES_", "Destek", "V.FAT_TUR = 'R'", 4, false},
    };
    QVector<ServiceAmountColumn> out;
    for (const Group &g : groups)
        for (int pass = 0; pass < (g.discounts ? 2 : 1); ++pass)
            for (int k = 0; k < g.kinds; ++k) {
                // The second pass makes the discount columns, after all amounts of the group. MUS_
                // with YP gives MUS_YP, "Müşteri YP", in the first pass and MUS_YP_ISK,
                // "Isk.Müşteri YP", in the second, both with the same condition.
                const bool isk = pass == 1;
                const QString caption = QString::fromUtf8(g.caption) + u' ' + QString::fromUtf8(kinds[k].caption);
                out.append({QString::fromLatin1(g.prefix) + QString::fromLatin1(kinds[k].name) + (isk ? u"_ISK"_s : QString()),
                            isk ? u"Isk."_s + caption : caption,
                            u"("_s + QString::fromLatin1(g.payer) + u") AND ("_s + QString::fromLatin1(kinds[k].condition) + u')',
                            isk});
            }
    return out;
}

// Each item ties a control to a TSorgu member by pointer. The numbered members have no meaning of
// their own, so what is written here has to agree with what addFilter reads. The control names are
// also looked up by GetDealerVehicleSalesCriteria.
QVector<CriteriaItem> DealerVehicleSalesCriteriaItems()
{
    QVector<CriteriaItem> items{OrganisationItem(u"cbBayiOrg"_s, u"Bayi Organizasyon"_s, &TSorgu::BayiOrg),
                                DealerItem(u"lcBayi"_s, u"Bayi"_s, &TSorgu::Bayi, u"cbBayiOrg"_s),
                                OrganisationItem(u"cbAracOrg"_s, u"Araç Organizasyon"_s, &TSorgu::AracOrg),
                                MainModelItem(u"lcModel"_s, u"Araç Model"_s, &TSorgu::Model1, u"cbAracOrg"_s),
                                DateItem(u"deSatis1"_s, u"Satış Tarihi"_s, &TSorgu::trh1),
                                DateItem(u"deSatis2"_s, u"Satış Tarihi (son)"_s, &TSorgu::trh2)};
    CriteriaItem year;
    year.control = CriteriaControl::Year;
    year.name = u"cbModelYil1"_s;
    year.caption = u"Model Yılı"_s;
    year.number = &TSorgu::sec6;
    year.firstYear = 1990;
    year.modelYears = true;
    // Copied after the control kind, first year and model-year flag are set, so that both ends of
    // the range offer the same years; name, caption and target are then replaced.
    CriteriaItem year2 = year;
    year2.name = u"cbModelYil2"_s;
    year2.caption = u"Model Yılı (son)"_s;
    year2.number = &TSorgu::sec7;
    CriteriaItem serialKind;
    serialKind.control = CriteriaControl::Radio;
    serialKind.name = u"rgSeriTur"_s;
    serialKind.caption = u"Seri No Türü"_s;
    serialKind.number = &TSorgu::sec2;
    // The value 1 makes addFilter search OTPA; any other value searches SASE_NO.
    serialKind.values = {{0, u"Şase"_s}, {1, u"Otpa"_s}};
    CriteriaItem serials;
    serials.control = CriteriaControl::List;
    serials.name = u"mmSeriNo"_s;
    serials.caption = u"Seri No"_s;
    serials.text = &TSorgu::str3;
    serials.pickerCaption = u"Araç Seç"_s;
    // The service is looked up when the picker runs, not when the list is built, so one registered
    // in between is found. Without it the picker returns an empty string.
    serials.picker = [] { return Neighbours().pickVehicle ? Neighbours().pickVehicle(1, 1, 0) : QString(); };
    CriteriaItem invoice;
    invoice.name = u"edFaturaNo"_s;
    invoice.caption = u"Fatura No"_s;
    invoice.text = &TSorgu::str1;
    CriteriaItem customer;
    customer.name = u"edMusteriAdi"_s;
    customer.caption = u"Müşteri Adı"_s;
    customer.text = &TSorgu::str2;
    CriteriaItem taxes;
    taxes.control = CriteriaControl::List;
    taxes.name = u"mmVergiNo"_s;
    taxes.caption = u"Müşteri Vergi No"_s;
    taxes.text = &TSorgu::str4;
    CriteriaItem fleet;
    fleet.control = CriteriaControl::Integer;
    fleet.name = u"edFiloAdet"_s;
    fleet.caption = u"Filo Satış Adedi >="_s;
    fleet.number = &TSorgu::sec5;
    CriteriaItem kind;
    kind.control = CriteriaControl::Choice;
    kind.name = u"cbSatisTipi"_s;
    kind.caption = u" Satış Tipi "_s;
    kind.number = &TSorgu::sec3;
    // These numbers are the ones addFilter tests in sec3; 0 adds no condition.
    kind.values = {{0, u"Tümü"_s}, {1, u"Müşteri+Filo"_s}, {2, u"Bayiye Satış"_s}};
    kind.emptyNumber = 0;
    CriteriaItem type;
    type.control = CriteriaControl::Choice;
    type.name = u"cbRaporTipi"_s;
    type.caption = u"Rapor Tipi"_s;
    type.number = &TSorgu::sec1;
    // Filled from the table of kinds, so the combo's data is the type number itself and later
    // findData(reportType) can select it.
    for (const DealerSalesKind &k : kDealerSalesKinds) type.values.append({k.type, QString::fromUtf8(k.caption)});
    type.emptyNumber = 0;
    CriteriaItem reversals;
    reversals.control = CriteriaControl::Check;
    reversals.name = u"chkTersKayit"_s;
    reversals.caption = u"Ters Kayıt Dahil"_s;
    reversals.number = &TSorgu::sec4;
    CriteriaItem warranty;
    warranty.control = CriteriaControl::Choice;
    warranty.name = u"cbGaranti"_s;
    warranty.caption = u"Garanti Durumu"_s;
    warranty.number = &TSorgu::sec8;
    warranty.values = {{0, u"Tümü"_s}, {1, u"Var"_s}, {2, u"Yok"_s}};
    warranty.emptyNumber = 0;
    items << year << year2 << serialKind << serials << invoice << customer << taxes << fleet << kind << type << reversals
          << DateItem(u"deServis1"_s, u"Servis Giriş Tarihi"_s, &TSorgu::trh3)
          << DateItem(u"deServis2"_s, u"Servis Giriş Tarihi (son)"_s, &TSorgu::trh4) << warranty;
    return items;
}

// Lets the user fill in the criteria, with the dialog's lasting record g_criteria behind it and
// the answer in criteria. reportType and taxNumbers are put into the controls before the user sees
// them. Several tax numbers belong on separate lines, because addFilter splits the text at line
// breaks.
void GetDealerVehicleSalesCriteria(const QString &taxNumbers, int reportType, TSorgu &criteria)
{
    RunSalesCriteriaDialog(u"FormBayiAracSatisFat"_s, u"Bayi Araç Satış Faturaları"_s, DealerVehicleSalesCriteriaItems(),
                           dealer_sales::g_criteria, criteria, [&](ReportCriteriaDialog &dlg) {
                               auto *type = qobject_cast<QComboBox *>(dlg.control(u"cbRaporTipi"_s));
                               // The service entry dates and the warranty state belong to type 5.
                               const auto showTypeFive = [&dlg, type] {
                                   const bool five = type && type->currentData().toInt() == 5 && type->currentIndex() > 0;
                                   // The labels are found by the control's name with "lbl" in
                                   // front. Hiding does not clear a value, which does no harm to
                                   // other types because addFilter reads these fields for type 5
                                   // alone.
                                   for (const char *n : {"deServis1", "deServis2", "cbGaranti"}) {
                                       const QString name = QString::fromLatin1(n);
                                       if (QWidget *c = dlg.control(name)) c->setVisible(five);
                                       if (QWidget *l = dlg.findChild<QLabel *>(u"lbl"_s + name)) l->setVisible(five);
                                   }
                               };
                               if (type) {
                                   // An unknown type gives -1 and leaves the combo as it stands.
                                   // The signal is connected after the preset, so the preset
                                   // itself does not trigger showTypeFive.
                                   const int idx = type->findData(reportType);
                                   if (idx >= 0) type->setCurrentIndex(idx);
                                   QObject::connect(type, &QComboBox::currentIndexChanged, &dlg, showTypeFive);
                               }
                               // A blank argument leaves the text already in the control; it does
                               // not empty it.
                               if (!taxNumbers.trimmed().isEmpty())
                                   if (auto *memo = qobject_cast<QPlainTextEdit *>(dlg.control(u"mmVergiNo"_s)))
                                       memo->setPlainText(taxNumbers);
                               // The signal reports later changes, so the first state has to be
                               // set by hand.
                               showTypeFive();
                           });
}

// --- result form ---------------------------------------------------------------------------

ReportQuery TFormBayiAracSatFatLis::BuildQuery(int type, const TSorgu &criteria)
{
    using namespace dealer_sales;
    // Type 1 counts by main model and report heading, type 2 by main model, type 3 adds the
    // months. An unknown number falls back to the plain list.
    QString sql;
    switch (type) {
    case 1: sql = countSql(true, false); break;
    case 2: sql = countSql(false, false); break;
    case 3: sql = countSql(false, true); break;
    case 4: sql = kPersonSql; break;
    case 5: sql = fleetSql(); break;
    default: sql = kListSql; break;
    }
    ReportQuery q(sql);
    addFilter(q, criteria, type);
    return q;
}

TFormBayiAracSatFatLis::TFormBayiAracSatFatLis(const TSorgu &criteria, FleetPark *park, QWidget *parent)
    : EditorDialog(parent), m_criteria(criteria), m_park(park)
{
    setObjectName(u"FormBayiAracSatFatLis"_s);
    setWindowTitle(u"Bayi Araç Satis Faturalari listesi"_s);
    resize(1250, 680);
    // Keeps the type within the six-element arrays: 9 becomes 5 and -1 becomes 0. It is set once
    // here and decides for the form's whole life which page is used.
    m_type = qBound(0, criteria.sec1, 5);
    pcPages = new QStackedWidget(this);
    pcPages->setObjectName(u"pcPages"_s);
    // All six pages are built, though run() opens the data of the chosen one alone; the others
    // stay closed and empty.
    for (int t = 0; t < 6; ++t) {
        Query[t] = new Dataset(&DM1().ReportConnection(), this);
        Query[t]->setObjectName(u"QRapor"_s + QString::number(t));
        Query[t]->setReadOnly(true);
        Model[t] = new DatasetModel(Query[t], this);
        Model[t]->setShowHiddenFields(true);   // the prints' model
        Grid[t] = DatasetGrid(pcPages, ("cxGrid" + std::to_string(t) + "DBTableView1").c_str(), Query[t], false);
        Grid[t]->setFooterVisible(true);
        pcPages->addWidget(Grid[t]);
    }
    contentLayout()->addWidget(pcPages, 1);
    btnListe = addLeftButton("btnListe", u"Liste Dökümü"_s, [this] {
        // Types 0 and 2 have a layout of their own in listPrint; the remaining types print the
        // grid as it looks on the screen.
        if (m_type == 0 || m_type == 2) PreviewDocument(listPrint(), this);
        else {
            GridPrintOptions o;
            o.title = QString::fromUtf8(kDealerSalesKinds[m_type].caption);
            PreviewGrid(currentGrid(), o);
        }
    });
    btnExcel = addLeftButton("btnExcel", u"Excele Aktar"_s, [this] { ExportGrid(u"E"_s, currentGrid(), true); });
    btnGorunum = addLeftButton("btnGorunumSakla", u"Görünümü Sakla"_s, [this] { SaveGridLayout(objectName(), currentGrid()); });
    btnDokuman = addLeftButton("btnFaturaDokuman", u"Fatura Dökümanı"_s, [this] { openDocuments(); });
    btnErp = addLeftButton("btnErpAktar", u"Faturayı ERP ye Aktar"_s, [this] { requeueInvoice(); });
    btnFilo = addLeftButton("btnFiloAktar", u"Filo Müşterisine Aktar"_s, [this] { copyToFleetPark(); });
    addCloseButton();
    // The list's popup.
    auto *toggle = new QAction(u"Bayilik Durumu Degistir"_s, Grid[0]);
    toggle->setObjectName(u"BayilikDurumuDegistir1"_s);
    connect(toggle, &QAction::triggered, this, Guarded([this] { toggleDealerStatus(); }));
    Grid[0]->setContextMenuPolicy(Qt::ActionsContextMenu);
    Grid[0]->addAction(toggle);
    const bool list = m_type == 0, fleet = m_type == 5;
    // Offered for the same two types for which run() loads a saved layout.
    btnGorunum->setVisible(list || fleet);
    btnDokuman->setVisible(list);
    btnErp->setVisible(list);
    // The copy needs a fleet park to copy into, so the button shows when the caller handed one
    // over.
    btnFilo->setVisible(m_park != nullptr);
    btnDokuman->setEnabled(bool(Neighbours().showDocuments));
    pcPages->setCurrentIndex(m_type);
}

TFormBayiAracSatFatLis::~TFormBayiAracSatFatLis()
{
    // The grids go first, while the datasets and models they display, children of the form, still
    // exist. Deleting a child takes it out of its parent, so Qt does not delete it a second time.
    for (GridView *g : Grid) delete g;
}

// Returns false when the user cancels or no data was opened, and the form should then not be
// shown. The order matters: captions are set on the fields before they are applied to the grid,
// and the default columns and totals come before the saved layout.
bool TFormBayiAracSatFatLis::run()
{
    using namespace dealer_sales;
    BusyCursor busy;
    Dataset *d = current();
    const ReportQuery q = BuildQuery(m_type, m_criteria);
    q.applyTo(*d);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = q.boundValues();
    if (RunReportQuery(*d, o) == RunOutcome::Cancelled || !d->isActive()) return false;
    GridView *g = currentGrid();
    // Captions are also set for fields that the current type does not select, such as SATISADET in
    // the list, so this relies on SetFieldCaption passing over a missing field.
    SetFieldCaption(d, "BAYI", "Bayi");
    SetFieldCaption(d, "SER_ADI2", "Bayi Adı");
    SetFieldCaption(d, "ANA_MODEL", "Ana Model");
    SetFieldCaption(d, "SATISADET", "Satış Adet", ",0");
    if (m_type == 0 || m_type == 5) {
        SetFieldCaption(d, "CARIKOD", "Cari Kod");
        SetFieldCaption(d, "FIRMA_ADI", "Müşteri");
        SetFieldCaption(d, "FATARIH", "Fatura Tarihi", "dd.MM.yyyy");
        SetFieldCaption(d, "FATIRSNO", "Fatura No");
        SetFieldCaption(d, "SASE_NO", "Şase No");
        SetFieldCaption(d, "OTPA", "Otpa");
        SetFieldCaption(d, "MODEL_KOD", "Model Kodu");
        SetFieldCaption(d, "ARC_MODEL_ADI", "Model Adı");
        SetFieldCaption(d, "MODEL_YIL", "Model Yılı");
        SetFieldCaption(d, "VN", "Vergi No");
        SetFieldCaption(d, "SATIS_NET", "Satış Net (OTV+KDV Hariç)", ",0.00");
        SetFieldCaption(d, "BRUTTUT", "Brüt Tutar", ",0.00");
        SetFieldCaption(d, "INR_YUZD", "İndirim", ",0.00");
        SetFieldCaption(d, "KDVTUT", "KDV Tutarı", ",0.00");
        SetFieldCaption(d, "NETTUT", "Net Tutar", ",0.00");
        SetFieldCaption(d, "TX_STATU", "Aktarım Durumu");
        SetFieldCaption(d, "BBS", "B/M");
        SetFieldCaption(d, "OTV_TUTARI", "ÖTV Tutarı", ",0.00");
        SetFieldCaption(d, "OTV_INDIR", "ÖTV İndirim", ",0.00");
        SetFieldCaption(d, "FILO_MUS_NO", "Filo Müşteri No");
        SetFieldCaption(d, "FILO_TEK_NO", "Filo Teklif No");
        SetFieldCaption(d, "MERKEZ_BAYI", "Merkez Bayi");
        SetFieldCaption(d, "FIRMA_ADI2", "Firma Ünvan");
        SetFieldCaption(d, "YETKILI_ADI", "Yetkili Adı");
        SetFieldCaption(d, "YETKILI_SOYAD", "Yetkili Soyadı");
        SetFieldCaption(d, "ADRES_1", "Adres1");
        SetFieldCaption(d, "ADRES_2", "Adres2");
    }
    if (m_type == 0) {
        SetFieldCaption(d, "ALIS_TUT", "Alış Bedeli (KDV Hariç)", ",0.00");
        SetFieldCaption(d, "AL_FAT_TRH", "Alış Fatura Tarihi", "dd.MM.yyyy");
        SetFieldCaption(d, "AL_FAT_NO", "Alış Fatura No");
        SetFieldCaption(d, "MASRAF", "KDV Oranı");
        SetFieldCaption(d, "CARI_GRUP", "Cari Grup");
        SetFieldCaption(d, "SATICI_ADI", "Satış Personeli");
        SetFieldCaption(d, "FILO_MUS_ADI", "Filo Müşterisi");
        SetFieldCaption(d, "TAKASLI", "Takaslı");
        SetFieldCaption(d, "KREDI", "Kredi Kullanım");
    }
    if (m_type == 3) {
        // The names must match the aliases made by countSql, and the captions must follow in the
        // same order.
        static const char *const names[] = {"OCA", "SUB", "MAR", "NIS", "MAY", "HAZ", "TEM", "AGU", "EYL", "EKI", "KAS", "ARA"};
        static const char *const captions[] = {"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"};
        for (int m = 0; m < 12; ++m) SetFieldCaption(d, names[m], captions[m], ",0");
    }
    if (m_type == 4) {
        SetFieldCaption(d, "SATICI_KOD", "Personel Kodu");
        SetFieldCaption(d, "SATICI_ADI", "Personel Adı");
    }
    if (m_type == 5) {
        SetFieldCaption(d, "IE_ADET", "İş Emri Adet", ",0");
        SetFieldCaption(d, "FAT_ADET", "Fatura Adet", ",0");
        SetFieldCaption(d, "GIRIS_FREKANS", "Servis Giriş Frekans", ",0");
        SetFieldCaption(d, "SERVIS_TOPLAM", "Servis Toplam Tutar", ",0.00");
        for (const ServiceAmountColumn &c : ServiceFleetAmountColumns())
            SetFieldCaption(d, c.name.toLatin1().constData(), c.caption.toUtf8().constData(), ",0.00");
        SetFieldCaption(d, "SON_SERVIS", "Son Girdiği Servis");
        SetFieldCaption(d, "SON_GIRIS_TRH", "Son Giriş Tarih", "dd.MM.yyyy");
        SetFieldCaption(d, "SON_GIRIS_KM", "Son Giriş Km", ",0");
        SetFieldCaption(d, "SON_GIRIS_IE", "Son Giriş İş Emri");
        SetFieldCaption(d, "SON_MUS_ADI", "Son Giriş Müşteri");
        SetFieldCaption(d, "SON_MUS_VN", "Son Giriş Müşteri Vergi No");
        SetFieldCaption(d, "GELMEDIGI_GUN", "Kaç Gündür Servise Gelmemiş", ",0");
        SetFieldCaption(d, "GARANTI_BAS", "Garanti Başlangıç", "dd.MM.yyyy");
        SetFieldCaption(d, "GARANTI_BITIS", "Garnati Bitiş", "dd.MM.yyyy");
        SetFieldCaption(d, "GARANTI_KM", "Garanti Km", ",0");
        SetFieldCaption(d, "GARANTIDE", "Garantide");
        // The join keys arrive through SV.* and repeat the sale's chassis and tax number, so they
        // are kept out of the grid and out of its column chooser.
        for (const char *f : {"SV_SASI_NO", "SV_MUS_VNO"})
            if (Field *x = d->findField(QString::fromLatin1(f))) x->setVisible(false).setHiddenFromChooser(true);
    }
    SetFieldCaption(d, "YIL", "Yıl");
    SetFieldCaption(d, "SATIS_NO", "Satış No");
    SetFieldCaption(d, "TIP", "Tip");
    SetFieldCaption(d, "SIP_NO", "Sipariş No");
    SetFieldCaption(d, "IRS_NO", "İrsaliye No");
    SetFieldCaption(d, "MOTOR_NO", "Motor No");
    SetFieldCaption(d, "PLAKA_NO", "Plaka");
    SetFieldCaption(d, "TESLIM_TRH", "Teslim Tarihi", "dd.MM.yyyy");
    SetFieldCaption(d, "SATICI_KOD", "Satıcı Kodu");
    SetFieldCaption(d, "VADETRH", "Vade Tarihi", "dd.MM.yyyy");
    SetFieldCaption(d, "TERSKAYIT", "Ters Kayıt");
    SetFieldCaption(d, "SER_ADI", "Bayi Ünvanı");
    ApplyFieldCaptions(g, d);
    // The sale's identity, customer, vehicle and amounts first; the other columns after them.
    // The fleet page: the customer and vehicle, then what the vehicle brought to the service.
    static const char *const listLead[] = {"BAYI", "SER_ADI2", "FATARIH", "FATIRSNO", "CARIKOD", "FIRMA_ADI", "VN", "SASE_NO",
                                           "OTPA", "MODEL_KOD", "ARC_MODEL_ADI", "ANA_MODEL", "MODEL_YIL", "SATIS_NET", "ALIS_TUT",
                                           "BBS", "CARI_GRUP", "TX_STATU"};
    static const char *const fleetLead[] = {"VN", "FIRMA_ADI", "SASE_NO", "ANA_MODEL", "MODEL_YIL", "FATARIH", "BAYI", "IE_ADET",
                                            "FAT_ADET", "GIRIS_FREKANS", "SERVIS_TOPLAM", "SON_SERVIS", "SON_GIRIS_TRH",
                                            "SON_GIRIS_KM", "GELMEDIGI_GUN", "GARANTI_BITIS", "GARANTIDE"};
    if (m_type == 0 || m_type == 5) {
        // The position advances for columns that exist, so a missing one leaves no gap: without
        // the third name, the fourth takes position 2, counted from 0.
        int at = 0;
        for (const char *f : m_type == 0 ? std::vector<const char *>(std::begin(listLead), std::end(listLead))
                                         : std::vector<const char *>(std::begin(fleetLead), std::end(fleetLead)))
            if (g->columnIndex(QString::fromLatin1(f)) >= 0) g->setColumnPosition(QString::fromLatin1(f), at++);
    }
    // Footers: the rows (chassis) of the list and the fleet page, the sales of the counts.
    if (m_type == 0 || m_type == 5) {
        // One row is one sale, so counting SASE_NO gives the number of sales with a chassis rather
        // than of different vehicles.
        g->setFooterSummary(u"SASE_NO"_s, SummaryKind::Count, u",0"_s);
        g->setFooterSummary(u"SATIS_NET"_s, SummaryKind::Sum, money());
    }
    if (m_type == 5) {
        for (const char *f : {"IE_ADET", "FAT_ADET", "GIRIS_FREKANS"}) g->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0"_s);
        g->setFooterSummary(u"SERVIS_TOPLAM"_s, SummaryKind::Sum, money());
        for (const ServiceAmountColumn &c : ServiceFleetAmountColumns()) g->setFooterSummary(c.name, SummaryKind::Sum, money());
    }
    if (m_type >= 1 && m_type <= 4) {
        g->setFooterSummary(u"SATISADET"_s, SummaryKind::Sum, u",0"_s);
        g->setGroupSummary(u"SATISADET"_s, SummaryKind::Sum, u",0"_s);
        if (m_type == 3)
            for (const char *f : {"OCA", "SUB", "MAR", "NIS", "MAY", "HAZ", "TEM", "AGU", "EYL", "EKI", "KAS", "ARA"})
                g->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0"_s);
        // Type 4 is left out because its statement has no ANA_MODEL column.
        if (m_type <= 3) g->setGroupSummary(u"ANA_MODEL"_s, SummaryKind::Count, u",0"_s);
        g->groupBy({u"SER_ADI2"_s});
        g->expandAll();
    }
    // Comes last so that the user's saved layout wins over the default order set above.
    if (m_type == 0 || m_type == 5) LoadGridLayout(objectName(), g);
    d->first();
    return true;
}

// Runs the same query again after a change. Captions, totals and column order are not set again
// here; run() did that once.
void TFormBayiAracSatFatLis::reopen()
{
    Dataset *d = current();
    // Has to be read before close(). The position is restored by number, not by key: from row 9,
    // counted from 0, with 9 rows left, the cursor goes to row 8. If the rerun is cancelled or
    // finds nothing, no position is set.
    const int row = d->recNo();
    d->close();
    const ReportQuery q = BuildQuery(m_type, m_criteria);
    q.applyTo(*d);
    ReportRunOptions o;
    o.parent = this;
    RunReportQuery(*d, o);
    if (d->isActive() && d->recordCount() > 0) d->setRecNo(qMin(row, d->recordCount() - 1));
}

// Shows the refusal itself, so a caller just stops on false. Both rights are needed; one alone is
// not enough.
bool TFormBayiAracSatFatLis::mayWrite() const
{
    // A change of dealer data: the report's right and the vehicle-sales write right.
    if (CheckReportRight(dealer_sales::kReportRight, 0) && Rights::CanWrite(CurrentUser.arac_sat)) return true;
    ShowWarning(u"Yetkiniz yok!"_s);
    return false;
}

void TFormBayiAracSatFatLis::requeueInvoice()
{
    Dataset *d = Query[0];
    if (m_type != 0 || !d->hasCurrentRow()) return;
    const QVariant state = d->value(u"TX_STATU"_s);
    // A null has to be told apart from 0 first, since toInt() turns null into 0 too; a sale
    // without a state can be queued.
    if (!state.isNull() && state.toInt() == 0) {
        ShowInfo(u"Fatura Aktarılır durumda!"_s);
        return;
    }
    if (!mayWrite()) return;
    // Dealer, year and sale number together identify the sale. The result is the number of changed
    // rows.
    const int changed = RequeueDealerSaleInvoice(d->value(u"BAYI"_s), d->value(u"YIL"_s), d->value(u"SATIS_NO"_s));
    // Already waiting in the database (the row was read before): nothing changed.
    if (changed == 0) ShowInfo(u"Fatura Aktarılır durumda!"_s);
    // Also done when nothing changed, because the row on the screen is then out of date.
    reopen();
}

void TFormBayiAracSatFatLis::toggleDealerStatus()
{
    Dataset *d = Query[0];
    if (m_type != 0 || !d->hasCurrentRow()) return;
    const QString dealer = d->value(u"BAYI"_s).toString(), customer = d->value(u"CARIKOD"_s).toString().trimmed();
    // Without a customer code there is no pair to mark, and the insert would store an empty code.
    if (customer.isEmpty()) return;
    if (!mayWrite()) return;
    const bool subDealer = d->value(u"CARI_GRUP"_s).toString() == u"B"_s;
    // What the row shows decides; either way the pair keeps at most one row.
    Transaction t(MainConnection());
    // The delete repeats the test for 'B', so a pair moved to another group since the list was
    // read is kept. The insert overwrites whatever group the pair had; switching back afterwards
    // removes the row and does not bring the earlier group back.
    if (subDealer)
        MainConnection().exec(u"DELETE FROM BAYICARIB WHERE BAYI_KOD = :BAYI_KOD AND CARI_KOD = :CARI_KOD AND CARI_GRUP = 'B'"_s,
                              {{u"BAYI_KOD"_s, dealer}, {u"CARI_KOD"_s, customer}});
    else
        MainConnection().exec(u"INSERT INTO BAYICARIB (BAYI_KOD, CARI_KOD, CARI_GRUP) VALUES (:BAYI_KOD, :CARI_KOD, 'B') "
                              "ON CONFLICT (BAYI_KOD, CARI_KOD) DO UPDATE SET CARI_GRUP = 'B'"_s,
                              {{u"BAYI_KOD"_s, dealer}, {u"CARI_KOD"_s, customer}});
    // The list is read through the report connection, so the change is committed before the
    // reread.
    t.commit();
    reopen();
}

void TFormBayiAracSatFatLis::openDocuments()
{
    Dataset *d = current();
    // The count types have no SATIS_NO field, hence the test before the value is read.
    if (!d->hasCurrentRow() || !Neighbours().showDocuments || !d->findField(u"SATIS_NO"_s)) return;
    // Dealer 1234 with sale 57 gives "1234/57". Going through an integer keeps decimals of a
    // numeric column out of the reference.
    const QString ref = d->value(u"BAYI"_s).toString() + u'/' + QString::number(d->value(u"SATIS_NO"_s).toLongLong());
    Neighbours().showDocuments(114, QVariant(ref), 0, 0);
}

void TFormBayiAracSatFatLis::copyToFleetPark()
{
    Dataset *d = current();
    // Works for the types that list single vehicles; the count types have no SASE_NO and stop
    // here.
    if (!m_park || !d->isActive() || !d->findField(u"SASE_NO"_s)) return;
    if (!m_park->startCustomerEdit()) return;
    // Rows appended by this copy; a failure takes them back so that the customer's park is
    // as it was before, with the customer's other changes untouched.
    QStringList appended;
    try {
        for (int r = 0; r < d->recordCount(); ++r) {
            const QString chassis = d->rowValue(r, u"SASE_NO"_s).toString().trimmed();
            // The park is asked again for each row, so a chassis that occurs twice in the list is
            // copied from its first row and skipped after that.
            if (chassis.isEmpty() || m_park->hasChassis(chassis)) continue;
            FleetParkRow row;
            row.chassis = chassis;
            row.mainModel = d->rowValue(r, u"ANA_MODEL"_s).toString();
            row.modelCode = d->rowValue(r, u"MODEL_KOD"_s).toString();
            const int year = d->rowValue(r, u"MODEL_YIL"_s).toInt();
            // Null and implausibly small years become 0: 2019 stays 2019, while 19 gives 0.
            row.modelYear = year > 100 ? year : 0;
            row.taxNumber = d->rowValue(r, u"VN"_s).toString().trimmed();
            row.startDate = d->rowValue(r, u"FATARIH"_s).toDateTime();
            m_park->appendRow(row);
            // Noted once the park really holds it, so the catch block does not try to remove a row
            // that was never added.
            if (m_park->hasChassis(chassis)) appended << chassis;
        }
    } catch (...) {
        // Taken back newest first, the reverse of the order in which they were added. The
        // exception then goes on to the caller, and the completion message is not shown.
        for (auto it = appended.crbegin(); it != appended.crend(); ++it) m_park->removeAppendedRow(*it);
        throw;
    }
    ShowInfo(u"Aktarım Tamamlandı"_s);
}

PrintDocument TFormBayiAracSatFatLis::listPrint()
{
    ReportLayout l;
    // The print reads the dataset model, not the grid, so columns hidden or moved on the screen do
    // not affect it.
    l.model = Model[m_type];
    l.page.orientation = QPageLayout::Landscape;
    if (m_type == 2) {
        l.title = u"Bayi Araç Satis Raporu"_s;
        l.fields = {ReportField(u"ANA_MODEL"_s, u"Ana Model"_s, 60), ReportField(u"SATISADET"_s, u"Satış Adet"_s, 30, SummaryKind::Sum, u",0"_s)};
        // Grouping by dealer name fits the statement of type 2, which sorts by SER_ADI2 first, so
        // each dealer's rows stand together.
        l.groups = {ReportGroup(u"SER_ADI2"_s, u"Bayi : %1"_s, true, u"%1 Toplam"_s)};
        return BuildReport(l);
    }
    l.title = u"Bayi Araç Satis Fatiura Listesi"_s;
    l.grandTotalText = u"Genel Toplam"_s;
    l.fields = {ReportField(u"SER_ADI2"_s, u"Bayi"_s, 35), ReportField(u"FIRMA_ADI"_s, u"Müşteri"_s, 45),
                ReportField(u"AL_FAT_TRH"_s, u"Alış Tarihi"_s, 18, SummaryKind::None, u"dd.MM.yyyy"_s),
                ReportField(u"ALIS_TUT"_s, u"Alış Bedeli"_s, 22, SummaryKind::Sum, u",0.00"_s),
                ReportField(u"SATIS_NET"_s, u"Satış Bedeli"_s, 22, SummaryKind::Sum, u",0.00"_s),
                ReportField(u"FATARIH"_s, u"Satış Tarihi"_s, 18, SummaryKind::None, u"dd.MM.yyyy"_s),
                ReportField(u"FATIRSNO"_s, u"Fatura No"_s, 20), ReportField(u"SASE_NO"_s, u"Şase No"_s, 34, SummaryKind::Count, u",0"_s),
                ReportField(u"OTPA"_s, u"Otpa"_s, 18), ReportField(u"ARC_MODEL_ADI"_s, u"Model Adı"_s, 35),
                ReportField(u"INR_YUZD"_s, u"İndirim"_s, 18, SummaryKind::Sum, u",0.00"_s)};
    return BuildReport(l);
}

// The query runs before the dialog opens, so a cancelled report shows no empty window. park may be
// null, which hides the copy button; otherwise it has to outlive this call, because the form keeps
// the pointer.
void ShowDealerVehicleSalesInvoices(const TSorgu &criteria, FleetPark *park)
{
    TFormBayiAracSatFatLis form(criteria, park);
    if (!form.run()) return;
    Ui().execDialog(&form);
    for (Dataset *d : form.Query) d->close();
}
