/*
 * Presents a dataset's rows and visible fields to Qt item views as a table. A view column is a
 * position in m_cols, which lists the indexes of the visible fields, so cell and header calls turn
 * the column into a field index before they read the dataset. Changes in the dataset arrive as
 * signals and leave as the begin/end calls and dataChanged that views expect. Edits run the other
 * way: setData moves the cursor, edits and posts. bindView ties a view's current row to the
 * dataset's cursor in both directions.
 */
#include "core/db/dataset_model.h"

#include "core/data/field_roles.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}
DatasetModel::DatasetModel(Dataset *dataset, QObject *parent) : QAbstractTableModel(parent) { setDataset(dataset); }

// The dataset and its column list change together between beginResetModel and endResetModel, so a
// view does not meet new rows under old columns. Old connections are cut first, or a dataset no
// longer shown would go on announcing its rows here. A null dataset leaves an empty model with no
// connections.
void DatasetModel::setDataset(Dataset *dataset)
{
    beginResetModel();
    for (const auto &c : m_conns)
        disconnect(c);
    m_conns.clear();
    m_ds = dataset;
    rebuildColumns();
    endResetModel();
    if (!m_ds)
        return;
    auto reset = [this] { beginResetModel(); rebuildColumns(); endResetModel(); };
    m_conns << connect(m_ds, &Dataset::resetDone, this, reset);
    m_conns << connect(m_ds, &Dataset::fieldsChanged, this, reset);
    // Qt wants beginInsertRows before the row count changes and endInsertRows after it, so each
    // half hangs on its own dataset signal; removal works the same way.
    m_conns << connect(m_ds, &Dataset::aboutToInsertRow, this, [this](int r) { beginInsertRows({}, r, r); });
    m_conns << connect(m_ds, &Dataset::rowInserted, this, [this](int) { endInsertRows(); });
    m_conns << connect(m_ds, &Dataset::aboutToRemoveRow, this, [this](int r) { beginRemoveRows({}, r, r); });
    m_conns << connect(m_ds, &Dataset::rowRemoved, this, [this](int) { endRemoveRows(); });
    m_conns << connect(m_ds, &Dataset::rowChanged, this,
                       [this](int r) { Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1)); });
    m_conns << connect(m_ds, &Dataset::currentRowChanged, this, &DatasetModel::currentRowChanged);
}

void DatasetModel::rebuildColumns()
{
    m_cols.clear();
    if (!m_ds)
        return;
    for (int i = 0; i < m_ds->fieldCount(); ++i)
        if (m_ds->fieldAt(i).isVisible())
            m_cols << i;
}

int DatasetModel::fieldIndexOfColumn(int column) const { return column >= 0 && column < m_cols.size() ? m_cols[column] : -1; }

// Gives -1 for an unknown field and also for a hidden one, which m_cols does not hold. With fields
// 0, 1, 2 and field 1 hidden, m_cols is {0, 2} and field 2 is column 1.
int DatasetModel::columnOfField(const QString &fieldName) const
{
    if (!m_ds)
        return -1;
    const Field *f = m_ds->findField(fieldName);
    return f ? int(m_cols.indexOf(f->index())) : -1;
}

void DatasetModel::bindView(QAbstractItemView *view)
{
    view->setModel(this);
    // Connected after setModel, because that call gives the view a new selection model. Comparing
    // with recNo keeps the two directions from echoing each other.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (m_ds && cur.isValid() && cur.row() != m_ds->recNo())
                    m_ds->setRecNo(cur.row());
            });
    connect(this, &DatasetModel::currentRowChanged, view, [this, view](int row) {
        // A view without a current cell reports column -1, which qMax turns into the first column.
        if (row >= 0 && view->currentIndex().row() != row)
            view->setCurrentIndex(index(row, qMax(0, view->currentIndex().column())));
    });
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_ds || !m_ds->isActive() ? 0 : m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_cols.size()); }

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid() || index.row() >= rowCount())
        return {};
    const int fi = fieldIndexOfColumn(index.column());
    if (fi < 0)
        return {};
    const Field &f = m_ds->fieldAt(fi);
    const QVariant &v = m_ds->rowValue(index.row(), fi);
    if (role == FieldRole::Value || role == Qt::EditRole)
        return v;
    if (role == Qt::DisplayRole) {
        // A value list's caption goes first, even for a Bool field; without one, a Bool has no
        // text because its check box shows the value.
        if (!f.valueList().isEmpty())
            if (const ValueList *l = ValueLists::instance().find(f.valueList()))
                return l->captionOf(v);
        if (f.type() == QMetaType::Bool)
            return {};
        return FormatDisplayValue(v, f.displayFormat());
    }
    if (role == Qt::CheckStateRole && f.type() == QMetaType::Bool)
        return v.toBool() ? Qt::Checked : Qt::Unchecked;
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_ds)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int fi = fieldIndexOfColumn(section);
    if (fi < 0)
        return {};
    const Field &f = m_ds->fieldAt(fi);
    switch (role) {
    case Qt::DisplayRole: return f.displayLabel();
    case FieldRole::Name: return f.name();
    case FieldRole::DisplayFormat: return f.displayFormat();
    case FieldRole::ValueListName: return f.valueList();
    case FieldRole::FieldType: return int(f.type());
    case FieldRole::Visible: return f.isVisible();
    default: return {};
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int fi = fieldIndexOfColumn(index.column());
    if (!m_editable || !m_ds || fi < 0 || m_ds->isReadOnly() || m_ds->fieldAt(fi).isReadOnly())
        return f;
    // A Bool cell is toggled through its check box, so it does not also open an editor.
    if (m_ds->fieldAt(fi).type() == QMetaType::Bool)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Passing this test also proves that m_ds is set and the column maps to a field, since flags()
    // adds neither bit otherwise.
    if (!(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const int fi = fieldIndexOfColumn(index.column());
    Field &f = m_ds->fieldAt(fi);
    QVariant v = value;
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    // Field::setValue takes no row, so the cursor has to stand on the edited row before editing
    // starts.
    if (m_ds->recNo() != index.row())
        m_ds->setRecNo(index.row());
    if (!m_ds->isEditing())
        m_ds->edit();
    f.setValue(v);
    m_ds->post();
    return true;
}
