// Online calls: the open-calls list and its answers, the search per field type, the editor's
// stamps (answer subject, closing time, change user), closing with a pending change, and the
// presence reports on the manual clock.
#include "admin/admin_services.h"
#include "admin/online_calls/online_calls.h"
#include "core/db/dataset.h"
#include "core/db/main_connection.h"
#include "core/grid/grid_view.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/clock.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
// Puts a ManualClock in place for the lifetime of the object and restores the previous clock
// afterwards, so timers fire only when a test calls advance. Declare it before the forms of a
// test: locals are destroyed in reverse order, so a form on the stack is gone before the clock is
// swapped back.
struct ClockScope {
    ClockScope()
    {
        auto c = std::make_unique<ManualClock>();
        // The raw pointer has to be taken before the move, which leaves c empty. Ownership goes to
        // setClock, which hands back the clock it replaced.
        clock = c.get();
        previous = setClock(std::move(c));
    }
    ~ClockScope() { setClock(std::move(previous)); }
    // Not owned; valid only while the manual clock is installed.
    ManualClock *clock;
    std::unique_ptr<Clock> previous;
};

// Collects only visible editors, because a closed one stays among the top-level widgets until its
// deferred deletion has run and would otherwise still be counted.
QList<TFormMesaj *> openEditors()
{
    QList<TFormMesaj *> r;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<TFormMesaj *>(w); e && e->isVisible()) r << e;
    return r;
}
void closeAll()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFormMesaj *>(w) || qobject_cast<TFormMesajBr *>(w)) {
            // An editor with a pending change refuses to close, as statusAndClose shows, so the
            // change is cancelled first.
            if (auto *e = qobject_cast<TFormMesaj *>(w); e && e->QMsg->isEditing()) e->QMsg->cancel();
            w->close();
        }
    // Deferred deletions wait for an event loop, which a test function does not run by itself.
    // Sending them here destroys the closed forms before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// Tests the call list, the call editor and the presence reports on a fixed set of six MESAJ rows
// that init writes anew for each test. Expected ids and counts refer to that set, so a change to a
// row in init must be followed through the tests.
class TstOnlineCalls : public QObject {
    Q_OBJECT
    PgConnection db;

