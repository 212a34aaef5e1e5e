// Times the accounts list over 50 000 accounts against a bare libpq fetch of the same rows:
// every account read (no search, no group), to the list's first screen; with the memory the
// opened rows take against the size of their text. Runs against the test database of the
// environment (see tests/support/test_db.h); the first argument changes the number of rows.
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/dataset_model.h"
#include "core/runtime/runtime_state.h"
#include "parts/accounts.h"
#include "tests/bench/bench_support.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <libpq-fe.h>
#include <malloc.h>
#include <unistd.h>

namespace {

long heapKb() { return long(mallinfo2().uordblks / 1024); }

qint64 firstScreen(const DatasetModel &m)
{
    qint64 chars = 0;
    for (int r = 0; r < qMin(40, m.rowCount()); ++r)
        for (int col = 0; col < m.columnCount(); ++col) chars += m.index(r, col).data().toString().size();
    return chars;
}

}   // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 50000;
    // "full": every column the list shows holds text (mobile numbers, second e-mail, region).
    const bool full = argc > 2 && QByteArray(argv[2]) == "full";
    PgConnection db;
    db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    SetMainConnection(&db);
    CurrentUser.cari = QStringLiteral("Y");

    db.exec(QStringLiteral(
                "INSERT INTO CARI (CARI_KOD, FIRMA_ADI, FIRMA_ADI2, YETKILI_ADI, YETKILI_SOYAD, ADRES_1, SEMT, ILI, TEL1,"
                " TEL2, FAKS, EMAIL, VD, VN, CINSIYET, CARI_GRP_KOD, ACIKLAMA)"
                " SELECT 'B' || lpad(g::text, 9, '0'), 'BENCH ŞİRKETİ ' || g, 'ÜNVAN ' || g, 'AHMET' || g % 100,"
                " 'YILMAZ' || g % 50, 'ATATÜRK CAD. NO ' || g, 'MERKEZ', 'İSTANBUL', '(212) 555 ' || lpad((g % 10000)::text, 4, '0'),"
                " '(212) 444 1010', '(212) 444 1011', 'b' || g || '@ornek.com.tr', 'KADIKÖY', lpad(g::text, 10, '0'),"
                " CASE WHEN g % 2 = 0 THEN 'E' ELSE 'K' END, substr('BKSTGMPDO', 1 + g % 9, 1), 'Deneme cari ' || g"
                " FROM generate_series(1, :N) g ON CONFLICT DO NOTHING"),
            {{QStringLiteral("N"), n}});
    if (full)
        db.exec(QStringLiteral("UPDATE CARI SET TEL3 = '(532) 111 ' || right(CARI_KOD, 4), TEL4 = '(542) 222 ' || right(CARI_KOD, 4),"
                               " EMAIL2 = 'muhasebe.' || lower(CARI_KOD) || '@ornek.com.tr', BOLGE_KOD = 'MARMARA',"
                               " ORG_TIP = '3', RANDEVU_VAR = 1, KAMERA_VAR = 0 WHERE CARI_KOD LIKE 'B%'"));
    db.execScript(QStringLiteral("ANALYZE CARI;"));

    TFormCariBr form;
    form.show();
    form.chooseGroup(QString());   // "Tümü": every account
    const QString sql = form.QCari->sql();
    bareFetch(db, sql);   // warm the server's cache
    const Bare bare = bareFetch(db, sql);
    form.QCari->close();
    const long before = heapKb();
    QElapsedTimer t;
    t.start();
    form.readAll();
    firstScreen(*form.DSCari);
    const qint64 ms = t.elapsed();
    const long kb = heapKb() - before;
    std::printf("accounts list, all accounts (%s) rows %7d (list %d)  bare libpq %5lld ms  list %5lld ms  ratio %.2f"
                "  memory %6ld kB / text %6lld kB = %.2f\n",
                full ? "full" : "sparse", bare.rows, form.QCari->recordCount(), qlonglong(bare.ms), qlonglong(ms),
                bare.ms ? double(ms) / double(bare.ms) : 0.0, kb, qlonglong(bare.textBytes / 1024),
                bare.textBytes ? double(kb) * 1024 / double(bare.textBytes) : 0.0);
    std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
    db.exec(QStringLiteral("DELETE FROM CARI WHERE CARI_KOD LIKE 'B%' AND FIRMA_ADI LIKE 'BENCH%'"));
    SetMainConnection(nullptr);
    return 0;
}
