// The distributor stock query offscreen: the single-part reads of the distributor's stock
// (fresh on a read, the third shown stale, unknown parts), the dealer grids over the related
// codes, the back orders of a dealer (answered, never), no back-order request without a
// dealer, the history, the organisation of a bus user and the code box's letters.
#include "core/db/dataset.h"
#include "core/services/erp_request.h"
#include "parts/central_stock.h"
#include "parts/parts_services.h"
#include "parts/parts_text.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/fake_erp.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
QStringList column(Dataset *ds, const QString &field)
{
    QStringList out;
    if (!ds->isActive()) return out;
    const int idx = ds->field(field).index();
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->rowValue(r, idx).toString();
    return out;
}
}   // namespace

class TstCentralStock : public QObject {
    Q_OBJECT
    PgConnection db;
    std::unique_ptr<FakeErp> erp;

    // Runs the clock until the query has ended, writing the ERP's answers before the reads
    // and checks they are due at; returns the number of waits.
    int runQuery(ManualClock &clock, TFormMerkezYPStok &f, int stockAt, int backOrdersAt, const QString &dealer = {})
    {
        int k = 0, bo = -1;
        while (f.running() && k < 40) {
            if (f.runStock->busy() && k == stockAt) erp->answerStock(u"ABC-001"_s, u"OB"_s, {{u"ABC-001"_s, 12}, {u"ABC-002"_s, 3, u"YENİ KOD"_s, 1}, {QString(), 0, u"MUADİL"_s, 2}});
            if (f.runBackOrders->busy()) ++bo;
            if (bo >= 0 && bo == backOrdersAt) erp->answerBackOrders(dealer, u"ZZ"_s, {{u"ABC-001"_s, 4}});
            clock.advance(1000);
            ++k;
        }
        return k;
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        SetMainConnection(&db);
        erp = std::make_unique<FakeErp>(PartsDbSettings());
    }
    void cleanupTestCase()
    {
        erp.reset();
        SetMainConnection(nullptr);
    }
    void init()
    {
        CurrentUser = PartsUser();
        LoadPartsFixture(db);
        db.execScript(u"INSERT INTO SERSTK VALUES ('0000600301', 'ABC-001', 4, 0, clock_timestamp()),"
                      " ('0000600318', 'ABC-002', 2, 1, clock_timestamp() - interval '2 days'),"
                      " ('0000600210', 'ABC-001', 5, 0, clock_timestamp() - interval '8 days'),"
                      " ('0000600225', 'ABC-001', 0, 0, clock_timestamp());"
                      "INSERT INTO BAYIYPSP (BAYI_KOD, SIP_KOD, SIP_TIP, TARIH, STOK_KOD, MIKTAR, SAP_SIPNO) VALUES"
                      " ('0000600301', 'S1', 'S', clock_timestamp() - interval '10 days', 'ABC-001', 2, '4501'),"
                      " ('0000600301', 'S2', 'A', clock_timestamp() - interval '100 days', 'ABC-001', 1, '4502'),"
                      " ('0000600318', 'S3', 'S', clock_timestamp(), 'ABC-001', 1, '4503');"
                      "INSERT INTO STOKONER (ROW_ID, BAYI_KOD, STOK_KOD, ONER_MARKA, INS_DATE) VALUES"
                      " (1, '0000600301', 'ABC-002', 'MARKA', clock_timestamp());"_s);
    }

    // The distributor's stock: the first fresh of three reads, else the third as it is.
    void distributorStock_data()
    {
        QTest::addColumn<int>("stockAt");   // wait (0-based) before which the ERP answers; -1 never
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("fresh on read 1") << 0 << QStringList{u"ABC-001"_s, u"ABC-002"_s, u"TANIMSIZ"_s};
        QTest::newRow("fresh on read 3") << 2 << QStringList{u"ABC-001"_s, u"ABC-002"_s, u"TANIMSIZ"_s};
        QTest::newRow("never: the old answer after the third read") << -1 << QStringList{u"ABC-001"_s};
    }
    void distributorStock()
    {
        QFETCH(int, stockAt);
        QFETCH(QStringList, codes);
        ManualClockScope clock;
        ScriptedUiScope ui;
        erp->answerStock(u"ABC-001"_s, u"OB"_s, {{u"ABC-001"_s, 1}}, -60000);
        TFormMerkezYPStok f;
        f.show();
        f.queryCode(u"ABC-001"_s);
        QVERIFY(!f.btnSorgula->isEnabled());
        const int waits = runQuery(*clock, f, stockAt, -1);
        QCOMPARE(waits, stockAt < 0 ? 3 : stockAt + 1);
        QVERIFY(f.btnSorgula->isEnabled());
        QCOMPARE(column(f.QMerkez, u"PARCA_KOD"_s), codes);
        QCOMPARE(db.exec(u"SELECT STOK_KOD || CARI_KOD || ANLIK || ORG_TIP FROM STOKMREQ WHERE STOK_TIP = 'M'"_s).value(0, 0).toString(),
                 u"ABC-001NORVAYOB"_s);
        QVERIFY(!f.edSistemSaati->text().isEmpty());
        // Dealer stock of the last seven days with stock, over the code and its new code.
        QCOMPARE(column(f.QBayiStok, u"SER_KOD"_s), (QStringList{u"0000600301"_s, u"0000600318"_s}));
        QCOMPARE(column(f.QAlternatif, u"STOK_KOD"_s), QStringList{u"ABC-002"_s});
        // Without a dealer: no dealer orders, no back-order request.
        QVERIFY(!f.QBayiSiparis->isActive());
        QVERIFY(!f.QBayiBO->isActive());
        QCOMPARE(erp->requestCount(u"ERPREQ"_s), 0);
        QCOMPARE(ui->messages.size(), 0);
        if (stockAt == 0) SaveScreenshot(&f, u"parts_central_stock.png"_s);
    }

