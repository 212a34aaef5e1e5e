/*
 * Reads one worksheet of an Excel file into a dense grid of typed cells, or lists the sheet names.
 * The file suffix selects the route: xlsx and xlsm are unpacked with libarchive and parsed as XML,
 * other files go to FreeXL. The XML route first reads the workbook to find the sheet's part, then
 * loads that part with the shared texts and styles, gathers the filled cells and spreads them into
 * rows. Limits on file size, unpacked part size and cell count are checked before the matching
 * memory is taken, and failures surface as ExcelError.
 */
#include "core/excel/excel_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>
#include <freexl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MaxSheetRows = 1048576;   // the largest sheet Excel itself writes
constexpr int MaxSheetColumns = 16384;

// ExcelSheet::cell returns a reference to this object for positions outside the sheet, so it has
// to outlive the call.
const ExcelCell EmptyCell;

QString numberText(double d)
{
    // Whole numbers below 1e15 print without exponent or decimals, so 1234567890 stays
    // "1234567890". Other values get 15 significant digits, which hides binary noise: 0.1 + 0.2
    // prints as "0.3".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

QString megabytes(qint64 bytes) { return QString::number(double(bytes) / (1 << 20), 'f', 1); }

[[noreturn]] void tooLarge(const QString &fileName)
{
    throw ExcelError(QStringLiteral("Excel dosyası okunamayacak kadar büyük: %1").arg(QFileInfo(fileName).fileName()));
}

void checkRange(qint64 rows, qint64 columns, const ExcelLimits &limits)
{
    // The product needs 64 bits: the largest sheet has 1048576 * 16384 = 17179869184 cells, beyond
    // a 32-bit int. Empty positions count as well, because the grid is dense.
    if (rows * columns > limits.cells)
        throw ExcelError(QStringLiteral("Excel çalışma sayfası çok büyük: %1 satır, %2 sütun (en çok %3 hücre okunur).")
                             .arg(rows)
                             .arg(columns)
                             .arg(limits.cells));
}

void checkFile(const QString &fileName, const ExcelLimits &limits)
{
    const QFileInfo fi(fileName);
    if (!fi.isFile()) throw ExcelError(QStringLiteral("Excel dosyası bulunamadı: %1").arg(fi.fileName()));
    if (fi.size() > limits.fileBytes)
        throw ExcelError(QStringLiteral("Excel dosyası çok büyük: %1 MB (en çok %2 MB okunur).")
                             .arg(megabytes(fi.size()), megabytes(limits.fileBytes)));
}

// The named members of the zip container, unpacked in memory; each one bounded.
QHash<QString, QByteArray> readZipMembers(const QString &fileName, const QSet<QString> &wanted, const ExcelLimits &limits)
{
    QHash<QString, QByteArray> out;
    struct archive *a = archive_read_new();
    // Frees the archive on the normal return and on each throw below.
    struct Closer {
        struct archive *a;
        ~Closer() { archive_read_free(a); }
    } closer{a};
    archive_read_support_format_zip_seekable(a);
    const QByteArray path = QFile::encodeName(fileName);
    if (archive_read_open_filename(a, path.constData(), 65536) != ARCHIVE_OK)
        throw ExcelError(QStringLiteral("Excel dosyası açılamadı: %1").arg(QString::fromUtf8(archive_error_string(a))));
    struct archive_entry *e = nullptr;
    int rc;
    // A warning still delivers a usable entry, so reading goes on; the end of the archive and real
    // errors leave the loop and are told apart after it.
    while ((rc = archive_read_next_header(a, &e)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
        const QString name = QString::fromUtf8(archive_entry_pathname(e));
        // When a name occurs twice, the first entry is kept. Entries that are not wanted are
        // passed over without being collected.
        if (!wanted.contains(name) || out.contains(name)) continue;
        // A declared size over the limit is refused before unpacking starts.
        if (archive_entry_size_is_set(e) && archive_entry_size(e) > limits.partBytes) tooLarge(fileName);
        QByteArray data;
        char buf[65536];
        la_ssize_t n;
        while ((n = archive_read_data(a, buf, sizeof buf)) > 0) {
            // The declared size can be absent or wrong, so the bytes really unpacked are counted
            // too, before they are appended.
            if (data.size() + n > limits.partBytes) tooLarge(fileName);
            data.append(buf, int(n));
        }
        if (n < 0)
            throw ExcelError(QStringLiteral("Excel dosyası bozuk: %1").arg(QString::fromUtf8(archive_error_string(a))));
        out.insert(name, data);
    }
    if (rc != ARCHIVE_EOF)
        throw ExcelError(QStringLiteral("Excel dosyası bozuk: %1").arg(QString::fromUtf8(archive_error_string(a))));
    return out;
}

// A pull parser over one part of the workbook that refuses a DTD (no entity declarations
// reach the parser) and turns any XML error into an ExcelError.
class PartReader {
public:
    PartReader(const QByteArray &data, const QString &part) : x(data), m_part(part) {}
    bool atEnd() const { return x.atEnd(); }
    QXmlStreamReader::TokenType next()
    {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::DTD)
            throw ExcelError(QStringLiteral("Excel dosyasında izin verilmeyen bir DTD bildirimi var (%1).").arg(m_part));
        return t;
    }
    bool start(const char *name) const { return x.tokenType() == QXmlStreamReader::StartElement && x.name() == QLatin1String(name); }
    bool end(const char *name) const { return x.tokenType() == QXmlStreamReader::EndElement && x.name() == QLatin1String(name); }
    // A missing attribute comes back as an empty string, which callers use as their test for
    // absence.
    QString attr(const char *name) const { return x.attributes().value(QLatin1String(name)).toString(); }
    // Reads up to and including the element's end tag, so a loop calling this does not see that
    // end tag through end() afterwards.
    QString text() { return x.readElementText(QXmlStreamReader::IncludeChildElements); }
    // Call after the loop: a damaged part is an error, not a short sheet.
    void finish() const
    {
        // The parser also reports atEnd after an error, so the loops stop quietly and this check
        // is what reveals the damage.
        if (x.hasError()) throw ExcelError(QStringLiteral("Excel dosyası bozuk (%1): %2").arg(m_part, x.errorString()));
    }

    QXmlStreamReader x;

private:
    QString m_part;
};

// "B12" -> column 1, row 11 (zero-based); false when the reference is malformed or beyond
// the largest sheet.
bool cellRef(const QString &ref, int &row, int &col)
{
    int i = 0;
    col = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        const char16_t ch = ref[i++].toUpper().unicode();
        if (ch < 'A' || ch > 'Z') return false;
        // Letters are digits from 1 to 26 in base 26: "AB" gives 1, then 1 * 26 + 2 = 28, which
        // the decrement below turns into zero-based column 27.
        col = col * 26 + (ch - 'A' + 1);
        // Leaving here also keeps a long run of letters from overflowing col.
        if (col > MaxSheetColumns) return false;
    }
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    // The row is capped before it is narrowed to int: a huge number becomes MaxSheetRows after the
    // subtraction and fails the last test instead of wrapping into the valid range.
    row = int(std::min<qint64>(r, MaxSheetRows + 1)) - 1;
    --col;
    // A reference without letters leaves col at -1 and is refused. On failure row and col may
    // already have changed, so the caller must not use them.
    return ok && col >= 0 && row >= 0 && row < MaxSheetRows;
}

