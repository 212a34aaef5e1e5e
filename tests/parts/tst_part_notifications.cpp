// Part notifications offscreen: the card's status buttons and explanations, its save and the
// read-only right, forwards with their mail requests and answers (one addressee, once, also
// from two connections at once), keys from the database; the list's status choice, the
// organisation limit, deletes, grid edits and the saved layout; the report's rows and answer
// days; the parts information messages.
#include "core/db/dataset.h"
#include "core/dm/data_module.h"
#include "core/grid/grid_view.h"
#include "core/settings/settings_store.h"
#include "core/ui/data_editors.h"
#include "parts/part_notification.h"
#include "parts/parts_info.h"
#include "parts/parts_services.h"
#include "parts/stock_list.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QDateEdit>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <thread>

using namespace Qt::StringLiterals;

// Drives the notification card, list, report and information messages offscreen and then reads the
// tables to see what was really stored. initTestCase() opens db and makes it the main connection
// before a form is built, and init() rebuilds the rows and CurrentUser, so a test may change both
// freely. A test sets the user's rights or organisation first, then creates the form, calls its
// handlers and queries the result over the same connection. ScriptedUiScope holds the prepared
// answers and the messages shown, so an answer has to be queued before the call that asks. Tests
// about concurrency open a second connection and keep its transaction open while the form works.
class TstPartNotifications : public QObject {
    Q_OBJECT
    // The data module's connection is the main one, as in the program (the server clock reads it).
    PgConnection &db = DM1().Database1();
    // A member rather than a local of initTestCase(), because QTemporaryDir deletes the directory
    // when it is destroyed and the program folder has to last for the whole run.
    QTemporaryDir folder;

    // Gives the first column of the first row. The statement may also write, which is how INSERT
    // ... RETURNING hands back a new key.
    QVariant one(const QString &sql, const QVariantMap &p = {}) { return db.exec(sql, p).value(0, 0); }
    // Goes through QVariant::toInt(), so NULL reads as 0. It serves for single numbers such as a
    // status as well as for count(*).
    int count(const QString &sql, const QVariantMap &p = {}) { return one(sql, p).toInt(); }

    // A forward of notification 10 to staff 3, as the card writes it.
    int forwardTo(int pers, const QString &mail)
    {
        // REF_ID 10 ties the message to notification 10, and SENTFROM is the address at which the
        // answer's mail is expected later. LOG_ID is left to the database and read back.
        return one(u"INSERT INTO MESSAGES (MODUL_ID, REF_ID, SENTTO, MESSAGE, PERS_ID, SENTFROM)"
                   " VALUES (1, 10, :M, 'Bakar mısınız?', :P, 'elif.sahin@norva.example') RETURNING LOG_ID"_s,
                   {{"M", mail}, {"P", pers}})
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // Set before InitProgramFolders() so that the temporary folder is already named when the
        // folders are set up.
        qputenv("VELMORA_PROGRAM_FOLDER", folder.path().toUtf8());
        InitProgramFolders();
        db.open(PartsDbSettings());
        SetMainConnection(&db);
    }
    void cleanupTestCase()
    {
        // Detached before the close, so that the main connection never points at a closed one.
        SetMainConnection(nullptr);
        db.close();
    }
    // Qt Test calls this before each test function and again before each data row, so a row never
    // sees the changes of the one before it.
    void init()
    {
        CurrentUser = PartsUser();
        CurrentUser.al_sip = u"Y"_s;
        // Matches PERS_ID 3, the addressee that forwardTo(3, ...) writes, so by default the
        // current user may answer the forward.
        CurrentUser.per_kod = u"3"_s;
        CurrentUser.name = u"Gül Aydın"_s;
        CurrentUser.login = u"gul.aydin"_s;
        LoadPartsFixture(db);
        // Tests count whole tables, for example exactly one row in MESSAGES after one forward, so
        // these must start empty. Rows 10 to 13 are notifications with the statuses 1, 2, 3 and 9,
        // one of each; rows 14 and 15 have TALEP_TIP 2 and are card-opening requests. The list
        // tests name these rows by key, so a changed status, ORG_TIP or TALEP_TIP here changes
        // their expected results. Staff 3 is made active in organisation 2, and the forward test
        // picks that person in the card's combo box.
        db.execScript(u"DELETE FROM MESSAGES; DELETE FROM MAILQUEUE WHERE MQ_KIND LIKE 'STOKONER%'; DELETE FROM INFOS;"
                      "INSERT INTO STOKONER (ROW_ID, INS_DATE, BAYI_KOD, ORG_TIP, TALEP_TIP, STOK_KOD, ONER_ACIKLA, TALEP_STATU) VALUES"
                      " (10, '2026-03-01 10:00', '0000600301', 2, 3, 'TB-500', 'Pahalı', 1),"
                      " (11, '2026-03-02 10:00', '0000600210', 1, 1, 'ABC-001', 'Öneri', 2),"
                      " (12, '2026-03-03 10:00', '0000600210', 1, 4, 'ABC-001', 'Kalite', 3),"
                      " (13, '2026-03-04 10:00', '0000600400', 3, 3, 'İÇ-100', 'Fiyat', 9),"
                      " (14, '2026-03-05 10:00', '0000600301', 2, 2, NULL, 'Kart', 1),"
                      " (15, '2026-03-06 10:00', '0000600225', 1, 2, NULL, 'Kart 2', 3);"
                      "UPDATE PERSONEL SET PERS_ORG = 2, AKTIF = 1 WHERE PERS_ID = 3;"_s);
    }

