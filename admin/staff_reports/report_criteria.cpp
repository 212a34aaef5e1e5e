/*
 * Formats the hour and percentage figures of the attendance prints in the grid's locale and closes
 * such a print with three summary bands.
 */
#include "admin/staff_reports/report_criteria.h"

#include "core/grid/grid_format.h"
#include "core/print/report_print.h"

QString HoursText(double v) { return GridFormat::locale().toString(v, 'f', 2); }
QString PercentText(double v) { return GridFormat::locale().toString(v, 'f', 0); }

// lastW bounds only the grand total. The two group lines read sumW[1] to sumW[9] regardless, so
// the array needs ten elements.
void AppendWeightTotals(PrintDocument &doc, const double *sumW, int lastW)
{
    double all = 0;
    for (int w = 1; w <= lastW; ++w) all += sumW[w];
    for (const auto &[caption, value] : {std::pair{QStringLiteral("Toplam W1..W4+W8+W9"), sumW[1] + sumW[2] + sumW[3] + sumW[4] + sumW[8] + sumW[9]},
                                         std::pair{QStringLiteral("Toplam W5+W6+W7"), sumW[5] + sumW[6] + sumW[7]},
                                         std::pair{QStringLiteral("Toplam W"), all}}) {
        QStringList cells(doc.columns.size());
        cells[0] = caption;
        cells[1] = HoursText(value);
        doc.bands.append(PrintBand(PrintBand::Summary, 0, {}, cells));
    }
}
