// The Excel reader over small workbooks that independent writers make (openpyxl for .xlsx,
// xlwt for .xls): typed cells (texts, numbers, dates, times, empty cells, Turkish letters)
// of the first and a numbered sheet, the first sheet as text for the older imports, and
// damaged or oversized files refused with a message and no table.
#include "core/excel/excel_reader.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Both workbooks hold the same two sheets: "Hedefler" with a heading and three data rows, and
// "İkinci" with one row.
const char *WriterScript =
    "import sys, datetime\n"
    "path, kind = sys.argv[1], sys.argv[2]\n"
    "rows = [\n"
    "    ['Metin', 'Sayı', 'Tarih', 'Boş', 'Türkçe'],\n"
    "    ['abc', 123, datetime.date(2024, 3, 15), None, 'ığüşöç İĞÜŞÖÇ'],\n"
    "    ['  boşluk ', 12.5, datetime.datetime(2024, 3, 15, 14, 30, 5), None, 'Çankırı'],\n"
    "    [None, -7, datetime.time(8, 5, 0), None, 600181],\n"
    "]\n"
    "formats = {datetime.date: 'YYYY-MM-DD', datetime.datetime: 'YYYY-MM-DD HH:MM:SS', datetime.time: 'HH:MM:SS'}\n"
    "if kind == 'xlsx':\n"
    "    from openpyxl import Workbook\n"
    "    wb = Workbook()\n"
    "    ws = wb.active\n"
    "    ws.title = 'Hedefler'\n"
    "    for r in rows:\n"
    "        ws.append(r)\n"
    "    wb.create_sheet('İkinci').append(['ikinci sayfa', 2])\n"
    "    wb.save(path)\n"
    "else:\n"
    "    import xlwt\n"
    "    wb = xlwt.Workbook(encoding='utf-8')\n"
    "    ws = wb.add_sheet('Hedefler')\n"
    "    for i, r in enumerate(rows):\n"
    "        for j, v in enumerate(r):\n"
    "            if v is None:\n"
    "                continue\n"
    "            f = formats.get(type(v))\n"
    "            if f:\n"
    "                ws.write(i, j, v, xlwt.easyxf(num_format_str=f))\n"
    "            else:\n"
    "                ws.write(i, j, v)\n"
    "    s2 = wb.add_sheet('İkinci')\n"
    "    s2.write(0, 0, 'ikinci sayfa')\n"
    "    s2.write(0, 1, 2)\n"
    "    wb.save(path)\n";

// Damaged and oversized .xlsx containers written member by member.
const char *DamageScript =
    "import sys, zipfile\n"
    "path, kind = sys.argv[1], sys.argv[2]\n"
    "ct = '<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>'\n"
    "wbk = ('<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" '\n"
    "       'xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">'\n"
    "       '<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
    "rels = ('<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">'\n"
    "        '<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>')\n"
    "head = '<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>'\n"
    "sheets = {\n"
    "    'broken_xml': head + '<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row><row r=\"2\"><c r=\"A2\"',\n"
    "    'dtd': ('<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>'\n"
    "            '<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>'\n"
    "            '<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>'),\n"
    "    'far_corner': head + '<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>'\n"
    "                  '<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row></sheetData></worksheet>',\n"
    "    'bad_ref': head + '<row r=\"1\"><c r=\"AAAAAAAAAAAAAA1\"><v>1</v></c></row></sheetData></worksheet>',\n"
    "    'sst_outside': head + '<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>'\n"
    "                   '<row r=\"3\"><c r=\"B3\" t=\"s\"><v>2</v></c></row></sheetData></worksheet>',\n"
    "    'sst_negative': head + '<row r=\"2\"><c r=\"AB2\" t=\"s\"><v>-1</v></c></row></sheetData></worksheet>',\n"
    "    'sst_not_a_number': head + '<row r=\"4\"><c t=\"s\"><v>0</v></c><c t=\"s\"><v>bir</v></c></row></sheetData></worksheet>',\n"
    "}\n"
    "sst = ('<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">'\n"
    "       '<si><t>bir</t></si><si><t>iki</t></si></sst>')\n"
    "with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:\n"
    "    z.writestr('[Content_Types].xml', ct)\n"
    "    z.writestr('xl/workbook.xml', wbk)\n"
    "    z.writestr('xl/_rels/workbook.xml.rels', rels)\n"
    "    z.writestr('xl/sharedStrings.xml', sst)\n"
    "    z.writestr('xl/worksheets/sheet1.xml', sheets[kind])\n";

