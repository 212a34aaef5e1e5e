/*
 * Builds print documents from report layouts, grids and export sources, and lays them out and
 * paints them on a paged device. The builders only fill columns and a flat list of bands; nothing
 * is measured until pageCount() or render(). Both apply the page layout, measure fonts and columns
 * on that device in setupMetrics() and split the bands in paginate(), and render() then paints
 * page by page. Paginating and painting take their heights from the same helpers, so a change to a
 * height has to reach both. The print font is shared by all documents.
 */
#include "core/print/report_print.h"

#include <cmath>

#include "core/data/field_roles.h"
#include "core/export/export_table.h"
#include "core/grid/grid_format.h"
#include "core/grid/grid_view.h"
#include "core/runtime/private_temp.h"
#include "core/ui/ui_service.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QTextOption>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

PrintPageSetup listPageSetup()
{
    PrintPageSetup s;
    s.paper = QPageSize::Letter;
    s.orientation = QPageLayout::Landscape;
    return s;
}

// --- layout on pages ----------------------------------------------------------------------

struct PrintDocument::Metrics {
    double dpmm = 0;            // device pixels per millimetre
    // Rectangles are relative to the top left corner of the printable area, not of the sheet, and
    // their lengths are device pixels.
    QRectF body;                // the area between page header and page footer
    QRectF pageRect;            // the printable area (inside the margins)
    QFont normal, bold, title, small;
    double rowH = 0, titleH = 0, headerH = 0;
    // Left edge and width of each of the document's own columns, in the order of the columns.
    QVector<double> colX, colW;
    QVector<QVector<double>> setX, setW;   // the same for each further column set
    double pad = 0;                        // the space left and right of a cell's text
    QVector<double> bandH;                 // bands of more than one line: their height (0: one line)
};

static QFont &printFontOverride()
{
    // Local to the function so that the QFont is made on first use and not while the program
    // loads, when there is no application object yet.
    static QFont f;
    return f;
}
static bool &printFontOverridden()
{
    static bool on = false;
    return on;
}

// Sets the font for every document measured from now on; null goes back to the default family. A
// copy is kept, so the caller's font may go away. Its point size does not matter, as
// setupMetricsAt() replaces it with the page's own.
void SetPrintFont(const QFont *font)
{
    printFontOverridden() = font != nullptr;
    if (font) printFontOverride() = *font;
}

void PrintDocument::applyPageLayout(QPagedPaintDevice *device) const
{
    QPageLayout pl(QPageSize(page.paper), page.orientation, page.marginsMm, QPageLayout::Millimeter);
    device->setPageLayout(pl);
}

static double bandHeight(const PrintBand &b, double rowH, double titleH, double headerH)
{
    switch (b.kind) {
    case PrintBand::Title: return titleH;
    case PrintBand::ColumnHeader: return headerH;
    case PrintBand::GroupFooter:
    case PrintBand::Summary: return rowH * 1.15;
    case PrintBand::Blocks: {
        // The cell with the most lines decides, and half a row is added for the frame and the
        // space below it: three lines give 3.5 rows, of which paintPage() uses 3.25 for the box.
        qsizetype lines = 1;
        for (const QString &c : b.cells) lines = qMax(lines, c.count(u'\n') + 1);
        return rowH * double(lines) + rowH * 0.5;
    }
    default: return rowH;
    }
}

// A picture's size on the page: as wide as the page at most and no higher than 90 mm.
static QSizeF pictureSize(const PrintDocument::Metrics &m, const QImage &img)
{
    // A null picture takes no room, and returning here also avoids dividing by its zero width.
    // Small pictures are enlarged too: 800 x 200 pixels with limits of 2000 and 1000 scale by
    // min(2.5, 5) = 2.5 to 2000 x 500.
    if (img.isNull()) return {};
    const double maxW = m.pageRect.width(), maxH = 90 * m.dpmm;
    const double scale = std::min(maxW / img.width(), maxH / img.height());
    return {img.width() * scale, img.height() * scale};
}

static double bandHeightAt(const PrintDocument::Metrics &m, const PrintBand &b, int i)
{
    if (b.kind == PrintBand::Picture) return pictureSize(m, b.image).height() + m.rowH * 0.5;
    // A height of 0 in bandH means the band fits on one line and takes the standard height of its
    // kind. Wrapped totals get the same 1.15 that bandHeight() gives to one-line totals.
    const double h = m.bandH.value(i);
    if (h <= 0) return bandHeight(b, m.rowH, m.titleH, m.headerH);
    return b.kind == PrintBand::Detail ? h : h * 1.15;
}

QVector<int> PrintDocument::paginate(const Metrics &m) const
{
    // Each entry is the index of the first band of a page, and a page ends where the next one
    // starts. The list begins with 0, so a document without bands still has one page.
    QVector<int> starts{0};
    double y = m.body.top();
    const double bottom = m.body.bottom();
    const PrintBand header{PrintBand::ColumnHeader};
    for (int i = 0; i < bands.size(); ++i) {
        const PrintBand &b = bands[i];
        double h = bandHeightAt(m, b, i);
        // A group header stays with the first line under it.
        if (b.kind == PrintBand::GroupHeader) h += m.rowH;
        // The second condition asks that something more than a caption row already stands on the
        // page. Without it a band higher than the whole page would start a new page, fail to fit
        // there as well and leave an empty one behind; now it is placed where it is.
        if (y + h > bottom && y > m.body.top() + m.headerH + 0.5) {
            starts << i;
            // Leaves room for the caption row that paintPage() repeats at the top of a page. A
            // page that starts with a header band of its own gets no repeat and so no reserve; the
            // two places have to follow the same rule.
            y = m.body.top() + (b.kind == PrintBand::ColumnHeader ? 0 : bandHeight(header, m.rowH, m.titleH, m.headerH));
        }
        // Moves on by the band's own height. The extra row of a group header served only for the
        // check above and is not used up on the page.
        y += bandHeightAt(m, b, i);
    }
    return starts;
}

