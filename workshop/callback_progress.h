#pragma once
// Percentage columns of the call-back and coverage reports drawn as progress bars: a bar of
// the cell's value (0 to 100) with the value written on it; an empty value stays empty.

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

class GridView;

class ProgressBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Draws the named columns of the grid as progress bars.
void ShowAsProgressBars(GridView *grid, const QStringList &fields);
