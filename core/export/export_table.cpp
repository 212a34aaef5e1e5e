/*
 * Writes the rows of an ExportSource as an xlsx workbook, an HTML table, spreadsheet XML or
 * fixed-width text. Each writer reads the column list, rewinds the source and pulls rows with
 * next() into a reused ExportRow, choosing the output by row kind. The bytes go to a temporary
 * file beside the target, which takes the target's place only after writing has succeeded. The
 * reading position lives in the source, so two writers cannot use the same one at once.
 */
#include "core/export/export_table.h"

#include "core/grid/grid_format.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

using namespace GridFormat;

// The callback writes the whole file at the given path and returns an empty text for success or
// else the message. It must have closed the file by then, because the rename follows. A failure
// leaves an existing target as it was.
ExportWriteResult WriteViaTemporary(const QString &target, const std::function<QString(const QString &)> &write)
{
    ExportWriteResult r;
    const QFileInfo fi(target);
    const QString dir = fi.absolutePath();
    if (!QFileInfo(dir).isDir()) {
        r.error = QStringLiteral("Klasör bulunamadı: ") + dir;
        return r;
    }
    // The temporary lies in the target's folder, since rename works only within one file system.
    // For report.xlsx and the random number 255 the name is .report.xlsx.000000ff.tmp.
    QString tmp;
    for (int i = 0; i < 20; ++i) {
        tmp = dir + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (!QFileInfo::exists(tmp)) break;
    }
    const QString err = write(tmp);
    if (!err.isEmpty()) {
        QFile::remove(tmp);
        r.error = err;
        return r;
    }
    // rename(2) replaces an existing file in one step.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(fi.absoluteFilePath()).constData()) != 0) {
        // errno is turned into text before the remove, which could overwrite it.
        r.error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(tmp);
        return r;
    }
    r.ok = true;
    return r;
}

