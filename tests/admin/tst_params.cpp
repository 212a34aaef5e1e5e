// The parameter lists: per-kind keys and columns, the rights of the fleet-customer kinds, the
// running numbers handed out by the server (also to two users at once), the two delete
// questions, and the kind-7 import from xlsx and xls files made by independent writers.
#include "admin/admin_services.h"
#include "admin/params/params_br.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_cells.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <thread>

namespace {

// Writes rows (dealer, number, name) to a workbook with openpyxl (.xlsx) or xlwt (.xls).
bool writeWorkbook(const QString &path, const QList<QStringList> &rows, bool numericFirst = false)
{
    // The extension alone picks the writer: ".xlsx" goes to openpyxl, any other to xlwt. Both
    // scripts write a header first, so the first entry of rows lands on sheet row 2 and the second
    // on row 3, which is where the "Satır 3" of the import test comes from.
    QString py = path.endsWith(QLatin1String(".xlsx"))
                     ? QStringLiteral("import sys, json\nfrom openpyxl import Workbook\nwb = Workbook(); ws = wb.active\n"
                                      "ws.append(['Bayi', 'Vergi No', 'Müşteri'])\n"
                                      "for r in json.loads(sys.argv[2]): ws.append([int(c) if c.isdigit() and i == 0 and %1 else c for i, c in enumerate(r)])\n"
                                      "wb.save(sys.argv[1])\n")
                     : QStringLiteral("import sys, json, xlwt\nwb = xlwt.Workbook(); ws = wb.add_sheet('S')\n"
                                      "for j, h in enumerate(['Bayi', 'Vergi No', 'Müşteri']): ws.write(0, j, h)\n"
                                      "for i, r in enumerate(json.loads(sys.argv[2])):\n"
                                      "    for j, c in enumerate(r): ws.write(i + 1, j, int(c) if c.isdigit() and j == 0 and %1 else c)\n"
                                      "wb.save(sys.argv[1])\n");
    // Fills the %1 inside the script with a Python literal. With True, a first cell made of digits
    // is written as a number, so "123" reaches the importer as 123. An empty cell or "ZZ" fails
    // isdigit() and stays text, as do the cells of the other columns.
    py = py.arg(numericFirst ? QStringLiteral("True") : QStringLiteral("False"));
    QStringList json;
    for (const QStringList &r : rows) {
        QStringList cells;
        // Cells go into the JSON unescaped, so test data must not contain double quotes,
        // backslashes or line breaks.
        for (const QString &c : r) cells << QLatin1Char('"') + c + QLatin1Char('"');
        json << QLatin1Char('[') + cells.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    QProcess p;
    // With -c, Python puts "-c" in sys.argv[0], so the path is argv[1] and the JSON argv[2], as
    // the scripts expect. No shell is involved, so spaces and quotes in the arguments need no
    // escaping.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), py, path, QLatin1Char('[') + json.join(QLatin1Char(',')) + QLatin1Char(']')});
    p.waitForFinished(30000);
    // An uncaught Python exception, such as a missing openpyxl or xlwt module, ends with a
    // non-zero code and so fails the caller's QVERIFY.
    return p.exitCode() == 0;
}

} // namespace

// Each test builds the parameter form for one kind, works it through its buttons and dataset, and
// then reads PARAMLIST with SQL to see what was really stored. The form and the checks use the
// same connection.
class TstParams : public QObject {
    Q_OBJECT
    PgConnection db;
    // Holds the workbooks of the import test; the directory is removed when the test object goes.
    QTemporaryDir tmp;

