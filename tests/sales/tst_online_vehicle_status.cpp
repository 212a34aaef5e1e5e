// The online vehicle status report with the tests playing the ERP on a connection of their
// own, on the manual clock: the report ready at the first check (0 waits counted), after
// exactly 6, never (the warning after 12, an empty grid); the window painting during the
// waits; the state-change menu and every SONUC answer; no dealer; the right.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/services/erp_request.h"
#include "sales/online_vehicle_status.h"
#include "sales/sales_services.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/fake_erp.h"
#include "tests/support/manual_clock_scope.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kDealer = u"0000600225"_s;

QStringList column(Dataset *d, const QString &field)
{
    QStringList out;
    if (!d->isActive()) return out;
    for (int r = 0; r < d->recordCount(); ++r) out << d->rowValue(r, field).toString();
    return out;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

} // namespace

class TstOnlineVehicleStatus : public QObject {
    Q_OBJECT
    SalesMainConnection db;
    std::unique_ptr<FakeErp> erp;

    const QList<FakeErp::VehicleStatusRow> rows{{u"OT9001"_s, u"TSTSASE9001"_s, u"BY"_s, u"Bayiye Yolda"_s},
                                                {u"OT9002"_s, u"TSTSASE9002"_s, u"YL"_s, u"Yolda"_s},
                                                {u"OT9003"_s, u"TSTSASE9003"_s, u"BD"_s, u"Bayide"_s}};

private Q_SLOTS:
    void initTestCase()
    {
        erp = std::make_unique<FakeErp>(SalesDbSettings());
    }
    void cleanupTestCase()
    {
        erp.reset();
    }
    void init()
    {
        CurrentUser = SalesUser();
        CurrentUser.diger03 = u"Y"_s;
        db.execScript(u"DELETE FROM ERPREQ WHERE REQ_TUR = 'ARACDURUM'; DELETE FROM ARACBAYIDURUM;"
                      "DELETE FROM ARACDURUMRAP WHERE BAYI_KOD = '0000600225';"
                      "DELETE FROM ERPDAMGA WHERE KIND = 'ARACDURUM' AND ANAHTAR = '0000600225';"_s);
    }

    // The report ready at the first check, after exactly six waits, or never; the window
    // paints while the run waits.
    void waits_data()
    {
        QTest::addColumn<int>("answerAt");   // check before which the ERP answers; -1 never
        QTest::addColumn<QString>("counter");
        QTest::newRow("ready at the first check") << 0 << u"0"_s;
        QTest::newRow("after exactly 6 waits") << 6 << u"6"_s;
        QTest::newRow("never") << -1 << u"12"_s;
    }
    void waits()
    {
        QFETCH(int, answerAt);
        QFETCH(QString, counter);
        ManualClockScope clock;
        ScriptedUiScope ui;
        // An older report, stamped yesterday: never fresh for a new request.
        erp->answerVehicleStatus(kDealer, {{u"OT8000"_s, u"OLDSASE"_s}}, -86400000);
        TFormSapAracDurum f;
        f.show();
        f.setDealer(kDealer);
        PaintCounter painted;
        f.lblSayac->installEventFilter(&painted);
        QTest::mouseClick(f.btnRapor, Qt::LeftButton);
        QVERIFY(f.running());
        QTest::mouseClick(f.btnRapor, Qt::LeftButton);   // a second run is not started
        QCOMPARE(db.exec(u"SELECT count(*) FROM ERPREQ WHERE REQ_TUR = 'ARACDURUM' AND ANAHTAR = :B"_s, {{"B", kDealer}}).value(0, 0).toInt(), 1);
        int k = 0, paintsWhileWaiting = 0;
        while (f.running() && k < 40) {
            if (k == answerAt) erp->answerVehicleStatus(kDealer, rows);
            const int before = painted.paints;
            f.lblSayac->update();
            QApplication::processEvents();
            if (painted.paints > before) ++paintsWhileWaiting;
            clock->advance(ErpWaitMs());
            ++k;
        }
        QVERIFY(!f.running());
        QCOMPARE(f.lblSayac->text(), counter);
        QVERIFY2(paintsWhileWaiting >= 1, "the window paints during the waits");
        if (answerAt < 0) {
            QCOMPARE(ui->texts(), QStringList{u"Rapor hazırlanamadı lütfen tekrar deneyiniz."_s});
            QCOMPARE(column(f.QRapor, u"EQUNR"_s), QStringList());
        } else {
            QCOMPARE(ui->texts(), QStringList());
            QCOMPARE(column(f.QRapor, u"EQUNR"_s), (QStringList{u"OT9001"_s, u"OT9002"_s, u"OT9003"_s}));
            QVERIFY(!f.lblSonRapor->text().isEmpty());
        }
        // The request carried the range of the boxes: the last seven days.
        QCOMPARE(db.exec(u"SELECT BIT_TARIH::date - BAS_TARIH::date, RENK FROM ERPREQ WHERE REQ_TUR = 'ARACDURUM'"_s).rowValues(0),
                 (QVariantList{7, u"ZZ"_s}));
        if (answerAt == 6) SaveScreenshot(&f, u"sales_online_vehicle_status.png"_s);
    }