// The callback only prints: the stream keeps a write failure in its status, which is looked at
// once the callback is done.
ExportWriteResult WriteTextViaTemporary(const QString &target, const std::function<void(QTextStream &out)> &write)
{
    return WriteViaTemporary(target, [&write](const QString &tmp) -> QString {
        QFile f(tmp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return f.errorString();
        QTextStream out(&f);
        out.setEncoding(QStringConverter::Utf8);
        write(out);
        // The stream's buffer has to reach f before f is closed. The error is asked for again
        // after close(), so a failure seen only there still prevents the rename.
        out.flush();
        if (out.status() != QTextStream::Ok || !f.flush()) return f.errorString();
        f.close();
        return f.error() == QFile::NoError ? QString() : f.errorString();
    });
}

namespace {

// A QDate gets midnight as its time. Milliseconds join the seconds: 12 s and 250 ms give 12.25.
lxw_datetime toLxw(const QVariant &v)
{
    // Straight from the fields: no time-zone work for plain dates.
    lxw_datetime d{};
    QDate date;
    QTime time(0, 0);
    if (v.typeId() == QMetaType::QDate) {
        date = v.toDate();
    } else {
        const QDateTime dt = v.toDateTime();
        date = dt.date();
        time = dt.time();
    }
    date.getDate(&d.year, &d.month, &d.day);
    d.hour = time.hour();
    d.min = time.minute();
    d.sec = time.second() + time.msec() / 1000.0;
    return d;
}

QString lxwError(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

}  // namespace

// Writes typed cells, so dates and numbers stay usable in formulas. The first failing cell ends
// the row loop.
ExportWriteResult WriteXlsx(ExportSource &src, const QString &fileName)
{
    return WriteViaTemporary(fileName, [&src](const QString &tmp) -> QString {
        lxw_workbook_options opts{};
        // In this mode the library holds only the current row and writes it out when a later one
        // begins, so rows must come in ascending order.
        opts.constant_memory = LXW_TRUE;
        const QByteArray path = QFile::encodeName(tmp);
        lxw_workbook *wb = workbook_new_opt(path.constData(), &opts);
        if (!wb) return QStringLiteral("Dosya oluşturulamadı.");
        // Excel takes at most 31 characters for a worksheet name.
        const QByteArray sheetName = src.sheetName().left(31).toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName.constData());
        const QVector<ExportColumn> cols = src.columns();
        // The formats belong to the workbook and are freed by workbook_close, so none is released
        // here.
        lxw_format *bold = workbook_add_format(wb);
        format_set_bold(bold);
        lxw_format *header = workbook_add_format(wb);
        format_set_bold(header);
        format_set_bg_color(header, 0xD9D9D9);
        format_set_border(header, LXW_BORDER_THIN);
        lxw_format *dateFmt = workbook_add_format(wb);
        format_set_num_format(dateFmt, "dd.mm.yyyy");
        lxw_format *dateTimeFmt = workbook_add_format(wb);
        format_set_num_format(dateTimeFmt, "dd.mm.yyyy hh:mm");
        lxw_format *timeFmt = workbook_add_format(wb);
        format_set_num_format(timeFmt, "hh:mm");
        // A null numFmt entry means the default format. footFmt is filled for every column,
        // because the bold face and top line are needed even without a number format.
        QVector<lxw_format *> numFmt(cols.size(), nullptr), footFmt(cols.size(), nullptr);
        for (int c = 0; c < cols.size(); ++c) {
            const bool isInt = cols[c].fieldType == QMetaType::Int || cols[c].fieldType == QMetaType::LongLong;
            const QByteArray nf = excelNumberFormat(cols[c].displayFormat, isInt).toUtf8();
            if (!nf.isEmpty()) {
                numFmt[c] = workbook_add_format(wb);
                format_set_num_format(numFmt[c], nf.constData());
            }
            footFmt[c] = workbook_add_format(wb);
            format_set_bold(footFmt[c]);
            format_set_top(footFmt[c], LXW_BORDER_THIN);
            if (!nf.isEmpty()) format_set_num_format(footFmt[c], nf.constData());
            // Widths are counted in characters, taken as 7 pixels each: 140 px gives 20, 21 px
            // gives 3 and is raised to 6, 700 px gives 100 and is cut to 80.
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qBound(6.0, cols[c].widthPx / 7.0, 80.0), nullptr);
        }
        // Data cells are written from row.values, so their texts are not asked for. The setting
        // stays in the source, so it is put back after the loop, also when a write failed.
        src.setWantTexts(false);
        src.rewind();
        ExportRow row;
        lxw_row_t r = 0;
        // Picks the cell type from the variant's type. A null value writes nothing and counts as
        // success. Text falls through to the last line and gets no format.
        auto writeValue = [&](lxw_row_t rr, lxw_col_t c, const QVariant &v, lxw_format *nf) -> lxw_error {
            if (!v.isValid() || v.isNull()) return LXW_NO_ERROR;
            switch (v.typeId()) {
            case QMetaType::QDate: { lxw_datetime d = toLxw(v); return worksheet_write_datetime(ws, rr, c, &d, dateFmt); }
            case QMetaType::QDateTime: {
                lxw_datetime d = toLxw(v);
                // Midnight is taken as no time: 5 March 2024 00:00 shows as 05.03.2024, 14:30 that
                // day as 05.03.2024 14:30.
                return worksheet_write_datetime(ws, rr, c, &d, v.toDateTime().time() == QTime(0, 0) ? dateFmt : dateTimeFmt);
            }
            // A time of day is the fraction of a day it has gone.
            case QMetaType::QTime:
                // 18:00 is 64800000 ms of 86400000 and is stored as 0.75.
                return worksheet_write_number(ws, rr, c, v.toTime().msecsSinceStartOfDay() / 86400000.0, timeFmt);
            case QMetaType::Bool: return worksheet_write_boolean(ws, rr, c, v.toBool(), nf);
            default: break;
            }
            if (isNumber(v)) return worksheet_write_number(ws, rr, c, v.toDouble(), nf);
            return worksheet_write_string(ws, rr, c, v.toString().toUtf8().constData(), nullptr);
        };
        lxw_error err = LXW_NO_ERROR;
        while (err == LXW_NO_ERROR && src.next(row)) {
            switch (row.kind) {
            case ExportRow::Header:
                for (int c = 0; c < row.texts.size() && err == LXW_NO_ERROR; ++c)
                    err = worksheet_write_string(ws, r, lxw_col_t(c), row.texts[c].toUtf8().constData(), header);
                break;
            case ExportRow::Group: {
                // Excel has seven outline levels and 0 means not grouped, so level 0 gets outline
                // 1, level 2 gets 3, and level 6 or deeper gets 7.
                lxw_row_col_options ro{};
                ro.level = uint8_t(qMin(7, row.level + 1));
                worksheet_set_row_opt(ws, r, LXW_DEF_ROW_HEIGHT, nullptr, &ro);
                err = worksheet_write_string(ws, r, 0, row.groupText.toUtf8().constData(), bold);
                break;
            }
            case ExportRow::Data:
                if (row.level > 0) {
                    lxw_row_col_options ro{};
                    ro.level = uint8_t(qMin(7, row.level + 1));
                    worksheet_set_row_opt(ws, r, LXW_DEF_ROW_HEIGHT, nullptr, &ro);
                }
                // numFmt has one entry per column, so a data row must not hold more values than
                // src.columns() has entries.
                for (int c = 0; c < row.values.size() && err == LXW_NO_ERROR; ++c)
                    err = writeValue(r, lxw_col_t(c), row.values[c], numFmt[c]);
                break;
            case ExportRow::Footer:
                // value(c) gives an empty result past the end of a list, so a footer may be
                // shorter than the column list. A cell without a number or date falls back to its
                // text.
                for (int c = 0; c < cols.size() && err == LXW_NO_ERROR; ++c) {
                    const QVariant v = row.values.value(c);
                    const QString t = row.texts.value(c);
                    if (v.isValid() && !v.isNull() && (isNumber(v) || isDateLike(v))) {
                        if (isDateLike(v)) { lxw_datetime d = toLxw(v); err = worksheet_write_datetime(ws, r, lxw_col_t(c), &d, dateFmt); }
                        else err = worksheet_write_number(ws, r, lxw_col_t(c), v.toDouble(), footFmt[c]);
                    } else if (!t.isEmpty()) {
                        err = worksheet_write_string(ws, r, lxw_col_t(c), t.toUtf8().constData(), footFmt[c]);
                    }
                }
                break;
            }
            if (++r >= LXW_ROW_MAX) break;
        }
        src.setWantTexts(true);
        // Closing completes the file and frees wb with its sheet and formats, so it runs after a
        // failed write as well.
        const lxw_error closeErr = workbook_close(wb);
        if (err != LXW_NO_ERROR) return lxwError(err);
        if (closeErr != LXW_NO_ERROR) return lxwError(closeErr);
        return {};
    });
}

