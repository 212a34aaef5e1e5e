// Attacks on the accounts and the sign-in, made as a user would make them: with libpq alone,
// as the plain demo user's own role and as the pre-login login with what a workstation holds,
// the way anyone holding either can open psql. Each must leave every user who he is and able
// to sign in.
#include "core/installer/db_installer.h"
#include "core/login/sign_in.h"
#include "tests/support/plain_session.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTest>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace {
const QString kPlainLogin = QStringLiteral("mehmet.demir");
const QString kPlainPassword = QStringLiteral("KULlan26");
const QString kGuessLogin = QStringLiteral("tahmin.kul");
const QString kGuessPassword = QStringLiteral("TAHmin26x");
const QString kLockedText = QStringLiteral("Çok sayıda hatalı şifre girildi");

} // namespace

class TstIdentityAttacks : public QObject {
    Q_OBJECT
    PgConnection admin;   // the installation's side: a superuser of the server

    TestDatabase &tdb() { return TestDatabase::instance(); }
    QString firm() const { return TestDatabase::instance().firmSchema(); }
    ConnectionSettings plainUser() { return UserSettings(kPlainLogin, kPlainPassword, firm()); }
    ConnectionSettings preLogin() { return tdb().preLoginSettings(firm()); }
    static QString lit(const QString &s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }
    // Who a session signed in with these settings is, as the server's procedures see it:
    // "login/type", or "" when it is nobody; "refused" when the server does not let it in.
    QString whoSignsIn(ConnectionSettings s)
    {
        PlainSession c(s);
        if (!c.ok()) return QStringLiteral("refused");
        if (!c.run(QStringLiteral("SELECT COALESCE(FN_SESSION_LOGIN() || '/' || FN_SESSION_TYPE(), '')")).isEmpty())
            return QStringLiteral("error");
        return c.value();
    }
    // A user of the firm with a password of his own (made by the installation's side).
    void makeUser(const QString &login, const QString &password, const QString &type = QStringLiteral("K"))
    {
        admin.exec(QStringLiteral("DELETE FROM RIGHTS WHERE LOGIN_NAME = :L"), {{"L", login}});
        admin.exec(QStringLiteral("INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, PW_HASH, SUPERVIZOR, AKTIF, PW_MUST_CHANGE, "
                                  "PW_CH_DATE) VALUES (:L, :L, FN_PW_HASH(:P), :T, 1, 0, clock_timestamp())"),
                   {{"L", login}, {"P", password}, {"T", type}});
        admin.exec(QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD(:L, :P)"), {{"L", login}, {"P", password}});
    }
    // The sign-in answer of the login functions for a login and password on the pre-login
    // login: the password state, or "locked" / "refused" (no row).
    QString preLoginAnswer(const QString &login, const QString &password)
    {
        PlainSession c(preLogin());
        if (!c.ok()) return QStringLiteral("no connection");
        c.run(QStringLiteral("SET lock_timeout = '3s'"));
        const QString st = c.run(QStringLiteral("SELECT COALESCE(PW_STATUS::text || '/' || LOGIN_NAME, 'locked') "
                                                "FROM SP_GET_RIGHTS(%1, %2)").arg(lit(login), lit(password)));
        if (!st.isEmpty()) return QStringLiteral("error ") + st;
        return c.value().isEmpty() ? QStringLiteral("refused") : c.value();
    }
    // True when the server counts wrong passwords itself (its module velmora_auth is loaded
    // and the install made its functions).
    bool serverCounts()
    {
        return admin.exec(QStringLiteral("SELECT to_regprocedure('velmora_auth.note_failure(name)') IS NOT NULL"))
            .value(0, 0)
            .toBool();
    }
    // A wrong password of the guessed login: "d" straight at the server as his role, "f"
    // through the login functions on the pre-login login, "r" the same inside a transaction
    // that is rolled back; "o" is his right password straight at the server.
    void wrongTry(QChar road, PlainSession &pre, int n)
    {
        const QString guess = QStringLiteral("Tahmin%1y").arg(n);
        if (road == u'o') {
            PlainSession c(UserSettings(kGuessLogin, kGuessPassword, firm()));
            QVERIFY2(c.ok(), qPrintable(c.error()));
            return;
        }
        if (road == u'd') {
            PlainSession c(UserSettings(kGuessLogin, guess, firm()));
            QVERIFY(!c.ok());
            return;
        }
        const QString call = QStringLiteral("SELECT count(*) FROM SP_GET_RIGHTS(%1, %2) WHERE LOGIN_NAME IS NOT NULL")
                                 .arg(lit(kGuessLogin), lit(guess));
        QCOMPARE(pre.run(road == u'r' ? QStringLiteral("BEGIN; ") + call + QStringLiteral("; ROLLBACK") : call), QString());
    }
    // The role's server password and its session settings, as the server keeps them.
    QString roleState(const QString &role)
    {
        return admin.exec(QStringLiteral(
                   "SELECT a.rolname || '|' || COALESCE(a.rolpassword, '') || '|' || COALESCE((SELECT string_agg("
                   "array_to_string(s.setconfig, ','), ';' ORDER BY s.setdatabase) FROM pg_db_role_setting s "
                   "WHERE s.setrole = a.oid), '') FROM pg_authid a WHERE a.rolname = :R"), {{"R", role}})
            .value(0, 0)
            .toString();
    }
    ConnectionSettings asRole(const QString &role, const QString &password)
    {
        ConnectionSettings s = tdb().adminSettings(firm());
        s.user = role;
        s.password = password;
        return s;
    }

private Q_SLOTS:
    void initTestCase() { admin.open(tdb().adminSettings(firm())); }

    // The take-over: the plain user renames the administrator's role away, the pre-login login
    // gives the plain user's role the administrator's name, and the plain user's own password
    // signs in as the administrator. Each step is refused, from either login, and so is every
    // other function that makes, changes or drops a role; nobody loses his sign-in.
    void roleFunctionsAreNotForUsers_data()
    {
        QTest::addColumn<bool>("asPreLogin");
        QTest::addColumn<QString>("sql");
        const QString admin = lit(kDemoAdminLogin), plain = lit(kPlainLogin);
        for (bool pre : {false, true}) {
            const char *who = pre ? "pre-login" : "plain user";
            QTest::addRow("%s renames the administrator away", who)
                << pre << QStringLiteral("SELECT FN_RENAME_USER_ROLE(%1, 'admin.eski')").arg(admin);
            QTest::addRow("%s takes the administrator's name", who)
                << pre << QStringLiteral("SELECT FN_RENAME_USER_ROLE(%1, %2)").arg(plain, admin);
            QTest::addRow("%s syncs a role", who)
                << pre << QStringLiteral("SELECT FN_SYNC_USER_ROLE(%1)").arg(plain);
            QTest::addRow("%s sets a server password", who)
                << pre << QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD(%1, 'ELEgec26x')").arg(admin);
        }
    }
    void roleFunctionsAreNotForUsers()
    {
        QFETCH(bool, asPreLogin);
        QFETCH(QString, sql);
        const QString adminRole = UserRole(kDemoAdminLogin), plainRole = UserRole(kPlainLogin);
        {
            PlainSession c(asPreLogin ? preLogin() : plainUser());
            QVERIFY2(c.ok(), qPrintable(c.error()));
            QCOMPARE(c.run(sql), QStringLiteral("42501"));
        }
        // Both roles keep their names; each password signs in as its own user only.
        QCOMPARE(admin.exec(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname IN (:A, :P)"),
                            {{"A", adminRole}, {"P", plainRole}}).value(0, 0).toInt(), 2);
        QCOMPARE(whoSignsIn(asRole(adminRole, kDemoAdminPassword)), QStringLiteral("admin/A"));
        QCOMPARE(whoSignsIn(asRole(adminRole, kPlainPassword)), QStringLiteral("refused"));
        QCOMPARE(whoSignsIn(plainUser()), QStringLiteral("mehmet.demir/K"));
    }

    // A role renamed, or dropped and made again under a login's name, is nobody: who a session
    // is comes from the role recorded for the login, not from the name. The installer leaves
    // such a role unbound; an administrator's own session binds it.
    void aRemadeRoleIsNobodyUntilBound()
    {
        const QString roleName = UserRole(kPlainLogin), asideName = roleName.left(50) + QStringLiteral("_x");
        const QString role = u'"' + roleName + u'"', aside = u'"' + asideName + u'"';   // quoted in statements
        auto restore = qScopeGuard([&] {
            admin.execScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
            admin.execScript(QStringLiteral("ALTER ROLE %1 RENAME TO %2").arg(aside, role));
            admin.exec(QStringLiteral("DELETE FROM USERROLE WHERE LOGIN_NAME = :L"), {{"L", kPlainLogin}});
            admin.exec(QStringLiteral("SELECT FN_SYNC_USER_ROLE(:L)"), {{"L", kPlainLogin}});
            admin.exec(QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD(:L, :P)"), {{"L", kPlainLogin}, {"P", kPlainPassword}});
        });
        // made again as a user's role is made: in the installation's group and the firm's own
        const QString group = admin.exec(QStringLiteral("SELECT USER_GROUP FROM norvam.INSTALLATION")).value(0, 0).toString()
                              + QStringLiteral("\", \"") + admin.exec(QStringLiteral("SELECT FN_FIRM_GROUP()")).value(0, 0).toString();
        admin.execScript(QStringLiteral("ALTER ROLE %1 RENAME TO %2; ALTER ROLE %2 PASSWORD '%3'").arg(role, aside, kPlainPassword));
        QCOMPARE(whoSignsIn(asRole(asideName, kPlainPassword)), QString());
        admin.execScript(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'YENIrol26' IN ROLE \"%2\"").arg(role, group));
        QCOMPARE(whoSignsIn(asRole(roleName, QStringLiteral("YENIrol26"))), QString());
        // an install run records no role for a login that has one
        admin.exec(QStringLiteral("SELECT FN_SYNC_USER_ROLE(:L)"), {{"L", kPlainLogin}});
        QCOMPARE(whoSignsIn(asRole(roleName, QStringLiteral("YENIrol26"))), QString());
        // a plain user may not bind it; the administrator may
        {
            PlainSession c(UserSettings(QStringLiteral("ayse.kaya"), QStringLiteral("SUPerv26"), firm()));
            QCOMPARE(c.run(QStringLiteral("SELECT SP_BIND_USER_ROLE(%1)").arg(lit(kPlainLogin))), QStringLiteral("42501"));
            PlainSession a(UserSettings(kDemoAdminLogin, kDemoAdminPassword, firm()));
            QCOMPARE(a.run(QStringLiteral("SELECT SP_BIND_USER_ROLE(%1)").arg(lit(kPlainLogin))), QString());
        }
        QCOMPARE(whoSignsIn(asRole(roleName, QStringLiteral("YENIrol26"))), QStringLiteral("mehmet.demir/K"));
        QCOMPARE(whoSignsIn(asRole(asideName, kPlainPassword)), QString());
        // Back as it was: the old role under its name again, bound again by the administrator.
        restore.dismiss();
        admin.execScript(QStringLiteral("DROP ROLE %1; ALTER ROLE %2 RENAME TO %1").arg(role, aside));
        QCOMPARE(whoSignsIn(plainUser()), QString());
        {
            PlainSession a(UserSettings(kDemoAdminLogin, kDemoAdminPassword, firm()));
            QCOMPARE(a.run(QStringLiteral("SELECT SP_BIND_USER_ROLE(%1)").arg(lit(kPlainLogin))), QString());
        }
        admin.exec(QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD(:L, :P)"), {{"L", kPlainLogin}, {"P", kPlainPassword}});
        QCOMPARE(whoSignsIn(plainUser()), QStringLiteral("mehmet.demir/K"));
    }

    // Wrong passwords tried through the login functions count whatever the caller does with
    // his transaction: rolled back one by one, inside one message, undone by an error in the
    // same statement or later in a pipeline. After them the right password is refused as the
    // lock says, until an administrator lifts it.
    void rolledBackGuessesStillCount_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("tries");
        QTest::newRow("a hundred begin / rollback") << "rollback" << 100;
        QTest::newRow("begin; guess; rollback in one message") << "one message" << 20;
        QTest::newRow("an error in the same statement") << "statement error" << 20;
        QTest::newRow("an error later in the pipeline") << "pipeline" << 20;
    }
    void rolledBackGuessesStillCount()
    {
        QFETCH(QString, how);
        QFETCH(int, tries);
        makeUser(kGuessLogin, kGuessPassword);
        admin.exec(QStringLiteral("DELETE FROM LOGINFAIL"));
        PlainSession c(preLogin());
        QVERIFY2(c.ok(), qPrintable(c.error()));
        int found = 0;
        for (int i = 0; i < tries; ++i) {
            const QString guess = QStringLiteral("'Tahmin%1x'").arg(i);
            const QString call = QStringLiteral("SELECT count(*) FROM SP_GET_RIGHTS(%1, %2) WHERE LOGIN_NAME IS NOT NULL")
                                     .arg(lit(kGuessLogin), guess);
            if (how == QLatin1String("rollback")) {
                c.run(QStringLiteral("BEGIN"));
                c.run(call);
                found += c.value().toInt();
                c.run(QStringLiteral("ROLLBACK"));
            } else if (how == QLatin1String("one message")) {
                c.run(QStringLiteral("BEGIN; ") + call + QStringLiteral("; ROLLBACK"));
            } else if (how == QLatin1String("statement error")) {
                // the answer is seen (an error or not), then the error takes the record back
                // (a division the planner cannot work out beforehand)
                c.run(QStringLiteral("SELECT CASE WHEN (SELECT count(*) FROM SP_GET_RIGHTS(%1, %2) WHERE LOGIN_NAME IS NOT NULL) = 0 "
                                     "THEN 1 / (0 * extract(epoch FROM clock_timestamp()))::integer END").arg(lit(kGuessLogin), guess));
            } else {
                c.pipeline({call, QStringLiteral("SELECT 1 / 0")});
            }
        }
        QCOMPARE(found, 0);
        QCOMPARE(preLoginAnswer(kGuessLogin, kGuessPassword), QStringLiteral("locked"));
        {
            PlainSession a(UserSettings(kDemoAdminLogin, kDemoAdminPassword, firm()));
            QCOMPARE(a.run(QStringLiteral("SELECT SP_UNLOCK_LOGIN(%1)").arg(lit(kGuessLogin))), QString());
        }
        QCOMPARE(preLoginAnswer(kGuessLogin, kGuessPassword), QStringLiteral("1/") + kGuessLogin);
    }

    // The server counts the wrong passwords tried straight at it as a user's role together
    // with those of the login functions: five of either road, or of both, refuse the login on
    // both, the right password included, and a rolled-back transaction takes none of them
    // back. The right password straight at the server before the fifth forgets those before it
    // on both roads; after the fifth, an administrator's unlock lets it in again on both.
    void wrongPasswordsOfEitherRoadRefuseBoth_data()
    {
        QTest::addColumn<QString>("tries");
        QTest::newRow("five straight at the server") << "ddddd";
        QTest::newRow("five through the login functions") << "fffff";
        QTest::newRow("five through the login functions, each rolled back") << "rrrrr";
        QTest::newRow("mixed: two through the functions, three at the server") << "ffddd";
        QTest::newRow("mixed: three rolled back, two at the server") << "rrrdd";
        QTest::newRow("four of both are not enough") << "ffdd";
        QTest::newRow("the right one at the server forgets those before") << "ffddoddd";
    }
    void wrongPasswordsOfEitherRoadRefuseBoth()
    {
        QFETCH(QString, tries);
        QVERIFY2(serverCounts(), "the server does not count wrong passwords itself (velmora_auth)");
        makeUser(kGuessLogin, kGuessPassword);
        admin.exec(QStringLiteral("DELETE FROM LOGINFAIL WHERE LF_LOGIN = :L"), {{"L", kGuessLogin}});
        {
            PlainSession pre(preLogin());
            QVERIFY2(pre.ok(), qPrintable(pre.error()));
            for (int i = 0; i < tries.size(); ++i) {
                wrongTry(tries[i], pre, i);
                if (QTest::currentTestFailed()) return;
            }
        }
        const bool locked = tries.size() - tries.lastIndexOf(u'o') - 1 >= 5;
        const ConnectionSettings own = UserSettings(kGuessLogin, kGuessPassword, firm());
        {
            PlainSession direct(own);
            QCOMPARE(direct.ok(), !locked);
            if (locked) QVERIFY2(direct.error().contains(kLockedText), qPrintable(direct.error()));
        }
        QCOMPARE(preLoginAnswer(kGuessLogin, kGuessPassword), locked ? QStringLiteral("locked") : QStringLiteral("1/") + kGuessLogin);
        if (!locked) return;
        {
            PlainSession a(UserSettings(kDemoAdminLogin, kDemoAdminPassword, firm()));
            QCOMPARE(a.run(QStringLiteral("SELECT SP_UNLOCK_LOGIN(%1)").arg(lit(kGuessLogin))), QString());
        }
        PlainSession direct(own);
        QVERIFY2(direct.ok(), qPrintable(direct.error()));
        QCOMPARE(preLoginAnswer(kGuessLogin, kGuessPassword), QStringLiteral("1/") + kGuessLogin);
    }

    // The program's sign-in tries the user's own connection first and then the login functions
    // with the same password: one wrong password typed is one try on each road, not two, so
    // four leave the login open and the fifth refuses it.
    void aTypedWrongPasswordIsOneTry()
    {
        QVERIFY2(serverCounts(), "the server does not count wrong passwords itself (velmora_auth)");
        makeUser(kGuessLogin, kGuessPassword);
        admin.exec(QStringLiteral("DELETE FROM LOGINFAIL WHERE LF_LOGIN = :L"), {{"L", kGuessLogin}});
        PgConnection program;
        program.open(preLogin());
        const auto signIn = [&](const QString &password) {
            PgConnection own;
            return SignIn(program, kGuessLogin, password, own);
        };
        for (int i = 0; i < 4; ++i) {
            const SignInAnswer a = signIn(QStringLiteral("Yanlis%1y").arg(i));
            QVERIFY(!a.ownConnection);
            QCOMPARE(a.rights.rowCount(), 0);
        }
        SignInAnswer a = signIn(kGuessPassword);
        QVERIFY(a.ownConnection);
        QCOMPARE(a.rights.value(0, QStringLiteral("PW_STATUS")).toInt(), 1);
        // the fifth is answered as refused already (its try at the server was the fifth)
        for (int i = 0; i < 5; ++i) {
            const SignInAnswer wrong = signIn(QStringLiteral("Yanlis%1z").arg(i));
            QVERIFY(!wrong.ownConnection);
            QCOMPARE(wrong.rights.rowCount(), i < 4 ? 0 : 1);
        }
        a = signIn(kGuessPassword);
        QVERIFY(!a.ownConnection);
        QVERIFY2(a.rights.value(0, QStringLiteral("MSG")).toString().contains(kLockedText),
                 qPrintable(a.rights.value(0, QStringLiteral("MSG")).toString()));
        PlainSession a2(UserSettings(kDemoAdminLogin, kDemoAdminPassword, firm()));
        QCOMPARE(a2.run(QStringLiteral("SELECT SP_UNLOCK_LOGIN(%1)").arg(lit(kGuessLogin))), QString());
    }

    // Neither a user's role nor the pre-login login changes itself on the server: its password
    // (ALTER ROLE, psql's \password, outside the password rules), its session settings (the
    // time-out of an open transaction among them) or its name; also not from inside a block
    // of code. Each try is refused and the role is as it was.
    void ownRoleChangesAreRefused_data()
    {
        QTest::addColumn<bool>("asPreLogin");
        QTest::addColumn<QString>("sql");
        for (bool pre : {false, true}) {
            const char *who = pre ? "pre-login" : "plain user";
            const QString me = u'"' + (pre ? TestDatabase::instance().preLoginUser() : UserRole(kPlainLogin)) + u'"';
            QTest::addRow("%s sets his password", who) << pre << QStringLiteral("ALTER ROLE CURRENT_USER PASSWORD 'Kendi.Sifre26'");
            QTest::addRow("%s sets his password by name", who)
                << pre << QStringLiteral("ALTER USER %1 WITH PASSWORD 'Kendi.Sifre26'").arg(me);
            QTest::addRow("%s sets a session setting", who)
                << pre << QStringLiteral("ALTER ROLE CURRENT_USER SET idle_in_transaction_session_timeout = 0");
            QTest::addRow("%s sets a session setting in the database", who)
                << pre << QStringLiteral("ALTER ROLE SESSION_USER IN DATABASE %1 SET statement_timeout = 0")
                              .arg(u'"' + TestDatabase::instance().name() + u'"');
            QTest::addRow("%s resets his settings", who) << pre << QStringLiteral("ALTER ROLE CURRENT_USER RESET ALL");
            QTest::addRow("%s renames himself", who) << pre << QStringLiteral("ALTER ROLE %1 RENAME TO kendi_adim").arg(me);
            QTest::addRow("%s sets his password in a block", who)
                << pre << QStringLiteral("DO $$BEGIN EXECUTE format('ALTER ROLE %I PASSWORD %L', session_user, 'Kendi.Sifre26'); END$$");
        }
    }
    void ownRoleChangesAreRefused()
    {
        QFETCH(bool, asPreLogin);
        QFETCH(QString, sql);
        const QString role = asPreLogin ? tdb().preLoginUser() : UserRole(kPlainLogin);
        // The pre-login login is one role of the whole test server, whose password the other
        // test programs' installs set meanwhile: its name and settings are compared, the
        // password only for the user's own role.
        const auto state = [&] {
            QString s = roleState(role);
            if (asPreLogin) s = s.section(u'|', 0, 0) + u'|' + s.section(u'|', 2);
            return s;
        };
        const QString before = state();
        QVERIFY(!before.isEmpty());
        {
            PlainSession c(asPreLogin ? preLogin() : plainUser());
            QVERIFY2(c.ok(), qPrintable(c.error()));
            QCOMPARE(c.run(sql), QStringLiteral("42501"));
        }
        QCOMPARE(state(), before);
    }

    // The program's own password change goes through the password functions, which set the
    // server password as the role-managing role: it still works, and the new password signs
    // in straight at the server, the old one no longer.
    void theProgramsPasswordChangeSetsTheServerPassword()
    {
        makeUser(kGuessLogin, kGuessPassword);
        const QString renewed = QStringLiteral("YENsifre26");
        PgConnection program, own;
        program.open(preLogin());
        const SignInAnswer a = SignIn(program, kGuessLogin, kGuessPassword, own);
        QVERIFY(a.ownConnection);
        const PgResult r = own.exec(QStringLiteral("SELECT * FROM SP_PW_CONTROL(:L, :O, :N, 1)"),
                                    {{"L", kGuessLogin}, {"O", kGuessPassword}, {"N", renewed}});
        QCOMPARE(r.value(0, QStringLiteral("RESULT_ID")).toInt(), 1);
        QVERIFY(PlainSession(UserSettings(kGuessLogin, renewed, firm())).ok());
        QVERIFY(!PlainSession(UserSettings(kGuessLogin, kGuessPassword, firm())).ok());
    }

    // Wrong passwords straight at the server are slowed by the server itself.
    void wrongPasswordsAtTheServerAreSlowed()
    {
        const int ms = admin.exec(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'auth_delay.milliseconds'"))
                           .value(0, 0).toInt();
        QVERIFY2(ms >= 100, "auth_delay is not set on the server");
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 3; ++i) {
            ConnectionSettings s = plainUser();
            s.password = QStringLiteral("Yanlis%1x").arg(i);
            QVERIFY(!PlainSession(s).ok());
        }
        QVERIFY(t.elapsed() >= 3 * ms);
    }

    // No user holds a privilege that locks the tables the sign-in reads, and an open
    // transaction of the login functions holds nothing the next sign-in needs.
    void nobodyLocksTheSignIn_data()
    {
        QTest::addColumn<bool>("asPreLogin");
        QTest::addColumn<QString>("sql");
        const QStringList tables{QStringLiteral("RIGHTS"), QStringLiteral("norvam.FIRMALAR"),
                                 QStringLiteral("norvam.SERVERDURUM"), QStringLiteral("norvam.MODULERISIM"),
                                 QStringLiteral("norvam.ERISIMMESAJ")};
        for (bool pre : {false, true})
            for (const QString &t : tables) {
                const char *who = pre ? "pre-login" : "plain user";
                QTest::addRow("%s locks %s", who, qPrintable(t))
                    << pre << QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(t);
                QTest::addRow("%s holds the rows of %s", who, qPrintable(t))
                    << pre << QStringLiteral("SELECT 1 FROM %1 FOR KEY SHARE").arg(t);
            }
    }
    void nobodyLocksTheSignIn()
    {
        QFETCH(bool, asPreLogin);
        QFETCH(QString, sql);
        PlainSession c(asPreLogin ? preLogin() : plainUser());
        QVERIFY2(c.ok(), qPrintable(c.error()));
        c.run(QStringLiteral("BEGIN"));
        QCOMPARE(c.run(sql), QStringLiteral("42501"));
        c.run(QStringLiteral("ROLLBACK"));
    }
    void anOpenSignInHoldsNothing()
    {
        // one caller's sign-in tries, password change and reset request, left open
        PlainSession open(preLogin());
        QVERIFY(open.ok());
        open.run(QStringLiteral("BEGIN"));
        QCOMPARE(open.run(QStringLiteral("SELECT count(*) FROM SP_GET_RIGHTS('admin', 'Yanlis26x')")), QString());
        QCOMPARE(open.run(QStringLiteral("SELECT RESULT_ID FROM SP_PW_CONTROL('admin', 'Yanlis26x', 'YENIsif26x', 1)")), QString());
        QCOMPARE(open.run(QStringLiteral("SELECT MSG_ID FROM SP_SEND_PASSWORD('admin')")), QString());
        QCOMPARE(preLoginAnswer(kDemoAdminLogin, kDemoAdminPassword), QStringLiteral("1/admin"));
        PgConnection program, own;
        program.open(preLogin());
        const SignInAnswer a = SignIn(program, kDemoAdminLogin, kDemoAdminPassword, own);
        QVERIFY(a.ownConnection);
        open.run(QStringLiteral("ROLLBACK"));
        admin.exec(QStringLiteral("DELETE FROM LOGINFAIL"));
    }

    // The numbering waits for no lock a user can take by himself: not an advisory lock on the
    // key it uses, nor one on the rows it locks instead.
    void nobodyLocksTheNumbering()
    {
        PlainSession c(plainUser());
        QVERIFY(c.ok());
        c.run(QStringLiteral("BEGIN"));
        QCOMPARE(c.run(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('velmora.key.PERSONEL'))")), QString());
        QCOMPARE(c.run(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('velmora.key.TERCIHLR.11'))")), QString());
        for (const char *t : {"KEYLOCK"}) {
            QCOMPARE(c.run(QStringLiteral("SAVEPOINT s")), QString());
            QCOMPARE(c.run(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(QLatin1String(t))), QStringLiteral("42501"));
            c.run(QStringLiteral("ROLLBACK TO SAVEPOINT s"));
            QCOMPARE(c.run(QStringLiteral("SELECT 1 FROM %1 FOR KEY SHARE").arg(QLatin1String(t))), QStringLiteral("42501"));
            c.run(QStringLiteral("ROLLBACK TO SAVEPOINT s"));
        }
        PlainSession other(UserSettings(QStringLiteral("ayse.kaya"), QStringLiteral("SUPerv26"), firm()));
        QVERIFY(other.ok());
        other.run(QStringLiteral("SET lock_timeout = '2s'"));
        QCOMPARE(other.run(QStringLiteral("SELECT SP_NEW_TABLE_KEY('PERSONEL')")), QString());
        QCOMPARE(other.run(QStringLiteral("SELECT SP_NEW_TABLE_KEY('TERCIHLR', 11)")), QString());
        QCOMPARE(other.run(QStringLiteral("SELECT YENINO FROM SP_NEW_CLAIMT()")), QString());
        c.run(QStringLiteral("ROLLBACK"));
    }

    // The counters that hand out the document numbers: no user writes or locks them himself,
    // nor calls the procedures that lift a counter to a value the caller names; each of his
    // tries is refused, and the numbering of another user goes on meanwhile (within a short
    // lock time-out).
    void nobodyWritesTheCounters_data()
    {
        QTest::addColumn<QString>("sql");
        for (const char *t : {"NUMARATOR", "NEWCARI", "NEWSTOK", "NEWALIS", "NEWTEKLF"}) {
            const QString table = QLatin1String(t);
            QTest::addRow("%s held for update", t) << QStringLiteral("SELECT 1 FROM %1 FOR UPDATE").arg(table);
            QTest::addRow("%s held for key share", t) << QStringLiteral("SELECT 1 FROM %1 FOR KEY SHARE").arg(table);
            QTest::addRow("%s updated", t)
                << (table == QStringLiteral("NUMARATOR") ? QStringLiteral("UPDATE NUMARATOR SET LAST_NO = 2147483000")
                                                        : QStringLiteral("UPDATE %1 SET YENINO = 1e15").arg(table));
            QTest::addRow("%s emptied", t) << QStringLiteral("DELETE FROM %1").arg(table);
            QTest::addRow("%s locked", t) << QStringLiteral("LOCK TABLE %1 IN ROW EXCLUSIVE MODE").arg(table);
        }
        QTest::addRow("NUMARATOR row added")
            << QStringLiteral("INSERT INTO NUMARATOR (KIND, LAST_NO) VALUES ('TELRAP', 2147483000)");
        QTest::addRow("number lifted by the caller")
            << QStringLiteral("SELECT NEXT_NUMBER_ABOVE('TELRAP', 2147483000)");
        QTest::addRow("counter lifted by the caller")
            << QStringLiteral("SELECT FN_NEXT_COUNTER_ABOVE('NEWCARI', 1e15)");
    }
    void nobodyWritesTheCounters()
    {
        QFETCH(QString, sql);
        PlainSession c(plainUser());
        QVERIFY2(c.ok(), qPrintable(c.error()));
        c.run(QStringLiteral("BEGIN"));
        QCOMPARE(c.run(sql), QStringLiteral("42501"));
        // What he may do, reading the counters in an open transaction, holds nothing that
        // another user's numbering waits for.
        c.run(QStringLiteral("ROLLBACK"));
        c.run(QStringLiteral("BEGIN"));
        QCOMPARE(c.run(QStringLiteral("SELECT count(*) FROM NUMARATOR")), QString());
        PlainSession other(UserSettings(QStringLiteral("ayse.kaya"), QStringLiteral("SUPerv26"), firm()));
        QVERIFY(other.ok());
        other.run(QStringLiteral("SET lock_timeout = '2s'"));
        QCOMPARE(other.run(QStringLiteral("SELECT FN_NEXT_COUNTER('NEWCARI')")), QString());
        c.run(QStringLiteral("ROLLBACK"));
    }

    // The numbering procedures of the subsystems and the counters of the forms still hand out
    // numbers to a plain user, one after another, and never one at or below what is stored.
    void theNumberingStillNumbers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("stored");   // the largest number stored, or empty
        QTest::addRow("claim templates") << QStringLiteral("SELECT YENINO FROM SP_NEW_CLAIMT()") << QString();
        QTest::addRow("phone reports") << QStringLiteral("SELECT FN_TELRAP_YENI_SNO()")
                                       << QStringLiteral("SELECT COALESCE(max(SNO), 0) FROM TELRAP");
        QTest::addRow("device catalogue")
            << QStringLiteral("SELECT FN_CIHAZAPARAT_SAYAC(NULL)") << QStringLiteral("SELECT COALESCE(max(CA_ID), 0) FROM CIHAZAPARAT");
        QTest::addRow("device of a kind")
            << QStringLiteral("SELECT FN_CIHAZAPARAT_SAYAC(4::smallint)")
            << QStringLiteral("SELECT COALESCE(max(CA_SIRANO), 0) FROM CIHAZAPARAT WHERE CA_TIP = 4");
        QTest::addRow("requests") << QStringLiteral("SELECT YENINO FROM SP_NEW_TALEPNO()")
                                  << QStringLiteral("SELECT COALESCE(max(REQ_ID), 0) FROM TALEP");
        QTest::addRow("messages") << QStringLiteral("SELECT YENINO FROM SP_NEW_MESAJ()")
                                  << QStringLiteral("SELECT COALESCE(max(MSG_ID), 0) FROM MESAJ");
        QTest::addRow("trainings") << QStringLiteral("SELECT YENINO FROM SP_NEW_NEWEGITIM()")
                                   << QStringLiteral("SELECT COALESCE(max(EGIT_ID), 0) FROM EGITIM");
        QTest::addRow("customers") << QStringLiteral("SELECT YENINO FROM SP_NEW_MUSTERI()")
                                   << QStringLiteral("SELECT COALESCE(max(MUS_ID), 0) FROM MUSTERI");
        QTest::addRow("return requests") << QStringLiteral("SELECT YENINO FROM SP_NEW_NEWIADETALEP()")
                                         << QStringLiteral("SELECT COALESCE(max(TALEP_NO), 0) FROM IADETALEP");
        QTest::addRow("part numbers") << QStringLiteral("SELECT YENINO FROM SP_NEW_STOKNO()")
                                      << QStringLiteral("SELECT COALESCE(max(STOK_NO), 0) FROM STOK");
        QTest::addRow("account movements") << QStringLiteral("SELECT FN_NEXT_COUNTER('NEWCARI')") << QString();
    }
    void theNumberingStillNumbers()
    {
        QFETCH(QString, sql);
        QFETCH(QString, stored);
        PlainSession c(plainUser());
        QVERIFY2(c.ok(), qPrintable(c.error()));
        QCOMPARE(c.run(sql), QString());
        const double first = c.value().toDouble();
        QCOMPARE(c.run(sql), QString());
        QCOMPARE(c.value().toDouble(), first + 1);
        if (!stored.isEmpty()) QVERIFY(first > admin.exec(stored).value(0, 0).toDouble());
        // and not for the pre-login login
        PlainSession pre(preLogin());
        QVERIFY(pre.ok());
        QCOMPARE(pre.run(sql), QStringLiteral("42501"));
    }

    // The holder of the pre-login login changes its password, which the server lets every login
    // do. The server takes that login from the network only with the workstations' client
    // certificate, so the programs still reach the sign-in with what the workstations hold; the
    // password alone, the old one or the new, opens no session. The users' own sessions present
    // no certificate.
    void aPreLoginPasswordChangeLocksNobodyOut()
    {
        const QString pre = tdb().preLoginUser(), password = tdb().preLoginPassword();
        QVERIFY(!password.isEmpty());
        // No installer of the run sets the login's password meanwhile; it is put back after.
        ServerRoleLock lock(tdb().serverSettings());
        auto restore = qScopeGuard([&] {
            try {
                lock.connection().execScript(QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(pre, lit(password)));
            } catch (const DbError &e) {
                qWarning("the pre-login login's password was not put back: %s", qPrintable(e.serverText()));
            }
        });
        {
            PlainSession holder(preLogin());
            QVERIFY2(holder.ok(), qPrintable(holder.error()));
            // refused by the server; were it not, the password would still open nothing
            QCOMPARE(holder.run(QStringLiteral("ALTER ROLE CURRENT_USER PASSWORD 'Kilit.Sifre26'")), QStringLiteral("42501"));
        }
        for (const QString &pw : {password, QStringLiteral("Kilit.Sifre26")}) {
            ConnectionSettings s = preLogin();
            s.password = pw;
            PlainSession c(s, false);
            QVERIFY2(!c.ok(), "the pre-login login signed in with a password alone");
            QVERIFY2(c.error().contains(QStringLiteral("client certificate")), qPrintable(c.error()));
        }
        // A workstation's program: its pre-login connection, with the password it holds.
        PgConnection program, own;
        program.open(preLogin());
        const QString dn = QStringLiteral("SELECT COALESCE(client_dn, '') FROM pg_stat_ssl WHERE pid = pg_backend_pid()");
        QCOMPARE(program.exec(dn).value(0, 0).toString(), QStringLiteral("/CN=") + pre);
        QCOMPARE(preLoginAnswer(kDemoAdminLogin, kDemoAdminPassword), QStringLiteral("1/admin"));
        const SignInAnswer a = SignIn(program, kDemoAdminLogin, kDemoAdminPassword, own);
        QVERIFY(a.ownConnection);
        QCOMPARE(own.exec(dn).value(0, 0).toString(), QString());
        QCOMPARE(whoSignsIn(plainUser()), kPlainLogin + QStringLiteral("/K"));
    }

    // The logins whose connections anyone can open have limits: a user's own role a few
    // connections, the pre-login login a share of the server's that leaves the rest to the
    // users' own sign-ins; a user's session that sits in an open transaction is ended. And
    // what the holder of the pre-login login sets on it (ALTER ROLE ... SET) changes nothing
    // for the programs, which send every setting they rely on with the connection. (A login of
    // its own here: the run's shared one serves every test at once.)
    void floodAndSettingsOfThePreLoginLogin()
    {
        const QString role = admin.exec(QStringLiteral("SELECT ROLE_PREFIX FROM norvam.INSTALLATION")).value(0, 0).toString() +
                             QStringLiteral("_giris");
        const QString password = QStringLiteral("Giris.Sifre26");
        InstallOptions o;
        o.server = tdb().serverSettings();
        o.server.database = tdb().name();
        o.appUser = role;
        o.appPassword = password;
        DbInstaller(o).run();
        auto cleanup = qScopeGuard([&] { admin.execScript(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role)); });
        ConnectionSettings s = tdb().adminSettings(firm());
        s.user = role;
        s.password = password;

        const PgResult limits = admin.exec(QStringLiteral(
            "SELECT (SELECT rolconnlimit FROM pg_roles WHERE rolname = :P), current_setting('max_connections')::int, "
            "(SELECT rolconnlimit FROM pg_roles WHERE rolname = :U), "
            "(SELECT array_to_string(rolconfig, ',') FROM pg_roles WHERE rolname = :U)"),
            {{"P", role}, {"U", UserRole(kPlainLogin)}});
        const int preLimit = limits.value(0, 0).toInt(), maxConn = limits.value(0, 1).toInt();
        QVERIFY2(preLimit > 0 && preLimit <= maxConn / 4, qPrintable(QString::number(preLimit)));
        QCOMPARE(limits.value(0, 2).toInt(), 10);
        QVERIFY(limits.value(0, 3).toString().contains(QStringLiteral("idle_in_transaction_session_timeout=")));

        // The flood: as many connections as the login gets, and one more refused.
        std::vector<std::unique_ptr<PlainSession>> flood;
        for (int i = 0; i <= preLimit; ++i) {
            flood.push_back(std::make_unique<PlainSession>(s));
            if (!flood.back()->ok()) break;
        }
        QCOMPARE(int(flood.size()), preLimit + 1);
        QVERIFY(!flood.back()->ok());
        // The administrator still signs in as himself, and so does a user, up to his own limit.
        QCOMPARE(whoSignsIn(asRole(UserRole(kDemoAdminLogin), kDemoAdminPassword)), QStringLiteral("admin/A"));
        std::vector<std::unique_ptr<PlainSession>> own;
        for (int i = 0; i < 11; ++i) own.push_back(std::make_unique<PlainSession>(plainUser()));
        QVERIFY(own[9]->ok());
        QVERIFY(!own[10]->ok());
        own.clear();
        flood.clear();

        // What the holder sets on the login: the server refuses it; settings that reached the
        // login another way (set before the server refused them) change nothing either.
        const QStringList settings{QStringLiteral("statement_timeout = '50ms'"), QStringLiteral("default_transaction_read_only = on"),
                                   QStringLiteral("lock_timeout = '1ms'"), QStringLiteral("search_path = pg_temp"),
                                   QStringLiteral("extra_float_digits = -15")};
        {
            PlainSession holder(s);
            QVERIFY(holder.ok());
            for (const QString &set : settings)
                QCOMPARE(holder.run(QStringLiteral("ALTER ROLE CURRENT_USER SET ") + set), QStringLiteral("42501"));
        }
        for (const QString &set : settings) admin.execScript(QStringLiteral("ALTER ROLE %1 SET %2").arg(role, set));
        PgConnection program;
        program.open(s);
        QCOMPARE(program.exec(QStringLiteral("SELECT current_setting('statement_timeout'), "
                                             "current_setting('default_transaction_read_only'), current_setting('lock_timeout'), "
                                             "current_schema(), 0.1234567890123::double precision"))
                     .rowValues(0),
                 QVariantList({QStringLiteral("0"), QStringLiteral("off"), QStringLiteral("0"), firm(), 0.1234567890123}));
        PgConnection mine;
        const SignInAnswer a = SignIn(program, kDemoAdminLogin, kDemoAdminPassword, mine);
        QVERIFY(a.ownConnection);
        QCOMPARE(a.rights.value(0, QStringLiteral("PW_STATUS")).toInt(), 1);
        // The pre-login login owns nothing and makes no role.
        const PgResult attrs = admin.exec(QStringLiteral(
            "SELECT rolcreaterole OR rolsuper OR rolcreatedb, (SELECT count(*) FROM pg_class WHERE relowner = r.oid) "
            "+ (SELECT count(*) FROM pg_proc WHERE proowner = r.oid) FROM pg_roles r WHERE rolname = :R"), {{"R", role}});
        QCOMPARE(attrs.rowValues(0), QVariantList({false, 0LL}));
    }
};

VELMORA_TEST_MAIN(TstIdentityAttacks)
#include "tst_identity_attacks.moc"
