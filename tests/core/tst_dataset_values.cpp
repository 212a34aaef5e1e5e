// Values of an opened dataset read back exactly: per type (nulls, empty texts, Turkish letters,
// integer extremes, doubles, dates and timestamps far from today) through the fields, the grid
// model and the export, in the binary and in the text form of the rows; edits overlay the rows
// as read; long results across many fetch chunks; a statement failing halfway through.
#include "core/data/field_roles.h"
#include "core/db/dataset.h"
#include "core/export/export_table.h"
#include "core/export/grid_export.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <cmath>
#include <cstring>
#include <libpq-fe.h>

namespace {

// Stores rows of extreme, empty and null values in a real table and checks that they read back
// exactly, by field, grid model and export. The fixture text below is run once through the shared
// connection, and the positional inserts depend on its column order. Data-driven tests then open a
// Dataset over it and compare variants through one strict equality helper, against literals or
// against a plain result of the same statement. Edits to the fixture rows are cached and
// cancelled, so later tests find the table as it was. Generated series and small extra tables
// cover long results, a single run of a statement, failure midway and a changed column type.
const char *kTable =
    "DROP TABLE IF EXISTS TDV;"
    "CREATE TABLE TDV (N integer PRIMARY KEY, I2 smallint, I4 integer, I8 bigint, F8 double precision, F4 real,"
    "  NUM numeric(30,6), TXT varchar(40), MEMO text, D date, TS timestamp(3), TS6 timestamp(6), B boolean, BY bytea);"
    "INSERT INTO TDV (N) VALUES (1);"
    "INSERT INTO TDV VALUES (2, -32768, -2147483648, -9223372036854775808, -1.7976931348623157e308, -3.4e38,"
    "  -123456789.123456, '', '', '0001-01-01', '1899-12-31 23:59:59.999', '1899-12-31 23:59:59.9995', false, '');"
    "INSERT INTO TDV VALUES (3, 32767, 2147483647, 9223372036854775807, 1e300, 0.1, 0.1,"
    "  'Çağrı Şükrü İĞDIR ığüşöç', E'satır\\nikinci satır', '2150-12-31', '2150-06-01 12:34:56.789',"
    "  '2026-01-01 08:00:00.1235', true, '\\x00ff10');"
    "INSERT INTO TDV VALUES (4, 0, 0, 0, 0.1, 1.5, 0, ' boşluklu ', 'Ö', '1900-01-01', '2000-01-01 00:00:00.001',"
    "  '1969-12-31 23:59:59.999999', true, NULL);";

// Same type, same nullness and the same value (doubles bit for bit, timestamps to the ms).
bool same(const QVariant &a, const QVariant &b)
{
    // Type comes first because QVariant's own == converts between numeric types, so an int 5 would
    // pass for a bigint 5. After this line both sides are null or neither is, so checking one of
    // them is enough.
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull()) return false;
    if (a.isNull()) return true;
    switch (a.typeId()) {
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        // Comparing the bytes tells 0.0 from -0.0 and shows a loss in the last digit, which a
        // tolerant comparison would let through.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case QMetaType::QDateTime:
        // The ISO text compares the wall-clock reading down to the millisecond. The time spec is
        // checked besides, so a UTC value with the same reading does not pass for a local one.
        return a.toDateTime().toString(Qt::ISODateWithMs) == b.toDateTime().toString(Qt::ISODateWithMs)
               && a.toDateTime().timeSpec() == b.toDateTime().timeSpec();
    default:
        return a == b;
    }
}

QByteArray show(const QVariant &v)
{
    // Seventeen significant digits are enough to tell any two doubles apart, so a failure message
    // can show 0.30000000000000004 against 0.3. Dates go through toDateTime() too, and so print
    // with a midnight time.
    return QByteArray(v.typeName() ? v.typeName() : "invalid") + (v.isNull() ? " null" : " ") +
           (v.typeId() == QMetaType::Double ? QByteArray::number(v.toDouble(), 'g', 17)
                                            : v.toDateTime().isValid() ? v.toDateTime().toString(Qt::ISODateWithMs).toUtf8()
                                                                       : v.toString().toUtf8());
}

QDateTime local(int y, int mo, int d, int h, int mi, int s, int ms)
{
    // Local time is part of the expected value, since same() also compares the time spec.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

}  // namespace

class TstDatasetValues : public QObject {
    Q_OBJECT
    PgConnection db;

