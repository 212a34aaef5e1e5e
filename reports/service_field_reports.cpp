/*
 * Fills a tabbed report window for workshop dealers, from a shared dealer choice at the top to
 * grids, a chart and printouts below. Tables in the code drive it: one fixes the order of the
 * pages, another describes each figure tab by its SQL, columns, notes and optional hook. A figure
 * tab builds its widgets from such a description, and its list() then binds dealer, year, month
 * and organisation, opens the queries, captions the columns and runs the hook. The pages for
 * absent vehicles, stock turnover and staff ratio are built in the window's constructor and have
 * list methods of their own there. The column tables produce both the SQL aliases and the
 * captions, so a field renamed in one place has to keep its match in the other.
 */
#include "reports/service_field_reports.h"

#include "core/app/application.h"
#include "core/chart/chart_helper.h"
#include "core/db/dataset.h"
#include "core/export/grid_export.h"
#include "core/forms/form_building.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_format.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/action_log.h"
#include "core/masterdata/admin_common.h"
#include "core/text/text_helpers.h"
#include "core/ui/clock.h"
#include "core/ui/lookup_helpers.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"
#include "reports/dealer_choice.h"
#include "reports/dealer_kpi.h"
#include "reports/report_framework.h"
#include "reports/reports_services.h"
#include "reports/service_activity.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The position is the month: entry 0 heads NUM1 and entry 11 heads NUM12, so the order must not
// change.
const char *const kMonthsShort[] = {"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"};
// Fills the month combos. The figure tabs add 1 to the chosen index, while the turnover page puts
// a blank entry first and uses the index as it is.
const char *const kMonthsLong[] = {"Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran",
                                   "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım", "Aralık"};

// The part groups of the dead and idle stock tabs, by the first letter of the group code.
const std::pair<char, const char *> kPartGroups[] = {
    {'A', "Aksesuar"},      {'B', "Lastik"},        {'C', "Reklamasyon"},       {'D', "Kaza Parçaları"},
    {'E', "Elektrik Parçaları"}, {'F', "İptal"},     {'L', "Broşür"},            {'M', "Mekanik Tamir"},
    {'P', "Promosyon"},     {'R', "Periyodik Bakım"}, {'S', "Özel Takım"},      {'X', "Genel Bakım Parçaları"},
    {'Y', "Sarf Malzeme"}};

// The same table as a statement expression over the group code (program text, no input).
QString partGroupExpression(const QString &column)
{
    // COALESCE turns a NULL group code into an empty string, which matches no letter and ends in
    // the ELSE branch as '--'. A code such as 'e12' is cut to 'e', raised to 'E' and becomes
    // 'Elektrik Parçaları'. The names are pasted between single quotes, so a new name containing
    // an apostrophe would break the statement.
    QString s = u"CASE upper(left(COALESCE("_s + column + u", ''), 1))"_s;
    for (const auto &[letter, name] : kPartGroups)
        s += u" WHEN '"_s + QLatin1Char(letter) + u"' THEN '"_s + QString::fromUtf8(name) + u"'"_s;
    return s + u" ELSE '--' END"_s;
}

// Pairs the twelve stored month figures with their short month captions, for the tabs whose rows
// carry a whole year side by side.
QVector<FigureColumn> fieldMonthColumns()
{
    static const char *const nums[] = {"NUM1", "NUM2", "NUM3", "NUM4", "NUM5", "NUM6",
                                       "NUM7", "NUM8", "NUM9", "NUM10", "NUM11", "NUM12"};
    QVector<FigureColumn> out;
    for (int m = 0; m < 12; ++m) out << FigureColumn{nums[m], kMonthsShort[m], ",0.##"};
    return out;
}

// Each month has its own COALESCE because in SQL a sum with one NULL in it is NULL, and a single
// month without a figure would blank the whole total. The prefix G is the alias that
// UploadKindSql() gives the upload table, so the two have to stay the same.
const char *kTwelveSum =
    "COALESCE(G.NUM1, 0) + COALESCE(G.NUM2, 0) + COALESCE(G.NUM3, 0) + COALESCE(G.NUM4, 0) + COALESCE(G.NUM5, 0) + "
    "COALESCE(G.NUM6, 0) + COALESCE(G.NUM7, 0) + COALESCE(G.NUM8, 0) + COALESCE(G.NUM9, 0) + COALESCE(G.NUM10, 0) + "
    "COALESCE(G.NUM11, 0) + COALESCE(G.NUM12, 0)";

// The dealer's stock value: quantity times cost of the rows with a quantity.
double dealerStockValue(const QString &dealer)
{
    // The outer COALESCE is for a dealer without any matching row, where sum() gives NULL; the
    // inner one counts a part without a cost as 0. Rows of 3 at cost 10 and 2 with no cost give
    // 30.
    Dataset q;
    q.setSql(u"SELECT COALESCE(sum(MIKTAR * COALESCE(MALIYET, 0)), 0) AS T FROM SERSTK WHERE SER_KOD = :BAYI AND MIKTAR > 0"_s);
    q.setParam(u"BAYI"_s, dealer);
    q.open();
    return q.value(u"T"_s).toDouble();
}

QString fieldMoney(double v) { return GridFormat::formatValue(v, u",0.00"_s); }

// Dead and idle stock: totals in the heading and the boxes, the ratio 0 for no stock.
FigureAfter stockTotals(const QString &idleWord, const QString &ratioWord)
{
    // The two words are captured by value because the returned hook is stored with the tab
    // description and runs long after this call has returned. It relies on list() having opened
    // the first query, whose rows it adds up.
    return [idleWord, ratioWord](TFigureTab &t) {
        Dataset *q = t.queries.value(0);
        double dead = 0;
        for (int r = 0; r < q->recordCount(); ++r)
            dead += q->rowValue(r, u"NUM3"_s).toDouble() * q->rowValue(r, u"NUM5"_s).toDouble();
        // The stock value is read from the stock table at this moment, while the dead amount comes
        // from the uploaded rows, as quantity NUM3 times cost NUM5. A dead amount of 50 against a
        // stock of 200 gives a ratio of 25.
        const double stock = dealerStockValue(t.dealerCode());
        // No stock gives a ratio of 0, not the dead amount over the guard against dividing by 0.
        const double ratio = stock > 0 ? dead / (stock + 0.00001) * 100 : 0.0;
        t.lblBaslik->setText(t.form()->Header->dealerText() + u" Toplam Stok : "_s + fieldMoney(stock) + u" "_s + idleWord + u" : "_s +
                             fieldMoney(dead) + u" "_s + ratioWord + u" : "_s + fieldMoney(ratio));
        // The three boxes exist only when the tab description names three totalBoxes, in the order
        // stock, idle amount, ratio. A tab that uses this hook must therefore declare them that
        // way.
        t.boxes[0]->setText(fieldMoney(stock));
        t.boxes[1]->setText(fieldMoney(dead));
        t.boxes[2]->setText(fieldMoney(ratio));
        t.grids[0]->setFooterVisible(true);
        // The footer counts the listed parts and adds up the stored NUM8, whereas the box above
        // holds NUM3 times NUM5 worked out row by row. The two agree only as far as NUM8 was
        // stored as that product.
        t.grids[0]->setFooterSummary(u"KEY4"_s, SummaryKind::Count, u",0"_s);
        t.grids[0]->setFooterSummary(u"NUM8"_s, SummaryKind::Sum, u",0.00"_s);
    };
}

// The dead and the idle stock tab share one layout and differ only in the captions of the quantity
// and of the amount at cost, which the caller passes in.
QVector<FigureColumn> stockColumns(const char *idleQty, const char *idleAmount)
{
    // Static, because the last column below takes a bare pointer into these bytes. The column
    // lists are kept for the rest of the program, so a local array would leave them pointing at
    // freed memory.
    static const QByteArray group = partGroupExpression(u"G.TEXT3"_s).toUtf8();
    return {{"KEY4", "Stok Kodu"},
            {"TEXT1", "Stok Adi"},
            {"NUM1", "Miktar", ",0.##"},
            {"NUM2", "Core Stok", ",0.##"},
            {"NUM3", idleQty, ",0.##"},
            {"NUM4", "Alış Fiyat", ",0.00"},
            {"NUM5", "Maliyet Fiyat", ",0.00"},
            {"NUM6", "Satis Fiyat", ",0.00"},
            {"NUM7", "Ölü Tutar (Alış)", ",0.00"},
            {"NUM8", idleAmount, ",0.00"},
            {"NUM9", "Ölü Tutar (Satış)", ",0.00"},
            {"TEXT2", "Atil Stok"},
            {"GRUP_ADI", "Grup Adi", nullptr, group.constData()}};
}

