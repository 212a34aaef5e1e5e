// Times the manufacturer claim list over 100 000 claims of one dealer: from the filter to the
// first screen painted, against a bare libpq fetch of the same statement with the same
// values, and the heap the list's rows take against the size of the raw result text. Runs on
// the test database of a test run (tests/support/test_db.h).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "claims/manufacturer_claim_list.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeView>
#include <cstdio>

// One dealer, BENCHM0001, receives all the seeded claims, numbered from 3100000001 upwards, with
// states, types and dates spread by remainders of the row number. Each round then builds a list
// form, filters it by that dealer and records time, heap growth, SQL text and parameters. The last
// round's statement is parsed for its parameter names, and the values are laid out in that order
// for the bare fetches, so both sides ask for the same rows. The list rounds must therefore run
// before the bare ones, and the data module must stay alive through both because the bare fetch
// uses its connection.
VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int claims = argc > 1 ? atoi(argv[1]) : 100000;
    const int rounds = 5;

    ResetRuntimeState();
    FirmDatabaseName = QStringLiteral("NORVA2026");
    DbUserName = TestDatabase::instance().appUser();
    DbPassword = TestDatabase::instance().appPassword();
    CurrentUser.login = QStringLiteral("bench");
    CurrentUser.claim = QStringLiteral("Y");
    CurrentUser.org_tip = 0;
    ScriptedUiScope ui;
    ModuleNumber = 1;
    if (DM1Create(TestDatabase::instance().appSettings()) != DmResult::Accepted) {
        std::fprintf(stderr, "data module failed\n");
        // Ends the run before the bench dealer and the claims are inserted, with a non-zero code
        // so that the caller can tell it from a finished measurement.
        return 1;
    }

    PgConnection admin;
    admin.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    admin.execScript(QStringLiteral(
        "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP) VALUES ('BENCHM0001', 'BENCH ÜRETİCİ', 'BENCH', 'İZMİR', 1) "
        "ON CONFLICT DO NOTHING;"));
    admin.exec(QStringLiteral(
                   "INSERT INTO CCLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_PLAKA, CL_ARACTIP, CL_GARTIP, CL_MER_ONAY, "
                   "CL_DURUM, CL_STATU, CL_TAMIRTRH, CL_TESLIMTRH, CL_ARIZATRH, CL_KM, CL_OPERKOD, CL_EXNO, CL_CL_ALICI, "
                   "CL_CL_EXNO, CL_CL_SEQNO, CL_CL_STATU, CL_CL_DATE_SEND, CL_CL_JUD_CODE, CL_AKOD, CL_BKOD, CL_CKOD) "
                   "SELECT 'BENCHM0001', 3100000000 + n, 'IE' || n, 'NMTBENCHMC' || lpad(n::text, 7, '0'), '35 MC ' || (n % 10000), "
                   "CASE WHEN n % 4 = 0 THEN 'TOUR13' ELSE 'CITY15' END, (ARRAY['W','E','P','S'])[1 + n % 4], "
                   "CASE WHEN n % 3 = 0 THEN 'O' ELSE 'T' END, (ARRAY['B','O','E'])[1 + n % 3], (ARRAY[0, 4, 11])[1 + n % 3], "
                   "TIMESTAMP '2024-01-01' + (n % 700) * INTERVAL '1 day', TIMESTAMP '2023-01-01' + (n % 300) * INTERVAL '1 day', "
                   "TIMESTAMP '2023-12-28' + (n % 700) * INTERVAL '1 day', n % 150000, 'OP' || (n % 90), NULL, 1 + n % 2, NULL, "
                   "CASE WHEN n % 5 = 0 THEN 'A' || lpad((n % 999)::text, 3, '0') END, n % 3, "
                   "CASE WHEN n % 5 = 0 THEN TIMESTAMP '2024-06-01' END, CASE WHEN n % 7 = 0 THEN 'J01' END, '01', '02', '01' "
                   "FROM generate_series(1, :N) n ON CONFLICT DO NOTHING"),
               {{QStringLiteral("N"), claims}});
    admin.execScript(QStringLiteral("ANALYZE CCLAIMM; ANALYZE CCLAIMI; ANALYZE CLAIMM; ANALYZE CLAIMI; ANALYZE MODEL;"));
    const int total = admin.exec(QStringLiteral("SELECT COUNT(*) FROM CCLAIMM")).value(0, 0).toInt();

    std::vector<double> listMs, rawMs;
    size_t heap = 0;
    qint64 rawBytes = 0;
    int listRows = 0;
    QString statement;
    QVariantMap params;
    for (int round = 0; round < rounds; ++round) {
        // Built anew for each round and outside the timing, so the figures describe the filter on
        // a form that has not yet been filtered by this run.
        auto *f = new TFormClaimClaimBr;
        f->setrights(0, QStringLiteral("Y"));
        f->setkeyfield(QStringLiteral("CL_CLAIMNO"));
        f->setsomethings();
        f->createform(false, false, false, true, false, true);
        f->resize(1320, 800);
        // Clears the events of the form's construction and resize now, so that the processEvents
        // call in the timed part handles only what the filter and the painting bring.
        QCoreApplication::processEvents();
        // Set before the heap reading and the timer, so that only the filter itself is measured.
        // The code is the one all seeded claims carry, which lets the filter reach every one of
        // them.
        f->edServis->setText(QStringLiteral("BENCHM0001"));
        const size_t before = heapInUse();
        QElapsedTimer t;
        t.start();
        f->filter();
        // Forces the visible rows to be drawn immediately; without it the time could stop with the
        // painting still queued.
        f->dbgridbr->treeView()->viewport()->repaint();
        QCoreApplication::processEvents();
        // Nanoseconds divided by 1e6 give milliseconds with a fraction: 182 500 000 ns is stored
        // as 182.5.
        listMs.push_back(t.nsecsElapsed() / 1e6);
        // Measured while the form still holds its rows; after the delete below they would no
        // longer show. The highest growth of the rounds is the one reported.
        heap = std::max(heap, heapInUse() - before);
        listRows = f->TableBr->recordCount();
        // The statement is taken from the list itself rather than written out a second time, so
        // the bare fetch follows whatever SQL the filter has set.
        statement = f->TableBr->sql();
        // Without the clear, a name bound in an earlier round could stay in the map beside the
        // current ones.
        params.clear();
        for (const QString &p : f->TableBr->paramNames()) params.insert(p, f->TableBr->param(p));
        f->close();
        // Frees the form before the next round takes its heap reading, so two loaded lists are
        // never held by this loop at once.
        delete f;
    }

    const ParsedStatement parsed = parseStatement(statement);
    QList<QByteArray> values;
    for (const QString &n : parsed.names) values << params.value(n.toUpper()).toString().toUtf8();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        // The values go by position: entry i belongs to entry i of parsed.names, found in params
        // under its upper-case name and sent as UTF-8 text. A name absent from the map would be
        // sent as empty text.
        const Bare b = bareFetch(DM1().Database1(), statement, values);
        rawMs.push_back(t.nsecsElapsed() / 1e6);
        // Overwritten each round, so the last fetch supplies the text size that the heap is
        // divided by.
        rawBytes = b.textBytes;
    }

    std::printf("claims in CCLAIMM: %d, rows listed: %d\n", total, listRows);
    std::printf("list, filter to first screen: median %.1f ms over %d rounds\n", median(listMs), rounds);
    std::printf("bare libpq fetch of the same statement: median %.1f ms\n", median(rawMs));
    std::printf("ratio: %.2f (target at most 1.5)\n", median(listMs) / median(rawMs));
    std::printf("raw result text: %.2f MB; heap taken by the list's rows: %.2f MB; ratio %.2f (target at most 2)\n",
                rawBytes / 1048576.0, heap / 1048576.0, double(heap) / double(rawBytes));
    DM1Destroy();
    return 0;
}
