#include "core/ui/data_editors.h"

#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/ui/ui_service.h"

#include <QKeyEvent>

namespace {
// Values compare as text when their types differ (1 and "1" are the same item).
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.typeId() == b.typeId()) return a == b;
    return a.toString() == b.toString();
}

QString editText(const Field &f)
{
    const QVariant v = f.value();
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15).replace(u'.', u',');
    return f.asString();
}
} // namespace

// ---------------------------------------------------------------- FieldLink

FieldLink::FieldLink(QWidget *editor, std::function<void()> read, std::function<void(bool)> setReadOnly)
    : QObject(editor), m_editor(editor), m_read(std::move(read)), m_setReadOnly(std::move(setReadOnly))
{
}

void FieldLink::bind(Dataset *ds, const QString &fieldName)
{
    for (const auto &c : m_conns) disconnect(c);
    m_conns.clear();
    m_ds = ds;
    m_fieldName = fieldName;
    if (ds) {
        auto again = [this] { refresh(); };
        m_conns << connect(ds, &Dataset::currentRowChanged, this, again);
        m_conns << connect(ds, &Dataset::resetDone, this, again);
        m_conns << connect(ds, &Dataset::stateChanged, this, again);
        m_conns << connect(ds, &Dataset::fieldsChanged, this, again);
        m_conns << connect(ds, &Dataset::rowChanged, this, [this](int row) {
            if (m_ds && (row < 0 || row == m_ds->recNo())) refresh();
        });
        m_conns << connect(ds, &Dataset::aboutToPost, this, [this] {
            if (flush) flush();
        });
    }
    refresh();
}

Field *FieldLink::field() const { return m_ds ? m_ds->findField(m_fieldName) : nullptr; }

void FieldLink::setReadOnly(bool readOnly)
{
    m_ownReadOnly = readOnly;
    refresh();
}

bool FieldLink::isWritable() const
{
    const Field *f = field();
    return f && !m_ownReadOnly && m_ds->isActive() && !m_ds->isReadOnly() && !f->isReadOnly()
           && f->kind() == FieldKind::Data;
}

bool FieldLink::beginEdit()
{
    if (!isWritable()) return false;
    if (m_ds->isEditing()) return true;
    // The editor keeps what the user is typing while the dataset goes into edit.
    const bool was = m_writing;
    m_writing = true;
    try {
        m_ds->edit();
    } catch (const SilentAbort &) {
        // A refused edit whose event has spoken already: the editor shows the field again.
        m_writing = was;
        refresh();
        return false;
    } catch (const DbError &e) {
        m_writing = was;
        ShowError(e.message());
        refresh();
        return false;
    }
    m_writing = was;
    return true;
}

void FieldLink::write(const QVariant &value)
{
    if (m_writing) return;
    if (!beginEdit()) {
        refresh();
        return;
    }
    m_writing = true;
    try {
        field()->setValue(value);
    } catch (const DbError &e) {
        m_writing = false;
        ShowError(e.message());
        refresh();
        return;
    }
    m_writing = false;
}

void FieldLink::refresh()
{
    if (m_writing) return;
    m_reading = true;
    const QSignalBlocker block(m_editor);
    m_read();
    m_setReadOnly(!isWritable());
    m_reading = false;
}

// ---------------------------------------------------------------- editors

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent),
      m_link(this, [this] {
          if (m_pending && m_link.dataset() && m_link.dataset()->isEditing()) return;   // keep what is typed
          m_pending = false;
          const Field *f = m_link.field();
          // The column's length limits the editor unless the form gave it a limit of its own.
          if (f && f->maxLength() > 0 && (maxLength() == 32767 /* Qt's default */ || m_fieldLimit))
              setMaxLength(f->maxLength()), m_fieldLimit = true;
          setText(f ? editText(*f) : QString());
      }, [this](bool ro) { setReadOnly(ro); })
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_link.beginEdit()) m_pending = true;
    });
    connect(this, &QLineEdit::returnPressed, this, &DBEdit::writePending);
    m_link.flush = [this] { writePending(); };
}

void DBEdit::writePending()
{
    if (!m_pending) return;
    m_pending = false;
    m_link.write(text());
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    writePending();
    QLineEdit::focusOutEvent(e);
}

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent),
      m_link(this, [this] {
          if (m_pending && m_link.dataset() && m_link.dataset()->isEditing()) return;   // keep what is typed
          m_pending = false;
          const Field *f = m_link.field();
          setPlainText(f ? f->asString() : QString());
      }, [this](bool ro) { setReadOnly(ro); })
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_link.isReading() && m_link.beginEdit()) m_pending = true;
    });
    m_link.flush = [this] { writePending(); };
}

void DBMemo::writePending()
{
    if (!m_pending) return;
    m_pending = false;
    m_link.write(toPlainText());
}

void DBMemo::focusOutEvent(QFocusEvent *e)
{
    writePending();
    QPlainTextEdit::focusOutEvent(e);
}

