#include "core/grid/grid_layout.h"

#include "core/grid/grid_view.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

QString joinCommaText(const QStringList &items)
{
    QStringList out;
    for (const QString &s : items) {
        bool quote = s.isEmpty();
        for (QChar c : s)
            if (c <= u' ' || c == u',' || c == u'"') { quote = true; break; }
        if (quote) out << u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"';
        else out << s;
    }
    return out.join(u',');
}

QStringList splitCommaText(const QString &text)
{
    QStringList items;
    int i = 0;
    const int n = text.size();
    auto skipBlanks = [&] { while (i < n && text[i] > u'\0' && text[i] <= u' ') ++i; };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') { item += u'"'; i += 2; continue; }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] > u' ' && text[i] != u',') item += text[i++];
        }
        items << item;
        skipBlanks();
        if (i < n && text[i] == u',') {
            ++i;
            skipBlanks();
            if (i >= n) items << QString();
        }
    }
    return items;
}

namespace {
GridLayoutReader &reader()
{
    static GridLayoutReader r;
    return r;
}
GridLayoutWriter &writer()
{
    static GridLayoutWriter w;
    return w;
}
QString iniPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    return dir + QStringLiteral("/AYARLAR.INI");
}
}  // namespace

void setGridLayoutStore(GridLayoutReader r, GridLayoutWriter w)
{
    reader() = std::move(r);
    writer() = std::move(w);
}

QString readGridLayoutValue(const QString &key)
{
    if (reader()) return reader()(key);
    QSettings s(iniPath(), QSettings::IniFormat);
    return s.value(QStringLiteral("GRIDS/") + key).toString();
}

void writeGridLayoutValue(const QString &key, const QString &value)
{
    if (writer()) { writer()(key, value); return; }
    QSettings s(iniPath(), QSettings::IniFormat);
    s.setValue(QStringLiteral("GRIDS/") + key, value);
    s.sync();
}

void SaveGridLayout(const QString &formName, const GridView *view, int mode)
{
    writeGridLayoutValue(formName + u'.' + view->objectName(),
                         view->layoutText(mode == 1 ? GridLayoutMode::Short : GridLayoutMode::Full));
}

void LoadGridLayout(const QString &formName, GridView *view, int mode)
{
    const QString text = readGridLayoutValue(formName + u'.' + view->objectName());
    if (text.isEmpty()) return;
    view->applyLayoutText(text, mode == 1 ? GridLayoutMode::Short : GridLayoutMode::Full);
}

// --- GridView's layout text ---------------------------------------------------------

QString GridView::layoutText(GridLayoutMode mode) const
{
    QStringList items;
    const QVector<int> order = m_model->orderedColumns(true);
    for (int i = 0; i < order.size(); ++i) {
        const GridColumn &c = m_model->column(order[i]);
        QStringList parts{c.fieldName, c.visible ? QStringLiteral("1") : QStringLiteral("0")};
        if (mode == GridLayoutMode::Full)
            parts << QString::number(i) << QString::number(c.groupIndex) << QString::number(c.sortIndex)
                  << QString::number(int(c.sortIndex >= 0 || c.groupIndex >= 0 ? c.sortOrder : ColumnSort::None))
                  << QString::number(c.width);
        items << parts.join(u';');
    }
    return joinCommaText(items);
}

void GridView::applyLayoutText(const QString &text, GridLayoutMode mode)
{
    const QStringList items = splitCommaText(text);
    if (items.isEmpty()) return;
    QVector<int> order = m_model->orderedColumns(true);
    auto moveTo = [&order](int col, int pos) {
        order.removeOne(col);
        order.insert(qBound(0, pos, int(order.size())), col);
    };
    auto readInt = [](const QString &s, int &out) {
        bool ok = false;
        const int v = s.trimmed().toInt(&ok);
        if (ok) out = v;
        return ok;
    };
    for (int i = 0; i < items.size(); ++i) {
        QStringList parts = items[i].split(u';');
        while (parts.size() > 7) parts.removeLast();
        for (int p = 0; p < parts.size(); ++p) parts[p] = parts[p].left(p == 6 ? 5 : 50);
        const int ci = m_model->columnOf(parts.value(0));
        if (ci < 0) continue;
        GridColumn &c = m_model->columnRef(ci);
        c.visible = parts.value(1) != QStringLiteral("0");
        if (mode == GridLayoutMode::Short) {
            moveTo(ci, i);
            continue;
        }
        int v;
        if (parts.size() > 2 && readInt(parts[2], v)) moveTo(ci, v);
        if (parts.size() > 3 && readInt(parts[3], v)) c.groupIndex = v < 0 ? -1 : v;
        if (parts.size() > 4 && readInt(parts[4], v)) c.sortIndex = v < 0 ? -1 : v;
        if (parts.size() > 5 && readInt(parts[5], v)) c.sortOrder = v == 1 ? ColumnSort::Ascending : (v == 2 ? ColumnSort::Descending : ColumnSort::None);
        if (parts.size() > 6 && readInt(parts[6], v) && v > 0) c.width = v;
    }
    for (int i = 0; i < order.size(); ++i) m_model->columnRef(order[i]).position = i;
    if (mode == GridLayoutMode::Full) {
        QVector<int> groups, sorts;
        for (int c = 0; c < m_model->fieldCount(); ++c) {
            if (m_model->column(c).groupIndex >= 0) groups << c;
            if (m_model->column(c).sortIndex >= 0 && m_model->column(c).sortOrder != ColumnSort::None) sorts << c;
        }
        std::stable_sort(groups.begin(), groups.end(), [this](int a, int b) { return m_model->column(a).groupIndex < m_model->column(b).groupIndex; });
        std::stable_sort(sorts.begin(), sorts.end(), [this](int a, int b) { return m_model->column(a).sortIndex < m_model->column(b).sortIndex; });
        QVector<QPair<int, Qt::SortOrder>> sortList;
        for (int c : sorts)
            sortList.push_back({c, m_model->column(c).sortOrder == ColumnSort::Descending ? Qt::DescendingOrder : Qt::AscendingOrder});
        // Group direction: the group column's own sort order.
        QHash<int, ColumnSort> groupOrder;
        for (int g : groups) groupOrder.insert(g, m_model->column(g).sortOrder);
        m_expanded.clear();
        m_model->setSortColumns(sortList);
        for (auto it = groupOrder.cbegin(); it != groupOrder.cend(); ++it) m_model->columnRef(it.key()).sortOrder = it.value();
        m_model->setGroupColumns(groups);
    }
    applyColumns();
    emit layoutChanged();
    emit sortingChanged();
}
