// The work-order list and the server rules behind it: the totals and chassis-change
// procedures, the status-log view, days open, the quick search with its Enter protocol, the
// filter panel, bound search values, the chassis change of selected rows and the status log.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "core/ui/check_combo.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "core/ui/data_editors.h"
#include "workshop/vehicle_history.h"
#include "workshop/work_order.h"
#include "workshop/work_order_list.h"
#include "workshop/workshop_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using namespace WorkshopFixture;

namespace {

// Opens the list as the main window does and lets `drive` work in it while it is shown.
void withList(ScriptedUi &ui, const std::function<void(TFormIEBr *)> &drive)
{
    bool ran = false;
    ui.onDialog(QStringLiteral("FormIEBr"), [&](QDialog *d) {
        auto *f = qobject_cast<TFormIEBr *>(d);
        if (f) {
            d->show();
            drive(f);
            ran = true;
        }
        return int(QDialog::Rejected);
    });
    ShowWorkOrderList(0);
    QVERIFY(ran);
}

void enterIn(QWidget *w)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
}

void typeAndEnter(QLineEdit *e, const QString &text)
{
    e->setText(text);
    QTest::keyClick(e, Qt::Key_End);
    enterIn(e);
}

QStringList keysOf(Dataset *d)
{
    QStringList out;
    if (!d->isActive()) return out;
    for (int r = 0; r < d->recordCount(); ++r)
        out << d->rowValue(r, QStringLiteral("SERVIS_KOD")).toString() + u'/' + d->rowValue(r, QStringLiteral("IS_EMRI_NO")).toString();
    return out;
}

} // namespace

