// Choice lists: the numbering rules of a new entry, a new entry typed and saved through the
// form while saved ones are refused, the picker's record, and eight connections adding to one
// kind at once.
#include "core/app/application.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "sales/preference_lists.h"
#include "sales/sales_services.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <set>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The text editor a grid opened in its current cell.
QLineEdit *cellEditor(GridView *g)
{
    for (QLineEdit *e : g->findChildren<QLineEdit *>())
        if (e->isVisibleTo(g) && e->parentWidget() == g->treeView()->viewport()) return e;
    return nullptr;
}

const QString kInsert = u"INSERT INTO TERCIHLR (T_TUR, T_NO, T_ACIKLAMA)"
                        " VALUES (:T, SP_NEW_TABLE_KEY('TERCIHLR', :T), :A) RETURNING T_NO"_s;

} // namespace

class TstPreferenceLists : public QObject {
    Q_OBJECT
    SalesMainConnection db;

private Q_SLOTS:
    void init()
    {
        CurrentUser = SalesUser();
        db.execScript(u"DELETE FROM TERCIHLR WHERE T_TUR IN (1, 5, 6, 11);"
                      "INSERT INTO TERCIHLR VALUES (6, 1, 'Lojistik'), (6, 2, 'Turizm'), (6, 999, 'Diğer');"_s);
    }

