/*
 * Runs the ten work order analyses, picked by the number in the criteria's sec4. A table of kinds
 * holds the SQL, columns, grouping and print title for each number, and the dialog takes its
 * behaviour from that entry. The constructor looks up the entry and builds the views; run() then
 * opens the query and sets captions, column order, footers and grouping on the result. run() has
 * to succeed before the dialog is shown. Excel and print work from the view on screen, and grid
 * and pivot share one dataset model, so one query serves both.
 */
#include "reports/work_order_analysis.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/export_table.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/reports_services.h"
#include "reports/work_order_criteria.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The work orders with their model M, dealer S and customer card C.
const QString kBase = u"FROM ISEMRI E LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP "
                      "LEFT JOIN SERVISLR S ON S.SER_KOD = E.SERVIS_KOD "
                      "LEFT JOIN BAYICARI C ON C.BAYI_KOD = E.SERVIS_KOD AND C.CARI_KOD = E.CARI_KOD "_s;
// Kinds 1 to 8 leave cancelled work orders out.
const QString kLive = u"WHERE COALESCE(E.IPTAL, 'H') <> 'E' {where} "_s;

// Returns twelve SQL sums joined by commas, one per month column of AY1. With value "1" the first
// is CAST(SUM(1 * A.OCAK1) AS integer) AS OCA. The statement around it has to join AY1 under the
// alias A on the month number. The value goes into the SQL unescaped, so pass a fixed expression
// and not user text.
QString months(const QString &value)
{
    // This array and the next are read with the same index, so a change of order in one must be
    // made in the other too.
    static const char *const cols[] = {"OCAK1", "SUBAT1", "MART1", "NISAN1", "MAYIS1", "HAZIRAN1",
                                       "TEMMUZ1", "AGUSTOS1", "EYLUL1", "EKIM1", "KASIM1", "ARALIK1"};
    static const char *const names[] = {"OCA", "SUB", "MAR", "NIS", "MAY", "HAZ", "TEM", "AGU", "EYL", "EKI", "KAS", "ARA"};
    QStringList out;
    for (int i = 0; i < 12; ++i)
        out << u"CAST(SUM(%1 * A.%2) AS integer) AS %3"_s.arg(value, QString::fromLatin1(cols[i]), QString::fromLatin1(names[i]));
    // There is no comma after the last sum, so the caller writes its own before further columns.
    return out.join(u", "_s);
}

// Grid columns for the sums of months(). The names must equal the aliases given there, because
// run() finds the fields by name. Here too the two arrays are paired by index.
QVector<AnalysisColumn> monthColumns()
{
    static const char *const names[] = {"OCA", "SUB", "MAR", "NIS", "MAY", "HAZ", "TEM", "AGU", "EYL", "EKI", "KAS", "ARA"};
    static const char *const captions[] = {"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"};
    QVector<AnalysisColumn> out;
    for (int i = 0; i < 12; ++i) out << AnalysisColumn{names[i], captions[i], ",0", false, SummaryKind::Sum};
    return out;
}

// Turns the type letter into its caption inside the SQL. A letter outside the list falls through
// to ELSE and shows as itself, so a new type stays visible as a group of its own. Kind 2 casts the
// result to varchar(15), so a longer caption added here would be cut there.
const QString kTypeCaption =
    u"CASE E.IE_TIP WHEN 'B' THEN 'P.Bakım' WHEN 'A' THEN 'Arıza' WHEN 'E' THEN 'P.Bak+Arıza' WHEN 'P' THEN 'PDI' "
    "WHEN 'H' THEN 'Hasar' WHEN 'Y' THEN 'Yol Yardımı' WHEN 'K' THEN 'Kontrol' WHEN 'M' THEN 'Muhtelif' "
    "WHEN 'G' THEN 'Garanti' WHEN 'D' THEN 'Diğer' ELSE E.IE_TIP END"_s;

