/*
 * Collects the criteria for seven reports on prospective customers, turns them into one SQL
 * statement with bound values and shows the result in a window with printing and Excel export.
 * GetProspectReportCriteria() runs the dialog over a record that outlives it and hands the caller
 * the result; ShowProspectReports() takes such a record, builds the form, calls run() and opens
 * the window only if that succeeded. The report number in sec3 picks the statement, the dataset,
 * the grid and the page alike, so these share one numbering from 0 to 6. Ratios and fill rates are
 * computed per row on the client from counts the statements return. The prints read the rows
 * already loaded and do not run the report query again.
 */
#include "reports/potential_customer_reports.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_layout.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "core/text/text_helpers.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/reports_services.h"
#include "reports/sales_report_support.h"
#include "sales/sales_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <tuple>

using namespace Qt::StringLiterals;

// The position is the report number kept in TSorgu::sec3: 0 is the list, 3 the ratios, 5 the
// contact report. The cases of statement(), the form's pages and run() use the same numbers, so an
// entry can't be moved or inserted here alone.
const char *const kProspectReportTypes[7] = {"Liste", "Aylık Dağılım", "Bilgi Doluluk Oranı", "Bayi/Alan Bazında Oranlar",
                                             "Test Sürüşleri", "Görüşme Raporu", "YS.Değerlendirme Raporu"};

namespace prospects {

// The dialog's record, kept for the program's life.
TSorgu g_criteria = [] {
    // The organisation choices start at -1, which the filter reads as "not chosen": addFilter()
    // tests BayiOrg and AracOrg with >= 0 and accepts only 1 and 2 for SorguSecLInt.
    TSorgu s = EmptySorgu();
    s.BayiOrg = s.AracOrg = s.SorguSecLInt = -1;
    return s;
}();

// Holds plain literals so that the tables below can be written as short lists; add() converts them
// from UTF-8 because the texts contain Turkish letters.
struct Code {
    const char *code, *text;
};
// One table per column, used twice: decodeSql() turns it into a CASE expression on the server and
// ProspectCodeText() looks codes up on the client. A column without a table yields an empty list
// through value(), and both then give back the stored code.
const QHash<QString, QVector<QPair<QString, QString>>> &codeTables()
{
    // Built on the first call and kept, so the reference returned stays valid for later callers.
    static const QHash<QString, QVector<QPair<QString, QString>>> t = [] {
        QHash<QString, QVector<QPair<QString, QString>>> h;
        const auto add = [&h](const char *col, std::initializer_list<Code> codes) {
            auto &v = h[QString::fromLatin1(col)];
            for (const Code &c : codes) v.append({QString::fromUtf8(c.code), QString::fromUtf8(c.text)});
        };
        add("PM_CINSIYET", {{"E", "Bay"}, {"F", "Firma"}, {"K", "Bayan"}});
        add("NEREDEN", {{"A", "Davetiye"}, {"D", "Diğer"}, {"E", "Eski Müşteri"}, {"F", "Fuar Etkinliği"}, {"G", "Gazete İlanı"},
                        {"I", "İnternet"}, {"K", "İkinci El"}, {"R", "Radyo İlanı"}, {"S", "Tesadüf"}, {"V", "Tavsiye"},
                        {"Z", "Aktif Ziyaret"}});
        // The codes rise with the percentage, and addFilter() relies on that order: its "active
        // customer" condition PM_DURUM >= '2' takes the codes 2, 3 and 4, that is %50 and above.
        add("PM_DURUM", {{"0", "%0"}, {"1", "%25"}, {"2", "%50"}, {"3", "%75"}, {"4", "%100"}});
        add("PM_STATU", {{"-", "Alış Faturası"}, {"B", "Bağlantı"}, {"F", "Fatura"}, {"O", "Opsiyon"}, {"P", "Ödeme Planı"}});
        add("PM_SONDURUM", {{"A", "Satıldı"}, {"D", "Başka Bayiden"}, {"H", "Hatırlat"}, {"R", "Rakipten Aldı"}, {"S", "Satış Föyü"},
                            {"V", "Vazgeçti"}});
        add("PM_IRTIBAT", {{"A", "Fuar/Etk/İnt"}, {"S", "Showrom"}, {"T", "Telefon"}, {"Y", "Yerinde"}});
        return h;
    }();
    return t;
}

// The decoded text of a column as an SQL expression (the codes are the program's own).
QString decodeSql(const QString &column, const QString &expression)
{
    // For PM_CINSIYET this gives CASE P.PM_CINSIYET WHEN 'E' THEN 'Bay' ... ELSE P.PM_CINSIYET
    // END, so an unknown code shows as stored. Codes and texts are pasted between quotes, so an
    // apostrophe in a table text would end the literal early. The result has to be joined with +
    // and not passed through arg(), since a text such as %25 would be taken for a place marker.
    QString sql = u"CASE "_s + expression;
    for (const auto &c : codeTables().value(column)) sql += u" WHEN '%1' THEN '%2'"_s.arg(c.first, c.second);
    return sql + u" ELSE "_s + expression + u" END"_s;
}

// The grouping attributes of the ratio page: column, decoded with its table or shown as stored.
const char *const kAttributes[5] = {"NEREDEN", "PM_CINSIYET", "PM_SEKTOR", "PM_MESLEK", "PM_IL"};

// The position is the index of the cbSiralama box and the value of m_order. Each order ends with
// the prospect number to settle ties. Only the first keeps a dealer's rows together and sorted by
// salesperson, and listPrint() prints dealer groups for that one alone.
const char *const kOrders[5] = {"P.PM_BAYI, P.PM_PER, P.PM_NO", "P.PM_BAYI, P.PM_TRH, P.PM_NO", "P.PM_PER, P.PM_BAYI, P.PM_NO",
                                "P.PM_AD, P.PM_BAYI, P.PM_NO", "P.PM_IL, P.PM_BAYI, P.PM_NO"};

// These are column aliases in the SQL and field names on the client, read with fromLatin1, so they
// must stay plain ASCII. The captions beside them have Turkish letters and go through fromUtf8;
// both arrays run from January to December.
const char *const kPmMonths[12] = {"OCA", "SUB", "MAR", "NIS", "MAY", "HAZ", "TEM", "AGU", "EYL", "EKI", "KAS", "ARA"};
const char *const kPmMonthCaptions[12] = {"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"};

// name is the computed percentage column, and name followed by _DOLU is the count column the
// statement returns for it. column is the field of POTANMUS that is examined, and phone selects
// which character position must be filled.
struct FillField {
    const char *name, *column, *caption;
    bool phone;
};
// Adding an entry is enough to extend the fill-rate report: the statement, the computed columns,
// the hiding of the counts and the print all loop over this array.
const FillField kFillFields[] = {
    {"TEL1", "PM_TEL1", "Tel1", true},         {"TEL2", "PM_TEL2", "Tel2", true},
    {"GSM1", "PM_TEL3", "Gsm1", true},         {"GSM2", "PM_TEL4", "Gsm2", true},
    {"MESLEK", "PM_MESLEK", "Meslek", false},  {"SEKTOR", "PM_SEKTOR", "Sektör", false},
    {"ADRES", "PM_ADRES1", "Adres", false},    {"IRTIBAT", "PM_IRTIBAT", "İrtibat", false},
    {"ALIMSEKLI", "PM_ALIMSEKLI", "AlımŞekli", false}, {"NEREDEN", "NEREDEN", "Glş.Neden", false},
    {"EMAIL", "PM_EMAIL", "E-Mail", false},
};

// Yields twelve columns, the first being the count of rows whose month is 1 under the alias OCA.
// The text ends in a comma, so the caller must put another column after it. Only the month is
// tested, so January of two different years adds up in one column unless the date criteria narrow
// the range. A row without a date counts in no month but still in TOPLAM.
QString monthCounts(const QString &dateColumn)
{
    QString sql;
    for (int m = 0; m < 12; ++m)
        sql += u"CAST(SUM(CASE WHEN EXTRACT(MONTH FROM %1) = %2 THEN 1 ELSE 0 END) AS integer) AS %3, "_s.arg(dateColumn).arg(m + 1).arg(
            QString::fromLatin1(kPmMonths[m]));
    return sql;
}

// Returns the SQL of a report with the slots that addFilter() fills: {where}, and for type 6 also
// {tests}. The conditions put there name the aliases P for the prospect and S for the dealer, so
// each variant has to join both. WHERE 1 = 1 lets a slot be empty or begin with AND. Only type 3
// uses attribute and only the list uses order.
QString statement(int type, int order, int attribute)
{
    // The left join keeps prospects whose dealer code has no row in SERVISLR; they appear with an
    // empty dealer name.
    const QString prospect = u"FROM POTANMUS P LEFT JOIN SERVISLR S ON S.SER_KOD = P.PM_BAYI"_s;
    switch (type) {
    case 1:
        return u"SELECT S.SER_ADI2, "_s + monthCounts(u"P.PM_TRH"_s) + u"CAST(COUNT(*) AS integer) AS TOPLAM "_s + prospect
               + u" WHERE 1 = 1 {where} GROUP BY S.SER_ADI2 ORDER BY S.SER_ADI2"_s;
    case 2: {
        QString sql = u"SELECT S.SER_ADI2, CAST(COUNT(*) AS integer) AS PM_CNT"_s;
        for (const FillField &f : kFillFields) {
            const QString c = u"P."_s + QString::fromLatin1(f.column);
            // A field counts as filled when the character at this position exists and is not a
            // blank: the seventh for phone fields, the first for others. A phone field of six
            // characters therefore counts as empty, and so does a name starting with a blank. For
            // NULL the condition is not true and the ELSE branch gives 0.
            const int at = f.phone ? 7 : 1;
            sql += u", CAST(SUM(CASE WHEN length(%1) >= %2 AND substr(%1, %2, 1) <> ' ' THEN 1 ELSE 0 END) AS integer) AS %3_DOLU"_s
                       .arg(c)
                       .arg(at)
                       .arg(QString::fromLatin1(f.name));
        }
        return sql + u" "_s + prospect + u" WHERE 1 = 1 {where} GROUP BY S.SER_ADI2 ORDER BY S.SER_ADI2"_s;
    }
    case 3: {
        // A column name can't be a bound value, so it is taken from the fixed array, with the
        // index held between 0 and 4.
        const QString attr = u"P."_s + QString::fromLatin1(kAttributes[qBound(0, attribute, 4)]);
        // The rows are filtered once in base and counted at four levels: dealer and group, dealer,
        // group, overall. With 3 rows of a group among a dealer's 10, 5 of that group overall and
        // 20 rows in all, the line carries 3, 10, 5 and 20. IS NOT DISTINCT FROM is needed because
        // a plain = would drop the lines whose dealer name or group is NULL. Dealers are told
        // apart by name here, so two with the same name are counted as one.
        return u"WITH base AS (SELECT S.SER_ADI2, CAST("_s + attr + uR"( AS varchar(40)) AS GRUP_DEGER )"_s + prospect + uR"(
                     WHERE 1 = 1 {where}),
     a AS (SELECT SER_ADI2, GRUP_DEGER, COUNT(*) AS ADET FROM base GROUP BY SER_ADI2, GRUP_DEGER),
     d AS (SELECT SER_ADI2, COUNT(*) AS BAYI_TOPLAM FROM base GROUP BY SER_ADI2),
     g AS (SELECT GRUP_DEGER, COUNT(*) AS GRUP_TOPLAM FROM base GROUP BY GRUP_DEGER),
     t AS (SELECT COUNT(*) AS GENEL_TOPLAM FROM base)
SELECT a.SER_ADI2, COALESCE(a.GRUP_DEGER, '-') AS GRUP_DEGER, CAST(a.ADET AS integer) AS ADET,
       CAST(d.BAYI_TOPLAM AS integer) AS BAYI_TOPLAM, CAST(g.GRUP_TOPLAM AS integer) AS GRUP_TOPLAM,
       CAST(t.GENEL_TOPLAM AS integer) AS GENEL_TOPLAM
  FROM a JOIN d ON d.SER_ADI2 IS NOT DISTINCT FROM a.SER_ADI2
  JOIN g ON g.GRUP_DEGER IS NOT DISTINCT FROM a.GRUP_DEGER CROSS JOIN t
 ORDER BY a.SER_ADI2, a.GRUP_DEGER)"_s;
    }
    case 4:
        // One row per test drive. The prospect is found by dealer code and prospect number
        // together, and a drive without such a prospect drops out through the inner join.
        return uR"(SELECT T.*, P.PM_AD, P.PM_AD2, P.PM_YETAD, P.PM_YETSOY, P.PM_TEL1, P.PM_TEL3, S.SER_ADI2,
       CAST(P.PM_NOT AS text) AS NOTLAR, CAST(EXTRACT(YEAR FROM T.TARIH) AS integer) AS YIL,
       CAST(EXTRACT(MONTH FROM T.TARIH) AS integer) AS AY
  FROM TESTSRS T JOIN POTANMUS P ON P.PM_BAYI = T.BAYI_KOD AND P.PM_NO = T.MUS_PMNO
  LEFT JOIN SERVISLR S ON S.SER_KOD = T.BAYI_KOD
 WHERE 1 = 1 {where}
 ORDER BY T.BAYI_KOD, T.TARIH, T.TEST_NO)"_s;
    case 5:
        // Counts contacts per dealer, day and salesperson. Contacts made on the prospect's
        // registration day are left out, and so are those of a prospect without a registration
        // date, since the comparison is then NULL. A contact type other than T, S or Z, NULL
        // included, falls into DIGER, so the four counts add up to TOPLAM_ARAMA. MAX() on the name
        // keeps it out of the GROUP BY list. The 3 in ORDER BY is the contact day, the third
        // column.
        return uR"(SELECT S.SER_ADI2, A.BAYI, CAST(A.ARA_TRH AS date) AS ARA_TRH, A.PER_KOD, MAX(I.ISCI_ADI) AS PER_ADI,
       CAST(EXTRACT(YEAR FROM A.ARA_TRH) AS integer) AS YIL, CAST(EXTRACT(MONTH FROM A.ARA_TRH) AS integer) AS AY,
       CAST(EXTRACT(WEEK FROM A.ARA_TRH) AS integer) AS HAFTA,
       CAST(SUM(CASE WHEN A.ARA_TIP = 'T' THEN 1 ELSE 0 END) AS integer) AS TELEFON,
       CAST(SUM(CASE WHEN A.ARA_TIP = 'S' THEN 1 ELSE 0 END) AS integer) AS SHOWROOM,
       CAST(SUM(CASE WHEN A.ARA_TIP = 'Z' THEN 1 ELSE 0 END) AS integer) AS ZIYARET,
       CAST(SUM(CASE WHEN A.ARA_TIP IN ('T', 'S', 'Z') THEN 0 ELSE 1 END) AS integer) AS DIGER,
       CAST(COUNT(*) AS integer) AS TOPLAM_ARAMA
  FROM POTANARA A
  JOIN POTANMUS P ON P.PM_BAYI = A.BAYI AND P.PM_NO = A.PM_NO
  LEFT JOIN SERVISLR S ON S.SER_KOD = A.BAYI
  LEFT JOIN ISCIUSTA I ON I.SERVIS_KOD = A.BAYI AND I.ISCI_KOD = A.PER_KOD
 WHERE A.ARA_TRH IS NOT NULL AND CAST(A.ARA_TRH AS date) <> CAST(P.PM_TRH AS date) {where}
 GROUP BY S.SER_ADI2, A.BAYI, CAST(A.ARA_TRH AS date), A.PER_KOD, EXTRACT(YEAR FROM A.ARA_TRH), EXTRACT(MONTH FROM A.ARA_TRH),
          EXTRACT(WEEK FROM A.ARA_TRH)
 ORDER BY A.BAYI, 3, A.PER_KOD)"_s;
    case 6:
        // New prospects and test drives are counted separately per dealer and then joined. The
        // FULL JOIN keeps a dealer that has only one of the two, with 0 for the other, which is
        // why the code is taken with COALESCE from both sides. Joining the tables directly would
        // multiply prospects by their drives. The dealer name comes from a third join, S2, because
        // S exists only inside the two subqueries.
        return uR"(WITH np AS (SELECT P.PM_BAYI AS BAYI, COUNT(*) AS YENI_ADET,
                   SUM(CASE WHEN P.PM_IRTIBAT IN ('Y', 'E', 'R') THEN 1 ELSE 0 END) AS AKTIF_ADET
              FROM POTANMUS P LEFT JOIN SERVISLR S ON S.SER_KOD = P.PM_BAYI
             WHERE 1 = 1 {where} GROUP BY P.PM_BAYI),
     nt AS (SELECT T.BAYI_KOD AS BAYI, COUNT(*) AS TEST_ADET
              FROM TESTSRS T JOIN POTANMUS P ON P.PM_BAYI = T.BAYI_KOD AND P.PM_NO = T.MUS_PMNO
              LEFT JOIN SERVISLR S ON S.SER_KOD = T.BAYI_KOD
             WHERE 1 = 1 {tests} GROUP BY T.BAYI_KOD)
