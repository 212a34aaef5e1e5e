/*
 * Lays a filtered, sorted and grouped tree over a flat source model. rebuild fills m_order with
 * the source rows that pass the filters, sorts it by the group and sort keys, and cuts it into
 * nested GroupNode ranges, each a span [first, last) of m_order. The setters for sorts, groups and
 * filters end in rebuild, which frees the nodes that older indexes point to. Views are told only
 * of the first m_fetched places, and fetchUpTo extends them. With no filter, sort or group,
 * identity mode follows inserted and removed source rows without rebuilding.
 */
#include "core/grid/grid_model.h"

#include "core/data/field_roles.h"
#include "core/grid/dataset_model.h"
#include "core/grid/grid_format.h"
#include "core/grid/grid_styles.h"

#include <QBrush>
#include <QCollatorSortKey>
#include <QDateTime>
#include <QFont>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using namespace GridFormat;

// The root node exists before a source is set, so the row functions can use it without a null
// test; rebuild replaces it but does not leave it empty.
GridModel::GridModel(QObject *parent) : QAbstractItemModel(parent), m_root(std::make_unique<GroupNode>()) {}

GridModel::~GridModel() = default;

void GridModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // The old source may live on after the change. Without this its signals would still drive this
    // model, against rows that belong to the new source.
    for (const auto &c : std::as_const(m_conns)) disconnect(c);
    m_conns.clear();
    m_source = source;
    if (source) {
        m_conns << connect(source, &QAbstractItemModel::modelReset, this, &GridModel::onSourceReset);
        m_conns << connect(source, &QAbstractItemModel::layoutChanged, this, &GridModel::onSourceReset);
        m_conns << connect(source, &QAbstractItemModel::dataChanged, this, &GridModel::onSourceDataChanged);
        m_conns << connect(source, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int, int) {
            if (o == Qt::Horizontal) onSourceReset();
        });
        m_conns << connect(source, &QAbstractItemModel::columnsInserted, this, &GridModel::onSourceReset);
        m_conns << connect(source, &QAbstractItemModel::columnsRemoved, this, &GridModel::onSourceReset);
        // In identity mode the rows follow the source one to one; the views hear of rows
        // inserted or removed within (or right after) the rows they have.
        m_conns << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                           [this](const QModelIndex &p, int first, int last) {
                               // Only top-level rows count, as the source is treated as a flat
                               // table. Outside identity mode nothing is announced here because
                               // rebuild resets the whole model once the rows are in.
                               if (p.isValid() || !identityMode()) return;
                               // The decision is remembered for rowsInserted, so that begin and
                               // end calls pair up. With 200 rows fetched, an insertion at 200 is
                               // announced, as it directly follows what the views have; one at 201
                               // is not.
                               m_insertShown = first <= m_fetched;
                               if (m_insertShown) beginInsertRows({}, first, last);
                           });
        m_conns << connect(source, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &p, int first, int last) {
            if (p.isValid()) return;
            if (!identityMode()) { rebuild(); return; }
            const int n = last - first + 1;
            // In identity mode m_order[i] equals i, so growing the array and numbering it afresh
            // gives the right order wherever the new rows went in.
            m_order.resize(m_order.size() + size_t(n));
            for (size_t i = 0; i < m_order.size(); ++i) m_order[i] = int(i);
            m_root->last = int(m_order.size());
            if (m_insertShown) {
                // The count is raised before endInsertRows because views may ask for rowCount
                // while that call runs.
                m_fetched += n;
                m_insertShown = false;
                endInsertRows();
            }
            emit summariesChanged();
        });
        m_conns << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                           [this](const QModelIndex &p, int first, int last) {
                               // The range is cut to the rows the views have: with 200 fetched,
                               // removing 150 to 250 is announced as 150 to 199. Rows beyond that
                               // vanish without a notice.
                               if (p.isValid() || !identityMode() || first >= m_fetched) return;
                               beginRemoveRows({}, first, std::min(last, m_fetched - 1));
                           });
        m_conns << connect(source, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &p, int first, int last) {
            if (p.isValid()) return;
            if (!identityMode()) { rebuild(); return; }
            m_order.resize(m_order.size() - size_t(last - first + 1));
            for (size_t i = 0; i < m_order.size(); ++i) m_order[i] = int(i);
            m_root->last = int(m_order.size());
            // This must be the same test as in rowsAboutToBeRemoved, and m_fetched must not change
            // between the two signals, or endRemoveRows would lack its begin. In the case of rows
            // 150 to 250 with 200 fetched, 50 are taken off and 150 remain.
            if (first < m_fetched) {
                m_fetched -= std::min(last, m_fetched - 1) - first + 1;
                endRemoveRows();
            }
            emit summariesChanged();
        });
    }
    // The columns are read before rebuild, which takes its groups and sorts from them and computes
    // summaries over them.
    readColumns();
    endResetModel();
    rebuild();
    emit columnsChanged();
}

// Starts each column afresh from the source's header, so any width, order, sort or grouping set
// since is lost. onSourceReset therefore calls it only when the set of fields differs.
void GridModel::readColumns()
{
    m_columns.clear();
    if (!m_source) return;
    const int n = m_source->columnCount();
    m_columns.reserve(n);
    for (int i = 0; i < n; ++i) {
        GridColumn c;
        c.source = i;
        c.position = i;
        c.caption = m_source->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        c.fieldName = m_source->headerData(i, Qt::Horizontal, FieldRole::Name).toString();
        // Name and caption stand in for each other when one is empty. The name matters beyond
        // display, since columnOf finds columns by it for filters and layouts.
        if (c.fieldName.isEmpty()) c.fieldName = c.caption;
        if (c.caption.isEmpty()) c.caption = c.fieldName;
        c.displayFormat = m_source->headerData(i, Qt::Horizontal, FieldRole::DisplayFormat).toString();
        c.valueListName = m_source->headerData(i, Qt::Horizontal, FieldRole::ValueListName).toString();
        c.fieldType = m_source->headerData(i, Qt::Horizontal, FieldRole::FieldType).toInt();
        // A source that does not answer the role gets a visible column; only an explicit false
        // hides it.
        const QVariant vis = m_source->headerData(i, Qt::Horizontal, FieldRole::Visible);
        c.visible = !vis.isValid() || vis.toBool();
        c.readOnly = m_source->headerData(i, Qt::Horizontal, FieldRole::ReadOnly).toBool();
        c.hiddenFromChooser = m_source->headerData(i, Qt::Horizontal, FieldRole::HiddenFromChooser).toBool();
        const int chars = m_source->headerData(i, Qt::Horizontal, FieldRole::DisplayWidth).toInt();
        // Widths are estimates in pixels from character counts: 10 characters give 10 * 7 + 10 =
        // 80. Without a declared width the caption decides, 12 letters giving 12 * 8 + 20 = 116.
        // The bounds keep very short and very long ones usable.
        if (chars > 0) c.width = qBound(30, chars * 7 + 10, 600);
        else c.width = qBound(60, int(c.caption.size()) * 8 + 20, 220);
        // A numeric code shown through a value list reads as text, so such a column keeps the
        // default alignment.
        if (c.valueListName.isEmpty() && isNumericType(c.fieldType)) c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        m_columns.push_back(c);
    }
}

