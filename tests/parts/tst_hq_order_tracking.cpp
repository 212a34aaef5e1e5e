// Headquarters' tracking of the dealers' parts orders: one order per interface state played by
// the dealers' transfer and the ERP on a connection of their own; the tabs as a table, the
// rights, the jump to "Tümü", the refresh on the clock with a row written between ticks,
// approval and cancelling against a list the ERP has moved on from, the delete, the bulk
// document requests read back from the queue, the details, the print and its files.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/print/report_print.h"
#include "core/services/neighbours.h"
#include "parts/hq_order_tracking.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

t_user TrackingUser(const QString &alSip, int org = 3, const QString &perKod = u"17"_s)
{
    t_user u = PartsUser(u"Y"_s, org);
    u.al_sip = alSip;
    u.per_kod = perKod;
    return u;
}

// The orders of the fixture: dealer, order, state, quotation, whether the ERP order document
// exists, organisation, hours since the transfer wrote it.
struct FixtureOrder {
    const char *dealer, *order;
    int statu;
    const char *quotation;
    bool document;
    int org, hours;
};
const FixtureOrder kOrders[] = {
    {"0000700101", "HQ-NEW", 0, "", false, 1, 1},       {"0000700202", "HQ-ERR", 2, "", false, 2, 2},
    {"0000700101", "HQ-ACC", 1, "3100001", false, 1, 3}, {"0000700202", "HQ-ACCDOC", 1, "3100002", true, 2, 4},
    {"0000700303", "HQ-INV", 3, "3100003", true, 2, 5},  {"0000700303", "HQ-INVNODOC", 3, "3100004", false, 1, 6},
    {"0000700101", "HQ-CAN", 4, "", false, 1, 7},       {"0000700202", "HQ-CAMP", 9, "", false, 2, 8},
    {"0000700202", "HQ-QRY", 10, "", false, 2, 9},      {"0000700303", "HQ-ANS", 11, "3100005", false, 1, 10},
};

// The dealers' transfer and the ERP, on their own connection.
class Parties {
public:
    explicit Parties(const ConnectionSettings &s) { m_db.open(s); }
    PgConnection &db() { return m_db; }

    // The dealers' transfer writes an order of `lines` lines; the ERP's state and quotation
    // number are on the rows as the ERP left them.
    void order(const QString &dealer, const QString &key, int statu, const QString &quotation, int org, int hoursAgo,
               int lines = 3, int daysAgo = 0)
    {
        m_db.exec(u"INSERT INTO BAYIYPSP (BAYI_KOD, SIP_KOD, BAYI_SIPNO, SIP_TIP, TARIH, INS_DATE, SIRA_NO, STOK_KOD, MIKTAR,"
                  " SAP_SIPNO, STATU, SON_SATIR, ORG_TIP, ODE_TIP, SEVK_YERI, AKTARILDI)"
                  " SELECT :B, :S, 5000 + length(:S2), 'S', CURRENT_DATE - :D, clock_timestamp() - make_interval(hours => :H),"
                  " g, CASE WHEN g % 2 = 1 THEN 'HQT-001' ELSE 'HQT-002' END, g * 2, NULLIF(:Q, ''), :ST,"
                  " CASE WHEN g = :N THEN 1 ELSE 0 END, :O, '0030', :B2, CASE WHEN :ST2 IN (1, 3) THEN 1 ELSE 0 END"
                  " FROM generate_series(1, :N2) g"_s,
                  {{u"B"_s, dealer}, {u"B2"_s, dealer}, {u"S"_s, key}, {u"S2"_s, key}, {u"D"_s, daysAgo}, {u"H"_s, hoursAgo},
                   {u"Q"_s, quotation}, {u"ST"_s, statu}, {u"ST2"_s, statu}, {u"N"_s, lines}, {u"N2"_s, lines}, {u"O"_s, org}});
    }
    // The ERP moves an order to another state.
    void setState(const QString &key, int statu)
    {
        m_db.exec(u"UPDATE BAYIYPSP SET STATU = :ST WHERE SIP_KOD = :S"_s, {{u"ST"_s, statu}, {u"S"_s, key}});
    }
    // The ERP's order made from the quotation.
    void document(const QString &dealer, const QString &quotation, const QString &key, const QString &type = u"C"_s,
                  const QString &number = u"4500999"_s)
    {
        m_db.exec(u"INSERT INTO BAYIYPSS (BAYI_KOD, SAP_SIPNO, BELGE_TIP, BELGE_NO, BELGE_SIRA, TARIH, STATU, BAYI_SIPNO)"
                  " VALUES (:B, :Q, :T, :N, 10, clock_timestamp(), 'C', :S)"_s,
                  {{u"B"_s, dealer}, {u"Q"_s, quotation}, {u"T"_s, type}, {u"N"_s, number}, {u"S"_s, key}});
    }
    void message(const QString &dealer, const QString &key, const QString &text)
    {
        m_db.exec(u"INSERT INTO LOG_BAYIYPSP (BAYI_KOD, SIP_KOD, TARIH, MES_NO, MES_ID, MES_0) VALUES (:B, :S, clock_timestamp(), 1, 7, :M)"_s,
                  {{u"B"_s, dealer}, {u"S"_s, key}, {u"M"_s, text}});
    }
    int count(const QString &sql, const QVariantMap &p = {}) { return m_db.exec(sql, p).value(0, 0).toInt(); }
    QVariantList row(const QString &sql, const QVariantMap &p = {})
    {
        const PgResult r = m_db.exec(sql, p);
        return r.rowCount() ? r.rowValues(0) : QVariantList{};
    }

private:
    PgConnection m_db;
};

