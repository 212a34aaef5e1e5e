#pragma once
// Editors bound to one field of a dataset: they show the current row's value on every move,
// write what the user changes (putting the dataset into edit) and are read-only when the
// field, the dataset or the editor itself is. Bind with setDataBinding(dataset, "FIELD").
// The editor's own setReadOnly (setEnabled for ticks and drop-downs) holds through every row
// read: the editor takes input only while neither it nor the field is read-only.

#include <QCheckBox>
#include <QHash>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

class Dataset;
class Field;

// The link between one editor and its field (used by every editor below).
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QWidget *editor, std::function<void()> read, std::function<void(bool)> setReadOnly);
    void bind(Dataset *dataset, const QString &fieldName);
    Dataset *dataset() const { return m_ds; }
    Field *field() const;                     // nullptr when unbound or unknown
    const QString &fieldName() const { return m_fieldName; }
    // The editor's own read-only flag: the editor is read-only while it or the field is.
    void setReadOnly(bool readOnly);
    bool ownReadOnly() const { return m_ownReadOnly; }
    bool isWritable() const;
    bool isReading() const { return m_reading; }
    bool beginEdit();                          // puts the dataset into edit; false when not writable
    // Writes a value into the field; an error is shown and the editor shows the field again.
    void write(const QVariant &value);
    void refresh();                            // reads the field into the editor
    std::function<void()> flush;               // writes pending text before a post

private:
    QWidget *m_editor;
    QPointer<Dataset> m_ds;
    QString m_fieldName;
    std::function<void()> m_read;
    std::function<void(bool)> m_setReadOnly;
    QList<QMetaObject::Connection> m_conns;
    bool m_reading = false, m_writing = false, m_ownReadOnly = false;
    bool m_shownReadOnly = false;   // the read-only state the link last gave the editor
};

// The captions a form gives its bound fields: for every editor bound to a field, the label
// beside it (a check box's own text), by the field's name in upper case. A field with several
// editors keeps the first caption that is not blank.
QHash<QString, QString> BoundFieldCaptions(QWidget *form);

// Phone numbers as the customer register keeps them: "(312)444 1200" with an optional
// extension "(312)444 1200-123"; mobiles "(532)111 2233".
inline const QString kPhoneMask = QStringLiteral("(999)999 9999-999;_");
inline const QString kMobileMask = QStringLiteral("(999)999 9999;_");

// What a masked box's text is stored as: null when nothing was typed, without the trailing
// separators of the sections left blank ("(312)444 1200-" is "(312)444 1200").
QVariant MaskedValue(const QString &text);

// Line edit (also for numbers and dates typed as text). Out of focus it shows the value in
// the field's display format; in focus, as it is typed ("2133,5").
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    void setDataBinding(Dataset *dataset, const QString &fieldName) { m_link.bind(dataset, fieldName); }
    FieldLink &link() { return m_link; }
    void setReadOnly(bool readOnly) { m_link.setReadOnly(readOnly); }   // held beside the field's rule

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void writePending();
    FieldLink m_link;
    bool m_pending = false;
    bool m_fieldLimit = false;   // the maximum length came from the field
};

// Multi-line text.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    void setDataBinding(Dataset *dataset, const QString &fieldName) { m_link.bind(dataset, fieldName); }
    FieldLink &link() { return m_link; }
    void setReadOnly(bool readOnly) { m_link.setReadOnly(readOnly); }

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    void writePending();
    FieldLink m_link;
    bool m_pending = false;
};

// A date box that may hold no date: dd.MM.yyyy with a calendar, showing blankText while it
// holds its minimum date. From empty, or over the whole selected date, a date is typed whole,
// ddMMyyyy with or without dots (what is typed so far shows in the box); an impossible date
// is refused with a message naming the box's field, and the box keeps what it held. The
// calendar of an empty box opens on today. Delete, or erasing every digit and leaving the
// box, removes the date.
class OptionalDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget *parent = nullptr, const QString &blankText = QStringLiteral(" "));
    bool isNull() const { return date() == minimumDate(); }
    void clearDate() { setDate(minimumDate()); }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    // The name of the box in a message: the caption beside it.
    virtual QString fieldCaption() const;

