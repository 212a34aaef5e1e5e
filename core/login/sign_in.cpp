/*
 * Finds the database role of a login, tries to connect as that role with the typed password, and
 * reads the rights row on that connection or, failing that, on the pre-login one.
 */
#include "core/login/sign_in.h"

SignInAnswer SignIn(PgConnection &preLogin, const QString &login, const QString &password, PgConnection &own)
{
    SignInAnswer a;
    a.role = preLogin.exec(QStringLiteral("SELECT FN_USER_ROLE(:LOGIN)"), {{QStringLiteral("LOGIN"), login}})
                 .value(0, 0)
                 .toString();
    // Closed first, so that isOpen() below speaks of this attempt and not of an earlier
    // connection.
    own.close();
    // An empty role or password skips the attempt and leaves the answer to preLogin.
    if (!a.role.isEmpty() && !password.isEmpty()) {
        ConnectionSettings s = preLogin.settings();
        s.user = a.role;
        s.password = password;
        try {
            own.open(s);
        } catch (const DbError &) {
            own.close();
        }
    }
    a.ownConnection = own.isOpen();
    PgConnection &conn = a.ownConnection ? own : preLogin;
    a.rights = conn.exec(QStringLiteral("SELECT * FROM SP_GET_RIGHTS(:LOGIN, :PASS)"),
                         {{QStringLiteral("LOGIN"), login}, {QStringLiteral("PASS"), password}});
    return a;
}
