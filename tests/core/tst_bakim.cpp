// The maintenance menu: the rights of its items, the click log, the single instance, and the
// remote-support request (an existing tool window, a verified download from a loopback HTTP
// server, rejected and failed downloads).
#include "core/admin_forms/admin_entries.h"
#include "core/admin_forms/bakim_form.h"
#include "core/services/neighbours.h"
#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "tests/support/screenshot.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QAction>
#include <QMenu>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A loopback HTTP server on a free port, served by the test's own event loop (the download
// waits in a nested one): every GET gets the body, a 404, or no answer at all.
class LoopbackHttp : public QObject {
public:
    // Serve answers 200 with body, NotFound answers 404 without content, and Silent takes the
    // request but leaves the socket open, so only the client's own time limit can end the wait.
    enum Mode { Serve, NotFound, Silent };
    Mode mode = Serve;
    QByteArray body;
    // Noted before the mode is looked at, so a silent server still shows that it was asked.
    QStringList paths;   // request paths, in order

    LoopbackHttp()
    {
        // Port 0 lets the system pick a free port, which address() reads back; a test checks
        // listening() before it relies on either.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // emptied each time.
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
            }
        });
    }
    bool listening() const { return server.isListening(); }
    QString address(const QString &folder) const { return u"http://127.0.0.1:%1/%2"_s.arg(server.serverPort()).arg(folder); }

private:
    // Gathers the bytes of each socket until the blank line that ends an HTTP header, since a
    // request may arrive in pieces. The path is the second word of the first line: "GET
    // /araclar/destek.bin HTTP/1.1" is noted as "/araclar/destek.bin".
    void answer(QTcpSocket *s)
    {
        QByteArray &request = pending[s];
        request += s->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        paths << QString::fromLatin1(request.left(request.indexOf("\r\n")).split(' ').value(1));
        // The reference request points into this entry and is invalid from here on, so the path
        // has to be taken first.
        pending.remove(s);
        if (mode == Silent)
            return;
        if (mode == Serve)
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        else
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // Closes only after the queued answer has been written; the disconnected signal then frees
        // the socket.
        s->disconnectFromHost();
    }
    QTcpServer server;
    // Header bytes received so far; an entry lives from the first read to the end of the header.
    QHash<QTcpSocket *, QByteArray> pending;
};

// An address where nothing listens: a port that was free a moment ago.
QString closedAddress()
{
    // The system hands out an unused port and closing the probe frees it again, so a connection
    // there is refused at once instead of running into a time limit.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return u"http://127.0.0.1:%1/araclar"_s.arg(port);
}

} // namespace

// Drives TBakimForm through its object names and checks what it leaves behind: log rows, started
// programs, shown messages and files in a temporary program folder. The tests share CurrentUser,
// the settings, the static item commands and the Neighbours hooks, so each test sets the user it
// needs and puts back the commands and hooks it changed. init() restores only the remote-support
// state.
class TstBakim : public QObject {
    Q_OBJECT
    QTemporaryDir programDir;
    // Serves as the main connection from initTestCase() to cleanupTestCase(), and logRows() counts
    // through it, so it must stay open for the whole run.
    PgConnection db;
    const QByteArray toolBody = "#!/bin/sh\necho destek\n";

