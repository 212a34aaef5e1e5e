/*
 * Loads vehicle status rows from an Excel sheet into the database, one SP_IMP_ARACDURUM call for
 * each row that has a chassis number. The dialog lists the sheet's headings in a grid where the
 * user picks a target for each; that grid is the only store of the mapping, read back for saving,
 * loading and importing. The import checks the dates of all rows before it touches the database,
 * then runs every call in one transaction that commits only if no row failed. Columns are numbered
 * from 1 in the mapping and its settings file, but from 0 when cells are read.
 */
#include "admin/imports/vehicle_status_import.h"

#include "admin/admin_services.h"
#include "admin/imports/excel_import.h"
#include "core/app/application.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/export/export_table.h"
#include "core/forms/form_building.h"
#include "core/masterdata/admin_common.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/busy_cursor.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// A choice offered beside the real targets. It is not in targets(), so the import passes over such
// a column as it does a blank one, but unlike a blank it is written to the settings file.
const QString kIgnore = QStringLiteral("<yoksay>");

// The targets in the order of the procedure's parameters.
const QStringList &targets()
{
    static const QStringList t{QStringLiteral("Şase"),         QStringLiteral("Motor"),
                               QStringLiteral("Otpa"),         QStringLiteral("Model Kodu"),
                               QStringLiteral("Model Adı"),    QStringLiteral("Dış Renk Kod"),
                               QStringLiteral("Dış Renk Adı"), QStringLiteral("İç Renk Kodu"),
                               QStringLiteral("Bayi Kodu"),    QStringLiteral("Sevk Tarihi"),
                               QStringLiteral("Satış Tarihi"), QStringLiteral("Konsinye")};
    return t;
}
// These values index targets() and the import's column arrays, so both lists must change together.
// The position also fixes the procedure parameter: SevkTarihi is 9 and goes out as P10. Sase to
// BayiKodu must stay contiguous because the import loops over them as texts.
enum Target { Sase, Motor, Otpa, ModelKodu, ModelAdi, DisRenkKod, DisRenkAdi, IcRenkKodu, BayiKodu, SevkTarihi,
              SatisTarihi, Konsinye, TargetCount };

// A null that still carries the date-time type; isNull() is true for it, which the sale date
// fallback in the import relies on.
QVariant nullDate() { return QVariant(QMetaType(QMetaType::QDateTime)); }

} // namespace

QStringList VehicleStatusTargets() { return QStringList{kIgnore} + targets(); }

QVector<VehicleStatusColumn> VehicleStatusHeadings(const ExcelSheet &sheet)
{
    QVector<VehicleStatusColumn> rows;
    if (sheet.rowCount() == 0) return rows;
    for (int c = 0; c < sheet.columnCount(); ++c) {
        const QString h = sheet.text(0, c).trimmed();
        if (h.isEmpty()) continue;
        // Blank headings are left out but still count in the numbering: headings in the first and
        // third columns give 1 and 3. Since columns are found by number, cutting a heading to 30
        // characters cannot mix up two columns.
        rows.append({c + 1, h.left(30), QString()});
    }
    return rows;
}

// Brings a dealer code to exactly ten characters: "1234" becomes "0000001234", and a longer
// "123456789012" keeps its last ten, "3456789012". An empty code stays empty rather than turning
// into ten zeros.
QString PadDealerCode(const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty()) return c;
    return c.size() >= 10 ? c.right(10) : c.rightJustified(10, QLatin1Char('0'));
}

// Has three outcomes: a valid date with ok true, a null date with ok true for a blank cell, and a
// null date with ok false for content that is no date. Callers must test ok before they take a
// null as "no date".
QDateTime VehicleStatusDate(const ExcelCell &cell, bool *ok)
{
    *ok = true;
    switch (cell.type) {
    case ExcelCell::Empty: return {};
    case ExcelCell::Date: return QDateTime(cell.value.toDate(), QTime(0, 0));
    case ExcelCell::DateTime: return cell.value.toDateTime();
    case ExcelCell::Text: {
        const QString t = cell.value.toString().trimmed();
        if (t.isEmpty()) return {};
        // Text must be day.month.year with a four-digit year, so "5.3.2024" is 5 March 2024.
        // "31.02.2024" fits the pattern but fails isValid(), and ends as not a date.
        static const QRegularExpression re(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
        const auto m = re.match(t);
        if (m.hasMatch()) {
            const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
            if (d.isValid()) return QDateTime(d, QTime(0, 0));
        }
        break;
    }
    default: break;
    }
    *ok = false;
    return {};
}

QString VehicleStatusMappingFile() { return UserFolder(QStandardPaths::GenericConfigLocation) + QStringLiteral("aracimport.ini"); }

// Writes one "column=target" line per mapped column, such as "2=Motor"; columns with a blank
// target are omitted. A failed write is thrown as std::runtime_error.
void SaveVehicleStatusMapping(const QString &fileName, const QVector<VehicleStatusColumn> &columns)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    const ExportWriteResult r = WriteTextViaTemporary(fileName, [&](QTextStream &out) {
        for (const VehicleStatusColumn &c : columns)
            if (!c.target.isEmpty()) out << c.column << '=' << c.target << '\n';
    });
    if (!r.ok) throw std::runtime_error(r.error.toStdString());
}

