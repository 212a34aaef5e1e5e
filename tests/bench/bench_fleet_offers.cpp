// Times the fleet offer query (every vehicle line of every document with the dealer, model and
// procedure names, nothing filtered) over 50 000 documents of three lines each against a bare
// libpq fetch of the same statement, to the window's first screen (the median of five or more
// rounds), and states the heap the query holds per row. The first argument changes the
// number of documents.
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "sales/fleet_offer_list.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <unistd.h>

// Empties the offer tables, fills them again and compares the query window with a bare fetch of
// the same SQL. The headers take TEK_ID 1 to N and the lines repeat that number as TEK_NO, three
// per header, so 50 000 documents give 150 000 lines. The old rows must go first, because these
// inserts have no conflict clause. The filter click has to precede reading QSor's SQL, which
// timeListOpen then runs while closing and reopening the query through the callbacks. At the end
// lines and headers are deleted, while the procedure and model rows stay. The ratio does not
// affect the exit code.
VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 50000;
    PgConnection db;
    db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    SetMainConnection(&db);
    CurrentUser.login = QStringLiteral("bench");
    CurrentUser.diger14 = QStringLiteral("Y");
    ScriptedUiScope ui;

    db.execScript(QStringLiteral("DELETE FROM SATISTEKPRIM; DELETE FROM SATISTEKD; DELETE FROM SATISTEKM;"
                                 "INSERT INTO SATISPRO (PRO_ID, PRO_TANIM, PRO_ISK, PRO_AKTIF) VALUES (70, 'Kümülatif', 2, 1)"
                                 " ON CONFLICT DO NOTHING;"
                                 "INSERT INTO MODELFYT (MODEL_KOD, MARKA, MODEL_ADI, AKTIF) SELECT 'CITY15', 'NORVA', 'City 1.5', 1"
                                 " WHERE NOT EXISTS (SELECT 1 FROM MODELFYT WHERE MODEL_KOD = 'CITY15');"));
    db.exec(QStringLiteral(
                "INSERT INTO SATISTEKM (TEK_ID, TEK_TIP, TEK_BAYI, TEK_INS_DATE, TEK_STATU, TEK_STATU_DATE, TEK_GECER_TRH, TEK_MUS_AD1,"
                " TEK_MUS_KISI, TEK_MUS_VNO, TEK_PRO_ID, TEK_PRO_ISK, TEK_EXTRA_ISK, TEK_KAPATMA_KOD)"
                " SELECT g, 1 + g % 3, (ARRAY['0000600210','0000600225','0000600400'])[1 + g % 3], now() - (g % 400) * interval '1 day',"
                " (ARRAY[1, 3, 4, 2, 5, 9])[1 + g % 6], now() - (g % 300) * interval '1 day', now() + (g % 60 - 30) * interval '1 day',"
                " 'FİLO MÜŞTERİSİ ' || g, 'Yetkili ' || g, lpad(g::text, 10, '0'), 70, 2, g % 2, NULL FROM generate_series(1, :N) g"),
            {{QStringLiteral("N"), n}});
    db.exec(QStringLiteral(
                "INSERT INTO SATISTEKD (TEK_NO, SIRA_NO, ARAC_TIP, MODEL_KOD, MODEL_FYT, BIRIM_FYT, MIKTAR, TOPLAM_TUT, ISK_ORAN,"
                " ISK_TUTAR, KATKI_TUTAR, TOPLAM_ARA, ISKB_ORAN, ISKB_TUTAR, TOPLAM_NET, OTV_ORAN, OTV_TUTAR, KDV_ORAN, KDV_TUTAR,"
                " ISKB_ORANKABUL, ISK_ORANKABUL, ISKB_TUTARKABUL, ISK_TUTARKABUL, KATKI_TUTARKABUL, TOPLAM_NETKABUL, KDV_TUTARKABUL,"
                " OTV_TUTARKABUL, ATM_TUTAR)"
                " SELECT g, s, 1, (ARRAY['CITY15','CARGO20','CITY15'])[s], 1000000 + s * 1000, 1000000 + s * 1000, 1 + (g + s) % 5,"
                " 1000000 + s * 1000, 2, 20000, 250, 979750, 1, 9797.5, 969952.5, 45, 436478.6, 20, 106694.8, 1, 2.5, 9700, 25000,"
                " 250, 965000, 106000, 434000, 4500 FROM generate_series(1, :N) g, generate_series(1, 3) s"),
            {{QStringLiteral("N"), n}});
    db.execScript(QStringLiteral("ANALYZE SATISTEKM; ANALYZE SATISTEKD; ANALYZE MODELFYT;"));

    TFormSatTekSor q;
    q.show();
    q.btnFiltreleClick();   // nothing filtered: every line
    const QString sql = q.QSor->sql();
    const ListTiming r = timeListOpen(db, sql, {}, [&] { q.QSor->close(); }, [&] { q.QSor->open(); }, q.gridSor->sourceModel());
    const int rows = r.rows;
    const size_t heap = r.heap;
    const double b = r.bareMs, l = r.listMs;
    std::printf("fleet offer query, all lines: rows %d (query %d)  bare libpq %.0f ms  query %.0f ms  ratio %.2f\n", rows,
                q.QSor->recordCount(), b, l, b > 0 ? l / b : 0.0);
    std::printf("heap held by the query: %.1f MB, %.0f bytes per row\n", double(heap) / 1048576.0,
                rows > 0 ? double(heap) / rows : 0.0);
    std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
    db.execScript(QStringLiteral("DELETE FROM SATISTEKD; DELETE FROM SATISTEKM;"));
    SetMainConnection(nullptr);
    return 0;
}
