/*
 * Lets the user tick several rows of a drop-down and turns the ticks into SQL IN conditions. The
 * ticks live in the item model alone: a click in the open list reaches eventFilter, setChecked
 * changes the item, and the model's itemChanged repaints the box and emits checkedChanged. The
 * combo's current index plays no part; painting and the SQL helpers work from the ticked rows. The
 * helpers build on the short captions, not on the values.
 */
#include "core/ui/check_combo.h"

#include "core/data/value_lists.h"
#include "core/db/query_helpers.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

namespace {
constexpr int ValueRole = Qt::UserRole + 1;
constexpr int ShortRole = Qt::UserRole + 2;
}

CheckCombo::CheckCombo(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    // Installed after view() has built the popup, so this filter runs before the popup's own one,
    // which would close the list on a click.
    view()->viewport()->installEventFilter(this);
    connect(m_model, &QStandardItemModel::itemChanged, this, [this] {
        update();
        Q_EMIT checkedChanged();
    });
}

void CheckCombo::addCheckItem(const QVariant &value, const QString &caption, const QString &shortCaption)
{
    auto *it = new QStandardItem(caption);
    it->setData(value, ValueRole);
    // A value 3 without a short caption is stored as "3", and that text ends up in the SQL.
    it->setData(shortCaption.isEmpty() ? value.toString() : shortCaption, ShortRole);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    it->setData(Qt::Unchecked, Qt::CheckStateRole);
    const QSignalBlocker block(m_model);
    m_model->appendRow(it);
}

void CheckCombo::clearItems()
{
    m_model->clear();
    // Clearing resets the model without itemChanged, so the repaint is asked for here and
    // checkedChanged is not emitted.
    update();
}

void CheckCombo::setValueList(const QString &name)
{
    // Taken before the model is cleared, as the ticks go with the items. A ticked value absent
    // from the new list is dropped.
    const QVariantList ticked = checkedValues();
    m_valueList = name;
    m_model->clear();
    if (const ValueList *l = ValueLists::instance().find(name))
        for (const ValueListItem &item : l->items()) addCheckItem(item.value, item.caption, item.shortCaption);
    setCheckedValues(ticked);
}

int CheckCombo::itemCount() const { return m_model->rowCount(); }
QVariant CheckCombo::itemValue(int i) const { return m_model->item(i) ? m_model->item(i)->data(ValueRole) : QVariant(); }
QString CheckCombo::itemCaption(int i) const { return m_model->item(i) ? m_model->item(i)->text() : QString(); }
QString CheckCombo::itemShortCaption(int i) const
{
    return m_model->item(i) ? m_model->item(i)->data(ShortRole).toString() : QString();
}
bool CheckCombo::isChecked(int i) const
{
    return m_model->item(i) && m_model->item(i)->checkState() == Qt::Checked;
}
void CheckCombo::setChecked(int i, bool checked)
{
    // An index out of range is ignored. Setting the state an item already has emits nothing.
    if (QStandardItem *it = m_model->item(i)) it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
void CheckCombo::setAllChecked(bool checked)
{
    for (int i = 0; i < itemCount(); ++i) setChecked(i, checked);
}

QVariantList CheckCombo::checkedValues() const
{
    QVariantList l;
    for (int i = 0; i < itemCount(); ++i)
        if (isChecked(i)) l << itemValue(i);
    return l;
}

QStringList CheckCombo::checkedShortCaptions() const
{
    QStringList l;
    for (int i = 0; i < itemCount(); ++i)
        if (isChecked(i)) l << itemShortCaption(i);
    return l;
}

void CheckCombo::setCheckedValues(const QVariantList &values)
{
    for (int i = 0; i < itemCount(); ++i) {
        bool on = false;
        // Compared as text, so 1 ticks an item holding "1". Items not matched are unticked, and
        // checkedChanged comes once per item that changes, not once per call.
        for (const QVariant &v : values)
            if (v.toString() == itemValue(i).toString()) on = true;
        setChecked(i, on);
    }
}

QString CheckCombo::summaryText() const
{
    QStringList l;
    for (int i = 0; i < itemCount(); ++i)
        if (isChecked(i)) l << itemCaption(i);
    return l.join(u';');
}

void CheckCombo::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The style would draw the current item's text; the ticked captions take its place.
    opt.currentText = summaryText();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

// A click on an item ticks it and keeps the list open.
bool CheckCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex idx = view()->indexAt(me->position().toPoint());
        if (idx.isValid()) setChecked(idx.row(), !isChecked(idx.row()));
        // Swallowed even when no item was hit, so the popup never sees the release and stays open.
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

// Each item as ListToSqlIn writes one: numbers as they are when unquoted, texts quoted.
QString CheckComboToInList(const CheckCombo &combo, const QString &column, bool andPrefix, bool quotedItems)
{
    QStringList items;
    for (const QString &s : combo.checkedShortCaptions()) items << ListToSqlIn({s}, !quotedItems);
    // Nothing ticked means no condition, so the column does not narrow the query.
    if (items.isEmpty()) return {};
    return (andPrefix ? QStringLiteral(" AND") : QString()) + u' ' + column + QStringLiteral(" IN (")
           + items.join(QStringLiteral(", ")) + u')';
}

QString CheckComboToInListOrAll(const CheckCombo &combo, const QString &column, bool quotedItems, bool all)
{
    QStringList picked = combo.checkedShortCaptions();
    // Listing the items still limits the column to them, unlike leaving the condition out.
    if (picked.isEmpty() && all)
        for (int i = 0; i < combo.itemCount(); ++i) picked << combo.itemShortCaption(i);
    if (picked.isEmpty()) return {};
    QStringList items;
    for (const QString &s : picked) items << ListToSqlIn({s}, !quotedItems);
    return u' ' + column + QStringLiteral(" in (") + items.join(u',') + u')';
}
