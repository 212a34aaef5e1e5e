/*
 * Builds, runs and shows the service invoice statistics for one criteria record and one of seven
 * report kinds. ShowServiceInvoiceStatistics creates the window, whose constructor builds only the
 * views its kind needs; run() then builds the statement, executes it and finally sets captions,
 * chart sources and the saved layout on the result. The statements are text templates: {work},
 * {from} and {age} are replaced here, while {where} and {order} are filled through ReportQuery.
 * Table aliases and result column names are the contract between the statements, the conditions,
 * the column lists and the views, so a renamed one must change in all of them.
 */
#include "reports/service_invoice_stats.h"

#include "core/chart/chart_helper.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/export_table.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/reports_services.h"
#include "reports/work_order_criteria.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The invoice lines D with their invoice F, work order E, dealer S, model M, vehicle A,
// work-order customer card C, part P (its first stock card) and the dealer's stock SK: the
// names every condition of the statistics uses. {work} is the work-order join: outer for the
// line list, inner (with the weights PI) for the averages.
const QString kSfLines = uR"(FROM SERFATDT D
  JOIN SERFAT F ON F.BAYI_KOD = D.BAYI_KOD AND F.SATIS_NO = D.SATIS_NO AND F.FYILI = D.FYILI
  {work}
  LEFT JOIN SERVISLR S ON S.SER_KOD = F.BAYI_KOD
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
  LEFT JOIN ARAC A ON A.SASE_NO = E.SASI_NO
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = E.SERVIS_KOD AND C.CARI_KOD = E.CARI_KOD
  LEFT JOIN LATERAL (SELECT ST.ORG_KOD, ST.KAYNAK, ST.PAY, ST.RABAT FROM STOK ST
                      WHERE ST.STOK_KOD_NO = D.PI_KOD ORDER BY ST.STOK_NO LIMIT 1) P ON true
  LEFT JOIN SERSTK SK ON SK.SER_KOD = D.BAYI_KOD AND SK.STOK_KOD = D.PI_KOD
)"_s;
// Joined on dealer and number together. {work} has to stand before the joins of M, A and C,
// because their conditions refer to E. With the outer form a line without a work order stays in
// the list with null E columns.
const QString kSfOuterWork = u"LEFT JOIN ISEMRI E ON E.SERVIS_KOD = D.BAYI_KOD AND E.IS_EMRI_NO = D.IENO"_s;
const QString kSfInnerWork =
    u"JOIN ISEMRI E ON E.SERVIS_KOD = D.BAYI_KOD AND E.IS_EMRI_NO = D.IENO JOIN PI ON PI.P_I = D.PARCA_ISCILIK"_s;

// Whole years from the warranty start (else the delivery) to the entry.
const QString kSfAge =
    u"CAST(floor((CAST(E.ARAC_GIRIS_TRH AS date) - CAST(COALESCE(A.GARANTI_BAS, E.TESLIM_TRH) AS date)) / 365.0) AS integer)"_s;

// Kind 0: every line with the campaign's support. A part of the bus organisation on a work
// order of a campaign of kind 2, invoiced as 'I', 'E', 'D' or 'T', takes the campaign part's
// support; other bus parts the campaign's parts support; labour its labour support.
const QString kSfKind0 = uR"(SELECT CAST(CASE WHEN COALESCE(btrim(F.FAT_NO), '') <> '' THEN 'Var' ELSE 'Yok' END AS varchar(3)) AS FATURA,
       F.BAYI_KOD, S.SER_ADI2 AS SER_ADI, S.BOLGE, F.SATIS_NO, F.FYILI, F.FAT_TUR, D.IENO, E.IE_TIP, F.TARIH AS FAT_TARIH,
       F.FAT_NO, F.CARI_KOD AS FAT_CARI_KOD, FC.FIRMA_ADI AS FAT_CARI_ADI, E.CARI_KOD, C.FIRMA_ADI AS MUSTERI_ADI,
       E.SASI_NO, E.PLAKA_NO, M.CINS, M.MODEL AS ANA_MODEL, M.ARC_MODEL_ADI, E.ARAC_MODEL, A.GARANTI_BAS,
       E.ARAC_GIRIS_TRH, COALESCE(E.CIKIS_TRH, E.TAHMINI_TES_TRH) AS CIKIS_TARIH, E.TAHMINI_TES_TRH AS KAPANIS_TARIH, E.KM,
       C.SEMT AS ILCE, C.ILI, C.TEL1, C.TEL3 AS GSM,
       D.PARCA_ISCILIK, D.PI_KOD, D.PI_AD, D.GARANTI_TIP, D.GER_TUT AS NET, D.MIKTAR, D.ISKONTO, D.ISK_TUT,
       PF.FIYAT AS PERAKENDE_FIYAT, P.RABAT, RB.ISK_ORAN AS ALIS_ISK,
       CAST(round(CAST((100 - COALESCE(RB.ISK_ORAN, 0)) / 100 * PF.FIYAT AS numeric), 2) AS double precision) AS ALIS_FIYAT,
       M.ORG_TIP AS ARAC_ORG, CAST(EXTRACT(YEAR FROM F.TARIH) AS integer) AS YIL,
       CAST(EXTRACT(MONTH FROM F.TARIH) AS integer) AS AY, E.KAMPIE_NO, K.KAMP_TIP, SP.ORAN AS DESTEK_ORAN,
       SP.ORAN / 100 * (COALESCE(D.GER_TUT, 0) + COALESCE(D.ISK_TUT, 0)) AS DESTEK_TUTAR,
       {age} AS ARAC_YAS, P.ORG_KOD AS YP_ORG, P.KAYNAK, COALESCE(P.PAY, SK.ANA_GRUP) AS YP_GRUP, SK.MIKTAR AS BAYI_STOK
  {from}
  LEFT JOIN BAYICARI FC ON FC.BAYI_KOD = F.BAYI_KOD AND FC.CARI_KOD = F.CARI_KOD
  LEFT JOIN MKAMPIE K ON K.SNO = E.KAMPIE_NO
  LEFT JOIN (SELECT KEY2, TEXT1, MAX(NUM3) AS NUM3 FROM PARAMLIST WHERE BAYI = 'ZZ' AND KEY3 = '_SRV_KAMP'
              GROUP BY KEY2, TEXT1) KP ON KP.KEY2 = K.SNO AND KP.TEXT1 = D.PI_KOD
  LEFT JOIN (SELECT RABAT, MAX(ISK_ORAN) AS ISK_ORAN FROM RABAT WHERE SIP_TIP = 'S' AND ORG_TIP = 2 GROUP BY RABAT) RB
         ON RB.RABAT = P.RABAT
  CROSS JOIN LATERAL (SELECT CASE WHEN D.PARCA_ISCILIK = 'P' THEN FN_GET_STOKFYTBYDATE(D.PI_KOD, F.TARIH) END AS FIYAT) PF
  CROSS JOIN LATERAL (SELECT CASE WHEN K.SNO IS NULL THEN NULL
                                  WHEN D.PARCA_ISCILIK = 'P' AND (COALESCE(P.ORG_KOD, 0) & 2) > 0
                                       AND F.FAT_TUR IN ('I', 'E', 'D', 'T') AND K.KAMP_TIP = 2 THEN KP.NUM3
                                  WHEN D.PARCA_ISCILIK = 'P' AND (COALESCE(P.ORG_KOD, 0) & 2) > 0
                                       AND COALESCE(K.KAMP_TIP, 0) >= 0 THEN K.MER_FAT_YP
                                  WHEN D.PARCA_ISCILIK = 'I' AND COALESCE(K.KAMP_TIP, 0) >= 0 THEN K.MER_FAT_ISC
                             END AS ORAN) SP
 WHERE 1 = 1 {where}
 {order})"_s;

