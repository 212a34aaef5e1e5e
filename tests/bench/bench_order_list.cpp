// Times the given-orders list over 20 000 orders against a bare libpq fetch of the same rows
// (every order, newest first, to the list's first screen; the median of five rounds or more), and the
// open, reprice and save of an order of 500 lines in the order window. Runs against the test
// database of the environment (see tests/support/test_db.h); the first argument changes the
// number of orders.
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "parts/given_orders.h"
#include "parts/order_document.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <unistd.h>

// The main connection is set before any form is built and cleared at the end, and the same
// connection serves the seeding, the bare fetch and the forms. Seeded orders start at 100001 and
// the 500-line order is 99999, so the closing deletes pick them out by number. The list's filter
// is removed before its SQL is read, giving the bare fetch the unfiltered statement. One timer
// covers the order window: restart() returns the elapsed time and begins the next step, so open,
// reprice and save do not overlap. The price-check dialog's reply is registered before the save
// that may raise it.
VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 20000;
    PgConnection db;
    db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    SetMainConnection(&db);
    CurrentUser.login = QStringLiteral("bench");
    CurrentUser.al_sip = QStringLiteral("Y");
    CurrentUser.org_tip = 3;
    ScriptedUiScope ui;

    db.exec(QStringLiteral(
                "INSERT INTO VERSIPMA (SIPARIS_NO, SIPARIS_TRH, SIPARIS_TURU, CARI_KODU, SIP_NO_MAL, TOPLAM_TUTAR, ISK_TUTAR,"
                " NET_TUTAR, KDV_TUTAR, GENEL_TOPLAM, ISKONTO, VF_ORAN, VF_TUTAR, AKTARILDI, TED_AKTAR, TED_AKTRH, HATALI,"
                " SEVK_YERI, ORG_TIP, ODE_TIP, PER_KOD, UPD_DATE, UPD_USER)"
                " SELECT 100000 + g, CURRENT_DATE - (g % 400), (ARRAY['S','A','K','V'])[1 + g % 4],"
                " (ARRAY['120.02.301','120.02.318','120.03.400','120.01.210'])[1 + g % 4], lpad((100000 + g)::text, 6, '0'),"
                " g * 10.5, g, g * 9.5, g * 1.9, g * 11.4, 0, 0, 0, false, (ARRAY[0,10,11,1])[1 + g % 4],"
                " clock_timestamp() - make_interval(hours => g % 12), 0,"
                " (ARRAY['120.02.301','120.02.318','120.03.400','120.01.210'])[1 + g % 4], 2, '0030', 'P001',"
                " clock_timestamp(), 'bench' FROM generate_series(1, :N) g ON CONFLICT DO NOTHING"),
            {{QStringLiteral("N"), n}});
    db.execScript(QStringLiteral("ANALYZE VERSIPMA;"));

    TFormSipVerBak list;
    list.show();
    list.btnFiltreKaldirClick();
    const QString sql = list.QSip->sql();
    // The panel is empty: every order again.
    const ListTiming r = timeListOpen(db, sql, {}, {}, [&] { list.btnFiltreleClick(); }, list.gridSip->sourceModel());
    const int rows = r.rows;
    const double b = r.bareMs, l = r.listMs;
    std::printf("given-orders list, all orders: rows %d (list %d)  bare libpq %.0f ms  list %.0f ms  ratio %.2f\n", rows,
                list.QSip->recordCount(), b, l, b > 0 ? l / b : 0.0);

    // An order of 500 lines: open, reprice (every line re-posted with a fresh discount), save.
    const double no = 99999;
    db.exec(QStringLiteral("INSERT INTO VERSIPMA (SIPARIS_NO, SIPARIS_TRH, SIPARIS_TURU, CARI_KODU, SIP_NO_MAL, ORG_TIP, ODE_TIP,"
                           " TED_AKTAR, VF_ORAN, UPD_DATE) VALUES (:N, CURRENT_DATE, 'S', '120.02.301', '099999', 2, '0030', 0, 0,"
                           " clock_timestamp()) ON CONFLICT DO NOTHING"),
            {{QStringLiteral("N"), no}});
    db.exec(QStringLiteral("INSERT INTO VERSIPDE (SIP_NO, SIRA_NO, STOK_NO, STOK_KODU, STOK_ADI, BRM_FYT, SIP_MIK, SIP_TUTAR,"
                           " ISK_ORAN, KDV, GELEN_MIK, BACK_ORDER, SON_GELEN, BO_DURUM)"
                           " SELECT :N, g * 10, s.STOK_NO, s.STOK_KOD_NO, left(s.STOK_ADI_TR, 45), COALESCE(s.SAT_FYT_TL2, 10), 1,"
                           " COALESCE(s.SAT_FYT_TL2, 10), 0, 20, 0, 1, 0, 'BO'"
                           " FROM generate_series(1, 500) g JOIN STOK s ON s.STOK_NO = 1 + (g % 300) ON CONFLICT DO NOTHING"),
            {{QStringLiteral("N"), no}});
    TFormsipver order;
    order.show();
    QElapsedTimer t;
    t.start();
    order.openOrder(no);
    const qint64 openMs = t.restart();
    order.btnDegistirClick();
    order.iskontouygula();
    const qint64 repriceMs = t.restart();
    ui->onDialog(QStringLiteral("FormFiyatKontrol"), [](QDialog *) { return int(QDialog::Accepted); });
    const bool saved = order.btnSaklaClick();
    const qint64 saveMs = t.elapsed();
    std::printf("order of %d lines: open %lld ms  reprice %lld ms  save %lld ms (%s)\n", order.TableAyrinti->recordCount(),
                qlonglong(openMs), qlonglong(repriceMs), qlonglong(saveMs), saved ? "saved" : "not saved");
    std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
    db.execScript(QStringLiteral("DELETE FROM VERSIPDE WHERE SIP_NO = 99999 OR SIP_NO > 100000;"
                                 " DELETE FROM VERSIPMA WHERE SIPARIS_NO = 99999 OR SIPARIS_NO > 100000;"));
    SetMainConnection(nullptr);
    return 0;
}
