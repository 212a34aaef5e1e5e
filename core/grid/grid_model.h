#pragma once
// The data side of a grid: a proxy over any QAbstractItemModel that filters, sorts and
// groups the source rows through an index map (the source values are never copied), keeps
// the column definitions read from the source's header roles, and computes footer and
// group summaries. Group rows are tree nodes; data rows hang under the innermost groups.

#include <QAbstractItemModel>
#include <QColor>
#include <QPointer>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

enum class SummaryKind { None, Sum, Count, Average, Min, Max };

// Sort order as the saved layouts write it: 0 none, 1 ascending, 2 descending.
enum class ColumnSort { None = 0, Ascending = 1, Descending = 2 };

struct GridColumn {
    int source = -1;              // column of the source model
    QString fieldName;            // FieldRole::Name, else the header text
    QString caption;              // header text
    QString displayFormat;
    QString valueListName;
    int fieldType = 0;            // QMetaType id; 0 when the source does not say
    bool visible = true;
    bool hiddenFromChooser = false;
    bool readOnly = false;
    int width = 100;              // pixels
    bool widthFixed = false;      // sized by the program, the user or a saved layout: never fitted
    int position = 0;             // place among all columns (hidden ones too)
    int groupIndex = -1;
    int sortIndex = -1;
    ColumnSort sortOrder = ColumnSort::None;
    SummaryKind footerSummary = SummaryKind::None;
    QString footerFormat;         // empty: the column's display format ("0" for counts)
    SummaryKind groupSummary = SummaryKind::None;
    QString groupSummaryFormat;
    int band = -1;                // banded views: index of the band, -1 none
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

enum class FilterOp {
    Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual,
    Like,        // pattern with % and _ (case-insensitive, Turkish rules)
    NotLike,
    Contains,    // the shown text contains the value
    BeginsWith,
    IsNull, IsNotNull,
    Between      // value <= x <= value2
};

struct FilterCondition {
    QString field;
    FilterOp op = FilterOp::Equal;
    QVariant value, value2;
};

struct GridFilter {
    QVector<FilterCondition> conditions;
    bool orJoin = false;       // false: all conditions must hold
    bool isEmpty() const { return conditions.isEmpty(); }
    QString text(const class GridModel *m) const;   // readable text for the filter box
};

class GridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Custom roles of the grid model.
    enum Role {
        IsGroupRowRole = Qt::UserRole + 300,   // bool
        GroupLevelRole,                        // int, -1 for data rows
        SourceRowRole,                         // int, -1 for group rows
        GroupTextRole,                         // QString, the whole group row text
        RowStyleRole,                          // QString
    };

