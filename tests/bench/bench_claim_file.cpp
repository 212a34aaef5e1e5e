// Times a Judgement claim file of 20 000 claims with 8 lines each (3 labour, 5 parts), built
// as a simulation and built with its sequence numbers and line ids stored, against a bare
// libpq fetch of the same rows by the same statements (every value read as text). Targets:
// the simulation within 2x, the stored build within 4x the bare fetch. Runs on the test
// database of a test run (tests/support/test_db.h); the median of 5 rounds is reported.
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "claims/claim_file.h"
#include "core/db/pg_connection.h"
#include "tests/support/test_db.h"
#include "tests/bench/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <vector>

namespace {

}   // namespace

VELMORA_TEST_ENTRY_POINT
{
    KeepLocalTimeZoneLoaded();
    QCoreApplication app(argc, argv);
    const int claims = argc > 1 ? atoi(argv[1]) : 20000;
    const int rounds = 5;

    PgConnection admin, db;
    admin.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    db.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
    admin.execScript(QStringLiteral(
        "INSERT INTO SERVISLR (SER_KOD, SER_ADI, ORG_TIP, CLAIM_KOD) VALUES ('BENCHCL001', 'BENCH SERVİS 1', 1, '0901'), "
        "('BENCHCL002', 'BENCH SERVİS 2', 1, '0902') ON CONFLICT (SER_KOD) DO UPDATE SET CLAIM_KOD = EXCLUDED.CLAIM_KOD;"
        "DELETE FROM CCLAIMI WHERE CI_BAYI LIKE 'BENCHCL%'; DELETE FROM CCLAIMM WHERE CL_BAYI LIKE 'BENCHCL%';"));
    // Two claims per chassis and repair date, so that every other claim is a sub-sequence.
    admin.exec(QStringLiteral(
                   "INSERT INTO CCLAIMM (CL_BAYI, CL_CLAIMNO, CL_SASE, CL_TAMIRTRH, CL_KM, CL_TESLIMTRH, CL_GARTIP, CL_AKOD, "
                   "CL_BKOD, CL_CL_EXP1, CL_CL_ALICI, CL_CL_STATU, CL_CL_EXNO) "
                   "SELECT CASE WHEN n % 2 = 0 THEN 'BENCHCL001' ELSE 'BENCHCL002' END, 9000000000 + n, "
                   "'NMTBENCH' || lpad((n / 4)::text, 9, '0'), TIMESTAMP '2025-01-01' + ((n / 4) % 700) * INTERVAL '1 day', "
                   "1000 + n, TIMESTAMP '2024-06-01', 'W', '01', '02', CASE WHEN n % 5 = 0 THEN 'Açıklama ' || n END, 91, 1, 9901 "
                   "FROM generate_series(1, :N) n"),
               {{QStringLiteral("N"), claims}});
    admin.exec(QStringLiteral(
                   "INSERT INTO CCLAIMI (CI_BAYI, CI_CLAIMNO, CI_HATANO, CI_TIP, CI_SIRANO, CI_KOD, CI_AD, CI_MIKTAR, CI_ANA, CI_CL_COST) "
                   "SELECT m.CL_BAYI, m.CL_CLAIMNO, 1, CASE WHEN k <= 3 THEN 1 ELSE 2 END, k, "
                   "CASE WHEN k <= 3 THEN 'LAB' || lpad(k::text, 5, '0') ELSE 'P-' || lpad((m.CL_CLAIMNO::bigint % 100000 + k)::text, 8, '0') END, "
                   "'Kalem ' || k, 1 + k % 3, CASE WHEN k = 4 THEN 'X' ELSE '-' END, 10 * k + 0.5 "
                   "FROM CCLAIMM m CROSS JOIN generate_series(1, 8) k WHERE m.CL_BAYI LIKE 'BENCHCL%'"));
    admin.execScript(QStringLiteral("ANALYZE CCLAIMM; ANALYZE CCLAIMI; ANALYZE SERVISLR;"));

    ClaimFileRequest request;
    request.type = ClaimFileType::Judgement;
    request.recipient = 91;
    request.workList = 9901.0;
    request.startSequence = QStringLiteral("A001");

    // The builder's own statements, captured to fetch the same rows through libpq alone.
    QStringList selects;
    db.onStatement = [&selects](const QString &sql) {
        if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && sql.contains(QLatin1String("CCLAIMM")))
            selects << sql;
    };

    std::vector<double> simulated, stored, bare;
    int records = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const bool simulate : {true, false}) {
            request.simulate = simulate;
            // Each stored build writes every id anew, as the first build of a work list does.
            if (!simulate) {
                admin.execScript(QStringLiteral(
                    "UPDATE CCLAIMM SET CL_CL_SEQNO = NULL, CL_CL_SUBSEQNO = NULL WHERE CL_BAYI LIKE 'BENCHCL%';"
                    "UPDATE CCLAIMI SET CI_CL_PAGE_ID = NULL, CI_CL_LINE_ID = NULL WHERE CI_BAYI LIKE 'BENCHCL%';"));
                admin.exec(QStringLiteral("VACUUM CCLAIMM"));
                admin.exec(QStringLiteral("VACUUM CCLAIMI"));
            }
            ClaimFileBuilder b(db, ClaimFileSettings{});
            QElapsedTimer t;
            t.start();
            b.build(request);
            (simulate ? simulated : stored).push_back(t.nsecsElapsed() / 1e6);
            records = int(b.records().size());
        }
        if (round == 0) db.onStatement = nullptr;
    }
    selects = selects.mid(0, 2);
    if (selects.size() != 2) {
        std::fprintf(stderr, "statements not captured\n");
        return 1;
    }

    pg_conn *raw = db.handle();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        for (const QString &sql : selects) {
            // The observer sees the statement as sent: $1 the recipient, $2 the work list.
            ParsedStatement parsed = parseStatement(sql);
            QList<QByteArray> values;
            if (parsed.names.isEmpty()) {
                parsed.text = sql;
                values = {QByteArray("91"), QByteArray("9901")};
            }
            for (const QString &n : parsed.names)
                values << (n.compare(QLatin1String("ALICI"), Qt::CaseInsensitive) == 0 ? QByteArray("91") : QByteArray("9901"));
            std::vector<const char *> ptrs;
            for (const QByteArray &v : values) ptrs.push_back(v.constData());
            PGresult *res = PQexecParams(raw, parsed.text.toUtf8().constData(), int(ptrs.size()), nullptr, ptrs.data(), nullptr,
                                         nullptr, 0);
            if (PQresultStatus(res) != PGRES_TUPLES_OK) {
                std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(raw));
                return 1;
            }
            volatile char sink = 0;
            for (int r = 0; r < PQntuples(res); ++r)
                for (int c = 0; c < PQnfields(res); ++c) sink = sink ^ PQgetvalue(res, r, c)[0];
            PQclear(res);
        }
        bare.push_back(t.nsecsElapsed() / 1e6);
    }

    const double b = median(bare), s = median(simulated), w = median(stored);
    std::printf("claims %d, lines %d, records %d\n", claims, claims * 8, records);
    std::printf("bare libpq fetch   %8.1f ms\n", b);
    std::printf("simulated build    %8.1f ms  %.2fx  (target 2x)\n", s, s / b);
    std::printf("stored build       %8.1f ms  %.2fx  (target 4x)\n", w, w / b);
    admin.execScript(QStringLiteral("DELETE FROM CCLAIMI WHERE CI_BAYI LIKE 'BENCHCL%'; DELETE FROM CCLAIMM WHERE CL_BAYI LIKE 'BENCHCL%';"));
    return 0;
}
