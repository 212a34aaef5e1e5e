// Times the stored vehicle sales list without dates ("Filtreyi Kaldır": every sale, ordered by
// invoice date) over 200 000 sales against a bare libpq fetch of the same statement, to the
// list's first screen (the median of five rounds or more), and states the heap the list holds per row.
// The first argument changes the number of sales.
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "sales/vehicle_sales.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <unistd.h>

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 200000;
    PgConnection db;
    db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    SetMainConnection(&db);
    CurrentUser.login = QStringLiteral("bench");
    CurrentUser.arac_sat = QStringLiteral("Y");
    CurrentUser.org_tip = 3;
    ScriptedUiScope ui;

    db.exec(QStringLiteral(
                "INSERT INTO ASATIS (SATIS_NO, CARIKOD, TIP, FATARIH, VADETRH, FATIRSNO, SASE_NO, MODEL_KOD, OTPA, BRUTTUT,"
                " YUZDE, INR_YUZD, INDIRIM, MASRAF, KDVTUT, NETTUT)"
                " SELECT 1000000 + g, (ARRAY['0000600210','0000600225','0000600301','0000600318','0000600400'])[1 + g % 5],"
                " (ARRAY['F','İ','R'])[1 + g % 3], CURRENT_DATE - (g % 2000), CURRENT_DATE - (g % 2000) + 60,"
                " 'BF' || g, 'BNCH' || lpad(g::text, 13, '0'), (ARRAY['CITY15','CARGO20','TOUR13'])[1 + g % 3],"
                " 'OT' || g, 800000 + g, g % 5, (800000 + g) * (g % 5) / 100.0, 0, 20, (800000 + g) * 0.2,"
                " (800000 + g) * 1.2 FROM generate_series(1, :N) g ON CONFLICT DO NOTHING"),
            {{QStringLiteral("N"), n}});
    db.execScript(QStringLiteral("ANALYZE ASATIS;"));

    TFormSatisBakA list;
    list.show();
    list.btnFiltreKaldirClick();
    const QString sql = list.TableBr->sql();
    // Every sale, no dates.
    const ListTiming r = timeListOpen(db, sql, {}, [&] { list.TableBr->close(); }, [&] { list.btnFiltreKaldirClick(); },
                                      list.dbgridbr->sourceModel());
    const int rows = r.rows;
    const size_t heap = r.heap;
    const double b = r.bareMs, l = r.listMs;
    std::printf("vehicle sales list, no dates: rows %d (list %d)  bare libpq %.0f ms  list %.0f ms  ratio %.2f\n", rows,
                list.TableBr->recordCount(), b, l, b > 0 ? l / b : 0.0);
    std::printf("heap held by the list: %.1f MB, %.0f bytes per row\n", double(heap) / 1048576.0,
                rows > 0 ? double(heap) / rows : 0.0);
    std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
    db.execScript(QStringLiteral("DELETE FROM ASATIS WHERE SATIS_NO > 1000000;"));
    SetMainConnection(nullptr);
    return 0;
}
