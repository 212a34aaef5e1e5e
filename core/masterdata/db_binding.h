#pragma once
// Binds plain editors to the fields of a dataset: they show the current row and, when the
// user changes them, put the dataset into edit state and write the field. A read-only
// dataset (or setEditable(false)) disables every bound editor.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class Dataset;
class QWidget;
class QLineEdit;
class QSpinBox;
class QDoubleSpinBox;
class QCheckBox;
class QComboBox;
class QDateEdit;

class DbBinder : public QObject {
    Q_OBJECT
public:
    explicit DbBinder(Dataset *dataset, QObject *parent = nullptr);

    QLineEdit *bindText(QLineEdit *edit, const QString &field);
    QSpinBox *bindInt(QSpinBox *spin, const QString &field);
    QDoubleSpinBox *bindFloat(QDoubleSpinBox *spin, const QString &field);
    // A check box over a boolean field, or over a text / number field with the given values.
    QCheckBox *bindCheck(QCheckBox *box, const QString &field, const QVariant &on = true, const QVariant &off = false);
    // A combo whose items carry their values as item data (Qt::UserRole).
    QComboBox *bindCombo(QComboBox *combo, const QString &field);
    // Fills a combo from a registered value list and binds it.
    QComboBox *bindValueList(QComboBox *combo, const QString &field, const QString &valueList);
    QDateEdit *bindDate(QDateEdit *edit, const QString &field);

    // Editors follow this flag and the dataset's read-only state.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    // Shows the current row again in every editor.
    void refresh();
    // Called after an editor wrote its field (e.g. to filter a dependent list).
    std::function<void(const QString &field)> onFieldEdited;

private:
    struct Binding {
        QPointer<QWidget> widget;
        QString field;
        std::function<void()> load;
        bool alwaysReadOnly = false;
    };
    void write(const QString &field, const QVariant &value);
    void add(QWidget *w, const QString &field, std::function<void()> load);
    void applyEnabled();

    Dataset *m_ds;
    std::vector<Binding> m_bindings;
    bool m_loading = false;
    bool m_editable = true;
};
