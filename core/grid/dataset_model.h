#pragma once
// The Qt model through which grids see a dataset: one row per visible dataset row, one
// column per visible field (or every field), formatted display text, raw values and the
// field roles of core/data/field_roles.h, edits through the dataset, cursor kept in step.

#include "core/db/sort_key.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <vector>

class Dataset;
class QAbstractItemView;

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject *parent = nullptr);
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_ds; }
    // The sort keys of a column's cells straight from the dataset's store, out[row] for each
    // of the rows (Dataset::rowSortNumbers); false when the column has no such keys.
    bool sortNumbers(const std::vector<int> &rows, int column, CellSortKey *out) const;
    // Columns for invisible fields too (a grid's column chooser); default: visible ones only.
    void setShowHiddenFields(bool show);
    // In-grid editing (setData edits and posts the row); default off.
    void setEditable(bool editable) { m_editable = editable; }
    // A new row filled cell by cell is posted when it is left or saved, not after each cell:
    // its required cells are checked then, not while the user is still filling it.
    void setPostNewRowWhenLeft(bool on) { m_postNewRowWhenLeft = on; }
    // A style name per row ("cxStyleCream"...), read through FieldRole::RowStyle.
    void setRowStyle(std::function<QString(const Dataset &, int row)> style) { m_rowStyle = std::move(style); }

    int fieldIndexOfColumn(int column) const;   // -1 when out of range
    int columnOfField(const QString &fieldName) const;   // -1 when not shown
    // Shows this model in the view and keeps the view's current row and the dataset's cursor
    // in step, both ways.
    void bindView(QAbstractItemView *view);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void currentRowChanged(int row);

private:
    void rebuildColumns();
    void onFieldsChanged(bool layout);

    QPointer<Dataset> m_ds;
    QVector<int> m_cols;
    QVector<QString> m_listKeys;   // value-list name per column, for quick lookups
    bool m_showHidden = false, m_editable = false, m_resetting = false, m_postNewRowWhenLeft = false;
    std::function<QString(const Dataset &, int)> m_rowStyle;
    QList<QMetaObject::Connection> m_conns;
};
