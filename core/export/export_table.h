#pragma once
// The rows an export writes, independent of where they come from (a grid as shown, all rows
// of the grid's source, a pivot's cells), and the writers for each file format. Writers put
// the file under a temporary name in the target folder and rename it into place, so a failed
// export leaves neither a partial file nor a damaged earlier one.

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
class QTextStream;

struct ExportColumn {
    QString caption;
    QString displayFormat;
    int fieldType = 0;           // QMetaType id of the values
    int widthPx = 100;
    bool rightAligned = false;
};

struct ExportRow {
    enum Kind { Header, Group, Data, Footer };
    Kind kind = Data;
    int level = 0;               // group rows: nesting level from 0; data rows: depth under groups
    QString groupText;           // group rows
    QVector<QVariant> values;    // data and footer rows: raw values (numbers, dates, texts)
    QStringList texts;           // header, data and footer rows: the shown texts
};

// A restartable sequence of rows.
class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual QVector<ExportColumn> columns() const = 0;
    virtual void rewind() = 0;
    virtual bool next(ExportRow &row) = 0;
    virtual QString sheetName() const { return QStringLiteral("Sayfa1"); }
    // Writers that take typed values only (xlsx) switch the shown texts of data rows off.
    void setWantTexts(bool on) { m_wantTexts = on; }
    bool wantTexts() const { return m_wantTexts; }

private:
    bool m_wantTexts = true;
};

// Result of a write: empty error on success.
struct ExportWriteResult {
    bool ok = false;
    QString error;
};

ExportWriteResult WriteXlsx(ExportSource &src, const QString &fileName);
ExportWriteResult WriteHtml(ExportSource &src, const QString &fileName);
ExportWriteResult WriteSpreadsheetXml(ExportSource &src, const QString &fileName);
ExportWriteResult WriteFixedText(ExportSource &src, const QString &fileName);

// Runs `write` against a temporary file beside `target` and renames it into place.
ExportWriteResult WriteViaTemporary(const QString &target, const std::function<QString(const QString &tmp)> &write);
// The same for a UTF-8 text file: `write` fills the stream; a write error fails the export.
ExportWriteResult WriteTextViaTemporary(const QString &target, const std::function<void(QTextStream &out)> &write);