// Kind 9: every line of the work orders (all of them, cancelled ones too) with its claim,
// the campaign's support, the part's retail price at the exit (else entry) date and its
// purchase discount. A claim line of the same dealer, claim, kind and code gives the price
// and amounts; claim line kinds 1, 3 and 5 are labour.
const QString kLinesSql = uR"(SELECT E.SERVIS_KOD, S.SER_ADI2 AS SER_ADI, E.IS_EMRI_NO, E.IE_TIP, E.ARAC_TIP, M.ARC_MODEL_ADI,
       E.PLAKA_NO, E.SASI_NO, E.MOTOR_NO, E.KM, E.ARAC_GIRIS_TRH, E.TAHMINI_TES_TRH, E.CIKIS_TRH, E.TAHMINI_TES_TRH AS TTT,
       E.PAR_TOP_TUTAR, E.IS_TOP_TUTAR, E.TOP_TUTAR,
       E.MUSTALIM_1, E.MUSTALIM_2, E.MUSTALIM_3, E.MUSTALIM_4, E.MUSTALIM_5,
       E.MUSTALIM_6, E.MUSTALIM_7, E.MUSTALIM_8, E.MUSTALIM_9, E.MUSTALIM_10, E.GENEL_DUR, E.TESLIM_EDEN, E.KAPANDI,
       A.GARANTI_BAS, A.GARANTI_BIT, A.EK_GARANTIGUN, A.GARANTI_KM, E.TEKRAR, E.BAKIM_KM, E.KAMPIE_NO,
       E.CARI_KOD, C.FIRMA_ADI, C.FIRMA_ADI2, C.TEL1, C.TEL3 AS GSM, C.ILI, C.VN,
       CAST(CASE WHEN DT.TIP = 'P' THEN CASE WHEN P.KAYNAK = 'T' THEN 'Norva Alım' ELSE 'Dış Alım' END
                 WHEN DT.TIP = 'F' THEN 'Fiyat Farkı' WHEN DT.TIP = 'A' THEN 'Açıklama' ELSE 'İşçilik' END AS varchar(12)) AS KALEM_TIP,
       DT.SIRANO, DT.KOD, DT.ADI, DT.MIKTAR, DT.ISK_ORAN, DT.GARANTI_TIPI,
       COALESCE(CL2.FIYAT, DT.BIRIM_FIYAT) AS FIYAT,
       CASE WHEN CL2.CI_KOD IS NOT NULL THEN CL2.TUTAR ELSE DT.MIKTAR * DT.BIRIM_FIYAT END AS TUTAR,
       CASE WHEN CL2.CI_KOD IS NOT NULL THEN CL2.NET
            ELSE DT.MIKTAR * DT.BIRIM_FIYAT * (100 - COALESCE(DT.ISK_ORAN, 0)) / 100 END AS NET_TUTAR,
       CL.CL_CLAIMNO, CL.CL_MER_ONAY, CL.CL_ONAY, CL.CL_DURUM, CL.CL_GARTIP, CL.CL_SIKAYET1, CL.CL_TESHIS1, CL.CL_TAMIR1,
       CL.CL_EXNO, CT.TALEP_TUTAR, CT.ONAY_TUTAR,
       P.ORG_KOD AS YP_ORG, P.KAYNAK,
       SP.ORAN AS DESTEK_ORAN, SP.ORAN / 100 * DT.MIKTAR * DT.BIRIM_FIYAT AS DESTEK_TUTAR,
       CASE WHEN DT.TIP = 'P' AND (COALESCE(P.ORG_KOD, 0) & 2) > 0
            THEN FN_GET_STOKFYTBYDATE(DT.STOK_KOD_NO, COALESCE(E.CIKIS_TRH, E.ARAC_GIRIS_TRH)) END AS PERAKENDE_FIYAT,
       P.RABAT, RB.ISK_ORAN AS ALIS_ISK,
       FN_GET_WORKDAYS(E.ARAC_GIRIS_TRH, COALESCE(E.CIKIS_TRH, E.TAHMINI_TES_TRH), 1) AS IS_GUNU
  FROM ISEMRI E
  JOIN VW_ISEMRID DT ON DT.SERVIS_KOD = E.SERVIS_KOD AND DT.ISEMRI_NO = E.IS_EMRI_NO
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
  LEFT JOIN SERVISLR S ON S.SER_KOD = E.SERVIS_KOD
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = E.SERVIS_KOD AND C.CARI_KOD = E.CARI_KOD
  LEFT JOIN ARAC A ON A.SASE_NO = E.SASI_NO
  LEFT JOIN STOK P ON P.STOK_KOD_NO = DT.STOK_KOD_NO
  LEFT JOIN CLAIMM CL ON CL.CL_BAYI = E.SERVIS_KOD AND CL.CL_CLAIMNO = DT.CLAIMNO
  LEFT JOIN (SELECT CI_BAYI, CI_CLAIMNO, SUM(CI_TTUTAR) AS TALEP_TUTAR, SUM(CI_GUNTUTAR) AS ONAY_TUTAR
               FROM CLAIMI GROUP BY CI_BAYI, CI_CLAIMNO) CT ON CT.CI_BAYI = CL.CL_BAYI AND CT.CI_CLAIMNO = CL.CL_CLAIMNO
  LEFT JOIN (SELECT CI_BAYI, CI_CLAIMNO, CAST(CASE WHEN CI_TIP IN (1, 3, 5) THEN 'I' ELSE 'P' END AS varchar(1)) AS TIP, CI_KOD,
                    MAX(CI_FIYAT) AS FIYAT,
                    SUM(CASE WHEN CI_TIP IN (1, 3) THEN COALESCE(CI_MIKTAR, 0) * COALESCE(CI_SURE, 0) ELSE CI_MIKTAR END) AS MIKTAR,
                    SUM(CI_TUTAR) AS TUTAR, SUM(CI_TTUTAR) AS NET
               FROM CLAIMI GROUP BY CI_BAYI, CI_CLAIMNO, CASE WHEN CI_TIP IN (1, 3, 5) THEN 'I' ELSE 'P' END, CI_KOD) CL2
         ON CL2.CI_BAYI = E.SERVIS_KOD AND CL2.CI_CLAIMNO = DT.CLAIMNO AND CL2.TIP = DT.TIP AND CL2.CI_KOD = DT.KOD
  LEFT JOIN MKAMPIE K ON K.SNO = E.KAMPIE_NO
  LEFT JOIN (SELECT KEY2, TEXT1, MAX(NUM3) AS NUM3 FROM PARAMLIST WHERE BAYI = 'ZZ' AND KEY3 = '_SRV_KAMP'
              GROUP BY KEY2, TEXT1) KP ON KP.KEY2 = K.SNO AND KP.TEXT1 = DT.STOK_KOD_NO
  CROSS JOIN LATERAL (SELECT CASE WHEN K.SNO IS NULL THEN NULL
                                  WHEN DT.TIP = 'P' AND (COALESCE(P.ORG_KOD, 0) & 2) > 0
                                       THEN CASE WHEN K.KAMP_TIP = 2 THEN KP.NUM3 ELSE K.MER_FAT_YP END
                                  WHEN DT.TIP = 'I' THEN K.MER_FAT_ISC END AS ORAN) SP
  LEFT JOIN (SELECT RABAT, MAX(ISK_ORAN) AS ISK_ORAN FROM RABAT WHERE SIP_TIP = 'S' AND ORG_TIP = 2 GROUP BY RABAT) RB
         ON RB.RABAT = P.RABAT
 WHERE 1 = 1 {where}
 ORDER BY E.SERVIS_KOD, E.IS_EMRI_NO, DT.TIP, DT.SIRANO)"_s;