    // Puts the stored fleet customers into one comparable string: "dealer|number|name|active" per
    // row, joined with ";". A NULL name reads as empty, as in "ZZ|1234567890||1". Sorting by
    // dealer and then number makes the result independent of insertion order.
    QString fleet()
    {
        QStringList out;
        const PgResult r = db.exec(QStringLiteral("SELECT BAYI, TEXT1, COALESCE(TEXT2, ''), NUM1 FROM PARAMLIST WHERE KEY3 = '_SERVIS_FILO' ORDER BY BAYI, TEXT1"));
        for (int i = 0; i < r.rowCount(); ++i)
            out << QStringLiteral("%1|%2|%3|%4").arg(r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString())
                       .arg(r.value(i, 3).toInt());
        return out.join(QLatin1Char(';'));
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    // Qt Test calls this before every test function and every data row. The user gets full rights
    // for kinds 5 and 7, and the listed keys are emptied so that running numbers start from a
    // known state. Rows stored under other KEY3 values survive and need their own clean-up.
    void init()
    {
        CurrentUser = t_user();
        CurrentUser.u_type = QStringLiteral("A");
        CurrentUser.org_tip = 3;
        CurrentUser.arac_sat = QStringLiteral("Y");
        CurrentUser.diger18 = QStringLiteral("Y");
        db.exec(QStringLiteral("DELETE FROM PARAMLIST WHERE KEY3 IN ('_BIRIM_DONUSUM', '_SERVIS_FILO', '_GOREV', '_FILO_MUSTERI', '_SSH_HEDEF')"));
        db.exec(QStringLiteral("DELETE FROM EGITIMGOR"));
    }

    // Kind 5 opens for organisation types 1 and 3, kind 7 for 2 and 3. The letter then decides
    // between refused, reading and writing. readOnly has no effect where opens is false, because
    // it is read inside the dialog handler.
    void rights_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("org");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("5: bus only refused") << 5 << 2 << "Y" << false << true;
        QTest::newRow("5: H refused") << 5 << 3 << "H" << false << true;
        QTest::newRow("5: O reads") << 5 << 3 << "O" << true << true;
        QTest::newRow("5: Y writes") << 5 << 1 << "Y" << true << false;
        QTest::newRow("7: automotive only refused") << 7 << 1 << "Y" << false << true;
        QTest::newRow("7: O reads") << 7 << 2 << "O" << true << true;
        QTest::newRow("7: E writes") << 7 << 3 << "E" << true << false;
        QTest::newRow("7: Y writes") << 7 << 2 << "Y" << true << false;
    }
    // The letter under test goes into arac_sat for kind 5 and into diger18 for kind 7; the other
    // field keeps the "Y" from init(), so a form looking at the wrong field would fail the refused
    // and read-only rows.
    void rights()
    {
        QFETCH(int, kind);
        QFETCH(int, org);
        QFETCH(QString, letter);
        QFETCH(bool, opens);
        QFETCH(bool, readOnly);
        CurrentUser.org_tip = qint16(org);
        (kind == 5 ? CurrentUser.arac_sat : CurrentUser.diger18) = letter;
        ScriptedUiScope s;
        if (opens) {
            // The handler is registered before ShowParameterList(), which runs the dialog and
            // returns when it is finished. No handler is set for a refused kind, as no dialog is
            // expected there.
            s->onDialog(QStringLiteral("FormParamsBr"), [&](QDialog *d) {
                auto *f = static_cast<TFormParamsBr *>(d);
                // QVERIFY cannot be used here: it returns without a value, while this lambda must
                // return an int.
                if (f->btnYeni->isEnabled() == readOnly) QTest::qFail("rights on New", __FILE__, __LINE__);
                return int(QDialog::Rejected);
            });
        }
        // -1 comes back both for a refused kind and for a dialog closed with Rejected, so the next
        // check on the message is what tells the two apart.
        QCOMPARE(ShowParameterList(kind, 0), -1);
        QCOMPARE(s->shown(QStringLiteral("Yetkiniz Yok!")), !opens);
        QVERIFY(s->drained());
    }

