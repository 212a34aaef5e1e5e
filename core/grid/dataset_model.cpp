/*
 * Presents a Dataset as a Qt table model, with model rows equal to dataset rows and m_cols mapping
 * each column to a field index. The dataset's signals are turned into the model's begin/end calls,
 * so views follow resets, inserts, removals and changes. Edits travel the other way: setData()
 * moves the dataset's cursor, edits the field and normally posts the row. bindView() ties a view's
 * current row to that cursor. The before and after signals of the dataset must arrive in pairs,
 * because each pair opens and closes one model operation.
 */
#include "core/grid/dataset_model.h"

#include "core/data/field_roles.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/ui/ui_service.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace {
bool isNumericField(QMetaType::Type t)
{
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double;
}
}

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}
DatasetModel::DatasetModel(Dataset *dataset, QObject *parent) : QAbstractTableModel(parent) { setDataset(dataset); }

void DatasetModel::setDataset(Dataset *ds)
{
    beginResetModel();
    // The old dataset's connections are dropped first; otherwise its signals would go on driving a
    // model that now reads another dataset.
    for (const auto &c : m_conns) disconnect(c);
    m_conns.clear();
    m_ds = ds;
    if (ds) {
        // The reset stays open from aboutToReset to resetDone. m_resetting makes onFieldsChanged()
        // keep quiet in between, as the columns are rebuilt at the end anyway and a second reset
        // would nest inside this one.
        m_conns << connect(ds, &Dataset::aboutToReset, this, [this] {
            m_resetting = true;
            beginResetModel();
        });
        m_conns << connect(ds, &Dataset::resetDone, this, [this] {
            rebuildColumns();
            m_resetting = false;
            endResetModel();
        });
        m_conns << connect(ds, &Dataset::aboutToInsertRow, this, [this](int r) { beginInsertRows({}, r, r); });
        m_conns << connect(ds, &Dataset::rowInserted, this, [this](int) { endInsertRows(); });
        m_conns << connect(ds, &Dataset::aboutToRemoveRow, this, [this](int r) { beginRemoveRows({}, r, r); });
        m_conns << connect(ds, &Dataset::rowRemoved, this, [this](int) { endRemoveRows(); });
        m_conns << connect(ds, &Dataset::rowChanged, this, [this](int r) {
            if (m_cols.isEmpty() || !m_ds) return;
            // A negative row means that all rows changed. With 3 rows and 4 columns, -1 reports
            // cells (0,0) to (2,3), while row 1 reports (1,0) to (1,3).
            if (r < 0) {
                if (m_ds->recordCount() > 0)
                    Q_EMIT dataChanged(index(0, 0), index(m_ds->recordCount() - 1, int(m_cols.size()) - 1));
            } else if (r < m_ds->recordCount()) {
                Q_EMIT dataChanged(index(r, 0), index(r, int(m_cols.size()) - 1));
            }
        });
        m_conns << connect(ds, &Dataset::fieldsChanged, this, &DatasetModel::onFieldsChanged);
        m_conns << connect(ds, &Dataset::currentRowChanged, this, &DatasetModel::currentRowChanged);
        // The QPointer already reads null when destroyed is emitted, so rowCount() gives 0; the
        // column lists are cleared here to match.
        m_conns << connect(ds, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_cols.clear();
            m_listKeys.clear();
            endResetModel();
        });
    }
    rebuildColumns();
    endResetModel();
}

void DatasetModel::setShowHiddenFields(bool show)
{
    beginResetModel();
    m_showHidden = show;
    rebuildColumns();
    endResetModel();
}

// Fills m_cols and m_listKeys together, so that both have the same length and order. With fields 0
// to 3 and field 1 invisible, m_cols becomes 0, 2, 3: column 1 shows field 2, and field 1 has no
// column. Callers wrap this in a model reset, because the column count may change.
void DatasetModel::rebuildColumns()
{
    m_cols.clear();
    m_listKeys.clear();
    if (!m_ds) return;
    for (int i = 0; i < m_ds->fieldCount(); ++i) {
        const Field &f = m_ds->fieldAt(i);
        if (!m_showHidden && !f.isVisible()) continue;
        m_cols << i;
        m_listKeys << f.valueList().toUpper();
    }
}

