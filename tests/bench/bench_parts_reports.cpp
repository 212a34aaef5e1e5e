// The spare-parts reports at volume. (1) The service stock list over 1 000 000 dealer stock
// rows (2 000 dealers x 500 parts): statement, rows, captions and the first screen of the
// window painted, against a bare libpq fetch of its statement with the same values (target: at
// most 1.5x). (2) The vehicle-part list over 1 000 000 work-order part lines of 125 000 work
// orders, the same way (target: at most 2x). The memory the rows take is stated; the best of
// three rounds each. Runs on the test database of a test run (tests/bench/run-benches.sh).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "reports/report_framework.h"
#include "reports/service_stock.h"
#include "reports/vehicle_part_lists.h"
#include "tests/bench/report_bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    ScriptedUiScope ui;
    PgConnection &c = OpenReportConnections(true);
    CurrentUser.login = QStringLiteral("admin");
    CurrentUser.org_tip = 3;
    std::printf("filling 1 000 000 dealer stock rows and 1 000 000 work-order part lines...\n");
    std::fflush(stdout);
    c.execScript(QStringLiteral(
        "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP, TIP, ARAC_GRP) SELECT 'BS' || lpad(g::text, 5, '0'), "
        "'BENCH BAYİ ' || g, 'BAYİ ' || g, 'İZMİR', 1 + g % 2, 'A', 3 FROM generate_series(0, 1999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, ORG_KOD, PAY, GRUP_NO, KDV, SAT_FYT_TL, KAYNAK) "
        "SELECT 900000 + g, 'BPS' || lpad(g::text, 6, '0'), 'BENCH PARÇA ' || g, 1 + g % 3, (ARRAY['P','A','Y'])[1 + g % 3], "
        "'MOTOR', 20, 10 + g, 'T' FROM generate_series(0, 499) g ON CONFLICT DO NOTHING;"
        "INSERT INTO SERSTK (SER_KOD, STOK_KOD, MIKTAR, ATIL, UPTRH, MALIYET, HEDEF_SEV) "
        "SELECT 'BS' || lpad((g / 500)::text, 5, '0'), 'BPS' || lpad((g % 500)::text, 6, '0'), g % 9, "
        "CASE WHEN g % 11 = 0 THEN 'E' ELSE 'H' END, TIMESTAMP '2026-11-01' + (g % 30) * interval '1 day', 5 + g % 50, g % 7 "
        "FROM generate_series(0, 999999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, VN, ILI) SELECT 'BS' || lpad((g % 50)::text, 5, '0'), "
        "'C' || g, 'MÜŞTERİ ŞİRKETİ ' || g, '12345' || g, 'İZMİR' FROM generate_series(0, 19999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, ARAC_TIP, ARAC_MODEL, PLAKA_NO, KM, "
        "ARAC_GIRIS_TRH, TAHMINI_TES_TRH, KAPANDI) SELECT 'BS' || lpad((g % 50)::text, 5, '0'), 'V' || lpad(g::text, 9, '0'), "
        "(ARRAY['B','A','E','H'])[1 + g % 4], 'C' || (g % 20000), 'BPCH' || lpad((g % 60000)::text, 12, '0'), "
        "(ARRAY['CITY15','CARGO20','TOUR13'])[1 + g % 3], 2024, '35 BP ' || g, g % 200000, "
        "TIMESTAMP '2024-01-01' + (g % 1000) * interval '1 day', TIMESTAMP '2024-01-03' + (g % 1000) * interval '1 day', "
        "CASE WHEN g % 5 = 0 THEN 'H' ELSE 'E' END FROM generate_series(0, 124999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, YEDEK_P_ADI, STOK_MIKTAR, VERILEN_MIKTAR, "
        "STOK_FIYATI, GARANTI_TIPI, FYT_USD) SELECT 'BS' || lpad(((g / 8) % 50)::text, 5, '0'), 'V' || lpad((g / 8)::text, 9, '0'), "
        "(g % 8)::smallint, 'BPS' || lpad((g % 500)::text, 6, '0'), 'BENCH PARÇA ' || (g % 500), 1 + g % 3, 1 + g % 2, "
        "(g % 1000) * 1.5, CASE WHEN g % 4 = 0 THEN 'G' ELSE 'M' END, 2.5 FROM generate_series(0, 999999) g "
        "ON CONFLICT DO NOTHING; ANALYZE SERVISLR; ANALYZE STOK; ANALYZE SERSTK; ANALYZE ISEMRI; ANALYZE ISEAYRIN; "
        "ANALYZE BAYICARI;"));

    // (1) the service stock list of every dealer
    TSorgu s = EmptySorgu();
    s.GeriDon = QStringLiteral("T");
    s.BayiOrg = 3;
    s.YPOrg = -1;
    const ReportQuery qs = ServiceStockQuery(s);
    std::vector<double> bareS, openS;
    int rowsS = 0;
    size_t bytesS = 0;
    for (int round = 0; round < 3; ++round) {
        // No untimed warm-up comes before this fetch, so the first round may carry the cost of a
        // cold server cache. Taking the minimum drops such a reading: 2400, 2000 and 2100 ms give
        // 2000.
        bareS.push_back(double(bareFetchOfReport(c, qs).ms));
        // Read before the form exists, so the growth worked out below takes in the form and the
        // painted pixmap along with the rows.
        const size_t before = heapInUse();
        QElapsedTimer tm;
        tm.start();
        TFormSerStokListe f(s);
        // This is the ReportQuery the bare fetch has just run, so both sides use one statement
        // with one set of values. It must be in the dataset before RunReportQuery runs it.
        qs.applyTo(*f.Query1);
        RunReportQuery(*f.Query1);
        // Called before show(), so the captions are in place for the painting and their cost is
        // part of the figure.
        f.captionFields();
        f.show();
        // show() leaves painting to the event loop, which is not entered before the clock is read;
        // grab() renders the window at once and so brings the painting into the timed span.
        QPixmap shot = f.grab();   // the first screen painted
        openS.push_back(double(tm.elapsed()));
        rowsS = f.Query1->recordCount();
        // The floor of 1 avoids a division by zero on an empty result. Growth of 250 000 000 bytes
        // over 1 000 000 rows gives 250. Each round overwrites the value, so the last round is
        // printed, while the times are the best of three.
        bytesS = (heapInUse() - before) / size_t(std::max(1, rowsS));
        f.close();
    }
    const double bs = *std::min_element(bareS.begin(), bareS.end()), os = *std::min_element(openS.begin(), openS.end());
    std::printf("service stock rows: %d\nbare libpq fetch: %.0f ms\nopen + first screen: %.0f ms\nratio: %.2f (target <= 1.5)\n"
                "memory of the list: %zu bytes a row\n",
                rowsS, bs, os, os / bs, bytesS);
    std::fflush(stdout);

    // (2) the vehicle-part list of every line
    std::vector<double> bareV, openV;
    int rowsV = 0;
    size_t bytesV = 0;
    for (int round = 0; round < 3; ++round) {
        // The form comes before both the heap reading and the timer, because the bare fetch needs
        // the statement from its buildQuery(). Its construction is therefore in neither figure,
        // unlike in the loop above.
        TFormAPList f;
        // Nothing has been set on the form, and list() below works on the same untouched form;
        // setting a filter between the two would make the sides run different statements.
        const ReportQuery qv = f.buildQuery();
        bareV.push_back(double(bareFetchOfReport(c, qv).ms));
        const size_t before = heapInUse();
        QElapsedTimer tm;
        tm.start();
        // The form does its own loading here, so everything list() does counts, not the fetch
        // alone.
        f.list();
        f.show();
        QPixmap shot = f.grab();
        openV.push_back(double(tm.elapsed()));
        rowsV = f.Query1->recordCount();
        // The pixmap is still alive at this point and counts towards the growth, but the form
        // object built before the first reading does not.
        bytesV = (heapInUse() - before) / size_t(std::max(1, rowsV));
        f.close();
    }
    const double bv = *std::min_element(bareV.begin(), bareV.end()), ov = *std::min_element(openV.begin(), openV.end());
    std::printf("vehicle-part rows: %d\nbare libpq fetch: %.0f ms\nopen + first screen: %.0f ms\nratio: %.2f (target <= 2)\n"
                "memory of the list: %zu bytes a row\n",
                rowsV, bv, ov, ov / bv, bytesV);
    SetMainConnection(nullptr);
    return 0;
}