    // Buttons are widgets and menu items are actions, so both kinds are searched, widgets first.
    // The name must belong to one of them, because the action is used without a null test.
    static bool enabled(QWidget &f, const char *name)
    {
        if (auto *w = f.findChild<QWidget *>(QString::fromLatin1(name)))
            return w->isEnabled();
        return f.findChild<QAction *>(QString::fromLatin1(name))->isEnabled();
    }
    // Writes one key of the DESTEK section, through which the tests steer the remote-support
    // request.
    static void setting(const char *key, const QString &v)
    {
        SetRegistryValue(SettingsFileName, u"DESTEK"_s, QString::fromLatin1(key), StoreIni, v);
    }
    // Joined without a separator, so ProgramFolder has to end in one.
    QString tool() const { return ProgramFolder + u"destek.bin"_s; }
    // What a download may have left in the program folder besides the tool itself.
    QStringList leftovers() const
    {
        QStringList found;
        // The Hidden filter is needed because a name that starts with a dot, such as .uzakyardim,
        // is left out of a listing without it.
        for (const QString &n : QDir(programDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (n.startsWith(u".uzakyardim"_s) || (n.startsWith(u"destek.bin"_s) && n != u"destek.bin"_s))
                found << n;
        return found;
    }
    // Counts by the current login as well as the detail, so an exact count needs a login that no
    // other test logs under.
    int logRows(const QString &detail)
    {
        return db.exec(u"SELECT COUNT(*) FROM LOGISLEM WHERE LOG_USER = :U AND MODUL = 'BakimForm' AND DETAIL = :D"_s,
                       {{u"U"_s, CurrentUser.login}, {u"D"_s, detail}})
            .value(0, 0)
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first because tool() builds on the program folder, and leftovers() lists this same
        // temporary directory.
        InitProgramFolders(programDir.path());
        db.open(TestDatabase::instance().appSettings(TestDatabase::instance().firmSchema()));
        SetMainConnection(&db);
        // An item without a command stays disabled whatever the rights, so these four get an empty
        // function; otherwise itemRights() could not see the effect of the letters.
        for (const char *name : {"btnCoreStok", "FRTFiyatlandrma1", "SipariParametreMatrisi1", "AraDurumImport1"})
            TBakimForm::setCommand(QString::fromLatin1(name), [] {});
    }
    void cleanupTestCase()
    {
        // The main connection points at the member db, so it is cleared before this object goes
        // away.
        SetMainConnection(nullptr);
        CurrentUser = t_user();
    }
    void init()
    {
        // Runs before every test and every data row: no tool file, a window title that no window
        // carries, and a short time limit, which the row with the silent server has to wait out. A
        // test that needs something else sets it afterwards.
        QFile::remove(tool());
        setting("UzakYardimProgram", u"destek.bin"_s);
        setting("UzakYardimPencere", u"Olmayan Pencere"_s);
        setting("UzakYardimZamanAsimi", u"1"_s);
    }

    // Items are disabled, never hidden: "not H" rights, administrators only for user rights.
    void itemRights_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("letter");   // every module letter of the user
        QTest::addColumn<bool>("users");
        QTest::addColumn<bool>("modules");
        // Only type A opens the user rights, even S with Y does not. For the module items any
        // letter but H is enough, so O counts like Y, while an empty letter counts as no right.
        QTest::newRow("admin, write") << "A" << "Y" << true << true;
        QTest::newRow("supervisor, write") << "S" << "Y" << false << true;
        QTest::newRow("user, read") << "K" << "O" << false << true;
        QTest::newRow("user, none") << "K" << "H" << false << false;
        QTest::newRow("user, empty letter") << "K" << "" << false << false;
    }
    void itemRights()
    {
        QFETCH(QString, type);
        QFETCH(QString, letter);
        QFETCH(bool, users);
        QFETCH(bool, modules);
        CurrentUser = t_user();
        CurrentUser.u_type = type;
        // One letter goes into all five rights, so a single expected value covers every module
        // item checked below.
        CurrentUser.parametre = CurrentUser.ser_stok = CurrentUser.frt_fiyat = CurrentUser.al_sip = CurrentUser.stok = letter;
        TBakimForm f;
        f.show();
        QCOMPARE(enabled(f, "btnYetkiler"), users);
        for (const char *n : {"btnBayiler", "FirmaBilgileri1", "Servisler1", "Parametreler1", "BayilemLogu1",
                              "btnCoreStok", "FRTFiyatlandrma1", "SipariParametreMatrisi1", "StokYeniKodGncelle1"})
            QVERIFY2(enabled(f, n) == modules, n);
        // These stay enabled in every row, including the ones without any right.
        for (const char *n : {"AraDurumImport1", "cbDialUp", "CBtnCikis", "erik1", "k1"})
            QVERIFY2(enabled(f, n), n);
        // The connection set-up program is not part of this build: its item stays disabled.
        QCOMPARE(enabled(f, "Yenisunucubalantsnayarla1"), bool(Neighbours().startConnectionSetup));
    }

    // An item whose subsystem has not set its command stays disabled even with the right.
    void itemWithoutCommandStaysDisabled()
    {
        CurrentUser = t_user();
        CurrentUser.u_type = u"A"_s;
        CurrentUser.frt_fiyat = u"Y"_s;
        // An empty function takes the command away, so the Y given above is the only thing left
        // that could enable the item.
        TBakimForm::setCommand(u"FRTFiyatlandrma1"_s, {});
        TBakimForm f;
        f.show();
        QVERIFY(!enabled(f, "FRTFiyatlandrma1"));
        TBakimForm::setCommand(u"FRTFiyatlandrma1"_s, [] {});
        // The command was set while the form was open; showing it again is the point at which the
        // item has to follow. The command also stays in place for the tests after this one.
        f.hide();
        f.show();
        QVERIFY(enabled(f, "FRTFiyatlandrma1"));
    }

    // Logged items write module "BakimForm" and their own name; the others write nothing.
    void clicksAreLoggedUnderTheForm()
    {
        CurrentUser = t_user();
        // A login used by this test alone, so the counts from logRows() hold only the clicks made
        // here.
        CurrentUser.login = u"bakim.test"_s;
        BindTestSession(db, CurrentUser.login);   // the log takes its user from the server's session
        CurrentUser.u_type = u"A"_s;
        CurrentUser.ser_stok = CurrentUser.al_sip = CurrentUser.stok = u"Y"_s;
        int runs = 0;
        // Three items share one counter. StokYeniKodGncelle1 is left out on purpose of this list:
        // its click must end in the message to contact the administrator and leave runs at 3.
        for (const char *name : {"btnCoreStok", "SipariParametreMatrisi1", "AraDurumImport1"})
            TBakimForm::setCommand(QString::fromLatin1(name), [&runs] { ++runs; });
        ScriptedUiScope ui;
        TBakimForm f;
        f.show();
        f.findChild<QPushButton *>(u"btnCoreStok"_s)->click();
        f.findChild<QAction *>(u"AraDurumImport1"_s)->trigger();
        f.findChild<QAction *>(u"SipariParametreMatrisi1"_s)->trigger();
        f.findChild<QAction *>(u"StokYeniKodGncelle1"_s)->trigger();
        QCOMPARE(runs, 3);
        QCOMPARE(logRows(u"btnCoreStok"_s), 1);
        QCOMPARE(logRows(u"AraDurumImport1"_s), 1);
        QCOMPARE(logRows(u"SipariParametreMatrisi1"_s), 0);
        QCOMPARE(logRows(u"StokYeniKodGncelle1"_s), 0);
        QCOMPARE(ui->texts(), QStringList{u"Lütfen sistem yöneticisine başvurunuz!"_s});
        // The commands are static and hold a reference to the local runs, so they are replaced
        // before it goes out of scope.
        for (const char *name : {"btnCoreStok", "SipariParametreMatrisi1", "AraDurumImport1"})
            TBakimForm::setCommand(QString::fromLatin1(name), [] {});
    }

    // A missing help file is said so; a present one opens. The new server connection asks
    // first and runs the connection set-up only on Yes.
    void helpAndNewServerConnection()
    {
        qApp->setProperty("helpFile", u"Velmora.hlp"_s);
        ScriptedUiScope ui;
        TBakimForm f;
        QFile::remove(ProgramFolder + u"Velmora.hlp"_s);
        f.findChild<QAction *>(u"erik1"_s)->trigger();
        QVERIFY(ui->openedUrls.isEmpty());
        QCOMPARE(ui->texts(), QStringList{u"Yardım dosyası bulunamadı: "_s + QDir::toNativeSeparators(ProgramFolder + u"Velmora.hlp"_s)});
        {
            // An empty file will do, as only its presence matters here. The block closes it before
            // the item is triggered again.
            QFile help(ProgramFolder + u"Velmora.hlp"_s);
            QVERIFY(help.open(QIODevice::WriteOnly));
        }
        f.findChild<QAction *>(u"erik1"_s)->trigger();
        QCOMPARE(ui->openedUrls, QStringList{QUrl::fromLocalFile(ProgramFolder + u"Velmora.hlp"_s).toString()});
        QFile::remove(ProgramFolder + u"Velmora.hlp"_s);

        int setups = 0;
        Neighbours().startConnectionSetup = [&setups] { ++setups; };
        // Answers are used up in order: the first trigger gets No and leaves setups at 0, the
        // second gets Yes and makes it 1.
        ui->answer(Answer::No).answer(Answer::Yes);
        f.findChild<QAction *>(u"Yenisunucubalantsnayarla1"_s)->trigger();
        QCOMPARE(setups, 0);
        f.findChild<QAction *>(u"Yenisunucubalantsnayarla1"_s)->trigger();
        QCOMPARE(ui->questions, QStringList(2, u"Yeni sunucu bağlantı ayarlaması yapılsın mı?"_s));
        QCOMPARE(setups, 1);
        // The function refers to the local setups, and itemRights() compares the item with whether
        // this hook is set, so it is emptied again.
        Neighbours().startConnectionSetup = {};
        qApp->setProperty("helpFile", QVariant());
    }

    // Opens the menu, closes it, shows it minimized and asks for it again. The same window must
    // come back restored, with no second one beside it; closing must therefore only hide it, since
    // w is used afterwards.
    void singleInstanceRestored()
    {
        ScriptedUiScope ui;
        ShowMaintenanceMenu();
        QWidget *w = nullptr;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("BakimForm"))
                w = t;
        QVERIFY(w);
        // A picture of the menu for a supervisor, when a folder for it is given.
        if (ScreenshotsWanted()) {
            CurrentUser = t_user();
            CurrentUser.u_type = u"S"_s;
            CurrentUser.parametre = u"O"_s;
            CurrentUser.ser_stok = u"H"_s;
            FirmName = u"NORVA OTOMOTIV"_s;
            FirmYearText = u"2026"_s;
            // The user was changed while the menu was open, so it is shown anew for the picture to
            // carry his rights.
            w->hide();
            w->show();
            SaveScreenshot(w, u"bakim.png"_s);
            int i = 0;
            for (QMenu *m : w->findChildren<QMenu *>()) {
                m->adjustSize();
                SaveScreenshot(m, u"bakim_menu%1.png"_s.arg(++i));
            }
        }
        w->close();
        QVERIFY(!w->isVisible());
        w->showMinimized();
        ShowMaintenanceMenu();
        int n = 0;
        // Each match adds 1, so a second instance would give 2.
        for (QWidget *t : QApplication::topLevelWidgets())
            n += t->objectName() == QLatin1String("BakimForm");
        QCOMPARE(n, 1);
        QVERIFY(!w->isMinimized());
        // Closing does not free the window, so it is deleted here and later tests find no instance
        // left.
        delete w;
    }

