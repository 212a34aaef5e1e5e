// The work-order window and its parts and labour lines: corrections by a user with the write
// right (saved through the close question), refusal for read-only users, the closed label and
// the type group, one window reused with the unsaved-change question, remaining quantities,
// labour amounts, the save of both line tables with the totals in one transaction.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "core/ui/data_editors.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "workshop/vehicle_history.h"
#include "workshop/work_order.h"
#include "workshop/work_order_lines.h"
#include "workshop/workshop_services.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace WorkshopFixture;

namespace {

TFormIsEmri *openOrder(const QString &dealer, const QString &number)
{
    ShowWorkOrder(dealer, number);
    return topLevel<TFormIsEmri>(QStringLiteral("FormIsEmri"));
}

QVariant orderValue(const char *column, const char *dealer = "TST0000001", const char *number = "IE1")
{
    return value(QStringLiteral("SELECT ") + QLatin1String(column)
                     + QStringLiteral(" FROM ISEMRI WHERE SERVIS_KOD = :D AND IS_EMRI_NO = :N"),
                 {{QStringLiteral("D"), QLatin1String(dealer)}, {QStringLiteral("N"), QLatin1String(number)}});
}

void typeInto(QWidget *w, const QString &text)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_End);
    QTest::keyClicks(w, text);
}

// Drives the lines form that `open` shows; returns false when it did not open.
bool withLines(ScriptedUi &ui, const std::function<void()> &open, const std::function<void(TFormIsDetay *)> &drive)
{
    bool ran = false;
    ui.onDialog(QStringLiteral("FormIsDetay"), [&](QDialog *d) {
        if (auto *f = qobject_cast<TFormIsDetay *>(d)) {
            d->show();
            drive(f);
            ran = true;
        }
        return int(QDialog::Rejected);
    });
    open();
    if (!ran) qWarning() << "lines not shown:" << ui.texts();
    return ran;
}

// Sets a cell through the grid's model, as typing into it does.
void setCell(GridView *g, int row, const QString &field, const QVariant &v)
{
    QAbstractItemModel *m = g->treeView()->model();
    QVERIFY(m->setData(m->index(row, g->columnIndex(field)), v, Qt::EditRole));
}

} // namespace

class TstWorkOrderForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    void init()
    {
        loadOrders();
        setUser(QStringLiteral("Y"), QStringLiteral("K"));
        Neighbours() = NeighbourServices();
    }
    void cleanup()
    {
        ScriptedUiScope ui;
        ui->answer(Answer::No).answer(Answer::No);
        closeAll(QStringLiteral("FormIsEmri"));
        closeAll(QStringLiteral("FormIEGecmis"));
    }

    // A "Y" user without "&Sakla" changes a field; the close question saves it; reopened, the
    // window shows it, with the headquarters change recorded.
    void correctionSavedByTheCloseQuestion()
    {
        ScriptedUiScope ui;
        TFormIsEmri *f = openOrder(QStringLiteral("TST0000001"), QStringLiteral("IE1"));
        QVERIFY(f);
        QVERIFY(f->btnSakla->isHidden());
        QCOMPARE(f->findChild<DBEdit *>(QStringLiteral("edFIRMA_ADI"))->text(), QStringLiteral("Şükrü Çağlar"));
        QCOMPARE(f->findChild<DBEdit *>(QStringLiteral("edSER_ADI"))->text(), QStringLiteral("TEST OTOMOTİV SERVİS"));
        QVERIFY(f->lblKapali->isHidden());
        auto *plate = f->findChild<DBEdit *>(QStringLiteral("edPLAKA_NO"));
        plate->selectAll();
        QTest::keyClicks(plate, QStringLiteral("34 YEN 99"));
        QVERIFY(f->btnVazgec->isEnabled());
        SaveScreenshot(f, QStringLiteral("workorder_record.png"));
        ui->answer(Answer::Yes);
        f->close();
        QVERIFY(ui->shown(QStringLiteral("Değişiklik kaydedilsin mi?")));
        QCOMPARE(orderValue("PLAKA_NO").toString(), QStringLiteral("34 YEN 99"));
        QCOMPARE(orderValue("DMS_UPD_USER").toString(), QStringLiteral("merkez.kullanici"));
        QVERIFY(!orderValue("DMS_UPD_DATE").isNull());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        TFormIsEmri *again = openOrder(QStringLiteral("TST0000001"), QStringLiteral("IE1"));
        QVERIFY(again);
        QCOMPARE(again->findChild<DBEdit *>(QStringLiteral("edPLAKA_NO"))->text(), QStringLiteral("34 YEN 99"));
        QVERIFY(ui->drained());
    }

    // A read-only user is refused when typing and nothing reaches the database; the lines
    // show, but no column takes a value and "&Sakla" stays disabled.
    void readOnlyUserIsRefused()
    {
        setUser(QStringLiteral("O"), QStringLiteral("A"));
        ScriptedUiScope ui;
        TFormIsEmri *f = openOrder(QStringLiteral("TST0000001"), QStringLiteral("IE1"));
        QVERIFY(f && !f->btnSakla->isHidden());
        for (const char *name : {"edPLAKA_NO", "edMUSTALIM_3", "edKM"}) {
            ui->clear();
            typeInto(f->findChild<QWidget *>(QLatin1String(name)), QStringLiteral("9"));
            QVERIFY2(ui->shown(QStringLiteral("Yetkiniz yok!")), name);
        }
        ui->clear();
        QTest::mouseClick(f->findChild<QWidget *>(QStringLiteral("cbTEKRAR")), Qt::LeftButton);
        QVERIFY(ui->shown(QStringLiteral("Yetkiniz yok!")));
        QVERIFY(!f->order()->QIsEmri->isEditing());
        QVERIFY(!f->btnSakla->isEnabled());
        QVERIFY(withLines(ui.ui(), [&] { f->btnServisSonucu->click(); }, [&](TFormIsDetay *d) {
            QCOMPARE(d->QParca->recordCount(), 2);
            QAbstractItemModel *m = d->gridParca->treeView()->model();
            QVERIFY(!m->setData(m->index(0, d->gridParca->columnIndex(QStringLiteral("STOK_MIKTAR"))), 7, Qt::EditRole));
            QVERIFY(!d->btnSakla->isEnabled());
            QVERIFY(d->btnKapat->isEnabled());
        }));
        f->close();
        QCOMPARE(orderValue("PLAKA_NO").toString(), QStringLiteral("34 TST 11"));
        QVERIFY(orderValue("DMS_UPD_USER").isNull());
        QCOMPARE(value(QStringLiteral("SELECT STOK_MIKTAR FROM ISEAYRIN WHERE SERVIS_KOD = 'TST0000001' AND ISEMRI_NO = 'IE1' AND SIRANO = 1")).toDouble(), 2.0);
    }

    // One window: a second order replaces the first; an unsaved change is asked about first
    // and Cancel keeps the shown order. The closed label and the type group follow the order.
    void oneWindowAskingBeforeReplacing()
    {
        ScriptedUiScope ui;
        TFormIsEmri *f = openOrder(QStringLiteral("TST0000001"), QStringLiteral("IE1"));
        QCOMPARE(f->findChild<QRadioButton *>(QStringLiteral("rbTipA"))->isChecked(), true);
        auto *remark = f->findChild<DBEdit *>(QStringLiteral("edGENEL_DUR"));
        typeInto(remark, QStringLiteral(" duzeltildi"));
        ui->answer(Answer::Cancel);
        ShowWorkOrder(QStringLiteral("TST0000001"), QStringLiteral("IE2"));
        QCOMPARE(topLevel<TFormIsEmri>(QStringLiteral("FormIsEmri")), f);
        QCOMPARE(f->order()->QIsEmri->value(QStringLiteral("IS_EMRI_NO")).toString(), QStringLiteral("IE1"));
        QVERIFY(f->order()->QIsEmri->isEditing());
        ui->answer(Answer::Yes);
        ShowWorkOrder(QStringLiteral("TST0000001"), QStringLiteral("IE2"));
        QCOMPARE(orderValue("GENEL_DUR").toString(), QStringLiteral("ilk duzeltildi"));
        QCOMPARE(f->order()->QIsEmri->value(QStringLiteral("IS_EMRI_NO")).toString(), QStringLiteral("IE2"));
        QVERIFY(!f->lblKapali->isHidden());
        QVERIFY(f->findChild<QRadioButton *>(QStringLiteral("rbTipB"))->isChecked());
        // A type of the type table that the form does not know selects nothing.
        ShowWorkOrder(QStringLiteral("TST0000001"), QStringLiteral("IE3"));
        for (QRadioButton *r : f->rgIeTip->findChildren<QRadioButton *>()) QVERIFY(!r->isChecked());
        // A pair that matches nothing shows an empty form; the search fields find orders.
        f->edAraBayi->setText(QStringLiteral("TST0000002"));
        f->edAraIsEmri->setText(QStringLiteral("IE1"));
        QTest::keyClick(f->edAraIsEmri, Qt::Key_Return);
        QCOMPARE(f->findChild<DBEdit *>(QStringLiteral("edSASI_NO"))->text(), QStringLiteral("TSTCHASSIS0000002"));
        ShowWorkOrder(QStringLiteral("TST0000009"), QStringLiteral("YOK"));
        QVERIFY(f->order()->QIsEmri->isEmpty());
        QVERIFY(f->findChild<DBEdit *>(QStringLiteral("edSASI_NO"))->text().isEmpty());
        ui->clear();
        f->btnServisSonucu->click();
        QVERIFY(ui->shown(QStringLiteral("Lütfen İş Emri Ser Noyu verin")));
        f->btnAracGecmisi->click();
        QVERIFY(ui->shown(QStringLiteral("Lütfen Şase No Yazın")));
    }

    // "Araç Geçmişi" opens one window and hands it the next chassis.
    void pastOrdersWindowIsReused()
    {
        ScriptedUiScope ui;
        TFormIsEmri *f = openOrder(QStringLiteral("TST0000001"), QStringLiteral("IE1"));
        f->btnAracGecmisi->click();
        auto *past = topLevel<TFormIEGecmis>(QStringLiteral("FormIEGecmis"));
        QVERIFY(past);
        QCOMPARE(past->QGecmis->recordCount(), 3);   // cancelled orders too
        QCOMPARE(past->gridGecmis->column(QStringLiteral("SERVIS_KOD"))->caption, QStringLiteral("BAYİ"));
        ShowWorkOrder(QStringLiteral("TST0000002"), QStringLiteral("IE1"));
        f->btnAracGecmisi->click();
        QCOMPARE(topLevel<TFormIEGecmis>(QStringLiteral("FormIEGecmis")), past);
        QCOMPARE(past->QGecmis->recordCount(), 1);
        QCOMPARE(past->QGecmis->value(QStringLiteral("SERVIS_KOD")).toString(), QStringLiteral("TST0000002"));
    }

    // Remaining quantity: rounded to two decimals with ties to even, marked yellow when above 0.
    void remainingQuantity_data()
    {
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("issued");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<bool>("yellow");
        QTest::newRow("0.125 - 0") << 0.125 << 0.0 << 0.12 << true;
        QTest::newRow("2.005 - 2") << 2.005 << 2.0 << 0.0 << false;
        QTest::newRow("1 - 3") << 1.0 << 3.0 << -2.0 << false;
        QTest::newRow("2 - 2") << 2.0 << 2.0 << 0.0 << false;
    }
    void remainingQuantity()
    {
        QFETCH(double, requested);
        QFETCH(double, issued);
        QFETCH(double, remaining);
        QFETCH(bool, yellow);
        QCOMPARE(RemainingQuantity(requested, issued), remaining);
        upload().exec(QStringLiteral("UPDATE ISEAYRIN SET STOK_MIKTAR = :R, VERILEN_MIKTAR = :I "
                                     "WHERE SERVIS_KOD = 'TST0000001' AND ISEMRI_NO = 'IE1' AND SIRANO = 2"),
                      {{QStringLiteral("R"), requested}, {QStringLiteral("I"), issued}});
        ScriptedUiScope ui;
        QVERIFY(withLines(ui.ui(), [] { ShowWorkOrderLines(QStringLiteral("TST0000001"), QStringLiteral("IE1")); },
                          [&](TFormIsDetay *d) {
                              QCOMPARE(d->QParca->rowValue(1, QStringLiteral("KALAN_MIK")).toDouble(), remaining);
                              QAbstractItemModel *m = d->gridParca->treeView()->model();
                              const QModelIndex cell = m->index(1, 0);
                              const QColor bg = m->data(cell, Qt::BackgroundRole).value<QBrush>().color();
                              QCOMPARE(bg == QColor(255, 255, 128), yellow);
                              if (yellow) SaveScreenshot(d, QStringLiteral("workorder_lines.png"));
                          }));
    }

    // Corrected lines are saved with the recomputed totals; the labour amount is computed on
    // post; a save with nothing pending does not touch the totals.
    void linesSavedWithTotals()
    {
        ScriptedUiScope ui;
        TFormIsEmri *f = openOrder(QStringLiteral("TST0000001"), QStringLiteral("IE1"));
        QVERIFY(withLines(ui.ui(), [&] { f->btnServisSonucu->click(); }, [&](TFormIsDetay *d) {
            QVERIFY(d->btnKapat->isEnabled() && !d->btnSakla->isEnabled());
            d->btnSakla->click();   // nothing pending
            QVERIFY(orderValue("DMS_UPD_USER").isNull());
            setCell(d->gridIscilik, 0, QStringLiteral("QTY"), 2);
            setCell(d->gridIscilik, 0, QStringLiteral("SURE"), 1.5);
            setCell(d->gridIscilik, 0, QStringLiteral("ISCILIK_B_FIYATI"), 100);
            QCOMPARE(d->QIscilik->value(QStringLiteral("TOPLAM")).toDouble(), 300.0);
            setCell(d->gridParca, 1, QStringLiteral("VERILEN_MIKTAR"), 0.125);
            QVERIFY(!d->btnKapat->isEnabled() && d->btnSakla->isEnabled());
            d->btnSakla->click();
            QVERIFY(d->btnKapat->isEnabled());
            // The window shows the new totals: parts 180 + 0.125 x 50 = 186.25, labour 300 + 40.
            QCOMPARE(f->order()->QIsEmri->value(QStringLiteral("TOP_TUTAR")).toDouble(), 526.25);
        }));
        QCOMPARE(orderValue("PAR_TOP_TUTAR").toDouble(), 186.25);
        QCOMPARE(orderValue("IS_TOP_TUTAR").toDouble(), 340.0);
        QCOMPARE(orderValue("DMS_UPD_USER").toString(), QStringLiteral("merkez.kullanici"));
        QCOMPARE(value(QStringLiteral("SELECT TOPLAM FROM ISCILIK WHERE SERVIS_KOD = 'TST0000001' AND ISEMRI_NO = 'IE1' AND SIRANO = 1")).toDouble(), 300.0);
        QCOMPARE(value(QStringLiteral("SELECT DMS_UPD_USER FROM ISEAYRIN WHERE SERVIS_KOD = 'TST0000001' AND ISEMRI_NO = 'IE1' AND SIRANO = 2")).toString(),
                 QStringLiteral("merkez.kullanici"));
        // The other dealer's order of the same number keeps its lines and totals.
        QCOMPARE(orderValue("TOP_TUTAR", "TST0000002", "IE1").toDouble(), 3.0);
    }

    // A save whose labour table fails leaves both tables and the totals as they were and keeps
    // what was typed, so the user can correct it and save again.
    void failedSaveChangesNothing()
    {
        ScriptedUiScope ui;
        TFormIsEmri *f = openOrder(QStringLiteral("TST0000001"), QStringLiteral("IE1"));
        QVERIFY(withLines(ui.ui(), [&] { f->btnServisSonucu->click(); }, [&](TFormIsDetay *d) {
            setCell(d->gridParca, 0, QStringLiteral("STOK_FIYATI"), 999);
            setCell(d->gridIscilik, 1, QStringLiteral("KDV"), 150);   // more than 100 %: refused by the server
            d->btnSakla->click();
            QVERIFY(ui->shownContaining(QStringLiteral("Hata:")));
            QVERIFY(d->QParca->updatesPending() && d->QIscilik->updatesPending());
            QCOMPARE(d->QParca->rowValue(0, QStringLiteral("STOK_FIYATI")).toDouble(), 999.0);
            QCOMPARE(value(QStringLiteral("SELECT STOK_FIYATI FROM ISEAYRIN WHERE SERVIS_KOD = 'TST0000001' AND ISEMRI_NO = 'IE1' AND SIRANO = 1")).toDouble(), 100.0);
            QCOMPARE(orderValue("TOP_TUTAR").toDouble(), 3.0);
            // Corrected, the same save goes through.
            setCell(d->gridIscilik, 1, QStringLiteral("KDV"), 20);
            ui->clear();
            d->btnSakla->click();
            QVERIFY(!ui->shownContaining(QStringLiteral("Hata:")));
        }));
        QCOMPARE(value(QStringLiteral("SELECT STOK_FIYATI FROM ISEAYRIN WHERE SERVIS_KOD = 'TST0000001' AND ISEMRI_NO = 'IE1' AND SIRANO = 1")).toDouble(), 999.0);
        QCOMPARE(orderValue("PAR_TOP_TUTAR").toDouble(), 2 * 999 * 0.9);
    }

    // Claim kind and warranty type take only the offered letters.
    void labourLetters()
    {
        ScriptedUiScope ui;
        QVERIFY(withLines(ui.ui(), [] { ShowWorkOrderLines(QStringLiteral("TST0000001"), QStringLiteral("IE1")); },
                          [&](TFormIsDetay *d) {
                              QAbstractItemModel *m = d->gridIscilik->treeView()->model();
                              QVERIFY(!m->setData(m->index(0, d->gridIscilik->columnIndex(QStringLiteral("CLAIM_TURU"))), u"X"_qs, Qt::EditRole));
                              QVERIFY(ui->shown(QStringLiteral("Cla.Tür: A, B, C seçilebilir.")));
                              QVERIFY(!d->QIscilik->isEditing());   // the refused letter is not kept in the row
                              QVERIFY(!m->setData(m->index(0, d->gridIscilik->columnIndex(QStringLiteral("GARANTI_TIPI"))), u"W"_qs, Qt::EditRole));
                              QVERIFY(ui->shown(QStringLiteral("Grn.Tip: M, D, S, U seçilebilir.")));
                              setCell(d->gridIscilik, 0, QStringLiteral("CLAIM_TURU"), u"b"_qs);
                              QCOMPARE(d->QIscilik->value(QStringLiteral("CLAIM_TURU")).toString(), QStringLiteral("B"));
                              d->btnSakla->click();
                          }));
        QCOMPARE(value(QStringLiteral("SELECT CLAIM_TURU FROM ISCILIK WHERE SERVIS_KOD = 'TST0000001' AND ISEMRI_NO = 'IE1' AND SIRANO = 1")).toString(),
                 QStringLiteral("B"));
    }

    // Closing the lines with a change asks; "Parça Sorgula" waits for the stock query and then
    // passes part, dealer and order.
    void closeQuestionAndPartQuery()
    {
        QStringList asked;
        ScriptedUiScope ui;
        QVERIFY(withLines(ui.ui(), [] { ShowWorkOrderLines(QStringLiteral("TST0000001"), QStringLiteral("IE1")); },
                          [&](TFormIsDetay *d) {
                              QVERIFY(!d->actParcaSorgula->isEnabled());
                              setCell(d->gridParca, 0, QStringLiteral("YEDEK_P_ADI"), QStringLiteral("Yağ Filtresi"));
                              ui->answer(Answer::Cancel);
                              d->reject();
                              QVERIFY(d->isVisible());
                              ui->answer(Answer::No);
                              d->reject();
                          }));
        QVERIFY(ui->shown(QStringLiteral("Değişiklik kaydedilsin mi?")));
        QCOMPARE(value(QStringLiteral("SELECT YEDEK_P_ADI FROM ISEAYRIN WHERE SERVIS_KOD = 'TST0000001' AND ISEMRI_NO = 'IE1' AND SIRANO = 1")).toString(),
                 QStringLiteral("Filtre"));
        Neighbours().showCentralStockQuery = [&](const QString &p, const QString &d, const QString &n) { asked << p << d << n; };
        QVERIFY(withLines(ui.ui(), [] { ShowWorkOrderLines(QStringLiteral("TST0000001"), QStringLiteral("IE1")); },
                          [&](TFormIsDetay *d) {
                              QVERIFY(d->actParcaSorgula->isEnabled());
                              d->QParca->setRecNo(1);
                              d->actParcaSorgula->trigger();
                          }));
        QCOMPARE(asked, (QStringList{u"P-200"_qs, u"TST0000001"_qs, u"IE1"_qs}));
    }
};

VELMORA_TEST_MAIN(TstWorkOrderForms)
#include "tst_work_order_forms.moc"
