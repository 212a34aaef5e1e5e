// The service invoice statistics at volume: kind 0 (the invoice lines with their work order,
// vehicle, customer, part, retail price and campaign support) over 1 000 000 invoice lines of
// 125 000 invoices and work orders, through the report runner, against a bare libpq fetch of
// the same statement with the same values (target: at most 2x), with the memory the rows take.
// The best of three rounds. Runs on the test database of a test run (tests/bench/run-benches.sh).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/runtime/runtime_state.h"
#include "reports/report_framework.h"
#include "reports/service_invoice_stats.h"
#include "tests/bench/report_bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <cstdio>

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    ScriptedUiScope ui;
    PgConnection &c = OpenReportConnections(true);
    CurrentUser.login = QStringLiteral("admin");
    std::printf("filling 125 000 invoices with 1 000 000 lines...\n");
    std::fflush(stdout);
    c.execScript(QStringLiteral(
        "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP, BOLGE) SELECT 'BF' || lpad(g::text, 3, '0'), "
        "'BENCH BAYİ ' || g, 'BAYİ ' || g, 1 + g % 2, 'BÖLGE ' || (g % 7) FROM generate_series(0, 49) g ON CONFLICT DO NOTHING;"
        "INSERT INTO MODEL (ARC_MODEL_KODU, ARC_MODEL_ADI, MODEL, CINS, ORG_TIP) VALUES ('BFCITY', 'CITY 1.6', 'CITY', 'OM', 1), "
        "('BFTOUR', 'TOUR 13', 'TOUR', 'OB', 2) ON CONFLICT DO NOTHING;"
        "INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, TEL1, ILI) SELECT 'BF' || lpad((g % 50)::text, 3, '0'), "
        "'C' || g, 'MÜŞTERİ ŞİRKETİ ' || g, '0532 ' || lpad(g::text, 7, '0'), 'İZMİR' FROM generate_series(0, 19999) g "
        "ON CONFLICT DO NOTHING;"
        "INSERT INTO ARAC (SASE_NO, GARANTI_BAS) SELECT 'BFCH' || lpad(g::text, 12, '0'), TIMESTAMP '2019-01-01' + (g % 1500) * "
        "interval '1 day' FROM generate_series(0, 59999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, ORG_KOD, KAYNAK, PAY, RABAT) SELECT 9700000 + g, "
        "'BFP' || lpad(g::text, 6, '0'), 'PARÇA ' || g, 1 + g % 3, 'T', 'P', 'R' || (g % 5) FROM generate_series(0, 4999) g "
        "ON CONFLICT DO NOTHING;"
        "INSERT INTO RABAT (ORG_TIP, RABAT, SIP_TIP, ISK_ORAN) SELECT 2, 'R' || g, 'S', 10 + g FROM generate_series(0, 4) g "
        "ON CONFLICT DO NOTHING;"
        "INSERT INTO STOKFYTLIST (STOK_KOD_NO, FIYAT, TARIH) SELECT 'BFP' || lpad(g::text, 6, '0'), 100 + g % 900, "
        "TIMESTAMP '2023-01-01' FROM generate_series(0, 4999) g;"
        "INSERT INTO MKAMPIE (SNO, ADI, ORG_TIP, ALT_TIP, KAMP_TIP, MER_FAT_ISC, MER_FAT_YP) SELECT 970000 + g, 'BENCH ' || g, "
        "1 + g % 2, 'S', g % 3, 10, 20 FROM generate_series(0, 19) g ON CONFLICT DO NOTHING;"
        "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, ARAC_TIP, PLAKA_NO, KM, ARAC_GIRIS_TRH, "
        "TAHMINI_TES_TRH, CIKIS_TRH, KAPANDI, FYILI, KAMPIE_NO) SELECT 'BF' || lpad((g % 50)::text, 3, '0'), "
        "'F' || lpad(g::text, 9, '0'), (ARRAY['B','A','E','H'])[1 + g % 4], 'C' || (g % 20000), "
        "'BFCH' || lpad((g % 60000)::text, 12, '0'), (ARRAY['BFCITY','BFTOUR'])[1 + g % 2], '34 BF ' || g, g % 200000, "
        "TIMESTAMP '2024-01-01' + (g % 1000) * interval '1 day', TIMESTAMP '2024-01-03' + (g % 1000) * interval '1 day', "
        "TIMESTAMP '2024-01-03' + (g % 1000) * interval '1 day', 'E', 2024 + g % 3, "
        "CASE WHEN g % 10 = 0 THEN 970000 + g % 20 END FROM generate_series(0, 124999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO SERFAT (BAYI_KOD, SATIS_NO, FYILI, TARIH, FAT_TUR, FAT_NO, CARI_KOD) SELECT "
        "'BF' || lpad((g % 50)::text, 3, '0'), 'S' || g, 2024 + g % 3, TIMESTAMP '2024-01-03' + (g % 1000) * interval '1 day', "
        "(ARRAY['I','E','G','T'])[1 + g % 4], 'FT' || g, 'C' || (g % 20000) FROM generate_series(0, 124999) g "
        "ON CONFLICT DO NOTHING;"
        "INSERT INTO SERFATDT (BAYI_KOD, SATIS_NO, FYILI, PARCA_ISCILIK, PI_KOD, PI_AD, IENO, MIKTAR, GER_TUT, ISK_TUT, "
        "ISKONTO, GARANTI_TIP) SELECT 'BF' || lpad(((g / 8) % 50)::text, 3, '0'), 'S' || (g / 8), 2024 + (g / 8) % 3, "
        "CASE WHEN g % 8 < 5 THEN 'P' ELSE 'I' END, CASE WHEN g % 8 < 5 THEN 'BFP' || lpad((g % 5000)::text, 6, '0') "
        "ELSE 'L' || (g % 300) END, 'KALEM ' || (g % 997), 'F' || lpad((g / 8)::text, 9, '0'), 1 + g % 3, (g % 1000) * 1.5, "
        "g % 50, 5, 'M' FROM generate_series(0, 999999) g;"
        "ANALYZE SERFAT; ANALYZE SERFATDT; ANALYZE ISEMRI; ANALYZE STOK; ANALYZE ARAC; ANALYZE BAYICARI;"));

    TSorgu k0 = EmptySorgu();
    k0.GeriDon = QStringLiteral("T");
    k0.BayiOrg = 3;
    k0.AracOrg = -1;
    k0.YPOrg = -1;
    const ReportQuery q0 = TFormSerFatList::BuildQuery(k0, 0);
    std::vector<double> bare, run;
    int rows = 0;
    size_t bytesPerRow = 0;
    for (int round = 0; round < 3; ++round) {
        // The bare side goes first in each round, so a cold server cache burdens the first bare
        // time rather than the runner's; taking the minimum of three lets that round drop out. The
        // values are kept as double so that r / b keeps its fraction: 1500 / 1000 prints 1.50.
        bare.push_back(double(bareFetchOfReport(c, q0).ms));
        // The baseline is read after the bare fetch has returned and before the Dataset exists, so
        // the growth measured below also covers what the Dataset itself allocates.
        const size_t before = heapInUse();
        // A new Dataset per round starts without rows, and it is destroyed at the end of the loop
        // body, so its rows are gone before the next round reads its baseline.
        Dataset d(&c);
        // Statement and values are handed over before the clock starts; the timed span holds
        // RunReportQuery alone.
        q0.applyTo(d);
        QElapsedTimer tm;
        tm.start();
        RunReportQuery(d);
        // The clock is read right after the run, so counting the rows and walking the heap below
        // add nothing to the time.
        run.push_back(double(tm.elapsed()));
        rows = d.recordCount();
        // This must run while d is still alive, or its rows would no longer be on the heap. The
        // lower bound of 1 avoids a division by zero on an empty result, and the integer division
        // rounds down: 350 900 000 bytes over 1 000 000 rows gives 350.
        bytesPerRow = (heapInUse() - before) / size_t(std::max(1, rows));
    }
    const double b = *std::min_element(bare.begin(), bare.end()), r = *std::min_element(run.begin(), run.end());
    std::printf("kind 0 invoice lines: %d\nbare libpq fetch: %.0f ms\nreport runner: %.0f ms\nratio: %.2f (target <= 2)\n"
                "memory of the rows: %zu bytes a row\n",
                rows, b, r, r / b, bytesPerRow);
    SetMainConnection(nullptr);
    return 0;
}