int GridModel::columnOf(const QString &fieldName) const
{
    // Case is ignored, and with duplicate names the first column wins. The answer is -1 when no
    // column has the name.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVector<int> GridModel::orderedColumns(bool includeHidden) const
{
    QVector<int> cols;
    for (int i = 0; i < m_columns.size(); ++i) {
        const auto &c = m_columns[i];
        // Without hidden columns, grouped ones are left out as well, because their value appears
        // in the group row. The stable sort keeps columns of equal position in field order.
        if (includeHidden || (c.visible && c.groupIndex < 0)) cols << i;
    }
    std::stable_sort(cols.begin(), cols.end(), [this](int a, int b) { return m_columns[a].position < m_columns[b].position; });
    return cols;
}

void GridModel::normalizePositions()
{
    const QVector<int> all = orderedColumns(true);
    // Renumbers the positions to 0, 1, 2 in their present order, hidden columns included, which
    // removes gaps and duplicates.
    for (int i = 0; i < all.size(); ++i) m_columns[all[i]].position = i;
}

void GridModel::notifyColumnsChanged()
{
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, int(m_columns.size()) - 1));
    emit columnsChanged();
}

void GridModel::setSortColumns(const QVector<QPair<int, Qt::SortOrder>> &cols)
{
    // A grouped column keeps its direction, since that orders its groups. If it is also named in
    // cols, the loop below gives it the new direction.
    for (auto &c : m_columns) { c.sortIndex = -1; if (c.groupIndex < 0) c.sortOrder = ColumnSort::None; }
    int i = 0;
    for (const auto &p : cols) {
        // A bad column number is skipped without using up an index, so the sort indexes stay
        // consecutive.
        if (p.first < 0 || p.first >= m_columns.size()) continue;
        auto &c = m_columns[p.first];
        c.sortIndex = i++;
        c.sortOrder = p.second == Qt::AscendingOrder ? ColumnSort::Ascending : ColumnSort::Descending;
    }
    rebuild();
}

QVector<QPair<int, Qt::SortOrder>> GridModel::sortColumns() const
{
    QVector<int> idx;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].sortIndex >= 0 && m_columns[i].sortOrder != ColumnSort::None) idx << i;
    std::stable_sort(idx.begin(), idx.end(), [this](int a, int b) { return m_columns[a].sortIndex < m_columns[b].sortIndex; });
    QVector<QPair<int, Qt::SortOrder>> r;
    for (int i : idx)
        r.push_back({i, m_columns[i].sortOrder == ColumnSort::Descending ? Qt::DescendingOrder : Qt::AscendingOrder});
    return r;
}

void GridModel::setGroupColumns(const QVector<int> &cols)
{
    for (auto &c : m_columns) c.groupIndex = -1;
    int i = 0;
    for (int col : cols)
        if (col >= 0 && col < m_columns.size() && m_columns[col].groupIndex < 0) m_columns[col].groupIndex = i++;
    rebuild();
    emit columnsChanged();
}

QVector<int> GridModel::groupColumns() const
{
    QVector<int> idx;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].groupIndex >= 0) idx << i;
    std::stable_sort(idx.begin(), idx.end(), [this](int a, int b) { return m_columns[a].groupIndex < m_columns[b].groupIndex; });
    return idx;
}

void GridModel::setFilterRowText(int column, const QString &text)
{
    // An emptied filter box drops its entry instead of storing an empty text, so the map holds
    // only texts that filter.
    if (text.isEmpty()) m_filterRow.remove(column);
    else m_filterRow.insert(column, text);
    rebuild();
}

void GridModel::setFilter(const GridFilter &f)
{
    m_filter = f;
    rebuild();
}

void GridModel::clearFilters()
{
    m_filter = {};
    m_filterRow.clear();
    rebuild();
}

QString GridModel::rowStyle(int sourceRow) const
{
    // The callback has the first word; only when it is unset or returns an empty name is the
    // source asked, through column 0 of the row.
    QString style = m_rowStyle ? m_rowStyle(sourceRow) : QString();
    if (style.isEmpty() && m_source) style = m_source->data(sourceIndex(sourceRow, 0), FieldRole::RowStyle).toString();
    return style;
}

QColor GridModel::rowBackground(int sourceRow) const
{
    const GridStyle *s = GridStyles::instance().find(rowStyle(sourceRow));
    return s ? s->background : QColor();
}

