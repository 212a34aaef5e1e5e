// Times the opening of "KVKK Döküman Ekleri" (all work-order attachments, module 111) over
// many attachments with large contents, against a bare libpq fetch of the same list columns,
// and reports the memory the open form takes: the list never reads the contents.
// Arguments: rows (default 100000), bytes per attachment (default 204800), rounds (default 3).
// Needs the test database environment of scripts/run-tests.sh (VELMORA_DB_HOST, ...), which
// tests/bench/run-benches.sh gives it.
#include "tests/support/test_registry.h"
#include "admin/documents/doc_br.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <libpq-fe.h>

namespace {

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    const int bytes = argc > 2 ? atoi(argv[2]) : 204800;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    TestDatabase &tdb = TestDatabase::instance();
    PgConnection db;
    db.open(tdb.adminSettings(tdb.firmSchema()));
    SetMainConnection(&db);
    CurrentUser.u_type = QStringLiteral("A");

    QElapsedTimer t;
    t.start();
    // The contents repeat a short pattern so that the server stores them compressed; the
    // list reads none of them either way.
    db.exec(QStringLiteral("DELETE FROM BINDOC"));
    db.exec(QStringLiteral("INSERT INTO BINDOC (ROW_ID, DOC_DESC, DOC_NAME, DOC_GRP, DOC_BIN, DOC_USER, DOC_REF_ID2)\n"
                           "SELECT g, 'KVKK onay formu ' || g, 'kvkk_' || g || '.pdf', 111,\n"
                           "  decode(repeat(md5(g::text), :REP), 'hex'), 'NORVA/Bench',\n"
                           "  lpad((600200 + g % 40)::text, 10, '0') || '/' || lpad(g::text, 10, '0')\n"
                           "FROM generate_series(1, :ROWS) g"),
            {{QStringLiteral("REP"), std::max(1, bytes / 16)}, {QStringLiteral("ROWS"), rows}});
    db.exec(QStringLiteral("ANALYZE BINDOC"));
    const double stored = db.exec(QStringLiteral("SELECT sum(length(DOC_BIN))::float8 FROM BINDOC")).value(0, 0).toDouble();
    std::printf("setup: %d attachments, %.1f MB of contents: %lld ms\n", rows, stored / 1048576.0, t.restart());

    const QString listSql = QStringLiteral(
        "SELECT ROW_ID, DOC_DESC, DOC_NAME, DOC_GRP, DOC_DATE, DOC_USER, DOC_REF_ID, DOC_REF_ID2, DOC_SUBGRP,"
        " CAST(substr(DOC_REF_ID2, 1, 10) AS varchar(10)) AS BAYI_KOD, CAST(substr(DOC_REF_ID2, 12, 15) AS varchar(15)) AS IE_NO"
        " FROM BINDOC WHERE DOC_GRP = 111 ORDER BY ROW_ID");
    // Best of the rounds for each side, so that a cold cache does not decide.
    qint64 bare = -1, form = -1;
    for (int round = 0; round < rounds; ++round) {
        t.restart();
        PGresult *r = PQexec(db.handle(), listSql.toUtf8().constData());
        qint64 chars = 0;
        for (int i = 0; i < PQntuples(r); ++i)
            for (int c = 0; c < PQnfields(r); ++c) chars += PQgetlength(r, i, c);
        PQclear(r);
        const qint64 ms = t.elapsed();
        bare = bare < 0 ? ms : std::min(bare, ms);

        t.restart();
        {
            Dataset plain;
            plain.setSql(listSql);
            plain.open();
            std::printf("  the core dataset alone: %lld ms\n", t.elapsed());
        }
        const long before = residentKb();
        t.restart();
        auto *f = new TFormDocBr;
        f->module = 111;
        f->reference = QVariant();
        f->openDocuments();
        const qint64 openMs = t.elapsed();
        f->resize(1000, 600);
        f->show();
        QApplication::processEvents();
        f->grab();   // the first screen, painted
        const qint64 fms = t.elapsed();
        std::printf("  of which reading the list: %lld ms\n", openMs);
        form = form < 0 ? fms : std::min(form, fms);
        const long after = residentKb();
        std::printf("round %d: bare libpq fetch %lld ms (%lld bytes of text); form open + first screen %lld ms, %d rows, "
                    "resident memory +%ld kB\n",
                    round + 1, ms, chars, fms, f->TableDoc->recordCount(), after - before);
        delete f;
        QApplication::processEvents();
    }
    std::printf("best: bare %lld ms, form %lld ms, ratio %.2f (limit 1.5)\n", bare, form, bare > 0 ? double(form) / bare : 0.0);
    db.exec(QStringLiteral("DELETE FROM BINDOC"));
    SetMainConnection(nullptr);
    return 0;
}
