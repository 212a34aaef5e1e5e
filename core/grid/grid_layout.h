#pragma once
// Saved grid layouts of a GridView: the grid's columns mapped to and from the column states
// of the settings module, whose layout text and store (file "AYARLAR", section "GRIDS", key
// form name + "." + view name) every grid shares.

#include "core/settings/grid_layout.h"

#include <functional>

class GridView;

QList<GridColumnState> GridColumnStates(const GridView *view);
void ApplyGridColumnStates(GridView *view, const QList<GridColumnState> &states, int mode);

// mode 0 full, 1 short; the view's objectName is the view name.
void SaveGridLayout(const QString &formName, const GridView *view, int mode = GridLayoutFull);
// Nothing happens when no layout was saved; true when one was applied.
bool LoadGridLayout(const QString &formName, GridView *view, int mode = GridLayoutFull);
// Runs `list` (a "Listele": the rows reopened, the columns captioned and shown again) and
// gives the grid back the column arrangement it had before (order, visibility, grouping,
// sorting and the widths that were fixed), so that a list never undoes the user's layout. A
// grid whose columns were unknown before takes the layout saved for the form instead.
void KeepGridLayout(const QString &formName, GridView *view, const std::function<void()> &list);