    struct GroupNode {
        GroupNode *parent = nullptr;
        int level = -1;            // -1 root
        int column = -1;           // grouped column (source index)
        QVariant key;              // raw value
        int rowInParent = 0;
        int first = 0, last = 0;   // range [first, last) in the shown order
        std::vector<std::unique_ptr<GroupNode>> children;
        QVector<QVariant> summaries;   // per column, group summary (invalid when none)
        bool isLeafGroup() const { return children.empty(); }
    };

    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }

    // Columns.
    int fieldCount() const { return m_columns.size(); }
    const GridColumn &column(int source) const { return m_columns[source]; }
    GridColumn &columnRef(int source) { return m_columns[source]; }
    int columnOf(const QString &fieldName) const;     // case-insensitive, -1 when absent
    const QVector<GridColumn> &columns() const { return m_columns; }
    // Columns by position; visible and not grouped ones unless includeHidden.
    QVector<int> orderedColumns(bool includeHidden = false) const;
    void normalizePositions();
    void notifyColumnsChanged();   // after direct edits of column definitions

    // Sorting, grouping, filtering; each rebuilds the row map.
    void setSortColumns(const QVector<QPair<int, Qt::SortOrder>> &cols);
    QVector<QPair<int, Qt::SortOrder>> sortColumns() const;
    void setGroupColumns(const QVector<int> &cols);
    QVector<int> groupColumns() const;
    void setFilterRowText(int column, const QString &text);
    QString filterRowText(int column) const { return m_filterRow.value(column); }
    void setFilter(const GridFilter &f);
    const GridFilter &filter() const { return m_filter; }
    void clearFilters();
    bool hasActiveFilter() const { return !m_filter.isEmpty() || !m_filterRow.isEmpty(); }
    void setEditable(bool e) { m_editable = e; }
    bool isEditable() const { return m_editable; }
    // A row style computed by the form ("cxStyleCream" ...) from the source row; empty = none.
    void setRowStyleFunction(std::function<QString(int sourceRow)> f);
    // Rewrites a column's footer text (for example a share in front of a sum); the grid, its
    // print and its export all show the rewritten text.
    void setFooterTextFunction(std::function<QString(const QString &field, const QString &text)> f)
    {
        m_footerText = std::move(f);
    }
    QString rowStyle(int sourceRow) const;        // the row's style name, empty for none
    // Cell merging: a merged column shows its value once for a run of rows that repeat it
    // (and the merged columns before it); the repeats show empty. Values and exports keep it.
    void setMergedColumns(const QVector<int> &cols);
    QVector<int> mergedColumns() const { return m_merged; }
    QColor rowBackground(int sourceRow) const;    // invalid when the row's style sets none
    void rebuild();

    // Rows the views get. The views get the shown rows in batches, in shown order, asked for
    // by the grid's tree as it scrolls and moves to them (fetchUpTo), so that a long list is
    // laid out only as far as it is looked at. Grouped, the views have the groups that start
    // before the fetched place and, of the group it falls in, the rows before it; a group's
    // summaries and counts still cover all its rows. The shown order, summaries, sorting,
    // filtering and exports always cover every row, and indexOfSourceRow() hands out any row,
    // fetching up to it first. A batch of 0 gives every row at once. (Not canFetchMore /
    // fetchMore: a tree view fetches a batch at every layout and so, in time, every row.)
    static constexpr int kDefaultFetchBatch = 1024;
    void setFetchBatch(int rows);
    int fetchBatch() const { return m_batch; }
    int fetchedRowCount() const;        // shown rows the views have (a prefix of the shown order), group rows not counted
    bool allFetched() const { return fetchedRowCount() >= shownRowCount(); }
    void fetchUpTo(int position);       // the views get the shown rows up to this place
    void fetchAll();

    // Shown rows.
    int shownRowCount() const { return int(m_order.size()); }   // rows passing the filter
    int shownSourceRow(int i) const { return m_order[size_t(i)]; }
    int shownPosition(int sourceRow) const;   // place of a source row in the shown order, -1 when filtered out
    const std::vector<int> &shownOrder() const { return m_order; }
    const GroupNode *rootNode() const { return m_root.get(); }
    bool isGroupRow(const QModelIndex &idx) const;
    const GroupNode *groupNode(const QModelIndex &idx) const;   // nullptr for data rows
    int sourceRow(const QModelIndex &idx) const;               // -1 for group rows
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    QModelIndex indexOfGroup(const GroupNode *node, int column = 0) const;   // invalid while not fetched

    // Values.
    QVariant rawValue(int sourceRow, int column) const;
    QString displayText(int sourceRow, int column) const;
    QString groupRowText(const GroupNode *node) const;

    // Summaries over the shown rows (footer) or one group's rows.
    QVariant summaryValue(int column, SummaryKind kind, const GroupNode *node = nullptr) const;
    QVariant footerValue(int column) const;
    QString footerText(int column) const;
    QString summaryText(int column, SummaryKind kind, const QVariant &value, const QString &format) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void columnsChanged();
    void summariesChanged();
    void rebuilt();

private:
    void readColumns();
    bool passesFilter(int sourceRow) const;
    bool matches(const FilterCondition &c, int sourceRow) const;
    void buildGroups(GroupNode *node, int level, int first, int last);
    void computeGroupSummaries(GroupNode *node);
    void onSourceReset();
    void onSourceDataChanged(const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles);
    bool identityMode() const;
    QModelIndex sourceIndex(int sourceRow, int column) const;
    int childCount(const GroupNode *p) const;                 // rows under p the views see
    QModelIndex indexAtPosition(int pos, int column) const;   // invalid when not fetched
    GroupNode *leafAt(int pos) const;                         // innermost group (or root) holding a shown place
    QModelIndex nodeIndex(const GroupNode *node) const;       // index of a group row, invalid for the root

    QPointer<QAbstractItemModel> m_source;
    QVector<QMetaObject::Connection> m_conns;
    QVector<GridColumn> m_columns;
    QHash<int, QString> m_filterRow;    // column -> text typed in the filter row
    GridFilter m_filter;
    bool m_editable = false;
    std::function<QString(int)> m_rowStyle;
    std::function<QString(const QString &, const QString &)> m_footerText;
    QVector<int> m_merged;
    std::vector<int> m_order;           // shown source rows, sorted and grouped
    std::vector<int> m_inverse;         // source row -> place in m_order, -1 when filtered out
    std::unique_ptr<GroupNode> m_root;
    bool m_identity = true;             // m_order is 0..n-1 and follows the source directly
    int m_batch = kDefaultFetchBatch;
    int m_fetched = 0;                  // shown rows the views have: places [0, m_fetched) of m_order
    bool m_insertShown = false;         // a source insertion in progress reaches the views
};