private:
    void takeTyped();
    void putBackBefore();   // the date a typing over it started from, back in the box
    QString m_blank, m_typed;
    QDate m_before;
};

// Date bound to a field; empty for null.
class DBDateEdit : public OptionalDateEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);
    void setDataBinding(Dataset *dataset, const QString &fieldName) { m_link.bind(dataset, fieldName); }
    FieldLink &link() { return m_link; }
    void setReadOnly(bool readOnly) { m_link.setReadOnly(readOnly); }

protected:
    QString fieldCaption() const override;   // the field's caption, or the one beside the box

private:
    FieldLink m_link;
};

// Check box storing one value when ticked and another when not ("E"/"H", 1/0...).
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    void setDataBinding(Dataset *dataset, const QString &fieldName) { m_link.bind(dataset, fieldName); }
    // A box shows that it takes no input by being disabled: disabling it is its own read-only
    // flag, and enabling it leaves the field's rule in force.
    void setEnabled(bool enabled) { m_link.setReadOnly(!enabled); }
    void setDisabled(bool disabled) { m_link.setReadOnly(disabled); }
    void setValues(const QVariant &checkedValue, const QVariant &uncheckedValue);
    FieldLink &link() { return m_link; }

private:
    FieldLink m_link;
    QVariant m_on = 1, m_off = 0;
};

// Drop-down of a registered value list: shows captions, stores values.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    void setDataBinding(Dataset *dataset, const QString &fieldName) { m_link.bind(dataset, fieldName); }
    // A box shows that it takes no input by being disabled: disabling it is its own read-only
    // flag, and enabling it leaves the field's rule in force.
    void setEnabled(bool enabled) { m_link.setReadOnly(!enabled); }
    void setDisabled(bool disabled) { m_link.setReadOnly(disabled); }
    void setValueList(const QString &name);    // (re)loads the items
    FieldLink &link() { return m_link; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    FieldLink m_link;
    QString m_list;
};

// Drop-down over a list dataset: stores the list's key field, shows its list fields ("A;B").
class DBLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget *parent = nullptr);
    void setDataBinding(Dataset *dataset, const QString &fieldName) { m_link.bind(dataset, fieldName); }
    // A box shows that it takes no input by being disabled: disabling it is its own read-only
    // flag, and enabling it leaves the field's rule in force.
    void setEnabled(bool enabled) { m_link.setReadOnly(!enabled); }
    void setDisabled(bool disabled) { m_link.setReadOnly(disabled); }
    void setListSource(Dataset *list, const QString &keyField, const QString &listFields);
    void reloadItems();                        // also done when the list reopens
    FieldLink &link() { return m_link; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    FieldLink m_link;
    QPointer<Dataset> m_list;
    QString m_key, m_fields;
    QMetaObject::Connection m_listConn;
};

// Number with spin buttons; decimals follow the field (0 for integers).
class DBSpinEdit : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit DBSpinEdit(QWidget *parent = nullptr);
    void setDataBinding(Dataset *dataset, const QString &fieldName) { m_link.bind(dataset, fieldName); }
    FieldLink &link() { return m_link; }
    void setReadOnly(bool readOnly) { m_link.setReadOnly(readOnly); }

private:
    FieldLink m_link;
};

// An editor of the given kind, named (tests and layouts find it by name) and bound to a field.
template <class Editor>
Editor *BoundEditor(QWidget *parent, const char *name, Dataset *dataset, const char *field)
{
    auto *e = new Editor(parent);
    e->setObjectName(QLatin1String(name));
    e->setDataBinding(dataset, QLatin1String(field));
    return e;
}

// A combo box bound to a field, its items from a registered value list (loaded before binding).
DBComboBox *BoundCombo(QWidget *parent, const char *name, Dataset *dataset, const char *field, const QString &list);