class TstWorkOrderList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    void init()
    {
        loadOrders();
        setUser(QStringLiteral("Y"), QStringLiteral("A"));
        Neighbours() = NeighbourServices();
    }

    // Totals from the saved lines against hand-computed figures, by order type.
    void totalsProcedure_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kindParts");
        QTest::addColumn<QString>("kindLabour");
        // Parts: 2 x 100 x 0.9 = 180 and 0 x 50 = 0 -> 180; labour: 200 + 50 x 0.8 = 240.
        QTest::newRow("fault") << "A" << "ARIZA_TUTAR" << "ARZ_IS_TUTAR";
        QTest::newRow("damage") << "H" << "HASAR_TUTAR" << "HASAR_IS_TUTAR";
        QTest::newRow("pdi") << "P" << "PDI_TUTAR" << "PDI_IS_TUTAR";
        QTest::newRow("maintenance, no kind") << "B" << "" << "";
    }
    void totalsProcedure()
    {
        QFETCH(QString, type);
        QFETCH(QString, kindParts);
        QFETCH(QString, kindLabour);
        upload().exec(QStringLiteral("UPDATE ISEMRI SET IE_TIP = :T WHERE SERVIS_KOD = 'TST0000001' AND IS_EMRI_NO = 'IE1'"),
                      {{QStringLiteral("T"), type}});
        upload().exec(QStringLiteral("SELECT SP_UPD_ISEMRI_TOPLAM('TST0000001', 'IE1', 'tester')"));
        const PgResult r = upload().exec(QStringLiteral("SELECT * FROM ISEMRI WHERE SERVIS_KOD = 'TST0000001' AND IS_EMRI_NO = 'IE1'"));
        QCOMPARE(r.value(0, QStringLiteral("PAR_TOP_TUTAR")).toDouble(), 180.0);
        QCOMPARE(r.value(0, QStringLiteral("IS_TOP_TUTAR")).toDouble(), 240.0);
        QCOMPARE(r.value(0, QStringLiteral("TOP_TUTAR")).toDouble(), 420.0);
        for (const char *c : {"PDI_TUTAR", "HASAR_TUTAR", "ARIZA_TUTAR"})
            QCOMPARE(r.value(0, QLatin1String(c)).toDouble(), kindParts == QLatin1String(c) ? 180.0 : 0.0);
        for (const char *c : {"PDI_IS_TUTAR", "HASAR_IS_TUTAR", "ARZ_IS_TUTAR"})
            QCOMPARE(r.value(0, QLatin1String(c)).toDouble(), kindLabour == QLatin1String(c) ? 240.0 : 0.0);
        // The name the caller passes is not believed: without a session, the database login.
        QCOMPARE(r.value(0, QStringLiteral("DMS_UPD_USER")).toString(), upload().exec(QStringLiteral("SELECT session_user")).value(0, 0).toString());
        // The other dealer's order of the same number is untouched.
        QCOMPARE(value(QStringLiteral("SELECT TOP_TUTAR FROM ISEMRI WHERE SERVIS_KOD = 'TST0000002' AND IS_EMRI_NO = 'IE1'")).toDouble(), 3.0);
    }

    // The chassis change refuses by itself what the list would skip, and records what it did.
    void chassisChangeProcedure()
    {
        ensureClaims();
        upload().execScript(QStringLiteral("DELETE FROM CLAIMM WHERE CL_BAYI LIKE 'TST%';"
                                           "INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_DURUM, CL_ARACTIP, CL_GARTIP) VALUES "
                                           "('TST0000001', 901, 'IE2', 'TSTCHASSIS0000001', NULL, 'CITY15', 'W'),"
                                           "('TST0000001', 902, 'IE3', 'TSTCHASSIS0000001', 'R', 'CITY15', 'W');"));
        const auto run = [](const char *order, const char *oldChassis, const char *newChassis) {
            try {
                upload().exec(QStringLiteral("SELECT SP_INS_SASEDEGIS('TST0000001', :O, :A, :N)"),
                              {{QStringLiteral("O"), QLatin1String(order)}, {QStringLiteral("A"), QLatin1String(oldChassis)},
                               {QStringLiteral("N"), QLatin1String(newChassis)}});
                return true;
            } catch (const DbError &) {
                return false;
            }
        };
        QVERIFY(!run("IE1", "OTHERCHASSIS00000", "NEWCHASSIS0000001"));   // stored chassis differs
        QVERIFY(!run("IE1", "TSTCHASSIS0000001", ""));                    // no new chassis
        QVERIFY(!run("IE2", "TSTCHASSIS0000001", "NEWCHASSIS0000001"));   // claim not decided
        QVERIFY(!run("IE9", "TSTCHASSIS0000001", "NEWCHASSIS0000001"));   // no such order
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SASEDEGIS WHERE BAYI_KOD = 'TST0000001'")), 0);
        QVERIFY(run("IE3", "TSTCHASSIS0000001", "NEWCHASSIS0000001"));    // a rejected claim does not block
        const PgResult r = upload().exec(QStringLiteral("SELECT * FROM SASEDEGIS WHERE BAYI_KOD = 'TST0000001'"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, QStringLiteral("IS_EMRI_NO")).toString(), QStringLiteral("IE3"));
        QCOMPARE(r.value(0, QStringLiteral("ESKI_SASE")).toString(), QStringLiteral("TSTCHASSIS0000001"));
        QCOMPARE(r.value(0, QStringLiteral("YENI_SASE")).toString(), QStringLiteral("NEWCHASSIS0000001"));
        QVERIFY(!r.value(0, QStringLiteral("DEGIS_USER")).toString().isEmpty());
        QCOMPARE(value(QStringLiteral("SELECT SASI_NO FROM ISEMRI WHERE SERVIS_KOD = 'TST0000001' AND IS_EMRI_NO = 'IE3'")).toString(),
                 QStringLiteral("NEWCHASSIS0000001"));
    }

    // Status periods from consecutive log rows; the open order's last period runs to now,
    // a closed order's ends at its closing date.
    void statusLogView()
    {
        upload().execScript(QStringLiteral(
            "INSERT INTO LOG_ISEMRIDRM (BAYI, ROW_ID, LOG_REC, LOG_STATE, LOG_DATE) VALUES "
            "('TST0000001', 1, 'IE2', 0, TIMESTAMP '2026-03-01 10:00'),"
            "('TST0000001', 3, 'IE2', 61, TIMESTAMP '2026-03-03 22:00'),"
            "('TST0000001', 2, 'IE2', 50, TIMESTAMP '2026-03-01 16:00'),"
            "('TST0000001', 4, 'IE1', 70, clock_timestamp() - interval '36 hours');"));
        const PgResult r = upload().exec(QStringLiteral(
            "SELECT ACIKLAMA, BITIS, SURE FROM VW_LOG_ISEMRIDRM WHERE BAYI = 'TST0000001' AND LOG_REC = 'IE2' ORDER BY LOG_DATE"));
        QCOMPARE(r.rowCount(), 3);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("Araç Girişi Yapıldı"));
        QCOMPARE(r.value(0, 2).toDouble(), 0.25);
        QCOMPARE(r.value(1, 0).toString(), QStringLiteral("Arıza Tespit Bekliyor"));
        QCOMPARE(r.value(1, 2).toDouble(), 2.25);
        QCOMPARE(r.value(2, 0).toString(), QStringLiteral("Norvadan B/O Sip.Bekliyor"));
        QCOMPARE(r.value(2, 1).toDateTime(), QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
        QCOMPARE(r.value(2, 2).toDouble(), 5.5);
        const double open = value(QStringLiteral("SELECT SURE FROM VW_LOG_ISEMRIDRM WHERE BAYI = 'TST0000001' AND LOG_REC = 'IE1'")).toDouble();
        QVERIFY2(qAbs(open - 1.5) < 0.01, qPrintable(QString::number(open)));
    }

    // Days open in the list, its three branches, and the closed/open ticks of the filter.
    void daysOpenAndStateTicks_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QStringList>("orders");
        QTest::newRow("Kapalı") << true << false << QStringList{u"TST0000001/IE3"_qs, u"TST0000001/IE2"_qs};
        QTest::newRow("Açık") << false << true << QStringList{u"TST0000002/IE1"_qs, u"TST0000001/IE1"_qs};
        QTest::newRow("both") << true << true
                              << QStringList{u"TST0000001/IE3"_qs, u"TST0000001/IE2"_qs, u"TST0000002/IE1"_qs, u"TST0000001/IE1"_qs};
    }
    void daysOpenAndStateTicks()
    {
        QFETCH(bool, closed);
        QFETCH(bool, open);
        QFETCH(QStringList, orders);
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormIEBr *f) {
            f->cbKapali->setChecked(closed);
            f->cbAcik->setChecked(open);
            f->deGiris1->setDate(QDate(2026, 1, 1));
            f->btnFiltrele->click();
            QStringList shown;
            for (const QString &k : keysOf(f->TableBr))
                if (k.startsWith(u"TST")) shown << k;
            QCOMPARE(shown.mid(0, 2), orders.mid(0, 2));
            QCOMPARE(shown.size(), orders.size());
            const auto days = [f](const char *order) {
                QVERIFY(f->TableBr->locate(QStringLiteral("SERVIS_KOD;IS_EMRI_NO"),
                                           QVariantList{QStringLiteral("TST0000001"), QLatin1String(order)}));
            };
            if (closed) {
                days("IE2");   // exit date set: exit - entry = 3 days 6 hours
                QCOMPARE(f->TableBr->value(QStringLiteral("ACIK_GUN")).toInt(), 3);
                days("IE3");   // closed without exit: closing - entry = 7 days 12 hours
                QCOMPARE(f->TableBr->value(QStringLiteral("ACIK_GUN")).toInt(), 7);
            }
            if (open) {
                days("IE1");   // open: now - entry = 5 days 2 hours
                QCOMPARE(f->TableBr->value(QStringLiteral("ACIK_GUN")).toInt(), 5);
            }
        });
    }

    // Quick search: plate fragment, dealer + number, the question on an empty field, the
    // second Enter and the arrows.
    void quickSearch()
    {
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormIEBr *f) {
            QVERIFY(!f->TableBr->isActive());   // empty until the first search
            typeAndEnter(f->edPlaka, QStringLiteral("tst 1"));
            QCOMPARE(keysOf(f->TableBr), (QStringList{u"TST0000001/IE1"_qs, u"TST0000001/IE2"_qs, u"TST0000001/IE3"_qs}));
            QCOMPARE(f->dbgridbr->rowCount(), 3);
            // A second Enter moves to the grid only; the arrows move through the list.
            QTest::keyClick(f->edPlaka, Qt::Key_Return);
            QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->dbgridbr->treeView()));
            QTest::keyClick(f->edPlaka, Qt::Key_Down);
            QCOMPARE(f->TableBr->recNo(), 1);

            f->edBayiKod->setText(QStringLiteral("TST0000002"));
            typeAndEnter(f->edIsEmriNo, QStringLiteral("IE1"));
            QCOMPARE(keysOf(f->TableBr), QStringList{u"TST0000002/IE1"_qs});
            QCOMPARE(f->TableBr->value(QStringLiteral("FIRMA_ADI")).toString(), QStringLiteral("Otobüs İşletmesi A.Ş."));
            QCOMPARE(f->TableBr->value(QStringLiteral("SER_ORG")).toInt(), 2);
            QCOMPARE(f->TableBr->value(QStringLiteral("ORG_TIP")).toInt(), 2);

            f->edBayiKod->clear();
            typeAndEnter(f->edSase, QStringLiteral("CHASSIS0000002"));   // Turkish case rules: I pairs with ı
            QCOMPARE(keysOf(f->TableBr), QStringList{u"TST0000002/IE1"_qs});

            // An empty field asks; No leaves the result as it was.
            ui->answer(Answer::No);
            typeAndEnter(f->edPlaka, QString());
            QVERIFY(ui->shown(QStringLiteral("Tüm İşemri Kayıtlarını Görmek İstiyor musunuz?")));
            QCOMPARE(keysOf(f->TableBr), QStringList{u"TST0000002/IE1"_qs});

            // Entry date search, with the dealer.
            f->edBayiKod->setText(QStringLiteral("TST0000001"));
            f->edTarih->setDate(QDate(2026, 3, 1));
            QTest::keyClick(f->edTarih, Qt::Key_Right);   // a key between two Enters
            enterIn(f->edTarih);
            QCOMPARE(keysOf(f->TableBr), QStringList{u"TST0000001/IE2"_qs});
            SaveScreenshot(f, QStringLiteral("workorder_list.png"));
        });
        QVERIFY(ui->drained());
    }

    // A user of the bus organisation cannot change the dealer organisation; the filter keeps
    // the dealers that have the bus bit. Choosing a status ticks "Açık".
    void organisationOfTheUser()
    {
        setUser(QStringLiteral("O"), QStringLiteral("K"), 2);
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormIEBr *f) {
            QVERIFY(!f->cbBayiOrg->isEnabled());
            QCOMPARE(f->cbBayiOrg->currentData().toInt(), 2);
            QVERIFY(f->btnSaseDegis->isHidden());
            f->cbKapali->setChecked(true);
            f->cbSonDurum->setCurrentIndex(f->cbSonDurum->findData(41));
            Q_EMIT f->cbSonDurum->activated(f->cbSonDurum->currentIndex());
            QVERIFY(!f->cbKapali->isChecked());
            QVERIFY(f->cbAcik->isChecked());
            f->btnFiltrele->click();
            QVERIFY(f->TableBr->recordCount() > 0);
            for (int r = 0; r < f->TableBr->recordCount(); ++r) {
                QVERIFY(f->TableBr->rowValue(r, QStringLiteral("SER_ORG")).toInt() & 2);
                QCOMPARE(f->TableBr->rowValue(r, QStringLiteral("DURUM1")).toInt(), 41);
                QCOMPARE(f->TableBr->rowValue(r, QStringLiteral("KAPANDI")).toString(), QStringLiteral("H"));
            }
            QVERIFY(keysOf(f->TableBr).contains(u"TST0000002/IE1"_qs));
            // A reader opens the detail by double-click as well.
            f->dbgridbr->rowDoubleClicked(0);
            auto *detail = topLevel<TFormIsEmri>(QStringLiteral("FormIsEmri"));
            QVERIFY(detail);
            detail->close();
            // Types ticked in the check list narrow by type.
            f->cbSonDurum->setCurrentIndex(0);
            f->cbAcik->setChecked(false);
            f->cbBayiOrg->setEnabled(true);
            f->cbBayiOrg->setCurrentIndex(0);
            f->ccIETip->setCheckedValues({QStringLiteral("Z")});
            f->btnFiltrele->click();
            QVERIFY(keysOf(f->TableBr).contains(u"TST0000001/IE3"_qs));
            for (int r = 0; r < f->TableBr->recordCount(); ++r)
                QCOMPARE(f->TableBr->rowValue(r, QStringLiteral("IE_TIP")).toString(), QStringLiteral("Z"));
        });
    }

    // Typed text never becomes statement text: an injection attempt finds nothing anywhere.
    void searchValuesAreBound()
    {
        const QString evil = QStringLiteral("x' or 1=1 --");
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM ISEMRI"));
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormIEBr *f) {
            for (QLineEdit *e : {f->edIsEmriNo, f->edPlaka, f->edSase}) {
                f->edBayiKod->clear();
                typeAndEnter(e, evil);
                QVERIFY(f->TableBr->isActive());
                QCOMPARE(f->TableBr->recordCount(), 0);
                e->clear();
            }
            f->edBayiKod->setText(evil);
            typeAndEnter(f->edIsEmriNo, QStringLiteral("IE1"));
            QCOMPARE(f->TableBr->recordCount(), 0);
        });
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ISEMRI")), before);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ISEMRI WHERE SERVIS_KOD = 'TST0000001'")), 3);
    }

    // Chassis change over three selected rows, one with an approved claim: two change and the
    // third is named. With a stale row in the middle, none changes.
    void chassisChangeOfSelectedRows()
    {
        ensureClaims();
        upload().execScript(QStringLiteral("DELETE FROM CLAIMM WHERE CL_BAYI LIKE 'TST%';"
                                           "INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_DURUM, CL_ARACTIP, CL_GARTIP) VALUES "
                                           "('TST0000001', 903, 'IE2', 'TSTCHASSIS0000001', 'O', 'CITY15', 'W');"));
        Neighbours().pickVehicle = [](int mode, int returnChassis, double) {
            return mode == 1 && returnChassis == 1 ? QStringLiteral("NEWCHASSIS0000009") : QString();
        };
        const auto chassisOf = [](const char *order) {
            return value(QStringLiteral("SELECT SASI_NO FROM ISEMRI WHERE SERVIS_KOD = 'TST0000001' AND IS_EMRI_NO = :O"),
                         {{QStringLiteral("O"), QLatin1String(order)}})
                .toString();
        };
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormIEBr *f) {
            QVERIFY(f->btnSaseDegis->isVisible() && f->btnSaseDegis->isEnabled());
            f->edBayiKod->setText(QStringLiteral("TST0000001"));
            ui->answer(Answer::Yes);
            typeAndEnter(f->edIsEmriNo, QString());   // all orders of the dealer, after the question
            QCOMPARE(f->TableBr->recordCount(), 3);
            // A stale row in the middle of the selection: nothing changes.
            upload().execScript(QStringLiteral("UPDATE ISEMRI SET SASI_NO = 'MOVEDBYDEALER0001' WHERE SERVIS_KOD = 'TST0000001' AND IS_EMRI_NO = 'IE3'"));
            auto *sel = f->dbgridbr->treeView()->selectionModel();
            sel->clearSelection();
            for (int row = 0; row < 3; ++row)
                sel->select(f->dbgridbr->treeView()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            f->btnSaseDegis->click();
            QVERIFY(ui->shownContaining(QStringLiteral("Hata:")));
            QCOMPARE(chassisOf("IE1"), QStringLiteral("TSTCHASSIS0000001"));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SASEDEGIS WHERE BAYI_KOD = 'TST0000001'")), 0);

            upload().execScript(QStringLiteral("UPDATE ISEMRI SET SASI_NO = 'TSTCHASSIS0000001' WHERE SERVIS_KOD = 'TST0000001'"));
            f->TableBr->refresh();
            ui->clear();
            for (int row = 0; row < 3; ++row)
                sel->select(f->dbgridbr->treeView()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            f->btnSaseDegis->click();
            QVERIFY(ui->shown(QStringLiteral("Yeni Şaseyi seçiniz")));
            QVERIFY(ui->shown(QStringLiteral("Açık garanti talebi olduğu için şasesi değiştirilmeyen iş emirleri:\nTST0000001/IE2")));
        });
        QCOMPARE(chassisOf("IE1"), QStringLiteral("NEWCHASSIS0000009"));
        QCOMPARE(chassisOf("IE2"), QStringLiteral("TSTCHASSIS0000001"));
        QCOMPARE(chassisOf("IE3"), QStringLiteral("NEWCHASSIS0000009"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SASEDEGIS WHERE BAYI_KOD = 'TST0000001'")), 2);
    }

    // The buttons that need another subsystem wait for it; once it is there they call it with
    // the row's keys.
    void neighbourButtons()
    {
        QVariant reference;
        int module = 0;
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormIEBr *f) { QVERIFY(!f->btnKvkk->isEnabled() && !f->btnBayiSec->isEnabled()); });
        Neighbours().showDocuments = [&](int m, const QVariant &ref, int, int) {
            module = m;
            reference = ref;
            return 0;
        };
        Neighbours().pickAccountRecord = [](int, const QString &) {
            TypeCari c;
            c.CariKod = QStringLiteral("TST0000002");
            return c;
        };
        withList(ui.ui(), [&](TFormIEBr *f) {
            f->btnBayiSec->click();
            QCOMPARE(f->edBayiKod->text(), QStringLiteral("TST0000002"));
            typeAndEnter(f->edIsEmriNo, QStringLiteral("IE1"));
            f->btnKvkk->click();
        });
        QCOMPARE(module, 111);
        QCOMPARE(reference.toString(), QStringLiteral("TST0000002/IE1"));
    }

    // The detail opens from the modal list as a window that takes input, and closes with the
    // list after asking about its change.
    void detailFromTheList()
    {
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormIEBr *f) {
            f->hide();
            f->setWindowModality(Qt::ApplicationModal);
            f->show();
            f->edBayiKod->setText(QStringLiteral("TST0000002"));
            typeAndEnter(f->edIsEmriNo, QStringLiteral("IE1"));
            f->dbgridbr->rowDoubleClicked(0);
            auto *w = f->findChild<TFormIsEmri *>(QStringLiteral("FormIsEmri"));
            QVERIFY(w && w->isVisible() && w->isWindow());
            QVERIFY(!QApplication::activeModalWidget() || w->parentWidget() == QApplication::activeModalWidget());
            auto *km = w->findChild<DBEdit *>(QStringLiteral("edKM"));
            km->selectAll();
            QTest::keyClicks(km, QStringLiteral("81234"));
            ui->answer(Answer::Cancel);
            f->btnClose->click();   // the window's question, Cancel: both stay
            QVERIFY(f->isVisible() && w->isVisible());
            ui->answer(Answer::Yes);
            f->btnClose->click();
        });
        QVERIFY(ui->drained());
        QCOMPARE(value(QStringLiteral("SELECT KM FROM ISEMRI WHERE SERVIS_KOD = 'TST0000002' AND IS_EMRI_NO = 'IE1'")).toDouble(), 81234.0);
    }

    // The status log of the current row: a window per call, each with its own footer sum.
    void statusLogWindows()
    {
        upload().execScript(QStringLiteral(
            "INSERT INTO LOG_ISEMRIDRM (BAYI, ROW_ID, LOG_REC, LOG_STATE, LOG_DATE) VALUES "
            "('TST0000001', 1, 'IE2', 0, TIMESTAMP '2026-03-01 10:00'), ('TST0000001', 2, 'IE2', 70, TIMESTAMP '2026-03-02 10:00'),"
            "('TST0000002', 1, 'IE1', 0, clock_timestamp() - interval '12 hours');"));
        closeAll(QStringLiteral("FormIsemriDrmLog"));
        ScriptedUiScope ui;
        withList(ui.ui(), [&](TFormIEBr *f) {
            f->edBayiKod->setText(QStringLiteral("TST0000001"));
            typeAndEnter(f->edIsEmriNo, QStringLiteral("IE2"));
            f->btnDurumLog->click();
            f->edBayiKod->setText(QStringLiteral("TST0000002"));
            typeAndEnter(f->edIsEmriNo, QStringLiteral("IE1"));
            f->btnDurumLog->click();
        });
        QList<TFormIsemriDrmLog *> logs;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TFormIsemriDrmLog *>(w); l && l->isVisible()) logs << l;
        QCOMPARE(logs.size(), 2);
        QStringList footers;
        for (TFormIsemriDrmLog *l : logs) {
            footers << l->gridLog->footerText(QStringLiteral("SURE"));
            QCOMPARE(l->gridLog->visibleFields(),
                     (QStringList{u"ACIKLAMA"_qs, u"LOG_DATE"_qs, u"BITIS"_qs, u"SURE"_qs}));
            if (l->QLog->recordCount() == 2) SaveScreenshot(l, QStringLiteral("workorder_statuslog.png"));
        }
        footers.sort();
        QCOMPARE(footers, (QStringList{u"0,5"_qs, u"8,0"_qs}));
        closeAll(QStringLiteral("FormIsemriDrmLog"));
    }
};

VELMORA_TEST_MAIN(TstWorkOrderList)
#include "tst_work_order_list.moc"