SELECT COALESCE(np.BAYI, nt.BAYI) AS BAYI, S2.SER_ADI2, CAST(COALESCE(np.YENI_ADET, 0) AS integer) AS YENI_ADET,
       CAST(COALESCE(np.AKTIF_ADET, 0) AS integer) AS AKTIF_ADET, CAST(COALESCE(nt.TEST_ADET, 0) AS integer) AS TEST_ADET
  FROM np FULL JOIN nt ON nt.BAYI = np.BAYI
  LEFT JOIN SERVISLR S2 ON S2.SER_KOD = COALESCE(np.BAYI, nt.BAYI)
 ORDER BY S2.SER_ADI2, 1)"_s;
    default: {
        QString decoded;
        // Each coded column gets a decoded twin named without the PM_ prefix: PM_DURUM gives
        // DURUM_AD and NEREDEN gives NEREDEN_AD. run() captions these names and hides the coded
        // originals.
        for (const char *c : {"PM_CINSIYET", "NEREDEN", "PM_DURUM", "PM_STATU", "PM_SONDURUM", "PM_IRTIBAT"})
            decoded += u", "_s + decodeSql(QString::fromLatin1(c), u"P."_s + QString::fromLatin1(c)) + u" AS "_s
                       + QString::fromLatin1(c).remove(u"PM_"_s) + u"_AD"_s;
        // One row per prospect: the latest test drive comes from a subselect, since a join to
        // TESTSRS would repeat the prospect for each drive. ADRES_SEMT_IL joins district and
        // province for the printed list.
        return u"SELECT P.*, S.SER_ADI2, CAST(P.PM_NOT AS text) AS NOTLAR, CAST(EXTRACT(YEAR FROM P.PM_TRH) AS integer) AS YIL, "
               "CAST(EXTRACT(MONTH FROM P.PM_TRH) AS integer) AS AY, I.ISCI_ADI AS PER_ADI, "
               "(SELECT MAX(T.TARIH) FROM TESTSRS T WHERE T.BAYI_KOD = P.PM_BAYI AND T.MUS_PMNO = P.PM_NO) AS TEST_TARIH, "
               "CAST(btrim(COALESCE(P.PM_SEMT, '')) || ' / ' || btrim(COALESCE(P.PM_IL, '')) AS varchar(40)) AS ADRES_SEMT_IL"_s
               + decoded + u" "_s + prospect
               + u" LEFT JOIN ISCIUSTA I ON I.SERVIS_KOD = P.PM_BAYI AND I.ISCI_KOD = P.PM_PER WHERE 1 = 1 {where} ORDER BY "_s
               + QString::fromLatin1(kOrders[qBound(0, order, 4)]);
    }
    }
}

