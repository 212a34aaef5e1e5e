// Times the parts lists over 100 000 parts and 100 000 price-history rows against a bare
// libpq fetch of the same rows: the all-parts list and a code-prefix search of the stock list
// to its first screen, and the price history; with the memory the opened rows take against
// the size of their text. Runs against the test database of the environment (see
// tests/support/test_db.h; tests/bench/run-benches.sh gives it); the first argument changes the
// number of rows, the second the rounds. Each round fetches bare and then through the list, so
// the two figures of a round are of the same moment; the best round of each is reported.
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/dataset_model.h"
#include "core/runtime/runtime_state.h"
#include "parts/stock_list.h"
#include "tests/bench/bench_support.h"
#include "tests/support/test_db.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <malloc.h>
#include <unistd.h>

namespace {

// Heap in use, in kB: what the opened rows hold, freed memory not counted.
long rssKb()
{
    return long(mallinfo2().uordblks / 1024);
}

// Time to the first screen of a model: the rows are fetched, the first 40 rows' cells shown.
qint64 firstScreen(const DatasetModel &m)
{
    qint64 chars = 0;
    for (int r = 0; r < qMin(40, m.rowCount()); ++r)
        for (int col = 0; col < m.columnCount(); ++col) chars += m.index(r, col).data().toString().size();
    return chars;
}

void report(const char *what, const Bare &bare, qint64 ms, long kb)
{
    std::fflush(stdout);
    std::printf("%-34s rows %7d  bare libpq %5lld ms  list %5lld ms  ratio %.2f  memory %6ld kB / text %6lld kB = %.2f\n",
                what, bare.rows, qlonglong(bare.ms), qlonglong(ms), bare.ms ? double(ms) / double(bare.ms) : 0.0, kb,
                qlonglong(bare.textBytes / 1024), bare.textBytes ? double(kb) * 1024 / double(bare.textBytes) : 0.0);
}

}   // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    PgConnection db;
    db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    SetMainConnection(&db);
    CurrentUser.org_tip = 3;
    CurrentUser.stok = QStringLiteral("Y");

    db.exec(QStringLiteral(
                "INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, STOK_ADI_ING, ORG_KOD, GRUP_NO, MODEL_NO, PAY, FYT_TRH,"
                " SAT_FYT_DOVIZ2, FYT_KUR2, RABAT, KDV, ESKI_PART_NO, SAT_FYT_DOVIZ, FYT_KUR, SAT_FYT_TL, BARKOD)"
                " SELECT 1000000 + g, 'BN' || lpad(g::text, 8, '0'), 'BENCH PARÇA ' || g, 'BENCH PART ' || g, 1 + g % 3,"
                " 'FREN', 'CITYBUS', 'P', DATE '2026-01-01' + g % 300, g * 0.37, 'EUR', 'R' || (1 + g % 3), 20,"
                " 'OLD' || g, g * 0.33, 'EUR', g * 12.5, '869' || g FROM generate_series(1, :N) g"),
            {{QStringLiteral("N"), n}});
    db.exec(QStringLiteral("INSERT INTO STOKFYTLIST (STOK_KOD_NO, ORG_TIP, MODEL_NO, FYT_ORG, FIYAT, DOVIZ, TARIH, UPD_DATE,"
                           " OKU_TARIH, RABAT, QTY) SELECT 'BN' || lpad(g::text, 8, '0'), 1 + g % 2, 'CITYBUS', 'NORVA-OB',"
                           " g * 0.5, 'EUR', DATE '2025-01-01' + g % 600, DATE '2025-01-01' + g % 600,"
                           " DATE '2025-01-02' + g % 600, 'R1', 1 FROM generate_series(1, :N) g"),
            {{QStringLiteral("N"), n}});
    db.execScript(QStringLiteral("ANALYZE STOK; ANALYZE STOKFYTLIST;"));

    TFormStokBr form;
    form.show();
    const QString listSql = form.QStok->sql();
    const auto stockList = [&](const char *what, const QString &prefix) {
        // The same statement the list runs.
        const QString sql = listSql + QStringLiteral("\nAND lower(S.STOK_KOD_NO) LIKE lower(:ARANAN)\nORDER BY S.STOK_KOD_NO, S.STOK_NO");
        bareFetch(db, sql, {(prefix + u'%').toUtf8()});   // warm the server's cache
        Bare bestBare;
        qint64 bestMs = -1;
        long kb = 0;
        for (int round = 0; round < rounds; ++round) {
            const Bare bare = bareFetch(db, sql, {(prefix + u'%').toUtf8()});
            form.QStok->close();
            const long before = rssKb();
            QElapsedTimer t;
            t.start();
            form.edStokKod->setText(prefix);
            QTest::keyClick(form.edStokKod, Qt::Key_Return);
            firstScreen(*form.DSStok);
            const qint64 ms = t.elapsed();
            kb = std::max(kb, rssKb() - before);
            std::printf("  round %d: bare %lld ms, list %lld ms\n", round + 1, qlonglong(bare.ms), qlonglong(ms));
            if (round == 0 || bare.ms < bestBare.ms) bestBare = bare;
            if (bestMs < 0 || ms < bestMs) bestMs = ms;
        }
        report(what, bestBare, bestMs, kb);
    };
    stockList("stock list, all parts", QString());
    stockList("stock list, prefix 'BN0001'", QStringLiteral("BN0001"));

    const QString historySql = QStringLiteral(
        "SELECT ROW_ID, STOK_KOD_NO, ORG_TIP, MODEL_NO, FYT_ORG, FIYAT, DOVIZ, TARIH, UPD_DATE, OKU_TARIH, RABAT, QTY,"
        " ESKI_KOD, YENI_KOD, MUADIL_KOD, YERLI_KOD FROM STOKFYTLIST WHERE 1=1 AND (:ORGF = 0 OR ORG_TIP = :ORGF)"
        " AND lower(CAST(STOK_KOD_NO AS text)) LIKE lower(:V) ORDER BY ROW_ID DESC LIMIT 100000");
    bareFetch(db, historySql, {"0", "%BN%"});
    {
        // Where the time goes: the core connection's fetch with its value conversion alone.
        QElapsedTimer c;
        c.start();
        const PgResult r = db.exec(historySql, {{QStringLiteral("ORGF"), 0}, {QStringLiteral("V"), QStringLiteral("%BN%")}});
        qint64 cells = 0;
        for (int i = 0; i < r.rowCount(); ++i)
            for (int j = 0; j < r.columnCount(); ++j) cells += r.value(i, j).isNull() ? 0 : 1;
        std::printf("price history, core fetch and conversion of every value alone: %lld ms (%lld values)\n",
                    qlonglong(c.elapsed()), qlonglong(cells));
    }
    Bare bestBare;
    qint64 bestMs = -1;
    long kb = 0;
    for (int round = 0; round < rounds; ++round) {
        const Bare bare = bareFetch(db, historySql, {"0", "%BN%"});
        Dataset history;
        history.setSql(historySql);
        history.setParam(QStringLiteral("ORGF"), 0);
        history.setParam(QStringLiteral("V"), QStringLiteral("%BN%"));
        DatasetModel model(&history);
        const long before = rssKb();
        QElapsedTimer t;
        t.start();
        history.open();
        firstScreen(model);
        const qint64 ms = t.elapsed();
        kb = std::max(kb, rssKb() - before);
        std::printf("  round %d: bare %lld ms, list %lld ms\n", round + 1, qlonglong(bare.ms), qlonglong(ms));
        if (round == 0 || bare.ms < bestBare.ms) bestBare = bare;
        if (bestMs < 0 || ms < bestMs) bestMs = ms;
    }
    report("price history, 100000 rows", bestBare, bestMs, kb);
    std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
    SetMainConnection(nullptr);
    return 0;
}
