// The work-order reports at volume. (1) The line report (analysis kind 9) over 1 000 000
// work-order lines of 125 000 work orders, through the report runner, against a bare libpq
// fetch of the same statement with the same values (target: at most 2x). (2) The work-order
// list over 100 000 work orders: statement, rows, captions and the first screen of the grid
// painted, against a bare fetch of its statement (target: at most 1.5x), with the memory the
// rows take. The best of three rounds each. (3) With a work-order count as argument, instead of
// (1) and (2), the list over that many more work orders, once: time to the first screen and the longest stretch the
// window did not answer, the heap of the open list against the rows' raw text and the heap left
// when it closed. Runs on the test database of a test run
// (tests/bench/run-benches.sh gives the environment).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "reports/report_framework.h"
#include "reports/work_order_analysis.h"
#include "reports/work_order_list.h"
#include "tests/bench/report_bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <malloc.h>
#include <cstdio>

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    ScriptedUiScope ui;
    PgConnection &c = OpenReportConnections(true);
    CurrentUser.login = QStringLiteral("admin");
    std::printf("filling 125 000 work orders with 1 000 000 lines...\n");
    std::fflush(stdout);
    c.execScript(QStringLiteral(
        "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, BOLGE) SELECT 'BW' || lpad(g::text, 3, '0'), "
        "'BENCH BAYİ ' || g, 'BAYİ ' || g, 1 + g % 2, 'BÖLGE ' || (g % 7) FROM generate_series(0, 49) g ON CONFLICT DO NOTHING;"
        "INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, TEL1, ILI) SELECT 'BW' || lpad((g % 50)::text, 3, '0'), "
        "'C' || g, 'MÜŞTERİ ŞİRKETİ ' || g, '0532 ' || lpad(g::text, 7, '0'), 'İZMİR' FROM generate_series(0, 19999) g "
        "ON CONFLICT DO NOTHING;"
        "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, ARAC_TIP, PLAKA_NO, KM, ARAC_GIRIS_TRH, "
        "TAHMINI_TES_TRH, CIKIS_TRH, KAPANDI, FYILI, PAR_TOP_TUTAR, IS_TOP_TUTAR, TOP_TUTAR, TESLIM_EDEN, TESLIM_ED_TEL, "
        "MUSTALIM_1) SELECT 'BW' || lpad((g % 50)::text, 3, '0'), 'W' || lpad(g::text, 9, '0'), "
        "(ARRAY['B','A','E','H'])[1 + g % 4], 'C' || (g % 20000), 'BWCH' || lpad((g % 60000)::text, 12, '0'), "
        "(ARRAY['CITY15','CARGO20','TOUR13'])[1 + g % 3], '34 BW ' || g, g % 200000, "
        "TIMESTAMP '2024-01-01' + (g % 1000) * interval '1 day', TIMESTAMP '2024-01-03' + (g % 1000) * interval '1 day', "
        "CASE WHEN g % 5 <> 0 THEN TIMESTAMP '2024-01-03' + (g % 1000) * interval '1 day' END, "
        "CASE WHEN g % 5 = 0 THEN 'H' ELSE 'E' END, 2024 + g % 3, g % 5000, g % 3000, g % 8000, 'Teslim Eden ' || g, "
        "'0532 ' || lpad((g % 20000)::text, 7, '0'), 'Periyodik bakım' FROM generate_series(0, 124999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, YEDEK_P_ADI, STOK_MIKTAR, STOK_FIYATI, ISK_ORAN, "
        "GARANTI_TIPI) SELECT 'BW' || lpad(((g / 6) % 50)::text, 3, '0'), 'W' || lpad((g / 6)::text, 9, '0'), (g % 6)::smallint, "
        "'NMA' || lpad((g % 5000)::text, 6, '0'), 'YAĞ FİLTRESİ ' || (g % 997), 1 + g % 3, (g % 1000) * 1.5, 5, 'M' "
        "FROM generate_series(0, 749999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO ISCILIK (SERVIS_KOD, ISEMRI_NO, SIRANO, ARIZA_KODU, ARIZA_ADI, QTY, SURE, ISCILIK_B_FIYATI, GARANTI_TIPI) "
        "SELECT 'BW' || lpad(((g / 2) % 50)::text, 3, '0'), 'W' || lpad((g / 2)::text, 9, '0'), (g % 2)::smallint, "
        "'B' || (1000 + g % 300), 'BAKIM İŞÇİLİĞİ ' || (g % 300), 1, 1.5, 1450, 'M' FROM generate_series(0, 249999) g "
        "ON CONFLICT DO NOTHING; ANALYZE ISEMRI; ANALYZE ISEAYRIN; ANALYZE ISCILIK; ANALYZE BAYICARI;"));

    const int many = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    if (many <= 0) {
        // (1) kind 9 over every line of the bench dealers
        TSorgu k9 = EmptySorgu();
        k9.GeriDon = QStringLiteral("T");
        k9.sec4 = 9;
        k9.BayiOrg = 3;
        const ReportQuery q9 = TFormIsEmirList2::BuildQuery(k9);
        std::vector<double> bare9, run9;
        int rows9 = 0;
        for (int round = 0; round < 3; ++round) {
            bare9.push_back(double(bareFetchOfReport(c, q9).ms));
            Dataset d(&c);
            q9.applyTo(d);
            QElapsedTimer tm;
            tm.start();
            RunReportQuery(d);
            run9.push_back(double(tm.elapsed()));
            rows9 = d.recordCount();
        }
        const double b9 = *std::min_element(bare9.begin(), bare9.end()), r9 = *std::min_element(run9.begin(), run9.end());
        std::printf("kind 9 lines: %d\nbare libpq fetch: %.0f ms\nreport runner: %.0f ms\nratio: %.2f (target <= 2)\n", rows9, b9,
                    r9, r9 / b9);

        // (2) the list over 100 000 work orders: open and the first screen
        TSorgu list = EmptySorgu();
        list.GeriDon = QStringLiteral("T");
        list.trh1 = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        list.trh2 = QDateTime(QDate(2026, 2, 8), QTime(0, 0));
        list.BayiOrg = 3;
        list.AracOrg = -1;   // no vehicle organisation: 0 would be "-", which no model has
        const ReportQuery ql = TFormIsEmirList::BuildQuery(list);
        std::vector<double> bareL, openL;
        int rowsL = 0;
        size_t bytesPerRow = 0;
        for (int round = 0; round < 3; ++round) {
            bareL.push_back(double(bareFetchOfReport(c, ql).ms));
            const size_t before = heapInUse();
            QElapsedTimer tm;
            tm.start();
            TFormIsEmirList f(list);
            f.run();
            f.show();
            QPixmap shot = f.grab();   // the first screen painted
            openL.push_back(double(tm.elapsed()));
            rowsL = f.Query1->recordCount();
            bytesPerRow = (heapInUse() - before) / size_t(std::max(1, rowsL));
            f.close();
        }
        const double bl = *std::min_element(bareL.begin(), bareL.end()), ol = *std::min_element(openL.begin(), openL.end());
        std::printf("work-order list rows: %d\nbare libpq fetch: %.0f ms\nopen + first screen: %.0f ms\nratio: %.2f (target <= 1.5)\n"
                    "memory of the list: %zu bytes a row\n",
                    rowsL, bl, ol, ol / bl, bytesPerRow);
    }

    // (3) with a count as argument (e.g. 1000000): the list over that many work orders. Time to
    // the first screen against the bare fetch; the longest stretch the window did not answer
    // (a 10 ms timer's largest gap); the heap the open list holds against the rows' raw text
    // (target: at most 2x); the heap after the list closed.
    if (many > 0) {
        std::printf("filling %d more work orders...\n", many);
        std::fflush(stdout);
        c.exec(QStringLiteral(
                   "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, ARAC_TIP, PLAKA_NO, KM, "
                   "ARAC_GIRIS_TRH, TAHMINI_TES_TRH, TAH_TES_SAAT, CIKIS_TRH, KAPANDI, FYILI, PAR_TOP_TUTAR, IS_TOP_TUTAR, "
                   "TOP_TUTAR, TESLIM_EDEN, TESLIM_ED_TEL, MUSTALIM_1) SELECT 'BW' || lpad((g % 50)::text, 3, '0'), "
                   "'M' || lpad(g::text, 9, '0'), (ARRAY['B','A','E','H'])[1 + g % 4], 'C' || (g % 20000), "
                   "'BWMCH' || lpad(g::text, 12, '0'), (ARRAY['CITY15','CARGO20','TOUR13'])[1 + g % 3], '35 BW ' || g, "
                   "g % 200000, TIMESTAMP '2020-01-01' + (g % 1000) * interval '1 day', "
                   "TIMESTAMP '2020-01-03' + (g % 1000) * interval '1 day', TIMESTAMP '1899-12-30 17:15', "
                   "TIMESTAMP '2020-01-03' + (g % 1000) * interval '1 day', 'E', 2020, g % 5000, g % 3000, g % 8000, "
                   "'Teslim Eden ' || g, '0532 ' || lpad((g % 20000)::text, 7, '0'), 'Periyodik bakım' "
                   "FROM generate_series(1, :N) g ON CONFLICT DO NOTHING"),
               {{QStringLiteral("N"), many}});
        c.execScript(QStringLiteral("ANALYZE ISEMRI"));
        TSorgu big = EmptySorgu();
        big.GeriDon = QStringLiteral("T");
        big.trh1 = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        big.trh2 = QDateTime(QDate(2022, 12, 31), QTime(0, 0));
        big.BayiOrg = 3;
        big.AracOrg = -1;
        const ReportQuery qb = TFormIsEmirList::BuildQuery(big);
        const Bare bare = bareFetchOfReport(c, qb);
        malloc_trim(0);
        const size_t before = heapInUse();
        qint64 longest = 0, firstScreenMs = 0;
        size_t open = 0;
        int rows = 0;
        {
            QElapsedTimer clock, gap;
            clock.start();
            gap.start();
            QTimer tick;
            QObject::connect(&tick, &QTimer::timeout, [&] {
                longest = std::max(longest, gap.elapsed());
                gap.restart();
            });
            tick.start(10);
            TFormIsEmirList f(big);
            f.run();
            f.show();
            QPixmap shot = f.grab();
            QCoreApplication::processEvents();   // the tick after the first screen
            firstScreenMs = clock.elapsed();
            tick.stop();
            rows = f.Query1->recordCount();
            open = heapInUse() - before;
            f.close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const size_t after = heapInUse() > before ? heapInUse() - before : 0;
        std::printf("work-order list over %d rows\nbare libpq fetch: %lld ms, %lld bytes of text, %lld bytes of heap\n"
                    "open + first screen: %lld ms (ratio %.2f)\nlongest unanswered stretch: %lld ms\n"
                    "heap of the open list: %zu bytes (%.0f a row, %.2fx the raw text; target <= 2; %.2fx the bare fetch)\n"
                    "heap left after close: %zu bytes\n",
                    rows, bare.ms, bare.textBytes, bare.heapBytes, firstScreenMs,
                    double(firstScreenMs) / double(std::max<qint64>(1, bare.ms)), longest, open,
                    double(open) / std::max(1, rows), double(open) / double(std::max<qint64>(1, bare.textBytes)),
                    double(open) / double(std::max<qint64>(1, bare.heapBytes)), after);
    }
    SetMainConnection(nullptr);
    return 0;
}
