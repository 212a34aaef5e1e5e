// The two Excel imports against workbooks written by openpyxl. Table import: mapping by name
// and caption, inserts and rows that existed, lookups that create rows with counters, a sheet
// whose name holds "$", the template round trip, a bad cell and a failing script that leave
// the tables as they were, a plain user's scripted template refused, injection-shaped values
// stored literally, long values cut in the messages (a 10 MB cell at once), "İptal" of the
// progress window changing nothing. Vehicle status import: 5 rows add and 6 replace, dealer
// codes padded, the sale date falling back to the shipment date, a bad date that changes
// nothing, the first of two columns with the same target, the mapping file round trip.
#include "admin/admin_services.h"
#include "admin/imports/excel_import.h"
#include "admin/imports/vehicle_status_import.h"
#include "core/db/main_connection.h"
#include "core/dm/data_module.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_progress.h"
#include "tests/support/robot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "tests/support/xlsx_writer.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

QJsonObject d(const char *iso) { return xlsxDate(iso); }

} // namespace

class TstImports : public QObject {
    Q_OBJECT
    PgConnection db, admin;
    QTemporaryDir tmp;

    QVariant value(const QString &sql) { return admin.exec(sql).value(0, 0); }
    QString fingerprint(const QString &tables)
    {
        QStringList parts;
        for (const QString &t : tables.split(QLatin1Char(',')))
            parts << QStringLiteral("COALESCE((SELECT md5(string_agg(x::text, '|' ORDER BY x::text)) FROM %1 x), '')").arg(t);
        return value(QStringLiteral("SELECT ") + parts.join(QStringLiteral(" || "))).toString();
    }
    QString file(const QString &name) { return tmp.filePath(name); }
    void setUser(const QString &type)
    {
        CurrentUser = t_user();
        CurrentUser.login = QStringLiteral("admin");
        CurrentUser.u_type = type;
    }
    QVector<QPair<QString, QString>> map(std::initializer_list<QPair<const char *, const char *>> pairs)
    {
        QVector<QPair<QString, QString>> m;
        for (const auto &p : pairs) m.append({QString::fromLatin1(p.first), QString::fromUtf8(p.second)});
        return m;
    }
    // A workbook written row by row by openpyxl: the heading row, then `count` rows made by the
    // Python expression `row` of i (for contents too big to pass as an argument).
    // Writes the rows to `path` with the cell "HUGE" made 10 MB of "x". Workbook writers stop at
    // the 32767 characters Excel allows in a cell; a file from outside need not, so the cell is
    // put into the sheet's parts afterwards.
    void writeWithHugeCell(const QString &path, const QJsonArray &rows)
    {
        writeXlsx(path + ".tmp", rows);
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, zipfile\n"
                                "with zipfile.ZipFile(sys.argv[1]) as src, zipfile.ZipFile(sys.argv[2], 'w') as dst:\n"
                                "    for item in src.infolist():\n"
                                "        dst.writestr(item, src.read(item).replace(b'>HUGE<', b'>' + b'x' * 10485760 + b'<'))\n"),
                 path + ".tmp", path});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }
    void writeGenerated(const QString &path, const QString &heading, const QString &row, int count)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys\nfrom openpyxl import Workbook\nwb = Workbook(write_only=True)\n"
                                "ws = wb.create_sheet('Sayfa1')\nws.append(%1)\n"
                                "for i in range(int(sys.argv[2])):\n    ws.append(%2)\nwb.save(sys.argv[1])\n")
                     .arg(heading, row),
                 path, QString::number(count)});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }
    TableImportResult importInto(const QString &table, const QString &xlsx,
                                 std::initializer_list<QPair<const char *, const char *>> pairs,
                                 const QString &script = {}, bool runScript = false)
    {
        return RunTableImport(db, ExcelReader::readSheet(xlsx), table, ImportTableColumns(db, table), map(pairs), script,
                              runScript);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const TestDatabase &t = TestDatabase::instance();
        db.open(t.appSettings(t.firmSchema()));
        admin.open(t.adminSettings(t.firmSchema()));
        SetMainConnection(&db);
        DM1().ADOConnection1().open(t.appSettings(t.firmSchema()));
        admin.execScript(QStringLiteral(
            "DELETE FROM STOKONER; DELETE FROM KARGOTAKIP; DELETE FROM ARACDURUM;"
            "INSERT INTO DATADICT (T_NAME, C_NAME, CAPTION_LONG) VALUES ('STOKONER', 'ONER_KAYNAK', 'Öneri Kaynağı'),"
            " ('STOKONER', 'STOK_KOD', 'Parça Kodu') ON CONFLICT DO NOTHING;"
            // A group column on the parts so that the group lookup of the definitions has a target.
            "ALTER TABLE STOK ADD COLUMN IF NOT EXISTS GRUPNO varchar(11);"));
    }
    void cleanupTestCase()
    {
        DM1().ADOConnection1().close();
        SetMainConnection(nullptr);
    }
    void init() { setUser(QStringLiteral("A")); }

    void definitionsAndColumns()
    {
        QCOMPARE(ImportKeyColumns("STOKONER"), QStringList({"STOK_KOD", "ONER_KAYNAK", "ONER_KOD"}));
        QVERIFY(ImportKeyColumns("FIRMA").isEmpty());
        // Only existing tables with a key; the group table is not installed.
        const QStringList tables = ImportableTables(db);
        QVERIFY(tables.contains("STOKONER") && tables.contains("KARGOTAKIP") && tables.contains("STOK") && tables.contains("ARACFIYAT"));
        QVERIFY(!tables.contains("GRUP"));
        QCOMPARE(ImportableTables(db, "kargotakip"), QStringList{"KARGOTAKIP"});
        QVERIFY(ImportableTables(db, "GRUP' OR '1'='1").isEmpty());
        const QVector<ImportColumn> cols = ImportTableColumns(db, "STOKONER");
        QStringList names;
        for (const ImportColumn &c : cols) names << c.name;
        QVERIFY(!names.contains("INS_USER") && !names.contains("UPD_DATE"));
        QCOMPARE(names.first(), QStringLiteral("ROW_ID"));
        const auto kaynak = std::find_if(cols.begin(), cols.end(), [](const ImportColumn &c) { return c.name == "ONER_KAYNAK"; });
        QCOMPARE(kaynak->caption, QStringLiteral("Öneri Kaynağı"));
        QCOMPARE(kaynak->maxLength, 100);
        // Identity columns stay out.
        const QVector<ImportColumn> v = ImportTableColumns(db, "VERSIONLOG");
        QVERIFY(std::none_of(v.begin(), v.end(), [](const ImportColumn &c) { return c.name == "ROW_ID"; }));
    }

    void insertsExistingAndInjection()
    {
        const QString x = file("oner.xlsx");
        writeXlsx(x, QJsonArray{QJsonArray{"STOK_KOD", "Kaynak", "ONER_KOD", "MODEL_YIL1", "FIYAT_LISTE"},
                                QJsonArray{"P-1", "Rakip A", "R1", 2020, 12.5},
                                QJsonArray{"P-2", "Rakip A", "R2", "2021", "7,25"},
                                QJsonArray{"x');DROP--", "O'Brien \"q\"; DROP TABLE STOKONER; --", "R3", QJsonValue(), QJsonValue()},
                                QJsonArray{"", "Rakip A", "R4", 2020, 1},     // empty key: skipped
                                QJsonArray{"P-1", "Rakip A", "R1", 2022, 99}}); // repeated key: exists
        TableImportResult r = importInto("STOKONER", x, {{"STOK_KOD", "STOK_KOD"}, {"ONER_KAYNAK", "Kaynak"},
                                                         {"ONER_KOD", "ONER_KOD"}, {"MODEL_YIL1", "MODEL_YIL1"},
                                                         {"FIYAT_LISTE", "FIYAT_LISTE"}});
        QVERIFY2(r.done, qPrintable(r.message));
        QCOMPARE(r.added, 3);
        QCOMPARE(r.existing, 1);
        QCOMPARE(r.skipped, 1);
        QVERIFY(r.message.startsWith("Aktarım tamamlandı!"));
        QCOMPARE(value("SELECT ONER_KAYNAK FROM STOKONER WHERE ONER_KOD='R3'").toString(), QStringLiteral("O'Brien \"q\"; DROP TABLE STOKONER; --"));
        QCOMPARE(value("SELECT STOK_KOD FROM STOKONER WHERE ONER_KOD='R3'").toString(), QStringLiteral("x');DROP--"));
        QCOMPARE(value("SELECT FIYAT_LISTE FROM STOKONER WHERE ONER_KOD='R2'").toDouble(), 7.25);
        QCOMPARE(value("SELECT MODEL_YIL1 FROM STOKONER WHERE ONER_KOD='R1'").toInt(), 2020);   // unchanged
        QVERIFY(value("SELECT count(*) FROM STOKONER WHERE ROW_ID IS NULL").toInt() == 0);
        // A second run finds every row.
        r = importInto("STOKONER", x, {{"STOK_KOD", "STOK_KOD"}, {"ONER_KAYNAK", "Kaynak"}, {"ONER_KOD", "ONER_KOD"}});
        QCOMPARE(r.added, 0);
        QCOMPARE(r.existing, 4);
    }

    void refusals_data()
    {
        QTest::addColumn<QJsonArray>("row");
        QTest::addColumn<QString>("message");
        QTest::newRow("text in a number") << QJsonArray{"P-9", "K", "R9", "abc", 1}
                                          << "2. satır, \"MODEL_YIL1\" sütunu: \"abc\" bir sayı değil.";
        QTest::newRow("fraction in an integer") << QJsonArray{"P-9", "K", "R9", 2020.5, 1}
                                                << "2. satır, \"MODEL_YIL1\" sütunu: \"2020.5\" bir tam sayı değil.";
        QTest::newRow("too long") << QJsonArray{"P-9", "K", QString(30, 'x'), 2020, 1}
                                  << "2. satır, \"ONER_KOD\" sütunu: \"" + QString(30, 'x') + "\" 25 karakterden uzun.";
        // A value of more than 50 characters is shown by its start and its length.
        QTest::newRow("long value cut") << QJsonArray{"P-9", "K", "R9", QString(QString(50, 'a') + u"bc"), 1}
                                        << "2. satır, \"MODEL_YIL1\" sütunu: \"" + QString(50, 'a')
                                               + "… (52 karakter)\" bir sayı değil.";
        QTest::newRow("50 characters whole") << QJsonArray{"P-9", "K", "R9", QString(50, 'a'), 1}
                                             << "2. satır, \"MODEL_YIL1\" sütunu: \"" + QString(50, 'a')
                                                    + "\" bir sayı değil.";
    }
    void refusals()
    {
        QFETCH(QJsonArray, row);
        QFETCH(QString, message);
        const QString x = file("bad.xlsx");
        // A good row first: nothing of it is saved either.
        writeXlsx(x, QJsonArray{QJsonArray{"STOK_KOD", "ONER_KAYNAK", "ONER_KOD", "MODEL_YIL1", "FIYAT_LISTE"},
                                row, QJsonArray{"P-8", "K", "R8", 2020, 1}});
        // The bad row is the first data row (sheet row 2).
        const QString before = fingerprint("STOKONER");
        const TableImportResult r = importInto("STOKONER", x, {{"STOK_KOD", "STOK_KOD"}, {"ONER_KAYNAK", "ONER_KAYNAK"},
                                                               {"ONER_KOD", "ONER_KOD"}, {"MODEL_YIL1", "MODEL_YIL1"}});
        QVERIFY(!r.done);
        QCOMPARE(r.message, message);
        QCOMPARE(fingerprint("STOKONER"), before);
    }

    // A cell of 10 MB in a text column of 25 characters: the refusal names its start and length,
    // at once, and nothing is saved.
    void hugeCellRefusedAtOnce()
    {
        const QString x = file("huge.xlsx");
        writeWithHugeCell(x, QJsonArray{QJsonArray{"STOK_KOD", "ONER_KAYNAK", "ONER_KOD"}, QJsonArray{"P-1", "K", "HUGE"}});
        const QString before = fingerprint("STOKONER");
        TFrmAktarim f(QStringLiteral("STOKONER"));
        f.readExcel(x);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        ScriptedUiScope ui;
        QElapsedTimer t;
        t.start();
        f.btnImport->click();
        f.repaint();
        const qint64 ms = t.elapsed();
        QCOMPARE(ui->lastText(), "2. satır, \"ONER_KOD\" sütunu: \"" + QString(50, 'x')
                                     + "… (10485760 karakter)\" 25 karakterden uzun.");
        QVERIFY2(ms < 1000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        QCOMPARE(fingerprint("STOKONER"), before);
    }

    // "İptal" in the middle of writing the rows: the table is as it was, to the row; without it
    // the same import adds every new row and ends at 100.
    void cancelledImportChangesNothing()
    {
        const int rows = 10000;
        const QString x = file("many.xlsx");
        writeGenerated(x, QStringLiteral("['BELGE_NO', 'TAKIP_NO']"), QStringLiteral("['C-%07d' % i, 'T-%d' % i]"), rows);
        admin.exec(QStringLiteral("INSERT INTO KARGOTAKIP (BELGE_NO, TAKIP_NO) VALUES ('C-0000005', 'eski')"));
        const QString before = fingerprint("KARGOTAKIP");
        TFrmAktarim f(QStringLiteral("KARGOTAKIP"));
        f.readExcel(x);
        QCOMPARE(f.excelColumnOf("TAKIP_NO"), QStringLiteral("TAKIP_NO"));
        {
            ScriptedProgressScope ui;
            ui->cancelProgressAt(50);
            f.btnImport->click();
            QCOMPARE(ui->progressTexts, QStringList{QStringLiteral("Aktarılıyor...")});
            QVERIFY(ui->progressCancelledAt >= 50 && ui->progressCancelledAt < 60);
            QVERIFY(std::is_sorted(ui->progressShown.cbegin(), ui->progressShown.cend()));
            QCOMPARE(ui->lastText(), QStringLiteral("Aktarım iptal edildi; tabloda hiçbir değişiklik yapılmadı."));
            QCOMPARE(fingerprint("KARGOTAKIP"), before);
            QCOMPARE(f.pbImport->value(), 0);
        }
        ScriptedProgressScope ui;
        f.btnImport->click();
        QCOMPARE(ui->lastText(), QStringLiteral("Aktarım tamamlandı!\n%1 kayıt eklendi, 1 kayıt zaten vardı ve değiştirilmedi.")
                                     .arg(rows - 1));
        QCOMPARE(ui->progressShown.last(), 100);
        QCOMPARE(value(QStringLiteral("SELECT TAKIP_NO FROM KARGOTAKIP WHERE BELGE_NO = 'C-0000005'")).toString(),
                 QStringLiteral("eski"));
        admin.exec(QStringLiteral("DELETE FROM KARGOTAKIP WHERE BELGE_NO LIKE 'C-%'"));
    }

    void keyChecks()
    {
        const QString x = file("keys.xlsx");
        writeXlsx(x, QJsonArray{QJsonArray{"STOK_KOD", "ONER_KOD"}, QJsonArray{"P-1", "R1"}});
        TableImportResult r = importInto("STOKONER", x, {});
        QCOMPARE(r.message, QStringLiteral("Excel alanlarıyla tablo alanlarından en az birisi eşleşmelidir!"));
        r = importInto("STOKONER", x, {{"STOK_KOD", "STOK_KOD"}, {"ONER_KOD", "ONER_KOD"}});
        QCOMPARE(r.message, QStringLiteral("STOKONER  tablosunda    ONER_KAYNAK,  alanları seçmeniz gerekmektedir!"));
        r = importInto("STOKONER", x, {{"STOK_KOD", "YOK"}});
        QCOMPARE(r.message, QStringLiteral("Excel dosyasında \"YOK\" sütunu yok."));
        QVERIFY_THROWS_EXCEPTION(DbError, importInto("GRUP", x, {{"GRUP_KODU", "STOK_KOD"}}));
    }

    void lookupsAndCounters()
    {
        admin.execScript(QStringLiteral("UPDATE NEWGR SET YENINO = 0; UPDATE NEWSTOK SET YENINO = 500;"
                                        "INSERT INTO GRUP (GRUP_KODU, GRUP_ADI) VALUES ('77', 'Filtre') ON CONFLICT DO NOTHING;"));
        const QString x = file("stok.xlsx");
        writeXlsx(x, QJsonArray{QJsonArray{"STOK_KOD_NO", "Grup"}, QJsonArray{"IMP-1", "Filtre"},
                                QJsonArray{"IMP-2", "Yeni Grup"}, QJsonArray{"IMP-3", "Yeni Grup"}});
        const TableImportResult r = importInto("STOK", x, {{"STOK_KOD_NO", "STOK_KOD_NO"}, {"GRUPNO", "Grup"}});
        QVERIFY2(r.done, qPrintable(r.message));
        QCOMPARE(r.added, 3);
        QCOMPARE(value("SELECT GRUPNO FROM STOK WHERE STOK_KOD_NO='IMP-1'").toString(), QStringLiteral("77"));
        // The new group got the counter's first number (0 counts as 1) and both rows use it.
        QCOMPARE(value("SELECT GRUP_KODU FROM GRUP WHERE GRUP_ADI='Yeni Grup'").toString(), QStringLiteral("1"));
        QCOMPARE(value("SELECT count(*) FROM STOK WHERE GRUPNO='1'").toInt(), 2);
        QCOMPARE(value("SELECT YENINO FROM NEWGR").toInt(), 2);
        QCOMPARE(value("SELECT string_agg(STOK_NO::text, ',' ORDER BY STOK_NO) FROM STOK WHERE STOK_KOD_NO LIKE 'IMP-%'").toString(),
                 QStringLiteral("500,501,502"));
    }

    void scripts()
    {
        QVERIFY(!ImportScriptHasStatements(DefaultImportScript()));
        QVERIFY(!ImportScriptHasStatements("-- a\n/* b\n c */\n  "));
        QVERIFY(ImportScriptHasStatements("-- a\nUPDATE X SET Y=1"));
        const QString x = file("kargo.xlsx");
        writeXlsx(x, QJsonArray{QJsonArray{"BELGE_NO", "TAKIP_NO"}, QJsonArray{"B-1", "T-1"}});
        // A failing script takes the rows back with it.
        const QString before = fingerprint("KARGOTAKIP");
        QVERIFY_THROWS_EXCEPTION(DbError, importInto("KARGOTAKIP", x, {{"BELGE_NO", "BELGE_NO"}, {"TAKIP_NO", "TAKIP_NO"}},
                                                     "UPDATE KARGOTAKIP SET TAKIP_NO = NULL;\nSELECT 1/0;", true));
        QCOMPARE(fingerprint("KARGOTAKIP"), before);
        // A working one runs after the rows, in the same transaction.
        const TableImportResult r = importInto("KARGOTAKIP", x, {{"BELGE_NO", "BELGE_NO"}, {"TAKIP_NO", "TAKIP_NO"}},
                                               "UPDATE KARGOTAKIP SET KARGO_FIRMA = 'Script' WHERE BELGE_NO = 'B-1';", true);
        QVERIFY(r.done);
        QCOMPARE(value("SELECT KARGO_FIRMA FROM KARGOTAKIP WHERE BELGE_NO='B-1'").toString(), QStringLiteral("Script"));
    }

    void formMappingTemplateAndRights()
    {
        const QString x = file("veri.xlsx");
        writeXlsx(x, QJsonArray{QJsonArray{"Parça Kodu", "Öneri Kaynağı", "oner_kod", "Başka"},
                                QJsonArray{"F-1", "Form", "RF1", "z"}, QJsonArray{"F-2", "Form", "RF2", "z"}},
                  QStringLiteral("Veri$1"));
        const QString xit = file("sablon.xit");
        {
            TFrmAktarim f(QStringLiteral("STOKONER"));
            QCOMPARE(f.cbTable->count(), 2);   // the empty entry and the one table
            QCOMPARE(f.table(), QStringLiteral("STOKONER"));
            f.readExcel(x);
            QCOMPARE(f.sheet().name(), QStringLiteral("Veri$1"));
            QCOMPARE(f.excelColumnOf("STOK_KOD"), QStringLiteral("Parça Kodu"));        // by caption
            QCOMPARE(f.excelColumnOf("ONER_KAYNAK"), QStringLiteral("Öneri Kaynağı"));  // by caption
            QCOMPARE(f.excelColumnOf("ONER_KOD"), QStringLiteral("oner_kod"));          // by name
            QCOMPARE(f.excelColumnOf("ONER_ADI"), QString());
            f.setExcelColumn("ONER_ADI", "Başka");
            f.show();
            SaveScreenshot(&f, "excel_import.png");
            f.saveTemplate(xit);
            ScriptedUiScope ui;
            f.btnImport->click();
            QVERIFY(ui->lastText().startsWith("Aktarım tamamlandı!\n2 kayıt eklendi, 0 kayıt zaten vardı"));
            QCOMPARE(value("SELECT ONER_ADI FROM STOKONER WHERE ONER_KOD='RF2'").toString(), QStringLiteral("z"));
        }
        // The template file: INI sections, the default script as hexadecimal code-page bytes.
        QFile tf(xit);
        QVERIFY(tf.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(tf.readAll());
        QVERIFY(text.contains("[TEMPLATE]\r\nFileVersion=1.5\r\nSheetName=STOKONER\r\n"));
        QVERIFY(text.contains("PascalScript=" + QString::fromLatin1(DefaultImportScript().toLatin1().toHex().toUpper())));
        QVERIFY(text.contains("ONER_ADI=Başka\r\n") && text.contains("ROW_ID=\r\n"));
        {
            TFrmAktarim f{QString()};
            QVERIFY(f.cbTable->count() > 3);
            f.openTemplate(xit);
            QCOMPARE(f.table(), QStringLiteral("STOKONER"));
            QCOMPARE(f.excelColumnOf("ONER_ADI"), QStringLiteral("Başka"));
            QCOMPARE(f.excelColumnOf("STOK_KOD"), QStringLiteral("Parça Kodu"));
            QCOMPARE(f.script(), DefaultImportScript());
        }
        // A template with a script: refused for a plain user, asked of an administrator.
        ImportTemplate t = ReadImportTemplate(xit);
        t.script = QStringLiteral("UPDATE STOKONER SET ONER_ADI = 'betik' WHERE ONER_KOD = 'RF1';");
        WriteImportTemplate(xit, t);
        setUser(QStringLiteral("N"));
        {
            TFrmAktarim f(QStringLiteral("STOKONER"));
            f.readExcel(x);
            f.openTemplate(xit);
            ScriptedUiScope ui;
            const QString before = fingerprint("STOKONER");
            f.btnImport->click();
            QVERIFY(ui->lastText().startsWith("Şablonda SQL betiği var"));
            QCOMPARE(fingerprint("STOKONER"), before);
        }
        setUser(QStringLiteral("A"));
        {
            TFrmAktarim f(QStringLiteral("STOKONER"));
            f.readExcel(x);
            f.openTemplate(xit);
            ScriptedUiScope ui;
            ui->answer(Answer::Yes);
            f.btnImport->click();
            QVERIFY(ui->questions.size() == 1 && ui->questions.first().contains(t.script));
            QCOMPARE(value("SELECT ONER_ADI FROM STOKONER WHERE ONER_KOD='RF1'").toString(), QStringLiteral("betik"));
        }
    }

    // ------------------------------------------------------------ vehicle statuses

    void dealerCodes()
    {
        QCOMPARE(PadDealerCode("123"), QStringLiteral("0000000123"));
        QCOMPARE(PadDealerCode(" 1234567890 "), QStringLiteral("1234567890"));
        QCOMPARE(PadDealerCode("AB1234567890"), QStringLiteral("1234567890"));
        QCOMPARE(PadDealerCode(""), QString());
    }

    void statusImport()
    {
        admin.execScript(QStringLiteral("DELETE FROM ARACDURUM; INSERT INTO ARACDURUM (SASINO, KAYNAK) VALUES ('OLD-1', 1), ('HAND-1', 0);"));
        const QString small = file("tahsis5.xlsx"), big = file("tahsis6.xlsx");
        const QJsonArray head{"Şasi", "Motor No", "Bayi", "Sevk", "Satış", "Şasi 2", "Model"};
        QJsonArray rows5{head};
        rows5.append(QJsonArray{"CH1", "M1", 123, d("2026-03-02"), QJsonValue(), "X1", "Ovra"});
        rows5.append(QJsonArray{"CH2", "M2", "4567", "05.03.2026", d("2026-03-20"), "X2", "Ovra"});
        rows5.append(QJsonArray{"", "M3", 1, "05.03.2026", QJsonValue(), "X3", "Ovra"});   // no chassis: skipped
        rows5.append(QJsonArray{"OLD-1", "M4", 1, QJsonValue(), QJsonValue(), "X4", "Ovra"});
        writeXlsx(small, rows5);
        ExcelSheet sheet = ExcelReader::readSheet(small);
        QVector<VehicleStatusColumn> cols = VehicleStatusHeadings(sheet);
        QCOMPARE(cols.size(), 7);
        const QStringList targets{"Şase", "Motor", "Bayi Kodu", "Sevk Tarihi", "Satış Tarihi", "Şase", "Model Adı"};
        for (int i = 0; i < cols.size(); ++i) cols[i].target = targets[i];

        // The mapping file round trip; a line for a column the workbook lacks is ignored.
        const QString ini = file("aracimport.ini");
        SaveVehicleStatusMapping(ini, cols);
        QFile f(ini);
        QVERIFY(f.open(QIODevice::Append));
        f.write("42=Motor\n");
        f.close();
        QVector<VehicleStatusColumn> loaded = VehicleStatusHeadings(sheet);
        LoadVehicleStatusMapping(ini, loaded);
        for (int i = 0; i < cols.size(); ++i) QCOMPARE(loaded[i].target, cols[i].target);

        VehicleStatusImportResult r = ImportVehicleStatuses(db, sheet, cols);
        QVERIFY2(r.committed, qPrintable(r.errors.join('\n')));
        QCOMPARE(r.imported, 3);
        // 5 used rows: earlier imports stay; the first "Şase" column wins.
        QCOMPARE(value("SELECT string_agg(SASINO, ',' ORDER BY SASINO) FROM ARACDURUM").toString(),
                 QStringLiteral("CH1,CH2,HAND-1,OLD-1"));
        QCOMPARE(value("SELECT BAYI_KOD FROM ARACDURUM WHERE SASINO='CH1'").toString(), QStringLiteral("0000000123"));
        QCOMPARE(value("SELECT FKDAT::date::text FROM ARACDURUM WHERE SASINO='CH1'").toString(), QStringLiteral("2026-03-02"));
        QCOMPARE(value("SELECT FKDAT::date::text || ' ' || WADAT_IST::date::text FROM ARACDURUM WHERE SASINO='CH2'").toString(),
                 QStringLiteral("2026-03-20 2026-03-05"));
        QCOMPARE(value("SELECT MOTORNO || MAKTX FROM ARACDURUM WHERE SASINO='OLD-1'").toString(), QStringLiteral("M4Ovra"));

        // 6 used rows replace the rows of earlier imports (KAYNAK 1) only.
        QJsonArray rows6{head};
        for (int i = 1; i <= 5; ++i)
            rows6.append(QJsonArray{QStringLiteral("NEW%1").arg(i), "M", 7, d("2026-04-01"), QJsonValue(), "", "Ovra"});
        writeXlsx(big, rows6);
        sheet = ExcelReader::readSheet(big);
        r = ImportVehicleStatuses(db, sheet, cols);
        QVERIFY(r.committed);
        QCOMPARE(r.imported, 5);
        QCOMPARE(value("SELECT string_agg(SASINO, ',' ORDER BY SASINO) FROM ARACDURUM").toString(),
                 QStringLiteral("HAND-1,NEW1,NEW2,NEW3,NEW4,NEW5"));

        // A date that is none changes nothing and names its row and column.
        rows6[3] = QJsonArray{"NEW3", "M", 7, "abc", QJsonValue(), "", "Ovra"};
        writeXlsx(big, rows6);
        admin.execScript(QStringLiteral("UPDATE ARACDURUM SET MOTORNO = 'kept'"));
        const QString before = fingerprint("ARACDURUM");
        r = ImportVehicleStatuses(db, ExcelReader::readSheet(big), cols);
        QVERIFY(!r.checked && !r.committed);
        QCOMPARE(r.errors, QStringList{"4. satır, 4. sütun (Sevk): \"abc\" bir tarih değil."});
        QCOMPARE(fingerprint("ARACDURUM"), before);
    }

    void statusImportFailingCallRollsBack()
    {
        // A chassis longer than the column: that call fails, every row is taken back and listed.
        const QString x = file("long.xlsx");
        writeXlsx(x, QJsonArray{QJsonArray{"Şase", "Bayi"}, QJsonArray{"OK-1", 5}, QJsonArray{QString(40, 'Z'), 5},
                                QJsonArray{"OK-2", 5}, QJsonArray{QString(41, 'Y'), 5}, QJsonArray{"OK-3", 5}});
        const QString before = fingerprint("ARACDURUM");
        QVector<VehicleStatusColumn> cols = VehicleStatusHeadings(ExcelReader::readSheet(x));
        cols[0].target = "Şase";
        cols[1].target = "Bayi Kodu";
        const VehicleStatusImportResult r = ImportVehicleStatuses(db, ExcelReader::readSheet(x), cols);
        QVERIFY(r.checked && !r.committed);
        QCOMPARE(r.errors.size(), 2);
        QVERIFY(r.errors[0].startsWith("3. satır (ZZZZ") && r.errors[1].startsWith("5. satır (YYYY"));
        QCOMPARE(fingerprint("ARACDURUM"), before);
    }

    // A 10 MB cell where a date belongs: "Sisteme Aktar" returns at once and the error line
    // shows the value cut as the table import shows it; nothing is written.
    void statusErrorLineCut()
    {
        const QString x = file("tahsis_huge.xlsx");
        writeWithHugeCell(x, QJsonArray{QJsonArray{"Şase", "Sevk Tarihi"}, QJsonArray{"HG-1", "HUGE"}, QJsonArray{"HG-2", "01.02.2026"}});
        const QString before = fingerprint("ARACDURUM");
        ShowVehicleStatusImport();
        TFormMMAktar *f = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<TFormMMAktar *>(w)) f = m;
        QVERIFY(f);
        ScriptedUiScope ui;
        f->openFile(x);
        for (int i = 0; i < f->grdMap->rowCount(); ++i)
            qobject_cast<QComboBox *>(f->grdMap->cellWidget(i, 2))->setCurrentText(f->grdMap->item(i, 1)->text());
        Robot r(f);
        QElapsedTimer t;
        t.start();
        r.click(QStringLiteral("btnImport"));
        f->repaint();
        const qint64 ms = t.elapsed();
        QCOMPARE(f->mmErrors->toPlainText(),
                 "2. satır, 2. sütun (Sevk Tarihi): \"" + QString(50, 'x') + "… (10485760 karakter)\" bir tarih değil.");
        QVERIFY2(ms < 3000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        QCOMPARE(fingerprint("ARACDURUM"), before);
        f->btnClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void statusForm()
    {
        const QString x = file("form.xlsx");
        writeXlsx(x, QJsonArray{QJsonArray{"Şase", "Bayi Kodu", "  ", "Sevk Tarihi"}, QJsonArray{"FRM-1", 42, "", "01.02.2026"}});
        ShowVehicleStatusImport();
        ShowVehicleStatusImport();   // a second call finds the first window
        TFormMMAktar *f = nullptr;
        int found = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<TFormMMAktar *>(w)) f = m, ++found;
        QCOMPARE(found, 1);
        QCOMPARE(f->windowTitle(), QStringLiteral("Araç Tahsis İmport"));
        ScriptedUiScope ui;
        f->openFile(x);
        QCOMPARE(f->grdMap->rowCount(), 3);   // the blank heading is no row
        f->btnImport->click();
        QCOMPARE(ui->lastText(), QStringLiteral("Şaseyi belirtiniz!"));
        for (int i = 0; i < 3; ++i) {
            auto *box = qobject_cast<QComboBox *>(f->grdMap->cellWidget(i, 2));
            box->setCurrentText(f->grdMap->item(i, 1)->text());   // headings named as the targets
        }
        f->btnSave->click();
        QVERIFY(QFile::exists(VehicleStatusMappingFile()));
        qobject_cast<QComboBox *>(f->grdMap->cellWidget(0, 2))->setCurrentIndex(0);
        f->btnLoad->click();
        QCOMPARE(qobject_cast<QComboBox *>(f->grdMap->cellWidget(0, 2))->currentText(), QStringLiteral("Şase"));
        f->btnImport->click();
        QCOMPARE(ui->lastText(), QStringLiteral("1 adet kayıt aktarıldı."));
        QCOMPARE(value("SELECT BAYI_KOD FROM ARACDURUM WHERE SASINO='FRM-1'").toString(), QStringLiteral("0000000042"));
        SaveScreenshot(f, "vehicle_status_import.png");
        f->btnClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

VELMORA_TEST_MAIN(TstImports)
#include "tst_imports.moc"
