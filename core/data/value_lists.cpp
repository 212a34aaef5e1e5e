/*
 * Matches values with their captions and keeps the lists in one registry for the whole program.
 * Searches go through the items in order, so the first match wins when a value or a caption occurs
 * twice. find() hands out a pointer into the registry's hash, which must not be kept across a
 * put() or clear().
 */
#include "core/data/value_lists.h"

static bool sameValue(const QVariant &a, const QVariant &b)
{
    // A null matches only an item whose value is null too, not one with an empty text.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.typeId() == b.typeId()) return a == b;
    return a.toString() == b.toString();
}

QString ValueList::captionOf(const QVariant &value) const
{
    const int i = indexOf(value);
    return i < 0 ? QString() : m_items[i].caption;
}

int ValueList::indexOf(const QVariant &value) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (sameValue(m_items[i].value, value)) return i;
    return -1;
}

QVariant ValueList::valueOfCaption(const QString &caption) const
{
    for (const auto &it : m_items)
        if (it.caption == caption) return it.value;
    return {};
}

ValueLists &ValueLists::instance()
{
    static ValueLists v;
    return v;
}

void ValueLists::put(const QString &name, QVector<ValueListItem> items)
{
    for (auto &it : items)
        if (it.shortCaption.isEmpty()) it.shortCaption = it.value.toString();
    m_lists.insert(name.toUpper(), ValueList(name, std::move(items)));
}

QVector<ValueListItem> ValueLists::pairs(std::initializer_list<std::pair<QVariant, QString>> list)
{
    QVector<ValueListItem> v;
    v.reserve(int(list.size()));
    for (const auto &p : list) v.push_back({p.first, p.second, p.first.toString(), -1});
    return v;
}

const ValueList *ValueLists::find(const QString &name) const
{
    auto it = m_lists.constFind(name.toUpper());
    return it == m_lists.cend() ? nullptr : &it.value();
}

QStringList ValueLists::names() const
{
    // A hash has no fixed order, so the names come in none either.
    QStringList l;
    for (const auto &v : m_lists) l << v.name();
    return l;
}

void ValueLists::clear() { m_lists.clear(); }
