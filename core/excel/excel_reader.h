#pragma once
// The one reader of Excel workbooks that every import uses: .xlsx through the zip container
// (libarchive, read in memory) and the sheet XML, .xls through libfreexl. A sheet comes back
// as typed cells (text, number, date, date-time, time, boolean); as text, numbers carry no
// needless fraction ("123", "12.5") and dates read "yyyy-MM-dd[ HH:mm:ss]".
//
// Files from outside are bounded: the file's size, each unpacked part of the container and
// the sheet's used range (rows x columns) have limits, a part with a DTD is refused, and
// nothing is unpacked to disk.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>
#include <stdexcept>

class ExcelError : public std::runtime_error {
public:
    explicit ExcelError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct ExcelCell {
    enum Type { Empty, Text, Number, Date, DateTime, Time, Boolean, Error };
    Type type = Empty;
    // QString (Text, Error), double (Number), QDate, QDateTime, QTime, bool; null when Empty.
    QVariant value;

    bool isEmpty() const { return type == Empty; }
    // The cell as text: see the header comment; an empty cell gives an empty text.
    QString text() const;
};

// One worksheet: row 0 is the sheet's first row; every row holds as many cells as the widest
// used row. Cells outside the used range read as empty.
class ExcelSheet {
public:
    bool isOpen() const { return m_open; }
    QString name() const { return m_name; }
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    const ExcelCell &cell(int row, int column) const;
    QString text(int row, int column) const { return cell(row, column).text(); }
    QVariant value(int row, int column) const { return cell(row, column).value; }
    // All cells as text, row by row.
    QVector<QStringList> texts() const;
    // Back to the closed, empty sheet.
    void clear() { *this = ExcelSheet(); }

private:
    friend class ExcelReader;
    bool m_open = false;
    QString m_name;
    int m_columns = 0;
    QVector<QVector<ExcelCell>> m_rows;
};

struct ExcelLimits {
    qint64 fileBytes = 64ll << 20;   // the workbook file itself
    qint64 partBytes = 64ll << 20;   // one unpacked part of an .xlsx container
    qint64 cells = 2000000;          // rows x columns of the sheet's used range
};

class ExcelReader {
public:
    // The worksheet names in workbook order. Throws ExcelError when the file cannot be read.
    static QStringList sheetNames(const QString &fileName, const ExcelLimits &limits = {});
    // Reads worksheet `index` (0 = the first) of the file, chosen by its extension: .xlsx /
    // .xlsm, else .xls. Throws ExcelError when the file cannot be read, is damaged, has no
    // such sheet or goes beyond the limits.
    static ExcelSheet readSheet(const QString &fileName, int index = 0, const ExcelLimits &limits = {});

    // The first worksheet's cells as text.
    static QVector<QStringList> readFirstSheet(const QString &fileName);
    static QVector<QStringList> readXlsx(const QString &fileName);
    static QVector<QStringList> readXls(const QString &fileName);

private:
    static ExcelSheet readXlsxSheet(const QString &fileName, int index, const ExcelLimits &limits, QStringList *names);
    static ExcelSheet readXlsSheet(const QString &fileName, int index, const ExcelLimits &limits, QStringList *names);
};

// Lets the user choose a workbook (default extension ".xls") and opens its first sheet into
// `table`; row 0 of the sheet holds the column names. True when a sheet was opened; false when
// the user cancelled or the file could not be read ("Hata:" and the message shown). In both
// false cases the table is left closed.
bool OpenExcelSheet(ExcelSheet &table);