// The figures of kinds 1 to 6 over the weighted lines; `discounts` adds the discount sums
// and averages, `counts` the invoice count.
QString sfFigures(bool discounts, bool counts)
{
    // Null amounts count as 0, so that a line with a null amount or discount adds nothing.
    const QString n = u"COALESCE(D.GER_TUT, 0)"_s, k = u"COALESCE(D.ISK_TUT, 0)"_s;
    // A work order is identified by dealer and number. The '|' keeps different pairs apart:
    // without it, dealer "A1" with order "2" and dealer "A" with order "12" would both read "A12".
    const QString orders = u"COUNT(DISTINCT D.BAYI_KOD || '|' || D.IENO)"_s;
    QStringList f;
    // Averages are per work order, not per line: lines of 100, 200 and 300 on two work orders give
    // a sum of 600 and an average of 300. The divisor is every work order of the group, even one
    // without a line of the kind being summed. NULLIF turns a division by zero into null.
    const auto sumAvg = [&](const QString &value, const char *sum, const char *avg) {
        f << u"CAST(SUM(%1) AS double precision) AS %2"_s.arg(value, QLatin1String(sum))
          << u"CAST(SUM(%1) / NULLIF(%2, 0) AS double precision) AS %3"_s.arg(value, orders, QLatin1String(avg));
    };
    // The factors let parts and labour be summed over the same rows in one grouping, without a
    // filter for each; the overall total uses the amount unweighted.
    sumAvg(n + u" * PI.P"_s, "PARCA_TOPLAM", "PARCA_ORT");
    sumAvg(n + u" * PI.I"_s, "ISCILIK_TOPLAM", "ISCILIK_ORT");
    sumAvg(n, "TOPLAM", "TOPLAM_ORT");
    if (discounts) {
        sumAvg(k + u" * PI.P"_s, "PARCA_ISK", "PARCA_ISK_ORT");
        sumAvg(k + u" * PI.I"_s, "ISCILIK_ISK", "ISCILIK_ISK_ORT");
        sumAvg(k, "TOPLAM_ISK", "TOPLAM_ISK_ORT");
    }
    // An invoice is identified by dealer, sale number and firm year, the same three columns that
    // join SERFAT to its lines.
    if (counts) f << u"CAST(COUNT(DISTINCT D.BAYI_KOD || '|' || D.SATIS_NO || '|' || D.FYILI) AS integer) AS FAT_ADET"_s;
    f << u"CAST(%1 AS integer) AS IE_ADET"_s.arg(orders);
    return f.join(u",\n       "_s);
}

// Kinds 1 and 2 add the discount shares of labour and parts to the averages.
QString sfWithShares(const QString &inner)
{
    // The averages are aliases of the inner select and cannot be used beside their own definition,
    // hence the outer select X. The share is discount / (net + discount): an average net of 90
    // with a discount of 10 gives about 10 percent. The tiny addend keeps a group with neither
    // amount at 0 instead of dividing by zero. {order} stands outside the inner select, so it must
    // use names of X.
    return u"SELECT X.*, X.ISCILIK_ISK_ORT / (COALESCE(X.ISCILIK_ORT, 0) + COALESCE(X.ISCILIK_ISK_ORT, 0) + 0.0000001) * 100 "
           "AS ISC_ISK_YUZDE,\n       X.PARCA_ISK_ORT / (COALESCE(X.PARCA_ORT, 0) + COALESCE(X.PARCA_ISK_ORT, 0) + 0.0000001) "
           "* 100 AS PARCA_ISK_YUZDE\n  FROM ("_s +
           inner + u") X\n {order}"_s;
}

// One result column as a view shows it. Field and format are read as Latin-1 and the caption as
// UTF-8, so only the caption may hold Turkish letters.
struct SfColumn {
    const char *field;
    const char *caption;
    const char *format = nullptr;
    bool hidden = false;
    SummaryKind footer = SummaryKind::None;
};

// Lists the figure columns a kind's statement returns. The two flags repeat the choice made in
// sfStatement and must stay equal to it, or a column would be listed that the result does not
// have.
QVector<SfColumn> sfFigureColumns(int kind)
{
    const bool discounts = kind == 1 || kind == 2 || kind == 6;
    const bool counts = kind == 5 || kind == 6;
    const SummaryKind sum = SummaryKind::Sum;
    // Only totals get a footer sum. Averages have none, since adding them gives no average: two
    // dealers averaging 100 each would show 200.
    QVector<SfColumn> c{{"PARCA_TOPLAM", "Parça Toplamı", ",0.00", false, sum},
                        {"ISCILIK_TOPLAM", "İşçilik Toplamı", ",0.00", false, sum},
                        {"TOPLAM", "Toplam Toplamı", ",0.00", false, sum},
                        {"PARCA_ORT", "Parça Ortalaması", ",0.00"},
                        {"ISCILIK_ORT", "İşçilik Ortalaması", ",0.00"},
                        {"TOPLAM_ORT", "Toplam Ortalama", ",0.00"}};
    if (discounts)
        c << SfColumn{"PARCA_ISK", "Parça İsk.Toplamı", ",0.00", false, sum}
          << SfColumn{"ISCILIK_ISK", "İşçilik İsk.Toplamı", ",0.00", false, sum}
          << SfColumn{"TOPLAM_ISK", "Toplam İsk.Toplamı", ",0.00", false, sum}
          << SfColumn{"PARCA_ISK_ORT", "Parça İsk.Ortalaması", ",0.00"}
          << SfColumn{"ISCILIK_ISK_ORT", "İşçilik İsk.Ortalaması", ",0.00"}
          << SfColumn{"TOPLAM_ISK_ORT", "Toplam İsk.Ortalaması", ",0.00"};
    // These two columns exist only where sfWithShares wraps the statement.
    if (kind == 1 || kind == 2)
        c << SfColumn{"ISC_ISK_YUZDE", "İşç.İsk.%", ",0.00"} << SfColumn{"PARCA_ISK_YUZDE", "Parça İsk.%", ",0.00"};
    if (counts) c << SfColumn{"FAT_ADET", "Fatura Adet", ",0", false, sum};
    // Every grouped statement returns the work-order count; in kinds without an invoice count it
    // starts as a hidden column.
    c << SfColumn{"IE_ADET", "İşEmri Adet", ",0", !counts, sum};
    return c;
}