FigureTabDef tabDef(const char *name, const QString &caption)
{
    FigureTabDef d;
    d.name = name;
    d.caption = caption;
    return d;
}

// Each block describes one tab and keeps its names in a scope of its own. The order here does not
// decide the order of the pages; kTabs does, and it finds a description by its name, so the name
// must be spelled the same in both places.
QVector<FigureTabDef> makeFigureTabs()
{
    QVector<FigureTabDef> t;
    // "Yedek Parça Alim Hedefi": the uploaded purchases of the organisation beside the targets
    // of the same month (DONEM counts the organisation's twelve months after the other's); a
    // month without a target shows 0 %.
    {
        FigureTabDef d = tabDef("tsYpHedef", u"Yedek Parça Alim Hedefi"_s);
        // With organisation 2 a target stored under DONEM 15 gives 15 - 12 = 3 and joins March;
        // with organisation 1 nothing is subtracted. The LEFT JOIN keeps months without a target,
        // and their NULL fails the test for > 0, so the ELSE branch supplies the 0. A net purchase
        // of 50 against a target of 200 shows about 25.
        d.grids << FigureGrid{"GridYpHedef",
                              uR"(SELECT G.KEY2 AS AY, G.KEY4 AS AY_ADI, G.NUM1, G.NUM2, G.NUM3, G.NUM4, H.HEDEF_SI, H.HEDEF_DDS,
       CASE WHEN H.HEDEF_SI > 0 THEN G.NUM4 / (H.HEDEF_SI + 0.000001) * 100 ELSE 0 END AS HEDEF_YUZDE,
       CASE WHEN H.HEDEF_DDS > 0 THEN G.NUM2 / (H.HEDEF_DDS + 0.000001) * 100 ELSE 0 END AS DDS_YUZDE
  FROM BAYILOG2 G
  LEFT JOIN BAYIYPHEDEF H ON H.BAYI_KOD = G.BAYI AND H.YIL = G.KEY1 AND H.DONEM - (:ORG_TIP - 1) * 12 = G.KEY2
 WHERE G.TIP = 'YP_HEDEF' AND G.BAYI = :BAYI AND G.KEY1 = :YIL AND G.KEY3 = :ORG_TIP
 ORDER BY G.KEY2)"_s,
                              {{"AY", "Ay No", nullptr, nullptr, true},
                               {"AY_ADI", "Ay"},
                               {"NUM1", "Norva Alış", ",0.00"},
                               {"NUM2", "DDS Alış", ",0.00", nullptr, true},
                               {"NUM3", "Garanti Satış", ",0.00"},
                               {"NUM4", "Net Alış", ",0.00"},
                               {"HEDEF_SI", "Hedef", ",0.00"},
                               {"HEDEF_DDS", "DDS Hedef", ",0.00", nullptr, true},
                               {"HEDEF_YUZDE", "Hedef %", ",0.00"},
                               {"DDS_YUZDE", "DDS %", ",0.00", nullptr, true}}};
        // No printTitle is set for this tab, so its printout takes the whole panel and these notes
        // are printed along with the grid.
        d.notes = {u"Garanti Satışlarına %5 iskonto uygulanır"_s, u"Net Alış = Norva Alış - Garanti dir"_s,
                   u"Norva alışta DDS dahildir."_s};
        d.needsOrganisation = true;
        // The hook reads cbOrg without testing it. That holds because needsOrganisation, set just
        // above, makes the tab's constructor create the combo.
        d.after = [](TFigureTab &tab) {
            tab.lblBaslik->setText(tab.form()->Header->dealerText() + u" - "_s + QString::number(tab.year()) + u" ("_s +
                                   tab.cbOrg->currentText() + u")"_s);
        };
        t << d;
    }
    {
        FigureTabDef d = tabDef("tsOluStok", u" Ölü Stok Raporu "_s);
        // One column list serves twice, for the SELECT list and for the captions, so every
        // captioned field is certain to be in the result.
        const auto cols = stockColumns("Ölü Miktar", "Ölü Tutar (Maliyet)");
        // PostgreSQL sorts NULL first in descending order; NULLS LAST keeps parts without an
        // amount from filling the top of the list.
        d.grids << FigureGrid{"GridOluStok", UploadKindSql(u"OLU_STOK"_s, cols, {}, u"G.NUM8 DESC NULLS LAST"_s), cols};
        d.printTitle = u" Ölü Stok Raporu"_s;
        d.totalBoxes = {u"Toplam Stok"_s, u"Ölü Stok"_s, u"Ölü Stok Orani"_s};
        d.after = stockTotals(u"Ölü Stok"_s, u"Ölü Stok%"_s);
        t << d;
    }
    {
        FigureTabDef d = tabDef("tsHareketsiz", u" Hareketsiz Stok "_s);
        const auto cols = stockColumns("H.siz Miktar", "H.siz Tutar");
        d.grids << FigureGrid{"GridHareketsiz", UploadKindSql(u"HAREKETSIZ_STOK"_s, cols, {}, u"G.NUM8 DESC NULLS LAST"_s), cols};
        d.printTitle = u"Hareketsiz Stok"_s;
        d.totalBoxes = {u"Toplam Stok"_s, u"Hareketsiz Stok"_s, u"Hareketsiz Stok Orani"_s};
        d.after = stockTotals(u"Hark.siz Stok"_s, u"Hrk.siz Stok%"_s);
        t << d;
    }
    {
        FigureTabDef d = tabDef("tsAracYasi", u" Araç Yasi Raporu "_s);
        const QVector<FigureColumn> cols{{"KEY4", "Model"},
                                         {"NUM1", "0-3 Yas", ",0"},
                                         {"NUM2", "4-6 Yas", ",0"},
                                         {"NUM3", "7-10 Yas", ",0"},
                                         {"NUM4", "10+ Yas", ",0"},
                                         {"NUM5", "Toplam", ",0"},
                                         {"NUM6", "0-3 Yaş", ",0.00"},
                                         {"NUM7", "4-6 Yaş", ",0.00"},
                                         {"NUM8", "7-10 Yaş", ",0.00"},
                                         {"NUM9", "10+ Yaş", ",0.00"},
                                         {"NUM10", "Ciro Toplam", ",0.00"}};
        d.grids << FigureGrid{"GridAracYasi", UploadKindSql(u"ARAC_YASI"_s, cols, {}, u"G.KEY4"_s), cols};
        // Under the grid: the totals and each age band's share of the vehicles and of the
        // turnover.
        QVector<FigureColumn> share{{"KEY4", "Yüzde"}};
        QStringList totals, shares;
        // NUM1 to NUM5 are vehicle counts with NUM5 as their whole, NUM6 to NUM10 turnover with
        // NUM10 as theirs. For n = 2, sums of 30 in NUM2 and 120 in NUM5 give a share of 25. The
        // small constant keeps the division valid when the whole is 0, and the share is then 0 if
        // the band is 0 too.
        for (int n = 1; n <= 10; ++n) {
            const QString num = u"NUM"_s + QString::number(n);
            const QString whole = n <= 5 ? u"sum(G.NUM5)"_s : u"sum(G.NUM10)"_s;
            totals << u"sum(G."_s + num + u") AS "_s + num;
            shares << u"COALESCE(sum(G."_s + num + u"), 0) / (COALESCE("_s + whole + u", 0) + 0.000001) * 100 AS "_s + num;
            // The index fits because cols[0] is the model, which leaves NUMn at position n. A
            // column inserted before the figures would shift the captions.
            share << cols[n];
            // The vehicle counts are formatted without decimals in the main grid, but their shares
            // need two, so the copied format is replaced.
            share.last().format = ",0.00";
        }
        // UNION ALL promises no row order, so each half carries a constant SIRA and the ORDER BY
        // on it keeps the totals above the percentages. The aliases of the first SELECT name the
        // result, which is why the second can leave KEY4 unnamed.
        d.grids << FigureGrid{"GridAracYasiYuzde",
                              u"SELECT 1 AS SIRA, 'Toplam' AS KEY4, "_s + totals.join(u", "_s) +
                                  u" FROM BAYILOG2 G WHERE G.TIP = 'ARAC_YASI' AND G.BAYI = :BAYI AND G.KEY1 = :YIL"
                                  " UNION ALL SELECT 2, 'Yüzde', "_s +
                                  shares.join(u", "_s) +
                                  u" FROM BAYILOG2 G WHERE G.TIP = 'ARAC_YASI' AND G.BAYI = :BAYI AND G.KEY1 = :YIL ORDER BY 1"_s,
                              share};
        // SIRA serves the sorting only. It is declared here as a hidden column so that
        // applyColumns() switches it off in the grid.
        d.grids.last().columns.prepend({"SIRA", "Sıra", nullptr, nullptr, true});
        d.printTitle = u"Araç Yaşı Raporu"_s;
        t << d;
    }
    {
        FigureTabDef d = tabDef("tsTopStok", u"Top 20 Stok"_s);
        const QVector<FigureColumn> cols{{"KEY4", "Parça Kodu"},
                                         {"TEXT1", "Parça Adi"},
                                         {"NUM1", "Stok Miktar", ",0.##"},
                                         {"NUM2", "Maliyet Fiyat", ",0.00"},
                                         {"NUM3", "Stok Tutar", ",0.00"},
                                         {"NUM4", "Satis Fiyati", ",0.00"},
                                         {"NUM5", "Satis Tutar", ",0.00"},
                                         {"NUM6", "Alış Fiyatı", ",0.00"},
                                         {"NUM7", "Alıştan Tutar", ",0.00"}};
        // The query sets no row limit: the grid shows as many parts as are stored under this kind
        // for the dealer and year, largest stock amount first.
        d.grids << FigureGrid{"GridTopStok", UploadKindSql(u"TOP_STOK"_s, cols, {}, u"G.NUM3 DESC NULLS LAST"_s), cols};
        d.printTitle = u"Top 20 Stok"_s;
        t << d;
    }
    {
        FigureTabDef d = tabDef("tsTopSatis", u"Top 20 Satis"_s);
        const QVector<FigureColumn> cols{{"KEY4", "Parça Kodu"},
                                         {"TEXT1", "Parça Adi"},
                                         {"NUM1", "Satis Miktar", ",0.##"},
                                         {"NUM2", "Alış Fiyatı", ",0.00"},
                                         {"NUM3", "Satış Fiyatı", ",0.00"},
                                         {"NUM4", "Yüzde", ",0.00"},
                                         {"SATIS_TUTAR", "Satis Tutar", ",0.00", "COALESCE(G.NUM1, 0) * COALESCE(G.NUM3, 0)"}};
        // The sort uses the stored NUM5, which is not among the columns shown, while SATIS_TUTAR
        // is worked out from quantity and price as the query runs.
        d.grids << FigureGrid{"GridTopSatis", UploadKindSql(u"TOP_SATIS"_s, cols, {}, u"G.NUM5 DESC NULLS LAST"_s), cols};
        d.printTitle = u"Top 20 Satis"_s;
        t << d;
    }
    {
        FigureTabDef d = tabDef("tsAylikParca", u" Aylik Parça Tüketimi "_s);
        QVector<FigureColumn> cols{{"KEY4", "Model"}, {"TEXT1", "Grup"}, {"TEXT2", "Parça Grup"}, {"TEXT3", "Kaynak"}};
        // TOPLAM is not a stored field: its expression is the sum of the months, and the field
        // name serves as the alias under which the grid finds it.
        cols << fieldMonthColumns() << FigureColumn{"TOPLAM", "Toplam", ",0.##", kTwelveSum};
        d.grids << FigureGrid{"GridAylikParca", UploadKindSql(u"AYLIK_PARCA_TUK"_s, cols, {}, u"G.KEY4, G.TEXT1, G.TEXT3"_s), cols};
        d.printTitle = u"Aylik Parça Tüketimi"_s;
        t << d;
    }
    {
        FigureTabDef d = tabDef("tsAylikGiris", u"Aylik Araç Giris"_s);
        QVector<FigureColumn> cols{{"KEY4", "İş Emri Tipi"}};
        cols << fieldMonthColumns() << FigureColumn{"TPL_GIRIS", "Tpl.Giris", ",0", kTwelveSum};
        d.grids << FigureGrid{"GridAylikGiris", UploadKindSql(u"ARAC_GIRIS"_s, cols, {}, u"G.KEY4"_s), cols};
        d.printTitle = u"Aylik Servis Araç Girisi"_s;
        t << d;
    }
    {
        FigureTabDef d = tabDef("tsSatisStok", u"Satis/Stok Raporu"_s);
        const QVector<FigureColumn> shares{{"NUM1", "Satis Tutar", ",0.00"}, {"NUM2", "%", ",0.00"},
                                           {"NUM3", "Stok Tutar", ",0.00"}, {"NUM4", "%", ",0.00"}};
        QVector<FigureColumn> bySource{{"KEY4", "Kaynak"}}, byModel{{"KEY4", "Model"}},
            byGroup{{"KEY4", "Grup Kod"}, {"TEXT1", "Grup Adi"}};
        bySource << shares;
        byModel << shares;
        byGroup << shares;
        // The three grids read the same upload kind, and KEY3 tells the breakdowns apart: 1 by
        // source, 2 by model, 3 by part group. Without that condition the rows of all three would
        // mix in every grid.
        d.grids << FigureGrid{"GridSatisStokKaynak", UploadKindSql(u"SATIS_STOK"_s, bySource, u"G.KEY2 = :AY AND G.KEY3 = 1"_s, u"G.KEY4"_s), bySource}
                << FigureGrid{"GridSatisStokModel", UploadKindSql(u"SATIS_STOK"_s, byModel, u"G.KEY2 = :AY AND G.KEY3 = 2"_s, u"G.KEY4"_s), byModel}
                << FigureGrid{"GridSatisStokGrup", UploadKindSql(u"SATIS_STOK"_s, byGroup, u"G.KEY2 = :AY AND G.KEY3 = 3"_s, u"G.TEXT1"_s), byGroup};
        // Creates the month combo that supplies :AY to the three queries, and also makes the
        // constructor lay the grids side by side rather than one below the other.
        d.needsMonth = true;
        t << d;
    }
    {
        FigureTabDef d = tabDef("tsCiroHedef", u" Servis Ciro Hedefi "_s);
        const QVector<FigureColumn> cols{{"KEY2", "Ay", ",0"},
                                         {"NUM1", "Satış", ",0.00"},
                                         {"NUM2", "İade", ",0.00"},
                                         {"NUM3", "Net Ciro", ",0.00"},
                                         {"NUM4", "Hedef", ",0.00"},
                                         {"NUM5", "Yüzde", ",0.00"}};
        // Only rows with a month number above 0 and KEY3 = 0 are taken; anything stored for this
        // kind under other keys stays out of the list.
        d.grids << FigureGrid{"GridCiroHedef", UploadKindSql(u"SSH_HEDEF"_s, cols, u"G.KEY2 > 0 AND G.KEY3 = 0"_s, u"G.KEY2"_s), cols};
        d.notes = {u"Servis Cirosuna Banko İşçilik Satışları Dahil Değildir."_s};
        d.excel = false;
        d.after = [](TFigureTab &tab) {
            tab.lblBaslik->setText(tab.form()->Header->dealerText() + u" Servis Ciro Hedefi ("_s + QString::number(tab.year()) + u")"_s);
        };
        t << d;
    }
    {
        FigureTabDef d = tabDef("tsStokAnaliz", u"Stok Analiz"_s);
        // An empty :BAYI switches the dealer condition off and lists every dealer, unlike the
        // queries from UploadKindSql(), which require a match. Rows are summed per dealer, month
        // and source, and a KEY4 other than 'T', NULL included, falls under 'Diğer'. KALAN_STOK
        // adds only positive remainders, so 5, -2 and 3 give 8, and a group with none gives NULL.
        // The 5 in ORDER BY is the position of KAYNAK, so moving a column in the SELECT changes
        // the sorting.
        d.grids << FigureGrid{"GridStokAnaliz",
                              uR"(SELECT G.BAYI, S.SER_ADI2, G.KEY1 AS YIL, G.KEY2 AS AY,
       CASE WHEN G.KEY4 = 'T' THEN 'Norva' ELSE 'Diğer' END AS KAYNAK,
       sum(G.NUM1) AS DEVREDEN, sum(G.NUM2) AS GIRIS, sum(G.NUM3) AS CIKIS, sum(G.NUM4) AS CIK_MALIYET,
       sum(CASE WHEN G.NUM5 > 0 THEN G.NUM5 END) AS KALAN_STOK
  FROM BAYILOG2 G
  LEFT JOIN SERVISLR S ON S.SER_KOD = G.BAYI
 WHERE G.TIP = 'MALIYET' AND G.KEY1 = :YIL AND (:BAYI = '' OR G.BAYI = :BAYI)
 GROUP BY G.BAYI, S.SER_ADI2, G.KEY1, G.KEY2, CASE WHEN G.KEY4 = 'T' THEN 'Norva' ELSE 'Diğer' END
 ORDER BY G.BAYI, G.KEY1, G.KEY2, 5)"_s,
                              {{"BAYI", "Bayi Kod"},
                               {"SER_ADI2", "Bayi Adı"},
                               {"YIL", "Yıl"},
                               {"AY", "Ay"},
                               {"KAYNAK", "Kaynak"},
                               {"DEVREDEN", "Devreden", ",0.00"},
                               {"GIRIS", "Giriş", ",0.00"},
                               {"CIKIS", "Çıkış", ",0.00"},
                               {"CIK_MALIYET", "Çık.Maliyet", ",0.00"},
                               {"KALAN_STOK", "Kalan Stok", ",0.00"}}};
        d.printTitle = u"Stok Analiz"_s;
        d.allDealersWhenNone = true;
        t << d;
    }
    return t;
}

