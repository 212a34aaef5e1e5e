// velmora-dbinstall: creates or updates the suite's database on a server.
#include "core/installer/db_installer.h"
#include "core/installer/workstation_ini.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QTextStream>

// Gathers the settings of one installation from the command line and the environment, runs the
// installer with them, and can then write the INI for the workstations. Most options without an
// environment fallback have a fixed default or stay empty, and an empty login name means that
// login is not set up. The INI comes last because it describes a server whose installation has
// succeeded. The process ends with 0 on success, 1 when the installation or the INI fails, and 2
// when a password file cannot be opened.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-dbinstall"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Velmora veritabanı kurulumu"));
    p.addHelpOption();
    // Read before the options are built, since their defaults come from it: a value on the command
    // line wins over the variable, and the literal here counts only when the variable is not set.
    const auto env = QProcessEnvironment::systemEnvironment();
    QCommandLineOption host(QStringLiteral("host"), QStringLiteral("server host"), QStringLiteral("host"),
                            env.value(QStringLiteral("VELMORA_DB_HOST"), QStringLiteral("127.0.0.1")));
    QCommandLineOption port(QStringLiteral("port"), QStringLiteral("server port"), QStringLiteral("port"),
                            env.value(QStringLiteral("VELMORA_DB_PORT"), QStringLiteral("55432")));
    QCommandLineOption user(QStringLiteral("user"), QStringLiteral("admin login"), QStringLiteral("user"),
                            env.value(QStringLiteral("VELMORA_DB_ADMIN"), QStringLiteral("velmora_admin")));
    QCommandLineOption pwFile(QStringLiteral("password-file"),
                              QStringLiteral("file holding the admin password (else VELMORA_DB_ADMIN_PASSWORD)"),
                              QStringLiteral("file"), env.value(QStringLiteral("VELMORA_DB_ADMIN_PASSWORD_FILE")));
    // ensureDatabase() accepts only a lower-case name of up to 63 letters, digits and underscores
    // that does not start with a digit; anything else ends the run with a DbError.
    QCommandLineOption db(QStringLiteral("database"), QStringLiteral("database name"), QStringLiteral("name"),
                          QStringLiteral("velmora"));
    // The SQL travels inside the program; a folder given here replaces it (development).
    QCommandLineOption root(QStringLiteral("source-root"),
                            QStringLiteral("folder with the sql/ folders instead of the program's own"),
                            QStringLiteral("dir"), kSqlResourceRoot);
    QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("load the demo data"));
    QCommandLineOption appUser(QStringLiteral("app-user"), QStringLiteral("login role of the programs"),
                               QStringLiteral("role"));
    QCommandLineOption appPwFile(QStringLiteral("app-password-file"), QStringLiteral("its password"),
                                 QStringLiteral("file"));
    QCommandLineOption updUser(QStringLiteral("update-user"), QStringLiteral("login role of the update program"),
                               QStringLiteral("role"));
    QCommandLineOption updPwFile(QStringLiteral("update-password-file"), QStringLiteral("its password"),
                                 QStringLiteral("file"));
    QCommandLineOption lockWait(QStringLiteral("lock-wait"),
                                QStringLiteral("seconds to wait for another install on the server"),
                                QStringLiteral("seconds"), QStringLiteral("600"));
    // The workstations' installation INI for this server, written after a successful install.
    QCommandLineOption wsIni(QStringLiteral("workstation-ini"),
                             QStringLiteral("write the workstations' installation INI (needs --app-user)"),
                             QStringLiteral("file"));
    QCommandLineOption wsAddress(QStringLiteral("server-address"),
                                 QStringLiteral("host,port of this server as the workstations reach it"),
                                 QStringLiteral("address"));
    p.addOptions({host, port, user, pwFile, db, root, demo, appUser, appPwFile, updUser, updPwFile, lockWait,
                  wsIni, wsAddress});
    // Exits the process itself on --help or an unknown option, so nothing below runs then.
    p.process(app);

    QTextStream err(stderr);
    // A named file wins over the variable. Its text is trimmed, so "abc" with a line break at the
    // end gives "abc", and a password with outer spaces can only come through the variable, which
    // is taken as it stands. A variable that is not set gives an empty password without an error.
    auto readSecret = [&](const QString &file, const QString &envName) -> QString {
        if (!file.isEmpty()) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                err << "Parola dosyası okunamadı: " << file << "\n";
                std::exit(2);
            }
            return QString::fromUtf8(f.readAll()).trimmed();
        }
        return env.value(envName);
    };

    InstallOptions o;
    o.server.host = p.value(host);
    o.server.port = p.value(port).toInt();
    o.server.user = p.value(user);
    o.server.password = readSecret(p.value(pwFile), QStringLiteral("VELMORA_DB_ADMIN_PASSWORD"));
    o.server.database = p.value(db);
    o.server.applicationName = QStringLiteral("velmora-dbinstall");
    o.sourceRoot = p.value(root);
    // Only a request: run() leaves the demo rows out when the database already exists.
    o.demo = p.isSet(demo);
    o.appUser = p.value(appUser);
    // Read only when a login is named, so a password file given without one is never opened.
    if (!o.appUser.isEmpty()) o.appPassword = readSecret(p.value(appPwFile), QStringLiteral("VELMORA_APP_DB_PASSWORD"));
    o.updateUser = p.value(updUser);
    if (!o.updateUser.isEmpty())
        o.updatePassword = readSecret(p.value(updPwFile), QStringLiteral("VELMORA_UPDATE_DB_PASSWORD"));
    // Passed on in milliseconds, 600 as 600000; 0 or less switches the server's lock timeout off
    // and waits without limit.
    o.roleLockWaitSeconds = p.value(lockWait).toInt();
    try {
        // The installer works on its own copy; o is still needed below for the INI.
        DbInstaller inst(o);
        inst.run();
        for (const QString &l : inst.log()) QTextStream(stdout) << l << "\n";
        if (p.isSet(wsIni)) {
            const QString address = p.value(wsAddress).isEmpty() ? o.server.host + u',' + QString::number(o.server.port)
                                                                 : p.value(wsAddress);
            // Without an application login nothing is written. The installation is already
            // committed here, so the status 1 below concerns the INI alone.
            if (o.appUser.isEmpty() ||
                !WriteWorkstationIni({p.value(wsIni), address, o.server.database, o.appUser, o.appPassword,
                                      o.updateUser, o.updatePassword})) {
                err << "İstemci ayar dosyası yazılamadı: " << p.value(wsIni) << "\n";
                return 1;
            }
        }
        return 0;
    } catch (const DbError &e) {
        // A database made by this run has had its drop attempted by now; in one that existed
        // before, migrations already committed stay.
        err << "Kurulum başarısız: " << e.message() << "\n";
        return 1;
    }
}