    // Each status button puts the row into edit, sets its status and stamps the server time
    // and the user's name; the explanations offered follow the new status.
    void statusButtons_data()
    {
        // The button column holds an object name for findChild(), and the explanation codes are
        // compared as a list, so their order counts too.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("explanations");
        QTest::newRow("Görev Atama") << u"btnGorevAtama"_s << 2 << QList<int>{30, 31, 32, 33, 34};
        QTest::newRow("Kapandı") << u"btnKapandi"_s << 3 << QList<int>{20, 21, 22, 23, 24};
        QTest::newRow("Ret") << u"btnRet"_s << 9 << QList<int>{90, 91};
    }
    void statusButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, status);
        QFETCH(QList<int>, explanations);
        ScriptedUiScope ui;
        TFormStokOner f;
        f.openRow(10);
        QCOMPARE(f.memStatu2->recordCount(), 1);   // status 1 offers "Yeni açılan form" only
        // Read from the server, because the stamps are checked against server time and the
        // workstation's clock may differ. clock_timestamp() moves on inside a transaction, unlike
        // now(), and the cast matches the milliseconds a QDateTime can hold.
        const QDateTime before = one(u"SELECT clock_timestamp()::timestamp(3)"_s).toDateTime();
        // click() does nothing on a disabled button, so this also proves that the button is
        // enabled for a user with the right "Y".
        f.findChild<QPushButton *>(button)->click();
        QVERIFY(f.QStokOner->isEditing());
        QCOMPARE(StatusExplanationsFor(status), explanations);
        QCOMPARE(f.memStatu2->recordCount(), explanations.size());
        QCOMPARE(f.cbStatu2->count(), explanations.size());
        QVERIFY2(f.btnSaklaClick(), qPrintable(ui->texts().join(u" | "_s)));
        const PgResult r = db.exec(u"SELECT TALEP_STATU, TALEP_STATU_TRH, TALEP_STATU_PER, UPD_USER, UPD_DATE FROM STOKONER WHERE ROW_ID = 10"_s);
        QCOMPARE(r.value(0, 0).toInt(), status);
        QVERIFY(r.value(0, 1).toDateTime() >= before);
        // The card leaves two sets of stamps: TALEP_STATU_PER holds the bare name, while UPD_USER
        // carries the "NORVA/" prefix.
        QCOMPARE(r.value(0, 2).toString(), u"Gül Aydın"_s);
        QCOMPARE(r.value(0, 3).toString(), u"NORVA/Gül Aydın"_s);
        QVERIFY(r.value(0, 4).toDateTime() >= before);
        QCOMPARE(ui->unexpected(), 0);
    }

    // A failing save rolls back, says "Hata:" and keeps the card in edit with what was typed;
    // closing then asks, and No keeps it open.
    void failedSaveKeepsCard()
    {
        ScriptedUiScope ui;
        TFormStokOner f;
        f.openRow(10);
        f.setStatus(9);
        f.QStokOner->setValue(u"MODEL_YIL1"_s, 1900);   // outside 1970 to 2070
        QVERIFY(!f.btnSaklaClick());
        QVERIFY(ui->lastText().startsWith(u"Hata:"_s));
        QVERIFY(f.QStokOner->isEditing());
        // The typed status 9 survives in the dataset while the table still holds 1, which shows
        // that the rollback reached the database and not the card.
        QCOMPARE(f.QStokOner->value(u"TALEP_STATU"_s).toInt(), 9);
        QCOMPARE(count(u"SELECT TALEP_STATU FROM STOKONER WHERE ROW_ID = 10"_s), 1);
        // Queued first because the question is asked inside reject(), which returns only after it
        // has been answered.
        ui->answer(Answer::No);
        f.reject();
        QCOMPARE(ui->questions.value(0), u"Çalıştığınız Kaydı Saklamadınız. İptal Edilsin mi?"_s);
        QVERIFY(f.QStokOner->isEditing());
        ui->answer(Answer::Yes);
        f.reject();
        QVERIFY(!f.QStokOner->isEditing());
    }

    // The right "O" opens the card read-only: no button writes, the database stays as it is.
    void readOnlyCardChangesNothing()
    {
        CurrentUser.al_sip = u"O"_s;
        ScriptedUiScope ui;
        // Turns all rows into one string, so a change in any column of any notification shows up
        // in the comparison below. The ORDER BY is needed because string_agg has no fixed order
        // without it.
        const QString before = one(u"SELECT string_agg(t::text, '|' ORDER BY ROW_ID) FROM STOKONER t"_s).toString();
        TFormStokOner f;
        f.openRow(10);
        QVERIFY(f.isReadOnlyCard());
        for (QPushButton *b : {f.btnGorevAtama, f.btnKapandi, f.btnRet, f.btnSakla, f.btnYonlendirmeEkle, f.btnCevapla})
            QVERIFY(!b->isEnabled());
        // The handlers are called directly, since a disabled button would swallow a click. This
        // proves that they check the right themselves and do not lean on the button's state.
        f.setStatus(3);
        f.btnYonlendirmeEkleClick();
        f.btnPanelOkClick();
        QVERIFY(!f.btnSaklaClick());
        QVERIFY(f.QStokOner->isReadOnly());
        QCOMPARE(one(u"SELECT string_agg(t::text, '|' ORDER BY ROW_ID) FROM STOKONER t"_s).toString(), before);
        QCOMPARE(count(u"SELECT count(*) FROM MESSAGES"_s), 0);
        // Where "O" opens a read-only card, "H" ends in the message, even though the row exists.
        CurrentUser.al_sip = u"H"_s;
        EditPartNotification(10);
        QVERIFY(ui->shown(u"Yetkiniz yok!"_s));
    }

    // A forward writes its row and its mail request together; without an addressee or a note
    // it is refused; a mail request that fails leaves neither.
    void forwardWritesMailRequest()
    {
        ScriptedUiScope ui;
        TFormStokOner f;
        f.openRow(10);
        // isVisible() is true only when the parent window is shown as well, so the panel checks
        // below need a shown card.
        f.show();
        f.btnYonlendirmeEkleClick();
        QVERIFY(f.pnlYonlendir->isVisible());
        QCOMPARE(f.btnPanelOk->text(), u"Ekle"_s);
        // Pressed with neither addressee nor note, to get the refusal before a valid forward is
        // made.
        f.btnPanelOkClick();
        QVERIFY(ui->shown(u"Lütfen yönlendirilecek e-posta adresi ve mesajınızı giriniz!"_s));
        // Matches on part of the text, as the entry need not be the bare address. findText() gives
        // -1 when nothing is found, and the check below also rules out entry 0.
        const int idx = f.cbYonlendir->findText(u"gul.aydin@norva.example"_s, Qt::MatchContains);
        QVERIFY(idx > 0);
        f.cbYonlendir->setCurrentIndex(idx);
        f.edYonNot->setPlainText(u"Fiyatı kontrol eder misiniz?"_s);
        f.btnPanelOkClick();
        QVERIFY(!f.pnlYonlendir->isVisible());
        QCOMPARE(f.QMessages->recordCount(), 1);
        const PgResult m = db.exec(u"SELECT LOG_ID, SENTTO, PERS_ID, LOG_DATE IS NOT NULL FROM MESSAGES"_s);
        // SENTTO must be the address alone, however the combo box words its entry, and PERS_ID
        // must be the person's key, because the right to answer is decided by it.
        QCOMPARE(m.value(0, 1).toString(), u"gul.aydin@norva.example"_s);
        QCOMPARE(m.value(0, 2).toInt(), 3);
        QVERIFY(m.value(0, 3).toBool());
        const PgResult q = db.exec(u"SELECT MQ_TO, MQ_BODY FROM MAILQUEUE WHERE MQ_KIND = 'STOKONER'"_s);
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.value(0, 0).toString(), u"gul.aydin@norva.example"_s);
        QVERIFY(q.value(0, 1).toString().contains(u"Fiyatı kontrol eder misiniz?"_s));
        SaveScreenshot(&f, u"parts_notification_card.png"_s);

        // The mail queue refuses the request: the forward is not stored either.
        db.execScript(u"CREATE FUNCTION TST_MQ_FAIL() RETURNS trigger LANGUAGE plpgsql AS $$"
                      " BEGIN RAISE EXCEPTION 'posta kuyruğu kapalı'; END $$;"
                      "CREATE TRIGGER TST_MQ_FAIL BEFORE INSERT ON MAILQUEUE FOR EACH ROW EXECUTE FUNCTION TST_MQ_FAIL();"_s);
        // The second forward runs into the trigger, so the insert into MAILQUEUE raises an error
        // after the panel has been filled in just as for the first one.
        f.btnYonlendirmeEkleClick();
        f.cbYonlendir->setCurrentIndex(idx);
        f.edYonNot->setPlainText(u"İkinci yönlendirme"_s);
        ui->clear();
        // The database error is expected to leave the handler as an exception, not to end in a
        // message.
        QVERIFY_THROWS_EXCEPTION(DbError, f.btnPanelOkClick());
        // Dropped as soon as the failing call is over, because a trigger is an object of the
        // database and would go on refusing mail requests in later tests.
        db.execScript(u"DROP TRIGGER TST_MQ_FAIL ON MAILQUEUE; DROP FUNCTION TST_MQ_FAIL();"_s);
        // The one message and the one mail request are those of the first forward. A second
        // message here would mean that the forward was stored without its mail.
        QCOMPARE(count(u"SELECT count(*) FROM MESSAGES"_s), 1);
        QCOMPARE(count(u"SELECT count(*) FROM MAILQUEUE WHERE MQ_KIND LIKE 'STOKONER%'"_s), 1);
        QVERIFY(f.pnlYonlendir->isVisible());   // the note is still there to try again
        QCOMPARE(f.edYonNot->toPlainText(), u"İkinci yönlendirme"_s);
        f.close();
    }

    // Only the addressee answers, and only once; the answer's mail goes to the forwarder.
    void answerOnlyByAddresseeOnce_data()
    {
        // An empty message marks the row in which the answer must succeed; the others must be
        // refused with that text. The forward goes to staff 3 in all of them.
        QTest::addColumn<QString>("perKod");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("message");
        QTest::newRow("addressee") << u"3"_s << false << QString();
        QTest::newRow("another person") << u"7"_s << false << u"Size yönlendilmemiş mesajı cevaplayamazsınız!"_s;
        QTest::newRow("no personnel code") << QString() << false << u"Size yönlendilmemiş mesajı cevaplayamazsınız!"_s;
        QTest::newRow("already answered") << u"3"_s << true << u"Mesaj zaten cevaplanmış!"_s;
    }
    void answerOnlyByAddresseeOnce()
    {
        QFETCH(QString, perKod);
        QFETCH(bool, answered);
        QFETCH(QString, message);
        const int id = forwardTo(3, u"gul.aydin@norva.example"_s);
        // Needs no WHERE, as init() emptied MESSAGES and forwardTo() added a single row. It runs
        // before openRow(), so the card reads the forward as already answered.
        if (answered) db.exec(u"UPDATE MESSAGES SET RESPONSE_DATE = now(), RESPONSE_MSG = 'tamam'"_s);
        CurrentUser.per_kod = perKod;
        ScriptedUiScope ui;
        TFormStokOner f;
        f.openRow(10);
        f.btnCevaplaClick();
        if (!message.isEmpty()) {
            QVERIFY(ui->shown(message));
            // isHidden() tells whether the panel itself was hidden. The card is not shown in this
            // test, so isVisible() would be false in either case and prove nothing.
            QVERIFY(f.pnlYonlendir->isHidden());
            return;
        }
        QVERIFY(f.answerMode());
        QCOMPARE(f.btnPanelOk->text(), u"Cevapla"_s);
        // Forwarding and answering share one panel. In answer mode the addressee and the original
        // note are locked, and only the answer can be typed.
        QVERIFY(f.edYonNot->isReadOnly());
        QVERIFY(!f.cbYonlendir->isEnabled());
        // The first press has no answer text and must be refused without leaving answer mode, so
        // that the second press stores the answer.
        f.btnPanelOkClick();
        QVERIFY(ui->shown(u"Lütfen cevap mesajınızı giriniz!"_s));
        f.edCevapNot->setPlainText(u"İnceledim, fiyat uygun."_s);
        f.btnPanelOkClick();
        const PgResult r = db.exec(u"SELECT RESPONSE_MSG, RESPONSE_DATE IS NOT NULL FROM MESSAGES WHERE LOG_ID = :I"_s, {{"I", id}});
        QCOMPARE(r.value(0, 0).toString(), u"İnceledim, fiyat uygun."_s);
        QVERIFY(r.value(0, 1).toBool());
        // This is the SENTFROM address that forwardTo() wrote, not the current user's own.
        QCOMPARE(one(u"SELECT MQ_TO FROM MAILQUEUE WHERE MQ_KIND = 'STOKONER_CEVAP'"_s).toString(), u"elif.sahin@norva.example"_s);
        // Forgets the earlier messages, so that shown() below can match only what the second
        // attempt brings up.
        ui->clear();
        f.btnCevaplaClick();
        QVERIFY(ui->shown(u"Mesaj zaten cevaplanmış!"_s));
    }

    // Two answers at once from two connections: the second waits for the first and then
    // finds the forward answered; exactly one answer and one answer mail are stored.
    void twoAnswersOneWins()
    {
        const int id = forwardTo(3, u"gul.aydin@norva.example"_s);
        PgConnection other;
        other.open(PartsDbSettings());
        other.begin();
        // The update stays uncommitted and locks the message row. One affected row confirms that
        // this side really holds the forward before the card tries.
        QCOMPARE(other.exec(u"UPDATE MESSAGES SET RESPONSE_MSG = 'öteki', RESPONSE_DATE = clock_timestamp()"
                            " WHERE LOG_ID = :ID AND RESPONSE_DATE IS NULL AND PERS_ID = 3"_s, {{"ID", id}})
                     .affectedRows(),
                 1);
        ScriptedUiScope ui;
        TFormStokOner f;
        // The other answer is not committed yet, so the card still reads the forward as unanswered
        // and lets the user into answer mode. The clash can therefore only be noticed when the
        // answer is stored.
        f.openRow(10);
        f.btnCevaplaClick();
        QVERIFY(f.answerMode());
        f.edCevapNot->setPlainText(u"bu taraf"_s);
        // The commit needs a thread of its own, because the main thread is held up in
        // btnPanelOkClick() by the row lock. The 300 ms give the card time to reach that lock
        // first. Until join() the connection "other" is used by this thread alone.
        std::thread commit([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Sent in the same transaction as the answer; the single answer mail counted at the
            // end is this one.
            other.exec(u"SELECT SP_SEND_MESSAGE(:ID, 2)"_s, {{"ID", id}});
            other.commit();
        });
        f.btnPanelOkClick();
        // Joined before the checks, since a failing QVERIFY returns at once and destroying a
        // thread that is still joinable ends the whole program.
        commit.join();
        QVERIFY(ui->shown(u"Mesaj zaten cevaplanmış!"_s));
        QCOMPARE(one(u"SELECT RESPONSE_MSG FROM MESSAGES WHERE LOG_ID = :I"_s, {{"I", id}}).toString(), u"öteki"_s);
        QCOMPARE(count(u"SELECT count(*) FROM MAILQUEUE WHERE MQ_KIND = 'STOKONER_CEVAP'"_s), 1);
    }

    // Keys come from the database: two connections adding rows at once get distinct keys,
    // and each card reads its own key back.
    void keysFromDatabase()
    {
        PgConnection other;
        other.open(PartsDbSettings());
        // Stays open until the card has saved, so its new rows are invisible to the main
        // connection. A key computed as the highest visible ROW_ID plus one could then be handed
        // out twice.
        other.begin();
        const int otherRow = other.exec(u"INSERT INTO STOKONER (BAYI_KOD, TALEP_TIP) VALUES ('0000600301', 1) RETURNING ROW_ID"_s)
                                 .value(0, 0).toInt();
        const int otherLog = other.exec(u"INSERT INTO MESSAGES (MODUL_ID, REF_ID, SENTTO) VALUES (1, 10, 'x@y') RETURNING LOG_ID"_s)
                                 .value(0, 0).toInt();
        const int otherInfo = other.exec(u"INSERT INTO INFOS (INFO_TYPE) VALUES (1) RETURNING INFO_ID"_s).value(0, 0).toInt();
        QVERIFY(otherRow > 15);   // past the rows that brought their own keys
        ScriptedUiScope ui;
        TFormStokOner f;
        // Key 0 starts a new notification instead of reading an existing one.
        f.openRow(0);
        QVERIFY(f.QStokOner->state() == Dataset::Insert);
        f.QStokOner->setValue(u"ONER_ACIKLA"_s, u"Merkezde açılan kayıt"_s);
        QVERIFY2(f.btnSaklaClick(), qPrintable(ui->texts().join(u" | "_s)));   // does not wait for the other connection
        // Read from the card's dataset without reopening the row, so the save itself has to bring
        // the database's key back into it.
        const int mine = f.QStokOner->value(u"ROW_ID"_s).toInt();
        QVERIFY(mine > 0 && mine != otherRow);
        QCOMPARE(one(u"SELECT INS_USER FROM STOKONER WHERE ROW_ID = :R"_s, {{"R", mine}}).toString(), u"NORVA/Gül Aydın"_s);
        QVERIFY(!f.QStokOner->value(u"INS_DATE"_s).isNull());
        const int myLog = one(u"INSERT INTO MESSAGES (MODUL_ID, REF_ID) VALUES (1, 10) RETURNING LOG_ID"_s).toInt();
        const int myInfo = one(u"INSERT INTO INFOS (INFO_TYPE) VALUES (1) RETURNING INFO_ID"_s).toInt();
        QVERIFY(myLog != otherLog && myInfo != otherInfo);
        other.commit();
        // With both transactions committed, two distinct keys mean that both rows were kept.
        QCOMPARE(count(u"SELECT count(DISTINCT ROW_ID) FROM STOKONER WHERE ROW_ID IN (:A, :B)"_s, {{"A", mine}, {"B", otherRow}}), 2);
    }

    // The list's status choice, each as its condition selects rows (of the notifications).
    void listStatusChoice_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QList<int>>("rows");
        // The keys are expected in descending order. Choice 10 takes in the statuses 2, 3 and 9,
        // that is rows 11, 12 and 13, everything but the open row 10. The card-opening requests 14
        // and 15 appear under no choice.
        QTest::newRow("Tümü") << 0 << QList<int>{13, 12, 11, 10};
        QTest::newRow("Açık") << 1 << QList<int>{10};
        QTest::newRow("Onaylandı") << 2 << QList<int>{11};
        QTest::newRow("Tanımlandı") << 3 << QList<int>{12};
        QTest::newRow("Red") << 9 << QList<int>{13};
        QTest::newRow("Kapalı") << 10 << QList<int>{13, 12, 11};
    }
    void listStatusChoice()
    {
        QFETCH(int, choice);
        QFETCH(QList<int>, rows);
        ScriptedUiScope ui;
        TFormStokOnerBr f(0);
        f.setsomethings();
        f.createform(false, false, true, true, true, false);
        // Called after createform(), so the open list has to reload its rows. Other tests make the
        // choice before createform(), and both orders must work.
        f.setStatusChoice(choice);
        QList<int> got;
        for (int r = 0; r < f.TableBr->recordCount(); ++r) got << f.TableBr->rowValue(r, u"ROW_ID"_s).toInt();
        QCOMPARE(got, rows);
        QCOMPARE(f.cbDurum->currentData().toInt(), choice);
        f.close();
    }

    // Card-opening requests in their own list; a user of organisation 1 sees organisations 1
    // and 3 only, one of organisation 2 everything.
    void listKindAndOrganisation_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("org");
        QTest::addColumn<QList<int>>("rows");
        // Row 10 has ORG_TIP 2, so organisation 1 loses it and keeps 11, 12 and 13. In the same
        // way the card requests lose row 14 for organisation 1, while organisation 3 sees both.
        QTest::newRow("notifications, org 1") << 0 << 1 << QList<int>{13, 12, 11};
        QTest::newRow("notifications, org 2") << 0 << 2 << QList<int>{13, 12, 11, 10};
        QTest::newRow("card requests, org 1") << 2 << 1 << QList<int>{15};
        QTest::newRow("card requests, org 3") << 2 << 3 << QList<int>{15, 14};
    }
    void listKindAndOrganisation()
    {
        QFETCH(int, type);
        QFETCH(int, org);
        QFETCH(QList<int>, rows);
        // Set before the list is built. No status choice is made in this test, so the expected
        // rows are also what a new list shows by default.
        CurrentUser.org_tip = qint16(org);
        ScriptedUiScope ui;
        TFormStokOnerBr f(type);
        f.setsomethings();
        f.createform(false, false, true, true, true, false);
        QList<int> got;
        for (int r = 0; r < f.TableBr->recordCount(); ++r) got << f.TableBr->rowValue(r, u"ROW_ID"_s).toInt();
        QCOMPARE(got, rows);
        QCOMPARE(f.windowTitle(), type == 2 ? u"Yedek Parça Kart Açma Talebi"_s : u"Parça Bildirim Formu (Fiyat-Kalite-Yeni Ürün)"_s);
        QCOMPARE(f.TableBr->field(u"ONER_KOD"_s).displayLabel(), type == 2 ? u"Yeni Parça Kodu"_s : u"Rakip YP Kod"_s);
        // The two kinds of list swap columns: the competitor's price belongs to notifications, and
        // MOTOR_KOD to card-opening requests.
        QCOMPARE(f.TableBr->field(u"RAKIP_FIYAT"_s).isVisible(), type != 2);
        QCOMPARE(f.TableBr->field(u"MOTOR_KOD"_s).isVisible(), type == 2);
        f.close();
    }

    // Deletes: refused in 2 and 3 (also when the row was approved after it was read); the
    // row's forwards stay.
    void listDelete_data()
    {
        // A statusMeanwhile of 0 leaves the row alone; another value is written to the table after
        // the list has read the row.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("statusMeanwhile");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("status 1") << 10 << 0 << true;
        QTest::newRow("status 2") << 11 << 0 << false;
        QTest::newRow("status 3") << 12 << 0 << false;
        QTest::newRow("status 9") << 13 << 0 << true;
        QTest::newRow("approved meanwhile") << 10 << 3 << false;
    }
    void listDelete()
    {
        QFETCH(int, row);
        QFETCH(int, statusMeanwhile);
        QFETCH(bool, deleted);
        forwardTo(3, u"gul.aydin@norva.example"_s);
        // forwardTo() always writes REF_ID 10, so the message is moved to the row under test.
        db.exec(u"UPDATE MESSAGES SET REF_ID = :R"_s, {{"R", row}});
        ScriptedUiScope ui;
        TFormStokOnerBr f(0);
        f.setStatusChoice(0);
        f.setsomethings();
        f.createform(false, false, true, true, true, false);
        QVERIFY(f.TableBr->locate(u"ROW_ID"_s, row));
        if (statusMeanwhile) db.exec(u"UPDATE STOKONER SET TALEP_STATU = :S WHERE ROW_ID = :R"_s, {{"S", statusMeanwhile}, {"R", row}});
        // This is the status as the list read it, not as the table has it now. For "approved
        // meanwhile" it is still 1, so the list asks, gets its Yes and must refuse all the same,
        // because the table says 3. Rows read as 2 or 3 are refused without a question, and so no
        // answer is queued for them.
        const int st = f.TableBr->value(u"TALEP_STATU"_s).toInt();
        if (st != 2 && st != 3) ui->answer(Answer::Yes);
        f.btnDeleteClick();
        QCOMPARE(count(u"SELECT count(*) FROM STOKONER WHERE ROW_ID = :R"_s, {{"R", row}}), deleted ? 0 : 1);
        QCOMPARE(ui->shown(u"Onaylanan kayıt silinemez!"_s), !deleted);
        // The forward is still there whether the notification was deleted or not.
        QCOMPARE(count(u"SELECT count(*) FROM MESSAGES"_s), 1);
        f.close();
    }

    // A grid edit stores the status alone, stamped with the server time and the user; the
    // right "O" is refused with its message.
    void gridEditWritesStatusOnly()
    {
        ScriptedUiScope ui;
        {
            TFormStokOnerBr f(0);
            f.setStatusChoice(0);
            f.setsomethings();
            f.createform(false, false, true, true, true, false);
            QVERIFY(f.TableBr->locate(u"ROW_ID"_s, 10));
            QVERIFY(!f.TableBr->field(u"TALEP_STATU"_s).isReadOnly());
            QVERIFY(f.TableBr->field(u"ONER_ACIKLA"_s).isReadOnly());
            const QDateTime before = one(u"SELECT clock_timestamp()::timestamp(3)"_s).toDateTime();
            f.TableBr->edit();
            f.TableBr->setValue(u"TALEP_STATU"_s, 3);
            // Written past the grid, straight into the dataset, to show that a changed value in a
            // read-only field does not reach the table.
            f.TableBr->setValue(u"ONER_ACIKLA"_s, u"değişmemeli"_s);
            f.TableBr->post();
            const PgResult r = db.exec(u"SELECT TALEP_STATU, TALEP_STATU_TRH, TALEP_STATU_PER, ONER_ACIKLA, UPD_DATE FROM STOKONER WHERE ROW_ID = 10"_s);
            QCOMPARE(r.value(0, 0).toInt(), 3);
            QVERIFY(r.value(0, 1).toDateTime() >= before);
            QCOMPARE(r.value(0, 2).toString(), u"Gül Aydın"_s);
            QCOMPARE(r.value(0, 3).toString(), u"Pahalı"_s);
            // Unlike a save from the card, a grid edit sets the status stamps only and leaves
            // UPD_DATE empty.
            QVERIFY(r.isNull(0, 4));
            QCOMPARE(f.TableBr->value(u"ROW_ID"_s).toInt(), 10);   // the list stays on the row
            f.close();
        }
        CurrentUser.al_sip = u"O"_s;
        TFormStokOnerBr f(0);
        f.setsomethings();
        f.createform(false, false, true, true, true, false);
        QVERIFY(!f.btnEdit->isEnabled() && !f.btnDelete->isEnabled() && !f.btnRapor->isEnabled());
        QVERIFY(!f.btnDurumGuncelle->isEnabled());
        // The refusal sits in the dataset's edit() itself, so it holds for callers that do not go
        // through the disabled buttons. It shows its message and then throws.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, f.TableBr->edit());
        QVERIFY(ui->shown(u"Yetkiniz yok! (Alınan sipariş)"_s));
        f.close();
    }

    // The list's part picker stores the chosen part's code and name in the row at once, with
    // the change stamps, after a status edit pending on the row; a cancelled pick and the
    // right "O" change nothing.
    void listPartPicker()
    {
        ScriptedUiScope ui;
        const auto pick = [](const QString &search, const QString &code) {
            // Captures by value, because the handler runs only when the dialog opens, long after
            // pick() has returned. The cast relies on "FormStokBr" being used for this dialog
            // class alone.
            return [search, code](QDialog *d) {
                auto *s = static_cast<TFormStokBr *>(d);
                s->edStokKod->setText(search);
                QTest::keyClick(s->edStokKod, Qt::Key_Return);
                // An empty code plays the user who searches and then cancels. A code that is not
                // found also rejects, and the check on the stored part then fails.
                if (code.isEmpty() || !s->QStok->locate(u"STOK_KOD_NO"_s, code)) return int(QDialog::Rejected);
                s->btnSecClick();   // "Seç" acts only with the focus, which an offscreen dialog lacks
                return d->result();
            };
        };
        {
            TFormStokOnerBr f(0);
            f.setStatusChoice(0);
            f.setsomethings();
            f.createform(false, false, true, true, true, false);
            QVERIFY(f.btnParcaSec->isEnabled());
            QVERIFY(f.TableBr->locate(u"ROW_ID"_s, 10));
            f.TableBr->edit();
            // Left unposted on purpose: after the pick the row must hold both status 9 and the
            // part, so the pending edit may not get lost.
            f.TableBr->setValue(u"TALEP_STATU"_s, 9);
            // Registered before the click, since the dialog opens and closes within it. drained()
            // then confirms that the dialog really came up.
            ui->onDialog(u"FormStokBr"_s, pick(u"ABC"_s, u"ABC-001"_s));
            f.btnParcaSec->click();
            QVERIFY2(ui->drained(), qPrintable(ui->texts().join(u" | "_s)));
            const PgResult r = db.exec(u"SELECT STOK_KOD, STOK_ADI, TALEP_STATU, UPD_USER, UPD_DATE IS NOT NULL FROM STOKONER"
                                       " WHERE ROW_ID = 10"_s);
            QCOMPARE(r.value(0, 0).toString(), u"ABC-001"_s);
            QCOMPARE(r.value(0, 1).toString(), u"IŞIK ÜNİTESİ"_s);
            QCOMPARE(r.value(0, 2).toInt(), 9);
            QCOMPARE(r.value(0, 3).toString(), u"NORVA/Gül Aydın"_s);
            QVERIFY(r.value(0, 4).toBool());
            QCOMPARE(f.TableBr->value(u"ROW_ID"_s).toInt(), 10);
            QCOMPARE(f.TableBr->value(u"STOK_KOD"_s).toString(), u"ABC-001"_s);
            SaveScreenshot(&f, u"part_notification_list.png"_s);

            ui->onDialog(u"FormStokBr"_s, pick(u"TB"_s, QString()));
            f.btnParcaSec->click();
            QCOMPARE(one(u"SELECT STOK_KOD FROM STOKONER WHERE ROW_ID = 10"_s).toString(), u"ABC-001"_s);
            f.close();
        }
        CurrentUser.al_sip = u"O"_s;
        TFormStokOnerBr f(0);
        f.setsomethings();
        f.createform(false, false, true, true, true, false);
        QVERIFY(!f.btnParcaSec->isEnabled());
        QVERIFY(f.TableBr->locate(u"ROW_ID"_s, 11));
        // Called directly because the button is disabled. No dialog is scripted, so the refusal
        // has to come before the part picker opens.
        f.pickPart();
        QVERIFY(ui->shown(u"Yetkiniz yok! (Alınan sipariş)"_s));
        QVERIFY(ui->drained());
        QCOMPARE(one(u"SELECT STOK_KOD FROM STOKONER WHERE ROW_ID = 11"_s).toString(), u"ABC-001"_s);
        // Row 11 was inserted without UPD_DATE, so a refused pick must not even leave a change
        // stamp.
        QVERIFY(one(u"SELECT UPD_DATE FROM STOKONER WHERE ROW_ID = 11"_s).isNull());
        f.close();
    }

    // "Görünümü Sakla" stores the grid's layout under "StokOner"; the next list takes it.
    void layoutRoundTrip()
    {
        ScriptedUiScope ui;
        {
            TFormStokOnerBr f(0);
            f.setsomethings();
            f.createform(false, false, true, true, true, false);
            f.dbgridbr->setColumnVisible(u"STOK_ADI"_s, false);
            f.dbgridbr->setColumnPosition(u"ONER_ACIKLA"_s, 0);
            f.GorunumuSakla1->trigger();
            f.close();
        }
        // The key joins the list's name and the grid's name with a dot. The first list is gone by
        // now, so the second can only get its layout from this store.
        QVERIFY(!GetRegistryValue(u"AYARLAR"_s, u"GRIDS"_s, u"StokOner.dbgridbr"_s, StoreDefault).isEmpty());
        TFormStokOnerBr g(0);
        g.setsomethings();
        g.createform(false, false, true, true, true, false);
        QVERIFY(!g.dbgridbr->visibleFields().contains(u"STOK_ADI"_s));
        QCOMPARE(g.dbgridbr->visibleFields().value(0), u"ONER_ACIKLA"_s);
        g.close();
    }

    // The report: a notification without forwards is one row (also under "Cevaplanmamış"),
    // two forwards give two rows, answer days count midnights; card requests stay out.
    void report()
    {
        // The first forward of row 11 is answered after 20 minutes but across one midnight, which
        // counts as 1. The second takes 95 hours, less than four full days, but crosses four
        // midnights and counts as 4. Row 12 has a forward without an answer, and row 10 has none
        // at all.
        db.execScript(u"INSERT INTO MESSAGES (MODUL_ID, REF_ID, SENTTO, LOG_DATE, RESPONSE_DATE, RESPONSE_MSG) VALUES"
                      " (1, 11, 'a@x', '2026-03-02 23:50', '2026-03-03 00:10', 'gece'),"
                      " (1, 11, 'b@x', '2026-03-02 09:00', '2026-03-06 08:00', 'geç'),"
                      " (1, 12, 'c@x', '2026-03-03 09:00', NULL, NULL);"_s);
        ScriptedUiScope ui;
        TFormRaporStokOner f;
        f.btnListClick();
        // Returns the answer days of one notification in report order, so the list's size is its
        // number of report rows. It reads Query1 anew at each call and thus follows the latest
        // btnListClick().
        auto rows = [&f](int rowId) {
            QList<QVariant> days;
            for (int r = 0; r < f.Query1->recordCount(); ++r)
                if (f.Query1->rowValue(r, u"ROW_ID"_s).toInt() == rowId) days << f.Query1->rowValue(r, u"CEVAPLAMA_GUN"_s);
            return days;
        };
        QCOMPARE(rows(11).size(), 2);
        QCOMPARE(rows(11).value(0).toInt(), 1);   // 23:50 to 00:10 is one day
        QCOMPARE(rows(11).value(1).toInt(), 4);
        QCOMPARE(rows(10).size(), 1);              // never forwarded
        QVERIFY(rows(14).isEmpty());               // a card-opening request
        f.chkCevaplanmamis->setChecked(true);
        f.btnListClick();
        QCOMPARE(rows(10).size(), 1);
        QCOMPARE(rows(12).size(), 1);
        // Both forwards of row 11 are answered, so it drops out, while row 12 stays for its open
        // forward.
        QVERIFY(rows(11).isEmpty());
        f.chkCevaplanmamis->setChecked(false);
        f.chkTamamlanmamis->setChecked(true);
        // Row 10 dates from 1 March and falls before the range. Row 12 lies inside it, but its
        // status 3 counts as completed; row 11 with status 2 does not and keeps both its lines.
        f.edBasTrh->setDate(QDate(2026, 3, 2));
        f.edBitTrh->setDate(QDate(2026, 3, 4));
        f.btnListClick();
        QCOMPARE(rows(11).size(), 2);
        QVERIFY(rows(10).isEmpty() && rows(12).isEmpty() && rows(13).isEmpty());
        QCOMPARE(f.windowTitle(), u"Rapor"_s);
    }

    // Information messages: a new one takes the type, the workstation's date and the login,
    // and the key the database gives it; a change stamps the login and the server time.
    void infoMessages()
    {
        ManualClockScope clock;
        // Only the workstation's clock is fixed. INFO_DATE must follow it, while the change stamp
        // further down is compared with the server's real time.
        clock->set(QDateTime(QDate(2026, 4, 2), QTime(9, 30)));
        ScriptedUiScope ui;
        {
            // These messages hang on the "stok" right, not on al_sip. It is put back to "Y" before
            // the list is built.
            CurrentUser.stok = u"O"_s;
            ShowPartInfoMessages(1);
            QVERIFY(ui->shown(u"Yetkiniz Yok!"_s));
            CurrentUser.stok = u"Y"_s;
        }
        // Row 501 has another type and must not appear in the list for type 1. Both rows bring
        // their own keys, so the key the database gives next has to lie beyond 501.
        db.exec(u"INSERT INTO INFOS (INFO_ID, INFO_TYPE, INFO_DETAIL) VALUES (500, 1, 'eski'), (501, 2, 'başka tip')"_s);
        TFormInfoBr f(1);
        f.setsomethings();
        f.createform(false, false, true, true, true, false);
        QCOMPARE(f.TableBr->recordCount(), 1);
        f.btnNewClick();
        QCOMPARE(f.TableBr->value(u"INFO_TYPE"_s).toInt(), 1);
        QCOMPARE(f.TableBr->value(u"INFO_DATE"_s).toDate(), QDate(2026, 4, 2));
        QCOMPARE(f.TableBr->value(u"INFO_USER"_s).toString(), u"gul.aydin"_s);
        f.TableBr->setValue(u"INFO_DETAIL"_s, u"Yeni klips kullanılmalı."_s);
        f.TableBr->post();
        const int id = one(u"SELECT INFO_ID FROM INFOS WHERE INFO_DETAIL = 'Yeni klips kullanılmalı.'"_s).toInt();
        QVERIFY(id > 501);
        QCOMPARE(f.TableBr->value(u"INFO_ID"_s).toInt(), id);   // the list is on the new row
        QCOMPARE(f.TableBr->recordCount(), 2);
        const QDateTime before = one(u"SELECT clock_timestamp()::timestamp(3)"_s).toDateTime();
        // The list is still on the new row after the post, so it has to be moved back before the
        // old message is edited.
        QVERIFY(f.TableBr->locate(u"INFO_ID"_s, 500));
        f.TableBr->edit();
        f.TableBr->setValue(u"INFO_DETAIL"_s, u"güncel"_s);
        f.TableBr->post();
        const PgResult r = db.exec(u"SELECT UPD_USER, UPD_DATE, INFO_DETAIL FROM INFOS WHERE INFO_ID = 500"_s);
        QCOMPARE(r.value(0, 0).toString(), u"gul.aydin"_s);
        QVERIFY(r.value(0, 1).toDateTime() >= before);
        QCOMPARE(r.value(0, 2).toString(), u"güncel"_s);
        f.close();
    }
};

// The Q_OBJECT class is declared in a .cpp file, so the moc output has to be included below;
// without it the class's meta-object would be missing at link time.
VELMORA_TEST_MAIN(TstPartNotifications)
#include "tst_part_notifications.moc"
