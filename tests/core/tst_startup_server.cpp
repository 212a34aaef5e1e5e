// Client aliases, server-name resolution, the server-choice dialog and the local close signal.
#include "core/startup/client_aliases.h"
#include "core/startup/close_signal.h"
#include "core/startup/installation_settings.h"
#include "core/startup/server_choice.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

class TestStartupServer : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;

    void resetStore()
    {
        QFile::remove(env->aliasFile());
        QFile::remove(env->path(QStringLiteral("install.ini")));
        SetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), 2, QString());
        ServerName = kDefaultServerName;
    }
    static bool startedSrvsetup(const ScriptedUi &ui)
    {
        // The folder in front of the program is ignored; the slash in the pattern keeps a longer
        // name that ends in srvsetup from matching.
        for (const QStringList &p : ui.startedPrograms)
            if (p.value(0).endsWith(QStringLiteral("/srvsetup"))) return true;
        return false;
    }

private slots:
    void initTestCase() { env = std::make_unique<StartupTestEnv>(); }
    void init() { resetStore(); }

    // The return value tells whether something was written. The same alias and address a second
    // time give false, a new address gives true, and that address with N as third argument gives
    // true again, because the stored prefix changes from DBMSSOCN to DBNMPNTW.
    void aliasIsWrittenOnlyWhenItDiffers()
    {
        QVERIFY(sqlserveripayarla(QStringLiteral("X1"), QStringLiteral("10.0.0.5,9436")));
        QCOMPARE(ClientAliasStore().read(QStringLiteral("X1")), QStringLiteral("DBMSSOCN,10.0.0.5,9436"));
        QVERIFY(!sqlserveripayarla(QStringLiteral("X1"), QStringLiteral("10.0.0.5,9436")));
        QVERIFY(sqlserveripayarla(QStringLiteral("X1"), QStringLiteral("10.0.0.6,9436")));
        QVERIFY(sqlserveripayarla(QStringLiteral("X1"), QStringLiteral("10.0.0.6,9436"), QStringLiteral("N")));
        QCOMPARE(ClientAliasStore().read(QStringLiteral("X1")), QStringLiteral("DBNMPNTW,10.0.0.6,9436"));
    }

    // Each row reaches its address by another route: the alias store, the name itself split at the
    // comma with the space dropped, a bare host that gets port 5432, and an alias that stands in
    // install.ini but not in the store.
    void resolve_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("alias in store") << "STORED" << "10.1.1.1" << 7000;
        QTest::newRow("address and port") << "192.168.5.9, 6543" << "192.168.5.9" << 6543;
        QTest::newRow("host only") << "db.example" << "db.example" << 5432;
        QTest::newRow("known alias not written yet") << "NORVAVELMORA2_DIS" << "172.16.0.2" << 9436;
    }
    void resolve()
    {
        QFETCH(QString, name);
        QFETCH(QString, host);
        QFETCH(int, port);
        ClientAliasStore().write(QStringLiteral("STORED"), QStringLiteral("DBMSSOCN,10.1.1.1,7000"));
        QSettings ini(env->path(QStringLiteral("install.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Aliases/NORVAVELMORA2_DIS"), QStringLiteral("172.16.0.2,9436"));
        // QSettings may delay its writes; this puts the alias into the file before ResolveServer
        // looks for it, while the ini object is still alive.
        ini.sync();
        const ServerAddress a = ResolveServer(name);
        QCOMPARE(a.host, host);
        QCOMPARE(a.port, port);
    }

    void unreadableServerNamesThrow()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, ResolveServer(QString()));
        QVERIFY_THROWS_EXCEPTION(DbError, ResolveServer(QStringLiteral("host,notaport")));
        QVERIFY_THROWS_EXCEPTION(DbError, ResolveServer(QStringLiteral("a,1,2")));
    }

    // The first pass has no aliases and an empty saved name: ServerName falls back to the default,
    // both aliases get the local address and srvsetup is started. The second pass finds the
    // aliases left by the first, so the saved name is taken over and srvsetup is not started.
    void startupSetupStartsSrvsetupOnlyWithoutExternalAlias()
    {
        ScriptedUiScope ui;
        sqlserverayarla();
        QCOMPARE(ServerName, kDefaultServerName);
        QVERIFY(startedSrvsetup(ui.ui()));
        QCOMPARE(ClientAliasStore().read(kExternalAlias), kLibTcp + u',' + Installation::localServerAddress());
        QCOMPARE(ClientAliasStore().read(kInternalAlias), kLibTcp + u',' + Installation::localServerAddress());

        // Without this, the srvsetup start recorded in the first pass would still be found by the
        // last check.
        ui->clear();
        SetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), 2, QStringLiteral("SRV9"));
        sqlserverayarla();
        QCOMPARE(ServerName, QStringLiteral("SRV9"));
        QVERIFY(!startedSrvsetup(ui.ui()));
    }

    void setupProgramWritesAllAliasesAndReports()
    {
        ScriptedUiScope ui;
        SrvSetupAliases();
        QCOMPARE(ui->texts(), (QStringList{QStringLiteral("Yeni sunucu odbc dış ayarlaması yapıldı."),
                                           QStringLiteral("Yeni sunucu odbc iç ayarlaması yapıldı.")}));
        for (const QString &a : {kDefaultServerName, kExternalAlias, kInternalAlias})
            QCOMPARE(ClientAliasStore().read(a), kLibTcp + u',' + Installation::localServerAddress());
        // An existing "NORVAVELMORA" alias is kept as it is.
        ClientAliasStore().write(kDefaultServerName, QStringLiteral("DBMSSOCN,10.0.0.9,1433"));
        SrvSetupAliases();
        QCOMPARE(ClientAliasStore().read(kDefaultServerName), QStringLiteral("DBMSSOCN,10.0.0.9,1433"));
    }

    // ServerName is the default here, and the dialog comes up preset to the internal alias. The
    // question is asked inside the constructor, so its answer is queued before the dialog object
    // is built.
    void dialogPresetToInternalAliasAsksBeforeShowing()
    {
        ScriptedUiScope ui;
        ui->answer(Answer::Yes);
        TFormSunucuSecDialog dlg(QStringLiteral("bağlantı yok"));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(ui->questions, QStringList{QStringLiteral("Yeni sunucu bağlantı ayarlaması yapılsın mı?")});
        QVERIFY(startedSrvsetup(ui.ui()));
        QCOMPARE(dlg.currentValue(), kInternalAlias);
        QCOMPARE(dlg.findChild<QPlainTextEdit *>(QStringLiteral("memoHata"))->toPlainText(),
                 QStringLiteral("bağlantı yok"));
    }

    void dialogAsksOnlyForAliases()
    {
        ScriptedUiScope ui;
        ServerName = QStringLiteral("10.9.9.9,5000");
        TFormSunucuSecDialog dlg{QString()};
        QVERIFY(ui->questions.isEmpty());
        QCOMPARE(dlg.currentValue(), ServerName);
        auto *list = dlg.findChild<QComboBox *>(QStringLiteral("cbSunucu"));
        list->setCurrentIndex(3);   // an address entry
        QVERIFY(ui->questions.isEmpty());
        // Selecting an alias asks from within setCurrentIndex, so the answer must already be
        // waiting.
        ui->answer(Answer::No);
        list->setCurrentIndex(list->findData(kExternalAlias));
        QCOMPARE(ui->questions.size(), 1);
        QVERIFY(!startedSrvsetup(ui.ui()));
    }

    // OK tries the chosen server before the dialog may close. With the dead server the dialog
    // stays open and shows the error; once the value is changed to the test server the same button
    // accepts, and ChooseServer returns the choice and stores it.
    void failedTestKeepsDialogOpenAndGoodServerIsStored()
    {
        ScriptedUiScope ui;
        ServerName = StartupTestEnv::deadServer();
        QString chosen;
        ui->onDialog(QStringLiteral("FormSunucuSecDialog"), [&](QDialog *d) {
            auto *dlg = static_cast<TFormSunucuSecDialog *>(d);
            auto *ok = d->findChild<QPushButton *>(QStringLiteral("btnTamam"));
            QTest::mouseClick(ok, Qt::LeftButton);
            if (d->result() == QDialog::Accepted) return int(QDialog::Accepted);
            // QVERIFY leaves its function with a plain return, which does not fit a handler that
            // returns int. The checks therefore sit in a void lambda called at once; a failed
            // check ends that lambda, and the handler still goes on to finish the dialog.
            [&] {
                QVERIFY(ui->shownContaining(QStringLiteral("Sunucuya bağlanılamadı!. Hata:")));
                QVERIFY(!d->findChild<QPlainTextEdit *>(QStringLiteral("memoHata"))->toPlainText().isEmpty());
            }();
            dlg->setCurrentValue(StartupTestEnv::testServer());
            QTest::mouseClick(ok, Qt::LeftButton);
            return d->result();
        });
        chosen = ChooseServer(QStringLiteral("ilk hata"));
        QCOMPARE(chosen, StartupTestEnv::testServer());
        QCOMPARE(ServerName, chosen);
        QCOMPARE(GetRegistryValue(QString(), QStringLiteral("SERVER"), QStringLiteral("ServerAdi"), 2), chosen);
    }

    void eminDegilimGivesUp()
    {
        ScriptedUiScope ui;
        ServerName = StartupTestEnv::deadServer();
        ui->onDialog(QStringLiteral("FormSunucuSecDialog"), [](QDialog *d) {
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btnEminDegilim")), Qt::LeftButton);
            return d->result();
        });
        QCOMPARE(ChooseServer(QString()), QString());
        QCOMPARE(ServerName, StartupTestEnv::deadServer());
    }

    void closeSignalReachesEveryListeningForm()
    {
        QVERIFY(!RequestCloseForm(QStringLiteral("TFormTestSignal")));
        int closed = 0, other = 0;
        {
            FormCloseListener first(QStringLiteral("TFormTestSignal"), [&] { ++closed; });
            FormCloseListener second(QStringLiteral("TFormTestSignal"), [&] { ++closed; });
            FormCloseListener unrelated(QStringLiteral("TFormOther"), [&] { ++other; });
            QVERIFY(first.isListening() && second.isListening());
            QVERIFY(RequestCloseForm(QStringLiteral("TFormTestSignal")));
            QTRY_COMPARE(closed, 2);
            // QTRY_COMPARE returns as soon as both calls are in. These 50 ms of event handling
            // give a wrongly addressed call time to arrive before other is checked.
            QTest::qWait(50);
            QCOMPARE(other, 0);
        }
        // The listeners ended with the block above, so the same name has nobody left to answer it.
        QVERIFY(!RequestCloseForm(QStringLiteral("TFormTestSignal")));
    }
};

VELMORA_TEST_MAIN(TestStartupServer)
#include "tst_startup_server.moc"
