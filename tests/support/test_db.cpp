/*
 * Gives a test program a PostgreSQL database of its own, cloned from a template, and the settings
 * to connect to it as administrator, before login or as a signed-in user. The clone is made on the
 * first call of TestDatabase::instance and dropped, with its roles, when the program ends. create
 * has to set up the users' roles before signInOn can open a session under one; the role prefixes
 * and the administrator's settings live in statics that the functions here share. BindTestSession
 * moves an open connection to a given login, and StoreTestRights writes that login's rights.
 */
#include "tests/support/test_db.h"
#include "tests/support/user_login.h"
#include "core/login/sign_in.h"

#include "core/runtime/runtime_state.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <cstdlib>

// The variable itself wins; otherwise the file named by the same variable with _FILE added is
// read. Only the file's content is trimmed, which removes a closing line break. Empty when neither
// gives anything.
QString envSecret(const char *name)
{
    const auto env = QProcessEnvironment::systemEnvironment();
    const QString direct = env.value(QString::fromLatin1(name));
    if (!direct.isEmpty()) return direct;
    QFile f(env.value(QString::fromLatin1(name) + QStringLiteral("_FILE")));
    if (!f.fileName().isEmpty() && f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll()).trimmed();
    return {};
}

namespace {
// This clone's users' roles start with the first, the template's with the second.
QString &rolePrefix()
{
    // Empty until create has read the new prefix back, and again after drop, which leaves roles
    // alone while it is empty.
    static QString p;
    return p;
}
QString &templatePrefix()
{
    static QString p;
    return p;
}
// The administrator's signed-in settings of this clone (made on first use).
ConnectionSettings &signedInAdmin()
{
    // An empty user means not signed in yet; drop resets it, because the role behind it goes away
    // with the clone.
    static ConnectionSettings s;
    return s;
}
// The demo users' passwords (README, demo/40_demo_users.sql).
QString demoPassword(const QString &login)
{
    static const QHash<QString, QString> pw{{kDemoAdminLogin, kDemoAdminPassword},
                                            {QStringLiteral("ayse.kaya"), QStringLiteral("SUPerv26")},
                                            {QStringLiteral("mehmet.demir"), QStringLiteral("KULlan26")},
                                            {QStringLiteral("zeynep.arslan"), QStringLiteral("OTOmot26")},
                                            {QStringLiteral("burak.celik"), QStringLiteral("OTObus26")}};
    // An unknown login gives an empty text, which BindTestSession takes as a sign that it has to
    // set a password itself.
    return pw.value(login);
}
// Declared ahead because create and appSettings use it before its definition further down.
ConnectionSettings signInOn(const TestDatabase &t, const QString &login, const QString &password,
                            const QString &searchPath);
// The password of the other logins a test signs in through BindTestSession.
const QString kBoundUserPassword = QStringLiteral("BagliKul.Test26");
} // namespace

// The first call needs an existing QCoreApplication, whose name and process id go into the
// database name.
TestDatabase &TestDatabase::instance()
{
    static TestDatabase db;
    return db;
}

TestDatabase::TestDatabase()
{
    const auto env = QProcessEnvironment::systemEnvironment();
    m_server.host = env.value(QStringLiteral("VELMORA_DB_HOST"), QStringLiteral("127.0.0.1"));
    m_server.port = env.value(QStringLiteral("VELMORA_DB_PORT"), QStringLiteral("55432")).toInt();
    m_server.user = env.value(QStringLiteral("VELMORA_DB_ADMIN"), QStringLiteral("velmora_admin"));
    m_server.password = envSecret("VELMORA_DB_ADMIN_PASSWORD");
    // Databases are created and dropped from this one, as PostgreSQL cannot drop the database a
    // session is connected to.
    m_server.database = QStringLiteral("postgres");
    m_template = env.value(QStringLiteral("VELMORA_TEST_TEMPLATE"), QStringLiteral("velmora_tpl"));
    m_appUser = env.value(QStringLiteral("VELMORA_APP_DB_USER"), QStringLiteral("velmoraqwe"));
    m_appPassword = envSecret("VELMORA_APP_DB_PASSWORD");
    QString base = env.value(QStringLiteral("VELMORA_TEST_NAME"), QCoreApplication::applicationName()).toLower();
    // Leaves only characters that need no quoting, since the name is put into SQL as it is.
    // "Grid-Tests" with process id 4711 becomes "t_grid_tests_4711"; the cut to 40 characters
    // keeps the whole within PostgreSQL's limit of 63 bytes.
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    m_name = QStringLiteral("t_%1_%2").arg(base.left(40)).arg(QCoreApplication::applicationPid());
    create();
}

