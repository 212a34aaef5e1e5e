#pragma once
// The organisation and dealer boxes that the staff, training and attendance reports share:
// the organisation ("-", "Otomotiv", "Otobüs") is preset and locked for a user bound to one
// organisation, and the dealer drop-down lists only the dealers of the chosen organisation.

#include <QObject>
#include <QString>

class QComboBox;
class QWidget;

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