QStringList shownOrders(const Dataset *ds)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->rowValue(r, u"SIP_KOD"_s).toString();
    return out;
}

}   // namespace

class TstHqOrderTracking : public QObject {
    Q_OBJECT
    PgConnection db;
    std::unique_ptr<Parties> erp;

    // Opens the form as the tile does (shown, first list read) and selects the order `key`.
    static bool select(TFormYPPalixTakip &f, const QString &key)
    {
        return f.QSipM->locate(u"SIP_KOD"_s, key);
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        SetMainConnection(&db);
        erp = std::make_unique<Parties>(PartsDbSettings());
    }
    void cleanupTestCase()
    {
        erp.reset();
        SetMainConnection(nullptr);
    }
    void init()
    {
        CurrentUser = TrackingUser(u"Y"_s);
        db.execScript(u"DELETE FROM BAYIYPSPB; DELETE FROM BAYIYPSS; DELETE FROM LOG_BAYIYPSP; DELETE FROM BAYIYPSP;"
                      " DELETE FROM STOKMREQ;"
                      " INSERT INTO PERSONEL (PERS_ID, PERS_NAME) VALUES (90, 'Yıldız Çelik') ON CONFLICT DO NOTHING;"
                      " INSERT INTO SERVISLR (SER_KOD, SER_ADI, SER_ADI2, SEHIR, ORG_TIP, PER_YP) VALUES"
                      " ('0000700101', 'İLKER OTOMOTİV', 'İLKER OTO', 'SİVAS', 1, 90),"
                      " ('0000700202', 'ÇAĞLAR OTOBÜS', 'ÇAĞLAR OTOBÜS', 'MUĞLA', 2, 90),"
                      " ('0000700303', 'ŞİMŞEK TAŞIT', 'ŞİMŞEK TAŞIT', 'ORDU', 3, NULL) ON CONFLICT DO NOTHING;"
                      " DELETE FROM STOK WHERE STOK_KOD_NO LIKE 'HQT-%';"
                      " INSERT INTO STOK (STOK_NO, STOK_KOD_NO, STOK_ADI_TR, ORG_KOD) VALUES (9001, 'HQT-001', 'ÖN FREN DİSKİ', 2),"
                      " (9002, 'HQT-002', 'IŞIK ŞALTERİ', 1), (9003, 'HQT-002', 'IŞIK ŞALTERİ (ESKİ KART)', 1);"_s);
        for (const FixtureOrder &o : kOrders) {
            erp->order(QLatin1String(o.dealer), QLatin1String(o.order), o.statu, QLatin1String(o.quotation), o.org, o.hours);
            if (o.document) erp->document(QLatin1String(o.dealer), QLatin1String(o.quotation), QLatin1String(o.order));
        }
    }

