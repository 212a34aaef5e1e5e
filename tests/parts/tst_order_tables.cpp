// The order administration lists offscreen: the write rights of the four lists as one table
// (nothing is written without them), a new rebate carrying "ZZ", the rebate class's
// drop-down (offered "ZZ", a typed class), the rebate's two delete
// questions, the order types' weekdays, code lock and pick, the discount rates' new row and
// a refused row kept in edit.
#include "core/db/dataset.h"
#include "core/grid/grid_view.h"
#include "parts/order_tables.h"
#include "parts/parts_services.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
std::unique_ptr<TFormOrderTableBr> makeForm(const QString &kind)
{
    if (kind == u"SIPTIP"_s) return std::make_unique<TFormSipTipBr>();
    if (kind == u"ISKORAN"_s) return std::make_unique<TFormIskontoBr>();
    if (kind == u"RABAT"_s) return std::make_unique<TFormRabatBr>();
    return std::make_unique<TFormSipOdeBr>();
}
}   // namespace

class TstOrderTables : public QObject {
    Q_OBJECT
    PgConnection db;

    int count(const QString &table)
    {
        return db.exec(u"SELECT count(*) FROM "_s + table).value(0, 0).toInt();
    }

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
        db.execScript(u"DELETE FROM SIPTIP; DELETE FROM ISKORAN; DELETE FROM SIPODE;"
                      "INSERT INTO SIPTIP (SIPTIP_KOD, SIPTIP_AD, GUN1) VALUES ('S', 'Stok', 1), ('A', 'Acil', 0);"
                      "INSERT INTO ISKORAN (ORG_TIP, BAYI_GRUP, YP_GRUP, SIP_TIP, ISK_ORAN, ONCELIK) VALUES (1, 'A', 'ELEK', 'S', 10, 1);"
                      "INSERT INTO SIPODE (SIPODE_KOD, SIPODE_AD, SIPODE_ISK1) VALUES ('0090', '90 Gün', 0);"_s);
    }

    // Who may write in which list; without the right the grid is read only, the buttons are
    // off and nothing reaches the table.
    void writeRights_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("userType");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<bool>("writes");
        QTest::newRow("order types, type A") << u"SIPTIP"_s << u"A"_s << u"H"_s << true;
        QTest::newRow("order types, type B") << u"SIPTIP"_s << u"B"_s << u"Y"_s << false;
        QTest::newRow("discount rates, type A") << u"ISKORAN"_s << u"A"_s << u"H"_s << true;
        QTest::newRow("discount rates, type B") << u"ISKORAN"_s << u"B"_s << u"Y"_s << false;
        QTest::newRow("rebates, stock Y") << u"RABAT"_s << u"B"_s << u"Y"_s << true;
        QTest::newRow("rebates, stock O") << u"RABAT"_s << u"A"_s << u"O"_s << false;
        QTest::newRow("payment types, type A") << u"SIPODE"_s << u"A"_s << u"H"_s << true;
        QTest::newRow("payment types, type B") << u"SIPODE"_s << u"B"_s << u"Y"_s << false;
    }
    void writeRights()
    {
        QFETCH(QString, table);
        QFETCH(QString, userType);
        QFETCH(QString, stock);
        QFETCH(bool, writes);
        CurrentUser.u_type = userType;
        CurrentUser.stok = stock;
        ScriptedUiScope ui;
        auto f = makeForm(table);
        f->show();
        QVERIFY(f->QTable->isActive());
        const int before = count(table);
        QCOMPARE(f->btnYeni->isEnabled(), writes);
        QCOMPARE(f->btnSil->isEnabled(), writes);
        QCOMPARE(f->QTable->isReadOnly(), !writes);
        f->btnYeniClick();
        QCOMPARE(f->QTable->state() == Dataset::Insert, writes);
        if (!writes) {
            // Neither an edit nor a delete reaches the table.
            QVERIFY_THROWS_EXCEPTION(DbError, f->QTable->edit());
            ui->answer(Answer::Yes).answer(Answer::Yes);
            f->btnSilClick();
            QCOMPARE(count(table), before);
        } else {
            f->QTable->cancel();
        }
        f->close();
        QCOMPARE(count(table), before);
    }

    // A new rebate row takes "ZZ" as its dealer without the column being shown.
    void newRebateGetsZZ()
    {
        ScriptedUiScope ui;
        TFormRabatBr f;
        f.show();
        QVERIFY(!f.grid->visibleFields().contains(u"BAYI_KOD"_s));
        f.btnYeniClick();
        f.QTable->setValue(u"ORG_TIP"_s, 2);
        f.QTable->setValue(u"RABAT"_s, u"R7"_s);
        f.QTable->setValue(u"SIP_TIP"_s, u"S"_s);
        f.QTable->setValue(u"ISK_ORAN"_s, 17.5);
        QVERIFY(f.postPending());
        QCOMPARE(db.exec(u"SELECT BAYI_KOD FROM RABAT WHERE RABAT = 'R7'"_s).value(0, 0).toString(), u"ZZ"_s);
        SaveScreenshot(&f, u"parts_rebates.png"_s);
        QCOMPARE(ui->messages.size(), 0);
    }

    // The rebate class edits through a drop-down that offers "ZZ" and takes a typed class.
    void rebateClassDropDown()
    {
        ScriptedUiScope ui;
        TFormRabatBr f;
        f.show();
        f.btnYeniClick();
        f.QTable->setValue(u"ORG_TIP"_s, 2);
        f.QTable->setValue(u"SIP_TIP"_s, u"A"_s);
        f.QTable->setValue(u"ISK_ORAN"_s, 5);
        const int row = f.QTable->recNo();
        auto editClass = [&](const std::function<void(QComboBox *)> &choose) {
            QVERIFY(f.grid->editCell(row, u"RABAT"_s));
            auto *c = f.grid->findChild<QComboBox *>(u"cbEditableList"_s);
            QVERIFY(c);
            QVERIFY(c->isEditable());
            QCOMPARE(c->count(), 1);
            QCOMPARE(c->itemText(0), u"ZZ"_s);
            choose(c);
            f.grid->commitEdits();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the closed editor goes
        };
        editClass([&](QComboBox *c) {
            c->showPopup();
            SaveScreenshot(&f, u"parts_rebate_class.png"_s);
            c->hidePopup();
            c->setCurrentIndex(0);
        });
        QCOMPARE(f.QTable->value(u"RABAT"_s).toString(), u"ZZ"_s);
        editClass([](QComboBox *c) { c->setEditText(u"K12"_s); });
        QCOMPARE(f.QTable->value(u"RABAT"_s).toString(), u"K12"_s);
        QVERIFY(f.postPending());
        QCOMPARE(db.exec(u"SELECT count(*) FROM RABAT WHERE RABAT = 'K12' AND SIP_TIP = 'A' AND BAYI_KOD = 'ZZ'"_s)
                     .value(0, 0).toInt(), 1);
        QCOMPARE(ui->messages.size(), 0);
    }

    // The rebate's delete asks twice; anything but Yes to either keeps the row.
    void rebateDeleteAsksTwice_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");   // -1: not asked
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes, yes") << int(Answer::Yes) << int(Answer::Yes) << true;
        QTest::newRow("yes, no") << int(Answer::Yes) << int(Answer::No) << false;
        QTest::newRow("no") << int(Answer::No) << -1 << false;
    }
    void rebateDeleteAsksTwice()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, deleted);
        ScriptedUiScope ui;
        TFormRabatBr f;
        f.show();
        const int before = count(u"RABAT"_s);
        ui->answer(Answer(first));
        if (second >= 0) ui->answer(Answer(second));
        f.btnSilClick();
        QCOMPARE(ui->questions.value(0), u"Silmek istiyor musunuz?"_s);
        QCOMPARE(ui->questions.value(1), second >= 0 ? u"Kayıt Silinsin mi?"_s : QString());
        QCOMPARE(count(u"RABAT"_s), deleted ? before - 1 : before);
        QVERIFY(ui->drained());
    }

    // Order types: an untouched weekday is 0, a saved row locks its code (a new row opens it
    // again), "Seç" returns the code; a refused row stays in edit with what was typed.
    void orderTypes()
    {
        ScriptedUiScope ui;
        TFormSipTipBr f;
        f.setMode(1);
        f.show();
        QVERIFY(!f.codeLocked());
        f.btnYeniClick();
        QVERIFY(!f.codeLocked());
        f.QTable->setValue(u"SIPTIP_AD"_s, u"Yeni tip"_s);
        QVERIFY(!f.postPending());   // no code
        QVERIFY(ui->shownContaining(u"Hata:"_s));
        QVERIFY(f.QTable->isEditing());
        QCOMPARE(f.QTable->value(u"SIPTIP_AD"_s).toString(), u"Yeni tip"_s);
        f.QTable->setValue(u"SIPTIP_KOD"_s, u"K"_s);
        QVERIFY(f.postPending());
        QVERIFY(f.codeLocked());
        QCOMPARE(db.exec(u"SELECT GUN1 + GUN2 + GUN3 + GUN4 + GUN5 + GUN6 + GUN7, GUN1 IS NULL FROM SIPTIP WHERE SIPTIP_KOD = 'K'"_s)
                     .value(0, 0).toInt(), 0);
        // A duplicate code is refused and kept.
        f.btnYeniClick();
        QVERIFY(!f.codeLocked());
        f.QTable->setValue(u"SIPTIP_KOD"_s, u"S"_s);
        ui->clear();
        QVERIFY(!f.postPending());
        QVERIFY(ui->shownContaining(u"Hata:"_s));
        QCOMPARE(count(u"SIPTIP"_s), 3);
        f.QTable->cancel();
        QVERIFY(!f.codeLocked());
        QVERIFY(f.QTable->locate(u"SIPTIP_KOD"_s, u"A"_s));
        f.btnSecClick();
        QCOMPARE(f.result.SorguInt, 0);
        QCOMPARE(f.result.Tip1, u"A"_s);
    }

    // An order type or payment type that other rows name is not deleted; an unused one is.
    void usedCodesStay()
    {
        db.execScript(u"DELETE FROM BAYIYPSP WHERE SIP_KOD = 'TST-ODE';"
                      "INSERT INTO BAYIYPSP (BAYI_KOD, SIP_KOD, ODE_TIP) VALUES ('0000600210', 'TST-ODE', '0090');"
                      "INSERT INTO SIPODE (SIPODE_KOD, SIPODE_AD) VALUES ('Z999', 'Kullanılmayan');"
                      "INSERT INTO SIPTIP (SIPTIP_KOD, SIPTIP_AD) VALUES ('X', 'Kullanılmayan');"_s);
        CurrentUser.u_type = u"A"_s;   // the tables are the administrators'
        ScriptedUiScope ui;
        TFormSipTipBr types;
        types.show();
        QVERIFY(types.QTable->locate(u"SIPTIP_KOD"_s, u"S"_s));   // a discount rate names it
        ui->answer(Answer::Yes);
        types.btnSil->click();
        QVERIFY(ui->shownContaining(u"Bu Kayıt Kullanılmış. Silinemez!"_s));
        QVERIFY(types.QTable->locate(u"SIPTIP_KOD"_s, u"X"_s));
        ui->answer(Answer::Yes);
        types.btnSil->click();
        QCOMPARE(db.exec(u"SELECT string_agg(SIPTIP_KOD, ',' ORDER BY SIPTIP_KOD) FROM SIPTIP"_s).value(0, 0).toString(), u"A,S"_s);
        ui->clear();
        TFormSipOdeBr payments;
        payments.show();
        QVERIFY(payments.QTable->locate(u"SIPODE_KOD"_s, u"0090 "_s) || payments.QTable->locate(u"SIPODE_KOD"_s, u"0090"_s));
        ui->answer(Answer::Yes);
        payments.btnSil->click();
        QVERIFY(ui->shownContaining(u"Bu Kayıt Kullanılmış. Silinemez!"_s));
        QVERIFY(payments.QTable->locate(u"SIPODE_KOD"_s, u"Z999 "_s) || payments.QTable->locate(u"SIPODE_KOD"_s, u"Z999"_s));
        ui->answer(Answer::Yes);
        payments.btnSil->click();
        QCOMPARE(db.exec(u"SELECT count(*) FROM SIPODE WHERE SIPODE_KOD = 'Z999'"_s).value(0, 0).toInt(), 0);
        QCOMPARE(db.exec(u"SELECT count(*) FROM SIPODE WHERE SIPODE_KOD = '0090'"_s).value(0, 0).toInt(), 1);
        // A code shorter than the column is changed in place as well.
        QVERIFY(payments.QTable->locate(u"SIPODE_KOD"_s, u"0090 "_s) || payments.QTable->locate(u"SIPODE_KOD"_s, u"0090"_s));
        payments.QTable->edit();
        payments.QTable->setValue(u"SIPODE_AD"_s, u"90 Gün Vadeli"_s);
        payments.QTable->post();
        QCOMPARE(db.exec(u"SELECT SIPODE_AD FROM SIPODE WHERE SIPODE_KOD = '0090'"_s).value(0, 0).toString(), u"90 Gün Vadeli"_s);
        QVERIFY(ui->drained());
        db.exec(u"DELETE FROM BAYIYPSP WHERE SIP_KOD = 'TST-ODE'"_s);
    }

    // The entry routines: cancelled gives SorguInt -1; a pick of a payment type its code.
    void entryRoutines()
    {
        ScriptedUiScope ui;
        ui->onDialog(u"FormSipOdeBr"_s, [](QDialog *d) {
            auto *f = static_cast<TFormSipOdeBr *>(d);
            f->btnSecClick();
            return d->result();
        });
        const TSorgu picked = ShowOrderPaymentTypes(1);
        QCOMPARE(picked.SorguInt, 0);
        QCOMPARE(picked.Tip1, u"0090"_s);
        ui->onDialog(u"FormSipTipBr"_s, [](QDialog *) { return int(QDialog::Rejected); });
        QCOMPARE(ShowOrderTypes(1).SorguInt, -1);
    }

    // Discount rates: "Yeni Kayıt" appends for a type "A" user; the order type shows its name.
    void discountRatesNewRow()
    {
        ScriptedUiScope ui;
        TFormIskontoBr f;
        f.show();
        QCOMPARE(f.QTable->field(u"SIP_TIP"_s).displayText(), u"Stok"_s);
        f.btnYeniClick();
        QCOMPARE(f.QTable->state(), Dataset::Insert);
        f.QTable->setValue(u"ORG_TIP"_s, 1);
        f.QTable->setValue(u"BAYI_GRUP"_s, u"B"_s);
        f.QTable->setValue(u"YP_GRUP"_s, u"KAPORTA"_s);
        f.QTable->setValue(u"SIP_TIP"_s, u"A"_s);
        f.QTable->setValue(u"ISK_ORAN"_s, 7.5);
        QVERIFY(f.postPending());
        QVERIFY(f.QTable->value(u"ISK_ID"_s).toInt() > 0);
        f.QTable->edit();
        f.QTable->setValue(u"ISK_ORAN"_s, 8.0);   // an edit of the new row finds it by its key
        QVERIFY(f.postPending());
        QCOMPARE(db.exec(u"SELECT ISK_ORAN FROM ISKORAN WHERE YP_GRUP = 'KAPORTA'"_s).value(0, 0).toDouble(), 8.0);
        SaveScreenshot(&f, u"parts_discount_rates.png"_s);
    }
};

VELMORA_TEST_MAIN(TstOrderTables)
#include "tst_order_tables.moc"
