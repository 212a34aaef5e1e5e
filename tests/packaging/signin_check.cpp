// velmora-signin-check LOGIN PASSWORD-FILE: signs in to the installation's database as a
// workstation program does, with what the installed workstation holds: the installation INI
// (database, the programs' login and its password), the login's client certificate and key
// beside it, the server name NORVAVELMORA resolved
// through the alias store that srvsetup wrote, the firm of the firm list, and the server's
// password check of the user. Prints the user's name and exits 0 when the server accepted
// him as his own database role; 1 with the reason otherwise. The package test runs it in the fresh root.
#include "core/db/pg_connection.h"
#include "core/login/sign_in.h"
#include "core/startup/client_aliases.h"
#include "core/startup/installation_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: velmora-signin-check LOGIN PASSWORD-FILE\n";
        return 2;
    }
    QFile pw(args[2]);
    if (!pw.open(QIODevice::ReadOnly)) {
        err << "cannot read " << args[2] << "\n";
        return 2;
    }
    const QString password = QString::fromUtf8(pw.readAll()).trimmed();
    try {
        const QString user = Installation::dbUserName(), dbPassword = Installation::dbPassword();
        PgConnection hq;
        hq.open(ServerConnectionSettings(kDefaultServerName, QStringLiteral("norvam"), user, dbPassword));
        const PgResult firms = hq.exec(QStringLiteral("SELECT lower(DATABASE_NAME) FROM norvam.FIRMALAR ORDER BY YILI DESC LIMIT 1"));
        if (firms.rowCount() == 0) {
            err << "no firm in the firm list\n";
            return 1;
        }
        PgConnection firm;
        firm.open(ServerConnectionSettings(kDefaultServerName, firms.value(0, 0).toString(), user, dbPassword));
        PgConnection own;
        const SignInAnswer a = SignIn(firm, args[1], password, own);
        const PgResult &r = a.rights;
        if (!a.ownConnection || r.rowCount() != 1 || r.isNull(0, r.columnIndex(QStringLiteral("LOGIN_NAME")))) {
            err << "the server refused " << args[1] << "\n";
            return 1;
        }
        out << r.value(0, QStringLiteral("USER_NAME")).toString() << "\n";
        return 0;
    } catch (const DbError &e) {
        err << e.message() << "\n";
        return 1;
    }
}