// The grouping columns, which must match the keys of sfStatement for the same kind. GRAFIK_GRUP is
// hidden because it only labels the bars of kind 2's chart. Kind 0 has no entry; it uses
// sfLineColumns.
QVector<SfColumn> sfKeyColumns(int kind)
{
    switch (kind) {
    case 1: return {{"BAYI_KOD", "Bayi Kod"}, {"SER_ADI", "Bayi Adı"}};
    case 2: return {{"BAYI_KOD", "Bayi Kod"}, {"SER_ADI", "Bayi Adı"}, {"CINS", "Araç Cinsi"}, {"ANA_MODEL", "Model Grubu"},
                    {"GRAFIK_GRUP", "Grafik", nullptr, true}};
    case 3: return {{"BAYI_KOD", "Bayi Kod"}, {"SER_ADI", "Bayi Adı"}, {"IE_TIP", "İş Emri Tipi"}};
    case 4: return {{"BOLGE", "Bölge"}};
    case 5: return {{"BAYI_KOD", "Bayi Kod"}, {"SER_ADI", "Bayi Adı"}, {"YIL", "Yıl", "0"}, {"AY", "Ay", "0"}};
    case 6: return {{"BAYI_KOD", "Bayi Kod"}, {"SER_ADI", "Bayi Adı"}, {"YIL", "Yıl", "0"}, {"AY", "Ay", "0"}};
    }
    return {};
}

// The order here is the column order handed to the grid. YIL and AY are hidden in the grid, but
// the chart's group box offers them, so the statement must keep returning them.
const QVector<SfColumn> &sfLineColumns()
{
    static const QVector<SfColumn> c{
        {"FATURA", "Fatura"},
        {"BAYI_KOD", "Bayi Kod"},
        {"SER_ADI", "Bayi Adı"},
        {"BOLGE", "Bölge", nullptr, true},
        {"SATIS_NO", "Satış No"},
        {"FYILI", "Firma Yılı", "0", true},
        {"FAT_TUR", "Fat.Türü"},
        {"IENO", "İş Emri No"},
        {"IE_TIP", "İş Emri Tipi"},
        {"FAT_TARIH", "Fat.Tarih", "dd.MM.yyyy"},
        {"FAT_NO", "Fatura No"},
        {"FAT_CARI_KOD", "Fatura Cari Kod", nullptr, true},
        {"FAT_CARI_ADI", "Fatura Cari Adı"},
        {"CARI_KOD", "Müşteri Kod", nullptr, true},
        {"MUSTERI_ADI", "Müşteri Adı"},
        {"SASI_NO", "Şase No"},
        {"PLAKA_NO", "Plaka"},
        {"CINS", "Araç Cinsi"},
        {"ANA_MODEL", "Model Grubu"},
        {"ARC_MODEL_ADI", "Model Adı"},
        {"ARAC_MODEL", "Model Yılı"},
        {"GARANTI_BAS", "Garanti Baş.", "dd.MM.yyyy"},
        {"ARAC_GIRIS_TRH", "Giriş Tarih", "dd.MM.yyyy"},
        {"CIKIS_TARIH", "Çıkış Tarih", "dd.MM.yyyy"},
        {"KAPANIS_TARIH", "Kapanış Tarih", "dd.MM.yyyy"},
        {"KM", "Km", ",0"},
        {"ILCE", "İlçe", nullptr, true},
        {"ILI", "İl", nullptr, true},
        {"TEL1", "Telefon", nullptr, true},
        {"GSM", "GSM", nullptr, true},
        {"PARCA_ISCILIK", "Par./İş."},
        {"PI_KOD", "Kalem Kod"},
        {"PI_AD", "Kalem Adı"},
        {"GARANTI_TIP", "Grn.Tip"},
        {"NET", "Tutar", ",0.00", false, SummaryKind::Sum},
        {"MIKTAR", "Miktar", ",0.##"},
        {"ISKONTO", "İsk%", ",0.00"},
        {"ISK_TUT", "İsk.Tutar", ",0.00", false, SummaryKind::Sum},
        {"PERAKENDE_FIYAT", "Perakende Satış Fiyatı", ",0.00"},
        {"RABAT", "Rabat"},
        {"ALIS_ISK", "Alış İsk.", ",0.00"},
        {"ALIS_FIYAT", "Alış Fiyat", ",0.00"},
        {"ARAC_ORG", "Araç Org."},
        {"YIL", "Yıl", "0", true},
        {"AY", "Ay", "0", true},
        {"KAMPIE_NO", "Kampanya No", "0"},
        {"KAMP_TIP", "Kampanya Tipi", "0", true},
        {"DESTEK_ORAN", "Destek Oran", ",0.00"},
        {"DESTEK_TUTAR", "Destek Tutar", ",0.00", false, SummaryKind::Sum},
        {"ARAC_YAS", "Araç Yaş", "0"},
        {"YP_ORG", "YP.Org."},
        {"KAYNAK", "Parça Kaynak"},
        {"YP_GRUP", "Parça Grup"},
        {"BAYI_STOK", "Bayi Stok", ",0.##"},
    };
    return c;
}

// The columns of kSfInvoiceView, shown only in the extra invoice tab of followed work orders.
const QVector<SfColumn> &sfInvoiceColumns()
{
    static const QVector<SfColumn> c{
        {"BOLGE", "Bölge"},
        {"SERVIS_KOD", "Bayi Kod"},
        {"SER_ADI", "Bayi Adı"},
        {"IS_EMRI_NO", "İş Emri No"},
        {"ARAC_GIRIS_TRH", "Giriş Tarih", "dd.MM.yyyy"},
        {"SASI_NO", "Şase No"},
        {"PLAKA_NO", "Plaka"},
        {"MUSTERI_ADI", "Müşteri Adı"},
        {"SATIS_NO", "Satış No"},
        {"FAT_NO", "Fatura No"},
        {"FAT_TARIH", "Fatura Tarih", "dd.MM.yyyy"},
        {"GAR_TUTAR", "Garanti Tutarı", ",0.00", false, SummaryKind::Sum},
        {"BRUT_TUTAR", "Bürüt Tutar", ",0.00", false, SummaryKind::Sum},
        {"ISK_TUTAR", "İndirim Tutarı", ",0.00", false, SummaryKind::Sum},
        {"TOP_TUTAR", "Toplam Tutar", ",0.00", false, SummaryKind::Sum},
        {"KDV_TUTAR", "KDV Tutarı", ",0.00", false, SummaryKind::Sum},
        {"NET_TUTAR", "Net Tutar", ",0.00", false, SummaryKind::Sum},
    };
    return c;
}

