#pragma once
// In-grid editing of the parts code tables: a typed cell goes into the row's edit buffer and
// the row is posted when the cursor leaves it (or the form posts it), so a new row with
// several required columns is filled before it is saved; columns bound to a value list edit
// through a drop-down of its captions.

#include "core/db/dataset_model.h"

#include <QStyledItemDelegate>

class GridView;

class RowEditModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
};

class ValueListDelegate : public QStyledItemDelegate {
public:
    ValueListDelegate(const QString &list, QObject *parent) : QStyledItemDelegate(parent), m_list(list) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QString m_list;
};

// The column of `field` in both parts of the grid edits through the value list.
void SetValueListEditor(GridView *grid, const QString &field, const QString &list);

// A text cell with a drop-down of suggested values in which any other value may be typed;
// an empty text stores null.
class EditableListDelegate : public QStyledItemDelegate {
public:
    EditableListDelegate(const QStringList &items, int maxLength, QObject *parent)
        : QStyledItemDelegate(parent), m_items(items), m_maxLength(maxLength) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    QStringList m_items;
    int m_maxLength;
};

// The column of `field` in both parts of the grid edits through an editable drop-down.
void SetEditableListEditor(GridView *grid, const QString &field, const QStringList &items, int maxLength);
