// A grid over 100 000 rows: time to open it (model set, shown, painted) and scroll to the
// last row, and the memory the view takes beyond the model (target: under 1 s, under 50 MB).
// Also the time of a sort and of a grouping over the same rows.
#include "tests/support/test_registry.h"
#include "core/data/field_roles.h"
#include "core/grid/grid_view.h"
#include "tests/bench/bench_table_model.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <cstdio>
#include <unistd.h>

namespace {
// Numbers, decimals, texts with Turkish letters and dates; every fourth column from the
// second on shows two decimals.
class BenchModel : public BenchTableModel {
public:
    BenchModel()
        : BenchTableModel([](int r, int c) -> QVariant {
              switch (c % 4) {
              case 0: return r * 3 + c;
              case 1: return r * 0.5;
              case 2: return QStringLiteral("Çağrı %1").arg(r % 1013);
              default: return QDate(2026, 1, 1).addDays(r % 400);
              }
          })
    {
    }

protected:
    QVariant columnRole(int s, int role) const override
    {
        if (role == FieldRole::DisplayFormat && s % 4 == 1) return QStringLiteral(",0.00");
        return {};
    }
};

double rssMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
}  // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchModel model;
    {
        // Warm up fonts and styles on a small grid first.
        GridView warm;
        warm.resize(400, 300);
        warm.show();
        QCoreApplication::processEvents();
    }
    const double before = rssMb();
    QElapsedTimer t;
    t.start();
    auto *grid = new GridView(nullptr, QStringLiteral("cxGrid1DBTableView1"));
    grid->resize(1280, 800);
    grid->setModel(&model);
    grid->setFooterSummary(QStringLiteral("KOLON_1"), SummaryKind::Sum);
    grid->show();
    QCoreApplication::processEvents();
    const double opened = t.nsecsElapsed() / 1e9;
    grid->scrollToEnd();
    QCoreApplication::processEvents();
    grid->repaint();
    const double scrolled = t.nsecsElapsed() / 1e9;
    const double after = rssMb();
    const bool atEnd = grid->treeView()->verticalScrollBar()->value() == grid->treeView()->verticalScrollBar()->maximum();
    t.restart();
    grid->sortBy(QStringLiteral("KOLON_2"));
    QCoreApplication::processEvents();
    const double sorted = t.nsecsElapsed() / 1e9;
    t.restart();
    grid->groupBy({QStringLiteral("KOLON_3")});
    QCoreApplication::processEvents();
    const double grouped = t.nsecsElapsed() / 1e9;
    std::printf("rows %d x cols %d\nopen (model, show, paint): %.3f s\nopen + scroll to end: %.3f s (at end: %s)\n"
                "view memory: %.1f MB\nsort by a text column (Turkish collation): %.3f s\ngroup by a date column: %.3f s (%d groups)\n",
                kRows, kCols, opened, scrolled, atEnd ? "yes" : "no", after - before, sorted, grouped, grid->groupRowCount());
    delete grid;
    return 0;
}
