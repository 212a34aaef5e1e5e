/*
 * Carries a grid's column arrangement between the live model and a list of column states. Saving
 * and layoutText read the states out; loading and applyLayoutText start from the current states,
 * pass them through the stored or given text, and hand them to ApplyGridColumnStates. Short mode
 * applies only visibility and order, full mode also grouping, sorting and widths. KeepGridLayout
 * uses the same pair to carry an arrangement across a reload of the list.
 */
#include "core/grid/grid_layout.h"

#include "core/grid/grid_view.h"
#include "core/settings/settings_store.h"

QList<GridColumnState> GridColumnStates(const GridView *view)
{
    QList<GridColumnState> out;
    const GridModel *m = view->gridModel();
    const QVector<int> order = m->orderedColumns(true);
    for (int i = 0; i < order.size(); ++i) {
        const GridColumn &c = m->column(order[i]);
        GridColumnState s;
        s.fieldName = c.fieldName;
        s.visible = c.visible;
        // The place in the ordered list is stored, not the column's own position value, so the
        // states run 0, 1, 2 without gaps, hidden columns included.
        s.position = i;
        s.groupIndex = c.groupIndex;
        s.sortIndex = c.sortIndex;
        // ApplyGridColumnStates reads 1 as ascending and 2 as descending, so the numbering of
        // ColumnSort must agree with that. A column that neither sorts nor groups is written as 0.
        s.sortOrder = (c.sortIndex >= 0 || c.groupIndex >= 0) ? int(c.sortOrder) : 0;
        s.width = c.width;
        out << s;
    }
    return out;
}

QString GridView::layoutText(GridLayoutMode mode) const
{
    return GridLayoutText(GridColumnStates(this), mode == GridLayoutMode::Short ? GridLayoutShort : GridLayoutFull);
}

void GridView::applyLayoutText(const QString &text, GridLayoutMode mode)
{
    const int m = mode == GridLayoutMode::Short ? GridLayoutShort : GridLayoutFull;
    QList<GridColumnState> states = GridColumnStates(this);
    ApplyGridLayoutText(text, states, m);
    ApplyGridColumnStates(this, states, m);
}

void ApplyGridColumnStates(GridView *view, const QList<GridColumnState> &states, int mode)
{
    GridModel *m = view->gridModel();
    // Columns named in the states take their places; ties keep the named ones first and the
    // previous order otherwise.
    struct Place { int col; int pos; int old; };
    QVector<Place> places;
    const QVector<int> before = m->orderedColumns(true);
    for (int i = 0; i < before.size(); ++i) places.push_back({before[i], i, i});
    for (const GridColumnState &s : states) {
        const int c = m->columnOf(s.fieldName);
        // A state for a field this grid does not have is passed over; columns without a state keep
        // their settings and their old place as the starting point.
        if (c < 0) continue;
        GridColumn &col = m->columnRef(c);
        col.visible = s.visible;
        for (auto &p : places)
            if (p.col == c) p.pos = s.position;
        if (mode == GridLayoutShort) continue;
        col.groupIndex = s.groupIndex < 0 ? -1 : s.groupIndex;
        col.sortIndex = s.sortIndex < 0 ? -1 : s.sortIndex;
        col.sortOrder = s.sortOrder == 1 ? ColumnSort::Ascending : (s.sortOrder == 2 ? ColumnSort::Descending : ColumnSort::None);
        // Zero means "no width given" and leaves the column's width alone. KeepGridLayout relies
        // on this for widths that were not fixed.
        if (s.width > 0) {
            col.width = s.width;
            col.widthFixed = true;
        }
    }
    // Equal target places are settled by the former place. With A, B, C at 0, 1, 2 and a state
    // sending C to 0, A and C tie and A was earlier, so the result is A, C, B.
    std::stable_sort(places.begin(), places.end(), [](const Place &a, const Place &b) {
        if (a.pos != b.pos) return a.pos < b.pos;
        return a.old < b.old;
    });
    for (int i = 0; i < places.size(); ++i) m->columnRef(places[i].col).position = i;
    if (mode != GridLayoutShort) {
        // The wanted groups and sorts are collected before any setter runs, because setSortColumns
        // resets the sort indexes they are read from.
        QVector<int> groups, sorts;
        for (int c = 0; c < m->fieldCount(); ++c) {
            if (m->column(c).groupIndex >= 0) groups << c;
            if (m->column(c).sortIndex >= 0 && m->column(c).sortOrder != ColumnSort::None) sorts << c;
        }
        std::stable_sort(groups.begin(), groups.end(), [m](int a, int b) { return m->column(a).groupIndex < m->column(b).groupIndex; });
        std::stable_sort(sorts.begin(), sorts.end(), [m](int a, int b) { return m->column(a).sortIndex < m->column(b).sortIndex; });
        QVector<QPair<int, Qt::SortOrder>> sortList;
        for (int c : sorts)
            sortList.push_back({c, m->column(c).sortOrder == ColumnSort::Descending ? Qt::DescendingOrder : Qt::AscendingOrder});
        // setSortColumns also clears the direction of each column not grouped at that moment. The
        // group columns' directions are therefore kept here and put back before the final groupBy,
        // whose grouping needs them.
        QHash<int, ColumnSort> groupOrder;
        for (int g : groups) groupOrder.insert(g, m->column(g).sortOrder);
        view->groupBy({});   // clears the remembered open groups
        m->setSortColumns(sortList);
        for (auto it = groupOrder.cbegin(); it != groupOrder.cend(); ++it) m->columnRef(it.key()).sortOrder = it.value();
        QStringList fields;
        for (int g : groups) fields << m->column(g).fieldName;
        view->groupBy(fields);
    }
    view->applyColumns();
    emit view->layoutChanged();
    emit view->sortingChanged();
}

void SaveGridLayout(const QString &formName, const GridView *view, int mode)
{
    SaveGridLayout(formName, view->objectName(), GridColumnStates(view), mode);
}

bool LoadGridLayout(const QString &formName, GridView *view, int mode)
{
    QList<GridColumnState> states = GridColumnStates(view);
    // When there is no saved layout the view is left untouched, without even a layoutChanged
    // signal.
    if (!LoadGridLayout(formName, view->objectName(), states, mode)) return false;
    ApplyGridColumnStates(view, states, mode);
    return true;
}

void KeepGridLayout(const QString &formName, GridView *view, const std::function<void()> &list)
{
    // This must be asked before list runs, since afterwards the grid has columns in either case
    // and the choice between old and saved arrangement could no longer be made.
    const bool known = view->gridModel()->fieldCount() > 0;
    QList<GridColumnState> states;
    if (known) {
        states = GridColumnStates(view);
        // A width nobody fixed stays free to follow the new rows.
        for (GridColumnState &s : states)
            if (const GridColumn *c = view->column(s.fieldName); c && !c->widthFixed) s.width = 0;
    }
    const auto restore = [&] {
        if (known) ApplyGridColumnStates(view, states, GridLayoutFull);
        else LoadGridLayout(formName, view, GridLayoutFull);
    };
    try {
        list();
    } catch (...) {
        // A failing list may already have changed the columns, so the arrangement is restored
        // before the exception travels on to the caller.
        restore();
        throw;
    }
    restore();
}