// A layout change may add, drop or reorder columns and needs a full reset. Other changes keep the
// columns, so only the list names are refreshed and headers and cells repainted, which spares the
// views their selection and scroll position.
void DatasetModel::onFieldsChanged(bool layout)
{
    if (m_resetting) return;
    if (layout) {
        beginResetModel();
        rebuildColumns();
        endResetModel();
        return;
    }
    for (int c = 0; c < m_cols.size() && m_ds; ++c) m_listKeys[c] = m_ds->fieldAt(m_cols[c]).valueList().toUpper();
    if (!m_cols.isEmpty()) Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_cols.size()) - 1);
    if (rowCount() > 0 && !m_cols.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, int(m_cols.size()) - 1));
}

int DatasetModel::fieldIndexOfColumn(int column) const
{
    return column >= 0 && column < m_cols.size() ? m_cols[column] : -1;
}

int DatasetModel::columnOfField(const QString &fieldName) const
{
    if (!m_ds) return -1;
    const Field *f = m_ds->findField(fieldName);
    // A field that exists but is left out of m_cols also gives -1, through indexOf().
    return f ? int(m_cols.indexOf(f->index())) : -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gives 0.
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_cols.size()); }

bool DatasetModel::sortNumbers(const std::vector<int> &rows, int column, CellSortKey *out) const
{
    // Translates the column to its field index first; without a dataset or with a column out of
    // range the result is false and out is not touched.
    return m_ds && column >= 0 && column < m_cols.size() && m_ds->rowSortNumbers(rows, m_cols[column], out);
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid() || index.column() >= m_cols.size()) return {};
    const int fi = m_cols[index.column()];
    switch (role) {
    // A field with a value list shows the caption of the matching item. If the list is not found
    // or lacks the value, the text falls back to the formatted raw value, so an unknown code stays
    // visible.
    case Qt::DisplayRole: {
        const QVariant &v = m_ds->rowValue(index.row(), fi);
        const QString &listKey = m_listKeys[index.column()];
        if (!listKey.isEmpty()) {
            if (const ValueList *l = ValueLists::instance().find(listKey)) {
                const int i = l->indexOf(v);
                if (i >= 0) return l->items()[i].caption;
            }
        }
        return FormatDisplayValue(v, m_ds->fieldAt(fi).displayFormat());
    }
    case Qt::EditRole:
    case FieldRole::Value:
        // Raw value without caption or format, for editors and for code that calculates with the
        // cells.
        return m_ds->rowValue(index.row(), fi);
    case Qt::TextAlignmentRole: {
        const Field &f = m_ds->fieldAt(fi);
        // Numbers behind a value list appear as captions, so they keep the default alignment.
        if (isNumericField(f.type()) && f.valueList().isEmpty()) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    case FieldRole::RowStyle:
        return m_rowStyle ? QVariant(m_rowStyle(*m_ds, index.row())) : QVariant();
    case FieldRole::Name:
        return m_ds->fieldAt(fi).name();
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_ds || orientation != Qt::Horizontal || section < 0 || section >= m_cols.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Field &f = m_ds->fieldAt(m_cols[section]);
    switch (role) {
    case Qt::DisplayRole: return f.displayLabel();
    case FieldRole::Name: return f.name();
    case FieldRole::DisplayFormat: return f.displayFormat();
    case FieldRole::DisplayWidth: return f.displayWidth();
    case FieldRole::Visible: return f.isVisible();
    // Covers the field and the dataset but not m_editable, so a column can report false here while
    // flags() still refuses editing.
    case FieldRole::ReadOnly: return f.isReadOnly() || m_ds->isReadOnly() || f.kind() != FieldKind::Data;
    case FieldRole::ValueListName: return f.valueList();
    case FieldRole::FieldType: return int(f.type());
    case FieldRole::Origin: return f.origin();
    case FieldRole::HiddenFromChooser: return f.isHiddenFromChooser();
    default: return QAbstractTableModel::headerData(section, orientation, role);
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    if (!m_ds || !index.isValid() || index.column() >= m_cols.size()) return fl;
    const Field &f = m_ds->fieldAt(m_cols[index.column()]);
    if (m_editable && !m_ds->isReadOnly() && !f.isReadOnly() && f.kind() == FieldKind::Data) fl |= Qt::ItemIsEditable;
    return fl;
}

// Writes one cell in two stages. Moving the cursor, editing and setting the value come first, and
// a failure there can be rolled back; posting comes second, and a failure there keeps the typed
// value.
bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_ds || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    Field &f = m_ds->fieldAt(m_cols[index.column()]);
    bool wasEditing = false;
    try {
        if (m_ds->recNo() != index.row()) m_ds->setRecNo(index.row());
        // Read after the cursor move, so it describes the target row. If that row was already
        // being edited, a failure below must not cancel it, as that would also drop values entered
        // earlier in other cells.
        wasEditing = m_ds->isEditing();
        m_ds->edit();
        f.setValue(value);
    } catch (const DbError &e) {
        // a value the field cannot take: the row stays as it was
        ShowError(e.message());
        if (!wasEditing) {
            // The error has been shown already; a failing cancel is swallowed so that no exception
            // leaves through Qt's editing code.
            try { m_ds->cancel(); } catch (...) {}
        }
        return false;
    } catch (const SilentAbort &) {
        // A refused edit or value (its event has spoken): the cell's editor closes on the
        // value the row had, and the row stays as it was.
        if (!wasEditing) {
            try { m_ds->cancel(); } catch (...) {}
        }
        return false;
    }
    // True without a post: the value is in the new row, which stays in its insert state until
    // something else posts or cancels it.
    if (m_postNewRowWhenLeft && m_ds->state() == Dataset::Insert) return true;
    try {
        m_ds->post();
        return true;
    } catch (const DbError &e) {
        // The row stays in its edit (or insert) state with the typed value, so nothing the
        // user typed is lost: the next post or a cancel decides.
        ShowError(e.message());
        return false;
    }
}

void DatasetModel::bindView(QAbstractItemView *view)
{
    // The cursor sync below speaks in this model's indexes, so the view must show this model.
    if (view->model() != this)
        view->setModel(this);
    // Moves the view to a dataset row. The row comparison here and the recNo() check in the
    // handler below end the circle: each side finds the other already in place and does nothing
    // more.
    auto sync = [this, view](int row) {
        if (!view->selectionModel() || row < 0 || row >= rowCount()) return;
        // The user's column is kept where possible. No current cell gives -1 and becomes 0, and
        // column 5 in a model of 3 columns becomes 2.
        const int col = std::max(0, view->currentIndex().column());
        if (view->currentIndex().row() != row) view->setCurrentIndex(index(row, std::min(col, columnCount() - 1)));
    };
    connect(this, &DatasetModel::currentRowChanged, view, sync);
    // A reset clears the view's current cell, so it is put back on the dataset's row. The view
    // connected to this signal earlier, in setModel(), and has therefore finished its own reset by
    // then.
    connect(this, &QAbstractItemModel::modelReset, view, [this, sync] {
        if (m_ds) sync(m_ds->recNo());
    });
    // setModel() gives the view a new selection model, so this connection has to be made after it
    // and lasts as long as that selection model.
    if (view->selectionModel())
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &cur) {
                    if (!m_ds || !cur.isValid() || m_ds->recNo() == cur.row()) return;
                    try {
                        m_ds->setRecNo(cur.row());
                    } catch (const DbError &e) {
                        // A refused move is reported here, since an exception must not pass
                        // through Qt's signal delivery.
                        ShowError(e.message());
                    }
                });
    // Brings the view to the dataset's present row at once, without waiting for the next cursor
    // move.
    if (m_ds) sync(m_ds->recNo());
}
