// The real update program in its own process, against a firm selection and a login that wait
// in another process.
#include "core/settings/settings_store.h"
#include "tests/support/test_main.h"
#include "tests/updater/updater_fixture.h"

#include <QElapsedTimer>
#include <QSettings>

using namespace updater_test;

class TstOstrevanRun : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    PgConnection m_admin;
    QString m_folder;
    QProcessEnvironment m_env;
    const QStringList m_keys{"OSTREVAN", "TORVELA", "VELMORA", "BAKIM", "LISTE", "ZIDAR", "DIGER"};

    void setVersions(const QString &tableBakim)
    {
        QSettings ini(m_folder + QStringLiteral("Velmora.INI"), QSettings::IniFormat);
        for (const QString &k : m_keys) {
            m_admin.exec(QStringLiteral("DELETE FROM ") + k);
            m_admin.exec(QStringLiteral("INSERT INTO ") + k + QStringLiteral(" (VERSION, DATA) VALUES (:V, 'x')"),
                         {{QStringLiteral("V"), k == u"BAKIM" ? tableBakim : QStringLiteral("6.0.1")}});
            ini.setValue(QStringLiteral("SERVER/") + k, QStringLiteral("6.0.1"));
        }
    }
    // The user's "ServerAdi" as the main program keeps it.
    void setServerName(const QString &name)
    {
        QSettings reg(m_tmp.path() + QStringLiteral("/config/Dorvanta/Velmora Norva DMS.conf"), QSettings::IniFormat);
        reg.setValue(QStringLiteral("SERVER/ServerAdi"), name);
    }
    std::unique_ptr<QProcess> start(const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(m_env);
        p->start(m_folder + QStringLiteral("Ostrevan"), args);
        p->waitForStarted(10000);
        return p;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_folder = m_tmp.path() + QStringLiteral("/program/");
        QDir().mkpath(m_folder);
        QVERIFY(QFile::copy(QStringLiteral(UPDATER_OSTREVAN), m_folder + QStringLiteral("Ostrevan")));
        m_admin.open(TestDatabase::instance().adminSettings(QStringLiteral("norvam")));
        // The waiting forms and the program share the signal folder and the user settings.
        qputenv("VELMORA_SIGNAL_DIR", (m_tmp.path() + QStringLiteral("/signal")).toUtf8());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_tmp.path() + QStringLiteral("/config"));
        m_env.insert(QStringLiteral("VELMORA_DB_NAME"), TestDatabase::instance().name());
        m_env.insert(QStringLiteral("VELMORA_ALIAS_FILE"), m_tmp.path() + QStringLiteral("/aliases.ini"));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The external alias leads to the database; the registry names an unreachable server.
        QSettings aliases(m_tmp.path() + QStringLiteral("/aliases.ini"), QSettings::IniFormat);
        aliases.setValue(QStringLiteral("ConnectTo/NORVAVELMORA2_DIS"),
                         QStringLiteral("DBMSSOCN,%1,%2").arg(qEnvironmentVariable("VELMORA_DB_HOST", QStringLiteral("127.0.0.1")),
                                                             qEnvironmentVariable("VELMORA_DB_PORT", QStringLiteral("5432"))));
    }

    // Nothing newer: no window, exit code 0, the waiting forms untouched; "-OUT" reaches the
    // database through the external alias whatever the user's server name says.
    void nothingNewerQuietExit()
    {
        setVersions(QStringLiteral("6.0.0.9"));
        setServerName(QStringLiteral("127.0.0.1,1"));
        FakeModule firm(QStringLiteral(UPDATER_FAKE_MODULE), {QStringLiteral("--form"), QStringLiteral("TFormFirmaSec")});
        FakeModule login(QStringLiteral(UPDATER_FAKE_MODULE), {QStringLiteral("--form"), QStringLiteral("TPassWordDlg")});
        QVERIFY(firm.ready() && login.ready());
        auto p = start({QStringLiteral("1"), QStringLiteral("-out")});
        QVERIFY(p->waitForFinished(20000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        QVERIFY(firm.running());
        QVERIFY(login.running());
    }

    // One newer module: both waiting forms are closed; the program stays with its list. A
    // second silent start meanwhile ends at once (one run per program folder).
    void newerModuleClosesLogin()
    {
        setVersions(QStringLiteral("6.0.2"));
        setServerName(QString());
        m_env.insert(QStringLiteral("VELMORA_ALIAS_FILE"), m_tmp.path() + QStringLiteral("/none.ini"));
        FakeModule firm(QStringLiteral(UPDATER_FAKE_MODULE), {QStringLiteral("--form"), QStringLiteral("TFormFirmaSec")});
        FakeModule login(QStringLiteral(UPDATER_FAKE_MODULE), {QStringLiteral("--form"), QStringLiteral("TPassWordDlg")});
        QVERIFY(firm.ready() && login.ready());
        auto p = start({QStringLiteral("1")});
        QVERIFY(firm.waitEnded(20000));
        QVERIFY(login.waitEnded(5000));
        QCOMPARE(firm.process().exitCode(), 3);
        QCOMPARE(login.process().exitCode(), 3);
        QVERIFY(!p->waitForFinished(300));   // the module list waits for the user

        QElapsedTimer t;
        t.start();
        auto second = start({QStringLiteral("1")});
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(t.elapsed() < 5000);
        p->kill();
        p->waitForFinished(5000);
    }
};

VELMORA_TEST_MAIN(TstOstrevanRun)
#include "tst_ostrevan_run.moc"
