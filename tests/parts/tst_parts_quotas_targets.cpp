// The dealers' parts order quotas and purchase targets offscreen: who may write (al_sip for
// quotas, satis for targets), the quota report against the interface lines of the quarter, the
// two delete questions, the stock picker on the part column; the target import from sheets
// that openpyxl and xlwt write: dealer codes padded, month names and the bus offset, re-import
// overwriting, every rejected row listed with its row number and nothing saved, a failing
// write rolled back whole, and the memo copied to the clipboard.
#include "core/data/value_lists.h"
#include "core/db/dataset.h"
#include "core/excel/excel_reader.h"
#include "core/grid/grid_view.h"
#include "core/ui/clock.h"
#include "parts/parts_quotas.h"
#include "parts/parts_services.h"
#include "parts/parts_targets.h"
#include "parts/stock_list.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Writes a heading and the rows (JSON values: numbers stay numbers, null is an empty cell).
bool writeSheet(const QString &path, const QJsonArray &rows)
{
    const QString py = path.endsWith(u".xlsx"_s)
        ? u"import sys, json\nfrom openpyxl import Workbook\nwb = Workbook(); ws = wb.active\n"
          "ws.append(['Bayi', 'Yıl', 'Ay', 'Hedef'])\n"
          "for r in json.loads(sys.argv[2]): ws.append(r)\n"
          "wb.save(sys.argv[1])\n"_s
        : u"import sys, json, xlwt\nwb = xlwt.Workbook(encoding='utf-8'); ws = wb.add_sheet('Hedef')\n"
          "for j, h in enumerate(['Bayi', 'Yıl', 'Ay', 'Hedef']): ws.write(0, j, h)\n"
          "for i, r in enumerate(json.loads(sys.argv[2])):\n"
          "    for j, v in enumerate(r):\n"
          "        if v is not None: ws.write(i + 1, j, v)\n"
          "wb.save(sys.argv[1])\n"_s;
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {u"-c"_s, py, path, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
    p.waitForFinished(30000);
    if (p.exitCode() != 0) qWarning() << p.readAllStandardError();
    return p.exitCode() == 0;
}

QJsonArray rows(std::initializer_list<QJsonArray> list)
{
    QJsonArray a;
    for (const QJsonArray &r : list) a.append(r);
    return a;
}

}   // namespace

class TstPartsQuotasTargets : public QObject {
    Q_OBJECT
    PgConnection db;
    QTemporaryDir tmp;
    int sheetNo = 0;

