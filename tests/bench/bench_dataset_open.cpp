// Opening a long list from the server: a table of N rows x 20 columns (integers, doubles,
// texts with Turkish letters, dates, timestamps, small integers) fetched by a bare libpq call
// that touches every value, then opened through Dataset, then opened and painted through a
// GridView. Best of three runs on one connection; prints the times, their ratio to the bare
// fetch, and the dataset's memory against the raw text the server sent. Targets: open and
// open + first screen at most 1.5 times the bare fetch, memory at most 2 times the raw text.
// Then sort, group and filter of the grid over the dataset, beside the same grid over the
// same values kept as a plain QVariant table.
//
//   bench_dataset_open [rows]    (default 100000; the test server's environment as for the tests)
#include "tests/support/test_registry.h"
#include "core/data/field_roles.h"
#include "core/db/dataset.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_view.h"
#include "tests/support/test_db.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <malloc.h>
#include <thread>
#include <unistd.h>

namespace {

const char *kSelect = "SELECT * FROM BENCH_OPEN ORDER BY ID";

void buildTable(PgConnection &db, int rows)
{
    db.execScript(QStringLiteral(
        "DROP TABLE IF EXISTS BENCH_OPEN;"
        "CREATE TABLE BENCH_OPEN (ID integer PRIMARY KEY, ADET integer, KOD integer, BAKIYE integer,"
        "  TUTAR double precision, ORAN double precision, KDV double precision,"
        "  UNVAN varchar(60), ADRES varchar(80), ILCE varchar(30), MODEL varchar(40), ACIKLAMA varchar(120),"
        "  BAS_TARIH date, DOGUM_TARIH date, BIT_TARIH date,"
        "  KAYIT_ZAMANI timestamp(3), DEGISIM_ZAMANI timestamp(3), ONAY_ZAMANI timestamp(3),"
        "  DURUM smallint, ORG_TIP smallint)"));
    db.execRaw(QStringLiteral(
                   "INSERT INTO BENCH_OPEN SELECT g, g % 977, g * 7 % 100003, -g * 13,"
                   "  g * 0.37, (g % 1000) / 7.0, round((g * 1.18)::numeric, 2)::float8,"
                   "  'Çağrı Öztürk Otomotiv ' || (g % 1013), 'Şükrü Saracoğlu Cad. No:' || (g % 250) || ' Kadıköy',"
                   "  CASE WHEN g % 5 = 0 THEN NULL ELSE 'Üsküdar' END, 'İĞDIR ' || (g % 37), CASE WHEN g % 3 = 0 THEN '' ELSE 'ığüşöç ĞÜŞİÖÇ' END,"
                   "  date '2026-01-01' + (g % 400), date '1899-12-31' - (g % 5000), date '2150-06-01' + (g % 30),"
                   "  timestamp '2026-01-01 08:00' + g * interval '1.123 second', timestamp '2026-03-01 12:30:15.250' + (g % 999) * interval '1 minute',"
                   "  CASE WHEN g % 4 = 0 THEN NULL ELSE timestamp '2000-01-01 00:00:00.001' END,"
                   "  (g % 30000)::smallint, (g % 3)::smallint"
                   "  FROM generate_series(1, $1) g"),
               {rows});
    db.execScript(QStringLiteral("ANALYZE BENCH_OPEN"));
}

// The heap in use (malloc'd, arenas and mmapped blocks).
double heapBytes()
{
    const struct mallinfo2 mi = mallinfo2();
    return double(mi.uordblks) + double(mi.hblkhd);
}

// `clear` runs before each timed run, outside the time (the previous run's objects go there).
template <typename C, typename F>
double bestOfThree(C &&clear, F &&run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        clear();
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// A plain table of the dataset's values, as the rows were kept before the compact store.
class VariantTable : public QAbstractTableModel {
public:
    VariantTable(const Dataset &ds, int rows) : m_names(ds.fieldNames()), m_rows(rows), m_cols(ds.fieldCount())
    {
        m_values.resize(size_t(rows) * size_t(m_cols));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < m_cols; ++c) m_values[size_t(r) * size_t(m_cols) + size_t(c)] = ds.rowValue(r, c);
    }
    int rowCount(const QModelIndex & = {}) const override { return m_rows; }
    int columnCount(const QModelIndex & = {}) const override { return m_cols; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role == FieldRole::Value || role == Qt::EditRole || role == Qt::DisplayRole)
            return m_values[size_t(i.row()) * size_t(m_cols) + size_t(i.column())];
        return {};
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && (role == Qt::DisplayRole || role == FieldRole::Name)) return m_names.value(s);
        return {};
    }

private:
    QStringList m_names;
    int m_rows, m_cols;
    std::vector<QVariant> m_values;
};

struct GridTimes {
    double sort = 0, group = 0, filter = 0;
};

