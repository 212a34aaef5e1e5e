// Sort, group and filter of fetched rows (default 100 000) through the dataset and a shown grid:
// a text sort with Turkish letters, a number sort, a date sort, a grouping by a small-integer
// column and a dataset filter, each timed until the grid has painted, the median of 5 rounds.
// Runs on the test database of a test run (tests/support/test_db.h); built from an older tree
// too, so that two trees are compared in one run.
#include "tests/support/test_registry.h"
#include "core/db/dataset.h"
#include "core/grid/dataset_model.h"
#include "core/db/pg_connection.h"
#include "core/grid/grid_view.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    const int rounds = 5;

    PgConnection db;
    db.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
    Dataset ds(&db);
    ds.setSql(QStringLiteral(
        "SELECT n AS NO, (ARRAY['Çağrı', 'Şükrü', 'ılgaz', 'İpek', 'Ömer', 'oya', 'Uğur', 'Zeki'])[1 + n % 8] || ' ' "
        "|| ((n * 7919) % 100003)::text AS ADI, DATE '2025-01-01' + (n * 31) % 400 AS TARIH, "
        "((n::bigint * 104729) % 99991) * 1.25::float8 AS TUTAR, (1 + n % 3)::smallint AS ORG "
        "FROM generate_series(1, :N) n"));
    ds.setParam(QStringLiteral("N"), rows);
    QElapsedTimer t;
    t.start();
    ds.open();
    std::printf("open %d rows: %lld ms\n", ds.recordCount(), t.elapsed());

    DatasetModel model(&ds);
    GridView grid;
    grid.setModel(&model);
    grid.resize(1200, 700);
    grid.show();
    QApplication::processEvents();

    const auto timed = [&](const std::function<void()> &step) {
        QElapsedTimer e;
        e.start();
        step();
        grid.repaint();
        QApplication::processEvents();
        return e.nsecsElapsed() / 1e6;
    };
    std::vector<double> textSort, numberSort, dateSort, group, ungroup, filter, unfilter;
    for (int r = 0; r < rounds; ++r) {
        textSort.push_back(timed([&] { grid.sortBy(QStringLiteral("ADI")); }));
        numberSort.push_back(timed([&] { grid.sortBy(QStringLiteral("TUTAR"), Qt::DescendingOrder); }));
        dateSort.push_back(timed([&] { grid.sortBy(QStringLiteral("TARIH")); }));
        group.push_back(timed([&] { grid.groupBy({QStringLiteral("ORG")}); }));
        ungroup.push_back(timed([&] { grid.groupBy({}); }));
        filter.push_back(timed([&] { ds.setFilter(Dataset::fieldEquals(QStringLiteral("ORG"), 2)); }));
        unfilter.push_back(timed([&] { ds.clearFilter(); }));
        grid.sortBy(QStringLiteral("NO"));
        QApplication::processEvents();
    }
    std::printf("text sort       %8.1f ms\n", medianOf(textSort));
    std::printf("number sort     %8.1f ms\n", medianOf(numberSort));
    std::printf("date sort       %8.1f ms\n", medianOf(dateSort));
    std::printf("group by ORG    %8.1f ms\n", medianOf(group));
    std::printf("ungroup         %8.1f ms\n", medianOf(ungroup));
    std::printf("filter ORG = 2  %8.1f ms\n", medianOf(filter));
    std::printf("filter cleared  %8.1f ms\n", medianOf(unfilter));
    return 0;
}
