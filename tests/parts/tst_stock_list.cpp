// The stock list and picker offscreen: the three searches (Turkish letters, a quote,
// wildcards typed as text), pick and cancel, the rebate join, the rights of a read-only
// user, the delete over every row of a code, a new card found in the list, and the
// definition request to the ERP answered at the third tick or never.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/services/erp_request.h"
#include "parts/parts_services.h"
#include "parts/stock_card.h"
#include "parts/stock_list.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/fake_erp.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
Q_DECLARE_METATYPE(TFormStokBr::SearchBox)

namespace {
QStringList codes(Dataset *ds)
{
    QStringList out;
    if (!ds->isActive()) return out;
    const int idx = ds->field(u"STOK_KOD_NO"_s).index();
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->rowValue(r, idx).toString();
    return out;
}

void activate(QWidget *w)
{
    w->window()->activateWindow();
    QTest::qWaitForWindowActive(w->window(), 1000);
}

void typeAndEnter(QLineEdit *ed, const QString &text)
{
    activate(ed);
    ed->setFocus();
    ed->setText(text);
    QTest::keyClick(ed, Qt::Key_Return);
}

void clickWithFocus(QPushButton *b)
{
    activate(b);
    b->setFocus();
    QTest::mouseClick(b, Qt::LeftButton);
}
}   // namespace

class TstStockList : public QObject {
    Q_OBJECT
    PgConnection db;