    void runningNumberIsLargestPlusOne()
    {
        // The seeds are unordered and have a gap, so that the rules give different numbers:
        // largest plus one is 6, row count plus one would be 4, and last inserted plus one would
        // be 3.
        for (int k : {1, 5, 2})
            db.exec(QStringLiteral("INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1) VALUES ('ZZ', :K, -1, '_BIRIM_DONUSUM', 'A')"),
                    {{QStringLiteral("K"), k}});
        ScriptedUiScope s;
        TFormParamsBr f(4, 0);
        QCOMPARE(f.cxGrid1->visibleFields(), (QStringList{QStringLiteral("KEY1"), QStringLiteral("TEXT1"), QStringLiteral("TEXT2"), QStringLiteral("NUM1")}));
        QCOMPARE(f.TablePrm->field(QStringLiteral("KEY1")).displayLabel(), QStringLiteral("Sıra No"));
        f.btnYeni->click();
        f.TablePrm->setValue(QStringLiteral("TEXT1"), QStringLiteral("ADET"));
        f.TablePrm->setValue(QStringLiteral("TEXT2"), QStringLiteral("KOLİ"));
        f.TablePrm->setValue(QStringLiteral("NUM1"), 12.5);
        f.TablePrm->post();
        // The test never sets KEY1, so the 6 shows that the assigned number is back in the dataset
        // after post().
        QCOMPARE(f.TablePrm->value(QStringLiteral("KEY1")).toInt(), 6);
        // BAYI, KEY2 and INS_DATE were not entered either; they must be filled in on the way to
        // the table.
        const PgResult r = db.exec(QStringLiteral("SELECT BAYI, KEY2, INS_DATE FROM PARAMLIST WHERE KEY3 = '_BIRIM_DONUSUM' AND KEY1 = 6"));
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("ZZ"));
        QCOMPARE(r.value(0, 1).toInt(), -1);
        QVERIFY(r.value(0, 2).toDateTime().isValid());
        // Keys are read-only again once stored; the values stay editable.
        QVERIFY(f.TablePrm->field(QStringLiteral("KEY3")).isReadOnly());
        QVERIFY(!f.TablePrm->field(QStringLiteral("TEXT1")).isReadOnly());
        // Edit, then delete only after both questions are answered Yes.
        f.btnDuzenle->click();
        f.TablePrm->setValue(QStringLiteral("TEXT2"), QStringLiteral("PAKET"));
        f.TablePrm->post();
        QCOMPARE(db.exec(QStringLiteral("SELECT TEXT2 FROM PARAMLIST WHERE KEY3 = '_BIRIM_DONUSUM' AND KEY1 = 6")).value(0, 0).toString(), QStringLiteral("PAKET"));
        // Two attempts that must delete nothing: the first stops at the second question, the other
        // at the first. The row count of 4 below is the three seeds plus number 6. Only the third
        // attempt, with Yes twice, brings it down to 3.
        s->answer(Answer::Yes).answer(Answer::No);
        f.btnSil->click();
        s->answer(Answer::Cancel);
        f.btnSil->click();
        QCOMPARE(db.exec(QStringLiteral("SELECT COUNT(*) FROM PARAMLIST WHERE KEY3 = '_BIRIM_DONUSUM'")).value(0, 0).toInt(), 4);
        s->answer(Answer::Yes).answer(Answer::Yes);
        f.btnSil->click();
        QCOMPARE(db.exec(QStringLiteral("SELECT COUNT(*) FROM PARAMLIST WHERE KEY3 = '_BIRIM_DONUSUM'")).value(0, 0).toInt(), 3);
        // The three attempts asked two, one and two questions, which makes five. After a Cancel
        // the second question must not appear.
        QCOMPARE(s->questions, (QStringList{QStringLiteral("Silmek istiyor musunuz?"), QStringLiteral("Kayıt Silinsin mi?"),
                                            QStringLiteral("Silmek istiyor musunuz?"), QStringLiteral("Silmek istiyor musunuz?"),
                                            QStringLiteral("Kayıt Silinsin mi?")}));
    }

