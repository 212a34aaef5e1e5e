#pragma once
// Each test executable gets a fresh database cloned from the template that the test run
// built once (scripts/run-tests.sh). Connection data comes from the environment:
//   VELMORA_DB_HOST, VELMORA_DB_PORT, VELMORA_DB_ADMIN, VELMORA_DB_ADMIN_PASSWORD(_FILE),
//   VELMORA_TEST_TEMPLATE (default velmora_tpl), VELMORA_APP_DB_PASSWORD(_FILE).

#include "core/db/pg_connection.h"

#include <QString>

class TestDatabase {
public:
    // The clone for this process; created on first use, dropped at exit.
    static TestDatabase &instance();

    QString name() const { return m_name; }
    QString firmSchema() const { return QStringLiteral("norva2026"); }
    // Admin connection settings to the clone, with the given search path.
    ConnectionSettings adminSettings(const QString &searchPath = {}) const;
    // Settings of the demo administrator signed in as the login dialog signs him in: his own
    // database role with his password (the server checked it, SP_GET_RIGHTS let him in).
    // Signed in once per clone; the connections a test opens with them are his.
    ConnectionSettings appSettings(const QString &searchPath = {}) const;
    QString appUser() const;       // the signed-in administrator's database role
    QString appPassword() const;   // his password
    // The pre-login login of the installation (the installer's --app-user), whose password
    // every workstation holds: it reads the firm list and runs the login functions only.
    ConnectionSettings preLoginSettings(const QString &searchPath = {}) const;
    QString preLoginUser() const { return m_appUser; }
    QString preLoginPassword() const { return m_appPassword; }
    // Server settings without a database (for installer tests).
    ConnectionSettings serverSettings() const { return m_server; }

    // Drops and clones again (for tests that must start from the template mid-run).
    void recreate();
    ~TestDatabase();

private:
    TestDatabase();
    void create();
    void drop();

    ConnectionSettings m_server;
    QString m_template, m_name, m_appUser, m_appPassword;
};

// The demo administrator and his password.
inline const QString kDemoAdminLogin = QStringLiteral("admin");
inline const QString kDemoAdminPassword = QStringLiteral("YONetim26");

// Settings of `login` signed in with `password` through the login dialog's sign-in (his own
// role, the server checking the password), on the firm schema or `searchPath`. Throws DbError
// when the server refuses him or the password state does not let him in.
ConnectionSettings SignedInSettings(const QString &login, const QString &password, const QString &searchPath = {});

// Opens `connection` again signed in as `login` (on the schema it was on), so the server's
// procedures that record their user take this login. A missing RIGHTS row is made; a given
// personnel code is stored in it. A demo user signs in with his demo password; any other
// login gets a test password (hash and server password) first.
void BindTestSession(PgConnection &connection, const QString &login, const QString &personnelCode = {});

// Stores the module rights of `user` that the server checks on writes in its RIGHTS row (made
// when missing), as the login would have read them: the server then grants the test's user
// what the forms see in CurrentUser.
struct t_user;
void StoreTestRights(const t_user &user);

// Reads a secret from VAR or from the file named in VAR_FILE.
QString envSecret(const char *name);

// Runs a test's fixture statements in order. The first that fails gives the server's text and
// the statement's first `shown` characters; an empty text means every statement ran.
template <size_t N>
QString RunFixture(PgConnection &connection, const char *const (&statements)[N], int shown = 120)
{
    for (const char *sql : statements) {
        try {
            connection.exec(QString::fromUtf8(sql));
        } catch (const DbError &e) {
            return e.serverText() + QStringLiteral("\n") + QString::fromUtf8(sql).left(shown);
        }
    }
    return {};
}