// Tabs in page order; the figure tabs by their objectName, the others built here.
enum class TabKind { Kpi, Figure, Activity, NotComing, Turnover, StaffRatio };
// kpi is the number handed to BuildKpiTab() and the slot in kpiTabs; it stays -1 for the other
// kinds, which do not read it.
struct TabEntry {
    TabKind kind;
    const char *name;
    int kpi = -1;
};
// A new figure tab needs an entry here as well as its description, otherwise it is never put on a
// page. The names become object names, by which tab() and the handler for changing pages look the
// pages up.
const TabEntry kTabs[] = {
    {TabKind::Kpi, "tsServisKpi", 0},     {TabKind::Kpi, "tsBayiKpi", 1},      {TabKind::Kpi, "tsAtolyeKpi", 2},
    {TabKind::Figure, "tsYpHedef"},       {TabKind::Figure, "tsOluStok"},      {TabKind::Figure, "tsHareketsiz"},
    {TabKind::Figure, "tsAracYasi"},      {TabKind::Figure, "tsTopStok"},      {TabKind::Figure, "tsTopSatis"},
    {TabKind::Figure, "tsAylikParca"},    {TabKind::Figure, "tsAylikGiris"},   {TabKind::Figure, "tsSatisStok"},
    {TabKind::Activity, "tsServisFaaliyet"}, {TabKind::NotComing, "tsGelmeyen"}, {TabKind::Turnover, "tsStokDevir"},
    {TabKind::StaffRatio, "tsPersonelOran"}, {TabKind::Figure, "tsCiroHedef"},  {TabKind::Figure, "tsStokAnaliz"},
    {TabKind::Kpi, "tsAnlasmali", 3},     {TabKind::Kpi, "tsHasarDosya", 4},
};