// The one filter of the report types; the test-drive part of the evaluation reads the test
// date where the others read the registration date.
void addFilter(ReportQuery &q, const QString &slot, const TSorgu &s, int type, const QString &dateColumn)
{
    // A record whose GeriDon is not T adds no condition at all, so the report then runs over the
    // whole table. listSubtitle() makes the same test before it names criteria.
    if (s.GeriDon != u"T"_s) return;
    // ORG_TIP is tested as a bit mask: a dealer with 3 matches a choice of 1 as well as 2. A
    // dealer without a value counts as 0 and matches neither.
    if (s.BayiOrg >= 0) q.add(slot, u"(COALESCE(S.ORG_TIP, 0) & %1) > 0"_s, {s.BayiOrg});
    q.addDateFrom(slot, dateColumn, s.trh1);
    q.addDateTo(slot, dateColumn, s.trh2);
    q.addEquals(slot, u"P.PM_BAYI"_s, s.SorguStrP);
    q.addEquals(slot, u"P.PM_PER"_s, s.SorguSecStr);
    q.addContains(slot, u"P.PM_AD"_s, s.SorguStrA);
    q.addEquals(slot, u"P.PM_IL"_s, s.SorguStrB.trimmed());
    if (s.sec1 == 1) q.add(slot, u"P.PM_DURUM >= '2'"_s);
    // 0 stands for all customers and adds nothing. For "not fleet" the NULL test is needed,
    // because FILOMUS <> 'E' alone would drop customers whose flag was never set.
    if (s.sec2 == 1) q.add(slot, u"P.FILOMUS = 'E'"_s);
    else if (s.sec2 == 2) q.add(slot, u"(P.FILOMUS IS NULL OR P.FILOMUS <> 'E')"_s);
    if (s.SorguStrQ == u"E"_s) q.add(slot, u"P.PM_MRID IS NOT NULL"_s);
    if (s.SorguSecLInt == 1 || s.SorguSecLInt == 2) q.add(slot, u"P.PM_ORG_TIP = %1"_s, {s.SorguSecLInt});
    // The follow-up condition: a file of the prospect that meets every file criterion, and a
    // contact of that file that meets the contact criteria.
    const bool model = !s.SorguStrX.trimmed().isEmpty(), state = s.sec5 > 0;
    // Either end of a range is enough to bring in the condition; an open end is simply not tested
    // below.
    const bool fileDates = IsRealDate(s.trh5) || IsRealDate(s.trh6);
    const bool contact = IsRealDate(s.trh3) || IsRealDate(s.trh4) || s.sec7 == 1 || s.sec8 == 1;
    // The vehicle organisation is left out for the test-drive list, type 4, even when it is set in
    // the record.
    const bool org = s.AracOrg >= 0 && type != 4;
    // Without this return the EXISTS would be added with no criterion in it and would remove the
    // prospects that have no follow-up file.
    if (!(model || state || fileDates || contact || org)) return;
    // EXISTS instead of a join keeps a prospect with several matching files as one row, so the
    // counts of the other reports stay right. The criteria below must hold for one and the same
    // file, not each for a different one.
    QString sub = u"EXISTS (SELECT 1 FROM POTANDOSYA D LEFT JOIN MODELKOD MK ON MK.MODEL_KOD = D.PD_ANAMODEL1 "
                  "WHERE D.PD_BAYI = P.PM_BAYI AND D.PM_NO = P.PM_NO"_s;
    QVariantList values;
    // Stores the value and returns its marker, numbered by position: with a model and a start date
    // the model becomes %1 and the date %2. The list given to q.add() at the end must therefore be
    // the one filled here, in the same order.
    const auto param = [&values](const QVariant &v) -> QString {
        values << v;
        return u"%"_s + QString::number(values.size());
    };
    if (model) sub += u" AND D.PD_ANAMODEL1 = "_s + param(s.SorguStrX.trimmed());
    // The state is a number in the criteria but is compared as text with PD_SONDURUM, so 7 becomes
    // '7'.
    if (state) sub += u" AND D.PD_SONDURUM = "_s + param(QString::number(s.sec5));
    if (IsRealDate(s.trh5)) sub += u" AND D.PD_TARIH >= "_s + param(s.trh5);
    // The end day is included by comparing with midnight of the following day: an end of 31 March
    // becomes "before 1 April 00:00", so a file of 31 March 15:30 still counts.
    if (IsRealDate(s.trh6)) sub += u" AND D.PD_TARIH < "_s + param(QDateTime(s.trh6.date().addDays(1), QTime(0, 0)));
    if (org) sub += u" AND MK.ORG_TIP = "_s + param(s.AracOrg);
    if (contact) {
        // The contact is tied to the file by PD_NO too, so a contact of another file of the same
        // prospect does not satisfy it. Dates and call state must be met by the same contact.
        sub += u" AND EXISTS (SELECT 1 FROM POTANARA A WHERE A.BAYI = D.PD_BAYI AND A.PM_NO = D.PM_NO AND A.PD_NO = D.PD_NO"_s;
        if (IsRealDate(s.trh3)) sub += u" AND A.ARA_TRH >= "_s + param(s.trh3);
        if (IsRealDate(s.trh4)) sub += u" AND A.ARA_TRH < "_s + param(QDateTime(s.trh4.date().addDays(1), QTime(0, 0)));
        // A missing mark counts as not called. If both flags are set, "not called" wins, as the
        // second test is reached only without the first.
        if (s.sec7 == 1) sub += u" AND (A.ARANDI IS NULL OR A.ARANDI = 'H')"_s;
        else if (s.sec8 == 1) sub += u" AND A.ARANDI = 'E'"_s;
        sub += u')';
    }
    // The bracket added here closes the outer EXISTS; the contact part has closed its own above.
    q.add(slot, sub + u')', values);
}

// A date that is not real gives an empty text, so callers that want a sign for an open end put it
// in themselves.
QString day(const QDateTime &d) { return IsRealDate(d) ? d.date().toString(u"dd.MM.yyyy"_s) : QString(); }

}   // namespace prospects

// --- shared pieces -------------------------------------------------------------------------

QVariant ProspectFillRate(double filled, double count)
{
    // With nothing to divide by, the cell stays empty and does not show 0. The rate is not rounded
    // here: 7 of 9 stays 77.777..., and the column's display format cuts it to two decimals.
    if (count <= 0) return {};
    return filled / count * 100.0;
}

// A share in whole percent: 3 of 10 gives 30 and 1 of 3 gives 33. An empty value is returned for a
// total of 0. Unlike the fill rate it is rounded in the value itself, so exports see the whole
// number too.
QVariant ProspectRatio(double part, double total)
{
    if (total <= 0) return {};
    return RoundHalfEven(part / total * 100.0, 0);
}

// Searches the column's short table in turn. An unknown code comes back unchanged, matching the
// ELSE branch of decodeSql(); the '-' that the ratio statement sets for a missing value passes
// through this way.
QString ProspectCodeText(const QString &column, const QString &code)
{
    for (const auto &c : prospects::codeTables().value(column))
        if (c.first == code) return c.second;
    return code;
}

// The numbers follow kAttributes, with 0, the origin, as the default branch.
QString ProspectRatioTitle(int attribute)
{
    switch (attribute) {
    case 1: return u"Bayi/Müşteri Cinsiyet Oranları"_s;
    case 2: return u"Bayi/Müşteri Sektör Oranları"_s;
    case 3: return u"Bayi/Müşteri Meslek Oranları"_s;
    case 4: return u"Bayi/Müşteri İli Oranları"_s;
    default: return u"Bayi/Müşteri Geliş Neden Oranları"_s;
    }
}

// --- criteria ------------------------------------------------------------------------------

