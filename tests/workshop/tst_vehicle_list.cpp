// The vehicle list and picker: the first screen, the sticky search slot with the check boxes,
// bound search values, what the picker returns, the button rights, the delete check over every
// referring table and the campaign window on the server's clock.
#include "core/db/dataset.h"
#include "core/services/neighbours.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/workshop/workshop_fixture.h"
#include "velmora/neighbours.h"
#include "workshop/vehicle_list.h"
#include "workshop/workshop_services.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace WorkshopFixture;

namespace {

// Vehicles TSTV...01 to 04; 03 has no model year; 04 is a bus with a new-vehicle request.
void loadVehicles()
{
    // Comes first because the script below deletes from the claims table CLAIMM.
    ensureClaims();
    // Clearing the TSTV rows from the vehicle table and from the tables that refer to it gives
    // each test the same start, whatever the last one left behind. The models are updated in place
    // instead. The values set up the later checks: 02 has 10 extra warranty days, 03 has a
    // warranty start of 1900-01-01, and only 03 and 04 have a TALEP_STATU.
    upload().execScript(QStringLiteral(R"SQL(
DELETE FROM ARACNOT WHERE SASE_NO LIKE 'TSTV%';
DELETE FROM ARAC WHERE SASE_NO LIKE 'TSTV%';
DELETE FROM ISEMRI WHERE SASI_NO LIKE 'TSTV%';
DELETE FROM CLAIMM WHERE CL_SASE LIKE 'TSTV%';
DELETE FROM KAMPANYA WHERE SASE_NO LIKE 'TSTV%';
DELETE FROM MKAMPIEAY WHERE SASE_NO LIKE 'TSTV%';
INSERT INTO MODEL (ARC_MODEL_KODU, MODEL, ORG_TIP) VALUES ('TSTCAR', 'TSTANA', 1), ('TSTBUS', 'TSTOTOBUS', 2)
ON CONFLICT (ARC_MODEL_KODU) DO UPDATE SET MODEL = EXCLUDED.MODEL, ORG_TIP = EXCLUDED.ORG_TIP;
INSERT INTO ARAC (SASE_NO, MOTOR_NO, PLAKA, SERI_NO, ARC_MODEL_KODU, ARC_MODEL_TRH, GARANTI_BAS, GARANTI_BIT, EK_GARANTIGUN, TALEP_STATU) VALUES
    ('TSTV0000000000001', 'TSTMOTOR1', '34 TV 001', 'OTPA1', 'TSTCAR', 2024, TIMESTAMP '2024-01-01', TIMESTAMP '2027-01-01', NULL, NULL),
    ('TSTV0000000000002', 'TSTMOTOR2', '34 TV 002', 'OTPA2', 'TSTCAR', 2024, TIMESTAMP '2024-01-01', TIMESTAMP '2027-01-01', 10, NULL),
    ('TSTV0000000000003', 'TSTMOTOR3', '34 TV 003', 'OTPA3', 'TSTCAR', NULL, TIMESTAMP '1900-01-01', TIMESTAMP '2027-01-01', NULL, 2),
    ('TSTV0000000000004', 'TSTMOTOR4', '16 TV 004', 'OTPA4', 'TSTBUS', 2023, TIMESTAMP '2023-01-01', TIMESTAMP '2026-01-01', NULL, 1);
INSERT INTO ARACNOT (SASE_NO, INS_DATE, NOTLAR) VALUES ('TSTV0000000000001', TIMESTAMP '2026-01-01', 'not');
)SQL"));
}

// Writes to the global CurrentUser, so the letters stay in force until they are set again; init
// puts both back to Y. Call it before the picker opens.
void setRights(const QString &aracAl, const QString &diger04)
{
    CurrentUser.arac_al = aracAl;
    CurrentUser.diger04 = diger04;
}

// Keeps only this test's vehicles, as the database may hold others, and shortens each chassis to
// its last two digits: TSTV0000000000003 becomes "03". A closed dataset gives an empty list, just
// like a search without hits.
QStringList chassisOf(Dataset *d)
{
    QStringList out;
    if (!d->isActive()) return out;
    for (int r = 0; r < d->recordCount(); ++r) {
        const QString c = d->rowValue(r, QStringLiteral("SASE_NO")).toString();
        if (c.startsWith(QLatin1String("TSTV"))) out << c.right(2);
    }
    return out;
}

// Opens the picker as callers do and lets `drive` work in it; returns what the picker returned.
QString withPicker(ScriptedUi &ui, int mode, int returnChassis, double campaign,
                   const std::function<void(TFormAracBr *, int &)> &drive)
{
    // The handler has to be registered before PickVehicle is called, because the dialog is driven
    // from inside that call. The flag records whether the expected form really came up.
    bool ran = false;
    ui.onDialog(QStringLiteral("FormAracBr"), [&](QDialog *d) {
        auto *f = qobject_cast<TFormAracBr *>(d);
        if (!f) return int(QDialog::Rejected);
        // Without show the buttons would not count as visible, and pick decides by the visibility
        // of btnSelect.
        d->show();
        ran = true;
        // Rejected is the default, so a drive function that does not set rc cancels the picker.
        int rc = QDialog::Rejected;
        drive(f, rc);
        return rc;
    });
    const QString r = PickVehicle(mode, returnChassis, campaign);
    if (!ran) qWarning("the vehicle list did not open");
    return r;
}

// Presses Return in the field instead of calling search, so the field's own key handling is tested
// too.
void searchIn(QLineEdit *e, const QString &text)
{
    e->setText(text);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

// Qt Test calls init before each data row as well as before each plain test. The rows of
// deleteCheck need this: the first one really deletes vehicle 01 and the following ones need it
// back.
class TstVehicleList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDataModule(); }
    void cleanupTestCase() { DM1Destroy(); }
    void init()
    {
        loadVehicles();
        setUser(QStringLiteral("Y"), QStringLiteral("A"));
        setRights(QStringLiteral("Y"), QStringLiteral("Y"));
        // Empties the neighbour slots, so that the connection made in pick does not carry over
        // into another test.
        Neighbours() = NeighbourServices();
    }

    // The first screen, the search fields, the sticky slot with the check boxes, and lists.
    void search()
    {
        ScriptedUiScope ui;
        // Mode 0 is the browse mode, and campaign 0 means that no campaign limits the list.
        withPicker(ui.ui(), 0, 1, 0, [&](TFormAracBr *f, int &rc) {
            // Opened without a search: every vehicle, in chassis order, at most 1000 rows.
            QCOMPARE(chassisOf(f->TableBr), (QStringList{"01", "02", "03", "04"}));
            QVERIFY(f->TableBr->recordCount() <= 1000);
            QVERIFY(f->sqlLines().contains(QStringLiteral("LIMIT 1000")));
            // The real warranty end carries the extra days.
            f->TableBr->locate(QStringLiteral("SASE_NO"), QStringLiteral("TSTV0000000000002"));
            // Stored end 1 January 2027 plus EK_GARANTIGUN 10 gives 11 January 2027.
            QCOMPARE(f->TableBr->value(QStringLiteral("GARANTI_BIT")).toDateTime().date(), QDate(2027, 1, 11));
            if (ScreenshotsWanted()) SaveScreenshot(f, QStringLiteral("vehicle_list.png"));

            // Lower case and without the TST prefix, yet it finds TSTMOTOR3: the search ignores
            // case and matches inside the value.
            searchIn(f->edMotor, QStringLiteral("motor3"));
            QCOMPARE(chassisOf(f->TableBr), QStringList{"03"});
            // There is one search slot, and the last field used takes it. The text motor3 still
            // stands in its field, but if it still counted, only 03 would be found.
            searchIn(f->edPlaka, QStringLiteral("TV 00"));
            QCOMPARE(chassisOf(f->TableBr), (QStringList{"01", "02", "03", "04"}));
            searchIn(f->edOtpa, QStringLiteral("PA4"));
            QCOMPARE(chassisOf(f->TableBr), QStringList{"04"});
            // A chassis search, then a check box: both conditions hold.
            searchIn(f->edSase, QStringLiteral("TSTV00000000000"));
            // 03 is the one vehicle without a model year.
            f->cbYilEksik->click();
            QCOMPARE(chassisOf(f->TableBr), QStringList{"03"});
            // The second click clears the box, and the chassis search still holds, which brings
            // back all four.
            f->cbYilEksik->click();
            QCOMPARE(chassisOf(f->TableBr).size(), 4);
            // 03 starts on 1900-01-01, which is day 2 when counted from 1899-12-30.
            f->cbGarantiEksik->click();   // a start before day 1000 counts as missing
            QCOMPARE(chassisOf(f->TableBr), QStringList{"03"});
            f->cbGarantiEksik->click();
            // Both 03 with status 2 and 04 with status 1 match, so the box does not look for one
            // single status.
            f->cbKayitOnay->click();
            QCOMPARE(chassisOf(f->TableBr), (QStringList{"03", "04"}));
            f->cbKayitOnay->click();
            // The entry is picked by its stored value 2, the ORG_TIP of the bus model. Setting the
            // index does not replace the explicit search call that follows.
            f->cxOrg->setCurrentIndex(f->cxOrg->findData(2));
            f->search(nullptr);
            QCOMPARE(chassisOf(f->TableBr), QStringList{"04"});
            // The type has to be reset first: TSTANA has ORG_TIP 1, so both conditions together
            // would find nothing.
            f->cxOrg->setCurrentIndex(0);
            // The list holds the MODEL name and not the model code, so TSTANA stands for the
            // vehicles 01 to 03 with code TSTCAR.
            f->cxModel->setCurrentIndex(f->cxModel->findData(QStringLiteral("TSTANA")));
            f->search(nullptr);
            QCOMPARE(chassisOf(f->TableBr), (QStringList{"01", "02", "03"}));
            f->cxModel->setCurrentIndex(0);
            // Injection-shaped text is only a value.
            for (const char *bad : {"' OR '1'='1", "%' OR 1=1 --", "TSTV'; DELETE FROM ARAC; --"}) {
                // No chassis contains these texts, so an empty list is right. Pasted into the SQL,
                // the first two would turn the condition true for every row.
                searchIn(f->edSase, QLatin1String(bad));
                QVERIFY(chassisOf(f->TableBr).isEmpty());
            }
            // The third text carries a DELETE; four remaining vehicles show that it was not run.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ARAC WHERE SASE_NO LIKE 'TSTV%'")), 4);
            { rc = int(QDialog::Rejected); return; }
        });
    }

    // What the picker returns: chassis or engine on "&Seç", nothing when cancelled.
    void pick()
    {
        ScriptedUiScope ui;
        auto choose = [](TFormAracBr *f, int &rc) {
            // Browse mode hides the button, so the function cancels here and the third call below
            // gets an empty string.
            if (!f->btnSelect->isVisible()) { rc = int(QDialog::Rejected); return; }
            searchIn(f->edSase, QStringLiteral("TSTV0000000000002"));
            if (ScreenshotsWanted()) SaveScreenshot(f, QStringLiteral("vehicle_picker.png"));
            f->btnSelect->setFocus();
            f->btnSelect->click();
            { rc = int(f->result.isEmpty() ? QDialog::Rejected : QDialog::Accepted); return; }
        };
        // The second argument of withPicker selects the form: 1 lists for choosing, 0 only for
        // browsing. The third selects the result: 1 gives the chassis, 0 the engine number of the
        // same vehicle.
        QCOMPARE(withPicker(ui.ui(), 1, 1, 0, choose), QStringLiteral("TSTV0000000000002"));
        QCOMPARE(withPicker(ui.ui(), 1, 0, 0, choose), QStringLiteral("TSTMOTOR2"));
        QCOMPARE(withPicker(ui.ui(), 0, 1, 0, choose), QString());   // browse mode has no "&Seç"
        // The vehicle is found but not chosen, so cancelling must return nothing even with a
        // current row.
        QCOMPARE(withPicker(ui.ui(), 1, 1, 0, [](TFormAracBr *f, int &rc) {
                     searchIn(f->edSase, QStringLiteral("TSTV0000000000002"));
                     { rc = int(QDialog::Rejected); return; }
                 }),
                 QString());
        // The chassis change of the work-order list reaches the picker through its slot.
        ConnectNeighbours();
        // init has emptied the slot, so only ConnectNeighbours can have filled it.
        QVERIFY(bool(Neighbours().pickVehicle));
    }

    // Button rights over arac_al x diger04, with and without a campaign.
    void rights_data()
    {
        QTest::addColumn<QString>("aracAl");
        QTest::addColumn<QString>("diger04");
        QTest::addColumn<double>("campaign");
        QTest::addColumn<bool>("del");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("change");
        const QStringList letters{"H", "O", "N", "Y"};
        // Two letters for arac_al, four for diger04 and two campaign values make 16 rows.
        for (const QString &a : {QStringLiteral("Y"), QStringLiteral("H")})
            for (const QString &d : letters)
                for (double c : {0.0, 7.0}) {
                    // arac_al Y grants all three rights, but only without a campaign. With
                    // campaign 7 the letter in diger04 decides alone: N leaves just editing, H
                    // leaves nothing, Y allows all three.
                    const bool adder = a == QLatin1String("Y") && c == 0;
                    const bool del = adder || d == QLatin1String("Y");
                    const bool change = adder || d != QLatin1String("H");
                    // del is passed twice on purpose of the columns: the second one fills "add",
                    // as adding and deleting share one condition.
                    QTest::addRow("arac_al %s diger04 %s campaign %g", qPrintable(a), qPrintable(d), c)
                        << a << d << c << del << del << change;
                }
    }
    void rights()
    {
        QFETCH(QString, aracAl);
        QFETCH(QString, diger04);
        QFETCH(double, campaign);
        QFETCH(bool, del);
        QFETCH(bool, add);
        QFETCH(bool, change);
        setRights(aracAl, diger04);
        // Export depends on the user type alone, so each combination of rights is checked with
        // both types.
        for (const char *type : {"A", "K"}) {
            setUser(QStringLiteral("Y"), QLatin1String(type));
            ScriptedUiScope ui;
            withPicker(ui.ui(), 0, 1, campaign, [&](TFormAracBr *f, int &rc) {
                // A failing QCOMPARE returns from the function it stands in. The inner lambda
                // limits that to the checks, so the line that sets rc still runs.
                [&] {
                    QCOMPARE(f->btnDelete->isEnabled(), del);
                    QCOMPARE(f->btnExport->isEnabled(), QLatin1String(type) == QLatin1String("A"));
                    QCOMPARE(f->btnNew->isEnabled(), add);
                    QCOMPARE(f->btnEdit->isEnabled(), change);
                }();
                { rc = int(QDialog::Rejected); return; }
            });
        }
    }

    // The delete check over every table that refers to a vehicle; the notes go with it.
    void deleteCheck_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::newRow("nothing refers") << QString();
        // Each row adds a single reference to vehicle 01, so every table has to block the deletion
        // by itself.
        QTest::newRow("work order") << "INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, SASI_NO) VALUES ('TST0000001', 'TSTVIE', 'TSTV0000000000001')";
        QTest::newRow("claim") << "INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_ARACTIP, CL_GARTIP) VALUES ('TST0000001', 9901, 'X', 'TSTV0000000000001', 'TSTCAR', 'W')";
        QTest::newRow("technical campaign") << "INSERT INTO KAMPANYA (DOC_NO, SASE_NO) VALUES (99001, 'TSTV0000000000001')";
        QTest::newRow("service campaign") << "INSERT INTO MKAMPIEAY (SNO, SASE_NO, ONAY) VALUES (99, 'TSTV0000000000001', 1)";
    }
    void deleteCheck()
    {
        QFETCH(QString, reference);
        upload().exec(QStringLiteral("DELETE FROM ISEMRI WHERE IS_EMRI_NO = 'TSTVIE'"));
        if (!reference.isEmpty()) upload().exec(reference);
        ScriptedUiScope ui;
        // Answers are queued before the click, in the order they will be used. A vehicle without
        // references needs one, a refused deletion needs two.
        ui->answer(Answer::Yes);
        if (!reference.isEmpty()) ui->answer(Answer::Cancel);
        withPicker(ui.ui(), 0, 1, 0, [&](TFormAracBr *f, int &rc) {
            // The button acts on the current record, so the vehicle must be located first.
            f->TableBr->locate(QStringLiteral("SASE_NO"), QStringLiteral("TSTV0000000000001"));
            f->btnDelete->click();
            { rc = int(QDialog::Rejected); return; }
        });
        const bool refused = !reference.isEmpty();
        QCOMPARE(ui->shown(QStringLiteral("Bu Araç ile ilgili işlem var.Silinemez!")), refused);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ARAC WHERE SASE_NO = 'TSTV0000000000001'")), refused ? 1 : 0);
        // Vehicle 01 is the one with a note. A refusal must leave the note in place as well, not
        // only the vehicle.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ARACNOT WHERE SASE_NO = 'TSTV0000000000001'")), refused ? 1 : 0);
        upload().exec(QStringLiteral("DELETE FROM ISEMRI WHERE IS_EMRI_NO = 'TSTVIE'"));
    }

