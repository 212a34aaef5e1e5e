// Stock vouchers and the order parameter matrix offscreen: approving and then rejecting a
// voucher overwrites the answer with the server time and the personnel code; the dealer
// choice limits the list and the lines follow the voucher; the matrix gets its bound row,
// takes the bounds as captions, refuses a negative level and needs the write right.
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "parts/order_matrix.h"
#include "parts/parts_services.h"
#include "parts/stock_voucher.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

class TstStockVouchers : public QObject {
    Q_OBJECT
    // The data module's connection is the main one, as in the program (the server clock reads it).
    PgConnection &db = DM1().Database1();

    QVariant one(const QString &sql) { return db.exec(sql).value(0, 0); }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        SetMainConnection(&db);
    }
    void cleanupTestCase()
    {
        SetMainConnection(nullptr);
        db.close();
    }
    void init()
    {
        CurrentUser = PartsUser();
        CurrentUser.al_sip = u"Y"_s;
        CurrentUser.per_kod = u"3"_s;
        db.execScript(u"DELETE FROM BAYIFISTK; DELETE FROM BAYIFISTKONAY; DELETE FROM SIPMTRX;"
                      "INSERT INTO BAYIFISTKONAY (BAYI_KOD, YIL, HRKNO, TIP, TARIH, HRKDURUM) VALUES"
                      " ('0000600301', 2026, 1, 'T', '2026-03-01', 'K'), ('0000600301', 2026, 2, 'Z', '2026-03-05', 'K'),"
                      " ('0000600318', 2026, 1, 'F', '2026-03-03', 'K');"
                      "INSERT INTO BAYIFISTK (BAYI_KOD, YIL, HRKNO, SIRANO, STOK_KOD_NO, STOK_ADI, MIKTAR) VALUES"
                      " ('0000600301', 2026, 1, 2, 'B-2', 'İKİNCİ', 1), ('0000600301', 2026, 1, 1, 'A-1', 'BİRİNCİ', 4),"
                      " ('0000600301', 2026, 2, 1, 'C-1', 'ÜÇÜNCÜ', 2), ('0000600318', 2026, 1, 1, 'D-1', 'DÖRDÜNCÜ', 7);"_s);
    }

    // Newest first, lines by SIRANO under the current voucher; a dealer limits the list.
    void listAndDealer()
    {
        ScriptedUiScope ui;
        TFormBrStokDuzeltme f;
        QCOMPARE(f.QFis->recordCount(), 3);
        QCOMPARE(f.QFis->value(u"HRKNO"_s).toInt(), 2);
        QCOMPARE(f.QFisD->recordCount(), 1);
        QVERIFY(f.QFis->locate(u"BAYI_KOD;HRKNO"_s, QVariantList{u"0000600301"_s, 1}));
        QCOMPARE(f.QFisD->recordCount(), 2);
        QCOMPARE(f.QFisD->value(u"STOK_KOD_NO"_s).toString(), u"A-1"_s);
        QCOMPARE(f.QFis->field(u"TIP"_s).displayText(), u"Stok Artırma"_s);
        // Only bus dealers are offered.
        QVERIFY(f.cbBayi->findData(u"0000600318"_s) > 0);
        QCOMPARE(f.cbBayi->findData(u"0000600210"_s), -1);
        f.cbBayi->setCurrentIndex(f.cbBayi->findData(u"0000600318"_s));
        QCOMPARE(f.QFis->recordCount(), 1);
        QCOMPARE(f.QFisD->value(u"STOK_KOD_NO"_s).toString(), u"D-1"_s);
        f.cbBayi->setCurrentIndex(0);
        QCOMPARE(f.QFis->recordCount(), 0);
        f.cbBayi->setCurrentIndex(f.cbBayi->findData(u"0000600301"_s));
        f.show();
        SaveScreenshot(&f, u"parts_stock_vouchers.png"_s);
    }

    // Approve, then reject: the second answer overwrites the first with its own time; No and
    // Cancel write nothing.
    void approveThenReject()
    {
        ScriptedUiScope ui;
        TFormBrStokDuzeltme f;
        QVERIFY(f.QFis->locate(u"BAYI_KOD;HRKNO"_s, QVariantList{u"0000600318"_s, 1}));
        ui->answer(Answer::No);
        f.Onayla1->trigger();
        QVERIFY(one(u"SELECT CEVAPDURUM FROM BAYIFISTKONAY WHERE BAYI_KOD = '0000600318'"_s).isNull());
        ui->answer(Answer::Yes);
        f.Onayla1->trigger();
        QCOMPARE(ui->questions.value(1), u"Stok düzenleme fişini Onaylamak istiyor musunuz?"_s);
        const PgResult a = db.exec(u"SELECT CEVAPDURUM, STATU_DATE, STATU_PER FROM BAYIFISTKONAY WHERE BAYI_KOD = '0000600318'"_s);
        QCOMPARE(a.value(0, 0).toString(), u"O"_s);
        QCOMPARE(a.value(0, 2).toInt(), 3);
        QCOMPARE(f.QFis->value(u"CEVAPDURUM"_s).toString(), u"O"_s);   // read again, still on the voucher
        CurrentUser.per_kod = u"7"_s;
        ui->answer(Answer::Yes);
        f.Ret1->trigger();
        QCOMPARE(ui->questions.value(2), u"Stok düzenleme fişini Reddetmek istiyor musunuz?"_s);
        const PgResult r = db.exec(u"SELECT CEVAPDURUM, STATU_DATE, STATU_PER FROM BAYIFISTKONAY WHERE BAYI_KOD = '0000600318'"_s);
        QCOMPARE(r.value(0, 0).toString(), u"R"_s);
        QVERIFY(r.value(0, 1).toDateTime() > a.value(0, 1).toDateTime());
        QCOMPARE(r.value(0, 2).toInt(), 7);
        QVERIFY(one(u"SELECT count(*) FROM BAYIFISTKONAY WHERE CEVAPDURUM IS NOT NULL"_s).toInt() == 1);
    }

    // The matrix: "Talep Adetleri" appends the bound row when there is none; after bounds 5,
    // 10 and 20 the coefficient columns are captioned so; the bound row is hidden there.
    void matrixBounds()
    {
        ScriptedUiScope ui;
        db.exec(u"INSERT INTO SIPMTRX (FIYAT, A1, A2) VALUES (100, 1.5, 1.2)"_s);
        QPointer<QWidget> w = CreateTFormStokAyPrm(nullptr);
        auto *f = qobject_cast<TFormStokAyPrm *>(w.data());
        QVERIFY(f);
        f->show();
        QCOMPARE(CreateTFormStokAyPrm(nullptr), w.data());   // one window
        QCOMPARE(f->QMatrix->field(u"A1"_s).displayLabel(), u"A1"_s);
        f->PageControl1->setCurrentIndex(1);
        QVERIFY(!f->DBNavigator1->isEnabled());
        QVERIFY(f->QMatrix->state() == Dataset::Insert);
        QCOMPARE(f->QMatrix->value(u"FIYAT"_s).toDouble(), 0.0);
        f->QMatrix->setValue(u"A1"_s, 5);
        f->QMatrix->setValue(u"A2"_s, 10);
        f->QMatrix->setValue(u"A3"_s, 20);
        f->btnTalepSakla->click();
        QCOMPARE(one(u"SELECT A3 FROM SIPMTRX WHERE FIYAT = 0"_s).toInt(), 20);
        f->PageControl1->setCurrentIndex(0);
        QVERIFY(f->DBNavigator1->isEnabled());
        QCOMPARE(f->QMatrix->field(u"A1"_s).displayLabel(), u"5"_s);
        QCOMPARE(f->QMatrix->field(u"A2"_s).displayLabel(), u"10"_s);
        QCOMPARE(f->QMatrix->field(u"A3"_s).displayLabel(), u"20"_s);
        QCOMPARE(f->gridKatsayi->column(u"A3"_s)->caption, u"20"_s);
        QCOMPARE(f->QMatrix->recordCount(), 1);
        QCOMPARE(f->QMatrix->value(u"FIYAT"_s).toDouble(), 100.0);
        QCOMPARE(f->QMatrix->field(u"FIYAT"_s).displayText(), u"100,00 TL"_s);
        SaveScreenshot(f, u"parts_order_matrix.png"_s);
        // A negative level is refused without a word; the row stays in edit.
        f->QMatrix->append();
        f->QMatrix->setValue(u"FIYAT"_s, -50);
        QVERIFY_THROWS_EXCEPTION(SilentAbort, f->QMatrix->post());
        QVERIFY(f->QMatrix->isEditing());
        QVERIFY(ui->messages.isEmpty());
        f->QMatrix->setValue(u"FIYAT"_s, 250.4);
        f->QMatrix->post();
        QCOMPARE(one(u"SELECT count(*) FROM SIPMTRX WHERE FIYAT = 250"_s).toInt(), 1);
        f->close();
        QTRY_VERIFY(w.isNull());
    }

    // Without the write right the matrix is read only; a second bound row is never appended.
    void matrixReadOnly()
    {
        CurrentUser.al_sip = u"O"_s;
        ScriptedUiScope ui;
        auto *f = new TFormStokAyPrm;
        f->show();
        QVERIFY(f->QMatrix->isReadOnly());
        QVERIFY(!f->btnTalepSakla->isEnabled());
        f->PageControl1->setCurrentIndex(1);
        QVERIFY(!f->QMatrix->isEditing());
        QCOMPARE(one(u"SELECT count(*) FROM SIPMTRX"_s).toInt(), 0);
        f->close();
    }
};

VELMORA_TEST_MAIN(TstStockVouchers)
#include "tst_stock_vouchers.moc"
