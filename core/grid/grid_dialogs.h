#pragma once
// The grid's two dialogs: the filter dialog (conditions on columns, joined by AND or OR)
// and the column chooser (hidden columns can be shown again). Both open through
// Ui().execDialog, so tests drive them by their objectNames.

#include "core/grid/grid_model.h"

#include <QDialog>

class QListWidget;
class QRadioButton;
class QVBoxLayout;

class GridFilterDialog : public QDialog {
    Q_OBJECT
public:
    GridFilterDialog(const GridModel *model, const GridFilter &initial, QWidget *parent = nullptr);
    GridFilter filter() const;
    // Adds one condition row (used by the "Koşul Ekle" button and by tests).
    void addCondition(const FilterCondition &c = {});
    int conditionCount() const;

private:
    struct Row;
    const GridModel *m_model;
    QVBoxLayout *m_rows;
    QRadioButton *m_and, *m_or;
    QList<QWidget *> m_rowWidgets;
};

class GridColumnChooser : public QDialog {
    Q_OBJECT
public:
    GridColumnChooser(GridModel *model, QWidget *parent = nullptr);
    QListWidget *list() const { return m_list; }
    // Fields offered, in column order.
    QStringList offeredFields() const;
    void setChecked(const QString &field, bool on);
    void apply();   // writes the ticks into the columns' visibility

private:
    GridModel *m_model;
    QListWidget *m_list;
};
