// A running Velmora, started the way the run command starts it (the database password only
// as the name of its file), holds no password in its environment.
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the built program as a child process with a prepared environment, then reads that
// process's environment block from /proc and searches its raw bytes for the password. The password
// reaches the child as the path of a temporary file, while inherited variables that could carry it
// are removed first. The block has to be read while the child still runs; the child is killed
// before the contents are judged.
class TstProgramEnvironment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void environHoldsNoPassword()
    {
        const QString program = QStringLiteral(VELMORA_BUILD_ROOT "/velmora/Velmora");
        if (!QFile::exists(program)) QSKIP("Velmora is not built");
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString password = TestDatabase::instance().preLoginPassword();
        QVERIFY(!password.isEmpty());
        const QString file = tmp.filePath(QStringLiteral("app.pass"));
        {
            // The inner scope closes the file, so the password is flushed to disk before the child
            // can read it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(password.toUtf8());
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Values inherited from the shell that runs the test would show up in the child and be
        // blamed on the program.
        for (const char *name : {"VELMORA_APP_DB_PASSWORD", "VELMORA_UPDATE_DB_PASSWORD", "VELMORA_DB_ADMIN_PASSWORD",
                                 "VELMORA_DB_ADMIN_PASSWORD_FILE", "VELMORA_DB_ADMIN"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("VELMORA_APP_DB_PASSWORD_FILE"), file);
        env.insert(QStringLiteral("VELMORA_DB_NAME"), TestDatabase::instance().name());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("VELMORA_PROGRAM_FOLDER"), tmp.filePath(QStringLiteral("program")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {});
        QVERIFY(p.waitForStarted(10000));
        // Long enough to read its settings and open its first connection.
        QTest::qWait(3000);
        QFile environ(QStringLiteral("/proc/%1/environ").arg(p.processId()));
        QVERIFY2(environ.open(QIODevice::ReadOnly), "the program ended early");
        const QByteArray seen = environ.readAll();
        p.kill();
        p.waitForFinished(5000);
        // This positive check comes first: it proves the block was really read, since an empty
        // read would satisfy the two negative checks below.
        QVERIFY(seen.contains(QByteArray(QByteArray("VELMORA_APP_DB_PASSWORD_FILE=") + QFile::encodeName(file))));
        QVERIFY(!seen.contains(password.toUtf8()));
        // The "=" directly after PASSWORD keeps the _FILE variable, which has to be there, from
        // matching.
        QVERIFY(!seen.contains("VELMORA_APP_DB_PASSWORD="));
    }
};

VELMORA_TEST_MAIN(TstProgramEnvironment)
#include "tst_program_environment.moc"
