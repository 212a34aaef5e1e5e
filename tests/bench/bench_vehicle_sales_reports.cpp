// The vehicle sales reports at volume. (1) The dealer sales invoice list over 1 000 000 dealer
// sales of 200 000 customers; (2) the prospect list over 200 000 prospects. Each: statement,
// rows, captions and the first screen of the result form painted, against a bare libpq fetch
// of the same statement with the same values (target: at most 1.5x), with the memory the rows
// take. The best of three rounds each. Runs on the test database of a test run
// (tests/bench/run-benches.sh gives the environment).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/runtime/runtime_state.h"
#include "reports/dealer_vehicle_sales.h"
#include "reports/potential_customer_reports.h"
#include "reports/report_framework.h"
#include "tests/bench/report_bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <functional>

namespace {

struct Figures {
    int rows = 0;
    double bare = 0, open = 0;
    size_t bytesPerRow = 0;
};

// What one open gave: the rows, the time to the first screen, the heap the open form holds.
struct Opened {
    int rows = 0;
    double ms = 0;
    size_t heap = 0;
};

// Three rounds of the bare fetch and of the form's open with its first screen.
Figures measure(PgConnection &c, const ReportQuery &q, const std::function<Opened()> &openForm)
{
    std::vector<double> bare, open;
    Figures f;
    for (int round = 0; round < 3; ++round) {
        bare.push_back(double(bareFetchOfReport(c, q).ms));
        const Opened o = openForm();
        open.push_back(o.ms);
        f.rows = o.rows;
        f.bytesPerRow = o.heap / size_t(std::max(1, o.rows));
    }
    f.bare = *std::min_element(bare.begin(), bare.end());
    f.open = *std::min_element(open.begin(), open.end());
    return f;
}

}   // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    ScriptedUiScope ui;
    PgConnection &c = OpenReportConnections(true);
    CurrentUser.login = QStringLiteral("admin");
    std::printf("filling 1 000 000 dealer sales and 200 000 prospects...\n");
    std::fflush(stdout);
    c.execScript(QStringLiteral(
        "INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, ORG_TIP) SELECT 'BV' || lpad(g::text, 3, '0'), "
        "'BENCH BAYİ ' || g, 'BAYİ ' || g, 1 + g % 2 FROM generate_series(0, 49) g ON CONFLICT DO NOTHING;"
        "INSERT INTO BAYICARI (BAYI_KOD, CARI_KOD, FIRMA_ADI, FIRMA_ADI2, YETKILI_ADI, TEL1, ILI, VN) "
        "SELECT 'BV' || lpad((g % 50)::text, 3, '0'), 'C' || g, 'MÜŞTERİ ŞİRKETİ ' || g, 'Ünvan ' || g, 'Yetkili ' || g, "
        "'0532 ' || lpad(g::text, 7, '0'), 'İZMİR', lpad(g::text, 10, '0') FROM generate_series(0, 199999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO ARAC (SASE_NO, ARC_MODEL_KODU, ARC_MODEL_TRH) SELECT 'BVCH' || lpad(g::text, 12, '0'), "
        "(ARRAY['CITY15','CARGO20','TOUR13'])[1 + g % 3], 2018 + g % 8 FROM generate_series(0, 999999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO BASATIS (BAYI, YIL, SATIS_NO, CARIKOD, TIP, FATARIH, FATIRSNO, SASE_NO, MOTOR_NO, MODEL_KOD, OTPA, "
        "SATICI_KOD, BRUTTUT, INR_YUZD, KDVTUT, NETTUT, MASRAF, BBS, TX_STATU, EK10) "
        "SELECT 'BV' || lpad((g % 50)::text, 3, '0'), 2020 + g % 7, g, 'C' || ((g / 50 * 50 + g % 50) % 200000), 'F', "
        "TIMESTAMP '2020-01-01' + (g % 2500) * interval '1 day', 'BF' || g, 'BVCH' || lpad(g::text, 12, '0'), 'M' || g, "
        "(ARRAY['CITY15','CARGO20','TOUR13'])[1 + g % 3], 'OT' || g, '00' || (g % 5), 900000 + g % 1000, g % 500, 180000, "
        "1080000, 20, (ARRAY['K','F',NULL,'B'])[1 + g % 4], g % 2, '10' FROM generate_series(0, 999999) g ON CONFLICT DO NOTHING;"
        "INSERT INTO POTANMUS (PM_BAYI, PM_NO, PM_TRH, PM_PER, PM_CINSIYET, PM_AD, PM_ADRES1, PM_SEMT, PM_IL, PM_TEL1, PM_TEL3, "
        "PM_EMAIL, NEREDEN, PM_DURUM, FILOMUS, PM_IRTIBAT, PM_ORG_TIP, PM_SONDURUM, PM_STATU) "
        "SELECT 'BV' || lpad((g % 50)::text, 3, '0'), g, TIMESTAMP '2024-01-01' + (g % 900) * interval '1 day', 'S' || (g % 9), "
        "(ARRAY['E','K','F'])[1 + g % 3], 'POTANSİYEL MÜŞTERİ ' || g, 'Adres ' || g, 'Semt', 'İZMİR', "
        "'0232 ' || lpad(g::text, 7, '0'), '0532 ' || lpad(g::text, 7, '0'), 'p' || g || '@ornek.example', "
        "(ARRAY['I','V','A','E'])[1 + g % 4], (g % 5)::text, CASE WHEN g % 7 = 0 THEN 'E' END, (ARRAY['Y','T','S'])[1 + g % 3], "
        "1 + g % 2, 'H', '-' FROM generate_series(0, 199999) g ON CONFLICT DO NOTHING;"
        "ANALYZE BASATIS; ANALYZE BAYICARI; ANALYZE ARAC; ANALYZE POTANMUS;"));

    // (1) the dealer sales invoice list: every sale of the bench dealers
    TSorgu s = EmptySorgu();
    s.GeriDon = QStringLiteral("T");
    s.BayiOrg = 3;
    s.AracOrg = -1;
    s.sec4 = 1;   // reversals too: the whole table
    const ReportQuery qs = TFormBayiAracSatFatLis::BuildQuery(0, s);
    const Figures fs = measure(c, qs, [&s] {
        Opened o;
        const size_t before = heapInUse();
        QElapsedTimer tm;
        tm.start();
        TFormBayiAracSatFatLis f(s, nullptr);
        f.run();
        f.show();
        QPixmap shot = f.grab();   // the first screen painted
        o.ms = double(tm.elapsed());
        o.rows = f.current()->recordCount();
        o.heap = heapInUse() > before ? heapInUse() - before : 0;
        f.close();
        return o;
    });
    std::printf("dealer sales list rows: %d\nbare libpq fetch: %.0f ms\nopen + first screen: %.0f ms\nratio: %.2f (target <= 1.5)\n"
                "memory of the list: %zu bytes a row\n",
                fs.rows, fs.bare, fs.open, fs.open / fs.bare, fs.bytesPerRow);
    std::fflush(stdout);

    // (2) the prospect list: every prospect of the bench dealers
    TSorgu p = EmptySorgu();
    p.GeriDon = QStringLiteral("T");
    p.BayiOrg = 3;
    p.AracOrg = -1;
    p.SorguSecLInt = -1;
    const ReportQuery qp = TFormPotMList::BuildQuery(0, p);
    const Figures fp = measure(c, qp, [&p] {
        Opened o;
        const size_t before = heapInUse();
        QElapsedTimer tm;
        tm.start();
        TFormPotMList f(p);
        f.run();
        f.show();
        QPixmap shot = f.grab();   // the first screen painted
        o.ms = double(tm.elapsed());
        o.rows = f.current()->recordCount();
        o.heap = heapInUse() > before ? heapInUse() - before : 0;
        f.close();
        return o;
    });
    std::printf("prospect list rows: %d\nbare libpq fetch: %.0f ms\nopen + first screen: %.0f ms\nratio: %.2f (target <= 1.5)\n"
                "memory of the list: %zu bytes a row\n",
                fp.rows, fp.bare, fp.open, fp.open / fp.bare, fp.bytesPerRow);
    SetMainConnection(nullptr);
    return 0;
}
