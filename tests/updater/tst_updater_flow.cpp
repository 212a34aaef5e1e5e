// The update program in-process on a real database: the local check, installation on the
// workstation and the settings window.
#include "core/settings/settings_store.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_main.h"
#include "tests/updater/updater_fixture.h"
#include "updater/updater_forms.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <unistd.h>

using namespace updater_test;

// The tests share one admin connection, one program folder and the settings of the process, so
// those that depend on installed modules start with baseline(). The update program's windows are
// built in this process and a ScriptedUiScope answers their dialogs, while the waiting forms and
// running modules are FakeModule processes.
class TstUpdaterFlow : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Opened once on the norvam schema. Rows are planted and read back through it, whatever login
    // the windows under test are using.
    PgConnection m_admin;
    // Taken in initTestCase before the administrator's login is put in use, so that single tests
    // can switch to it.
    UpdaterLogin m_updateLogin;   // the installation's
    QString m_folder;
    const QStringList m_keys{"OSTREVAN", "TORVELA", "VELMORA", "BAKIM", "LISTE", "ZIDAR", "DIGER"};

    // The empty endHook is set before the window does anything; a test then reads how the run went
    // from ended(), exitCode() and closed().
    std::unique_ptr<TfAna> newAna(const QStringList &args = {})
    {
        auto ana = std::make_unique<TfAna>(args);
        ana->endHook = [](int) {};
        return ana;
    }
    // A module as the web update stores it: with the digest of its data and the publisher's
    // signature (or the signature given; a null one stores none).
    void storeModule(const QString &key, const QString &version, const QByteArray &data = QByteArray("x"),
                     const QVariant &signature = {})
    {
        // The old row goes first, so the table holds one row and storedVersion() can read row 0.
        // The key is part of the SQL text because a parameter cannot name a table; it comes from
        // the fixed names in m_keys.
        m_admin.exec(QStringLiteral("DELETE FROM ") + key);
        // The server computes the digest from the same bytes it stores, so it fits even a damaged
        // or planted archive. Such a row can then be refused only for its signature or its
        // contents.
        m_admin.exec(QStringLiteral("INSERT INTO ") + key +
                         QStringLiteral(" (VERSION, TARIH, DATA, SHA256, IMZA) VALUES (:V, now(), :D, "
                                        "encode(sha256(:D), 'hex'), :S)"),
                     {{QStringLiteral("V"), version}, {QStringLiteral("D"), data},
                      {QStringLiteral("S"), signature.isValid() ? signature : QVariant(signatureOf(key, version, data))}});
    }
    // The marker for a table without rows keeps a deleted module apart from one stored with an
    // empty version.
    QString storedVersion(const QString &key)
    {
        const PgResult r = m_admin.exec(QStringLiteral("SELECT VERSION FROM ") + key);
        return r.rowCount() ? r.value(0, 0).toString() : QStringLiteral("<boş>");
    }
    QString ini(const QString &key) { return GetRegistryValue(QStringLiteral("Velmora"), QStringLiteral("SERVER"), key, StoreIni); }
    // Every module installed at 6.0.1, in the workstation's INI and in the tables.
    void baseline()
    {
        // The folder is emptied before anything is written, so leftovers of an earlier test, such
        // as the copied FakeModule in the place of BAKIM, do not reach the next one.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        for (const QString &k : m_keys) {
            storeModule(k, QStringLiteral("6.0.1"));
            SetRegistryValue(QStringLiteral("Velmora"), QStringLiteral("SERVER"), k, StoreIni, QStringLiteral("6.0.1"));
        }
        // These old texts differ from what the tests put into archives, so a replaced file shows
        // when it is read back or fingerprinted.
        writeFile(m_folder + QStringLiteral("BAKIM"), "eski bakim", true);
        writeFile(m_folder + QStringLiteral("LISTE"), "eski liste", true);
        writeFile(m_folder + QStringLiteral("Velmora"), "eski velmora", true);
    }
    // The member name is part of both file names, so archives for BAKIM and TORVELA made in one
    // test do not overwrite each other. Returns an empty array when the archive could not be made.
    QByteArray zipOf(const QString &member, const QByteArray &content)
    {
        const QString src = m_tmp.path() + QStringLiteral("/src_") + member;
        const QString out = m_tmp.path() + QStringLiteral("/arc_") + member + QStringLiteral(".zip");
        writeFile(src, content);
        if (!makeArchive(QStringLiteral("zip"), out, {member + u'=' + src})) return {};
        return readAll(out);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Replaces the configuration folder that main() chose. These variables are set before the
        // first FakeModule starts, so that the child processes and this one agree on the signal
        // folder.
        qputenv("XDG_CONFIG_HOME", (m_tmp.path() + QStringLiteral("/config")).toUtf8());
        qputenv("VELMORA_SIGNAL_DIR", (m_tmp.path() + QStringLiteral("/signal")).toUtf8());
        qputenv("VELMORA_DB_NAME", TestDatabase::instance().name().toUtf8());
        qputenv("VELMORA_UPDATE_CLOSE_WAIT_MS", "300");
        m_admin.open(TestDatabase::instance().adminSettings(QStringLiteral("norvam")));
        // The modules of the headquarters tables are cleared by an administrator's own session.
        m_updateLogin = UpdaterLogin::installation();
        // From here on the administrator's login is the normal one; a test that switches to the
        // update login puts this one back through a scope guard.
        UpdaterLogin::administrator().use();
        // The slash at the end is needed, because file names are appended directly to the folder.
        m_folder = m_tmp.path() + QStringLiteral("/program/");
        ProgramFolder = m_folder;
    }

    void serverName()
    {
        SetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), StoreRegistry, QString());
        // With no name stored, the built-in name is the answer.
        QCOMPARE(YerelServerAdiBul({QStringLiteral("1")}), QStringLiteral("NORVAVELMORA2"));
        SetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), StoreRegistry, QStringLiteral("SRV9"));
        QCOMPARE(YerelServerAdiBul({QStringLiteral("1")}), QStringLiteral("SRV9"));
        // The switch wins over the stored SRV9, and is recognised despite its leading blank and
        // small letters.
        QCOMPARE(YerelServerAdiBul({QStringLiteral("1"), QStringLiteral(" -out")}), QStringLiteral("NORVAVELMORA2_DIS"));
        QCOMPARE(YerelServerAdiBul({QStringLiteral("-OUT")}), QStringLiteral("SRV9"));   // only as second argument
        // The stored name is shared by the whole process; left at SRV9 it would lead the later
        // tests' connections there.
        SetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), StoreRegistry, QString());
    }

    // The update login reads the module tables and nothing else.
    void updateLoginRights()
    {
        m_updateLogin.use();
        // Runs on every way out, also when a failed QVERIFY returns early, so the later tests do
        // not inherit the update login.
        auto back = qScopeGuard([] { UpdaterLogin::administrator().use(); });
        auto ana = newAna();
        ana->profile.LocalServer = YerelServerAdiBul({});
        QVERIFY(ana->YerelSQLParametreBaglan(ana->mainConnection()));
        // Getting past this statement without a DbError is the check that reading is allowed; the
        // next statement has to raise one.
        ana->mainConnection().exec(QStringLiteral("SELECT VERSION FROM BAKIM"));
        QVERIFY_THROWS_EXCEPTION(DbError, ana->mainConnection().exec(QStringLiteral("SELECT * FROM FIRMALAR")));
    }

    void connectionFailure()
    {
        ScriptedUiScope ui;
        // Host and port in one text: port 1 on the local machine, where no database answers.
        SetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), StoreRegistry, QStringLiteral("127.0.0.1,1"));
        auto ana = newAna({QStringLiteral("1")});
        ana->BayiSQLToTerminal();
        // Put back before the checks, because a failing one leaves the test at once and the bad
        // server name would stay for the others.
        SetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), StoreRegistry, QString());
        QVERIFY(ana->ended());
        QCOMPARE(ui->messages.size(), 1);
        QVERIFY(ui->messages[0].text.startsWith(QStringLiteral("        Yerel Veritabanına Bağlanılamıyor.\n\n"
                                                              "Lütfen Ana Bilgisayar Bağlantınızı Kontrol Ediniz...")));
        QCOMPARE(ui->unexpected(), 0);   // no module list after the failure
    }

    // Silent: nothing newer ends quietly; one newer closes the caller's waiting forms and lists it.
    void silentCheck()
    {
        baseline();
        {
            // A scope of its own, so the messages and answers of this part are gone before the
            // second part sets up its script.
            ScriptedUiScope ui;
            // The blanks around the 1 are part of the test: the argument must still count as a
            // silent start.
            auto ana = newAna({QStringLiteral(" 1 ")});
            ana->BayiSQLToTerminal();
            QVERIFY(ana->ended());
            QCOMPARE(ana->exitCode(), 0);
            QVERIFY(ui->messages.isEmpty());
            QCOMPARE(ui->unexpected(), 0);
        }
        // Against the installed 6.0.1 only the last part differs, 10 against 1, so BAKIM alone is
        // newer.
        storeModule(QStringLiteral("BAKIM"), QStringLiteral("6.0.10"));
        FakeModule firm(QStringLiteral(UPDATER_FAKE_MODULE), {QStringLiteral("--form"), QStringLiteral("TFormFirmaSec")});
        FakeModule login(QStringLiteral(UPDATER_FAKE_MODULE), {QStringLiteral("--form"), QStringLiteral("TPassWordDlg")});
        // Both forms must be listening before the check starts, or they could miss the request to
        // close.
        QVERIFY(firm.ready() && login.ready());
        ScriptedUiScope ui;
        QStringList shown;
        // The handler runs while BayiSQLToTerminal() is still working, so the ticked names are
        // collected there and compared after it returns. Rejecting the list leads to the exit
        // question answered below.
        ui->onDialog(QStringLiteral("fModuller"), [&](QDialog *d) {
            shown = ticked(d->findChild<QListWidget *>(QStringLiteral("CheckListBox1")));
            SaveScreenshot(d, QStringLiteral("updater_moduller.png"));
            return int(QDialog::Rejected);
        });
        ui->answer(Answer::Yes);   // the exit question of the main window
        auto ana = newAna({QStringLiteral("1")});
        ana->BayiSQLToTerminal();
        QCOMPARE(shown, QStringList{QStringLiteral("Bakım Destek Modülü")});
        QVERIFY(firm.waitEnded(5000));
        QVERIFY(login.waitEnded(5000));
        // FakeModule ends with 3 only when it was asked to close, which tells this end from a
        // crash or an ordinary exit.
        QCOMPARE(firm.process().exitCode(), 3);
        QCOMPARE(login.process().exitCode(), 3);
        QVERIFY(ui->shown(QStringLiteral("Programdan Çıkmak İstediğinizden Emin misiniz?")));
        QVERIFY(ana->closed());
    }

    // Started by the user with nothing newer: the list shows, nothing ticked.
    void userCheckNothingNewer()
    {
        baseline();
        ScriptedUiScope ui;
        // Starts with a marker, so that an empty list at the end proves the dialog was opened and
        // had nothing ticked, not that it never appeared.
        QStringList shown{QStringLiteral("?")};
        ui->onDialog(QStringLiteral("fModuller"), [&](QDialog *d) {
            shown = ticked(d->findChild<QListWidget *>(QStringLiteral("CheckListBox1")));
            return int(QDialog::Rejected);
        });
        ui->answer(Answer::No);   // stays: the main window comes back
        auto ana = newAna();
        ana->show();
        SaveScreenshot(ana.get(), QStringLiteral("updater_ana.png"));
        ana->rbLocal->setChecked(true);
        ana->btnIleri->click();
        QVERIFY(shown.isEmpty());
        QVERIFY(!ana->ended());
        QVERIFY(ana->isVisible());
        // The button must work again after the refused exit, so the user can start another check.
        QVERIFY(ana->btnIleri->isEnabled());
    }

    // Only BAKIM and TORVELA newer, locally: BAKIM replaced (its running program closed first),
    // both versions written, every other file untouched, TORVELA not started.
    void installFromLocalTables()
    {
        baseline();
        const QByteArray newBakim = QByteArray("yeni bakim ").repeated(100);
        storeModule(QStringLiteral("BAKIM"), QStringLiteral("6.0.2"), zipOf(QStringLiteral("BAKIM"), newBakim));
        storeModule(QStringLiteral("TORVELA"), QStringLiteral("6.0.3"), zipOf(QStringLiteral("TORVELA"), "torvela"));
        // A stale temporary file of a module that is not updated here; the installation has to
        // remove it as well.
        writeFile(m_folder + QStringLiteral("TEMP/LISTE.tmp"), "bayat kopya");
        // QFile::copy does not overwrite, so the text file from baseline() has to go first.
        QFile::remove(m_folder + QStringLiteral("BAKIM"));
        QVERIFY(QFile::copy(QStringLiteral(UPDATER_FAKE_MODULE), m_folder + QStringLiteral("BAKIM")));
        // Runs from the very file that is to be replaced and listens under its module key, so the
        // installation has to get it closed.
        FakeModule running(m_folder + QStringLiteral("BAKIM"), {QStringLiteral("--key"), QStringLiteral("BAKIM")});
        QVERIFY(running.ready());
        // The blank in the pattern ends the name, so lines for LISTE and Velmora are kept while
        // Velmora.INI, whose contents rightly change, is left out.
        const QString liste = fingerprint(m_folder).filter(QRegularExpression(QStringLiteral("^(LISTE|Velmora) "))).join(u';');

        ScriptedUiScope ui;
        QStringList result;
        ui->onDialog(QStringLiteral("fModuller"), [&](QDialog *d) {
            d->findChild<QPushButton *>(QStringLiteral("btnIleri"))->click();
            return int(QDialog::Accepted);
        });
        ui->onDialog(QStringLiteral("fSonuc"), [&](QDialog *d) {
            auto *list = d->findChild<QListWidget *>(QStringLiteral("lstSonuc"));
            for (int i = 0; i < list->count(); ++i) result << list->item(i)->text();
            SaveScreenshot(d, QStringLiteral("updater_sonuc.png"));
            d->findChild<QPushButton *>(QStringLiteral("btnGuncelle"))->click();
            return int(QDialog::Accepted);
        });
        auto ana = newAna();
        ana->rbLocal->setChecked(true);
        ana->Ileri();
        // The modules appear in the order of m_keys, TORVELA before BAKIM, although this test
        // stored BAKIM first.
        QCOMPARE(result, (QStringList{"Güncellenecek Modüller : ", QString(70, u'-'), "Veritabanı Güncelleme Modülü",
                                      "Bakım Destek Modülü", QString(70, u'-'),
                                      "Lütfen Son Düğmesine Tıklamadan Önce Güncellenecek Programlarınız Kapatınız..."}));
        QVERIFY(running.waitEnded(5000));
        QCOMPARE(running.process().exitCode(), 3);
        QCOMPARE(readAll(m_folder + QStringLiteral("BAKIM")), newBakim);
        QVERIFY(QFileInfo(m_folder + QStringLiteral("BAKIM")).isExecutable());
        QCOMPARE(ini(QStringLiteral("BAKIM")), QStringLiteral("6.0.2"));
        QCOMPARE(ini(QStringLiteral("TORVELA")), QStringLiteral("6.0.3"));
        QCOMPARE(ini(QStringLiteral("LISTE")), QStringLiteral("6.0.1"));
        QCOMPARE(fingerprint(m_folder).filter(QRegularExpression(QStringLiteral("^(LISTE|Velmora) "))).join(u';'), liste);
        QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("TEMP/LISTE.tmp")));
        QVERIFY(ui->shown(QStringLiteral("Güncelleme İşlemi Tamamlandı!")));
        QVERIFY(ui->startedPrograms.isEmpty());   // a local update does not start TORVELA
        // A completed installation leaves -1 here; unwritableProgramFolder() checks that a refused
        // one does not.
        QCOMPARE(ana->SourceMark, -1);
        QVERIFY(ana->closed());
        QCOMPARE(ui->unexpected(), 0);
    }

    // A damaged or unsafe archive in the table: the module is named as failed, nothing changes.
    void badArchiveNotInstalled_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("signature");   // stored with the row; "" for the publisher's own
        QTest::addColumn<QStringList>("log");
        // Correctly signed archives get as far as unpacking and leave this single line.
        const QStringList notExtracted{QStringLiteral("BAKIM modülü tempden çıkartılamadı")};
        // A refused signature logs its reason first and the general line after it; the log is
        // compared line by line, so the order counts.
        const auto planted = [](const QString &reason) {
            return QStringList{QStringLiteral("BAKIM modülü reddedildi: ") + reason,
                               QStringLiteral("BAKIM modülü tempden çıkartılamadı")};
        };
        QTest::newRow("entry ../x") << "dotdot" << "" << notExtracted;
        QTest::newRow("symbolic link") << "symlink" << "" << notExtracted;
        QTest::newRow("truncated") << "truncated-zip" << "" << notExtracted;
        // A sound archive written into the table by someone else: no signature, or one that
        // is not the publisher's for these bytes.
        QTest::newRow("planted without signature") << "zip" << "-" << planted(QStringLiteral("yayıncının imzası yok"));
        // A genuine signature for the same module and version but over other bytes, so only the
        // tie to the data can give it away.
        QTest::newRow("planted with another archive's signature")
            << "zip" << signatureOf(QStringLiteral("BAKIM"), QStringLiteral("6.0.2"), "another archive")
            << planted(QStringLiteral("imza yayıncının anahtarıyla doğrulanamadı"));
        QTest::newRow("planted with a malformed signature")
            << "zip" << "not base64!" << planted(QStringLiteral("imza yayıncının anahtarıyla doğrulanamadı"));
    }
    void badArchiveNotInstalled()
    {
        QFETCH(QString, kind);
        QFETCH(QString, signature);
        QFETCH(QStringList, log);
        baseline();
        const QString arc = m_tmp.path() + QStringLiteral("/bad.") + kind;
        QVERIFY(makeArchive(kind, arc, {QStringLiteral("BAKIM=text:") + QString(300, u'k')}));
        // An empty text becomes an invalid QVariant, for which storeModule() signs the bytes
        // itself. A "-" becomes a valid QVariant holding a null string, so no signature is stored.
        // Any other text is stored as it stands.
        storeModule(QStringLiteral("BAKIM"), QStringLiteral("6.0.2"), readAll(arc),
                    signature.isEmpty() ? QVariant() : QVariant(signature == u"-" ? QString() : signature));
        const QStringList before = fingerprint(m_folder);
        // The log outlives a single data row; without clearing it, the lines of the row before
        // would be compared too.
        LogEkle(QStringLiteral("__clear_all"));
        ScriptedUiScope ui;
        scriptInstall(ui.ui());
        auto ana = newAna();
        ana->rbLocal->setChecked(true);
        ana->Ileri();
        QVERIFY(ui->shown(QStringLiteral("Şu modüller güncellenemedi: Bakım Destek Modülü")));
        QVERIFY(!ui->shown(QStringLiteral("Güncelleme İşlemi Tamamlandı!")));
        QCOMPARE(LogLines(), log);
        QCOMPARE(fingerprint(m_folder), before);   // INI and programs alike
        // This is the folder above the program folder, where an entry climbing out with ../ could
        // land unseen by the fingerprint.
        QVERIFY(!QFileInfo::exists(m_tmp.path() + QStringLiteral("/BAKIM")));
    }

    void unwritableProgramFolder()
    {
        baseline();
        auto ana = newAna();
        // Set by hand, because this test opens the result window directly, without the check and
        // the module list before it.
        ana->UpdateFlags[3] = true;
        const QStringList before = fingerprint(m_folder, false);
        // Root writes anywhere; a folder of a read-only file system stands in for it then.
        const bool root = ::geteuid() == 0;
        if (root)
            ProgramFolder = QStringLiteral("/proc/self/");
        else
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ScriptedUiScope ui;
        TfSonuc sonuc(ana.get());
        sonuc.Guncelle();
        // Folder and permissions are restored before the checks, since a failing one returns at
        // once and would leave the later tests a folder they cannot write to.
        ProgramFolder = m_folder;
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(ui->messages.size(), 1);
        QVERIFY(ui->messages[0].text.startsWith(QStringLiteral("Program klasörüne yazılamıyor: ")));
        QVERIFY(ui->messages[0].text.endsWith(QStringLiteral("Hiçbir modül güncellenmedi.")));
        QCOMPARE(fingerprint(m_folder, false), before);
        QVERIFY(ana->SourceMark != -1);
    }

    // "Temizle" in each place; nothing ticked changes nothing. Signed in with the
    // installation's update login, the program clears nothing on the server.
    void clearVersions_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("updateLogin");
        QTest::addColumn<QString>("iniAfter");
        QTest::addColumn<QString>("tableAfter");
        QTest::addColumn<QString>("message");
        const QString done = QStringLiteral("Silme İşlemi Başarıyla Tamamlandı!");
        // The place is the index in cbYer: 0 clears the INI and leaves 6.0.1 in the table, 1 does
        // the reverse, and 2 clears both.
        QTest::newRow("Terminal' de") << 0 << true << false << "" << "6.0.1" << done;
        QTest::newRow("Server' da") << 1 << true << false << "6.0.1" << "<boş>" << done;
        QTest::newRow("Tümünde") << 2 << true << false << "" << "<boş>" << done;
        QTest::newRow("nothing ticked") << 2 << false << false << "6.0.1" << "6.0.1" << done;
        // The refused deletion leaves both versions at 6.0.1, so the failure shows only in the
        // message.
        QTest::newRow("Server' da, update login") << 1 << true << true << "6.0.1" << "6.0.1"
                                                 << QStringLiteral("En Az Bir Modülün Silme İşleminde Hata Oluştu!");
    }
    void clearVersions()
    {
        QFETCH(int, place);
        QFETCH(bool, tick);
        QFETCH(bool, updateLogin);
        QFETCH(QString, iniAfter);
        QFETCH(QString, tableAfter);
        QFETCH(QString, message);
        baseline();
        // Affects only the windows' connections; m_admin keeps the session it opened and can still
        // read the table below.
        if (updateLogin) m_updateLogin.use();
        auto back = qScopeGuard([] { UpdaterLogin::administrator().use(); });
        ScriptedUiScope ui;
        // Answers the question that btnTemizle asks before it clears anything.
        ui->answer(Answer::Yes);
        auto ana = newAna();
        TfAyarlar settings(ana.get());
        QCOMPARE(settings.CheckListBox1->count(), 7);
        QCOMPARE(settings.cbYer->currentText(), QStringLiteral("Terminal' de"));
        settings.cbYer->setCurrentIndex(place);
        if (tick) settings.CheckListBox1->item(4)->setCheckState(Qt::Checked);   // LISTE
        if (place == 0 && tick) SaveScreenshot(&settings, QStringLiteral("updater_ayarlar.png"));
        settings.btnTemizle->click();
        QVERIFY(ui->shown(message));
        QCOMPARE(ini(QStringLiteral("LISTE")), iniAfter);
        QCOMPARE(storedVersion(QStringLiteral("LISTE")), tableAfter);
        // BAKIM was not ticked, so it must keep its version in both places whatever was cleared
        // for LISTE.
        QCOMPARE(ini(QStringLiteral("BAKIM")), QStringLiteral("6.0.1"));
        QCOMPARE(storedVersion(QStringLiteral("BAKIM")), QStringLiteral("6.0.1"));
        if (place == 0 && tick) {
            // The next local check offers the module again.
            ana->profile.LocalServer = YerelServerAdiBul({});
            QVERIFY(ana->YerelSQLParametreBaglan(ana->mainConnection()));
            // Index 4 is LISTE. Its INI version is now empty while the table still has 6.0.1, so
            // the check answers 1 and the module can be fetched again.
            QCOMPARE(ana->ModulGuncelmi(4, ini(QStringLiteral("LISTE"))), 1);
        }
    }

    void settingsButtons()
    {
        ScriptedUiScope ui;
        auto ana = newAna();
        TfAyarlar settings(ana.get());
        settings.btnTumunuSec->click();
        QCOMPARE(ticked(settings.CheckListBox1).size(), 7);
        settings.btnSecimiKaldir->click();
        QVERIFY(ticked(settings.CheckListBox1).isEmpty());
        settings.btnAciklama->click();
        QCOMPARE(ui->lastText(), QStringLiteral("Bu İşlem Program Modüllerini Silmez!!\n\n"
                                               "Modüller İnternetten İndirilirken Bir Sorunla Karşılaşılmışsa, \n\n"
                                               "Modülleri Tekrar İnternetten İndirmek Amacıyla Kullanılır!!"));
        ui->answer(Answer::No);
        settings.btnTemizle->click();   // No: nothing happens
        // One message is the explanation, the other the question answered with No; no result
        // message follows.
        QCOMPARE(ui->messages.size(), 2);
        TfYardim help;
        SaveScreenshot(&help, QStringLiteral("updater_yardim.png"));
        LogEkle(QStringLiteral("BAKIM modülü tempden çıkartılamadı"));
        // The log window is not a member of any window made here, so it is looked for by name
        // among the application's top-level widgets, once a line has been added.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("FormLog")) SaveScreenshot(w, QStringLiteral("updater_log.png"));
        // This text works as a command: it empties the log and is not kept as a line itself.
        LogEkle(QStringLiteral("__clear_all"));
        QVERIFY(LogLines().isEmpty());
    }
};

VELMORA_TEST_MAIN(TstUpdaterFlow)
#include "tst_updater_flow.moc"
