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
    // Settings of the programs' own login (the app role of the installer).
    ConnectionSettings appSettings(const QString &searchPath = {}) const;
    QString appUser() const { return m_appUser; }
    QString appPassword() const { return m_appPassword; }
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

// Makes `connection` act for `login` on the server as an accepted password does: a login
// session bound to the connection's server process, so the procedures that record their
// user take this login. A missing RIGHTS row is made; a given personnel code is stored in it.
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
