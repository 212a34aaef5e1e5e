// The work-order reports at volume. (1) The line report (analysis kind 9) over 1 000 000
// work-order lines of 125 000 work orders, through the report runner, against a bare libpq
// fetch of the same statement with the same values (target: at most 2x). (2) The work-order
// list over 100 000 work orders: statement, rows, captions and the first screen of the grid
// painted, against a bare fetch of its statement (target: at most 1.5x), with the memory the
// rows take. The best of three rounds each. Runs on the test database of a test run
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
    SetMainConnection(nullptr);
    return 0;
}
