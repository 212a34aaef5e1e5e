#include "core/excel/excel_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>
#include <freexl.h>

#include <cmath>
#include <map>

namespace {

// The members of the zip container that the sheet reading needs, by name.
QHash<QString, QByteArray> readZipMembers(const QString &fileName, const QStringList &wanted, const QString &prefix)
{
    QHash<QString, QByteArray> out;
    struct archive *a = archive_read_new();
    archive_read_support_format_zip(a);
    const QByteArray path = QFile::encodeName(fileName);
    if (archive_read_open_filename(a, path.constData(), 65536) != ARCHIVE_OK) {
        const QString err = QString::fromUtf8(archive_error_string(a));
        archive_read_free(a);
        throw ExcelError(QStringLiteral("Excel dosyası açılamadı: %1").arg(err));
    }
    struct archive_entry *e = nullptr;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
        const QString name = QString::fromUtf8(archive_entry_pathname(e));
        if (!wanted.contains(name) && !(!prefix.isEmpty() && name.startsWith(prefix))) {
            archive_read_data_skip(a);
            continue;
        }
        QByteArray data;
        char buf[65536];
        la_ssize_t n;
        while ((n = archive_read_data(a, buf, sizeof buf)) > 0) data.append(buf, int(n));
        if (n < 0) {
            const QString err = QString::fromUtf8(archive_error_string(a));
            archive_read_free(a);
            throw ExcelError(QStringLiteral("Excel dosyası okunamadı: %1").arg(err));
        }
        out.insert(name, data);
    }
    archive_read_free(a);
    return out;
}

QString numberText(double d)
{
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

// "B12" -> column 1, row 11 (zero-based); false when the reference is malformed.
bool cellRef(const QString &ref, int &row, int &col)
{
    int i = 0;
    col = 0;
    while (i < ref.size() && ref[i].isLetter()) col = col * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    --col;
    return ok && col >= 0 && row >= 0;
}

QString firstSheetPath(const QHash<QString, QByteArray> &m)
{
    // The first <sheet> of the workbook names its relationship; the relationship its part.
    QString rid;
    QXmlStreamReader wb(m.value(QStringLiteral("xl/workbook.xml")));
    while (!wb.atEnd() && rid.isEmpty()) {
        if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet")) {
            for (const auto &at : wb.attributes())
                if (at.name() == QLatin1String("id")) rid = at.value().toString();
        }
    }
    QXmlStreamReader rels(m.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd() && !rid.isEmpty()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship")
            && rels.attributes().value(QLatin1String("Id")) == rid) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

QVector<QStringList> toRows(const std::map<int, std::map<int, QString>> &cells)
{
    int width = 0;
    int height = 0;
    for (const auto &[r, cols] : cells) {
        height = r + 1;
        if (!cols.empty()) width = std::max(width, cols.rbegin()->first + 1);
    }
    QVector<QStringList> rows(height);
    for (QStringList &r : rows)
        for (int c = 0; c < width; ++c) r << QString();
    for (const auto &[r, cols] : cells)
        for (const auto &[c, v] : cols) rows[r][c] = v;
    return rows;
}

} // namespace

QVector<QStringList> ExcelReader::readFirstSheet(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm")) return readXlsx(fileName);
    return readXls(fileName);
}

QVector<QStringList> ExcelReader::readXlsx(const QString &fileName)
{
    const QHash<QString, QByteArray> m = readZipMembers(
        fileName,
        {QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/_rels/workbook.xml.rels"),
         QStringLiteral("xl/sharedStrings.xml")},
        QStringLiteral("xl/worksheets/"));
    if (!m.contains(QStringLiteral("xl/workbook.xml")))
        throw ExcelError(QStringLiteral("Dosya bir Excel çalışma kitabı değil."));

    QStringList shared;
    {
        QXmlStreamReader x(m.value(QStringLiteral("xl/sharedStrings.xml")));
        QString cur;
        bool inSi = false, inRuby = false;
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (x.name() == QLatin1String("si")) { inSi = true; cur.clear(); }
                else if (x.name() == QLatin1String("rPh")) inRuby = true;
                else if (x.name() == QLatin1String("t") && inSi && !inRuby) cur += x.readElementText();
            } else if (t == QXmlStreamReader::EndElement) {
                if (x.name() == QLatin1String("si")) { shared << cur; inSi = false; }
                else if (x.name() == QLatin1String("rPh")) inRuby = false;
            }
        }
    }

    const QString sheet = firstSheetPath(m);
    if (!m.contains(sheet)) throw ExcelError(QStringLiteral("Excel dosyasında çalışma sayfası bulunamadı."));
    std::map<int, std::map<int, QString>> cells;
    QXmlStreamReader x(m.value(sheet));
    int nextRow = 0;
    int row = 0, col = 0, nextCol = 0;
    QString type;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t != QXmlStreamReader::StartElement) continue;
        if (x.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
            row = ok ? r - 1 : nextRow;
            nextRow = row + 1;
            nextCol = 0;
        } else if (x.name() == QLatin1String("c")) {
            int r = row, c = nextCol;
            const QString ref = x.attributes().value(QLatin1String("r")).toString();
            if (!ref.isEmpty() && !cellRef(ref, r, c)) throw ExcelError(QStringLiteral("Hatalı hücre adresi: %1").arg(ref));
            row = r;
            col = c;
            nextCol = c + 1;
            type = x.attributes().value(QLatin1String("t")).toString();
            QString value;
            bool has = false;
            while (!x.atEnd()) {
                const auto u = x.readNext();
                if (u == QXmlStreamReader::EndElement && x.name() == QLatin1String("c")) break;
                if (u != QXmlStreamReader::StartElement) continue;
                if (x.name() == QLatin1String("v")) {
                    value = x.readElementText();
                    has = true;
                } else if (x.name() == QLatin1String("t")) {   // inline string
                    value += x.readElementText();
                    has = true;
                }
            }
            if (!has) continue;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                value = ok && i >= 0 && i < shared.size() ? shared[i] : QString();
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (ok) value = numberText(d);
            } else if (type == QLatin1String("b")) {
                value = value == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
            }
            cells[row][col] = value;
        }
    }
    return toRows(cells);
}

QVector<QStringList> ExcelReader::readXls(const QString &fileName)
{
    const void *h = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    if (freexl_open(path.constData(), &h) != FREEXL_OK || !h)
        throw ExcelError(QStringLiteral("Excel dosyası açılamadı: %1").arg(QFileInfo(fileName).fileName()));
    struct Closer {
        const void *h;
        ~Closer() { freexl_close(h); }
    } closer{h};
    if (freexl_select_active_worksheet(h, 0) != FREEXL_OK)
        throw ExcelError(QStringLiteral("Excel dosyasında çalışma sayfası bulunamadı."));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
        throw ExcelError(QStringLiteral("Excel çalışma sayfası okunamadı."));
    QVector<QStringList> out(static_cast<int>(rows));
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList &line = out[int(r)];
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            QString text;
            if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK) {
                switch (v.type) {
                case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: text = numberText(v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: text = QString::fromUtf8(v.value.text_value); break;
                default: break;
                }
            }
            line << text;
        }
    }
    return out;
}