// Lays the document out with its cell fonts at `scale` of their size; returns the scale at
// which the longest word of every column would fit across the page (1 when they fit).
static double setupMetricsAt(PrintDocument::Metrics &m, const PrintDocument &doc, QPagedPaintDevice *device, double scale)
{
    double fit = 1;
    const double dpi = device->logicalDpiY();
    m.dpmm = dpi / 25.4;
    const QRectF pr = device->pageLayout().paintRectPixels(int(dpi));
    // Moved to 0,0 because the painter's origin on a paged device is the corner of the printable
    // area, the margins already being outside it.
    m.pageRect = QRectF(0, 0, pr.width(), pr.height());
    const double hh = doc.page.headerMm * m.dpmm, fh = doc.page.footerMm * m.dpmm;
    m.body = QRectF(0, hh, pr.width(), pr.height() - hh - fh);
    m.normal = printFontOverridden() ? printFontOverride() : QFont(QStringLiteral("DejaVu Sans"));
    m.normal.setPointSizeF(doc.page.fontPt * scale);
    m.bold = m.normal;
    m.bold.setBold(true);
    m.small = m.normal;
    m.small.setPointSizeF(doc.page.fontPt * 0.9 * scale);
    m.title = m.bold;
    // The title leaves out `scale`: when the cells print smaller to fit, the title keeps its size.
    m.title.setPointSizeF(doc.page.fontPt * 1.6);
    const QFontMetricsF fmN(m.normal, device), fmT(m.title, device);
    m.rowH = fmN.height() * 1.35;
    m.headerH = fmN.height() * 1.6;
    m.titleH = fmT.height() * 1.6;
    const double width = pr.width();
    m.pad = m.dpmm * 0.6;
    const QFontMetricsF fmNormal(m.normal, device), fmBold(m.bold, device);
    // The widths of the texts, measured in the font the page is printed in (the face the
    // machine has), each text once.
    QHash<QString, double> advN, advB;
    // Widths are kept apart for normal and bold, since the same text is wider in bold. Grids
    // repeat many values, and measuring is the costly part of the layout.
    const auto advance = [&](const QString &t, bool bold) {
        QHash<QString, double> &cache = bold ? advB : advN;
        auto it = cache.constFind(t);
        if (it == cache.cend()) it = cache.insert(t, (bold ? fmBold : fmNormal).horizontalAdvance(t));
        return it.value();
    };
    const auto isRowBand = [](const PrintBand &b) {
        return b.kind == PrintBand::Detail || b.kind == PrintBand::GroupFooter || b.kind == PrintBand::Summary;
    };
    // A set number outside the list counts as -1, the document's own columns. paintPage() has the
    // same rule, and both must agree or a band would be measured with one set and drawn with
    // another.
    const auto setOfBand = [&](const PrintBand &b) { return b.columnSet >= 0 && b.columnSet < doc.columnSets.size() ? b.columnSet : -1; };
    // Columns take the share their weight gives them, then each is widened to its widest value
    // (taken from the room the others do not need); only when the values together are wider
    // than the page do cells wrap, and a value is broken inside a word only when its longest
    // word alone is wider than its column could be.
    auto place = [&](int set, const QVector<PrintColumn> &cols, QVector<double> &xs, QVector<double> &ws) {
        // Negative weights count as 0, and a total of 0 becomes 1 so that the division below
        // holds.
        double total = 0;
        for (const auto &c : cols) total += qMax(0.0, c.weight);
        if (total <= 0) total = 1;
        // With fitToWidth a weight is a share: 30, 30, 60 on 1200 pixels give 300, 300 and 600.
        // Without it the weight is a width in millimetres and the columns may take less or more
        // than the page.
        for (const auto &c : cols) ws << (doc.page.fitToWidth ? width * qMax(0.0, c.weight) / total : c.weight * m.dpmm);
        const int n = int(cols.size());
        // `need` is the width a column wants to keep its widest value on one line, `word` the
        // least it can have without breaking a word. Column captions are not counted, as they may
        // wrap in the header.
        QVector<double> need(n, 0), word(n, 0);
        for (const PrintBand &b : doc.bands) {
            if (!isRowBand(b) || setOfBand(b) != set) continue;
            const bool footer = b.kind != PrintBand::Detail;
            // A total's caption is not measured for the first column: when drawn it runs on into
            // the empty cells beside it, and counting it would widen that column for nothing.
            const bool caption = footer && !b.text.isEmpty() && b.cells.value(0).isEmpty();
            for (int c = 0; c < n && c < b.cells.size(); ++c) {
                const QString &t = b.cells[c];
                if (t.isEmpty() || (caption && c == 0)) continue;
                const bool bold = footer || cols[c].bold;
                need[c] = qMax(need[c], advance(t, bold) + 2 * m.pad + 1);
                if (t.contains(u' ')) {
                    for (const QString &w : t.split(u' ', Qt::SkipEmptyParts)) word[c] = qMax(word[c], advance(w, bold) + 2 * m.pad + 1);
                } else {
                    word[c] = need[c];
                }
            }
        }
        double sumW = 0, sumNeed = 0, sumWord = 0;
        for (int c = 0; c < n; ++c) {
            sumW += ws[c];
            need[c] = qMax(need[c], 2 * m.pad + 1);
            sumNeed += qMax(need[c], 0.0);
            sumWord += word[c];
        }
        // `deficit` is what the narrow columns lack together, `slack` what can be given: the
        // unused part of the page plus what the wide columns have beyond their need.
        double deficit = 0, slack = qMax(0.0, width - sumW);
        for (int c = 0; c < n; ++c) {
            if (ws[c] < need[c]) deficit += need[c] - ws[c];
            else slack += ws[c] - need[c];
        }
        if (deficit > 0 && slack >= deficit) {
            // Room enough: the narrow columns take it from the free page and the wide ones.
            double freePage = qMax(0.0, width - sumW);
            const double fromPage = qMin(freePage, deficit);
            // Only what the free page cannot cover is taken from the wide columns, each in
            // proportion to its surplus. On 1000 pixels, widths 500 and 500 with needs 700 and 200
            // lack 200 against a surplus of 300: the first becomes 700, the second 500 - 200 * 300
            // / 300 = 300.
            const double fromCols = deficit - fromPage, colSlack = slack - freePage;
            for (int c = 0; c < n; ++c) {
                if (ws[c] < need[c]) ws[c] = need[c];
                else if (colSlack > 0) ws[c] -= fromCols * (ws[c] - need[c]) / colSlack;
            }
        } else if (deficit > 0) {
            // The values are wider than the page: every column gets its longest word and a
            // share of the rest by how much more its values need; cells wrap.
            if (sumWord <= width) {
                // With 1000 pixels, longest words of 200 and 300 and needs of 900 and 600, 500
                // pixels are left to share over 700 and 300 more wanted. The columns become 200 +
                // 350 = 550 and 300 + 150 = 450, which fills the page.
                const double rest = width - sumWord, extra = sumNeed - sumWord;
                for (int c = 0; c < n; ++c) ws[c] = word[c] + (extra > 0 ? rest * (need[c] - word[c]) / extra : 0);
            } else {
                // Even the longest words do not fit together, so each column gets its share by
                // word width and the scale is handed back. Words of 800 and 450 on 1000 pixels
                // give columns of 640 and 360 and a fit of 0.8. The smallest fit of all column
                // sets counts.
                for (int c = 0; c < n; ++c) ws[c] = width * word[c] / qMax(1.0, sumWord);
                fit = std::min(fit, width / qMax(1.0, sumWord));
            }
        }
        // The left edges follow from the final widths, so they are set only after all the shifting
        // above.
        double x = 0;
        for (int c = 0; c < n; ++c) {
            xs << x;
            x += ws[c];
        }
    };
    place(-1, doc.columns, m.colX, m.colW);
    m.setX.resize(doc.columnSets.size());
    m.setW.resize(doc.columnSets.size());
    for (int i = 0; i < doc.columnSets.size(); ++i) place(i, doc.columnSets[i], m.setX[i], m.setW[i]);
    // Rows whose values do not fit their columns on one line are as high as their wrapped cells.
    m.bandH.fill(0, doc.bands.size());
    for (int i = 0; i < doc.bands.size(); ++i) {
        const PrintBand &b = doc.bands[i];
        if (!isRowBand(b)) continue;
        const int set = setOfBand(b);
        const QVector<PrintColumn> &cols = set < 0 ? doc.columns : doc.columnSets[set];
        const QVector<double> &ws = set < 0 ? m.colW : m.setW[set];
        const bool footer = b.kind != PrintBand::Detail;
        const bool caption = footer && !b.text.isEmpty() && b.cells.value(0).isEmpty();
        int lines = 1;
        for (int c = 0; c < cols.size() && c < b.cells.size(); ++c) {
            const QString &t = b.cells[c];
            if (t.isEmpty() || (caption && c == 0)) continue;
            const bool bold = footer || cols[c].bold;
            const double avail = qMax(1.0, ws[c] - 2 * m.pad);
            if (advance(t, bold) <= avail) continue;
            const QRectF need = (bold ? fmBold : fmNormal)
                                    .boundingRect(QRectF(0, 0, avail, 1e6), int(Qt::AlignLeft | Qt::TextWrapAnywhere), t);
            // The small deduction keeps rounding noise from adding a line: 3.001 lines count as 3,
            // not 4. The highest cell decides for the row.
            lines = qMax(lines, int(std::ceil(need.height() / fmNormal.lineSpacing() - 0.01)));
        }
        // The first line keeps the spare room of a normal row and each further line adds one line
        // spacing. With height and spacing 50 and a row of 67.5, three lines take 150 + 17.5 =
        // 167.5.
        if (lines > 1) m.bandH[i] = fmNormal.lineSpacing() * lines + (m.rowH - fmNormal.height());
    }
    // Column captions wrap within their columns (up to three lines) rather than being cut:
    // the header band is as high as its longest caption needs.
    const QFontMetricsF fmB(m.bold, device);
    int lines = 1;
    const auto captionLines = [&](const QVector<PrintColumn> &cols, const QVector<double> &ws) {
        for (int c = 0; c < cols.size(); ++c) {
            // The same 0.6 mm on each side that drawCells() leaves around a caption; the two must
            // match for the line count to hold when painted.
            const double w = qMax(1.0, ws[c] - 2 * m.dpmm * 0.6);
            const QRectF need = fmB.boundingRect(QRectF(0, 0, w, 1e6), int(Qt::AlignLeft | Qt::TextWordWrap), cols[c].caption);
            lines = qMax(lines, qMin(3, int(std::ceil(need.height() / fmB.lineSpacing() - 0.01))));
        }
    };
    captionLines(doc.columns, m.colW);
    for (int i = 0; i < doc.columnSets.size(); ++i) captionLines(doc.columnSets[i], m.setW[i]);
    // `lines` is shared by all column sets, so there is one header height for the document, set by
    // the longest caption of any set.
    if (lines > 1) m.headerH = fmB.lineSpacing() * lines + fmN.height() * 0.6;
    return fit;
}

