/*
 * Puts a typed grid cell into its row's edit buffer without saving the row, and answers false when
 * the cell cannot be edited or the database layer refuses.
 */
#include "parts/grid_editing.h"

#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/ui/ui_service.h"

bool RowEditModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Dataset *ds = dataset();
    if (!ds || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    try {
        // Moves first, as edit() works on the current row.
        if (ds->recNo() != index.row()) ds->setRecNo(index.row());
        ds->edit();
        const int col = fieldIndexOfColumn(index.column());
        ds->fieldAt(col).setValue(value);
        return true;
    } catch (const DbError &e) {
        // The row keeps its edit state and what was typed before.
        ShowFailure(e.message());
        return false;
    }
}