// Grids remember the last one clicked, for the "Excel" of a tab with several.
void trackClicks(GridView *g, GridView **last)
{
    // The address of the caller's pointer is kept by the connection, so that variable must live at
    // least as long as the grid. Here it is a member of the tab that owns the grid. Only a click
    // on a cell counts, and the choice stays until another grid is clicked.
    QObject::connect(g, &GridView::cellClicked, g, [g, last](int, const QString &) { *last = g; });
}

// Captions, formats and visibility go to the dataset's fields first, and ApplyFieldCaptions() then
// carries them to the grid. A column missing from the result is skipped, and one without a format
// keeps the field's own.
void applyColumns(Dataset *q, GridView *g, const QVector<FigureColumn> &cols)
{
    for (const FigureColumn &c : cols)
        if (Field *f = q->findField(QLatin1String(c.field))) {
            f->setDisplayLabel(QString::fromUtf8(c.caption));
            if (c.format) f->setDisplayFormat(QLatin1String(c.format));
            f->setVisible(!c.hidden);
        }
    ApplyFieldCaptions(g, q);
}

// The whole panel as a printout: its heading, boxes and notes, then each grid.
PrintDocument panelPrint(const QString &title, const QVector<GridView *> &grids, const QStringList &lines)
{
    // Blank lines are left out, so a panel printed before its first listing, when the heading is
    // still empty, does not begin with an empty criteria band.
    PrintDocument doc;
    doc.page = listPageSetup();
    doc.title = title;
    doc.bands << PrintBand{PrintBand::Title, 0, title};
    for (const QString &l : lines)
        if (!l.trimmed().isEmpty()) doc.bands << PrintBand{PrintBand::Criteria, 0, l};
    for (GridView *g : grids) AppendPrintSection(doc, BuildGridPrint(g));
    return doc;
}

}   // namespace

GridView *ReportGrid(QWidget *owner, const char *name, Dataset *d)
{
    // The cast guards the extra setting: if the grid's source is some other kind of model, the
    // grid is returned as DatasetGrid() made it.
    GridView *g = DatasetGrid(owner, name, d, false);
    if (auto *m = qobject_cast<DatasetModel *>(g->sourceModel())) m->setShowHiddenFields(true);
    return g;
}

// A plain column becomes 'G.NUM1 AS NUM1', one with an expression becomes '<expression> AS
// <field>'. Kind, extra and order are pasted in as text, so they must be program constants and not
// something typed in; dealer and year are bound as :BAYI and :YIL. The extra condition is joined
// with AND, so one containing OR needs its own parentheses.
QString UploadKindSql(const QString &kind, const QVector<FigureColumn> &columns, const QString &extra, const QString &order)
{
    QStringList list;
    for (const FigureColumn &c : columns)
        list << (c.expr ? QString::fromUtf8(c.expr) : u"G."_s + QLatin1String(c.field)) + u" AS "_s + QLatin1String(c.field);
    QString sql = u"SELECT "_s + list.join(u", "_s) + u"\n  FROM BAYILOG2 G\n WHERE G.TIP = '"_s + kind +
                  u"' AND G.BAYI = :BAYI AND G.KEY1 = :YIL"_s;
    if (!extra.isEmpty()) sql += u" AND "_s + extra;
    if (!order.isEmpty()) sql += u"\n ORDER BY "_s + order;
    return sql;
}

// The counterpart in code of partGroupExpression(), reading the same table. An empty code or an
// unlisted letter gives '--' here as well.
QString PartGroupCaption(const QString &groupCode)
{
    const QString c = groupCode.trimmed().left(1).toUpper();
    for (const auto &[letter, name] : kPartGroups)
        if (c == QLatin1Char(letter)) return QString::fromUtf8(name);
    return u"--"_s;
}

const QVector<FigureTabDef> &FigureTabs()
{
    // Built on the first call and kept until the program ends, so references handed out and
    // pointers inside the descriptions stay valid.
    static const QVector<FigureTabDef> tabs = makeFigureTabs();
    return tabs;
}

// --- a figure tab ---------------------------------------------------------------------------

