// The service reports at volume, each against a bare libpq fetch of its own statement with
// the same values: (1) the performed labour report, type 0, over 1 000 000 labour lines
// (target: at most 2x); (2) the part availability detail over 1 000 000 log rows (target: at
// most 2x); (3) the service customers list at 100 000 rows: statement, rows, captions and the
// first screen painted (target: at most 1.5x), with the memory its rows take. The best of
// three rounds each. Runs on the test database of a test run (tests/bench/run-benches.sh).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "reports/labour_reports.h"
#include "reports/part_availability.h"
#include "reports/report_framework.h"
#include "reports/service_customers.h"
#include "tests/bench/report_bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QDateEdit>
#include <QPixmap>
#include <cstdio>

namespace {

// Bare fetch and report runner, best of three; prints the figures.
void compare(PgConnection &c, const char *what, const ReportQuery &q, double target)
{
    // One entry per round and side. The minima are later taken independently, so the ratio may
    // pair different rounds: bare 900, 850, 870 and runner 1700, 1650, 1600 give 1600 / 850 =
    // 1.88.
    std::vector<double> bare, run;
    int rows = 0;
    for (int round = 0; round < 3; ++round) {
        // Runs before the runner in every round, so both sides find the server's cache in a
        // similar state from the second round on.
        bare.push_back(double(bareFetchOfReport(c, q).ms));
        // Declared inside the loop so that each run fills an empty Dataset and no round profits
        // from rows already fetched.
        Dataset d(&c);
        // Kept ahead of the clock: copying the statement and values into the Dataset is
        // preparation, not part of the figure.
        q.applyTo(d);
        QElapsedTimer tm;
        tm.start();
        RunReportQuery(d);
        run.push_back(double(tm.elapsed()));
        // Read after the time is stored, so it costs the runner nothing; the last round's count is
        // the one printed.
        rows = d.recordCount();
    }
    // min_element yields an iterator that is dereferenced at once, which needs a non-empty vector;
    // the fixed three rounds guarantee that.
    const double b = *std::min_element(bare.begin(), bare.end()), r = *std::min_element(run.begin(), run.end());
    // The target is only printed beside the ratio. Exceeding it changes neither the flow nor the
    // exit code, so the figures have to be read.
    std::printf("%s rows: %d\nbare libpq fetch: %.0f ms\nreport runner: %.0f ms\nratio: %.2f (target <= %.1f)\n", what, rows, b,
                r, r / b, target);
    // Standard output is buffered when it goes to a file or pipe; flushing shows this section's
    // figures before the next long one begins.
    std::fflush(stdout);
}

}   // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    ScriptedUiScope ui;
    PgConnection &c = OpenReportConnections(true);
    CurrentUser.login = QStringLiteral("admin");
    CurrentUser.org_tip = 3;
    std::printf("filling 250 000 work orders of 100 000 vehicles, 1 000 000 labour lines, 500 000 part lines and "
                "1 000 000 log rows...\n");
    std::fflush(stdout);
    c.execScript(QStringLiteral(
        "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, KILIT_3) SELECT 'BS' || lpad(g::text, 3, '0'), "
        "'BENCH BAYİ ' || g, 'BAYİ ' || g, 1 + g % 2, TRUE FROM generate_series(0, 49) g ON CONFLICT DO NOTHING;"
        "INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, TEL1, ILI, VN) SELECT 'BS' || lpad((g % 50)::text, 3, '0'), "
        "'C' || g, 'MÜŞTERİ ŞİRKETİ ' || g, '0532 ' || lpad(g::text, 7, '0'), 'İZMİR', lpad(g::text, 10, '0') "
        "FROM generate_series(0, 39999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO ARAC (SASE_NO, ARC_MODEL_KODU, ARC_MODEL_TRH, GARANTI_BAS, GARANTI_BIT, EK_GARANTIGUN, GARANTI_KM) "
        "SELECT 'BSCH' || lpad(g::text, 12, '0'), (ARRAY['CITY15','CARGO20','TOUR13'])[1 + g % 3], 2022 + g % 4, "
        "TIMESTAMP '2022-01-01' + (g % 900) * interval '1 day', TIMESTAMP '2025-01-01' + (g % 900) * interval '1 day', "
        "g % 30, 100000 FROM generate_series(0, 99999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, ARAC_TIP, ARAC_MODEL, PLAKA_NO, KM, "
        "ARAC_GIRIS_TRH, TAHMINI_TES_TRH, TESLIM_TRH, KAPANDI, FYILI, MUSTALIM_1) "
        "SELECT 'BS' || lpad((g % 50)::text, 3, '0'), 'S' || lpad(g::text, 9, '0'), (ARRAY['B','A','E','H','G'])[1 + g % 5], "
        "'C' || ((g / 50) % 800 * 50 + g % 50), 'BSCH' || lpad((g % 100000)::text, 12, '0'), "
        "(ARRAY['CITY15','CARGO20','TOUR13'])[1 + g % 3], '2024', '34 BS ' || g, g % 200000, "
        "TIMESTAMP '2024-01-01' + (g % 700) * interval '1 day' + (g % 9) * interval '1 hour', "
        "TIMESTAMP '2024-01-03' + (g % 700) * interval '1 day', TIMESTAMP '2023-06-01', 'E', 2024 + g % 2, "
        "'Periyodik bakım' FROM generate_series(0, 249999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO FRT (FRT_KODU, MODEL_KODU, FRT_ADI, KBMY) SELECT 'L' || (1000 + g % 300), m, 'İŞÇİLİK ' || g, "
        "(ARRAY['M','K','B','D','Y','H'])[1 + g % 6] FROM generate_series(0, 299) g CROSS JOIN "
        "(VALUES ('CITY15'), ('CARGO20'), ('TOUR13')) v(m) ON CONFLICT DO NOTHING;"
        "INSERT INTO ISCILIK (SERVIS_KOD, ISEMRI_NO, SIRANO, ARIZA_KODU, ARIZA_ADI, QTY, SURE, ISCILIK_B_FIYATI, "
        "GARANTI_TIPI, ONARAN_KISI) SELECT 'BS' || lpad(((g / 4) % 50)::text, 3, '0'), 'S' || lpad((g / 4)::text, 9, '0'), "
        "(g % 4)::smallint, 'L' || (1000 + g % 330), 'BAKIM İŞÇİLİĞİ ' || (g % 330), 1, 1.5, 1450, "
        "(ARRAY['M','G','S','I'])[1 + g % 4], 'U' || (g % 10) FROM generate_series(0, 999999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH) SELECT 'BS' || lpad((g % 50)::text, 3, '0'), 'SF' || g, 2024, "
        "TIMESTAMP '2024-01-04' + (g % 700) * interval '1 day' FROM generate_series(0, 249999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, IENO, REFSIRA, MIKTAR, GER_TUT, ISK_TUT, "
        "GARANTI_TIP) SELECT 'BS' || lpad(((g / 2) % 50)::text, 3, '0'), 'SF' || (g / 2), 2024, 'I', 'L' || (1000 + g % 330), "
        "'S' || lpad((g / 2)::text, 9, '0'), (g % 2)::integer, 1, 2175, 0, 'M' FROM generate_series(0, 499999) g;"
        "INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, ORG_KOD, BIRIMI) SELECT 9700000 + g, "
        "'BSP' || lpad(g::text, 6, '0'), 'PARÇA ' || g, 1 + g % 3, (ARRAY['ADET','SET','KG','LT'])[1 + g % 4] "
        "FROM generate_series(0, 4999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, STOK_MIKTAR, PAKETTIP) "
        "SELECT 'BS' || lpad(((g / 2) % 50)::text, 3, '0'), 'S' || lpad((g / 2)::text, 9, '0'), (g % 2)::smallint, "
        "'BSP' || lpad((g % 5000)::text, 6, '0'), 2, NULL FROM generate_series(0, 499999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO LOG_ISEAYRIN (BAYI_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, LOG_DATE, LOG_STATE, MIKTAR, VERILEN_MIKTAR) "
        "SELECT 'BS' || lpad(((g / 2) % 50)::text, 3, '0'), 'S' || lpad((g / 2)::text, 9, '0'), (g % 2)::smallint, "
        "'BSP' || lpad((g % 5000)::text, 6, '0'), TIMESTAMP '2024-01-01 10:00' + ((g / 2) % 700) * interval '1 day', 0, 2, "
        "g % 3 FROM generate_series(0, 499999) g;"
        "INSERT INTO LOG_ISEAYRIN (BAYI_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, LOG_DATE, LOG_STATE, MIKTAR, VERILEN_MIKTAR) "
        "SELECT 'BS' || lpad(((g / 2) % 50)::text, 3, '0'), 'S' || lpad((g / 2)::text, 9, '0'), (g % 2)::smallint, "
        "'BSP' || lpad((g % 5000)::text, 6, '0'), TIMESTAMP '2024-01-01 10:00' + ((g / 2) % 700) * interval '1 day' "
        "+ (g % 50) * interval '1 hour', 1, 2, 2 FROM generate_series(0, 499999) g;"
        "ANALYZE ISEMRI; ANALYZE ISCILIK; ANALYZE FRT; ANALYZE SERFAT; ANALYZE SERFATDT; ANALYZE ISEAYRIN; "
        "ANALYZE LOG_ISEAYRIN; ANALYZE ARAC; ANALYZE BAYICARI; ANALYZE STOK;"));

    // (1) the performed labour, type 0, every line
    TSorgu labour = EmptySorgu();
    labour.GeriDon = QStringLiteral("T");
    labour.sec4 = 0;
    compare(c, "labour type 0", TFormIscilikRapor::BuildQuery(labour), 2);

    // (2) the part availability detail over the whole log
    {
        TFormRaporSerBul f;
        compare(c, "part availability detail", f.detailQuery(), 2);
    }

    // (3) the service customers list: 100 000 vehicles entered in the period
    std::vector<double> bare, open;
    int rows = 0;
    size_t bytesPerRow = 0;
    for (int round = 0; round < 3; ++round) {
        {
            // A second form serves only to build the statement. Its block ends before the heap
            // baseline is read, so its widgets are not charged to the list.
            TFormSrvMusList probe;
            probe.deGiris1->setDate(QDate(2024, 1, 1));
            // The period must match the timed form's below, or the two sides would fetch different
            // rows. It covers every seeded entry date, since the latest is 699 days after 1
            // January 2024, on 30 November 2025.
            probe.deGiris2->setDate(QDate(2026, 12, 31));
            // Only the fetch's own milliseconds are kept; the cost of creating the probe form does
            // not count for the bare side.
            bare.push_back(double(bareFetchOfReport(c, probe.buildQuery()).ms));
        }
        // Taken before the form is created, so the bytes per row printed at the end spread the
        // form and its widgets over the rows too, not just the values.
        const size_t before = heapInUse();
        QElapsedTimer tm;
        // Unlike in compare, the clock starts before any setup, because creating the form is part
        // of what a user waits for.
        tm.start();
        TFormSrvMusList f;
        f.deGiris1->setDate(QDate(2024, 1, 1));
        f.deGiris2->setDate(QDate(2026, 12, 31));
        // Calls the handler directly instead of simulating a mouse click. It has to follow the two
        // dates, which limit the list, and precede the grab, which would otherwise paint a form
        // without rows.
        f.btnListClick();
        f.show();
        // grab renders the widget into the pixmap before it returns, so the painting falls inside
        // the timed span without an event loop having to run.
        QPixmap shot = f.grab();   // the first screen painted
        open.push_back(double(tm.elapsed()));
        rows = f.Query1->recordCount();
        // Form and pixmap are both still alive here and count in the growth. With 100 000 rows, 60
        // 000 000 bytes give 600 a row; an empty list divides by 1 instead of 0.
        bytesPerRow = (heapInUse() - before) / size_t(std::max(1, rows));
        // The form is destroyed when the loop body ends, so the next round again begins with no
        // list in memory.
        f.close();
    }
    const double b = *std::min_element(bare.begin(), bare.end()), o = *std::min_element(open.begin(), open.end());
    std::printf("service customers rows: %d\nbare libpq fetch: %.0f ms\nopen + first screen: %.0f ms\nratio: %.2f (target <= 1.5)\n"
                "memory of the list: %zu bytes a row\n",
                rows, b, o, o / b, bytesPerRow);
    SetMainConnection(nullptr);
    return 0;
}
