/*
 * Turns the bands of a print document into files other than paper. RTF is written directly, band
 * by band, as table rows and paragraphs. The workbook and the text file share PrintSource, which
 * plays the same bands back as export rows for the general writers. SavePrintAs() ties it
 * together: it asks for a name, stops quietly on an empty one and picks the writer by kind.
 * Pagination plays no part here, so only the first column header band is written.
 */
#include "core/print/print_export.h"

#include "core/export/export_table.h"
#include "core/export/rtf_writer.h"
#include "core/ui/ui_service.h"

#include <QFileInfo>

#include <QLocale>
#include <algorithm>

namespace {

// A shown number ("1.234,56", "-12", "80") back to its value, so that the workbook holds numbers.
QVariant printedValue(const QString &text)
{
    // Reads the text by Turkish rules, the point grouping thousands and the comma starting the
    // decimals: "1.234,56" gives 1234.56. Text that is no number comes back trimmed, and blank
    // text gives an invalid value rather than 0, so an empty cell does not turn into a zero.
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    bool ok = false;
    const double d = QLocale(QLocale::Turkish, QLocale::Turkey).toDouble(t, &ok);
    if (ok) return d;
    return t;
}

// The bands of a document as export rows: title and criteria lines and group headers as
// group rows, the column captions as the header, details as data and totals as footers.
class PrintSource : public ExportSource {
public:
    explicit PrintSource(const PrintDocument &doc) : m_doc(doc) {}
    QVector<ExportColumn> columns() const override
    {
        QVector<ExportColumn> cols;
        for (const PrintColumn &c : m_doc.columns) {
            ExportColumn e;
            e.caption = c.caption;
            e.widthPx = int(qBound(40.0, c.weight * 4, 400.0));
            e.rightAligned = (c.align & Qt::AlignRight) != 0;
            cols << e;
        }
        return cols;
    }
    // next() steps forward before it reads, so the start position is -1, one before the first
    // band. The header flag goes back too, or a second pass would have no captions.
    void rewind() override { m_pos = -1; m_headerDone = false; }
    bool next(ExportRow &row) override
    {
        row = ExportRow();
        // One call may pass over several bands: empty titles, repeated headers and the kinds the
        // switch does not list, Blocks and Picture, give no row and the loop moves on.
        while (++m_pos < m_doc.bands.size()) {
            const PrintBand &b = m_doc.bands[m_pos];
            switch (b.kind) {
            case PrintBand::Title:
            case PrintBand::Criteria:
            case PrintBand::GroupHeader:
                if (b.text.isEmpty()) continue;
                row.kind = ExportRow::Group;
                row.level = b.kind == PrintBand::GroupHeader ? b.level : 0;
                row.groupText = b.text;
                return true;
            case PrintBand::ColumnHeader:
                if (m_headerDone) continue;
                m_headerDone = true;
                row.kind = ExportRow::Header;
                for (const PrintColumn &c : m_doc.columns) row.texts << c.caption;
                return true;
            case PrintBand::Detail:
            case PrintBand::GroupFooter:
            case PrintBand::Summary:
                row.kind = b.kind == PrintBand::Detail ? ExportRow::Data : ExportRow::Footer;
                row.texts = b.cells;
                for (const QString &c : b.cells) row.values << printedValue(c);
                // The caption of a total goes into the first cell only when that cell is empty, so
                // it cannot replace a figure. Text and value are both set, as the two lists run
                // side by side.
                if (b.kind != PrintBand::Detail && !b.text.isEmpty() && !row.texts.isEmpty() && row.texts[0].isEmpty())
                    row.texts[0] = b.text, row.values[0] = b.text;
                return true;
            }
        }
        return false;
    }
    QString sheetName() const override { return QStringLiteral("Rapor"); }

private:
    // A reference, not a copy: the document has to outlive the source.
    const PrintDocument &m_doc;
    int m_pos = -1;
    bool m_headerDone = false;
};

} // namespace

