// Times the work-order list on 200 000 orders: a search that returns its 10 000-row limit,
// from the Enter to the first screen painted, against a bare libpq fetch of the same
// statement with the same value, and the heap the list's rows take against the size of the
// raw result text. Each round times the list, the bare fetch and the dataset alone one after
// the other, so a ratio compares figures of the same moment on a shared machine; the best and
// the median round are printed. Runs on the test database of a test run (tests/support/test_db.h);
// tests/bench/run-benches.sh gives it that environment.
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/bench/bench_support.h"
#include "tests/support/test_db.h"
#include "workshop/work_order_list.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <malloc.h>

namespace {

// Seeds a dealer, customers and a large set of orders, then runs the rounds and prints their
// figures. The list goes first in a round because it supplies the SQL and the parameter values
// that the other two measurements replay, so this order must stay. The bare fetch uses the data
// module's own connection, which therefore has to exist before the rounds start. Timings are
// collected in vectors for best and median, while the heap figures keep their maximum. A failed
// data module or libpq query ends the program with exit code 1.
double best(const std::vector<double> &v)
{
    // The vector must hold at least one timing, since min_element on an empty range returns end(),
    // which may not be dereferenced.
    return *std::min_element(v.begin(), v.end());
}

} // namespace

// Takes the number of orders and of rounds as optional arguments. Qt picks its platform plugin
// while the application object is built, so the offscreen setting has to be in the environment
// before that.
VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int orders = argc > 1 ? atoi(argv[1]) : 200000;
    const int rounds = argc > 2 ? atoi(argv[2]) : 5;

    ResetRuntimeState();
    FirmDatabaseName = QStringLiteral("NORVA2026");
    DbUserName = TestDatabase::instance().appUser();
    DbPassword = TestDatabase::instance().appPassword();
    CurrentUser.login = QStringLiteral("bench");
    CurrentUser.isemri = QStringLiteral("Y");
    CurrentUser.u_type = QStringLiteral("A");
    CurrentUser.org_tip = 3;
    ScriptedUiScope ui;
    ModuleNumber = 1;
    if (DM1Create(TestDatabase::instance().appSettings()) != DmResult::Accepted) {
        std::fprintf(stderr, "data module failed\n");
        return 1;
    }

    PgConnection admin;
    admin.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    admin.execScript(QStringLiteral(
        "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP) VALUES ('BENCH00001', 'BENCH SERVİS', 'BENCH', 'İZMİR', 1) "
        "ON CONFLICT DO NOTHING;"
        "INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI) SELECT 'BENCH00001', 'C' || n, 'Müşteri ' || n "
        "FROM generate_series(1, 500) n ON CONFLICT DO NOTHING;"));
    admin.exec(QStringLiteral(
                   "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, CARI_KOD, SASI_NO, MOTOR_NO, ARAC_TIP, ARAC_MODEL, PLAKA_NO, "
                   "RENK_KOD, KM, TESLIM_TRH, ARAC_GIRIS_TRH, TAHMINI_TES_TRH, CIKIS_TRH, KAPANDI, IPTAL, DURUM1, DURUM2, IS_ENO) "
                   "SELECT CASE WHEN n % 20 = 0 THEN 'BENCH00001' ELSE '0000600210' END, 'B' || lpad(n::text, 9, '0'), "
                   "(ARRAY['A','B','E','H','P'])[1 + n % 5], 'C' || (1 + n % 500), 'NMTBENCH' || lpad(n::text, 9, '0'), "
                   "'MB' || n, 'CITY15', '2024', '35 BN ' || (n % 10000), 'BYZ', n % 150000, TIMESTAMP '2024-03-01', "
                   "TIMESTAMP '2020-01-01' + (n % 2000) * INTERVAL '1 day', "
                   "CASE WHEN n % 3 = 0 THEN TIMESTAMP '2020-01-03' + (n % 2000) * INTERVAL '1 day' END, "
                   "CASE WHEN n % 6 = 0 THEN TIMESTAMP '2020-01-02' + (n % 2000) * INTERVAL '1 day' END, "
                   "CASE WHEN n % 3 = 0 THEN 'E' ELSE 'H' END, 'H', (ARRAY[0, 30, 70, 110, 120])[1 + n % 5], n % 3, "
                   "lpad((n % 99999)::text, 5, '0') "
                   "FROM generate_series(1, :N) n ON CONFLICT DO NOTHING"),
               {{QStringLiteral("N"), orders}});
    admin.execScript(QStringLiteral("ANALYZE ISEMRI; ANALYZE BAYICARI; ANALYZE SERVISLR;"));
    const int total = admin.exec(QStringLiteral("SELECT COUNT(*) FROM ISEMRI")).value(0, 0).toInt();

    // Each round: the list (the dealer's orders through "Bayi Kodu" and Enter in the empty
    // number field), then the same statement and value through libpq alone (every value
    // fetched as text), then the dataset alone without form and grid.
    std::vector<double> listMs, rawMs, datasetMs;
    size_t heap = 0, rawBytes = 0, datasetHeap = 0;
    int listRows = 0;
    pg_conn *raw = DM1().Database1().handle();
    for (int round = 0; round < rounds; ++round) {
        QString statement;
        QVariantMap params;
        {
            auto *f = new TFormIEBr;
            f->setrights(0);
            f->setkeyfield(QStringLiteral("IS_EMRI_NO"));
            f->setsomethings();
            f->createform(false, false, false, false, false, true);
            f->resize(1280, 800);
            // Delivers what creating and resizing the form has queued, so that it is not charged
            // to the search.
            QCoreApplication::processEvents();
            // The seeding gives this dealer every twentieth order: 200000 / 20 = 10000 rows,
            // exactly the list's limit. With 100000 orders the search would find 5000 and stay
            // below it.
            f->edBayiKod->setText(QStringLiteral("BENCH00001"));
            ui->answer(Answer::Yes);
            // Taken with the form already built, so the difference covers what the search and the
            // painting add, not the form itself.
            const size_t before = heapInUse();
            QElapsedTimer t;
            t.start();
            f->quickSearch(f->edIsEmriNo);
            // repaint() paints at once, where update() would merely queue the work, so the first
            // screen is drawn before the clock is read.
            f->dbgridbr->treeView()->viewport()->repaint();
            QCoreApplication::processEvents();
            listMs.push_back(t.nsecsElapsed() / 1e6);
            heap = std::max(heap, heapInUse() - before);
            listRows = f->TableBr->recordCount();
            // Statement and values are read through the form's table, so this has to happen before
            // the form is deleted.
            statement = f->TableBr->sql();
            for (const QString &p : f->TableBr->paramNames()) params.insert(p, f->TableBr->param(p));
            f->close();
            delete f;
        }
        {
            const ParsedStatement parsed = parseStatement(statement);
            QList<QByteArray> values;
            // QVariantMap keys are case-sensitive, so this lookup relies on paramNames() giving
            // upper-case names; a name not found would bind an empty text.
            for (const QString &n : parsed.names) values << params.value(n.toUpper()).toString().toUtf8();
            std::vector<const char *> ptrs;
            // The pointers borrow the bytes held in values, which must stay alive and unchanged
            // until the query has run.
            for (const QByteArray &v : values) ptrs.push_back(v.constData());
            const QByteArray text = parsed.text.toUtf8();
            QElapsedTimer t;
            t.start();
            // No types are given, so the server infers them; no lengths are needed because text
            // values are zero-terminated, and the final 0 asks for text results.
            PGresult *res = PQexecParams(raw, text.constData(), int(ptrs.size()), nullptr, ptrs.data(), nullptr, nullptr, 0);
            if (PQresultStatus(res) != PGRES_TUPLES_OK) {
                std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(raw));
                return 1;
            }
            size_t bytes = 0;
            volatile char sink = 0;
            for (int r = 0; r < PQntuples(res); ++r)
                for (int c = 0; c < PQnfields(res); ++c) {
                    const char *v = PQgetvalue(res, r, c);
                    // PQgetlength leaves out the terminator and gives 0 for a null, so the sum is
                    // the value text alone, without libpq's own storage.
                    bytes += size_t(PQgetlength(res, r, c));
                    // The volatile keeps the compiler from dropping the read. v[0] exists even for
                    // an empty or null value, because PQgetvalue then returns an empty
                    // zero-terminated string.
                    sink = sink ^ v[0];
                }
            // Stops the clock before PQclear, so freeing the result is not counted.
            rawMs.push_back(t.nsecsElapsed() / 1e6);
            rawBytes = bytes;
            PQclear(res);
        }
        {
            Dataset d;
            d.setSql(statement);
            for (auto it = params.cbegin(); it != params.cend(); ++it) d.setParam(it.key(), it.value());
            const size_t before = heapInUse();
            QElapsedTimer t;
            t.start();
            d.open();
            datasetMs.push_back(t.nsecsElapsed() / 1e6);
            // d still holds its rows here; they go when the block ends, before the next round
            // takes its baseline.
            datasetHeap = std::max(datasetHeap, heapInUse() - before);
        }
        std::printf("round %d: list %.1f ms, bare libpq %.1f ms (ratio %.2f), dataset alone %.1f ms\n", round + 1,
                    listMs.back(), rawMs.back(), listMs.back() / rawMs.back(), datasetMs.back());
    }

    std::printf("orders in ISEMRI: %d, rows listed: %d (limit 10000)\n", total, listRows);
    std::printf("list, Enter to first screen: best %.1f ms, median %.1f ms over %d rounds\n", best(listMs), median(listMs), rounds);
    std::printf("bare libpq fetch of the same statement: best %.1f ms, median %.1f ms\n", best(rawMs), median(rawMs));
    std::printf("ratio: best %.2f, median %.2f (target at most 1.5)\n", best(listMs) / best(rawMs), median(listMs) / median(rawMs));
    std::printf("raw result text: %.2f MB; heap taken by the list's rows: %.2f MB; ratio %.2f (target at most 2)\n",
                rawBytes / 1048576.0, heap / 1048576.0, double(heap) / double(rawBytes));
    std::printf("of which the dataset's open alone: best %.1f ms (%.2f x the bare fetch), heap %.2f MB (%.2f x the text)\n",
                best(datasetMs), best(datasetMs) / best(rawMs), datasetHeap / 1048576.0,
                double(datasetHeap) / double(rawBytes));
    DM1Destroy();
    return 0;
}
