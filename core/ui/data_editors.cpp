#include "core/ui/data_editors.h"

#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>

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

// What a box shows while the user is not typing in it: the value in the field's display
// format ("2.133,50"), or the text it is edited as when the field has no format.
QString shownText(const Field &f)
{
    const QVariant v = f.value();
    if (v.isNull() || f.displayFormat().isEmpty() || v.typeId() == QMetaType::QString) return editText(f);
    return FormatDisplayValue(v, f.displayFormat());
}
// The layout that places w itself: the parent's layout or one nested in it.
QLayout *layoutHolding(QLayout *lay, QWidget *w)
{
    if (!lay) return nullptr;
    if (lay->indexOf(w) >= 0) return lay;
    for (int i = 0; i < lay->count(); ++i)
        if (QLayout *inner = layoutHolding(lay->itemAt(i)->layout(), w)) return inner;
    return nullptr;
}

// The caption the user sees beside an editor: its form row's label, or the label left of
// it in a grid layout or a row. Empty when there is none.
QString captionBeside(QWidget *editor)
{
    for (QWidget *w = editor; w && w->parentWidget(); w = w->parentWidget()) {
        QLayout *lay = layoutHolding(w->parentWidget()->layout(), w);
        if (auto *form = qobject_cast<QFormLayout *>(lay)) {
            if (auto *l = qobject_cast<QLabel *>(form->labelForField(w))) return l->text().remove(u'&').trimmed();
        } else if (auto *grid = qobject_cast<QGridLayout *>(lay)) {
            const int i = grid->indexOf(w);
            if (i >= 0) {
                int row = 0, col = 0, rs = 0, cs = 0;
                grid->getItemPosition(i, &row, &col, &rs, &cs);
                if (QLayoutItem *it = col > 0 ? grid->itemAtPosition(row, col - 1) : nullptr)
                    if (auto *l = qobject_cast<QLabel *>(it->widget())) return l->text().remove(u'&').trimmed();
            }
        } else if (auto *row = qobject_cast<QHBoxLayout *>(lay)) {
            // A row of label, editor, label, editor: the label just before it.
            const int i = row->indexOf(w);
            if (QLayoutItem *it = i > 0 ? row->itemAt(i - 1) : nullptr)
                if (auto *l = qobject_cast<QLabel *>(it->widget())) return l->text().remove(u'&').trimmed();
        }
        if (w->isWindow()) break;
        if (lay && lay->indexOf(w) >= 0) break;   // placed by a layout that names nothing
    }
    return {};
}

// A field without a caption of its own is named in a message by the caption beside its
// editor ("(Arıza KM)" rather than "(CL_ARIZAKM)").
QString namedByCaption(const QString &message, const Field &f, QWidget *editor)
{
    if (f.displayLabel() != f.name()) return message;
    const QString caption = captionBeside(editor);
    if (caption.isEmpty()) return message;
    QString m = message;
    return m.replace(u'(' + f.name() + u')', u'(' + caption + u')');
}
} // namespace

QHash<QString, QString> BoundFieldCaptions(QWidget *form)
{
    QHash<QString, QString> out;
    if (!form) return out;
    for (FieldLink *l : form->findChildren<FieldLink *>()) {
        auto *editor = qobject_cast<QWidget *>(l->parent());
        if (!editor || l->fieldName().isEmpty()) continue;
        QString caption = captionBeside(editor);
        if (auto *box = qobject_cast<QCheckBox *>(editor); box && caption.isEmpty()) caption = box->text().remove(u'&').trimmed();
        const QString key = l->fieldName().toUpper();
        if (!caption.isEmpty() && out.value(key).isEmpty()) out.insert(key, caption);
    }
    return out;
}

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
    // What the editor shows now is no change of its own flag to take over.
    if (const QVariant shown = m_editor->property("readOnly"); shown.isValid()) m_shownReadOnly = shown.toBool();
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
        ShowError(namedByCaption(e.message(), *field(), m_editor));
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
    // A read-only state set on the editor through its Qt class (QLineEdit::setReadOnly) since
    // the link last set it is the editor's own flag as well.
    if (const QVariant shown = m_editor->property("readOnly"); shown.isValid() && shown.toBool() != m_shownReadOnly)
        m_ownReadOnly = shown.toBool();
    m_shownReadOnly = !isWritable();
    m_setReadOnly(m_shownReadOnly);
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
          setText(!f ? QString() : hasFocus() && m_link.isWritable() ? editText(*f) : shownText(*f));
          // A box of a date (and time) is wide enough for the whole of it.
          if (f && (f->type() == QMetaType::QDateTime || f->type() == QMetaType::QDate)) {
              const QString longest = f->type() == QMetaType::QDate ? QStringLiteral("88.88.8888") : QStringLiteral("88.88.8888 88:88:88");
              const int need = fontMetrics().horizontalAdvance(std::max(longest, text(), [](const QString &a, const QString &b) {
                                   return a.size() < b.size();
                               })) + textMargins().left() + textMargins().right() + 14;
              if (minimumWidth() < need) setMinimumWidth(need);
          }
      }, [this](bool ro) { QLineEdit::setReadOnly(ro); })
{
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_link.beginEdit()) m_pending = true;
    });
    connect(this, &QLineEdit::returnPressed, this, &DBEdit::writePending);
    m_link.flush = [this] { writePending(); };
}