QVector<CriteriaItem> ProspectCriteriaItems()
{
    // Each item points at the TSorgu member its control reads and writes. The last argument of the
    // dealer and model items is the name of the organisation box they belong to, so it has to
    // match that item's own name.
    QVector<CriteriaItem> items{OrganisationItem(u"cbBayiOrg"_s, u"Bayi Organizasyon"_s, &TSorgu::BayiOrg),
                                DealerItem(u"lcBayi"_s, u"Bayi"_s, &TSorgu::SorguStrP, u"cbBayiOrg"_s),
                                OrganisationItem(u"cbAracOrg"_s, u"Araç Organizasyon"_s, &TSorgu::AracOrg),
                                MainModelItem(u"lcModel"_s, u"İlgilendiği Model"_s, &TSorgu::SorguStrX, u"cbAracOrg"_s)};
    CriteriaItem customerOrg;
    customerOrg.control = CriteriaControl::Choice;
    customerOrg.name = u"cbMusOrg"_s;
    customerOrg.caption = u"Müşteri Organizasyon"_s;
    customerOrg.number = &TSorgu::SorguSecLInt;
    customerOrg.values = {{1, u"Otomotiv"_s}, {2, u"Otobüs"_s}};
    // The same "not chosen" value the kept record starts with; addFilter() ignores it.
    customerOrg.emptyNumber = -1;
    CriteriaItem person;
    person.control = CriteriaControl::Lookup;
    person.name = u"lcPersonel"_s;
    person.caption = u"Personel"_s;
    person.text = &TSorgu::SorguSecStr;
    // Deliberately returns no rows: the salesperson list depends on the dealer and is filled by
    // the set-up function in GetProspectReportCriteria().
    person.lookupSql = u"SELECT ISCI_KOD, ISCI_ADI FROM ISCIUSTA WHERE 1 = 0"_s;
    CriteriaItem name;
    name.name = u"edMusteriAdi"_s;
    name.caption = u"Müşteri Adı"_s;
    name.text = &TSorgu::SorguStrA;
    CriteriaItem city;
    city.name = u"edIli"_s;
    city.caption = u"İli"_s;
    city.text = &TSorgu::SorguStrB;
    // The two call flags, the active flag and the market-research flag differ only in name,
    // caption and member; the pointer to member tells the dialog which number to set.
    const auto check = [](const char *n, const QString &caption, qint32 TSorgu::*field) {
        CriteriaItem c;
        c.control = CriteriaControl::Check;
        c.name = QString::fromLatin1(n);
        c.caption = caption;
        c.number = field;
        return c;
    };
    CriteriaItem state;
    state.control = CriteriaControl::Choice;
    state.name = u"cbDosyaDurum"_s;
    state.caption = u"Dosya Durumu"_s;
    state.number = &TSorgu::sec5;
    // The numbers are the stored values of PD_SONDURUM, which addFilter() compares as text, so
    // they can't be renumbered to close the gap between 3 and 7.
    state.values = {{1, u"İrtibat"_s}, {2, u"Teklif"_s}, {3, u"Sipariş"_s}, {7, u"Satış"_s}, {8, u"Kayıp Satış"_s}, {9, u"Kapalı"_s}};
    state.emptyNumber = 0;
    CriteriaItem kind;
    kind.control = CriteriaControl::Radio;
    kind.name = u"rgTip"_s;
    kind.caption = u"Tip"_s;
    kind.number = &TSorgu::sec2;
    kind.values = {{0, u"Tümü"_s}, {1, u"Filo Müşterisi"_s}, {2, u"Filo Olmayanlar"_s}};
    CriteriaItem type;
    type.control = CriteriaControl::Choice;
    type.name = u"cbRaporTipi"_s;
    type.caption = u" Rapor Tipi "_s;
    type.number = &TSorgu::sec3;
    // The choice's value is the report number itself, so the chosen entry needs no translation
    // before it reaches statement().
    for (int t = 0; t < 7; ++t) type.values.append({t, QString::fromUtf8(kProspectReportTypes[t])});
    type.emptyNumber = 0;
    CriteriaItem attribute;
    attribute.control = CriteriaControl::Choice;
    attribute.name = u"cbAlanAdi"_s;
    attribute.caption = u"Alan Adı"_s;
    attribute.number = &TSorgu::sec4;
    // The values index kAttributes and ProspectRatioTitle(), so the order of all three has to
    // agree.
    attribute.values = {{0, u"Müşteri Nereden Geldi"_s}, {1, u"Cinsiyeti"_s}, {2, u"Sektör"_s}, {3, u"Meslek"_s}, {4, u"İl"_s}};
    attribute.emptyNumber = 0;
    // The grouping attribute matters only for the ratio report, so the box is enabled while report
    // type 3 is chosen.
    attribute.enabledWhen = [](const ReportCriteriaDialog &d) { return d.currentValue(u"cbRaporTipi"_s).toInt() == 3; };
    items << customerOrg << person << name << city << DateItem(u"deKayit1"_s, u"Müşteri Kayıt Tarihi"_s, &TSorgu::trh1)
          << DateItem(u"deKayit2"_s, u"Müşteri Kayıt Tarihi (son)"_s, &TSorgu::trh2)
          << DateItem(u"deDosya1"_s, u"Takip Dosyası Kayıt Tarihi"_s, &TSorgu::trh5)
          << DateItem(u"deDosya2"_s, u"Takip Dosyası Kayıt Tarihi (son)"_s, &TSorgu::trh6)
          << DateItem(u"deGorusme1"_s, u"Görüşme Tarihi"_s, &TSorgu::trh3)
          << DateItem(u"deGorusme2"_s, u"Görüşme Tarihi (son)"_s, &TSorgu::trh4)
          << check("chkAranmadi", u"Aranmadı"_s, &TSorgu::sec7) << check("chkArandi", u"Arandı"_s, &TSorgu::sec8)
          << check("chkAktif", u"Aktif Müşteri"_s, &TSorgu::sec1) << check("chkPazar", u"Pazar Araştırması"_s, &TSorgu::sec9)
          << state << kind << type << attribute;
    // The two dates of a range are separate items: trh1 and trh2 are the registration, trh5 and
    // trh6 the follow-up file, trh3 and trh4 the contact.
    return items;
}

// Runs the dialog over the kept record, so the next call starts from the previous choices, and
// fills criteria for the caller. The market-research box is translated before and after, because
// the filter reads SorguStrQ while the check box can only hold a number.
void GetProspectReportCriteria(TSorgu &criteria)
{
    TSorgu &kept = prospects::g_criteria;
    // "Pazar Araştırması" is kept as 'E' in SorguStrQ; the box works on a number of its own.
    kept.sec9 = kept.SorguStrQ == u"E"_s ? 1 : 0;
    RunSalesCriteriaDialog(u"FormPotMSor"_s, u"Potansiyel Müşteri Bilgi Listeleri Sorgusu"_s, ProspectCriteriaItems(), kept,
                           criteria, [](ReportCriteriaDialog &dlg) {
                               // "Aranmadı" and "Arandı" exclude each other.
                               auto *no = qobject_cast<QCheckBox *>(dlg.control(u"chkAranmadi"_s));
                               auto *yes = qobject_cast<QCheckBox *>(dlg.control(u"chkArandi"_s));
                               if (no && yes) {
                                   // Ticking one box clears the other. The clearing raises
                                   // toggled(false), which the other handler ignores, so the two
                                   // connections don't call each other endlessly.
                                   QObject::connect(no, &QCheckBox::toggled, yes, [yes](bool on) {
                                       if (on) yes->setChecked(false);
                                   });
                                   QObject::connect(yes, &QCheckBox::toggled, no, [no](bool on) {
                                       if (on) no->setChecked(false);
                                   });
                               }
                               // The salesperson list: the staff of the dealer the dealer box stands on.
                               auto *dealer = qobject_cast<QComboBox *>(dlg.control(u"lcBayi"_s));
                               auto *person = qobject_cast<QComboBox *>(dlg.control(u"lcPersonel"_s));
                               if (!dealer || !person) return;
                               // Read from the kept record and not from the box: the salesperson
                               // list is still empty when the dialog opens, so the remembered
                               // person can't have been selected there yet.
                               const QVariant keep = prospects::g_criteria.SorguSecStr;
                               // Reloads the salespeople for the current dealer and selects the
                               // given one. Called without a value, or with one the new list
                               // lacks, it falls back to the blank entry.
                               const auto refill = [dealer, person](const QVariant &select) {
                                   // Entry 0 is the blank line, so only an index above 0 names a
                                   // dealer.
                                   const QVariant code = dealer->currentIndex() > 0 ? dealer->currentData() : QVariant();
                                   FillComboFromSql(person,
                                                    u"SELECT ISCI_KOD, ISCI_ADI FROM ISCIUSTA WHERE SERVIS_KOD = :SERVIS_KOD "
                                                    "ORDER BY ISCI_ADI"_s,
                                                    {code.isValid() ? code.toString() : QString()});
                                   // The blank line goes in after the fill, at the front, so that
                                   // index 0 means "no salesperson" and findData() below returns
                                   // positions that already include it.
                                   person->insertItem(0, QString());
                                   const int at = select.toString().isEmpty() ? 0 : person->findData(select);
                                   person->setCurrentIndex(at < 0 ? 0 : at);
                               };
                               // Changing the dealer drops the chosen person, who belongs to the
                               // staff of the previous one.
                               QObject::connect(dealer, &QComboBox::currentIndexChanged, person, [refill] { refill({}); });
                               // The first fill, with the remembered person; without it the list
                               // would stay empty until the dealer is changed.
                               refill(keep);
                           });
    // Translates the box back to E or an empty text in both records: the kept one for the next
    // opening, the caller's because addFilter() and listSubtitle() read SorguStrQ and never sec9.
    kept.SorguStrQ = kept.sec9 == 1 ? u"E"_s : QString();
    criteria.SorguStrQ = kept.SorguStrQ;
    // Both call flags cannot stand together (a record set by a caller).
    if (criteria.sec7 == 1 && criteria.sec8 == 1) criteria.sec8 = 0;
}

// --- result form ---------------------------------------------------------------------------

ReportQuery TFormPotMList::BuildQuery(int type, const TSorgu &criteria, int order)
{
    using namespace prospects;
    // The sort and grouping indexes go in unchecked; statement() limits them before it reads its
    // arrays.
    ReportQuery q(statement(type, order, criteria.sec4));
    switch (type) {
    case 4: addFilter(q, u"where"_s, criteria, type, u"P.PM_TRH"_s); break;
    case 6:
        addFilter(q, u"where"_s, criteria, type, u"P.PM_TRH"_s);
        // The drives are limited by the day of the drive, the prospects by the day of
        // registration, with the other criteria equal. A drive this month by a customer registered
        // last year therefore counts among the drives but not among the new prospects.
        addFilter(q, u"tests"_s, criteria, type, u"T.TARIH"_s);
        break;
    default: addFilter(q, u"where"_s, criteria, type, u"P.PM_TRH"_s); break;
    }
    return q;
}

QWidget *TFormPotMList::page(int type)
{
    // Needs pcPages to exist already. The widget is only created here; the constructor gives it
    // its content and adds it to the stack.
    auto *w = new QWidget(pcPages);
    w->setObjectName(u"tsPage"_s + QString::number(type));
    return w;
}

