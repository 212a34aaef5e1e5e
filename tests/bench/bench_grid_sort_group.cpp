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
#include <QCollator>
#include <QCollatorSortKey>
#include <QDate>
#include <QLocale>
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
        "|| ((n::bigint * 7919) % 100003)::text AS ADI, DATE '2025-01-01' + (n * 31) % 400 AS TARIH, "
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
        // Grouping by a column alone, as the bare sort of its values is.
        grid.clearSort();
        QApplication::processEvents();
        group.push_back(timed([&] { grid.groupBy({QStringLiteral("ORG")}); }));
        ungroup.push_back(timed([&] { grid.groupBy({}); }));
        filter.push_back(timed([&] { ds.setFilter(Dataset::fieldEquals(QStringLiteral("ORG"), 2)); }));
        unfilter.push_back(timed([&] { ds.clearFilter(); }));
        grid.sortBy(QStringLiteral("NO"));
        QApplication::processEvents();
    }
    std::vector<double> paintOnly;
    for (int r = 0; r < rounds; ++r) paintOnly.push_back(timed([] {}));
    std::printf("repaint alone   %8.1f ms\n", medianOf(paintOnly));
    std::printf("text sort       %8.1f ms\n", medianOf(textSort));
    std::printf("number sort     %8.1f ms\n", medianOf(numberSort));
    std::printf("date sort       %8.1f ms\n", medianOf(dateSort));
    std::printf("group by ORG    %8.1f ms\n", medianOf(group));
    std::printf("ungroup         %8.1f ms\n", medianOf(ungroup));
    std::printf("filter ORG = 2  %8.1f ms\n", medianOf(filter));
    std::printf("filter cleared  %8.1f ms\n", medianOf(unfilter));

    // The bare sorts of the same values, fetched once: std::stable_sort of (value, row) pairs
    // as plain C++ holds them, the row order being what a sort of rows gives (texts through the
    // collator's sort keys, as a plain program sorts Turkish texts), each from a fresh copy,
    // the median of the same rounds.
    const PgResult values = db.exec(ds.sql(), {{QStringLiteral("N"), rows}});
    std::vector<QString> texts;
    std::vector<double> amounts;
    std::vector<qint64> days;
    std::vector<int> orgs;
    for (int r = 0; r < values.rowCount(); ++r) {
        texts.push_back(values.value(r, 1).toString());
        days.push_back(values.value(r, 2).toDate().toJulianDay());
        amounts.push_back(values.value(r, 3).toDouble());
        orgs.push_back(values.value(r, 4).toInt());
    }
    std::vector<double> bareText, bareNumber, bareDate, bareGroup;
    QCollator collator(QLocale(QLocale::Turkish, QLocale::Turkey));
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer e;
        e.start();
        {
            std::vector<std::pair<QCollatorSortKey, int>> k;
            k.reserve(texts.size());
            for (size_t i = 0; i < texts.size(); ++i) k.emplace_back(collator.sortKey(texts[i]), int(i));
            std::stable_sort(k.begin(), k.end(), [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
        }
        bareText.push_back(e.nsecsElapsed() / 1e6);
        e.restart();
        {
            std::vector<std::pair<double, int>> v;
            v.reserve(amounts.size());
            for (size_t i = 0; i < amounts.size(); ++i) v.emplace_back(amounts[i], int(i));
            std::stable_sort(v.begin(), v.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        }
        bareNumber.push_back(e.nsecsElapsed() / 1e6);
        e.restart();
        {
            std::vector<std::pair<qint64, int>> v;
            v.reserve(days.size());
            for (size_t i = 0; i < days.size(); ++i) v.emplace_back(days[i], int(i));
            std::stable_sort(v.begin(), v.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        }
        bareDate.push_back(e.nsecsElapsed() / 1e6);
        e.restart();
        {
            std::vector<std::pair<int, int>> v;
            v.reserve(orgs.size());
            for (size_t i = 0; i < orgs.size(); ++i) v.emplace_back(orgs[i], int(i));
            std::stable_sort(v.begin(), v.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        }
        bareGroup.push_back(e.nsecsElapsed() / 1e6);
    }
    const auto ratio = [](const std::vector<double> &a, const std::vector<double> &b) { return medianOf(a) / medianOf(b); };
    std::printf("bare text       %8.1f ms  (grid %.2fx)\n", medianOf(bareText), ratio(textSort, bareText));
    std::printf("bare number     %8.1f ms  (grid %.2fx)\n", medianOf(bareNumber), ratio(numberSort, bareNumber));
    std::printf("bare date       %8.1f ms  (grid %.2fx)\n", medianOf(bareDate), ratio(dateSort, bareDate));
    std::printf("bare group      %8.1f ms  (grid %.2fx)\n", medianOf(bareGroup), ratio(group, bareGroup));
    return 0;
}