    // With a dealer: its orders of the last 90 days and its back orders, or the warning.
    void dealerBackOrders_data()
    {
        QTest::addColumn<int>("answerAt");   // check of the back-order run; -1 never
        QTest::addColumn<bool>("fresh");
        QTest::newRow("answered at the second attempt") << 2 << true;
        QTest::newRow("never answered") << -1 << false;
    }
    void dealerBackOrders()
    {
        QFETCH(int, answerAt);
        QFETCH(bool, fresh);
        ManualClockScope clock;
        ScriptedUiScope ui;
        TFormMerkezYPStok f;
        f.dealerCode = u"0000600301"_s;
        f.show();
        f.queryCode(u"ABC-001"_s);
        runQuery(*clock, f, 0, answerAt, f.dealerCode);
        QCOMPARE(column(f.QBayiSiparis, u"SAP_SIPNO"_s), QStringList{u"4501"_s});
        QCOMPARE(erp->requestCount(u"ERPREQ"_s, u"BAYIYPBO"_s), 1);
        if (fresh) {
            QCOMPARE(column(f.QBayiBO, u"MATNR"_s), QStringList{u"ABC-001"_s});
            QCOMPARE(ui->messages.size(), 0);
        } else {
            QVERIFY(!f.QBayiBO->isActive());
            QCOMPARE(ui->texts(), QStringList{u"BO Rapor hazırlanamadı lütfen tekrar deneyiniz."_s});
            QCOMPARE(ui->messages.first().kind, MsgKind::Warning);
            QVERIFY(f.QBayiStok->isActive());   // the other grids stay filled
        }
    }

    // The same code twice keeps one history entry; closing mid-query ends it.
    void historyAndClosing()
    {
        ManualClockScope clock;
        ScriptedUiScope ui;
        TFormMerkezYPStok f;
        f.show();
        for (int i = 0; i < 2; ++i) {
            f.queryCode(u"ABC-001"_s);
            runQuery(*clock, f, 0, -1);
        }
        f.queryCode(u"İÇ-100"_s);
        QCOMPARE(f.historyCount(), 2);
        f.reject();
        QVERIFY(!f.running());
        QVERIFY(f.btnSorgula->isEnabled());
        QCOMPARE(clock->activeTimers(), 0);
    }

    // Users of one organisation query only it; others choose, "Otobüs" first, and read all.
    void organisationChoice_data()
    {
        QTest::addColumn<int>("org");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("requested");
        QTest::newRow("bus user") << 2 << false << u"OB"_s;
        QTest::newRow("automotive user") << 1 << false << u"OM"_s;
        QTest::newRow("both") << 3 << true << u"OB"_s;
    }
    void organisationChoice()
    {
        QFETCH(int, org);
        QFETCH(bool, enabled);
        QFETCH(QString, requested);
        CurrentUser = PartsUser(u"Y"_s, org);
        ManualClockScope clock;
        TFormMerkezYPStok f;
        QCOMPARE(f.cbOrg->isEnabled(), enabled);
        f.show();
        f.queryCode(u"ABC-001"_s);
        f.reject();
        QCOMPARE(db.exec(u"SELECT ORG_TIP FROM STOKMREQ"_s).value(0, 0).toString(), requested);
    }

    // The entry needs `stok` "O" or "Y"; otherwise nothing opens.
    void entryRight()
    {
        CurrentUser = PartsUser(u"H"_s);
        ScriptedUiScope ui;
        ShowCentralStockQuery(u"ABC-001"_s, {}, {});
        QVERIFY(ui->drained());
        QCOMPARE(erp->requestCount(u"STOKMREQ"_s), 0);
    }

    void codeBoxLetters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ç ö ü ğ ı") << u"çöüğı"_s << u"ÇOUGI"_s;
        QTest::newRow("ş to Ş") << u"aş-1"_s << u"aŞ-1"_s;
        QTest::newRow("other letters stay") << u"abc-İi"_s << u"abc-İi"_s;
    }
    void codeBoxLetters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(CentralStockCodeText(typed), shown);
        TFormMerkezYPStok f;
        f.show();
        f.edParcaKodu->setFocus();
        for (const QChar c : typed) {   // typed one key at a time, letters beyond ASCII too
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f.edParcaKodu, &press);
        }
        QCOMPARE(f.edParcaKodu->text(), shown);
    }
};

VELMORA_TEST_MAIN(TstCentralStock)
#include "tst_central_stock.moc"