// Restores targets by column number alone, so the headings may differ from those at saving time.
// Lines without a number before the "=" are ignored, and the last line for a column wins.
void LoadVehicleStatusMapping(const QString &fileName, QVector<VehicleStatusColumn> &columns)
{
    QHash<int, QString> stored;
    QFile f(fileName);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            const int eq = line.indexOf(QLatin1Char('='));
            bool ok = false;
            const int col = eq > 0 ? line.left(eq).trimmed().toInt(&ok) : 0;
            if (ok) stored.insert(col, line.mid(eq + 1).trimmed());
        }
    }
    // A column without a stored line gets an empty target, replacing what was chosen before; if
    // the file cannot be opened, this clears every column that has a heading.
    for (VehicleStatusColumn &c : columns)
        if (!c.heading.isEmpty()) c.target = stored.value(c.column);
}

// The result tells how far it got: checked false means bad dates and no database work, checked
// without committed means that rows failed and all was rolled back, committed means that
// everything was stored.
VehicleStatusImportResult ImportVehicleStatuses(PgConnection &connection, const ExcelSheet &sheet,
                                                const QVector<VehicleStatusColumn> &columns)
{
    // The first mapping row of each target gives its column (0-based; -1 none).
    int colOf[TargetCount];
    QString headingOf[TargetCount];
    std::fill(std::begin(colOf), std::end(colOf), -1);
    for (const VehicleStatusColumn &c : columns) {
        // Blank, "<yoksay>" and unknown names give -1 here and are passed over.
        const int t = int(targets().indexOf(c.target));
        if (t >= 0 && colOf[t] < 0) {
            colOf[t] = c.column - 1;
            headingOf[t] = c.heading;
        }
    }
    VehicleStatusImportResult result;
    const auto text = [&](int row, int t) { return colOf[t] < 0 ? QString() : sheet.text(row, colOf[t]).trimmed(); };

    // Check every row first: the two dates must be dates.
    struct Row {
        int row;
        QVariantList values;
    };
    QVector<Row> rows;
    // Row 0 holds the headings. A row without a chassis number is skipped silently, before its
    // dates are looked at, and is not counted as imported.
    for (int r = 1; r < sheet.rowCount(); ++r) {
        const QString chassis = text(r, Sase);
        if (chassis.isEmpty()) continue;
        QVariant dates[2];
        bool rowOk = true;
        for (int i = 0; i < 2; ++i) {
            const int t = i == 0 ? SevkTarihi : SatisTarihi;
            if (colOf[t] < 0) {
                dates[i] = nullDate();
                continue;
            }
            bool ok = false;
            const ExcelCell &cell = sheet.cell(r, colOf[t]);
            const QDateTime d = VehicleStatusDate(cell, &ok);
            if (!ok) {
                result.errors << QStringLiteral("%1. satır, %2. sütun (%3): \"%4\" bir tarih değil.")
                                     .arg(r + 1)
                                     .arg(colOf[t] + 1)
                                     .arg(ImportShownValue(headingOf[t]), ImportShownValue(cell.text()));
                // The loop goes on, so one row can report both of its dates.
                rowOk = false;
            }
            dates[i] = d.isValid() ? QVariant(d) : nullDate();
        }
        if (!rowOk) continue;
        // An empty sale date takes the shipment date.
        if (dates[1].isNull()) dates[1] = dates[0];
        // The order must match P1 to P12: nine texts, shipment date, sale date, then Konsinye.
        QVariantList v;
        for (int t = Sase; t <= BayiKodu; ++t) v << (t == BayiKodu ? PadDealerCode(text(r, t)) : text(r, t));
        v << dates[0] << dates[1] << text(r, Konsinye);
        rows.append({r, v});
    }
    if (!result.errors.isEmpty()) return result;
    result.checked = true;

    // The delete and all calls share this transaction, so a failed import also brings the deleted
    // rows back. The limit below counts the heading and skipped rows too: a heading with five rows
    // makes 6 and deletes, with four it does not.
    Transaction tx(connection);
    // A workbook of more than 5 used rows replaces all rows of earlier imports.
    if (sheet.rowCount() > 5) connection.exec(QStringLiteral("DELETE FROM ARACDURUM WHERE KAYNAK=1"));
    const QString call = QStringLiteral(
        "SELECT * FROM SP_IMP_ARACDURUM(CAST(:P1 AS varchar), CAST(:P2 AS varchar), CAST(:P3 AS varchar), "
        "CAST(:P4 AS varchar), CAST(:P5 AS varchar), CAST(:P6 AS varchar), CAST(:P7 AS varchar), CAST(:P8 AS varchar), "
        "CAST(:P9 AS varchar), CAST(:P10 AS timestamp), CAST(:P11 AS timestamp), CAST(:P12 AS varchar))");
    for (const Row &row : rows) {
        // PostgreSQL refuses further statements in a transaction after an error. Returning to a
        // savepoint set before each row lets the later rows still be tried, so one run lists all
        // failing rows.
        connection.execScript(QStringLiteral("SAVEPOINT ARACDURUM_ROW"));
        try {
            QVariantMap params;
            for (int i = 0; i < 12; ++i) params.insert(QStringLiteral("P%1").arg(i + 1), row.values.value(i));
            connection.exec(call, params);
            connection.execScript(QStringLiteral("RELEASE SAVEPOINT ARACDURUM_ROW"));
            ++result.imported;
        } catch (const DbError &e) {
            connection.execScript(QStringLiteral("ROLLBACK TO SAVEPOINT ARACDURUM_ROW"));
            result.errors << QStringLiteral("%1. satır (%2): %3")
                                 .arg(row.row + 1)
                                 .arg(ImportShownValue(row.values[0].toString()), e.message());
        }
    }
    if (!result.errors.isEmpty()) {
        // The calls that succeeded are undone as well: with ten rows and one failure the count
        // drops from 9 to 0.
        result.imported = 0;
        return result;   // the transaction rolls back
    }
    tx.commit();
    result.committed = true;
    return result;
}