// Kind 10: every work order with a number, once per technical campaign of its chassis
// (organisation 2) and part of that campaign's package, or once without a campaign. The
// dealer's purchases, purchases from its sub-dealers and campaign usage of each part are
// aggregated once per dealer and part and joined.
const QString kBulletinSql = uR"(SELECT E.SERVIS_KOD, S.SER_ADI2 AS SER_ADI, E.IS_EMRI_NO, E.IE_TIP, IT.TIP_TANIM AS IE_TIP_AD,
       E.PLAKA_NO, E.SASI_NO, E.MOTOR_NO, E.KM, E.ARAC_GIRIS_TRH, E.ARAC_GIRIS_SAAT, E.CIKIS_TRH, E.TAHMINI_TES_TRH,
       E.TAH_TES_SAAT, E.KAPANDI, A.GARANTI_BAS, A.GARANTI_BIT, A.EK_GARANTIGUN, A.GARANTI_KM, E.TEKRAR, E.BAKIM_KM,
       E.KAMPIE_NO, E.ARAC_TIP, E.ARAC_MODEL, E.CARI_KOD, C.FIRMA_ADI, C.TEL1, C.ILI,
       B.DOC_NO, B.AKTIF, B.KAMPKOD,
       CAST(CASE B.YAPILDI WHEN 0 THEN 'Yapılmadı' WHEN 1 THEN 'Yapıldı' WHEN 2 THEN 'Kontrol Edildi' WHEN 3 THEN 'İptal' END
            AS varchar(15)) AS YAPILDI,
       CAST(CASE WHEN B.DOC_NO IS NULL THEN NULL
                 WHEN B.YAPILDI = 1 AND B.YAP_BAYI = E.SERVIS_KOD AND B.YAP_IENO = E.IS_EMRI_NO THEN 'Evet' ELSE 'Hayır' END
            AS varchar(5)) AS BU_IE,
       B.STOK_KOD_NO,
       AL.ALIS_ADET, BD.ADET AS BAYIDEN_ALIS, KU.ADET AS KULLANIM_ADET,
       CASE WHEN B.STOK_KOD_NO IS NOT NULL
            THEN COALESCE(AL.ALIS_ADET, 0) + COALESCE(BD.ADET, 0) - COALESCE(KU.ADET, 0) END AS KALAN_ADET,
       SK.MIKTAR AS FIILI_STOK
  FROM ISEMRI E
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = E.ARAC_TIP
  LEFT JOIN SERVISLR S ON S.SER_KOD = E.SERVIS_KOD
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = E.SERVIS_KOD AND C.CARI_KOD = E.CARI_KOD
  LEFT JOIN ARAC A ON A.SASE_NO = E.SASI_NO
  LEFT JOIN IEMTRX IT ON IT.TIP = E.IE_TIP
  LEFT JOIN (SELECT K.SASE_NO, D.DOC_NO, D.AKTIF, D.KAMPKOD, K.YAPILDI, K.YAP_BAYI, K.YAP_IENO, R.STOK_KOD_NO
               FROM KAMPANYA K JOIN KAMPDOC D ON D.DOC_NO = K.DOC_NO AND D.ORG_TIP = 2
               LEFT JOIN IPARCAYR R ON R.IPNO = D.PAKETKOD) B ON B.SASE_NO = E.SASI_NO
  LEFT JOIN BULTEN_ALIS(NULL, NULL, 2, NULL, NULL) AL ON AL.BAYI_KOD = E.SERVIS_KOD AND AL.STOK_KOD = B.STOK_KOD_NO
  LEFT JOIN (SELECT CB.MERKEZ_BAYI, BS.STOK_KODU, SUM(COALESCE(BS.MIKTAR, 0)) AS ADET
               FROM BSATIS BS JOIN BAYICARI CB ON CB.BAYI_KOD = BS.BAYI AND CB.CARI_KOD = BS.CARIKOD
              WHERE BS.SAT_TIP = 'P' AND BS.TIP IN ('İ', 'R') AND CB.MERKEZ_BAYI IS NOT NULL
              GROUP BY CB.MERKEZ_BAYI, BS.STOK_KODU) BD ON BD.MERKEZ_BAYI = E.SERVIS_KOD AND BD.STOK_KODU = B.STOK_KOD_NO
  LEFT JOIN (SELECT K2.YAP_BAYI, R2.STOK_KOD_NO, SUM(COALESCE(R2.MIKTAR, 0)) AS ADET
               FROM KAMPANYA K2 JOIN KAMPDOC D2 ON D2.DOC_NO = K2.DOC_NO AND D2.ORG_TIP = 2
               JOIN IPARCAYR R2 ON R2.IPNO = D2.PAKETKOD
              WHERE K2.YAPILDI = 1 GROUP BY K2.YAP_BAYI, R2.STOK_KOD_NO) KU
         ON KU.YAP_BAYI = E.SERVIS_KOD AND KU.STOK_KOD_NO = B.STOK_KOD_NO
  LEFT JOIN SERSTK SK ON SK.SER_KOD = E.SERVIS_KOD AND SK.STOK_KOD = B.STOK_KOD_NO
 WHERE E.IS_EMRI_NO IS NOT NULL {where}
 ORDER BY E.SERVIS_KOD, E.IS_EMRI_NO, B.DOC_NO, B.STOK_KOD_NO)"_s;

