// Grid and pivot exports: every kind written through the export service and read back by an
// independent reader (python3 with openpyxl, html.parser, ElementTree), the dataset route,
// groups, extension rules, cancel, an unwritable target, the menu, and RoundTo2.
#include "core/export/export_table.h"
#include "core/export/grid_export.h"
#include "core/grid/grid_view.h"
#include "core/pivot/pivot_view.h"
#include "tests/core/tst_grid_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

// Prints one JSON object whose cells are tagged by kind: e empty, n number, d date, s text, b
// boolean. Booleans are tested before numbers and datetimes before dates, because in Python each
// is a subclass of the other. A datetime at midnight is cut to its date, so all formats give the
// same form. For HTML, numbers and dates come from data-value and not from the displayed text. A
// further argument makes the xlsx branch print only the row count.
static const char *kReader = R"PY(
import sys, json, datetime
kind, path = sys.argv[1], sys.argv[2]
rows = []
def cell(v):
    if v is None or v == "": return {"t": "e"}
    if isinstance(v, bool): return {"t": "b", "v": v}
    if isinstance(v, datetime.datetime): return {"t": "d", "v": v.date().isoformat() if v.time() == datetime.time(0) else v.isoformat()}
    if isinstance(v, datetime.date): return {"t": "d", "v": v.isoformat()}
    if isinstance(v, (int, float)): return {"t": "n", "v": v}
    return {"t": "s", "v": str(v)}
if kind == "xlsx":
    import openpyxl
    wb = openpyxl.load_workbook(path, read_only=len(sys.argv) > 3)
    ws = wb.worksheets[0]
    if len(sys.argv) > 3:
        print(json.dumps({"count": sum(1 for _ in ws.iter_rows(values_only=True))})); sys.exit(0)
    for r in ws.iter_rows():
        row = [cell(c.value) for c in r]
        levels = ws.row_dimensions[r[0].row].outline_level if r else 0
        rows.append({"cells": row, "level": levels, "fmt": [c.number_format for c in r]})
elif kind == "html":
    from html.parser import HTMLParser
    class P(HTMLParser):
        def __init__(s):
            super().__init__(); s.row = None; s.cur = None; s.attrs = {}
        def handle_starttag(s, tag, attrs):
            if tag == "tr": s.row = []
            if tag in ("td", "th"): s.cur = ""; s.attrs = dict(attrs)
        def handle_data(s, d):
            if s.cur is not None: s.cur += d
        def handle_endtag(s, tag):
            if tag in ("td", "th"):
                a = s.attrs; t = s.cur.replace("\xa0", " ").strip()
                if a.get("class") == "n": c = {"t": "n", "v": float(a["data-value"])}
                elif a.get("class") == "d": c = {"t": "d", "v": a["data-value"]}
                elif t == "": c = {"t": "e"}
                else: c = {"t": "s", "v": t}
                s.row.append(c); s.cur = None
            if tag == "tr": rows.append({"cells": s.row, "level": 0})
    P().feed(open(path, encoding="utf-8").read())
elif kind == "xml":
    import xml.etree.ElementTree as ET
    ns = {"ss": "urn:schemas-microsoft-com:office:spreadsheet"}
    root = ET.parse(path).getroot()
    for r in root.iter("{urn:schemas-microsoft-com:office:spreadsheet}Row"):
        row = []
        for c in r.findall("ss:Cell", ns):
            d = c.find("ss:Data", ns)
            if d is None: row.append({"t": "e"}); continue
            t = d.get("{urn:schemas-microsoft-com:office:spreadsheet}Type")
            if t == "Number": row.append({"t": "n", "v": float(d.text)})
            elif t == "DateTime": row.append({"t": "d", "v": datetime.datetime.fromisoformat(d.text).date().isoformat()})
            else: row.append({"t": "s", "v": d.text or ""})
        rows.append({"cells": row, "level": 0})
print(json.dumps({"rows": rows}, ensure_ascii=False))
)PY";

