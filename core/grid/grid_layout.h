#pragma once
// Saved grid layouts of a GridView: the grid's columns mapped to and from the column states
// of the settings module, whose layout text and store (file "AYARLAR", section "GRIDS", key
// form name + "." + view name) every grid shares.

#include "core/settings/grid_layout.h"

class GridView;

QList<GridColumnState> GridColumnStates(const GridView *view);
void ApplyGridColumnStates(GridView *view, const QList<GridColumnState> &states, int mode);

// mode 0 full, 1 short; the view's objectName is the view name.
void SaveGridLayout(const QString &formName, const GridView *view, int mode = GridLayoutFull);
// Nothing happens when no layout was saved; true when one was applied.
bool LoadGridLayout(const QString &formName, GridView *view, int mode = GridLayoutFull);