QVariant MaskedValue(const QString &text)
{
    // No digit or letter typed: the box held only its literals.
    if (!std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); })) return {};
    QString t = text;
    // The separators of sections left blank ("-" before an extension not typed) go.
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'-' || t.back() == u'.' || t.back() == u'/')) t.chop(1);
    return t;
}

void DBEdit::writePending()
{
    if (!m_pending) return;
    m_pending = false;
    m_link.write(inputMask().isEmpty() ? QVariant(text()) : MaskedValue(text()));
}

void DBEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (!m_pending) m_link.refresh();   // the value as it is typed, without the display format
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    writePending();
    QLineEdit::focusOutEvent(e);
    m_link.refresh();
}

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent),
      m_link(this, [this] {
          if (m_pending && m_link.dataset() && m_link.dataset()->isEditing()) return;   // keep what is typed
          m_pending = false;
          const Field *f = m_link.field();
          setPlainText(f ? f->asString() : QString());
      }, [this](bool ro) { QPlainTextEdit::setReadOnly(ro); })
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

OptionalDateEdit::OptionalDateEdit(QWidget *parent, const QString &blankText) : QDateEdit(parent), m_blank(blankText)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setMinimumDate(kNoDate);
    setSpecialValueText(m_blank);
    setDate(minimumDate());
    calendarWidget()->installEventFilter(this);
}

void OptionalDateEdit::keyPressEvent(QKeyEvent *e)
{
    // Delete, or Backspace over the whole selected date, removes the date.
    const bool wholeErased = e->key() == Qt::Key_Backspace && !isNull() && lineEdit()->hasSelectedText()
                             && lineEdit()->selectedText() == lineEdit()->text();
    if ((e->key() == Qt::Key_Delete || wholeErased) && !isReadOnly() && e->modifiers() == Qt::NoModifier) {
        m_typed.clear();
        setSpecialValueText(m_blank);
        clearDate();
        return;
    }
    // Digits typed over the whole selected date are gathered as into an empty box: the box
    // would otherwise fit each section to the others as it goes (31 and then 02 gives 28.02).
    if (!isNull() && !isReadOnly() && m_typed.isEmpty() && e->text().size() == 1 && e->text()[0].isDigit()
        && lineEdit()->hasSelectedText() && lineEdit()->selectedText() == lineEdit()->text()) {
        m_before = date();
        const QSignalBlocker block(this);
        clearDate();
    }
    // An empty box has no day, month and year sections to type into: the typed characters
    // are gathered until they make a whole date.
    if (isNull() && !isReadOnly()) {
        const QString t = e->text();
        if (t.size() == 1 && (t[0].isDigit() || (t[0] == u'.' && !m_typed.isEmpty()))) {
            m_typed += t;
            takeTyped();
            return;
        }
        if (e->key() == Qt::Key_Backspace && !m_typed.isEmpty()) {
            m_typed.chop(1);
            takeTyped();
            return;
        }
        if (e->key() == Qt::Key_Escape && !m_typed.isEmpty()) {
            m_typed.clear();
            takeTyped();
            putBackBefore();
            return;
        }
    }
    QDateEdit::keyPressEvent(e);
}