void GridModel::setRowStyleFunction(std::function<QString(int)> f)
{
    m_rowStyle = std::move(f);
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

bool GridModel::identityMode() const { return m_identity; }

// --- rows handed to the views ---------------------------------------------------------

void GridModel::setFetchBatch(int rows)
{
    m_batch = std::max(0, rows);
    // A batch of 0 means no limit, so the rows still held back are handed over at once. A smaller
    // batch than before does not take back rows already fetched.
    if (m_batch == 0) fetchAll();
}

int GridModel::fetchedRowCount() const { return m_fetched; }

// How many of a group's subgroups start at or before a shown place.
static int childrenStartingBy(const GridModel::GroupNode *node, int pos)
{
    const auto &ch = node->children;
    // A binary search, which needs the children in ascending order of first, as rebuild makes
    // them. With children starting at 0, 10 and 25, place 12 gives 2, so the child holding it is
    // number 1.
    return int(std::upper_bound(ch.begin(), ch.end(), pos,
                                [](int p, const std::unique_ptr<GridModel::GroupNode> &n) { return p < n->first; }) -
               ch.begin());
}

GridModel::GroupNode *GridModel::leafAt(int pos) const
{
    // pos must lie within the root's range. Children cover their parent without gaps, so at least
    // one starts at or before pos and the subtraction cannot go below zero.
    GroupNode *node = m_root.get();
    while (!node->children.empty()) node = node->children[size_t(childrenStartingBy(node, pos) - 1)].get();
    return node;
}

QModelIndex GridModel::nodeIndex(const GroupNode *node) const
{
    // The root has no index of its own; the invalid index returned for it is what Qt takes as the
    // top level.
    if (!node || !node->parent) return {};
    return createIndex(node->rowInParent, 0, node->parent);
}

void GridModel::fetchUpTo(int position)
{
    if (position < m_fetched) return;
    const int total = shownRowCount();
    int end = total;
    // The end is rounded up to a whole batch: with a batch of 200, position 450 gives (2 + 1) *
    // 200 = 600, capped at the total.
    if (m_batch > 0) end = std::min(total, (position / m_batch + 1) * m_batch);
    // The rows come in shown order, and every step is one insertion the views can follow: a
    // group they have gets its next rows, or the groups that start from here on (with their
    // subgroups and rows before the end) appear under a group they already have.
    while (m_fetched < end) {
        GroupNode *leaf = leafAt(m_fetched);
        // Either the list is flat or this group is already partly shown, so only rows are added.
        // For a group starting at 100 with 150 fetched and an end of 200, these are its rows 50 to
        // 99.
        if (!leaf->parent || leaf->first < m_fetched) {
            const int stop = std::min(end, leaf->last);
            beginInsertRows(nodeIndex(leaf), m_fetched - leaf->first, stop - 1 - leaf->first);
            m_fetched = stop;
            endInsertRows();
            continue;
        }
        // A new leaf may start together with the groups above it. The climb finds the outermost
        // group that is still new, so the insertion hangs under a parent the views already know.
        GroupNode *top = leaf;
        while (top->parent->parent && top->parent->first == m_fetched) top = top->parent;
        GroupNode *parent = top->parent;
        const auto &ch = parent->children;
        const int lastChild = childrenStartingBy(parent, end - 1) - 1;
        beginInsertRows(nodeIndex(parent), top->rowInParent, lastChild);
        // One insertion reaches no further than the last child added, which may itself be cut at
        // end. Its other rows come later through the branch above; groups under another parent are
        // taken by the next turn of the loop.
        m_fetched = std::min(end, ch[size_t(lastChild)]->last);
        endInsertRows();
    }
}

// An empty list asks for position -1, which is below m_fetched, so nothing happens.
void GridModel::fetchAll() { fetchUpTo(shownRowCount() - 1); }

QModelIndex GridModel::sourceIndex(int sourceRow, int column) const
{
    return m_source ? m_source->index(sourceRow, column) : QModelIndex();
}

QVariant GridModel::rawValue(int sourceRow, int column) const
{
    if (!m_source) return {};
    const QModelIndex si = m_source->index(sourceRow, column);
    // The roles are tried from the most exact to the plainest. A source that knows only the
    // standard Qt roles thus works too, though its sorting then rests on edit values or display
    // texts.
    QVariant v = m_source->data(si, FieldRole::Value);
    if (!v.isValid()) v = m_source->data(si, Qt::EditRole);
    if (!v.isValid()) v = m_source->data(si, Qt::DisplayRole);
    return v;
}

void GridModel::setMergedColumns(const QVector<int> &cols)
{
    m_merged = cols;
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

QString GridModel::displayText(int sourceRow, int column) const
{
    const auto &c = m_columns[column];
    return formatValue(rawValue(sourceRow, column), c.displayFormat, c.valueListName);
}

// --- filtering ---------------------------------------------------------------

static QVariant coerceLike(const QVariant &sample, const QVariant &v)
{
    // Filter values may arrive as typed text and must take the cell's type, or compareValues would
    // compare them as texts. A value that cannot be converted is returned unchanged and does end
    // in that text comparison.
    if (!v.isValid() || v.isNull()) return v;
    if (isNumber(sample) && !isNumber(v)) {
        bool ok = false;
        QString s = v.toString().trimmed();
        // The Turkish reading goes first, so "1.234" means 1234 and "1.234,5" means 1234.5. Only
        // what it rejects is tried with a decimal point.
        double d = GridFormat::locale().toDouble(s, &ok);
        if (!ok) d = s.toDouble(&ok);
        return ok ? QVariant(d) : v;
    }
    if (isDateLike(sample) && v.typeId() == QMetaType::QString) {
        QDate d = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid()) d = QDate::fromString(v.toString().trimmed(), Qt::ISODate);
        return d.isValid() ? QVariant(d) : v;
    }
    return v;
}

static QRegularExpression likeRegex(const QString &pattern)
{
    // Each pattern character is translated by itself: % to any run, _ to exactly one character,
    // anything else escaped so that a point or bracket stands for itself. "5_%" becomes "^5..*$".
    // The anchors make the pattern cover the whole text, and the option lets % run across line
    // breaks.
    QString rx;
    for (QChar ch : pattern) {
        if (ch == u'%') rx += QStringLiteral(".*");
        else if (ch == u'_') rx += u'.';
        else rx += QRegularExpression::escape(QString(ch));
    }
    return QRegularExpression(QStringLiteral("^") + rx + QStringLiteral("$"), QRegularExpression::DotMatchesEverythingOption);
}

bool GridModel::matches(const FilterCondition &f, int sourceRow) const
{
    const int col = columnOf(f.field);
    if (col < 0) return true;   // a condition on a field the grid does not have restricts nothing
    const QVariant v = rawValue(sourceRow, col);
    // An empty string counts as null for filtering, so IsNull finds both empty and unset texts.
    const bool isNull = !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    switch (f.op) {
    case FilterOp::IsNull: return isNull;
    case FilterOp::IsNotNull: return !isNull;
    case FilterOp::Like:
    case FilterOp::NotLike: {
        // For text cells Like looks at the stored text, so a value list's code is matched rather
        // than its caption. Contains and BeginsWith below always look at the displayed text.
        const QString text = turkishLower(v.typeId() == QMetaType::QString ? v.toString() : displayText(sourceRow, col));
        const bool m = likeRegex(turkishLower(f.value.toString())).match(text).hasMatch();
        return f.op == FilterOp::Like ? m : !m;
    }
    case FilterOp::Contains:
        return turkishLower(displayText(sourceRow, col)).contains(turkishLower(f.value.toString()));
    case FilterOp::BeginsWith:
        return turkishLower(displayText(sourceRow, col)).startsWith(turkishLower(f.value.toString()));
    default: break;
    }
    // A null cell passes only "not equal" against a real value; it is neither less nor greater
    // than anything and fails the other comparisons.
    if (isNull) return f.op == FilterOp::NotEqual && !(f.value.isNull());
    const QVariant a = coerceLike(v, f.value);
    auto cmpTo = [&](const QVariant &x) {
        // A date-time cell compared with a date: compare by day when the filter value is a date.
        if (v.typeId() == QMetaType::QDateTime && x.typeId() == QMetaType::QDate)
            return compareValues(QVariant(v.toDateTime().date()), x);
        return compareValues(v, x);
    };
    switch (f.op) {
    case FilterOp::Equal: return cmpTo(a) == 0;
    case FilterOp::NotEqual: return cmpTo(a) != 0;
    case FilterOp::Less: return cmpTo(a) < 0;
    case FilterOp::LessOrEqual: return cmpTo(a) <= 0;
    case FilterOp::Greater: return cmpTo(a) > 0;
    case FilterOp::GreaterOrEqual: return cmpTo(a) >= 0;
    // The upper bound is converted by itself, as the two ends may have been entered in different
    // forms. Both ends belong to the range.
    case FilterOp::Between: return cmpTo(a) >= 0 && cmpTo(coerceLike(v, f.value2)) <= 0;
    default: return true;
    }
}

bool GridModel::passesFilter(int sourceRow) const
{
    // The filter row works on displayed texts, and all its entries must match, whether or not the
    // conditions below are joined by OR.
    for (auto it = m_filterRow.cbegin(); it != m_filterRow.cend(); ++it)
        if (!turkishLower(displayText(sourceRow, it.key())).contains(turkishLower(it.value()))) return false;
    if (m_filter.conditions.isEmpty()) return true;
    if (m_filter.orJoin) {
        for (const auto &c : m_filter.conditions)
            if (matches(c, sourceRow)) return true;
        return false;
    }
    for (const auto &c : m_filter.conditions)
        if (!matches(c, sourceRow)) return false;
    return true;
}

// --- sorting keys ---------------------------------------------------------------

namespace {
// A key of one cell: texts are ranked among the column's distinct texts (collated once per
// distinct text, not once per row), so that every comparison is one of numbers.
// Kind 0 null, 1 number, 2 text (num is the text's rank).
using SortKey = CellSortKey;

// The keys of one column over the given rows. Texts are collated through their sort keys;
// while the column's texts repeat, each distinct text is collated once (a hash finds the
// repeats), and once the first rows show them nearly all distinct the hash is dropped, as it
// would only cost time: every text then gets its own entry and equal ones share their rank.
void makeKeys(const GridModel &m, const std::vector<int> &rows, int column, std::vector<SortKey> &out)
{
    // The keys are stored by source row, not by shown place, so they stay valid while orderByKey
    // moves the rows about. out must therefore have room for the highest row number in rows.
    constexpr int kProbeRows = 2048;   // texts looked at before deciding whether repeats pay
    QHash<QString, int> textIds;       // distinct text -> entry, the entry is kept in num until ranked
    QStringList texts;
    bool dedupe = true;
    int textRows = 0;
    // Numbers and dates of a dataset are read from its store in one go, without a QVariant
    // each; the cells it has no key for are read as values below.
    const auto *stored = qobject_cast<const DatasetModel *>(m.sourceModel());
    const bool bulk = stored && stored->sortNumbers(rows, column, out.data());
    for (int r : rows) {
        SortKey &k = out[size_t(r)];
        if (bulk && k.kind != kNoSortKey) continue;
        // The arrays are reused from earlier sorts, so the old key has to be wiped. A null value
        // leaves the cleared key as it is.
        k = {};
        const QVariant v = m.rawValue(r, column);
        if (!v.isValid() || v.isNull()) continue;
        switch (v.typeId()) {
        // Dates and date-times use one scale, milliseconds counted from the Julian day, so a
        // column mixing them sorts rightly and a plain date ties with midnight.
        case QMetaType::QDate: k.kind = 1; k.num = double(v.toDate().toJulianDay()) * 86400000.0; continue;
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            k.kind = 1;
            k.num = double(dt.date().toJulianDay()) * 86400000.0 + dt.time().msecsSinceStartOfDay();
            continue;
        }
        case QMetaType::QTime: k.kind = 1; k.num = v.toTime().msecsSinceStartOfDay(); continue;
        case QMetaType::Bool: k.kind = 1; k.num = v.toBool() ? 1 : 0; continue;
        default: break;
        }
        if (isNumber(v)) { k.kind = 1; k.num = v.toDouble(); continue; }
        k.kind = 2;
        QString text = v.toString();
        // From here on equal texts get separate entries; the ranking below still brings them
        // together, so only the cost differs and not the result.
        if (!dedupe) {
            k.num = double(texts.size());
            texts << std::move(text);
            continue;
        }
        auto it = textIds.constFind(text);
        if (it == textIds.constEnd()) {
            it = textIds.insert(text, int(texts.size()));
            texts << std::move(text);
        }
        k.num = it.value();
        // The check is made once, at text number 2048: more than three quarters distinct, 1537 or
        // more, ends the search for repeats. Entries given out before stay valid because texts is
        // kept.
        if (++textRows == kProbeRows && texts.size() * 4 > textRows * 3) {
            dedupe = false;
            textIds = {};
        }
    }
    if (texts.isEmpty()) return;
    // Rank the entries in collation order; texts the collator holds equal share a rank.
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(size_t(texts.size()));
    for (const QString &t : std::as_const(texts)) sortKeys.push_back(GridFormat::collator().sortKey(t));
    std::vector<int> byOrder(size_t(texts.size()));
    for (size_t i = 0; i < byOrder.size(); ++i) byOrder[i] = int(i);
    // The sort need not be stable, since texts that compare equal receive the same rank whatever
    // their order here.
    std::sort(byOrder.begin(), byOrder.end(), [&](int a, int b) { return sortKeys[size_t(a)].compare(sortKeys[size_t(b)]) < 0; });
    std::vector<int> rank(byOrder.size());
    int current = 0;
    for (size_t i = 0; i < byOrder.size(); ++i) {
        // The rank rises only where the neighbour differs: sorted texts a, a, b get 0, 0, 1. Ties
        // in a later sort, and group borders, depend on equal texts sharing a number.
        if (i > 0 && sortKeys[size_t(byOrder[i - 1])].compare(sortKeys[size_t(byOrder[i])]) != 0) ++current;
        rank[size_t(byOrder[i])] = current;
    }
    for (int r : rows) {
        SortKey &k = out[size_t(r)];
        // Until now num held the entry number in texts; it is exchanged for the rank in place.
        // Each row must pass here once only, as a rank is no entry number.
        if (k.kind == 2) k.num = rank[size_t(k.num)];
    }
}

// One key column whose keys are nulls and ranked texts only: the rows are put in order by
// counting (nulls, then rank by rank), which keeps the rows of a rank in their order as the
// comparison sort's tie rule does. False when the keys are of another kind.
bool orderByRanks(std::vector<int> &order, const std::vector<SortKey> &keys, bool descending)
{
    int maxRank = -1;
    for (int r : order) {
        const SortKey &k = keys[size_t(r)];
        // Leaving here is harmless to the caller because order has not been changed yet, and the
        // general sort can take over.
        if (k.kind == 1) return false;
        if (k.kind == 2) maxRank = std::max(maxRank, int(k.num));
    }
    // Slot 0 holds the nulls, slot 1 + rank the texts; descending reverses their order.
    const int slotCount = maxRank + 2;
    // The extra slot shifts the counts by one, so that the running sum gives starting places.
    // Ranks 1, null, 0, 1 ascending count as 1, 1, 2 and become the starts 0, 1, 2, with 4 as the
    // end.
    std::vector<int> start(size_t(slotCount) + 1, 0);
    const auto slotOf = [&](const SortKey &k) {
        const int s = k.kind == 2 ? 1 + int(k.num) : 0;
        // The slots are mirrored instead of the finished list, so rows of equal rank keep their
        // order in descending sorts too.
        return descending ? slotCount - 1 - s : s;
    };
    for (int r : order) ++start[size_t(slotOf(keys[size_t(r)])) + 1];
    for (int s = 0; s < slotCount; ++s) start[size_t(s) + 1] += start[size_t(s)];
    std::vector<int> sorted(order.size());
    // Each row takes the next free place of its slot. Walking order forwards is what keeps equal
    // rows in sequence.
    for (int r : order) sorted[size_t(start[size_t(slotOf(keys[size_t(r)]))]++)] = r;
    order.swap(sorted);
    return true;
}

int cmpKey(const SortKey &a, const SortKey &b)
{
    // The kind decides before the number, so a text's rank is not compared with a real number.
    // rebuild uses a result of 0 to find where a group ends.
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    return a.num < b.num ? -1 : (a.num > b.num ? 1 : 0);
}

// A number as 64 bits whose unsigned order is the number's order (-0 and +0 alike).
inline quint64 orderedBits(double d)
{
    // Negative zero has a different bit pattern; assigning plain 0 gives both zeros one key, so
    // they stay tied.
    if (d == 0) d = 0;
    quint64 u;
    std::memcpy(&u, &d, sizeof u);
    // Positive numbers get the sign bit set and so lie above all negatives. Negatives have every
    // bit flipped, because their larger bit patterns mean smaller numbers: -2 then comes below -1.
    return (u & (quint64(1) << 63)) ? ~u : (u | (quint64(1) << 63));
}

struct KeyedRow {
    quint64 key;
    int row;
};

// Stable least-significant-digit radix sort on the 64-bit keys, 11 bits a pass. Only the
// digits that differ between keys get a pass, so small-domain keys (a group column of three
// values, text ranks) take one or two.
void radixSort(std::vector<KeyedRow> &items, std::vector<KeyedRow> &scratch)
{
    const size_t n = items.size();
    if (n < 2) return;
    // 64 bits in pieces of 11 make (64 + 10) / 11 = 6 digits, the top one shorter than the others.
    constexpr int kBits = 11, kDigits = (64 + kBits - 1) / kBits;
    constexpr quint64 kMask = (quint64(1) << kBits) - 1;
    quint64 all = ~quint64(0), any = 0;
    for (const KeyedRow &it : items) {
        all &= it.key;
        any |= it.key;
    }
    // A bit varies when some key has it set and another has not. For keys 5 (101) and 6 (110), all
    // is 100 and any is 111, so varying is 011 and one pass is enough.
    const quint64 varying = all ^ any;
    int digits[kDigits];
    int passes = 0;
    for (int d = 0; d < kDigits; ++d)
        if ((varying >> (kBits * d)) & kMask) digits[passes++] = d;
    // All keys are equal, so the present order is already the stable result.
    if (passes == 0) return;
    std::vector<quint32> counts(size_t(passes) << kBits, 0);
    // One scan counts for all passes together. This works because a pass only moves the items and
    // does not change how often a digit value occurs.
    for (const KeyedRow &it : items)
        for (int p = 0; p < passes; ++p) ++counts[(size_t(p) << kBits) + ((it.key >> (kBits * digits[p])) & kMask)];
    scratch.resize(n);
    for (int p = 0; p < passes; ++p) {
        quint32 *c = counts.data() + (size_t(p) << kBits);
        quint32 sum = 0;
        // Turns each count into the first place of its digit value: counts 2, 0, 3 become 0, 2, 2.
        for (size_t b = 0; b <= kMask; ++b) {
            const quint32 v = c[b];
            c[b] = sum;
            sum += v;
        }
        const int shift = kBits * digits[p];
        // Items are taken front to back, so those with the same digit keep the order of the passes
        // before. Without that the lower digits' work would be lost.
        for (const KeyedRow &it : items) scratch[c[(it.key >> shift) & kMask]++] = it;
        // After each swap items holds the newest order, so the result is there whether the number
        // of passes is odd or even.
        items.swap(scratch);
    }
}

// Work arrays of the sorts, kept for the next sort on the thread: the arrays of a long list,
// made fresh for every sort, would have their pages faulted in each time. A sort met while
// another one of the thread is running (a source that sorts a grid while read) gets its own.
struct SortBuffers {
    std::vector<std::vector<SortKey>> keys;
    std::vector<KeyedRow> items, part, scratch;
    bool inUse = false;
};

class SortBufferLease {
public:
    SortBufferLease()
    {
        static thread_local SortBuffers shared;
        if (shared.inUse) {
            m_own = std::make_unique<SortBuffers>();
            m_buffers = m_own.get();
        } else {
            m_buffers = &shared;
        }
        m_buffers->inUse = true;
    }
    // The release sits in the destructor so that an exception during a sort also frees the
    // thread's buffers. Leases cannot be copied, as the first copy to go would release arrays the
    // other still uses.
    ~SortBufferLease() { m_buffers->inUse = false; }
    SortBufferLease(const SortBufferLease &) = delete;
    SortBufferLease &operator=(const SortBufferLease &) = delete;
    SortBuffers &operator*() const { return *m_buffers; }
    SortBuffers *operator->() const { return m_buffers; }

private:
    SortBuffers *m_buffers;
    std::unique_ptr<SortBuffers> m_own;
};

// Reorders `order` stably by one key column: the order rows of equal keys had is kept, as a
// comparison on (key, previous position) would give. Nulls come first ascending and last
// descending, numbers before texts ascending (the order of cmpKey, reversed when descending).
void orderByKey(std::vector<int> &order, const std::vector<SortKey> &keys, bool descending, SortBuffers &buffers)
{
    std::array<size_t, 3> count{};   // null, number, text
    // The kind is used as an array index here, so each key must already be 0, 1 or 2; makeKeys
    // replaces the kNoSortKey marks before this runs.
    for (int r : order) ++count[keys[size_t(r)].kind];
    // The kinds' places in the result: ascending nulls, numbers, texts; descending reversed.
    std::array<size_t, 3> start{};
    // With 2 nulls, 5 numbers and 3 texts the starts for null, number and text are 8, 3, 0
    // descending and 0, 2, 7 ascending.
    if (descending) start = {count[1] + count[2], count[2], 0};
    else start = {0, count[0], count[0] + count[1]};
    // Whole numbers (counts, codes, dates) are keyed by their distance from the smallest (the
    // largest descending), in days when all are whole days: the keys then hold only the bits
    // their span needs, and the radix sort makes as few passes.
    constexpr double kWholeLimit = 4611686018427387904.0;   // 2^62: distances stay exact
    constexpr qint64 kDayMs = 86400000;
    bool whole = count[1] > 0;
    double lo = 0, hi = 0;
    bool first = true;
    for (int r : order) {
        const SortKey &k = keys[size_t(r)];
        if (k.kind != 1) continue;
        // The range test is written as a negation so that not-a-number, which fails every
        // comparison, also ends the whole-number path. One such value or one fraction sends all
        // numbers to orderedBits.
        if (!(k.num >= -kWholeLimit && k.num <= kWholeLimit) || k.num != std::trunc(k.num)) {
            whole = false;
            break;
        }
        if (first || k.num < lo) lo = k.num;
        if (first || k.num > hi) hi = k.num;
        first = false;
    }
    // The limits go through qint64 to quint64, where subtraction wraps: the distance from -5 to 3
    // still comes out as 8.
    const quint64 base = whole ? quint64(qint64(lo)) : 0, top = whole ? quint64(qint64(hi)) : 0;
    quint64 unit = 1;
    if (whole) {
        unit = quint64(kDayMs);
        for (int r : order) {
            const SortKey &k = keys[size_t(r)];
            // Distances are tested, not the values themselves, so times that share one time of day
            // also qualify. Dates three days apart differ by 259200000 ms, which becomes the key
            // 3.
            if (k.kind == 1 && (quint64(qint64(k.num)) - base) % unit) {
                unit = 1;
                break;
            }
        }
    }
    std::vector<KeyedRow> &items = buffers.items;
    items.resize(order.size());
    std::array<size_t, 3> at = start;
    for (int r : order) {
        const SortKey &k = keys[size_t(r)];
        quint64 bits = 0;
        if (k.kind == 1 && whole) {
            const quint64 v = quint64(qint64(k.num));
            // Descending counts down from the largest value instead of flipping bits, which keeps
            // the keys small. The division is exact, since all values lie whole units apart.
            bits = (descending ? top - v : v - base) / unit;
        } else {
            // Fractions, ranks and nulls use their full pattern, inverted for descending.
            // Inverting leaves equal keys equal, so their rows are not turned round.
            bits = k.kind == 1 ? orderedBits(k.num) : k.kind == 2 ? quint64(k.num) : 0;
            if (descending) bits = ~bits;
        }
        // Each kind fills its own stretch in incoming order, so the stretches can be sorted
        // separately and ties remain as they were.
        items[at[k.kind]++] = {bits, r};
    }
    std::vector<KeyedRow> &part = buffers.part, &scratch = buffers.scratch;
    for (int kind = 0; kind < 3; ++kind) {
        if (count[size_t(kind)] < 2) continue;
        // A column of a single kind is sorted where it lies; only mixed columns pay for copying a
        // stretch out and back.
        if (count[size_t(kind)] == items.size()) {
            radixSort(items, scratch);
            break;
        }
        const auto first = items.begin() + std::ptrdiff_t(start[size_t(kind)]);
        part.assign(first, first + std::ptrdiff_t(count[size_t(kind)]));
        radixSort(part, scratch);
        std::copy(part.begin(), part.end(), first);
    }
    for (size_t i = 0; i < items.size(); ++i) order[i] = items[i].row;
}
}  // namespace

