// Times the dealer staff list over 50 000 staff of 500 dealers: the list created and opened on
// "Tümü", grouped by dealer, up to its first screen painted, against a bare libpq fetch of the same
// statement, and the heap the list's rows take against the size of the raw result text.
// Runs on the test database of a test run (tests/support/test_db.h).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "admin/dealer_staff.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/bench/bench_support.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <malloc.h>

// Builds a staff list fixture, then measures one statement three ways: through the whole form,
// through libpq alone and through a plain dataset. The admin connection writes and removes the
// fixture, while db is the main connection during the form rounds and lends its raw handle to the
// libpq rounds. The form rounds must come first, because the SQL text and parameters used by the
// other two stages are copied from the form's table. Argument 1 is the staff per dealer, so the
// default gives 500 x 100 = 50 000 rows. Times are reported as medians and heap as the largest
// round.
VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int dealers = 500, perDealer = argc > 1 ? atoi(argv[1]) : 100;
    const int rounds = 5;

    ResetRuntimeState();
    CurrentUser.login = QStringLiteral("bench");
    CurrentUser.personel = QStringLiteral("Y");
    CurrentUser.u_type = QStringLiteral("A");
    CurrentUser.org_tip = 3;
    ScriptedUiScope ui;
    const TestDatabase &t = TestDatabase::instance();
    PgConnection db, admin;
    db.open(t.appSettings(t.firmSchema()));
    admin.open(t.adminSettings(t.firmSchema()));
    SetMainConnection(&db);
    admin.exec(QStringLiteral("INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP) "
                              "SELECT 'BN' || lpad(d::text, 8, '0'), 'BENCH BAYİ ' || d, 'BENCH ' || d, 'İZMİR', 1 + d % 3 "
                              "FROM generate_series(1, :D) d ON CONFLICT DO NOTHING"),
               {{QStringLiteral("D"), dealers}});
    admin.exec(QStringLiteral(
                   "INSERT INTO ISCIUSTA (SERVIS_KOD, ISCI_KOD, ISCI_ADI, ORG_TIP, GRUBU, BOLUMU, LISTE_SIRA, GOREV1, GOREV2, "
                   "IS_BAS_TRH, AYRILIS_TRH, MESLEK_BAS_TRH, DTAR, EMAIL, TEL2, MEZUNIYET, SERTIFIKA, ALDIGI_EGITIM, PASAPORT_NO) "
                   "SELECT 'BN' || lpad(d::text, 8, '0'), lpad(n::text, 4, '0'), 'Personel ' || d || '-' || n, 1 + n % 3, "
                   "(ARRAY['G','A','S'])[1 + n % 3], (ARRAY['G','S','M'])[1 + n % 3], n % 10, (1 + n % 3)::text, "
                   "(1 + (n + 1) % 3)::text, DATE '2010-01-01' + n, CASE WHEN n % 7 = 0 THEN DATE '2023-01-01' END, "
                   "DATE '2005-01-01' + n * 3, DATE '1980-01-01' + n * 40, 'p' || d || '.' || n || '@bayi.example', "
                   "'0532 ' || lpad((d * 1000 + n)::text, 7, '0'), 'LISE', n % 2, 'Servis Danışmanlığı', "
                   "CASE WHEN n % 4 = 0 THEN 'U' || d || n END "
                   "FROM generate_series(1, :D) d, generate_series(1, :N) n ON CONFLICT DO NOTHING"),
               {{QStringLiteral("D"), dealers}, {QStringLiteral("N"), perDealer}});
    admin.execScript(QStringLiteral("ANALYZE ISCIUSTA; ANALYZE SERVISLR;"));
    const int total = admin.exec(QStringLiteral("SELECT COUNT(*) FROM ISCIUSTA")).value(0, 0).toInt();

    std::vector<double> listMs, rawMs;
    size_t heap = 0, rawBytes = 0;
    int listRows = 0, handed = 0;
    QString statement;
    QVariantMap params;
    for (int round = 0; round < rounds; ++round) {
        // From the form's creation: opened on "Tümü" (every staff row), shown, first screen painted.
        const size_t before = heapInUse();
        // The heap baseline is read before the clock starts, so taking it costs the list no time.
        QElapsedTimer timer;
        timer.start();
        // Construction is inside the timed part, and the form's own widgets count towards the heap
        // growth along with the rows. The dataset rounds further down separate the two.
        auto *f = new TFormPersonBr(false);
        f->resize(1280, 800);
        f->setWorkingState(0);
        f->show();
        // repaint() paints at once, whereas update() would only queue a paint event, so the cost
        // of drawing the first screen is sure to fall before the clock is read.
        f->grid()->treeView()->viewport()->repaint();
        // Runs the events that show() and the layout have queued, so work put off to the event
        // loop is still counted as part of the opening.
        QCoreApplication::processEvents();
        // Nanoseconds divided by 1e6 keep the fraction of a millisecond: 12 345 678 ns becomes
        // 12.35 ms when printed with two decimals.
        listMs.push_back(timer.nsecsElapsed() / 1e6);
        // Read while the form is still alive and after the time is stored, so the growth covers
        // everything the open list holds. The largest round is kept, not the median.
        heap = std::max(heap, heapInUse() - before);
        listRows = f->table().recordCount();
        // recordCount() is what the table holds and fetchedRowCount() what the grid model has
        // handed to the tree. Both are printed, so a change in how many rows the grouped tree
        // takes up front shows in the output.
        handed = f->grid()->gridModel()->fetchedRowCount();
        // The text and the parameters have to be copied out here, because the table goes away with
        // the form at the end of the round. Later stages use the copy from the last round.
        statement = f->table().sql();
        params.clear();
        // The libpq stage looks each value up with toUpper() in this map, whose keys are
        // case-sensitive, so the names stored here must be in upper case to be found.
        for (const QString &p : f->table().paramNames())
            params.insert(p, f->table().param(p));
        f->close();
        // The form has no parent and is freed by hand, before the next round takes its heap
        // baseline. A form left alive would pile up memory from round to round.
        delete f;
    }

    const ParsedStatement parsed = parseStatement(statement);
    QList<QByteArray> values;
    for (const QString &n : parsed.names)
        values << params.value(n.toUpper()).toString().toUtf8();
    std::vector<const char *> ptrs;
    for (const QByteArray &v : values)
        ptrs.push_back(v.constData());
    const QByteArray text = parsed.text.toUtf8();
    pg_conn *raw = db.handle();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // No parameter types are given, so the server infers them from the statement. Null lengths
        // and formats mean zero-terminated text, and the final 0 asks for text results. The call
        // returns only when the whole result has arrived, so the full transfer is timed.
        PGresult *res = PQexecParams(raw, text.constData(), int(ptrs.size()), nullptr, ptrs.data(), nullptr, nullptr, 0);
        // A query that returns no rows still reports PGRES_TUPLES_OK. Any other status leaves no
        // baseline for the ratio, so the run ends with exit code 1.
        if (PQresultStatus(res) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(raw));
            return 1;
        }
        size_t bytes = 0;
        // Being volatile, sink forces the read of each value's first byte to happen. Without it
        // the compiler could drop the reads from the loop.
        volatile char sink = 0;
        for (int r = 0; r < PQntuples(res); ++r)
            for (int c = 0; c < PQnfields(res); ++c) {
                // For an SQL NULL libpq returns an empty string rather than a null pointer, so
                // v[0] is readable for each field, and the length adds 0 to the byte count.
                const char *v = PQgetvalue(res, r, c);
                bytes += size_t(PQgetlength(res, r, c));
                sink = sink ^ v[0];
            }
        // The clock is read before PQclear(), so freeing the result is not charged to the bare
        // fetch.
        rawMs.push_back(timer.nsecsElapsed() / 1e6);
        // Each round overwrites the figure. It counts value bytes only, without libpq's own
        // bookkeeping, and is the divisor of both heap ratios.
        rawBytes = bytes;
        PQclear(res);
    }

    // The same statement in a plain dataset: the part of the heap the rows themselves take.
    size_t datasetHeap = 0;
    std::vector<double> datasetMs;
    for (int round = 0; round < rounds; ++round) {
        // A new dataset for each round, destroyed at the end of the loop body, so no rows of an
        // earlier round are held when the next baseline is taken.
        Dataset d;
        d.setSql(statement);
        for (auto it = params.cbegin(); it != params.cend(); ++it) d.setParam(it.key(), it.value());
        // Taken after the statement and parameters are set, which leaves their memory out of the
        // growth measured around open().
        const size_t before = heapInUse();
        QElapsedTimer timer;
        timer.start();
        d.open();
        datasetMs.push_back(timer.nsecsElapsed() / 1e6);
        // Must be read while d is still in scope, since the rows have to be held at this moment to
        // be counted.
        datasetHeap = std::max(datasetHeap, heapInUse() - before);
    }

    std::printf("staff in ISCIUSTA: %d, rows listed: %d, grouped by dealer, rows handed to the tree: %d\n", total,
                listRows, handed);
    std::printf("list, open to first screen: median %.1f ms over %d rounds\n", median(listMs), rounds);
    std::printf("bare libpq fetch of the same statement: median %.1f ms\n", median(rawMs));
    std::printf("ratio: %.2f (target at most 1.5)\n", median(listMs) / median(rawMs));
    std::printf("raw result text: %.2f MB; heap taken by the list's rows: %.2f MB; ratio %.2f (target at most 2)\n",
                rawBytes / 1048576.0, heap / 1048576.0, double(heap) / double(rawBytes));
    std::printf("of which the dataset's open alone: heap %.2f MB (%.2f x the text), median %.1f ms\n",
                datasetHeap / 1048576.0, double(datasetHeap) / double(rawBytes), median(datasetMs));
    admin.exec(QStringLiteral("DELETE FROM ISCIUSTA WHERE SERVIS_KOD LIKE 'BN%'"));
    admin.exec(QStringLiteral("DELETE FROM SERVISLR WHERE SER_KOD LIKE 'BN%'"));
    SetMainConnection(nullptr);
    return 0;
}
