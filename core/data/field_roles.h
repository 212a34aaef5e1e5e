#pragma once
// Item-data roles through which any table model tells grids, exports and printouts how a
// column is meant to be shown. The dataset's model adapter provides them; a grid or export
// over any other QAbstractItemModel falls back to plain display data.

#include <Qt>

namespace FieldRole {
enum : int {
    // Raw value of the cell (QVariant of the field's type; null stays null). Grids sort,
    // group, sum and export by this role; DisplayRole is the formatted text.
    Value = Qt::UserRole + 100,
    // Header roles (section, Qt::Horizontal):
    Name,            // QString: field name (upper case, as in the statement)
    DisplayFormat,   // QString: "dd.MM.yyyy", "#,##0.00" ... empty = default for the type
    DisplayWidth,    // int: width in characters, 0 = default
    Visible,         // bool: shown by default
    ReadOnly,        // bool
    ValueListName,   // QString: name of a registered value list whose captions are shown
    FieldType,       // int: QMetaType::Type of the values
    Origin,          // QString: "TABLE.COLUMN" the field comes from, empty for computed ones
    HiddenFromChooser, // bool: never offered in the column chooser
    // Row role (any column): a style name the row asks for ("cxStyleCream", "cxStyleRed"), empty = none.
    RowStyle,
};
}