void GridModel::rebuild()
{
    beginResetModel();
    // This frees the old nodes, and with them what existing indexes point to. It has to happen
    // between beginResetModel and endResetModel, where views drop their indexes.
    m_root = std::make_unique<GroupNode>();
    m_order.clear();
    const int n = m_source ? m_source->rowCount() : 0;
    const QVector<int> groups = groupColumns();
    const auto sorts = sortColumns();
    const bool filtering = hasActiveFilter();
    m_identity = groups.isEmpty() && sorts.isEmpty() && !filtering;

    m_order.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        if (!filtering || passesFilter(r)) m_order.push_back(r);

    // Key columns: group columns first (their own order, ascending by default), then sorts.
    QVector<QPair<int, bool>> keyCols;   // column, descending
    // Group keys stand before sort keys and in level order. The grouping step below counts on it
    // when it takes keys[level] for the column groups[level].
    for (int g : groups) keyCols.push_back({g, m_columns[g].sortOrder == ColumnSort::Descending});
    for (const auto &s : sorts)
        if (m_columns[s.first].groupIndex < 0) keyCols.push_back({s.first, s.second == Qt::DescendingOrder});

    SortBufferLease buffers;
    std::vector<std::vector<SortKey>> &keys = buffers->keys;
    keys.resize(size_t(keyCols.size()));
    if (!keyCols.isEmpty()) {
        for (int k = 0; k < keyCols.size(); ++k) {
            auto &vec = keys[size_t(k)];
            vec.resize(size_t(n));   // makeKeys writes the key of every row it is given
            makeKeys(*this, m_order, keyCols[k].first, vec);
        }
        // The rows start in source order; stable passes from the last key to the first give
        // the order of the keys compared in turn, ties in source order.
        const bool counted = keyCols.size() == 1 && orderByRanks(m_order, keys[0], keyCols[0].second);
        if (!counted)
            for (int k = int(keyCols.size()) - 1; k >= 0; --k) orderByKey(m_order, keys[size_t(k)], keyCols[k].second, *buffers);
    }
    m_root->first = 0;
    m_root->last = int(m_order.size());
    m_inverse.clear();
    if (!m_identity) {
        // Maps source rows to shown places, with -1 for rows filtered out. For five source rows
        // and m_order {4, 0, 2} it holds {1, -1, 2, -1, 0}. Identity mode has no use for it
        // because both numbers agree.
        m_inverse.assign(size_t(n), -1);
        for (size_t i = 0; i < m_order.size(); ++i) m_inverse[size_t(m_order[i])] = int(i);
    }
    if (!groups.isEmpty()) {
        // Group runs by equal keys, level by level.
        std::function<void(GroupNode *, int)> build = [&](GroupNode *node, int level) {
            if (level >= groups.size()) return;
            const auto &vec = keys[size_t(level)];
            int i = node->first;
            // The rows are sorted by this level's key within node, so equal keys lie side by side
            // and one walk finds the groups. Each run has at least one row, so no group is empty.
            while (i < node->last) {
                int j = i + 1;
                while (j < node->last && cmpKey(vec[size_t(m_order[size_t(i)])], vec[size_t(m_order[size_t(j)])]) == 0) ++j;
                auto child = std::make_unique<GroupNode>();
                child->parent = node;
                child->level = level;
                child->column = groups[level];
                // The first row speaks for the group: where texts differ but the collator holds
                // them equal, its spelling is the one shown.
                child->key = rawValue(m_order[size_t(i)], groups[level]);
                child->first = i;
                child->last = j;
                child->rowInParent = int(node->children.size());
                build(child.get(), level + 1);
                // The node itself stays where it is when the pointer moves into the list, so the
                // parent pointers its own children took in the recursive call remain valid.
                node->children.push_back(std::move(child));
                i = j;
            }
        };
        build(m_root.get(), 0);
    }
    computeGroupSummaries(m_root.get());
    const int shown = int(m_order.size());
    // Set before endResetModel, since views ask for the row count as soon as the reset ends. The
    // count is in data rows even when the list is grouped.
    m_fetched = m_batch > 0 ? std::min(shown, m_batch) : shown;
    endResetModel();
    emit rebuilt();
    emit summariesChanged();
}

