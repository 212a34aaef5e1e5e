#pragma once
// Filters of lookup drop-down lists (a dataset behind the editor), the organisation preset
// of organisation editors, and fillers of combo items and value lists from a query.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class CheckCombo;
class DBComboBox;
class Dataset;
class QButtonGroup;
class QComboBox;
class QWidget;

// The data role of a combo item's tag (its value is Qt::UserRole).
constexpr int ComboTagRole = Qt::UserRole + 1;

// --- lookup filters: each replaces the list's filter ---
// field = value, or field in the values when `value` is a QVariantList.
void FilterLookupByField(Dataset &list, const QString &field, const QVariant &value);
// Each field i = value i (a single field: the single value), and then listField = listValue for a
// single value or, for a QVariantList of two or more, listField = any (orFlag) or every element.
void FilterLookupMulti(Dataset &list, const QStringList &fields, const QVariantList &values, bool orFlag,
                       const QVariant &listValues = {}, const QString &listField = {});
// "1"/"OM": ORG_OM = 1; "2"/"OB": ORG_OB = 2; with a region also BOLGE = region; any other
// organisation leaves the filter as it is.
void FilterLookupByOrg(Dataset &list, const QString &org, const QString &region = {});
// ORG_TIP = value unless the value is empty or "3".
void FilterLookupByOrgType(Dataset &list, const QString &value);
// Runs `refill` whenever the box is pressed or gets a key, so that its list is filled anew
// before it drops down.
void OnBeforeDropDown(QWidget *box, std::function<void()> refill);

// --- organisation editors ---
// A user bound to one organisation (CurrentUser.org_tip 1 or 2): the combo selects the item
// whose value is that type and is disabled; a radio group checks the button with that id and
// is disabled.
void ApplyUserOrgType(QComboBox *combo);
void ApplyUserOrgType(QButtonGroup *group);
// A combo bound to `field` of `dataset`: for a bound user an empty value of an inserting row
// takes his type, and the combo is disabled; for users of both or no organisation the combo
// is disabled only when the field already holds a value.
void ApplyUserOrgType(QComboBox *combo, Dataset &dataset, const QString &field);
// The same for a data-bound combo, through its binding.
void ApplyUserOrgType(DBComboBox *combo);

// --- combo fillers ---
// Targets: a registered value list used by image combos (items value + caption) or by check
// combos (items short caption + caption); a combo box (text caption, data value, tag role);
// a check combo (short caption from the value field).
struct ImageComboItems {
    QString valueList;
};
struct CheckComboItems {
    QString valueList;
};

// Opens the query when it is closed (and then closes it at the end), replaces the target's
// items by one per row: value (or short caption) from valueField or the first column, caption
// from captionField or the second column, tag from tagField when given. For image-combo value
// lists an error while reading rows ends the filling silently.
void FillComboFromQuery(const ImageComboItems &target, Dataset &query, const QString &valueField = {},
                        const QString &tagField = {}, const QString &captionField = {});
void FillComboFromQuery(const CheckComboItems &target, Dataset &query, const QString &valueField = {},
                        const QString &tagField = {}, const QString &captionField = {});
void FillComboFromQuery(QComboBox *target, Dataset &query, const QString &valueField = {},
                        const QString &tagField = {}, const QString &captionField = {});
void FillComboFromQuery(CheckCombo *target, Dataset &query, const QString &valueField = {},
                        const QString &tagField = {}, const QString &captionField = {});
// Runs the statement with the values (bound to its parameters in order) on the main
// connection and fills the target from it.
void FillComboFromSql(const ImageComboItems &target, const QString &sql, const QVariantList &values = {},
                      const QString &captionField = {}, const QString &valueField = {});
void FillComboFromSql(const CheckComboItems &target, const QString &sql, const QVariantList &values = {},
                      const QString &captionField = {}, const QString &valueField = {});
void FillComboFromSql(QComboBox *target, const QString &sql, const QVariantList &values = {},
                      const QString &captionField = {}, const QString &valueField = {});
void FillComboFromSql(CheckCombo *target, const QString &sql, const QVariantList &values = {},
                      const QString &captionField = {}, const QString &valueField = {});

// Replaces the combo's items by copies of a value list's items, with an empty first item
// when emptyFirst is set.
void CopyImageComboItems(QComboBox *combo, const QString &valueList, bool emptyFirst);
// Removes the item with that value, when there is one.
void RemoveComboItemByValue(QComboBox *combo, const QVariant &value);
