#include "core/masterdata/db_binding.h"

#include "core/data/value_lists.h"
#include "core/db/dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

DbBinder::DbBinder(Dataset *dataset, QObject *parent) : QObject(parent), m_ds(dataset)
{
    connect(m_ds, &Dataset::currentRowChanged, this, &DbBinder::refresh);
    connect(m_ds, &Dataset::resetDone, this, &DbBinder::refresh);
    connect(m_ds, &Dataset::stateChanged, this, [this] { refresh(); applyEnabled(); });
    connect(m_ds, &Dataset::fieldValueChanged, this, [this] { if (!m_loading) refresh(); });
}

void DbBinder::add(QWidget *w, const QString &field, std::function<void()> load)
{
    m_bindings.push_back({w, field, std::move(load)});
    m_loading = true;
    m_bindings.back().load();
    m_loading = false;
    applyEnabled();
}

void DbBinder::write(const QString &field, const QVariant &value)
{
    if (m_loading || !m_ds->isActive())
        return;
    if (!m_ds->isEditing())
        m_ds->edit();
    m_loading = true;
    m_ds->field(field).setValue(value);
    m_loading = false;
    if (onFieldEdited)
        onFieldEdited(field);
}

void DbBinder::refresh()
{
    if (m_loading)
        return;
    m_loading = true;
    for (auto &b : m_bindings)
        if (b.widget)
            b.load();
    m_loading = false;
}

void DbBinder::setEditable(bool editable)
{
    m_editable = editable;
    applyEnabled();
}

void DbBinder::applyEnabled()
{
    const bool on = m_editable && !m_ds->isReadOnly();
    for (auto &b : m_bindings) {
        if (!b.widget)
            continue;
        const Field *f = m_ds->findField(b.field);
        const bool ro = !on || (f && f->isReadOnly());
        if (auto *le = qobject_cast<QLineEdit *>(b.widget.data()))
            le->setReadOnly(ro);
        else if (auto *sb = qobject_cast<QAbstractSpinBox *>(b.widget.data()))
            sb->setReadOnly(ro);
        else
            b.widget->setEnabled(!ro);
    }
}

static QVariant currentValue(Dataset *ds, const QString &field)
{
    const Field *f = ds->findField(field);
    return f && ds->isActive() ? f->value() : QVariant();
}

QLineEdit *DbBinder::bindText(QLineEdit *edit, const QString &field)
{
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &t) { write(field, t); });
    add(edit, field, [this, edit, field] {
        const Field *f = m_ds->findField(field);
        // The column's length limits the editor unless the form gave it a limit of its own.
        if (f && f->maxLength() > 0 && edit->maxLength() == 32767 /* Qt's default */) edit->setMaxLength(f->maxLength());
        edit->setText(f && m_ds->isActive() ? f->asString() : QString());
    });
    return edit;
}

QSpinBox *DbBinder::bindInt(QSpinBox *spin, const QString &field)
{
    connect(spin, &QSpinBox::valueChanged, this, [this, field](int v) { write(field, v); });
    add(spin, field, [this, spin, field] { spin->setValue(currentValue(m_ds, field).toInt()); });
    return spin;
}

QDoubleSpinBox *DbBinder::bindFloat(QDoubleSpinBox *spin, const QString &field)
{
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this, field](double v) { write(field, v); });
    add(spin, field, [this, spin, field] { spin->setValue(currentValue(m_ds, field).toDouble()); });
    return spin;
}

QCheckBox *DbBinder::bindCheck(QCheckBox *box, const QString &field, const QVariant &on, const QVariant &off)
{
    connect(box, &QCheckBox::clicked, this, [this, field, on, off](bool c) { write(field, c ? on : off); });
    add(box, field, [this, box, field, on] {
        const QVariant v = currentValue(m_ds, field);
        box->setChecked(!v.isNull() && v.toString() == on.toString());
    });
    return box;
}

QComboBox *DbBinder::bindCombo(QComboBox *combo, const QString &field)
{
    connect(combo, &QComboBox::activated, this, [this, combo, field](int i) { write(field, combo->itemData(i)); });
    add(combo, field, [this, combo, field] {
        const QVariant v = currentValue(m_ds, field);
        int idx = -1;
        for (int i = 0; i < combo->count() && !v.isNull(); ++i)
            if (combo->itemData(i).toString() == v.toString())
                idx = i;
        combo->setCurrentIndex(idx);
    });
    return combo;
}

QComboBox *DbBinder::bindValueList(QComboBox *combo, const QString &field, const QString &valueList)
{
    combo->clear();
    if (const ValueList *l = ValueLists::instance().find(valueList))
        for (const auto &item : l->items())
            combo->addItem(item.caption, item.value);
    return bindCombo(combo, field);
}

QDateEdit *DbBinder::bindDate(QDateEdit *edit, const QString &field)
{
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setMinimumDate(QDate(1900, 1, 1));
    connect(edit, &QDateEdit::dateChanged, this, [this, edit, field](const QDate &d) {
        write(field, d == edit->minimumDate() ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(d));
    });
    add(edit, field, [this, edit, field] {
        const QVariant v = currentValue(m_ds, field);
        edit->setDate(v.isNull() ? edit->minimumDate() : v.toDate());
    });
    return edit;
}
