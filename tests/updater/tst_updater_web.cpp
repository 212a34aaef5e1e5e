// The web source of the update program against the loopback update server: version list,
// details, downloads with their checks, storage in the module tables, and TORVELA's start.
#include "tests/support/scripted_ui.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/updater/updater_fixture.h"
#include "core/settings/settings_store.h"
#include "updater/updater_forms.h"
#include "updater/version_list.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScopeGuard>

using namespace updater_test;

// Drives the update program's windows with scripted answers against a loopback update server and
// checks what is left behind: module table rows, program folder, ini versions, log lines and the
// requests the server recorded. initTestCase() builds the server, the administrator's connection
// and the program folder once, and the tests share them. A test therefore begins with prepare(),
// which puts tables, workstation, server and log back to a known state. Archives and server
// behaviour are set after that, then the scripted answers, and only then startWeb() and the click
// on the web list's btnIleri. Environment variables are process-wide, so a test that changes one
// puts it back for the next.
class TstUpdaterWeb : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // The test's own administrator session. It plants rows and reads them back independently of
    // the login the update program is using at that moment.
    PgConnection m_admin;
    // Ends with a slash, so file names are appended directly, as in m_folder + "TEMP/BAKIM.tmp".
    QString m_folder;
    std::unique_ptr<UpdateServer> m_server;
    // Each key is at once a table name, an ini key and the prefix of a line in the version list.
    // The order matters to the checks: WebVersions[1] is read as TORVELA and WebDates[3] as BAKIM,
    // and log lines and list entries are expected in this order too.
    const QStringList m_keys{"OSTREVAN", "TORVELA", "VELMORA", "BAKIM", "LISTE", "ZIDAR", "DIGER"};

    // The end hook is replaced by one that does nothing, so a test goes on after the update
    // program has ended and can ask ended() about it.
    std::unique_ptr<TfAna> newAna(const QStringList &args = {})
    {
        // The arguments are passed on as a command line would give them; the tests that choose the
        // Test edition put "-t" or "-T" in the third place.
        auto ana = std::make_unique<TfAna>(args);
        ana->endHook = [](int) {};
        return ana;
    }
    // Deleting before inserting leaves exactly one row, which stored() relies on. The table name
    // is joined into the statement because SQL cannot bind an identifier; the version is bound. No
    // signature is written, so such a row serves as the old state and not as something to install.
    void storeModule(const QString &key, const QString &version)
    {
        m_admin.exec(QStringLiteral("DELETE FROM ") + key);
        m_admin.exec(QStringLiteral("INSERT INTO ") + key + QStringLiteral(" (VERSION, DATA) VALUES (:V, 'x')"),
                     {{QStringLiteral("V"), version}});
    }
    // Gives version, date and data at indexes 0, 1 and 2. With any other number of rows than one
    // it gives a single text such as "<0 satır>" or "<2 satır>", so a comparison with a version
    // fails and shows the row count at once.
    QVariantList stored(const QString &key)
    {
        const PgResult r = m_admin.exec(QStringLiteral("SELECT VERSION, TARIH, DATA FROM ") + key);
        return r.rowCount() == 1 ? r.rowValues(0) : QVariantList{QStringLiteral("<%1 satır>").arg(r.rowCount())};
    }
    // Tables and workstation at 6.0.1; the web offers the given versions (other lines as given).
    void prepare(const QByteArray &list)
    {
        // The folder is emptied first, because files installed by an earlier test would otherwise
        // turn up in the checks of the folder's content. The ini versions are written after it
        // exists again.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        for (const QString &k : m_keys) {
            storeModule(k, QStringLiteral("6.0.1"));
            // The workstation's installed version is kept apart from the table's. Both start at
            // 6.0.1, so an offered 6.0.2 is newer than either; a download moves the table's
            // version and an installation moves this one.
            SetRegistryValue(QStringLiteral("Velmora"), QStringLiteral("SERVER"), k, StoreIni, QStringLiteral("6.0.1"));
        }
        writeFile(m_server->edition() + QStringLiteral("/Versiyonlar.txt"), list);
        // Drops the failures a previous test asked of the server. A test must therefore call
        // setBehaviour() after prepare(), or its own setting is lost.
        m_server->setBehaviour("{}");
        // Request counts in the tests start from here, so checks for exactly one or two requests
        // see only their own run.
        m_server->clearRequests();
        // This text empties the log instead of being added to it; the tests compare the whole of
        // LogLines() and need it to start empty.
        LogEkle(QStringLiteral("__clear_all"));
    }
    // Packs the content as one member and serves it as <key>.rar, whatever archive kind is asked
    // for. It must follow prepare(), since the signature is made for the version found in the list
    // that prepare() writes. The result is the served bytes, for comparison with the stored ones,
    // or empty when the archive could not be made.
    QByteArray serveArchive(const QString &key, const QByteArray &content, const QString &kind = QStringLiteral("zip"),
                            QString member = {})
    {
        // The member name becomes the installed file's name. It defaults to the key and is given
        // only where the two differ in case, as Ostrevan does for OSTREVAN.
        if (member.isEmpty()) member = key;
        const QString src = m_tmp.path() + QStringLiteral("/src_") + key;
        writeFile(src, content);
        const QString out = m_server->edition() + u'/' + key + QStringLiteral(".rar");
        if (!makeArchive(kind, out, {member + u'=' + src})) return {};
        signListed(key);
        return readAll(out);
    }
    // The publisher's signature of the served archive for the version the list gives, added
    // to the list.
    void signListed(const QString &key)
    {
        const QString list = m_server->edition() + QStringLiteral("/Versiyonlar.txt");
        // The equals sign is part of the search, so "BAKIM=" finds 6.0.2 and does not stop at
        // "BAKIM_TARIH=" or "BAKIM_SHA256=".
        const QString version = DegerBul(ListLines(readAll(list)), key + u'=');
        const QByteArray data = readAll(m_server->edition() + u'/' + key + QStringLiteral(".rar"));
        QFile f(list);
        // A key without a version in the list gets no signature line, as there is no version to
        // sign for. The line starts with a newline of its own so that it cannot run into a list
        // that lacks one at its end.
        if (!version.isEmpty() && f.open(QIODevice::Append))
            f.write((u'\n' + key + QStringLiteral("_IMZA=") + signatureOf(key, version, data) + u'\n').toUtf8());
    }
    // Runs the web step up to the web list window.
    TfWeb *startWeb(TfAna &ana)
    {
        ana.rbWeb->setChecked(true);
        // Runs the whole step before it returns: the list is fetched and compared, and any message
        // is shown and answered. The scripted answers must therefore be queued before startWeb()
        // is called.
        ana.Ileri();
        // Null when the step opened no web list, as with nothing newer or a list that could not be
        // read. Callers check it before they use it.
        return ana.webWindow();
    }
    // The local check after the downloads: the list is looked at and left, the program ends.
    void expectLocalListLeft(ScriptedUi &ui, QStringList *shown)
    {
        // The handler keeps the pointer and fills it when the dialog opens, so the list it points
        // to must still exist then. A null pointer means the caller does not care what was ticked.
        ui.onDialog(QStringLiteral("fModuller"), [shown](QDialog *d) {
            if (shown) *shown = ticked(d->findChild<QListWidget *>(QStringLiteral("CheckListBox1")));
            return int(QDialog::Rejected);
        });
        // Answers the question whether to give up the update, which follows leaving the list.
        // Answers are used in the order they are queued, so a test that also expects the continue
        // question queues that answer before calling this, as failedStoreKeepsRow() does.
        ui.answer(Answer::Yes);
    }

    // Kept from before the tests switch to the administrator's login, so that
    // failedStoreKeepsRow() can sign in with it again.
    UpdaterLogin m_updateLogin;   // the installation's

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Settings and signal files go below the temporary folder, which keeps the run away from
        // the configuration of the user who starts it.
        qputenv("XDG_CONFIG_HOME", (m_tmp.path() + QStringLiteral("/config")).toUtf8());
        qputenv("VELMORA_SIGNAL_DIR", (m_tmp.path() + QStringLiteral("/signal")).toUtf8());
        qputenv("VELMORA_DB_NAME", TestDatabase::instance().name().toUtf8());
        // The shared server speaks plain http, which is refused unless this is set;
        // insecureRefused() and the https tests take it away for their duration.
        qputenv("VELMORA_UPDATE_ALLOW_HTTP", "1");
        qputenv("VELMORA_UPDATE_CLOSE_WAIT_MS", "200");
        // A proxy in the developer's environment would otherwise carry the requests away from the
        // loopback server. Both spellings are cleared, since either may be set.
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        QDir().mkpath(m_tmp.path() + QStringLiteral("/web/details"));
        m_server = std::make_unique<UpdateServer>(m_tmp.path() + QStringLiteral("/web"));
        QVERIFY(m_server->port() > 0);
        // The address can be set only now, because the port is known once the server is running.
        qputenv("VELMORA_UPDATE_HOST", m_server->url().toUtf8());
        m_admin.open(TestDatabase::instance().adminSettings(QStringLiteral("norvam")));
        // Downloads are stored by an administrator's own session: the program signs in as one.
        m_updateLogin = UpdaterLogin::installation();
        // Comes after the installation's login has been read into m_updateLogin; from here on the
        // program signs in as administrator unless a test changes it.
        UpdaterLogin::administrator().use();
        m_folder = m_tmp.path() + QStringLiteral("/program/");
        ProgramFolder = m_folder;
    }

    // The list: a decoy line containing a key is not that key's line; "-t" asks for Test/;
    // the list is asked for without cache.
    void versionList()
    {
        // TORVELA and BAKIM are newer than 6.0.1. LISTE is equal, "abc" for DIGER is not taken as
        // a newer version, and the keys without a line have nothing to offer, so two modules are
        // expected. BAKIM_TARIH stands before BAKIM on purpose: a search by bare prefix would take
        // the date for the version.
        prepare("XTORVELA=9.0\nTORVELA=6.0.1.7\nBAKIM_TARIH=01.12.2026\nBAKIM=6.0.2\nLISTE=6.0.1\nDIGER=abc\n");
        ScriptedUiScope ui;
        auto ana = newAna({QStringLiteral("0"), QString(), QStringLiteral("-t")});
        TfWeb *web = startWeb(*ana);
        QVERIFY(web);
        // TORVELA 6.0.1.7 is newer than the installed 6.0.1: every part of a version counts.
        QCOMPARE(ticked(web->CheckListBox1), (QStringList{QStringLiteral("Veritabanı Güncelleme Modülü"), QStringLiteral("Bakım Destek Modülü")}));
        QCOMPARE(ana->WebVersions[1], QStringLiteral("6.0.1.7"));
        // A date written day.month.year, 01.12.2026, is the first of December at midnight and not
        // the twelfth of January. retryThenStore() covers the year-first form.
        QCOMPARE(ana->WebDates[3], QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        QVERIFY(!ana->isVisible());
        const QList<QVariantMap> gets = m_server->requestsFor(QStringLiteral("GET"), QStringLiteral("Versiyonlar.txt"));
        QCOMPARE(gets.size(), 1);
        // The lower-case switch is enough to move the request into the Test folder;
        // editionAndVersionsOfStoredModules() uses the capital one.
        QCOMPARE(gets[0].value(QStringLiteral("path")).toString(), QStringLiteral("/Velmora/Norva/Merkez/Test/Versiyonlar.txt"));
        QCOMPARE(gets[0].value(QStringLiteral("headers")).toMap().value(QStringLiteral("cache-control")).toString(),
                 QStringLiteral("no-cache"));
        web->show();
        SaveScreenshot(web, QStringLiteral("updater_web.png"));
        // Counts dialogs and questions the script had no answer for, so a message nobody planned
        // fails the test.
        QCOMPARE(ui->unexpected(), 0);
    }

    // Escape and the close box leave the web list as it is: the program never stays running
    // without a window (and with its one-run lock held).
    void webListStaysOnEscape()
    {
        prepare("BAKIM=6.0.2\n");
        ScriptedUiScope ui;
        auto ana = newAna();
        TfWeb *web = startWeb(*ana);
        QVERIFY(web);
        // Shown first, since a window that was never visible would fail the visibility check below
        // whatever Escape and close() did.
        web->show();
        QTest::keyClick(web, Qt::Key_Escape);
        web->close();
        QVERIFY(web->isVisible());
        QVERIFY(!ana->ended());
        QCOMPARE(ui->unexpected(), 0);
    }

    // The module list left with Escape or its close box asks, as "Vazgeç" does, whether to
    // give up the update: No keeps the list, Yes ends the program.
    void moduleListAsksOnEscape()
    {
        prepare("BAKIM=6.0.2\n");
        ScriptedUiScope ui;
        auto ana = newAna();
        // The module list is built directly on the main window, without a web step, so the only
        // questions are those asked on leaving it.
        TfModuller list(ana.get());
        list.show();
        // Each answer is queued just before the action that uses it: No for Escape, which must
        // leave the list open, then Yes for the close box, which must end the program.
        ui->answer(Answer::No);
        QTest::keyClick(&list, Qt::Key_Escape);
        QVERIFY(list.isVisible());
        QVERIFY(!ana->ended());
        ui->answer(Answer::Yes);
        list.close();
        QVERIFY(!list.isVisible());
        QVERIFY(ana->ended());
        const QString q = QStringLiteral("Güncelleme İşleminden Vazgeçmek İstediğinizden Emin misiniz?");
        // The same question twice proves that both ways out asked, and that neither asked a second
        // time.
        QCOMPARE(ui->questions, (QStringList{q, q}));
    }

    void nothingNewer()
    {
        prepare("BAKIM=6.0.0.9\nTORVELA=6.0.0\n");
        ScriptedUiScope ui;
        auto ana = newAna();
        QVERIFY(!startWeb(*ana));
        QCOMPARE(ui->texts(), QStringList{QStringLiteral("Herhangi bir güncelleme yok.")});
        QVERIFY(ana->ended());
    }

    // The details of the newer modules: one node per module, one child per note; saved as .txt.
    void details()
    {
        prepare("BAKIM=6.0.3\nLISTE=6.0.2\n");
        // The blank line ends the notes: the text after it must not appear in the tree. The part
        // before the bar is the version and the part after it the note.
        writeFile(m_server->edition() + QStringLiteral("/details/BAKIM.txt"), "6.0.2|Yeni rapor\n6.0.3|Hata düzeltmesi\n\nsonrası yok\n");
        // A line without a bar still gives a child, "(v6.0.2) " with an empty note, instead of
        // being dropped.
        writeFile(m_server->edition() + QStringLiteral("/details/LISTE.txt"), "6.0.2\n");
        ScriptedUiScope ui;
        auto ana = newAna();
        TfWeb *web = startWeb(*ana);
        QVERIFY(web);
        QString text;
        const QString saved = m_tmp.path() + QStringLiteral("/notlar");
        // The name is queued without an extension; the program has to add .txt, which the read of
        // the saved file below confirms.
        ui->fileName(saved);
        // The dialog runs inside the click on btnDetaylar, so the text must be taken and the save
        // button pressed from this handler; once the click returns, both the text and the saved
        // file are there to compare.
        ui->onDialog(QStringLiteral("fAciklama"), [&](QDialog *d) {
            auto *dlg = static_cast<TfAciklama *>(d);
            text = dlg->treeText();
            SaveScreenshot(d, QStringLiteral("updater_aciklama.png"));
            dlg->btnSakla->click();
            return int(QDialog::Accepted);
        });
        web->btnDetaylar->click();
        QCOMPARE(text, QStringLiteral("BAKIM\r\n\t(v6.0.2) Yeni rapor\r\n\t(v6.0.3) Hata düzeltmesi\r\nLISTE\r\n\t(v6.0.2) \r\n"));
        QCOMPARE(QString::fromUtf8(readAll(saved + QStringLiteral(".txt"))), text);
        const QList<QVariantMap> q = m_server->requestsFor(QStringLiteral("GET"), QStringLiteral("versiondetay_check.asp"));
        QCOMPARE(q.size(), 2);
        // The query carries the version the installation has, 6.0.1, and not the offered 6.0.3, so
        // the server can answer with the notes in between. BAKIM comes first, in key order.
        QCOMPARE(q[0].value(QStringLiteral("query")).toString(), QStringLiteral("modul=BAKIM&version=6.0.1"));
    }

    // A first download failing and the second storing: its failure logged, no question; the stored
    // bytes are the served ones; a HEAD stuck at 2000 bytes is asked ten times.
    void retryThenStore()
    {
        prepare("BAKIM=6.0.2\nBAKIM_TARIH=2026-12-10\n");
        const QByteArray archive = serveArchive(QStringLiteral("BAKIM"), QByteArray("bakim 6.0.2 ").repeated(50));
        QVERIFY(!archive.isEmpty());
        // The first GET of the archive is answered with an error and the second normally, while
        // HEAD keeps reporting 2000 bytes whatever the real size is. The wrong size must not stop
        // the store.
        m_server->setBehaviour(R"({"BAKIM.rar": {"fail_get": 1, "head": 2000}})");
        ScriptedUiScope ui;
        QStringList local;
        expectLocalListLeft(ui.ui(), &local);
        auto ana = newAna();
        TfWeb *web = startWeb(*ana);
        QVERIFY(web);
        web->btnIleri->click();
        // Both lines belong to the first attempt. They stay in the log although the second attempt
        // succeeded, and the success adds none of its own.
        QCOMPARE(LogLines(), (QStringList{QStringLiteral("BAKIM.tmp modülü indirilemedi: HTTP 500"),
                                          QStringLiteral("BAKIM modülü doğrulanamadı. Lütfen güncellemeyi tekrar çalıştırınız")}));
        QVERIFY(ui->questions.filter(QStringLiteral("İndirilemeyen")).isEmpty());
        const QVariantList row = stored(QStringLiteral("BAKIM"));
        QCOMPARE(row.value(0).toString(), QStringLiteral("6.0.2"));
        // The date stored is the one the list gives, at midnight, and not the time of the
        // download.
        QCOMPARE(row.value(1).toDateTime(), QDateTime(QDate(2026, 12, 10), QTime(0, 0)));
        // The table holds the archive byte for byte as served, still packed; unpacking belongs to
        // the installation.
        QCOMPARE(row.value(2).toByteArray(), archive);
        QCOMPARE(m_server->requestsFor(QStringLiteral("HEAD"), QStringLiteral("BAKIM.rar")).size(), 10);
        // One failed and one successful download: after the store nothing is fetched again.
        QCOMPARE(m_server->requestsFor(QStringLiteral("GET"), QStringLiteral("BAKIM.rar")).size(), 2);
        QVERIFY(ana->WebUpdate);
        QCOMPARE(local, QStringList{QStringLiteral("Bakım Destek Modülü")});   // handed over to the local check
    }

    // Both attempts failing: the question; Yes clears the log and lists only what is still older.
    void failedModuleListedAgain()
    {
        prepare("TORVELA=6.0.2\nBAKIM=6.0.2\n");
        serveArchive(QStringLiteral("TORVELA"), "torvela yeni");
        serveArchive(QStringLiteral("BAKIM"), "bakim yeni");
        // The archive fails for GET and HEAD alike and for as long as the behaviour stands, so the
        // second attempt cannot succeed either.
        m_server->setBehaviour(R"({"BAKIM.rar": {"status": 500, "head": 500}})");
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        auto ana = newAna();
        TfWeb *web = startWeb(*ana);
        QVERIFY(web);
        web->btnIleri->click();
        QVERIFY(ui->shown(QStringLiteral("İndirilemeyen modüller mevcut indirilmeye devam edilsinmi?")));
        // The failures of the first round were logged before the question; Yes empties the log, so
        // the next round reports only its own.
        QVERIFY(LogLines().isEmpty());
        // Going on opens a new web list. The old pointer is only compared after the click and no
        // longer used.
        QVERIFY(ana->webWindow() && ana->webWindow() != web);
        // TORVELA was stored at 6.0.2 in the first round and is not offered again, although
        // nothing has been installed on the workstation yet.
        QCOMPARE(ticked(ana->webWindow()->CheckListBox1), QStringList{QStringLiteral("Bakım Destek Modülü")});
        QCOMPARE(stored(QStringLiteral("TORVELA")).value(0).toString(), QStringLiteral("6.0.2"));
        QCOMPARE(stored(QStringLiteral("BAKIM")).value(0).toString(), QStringLiteral("6.0.1"));
    }

    // Downloads that must not be stored: the module table keeps its row, no file stays behind.
    // A failed download logs the file that was not fetched with the reason, then the module's
    // line; an archive that fails its test logs the test's line. The busy cursor is gone
    // before the continue question and the module list.
    void refusedDownload_data()
    {
        // Each row changes one thing: added lines of the version list, the server's behaviour, or
        // the kind of archive. The archive is otherwise served and signed as usual, so the refusal
        // comes from the change under test.
        QTest::addColumn<QByteArray>("extraList");
        QTest::addColumn<QByteArray>("behaviour");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");   // empty: the download succeeds, the test fails
        // Sixty-four zeros have the right form for a SHA-256 value but do not match the archive,
        // so the comparison refuses it. The next row has only four digits and is refused for its
        // form.
        QTest::newRow("wrong checksum") << QByteArray("BAKIM_SHA256=" + QByteArray(64, '0') + "\n") << QByteArray("{}")
                                        << "zip" << "sağlama değeri (SHA-256) tutmuyor";
        QTest::newRow("malformed checksum") << QByteArray("BAKIM_SHA256=12ab\n") << QByteArray("{}") << "zip"
                                            << "sürüm listesindeki sağlama değeri geçersiz";
        // The reason stays empty because its wording is not fixed here. The test recognises this
        // row by its name, since an empty reason otherwise means that the download succeeded.
        QTest::newRow("body shorter than announced") << QByteArray() << QByteArray(R"({"BAKIM.rar": {"short": 100}})")
                                                     << "zip" << "";
        QTest::newRow("archive not found") << QByteArray() << QByteArray(R"({"BAKIM.rar": {"status": 404, "head": 404}})")
                                           << "zip" << "sunucuda bulunamadı (HTTP 404)";
        // The server holds back for 3 s, six times the 0.5 s the test allows without data, so the
        // no-data wait ends the attempt well before the 2 s deadline.
        QTest::newRow("time-out") << QByteArray() << QByteArray(R"({"BAKIM.rar": {"stall": 3}})") << "zip"
                                  << "zaman aşımı (0.5 sn veri gelmedi)";
        // A byte every 0.3 s keeps the no-data wait (0.5 s) from running out: the deadline ends it.
        QTest::newRow("a byte now and then") << QByteArray() << QByteArray(R"({"BAKIM.rar": {"trickle": 0.3}})") << "zip"
                                             << "zaman aşımı (2 sn içinde tamamlanmadı)";
        // The signature is made over the damaged bytes and no checksum is listed, so the download
        // itself passes and the archive test has to refuse it. The same holds for the next row.
        QTest::newRow("damaged archive") << QByteArray() << QByteArray("{}") << "corrupt-zip" << "";
        QTest::newRow("unsafe archive") << QByteArray() << QByteArray("{}") << "dotdot" << "";
    }
    void refusedDownload()
    {
        QFETCH(QByteArray, extraList);
        QFETCH(QByteArray, behaviour);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const bool shortBody = QByteArray(QTest::currentDataTag()) == "body shorter than announced";
        // True where the archive arrives and fails its test, false where the download itself
        // fails. The two cases log different lines and a different number of them.
        const bool tested = reason.isEmpty() && !shortBody;
        qputenv("VELMORA_UPDATE_TIMEOUT_MS", "500");
        qputenv("VELMORA_UPDATE_DOWNLOAD_DEADLINE_S", "2");
        // A failing check returns from the test at once; the guard still puts the default waits
        // back, so a later test does not run with half a second.
        const auto restore = qScopeGuard([] {
            qunsetenv("VELMORA_UPDATE_TIMEOUT_MS");
            qunsetenv("VELMORA_UPDATE_DOWNLOAD_DEADLINE_S");
        });
        prepare("BAKIM=6.0.2\n" + extraList);
        QVERIFY(!serveArchive(QStringLiteral("BAKIM"), QByteArray("bakim ").repeated(100), kind).isEmpty());
        m_server->setBehaviour(behaviour);
        ScriptedUiScope ui;
        ui->answer(Answer::No);   // do not try again
        // Starts as true so that the check below also fails when the module list never opens and
        // the handler never runs.
        bool busyOverList = true;
        ui->onDialog(QStringLiteral("fModuller"), [&busyOverList](QDialog *) {
            busyOverList = QGuiApplication::overrideCursor() != nullptr;
            return int(QDialog::Rejected);
        });
        ui->answer(Answer::Yes);
        auto ana = newAna();
        TfWeb *web = startWeb(*ana);
        QVERIFY(web);
        web->btnIleri->click();
        const QStringList log = LogLines();
        // There are two attempts in any case. A failed download logs two lines each time, the file
        // with its reason and then the module, which makes four; a failed archive test logs one
        // each time, which makes two.
        QCOMPARE(log.size(), tested ? 2 : 4);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (tested) {
                QCOMPARE(log[attempt], QStringLiteral("BAKIM modülü doğrulanamadı(rar). Lütfen güncellemeyi tekrar çalıştırınız"));
                continue;
            }
            // The lines come in pairs: the file's line at 0 and 2, the module's line at 1 and 3.
            const QString failed = log[2 * attempt];
            QVERIFY2(failed.startsWith(QStringLiteral("BAKIM.tmp modülü indirilemedi: ")), qPrintable(failed));
            // The fixed beginning is 31 characters long, so a line longer than that carries a
            // reason. That is all that is asked where the wording is not fixed.
            if (!reason.isEmpty()) QCOMPARE(failed, QStringLiteral("BAKIM.tmp modülü indirilemedi: ") + reason);
            else QVERIFY2(failed.size() > 31, qPrintable(failed));   // some reason is given
            QCOMPARE(log[2 * attempt + 1], QStringLiteral("BAKIM modülü doğrulanamadı. Lütfen güncellemeyi tekrar çalıştırınız"));
        }
        // The message keeps whether the busy cursor was on at the moment it was shown; asking for
        // the cursor after the run could not tell.
        const auto question = std::find_if(ui->messages.begin(), ui->messages.end(), [](const ShownMessage &m) {
            return m.text == QStringLiteral("İndirilemeyen modüller mevcut indirilmeye devam edilsinmi?");
        });
        QVERIFY(question != ui->messages.end());
        QVERIFY(!question->busy);
        QVERIFY(!busyOverList);
        QCOMPARE(stored(QStringLiteral("BAKIM")).value(0).toString(), QStringLiteral("6.0.1"));
        QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("TEMP/BAKIM.tmp")));
        // Stays false because nothing was stored in this run; retryThenStore() finds it true after
        // a store.
        QVERIFY(!ana->WebUpdate);
    }

    // A version list that never ends, or that comes a byte now and then, is given up: the
    // warning of a missing list with the reason in the log, no download, nothing stored.
    void versionListBounded_data()
    {
        QTest::addColumn<QByteArray>("behaviour");
        QTest::addColumn<QString>("reason");
        // The server would send 64 MB against a limit of 1024 KB, so reading has to stop at the
        // limit rather than at the end of the answer.
        QTest::newRow("endless answer") << QByteArray(R"({"Versiyonlar.txt": {"endless": 67108864}})")
                                        << "Yanıt izin verilen boyutu (1024 KB) aşıyor: ";
        // A byte every 0.3 s never leaves the 1 s wait without data, so only a limit on the whole
        // transfer can end it. About three bytes arrive in that second, far fewer than the list
        // has.
        QTest::newRow("a byte every 0.3 s") << QByteArray(R"({"Versiyonlar.txt": {"trickle": 0.3}})")
                                            << "zaman aşımı (1 sn içinde tamamlanmadı)";
    }
    void versionListBounded()
    {
        QFETCH(QByteArray, behaviour);
        QFETCH(QString, reason);
        qputenv("VELMORA_UPDATE_TIMEOUT_MS", "1000");
        const auto restore = qScopeGuard([] { qunsetenv("VELMORA_UPDATE_TIMEOUT_MS"); });
        prepare("BAKIM=6.0.2\nBAKIM_TARIH=16.12.2026\n");
        // The archive is there and signed, so the missing request for it below shows that the
        // program gave up on the list and not that there was nothing to fetch.
        QVERIFY(!serveArchive(QStringLiteral("BAKIM"), "bakim yeni").isEmpty());
        m_server->setBehaviour(behaviour);
        ScriptedUiScope ui;
        QElapsedTimer clock;
        clock.start();
        auto ana = newAna();
        QVERIFY(!startWeb(*ana));
        // A generous bound for a slow machine. It catches a run that waits for the end of the
        // answer, not small differences in time.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(ui->shown(QStringLiteral("Web Sayfası Bulunamıyor.\nİnternete Bağlı Olduğunuzdan Emin Olunuz..")));
        const QStringList log = LogLines();
        // The log must hold exactly this one line: the failed list is reported once, and no module
        // line follows it.
        QVERIFY2(log.size() == 1 && log[0].startsWith(QStringLiteral("Versiyonlar.txt okunamadı: ")) && log[0].contains(reason),
                 qPrintable(log.join(u'|')));
        QVERIFY(m_server->requestsFor(QStringLiteral("GET"), QStringLiteral("BAKIM.rar")).isEmpty());
        QCOMPARE(stored(QStringLiteral("BAKIM")).value(0).toString(), QStringLiteral("6.0.1"));
    }

    // A version too long for its column, or the update program signed in with the login every
    // workstation holds (which writes nothing): the insert fails, the stored module stays.
    void failedStoreKeepsRow_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<bool>("sharedLogin");
        // The version has 14 characters. It is newer than 6.0.1, so it is offered and downloaded,
        // and only the insert into the table rejects it.
        QTest::newRow("version too long") << QByteArray("BAKIM=6.0.2.12345678\n") << false;
        QTest::newRow("update login") << QByteArray("BAKIM=6.0.2\n") << true;
    }
    void failedStoreKeepsRow()
    {
        QFETCH(QByteArray, list);
        QFETCH(bool, sharedLogin);
        prepare(list.constData());
        serveArchive(QStringLiteral("BAKIM"), "bakim");
        // Switched after prepare() and only for the update program; the test's own connection
        // stays the administrator's and can still read the row afterwards.
        if (sharedLogin) m_updateLogin.use();
        auto back = qScopeGuard([] { UpdaterLogin::administrator().use(); });
        ScriptedUiScope ui;
        // For the continue question after the failed store. It is queued ahead of the Yes that
        // expectLocalListLeft() adds for leaving the module list.
        ui->answer(Answer::No);
        expectLocalListLeft(ui.ui(), nullptr);
        auto ana = newAna();
        TfWeb *web = startWeb(*ana);
        QVERIFY(web);
        web->btnIleri->click();
        QCOMPARE(LogLines().first(), QStringLiteral("BAKIM modülü local sqle yazılamadı"));
        // The old row must survive the failed insert. Removing it first without a rollback would
        // leave the table empty, and stored() would then give "<0 satır>" here.
        QCOMPARE(stored(QStringLiteral("BAKIM")).value(0).toString(), QStringLiteral("6.0.1"));
    }

    // The proxy of the installation settings, else of the environment, carries every request.
    void proxy_data()
    {
        QTest::addColumn<bool>("installation");
        QTest::newRow("environment") << false;
        QTest::newRow("installation setting") << true;
    }
    void proxy()
    {
        QFETCH(bool, installation);
        prepare("BAKIM=6.0.2\n");
        serveArchive(QStringLiteral("BAKIM"), "bakim yeni");
        // The loopback server also plays the proxy, so its record shows every request that came
        // through it.
        const QString address = QStringLiteral("127.0.0.1:%1").arg(m_server->port());
        const QString iniPath = m_tmp.path() + QStringLiteral("/install.ini");
        if (installation) {
            writeFile(iniPath, "[Updater]\nProxy=" + address.toUtf8() + "\n");
            qputenv("VELMORA_INSTALL_INI", iniPath.toUtf8());
            qputenv("http_proxy", "http://127.0.0.1:1");   // the installation's wins
        } else {
            qputenv("http_proxy", ("http://" + address).toUtf8());
        }
        // Names below .invalid are reserved and never resolve, so a request that went around the
        // proxy would fail instead of passing unnoticed.
        qputenv("VELMORA_UPDATE_HOST", "http://guncelleme.invalid");   // reachable only through the proxy
        ScriptedUiScope ui;
        expectLocalListLeft(ui.ui(), nullptr);
        auto ana = newAna();
        TfWeb *web = startWeb(*ana);
        // No check is made here: a failing one would return before the variables below are put
        // back, and the following tests would run with this proxy and host.
        if (web) web->btnIleri->click();
        qputenv("VELMORA_UPDATE_HOST", m_server->url().toUtf8());
        qunsetenv("http_proxy");
        qunsetenv("VELMORA_INSTALL_INI");
        QVERIFY(web);
        QCOMPARE(stored(QStringLiteral("BAKIM")).value(0).toString(), QStringLiteral("6.0.2"));
        const QList<QVariantMap> all = m_server->requests();
        // At least the version list and the requests for the archive; with fewer, the loop below
        // could pass while having looked at next to nothing.
        QVERIFY(all.size() >= 3);
        for (const QVariantMap &r : all) {
            // A client talking to a proxy sends the full address as the request target, whereas
            // one talking to the server itself sends only the path. The Host header still names
            // the real target.
            QVERIFY(r.value(QStringLiteral("absolute")).toBool());
            QCOMPARE(r.value(QStringLiteral("headers")).toMap().value(QStringLiteral("host")).toString(),
                     QStringLiteral("guncelleme.invalid"));
        }
    }

    // The installation's own CA file ([Updater] CaFile): a server whose certificate that CA
    // signed is trusted for the list and the archives; with another CA file the download is
    // refused with the certificate as its reason.
    void trustedCaFile()
    {
        const QString dir = m_tmp.path() + QStringLiteral("/ca/");
        // Two CAs; the server's certificate for 127.0.0.1 is signed by the first.
        QVERIFY(makeTestCertificates(dir));
        // Serves the same folder as the plain server, so what prepare() and serveArchive() write
        // through m_server is what this one hands out.
        UpdateServer tlsServer(m_server->edition(), {dir + QStringLiteral("server.pem"), dir + QStringLiteral("server.key")});
        QVERIFY(tlsServer.port() > 0);

        prepare("BAKIM=6.0.2\n");
        const QByteArray archive = serveArchive(QStringLiteral("BAKIM"), "bakim tls");
        const QString iniPath = m_tmp.path() + QStringLiteral("/install-ca.ini");
        writeFile(iniPath, "[Updater]\nCaFile=" + (dir + QStringLiteral("ca.pem")).toUtf8() + "\n");
        qputenv("VELMORA_INSTALL_INI", iniPath.toUtf8());
        // With plain http no longer allowed, a successful update can only have come over the
        // checked connection.
        qunsetenv("VELMORA_UPDATE_ALLOW_HTTP");
        qputenv("VELMORA_UPDATE_HOST", tlsServer.url(QStringLiteral("https")).toUtf8());
        // Runs on every way out of the test, including a failed check, and brings back the plain
        // server for the tests that follow.
        const auto restore = qScopeGuard([this] {
            qunsetenv("VELMORA_INSTALL_INI");
            qputenv("VELMORA_UPDATE_ALLOW_HTTP", "1");
            qputenv("VELMORA_UPDATE_HOST", m_server->url().toUtf8());
        });
        {
            ScriptedUiScope ui;
            expectLocalListLeft(ui.ui(), nullptr);
            auto ana = newAna();
            TfWeb *web = startWeb(*ana);
            QVERIFY2(web, qPrintable(ui->texts().join('|')));
            web->btnIleri->click();
            // An empty log means that the first attempt passed; a certificate refused once and
            // accepted on a retry would have left lines.
            QVERIFY2(LogLines().isEmpty(), qPrintable(LogLines().join('|')));
            QCOMPARE(stored(QStringLiteral("BAKIM")).value(2).toByteArray(), archive);
        }
        // The variable still points to the same ini, so rewriting its content is enough to change
        // the CA file. The server and its certificate stay as they were.
        writeFile(iniPath, "[Updater]\nCaFile=" + (dir + QStringLiteral("other.pem")).toUtf8() + "\n");
        UpdateHttp http;
        QString error;
        // Called directly, without the windows, because the exact reason is wanted. The target
        // file must not exist after the refusal.
        QVERIFY(!http.download(QUrl(tlsServer.url(QStringLiteral("https")) + QStringLiteral("/BAKIM.rar")),
                               m_tmp.path() + QStringLiteral("/ca-refused.tmp"), 1 << 20, {}, {}, &error));
        QVERIFY2(error.startsWith(QStringLiteral("sertifika doğrulanamadı: ")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(m_tmp.path() + QStringLiteral("/ca-refused.tmp")));
        // The same http object is used again and is expected to notice the new setting, so the CA
        // file has to be looked up for each download and not just once. A file that cannot be read
        // ends in an error and does not fall back to other certificates.
        writeFile(iniPath, "[Updater]\nCaFile=" + (dir + QStringLiteral("missing.pem")).toUtf8() + "\n");
        QVERIFY(!http.download(QUrl(tlsServer.url(QStringLiteral("https")) + QStringLiteral("/BAKIM.rar")),
                               m_tmp.path() + QStringLiteral("/ca-refused.tmp"), 1 << 20, {}, {}, &error));
        QCOMPARE(error, QStringLiteral("CA dosyası okunamadı: ") + dir + QStringLiteral("missing.pem"));
    }

    // Only what the publisher signed is installed. Over https, the signing command publishes
    // BAKIM; LISTE comes without a signature, ZIDAR signed with another key, DIGER as BAKIM's
    // archive with BAKIM's signature: each is refused at the download, named in the log, and
    // its table keeps its row. BAKIM is stored with its signature and installed. Then rows
    // written straight into the module tables: unsigned, signed with another key, or signed
    // for an older version than the row claims, are refused before installation and named as
    // not updated; the signed one beside them is installed.
    void onlySignedModulesInstalled()
    {
        const QString dir = m_tmp.path() + QStringLiteral("/signed/");
        QVERIFY(makeTestCertificates(dir));
        // A valid key pair that is not the publisher's: signatures made with it are well formed
        // and can only fail against the publisher's key.
        const QString otherKey = dir + QStringLiteral("other-sign.key");
        QString error;
        QVERIFY2(MakeModuleKeyPair(otherKey, dir + QStringLiteral("other-sign.pub"), &error), qPrintable(error));
        UpdateServer tlsServer(m_server->edition(), {dir + QStringLiteral("server.pem"), dir + QStringLiteral("server.key")});
        QVERIFY(tlsServer.port() > 0);
        qunsetenv("VELMORA_UPDATE_ALLOW_HTTP");
        // Here the CA file comes from the environment instead of the installation's ini, which
        // trustedCaFile() covers.
        qputenv("VELMORA_UPDATE_CA_FILE", (dir + QStringLiteral("ca.pem")).toUtf8());
        qputenv("VELMORA_UPDATE_HOST", tlsServer.url(QStringLiteral("https")).toUtf8());
        const auto restore = qScopeGuard([this] {
            qunsetenv("VELMORA_UPDATE_CA_FILE");
            qputenv("VELMORA_UPDATE_ALLOW_HTTP", "1");
            qputenv("VELMORA_UPDATE_HOST", m_server->url().toUtf8());
        });
        EditionProfile profile;
        ProfilAyarla(profile, QStringLiteral("NORVAM"), {});
        // The module list shows descriptions, not keys, so expected entries are translated through
        // the same profile the program uses.
        const auto describe = [&profile](const QString &key) { return profile.Modules[profile.indexOf(key)].description; };
        // Only packs and returns the bytes. serveArchive() cannot be used here, because it would
        // sign each archive with the publisher's key and add the line to the list.
        const auto zip = [this](const QString &member, const QByteArray &content) {
            const QString out = m_tmp.path() + QStringLiteral("/signed_") + member + QStringLiteral(".zip");
            writeFile(m_tmp.path() + QStringLiteral("/src_") + member, content);
            return makeArchive(QStringLiteral("zip"), out, {member + QStringLiteral("=") + m_tmp.path() + QStringLiteral("/src_") + member})
                       ? readAll(out) : QByteArray();
        };

        // The list starts empty and is written further down, since its lines contain signatures
        // that exist only once the archives do.
        prepare("");
        const QByteArray bakim = zip(QStringLiteral("BAKIM"), "bakim imzali");
        const QByteArray zidar = zip(QStringLiteral("Zidar"), "zidar baska anahtar");
        writeFile(m_server->edition() + QStringLiteral("/BAKIM.rar"), bakim);
        // The bytes and the signature are both genuine, but they were made for BAKIM. The row
        // shows that a signature is bound to its module and cannot be moved to another.
        writeFile(m_server->edition() + QStringLiteral("/DIGER.rar"), bakim);
        writeFile(m_server->edition() + QStringLiteral("/LISTE.rar"), zip(QStringLiteral("LISTE"), "liste imzasiz"));
        writeFile(m_server->edition() + QStringLiteral("/ZIDAR.rar"), zidar);
        QProcess sign;
        sign.start(QStringLiteral(UPDATER_SIGN_COMMAND), {QStringLiteral("sign"), signingKey(), QStringLiteral("BAKIM"),
                                                          QStringLiteral("6.0.2"), m_server->edition() + QStringLiteral("/BAKIM.rar"),
                                                          QStringLiteral("16.12.2026")});
        QVERIFY(sign.waitForFinished(30000));
        QCOMPARE(sign.exitCode(), 0);
        const QByteArray published = sign.readAllStandardOutput();
        // The signature is taken from the command's own output, so the comparison below proves the
        // layout and the checksum. That the signature holds is proved later, when the program
        // accepts it and installs BAKIM.
        const QString bakimSignature = DegerBul(ListLines(published), QStringLiteral("BAKIM_IMZA="));
        QCOMPARE(QString::fromUtf8(published),
                 QStringLiteral("BAKIM=6.0.2\nBAKIM_TARIH=16.12.2026\nBAKIM_SHA256=%1\nBAKIM_IMZA=%2\n")
                     .arg(QString::fromLatin1(QCryptographicHash::hash(bakim, QCryptographicHash::Sha256).toHex()), bakimSignature));
        writeFile(m_server->edition() + QStringLiteral("/Versiyonlar.txt"),
                  published + "LISTE=6.0.2\nZIDAR=6.0.2\nZIDAR_IMZA=" +
                      signatureOf(QStringLiteral("ZIDAR"), QStringLiteral("6.0.2"), zidar, otherKey).toLatin1() +
                      "\nDIGER=6.0.2\nDIGER_IMZA=" + bakimSignature.toLatin1() + "\n");
        {
            ScriptedUiScope ui;
            ui->answer(Answer::No);   // do not fetch the refused ones again
            QStringList listed;
            scriptInstall(ui.ui(), &listed);
            auto ana = newAna();
            TfWeb *web = startWeb(*ana);
            QVERIFY2(web, qPrintable(ui->texts().join(u'|')));
            web->btnIleri->click();
            const QString unsigned_ = QStringLiteral("LISTE modülü reddedildi: yayıncının imzası yok");
            const QString zidarRefused = QStringLiteral("ZIDAR modülü reddedildi: imza yayıncının anahtarıyla doğrulanamadı");
            const QString digerRefused = QStringLiteral("DIGER modülü reddedildi: imza yayıncının anahtarıyla doğrulanamadı");
            // Each refused module appears twice because a refusal counts as a failed download and
            // is tried once more. BAKIM, fetched in the same run, leaves no line.
            QCOMPARE(LogLines(), (QStringList{unsigned_, unsigned_, zidarRefused, zidarRefused, digerRefused, digerRefused}));
            QVERIFY(ui->shown(QStringLiteral("İndirilemeyen modüller mevcut indirilmeye devam edilsinmi?")));
            QCOMPARE(listed, QStringList{describe(QStringLiteral("BAKIM"))});
            QVERIFY(ui->shown(QStringLiteral("Güncelleme İşlemi Tamamlandı!")));
        }
        const PgResult row = m_admin.exec(QStringLiteral("SELECT VERSION, DATA, IMZA FROM BAKIM"));
        // The signature is stored beside the data, so a workstation that later installs from the
        // table can check it again without the web list.
        QCOMPARE(row.rowValues(0), (QVariantList{QStringLiteral("6.0.2"), bakim, bakimSignature}));
        for (const QString &key : {QStringLiteral("LISTE"), QStringLiteral("ZIDAR"), QStringLiteral("DIGER")})
            QCOMPARE(stored(key).value(0).toString(), QStringLiteral("6.0.1"));
        // The program folder's files besides the installed versions.
        const auto programs = [this] {
            // The entries have the form "name hash". The pattern drops the one for Velmora.INI,
            // which changes with each installed version and would hide what is being compared.
            return fingerprint(m_folder).filter(QRegularExpression(QStringLiteral("^(?!Velmora\\.INI )")));
        };
        const auto entry = [](const QString &file, const QByteArray &content) -> QString {
            return file + u' ' + QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
        };
        // Exactly one file, with the unpacked content: nothing of the refused modules and no
        // temporary file is left in the folder.
        QCOMPARE(programs(), QStringList{entry(QStringLiteral("BAKIM"), "bakim imzali")});
        QCOMPARE(GetRegistryValue(QStringLiteral("Velmora"), QStringLiteral("SERVER"), QStringLiteral("BAKIM"), StoreIni),
                 QStringLiteral("6.0.2"));

        // Rows planted in the module tables by anyone who can write them.
        const QByteArray velmora = zip(QStringLiteral("Velmora"), "velmora imzali");
        const QByteArray liste = zip(QStringLiteral("LISTE"), "liste tabloya");
        const QByteArray otherSigned = zip(QStringLiteral("Zidar"), "zidar tabloya");
        const QByteArray oldVersion = zip(QStringLiteral("DIGER"), "diger eski imza");
        // Writes the row as someone with access to the table could, with a SHA256 value that fits
        // the data. The checksum therefore matches in each row and only the signature can tell
        // them apart. A null signature is stored as SQL NULL.
        const auto plant = [this](const QString &key, const QByteArray &data, const QString &signature) {
            m_admin.exec(QStringLiteral("DELETE FROM ") + key);
            m_admin.exec(QStringLiteral("INSERT INTO ") + key + QStringLiteral(" (VERSION, TARIH, DATA, SHA256, IMZA) VALUES "
                                                                               "('6.0.3', now(), :D, encode(sha256(:D), 'hex'), :S)"),
                         {{QStringLiteral("D"), data},
                          {QStringLiteral("S"), signature.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(signature)}});
        };
        plant(QStringLiteral("VELMORA"), velmora, signatureOf(QStringLiteral("VELMORA"), QStringLiteral("6.0.3"), velmora));
        plant(QStringLiteral("LISTE"), liste, QString());
        plant(QStringLiteral("ZIDAR"), otherSigned, signatureOf(QStringLiteral("ZIDAR"), QStringLiteral("6.0.3"), otherSigned, otherKey));
        // Signed with the right key, but for 6.0.2, while the row claims 6.0.3. Without the
        // version in the signed text, an old module could be passed off as a new one.
        plant(QStringLiteral("DIGER"), oldVersion, signatureOf(QStringLiteral("DIGER"), QStringLiteral("6.0.2"), oldVersion));
        LogEkle(QStringLiteral("__clear_all"));
        ScriptedUiScope ui;
        QStringList listed;
        scriptInstall(ui.ui(), &listed);
        auto ana = newAna();
        // This run takes the modules from the tables and does not contact the web server, so the
        // checks at the download play no part in it.
        ana->rbLocal->setChecked(true);
        ana->Ileri();
        // The refused modules are still listed, as the list goes by version alone and signatures
        // are checked when the installation begins. BAKIM is missing because its table and the
        // workstation both have 6.0.2.
        QCOMPARE(listed, (QStringList{describe(QStringLiteral("VELMORA")), describe(QStringLiteral("LISTE")),
                                      describe(QStringLiteral("ZIDAR")), describe(QStringLiteral("DIGER"))}));
        // The refusals of all three come before the first extraction failure: the archives are
        // first checked and brought to the temporary folder, then unpacked in a second pass that
        // finds nothing for the refused ones.
        QCOMPARE(LogLines(), (QStringList{QStringLiteral("LISTE modülü reddedildi: yayıncının imzası yok"),
                                          QStringLiteral("ZIDAR modülü reddedildi: imza yayıncının anahtarıyla doğrulanamadı"),
                                          QStringLiteral("DIGER modülü reddedildi: imza yayıncının anahtarıyla doğrulanamadı"),
                                          QStringLiteral("LISTE modülü tempden çıkartılamadı"),
                                          QStringLiteral("ZIDAR modülü tempden çıkartılamadı"),
                                          QStringLiteral("DIGER modülü tempden çıkartılamadı")}));
        QVERIFY(ui->shown(QStringLiteral("Şu modüller güncellenemedi: ") + describe(QStringLiteral("LISTE")) + QStringLiteral(", ") +
                          describe(QStringLiteral("ZIDAR")) + QStringLiteral(", ") + describe(QStringLiteral("DIGER"))));
        QVERIFY(!ui->shown(QStringLiteral("Güncelleme İşlemi Tamamlandı!")));
        QCOMPARE(programs(), (QStringList{entry(QStringLiteral("BAKIM"), "bakim imzali"),
                                          entry(QStringLiteral("Velmora"), "velmora imzali")}));
        // A refused module keeps its old version on the workstation, so it is offered again at the
        // next run instead of being taken for installed.
        for (const QString &key : {QStringLiteral("LISTE"), QStringLiteral("ZIDAR"), QStringLiteral("DIGER")})
            QCOMPARE(GetRegistryValue(QStringLiteral("Velmora"), QStringLiteral("SERVER"), key, StoreIni), QStringLiteral("6.0.1"));
        QCOMPARE(GetRegistryValue(QStringLiteral("Velmora"), QStringLiteral("SERVER"), QStringLiteral("VELMORA"), StoreIni),
                 QStringLiteral("6.0.3"));
    }

    // Modules in the tables against a workstation at 6.0.2: 6.0.2.9 and 6.0.3a are newer,
    // 6.0.2 is not; a module the publisher signed for the Test edition is refused by the
    // Merkez run (and installed by a run with -T), one signed by the command for Merkez installs.
    void editionAndVersionsOfStoredModules()
    {
        prepare("");
        // Raises tables and workstation from the 6.0.1 of prepare() to 6.0.2, so that the versions
        // planted below differ from it only by a further part or a letter.
        for (const QString &k : m_keys) {
            storeModule(k, QStringLiteral("6.0.2"));
            SetRegistryValue(QStringLiteral("Velmora"), QStringLiteral("SERVER"), k, StoreIni, QStringLiteral("6.0.2"));
        }
        EditionProfile profile;
        ProfilAyarla(profile, QStringLiteral("NORVAM"), {});
        const auto describe = [&profile](const QString &key) { return profile.Modules[profile.indexOf(key)].description; };
        // Returns the path and not the bytes, because the signing command works on a file. The
        // name is empty when packing failed.
        const auto zip = [this](const QString &member, const QByteArray &content) {
            const QString out = m_tmp.path() + QStringLiteral("/ed_") + member + QStringLiteral(".zip");
            writeFile(m_tmp.path() + QStringLiteral("/ed_src_") + member, content);
            return makeArchive(QStringLiteral("zip"), out, {member + QStringLiteral("=") + m_tmp.path() + QStringLiteral("/ed_src_") + member})
                       ? out : QString();
        };
        const auto plant = [this](const QString &key, const QString &version, const QByteArray &data, const QString &signature) {
            m_admin.exec(QStringLiteral("DELETE FROM ") + key);
            m_admin.exec(QStringLiteral("INSERT INTO ") + key + QStringLiteral(" (VERSION, TARIH, DATA, SHA256, IMZA) VALUES "
                                                                               "(:V, now(), :D, encode(sha256(:D), 'hex'), :S)"),
                         {{QStringLiteral("V"), version}, {QStringLiteral("D"), data}, {QStringLiteral("S"), signature}});
        };
        // VELMORA signed by the publisher's command for Merkez (its default).
        const QString velmoraZip = zip(QStringLiteral("Velmora"), "velmora 6.0.2.9");
        QProcess sign;
        // Without the "-T" switch the command signs for Merkez. The date is left out too, which
        // the command accepts.
        sign.start(QStringLiteral(UPDATER_SIGN_COMMAND),
                   {QStringLiteral("sign"), signingKey(), QStringLiteral("VELMORA"), QStringLiteral("6.0.2.9"), velmoraZip});
        QVERIFY(sign.waitForFinished(30000));
        QCOMPARE(sign.exitCode(), 0);
        plant(QStringLiteral("VELMORA"), QStringLiteral("6.0.2.9"), readAll(velmoraZip),
              DegerBul(ListLines(sign.readAllStandardOutput()), QStringLiteral("VELMORA_IMZA=")));
        // BAKIM signed with "-T" for the Test edition.
        const QString bakimZip = zip(QStringLiteral("BAKIM"), "bakim 6.0.3a test");
        QProcess signTest;
        // The switch goes into the signed text: the same key, module and version signed for Test
        // do not pass in a Merkez run.
        signTest.start(QStringLiteral(UPDATER_SIGN_COMMAND), {QStringLiteral("sign"), QStringLiteral("-T"), signingKey(),
                                                              QStringLiteral("BAKIM"), QStringLiteral("6.0.3a"), bakimZip});
        QVERIFY(signTest.waitForFinished(30000));
        QCOMPARE(signTest.exitCode(), 0);
        plant(QStringLiteral("BAKIM"), QStringLiteral("6.0.3a"), readAll(bakimZip),
              DegerBul(ListLines(signTest.readAllStandardOutput()), QStringLiteral("BAKIM_IMZA=")));
        const QByteArray liste = readAll(zip(QStringLiteral("LISTE"), "liste 6.0.2"));
        plant(QStringLiteral("LISTE"), QStringLiteral("6.0.2"), liste, signatureOf(QStringLiteral("LISTE"), QStringLiteral("6.0.2"), liste));
        const auto ini = [](const QString &key) { return GetRegistryValue(QStringLiteral("Velmora"), QStringLiteral("SERVER"), key, StoreIni); };
        {
            LogEkle(QStringLiteral("__clear_all"));
            ScriptedUiScope ui;
            QStringList listed;
            scriptInstall(ui.ui(), &listed);
            auto ana = newAna();
            ana->rbLocal->setChecked(true);
            ana->Ileri();
            QCOMPARE(listed, (QStringList{describe(QStringLiteral("VELMORA")), describe(QStringLiteral("BAKIM"))}));
            QVERIFY2(LogLines().contains(QStringLiteral("BAKIM modülü reddedildi: imza Test baskısı için, bu baskı Merkez")),
                     qPrintable(LogLines().join(u'|')));
            QCOMPARE(ini(QStringLiteral("VELMORA")), QStringLiteral("6.0.2.9"));
            QCOMPARE(ini(QStringLiteral("BAKIM")), QStringLiteral("6.0.2"));
            QCOMPARE(ini(QStringLiteral("LISTE")), QStringLiteral("6.0.2"));
            // Neither the ini nor the folder may show a trace of the refused module.
            QVERIFY(!QFile::exists(m_folder + QStringLiteral("BAKIM")));
        }
        LogEkle(QStringLiteral("__clear_all"));
        ScriptedUiScope ui;
        QStringList listed;
        scriptInstall(ui.ui(), &listed);
        // The tables have not changed since the first run; only the edition has. BAKIM is refused
        // above and accepted here for that reason alone.
        auto ana = newAna({QStringLiteral("0"), QString(), QStringLiteral("-T")});
        ana->rbLocal->setChecked(true);
        ana->Ileri();
        // VELMORA is gone from the list because the first run brought the workstation to 6.0.2.9.
        QCOMPARE(listed, QStringList{describe(QStringLiteral("BAKIM"))});
        QCOMPARE(ini(QStringLiteral("BAKIM")), QStringLiteral("6.0.3a"));
        QCOMPARE(readAll(m_folder + QStringLiteral("BAKIM")), QByteArray("bakim 6.0.3a test"));
    }

    // Plain http only where the installation allows it; an untrusted certificate is refused.
    void insecureRefused_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain http not allowed") << false;
        QTest::newRow("self-signed certificate") << true;
    }
    void insecureRefused()
    {
        QFETCH(bool, tls);
        prepare("BAKIM=6.0.2\n");
        std::unique_ptr<UpdateServer> tlsServer;
        if (tls) {
            const QString cert = m_tmp.path() + QStringLiteral("/cert.pem"), key = m_tmp.path() + QStringLiteral("/key.pem");
            QProcess openssl;
            // Needs the openssl program. The certificate names the right address and is valid
            // today, so the only thing wrong with it is that no known authority signed it.
            openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                                      "/CN=127.0.0.1", "-keyout", key, "-out", cert});
            QVERIFY(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
            tlsServer = std::make_unique<UpdateServer>(m_server->edition(), QStringList{cert, key});
            QVERIFY(tlsServer->port() > 0);
            qputenv("VELMORA_UPDATE_HOST", tlsServer->url(QStringLiteral("https")).toUtf8());
        } else {
            // The shared server goes on running and would answer, so a refusal here comes from the
            // program and not from a failed connection.
            qunsetenv("VELMORA_UPDATE_ALLOW_HTTP");
        }
        ScriptedUiScope ui;
        auto ana = newAna();
        QVERIFY(!startWeb(*ana));
        // Put back before the comparisons, since a failing one would leave the test at once.
        qputenv("VELMORA_UPDATE_ALLOW_HTTP", "1");
        qputenv("VELMORA_UPDATE_HOST", m_server->url().toUtf8());
        // An insecure server is reported with the same message as an unreachable one, followed by
        // the message that there is nothing to update.
        QCOMPARE(ui->texts(), (QStringList{QStringLiteral("Web Sayfası Bulunamıyor.\nİnternete Bağlı Olduğunuzdan Emin Olunuz.."),
                                           QStringLiteral("Herhangi bir güncelleme yok.")}));
        // For plain http this shows that the program refused before sending anything. In the
        // certificate case it shows that it did not fall back to the plain server.
        QVERIFY(m_server->requests().isEmpty());
    }

    // After a web update that installed TORVELA it starts with "1", also when another module
    // was downloaded after it; the update program's own successor is installed too.
    void torvelaStartsAfterWebUpdate()
    {
        prepare("OSTREVAN=6.0.2\nTORVELA=6.0.2\nBAKIM=6.0.2\n");
        // The member is named Ostrevan while the key is in capitals. Its content is a shell
        // script, so the check for an executable file below has something meaningful to look at.
        serveArchive(QStringLiteral("OSTREVAN"), "#!/bin/sh\necho yeni\n", QStringLiteral("zip"), QStringLiteral("Ostrevan"));
        serveArchive(QStringLiteral("TORVELA"), "torvela yeni");
        serveArchive(QStringLiteral("BAKIM"), "bakim yeni");
        ScriptedUiScope ui;
        scriptInstall(ui.ui());
        auto ana = newAna();
        TfWeb *web = startWeb(*ana);
        QVERIFY(web);
        web->btnIleri->click();
        QVERIFY(ui->shown(QStringLiteral("Güncelleme İşlemi Tamamlandı!")));
        // Exactly one program start with one argument. BAKIM comes after TORVELA in key order, so
        // remembering only the last module would miss it.
        QCOMPARE(ui->startedPrograms, (QList<QStringList>{{m_folder + QStringLiteral("TORVELA"), QStringLiteral("1")}}));
        QCOMPARE(readAll(m_folder + QStringLiteral("Ostrevan")), QByteArray("#!/bin/sh\necho yeni\n"));
        // The archive's content is a plain file written by the test, so the installation has to
        // see to the execute permission.
        QVERIFY(QFileInfo(m_folder + QStringLiteral("Ostrevan")).isExecutable());
        QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("TEMP/OSTREVAN.tmp")));
        QCOMPARE(GetRegistryValue(QStringLiteral("Velmora"), QStringLiteral("SERVER"), QStringLiteral("OSTREVAN"), StoreIni),
                 QStringLiteral("6.0.2"));
        // The update program replaces its own file here without asking for a restart.
        QVERIFY(!ui->shownContaining(QStringLiteral("Yeniden Başlatılsın")));
        QCOMPARE(ui->unexpected(), 0);
    }

    // A 200 MB archive downloaded, tested, stored and read back; run with VELMORA_BENCH_BIG=1.
    void bigArchive()
    {
        if (qEnvironmentVariable("VELMORA_BENCH_BIG") != u"1") QSKIP("VELMORA_BENCH_BIG=1 runs the 200 MB archive");
        prepare("BAKIM=6.0.2\n");
        const QString src = m_tmp.path() + QStringLiteral("/big");
        {
            QFile f(src);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Filled anew for each of the 200 rounds, so 200 MB are written while only 1 MB is
            // held in memory and the peak measured below is not disturbed.
            QByteArray block(1 << 20, Qt::Uninitialized);
            quint32 x = 12345;
            for (int mb = 0; mb < 200; ++mb) {
                // A linear congruential generator with a fixed seed: each run gets the same bytes.
                // The top eight bits are used because the low bits of such a generator repeat
                // after short periods.
                for (char &c : block) c = char((x = x * 1103515245u + 12345u) >> 24);   // incompressible
                f.write(block);
            }
        }
        QVERIFY(makeArchive(QStringLiteral("tar"), m_server->edition() + QStringLiteral("/BAKIM.rar"), {QStringLiteral("BAKIM=") + src},
                            300000));
        // The archive was made directly and not by serveArchive(), so its signature has to be
        // added to the list separately.
        signListed(QStringLiteral("BAKIM"));
        // Reads the highest resident memory the process has had, in kB, from Linux's /proc. A line
        // such as "VmHWM:   51200 kB" gives 51200; without that line the result is 0.
        auto peakKb = [] {
            for (const QByteArray &l : readAll(QStringLiteral("/proc/self/status")).split('\n'))
                if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').value(0).toLongLong();
            return 0ll;
        };
        const qint64 before = peakKb();
        ScriptedUiScope ui;
        ui->onDialog(QStringLiteral("fModuller"), [&](QDialog *d) {
            // Runs the installation as far as its result window from inside the dialog handler.
            // Leaving that window and then the list as rejected keeps the copy in TEMP, which is
            // compared with the served file below.
            d->findChild<QPushButton *>(QStringLiteral("btnIleri"))->click();   // reads the archive back into TEMP
            return int(QDialog::Rejected);
        });
        ui->onDialog(QStringLiteral("fSonuc"), [](QDialog *) { return int(QDialog::Rejected); });
        ui->answer(Answer::Yes);
        auto ana = newAna();
        QElapsedTimer t;
        t.start();
        TfWeb *web = startWeb(*ana);
        QVERIFY(web);
        web->btnIleri->click();
        const qint64 ms = t.elapsed();
        // Taken before the checks, which load both whole files into memory and would push the peak
        // up themselves.
        const qint64 after = peakKb();
        const qint64 served = QFileInfo(m_server->edition() + QStringLiteral("/BAKIM.rar")).size();
        const PgResult r = m_admin.exec(QStringLiteral("SELECT length(DATA), VERSION FROM BAKIM"));
        // The length is asked of the database, so the 200 MB are not fetched a second time just to
        // be measured.
        QCOMPARE(r.value(0, 0).toLongLong(), served);
        QCOMPARE(QFileInfo(m_folder + QStringLiteral("TEMP/BAKIM.tmp")).size(), served);
        // Hashes are compared instead of the contents, which keeps the output of a failure short.
        QCOMPARE(QCryptographicHash::hash(readAll(m_folder + QStringLiteral("TEMP/BAKIM.tmp")), QCryptographicHash::Sha256),
                 QCryptographicHash::hash(readAll(m_server->edition() + QStringLiteral("/BAKIM.rar")), QCryptographicHash::Sha256));
        qInfo("200 MB archive: %lld bytes, download+test+store+read back %lld ms, peak resident %lld MB -> %lld MB",
              served, ms, before / 1024, after / 1024);
    }
};

// The class with Q_OBJECT is declared in a .cpp and not in a header, so the code moc generates for
// it has to be included at the end, after the class.
VELMORA_TEST_MAIN(TstUpdaterWeb)
#include "tst_updater_web.moc"
