// The program's one error barrier: an exception thrown by a click, a key or a timer shows
// "Hata:" and its message, the form that threw stays open with what was typed, and the
// program goes on handling events. The cases are the exits users met.
#include "core/app/application.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/masterdata/servisler.h"
#include "core/pickers/kart_liste_br.h"
#include "core/pickers/rehber.h"
#include "core/runtime/runtime_state.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

// Drives failures through real widgets and checks what the user is left with. A data row's action
// name picks a branch that builds a form and leaves a closure, and one shared loop then runs that
// closure and checks the message, the form and the typed text. Two connections make a lost server
// repeatable: app is the main connection the program code works on, while admin stays open beside
// it and shuts or reopens the database for app's role. That access is state shared by the tests,
// so it is restored around them.
class TstErrorBarrier : public QObject {
    Q_OBJECT
    PgConnection admin, app;
    QTemporaryDir programFolder;

    TestDatabase &tdb() { return TestDatabase::instance(); }
    void serverAway()
    {
        // Access goes first, then the sessions: in the other order the app could reconnect between
        // the two statements. The database name is pasted in because an identifier cannot be a
        // bound parameter.
        admin.execScript(QStringLiteral("REVOKE CONNECT ON DATABASE %1 FROM PUBLIC").arg(tdb().name()));
        // The user filter spares admin's own session, which serverBack() needs later. The 5000
        // makes the server wait up to five seconds for a backend to end, so the next click does
        // not meet a half-closed session.
        admin.exec(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                                  "WHERE datname = current_database() AND usename = :U"),
                   {{QStringLiteral("U"), tdb().appUser()}});
    }
    // Granting what is already granted changes nothing, so this may run before and after a test
    // that left the server alone.
    void serverBack() { admin.execScript(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO PUBLIC").arg(tdb().name())); }

private Q_SLOTS:
    void initTestCase()
    {
        admin.open(tdb().adminSettings(tdb().firmSchema()));
        app.open(tdb().appSettings(tdb().firmSchema()));
        SetMainConnection(&app);
        ProgramFolder = programFolder.path() + u'/';
    }
    // The main connection points at a member of this object, so it is cleared before that member
    // is destroyed.
    void cleanupTestCase() { SetMainConnection(nullptr); }
    // Qt Test calls this before each data row too, so a row starts with a reachable server and a
    // fresh user.
    void init()
    {
        serverBack();
        CurrentUser = t_user();
        CurrentUser.login = QStringLiteral("admin");
        CurrentUser.satis = QStringLiteral("Y");
        CurrentUser.parametre = QStringLiteral("Y");
    }
    // Runs even when a failed check has returned early from a test, so the database does not stay
    // shut.
    void cleanup() { serverBack(); }

    void exitsShowTheirMessage_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("Tedarikçiler with the server away")
            << "suppliers" << "Hata:Veritabanı sunucusuna bağlanılamadı";
        QTest::newRow("phone book search with the server away")
            << "phonebook" << "Hata:Veritabanı sunucusuna bağlanılamadı";
        QTest::newRow("dealer form '>' on a new record without Bayi Kod")
            << "dealerNext" << "Hata:'Bayi Kod' alanı boş bırakılamaz.";
        QTest::newRow("a timer's handler throws") << "timer" << "Hata:beklenmedik durum";
    }
    void exitsShowTheirMessage()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        ScriptedUiScope ui;
        // Turns null if the form is deleted, so the check below fails cleanly instead of reading a
        // dead pointer.
        QPointer<QWidget> form;       // the form that must stay open
        QLineEdit *typed = nullptr;   // an editor whose text must stay
        QString typedText;
        // Declared after ui and therefore destroyed before it: the form goes while the scripted UI
        // is still in place, also on an early return.
        std::unique_ptr<QWidget> owned;
        std::function<void()> act;

        if (action == QLatin1String("suppliers")) {
            // The menu item as the main window wires it: a click runs the entry routine.
            auto *host = new QWidget;
            owned.reset(host);
            auto *b = new QPushButton(QStringLiteral("Tedarikçiler"), host);
            b->setObjectName(QStringLiteral("mTedarikciler"));
            connect(b, &QPushButton::clicked, host,
                    [] { ShowDefinitionListByKind(0, QStringLiteral("TEDARIKCI"), false, 0, 1, {}, {}); });
            host->show();
            form = host;
            serverAway();
            act = [b] { QTest::mouseClick(b, Qt::LeftButton); };
        } else if (action == QLatin1String("phonebook")) {
            ShowPhoneBook();
            TFormRehber *book = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<TFormRehber *>(w)) book = f;
            QVERIFY(book);
            owned.reset(book);
            form = book;
            typed = book->edAra;
            typedText = QStringLiteral("yıldırım");
            typed->setText(typedText);
            // The phone book is opened while the server still answers, so the failure comes from
            // the search and not from opening the window.
            serverAway();
            act = [typed] { QTest::keyClick(typed, Qt::Key_Return); };
        } else if (action == QLatin1String("dealerNext")) {
            auto *f = new TFormServisler;
            owned.reset(f);
            f->show();
            QTest::mouseClick(f->findChild<QAbstractButton *>(QStringLiteral("navInsert")), Qt::LeftButton);
            typed = f->findChild<QLineEdit *>(QStringLiteral("edtSerAdi"));
            typedText = QStringLiteral("ADSIZ BAYİ");
            typed->setFocus();
            // The event's text carries the character, so İ needs no key code, and the editor
            // reports a user edit (textEdited), which setText() would not.
            for (const QChar ch : typedText) {   // typed key by key, as a user does
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(typed, &press);
            }
            form = f;
            act = [f] { QTest::mouseClick(f->findChild<QAbstractButton *>(QStringLiteral("navNext")), Qt::LeftButton); };
        } else {
            auto *host = new QWidget;
            owned.reset(host);
            host->show();
            form = host;
            act = [] {
                // Fires inside the event loop that qWait() runs, so the exception leaves a timer's
                // handler and not act() itself.
                QTimer::singleShot(0, [] { throw std::runtime_error("beklenmedik durum"); });
                QTest::qWait(20);
            };
        }

        for (int round = 0; round < 2; ++round) {   // the program lives: the same click again
            ui->clear();
            act();
            // Cleared per round, the list must hold exactly one entry: none means the error was
            // swallowed, two that it was shown twice. The prefix match leaves room for detail
            // after the expected text.
            QVERIFY2(ui->messages.size() == 1 && ui->messages.first().text.startsWith(message),
                     qPrintable(ui->texts().join('|')));
            QCOMPARE(ui->messages.first().kind, MsgKind::Error);
            QVERIFY(form && form->isVisible());
            if (typed) QCOMPARE(typed->text(), typedText);
        }
        // After two refused moves the new record is still being inserted, neither posted nor
        // cancelled.
        if (action == QLatin1String("dealerNext"))
            QCOMPARE(static_cast<TFormServisler *>(form.data())->dealers().state(), Dataset::Insert);
    }

    // Entry routines run outside an event handler get the same barrier.
    void guardedRunShowsTheError()
    {
        ScriptedUiScope ui;
        QVERIFY(!RunGuarded([] { throw DbError(QStringLiteral("Kayıt kilitli.")); }));
        QCOMPARE(ui->lastText(), QStringLiteral("Hata:Kayıt kilitli."));
        // A body that does not throw gives true, so a caller can tell the two outcomes apart.
        QVERIFY(RunGuarded([] {}));
    }
};

VELMORA_TEST_MAIN(TstErrorBarrier)
#include "tst_error_barrier.moc"