TFigureTab::TFigureTab(const FigureTabDef &def, TFormServisAnaliz *form, QWidget *parent)
    : QWidget(parent), m_def(def), m_form(form)
{
    // The description decides which widgets exist: the organisation and month combos, the Excel
    // button and the total boxes are created only on request, so code using them has to test for
    // them or know the description. The object name is the key by which the window finds the tab.
    setObjectName(QLatin1String(def.name));
    auto *lay = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    lay->addLayout(bar);
    if (def.needsOrganisation) {
        cbOrg = new QComboBox(this);
        cbOrg->setObjectName(u"cbOrg"_s);
        CopyImageComboItems(cbOrg, u"cxOrg"_s, false);
        bar->addWidget(new QLabel(u"Organizasyon"_s, this));
        bar->addWidget(cbOrg);
        ApplyUserOrgType(cbOrg);
    }
    if (def.needsMonth) {
        cbDonem = new QComboBox(this);
        cbDonem->setObjectName(u"cbDonem"_s);
        for (const char *m : kMonthsLong) cbDonem->addItem(QString::fromUtf8(m));
        // Months count from 1 and combo entries from 0, so June (6) selects entry 5, and list()
        // adds the 1 back for :AY.
        cbDonem->setCurrentIndex(AppClock().today().month() - 1);
        bar->addWidget(new QLabel(u"Dönem"_s, this));
        bar->addWidget(cbDonem);
    }
    btnListele = AddFormButton(this, bar, "btnListele", u"Listele"_s);
    btnYazdir = AddFormButton(this, bar, "btnYazdir", u"Yazdir"_s);
    if (def.excel) btnExcel = AddFormButton(this, bar, "btnExcel", u"Excel"_s);
    bar->addStretch();
    lblBaslik = new QLabel(this);
    lblBaslik->setObjectName(u"lblBaslik"_s);
    lblBaslik->setStyleSheet(u"font-weight: bold; color: #1f3f7f;"_s);
    lay->addWidget(lblBaslik);
    if (!def.totalBoxes.isEmpty()) {
        auto *row = new QHBoxLayout;
        for (int i = 0; i < def.totalBoxes.size(); ++i) {
            auto *e = new QLineEdit(this);
            // The boxes are added in the order of totalBoxes, so the same index gives a box and
            // its caption. The totals hook and the printout both depend on that.
            e->setObjectName(u"edToplam"_s + QString::number(i + 1));
            e->setReadOnly(true);
            e->setAlignment(Qt::AlignRight);
            row->addWidget(new QLabel(def.totalBoxes[i], this));
            row->addWidget(e);
            boxes << e;
        }
        row->addStretch();
        lay->addLayout(row);
    }
    // A single grid sits directly in the tab's layout. With several, a splitter takes their place,
    // and new grids are parented to it so the user can share out the room.
    QWidget *holder = this;
    QSplitter *split = nullptr;
    if (def.grids.size() > 1) {
        split = new QSplitter(def.needsMonth ? Qt::Horizontal : Qt::Vertical, this);
        lay->addWidget(split, 1);
        holder = split;
    }
    // Query and grid are appended together for each entry of the description, so index i means the
    // same grid in queries, grids and def.grids. list() walks the three side by side and would
    // caption the wrong grid if one were skipped.
    for (const FigureGrid &fg : def.grids) {
        auto *q = new Dataset(this);
        // Drops the leading four letters 'Grid' from the name, so GridOluStok gets the dataset
        // QOluStok. Grid names in the descriptions must start with that word.
        q->setObjectName(u"Q"_s + QLatin1String(fg.name).mid(4));
        q->setSql(fg.sql);
        GridView *g = ReportGrid(holder, fg.name, q);
        trackClicks(g, &lastClicked);
        queries << q;
        grids << g;
        if (split) split->addWidget(g);
        else lay->addWidget(g, 1);
    }
    for (const QString &n : def.notes) {
        auto *l = new QLabel(n, this);
        l->setStyleSheet(u"color: #a00000;"_s);
        lay->addWidget(l);
    }
    connect(btnListele, &QPushButton::clicked, this, Guarded([this] {
                LogAction(btnListele);
                list();
            }));
    connect(btnYazdir, &QPushButton::clicked, this, Guarded([this] { PreviewDocument(printDocument(), this); }));
    if (btnExcel) connect(btnExcel, &QPushButton::clicked, this, Guarded([this] { exportExcel(); }));
}

// Runs every query of the tab again for the dealer and year in force now, then the tab's hook.
// Without a chosen organisation, on a tab that needs one, it stops before touching the old result,
// so the previous rows stay on the screen.
void TFigureTab::list()
{
    if (m_def.needsOrganisation && cbOrg->currentData().toInt() <= 0) {
        ShowWarning(u"Organizasyon seçiniz!"_s);
        return;
    }
    // Dealer and year are stored before the queries run, so the rows of all grids in one listing
    // belong to the same pair.
    m_dealer = m_form->Header->dealerCode();
    m_year = FirmYear;
    for (int i = 0; i < queries.size(); ++i) {
        Dataset *q = queries[i];
        q->close();
        // Not every query uses every parameter: :AY and :ORG_TIP appear in a few only. The names
        // found in the SQL decide what is set, so a new query can use any of these four without a
        // change here.
        const QStringList names = q->paramNames();
        auto set = [&](const char *n, const QVariant &v) {
            if (names.contains(QLatin1String(n), Qt::CaseInsensitive)) q->setParam(QLatin1String(n), v);
        };
        set("BAYI", m_dealer);
        set("YIL", m_year);
        if (cbDonem) set("AY", cbDonem->currentIndex() + 1);
        if (cbOrg) set("ORG_TIP", cbOrg->currentData().toInt());
        q->open();
        // Comes after open() because the captions are set on the fields found in the result, and
        // it is repeated on each listing.
        applyColumns(q, grids[i], m_def.grids[i].columns);
    }
    // Runs once, after the last query, since a hook may read any grid's rows to fill the heading
    // and the boxes.
    if (m_def.after) m_def.after(*this);
}

// There are two kinds of printout. A tab with a printTitle prints its first grid alone, under that
// title and with the heading as criteria. One without prints the whole panel: heading, boxes,
// notes and all grids, titled by the tab's caption without its padding blanks.
PrintDocument TFigureTab::printDocument() const
{
    if (!m_def.printTitle.isEmpty()) {
        GridPrintOptions o;
        o.title = m_def.printTitle;
        o.criteria = lblBaslik->text();
        return BuildGridPrint(grids.value(0), o);
    }
    QStringList lines{lblBaslik->text()};
    for (int i = 0; i < boxes.size(); ++i) lines << m_def.totalBoxes[i] + u": "_s + boxes[i]->text();
    lines << m_def.notes;
    return panelPrint(m_def.caption.trimmed(), grids, lines);
}

void TFigureTab::exportExcel()
{
    // One export writes one grid, so with several the user has to point at it first. A tab with a
    // single grid needs no click.
    if (grids.size() > 1) {
        if (!lastClicked) {
            ShowInfo(u"Excele atmak istediğiniz ızgaranın üzerine tıklayın"_s);
            return;
        }
        ExportGrid(u"E"_s, lastClicked, true);
        return;
    }
    ExportGrid(u"E"_s, grids.value(0), true);
}

// --- the window -----------------------------------------------------------------------------

namespace {

// The inner query groups a dealer's work orders by chassis, and HAVING keeps a vehicle only if its
// latest entry is no later than :SINIR; with a limit of 30 April, one seen in January and in May
// is left out. Filters put in {inner} act before the grouping and so also change the visit count
// and the latest date. {outer} can use the joined tables. The customer on the vehicle record takes
// precedence over the one from the orders.
const QString kNotComingSql = uR"(SELECT V.CARI_KOD, C.FIRMA_ADI, V.SASI_NO, B.PLAKA_NO, B.ARC_MODEL_KODU, M.ARC_MODEL_ADI,
       B.ARC_MODEL_TRH, V.SERVIS_KOD, V.GELIS_ADEDI, B.ARAC_GIRIS_TRH AS SON_GELIS_TRH, B.KM AS SON_KM,
       C.TEL1, C.TEL2, C.ILI
  FROM (SELECT E.SERVIS_KOD, E.SASI_NO, max(E.CARI_KOD) AS CARI_KOD, count(*) AS GELIS_ADEDI
          FROM ISEMRI E
         WHERE COALESCE(E.SASI_NO, '') <> '' {inner}
         GROUP BY E.SERVIS_KOD, E.SASI_NO
        HAVING max(E.ARAC_GIRIS_TRH) <= :SINIR) V
  LEFT JOIN BARAC B ON B.SERVIS_KOD = V.SERVIS_KOD AND B.SASI_NO = V.SASI_NO
  LEFT JOIN BAYICARI C ON C.BAYI_KOD = V.SERVIS_KOD AND C.CARI_KOD = COALESCE(B.CARI_KOD, V.CARI_KOD)
  LEFT JOIN MODEL M ON M.ARC_MODEL_KODU = B.ARC_MODEL_KODU
 WHERE V.SERVIS_KOD = :BAYI {outer}
 ORDER BY V.CARI_KOD)"_s;