// Builds the table of analyses. The entries are filled by position: number, SQL, columns, group
// fields, print title and, for kind 9, the flag that the rows are lines. The order of the columns
// is the order in the grid, and their names must match the aliases of the statement or the
// calculated fields added in the constructor. An empty print title turns printing off for that
// kind.
QVector<AnalysisKind> makeKinds()
{
    // A whole-number column with a sum in the footer: the rows already carry counts made by the
    // SQL, so the footer adds them up instead of counting rows.
    const auto count = [](const char *f, const char *c) { return AnalysisColumn{f, c, ",0", false, SummaryKind::Sum}; };
    QVector<AnalysisKind> k;
    // The model is a left join, so a work order whose model code is unknown still counts, in a
    // group with empty model fields. The field names of this kind are repeated in the pivot setup
    // of run(); rename them in both places.
    k << AnalysisKind{1,
                      u"SELECT S.SER_ADI2 AS BAYI, M.MODEL AS ANA_MODEL, M.ARC_MODEL_ADI AS MODEL_ADI, M.CINS, "
                      "CAST(COUNT(*) AS integer) AS IE_ADET "_s + kBase + kLive +
                          u"GROUP BY S.SER_ADI2, M.CINS, M.MODEL, M.ARC_MODEL_ADI "
                          "ORDER BY S.SER_ADI2, M.CINS, M.MODEL, M.ARC_MODEL_ADI"_s,
                      {{"BAYI", "Bayi", nullptr, true}, {"ANA_MODEL", "Ana Model"}, {"MODEL_ADI", "Model Adı"},
                       {"CINS", "Araç Cinsi"}, count("IE_ADET", "İş Emri Adet")},
                      {u"BAYI"_s},
                      u"İş Emri Adet (Bayi,Model Kırılımlı)"_s};
    // Grouped by the raw E.IE_TIP and not by its caption, which depends on that column alone. Two
    // different letters therefore stay two rows, even if their captions were made equal.
    k << AnalysisKind{2,
                      u"SELECT M.CINS, M.MODEL AS ANA_MODEL, M.ARC_MODEL_ADI AS MODEL_ADI, CAST("_s + kTypeCaption +
                          u" AS varchar(15)) AS IE_TIP, CAST(COUNT(*) AS integer) AS IE_ADET "_s + kBase + kLive +
                          u"GROUP BY M.CINS, M.MODEL, M.ARC_MODEL_ADI, E.IE_TIP ORDER BY M.CINS, M.MODEL, M.ARC_MODEL_ADI, E.IE_TIP"_s,
                      {{"ANA_MODEL", "Ana Model", nullptr, true}, {"MODEL_ADI", "Model Adı"}, {"CINS", "Araç Cinsi"},
                       {"IE_TIP", "İş Emri Tipi"}, count("IE_ADET", "İş Emri Adet")},
                      {u"ANA_MODEL"_s},
                      u"İş Emri Adet (Model, İş Emri Tipi)"_s};
    QVector<AnalysisColumn> k3{{"BAYI_KOD", "Bayi Kod"}, {"BAYI", "Bayi"}};
    k3 << monthColumns() << count("IE_ADET", "İş Emri Adet");
    // The join to AY1 has to stand between kBase and kLive, since kLive opens the WHERE clause. It
    // is an inner join on the month of the entry date, so a work order without that date drops out
    // of the total as well. The year plays no part: with a range from 2022 to 2023 both Januaries
    // add up in OCA.
    k << AnalysisKind{3,
                      u"SELECT E.SERVIS_KOD AS BAYI_KOD, S.SER_ADI2 AS BAYI, "_s + months(u"1"_s) +
                          u", CAST(COUNT(*) AS integer) AS IE_ADET "_s + kBase +
                          u"JOIN AY1 A ON A.AYLAR = EXTRACT(MONTH FROM E.ARAC_GIRIS_TRH) "_s + kLive +
                          u"GROUP BY E.SERVIS_KOD, S.SER_ADI2 ORDER BY S.SER_ADI2"_s,
                      k3,
                      {},
                      u"İş Emri Adet (Bayi,Ay)"_s};
    // The inner query counts per dealer and customer code, and the outer one fetches the address
    // card afterwards, so the card's many fields need not be grouped. COUNT(DISTINCT) skips empty
    // chassis numbers, so ARAC_ADET can be 0; the CASE then gives null instead of a division by
    // zero. The cast to numeric keeps the decimals: 7 work orders on 3 vehicles give 2.33, where
    // integer division would give 2.
    k << AnalysisKind{4,
                      u"SELECT X.SERVIS_KOD AS BAYI_KOD, S2.SER_ADI2 AS BAYI_ADI, X.CARI_KOD, C2.FIRMA_ADI, C2.YETKILI_ADI, "
                      "C2.YETKILI_SOYAD, C2.TEL1, C2.TEL2, C2.TEL3 AS GSM1, C2.TEL4 AS GSM2, C2.ADRES_1, C2.ADRES_2, C2.SEMT, "
                      "C2.ILI, C2.EMAIL, X.ARAC_ADET, X.IE_ADET, "
                      "CASE WHEN X.ARAC_ADET <> 0 THEN CAST(round(CAST(X.IE_ADET AS numeric) / X.ARAC_ADET, 2) AS double precision) "
                      "END AS ARAC_ORT, X.ILK_GELIS, X.SON_GELIS "
                      "FROM (SELECT E.SERVIS_KOD, E.CARI_KOD, MIN(E.ARAC_GIRIS_TRH) AS ILK_GELIS, MAX(E.ARAC_GIRIS_TRH) AS SON_GELIS, "
                      "CAST(COUNT(DISTINCT E.SASI_NO) AS integer) AS ARAC_ADET, CAST(COUNT(*) AS integer) AS IE_ADET "_s +
                          kBase + kLive +
                          u"GROUP BY E.SERVIS_KOD, E.CARI_KOD) X "
                          "LEFT JOIN BAYICARI C2 ON C2.BAYI_KOD = X.SERVIS_KOD AND C2.CARI_KOD = X.CARI_KOD "
                          "LEFT JOIN SERVISLR S2 ON S2.SER_KOD = X.SERVIS_KOD ORDER BY C2.FIRMA_ADI, X.SERVIS_KOD, X.CARI_KOD"_s,
                      {{"BAYI_KOD", "Bayi Kod"}, {"BAYI_ADI", "Bayi Adı"},
                       {"CARI_KOD", "Cari kod", nullptr, false, SummaryKind::Count}, {"FIRMA_ADI", "Firma Adı"},
                       {"YETKILI_ADI", "Yetkili Adı"}, {"YETKILI_SOYAD", "Yetkili Soyad"}, {"TEL1", "Tel1"}, {"TEL2", "Tel2"},
                       {"GSM1", "Gsm1 "}, {"GSM2", "Gsm 2"}, {"ADRES_1", "Adres 1"}, {"ADRES_2", "Adres 2"}, {"SEMT", "Semt"},
                       {"ILI", "İl"}, {"EMAIL", "E-mail"}, count("ARAC_ADET", "Araç Adet"), count("IE_ADET", "İş Emri Adet"),
                       {"ARAC_ORT", "AraçBaşı.Ort", ",0.00"}, {"ILK_GELIS", "İlk Geliş", "dd.MM.yyyy"},
                       {"SON_GELIS", "Son Geliş", "dd.MM.yyyy"}},
                      {},
                      u"Müşteri Listesi"_s};
    // A customer code is unique within a dealer only, so customers are counted by dealer and code
    // together. The slash keeps dealer "1" with customer "23" apart from dealer "12" with customer
    // "3". A customer with vehicles of two models counts once under each, so the footer sum can be
    // higher than the number of different customers.
    k << AnalysisKind{5,
                      u"SELECT M.MODEL AS ANA_MODEL, E.ARAC_TIP AS MODEL_KOD, M.ARC_MODEL_ADI AS MODEL_ADI, M.CINS, "
                      "CAST(COUNT(*) AS integer) AS IE_ADET, CAST(COUNT(DISTINCT E.SASI_NO) AS integer) AS ARAC_ADET, "
                      "CAST(COUNT(DISTINCT E.SERVIS_KOD || '/' || E.CARI_KOD) AS integer) AS MUS_ADET "_s +
                          kBase + kLive +
                          u"GROUP BY M.MODEL, E.ARAC_TIP, M.ARC_MODEL_ADI, M.CINS ORDER BY M.MODEL, E.ARAC_TIP"_s,
                      {{"ANA_MODEL", "Ana Model", nullptr, true}, {"MODEL_KOD", "Model Kod"}, {"MODEL_ADI", "Model Adı"},
                       {"CINS", "Araç Cinsi"}, count("IE_ADET", "İş Emri Adet"), count("ARAC_ADET", "Araç Adet"),
                       count("MUS_ADET", "Müşteri Adet")},
                      {u"ANA_MODEL"_s},
                      u"Müşteri Adet (Model Kırılımlı)"_s};
    QVector<AnalysisColumn> k6{{"ANA_MODEL", "Ana Model", nullptr, true}, {"MODEL_KOD", "Model Kod"},
                               {"MODEL_ADI", "Model Adı"}, {"CINS", "Araç Cins"}};
    // Kept in the result but hidden: the month columns of this kind count vehicles, while this one
    // counts work orders, so the two need not add up.
    k6 << monthColumns() << AnalysisColumn{"IE_ADET", "İş Emri Adet", ",0", true, SummaryKind::Sum};
    // Vehicles are counted per day first and the days are then added up by month. A chassis that
    // comes twice on the same day counts 1, and one that comes on two days of March counts 2 in
    // MAR. The outer query groups by model and model code alone, which is why the name and CINS go
    // through MAX. Rows without an entry date find no month and drop out.
    k << AnalysisKind{6,
                      u"SELECT X.ANA_MODEL, X.MODEL_KOD, MAX(X.MODEL_ADI) AS MODEL_ADI, MAX(X.CINS) AS CINS, "_s +
                          months(u"X.ARAC_ADET"_s) +
                          u", CAST(SUM(X.IE_ADET) AS integer) AS IE_ADET FROM (SELECT M.MODEL AS ANA_MODEL, E.ARAC_TIP AS MODEL_KOD, "
                          "M.ARC_MODEL_ADI AS MODEL_ADI, M.CINS, CAST(E.ARAC_GIRIS_TRH AS date) AS GIRIS, "
                          "COUNT(DISTINCT E.SASI_NO) AS ARAC_ADET, COUNT(*) AS IE_ADET "_s +
                          kBase + kLive +
                          u"GROUP BY M.MODEL, E.ARAC_TIP, M.ARC_MODEL_ADI, M.CINS, CAST(E.ARAC_GIRIS_TRH AS date)) X "
                          "JOIN AY1 A ON A.AYLAR = EXTRACT(MONTH FROM X.GIRIS) "
                          "GROUP BY X.ANA_MODEL, X.MODEL_KOD ORDER BY X.ANA_MODEL, X.MODEL_KOD"_s,
                      k6,
                      {u"ANA_MODEL"_s},
                      u"Müşteri Adet (Aylık Dağılım)"_s};
    // The VALUES list turns one work order into three rows, one per question, with TUR choosing
    // the answer list in TERCIHLR. Ten work orders give 30 answers in the grand total. The filter
    // looks at T1 alone: an order without it is left out even if T2 or T3 is filled, and an order
    // with it but no T2 counts under an empty choice. SIRA is there for the sort order, and the
    // cast in the first row sets the type of the captions.
    k << AnalysisKind{7,
                      u"SELECT Q.ANKET, W.MODEL, T.T_ACIKLAMA AS TERCIH, CAST(COUNT(*) AS integer) AS ADET "
                      "FROM (SELECT E.T1, E.T2, E.T3, M.MODEL "_s +
                          kBase + kLive +
                          u"AND E.T1 IS NOT NULL) W "
                          "CROSS JOIN LATERAL (VALUES (1, CAST('Radyo' AS varchar(10)), 7, W.T1), (2, 'Takım', 27, W.T2), "
                          "(3, 'Gazete', 3, W.T3)) Q(SIRA, ANKET, TUR, CEVAP) "
                          "LEFT JOIN TERCIHLR T ON T.T_TUR = Q.TUR AND T.T_NO = Q.CEVAP "
                          "GROUP BY Q.SIRA, Q.ANKET, W.MODEL, T.T_ACIKLAMA ORDER BY Q.SIRA, W.MODEL, T.T_ACIKLAMA"_s,
                      {{"ANKET", "Anket"}, {"MODEL", "Model"}, {"TERCIH", "Tercih"}, count("ADET", "Adet")},
                      {u"ANKET"_s},
                      {}};
    // GROUP BY and ORDER BY go by position, so a column put in among the first five of the select
    // list shifts the grouping, and the count has to stay behind them. A vehicle seen in 2022 and
    // again in 2023 counts once in each year, so the footer adds up vehicle years and not
    // different vehicles. ORG_TIP comes as a number and gets its text in run().
    k << AnalysisKind{8,
                      u"SELECT C.ILI AS MUS_ILI, M.ORG_TIP, M.CINS, M.MODEL AS ANA_MODEL, "
                      "CAST(EXTRACT(YEAR FROM E.ARAC_GIRIS_TRH) AS integer) AS SERVIS_YIL, "
                      "CAST(COUNT(DISTINCT E.SASI_NO) AS integer) AS ARAC_PARKI "_s +
                          kBase + kLive + u"GROUP BY 1, 2, 3, 4, 5 ORDER BY 1, 2, 3, 4, 5"_s,
                      {{"MUS_ILI", "Müşteri İli", nullptr, true}, {"ORG_TIP", "Organisayon"}, {"CINS", "Araç Cinsi"},
                       {"ANA_MODEL", "Ana Model"}, {"SERVIS_YIL", "Servis Yılı", "0"}, count("ARAC_PARKI", "Araç Parkı")},
                      {u"MUS_ILI"_s},
                      {}};
    // One row per work order line, so values of the whole order or claim repeat: an order with 5
    // lines shows its TOP_TUTAR five times. PAR_TOP_TUTAR, TALEP_TUTAR, ONAY_TUTAR and the like
    // therefore have no sum footer, while the line amounts do. GARANTI_BIT_REEL, SERVIS_SURE,
    // BAF_BIRIM and BAF_TUTAR are not in the SQL; they are calculated fields of the dataset. The
    // closing true makes BuildQuery() use the conditions meant for lines.
    k << AnalysisKind{9,
                      kLinesSql,
                      {{"SERVIS_KOD", "Bayi Kod"}, {"SER_ADI", "Bayi Adı"}, {"IS_EMRI_NO", "İş Emri No", nullptr, false, SummaryKind::Count},
                       {"IE_TIP", "İ.E.Tip"}, {"ARAC_TIP", "Model Kod"}, {"ARC_MODEL_ADI", "Model Adı"}, {"PLAKA_NO", "Plaka"},
                       {"SASI_NO", "Şase"}, {"MOTOR_NO", "Motor", nullptr, true}, {"KM", "Km", ",0"},
                       {"ARAC_GIRIS_TRH", "Giriş Trh", "dd.MM.yyyy"}, {"TAHMINI_TES_TRH", "Kapanış Trh", "dd.MM.yyyy"},
                       {"CIKIS_TRH", "Çıkış Trh", "dd.MM.yyyy"}, {"TTT", "TTT", "dd.MM.yyyy", true},
                       {"PAR_TOP_TUTAR", "Parça Top.", ",0.00", true}, {"IS_TOP_TUTAR", "İşçilik Top.", ",0.00", true},
                       {"TOP_TUTAR", "Genel Top.", ",0.00", true},
                       {"MUSTALIM_1", "Talep1", nullptr, true}, {"MUSTALIM_2", "Talep2", nullptr, true},
                       {"MUSTALIM_3", "Talep3", nullptr, true}, {"MUSTALIM_4", "Talep4", nullptr, true},
                       {"MUSTALIM_5", "Talep5", nullptr, true}, {"MUSTALIM_6", "Talep6", nullptr, true},
                       {"MUSTALIM_7", "Talep7", nullptr, true}, {"MUSTALIM_8", "Talep8", nullptr, true},
                       {"MUSTALIM_9", "Talep9", nullptr, true}, {"MUSTALIM_10", "Talep10", nullptr, true},
                       {"GENEL_DUR", "Genel Durum", nullptr, true}, {"TESLIM_EDEN", "Teslim Eden", nullptr, true},
                       {"KAPANDI", "Kapalı"}, {"GARANTI_BAS", "Garanti Baş.Trh", "dd.MM.yyyy"},
                       {"GARANTI_BIT", "Garanti Bit. (Std)", "dd.MM.yyyy"}, {"EK_GARANTIGUN", "Garanti Ek Gün"},
                       {"GARANTI_BIT_REEL", "Garanti Bitiş (Reel)", "dd.MM.yyyy"}, {"GARANTI_KM", "Garanti KM", ",0"},
                       {"TEKRAR", "Tekrar"}, {"BAKIM_KM", "Bakım Km", ",0", true}, {"KAMPIE_NO", "Ser.Kamp.No", "0"},
                       {"CARI_KOD", "Cari Kod", nullptr, true}, {"FIRMA_ADI", "Firma Adı"}, {"FIRMA_ADI2", "Firma Ünvan", nullptr, true},
                       {"TEL1", "Tel1", nullptr, true}, {"GSM", "GSM", nullptr, true}, {"ILI", "İl", nullptr, true},
                       {"VN", "Vergi No", nullptr, true}, {"KALEM_TIP", "Kalem Tip"}, {"SIRANO", "Sıra No"},
                       {"KOD", "Kod"}, {"ADI", "Açıklama"}, {"MIKTAR", "Miktar", ",0.##"}, {"ISK_ORAN", "İsk.Oran", ",0.##"},
                       {"GARANTI_TIPI", "Grn.Tip"}, {"FIYAT", "Fiyat", ",0.00"},
                       {"TUTAR", "Tutar", ",0.00", false, SummaryKind::Sum},
                       {"NET_TUTAR", "Net Tutar", ",0.00", false, SummaryKind::Sum}, {"CL_CLAIMNO", "Claim No", "0"},
                       {"CL_MER_ONAY", "Merkez Onay"}, {"CL_ONAY", "Bayi Durum"}, {"CL_DURUM", "Claim Durum"},
                       {"CL_GARTIP", "Garanti Tip"}, {"CL_SIKAYET1", "Şikayet", nullptr, true},
                       {"CL_TESHIS1", "Teşhis", nullptr, true}, {"CL_TAMIR1", "Onarım", nullptr, true},
                       {"CL_EXNO", "Ekstre No", "0"}, {"TALEP_TUTAR", "Claim Talep", ",0.00"},
                       {"ONAY_TUTAR", "Claim Onay", ",0.00"}, {"YP_ORG", "YP.Org."}, {"KAYNAK", "Kaynak"},
                       {"DESTEK_ORAN", "Destek Oran", ",0.##"}, {"DESTEK_TUTAR", "Destek Tutar", ",0.00", false, SummaryKind::Sum},
                       {"PERAKENDE_FIYAT", "Perakende Satış Fiyatı", ",0.00"}, {"RABAT", "Rabat"},
                       {"ALIS_ISK", "Alış İsk.", ",0.##"}, {"BAF_BIRIM", "BAF Birim", ",0.00"},
                       {"BAF_TUTAR", "BAF Tutar", ",0.00", false, SummaryKind::Sum}, {"IS_GUNU", "Servis İş Günü", ",0"},
                       {"SERVIS_SURE", "Servis Süresi (Takvim Günü)", ",0"}},
                      {},
                      {},
                      true};
    // Purchases, usage and stock belong to a dealer and part, so the same figures return on each
    // work order with that part, and they have no sum footer. KALAN_ADET is purchases plus
    // purchases from sub-dealers minus usage, with a missing figure taken as 0: 10 + 2 - 5 = 7.
    // The sub-dealer and usage sums stand outside {where}, so the report's criteria do not narrow
    // them. GARANTI_BIT_REEL and SERVIS_SURE are calculated fields here too.
    k << AnalysisKind{10,
                      kBulletinSql,
                      {{"SERVIS_KOD", "Bayi Kod"}, {"SER_ADI", "Bayi Adı"}, {"IS_EMRI_NO", "İş Emri No", nullptr, false, SummaryKind::Count},
                       {"IE_TIP", "İ.E.Tip", nullptr, true}, {"IE_TIP_AD", "İş Emri Tipi"}, {"PLAKA_NO", "Plaka"},
                       {"SASI_NO", "Şase"}, {"MOTOR_NO", "Motor", nullptr, true}, {"KM", "Km", ",0"},
                       {"ARAC_GIRIS_TRH", "Giriş Trh", "dd.MM.yyyy"}, {"ARAC_GIRIS_SAAT", "Giriş Saat", "HH:mm", true},
                       {"CIKIS_TRH", "Çıkış Trh", "dd.MM.yyyy"}, {"TAHMINI_TES_TRH", "Kapanış Trh", "dd.MM.yyyy"},
                       {"TAH_TES_SAAT", "Kapanış Saat", "HH:mm", true}, {"KAPANDI", "Kapalı"},
                       {"GARANTI_BAS", "Garanti Baş.Trh", "dd.MM.yyyy"}, {"GARANTI_BIT", "Garanti Bit. (Std)", "dd.MM.yyyy"},
                       {"EK_GARANTIGUN", "Garanti Ek Gün"}, {"GARANTI_BIT_REEL", "Garanti Bitiş (Reel)", "dd.MM.yyyy"},
                       {"GARANTI_KM", "Garanti KM", ",0", true}, {"TEKRAR", "Tekrar", nullptr, true},
                       {"BAKIM_KM", "Bakım Km", ",0", true}, {"KAMPIE_NO", "Ser.Kamp.No", "0", true},
                       {"ARAC_TIP", "Model Kod"}, {"ARAC_MODEL", "Model Yılı"}, {"CARI_KOD", "Cari Kod", nullptr, true},
                       {"FIRMA_ADI", "Firma Adı"}, {"TEL1", "Tel1", nullptr, true}, {"ILI", "İl", nullptr, true},
                       {"DOC_NO", "Kampanya No", "0"}, {"AKTIF", "Aktif"}, {"KAMPKOD", "Kampanya Kod"},
                       {"YAPILDI", "Kampanya Uygulandı"}, {"BU_IE", "Bu İş Emrinde Uygulandı"}, {"STOK_KOD_NO", "Parça Kodu"},
                       {"ALIS_ADET", "Alış Adet", ",0.##"}, {"BAYIDEN_ALIS", "Bayiden Alış", ",0.##"},
                       {"KULLANIM_ADET", "Kullanım Adet", ",0.##"}, {"KALAN_ADET", "Kalan Adet", ",0.##"},
                       {"FIILI_STOK", "Fiili Stok", ",0.##"}, {"SERVIS_SURE", "Servis Süresi (Takvim Günü)", ",0"}},
                      {},
                      {}};
    return k;
}

}   // namespace

