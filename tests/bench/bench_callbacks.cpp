// Times two long lists of the call-back and devices forms against a bare libpq fetch of the same
// rows: the maintenance-reminder list with 60 000 due vehicles (form created, list procedure
// run, first screen painted) and the devices form's "Bayi Mevcutları" tab for 150 bus dealers
// x 400 items (tab opened, first screen painted); and the heap their rows take against the raw
// result text. Each round times the form and the bare fetch one after the other; the best and
// the median round are printed. Runs on the test database of a test run (tests/bench/run-benches.sh).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "workshop/callback_lists.h"
#include "workshop/devices_tools.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTreeView>
#include <cstdio>

namespace {

// Seeds dealers, reminders and catalogue items through an administrator connection, then measures
// two forms round by round and prints a summary for each. The runtime state and the data module
// have to be set up first, because the bare fetches run on the module's connections. Within a
// round the form comes first, then the bare fetch, and last a dataset opened without a form to
// show its share of the heap. Figures gathers the samples, and its print reduces them with best
// and median, which need the samples of at least one round.
double best(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

// Results of one list. The two vectors gain one sample each per round, the heap sizes keep the
// largest round, and rawBytes and rows hold the latest round's value.
struct Figures {
    std::vector<double> formMs, rawMs;
    size_t heap = 0, datasetHeap = 0;
    qint64 rawBytes = 0;
    int rows = 0;
    void print(const char *what) const
    {
        std::printf("%s: %d rows\n", what, rows);
        std::printf("  form, open to first screen: best %.1f ms, median %.1f ms\n", best(formMs), median(formMs));
        std::printf("  bare libpq fetch of the same rows: best %.1f ms, median %.1f ms\n", best(rawMs), median(rawMs));
        // The best times are picked separately and may come from different rounds. With form times
        // 30, 24, 27 and bare times 20, 18, 16, the best ratio is 24 / 16 = 1.50, although those
        // two were not taken in the same round.
        std::printf("  ratio: best %.2f, median %.2f (target at most 1.5)\n", best(formMs) / best(rawMs),
                    median(formMs) / median(rawMs));
        std::printf("  raw text %.2f MB, heap of the rows %.2f MB, ratio %.2f (target at most 2)\n", rawBytes / 1048576.0,
                    heap / 1048576.0, double(heap) / double(rawBytes));
        // The dataset's heap comes from a separate open without a form, so this line sets two
        // measurements side by side and does not split a single one.
        std::printf("  of which the dataset alone %.2f MB (%.2f x the text)\n", datasetHeap / 1048576.0,
                    double(datasetHeap) / double(rawBytes));
    }
};

} // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int vehicles = argc > 1 ? atoi(argv[1]) : 60000;
    const int rounds = argc > 2 ? atoi(argv[2]) : 5;

    ResetRuntimeState();
    FirmDatabaseName = QStringLiteral("NORVA2026");
    DbUserName = TestDatabase::instance().appUser();
    DbPassword = TestDatabase::instance().appPassword();
    CurrentUser.login = QStringLiteral("bench");
    CurrentUser.depo_stok = QStringLiteral("Y");
    CurrentUser.u_type = QStringLiteral("A");
    ScriptedUiScope ui;
    ModuleNumber = 1;
    if (DM1Create(TestDatabase::instance().appSettings()) != DmResult::Accepted) {
        // The bare fetches take their connections from the data module, so the run ends here when
        // it was not accepted.
        std::fprintf(stderr, "data module failed\n");
        return 1;
    }
    setClock(std::make_unique<ManualClock>(QDateTime(QDate(2026, 12, 15), QTime(9, 0))));

