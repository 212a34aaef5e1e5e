#pragma once
// The organisation and dealer boxes of the report windows that carry their own criteria:
// the organisation ("-", "Otomotiv", "Otobüs") is preset and locked for a user bound to one
// organisation, and the dealer drop-down lists only the dealers of the chosen organisation.

#include <QObject>
#include <QString>
#include <QVariant>

class QComboBox;
class QWidget;

// A drop-down of a registered value list (an empty first item when asked), and the value of
// a drop-down's current item (null for none or the empty item).
QComboBox *ValueListBox(QWidget *parent, const char *name, const QString &listName, bool withEmpty);
QVariant BoxValue(const QComboBox *combo);

class OrgDealerBoxes : public QObject {
    Q_OBJECT
public:
    // Two combos named orgName and dealerName, children of `parent`.
    OrgDealerBoxes(QWidget *parent, const char *orgName, const char *dealerName);
    QComboBox *org, *dealer;
    // The organisation chosen: 1 or 2, -1 for none ("-").
    int organisation() const;
    // The dealer code chosen, empty for all.
    QString dealerCode() const;
    // Refills the dealer list for the chosen organisation, keeping the dealer when it is listed.
    void refillDealers();
};
