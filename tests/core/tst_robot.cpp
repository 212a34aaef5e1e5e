// The test robot on a small card over a real table: it types into each kind of bound editor
// and into a grid cell, leaves them as a user does, saves, and reads back what the card shows
// and what the table holds.
#include "core/db/main_connection.h"
#include "tests/core/robot_card.h"
#include "tests/support/robot.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

using namespace Qt::StringLiterals;

class TstRobot : public QObject {
    Q_OBJECT
    PgConnection db;

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        CreateRobotTables(db);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }

    // Each editor typed into and left with Tab, the grid cell typed into and left with
    // Return, then "Kaydet": the card shows each value and the table holds it; a card opened
    // again shows the stored values.
    void typesIntoEachEditorAndReadsBack()
    {
        ScriptedUiScope ui;
        {
            RobotCard card(1);
            Robot r(&card);
            QCOMPARE(r.shown(u"edAdi"_s), u"NORVA MERKEZ"_s);
            r.clickInto(u"edAdi"_s);
            r.key(Qt::Key_End);
            r.type(u" İĞŞ"_s);
            r.tab();
            r.enter(u"edTel"_s, u"2125550101"_s);
            r.step(u"edAdet"_s, +2);
            r.typeInto(u"edTarih"_s, u"03022026"_s);
            r.tab();
            r.pick(u"cbOrg"_s, u"Otobüs"_s);
            r.tick(u"chAktif"_s);
            r.typeInCell(u"GridSatir"_s, 1, u"S_TEXT"_s, u"ŞANZIMAN"_s);
            QVERIFY(r.cellEditorOpen(u"GridSatir"_s));
            r.key(Qt::Key_Return);
            QVERIFY(!r.cellEditorOpen(u"GridSatir"_s));

            QCOMPARE(r.shown(u"edAdi"_s), u"NORVA MERKEZ İĞŞ"_s);
            QCOMPARE(r.shown(u"edTel"_s), u"(212)555 0101"_s);
            QCOMPARE(r.shown(u"edAdet"_s), u"6"_s);
            QCOMPARE(r.shown(u"edTarih"_s), u"03.02.2026"_s);
            QCOMPARE(r.shown(u"cbOrg"_s), u"Otobüs"_s);
            QVERIFY(r.checked(u"chAktif"_s));
            QCOMPARE(r.cellText(u"GridSatir"_s, 1, u"S_TEXT"_s), u"ŞANZIMAN"_s);
            SaveScreenshot(&card, u"robot_card.png"_s);
            r.click(u"btnKaydet"_s);
            QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u'|')));
        }
        const QVariantMap row = Robot::storedRow(u"SELECT * FROM TRB_KART WHERE K_NO = 1"_s);
        QCOMPARE(row.value(u"K_ADI"_s).toString(), u"NORVA MERKEZ İĞŞ"_s);
        QCOMPARE(row.value(u"K_TEL"_s).toString(), u"(212)555 0101"_s);
        QCOMPARE(row.value(u"K_ADET"_s).toInt(), 6);
        QCOMPARE(row.value(u"K_TARIH"_s).toDate(), QDate(2026, 2, 3));
        QCOMPARE(row.value(u"K_ORG"_s).toInt(), 2);
        QCOMPARE(row.value(u"K_AKTIF"_s).toString(), u"E"_s);
        QCOMPARE(Robot::stored(u"SELECT S_TEXT FROM TRB_SATIR WHERE K_NO = 1 ORDER BY S_ID OFFSET 1"_s).toString(), u"ŞANZIMAN"_s);

        // Opened again, the card shows what is stored; a removed date is stored as none.
        RobotCard again(1);
        Robot r(&again);
        QCOMPARE(r.shown(u"edAdi"_s), u"NORVA MERKEZ İĞŞ"_s);
        QCOMPARE(r.shown(u"edTarih"_s), u"03.02.2026"_s);
        QCOMPARE(r.shown(u"cbOrg"_s), u"Otobüs"_s);
        QCOMPARE(r.cellText(u"GridSatir"_s, 1, u"S_TEXT"_s), u"ŞANZIMAN"_s);
        r.clickInto(u"edTarih"_s);
        r.key(Qt::Key_Delete);
        r.tab();
        QCOMPARE(r.shown(u"edTarih"_s).trimmed(), QString());
        r.click(u"btnKaydet"_s);
        QVERIFY(Robot::stored(u"SELECT K_TARIH FROM TRB_KART WHERE K_NO = 1"_s).isNull());
    }

    // A box takes the focus as a real one does: the editor the user was typing in writes
    // what it holds as it loses the focus, and gets the focus back when the box is answered.
    void scriptedBoxTakesTheFocus()
    {
        ScriptedUiScope ui;
        RobotCard card(1);
        Robot r(&card);
        r.typeInto(u"edAdi"_s, u"KAPANIŞ"_s);
        QCOMPARE(card.head.value(u"K_ADI"_s).toString(), u"NORVA MERKEZ İĞŞ"_s);   // not written while typing
        ShowInfo(u"Bilgi"_s);
        QCOMPARE(card.head.value(u"K_ADI"_s).toString(), u"KAPANIŞ"_s);
        QVERIFY(r.focused() == r.find(u"edAdi"_s));
        ui->answer(Answer::No);
        r.key(Qt::Key_Escape);
        QVERIFY(!card.isVisible());
        QCOMPARE(ui->questions, QStringList{SaveChangesQuestion()});
        QCOMPARE(Robot::stored(u"SELECT K_ADI FROM TRB_KART WHERE K_NO = 1"_s).toString(), u"NORVA MERKEZ İĞŞ"_s);
    }
};

VELMORA_TEST_MAIN(TstRobot)
#include "tst_robot.moc"
