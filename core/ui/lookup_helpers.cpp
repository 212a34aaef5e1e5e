/*
 * Narrows lookup datasets, presets organisation editors and fills combos or registered value lists
 * from queries. The fillers run in one path: the SQL forms build a temporary dataset and pass it
 * to the query form chosen by the target's type, which collects its rows through readItems before
 * touching the target. The filter functions build predicates and hand them to the list dataset as
 * one filter, so an earlier filter does not add up with a new one. The organisation presets read
 * the shared CurrentUser and treat types 1 and 2 as bound.
 */
#include "core/ui/lookup_helpers.h"

#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/check_combo.h"
#include "core/ui/data_editors.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>

namespace {

// A QStringList counts as a list too, while a plain string such as "12" stays a single value.
bool isArray(const QVariant &v)
{
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
}
QVariantList asList(const QVariant &v) { return v.toList(); }

bool userBound() { return CurrentUser.org_tip == 1 || CurrentUser.org_tip == 2; }

// Reads the rows of a query into items; with swallowErrors an error while reading the rows
// ends the reading with the items read so far.
struct Item {
    QVariant value;
    QString caption;
    QVariant tag;
};

// Works by column index and leaves a query that was already open on its end, not on the row it had
// before. Without a caption field a one-column query gives empty captions, since column 1 does not
// exist.
QVector<Item> readItems(Dataset &query, const QString &valueField, const QString &tagField,
                        const QString &captionField, bool swallowErrors)
{
    QVector<Item> items;
    const bool opened = !query.isActive();
    // Opening stands outside the try block, so an exception from it reaches the caller even when
    // swallowErrors is set.
    if (opened) query.open();
    if (query.fieldCount() == 0) {
        if (opened) query.close();
        return items;
    }
    try {
        const int valueIdx = valueField.isEmpty() ? 0 : query.field(valueField).index();
        const int captionIdx = captionField.isEmpty() ? 1 : query.field(captionField).index();
        // The field object follows the dataset's current row, so one pointer taken before the loop
        // gives each row's tag.
        const Field *tag = tagField.isEmpty() ? nullptr : &query.field(tagField);
        for (query.first(); !query.eof(); query.next()) {
            Item it;
            it.value = query.fieldAt(valueIdx).value();
            it.caption = captionIdx < query.fieldCount() ? query.fieldAt(captionIdx).asString() : QString();
            if (tag) it.tag = tag->asInteger();
            items << it;
        }
    } catch (...) {
        // Only a query opened here is closed, on failure as on success; the caller's own open
        // query stays open.
        if (opened && query.isActive()) query.close();
        if (!swallowErrors) throw;
        return items;
    }
    if (opened) query.close();
    return items;
}

// The compiler picks the FillComboFromQuery overload from Target. Values pair with parameter names
// by position, and surplus ones on either side are ignored: three names with two values leave the
// third unset.
template <typename Target>
void fillFromSql(const Target &target, const QString &sql, const QVariantList &values, const QString &captionField,
                 const QString &valueField)
{
    Dataset query;
    query.setSql(sql);
    const QStringList names = query.paramNames();
    for (int i = 0; i < names.size() && i < values.size(); ++i) query.setParam(names.at(i), values.at(i));
    FillComboFromQuery(target, query, valueField, QString(), captionField);
}

} // namespace

void FilterLookupByField(Dataset &list, const QString &field, const QVariant &value)
{
    list.clearFilter();
    list.setFilter(isArray(value) ? Dataset::fieldIn(field, asList(value)) : Dataset::fieldEquals(field, value));
}

