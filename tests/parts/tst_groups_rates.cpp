// Product groups and exchange rates: the group record form's empty and duplicate keys, the
// list standing on a new group, the delete of used and unused groups, the type-ahead search
// both lists share, duplicate rates, and the rate picker's nearest rate.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/ui/data_editors.h"
#include "parts/currencies.h"
#include "parts/parts_services.h"
#include "parts/product_groups.h"
#include "parts/type_ahead.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeView>

using namespace Qt::StringLiterals;

// Drives the product group and exchange rate forms against a real database, with scripted answers
// to their dialogs, and checks the screen, the datasets and the tables after each action. One
// connection serves the whole run as the main connection, while the tables and the current user
// are set up anew before every test and data row. The row counts and list positions expected below
// therefore rest on the three groups and three currencies seeded there. A dialog's script has to
// be registered before the call or click that opens the dialog. Tests that depend on the date hold
// the clock still.
class TstGroupsRates : public QObject {
    Q_OBJECT
    PgConnection db;

    // Reads the first column of the first row, so the SQL must return a row, as a count(*) does.
    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        SetMainConnection(&db);
    }
    // Takes the pointer back before the member it points to is destroyed with the test object.
    void cleanupTestCase() { SetMainConnection(nullptr); }
    // Qt Test runs this before every data row too, so inserted or deleted records and a changed
    // user right never reach the next case.
    void init()
    {
        CurrentUser = PartsUser();
        LoadPartsFixture(db);
        // Three groups are the base of the later counts: 3 after a refusal, 4 after an insert, 2
        // after a delete. Part 1 carries FREN so that one group is in use, while MOTOR stays free
        // for the delete.
        db.execScript(u"DELETE FROM GRUP; INSERT INTO GRUP VALUES ('AKS', 'Aksesuar'), ('FREN', 'Fren'), ('MOTOR', 'Motor');"
                      "UPDATE STOK SET GRUP_NO = 'FREN' WHERE STOK_NO = 1;"
                      "DELETE FROM DOVIZ; INSERT INTO DOVIZ VALUES ('EUR', 'Euro'), ('TL', 'Türk Lirası'), ('USD', 'ABD Doları');"_s);
    }

    void groupRecordForm_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // The code EditProductGroup returns: empty when the form was left without saving.
        QTest::addColumn<QString>("result");
        QTest::newRow("empty key") << QString() << u"Grup Kodu Bilgisini Vermeden Kayıt Saklanamaz."_s << QString();
        QTest::newRow("blank key") << u"   "_s << u"Grup Kodu Bilgisini Vermeden Kayıt Saklanamaz."_s << QString();
        QTest::newRow("existing key") << u"FREN"_s << u"Aynı Kodlu Kayıt Var."_s << QString();
        QTest::newRow("new key") << u"ŞASİ"_s << QString() << u"ŞASİ"_s;
    }
    void groupRecordForm()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, result);
        ScriptedUiScope ui;
        // Only the duplicate key queues an answer. After Cancel the form must still be open on the
        // same input.
        if (message == u"Aynı Kodlu Kayıt Var."_s) ui->answer(Answer::Cancel);
        bool stayedOpen = false;
        ui->onDialog(u"GrupForm"_s, [&](QDialog *d) {
            auto *f = static_cast<TGrupForm *>(d);
            f->edGrupKodu->setText(code);
            // In Qt, setText does not emit textEdited, which stands for typing by the user; it is
            // emitted by hand so that whatever listens for typing runs as well.
            Q_EMIT f->edGrupKodu->textEdited(code);
            f->edGrupAdi->setText(u"Yeni Grup"_s);
            Q_EMIT f->edGrupAdi->textEdited(u"Yeni Grup"_s);
            QTest::mouseClick(f->btnSakla, Qt::LeftButton);
            stayedOpen = d->isVisible();
            if (stayedOpen) {
                // One flag carries three conditions: the form is still visible, the record is
                // still being inserted, and the typed code is unchanged. Losing any of them fails
                // the comparison after the dialog.
                if (f->QGrupKayit->state() != Dataset::Insert || f->edGrupKodu->text() != code) stayedOpen = false;
                QTest::mouseClick(f->btnVazgec, Qt::LeftButton);
            }
            return d->result();
        });
        QCOMPARE(EditProductGroup(QString(), true), result);
        // Compares the whole list of messages, so an extra message fails as well as a missing one.
        QCOMPARE(ui->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(stayedOpen, !message.isEmpty());
        QCOMPARE(count(u"SELECT count(*) FROM GRUP"_s), result.isEmpty() ? 3 : 4);
    }

    // After "Yeni Kayıt" the list stands on the new code; "&Değiştir" renames and follows.
    void listFollowsTheSavedCode()
    {
        ScriptedUiScope ui;
        TFormGrupBr f;
        f.show();
        ui->onDialog(u"GrupForm"_s, [](QDialog *d) {
            auto *g = static_cast<TGrupForm *>(d);
            g->QGrupKayit->setValue(u"GRUP_KODU"_s, u"ELEK"_s);
            g->QGrupKayit->setValue(u"GRUP_ADI"_s, u"Elektrik"_s);
            QTest::mouseClick(g->btnSakla, Qt::LeftButton);
            return d->result();
        });
        QTest::mouseClick(f.btnYeni, Qt::LeftButton);
        QCOMPARE(f.QGrup->value(u"GRUP_KODU"_s).toString(), u"ELEK"_s);
        QCOMPARE(f.QGrup->recordCount(), 4);
        SaveScreenshot(&f, u"parts_groups.png"_s);
    }

    // "Kayıt Sil" deletes an unused group; a group a part carries stays.
    void deleteGroup_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("unused") << u"MOTOR"_s << true;
        QTest::newRow("used by a part") << u"FREN"_s << false;
    }
    void deleteGroup()
    {
        QFETCH(QString, code);
        QFETCH(bool, deleted);
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        TFormGrupBr f;
        f.show();
        // The delete button works on the current row; stopping here when the code is not found
        // keeps the click from hitting another group.
        QVERIFY(f.QGrup->locate(u"GRUP_KODU"_s, code));
        QTest::mouseClick(f.btnSil, Qt::LeftButton);
        QCOMPARE(ui->shown(u"Bu Kayıt Kullanılmış. Silinemez!"_s), !deleted);
        QCOMPARE(count(u"SELECT count(*) FROM GRUP"_s), deleted ? 2 : 3);
    }

    // Typing moves to the first code at or after the text; a character that leads to no
    // code beginning with the text is dropped again.
    void typeAhead_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("current");
        QTest::newRow("U, S: USD") << QStringList{u"U"_s, u"S"_s} << u"US"_s << u"USD"_s;
        QTest::newRow("U, S, X: X dropped") << QStringList{u"U"_s, u"S"_s, u"X"_s} << u"US"_s << u"USD"_s;
        QTest::newRow("small letters") << QStringList{u"e"_s, u"u"_s} << u"eu"_s << u"EUR"_s;
        QTest::newRow("backspace") << QStringList{u"U"_s, u"S"_s, u"<bs>"_s, u"<bs>"_s, u"T"_s} << u"T"_s << u"TL"_s;
        // Escape empties the text but leaves the list where the search had taken it, here on TL.
        QTest::newRow("escape clears") << QStringList{u"T"_s, u"<esc>"_s} << QString() << u"TL"_s;
        QTest::newRow("arrow clears") << QStringList{u"U"_s, u"<left>"_s} << QString() << u"USD"_s;
        // No code begins with Z, so the text ends empty, and the list is expected on EUR, the
        // first code in order.
        QTest::newRow("nothing at or after: the last, the letter dropped") << QStringList{u"Z"_s} << QString() << u"EUR"_s;
    }
    void typeAhead()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, text);
        QFETCH(QString, current);
        Dataset list;
        // The search goes to the first code at or after the text, which needs the rows in code
        // order: EUR, TL, USD.
        list.setSql(u"SELECT DOVIZ_KODU FROM DOVIZ ORDER BY DOVIZ_KODU"_s);
        list.open();
        TypeAheadSearch s(&list, u"DOVIZ_KODU"_s);
        for (const QString &k : keys) {
            if (k == u"<bs>"_s) s.key(Qt::Key_Backspace, QString());
            else if (k == u"<esc>"_s) s.key(Qt::Key_Escape, QString());
            else if (k == u"<left>"_s) s.key(Qt::Key_Left, QString());
            else s.key(Qt::Key_A, k);
        }
        QCOMPARE(s.text(), text);
        QCOMPARE(list.value(u"DOVIZ_KODU"_s).toString(), current);
    }

    // The same routine on the grids of both forms, with the "Aranan" label.
    void typeAheadOnTheGrids()
    {
        TFormGrupBr g;
        g.show();
        QTest::keyClicks(g.dbgGrup->treeView(), u"mo"_s);
        QCOMPARE(g.QGrup->value(u"GRUP_KODU"_s).toString(), u"MOTOR"_s);
        QCOMPARE(g.lblAranan->text(), u"Aranan: mo"_s);
        // Another column clears the text; so does a click on the panel around the grid.
        QTreeView *t = g.dbgGrup->treeView();
        // Stays on the same row and changes only the column, so the cleared text is not due to a
        // new record.
        t->setCurrentIndex(t->currentIndex().siblingAtColumn(1));
        QVERIFY(!g.lblAranan->isVisible());
        QTest::keyClicks(t, u"f"_s);
        QCOMPARE(g.lblAranan->text(), u"Aranan: f"_s);
        QTest::mouseClick(&g, Qt::LeftButton, {}, QPoint(2, g.height() - 2));
        QVERIFY(!g.lblAranan->isVisible());
        QTest::keyClicks(t, u"m"_s);
        QCOMPARE(g.lblAranan->text(), u"Aranan: m"_s);   // started again from nothing
        TFormDoviz d;
        d.show();
        QTest::keyClicks(d.gridDoviz->treeView(), u"usx"_s);
        QCOMPARE(d.QDoviz->value(u"DOVIZ_KODU"_s).toString(), u"USD"_s);
        QCOMPARE(d.lblAranan->text(), u"Aranan : us"_s);
    }

    void nearestRate_data()
    {
        QTest::addColumn<QList<int>>("hours");   // rate times, hours from now, ascending
        QTest::addColumn<int>("row");
        // Both rates are 24 hours away, and the later one is expected.
        QTest::newRow("yesterday and tomorrow: tomorrow") << QList<int>{-24, 24} << 1;
        QTest::newRow("only past rates: the latest") << QList<int>{-48, -24} << 1;
        QTest::newRow("a rate at this moment") << QList<int>{-24, 0, 24} << 1;
        QTest::newRow("only future rates: the first") << QList<int>{1, 2} << 0;
        // With no rates there is no row to stand on, so the result is -1, not 0.
        QTest::newRow("no rates") << QList<int>{} << -1;
    }
    void nearestRate()
    {
        QFETCH(QList<int>, hours);
        QFETCH(int, row);
        const QDateTime now(QDate(2026, 12, 15), QTime(9, 0));
        QVector<QDateTime> times;
        for (int h : hours) times << now.addSecs(h * 3600);
        QCOMPARE(TFormDoviz::nearestRateRow(times, now), row);
    }

    // The picker positioned on USD returns the selling rate of tomorrow's rate.
    void ratePicker()
    {
        ManualClockScope clock;
        // The clock stands at 15 December 09:00, so the USD rates lie 23 hours back and 25 hours
        // ahead. The expected 35.2 shows that the coming rate wins although the past one is
        // closer. The EUR rate at the same moment would give 37.3 if currencies were mixed.
        db.exec(u"INSERT INTO KURDEGER VALUES ('USD', '2026-12-14 10:00', 34, 34.1), ('USD', '2026-12-16 10:00', 35, 35.2),"
                " ('EUR', '2026-12-16 10:00', 37, 37.3)"_s);
        ScriptedUiScope ui;
        ui->onDialog(u"FormDoviz"_s, [](QDialog *d) {
            auto *f = static_cast<TFormDoviz *>(d);
            SaveScreenshot(d, u"parts_rates.png"_s);
            QTest::mouseClick(f->btnSec, Qt::LeftButton);
            return d->result();
        });
        const std::optional<double> r = PickExchangeRate(nullptr, u"USD"_s);
        QVERIFY(r.has_value());
        QCOMPARE(*r, 35.2);
        // Leaving with the close button must give no value at all, which a caller can tell from a
        // rate of 0.
        ui->onDialog(u"FormDoviz"_s, [](QDialog *d) {
            QTest::mouseClick(static_cast<TFormDoviz *>(d)->btnKapat, Qt::LeftButton);
            return d->result();
        });
        QVERIFY(!PickExchangeRate(nullptr, u"USD"_s).has_value());
    }

    // Two rates of one currency at the same default moment: the second is refused and dropped.
    void duplicateRate()
    {
        ManualClockScope clock;
        ScriptedUiScope ui;
        TFormDoviz f;
        f.show();
        QVERIFY(f.QDoviz->locate(u"DOVIZ_KODU"_s, u"EUR"_s));
        for (double rate : {37.1, 37.9}) {
            // Only the rate is filled in, so the date comes from the default. The clock does not
            // move between the two rounds, so 37.9 gets the same moment as 37.1 and collides with
            // it.
            QTest::keyClick(f.gridKur->treeView(), Qt::Key_Insert);
            f.QKur->setValue(u"TLDEGERI_SATIS"_s, rate);
            f.QKur->post();
        }
        QCOMPARE(ui->texts(), QStringList{u"Aynı Tarihli Döviz Değeri Vardı. Bu Yüzden Kaydedilmedi."_s});
        QCOMPARE(count(u"SELECT count(*) FROM KURDEGER WHERE DOVIZ_KODU = 'EUR'"_s), 1);
        // The refused record must be gone from the grid's dataset too, not just missing from the
        // table.
        QCOMPARE(f.QKur->recordCount(), 1);
        QCOMPARE(db.exec(u"SELECT TARIH FROM KURDEGER"_s).value(0, 0).toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    }

    // Without the rates right "Y" the rates are only looked at.
    void ratesNeedTheRight()
    {
        // Set before the form is built; the next init puts the user back.
        CurrentUser.dov_kur = u"O"_s;
        TFormDoviz f;
        f.show();
        // The same key opens a new rate in duplicateRate; here it must not start an edit.
        QTest::keyClick(f.gridKur->treeView(), Qt::Key_Insert);
        QVERIFY(!f.QKur->isEditing());
        QVERIFY(f.QKur->isReadOnly());
    }
};

VELMORA_TEST_MAIN(TstGroupsRates)
#include "tst_groups_rates.moc"
