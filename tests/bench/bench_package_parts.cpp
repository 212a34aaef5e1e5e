// Times the part search of the package editor over all of 150 000 stock cards, to its first
// screen, against a bare libpq fetch of the same statement, with the memory the opened rows
// take against the size of their text; and a code-prefix search. Runs against the test
// database of the environment (see tests/support/test_db.h); the first argument changes the
// number of rows.
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "workshop/packages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <libpq-fe.h>
#include <malloc.h>
#include <unistd.h>

namespace {

long heapKb() { return long(mallinfo2().uordblks / 1024); }

} // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 150000;
    PgConnection db;
    db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    SetMainConnection(&db);
    CurrentUser.diger22 = QStringLiteral("Y");
    CurrentUser.org_tip = 3;
    db.exec(QStringLiteral("DELETE FROM STOK"));
    db.exec(QStringLiteral("INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, BIRIMI, SAT_FYT_TL1, SAT_FYT_TL2)"
                           " SELECT g, 'PK' || lpad(g::text, 8, '0'), 'PAKET PARÇASI ' || g, 'ADET', g * 1.25, g * 1.5"
                           " FROM generate_series(1, :N) g"),
            {{QStringLiteral("N"), n}});
    db.execScript(QStringLiteral("ANALYZE STOK;"));

    ScriptedUiScope ui;
    TFormIPaketYaz form(QStringLiteral("B"), 1001);   // a demo package: no counter needed
    form.show();
    const QString sql = form.QStokAra->sql();
    const auto run = [&](const char *what, const QString &text) {
        const QByteArray pattern = text.toUtf8() + '%';
        bareFetch(db, sql, {pattern});   // warm the server's cache
        const Bare bare = bareFetch(db, sql, {pattern});
        form.QStokAra->close();
        const long before = heapKb();
        QElapsedTimer t;
        t.start();
        if (text.isEmpty()) ui->answer(Answer::Yes);
        form.searchParts(text);
        firstScreen(form.gridStokAra->sourceModel());
        const qint64 ms = t.elapsed();
        const long kb = heapKb() - before;
        std::printf("%-32s rows %7d  bare libpq %5lld ms  search %5lld ms  ratio %.2f  memory %6ld kB / text %6lld kB = %.2f\n",
                    what, bare.rows, qlonglong(bare.ms), qlonglong(ms), bare.ms ? double(ms) / double(bare.ms) : 0.0, kb,
                    qlonglong(bare.textBytes / 1024), bare.textBytes ? double(kb) * 1024 / double(bare.textBytes) : 0.0);
    };
    run("part search, all parts", QString());
    run("part search, prefix 'PK0001'", QStringLiteral("PK0001"));
    std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
    form.cancelAll();
    SetMainConnection(nullptr);
    return 0;
}