void GridModel::computeGroupSummaries(GroupNode *node)
{
    // Groups hold summaries only when a column asks for one.
    const bool any = std::any_of(m_columns.cbegin(), m_columns.cend(),
                                 [](const GridColumn &c) { return c.groupSummary != SummaryKind::None; });
    // Summaries left from an earlier setting are cleared, or group rows would go on showing them
    // after the last group summary was switched off.
    if (!any) {
        std::function<void(GroupNode *)> clear = [&](GroupNode *n) {
            n->summaries.clear();
            for (auto &ch : n->children) clear(ch.get());
        };
        clear(node);
        return;
    }
    // The root has a negative level and gets no summaries; the footer works out its totals through
    // footerValue. Columns without a summary keep an invalid value in the array.
    if (node->level >= 0) {
        node->summaries.fill(QVariant(), m_columns.size());
        for (int c = 0; c < m_columns.size(); ++c)
            if (m_columns[c].groupSummary != SummaryKind::None)
                node->summaries[c] = summaryValue(c, m_columns[c].groupSummary, node);
    }
    for (auto &ch : node->children) computeGroupSummaries(ch.get());
}

void GridModel::onSourceReset()
{
    // Keep the user's column settings when the same fields come back (a reopened query).
    QStringList before, after;
    for (const auto &c : std::as_const(m_columns)) before << c.fieldName.toUpper();
    if (m_source)
        for (int i = 0; i < m_source->columnCount(); ++i) {
            QString n = m_source->headerData(i, Qt::Horizontal, FieldRole::Name).toString();
            // The fallback to the caption has to match readColumns. Otherwise a source without
            // field names would look changed at each reset and lose the user's column settings.
            if (n.isEmpty()) n = m_source->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            after << n.toUpper();
        }
    const bool changed = before != after;
    if (changed) {
        beginResetModel();
        readColumns();
        endResetModel();
    }
    // The rows are rebuilt even when the fields are the same, as the signal says nothing about
    // which rows still exist.
    rebuild();
    if (changed) emit columnsChanged();
}