void OptionalDateEdit::takeTyped()
{
    const bool dotted = m_typed.contains(u'.');
    const bool whole = dotted ? m_typed.count(u'.') >= 2 && m_typed.section(u'.', 2).size() >= 4 : m_typed.size() >= 8;
    if (whole) {
        const QString typed = dotted ? m_typed : m_typed.left(2) + u'.' + m_typed.mid(2, 2) + u'.' + m_typed.mid(4);
        const QDate d = QDate::fromString(m_typed, dotted ? QStringLiteral("d.M.yyyy") : QStringLiteral("ddMMyyyy"));
        m_typed.clear();
        setSpecialValueText(m_blank);
        if (d.isValid() && d > minimumDate()) {
            m_before = QDate();
            setDate(d);
            return;
        }
        // An impossible date (31.02.2026) is refused with its field named; the box keeps what
        // it held before.
        putBackBefore();
        const QString caption = fieldCaption();
        ShowError(caption.isEmpty() ? QStringLiteral("'%1' geçerli bir tarih değil.").arg(typed)
                                    : QStringLiteral("'%1' geçerli bir tarih değil (%2).").arg(typed, caption));
        return;
    }
    setSpecialValueText(m_typed.isEmpty() ? m_blank : m_typed);
    update();
}

void OptionalDateEdit::focusOutEvent(QFocusEvent *e)
{
    // A date left half typed is no date; typed over a date, the date stays.
    if (!m_typed.isEmpty()) {
        m_typed.clear();
        setSpecialValueText(m_blank);
    }
    putBackBefore();
    // A date whose digits were all erased is removed; the box would otherwise put the last
    // date back as it loses the focus.
    if (!isNull() && !isReadOnly() && !lineEdit()->text().contains(QRegularExpression(QStringLiteral("\\d")))) clearDate();
    QDateEdit::focusOutEvent(e);
}

void OptionalDateEdit::putBackBefore()
{
    if (!m_before.isValid()) return;
    const QSignalBlocker block(this);
    setDate(m_before);
    m_before = QDate();
}

QString OptionalDateEdit::fieldCaption() const { return captionBeside(const_cast<OptionalDateEdit *>(this)); }

bool OptionalDateEdit::eventFilter(QObject *watched, QEvent *e)
{
    // The calendar shows the box's date; for an empty box that is the minimum, so it opens
    // on today's month instead.
    if (e->type() == QEvent::Show && watched == calendarWidget() && isNull()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, e);
}

DBDateEdit::DBDateEdit(QWidget *parent)
    : OptionalDateEdit(parent),
      m_link(this, [this] {
          const Field *f = m_link.field();
          const QDate d = f ? f->asDate() : QDate();
          setDate(d.isValid() ? d : minimumDate());
      }, [this](bool ro) { QDateEdit::setReadOnly(ro); })
{
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_link.isReading()) m_link.write(d == minimumDate() ? QVariant() : QVariant(d));
    });
}

QString DBDateEdit::fieldCaption() const
{
    if (const Field *f = m_link.field(); f && f->displayLabel() != f->name()) return f->displayLabel();
    const QString beside = OptionalDateEdit::fieldCaption();
    return !beside.isEmpty() || !m_link.field() ? beside : m_link.field()->name();
}

DBCheckBox::DBCheckBox(QWidget *parent)
    : QCheckBox(parent),
      m_link(this, [this] {
          const Field *f = m_link.field();
          setChecked(f && sameValue(f->value(), m_on));
      }, [this](bool ro) { QWidget::setEnabled(!ro); })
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
      }, [this](bool ro) { QWidget::setEnabled(!ro); })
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
      }, [this](bool ro) { QWidget::setEnabled(!ro); })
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
      }, [this](bool ro) { QDoubleSpinBox::setReadOnly(ro); })
{
    setRange(-1e12, 1e12);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_link.isReading()) return;
        const Field *f = m_link.field();
        if (f && (f->type() == QMetaType::Int || f->type() == QMetaType::LongLong)) m_link.write(qRound64(v));
        else m_link.write(v);
    });
}
