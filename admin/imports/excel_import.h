#pragma once
// "Aktarım": the rows of a workbook's first sheet into one table of the firm database. The
// tables that can be imported, their key columns, counters and lookups are the definition
// table below; the table's columns come from the server's catalogue with their captions from
// DATADICT. A mapping can be saved and reopened as a template file (".xit", an INI file) that
// also carries an SQL script run after the import.
//
// The import checks every row first (a cell that is not a value of its column's type names
// row and column and nothing is saved); rows, lookups, counters and the script then run in one
// transaction on the import's connection, under a progress window whose "İptal" ends the import
// with nothing changed. Rows whose key exists already stay as they are and are counted. The
// script runs for administrators only, after they saw and confirmed it; a template whose
// script holds more than comments is refused for anyone else.

#include "core/forms/editor_form.h"
#include "core/excel/excel_reader.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class PgConnection;
class QComboBox;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;

// One line of the definition table.
struct ImportFieldDef {
    QString table, field;
    bool required = false;
    QString counterTable, counterField;   // a new key from a one-row counter table
    QString lookTable, lookField, lookReturnField;   // find or create by lookField, store lookReturnField
};
const QVector<ImportFieldDef> &ImportDefinitions();
// The required columns of a table in definition order: its key.
QStringList ImportKeyColumns(const QString &table);

// The tables of the connection's firm schema that have a key in the definition table, by name;
// `only` non-empty: that table alone (when it qualifies).
QStringList ImportableTables(PgConnection &connection, const QString &only = {});

struct ImportColumn {
    QString name;        // upper case
    QString caption;     // DATADICT.CAPTION_LONG, else the name
    QString typeName;    // the server's type name ("character varying(18)")
    QChar category;      // 'S' text, 'N' number, 'D' date-time, 'B' boolean, other
    bool integer = false;
    int maxLength = 0;   // texts: the declared length, 0 = any
    bool notNull = false, hasDefault = false;
};
// The table's columns in column order, without identity and serial columns and INS_USER,
// INS_DATE, UPD_USER, UPD_DATE.
QVector<ImportColumn> ImportTableColumns(PgConnection &connection, const QString &table);

struct ImportTemplate {
    QString table;
    QString script;
    QMap<QString, QString> fieldMatch;   // table column -> Excel column (empty: none)
};
QString DefaultImportScript();
// A value of a workbook as a message or an error line shows it: a long one cut to its first 50
// characters with its length, so that a huge cell never reaches a message or a memo whole.
QString ImportShownValue(const QString &value);
void WriteImportTemplate(const QString &fileName, const ImportTemplate &t);
ImportTemplate ReadImportTemplate(const QString &fileName);
// True when the script holds anything besides comments and blanks.
bool ImportScriptHasStatements(const QString &script);

struct TableImportResult {
    bool done = false;       // committed
    bool cancelled = false;  // "İptal" pressed: nothing was changed
    QString message;         // the stop message (done false) or the end message
    int added = 0, existing = 0, skipped = 0;
};

// The import itself: `mapping` holds (table column, Excel column heading) pairs in mapping
// order, an empty heading meaning "not mapped". `runScript` true runs the script at the end
// (the caller has checked the user's right and the confirmation). `progress` (0..100) is
// called as rows go by; when it returns false the import stops and changes nothing.
// Values in the messages are cut to 50 characters with their length.
TableImportResult RunTableImport(PgConnection &connection, const ExcelSheet &sheet, const QString &table,
                                 const QVector<ImportColumn> &columns,
                                 const QVector<QPair<QString, QString>> &mapping, const QString &script,
                                 bool runScript, const std::function<bool(int)> &progress = {});

// The workbook's rows under its first row's headings, for the preview grid.
class ExcelSheetModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setSheet(const ExcelSheet *sheet);
    void setHighlighted(int column);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ExcelSheet *m_sheet = nullptr;
    int m_highlight = -1;
};

class TFrmAktarim : public EditorDialog {
    Q_OBJECT
public:
    explicit TFrmAktarim(const QString &tableName, QWidget *parent = nullptr);

    QComboBox *cbTable;          // "Aktarım Tablosu Seç"
    QTableWidget *grdMap;        // caption, "Değer Tipi", "Excel Sütununu Seç"
    QTableView *grdExcel;        // the workbook's rows
    QProgressBar *pbImport;
    QPushButton *btnRead, *btnImport, *btnSaveTemplate, *btnOpenTemplate, *btnClose;

    void chooseTable(const QString &table);
    // Opens a workbook (what "Excel Oku  (1)" does after its file dialog).
    void readExcel(const QString &fileName);
    void btnReadClick();
    void btnImportClick();
    void btnSaveTemplateClick();
    void btnOpenTemplateClick();
    void openTemplate(const QString &fileName);
    void saveTemplate(const QString &fileName);

    QString table() const { return m_table; }
    QString script() const { return m_script; }
    // The Excel column chosen for a table column (empty: none).
    QString excelColumnOf(const QString &column) const;
    void setExcelColumn(const QString &column, const QString &excelColumn);
    const ExcelSheet &sheet() const { return m_sheet; }

    void done(int r) override;

private:
    QComboBox *mapBox(int row) const;
    void rebuildMapBoxes();
    QVector<ImportColumn> m_columns;
    QString m_table, m_script;
    QStringList m_excelColumns;
    ExcelSheet m_sheet;
    ExcelSheetModel *m_model;
};
