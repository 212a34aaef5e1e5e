#pragma once
// The export service of every grid and pivot grid: ExportGrid / ExportPivotGrid ask for the
// target file, write it in the chosen kind and open it; the export menus offer all kinds.
//
// Kinds (first letter, upper-cased): "H" HTML, "X" XML (spreadsheet XML), "E" Excel,
// "L" Excel (XLSX), "T" text, "D" dataset -> Excel. The old binary Excel format is not
// written here: "E" writes an XLSX workbook with the extension ".xlsx".

#include <QString>
#include <QVariant>
#include <memory>

class Dataset;
class GridView;
class PivotView;
class QAbstractItemModel;
class QWidget;
class ExportSource;

enum class ExportKind { None, Html, Xml, Excel, Xlsx, Text, Dataset };

ExportKind exportKindOf(const QString &kind);   // None for an unknown letter
QString exportKindExtension(ExportKind kind);   // ".html", ".xml", ".xlsx", ".xlsx", ".txt", ".xlsx"
// The file an export of this kind writes for a chosen name: its extension replaced.
QString exportFileName(const QString &chosen, ExportKind kind);

// Grid views holding this many rows or more go the dataset route for kind "L".
constexpr int kGridXlsxRowLimit = 50000;

// Writes without dialogs; returns the error text, empty on success. `expand` exports every
// group's rows; otherwise groups are exported as the view shows them (open or closed).
QString WriteGridExport(GridView *grid, ExportKind kind, const QString &fileName, bool expand);
QString WritePivotExport(PivotView *pivot, ExportKind kind, const QString &fileName, bool expand);

// The rows of a grid as shown (groups, data rows, footer) and all rows of its source.
std::unique_ptr<ExportSource> gridViewSource(GridView *grid, bool expand);
std::unique_ptr<ExportSource> gridDatasetSource(GridView *grid);
// Every field of a dataset (visible or not) in field order, headed by the display labels.
std::unique_ptr<ExportSource> datasetSource(Dataset &dataset);

// Asks for the file ("Export Dosyasını Kaydet"), writes it and opens it with the system's
// handler. A cancelled dialog does nothing; a failed write shows the reason and leaves no file.
void ExportGrid(const QString &kind, GridView *grid, bool expand);
void ExportPivotGrid(const QString &kind, PivotView *pivot, bool expand);

// The format menu at (x, y) in `form`, or at the mouse cursor when both are 0.
void ShowGridExportMenu(QWidget *form, GridView *grid, int x, int y, bool expand, bool unused = false);
void ShowPivotExportMenu(QWidget *form, PivotView *pivot, int x, int y, bool expand, bool unused = false);

// The menu's items carry their kind number 1..6 in their data; one handler serves them all.
class QMenu;
class QAction;
class TMenuActions {
public:
    static QMenu *buildMenu(QWidget *owner);
    static void PopupClick(QAction *item);
};

// Amounts to two decimals, half up (with a small allowance for binary fractions).
double RoundTo2(double x);
