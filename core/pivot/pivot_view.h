#pragma once
// The pivot grid: the engine's result as a table (column header rows on top, row header
// columns on the left), with the four field header areas (filter, column, data, row) above
// it. Clicking a header cell with "+" or "-" opens or closes that node; the field buttons
// carry a menu to move a field to another area, sort it, or pick values to leave out.

#include "core/export/export_table.h"
#include "core/pivot/pivot_engine.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <memory>

class QTableView;
class QHBoxLayout;
class ExportSource;

struct PivotAreas {
    bool filter = true, column = true, data = true, row = true;
    bool operator==(const PivotAreas &o) const { return filter == o.filter && column == o.column && data == o.data && row == o.row; }
};

// The laid-out pivot as a plain table; also the source of pivot exports.
class PivotTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { IsHeaderRole = Qt::UserRole + 400, ToggleRole };
    explicit PivotTableModel(PivotEngine *engine, QObject *parent = nullptr);
    void relayout(bool expandAll = false);
    int headerRows() const { return m_headerRows; }
    int headerColumns() const { return m_headerCols; }
    int rowCount(const QModelIndex & = {}) const override;
    int columnCount(const QModelIndex & = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The node a header cell opens or closes; nullptr for other cells.
    const PivotEngine::Node *toggleNode(const QModelIndex &index) const;
    QVariant rawValue(int row, int col) const;
    QString text(int row, int col) const;
    bool isValueCell(int row, int col) const;

private:
    PivotEngine *m_e;
    QVector<PivotEngine::Line> m_rows, m_cols;
    int m_headerRows = 1, m_headerCols = 1, m_dataCount = 0;
};

class PivotView : public QWidget {
    Q_OBJECT
public:
    explicit PivotView(QWidget *parent = nullptr, const QString &objectName = {});
    ~PivotView() override;
    void setModel(QAbstractItemModel *source);
    PivotEngine &engine() { return m_engine; }
    PivotTableModel *tableModel() const { return m_table; }
    QTableView *tableView() const { return m_view; }

    // Field placement; each call recomputes.
    void setArea(const QString &field, PivotArea area, int index = -1);
    void setSummary(const QString &field, SummaryKind kind);
    void setSortOrder(const QString &field, Qt::SortOrder order);
    void setSortBySummary(const QString &field, const QString &dataField);
    void setExcluded(const QString &field, const QVariantList &values);
    void setFieldCaption(const QString &field, const QString &caption);
    void setFieldFormat(const QString &field, const QString &format);
    void refresh();   // recompute after the source changed

    void expandAll(bool rows = true);
    void collapseAll(bool rows = true);
    void toggle(const QModelIndex &tableIndex);

    PivotAreas visibleAreas() const { return m_areas; }
    void setVisibleAreas(const PivotAreas &a);

    // Rows for export: expandAll opens every row and column node.
    std::unique_ptr<ExportSource> exportSource(bool expandAll) const;
    // Opens the value filter of a field (check list, through Ui().execDialog); true on OK.
    bool showFieldFilter(const QString &field);

Q_SIGNALS:
    void changed();

private:
    void rebuildAreaBars();
    void fieldMenu(int fieldIndex, QWidget *button);

    PivotEngine m_engine;
    PivotTableModel *m_table;
    QTableView *m_view;
    QWidget *m_filterBar, *m_columnBar, *m_dataBar, *m_rowBar;
    PivotAreas m_areas;
    QList<QMetaObject::Connection> m_sourceConns;
};