// Looks a kind up by its number and not by its place in the table, so entries can be moved freely.
// An unknown number gives null, which both callers turn into a DbError.
const AnalysisKind *FindAnalysisKind(int kind)
{
    // Built on the first call and kept until the program ends. The dialog stores the pointer
    // returned from here, so the table must stay unchanged after it is built, and nobody may
    // delete an entry.
    static const QVector<AnalysisKind> kinds = makeKinds();
    for (const AnalysisKind &k : kinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Makes the query of the kind named in sec4, with the user's criteria added as conditions. It
// checks the number itself, as it works from the criteria and not from the dialog's m_kind.
ReportQuery TFormIsEmirList2::BuildQuery(const TSorgu &s)
{
    const AnalysisKind *k = FindAnalysisKind(s.sec4);
    if (!k) throw DbError(u"Bilinmeyen rapor tipi: %1"_s.arg(s.sec4));
    ReportQuery q(k->statement);
    // With another value in GeriDon the criteria are not applied, and the statement runs with no
    // more than its own fixed conditions.
    if (s.GeriDon == u"T"_s)
        AddWorkOrderConditions(q, s, k->lines ? WorkOrderConditions::AnalysisLines : WorkOrderConditions::Analysis);
    return q;
}

// Sets up the window and the dataset but reads no rows; that is left to run(). The parts depend on
// each other in order: m_kind first, then the dataset and its model, then the page that shows
// them.
TFormIsEmirList2::TFormIsEmirList2(const TSorgu &criteria, QWidget *parent)
    : QDialog(parent), m_criteria(criteria), m_kind(FindAnalysisKind(criteria.sec4))
{
    setObjectName(u"FormIsEmirList2"_s);
    setWindowTitle(u"İş Emirleri Listesi"_s);
    resize(1150, 650);
    // Checked before the first use of m_kind, since the buttons, calculated fields and page below
    // all read it.
    if (!m_kind) throw DbError(u"Bilinmeyen rapor tipi: %1"_s.arg(criteria.sec4));
    Query = new Dataset(&DM1().ReportConnection(), this);
    Query->setReadOnly(true);
    DsQuery = new DatasetModel(Query, this);
    DsQuery->setShowHiddenFields(true);
    auto *l = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    pages->setObjectName(u"cxPageControl1"_s);
    l->addWidget(pages, 1);
    auto *bottom = new QHBoxLayout;
    btnExcel = AddFormButton(this, bottom, "btnExcel", u"Excel"_s);
    btnYazdir = AddFormButton(this, bottom, "btnYazdir", u"Yazdır"_s);
    // Kind 9 alone can keep its grid view, and run() loads the saved view for the same kind. For
    // the others the pointer stays null, which the connect below tests.
    if (m_kind->kind == 9) btnGridSave = AddFormButton(this, bottom, "btnGridSave", u"Görünümü Sakla"_s);
    bottom->addStretch();
    btnKapat = AddFormButton(this, bottom, "btnKapat", u"&Kapat"_s);
    l->addLayout(bottom);
    // Kinds 7 to 10 have no print title, so their button stays grey.
    btnYazdir->setEnabled(!m_kind->printTitle.isEmpty());
    printTitle = m_kind->printTitle;
    connect(btnExcel, &QPushButton::clicked, this, Guarded([this] { excel(); }));
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] { print(); }));
    connect(btnKapat, &QPushButton::clicked, this, [this] { reject(); });
    if (btnGridSave)
        connect(btnGridSave, &QPushButton::clicked, this, Guarded([this] { SaveGridLayout(objectName(), grid, GridLayoutFull); }));
    // Kinds 9 and 10 list these fields among their columns, but their SQL does not deliver them.
    // They are added before run() opens the query, so that they exist when the captions are set by
    // field name.
    if (m_kind->kind >= 9) {
        Query->addCalculatedField(u"GARANTI_BIT_REEL"_s, QMetaType::QDateTime);
        Query->addCalculatedField(u"SERVIS_SURE"_s, QMetaType::Int);
        if (m_kind->kind == 9) {
            Query->addCalculatedField(u"BAF_BIRIM"_s, QMetaType::Double);
            Query->addCalculatedField(u"BAF_TUTAR"_s, QMetaType::Double);
        }
        Query->onCalcFields = [this](Dataset &d) { calcFields(d); };
    }
    buildPage();
}

