#pragma once
// The grid of every list, report and form: a table (or banded, or card) view over any
// QAbstractItemModel. Column captions, field names, formats, widths, visibility and value
// lists come from the source's header roles (core/data/field_roles.h); cell values from
// FieldRole::Value. Sorting, grouping, filtering and summaries live in GridModel; this
// widget shows them, keeps the user's column arrangement and saves it as layout text.

#include "core/grid/grid_model.h"

#include <QTreeView>
#include <QStyleOptionViewItem>
#include <functional>
#include <optional>
#include <QFont>
#include <QHash>
#include <QWidget>

class QTableView;
class QLabel;
class QStackedWidget;
class QTransposeProxyModel;
class GridView;

enum class GridViewKind { Table, Banded, Card };

// Layout text modes of the saved grid layouts.
enum class GridLayoutMode { Full = 0, Short = 1 };

struct GridBand {
    QString caption;
    QStringList fields;
    bool fixedLeft = false;
    bool visible = true;
};

// The height of a grid row for a font: its full height, so that the dots and accents of
// Turkish capitals (Ö, Ü, İ) are never cut off, with a small margin. Table views of the core
// take it as their row height too.
int GridRowHeight(const QFont &font);

// The size of a grid cell from its prepared style option: a plain one-line text takes its
// width and the grid's row height without a text layout (the tree asks for the first row's
// cells after every reset); icons, check boxes, wrapped or several lines are measured by
// `measured`, no lower than the row height.
QSize GridCellSize(const QStyleOptionViewItem &o, const QModelIndex &index, const std::function<QSize()> &measured);

class QPainter;

// Paints a cell of one line of text (no icon, check box or wrapping) from its prepared style
// option as the style's item drawing would, with the text laid out once; false, painting
// nothing, for any other cell or a style of its own.
bool PaintPlainGridCell(QPainter *p, const QStyleOptionViewItem &o);

// The tree that shows the rows; it paints group rows across the whole width. The band
// header, the filter row and the footer are bars of the grid lined up with its columns.
class GridTreeView : public QTreeView {
    Q_OBJECT
public:
    GridTreeView(GridView *grid, bool fixedPart, QWidget *parent);
    GridView *grid() const { return m_grid; }
    QWidget *footerBar() const { return m_footer; }
    QWidget *filterBar() const { return m_filterBar; }
    // Writes what an open cell editor holds into the model and closes the editor.
    void commitOpenEditor();
    // Every row, not only those the view has fetched so far.
    void selectAll() override;
    void keyboardSearch(const QString &search) override;

Q_SIGNALS:
    void enterPressed();

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void keyPressEvent(QKeyEvent *e) override;
    // Tab and Shift+Tab move to the next or previous shown column of the same row.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollContentsBy(int dx, int dy) override;
    // Rows that end above the bottom of the viewport (closed groups) while more are to come:
    // the next batch is fetched.
    void updateGeometries() override;

private:
    friend class GridView;
    void fetchWhileAtBottom();
    GridView *m_grid;
    bool m_fixedPart;
    bool m_fetchQueued = false;
    QWidget *m_bands = nullptr;
    QWidget *m_filterBar = nullptr;
    QWidget *m_footer = nullptr;
};

