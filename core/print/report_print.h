#pragma once
// The print engine of every printout: a document is a list of bands (title, criteria line,
// column headers repeated on each page, group headers, detail rows, group footers with sums,
// the grand total) laid out on pages with a page header (date and time) and a page footer
// ("Sayfa n / m"), each with the document's own fields beside them ("Form No: 12", bold
// where asked). Documents come from a declarative ReportLayout over a model, or from a
// grid as it is shown. They go to the preview (QPrintPreviewDialog through Ui().execDialog),
// a printer, or a PDF file.

#include "core/grid/grid_model.h"   // SummaryKind

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QVector>

class QAbstractItemModel;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class GridView;

struct PrintPageSetup {
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{12.7, 12.7, 12.7, 12.7};
    double headerMm = 6.35;    // page header band: date and time
    double footerMm = 6.35;    // page footer band: page number
    bool printDateTime = true;
    bool pageNumbers = true;
    bool fitToWidth = true;    // columns scaled to the page width
    double fontPt = 8;
};

// The list forms' grid printouts: letter paper, landscape, 12.7 mm margins, 6.35 mm header and
// footer, date, time and page number.
PrintPageSetup listPageSetup();

struct PrintColumn {
    QString caption;
    double weight = 1;     // share of the width (pixels of the grid column, or millimetres)
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false;   // the column's detail cells in bold
};

// A text of the page header or footer, on every page. Fields of the same alignment follow one
// another in order; the date and time close the header's right side, the page number sits in
// the middle of the footer.
struct PrintPageField {
    QString text;
    Qt::Alignment align = Qt::AlignLeft;   // left, centre (AlignHCenter) or right
    bool bold = false;
};

struct PrintBand {
    // Blocks: text blocks side by side across the page (an address beside the document's
    // numbers), one per cell, their lines separated by "\n"; an empty cell leaves its share
    // blank. The band is as high as its longest block.
    // Picture: `image` across the page, scaled to fit (no higher than 90 mm), `text` its name.
    enum Kind { Title, Criteria, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, Blocks, Picture };
    PrintBand() = default;
    PrintBand(Kind k, int lvl = 0, QString t = {}, QStringList c = {}) : kind(k), level(lvl), text(std::move(t)), cells(std::move(c)) {}
    Kind kind = Detail;
    int level = 0;             // group nesting
    QString text;              // title, criteria, group header text
    QStringList cells;         // detail and footer cells, one per column
    QColor background;         // row style
    QImage image;              // the picture of a Picture band
    int columnSet = -1;        // the columns of the band: -1 the document's, else columnSets[n]
};

class PrintDocument {
public:
    PrintPageSetup page;
    QString title;
    QVector<PrintColumn> columns;
    // Further column sets, for documents that print several tables one under the other.
    QVector<QVector<PrintColumn>> columnSets;
    QVector<PrintBand> bands;
    QVector<PrintPageField> headerFields, footerFields;
    QDateTime printedAt = QDateTime::currentDateTime();

    // Pages needed on a device set up with this document's page layout.
    int pageCount(QPagedPaintDevice *device) const;
    // Paints every page; false when the painter could not start on the device.
    bool render(QPagedPaintDevice *device) const;
    void applyPageLayout(QPagedPaintDevice *device) const;
    // Texts of every band in order, then those of the header and footer fields (for tests and
    // plain-text checks).
    QStringList texts() const;

    struct Metrics;

private:
    QVector<int> paginate(const Metrics &m) const;   // first band index of each page
    void paintPage(QPainter &p, const Metrics &m, int page, int pages, int first, int last) const;
};

// --- declarative report layouts ---------------------------------------------------------

struct ReportField {
    ReportField() = default;
    ReportField(QString f, QString cap = {}, double mm = 0, SummaryKind sum = SummaryKind::None, QString fmt = {}, Qt::Alignment a = {})
        : field(std::move(f)), caption(std::move(cap)), widthMm(mm), align(a), format(std::move(fmt)), summary(sum) {}
    QString field;
    QString caption;           // empty: the model's header caption
    double widthMm = 0;        // 0: an equal share
    Qt::Alignment align = {};  // empty: right for numbers, left otherwise
    QString format;            // empty: the model's display format
    SummaryKind summary = SummaryKind::None;   // group footers and the grand total
    bool bold = false;                         // the field's detail cells in bold
};

// A page header or footer field of a report: its text followed by the value of a field of
// the report's data (the first row's, formatted as the model shows it), when one is named.
struct ReportPageField {
    QString text;
    QString field;
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false;
};

struct ReportGroup {
    ReportGroup() = default;
    ReportGroup(QString f, QString h = {}, bool foot = true, QString footText = {})
        : field(std::move(f)), header(std::move(h)), footer(foot), footerText(std::move(footText)) {}
    QString field;
    QString header;            // "%1" is replaced by the value's text; empty: caption + ": %1"
    bool footer = true;        // a footer line with the sums of the group
    QString footerText;        // "%1" replaced by the value's text; empty: "%1 Toplam"
};

struct ReportLayout {
    QString title;
    QString criteria;          // the criteria line under the title
    PrintPageSetup page;
    QVector<ReportField> fields;
    QVector<ReportGroup> groups;   // rows are ordered by these fields (stable) before printing
    QVector<ReportPageField> pageHeader, pageFooter;
    bool grandTotal = true;
    QString grandTotalText = QStringLiteral("Genel Toplam");
    QAbstractItemModel *model = nullptr;
};

PrintDocument BuildReport(const ReportLayout &layout);

struct GridPrintOptions {
    QString title;
    QString criteria;
    PrintPageSetup page = listPageSetup();
    bool expandGroups = true;  // print every group's rows (else as the grid shows them)
};
PrintDocument BuildGridPrint(GridView *grid, const GridPrintOptions &options = {});

// A document of an export source's rows (pivot printouts): its header rows make the column
// captions (joined by " / "), its other rows the detail lines.
class ExportSource;
PrintDocument BuildSourcePrint(ExportSource &source, const QString &title, const PrintPageSetup &page = {});

// Appends the bands of another document (a table of a panel, say) under those of `doc`, each
// with the other document's columns; its title becomes a criteria line.
void AppendPrintSection(PrintDocument &doc, const PrintDocument &part);

// The face every page is printed in: DejaVu Sans unless another is given (the size is the
// document's); nullptr goes back to DejaVu Sans. Column widths are measured in it.
class QFont;
void SetPrintFont(const QFont *font);

// Writes a PDF (through a temporary file renamed into place); returns the error, empty on success.
QString WritePdf(const PrintDocument &doc, const QString &fileName);
// Hands the document as a PDF attachment to the user's mail program: written as `fileName`
// into a private temporary folder, then the mail program is started through the interaction
// service. Shows what failed ("Hata:" and the reason); true when the mail program started.
bool MailDocumentAsPdf(const PrintDocument &doc, const QString &fileName);
// Sends the document to a printer already chosen.
bool PrintDocumentTo(const PrintDocument &doc, QPrinter *printer);
// The print preview, modal through Ui().execDialog (dialog objectName "PrintPreview").
int PreviewDocument(const PrintDocument &doc, QWidget *parent = nullptr);
// Shortcuts of the forms: preview of a grid, and of a layout.
int PreviewGrid(GridView *grid, const GridPrintOptions &options = {});
int PreviewReport(const ReportLayout &layout);
