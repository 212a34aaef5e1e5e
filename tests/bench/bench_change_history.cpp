// Times the change history of every work order ("İşemri Geçmiş Listesi", key 0) over many
// CLOG_ISEMRI rows: the viewer's open and first screen against a bare libpq fetch of the same
// statement, and the heap the open viewer holds against the raw text of the rows.
// Arguments: rows (default 200000), rounds (default 3). Needs the test database environment
// that tests/bench/run-benches.sh gives it.
#include "tests/support/test_registry.h"
#include "admin/admin_services.h"
#include "admin/change_history/change_history.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "tests/bench/bench_support.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

// Fills the work-order log with generated rows and compares the change history viewer with a bare
// fetch of the same statement. The statement comes from the registered ISEMRI kind, with its third
// line replaced by a condition that is always true, to match the viewer's key 0. Every round runs
// the bare fetch, a dataset on its own and then the viewer, and the medians are printed at the
// end. The log table is emptied before the seeding and again after the last round, so rows it held
// before are lost.
VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    TestDatabase &tdb = TestDatabase::instance();
    PgConnection db;
    db.open(tdb.adminSettings(tdb.firmSchema()));
    SetMainConnection(&db);
    CurrentUser.u_type = QStringLiteral("A");

    QElapsedTimer t;
    t.start();
    db.exec(QStringLiteral("DELETE FROM CLOG_ISEMRI"));
    db.exec(QStringLiteral(
                "INSERT INTO CLOG_ISEMRI (LOG_STATE, LOG_DATE, LOG_USER, IS_EMRI_NO, IS_ENO, ARAC_GIRIS_TRH, TAHMINI_TES_TRH,\n"
                "  KAPANDI, CARI_KOD, PLAKA_NO, SASI_NO, DEPO_YAP)\n"
                "SELECT g % 3, TIMESTAMP '2026-01-01' + g * interval '1 minute', 'servis' || (g % 20),\n"
                "  lpad((g / 3)::text, 10, '0'), lpad((g / 3 % 999999)::text, 6, '0'),\n"
                "  TIMESTAMP '2026-01-01' + g * interval '1 minute', TIMESTAMP '2026-01-02' + g * interval '1 minute',\n"
                "  CASE WHEN g % 3 = 2 THEN 'E' ELSE 'H' END, 'C' || (g % 5000), '34 ABC ' || (g % 1000),\n"
                "  'NMTAU1001KE' || lpad(g::text, 6, '0'), 'H'\n"
                "FROM generate_series(1, :ROWS) g"),
            {{QStringLiteral("ROWS"), rows}});
    db.exec(QStringLiteral("ANALYZE CLOG_ISEMRI"));
    std::printf("setup: %d work-order log rows: %lld ms\n", rows, t.restart());

    const ChangeLogKind *kind = FindChangeLogKind(QStringLiteral("ISEMRI"));
    QStringList lines = kind->masterSql.split(u'\n');
    lines[2] = QStringLiteral("WHERE 1=1");
    const QString sql = lines.join(u'\n');
    std::vector<double> bareMs, formMs, heapRatio;
    for (int round = 0; round < rounds; ++round) {
        // First in the round because its textBytes is the divisor of the heap ratio further down.
        const Bare b = bareFetch(db, sql);
        {
            // The inner block destroys this dataset before the viewer's baseline is read, so its
            // rows are not counted as the viewer's.
            const size_t h0 = heapInUse();
            Dataset plain;
            plain.setSql(sql);
            plain.open();
            std::printf("  the core dataset alone: heap +%.1f MB\n", double(heapInUse() - h0) / 1048576.0);
        }
        const size_t before = heapInUse();
        // The same timer measured the setup; restarting it here leaves the bare fetch and the lone
        // dataset out of the viewer's time.
        t.restart();
        ShowChangeHistory(QStringLiteral("ISEMRI"), 0);
        // ShowChangeHistory hands nothing back here, so the viewer is looked up among the
        // top-level widgets. The visibility test passes over a viewer that an earlier round has
        // closed.
        TFormChLogBr *v = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = qobject_cast<TFormChLogBr *>(w); x && x->isVisible()) v = x;
        if (!v) {
            std::printf("the viewer did not open\n");
            return 1;
        }
        // Splits the growth in two: what opening takes, and what it amounts to once painted. Both
        // are printed relative to the same baseline, so the second figure includes the first.
        const size_t opened = heapInUse();
        QApplication::processEvents();
        v->grab();   // the first screen, painted
        std::printf("  heap after opening +%.1f MB, after the first screen +%.1f MB\n",
                    double(opened - before) / 1048576.0, double(heapInUse() - before) / 1048576.0);
        const qint64 ms = t.elapsed();
        const size_t after = heapInUse();
        // Heap growth per byte of result text: 30 MB of growth over 20 MB of text gives 1.50.
        const double ratio = double(after - before) / double(b.textBytes);
        std::printf("round %d: bare libpq fetch %lld ms (%d rows, %lld bytes of text); viewer open + first screen %lld ms, "
                    "%d rows; heap +%.1f MB = %.2f x the text\n",
                    round + 1, b.ms, b.rows, b.textBytes, ms, v->TableBr->recordCount(),
                    double(after - before) / 1048576.0, ratio);
        bareMs.push_back(double(b.ms));
        formMs.push_back(double(ms));
        heapRatio.push_back(ratio);
        v->close();
        // No event loop is running that would carry out deferred deletions, so those posted by the
        // close are sent by hand. Otherwise a closed viewer waiting for deletion would still hold
        // its memory in the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double bm = median(bareMs), fm = median(formMs);
    std::printf("median: bare %.0f ms, viewer %.0f ms, ratio %.2f (limit 1.5); heap %.2f x the text (limit 2)\n", bm, fm,
                bm > 0 ? fm / bm : 0.0, median(heapRatio));
    db.exec(QStringLiteral("DELETE FROM CLOG_ISEMRI"));
    SetMainConnection(nullptr);
    return 0;
}