class GridView : public QWidget {
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr, const QString &objectName = {});
    ~GridView() override;

    // The rows: any table model. The grid reads its header roles once per set of fields.
    void setModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const;
    GridModel *gridModel() const { return m_model; }
    GridTreeView *treeView() const { return m_tree; }
    GridTreeView *fixedView() const { return m_fixed; }
    QTableView *cardView() const { return m_card; }

    // Columns, addressed by field name (case-insensitive).
    int columnIndex(const QString &field) const { return m_model->columnOf(field); }
    const GridColumn *column(const QString &field) const;
    QStringList fieldNames() const;            // all, in position order
    QStringList visibleFields() const;         // shown columns in their order
    void setColumnCaption(const QString &field, const QString &caption);
    void setColumnVisible(const QString &field, bool visible);
    void setColumnWidth(const QString &field, int pixels);
    void setColumnFormat(const QString &field, const QString &displayFormat);
    void setColumnValueList(const QString &field, const QString &valueListName);
    void setColumnPosition(const QString &field, int position);
    void setColumnHiddenFromChooser(const QString &field, bool hidden);
    void setColumnReadOnly(const QString &field, bool readOnly);
    void setColumnAlignment(const QString &field, Qt::Alignment a);
    // Shows exactly these fields, in this order; the others are hidden. The grid keeps the
    // list: captions applied afterwards (ApplyFieldCaptions) show none of the others again.
    void showOnly(const QStringList &fields);
    // Whether a field is among those of the last showOnly (every field when none was given).
    bool isColumnChosen(const QString &field) const;

    // Summaries.
    void setFooterVisible(bool on);
    bool isFooterVisible() const { return m_footerVisible; }
    void setFooterSummary(const QString &field, SummaryKind kind, const QString &format = {});
    void setGroupSummary(const QString &field, SummaryKind kind, const QString &format = {});
    QString footerText(const QString &field) const;
    QVariant footerValue(const QString &field) const;

    // Grouping (groups open collapsed, as in the forms).
    void groupBy(const QStringList &fields);
    QStringList groupedFields() const;
    void expandAll();
    void collapseAll();
    // Whether a group is open, also one the views have not been handed yet (it opens as
    // it comes to them).
    bool isGroupOpen(const GridModel::GroupNode *node) const;
    int groupRowCount() const;   // group rows at every level

    // Sorting.
    void sortBy(const QString &field, Qt::SortOrder order = Qt::AscendingOrder, bool add = false);
    void clearSort();
    QString firstSortedField() const;

    // Filtering: the filter row (contains, as typed), a filter of conditions, the dialog.
    void setFilterRowVisible(bool on);
    bool isFilterRowVisible() const { return m_filterRowVisible; }
    void setFilterRowText(const QString &field, const QString &text);
    void setFilter(const GridFilter &f);
    GridFilter filter() const { return m_model->filter(); }
    void clearFilter();
    // Opens the filter dialog with the current filter (or the given one); true when applied.
    bool showFilterDialog(const GridFilter *prefill = nullptr);
    void setFilterBoxVisible(bool on);   // the filter text line on top, shown while a filter is active

    // Rows.
    int rowCount() const { return m_model->shownRowCount(); }   // data rows that pass the filter
    int currentSourceRow() const;
    bool setCurrentSourceRow(int sourceRow);
    QVector<int> selectedSourceRows() const;   // in shown order
    void setMultiSelect(bool on);
    bool isMultiSelect() const { return m_multiSelect; }
    void setEditable(bool on);
    bool isEditable() const { return m_model->isEditable(); }
    // Focuses a cell of a row and opens its editor; without a field the first shown editable
    // column (or the current one) is taken. False when no editor opened.
    bool editCell(int sourceRow, const QString &field = {});
    // Writes an open cell editor's text into the row (before a save, a close or a delete that
    // was started without leaving the cell).
    void commitEdits();
    void setRowStyleFunction(std::function<QString(int sourceRow)> f) { m_model->setRowStyleFunction(std::move(f)); }
    void scrollToEnd();
    // Cell merging of the named columns (in that order) on or off; see GridModel.
    void setCellMerging(const QStringList &fields, bool on);

    // Column chooser: offers the hidden columns (never those hidden from it); true on OK.
    bool showColumnChooser();

    // View kinds and bands.
    void setViewKind(GridViewKind kind);
    GridViewKind viewKind() const { return m_kind; }
    void setBands(const QVector<GridBand> &bands);
    const QVector<GridBand> &bands() const { return m_bands; }
    void setBandVisible(int band, bool visible);

    // Saved layout text (column order, widths, visibility, grouping, sorting).
    QString layoutText(GridLayoutMode mode = GridLayoutMode::Full) const;
    void applyLayoutText(const QString &text, GridLayoutMode mode = GridLayoutMode::Full);

    // Re-applies the column definitions to the views (after direct edits).
    void applyColumns();
    void fitColumnWidths();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

Q_SIGNALS:
    void currentRowChanged(int sourceRow);
    void rowDoubleClicked(int sourceRow);
    void cellClicked(int sourceRow, const QString &field);
    void headerClicked(const QString &field);
    void sortingChanged();
    void filterChanged();
    void enterPressed();
    void layoutChanged();

private:
    friend class GridTreeView;
    void setupTree(GridTreeView *t);
    void onSectionResized(int logical, int oldSize, int newSize);
    void onSectionMoved();
    void onHeaderClicked(int logical);
    void onHeaderMenu(const QPoint &pos, GridTreeView *t);
    void onModelRebuilt();
    void restoreExpansion();
    // Opens, in both trees, the groups among these rows (and their subgroups) that the views
    // have and that are marked open.
    void openFetchedGroups(const QModelIndex &parent, int first, int last);
    void updateFilterBox();
    void updateFixedGeometry();
    void rebuildFilterEditors();
    int fixedWidth() const;
    QString nodePath(const GridModel::GroupNode *n) const;

    GridModel *m_model;
    GridTreeView *m_tree;
    GridTreeView *m_fixed;
    QTableView *m_card;
    QTransposeProxyModel *m_transpose;
    QStackedWidget *m_stack;
    QWidget *m_filterBox;
    QLabel *m_filterText;
    GridViewKind m_kind = GridViewKind::Table;
    QVector<GridBand> m_bands;
    bool m_footerVisible = false;
    bool m_filterRowVisible = false;
    bool m_filterBoxEnabled = true;
    bool m_multiSelect = false;
    bool m_applying = false;
    // Widths of cell texts already measured, for the cell font they were measured in: a reopened
    // list mostly shows the same codes and names again, and shaping text is the costly part.
    QHash<QString, int> m_cellAdvance, m_headAdvance;
    QFont m_cellAdvanceFont, m_headAdvanceFont;
    QSet<QString> m_expanded;   // expanded group paths, kept across rebuilds
    QStringList m_chosen;       // the fields of the last showOnly, upper-cased
    // Footer and group summaries asked for by field name: a form may ask before its query has
    // given the grid its columns, or reopen a query with other fields; they are applied again
    // whenever the columns are read.
    struct SummaryRequest {
        std::optional<std::pair<SummaryKind, QString>> footer, group;   // kind and format
    };
    QHash<QString, SummaryRequest> m_summaryRequests;   // upper-cased field name
    void applySummaryRequests();
};
