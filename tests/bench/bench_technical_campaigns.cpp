// Times a recall campaign of 50 000 vehicles opened in the technical-campaign form with its
// statistics, against a bare libpq fetch of the same rows, with the memory the opened rows
// take against the size of their text; and the chassis import of 50 000 rows from an .xls
// file against a bare libpq insert of the same chassis in one transaction. Runs against the
// test database of the environment (see tests/support/test_db.h); the first argument changes
// the number of vehicles (at most 65 000, the .xls row limit).
#include "tests/support/test_registry.h"
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/runtime/runtime_state.h"
#include "tests/bench/bench_support.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "workshop/technical_campaigns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <libpq-fe.h>
#include <unistd.h>

// Starts the data module, then seeds campaign 9800 with n vehicles and leaves 9801 and 9802 empty.
// Opening is timed by moving the form from the empty campaign to the full one, against a bare
// fetch of the form's own vehicle statement; a plain Dataset then shows what the rows take without
// the form. For the import, a Python script writes the .xls, which the form loads into 9801 while
// a bare insert fills 9802. Medians of the rounds are printed. The three campaigns are deleted
// before seeding and again at the end, so a repeated run starts alike.
VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 50000;

    ResetRuntimeState();
    ModuleNumber = 1;
    FirmDatabaseName = QStringLiteral("NORVA2026");
    DbUserName = TestDatabase::instance().appUser();
    DbPassword = TestDatabase::instance().appPassword();
    CurrentUser.login = QStringLiteral("bench");
    CurrentUser.dispoz = QStringLiteral("Y");
    CurrentUser.org_tip = 3;
    ScriptedUiScope ui;
    StartupMode = 0;
    if (DM1Create(TestDatabase::instance().appSettings()) != DmResult::Accepted) {
        // Leaves before the admin connection is opened and anything is seeded, so there are no
        // campaign rows to remove on this path.
        std::fprintf(stderr, "data module did not start\n");
        return 1;
    }
    PgConnection db;
    db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    db.execScript(QStringLiteral("DELETE FROM KAMPANYA WHERE DOC_NO BETWEEN 9800 AND 9802; DELETE FROM KAMPDOC WHERE DOC_NO BETWEEN 9800 AND 9802;"
                                 "INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, TARIH, AKTIF, TIP, ORG_TIP) VALUES "
                                 "(9800, 'GERİ ÇAĞIRMA', now(), 'E', 'K', 1), (9801, 'AKTARIM', now(), 'E', 'K', 1), "
                                 "(9802, 'AKTARIM YALIN', now(), 'E', 'K', 1);"));
    db.exec(QStringLiteral("INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI, YAP_BAYI, YAP_IENO, YAP_TRH, YAP_KM, PLAKA_NO, MUS_ADI1) "
                           "SELECT 9800, 'NMTRC' || lpad(g::text, 12, '0'), CASE WHEN g % 3 = 0 THEN 1 ELSE 0 END, "
                           "CASE WHEN g % 3 = 0 THEN '0000600210' END, CASE WHEN g % 3 = 0 THEN 'IE' || g END, "
                           "CASE WHEN g % 3 = 0 THEN now() END, CASE WHEN g % 3 = 0 THEN g END, '34 RC ' || g, 'Müşteri ' || g "
                           "FROM generate_series(1, :N) g"),
            {{QStringLiteral("N"), n}});
    db.execScript(QStringLiteral("ANALYZE KAMPANYA;"));

    // Opening the campaign: the form moves to it, its vehicles open and the statistics follow.
    TFormKampanya2 form(QStringLiteral("K"));
    form.show();
    const QString sql = form.QKampanya->sql();
    bareFetch(db, sql, {QByteArray("9800")});
    std::vector<double> bareMs, openMs, ratioMem;
    qint64 textBytes = 0;
    for (int round = 0; round < 5; ++round) {
        // The value travels as text and fills the statement's DOC_NO parameter. bareFetch clears
        // its result before returning, so those rows are not in the heap baseline below.
        const Bare bare = bareFetch(db, sql, {QByteArray("9800")});
        // Kept beyond the loop: the Dataset rounds further down divide by it, and the summary
        // prints it in kB.
        textBytes = bare.textBytes;
        // Steps to a campaign without vehicles first, outside the clock. Without this the form
        // would already stand on 9800 from the second round on, and the timed locate would be no
        // change of campaign.
        form.QKampDoc->locate(QStringLiteral("DOC_NO"), 9801);
        const size_t before = heapInUse();
        QElapsedTimer t;
        t.start();
        // No events are processed here before the clock is read, so the figure holds just the work
        // done inside this call.
        form.QKampDoc->locate(QStringLiteral("DOC_NO"), 9800);
        const qint64 ms = t.elapsed();
        const size_t after = heapInUse();
        bareMs.push_back(double(bare.ms));
        openMs.push_back(double(ms));
        // Heap growth per byte of value text: 30 MB more heap for 10 MB of text gives 3.0.
        ratioMem.push_back(double(after - before) / double(bare.textBytes));
    }
    // The rows alone: the vehicle list's dataset opened by itself.
    std::vector<double> dsMem;
    for (int round = 0; round < 3; ++round) {
        // A fresh Dataset each round, destroyed with the loop body, so no earlier round's rows are
        // in the next baseline.
        Dataset d;
        d.setSql(sql);
        d.setParam(QStringLiteral("DOC_NO"), 9800);
        // Read once the statement and its value are set, which leaves the growth from open()
        // alone.
        const size_t before = heapInUse();
        d.open();
        // The divisor comes from the last bare fetch above; statement and campaign are the same,
        // so the text size still applies.
        dsMem.push_back(double(heapInUse() - before) / double(textBytes));
    }
    std::printf("campaign of %d vehicles: bare libpq %.0f ms  form with statistics %.0f ms  ratio %.2f  "
                "dataset memory / text %.2f  form memory / text %.2f (text %lld kB)  done %s\n",
                form.QKampanya->recordCount(), median(bareMs), median(openMs), median(openMs) / std::max(1.0, median(bareMs)),
                median(dsMem), median(ratioMem), qlonglong(textBytes / 1024), qPrintable(form.lblGelen->text()));

    // The import: an .xls of n chassis, against one bare multi-row insert in a transaction.
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("chassis.xls"));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys, xlwt\nwb = xlwt.Workbook(); ws = wb.add_sheet('S')\n"
                                                  "for i in range(int(sys.argv[2])): ws.write(i, 0, 'NMTIM%012d ' % i)\n"
                                                  "wb.save(sys.argv[1])\n"),
             file, QString::number(n)});
    p.waitForFinished(120000);
    QStringList chassis;
    for (int i = 0; i < n; ++i) chassis << QStringLiteral("NMTIM%1").arg(i, 12, 10, QLatin1Char('0'));
    const QByteArray array = "{" + chassis.join(QLatin1Char(',')).toUtf8() + "}";
    std::vector<double> bareIns, importMs;
    for (int round = 0; round < 3; ++round) {
        // Empties both targets outside the clock, so each round inserts all n rows again. It also
        // makes the count after the loop that of the last import, not a sum over three.
        db.exec(QStringLiteral("DELETE FROM KAMPANYA WHERE DOC_NO IN (9801, 9802)"));
        QElapsedTimer t;
        t.start();
        // BEGIN and COMMIT both lie within the timed span, so the bare figure includes making the
        // rows durable. Each PGresult belongs to the caller and is cleared at once.
        PQclear(PQexec(db.handle(), "BEGIN"));
        // All chassis go as one array literal in a single parameter, which unnest turns back into
        // rows, so one round trip is enough. The generated codes hold no commas, quotes or braces,
        // so they need no quoting.
        const char *values[] = {array.constData()};
        PGresult *r = PQexecParams(db.handle(),
                                   "INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI) SELECT 9802, s, 0 FROM unnest($1::text[]) s",
                                   1, nullptr, values, nullptr, nullptr, 0);
        PQclear(r);
        PQclear(PQexec(db.handle(), "COMMIT"));
        bareIns.push_back(double(t.elapsed()));
        // Selects the campaign that receives the import, before the clock is restarted.
        form.QKampDoc->locate(QStringLiteral("DOC_NO"), 9801);
        t.restart();
        // Reading the .xls counts here, whereas the bare side's array was built before its clock
        // started.
        form.importChassisFile(file);
        importMs.push_back(double(t.elapsed()));
    }
    const int imported = db.exec(QStringLiteral("SELECT COUNT(*) FROM KAMPANYA WHERE DOC_NO = 9801")).value(0, 0).toInt();
    std::printf("import of %d chassis: bare libpq insert %.0f ms  import from .xls %.0f ms  ratio %.2f\n", imported,
                median(bareIns), median(importMs), median(importMs) / std::max(1.0, median(bareIns)));
    std::printf("cores: %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
    form.hide();
    db.execScript(QStringLiteral("DELETE FROM KAMPANYA WHERE DOC_NO BETWEEN 9800 AND 9802; DELETE FROM KAMPDOC WHERE DOC_NO BETWEEN 9800 AND 9802;"));
    return 0;
}