// The work orders with their invoices, by the invoice lines' work-order numbers.
const QString kSfInvoiceView = uR"(SELECT S.BOLGE, E.SERVIS_KOD, S.SER_ADI2 AS SER_ADI, E.IS_EMRI_NO, E.ARAC_GIRIS_TRH, E.SASI_NO,
       E.PLAKA_NO, C.FIRMA_ADI AS MUSTERI_ADI, F.SATIS_NO, F.FAT_NO, F.TARIH AS FAT_TARIH,
       CAST(round(CAST(F.GAR_TUTAR AS numeric), 2) AS double precision) AS GAR_TUTAR,
       CAST(round(CAST(F.BRUT_TUTAR AS numeric), 2) AS double precision) AS BRUT_TUTAR,
       CAST(round(CAST(F.ISK_TUTAR AS numeric), 2) AS double precision) AS ISK_TUTAR,
       CAST(round(CAST(F.TOP_TUTAR AS numeric), 2) AS double precision) AS TOP_TUTAR,
       CAST(round(CAST(F.KDV_TUTAR AS numeric), 2) AS double precision) AS KDV_TUTAR,
       CAST(round(CAST(F.NET_TUTAR AS numeric), 2) AS double precision) AS NET_TUTAR
  FROM ISEMRI E
  JOIN (SELECT DISTINCT L.BAYI_KOD, L.SATIS_NO, L.FYILI, L.IENO FROM SERFATDT L) FL
       ON FL.BAYI_KOD = E.SERVIS_KOD AND FL.IENO = E.IS_EMRI_NO
  JOIN SERFAT F ON F.BAYI_KOD = FL.BAYI_KOD AND F.SATIS_NO = FL.SATIS_NO AND F.FYILI = FL.FYILI
  LEFT JOIN SERVISLR S ON S.SER_KOD = E.SERVIS_KOD
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = E.SERVIS_KOD AND C.CARI_KOD = E.CARI_KOD
 WHERE COALESCE(btrim(C.FIRMA_ADI), '') <> '' AND COALESCE(btrim(S.BOLGE), '') <> '' {where}
 ORDER BY S.BOLGE, E.SERVIS_KOD, E.IS_EMRI_NO, F.TARIH)"_s;

bool sfFollowUp(const TSorgu &s) { return s.GeriDon == u"T"_s && s.sec10 == 1; }

// The user's followed work orders whose expected return lies from trh1 to trh2 - 30 days.
void sfAddFollowUp(ReportQuery &q, const TSorgu &s, const QString &dealer, const QString &order)
{
    // EXISTS tests for a follow-up without joining it, so a work order followed twice by the user
    // still yields its lines once. The dealer and order expressions are passed in because the two
    // statements that use this name them differently.
    QString cond = u"EXISTS (SELECT 1 FROM ZTMP_BAKIMTAKIP Z WHERE Z.SERVIS_KOD = "_s + dealer + u" AND Z.IS_EMRI_NO = "_s +
                   order + u" AND Z.USERID = %1"_s;
    QVariantList values{CurrentUser.login};
    if (IsRealDate(s.trh1)) {
        values << s.trh1;
        cond += u" AND Z.TAH_GELIS_TRH >= %2"_s;
    }
    // The upper limit takes the placeholder number from the values collected so far: %3 after a
    // lower limit, %2 without one. A trh2 of 31 March becomes a limit of 1 March.
    if (IsRealDate(s.trh2)) {
        values << s.trh2.addDays(-30);
        cond += u" AND Z.TAH_GELIS_TRH <= %"_s + QString::number(values.size());
    }
    // The bracket is closed last, once the optional dates are inside it, and the whole test is
    // added as one condition with its own values.
    q.add(u"where"_s, cond + u')', values);
}

// Reads a whole number or stops the report with a message naming the criterion. " 12 " gives 12;
// "12a", "1.5" and a value beyond the int range throw. Empty text throws as well, so callers test
// for it first.
int sfWholeNumber(const QString &text, const QString &caption)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) throw DbError(u"'%1' geçerli bir tam sayı değil (%2)."_s.arg(text.trimmed(), caption));
    return v;
}