    void nextNumber_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("rows");   // T_NO values present before
        QTest::addColumn<int>("expected");
        QTest::newRow("first customer group") << 11 << u""_s << 10;
        QTest::newRow("next customer group") << 11 << u"10"_s << 11;
        QTest::newRow("customer group after 1") << 11 << u"1"_s << 2;
        QTest::newRow("first profession") << 5 << u""_s << 1;
        QTest::newRow("999 and above not counted") << 5 << u"3,999,1200"_s << 4;
        QTest::newRow("only 999") << 11 << u"999"_s << 10;
    }
    void nextNumber()
    {
        QFETCH(int, kind);
        QFETCH(QString, rows);
        QFETCH(int, expected);
        db.exec(u"DELETE FROM TERCIHLR WHERE T_TUR = :T"_s, {{u"T"_s, kind}});
        for (const QString &n : rows.split(u',', Qt::SkipEmptyParts))
            db.exec(u"INSERT INTO TERCIHLR VALUES (:T, :N, 'x' || :N)"_s, {{u"T"_s, kind}, {u"N"_s, n.toInt()}});
        QCOMPARE(db.exec(kInsert, {{u"T"_s, kind}, {u"A"_s, u"Yeni"_s}}).value(0, 0).toInt(), expected);
    }

    // A new customer group typed in the grid and saved gets 10; a saved entry cannot be changed
    // or deleted, neither by the buttons nor in the grid.
    void newEntryThroughTheForm()
    {
        ScriptedUiScope ui;
        QString caption;
        ui->onDialog(u"FormSecenekBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSecenekBr *>(d);
            caption = f->windowTitle();
            QTest::mouseClick(f->btnNew, Qt::LeftButton);
            QLineEdit *e = cellEditor(f->grid);
            if (!e) return int(QDialog::Rejected);
            TypeText(e, u"Kamu Kurumları"_s);
            QTest::mouseClick(f->btnSave, Qt::LeftButton);
            QTest::mouseClick(f->btnNew, Qt::LeftButton);
            if ((e = cellEditor(f->grid))) QTest::keyClicks(e, u"Filo Kiralama"_s);
            QTest::mouseClick(f->btnSave, Qt::LeftButton);
            SaveScreenshot(d, u"sales_choice_list.png"_s);
            // The saved first row refuses a change typed into the grid, and both buttons.
            f->QTercih->first();
            f->grid->treeView()->setFocus();
            QTest::keyClicks(f->grid->treeView(), u"X"_s);
            QTest::mouseClick(f->btnEdit, Qt::LeftButton);
            QTest::mouseClick(f->btnDelete, Qt::LeftButton);
            return f->closeForm(QDialog::Rejected) ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        const TSorgu r = ShowPreferenceList(11, 0);
        QVERIFY(ui->drained());
        QCOMPARE(caption, u"MÜŞTERİ GRUPLARI"_s);
        QCOMPARE(r.SorguInt, -1);
        const QString noChange = u"Kaydedilmiş Kart Değiştirilemez, Bayi Sisteminde Kullanılmış Olabilir !"_s;
        QCOMPARE(ui->texts(), QStringList({noChange, noChange,
                                           u"Kayıtlı Kart Silinemez!, Bu Kart Bayi Sisteminde Kullanılmış Olabilir!"_s}));
        const PgResult rows = db.exec(u"SELECT T_NO, T_ACIKLAMA FROM TERCIHLR WHERE T_TUR = 11 ORDER BY T_NO"_s);
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.value(0, 0).toInt(), 10);
        QCOMPARE(rows.value(0, 1).toString(), u"Kamu Kurumları"_s);
        QCOMPARE(rows.value(1, 0).toInt(), 11);
    }

    // A saved entry takes no typing: a key typed on it is refused with the warning and opens no
    // cell, so nothing typed is taken and dropped. The row of "Yeni Kayıt" takes its text,
    // left with Tab it is stored under the next number, and from then on it is fixed as well;
    // a text left waiting in the new row's open cell is not lost by the close box.
    void savedEntriesTakeNoTyping()
    {
        const QString noChange = u"Kaydedilmiş Kart Değiştirilemez, Bayi Sisteminde Kullanılmış Olabilir !"_s;
        ScriptedUiScope ui;
        QPointer<TFormSecenekBr> f = new TFormSecenekBr(6, 0);
        Robot r(f);
        r.clickCell(u"dbgSecenek"_s, 0, u"T_ACIKLAMA"_s);
        r.type(u"X"_s);
        QCOMPARE(ui->texts(), QStringList{noChange});
        QVERIFY(!r.cellEditorOpen(u"dbgSecenek"_s));
        QVERIFY(!f->QTercih->isEditing());
        QCOMPARE(r.cellText(u"dbgSecenek"_s, 0, u"T_ACIKLAMA"_s), u"Lojistik"_s);

        r.click(u"btnNew"_s);
        QVERIFY(r.cellEditorOpen(u"dbgSecenek"_s));
        r.type(u"Madencilik"_s);
        r.tab();
        QCOMPARE(ui->texts(), QStringList{noChange});
        QCOMPARE(Robot::stored(u"SELECT T_ACIKLAMA FROM TERCIHLR WHERE T_TUR = 6 AND T_NO = 3"_s).toString(), u"Madencilik"_s);
        QVERIFY(f->QTercih->locate(u"T_NO"_s, 3));
        const int row = f->QTercih->recNo();
        r.clickCell(u"dbgSecenek"_s, row, u"T_ACIKLAMA"_s);
        r.type(u"Y"_s);
        QCOMPARE(ui->texts(), (QStringList{noChange, noChange}));
        QCOMPARE(r.cellText(u"dbgSecenek"_s, row, u"T_ACIKLAMA"_s), u"Madencilik"_s);

        r.click(u"btnNew"_s);
        r.type(u"Enerji"_s);
        ui->answer(Answer::Cancel);
        r.closeBox();
        const bool stored = Robot::stored(u"SELECT count(*) FROM TERCIHLR WHERE T_TUR = 6 AND T_ACIKLAMA = 'Enerji'"_s).toInt() == 1;
        QVERIFY2(stored || (f && f->isVisible() && f->QTercih->isEditing()), qPrintable(ui->texts().join(u" | "_s)));
        delete f;
    }

    // A blank text is refused with the field named; closing then asks, and No drops the row.
    void emptyTextRefused()
    {
        ScriptedUiScope ui;
        ui->answer(Answer::No);
        ui->onDialog(u"FormSecenekBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSecenekBr *>(d);
            QTest::mouseClick(f->btnNew, Qt::LeftButton);
            if (QLineEdit *e = cellEditor(f->grid)) QTest::keyClicks(e, u"  "_s);
            QTest::mouseClick(f->btnSave, Qt::LeftButton);
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        });
        ShowPreferenceList(5, 0);
        QVERIFY(ui->drained());
        QVERIFY(ui->shownContaining(u"'Açıklama' alanı boş bırakılamaz."_s));
        QCOMPARE(db.exec(u"SELECT count(*) FROM TERCIHLR WHERE T_TUR = 5"_s).value(0, 0).toInt(), 0);
    }

    // The picker: the entry found by its first letters, typed in any case; Enter picks it.
    void pickByTyping()
    {
        ScriptedUiScope ui;
        ui->onDialog(u"FormSecenekBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormSecenekBr *>(d);
            QTest::keyClicks(f->edAra, u"tur"_s);
            QTest::keyClick(f->grid->treeView(), Qt::Key_Return);
            return d->result();
        });
        const TSorgu r = ShowPreferenceList(6, 1);
        QCOMPARE(r.sec1, 6);
        QCOMPARE(r.SorguInt, 2);
        QCOMPARE(r.Ad, u"Turizm"_s);
    }

    // Eight connections add 15 entries each to one kind at once: every number differs.
    void eightConnectionsOneKind()
    {
        std::vector<std::thread> threads;
        std::vector<QString> errors(8);
        std::vector<std::vector<int>> numbers(8);
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                try {
                    PgConnection c;
                    c.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
                    for (int i = 0; i < 15; ++i)
                        numbers[size_t(t)].push_back(
                            c.exec(kInsert, {{u"T"_s, 11}, {u"A"_s, u"Grup %1-%2"_s.arg(t).arg(i)}}).value(0, 0).toInt());
                } catch (const std::exception &e) {
                    errors[size_t(t)] = QString::fromUtf8(e.what());
                }
            });
        }
        for (auto &th : threads) th.join();
        for (const QString &e : errors) QVERIFY2(e.isEmpty(), qPrintable(e));
        std::set<int> all;
        for (const auto &v : numbers) all.insert(v.begin(), v.end());
        QCOMPARE(int(all.size()), 120);
        QCOMPARE(*all.begin(), 10);
        QCOMPARE(*all.rbegin(), 129);
    }
};

VELMORA_TEST_MAIN(TstPreferenceLists)
#include "tst_preference_lists.moc"