static QString htmlEscape(const QString &s) { return s.toHtmlEscaped(); }

// The visible content comes from row.texts, while data-value keeps the raw number or ISO date.
// Data and footer rows get a cell for every column, even without a value.
ExportWriteResult WriteHtml(ExportSource &src, const QString &fileName)
{
    return WriteTextViaTemporary(fileName, [&src](QTextStream &out) {
        const QVector<ExportColumn> cols = src.columns();
        out << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" << htmlEscape(src.sheetName())
            << "</title>\n<style>\ntable{border-collapse:collapse;font-family:sans-serif;font-size:10pt}\n"
               "th,td{border:1px solid #999;padding:2px 4px}\nth{background:#d9d9d9}\n"
               "td.n{text-align:right}\ntr.g td{background:#eee;font-weight:bold}\ntr.f td{font-weight:bold}\n</style>\n"
               "</head>\n<body>\n<table>\n";
        src.rewind();
        ExportRow row;
        while (src.next(row)) {
            switch (row.kind) {
            case ExportRow::Header:
                out << "<tr>";
                for (const QString &t : std::as_const(row.texts)) out << "<th>" << htmlEscape(t) << "</th>";
                out << "</tr>\n";
                break;
            case ExportRow::Group:
                // HTML folds runs of plain spaces, so the indent uses non-breaking space entities,
                // eight for level 2. Passing them through htmlEscape would turn them into visible
                // text.
                out << "<tr class=\"g\"><td colspan=\"" << cols.size() << "\" data-level=\"" << row.level << "\">"
                    << QString(row.level * 4, u' ').replace(u' ', QStringLiteral("&nbsp;")) << htmlEscape(row.groupText) << "</td></tr>\n";
                break;
            case ExportRow::Data:
            case ExportRow::Footer:
                out << (row.kind == ExportRow::Footer ? "<tr class=\"f\">" : "<tr>");
                for (int c = 0; c < cols.size(); ++c) {
                    const QVariant v = row.values.value(c);
                    const QString t = row.texts.value(c);
                    if (isNumber(v))
                        out << "<td class=\"n\" data-value=\"" << QString::number(v.toDouble(), 'g', 15) << "\">" << htmlEscape(t) << "</td>";
                    else if (isDateLike(v))
                        out << "<td class=\"d\" data-value=\""
                            << (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toDateTime().toString(Qt::ISODate))
                            << "\">" << htmlEscape(t) << "</td>";
                    else out << "<td>" << htmlEscape(t) << "</td>";
                }
                out << "</tr>\n";
                break;
            }
        }
        out << "</table>\n</body>\n</html>\n";
    });
}