    // The state menu follows the row's state and the right; the answers of the queue.
    void stateChanges()
    {
        ManualClockScope clock;
        ScriptedUiScope ui;
        erp->answerVehicleStatus(kDealer, rows);
        TFormSapAracDurum f;
        f.show();
        f.setDealer(kDealer);
        QTest::mouseClick(f.btnSonRapor, Qt::LeftButton);
        QCOMPARE(f.QRapor->recordCount(), 3);
        auto enabled = [&](int row) -> QString {
            f.QRapor->setRecNo(row);
            const QList<QAction *> a = f.stateMenu()->actions();
            return QString::number(int(a.at(0)->isEnabled())) + QString::number(int(a.at(1)->isEnabled()));
        };
        QCOMPARE(enabled(0), u"10"_s);
        QCOMPARE(enabled(1), u"01"_s);
        QCOMPARE(enabled(2), u"00"_s);

        f.QRapor->setRecNo(0);
        f.stateMenu()->actions().at(0)->trigger();
        f.stateMenu()->actions().at(0)->trigger();
        f.QRapor->setRecNo(1);
        f.stateMenu()->actions().at(1)->trigger();
        // A vehicle that left the dealer's report meanwhile.
        db.execScript(u"DELETE FROM ARACDURUMRAP WHERE EQUNR = 'OT9001';"_s);
        f.QRapor->setRecNo(0);
        f.changeState(2);
        QCOMPARE(ui->texts(), (QStringList{u"Talebiniz iletildi."_s,
                                           u"Talep daha önce yapılmış. Lütfen daha sonra araç durumu sorgulayıp deneyiniz!"_s,
                                           u"Talebiniz iletildi."_s, u"Otpa ve/veya Bayi tanımsız"_s}));
        QCOMPARE(db.exec(u"SELECT string_agg(EQUNR || ':' || DURUM, ',' ORDER BY REQ_ID) FROM ARACBAYIDURUM"_s).value(0, 0).toString(),
                 u"OT9001:2,OT9002:3"_s);
        // Once the ERP has carried a change out, the same change may be asked again.
        db.execScript(u"UPDATE ARACBAYIDURUM SET CEVAP_DATE = clock_timestamp();"_s);
        QCOMPARE(db.exec(u"SELECT SONUC FROM SP_INS_ARACBAYIDURUM('0000600225', 'OT9002', 3)"_s).value(0, 0).toInt(), 1);
        QCOMPARE(db.exec(u"SELECT SONUC FROM SP_INS_ARACBAYIDURUM('YOKBAYI', 'OT9002', 3)"_s).value(0, 0).toInt(), -2);

        // Without `diger03` "Y" no change is offered.
        CurrentUser.diger03 = u"O"_s;
        QCOMPARE(enabled(1), u"00"_s);
        ui->clear();
        f.changeState(3);
        QCOMPARE(ui->texts(), QStringList());
    }

    // No dealer: "Bayi seçiniz!" and nothing asked; "H" opens nothing; one window.
    void dealerAndRight()
    {
        ScriptedUiScope ui;
        {
            TFormSapAracDurum f;
            f.show();
            QTest::mouseClick(f.btnRapor, Qt::LeftButton);
            QTest::mouseClick(f.btnSonRapor, Qt::LeftButton);
            QCOMPARE(ui->texts(), QStringList(2, u"Bayi seçiniz!"_s));
            QVERIFY(!f.running());
        }
        QCOMPARE(db.exec(u"SELECT count(*) FROM ERPREQ WHERE REQ_TUR = 'ARACDURUM'"_s).value(0, 0).toInt(), 0);
        auto windows = [] {
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"FormSapAracDurum"_s && w->isVisible()) ++n;
            return n;
        };
        CurrentUser.diger03 = u"H"_s;
        ShowOnlineVehicleStatus();
        QCOMPARE(windows(), 0);
        CurrentUser.diger03 = u"O"_s;
        ShowOnlineVehicleStatus();
        ShowOnlineVehicleStatus();
        QCOMPARE(windows(), 1);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"FormSapAracDurum"_s) w->close();
    }
};

VELMORA_TEST_MAIN(TstOnlineVehicleStatus)
#include "tst_online_vehicle_status.moc"