void GridModel::onSourceDataChanged(const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles)
{
    if (!tl.isValid()) return;
    // Only rows the views have are announced.
    if (m_identity) {
        // The notice stops at the last fetched row; a change wholly beyond it is not passed on.
        // The data will be read fresh when those rows are fetched.
        const int last = std::min(br.row(), fetchedRowCount() - 1);
        if (tl.row() <= last) emit dataChanged(index(tl.row(), tl.column()), index(last, br.column()), roles);
    } else {
        // Neighbouring source rows may lie far apart in the shown order, so each is announced by
        // itself. Rows filtered out or not yet fetched give an invalid index and are skipped. An
        // edited row keeps its place until the next rebuild, even if its sort key changed.
        for (int r = tl.row(); r <= br.row(); ++r) {
            const QModelIndex a = indexAtPosition(shownPosition(r), tl.column());
            if (a.isValid()) emit dataChanged(a, a.siblingAtColumn(br.column()), roles);
        }
    }
    computeGroupSummaries(m_root.get());
    emit summariesChanged();
}

// --- structure -----------------------------------------------------------------

static GridModel::GroupNode *nodePtr(const QModelIndex &idx)
{
    // The pointer in an index is the node that contains the row, not the row's own node. A group
    // row is a child of that node; a data row lies in a node without children. groupNode and
    // sourceRow tell the two apart by this.
    return static_cast<GridModel::GroupNode *>(idx.internalPointer());
}

bool GridModel::isGroupRow(const QModelIndex &idx) const { return groupNode(idx) != nullptr; }

const GridModel::GroupNode *GridModel::groupNode(const QModelIndex &idx) const
{
    if (!idx.isValid()) return nullptr;
    GroupNode *p = nodePtr(idx);
    // A node without children holds data rows, so the index is no group row.
    if (!p || p->children.empty() || idx.row() >= int(p->children.size())) return nullptr;
    return p->children[size_t(idx.row())].get();
}

int GridModel::sourceRow(const QModelIndex &idx) const
{
    if (!idx.isValid()) return -1;
    GroupNode *p = nodePtr(idx);
    if (!p || !p->children.empty()) return -1;
    // The row number counts within its group, so the group's start leads to the place in m_order:
    // row 3 of a group starting at 40 is place 43.
    const int pos = p->first + idx.row();
    return pos < p->last ? m_order[size_t(pos)] : -1;
}

int GridModel::shownPosition(int srow) const
{
    if (srow < 0) return -1;
    if (m_identity) return srow < int(m_order.size()) ? srow : -1;
    return srow < int(m_inverse.size()) ? m_inverse[size_t(srow)] : -1;
}