    void runningToolIsActivated()
    {
        // The setting holds only the beginning of the title: "Destek Aracı" has to find the window
        // "Destek Aracı 15".
        setting("UzakYardimPencere", u"Destek Aracı"_s);
        QWidget toolWindow;
        toolWindow.setWindowTitle(u"Destek Aracı 15"_s);
        toolWindow.show();
        ScriptedUiScope ui;
        TBakimForm f;
        f.requestRemoteSupport();
        // No message means no download question either: finding the window ends the request.
        QVERIFY(ui->messages.isEmpty());
        QVERIFY(ui->startedPrograms.isEmpty());
    }

    // The tool is in the program folder but does not start: the request ends silently.
    void presentToolThatFailsToStartAsksNothing()
    {
        QFile f(tool());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        ScriptedUiScope ui;
        ui->setProgramsStart(false);
        TBakimForm form;
        form.requestRemoteSupport();
        // The failed start is recorded too, so exactly one attempt shows. Because the file exists,
        // no download is offered.
        QCOMPARE(ui->startedPrograms, QList<QStringList>{{tool()}});
        QVERIFY(ui->messages.isEmpty());
    }

    // A configured name with a folder part (or none at all) is never started or written.
    void unusableToolName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("not set") << QString();
        QTest::newRow("parent folder") << u"../destek.bin"_s;
        QTest::newRow("absolute path") << u"/usr/bin/destek.bin"_s;
    }
    void unusableToolName()
    {
        QFETCH(QString, name);
        setting("UzakYardimProgram", name);
        ScriptedUiScope ui;
        TBakimForm f;
        f.requestRemoteSupport();
        // This is the plain notice and not the question that offers a download, so such a name
        // ends the request before the network is involved.
        QCOMPARE(ui->texts(), QStringList{u"Uzaktan Yardım programı bulunamadı."_s});
        QVERIFY(ui->startedPrograms.isEmpty());
    }

    void download_data()
    {
        QTest::addColumn<int>("server");        // LoopbackHttp::Mode, or -1: nothing listens
        QTest::addColumn<QString>("checksum");  // "right", "wrong" or empty
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("error");     // the error shown, empty: none
        QTest::addColumn<bool>("requested");
        const QString notLoaded = u"destek.bin modülü indirilemedi"_s;
        const QString notVerified = u"destek.bin modülü doğrulanamadı"_s;
        QTest::newRow("checksum matches") << int(LoopbackHttp::Serve) << "right" << true << QString() << true;
        QTest::newRow("checksum differs") << int(LoopbackHttp::Serve) << "wrong" << true << notVerified << true;
        // Without a checksum nothing could be verified, so the request must fail before the server
        // is asked, even though the user agreed.
        QTest::newRow("no checksum set") << int(LoopbackHttp::Serve) << "" << true << notVerified << false;
        QTest::newRow("not on the server") << int(LoopbackHttp::NotFound) << "right" << true << notLoaded << true;
        QTest::newRow("server never answers") << int(LoopbackHttp::Silent) << "right" << true << notLoaded << true;
        // The address used here is a closed port, so the loopback server records no path.
        QTest::newRow("nothing listens") << -1 << "right" << true << notLoaded << false;
        QTest::newRow("user declines") << int(LoopbackHttp::Serve) << "right" << false << QString() << false;
    }
    void download()
    {
        QFETCH(int, server);
        QFETCH(QString, checksum);
        QFETCH(bool, agree);
        QFETCH(QString, error);
        QFETCH(bool, requested);
        LoopbackHttp http;
        QVERIFY(http.listening());
        // The -1 for "nothing listens" is no valid Mode, so it is raised to 0, which is Serve;
        // that server is not addressed in this row anyway.
        http.mode = LoopbackHttp::Mode(qMax(server, 0));
        http.body = toolBody;
        // The folder address without a trailing separator: the file name is appended after one.
        setting("UzakYardimAdres", server < 0 ? closedAddress() : http.address(u"araclar"_s));
        const QByteArray sum = QCryptographicHash::hash(toolBody, QCryptographicHash::Sha256).toHex();
        // The right sum is stored in upper case while toHex() gives lower case, so the comparison
        // must ignore case. The wrong one has the full 64 digits of a SHA-256, so it has to fail
        // on its value and not on its length.
        setting("UzakYardimSHA256", checksum == u"right"_s   ? QString::fromLatin1(sum).toUpper()
                                    : checksum == u"wrong"_s ? QString(64, QLatin1Char('0'))
                                                             : QString());
        ScriptedUiScope ui;
        ui->setProgramsStart(false);   // the first start fails: the file is missing
        ui->answer(agree ? Answer::Yes : Answer::No);
        TBakimForm f;
        f.show();
        QElapsedTimer took;
        took.start();
        f.requestRemoteSupport();
        QVERIFY2(took.elapsed() < 10000, "the download outlived its time limit");

        QCOMPARE(ui->questions, QStringList{u"Uzaktan Yardım programı bulunamadı. Yüklensin mi?"_s});
        // The download question is itself among the messages, so 1 means no error and 2 means the
        // question and one error.
        QCOMPARE(ui->messages.size(), error.isEmpty() ? 1 : 2);
        if (!error.isEmpty()) {
            QCOMPARE(ui->messages.last().kind, MsgKind::Error);
            QCOMPARE(ui->lastText(), error);
        }
        QCOMPARE(http.paths, requested ? QStringList{u"/araclar/destek.bin"_s} : QStringList());
        const bool installed = agree && error.isEmpty();
        QCOMPARE(QFile::exists(tool()), installed);
        // Holds for every row: a failed or rejected download must remove its partial file, and a
        // good one must leave just the tool.
        QCOMPARE(leftovers(), QStringList());
        // Started once before the download, and once more only when the tool was installed.
        QList<QStringList> starts{{tool()}};
        if (installed) {
            starts.append({tool()});
            QFile t(tool());
            QVERIFY(t.open(QIODevice::ReadOnly));
            QCOMPARE(t.readAll(), toolBody);
            // A downloaded file is not executable by itself on Unix, so the installation has to
            // set this bit before the second start.
            QVERIFY(t.permissions() & QFileDevice::ExeOwner);
        }
        QCOMPARE(ui->startedPrograms, starts);
        // The button must be usable again however the request ended.
        QVERIFY(f.findChild<QPushButton *>(u"cbDialUp"_s)->isEnabled());
    }
};

VELMORA_TEST_MAIN(TstBakim)
#include "tst_bakim.moc"