// names and relIds run in parallel: the same index gives a sheet's name and its relationship id,
// which is empty when the attribute is missing.
struct WorkbookInfo {
    QStringList names;
    QStringList relIds;
    bool date1904 = false;
};

WorkbookInfo readWorkbook(const QByteArray &data)
{
    WorkbookInfo w;
    PartReader x(data, QStringLiteral("workbook.xml"));
    while (!x.atEnd()) {
        x.next();
        if (x.start("sheet")) {
            w.names << x.attr("name");
            QString rid;
            // The relationship id carries a namespace prefix; comparing the local name finds it
            // under whatever prefix the file uses, and sheetId does not match.
            for (const auto &at : x.x.attributes())
                if (at.name() == QLatin1String("id")) rid = at.value().toString();
            w.relIds << rid;
        } else if (x.start("workbookPr")) {
            const QString v = x.attr("date1904");
            w.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        }
    }
    x.finish();
    return w;
}

QString sheetPart(const QByteArray &rels, const QString &rid)
{
    PartReader x(rels, QStringLiteral("workbook.xml.rels"));
    QString found;
    while (!x.atEnd()) {
        x.next();
        if (x.start("Relationship") && x.attr("Id") == rid) {
            const QString target = x.attr("Target");
            // Targets are relative to the xl folder unless they start with a slash:
            // "worksheets/sheet2.xml" and "/xl/worksheets/sheet2.xml" both become
            // "xl/worksheets/sheet2.xml", the form of the zip entry names.
            found = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    x.finish();
    return found;
}

QStringList readSharedStrings(const QByteArray &data)
{
    QStringList shared;
    PartReader x(data, QStringLiteral("sharedStrings.xml"));
    QString cur;
    bool inSi = false, inRuby = false;
    while (!x.atEnd()) {
        x.next();
        if (x.start("si")) {
            inSi = true;
            cur.clear();
        } else if (x.start("rPh")) {
            inRuby = true;   // phonetic hints are not part of the text
        } else if (x.start("t") && inSi && !inRuby) {
            // Formatted text is split into several runs, so "Ab" and "c" inside one entry are
            // joined to "Abc".
            cur += x.text();
        } else if (x.end("si")) {
            // Empty entries are added as well, because cells refer to these texts by position and
            // a skipped one would shift those after it.
            shared << cur;
            inSi = false;
        } else if (x.end("rPh")) {
            inRuby = false;
        }
    }
    x.finish();
    return shared;
}

// What a number format shows a number as.
enum class Shown { Number, Date, DateTime, Time };

// Drops the parts of a format code that are no placeholders, then judges by the letters left.
// "dd.mm.yyyy" is a date, "[h]:mm" becomes "h:mm" and is a time, and 0 "adet" is a number because
// the quoted d does not count.
Shown formatCodeShows(const QString &code)
{
    QString s;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (ch == QLatin1Char('"')) {   // literal text
            // The loop stops on the closing quote, or at the end of the code when there is none.
            while (++i < code.size() && code[i] != QLatin1Char('"')) {}
            continue;
        }
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            ++i;   // the next character is shown as it is
            continue;
        }
        if (ch == QLatin1Char('[')) {   // colour, locale, condition; [h] [mm] [ss] are elapsed time
            const int close = code.indexOf(QLatin1Char(']'), i);
            const QString inner = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            // Elapsed-time brackets leave an h behind, so "[mm]" counts as time and not as a
            // month. Others such as "[Red]" vanish, otherwise their d would look like a day.
            if (!inner.isEmpty() && (inner.count(QLatin1Char('h')) == inner.size() || inner.count(QLatin1Char('m')) == inner.size()
                                     || inner.count(QLatin1Char('s')) == inner.size()))
                s += QLatin1Char('h');
            // Stops on the bracket itself, as the loop's own increment steps past it; without a
            // closing bracket the scan ends.
            i = close < 0 ? int(code.size()) : close;
            continue;
        }
        s += ch.toLower();
    }
    const bool date = s.contains(QLatin1Char('y')) || s.contains(QLatin1Char('d'));
    const bool time = s.contains(QLatin1Char('h')) || s.contains(QLatin1Char('s'));
    if (date && time) return Shown::DateTime;
    if (date) return Shown::Date;
    if (time) return Shown::Time;
    // An m is judged last, since next to h or s it means minutes.
    return s.contains(QLatin1Char('m')) ? Shown::Date : Shown::Number;   // "mmm": a month name
}