// The layout of the document; when even the longest words of its columns are wider than the
// page together, its cells print smaller, so that no word is broken.
static void setupMetrics(PrintDocument::Metrics &m, const PrintDocument &doc, QPagedPaintDevice *device)
{
    const double fit = setupMetricsAt(m, doc, device, 1);
    if (fit < 1) {
        // The first pass left its widths in the column lists, and place() appends to them, so the
        // second pass needs empty metrics. The 0.97 leaves a little room, since text widths need
        // not shrink exactly with the point size: a fit of 0.8 prints at 0.776. There is no third
        // pass.
        m = PrintDocument::Metrics();
        setupMetricsAt(m, doc, device, fit * 0.97);
    }
}

// The fields of a page header or footer band: those of one alignment side by side, a gap
// between them, each in its own weight.
static void drawPageFields(QPainter &p, const PrintDocument::Metrics &m, const QVector<PrintPageField> &fields,
                           const QRectF &band, Qt::Alignment vertical)
{
    const double gap = 3 * m.dpmm;
    auto fontOf = [&](bool bold) {
        QFont f = m.small;
        f.setBold(bold);
        return f;
    };
    // Each side is measured as a whole before it is drawn, as the start of a centred or
    // right-aligned row depends on its total width. Centred fields of 200 and 100 with a gap of 30
    // start 165 left of the middle. A field without a horizontal alignment goes left.
    for (const Qt::Alignment side : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
        QVector<const PrintPageField *> row;
        double total = 0;
        for (const PrintPageField &f : fields) {
            const Qt::Alignment h = f.align & Qt::AlignHorizontal_Mask;
            if (h == side || (side == Qt::AlignLeft && !h)) {
                if (!row.isEmpty()) total += gap;
                total += QFontMetricsF(fontOf(f.bold), p.device()).horizontalAdvance(f.text);
                row << &f;
            }
        }
        if (row.isEmpty()) continue;
        double x = side == Qt::AlignLeft    ? band.left()
                   : side == Qt::AlignRight ? band.right() - total
                                            : band.center().x() - total / 2;
        for (const PrintPageField *f : row) {
            const QFont font = fontOf(f->bold);
            p.setFont(font);
            const double w = QFontMetricsF(font, p.device()).horizontalAdvance(f->text);
            p.drawText(QRectF(x, band.top(), w + 1, band.height()), int(Qt::AlignLeft | vertical), f->text);
            x += w + gap;
        }
    }
}

