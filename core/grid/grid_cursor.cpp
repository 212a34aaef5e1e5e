/*
 * Ties a grid's current row and a dataset's record number together through signals, each direction
 * checking first whether the other side is already there.
 */
#include "core/grid/grid_cursor.h"

#include "core/db/dataset.h"
#include "core/db/pg_connection.h"
#include "core/grid/grid_view.h"
#include "core/ui/ui_service.h"

void MoveDatasetWithGrid(GridView *grid, std::function<Dataset *()> current)
{
    QObject::connect(grid, &GridView::currentRowChanged, grid, [grid, current = std::move(current)](int row) {
        Dataset *ds = current();
        // The recNo test also ends the echo when the move came from the dataset.
        if (!ds || row < 0 || !ds->isActive() || ds->recNo() == row)
            return;
        try {
            ds->setRecNo(row);
        } catch (const DbError &e) {
            ShowError(e.message());
            grid->setCurrentSourceRow(ds->recNo());
        }
    });
}

void MoveGridWithDataset(Dataset *ds, GridView *grid, std::function<bool()> applies)
{
    auto follow = [ds, grid, applies = std::move(applies)] {
        if (applies && !applies())
            return;
        const int row = ds->recNo();
        if (row >= 0 && grid->currentSourceRow() != row)
            grid->setCurrentSourceRow(row);
    };
    // The grid is the context object, so the connections and the pointers they capture end with it
    // or with ds.
    QObject::connect(ds, &Dataset::currentRowChanged, grid, follow);
    QObject::connect(ds, &Dataset::resetDone, grid, follow);
}

void LinkGridCursor(GridView *grid, Dataset *d)
{
    MoveDatasetWithGrid(grid, [d] { return d; });
    MoveGridWithDataset(d, grid);
}