// ---------------------------------------------------------------- the form

TFormMMAktar::TFormMMAktar(QWidget *parent) : EditorDialog(parent)
{
    setObjectName(QStringLiteral("FormMMAktar"));
    setWindowTitle(QStringLiteral("Araç Tahsis İmport"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 560);

    QVBoxLayout *root = contentLayout();
    auto *fileRow = new QHBoxLayout;
    btnFile = ActionButton(this, "btnFile", QStringLiteral("1- Dosya Seç"), [this] { chooseFile(); });
    edFile = new QLineEdit(this);
    edFile->setObjectName(QStringLiteral("edFile"));
    edFile->setReadOnly(true);
    fileRow->addWidget(btnFile);
    fileRow->addWidget(edFile, 1);
    root->addLayout(fileRow);
    root->addWidget(new QLabel(QStringLiteral("2- Alanları Eşleştir"), this));

    grdMap = new QTableWidget(0, 3, this);
    grdMap->setObjectName(QStringLiteral("grdMap"));
    grdMap->setHorizontalHeaderLabels({QStringLiteral("SNo"), QStringLiteral("Excel Başlık"), QStringLiteral("Aktarılacak Alan")});
    grdMap->horizontalHeader()->setStretchLastSection(true);
    grdMap->setColumnWidth(0, 50);
    grdMap->setColumnWidth(1, 260);
    grdMap->verticalHeader()->hide();
    // mapping() reads the column number and heading back from the cell texts, so they must not be
    // edited.
    grdMap->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(grdMap, 3);

    mmErrors = new QPlainTextEdit(this);
    mmErrors->setObjectName(QStringLiteral("mmErrors"));
    mmErrors->setReadOnly(true);
    root->addWidget(mmErrors, 1);

    btnSave = addButton("btnSave", QStringLiteral("Ayarları Sakla"), [this] { btnSaveClick(); });
    btnLoad = addButton("btnLoad", QStringLiteral("Ayarları Yükle"), [this] { btnLoadClick(); });
    btnImport = addButton("btnImport", QStringLiteral("Sisteme Aktar"), [this] { btnImportClick(); });
    btnClose = addCloseButton(QStringLiteral("KAPAT"), "btnClose");

}

void TFormMMAktar::chooseFile()
{
    const QString f = Ui().openFileName(QStringLiteral("Excel Dosyası"), QFileInfo(m_file).path(),
                                        QStringLiteral("Excel Dosyası (*.xls *.xlsx)"));
    // Picking the file already open does nothing, which keeps the targets chosen so far.
    if (!f.isEmpty() && f != m_file) openFile(f);
}

void TFormMMAktar::openFile(const QString &fileName)
{
    // Reading comes first, so if it throws, the previous file and its grid stay in place. The
    // sheet is not kept; the import reads the file again.
    const ExcelSheet sheet = ExcelReader::readSheet(fileName);
    m_file = fileName;
    edFile->setText(fileName);
    mmErrors->clear();
    fillGrid(VehicleStatusHeadings(sheet));
}

void TFormMMAktar::fillGrid(const QVector<VehicleStatusColumn> &columns)
{
    // Dropping to zero rows removes the old cells and combo boxes before new ones are built.
    grdMap->setRowCount(0);
    grdMap->setRowCount(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        const VehicleStatusColumn &c = columns[i];
        grdMap->setItem(i, 0, new QTableWidgetItem(QString::number(c.column)));
        grdMap->setItem(i, 1, new QTableWidgetItem(c.heading));
        auto *box = new QComboBox(grdMap);
        box->setObjectName(QStringLiteral("cbTarget%1").arg(c.column));
        box->addItem(QString());
        box->addItems(VehicleStatusTargets());
        // A target that is not in the list gives -1 from findText and falls back to the blank
        // entry at index 0.
        box->setCurrentIndex(std::max(0, box->findText(c.target)));
        grdMap->setCellWidget(i, 2, box);
    }
}

QVector<VehicleStatusColumn> TFormMMAktar::mapping() const
{
    QVector<VehicleStatusColumn> columns;
    for (int i = 0; i < grdMap->rowCount(); ++i) {
        auto *box = qobject_cast<QComboBox *>(grdMap->cellWidget(i, 2));
        columns.append({grdMap->item(i, 0)->text().toInt(), grdMap->item(i, 1)->text(), box ? box->currentText() : QString()});
    }
    return columns;
}

void TFormMMAktar::btnSaveClick() { SaveVehicleStatusMapping(VehicleStatusMappingFile(), mapping()); }

void TFormMMAktar::btnLoadClick()
{
    // Starts from the grid's current rows, so loading changes the targets but keeps the open
    // file's columns and headings.
    QVector<VehicleStatusColumn> columns = mapping();
    LoadVehicleStatusMapping(VehicleStatusMappingFile(), columns);
    fillGrid(columns);
}

void TFormMMAktar::btnImportClick()
{
    if (m_file.isEmpty()) return;
    const QVector<VehicleStatusColumn> columns = mapping();
    // Without a chassis column the import would skip every row, so it is refused here.
    const bool chassis = std::any_of(columns.begin(), columns.end(),
                                     [](const VehicleStatusColumn &c) { return c.target == targets().first(); });
    if (!chassis) return ShowWarning(QStringLiteral("Şaseyi belirtiniz!"));
    // The file is read afresh, so changes saved since it was opened are imported, under the column
    // positions mapped earlier.
    const ExcelSheet sheet = ExcelReader::readSheet(m_file);
    mmErrors->clear();
    VehicleStatusImportResult r;
    {
        // The inner block ends the busy cursor before a message box opens.
        BusyCursor busy;
        r = ImportVehicleStatuses(MainConnection(), sheet, columns);
    }
    mmErrors->setPlainText(r.errors.join(QLatin1Char('\n')));
    if (!r.committed) {
        ShowError(r.checked ? QStringLiteral("Aktarılamayan satırlar var; hiçbir kayıt aktarılmadı.")
                            : QStringLiteral("Hatalı satırlar var; hiçbir kayıt aktarılmadı."));
        return;
    }
    ShowInfo(QString::number(r.imported) + QStringLiteral(" adet kayıt aktarıldı."));
}

void ShowVehicleStatusImport() { ShowSingleInstance<TFormMMAktar>(QStringLiteral("FormMMAktar")); }