// `page` counts from 0, and the bands from `first` up to but not including `last` are painted. y
// moves down by the same heights that paginate() added up.
void PrintDocument::paintPage(QPainter &p, const Metrics &m, int page, int pages, int first, int last) const
{
    // Page header: the document's fields, the date and time at right; footer: its fields and
    // the page number in the middle.
    p.setPen(Qt::black);
    // Copies, because the placeholders are filled in anew for each page; the document's own fields
    // keep them.
    QVector<PrintPageField> head = headerFields, foot = footerFields;
    // "{page}" and "{pages}" in a field print as the page's number and the page count.
    for (auto *fields : {&head, &foot})
        for (PrintPageField &f : *fields)
            f.text.replace(QLatin1String("{page}"), QString::number(page + 1)).replace(QLatin1String("{pages}"), QString::number(pages));
    // The parameter `page` hides the member of that name, so the page setup is reached through
    // `this`.
    if (this->page.printDateTime)
        head << PrintPageField{printedAt.toString(QStringLiteral("dd.MM.yyyy hh:mm")), Qt::AlignRight, false};
    if (this->page.pageNumbers)
        foot << PrintPageField{QStringLiteral("Sayfa %1 / %2").arg(page + 1).arg(pages), Qt::AlignHCenter, false};
    drawPageFields(p, m, head, QRectF(0, 0, m.pageRect.width(), m.body.top()), Qt::AlignTop);
    drawPageFields(p, m, foot, QRectF(0, m.body.bottom(), m.pageRect.width(), m.pageRect.height() - m.body.bottom()),
                   Qt::AlignBottom);
    double y = m.body.top();
    // The band's column set: the document's, or one of the further sets.
    int set = -1;
    auto setOf = [&](int s) { return s >= 0 && s < columnSets.size() ? s : -1; };
    auto colsOf = [&](int s) -> const QVector<PrintColumn> & { return s < 0 ? columns : columnSets[s]; };
    // `runOn`: a left-aligned text, and the band's own caption in the first cell
    // (`caption`), run on into the empty cells after them: the captions of footers and totals
    // beside their sums.
    auto drawCells = [&](const QStringList &cells, double h, const QFont &f, bool header, bool runOn = false,
                         bool caption = false) {
        // These names hide the document's members on purpose of the set in use: below, `columns`,
        // `colX` and `colW` belong to the current band's set.
        const QVector<PrintColumn> &columns = colsOf(set);
        const QVector<double> &colX = set < 0 ? m.colX : m.setX[set], &colW = set < 0 ? m.colW : m.setW[set];
        for (int c = 0; c < columns.size(); ++c) {
            const QFont &cf = !header && columns[c].bold ? m.bold : f;
            p.setFont(cf);
            const QFontMetricsF fm(cf, p.device());
            double w = colW[c];
            const bool isCaption = caption && c == 0;
            // Widens the cell over the empty ones that follow it. A caption in the first cell with
            // empty second and third cells and a sum in the fourth gets the width of three
            // columns. Right-aligned and centred values stay in their own column so that they line
            // up with the figures above.
            if (runOn && !cells.value(c).isEmpty() && (isCaption || !(columns[c].align & (Qt::AlignRight | Qt::AlignHCenter))))
                for (int n = c + 1; n < columns.size() && cells.value(n).isEmpty(); ++n) w += colW[n];
            const QRectF cell(colX[c], y, w, h);
            if (header) {
                p.fillRect(cell, QColor(225, 225, 225));
                p.setPen(QColor(150, 150, 150));
                p.drawRect(cell);
                p.setPen(Qt::black);
            }
            const Qt::Alignment a = header || isCaption ? Qt::AlignLeft : columns[c].align;
            if (header) {
                p.drawText(cell.adjusted(m.dpmm * 0.6, 0, -m.dpmm * 0.6, 0), int(a | Qt::AlignVCenter | Qt::TextWordWrap),
                           cells.value(c));
                continue;
            }
            // A value is never cut: one too wide for its column wraps within it.
            const QString &t = cells.value(c);
            const QRectF inner = cell.adjusted(m.pad, 0, -m.pad, 0);
            // Half a pixel of tolerance keeps a value that fits its column exactly from being
            // wrapped by rounding.
            if (fm.horizontalAdvance(t) <= inner.width() + 0.5) {
                p.drawText(inner, int(a | Qt::AlignVCenter | Qt::TextDontClip), t);
            } else {
                QTextOption opt(a | Qt::AlignVCenter);
                opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                p.drawText(inner, t, opt);
            }
        }
    };
    // Repeats the captions on later pages, those of the set the first band uses, unless that band
    // is a header itself. The step down matches the room paginate() set aside.
    if (page > 0 && first < bands.size() && bands[first].kind != PrintBand::ColumnHeader) {
        set = setOf(bands[first].columnSet);
        QStringList caps;
        for (const auto &c : colsOf(set)) caps << c.caption;
        drawCells(caps, m.headerH, m.bold, true);
        y += m.headerH;
    }
    for (int i = first; i < last; ++i) {
        const PrintBand &b = bands[i];
        const double h = bandHeightAt(m, b, i);
        // drawCells() reads `set` by reference, so it has to be set before any cells of this band
        // are drawn.
        set = setOf(b.columnSet);
        switch (b.kind) {
        case PrintBand::Title:
            p.setFont(m.title);
            p.drawText(QRectF(0, y, m.pageRect.width(), h), Qt::AlignHCenter | Qt::AlignVCenter, b.text);
            break;
        case PrintBand::Criteria:
            p.setFont(m.normal);
            p.drawText(QRectF(0, y, m.pageRect.width(), h), Qt::AlignLeft | Qt::AlignVCenter, b.text);
            break;
        case PrintBand::ColumnHeader: {
            QStringList caps;
            for (const auto &c : colsOf(set)) caps << c.caption;
            drawCells(caps, h, m.bold, true);
            break;
        }
        case PrintBand::GroupHeader: {
            const double indent = b.level * 4 * m.dpmm;
            p.fillRect(QRectF(indent, y, m.pageRect.width() - indent, h), QColor(240, 240, 240));
            p.setFont(m.bold);
            p.drawText(QRectF(indent + m.dpmm, y, m.pageRect.width() - indent, h), Qt::AlignLeft | Qt::AlignVCenter, b.text);
            break;
        }
        case PrintBand::Detail:
            if (b.background.isValid()) p.fillRect(QRectF(0, y, m.pageRect.width(), h), b.background);
            drawCells(b.cells, h, m.normal, false);
            p.setPen(QColor(220, 220, 220));
            p.drawLine(QPointF(0, y + h), QPointF(m.pageRect.width(), y + h));
            p.setPen(Qt::black);
            break;
        case PrintBand::Blocks: {
            const qsizetype n = qMax<qsizetype>(1, b.cells.size());
            // The boxes share the width left after the 3 mm gaps: three cells on 900 pixels with
            // gaps of 30 are (900 - 60) / 3 = 280 wide and start at 0, 310 and 620. An empty cell
            // draws no frame but keeps its place.
            const double gap = 3 * m.dpmm, w = (m.pageRect.width() - gap * double(n - 1)) / double(n);
            p.setFont(m.normal);
            for (qsizetype c = 0; c < b.cells.size(); ++c) {
                if (b.cells[c].isEmpty()) continue;
                const QRectF box(double(c) * (w + gap), y, w, h - m.rowH * 0.25);
                p.setPen(QColor(150, 150, 150));
                p.drawRect(box);
                p.setPen(Qt::black);
                double ly = box.top() + m.rowH * 0.1;
                for (const QString &line : b.cells[c].split(u'\n')) {
                    p.drawText(QRectF(box.left() + m.dpmm, ly, box.width() - 2 * m.dpmm, m.rowH), Qt::AlignLeft | Qt::AlignVCenter,
                               line);
                    ly += m.rowH;
                }
            }
            break;
        }
        case PrintBand::Picture: {
            const QSizeF size = pictureSize(m, b.image);
            // A null picture has an empty size and draws nothing. The quarter row above is half of
            // the extra half row in bandHeightAt(), so the space is equal above and below.
            if (!size.isEmpty())
                p.drawImage(QRectF((m.pageRect.width() - size.width()) / 2, y + m.rowH * 0.25, size.width(), size.height()), b.image);
            break;
        }
        case PrintBand::GroupFooter:
        case PrintBand::Summary: {
            p.setPen(Qt::black);
            p.drawLine(QPointF(0, y + 0.5), QPointF(m.pageRect.width(), y + 0.5));
            QStringList cells = b.cells;
            // The text serves as caption only when the first cell is free. The list is filled up
            // to the column count first, so that there is a first cell to write to even when the
            // band came without cells.
            const bool caption = !b.text.isEmpty() && (cells.isEmpty() || cells.value(0).isEmpty());
            if (caption) {
                while (cells.size() < colsOf(set).size()) cells << QString();
                if (!cells.isEmpty()) cells[0] = b.text;
            }
            drawCells(cells, h, m.bold, false, true, caption);
            break;
        }
        }
        y += h;
    }
}