DBDateEdit::DBDateEdit(QWidget *parent)
    : QDateEdit(parent),
      m_link(this, [this] {
          const Field *f = m_link.field();
          const QDate d = f ? f->asDate() : QDate();
          setDate(d.isValid() ? d : minimumDate());
      }, [this](bool ro) { setReadOnly(ro); })
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setMinimumDate(QDate(1899, 12, 30));
    setSpecialValueText(QStringLiteral(" "));
    setDate(minimumDate());
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_link.isReading()) m_link.write(d == minimumDate() ? QVariant() : QVariant(d));
    });
}

void DBDateEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Delete && !isReadOnly()) {
        clearDate();
        return;
    }
    QDateEdit::keyPressEvent(e);
}

DBCheckBox::DBCheckBox(QWidget *parent)
    : QCheckBox(parent),
      m_link(this, [this] {
          const Field *f = m_link.field();
          setChecked(f && sameValue(f->value(), m_on));
      }, [this](bool ro) { setEnabled(!ro); })
{
    connect(this, &QCheckBox::clicked, this, [this](bool on) { m_link.write(on ? m_on : m_off); });
}

void DBCheckBox::setValues(const QVariant &checkedValue, const QVariant &uncheckedValue)
{
    m_on = checkedValue;
    m_off = uncheckedValue;
    m_link.refresh();
}

DBComboBox::DBComboBox(QWidget *parent)
    : QComboBox(parent),
      m_link(this, [this] {
          const Field *f = m_link.field();
          int at = -1;
          if (f)
              for (int i = 0; i < count(); ++i)
                  if (sameValue(itemData(i), f->value())) { at = i; break; }
          setCurrentIndex(at);
      }, [this](bool ro) { setEnabled(!ro); })
{
    connect(this, &QComboBox::activated, this, [this](int i) { m_link.write(itemData(i)); });
}

DBComboBox *BoundCombo(QWidget *parent, const char *name, Dataset *dataset, const char *field, const QString &list)
{
    auto *c = new DBComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setValueList(list);
    c->setDataBinding(dataset, QLatin1String(field));
    return c;
}

void DBComboBox::setValueList(const QString &name)
{
    m_list = name;
    {
        const QSignalBlocker block(this);
        clear();
        if (const ValueList *l = ValueLists::instance().find(name))
            for (const ValueListItem &it : l->items()) addItem(it.caption, it.value);
    }
    m_link.refresh();
}

void DBComboBox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Delete && isEnabled()) {
        m_link.write(QVariant());
        return;
    }
    QComboBox::keyPressEvent(e);
}

DBLookupCombo::DBLookupCombo(QWidget *parent)
    : QComboBox(parent),
      m_link(this, [this] {
          const Field *f = m_link.field();
          int at = -1;
          if (f)
              for (int i = 0; i < count(); ++i)
                  if (sameValue(itemData(i), f->value())) { at = i; break; }
          setCurrentIndex(at);
      }, [this](bool ro) { setEnabled(!ro); })
{
    connect(this, &QComboBox::activated, this, [this](int i) { m_link.write(itemData(i)); });
}

void DBLookupCombo::setListSource(Dataset *list, const QString &keyField, const QString &listFields)
{
    disconnect(m_listConn);
    m_list = list;
    m_key = keyField;
    m_fields = listFields;
    if (list) m_listConn = connect(list, &Dataset::resetDone, this, &DBLookupCombo::reloadItems);
    reloadItems();
}

void DBLookupCombo::reloadItems()
{
    {
        const QSignalBlocker block(this);
        clear();
        if (m_list && m_list->isActive()) {
            const Field *key = m_list->findField(m_key);
            QVector<int> shown;
            for (const QString &n : m_fields.split(u';', Qt::SkipEmptyParts))
                if (const Field *f = m_list->findField(n.trimmed())) shown << f->index();
            if (key) {
                for (int r = 0; r < m_list->recordCount(); ++r) {
                    QStringList parts;
                    for (int fi : shown) parts << FormatDisplayValue(m_list->rowValue(r, fi), m_list->fieldAt(fi).displayFormat());
                    addItem(parts.join(QStringLiteral(" - ")), m_list->rowValue(r, key->index()));
                }
            }
        }
    }
    m_link.refresh();
}

void DBLookupCombo::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Delete && isEnabled()) {
        m_link.write(QVariant());
        return;
    }
    QComboBox::keyPressEvent(e);
}

DBSpinEdit::DBSpinEdit(QWidget *parent)
    : QDoubleSpinBox(parent),
      m_link(this, [this] {
          const Field *f = m_link.field();
          const bool whole = !f || f->type() == QMetaType::Int || f->type() == QMetaType::LongLong;
          setDecimals(whole ? 0 : 2);
          setValue(f ? f->asFloat() : 0.0);
      }, [this](bool ro) { setReadOnly(ro); })
{
    setRange(-1e12, 1e12);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_link.isReading()) return;
        const Field *f = m_link.field();
        if (f && (f->type() == QMetaType::Int || f->type() == QMetaType::LongLong)) m_link.write(qRound64(v));
        else m_link.write(v);
    });
}