// Best of three of each: sort by a text column, group by a date column, filter a text column.
GridTimes gridOperations(QAbstractItemModel *model)
{
    GridTimes t;
    GridView grid(nullptr, QStringLiteral("cxGrid1DBTableView1"));
    grid.resize(1280, 800);
    grid.setModel(model);
    grid.show();
    QCoreApplication::processEvents();
    auto settle = [] { QCoreApplication::processEvents(); };
    t.sort = bestOfThree([&] { grid.clearSort(); settle(); }, [&] {
        grid.sortBy(QStringLiteral("UNVAN"));
        settle();
    });
    grid.clearSort();
    t.group = bestOfThree([&] { grid.groupBy({}); settle(); }, [&] {
        grid.groupBy({QStringLiteral("BAS_TARIH")});
        settle();
    });
    grid.groupBy({});
    t.filter = bestOfThree([&] { grid.clearFilter(); settle(); }, [&] {
        grid.setFilterRowText(QStringLiteral("ILCE"), QStringLiteral("Üsküdar"));
        settle();
    });
    return t;
}

}  // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;

    PgConnection db;
    db.open(TestDatabase::instance().adminSettings());
    buildTable(db, rows);

    // Bare libpq: the whole result in text form, every value touched.
    double rawBytes = 0;
    size_t sink = 0;
    const double bare = bestOfThree([] {}, [&] {
        PGresult *res = PQexecParams(db.handle(), kSelect, 0, nullptr, nullptr, nullptr, nullptr, 0);
        const int n = PQntuples(res), m = PQnfields(res);
        double bytes = 0;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < m; ++c) {
                const char *v = PQgetvalue(res, r, c);
                const int len = PQgetlength(res, r, c);
                sink += size_t(len) + size_t(v[0]);
                bytes += len;
            }
        rawBytes = bytes;
        PQclear(res);
    });

    // Dataset::open(), the dataset kept until the next run starts.
    double memory = 0, before = 0;
    std::unique_ptr<Dataset> ds;
    const double opened = bestOfThree(
        [&] {
            ds.reset();
            before = heapBytes();
        },
        [&] {
            ds = std::make_unique<Dataset>(&db);
            ds->setSql(QString::fromLatin1(kSelect));
            ds->open();
        });
    memory = heapBytes() - before;
    if (ds->recordCount() != rows) std::printf("wrong row count %d\n", ds->recordCount());
    ds.reset();

    // Open + first screen painted through a GridView.
    {
        GridView warm;   // fonts and styles warmed up on a small grid first
        warm.resize(400, 300);
        warm.show();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<DatasetModel> model;
    std::unique_ptr<GridView> grid;
    const double painted = bestOfThree(
        [&] {
            grid.reset();
            model.reset();
            ds.reset();
        },
        [&] {
            ds = std::make_unique<Dataset>(&db);
            ds->setSql(QString::fromLatin1(kSelect));
            ds->open();
            model = std::make_unique<DatasetModel>(ds.get());
            grid = std::make_unique<GridView>(nullptr, QStringLiteral("cxGrid1DBTableView1"));
            grid->resize(1280, 800);
            grid->setModel(model.get());
            grid->show();
            QCoreApplication::processEvents();
            grid->repaint();
        });
    grid.reset();
    model.reset();
    ds.reset();

    std::printf("rows %d x cols 20, %u cores\n", rows, std::thread::hardware_concurrency());
    std::printf("raw text sent by the server: %.1f MB\n", rawBytes / 1e6);
    std::printf("bare libpq fetch (PQexecParams, every value read): %.3f s\n", bare);
    std::printf("Dataset::open(): %.3f s  (%.2f x the bare fetch; target 1.5)\n", opened, opened / bare);
    std::printf("open + first screen painted through GridView: %.3f s  (%.2f x the bare fetch; target 1.5)\n", painted,
                painted / bare);
    std::printf("dataset memory: %.1f MB  (%.2f x the raw text; target 2)\n", memory / 1e6, memory / rawBytes);

    if (rows <= 200000) {
        Dataset list(&db);
        list.setSql(QString::fromLatin1(kSelect));
        list.open();
        DatasetModel listModel(&list);
        const GridTimes lazy = gridOperations(&listModel);
        VariantTable table(list, rows);
        const GridTimes kept = gridOperations(&table);
        std::printf("grid over the dataset / over a QVariant table of the same values:\n");
        std::printf("  sort by a text column: %.3f s / %.3f s\n", lazy.sort, kept.sort);
        std::printf("  group by a date column: %.3f s / %.3f s\n", lazy.group, kept.group);
        std::printf("  filter a text column: %.3f s / %.3f s\n", lazy.filter, kept.filter);
    }
    db.execScript(QStringLiteral("DROP TABLE IF EXISTS BENCH_OPEN"));
    return sink == 42 ? 1 : 0;
}
