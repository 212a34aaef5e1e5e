// The online back-order report and the online account statement on the manual clock, with
// the tests playing the ERP: back orders of the automotive organisation (no open-order
// panel) and of the bus organisation (the open orders' freshness against the same request,
// one queued request), never answered (the stale report, counter 12); the statement fresh
// at once (counter 0), never (warning, empty grid), two users asking for different ranges of
// one dealer, the debit and credit columns, the missing choices and the right of the report.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/services/erp_request.h"
#include "parts/online_reports.h"
#include "parts/parts_services.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/fake_erp.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString kBusDealer = u"0000600301"_s;
const QString kCarDealer = u"0000600210"_s;

QStringList column(Dataset *ds, const QString &field)
{
    QStringList out;
    if (!ds->isActive()) return out;
    for (int r = 0; r < ds->recordCount(); ++r) {
        const QVariant v = ds->rowValue(r, field);
        out << (v.isNull() ? QString() : v.toString());
    }
    return out;
}

// What the ERP writes for the questions of these windows.
struct ErpAnswers {
    PgConnection &db;
    // Back orders of a dealer for one organisation (1 or 2), stamped now.
    void backOrders(const QString &dealer, int org, const QStringList &parts)
    {
        Transaction t(db);
        db.exec(u"DELETE FROM BAYIYPBO WHERE KUNNR = :B AND ORG_TIP = :O"_s, {{"B", dealer}, {"O", org}});
        for (const QString &p : parts)
            db.exec(u"INSERT INTO BAYIYPBO (KUNNR, ZACLYT, BODAT, MATNR, ERFMG, ERFME, KDAUF, ORG_TIP, UPD_DATE)"
                    " VALUES (:B, '01', CAST(clock_timestamp() AS date), :P, 2, 'ADET', '4500000001', :O, clock_timestamp())"_s,
                    {{"B", dealer}, {"P", p}, {"O", org}});
        stamp(u"BAYIYPBO"_s, dealer, org == 1 ? u"OM"_s : u"OB"_s);
        db.exec(u"UPDATE ERPREQ SET CEVAP_DATE = clock_timestamp() WHERE REQ_TUR = 'BAYIYPBO' AND ANAHTAR = :B AND CEVAP_DATE IS NULL"_s,
                {{"B", dealer}});
        t.commit();
    }
    void openOrders(const QString &dealer, const QStringList &parts)
    {
        Transaction t(db);
        db.exec(u"DELETE FROM BAYIYPSDRM WHERE BAYI_KOD = :B"_s, {{"B", dealer}});
        int n = 0;
        for (const QString &p : parts)
            db.exec(u"INSERT INTO BAYIYPSDRM (BAYI_KOD, ORG_TIP, SIP_KOD, SIP_TIP, SIRA_NO, STOK_KOD, MIKTAR, TARIH)"
                    " VALUES (:B, 2, 'YP1', 'S', :N, :P, 3, clock_timestamp())"_s,
                    {{"B", dealer}, {"P", p}, {"N", ++n}});
        stamp(u"BAYIYPSDRM"_s, dealer, u"OB"_s);
        t.commit();
    }
    // The statement rows of one request (debit S, credit H as DMSHB).
    void statement(qint64 requestId, const QString &dealer, const QList<std::pair<QString, double>> &rows)
    {
        Transaction t(db);
        for (const auto &[side, amount] : rows)
            db.exec(u"INSERT INTO BAYIEXTRE (REQ_ID, BAYI_KOD, BLDAT, BELNR, SHKZG, WRSHB, WAERS, DMSHB)"
                    " VALUES (:R, :B, clock_timestamp(), 'B1', :S, :A, 'TRY', :A)"_s,
                    {{"R", requestId}, {"B", dealer}, {"S", side}, {"A", amount}});
        db.exec(u"UPDATE ERPREQ SET CEVAP_DATE = clock_timestamp() WHERE REQ_ID = :R"_s, {{"R", requestId}});
        t.commit();
    }
    void stamp(const QString &kind, const QString &key, const QString &org)
    {
        db.exec(u"INSERT INTO ERPDAMGA (KIND, ANAHTAR, ORG_TIP, UPD_DATE) VALUES (:K, :A, :O, clock_timestamp())"
                " ON CONFLICT (KIND, ANAHTAR, ORG_TIP) DO UPDATE SET UPD_DATE = EXCLUDED.UPD_DATE"_s,
                {{"K", kind}, {"A", key}, {"O", org}});
    }
    qint64 lastStatementRequest(const QString &dealer)
    {
        return db.exec(u"SELECT max(REQ_ID) FROM ERPREQ WHERE REQ_TUR = 'EXTRE' AND ANAHTAR = :B"_s, {{"B", dealer}})
            .value(0, 0)
            .toLongLong();
    }
};

}   // namespace