// The conditions of the criteria record on the line statements.
void sfAddConditions(ReportQuery &q, const TSorgu &s)
{
    const QString w = u"where"_s;
    // Numbers first, so that a bad one leaves the statement as it was.
    const QString ageFrom = s.SorguStrY.trimmed(), ageTo = s.SorguStrZ.trimmed();
    // The 0 for an empty box is only a filler. Whether a limit applies is decided further down by
    // the text, so an entered "0" still counts as a limit.
    const int ageMin = ageFrom.isEmpty() ? 0 : sfWholeNumber(ageFrom, u"Araç Yaşı"_s);
    const int ageMax = ageTo.isEmpty() ? 0 : sfWholeNumber(ageTo, u"Araç Yaşı"_s);
    const int firmYear = s.str12.trimmed().isEmpty() ? 0 : sfWholeNumber(s.str12, u"Firma Yılı"_s);
    // Each campaign line is bound as a number; one that is not numeric stops the report with its
    // text in the message.
    QVariantList campaigns;
    for (const QString &l : CriteriaLines(s.SorguStrX)) {
        bool ok = false;
        const double no = l.toDouble(&ok);
        if (!ok) throw DbError(u"Servis Kampanya Noları: \"%1\" bir kampanya numarası değil."_s.arg(l));
        campaigns << no;
    }

    // Organisations of dealers and parts are tested by bit: a dealer with ORG_TIP 3 matches both 1
    // and 2. The vehicle's organisation must be equal.
    if (s.BayiOrg >= 0) q.add(w, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {s.BayiOrg});
    if (s.AracOrg >= 0) q.add(w, u"M.ORG_TIP = %1"_s, {s.AracOrg});
    // Besides the organisation this asks for source 'T', so a line without a stock card, whose P
    // columns are null, drops out.
    if (s.YPOrg > 0) q.add(w, u"(COALESCE(P.ORG_KOD, 0) & %1) > 0 AND P.KAYNAK = 'T'"_s, {s.YPOrg});
    // str10 has two uses: a region when SorguInt is 1, otherwise a dealer code.
    if (!s.str10.trimmed().isEmpty()) q.addEquals(w, s.SorguInt == 1 ? u"S.BOLGE"_s : u"F.BAYI_KOD"_s, s.str10);
    // In the line list, a limit on a column of E also removes the lines without a work order,
    // because a comparison with null is not true.
    q.addDateFrom(w, u"E.ARAC_GIRIS_TRH"_s, s.trh1);
    q.addDateTo(w, u"E.ARAC_GIRIS_TRH"_s, s.trh2);
    q.addDateFrom(w, u"E.TAHMINI_TES_TRH"_s, s.trh3);
    q.addDateTo(w, u"E.TAHMINI_TES_TRH"_s, s.trh4);
    q.addDateFrom(w, u"F.TARIH"_s, s.trh5);
    q.addDateTo(w, u"F.TARIH"_s, s.trh6);
    q.addEquals(w, u"E.ARAC_MODEL"_s, s.Yil);
    q.addIn(w, u"F.FAT_TUR"_s, CriteriaLines(s.Tip2));
    q.addIn(w, u"E.IE_TIP"_s, CriteriaLines(s.Tip1));
    q.addIn(w, u"M.CINS"_s, CriteriaLines(s.Model2));
    q.addIn(w, u"M.MODEL"_s, CriteriaLines(s.str1));
    q.addIn(w, u"S.BOLGE"_s, CriteriaLines(s.str11));
    switch (s.sec2) {
    case 1: q.add(w, u"D.PARCA_ISCILIK = 'P'"_s); break;
    case 2: q.add(w, u"D.PARCA_ISCILIK = 'I'"_s); break;
    // The parts' own organisation decides between the distributor's parts and outside ones.
    case 3: q.add(w, u"D.PARCA_ISCILIK = 'P' AND (COALESCE(P.ORG_KOD, 0) & 2) > 0"_s); break;
    // A part without a stock card counts as an outside part, since its missing organisation is
    // read as 0. With ORG_KOD 3 the test gives 2 and the line belongs to case 3; with ORG_KOD 1 it
    // gives 0 and belongs here.
    case 4: q.add(w, u"D.PARCA_ISCILIK = 'P' AND (COALESCE(P.ORG_KOD, 0) & 2) = 0"_s); break;
    default: break;
    }
    // The part's own group, else the group in the dealer's stock. It is the expression behind the
    // YP_GRUP column, so the filter agrees with what the list shows.
    q.addIn(w, u"COALESCE(P.PAY, SK.ANA_GRUP)"_s, CriteriaLines(s.Grup));
    q.addEquals(w, u"E.PLAKA_NO"_s, s.str2);
    q.addIn(w, u"E.SASI_NO"_s, CriteriaLines(s.str3));
    // Both name fields are searched as one text. COALESCE is needed because joining a null would
    // make the whole text null and hide the customer.
    q.addContains(w, u"COALESCE(C.FIRMA_ADI, '') || ' ' || COALESCE(C.FIRMA_ADI2, '')"_s, s.Ad, true);
    q.addRange(w, u"D.IENO"_s, s.str4, s.str5);
    q.addRange(w, u"F.FAT_NO"_s, s.str6, s.str7);
    if (firmYear > 0) q.add(w, u"F.FYILI = %1"_s, {firmYear});
    const QStringList parts = CriteriaLines(s.SorguStrP);
    // Codes in PI_KOD can stand on labour lines as well, so the line kind is limited too, but only
    // when codes are given; otherwise this would remove the labour from each report.
    if (!parts.isEmpty()) {
        q.add(w, u"D.PARCA_ISCILIK IN ('P', 'F')"_s);
        q.addIn(w, u"D.PI_KOD"_s, parts);
    }
    q.addIn(w, u"E.KAMPIE_NO"_s, campaigns);
    // Limits the lines to vehicles in the customer's park. A park row with a blank VNO counts by
    // its chassis number alone; one with a VNO counts only if it equals the VN of the work order's
    // customer card.
    if (s.sec8 > 0)
        q.add(w, u"E.SASI_NO IN (SELECT MP.SASE_NO FROM MUSTERIPARK MP WHERE MP.MUS_ID = %1 AND "
                 "(COALESCE(btrim(MP.VNO), '') = '' OR MP.VNO = C.VN))"_s,
              {s.sec8});
    // The age is the number of days divided by 365.0 and rounded down: 364 days give 0, 800 days
    // give 2, and an entry before the start gives -1. If a date is missing the age is null, and
    // the line fails either limit.
    if (!ageFrom.isEmpty()) q.add(w, kSfAge + u" >= %1"_s, {ageMin});
    if (!ageTo.isEmpty()) q.add(w, kSfAge + u" <= %1"_s, {ageMax});
    if (s.sec3 == 1) q.add(w, u"E.T5 = 1"_s);
}

// Puts together the statement of a kind, leaving {where} and, in one place, {order} for BuildQuery
// to fill.
QString sfStatement(int kind)
{
    // The shared text is copied first because replace() changes the string it works on. Its
    // lateral join takes one stock card per part, so several cards with the same code cannot
    // multiply the invoice lines and their sums.
    const QString lines = QString(kSfLines).replace(u"{work}"_s, kind == 0 ? kSfOuterWork : kSfInnerWork);
    // Works on single lines, so there is no grouping. Two of its values by example: a price of 100
    // with a purchase discount of 20 gives ALIS_FIYAT 80, and a support rate of 50 on a net of 90
    // plus a discount of 10 gives DESTEK_TUTAR 50.
    if (kind == 0) return QString(kSfKind0).replace(u"{from}"_s, lines).replace(u"{age}"_s, kSfAge);
    const bool discounts = kind == 1 || kind == 2 || kind == 6;
    const bool counts = kind == 5 || kind == 6;
    QString keys, group;
    switch (kind) {
    case 1:
        keys = u"F.BAYI_KOD, S.SER_ADI2 AS SER_ADI"_s;
        group = u"F.BAYI_KOD, S.SER_ADI2"_s;
        break;
    case 2:
        // GRAFIK_GRUP joins dealer, model group and vehicle kind into one chart label. It is built
        // from grouped columns alone and so needs no entry of its own in the grouping. COALESCE
        // keeps a vehicle without a model from making the label null.
        keys = u"F.BAYI_KOD, S.SER_ADI2 AS SER_ADI, M.CINS, M.MODEL AS ANA_MODEL, "
               "CAST(F.BAYI_KOD || ' ' || COALESCE(M.MODEL, '') || ' ' || COALESCE(M.CINS, '') AS varchar(60)) AS GRAFIK_GRUP"_s;
        group = u"F.BAYI_KOD, S.SER_ADI2, M.CINS, M.MODEL"_s;
        break;
    case 3:
        keys = u"F.BAYI_KOD, S.SER_ADI2 AS SER_ADI, E.IE_TIP"_s;
        group = u"F.BAYI_KOD, S.SER_ADI2, E.IE_TIP"_s;
        break;
    case 4:
        keys = u"S.BOLGE"_s;
        group = u"S.BOLGE"_s;
        break;
    case 5:
    case 6:
        // Year and month come from the invoice date, not from the work order. They must remain the
        // third and fourth result columns, because sfOrder sorts by those positions.
        keys = u"F.BAYI_KOD, S.SER_ADI2 AS SER_ADI, CAST(EXTRACT(YEAR FROM F.TARIH) AS integer) AS YIL, "
               "CAST(EXTRACT(MONTH FROM F.TARIH) AS integer) AS AY"_s;
        group = u"F.BAYI_KOD, S.SER_ADI2, EXTRACT(YEAR FROM F.TARIH), EXTRACT(MONTH FROM F.TARIH)"_s;
        break;
    }
    // The conditions stand before GROUP BY, so they choose invoice lines, not finished groups;
    // sums and averages cover only the lines that pass.
    const QString inner = u"SELECT "_s + keys + u",\n       "_s + sfFigures(discounts, counts) + u"\n  "_s + lines +
                          u" WHERE 1 = 1 {where}\n GROUP BY "_s + group;
    if (kind == 1 || kind == 2) return sfWithShares(inner);
    return inner + u"\n {order}"_s;
}

