// Times the grid path over 100 000 rows: filling a dataset, formatting every cell through
// the model, a filter, a locate near the end and key lookups.
#include "tests/support/test_registry.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/grid/dataset_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

// Builds a five-column Dataset in memory, without SQL or a connection, and reads it back through a
// DatasetModel attached before the fill. One timer serves all steps: each printf calls restart(),
// so a figure covers just the work since the previous one. The order matters, as the first lookup
// pays for the key index that the next 1000 use, and the filter comes last so that the earlier
// steps see every row.
VELMORA_TEST_ENTRY_POINT
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    ValueLists::instance().put(QStringLiteral("cxBenchOrg"),
                               ValueLists::pairs({{1, QStringLiteral("Otomotiv")}, {2, QStringLiteral("Otobüs")}}));
    Dataset ds;
    ds.addField(QStringLiteral("NO"), QMetaType::Int);
    ds.addField(QStringLiteral("ADI"), QMetaType::QString);
    ds.addField(QStringLiteral("TARIH"), QMetaType::QDate);
    ds.addField(QStringLiteral("TUTAR"), QMetaType::Double).setDisplayFormat(QStringLiteral("#,##0.00"));
    ds.addField(QStringLiteral("ORG"), QMetaType::Int).setValueList(QStringLiteral("cxBenchOrg"));
    ds.open();
    DatasetModel model(&ds);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rows; ++i) {
        // Each row is opened by append() and completed by post(); the fieldAt() indexes in between
        // follow the order of the addField() calls, so moving a field there means renumbering
        // here.
        ds.append();
        ds.fieldAt(0).setValue(i);
        ds.fieldAt(1).setValue(QStringLiteral("Satır %1").arg(i));
        // The remainder keeps the dates within 2026: i = 364 gives 31 December and i = 365 starts
        // again at 1 January.
        ds.fieldAt(2).setValue(QDate(2026, 1, 1).addDays(i % 365));
        ds.fieldAt(3).setValue(i * 1.25);
        // Alternates the two keys of cxBenchOrg: even i gives 1, odd i gives 2, so the later
        // filter on 2 keeps 50000 of 100000 rows.
        ds.fieldAt(4).setValue(1 + i % 2);
        ds.post();
    }
    std::printf("fill %d rows: %lld ms\n", rows, t.restart());
    qsizetype chars = 0;
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c) chars += model.index(r, c).data().toString().size();
    std::printf("display text of every cell: %lld ms (%lld chars)\n", t.restart(), qlonglong(chars));
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c) chars += model.index(r, c).data(Qt::EditRole).isNull();
    std::printf("raw value of every cell: %lld ms\n", t.restart());
    ds.locate(QStringLiteral("NO"), rows - 2);
    std::printf("locate near the end: %lld ms\n", t.restart());
    ds.lookup(QStringLiteral("NO"), 1, QStringLiteral("ADI"));
    std::printf("first lookup (builds the key index): %lld ms\n", t.restart());
    for (int i = 0; i < 1000; ++i) ds.lookup(QStringLiteral("NO"), (i * 97) % rows, QStringLiteral("ADI"));
    std::printf("1000 further lookups: %lld ms\n", t.restart());
    ds.setFilter(Dataset::fieldEquals(QStringLiteral("ORG"), 2));
    std::printf("filter to %d rows: %lld ms\n", ds.recordCount(), t.restart());
    return 0;
}