// The views go first, while the model and dataset they show still exist; left to the dialog's own
// cleanup, the dataset could be deleted before them. Deleting a child takes it off its parent, so
// it is not deleted twice, and for kinds without a pivot the delete of a null pointer does
// nothing. m_kind belongs to the static table and is left alone.
TFormIsEmirList2::~TFormIsEmirList2()
{
    delete grid;
    delete pivot;
}

// Creates the view widgets for the kind and ties them to the model. The object names carry the
// number, as in cxGrid9DBTableView1. Columns are set up later by run(), since the fields are known
// once the query is open.
void TFormIsEmirList2::buildPage()
{
    // Only the kind's page exists; kind 1 shows its rows as a list and as a pivot.
    auto *page = new QWidget(pages);
    page->setObjectName(u"tsKind%1"_s.arg(m_kind->kind));
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    grid = new GridView(page, u"cxGrid%1DBTableView1"_s.arg(m_kind->kind));
    grid->setModel(DsQuery);
    grid->setFooterVisible(true);
    // Both tabs read the same DsQuery. For other kinds kind1Tabs and pivot stay null, and run()
    // and onPivot() rely on that.
    if (m_kind->kind == 1) {
        kind1Tabs = new QTabWidget(page);
        kind1Tabs->setObjectName(u"pcKind1"_s);
        kind1Tabs->addTab(grid, u"Liste"_s);
        pivot = new PivotView(kind1Tabs, u"cxPivot1"_s);
        pivot->setModel(DsQuery);
        kind1Tabs->addTab(pivot, u"  Pivot  "_s);
        l->addWidget(kind1Tabs);
    } else {
        l->addWidget(grid);
    }
    pages->addWidget(page);
    pages->setCurrentWidget(page);
}