// Gives the sort order in the names that are visible where the statement holds {order}. The region
// comes first only in the line list of a report by region.
QString sfOrder(int kind, bool byRegion)
{
    switch (kind) {
    case 0:
        return QString(byRegion ? u"ORDER BY S.BOLGE, "_s : u"ORDER BY "_s) +
               u"F.BAYI_KOD, S.SER_ADI2, M.CINS, M.MODEL, M.ARC_MODEL_ADI, E.IE_TIP, D.ROW_ID"_s;
    // Kinds 1 and 2 are wrapped by sfWithShares, so outside the inner select only X is known; F
    // and M would be an error here.
    case 1: return u"ORDER BY X.BAYI_KOD"_s;
    case 2: return u"ORDER BY X.BAYI_KOD, X.CINS, X.ANA_MODEL"_s;
    case 3: return u"ORDER BY F.BAYI_KOD, E.IE_TIP"_s;
    case 4: return u"ORDER BY S.BOLGE"_s;
    // 3 and 4 are the positions of YIL and AY in the select list. A new key column in front of
    // them would silently change the sort.
    default: return u"ORDER BY F.BAYI_KOD, 3, 4"_s;
    }
}

// Shared by the grids of kinds 0 to 5 and by the invoice tab. Captions are set on the dataset's
// fields and then carried over to the grid.
void sfApplyColumns(GridView *g, Dataset *d, const QVector<SfColumn> &columns)
{
    for (const SfColumn &c : columns) SetFieldCaption(d, c.field, c.caption, c.format);
    ApplyFieldCaptions(g, d);
    QStringList order;
    for (const SfColumn &c : columns) order << QString::fromLatin1(c.field);
    // The list includes the hidden columns, which is why they are switched off only afterwards, in
    // the loop below.
    g->showOnly(order);
    for (const SfColumn &c : columns) {
        if (c.hidden) g->setColumnVisible(QString::fromLatin1(c.field), false);
        // A column without a format of its own gets a whole-number footer.
        if (c.footer != SummaryKind::None)
            g->setFooterSummary(QString::fromLatin1(c.field), c.footer, QString::fromLatin1(c.format ? c.format : ",0"));
    }
}

}   // namespace

// Turns a criteria record into the statement of a kind without running it. Conditions are added
// only for a record confirmed with GeriDon 'T'; with another value the statement stays
// unrestricted.
ReportQuery TFormSerFatList::BuildQuery(const TSorgu &s, int kind)
{
    if (kind < 0 || kind > 6) throw DbError(u"Bilinmeyen rapor tipi: %1"_s.arg(kind));
    ReportQuery q(sfStatement(kind));
    if (s.GeriDon == u"T"_s) {
        sfAddConditions(q, s);
        // Follow-up is a condition of the line list only; the grouped kinds ignore sec10.
        if (kind == 0 && s.sec10 == 1) sfAddFollowUp(q, s, u"D.BAYI_KOD"_s, u"D.IENO"_s);
    }
    q.addText(u"order"_s, sfOrder(kind, s.GeriDon == u"T"_s && s.SorguInt == 1));
    return q;
}

// The statement behind the invoice tab. It returns one row per invoice and work order, since its
// DISTINCT collapses the lines: five lines of one invoice on one work order give one row. Of the
// criteria it takes only the entry dates, the dealer or region and the follow-up; the remaining
// ones act on the line list alone.
ReportQuery TFormSerFatList::BuildInvoiceQuery(const TSorgu &s)
{
    ReportQuery q(kSfInvoiceView);
    if (s.GeriDon != u"T"_s) return q;
    const QString w = u"where"_s;
    q.addDateFrom(w, u"E.ARAC_GIRIS_TRH"_s, s.trh1);
    q.addDateTo(w, u"E.ARAC_GIRIS_TRH"_s, s.trh2);
    if (!s.str10.trimmed().isEmpty()) q.addEquals(w, s.SorguInt == 1 ? u"S.BOLGE"_s : u"E.SERVIS_KOD"_s, s.str10);
    if (s.sec10 == 1) sfAddFollowUp(q, s, u"E.SERVIS_KOD"_s, u"E.IS_EMRI_NO"_s);
    return q;
}