class TstOnlineReports : public QObject {
    Q_OBJECT
    PgConnection db;
    std::unique_ptr<PgConnection> erpDb;
    std::unique_ptr<ErpAnswers> erp;

    // Advances the clock one wait at a time until `busy` ends; `beforeCheck(k)` runs before
    // check k of the running question. Returns the number of waits.
    int runUntilDone(ManualClock &clock, const std::function<bool()> &busy, const std::function<void(int)> &beforeCheck)
    {
        int k = 0;
        while (busy() && k < 40) {
            beforeCheck(k);
            clock.advance(ErpWaitMs());
            ++k;
        }
        return k;
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        SetMainConnection(&db);
        erpDb = std::make_unique<PgConnection>();
        erpDb->open(PartsDbSettings());
        erp = std::make_unique<ErpAnswers>(ErpAnswers{*erpDb});
    }
    void cleanupTestCase()
    {
        erp.reset();
        erpDb.reset();
        SetMainConnection(nullptr);
    }
    void init()
    {
        CurrentUser = PartsUser();
        CurrentUser.al_sip = u"Y"_s;
        LoadPartsFixture(db);
        db.execScript(u"DELETE FROM BAYIYPSDRM; DELETE FROM BAYIEXTRE; DELETE FROM ERPREQ; DELETE FROM ERPDAMGA;"
                      "UPDATE STOK SET RABAT1 = 'R1' WHERE STOK_KOD_NO = 'abc-002';"
                      "INSERT INTO SERVISLR (SER_KOD, SER_ADI2, ORG_TIP) VALUES ('0000600301', 'OTOBÜS BAYİ', 2),"
                      " ('0000600210', 'OTOMOTİV BAYİ', 1), ('0000600400', 'İKİSİ BİRDEN', 3) ON CONFLICT (SER_KOD) DO UPDATE"
                      " SET SER_ADI2 = EXCLUDED.SER_ADI2, ORG_TIP = EXCLUDED.ORG_TIP;"_s);
    }