// Predefined formats are known by their number and need no code in styles.xml, so the number alone
// decides.
Shown builtinShows(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return Shown::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return Shown::Time;
    if (id == 22) return Shown::DateTime;
    return Shown::Number;
}

// What each cell style (the `s` attribute of a cell) shows a number as.
QVector<Shown> readStyles(const QByteArray &data)
{
    QHash<int, QString> custom;
    QVector<int> xfFormats;
    PartReader x(data, QStringLiteral("styles.xml"));
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.next();
        if (x.start("numFmt")) {
            custom.insert(x.attr("numFmtId").toInt(), x.attr("formatCode"));
        } else if (x.start("cellXfs")) {
            inCellXfs = true;
        } else if (x.end("cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && x.start("xf")) {
            // The xf elements outside cellXfs must be skipped: a cell's style number is a position
            // in this list, and extra entries would shift it.
            xfFormats << x.attr("numFmtId").toInt();
        }
    }
    x.finish();
    QVector<Shown> out;
    out.reserve(xfFormats.size());
    // The numbers are resolved after the whole part is read, so the order of its sections does not
    // matter. A format code given in the file wins over the predefined meaning.
    for (int id : xfFormats) out << (custom.contains(id) ? formatCodeShows(custom.value(id)) : builtinShows(id));
    return out;
}