    // Returns the first column of the first row, for queries that yield a single value.
    QVariant one(const QString &sql, const QVariantMap &p = {}) { return db.exec(sql, p).value(0, 0); }
    // A ref of 0 is stored as a typed NULL, which makes the row a call of its own; another value
    // makes it an answer to that call. Mind the order of the arguments: statu comes before tip.
    void addCall(int id, int statu, int tip, const QString &konu, const QString &when, int ref = 0)
    {
        db.exec(QStringLiteral("INSERT INTO MESAJ (MSG_ID, MSG_INS_DATE, MSG_INS_USER, MSG_TIP, MSG_STATU, MSG_BAYI, MSG_PERSON,\n"
                               "  MSG_TEXT, MSG_REF, MSG_KONU) VALUES (:I, CAST(:W AS timestamp), 'SERVIS1', :T, :S, '0000600210',\n"
                               "  'Bayi Kişi', 'Ayrıntı', :R, :K)"),
                {{QStringLiteral("I"), id}, {QStringLiteral("W"), when}, {QStringLiteral("T"), tip},
                 {QStringLiteral("S"), statu}, {QStringLiteral("R"), ref ? QVariant(ref) : QVariant(QMetaType(QMetaType::Int))},
                 {QStringLiteral("K"), konu}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        db.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
    }
    void cleanupTestCase() { SetMainConnection(nullptr); }
    void init()
    {
        CurrentUser = t_user();
        CurrentUser.u_type = QStringLiteral("S");
        // The login and the name are checked later as the stamps MSG_INS_USER and MSG_PERSON of a
        // new answer.
        CurrentUser.login = QStringLiteral("merkez1");
        CurrentUser.name = QStringLiteral("Merkez Destek");
        // The counter row for MESAJ goes too, so the next number has to be worked out from the
        // rows below: the largest is 106, and newAnswer expects 107.
        db.execScript(QStringLiteral("DELETE FROM MESAJ; DELETE FROM PERSTAT; DELETE FROM NUMARATOR WHERE KIND = 'MESAJ';"));
        // 101 and 102 are open calls, 103 is closed with status 9 and 104 cancelled with 99. 105
        // and 106 are answers to 102.
        addCall(101, 1, 1, QStringLiteral("Garanti onayı bekliyor"), QStringLiteral("2026-12-01 09:00"));
        addCall(102, 5, 2, QStringLiteral("Parça siparişi gecikti"), QStringLiteral("2026-12-05 10:00"));
        addCall(103, 9, 1, QStringLiteral("Kapanan çağrı"), QStringLiteral("2026-11-20 08:00"));
        addCall(104, 99, 0, QStringLiteral("İptal edilen"), QStringLiteral("2026-11-21 08:00"));
        addCall(105, 0, 11, QStringLiteral("Bayi ek bilgi"), QStringLiteral("2026-12-06 11:00"), 102);
        addCall(106, 0, 10, QStringLiteral("Merkez inceliyor"), QStringLiteral("2026-12-07 12:00"), 102);
    }
    // Qt Test runs this after a failed check as well, so forms left open by one test do not count
    // in the next.
    void cleanup() { closeAll(); }

    // Open calls by default; closed and cancelled ones with "Açık Belgeler" off; answers only
    // below, newest first.
    void listAndAnswers()
    {
        ScriptedUiScope s;
        TFormMesajBr list;
        // The list is on the stack here; with delete-on-close Qt would try to delete an object it
        // did not allocate.
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(list.edAlan->text(), QStringLiteral("Konu"));
        QCOMPARE(list.QMesaj->recordCount(), 2);
        list.cbAcik->setChecked(false);
        // Four of the six rows: the two answers stay out of the upper list even with the filter
        // off, which is why 105 cannot be located.
        QCOMPARE(list.QMesaj->recordCount(), 4);
        QVERIFY(!list.QMesaj->locate(QStringLiteral("MSG_ID"), 105));
        QVERIFY(list.QMesaj->locate(QStringLiteral("MSG_ID"), 102));
        QCOMPARE(list.QMesaj->value(QStringLiteral("SER_ADI2")).toString(), QStringLiteral("ÇAĞDAŞ OTO"));
        // The answers follow the current call, so moving to 102 brings in 105 and 106. The later
        // one, 106, comes first.
        QCOMPARE(list.QCevap->recordCount(), 2);
        QCOMPARE(list.QCevap->value(QStringLiteral("MSG_ID")).toInt(), 106);
        QCOMPARE(list.QCevap->field(QStringLiteral("MSG_TIP")).displayText(), QStringLiteral("Merkez Yanıt"));
        list.show();
        list.resize(1000, 620);
        SaveScreenshot(&list, QStringLiteral("online_calls.png"));
        // A closed call opens only after the question.
        QVERIFY(list.QMesaj->locate(QStringLiteral("MSG_ID"), 103));
        s->answer(Answer::No);
        list.btnDegistir->click();
        QCOMPARE(s->questions.last(), QStringLiteral("Kapanmış işlemi açmak istiyor musunuz?"));
        QVERIFY(openEditors().isEmpty());
        s->answer(Answer::Yes);
        list.btnDegistir->click();
        QCOMPARE(openEditors().size(), 1);
        QCOMPARE(openEditors().first()->QMsg->value(QStringLiteral("MSG_ID")).toInt(), 103);
        // An answer opens from the lower grid.
        QVERIFY(list.QMesaj->locate(QStringLiteral("MSG_ID"), 102));
        // The editor of 103 is still open and does not block the list, hence two editors
        // afterwards.
        list.openAnswer();
        QCOMPARE(openEditors().size(), 2);
        QVERIFY(s->drained());
    }

    // The search: numbers and dates "greater or equal", texts "contains", the value bound.
    void search_data()
    {
        // The ids are compared as lists, so the order counts too: the highest number comes first.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("number") << QStringLiteral("MSG_ID") << QStringLiteral("102") << QList<int>{104, 103, 102};
        QTest::newRow("small integer") << QStringLiteral("MSG_STATU") << QStringLiteral("9") << QList<int>{104, 103};
        // A date without a time counts from midnight, so 101, written at 09:00 that day, is
        // included. With 09:30 in the next row it drops out and only 102 is left.
        QTest::newRow("date") << QStringLiteral("MSG_INS_DATE") << QStringLiteral("01.12.2026") << QList<int>{102, 101};
        QTest::newRow("date and time") << QStringLiteral("MSG_INS_DATE") << QStringLiteral("01.12.2026 09:30") << QList<int>{102};
        QTest::newRow("text contains") << QStringLiteral("MSG_KONU") << QStringLiteral("ÇAĞRI") << QList<int>{103};
        // The dealer's name is not a column of MESAJ but joined by the dealer code. All four calls
        // carry the same code, so all are found.
        QTest::newRow("joined text") << QStringLiteral("SER_ADI2") << QStringLiteral("çağdaş") << QList<int>{104, 103, 102, 101};
        QTest::newRow("injection-shaped") << QStringLiteral("MSG_KONU") << QStringLiteral("x' OR '1'='1'; DROP TABLE MESAJ; --")
                                          << QList<int>{};
        // The sign is searched for as a plain character. Taken as a wildcard it would return all
        // four calls.
        QTest::newRow("percent literal") << QStringLiteral("MSG_KONU") << QStringLiteral("%") << QList<int>{};
    }
    void search()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QList<int>, ids);
        ScriptedUiScope s;
        TFormMesajBr list;
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        // Without this 103 and 104 would be filtered out before the search, and most of the
        // expected lists could not match.
        list.cbAcik->setChecked(false);
        list.setSearchField(field);
        list.edAra->setText(text);
        QTest::keyClick(list.edAra, Qt::Key_Return);
        QList<int> got;
        for (int r = 0; r < list.QMesaj->recordCount(); ++r) got << list.QMesaj->rowValue(r, QStringLiteral("MSG_ID")).toInt();
        QCOMPARE(got, ids);
        // Four calls and two answers: whatever text was typed, the table still holds all its rows.
        QCOMPARE(one(QStringLiteral("SELECT count(*) FROM MESAJ")).toInt(), 6);
        QVERIFY(s->messages.isEmpty());
    }