// Builds the seven pages with their datasets and grids, but loads nothing: run() fills only the
// page of m_type. Datasets come first, then the computed columns, then the pages, because the
// grids and the pivot are attached to datasets and models that must already exist.
TFormPotMList::TFormPotMList(const TSorgu &criteria, QWidget *parent) : EditorDialog(parent), m_criteria(criteria)
{
    using namespace prospects;
    setObjectName(u"FormPotMList"_s);
    setWindowTitle(u"Potansiyel Müşteri Bilgileri Listesi"_s);
    resize(1250, 700);
    // A report number outside the range is pulled to the nearest end, since m_type indexes the
    // arrays Query and Grid and the page stack; 9 would become 6.
    m_type = qBound(0, criteria.sec3, 6);
    pcPages = new QStackedWidget(this);
    pcPages->setObjectName(u"pcPages"_s);
    contentLayout()->addWidget(pcPages, 1);
    cxPivot = nullptr;
    for (int t = 0; t < 7; ++t) {
        Query[t] = new Dataset(&DM1().ReportConnection(), this);
        Query[t]->setObjectName(u"QPot"_s + QString::number(t));
        Query[t]->setReadOnly(true);
        Model[t] = new DatasetModel(Query[t], this);
        Model[t]->setShowHiddenFields(true);   // the prints' model
        Grid[t] = nullptr;
    }
    // Computed columns: the fill rates and the ratios.
    for (const FillField &f : kFillFields)
        Query[2]->addCalculatedField(QString::fromLatin1(f.name), QMetaType::Double).setDisplayLabel(QString::fromUtf8(f.caption)).setDisplayFormat(u"0.00"_s);
    // Runs per row and divides each _DOLU count by the dealer's number of prospects: 45 filled of
    // 60 gives 75.00. The counts must therefore stay in the statement even though the grid hides
    // them.
    Query[2]->onCalcFields = [](Dataset &d) {
        const double count = d.value(u"PM_CNT"_s).toDouble();
        for (const FillField &f : kFillFields) {
            const QString n = QString::fromLatin1(f.name);
            d.setValue(n, ProspectFillRate(d.value(n + u"_DOLU"_s).toDouble(), count));
        }
    };
    Query[3]->addCalculatedField(u"GRUP"_s, QMetaType::QString).setDisplayLabel(u"Grup"_s);
    Query[3]->addCalculatedField(u"GRUP_BAYI"_s, QMetaType::Double).setDisplayLabel(u"Grup/Bayi"_s).setDisplayFormat(u"0"_s);
    Query[3]->addCalculatedField(u"GENEL_GRUP_ORANI"_s, QMetaType::Double).setDisplayLabel(u"Genel Grup Oranı"_s).setDisplayFormat(u"0"_s);
    // Limited exactly as statement() does it, so the decoding fits the column the rows were
    // grouped by. The handler below keeps its own copy.
    const int attribute = qBound(0, criteria.sec4, 4);
    Query[3]->onCalcFields = [attribute](Dataset &d) {
        const QString value = d.value(u"GRUP_DEGER"_s).toString();
        // Origin and sex are decoded; sector, profession and province show what is stored.
        d.setValue(u"GRUP"_s, attribute <= 1 ? ProspectCodeText(QString::fromLatin1(kAttributes[attribute]), value) : value);
        // With the counts 3 of the dealer's 10 and 5 of 20 overall, this line gives 30 and the
        // next 25, so a dealer's share can be compared with the general one.
        d.setValue(u"GRUP_BAYI"_s, ProspectRatio(d.value(u"ADET"_s).toDouble(), d.value(u"BAYI_TOPLAM"_s).toDouble()));
        d.setValue(u"GENEL_GRUP_ORANI"_s,
                   ProspectRatio(d.value(u"GRUP_TOPLAM"_s).toDouble(), d.value(u"GENEL_TOPLAM"_s).toDouble()));
    };
    // The bar is appended to the page's layout at the moment of the call, so it has to be called
    // after the content is added to stand below it. The cast requires that the page already has a
    // QVBoxLayout.
    const auto barOf = [](QWidget *p) {
        auto *bar = new QHBoxLayout;
        static_cast<QVBoxLayout *>(p->layout())->addLayout(bar);
        return bar;
    };
    const auto button = [this](QHBoxLayout *bar, const char *name, const QString &caption, std::function<void()> action) {
        QPushButton *b = AddFormButton(this, bar, name, caption);
        connect(b, &QPushButton::clicked, this, Guarded(std::move(action)));
        return b;
    };
    // Returns the click handler and does not preview anything itself. The page number and title
    // are copied into it, and the grid is looked up at the click.
    const auto gridPreview = [this](int t, const QString &title) {
        return [this, t, title] {
            GridPrintOptions o;
            o.title = title;
            PreviewGrid(Grid[t], o);
        };
    };
    for (int t = 0; t < 7; ++t) {
        QWidget *p = page(t);
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        if (t == 3) {
            lblOranBaslik = new QLabel(ProspectRatioTitle(attribute), p);
            lblOranBaslik->setObjectName(u"lblOranBaslik"_s);
            lblOranBaslik->setStyleSheet(u"font-weight: bold; font-size: 11pt;"_s);
            l->addWidget(lblOranBaslik);
        }
        if (t == 5) {
            cxPivot = new PivotView(p, u"cxPivotGorusme"_s);
            cxPivot->setModel(Model[5]);
            l->addWidget(cxPivot, 1);
        }
        // A grid is made for page 5 too, though the pivot is what is shown there; run() sets its
        // captions like those of the others.
        Grid[t] = DatasetGrid(p, ("cxGrid" + std::to_string(t) + "DBTableView1").c_str(), Query[t], false);
        Grid[t]->setFooterVisible(true);
        if (t == 0) {
            // The list page is split: prospects above, and below them the files and contacts of
            // the current prospect side by side, with three parts of the extra height going to the
            // list.
            auto *split = new QSplitter(Qt::Vertical, p);
            split->addWidget(Grid[0]);
            auto *details = new QSplitter(split);
            QDosya = new Dataset(&DM1().ReportConnection(), this);
            QDosya->setObjectName(u"QDosya"_s);
            QDosya->setReadOnly(true);
            // Opened by openDetails(), which sets the parameters for the current prospect; dealer
            // code and prospect number are needed together.
            QDosya->setSql(u"SELECT * FROM POTANDOSYA WHERE PD_BAYI = :PD_BAYI AND PM_NO = :PM_NO ORDER BY PD_TARIH, PD_NO"_s);
            QGorusme = new Dataset(&DM1().ReportConnection(), this);
            QGorusme->setObjectName(u"QGorusme"_s);
            QGorusme->setReadOnly(true);
            QGorusme->setSql(u"SELECT * FROM POTANARA WHERE BAYI = :BAYI AND PM_NO = :PM_NO ORDER BY ARA_TRH, ARA_NO"_s);
            GridDosya = DatasetGrid(details, "cxGridDosya", QDosya, false);
            GridGorusme = DatasetGrid(details, "cxGridGorusme", QGorusme, false);
            auto *fileBox = new QWidget(details), *callBox = new QWidget(details);
            // The grids are made with the splitter as parent and move into their boxes when added
            // to the layout, so that each gets a heading above it.
            for (auto [box, caption, grid] : {std::tuple{fileBox, u" Takip Dosyası "_s, GridDosya},
                                              std::tuple{callBox, u" Görüşmeler "_s, GridGorusme}}) {
                auto *bl = new QVBoxLayout(box);
                bl->setContentsMargins(0, 0, 0, 0);
                bl->addWidget(new QLabel(caption, box));
                bl->addWidget(grid, 1);
                details->addWidget(box);
            }
            split->addWidget(details);
            split->setStretchFactor(0, 3);
            split->setStretchFactor(1, 1);
            l->addWidget(split, 1);
            // Moving to another prospect reloads both detail tables.
            Query[0]->afterScroll = [this](Dataset &) { openDetails(); };
            // Only the contacts of the follow-up file the file grid stands on.
            QDosya->afterScroll = [this](Dataset &) {
                const QVariant file = QDosya->hasCurrentRow() ? QDosya->value(u"PD_NO"_s) : QVariant();
                // Without a current file the filter looks for number -1 and the contact list comes
                // out empty; leaving the filter off would show the contacts of all the prospect's
                // files.
                QGorusme->setFilter(Dataset::fieldEquals(u"PD_NO"_s, file.isValid() ? file : QVariant(-1)));
            };
        } else if (t == 5) {
            // Hidden but kept, because run() still works on Grid[5] and the destructor deletes it
            // with the rest.
            Grid[t]->hide();
        } else {
            l->addWidget(Grid[t], 1);
        }
        QHBoxLayout *bar = barOf(p);
        switch (t) {
        case 0: {
            btnSiralama = button(bar, "btnSiralama", u"Sıralama Değiş"_s, [this] { pnlSiralama->setVisible(!pnlSiralama->isVisible()); });
            pnlSiralama = new QWidget(p);
            pnlSiralama->setObjectName(u"pnlSiralama"_s);
            auto *sl = new QHBoxLayout(pnlSiralama);
            sl->setContentsMargins(0, 0, 0, 0);
            cbSiralama = new QComboBox(pnlSiralama);
            cbSiralama->setObjectName(u"cbSiralama"_s);
            // The entries have to follow kOrders, since the index is passed on to applyOrder() as
            // it is.
            cbSiralama->addItems({u"Bayi + Personel"_s, u"Bayi + Tarih"_s, u"Personel"_s, u"M.Adı"_s, u"İli"_s});
            sl->addWidget(cbSiralama);
            btnSiralamaTamam = AddFormButton(this, sl, "btnSiralamaTamam", u"&Tamam"_s);
            connect(btnSiralamaTamam, &QPushButton::clicked, this, Guarded([this] { applyOrder(cbSiralama->currentIndex()); }));
            bar->addWidget(pnlSiralama);
            pnlSiralama->hide();
            btnListe = button(bar, "btnListeDokum", u"Liste Dökümü"_s, [this] { PreviewDocument(listPrint(), this); });
            btnKumulatif = button(bar, "btnKumulatif", u"Kümülatif Toplamlar"_s, [this] { PreviewDocument(cumulativePrint(), this); });
            btnFilo = button(bar, "btnFiloDokum", u"Filo Müşterisi Bilgileri Dökümü"_s, [this] { PreviewDocument(fleetPrint(), this); });
            btnExcel = button(bar, "btnExcel0", u"Excel"_s, [this] { ShowGridExportMenu(this, Grid[0], 0, 0, true); });
            // Saved under the form's name with a 1 appended; run() loads the layout by the same
            // key, so the two must be changed together.
            btnGorunum = button(bar, "btnGorunumSakla", u"Görünümü Sakla"_s, [this] { SaveGridLayout(objectName() + u"1"_s, Grid[0]); });
            break;
        }
        case 1:
            button(bar, "btnAylikYazdir", u"Bayi Bazında Aylık Dağılım Yazdır"_s, [this] { PreviewDocument(monthlyPrint(), this); });
            button(bar, "btnAylikExcel", u"Aylık Dağılım Excel"_s, [this] { ShowGridExportMenu(this, Grid[1], 0, 0, true); });
            break;
        case 2:
            button(bar, "btnDolulukYazdir", u"Yazdır"_s, [this] { PreviewDocument(fillRatePrint(), this); });
            button(bar, "btnExcel2", u"Excel"_s, [this] { ShowGridExportMenu(this, Grid[2], 0, 0, true); });
            break;
        case 3:
            // The ratio grid itself, under the page's title.
            button(bar, "btnOranYazdir", u"Yazdır"_s, [this] {
                // The title is read from the label at the click, so the print carries the heading
                // the page shows.
                GridPrintOptions o;
                o.title = lblOranBaslik->text();
                PreviewGrid(Grid[3], o);
            });
            button(bar, "btnExcel3", u"Excel"_s, [this] { ShowGridExportMenu(this, Grid[3], 0, 0, true); });
            break;
        case 4:
            button(bar, "btnTestYazdir", u"Yazdır"_s, gridPreview(4, u"Test Sürüşleri"_s));
            button(bar, "btnExcel4", u"Excel"_s, [this] { ShowGridExportMenu(this, Grid[4], 0, 0, true); });
            break;
        case 5:
            button(bar, "btnPivotYazdir", u"Yazdır"_s, [this] {
                // The print is built from the pivot as it is laid out at the click and not from
                // the rows below it.
                auto src = cxPivot->exportSource(true);
                PreviewDocument(BuildSourcePrint(*src, u"Görüşme Raporu"_s, listPageSetup()), this);
            });
            button(bar, "btnPivotExcel", u"Excel"_s, [this] { ExportPivotGrid(u"E"_s, cxPivot, true); });
            break;
        case 6:
            button(bar, "btnDegerYazdir", u"Yazdır"_s, gridPreview(6, u"YS.Değerlendirme Raporu"_s));
            button(bar, "btnExcel6", u"Excel"_s, [this] { ShowGridExportMenu(this, Grid[6], 0, 0, true); });
            break;
        }
        if (t >= 1 && t <= 3)
            button(bar, ("btnEkranYazdir" + std::to_string(t)).c_str(), u"Ekranı Yazdır"_s,
                   gridPreview(t, u"Bayi Bazında Aylık Potansiyel Müşteri Dağılımı"_s));
        bar->addStretch();
        // Pages are added in the order of their numbers, so the index in the stack equals the
        // report number that setCurrentIndex() gets below.
        pcPages->addWidget(p);
    }
    addCloseButton();
    pcPages->setCurrentIndex(m_type);
}