// The script goes in through -c, so the interpreter puts "-c" in sys.argv[0] and args start at
// sys.argv[1], where both scripts expect the path and then the kind. Returns true only when the
// script ends within the time limit with exit code 0.
bool runPython(const char *script, const QStringList &args)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_s, QStringList{u"-c"_s, QString::fromUtf8(script)} + args);
    // waitForFinished also returns false when the interpreter could not be started, so a missing
    // python3 takes the same branch as a script that hangs past 30 seconds. A Python error, such
    // as a module that cannot be imported, ends with a non-zero code and its traceback goes to the
    // log.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return false;
    }
    return true;
}

}   // namespace

// The files all lie in one temporary directory that lives as long as the test object. Qt runs
// initTestCase first, then each _data function just before its test, so the data functions may
// already use the two good workbooks.
class TstExcelReader : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    // Paths of the two good workbooks, set once in initTestCase. The tests only read these files;
    // a test that changed one would disturb the tests after it.
    QString xlsx, xls;

    QString path(const QString &name) const { return tmp.filePath(name); }
    // The kind serves twice: as the file's base name and as the key into the script's table of
    // sheets, so a new kind needs an entry there. A file that exists is used again, which lets
    // refused_data and openExcelSheet_data share broken_xml, far_corner and sst_outside.
    QString damaged(const QString &kind)
    {
        const QString f = path(kind + u".xlsx"_s);
        if (!QFile::exists(f)) runPython(DamageScript, {f, kind});
        return f;
    }
    // Puts the bytes into the temporary directory unchanged. The QFile closes when the function
    // returns, so the content is on disk before a test hands the path to the reader.
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