QModelIndex GridModel::indexOfSourceRow(int srow, int column) const
{
    // Asking for an index can change the model: a row not yet fetched is handed over first, which
    // sends insertion signals although the method is const. Callers should not do this while views
    // are in the middle of an update.
    const int pos = shownPosition(srow);
    if (pos < 0) return {};
    // The index is one the views can show: a row of a flat list not handed to them yet is
    // fetched first.
    if (pos >= m_fetched) const_cast<GridModel *>(this)->fetchUpTo(pos);
    return indexAtPosition(pos, column);
}

QModelIndex GridModel::indexAtPosition(int pos, int column) const
{
    if (pos < 0 || pos >= int(m_order.size()) || pos >= m_fetched) return {};
    const GroupNode *node = leafAt(pos);
    return createIndex(pos - node->first, column, const_cast<GroupNode *>(node));
}

QModelIndex GridModel::indexOfGroup(const GroupNode *node, int column) const
{
    // A group counts as shown once its first row lies before the fetched place, even if the rest
    // is still to come.
    if (!node || !node->parent || node->first >= m_fetched) return {};
    return createIndex(node->rowInParent, column, node->parent);
}

QModelIndex GridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= m_columns.size()) return {};
    const GroupNode *p = parent.isValid() ? groupNode(parent) : m_root.get();
    // A data row as parent has no group node, and rows beyond those fetched are refused, so views
    // cannot get an index they were not told about.
    if (!p || row >= childCount(p)) return {};
    return createIndex(row, column, const_cast<GroupNode *>(p));
}

QModelIndex GridModel::parent(const QModelIndex &child) const
{
    if (!child.isValid()) return {};
    GroupNode *p = nodePtr(child);
    if (!p || p == m_root.get()) return {};
    // p is the group row above the child, and p->parent is the node that contains it, as each
    // index stores its container. Column 0 is used because only that column has children.
    return createIndex(p->rowInParent, 0, p->parent);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0) return 0;
    const GroupNode *p = parent.isValid() ? groupNode(parent) : m_root.get();
    return p ? childCount(p) : 0;
}

int GridModel::childCount(const GroupNode *p) const
{
    // Only what the views have been handed: the groups that start, and the rows that lie,
    // before the fetched place.
    if (!p->children.empty()) {
        // A fully fetched node shows all its children without a search; otherwise those starting
        // at or before the last fetched place count.
        if (p->last <= m_fetched) return int(p->children.size());
        return childrenStartingBy(p, m_fetched - 1);
    }
    // For a group covering 100 to 180 with 150 places fetched this gives 50. The lower bound of 0
    // covers a group that starts beyond the fetched place.
    return std::max(0, std::min(p->last, m_fetched) - p->first);
}

int GridModel::columnCount(const QModelIndex &) const { return m_columns.size(); }

bool GridModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid()) return rowCount() > 0;
    // Groups are made from at least one row, so being a group is proof enough and nothing has to
    // be counted.
    return parent.column() == 0 && groupNode(parent) != nullptr;
}

// --- summaries -------------------------------------------------------------------

QVariant GridModel::summaryValue(int column, SummaryKind kind, const GroupNode *node) const
{
    // Without a node the whole list is covered. The range runs over m_order, so filtered rows are
    // left out while rows not yet fetched are included.
    const int first = node ? node->first : 0;
    const int last = node ? node->last : int(m_order.size());
    switch (kind) {
    case SummaryKind::None: return {};
    // Counts rows, not values, so rows with an empty cell are included.
    case SummaryKind::Count: return last - first;
    case SummaryKind::Sum:
    case SummaryKind::Average: {
        double sum = 0;
        int n = 0;
        for (int i = first; i < last; ++i) {
            double d;
            // Cells that are no number are passed over and do not lower the average: 10, null and
            // 20 average to 15. With no number at all the sum is 0 but the average is empty.
            if (toNumber(rawValue(m_order[size_t(i)], column), d)) { sum += d; ++n; }
        }
        if (kind == SummaryKind::Sum) return sum;
        return n ? QVariant(sum / n) : QVariant();
    }
    case SummaryKind::Min:
    case SummaryKind::Max: {
        QVariant best;
        for (int i = first; i < last; ++i) {
            const QVariant v = rawValue(m_order[size_t(i)], column);
            // Nulls are skipped because compareValues puts them first, and a single empty cell
            // would otherwise become the minimum.
            if (!v.isValid() || v.isNull()) continue;
            if (!best.isValid()) { best = v; continue; }
            const int c = compareValues(v, best);
            if ((kind == SummaryKind::Min && c < 0) || (kind == SummaryKind::Max && c > 0)) best = v;
        }
        return best;
    }
    }
    return {};
}

QVariant GridModel::footerValue(int column) const
{
    if (column < 0 || column >= m_columns.size()) return {};
    // Nothing is stored: each call goes through all shown rows again, so callers should not ask
    // more often than needed.
    return summaryValue(column, m_columns[column].footerSummary);
}

QString GridModel::summaryText(int column, SummaryKind kind, const QVariant &value, const QString &format) const
{
    if (kind == SummaryKind::None) return {};
    const auto &c = m_columns[column];
    if (kind == SummaryKind::Count) {
        // A count looks only at its own format, since the column's would mislead: under "#,##0.00"
        // three rows would read "3,00".
        const NumberFormat f = parseNumberFormat(format);
        return f.valid ? formatNumber(value.toDouble(), f) : QString::number(value.toInt());
    }
    const QString fmt = format.isEmpty() ? c.displayFormat : format;
    // The smallest and largest are real values of the column, so they are shown like its cells,
    // captions included. A sum or average of codes has no caption, which is why the last line
    // passes no value list.
    if (kind == SummaryKind::Min || kind == SummaryKind::Max) return formatValue(value, fmt, c.valueListName);
    if (!value.isValid() || value.isNull()) return {};
    const NumberFormat f = parseNumberFormat(fmt);
    if (f.valid) return formatNumber(value.toDouble(), f);
    return formatValue(value, {}, {});
}

QString GridModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size()) return {};
    const auto &c = m_columns[column];
    const QString text = summaryText(column, c.footerSummary, footerValue(column), c.footerFormat);
    // The callback receives the finished text, also when it is empty, and can thereby put a text
    // under a column without a summary.
    return m_footerText ? m_footerText(c.fieldName, text) : text;
}

static QString summaryLabel(SummaryKind k)
{
    switch (k) {
    case SummaryKind::Sum: return QStringLiteral("Toplam");
    case SummaryKind::Count: return QStringLiteral("Adet");
    case SummaryKind::Average: return QStringLiteral("Ortalama");
    case SummaryKind::Min: return QStringLiteral("En Küçük");
    case SummaryKind::Max: return QStringLiteral("En Büyük");
    default: return {};
    }
}

QString GridModel::groupRowText(const GroupNode *node) const
{
    if (!node || node->column < 0) return {};
    const auto &c = m_columns[node->column];
    QString t = c.caption + QStringLiteral(" : ") + formatValue(node->key, c.displayFormat, c.valueListName);
    QStringList parts;
    for (int i = 0; i < m_columns.size(); ++i) {
        const auto &sc = m_columns[i];
        // The size test covers the case where computeGroupSummaries has cleared the array, or a
        // column was added since it was filled.
        if (sc.groupSummary == SummaryKind::None || i >= node->summaries.size()) continue;
        const QString v = summaryText(i, sc.groupSummary, node->summaries[i], sc.groupSummaryFormat);
        // A format with text in front, such as "Adet: 0", already names its figure, so no label is
        // added. Otherwise a row may read "Bölge : Ege (Adet: 12; Tutar Toplam: 1.500,00)".
        if (!sc.groupSummaryFormat.isEmpty() && parseNumberFormat(sc.groupSummaryFormat).prefix.size()) parts << v;
        else if (sc.groupSummary == SummaryKind::Count) parts << summaryLabel(SummaryKind::Count) + QStringLiteral(": ") + v;
        else parts << sc.caption + u' ' + summaryLabel(sc.groupSummary) + QStringLiteral(": ") + v;
    }
    if (!parts.isEmpty()) t += QStringLiteral(" (") + parts.join(QStringLiteral("; ")) + u')';
    return t;
}

