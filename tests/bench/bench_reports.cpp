// The reports' runner and their xlsx output. (1) 1 000 000 work-order part lines through the
// runner (its own connection, a worker thread, the rows shown in the dataset at the end)
// against a bare libpq fetch of the same statement, with the memory the rows take per row
// (target: at most 2x). (2) A report result of 100 000 rows x 20 columns written as xlsx by
// the dataset export against the bare libxlsxwriter loop of the grid-export benchmark, on the
// same values (target: at most 1.3x). The best of three rounds each, rounds interleaved.
// Runs on the test database of a test run (tests/bench/run-benches.sh gives the environment).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/export/export_table.h"
#include "core/export/grid_export.h"
#include "reports/report_framework.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QTemporaryDir>
#include <cstdio>

namespace {

const char *const kLinesSql =
    "SELECT SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, YEDEK_P_ADI, STOK_MIKTAR, VERILEN_MIKTAR, STOK_FIYATI, "
    "ISK_ORAN, KDV, GARANTI_TIPI, BAYI_INS_DATE FROM ISEAYRIN WHERE SERVIS_KOD LIKE 'BN%'";

// Twenty columns of the kinds of the grid benchmark: numbers, decimals, Turkish texts, dates, codes.
const char *const kExportSql =
    "SELECT g * 7 AS K0, g * 1.25::float8 AS K1, 'Şube ' || (g % 977) || ' İşlem 2' AS K2, "
    "DATE '2026-01-01' + (g % 3650) AS K3, 'K' || (g % 31) AS K4, g * 7 + 5 AS K5, g * 1.25::float8 + 6 AS K6, "
    "'Şube ' || (g % 977) || ' İşlem 7' AS K7, DATE '2026-01-01' + (g % 3650) AS K8, 'K' || (g % 31) AS K9, "
    "g * 7 + 10 AS K10, g * 1.25::float8 + 11 AS K11, 'Şube ' || (g % 977) || ' İşlem 12' AS K12, "
    "DATE '2026-01-01' + (g % 3650) AS K13, 'K' || (g % 31) AS K14, g * 7 + 15 AS K15, g * 1.25::float8 + 16 AS K16, "
    "'Şube ' || (g % 977) || ' İşlem 17' AS K17, DATE '2026-01-01' + (g % 3650) AS K18, 'K' || (g % 31) AS K19 "
    "FROM generate_series(0, 99999) g";

}   // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    ScriptedUiScope ui;
    PgConnection &c = DM1().Database1();
    c.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    SetMainConnection(&c);
    std::printf("filling 1 000 000 work-order part lines...\n");
    std::fflush(stdout);
    c.execScript(QStringLiteral(
        "INSERT INTO ISEAYRIN (SERVIS_KOD, ISEMRI_NO, SIRANO, STOK_KOD_NO, YEDEK_P_ADI, STOK_MIKTAR, VERILEN_MIKTAR, "
        "STOK_FIYATI, ISK_ORAN, KDV, GARANTI_TIPI, BAYI_INS_DATE) "
        "SELECT 'BN' || lpad((g % 50)::text, 3, '0'), 'IE' || lpad((g / 8)::text, 9, '0'), (g % 8)::smallint, "
        "'NMA' || lpad((g % 5000)::text, 6, '0'), 'YAĞ FİLTRESİ ÇAMURLUK ' || (g % 997), g % 5, g % 3, "
        "(g % 1000) * 1.5, 10, 20, 'W', TIMESTAMP '2026-01-01' + (g % 3650) * interval '1 hour' "
        "FROM generate_series(0, 999999) g ON CONFLICT DO NOTHING; ANALYZE ISEAYRIN;"));

    // (1) the runner against the bare fetch
    std::vector<double> bare, runner;
    size_t bytesPerRow = 0;
    int rows = 0;
    qint64 textBytes = 0;
    for (int round = 0; round < 3; ++round) {
        const Bare b = bareFetch(c, QString::fromLatin1(kLinesSql));
        bare.push_back(double(b.ms));
        textBytes = b.textBytes;
        Dataset d(&c);
        d.setSql(QString::fromLatin1(kLinesSql));
        const size_t heapBefore = heapInUse();
        QElapsedTimer t;
        t.start();
        RunReportQuery(d);
        runner.push_back(double(t.elapsed()));
        rows = d.recordCount();
        bytesPerRow = (heapInUse() - heapBefore) / size_t(std::max(1, rows));
    }
    const double bb = *std::min_element(bare.begin(), bare.end()), rb = *std::min_element(runner.begin(), runner.end());
    std::printf("rows %d (raw text %.1f bytes a row)\nbare libpq fetch: %.0f ms\nreport runner: %.0f ms\n"
                "ratio: %.2f (target <= 2)\nmemory of the rows: %zu bytes a row\n",
                rows, double(textBytes) / std::max(1, rows), bb, rb, rb / bb, bytesPerRow);

    // (2) xlsx of a 100 000-row result
    QTemporaryDir dir;
    Dataset d(&c);
    d.setSql(QString::fromLatin1(kExportSql));
    RunReportQuery(d);
    const int er = d.recordCount(), ec = d.fieldCount();
    std::vector<QVariant> values;
    values.reserve(size_t(er) * size_t(ec));
    for (int r = 0; r < er; ++r)
        for (int col = 0; col < ec; ++col) values.push_back(d.rowValue(r, col));
    double bareX = 1e9, ours = 1e9;
    for (int round = 0; round < 3; ++round) {
        bareX = std::min(bareX, bareXlsxLoop(values, er, ec, dir.filePath(QStringLiteral("bare.xlsx"))));
        QElapsedTimer t;
        t.start();
        auto src = datasetSource(d);
        src->setWantTexts(false);
        const ExportWriteResult w = WriteXlsx(*src, dir.filePath(QStringLiteral("report.xlsx")));
        ours = std::min(ours, t.nsecsElapsed() / 1e9);
        if (!w.ok) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(w.error));
            return 1;
        }
    }
    std::printf("xlsx rows %d x cols %d\nbare libxlsxwriter: %.3f s\ndataset export: %.3f s\nratio: %.3f (target <= 1.3)\n",
                er, ec, bareX, ours, ours / bareX);
    SetMainConnection(nullptr);
    return 0;
}