    // The values of one row of `ds` as the grid's dataset export hands them to the writers.
    static QVector<QVariant> exportedRow(GridView &grid, int row)
    {
        // Builds a new source for each call, so the row reflects the dataset at that moment,
        // including an edit not yet posted. The loop makes row + 2 calls because one row comes
        // ahead of the records: for row 2 the fourth call delivers the record. If the source ends
        // early the result is an empty vector.
        auto src = gridDatasetSource(&grid);
        src->rewind();
        ExportRow r;
        for (int i = 0; i <= row + 1; ++i)
            if (!src->next(r)) return {};
        return r.values;
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        // The literal holds Turkish letters as UTF-8 bytes, so it has to be decoded as UTF-8
        // before it goes to the server.
        db.execScript(QString::fromUtf8(kTable));
    }

    // Each value as written, read back through a field.
    void storedValuesComeBack_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("want");
        // A QVariant built from a QMetaType is null but keeps its type. A default QVariant() would
        // have no type and fail in same(), so these rows check that a null still tells which
        // column type it came from.
        QTest::newRow("null integer") << 1 << "I4" << QVariant(QMetaType(QMetaType::Int));
        QTest::newRow("null text") << 1 << "TXT" << QVariant(QMetaType(QMetaType::QString));
        QTest::newRow("null date") << 1 << "D" << QVariant(QMetaType(QMetaType::QDate));
        QTest::newRow("null timestamp") << 1 << "TS" << QVariant(QMetaType(QMetaType::QDateTime));
        QTest::newRow("null double") << 1 << "F8" << QVariant(QMetaType(QMetaType::Double));
        QTest::newRow("null bytea") << 1 << "BY" << QVariant(QMetaType(QMetaType::QByteArray));
        // A smallint is expected as a plain int, the same variant type as an integer column.
        QTest::newRow("smallint min") << 2 << "I2" << QVariant(-32768);
        QTest::newRow("smallint max") << 3 << "I2" << QVariant(32767);
        // Written as a subtraction because 2147483648 does not fit an int: the direct literal
        // would have a wider type, and so would its variant.
        QTest::newRow("integer min") << 2 << "I4" << QVariant(int(-2147483647 - 1));
        QTest::newRow("integer max") << 3 << "I4" << QVariant(2147483647);
        QTest::newRow("bigint min") << 2 << "I8" << QVariant(qlonglong(std::numeric_limits<qint64>::min()));
        QTest::newRow("bigint max") << 3 << "I8" << QVariant(qlonglong(std::numeric_limits<qint64>::max()));
        QTest::newRow("double lowest") << 2 << "F8" << QVariant(-1.7976931348623157e308);
        QTest::newRow("double 1e300") << 3 << "F8" << QVariant(1e300);
        QTest::newRow("double 0.1") << 4 << "F8" << QVariant(0.1);
        // Widening the stored float would give 0.10000000149011612. The expected value is the
        // double nearest to the decimal 0.1, bit for bit.
        QTest::newRow("real 0.1") << 3 << "F4" << QVariant(0.1);
        QTest::newRow("numeric 0.1") << 3 << "NUM" << QVariant(0.1);
        QTest::newRow("numeric negative") << 2 << "NUM" << QVariant(-123456789.123456);
        // The variant holds an empty string but is itself not null, unlike the "null text" row, so
        // an empty text must stay distinct from NULL here.
        QTest::newRow("empty text") << 2 << "TXT" << QVariant(QString());
        QTest::newRow("Turkish letters") << 3 << "TXT" << QVariant(QStringLiteral("Çağrı Şükrü İĞDIR ığüşöç"));
        QTest::newRow("blanks kept") << 4 << "TXT" << QVariant(QStringLiteral(" boşluklu "));
        QTest::newRow("memo with line break") << 3 << "MEMO" << QVariant(QStringLiteral("satır\nikinci satır"));
        QTest::newRow("date year 1") << 2 << "D" << QVariant(QDate(1, 1, 1));
        QTest::newRow("date before 1900") << 4 << "D" << QVariant(QDate(1900, 1, 1));
        QTest::newRow("date after 2100") << 3 << "D" << QVariant(QDate(2150, 12, 31));
        QTest::newRow("timestamp ms before 1900") << 2 << "TS" << QVariant(local(1899, 12, 31, 23, 59, 59, 999));
        QTest::newRow("timestamp ms after 2100") << 3 << "TS" << QVariant(local(2150, 6, 1, 12, 34, 56, 789));
        QTest::newRow("timestamp 1 ms after 2000") << 4 << "TS" << QVariant(local(2000, 1, 1, 0, 0, 0, 1));
        // The column holds .1235 seconds, halfway between two milliseconds, and the later one,
        // .124, is expected.
        QTest::newRow("microseconds round up") << 3 << "TS6" << QVariant(local(2026, 1, 1, 8, 0, 0, 124));
        // From 23:59:59.9995 the rounding reaches a full second and has to carry through minute,
        // hour, day, month and year.
        QTest::newRow("rounding carries into 1900") << 2 << "TS6" << QVariant(local(1900, 1, 1, 0, 0, 0, 0));
        // The stored moment is one microsecond before 1970-01-01, so its distance from that date
        // is negative. Rounding must still go to the nearest millisecond, which is midnight
        // itself.
        QTest::newRow("rounding carries into 1970") << 4 << "TS6" << QVariant(local(1970, 1, 1, 0, 0, 0, 0));
        QTest::newRow("false") << 2 << "B" << QVariant(false);
        QTest::newRow("true") << 3 << "B" << QVariant(true);
        // The length is given because the first byte is zero; without it the array would end
        // before that byte and be empty.
        QTest::newRow("bytes") << 3 << "BY" << QVariant(QByteArray("\x00\xff\x10", 3));
        QTest::newRow("no bytes") << 2 << "BY" << QVariant(QByteArray(""));
    }
    void storedValuesComeBack()
    {
        QFETCH(int, n);
        QFETCH(QString, field);
        QFETCH(QVariant, want);
        Dataset ds(&db);
        ds.setSql(QStringLiteral("SELECT * FROM TDV ORDER BY N"));
        ds.open();
        // Moves the cursor to the wanted record; field() below reads from the current one.
        QVERIFY(ds.locate(QStringLiteral("N"), n));
        const QVariant got = ds.field(field).value();
        QVERIFY2(same(got, want), QByteArray(show(got) + " != " + show(want)).constData());
    }

    // Every cell of both forms of the rows agrees with the statement's own single result, read
    // through a field, the grid model (value and shown text) and the grid's dataset export.
    void everyPathAgreesWithTheResult_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("binary rows") << QStringLiteral("SELECT * FROM TDV ORDER BY N");
        // A uuid has no binary form the store reads, so these rows travel as text.
        QTest::newRow("text rows") << QStringLiteral(
            "SELECT *, '6f1c1a52-0d3e-4c7e-9d0e-3b9a5a1f2e11'::uuid AS U, interval '1 day 02:03' AS IV FROM TDV ORDER BY N");
    }
    void everyPathAgreesWithTheResult()
    {
        QFETCH(QString, sql);
        // The reference is a separate run of the same statement. Its ORDER BY on the primary key
        // makes row r the same record in both runs.
        const PgResult ref = db.exec(sql);
        Dataset ds(&db);
        ds.setSql(sql);
        ds.open();
        // Equal counts are needed first, because the loops below take their bounds from the
        // reference and would not notice surplus rows or columns in the dataset.
        QCOMPARE(ds.recordCount(), ref.rowCount());
        QCOMPARE(ds.fieldCount(), ref.columnCount());
        DatasetModel model(&ds);
        GridView grid(nullptr, QStringLiteral("cxGrid1DBTableView1"));
        grid.setModel(&model);
        if (ScreenshotsWanted()) {
            grid.resize(1400, 260);
            grid.show();
            QCoreApplication::processEvents();
            // The data tag becomes part of the file name with its blanks replaced, for example
            // dataset_values_binary_rows.png.
            SaveScreenshot(&grid, QStringLiteral("dataset_values_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
        }
        // The export delivers its values in the order of the visible fields, so this list turns a
        // field name into an export position.
        const QStringList shown = grid.visibleFields();
        for (int r = 0; r < ref.rowCount(); ++r) {
            // Record numbers count from 0, like the result's rows. The field read below follows
            // this cursor, while the model and the export are given the row.
            ds.setRecNo(r);
            const QVector<QVariant> exported = exportedRow(grid, r);
            QCOMPARE(exported.size(), shown.size());
            for (int c = 0; c < ref.columnCount(); ++c) {
                const QVariant want = ref.value(r, c);
                // PostgreSQL folds unquoted column names to lower case; the fields are looked up
                // here in upper case.
                const QString name = ref.columns()[c].name.toUpper();
                const QByteArray where = QByteArray::number(r) + "/" + name.toUtf8() + ": ";
                const QVariant viaField = ds.field(name).value();
                QVERIFY2(same(viaField, want), QByteArray(where + show(viaField) + " != " + show(want)).constData());
                const QModelIndex i = model.index(r, model.columnOfField(name));
                const QVariant viaModel = model.data(i, FieldRole::Value);
                QVERIFY2(same(viaModel, want), QByteArray(where + show(viaModel) + " != " + show(want)).constData());
                QCOMPARE(model.data(i, Qt::DisplayRole).toString(), FormatDisplayValue(want));
                const QVariant viaExport = exported.value(int(shown.indexOf(name)));
                // True for a null text as well, since its toString() is empty. The export hands
                // out both as an invalid variant, while a null of another type keeps its type and
                // goes through same().
                const bool emptyText = want.typeId() == QMetaType::QString && want.toString().isEmpty();
                QVERIFY2(emptyText ? !viaExport.isValid() : same(viaExport, want),
                         QByteArray(where + show(viaExport) + " != " + show(want)).constData());
            }
        }
    }

    // An edit shows in the field, the grid model and the export; a cancelled edit, and
    // cancelled cached updates, show the value as read again.
    void editsOverlayTheRowsAsRead_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("edited");
        QTest::newRow("text") << "TXT" << QVariant(QStringLiteral("Düzeltilmiş Ünvan"));
        QTest::newRow("integer") << "I4" << QVariant(42);
        // The sum is 0.30000000000000004, not 0.3, so an edit that passed through a shortened text
        // would be caught.
        QTest::newRow("double") << "F8" << QVariant(0.1 + 0.2);
        QTest::newRow("date") << "D" << QVariant(QDate(1850, 5, 6));
        QTest::newRow("timestamp") << "TS" << QVariant(local(2101, 2, 3, 4, 5, 6, 789));
        QTest::newRow("to null") << "TXT" << QVariant(QMetaType(QMetaType::QString));
    }
    void editsOverlayTheRowsAsRead()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, edited);
        Dataset ds(&db);
        ds.setSql(QStringLiteral("SELECT * FROM TDV ORDER BY N"));
        ds.setModifySql(QStringLiteral("UPDATE TDV SET TXT = :TXT, I4 = :I4, F8 = :F8, D = :D, TS = :TS WHERE N = :OLD_N"));
        // With cached updates post() keeps the change in the dataset, which lets cancelUpdates()
        // take it back further down.
        ds.setCachedUpdates(true);
        ds.open();
        DatasetModel model(&ds);
        GridView grid(nullptr, QStringLiteral("cxGrid1DBTableView1"));
        grid.setModel(&model);
        // Row 2 is the record N = 3, which has a value in every field edited here, so the edit
        // differs from what was read.
        const int row = 2, col = model.columnOfField(field), exportCol = int(grid.visibleFields().indexOf(field));
        ds.setRecNo(row);
        const QVariant read = ds.field(field).value();
        // The same column one row up, taken before the edit, shows later whether a change leaked
        // into another row.
        const QVariant neighbour = ds.rowValue(row - 1, ds.field(field).index());
        // Checks one expected value along all three paths plus the neighbour. The field reads the
        // current record, so the cursor must still be on `row` when this is called.
        auto shows = [&](const QVariant &want) {
            const QVariant viaExport = exportedRow(grid, row).value(exportCol);
            const bool emptyText = want.typeId() == QMetaType::QString && want.toString().isEmpty();
            return same(ds.field(field).value(), want) && same(model.data(model.index(row, col), FieldRole::Value), want)
                   && (emptyText ? !viaExport.isValid() : same(viaExport, want))
                   && same(ds.rowValue(row - 1, ds.field(field).index()), neighbour);
        };

        ds.edit();
        ds.field(field).setValue(edited);
        // The edit has to show everywhere before post() already, while the record is still being
        // edited.
        QVERIFY(shows(edited));
        ds.cancel();
        QVERIFY(shows(read));

        ds.edit();
        ds.field(field).setValue(edited);
        ds.post();
        QVERIFY(shows(edited));
        // After post() the field gives the new value and oldValue() still the one read from the
        // server.
        QVERIFY(same(ds.field(field).oldValue(), read));
        QCOMPARE(ds.rowStatus(row), Dataset::RowStatus::Modified);
        ds.cancelUpdates();
        QVERIFY(shows(read));
        QCOMPARE(ds.rowStatus(row), Dataset::RowStatus::Unmodified);
    }

    // Many rows arrive in chunks: values at the chunk edges, columns null until midway (or
    // throughout), search and filter over them, a deleted and an inserted row among them.
    void longResultsKeepEveryRow()
    {
        Dataset ds(&db);
        // UZUN fills more than 64 kB of a chunk's arena, so its offsets turn 32-bit midway.
        ds.setSql(QStringLiteral("SELECT g AS ID, 'Şube ' || g AS AD, date '2026-01-01' + g AS T, "
                                 "CASE WHEN g % 7 = 0 THEN NULL ELSE g * 0.5 END AS TUTAR, "
                                 "lpad(g::text, 40, 'ğ') AS UZUN, CASE WHEN g > 1500 THEN g END AS GEC, "
                                 "CASE WHEN g > 1500 THEN 'x' || g WHEN g > 1400 THEN '' END AS GEC_T, "
                                 "NULL::integer AS HIC, NULL::text AS HIC_T "
                                 "FROM generate_series(1, 20000) g ORDER BY g"));
        // This statement touches no table; the deletion and insertion below are cached and
        // cancelled.
        ds.setDeleteSql(QStringLiteral("SELECT 1"));
        ds.setInsertSql(QStringLiteral("SELECT 1"));
        ds.setCachedUpdates(true);
        ds.open();
        QCOMPARE(ds.recordCount(), 20000);
        // Index r holds g = r + 1. The indices lie on both sides of several powers of two and of
        // the places where columns change: GEC_T turns from null to empty at index 1400, and GEC
        // gets its first value at 1500.
        for (int r : {0, 1023, 1024, 1200, 1399, 1400, 1499, 1500, 2047, 4095, 4096, 8191, 8192, 19999}) {
            QCOMPARE(ds.rowValue(r, 0).toInt(), r + 1);
            const QString n = QString::number(r + 1);
            // lpad counts characters, not bytes: for g = 1024 the text is 36 times ğ and then the
            // four digits.
            QCOMPARE(ds.rowValue(r, 4).toString(), QStringLiteral("ğ").repeated(40 - n.size()) + n);
            QCOMPARE(ds.rowValue(r, 5), r >= 1500 ? QVariant(r + 1) : QVariant(QMetaType(QMetaType::Int)));
            // GEC_T has three stretches: null up to index 1399, an empty but non-null text from
            // 1400 to 1499, then 'x1501' and onwards. Testing nullness apart from the text keeps
            // the first two distinct.
            QCOMPARE(ds.rowValue(r, 6).isNull(), r < 1400);
            QCOMPARE(ds.rowValue(r, 6).toString(), r >= 1500 ? QStringLiteral("x") + n : QString());
            // A column without a single value must still report its declared type.
            QCOMPARE(ds.rowValue(r, 7), QVariant(QMetaType(QMetaType::Int)));
            QVERIFY(ds.rowValue(r, 8).isNull());
            QCOMPARE(ds.rowValue(r, 1).toString(), QStringLiteral("Şube %1").arg(r + 1));
            QCOMPARE(ds.rowValue(r, 2).toDate(), QDate(2026, 1, 1).addDays(r + 1));
            // Index 1399 is g = 1400, a multiple of 7, so TUTAR is null there; at index 1400 it is
            // 700.5.
            QCOMPARE(ds.rowValue(r, 3).isNull(), (r + 1) % 7 == 0);
        }
        // The search differs from the stored text in the case of Ş, a letter outside ASCII, so
        // folding only A to Z would miss it.
        QVERIFY(ds.locate(QStringLiteral("AD"), QStringLiteral("şube 12345"), Dataset::CaseInsensitive));
        QCOMPARE(ds.recNo(), 12344);
        // lookup() must leave the cursor on 12345, because deleteRecord() next removes the current
        // record.
        QCOMPARE(ds.lookup(QStringLiteral("ID"), 17000, QStringLiteral("AD")).toString(), QStringLiteral("Şube 17000"));
        ds.deleteRecord();
        // After the deletion the cursor stands on the following record.
        QCOMPARE(ds.field(QStringLiteral("ID")).asInteger(), 12346);
        ds.append();
        ds.field(QStringLiteral("ID")).setValue(30000);
        ds.post();
        // TUTAR is g * 0.5, so these values belong to g = 1, 12345 and 18000. The appended record
        // has no TUTAR and does not match.
        ds.setFilter(Dataset::fieldIn(QStringLiteral("TUTAR"), {0.5, 6172.5, 9000.0}));
        QCOMPARE(ds.recordCount(), 2);   // 12345 was deleted
        ds.clearFilter();
        // One record deleted and one appended leave the total unchanged.
        QCOMPARE(ds.recordCount(), 20000);
        ds.cancelUpdates();
        QCOMPARE(ds.recordCount(), 20000);
        // The count is 20000 before and after cancelUpdates(), so it proves nothing alone; finding
        // 12345 back in its old place does.
        QCOMPARE(ds.rowValue(12344, 0).toInt(), 12345);
    }

    // Text rows always suit the reader, whatever it says of binary rows: the statement runs
    // once, each row arrives once.
    void textRowsAreFetchedOnce()
    {
        db.execScript(QStringLiteral("DROP SEQUENCE IF EXISTS TDV_SEQ; CREATE SEQUENCE TDV_SEQ"));
        QList<int> seen;
        // nextval() leaves a trace of every run: if the statement were executed a second time, the
        // sequence would stand at 6 instead of 3. The first callback turns down binary rows, the
        // second collects each row's text.
        db.fetchRows(QStringLiteral("SELECT nextval('TDV_SEQ')::integer FROM generate_series(1, 3)"), {}, 0,
                     [](const QVector<ColumnInfo> &, bool) { return false; },
                     [&](const pg_result *res, int row) { seen << QByteArray(PQgetvalue(const_cast<pg_result *>(res), row, 0)).toInt(); });
        QCOMPARE(seen, (QList<int>{1, 2, 3}));
        QCOMPARE(db.exec(QStringLiteral("SELECT last_value FROM TDV_SEQ")).value(0, 0).toInt(), 3);
    }

    // A statement that fails after many rows leaves the dataset as it was and the
    // connection usable; a column whose type changes between opens is read in its new form.
    void failureHalfwayAndChangedTypes()
    {
        Dataset ds(&db);
        // The divisor is zero at g = 15000, so the error comes after thousands of good rows.
        ds.setSql(QStringLiteral("SELECT g, 10 / (g - 15000) AS Q FROM generate_series(1, 20000) g"));
        try {
            ds.open();
            QFAIL("the division by zero must fail the open");
        } catch (const DbError &e) {
            // 22012 is PostgreSQL's SQLSTATE for division by zero.
            QCOMPARE(e.sqlState(), QStringLiteral("22012"));
        }
        QVERIFY(!ds.isActive());
        // A further statement succeeds only if nothing of the failed one is left pending on the
        // connection.
        QCOMPARE(db.exec(QStringLiteral("SELECT 7")).value(0, 0).toInt(), 7);

        db.execScript(QStringLiteral("DROP TABLE IF EXISTS TDV_KIND; CREATE TABLE TDV_KIND (K integer); "
                                     "INSERT INTO TDV_KIND VALUES (5)"));
        ds.setSql(QStringLiteral("SELECT * FROM TDV_KIND"));
        ds.open();
        QCOMPARE(ds.field(QStringLiteral("K")).value(), QVariant(5));
        ds.close();
        db.execScript(QStringLiteral("ALTER TABLE TDV_KIND ALTER COLUMN K TYPE uuid USING "
                                     "'6f1c1a52-0d3e-4c7e-9d0e-3b9a5a1f2e11'::uuid"));
        // The SQL text is the same as at the first open, but K is now a uuid. The column types
        // must be taken anew, or the value would be read as the integer it was; it is expected as
        // text.
        ds.open();
        QCOMPARE(ds.field(QStringLiteral("K")).value(), QVariant(QStringLiteral("6f1c1a52-0d3e-4c7e-9d0e-3b9a5a1f2e11")));
        QCOMPARE(db.exec(QStringLiteral("SELECT 8")).value(0, 0).toInt(), 8);
    }
};

VELMORA_TEST_MAIN(TstDatasetValues)
#include "tst_dataset_values.moc"
