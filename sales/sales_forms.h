#pragma once
// What the sales cards share: the "Sakla" of a card over one row and its close rule, a
// statement's single value bound by name, and the filter boxes of the order forms.

#include "core/forms/editor_form.h"

#include <QString>
#include <QVariantMap>
#include <functional>

class Dataset;
class QComboBox;
class QWidget;

// The "Sakla" of a card: an empty code shows `emptyCodeMessage`; a row nothing was changed in
// is not saved (the card stays open); the post and then `alsoWrite` (with the saved code) run
// in one transaction; a refused post shows "Aynı Kodlu Kayıt Var." and keeps the row in edit
// with what was typed. True when the row was saved.
bool SaveCardRow(Dataset *d, const QString &codeField, const QString &emptyCodeMessage,
                 const std::function<void(const QString &code)> &alsoWrite = {});

// The close rule of such a card: once `discard` is set ("Vazgeç") the row is dropped; any
// other way out asks to save a changed row, saving with `save`.
CloseRule CardCloseRule(Dataset *d, const bool &discard, std::function<void()> save);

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
