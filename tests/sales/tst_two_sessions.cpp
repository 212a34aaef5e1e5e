// Two sessions on one sales record, the user at the keyboard of one form while another session
// writes the same row: the accessory card's "Sakla" and the marketing card register's
// "Kaydet". Nothing is written over the other session's change; the form says so and keeps
// what was typed.
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/db/row_guard.h"
#include "sales/marketing_cards.h"
#include "sales/sales_services.h"
#include "sales/vehicle_masters.h"
#include "tests/sales/sales_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstTwoSessionsSales : public QObject {
    Q_OBJECT
    SalesMainConnection db;
    PgConnection other;

    QString one(const QString &sql) { return db.exec(sql).value(0, 0).toString(); }

private Q_SLOTS:
    void initTestCase() { other.open(SalesDbSettings()); }
    void init()
    {
        CurrentUser = SalesUser();
        LoadSalesMasters(db);
        db.execScript(u"DELETE FROM MUSKART; INSERT INTO MUSKART (MUS_ADI, KART_ID, BAS_TRH, BIT_TRH, STATU) VALUES "
                      "('ESKİ', 'K-1', '2026-01-01', '2026-12-31', 1), ('DİĞER', 'K-10', NULL, NULL, 1);"_s);
    }

    // Another user's sale price stays; the name typed stays on the card, which stays open. Read
    // again, the card saves.
    void accessoryCard()
    {
        ScriptedUiScope ui;
        bool open = false;
        QString shown;
        ui->onDialog(u"FormAksesuarSakla"_s, [&](QDialog *d) {
            Robot r(d);
            other.exec(u"UPDATE AKSESUAR SET SATIS_TL = 25000 WHERE AKSESUAR_KODU = 'KLM'"_s);
            r.enter(u"edAKSESUAR_ADI"_s, u"Klima Otomatik"_s);
            r.click(u"btnSakla"_s);
            open = d->isVisible();
            shown = r.shown(u"edAKSESUAR_ADI"_s);
            r.click(u"btnVazgec"_s);
            return d->result();
        });
        QCOMPARE(EditVehicleAccessory(u"KLM"_s, false), QString());
        QVERIFY2(ui->shownContaining(RowChangedText()), qPrintable(ui->texts().join(u" | "_s)));
        QVERIFY(!ui->shown(u"Aynı Kodlu Kayıt Var."_s));
        QVERIFY(open);
        QCOMPARE(shown, u"Klima Otomatik"_s);
        QCOMPARE(one(u"SELECT AKSESUAR_ADI || '/' || SATIS_TL FROM AKSESUAR WHERE AKSESUAR_KODU = 'KLM'"_s), u"Klima/25000"_s);
        ui->clear();
        ui->onDialog(u"FormAksesuarSakla"_s, [&](QDialog *d) {
            Robot r(d);
            r.enter(u"edAKSESUAR_ADI"_s, u"Klima Otomatik"_s);
            r.click(u"btnSakla"_s);
            return d->result();
        });
        QCOMPARE(EditVehicleAccessory(u"KLM"_s, false), u"KLM"_s);
        QCOMPARE(one(u"SELECT AKSESUAR_ADI || '/' || SATIS_TL FROM AKSESUAR WHERE AKSESUAR_KODU = 'KLM'"_s),
                 u"Klima Otomatik/25000"_s);
    }

    // A card's name edited while another session changes its card number and end date:
    // "Kaydet" keeps theirs and says so; the typed name stays in the grid.
    void marketingCardRegister()
    {
        ScriptedUiScope ui;
        QString cell, said;
        bool editing = false, refused = false;
        ui->onDialog(u"FormMusteriKartBr"_s, [&](QDialog *d) {
            auto *f = static_cast<TFormMusteriKartBr *>(d);
            Robot r(d);
            int row = -1;
            for (int i = 0; i < f->QKart->recordCount(); ++i)
                if (f->QKart->rowValue(i, u"KART_ID"_s).toString() == u"K-1"_s) row = i;
            other.exec(u"UPDATE MUSKART SET KART_ID = 'K-1-YENİ', BIT_TRH = '2027-06-30' WHERE KART_ID = 'K-1'"_s);
            r.typeInCell(u"gridKart"_s, row, u"MUS_ADI"_s, u"YENİ AD"_s);
            r.key(Qt::Key_Return);
            r.click(u"navKaydet"_s);
            editing = f->QKart->isEditing();
            cell = r.cellText(u"gridKart"_s, row, u"MUS_ADI"_s);
            refused = ui->shownContaining(RowChangedText());
            said = ui->texts().join(u" | "_s);
            // Read again (refresh), the name saves.
            f->QKart->cancel();
            r.click(u"navYenile"_s);
            ui->clear();
            r.typeInCell(u"gridKart"_s, row, u"MUS_ADI"_s, u"YENİ AD"_s);
            r.key(Qt::Key_Return);
            r.click(u"navKaydet"_s);
            return int(QDialog::Rejected);
        });
        ShowMarketingCustomerCards();
        QVERIFY2(refused, qPrintable(said));
        QVERIFY2(!ui->shownContaining(RowChangedText()), qPrintable(ui->texts().join(u" | "_s)));
        QVERIFY(editing);
        QCOMPARE(cell, u"YENİ AD"_s);
        QCOMPARE(one(u"SELECT string_agg(MUS_ADI || '/' || KART_ID || '/' || COALESCE(to_char(BIT_TRH, 'YYYY-MM-DD'), '-'), ';' "
                     "ORDER BY ROW_ID) FROM MUSKART"_s),
                 u"YENİ AD/K-1-YENİ/2027-06-30;DİĞER/K-10/-"_s);
    }
};

VELMORA_TEST_MAIN(TstTwoSessionsSales)
#include "tst_two_sessions.moc"