// Both bounds are exclusive, so a rate of 0.1 or 21 is dropped, as is a NULL. They apply to the
// chart and the grid alike, since both show this result.
const QString kTurnoverSql = uR"(SELECT R.BAYI, S.SER_ADI2, R.YIL, R.AY, R.STK_DEVIR
  FROM SERRAP R
  JOIN SERVISLR S ON S.SER_KOD = R.BAYI
 WHERE R.STK_DEVIR > 0.1 AND R.STK_DEVIR < 21 {where}
 ORDER BY R.BAYI, R.YIL, R.AY)"_s;

// Staff without a leaving date, per dealer: every dealer, no filter.
const QString kStaffRatioSql = uR"(SELECT S.SER_KOD, S.SER_ADI2, count(*) AS TOPLAM,
       count(*) FILTER (WHERE P.GRUBU = 'G') AS GENEL_IDARE,
       count(*) FILTER (WHERE P.GRUBU = 'A') AS SATIS,
       count(*) FILTER (WHERE P.GRUBU = 'S') AS SERVIS,
       count(*) FILTER (WHERE P.ISCI_TIP IN ('F', 'U')) AS URETKEN,
       CASE WHEN count(*) FILTER (WHERE P.GRUBU = 'S') > 0
            THEN round(100.0 * count(*) FILTER (WHERE P.ISCI_TIP IN ('F', 'U')) / count(*) FILTER (WHERE P.GRUBU = 'S'))::integer
       END AS URETKEN_ORAN
  FROM ISCIUSTA P
  JOIN SERVISLR S ON S.SER_KOD = P.SERVIS_KOD
 WHERE P.AYRILIS_TRH IS NULL
 GROUP BY S.SER_KOD, S.SER_ADI2
 ORDER BY S.SER_ADI2)"_s;

// The buttons are appended to the list in the order given, and the callers connect them by
// position, bs[0] being the first. Reordering the captions at a call means changing the indexes
// below it.
QWidget *buttonRow(QWidget *page, QVBoxLayout *lay, QList<QPushButton *> &out, const QList<std::pair<const char *, QString>> &buttons)
{
    auto *bar = new QHBoxLayout;
    for (const auto &[name, caption] : buttons) out << AddFormButton(page, bar, name, caption);
    bar->addStretch();
    lay->addLayout(bar);
    return page;
}

}   // namespace