TFormPotMList::~TFormPotMList()
{
    // The grids are deleted here, while the datasets and models they show still exist: those are
    // children of the form and go only in the base class's destructor. Qt takes a deleted widget
    // off its parent, so it isn't deleted a second time.
    for (GridView *g : Grid) delete g;
    delete GridDosya;
    delete GridGorusme;
}

// Loads the follow-up files and contacts of the current prospect. It runs on each move in the list
// and once at the end of run(). With no current row both tables stay closed.
void TFormPotMList::openDetails()
{
    QDosya->close();
    QGorusme->close();
    if (!Query[0]->hasCurrentRow()) return;
    QDosya->setParam(u"PD_BAYI"_s, Query[0]->value(u"PM_BAYI"_s));
    QDosya->setParam(u"PM_NO"_s, Query[0]->value(u"PM_NO"_s));
    QGorusme->setParam(u"BAYI"_s, Query[0]->value(u"PM_BAYI"_s));
    QGorusme->setParam(u"PM_NO"_s, Query[0]->value(u"PM_NO"_s));
    // Contacts are opened before the files because the file table's scroll handler sets a filter
    // on the contacts, which should already be there.
    QGorusme->open();
    QDosya->open();
    // Calls the handler once by hand, so the contacts are limited to the current file even if
    // opening raised no scroll signal. For a prospect without files this sets the -1 filter.
    if (QDosya->afterScroll) QDosya->afterScroll(*QDosya);
    // Every column of the two detail tables under its caption, the coded ones by their lists.
    DefineFields(QDosya, {{.name = "PD_BAYI", .caption = "Bayi"}, {.name = "PD_NO", .caption = "Takip Id"},
                          {.name = "PM_NO", .caption = "Müşteri No", .format = "0"}, {.name = "SIRA_NO", .caption = "Sıra No"},
                          {.name = "PD_TIP", .caption = "Takip Tipi", .valueList = "cxRepTakipTip"},
                          {.name = "PD_ORG_TIP", .caption = "Organizasyon", .valueList = "cxRepPMOrg"},
                          {.name = "PD_PER", .caption = "Personel"}, {.name = "PD_IRTIBATKISI", .caption = "İrtibat Kişisi"},
                          {.name = "PD_IRTIBAT", .caption = "İrtibat", .valueList = "cxRepIrtibatSekli"},
                          {.name = "PD_ALIMSEKLI", .caption = "Alım Şekli", .valueList = "cxRepAlimSekli"},
                          {.name = "PD_TARIH", .caption = "Tarih", .format = "dd.MM.yyyy"},
                          {.name = "PD_SONDURUM", .caption = "Son Durumu", .valueList = "cxRepPMSonDurum"},
                          {.name = "PD_ANAMODEL1", .caption = "Ana Model 1"}, {.name = "PD_ANAMODEL2", .caption = "Ana Model 2"},
                          {.name = "PD_ANAMODEL3", .caption = "Ana Model 3"}, {.name = "PD_MODEL1", .caption = "Model 1"},
                          {.name = "PD_MODEL2", .caption = "Model 2"}, {.name = "PD_MODEL3", .caption = "Model 3"},
                          {.name = "PD_RENK1", .caption = "Renk 1"}, {.name = "PD_RENK2", .caption = "Renk 2"},
                          {.name = "PD_RENK3", .caption = "Renk 3"}, {.name = "PD_ADET1", .caption = "Adet 1"},
                          {.name = "PD_ADET2", .caption = "Adet 2"}, {.name = "PD_ADET3", .caption = "Adet 3"},
                          {.name = "PD_DURUM1", .caption = "İhtimal 1", .valueList = "cxRepSatinAlmaIhtimal"},
                          {.name = "PD_DURUM2", .caption = "İhtimal 2", .valueList = "cxRepSatinAlmaIhtimal"},
                          {.name = "PD_DURUM3", .caption = "İhtimal 3", .valueList = "cxRepSatinAlmaIhtimal"},
                          {.name = "PD_TAKAS", .caption = "Takas"}, {.name = "PD_TAKASBILGI", .caption = "Takas Bilgisi"},
                          {.name = "PD_NOT", .caption = "Not"}});
    DefineFields(QGorusme, {{.name = "BAYI", .caption = "Bayi"}, {.name = "ARA_NO", .caption = "Görüşme No"},
                            {.name = "PM_NO", .caption = "Müşteri No", .format = "0"}, {.name = "PD_NO", .caption = "Takip Id"},
                            {.name = "TARIH", .caption = "Görüşülecek Tarih", .format = "dd.MM.yyyy HH:mm"},
                            {.name = "ARANDI", .caption = "Görüşüldü"},
                            {.name = "ACIKLAMA", .caption = "Açıklama"}, {.name = "PER_KOD", .caption = "Görüşen"},
                            {.name = "ARA_TIP", .caption = "Görüş.Şekli", .valueList = "cxRepIrtibatSekli"},
                            {.name = "ARA_TRH", .caption = "Görüşme Tarihi", .format = "dd.MM.yyyy"},
                            {.name = "ARA_NEDEN", .caption = "Gör.Neden"},
                            {.name = "ARA_MODEL", .caption = "Görüşülen Modeller"}, {.name = "SONUC", .caption = "Sonuç"},
                            {.name = "KAYITTRH", .caption = "Kayıt Tarihi"}, {.name = "KAYITUSR", .caption = "Kaydeden"},
                            {.name = "DEGISTRH", .caption = "Değişiklik Tarihi"}, {.name = "DEGISUSR", .caption = "Değiştiren"}});
    // Field definitions belong to the dataset; this carries their captions over to the grid, so it
    // has to follow DefineFields().
    ApplyFieldCaptions(GridDosya, QDosya);
    ApplyFieldCaptions(GridGorusme, QGorusme);
}