    // The campaign window: approved campaign vehicles whose real warranty end lies between the
    // server's now minus one day and plus sixty days, both ends inclusive.
    void campaignWindow()
    {
        // 01 ended two days ago and 03 ends in 61 days, so both lie outside. 02 is stored as 50
        // days ahead less a minute and reaches 60 less a minute with its 10 extra days. 04 lies
        // one minute inside the lower end; that end moves on with the clock, so the minute covers
        // the time until the list is read.
        upload().execScript(QStringLiteral(R"SQL(
UPDATE ARAC SET EK_GARANTIGUN = 0, GARANTI_BIT = CASE SASE_NO
    WHEN 'TSTV0000000000001' THEN clock_timestamp() - interval '2 days'
    WHEN 'TSTV0000000000002' THEN clock_timestamp() + interval '60 days' - interval '1 minute'
    WHEN 'TSTV0000000000003' THEN clock_timestamp() + interval '61 days'
    ELSE clock_timestamp() - interval '1 day' + interval '1 minute' END
 WHERE SASE_NO LIKE 'TSTV%';
-- 02 reaches the window only through its extra days.
UPDATE ARAC SET GARANTI_BIT = GARANTI_BIT - interval '10 days', EK_GARANTIGUN = 10 WHERE SASE_NO = 'TSTV0000000000002';
INSERT INTO MKAMPIEAY (SNO, SASE_NO, ONAY) VALUES
    (77, 'TSTV0000000000001', 1), (77, 'TSTV0000000000002', 1), (77, 'TSTV0000000000003', 1),
    (77, 'TSTV0000000000004', 0), (78, 'TSTV0000000000004', 1);
)SQL"));
        ScriptedUiScope ui;
        // 04 would fit by date but has ONAY 0 in campaign 77, which leaves 02.
        withPicker(ui.ui(), 0, 0, 77, [&](TFormAracBr *f, int &rc) {
            QCOMPARE(chassisOf(f->TableBr), QStringList{"02"});
            { rc = int(QDialog::Rejected); return; }
        });
        // The same vehicle 04 is approved in campaign 78, so it appears there.
        withPicker(ui.ui(), 0, 0, 78, [&](TFormAracBr *f, int &rc) {
            QCOMPARE(chassisOf(f->TableBr), QStringList{"04"});
            { rc = int(QDialog::Rejected); return; }
        });
    }

    void dayNumberHelper()
    {
        // Day 0 is 1899-12-30, and the comparison is strict: day 1000 itself no longer counts as
        // below.
        QCOMPARE(DayNumberBelow(QStringLiteral("X"), 1000), QStringLiteral("X < DATE '1899-12-30' + 1000"));
        // The server works out the limit itself: 1 January 1902 is day 732, and 268 days later
        // comes 26 September.
        QCOMPARE(value(QStringLiteral("SELECT (DATE '1899-12-30' + 1000)::text")).toString(), QStringLiteral("1902-09-26"));
    }
};

VELMORA_TEST_MAIN(TstVehicleList)
#include "tst_vehicle_list.moc"