    void searchEdges()
    {
        ScriptedUiScope s;
        TFormMesajBr list;
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        list.setSearchField(QStringLiteral("MSG_KONU"));
        list.edAra->setText(QStringLiteral("Parça"));
        QTest::keyClick(list.edAra, Qt::Key_Return);
        QCOMPARE(list.QMesaj->recordCount(), 1);
        // An empty text asks first; Yes lists every row of the open calls again.
        list.edAra->clear();
        // With No the earlier search stays in force, so the list keeps its single row.
        s->answer(Answer::No);
        QTest::keyClick(list.edAra, Qt::Key_Return);
        QCOMPARE(list.QMesaj->recordCount(), 1);
        s->answer(Answer::Yes);
        QTest::keyClick(list.edAra, Qt::Key_Return);
        // Two and not four, because "Açık Belgeler" is still ticked and only the search was
        // dropped.
        QCOMPARE(list.QMesaj->recordCount(), 2);
        QCOMPARE(s->questions, QStringList(2, QStringLiteral("Tüm kayıtları görmek istiyor musunuz?")));
        // A date that is none is told, the list stays.
        list.setSearchField(QStringLiteral("MSG_TAH_TRH"));
        list.edAra->setText(QStringLiteral("yarın"));
        QTest::keyClick(list.edAra, Qt::Key_Return);
        QCOMPARE(s->lastText(), QStringLiteral("Geçerli bir tarih yazınız (gg.aa.yyyy)."));
        QCOMPARE(list.QMesaj->recordCount(), 2);
        // The ellipsis opens the grid's filter preset with the search column: text starting with
        // the typed text.
        list.setSearchField(QStringLiteral("MSG_KONU"));
        list.edAra->setText(QStringLiteral("Parça"));
        // The dialog is accepted as it opens, so the result depends on the preset alone. The rows
        // are then counted in the grid, where this filter applies.
        s->onDialog(QStringLiteral("GridFilterDialog"), [](QDialog *) { return int(QDialog::Accepted); });
        list.btnFiltre->click();
        QCOMPARE(list.cxGridMesaj->rowCount(), 1);
        // A field that is not one of the list's own cannot become the search column.
        list.setSearchField(QStringLiteral("MSG_TEXT"));
        QCOMPARE(list.searchFieldName(), QStringLiteral("MSG_KONU"));
    }

