// Times the Excel table import of 50 000 workbook rows into STOKONER (mapping of five columns,
// every row new) against a bare libpq insert of the same rows, one PQexecParams each, in one
// transaction. Reading the workbook is timed apart. Target: the import within 3x the bare
// insert. Also states the heap per row of the read sheet. The median of 3 rounds is reported;
// the workbook is written once by python3-openpyxl.
#include "tests/support/test_registry.h"
#include "admin/imports/excel_import.h"
#include "core/app/application.h"
#include "core/db/pg_connection.h"
#include "tests/bench/bench_support.h"
#include "tests/support/test_db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <libpq-fe.h>
#include <vector>

VELMORA_TEST_ENTRY_POINT
{
    KeepLocalTimeZoneLoaded();
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 50000;
    const int rounds = 3;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("stokoner.xlsx"));
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys\nfrom openpyxl import Workbook\nwb = Workbook(write_only=True); ws = wb.create_sheet('Veri')\n"
                             "ws.append(['STOK_KOD', 'ONER_KAYNAK', 'ONER_KOD', 'STOK_ADI', 'FIYAT_LISTE'])\n"
                             "for i in range(int(sys.argv[2])):\n"
                             "    ws.append(['P-%07d' % i, 'Kaynak %d' % (i % 40), 'R%07d' % i, 'Parça adı %d' % i, 10 + (i % 997) / 4])\n"
                             "wb.save(sys.argv[1])\n"),
              file, QString::number(rows)});
    if (!py.waitForFinished(600000) || py.exitCode() != 0) {
        // Reached when Python cannot be started, runs past 600 000 ms (ten minutes) or exits with
        // an error. In the first two cases the captured error text may be empty.
        std::fprintf(stderr, "workbook not written: %s\n", py.readAllStandardError().constData());
        return 1;
    }

    PgConnection admin, db;
    admin.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    db.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
    const QVector<ImportColumn> columns = ImportTableColumns(db, QStringLiteral("STOKONER"));
    const QVector<QPair<QString, QString>> mapping{{"STOK_KOD", "STOK_KOD"}, {"ONER_KAYNAK", "ONER_KAYNAK"},
                                                   {"ONER_KOD", "ONER_KOD"}, {"STOK_ADI", "STOK_ADI"},
                                                   {"FIYAT_LISTE", "FIYAT_LISTE"}};
    std::vector<double> read, imported, bare;
    double bytesPerRow = 0;
    for (int round = 0; round < rounds; ++round) {
        admin.exec(QStringLiteral("DELETE FROM STOKONER"));
        // DELETE only marks rows dead, and VACUUM clears them so that a later round does not
        // insert into a bloated table. It is sent in a call of its own because PostgreSQL refuses
        // VACUUM inside a transaction block.
        admin.exec(QStringLiteral("VACUUM STOKONER"));
        const size_t before = heapInUse();
        QElapsedTimer t;
        t.start();
        const ExcelSheet sheet = ExcelReader::readSheet(file);
        read.push_back(t.nsecsElapsed() / 1e6);
        // Measured while the sheet is held and after the read time is stored. rowCount() includes
        // the heading row, so 50 000 data rows are divided by 50 001. Only the last round's figure
        // is printed.
        bytesPerRow = double(heapInUse() - before) / std::max(1, sheet.rowCount());
        t.restart();
        const TableImportResult r = RunTableImport(db, sheet, QStringLiteral("STOKONER"), columns, mapping, QString(), false);
        imported.push_back(t.nsecsElapsed() / 1e6);
        // Each workbook row has to be added as a new one. With fewer rows added, the import would
        // have done less work than the bare insert and the ratio would mean nothing.
        if (!r.done || r.added != rows) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(r.message));
            return 1;
        }

        // The same rows through libpq alone: text values, one statement each, one transaction.
        admin.exec(QStringLiteral("DELETE FROM STOKONER"));
        // Gives the bare insert the same emptied table the import had. Both statements run before
        // t.restart(), so they are not timed.
        admin.exec(QStringLiteral("VACUUM STOKONER"));
        pg_conn *raw = db.handle();
        // The cast gives $5 its type, so the server parses the cell's text as a number and needs a
        // point as the decimal sign. The second data row, for instance, has the price 10 + 1 / 4 =
        // 10.25.
        const char *sql = "INSERT INTO STOKONER (STOK_KOD, ONER_KAYNAK, ONER_KOD, STOK_ADI, FIYAT_LISTE) "
                          "VALUES ($1, $2, $3, $4, CAST($5 AS double precision))";
        // Owns the UTF-8 bytes that values[] points into. The buffers have to stay alive until
        // PQexecParams returns, which a temporary from toUtf8() would not.
        std::vector<QByteArray> cells(5);
        t.restart();
        PQclear(PQexec(raw, "BEGIN"));
        // Starts at 1 because row 0 of the sheet holds the column headings.
        for (int i = 1; i < sheet.rowCount(); ++i) {
            const char *values[5];
            for (int c = 0; c < 5; ++c) {
                cells[c] = sheet.text(i, c).toUtf8();
                // The pointer is taken after the assignment, as storing the new text may replace
                // the buffer of the row before.
                values[c] = cells[c].constData();
            }
            PGresult *res = PQexecParams(raw, sql, 5, nullptr, values, nullptr, nullptr, 0);
            if (PQresultStatus(res) != PGRES_COMMAND_OK) {
                std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(raw));
                return 1;
            }
            PQclear(res);
        }
        // COMMIT belongs to the timed part, since this is where the server makes the rows durable.
        // Leaving it out would make the bare side look faster than it is.
        PQclear(PQexec(raw, "COMMIT"));
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    admin.execScript(QStringLiteral("DELETE FROM STOKONER;"));
    const double ratio = median(imported) / std::max(1.0, median(bare));
    std::printf("excel import of %d rows into STOKONER: read %.0f ms (%.0f bytes per row held), import %.0f ms, "
                "bare libpq insert %.0f ms, ratio %.2f (target 3.0)\n",
                rows, median(read), bytesPerRow, median(imported), median(bare), ratio);
    return ratio <= 3.0 ? 0 : 2;
}
