// Two sessions on the technical campaigns, the user at the keyboard of the campaign form while
// another session writes the same rows: "Kampanya Yapıldı" after the claim editor wrote the
// dealer's work, "Sil" after a statement took the vehicle, and the campaign row's save after
// another user changed its description and end date. Nothing is written over the other
// session's change; the form says so.
#include "core/db/dataset.h"
#include "core/db/row_guard.h"
#include "core/grid/grid_view.h"
#include "core/services/neighbours.h"
#include "tests/support/robot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "workshop/technical_campaigns.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace WorkshopFixture;
using namespace Qt::StringLiterals;

namespace {

// Campaign 9701 (active, automotive) with two vehicles not yet done.
const char *const kCampaign = R"SQL(
DELETE FROM KAMPANYA WHERE DOC_NO >= 9700 AND DOC_NO < 9800;
DELETE FROM KAMPDOC WHERE DOC_NO >= 9700 AND DOC_NO < 9800;
INSERT INTO SERVISLR (SER_KOD, SER_ADI, ORG_TIP) VALUES ('TSTTK', 'TEST KAMPANYA BAYİ', 1) ON CONFLICT (SER_KOD) DO NOTHING;
INSERT INTO KAMPDOC (DOC_NO, KAMPKOD, TARIH, BITTRH, AKTIF, TIP, ORG_TIP, YAZI) VALUES
    (9701, 'TK-İKİ', TIMESTAMP '2026-01-10', TIMESTAMP '2026-06-30', 'E', 'K', 1, 'İlk açıklama');
INSERT INTO KAMPANYA (DOC_NO, SASE_NO, YAPILDI) VALUES (9701, 'TSTW01', 0), (9701, 'TSTW02', 0);
)SQL";

QString vehicle(const char *chassis)
{
    return value(u"SELECT concat_ws('/', YAPILDI, YAP_BAYI, YAP_IENO, to_char(YAP_TRH, 'YYYY-MM-DD'), YAP_KM, EX_NO) "
                 "FROM KAMPANYA WHERE DOC_NO = 9701 AND SASE_NO = :S"_s,
                 {{u"S"_s, QString::fromLatin1(chassis)}})
        .toString();
}

int rowOf(Dataset *d, const QString &chassis)
{
    for (int r = 0; r < d->recordCount(); ++r)
        if (d->rowValue(r, u"SASE_NO"_s).toString() == chassis) return r;
    return -1;
}

} // namespace

class TstTwoSessionsWorkshop : public QObject {
    Q_OBJECT

    // The campaign form on campaign 9701 with the vehicle row of `chassis` clicked.
    std::unique_ptr<TFormKampanya2> openOn(Robot **robot, const QString &chassis = {})
    {
        auto f = std::make_unique<TFormKampanya2>(u"K"_s);
        f->show();
        *robot = new Robot(f.get());
        const int row = [&] {
            for (int r = 0; r < f->QKampDoc->recordCount(); ++r)
                if (f->QKampDoc->rowValue(r, u"DOC_NO"_s).toInt() == 9701) return r;
            return -1;
        }();
        if (row < 0) return nullptr;
        (*robot)->clickCell(u"gridKamp"_s, row, u"KAMPKOD"_s);
        if (!chassis.isEmpty()) (*robot)->clickCell(u"gridArac"_s, rowOf(f->QKampanya, chassis), u"SASE_NO"_s);
        return f;
    }

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    void init()
    {
        upload().execScript(QString::fromUtf8(kCampaign));
        setUser(u"Y"_s, u"A"_s, 3);
        CurrentUser.dispoz = u"Y"_s;
        Neighbours() = NeighbourServices();
    }