// Measures on the given device because fonts and resolution decide the breaks, so the count can
// differ between devices. It also leaves the document's page layout set on that device.
int PrintDocument::pageCount(QPagedPaintDevice *device) const
{
    applyPageLayout(device);
    Metrics m;
    setupMetrics(m, *this, device);
    return int(paginate(m).size());
}

bool PrintDocument::render(QPagedPaintDevice *device) const
{
    // The layout has to be set before the painter begins; set later it would not reach the first
    // page.
    applyPageLayout(device);
    QPainter p;
    if (!p.begin(device)) return false;
    Metrics m;
    setupMetrics(m, *this, device);
    const QVector<int> starts = paginate(m);
    for (int pg = 0; pg < starts.size(); ++pg) {
        // begin() has already opened the first page, so only the following ones are asked for.
        if (pg > 0) device->newPage();
        const int last = pg + 1 < starts.size() ? starts[pg + 1] : int(bands.size());
        paintPage(p, m, pg, int(starts.size()), starts[pg], last);
    }
    p.end();
    return true;
}

// The content without any layout: one string per band, cells joined by "|", then the page fields
// with their placeholders as written. Totals show their caption in an empty first cell, as on
// paper.
QStringList PrintDocument::texts() const
{
    QStringList out;
    for (const auto &b : bands) {
        if (b.kind == PrintBand::ColumnHeader) {
            QStringList caps;
            const bool own = b.columnSet >= 0 && b.columnSet < columnSets.size();
            for (const auto &c : own ? columnSets[b.columnSet] : columns) caps << c.caption;
            out << caps.join(u'|');
        } else if (!b.cells.isEmpty()) {
            QStringList cells = b.cells;
            if (!b.text.isEmpty() && cells.value(0).isEmpty()) cells[0] = b.text;
            out << cells.join(u'|');
        } else {
            out << b.text;
        }
    }
    for (const auto *fields : {&headerFields, &footerFields})
        for (const PrintPageField &f : *fields) out << f.text;
    return out;
}

