// Times the lists of the control forms, the technical support requests and the quality reports
// on large tables: control forms over vehicles with ten work orders each (the list joins the
// work-order figures per chassis), requests with a text search, and reports; each against a
// bare libpq fetch of the same statement. Then the draw of a request number among the requests
// of the year, and the open of one control form. Runs on the test database of a test run
// (tests/support/test_db.h). Arguments: forms (default 20000), requests (50000).
#include "tests/support/test_registry.h"
#include "claims/control_form.h"
#include "claims/quality_report.h"
#include "claims/technical_support.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/runtime/runtime_state.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Measures three lists, the draw of a request number and the open of one form, each over five
// rounds and printed as a median. The entry point sets the login globals, creates the data module,
// fills the tables through a separate admin connection and passes each list to timeList. There the
// list's TableBr is closed and reopened under the timer, and the SQL it then reports goes to
// bareFetch, so both times follow the filter the list has at that moment. A list must therefore be
// set up with its createform before it is timed.
template <class List> void timeList(const char *what, List *list, PgConnection &admin, const QVariantMap &params,
                                    int rounds)
{
    std::vector<double> open, bare;
    int rows = 0;
    for (int i = 0; i < rounds; ++i) {
        // Closing comes before the timer starts, so each round pays for a full open and none for
        // dropping the previous rows.
        list->TableBr->close();
        QElapsedTimer t;
        t.start();
        list->TableBr->open();
        // Events queued by the open are handled inside the timed span, so work the list has put
        // off to the event loop counts too.
        QCoreApplication::processEvents();
        open.push_back(double(t.elapsed()));
        rows = list->TableBr->recordCount();
        QString sql = list->TableBr->sql();
        // bareFetch gets one finished SQL text, so each named parameter is written into it: with
        // ORG = 0, ":ORG" becomes "0". Values go in without quotes and must already read as SQL
        // literals, and they must equal what the list itself binds, or the two times would belong
        // to different result sets.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            sql.replace(QLatin1Char(':') + it.key(), it.value().toString());
        bare.push_back(double(bareFetch(admin, sql).ms));
    }
    // The row count is that of the last round, while both times are medians over all rounds.
    std::printf("%-34s rows %7d  list open %6.0f ms  bare fetch %6.0f ms (median of %d)\n", what, rows, median(open),
                median(bare), rounds);
}

}   // namespace

