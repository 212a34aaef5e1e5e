// Times the fleet customer pool with "Tümünü Göster" (every customer, newest first, with the
// dealer's name and the first contact) over 100 000 customers against a bare libpq fetch of
// the same statement, to the list's first screen (the median of five rounds or more), and states the
// heap the list holds per row. The first argument changes the number of customers.
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "sales/fleet_customer_pool.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <unistd.h>

// Fills the customer tables, opens the pool on all customers and passes the list's own SQL to
// timeListOpen, with callbacks that close and reopen the table, so both sides run one statement. A
// single connection serves the fixture, the form and the bare fetch. Customers get MUS_ID from
// 1000001 up, and every third one gets two contacts: 100 000 customers give 33 334 with contacts
// and 66 668 contact rows, so the list meets customers with and without one. The clean-up deletes
// each MUS_ID above 1000000, so that range must belong to the bench. The ratio is only printed and
// does not affect the exit code.
VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    PgConnection db;
    db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    SetMainConnection(&db);
    CurrentUser.login = QStringLiteral("bench");
    CurrentUser.diger09 = QStringLiteral("Y");
    ScriptedUiScope ui;

    db.exec(QStringLiteral(
                "INSERT INTO MUSTERI (MUS_ID, MUS_BAYI, MUS_INS_DATE, MUS_UPD_DATE, MUS_TIP, MUS_ADI1, MUS_ADI2, MUS_TEL1, MUS_TEL3,"
                " MUS_ADRES1, MUS_SEMT1, MUS_IL1, MUS_VD, MUS_VNO, MUS_EMAIL, MUS_SEKTOR, ORG_TIP)"
                " SELECT 1000000 + g, (ARRAY['NORVA','0000600210','0000600225','0000600301'])[1 + g % 4], now(), now(),"
                " (ARRAY['K','B'])[1 + g % 2], 'MÜŞTERİ ' || g, 'ÜNVAN ' || g, '(312)555 ' || lpad((g % 10000)::text, 4, '0'),"
                " '(532)' || lpad((g % 1000)::text, 3, '0') || ' 1234', 'Adres satırı ' || g, 'Çankaya', 'ANKARA', 'Ostim',"
                " lpad(g::text, 10, '0'), 'filo' || g || '@example.com', 'Lojistik', 1 FROM generate_series(1, :N) g"
                " ON CONFLICT DO NOTHING"),
            {{QStringLiteral("N"), n}});
    db.exec(QStringLiteral("INSERT INTO MUSTERIKISI (MUS_ID, KISI_NO, KISI_ADI) SELECT 1000000 + g, k, 'Kişi ' || g || '/' || k"
                           " FROM generate_series(1, :N, 3) g, generate_series(1, 2) k ON CONFLICT DO NOTHING"),
            {{QStringLiteral("N"), n}});
    db.execScript(QStringLiteral("ANALYZE MUSTERI; ANALYZE MUSTERIKISI;"));

    TFormMusteriBr list;
    list.setkeyfield(QStringLiteral("MUS_ID"));
    list.setsomethings();
    list.show();
    list.toggleAll();   // "Tümünü Göster"
    const QString sql = list.TableBr->sql();
    const ListTiming r = timeListOpen(db, sql, {}, [&] { list.TableBr->close(); }, [&] { list.TableBr->open(); },
                                      list.dbgridbr->sourceModel());
    const int rows = r.rows;
    const size_t heap = r.heap;
    const double b = r.bareMs, l = r.listMs;
    std::printf("fleet customer pool, all rows: rows %d (list %d)  bare libpq %.0f ms  list %.0f ms  ratio %.2f\n", rows,
                list.TableBr->recordCount(), b, l, b > 0 ? l / b : 0.0);
    std::printf("heap held by the list: %.1f MB, %.0f bytes per row\n", double(heap) / 1048576.0,
                rows > 0 ? double(heap) / rows : 0.0);
    std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
    db.execScript(QStringLiteral("DELETE FROM MUSTERIKISI WHERE MUS_ID > 1000000; DELETE FROM MUSTERI WHERE MUS_ID > 1000000;"));
    SetMainConnection(nullptr);
    return 0;
}
