#pragma once
// Small building blocks shared by the dealer staff, training and organisation chart forms:
// named buttons and editors, combos over value lists or statements, date boxes that may be
// empty, the value lists these forms show, and the server's clock.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QWidget;

namespace adminui {

QLineEdit *lineEdit(QWidget *parent, const QString &name, int maxLength = 0, bool readOnly = false);
// A combo of the items of a registered value list; `withEmpty` adds an empty first item.
QComboBox *valueListCombo(QWidget *parent, const QString &name, const QString &listName, bool withEmpty);
// A combo filled from a statement whose first column is the value and the second the caption.
void fillCombo(QComboBox *combo, const QString &sql, const QVariantMap &params = {}, bool withEmpty = true);
// Chooses the item with this value (the empty item, or none, when the value is not there).
void setComboValue(QComboBox *combo, const QVariant &value);
QVariant comboValue(const QComboBox *combo);
// A date (and time) box whose lowest value stands for "empty".
QDateTimeEdit *dateEdit(QWidget *parent, const QString &name, bool withTime);
void setDateValue(QDateTimeEdit *e, const QVariant &v);
QVariant dateValue(const QDateTimeEdit *e);   // null when empty

// Registers the value lists of the staff and training forms that are not there yet.
void ensureValueLists();
// The training right `diger20` and the personnel right `personel` of the current user.
QString trainingRight();
QString personnelRight();

} // namespace adminui
