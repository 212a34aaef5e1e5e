#include "core/pivot/pivot_engine.h"

#include "core/data/field_roles.h"
#include "core/grid/grid_format.h"

#include <algorithm>

using namespace GridFormat;

static QVariant rawAt(QAbstractItemModel *m, int r, int c)
{
    const QModelIndex i = m->index(r, c);
    QVariant v = m->data(i, FieldRole::Value);
    if (!v.isValid()) v = m->data(i, Qt::EditRole);
    return v;
}

static QString keyText(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return QStringLiteral("\x01null");
    return QString::number(v.typeId()) + u':' + v.toString();
}

void PivotEngine::setSourceModel(QAbstractItemModel *model)
{
    m_source = model;
    readFields();
}

void PivotEngine::readFields()
{
    QAbstractItemModel *model = m_source;
    // Settings of fields that come again (same name) are kept.
    QHash<QString, PivotField> old;
    for (const auto &f : std::as_const(m_fields)) old.insert(f.fieldName.toUpper(), f);
    m_fields.clear();
    if (!model) return;
    for (int i = 0; i < model->columnCount(); ++i) {
        PivotField f;
        f.source = i;
        f.caption = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        f.fieldName = model->headerData(i, Qt::Horizontal, FieldRole::Name).toString();
        if (f.fieldName.isEmpty()) f.fieldName = f.caption;
        if (f.caption.isEmpty()) f.caption = f.fieldName;
        f.displayFormat = model->headerData(i, Qt::Horizontal, FieldRole::DisplayFormat).toString();
        f.valueListName = model->headerData(i, Qt::Horizontal, FieldRole::ValueListName).toString();
        f.fieldType = model->headerData(i, Qt::Horizontal, FieldRole::FieldType).toInt();
        auto it = old.constFind(f.fieldName.toUpper());
        if (it != old.cend()) {
            const PivotField &o = it.value();
            f.caption = o.caption;
            f.displayFormat = o.displayFormat;
            f.area = o.area;
            f.areaIndex = o.areaIndex;
            f.summary = o.summary;
            f.sortOrder = o.sortOrder;
            f.excluded = o.excluded;
        }
        m_fields << f;
    }
}

int PivotEngine::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].fieldName.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

PivotField *PivotEngine::field(const QString &name)
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : &m_fields[i];
}

QVector<int> PivotEngine::areaFields(PivotArea area) const
{
    QVector<int> l;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].area == area) l << i;
    std::stable_sort(l.begin(), l.end(), [this](int a, int b) { return m_fields[a].areaIndex < m_fields[b].areaIndex; });
    return l;
}

void PivotEngine::setArea(const QString &name, PivotArea area, int index)
{
    const int fi = fieldIndex(name);
    if (fi < 0) return;
    QVector<int> order = areaFields(area);
    order.removeOne(fi);
    order.insert(index < 0 ? order.size() : qMin(index, int(order.size())), fi);
    const PivotArea old = m_fields[fi].area;
    m_fields[fi].area = area;
    for (int i = 0; i < order.size(); ++i) m_fields[order[i]].areaIndex = i;
    if (old != area) {
        const QVector<int> rest = areaFields(old);
        for (int i = 0; i < rest.size(); ++i) m_fields[rest[i]].areaIndex = i;
    }
}

void PivotEngine::setSummary(const QString &name, SummaryKind kind)
{
    if (auto *f = field(name)) f->summary = kind;
}

void PivotEngine::setSortOrder(const QString &name, Qt::SortOrder order)
{
    if (auto *f = field(name)) f->sortOrder = order;
}

void PivotEngine::setSortBySummary(const QString &name, const QString &dataField)
{
    if (auto *f = field(name)) f->sortBySummary = dataField;
}

void PivotEngine::setExcluded(const QString &name, const QVariantList &values)
{
    if (auto *f = field(name)) f->excluded = values;
}

bool PivotEngine::isExcluded(int fi, const QVariant &v) const
{
    for (const QVariant &e : m_fields[fi].excluded)
        if (compareValues(e, v) == 0 && (e.isNull() == v.isNull())) return true;
    return false;
}

PivotEngine::Node *PivotEngine::child(Node *parent, int fieldIdx, const QVariant &key, int &nextId)
{
    const QString kt = keyText(key);
    auto it = parent->childIndex.constFind(kt);
    if (it != parent->childIndex.cend()) return parent->children[size_t(it.value())].get();
    auto n = std::make_unique<Node>();
    n->parent = parent;
    n->level = parent->level + 1;
    n->field = fieldIdx;
    n->key = key;
    n->text = formatValue(key, m_fields[fieldIdx].displayFormat, m_fields[fieldIdx].valueListName);
    n->id = nextId++;
    parent->childIndex.insert(kt, int(parent->children.size()));
    parent->children.push_back(std::move(n));
    return parent->children.back().get();
}

