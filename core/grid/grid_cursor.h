#pragma once
// Keeps a grid's current row and a dataset's cursor in step (the grid shows the dataset's
// rows through its model; source row n of the grid is record n of the dataset).
#include <functional>

class Dataset;
class GridView;

// The grid's current row moves the cursor of the dataset `current` returns (null: none). A
// dataset that cannot move (a pending edit that does not post) shows its error, and the grid
// goes back to the dataset's row.
void MoveDatasetWithGrid(GridView *grid, std::function<Dataset *()> current);
// The dataset's cursor moves the grid's current row, after a move and after a reread, while
// `applies` (when given) says the grid shows this dataset.
void MoveGridWithDataset(Dataset *ds, GridView *grid, std::function<bool()> applies = {});
// Both directions for one dataset: the grid over `d` and its cursor move together.
void LinkGridCursor(GridView *grid, Dataset *d);
