#pragma once
// "Araç Tahsis İmport": the manufacturer's workbook of allocated vehicles into ARACDURUM
// through SP_IMP_ARACDURUM. The user says which workbook column holds which value; the
// mapping is kept in "aracimport.ini" in the user's settings folder.
//
// Every row is checked before anything is written (a date that is none names its row and
// column); then the delete of earlier imports (workbooks of more than 5 used rows) and all
// procedure calls run in one transaction: one failing call rolls everything back, and each
// failing row is listed with its message.

#include "core/forms/editor_form.h"
#include "core/excel/excel_reader.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

class PgConnection;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// The value a mapping row may feed ("<yoksay>" first, then the twelve targets in procedure
// order: "Şase", "Motor", ..., "Konsinye").
QStringList VehicleStatusTargets();

struct VehicleStatusColumn {
    int column = 0;      // 1-based workbook column
    QString heading;     // row 1's text, trimmed, up to 30 characters
    QString target;      // one of VehicleStatusTargets(), empty or "<yoksay>" = ignored
};

// One mapping row per non-blank heading of the sheet's first row.
QVector<VehicleStatusColumn> VehicleStatusHeadings(const ExcelSheet &sheet);
// The dealer code left-padded with zeros to 10 characters; a longer one keeps its last 10.
QString PadDealerCode(const QString &code);
// A date cell, or a text "dd.MM.yyyy" (day and month may have one digit); ok false for any
// other non-empty value. An empty cell gives a null date-time and ok true.
QDateTime VehicleStatusDate(const ExcelCell &cell, bool *ok);

// "aracimport.ini" in the user's settings folder.
QString VehicleStatusMappingFile();
// Lines "<column>=<target>" for the rows that have a target; written through a temporary file.
void SaveVehicleStatusMapping(const QString &fileName, const QVector<VehicleStatusColumn> &columns);
// Sets each row's target from the file's line for its column (empty when it has none).
void LoadVehicleStatusMapping(const QString &fileName, QVector<VehicleStatusColumn> &columns);

struct VehicleStatusImportResult {
    bool checked = false;    // all rows passed the check
    bool committed = false;  // the rows were written
    int imported = 0;        // procedure calls made (when committed)
    QStringList errors;      // one line per refused row
};

// Imports the sheet's rows (row 2 on) with the mapping. Throws nothing for bad rows: they
// come back in `errors` and nothing is written. A missing "Şase" column is the caller's check.
VehicleStatusImportResult ImportVehicleStatuses(PgConnection &connection, const ExcelSheet &sheet,
                                                const QVector<VehicleStatusColumn> &columns);

class TFormMMAktar : public EditorDialog {
    Q_OBJECT
public:
    explicit TFormMMAktar(QWidget *parent = nullptr);

    QLineEdit *edFile;
    QPushButton *btnFile, *btnSave, *btnLoad, *btnImport, *btnClose;
    QTableWidget *grdMap;
    QPlainTextEdit *mmErrors;

    // Reads the headings of a workbook into the mapping grid (what the file box does).
    void openFile(const QString &fileName);
    void btnSaveClick();
    void btnLoadClick();
    void btnImportClick();

    QVector<VehicleStatusColumn> mapping() const;

private:
    void chooseFile();
    void fillGrid(const QVector<VehicleStatusColumn> &columns);
    QString m_file;
};
