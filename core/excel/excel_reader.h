#pragma once
// The one reader of Excel workbooks that every import uses: .xlsx through the zip container
// (libarchive) and the sheet XML, .xls through libfreexl. Cells come back as text: numbers
// without a needless fraction ("123", "12.5"), dates as "yyyy-MM-dd[ HH:mm:ss]".

#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

class ExcelError : public std::runtime_error {
public:
    explicit ExcelError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

class ExcelReader {
public:
    // Reads the first worksheet of the file (chosen by its extension: .xlsx / .xlsm, else .xls).
    // Row 0 is the sheet's first row; every row holds as many cells as the widest used row.
    // Throws ExcelError when the file cannot be read.
    static QVector<QStringList> readFirstSheet(const QString &fileName);
    static QVector<QStringList> readXlsx(const QString &fileName);
    static QVector<QStringList> readXls(const QString &fileName);
};
