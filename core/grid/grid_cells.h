#pragma once
// Cells of a grid column that are more than text: a check box that shows and sets the
// field's own true and false values, a button that runs the form's action for its row, and
// a drop-down whose list is a value list, fixed texts, or computed for the row (a lookup
// filtered by another column of the row). A drop-down may be editable: any other value can
// be typed. Columns are named by field, so the cells survive a new source model.

#include "core/data/value_lists.h"

#include <QHash>
#include <QObject>
#include <QStyledItemDelegate>
#include <QVariant>
#include <functional>

class GridView;

// The list of a drop-down for one row (source row of the grid's model).
using GridRowList = std::function<QVector<ValueListItem>(int sourceRow)>;

struct GridCellSpec {
    enum Kind { CheckBox, Button, DropDown };
    Kind kind = CheckBox;
    // Check box: the values stored when ticked and when not; a stored value that is neither
    // shows unticked.
    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;
    // Button: its caption and the action; the cell's text shows left of the button unless
    // buttonOnly. `enabled` (optional) says per row whether the button can be pressed.
    QString caption;
    std::function<void(int sourceRow)> action;
    std::function<bool(int sourceRow)> enabled;
    bool buttonOnly = false;
    // Drop-down: a registered value list, fixed items, or a list per row; editable: free
    // text allowed. Button: editable, the text beside the button can be typed.
    QString valueList;
    QVector<ValueListItem> items;
    GridRowList rowList;
    bool editable = false;
    int maxLength = 0;
};

class GridCells : public QObject {
    Q_OBJECT
public:
    // The cells of a grid (made on first use, owned by the grid).
    static GridCells &of(GridView *grid);

    void setCheckBox(const QString &field, const QVariant &checkedValue = 1, const QVariant &uncheckedValue = 0);
    // `typed`: the cell's text left of the button takes typing too (the field's own editor).
    void setButton(const QString &field, const QString &caption, std::function<void(int sourceRow)> action,
                   std::function<bool(int sourceRow)> enabled = {}, bool buttonOnly = false, bool typed = false);
    // A drop-down of a registered value list (its captions shown, its values stored).
    void setValueListDropDown(const QString &field, const QString &valueList, bool editable = false);
    // A drop-down of fixed texts, stored as typed; editable lets any other text be typed.
    void setTextDropDown(const QString &field, const QStringList &texts, bool editable = true, int maxLength = 0);
    // A drop-down whose list depends on the row.
    void setRowDropDown(const QString &field, GridRowList list, bool editable = false);
    void clear(const QString &field);

    const GridCellSpec *spec(const QString &field) const;
    GridView *grid() const { return m_grid; }
    // The list a drop-down of this field offers on a row (value list, texts or row list).
    QVector<ValueListItem> listFor(const QString &field, int sourceRow) const;

private:
    explicit GridCells(GridView *grid);
    void set(const QString &field, GridCellSpec spec);
    void apply();

    GridView *m_grid;
    QStyledItemDelegate *m_delegate;
    QHash<QString, GridCellSpec> m_specs;   // key: upper-case field name
    QVector<int> m_columns;                 // columns that have the delegate now
};

// A filtered lookup for a row drop-down: of the items (read once by the form), a row is
// offered those whose filter value (same place in filterValues) equals the row's value of
// `rowField`; texts compare trimmed, so a padded code finds its items.
GridRowList FilteredLookupList(GridView *grid, const QString &rowField, QVector<ValueListItem> items,
                               QVector<QVariant> filterValues);