// --- data ----------------------------------------------------------------------

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_source) return {};
    const int col = index.column();
    if (const GroupNode *g = groupNode(index)) {
        switch (role) {
        case IsGroupRowRole: return true;
        case GroupLevelRole: return g->level;
        case SourceRowRole: return -1;
        case GroupTextRole: return groupRowText(g);
        case Qt::DisplayRole:
            // The group's text goes into the first shown column, or column 0 when none is shown.
            // That column's own summary is not lost, as groupRowText lists it too.
            if (col == orderedColumns().value(0, 0)) return groupRowText(g);
            if (col < g->summaries.size() && g->summaries[col].isValid())
                return summaryText(col, m_columns[col].groupSummary, g->summaries[col], m_columns[col].groupSummaryFormat);
            return {};
        case FieldRole::Value:
        case Qt::EditRole:
            return col == g->column ? g->key : QVariant();
        case Qt::FontRole: { QFont f; f.setBold(true); return f; }
        default: return {};
        }
    }
    const int srow = sourceRow(index);
    if (srow < 0) return {};
    switch (role) {
    case IsGroupRowRole: return false;
    case GroupLevelRole: return -1;
    case SourceRowRole: return srow;
    case Qt::DisplayRole:
        // The first row of each group always shows its values, since its row number is 0 and there
        // is no row above it in the group.
        if (!m_merged.isEmpty() && index.row() > 0 && m_merged.contains(col)) {
            // The same values as the row above, up to this column: shown once.
            const int above = sourceRow(index.sibling(index.row() - 1, col));
            bool same = above >= 0;
            for (int m : m_merged) {
                if (!same) break;
                // The merged columns are compared in their given order up to this one, so a change
                // further left shows the value again. With region and town merged, "Merkez" under
                // a new region appears even if the row above also says "Merkez".
                same = rawValue(above, m) == rawValue(srow, m);
                if (m == col) break;
            }
            if (same) return QString();
        }
        return displayText(srow, col);
    case Qt::EditRole:
    case FieldRole::Value: return rawValue(srow, col);
    case Qt::TextAlignmentRole: return int(m_columns[col].alignment);
    case RowStyleRole:
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        const QString style = rowStyle(srow);
        if (role == RowStyleRole) return style;
        const GridStyle *s = GridStyles::instance().find(style);
        // Without a known style the font may still come from the source, but its colours are not
        // asked for.
        if (!s) return role == Qt::FontRole ? m_source->data(sourceIndex(srow, col), role) : QVariant();
        if (role == Qt::BackgroundRole) return s->background.isValid() ? QVariant(QBrush(s->background)) : QVariant();
        if (role == Qt::ForegroundRole) return s->text.isValid() ? QVariant(QBrush(s->text)) : QVariant();
        if (s->bold) { QFont f; f.setBold(true); return f; }
        return {};
    }
    default:
        return m_source->data(sourceIndex(srow, col), role);
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_editable || !m_source) return false;
    const int srow = sourceRow(index);
    if (srow < 0 || m_columns[index.column()].readOnly) return false;
    if (role != Qt::EditRole && role != FieldRole::Value) return false;
    // The value is written to the source under EditRole, whichever of the two roles it came in
    // with. This model stores nothing itself; the source's dataChanged brings the new value to the
    // views through onSourceDataChanged.
    return m_source->setData(sourceIndex(srow, index.column()), value, Qt::EditRole);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    if (isGroupRow(index)) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int srow = sourceRow(index);
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Editing needs the grid, the column and the source to agree. setData tests the grid and the
    // column again, as it can be called without asking for the flags.
    if (m_editable && srow >= 0 && !m_columns[index.column()].readOnly
        && (m_source->flags(sourceIndex(srow, index.column())) & Qt::ItemIsEditable))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return m_source ? m_source->headerData(section, o, role) : QVariant();
    // These answers come from m_columns and not from the source, so captions, formats and
    // visibility changed in the grid take effect. Other roles go on to the source.
    const auto &c = m_columns[section];
    switch (role) {
    case Qt::DisplayRole: return c.caption;
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
    case FieldRole::Name: return c.fieldName;
    case FieldRole::DisplayFormat: return c.displayFormat;
    case FieldRole::ValueListName: return c.valueListName;
    case FieldRole::FieldType: return c.fieldType;
    case FieldRole::Visible: return c.visible;
    case FieldRole::ReadOnly: return c.readOnly;
    case FieldRole::HiddenFromChooser: return c.hiddenFromChooser;
    default: return m_source ? m_source->headerData(section, o, role) : QVariant();
    }
}

// --- filter text -----------------------------------------------------------------

QString GridFilter::text(const GridModel *m) const
{
    QStringList parts;
    for (const auto &c : conditions) {
        // The model is optional: without it, or for a field it lacks, the field name stands in for
        // the caption and values are written plainly.
        const int col = m ? m->columnOf(c.field) : -1;
        const QString cap = col >= 0 ? m->column(col).caption : c.field;
        auto val = [&](const QVariant &v) {
            // The value is shown as the column's cells show it; an empty result falls back to the
            // plain text.
            if (col >= 0) { const QString t = formatValue(v, m->column(col).displayFormat, m->column(col).valueListName); if (!t.isEmpty()) return t; }
            return v.toString();
        };
        QString op;
        switch (c.op) {
        case FilterOp::Equal: op = QStringLiteral("= ") + val(c.value); break;
        case FilterOp::NotEqual: op = QStringLiteral("<> ") + val(c.value); break;
        case FilterOp::Less: op = QStringLiteral("< ") + val(c.value); break;
        case FilterOp::LessOrEqual: op = QStringLiteral("<= ") + val(c.value); break;
        case FilterOp::Greater: op = QStringLiteral("> ") + val(c.value); break;
        case FilterOp::GreaterOrEqual: op = QStringLiteral(">= ") + val(c.value); break;
        case FilterOp::Like: op = QStringLiteral("benzer '") + c.value.toString() + u'\''; break;
        case FilterOp::NotLike: op = QStringLiteral("benzer değil '") + c.value.toString() + u'\''; break;
        case FilterOp::Contains: op = QStringLiteral("içerir '") + c.value.toString() + u'\''; break;
        case FilterOp::BeginsWith: op = QStringLiteral("ile başlar '") + c.value.toString() + u'\''; break;
        case FilterOp::IsNull: op = QStringLiteral("boş"); break;
        case FilterOp::IsNotNull: op = QStringLiteral("boş değil"); break;
        case FilterOp::Between: op = QStringLiteral("arasında ") + val(c.value) + QStringLiteral(" ve ") + val(c.value2); break;
        }
        // Two conditions joined by AND may read "[Tutar] >= 1.000,00 VE [Bölge] = Ege". No
        // conditions give an empty text.
        parts << QStringLiteral("[") + cap + QStringLiteral("] ") + op;
    }
    return parts.join(orJoin ? QStringLiteral(" VEYA ") : QStringLiteral(" VE "));
}
