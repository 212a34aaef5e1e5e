// Labour prices offscreen: the update of every unit price from its group price as a table
// (a match, no match, a price of 0, model "1" with group "G"), a failing update changing
// nothing, the right it needs; the part-labour table for one or every model and its right;
// the fault codes of a part picked or none.
#include "core/db/dataset.h"
#include "parts/labour_prices.h"
#include "parts/parts_services.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Checks the labour price windows against a small set of prices whose results can be worked out by
// hand. Each test starts from freshly loaded rows and a user with both rights, then calls the
// form's own click methods with the answers to its questions prepared in advance. Results are read
// twice where it matters, from the table and from the form's dataset, so a list that was not
// refreshed is noticed too. Tests that need a lesser right change CurrentUser before they open the
// window.
class TstLabourPrices : public QObject {
    Q_OBJECT
    PgConnection db;

    // Reads the table itself and not the form's list. The model is needed besides the code, as a
    // labour price belongs to the pair.
    double price(const QString &code, const QString &model)
    {
        return db.exec(u"SELECT BIRIM_FIYAT_TL FROM FRT WHERE FRT_KODU = :K AND MODEL_KODU = :M"_s, {{"K", code}, {"M", model}})
            .value(0, 0)
            .toDouble();
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        SetMainConnection(&db);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        CurrentUser = PartsUser();
        // Two separate rights: frt_fiyat is for the price list and its update, frtfct for the
        // part-labour table. "Y" gives both in full; the tests lower one at a time.
        CurrentUser.frt_fiyat = u"Y"_s;
        CurrentUser.frtfct = u"Y"_s;
        LoadPartsFixture(db);
        // FRT, FRTFYT and TARIZPAR are emptied so that just these rows count. STOKFRT is not, so
        // the 3 rows expected of the part-labour table rely on LoadPartsFixture leaving none of
        // its own.
        db.execScript(u"DELETE FROM FRT; DELETE FROM FRTFYT; DELETE FROM TARIZPAR;"
                      "INSERT INTO FRTFYT (ISC_MOD_KOD, GRUP_KOD, GRUP_AD, BR_FIYAT_TL) VALUES"
                      " ('C1', 'M', 'Mekanik', 1450), ('T1', 'I', 'Diğer', 0), ('1', 'G', 'Garanti', 1300), ('T1', 'M', 'Mekanik', 2100);"
                      "INSERT INTO FRT (FRT_KODU, MODEL_KODU, FRT_ADI, KBMY, FRT_ZAMAN, BIRIM_FIYAT_TL) VALUES"
                      " ('M1', 'C1', 'YAĞ DEĞİŞİMİ', 'M', 1, 1000), ('K1', 'C1', 'ÇAMURLUK', 'K', 2, 1100),"
                      " ('I1', 'T1', 'KLİMA', 'I', 1, 1200), ('G1', '1', 'GARANTİ', 'G', 1, 900), ('M2', 'T1', 'ŞANZIMAN', 'M', 1, 1500),"
                      " ('M3', 'X9', 'BAŞKA MODEL', 'M', 1, 700);"
                      "INSERT INTO STOKFRT (MODEL_KOD, PARCA_KOD, FRT_KOD, FRT_ADI, FRT_MIKTAR) VALUES"
                      " ('C1', 'ABC-001', 'M1', 'YAĞ DEĞİŞİMİ', 1), ('T1', 'TB-500', 'M2', 'ŞANZIMAN', 2), ('T1', 'ABC-001', 'I1', 'KLİMA', 0.5);"
                      "INSERT INTO TARIZPAR (IZP_ARAC_TIPI, IZP_KODU, IZP_GRUP, IZP_MALZEME) VALUES"
                      " ('CITY', 'A0001', 'MEK', 'ABC-001'), ('TOURLINE', 'A0002', 'ELK', 'ABC-001');"_s);
    }