// Fills the calculated fields of one row for kinds 9 and 10. The day fields depend on m_today, so
// run() sets that date before the rows are read.
void TFormIsEmirList2::calcFields(Dataset &d)
{
    SetWorkOrderDayFields(d, u"TAHMINI_TES_TRH"_s, m_today);
    // Kind 10 stops here: its statement has no PERAKENDE_FIYAT, and the two BAF fields were not
    // added to its dataset.
    if (m_kind->kind != 9) return;
    const QVariant retail = d.value(u"PERAKENDE_FIYAT"_s);
    // The SQL gives a retail price just for part lines whose ORG_KOD has bit 2 set. On other
    // lines, such as labour, both fields stay empty rather than 0.
    if (retail.isNull()) {
        d.setValue(u"BAF_BIRIM"_s, QVariant());
        d.setValue(u"BAF_TUTAR"_s, QVariant());
        return;
    }
    // Takes the purchase discount off the retail price. With 99.99 and 12.5 percent this is
    // 87.49125, rounded to 87.49. An empty discount reads as 0 and leaves the full price.
    const double unit = RoundTo2((100 - d.value(u"ALIS_ISK"_s).toDouble()) / 100 * retail.toDouble());
    d.setValue(u"BAF_BIRIM"_s, unit);
    // Multiplies the rounded unit price, so the total agrees with the price shown in the row: 3
    // pieces at 87.49 make 262.47, while the unrounded price would give 262.47375.
    d.setValue(u"BAF_TUTAR"_s, d.value(u"MIKTAR"_s).toDouble() * unit);
}