PivotEngine::Cell &PivotEngine::cell(const Node *r, const Node *c)
{
    auto &v = m_cells[(quint64(quint32(r->id)) << 32) | quint32(c->id)];
    if (v.size() != m_dataFields.size()) v.resize(m_dataFields.size());
    return v[0];
}

void PivotEngine::sortNode(Node *n, bool rows)
{
    if (n->children.empty()) return;
    const PivotField &f = m_fields[n->children.front()->field];
    const Qt::SortOrder order = f.sortOrder;
    const int byData = f.sortBySummary.isEmpty() ? -1 : int(m_dataFields.indexOf(fieldIndex(f.sortBySummary)));
    if (byData >= 0) {
        // By the node's total of that data field over the other axis.
        const Node *other = rows ? m_colRoot.get() : m_rowRoot.get();
        auto total = [&](const Node *x) { return rows ? value(x, other, byData) : value(other, x, byData); };
        std::stable_sort(n->children.begin(), n->children.end(), [&](const auto &a, const auto &b) {
            const int c = compareValues(total(a.get()), total(b.get()));
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
    } else {
        std::stable_sort(n->children.begin(), n->children.end(), [order](const auto &a, const auto &b) {
            const int c = compareValues(a->key, b->key);
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
    }
    n->childIndex.clear();
    for (size_t i = 0; i < n->children.size(); ++i) n->childIndex.insert(keyText(n->children[i]->key), int(i));
    for (auto &ch : n->children) sortNode(ch.get(), rows);
}

void PivotEngine::compute()
{
    // Keep which nodes were closed, by their key path.
    QSet<QString> closedRows, closedCols;
    std::function<void(const Node *, QString, QSet<QString> &)> collect = [&](const Node *n, QString path, QSet<QString> &out) {
        for (const auto &ch : n->children) {
            const QString p = path + u'|' + m_fields.value(ch->field).fieldName + u'=' + keyText(ch->key);
            if (!ch->expanded) out.insert(p);
            collect(ch.get(), p, out);
        }
    };
    collect(m_rowRoot.get(), {}, closedRows);
    collect(m_colRoot.get(), {}, closedCols);

    m_rowRoot = std::make_unique<Node>();
    m_colRoot = std::make_unique<Node>();
    m_cells.clear();
    m_dataFields = areaFields(PivotArea::Data);
    if (!m_source) return;
    const QVector<int> rowF = areaFields(PivotArea::Row), colF = areaFields(PivotArea::Column);
    QVector<int> filtered;
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_fields[i].excluded.isEmpty()) filtered << i;
    int nextRowId = 1, nextColId = 1;
    m_rowRoot->id = 0;
    m_colRoot->id = 0;
    const int n = m_source->rowCount();
    QVector<const Node *> rowPath, colPath;
    for (int r = 0; r < n; ++r) {
        bool skip = false;
        for (int fi : filtered)
            if (isExcluded(fi, rawAt(m_source, r, m_fields[fi].source))) { skip = true; break; }
        if (skip) continue;
        rowPath.clear();
        colPath.clear();
        rowPath << m_rowRoot.get();
        colPath << m_colRoot.get();
        Node *cur = m_rowRoot.get();
        for (int fi : rowF) { cur = child(cur, fi, rawAt(m_source, r, m_fields[fi].source), nextRowId); rowPath << cur; }
        cur = m_colRoot.get();
        for (int fi : colF) { cur = child(cur, fi, rawAt(m_source, r, m_fields[fi].source), nextColId); colPath << cur; }
        QVector<QVariant> vals;
        vals.reserve(m_dataFields.size());
        for (int fi : m_dataFields) vals << rawAt(m_source, r, m_fields[fi].source);
        for (const Node *rn : std::as_const(rowPath))
            for (const Node *cn : std::as_const(colPath)) {
                Cell *cells = &cell(rn, cn);
                for (int d = 0; d < vals.size(); ++d) {
                    Cell &c = cells[d];
                    const QVariant &v = vals[d];
                    ++c.count;
                    double x;
                    if (toNumber(v, x)) { c.sum += x; ++c.numbers; }
                    if (v.isValid() && !v.isNull()) {
                        if (!c.min.isValid() || compareValues(v, c.min) < 0) c.min = v;
                        if (!c.max.isValid() || compareValues(v, c.max) > 0) c.max = v;
                    }
                }
            }
    }
    sortNode(m_rowRoot.get(), true);
    sortNode(m_colRoot.get(), false);
    std::function<void(Node *, QString, const QSet<QString> &)> restore = [&](Node *nd, QString path, const QSet<QString> &closed) {
        for (auto &ch : nd->children) {
            const QString p = path + u'|' + m_fields.value(ch->field).fieldName + u'=' + keyText(ch->key);
            ch->expanded = !closed.contains(p);
            restore(ch.get(), p, closed);
        }
    };
    restore(m_rowRoot.get(), {}, closedRows);
    restore(m_colRoot.get(), {}, closedCols);
}

QVariantList PivotEngine::distinctValues(const QString &name) const
{
    const int fi = fieldIndex(name);
    QVariantList out;
    if (fi < 0 || !m_source) return out;
    QSet<QString> seen;
    for (int r = 0; r < m_source->rowCount(); ++r) {
        const QVariant v = rawAt(m_source, r, m_fields[fi].source);
        if (!seen.contains(keyText(v))) { seen.insert(keyText(v)); out << v; }
    }
    std::stable_sort(out.begin(), out.end(), [](const QVariant &a, const QVariant &b) { return compareValues(a, b) < 0; });
    return out;
}

QVariant PivotEngine::value(const Node *row, const Node *column, int d) const
{
    if (!row || !column || d < 0 || d >= m_dataFields.size()) return {};
    auto it = m_cells.constFind((quint64(quint32(row->id)) << 32) | quint32(column->id));
    if (it == m_cells.cend()) return {};
    const Cell &c = it.value()[d];
    if (c.count == 0) return {};
    switch (m_fields[m_dataFields[d]].summary) {
    case SummaryKind::Count: return c.count;
    case SummaryKind::Sum: return c.sum;
    case SummaryKind::Average: return c.numbers ? QVariant(c.sum / double(c.numbers)) : QVariant();
    case SummaryKind::Min: return c.min;
    case SummaryKind::Max: return c.max;
    case SummaryKind::None: return {};
    }
    return {};
}

QString PivotEngine::valueText(const Node *row, const Node *column, int d) const
{
    const QVariant v = value(row, column, d);
    if (!v.isValid() || v.isNull()) return {};
    const PivotField &f = m_fields[m_dataFields[d]];
    if (f.summary == SummaryKind::Count) {
        const auto nf = parseNumberFormat(f.displayFormat);
        return nf.valid && nf.decimals == 0 ? formatNumber(v.toDouble(), nf) : QString::number(v.toLongLong());
    }
    return formatValue(v, f.displayFormat, f.summary == SummaryKind::Min || f.summary == SummaryKind::Max ? f.valueListName : QString());
}

QString PivotEngine::lineText(const Line &l) const
{
    if (!l.node || l.node->level < 0) return QStringLiteral("Genel Toplam");
    return l.total ? l.node->text + QStringLiteral(" Toplam") : l.node->text;
}

void PivotEngine::setExpanded(const Node *node, bool expanded)
{
    if (node) const_cast<Node *>(node)->expanded = expanded;
}

void PivotEngine::setAllExpanded(bool rows, bool expanded)
{
    std::function<void(Node *)> walk = [&](Node *n) {
        for (auto &ch : n->children) { ch->expanded = expanded; walk(ch.get()); }
    };
    walk(rows ? m_rowRoot.get() : m_colRoot.get());
}

void PivotEngine::lines(const Node *root, bool expandAll, bool totals, QVector<Line> &out) const
{
    std::function<void(const Node *)> walk = [&](const Node *n) {
        for (const auto &ch : n->children) {
            if (!ch->children.empty() && (expandAll || ch->expanded)) {
                walk(ch.get());
                if (totals) out.push_back({ch.get(), true});
            } else {
                out.push_back({ch.get(), false});
            }
        }
    };
    walk(root);
    if (m_grandTotals || root->children.empty()) out.push_back({root, true});
}

QVector<PivotEngine::Line> PivotEngine::rowLines(bool expandAll) const
{
    QVector<Line> l;
    lines(m_rowRoot.get(), expandAll, m_rowTotals, l);
    return l;
}

QVector<PivotEngine::Line> PivotEngine::columnLines(bool expandAll) const
{
    QVector<Line> l;
    lines(m_colRoot.get(), expandAll, m_columnTotals, l);
    return l;
}
