#pragma once
// What the sales forms share: a statement's single value bound by name, and the filter boxes
// of the order forms.

#include <QString>
#include <QVariantMap>

class QComboBox;
class QWidget;

// The first value of the first row on the main connection; `otherwise` when there is none or
// it is null.
QVariant SalesValue(const QString &sql, const QVariantMap &params, const QVariant &otherwise = {});

// The dealer choice of the order forms: the dealers (code, short name, city) by name, the
// code as item data; the first item is empty when `withEmpty`.
QComboBox *DealerCombo(QWidget *parent, const char *name, bool withEmpty);
// Selects the dealer by code (an unknown code is added, so that the filter still holds it).
void SelectDealer(QComboBox *combo, const QString &code);
// An editable box of the numbers `from` to `to` that takes digits only.
QComboBox *NumberCombo(QWidget *parent, const char *name, int from, int to);
// The whole number a box holds; null when it holds none.
QVariant NumberOf(const QComboBox *combo);

// Registers the value lists of the headquarters persons "cxHqPerson" (PERS_ID -> PERS_NAME,
// the persons who left too, so that old rows keep their names), the departments "cxHqDept"
// (DEPT_ID -> DEPT_NAME) and the dealers "cxHqDealer" (SER_KOD -> SER_ADI2), read anew.
void RegisterHqLists();
