#pragma once
// Named value lists (value -> caption pairs) that grids, editors and filters bind to by
// name. They are registered once, by the data module, and can be rebuilt when their source
// lookup is refreshed.

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

struct ValueListItem {
    QVariant value;
    QString caption;        // shown text
    QString shortCaption;   // the value as text when not given (what a check combo lists)
    int imageIndex = -1;
    int tag = 0;            // check combos: the running number of the item
};

class ValueList {
public:
    ValueList() = default;
    ValueList(QString name, QVector<ValueListItem> items) : m_name(std::move(name)), m_items(std::move(items)) {}
    const QString &name() const { return m_name; }
    const QVector<ValueListItem> &items() const { return m_items; }
    void setItems(QVector<ValueListItem> items) { m_items = std::move(items); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // The caption of a value; values compare as text when their types differ, so
    // 1 and "1" find the same item. An unknown value gives an empty text.
    QString captionOf(const QVariant &value) const;
    int indexOf(const QVariant &value) const;
    QVariant valueOfCaption(const QString &caption) const;

private:
    QString m_name;
    QVector<ValueListItem> m_items;
};

class ValueLists {
public:
    static ValueLists &instance();
    // Registers or replaces a list.
    void put(const QString &name, QVector<ValueListItem> items);
    // Builds items from value/caption pairs, for the fixed lists.
    static QVector<ValueListItem> pairs(std::initializer_list<std::pair<QVariant, QString>> list);
    const ValueList *find(const QString &name) const;   // case-insensitive; nullptr when absent
    QStringList names() const;
    void clear();

private:
    QHash<QString, ValueList> m_lists;   // key: upper-case name
};
