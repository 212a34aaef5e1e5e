/*
 * Paints numeric cells as percentage bars through a Qt item delegate, which is attached to the
 * grid columns named by the caller.
 */
#include "workshop/callback_progress.h"

#include "core/data/field_roles.h"
#include "core/grid/grid_view.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionProgressBar>

void ProgressBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant v = index.data(FieldRole::Value);
    if (v.isNull() || !v.isValid()) {
        // Drawing the ordinary item with its text removed keeps the background and selection, and
        // avoids showing a missing value as 0 %.
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        o.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &o, painter);
        return;
    }
    QStyleOptionProgressBar bar;
    bar.rect = option.rect.adjusted(1, 2, -1, -2);
    bar.minimum = 0;
    bar.maximum = 100;
    // Only the bar is clamped: 104.6 fills it to 100 but reads "105 %".
    bar.progress = qBound(0, int(v.toDouble() + 0.5), 100);
    bar.text = QStringLiteral("%1 %").arg(v.toDouble(), 0, 'f', 0);
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
}

void ShowAsProgressBars(GridView *grid, const QStringList &fields)
{
    // The view does not take ownership of a column delegate, so the grid is its parent.
    auto *d = new ProgressBarDelegate(grid);
    for (const QString &f : fields) {
        const int c = grid->columnIndex(f);
        if (c >= 0) grid->treeView()->setItemDelegateForColumn(c, d);
    }
}