// Runs the chosen report and prepares its fields, grid and footers. It returns false, with nothing
// captioned, when the user cancels or the dataset is not open afterwards; ShowProspectReports()
// then shows no window. It can be called again, as applyOrder() does after closing the dataset.
bool TFormPotMList::run()
{
    using namespace prospects;
    BusyCursor busy;
    Dataset *d = current();
    const ReportQuery q = BuildQuery(m_type, m_criteria, m_order);
    q.applyTo(*d);
    ReportRunOptions o;
    o.parent = this;
    // Passes on the bound values so that the run can show them along with the statement.
    o.shownValues = q.boundValues();
    if (RunReportQuery(*d, o) == RunOutcome::Cancelled || !d->isActive()) return false;
    GridView *g = Grid[m_type];
    SetFieldCaption(d, "SER_ADI2", "Bayi Adı");
    switch (m_type) {
    case 0:
        SetFieldCaption(d, "PM_BAYI", "Bayi");
        SetFieldCaption(d, "PM_NO", "Müşteri No");
        SetFieldCaption(d, "PM_TRH", "Kayıt Tarihi", "dd.MM.yyyy");
        SetFieldCaption(d, "PM_PER", "Personel");
        SetFieldCaption(d, "PER_ADI", "Personel Adı");
        SetFieldCaption(d, "PM_AD", "Müşteri Adı");
        SetFieldCaption(d, "CINSIYET_AD", "Cinsiyet");
        SetFieldCaption(d, "NEREDEN_AD", "Nereden");
        SetFieldCaption(d, "DURUM_AD", "Alım Olasılığı");
        SetFieldCaption(d, "STATU_AD", "Statü");
        SetFieldCaption(d, "SONDURUM_AD", "Son Durum");
        SetFieldCaption(d, "IRTIBAT_AD", "İrtibat");
        SetFieldCaption(d, "PM_IL", "İli");
        SetFieldCaption(d, "TEST_TARIH", "Test Sürüş Tarihi", "dd.MM.yyyy");
        SetFieldCaption(d, "PM_PER_SRV", "Servis Danışmanı");
        SetFieldCaption(d, "PM_AD2", "Müş.Adı Devamı");
        SetFieldCaption(d, "PM_YETAD", "Yetkili Adı");
        SetFieldCaption(d, "PM_YETSOY", "Yetkili Soyadı");
        SetFieldCaption(d, "PM_IRTIBATKISI", "İrtibat Kişisi");
        SetFieldCaption(d, "PM_ADRES1", "Adres 1");
        SetFieldCaption(d, "PM_ADRES2", "Adres 2");
        SetFieldCaption(d, "PM_PK", "Posta Kodu");
        SetFieldCaption(d, "PM_SEMT", "Semt");
        SetFieldCaption(d, "PM_TEL1", "Telefon 1");
        SetFieldCaption(d, "PM_TEL1_DHL", "Dahili 1");
        SetFieldCaption(d, "PM_TEL2", "Telefon 2");
        SetFieldCaption(d, "PM_TEL2_DHL", "Dahili 2");
        SetFieldCaption(d, "NOTLAR", "Notlar");
        SetFieldCaption(d, "YIL", "Yıl");
        SetFieldCaption(d, "AY", "Ay");
        {
            // The prospect's other fields under the labels the prospect card gives them; a field
            // the card shows no box for is no column of the list either.
            const QHash<QString, QString> card = ProspectCardCaptions();
            for (int i = 0; i < d->fieldCount(); ++i) {
                Field &f = d->fieldAt(i);
                // A label still equal to the field name means that none of the lines above
                // captioned it, so this loop must come after them; otherwise it would replace
                // their texts or hide their columns.
                if (f.displayLabel() != f.name()) continue;
                const QString caption = card.value(f.name().toUpper());
                if (caption.isEmpty()) f.setVisible(false);
                else f.setDisplayLabel(caption);
            }
        }
        // The coded columns and the raw note are shown through their decoded twins and NOTLAR.
        // ADRES_SEMT_IL is there for the printed list, whose model also delivers hidden fields.
        // This has to follow the card loop, which may have given some of them a caption.
        for (const char *f : {"PM_CINSIYET", "NEREDEN", "PM_DURUM", "PM_STATU", "PM_SONDURUM", "PM_IRTIBAT", "PM_NOT", "ADRES_SEMT_IL"})
            if (Field *x = d->findField(QString::fromLatin1(f))) x->setVisible(false);
        ApplyFieldCaptions(g, d);
        g->setFooterSummary(u"PM_AD"_s, SummaryKind::Count, u",0"_s);
        // The stored layout is applied last, over captions and visibility set above, under the key
        // the save button uses.
        LoadGridLayout(objectName() + u"1"_s, g);
        break;
    case 1:
        // Month fields take their caption by position, so the two arrays must stay in the same
        // order.
        for (int m = 0; m < 12; ++m) SetFieldCaption(d, kPmMonths[m], kPmMonthCaptions[m], ",0");
        SetFieldCaption(d, "TOPLAM", "Toplam", ",0");
        ApplyFieldCaptions(g, d);
        g->setFooterSummary(u"SER_ADI2"_s, SummaryKind::Count, u",0"_s);
        for (const char *m : kPmMonths) g->setFooterSummary(QString::fromLatin1(m), SummaryKind::Sum, u",0"_s);
        g->setFooterSummary(u"TOPLAM"_s, SummaryKind::Sum, u",0"_s);
        break;
    case 2:
        SetFieldCaption(d, "PM_CNT", "Müş Adet", ",0");
        // The raw counts remain in the dataset as input for the percentages but are no columns for
        // the reader.
        for (const FillField &f : kFillFields)
            if (Field *x = d->findField(QString::fromLatin1(f.name) + u"_DOLU"_s)) x->setVisible(false);
        ApplyFieldCaptions(g, d);
        break;
    case 3:
        SetFieldCaption(d, "ADET", "Adet", ",0");
        SetFieldCaption(d, "BAYI_TOPLAM", "Bayi Toplam", ",0");
        SetFieldCaption(d, "GRUP_TOPLAM", "Grup Toplam", ",0");
        SetFieldCaption(d, "GENEL_TOPLAM", "Genel Toplam", ",0");
        // GRUP shows the same value decoded.
        if (Field *x = d->findField(u"GRUP_DEGER"_s)) x->setVisible(false);
        ApplyFieldCaptions(g, d);
        // Only ADET gets a sum. The dealer, group and overall totals repeat on several lines, so
        // adding them would count them many times over: a dealer with 10 prospects in 4 groups
        // would show 40.
        g->setFooterSummary(u"ADET"_s, SummaryKind::Sum, u",0"_s);
        break;
    case 4:
        SetFieldCaption(d, "TEST_NO", "Test No");
        SetFieldCaption(d, "TARIH", "Test Tarihi", "dd.MM.yyyy");
        SetFieldCaption(d, "PM_AD", "Müşteri Adı");
        ApplyFieldCaptions(g, d);
        g->setFooterSummary(u"TEST_NO"_s, SummaryKind::Count, u",0"_s);
        break;
    case 5:
        SetFieldCaption(d, "ARA_TRH", "Görüşme Tarihi", "dd.MM.yyyy");
        SetFieldCaption(d, "PER_ADI", "Personel");
        SetFieldCaption(d, "YIL", "Yıl");
        SetFieldCaption(d, "AY", "Ay");
        SetFieldCaption(d, "HAFTA", "Hafta");
        SetFieldCaption(d, "TELEFON", "Telefon", ",0");
        SetFieldCaption(d, "SHOWROOM", "Showroom", ",0");
        SetFieldCaption(d, "ZIYARET", "Yerinde Ziyaret", ",0");
        SetFieldCaption(d, "DIGER", "Diğer", ",0");
        SetFieldCaption(d, "TOPLAM_ARAMA", "Toplam Arama", ",0");
        ApplyFieldCaptions(g, d);
        cxPivot->refresh();
        // Dealers and, within them, salespeople form the rows; years and, within them, months the
        // columns. The order of the calls gives the nesting.
        cxPivot->setArea(u"SER_ADI2"_s, PivotArea::Row);
        cxPivot->setArea(u"PER_ADI"_s, PivotArea::Row);
        cxPivot->setArea(u"YIL"_s, PivotArea::Column);
        cxPivot->setArea(u"AY"_s, PivotArea::Column);
        for (const char *f : {"TELEFON", "SHOWROOM", "ZIYARET", "DIGER", "TOPLAM_ARAMA"}) {
            cxPivot->setArea(QString::fromLatin1(f), PivotArea::Data);
            cxPivot->setSummary(QString::fromLatin1(f), SummaryKind::Sum);
        }
        // Refreshed once more so that the areas and sums just assigned take effect on the loaded
        // rows.
        cxPivot->refresh();
        break;
    case 6:
        SetFieldCaption(d, "BAYI", "Bayi");
        SetFieldCaption(d, "YENI_ADET", "Yeni Pot.Müş. Adet", ",0");
        SetFieldCaption(d, "AKTIF_ADET", "Yeni Aktif Müş.Adet", ",0");
        SetFieldCaption(d, "TEST_ADET", "Test Sürüş Adet", ",0");
        ApplyFieldCaptions(g, d);
        g->setFooterSummary(u"BAYI"_s, SummaryKind::Count, u",0"_s);
        for (const char *f : {"YENI_ADET", "AKTIF_ADET", "TEST_ADET"}) g->setFooterSummary(QString::fromLatin1(f), SummaryKind::Sum, u",0"_s);
        break;
    }
    d->first();
    // Only the list has detail tables. They are loaded here for the first prospect, after first()
    // has fixed which row that is.
    if (m_type == 0) openDetails();
    return true;
}