void FilterLookupMulti(Dataset &list, const QStringList &fields, const QVariantList &values, bool orFlag,
                       const QVariant &listValues, const QString &listField)
{
    list.clearFilter();
    QList<Dataset::Predicate> all;
    // Pairs stop at the shorter of the two lists, so a field without a value adds no condition.
    for (int i = 0; i < fields.size() && i < values.size(); ++i) all << Dataset::fieldEquals(fields.at(i), values.at(i));
    if (!listField.isEmpty() && listValues.isValid()) {
        if (!isArray(listValues)) {
            all << Dataset::fieldEquals(listField, listValues);
        } else {
            const QVariantList elems = asList(listValues);
            // An empty list adds no condition. With orFlag, the elements 3 and 5 become (listField
            // = 3 or listField = 5), which is then joined by "and" to the field conditions.
            if (elems.size() == 1) {
                all << Dataset::fieldEquals(listField, elems.first());
            } else if (elems.size() >= 2) {
                QList<Dataset::Predicate> sub;
                for (const QVariant &e : elems) sub << Dataset::fieldEquals(listField, e);
                all << (orFlag ? Dataset::anyOf(sub) : Dataset::allOf(sub));
            }
        }
    }
    list.setFilter(Dataset::allOf(all));
}

void FilterLookupByOrg(Dataset &list, const QString &org, const QString &region)
{
    Dataset::Predicate byOrg;
    if (org == QLatin1String("1") || org == QLatin1String("OM")) byOrg = Dataset::fieldEquals(QStringLiteral("ORG_OM"), 1);
    else if (org == QLatin1String("2") || org == QLatin1String("OB")) byOrg = Dataset::fieldEquals(QStringLiteral("ORG_OB"), 2);
    else return;
    list.clearFilter();
    if (region.isEmpty()) list.setFilter(byOrg);
    else list.setFilter(Dataset::allOf({byOrg, Dataset::fieldEquals(QStringLiteral("BOLGE"), region)}));
}

namespace {
// Event filter that calls the refill before the box itself handles the press or key.
class BeforeDropDown : public QObject {
public:
    BeforeDropDown(QObject *parent, std::function<void()> refill) : QObject(parent), m_refill(std::move(refill)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) m_refill();
        // False lets the event go on to the box; true would swallow it and the list would not drop
        // down.
        return false;
    }

private:
    std::function<void()> m_refill;
};
}   // namespace

void OnBeforeDropDown(QWidget *box, std::function<void()> refill)
{
    // The box owns the filter object, so both go together. A second call adds another filter, and
    // both refills then run.
    box->installEventFilter(new BeforeDropDown(box, std::move(refill)));
}

void FilterLookupByOrgType(Dataset &list, const QString &value)
{
    if (value.isEmpty() || value == QLatin1String("3")) return;
    list.clearFilter();
    list.setFilter(Dataset::fieldEquals(QStringLiteral("ORG_TIP"), value));
}

void ApplyUserOrgType(QComboBox *combo)
{
    if (!combo || !userBound()) return;
    // The type is looked up as an int. When no item holds it the selection stays as it was, yet
    // the combo is still disabled.
    const int idx = combo->findData(int(CurrentUser.org_tip));
    if (idx >= 0) combo->setCurrentIndex(idx);
    combo->setEnabled(false);
}

void ApplyUserOrgType(QButtonGroup *group)
{
    if (!group || !userBound()) return;
    if (QAbstractButton *b = group->button(CurrentUser.org_tip)) b->setChecked(true);
    for (QAbstractButton *b : group->buttons()) b->setEnabled(false);
}

// The field decides here, not the combo: a value is written only into an inserting row that has
// none, so browsing or editing an existing row changes no data.
void ApplyUserOrgType(QComboBox *combo, Dataset &dataset, const QString &field)
{
    if (!combo) return;
    Field *f = dataset.findField(field);
    const bool hasValue = f && !f->isNull() && !f->asString().isEmpty();
    if (userBound()) {
        if (f && dataset.state() == Dataset::Insert && !hasValue) f->setValue(int(CurrentUser.org_tip));
        const int idx = combo->findData(int(CurrentUser.org_tip));
        // The item is selected only if the field really holds the user's type. For a user of type
        // 1 on a row holding 2, the combo is not moved to 1.
        if (idx >= 0 && f && !f->isNull() && f->asInteger() == CurrentUser.org_tip) combo->setCurrentIndex(idx);
        combo->setEnabled(false);
    } else if (hasValue) {
        combo->setEnabled(false);
    }
}