    // Back orders: automotive without the open-order panel, bus with it from one request;
    // the ERP answering at once, late, or never (the stale report with the counter at 12).
    void backOrders_data()
    {
        QTest::addColumn<int>("org");
        QTest::addColumn<int>("answerAt");   // check at which the ERP answers; -1 never
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QStringList>("backOrders");
        QTest::addColumn<QStringList>("openOrders");
        QTest::newRow("automotive, at once") << 1 << 0 << u"0"_s << QStringList{u"abc-002"_s} << QStringList{};
        QTest::newRow("bus, at the third check") << 2 << 3 << u"3"_s << QStringList{u"ABC-001"_s, u"TB-500"_s}
                                                 << QStringList{u"TB-500"_s};
        QTest::newRow("bus, never") << 2 << -1 << u"12"_s << QStringList{u"OLD-1"_s} << QStringList{u"OLD-2"_s};
    }
    void backOrders()
    {
        QFETCH(int, org);
        QFETCH(int, answerAt);
        QFETCH(QString, counter);
        QFETCH(QStringList, backOrders);
        QFETCH(QStringList, openOrders);
        ManualClockScope clock;
        ScriptedUiScope ui;
        const QString dealer = org == 1 ? kCarDealer : kBusDealer;
        // What the ERP answered before (the stale report).
        erp->backOrders(dealer, org, {u"OLD-1"_s});
        erp->openOrders(dealer, {u"OLD-2"_s});
        db.execScript(u"UPDATE ERPDAMGA SET UPD_DATE = UPD_DATE - interval '1 day';"_s);
        TFormSapBoDurum f;
        f.argumentDealer = dealer;
        f.setOrganisation(org);
        f.show();
        QVERIFY(!f.cbOrg->isEnabled());
        // Showing repeats the last report.
        QCOMPARE(column(f.QBO, u"MATNR"_s), QStringList{u"OLD-1"_s});
        f.btnBoRaporClick();
        QVERIFY(f.running());
        f.btnBoRaporClick();   // ignored while running
        runUntilDone(*clock, [&] { return f.running(); }, [&](int k) {
            if (k != answerAt) return;
            erp->backOrders(dealer, org, backOrders);
            if (org == 2) erp->openOrders(dealer, openOrders);
        });
        QCOMPARE(db.exec(u"SELECT count(*), min(ORG_TIP) FROM ERPREQ WHERE REQ_TUR = 'BAYIYPBO'"_s).value(0, 0).toInt(), 1);
        QCOMPARE(db.exec(u"SELECT ORG_TIP FROM ERPREQ WHERE REQ_TUR = 'BAYIYPBO'"_s).value(0, 0).toString(),
                 org == 1 ? u"OM"_s : u"OB"_s);
        QCOMPARE(f.lblSayac->text(), counter);
        QCOMPARE(column(f.QBO, u"MATNR"_s), backOrders);
        QCOMPARE(f.pnlSiparis->isVisibleTo(&f), org == 2);
        QCOMPARE(f.btnExcel->popupMode() == QToolButton::InstantPopup, org == 2);
        if (org == 2) QCOMPARE(column(f.QSip, u"STOK_KOD"_s), openOrders);
        else QVERIFY(!f.QSip->isActive());
        QCOMPARE(ui->messages.size(), 0);
        if (answerAt == 3) SaveScreenshot(&f, u"parts_back_orders.png"_s);
    }

    // The purchase value: price x quantity x (100 - the rebate) / 100, the dealer's own
    // rebate before the general one; the footer sums it.
    void purchaseValue()
    {
        ManualClockScope clock;
        ScriptedUiScope ui;
        erp->backOrders(kBusDealer, 2, {u"ABC-001"_s, u"TB-500"_s});
        TFormSapBoDurum f;
        f.setOrganisation(2);
        f.edBayiKod->setText(kBusDealer);
        f.show();
        // 5000 x 2 x 70% and 700 x 2 x 70%: the dealer's own rebate 30 before the general 25.
        QCOMPARE(column(f.QBO, u"ALIS_TUTAR"_s), (QStringList{u"7000"_s, u"980"_s}));
        QCOMPARE(f.gridBO->footerValue(u"ALIS_TUTAR"_s).toDouble(), 7980.0);
        db.execScript(u"DELETE FROM RABAT WHERE BAYI_KOD = '0000600301';"_s);
        f.btnSonRaporClick();
        QCOMPARE(column(f.QBO, u"ALIS_TUTAR"_s), (QStringList{u"7500"_s, u"1050"_s}));
        QCOMPARE(PurchaseValue(100, 3, 12.5), 262.5);
    }

