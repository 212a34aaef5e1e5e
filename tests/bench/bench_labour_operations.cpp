// Times the labour-operation list on 60 000 operations: the search for all of them (Enter in
// the empty code field, Yes to the question), from the Enter to the first screen painted,
// against a bare libpq fetch of the same statement, and the heap the list's rows take against
// the size of the raw result text. Runs on the test database of a test run
// (tests/support/test_db.h).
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
#include "workshop/labour_operations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <malloc.h>

// The run seeds FRT over an admin connection and then makes three passes of five rounds each. The
// first pass opens a new list form per round, times its search to the painted screen, and keeps
// the last round's SQL text and parameters. The second sends that SQL through libpq on the data
// module's own connection, and the third opens it in a Dataset with no form, which separates the
// cost of loading rows from that of form and grid. The list pass has to come first, because the
// other two run the statement it leaves behind. Medians and heap ratios are printed before the
// data module is destroyed.
VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int operations = argc > 1 ? atoi(argv[1]) : 60000;
    const int rounds = 5;

    ResetRuntimeState();
    FirmDatabaseName = QStringLiteral("NORVA2026");
    DbUserName = TestDatabase::instance().appUser();
    DbPassword = TestDatabase::instance().appPassword();
    CurrentUser.login = QStringLiteral("bench");
    CurrentUser.frtfct = QStringLiteral("Y");
    CurrentUser.u_type = QStringLiteral("A");
    CurrentUser.org_tip = 3;
    ScriptedUiScope ui;
    ModuleNumber = 1;
    if (DM1Create(TestDatabase::instance().appSettings()) != DmResult::Accepted) {
        std::fprintf(stderr, "data module failed\n");
        // Leaves before the admin connection is opened, so a failed start adds no operations to
        // FRT, and the exit code of 1 tells the caller that nothing was measured.
        return 1;
    }

    PgConnection admin;
    admin.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    // Operations over 40 labour models, names with Turkish letters, every kind.
    admin.exec(QStringLiteral(
                   "INSERT INTO FRT (FRT_KODU, MODEL_KODU, FRT_ADI, FRT_ING_ADI, FRT_GRP_KODU, FRT_ZAMAN, BIRIM_FIYAT_TL, KDV, "
                   "KLEIM_TURU, KBMY) "
                   "SELECT 'BN' || lpad((n / 40)::text, 6, '0'), 'M' || lpad((n % 40)::text, 2, '0'), "
                   "'İŞÇİLİK ÇALIŞMASI ŞASİ ' || n, 'LABOUR OPERATION ' || n, 'G' || (n % 90), (n % 50) / 10.0, "
                   "1450 + n % 300, 20, 'A', (ARRAY['M','K','B','D','Y','I','H'])[1 + n % 7] "
                   "FROM generate_series(1, :N) n ON CONFLICT DO NOTHING"),
               {{QStringLiteral("N"), operations}});
    admin.execScript(QStringLiteral("ANALYZE FRT;"));
    const int total = admin.exec(QStringLiteral("SELECT COUNT(*) FROM FRT")).value(0, 0).toInt();

    std::vector<double> listMs, rawMs, datasetMs;
    size_t heap = 0, rawBytes = 0, datasetHeap = 0;
    int listRows = 0;
    QString statement;
    QVariantMap params;
    for (int round = 0; round < rounds; ++round) {
        // A new form each round keeps rows loaded by an earlier search out of this one. The
        // building, the rights and the sizing all happen before the timer starts, so they are not
        // part of the list's time.
        auto *f = new TFormFRTBr;
        f->setrights(0);
        f->setkeyfield(QStringLiteral("FRT_KODU"));
        f->setsomethings();
        f->setButtonRights();
        f->createform(false, false, false, true, false, false);
        f->resize(1280, 800);
        // Works off the events left by building and resizing the form. Left pending, they would be
        // handled by the processEvents call inside the timed section and be counted as search
        // time.
        QCoreApplication::processEvents();
        // The reply has to be in place before the search starts, because the question comes up
        // while that call is still running and nothing here could answer it then. It is given anew
        // for each round.
        ui->answer(Answer::Yes);
        // Read once the form stands, so the form's own widgets stay out of the difference and what
        // remains is what the search allocates.
        const size_t before = heapInUse();
        QElapsedTimer t;
        t.start();
        // Nothing has been typed into edKod since the form was built, so no code narrows the
        // search.
        f->search(f->edKod);
        // repaint() paints at once, whereas update() would only queue the painting. This puts the
        // drawing of the first screen inside the measured time.
        f->dbgridbr->treeView()->viewport()->repaint();
        QCoreApplication::processEvents();
        listMs.push_back(t.nsecsElapsed() / 1e6);
        // Taken after the time is stored, so reading the heap does not lengthen the round. The
        // largest round is kept: growths of 30 MB and then 32 MB leave 32 MB.
        heap = std::max(heap, heapInUse() - before);
        listRows = f->TableBr->recordCount();
        // The SQL text and the parameters are copied out while the form still exists, since
        // TableBr is reached through it and both later passes need them.
        statement = f->TableBr->sql();
        // Emptied first so that only the names of the current round remain. After the loop the map
        // holds the last round's values.
        params.clear();
        for (const QString &p : f->TableBr->paramNames()) params.insert(p, f->TableBr->param(p));
        f->close();
        // The round owns the form and frees it here, before the next heap reading, so the next
        // round's growth is measured without this form's rows.
        delete f;
    }

    // The same statement through libpq alone: every value fetched as text.
    const QByteArray text = statement.toUtf8();
    pg_conn *raw = DM1().Database1().handle();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        // PQexec returns once the whole result has been received into client memory, so the time
        // covers both the server's work and the transfer. It takes SQL text alone and passes no
        // parameter values.
        PGresult *res = PQexec(raw, text.constData());
        if (PQresultStatus(res) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(raw));
            return 1;
        }
        size_t bytes = 0;
        // Writes to a volatile variable may not be optimised away, so the loop really does touch
        // the first byte of each value. For a NULL, libpq returns an empty string, whose
        // terminating zero can still be read.
        volatile char sink = 0;
        for (int r = 0; r < PQntuples(res); ++r)
            for (int c = 0; c < PQnfields(res); ++c) {
                const char *v = PQgetvalue(res, r, c);
                // Only the text itself is counted, without terminators or libpq's own bookkeeping.
                // A row holding an eight-character ASCII code and a NULL adds 8 + 0 bytes.
                bytes += size_t(PQgetlength(res, r, c));
                sink = sink ^ v[0];
            }
        // Stored before PQclear, so freeing the result is not part of the fetch time.
        rawMs.push_back(t.nsecsElapsed() / 1e6);
        rawBytes = bytes;
        PQclear(res);
    }

    for (int round = 0; round < rounds; ++round) {
        // Lives for one round only. Its rows are released at the end of the loop body, so each
        // open starts with an empty dataset.
        Dataset d;
        d.setSql(statement);
        for (auto it = params.cbegin(); it != params.cend(); ++it) d.setParam(it.key(), it.value());
        // Read after the SQL and the parameters are set, so the growth comes from the open alone.
        const size_t before = heapInUse();
        QElapsedTimer t;
        t.start();
        d.open();
        datasetMs.push_back(t.nsecsElapsed() / 1e6);
        datasetHeap = std::max(datasetHeap, heapInUse() - before);
    }

    std::printf("operations in FRT: %d, rows listed: %d\n", total, listRows);
    std::printf("list, Enter to first screen: median %.1f ms over %d rounds\n", median(listMs), rounds);
    std::printf("bare libpq fetch of the same statement: median %.1f ms\n", median(rawMs));
    std::printf("ratio: %.2f (target at most 1.5)\n", median(listMs) / median(rawMs));
    std::printf("raw result text: %.2f MB; heap taken by the list's rows: %.2f MB; ratio %.2f (target at most 2)\n",
                rawBytes / 1048576.0, heap / 1048576.0, double(heap) / double(rawBytes));
    std::printf("of which the dataset's open alone: median %.1f ms (%.2f x the bare fetch), heap %.2f MB (%.2f x the text)\n",
                median(datasetMs), median(datasetMs) / median(rawMs), datasetHeap / 1048576.0,
                double(datasetHeap) / double(rawBytes));
    DM1Destroy();
    return 0;
}
