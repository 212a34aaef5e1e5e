// Dealer vehicle orders: the plan warnings of an order's month, two connections reserving one
// vehicle at the same moment, a failure after the vehicle was taken, the order form walked
// from the list (answer, colour and model, reserve, cancel the option, reject, closing in
// edit, a read-only user), the stock picker's filters and refusal, the order list's filters
// and period, the printouts read back with pdftotext, and the customs values' Excel import.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/lists/liste_br.h"
#include "core/mainwin/main_window.h"
#include "core/runtime/runtime_state.h"
#include "core/services/neighbours.h"
#include "core/ui/clock.h"
#include "sales/sales_services.h"
#include "sales/vehicle_costs.h"
#include "sales/vehicle_orders.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/manual_clock_scope.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "tests/support/tool_output.h"
#include "velmora/commands.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <barrier>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

QList<int> orderNumbers(Dataset *d)
{
    QList<int> out;
    for (int r = 0; r < d->recordCount(); ++r) out << d->rowValue(r, u"SIP_NO"_s).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

TFormAracSipVer *orderForm()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFormAracSipVer *>(w)) return f;
    return nullptr;
}

void click(QPushButton *b)
{
    QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TstVehicleOrders : public QObject {
    Q_OBJECT
    SalesMainConnection db;

    QString row(const QString &sql)
    {
        const PgResult r = db.exec(sql);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList cells;
            for (const QVariant &v : r.rowValues(i)) cells << (v.isNull() ? u"-"_s : v.toString());
            out << cells.join(u'|');
        }
        return out.join(u'\n');
    }
    QString orderState(int no)
    {
        return row(u"SELECT CEVAP_KOD, CEVAP_PER, ONAY_TIP, ONAY_RENK, OPS_DURUM, OPS_ARCNO, OPS_SASE, GON_NOT FROM ARCSIP WHERE SIP_NO = %1"_s
                       .arg(no));
    }
    QString vehicleState(int no) { return row(u"SELECT OPSBAYI, OPSSIPNO FROM MODBIL_A WHERE MARCNO = %1"_s.arg(no)); }
    void closeOrderForm()
    {
        if (TFormAracSipVer *f = orderForm()) {
            if (f->QSip->isEditing()) f->QSip->cancel();
            delete f;
        }
    }

private Q_SLOTS:
    void init()
    {
        CurrentUser = SalesUser();
        CurrentUser.per_kod = u"P77"_s;
        // Period 2031/3: a waiting order 3001 (two wanted colours), 3002 approved at the other
        // dealer, 3003 waiting ('Y'), 3004 rejected, 3005 holding vehicle 60003, 3007 of a
        // dealer with a quote in its code and an empty answer; 3006 in April.
        db.execScript(u"DELETE FROM ARCSIP WHERE SIP_NO BETWEEN 3000 AND 3999; DELETE FROM MODBIL_A WHERE MARCNO >= 60000;"
                      "DELETE FROM POQ WHERE POQ_YIL >= 2030;"
                      "INSERT INTO ARCSIP (BAYI, SIP_NO, TARIH, PER_KOD, POQ_YIL, POQ_AY, POQ_TIP, SIP_TIP, SIP_RENK1, SIP_RENK2,"
                      " CEVAP_KOD, ONAY_TIP, ONAY_RENK, OPS_DURUM, OPS_ARCNO, GON_NOT) VALUES"
                      " ('0000600210', 3001, '2031-01-10', '001', 2031, 3, 'CITY15', 'CITY15', 'BYZ', 'SYH', NULL, NULL, NULL, NULL, NULL, 'Not'),"
                      " ('0000600225', 3002, '2031-01-10', NULL, 2031, 3, 'CITY15', 'CITY15', 'SYH', NULL, 'O', 'CITY15', 'SYH', 'Y', NULL, NULL),"
                      " ('0000600210', 3003, '2031-01-11', '002', 2031, 3, 'CARGO20', 'CARGO20', 'GRI', NULL, 'Y', NULL, NULL, NULL, NULL, NULL),"
                      " ('0000600210', 3004, '2031-01-12', '001', 2031, 3, 'CITY15', 'CITY15', 'KRM', NULL, 'R', NULL, NULL, NULL, NULL, NULL),"
                      " ('0000600210', 3005, '2031-01-12', '001', 2031, 3, 'CITY15', 'CITY15', 'BYZ', NULL, 'O', 'CITY15', 'BYZ', 'O', 60003, NULL),"
                      " ('0000600210', 3006, '2031-01-12', '001', 2031, 4, 'CITY15', 'CITY15', 'BYZ', NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
                      " ('06''001', 3007, '2031-01-13', NULL, 2031, 3, 'CITY15', 'CITY15', 'BYZ', NULL, '', NULL, NULL, NULL, NULL, NULL);"
                      "INSERT INTO MODBIL_A (MARCNO, MMKOD, MDLADI, RNKKOD, RNKADI, STKDRM, STKADT, TARIH, MSASNO, MYOLTR, MFIKTR, MSTKTR,"
                      " OPSBAYI, OPSSIPNO) VALUES"
                      " (60001, 'CITY15', 'City 1.5', 'BYZ', 'Buz Beyaz', 'S', 1, '2031-01-01', 'TSTSASE60001', '2030-11-01', '1899-12-30', '2030-12-20', NULL, NULL),"
                      " (60002, 'CITY15', 'City 1.5', 'SYH', 'Gece Siyahı', 'Y', 1, '2031-01-01', 'TSTSASE60002', '2030-12-28', NULL, NULL, NULL, NULL),"
                      " (60003, 'CITY15', 'City 1.5', 'BYZ', 'Buz Beyaz', 'S', 1, '2031-01-01', 'TSTSASE60003', NULL, NULL, NULL, '0000600210', 3005),"
                      " (60004, 'CARGO20', 'Cargo 2.0', 'GRI', 'Gümüş Gri', 'F', 2, '2031-01-01', 'TSTSASE60004', NULL, '2031-01-02', NULL, NULL, NULL);"_s);
    }
    void cleanup() { closeOrderForm(); }

    // The warning shown before the form, from the plan column of the order's month and the
    // approved orders of that dealer, year, month and model.
    void planWarnings_data()
    {
        QTest::addColumn<QVariant>("plan");      // POQ_3 of the plan row; invalid: no plan row
        QTest::addColumn<int>("approved");       // approved orders of 2030/3, CITY15
        QTest::addColumn<QVariant>("orderMonth");
        QTest::addColumn<QString>("warning");
        const QString none = u"Bu model için Ön Sipariş bulunmamaktadır!"_s;
        QTest::newRow("P = 0: no plan row") << QVariant() << 2 << QVariant(3) << none;
        QTest::newRow("O < P") << QVariant(4) << 3 << QVariant(3) << QString();
        QTest::newRow("O = P") << QVariant(4) << 4 << QVariant(3) << u"Sipariş limiti doldu!"_s;
        QTest::newRow("O > P") << QVariant(4) << 5 << QVariant(3) << u"Sipariş limitini aştı!"_s;
        QTest::newRow("empty plan month") << QVariant(QMetaType(QMetaType::Int)) << 1 << QVariant(3) << none;
        QTest::newRow("order without a month") << QVariant(4) << 0 << QVariant(QMetaType(QMetaType::Int)) << none;
        QTest::newRow("month out of range") << QVariant(4) << 0 << QVariant(13) << none;
    }
    void planWarnings()
    {
        QFETCH(QVariant, plan);
        QFETCH(int, approved);
        QFETCH(QVariant, orderMonth);
        QFETCH(QString, warning);
        if (plan.isValid())
            db.exec(u"INSERT INTO POQ (POQ_BAYI, POQ_YIL, POQ_MODEL, POQ_2, POQ_3, POQ_4) VALUES ('0000600210', 2030, 'CITY15', 9, :P, 9)"_s,
                    {{"P", plan}});
        for (int i = 0; i < approved; ++i)
            db.exec(u"INSERT INTO ARCSIP (BAYI, SIP_NO, POQ_YIL, POQ_AY, POQ_TIP, CEVAP_KOD) VALUES ('0000600210', :N, 2030, 3, 'CITY15', 'O')"_s,
                    {{"N", 3100 + i}});
        // Orders that never count: another dealer, month, model, or not approved.
        db.execScript(u"INSERT INTO ARCSIP (BAYI, SIP_NO, POQ_YIL, POQ_AY, POQ_TIP, CEVAP_KOD) VALUES"
                      " ('0000600225', 3190, 2030, 3, 'CITY15', 'O'), ('0000600210', 3191, 2030, 2, 'CITY15', 'O'),"
                      " ('0000600210', 3192, 2030, 3, 'CARGO20', 'O'), ('0000600210', 3193, 2030, 3, 'CITY15', 'R');"_s);
        db.exec(u"INSERT INTO ARCSIP (BAYI, SIP_NO, POQ_YIL, POQ_AY, POQ_TIP) VALUES ('0000600210', 3199, 2030, :M, 'CITY15')"_s,
                {{"M", orderMonth}});
        ScriptedUiScope ui;
        OpenVehicleOrder(u"0000600210"_s, 3199);
        QCOMPARE(ui->texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
        TFormAracSipVer *f = orderForm();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->lblOnayli->text(), QString::number(orderMonth.toInt() == 3 ? approved : 0));
        QCOMPARE(f->lblPlan->text(), warning == u"Bu model için Ön Sipariş bulunmamaktadır!"_s ? u"0"_s : u"4"_s);
    }

    // Two connections take one free vehicle for two orders at the same moment: exactly one
    // wins, the other is told the winner's order and its own order stays as it was; the
    // vehicle and the orders agree. Run many times.
    void reservationRace()
    {
        const ConnectionSettings settings = SalesDbSettings();
        for (int round = 0; round < 25; ++round) {
            db.execScript(u"UPDATE MODBIL_A SET OPSBAYI = NULL, OPSSIPNO = NULL, OPSTRH = NULL WHERE MARCNO = 60001;"
                          "UPDATE ARCSIP SET OPS_ARCNO = NULL, OPS_DURUM = 'Y', CEVAP_KOD = 'O' WHERE SIP_NO IN (3001, 3002);"_s);
            std::barrier both(2);
            QString refused[2];
            bool sawFree[2] = {false, false};
            auto reserveOn = [&](int i, const QString &dealer, int order) {
                PgConnection c;
                c.open(settings);
                sawFree[i] = c.exec(u"SELECT OPSSIPNO IS NULL FROM MODBIL_A WHERE MARCNO = 60001"_s).value(0, 0).toBool();
                both.arrive_and_wait();
                Transaction tx(c);
                refused[i] = ReserveVehicleForOrder(c, dealer, order, 60001);
                if (!refused[i].isEmpty()) return;
                c.exec(u"UPDATE ARCSIP SET OPS_ARCNO = 60001, OPS_DURUM = 'O' WHERE BAYI = :B AND SIP_NO = :S"_s, {{"B", dealer}, {"S", order}});
                tx.commit();
            };
            QString failed[2];
            auto reserve = [&](int i, const QString &dealer, int order) {
                try {
                    reserveOn(i, dealer, order);
                } catch (const std::exception &e) {
                    failed[i] = QString::fromUtf8(e.what());
                }
            };
            std::thread a(reserve, 0, u"0000600210"_s, 3001);
            std::thread b(reserve, 1, u"0000600225"_s, 3002);
            a.join();
            b.join();
            QCOMPARE(failed[0] + failed[1], QString());
            QVERIFY(sawFree[0] && sawFree[1]);
            QCOMPARE(int(refused[0].isEmpty()) + int(refused[1].isEmpty()), 1);
            const int winner = refused[0].isEmpty() ? 0 : 1;
            const QString winnerKey = winner == 0 ? u"0000600210|3001"_s : u"0000600225|3002"_s;
            QCOMPARE(refused[1 - winner], u"Bu araç %1 nolu siparişe opsiyonlanmış"_s.arg(QString(winnerKey).replace(u'|', u':')));
            QCOMPARE(vehicleState(60001), winnerKey);
            QCOMPARE(row(u"SELECT BAYI, SIP_NO FROM ARCSIP WHERE OPS_ARCNO = 60001"_s), winnerKey);
            QCOMPARE(orderState(winner == 0 ? 3002 : 3001).section(u'|', 4, 5), u"Y|-"_s);
        }
    }

    // A failure after the vehicle was taken (the order's update fails) leaves the vehicle free
    // and the order as it was; the form stays in edit with what was chosen.
    void failureAfterVehicleUpdate()
    {
        db.execScript(u"CREATE OR REPLACE FUNCTION TST_ARCSIP_FAIL() RETURNS trigger LANGUAGE plpgsql AS"
                      " $$ BEGIN RAISE EXCEPTION 'zorla'; END $$;"
                      "CREATE TRIGGER TST_ARCSIP_FAIL BEFORE UPDATE ON ARCSIP FOR EACH ROW WHEN (NEW.CEVAP_NOT = 'ZORLA')"
                      " EXECUTE FUNCTION TST_ARCSIP_FAIL();"_s);
        const QString before = orderState(3002);
        ScriptedUiScope ui;
        ui->onDialog(u"FormMerkezArcStok"_s, [](QDialog *d) {
            auto *s = static_cast<TFormMerkezArcStok *>(d);
            s->QStok->locate(u"MARCNO"_s, 60001);
            s->btnSecClick();
            return d->result();
        });
        OpenVehicleOrder(u"0000600225"_s, 3002);
        TFormAracSipVer *f = orderForm();
        click(f->btnAracSec);
        f->QSip->setValue(u"CEVAP_NOT"_s, u"ZORLA"_s);
        click(f->btnPost);
        db.execScript(u"DROP TRIGGER TST_ARCSIP_FAIL ON ARCSIP;"_s);
        QVERIFY(ui->lastText().startsWith(u"Hata:"_s));
        QCOMPARE(vehicleState(60001), u"-|-"_s);
        QCOMPARE(orderState(3002), before);
        QVERIFY(f->QSip->isEditing());
        QCOMPARE(f->QSip->value(u"OPS_ARCNO"_s).toInt(), 60001);
        // Without the failure the same edit saves both.
        f->QSip->setValue(u"CEVAP_NOT"_s, QString());
        click(f->btnPost);
        QCOMPARE(vehicleState(60001), u"0000600225|3002"_s);
    }

    // The walk: from the list into the order, approve without colour refused, colour and
    // model, save, reopen; reserve a vehicle, reject refused, cancel the option, reject;
    // closing in edit refused, another order kept out while in edit.
    void orderFormWalk()
    {
        ScriptedUiScope ui;
        ui->onDialog(u"FormAracSipVerBr"_s, [](QDialog *d) {
            auto *l = static_cast<TFormAracSipVerBr *>(d);
            l->QSipList->locate(u"SIP_NO"_s, 3001);
            click(l->btnDegistir);
            return int(QDialog::Rejected);
        });
        QCOMPARE(ShowVehicleOrderList(u"0000600210"_s, 2031, 3, 0), -1);
        TFormAracSipVer *f = orderForm();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->shownText(u"lblPersonelAdi"_s), u"Ayşe Yılmaz"_s);
        QCOMPARE(f->shownText(u"lblSipRenk1Adi"_s), u"Buz Beyaz"_s);
        QVERIFY(!f->btnPost->isEnabled() && !f->btnModelSec->isEnabled() && f->btnEdit->isEnabled() && f->btnKapat->isEnabled());
        ui->clear();

        click(f->btnSipOnay);
        QVERIFY(f->QSip->isEditing());
        QVERIFY(f->btnPost->isEnabled() && f->btnModelSec->isEnabled() && !f->btnKapat->isEnabled() && !f->btnPrint->isEnabled());
        QVERIFY(!f->btnOpsIptal->isEnabled());
        click(f->btnPost);
        QCOMPARE(ui->texts(), QStringList{u"Onaylanan siparişin rengi yada modeli belirtilmemiş!"_s});
        QVERIFY(f->QSip->isEditing());
        QCOMPARE(orderState(3001).section(u'|', 0, 0), u"-"_s);

        // Every way out is refused while in edit; so is another order.
        ui->clear();
        QVERIFY(!f->close());
        QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(f->isVisible());
        OpenVehicleOrder(u"0000600210"_s, 3003);
        QCOMPARE(ui->texts(), QStringList(3, u"Değişikliği Saklayın yada İptal Ediniz!"_s));
        QCOMPARE(f->QSip->value(u"SIP_NO"_s).toInt(), 3001);

        click(f->btnRenk1Onay);
        ui->onDialog(u"FormModelBr"_s, [](QDialog *d) {
            auto *l = static_cast<TFormListeBr *>(d);
            l->TableBr->locate(u"ARC_MODEL_KODU"_s, u"CITY15"_s);
            l->btnSelectClick();
            return d->result();
        });
        click(f->btnModelSec);
        QCOMPARE(f->shownText(u"lblOnayTipAdi"_s), u"City 1.5 Comfort"_s);
        SaveScreenshot(f, u"sales_vehicle_order.png"_s);
        click(f->btnPost);
        QVERIFY(!f->QSip->isEditing());
        QCOMPARE(orderState(3001), u"O|P77|CITY15|BYZ|-|-|-|Not"_s);
        QCOMPARE(db.exec(u"SELECT CEVAP_TRH = CURRENT_DATE, UPDATE_TRH > now() - interval '1 minute' FROM ARCSIP WHERE SIP_NO = 3001"_s)
                     .rowValues(0),
                 (QVariantList{true, true}));

        // Reopened, the order shows what was saved.
        ui->clear();
        OpenVehicleOrder(u"0000600210"_s, 3001);
        QCOMPARE(orderForm(), f);
        QCOMPARE(f->shownText(u"edONAY_RENK"_s), u"BYZ"_s);
        QCOMPARE(f->shownText(u"edCEVAP_KOD"_s), u"Onaylandı"_s);

        // Reserve: the picker opens on the free vehicles.
        int optionFilter = -1;
        QList<int> offered;
        ui->onDialog(u"FormMerkezArcStok"_s, [&](QDialog *d) {
            auto *s = static_cast<TFormMerkezArcStok *>(d);
            optionFilter = s->rgOpsiyon->checkedId();
            for (int r = 0; r < s->QStok->recordCount(); ++r) offered << s->QStok->rowValue(r, u"MARCNO"_s).toInt();
            s->QStok->locate(u"MARCNO"_s, 60001);
            SaveScreenshot(s, u"sales_stock_picker.png"_s);
            s->btnSecClick();
            return d->result();
        });
        click(f->btnAracSec);
        QCOMPARE(optionFilter, 2);
        QVERIFY(offered.contains(60001) && offered.contains(60002) && !offered.contains(60003));
        QCOMPARE(f->QSip->value(u"OPS_SASE"_s).toString(), u"TSTSASE60001"_s);
        QVERIFY2(f->QSip->value(u"OPS_TRH2"_s).isNull(), "a date of 1899 is not copied");
        QCOMPARE(f->QSip->value(u"OPS_TRH3"_s).toDate(), QDate(2030, 12, 20));
        QCOMPARE(vehicleState(60001), u"-|-"_s);
        click(f->btnPost);
        QCOMPARE(vehicleState(60001), u"0000600210|3001"_s);
        QCOMPARE(orderState(3001).section(u'|', 4, 6), u"O|60001|TSTSASE60001"_s);
        QVERIFY(f->btnOpsIptal->isEnabled());

        // A second vehicle needs the option cancelled; an optioned order is not rejected.
        ui->clear();
        click(f->btnAracSec);
        click(f->btnSipRed);
        QCOMPARE(ui->texts(), (QStringList{u"Farklı Araç seçmek için once opsiyonu kaldırınız!"_s,
                                           u"Opsiyonlanmış sipariş reddedilemez!"_s}));
        QVERIFY(!f->QSip->isEditing());

        ui->answer(Answer::No);
        click(f->btnOpsIptal);
        QCOMPARE(vehicleState(60001), u"0000600210|3001"_s);
        ui->answer(Answer::Yes);
        click(f->btnOpsIptal);
        QCOMPARE(vehicleState(60001), u"-|-"_s);
        QCOMPARE(orderState(3001).section(u'|', 4, 6), u"Y|-|-"_s);
        // The vehicle of another order is left as it is.
        QCOMPARE(vehicleState(60003), u"0000600210|3005"_s);

        click(f->btnSipRed);
        click(f->btnPost);
        QCOMPARE(orderState(3001).section(u'|', 0, 0), u"R"_s);
        QVERIFY(f->close());
    }

    // With `arac_sat` "O" the form only shows: no button changes the order.
    void readOnlyUser()
    {
        CurrentUser.arac_sat = u"O"_s;
        const QString before = orderState(3005) + vehicleState(60003);
        ScriptedUiScope ui;
        OpenVehicleOrder(u"0000600210"_s, 3005);
        TFormAracSipVer *f = orderForm();
        QVERIFY(f->isReadOnly());
        for (QPushButton *b : {f->btnEdit, f->btnSipOnay, f->btnSipRed, f->btnAracSec, f->btnOpsIptal, f->btnPost})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        f->btnEditClick();
        f->btnSipRedClick();
        f->btnAracSecClick();
        f->btnOpsIptalClick();
        f->btnPostClick();
        QVERIFY(!f->QSip->isEditing());
        QCOMPARE(orderState(3005) + vehicleState(60003), before);
        QVERIFY(f->btnPrint->isEnabled());
        QVERIFY(f->close());
    }

    // The stock list: both filters, the count caption, choosing a held vehicle refused.
    void stockList()
    {
        ScriptedUiScope ui;
        TFormMerkezArcStok s(2);
        auto shown = [&] {
            QList<int> out;
            for (int r = 0; r < s.QStok->recordCount(); ++r)
                if (s.QStok->rowValue(r, u"MARCNO"_s).toInt() >= 60000) out << s.QStok->rowValue(r, u"MARCNO"_s).toInt();
            return out;
        };
        QCOMPARE(s.rgOpsiyon->checkedId(), 0);
        QCOMPARE(shown(), (QList<int>{60004, 60001, 60002, 60003}));   // by model code
        s.rgFiltre->button(3)->click();
        s.rgOpsiyon->button(2)->click();
        QCOMPARE(shown(), QList<int>{60001});
        s.rgOpsiyon->button(1)->click();
        QCOMPARE(shown(), QList<int>{60003});
        QCOMPARE(s.lblKayit->text(), u"Listenen Kayıt Sayısı: %1"_s.arg(s.QStok->recordCount()));
        s.btnSecClick();
        QCOMPARE(ui->texts(), QStringList{u"Opsiyonlanmış araç seçilemez.!"_s});
        QCOMPARE(s.chosen(), -1);
        db.execScript(u"DELETE FROM MODBIL_A WHERE STKDRM = 'S' AND OPSSIPNO IS NOT NULL;"_s);
        s.reload();
        QCOMPARE(s.lblKayit->text(), u"Listenen Kayıt Sayısı: "_s);

        s.rgFiltre->button(0)->click();
        s.rgOpsiyon->button(0)->click();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"stok.pdf"_s);
        QCOMPARE(WritePdf(s.listPrint(), pdf), QString());
        const QString text = PdfText(pdf);
        for (const QString &t : {u"MERKEZ ARAÇ STOKLARI"_s, u"Gümüş Gri"_s, u"Kayıt Sayısı :"_s,
                                 u"Araç Sayısı :"_s, u"Fiktifte"_s})
            QVERIFY2(text.contains(t), qPrintable(t));
    }

    // The order list: the state filter table, the dealer (a quote in its code), the period.
    void orderList_data()
    {
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<int>>("orders");
        QTest::newRow("all") << QString() << 0 << QList<int>{3001, 3002, 3003, 3004, 3005, 3007};
        QTest::newRow("new: empty, null and Y") << QString() << 1 << QList<int>{3001, 3003, 3007};
        QTest::newRow("approved") << QString() << 2 << QList<int>{3002, 3005};
        QTest::newRow("rejected") << QString() << 3 << QList<int>{3004};
        QTest::newRow("not optioned") << QString() << 4 << QList<int>{3002};
        QTest::newRow("optioned") << QString() << 5 << QList<int>{3005};
        QTest::newRow("one dealer") << u"0000600225"_s << 0 << QList<int>{3002};
        QTest::newRow("a quote in the code") << u"06'001"_s << 0 << QList<int>{3007};
    }
    void orderList()
    {
        QFETCH(QString, dealer);
        QFETCH(int, state);
        QFETCH(QList<int>, orders);
        ScriptedUiScope ui;
        TFormAracSipVerBr l(dealer, 2031, 3, state);
        QCOMPARE(orderNumbers(l.QSipList), orders);
        QCOMPARE(l.btnSec->isVisibleTo(&l), state == 1);
        // Changes after the form is shown reload it.
        l.show();
        l.cbAy->setCurrentText(u"4"_s);
        QCOMPARE(orderNumbers(l.QSipList), dealer.isEmpty() && state <= 1 ? QList<int>{3006} : QList<int>{});
        // A year that is not a number cannot be typed.
        QTest::keyClicks(l.cbYil->lineEdit(), u"x"_s);
        QCOMPARE(l.cbYil->currentText(), u"2031"_s);
    }

    // Year 0: the month 75 days ahead (20 October gives January of the next year); the
    // picker's "Seç" returns the order number; "Sipariş No" positions the list.
    void orderListPeriodAndPick()
    {
        ManualClockScope clock;
        clock->set(QDateTime(QDate(2030, 10, 20), QTime(10, 0)));
        db.execScript(u"UPDATE ARCSIP SET POQ_YIL = 2031, POQ_AY = 1 WHERE SIP_NO IN (3001, 3003);"_s);
        ScriptedUiScope ui;
        QStringList period;
        QList<int> listed;
        int atTyped = 0, atUnknown = 0;
        ui->onDialog(u"FormAracSipVerBr"_s, [&](QDialog *d) {
            auto *l = static_cast<TFormAracSipVerBr *>(d);
            period << l->cbYil->currentText() << l->cbAy->currentText();
            listed = orderNumbers(l->QSipList);
            l->edSipNo->setText(u"3003"_s);
            atTyped = l->QSipList->value(u"SIP_NO"_s).toInt();
            l->edSipNo->setText(u"9999"_s);
            atUnknown = l->QSipList->value(u"SIP_NO"_s).toInt();
            l->btnSecClick();
            return d->result();
        });
        QCOMPARE(ShowVehicleOrderList(u"0000600210"_s, 0, 0, 1), 3003);
        QCOMPARE(period, (QStringList{u"2031"_s, u"1"_s}));
        QCOMPARE(listed, (QList<int>{3001, 3003}));
        QCOMPARE(atTyped, 3003);
        QCOMPARE(atUnknown, 3003);
    }

    // The order form opened from the modal list is in front and usable; a picker opened from
    // it belongs to it, so that as the picker closes the window system gives the focus back
    // to the order form rather than raising the list over it.
    void orderFormOverTheModalList()
    {
        ScriptedUiScope ui;
        bool formInFront = false, pickerOverForm = false, formOpen = false;
        ui->onDialog(u"FormAracSipVerBr"_s, [&](QDialog *d) {
            ShowModal(d);
            auto *l = static_cast<TFormAracSipVerBr *>(d);
            l->QSipList->locate(u"SIP_NO"_s, 3001);
            TFormAracSipVer *f = OpenOverModalList<TFormAracSipVer>(d, u"btnDegistir"_s, formInFront);
            if (!f) return int(QDialog::Rejected);
            Robot r(f);
            r.click(u"btnEdit"_s);
            r.click(u"btnRenkSec"_s);
            r.click(u"btnCancel"_s);
            formOpen = f->isVisible() && d->isVisible();
            return int(QDialog::Rejected);
        });
        ui->onDialog(u"FormRenkBr"_s, [&](QDialog *picker) {
            pickerOverForm = picker->parentWidget() && picker->parentWidget()->window() == ShownWindow<TFormAracSipVer>();
            return int(QDialog::Rejected);
        });
        ShowVehicleOrderList(u"0000600210"_s, 2031, 3, 0);
        QVERIFY(formInFront);
        QVERIFY(pickerOverForm);
        QVERIFY(formOpen);
    }

    // "Araç Kesin Siparişleri (Otomotiv)" opens the list on January 2004, whatever the clock says.
    void commandOpensJanuary()
    {
        ManualClockScope clock;
        clock->set(QDateTime(QDate(2031, 6, 15), QTime(9, 0)));
        db.execScript(u"UPDATE ARCSIP SET POQ_AY = 1, POQ_YIL = 2004 WHERE SIP_NO = 3002;"_s);
        ScriptedUiScope ui;
        QStringList period;
        QList<int> listed;
        ui->onDialog(u"FormAracSipVerBr"_s, [&](QDialog *d) {
            auto *l = static_cast<TFormAracSipVerBr *>(d);
            period << l->cbYil->currentText() << l->cbAy->currentText() << l->cbBayi->currentData().toString();
            listed = orderNumbers(l->QSipList);
            return int(QDialog::Rejected);
        });
        TAnaForm main;
        ApplyMainWindowCommands(main);
        QVERIFY(main.isComponentEnabled(u"AraKesinSiparileri1"_s));
        main.click(u"AraKesinSiparileri1"_s);
        QCOMPARE(period, (QStringList{u"2004"_s, u"1"_s, QString()}));
        QCOMPARE(listed, QList<int>{3002});
    }

    // The order page as PDF.
    void orderPage()
    {
        ScriptedUiScope ui;
        OpenVehicleOrder(u"0000600210"_s, 3005);
        TFormAracSipVer *f = orderForm();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"siparis.pdf"_s);
        QCOMPARE(WritePdf(f->orderPage(), pdf), QString());
        const QString text = PdfText(pdf);
        for (const QString &t : {u"ARAÇ SİPARİŞİ"_s, u"Sipariş No: 3005"_s, u"0000600210"_s, u"Ayşe Yılmaz"_s, u"City 1.5 Comfort"_s,
                                 u"Onaylandı"_s, u"Opsiyonlandı"_s, u"2031 / 3"_s})
            QVERIFY2(text.contains(t), qPrintable(t + u"\n"_s + text));
    }

    // The chassis cell of the customs values takes typing beside its picker button: the typed
    // chassis is stored; the button still picks.
    void customsValueChassisTyped()
    {
        db.exec(u"DELETE FROM ARACFIYAT WHERE SASE_NO LIKE 'TSTTYP%'"_s);
        db.exec(u"INSERT INTO ARACFIYAT (SASE_NO, OTPA, GUMRUK_FIYAT) VALUES ('TSTTYP0001', 'X1', 10)"_s);
        ScriptedUiScope ui;
        ShowVehicleCostList(0);
        TFormAracMaliyetList *f = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TFormAracMaliyetList *>(w)) f = l;
        QVERIFY(f);
        QVERIFY(f->TableBr->locate(u"SASE_NO"_s, u"TSTTYP0001"_s));
        Robot r(f);
        r.typeInCell(u"dbgridbr"_s, f->TableBr->recNo(), u"SASE_NO"_s, u"TSTTYP0002"_s);
        const bool open = r.cellEditorOpen(u"dbgridbr"_s);
        r.key(Qt::Key_Return);
        f->TableBr->post();
        delete f;
        QVERIFY(open);
        QCOMPARE(db.exec(u"SELECT string_agg(SASE_NO, ',') FROM ARACFIYAT WHERE SASE_NO LIKE 'TSTTYP%'"_s).value(0, 0).toString(),
                 u"TSTTYP0002"_s);
        db.exec(u"DELETE FROM ARACFIYAT WHERE SASE_NO LIKE 'TSTTYP%'"_s);
    }

    // "Excelden Al" of the customs values: off without the administration's table import; with
    // it, the import is asked for ARACFIYAT and the list shows what the import wrote.
    void customsValuesImport()
    {
        const auto saved = Neighbours().showExcelImport;
        Neighbours().showExcelImport = nullptr;
        {
            TFormAracMaliyetList f;
            QVERIFY(!f.btnExcelAl->isEnabled());
        }
        QStringList asked;
        Neighbours().showExcelImport = [&](const QString &table) {
            asked << table;
            db.exec(u"INSERT INTO ARACFIYAT (SASE_NO, OTPA, GUMRUK_FIYAT) VALUES ('TSTIMPORT00001', 'X1', 1234.5)"_s);
        };
        ScriptedUiScope ui;
        ShowVehicleCostList(0);
        TFormAracMaliyetList *f = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TFormAracMaliyetList *>(w)) f = l;
        QVERIFY(f);
        QVERIFY(!f->TableBr->locate(u"SASE_NO"_s, u"TSTIMPORT00001"_s));
        click(f->btnExcelAl);
        QCOMPARE(asked, QStringList{u"ARACFIYAT"_s});
        QVERIFY(f->TableBr->locate(u"SASE_NO"_s, u"TSTIMPORT00001"_s));
        QCOMPARE(f->TableBr->value(u"GUMRUK_FIYAT"_s).toDouble(), 1234.5);
        delete f;
        db.exec(u"DELETE FROM ARACFIYAT WHERE SASE_NO = 'TSTIMPORT00001'"_s);
        Neighbours().showExcelImport = saved;
    }
};

VELMORA_TEST_MAIN(TstVehicleOrders)
#include "tst_vehicle_orders.moc"
