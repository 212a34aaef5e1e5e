// Dealer messages: the defaults of a new message, "Pasif Yap", the document slots, the read
// log the dealers' program writes, and the write right checked again on save.
#include "admin/admin_services.h"
#include "admin/documents/doc_br.h"
#include "admin/messages/bayi_msg.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QPushButton>

// Drives the message editor, the message list and the documents form against a test schema, then
// reads the tables back with SQL to check what was stored. One connection, opened once and
// published through SetMainConnection, serves both the forms and the checks. Before each test the
// global CurrentUser is reset and the message, log and document tables are emptied, so a test
// builds its own rows and does not depend on the others. Answers to dialogs and questions are
// queued in a ScriptedUiScope before the click that raises them.
class TstMessages : public QObject {
    Q_OBJECT
    PgConnection db;

    // Inserts the row by SQL instead of through the editor, so a test can start from any MSG_CINS;
    // the id comes back through RETURNING.
    int newMessage(int cins)
    {
        return db.exec(QStringLiteral("INSERT INTO BAYIMSG (MSG_BAYI, MSG_USR, MSG_TIP, MSG_TEXT, MSG_CINS) "
                                      "VALUES ('_ALL_USERS_', '_ALL_USERS_', 99, 'Duyuru', :C) RETURNING MSG_ID"),
                       {{QStringLiteral("C"), cins}})
            .value(0, 0)
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
    }
    // Withdraws the pointer while db, a member of this object, still exists; otherwise the global
    // would outlive the connection.
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        // The rights live in a global, so the "O" that writeRight leaves in diger16 has to be
        // replaced here. With "Y" the saves in these tests go through.
        CurrentUser = t_user();
        CurrentUser.u_type = QStringLiteral("K");
        CurrentUser.diger16 = QStringLiteral("Y");
        db.execScript(QStringLiteral("DELETE FROM BAYIMSG; DELETE FROM BAYIMSGLOG; DELETE FROM BINDOC;"));
    }

    void newMessageGoesToEveryone()
    {
        ScriptedUiScope s;
        TFormMsgCreate f(-1);
        QVERIFY(f.btnResend->isHidden());
        f.QMsgEdit->setValue(QStringLiteral("MSG_TIP"), 1);
        QVERIFY(f.QMsgEdit->field(QStringLiteral("MSG_LOGDATE")).asDateTime().isValid());
        f.QMsgEdit->setValue(QStringLiteral("MSG_TEXT"), QStringLiteral("Yeni kampanya başladı"));
        f.resize(720, 620);
        SaveScreenshot(&f, QStringLiteral("message_editor.png"));
        f.btnKaydet->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        // Only MSG_TIP and MSG_TEXT were set above, so _ALL_USERS_ in both address columns can
        // only come from the defaults of a new message.
        const PgResult r = db.exec(QStringLiteral("SELECT MSG_BAYI, MSG_USR, MSG_TIP FROM BAYIMSG"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("_ALL_USERS_"));
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("_ALL_USERS_"));
        QCOMPARE(r.value(0, 2).toInt(), 1);
    }

    void passiveAndList()
    {
        const int popup = newMessage(4), main = newMessage(3);
        ScriptedUiScope s;
        // The passive value depends on the starting one: 4 becomes 100 and 3 becomes 103. It is
        // not the old value plus 100, which would give 104 for the first.
        for (const auto &[id, expected] : {std::pair{popup, 100}, std::pair{main, 103}}) {
            TFormMsgCreate f(id);
            f.btnPasif->click();
            f.btnKaydet->click();
            QCOMPARE(db.exec(QStringLiteral("SELECT MSG_CINS FROM BAYIMSG WHERE MSG_ID = :I"), {{QStringLiteral("I"), id}}).value(0, 0).toInt(), expected);
        }
        newMessage(0);
        TFormBayiMsgList list;
        QCOMPARE(list.QMsg->recordCount(), 1);   // passive ones vanish while "Aktif Mesajlar" is ticked
        list.cbAktif->setChecked(false);
        QCOMPARE(list.QMsg->recordCount(), 3);
        list.close();
    }

    void documentSlotAndReadLog()
    {
        const int doc = db.exec(QStringLiteral("INSERT INTO BINDOC (DOC_DESC, DOC_NAME, DOC_GRP, DOC_BIN, DOC_REF_ID) VALUES ('e', 'ek.pdf', 0, 'X', 0) RETURNING ROW_ID")).value(0, 0).toInt();
        const int id = newMessage(0);
        ScriptedUiScope s;
        {
            TFormMsgCreate f(id);
            // Must be registered before the slot button is clicked. The handler stands in for the
            // user: it presses the choose button and passes on the result that press left in the
            // dialog.
            s->onDialog(QStringLiteral("FormDocBr"), [](QDialog *d) {
                d->findChild<QPushButton *>(QStringLiteral("btnSec"))->click();
                return d->result();
            });
            // The button arrays count from 0 and the columns from 1, so index 4 is the slot stored
            // in MSG_DOC5.
            f.btnSec[4]->click();
            QCOMPARE(f.lblDoc[4]->text(), QStringLiteral("ek.pdf"));   // the document's name, not its number
            f.btnAc[0]->click();   // an empty slot opens nothing
            QVERIFY(s->openedUrls.isEmpty());
            f.btnAc[4]->click();
            QCOMPARE(s->openedUrls.size(), 1);
            f.btnKaydet->click();
        }
        QCOMPARE(db.exec(QStringLiteral("SELECT MSG_DOC5 FROM BAYIMSG WHERE MSG_ID = :I"), {{QStringLiteral("I"), id}}).value(0, 0).toInt(), doc);
        {
            // The attachment a message names is not deleted from the documents list.
            TFormDocBr docs;
            docs.module = 0;
            docs.reference = 0;
            docs.openDocuments();
            QVERIFY(docs.TableDoc->locate(QStringLiteral("ROW_ID"), doc));
            // The deletion is confirmed, so what keeps the row is the check for use and not a
            // refused question.
            s->answer(Answer::Yes);
            docs.NavDelete->click();
            QVERIFY(s->shownContaining(QStringLiteral("Bu Kayıt Kullanılmış. Silinemez!")));
            QCOMPARE(db.exec(QStringLiteral("SELECT count(*) FROM BINDOC WHERE ROW_ID = :I"), {{QStringLiteral("I"), doc}}).value(0, 0).toInt(), 1);
        }
        // The dealers' program writes the read log; the list shows it for the current message.
        db.exec(QStringLiteral("INSERT INTO BAYIMSGLOG (MSG_ID, BAYI_KOD, KULLANICI, TARIH) VALUES (:I, '0000600210', 'SERVIS1', '2026-12-15 10:30')"),
                {{QStringLiteral("I"), id}});
        TFormBayiMsgList list;
        list.btnLog->click();
        QCOMPARE(list.btnLog->text(), QStringLiteral("Okundu Logu Gizle"));
        QCOMPARE(list.QReadLog->recordCount(), 1);
        QCOMPARE(list.QReadLog->value(QStringLiteral("TARIH")).toString(), QStringLiteral("15.12.2026 10:30:00"));
        QCOMPARE(list.QReadLog->value(QStringLiteral("SER_ADI2")).toString(), QStringLiteral("ÇAĞDAŞ OTO"));
        list.btnLog->click();
        QVERIFY(list.PanelLog->isHidden());
        list.close();
        QVERIFY(s->drained());
    }

    void writeRight()
    {
        const int id = newMessage(0);
        CurrentUser.diger16 = QStringLiteral("O");
        ScriptedUiScope s;
        QCOMPARE(ShowDealerMessageEditor(id), 0);   // nothing shown
        QVERIFY(s->messages.isEmpty());
        // Building the form directly goes round the refusal in ShowDealerMessageEditor, so the
        // button's own check of the right is reached.
        TFormMsgCreate f(id);
        f.btnPasif->click();
        QVERIFY(s->shown(QStringLiteral("Yazma yetkiniz yok!")));
        QVERIFY(!f.QMsgEdit->isEditing());
        // The right taken away while the editor is open: the save refuses.
        CurrentUser.diger16 = QStringLiteral("Y");
        f.btnPasif->click();
        CurrentUser.diger16 = QStringLiteral("O");
        // The same sentence was already shown above; without the clear, the check after the save
        // could pass on that earlier message.
        s->clear();
        f.btnKaydet->click();
        QVERIFY(s->shown(QStringLiteral("Yazma yetkiniz yok!")));
        QCOMPARE(db.exec(QStringLiteral("SELECT MSG_CINS FROM BAYIMSG WHERE MSG_ID = :I"), {{QStringLiteral("I"), id}}).value(0, 0).toInt(), 0);
    }
};

VELMORA_TEST_MAIN(TstMessages)
#include "tst_messages.moc"