// --- documents from layouts and grids ---------------------------------------------------------

static QVariant rawOf(QAbstractItemModel *m, int r, int c)
{
    // The raw value comes first; a model that does not know that role is read through the standard
    // edit role.
    const QModelIndex i = m->index(r, c);
    QVariant v = m->data(i, FieldRole::Value);
    if (!v.isValid()) v = m->data(i, Qt::EditRole);
    return v;
}

// Finds a column by its field name, or by its caption when the header has no name, without regard
// to case. The first match wins; -1 means the model has no such field, which the callers print as
// empty.
static int modelColumn(QAbstractItemModel *m, const QString &field)
{
    for (int c = 0; c < m->columnCount(); ++c) {
        QString n = m->headerData(c, Qt::Horizontal, FieldRole::Name).toString();
        if (n.isEmpty()) n = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (n.compare(field, Qt::CaseInsensitive) == 0) return c;
    }
    return -1;
}

// Builds a grouped report in one pass over the sorted rows: a change of group closes the old
// levels with their footers, opens the new ones, then the detail line follows and is added to all
// the sums. Without a model the document has only its page setup and title.
PrintDocument BuildReport(const ReportLayout &l)
{
    using namespace GridFormat;
    PrintDocument d;
    d.page = l.page;
    d.title = l.title;
    QAbstractItemModel *m = l.model;
    if (!m) return d;
    // Kept side by side with d.columns, one entry per field; a col of -1 keeps the column but
    // leaves its cells without a value.
    struct F { int col; QString format, valueList; SummaryKind summary; };
    QVector<F> fields;
    for (const ReportField &rf : l.fields) {
        const int c = modelColumn(m, rf.field);
        F f{c, rf.format, {}, rf.summary};
        PrintColumn pc;
        pc.caption = rf.caption;
        if (c >= 0) {
            if (pc.caption.isEmpty()) pc.caption = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (f.format.isEmpty()) f.format = m->headerData(c, Qt::Horizontal, FieldRole::DisplayFormat).toString();
            f.valueList = m->headerData(c, Qt::Horizontal, FieldRole::ValueListName).toString();
        }
        pc.weight = rf.widthMm > 0 ? rf.widthMm : 30;
        // A number shown through a value list prints as its text, so it is aligned left like text.
        // An alignment given in the layout comes before both.
        const bool numeric = c >= 0 && f.valueList.isEmpty() && isNumericType(m->headerData(c, Qt::Horizontal, FieldRole::FieldType).toInt());
        pc.align = rf.align ? rf.align : (numeric ? Qt::AlignRight : Qt::AlignLeft);
        pc.bold = rf.bold;
        d.columns << pc;
        fields << f;
    }
    if (!l.title.isEmpty()) d.bands << PrintBand{PrintBand::Title, 0, l.title};
    if (!l.criteria.isEmpty()) d.bands << PrintBand{PrintBand::Criteria, 0, l.criteria};
    d.bands << PrintBand{PrintBand::ColumnHeader};
    // Page fields: their text and the first row's value of their field.
    auto pageFields = [&](const QVector<ReportPageField> &in) {
        QVector<PrintPageField> out;
        for (const ReportPageField &pf : in) {
            QString t = pf.text;
            const int c = pf.field.isEmpty() ? -1 : modelColumn(m, pf.field);
            // Takes row 0 in the model's own order, not the first row after the group sort. An
            // empty model adds nothing to the fixed text.
            if (c >= 0 && m->rowCount() > 0)
                t += formatValue(rawOf(m, 0, c), m->headerData(c, Qt::Horizontal, FieldRole::DisplayFormat).toString(),
                                 m->headerData(c, Qt::Horizontal, FieldRole::ValueListName).toString());
            out << PrintPageField{t, pf.align, pf.bold};
        }
        return out;
    };
    d.headerFields = pageFields(l.pageHeader);
    d.footerFields = pageFields(l.pageFooter);

    QVector<int> groupCols;
    for (const auto &g : l.groups) groupCols << modelColumn(m, g.field);
    QVector<int> rows(m->rowCount());
    for (int r = 0; r < rows.size(); ++r) rows[r] = r;
    // Sorts row numbers, leaving the model as it is. Rows of a group must lie together, or the
    // loop below would open the group more than once; the stable sort keeps the model's order
    // within a group. Group fields the model lacks are passed over.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        for (int gc : groupCols) {
            if (gc < 0) continue;
            const int c = compareValues(rawOf(m, a, gc), rawOf(m, b, gc));
            if (c) return c < 0;
        }
        return false;
    });

    // Sums per open group level and for the whole report.
    struct Acc { QVector<double> sum; QVector<int> n; QVector<QVariant> min, max; int rows = 0; };
    auto fresh = [&] { Acc a; a.sum.fill(0, fields.size()); a.n.fill(0, fields.size()); a.min.resize(fields.size()); a.max.resize(fields.size()); return a; };
    // acc[0] belongs to the whole report and acc[g + 1] to group level g. Each row is added to all
    // of them, so closing a group needs no carrying over to the outer levels.
    QVector<Acc> acc(groupCols.size() + 1, fresh());
    QVector<QVariant> current(groupCols.size());
    // Count gives the rows, Average divides only by the values that were numbers. Four rows of
    // which two hold 10 and 20 and two hold no number give a count of 4 and an average of 15. With
    // no numbers at all the average stays empty instead of dividing by 0.
    auto footerCells = [&](const Acc &a) {
        QStringList cells;
        for (int i = 0; i < fields.size(); ++i) {
            QVariant v;
            switch (fields[i].summary) {
            case SummaryKind::Sum: v = a.sum[i]; break;
            case SummaryKind::Count: v = a.rows; break;
            case SummaryKind::Average: v = a.n[i] ? QVariant(a.sum[i] / a.n[i]) : QVariant(); break;
            case SummaryKind::Min: v = a.min[i]; break;
            case SummaryKind::Max: v = a.max[i]; break;
            case SummaryKind::None: break;
            }
            cells << (fields[i].summary == SummaryKind::Count ? QString::number(a.rows) : formatValue(v, fields[i].format));
        }
        return cells;
    };
    auto groupText = [&](int level, const QString &tmpl, const QString &fallback) {
        const int gc = groupCols[level];
        const QString value = gc >= 0 ? formatValue(current[level], m->headerData(gc, Qt::Horizontal, FieldRole::DisplayFormat).toString(),
                                                    m->headerData(gc, Qt::Horizontal, FieldRole::ValueListName).toString())
                                      : QString();
        return (tmpl.isEmpty() ? fallback : tmpl).arg(value);
    };
    // Closes from the innermost level outwards, so inner totals print above outer ones. The sums
    // start afresh even where a level prints no footer, or they would run into the next group.
    auto closeFrom = [&](int level) {
        for (int g = int(groupCols.size()) - 1; g >= level; --g) {
            if (l.groups[g].footer) {
                PrintBand b{PrintBand::GroupFooter, g, groupText(g, l.groups[g].footerText, QStringLiteral("%1 Toplam")), footerCells(acc[g + 1])};
                d.bands << b;
            }
            acc[g + 1] = fresh();
        }
    };
    bool firstRow = true;
    for (int r : rows) {
        int changed = int(groupCols.size());
        // Looks for the outermost level that changed; all levels inside it open anew even if their
        // own value is the same. With city over dealer, a new city prints both headers. The null
        // check keeps an absent value apart from one that merely compares equal to it.
        for (int g = 0; g < groupCols.size(); ++g) {
            const QVariant v = groupCols[g] >= 0 ? rawOf(m, r, groupCols[g]) : QVariant();
            if (firstRow || compareValues(v, current[g]) != 0 || v.isNull() != current[g].isNull()) { changed = g; break; }
        }
        if (changed < groupCols.size()) {
            // Must come before `current` is overwritten, because the footers take their group
            // value from it.
            if (!firstRow) closeFrom(changed);
            for (int g = changed; g < groupCols.size(); ++g) {
                current[g] = groupCols[g] >= 0 ? rawOf(m, r, groupCols[g]) : QVariant();
                const QString cap = groupCols[g] >= 0 ? m->headerData(groupCols[g], Qt::Horizontal, Qt::DisplayRole).toString() : l.groups[g].field;
                d.bands << PrintBand{PrintBand::GroupHeader, g, groupText(g, l.groups[g].header, cap + QStringLiteral(": %1"))};
            }
        }
        firstRow = false;
        PrintBand det{PrintBand::Detail, int(groupCols.size())};
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant v = fields[i].col >= 0 ? rawOf(m, r, fields[i].col) : QVariant();
            det.cells << formatValue(v, fields[i].format, fields[i].valueList);
            for (Acc &a : acc) {
                double x;
                if (toNumber(v, x)) { a.sum[i] += x; ++a.n[i]; }
                // Min and max work on any comparable value, not only on numbers, so they are kept
                // as raw values. Null values take no part.
                if (v.isValid() && !v.isNull()) {
                    if (!a.min[i].isValid() || compareValues(v, a.min[i]) < 0) a.min[i] = v;
                    if (!a.max[i].isValid() || compareValues(v, a.max[i]) > 0) a.max[i] = v;
                }
            }
        }
        for (Acc &a : acc) ++a.rows;
        d.bands << det;
    }
    // The last groups have no following row to close them. Without any rows no group was opened
    // and there is nothing to close.
    if (!firstRow) closeFrom(0);
    bool anySummary = false;
    for (const auto &f : fields) anySummary |= f.summary != SummaryKind::None;
    // closeFrom() never resets acc[0], so it still holds the sums of all rows here. A layout
    // without a single summary gets no total line.
    if (l.grandTotal && anySummary) d.bands << PrintBand{PrintBand::Summary, 0, l.grandTotalText, footerCells(acc[0])};
    return d;
}