TFormServisAnaliz::TFormServisAnaliz(QWidget *parent) : EditorWindow(parent)
{
    // ServisAnalizAc() searches for this object name to find a window that is already open, so the
    // two strings must stay equal.
    setObjectName(u"FormServisAnaliz"_s);
    setWindowTitle(u"Servis Saha Raporları"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1280, 780);
    auto *top = new QHBoxLayout;
    contentLayout()->addLayout(top);
    // One dealer choice is shared by the pages. They read it when they list, so changing the
    // dealer leaves rows already on the screen as they were until the next listing.
    Header = new DealerChoice(this, top, true);
    top->addStretch();
    pcRaporlar = new QTabWidget(this);
    pcRaporlar->setObjectName(u"pcRaporlar"_s);
    contentLayout()->addWidget(pcRaporlar, 1);

    for (const TabEntry &e : kTabs) {
        switch (e.kind) {
        case TabKind::Kpi: {
            // The KPI page brings its caption as its window title. Its object name is replaced by
            // the one from the table, so that tab() can find it like the others.
            QWidget *w = BuildKpiTab(*this, e.kpi);
            w->setObjectName(QLatin1String(e.name));
            kpiTabs[e.kpi] = w;
            pcRaporlar->addTab(w, w->windowTitle());
            break;
        }
        case TabKind::Figure:
            // The names are compared by content because they are separate literals in two tables.
            // An entry without a matching description adds no page and reports nothing.
            for (const FigureTabDef &d : FigureTabs())
                if (qstrcmp(d.name, e.name) == 0) pcRaporlar->addTab(new TFigureTab(d, this, pcRaporlar), d.caption);
            break;
        case TabKind::Activity: {
            // The frame receives a function rather than fixed values, so each call gives it the
            // organisation and dealer selected at that moment.
            activity = new TFrmServisFaaliyet(
                [this] {
                    return TFrmServisFaaliyet::Header{Header->organisation(), Header->dealerCode(), Header->dealerText()};
                },
                pcRaporlar);
            auto *page = new QWidget(pcRaporlar);
            page->setObjectName(QLatin1String(e.name));
            (new QVBoxLayout(page))->addWidget(activity);
            pcRaporlar->addTab(page, u" Servis Faaliyet Raporu "_s);
            break;
        }
        case TabKind::NotComing: {
            auto *page = new QWidget(pcRaporlar);
            page->setObjectName(QLatin1String(e.name));
            auto *lay = new QVBoxLayout(page);
            auto *days = new QGroupBox(u"Son ... Gün Servise Gelmemiş"_s, page);
            auto *dl = new QHBoxLayout(days);
            rgGun = new QButtonGroup(page);
            // The button's id is the number of days itself, so checkedId() can go straight into
            // the date calculation. The 30 is checked from the start, so an id is there before the
            // user picks one.
            for (int d : {30, 60, 90, 120, 180, 270, 360}) {
                auto *rb = new QRadioButton(QString::number(d), days);
                rb->setObjectName(u"rbGun"_s + QString::number(d));
                rgGun->addButton(rb, d);
                dl->addWidget(rb);
                if (d == 30) rb->setChecked(true);
            }
            auto *crit = new QHBoxLayout;
            crit->addWidget(days);
            cbGelmeyenModel = new QComboBox(page);
            cbGelmeyenModel->setObjectName(u"cbModel"_s);
            FillComboFromSql(cbGelmeyenModel, u"SELECT MODEL_KOD, MODEL_KOD || ' - ' || COALESCE(MODEL_AD, '') FROM MODELKOD ORDER BY MODEL_KOD"_s);
            // An empty first entry without data stands for no model filter; listNotComing() reads
            // it as an empty string and adds no condition.
            cbGelmeyenModel->insertItem(0, QString(), QVariant());
            cbGelmeyenModel->setCurrentIndex(0);
            cbGelmeyenOrg = new QComboBox(page);
            cbGelmeyenOrg->setObjectName(u"cbOrgTip"_s);
            cbGelmeyenOrg->addItem(u"Tümü"_s, 0);
            cbGelmeyenOrg->addItem(u"OM"_s, 1);
            cbGelmeyenOrg->addItem(u"OB"_s, 2);
            ApplyUserOrgType(cbGelmeyenOrg);
            cbModelYil1 = new QComboBox(page);
            cbModelYil1->setObjectName(u"cbModelYil1"_s);
            cbModelYil2 = new QComboBox(page);
            cbModelYil2->setObjectName(u"cbModelYil2"_s);
            for (QComboBox *c : {cbModelYil1, cbModelYil2}) {
                c->addItem(QString());
                c->addItems(ReportYears(1990, true));
            }
            for (auto [label, w] : {std::pair<QString, QWidget *>{u"Model"_s, cbGelmeyenModel}, {u"Org.Tip"_s, cbGelmeyenOrg},
                                    {u"Model Yıl"_s, cbModelYil1}, {u"-"_s, cbModelYil2}}) {
                crit->addWidget(new QLabel(label, page));
                crit->addWidget(w);
            }
            crit->addStretch();
            lay->addLayout(crit);
            QList<QPushButton *> bs;
            buttonRow(page, lay, bs, {{"btnListele", u"Listele"_s}, {"btnYazdir", u"Yazdir"_s}, {"btnExcel", u"Excel"_s}});
            lblGelmeyen = new QLabel(page);
            lblGelmeyen->setObjectName(u"lblBaslik"_s);
            lblGelmeyen->setStyleSheet(u"font-weight: bold; color: #1f3f7f;"_s);
            lay->addWidget(lblGelmeyen);
            // Both views share this one dataset, so a single open() fills the flat list and the
            // cards, and they cannot show different rows.
            QGelmeyen = new Dataset(this);
            QGelmeyen->setObjectName(u"QGelmeyen"_s);
            auto *views = new QTabWidget(page);
            views->setObjectName(u"pcGelmeyen"_s);
            GridGelmeyen = ReportGrid(views, "GridGelmeyen", QGelmeyen);
            GridGelmeyenCok = ReportGrid(views, "GridGelmeyenCok", QGelmeyen);
            GridGelmeyenCok->setViewKind(GridViewKind::Card);
            views->addTab(GridGelmeyen, u" Düz Liste "_s);
            views->addTab(GridGelmeyenCok, u" Çok Satırlı Liste "_s);
            lay->addWidget(views, 1);
            connect(bs[0], &QPushButton::clicked, this, Guarded([this, b = bs[0]] {
                        LogAction(b);
                        listNotComing();
                    }));
            // Printing follows the view that is on top, while the Excel button below it writes the
            // flat list whichever view is shown.
            connect(bs[1], &QPushButton::clicked, this, Guarded([this, views] {
                        GridPrintOptions o;
                        o.title = u"Servise Gelmeyen Araçlar Raporu"_s;
                        o.criteria = lblGelmeyen->text();
                        PreviewGrid(views->currentIndex() == 0 ? GridGelmeyen : GridGelmeyenCok, o);
                    }));
            connect(bs[2], &QPushButton::clicked, this, Guarded([this] { ExportGrid(u"E"_s, GridGelmeyen, true); }));
            pcRaporlar->addTab(page, u"Servise Gelmeyen Araçlar Raporu "_s);
            break;
        }
        case TabKind::Turnover: {
            auto *page = new QWidget(pcRaporlar);
            page->setObjectName(QLatin1String(e.name));
            auto *lay = new QVBoxLayout(page);
            auto *crit = new QHBoxLayout;
            cbDevirYil = new QComboBox(page);
            cbDevirYil->setObjectName(u"cbYil"_s);
            cbDevirYil->addItem(QString());
            cbDevirYil->addItems(YearsUpToNow(2005));
            cbDevirYil->setCurrentText(QString::number(FirmYear));
            cbDevirAy = new QComboBox(page);
            cbDevirAy->setObjectName(u"cbAy"_s);
            // The blank first entry means all months and moves January to index 1, so the index
            // can be used as the month number: March is 3.
            cbDevirAy->addItem(QString());
            for (const char *m : kMonthsLong) cbDevirAy->addItem(QString::fromUtf8(m));
            crit->addWidget(new QLabel(u"Yıl"_s, page));
            crit->addWidget(cbDevirYil);
            crit->addWidget(new QLabel(u"Ay"_s, page));
            crit->addWidget(cbDevirAy);
            crit->addStretch();
            lay->addLayout(crit);
            QList<QPushButton *> bs;
            buttonRow(page, lay, bs,
                      {{"btnListele", u"Listele"_s}, {"btnYazdir", u"Yazdir"_s}, {"btnExcel", u"Excel"_s}, {"btnTablo", u"Tablo"_s}});
            btnDevirTablo = bs[3];
            QDevir = new Dataset(this);
            QDevir->setObjectName(u"QDevir"_s);
            stDevir = new QStackedWidget(page);
            stDevir->setObjectName(u"stDevir"_s);
            ChartDevir = new ChartView(stDevir, u"chDevir"_s);
            GridDevir = ReportGrid(stDevir, "GridDevir", QDevir);
            // The order of adding fixes the page numbers: 0 is the chart, 1 the table. The toggle
            // button and exportTurnover() both use these numbers.
            stDevir->addWidget(ChartDevir);
            stDevir->addWidget(GridDevir);
            lay->addWidget(stDevir, 1);
            connect(bs[0], &QPushButton::clicked, this, Guarded([this, b = bs[0]] {
                        LogAction(b);
                        listTurnover();
                    }));
            connect(bs[1], &QPushButton::clicked, this, Guarded([this] {
                        GridPrintOptions o;
                        o.title = u"Stok Devir Oranı\n"_s + Header->dealerText();
                        PreviewGrid(GridDevir, o);
                    }));
            connect(bs[2], &QPushButton::clicked, this, Guarded([this] { exportTurnover(); }));
            // The button names the view it leads to, not the one on the screen: with the chart
            // showing it reads 'Tablo', with the table showing 'Grafik'.
            connect(btnDevirTablo, &QPushButton::clicked, this, [this] {
                stDevir->setCurrentIndex(stDevir->currentIndex() == 0 ? 1 : 0);
                btnDevirTablo->setText(stDevir->currentIndex() == 0 ? u"Tablo"_s : u"Grafik"_s);
            });
            pcRaporlar->addTab(page, u" Stok Devir Oranı "_s);
            break;
        }
        case TabKind::StaffRatio: {
            auto *page = new QWidget(pcRaporlar);
            page->setObjectName(QLatin1String(e.name));
            auto *lay = new QVBoxLayout(page);
            QList<QPushButton *> bs;
            buttonRow(page, lay, bs, {{"btnListele", u"Listele"_s}, {"btnYazdir", u"Yazdir"_s}, {"btnExcel", u"Excel"_s}});
            QPersonel = new Dataset(this);
            QPersonel->setObjectName(u"QPersonel"_s);
            // The text has no criteria, so it is set once here and listStaffRatio() only reopens
            // it. In it, 100.0 forces a decimal division before rounding: 3 productive workers
            // against 7 service staff give 43. A dealer without service staff gets NULL instead of
            // a division by zero.
            QPersonel->setSql(kStaffRatioSql);
            GridPersonel = ReportGrid(page, "GridPersonel", QPersonel);
            lay->addWidget(GridPersonel, 1);
            connect(bs[0], &QPushButton::clicked, this, Guarded([this, b = bs[0]] {
                        LogAction(b);
                        listStaffRatio();
                    }));
            connect(bs[1], &QPushButton::clicked, this, Guarded([this] { PreviewGrid(GridPersonel); }));
            connect(bs[2], &QPushButton::clicked, this, Guarded([this] { ExportGrid(u"E"_s, GridPersonel, true); }));
            pcRaporlar->addTab(page, u" Personel Oranı "_s);
            break;
        }
        }
    }
    // Selected before the handler below is connected, so building the pages and choosing the first
    // one do not set it off.
    pcRaporlar->setCurrentIndex(0);
    // Entering a tab: the activity frame takes the working year, "Satis/Stok Raporu" starts
    // at January, the dead and idle stock tabs start without the other's result.
    connect(pcRaporlar, &QTabWidget::currentChanged, this, [this](int i) {
        // Qt reports index -1 when no page is left, for which widget() returns null.
        QWidget *w = pcRaporlar->widget(i);
        if (!w) return;
        if (w->objectName() == u"tsServisFaaliyet"_s) activity->setYear(FirmYear);
        if (auto *f = qobject_cast<TFigureTab *>(w)) {
            if (f->cbDonem) f->cbDonem->setCurrentIndex(0);
            if (f->objectName() == u"tsOluStok"_s || f->objectName() == u"tsHareketsiz"_s)
                for (Dataset *q : f->queries) q->close();
        }
    });
    btnKapat = addCloseButton(u"&Kapat"_s);
}

TFormServisAnaliz::~TFormServisAnaliz() = default;

void TFormServisAnaliz::closeEvent(QCloseEvent *e) { EditorWindow::closeEvent(e); }

// Compares object names one by one and returns null for an unknown name, so callers must test the
// result.
QWidget *TFormServisAnaliz::tab(const QString &name) const
{
    for (int i = 0; i < pcRaporlar->count(); ++i)
        if (pcRaporlar->widget(i)->objectName() == name) return pcRaporlar->widget(i);
    return nullptr;
}

// Gives null both for an unknown name and for a page that is not a figure tab, since qobject_cast
// accepts a null pointer.
TFigureTab *TFormServisAnaliz::figureTab(const QString &name) const { return qobject_cast<TFigureTab *>(tab(name)); }

