// Export of 100 000 rows x 20 columns to xlsx through the grid export, against a bare
// libxlsxwriter loop writing the same values with the same options. Prints both times and
// their ratio (target: at most 1.3).
#include "tests/support/test_registry.h"
#include "core/data/field_roles.h"
#include "core/export/grid_export.h"
#include "core/grid/grid_view.h"
#include "tests/bench/bench_support.h"
#include "tests/bench/bench_table_model.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

namespace {
// Numbers, decimals, texts with Turkish letters, dates and short codes, column by column.
class BenchModel : public BenchTableModel {
public:
    BenchModel()
        : BenchTableModel([](int r, int c) -> QVariant {
              switch (c % 5) {
              case 0: return r * 7 + c;
              case 1: return r * 1.25 + c;
              case 2: return QStringLiteral("Şube %1 İşlem %2").arg(r % 977).arg(c);
              case 3: return QDate(2026, 1, 1).addDays(r % 3650);
              default: return QStringLiteral("K%1").arg(r % 31);
              }
          })
    {
    }

protected:
    QVariant columnRole(int s, int role) const override
    {
        if (role == FieldRole::FieldType) {
            static const int types[] = {QMetaType::Int, QMetaType::Double, QMetaType::QString, QMetaType::QDate, QMetaType::QString};
            return types[s % 5];
        }
        return {};
    }
};

double bareLoop(const BenchModel &m, const QString &file) { return bareXlsxLoop(m.values, kRows, kCols, file); }
}  // namespace

VELMORA_TEST_ENTRY_POINT
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    BenchModel model;
    GridView grid;
    grid.setModel(&model);
    double bare = 1e9, ours = 1e9;
    for (int round = 0; round < 3; ++round) {
        bare = std::min(bare, bareLoop(model, dir.filePath(QStringLiteral("bare.xlsx"))));
        QElapsedTimer t;
        t.start();
        const QString err = WriteGridExport(&grid, ExportKind::Xlsx, dir.filePath(QStringLiteral("grid.xlsx")), true);
        ours = std::min(ours, t.nsecsElapsed() / 1e9);
        if (!err.isEmpty()) { std::fprintf(stderr, "export failed: %s\n", qPrintable(err)); return 1; }
    }
    std::printf("rows %d x cols %d\nbare libxlsxwriter: %.3f s\ngrid export (%s route): %.3f s\nratio: %.3f\n", kRows, kCols, bare,
                grid.rowCount() >= kGridXlsxRowLimit ? "dataset" : "grid", ours, ours / bare);
    return 0;
}
