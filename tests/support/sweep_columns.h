#pragma once
// What a list shows and exports, and what a print reads back as, checked from outside: the
// shown headers of a grid, the header rows of its "Excele Aktar" workbook as openpyxl reads
// them, and the text of a PDF as pdftotext gives it. The form sweep calls checkGrids for
// every form it reaches; the forms' own tests use the same checks.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class GridView;
class QWidget;
struct SweepFormReport;

namespace SweepColumns {

// The shown columns of a grid that are headed by their field's own name (an upper-case name
// as the statement gives it, where a caption belongs).
QStringList rawHeaders(GridView *g);

// The first `rows` rows of the active sheet of a workbook as openpyxl reads them, each a list
// of its cells (an empty cell as ""). One reader process serves every call of a test program.
QList<QStringList> xlsxRows(const QString &file, int rows = 2);

// The grid exported as "Excele Aktar" writes it (kind "E", groups expanded) into `file`; its
// header cells read back with openpyxl. Empty when the export failed (`error` says why).
QStringList exportedHeaders(GridView *g, const QString &file, QString *error = nullptr);

// The exported header cells that are a field name of the grid.
QStringList rawExportHeaders(GridView *g, const QString &file);

// The faults of a PDF's text: values cut off with an ellipsis, and criteria labels that
// stand without their value ("Teslim Trh>= Teslim Trh<=").
QStringList printFaults(const QString &pdfText);

// The sweep's eye on the grids of a form: every shown grid's headers and its export. Faults
// go into the report as "grid.FIELD"; a field the form may show under its name is passed over.
void checkGrids(QWidget *form, const QString &formName, SweepFormReport &rep);

// The sweep's eye on the prints of a form: every shown, enabled button that prints or previews
// (and opens no menu) is pressed; the preview it opens is written as a PDF and read back with
// pdftotext, and its faults (printFaults) go into the report as "print.<button>".
void checkPrints(QWidget *form, const QString &formName, SweepFormReport &rep);

// The preview a press opens, as pdftotext reads it back (one text a preview, in order).
QStringList previewTexts(const std::function<void()> &press);

// What the checks have seen in this program: grids, exports and prints read, faults found.
struct Tally {
    int grids = 0, exports = 0, prints = 0, faults = 0;
};
Tally &tally();

}   // namespace SweepColumns