// The styles are declared ahead of the worksheet whose cells refer to them, so the columns are
// walked before any row is read.
ExportWriteResult WriteSpreadsheetXml(ExportSource &src, const QString &fileName)
{
    return WriteTextViaTemporary(fileName, [&src](QTextStream &out) {
        const QVector<ExportColumn> cols = src.columns();
        auto esc = [](const QString &s) { return s.toHtmlEscaped(); };
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
               "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
               "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
               " <Styles>\n"
               "  <Style ss:ID=\"h\"><Font ss:Bold=\"1\"/><Interior ss:Color=\"#D9D9D9\" ss:Pattern=\"Solid\"/></Style>\n"
               "  <Style ss:ID=\"g\"><Font ss:Bold=\"1\"/></Style>\n"
               "  <Style ss:ID=\"d\"><NumberFormat ss:Format=\"dd\\.mm\\.yyyy\"/></Style>\n"
               "  <Style ss:ID=\"dt\"><NumberFormat ss:Format=\"dd\\.mm\\.yyyy\\ hh:mm\"/></Style>\n";
        for (int c = 0; c < cols.size(); ++c) {
            // The id carries the column index, n2 for the third column, and exists only where
            // there is a number format. The cell code makes the same call with the same arguments
            // to refer only to declared ids; change both together.
            const QString nf = excelNumberFormat(cols[c].displayFormat, false);
            if (!nf.isEmpty()) out << "  <Style ss:ID=\"n" << c << "\"><NumberFormat ss:Format=\"" << esc(nf) << "\"/></Style>\n";
        }
        out << " </Styles>\n <Worksheet ss:Name=\"" << esc(src.sheetName()) << "\">\n  <Table>\n";
        // Widths are in points, three quarters of the pixels at 96 dpi: 100 px gives 75, and 600
        // px gives 450 and is cut to 400.
        for (const auto &c : cols) out << "   <Column ss:Width=\"" << qBound(30, c.widthPx * 3 / 4, 400) << "\"/>\n";
        src.rewind();
        ExportRow row;
        while (src.next(row)) {
            switch (row.kind) {
            case ExportRow::Header:
                out << "   <Row>";
                for (const QString &t : std::as_const(row.texts))
                    out << "<Cell ss:StyleID=\"h\"><Data ss:Type=\"String\">" << esc(t) << "</Data></Cell>";
                out << "</Row>\n";
                break;
            case ExportRow::Group:
                out << "   <Row><Cell ss:StyleID=\"g\"><Data ss:Type=\"String\">" << esc(row.groupText) << "</Data></Cell></Row>\n";
                break;
            case ExportRow::Data:
            case ExportRow::Footer:
                out << "   <Row>";
                // Cells carry no index and take their column from their order, so a column without
                // content still needs an empty Cell.
                for (int c = 0; c < cols.size(); ++c) {
                    const QVariant v = row.values.value(c);
                    const QString t = row.texts.value(c);
                    const QString nf = excelNumberFormat(cols[c].displayFormat, false);
                    if (isNumber(v))
                        out << "<Cell" << (nf.isEmpty() ? QString() : QStringLiteral(" ss:StyleID=\"n%1\"").arg(c))
                            << "><Data ss:Type=\"Number\">" << QString::number(v.toDouble(), 'g', 15) << "</Data></Cell>";
                    else if (isDateLike(v)) {
                        // Midnight selects the date-only style, so a plain date and a date-time at
                        // 00:00 look alike; the data keeps the full form, such as
                        // 2024-03-05T00:00:00.000.
                        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
                        const bool dateOnly = dt.time() == QTime(0, 0);
                        out << "<Cell ss:StyleID=\"" << (dateOnly ? "d" : "dt") << "\"><Data ss:Type=\"DateTime\">"
                            << dt.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")) << "</Data></Cell>";
                    } else if (v.typeId() == QMetaType::Bool)
                        out << "<Cell><Data ss:Type=\"Boolean\">" << (v.toBool() ? 1 : 0) << "</Data></Cell>";
                    else if (!t.isEmpty())
                        out << "<Cell><Data ss:Type=\"String\">" << esc(t) << "</Data></Cell>";
                    else out << "<Cell/>";
                }
                out << "</Row>\n";
                break;
            }
        }
        out << "  </Table>\n </Worksheet>\n</Workbook>\n";
    });
}