    // A conversion row typed as a user types it: the keys typed into "Katsayı" open its cell
    // editor like those of the text cells, and the factor is stored as typed.
    void factorTypedIntoItsCell()
    {
        ScriptedUiScope s;
        TFormParamsBr f(4, 0);
        Robot r(&f);
        r.click(QStringLiteral("btnYeni"));
        // Taken after the click on New, so that the typing goes to the new row.
        const int row = f.TablePrm->recNo();
        r.typeInCell(QStringLiteral("cxGrid1"), row, QStringLiteral("TEXT1"), QStringLiteral("KG"));
        r.typeInCell(QStringLiteral("cxGrid1"), row, QStringLiteral("TEXT2"), QStringLiteral("GR"));
        // Typed with a decimal comma; the database must hold 1000.5, which the query below prints
        // with a point.
        r.typeInCell(QStringLiteral("cxGrid1"), row, QStringLiteral("NUM1"), QStringLiteral("1000,5"));
        QVERIFY(r.cellEditorOpen(QStringLiteral("cxGrid1")));
        // Return closes the cell editor and the exit button leaves the form. The test calls no
        // post(), so the row has to be stored by these steps.
        r.key(Qt::Key_Return);
        r.click(QStringLiteral("btnCikis"));
        QCOMPARE(db.exec(QStringLiteral("SELECT TEXT1 || '>' || TEXT2 || '=' || NUM1 FROM PARAMLIST WHERE KEY3 = '_BIRIM_DONUSUM'"))
                     .value(0, 0)
                     .toString(),
                 QStringLiteral("KG>GR=1000.5"));
    }

    // The first insert stays uncommitted while a thread runs the second on its own connection.
    // Both pass NULL for KEY1 and read the assigned number through RETURNING. init() emptied
    // '_GOREV', so the numbers must be 1 and 2; without the wait the second would not see the
    // first row and could take 1 as well.
    void twoConnectionsAddingAtOnceDiffer()
    {
        PgConnection other;
        other.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        db.begin();
        const int first = db.exec(QStringLiteral("INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3) VALUES ('ZZ', NULL, -1, '_GOREV') RETURNING KEY1")).value(0, 0).toInt();
        int second = 0;
        std::thread t([&] {
            second = other.exec(QStringLiteral("INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3) VALUES ('ZZ', NULL, -1, '_GOREV') RETURNING KEY1")).value(0, 0).toInt();
        });
        QTest::qWait(300);   // the second insert waits for the first transaction
        // The commit has to come before join(): the second insert waits for this transaction, so
        // joining first would hang for good.
        db.commit();
        // Joined before the comparisons, because second is written by the thread, and because a
        // QCOMPARE that returns early would destroy a running std::thread and end the program.
        t.join();
        QCOMPARE(first, 1);
        QCOMPARE(second, 2);
    }

    void fixedKeysAndPicker()
    {
        ScriptedUiScope s;
        // Kind 7 keeps its fixed keys and makes a new customer active.
        {
            TFormParamsBr f(7, 0);
            // The form is never shown, so isVisible() would be false here; isVisibleTo() asks
            // whether the button would appear together with the form.
            QVERIFY(f.btnExcelden->isVisibleTo(&f));
            f.btnYeni->click();
            f.TablePrm->setValue(QStringLiteral("TEXT1"), QStringLiteral("1234567890"));
            f.TablePrm->post();
            // The test enters nothing but the number; dealer "ZZ", the active flag 1 and KEY2 = 2
            // come from the form or the database.
            QCOMPARE(fleet(), QStringLiteral("ZZ|1234567890||1"));
            QCOMPARE(db.exec(QStringLiteral("SELECT KEY2 FROM PARAMLIST WHERE KEY3 = '_SERVIS_FILO'")).value(0, 0).toInt(), 2);
        }
        // Kinds 3 and 6 start with the part picker; without it "&Yeni" stays disabled.
        auto saved = Neighbours().pickStockItem;
        // Set before the form is built, and each case gets a new form, because the test looks at
        // the state of the button right after construction.
        Neighbours().pickStockItem = nullptr;
        {
            TFormParamsBr f(3, 0);
            QVERIFY(!f.btnYeni->isEnabled());
        }
        QString answer = QStringLiteral("NX-100");
        // The lambda reads answer by reference at each call, so clearing the string later turns
        // the same picker into one that returns an empty code. It fills the code for mode 1 alone,
        // so a call with another mode would look like nothing picked.
        Neighbours().pickStockItem = [&](int mode) {
            TypeStok t;
            if (mode == 1) t.StokKod = answer;
            return t;
        };
        // These rows carry the part code in KEY3, so the deletes in init(), which go by KEY3, do
        // not reach them.
        db.exec(QStringLiteral("DELETE FROM PARAMLIST WHERE KEY2 = 1000001"));
        {
            TFormParamsBr f(3, 0);
            f.btnYeni->click();   // kind 3 stores the part at once
            QCOMPARE(db.exec(QStringLiteral("SELECT BAYI || '/' || KEY1 || '/' || KEY3 FROM PARAMLIST WHERE KEY2 = 1000001")).value(0, 0).toString(),
                     QStringLiteral("ZZ/-1/NX-100"));
            answer.clear();
            f.btnYeni->click();   // nothing picked: nothing added
            QVERIFY(!f.TablePrm->isEditing());
        }
        Neighbours().pickStockItem = saved;
    }