    // Each tab lists exactly the orders of its states, one row per order, newest first.
    void tabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("orders");
        QTest::newRow("0") << 0 << u"Yeni Siparişler"_s << QStringList{u"HQ-NEW"_s};
        QTest::newRow("1") << 1 << u"Hatalı Siparişler"_s << QStringList{u"HQ-ERR"_s};
        QTest::newRow("2") << 2 << u"Aktarılmamış Siparişler"_s << QStringList{u"HQ-ACC"_s, u"HQ-INVNODOC"_s};
        QTest::newRow("3") << 3 << u"Aktarılmış Siparişler"_s << QStringList{u"HQ-ACCDOC"_s, u"HQ-INV"_s};
        QTest::newRow("4") << 4 << u"İptal edilmiş Siparişler"_s << QStringList{u"HQ-CAN"_s};
        QTest::newRow("5") << 5 << u"Teknik Kampanya Siparişleri"_s << QStringList{u"HQ-CAMP"_s};
        QTest::newRow("6") << 6 << u"Sorgulama Talepleri"_s << QStringList{u"HQ-QRY"_s};
        QTest::newRow("7") << 7 << u"Sorgulama Sonucu"_s << QStringList{u"HQ-ANS"_s};
        QStringList all;
        for (const FixtureOrder &o : kOrders) all << QLatin1String(o.order);
        QTest::newRow("8") << 8 << u"Tümü"_s << all;
    }
    void tabs()
    {
        QFETCH(int, tab);
        QFETCH(QString, caption);
        QFETCH(QStringList, orders);
        ScriptedUiScope ui;
        ui->setFailOnMessage(true);
        TFormYPPalixTakip f;
        f.show();
        QCOMPARE(f.TabControl1->tabText(tab), caption);
        f.TabControl1->setCurrentIndex(tab);
        QCOMPARE(shownOrders(f.QSipM), orders);
        if (tab == 3) {
            QVERIFY(select(f, u"HQ-INV"_s));
            QCOMPARE(f.QSipM->field(u"BELGE_NO"_s).asString(), u"4500999"_s);
            QCOMPARE(f.QSipM->field(u"SER_ADI2"_s).asString(), u"ŞİMŞEK TAŞIT"_s);
            QVERIFY(select(f, u"HQ-ACCDOC"_s));
            QCOMPARE(f.QSipM->field(u"SORUMLU"_s).asString(), u"Yıldız Çelik"_s);
            QCOMPARE(f.QSipM->field(u"STATU"_s).displayText(), u"Aktarıldı"_s);
        }
        if (tab == 8) SaveScreenshot(&f, u"parts_hq_tracking.png"_s);
        QCOMPARE(ui->unexpected(), 0);
    }

    // What each right shows, where the form opens, and an organisation-bound user's view.
    void rights_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("org");
        QTest::addColumn<int>("startTab");
        QTest::addColumn<bool>("writes");    // "Sap Kontrol", "Sil", "İptal"
        QTest::addColumn<bool>("approves");  // "Onayla"
        QTest::addColumn<QStringList>("allOrders");
        QStringList all;
        for (const FixtureOrder &o : kOrders) all << QLatin1String(o.order);
        QStringList bus;
        for (const FixtureOrder &o : kOrders)
            if (o.org == 2) bus << QLatin1String(o.order);
        QTest::newRow("Y") << u"Y"_s << 3 << 0 << true << false << all;
        QTest::newRow("N") << u"N"_s << 3 << 5 << false << true << all;
        QTest::newRow("O") << u"O"_s << 3 << 0 << false << false << all;
        QTest::newRow("Y bus only") << u"Y"_s << 2 << 0 << true << false << bus;
    }
    void rights()
    {
        QFETCH(QString, right);
        QFETCH(int, org);
        QFETCH(int, startTab);
        QFETCH(bool, writes);
        QFETCH(bool, approves);
        QFETCH(QStringList, allOrders);
        CurrentUser = TrackingUser(right, org);
        ScriptedUiScope ui;
        ui->setFailOnMessage(true);
        TFormYPPalixTakip f;
        f.show();
        QCOMPARE(f.currentTab(), startTab);
        QCOMPARE(f.QSipM->isActive(), true);
        QCOMPARE(!f.btnSapKontrol->isHidden(), writes);
        QCOMPARE(!f.btnSil->isHidden(), writes);
        QCOMPARE(f.Iptal1->isVisible(), writes);
        QCOMPARE(f.Onayla1->isVisible(), approves);
        for (int tab = 0; tab < 9; ++tab) {
            f.TabControl1->setCurrentIndex(tab);
            QCOMPARE(f.Onayla1->isEnabled(), approves && tab == 5);
            QCOMPARE(f.btnSil->isEnabled(), writes && (tab == 1 || tab == 4 || tab == 5));
        }
        QCOMPARE(shownOrders(f.QSipM), allOrders);
        QCOMPARE(f.cxBayiOrg->isEnabled(), org == 3);
        if (org == 2) {
            QCOMPARE(f.chosenOrg(), 2);
            for (int i = 1; i < f.Edit1->count(); ++i)   // only bus dealers to choose
                QVERIFY2(f.Edit1->itemData(i).toString() != u"0000700101"_s, qPrintable(f.Edit1->itemText(i)));
            QVERIFY(f.Edit1->findData(u"0000700202"_s) > 0);
        }
        QCOMPARE(ui->unexpected(), 0);
    }

    // The filters: dealer and organisation narrow every tab; a quotation number not on the tab
    // moves to "Tümü", where an unknown one stays empty; "Filtre Kaldır" drops only the dealer.
    void filters()
    {
        ScriptedUiScope ui;
        ui->setFailOnMessage(true);
        TFormYPPalixTakip f;
        f.show();
        f.TabControl1->setCurrentIndex(8);
        f.Edit1->setCurrentIndex(f.Edit1->findData(u"0000700303"_s));
        f.btnFiltreleClick();
        QCOMPARE(shownOrders(f.QSipM), (QStringList{u"HQ-INV"_s, u"HQ-INVNODOC"_s, u"HQ-ANS"_s}));
        f.cxBayiOrg->setCurrentIndex(f.cxBayiOrg->findData(1));
        f.btnFiltreleClick();
        QCOMPARE(shownOrders(f.QSipM), (QStringList{u"HQ-INVNODOC"_s, u"HQ-ANS"_s}));

        f.btnFiltreKaldirClick();   // the dealer goes, the organisation stays
        QCOMPARE(f.chosenDealer(), QString());
        QCOMPARE(f.chosenOrg(), 1);
        QCOMPARE(shownOrders(f.QSipM), (QStringList{u"HQ-NEW"_s, u"HQ-ACC"_s, u"HQ-INVNODOC"_s, u"HQ-CAN"_s, u"HQ-ANS"_s}));

        // A quotation of an answered query, looked for on the new orders.
        f.cxBayiOrg->setCurrentIndex(0);
        f.TabControl1->setCurrentIndex(0);
        f.editTeklifNo->setText(u"3100005"_s);
        QTest::keyClick(f.editTeklifNo, Qt::Key_Return);
        QCOMPARE(f.currentTab(), 8);
        QCOMPARE(shownOrders(f.QSipM), QStringList{u"HQ-ANS"_s});
        f.btnFiltreKaldirClick();
        QCOMPARE(f.editTeklifNo->text(), u"3100005"_s);
        QCOMPARE(shownOrders(f.QSipM), QStringList{u"HQ-ANS"_s});
        // On "Tümü" a quotation that matches nothing stays empty there.
        f.editTeklifNo->setText(u"3199999"_s);
        f.btnFiltreleClick();
        QCOMPARE(f.currentTab(), 8);
        QVERIFY(f.QSipM->isEmpty());
        // A quotation found on the tab shown stays there.
        f.editTeklifNo->setText(u"3100003"_s);
        f.TabControl1->setCurrentIndex(3);
        f.btnFiltreleClick();
        QCOMPARE(f.currentTab(), 3);
        QCOMPARE(shownOrders(f.QSipM), QStringList{u"HQ-INV"_s});
        QCOMPARE(ui->unexpected(), 0);
    }

    // Every 30 s the new orders are read again, only while tab 0 is shown and the form is the
    // active window; an order the transfer writes between two ticks appears at the second.
    void timer()
    {
        ManualClockScope clock;
        ScriptedUiScope ui;
        ui->setFailOnMessage(true);
        TFormYPPalixTakip f;
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(shownOrders(f.QSipM), QStringList{u"HQ-NEW"_s});
        clock->advance(TFormYPPalixTakip::TimerIntervalMs);   // a tick with nothing new
        erp->order(u"0000700202"_s, u"HQ-NEW2"_s, 0, {}, 2, 0);
        clock->advance(TFormYPPalixTakip::TimerIntervalMs - 1);
        QCOMPARE(shownOrders(f.QSipM), QStringList{u"HQ-NEW"_s});
        clock->advance(1);
        QCOMPARE(shownOrders(f.QSipM), (QStringList{u"HQ-NEW2"_s, u"HQ-NEW"_s}));

        // Another window active: the list stays as it is.
        erp->order(u"0000700101"_s, u"HQ-NEW3"_s, 0, {}, 1, 0);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        clock->advance(TFormYPPalixTakip::TimerIntervalMs);
        QCOMPARE(int(shownOrders(f.QSipM).size()), 2);
        other.close();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Another tab: untouched by the timer.
        f.TabControl1->setCurrentIndex(1);
        erp->order(u"0000700101"_s, u"HQ-ERR2"_s, 2, {}, 1, 0);
        clock->advance(TFormYPPalixTakip::TimerIntervalMs);
        QCOMPARE(shownOrders(f.QSipM), QStringList{u"HQ-ERR"_s});
        f.TabControl1->setCurrentIndex(0);
        QCOMPARE(int(shownOrders(f.QSipM).size()), 3);
        QCOMPARE(ui->unexpected(), 0);
    }

    // "Onayla" and "İptal" write only lines still in the state the list showed, stamped with the
    // personnel code and the server time; otherwise nothing changes and the user is told.
    void stateChanges_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("perKod");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("erpMovesTo");   // -1: the ERP leaves it
        QTest::addColumn<int>("statuAfter");
        QTest::addColumn<QString>("shown");    // message, empty: none
        const QString moved = u"Siparişin durumu bu arada değişmiş; hiçbir satır değiştirilmedi. Liste yeniden okundu."_s;
        QTest::newRow("approve") << u"N"_s << u"17"_s << 5 << u"HQ-CAMP"_s << -1 << 0 << QString();
        QTest::newRow("approve after the ERP moved it") << u"N"_s << u"17"_s << 5 << u"HQ-CAMP"_s << 1 << 1 << moved;
        QTest::newRow("cancel a new order") << u"Y"_s << u"17"_s << 8 << u"HQ-NEW"_s << -1 << 4 << QString();
        QTest::newRow("cancel an invoiced order") << u"Y"_s << u"17"_s << 3 << u"HQ-INV"_s << -1 << 4 << QString();
        QTest::newRow("cancel after the ERP took it") << u"Y"_s << u"17"_s << 0 << u"HQ-NEW"_s << 1 << 1 << moved;
        QTest::newRow("personnel code not a number")
            << u"Y"_s << u"P07"_s << 0 << u"HQ-NEW"_s << -1 << 0 << u"Personel kodunuz (P07) tam sayı değil; sipariş değiştirilmedi."_s;
        QTest::newRow("personnel code too large")
            << u"N"_s << u"40000"_s << 5 << u"HQ-CAMP"_s << -1 << 9 << u"Personel kodunuz (40000) tam sayı değil; sipariş değiştirilmedi."_s;
    }
    void stateChanges()
    {
        QFETCH(QString, right);
        QFETCH(QString, perKod);
        QFETCH(int, tab);
        QFETCH(QString, order);
        QFETCH(int, erpMovesTo);
        QFETCH(int, statuAfter);
        QFETCH(QString, shown);
        CurrentUser = TrackingUser(right, 3, perKod);
        ScriptedUiScope ui;
        TFormYPPalixTakip f;
        f.show();
        f.TabControl1->setCurrentIndex(tab);
        QVERIFY(select(f, order));
        const bool refused = shown.startsWith(u"Personel"_s);
        if (!refused) ui->answer(Answer::Yes);
        if (erpMovesTo >= 0) erp->setState(order, erpMovesTo);
        if (right == u"N"_s) f.OnaylaClick();
        else f.IptalClick();
        QVERIFY(ui->drained());
        QCOMPARE(int(ui->questions.size()), refused ? 0 : 1);
        if (!refused)
            QCOMPARE(ui->questions.value(0), right == u"N"_s ? u"Siparişi Onaylamak İstiyor musunuz?"_s : u"Sipariş İptal Edilecek ?"_s);
        QCOMPARE(int(ui->messages.size() - ui->questions.size()), shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty()) QCOMPARE(ui->lastText(), shown);
        const QVariantList r = erp->row(u"SELECT min(STATU), max(STATU), count(ONAY_USER), max(ONAY_USER),"
                                        " count(*) FILTER (WHERE ONAY_DATE > clock_timestamp() - interval '1 minute')"
                                        " FROM BAYIYPSP WHERE SIP_KOD = :S"_s, {{u"S"_s, order}});
        QCOMPARE(r.value(0).toInt(), statuAfter);
        QCOMPARE(r.value(1).toInt(), statuAfter);
        const bool written = shown.isEmpty();
        QCOMPARE(r.value(2).toInt(), written ? 3 : 0);
        QCOMPARE(r.value(4).toInt(), written ? 3 : 0);
        if (written) QCOMPARE(r.value(3).toInt(), 17);
        // The list was read again: an order that left the tab is gone from it.
        if (written && tab != 8) QVERIFY(!shownOrders(f.QSipM).contains(order));
    }

    // "Sil" removes every line of an order in state 2, 4 or 9 and keeps its messages; an order
    // the ERP has moved on in the meantime stays whole.
    void deleteOrder_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("erpMovesTo");
        QTest::addColumn<int>("linesAfter");
        QTest::newRow("erroneous") << 1 << u"HQ-ERR"_s << -1 << 0;
        QTest::newRow("cancelled") << 4 << u"HQ-CAN"_s << -1 << 0;
        QTest::newRow("campaign") << 5 << u"HQ-CAMP"_s << -1 << 0;
        QTest::newRow("erroneous, meanwhile accepted") << 1 << u"HQ-ERR"_s << 1 << 3;
    }
    void deleteOrder()
    {
        QFETCH(int, tab);
        QFETCH(QString, order);
        QFETCH(int, erpMovesTo);
        QFETCH(int, linesAfter);
        erp->message(u"0000700202"_s, order, u"Hata mesajı"_s);
        ScriptedUiScope ui;
        TFormYPPalixTakip f;
        f.show();
        f.TabControl1->setCurrentIndex(tab);
        QVERIFY(select(f, order));
        if (erpMovesTo >= 0) erp->setState(order, erpMovesTo);
        ui->answer(Answer::Yes);
        f.btnSil->click();
        QVERIFY(ui->drained());
        QCOMPARE(ui->questions, QStringList{u"Sipariş Silinsin mi?"_s});
        QCOMPARE(int(ui->messages.size()), 1);
        QCOMPARE(erp->count(u"SELECT count(*) FROM BAYIYPSP WHERE SIP_KOD = :S"_s, {{u"S"_s, order}}), linesAfter);
        QCOMPARE(erp->count(u"SELECT count(*) FROM LOG_BAYIYPSP WHERE SIP_KOD = :S"_s, {{u"S"_s, order}}), 1);
        QCOMPARE(shownOrders(f.QSipM).contains(order), false);
        QCOMPARE(erp->count(u"SELECT count(*) FROM BAYIYPSP"_s), 30 - 3 + linesAfter);
    }

    // "Sap Kontrol" queues one document request per recent order with a quotation and no ERP
    // order; what the queue already holds, old orders and ordered ones are left out. The ERP
    // order is matched by order key, so an order with one is never queued.
    void sapKontrol_data()
    {
        QTest::addColumn<int>("org");
        QTest::addColumn<QStringList>("queued");   // quotation:organisation
        QTest::newRow("all") << 0 << QStringList{u"3100001:OM"_s, u"3100004:OM"_s, u"3100005:OM"_s, u"3200001:OB"_s};
        QTest::newRow("bus") << 2 << QStringList{u"3200001:OB"_s, u"3200002:OB"_s};
    }
    void sapKontrol()
    {
        QFETCH(int, org);
        QFETCH(QStringList, queued);
        erp->order(u"0000700202"_s, u"HQ-OLD"_s, 1, u"3200009"_s, 2, 0, 2, 31);
        erp->order(u"0000700202"_s, u"HQ-BUS"_s, 1, u"3200001"_s, 2, 0, 2, 29);
        // A bus order whose quotation was queued for the automotive side only.
        erp->order(u"0000700202"_s, u"HQ-BUS2"_s, 1, u"3200002"_s, 2, 0, 2, 1);
        erp->db().exec(u"INSERT INTO STOKMREQ (STOK_KOD, RENK, STOK_TIP, ORG_TIP) VALUES ('3200002', 'ZZ', 'B', 'OM'),"
                       " ('3100005', 'ZZ', 'P', 'OM')"_s);
        CurrentUser = TrackingUser(u"Y"_s, org == 0 ? 3 : org);
        ScriptedUiScope ui;
        ui->setFailOnMessage(true);
        TFormYPPalixTakip f;
        f.show();
        const int before = erp->count(u"SELECT max(REQ_ID) FROM STOKMREQ"_s);
        f.btnSapKontrol->click();
        const auto queue = [this, before] {
            QStringList out;
            const PgResult r = erp->db().exec(u"SELECT STOK_KOD || ':' || ORG_TIP FROM STOKMREQ WHERE STOK_TIP = 'B'"
                                              " AND REQ_ID > :R ORDER BY 1"_s, {{u"R"_s, before}});
            for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).toString();
            return out;
        };
        QCOMPARE(queue(), queued);
        // A second check finds everything queued.
        f.btnSapKontrol->click();
        QCOMPARE(queue(), queued);
        QCOMPARE(ui->unexpected(), 0);
    }

    // The requests of one check are queued together: the queue refusing the second request
    // leaves the first one out too.
    void sapKontrolAllOrNothing()
    {
        erp->db().execScript(u"CREATE OR REPLACE FUNCTION TST_REFUSE_REQ() RETURNS trigger LANGUAGE plpgsql AS $$"
                             " BEGIN IF EXISTS (SELECT 1 FROM STOKMREQ) THEN RAISE EXCEPTION 'kuyruk dolu'; END IF; RETURN NEW; END $$;"
                             " CREATE TRIGGER TST_REFUSE BEFORE INSERT ON STOKMREQ FOR EACH ROW EXECUTE FUNCTION TST_REFUSE_REQ();"_s);
        ScriptedUiScope ui;
        TFormYPPalixTakip f;
        f.show();
        f.btnSapKontrol->click();
        erp->db().execScript(u"DROP TRIGGER TST_REFUSE ON STOKMREQ; DROP FUNCTION TST_REFUSE_REQ();"_s);
        QVERIFY(ui->lastText().startsWith(u"Hata:"_s));
        QCOMPARE(erp->count(u"SELECT count(*) FROM STOKMREQ"_s), 0);
        QVERIFY(!db.inTransaction());
    }

    // The selected order's lines (part names once per code), messages, documents and document
    // lines; an order without quotation number has no document flow.
    void details()
    {
        erp->message(u"0000700303"_s, u"HQ-INV"_s, u"Fatura kesildi"_s);
        erp->document(u"0000700303"_s, u"3100003"_s, u"HQ-INV"_s, u"M"_s, u"9000123"_s);
        erp->db().exec(u"INSERT INTO BAYIYPSPB (TES_NO, FAT_NO, SIP_NO, TEK_NO, STOK_KOD, FIYAT, MIKTAR, MUS_TES, STATU, STATU_2)"
                       " VALUES ('8000123', '9000123', '4500999', '3100003', 'HQT-001', 120.5, 2, '0000700303', 1, 1)"_s);
        ScriptedUiScope ui;
        ui->setFailOnMessage(true);
        TFormYPPalixTakip f;
        f.show();
        f.TabControl1->setCurrentIndex(8);
        QVERIFY(select(f, u"HQ-INV"_s));
        QCOMPARE(f.QSipD->recordCount(), 3);
        QCOMPARE(f.QSipD->rowValue(1, u"STOK_ADI_TR"_s).toString(), u"IŞIK ŞALTERİ"_s);
        QCOMPARE(f.QLog->recordCount(), 1);
        QCOMPARE(f.QBelgeS->recordCount(), 2);
        QCOMPARE(f.QBelgeS->rowValue(1, u"BELGE_TIP"_s).toString(), u"Fatura"_s);
        QCOMPARE(f.QBelgeB->recordCount(), 1);
        f.pcDetay->setCurrentIndex(1);
        SaveScreenshot(&f, u"parts_hq_tracking_documents.png"_s);
        QVERIFY(select(f, u"HQ-NEW"_s));
        QCOMPARE(f.QSipD->recordCount(), 3);
        QCOMPARE(f.QBelgeS->recordCount(), 0);
        QCOMPARE(f.QBelgeB->recordCount(), 0);
        // The attachments of the order by dealer and the dealer's order number.
        QList<QVariantList> calls;
        auto saved = Neighbours().showDocuments;
        Neighbours().showDocuments = [&calls](int module, const QVariant &ref, int id, int sub) {
            calls << QVariantList{module, ref, id, sub};
            return 0;
        };
        f.btnDokumanClick();
        Neighbours().showDocuments = saved;
        QCOMPARE(calls, (QList<QVariantList>{{115, u"0000700101/5006"_s, 0, 0}}));
    }

    // The print of the selected order: as PDF read back by pdftotext, as RTF, xlsx and text
    // through "Seçileni Dök" read back by their readers.
    void print()
    {
        ScriptedUiScope ui;
        TFormYPPalixTakip f;
        f.show();
        f.TabControl1->setCurrentIndex(8);
        QVERIFY(select(f, u"HQ-ERR"_s));
        const TrackingOrderPrint p = f.selectedOrderPrint();
        QCOMPARE(int(p.lines.size()), 3);
        QCOMPARE(p.lines[0], (QStringList{u"1."_s, u"HQT-001"_s, u"ÖN FREN DİSKİ"_s, u"2"_s, u"0"_s}));
        const QString today = QDate::currentDate().toString(u"dd.MM.yyyy"_s);
        const QString dated = u"Döküm Trh: "_s + today;
        QTemporaryDir dir;

        const QString pdf = dir.filePath(u"siparis.pdf"_s);
        QCOMPARE(WritePdf(BuildTrackingPrint(p), pdf), QString());
        const QString text = PdfText(pdf);
        for (const QString &s : {u"Alınan Siparişler"_s, u"Bayi Kodu : 0000700202"_s, u"Bayi Adı : ÇAĞLAR OTOBÜS"_s,
                                 u"Sipariş No : HQ-ERR"_s, u"SiparişTürü : S"_s, u"Stok Kodu"_s, u"Sip.Mik."_s, u"Durumu"_s,
                                 u"IŞIK ŞALTERİ"_s, dated, u"Sayfa 1 / 1"_s})
            QVERIFY2(text.contains(s), qPrintable(s + u" in\n"_s + text));
        QVERIFY(text.contains(QRegularExpression(u"3\\.\\s+HQT-001\\s+ÖN FREN DİSKİ\\s+6"_s)));
        if (ScreenshotsWanted()) QFile::copy(pdf, qEnvironmentVariable("VELMORA_SCREENSHOT_DIR") + u"/parts_hq_tracking_print.pdf"_s);

        // The preview.
        bool previewed = false;
        ui->onDialog(u"PrintPreview"_s, [&](QDialog *d) {
            previewed = true;
            SaveScreenshot(d, u"parts_hq_tracking_preview.png"_s);
            return int(QDialog::Rejected);
        });
        f.cbYazim->setCurrentIndex(0);
        f.btnSecileniDok->click();
        QVERIFY(previewed);

        // Word: RTF. Every letter beyond ASCII is a Unicode escape; LibreOffice reads it back
        // where it is installed.
        f.cbYazim->setCurrentIndex(1);
        ui->fileName(dir.filePath(u"siparis"_s));
        f.btnSecileniDok->click();
        QFile rtfFile(dir.filePath(u"siparis.rtf"_s));
        QVERIFY(rtfFile.open(QIODevice::ReadOnly));
        const QByteArray rtf = rtfFile.readAll();
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QCOMPARE(rtf.count('{'), rtf.count('}'));
        QVERIFY(rtf.contains("\\u304?"));   // İ of "DİSKİ"
        QVERIFY(rtf.contains("\\u350?"));   // Ş of "ŞALTERİ"
        // Read back where LibreOffice Writer is installed (a null text: it is not).
        const QString t = OfficeDocumentText(rtfFile.fileName());
        if (!t.isNull())
            for (const QString &s : {u"Alınan Siparişler"_s, u"ÇAĞLAR OTOBÜS"_s, u"IŞIK ŞALTERİ"_s, dated})
                QVERIFY2(t.contains(s), qPrintable(s + u" in\n"_s + t));

        // Excel: an .xlsx workbook, also when the name says .xls.
        f.cbYazim->setCurrentIndex(2);
        ui->fileName(dir.filePath(u"siparis.xls"_s));
        f.btnSecileniDok->click();
        const QString cells = XlsxCells(dir.filePath(u"siparis.xlsx"_s));
        for (const QString &s : {u"Alınan Siparişler"_s, u"Bayi Adı|ÇAĞLAR OTOBÜS"_s, u"Sipariş No|HQ-ERR"_s,
                                 u"|Stok Kodu|Stok Adı|Sip.Mik.|Durumu"_s, dated})
            QVERIFY2(cells.contains(s), qPrintable(s + u" in\n"_s + cells));
        QVERIFY2(cells.contains(QRegularExpression(u"\\n2\\.\\|HQT-002\\|IŞIK ŞALTERİ\\|4(\\.0)?\\|0"_s)), qPrintable(cells));

        // Text: UTF-8.
        f.cbYazim->setCurrentIndex(3);
        ui->fileName(dir.filePath(u"siparis.txt"_s));
        f.btnSecileniDok->click();
        QFile txt(dir.filePath(u"siparis.txt"_s));
        QVERIFY(txt.open(QIODevice::ReadOnly));
        const QString plain = QString::fromUtf8(txt.readAll());
        QVERIFY2(plain.contains(u"Bayi Adı        : ÇAĞLAR OTOBÜS"_s), qPrintable(plain));
        QVERIFY2(plain.contains(QRegularExpression(u"2\\.\\s+HQT-002\\s+IŞIK ŞALTERİ\\s+4\\s+0"_s)), qPrintable(plain));
        QVERIFY(ui->drained());
        QCOMPARE(ui->unexpected(), 0);
    }

    // "Raporlar": the orders of one day in every state, narrowed to the organisation.
    void dayReport()
    {
        erp->order(u"0000700101"_s, u"HQ-DÜN"_s, 3, u"3300001"_s, 1, 29, 2, 1);
        erp->order(u"0000700202"_s, u"HQ-DÜN2"_s, 0, {}, 2, 30, 2, 1);
        ScriptedUiScope ui;
        ui->setFailOnMessage(true);
        TFormYPPalixTakip f;
        f.show();
        f.PageControl1->setCurrentIndex(1);
        f.deRaporGun->setDate(QDate::currentDate().addDays(-1));
        f.btnListele->click();
        QCOMPARE(shownOrders(f.QRapor), (QStringList{u"HQ-DÜN"_s, u"HQ-DÜN2"_s}));
        QCOMPARE(f.QRapor->field(u"TARIH"_s).asDate(), QDate::currentDate().addDays(-1));
        f.cxBayiOrg->setCurrentIndex(f.cxBayiOrg->findData(2));
        f.btnListele->click();
        QCOMPARE(shownOrders(f.QRapor), QStringList{u"HQ-DÜN2"_s});
        f.deRaporGun->setDate(QDate::currentDate());
        f.cxBayiOrg->setCurrentIndex(0);
        f.btnListele->click();
        QCOMPARE(f.QRapor->recordCount(), int(std::size(kOrders)));
        QCOMPARE(ui->unexpected(), 0);
    }
};

VELMORA_TEST_MAIN(TstHqOrderTracking)
#include "tst_hq_order_tracking.moc"