    // One update, then every row against what it should hold.
    void updateAllPrices_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("model");
        QTest::addColumn<double>("expected");
        // M1 has model C1 and group M, and FRTFYT holds 1450 for that pair, so 1000 becomes 1450.
        // K1 has the same model but group K, which has no price there, and keeps its 1100.
        QTest::newRow("model and group match") << u"M1"_s << u"C1"_s << 1450.0;
        QTest::newRow("group without a price") << u"K1"_s << u"C1"_s << 1100.0;
        // A matching row exists for T1 and I, but its price is 0; that counts as no price, so the
        // 1200 stays and is not overwritten with 0.
        QTest::newRow("group price 0") << u"I1"_s << u"T1"_s << 1200.0;
        QTest::newRow("model 1 with G") << u"G1"_s << u"1"_s << 1300.0;
        QTest::newRow("model without prices") << u"M3"_s << u"X9"_s << 700.0;
    }
    void updateAllPrices()
    {
        QFETCH(QString, code);
        QFETCH(QString, model);
        QFETCH(double, expected);
        ScriptedUiScope ui;
        TFormFytListFRT f;
        f.show();
        QVERIFY(f.QFrt->isActive());
        // The answer has to be queued before the click, since the question is asked and answered
        // inside btnGuncelleClick.
        ui->answer(Answer::Yes);
        f.btnGuncelleClick();
        QCOMPARE(ui->questions.value(0), u"Fiyatları güncellemek istiyor musunuz?"_s);
        QVERIFY(ui->shown(u"Güncelleme Tamamlandı"_s));
        QCOMPARE(price(code, model), expected);
        QVERIFY(f.QFrt->isActive());
        // The list must be open again after the update and hold the new price. It is found by both
        // keys, because the update may leave the cursor on another row.
        QVERIFY(f.QFrt->locate(u"FRT_KODU;MODEL_KODU"_s, QVariantList{code, model}));
        QCOMPARE(f.QFrt->value(u"BIRIM_FIYAT_TL"_s).toDouble(), expected);
        if (QTest::currentDataTag() == QLatin1String("model 1 with G")) {
            // The field holds the letter G; the grid shows the group's name in its place.
            QCOMPARE(f.QFrt->field(u"KBMY"_s).displayText(), u"Garanti"_s);
            SaveScreenshot(&f, u"parts_labour_pricing.png"_s);
        }
        f.close();
    }

    // No answered, or a failing update: every price stays; without the right no button.
    void updateChangesNothing()
    {
        ScriptedUiScope ui;
        {
            TFormFytListFRT f;
            f.show();
            ui->answer(Answer::No);
            f.btnGuncelleClick();
            QCOMPARE(price(u"M1"_s, u"C1"_s), 1000.0);
            // A price the table refuses ends the whole statement: nothing changes.
            db.execScript(u"ALTER TABLE FRT ADD CONSTRAINT FRT_TEST_LIMIT CHECK (BIRIM_FIYAT_TL < 2000) NOT VALID;"_s);
            // The update would set M2 of model T1 to 2100, over the limit of 2000, while M1 (1450)
            // and G1 (1300) would pass. Those two are checked afterwards, so a row-by-row update
            // that stopped halfway would be caught.
            ui->answer(Answer::Yes);
            QVERIFY_THROWS_EXCEPTION(DbError, f.btnGuncelleClick());
            // The limit belongs to the table and not to its rows, so deleting the rows in init
            // would not remove it.
            db.execScript(u"ALTER TABLE FRT DROP CONSTRAINT FRT_TEST_LIMIT;"_s);
            QCOMPARE(price(u"M1"_s, u"C1"_s), 1000.0);
            QCOMPARE(price(u"G1"_s, u"1"_s), 900.0);
            QVERIFY(f.QFrt->isActive());
            f.close();
        }
        // The first form is closed and gone by now; the new right is seen by the form built after
        // it. With "O" the prices can be read but not changed.
        CurrentUser.frt_fiyat = u"O"_s;
        TFormFytListFRT r;
        r.show();
        QVERIFY(!r.btnGuncelle->isEnabled());
        QVERIFY(r.QFrt->isReadOnly());
        r.close();
    }

    // The part-labour table: every model without one, one model with it; refused for "H".
    void partLabourTable_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("rows");
        QTest::newRow("all models") << QString() << 3;
        // "ZZ" stands for every model and gives the same 3 rows as an empty one. T1 has two: M2
        // for TB-500 and I1 for ABC-001.
        QTest::newRow("ZZ") << u"ZZ"_s << 3;
        QTest::newRow("one model") << u"T1"_s << 2;
    }
    void partLabourTable()
    {
        QFETCH(QString, model);
        QFETCH(int, rows);
        ScriptedUiScope ui;
        ShowPartLabourTable(model);
        QPointer<TFormYpFrtBr> list;
        // The window is not returned, so it is looked up among the visible ones; a window already
        // closed but not yet deleted is passed over.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TFormYpFrtBr *>(w); l && l->isVisible()) list = l;
        QVERIFY(list);
        QCOMPARE(list->TableBr->recordCount(), rows);
        QVERIFY(list->TableBr->isReadOnly());
        QVERIFY(!list->btnNew->isVisible());
        list->close();
        // The deletion comes through the event loop, so the test waits for it and leaves no window
        // behind for the next data row.
        QTRY_VERIFY(!list);
        QCOMPARE(ui->messages.size(), 0);
    }
    void partLabourTableRefused()
    {
        ScriptedUiScope ui;
        CurrentUser.frtfct = u"H"_s;
        ShowPartLabourTable(QString());
        QVERIFY(ui->shown(u"Yetkiniz Yok!"_s));
        for (QWidget *w : QApplication::topLevelWidgets()) QVERIFY(!(qobject_cast<TFormYpFrtBr *>(w) && w->isVisible()));
    }

    // The fault codes of a part: the chosen code, or an empty text when closed or without rows.
    void faultCodesByPart()
    {
        ScriptedUiScope ui;
        // Starts at -1, so a dialog that never opened cannot pass for one that listed 0 rows.
        int listed = -1;
        ui->onDialog(u"FormYPSecFrt"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormYPSecFrt *>(d);
            listed = f->QArizaPar->recordCount();
            // ABC-001 has A0001 and A0002, under two vehicle types. Moving to the last row shows
            // that the current row is returned and not just the first.
            f->QArizaPar->last();
            f->btnSecClick();
            return d->result();
        });
        QCOMPARE(PickFaultCodeByPart(u"ABC-001"_s), u"A0002"_s);
        QCOMPARE(listed, 2);
        ui->onDialog(u"FormYPSecFrt"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormYPSecFrt *>(d);
            listed = f->QArizaPar->recordCount();
            // With no rows the choice must do nothing, so the handler closes the dialog itself
            // with Rejected.
            f->btnSecClick();   // nothing to choose
            return int(QDialog::Rejected);
        });
        QCOMPARE(PickFaultCodeByPart(u"TB-500"_s), QString());
        QCOMPARE(listed, 0);
    }
};

VELMORA_TEST_MAIN(TstLabourPrices)
#include "tst_labour_prices.moc"
