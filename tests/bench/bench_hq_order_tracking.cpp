// Times the headquarters orders list over 300 000 interface lines (30 000 orders of ten lines in
// every state) on the new orders' tab and on "Tümü", against a bare libpq run of the same
// statement with the same values (every value touched; the median of seven rounds). The list's
// time is the reopen of the orders and the first screen of its grid. Runs against the test
// database of the environment (see tests/support/test_db.h); the first argument changes the
// number of lines.
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "parts/hq_order_tracking.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <cstdio>
#include <unistd.h>

namespace {

void measure(PgConnection &db, TFormYPPalixTakip &f, int tab, const char *name)
{
    f.TabControl1->setCurrentIndex(tab);
    const TrackingTab &t = TrackingTabs()[tab];
    const QString sql = f.QSipM->sql();
    const QList<QByteArray> values{QByteArray::number(t.statu1), QByteArray::number(t.statu2)};
    bareFetch(db, sql, values);   // warm the server's cache
    std::vector<double> bareMs, listMs;
    int rows = 0;
    for (int round = 0; round < 7; ++round) {
        const Bare bare = bareFetch(db, sql, values);
        rows = bare.rows;
        bareMs.push_back(double(bare.ms));
        QElapsedTimer timer;
        timer.start();
        f.QSipM->close();
        f.QSipM->open();
        firstScreen(f.gridSipM->sourceModel());
        listMs.push_back(double(timer.elapsed()));
    }
    const double b = median(bareMs), l = median(listMs);
    std::printf("orders list, %s: rows %d (list %d)  bare libpq %.0f ms  list %.0f ms  ratio %.2f\n", name, rows,
                f.QSipM->recordCount(), b, l, b > 0 ? l / b : 0.0);
}

}   // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int lines = argc > 1 ? atoi(argv[1]) : 300000;
    PgConnection db;
    db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    SetMainConnection(&db);
    CurrentUser.login = QStringLiteral("bench");
    CurrentUser.al_sip = QStringLiteral("Y");
    CurrentUser.per_kod = QStringLiteral("1");
    CurrentUser.org_tip = 3;
    ScriptedUiScope ui;

    // Ten lines an order; the order's state by its number: 0, 1, 2, 3, 4, 9, 10, 11, 1, 3.
    QElapsedTimer load;
    load.start();
    db.exec(QStringLiteral(
                "INSERT INTO BAYIYPSP (BAYI_KOD, SIP_KOD, BAYI_SIPNO, SIP_NO, SIP_TIP, TARIH, INS_DATE, SIRA_NO, STOK_KOD, MIKTAR,"
                " SAP_SIPNO, STATU, SON_SATIR, ORG_TIP, ODE_TIP, SEVK_YERI, AKTARILDI)"
                " SELECT d.kod, 'BN' || lpad(o::text, 7, '0'), o, o, 'S', CURRENT_DATE - (o % 200),"
                " clock_timestamp() - make_interval(secs => o), k, 'TB' || lpad((151 + (o + k) % 130)::text, 7, '0'), k,"
                " CASE WHEN s.st IN (1, 3, 11) THEN '7' || lpad(o::text, 9, '0') END, s.st, CASE WHEN k = 10 THEN 1 ELSE 0 END,"
                " d.org, '0030', d.kod, 0"
                " FROM generate_series(1, :N / 10) o"
                " CROSS JOIN LATERAL (SELECT (ARRAY[0, 1, 2, 3, 4, 9, 10, 11, 1, 3])[1 + o % 10] AS st) s"
                " CROSS JOIN LATERAL (SELECT (ARRAY['0000600210', '0000600301', '0000600318', '0000600400'])[1 + o % 4] AS kod,"
                " CASE WHEN o % 4 = 0 THEN 1 ELSE 2 END AS org) d"
                " CROSS JOIN generate_series(1, 10) k"),
            {{QStringLiteral("N"), lines}});
    // The ERP's orders for half of the accepted and invoiced ones.
    db.exec(QStringLiteral("INSERT INTO BAYIYPSS (BAYI_KOD, SAP_SIPNO, BELGE_TIP, BELGE_NO, BELGE_SIRA, TARIH, STATU, BAYI_SIPNO)"
                           " SELECT DISTINCT BAYI_KOD, SAP_SIPNO, 'C', '45' || right(SAP_SIPNO, 8), 10, TARIH, 'C', SIP_KOD"
                           " FROM BAYIYPSP WHERE SIP_KOD LIKE 'BN%' AND SAP_SIPNO IS NOT NULL AND BAYI_SIPNO::bigint % 20 < 10"));
    db.execScript(QStringLiteral("ANALYZE BAYIYPSP; ANALYZE BAYIYPSS;"));
    const int total = db.exec(QStringLiteral("SELECT count(*) FROM BAYIYPSP")).value(0, 0).toInt();
    std::printf("interface lines %d (loaded in %lld ms)\n", total, qlonglong(load.elapsed()));

    TFormYPPalixTakip f;
    f.show();
    measure(db, f, 0, "tab 0 \"Yeni Siparişler\"");
    measure(db, f, 8, "tab 8 \"Tümü\"");
    measure(db, f, 3, "tab 3 \"Aktarılmış Siparişler\"");
    std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
    f.hide();
    db.execScript(QStringLiteral("DELETE FROM BAYIYPSS WHERE BAYI_SIPNO LIKE 'BN%'; DELETE FROM BAYIYPSP WHERE SIP_KOD LIKE 'BN%';"));
    SetMainConnection(nullptr);
    return 0;
}
