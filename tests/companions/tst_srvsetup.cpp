// The connection set-up program: its aliases and messages over the alias store, its exit code,
// and the built program run on its own.
#include "companions/srvsetup_run.h"
#include "core/runtime/runtime_state.h"
#include "core/settings/settings_store.h"
#include "core/startup/client_aliases.h"
#include "tests/core/tst_startup_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>

namespace {
// Three different addresses, so an alias written from the wrong setting shows up in the
// comparison.
const QString kBase = QStringLiteral("10.1.1.1,9421");
const QString kExternal = QStringLiteral("85.2.2.2,9436");
const QString kInternal = QStringLiteral("192.168.3.3,1433");
const QString kDone1 = QStringLiteral("Yeni sunucu odbc dış ayarlaması yapıldı.");
const QString kDone2 = QStringLiteral("Yeni sunucu odbc iç ayarlaması yapıldı.");
// Only the beginning of the failure message; the reason follows after the line break.
const QString kFailed = QStringLiteral("Yeni sunucu odbc ayarlaması yapılamadı!.\r\n");
} // namespace

class TestSrvSetup : public QObject {
    Q_OBJECT
    std::unique_ptr<StartupTestEnv> env;

    // Puts the three addresses into the installation settings under the same alias names that the
    // store uses. sync writes them to disk at once, so the code under test can read them from the
    // file.
    void writeAddresses()
    {
        QSettings ini(env->path(QStringLiteral("install.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Aliases/") + kDefaultServerName, kBase);
        ini.setValue(QStringLiteral("Aliases/") + kExternalAlias, kExternal);
        ini.setValue(QStringLiteral("Aliases/") + kInternalAlias, kInternal);
        ini.sync();
    }

private slots:
    void initTestCase() { env = std::make_unique<StartupTestEnv>(); }
    void init()
    {
        // Each run starts without an alias file and with fresh runtime state. The variable is set
        // again every time because the unwritable case points it below a plain file, which would
        // otherwise carry over to the next test.
        ResetRuntimeState();
        QFile::remove(env->aliasFile());
        qputenv("VELMORA_ALIAS_FILE", env->aliasFile().toUtf8());
        writeAddresses();
    }

    void run_data()
    {
        QTest::addColumn<QString>("store");        // "missing", "base present", "unwritable"
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("baseValue");    // "NORVAVELMORA" read back afterwards
        QTest::newRow("base alias missing") << "missing" << QStringList{kDone1, kDone2} << 0 << (kLibTcp + u',' + kBase);
        QTest::newRow("base alias present") << "base present" << QStringList{kDone1, kDone2} << 0
                                            << QStringLiteral("DBMSSOCN,10.9.9.9,1433");
        QTest::newRow("unwritable store") << "unwritable" << QStringList{} << 1 << QString();
    }
    void run()
    {
        QFETCH(QString, store);
        QFETCH(QStringList, messages);
        QFETCH(int, exitCode);
        QFETCH(QString, baseValue);
        // Seeded through the same store class that reads it back, so the value has the form the
        // program would find.
        if (store == u"base present")
            QVERIFY(ClientAliasStore().write(kDefaultServerName, QStringLiteral("DBMSSOCN,10.9.9.9,1433")));
        QString blocked;
        if (store == u"unwritable") {
            // The store's folder is a plain file: nothing can be written below it.
            blocked = env->path(QStringLiteral("blocked"));
            QFile f(blocked);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            qputenv("VELMORA_ALIAS_FILE", (blocked + QStringLiteral("/aliases.ini")).toUtf8());
        }
        ScriptedUiScope ui;
        QCOMPARE(RunSrvSetup(), exitCode);
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Velmora Sql Configurasyon"));
        QVERIFY(ui->startedPrograms.isEmpty());
        if (store == u"unwritable") {
            // The base alias fails silently; each working alias reports its failure and reason.
            QCOMPARE(ui->messages.size(), 2);
            for (const ShownMessage &m : ui->messages) {
                QCOMPARE(m.kind, MsgKind::Error);
                QVERIFY2(m.text.startsWith(kFailed), qPrintable(m.text));
                // Text beyond the fixed beginning proves that a reason was added, without tying
                // the test to its wording.
                QVERIFY2(m.text.size() > kFailed.size(), qPrintable(m.text));
            }
            // With no store to read back, the checks below do not apply; this row's messages and
            // baseValue are not compared.
            return;
        }
        // Compares the order too: the external alias is reported before the internal one.
        QCOMPARE(ui->texts(), messages);
        QCOMPARE(ClientAliasStore().read(kDefaultServerName), baseValue);
        QCOMPARE(ClientAliasStore().read(kExternalAlias), kLibTcp + u',' + kExternal);
        QCOMPARE(ClientAliasStore().read(kInternalAlias), kLibTcp + u',' + kInternal);
    }

    // The built program writes the store on its own and no longer says it is unavailable.
    void builtProgramWritesTheStore()
    {
        QProcess p;
        // The child gets a copy of this process's environment with two values set: the offscreen
        // platform lets it run without a display, and the alias file is the one polled below.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("VELMORA_ALIAS_FILE"), env->aliasFile());
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(SRVSETUP_PROGRAM), {});
        QVERIFY(p.waitForStarted(10000));
        QElapsedTimer t;
        // The program stays open at its message, so its end cannot be waited for. Instead the
        // store is read every 100 ms for up to 20 seconds until the external alias appears; a
        // timeout then fails in the comparisons.
        t.start();
        while (ClientAliasStore().read(kExternalAlias).isEmpty() && t.elapsed() < 20000) QTest::qWait(100);
        QCOMPARE(ClientAliasStore().read(kDefaultServerName), kLibTcp + u',' + kBase);
        QCOMPARE(ClientAliasStore().read(kExternalAlias), kLibTcp + u',' + kExternal);
        // Its first message waits for a person; the test ends the process it started.
        p.kill();
        // Waits for the killed process to end, so that its error output is complete when read. Its
        // exit code means nothing after a kill and is not checked.
        p.waitForFinished(5000);
        QVERIFY(!QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("henüz kullanılamıyor")));
    }
};

VELMORA_TEST_MAIN(TestSrvSetup)
#include "tst_srvsetup.moc"