    void dutiesWithTrainings()
    {
        db.exec(QStringLiteral("INSERT INTO EGITIM (EGIT_ID, EGIT_AD) VALUES (9001, 'Servis Danışmanlığı'), (9002, 'Yüksek Voltaj Güvenliği') ON CONFLICT DO NOTHING"));
        ScriptedUiScope s;
        TFormParamsBr f(8, 0);
        f.btnYeni->click();
        f.TablePrm->setValue(QStringLiteral("TEXT1"), QStringLiteral("Servis Müdürü"));
        f.TablePrm->setValue(QStringLiteral("NUM1"), 1);
        f.TablePrm->post();
        // Chooses by the stored training key, not by caption or position, since the table may hold
        // other trainings.
        f.cbEgitim->setCurrentIndex(f.cbEgitim->findData(9002));
        f.btnEgitimEkle->click();
        // init() emptied EGITIMGOR, so the one row read here is the one the button added: duty 1,
        // training 9002.
        QCOMPARE(db.exec(QStringLiteral("SELECT GOREV_ID || '/' || EGIT_ID FROM EGITIMGOR")).value(0, 0).toString(), QStringLiteral("1/9002"));
        QCOMPARE(f.TableEgitimGor->recordCount(), 1);
        QCOMPARE(f.TableEgitimGor->value(QStringLiteral("EGIT_AD")).toString(), QStringLiteral("Yüksek Voltaj Güvenliği"));
        f.resize(820, 620);
        // The training flag is a check box over 1 and 0.
        const GridCellSpec *flag = GridCells::of(f.cxGrid1).spec(QStringLiteral("NUM1"));
        // flag is tested first, so a column without a cell specification fails the check instead
        // of crashing it.
        QVERIFY(flag && flag->kind == GridCellSpec::CheckBox && flag->checkedValue == 1);
        QVERIFY(f.cxGrid1->treeView()->itemDelegateForColumn(f.cxGrid1->columnIndex(QStringLiteral("NUM1"))));
        SaveScreenshot(&f, QStringLiteral("params_kind8.png"));
    }