// Opens the query and dresses the views for the kind. It returns false when the query ends without
// rows, and the caller then does not show the window. The setup follows the query because it works
// on the fields of the result.
bool TFormIsEmirList2::run()
{
    BusyCursor busy;
    const ReportQuery q = BuildQuery(m_criteria);
    // The month report prints its date range in the title, as in "İş Emri Adet (Bayi,Ay)
    // 01.01.2023 - 31.03.2023". An unset date leaves its side of the dash empty. The text starts
    // again from the table's title, so a second run does not add the range twice.
    if (m_kind->kind == 3 && m_criteria.GeriDon == u"T"_s) {
        const auto shortDate = [](const QDateTime &d) { return IsRealDate(d) ? d.date().toString(u"dd.MM.yyyy"_s) : QString(); };
        printTitle = m_kind->printTitle + u' ' + shortDate(m_criteria.trh1) + u" - "_s + shortDate(m_criteria.trh2);
    }
    q.applyTo(*Query);
    // Has to come before the query runs, because calcFields() uses this date for the rows it
    // computes. It is taken from the server, so a wrong clock on the PC does not change the day
    // counts.
    m_today = ServerNow().date();
    ReportRunOptions o;
    o.noDataMessage = u"Sorguya Dahil Bilgi Yok"_s;
    o.parent = this;
    o.shownValues = q.boundValues();
    if (RunReportQuery(*Query, o) != RunOutcome::Rows) return false;
    // Captions and formats go on the dataset fields first; ApplyFieldCaptions() below hands them
    // on to the grid, so it must stay after this loop.
    for (const AnalysisColumn &c : m_kind->columns) {
        SetFieldCaption(Query, c.field, c.caption, c.format);
        if (c.hidden)
            if (Field *f = Query->findField(QString::fromLatin1(c.field))) f->setVisible(false);
    }
    // Kind 8 is the one that selects ORG_TIP; for the others the field is not found and the line
    // does nothing.
    if (Field *f = Query->findField(u"ORG_TIP"_s)) f->setValueList(u"cxRepOrg"_s);
    // Kind 2 has an IE_TIP too, but its SQL has already turned the letter into text. The list that
    // translates letters is therefore limited to kinds 9 and 10, which deliver the raw letter.
    if (m_kind->kind >= 9)
        if (Field *f = Query->findField(u"IE_TIP"_s)) f->setValueList(u"cxIeTip"_s);
    ApplyFieldCaptions(grid, Query);
    // Puts the grid columns in the order of the kind's table. Hidden columns are in the list as
    // well, so the loop after it has to switch them off again.
    QStringList order;
    for (const AnalysisColumn &c : m_kind->columns) order << QString::fromLatin1(c.field);
    grid->showOnly(order);
    for (const AnalysisColumn &c : m_kind->columns)
        if (c.hidden) grid->setColumnVisible(QString::fromLatin1(c.field), false);
    // Gives the total below the grid and the one per group the same summary. Both use the
    // whole-number format, also for amounts whose cells show two decimals.
    for (const AnalysisColumn &c : m_kind->columns)
        if (c.footer != SummaryKind::None) {
            grid->setFooterSummary(QString::fromLatin1(c.field), c.footer, u",0"_s);
            grid->setGroupSummary(QString::fromLatin1(c.field), c.footer, u",0"_s);
        }
    if (!m_kind->groupFields.isEmpty()) {
        grid->groupBy(m_kind->groupFields);
        grid->expandAll();
    }
    // Loaded after the defaults above, so the user's saved view wins. Placed earlier, its column
    // order and visibility would be overwritten by the standard ones.
    if (m_kind->kind == 9) LoadGridLayout(objectName(), grid, GridLayoutFull);
    // Rows nest as dealer, main model, model name, with CINS left as a filter. The captions are
    // set again because ApplyFieldCaptions() was given the grid alone. refresh() comes after the
    // areas and the summary, so the pivot is worked out from the finished setup and then opened
    // fully.
    if (pivot) {
        pivot->setArea(u"BAYI"_s, PivotArea::Row);
        pivot->setArea(u"ANA_MODEL"_s, PivotArea::Row);
        pivot->setArea(u"MODEL_ADI"_s, PivotArea::Row);
        pivot->setArea(u"CINS"_s, PivotArea::Filter);
        pivot->setArea(u"IE_ADET"_s, PivotArea::Data);
        pivot->setSummary(u"IE_ADET"_s, SummaryKind::Sum);
        pivot->setFieldCaption(u"BAYI"_s, u"Bayi"_s);
        pivot->setFieldCaption(u"ANA_MODEL"_s, u"Ana Model"_s);
        pivot->setFieldCaption(u"MODEL_ADI"_s, u"Model Adı"_s);
        pivot->setFieldCaption(u"CINS"_s, u"Araç Cinsi"_s);
        pivot->setFieldCaption(u"IE_ADET"_s, u"İş Emri Adet"_s);
        pivot->setFieldFormat(u"IE_ADET"_s, u",0"_s);
        pivot->refresh();
        pivot->expandAll();
    }
    return true;
}

// Tells excel() and printDocument() which view the user is looking at. Without tabs, which means
// every kind but 1, the answer is false and the grid is used.
bool TFormIsEmirList2::onPivot() const { return kind1Tabs && kind1Tabs->currentWidget() == pivot; }

void TFormIsEmirList2::excel()
{
    if (onPivot()) ShowPivotExportMenu(this, pivot, 0, 0, true);
    else ShowGridExportMenu(this, grid, 0, 0, true);
}

// Builds the document from the view on screen. The grid is printed with its groups expanded, so
// rows in a group the user has closed are asked for as well.
PrintDocument TFormIsEmirList2::printDocument()
{
    if (onPivot()) {
        // Held in a local variable so that the source stays alive while BuildSourcePrint() reads
        // from it.
        const auto source = pivot->exportSource(true);
        return BuildSourcePrint(*source, printTitle, listPageSetup());
    }
    GridPrintOptions o;
    o.title = printTitle;
    o.expandGroups = true;
    return BuildGridPrint(grid, o);
}

void TFormIsEmirList2::print()
{
    // The same rule as for the button, repeated for callers that reach print() in another way.
    if (printTitle.isEmpty()) return;
    PreviewDocument(printDocument(), this);
}

// Runs the report first and opens the window after that, so an empty result brings the message
// from run() and no blank dialog. The form lives on the stack and is gone with its dataset when
// the modal dialog closes. An unknown sec4 leaves this function as a DbError from the constructor.
void ShowWorkOrderAnalysisReport(TSorgu criteria)
{
    TFormIsEmirList2 form(criteria);
    if (!form.run()) return;
    Ui().execDialog(&form);
}