TestDatabase::~TestDatabase()
{
    // An exception leaving a destructor would end the program, so a failed drop is swallowed.
    try { drop(); } catch (...) {}
}

void TestDatabase::create()
{
    {
        PgConnection c;
        c.open(m_server);
        // Clears a leftover of the same name; FORCE ends the sessions still connected to it. The
        // two statements are sent separately because neither may run inside a transaction block,
        // which statements sent together would form.
        c.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        c.execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, m_template));
    }
    // Roles belong to the whole server: the clone gets a role prefix of its own, and each of
    // its users a role under it with the password his role of the template has, so tests that
    // run side by side never share a user's role. The user group stays the template's, which
    // the copied privileges name.
    PgConnection c;
    c.open(adminSettings());
    // The table is joined to itself to return both prefixes: n carries the new value, o the one
    // from before the update, which is the template's. Four random bytes give eight hex digits, so
    // the new prefix has nine characters, starting with a letter.
    const PgResult prefixes = c.exec(QStringLiteral(
        "UPDATE norvam.INSTALLATION n SET ROLE_PREFIX = 'u' || encode(public.gen_random_bytes(4), 'hex') "
        "FROM norvam.INSTALLATION o WHERE o.INST_ID = n.INST_ID RETURNING n.ROLE_PREFIX, o.ROLE_PREFIX"));
    rolePrefix() = prefixes.value(0, 0).toString();
    templatePrefix() = prefixes.value(0, 1).toString();
    // Walks the logins of each firm schema that really exists, creates their roles and copies the
    // stored password hash of the template's role. ALTER ROLE keeps an already hashed value as it
    // is, so the plain password is not needed. The inner format first builds the statement, which
    // is then executed; a role without a password in the template is left as it is.
    c.execScript(QStringLiteral(
        "DO $$DECLARE s text; l text; tpl text := '%1'; pw text; BEGIN "
        "FOR s IN SELECT DISTINCT lower(DATABASE_NAME) FROM norvam.FIRMALAR f "
        "          JOIN pg_namespace n ON n.nspname = lower(f.DATABASE_NAME) LOOP "
        "  FOR l IN EXECUTE format('SELECT LOGIN_NAME FROM %I.RIGHTS', s) LOOP "
        "    EXECUTE format('SELECT %I.FN_SYNC_USER_ROLE($1)', s) USING l; "
        "    IF to_regprocedure(format('%I.fn_sync_firm_group(varchar)', s)) IS NOT NULL THEN "
        "      EXECUTE format('SELECT %I.FN_SYNC_FIRM_GROUP($1)', s) USING l; "
        "    END IF; "
        "    EXECUTE format('SELECT a.rolpassword FROM pg_authid a WHERE a.rolname = %I.FN_USER_ROLE($1, $2)', s) "
        "       INTO pw USING l, tpl; "
        "    IF pw IS NOT NULL THEN "
        "      EXECUTE format('SELECT format(''ALTER ROLE %%I PASSWORD %%L'', %I.FN_USER_ROLE($1), $2)', s) "
        "         INTO pw USING l, pw; "
        "      EXECUTE pw; "
        "    END IF; "
        "  END LOOP; "
        "END LOOP; END$$")
                     .arg(templatePrefix()));
    // The administrator signs in now, before a test changes what a connection needs (its CA).
    signedInAdmin() = signInOn(*this, kDemoAdminLogin, kDemoAdminPassword, {});
}

void TestDatabase::drop()
{
    signedInAdmin() = ConnectionSettings();
    PgConnection c;
    c.open(m_server);
    // The database goes before the roles: PostgreSQL refuses to drop a role that still holds
    // privileges or objects in it.
    c.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    if (rolePrefix().isEmpty()) return;
    // starts_with takes the underscore literally, where LIKE would treat it as a wildcard, so only
    // roles under this clone's prefix are dropped.
    c.exec(QStringLiteral("DO $$DECLARE r name; BEGIN "
                          "FOR r IN SELECT rolname FROM pg_roles WHERE starts_with(rolname, '%1_') LOOP "
                          "EXECUTE format('DROP ROLE %I', r); END LOOP; END$$")
               .arg(rolePrefix()));
    rolePrefix().clear();
}