    void importFromExcel_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("xlsx (openpyxl)") << "xlsx";
        QTest::newRow("xls (xlwt)") << "xls";
    }
    void importFromExcel()
    {
        QFETCH(QString, ext);
        // The import pads 123 to ten digits, and the padded code must exist as a dealer. init()
        // does not clear this table, so the second data row finds the dealer already there; hence
        // ON CONFLICT.
        db.exec(QStringLiteral("INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2) VALUES ('0000000123', 'DENEME', 'DENEME') ON CONFLICT DO NOTHING"));
        // A known customer with the flag at 0. The bad file does not name it and must leave it
        // alone; the good file must rename it and set the flag to 1.
        db.exec(QStringLiteral("INSERT INTO PARAMLIST (BAYI, KEY1, KEY2, KEY3, TEXT1, TEXT2, NUM1) VALUES ('ZZ', 1, 2, '_SERVIS_FILO', '11111111111', 'ESKİ AD', 0)"));
        ScriptedUiScope s;
        TFormParamsBr f(7, 0);
        // Refused rows are listed by their rows and skipped; the good ones before and after
        // them are stored, also after a row the database refuses (a name over 50 characters).
        const QString bad = tmp.filePath(QStringLiteral("bad.") + ext);
        const QString longName(60, QLatin1Char('U'));
        // The five entries lie on sheet rows 2 to 6. Row 2 is good, row 3 names an unknown dealer,
        // row 4 has a number of five digits, row 5 has a name of 60 characters and row 6 is good
        // again.
        QVERIFY(writeWorkbook(bad, {{QStringLiteral("123"), QStringLiteral("2222222222"), QStringLiteral("ŞAHİN TUR")},
                                    {QStringLiteral("999"), QStringLiteral("3333333333"), QStringLiteral("YOK BAYİ")},
                                    {QString(), QStringLiteral("12345"), QStringLiteral("KISA NO")},
                                    {QString(), QStringLiteral("5555555555"), longName},
                                    {QString(), QStringLiteral("6666666666"), QStringLiteral("SONRAKİ")}}, true));
        const QStringList errors = f.importFleetCustomers(bad);
        QCOMPARE(errors.size(), 3);
        QCOMPARE(errors.mid(0, 2), (QStringList{QStringLiteral("Satır 3: 0000000999 bayi kodu bulunamadı"),
                                                QStringLiteral("Satır 4: 12345 vergi/kimlik no istenilen uzunlukta değil")}));
        // The text after the last space comes from the database and is not compared, as its
        // wording is not the form's own.
        QVERIFY2(errors[2].startsWith(QStringLiteral("Satır 5: ZZ 5555555555 ") + longName + QLatin1Char(' ')), qPrintable(errors[2]));
        QVERIFY(s->shown(QStringLiteral("Aktarım tamamlandı")));
        // Rows 2 and 6 were stored and the old customer is unchanged. Numbers sort as text, so
        // 11111111111 stands before 6666666666 although it is larger.
        QCOMPARE(fleet(), QStringLiteral("0000000123|2222222222|ŞAHİN TUR|1;ZZ|11111111111|ESKİ AD|0;ZZ|6666666666|SONRAKİ|1"));
        // isHidden() works on a form that was never shown: it reports whether the memo itself is
        // set to hidden.
        QVERIFY(!f.mmHatalar->isHidden());
        db.exec(QStringLiteral("DELETE FROM PARAMLIST WHERE KEY3 = '_SERVIS_FILO' AND TEXT1 = '6666666666'"));
        // Drops the messages of the first import, or its "Aktarım tamamlandı" would satisfy the
        // check after the second.
        s->clear();
        // A good file: 123 is padded, an empty dealer is "ZZ", a known number is updated and reactivated.
        const QString good = tmp.filePath(QStringLiteral("good.") + ext);
        // 2222222222 is already stored by the bad file, so this also covers importing the same
        // customer twice: three records are expected below, not four. The last entry has no name
        // and is still accepted.
        QVERIFY(writeWorkbook(good, {{QStringLiteral("123"), QStringLiteral("2222222222"), QStringLiteral("ŞAHİN TUR")},
                                     {QString(), QStringLiteral("11111111111"), QStringLiteral("YENİ AD")},
                                     {QStringLiteral("ZZ"), QStringLiteral("4444444444"), QString()}}, true));
        QVERIFY(f.importFleetCustomers(good).isEmpty());
        QVERIFY(s->shown(QStringLiteral("Aktarım tamamlandı")));
        QCOMPARE(fleet(), QStringLiteral("0000000123|2222222222|ŞAHİN TUR|1;ZZ|11111111111|YENİ AD|1;ZZ|4444444444||1"));
        // The test does not reload the form, so the import itself must have refreshed the list.
        QCOMPARE(f.TablePrm->recordCount(), 3);
        db.exec(QStringLiteral("DELETE FROM PARAMLIST WHERE KEY3 = '_SERVIS_FILO'"));
    }
};

VELMORA_TEST_MAIN(TstParams)
#include "tst_params.moc"