// Each test builds its own view and scripted answers but shares one temporary directory, so the
// tests use different file names to keep one test's output from passing for another's.
class TstExport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Path of the reader script, which initTestCase writes into the temporary directory before a
    // test needs it.
    QString m_reader;

    // Any failure gives an empty object: cells then finds no rows and a count reads as 0, so the
    // caller's size check fails, with Python's own error in the log.
    QJsonObject readBack(const QString &kind, const QString &path, bool countOnly = false)
    {
        QProcess p;
        QStringList args{m_reader, kind, path};
        // The script looks only at the number of arguments, not at this word. Counting uses
        // openpyxl's read-only mode, which keeps the 50000-row workbook from being loaded as full
        // cell objects.
        if (countOnly) args << QStringLiteral("count");
        // Debian's interpreter, which carries python3-openpyxl.
        p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"), args);
        // The limit is generous because the reader also has to go through workbooks of 50000 rows.
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            qWarning() << p.readAllStandardError();
            return {};
        }
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

    // The rows of the file, each cell as "type:value" ("n:1234.5", "d:2026-01-05", "s:...", "e").
    QList<QStringList> cells(const QJsonObject &o)
    {
        // Turns the tagged JSON into flat strings, so a whole row can be compared at once and a
        // mismatch shows both the kind and the value: a number written as text gives "s:3" and not
        // "n:3".
        QList<QStringList> out;
        for (const auto &r : o.value(QStringLiteral("rows")).toArray()) {
            QStringList row;
            for (const auto &c : r.toObject().value(QStringLiteral("cells")).toArray()) {
                const QJsonObject co = c.toObject();
                const QString t = co.value(QStringLiteral("t")).toString();
                // Twelve significant digits hide the binary noise of a sum, so 4395.49 prints as
                // such, and the g format drops needless zeros: 2000.0 becomes "n:2000".
                if (t == u'e') row << QStringLiteral("e");
                else if (t == u'n') row << QStringLiteral("n:") + QString::number(co.value(QStringLiteral("v")).toDouble(), 'g', 12);
                else row << t + u':' + co.value(QStringLiteral("v")).toVariant().toString();
            }
            while (!row.isEmpty() && row.last() == QStringLiteral("e")) row.removeLast();
            // Trailing empty cells are gone by now, so a format that writes them and one that
            // leaves them out compare equal. Empty cells between values stay, because they hold
            // the later ones in place.
            out << row;
        }
        return out;
    }

    // The index must be 0 to 7 and is not checked.
    static QStringList expectedRow(int r)
    {
        // These rows repeat the content of makeGridFixture in the tagged form of cells, so both
        // have to change together. The last row has neither date nor amount, which gives two empty
        // cells in the middle that an export must keep.
        static const QList<QStringList> rows = {
            {"s:B01", "s:Çınar Otomotiv", "d:2026-01-05", "n:1234.5", "n:3", "s:Açık"},
            {"s:B01", "s:Cem Servis", "d:2026-01-20", "n:100.25", "n:1", "s:Kapalı"},
            {"s:B02", "s:İnci Motor", "d:2026-02-03", "n:2000", "n:5", "s:Açık"},
            {"s:B02", "s:Ilgaz Oto", "d:2026-02-14", "n:50.75", "n:2", "s:Kapalı"},
            {"s:B02", "s:Şule Ticaret", "d:2026-03-01", "n:0", "n:0", "s:Açık"},
            {"s:B03", "s:Sema Araç", "d:2026-03-15", "n:999.99", "n:4", "s:Kapalı"},
            {"s:B03", "s:Ömer Yedek Parça", "d:2026-03-31", "n:10", "n:1", "s:Açık"},
            {"s:B03", "s:Ozan Kaporta", "e", "e", "n:2", "s:Açık"},
        };
        return rows[r];
    }
    // The column captions in the order of the grid; they carry the text tag because the header is
    // read back like any other row.
    static QStringList header() { return {"s:Bayi", "s:Firma Adı", "s:Tarih", "s:Tutar", "s:Adet", "s:Durum"}; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_reader = m_dir.filePath(QStringLiteral("reader.py"));
        QFile f(m_reader);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file closes at the end of this function, so the whole script is on disk before the
        // first readBack starts it.
        f.write(kReader);
    }

    // Each kind written through ExportGrid, read back: header, the 8 rows with dates as dates,
    // numbers as numbers and Turkish letters intact, and (grid route) the footer sum.
    void eachKindReadsBack_data()
    {
        // The kind is the letter given to ExportGrid, and the reader names the branch of the
        // script that can parse the result. Three of the rows are read as xlsx.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("footer");
        QTest::newRow("H") << "H" << "html" << ".html" << true;
        QTest::newRow("X") << "X" << "xml" << ".xml" << true;
        QTest::newRow("E") << "E" << "xlsx" << ".xlsx" << true;
        // The lower-case letter is deliberate: the kind must be accepted in either case.
        QTest::newRow("L") << "l" << "xlsx" << ".xlsx" << true;
        // This kind takes the dataset route, which writes the source rows without the view's
        // footer.
        QTest::newRow("D") << "D" << "xlsx" << ".xlsx" << false;
    }
    void eachKindReadsBack()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reader);
        QFETCH(QString, extension);
        QFETCH(bool, footer);
        // Declared before the view, so the view is destroyed first and does not outlive the model
        // it shows.
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g(nullptr, QStringLiteral("cxGrid1DBTableView1"));
        g.setModel(m.get());
        g.setFooterSummary(QStringLiteral("TUTAR"), SummaryKind::Sum);
        ScriptedUiScope s;
        // The chosen name ends in .txt for every kind, so the export must put the right extension
        // in its place. The kind letter in the name keeps the xlsx rows from finding each other's
        // file.
        const QString chosen = m_dir.filePath(QStringLiteral("liste_") + kind + QStringLiteral(".txt"));
        s->fileName(chosen);
        ExportGrid(kind, &g, true);
        const QString written = m_dir.filePath(QStringLiteral("liste_") + kind + extension);
        QVERIFY2(QFile::exists(written), qPrintable(written));
        // The extension must be replaced before writing; a file under the name as chosen would
        // show that it was not.
        if (extension != QStringLiteral(".txt")) QVERIFY(!QFile::exists(chosen));
        // The finished file is opened through the scripted interface, which records the address.
        // It has to be the corrected name, and exactly one.
        QCOMPARE(s->openedUrls, QStringList{QUrl::fromLocalFile(written).toString()});
        QVERIFY(s->messages.isEmpty());
        const QList<QStringList> rows = cells(readBack(reader, written));
        // Ten rows with the footer, nine without; a size check first keeps the indexed reads below
        // within the list.
        QCOMPARE(rows.size(), 1 + 8 + (footer ? 1 : 0));
        QCOMPARE(rows[0], header());
        for (int r = 0; r < 8; ++r) QCOMPARE(rows[r + 1], expectedRow(r));
        // The sum stands under the fourth column: 1234.5 + 100.25 + 2000 + 50.75 + 0 + 999.99 + 10
        // = 4395.49, with the empty amount of the last row adding nothing. The two empty cells
        // after it were dropped by cells.
        if (footer) QCOMPARE(rows[9], (QStringList{"e", "e", "e", "n:4395.49"}));
        // Nothing left over from the temporary file.
        QCOMPARE(QDir(m_dir.path()).entryList(QStringList{QStringLiteral(".*.tmp")}, QDir::Hidden | QDir::Files), QStringList());
    }

    void textKindKeepsColumnsAligned()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        ScriptedUiScope s;
        // The name has no extension, so .txt must be added.
        s->fileName(m_dir.filePath(QStringLiteral("metin")));
        ExportGrid(QStringLiteral("T"), &g, true);
        QFile f(m_dir.filePath(QStringLiteral("metin.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Lines end in CR LF, and the empty piece after the last one is skipped. That leaves 9
        // lines, the header and 8 rows, as no footer is set here.
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 9);
        // Column starts from the header's captions; every row's cells sit under them.
        const QStringList caps{"Bayi", "Firma Adı", "Tarih", "Tutar", "Adet", "Durum"};
        QVector<int> start;
        // Takes the first place where the caption occurs, so a caption that also appeared inside
        // an earlier one would give a wrong start. None of these six does.
        for (const QString &c : caps) start << int(lines[0].indexOf(c));
        // Cuts column i from its own start to the start of the next one; for the last column, -1
        // takes the rest of the line. The text is already decoded, so a Turkish letter counts as
        // one position and not as its two UTF-8 bytes.
        auto cell = [&](const QString &line, int i) {
            return line.mid(start[i], i + 1 < start.size() ? start[i + 1] - start[i] : -1).trimmed();
        };
        QCOMPARE(cell(lines[1], 1), QStringLiteral("Çınar Otomotiv"));
        QCOMPARE(cell(lines[1], 2), QStringLiteral("05.01.2026"));
        QCOMPARE(cell(lines[1], 3), QStringLiteral("1.234,50"));
        QCOMPARE(cell(lines[7], 1), QStringLiteral("Ömer Yedek Parça"));
        // The last fixture row has no amount. Its cell must be filled with blanks, or the state
        // that follows would slide to the left.
        QCOMPARE(cell(lines[8], 3), QString());
        QCOMPARE(cell(lines[8], 5), QStringLiteral("Açık"));
        // Numbers are right-aligned in their column.
        QVERIFY(lines[3].mid(start[3], start[4] - start[3]).endsWith(QStringLiteral("2.000,00 ")));
    }

    void groupsFollowTheExpandFlag_data()
    {
        QTest::addColumn<bool>("expand");
        QTest::addColumn<bool>("openB02");
        QTest::addColumn<int>("rowCount");
        // The sums read header + groups + data rows + footer: 13 when expanded, 5 when all groups
        // are closed, and 8 with only B02 open, which has three rows.
        QTest::newRow("expanded") << true << false << 1 + 3 + 8 + 1;
        QTest::newRow("as shown, all closed") << false << false << 1 + 3 + 1;
        QTest::newRow("as shown, B02 open") << false << true << 1 + 3 + 3 + 1;
    }
    void groupsFollowTheExpandFlag()
    {
        QFETCH(bool, expand);
        QFETCH(bool, openB02);
        QFETCH(int, rowCount);
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        // Footer and group summaries are set on different fields, so a mix-up of the two would
        // show in the checked values.
        g.setFooterSummary(QStringLiteral("ADET"), SummaryKind::Sum);
        g.setGroupSummary(QStringLiteral("TUTAR"), SummaryKind::Sum);
        g.groupBy({QStringLiteral("BAYI_KOD")});
        // Group rows are the top level of the grid's model once groupBy has run, so row 1 is the
        // second group, B02. Expanding before the grouping would find no such row.
        if (openB02) g.treeView()->expand(g.gridModel()->index(1, 0));
        const QString file = m_dir.filePath(QStringLiteral("grup.xlsx"));
        // WriteGridExport returns the error text, so an empty string means success. It skips the
        // file dialog and writes to exactly this name.
        QCOMPARE(WriteGridExport(&g, ExportKind::Xlsx, file, expand), QString());
        const QJsonObject o = readBack(QStringLiteral("xlsx"), file);
        const QList<QStringList> rows = cells(o);
        QCOMPARE(rows.size(), rowCount);
        if (rows.size() != rowCount) return;
        // The group row is one text made of caption, key and summary in display form: 1234.50 +
        // 100.25 gives 1.334,75.
        QCOMPARE(rows[1], QStringList{"s:Bayi : B01 (Tutar Toplam: 1.334,75)"});
        // The grouped column is not a column; group rows are outlined.
        QCOMPARE(rows[0].first(), QStringLiteral("s:Firma Adı"));
        // Row 0 is the header, so row 1 is the first group. It has outline level 1 and its data
        // rows level 2, which lets Excel fold the rows under their group.
        QCOMPARE(o.value(QStringLiteral("rows")).toArray()[1].toObject().value(QStringLiteral("level")).toInt(), 1);
        if (expand) {
            QCOMPARE(rows[2].first(), QStringLiteral("s:Çınar Otomotiv"));
            QCOMPARE(o.value(QStringLiteral("rows")).toArray()[2].toObject().value(QStringLiteral("level")).toInt(), 2);
        }
        // With the grouped column gone, the count moves to fourth place. Its sum covers all rows,
        // 3 + 1 + 5 + 2 + 0 + 4 + 1 + 2 = 18, also when the groups are closed and their rows are
        // not written.
        QCOMPARE(rows.last(), (QStringList{"e", "e", "e", "n:18"}));
    }

    // The dataset route takes every source row whatever the view filters; kind "L" switches
    // to it at 50000 shown rows. It also leaves hidden columns hidden in the source.
    void xlsxSwitchesToDatasetRouteAtTheLimit()
    {
        // The model has exactly as many rows as the limit, so filtering out a single one moves the
        // export to the other side of it.
        QStandardItemModel m(kGridXlsxRowLimit, 2);
        m.setHeaderData(0, Qt::Horizontal, QStringLiteral("NO"));
        m.setHeaderData(1, Qt::Horizontal, QStringLiteral("AD"));
        for (int r = 0; r < kGridXlsxRowLimit; ++r) {
            m.setData(m.index(r, 0), r);
            m.setData(m.index(r, 1), QStringLiteral("Satır %1").arg(r));
        }
        GridView g;
        g.setModel(&m);
        const QString file = m_dir.filePath(QStringLiteral("buyuk.xlsx"));
        // The numbers start at 0, so "greater than 0" hides just the first row and leaves the
        // count one below the limit.
        g.setFilter(GridFilter{{{QStringLiteral("NO"), FilterOp::Greater, 0, {}}}, false});   // 49999 rows shown
        QCOMPARE(WriteGridExport(&g, ExportKind::Xlsx, file, true), QString());
        // The count includes the header row.
        QCOMPARE(readBack(QStringLiteral("xlsx"), file, true).value(QStringLiteral("count")).toInt(), 1 + 49999);
        g.clearFilter();   // 50000 rows shown: the dataset route, all source rows
        // Hiding a column before the second export gives the check at the end something to
        // protect: the export must not leave the column visible.
        g.setColumnVisible(QStringLiteral("AD"), false);
        // Writes over the file of the first export, so a count of 50001 also shows that the
        // earlier file was replaced.
        QCOMPARE(WriteGridExport(&g, ExportKind::Xlsx, file, true), QString());
        QCOMPARE(readBack(QStringLiteral("xlsx"), file, true).value(QStringLiteral("count")).toInt(), 1 + 50000);
        // The flag is read from the header data of the source model, which is where a change made
        // during the export would remain.
        QCOMPARE(m.headerData(1, Qt::Horizontal, FieldRole::Visible).toBool(), false);
    }

    void cancelledDialogDoesNothing()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        ScriptedUiScope s;
        // An empty answer stands for the cancelled dialog, after which the export must neither
        // open a file nor show a message.
        s->fileName(QString());
        ExportGrid(QStringLiteral("L"), &g, true);
        QVERIFY(s->openedUrls.isEmpty());
        QVERIFY(s->messages.isEmpty());
    }

    // A folder that cannot be written: the message names the file, nothing is left behind and
    // an earlier file of the same name stays as it was.
    void unwritableTargetGivesMessageAndNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        // The /proc file system refuses new files even to root, whereas a folder with its write
        // permission removed would still accept them from a test run as root.
        QTest::newRow("xlsx under /proc") << "L" << "/proc/hgrid_export.xlsx";
        QTest::newRow("html under /proc") << "H" << "/proc/hgrid_export.html";
        // FILE is a placeholder for the path of a regular file. Using that file as a folder makes
        // the target impossible to create.
        QTest::newRow("folder is a file") << "X" << "FILE/liste.xml";
        QTest::newRow("text, folder is a file") << "T" << "FILE/liste.txt";
    }
    void unwritableTargetGivesMessageAndNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, target);
        const QString plain = m_dir.filePath(QStringLiteral("not_a_folder"));
        {
            QFile f(plain);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // Leaves the /proc targets as they are, since they do not contain the placeholder.
        target.replace(QStringLiteral("FILE"), plain);
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        GridView g;
        g.setModel(m.get());
        ScriptedUiScope s;
        // Each target already has the extension of its kind, so the name stays unchanged and the
        // message can be compared with it directly.
        s->fileName(target);
        ExportGrid(kind, &g, true);
        QCOMPARE(s->messages.size(), 1);
        QCOMPARE(s->messages[0].kind, MsgKind::Error);
        QVERIFY2(s->messages[0].text.startsWith(QStringLiteral("Export dosyası yazılamadı: ") + target), qPrintable(s->messages[0].text));
        QVERIFY(s->openedUrls.isEmpty());
        QVERIFY(!QFileInfo::exists(target));
        // The file used as a folder still holds its single byte, so the failed export neither
        // replaced nor emptied it.
        QCOMPARE(QFileInfo(plain).size(), 1);
    }

    void failedWriteKeepsTheEarlierFile()
    {
        // A source that fails half way: the earlier export stays whole.
        class Failing : public ExportSource {
        public:
            // Counts the rows handed out; rewind sets it back, so the writer may go through the
            // source more than once.
            int n = 0;
            QVector<ExportColumn> columns() const override { return {ExportColumn{QStringLiteral("A")}}; }
            void rewind() override { n = 0; }
            bool next(ExportRow &row) override
            {
                // Starts from a fresh row, so nothing from an earlier call remains in an object
                // that the caller uses again.
                row = ExportRow();
                // An xlsx cell holds at most 32767 characters, so 40000 makes the writer refuse
                // the row. The source itself reports no error: next returns true for three rows
                // and then false.
                row.values = {QString(40000, u'x')};   // over the cell limit of the format
                row.texts = {QStringLiteral("x")};
                return n++ < 3;
            }
        } failing;
        const QString file = m_dir.filePath(QStringLiteral("eski.xlsx"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Any bytes will do here, as the test compares them and does not open the file as a
            // workbook.
            f.write("earlier");
        }
        // Calls the writer directly, without view or dialog. It reports failure in its result,
        // which must come with a message.
        const ExportWriteResult r = WriteXlsx(failing, file);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A writer that opened the target before it had a complete workbook would already have
        // emptied this file.
        QCOMPARE(f.readAll(), QByteArray("earlier"));
        // The temporary names start with a dot, so QDir lists them only with the Hidden flag;
        // without it this check would pass whatever was left behind.
        QCOMPARE(QDir(m_dir.path()).entryList(QStringList{QStringLiteral(".*.tmp")}, QDir::Hidden | QDir::Files), QStringList());
    }

    void pivotExportRestoresAreas()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        PivotView p;
        p.setModel(m.get());
        p.setArea(QStringLiteral("BAYI_KOD"), PivotArea::Row);
        p.setArea(QStringLiteral("DURUM"), PivotArea::Column);
        p.setArea(QStringLiteral("TUTAR"), PivotArea::Data);
        p.setFieldFormat(QStringLiteral("TUTAR"), QStringLiteral(",0.00"));
        p.collapseAll();
        // One of the flags is off, so a restore that simply showed every area would fail the
        // comparison after the export.
        const PivotAreas before{true, false, true, true};
        p.setVisibleAreas(before);
        ScriptedUiScope s;
        // The dialog answers with .xls, but kind L writes .xlsx, so the file is looked for under
        // the corrected name.
        s->fileName(m_dir.filePath(QStringLiteral("pivot.xls")));
        ExportPivotGrid(QStringLiteral("L"), &p, true);
        QVERIFY(p.visibleAreas() == before);
        const QList<QStringList> rows = cells(readBack(QStringLiteral("xlsx"), m_dir.filePath(QStringLiteral("pivot.xlsx"))));
        // Makes sure that the rows read by index below exist.
        QVERIFY(rows.size() >= 3);
        QCOMPARE(rows[0], (QStringList{"s:Bayi", "s:Açık", "s:Kapalı", "s:Genel Toplam"}));
        // One row per dealer and one column per state: 1234.5 open and 100.25 closed give 1334.75.
        QCOMPARE(rows[1], (QStringList{"s:B01", "n:1234.5", "n:100.25", "n:1334.75"}));
        // The total row adds up each state over all dealers: 1234.5 + 2000 + 0 + 10 = 3244.5 and
        // 100.25 + 50.75 + 999.99 = 1150.99. Together they give 4395.49, the same sum as the
        // grid's footer.
        QCOMPARE(rows.last(), (QStringList{"s:Genel Toplam", "n:3244.5", "n:1150.99", "n:4395.49"}));
        // Kind "D" exports nothing from a pivot and opens nothing.
        s->fileName(m_dir.filePath(QStringLiteral("pivot_d")));
        ExportPivotGrid(QStringLiteral("D"), &p, true);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("pivot_d.xlsx"))));
        // The one address is from the export above, since both exports share the same scripted
        // interface.
        QCOMPARE(s->openedUrls.size(), 1);
        QVERIFY(p.visibleAreas() == before);
    }

    void menuMapsItemsToKinds()
    {
        std::unique_ptr<QStandardItemModel> m(makeGridFixture());
        QWidget form;
        GridView g(&form);
        g.setModel(m.get());
        // The call has to return while the menu is still open, because the test goes on to find it
        // by name among the form's children and triggers an item itself.
        ShowGridExportMenu(&form, &g, 10, 10, true);
        auto *menu = form.findChild<QMenu *>(QStringLiteral("ExportMenu"));
        QVERIFY(menu);
        QStringList captions;
        for (QAction *a : menu->actions()) captions << a->text();
        // The order of the items is part of the check.
        QCOMPARE(captions, (QStringList{"HTML", "XML", "Excel (XLS)", "Excel (XLSX)", "Text", "Dataset -> Excel"}));
        ScriptedUiScope s;
        s->fileName(m_dir.filePath(QStringLiteral("menu.html")));
        // The dialog answer is already set, as the trigger runs the whole export. The item decides
        // the kind, so a name chosen with .html must still end as .txt.
        menu->findChild<QAction *>(QStringLiteral("mnuExportT"))->trigger();
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("menu.txt"))));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("menu.html"))));
        // Closes the popup while the form that owns it still exists.
        menu->close();
    }

    void roundTo2_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("r");
        QTest::newRow("2.345") << 2.345 << 2.35;
        // The double nearest to 1.005 lies slightly below it, so multiplying by 100 and rounding
        // gives 1.00. The row expects the result for the decimal number as written, 1.01.
        QTest::newRow("1.005") << 1.005 << 1.01;
        // This value is a billionth below the half and must go down, so any correction for binary
        // noise has to be smaller than that.
        QTest::newRow("2.344999999") << 2.344999999 << 2.34;
        QTest::newRow("2.3449") << 2.3449 << 2.34;
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("whole") << 12.0 << 12.0;
    }
    void roundTo2()
    {
        QFETCH(double, x);
        QFETCH(double, r);
        // QCOMPARE compares doubles with a small relative tolerance, so the last bits of the
        // result do not matter.
        QCOMPARE(RoundTo2(x), r);
    }

    void kindLettersAndFileNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("file");
        // Nothing is written in this test; the paths are only text, so the folders need not exist.
        QTest::newRow("E from txt") << "E" << "/tmp/a/liste.txt" << "/tmp/a/liste.xlsx";
        // With no extension to replace, the new one is added at the end.
        QTest::newRow("h lower, no extension") << "h" << "/tmp/a/liste" << "/tmp/a/liste.html";
        // The dot in the folder name b.c must not be taken for the start of an extension. The kind
        // may also be a whole word, here "Text".
        QTest::newRow("text from word") << "Text" << "/tmp/a/b.c/liste.xls" << "/tmp/a/b.c/liste.txt";
        QTest::newRow("xml") << "X" << "rapor.xlsx" << "rapor.xml";
    }
    void kindLettersAndFileNames()
    {
        QFETCH(QString, kind);
        QFETCH(QString, chosen);
        QFETCH(QString, file);
        // The letter is first turned into a kind, and the kind then decides the extension,
        // whatever the chosen name carried.
        QCOMPARE(exportFileName(chosen, exportKindOf(kind)), file);
    }
};

VELMORA_TEST_MAIN(TstExport)
#include "tst_export.moc"