    // The claim editor marked the vehicle done with the dealer's work meanwhile: "Kampanya
    // Yapıldı" on the form's copy refuses; the dealer, order, date and mileage stay.
    void doneAfterTheClaimEditor()
    {
        ScriptedUiScope ui;
        Robot *r = nullptr;
        auto f = openOn(&r, u"TSTW01"_s);
        QVERIFY(f);
        std::unique_ptr<Robot> robot(r);
        QCOMPARE(f->QKampanya->value(u"SASE_NO"_s).toString(), u"TSTW01"_s);
        upload().exec(u"UPDATE KAMPANYA SET YAPILDI = 1, YAP_BAYI = 'TSTTK', YAP_IENO = 'IE-9', YAP_TRH = TIMESTAMP '2026-03-02', "
                      "YAP_KM = 12000 WHERE DOC_NO = 9701 AND SASE_NO = 'TSTW01'"_s);
        r->click(u"btnYapildi"_s);
        QVERIFY2(ui->shownContaining(RowChangedText()), qPrintable(ui->lastText()));
        QCOMPARE(vehicle("TSTW01"), u"1/TSTTK/IE-9/2026-03-02/12000"_s);
        // The other vehicle, unchanged, toggles.
        if (f->QKampanya->isEditing()) f->QKampanya->cancel();
        ui->clear();
        r->clickCell(u"gridArac"_s, rowOf(f->QKampanya, u"TSTW02"_s), u"SASE_NO"_s);
        r->click(u"btnYapildi"_s);
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u" | "_s)));
        QCOMPARE(vehicle("TSTW02"), u"1"_s);
        r->click(u"btnYapildi"_s);   // again on the copy the save re-read
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u" | "_s)));
        QCOMPARE(vehicle("TSTW02"), u"0"_s);
    }

    // A statement took the vehicle meanwhile: "Sil" reads the row as it is now and keeps it.
    void deleteAfterAStatementTookIt()
    {
        ScriptedUiScope ui;
        Robot *r = nullptr;
        auto f = openOn(&r, u"TSTW02"_s);
        QVERIFY(f);
        std::unique_ptr<Robot> robot(r);
        upload().exec(u"UPDATE KAMPANYA SET YAPILDI = 1, YAP_BAYI = 'TSTTK', YAP_IENO = 'IE-7', EX_NO = 4712 "
                      "WHERE DOC_NO = 9701 AND SASE_NO = 'TSTW02'"_s);
        ui->answer(Answer::Yes);
        r->click(u"btnSil"_s);
        QVERIFY2(ui->shown(u"İşlem görmüş kalem silinemez!"_s), qPrintable(ui->texts().join(u" | "_s)));
        QCOMPARE(count(u"SELECT count(*) FROM KAMPANYA WHERE DOC_NO = 9701 AND SASE_NO = 'TSTW02' AND EX_NO = 4712"_s), 1);
        // An untouched vehicle still goes.
        ui->clear();
        r->clickCell(u"gridArac"_s, rowOf(f->QKampanya, u"TSTW01"_s), u"SASE_NO"_s);
        ui->answer(Answer::Yes);
        r->click(u"btnSil"_s);
        QCOMPARE(count(u"SELECT count(*) FROM KAMPANYA WHERE DOC_NO = 9701 AND SASE_NO = 'TSTW01'"_s), 0);
    }

    // The campaign's description and end date another user changed stay; the code typed stays
    // on the form.
    void campaignRowSave()
    {
        ScriptedUiScope ui;
        Robot *r = nullptr;
        auto f = openOn(&r);
        QVERIFY(f);
        std::unique_ptr<Robot> robot(r);
        r->click(u"btnDegistir"_s);
        QVERIFY(f->QKampDoc->isEditing());
        upload().exec(u"UPDATE KAMPDOC SET YAZI = 'Başkasının açıklaması', BITTRH = TIMESTAMP '2026-09-30' WHERE DOC_NO = 9701"_s);
        r->typeInCell(u"gridKamp"_s, f->QKampDoc->recNo(), u"KAMPKOD"_s, u"TK-YENİ"_s);
        r->key(Qt::Key_Return);
        r->click(u"btnKaydet"_s);
        QVERIFY2(ui->shownContaining(RowChangedText()), qPrintable(ui->lastText()));
        QCOMPARE(value(u"SELECT KAMPKOD || '/' || YAZI || '/' || to_char(BITTRH, 'YYYY-MM-DD') FROM KAMPDOC WHERE DOC_NO = 9701"_s)
                     .toString(),
                 u"TK-İKİ/Başkasının açıklaması/2026-09-30"_s);
        QVERIFY(f->QKampDoc->isEditing());
        QCOMPARE(f->QKampDoc->value(u"KAMPKOD"_s).toString(), u"TK-YENİ"_s);
        QCOMPARE(r->cellText(u"gridKamp"_s, f->QKampDoc->recNo(), u"KAMPKOD"_s), u"TK-YENİ"_s);
        f->QKampDoc->cancel();
    }
};

VELMORA_TEST_MAIN(TstTwoSessionsWorkshop)
#include "tst_two_sessions.moc"