QString WritePrintRtf(const PrintDocument &doc, const QString &fileName)
{
    const bool landscape = doc.page.orientation == QPageLayout::Landscape;
    // A4 less two margins of 1134 twips: 16838 - 2268 = 14570 across in landscape, 11906 - 2268 =
    // 9638 in portrait.
    const int width = landscape ? 14570 : 9638;   // twips inside 2 cm margins
    double total = 0;
    for (const PrintColumn &c : doc.columns) total += c.weight > 0 ? c.weight : 1;
    QString cellDefs = QStringLiteral("\\trowd\\trgaph40");
    double at = 0;
    for (const PrintColumn &c : doc.columns) {
        // \cellx takes the right edge of a cell from the left of the row, not its width, so the
        // shares are added up. Weights 1, 1, 2 on 9638 twips give 2409, 4819 and 9638. A weight of
        // 0 or less counts as 1, here as in the total.
        at += (c.weight > 0 ? c.weight : 1) / std::max(1.0, total) * width;
        cellDefs += QStringLiteral("\\cellx%1").arg(int(at));
    }
    const auto row = [&](const QStringList &cells, bool bold) -> QString {
        QString r = cellDefs + QLatin1Char('\n');
        // Runs over the columns and not the cells, so that each row has as many \cell marks as
        // cellDefs has \cellx edges; missing cells come out empty.
        for (int i = 0; i < doc.columns.size(); ++i) {
            const bool right = (doc.columns[i].align & Qt::AlignRight) != 0;
            r += QStringLiteral("\\pard\\intbl%1\\fs16 %2%3%4\\cell\n")
                     .arg(right ? QStringLiteral("\\qr") : QString(), bold ? QStringLiteral("{\\b ") : QString(),
                          RtfText(cells.value(i)), bold ? QStringLiteral("}") : QString());
        }
        return r + QStringLiteral("\\row\n");
    };
    QString body;
    if (landscape) body += QStringLiteral("\\landscape\\paperw16838\\paperh11906\n");
    body += QStringLiteral("{\\footer\\pard\\qc\\fs16 ") + RtfText(QStringLiteral("Sayfa ")) + RtfPageNumber() +
            QStringLiteral("\\par}\n");
    bool headerDone = false;
    for (const PrintBand &b : doc.bands) {
        switch (b.kind) {
        case PrintBand::Title: body += QStringLiteral("\\pard\\qc{\\b\\fs24 ") + RtfText(b.text) + QStringLiteral("}\\par\n"); break;
        case PrintBand::Criteria: body += QStringLiteral("\\pard\\qc\\fs18 ") + RtfText(b.text) + QStringLiteral("\\par\n"); break;
        case PrintBand::ColumnHeader:
            if (!headerDone) {
                QStringList caps;
                for (const PrintColumn &c : doc.columns) caps << c.caption;
                body += row(caps, true);
                headerDone = true;
            }
            break;
        case PrintBand::GroupHeader:
            body += QStringLiteral("\\pard\\fs18{\\b ") + RtfText(b.text) + QStringLiteral("}\\par\n");
            break;
        case PrintBand::Detail: body += row(b.cells, false); break;
        case PrintBand::GroupFooter:
        case PrintBand::Summary: {
            QStringList cells = b.cells;
            if (!b.text.isEmpty() && (cells.isEmpty() || cells[0].isEmpty())) {
                if (cells.isEmpty()) cells << QString();
                cells[0] = b.text;
            }
            body += row(cells, true);
            break;
        }
        }
    }
    return WriteRtfFile(fileName, RtfDocument(body));
}

QString WritePrintXlsx(const PrintDocument &doc, const QString &fileName)
{
    PrintSource src(doc);
    return WriteXlsx(src, fileName).error;
}

QString WritePrintText(const PrintDocument &doc, const QString &fileName)
{
    PrintSource src(doc);
    return WriteFixedText(src, fileName).error;
}

QString AskPrintFileName(PrintFileKind kind)
{
    struct Kind { const char *title, *suffix; };
    static const Kind kinds[] = {{"Worde Aktar", "rtf"}, {"Excele Aktar", "xlsx"}, {"Metin Belgesi Olarak Sakla", "txt"}};
    // The enum starts at 1 and the table at 0; a kind outside the range is pulled to the nearest
    // entry.
    const int k = qBound(1, int(kind), 3) - 1;
    // The chosen kind's filter entry comes first, so the file dialog starts on it.
    QStringList filters{QStringLiteral("Zengin Metin Biçimi (*.rtf)"), QStringLiteral("Excel Belgesi (*.xlsx)"),
                        QStringLiteral("Metin Dosyaları (*.txt)")};
    filters.move(k, 0);
    QString file = Ui().saveFileName(QString::fromUtf8(kinds[k].title), QString(), filters.join(QStringLiteral(";;")));
    if (file.isEmpty()) return file;
    const QString ext = QLatin1String(kinds[k].suffix);
    const QString suffix = QFileInfo(file).suffix().toLower();
    // "list" becomes "list.rtf" for the Word kind and "list.xls" becomes "list.xlsx" for the
    // workbook. Other suffixes stay as typed.
    if (suffix.isEmpty()) file += u'.' + ext;
    else if (suffix == QLatin1String("xls") && ext == QLatin1String("xlsx")) file += u'x';
    return file;
}

QString SavePrintAs(PrintFileKind kind, const PrintDocument &doc)
{
    const QString file = AskPrintFileName(kind);
    if (file.isEmpty()) return {};
    switch (kind) {
    case PrintFileKind::Rtf: return WritePrintRtf(doc, file);
    case PrintFileKind::Xlsx: return WritePrintXlsx(doc, file);
    case PrintFileKind::Text: break;
    }
    return WritePrintText(doc, file);
}
