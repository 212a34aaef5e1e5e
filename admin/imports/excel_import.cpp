/*
 * Imports a sheet of an Excel workbook into one of a fixed set of database tables, through a form
 * that matches table columns to workbook headings. ImportDefinitions names the key, counter and
 * lookup columns, and the database catalogue supplies the tables and column types. The form
 * chooses a table, reads the workbook and passes both with the mapping to RunTableImport. That
 * function checks the rows before it writes, then works in one transaction and leaves records
 * whose key exists unchanged. Templates keep the table, the mapping and an SQL script; opening one
 * chooses the table first, because the mapping needs its rows.
 */
#include "admin/imports/excel_import.h"

#include "admin/admin_services.h"
#include "core/app/application.h"
#include "core/dm/data_module.h"
#include "core/db/pg_connection.h"
#include "core/export/export_table.h"
#include "core/forms/form_building.h"
#include "core/runtime/runtime_state.h"
#include "core/text/cp1254.h"
#include "core/ui/ui_helpers.h"
#include "core/ui/ui_progress.h"
#include "core/ui/ui_service.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <cmath>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

const QString kTemplateFilter = QStringLiteral("Excel Import Template (*.xit);;Tüm Dosyalar (*.*)");

QString shownValue(const QString &value) { return ImportShownValue(value); }

QString cellError(int sheetRow, const QString &column, const QString &value, const QString &what)
{
    // sheetRow counts from 0 with the headings in row 0, so index 1 is reported as row 2, the
    // number Excel shows. The three texts go in with one arg call, so a "%1" inside a cell is not
    // taken for a placeholder.
    return QStringLiteral("%1. satır, \"%2\" sütunu: \"%3\" %4")
        .arg(sheetRow + 1)
        .arg(shownValue(column), shownValue(value), what);
}

// A number typed in the workbook as text: "12,5" and "12.5" alike, no thousands marks.
bool textNumber(const QString &t, double &out)
{
    QString s = t.trimmed();
    // A lone comma is read as the decimal mark, so "1,234" is 1.234 and not 1234. "1.234,5" keeps
    // both marks and fails the conversion.
    if (s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('.'))) s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    out = s.toDouble(&ok);
    return ok;
}

QDateTime textDateTime(const QString &t)
{
    const QString s = t.trimmed();
    // The formats are tried in this order and the whole text has to fit. With dots the day comes
    // first: "3.4.2024" is 3 April. Formats without an hour give midnight, and text that fits none
    // gives an invalid value.
    for (const char *f : {"d.M.yyyy", "d.M.yyyy H:mm", "d.M.yyyy H:mm:ss", "yyyy-MM-dd", "yyyy-MM-dd HH:mm",
                          "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss"}) {
        const QString fmt = QString::fromLatin1(f);
        if (fmt.contains(QLatin1Char('H'))) {
            const QDateTime d = QDateTime::fromString(s, fmt);
            if (d.isValid()) return d;
        } else {
            const QDate d = QDate::fromString(s, fmt);
            if (d.isValid()) return QDateTime(d, QTime(0, 0));
        }
    }
    return {};
}

// The cell as a value of the column, or an error text for it (empty when it converts).
QVariant columnValue(const ImportColumn &c, const ExcelCell &cell, QString &error)
{
    // An empty cell becomes null without an error; RunTableImport decides later whether null is
    // allowed. A text cell holding only blanks is not empty here: it fails as a number or date but
    // stays a value in a text column.
    if (cell.isEmpty() || (cell.type == ExcelCell::Text && cell.value.toString().isEmpty()))
        return QVariant();
    // The letters are PostgreSQL's type categories: N for numbers, D for dates and times, B for
    // booleans. Other categories, and a missing one, are handled as text.
    switch (c.category.toLatin1()) {
    case 'N': {
        double d = 0;
        if (cell.type == ExcelCell::Number) d = cell.value.toDouble();
        else if (cell.type == ExcelCell::Boolean) d = cell.value.toBool() ? 1 : 0;
        else if (!(cell.type == ExcelCell::Text && textNumber(cell.value.toString(), d))) {
            error = QStringLiteral("bir sayı değil.");
            return {};
        }
        if (c.integer) {
            // 12.5 is refused and not rounded. The bound lies just under 2^63, so the cast to
            // qlonglong cannot overflow. The narrower ranges of int2 and int4 are left to the CAST
            // in the insert.
            if (d != std::floor(d) || std::fabs(d) > 9.2e18) {
                error = QStringLiteral("bir tam sayı değil.");
                return {};
            }
            return QVariant(qlonglong(d));
        }
        return QVariant(d);
    }
    case 'D': {
        if (cell.type == ExcelCell::Date) return QVariant(QDateTime(cell.value.toDate(), QTime(0, 0)));
        if (cell.type == ExcelCell::DateTime) return cell.value;
        if (cell.type == ExcelCell::Text) {
            const QDateTime d = textDateTime(cell.value.toString());
            if (d.isValid()) return d;
        }
        error = QStringLiteral("bir tarih değil.");
        return {};
    }
    case 'B': {
        if (cell.type == ExcelCell::Boolean) return cell.value;
        // Goes by the text of the cell, so the text "TRUE" and " 1 " pass; other words, "evet"
        // included, are an error.
        const QString t = cell.text().trimmed().toLower();
        if (t == QLatin1String("1") || t == QLatin1String("true")) return true;
        if (t == QLatin1String("0") || t == QLatin1String("false")) return false;
        error = QStringLiteral("bir evet/hayır değeri değil.");
        return {};
    }
    default: {
        // The other categories refuse an error cell because it does not convert; as text it would
        // pass and be stored.
        if (cell.type == ExcelCell::Error) {
            error = QStringLiteral("bir hata hücresi.");
            return {};
        }
        const QString t = cell.text();
        // Has to be refused here: the insert uses an explicit CAST, and PostgreSQL cuts text
        // silently when it is cast to varchar(n). A maxLength of 0 means no bound.
        if (c.maxLength > 0 && t.size() > c.maxLength) {
            error = QStringLiteral("%1 karakterden uzun.").arg(c.maxLength);
            return {};
        }
        return t;
    }
    }
}