// A serial day number of the workbook's calendar as date, date-time or time.
ExcelCell serialCell(double serial, Shown shown, bool date1904)
{
    ExcelCell c;
    // Negative and non-finite values are kept as plain numbers too, which also keeps the
    // conversion below within range.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) {   // beyond 9999-12-31: a plain number
        c.type = ExcelCell::Number;
        c.value = serial;
        return c;
    }
    // Rounding to seconds before splitting lets a value just under midnight carry into the next
    // day. 45000.5 gives 3888043200 seconds, which is day 45000 and 43200 seconds, or 2023-03-15
    // 12:00.
    const qint64 seconds = std::llround(serial * 86400.0);
    const qint64 days = seconds / 86400;
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        date = QDate(1899, 12, 30).addDays(days);
    else if (days == 60)   // the 29 February 1900 that the 1900 calendar counts
        date = QDate(1900, 2, 28);
    else
        date = QDate(1899, 12, 31).addDays(days);
    // A date format drops the time of day and a time format drops the day, so 1.5 shown as time is
    // 12:00.
    switch (shown) {
    case Shown::Date: c.type = ExcelCell::Date; c.value = date; break;
    case Shown::Time: c.type = ExcelCell::Time; c.value = time; break;
    default: c.type = ExcelCell::DateTime; c.value = QDateTime(date, time); break;
    }
    return c;
}

struct ParsedCell {
    int row, col;
    ExcelCell cell;
};

// Places the parsed cells into dense rows after checking the used range; returns the width.
int denseRows(QVector<ParsedCell> &cells, const ExcelLimits &limits, QVector<QVector<ExcelCell>> &rows)
{
    int height = 0, width = 0;
    for (const ParsedCell &p : cells) {
        height = std::max(height, p.row + 1);
        width = std::max(width, p.col + 1);
    }
    // Checked before the grid is allocated: one cell in the far corner of a sheet would otherwise
    // ask for billions of empty cells.
    checkRange(height, width, limits);
    rows = QVector<QVector<ExcelCell>>(height, QVector<ExcelCell>(width));
    // If two parsed cells share a position, the later one replaces the earlier. An empty list
    // leaves no rows and a width of 0.
    for (ParsedCell &p : cells) rows[p.row][p.col] = std::move(p.cell);
    return width;
}

} // namespace

QString ExcelCell::text() const
{
    switch (type) {
    case Empty: return QString();
    case Number: return numberText(value.toDouble());
    case Date: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case DateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Time: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case Boolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Text and error cells hold their text as it was read.
    default: return value.toString();
    }
}

const ExcelCell &ExcelSheet::cell(int row, int column) const
{
    // Testing against m_columns is enough because both readers build rows of exactly that width.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns) return EmptyCell;
    return m_rows[row][column];
}

QVector<QStringList> ExcelSheet::texts() const
{
    QVector<QStringList> out;
    out.reserve(m_rows.size());
    for (const QVector<ExcelCell> &r : m_rows) {
        QStringList line;
        line.reserve(r.size());
        for (const ExcelCell &c : r) line << c.text();
        out << line;
    }
    return out;
}

