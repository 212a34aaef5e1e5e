// The stock card offscreen: the rules of a new card, the lira copies of the sale prices,
// saving (name required, "&Sakla" off after a save, keys from the server's counter under
// its lock, also for two connections after a direct insert), what "&Vazgeç" and the close
// button return, the barcode warning, the rate button and the price request to the ERP.
#include "core/db/dataset.h"
#include "core/db/query_helpers.h"
#include "core/services/erp_request.h"
#include "core/ui/data_editors.h"
#include "parts/currencies.h"
#include "parts/parts_services.h"
#include "parts/stock_card.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/fake_erp.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTreeView>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
void leaveEditor(QWidget *w, const QString &text)
{
    auto *ed = static_cast<DBEdit *>(w);
    ed->setText(text);
    Q_EMIT ed->textEdited(text);
    Q_EMIT ed->editingFinished();
}
}   // namespace

class TstStockCard : public QObject {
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

    void newCardRules_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("sale");
        QTest::newRow("own part, code with T") << u"T-1001"_s << 60.0 << 100.0 << 160.0;
        QTest::newRow("other part") << u"NM-1001"_s << 100.0 << 133.0 << 200.0;
        QTest::newRow("small t is not T") << u"t-1001"_s << 100.0 << 133.0 << 200.0;
    }
    void newCardRules()
    {
        QFETCH(QString, code);
        QFETCH(double, margin);
        QFETCH(double, cost);
        QFETCH(double, sale);
        TFormStokSakla card(true, -1);
        Dataset *ds = card.QStokKart;
        QCOMPARE(ds->state(), Dataset::Insert);
        QCOMPARE(ds->value(u"DEPO_KODU"_s).toString(), u"100"_s);
        QCOMPARE(ds->value(u"KDV"_s).toInt(), 17);
        QCOMPARE(ds->value(u"PAY"_s).toString(), u"P"_s);
        QCOMPARE(ds->value(u"ORJ"_s).toString(), u"O"_s);
        QCOMPARE(ds->value(u"ACILIS_TRH"_s).toDate(), AppClock().today());
        leaveEditor(card.editor(u"STOK_KOD_NO"_s), code);
        QCOMPARE(ds->value(u"KAR_ORAN"_s).toDouble(), margin);
        auto *purchase = static_cast<DBEdit *>(card.editor(u"ALIS_FYT_DOVIZ"_s));
        purchase->setText(u"100"_s);
        QTest::keyClick(purchase, Qt::Key_Return);
        QCOMPARE(ds->value(u"ALIS_FYT_DOVIZ"_s).toDouble(), 100.0);
        QVERIFY(qAbs(ds->value(u"MALIYET_FYT_DOVIZ"_s).toDouble() - cost) < 1e-9);
        QVERIFY(qAbs(ds->value(u"SAT_FYT_DOVIZ"_s).toDouble() - sale) < 1e-9);
    }

    // Each currency sale price is its lira price when its currency is TL, YTL or none.
    void liraCopies_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("lira");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("copied");
        for (const char *c : {"TL", "YTL", "", "EUR"}) {
            const QString code = QLatin1String(c);
            const bool copied = code != u"EUR"_s;
            QTest::addRow("general %s", c) << u"SAT_FYT_DOVIZ"_s << u"FYT_KUR"_s << u"SAT_FYT_TL"_s << code << copied;
            QTest::addRow("automotive %s", c) << u"SAT_FYT_DOVIZ1"_s << u"FYT_KUR1"_s << u"SAT_FYT_TL1"_s << code << copied;
            QTest::addRow("bus %s", c) << u"SAT_FYT_DOVIZ2"_s << u"FYT_KUR2"_s << u"SAT_FYT_TL2"_s << code << copied;
        }
    }
    void liraCopies()
    {
        QFETCH(QString, price);
        QFETCH(QString, currency);
        QFETCH(QString, lira);
        QFETCH(QString, code);
        QFETCH(bool, copied);
        TFormStokSakla card(false, 1);
        Dataset *ds = card.QStokKart;
        ds->edit();
        ds->setValue(lira, 1.0);
        ds->setValue(currency, code.isEmpty() ? QVariant() : QVariant(code));
        ds->setValue(price, 321.5);
        QCOMPARE(ds->value(lira).toDouble(), copied ? 321.5 : 1.0);
    }

    // The name is required; a save turns "&Sakla" off until the next edit; a new part takes
    // the counter's number; the row stays in edit after a refused save.
    void saving()
    {
        ScriptedUiScope ui;
        TFormStokSakla card(true, -1);
        Dataset *ds = card.QStokKart;
        ds->setValue(u"STOK_KOD_NO"_s, u"NM-77"_s);
        QTest::mouseClick(card.btnSakla, Qt::LeftButton);
        QCOMPARE(ui->texts(), QStringList{u"Stok Adı Bilgisini Vermeden Kayıt Saklanamaz."_s});
        QCOMPARE(ds->state(), Dataset::Insert);
        QCOMPARE(count(u"SELECT count(*) FROM STOK WHERE STOK_KOD_NO = 'NM-77'"_s), 0);
        auto *name = static_cast<DBEdit *>(card.editor(u"STOK_ADI_TR"_s));
        name->setText(u"ŞANZIMAN KAPAĞI"_s);
        Q_EMIT name->textEdited(name->text());
        QTest::mouseClick(card.btnSakla, Qt::LeftButton);
        QCOMPARE(ui->messages.size(), 1);
        QCOMPARE(ds->state(), Dataset::Browse);
        QVERIFY(!card.btnSakla->isEnabled());
        QCOMPARE(ds->value(u"STOK_NO"_s).toInt(), 8);
        QCOMPARE(count(u"SELECT count(*) FROM STOK WHERE STOK_NO = 8 AND STOK_ADI_TR = 'ŞANZIMAN KAPAĞI'"_s), 1);
        ds->edit();
        ds->setValue(u"KDV"_s, 8);
        QVERIFY(card.btnSakla->isEnabled());
        QTest::mouseClick(card.btnSakla, Qt::LeftButton);
        QCOMPARE(count(u"SELECT KDV FROM STOK WHERE STOK_NO = 8"_s), 8);
        SaveScreenshot(&card, u"parts_stock_card.png"_s);
    }

    // "&Vazgeç" (and Escape) return the card's code; the window's close button returns nothing.
    void whatTheCardReturns()
    {
        ScriptedUiScope ui;
        ui->onDialog(u"FormStokSakla"_s, [](QDialog *d) {
            QTest::mouseClick(static_cast<TFormStokSakla *>(d)->btnVazgec, Qt::LeftButton);
            return d->result();
        });
        QCOMPARE(EditStockCard(false, 3), u"İÇ-100"_s);
        ui->onDialog(u"FormStokSakla"_s, [](QDialog *d) {
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        });
        QCOMPARE(EditStockCard(false, 1), u"ABC-001"_s);
        // Escape is the card's "&Vazgeç" also with a code typed and still in its box: the
        // change is dropped without a question, as the button drops it, and the stored code returns.
        const qsizetype before = ui->messages.size();
        ui->onDialog(u"FormStokSakla"_s, [](QDialog *d) {
            Robot r(d);
            r.typeInto(u"edSTOK_KOD_NO"_s, u"ZZ-999"_s);
            r.key(Qt::Key_Escape);
            return d->result();
        });
        QCOMPARE(EditStockCard(false, 1), u"ABC-001"_s);
        QCOMPARE(ui->messages.size(), before);
        QCOMPARE(db.exec(u"SELECT STOK_KOD_NO FROM STOK WHERE STOK_NO = 1"_s).value(0, 0).toString(), u"ABC-001"_s);
        ui->onDialog(u"FormStokSakla"_s, [](QDialog *d) {
            auto *card = static_cast<TFormStokSakla *>(d);
            card->QStokKart->edit();
            card->QStokKart->setValue(u"STOK_ADI_TR"_s, u"DEĞİŞTİ"_s);
            d->close();
            return d->result();
        });
        QCOMPARE(EditStockCard(false, 1), QString());
        QCOMPARE(db.exec(u"SELECT STOK_ADI_TR FROM STOK WHERE STOK_NO = 1"_s).value(0, 0).toString(), u"IŞIK ÜNİTESİ"_s);
    }

    // The card opens with the focus in the part code, where the first keys go (not in the
    // read-only number); the Turkish name takes 45 characters, what is typed past them is lost.
    void openingFocusAndNameLength()
    {
        ScriptedUiScope ui;
        QString focused, typedCode, shownName;
        ui->onDialog(u"FormStokSakla"_s, [&](QDialog *d) {
            Robot r(d);
            focused = r.focused() ? r.focused()->objectName() : QString();
            r.type(u"NM-45"_s);
            typedCode = r.shown(u"edSTOK_KOD_NO"_s);
            r.enter(u"edSTOK_ADI_TR"_s, QString(50, u'Ş'));
            shownName = r.shown(u"edSTOK_ADI_TR"_s);
            r.click(u"btnSakla"_s);
            r.click(u"btnVazgec"_s);
            return d->result();
        });
        EditStockCard(true, -1);
        QCOMPARE(focused, u"edSTOK_KOD_NO"_s);
        QCOMPARE(typedCode, u"NM-45"_s);
        QCOMPARE(shownName, QString(45, u'Ş'));
        QCOMPARE(db.exec(u"SELECT STOK_ADI_TR FROM STOK WHERE STOK_KOD_NO = 'NM-45'"_s).value(0, 0).toString(), QString(45, u'Ş'));
    }

    // Any other part with the same barcode, ignoring case, warns; the typed barcode stays.
    void barcodeWarning_data()
    {
        QTest::addColumn<double>("stokNo");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<bool>("warned");
        QTest::newRow("own barcode, another part has it in small letters") << 1.0 << u"BRK-1"_s << true;
        QTest::newRow("a barcode no other part has") << 2.0 << u"BRK-99"_s << false;
        QTest::newRow("new part with a taken barcode") << -1.0 << u"brk-1"_s << true;
    }
    void barcodeWarning()
    {
        QFETCH(double, stokNo);
        QFETCH(QString, barcode);
        QFETCH(bool, warned);
        if (stokNo == 1.0) db.exec(u"DELETE FROM STOK WHERE STOK_NO = 3"_s), db.exec(u"UPDATE STOK SET BARKOD = 'brk-1' WHERE STOK_NO = 6"_s);
        ScriptedUiScope ui;
        TFormStokSakla card(stokNo < 0, stokNo);
        leaveEditor(card.editor(u"BARKOD"_s), barcode);
        QCOMPARE(ui->shown(u"Bu borkodlu kayıt var"_s), warned);
        QCOMPARE(card.QStokKart->value(u"BARKOD"_s).toString(), barcode);
    }

    // A read-only user sees the card but cannot save or take a rate.
    void readOnlyUser()
    {
        CurrentUser = PartsUser(u"O"_s);
        TFormStokSakla card(false, 1);
        QVERIFY(!card.btnSakla->isEnabled());
        QVERIFY(!card.btnDovizKuru->isEnabled());
        QVERIFY(card.QStokKart->isReadOnly());
    }

    // Price panels by organisation: bus prices for 2 and 3, automotive for 1 and 3.
    void organisationPanels_data()
    {
        QTest::addColumn<int>("org");
        QTest::addColumn<bool>("om");
        QTest::addColumn<bool>("ob");
        QTest::newRow("none") << 0 << false << false;
        QTest::newRow("automotive") << 1 << true << false;
        QTest::newRow("bus") << 2 << false << true;
        QTest::newRow("both") << 3 << true << true;
    }
    void organisationPanels()
    {
        QFETCH(int, org);
        QFETCH(bool, om);
        QFETCH(bool, ob);
        CurrentUser = PartsUser(u"Y"_s, org);
        TFormStokSakla card(false, 1);
        QCOMPARE(!card.panelOM->isHidden(), om);
        QCOMPARE(!card.panelOB->isHidden(), ob);
    }

    // "Döviz Kuru Seç": refused without a currency; with one, the chosen selling rate gives
    // the lira cost, the opening value and the lira price.
    void exchangeRate()
    {
        ScriptedUiScope ui;
        db.exec(u"INSERT INTO KURDEGER VALUES ('EUR', '2026-12-14 10:00', 36, 36.5), ('EUR', '2026-12-16 10:00', 37, 37.5)"_s);
        db.exec(u"UPDATE STOK SET FYT_KUR = NULL, MALIYET_FYT_USD = 10, D_BAS_STK_DOLAR = 4, KAR_ORAN = 50 WHERE STOK_NO = 2"_s);
        ManualClockScope clock;
        {
            TFormStokSakla card(false, 2);
            QTest::mouseClick(card.btnDovizKuru, Qt::LeftButton);
            QCOMPARE(ui->texts(), QStringList{u"Lütfen önce döviz tipini seçin."_s});
        }
        db.exec(u"UPDATE STOK SET FYT_KUR = 'EUR' WHERE STOK_NO = 2"_s);
        TFormStokSakla card(false, 2);
        ui->onDialog(u"FormDoviz"_s, [](QDialog *d) {
            auto *f = static_cast<TFormDoviz *>(d);
            if (!f->btnSec->isVisible()) return int(QDialog::Rejected);
            QTest::mouseClick(f->btnSec, Qt::LeftButton);   // on the rate nearest to now: the 16th
            return d->result();
        });
        QTest::mouseClick(card.btnDovizKuru, Qt::LeftButton);
        Dataset *ds = card.QStokKart;
        QCOMPARE(ds->value(u"MALIYET_FYT_TL"_s).toDouble(), 375.0);
        QCOMPARE(ds->value(u"D_BAS_STK_TUT"_s).toDouble(), 150.0);
        QCOMPARE(ds->value(u"SAT_FYT_TL"_s).toDouble(), 562.5);
        QVERIFY(ui->drained());
        // Closed without "Seç": the card changes nothing.
        ds->cancel();
        ui->onDialog(u"FormDoviz"_s, [](QDialog *d) {
            QTest::mouseClick(static_cast<TFormDoviz *>(d)->btnKapat, Qt::LeftButton);
            return d->result();
        });
        QTest::mouseClick(card.btnDovizKuru, Qt::LeftButton);
        QCOMPARE(ds->state(), Dataset::Browse);
    }

    // "Sap den Fiyat Güncelle": bus parts only; answered, the row is read again; unanswered,
    // the time-out 14 s after the request.
    void priceRequest_data()
    {
        QTest::addColumn<double>("stokNo");
        QTest::addColumn<int>("answerBeforeTick");
        QTest::addColumn<QString>("message");
        QTest::newRow("automotive part refused") << 2.0 << 0 << u"Yalnız Otobüs grubu parça sorgulanabilir!"_s;
        QTest::newRow("bus part answered") << 6.0 << 2 << u"Fiyat güncellendi."_s;
        QTest::newRow("both organisations, never answered") << 3.0 << 0 << u"Fiyat güncelleme işlemi zaman aşımına uğradı!"_s;
    }
    void priceRequest()
    {
        QFETCH(double, stokNo);
        QFETCH(int, answerBeforeTick);
        QFETCH(QString, message);
        ManualClockScope clock;
        ScriptedUiScope ui;
        FakeErp erp(PartsDbSettings());
        TFormStokSakla card(false, stokNo);
        const QString code = card.QStokKart->value(u"STOK_KOD_NO"_s).toString();
        card.QStokKart->edit();
        card.QStokKart->setValue(u"STOK_ADI_ING"_s, u"UNSAVED"_s);
        QTest::mouseClick(card.btnSapFiyat, Qt::LeftButton);
        int t = 0;
        while (card.CheckTimer->busy() && t < 10) {
            ++t;
            if (t == answerBeforeTick) erp.answerDefinition(code, 99);
            clock->advance(2000);
        }
        QCOMPARE(ui->texts(), QStringList{message});
        if (answerBeforeTick) {
            QCOMPARE(card.QStokKart->value(u"SAT_FYT_DOVIZ2"_s).toDouble(), 99.0);
            QVERIFY(card.QStokKart->value(u"STOK_ADI_ING"_s).toString().isEmpty());
        }
        if (message.startsWith(u"Fiyat güncelleme"_s)) QCOMPARE(t, 7);
    }

    // Two connections draw distinct keys, also while one holds the counter's lock, and the
    // counter is lifted above a part inserted past it.
    void keysFromTwoConnections()
    {
        db.exec(u"INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR) VALUES (500, 'DIRECT', 'DOĞRUDAN')"_s);
        PgConnection a, b;
        a.open(PartsDbSettings());
        b.open(PartsDbSettings());
        a.begin();
        const int first = a.exec(u"SELECT YENINO FROM SP_NEW_STOKNO()"_s).value(0, 0).toInt();
        int second = 0;
        std::thread other([&] { second = b.exec(u"SELECT YENINO FROM SP_NEW_STOKNO()"_s).value(0, 0).toInt(); });
        QThread::msleep(200);   // b waits on the lock that a holds
        a.exec(u"INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR) VALUES (:N, 'A', 'A')"_s, {{u"N"_s, first}});
        a.commit();
        other.join();
        QCOMPARE(first, 501);
        QCOMPARE(second, 502);
        QCOMPARE(a.exec(u"SELECT YENINO FROM SP_NEW_STOKNO()"_s).value(0, 0).toInt(), 503);
    }

    // A busy counter asks the user; OK tries again, Cancel leaves the card as it was.
    void busyCounterAsks()
    {
        PgConnection locker;
        locker.open(PartsDbSettings());
        locker.begin();
        locker.exec(u"SELECT * FROM NEWSTOK WHERE ID = 1 FOR UPDATE"_s);
        ScriptedUiScope ui;
        ui->answer(Answer::Cancel);
        TFormStokSakla card(true, -1);
        card.QStokKart->setValue(u"STOK_ADI_TR"_s, u"KİLİTLİ"_s);
        QTest::mouseClick(card.btnSakla, Qt::LeftButton);
        locker.rollback();
        QVERIFY(ui->shown(u"Diğer Kullanıcı Dosyaya Yazıyor.2-3 saniye sonra OK tuşuna basın."_s));
        QCOMPARE(card.QStokKart->state(), Dataset::Insert);
        QCOMPARE(card.QStokKart->value(u"STOK_ADI_TR"_s).toString(), u"KİLİTLİ"_s);
        QTest::mouseClick(card.btnSakla, Qt::LeftButton);
        QCOMPARE(count(u"SELECT count(*) FROM STOK WHERE STOK_ADI_TR = 'KİLİTLİ'"_s), 1);
    }
};

VELMORA_TEST_MAIN(TstStockCard)
#include "tst_stock_card.moc"