    // A new answer: headquarters' stamps, the subject from the text, a number above the dealers'.
    void newAnswer()
    {
        QVERIFY(!ShowOnlineCallEditor(0, 0, QStringLiteral("0000600210")));   // headquarters makes no calls
        ScriptedUiScope s;
        // REHBER is not emptied by init, so the row may remain from an earlier run. The fixed
        // ROW_ID with ON CONFLICT lets the insert be repeated, and the count below is checked only
        // as at least one.
        db.exec(QStringLiteral("INSERT INTO REHBER (ROW_ID, BAYI_KOD, ADI, TEL1) VALUES (9101, '0000600210', 'Servis Şefi', '0232 111 22 33') "
                               "ON CONFLICT DO NOTHING"));
        // An id of 0 asks for a new record, and the second argument names the call it answers.
        // With both at 0, as above, it would be a new call, and no editor is returned.
        TFormMesaj *e = ShowOnlineCallEditor(0, 102, QStringLiteral("0000600210"));
        QVERIFY(e);
        QVERIFY(e->PanelCagri->isHidden());
        QVERIFY(e->btnCevap->isHidden());
        QVERIFY(e->QRehber->recordCount() >= 1);
        // 240 letters and 10 more characters make 250, well over the 100 that the subject takes
        // from the start of the text.
        const QString text = QString(240, u'a') + QStringLiteral("çğıöşü0123");
        e->QMsg->setValue(QStringLiteral("MSG_TEXT"), text);
        e->btnSakla->click();
        QCOMPARE(openEditors().size(), 0);
        // The limit on MSG_ID leaves out 106, which is also an answer of type 10 to call 102.
        const PgResult r = db.exec(QStringLiteral("SELECT MSG_ID, MSG_KONU, MSG_TIP, MSG_REF, MSG_STATU, MSG_INS_USER, MSG_PERSON,\n"
                                                  "  MSG_BAYI, MSG_INS_DATE FROM MESAJ WHERE MSG_REF = 102 AND MSG_TIP = 10 AND MSG_ID > 106"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toInt(), 107);   // never below the largest number the dealers wrote
        QCOMPARE(r.value(0, 1).toString(), text.left(100));
        QCOMPARE(r.value(0, 4).toInt(), 0);
        QCOMPARE(r.value(0, 5).toString(), QStringLiteral("merkez1"));
        QCOMPARE(r.value(0, 6).toString(), QStringLiteral("Merkez Destek"));
        QCOMPARE(r.value(0, 7).toString(), QStringLiteral("0000600210"));
        QVERIFY(r.value(0, 8).toDateTime().isValid());
        // Without subject and text the post is refused by the required subject; the form stays.
        TFormMesaj *e2 = ShowOnlineCallEditor(0, 101, QStringLiteral("0000600210"));
        e2->btnSakla->click();
        QCOMPARE(s->lastText(), QStringLiteral("Hata:'Konu' alanı boş bırakılamaz."));
        QCOMPARE(openEditors().size(), 1);
        QCOMPARE(one(QStringLiteral("SELECT count(*) FROM MESAJ WHERE MSG_REF = 101")).toInt(), 0);
        // "Cevap Yaz" of an answer starts an answer to its call and closes the editor.
        e2->btnIptal->click();
        QCOMPARE(openEditors().size(), 0);
        // 106 is itself an answer to 102. The new record must therefore refer to 102, the call,
        // and not to the answer it was started from.
        TFormMesaj *ans = ShowOnlineCallEditor(106, 0, QString());
        QVERIFY(!ans->btnCevap->isHidden());
        ans->btnCevap->click();
        QCOMPARE(openEditors().size(), 1);
        TFormMesaj *fresh = openEditors().first();
        QCOMPARE(fresh->QMsg->value(QStringLiteral("MSG_REF")).toInt(), 102);
        QCOMPARE(fresh->QMsg->state(), Dataset::Insert);
    }

    // Status 9 stamps the closing time; back to 5 keeps it; a pending change keeps the editor open.
    void statusAndClose()
    {
        ScriptedUiScope s;
        db.exec(QStringLiteral("INSERT INTO REHBER (ROW_ID, BAYI_KOD, ADI, TEL1, TEL2) VALUES (9102, '0000600210', 'Servis Müdürü', "
                               "'0232 111 22 44', '0532 555 66 77') ON CONFLICT DO NOTHING"));
        TFormMesaj *e = ShowOnlineCallEditor(101, 0, QString());
        QVERIFY(!e->PanelCagri->isHidden());
        SaveScreenshot(e, QStringLiteral("online_call_editor.png"));
        // Entering edit mode is enough to stamp the change user; no field has been changed yet.
        e->QMsg->edit();
        QCOMPARE(e->QMsg->value(QStringLiteral("MSG_UPD_USER")).toString(), QStringLiteral("merkez1"));
        e->QMsg->setValue(QStringLiteral("MSG_STATU"), 9);
        // The closing time is set in the dataset as soon as the status becomes 9, before anything
        // is saved.
        const QDateTime closed = e->QMsg->field(QStringLiteral("MSG_KAPA_TRH")).asDateTime();
        QVERIFY(closed.isValid());
        e->close();
        QCOMPARE(s->lastText(), QStringLiteral("Kaydı saklayın yada iptal edin!"));
        QVERIFY(e->isVisible());
        e->btnSakla->click();
        QCOMPARE(one(QStringLiteral("SELECT MSG_STATU FROM MESAJ WHERE MSG_ID = 101")).toInt(), 9);
        // Read back from the table, so that the comparison at the end is between two stored values
        // and not between a stored one and the one in the editor.
        const QDateTime stored = one(QStringLiteral("SELECT MSG_KAPA_TRH FROM MESAJ WHERE MSG_ID = 101")).toDateTime();
        QVERIFY(stored.isValid());
        QVERIFY(one(QStringLiteral("SELECT MSG_UPD_DATE IS NOT NULL FROM MESAJ WHERE MSG_ID = 101")).toBool());
        TFormMesaj *again = ShowOnlineCallEditor(101, 0, QString());
        again->QMsg->edit();
        again->QMsg->setValue(QStringLiteral("MSG_STATU"), 5);
        again->btnSakla->click();
        QCOMPARE(one(QStringLiteral("SELECT MSG_STATU FROM MESAJ WHERE MSG_ID = 101")).toInt(), 5);
        QCOMPARE(one(QStringLiteral("SELECT MSG_KAPA_TRH FROM MESAJ WHERE MSG_ID = 101")).toDateTime(), stored);
    }

    // Presence: asked once shown, reported at once and every 300000 ms, 0 on close.
    void presence()
    {
        ClockScope clock;
        ScriptedUiScope s;
        // Without a personnel code the list neither asks nor reports, as noPersonnelCode checks.
        CurrentUser.per_kod = QStringLiteral("P042");
        const auto state = [&] {
            return one(QStringLiteral("SELECT STATU FROM PERSTAT WHERE PER_KOD = 'P042'"));
        };
        // Created on the heap with delete-on-close left on, so the form destroys itself. The
        // QPointer turns null when that happens, which the end of the test relies on.
        QPointer<TFormMesajBr> list = new TFormMesajBr;
        // Queued before show, because showing the list is what raises the question.
        s->answer(Answer::Yes);
        list->show();
        QCOMPARE(s->questions, QStringList{QStringLiteral("Online olmak istiyor musunuz?")});
        QVERIFY(list->cbOnline->isChecked());
        QCOMPARE(state().toInt(), 1);
        QVERIFY(one(QStringLiteral("SELECT FN_PERSTAT_ONLINE('P042')")).toBool());
        // The manual clock does not move the database's time, so the report is made old by hand.
        // At 11 minutes the function no longer counts the person as online.
        db.exec(QStringLiteral("UPDATE PERSTAT SET TARIH = clock_timestamp() - interval '11 minutes'"));
        QVERIFY(!one(QStringLiteral("SELECT FN_PERSTAT_ONLINE('P042')")).toBool());
        // One millisecond short of the interval nothing is reported; the next step completes
        // 300000 and the new report makes the person online again.
        clock.clock->advance(299999);
        QVERIFY(!one(QStringLiteral("SELECT FN_PERSTAT_ONLINE('P042')")).toBool());
        clock.clock->advance(1);
        QVERIFY(one(QStringLiteral("SELECT FN_PERSTAT_ONLINE('P042')")).toBool());
        QCOMPARE(clock.clock->activeTimers(), 1);
        list->cbOnline->setChecked(false);
        QCOMPARE(state().toInt(), 0);
        list->cbOnline->setChecked(true);
        QCOMPARE(clock.clock->activeTimers(), 1);   // started once
        list->close();
        QCOMPARE(state().toInt(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!list);
        QVERIFY(s->drained());
    }

    // init starts from a fresh t_user and per_kod is not set here, so showing, ticking, unticking
    // and closing must start no timer and write no row.
    void noPersonnelCode()
    {
        ClockScope clock;
        ScriptedUiScope s;
        TFormMesajBr list;
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        list.show();   // nothing asked
        list.cbOnline->setChecked(true);
        list.cbOnline->setChecked(false);
        list.close();
        QVERIFY(s->questions.isEmpty());
        QCOMPARE(clock.clock->activeTimers(), 0);
        QCOMPARE(one(QStringLiteral("SELECT count(*) FROM PERSTAT")).toInt(), 0);
    }

    // The tile opens one list and brings it forward on the next click.
    void singleList()
    {
        ScriptedUiScope s;
        QCOMPARE(ShowOnlineCalls(0), -1);
        QCOMPARE(ShowOnlineCalls(0), -1);
        // Both calls return the same value, so only counting the visible lists shows that the
        // second one opened no other window. The list left open is closed by cleanup.
        int lists = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormMesajBr *>(w) && w->isVisible()) ++lists;
        QCOMPARE(lists, 1);
    }
};

VELMORA_TEST_MAIN(TstOnlineCalls)
#include "tst_online_calls.moc"