private Q_SLOTS:
    // A failed check here makes Qt skip the test functions, so none of them runs with a workbook
    // that was not written.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        xlsx = path(u"hedef.xlsx"_s);
        xls = path(u"hedef.xls"_s);
        QVERIFY(runPython(WriterScript, {xlsx, u"xlsx"_s}));
        QVERIFY(runPython(WriterScript, {xls, u"xls"_s}));
    }

    // Every cell kind of the first sheet, read from both formats, with its type, value and text.
    void typedCells_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // The type is kept as a plain int so that the enum needs no metatype to travel through a
        // test column; typedCells casts the cell's type to int to match.
        struct Case {
            const char *name;
            int row, col, type;
            QVariant value;
            QString text;
        };
        // Row and column count from 0 and point into the rows list of WriterScript: 1, 2 is the
        // plain date in the first data row. Numbers are expected as doubles, while their text
        // drops an empty fraction: 123.0 reads "123" and 12.5 reads "12.5". A change to the
        // script's rows has to be repeated here.
        const Case cases[] = {
            {"heading", 0, 1, ExcelCell::Text, u"Sayı"_s, u"Sayı"_s},
            {"text", 1, 0, ExcelCell::Text, u"abc"_s, u"abc"_s},
            {"text keeps its spaces", 2, 0, ExcelCell::Text, u"  boşluk "_s, u"  boşluk "_s},
            {"whole number", 1, 1, ExcelCell::Number, 123.0, u"123"_s},
            {"fraction", 2, 1, ExcelCell::Number, 12.5, u"12.5"_s},
            {"negative", 3, 1, ExcelCell::Number, -7.0, u"-7"_s},
            {"number as dealer code", 3, 4, ExcelCell::Number, 600181.0, u"600181"_s},
            {"date", 1, 2, ExcelCell::Date, QDate(2024, 3, 15), u"2024-03-15"_s},
            {"date and time", 2, 2, ExcelCell::DateTime, QDateTime(QDate(2024, 3, 15), QTime(14, 30, 5)),
             u"2024-03-15 14:30:05"_s},
            {"time", 3, 2, ExcelCell::Time, QTime(8, 5, 0), u"08:05:00"_s},
            {"empty cell in a used column", 1, 3, ExcelCell::Empty, QVariant(), QString()},
            {"empty first cell of a row", 3, 0, ExcelCell::Empty, QVariant(), QString()},
            {"outside the used range", 9, 9, ExcelCell::Empty, QVariant(), QString()},
            {"Turkish letters", 1, 4, ExcelCell::Text, u"ığüşöç İĞÜŞÖÇ"_s, u"ığüşöç İĞÜŞÖÇ"_s},
        };
        // Runs the same 14 cases against both formats, which gives 28 rows. The format stands in
        // the row name because Qt reports failures by that name.
        for (const char *format : {"xlsx", "xls"})
            for (const Case &c : cases)
                QTest::addRow("%s: %s", format, c.name) << QString::fromLatin1(format) << c.row << c.col << c.type << c.value << c.text;
    }
    void typedCells()
    {
        QFETCH(QString, format);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        // Called without a sheet number, readSheet must give the first sheet, which the name check
        // below confirms.
        const ExcelSheet s = ExcelReader::readSheet(format == u"xlsx"_s ? xlsx : xls);
        QVERIFY(s.isOpen());
        QCOMPARE(s.name(), u"Hedefler"_s);
        // The heading counts as a row: one heading and three data rows make 4.
        QCOMPARE(s.rowCount(), 4);
        // The fourth column has only its heading filled, yet it counts, so the last column stays
        // at index 4. The case at 9, 9 therefore lies outside the 4 by 5 range and must read as an
        // empty cell instead of failing.
        QCOMPARE(s.columnCount(), 5);
        QCOMPARE(int(s.cell(row, col).type), type);
        // An empty cell has to compare equal to an invalid QVariant, so a zero or some other typed
        // value would fail here.
        QCOMPARE(s.value(row, col), value);
        QCOMPARE(s.text(row, col), text);
    }

    // The sheet names in order, a numbered sheet, a sheet that is not there, and the first
    // sheet as text for the imports that read texts.
    void sheets_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("xlsx") << u"xlsx"_s;
        QTest::newRow("xls") << u"xls"_s;
    }
    void sheets()
    {
        QFETCH(QString, format);
        const QString file = format == u"xlsx"_s ? xlsx : xls;
        QCOMPARE(ExcelReader::sheetNames(file), (QStringList{u"Hedefler"_s, u"İkinci"_s}));
        // Sheet numbers count from 0, so 1 is the second sheet.
        const ExcelSheet second = ExcelReader::readSheet(file, 1);
        QCOMPARE(second.name(), u"İkinci"_s);
        // The number cell becomes the text "2" without a decimal part.
        QCOMPARE(second.texts(), (QVector<QStringList>{{u"ikinci sayfa"_s, u"2"_s}}));
        // With two sheets, 2 is the first number past the end; it must throw and not fall back to
        // another sheet.
        QVERIFY_THROWS_EXCEPTION(ExcelError, ExcelReader::readSheet(file, 2));
        const QVector<QStringList> first = ExcelReader::readFirstSheet(file);
        QCOMPARE(first.size(), 4);
        // The empty fourth cell keeps its place as an empty string, so the row still has five
        // entries and importers can go by position. The date comes out in ISO form.
        QCOMPARE(first[1], (QStringList{u"abc"_s, u"123"_s, u"2024-03-15"_s, QString(), u"ığüşöç İĞÜŞÖÇ"_s}));
    }

    // Damaged files and files beyond the limits are refused; none yields a sheet.
    void refused_data()
    {
        // Each row carries its own limits next to the file. Most rows pass the defaults, and a
        // limit test lowers just one of them on a good workbook, so the refusal can come only from
        // that limit.
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("fileBytes");
        QTest::addColumn<qint64>("partBytes");
        QTest::addColumn<qint64>("cells");
        QTest::addColumn<QString>("message");
        const ExcelLimits d;
        QTest::newRow("text named .xlsx") << writeBytes(u"text.xlsx"_s, "no workbook here") << d.fileBytes << d.partBytes
                                          << d.cells << u"Excel dosyası"_s;
        // A zip container keeps its directory of members at the end, so cutting the good workbook
        // in half loses the directory although the first bytes still look like a zip.
        QFile whole(xlsx);
        whole.open(QIODevice::ReadOnly);
        const QByteArray bytes = whole.readAll();
        QTest::newRow("truncated .xlsx") << writeBytes(u"half.xlsx"_s, bytes.left(bytes.size() / 2)) << d.fileBytes
                                         << d.partBytes << d.cells << u"Excel dosyası"_s;
        // The first row of this sheet is complete and the text stops inside a cell tag of the
        // second, so the reader meets the damage after it has already read good data.
        QTest::newRow("broken sheet XML") << damaged(u"broken_xml"_s) << d.fileBytes << d.partBytes << d.cells
                                          << u"Excel dosyası bozuk"_s;
        // The entity b expands to six times ten letters, only 60 characters, so the row expects
        // the refusal for the DTD itself and not for the size of the text.
        QTest::newRow("DTD with entities") << damaged(u"dtd"_s) << d.fileBytes << d.partBytes << d.cells << u"DTD"_s;
        // The column letters go far past XFD, the last column of the format, and their base 26
        // value does not fit in 32 bits, so the row also covers overflow while the address is
        // worked out.
        QTest::newRow("cell beyond the largest sheet") << damaged(u"bad_ref"_s) << d.fileBytes << d.partBytes << d.cells
                                                       << u"Hatalı hücre adresi"_s;
        // A shared-text cell must name an entry of the table; the refusal names the cell.
        QTest::newRow("shared text beyond the table") << damaged(u"sst_outside"_s) << d.fileBytes << d.partBytes << d.cells
                                                      << u"B3 hücresinin paylaşılan metin numarası geçersiz (\"2\")"_s;
        // The value parses as a number, so a check against the upper end alone would let it
        // through.
        QTest::newRow("negative shared text") << damaged(u"sst_negative"_s) << d.fileBytes << d.partBytes << d.cells
                                              << u"AB2 hücresinin paylaşılan metin numarası geçersiz (\"-1\")"_s;
        // These cells carry no address, so the reader has to count them: the second cell of row 4
        // is B4. The bad value "bir" is also the text of entry 0, but an entry can be named only
        // by its number.
        QTest::newRow("shared text not a number") << damaged(u"sst_not_a_number"_s) << d.fileBytes << d.partBytes << d.cells
                                                  << u"B4 hücresinin paylaşılan metin numarası geçersiz (\"bir\")"_s;
        // The sheet has two cells, A1 and XFD1048576, but the range between them is 1048576 rows
        // by 16384 columns, about 17 billion cells. The refusal has to come from the range, since
        // the file and the sheet part are both tiny.
        QTest::newRow("used range too large") << damaged(u"far_corner"_s) << d.fileBytes << d.partBytes << d.cells
                                              << u"çok büyük"_s;
        // The file itself is within its limit; a part that unpacks to more than 200 bytes is what
        // must stop the read.
        QTest::newRow("unpacked part too large") << xlsx << d.fileBytes << qint64(200) << d.cells
                                                 << u"okunamayacak kadar büyük"_s;
        QTest::newRow("xlsx file too large") << xlsx << qint64(1000) << d.partBytes << d.cells << u"çok büyük"_s;
        QTest::newRow("text named .xls") << writeBytes(u"text.xls"_s, "no workbook here") << d.fileBytes << d.partBytes
                                         << d.cells << u"açılamadı"_s;
        QTest::newRow("xls file too large") << xls << qint64(1000) << d.partBytes << d.cells << u"çok büyük"_s;
        // The sheet uses 4 rows by 5 columns, 20 cells, so a limit of 19 is exceeded by one.
        QTest::newRow("xls used range too large") << xls << d.fileBytes << d.partBytes << qint64(19) << u"çok büyük"_s;
        QTest::newRow("missing file") << path(u"yok.xlsx"_s) << d.fileBytes << d.partBytes << d.cells << u"bulunamadı"_s;
    }
    void refused()
    {
        QFETCH(QString, file);
        QFETCH(qint64, fileBytes);
        QFETCH(qint64, partBytes);
        QFETCH(qint64, cells);
        QFETCH(QString, message);
        ExcelLimits limits;
        limits.fileBytes = fileBytes;
        limits.partBytes = partBytes;
        limits.cells = cells;
        try {
            ExcelReader::readSheet(file, 0, limits);
            // Reached only when readSheet returns normally. QFAIL records the failure and by
            // default returns from the test, so the catch below does not take it for a refusal.
            QFAIL("the file was read");
        } catch (const ExcelError &e) {
            // The rows give only the telling part of each message, so the test looks for it
            // anywhere in the text and prints the whole message on a mismatch.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // The open routine: a chosen workbook gives the open first sheet, a cancel nothing and no
    // message, a damaged or oversized file "Hata:" with the reason and a closed table.
    void openExcelSheet_data()
    {
        // The message column holds the start of the expected text, because the rest may name
        // details of the damage. An empty one means that no message may appear.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("message");
        QTest::newRow("xlsx") << xlsx << true << QString();
        QTest::newRow("xls") << xls << true << QString();
        QTest::newRow("cancelled") << QString() << false << QString();
        QTest::newRow("damaged") << damaged(u"broken_xml"_s) << false << u"Hata:Excel dosyası bozuk"_s;
        QTest::newRow("oversized") << damaged(u"far_corner"_s) << false << u"Hata:Excel çalışma sayfası çok büyük"_s;
        QTest::newRow("shared text beyond the table") << damaged(u"sst_outside"_s) << false
                                                      << u"Hata:Excel dosyası bozuk: B3 hücresinin"_s;
    }
    void openExcelSheet()
    {
        QFETCH(QString, file);
        QFETCH(bool, opened);
        QFETCH(QString, message);
        ScriptedUiScope ui;
        // The answer for the file dialog has to be in place before OpenExcelSheet runs, as the
        // routine asks for the name itself.
        ui->fileName(file);
        // Starting with an open table gives the closed state below its meaning: a cancel or a
        // refused file must close what was open and not merely leave an empty table empty.
        ExcelSheet table = ExcelReader::readSheet(xlsx, 1);   // a table left open from before
        QCOMPARE(OpenExcelSheet(table), opened);
        QCOMPARE(table.isOpen(), opened);
        if (opened) {
            // "Metin" heads the first sheet, while the earlier table began with "ikinci sayfa", so
            // this shows that the content was replaced.
            QCOMPARE(table.text(0, 0), u"Metin"_s);
            QCOMPARE(table.rowCount(), 4);
            QVERIFY(ui->messages.isEmpty());
        } else {
            QCOMPARE(table.rowCount(), 0);
            // A cancel stays silent and a refusal speaks exactly once, so a second message for the
            // same error would fail too.
            QCOMPARE(ui->messages.size(), message.isEmpty() ? 0 : 1);
            if (!message.isEmpty()) QVERIFY2(ui->lastText().startsWith(message), qPrintable(ui->lastText()));
        }
    }
};

// Supplies the program's main. The moc include after it is needed because the Q_OBJECT class is
// declared in this .cpp and not in a header.
VELMORA_TEST_MAIN(TstExcelReader)
#include "tst_excel_reader.moc"