QStringList ExcelReader::sheetNames(const QString &fileName, const ExcelLimits &limits)
{
    QStringList names;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // The index -1 is not used for reading: with a names list both readers return before they look
    // at it.
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm"))
        readXlsxSheet(fileName, -1, limits, &names);
    else
        readXlsSheet(fileName, -1, limits, &names);
    return names;
}

ExcelSheet ExcelReader::readSheet(const QString &fileName, int index, const ExcelLimits &limits)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm")) return readXlsxSheet(fileName, index, limits, nullptr);
    return readXlsSheet(fileName, index, limits, nullptr);
}

QVector<QStringList> ExcelReader::readFirstSheet(const QString &fileName) { return readSheet(fileName).texts(); }
// This and readXls skip the suffix test, so the caller chooses the format; both take the first
// sheet with default limits.
QVector<QStringList> ExcelReader::readXlsx(const QString &fileName) { return readXlsxSheet(fileName, 0, {}, nullptr).texts(); }
QVector<QStringList> ExcelReader::readXls(const QString &fileName) { return readXlsSheet(fileName, 0, {}, nullptr).texts(); }

// Opens the archive twice when a sheet is wanted: the sheet's part name is known only after the
// workbook and its relationships have been read.
ExcelSheet ExcelReader::readXlsxSheet(const QString &fileName, int index, const ExcelLimits &limits, QStringList *names)
{
    checkFile(fileName, limits);
    const QString workbookPart = QStringLiteral("xl/workbook.xml"), relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    const QHash<QString, QByteArray> head = readZipMembers(fileName, {workbookPart, relsPart}, limits);
    if (!head.contains(workbookPart)) throw ExcelError(QStringLiteral("Dosya bir Excel çalışma kitabı değil."));
    const WorkbookInfo wb = readWorkbook(head.value(workbookPart));
    if (names) {
        *names = wb.names;
        return {};
    }
    if (index < 0 || index >= wb.names.size())
        throw ExcelError(QStringLiteral("Excel dosyasında %1. çalışma sayfası yok.").arg(index + 1));
    QString part = head.contains(relsPart) ? sheetPart(head.value(relsPart), wb.relIds[index]) : QString();
    // Without a usable relationship the customary name is tried, so index 2 looks for sheet3.xml.
    // If that is absent too, the check after loading refuses the file.
    if (part.isEmpty()) part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(index + 1);

    const QString sharedPart = QStringLiteral("xl/sharedStrings.xml"), stylesPart = QStringLiteral("xl/styles.xml");
    const QHash<QString, QByteArray> m = readZipMembers(fileName, {part, sharedPart, stylesPart}, limits);
    if (!m.contains(part)) throw ExcelError(QStringLiteral("Excel dosyasında çalışma sayfası bulunamadı."));
    // Shared texts and styles are optional parts. Without styles, numeric cells remain plain
    // numbers.
    const QStringList shared = m.contains(sharedPart) ? readSharedStrings(m.value(sharedPart)) : QStringList();
    const QVector<Shown> styles = m.contains(stylesPart) ? readStyles(m.value(stylesPart)) : QVector<Shown>();

    QVector<ParsedCell> cells;
    PartReader x(m.value(part), part);
    // Row and cell references may be omitted, so these hold the position that follows the last one
    // read.
    int nextRow = 0, row = 0, nextCol = 0;
    while (!x.atEnd()) {
        x.next();
        if (x.start("row")) {
            bool ok = false;
            const int r = x.attr("r").toInt(&ok);
            if (ok && (r < 1 || r > MaxSheetRows)) throw ExcelError(QStringLiteral("Hatalı satır numarası: %1").arg(r));
            // After a row with r="5" the zero-based row is 4 and nextRow is 5, so a following row
            // without a number lands at 5.
            row = ok ? r - 1 : nextRow;
            if (row >= MaxSheetRows) throw ExcelError(QStringLiteral("Hatalı satır numarası: %1").arg(row + 1));
            nextRow = row + 1;
            nextCol = 0;
        } else if (x.start("c")) {
            // A cell without a reference takes the next column: after "C1" it goes to column 3. A
            // reference overrides both row and column.
            int r = row, c = nextCol;
            const QString ref = x.attr("r");
            if (!ref.isEmpty() && !cellRef(ref, r, c)) throw ExcelError(QStringLiteral("Hatalı hücre adresi: %1").arg(ref));
            // Catches a position reached by counting; explicit references were bounded in cellRef.
            if (c >= MaxSheetColumns) throw ExcelError(QStringLiteral("Hatalı hücre adresi: %1").arg(ref));
            row = r;
            nextCol = c + 1;
            const QString type = x.attr("t");
            bool styleOk = false;
            const int style = x.attr("s").toInt(&styleOk);
            QString value;
            bool has = false;
            // Reads the cell's children up to its end tag. A formula element matches neither test,
            // so its stored result in v is what counts.
            while (!x.atEnd()) {
                x.next();
                if (x.end("c")) break;
                if (x.start("v")) {
                    value = x.text();
                    has = true;
                } else if (x.start("t")) {   // inline string
                    // Appends, because inline text can also be split into several runs.
                    value += x.text();
                    has = true;
                }
            }
            // Cells with formatting but no content are dropped here, so they do not widen the used
            // range.
            if (!has) continue;
            ExcelCell cell;
            if (type == QLatin1String("s")) {
                // A cell that names no entry of the shared texts: the workbook is refused, naming it.
                bool ok = false;
                const int i = value.trimmed().toInt(&ok);
                if (!ok || i < 0 || i >= shared.size()) {
                    QString name;
                    // Turns the zero-based column back into letters, the reverse of cellRef:
                    // column 27 starts with k = 28, which gives B, then k = 1 gives A, so the name
                    // is "AB".
                    for (int k = c + 1; k > 0; k = (k - 1) / 26) name.prepend(QChar(u'A' + (k - 1) % 26));
                    throw ExcelError(QStringLiteral("Excel dosyası bozuk: %1%2 hücresinin paylaşılan metin numarası geçersiz (\"%3\").")
                                         .arg(name)
                                         .arg(r + 1)
                                         .arg(value.left(20)));
                }
                cell.type = ExcelCell::Text;
                cell.value = shared[i];
            } else if (type == QLatin1String("b")) {
                cell.type = ExcelCell::Boolean;
                cell.value = value.trimmed() == QLatin1String("1") || value.trimmed() == QLatin1String("true");
            } else if (type == QLatin1String("e")) {
                cell.type = ExcelCell::Error;
                cell.value = value;
            } else if (type == QLatin1String("d")) {   // an ISO 8601 date
                const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
                // The T separates a date from a time; without it the first ten characters are
                // tried as a date, and text that is neither is kept as it stands.
                if (dt.isValid() && value.contains(QLatin1Char('T'))) {
                    cell.type = ExcelCell::DateTime;
                    cell.value = dt;
                } else if (const QDate d = QDate::fromString(value.left(10), Qt::ISODate); d.isValid()) {
                    cell.type = ExcelCell::Date;
                    cell.value = d;
                } else {
                    cell.type = ExcelCell::Text;
                    cell.value = value;
                }
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                // A missing or out-of-range style number means the value is shown as a plain
                // number.
                const Shown shown = styleOk && style >= 0 && style < styles.size() ? styles[style] : Shown::Number;
                if (!ok) {
                    cell.type = ExcelCell::Text;
                    cell.value = value;
                } else if (shown != Shown::Number) {
                    cell = serialCell(d, shown, wb.date1904);
                } else {
                    cell.type = ExcelCell::Number;
                    cell.value = d;
                }
            } else {   // "str" (a formula's text), "inlineStr"
                cell.type = ExcelCell::Text;
                cell.value = value;
            }
            // Bounds the list while it grows. At the limit the count passed is one too many, so
            // checkRange throws; the full rectangle is checked later in denseRows.
            if (cells.size() >= limits.cells) checkRange(cells.size() + 1, 1, limits);
            cells.push_back({row, c, std::move(cell)});
        }
    }
    // Must come before the grid is built, so that a part cut short is not returned as a sheet.
    x.finish();
    ExcelSheet s;
    s.m_columns = denseRows(cells, limits, s.m_rows);
    s.m_name = wb.names[index];
    s.m_open = true;
    return s;
}

