// The dealer KPI statement against figures worked out by hand on a small fixture, as one case
// table over its arguments (dealer folding, monthly or yearly rows, region breakdown, workshop,
// warranty scope, model groups leaving counter sales out, the summary switch, central-source
// parts, the dealer kind, invoice classes, the workshop breakdown's full outer join), the
// vehicles that stopped coming, the gross-profit lines and the performance figures.
#include "core/chart/chart_helper.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/mainwin/main_window.h"
#include "core/pivot/pivot_view.h"
#include "core/print/report_print.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/check_combo.h"
#include "reports/dealer_choice.h"
#include "reports/dealer_kpi.h"
#include "reports/reports_services.h"
#include "reports/service_field_reports.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"
#include "velmora/commands.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Checks the dealer KPI statement, and the windows built on its figures, against one small set of
// rows inserted before the first test. The table cases bind a KpiParams to the statement and
// compare the result rows as short texts; the dashboard, the performance report and the KPI tabs
// then read the same tables through their own controls, so figures such as 1230, 700 and 215000
// recur between tests. The slots share the connection, the global CurrentUser and the tables, and
// Qt Test runs them in the order they are declared. kpiTabs leaves its updates of ISEMRI in place,
// so a test that depends on those columns must mind where it stands.
Q_DECLARE_METATYPE(KpiParams)

namespace {

// Keeps null apart from zero: a null prints as "-", a stored 0 as "0". The expected rows rely on
// this, as K02 shows 0 for its turnover but "-" for a target and a stock it does not have. Twelve
// significant digits print whole amounts without a decimal tail.
QString num(const QVariant &v)
{
    if (v.isNull()) return u"-"_s;
    return QString::number(v.toDouble(), 'g', 12);
}

// One row as "dealer|region|month ciro isk oran arac fatura giris hedef stok".
QString rowText(const Dataset &d, int r)
{
    QStringList parts{d.rowValue(r, u"BAYI_KOD"_s).toString() + u'|' + d.rowValue(r, u"BOLGE"_s).toString() + u'|' +
                      d.rowValue(r, u"FAT_AY"_s).toString()};
    // The order of this list is the order of the numbers in each expected row, so a column added
    // or moved here changes the meaning of the whole case table.
    for (const char *f : {"SATIS_CIRO", "SATIS_ISK", "ISK_ORAN", "ARAC_ADET", "FATURA_ADET", "GIRIS_IE_ADET", "ALIS_HEDEF",
                          "STOK_TUTAR"})
        parts << num(d.rowValue(r, QLatin1String(f)));
    return parts.join(u' ');
}

}   // namespace

// K01 carries nearly all the figures, K02 is a bus dealer whose only invoice line amounts to zero,
// and K03 belongs to the other organisation (ORG_TIP 1), so that a result asked for organisation 2
// shows whether it was kept out.
class TstDealerKpi : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;
    PgConnection &db() { return DM1().Database1(); }
    void exec(const QString &sql) { db().exec(sql); }

    // Opens the statement with the given arguments and keeps the rows of the named dealers, in the
    // order the statement returns them. Other dealers in the test database are dropped, while
    // "ZZZ", the code of a folded row, passes whatever the list says. K03 is in the default list
    // on purpose: if its 500 of labour leaked into a bus result, an extra row would fail the
    // comparison.
    QStringList run(const KpiParams &p, const QStringList &dealers = {u"K01"_s, u"K02"_s, u"K03"_s})
    {
        Dataset d;
        d.setSql(KpiStatement());
        // The arguments are bound after the SQL text is set and before the dataset is opened, as
        // they belong to the parameters of that text.
        BindKpiParams(d, p);
        d.open();
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r) {
            const QString dealer = d.rowValue(r, u"BAYI_KOD"_s).toString();
            if (dealer == u"ZZZ"_s || dealers.contains(dealer)) out << rowText(d, r);
        }
        return out;
    }