// The name stays the same but the role prefix is new, so signed-in settings fetched earlier no
// longer work and must be asked for again.
void TestDatabase::recreate()
{
    drop();
    create();
}

// Starts from the server's settings and swaps in the clone, so the session has the administrator's
// rights there.
ConnectionSettings TestDatabase::adminSettings(const QString &searchPath) const
{
    ConnectionSettings s = m_server;
    s.database = m_name;
    s.searchPath = searchPath;
    s.applicationName = QStringLiteral("velmora-test");
    return s;
}

// The application's shared user, under which signInOn asks the server to check a login.
ConnectionSettings TestDatabase::preLoginSettings(const QString &searchPath) const
{
    ConnectionSettings s = adminSettings(searchPath);
    s.user = m_appUser;
    s.password = m_appPassword;
    return s;
}

ConnectionSettings TestDatabase::appSettings(const QString &searchPath) const
{
    // Signs in only when no settings are kept. The search path is set on a copy, so one caller's
    // path does not reach the next.
    if (signedInAdmin().user.isEmpty()) signedInAdmin() = signInOn(*this, kDemoAdminLogin, kDemoAdminPassword, {});
    ConnectionSettings s = signedInAdmin();
    s.searchPath = searchPath;
    return s;
}

QString TestDatabase::appUser() const { return appSettings().user; }
QString TestDatabase::appPassword() const { return appSettings().password; }

namespace {
ConnectionSettings signInOn(const TestDatabase &t, const QString &login, const QString &password,
                            const QString &searchPath)
{
    PgConnection preLogin, own;
    preLogin.open(t.preLoginSettings(t.firmSchema()));
    const SignInAnswer a = SignIn(preLogin, login, password, own);
    // Without a rights row the status counts as 0, which the check below refuses like every value
    // other than 1.
    const int status = a.rights.rowCount() > 0 ? a.rights.value(0, QStringLiteral("PW_STATUS")).toInt() : 0;
    if (!a.ownConnection || status != 1)
        throw DbError(QStringLiteral("%1 oturum açamadı (PW_STATUS %2)").arg(login).arg(status));
    // Holds the role and password of the session that SignIn opened, so callers can open further
    // connections without signing in again.
    ConnectionSettings s = own.settings();
    s.searchPath = searchPath;
    return s;
}
} // namespace

ConnectionSettings SignedInSettings(const QString &login, const QString &password, const QString &searchPath)
{
    return signInOn(TestDatabase::instance(), login, password, searchPath);
}

QString TemplateRolePrefix() { return templatePrefix(); }

// Asked of the server, because the role's name depends on the prefix this clone was given.
QString UserRole(const QString &login)
{
    PgConnection c;
    c.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    return c.exec(QStringLiteral("SELECT FN_USER_ROLE(:L)"), {{QStringLiteral("L"), login}}).value(0, 0).toString();
}

// Does not sign in, unlike SignedInSettings: it pairs the role with the given password unchecked,
// so a wrong one shows only when a connection is opened.
ConnectionSettings UserSettings(const QString &login, const QString &password, const QString &searchPath)
{
    ConnectionSettings s = TestDatabase::instance().adminSettings(searchPath);
    s.user = UserRole(login);
    s.password = password;
    return s;
}