// Reads the controls as they stand now, not as they stood at the last listing. listNotComing()
// therefore calls it right after opening the query, so that the heading fits the rows.
QString TFormServisAnaliz::notComingDescription() const
{
    QString d = AppendFilterText({}, QString::number(rgGun->checkedId()), {}, u";"_s, u" gündür Gelmeyen "_s, {}, false);
    d = AppendFilterText(d, cbGelmeyenModel->currentData().toString(), {}, u";"_s, {}, u"Model:"_s, false);
    d = AppendFilterText(d, cbModelYil1->currentText().trimmed(), cbModelYil2->currentText().trimmed(), u";"_s, {},
                         u"Model Yıl:"_s, true);
    return d;
}

void TFormServisAnaliz::listNotComing()
{
    // Each condition goes where its alias is known: E exists only inside the grouped subquery, M
    // only in the outer joins. Model and years therefore narrow the work orders that are counted,
    // while the organisation removes finished rows.
    ReportQuery q(kNotComingSql);
    const QString model = cbGelmeyenModel->currentData().toString();
    if (!model.isEmpty())
        q.add(u"inner"_s, u"E.ARAC_TIP IN (SELECT ARC_MODEL_KODU FROM MODEL WHERE MODEL = %1)"_s, {model});
    const QString y1 = cbModelYil1->currentText().trimmed(), y2 = cbModelYil2->currentText().trimmed();
    if (!y1.isEmpty()) q.add(u"inner"_s, u"E.ARAC_MODEL >= %1"_s, {y1});
    if (!y2.isEmpty()) q.add(u"inner"_s, u"E.ARAC_MODEL <= %1"_s, {y2});
    const int org = cbGelmeyenOrg->currentData().toInt();
    if (org > 0) q.add(u"outer"_s, u"M.ORG_TIP = %1"_s, {org});
    QGelmeyen->close();
    q.applyTo(*QGelmeyen);
    QGelmeyen->setParam(u"BAYI"_s, Header->dealerCode());
    // The limit is the last millisecond of its day, so the whole day counts. On 15 May with 30
    // days it is 15 April 23:59:59.999, and a vehicle last seen at 17:00 on that day is still
    // listed.
    QGelmeyen->setParam(u"SINIR"_s, QDateTime(AppClock().today().addDays(-rgGun->checkedId()), QTime(23, 59, 59, 999)));
    QGelmeyen->open();
    SetFieldCaption(QGelmeyen, "CARI_KOD", "Cari Kod");
    SetFieldCaption(QGelmeyen, "FIRMA_ADI", "Müşteri");
    SetFieldCaption(QGelmeyen, "SASI_NO", "Şasi No");
    SetFieldCaption(QGelmeyen, "PLAKA_NO", "Plaka");
    SetFieldCaption(QGelmeyen, "ARC_MODEL_KODU", "Model Kodu");
    SetFieldCaption(QGelmeyen, "ARC_MODEL_ADI", "Model Adı");
    SetFieldCaption(QGelmeyen, "ARC_MODEL_TRH", "Model Yılı");
    SetFieldCaption(QGelmeyen, "SERVIS_KOD", "Bayi");
    SetFieldCaption(QGelmeyen, "GELIS_ADEDI", "Geliş Adedi", ",0");
    SetFieldCaption(QGelmeyen, "SON_GELIS_TRH", "Son Geliş Trh");
    SetFieldCaption(QGelmeyen, "SON_KM", "Son Km", ",0");
    SetFieldCaption(QGelmeyen, "TEL1", "Telefon 1");
    SetFieldCaption(QGelmeyen, "TEL2", "Telefon 2");
    SetFieldCaption(QGelmeyen, "ILI", "İli");
    ApplyFieldCaptions(GridGelmeyen, QGelmeyen);
    ApplyFieldCaptions(GridGelmeyenCok, QGelmeyen);
    lblGelmeyen->setText(Header->dealerText() + u" "_s + notComingDescription());
}

void TFormServisAnaliz::listTurnover()
{
    // The SQL is put together afresh on each listing, because an empty year or month adds no
    // condition at all. Blank choices therefore widen the list instead of matching nothing.
    ReportQuery q(kTurnoverSql);
    q.addEquals(u"where"_s, u"R.BAYI"_s, Header->dealerCode());
    if (!cbDevirYil->currentText().trimmed().isEmpty()) q.add(u"where"_s, u"R.YIL = %1"_s, {cbDevirYil->currentText().toInt()});
    if (cbDevirAy->currentIndex() > 0) q.add(u"where"_s, u"R.AY = %1"_s, {cbDevirAy->currentIndex()});
    QDevir->close();
    q.applyTo(*QDevir);
    QDevir->open();
    SetFieldCaption(QDevir, "BAYI", "Bayi Kod");
    SetFieldCaption(QDevir, "SER_ADI2", "Bayi Adı");
    SetFieldCaption(QDevir, "YIL", "Yıl");
    SetFieldCaption(QDevir, "AY", "Ay");
    SetFieldCaption(QDevir, "STK_DEVIR", "Stok Devir Oranı", ",0.00");
    ApplyFieldCaptions(GridDevir, QDevir);
    // One bar per dealer and month.
    ChartData data;
    data.seriesNames << u"Stok Devir Oranı"_s;
    // There is one series, which needs its value list to exist before the loop appends to
    // values[0].
    data.values.resize(1);
    // Category and value are appended in the same pass, so they stay paired by position. Each
    // label joins dealer name, year and month, ending for example in 2024/3, which keeps the
    // months of one dealer apart.
    for (int r = 0; r < QDevir->recordCount(); ++r) {
        data.categories << QDevir->rowValue(r, u"SER_ADI2"_s).toString() + u" "_s + QDevir->rowValue(r, u"YIL"_s).toString() +
                               u"/"_s + QDevir->rowValue(r, u"AY"_s).toString();
        data.values[0] << QDevir->rowValue(r, u"STK_DEVIR"_s).toDouble();
    }
    ChartDevir->setData(data);
    ChartDevir->setTitle(u"Stok Devir Oranı"_s);
}

void TFormServisAnaliz::exportTurnover()
{
    // The export writes the table view; the chart comes back afterwards.
    const int was = stDevir->currentIndex();
    stDevir->setCurrentIndex(1);
    // The destructor switches the page back however the function is left, so an exception thrown
    // by the export cannot leave the window on the table while the button still offers it.
    struct Back {
        QStackedWidget *s;
        int i;
        ~Back() { s->setCurrentIndex(i); }
    } back{stDevir, was};
    ExportGrid(u"E"_s, GridDevir, true);
}

void TFormServisAnaliz::listStaffRatio()
{
    // Reopening reads the staff table again, since the query text stays the same from one listing
    // to the next.
    QPersonel->close();
    QPersonel->open();
    SetFieldCaption(QPersonel, "SER_KOD", "Bayi Kod");
    SetFieldCaption(QPersonel, "SER_ADI2", "Bayi Adı");
    SetFieldCaption(QPersonel, "TOPLAM", "Toplam Personel", ",0");
    SetFieldCaption(QPersonel, "GENEL_IDARE", "Genel İdare", ",0");
    SetFieldCaption(QPersonel, "SATIS", "Satış Bölümü", ",0");
    SetFieldCaption(QPersonel, "SERVIS", "Servis Bölümü", ",0");
    SetFieldCaption(QPersonel, "URETKEN", "Üretken Per.", ",0");
    SetFieldCaption(QPersonel, "URETKEN_ORAN", "Üretken Per.Oranı", ",0");
    ApplyFieldCaptions(GridPersonel, QPersonel);
}

// Reuses an open window instead of creating a second one, and passes the mode on in both cases.
// The window is looked up among the live top-level widgets rather than kept in a pointer, because
// it deletes itself on closing and a stored pointer would then dangle.
void ServisAnalizAc(int mode)
{
    QWidget *w = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->objectName() == u"FormServisAnaliz"_s) w = t;
    auto *f = qobject_cast<TFormServisAnaliz *>(w);
    // The cast yields null when nothing was found or when a widget of another class carries the
    // name; a new window is made in both cases. It has no parent and is freed by its
    // delete-on-close attribute.
    if (!f) f = new TFormServisAnaliz;
    f->mode = mode;
    BringToFront(f);
}
