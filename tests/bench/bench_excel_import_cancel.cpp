// A long Excel table import stopped by "İptal": 1,000,000 workbook rows (argument 1 gives
// another count) into KARGOTAKIP, cancelled once the progress passes 50. Times the reading of
// the workbook, the import up to the cancel and the way back (from the cancel until the import
// has returned, the rollback included), and checks the table's row digest before and after:
// the run fails (exit 2) when the table changed or the way back took more than 5 s.
#include "tests/support/test_registry.h"
#include "admin/imports/excel_import.h"
#include "core/app/application.h"
#include "core/db/pg_connection.h"
#include "tests/support/test_db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

VELMORA_TEST_ENTRY_POINT
{
    KeepLocalTimeZoneLoaded();
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kargo.xlsx"));
    QElapsedTimer t;
    t.start();
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys\nfrom openpyxl import Workbook\nwb = Workbook(write_only=True); ws = wb.create_sheet('Veri')\n"
                             "ws.append(['BELGE_NO'])\n"
                             "for i in range(int(sys.argv[2])):\n    ws.append(['K-%08d' % i])\nwb.save(sys.argv[1])\n"),
              file, QString::number(rows)});
    if (!py.waitForFinished(1800000) || py.exitCode() != 0) {
        std::fprintf(stderr, "workbook not written: %s\n", py.readAllStandardError().constData());
        return 1;
    }
    const double written = t.nsecsElapsed() / 1e6;

    PgConnection db;
    db.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
    db.exec(QStringLiteral("INSERT INTO KARGOTAKIP (BELGE_NO, TAKIP_NO) VALUES ('K-00000007', 'önceden')"));
    const QString digestSql = QStringLiteral("SELECT count(*) || ':' || COALESCE(md5(string_agg(x::text, '|' ORDER BY x::text)), '') "
                                             "FROM KARGOTAKIP x");
    const QString before = db.exec(digestSql).value(0, 0).toString();
    const QVector<ImportColumn> columns = ImportTableColumns(db, QStringLiteral("KARGOTAKIP"));

    t.restart();
    // The sheet's XML of a million rows is larger than the part limit of a workstation's reads.
    ExcelLimits limits;
    limits.partBytes = 512ll << 20;
    const ExcelSheet sheet = ExcelReader::readSheet(file, 0, limits);
    const double read = t.nsecsElapsed() / 1e6;
    QElapsedTimer cancelled;
    t.restart();
    const TableImportResult r = RunTableImport(db, sheet, QStringLiteral("KARGOTAKIP"), columns, {{"BELGE_NO", "BELGE_NO"}},
                                               QString(), false, [&](int percent) {
                                                   if (percent < 50) return true;
                                                   if (!cancelled.isValid()) cancelled.start();
                                                   return false;
                                               });
    const double untilCancel = (t.nsecsElapsed() - (cancelled.isValid() ? cancelled.nsecsElapsed() : 0)) / 1e6;
    const double back = cancelled.isValid() ? cancelled.nsecsElapsed() / 1e6 : -1;
    const QString after = db.exec(digestSql).value(0, 0).toString();
    db.exec(QStringLiteral("DELETE FROM KARGOTAKIP WHERE BELGE_NO = 'K-00000007'"));
    std::printf("excel import of %d rows into KARGOTAKIP cancelled at 50%%: workbook written in %.0f ms, read %.0f ms, "
                "import until the cancel %.0f ms, back from the cancel %.0f ms, table %s (%s)\n",
                rows, written, read, untilCancel, back, before == after ? "unchanged" : "CHANGED", qPrintable(after));
    if (!r.cancelled) {
        std::fprintf(stderr, "not cancelled: %s\n", qPrintable(r.message));
        return 1;
    }
    return before == after && back < 5000 ? 0 : 2;
}