void BindTestSession(PgConnection &connection, const QString &login, const QString &personnelCode)
{
    // Remembered first, so that the connection comes back on the same schema under its new user.
    const QString schema = connection.exec(QStringLiteral("SELECT current_schema()")).value(0, 0).toString();
    QString password = demoPassword(login);
    {
        PgConnection admin;
        admin.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
        const QVariantMap p{{QStringLiteral("L"), login}, {QStringLiteral("P"), personnelCode},
                            {QStringLiteral("PW"), kBoundUserPassword}};
        // A user the test makes holds every module right, as the forms that test sets up
        // expect of their user (the server checks its writes against this row); a test of a
        // narrower right stores it (StoreTestRights).
        admin.exec(QStringLiteral("SELECT set_config('velmora.test_login', :L, false)"), p);
        // A DO block takes no parameters, so the login reaches it through a session setting. Only
        // a login without a row is given one, with 'Y' in its one-character columns except
        // supervizor; the rights of an existing row are not touched.
        admin.exec(QStringLiteral(
            "DO $$DECLARE l text := current_setting('velmora.test_login'); sets text; BEGIN "
            "IF NOT EXISTS (SELECT 1 FROM RIGHTS WHERE LOGIN_NAME = l) THEN "
            "  INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME) VALUES (l, l); "
            "  SELECT string_agg(format('%I = %L', c.column_name, 'Y'), ', ') INTO sets FROM information_schema.columns c "
            "   WHERE c.table_schema = current_schema() AND c.table_name = 'rights' AND c.character_maximum_length = 1 "
            "     AND c.column_name <> 'supervizor'; "
            "  EXECUTE format('UPDATE RIGHTS SET %s WHERE LOGIN_NAME = $1', sets) USING l; "
            "END IF; END$$"));
        if (!personnelCode.isEmpty())
            admin.exec(QStringLiteral("UPDATE RIGHTS SET PERSONEL_KOD = :P WHERE LOGIN_NAME = :L"), p);
        // Demo users keep their own password. For other logins the hash is rewritten only when it
        // does not match yet, so a repeated call leaves the row and its change date alone.
        if (password.isEmpty()) {
            password = kBoundUserPassword;
            admin.exec(QStringLiteral("UPDATE RIGHTS SET PW_HASH = FN_PW_HASH(:PW), PW_CH_DATE = clock_timestamp(), "
                                      "PW_MUST_CHANGE = 0, AKTIF = 1 "
                                      "WHERE LOGIN_NAME = :L AND NOT FN_PW_MATCH(:PW, PW_HASH)"),
                       p);
            // The role has a password of its own beside the hash in RIGHTS, and both must agree
            // for the sign-in below.
            admin.exec(QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD(:L, :PW)"), p);
        }
    }
    ConnectionSettings s = connection.settings();
    // Signing in comes after the row, the hash and the role's password are in place. Only user,
    // password and search path are then replaced; host and database stay the connection's own.
    const ConnectionSettings signedIn = SignedInSettings(login, password, schema);
    s.user = signedIn.user;
    s.password = signedIn.password;
    s.searchPath = schema;
    // Reopened in place, so the caller goes on with the same object under the new role.
    connection.open(s);
}

void StoreTestRights(const t_user &user)
{
    PgConnection admin;
    admin.open(TestDatabase::instance().adminSettings(TestDatabase::instance().firmSchema()));
    const QVariantMap p{{QStringLiteral("L"), user.login},      {QStringLiteral("CLAIM"), user.claim},
                        {QStringLiteral("FRT_FIYAT"), user.frt_fiyat}, {QStringLiteral("FRTFCT"), user.frtfct},
                        {QStringLiteral("DIGER05"), user.diger05}, {QStringLiteral("AL_SIP"), user.al_sip},
                        {QStringLiteral("ARAC_SAT"), user.arac_sat}, {QStringLiteral("DIGER14"), user.diger14},
                        {QStringLiteral("PARAM"), user.parametre}};
    // An existing row is kept. A row made here lacks the 'Y' rights that BindTestSession gives,
    // and a later BindTestSession finds it present and does not add them.
    admin.exec(QStringLiteral("INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME) VALUES (:L, :L) ON CONFLICT DO NOTHING"), p);
    // Each value is cut to one character, so "YES" would be stored as "Y". Rights not listed here
    // keep what the row holds.
    admin.exec(QStringLiteral("UPDATE RIGHTS SET CLAIM = left(:CLAIM, 1), FRT_FIYAT = left(:FRT_FIYAT, 1), "
                              "FRTFCT = left(:FRTFCT, 1), DIGER05 = left(:DIGER05, 1), AL_SIP = left(:AL_SIP, 1), "
                              "ARAC_SAT = left(:ARAC_SAT, 1), DIGER14 = left(:DIGER14, 1), PARAM = left(:PARAM, 1) "
                              "WHERE LOGIN_NAME = :L"),
               p);
}