    PgConnection admin;
    admin.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    // 150 bus dealers with customers; the reminders spread over them, due in 2026.
    admin.execScript(QStringLiteral(
        "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP, DURUM, BOLGE) "
        "SELECT 'BN' || lpad(n::text, 8, '0'), 'BENCH OTOBÜS ' || n, 'BENCH ' || n, 'BURSA', 2, '1', 'MARMARA' "
        "FROM generate_series(1, 150) n ON CONFLICT DO NOTHING;"
        "INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, TEL1, TEL2, TEL3, EMAIL, SMS_IZNI, ARAMA_IZNI) "
        "SELECT 'BN' || lpad((1 + n % 150)::text, 8, '0'), 'C' || n, 'Müşteri Şirketi ' || n, '0224 111 ' || n, "
        "'0532 222 ' || n, NULL, 'musteri' || n || '@ornek.com', 1, 1 FROM generate_series(1, 3000) n ON CONFLICT DO NOTHING;"));
    admin.exec(QStringLiteral(
                   "INSERT INTO BAKIMTAKIP (BAKIM_SERVIS_KOD, SASE_NO, BAKIM_TRH, BAKIM_IE, BAKIM_CARI_KOD, PLAKA_NO, ARAC_TIP, "
                   "BAKIM_KM, BAKIM_PER_KM, BAKIM_PER_AY, ORT_GUN_KM, TAH_GELIS_TRH, TAH_GELIS_KM, STATU, STATU_TRH, STATU_TEXT) "
                   "SELECT 'BN' || lpad((1 + n % 150)::text, 8, '0'), 'NMTBENCH' || lpad(n::text, 9, '0'), "
                   "TIMESTAMP '2025-01-01' + (n % 300) * INTERVAL '1 day', 'IE' || n, 'C' || (1 + n % 3000), '16 BN ' || n, "
                   "'TOUR13', 10000 + n % 90000, 30000, 12, 40 + n % 60, TIMESTAMP '2026-01-01' + (n % 300) * INTERVAL '1 day', "
                   "40000 + n % 90000, CASE WHEN n % 5 = 0 THEN 2 ELSE 0 END, "
                   "CASE WHEN n % 5 = 0 THEN TIMESTAMP '2026-06-01 10:00' END, CASE WHEN n % 5 = 0 THEN 'Tekrar aranacak' END "
                   "FROM generate_series(1, :N) n ON CONFLICT DO NOTHING"),
               {{QStringLiteral("N"), vehicles}});
    // 400 catalogue items, half of them reported by each dealer.
    admin.execScript(QStringLiteral(
        "INSERT INTO CIHAZAPARAT (CA_ID, CA_TIP, CA_SIRANO, CA_KOD1, CA_KOD2, CA_AD1, CA_AD2, CA_ADET, CA_FIYAT, CA_STATUS) "
        "SELECT 100000 + n, (ARRAY[1, 4, 6])[1 + n % 3], n, 'K' || n, 'KK' || n, 'Bench aparat ' || n, 'Bench tool ' || n, "
        "1 + n % 3, 100 + n, 0 FROM generate_series(1, 400) n ON CONFLICT DO NOTHING;"
        "INSERT INTO BAYICIHAZ (BAYI_KOD, CA_ID, CA_VARYOK, CA_VARADET, CA_BAYI_UPD, CA_BAYI_USR) "
        "SELECT 'BN' || lpad(d::text, 8, '0'), 100000 + n, (n + d) % 2, (n + d) % 2, TIMESTAMP '2026-10-01', 'servis' "
        "FROM generate_series(1, 150) d, generate_series(1, 400) n WHERE n % 2 = 0 ON CONFLICT DO NOTHING;"
        "ANALYZE BAKIMTAKIP; ANALYZE BAYICARI; ANALYZE SERVISLR; ANALYZE CIHAZAPARAT; ANALYZE BAYICIHAZ;"));

