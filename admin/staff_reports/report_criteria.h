#pragma once
// What the staff, training and attendance reports share: the organisation and dealer boxes
// (the organisation "-", "Otomotiv", "Otobüs" is preset and locked for a user bound to one
// organisation, and the dealer drop-down lists only the dealers of the chosen organisation),
// and the hour figures of the attendance prints.

#include <QObject>
#include <QString>

class PrintDocument;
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

// Hours with two decimals, rates as whole numbers, as the attendance prints show them.
QString HoursText(double v);
QString PercentText(double v);
// The three closing lines of an attendance print under its first two columns: "Toplam
// W1..W4+W8+W9", "Toplam W5+W6+W7" and "Toplam W" (W1 to lastW), from the W sums indexed by
// number (sumW[1] .. sumW[lastW]).
void AppendWeightTotals(PrintDocument &doc, const double *sumW, int lastW);
// The weight of a print's first column that holds those captions beside the names.
constexpr double kWeightTotalsColumn = 4.6;
