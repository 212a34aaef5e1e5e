#pragma once
// The pivot engine: rows of a table model summarised by row fields and column fields into
// cells of one or more data fields (sum, count, average, min, max), with subtotals of every
// header level and grand totals, filter fields that leave values out, sorted header values
// (Turkish order) and header nodes that open and close. Pure: no widgets.

#include "core/grid/grid_model.h"   // SummaryKind

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <memory>
#include <vector>

enum class PivotArea { Hidden, Row, Column, Data, Filter };

struct PivotField {
    int source = -1;
    QString fieldName, caption;
    QString displayFormat, valueListName;
    int fieldType = 0;
    PivotArea area = PivotArea::Hidden;
    int areaIndex = 0;
    SummaryKind summary = SummaryKind::Sum;   // data fields
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    QString sortBySummary;                    // a data field: values ordered by its totals
    QVariantList excluded;                    // values left out (any area)
};

class PivotEngine {
public:
    struct Cell {
        qint64 count = 0;     // rows
        double sum = 0;
        qint64 numbers = 0;   // rows with a number
        QVariant min, max;
    };
    struct Node {
        Node *parent = nullptr;
        int level = -1;          // -1 root (grand total)
        int field = -1;          // index into fields()
        QVariant key;
        QString text;
        bool expanded = true;
        std::vector<std::unique_ptr<Node>> children;
        QHash<QString, int> childIndex;   // key text -> child
        int id = 0;              // unique among the nodes of one axis
    };
    // A line of the laid-out table: a node, or the total line of an open node, or the grand total.
    struct Line {
        const Node *node = nullptr;
        bool total = false;
    };

    void setSourceModel(QAbstractItemModel *model);   // reads the fields from the header roles
    void readFields();   // again, after the source's columns changed; settings kept by field name
    QAbstractItemModel *sourceModel() const { return m_source; }
    QVector<PivotField> &fields() { return m_fields; }
    const QVector<PivotField> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const;   // case-insensitive, -1 when absent
    PivotField *field(const QString &name);

    // Places a field; index -1 appends to the area.
    void setArea(const QString &field, PivotArea area, int index = -1);
    void setSummary(const QString &field, SummaryKind kind);
    void setSortOrder(const QString &field, Qt::SortOrder order);
    // Orders the field's values by the totals of a data field (empty: by the values).
    void setSortBySummary(const QString &field, const QString &dataField);
    void setExcluded(const QString &field, const QVariantList &values);
    QVector<int> areaFields(PivotArea area) const;   // in area order
    void setRowTotals(bool on) { m_rowTotals = on; }
    void setColumnTotals(bool on) { m_columnTotals = on; }
    void setGrandTotals(bool on) { m_grandTotals = on; }

    void compute();
    const Node *rowRoot() const { return m_rowRoot.get(); }
    const Node *columnRoot() const { return m_colRoot.get(); }
    // Distinct values of a field over all rows (for the filter list), sorted.
    QVariantList distinctValues(const QString &field) const;

    // Summary of data field `dataIndex` (position among the data fields) for a row node and a
    // column node (roots give totals); null when no row falls there.
    QVariant value(const Node *row, const Node *column, int dataIndex) const;
    QString valueText(const Node *row, const Node *column, int dataIndex) const;
    QString lineText(const Line &l) const;   // "B01", "B01 Toplam", "Genel Toplam"

    void setExpanded(const Node *node, bool expanded);
    void setAllExpanded(bool rows, bool expanded);
    // Laid-out lines; with expandAll every node counts as open.
    QVector<Line> rowLines(bool expandAll = false) const;
    QVector<Line> columnLines(bool expandAll = false) const;

private:
    Node *child(Node *parent, int field, const QVariant &key, int &nextId);
    Cell &cell(const Node *r, const Node *c);
    void sortNode(Node *n, bool rows);
    void lines(const Node *root, bool expandAll, bool totals, QVector<Line> &out) const;
    bool isExcluded(int fieldIdx, const QVariant &v) const;

    QPointer<QAbstractItemModel> m_source;
    QVector<PivotField> m_fields;
    std::unique_ptr<Node> m_rowRoot = std::make_unique<Node>(), m_colRoot = std::make_unique<Node>();
    // cells per (row node id, column node id), one Cell per data field
    QHash<quint64, QVector<Cell>> m_cells;
    QVector<int> m_dataFields;
    bool m_rowTotals = true, m_columnTotals = true, m_grandTotals = true;
};
