#pragma once
// What the staff, training and attendance reports share: the organisation and dealer boxes
// of the core, and the hour figures of the attendance prints.

#include "core/ui/org_dealer_boxes.h"

#include <QString>

class PrintDocument;

// Hours with two decimals, rates as whole numbers, as the attendance prints show them.
QString HoursText(double v);
QString PercentText(double v);
// The three closing lines of an attendance print under its first two columns: "Toplam
// W1..W4+W8+W9", "Toplam W5+W6+W7" and "Toplam W" (W1 to lastW), from the W sums indexed by
// number (sumW[1] .. sumW[lastW]).
void AppendWeightTotals(PrintDocument &doc, const double *sumW, int lastW);
// The weight of a print's first column that holds those captions beside the names.
constexpr double kWeightTotalsColumn = 4.6;
