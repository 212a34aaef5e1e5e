#pragma once
// Binds the editors of a form to the fields of one dataset through the kit's field links
// (core/ui/data_editors.h): text and dates are the kit's own bound editors, spin boxes, check
// boxes and combos the form made itself get a link of their own. Either way an editor shows
// the current row, puts the dataset into edit and writes its field when the user changes it,
// and is read-only when the field, the dataset or setEditable(false) says so.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class Dataset;
class FieldLink;
class DBEdit;
class DBDateEdit;
class QWidget;
class QSpinBox;
class QDoubleSpinBox;
class QCheckBox;
class QComboBox;

class DbBinder : public QObject {
    Q_OBJECT
public:
    explicit DbBinder(Dataset *dataset, QObject *parent = nullptr);

    DBEdit *bindText(DBEdit *edit, const QString &field);
    QSpinBox *bindInt(QSpinBox *spin, const QString &field);
    QDoubleSpinBox *bindFloat(QDoubleSpinBox *spin, const QString &field);
    // A check box over a boolean field, or over a text / number field with the given values.
    QCheckBox *bindCheck(QCheckBox *box, const QString &field, const QVariant &on = true, const QVariant &off = false);
    // A combo whose items carry their values as item data (Qt::UserRole).
    QComboBox *bindCombo(QComboBox *combo, const QString &field);
    // Fills a combo from a registered value list and binds it.
    QComboBox *bindValueList(QComboBox *combo, const QString &field, const QString &valueList);
    DBDateEdit *bindDate(DBDateEdit *edit, const QString &field);

    // Editors follow this flag and the dataset's read-only state.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // Shows the current row again in every editor (after a form refilled a combo's items).
    void refresh();
    // Called after a spin box, check box or combo wrote its field (e.g. to filter a dependent list).
    std::function<void(const QString &field)> onFieldEdited;

private:
    FieldLink *add(FieldLink *link, const QString &field);
    FieldLink *linkOwn(QWidget *w, const QString &field, std::function<void(FieldLink &)> read);
    void written(FieldLink *link, const QVariant &value);

    Dataset *m_ds;
    QList<QPointer<FieldLink>> m_links;
    bool m_editable = true;
};