    int count(const QString &sql) { return db.exec(sql).value(0, 0).toInt(); }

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
        LoadPartsFixture(db);
    }

    void searches_data()
    {
        QTest::addColumn<TFormStokBr::SearchBox>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        using B = TFormStokBr::SearchBox;
        QTest::newRow("code prefix, either case") << B::Code << u"abc"_s << QStringList{u"ABC-001"_s, u"abc-002"_s};
        QTest::newRow("code with Turkish capitals typed small") << B::Code << u"iç"_s << QStringList{u"İÇ-100"_s};
        QTest::newRow("code with a quote") << B::Code << u"o'n"_s << QStringList{u"O'N-7"_s};
        QTest::newRow("wildcards are letters") << B::Code << u"X%_"_s << QStringList{u"X%_9"_s};
        QTest::newRow("a bare wildcard finds nothing") << B::Code << u"%"_s << QStringList{};
        QTest::newRow("empty code: all parts by code")
            << B::Code << QString()
            << QStringList{u"ABC-001"_s, u"abc-002"_s, u"İÇ-100"_s, u"O'N-7"_s, u"TB-500"_s, u"TB-500"_s, u"X%_9"_s};
        QTest::newRow("name: dotless I and dotted i apart") << B::Name << u"ışık"_s << QStringList{u"abc-002"_s, u"ABC-001"_s};
        QTest::newRow("name with a quote") << B::Name << u"O'NEAL"_s << QStringList{u"O'N-7"_s};
        QTest::newRow("name: Ç typed small") << B::Name << u"çam"_s << QStringList{u"İÇ-100"_s};
        QTest::newRow("old code exactly") << B::OldCode << u"ESK-1"_s << QStringList{u"ABC-001"_s};
        QTest::newRow("old code prefix finds nothing") << B::OldCode << u"ESK"_s << QStringList{};
    }
    void searches()
    {
        QFETCH(TFormStokBr::SearchBox, box);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        ScriptedUiScope ui;
        TFormStokBr f;
        f.show();
        QVERIFY(!f.QStok->isActive());   // nothing is read before the first search
        QLineEdit *ed = box == TFormStokBr::SearchBox::Code ? f.edStokKod
                        : box == TFormStokBr::SearchBox::Name ? f.edStokAd : f.edEskiKod;
        typeAndEnter(ed, text);
        QCOMPARE(codes(f.QStok), expected);
        QCOMPARE(ui->messages.size(), 0);
        if (ScreenshotsWanted() && QTest::currentDataTag() == u"empty code: all parts by code"_s) {
            // With the demo-like columns of a bus user.
            SaveScreenshot(&f, u"parts_stock_list.png"_s);
        }
    }

    // The rebate of the general "ZZ" row only: each part once; no row gives the bus price.
    void rebateJoin()
    {
        TFormStokBr f;
        f.show();
        typeAndEnter(f.edStokKod, QString());
        Dataset *ds = f.QStok;
        QVERIFY(ds->locate(u"STOK_NO"_s, 1));
        QCOMPARE(ds->value(u"RABAT_ISK"_s).toDouble(), 25.0);
        QCOMPARE(ds->value(u"RABAT_ALIS"_s).toDouble(), 150.0);
        QVERIFY(ds->locate(u"STOK_NO"_s, 3));   // group R9 has no rebate row
        QVERIFY(ds->value(u"RABAT_ISK"_s).isNull());
        QCOMPARE(ds->value(u"RABAT_ALIS"_s).toDouble(), 50.0);
        QCOMPARE(codes(ds).count(u"ABC-001"_s), 1);
    }

    // Organisation columns: no bus prices for automotive users; the automotive ones never.
    void organisationColumns_data()
    {
        QTest::addColumn<int>("org");
        QTest::addColumn<bool>("busShown");
        QTest::newRow("automotive") << 1 << false;
        QTest::newRow("none") << 0 << false;
        QTest::newRow("bus") << 2 << true;
        QTest::newRow("both") << 3 << true;
    }
    void organisationColumns()
    {
        QFETCH(int, org);
        QFETCH(bool, busShown);
        CurrentUser = PartsUser(u"Y"_s, org);
        TFormStokBr f;
        for (const char *n : {"RABAT", "SAT_FYT_DOVIZ2", "FYT_KUR2"}) QCOMPARE(f.QStok->field(QLatin1String(n)).isVisible(), busShown);
        for (const char *n : {"RABAT1", "SAT_FYT_DOVIZ1", "FYT_KUR1"}) QVERIFY(!f.QStok->field(QLatin1String(n)).isVisible());
    }

    // Picking returns the row; cancelling gives -1 and empty texts; the access key of "&Seç"
    // pressed elsewhere does nothing.
    void pickAndCancel()
    {
        ScriptedUiScope ui;
        ui->onDialog(u"FormStokBr"_s, [](QDialog *d) {
            auto *f = static_cast<TFormStokBr *>(d);
            typeAndEnter(f->edStokKod, u"tb"_s);
            f->QStok->next();
            QTest::keyClick(f->edStokKod, Qt::Key_S, Qt::AltModifier);   // no focus on the button
            if (d->result() == QDialog::Accepted) return int(QDialog::Rejected);
            clickWithFocus(f->btnSec);
            return d->result();
        });
        const TypeStok s = PickStockItem(1);
        QCOMPARE(s.StokNo, 7.0);
        QCOMPARE(s.StokKod, u"TB-500"_s);
        QCOMPARE(s.StokAd, u"OTOBÜS FİLTRE (ESKİ KAYIT)"_s);
        QCOMPARE(s.SatFytTL, 700.0);
        QCOMPARE(s.Kdv, 20.0);

        ui->onDialog(u"FormStokBr"_s, [](QDialog *d) {
            auto *f = static_cast<TFormStokBr *>(d);
            typeAndEnter(f->edStokKod, u"abc"_s);
            QTest::mouseClick(f->btnKapat, Qt::LeftButton);
            return d->result();
        });
        const TypeStok none = PickStockItem(1);
        QCOMPARE(none.StokNo, -1.0);
        QVERIFY(none.StokKod.isEmpty());
    }

    // A user with `stok` "O" searches and picks, but cannot create, change, delete or export.
    void readOnlyUser()
    {
        CurrentUser = PartsUser(u"O"_s);
        CurrentUser.stok_fiyat = u"H"_s;
        TFormStokBr f;
        f.setMode(1);
        f.show();
        for (QPushButton *b : {f.btnYeni, f.btnDegistir, f.btnSil, f.btnExcel}) QVERIFY(!b->isEnabled());
        QVERIFY(!f.btnFiyatGecmisi->isEnabled());
        for (QPushButton *b : {f.btnSec, f.btnMerkezStok, f.btnSapGuncelle}) QVERIFY(b->isEnabled());
        typeAndEnter(f.edStokAd, u"çam"_s);
        QCOMPARE(codes(f.QStok), QStringList{u"İÇ-100"_s});
        QTest::keyClick(f.btnYeni, Qt::Key_Insert);   // the key of a disabled button does nothing
    }

    // The delete removes every row of the code, so a movement on any of them refuses it.
    void deleteChecksEveryRowOfTheCode_data()
    {
        QTest::addColumn<QString>("movement");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("warehouse movement on the other row") << u"INSERT INTO DEPOHRK (STOK_NO, TIP, GIRMIK) VALUES (7, 'A', 1)"_s << false;
        QTest::newRow("stock movement on the other row") << u"INSERT INTO STOKHRK (STOK_NO, TIP, GIRMIK) VALUES (7, 'G', 1)"_s << false;
        QTest::newRow("a movement of another part") << u"INSERT INTO DEPOHRK (STOK_NO, TIP, GIRMIK) VALUES (1, 'A', 1)"_s << true;
    }
    void deleteChecksEveryRowOfTheCode()
    {
        QFETCH(QString, movement);
        QFETCH(bool, deleted);
        db.exec(movement);
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        if (!deleted) ui->answer(Answer::Cancel);
        TFormStokBr f;
        f.show();
        typeAndEnter(f.edStokKod, u"TB-500"_s);
        QVERIFY(f.QStok->locate(u"STOK_NO"_s, 6));
        QTest::mouseClick(f.btnSil, Qt::LeftButton);
        QCOMPARE(ui->shown(u"Bu Stokğun Hareket Kayıtları var. Silinemez!"_s), !deleted);
        QCOMPARE(count(u"SELECT count(*) FROM STOK WHERE STOK_KOD_NO = 'TB-500'"_s), deleted ? 0 : 2);
        QCOMPARE(codes(f.QStok).count(u"TB-500"_s), deleted ? 0 : 2);
        QVERIFY(ui->drained());
    }

    // "Yeni Kayıt" opens a new card; the code it returns goes into the code box, whose search
    // then finds the saved part.
    void newCardFoundInTheList()
    {
        ScriptedUiScope ui;
        ui->onDialog(u"FormStokBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormStokBr *>(d);
            ui->onDialog(u"FormStokSakla"_s, [](QDialog *c) {
                auto *card = static_cast<TFormStokSakla *>(c);
                card->QStokKart->setValue(u"STOK_KOD_NO"_s, u"TY-900"_s);
                card->QStokKart->setValue(u"STOK_ADI_TR"_s, u"YENİ ŞANZIMAN CONTASI"_s);
                QTest::mouseClick(card->btnSakla, Qt::LeftButton);
                QTest::mouseClick(card->btnVazgec, Qt::LeftButton);
                return c->result();
            });
            QTest::mouseClick(f->btnYeni, Qt::LeftButton);
            if (f->edStokKod->text() != u"TY-900"_s || f->focusWidget() != f->edStokKod) return int(QDialog::Rejected);
            QTest::keyClick(f->edStokKod, Qt::Key_Return);
            f->QStok->first();
            clickWithFocus(f->btnSec);
            return d->result();
        });
        const TypeStok s = PickStockItem(1);
        QCOMPARE(s.StokKod, u"TY-900"_s);
        QCOMPARE(s.StokNo, 8.0);   // the counter's number
        QCOMPARE(count(u"SELECT count(*) FROM STOK WHERE STOK_KOD_NO = 'TY-900' AND KDV = 17 AND BIRIMI = 'ADET'"_s), 1);
    }

    // The definition request: the ERP's answer at the third tick is recognised there; without
    // an answer the seventh tick, 14 s after the request, reports the time-out.
    void definitionRequest_data()
    {
        QTest::addColumn<int>("answerBeforeTick");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("ticks");
        QTest::newRow("answered at the third tick") << 3 << u"Tanım/Fiyat güncellendi."_s << 3;
        QTest::newRow("never answered")
            << 0 << u"Tanım/Fiyat güncelleme işlemi zaman aşımına uğradı, Parça SAP de tanımsız olabilir!"_s << 7;
    }
    void definitionRequest()
    {
        QFETCH(int, answerBeforeTick);
        QFETCH(QString, message);
        QFETCH(int, ticks);
        ManualClockScope clock;
        ScriptedUiScope ui;
        FakeErp erp(PartsDbSettings());
        db.exec(u"INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, ORG_KOD) VALUES (40, 'TB-NEW', 'TANIMSIZ', 2)"_s);
        TFormStokBr f;
        f.show();
        QTest::mouseClick(f.btnSapGuncelle, Qt::LeftButton);
        QVERIFY(ui->shown(u"Lütfen aranan stok kodu alanına tanımsız parça kodunu giriniz."_s));
        QCOMPARE(f.focusWidget(), f.edStokKod);
        ui->clear();
        f.edStokKod->setText(u"TB-NEW"_s);
        QTest::mouseClick(f.btnSapGuncelle, Qt::LeftButton);
        QCOMPARE(erp.requestCount(u"STOKMREQ"_s, u"P"_s), 1);
        QCOMPARE(db.exec(u"SELECT RENK || STOK_TIP || ORG_TIP FROM STOKMREQ"_s).value(0, 0).toString(), u"ZZPOB"_s);
        int t = 0;
        while (f.CheckTimer->busy() && t < 10) {
            ++t;
            if (t == answerBeforeTick) erp.answerDefinition(u"TB-NEW"_s, 12.5);
            clock->advance(2000);
        }
        QCOMPARE(t, ticks);
        QCOMPARE(ui->texts(), QStringList{message});
        if (answerBeforeTick) {
            // The list was reopened with the base statement: every part, the new price with it.
            QVERIFY(f.QStok->locate(u"STOK_NO"_s, 40));
            QCOMPARE(f.QStok->value(u"SAT_FYT_DOVIZ2"_s).toDouble(), 12.5);
        }
    }
};

VELMORA_TEST_MAIN(TstStockList)
#include "tst_stock_list.moc"
