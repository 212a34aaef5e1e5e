/*
 * Holds one fetched statement result and serves it as a flat, read-only table. The result supplies
 * values, names and types, while a parallel list with one entry per column holds what can be
 * changed afterwards: caption, format, value list and visibility. Loading a result rebuilds that
 * list, so column settings belong after the load. The setters look a column up by field name and
 * announce a header change, and cell display text is formatted on each request from the current
 * settings.
 */
#include "core/grid/result_model.h"

#include "core/data/field_roles.h"
#include "core/grid/grid_format.h"

ResultModel::ResultModel(QObject *parent) : QAbstractTableModel(parent) {}

ResultModel::ResultModel(PgResult &&result, QObject *parent) : QAbstractTableModel(parent) { setResult(std::move(result)); }

// Takes over the caller's result. Everything set for the earlier columns is dropped, even for
// fields of the same name.
void ResultModel::setResult(PgResult &&result)
{
    beginResetModel();
    m_res = std::move(result);
    m_meta.clear();
    // Sized from the new result, so the move above must come first. Columns id and name give two
    // entries, captioned ID and NAME, both visible and with empty format and value list.
    m_meta.resize(m_res.columnCount());
    for (int c = 0; c < m_res.columnCount(); ++c) m_meta[c].caption = m_res.columns()[c].name.toUpper();
    endResetModel();
}

int ResultModel::col(const QString &field) const { return m_res.columnIndex(field); }

void ResultModel::setCaption(const QString &field, const QString &caption)
{
    const int c = col(field);
    // A field the result does not have is ignored silently, so a caller may name columns that a
    // query left out.
    if (c < 0) return;
    m_meta[c].caption = caption;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

void ResultModel::setFormat(const QString &field, const QString &format)
{
    const int c = col(field);
    if (c < 0) return;
    m_meta[c].format = format;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

void ResultModel::setValueList(const QString &field, const QString &valueList)
{
    const int c = col(field);
    if (c < 0) return;
    m_meta[c].valueList = valueList;
    emit headerDataChanged(Qt::Horizontal, c, c);
}

void ResultModel::setVisible(const QString &field, bool visible)
{
    const int c = col(field);
    // Goes through setHeaderData, which stores the flag and emits the change signal.
    if (c >= 0) setHeaderData(c, Qt::Horizontal, visible, FieldRole::Visible);
}

// A table has no child rows, so a valid parent gets 0; the same holds for columns.
int ResultModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_res.rowCount(); }
int ResultModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_res.columnCount(); }

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole: {
        const auto &m = m_meta[index.column()];
        return GridFormat::formatValue(m_res.value(index.row(), index.column()), m.format, m.valueList);
    }
    case Qt::EditRole:
    // The unformatted value, for readers that need more than the display text.
    case FieldRole::Value: return m_res.value(index.row(), index.column());
    default: return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation o, int role) const
{
    // The section is checked against the settings list, which setResult keeps as long as the
    // column list, so indexing either one below stays in range.
    if (o != Qt::Horizontal || section < 0 || section >= m_meta.size()) return {};
    const auto &m = m_meta[section];
    switch (role) {
    case Qt::DisplayRole: return m.caption;
    case FieldRole::Name: return m_res.columns()[section].name.toUpper();
    case FieldRole::DisplayFormat: return m.format;
    case FieldRole::ValueListName: return m.valueList;
    case FieldRole::FieldType: return int(metaTypeForOid(m_res.columns()[section].typeOid));
    case FieldRole::Visible: return m.visible;
    case FieldRole::ReadOnly: return true;
    default: return {};
    }
}

// Only visibility and caption can be written; other roles return false and emit nothing. EditRole,
// the default role, also sets the caption, which is read back through DisplayRole.
bool ResultModel::setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role)
{
    if (o != Qt::Horizontal || section < 0 || section >= m_meta.size()) return false;
    if (role == FieldRole::Visible) m_meta[section].visible = value.toBool();
    else if (role == Qt::DisplayRole || role == Qt::EditRole) m_meta[section].caption = value.toString();
    else return false;
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}