private Q_SLOTS:
    // Builds the fixture once for all slots. The environment comes first, then the connection is
    // opened on the firm's schema and made the main connection; the datasets in these tests name
    // no connection of their own. The tables are emptied before the inserts, since the expected
    // figures are exact sums and counts.
    void initTestCase()
    {
        env = std::make_unique<StartupTestEnv>();
        DM1().Database1().open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&DM1().Database1());
        // Only the fixture's invoices, counter sales and statements count.
        for (const char *t : {"SERFATDT", "SERFAT", "BSATIS", "BALIS", "MKAMPEXD", "MKAMPEXM", "BAYILOG2", "BAYIYPHEDEF",
                              "BASATIS", "ASATIS"})
            exec(u"DELETE FROM "_s + QLatin1String(t));
        exec(u"DELETE FROM ISEMRI"_s);
        // The columns that tell K01 from K02 drive the dealer filters: both have a workshop, but
        // only K01 sells vehicles (ARAC_SAT 1), which leaves K02 as the one "2S" dealer. SER_ADI2
        // holds the short names KAYA and DERE that the dashboard's charts use in their categories.
        exec(uR"(INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, DURUM, BOLGE, SERVIS_VAR, ARAC_SAT, KILIT_3, TIP, SAT_TIP) VALUES
            ('K01', 'KAYA OTOBÜS', 'KAYA', 2, '1', 'MARMARA', true, 1, true, 'A', 'B'),
            ('K02', 'DERE OTOBÜS', 'DERE', 2, '1', 'EGE', true, 0, false, 'B', 'C'),
            ('K03', 'TEPE OTO', 'TEPE', 1, '1', 'MARMARA', true, 1, true, 'A', 'A'))"_s);
        // TKB1 leads to group GRP1 and TKB2 to GRP2, so a filter on GRP2 leaves work order W2
        // alone. TKA1 is the one model of organisation 1 and the one of kind 'OM'.
        exec(uR"(INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, CINS, ORG_TIP) VALUES
            ('TKB1', 'OTOBÜS 1', 'GRP1', 'OB', 2), ('TKB2', 'OTOBÜS 2', 'GRP2', 'OB', 2), ('TKA1', 'BİNEK 1', 'GRPA', 'OM', 1))"_s);
        exec(uR"(INSERT INTO MODELKOD (MODEL_KOD, MODEL_AD, ORG_TIP) VALUES ('GRP1', 'Grup 1', 2), ('GRP2', 'Grup 2', 2),
            ('GRPA', 'Grup A', 1) ON CONFLICT DO NOTHING)"_s);
        // TS1 is inside its warranty when W1 brings it in (January 2026, 5000 km of 100000). TS2
        // is outside on both counts at W2: the period ended in 2020 and the vehicle stands at
        // 200000 km. TS3, TS4 and TS5 have no card at all.
        exec(uR"(INSERT INTO ARAC (SASE_NO, ARC_MODEL_KODU, GARANTI_BAS, GARANTI_BIT, GARANTI_KM) VALUES
            ('TS1', 'TKB1', '2025-01-01', '2027-01-01', 100000), ('TS2', 'TKB2', '2017-01-01', '2020-01-01', 100000))"_s);
        // KAYNAK separates the central-source parts TP1 and TP3 ('T') from TP2 ('D'), on which the
        // central-source case and the gross-profit lines depend.
        exec(uR"(INSERT INTO STOK (STOK_NO, STOK_KOD_NO, PAY, KAYNAK, ORG_KOD) VALUES
            (990001, 'TP1', 'P', 'T', 2), (990002, 'TP2', 'Y', 'D', 3), (990003, 'TP3', NULL, 'T', 2))"_s);
        // Stock value is quantity times cost: 4 x 25 + 2 x 10 + 0 x 50 = 120, or 100 when only
        // source 'T' counts. TP3 adds nothing to the stock, yet its cost of 50 matters, as the
        // gross-profit line of the body shop's parts expects 400 - 50.
        exec(uR"(INSERT INTO SERSTK (SER_KOD, STOK_KOD, MIKTAR, MALIYET, ANA_GRUP) VALUES
            ('K01', 'TP1', 4, 25, NULL), ('K01', 'TP2', 2, 10, NULL), ('K01', 'TP3', 0, 50, 'A'))"_s);
        // Work orders: W2 body shop, open, out of warranty; W5 entered without an invoice.
        exec(uR"(INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, SASI_NO, ARAC_TIP, ARAC_MODEL, KM, ARAC_GIRIS_TRH, KAPANDI) VALUES
            ('K01', 'W1', 'N', 'TS1', 'TKB1', '2024', 5000, '2026-01-10', 'E'),
            ('K01', 'W2', 'H', 'TS2', 'TKB2', '2016', 200000, '2026-02-05', 'H'),
            ('K01', 'W5', 'N', 'TS5', 'TKB1', '2024', 1000, '2026-03-03', 'E'),
            ('K02', 'W3', 'N', 'TS4', 'TKB1', '2023', 3000, '2026-01-20', 'E'),
            ('K03', 'W4', 'N', 'TS3', 'TKA1', '2022', 3000, '2026-01-15', 'E'))"_s);
        // F3 has no line in SERFATDT; its amounts come from the campaign statement 7001 named in
        // EXTRE_NO. F9 is dated like F1 but carries FYILI 2007, so a statement that selected by
        // date alone would add its 888.
        exec(uR"(INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH, FAT_TUR, EXTRE_NO) VALUES
            ('K01', 'F1', 2008, '2026-01-12', 'N', NULL), ('K01', 'F2', 2008, '2026-02-08', 'E', NULL),
            ('K01', 'F3', 2008, '2026-02-20', 'R', 7001), ('K02', 'F4', 2008, '2026-01-25', 'N', NULL),
            ('K03', 'F5', 2008, '2026-01-16', 'N', NULL), ('K01', 'F9', 2007, '2026-01-12', 'N', NULL))"_s);
        // GER_TUT counts as the amount after the discount, so the discount rate is ISK_TUT over
        // the sum of both: F2's part gives 40 / (400 + 40) = 9 percent. K02's line has an amount
        // of 0, which still makes a row with one vehicle, one invoice and one entry.
        exec(uR"(INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, IENO, MIKTAR, GER_TUT, ISK_TUT) VALUES
            ('K01', 'F1', 2008, 'I', 'L1', 'W1', 1, 100, 10), ('K01', 'F1', 2008, 'P', 'TP1', 'W1', 2, 200, 20),
            ('K01', 'F1', 2008, 'P', 'TP2', 'W1', 1, 50, 0), ('K01', 'F1', 2008, 'P', '', 'W1', 1, 999, 0),
            ('K01', 'F2', 2008, 'I', 'L2', 'W2', 1, 300, 0), ('K01', 'F2', 2008, 'P', 'TP3', 'W2', 1, 400, 40),
            ('K02', 'F4', 2008, 'I', 'L1', 'W3', 1, 0, 0), ('K03', 'F5', 2008, 'I', 'L1', 'W4', 1, 500, 0),
            ('K01', 'F9', 2007, 'I', 'L1', 'W1', 1, 888, 0))"_s);
        exec(uR"(INSERT INTO MKAMPEXM (EX_NO, EX_BAYI, EX_TARIH, EX_ORGTIP) VALUES (7001, 'K01', '2026-02-20', 2))"_s);
        // The part line has different quantities on purpose, 3 in MIKTAR and 2 in MER_KBL_ADET, so
        // the total shows which one was used: 10 x 3 + 50 = 80 for the dashboard's variant, 10 x 2
        // + 50 = 70 for the field reports'. The labour line has 1 in both.
        exec(uR"(INSERT INTO MKAMPEXD (EX_NO, TIP, SIRANO, ISEMRI, PI_KOD, MER_FYT, MIKTAR, MER_KBL_ADET) VALUES
            (7001, 'P', 1, 'W1', 'TP1', 10, 3, 2), (7001, 'I', 2, 'W1', 'L1', 50, 1, 1))"_s);
        // Two lines of one counter sale, 80 with a discount of 20 and 30 without. Together they
        // add 110 to the turnover but a single document to the invoice count.
        exec(uR"(INSERT INTO BSATIS (BAYI, YIL, SATIS_NO, SIRANO, TIP, FATARIH, SAT_TIP, STOK_KODU, MIKTAR, GER_TUT, ISK_TUT) VALUES
            ('K01', 2026, 5001, 1, 'F', '2026-01-30', 'P', 'TP1', 1, 80, 20),
            ('K01', 2026, 5001, 2, 'F', '2026-01-30', 'P', 'TP2', 1, 30, 0))"_s);
        // The bus target of January (period 13); period 1 is the automotive January.
        exec(u"INSERT INTO BAYIYPHEDEF (BAYI_KOD, YIL, DONEM, HEDEF_SI) VALUES ('K01', 2026, 13, 1000), ('K01', 2026, 1, 999)"_s);
        // The 700 of the YP_HEDEF row must not find its way into ALIS_HEDEF, which the cases
        // expect to be the 1000 of BAYIYPHEDEF.
        exec(uR"(INSERT INTO BAYILOG2 (TIP, BAYI, KEY1, KEY2, KEY3, KEY4, NUM3, NUM4, NUM5) VALUES
            ('YP_HEDEF', 'K01', 2026, 1, 2, 'Ocak', NULL, 700, NULL), ('OLU_STOK', 'K01', 2026, 0, 0, 'TP1', 2, NULL, 25))"_s);
        // Vehicle sales of 2025 (the dashboard's chosen year, not the calendar's) and staff.
        exec(uR"(INSERT INTO BASATIS (BAYI, YIL, SATIS_NO, TIP, FATARIH, SASE_NO, MODEL_KOD, BRUTTUT, INR_YUZD, BBS) VALUES
            ('K01', 2025, 1, 'F', '2025-05-10', 'TV1', 'TKB1', 100000, 5000, 'K'),
            ('K01', 2025, 2, 'F', '2025-05-20', 'TV2', 'TKB1', 120000, NULL, NULL),
            ('K02', 2025, 3, 'F', '2025-06-01', 'TV3', 'TKB2', 90000, 0, 'F'),
            ('K01', 2025, 4, 'F', '2025-06-01', 'TV4', 'TKB1', 80000, 0, 'S'))"_s);
        // GRUBU decides the column of the staff chart: 'S' counts as service, 'A' as sales, and
        // 'G' falls under the others. S3 and S4 differ by their dates, so one leaves and the other
        // joins between the January count and the whole-year one.
        exec(uR"(INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI, GRUBU, IS_BAS_TRH, AYRILIS_TRH) VALUES
            ('K01', 'S1', 'Servisçi', 'S', '2020-01-01', NULL), ('K01', 'S2', 'Satışçı', 'A', '2020-01-01', NULL),
            ('K01', 'S3', 'Ayrılan', 'S', '2020-01-01', '2026-01-15'), ('K01', 'S4', 'Yeni', 'G', '2026-03-01', NULL),
            ('K02', 'S1', 'Servisçi', 'S', '2021-01-01', NULL))"_s);
        exec(uR"(INSERT INTO BALIS (BAYI, YIL, ALIS_NO, SIRANO, TIP, FATARIH, SAT_TIP, STOK_KODU, GER_TUT) VALUES
            ('K01', 2026, 1, 1, 'F', '2026-01-05', 'P', 'TP2', 60), ('K01', 2026, 1, 2, 'F', '2026-01-05', 'P', 'TP1', 99))"_s);
    }
    // Takes the main connection away again, so that no pointer to the data module's database is
    // left behind once the tests are over.
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // Each case copies an earlier KpiParams and changes what it tests, so the cases form a chain:
    // yearly comes from dash, field from yearly, and regions, models, kind, active and customers
    // from field. A change to one of these bases therefore moves the expected rows of all that are
    // copied from it.
    void statement_data()
    {
        // A column of type KpiParams works because the type is declared to Qt's meta-type system
        // at the top; QFETCH reads it back under the same name and type.
        QTest::addColumn<KpiParams>("params");
        QTest::addColumn<QStringList>("rows");   // dealer|region|month ciro isk oran arac fatura giris hedef stok
        KpiParams dash;                          // the dashboard's call
        dash.orgTip = 2;
        dash.yil = 2026;
        dash.aylik = 1;
        // January: workshop 100/10 + 200/20 + 50 (oil), counter 80/20 + 30; discount rate
        // 100 * 50 / 510 = 9.8 -> 10. February: 300 + 400/40 + the campaign at the statement's
        // quantity 10 * 3 + 50. No row for March, which has only an entry. The target is the
        // bus January's; the firm period 2007 invoice and the line without a code count nowhere.
        QTest::newRow("monthly per dealer")
            << dash
            << QStringList{u"K01|MARMARA|1 460 50 10 1 2 1 1000 120"_s, u"K01|MARMARA|2 780 40 5 2 2 1 - 120"_s,
                           u"K02|EGE|1 0 0 0 1 1 1 - -"_s};
        KpiParams yearly = dash;
        // With aylik 0 the month column reads 0 and the months are added up: 460 + 780 = 1240.
        // Vehicles are counted once over the year, so TS1, seen in January and again through the
        // campaign in February, leaves the count at 2. The four documents are F1, F2, F3 and the
        // counter sale.
        yearly.aylik = 0;
        // 90 / 1330 -> 7; the entries of the year count W1, W2 and W5.
        QTest::newRow("yearly") << yearly << QStringList{u"K01|MARMARA|0 1240 90 7 2 4 3 1000 120"_s, u"K02|EGE|0 0 0 0 1 1 1 - -"_s};
        KpiParams folded = yearly;
        // K02 adds no money but one vehicle, one invoice and one entry, which turns K01's 2, 4 and
        // 3 into 3, 5 and 4. K03 stays out of the fold because organisation 2 was asked for.
        folded.tumBayi = 1;
        QTest::newRow("all dealers folded into ZZZ") << folded << QStringList{u"ZZZ|MARMARA|0 1240 90 7 3 5 4 1000 120"_s};
        KpiParams bodyShop = yearly;
        // 300 + 400 from F2 and 110 from the counter make 810; the discounts are 40 + 20, and 60 /
        // 870 rounds to 7. Target and stock belong to the dealer and stay as they are.
        bodyShop.atolye = 2;
        // W2's invoice and the counter sales, which no workshop condition touches.
        QTest::newRow("body shop") << bodyShop << QStringList{u"K01|MARMARA|0 810 60 7 1 2 1 1000 120"_s};
        KpiParams warranty = yearly;
        warranty.grnKapsam = 1;
        // W1 only (TS1 in warranty; W5 has no vehicle card): 350 + the campaign's 80; no counter
        // sales, no dealer figures.
        QTest::newRow("in warranty") << warranty << QStringList{u"K01|MARMARA|0 430 30 7 1 2 1 - -"_s};
        KpiParams summary = yearly;
        // The summary switch blanks the target and the stock and leaves the sales figures and
        // counts alone.
        summary.ozet = 1;
        QTest::newRow("summary") << summary << QStringList{u"K01|MARMARA|0 1240 90 7 2 4 3 - -"_s, u"K02|EGE|0 0 0 0 1 1 1 - -"_s};
        KpiParams central = yearly;
        // K02 has no row here: its invoice holds labour only, and its work order W3 does not make
        // a row by itself. For K01 the rate is 80 / (710 + 80), rounded to 10.
        central.mKaynak = 1;
        // Parts of source 'T' only: 200/20 + 400/40 + 30 + counter 80/20; stock of TP1 only.
        QTest::newRow("central-source parts") << central << QStringList{u"K01|MARMARA|0 710 80 10 2 4 3 1000 100"_s};

        // The field reports' variant: campaign parts at the accepted quantity (10 * 2).
        KpiParams field = yearly;
        // With saha on, the region column reads "ZZZ" unless the region breakdown is asked for.
        // The turnover drops by 10 against the yearly case, from the one campaign piece that was
        // not accepted.
        field.saha = 1;
        QTest::newRow("field: per dealer") << field
                                           << QStringList{u"K01|ZZZ|0 1230 90 7 2 4 3 1000 120"_s, u"K02|ZZZ|0 0 0 0 1 1 1 - -"_s};
        KpiParams regions = field;
        regions.tumBayi = 1;
        // The dealers are folded but the regions kept, so the dealer code becomes "ZZZ" and each
        // region gets a row: K02 alone makes up EGE, K01 alone MARMARA.
        regions.bolgeKirilim = 1;
        QTest::newRow("field: region breakdown")
            << regions << QStringList{u"ZZZ|EGE|0 0 0 0 1 1 1 - -"_s, u"ZZZ|MARMARA|0 1230 90 7 2 4 3 1000 120"_s};
        KpiParams models = field;
        models.modeller = {u"GRP2"_s};
        // The group list and modelVar are set together. What remains is F2 with 300 + 400 and a
        // rate of 40 / 740, rounded to 5; target and stock do not depend on the model.
        models.modelVar = 1;
        // TKB2 only (W2): counter sales left out of every figure.
        QTest::newRow("field: model group") << models << QStringList{u"K01|ZZZ|0 700 40 5 1 1 1 1000 120"_s};
        KpiParams kind = field;
        kind.bayiTip = 1;   // "2S": a workshop without vehicle sales
        QTest::newRow("field: dealer kind 2S") << kind << QStringList{u"K02|ZZZ|0 0 0 0 1 1 1 - -"_s};
        KpiParams active = field;
        active.kpiAktif = 1;
        QTest::newRow("field: KPI-active dealers") << active << QStringList{u"K01|ZZZ|0 1230 90 7 2 4 3 1000 120"_s};
        KpiParams customers = field;
        // Invoices and entries have separate class filters, both set to 1 here. F2 and F3 fall
        // out, which leaves January's 460; W2 falls out of the entries, which leaves two.
        customers.fatSinif = customers.girisSinif = {1};
        // Customer invoices and counter sales; entries of customer work orders (W1, W5).
        QTest::newRow("field: customer invoices")
            << customers << QStringList{u"K01|ZZZ|0 460 50 10 1 2 2 1000 120"_s, u"K02|ZZZ|0 0 0 0 1 1 1 - -"_s};
        KpiParams breakdown = dash;
        breakdown.saha = 1;
        // With kirilim on, the counter sale, the target and the stock appear in none of the rows.
        // The campaign of February shows as two rows, labour 50 and part 20, without an entry of
        // their own. March has nulls where it has no sale, but its discount rate is 0.
        breakdown.kirilim = 1;
        breakdown.bayi = u"K01"_s;
        // Monthly per workshop, model and part organisation: labour and entries meet on the
        // rows without a part organisation; March's entry makes a row of its own.
        QTest::newRow("workshop breakdown: full outer join")
            << breakdown
            << QStringList{u"K01|ZZZ|1 100 10 9 1 1 1 - -"_s, u"K01|ZZZ|1 200 20 9 1 1 - - -"_s,
                           u"K01|ZZZ|1 50 0 0 1 1 - - -"_s, u"K01|ZZZ|2 300 0 0 1 1 1 - -"_s,
                           u"K01|ZZZ|2 400 40 9 1 1 - - -"_s, u"K01|ZZZ|2 50 0 0 1 1 - - -"_s,
                           u"K01|ZZZ|2 20 0 0 1 1 - - -"_s, u"K01|ZZZ|3 - - 0 - - 1 - -"_s};
    }
    void statement()
    {
        QFETCH(KpiParams, params);
        QFETCH(QStringList, rows);
        QStringList got = run(params);
        // Without the breakdown the order of the rows is part of what is tested. The breakdown's
        // rows are compared as a set, so both sides are sorted as text first; that order (100,
        // 200, 50) has no meaning beyond making the two lists line up.
        if (params.kirilim == 0) QCOMPARE(got, rows);
        else {
            got.sort();
            rows.sort();
            QCOMPARE(got, rows);
        }
    }

    // --- the dashboard --------------------------------------------------------------------

    // From the main window's tile: every dealer, one dealer, a past year with vehicle sales,
    // no year.
    void dashboardFromTheTile_data()
    {
        // An empty dealer means all of them, and month 0 is the first entry of the month box, the
        // whole year. A kpiRows of -1 marks the case in which listing must be refused.
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("kpiRows");
        QTest::addColumn<QStringList>("salesCategories");
        QTest::addColumn<QStringList>("staff");   // dealer: servis satış diğer toplam
        // The dashboard asks for monthly rows, so the three are K01's January and February and
        // K02's January. Narrowed to K01 and January, one is left.
        QTest::newRow("every dealer, whole 2026") << "" << "2026" << 0 << 3 << QStringList{} << QStringList{u"DERE 1 0 0 1"_s, u"KAYA 1 1 1 3"_s};
        // January 2026: staff employed on 31 January (S3 left on the 15th, S4 came in March).
        QTest::newRow("one dealer, January") << "K01" << "2026" << 1 << 1 << QStringList{} << QStringList{u"KAYA 1 1 0 2"_s};
        // No invoice is dated 2025, hence no KPI rows. KAYA has no category for June: its only
        // sale of that month is of kind 'S', and counting it would add "KAYA 6/2025".
        QTest::newRow("a past year with vehicle sales")
            << "" << "2025" << 0 << 0 << QStringList{u"DERE 6/2025"_s, u"KAYA 5/2025"_s} << QStringList{u"DERE 1 0 0 1"_s, u"KAYA 1 1 1 3"_s};
        QTest::newRow("no year") << "" << "" << 0 << -1 << QStringList{} << QStringList{};
    }
    // Opens the dashboard as a user does, from the main window's button. The checks run inside the
    // handler that is registered for the dialog, so it has to be in place before the click.
    void dashboardFromTheTile()
    {
        QFETCH(QString, dealer);
        QFETCH(QString, year);
        QFETCH(int, month);
        QFETCH(int, kpiRows);
        QFETCH(QStringList, salesCategories);
        QFETCH(QStringList, staff);
        ScriptedUiScope ui;
        // CurrentUser is global and may hold what an earlier slot left, so it is reset before the
        // fields that open the dashboard's button are filled in.
        CurrentUser = t_user();
        CurrentUser.login = u"admin"_s;
        CurrentUser.u_type = u"A"_s;
        CurrentUser.org_tip = 3;
        TAnaForm mainWindow;
        ApplyMainWindowCommands(mainWindow);
        QVERIFY(mainWindow.isComponentEnabled(u"btnDashboard"_s));
        bool shown = false;
        ui->onDialog(u"FormBayiDashboard"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormBayiDashboard *>(d);
            shown = true;
            // The checks sit in a lambda of their own because a failing QCOMPARE or QVERIFY
            // returns without a value, while the outer handler must return an int. It also means
            // the exit button below is pressed after a failed check, so the dialog is not left
            // open.
            [&] {
                QCOMPARE(f->windowTitle(), u"Bayi DashBoard"_s);
                QCOMPARE(f->cbYil->itemText(f->cbYil->count() - 1).toInt(), QDate::currentDate().year());
                f->resize(1500, 900);
                f->show();
                f->Header->setDealer(dealer);
                f->cbYil->setCurrentText(year);
                // For the case without a year the first entry is chosen by its index, as setting
                // an empty text need not select anything in a combo box.
                if (year.isEmpty()) f->cbYil->setCurrentIndex(0);
                f->cbAy->setCurrentIndex(month);
                f->btnListele->click();
                // Without a year the message must appear and the KPI query must not have been
                // opened. The return leaves the inner lambda only, so the dialog is still closed.
                if (kpiRows < 0) {
                    QVERIFY(ui->shown(u"Yıl seçiniz!"_s));
                    QVERIFY(!f->QKpi->isActive());
                    return;
                }
                QStringList rows;
                // Only the number of matching rows matters, so an empty string stands for each.
                // Rows of other dealers are passed over.
                for (int r = 0; r < f->QKpi->recordCount(); ++r)
                    if (QStringList{u"K01"_s, u"K02"_s}.contains(f->QKpi->rowValue(r, u"BAYI_KOD"_s).toString())) rows << QString();
                QCOMPARE(int(rows.size()), kpiRows);
                // With all dealers the chart area has a fixed height of 1280 and scrolls; with one
                // dealer it fills the visible part of the scroll area, less 16.
                QCOMPARE(f->chartAreaHeight(), dealer.isEmpty() ? 1280 : f->sbCharts->viewport()->height() - 16);
                QStringList sales;
                for (const QString &c : f->chSatis->data().categories)
                    if (c.startsWith(u"KAYA"_s) || c.startsWith(u"DERE"_s)) sales << c;
                QCOMPARE(sales, salesCategories);
                if (year == u"2025"_s) {
                    // K01: 100000 - 5000 and 120000 (no kind counts as 'K'); the 'S' sale is not one.
                    const ChartData &d = f->chSatis->data();
                    // The category is known to exist here, since the comparison of the sales
                    // categories just above would already have left the lambda. Series 0 holds the
                    // number of sales, series 1 their amount.
                    const int at = int(d.categories.indexOf(u"KAYA 5/2025"_s));
                    QCOMPARE(d.values[0][at], 2.0);
                    QCOMPARE(d.values[1][at], 215000.0);
                }
                QStringList gotStaff;
                // The four series are read in the order service, sales, others and total, which is
                // the order of the numbers in the expected texts.
                const ChartData &p = f->chPersonel->data();
                for (int c = 0; c < p.categories.size(); ++c)
                    if (p.categories[c] == u"KAYA"_s || p.categories[c] == u"DERE"_s)
                        gotStaff << p.categories[c] + u" "_s + QString::number(p.values[0][c]) + u" "_s + QString::number(p.values[1][c]) +
                                        u" "_s + QString::number(p.values[2][c]) + u" "_s + QString::number(p.values[3][c]);
                QCOMPARE(gotStaff, staff);
                if (dealer.isEmpty() && year == u"2026"_s) {
                    const ChartData &g = f->chCiro->data();
                    QCOMPARE(g.seriesNames, (QStringList{u"Toplam Ciro"_s, u"Servis Yedek Parça"_s, u"Servis İşçilik"_s, u"Banko Yedek Parça"_s}));
                    // The first series is the total, and KAYA's January must show the same 460 as
                    // the "monthly per dealer" case.
                    const int jan = int(g.categories.indexOf(u"KAYA 1/2026"_s));
                    QCOMPARE(g.values[0][jan], 460.0);
                    SaveScreenshot(f, u"reports_dashboard.png"_s);
                }
            }();
            f->btnCikis->click();
            return int(QDialog::Rejected);
        });
        mainWindow.click(u"btnDashboard"_s);
        // Without this check a dialog that did not open would pass unnoticed, because the
        // comparisons live in its handler.
        QVERIFY(shown);
        QVERIFY(ui->drained());
    }

    // Calls the dashboard directly, past the main window's button, so the refusal has to come from
    // the function itself. The login is set back afterwards, as the later slots use the same
    // CurrentUser.
    void dashboardNeedsReportRightSeven()
    {
        ScriptedUiScope ui;
        CurrentUser = t_user();
        CurrentUser.login = u"no.rights"_s;
        ShowDealerDashboard();
        QVERIFY(ui->shown(u"Yetkiniz yok!"_s));
        CurrentUser.login = u"admin"_s;
    }

    void performanceReport()
    {
        ScriptedUiScope ui;
        // The firm year is set before the form is built, because the constructor takes the year
        // box's starting value from it.
        FirmYear = 2026;
        TFormBayiPerformansRapor f;
        QCOMPARE(f.cbYil->currentText(), u"2026"_s);
        QCOMPARE(f.rgOrgTip->checkedId(), 2);
        f.btnListele->click();
        // locate moves the dataset to the dealer's row, and the value calls after it read that
        // row; after a new listing it has to be done again. The three work orders are W1, W2 and
        // W5, and TS1 is the one vehicle in warranty.
        QVERIFY(f.QPerformans->locate(u"SER_KOD"_s, u"K01"_s));
        QCOMPARE(f.QPerformans->value(u"IE_ADET"_s).toInt(), 3);
        QCOMPARE(f.QPerformans->value(u"IE_ARAC_ADET"_s).toInt(), 3);
        QCOMPARE(f.QPerformans->value(u"GRN_ARAC_ADET"_s).toInt(), 1);
        QVERIFY(!f.QPerformans->locate(u"SER_KOD"_s, u"K03"_s));   // automotive
        QVERIFY(!f.Grid->column(u"BAYI_KOD"_s)->visible);
        QCOMPARE(f.Grid->column(u"IE_ADET"_s)->caption, u"Açılan İş Emri Adet"_s);
        // Months 3 to 12: W1 and W2 drop out.
        f.cbAy1->setCurrentText(u"3"_s);
        f.btnListele->click();
        QVERIFY(f.QPerformans->locate(u"SER_KOD"_s, u"K01"_s));
        QCOMPARE(f.QPerformans->value(u"IE_ADET"_s).toInt(), 1);
        QTemporaryDir dir;
        // An empty string from WritePdf means success, so comparing with QString() shows the
        // returned text when the test fails.
        QCOMPARE(WritePdf(f.printDocument(), dir.filePath(u"p.pdf"_s)), QString());
        QVERIFY(PdfText(dir.filePath(u"p.pdf"_s)).contains(u"Bayi Performans Raporu"_s));
    }

    // --- the KPI tabs of the field reports --------------------------------------------------

    void kpiTabs()
    {
        // Walks through the five tabs on one form, in sequence. Ticks and dates stay as a step
        // leaves them, so each model filter is cleared before the next listing that must do
        // without it, and the later steps also change work orders in the database.
        ScriptedUiScope ui;
        ServisAnalizAc(0);
        TFormServisAnaliz *form = nullptr;
        // The function that opens the form hands nothing back here, so the form is looked up among
        // the application's top-level windows.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormServisAnaliz *>(w)) form = f;
        QVERIFY(form);
        // The cast is unchecked, so the index must be that of a KPI tab: 0 to 2 are the service,
        // dealer and workshop tabs, 3 the contract entries, 4 the damage files.
        auto tab = [&](int i) { return static_cast<TKpiTab *>(form->kpiTabs[i]); };
        QTemporaryDir dir;

        // "Servis KPI": per dealer, summary on by default; the summary columns hidden.
        TKpiTab *servis = tab(0);
        servis->cbOrg->setCurrentIndex(servis->cbOrg->findData(2));
        servis->edTrh1->setDate(QDate(2026, 1, 1));
        servis->edTrh2->setDate(QDate(2026, 12, 31));
        QVERIFY(servis->chBayiKirilim->isChecked() && servis->chOzet->isChecked());
        // The two breakdowns exclude each other: ticking one takes the tick off the other. Both
        // may be off at once, which the folded listing further down uses.
        servis->chBolgeKirilim->setChecked(true);
        QVERIFY(!servis->chBayiKirilim->isChecked());
        servis->chBayiKirilim->setChecked(true);
        QVERIFY(!servis->chBolgeKirilim->isChecked());
        servis->btnListele->click();
        QVERIFY(servis->Query->locate(u"BAYI_KOD"_s, u"K01"_s));
        // The same 1230 as in the "field: per dealer" case. As the summary is on, the target is
        // null and its column hidden.
        QCOMPARE(servis->Query->value(u"SATIS_CIRO"_s).toDouble(), 1230.0);
        QVERIFY(servis->Query->value(u"ALIS_HEDEF"_s).isNull());
        QVERIFY(!servis->Grid->column(u"ALIS_HEDEF"_s)->visible);
        QVERIFY(servis->Grid->column(u"SER_ADI2"_s)->visible);
        QVERIFY(!servis->Grid->column(u"FAT_AY"_s)->visible);
        QCOMPARE(servis->Grid->column(u"FAT_YIL"_s)->caption, u"Fatura Yıl"_s);
        // Both breakdowns off: one row per period, "ZZZ".
        servis->chBayiKirilim->setChecked(false);
        servis->btnListele->click();
        QCOMPARE(servis->Query->recordCount(), 1);
        QCOMPARE(servis->Query->value(u"BAYI_KOD"_s).toString(), u"ZZZ"_s);
        QVERIFY(!servis->Grid->column(u"SER_ADI2"_s)->visible);
        // A model group: counter sales left out.
        servis->chBayiKirilim->setChecked(true);
        // Setting each item to the result of the comparison ticks GRP2 and unticks the rest in one
        // pass, whatever was ticked before.
        for (int i = 0; i < servis->ccModel->itemCount(); ++i)
            servis->ccModel->setChecked(i, servis->ccModel->itemValue(i).toString() == u"GRP2"_s);
        servis->btnListele->click();
        QVERIFY(servis->Query->locate(u"BAYI_KOD"_s, u"K01"_s));
        QCOMPARE(servis->Query->value(u"SATIS_CIRO"_s).toDouble(), 700.0);
        servis->ccModel->setAllChecked(false);

        // "Bayi KPI": the gross profit lines.
        TKpiTab *bayi = tab(1);
        bayi->cbOrg->setCurrentIndex(bayi->cbOrg->findData(2));
        bayi->btnListele->click();
        QStringList lines;
        // Each line reads year, line number, turnover and gross profit. The 2026 turnovers add up
        // to 1120, which is the 1230 of the service tab less the 110 of counter sales.
        for (int r = 0; r < bayi->Query->recordCount(); ++r)
            if (bayi->Query->rowValue(r, u"BAYI_KOD"_s).toString() == u"K01"_s)
                lines << bayi->Query->rowValue(r, u"FAT_YIL"_s).toString() + u" "_s + bayi->Query->rowValue(r, u"ID"_s).toString() + u" "_s +
                             num(bayi->Query->rowValue(r, u"SATIS_CIRO"_s)) + u" "_s + num(bayi->Query->rowValue(r, u"BRUT_KAR"_s));
        // 2025: vehicle sales 215000 without a recorded purchase. 2026: headquarters parts of the
        // mechanical shop 200 + the campaign's 20, each costing 2 x 25; of the body shop 400 at
        // 1 x 50; labour 100 + 50 and 300; the other-source oil 50 at 1 x 10.
        QCOMPARE(lines, (QStringList{u"2025 1 215000 215000"_s, u"2026 2 220 120"_s, u"2026 3 400 350"_s, u"2026 4 150 150"_s,
                                     u"2026 5 300 300"_s, u"2026 6 50 40"_s}));
        QCOMPARE(bayi->Grid->column(u"TANIM"_s)->caption, u"Key"_s);

        // "Atölye KPI": the pivot over the workshop breakdown.
        TKpiTab *atolye = tab(2);
        // The dealer is chosen in the form's header, outside the tab, so it stays in force for the
        // tabs that are listed after this one.
        form->Header->setDealer(u"K01"_s);
        atolye->cbOrg->setCurrentIndex(atolye->cbOrg->findData(2));
        for (int i = 0; i < atolye->ccModel->itemCount(); ++i)
            atolye->ccModel->setChecked(i, atolye->ccModel->itemValue(i).toString() == u"GRP2"_s);
        atolye->btnListele->click();
        for (int r = 0; r < atolye->Query->recordCount(); ++r) QCOMPARE(atolye->Query->rowValue(r, u"ANA_MODEL"_s).toString(), u"GRP2"_s);
        // The second run without model groups has no model condition.
        atolye->ccModel->setAllChecked(false);
        atolye->btnListele->click();
        QStringList models;
        for (int r = 0; r < atolye->Query->recordCount(); ++r) models << atolye->Query->rowValue(r, u"ANA_MODEL"_s).toString();
        QVERIFY(models.contains(u"GRP1"_s) && models.contains(u"GRP2"_s));
        // A vehicle kind without a model group.
        for (int i = 0; i < atolye->ccCins->itemCount(); ++i) atolye->ccCins->setChecked(i, atolye->ccCins->itemShortCaption(i) == u"OM"_s);
        atolye->btnListele->click();
        QCOMPARE(atolye->Query->recordCount(), 0);
        atolye->ccCins->setAllChecked(false);
        // Listed again without filters, so that the pivot has rows before its layout is checked,
        // pictured and exported.
        atolye->btnListele->click();
        const PivotEngine &engine = atolye->Pivot->engine();
        QCOMPARE(engine.fields()[engine.fieldIndex(u"BAYI_KOD"_s)].area, PivotArea::Row);
        QCOMPARE(engine.fields()[engine.fieldIndex(u"ATOLYE"_s)].area, PivotArea::Column);
        QCOMPARE(engine.fields()[engine.fieldIndex(u"SATIS_CIRO"_s)].area, PivotArea::Data);
        form->pcRaporlar->setCurrentWidget(atolye);
        form->resize(1400, 800);
        form->show();
        SaveScreenshot(form, u"reports_kpi_pivot.png"_s);
        // The file name is handed to the scripted user interface before the click, because the
        // export asks for it while the click is being handled.
        ui->fileName(dir.filePath(u"atolye.xlsx"_s));
        atolye->btnExcel->click();
        QVERIFY(QFileInfo::exists(dir.filePath(u"atolye.xlsx"_s)));

        // "Hasar Dosya Raporu": body-shop damage files; printed from "Liste" the list prints.
        exec(u"UPDATE ISEMRI SET VAL_T4 = 2, VAL_T5 = 7 WHERE IS_EMRI_NO = 'W2'"_s);
        exec(u"INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1) VALUES ('ZZ', 7, 0, '_SIGORTA', 'GÜVEN SİGORTA')"_s);
        TKpiTab *hasar = tab(4);
        hasar->cbOrg->setCurrentIndex(hasar->cbOrg->findData(2));
        hasar->btnListele->click();
        QCOMPARE(hasar->Query->recordCount(), 1);
        QCOMPARE(hasar->Query->value(u"SG_TUR"_s).toString(), u"Kasko"_s);
        QCOMPARE(hasar->Query->value(u"SG_ADI"_s).toString(), u"GÜVEN SİGORTA"_s);
        // W2 is the only body-shop order, and its invoice F2 brings 300 + 400.
        QCOMPARE(hasar->Query->value(u"SATIS_CIRO"_s).toDouble(), 700.0);
        QCOMPARE(hasar->Query->value(u"GIRIS_IE_ADET"_s).toInt(), 1);
        hasar->pcSub->setCurrentIndex(1);
        QCOMPARE(WritePdf(hasar->printDocument(), dir.filePath(u"hasar.pdf"_s)), QString());
        const QString list = PdfText(dir.filePath(u"hasar.pdf"_s));
        QVERIFY2(list.contains(u"Hasar Dosya Raporu"_s) && list.contains(u"Kasko"_s), qPrintable(list.left(400)));
        hasar->pcSub->setCurrentIndex(0);
        QCOMPARE(WritePdf(hasar->printDocument(), dir.filePath(u"hasarp.pdf"_s)), QString());
        QVERIFY(PdfText(dir.filePath(u"hasarp.pdf"_s)).contains(u"GÜVEN SİGORTA"_s));

        // "Anlaşmalı Servis Girişleri": contract entries (DURUM3 1), a model group narrows them.
        exec(u"UPDATE ISEMRI SET DURUM3 = 1 WHERE IS_EMRI_NO IN ('W1', 'W2')"_s);
        TKpiTab *contract = tab(3);
        form->Header->setDealer(u"K01"_s);
        contract->edTrh1->setDate(QDate(2026, 1, 1));
        // Of the entries W1, W2 and W5 the first two are under contract: 2 of 3 is 67 percent.
        // With GRP2 alone only W2 is left, one of one, hence 100.
        contract->btnListele->click();
        QCOMPARE(contract->Query->recordCount(), 1);
        QCOMPARE(contract->Query->value(u"TOPLAM_GIRIS"_s).toInt(), 3);
        QCOMPARE(contract->Query->value(u"ANLASMALI_GIRIS"_s).toInt(), 2);
        QCOMPARE(contract->Query->value(u"ANLASMALI_GIRIS_ORAN"_s).toInt(), 67);
        for (int i = 0; i < contract->ccModel->itemCount(); ++i)
            contract->ccModel->setChecked(i, contract->ccModel->itemValue(i).toString() == u"GRP2"_s);
        contract->btnListele->click();
        QCOMPARE(contract->Query->value(u"TOPLAM_GIRIS"_s).toInt(), 1);
        QCOMPARE(contract->Query->value(u"ANLASMALI_ARAC_ORAN"_s).toInt(), 100);
        QCOMPARE(WritePdf(contract->printDocument(), dir.filePath(u"anl.pdf"_s)), QString());
        QVERIFY(PdfText(dir.filePath(u"anl.pdf"_s)).contains(u"Anlaşmalı Araç Giriş Oranları"_s));
        form->close();
    }

    // A vehicle that came within three years but not within the last one counts as not returned.
    void notReturnedVehicles()
    {
        // The dates are counted back from the clock, so the vehicles keep their distance from the
        // one-year and three-year limits on whatever day the test runs. TG2 has two orders, an old
        // one and a recent one, to show that a return cancels the earlier visit.
        exec(uR"(INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, SASI_NO, ARAC_TIP, ARAC_GIRIS_TRH) VALUES
            ('K01', 'G1', 'N', 'TG1', 'TKB1', clock_timestamp() - interval '500 days'),
            ('K01', 'G2', 'N', 'TG2', 'TKB1', clock_timestamp() - interval '500 days'),
            ('K01', 'G3', 'N', 'TG2', 'TKB1', clock_timestamp() - interval '20 days'),
            ('K01', 'G4', 'N', 'TG3', 'TKB1', clock_timestamp() - interval '1200 days'),
            ('K01', 'G5', 'N', 'TG4', 'TKA1', clock_timestamp() - interval '500 days'))"_s);
        Dataset d;
        // The statement is wrapped as a subquery to read one column for one dealer; its parameters
        // are still in the text, so they are bound as usual.
        d.setSql(u"SELECT GELMEYEN_ARAC FROM ("_s + KpiStatement() + u") K WHERE BAYI_KOD = 'K01'"_s);
        KpiParams p;
        p.orgTip = 2;
        p.bayi = u"K01"_s;
        p.yil = 2026;
        p.ay = 1;
        BindKpiParams(d, p);
        d.open();
        QCOMPARE(d.recordCount(), 1);
        // TG1 only: TG2 came again, TG3 too long ago, TG4 is of the other organisation; the
        // fixture's 2026 vehicles count when they are more than a year old.
        const int older = db().exec(u"SELECT count(DISTINCT SASI_NO) FROM ISEMRI WHERE SERVIS_KOD = 'K01' AND IS_EMRI_NO LIKE 'W%' "
                                    "AND ARAC_GIRIS_TRH < clock_timestamp() - interval '365 days'"_s)
                              .value(0, 0)
                              .toInt();
        QCOMPARE(d.value(u"GELMEYEN_ARAC"_s).toInt(), 1 + older);
        // The underscore matches exactly one character, so this removes G1 to G5 and leaves the
        // fixture's W orders in place.
        exec(u"DELETE FROM ISEMRI WHERE IS_EMRI_NO LIKE 'G_'"_s);
    }
};

VELMORA_TEST_MAIN(TstDealerKpi)
#include "tst_dealer_kpi.moc"
