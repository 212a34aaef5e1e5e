#pragma once
// In-grid editing of the parts code tables: a typed cell goes into the row's edit buffer and
// the row is posted when the cursor leaves it (or the form posts it), so a new row with
// several required columns is filled before it is saved. Drop-downs of the cells come from
// the grid's own cells (core/grid/grid_cells.h).

#include "core/grid/dataset_model.h"

class RowEditModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
};