// Columns of a table in the connection's firm schema, by upper-case name with their type.
QHash<QString, QString> catalogueColumns(PgConnection &connection, const QString &table)
{
    // Dropped columns keep a row in pg_attribute and system columns have numbers below 1, so both
    // are filtered out. The type text is later put into CAST expressions.
    const PgResult r = connection.exec(
        QStringLiteral("SELECT upper(a.attname), format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                       "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = current_schema() AND upper(c.relname) = upper(:T) AND a.attnum > 0 "
                       "AND NOT a.attisdropped"),
        {{QStringLiteral("T"), table}});
    QHash<QString, QString> out;
    for (int i = 0; i < r.rowCount(); ++i) out.insert(r.value(i, 0).toString(), r.value(i, 1).toString());
    return out;
}

const ImportFieldDef *findDef(const QString &table, const QString &field)
{
    // The pointer leads into the static list of ImportDefinitions and stays valid while the
    // program runs.
    for (const ImportFieldDef &d : ImportDefinitions())
        if (d.table.compare(table, Qt::CaseInsensitive) == 0 && d.field.compare(field, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

// A counter of the definition table for (table, column).
const ImportFieldDef *counterDef(const QString &table, const QString &field)
{
    for (const ImportFieldDef &d : ImportDefinitions())
        if (!d.counterTable.isEmpty() && d.table.compare(table, Qt::CaseInsensitive) == 0 &&
            d.field.compare(field, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

QString hexOf(const QString &script)
{
    QString s = script;
    // Line ends are first brought to LF so that an existing CRLF does not become CR CR LF. The hex
    // form keeps a script of many lines on one line of the template: "A", a line break and "B"
    // give 410D0A42.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return QString::fromLatin1(ToCp1254(s).toHex().toUpper());
}

QString scriptOfHex(const QString &hex)
{
    // The reverse of hexOf; in memory the script has plain LF line ends.
    QString s = FromCp1254(QByteArray::fromHex(hex.trimmed().toLatin1()));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

// ---------------------------------------------------------------- definitions

const QVector<ImportFieldDef> &ImportDefinitions()
{
    // Each entry holds table, column, the key flag, then the table and column of the counter, then
    // the lookup table, its searched column and its returned column. A workbook text for
    // STOK.GRUPNO is thus searched in GRUP.GRUP_ADI and replaced by GRUP_KODU. Several flagged
    // columns form one key, as the three of STOKONER do. GRUP and FIRMA have no key entry and are
    // not offered for import, but their counter entries serve new lookup records.
    static const QVector<ImportFieldDef> defs{
        {"STOKONER", "STOK_KOD", true, {}, {}, {}, {}, {}},
        {"STOKONER", "ONER_KAYNAK", true, {}, {}, {}, {}, {}},
        {"STOKONER", "ONER_KOD", true, {}, {}, {}, {}, {}},
        {"FIRMA", "FIRMANO", false, "NEWFIR", "YENINO", {}, {}, {}},
        {"STOK", "FIRMANO", false, {}, {}, "FIRMA", "FIRMA_ADI", "FIRMANO"},
        {"STOK", "ANAGRUPNO", false, {}, {}, "ANAGRUP", "GRUP_ADI", "GRUP_KODU"},
        {"GRUP", "GRUP_KODU", false, "NEWGR", "YENINO", {}, {}, {}},
        {"STOK", "GRUPNO", false, "NEWGR", "YENINO", "GRUP", "GRUP_ADI", "GRUP_KODU"},
        {"STOK", "STOK_KOD_NO", true, {}, {}, {}, {}, {}},
        {"ANAGRUP", "GRUPNO", false, "NEWGR", "YENINO", {}, {}, {}},
        {"STOK", "STOK_NO", false, "NEWSTOK", "YENINO", {}, {}, {}},
        {"AKSESUAR", "AKSESUAR_KODU", true, {}, {}, {}, {}, {}},
        {"AKSESUAR", "AKSESUAR_ADI", false, {}, {}, {}, {}, {}},
        {"ARACFIYAT", "SASE_NO", true, {}, {}, {}, {}, {}},
        {"KARGOTAKIP", "BELGE_NO", true, {}, {}, {}, {}, {}},
    };
    return defs;
}

QStringList ImportKeyColumns(const QString &table)
{
    QStringList keys;
    // The keys come in the order of the definitions. RunTableImport builds both the list of
    // existing keys and the key of a row in this order, so the two can be compared.
    for (const ImportFieldDef &d : ImportDefinitions())
        if (d.required && d.table.compare(table, Qt::CaseInsensitive) == 0) keys << d.field;
    return keys;
}

QStringList ImportableTables(PgConnection &connection, const QString &only)
{
    // Ordinary and partitioned tables of the current schema; views are left out.
    const PgResult r = connection.exec(QStringLiteral(
        "SELECT upper(c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') ORDER BY 1"));
    QStringList tables;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString t = r.value(i, 0).toString();
        // Without a key column an import could not tell existing records from new ones.
        if (ImportKeyColumns(t).isEmpty()) continue;
        // A given name only narrows the list. A name that does not exist or has no key gives an
        // empty list and no error.
        if (!only.trimmed().isEmpty() && t.compare(only.trimmed(), Qt::CaseInsensitive) != 0) continue;
        tables << t;
    }
    return tables;
}

QVector<ImportColumn> ImportTableColumns(PgConnection &connection, const QString &table)
{
    // Leaves out columns that are filled without the workbook: identity, generated and sequence
    // columns, and the four INS_ and UPD_ columns. The outer join keeps columns without a default,
    // whose expression is NULL and is turned into an empty text for the LIKE test. LIMIT 1 keeps
    // repeated captions from failing the subquery.
    const PgResult r = connection.exec(
        QStringLiteral(
            "SELECT upper(a.attname), format_type(a.atttypid, a.atttypmod), t.typcategory, t.typname, a.atttypmod, "
            "a.attnotnull, a.atthasdef, "
            "(SELECT d.CAPTION_LONG FROM DATADICT d WHERE upper(d.T_NAME) = upper(c.relname) "
            "   AND upper(d.C_NAME) = upper(a.attname) LIMIT 1) "
            "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
            "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_type t ON t.oid = a.atttypid "
            "LEFT JOIN pg_attrdef ad ON ad.adrelid = a.attrelid AND ad.adnum = a.attnum "
            "WHERE n.nspname = current_schema() AND upper(c.relname) = upper(:T) AND a.attnum > 0 "
            "  AND NOT a.attisdropped AND a.attidentity = '' AND a.attgenerated = '' "
            "  AND COALESCE(pg_get_expr(ad.adbin, ad.adrelid), '') NOT LIKE 'nextval(%' "
            "  AND upper(a.attname) NOT IN ('INS_USER', 'INS_DATE', 'UPD_USER', 'UPD_DATE') "
            "ORDER BY a.attnum"),
        {{QStringLiteral("T"), table}});
    QVector<ImportColumn> cols;
    for (int i = 0; i < r.rowCount(); ++i) {
        ImportColumn c;
        c.name = r.value(i, 0).toString();
        c.typeName = r.value(i, 1).toString();
        const QString cat = r.value(i, 2).toString();
        c.category = cat.isEmpty() ? QChar() : cat.at(0);
        const QString typname = r.value(i, 3).toString();
        c.integer = typname == QLatin1String("int2") || typname == QLatin1String("int4") || typname == QLatin1String("int8");
        const int mod = r.value(i, 4).toInt();
        // PostgreSQL stores the length of varchar(n) as n + 4, and -1 without a length: 34 means
        // 30 characters. Without a length maxLength keeps its initial value.
        if ((typname == QLatin1String("varchar") || typname == QLatin1String("bpchar")) && mod > 4) c.maxLength = mod - 4;
        c.notNull = r.value(i, 5).toBool();
        c.hasDefault = r.value(i, 6).toBool();
        const QString caption = r.value(i, 7).toString().trimmed();
        // The caption is what the form shows and what readExcel compares as second choice; the
        // name takes its place where the dictionary has none.
        c.caption = caption.isEmpty() ? c.name : caption;
        cols.append(c);
    }
    return cols;
}

// ---------------------------------------------------------------- templates

QString ImportShownValue(const QString &value)
{
    // A text of 2000 characters is shown as its first 50 followed by "… (2000 karakter)", so one
    // huge cell cannot fill a message box.
    constexpr int kShown = 50;
    if (value.size() <= kShown) return value;
    return value.left(kShown) + QStringLiteral("… (%1 karakter)").arg(value.size());
}

// The only line is an SQL comment, so ImportScriptHasStatements answers false for it and a new
// form imports without running a script.
QString DefaultImportScript() { return QStringLiteral("--UPDATE STOK SET DOVIZ_KODU ='TL' WHERE DOVIZ_KODU='1'"); }

void WriteImportTemplate(const QString &fileName, const ImportTemplate &t)
{
    const ExportWriteResult r = WriteTextViaTemporary(fileName, [&](QTextStream &out) {
        // The same hex text is written under both script keys; ReadImportTemplate takes the script
        // from PascalScript alone.
        const QString hex = hexOf(t.script);
        out << "[TEMPLATE]\r\n"
            << "FileVersion=1.5\r\n"
            << "SheetName=" << t.table << "\r\n"
            << "ExcelFields=" << hex << "\r\n"
            << "PascalScript=" << hex << "\r\n"
            << "\r\n[FIELDMATCH]\r\n";
        // A column without a choice is written as "NAME=". That differs from a missing line:
        // openTemplate leaves the first unmapped and falls back to the column name for the second.
        for (auto it = t.fieldMatch.begin(); it != t.fieldMatch.end(); ++it)
            out << it.key().trimmed() << '=' << it.value().trimmed() << "\r\n";
    });
    if (!r.ok) throw std::runtime_error(r.error.toStdString());
}

ImportTemplate ReadImportTemplate(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(QStringLiteral("Şablon okunamadı: %1").arg(fileName).toStdString());
    // The bound is 4 MB, tested before readAll brings the file into memory.
    if (f.size() > (4 << 20)) throw std::runtime_error("Şablon dosyası çok büyük.");
    ImportTemplate t;
    QString section;
    for (QString line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // The split is at LF only; trimming also removes the CR that WriteImportTemplate puts
        // before it.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toUpper();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" or without a key are passed over. The first "=" divides, so
        // "FIYAT=A=B" gives the heading "A=B".
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (section == QLatin1String("TEMPLATE")) {
            if (key.compare(QLatin1String("SheetName"), Qt::CaseInsensitive) == 0) t.table = value;
            else if (key.compare(QLatin1String("PascalScript"), Qt::CaseInsensitive) == 0) t.script = scriptOfHex(value);
        } else if (section == QLatin1String("FIELDMATCH")) {
            // Keys are stored in upper case because openTemplate looks them up by the upper-case
            // column names of the catalogue.
            t.fieldMatch.insert(key.toUpper(), value);
        }
    }
    return t;
}

bool ImportScriptHasStatements(const QString &script)
{
    // Works on a copy and only answers whether something is left once the comments are gone; the
    // script that runs keeps its comments.
    QString s = script;
    // The shortest match ends a block at its first closing mark, so statements between two block
    // comments survive. The dot has to match line breaks for blocks over several lines.
    static const QRegularExpression block(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression line(QStringLiteral("--[^\\n]*"));
    s.remove(block);
    s.remove(line);
    return !s.trimmed().isEmpty();
}

// ---------------------------------------------------------------- the import

TableImportResult RunTableImport(PgConnection &connection, const ExcelSheet &sheet, const QString &tableName,
                                 const QVector<ImportColumn> &columns, const QVector<QPair<QString, QString>> &mapping,
                                 const QString &script, bool runScript, const std::function<bool(int)> &progress)
{
    // Until the commit near the end, done stays false. A refused import returns with a message,
    // while database errors leave as exceptions.
    TableImportResult res;
    // Checking the rows is the first tenth of the way, writing them the rest. A false answer
    // of `progress` ("İptal") ends the import; the transaction takes back what was written.
    const auto goOn = [&](qsizetype done, qsizetype total, int from, int to) {
        // Maps the work done onto the range from..to: 256 of 1024 rows in the range 10 to 100
        // gives 10 + 22 = 32. The product is taken in 64 bits, and a total of 0 is raised to 1
        // before the division.
        if (!progress || progress(from + int(qint64(done) * (to - from) / std::max<qsizetype>(1, total)))) return true;
        // Starting from a fresh result drops the counts of added rows, which the rollback makes
        // untrue.
        res = TableImportResult();
        res.cancelled = true;
        res.message = QStringLiteral("Aktarım iptal edildi; tabloda hiçbir değişiklik yapılmadı.");
        return false;
    };
    // Table names go into the SQL text, where no parameter can stand, so the name is checked
    // against the importable tables of the catalogue.
    const QString table = checkedIdentifier(tableName, ImportableTables(connection, tableName));
    // The map holds pointers into the columns of the caller, which must not change during the
    // call.
    QHash<QString, const ImportColumn *> colByName;
    for (const ImportColumn &c : columns) colByName.insert(c.name, &c);

    // The mapped pairs with their workbook columns.
    QHash<QString, int> excelIndex;
    for (int c = 0; c < sheet.columnCount(); ++c) {
        const QString h = sheet.text(0, c).trimmed();
        // Of several equal headings the first one counts; inserting without the test would keep
        // the last.
        if (!h.isEmpty() && !excelIndex.contains(h)) excelIndex.insert(h, c);
    }
    struct Pair {
        const ImportColumn *column;
        int excel;
        // Set when the cell holds a name to be translated into a key of another table; null when
        // the cell itself is the value.
        const ImportFieldDef *lookup;
    };
    QVector<Pair> pairs;
    QHash<QString, int> mappedExcel;
    for (const auto &m : mapping) {
        if (m.second.trimmed().isEmpty()) continue;
        // Names that are not among the columns of the table are ignored, so a mapping may hold
        // more than the table has.
        const ImportColumn *c = colByName.value(m.first.toUpper());
        if (!c) continue;
        // A choice may come from a template made for another workbook. Going on without the
        // heading would drop the column unnoticed.
        if (!excelIndex.contains(m.second.trimmed())) {
            res.message = QStringLiteral("Excel dosyasında \"%1\" sütunu yok.").arg(shownValue(m.second.trimmed()));
            return res;
        }
        const ImportFieldDef *d = findDef(table, c->name);
        pairs.append({c, excelIndex.value(m.second.trimmed()), d && !d->lookTable.isEmpty() ? d : nullptr});
        mappedExcel.insert(c->name, pairs.last().excel);
    }
    if (pairs.isEmpty()) {
        res.message = QStringLiteral("Excel alanlarıyla tablo alanlarından en az birisi eşleşmelidir!");
        return res;
    }
    const QStringList keys = ImportKeyColumns(table);
    // Key columns that exist but are not mapped are gathered first, so one message names them
    // together. The loop after it reports a key that the table itself lacks.
    QStringList missing;
    for (const QString &k : keys)
        if (!mappedExcel.contains(k) && colByName.contains(k)) missing << QStringLiteral("  ") + k + QLatin1Char(',');
    if (!missing.isEmpty()) {
        res.message = table + QStringLiteral("  tablosunda  ") + missing.join(QString()) +
                      QStringLiteral("  alanları seçmeniz gerekmektedir!");
        return res;
    }
    for (const QString &k : keys) {
        if (!colByName.contains(k)) {
            res.message = k + QStringLiteral(" alanı bulunamadı");
            return res;
        }
        if (!mappedExcel.contains(k)) {
            res.message = k + QStringLiteral(" alanı için Excel sütunu seçilmemiş");
            return res;
        }
    }
    if (keys.isEmpty()) {
        res.message = QStringLiteral("Anahtar alan bulunamadı!");
        return res;
    }
    // The first column of the table that has a counter.
    const ImportColumn *counterColumn = nullptr;
    // The assignment inside the condition leaves counter null when the loop finds nothing, so
    // counter and counterColumn are either both set or both null. STOK has two columns with a
    // counter, GRUPNO and STOK_NO; the order of the columns decides between them.
    const ImportFieldDef *counter = nullptr;
    for (const ImportColumn &c : columns)
        if ((counter = counterDef(table, c.name))) {
            counterColumn = &c;
            break;
        }
    // The lookup tables and columns must exist.
    QHash<QString, QHash<QString, QString>> lookupCatalogue;
    for (const Pair &p : pairs) {
        if (!p.lookup) continue;
        // Besides the check, the types of the lookup columns are kept, because getLook needs them
        // for its CASTs.
        const QHash<QString, QString> cols = catalogueColumns(connection, p.lookup->lookTable);
        for (const QString &f : {p.lookup->lookField, p.lookup->lookReturnField})
            if (!cols.contains(f.toUpper())) {
                res.message = p.lookup->lookTable + QLatin1Char('.') + f + QStringLiteral(" alanı bulunamadı");
                return res;
            }
        lookupCatalogue.insert(p.lookup->lookTable.toUpper(), cols);
    }

    // Check every row before anything is written.
    struct Row {
        int sheetRow;
        QVariantList values;   // per pair
    };
    QVector<Row> rows;
    rows.reserve(sheet.rowCount());
    // Row 0 holds the headings.
    for (int r = 1; r < sheet.rowCount(); ++r) {
        if (r % 4096 == 0 && !goOn(r, sheet.rowCount(), 0, 10)) return res;
        Row row{r, {}};
        bool emptyKey = false;
        for (const Pair &p : pairs) {
            const ExcelCell &cell = sheet.cell(r, p.excel);
            QString error;
            QVariant v;
            if (p.lookup) {
                // A lookup cell stays text here. Its translation may add a record to the lookup
                // table, so it has to wait for the transaction.
                const QString t = cell.text().trimmed();
                v = t.isEmpty() ? QVariant() : QVariant(t);
            } else {
                v = columnValue(*p.column, cell, error);
            }
            // The first cell that does not convert ends the import. This comes before the test for
            // an empty key, so a bad cell also counts in a row that would have been skipped.
            if (!error.isEmpty()) {
                res.message = cellError(r, sheet.text(0, p.excel).trimmed(), cell.text(), error);
                return res;
            }
            if (v.isNull() && keys.contains(p.column->name)) emptyKey = true;
            row.values << v;
        }
        // Skipping before the test for required values lets blank rows at the end of the sheet
        // pass without stopping the import.
        if (emptyKey) {
            ++res.skipped;
            continue;
        }
        for (int i = 0; i < pairs.size(); ++i)
            if (row.values[i].isNull() && pairs[i].column->notNull && !pairs[i].column->hasDefault &&
                pairs[i].column != counterColumn) {
                // The counter column is exempt from this test because its number is drawn while
                // writing.
                res.message = cellError(r, sheet.text(0, pairs[i].excel).trimmed(), QString(), QStringLiteral("boş olamaz."));
                return res;
            }
        rows.append(std::move(row));
    }

    // The statements, with names checked against the catalogue.
    QStringList insertCols, insertVals;
    QVector<int> insertPairs;
    for (int i = 0; i < pairs.size(); ++i) {
        // A workbook column mapped to the counter column is not used; new records get their number
        // from the counter.
        if (pairs[i].column == counterColumn) continue;
        insertCols << pairs[i].column->name;
        // The size is read after the name was added, so numbering starts at $1. A varchar(30)
        // column A and an integer counter B give "(A, B) VALUES (CAST($1 AS character
        // varying(30)), CAST($2 AS integer))".
        insertVals << QStringLiteral("CAST($%1 AS %2)").arg(insertCols.size()).arg(pairs[i].column->typeName);
        insertPairs << i;
    }
    if (counterColumn) {
        // The counter takes the last parameter, matching the write loop, which appends its number
        // after the mapped values.
        insertCols << counterColumn->name;
        insertVals << QStringLiteral("CAST($%1 AS %2)").arg(insertCols.size()).arg(counterColumn->typeName);
    }
    const QString insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, insertCols.join(QStringLiteral(", ")), insertVals.join(QStringLiteral(", ")));
    QVector<int> keyPairs;
    // Stays true only when the key columns are all of the string category; this chooses between
    // the two ways of finding existing records.
    bool textKeys = true;
    QStringList keyConds;
    for (const QString &k : keys)
        for (int i = 0; i < pairs.size(); ++i)
            if (pairs[i].column->name == k) {
                keyPairs << i;
                textKeys = textKeys && pairs[i].column->category == QLatin1Char('S');
                // The size is read before the condition is added, hence the + 1. keyPairs grows in
                // step, so $1 belongs to keyPairs[0].
                keyConds << QStringLiteral("%1 = CAST($%2 AS %3)").arg(k).arg(keyConds.size() + 1).arg(pairs[i].column->typeName);
                break;
            }
    const QString existsSql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(table, keyConds.join(QStringLiteral(" AND ")));
    const auto keyText = [&](const QVariantList &v) {
        QStringList parts;
        for (int i : keyPairs) parts << v[i].toString();
        // The separator keeps composite keys apart: without it "AB" and "C" would equal "A" and
        // "BC". The keys read from the table are joined with the same character.
        return parts.join(QChar(0x1f));
    };

    // New lookup records, imported rows and the script share this transaction; a return or an
    // exception before the commit undoes them together.
    Transaction tx(connection);
    // Existing keys of text columns are read once; others are asked row by row.
    QSet<QString> existingKeys;
    // Text keys can be compared in memory as they are. For numbers and dates the database
    // compares, since equal values may be written differently, such as 5 and 5.00.
    if (textKeys) {
        const PgResult r = connection.exec(QStringLiteral("SELECT %1 FROM %2").arg(keys.join(QStringLiteral(", ")), table));
        existingKeys.reserve(r.rowCount());
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList parts;
            for (int k = 0; k < keys.size(); ++k) parts << r.value(i, k).toString();
            existingKeys.insert(parts.join(QChar(0x1f)));
        }
    }
    QHash<QString, QVariant> lookupCache;
    const auto getLook = [&](const ImportFieldDef &d, const QString &value) -> QVariant {
        // The definitions name each lookup table once, so table and value are enough here. A
        // second definition that searched the same table by another column would need the column
        // in the key too.
        const QString cacheKey = d.lookTable + QChar(0x1f) + value;
        auto it = lookupCache.constFind(cacheKey);
        if (it != lookupCache.constEnd()) return *it;
        const QString lt = d.lookTable.toUpper(), lf = d.lookField.toUpper(), rf = d.lookReturnField.toUpper();
        // The names cannot be parameters; they come from the definitions and were found in the
        // catalogue before. The value itself is bound.
        const PgResult found = connection.execRaw(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = CAST($1 AS %4) LIMIT 1").arg(rf, lt, lf, lookupCatalogue[lt][lf]),
            {value});
        QVariant key;
        if (found.rowCount() > 0) {
            key = found.value(0, 0);
        } else {
            const ImportFieldDef *c = counterDef(lt, rf);
            key = c ? NextCounterOn(connection, c->counterTable, c->counterField) : 0.0;
            // A name that is not found is added as a new record. An unknown group name in
            // STOK.GRUPNO, for example, gets the next number of NEWGR.YENINO as its GRUP_KODU.
            connection.execRaw(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (CAST($1 AS %4), CAST($2 AS %5))")
                                   .arg(lt, lf, rf, lookupCatalogue[lt][lf], lookupCatalogue[lt][rf]),
                               {value, key});
        }
        // Found and new keys are both remembered, so a name repeated over thousands of rows costs
        // one query and is added at most once.
        lookupCache.insert(cacheKey, key);
        return key;
    };

    int done = 0;
    QVariantList values;
    for (const Row &row : rows) {
        bool exists;
        if (textKeys) {
            exists = existingKeys.contains(keyText(row.values));
        } else {
            QVariantList kv;
            // The parameters follow keyPairs, the order in which the conditions of existsSql were
            // numbered.
            for (int i : keyPairs) kv << row.values[i];
            exists = connection.execRaw(existsSql, kv).rowCount() > 0;
        }
        if (exists) {
            ++res.existing;
        } else {
            values.clear();
            for (int i : insertPairs) {
                const Pair &p = pairs[i];
                // getLook runs only for rows that will be inserted, so rows that already exist add
                // nothing to the lookup tables. An empty lookup cell stays null and is not
                // searched.
                values << (p.lookup && !row.values[i].isNull() ? getLook(*p.lookup, row.values[i].toString()) : row.values[i]);
            }
            // Drawn only for new records, so rows that already exist use up no numbers.
            if (counterColumn)
                values << NextCounterOn(connection, counter->counterTable, counter->counterField);
            connection.execRaw(insertSql, values);
            // A second sheet row with the same key then counts as existing. With other keys the
            // query gives the same result, because it sees the rows inserted earlier in this
            // transaction.
            if (textKeys) existingKeys.insert(keyText(row.values));
            ++res.added;
        }
        if (++done % 256 == 0 && !goOn(done, rows.size(), 10, 100)) return res;
    }
    // Runs before the commit, so a failing script also takes back the imported rows.
    if (runScript && ImportScriptHasStatements(script)) {
        try {
            connection.execScript(script);
        } catch (const DbError &e) {
            // Only the message gains a prefix; the SQLSTATE is passed on for callers that go by
            // it.
            throw DbError(QStringLiteral("Şablonun betiği çalıştırılamadı: ") + e.message(), e.sqlState());
        }
    }
    // The last chance to cancel: once the commit is made the rows stay.
    if (!goOn(1, 1, 100, 100)) return res;
    tx.commit();
    res.done = true;
    res.message = QStringLiteral("Aktarım tamamlandı!\n%1 kayıt eklendi, %2 kayıt zaten vardı ve değiştirilmedi.")
                      .arg(res.added)
                      .arg(res.existing);
    if (res.skipped > 0) res.message += QStringLiteral("\nAnahtarı boş %1 satır atlandı.").arg(res.skipped);
    return res;
}

// ---------------------------------------------------------------- preview model

void ExcelSheetModel::setSheet(const ExcelSheet *sheet)
{
    beginResetModel();
    // The model only borrows the sheet. Its owner has to set null here before it changes or clears
    // the sheet, as readExcel and done do.
    m_sheet = sheet;
    m_highlight = -1;
    endResetModel();
}

void ExcelSheetModel::setHighlighted(int column)
{
    // -1 stands for no highlighted column.
    m_highlight = column;
    // The full range is announced because the old column has to lose its colour as well. An empty
    // model has no corner cells to name.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

int ExcelSheetModel::rowCount(const QModelIndex &parent) const
{
    // The heading row is not counted. A valid parent has no rows, as a table model has no tree.
    return parent.isValid() || !m_sheet ? 0 : std::max(0, m_sheet->rowCount() - 1);
}

int ExcelSheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_sheet ? 0 : m_sheet->columnCount();
}

QVariant ExcelSheetModel::data(const QModelIndex &index, int role) const
{
    if (!m_sheet || !index.isValid()) return {};
    if (role == Qt::DisplayRole) {
        // A cell shows at most a screenful of its text: laying out a cell of megabytes to draw
        // it would stall the form at every repaint. The import reads the sheet, not this text.
        constexpr qsizetype kShown = 1000;
        // View row 0 is sheet row 1, the first one below the headings.
        const QString text = m_sheet->text(index.row() + 1, index.column());
        return text.size() > kShown ? QString(text.left(kShown) + QChar(0x2026)) : text;
    }
    if (role == Qt::BackgroundRole && index.column() == m_highlight) return QColor(255, 255, 160);
    return {};
}

QVariant ExcelSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_sheet) return {};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_sheet->text(0, section);
    if (orientation == Qt::Horizontal && role == Qt::BackgroundRole && section == m_highlight) return QColor(255, 255, 160);
    // The first data row is labelled 2, the row number in Excel and the one used in the error
    // messages of the import.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 2;
    return {};
}

// ---------------------------------------------------------------- the form

TFrmAktarim::TFrmAktarim(const QString &tableName, QWidget *parent) : EditorDialog(parent), m_script(DefaultImportScript())
{
    setObjectName(QStringLiteral("FrmAktarim"));
    setWindowTitle(QStringLiteral("Aktarım"));
    resize(1100, 680);

    // The buttons stand in a row at the top, as the import reads: (1), (2), (3).
    QVBoxLayout *root = contentLayout();
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Aktarım Tablosu Seç"), this));
    cbTable = new QComboBox(this);
    cbTable->setObjectName(QStringLiteral("cbTable"));
    cbTable->setMinimumWidth(220);
    top->addWidget(cbTable);
    btnRead = ActionButton(this, "btnRead", QStringLiteral("Excel Oku  (1)"), [this] { btnReadClick(); });
    btnImport = ActionButton(this, "btnImport", QStringLiteral("Aktar (3)"), [this] { btnImportClick(); });
    btnSaveTemplate = ActionButton(this, "btnSaveTemplate", QStringLiteral("Şablonu Kaydet"), [this] { btnSaveTemplateClick(); });
    btnOpenTemplate = ActionButton(this, "btnOpenTemplate", QStringLiteral("Şablonu Aç"), [this] { btnOpenTemplateClick(); });
    btnClose = ActionButton(this, "btnClose", QStringLiteral("Kapat"), [this] { closeForm(); });
    for (QPushButton *b : {btnRead, btnImport, btnSaveTemplate, btnOpenTemplate}) top->addWidget(b);
    top->addStretch();
    top->addWidget(btnClose);
    root->addLayout(top);

    auto *split = new QSplitter(Qt::Horizontal, this);
    grdMap = new QTableWidget(0, 3, split);
    grdMap->setObjectName(QStringLiteral("grdMap"));
    grdMap->setHorizontalHeaderLabels({QStringLiteral("Alan"), QStringLiteral("Değer Tipi"), QStringLiteral("Excel Sütununu Seç")});
    grdMap->verticalHeader()->hide();
    grdMap->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMap->setColumnWidth(0, 170);
    grdMap->setColumnWidth(1, 150);
    grdMap->horizontalHeader()->setStretchLastSection(true);
    grdExcel = new QTableView(split);
    grdExcel->setObjectName(QStringLiteral("grdExcel"));
    m_model = new ExcelSheetModel(this);
    grdExcel->setModel(m_model);
    grdExcel->horizontalHeader()->setDefaultSectionSize(100);
    split->addWidget(grdMap);
    split->addWidget(grdExcel);
    split->setStretchFactor(1, 1);
    // The mapping shows its three columns whole, the choice of the Excel column among them.
    grdMap->setMinimumWidth(480);
    split->setSizes({520, 580});
    root->addWidget(split, 1);
    pbImport = new QProgressBar(this);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    pbImport->setRange(0, 100);
    pbImport->setValue(0);
    root->addWidget(pbImport);

    // The blank entry stands for no table. With a table name given, the list holds at most that
    // one table besides it.
    cbTable->addItem(QString());
    cbTable->addItems(ImportableTables(DM1().ADOConnection1(), tableName));
    if (!tableName.trimmed().isEmpty() && cbTable->count() > 1) {
        cbTable->setCurrentIndex(1);
        // Called directly, because setting the index in code does not send activated.
        chooseTable(cbTable->itemText(1));
    }
    // activated reports only a choice by the user. chooseTable sets the index itself and would
    // call itself again through a signal for index changes.
    connect(cbTable, &QComboBox::activated, this, Guarded([this] { chooseTable(cbTable->currentText()); }));
}

// chooseTable puts a box into each row it creates, and callers use the result without a null test;
// a row added elsewhere needs one too.
QComboBox *TFrmAktarim::mapBox(int row) const { return qobject_cast<QComboBox *>(grdMap->cellWidget(row, 2)); }

void TFrmAktarim::chooseTable(const QString &table)
{
    // The old state goes first, so a refused table leaves the form without a table and not with
    // the previous one. Setting the row count to 0 also deletes the old boxes.
    m_columns.clear();
    m_table.clear();
    grdMap->setRowCount(0);
    if (table.isEmpty()) return;
    // This match ignores case, so a template with another spelling is accepted; the spelling of
    // the list is then used.
    const int i = cbTable->findText(table, Qt::MatchFixedString);
    if (i < 0)
        throw std::runtime_error(QStringLiteral("Bu tabloya aktarım yapılamaz: %1").arg(shownValue(table)).toStdString());
    cbTable->setCurrentIndex(i);
    m_table = cbTable->itemText(i);
    m_columns = ImportTableColumns(DM1().ADOConnection1(), m_table);
    grdMap->setRowCount(int(m_columns.size()));
    for (int r = 0; r < m_columns.size(); ++r) {
        const ImportColumn &c = m_columns[r];
        auto *name = new QTableWidgetItem(c.caption);
        // The cell shows the caption, so the real column name travels in the user data, where
        // saving, importing and the mapping methods read it.
        name->setData(Qt::UserRole, c.name);
        name->setToolTip(c.name);
        if (ImportKeyColumns(m_table).contains(c.name)) {
            // Bold type marks the key columns, which have to be mapped before an import can run.
            QFont f = name->font();
            f.setBold(true);
            name->setFont(f);
        }
        grdMap->setItem(r, 0, name);
        grdMap->setItem(r, 1, new QTableWidgetItem(c.typeName));
        auto *box = new QComboBox(grdMap);
        box->setObjectName(QStringLiteral("cbExcel_") + c.name);
        grdMap->setCellWidget(r, 2, box);
        connect(box, &QComboBox::currentTextChanged, this, [this](const QString &t) {
            // An empty choice, or a heading that the sheet lacks, leaves -1 and so clears the
            // highlight.
            int col = -1;
            for (int c = 0; c < m_sheet.columnCount(); ++c)
                if (!t.isEmpty() && m_sheet.text(0, c).trimmed() == t) col = c;
            m_model->setHighlighted(col);
        });
    }
    // Gives the new boxes the headings of a workbook read earlier. The boxes start out blank;
    // readExcel and openTemplate make the choices by name.
    rebuildMapBoxes();
}

void TFrmAktarim::rebuildMapBoxes()
{
    for (int r = 0; r < grdMap->rowCount(); ++r) {
        QComboBox *box = mapBox(r);
        const QString current = box->currentText();
        // Clearing and refilling would otherwise send text changes and move the highlight in the
        // preview.
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(QString());
        box->addItems(m_excelColumns);
        // A choice that the new workbook lacks stays visible as an extra entry. If it is left so,
        // RunTableImport names the missing heading.
        if (!current.isEmpty() && box->findText(current) < 0) box->addItem(current);
        box->setCurrentIndex(std::max(0, box->findText(current)));
    }
}

QString TFrmAktarim::excelColumnOf(const QString &column) const
{
    // An unknown column and one without a choice both give empty text.
    for (int r = 0; r < grdMap->rowCount(); ++r)
        if (grdMap->item(r, 0)->data(Qt::UserRole).toString().compare(column, Qt::CaseInsensitive) == 0)
            return mapBox(r)->currentText();
    return {};
}

void TFrmAktarim::setExcelColumn(const QString &column, const QString &excelColumn)
{
    for (int r = 0; r < grdMap->rowCount(); ++r)
        if (grdMap->item(r, 0)->data(Qt::UserRole).toString().compare(column, Qt::CaseInsensitive) == 0) {
            QComboBox *box = mapBox(r);
            // Adds a heading that is not listed yet, so a template opened before the workbook
            // keeps its mapping; rebuildMapBoxes then carries it over.
            if (!excelColumn.isEmpty() && box->findText(excelColumn) < 0) box->addItem(excelColumn);
            box->setCurrentIndex(std::max(0, box->findText(excelColumn)));
        }
}

void TFrmAktarim::btnReadClick()
{
    const QString f = Ui().openFileName(QStringLiteral("Excel Oku"), QString(),
                                        QStringLiteral("Excel (*.xls*);;Bilinmeyen (*.*);;XML (*.xml);;Kayıt (*.xit)"));
    if (f.isEmpty()) {
        grdExcel->setFocus();
        return;
    }
    readExcel(f);
}

void TFrmAktarim::readExcel(const QString &fileName)
{
    // Only a notice: reading goes on and the new workbook replaces the open one.
    if (m_sheet.isOpen()) Ui().message(MsgKind::Information, QStringLiteral("Excel Dosyası Açık!"), QStringLiteral("Error"));
    // The model points at m_sheet, so it is detached before the sheet changes. If reading throws,
    // the form is left with no workbook and no headings.
    m_model->setSheet(nullptr);
    m_sheet.clear();
    m_excelColumns.clear();
    m_sheet = ExcelReader::readSheet(fileName, 0);
    m_model->setSheet(&m_sheet);
    for (int c = 0; c < m_sheet.columnCount(); ++c) {
        const QString h = m_sheet.text(0, c).trimmed();
        if (!h.isEmpty()) m_excelColumns << h;
    }
    // The lists have to hold the new headings before the matches below are selected.
    rebuildMapBoxes();
    // Each heading maps to the column of its name, else to the column of its caption.
    for (const QString &h : std::as_const(m_excelColumns)) {
        // Names are compared without regard to case, captions exactly: "sase_no" finds SASE_NO. A
        // match replaces the present choice of that column, one from a template included.
        const ImportColumn *target = nullptr;
        for (const ImportColumn &c : std::as_const(m_columns))
            if (c.name.compare(h, Qt::CaseInsensitive) == 0) target = &c;
        if (!target)
            for (const ImportColumn &c : std::as_const(m_columns))
                if (c.caption == h) {
                    target = &c;
                    break;
                }
        if (target) setExcelColumn(target->name, h);
    }
}

void TFrmAktarim::btnImportClick()
{
    if (m_table.isEmpty()) return ShowWarning(QStringLiteral("Excel alanlarıyla tablo alanlarından en az birisi eşleşmelidir!"));
    QVector<QPair<QString, QString>> mapping;
    // Rows without a choice are passed on as well; RunTableImport drops pairs with an empty
    // heading.
    for (int r = 0; r < grdMap->rowCount(); ++r)
        mapping.append({grdMap->item(r, 0)->data(Qt::UserRole).toString(), mapBox(r)->currentText()});
    // The template's script: administrators see it and confirm; others cannot run one.
    bool runScript = false;
    if (ImportScriptHasStatements(m_script)) {
        if (CurrentUser.u_type != QLatin1String("A"))
            return ShowError(QStringLiteral("Şablonda SQL betiği var; betikli şablonları yalnızca yöneticiler "
                                            "çalıştırabilir. Aktarım yapılmadı."));
        if (Ui().ask(MsgKind::Confirmation,
                     QStringLiteral("Aktarımdan sonra şablonun şu betiği çalıştırılacak:\n\n%1\n\nDevam edilsin mi?").arg(m_script),
                     BtnYesNo) != Answer::Yes)
            return;
        runScript = true;
    }
    pbImport->setValue(0);
    TableImportResult r;
    {
        // The block ends the progress object before the messages below are shown.
        const std::unique_ptr<UiProgress> progress = OpenProgress(windowTitle(), QStringLiteral("Aktarılıyor..."));
        r = RunTableImport(DM1().ADOConnection1(), m_sheet, m_table, m_columns, mapping, m_script, runScript,
                           [this, &progress](int p) {
                               pbImport->setValue(p);
                               // The answer goes back to RunTableImport, where false ends the
                               // import and undoes its rows.
                               return progress->update(p);
                           });
    }
    // Covers a refused and a cancelled import. A cancelled one is shown as information because the
    // user asked for it.
    if (!r.done) {
        pbImport->setValue(0);
        return r.cancelled ? ShowInfo(r.message) : ShowWarning(r.message);
    }
    pbImport->setValue(100);
    ShowInfo(r.message);
}

void TFrmAktarim::btnSaveTemplateClick()
{
    QString f = Ui().saveFileName(QStringLiteral("Şablonu Kaydet"), m_table + QStringLiteral(".xit"), kTemplateFilter);
    if (f.isEmpty()) f = Ui().saveFileName(QStringLiteral("Şablonu Kaydet"), m_table + QStringLiteral(".xit"), kTemplateFilter);
    if (f.isEmpty()) return;
    // "STOK" becomes "STOK.xit"; a name with another suffix is left as typed.
    if (QFileInfo(f).suffix().isEmpty()) f += QStringLiteral(".xit");
    saveTemplate(f);
    ShowInfo(QStringLiteral("Şablon kaydedildi."));
}

void TFrmAktarim::saveTemplate(const QString &fileName)
{
    ImportTemplate t;
    t.table = m_table;
    t.script = m_script;
    // Columns without a choice are stored too, with empty text, so that opening the template
    // leaves them unmapped.
    for (int r = 0; r < grdMap->rowCount(); ++r)
        t.fieldMatch.insert(grdMap->item(r, 0)->data(Qt::UserRole).toString(), mapBox(r)->currentText());
    WriteImportTemplate(fileName, t);
}

void TFrmAktarim::btnOpenTemplateClick()
{
    const QString f = Ui().openFileName(QStringLiteral("Şablonu Aç"), QString(), kTemplateFilter);
    if (!f.isEmpty()) openTemplate(f);
}

void TFrmAktarim::openTemplate(const QString &fileName)
{
    const ImportTemplate t = ReadImportTemplate(fileName);
    // Comes first because it rebuilds the rows that the mapping fills. It throws for a table that
    // cannot be imported, and then the script of the form is not replaced.
    chooseTable(t.table);
    m_script = t.script;
    // A column that the template does not mention, such as one added to the table later, is
    // matched to a heading of its own name.
    for (const ImportColumn &c : std::as_const(m_columns))
        setExcelColumn(c.name, t.fieldMatch.contains(c.name) ? t.fieldMatch.value(c.name) : c.name);
}

void TFrmAktarim::done(int r)
{
    EditorDialog::done(r);
    // A form still visible after the base call has not closed and goes on using its workbook.
    if (isVisible()) return;
    // The workbook is let go once the form has closed.
    m_model->setSheet(nullptr);
    m_sheet.clear();
}

void ShowExcelImport(const QString &tableName)
{
    // Created without a parent, so the form is deleted here after the dialog call returns.
    auto *f = new TFrmAktarim(tableName);
    f->setWindowState(f->windowState() | Qt::WindowMaximized);
    Ui().execDialog(f);
    delete f;
}
