// Two sessions on one stock card, the user at the keyboard of the card while another user
// changes the same part: the other user's sale price and shelf place stay, the card says so
// and keeps what was typed; read again, the card saves.
#include "core/db/dataset.h"
#include "core/db/row_guard.h"
#include "parts/parts_services.h"
#include "parts/stock_card.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/robot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Plays two users on one row through two connections opened with the same settings: db, set as the
// main connection, and other, which writes behind the open card. The one test opens the card twice
// in a fixed order. The first round lets the second session write before the save, and the second
// round builds on the price and shelf that write left in the row.
class TstTwoSessionsParts : public QObject {
    Q_OBJECT
    PgConnection db, other;

    QString one(const QString &sql) { return db.exec(sql).value(0, 0).toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        other.open(PartsDbSettings());
        SetMainConnection(&db);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        CurrentUser = PartsUser();
        LoadPartsFixture(db);
    }

    void stockCard()
    {
        ScriptedUiScope ui;
        const QString before = one(u"SELECT STOK_ADI_TR FROM STOK WHERE STOK_NO = 1"_s);
        bool open = false, refused = false;
        QString shown, said;
        ui->onDialog(u"FormStokSakla"_s, [&](QDialog *d) {
            Robot r(d);
            // Runs while the card is already open, so the save below meets a row that has changed
            // since it was read.
            other.exec(u"UPDATE STOK SET SAT_FYT_TL = 777.5, RAF_YERI = 'B-12' WHERE STOK_NO = 1"_s);
            r.enter(u"edSTOK_ADI_TR"_s, u"FAR ÜNİTESİ"_s);
            r.click(u"btnSakla"_s);
            // Results go into locals and are checked after the dialog closes, because QVERIFY and
            // QCOMPARE return from the enclosing function without a value, which this lambda
            // cannot do.
            refused = ui->shownContaining(RowChangedText());
            said = ui->texts().join(u" | "_s);
            open = d->isVisible();
            shown = r.shown(u"edSTOK_ADI_TR"_s);
            // Drops the refused edit first, so that it is no longer pending when the card is
            // closed.
            static_cast<TFormStokSakla *>(d)->QStokKart->cancel();
            r.click(u"btnVazgec"_s);
            return d->result();
        });
        EditStockCard(false, 1);
        QVERIFY2(refused, qPrintable(said));
        QVERIFY(open);
        QCOMPARE(shown, u"FAR ÜNİTESİ"_s);
        // The old name in front shows that the refused save wrote nothing.
        QCOMPARE(one(u"SELECT STOK_ADI_TR || '/' || SAT_FYT_TL || '/' || RAF_YERI FROM STOK WHERE STOK_NO = 1"_s),
                 before + u"/777.5/B-12"_s);
        // Without this the refusal from the first round would still be found by the check after
        // the second.
        ui->clear();
        ui->onDialog(u"FormStokSakla"_s, [&](QDialog *d) {
            Robot r(d);
            r.enter(u"edSTOK_ADI_TR"_s, u"FAR ÜNİTESİ"_s);
            r.click(u"btnSakla"_s);
            r.click(u"btnVazgec"_s);
            return d->result();
        });
        EditStockCard(false, 1);
        QVERIFY2(!ui->shownContaining(RowChangedText()), qPrintable(ui->texts().join(u" | "_s)));
        QCOMPARE(one(u"SELECT STOK_ADI_TR || '/' || SAT_FYT_TL || '/' || RAF_YERI FROM STOK WHERE STOK_NO = 1"_s),
                 u"FAR ÜNİTESİ/777.5/B-12"_s);
    }
};

VELMORA_TEST_MAIN(TstTwoSessionsParts)
#include "tst_two_sessions.moc"
