// The scripted user of the GUI tests: answers from its queues and fails on anything unscripted.
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"
#include "core/ui/clock.h"

#include <QDialog>

// Proves the GUI test support itself: queued answers come back in order, shown texts are recorded,
// and a question or dialog with no script fails the running test. The cases with user interface
// open a ScriptedUiScope, queue what they expect and then call the ordinary prompt functions. The
// clock case needs no scope: it moves a ManualClock by hand and checks the order in which its
// timers fire.
class TstScriptedUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersInOrderAndRecordsTexts()
    {
        ScriptedUiScope s;
        s->answer(Answer::Yes).answer(Answer::No);
        ShowWarning(QStringLiteral("Dikkat"));
        QVERIFY(AskYesNo(QStringLiteral("Kayıt Silinsin mi?")));
        QVERIFY(!AskYesNo(QStringLiteral("Tüm kayıtları görmek istiyor musunuz?")));
        QCOMPARE(s->texts(), (QStringList{QStringLiteral("Dikkat"), QStringLiteral("Kayıt Silinsin mi?"),
                                          QStringLiteral("Tüm kayıtları görmek istiyor musunuz?")}));
        QVERIFY(s->drained());
    }

    void modalDialogDrivenByHandler()
    {
        ScriptedUiScope s;
        QDialog d;
        d.setObjectName(QStringLiteral("TFormFirmaSec"));
        bool seen = false;
        s->onDialog(QStringLiteral("TFormFirmaSec"), [&](QDialog *dlg) { seen = dlg->isVisible(); return int(QDialog::Accepted); });
        QCOMPARE(Ui().execDialog(&d), int(QDialog::Accepted));
        QVERIFY(seen);
    }

    // An unscripted question must fail the running test; checked inside an expected failure.
    void unexpectedQuestionFailsTheTest()
    {
        ScriptedUiScope s;
        // QEXPECT_FAIL covers only the next check, which is the one failing inside the question,
        // so nothing may come between them. Continue lets the count below still be compared.
        QEXPECT_FAIL("", "an unscripted question fails the test that asked it", Continue);
        AskYesNo(QStringLiteral("Beklenmeyen soru?"));
        QCOMPARE(s->unexpected(), 1);
    }

    void unexpectedDialogFailsTheTest()
    {
        ScriptedUiScope s;
        QDialog d;
        d.setObjectName(QStringLiteral("TPassWordDlg"));
        QEXPECT_FAIL("", "an unscripted dialog fails the test that opened it", Continue);
        const int r = Ui().execDialog(&d);
        QCOMPARE(r, int(QDialog::Rejected));
        QCOMPARE(s->unexpected(), 1);
    }

    void manualClockFiresTimersInOrder()
    {
        ManualClock clock;
        QStringList fired;
        auto a = clock.createTimer([&] { fired << QStringLiteral("a"); });
        auto b = clock.createTimer([&] { fired << QStringLiteral("b"); }, true);
        a->start(2000);
        b->start(3000);
        clock.advance(6000);
        // Within the 6 s, a repeats at 2, 4 and 6 s while the single-shot b fires once at 3 s,
        // hence a, b, a, a.
        QCOMPARE(fired, (QStringList{"a", "b", "a", "a"}));
        QVERIFY(!b->isActive());
        QCOMPARE(clock.now(), QDateTime(QDate(2026, 12, 15), QTime(9, 0, 6)));
    }
};

VELMORA_TEST_MAIN(TstScriptedUi)
#include "tst_scripted_ui.moc"