// Prints a grid as it is shown: its visible columns in their order, its groups, row colours and
// footer. Cell texts come ready from the grid model, so nothing is formatted or summed here.
PrintDocument BuildGridPrint(GridView *grid, const GridPrintOptions &o)
{
    PrintDocument d;
    d.page = o.page;
    d.title = o.title;
    if (!grid) return d;
    GridModel *m = grid->gridModel();
    QVector<int> cols;
    for (const QString &f : grid->visibleFields()) cols << grid->columnIndex(f);
    for (int c : cols) {
        const GridColumn &gc = m->column(c);
        // The pixel width on screen serves as weight, with at least 20 so that a very narrow
        // column still gets a share of the page.
        d.columns << PrintColumn{gc.caption, double(qMax(20, gc.width)), (gc.alignment & Qt::AlignRight) ? Qt::AlignRight : Qt::AlignLeft};
    }
    if (!o.title.isEmpty()) d.bands << PrintBand{PrintBand::Title, 0, o.title};
    if (!o.criteria.isEmpty()) d.bands << PrintBand{PrintBand::Criteria, 0, o.criteria};
    d.bands << PrintBand{PrintBand::ColumnHeader};
    // A std::function rather than a plain lambda, as it calls itself for the groups below. A node
    // with children prints their headers and goes into the open ones, or into all with
    // expandGroups; a closed group leaves just its header line. A node without children prints its
    // rows.
    std::function<void(const GridModel::GroupNode *, int)> walk = [&](const GridModel::GroupNode *n, int depth) {
        if (!n->children.empty()) {
            for (const auto &ch : n->children) {
                d.bands << PrintBand{PrintBand::GroupHeader, ch->level, m->groupRowText(ch.get())};
                if (o.expandGroups || grid->isGroupOpen(ch.get())) walk(ch.get(), depth + 1);
            }
            return;
        }
        // The range runs over shown positions, without `last`; shownSourceRow() turns each into
        // the row that the text and colour calls take.
        for (int i = n->first; i < n->last; ++i) {
            const int srow = m->shownSourceRow(i);
            PrintBand b{PrintBand::Detail, depth};
            for (int c : cols) b.cells << m->displayText(srow, c);
            b.background = m->rowBackground(srow);
            d.bands << b;
        }
    };
    walk(m->rootNode(), 0);
    bool footer = false;
    PrintBand sum{PrintBand::Summary};
    for (int c : cols) {
        sum.cells << m->footerText(c);
        footer |= m->column(c).footerSummary != SummaryKind::None;
    }
    // The sums print only when a visible column has one and the footer is shown in the grid.
    if (footer && grid->isFooterVisible()) d.bands << sum;
    return d;
}

