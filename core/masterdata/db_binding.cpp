/*
 * Ties editors to dataset fields through FieldLink objects. For spin boxes, check boxes and combos
 * the link's read function puts the field's value into the editor, and the editor's signal passes
 * an edit through written() to the field and then to onFieldEdited; text and date editors bring a
 * link of their own. The binder keeps the links so that refresh and setEditable can reach them
 * later.
 */
#include "core/masterdata/db_binding.h"

#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/ui/data_editors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <memory>

DbBinder::DbBinder(Dataset *dataset, QObject *parent) : QObject(parent), m_ds(dataset) {}

FieldLink *DbBinder::add(FieldLink *link, const QString &field)
{
    m_links << link;
    // A link added after setEditable takes the current mode at once.
    link->setReadOnly(!m_editable);
    link->bind(m_ds, field);
    return link;
}

FieldLink *DbBinder::linkOwn(QWidget *w, const QString &field, std::function<void(FieldLink &)> read)
{
    // The link lives with its editor; `self` is set before the link first reads.
    auto self = std::make_shared<FieldLink *>(nullptr);
    auto *link = new FieldLink(
        w, [self, read = std::move(read)] { if (*self) read(**self); },
        [w](bool ro) {
            // Spin boxes have a read-only mode; check boxes and combos do not, so they are
            // disabled instead.
            if (auto *sb = qobject_cast<QAbstractSpinBox *>(w)) sb->setReadOnly(ro);
            else w->setEnabled(!ro);
        });
    *self = link;
    return add(link, field);
}

void DbBinder::written(FieldLink *link, const QVariant &value)
{
    // Showing a record sets the spin box, which fires valueChanged; without this check merely
    // displaying a value would write it back.
    if (link->isReading()) return;
    link->write(value);
    if (onFieldEdited) onFieldEdited(link->fieldName());
}

DBEdit *DbBinder::bindText(DBEdit *edit, const QString &field)
{
    add(&edit->link(), field);
    return edit;
}

DBDateEdit *DbBinder::bindDate(DBDateEdit *edit, const QString &field)
{
    add(&edit->link(), field);
    return edit;
}

QSpinBox *DbBinder::bindInt(QSpinBox *spin, const QString &field)
{
    FieldLink *l = linkOwn(spin, field, [spin](FieldLink &l) { spin->setValue(l.field() ? l.field()->asInteger() : 0); });
    connect(spin, &QSpinBox::valueChanged, l, [this, l](int v) { written(l, v); });
    return spin;
}

QDoubleSpinBox *DbBinder::bindFloat(QDoubleSpinBox *spin, const QString &field)
{
    FieldLink *l = linkOwn(spin, field, [spin](FieldLink &l) { spin->setValue(l.field() ? l.field()->asFloat() : 0.0); });
    connect(spin, &QDoubleSpinBox::valueChanged, l, [this, l](double v) { written(l, v); });
    return spin;
}

QCheckBox *DbBinder::bindCheck(QCheckBox *box, const QString &field, const QVariant &on, const QVariant &off)
{
    FieldLink *l = linkOwn(box, field, [box, on](FieldLink &l) {
        const QVariant v = l.field() ? l.field()->value() : QVariant();
        // Compared as text, so a number 1 matches a text "1"; a null value shows as unchecked.
        box->setChecked(!v.isNull() && v.toString() == on.toString());
    });
    // clicked does not fire for the setChecked call above, so a read never comes back as an edit.
    connect(box, &QCheckBox::clicked, l, [this, l, on, off](bool c) { written(l, c ? on : off); });
    return box;
}

QComboBox *DbBinder::bindCombo(QComboBox *combo, const QString &field)
{
    FieldLink *l = linkOwn(combo, field, [combo](FieldLink &l) {
        const QVariant v = l.field() ? l.field()->value() : QVariant();
        int idx = -1;
        // The first item whose value matches as text wins; null or an unknown value gives -1,
        // which shows no selection.
        for (int i = 0; i < combo->count() && !v.isNull() && idx < 0; ++i)
            if (combo->itemData(i).toString() == v.toString()) idx = i;
        combo->setCurrentIndex(idx);
    });
    // activated, unlike currentIndexChanged, does not fire when the read function sets the index.
    connect(combo, &QComboBox::activated, l, [this, l, combo](int i) { written(l, combo->itemData(i)); });
    return combo;
}

QComboBox *DbBinder::bindValueList(QComboBox *combo, const QString &field, const QString &valueList)
{
    // The items have to be in place before bindCombo, or the field's value would find no match; an
    // unknown list leaves the combo empty.
    combo->clear();
    if (const ValueList *l = ValueLists::instance().find(valueList))
        for (const auto &item : l->items()) combo->addItem(item.caption, item.value);
    return bindCombo(combo, field);
}

void DbBinder::refresh()
{
    for (FieldLink *l : std::as_const(m_links))
        if (l) l->refresh();
}

void DbBinder::setEditable(bool editable)
{
    m_editable = editable;
    for (FieldLink *l : std::as_const(m_links))
        if (l) l->setReadOnly(!editable);
}