// Reads the source twice, first to measure and then to print, so rewind() must bring back the same
// rows. Padding never cuts a text, so a longer one would shift its line.
ExportWriteResult WriteFixedText(ExportSource &src, const QString &fileName)
{
    // Columns padded to their widest text, without separator, begin or end strings.
    const QVector<ExportColumn> cols = src.columns();
    QVector<int> width(cols.size(), 0);
    src.rewind();
    ExportRow row;
    // Group rows are printed as free lines outside the columns, so their length does not count.
    while (src.next(row))
        if (row.kind != ExportRow::Group)
            for (int c = 0; c < cols.size() && c < row.texts.size(); ++c) width[c] = qMax(width[c], int(row.texts[c].size()));
    return WriteTextViaTemporary(fileName, [&](QTextStream &out) {
        src.rewind();
        ExportRow r;
        while (src.next(r)) {
            if (r.kind == ExportRow::Group) {
                out << QString(r.level * 2, u' ') << r.groupText << "\r\n";
                continue;
            }
            QString line;
            for (int c = 0; c < cols.size(); ++c) {
                const QString t = r.texts.value(c);
                // Headers stay left-aligned even above right-aligned columns. With width 6, a
                // right-aligned 12.5 gets two spaces in front.
                const bool right = r.kind != ExportRow::Header && cols[c].rightAligned;
                line += (right ? t.rightJustified(width[c]) : t.leftJustified(width[c])) + u' ';
            }
            while (line.endsWith(u' ')) line.chop(1);
            out << line << "\r\n";
        }
    });
}