// Reads the source once from its start. Header rows are not printed where they occur but gathered
// into one caption per column, so the columns can be made only after the last row, and the bands
// wait in `body` until then.
PrintDocument BuildSourcePrint(ExportSource &src, const QString &title, const PrintPageSetup &page)
{
    PrintDocument d;
    d.page = page;
    d.title = title;
    const QVector<ExportColumn> cols = src.columns();
    QVector<QStringList> captions(cols.size());
    QVector<PrintBand> body;
    src.rewind();
    ExportRow row;
    while (src.next(row)) {
        if (row.kind == ExportRow::Header) {
            for (int c = 0; c < cols.size(); ++c)
                if (!row.texts.value(c).isEmpty()) captions[c] << row.texts.value(c);
            continue;
        }
        PrintBand b{row.kind == ExportRow::Group ? PrintBand::GroupHeader : (row.kind == ExportRow::Footer ? PrintBand::Summary : PrintBand::Detail), row.level};
        if (row.kind == ExportRow::Group) b.text = row.groupText;
        else b.cells = row.texts;
        body << b;
    }
    // Several header rows become one caption: "Bursa" above "Adet" prints as "Bursa / Adet". Empty
    // header cells were left out, so no stray separators appear.
    for (int c = 0; c < cols.size(); ++c)
        d.columns << PrintColumn{captions[c].join(QStringLiteral(" / ")), double(qMax(20, cols[c].widthPx)), cols[c].rightAligned ? Qt::AlignRight : Qt::AlignLeft};
    if (!title.isEmpty()) d.bands << PrintBand{PrintBand::Title, 0, title};
    d.bands << PrintBand{PrintBand::ColumnHeader};
    d.bands += body;
    return d;
}

QString WritePdf(const PrintDocument &doc, const QString &fileName)
{
    const ExportWriteResult r = WriteViaTemporary(fileName, [&doc](const QString &tmp) -> QString {
        QPdfWriter w(tmp);
        // Set before rendering, because all the metrics follow from the resolution of the device.
        w.setResolution(300);
        w.setCreator(QStringLiteral("Velmora"));
        w.setTitle(doc.title);
        if (!doc.render(&w)) return QStringLiteral("PDF dosyası oluşturulamadı.");
        return {};
    });
    return r.ok ? QString() : r.error;
}

// True means that the mail program was started, not that anything was sent. The PDF stays in its
// temporary folder, since the program may read it after this returns. Failures are shown to the
// user here, so the caller need not do so.
bool MailDocumentAsPdf(const PrintDocument &doc, const QString &fileName)
{
    const QString file = NewPrivateTempFolder() + fileName;
    const QString err = WritePdf(doc, file);
    if (!err.isEmpty()) {
        Ui().message(MsgKind::Error, QStringLiteral("Hata:") + err, {});
        return false;
    }
    if (Ui().startProgram(QStringLiteral("xdg-email"), {QStringLiteral("--subject"), doc.title, QStringLiteral("--attach"), file}))
        return true;
    Ui().message(MsgKind::Error, QStringLiteral("Hata:E-posta programı başlatılamadı."), {});
    return false;
}

bool PrintDocumentTo(const PrintDocument &doc, QPrinter *printer) { return printer && doc.render(printer); }

int PreviewDocument(const PrintDocument &doc, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    doc.applyPageLayout(&printer);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName(QStringLiteral("PrintPreview"));
    dlg.setWindowTitle(doc.title.isEmpty() ? QStringLiteral("Önizleme") : doc.title);
    // Renders the whole document again each time the preview asks for it. `doc` is held by
    // reference, which is enough because the dialog is local to this call.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&doc](QPrinter *p) { doc.render(p); });
    return Ui().execDialog(&dlg);
}

// Adds another document's bands behind those of `doc`. Its title becomes a criteria line and its
// title band is dropped, so the title does not appear twice. Its page setup and page fields are
// not taken over.
void AppendPrintSection(PrintDocument &doc, const PrintDocument &part)
{
    if (!part.title.isEmpty()) doc.bands << PrintBand{PrintBand::Criteria, 0, part.title};
    // The part's own further sets follow its columns, so its band numbers move by one base.
    const int base = int(doc.columnSets.size());
    doc.columnSets << part.columns;
    for (const auto &extra : part.columnSets) doc.columnSets << extra;
    for (PrintBand b : part.bands) {
        if (b.kind == PrintBand::Title) continue;
        // With two sets already in `doc` the base is 2: the part's own columns become set 2, and
        // its further set 0 becomes set 3. A band with -1 therefore gets 2 and one with 0 gets 3.
        b.columnSet = b.columnSet < 0 ? base : base + 1 + b.columnSet;
        doc.bands << b;
    }
}

int PreviewGrid(GridView *grid, const GridPrintOptions &options) { return PreviewDocument(BuildGridPrint(grid, options), grid); }
int PreviewReport(const ReportLayout &layout) { return PreviewDocument(BuildReport(layout)); }