// The row counts enter the fill script through arg(), which replaces each %1 and %2. The modulo
// signs in that SQL keep a space before their number, as in "n % 6", because a % directly followed
// by a digit would be taken as a place marker. The default 20000 forms give 200000 work orders,
// since g runs from 0 to 9 for each chassis.
VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int forms = argc > 1 ? atoi(argv[1]) : 20000;
    const int requests = argc > 2 ? atoi(argv[2]) : 50000;
    const int rounds = 5;

    ResetRuntimeState();
    FirmDatabaseName = QStringLiteral("NORVA2026");
    FirmYearText = QStringLiteral("2025");
    DbUserName = TestDatabase::instance().appUser();
    DbPassword = TestDatabase::instance().appPassword();
    CurrentUser.login = QStringLiteral("bench");
    CurrentUser.claim = QStringLiteral("Y");
    CurrentUser.diger06 = QStringLiteral("Y");
    CurrentUser.diger15 = QStringLiteral("T");
    CurrentUser.diger17 = QStringLiteral("T");
    CurrentUser.per_kod = QStringLiteral("1");
    CurrentUser.org_tip = 3;
    ScriptedUiScope ui;
    ModuleNumber = 1;
    if (DM1Create(TestDatabase::instance().appSettings()) != DmResult::Accepted) {
        std::fprintf(stderr, "data module failed\n");
        // Leaves before the admin connection is opened and the tables are filled, with an exit
        // code that tells the caller no figures were produced.
        return 1;
    }
    PgConnection admin;
    admin.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    QElapsedTimer fill;
    fill.start();
    admin.execScript(QStringLiteral(
        "INSERT INTO KONTFORMM (KF_ID, KF_TARIH, KF_USER, KF_BAYI, KF_SASE, KF_PLAKA, KF_STATU, KF_FIRMA_ADI1, KF_KONBASTRH) "
        "SELECT 100000 + n, TIMESTAMP '2025-01-01' + n * interval '1 minute', '001', '0000600210', 'BENCHKF' || lpad(n::text, 8, '0'), "
        "'34 B ' || n, (ARRAY[10, 20, 30, 60, 80, 90])[1 + n % 6], 'Müşteri ' || n, TIMESTAMP '2024-06-01' "
        "FROM generate_series(1, %1) n;"
        "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP, SASI_NO, KM, ARAC_GIRIS_TRH) "
        "SELECT '0000600210', 'BK' || lpad(n::text, 7, '0') || g, (ARRAY['U', 'B', 'A'])[1 + g % 3], "
        "'BENCHKF' || lpad(n::text, 8, '0'), g * 10000, TIMESTAMP '2024-06-01' + g * interval '30 days' "
        "FROM generate_series(1, %1) n, generate_series(0, 9) g;"
        "INSERT INTO TDTFORM (TDT_NO, TDT_FORM_NO, TDT_BAYI, TDT_ORG, TDT_TALEP_TIP, TDT_STATU, TDT_GON_TRH, TDT_FIRMA_ADI1, "
        "TDT_MODEL_KOD, TDT_SASE) "
        "SELECT 100000 + n, CASE WHEN n % 2 = 0 THEN '250000' || lpad((n / 2)::text, 3, '0') ELSE 'B' || n END, "
        "CASE WHEN n % 2 = 0 THEN 'DMS' ELSE '0000600210' END, 1 + n % 2, 1 + n % 3, (ARRAY[10, 20, 30, 40, 55, 60])[1 + n % 6], "
        "TIMESTAMP '2025-01-01' + n * interval '5 minutes', 'Firma ' || n, 'CITY15', 'BENCHKF' || lpad(n::text, 8, '0') "
        "FROM generate_series(1, %2) n;"
        "INSERT INTO UKRM (UKR_BAYI, UKR_ID, UKR_TRH, UKR_KONU, UKR_STATU) "
        "SELECT '0000600210', 100000 + n, DATE '2025-01-01' + (n % 300), 'Konu ' || n, n % 5 FROM generate_series(1, %2) n;"
        "ANALYZE KONTFORMM; ANALYZE ISEMRI; ANALYZE TDTFORM; ANALYZE UKRM;")
                         .arg(forms)
                         .arg(requests));
    std::printf("filled %d control forms with %d work orders, %d requests and %d reports in %lld ms\n", forms, forms * 10,
                requests, requests, fill.elapsed());

    auto *kf = new TFormKontrolBr;
    kf->setkeyfield(QStringLiteral("KF_ID"));
    kf->createform(false, false, false, true, false, false);
    timeList("control form list, every status", kf, admin, {}, rounds);
    kf->applyFilter(2);
    timeList("control form list, ten visits", kf, admin, {}, rounds);

    auto *tdt = new TFormTDTBr;
    tdt->setkeyfield(QStringLiteral("TDT_NO"));
    tdt->setsomethings();
    tdt->createform(false, false, false, true, false, false);
    timeList("request list, open requests", tdt, admin, {{QStringLiteral("ORG"), 0}, {QStringLiteral("TIP"), 0}}, rounds);

    auto *ukr = new TFormbrUKR;
    ukr->setkeyfield(QStringLiteral("UKR_ID"));
    ukr->setsomethings();
    ukr->createform(false, false, false, true, false, true);
    timeList("report list, every open report", ukr, admin, {{QStringLiteral("STATU"), 99}}, rounds);

    std::vector<double> draw;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        // The draw runs in a transaction of its own, and the timer covers begin, call and rollback
        // together.
        admin.begin();
        admin.exec(QStringLiteral("SELECT * FROM SP_NEW_TDTFORM('250000')"));
        // Rolling back removes any rows the draw wrote, so every round draws against the same set
        // of requests.
        admin.rollback();
        // Nanoseconds divided by 1e6 keep the fraction of a millisecond, which elapsed() would cut
        // off: 2 400 000 ns is stored as 2.4.
        draw.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("request number drawn among %d requests: %.1f ms\n", requests, median(draw));

    std::vector<double> openForm;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        // 100004 is the KF_ID of the filled row n = 4, with chassis BENCHKF00000004 and its ten
        // work orders at 0 to 90000 km. The forms argument must be at least 4 for the fill to
        // create that row.
        auto *f = new TFormKontrol(100004);
        openForm.push_back(double(t.elapsed()));
        // The form is destroyed after its time is taken, so the next round builds a new one and
        // teardown stays out of the figure.
        delete f;
    }
    std::printf("control form opened (10 work orders, %d work orders in all): %.0f ms\n", forms * 10, median(openForm));
    return 0;
}