    Figures list, mevcut;
    PgConnection &second = DM1().UniConnection1();
    for (int round = 0; round < rounds; ++round) {
        {
            // Started before the constructor, so creating the form counts towards the time.
            QElapsedTimer t;
            t.start();
            auto *f = new TFormBakimTakipList;
            f->resize(1280, 800);
            // The seeded due dates run from 1 January 2026 to 299 days later, 27 October, so this
            // period takes in all of them. The same two dates are written into the bare statement
            // and the dataset statement below; change them together, or the row sets differ.
            f->setPeriod(QDate(2020, 1, 1), QDate(2026, 12, 22));
            // Taken after the form is built: its creation counts in the time but not in the heap,
            // which is meant for the rows.
            const size_t before = heapInUse();
            f->runQuery();
            f->show();
            // repaint() paints at once, where show() alone would leave the painting to the event
            // loop and the clock could stop before the first screen was drawn.
            f->gridList->treeView()->viewport()->repaint();
            QCoreApplication::processEvents();
            // Nanoseconds to milliseconds with the fraction kept: 84 500 000 ns is stored as 84.5.
            list.formMs.push_back(t.nsecsElapsed() / 1e6);
            list.heap = std::max(list.heap, heapInUse() - before);
            list.rows = f->QListe->recordCount();
            // Deleted after the sample is taken, so the teardown is not timed and these rows are
            // gone before the next baseline is read.
            delete f;
        }
        {
            const Bare b = bareFetch(second, QStringLiteral("SELECT * FROM SP_GET_BAKIMTAKIPRAPOR('NORVA', '2020-01-01', "
                                                            "'2026-12-22', 0, 0)"));
            list.rawMs.push_back(double(b.ms));
            list.rawBytes = b.textBytes;
        }
        // Outlives the form's block, because the form is deleted before the bare fetch runs its
        // statement.
        QString mevcutSql;
        {
            auto *f = new TFormCihazAparat;
            f->resize(1280, 800);
            f->show();
            // Unlike the reminder list, this form is created, shown and its events handled before
            // the clock starts; only opening the tab is measured.
            QCoreApplication::processEvents();
            const size_t before = heapInUse();
            QElapsedTimer t;
            t.start();
            f->showTab(3);
            f->gridMevcut->treeView()->viewport()->repaint();
            QCoreApplication::processEvents();
            mevcut.formMs.push_back(t.nsecsElapsed() / 1e6);
            mevcut.heap = std::max(mevcut.heap, heapInUse() - before);
            mevcut.rows = f->QMevcut->recordCount();
            // Read from the form's own dataset once the tab is open, so that the bare fetch and
            // the dataset below run the same text as the tab.
            mevcutSql = f->QMevcut->sql();
            f->hide();
            delete f;
        }
        {
            const Bare b = bareFetch(DM1().Database1(), mevcutSql);
            mevcut.rawMs.push_back(double(b.ms));
            mevcut.rawBytes = b.textBytes;
        }
        // Which Figures the pointer names decides both the connection and the statement: reminders
        // use the second connection, possession uses Database1. The dataset is local to the
        // iteration, so its rows are released before the next baseline.
        for (Figures *fig : {&list, &mevcut}) {
            Dataset d(fig == &list ? &second : &DM1().Database1());
            d.setSql(fig == &list ? QStringLiteral("SELECT * FROM SP_GET_BAKIMTAKIPRAPOR('NORVA', '2020-01-01', '2026-12-22', 0, 0)")
                                  : mevcutSql);
            // Read after the statement is set, so the difference covers open() alone.
            const size_t before = heapInUse();
            d.open();
            fig->datasetHeap = std::max(fig->datasetHeap, heapInUse() - before);
        }
        // back() is the sample this round has just added; each pair is the form's time, then the
        // bare fetch's.
        std::printf("round %d: reminders %.1f / %.1f ms, possession %.1f / %.1f ms\n", round + 1, list.formMs.back(),
                    list.rawMs.back(), mevcut.formMs.back(), mevcut.rawMs.back());
    }
    list.print("maintenance-reminder list");
    mevcut.print("Bayi Mevcutları");
    DM1Destroy();
    return 0;
}