// Prepares datasets, models, buttons and the page of the kind, but reads no data; run() has to
// follow.
TFormSerFatList::TFormSerFatList(const TSorgu &criteria, QWidget *parent)
    : QDialog(parent), m_criteria(criteria), m_kind(criteria.sec4)
{
    setObjectName(u"FormSerFatList"_s);
    setWindowTitle(u"Servis Faturaları İstatistikleri"_s);
    resize(1180, 680);
    // Checked before a page is built, because buildPage would otherwise give an unknown kind a
    // plain grid.
    if (m_kind < 0 || m_kind > 6) throw DbError(u"Bilinmeyen rapor tipi: %1"_s.arg(m_kind));
    Query = new Dataset(&DM1().ReportConnection(), this);
    Query->setReadOnly(true);
    DsQuery = new DatasetModel(Query, this);
    DsQuery->setShowHiddenFields(true);
    QFatura = new Dataset(&DM1().ReportConnection(), this);
    QFatura->setReadOnly(true);
    DsFatura = new DatasetModel(QFatura, this);
    DsFatura->setShowHiddenFields(true);

    auto *l = new QVBoxLayout(this);
    lblBolge = new QLabel(this);
    lblBolge->setObjectName(u"lblBolge"_s);
    lblBolge->setStyleSheet(u"font-weight: bold;"_s);
    l->addWidget(lblBolge);
    // Only then does str10 hold a region that can be shown in the heading.
    const bool byRegion = m_criteria.GeriDon == u"T"_s && m_criteria.SorguInt == 1;
    lblBolge->setVisible(byRegion);
    if (byRegion) lblBolge->setText(u"Bölge : "_s + m_criteria.str10.trimmed());
    pages = new QStackedWidget(this);
    pages->setObjectName(u"cxPageControl1"_s);
    l->addWidget(pages, 1);
    auto *bottom = new QHBoxLayout;
    btnYazdir = AddFormButton(this, bottom, "btnYazdir", u"Yazdır"_s);
    btnAktar = AddFormButton(this, bottom, "btnAktar", u"Aktar"_s);
    btnGridSave = AddFormButton(this, bottom, "btnGridSave", u"Görünümü Sakla"_s);
    btnFatDokuman = AddFormButton(this, bottom, "btnFatDokuman", u"Faturaya Ekli Dokümanlar"_s);
    btnIEDokuman = AddFormButton(this, bottom, "btnIEDokuman", u"İş Emrine Ekli Dokümanlar"_s);
    bottom->addStretch();
    btnKapat = AddFormButton(this, bottom, "btnKapat", u"&Kapat"_s);
    l->addLayout(bottom);
    // The pivot page has no grid whose layout could be saved.
    btnGridSave->setVisible(m_kind != 6);
    // Only the rows of the line list carry the invoice and work-order numbers that the document
    // lookups need.
    btnFatDokuman->setVisible(m_kind == 0);
    btnIEDokuman->setVisible(m_kind == 0);
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] { PreviewDocument(printDocument(), this); }));
    connect(btnAktar, &QPushButton::clicked, this, Guarded([this] { exportShown(); }));
    connect(btnGridSave, &QPushButton::clicked, this, Guarded([this] { saveLayout(); }));
    connect(btnFatDokuman, &QPushButton::clicked, this, Guarded([this] { invoiceDocuments(); }));
    connect(btnIEDokuman, &QPushButton::clicked, this, Guarded([this] { workOrderDocuments(); }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
    // Comes last because it uses the page stack and the models created above.
    buildPage();
}

// Qt deletes child objects in the order they were added, which would take the datasets first, as
// they are created before the views. An explicitly deleted child leaves its parent's list, so it
// is not deleted twice, and delete on a null pointer does nothing.
TFormSerFatList::~TFormSerFatList()
{
    // The views go before the datasets they show.
    delete grid;
    delete gridFatura;
    delete chart;
    delete pivot;
}

// Builds one of three layouts: a pivot for kind 6, tabs with grid and chart for kind 0, and a grid
// for the others, with a chart below it in kinds 1 and 2. The views left out stay null, and the
// other methods go by that.
void TFormSerFatList::buildPage()
{
    auto *page = new QWidget(pages);
    page->setObjectName(u"tsKind%1"_s.arg(m_kind));
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    if (m_kind == 6) {
        pivot = new PivotView(page, u"cxPivot1"_s);
        pivot->setModel(DsQuery);
        l->addWidget(pivot);
    } else {
        // The window's name is the same for every kind, so the kind in this name is what tells
        // their grids apart when layouts are stored and loaded.
        grid = new GridView(page, u"cxGrid%1DBTableView1"_s.arg(m_kind));
        grid->setModel(DsQuery);
        grid->setFooterVisible(true);
    }
    if (m_kind == 0) {
        tabsKind0 = new QTabWidget(page);
        tabsKind0->setObjectName(u"pcKind0"_s);
        tabsKind0->addTab(grid, u"Fatura Kalem Raporu "_s);
        auto *chartPage = new QWidget(tabsKind0);
        chartPage->setObjectName(u"tsGrafik"_s);
        auto *cl = new QVBoxLayout(chartPage);
        auto *groupBar = new QHBoxLayout;
        groupBar->addWidget(new QLabel(u"Grup"_s, chartPage));
        cbGrafikGrup = new QComboBox(chartPage);
        cbGrafikGrup->setObjectName(u"cbGrafikGrup"_s);
        // The result column goes into the item's data, where regroupChart reads it; the caption is
        // only for display.
        for (auto [field, caption] : {std::pair{"SER_ADI", "Bayi"}, std::pair{"YIL", "Yıl"}, std::pair{"AY", "Ay"},
                                      std::pair{"CINS", "Araç Cinsi"}, std::pair{"ANA_MODEL", "Model Grubu"},
                                      std::pair{"SASI_NO", "Şase No"}, std::pair{"FAT_TUR", "Fatura Türü"},
                                      std::pair{"PARCA_ISCILIK", "Par./İş."}})
            cbGrafikGrup->addItem(QString::fromUtf8(caption), QString::fromLatin1(field));
        groupBar->addWidget(cbGrafikGrup);
        groupBar->addStretch();
        cl->addLayout(groupBar);
        chart = new ChartView(chartPage, u"cxChartKalem"_s);
        cl->addWidget(chart, 1);
        tabsKind0->addTab(chartPage, u"Grafik Raporu "_s);
        // Connected after the box is filled, because adding the first entry already changes the
        // current index and would trigger a regrouping too early.
        connect(cbGrafikGrup, &QComboBox::currentIndexChanged, this, Guarded([this] { regroupChart(); }));
        // The invoice tab exists only for a confirmed follow-up report. run() takes a non-null
        // gridFatura as the sign to run the second statement.
        if (m_criteria.sec10 == 1 && m_criteria.GeriDon == u"T"_s) {
            gridFatura = new GridView(tabsKind0, u"cxGridFaturaDBTableView1"_s);
            gridFatura->setModel(DsFatura);
            gridFatura->setFooterVisible(true);
            tabsKind0->addTab(gridFatura, u"Fatura Raporu"_s);
        }
        l->addWidget(tabsKind0);
    } else if (grid) {
        l->addWidget(grid, 2);
        if (m_kind == 1 || m_kind == 2) {
            chart = new ChartView(page, u"cxChart%1"_s.arg(m_kind));
            chart->setKind(m_kind == 1 ? ChartKind::Line : ChartKind::Bar);
            l->addWidget(chart, 1);
        }
    }
    pages->addWidget(page);
    pages->setCurrentWidget(page);
}

// Runs the report for the record given to the constructor. If the user cancels the main statement
// it returns at once, without captions or the invoice tab's rows.
void TFormSerFatList::run()
{
    BusyCursor busy;
    const ReportQuery q = BuildQuery(m_criteria, m_kind);
    const bool invoices = gridFatura != nullptr;
    // Both statements are built before either is run, so a criterion that cannot be read raises
    // its error while the datasets are still untouched.
    const ReportQuery qf = invoices ? BuildInvoiceQuery(m_criteria) : ReportQuery();
    q.applyTo(*Query);
    ReportRunOptions o;
    o.parent = this;
    o.shownValues = q.boundValues();
    // No "no data" message: an empty result shows an empty grid.
    if (RunReportQuery(*Query, o) == RunOutcome::Cancelled) return;
    // The outcome of this second run is not examined: if it is cancelled, the line list stays and
    // the captions are still set.
    if (invoices) {
        qf.applyTo(*QFatura);
        ReportRunOptions of;
        of.parent = this;
        of.shownValues = qf.boundValues();
        RunReportQuery(*QFatura, of);
    }
    // Captions, value lists and chart sources belong to the result's fields, so this follows the
    // run.
    captions();
    // Index 1 is the chart tab, the second one added in buildPage; a tab inserted before it would
    // change what sec5 opens.
    if (tabsKind0 && m_criteria.GeriDon == u"T"_s && m_criteria.sec5 == 1) tabsKind0->setCurrentIndex(1);
}

// Dresses the finished result according to the kind. Each branch pairs the result with the column
// lists made for the same statement.
void TFormSerFatList::captions()
{
    if (m_kind == 0) {
        sfApplyColumns(grid, Query, sfLineColumns());
        if (Field *f = Query->findField(u"IE_TIP"_s)) f->setValueList(u"cxIeTip"_s);
        // Set after sfApplyColumns, which gives PI_KOD no footer; this one counts the lines.
        grid->setFooterSummary(u"PI_KOD"_s, SummaryKind::Count, u",0"_s);
        if (gridFatura) sfApplyColumns(gridFatura, QFatura, sfInvoiceColumns());
        regroupChart();
    } else if (m_kind == 6) {
        for (const SfColumn &c : sfKeyColumns(6) + sfFigureColumns(6)) SetFieldCaption(Query, c.field, c.caption, c.format);
        pivot->refresh();
        pivot->setArea(u"SER_ADI"_s, PivotArea::Row);
        pivot->setArea(u"YIL"_s, PivotArea::Column);
        pivot->setArea(u"AY"_s, PivotArea::Column);
        // Only sums and counts become data fields, each totalled by Sum. The averages are left out
        // of the data area because adding them up over months or dealers would not give an
        // average.
        for (const char *f : {"PARCA_TOPLAM", "ISCILIK_TOPLAM", "TOPLAM", "FAT_ADET", "IE_ADET"}) {
            pivot->setArea(QString::fromLatin1(f), PivotArea::Data);
            pivot->setSummary(QString::fromLatin1(f), SummaryKind::Sum);
        }
        for (const SfColumn &c : sfKeyColumns(6) + sfFigureColumns(6)) {
            pivot->setFieldCaption(QString::fromLatin1(c.field), QString::fromUtf8(c.caption));
            if (c.format) pivot->setFieldFormat(QString::fromLatin1(c.field), QString::fromLatin1(c.format));
        }
        pivot->refresh();
        pivot->expandAll();
    } else {
        sfApplyColumns(grid, Query, sfKeyColumns(m_kind) + sfFigureColumns(m_kind));
        if (m_kind == 3)
            if (Field *f = Query->findField(u"IE_TIP"_s)) f->setValueList(u"cxIeTip"_s);
        if (chart) {
            chart->setTitle(m_kind == 1 ? u"Parça / İşçilik Ortalaması"_s : u"Model Bazında Parça / İşçilik Ortalaması"_s);
            // Kind 1 has one row per dealer, so the dealer's name is enough as category. Kind 2
            // has several rows per dealer and needs the combined label.
            chart->setSource(DsQuery, m_kind == 1 ? u"SER_ADI"_s : u"GRAFIK_GRUP"_s, {u"PARCA_ORT"_s, u"ISCILIK_ORT"_s});
        }
    }
    // Loaded last so that the user's saved layout wins over the default columns set above.
    if (grid) LoadGridLayout(objectName(), grid, GridLayoutFull);
}

// Called by captions() after a run and by the group box on each change. It needs no new query, as
// the chart takes the loaded rows from DsQuery. Outside kind 0 there is no group box and it does
// nothing.
void TFormSerFatList::regroupChart()
{
    if (!chart || !cbGrafikGrup) return;
    chart->setTitle(u"Fatura Kalemleri - "_s + cbGrafikGrup->currentText());
    chart->setSource(DsQuery, cbGrafikGrup->currentData().toString(), {u"NET"_s, u"ISK_TUT"_s});
}

// The grid that print and export work on. On the chart tab this is the line list, and for the
// pivot kind it is null, so callers must deal with the pivot first.
GridView *TFormSerFatList::shownGrid() const
{
    if (tabsKind0 && gridFatura && tabsKind0->currentWidget() == gridFatura) return gridFatura;
    return grid;
}

// Prints the pivot from its export source and otherwise the grid shown. The large paper applies to
// the line list only; the invoice tab keeps the default page.
PrintDocument TFormSerFatList::printDocument()
{
    if (pivot) {
        const auto source = pivot->exportSource(true);
        return BuildSourcePrint(*source, windowTitle(), listPageSetup());
    }
    GridPrintOptions o;
    o.title = windowTitle();
    o.expandGroups = true;
    // The line list is wide: A3 across, in a small type.
    if (shownGrid() == grid && m_kind == 0) {
        o.page.paper = QPageSize::A3;
        o.page.fontPt = 6;
    }
    return BuildGridPrint(shownGrid(), o);
}

void TFormSerFatList::exportShown()
{
    if (pivot) ShowPivotExportMenu(this, pivot, 0, 0, true);
    else ShowGridExportMenu(this, shownGrid(), 0, 0, true);
}

void TFormSerFatList::saveLayout()
{
    if (grid) SaveGridLayout(objectName(), grid, GridLayoutFull);
}

// Opens the documents of the current line's invoice. The lookup is an optional hook and may be
// unset, in which case the button does nothing.
void TFormSerFatList::invoiceDocuments()
{
    if (m_kind != 0 || !Query->hasCurrentRow() || !Neighbours().showDocuments) return;
    // The reference is dealer and sale number with a slash, each trimmed on its own: dealer "B01 "
    // and number "1234" give "B01/1234".
    const QString ref = Query->value(u"BAYI_KOD"_s).toString().trimmed() + u'/' + Query->value(u"SATIS_NO"_s).toString().trimmed();
    Neighbours().showDocuments(104, QVariant(ref), 0, 0);
}

void TFormSerFatList::workOrderDocuments()
{
    if (!Neighbours().showDocuments) return;
    QString dealer, order;
    // Outside the grid kinds both pointers are null and would compare equal, hence the extra test
    // of gridFatura. The invoice tab names its columns SERVIS_KOD and IS_EMRI_NO; if it has no
    // current row, the line list's row is used.
    if (shownGrid() == gridFatura && gridFatura && QFatura->hasCurrentRow()) {
        dealer = QFatura->value(u"SERVIS_KOD"_s).toString();
        order = QFatura->value(u"IS_EMRI_NO"_s).toString();
    } else if (Query->hasCurrentRow()) {
        dealer = Query->value(u"BAYI_KOD"_s).toString();
        // The grouped kinds have no IENO column, so the field is looked up before it is read.
        order = Query->findField(u"IENO"_s) ? Query->value(u"IENO"_s).toString() : QString();
    }
    // A line without a work-order number ends here, so no lookup is made with half a key.
    if (order.trimmed().isEmpty()) return;
    Neighbours().showDocuments(111, QVariant(dealer.trimmed() + u'/' + order.trimmed()), 0, 0);
}

// The criteria are taken by value, so the window works on its own copy. The rows are read before
// the window is shown; an error while building or running the report therefore leaves no window
// open, whereas a cancelled run still shows it, without captions.
void ShowServiceInvoiceStatistics(TSorgu criteria)
{
    TFormSerFatList form(criteria);
    form.run();
    Ui().execDialog(&form);
}