    // The dealer: the box, else the argument, else the installation's own code; the box's
    // letters; no organisation; the right.
    void dealerAndChoices()
    {
        ManualClockScope clock;
        ScriptedUiScope ui;
        {
            TFormSapBoDurum f;
            QCOMPARE(f.reportDealer(), OwnDealerCode);
            f.argumentDealer = kCarDealer;
            QCOMPARE(f.reportDealer(), kCarDealer);
            for (const QChar c : u"çöüğı"_s) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(f.edBayiKod, &press);
            }
            QCOMPARE(f.edBayiKod->text(), u"ÇOUGI"_s);
            f.edBayiKod->setText(kBusDealer);
            QCOMPARE(f.reportDealer(), kBusDealer);
            f.btnBoRaporClick();
            QVERIFY(ui->shown(u"Organizasyon seçiniz!"_s));
            QVERIFY(!f.running());
            QCOMPARE(db.exec(u"SELECT count(*) FROM ERPREQ"_s).value(0, 0).toInt(), 0);
        }
        // Only the order rights Y, O and N open the report: no dialog runs for the others.
        for (const QString &right : {u"H"_s, u"E"_s, QString()}) {
            CurrentUser.al_sip = right;
            BoDurumGoster(kBusDealer, 2);
            QVERIFY2(ui->unexpected() == 0, qPrintable(right));
        }
        CurrentUser.al_sip = u"N"_s;
        bool opened = false;
        ui->onDialog(u"FormSapBoDurum"_s, [&](QDialog *) { opened = true; return int(QDialog::Rejected); });
        BoDurumGoster(kBusDealer, 2);
        QVERIFY(opened);
    }

    // The statement: fresh before the first check, never, and the debit/credit columns.
    void statement_data()
    {
        QTest::addColumn<int>("answerAt");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("shown");
        QTest::newRow("fresh at once") << 0 << u"0"_s << true;
        QTest::newRow("at the last check") << 12 << u"12"_s << true;
        QTest::newRow("never") << -1 << u"12"_s << false;
    }
    void statement()
    {
        QFETCH(int, answerAt);
        QFETCH(QString, counter);
        QFETCH(bool, shown);
        ManualClockScope clock;
        ScriptedUiScope ui;
        TFormSapCariEkstre f;
        f.show();
        QCOMPARE(f.deBas->date(), clock->today().addDays(-7));
        QCOMPARE(f.deBit->date(), clock->today());
        f.setOrganisation(2);
        f.setDealer(kBusDealer);
        QCOMPARE(f.dealer(), kBusDealer);
        f.btnRaporClick();
        QVERIFY(f.running());
        const int waits = runUntilDone(*clock, [&] { return f.running(); }, [&](int k) {
            if (k == answerAt)
                erp->statement(erp->lastStatementRequest(kBusDealer), kBusDealer, {{u"S"_s, 1000.0}, {u"H"_s, -150.0}});
        });
        QCOMPARE(waits, answerAt < 0 ? 13 : answerAt + 1);
        QCOMPARE(f.lblSayac->text(), counter);
        QCOMPARE(f.QExtre->isActive(), shown);
        QCOMPARE(ui->shown(u"Rapor hazırlanamadı lütfen tekrar deneyiniz."_s), !shown);
        QCOMPARE(db.exec(u"SELECT ORG_TIP, BAS_TARIH::date = CURRENT_DATE - 7 FROM ERPREQ WHERE REQ_TUR = 'EXTRE'"_s).value(0, 0).toString(),
                 u"OB"_s);
        if (shown) {
            QCOMPARE(column(f.QExtre, u"BORC"_s), (QStringList{u"1000"_s, QString()}));
            QCOMPARE(column(f.QExtre, u"ALACAK"_s), (QStringList{QString(), u"150"_s}));
            QVERIFY(!f.lblSonRapor->text().isEmpty());
            if (answerAt == 0) SaveScreenshot(&f, u"parts_account_statement.png"_s);
        } else {
            // The statement can be read later, once the ERP has answered.
            erp->statement(erp->lastStatementRequest(kBusDealer), kBusDealer, {{u"S"_s, 10.0}});
            f.btnSonRaporClick();
            QCOMPARE(column(f.QExtre, u"BORC"_s), QStringList{u"10"_s});
        }
    }

    // Two users asking for different ranges of one dealer each read their own answer; "Son
    // Raporu Tekrar Al" reads the dealer's latest.
    void twoUsersOneDealer()
    {
        ManualClockScope clock;
        ScriptedUiScope ui;
        TFormSapCariEkstre a, b;
        for (TFormSapCariEkstre *f : {&a, &b}) {
            f->show();
            f->setOrganisation(2);
            f->setDealer(kBusDealer);
        }
        b.deBas->setDate(clock->today().addDays(-60));
        a.btnRaporClick();
        b.btnRaporClick();
        QVERIFY(a.requestId != b.requestId);
        erp->statement(a.requestId, kBusDealer, {{u"S"_s, 111.0}});
        erp->statement(b.requestId, kBusDealer, {{u"S"_s, 222.0}, {u"S"_s, 333.0}});
        runUntilDone(*clock, [&] { return a.running() || b.running(); }, [](int) {});
        QCOMPARE(column(a.QExtre, u"WRSHB"_s), QStringList{u"111"_s});
        QCOMPARE(column(b.QExtre, u"WRSHB"_s), (QStringList{u"222"_s, u"333"_s}));
        a.btnSonRaporClick();
        QCOMPARE(column(a.QExtre, u"WRSHB"_s), (QStringList{u"222"_s, u"333"_s}));
    }

    // "Bayi" changed by the user while a request runs: the answer that comes is the first
    // dealer's and is shown as his, with its time; nothing of the second dealer is read.
    void answerKeepsItsDealer()
    {
        ManualClockScope clock;
        ScriptedUiScope ui;
        TFormSapCariEkstre f;
        Robot r(&f);
        r.pick(u"cbOrg"_s, u"Otobüs"_s);
        r.pick(u"cbBayi"_s, kBusDealer + u" - OTOBÜS BAYİ"_s);
        r.click(u"btnRapor"_s);
        QVERIFY(f.running());
        r.pick(u"cbBayi"_s, u"0000600400 - İKİSİ BİRDEN"_s);
        erp->statement(erp->lastStatementRequest(kBusDealer), kBusDealer, {{u"S"_s, 1000.0}, {u"H"_s, -150.0}});
        runUntilDone(*clock, [&] { return f.running(); }, [](int) {});
        QCOMPARE(r.cellText(u"gridExtre"_s, 0, u"WRSHB"_s), u"1.000,00"_s);
        QCOMPARE(column(f.QExtre, u"WRSHB"_s), (QStringList{u"1000"_s, u"-150"_s}));
        QVERIFY(!r.shown(u"lblSonRapor"_s).isEmpty());
        QVERIFY(ui->messages.isEmpty());
        QCOMPARE(db.exec(u"SELECT count(*) FROM ERPREQ WHERE REQ_TUR = 'EXTRE' AND ANAHTAR = '0000600400'"_s).value(0, 0).toInt(), 0);
    }

    // Missing choices ask for them and request nothing; a bus user sees only bus dealers and
    // cannot change the organisation.
    void statementChoices()
    {
        ManualClockScope clock;
        ScriptedUiScope ui;
        {
            TFormSapCariEkstre f;
            f.show();
            f.btnRaporClick();
            QVERIFY(ui->shown(u"Bayi seçiniz!"_s));
            f.btnSonRaporClick();
            QCOMPARE(ui->messages.size(), 2);
            f.setDealer(kBusDealer);
            f.btnRaporClick();
            QVERIFY(ui->shown(u"Organizasyon seçiniz!"_s));
            QCOMPARE(db.exec(u"SELECT count(*) FROM ERPREQ"_s).value(0, 0).toInt(), 0);
        }
        CurrentUser.org_tip = 2;
        TFormSapCariEkstre f;
        f.show();
        QVERIFY(!f.cbOrg->isEnabled());
        QCOMPARE(f.organisation(), 2);
        QStringList dealers;
        for (int i = 0; i < f.cbBayi->count(); ++i) dealers << f.cbBayi->itemData(i).toString();
        QVERIFY(dealers.contains(kBusDealer));
        QVERIFY(dealers.contains(u"0000600400"_s));
        QVERIFY(!dealers.contains(kCarDealer));
    }
};

VELMORA_TEST_MAIN(TstOnlineReports)
#include "tst_online_reports.moc"