void TFormPotMList::applyOrder(int order)
{
    // Kept in the form, because both BuildQuery() and the grouping in listPrint() depend on it.
    m_order = qBound(0, order, 4);
    BusyCursor busy;
    // The sort order is part of the SQL, so the list is closed and queried again instead of being
    // sorted on the client. The button stands on the list page, where m_type is 0 and run() fills
    // this same dataset.
    Query[0]->close();
    run();
    pnlSiralama->hide();
}

// The line under the title of the printed list: the registration range, then the customer kind,
// market research and customer organisation if they were chosen. Other criteria, such as the
// dealer or the model, are not mentioned.
QString TFormPotMList::listSubtitle() const
{
    using namespace prospects;
    // The registration dates are the list's date range.
    QString t = u"Tarih: "_s;
    // An open end is printed as a star, so a start date alone gives the date, a dash and *. With
    // neither date only the word "Tarih:" remains.
    if (IsRealDate(m_criteria.trh1) || IsRealDate(m_criteria.trh2))
        t += (IsRealDate(m_criteria.trh1) ? day(m_criteria.trh1) : u"*"_s) + u" - "_s + (IsRealDate(m_criteria.trh2) ? day(m_criteria.trh2) : u"*"_s);
    if (m_criteria.GeriDon != u"T"_s) return t.trimmed();
    if (m_criteria.sec2 == 1) t += u"  Filo Müşterileri"_s;
    else if (m_criteria.sec2 == 2) t += u"  Filo Olmayan Müşterileri"_s;
    if (m_criteria.SorguStrQ == u"E"_s) t += u"  Pazar Araştırması Müşterileri"_s;
    if (m_criteria.SorguSecLInt == 1) t += u"  Otomotiv Müşterileri"_s;
    else if (m_criteria.SorguSecLInt == 2) t += u"  Otobüs Müşterileri"_s;
    return t.trimmed();
}

// Prints the loaded list in its current order. The headers are built with the bare dealer code and
// rewritten afterwards, because name and upload time are not part of the grouping field.
PrintDocument TFormPotMList::listPrint()
{
    Dataset *d = Query[0];
    ReportLayout l;
    l.title = u"Potansiyel Müşteri Bilgileri Listesi"_s;
    l.criteria = listSubtitle();
    l.model = Model[0];
    l.page.orientation = QPageLayout::Landscape;
    l.grandTotalText = u"Toplam P.Müşteri :"_s;
    l.fields = {ReportField(u"PM_PER"_s, u"Personel"_s, 32), ReportField(u"PM_AD"_s, u"Müşteri Adı"_s, 50, SummaryKind::Count, u",0"_s),
                ReportField(u"PM_ADRES1"_s, u"Adres"_s, 45), ReportField(u"PM_ADRES2"_s, u"Adres 2"_s, 40),
                ReportField(u"ADRES_SEMT_IL"_s, u"Semt / İl"_s, 35), ReportField(u"PM_MODEL1"_s, u"Model"_s, 20),
                ReportField(u"PM_TEL1"_s, u"Telefon"_s, 25), ReportField(u"PM_TRH"_s, u"Kayıt Tarihi"_s, 20, SummaryKind::None, u"dd.MM.yyyy"_s)};
    // The dealer groups print only in the first order, where a dealer's prospects follow one another.
    const bool grouped = m_order == 0;
    // The group is formed on the dealer code, and its header text is the code alone; the rewriting
    // below receives that code and depends on it.
    if (grouped) l.groups = {ReportGroup(u"PM_BAYI"_s, u"%1"_s, true, u"%1"_s)};
    PrintDocument doc = BuildReport(l);
    RewriteGroupFooters(doc, l.grandTotalText);
    if (grouped)
        RewriteGroupHeaders(doc, [d](const QString &code) {
            QString name;
            // Takes the dealer name from the first row with this code and stops there, since a
            // dealer's rows carry the same name. One pass is made per header.
            for (int r = 0; r < d->recordCount(); ++r)
                if (d->rowValue(r, u"PM_BAYI"_s).toString() == code) {
                    name = d->rowValue(r, u"SER_ADI2"_s).toString();
                    break;
                }
            return u"Bayi : %1  %2   Güncel. Trh: %3"_s.arg(code, name, DealerUploadTime(code, u"PMA"_s));
        });
    return doc;
}

// Counts the loaded prospects per dealer without another query. Dealers appear in the order of
// their first row, and their rows need not be adjacent: rows of A, B, A give A 2 and B 1, total 3.
PrintDocument TFormPotMList::cumulativePrint()
{
    Dataset *d = Query[0];
    QVector<QPair<QString, int>> counts;
    // Maps a dealer code to its place in counts, which keeps the order of appearance that a hash
    // alone would lose.
    QHash<QString, int> at;
    for (int r = 0; r < d->recordCount(); ++r) {
        const QString code = d->rowValue(r, u"PM_BAYI"_s).toString();
        const QString label = code + u"  "_s + d->rowValue(r, u"SER_ADI2"_s).toString();
        if (!at.contains(code)) {
            at.insert(code, int(counts.size()));
            counts.append({label, 0});
        }
        ++counts[at.value(code)].second;
    }
    PrintDocument doc;
    doc.title = u"Bayi Potansiyel Müşteri Toplamı"_s;
    doc.bands << PrintBand(PrintBand::Title, 0, doc.title);
    doc.columns = {{u"Bayi"_s, 70}, {u"Müşteri Sayısı"_s, 25, Qt::AlignRight}};
    doc.bands << PrintBand(PrintBand::ColumnHeader);
    int total = 0;
    for (const auto &c : counts) {
        doc.bands << PrintBand(PrintBand::Detail, 0, {}, {c.first, QString::number(c.second)});
        total += c.second;
    }
    doc.bands << PrintBand(PrintBand::Summary, 0, {}, {u"Toplam :"_s, QString::number(total)});
    return doc;
}

PrintDocument TFormPotMList::fleetPrint()
{
    Dataset *d = Query[0];
    // Narrows the dataset the screen list also uses, since the print's model reads from it. The
    // filter must therefore be lifted again on each way out, or the grid would go on showing fleet
    // customers only.
    d->setFilter(Dataset::fieldEquals(u"FILOMUS"_s, u"E"_s));
    ReportLayout l;
    l.title = u"Potansiyel Filo  Müşterisi Bilgileri Listesi"_s;
    l.model = Model[0];
    l.page.orientation = QPageLayout::Landscape;
    l.fields = {ReportField(u"PM_PER"_s, u"Personel"_s, 18), ReportField(u"PM_AD"_s, u"Müşteri Adı"_s, 50, SummaryKind::Count, u",0"_s),
                ReportField(u"ACIKLAMA1"_s, u"Açıklama 1"_s, 45), ReportField(u"ACIKLAMA2"_s, u"Açıklama 2"_s, 45),
                ReportField(u"ACIKLAMA3"_s, u"Açıklama 3"_s, 45), ReportField(u"ARCDEGPERYOT"_s, u"Değişim Periyodu"_s, 18),
                ReportField(u"MEVCUTPARK"_s, u"Mevcut Park"_s, 18), ReportField(u"PM_TRH"_s, u"Tarih"_s, 20, SummaryKind::None, u"dd.MM.yyyy"_s)};
    PrintDocument doc;
    try {
        doc = BuildReport(l);
    } catch (...) {
        // Lifts the filter before the error travels on to the button's handler.
        d->clearFilter();
        throw;
    }
    d->clearFilter();
    return doc;
}

PrintDocument TFormPotMList::monthlyPrint()
{
    using namespace prospects;
    ReportLayout l;
    l.title = u"Bayi Bazında Aylık Potansiyel Müşteri Kayıtları"_s;
    l.model = Model[1];
    l.page.orientation = QPageLayout::Landscape;
    l.grandTotalText = u"Toplam"_s;
    l.fields = {ReportField(u"SER_ADI2"_s, u"Bayi"_s, 45)};
    // The same fields and sums as in the grid of page 1, with the total column added after
    // December.
    for (int m = 0; m < 12; ++m)
        l.fields << ReportField(QString::fromLatin1(kPmMonths[m]), QString::fromUtf8(kPmMonthCaptions[m]), 14, SummaryKind::Sum, u",0"_s);
    l.fields << ReportField(u"TOPLAM"_s, u"Toplam"_s, 18, SummaryKind::Sum, u",0"_s);
    return BuildReport(l);
}

PrintDocument TFormPotMList::fillRatePrint()
{
    using namespace prospects;
    ReportLayout l;
    l.title = u"Potansiyel Müşteri Bilgi Doluluk Oranları"_s;
    l.model = Model[2];
    l.page.orientation = QPageLayout::Landscape;
    // No total line: the columns are percentages per dealer, and their sum would mean nothing.
    l.grandTotal = false;
    l.fields = {ReportField(u"SER_ADI2"_s, u"Bayi"_s, 40), ReportField(u"PM_CNT"_s, u"Müş Adet"_s, 16, SummaryKind::None, u",0"_s)};
    // Prints the computed columns by name, not the _DOLU counts behind them.
    for (const FillField &f : kFillFields)
        l.fields << ReportField(QString::fromLatin1(f.name), QString::fromUtf8(f.caption), 16, SummaryKind::None, u"0.00"_s);
    return BuildReport(l);
}

// The form lives on the stack for the length of this call. The data is loaded before the window
// opens, so a cancelled run leaves nothing on the screen. Once the dialog returns, the datasets
// are closed; the two detail tables exist for each report type, so they need no null check.
void ShowProspectReports(const TSorgu &criteria)
{
    TFormPotMList form(criteria);
    if (!form.run()) return;
    Ui().execDialog(&form);
    for (Dataset *d : form.Query) d->close();
    form.QDosya->close();
    form.QGorusme->close();
}
