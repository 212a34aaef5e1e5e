#pragma once
// The drop-down a grid cell edits a listed value with: the cells' own drop-downs
// (core/grid/grid_cells.h) and the plain columns over a value list use the same one. Typing
// into the cell opens it with the typed key: a fixed list picks the first item whose caption
// starts with what is typed, an editable one replaces the shown text with it.
#include "core/data/value_lists.h"

#include <QVector>

class QAbstractItemModel;
class QComboBox;
class QModelIndex;
class QVariant;
class QWidget;

QComboBox *NewGridListEditor(QWidget *parent, const QVector<ValueListItem> &items, bool editable, int maxLength = 0);
// Shows the stored value: its item, or (a value the list lacks) the value as it is stored.
void SetGridListEditorData(QComboBox *c, const QVariant &value);
// Stores the chosen item's value; an editable list stores a typed text that is no item as
// typed, and an empty one as null.
void SetGridListModelData(QComboBox *c, QAbstractItemModel *model, const QModelIndex &index);