    // The target table as "dealer|year|period|target" lines.
    QStringList targets()
    {
        QStringList out;
        const PgResult r = db.exec(u"SELECT BAYI_KOD, YIL, DONEM, HEDEF_SI FROM BAYIYPHEDEF ORDER BY 1, 2, 3"_s);
        for (int i = 0; i < r.rowCount(); ++i)
            out << u"%1|%2|%3|%4"_s.arg(r.value(i, 0).toString()).arg(r.value(i, 1).toInt()).arg(r.value(i, 2).toInt())
                       .arg(r.value(i, 3).toDouble(), 0, 'g', 12);
        return out;
    }
    QString sheet(const QJsonArray &data, const QString &ext = u"xlsx"_s)
    {
        const QString f = tmp.filePath(u"hedef%1.%2"_s.arg(++sheetNo).arg(ext));
        if (!writeSheet(f, data)) return {};
        return f;
    }
    // Runs "Excelden Aktar" on the file with a Yes to "Dosya aktarılsınmı?".
    void import(TFormHedefBr &f, ScriptedUi &ui, const QString &file)
    {
        ui.fileName(file).answer(Answer::Yes);
        f.btnExcel->click();
        QVERIFY(ui.drained());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        db.open(PartsDbSettings());
        SetMainConnection(&db);
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));   // month names of the workstation
    }
    void cleanupTestCase()
    {
        QLocale::setDefault(QLocale::c());
        SetMainConnection(nullptr);
    }
    void init()
    {
        CurrentUser = PartsUser();
        CurrentUser.al_sip = u"Y"_s;
        CurrentUser.satis = u"Y"_s;
        LoadPartsFixture(db);
        db.execScript(u"DELETE FROM BAYIYPKOTA; DELETE FROM BAYIYPHEDEF;"
                      "INSERT INTO BAYIYPHEDEF (BAYI_KOD, YIL, DONEM, HEDEF_SI) VALUES"
                      " ('0000600210', 2026, 3, 100), ('0000600301', 2026, 15, 200);"_s);
    }

    // ------------------------------------------------------------ targets

    // A clean sheet is written whole: numbers, texts and "600181.0" padded to ten digits,
    // month numbers and names with the organisation's offset, an existing key overwritten,
    // a row without a dealer passed over.
    void importClean_data()
    {
        QTest::addColumn<int>("org");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QJsonArray>("data");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("listed");   // rows of the form's organisation after the import
        QTest::newRow("automotive") << 1 << u"xlsx"_s
            << rows({{600181, 2026, 1, 1500.5}, {u"600210"_s, 2026, u"Mart"_s, 2500}, {u"600225.0"_s, u"2026"_s, u"aralık"_s, 99},
                     {QJsonValue(), 2026, 4, 5}})
            << QStringList{u"0000600181|2026|1|1500.5"_s, u"0000600210|2026|3|2500"_s, u"0000600225|2026|12|99"_s,
                           u"0000600301|2026|15|200"_s}
            << 3;
        QTest::newRow("bus, Mart is 15") << 2 << u"xlsx"_s << rows({{600301, 2026, u"Mart"_s, 750.25}, {600318, 2027, 12, 10}})
            << QStringList{u"0000600210|2026|3|100"_s, u"0000600301|2026|15|750.25"_s, u"0000600318|2027|24|10"_s} << 2;
        QTest::newRow("xls sheet") << 1 << u"xls"_s << rows({{600400, 2026, u"Şubat"_s, 42}})
            << QStringList{u"0000600210|2026|3|100"_s, u"0000600301|2026|15|200"_s, u"0000600400|2026|2|42"_s} << 2;
    }
    void importClean()
    {
        QFETCH(int, org);
        QFETCH(QString, ext);
        QFETCH(QJsonArray, data);
        QFETCH(QStringList, expected);
        QFETCH(int, listed);
        ScriptedUiScope ui;
        TFormHedefBr f(org);
        f.show();
        import(f, ui.ui(), sheet(data, ext));
        QCOMPARE(targets(), expected);
        QVERIFY(ui->shown(u"İşlem tamamlandı!"_s));
        QVERIFY(f.mmHata->isHidden());
        QCOMPARE(f.QTable->recordCount(), listed);
    }

    // Importing the same dealer, year and month twice keeps one row with the last target.
    void reimportOverwrites()
    {
        ScriptedUiScope ui;
        TFormHedefBr f(1);
        f.show();
        import(f, ui.ui(), sheet(rows({{600181, 2026, 5, 10}})));
        import(f, ui.ui(), sheet(rows({{u"0000600181"_s, 2026, u"Mayıs"_s, 20}, {600181, 2026, 5, 30}})));
        QCOMPARE(targets().filter(u"0000600181"_s), QStringList{u"0000600181|2026|5|30"_s});
    }

    // A rejected row is listed with its row number in the form "Satır(n): dealer;year;month;
    // target" and skipped; the good rows before and after it are written.
    void importRejected_data()
    {
        QTest::addColumn<int>("org");
        QTest::addColumn<QJsonArray>("bad");
        QTest::addColumn<QString>("line");
        QTest::newRow("unknown dealer") << 1 << QJsonArray{999999, 2026, 3, 10} << u"Satır(2): 999999;2026;3;10"_s;
        QTest::newRow("dealer not a number") << 1 << QJsonArray{u"ABC"_s, 2026, 3, 10} << u"Satır(2): ABC;2026;3;10"_s;
        QTest::newRow("dealer with a fraction") << 1 << QJsonArray{600181.5, 2026, 3, 10} << u"Satır(2): 600181.5;2026;3;10"_s;
        QTest::newRow("month not a name, automotive") << 1 << QJsonArray{600181, 2026, u"Martt"_s, 10}
                                                       << u"Satır(2): 600181;2026;Martt;10"_s;
        QTest::newRow("month not a name, bus") << 2 << QJsonArray{600301, 2026, u"Marz"_s, 10} << u"Satır(2): 600301;2026;Marz;10"_s;
        QTest::newRow("month 13") << 2 << QJsonArray{600301, 2026, 13, 10} << u"Satır(2): 600301;2026;13;10"_s;
        QTest::newRow("year not a number") << 1 << QJsonArray{600181, u"iki bin"_s, 3, 10} << u"Satır(2): 600181;iki bin;3;10"_s;
        QTest::newRow("year 0") << 1 << QJsonArray{600181, 0, 3, 10} << u"Satır(2): 600181;0;3;10"_s;
        QTest::newRow("target not a number") << 1 << QJsonArray{600181, 2026, 3, u"on bin"_s} << u"Satır(2): 600181;2026;3;on bin"_s;
    }
    void importRejected()
    {
        QFETCH(int, org);
        QFETCH(QJsonArray, bad);
        QFETCH(QString, line);
        const QStringList before = targets();
        ScriptedUiScope ui;
        TFormHedefBr f(org);
        f.show();
        const QJsonArray before1 = org == 1 ? QJsonArray{600210, 2026, 3, 555} : QJsonArray{600301, 2026, 3, 555};
        const QJsonArray after1 = org == 1 ? QJsonArray{600181, 2026, 4, 777} : QJsonArray{600318, 2026, 4, 777};
        import(f, ui.ui(), sheet(rows({before1, bad, after1})));
        QCOMPARE(f.mmHata->toPlainText(), line);
        QVERIFY(f.mmHata->isVisible());
        QVERIFY(ui->shown(u"İşlem tamamlandı!"_s));
        QVERIFY(ui->shown(u"Hatalı kayıtlar mevcut!"_s));
        const QStringList expected = org == 1
            ? QStringList{u"0000600181|2026|4|777"_s, u"0000600210|2026|3|555"_s, u"0000600301|2026|15|200"_s}
            : QStringList{u"0000600210|2026|3|100"_s, u"0000600301|2026|15|555"_s, u"0000600318|2026|16|777"_s};
        QCOMPARE(targets(), expected);
        QVERIFY(f.QTable->isActive());
    }

    // Several rejected rows are all listed; a double click on the memo copies it and hides it.
    void memoListsEveryRowAndCopies()
    {
        ScriptedUiScope ui;
        TFormHedefBr f(1);
        f.show();
        import(f, ui.ui(), sheet(rows({{1, 2026, 1, 1}, {600181, 2026, 1, 1}, {600181, 2026, u"x"_s, 1}})));
        const QString memo = u"Satır(1): 1;2026;1;1\nSatır(3): 600181;2026;x;1"_s;
        QCOMPARE(f.mmHata->toPlainText(), memo);
        SaveScreenshot(&f, u"parts_targets_memo.png"_s);
        QTest::mouseDClick(f.mmHata->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), memo);
        QVERIFY(f.mmHata->isHidden());
        QCOMPARE(ui->lastText(), u"Hatalı kayıtlar clipboard a aktarıldı"_s);
    }

    // A write that the server refuses ends the import with its line: the rows written before
    // it stay, the rows after it are not written.
    void failedWriteEndsTheImport()
    {
        db.execScript(u"CREATE OR REPLACE FUNCTION TST_HEDEF_RED() RETURNS trigger LANGUAGE plpgsql AS $$"
                      " BEGIN IF NEW.HEDEF_SI = 666 THEN RAISE EXCEPTION 'hedef reddedildi'; END IF; RETURN NEW; END $$;"
                      "CREATE TRIGGER TST_HEDEF_RED BEFORE INSERT ON BAYIYPHEDEF FOR EACH ROW EXECUTE FUNCTION TST_HEDEF_RED();"_s);
        QStringList expected = targets();
        ScriptedUiScope ui;
        TFormHedefBr f(1);
        f.show();
        import(f, ui.ui(), sheet(rows({{600181, 2026, 7, 1}, {600225, 2026, 7, 666}, {600225, 2026, 8, 2}})));
        db.execScript(u"DROP TRIGGER TST_HEDEF_RED ON BAYIYPHEDEF; DROP FUNCTION TST_HEDEF_RED();"_s);
        expected.prepend(u"0000600181|2026|7|1"_s);
        QCOMPARE(targets(), expected);
        QVERIFY2(f.mmHata->toPlainText().startsWith(u"İşlem tamamlanamadı Hata:"_s), qPrintable(f.mmHata->toPlainText()));
        QVERIFY(ui->shown(u"Hatalı kayıtlar mevcut!"_s));
        QVERIFY(!ui->shown(u"İşlem tamamlandı!"_s));
    }

    // Anything but Yes to the question, or a file that cannot be read, imports nothing.
    void importStops_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << false << int(Answer::No);
        QTest::newRow("Cancel") << false << int(Answer::Cancel);
        QTest::newRow("damaged file") << true << -1;
    }
    void importStops()
    {
        QFETCH(bool, damaged);
        QFETCH(int, answer);
        const QStringList before = targets();
        ScriptedUiScope ui;
        TFormHedefBr f(1);
        f.show();
        QString file = sheet(rows({{600181, 2026, 1, 1}}));
        if (damaged) {
            QFile bad(file);
            bad.open(QIODevice::WriteOnly | QIODevice::Truncate);
            bad.write("PK\x03\x04 broken");
            bad.close();
        }
        ui->fileName(file);
        if (answer >= 0) ui->answer(Answer(answer));
        f.btnExcel->click();
        QVERIFY(ui->drained());
        QCOMPARE(targets(), before);
        if (damaged) QVERIFY(ui->lastText().startsWith(u"Hata:"_s));
        else QCOMPARE(ui->questions, QStringList{u"Dosya aktarılsınmı?"_s});
    }

    // A row typed cell by cell, then a dealer picked by keys and left in the open drop-down:
    // the close box, as the "Kapat" button, posts the row with that dealer.
    void pickedDealerKeptByTheCloseBox_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("close box") << true;
        QTest::newRow("Kapat") << false;
    }
    void pickedDealerKeptByTheCloseBox()
    {
        QFETCH(bool, closeBox);
        ScriptedUiScope ui;
        auto *f = new TFormHedefBr(1);
        QPointer<TFormHedefBr> alive = f;
        Robot r(f);
        QCOMPARE(r.cellText(u"dbgTable"_s, 0, u"BAYI_KOD"_s), u"0000600210"_s);
        // Each cell typed and left with Tab.
        r.typeInCell(u"dbgTable"_s, 0, u"BAYI_KOD"_s, u"0000600181"_s);
        r.tab();
        r.typeInCell(u"dbgTable"_s, 0, u"YIL"_s, u"12"_s);
        r.tab();
        r.typeInCell(u"dbgTable"_s, 0, u"DONEM"_s, u"Ocak"_s);
        r.tab();
        r.typeInCell(u"dbgTable"_s, 0, u"HEDEF_SI"_s, u"400,25"_s);
        r.tab();
        // Escape in the open drop-down takes the typing back; the dealer is typed again.
        r.typeInCell(u"dbgTable"_s, 0, u"BAYI_KOD"_s, u"0000600225"_s);
        r.key(Qt::Key_Escape);
        QVERIFY(alive && alive->isVisible());
        r.typeInCell(u"dbgTable"_s, 0, u"BAYI_KOD"_s, u"0000600225"_s);
        QVERIFY(r.cellEditorOpen(u"dbgTable"_s));
        if (closeBox) r.closeBox();
        else r.click(u"btnKapat"_s);
        QVERIFY(!alive || !alive->isVisible());
        QCOMPARE(targets(), (QStringList{u"0000600225|12|1|400.25"_s, u"0000600301|2026|15|200"_s}));
        delete alive.data();
    }

    // Without `satis` "Y" the list only reads: buttons off, no file asked for, no row written.
    void targetRights_data()
    {
        QTest::addColumn<QString>("satis");
        QTest::addColumn<bool>("writes");
        QTest::newRow("Y") << u"Y"_s << true;
        QTest::newRow("O") << u"O"_s << false;
        QTest::newRow("H") << u"H"_s << false;
    }
    void targetRights()
    {
        QFETCH(QString, satis);
        QFETCH(bool, writes);
        CurrentUser.satis = satis;
        const QStringList before = targets();
        ScriptedUiScope ui;
        TFormHedefBr f(1);
        f.show();
        for (QPushButton *b : {f.btnYeni, f.btnDegistir, f.btnSil, f.btnExcel}) QCOMPARE(b->isEnabled(), writes);
        QCOMPARE(f.QTable->isReadOnly(), !writes);
        if (!writes) {
            f.btnExcelClick();   // asks for nothing (an unscripted file chooser would fail the test)
            f.btnYeniClick();
            QVERIFY(!f.QTable->isEditing());
            ui->answer(Answer::Yes).answer(Answer::Yes);
            f.btnSilClick();
            QCOMPARE(targets(), before);
        }
        QCOMPARE(ui->unexpected(), 0);
    }

    // Each organisation lists its own periods under month names; a new row takes this year and
    // the month picked by name is stored with the offset.
    void targetListAndNewRow()
    {
        ManualClockScope clock;
        ScriptedUiScope ui;
        TFormHedefBr f(2);
        f.show();
        QCOMPARE(f.windowTitle(), u"Otobüs Alım Hedefleri"_s);
        QCOMPARE(f.QTable->recordCount(), 1);
        QCOMPARE(f.QTable->field(u"DONEM"_s).displayText(), u"Mart"_s);
        QCOMPARE(f.QTable->field(u"BAYI_ADI"_s).displayText(), u"ŞAHİN OTOBÜS"_s);
        QCOMPARE(f.QTable->field(u"HEDEF_SI"_s).displayText(), u"200,00"_s);
        f.btnYeniClick();
        QCOMPARE(f.QTable->value(u"YIL"_s).toInt(), 2026);
        f.QTable->setValue(u"BAYI_KOD"_s, u"0000600318"_s);
        f.QTable->setValue(u"DONEM"_s, ValueLists::instance().find(u"cxYPHedefAy2"_s)->valueOfCaption(u"Nisan"_s));
        f.QTable->setValue(u"HEDEF_SI"_s, 1234567.891);
        QVERIFY(f.postPending());
        QVERIFY(targets().contains(u"0000600318|2026|16|1234567.891"_s));
        QCOMPARE(f.QTable->field(u"HEDEF_SI"_s).displayText(), u"1.234.567,89"_s);
        SaveScreenshot(&f, u"parts_targets_bus.png"_s);
    }

    // ------------------------------------------------------------ quotas

    // `al_sip` "Y" writes; "O" and "N" open the list read-only.
    void quotaRights_data()
    {
        QTest::addColumn<QString>("alSip");
        QTest::addColumn<bool>("writes");
        QTest::newRow("Y") << u"Y"_s << true;
        QTest::newRow("O") << u"O"_s << false;
        QTest::newRow("N") << u"N"_s << false;
    }
    void quotaRights()
    {
        QFETCH(QString, alSip);
        QFETCH(bool, writes);
        CurrentUser.al_sip = alSip;
        db.execScript(u"INSERT INTO BAYIYPKOTA VALUES ('0000600301', 2026, 1, 'TB-500', 5);"_s);
        ManualClockScope clock;
        ScriptedUiScope ui;
        TFormKotaBr f;
        f.show();
        for (QPushButton *b : {f.btnYeni, f.btnDegistir, f.btnSil}) QCOMPARE(b->isEnabled(), writes);
        QVERIFY(f.btnRapor->isEnabled());
        if (!writes) {
            QVERIFY_THROWS_EXCEPTION(DbError, f.QTable->edit());
            f.pickPart();   // no picker opens
            ui->answer(Answer::Yes).answer(Answer::Yes);
            f.btnSilClick();
        } else {
            // A new row takes this year; its part comes from the picker, a cancel changes nothing.
            f.btnYeniClick();
            QCOMPARE(f.QTable->value(u"YIL"_s).toInt(), 2026);
            f.QTable->setValue(u"BAYI_KOD"_s, u"0000600301"_s);
            f.QTable->setValue(u"AY"_s, 2);
            f.QTable->setValue(u"KOTA"_s, 12);
            ui->onDialog(u"FormStokBr"_s, [](QDialog *) { return int(QDialog::Rejected); });
            f.pickPart();
            QVERIFY(f.QTable->field(u"STOK_KOD"_s).isNull());
            ui->onDialog(u"FormStokBr"_s, [](QDialog *d) {
                auto *s = static_cast<TFormStokBr *>(d);
                s->SEC2.StokNo = 6;
                s->SEC2.StokKod = u"TB-500"_s;
                return int(QDialog::Accepted);
            });
            f.pickPart();
            QVERIFY(f.postPending());
            QCOMPARE(db.exec(u"SELECT count(*) FROM BAYIYPKOTA WHERE AY = 2 AND STOK_KOD = 'TB-500' AND YIL = 2026"_s).value(0, 0).toInt(), 1);
            QCOMPARE(f.QTable->field(u"AY"_s).displayText(), u"Nis-Haz"_s);
            SaveScreenshot(&f, u"parts_quotas.png"_s);
        }
        QCOMPARE(db.exec(u"SELECT count(*) FROM BAYIYPKOTA WHERE AY = 1"_s).value(0, 0).toInt(), 1);
        QCOMPARE(ui->unexpected(), 0);
    }

    // The part column's editor (box and picker button): a typed code is written when the cell
    // is left with Tab or Shift+Tab, and the grid moves on to the next cell as in any other
    // column; a code picked with the button stays in the box and is written likewise.
    void partCellTypedAndLeft_data()
    {
        QTest::addColumn<bool>("picked");
        QTest::addColumn<int>("leaveKey");
        QTest::addColumn<QString>("nextField");
        QTest::addColumn<QString>("code");
        QTest::newRow("typed, Tab") << false << int(Qt::Key_Tab) << u"KOTA"_s << u"ABC-001"_s;
        QTest::newRow("typed, Shift+Tab") << false << int(Qt::Key_Backtab) << u"AY"_s << u"ABC-001"_s;
        QTest::newRow("picked, Tab") << true << int(Qt::Key_Tab) << u"KOTA"_s << u"İÇ-100"_s;
    }
    void partCellTypedAndLeft()
    {
        QFETCH(bool, picked);
        QFETCH(int, leaveKey);
        QFETCH(QString, nextField);
        QFETCH(QString, code);
        db.execScript(u"INSERT INTO BAYIYPKOTA VALUES ('0000600301', 2026, 1, 'TB-500', 5);"_s);
        ScriptedUiScope ui;
        TFormKotaBr f;
        Robot r(&f);
        r.typeInCell(u"dbgTable"_s, 0, u"STOK_KOD"_s, picked ? u"X"_s : code);
        QVERIFY(r.cellEditorOpen(u"dbgTable"_s));
        if (picked) {
            ui->onDialog(u"FormStokBr"_s, [](QDialog *d) {
                auto *s = static_cast<TFormStokBr *>(d);
                s->SEC2.StokNo = 3;
                s->SEC2.StokKod = u"İÇ-100"_s;
                return int(QDialog::Accepted);
            });
            r.click(u"btnStokSec"_s);
            QCOMPARE(r.shown(u"edStokKod"_s), code);
        }
        r.key(leaveKey, leaveKey == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(f.QTable->value(u"STOK_KOD"_s).toString(), code);
        auto *g = r.find<GridView>(u"dbgTable"_s);
        QCOMPARE(g->treeView()->currentIndex().column(), g->columnIndex(nextField));
        QCOMPARE(r.cellText(u"dbgTable"_s, 0, u"STOK_KOD"_s), code);
        r.click(u"btnKapat"_s);
        QVERIFY(!f.isVisible());
        QCOMPARE(Robot::stored(u"SELECT STOK_KOD FROM BAYIYPKOTA WHERE BAYI_KOD = '0000600301'"_s).toString(), code);
        QCOMPARE(ui->unexpected(), 0);
    }

    // Deleting with the button asks "Silmek istiyor musunuz?" and then "Kayıt Silinsin mi?"; the
    // navigator asks only the second; No to either keeps the row.
    void quotaDelete_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes, yes") << u"btnSil"_s << int(Answer::Yes) << int(Answer::Yes) << true;
        QTest::newRow("yes, no") << u"btnSil"_s << int(Answer::Yes) << int(Answer::No) << false;
        QTest::newRow("no") << u"btnSil"_s << int(Answer::No) << -1 << false;
        QTest::newRow("navigator, yes") << u"navDelete"_s << int(Answer::Yes) << -1 << true;
        QTest::newRow("navigator, no") << u"navDelete"_s << int(Answer::No) << -1 << false;
    }
    void quotaDelete()
    {
        QFETCH(QString, button);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, deleted);
        db.execScript(u"INSERT INTO BAYIYPKOTA VALUES ('0000600301', 2026, 1, 'TB-500', 5);"_s);
        ScriptedUiScope ui;
        TFormKotaBr f;
        f.show();
        ui->answer(Answer(first));
        if (second >= 0) ui->answer(Answer(second));
        auto *b = f.findChild<QAbstractButton *>(button);
        QVERIFY(b);
        b->click();
        QVERIFY(ui->drained());
        QCOMPARE(db.exec(u"SELECT count(*) FROM BAYIYPKOTA"_s).value(0, 0).toInt(), deleted ? 0 : 1);
    }

    // The report sums the dealer's interface lines of the quota's quarter (every state) for the
    // parts on that quarter's quota list; parts without orders stay out; an empty result says so.
    void quotaReport()
    {
        db.execScript(u"INSERT INTO BAYIYPKOTA VALUES ('0000600301', 2026, 1, 'TB-500', 10), ('0000600301', 2026, 1, 'ABC-001', 3),"
                      " ('0000600301', 2026, 1, 'İÇ-100', 4), ('0000600301', 2026, 2, 'ABC-001', 1);"
                      "INSERT INTO BAYIYPSP (BAYI_KOD, SIP_KOD, STOK_KOD, MIKTAR, STATU, INS_DATE) VALUES"
                      " ('0000600301', 'Q1', 'TB-500', 4, 3, '2026-02-10'), ('0000600301', 'Q2', 'TB-500', 2, 9, '2026-03-31 23:00'),"
                      " ('0000600301', 'Q3', 'TB-500', 7, 3, '2026-04-01'), ('0000600301', 'Q4', 'O''N-7', 7, 3, '2026-01-05'),"
                      " ('0000600210', 'Q5', 'TB-500', 5, 3, '2026-01-05'), ('0000600301', 'Q6', 'ABC-001', 1, 0, '2026-01-01'),"
                      " ('0000600301', 'Q7', 'ABC-001', 9, 0, '2025-03-01');"_s);
        ScriptedUiScope ui;
        TFormKotaBr f;
        f.show();
        QVERIFY(f.QTable->locate(u"AY;STOK_KOD"_s, QVariantList{1, u"ABC-001"_s}));
        QStringList shown;
        ui->onDialog(u"FormGridGoster"_s, [&](QDialog *d) {
            GridView *g = d->findChild<GridView *>();
            for (int r = 0; r < f.QRapor->recordCount(); ++r) {
                QStringList cells;
                for (const char *c : {"STOK_KOD", "STOK_ADI_TR", "KOTA", "MIKTAR"})
                    cells << FormatDisplayValue(f.QRapor->rowValue(r, QLatin1String(c)), f.QRapor->field(QLatin1String(c)).displayFormat());
                shown << cells.join(u'|');
            }
            if (g) SaveScreenshot(d, u"parts_quota_report.png"_s);
            return int(QDialog::Accepted);
        });
        f.btnRapor->click();
        QCOMPARE(shown, (QStringList{u"ABC-001|IŞIK ÜNİTESİ|3|1"_s, u"TB-500|OTOBÜS FİLTRE|10|6"_s}));
        QCOMPARE(f.QRapor->field(u"MIKTAR"_s).displayLabel(), u"Sipariş Miktarı"_s);

        // The second quarter's list holds only a part that was not ordered then.
        QVERIFY(f.QTable->locate(u"AY"_s, 2));
        f.btnRapor->click();
        QCOMPARE(ui->lastText(), u"Kayıt bulunamadı!"_s);
    }
};

VELMORA_TEST_MAIN(TstPartsQuotasTargets)
#include "tst_parts_quotas_targets.moc"