void ApplyUserOrgType(DBComboBox *combo)
{
    if (!combo) return;
    if (Dataset *ds = combo->link().dataset()) ApplyUserOrgType(combo, *ds, combo->link().fieldName());
    else ApplyUserOrgType(static_cast<QComboBox *>(combo));
}

void FillComboFromQuery(CheckCombo *target, Dataset &query, const QString &valueField, const QString &tagField,
                        const QString &captionField)
{
    if (!target) return;
    // Reading comes before clearing, so an exception while reading leaves the old items in place.
    const QVector<Item> items = readItems(query, valueField, tagField, captionField, false);
    target->clearItems();
    for (const Item &it : items) target->addCheckItem(it.value, it.caption, it.value.toString());
}

void FillComboFromSql(CheckCombo *target, const QString &sql, const QVariantList &values, const QString &captionField,
                      const QString &valueField)
{
    fillFromSql(target, sql, values, captionField, valueField);
}

void FillComboFromQuery(const ImageComboItems &target, Dataset &query, const QString &valueField,
                        const QString &tagField, const QString &captionField)
{
    QVector<ValueListItem> items;
    // After a reading error the list is still replaced, by the rows read up to then, possibly
    // none.
    for (const Item &it : readItems(query, valueField, tagField, captionField, true)) {
        ValueListItem v;
        v.value = it.value;
        v.caption = it.caption;
        items << v;
    }
    ValueLists::instance().put(target.valueList, items);
}

void FillComboFromQuery(const CheckComboItems &target, Dataset &query, const QString &valueField,
                        const QString &tagField, const QString &captionField)
{
    QVector<ValueListItem> items;
    for (const Item &it : readItems(query, valueField, tagField, captionField, false)) {
        ValueListItem v;
        v.value = it.value;
        v.shortCaption = it.value.toString();
        v.caption = it.caption;
        items << v;
    }
    ValueLists::instance().put(target.valueList, items);
}

void FillComboFromQuery(QComboBox *target, Dataset &query, const QString &valueField, const QString &tagField,
                        const QString &captionField)
{
    if (!target) return;
    const QVector<Item> items = readItems(query, valueField, tagField, captionField, false);
    target->clear();
    for (const Item &it : items) {
        target->addItem(it.caption, it.value);
        // The item just added is the last one, at count() - 1. Without a tag field the role stays
        // unset.
        if (it.tag.isValid()) target->setItemData(target->count() - 1, it.tag, ComboTagRole);
    }
}

void FillComboFromSql(const ImageComboItems &target, const QString &sql, const QVariantList &values,
                      const QString &captionField, const QString &valueField)
{
    fillFromSql(target, sql, values, captionField, valueField);
}

void FillComboFromSql(const CheckComboItems &target, const QString &sql, const QVariantList &values,
                      const QString &captionField, const QString &valueField)
{
    fillFromSql(target, sql, values, captionField, valueField);
}

void FillComboFromSql(QComboBox *target, const QString &sql, const QVariantList &values, const QString &captionField,
                      const QString &valueField)
{
    fillFromSql(target, sql, values, captionField, valueField);
}

void CopyImageComboItems(QComboBox *combo, const QString &valueList, bool emptyFirst)
{
    if (!combo) return;
    combo->clear();
    if (emptyFirst) combo->addItem(QString(), QVariant());
    // An unknown list name leaves the combo empty, or with just the blank item.
    if (const ValueList *list = ValueLists::instance().find(valueList))
        for (const ValueListItem &it : list->items()) combo->addItem(it.caption, it.value);
}

void RemoveComboItemByValue(QComboBox *combo, const QVariant &value)
{
    if (!combo) return;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant v = combo->itemData(i);
        // The text comparison lets a number 1 match a stored "1". Both sides must be valid for it,
        // so an empty string does not remove the blank item, whose data is an invalid variant.
        if (v == value || (v.isValid() && value.isValid() && v.toString() == value.toString())) {
            combo->removeItem(i);
            // Stops at the first match; later duplicates stay.
            return;
        }
    }
}
