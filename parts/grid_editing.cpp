#include "parts/grid_editing.h"

#include "core/data/field_roles.h"
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/db/db_errors.h"
#include "core/grid/grid_view.h"
#include "core/ui/ui_service.h"

#include <QComboBox>
#include <QLineEdit>

bool RowEditModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Dataset *ds = dataset();
    if (!ds || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    try {
        if (ds->recNo() != index.row()) ds->setRecNo(index.row());
        ds->edit();
        const int col = fieldIndexOfColumn(index.column());
        ds->fieldAt(col).setValue(value);
        return true;
    } catch (const DbError &e) {
        // The row keeps its edit state and what was typed before.
        ShowError(QStringLiteral("Hata:") + e.message());
        return false;
    }
}

QWidget *ValueListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("cbValueList"));
    if (const ValueList *vl = ValueLists::instance().find(m_list))
        for (const ValueListItem &it : vl->items()) c->addItem(it.caption, it.value);
    return c;
}

void ValueListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *c = static_cast<QComboBox *>(editor);
    const QVariant v = index.data(FieldRole::Value);
    for (int i = 0; i < c->count(); ++i)
        if (!v.isNull() && c->itemData(i).toString() == v.toString()) {
            c->setCurrentIndex(i);
            return;
        }
    c->setCurrentIndex(-1);
}

void ValueListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *c = static_cast<QComboBox *>(editor);
    if (c->currentIndex() < 0) return;
    model->setData(index, c->currentData(), Qt::EditRole);
}

QWidget *EditableListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("cbEditableList"));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(m_items);
    if (m_maxLength > 0) c->lineEdit()->setMaxLength(m_maxLength);
    return c;
}

void EditableListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *c = static_cast<QComboBox *>(editor);
    const QVariant v = index.data(FieldRole::Value);
    c->setCurrentIndex(c->findText(v.toString()));
    c->setEditText(v.isNull() ? QString() : v.toString());
}

void EditableListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const QString text = static_cast<QComboBox *>(editor)->currentText().trimmed();
    model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
}

void SetEditableListEditor(GridView *grid, const QString &field, const QStringList &items, int maxLength)
{
    const int col = grid->columnIndex(field);
    if (col < 0) return;
    auto *d = new EditableListDelegate(items, maxLength, grid);
    grid->treeView()->setItemDelegateForColumn(col, d);
    if (grid->fixedView()) grid->fixedView()->setItemDelegateForColumn(col, d);
}

void SetValueListEditor(GridView *grid, const QString &field, const QString &list)
{
    const int col = grid->columnIndex(field);
    if (col < 0) return;
    auto *d = new ValueListDelegate(list, grid);
    grid->treeView()->setItemDelegateForColumn(col, d);
    if (grid->fixedView()) grid->fixedView()->setItemDelegateForColumn(col, d);
}