ExcelSheet ExcelReader::readXlsSheet(const QString &fileName, int index, const ExcelLimits &limits, QStringList *names)
{
    checkFile(fileName, limits);
    const void *h = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    if (freexl_open(path.constData(), &h) != FREEXL_OK || !h) {
        // FreeXL can hand out a handle even when opening fails. The guard below does not exist
        // yet, so it is closed here.
        if (h) freexl_close(h);
        throw ExcelError(QStringLiteral("Excel dosyası açılamadı: %1").arg(QFileInfo(fileName).fileName()));
    }
    struct Closer {
        const void *h;
        ~Closer() { freexl_close(h); }
    } closer{h};
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw ExcelError(QStringLiteral("Excel dosyasında çalışma sayfası bulunamadı."));
    QStringList sheetNames;
    // The index is passed on as an unsigned short, hence the upper bound. A sheet whose name
    // cannot be read keeps its place with an empty name, so list positions still match sheet
    // numbers.
    for (unsigned int i = 0; i < count && i < 65535; ++i) {
        const char *n = nullptr;
        sheetNames << (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &n) == FREEXL_OK && n ? QString::fromUtf8(n)
                                                                                                        : QString());
    }
    if (names) {
        *names = sheetNames;
        return {};
    }
    if (index < 0 || index >= sheetNames.size())
        throw ExcelError(QStringLiteral("Excel dosyasında %1. çalışma sayfası yok.").arg(index + 1));
    // The size and cell calls below work on the active sheet, so the selection has to come first.
    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(index)) != FREEXL_OK)
        throw ExcelError(QStringLiteral("Excel dosyasında çalışma sayfası bulunamadı."));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
        throw ExcelError(QStringLiteral("Excel çalışma sayfası okunamadı."));
    // The declared size is checked before the full grid is allocated from it.
    checkRange(rows, cols, limits);

    ExcelSheet s;
    s.m_rows = QVector<QVector<ExcelCell>>(int(rows), QVector<ExcelCell>(cols));
    s.m_columns = cols;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            // A cell that cannot be read stays empty and does not stop the sheet.
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
            ExcelCell &cell = s.m_rows[int(r)][c];
            // The value is a union, so the text pointer may be read only for the types from text
            // to time; for a number those bytes are no pointer.
            const QString text = v.type >= FREEXL_CELL_TEXT && v.type <= FREEXL_CELL_TIME ? QString::fromUtf8(v.value.text_value) : QString();
            switch (v.type) {
            case FREEXL_CELL_INT: cell.type = ExcelCell::Number; cell.value = double(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: cell.type = ExcelCell::Number; cell.value = v.value.double_value; break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: cell.type = ExcelCell::Text; cell.value = text; break;
            case FREEXL_CELL_DATE: cell.type = ExcelCell::Date; cell.value = QDate::fromString(text, QStringLiteral("yyyy-MM-dd")); break;
            case FREEXL_CELL_DATETIME:
                cell.type = ExcelCell::DateTime;
                cell.value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                break;
            case FREEXL_CELL_TIME: cell.type = ExcelCell::Time; cell.value = QTime::fromString(text, QStringLiteral("HH:mm:ss")); break;
            // Types without a case leave the cell empty.
            default: break;
            }
            // A date the library wrote in a form of its own stays readable as text.
            const bool badDate = (cell.type == ExcelCell::Date && !cell.value.toDate().isValid())
                || (cell.type == ExcelCell::DateTime && !cell.value.toDateTime().isValid())
                || (cell.type == ExcelCell::Time && !cell.value.toTime().isValid());
            if (badDate) {
                cell.type = ExcelCell::Text;
                cell.value = text;
            }
        }
    }
    s.m_name = sheetNames[index];
    s.m_open = true;
    return s;
}
