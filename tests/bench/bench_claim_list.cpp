// Times the warranty claim list over 100 000 claims of one dealer: from the filter to the first
// screen painted, against a bare libpq fetch of the same statement with the same values, and
// the heap the list's rows take against the size of the raw result text; then the claim
// editor's open time on one of them. Runs on the test database of a test run
// (tests/support/test_db.h).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "claims/claim_editor.h"
#include "claims/claim_list.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/bench/bench_support.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <malloc.h>

// Seeds claims for one dealer, then runs four loops one after another: the list form, the same
// statement through libpq, a dataset without a form, and the claim editor. The list loop has to
// come first, because it leaves behind the statement and parameter values that the next two loops
// replay. Medians over the rounds are printed at the end, with the list's time and heap set
// against the libpq figures. The runtime state is filled in before the data module is created, and
// the module is destroyed only after its connection is no longer used.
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
    CurrentUser.u_type = QStringLiteral("A");
    CurrentUser.org_tip = 3;
    CurrentUser.claim_grp = QStringLiteral("*");
    ScriptedUiScope ui;
    ModuleNumber = 1;
    if (DM1Create(TestDatabase::instance().appSettings()) != DmResult::Accepted) {
        // The libpq loop borrows the data module's connection, so a module that was not accepted
        // ends the run.
        std::fprintf(stderr, "data module failed\n");
        return 1;
    }

    PgConnection admin;
    admin.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    admin.execScript(QStringLiteral(
        "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP) VALUES ('BENCHC0001', 'BENCH GARANTİ', 'BENCH', 'İZMİR', 1) "
        "ON CONFLICT DO NOTHING;"));
    admin.exec(QStringLiteral(
                   "INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_MOTOR, CL_PLAKA, CL_ARACTIP, CL_GARTIP, "
                   "CL_MER_ONAY, CL_DURUM, CL_STATU, CL_GONTRH, CL_GELTRH, CL_BASTRH, CL_ARIZATRH, CL_ARIZAKM, CL_TAMIRTRH, CL_KM, "
                   "CL_DONUSTRH, CL_TTT, CL_KTT, CL_ACIKLA, CL_SIKAYET1, CL_TESHIS1, CL_TAMIR1, CL_AKOD, CL_BKOD) "
                   "SELECT 'BENCHC0001', 3000000000 + n, 'IE' || n, 'NMTBENCHCL' || lpad(n::text, 7, '0'), 'MB' || n, "
                   "'35 CL ' || (n % 10000), CASE WHEN n % 4 = 0 THEN 'TOUR13' ELSE 'CITY15' END, "
                   "(ARRAY['W','E','P','S','D','U'])[1 + n % 6], CASE WHEN n % 3 = 0 THEN 'O' ELSE 'T' END, "
                   "(ARRAY[NULL,'B','O','R','D','E'])[1 + n % 6], (ARRAY[0, 4, 11, 12, 95])[1 + n % 5], "
                   "TIMESTAMP '2024-01-01' + (n % 700) * INTERVAL '1 day', TIMESTAMP '2024-01-01' + (n % 700) * INTERVAL '1 day', "
                   "TIMESTAMP '2023-12-28' + (n % 700) * INTERVAL '1 day', TIMESTAMP '2023-12-27' + (n % 700) * INTERVAL '1 day', "
                   "n % 150000, TIMESTAMP '2023-12-29' + (n % 700) * INTERVAL '1 day', n % 150000 + 10, "
                   "CASE WHEN n % 2 = 0 THEN TIMESTAMP '2024-01-05' + (n % 700) * INTERVAL '1 day' END, "
                   "(n % 5000) * 1.5, (n % 4000) * 1.25, 'Talep ' || n, 'Şikayet ' || n, 'Teşhis', 'Tamir', '01', '02' "
                   "FROM generate_series(1, :N) n ON CONFLICT DO NOTHING"),
               {{QStringLiteral("N"), claims}});
    admin.exec(QStringLiteral("INSERT INTO CLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_FIYAT, "
                              "CI_MIKTAR, CI_SURE, CI_TUTAR, CI_TORAN, CI_TTUTAR, CI_KORAN, CI_BODE, CI_DRMKOD, CI_ODEKOD) "
                              "SELECT 'BENCHC0001', 3000000000 + n, 1, k, 1, CASE k WHEN 1 THEN 'OP100' ELSE 'P-100245' END, 'Kalem', "
                              "100, 1, CASE k WHEN 1 THEN 1.5 END, 100, 100, 100, 100, 1, 1, '10' "
                              "FROM generate_series(1, 200) n CROSS JOIN (VALUES (1), (2)) AS t (k) ON CONFLICT DO NOTHING"));
    admin.execScript(QStringLiteral("ANALYZE CLAIMM; ANALYZE CLAIMI; ANALYZE CLAIMONAY; ANALYZE MODEL; ANALYZE SERVISLR;"));
    const int total = admin.exec(QStringLiteral("SELECT COUNT(*) FROM CLAIMM")).value(0, 0).toInt();

    // The list: every decision, state and kind of the bench dealer's automotive and bus claims.
    std::vector<double> listMs, rawMs;
    size_t heap = 0, rawBytes = 0;
    int listRows = 0;
    QString statement;
    QVariantMap params;
    for (int round = 0; round < rounds; ++round) {
        // Creating and configuring the form, up to the chosen filter values, stays outside the
        // timing; the clock covers only the query and the first paint.
        auto *f = new TFormClaimPalxBr;
        f->setrights(0);
        f->setkeyfield(QStringLiteral("CL_CLAIMNO"));
        f->setsomethings();
        f->createform(false, false, false, false, false, true);
        f->resize(1280, 800);
        // Handles the events left over from creation now, so that they fall neither into the
        // measured time nor into the heap growth.
        QCoreApplication::processEvents();
        f->edServis->setText(QStringLiteral("BENCHC0001"));
        // The seeded claims cycle through several kinds, decisions and states, so a box left on a
        // single value could list only part of them and make the comparison cover fewer rows.
        for (QComboBox *c : {f->cbBayiDurum, f->cbSapDurum, f->cbTalepTipi, f->cbEkstre, f->cbUzatGr})
            c->setCurrentText(QStringLiteral("Tümü"));
        // Looked up by the item's data, not its position; 1 is the ORG_TIP the bench dealer was
        // seeded with.
        f->cbOrg->setCurrentIndex(f->cbOrg->findData(1));
        const size_t before = heapInUse();
        QElapsedTimer t;
        t.start();
        f->filter();
        // Painted at once, so that the time really includes the first screen and does not stop at
        // the loaded rows.
        f->dbgridbr->treeView()->viewport()->repaint();
        QCoreApplication::processEvents();
        listMs.push_back(t.nsecsElapsed() / 1e6);
        // The largest growth of all rounds is kept, so the printed ratio shows the worst case,
        // while the times are reduced to a median.
        heap = std::max(heap, heapInUse() - before);
        listRows = f->TableBr->recordCount();
        statement = f->TableBr->sql();
        // Emptied each round so that it holds just the parameters belonging to the statement saved
        // above. Both are read while the form still exists, as it is deleted a few lines later.
        params.clear();
        for (const QString &p : f->TableBr->paramNames()) params.insert(p, f->TableBr->param(p));
        f->close();
        delete f;
    }

    // The same statement and values through libpq alone: every value fetched as text.
    const ParsedStatement parsed = parseStatement(statement);
    QList<QByteArray> values;
    for (const QString &n : parsed.names) values << params.value(n.toUpper()).toString().toUtf8();
    std::vector<const char *> ptrs;
    for (const QByteArray &v : values) ptrs.push_back(v.constData());
    const QByteArray text = parsed.text.toUtf8();
    pg_conn *raw = DM1().Database1().handle();
    for (int round = 0; round < rounds; ++round) {
        // Covers executing the statement as well as reading every value, since the list has to do
        // both.
        QElapsedTimer t;
        t.start();
        // No parameter types are given, so the server infers them from the statement; the final 0
        // asks for the results as text. The pointers refer to the byte arrays in values, which
        // must stay unchanged until the last round.
        PGresult *res = PQexecParams(raw, text.constData(), int(ptrs.size()), nullptr, ptrs.data(), nullptr, nullptr, 0);
        if (PQresultStatus(res) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(raw));
            return 1;
        }
        size_t bytes = 0;
        // volatile keeps the compiler from dropping the reads below, whose result is not used
        // otherwise.
        volatile char sink = 0;
        for (int r = 0; r < PQntuples(res); ++r)
            for (int c = 0; c < PQnfields(res); ++c) {
                const char *v = PQgetvalue(res, r, c);
                // Counts bytes, not characters: 'Teşhis' has six letters but takes 7 bytes in
                // UTF-8. A NULL field adds 0.
                bytes += size_t(PQgetlength(res, r, c));
                // Reading the first byte is valid for empty and NULL fields too, because libpq
                // returns a terminated empty string for them.
                sink = sink ^ v[0];
            }
        // The sample is taken before PQclear, so releasing the result is not part of the time.
        rawMs.push_back(t.nsecsElapsed() / 1e6);
        rawBytes = bytes;
        PQclear(res);
    }

    // The dataset alone, without form and grid: what the list's share is made of.
    std::vector<double> datasetMs;
    size_t datasetHeap = 0;
    for (int round = 0; round < rounds; ++round) {
        Dataset d;
        d.setSql(statement);
        // The values captured from the list are set before open(), so the dataset selects the same
        // rows as the form did.
        for (auto it = params.cbegin(); it != params.cend(); ++it) d.setParam(it.key(), it.value());
        // Statement and parameters are already in place, so the growth comes from open() alone.
        // The dataset ends with the round and gives its rows back before the next baseline.
        const size_t before = heapInUse();
        QElapsedTimer t;
        t.start();
        d.open();
        datasetMs.push_back(t.nsecsElapsed() / 1e6);
        datasetHeap = std::max(datasetHeap, heapInUse() - before);
    }

    // The editor on one claim with two lines: creation, load and first paint.
    std::vector<double> editorMs;
    for (int round = 0; round < rounds; ++round) {
        TBayiRec rec;
        rec.BayiKod = QStringLiteral("BENCHC0001");
        // Claim 3000000012, the seeded row with n = 12. Lines were inserted only for n from 1 to
        // 200, one of each of two kinds, so the offset must stay in that range for the editor to
        // load two lines.
        rec.KayitNo = 3000000000.0 + 12;
        QElapsedTimer t;
        t.start();
        auto *e = new TFormClaim2(rec);
        e->show();
        e->repaint();
        QCoreApplication::processEvents();
        editorMs.push_back(t.nsecsElapsed() / 1e6);
        // Leaving the editor comes after the sample and is not timed. Changes are cancelled first,
        // so that tryClose() has no pending edit to deal with.
        e->cancelChanges();
        e->tryClose();
        delete e;
    }

    std::printf("claims in CLAIMM: %d, rows listed: %d\n", total, listRows);
    std::printf("list, filter to first screen: median %.1f ms over %d rounds\n", median(listMs), rounds);
    std::printf("bare libpq fetch of the same statement: median %.1f ms\n", median(rawMs));
    std::printf("ratio: %.2f (target at most 1.5)\n", median(listMs) / median(rawMs));
    std::printf("raw result text: %.2f MB; heap taken by the list's rows: %.2f MB; ratio %.2f (target at most 2)\n",
                rawBytes / 1048576.0, heap / 1048576.0, double(heap) / double(rawBytes));
    std::printf("of which the dataset's open alone: median %.1f ms (%.2f x the bare fetch), heap %.2f MB (%.2f x the text)\n",
                median(datasetMs), median(datasetMs) / median(rawMs), datasetHeap / 1048576.0,
                double(datasetHeap) / double(rawBytes));
    std::printf("claim editor, open to first paint: median %.1f ms over %d rounds\n", median(editorMs), rounds);
    DM1Destroy();
    return 0;
}
