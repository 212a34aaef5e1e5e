// The dealer KPI statement over 1 000 000 invoice lines (50 dealers, 100 000 invoices, their
// work orders and vehicles, counter sales), as the dashboard and "Servis KPI" run it: through
// the report runner (its own connection, a worker thread, the rows shown at the end) against
// calling the function bare on one connection (target: at most 2x), with the server's own time
// of the statement (EXPLAIN ANALYZE). The best of three rounds each, rounds interleaved.
// Runs on the test database of a test run (tests/bench/run-benches.sh gives the environment).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "reports/dealer_kpi.h"
#include "reports/report_framework.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QRegularExpression>
#include <cstdio>

namespace {

// Fills a synthetic set of dealers, invoices and work orders, then times KpiStatement() for two
// parameter sets, each held in a Variant with the label it is printed under. Every round opens the
// statement directly and then through RunReportQuery, on new datasets bound by BindKpiParams to
// the same values. After the rounds, one more run under EXPLAIN reads the server's share of the
// time. The connection has to be open and registered with SetMainConnection before the runs, and
// it is unregistered at the end.
struct Variant {
    const char *name;
    KpiParams params;
};

}   // namespace

// The fill ties its tables together by number. Invoice i = 7 is BF0000007 of dealer BK007, for
// work order BW0000007. Its ten lines are three of kind 'I' (l = 0 to 2) and seven of kind 'P';
// line l = 3 takes part (7 * 7 + 3) % 5000 = 52, that is BKP00052. Invoice dates run from 2
// January to 27 December 2026, so the yearly parameter and the date range of the two variants both
// span all of them. Changing one generator's range or modulus means checking the keys the others
// derive.
VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    ScriptedUiScope ui;
    PgConnection &c = DM1().Database1();
    c.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    SetMainConnection(&c);
    std::printf("filling 1 000 000 invoice lines...\n");
    std::fflush(stdout);
    c.execScript(QStringLiteral(R"(
INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, DURUM, BOLGE, SERVIS_VAR, ARAC_SAT, KILIT_3)
SELECT 'BK' || lpad(g::text, 3, '0'), 'BAYİ ' || g, 'BAYİ ' || g, 2, '1', 'BÖLGE ' || (g % 5), true, g % 2, true
  FROM generate_series(0, 49) g ON CONFLICT DO NOTHING;
INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, CINS, ORG_TIP)
SELECT 'BKM' || g, 'Model ' || g, 'GRP' || (g % 4), 'OB', 2 FROM generate_series(0, 19) g ON CONFLICT DO NOTHING;
INSERT INTO STOK (STOK_NO, STOK_KOD_NO, PAY, KAYNAK, ORG_KOD)
SELECT 800000 + g, 'BKP' || lpad(g::text, 5, '0'), (ARRAY['P', 'A', 'E', 'Y', NULL])[g % 5 + 1],
       CASE WHEN g % 3 = 0 THEN 'D' ELSE 'T' END, 2
  FROM generate_series(0, 4999) g ON CONFLICT DO NOTHING;
INSERT INTO ARAC (SASE_NO, ARC_MODEL_KODU, GARANTI_BIT, GARANTI_KM)
SELECT 'BKS' || lpad(g::text, 6, '0'), 'BKM' || (g % 20), TIMESTAMP '2025-01-01' + (g % 900) * interval '1 day', 100000
  FROM generate_series(0, 49999) g ON CONFLICT DO NOTHING;
INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, SASI_NO, ARAC_TIP, KM, ARAC_GIRIS_TRH, KAPANDI)
SELECT 'BK' || lpad((g % 50)::text, 3, '0'), 'BW' || lpad(g::text, 7, '0'), (ARRAY['B', 'A', 'H', 'G'])[g % 4 + 1],
       'BKS' || lpad((g % 50000)::text, 6, '0'), 'BKM' || (g % 20), (g % 150) * 1000,
       TIMESTAMP '2026-01-01' + (g % 360) * interval '1 day', CASE WHEN g % 10 = 0 THEN 'H' ELSE 'E' END
  FROM generate_series(0, 99999) g ON CONFLICT DO NOTHING;
INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH, FAT_TUR)
SELECT 'BK' || lpad((g % 50)::text, 3, '0'), 'BF' || lpad(g::text, 7, '0'), 2008,
       TIMESTAMP '2026-01-02' + (g % 360) * interval '1 day', (ARRAY['N', 'N', 'E', 'G'])[g % 4 + 1]
  FROM generate_series(0, 99999) g ON CONFLICT DO NOTHING;
INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, IENO, MIKTAR, GER_TUT, ISK_TUT)
SELECT 'BK' || lpad((i % 50)::text, 3, '0'), 'BF' || lpad(i::text, 7, '0'), 2008,
       CASE WHEN l < 3 THEN 'I' ELSE 'P' END, CASE WHEN l < 3 THEN 'L' || l ELSE 'BKP' || lpad(((i * 7 + l) % 5000)::text, 5, '0') END,
       'BW' || lpad(i::text, 7, '0'), 1 + l % 3, 100 + (i % 900), (i % 7) * 3
  FROM generate_series(0, 99999) i, generate_series(0, 9) l;
INSERT INTO BSATIS (BAYI, YIL, SATIS_NO, SIRANO, TIP, FATARIH, SAT_TIP, STOK_KODU, MIKTAR, GER_TUT, ISK_TUT)
SELECT 'BK' || lpad((g % 50)::text, 3, '0'), 2026, 900000 + g / 4, g % 4, 'F', TIMESTAMP '2026-01-02' + (g % 360) * interval '1 day',
       'P', 'BKP' || lpad((g % 5000)::text, 5, '0'), 1, 50 + g % 100, g % 5
  FROM generate_series(0, 99999) g ON CONFLICT DO NOTHING;
ANALYZE SERFAT; ANALYZE SERFATDT; ANALYZE ISEMRI; ANALYZE ARAC; ANALYZE BSATIS; ANALYZE STOK; ANALYZE MODEL;)"));

    Variant variants[2];
    variants[0].name = "dashboard (monthly, every dealer)";
    variants[0].params.orgTip = 2;
    variants[0].params.yil = 2026;
    variants[0].params.aylik = 1;
    variants[1].name = "Servis KPI (per dealer, yearly, summary)";
    variants[1].params.orgTip = 2;
    variants[1].params.trh1 = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    variants[1].params.trh2 = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    variants[1].params.ozet = 1;
    variants[1].params.saha = 1;
    for (const Variant &v : variants) {
        std::vector<double> bare, runner;
        int rows = 0;
        // Set to 0 for each variant, so a plan without a matching time line prints 0 and not the
        // figure of the variant before.
        double server = 0;
        for (int round = 0; round < 3; ++round) {
            // A new dataset each round means no rows are left over from an earlier open.
            Dataset b(&c);
            b.setSql(KpiStatement());
            BindKpiParams(b, v.params);
            QElapsedTimer t;
            // The timer starts after the SQL and parameters are set, so only the open itself is
            // measured; the runner's side is restarted at the same point.
            t.start();
            b.open();
            bare.push_back(double(t.elapsed()));
            Dataset d(&c);
            d.setSql(KpiStatement());
            BindKpiParams(d, v.params);
            t.restart();
            // The row count is read from d straight after this call, so the elapsed time covers
            // the run up to the rows being in the dataset.
            RunReportQuery(d);
            runner.push_back(double(t.elapsed()));
            rows = d.recordCount();
        }
        // The server's own time of the statement.
        Dataset e(&c);
        // EXPLAIN with ANALYZE really executes the statement but returns the plan as text, one
        // line per row, in place of the result rows. The statement is unchanged behind the prefix,
        // so it needs the same parameters bound.
        e.setSql(QStringLiteral("EXPLAIN (ANALYZE, FORMAT TEXT) ") + KpiStatement());
        BindKpiParams(e, v.params);
        e.open();
        for (int r = 0; r < e.recordCount(); ++r) {
            const QString line = e.rowValue(r, 0).toString();
            // The time stands on a line of its own near the end of the plan: "Execution Time:
            // 812.345 ms" yields 812.345. The "Planning Time" line does not match, so planning is
            // left out of the figure.
            const auto m = QRegularExpression(QStringLiteral("Execution Time: ([0-9.]+) ms")).match(line);
            if (m.hasMatch()) server = m.captured(1).toDouble();
        }
        // The smallest of three is the run least disturbed by other load. With 400, 430 and 410 ms
        // bare and 520, 500 and 560 ms through the runner, the ratio is 500 / 400 = 1.25.
        const double bb = *std::min_element(bare.begin(), bare.end()), rb = *std::min_element(runner.begin(), runner.end());
        // The target is only printed beside the ratio; a ratio above 2 does not change the exit
        // code.
        std::printf("%s: rows %d\n  function called bare: %.0f ms\n  report runner: %.0f ms\n  ratio: %.2f (target <= 2)\n"
                    "  server execution time: %.0f ms\n",
                    v.name, rows, bb, rb, rb / bb, server);
    }
    SetMainConnection(nullptr);
    return 0;
}
