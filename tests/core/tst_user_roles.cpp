// Each user signs in to the database server as a role of his own: the server checks the
// password, the role's session is the user's session on the server, the password functions
// keep the server password and the policy together, deactivation shuts the role out, and the
// roles of two copies of a database never meet.
#include "core/db/pg_connection.h"
#include "core/installer/db_installer.h"
#include "core/login/sign_in.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QTest>

namespace {
const QString kAdminPw = QStringLiteral("YONetim26");
const QString kUserPw = QStringLiteral("ROLkul26x");
} // namespace

class TstUserRoles : public QObject {
    Q_OBJECT
    PgConnection admin;   // plays the installation's side

    TestDatabase &tdb() { return TestDatabase::instance(); }
    // A connection as the user's own role; the server's refusal as a DbError.
    std::unique_ptr<PgConnection> signIn(const QString &login, const QString &password)
    {
        auto c = std::make_unique<PgConnection>();
        c->open(UserSettings(login, password));
        return c;
    }
    bool canSignIn(const QString &login, const QString &password)
    {
        try {
            signIn(login, password);
            return true;
        } catch (const DbError &) {
            return false;
        }
    }
    QVariant value(const QString &sql, const QVariantMap &p = {}) { return admin.exec(sql, p).value(0, 0); }
    void makeUser(const QString &login, const QString &type)
    {
        admin.exec(QStringLiteral("DELETE FROM RIGHTS WHERE LOGIN_NAME = :L"), {{"L", login}});
        admin.exec(QStringLiteral("INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, PW_HASH, SUPERVIZOR, AKTIF, PW_MUST_CHANGE, "
                                  "PW_CH_DATE) VALUES (:L, :L, FN_PW_HASH(:P), :T, 1, 0, clock_timestamp())"),
                   {{"L", login}, {"P", kUserPw}, {"T", type}});
        admin.exec(QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD(:L, :P)"), {{"L", login}, {"P", kUserPw}});
    }

private slots:
    void initTestCase() { admin.open(tdb().adminSettings(tdb().firmSchema())); }

    // Every demo user signs in with his demo password and nothing else; on his connection the
    // server knows him as that user and his role holds no right of its own.
    void demoUsersSignInAsThemselves_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("type");
        QTest::newRow("administrator") << "admin" << "YONetim26" << "A";
        QTest::newRow("supervisor") << "ayse.kaya" << "SUPerv26" << "S";
        QTest::newRow("plain user") << "mehmet.demir" << "KULlan26" << "K";
        QTest::newRow("automotive only") << "zeynep.arslan" << "OTOmot26" << "K";
        QTest::newRow("bus only") << "burak.celik" << "OTObus26" << "K";
    }
    void demoUsersSignInAsThemselves()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, type);
        QVERIFY(!canSignIn(login, password + u'x'));
        QVERIFY(!canSignIn(login, QStringLiteral("YONetim26x")));
        auto c = signIn(login, password);
        const PgResult who = c->exec(QStringLiteral("SELECT FN_SESSION_LOGIN(), FN_SESSION_TYPE(), session_user"));
        QCOMPARE(who.value(0, 0).toString(), login);
        QCOMPARE(who.value(0, 1).toString(), type);
        const QString role = who.value(0, 2).toString();
        QCOMPARE(role, UserRole(login));
        // The role itself: no attribute, owns nothing, a member of the user group and his firm's
        // only (and an administrator's or supervisor's of the administrators' group too).
        const PgResult r = admin.exec(
            QStringLiteral("SELECT a.rolsuper OR a.rolcreatedb OR a.rolcreaterole OR a.rolreplication OR a.rolbypassrls, "
                           "a.rolinherit, a.rolpassword LIKE 'SCRAM-SHA-256$%', "
                           "(SELECT count(*) FROM pg_class WHERE relowner = a.oid) "
                           "  + (SELECT count(*) FROM pg_proc WHERE proowner = a.oid) "
                           "  + (SELECT count(*) FROM pg_namespace WHERE nspowner = a.oid), "
                           "(SELECT string_agg(g.rolname, ',' ORDER BY g.rolname) FROM pg_auth_members m "
                           "  JOIN pg_roles g ON g.oid = m.roleid WHERE m.member = a.oid), "
                           "(SELECT string_agg(g, ',' ORDER BY g COLLATE \"C\") FROM (SELECT USER_GROUP::text AS g FROM norvam.INSTALLATION "
                           "  UNION ALL SELECT USER_GROUP || '_a' FROM norvam.INSTALLATION WHERE :T IN ('A', 'S') "
                           "  UNION ALL SELECT FN_FIRM_GROUP()::text) x) "
                           "FROM pg_authid a WHERE a.rolname = :R"),
            {{"R", role}, {"T", type}});
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, 0).toBool(), false);
        QCOMPARE(r.value(0, 1).toBool(), true);
        QCOMPARE(r.value(0, 2).toBool(), true);
        QCOMPARE(r.value(0, 3).toInt(), 0);
        QCOMPARE(r.value(0, 4).toString(), r.value(0, 5).toString());
        // His own connection takes his rights row without a second look at the password.
        const PgResult rights = c->exec(QStringLiteral("SELECT LOGIN_NAME, PW_STATUS, SESSION_KEY FROM SP_GET_RIGHTS(:L, '')"),
                                        {{"L", login}});
        QCOMPARE(rights.value(0, 0).toString(), login);
        QCOMPARE(rights.value(0, 1).toInt(), 1);
        QVERIFY(rights.isNull(0, 2));
        // Another user's name on it gives nothing without that user's password.
        QCOMPARE(c->exec(QStringLiteral("SELECT count(*) FROM SP_GET_RIGHTS('admin', 'x')")).value(0, 0).toInt(),
                 login == QStringLiteral("admin") ? 1 : 0);
    }

    // The user's own change goes through the policy and then moves the server password; a
    // refused one leaves it; an administrator's reset sets it too.
    void passwordChangesReachTheServer()
    {
        makeUser(QStringLiteral("rol.kul"), QStringLiteral("K"));
        auto c = signIn(QStringLiteral("rol.kul"), kUserPw);
        auto change = [&](PgConnection &on, const QString &old, const QString &neu, int kind) {
            return on.exec(QStringLiteral("SELECT RESULT_ID, RESULT_MSG FROM SP_PW_CONTROL('rol.kul', :O, :N, :K)"),
                           {{"O", old}, {"N", neu}, {"K", kind}});
        };
        const PgResult weak = change(*c, kUserPw, QStringLiteral("kisa"), 1);
        QCOMPARE(weak.value(0, 0).toInt(), 0);
        QVERIFY(canSignIn(QStringLiteral("rol.kul"), kUserPw));
        QVERIFY(!canSignIn(QStringLiteral("rol.kul"), QStringLiteral("kisa")));
        const PgResult wrongOld = change(*c, QStringLiteral("yanlis"), QStringLiteral("YENsif26a"), 1);
        QCOMPARE(wrongOld.value(0, 1).toString(), QStringLiteral("Eski şifre yanlış."));
        QVERIFY(canSignIn(QStringLiteral("rol.kul"), kUserPw));

        QCOMPARE(change(*c, kUserPw, QStringLiteral("YENsif26a"), 1).value(0, 0).toInt(), 1);
        QVERIFY(!canSignIn(QStringLiteral("rol.kul"), kUserPw));
        QVERIFY(canSignIn(QStringLiteral("rol.kul"), QStringLiteral("YENsif26a")));
        // The old one may not come back (history of the policy, kept as hashes).
        QCOMPARE(change(*c, QStringLiteral("YENsif26a"), kUserPw, 1).value(0, 0).toInt(), 0);

        // A plain user may not reset anyone; the administrator may.
        QCOMPARE(change(*c, {}, QStringLiteral("SIFirla26"), 0).value(0, 0).toInt(), 0);
        auto a = signIn(QStringLiteral("admin"), kAdminPw);
        QCOMPARE(change(*a, {}, QStringLiteral("SIFirla26"), 0).value(0, 0).toInt(), 1);
        QVERIFY(canSignIn(QStringLiteral("rol.kul"), QStringLiteral("SIFirla26")));
        QVERIFY(!canSignIn(QStringLiteral("rol.kul"), QStringLiteral("YENsif26a")));
    }

    // Deactivating a user shuts his role out at once; a rename keeps role and password; a
    // deleted user's role goes with him.
    void accountChangesReachTheRole()
    {
        makeUser(QStringLiteral("rol.gecici"), QStringLiteral("K"));
        const QString role = UserRole(QStringLiteral("rol.gecici"));
        admin.exec(QStringLiteral("UPDATE RIGHTS SET AKTIF = 0 WHERE LOGIN_NAME = 'rol.gecici'"));
        QVERIFY(!canSignIn(QStringLiteral("rol.gecici"), kUserPw));
        admin.exec(QStringLiteral("UPDATE RIGHTS SET AKTIF = 1 WHERE LOGIN_NAME = 'rol.gecici'"));
        QVERIFY(canSignIn(QStringLiteral("rol.gecici"), kUserPw));

        admin.exec(QStringLiteral("UPDATE RIGHTS SET LOGIN_NAME = 'rol.yeni' WHERE LOGIN_NAME = 'rol.gecici'"));
        QVERIFY(canSignIn(QStringLiteral("rol.yeni"), kUserPw));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = :R"), {{"R", role}}).toInt(), 0);

        const QString renamed = UserRole(QStringLiteral("rol.yeni"));
        admin.exec(QStringLiteral("DELETE FROM RIGHTS WHERE LOGIN_NAME = 'rol.yeni'"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = :R"), {{"R", renamed}}).toInt(), 0);
    }

    // Accounts are made, given a password and deactivated on the administrator's own
    // connection, checked on the server against the role it signed in as; a plain user's
    // connection gets the refusal.
    void onlyAnAdministratorManagesAccounts()
    {
        auto plain = signIn(QStringLiteral("mehmet.demir"), QStringLiteral("KULlan26"));
        auto boss = signIn(QStringLiteral("admin"), kAdminPw);
        const QString make = QStringLiteral("INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, SUPERVIZOR) VALUES ('rol.yeni2', 'Yeni', 'K')");
        try {
            plain->exec(make);
            QFAIL("a plain user made an account");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QStringLiteral("42501"));
        }
        QCOMPARE(plain->exec(QStringLiteral("SELECT RESULT_ID FROM SP_PW_CONTROL('admin', '', 'ELEgec26x', 0)")).value(0, 0).toInt(), 0);
        QVERIFY(canSignIn(QStringLiteral("admin"), kAdminPw));

        boss->exec(make);
        QCOMPARE(boss->exec(QStringLiteral("SELECT RESULT_ID FROM SP_PW_CONTROL('rol.yeni2', '', 'ILKsif26a', 0, 1)"))
                     .value(0, 0).toInt(), 1);
        QCOMPARE(signIn(QStringLiteral("rol.yeni2"), QStringLiteral("ILKsif26a"))
                     ->exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).value(0, 0).toString(),
                 QStringLiteral("rol.yeni2"));
        auto open = signIn(QStringLiteral("rol.yeni2"), QStringLiteral("ILKsif26a"));
        boss->exec(QStringLiteral("UPDATE RIGHTS SET AKTIF = 0 WHERE LOGIN_NAME = 'rol.yeni2'"));
        QVERIFY(!canSignIn(QStringLiteral("rol.yeni2"), QStringLiteral("ILKsif26a")));
        // His connection that was open has ended (a new try to reconnect is refused too).
        QVERIFY_THROWS_EXCEPTION(DbError, open->exec(QStringLiteral("SELECT 1")));
        boss->exec(QStringLiteral("DELETE FROM RIGHTS WHERE LOGIN_NAME = 'rol.yeni2'"));
    }

    // The forgotten-password flow: the temporary password cannot sign in to the server; its
    // first use on the program's connection ends the old password, server's included, and
    // asks for a new one, which then signs in.
    void temporaryPasswordLeadsToANewServerPassword()
    {
        makeUser(QStringLiteral("rol.unutan"), QStringLiteral("K"));
        admin.exec(QStringLiteral("UPDATE RIGHTS SET PW_TEMP_HASH = FN_PW_HASH('GECici26'), "
                                  "PW_TEMP_UNTIL = clock_timestamp() + interval '1 hour' WHERE LOGIN_NAME = 'rol.unutan'"));
        QVERIFY(!canSignIn(QStringLiteral("rol.unutan"), QStringLiteral("GECici26")));
        PgConnection program;
        program.open(tdb().preLoginSettings(tdb().firmSchema()));
        QCOMPARE(program.exec(QStringLiteral("SELECT PW_STATUS FROM SP_GET_RIGHTS('rol.unutan', 'GECici26')"))
                     .value(0, 0)
                     .toInt(),
                 4);
        QVERIFY(!canSignIn(QStringLiteral("rol.unutan"), kUserPw));
        QCOMPARE(program.exec(QStringLiteral("SELECT RESULT_ID FROM SP_PW_CONTROL('rol.unutan', 'GECici26', 'KENdi26ab', 1)"))
                     .value(0, 0)
                     .toInt(),
                 1);
        QVERIFY(canSignIn(QStringLiteral("rol.unutan"), QStringLiteral("KENdi26ab")));
    }

    // Two users at two workstations, each signed in as himself: every row that records who
    // did something names the one who did it, whatever name the caller passes.
    void rowsNameTheUserWhoDidIt()
    {
        auto a = signIn(QStringLiteral("admin"), kAdminPw);
        auto b = signIn(QStringLiteral("ayse.kaya"), QStringLiteral("SUPerv26"));
        const PgResult claim = admin.exec(QStringLiteral("SELECT CL_BAYI, CL_CLAIMNO FROM CLAIMM ORDER BY 1, 2 LIMIT 1"));
        QCOMPARE(claim.rowCount(), 1);
        const QVariantMap key{{"B", claim.value(0, 0)}, {"N", claim.value(0, 1)}};
        for (PgConnection *c : {a.get(), b.get()}) {
            c->exec(QStringLiteral("SELECT SP_SET_LOG_ISLEM('mehmet.demir', 'ROLTEST', 'iz', 0, NULL)"));
            c->exec(QStringLiteral("SELECT SP_SET_SCREENLOCK(9901, 7, '', 'mehmet.demir', 'E')"));
            c->exec(QStringLiteral("SELECT SP_UPD_CLAIMHISTORY(:B, :N)"), key);
        }
        QCOMPARE(value(QStringLiteral("SELECT string_agg(LOG_USER, ',' ORDER BY LOG_ID) FROM LOGISLEM WHERE MODUL = 'ROLTEST'"))
                     .toString(),
                 QStringLiteral("admin,ayse.kaya"));
        QCOMPARE(value(QStringLiteral("SELECT string_agg(LCK_USER, ',' ORDER BY LCK_USER) FROM SCREENLOCK WHERE SCR_ID = 9901"))
                     .toString(),
                 QStringLiteral("admin,ayse.kaya"));
        QCOMPARE(value(QStringLiteral("SELECT string_agg(UPD_USER, ',' ORDER BY ROW_ID) FROM (SELECT UPD_USER, ROW_ID "
                                      "FROM CLAIMHIST WHERE CL_BAYI = :B AND CL_CLAIMNO = :N ORDER BY ROW_ID DESC LIMIT 2) x"),
                       key)
                     .toString(),
                 QStringLiteral("admin,ayse.kaya"));
        // Each sees the other's lock under the other's name.
        QVERIFY(a->exec(QStringLiteral("SELECT LCK_TEXT FROM SP_GET_SCREENLOCK(9901, 7, '', 'x')"))
                    .value(0, 0).toString().startsWith(QStringLiteral("Bu kayıt ayse.kaya kullanıcısı")));
        QVERIFY(b->exec(QStringLiteral("SELECT LCK_TEXT FROM SP_GET_SCREENLOCK(9901, 7, '', 'x')"))
                    .value(0, 0).toString().startsWith(QStringLiteral("Bu kayıt admin kullanıcısı")));
    }

    // Anyone holding the installation's login is refused changing its password or its
    // settings by the server; changed by someone who may (a superuser's session), they neither
    // keep users out nor freeze them, and the next run of the installer puts the login back as
    // its settings say. (A login of its own here: the run's shared one serves
    // every test at once.)
    void alteringTheInstallationLoginLocksNobodyOut()
    {
        // Named with this database's role prefix: tests beside this one that digest the
        // server's roles leave the roles of other test databases out by that prefix.
        const QString role = value(QStringLiteral("SELECT ROLE_PREFIX FROM norvam.INSTALLATION")).toString() +
                             QStringLiteral("_kurulum");
        const QString password = QStringLiteral("Kurulum.Sifre26");
        InstallOptions o;
        o.server = tdb().serverSettings();
        o.server.database = tdb().name();
        o.appUser = role;
        o.appPassword = password;
        DbInstaller(o).run();
        auto cleanup = qScopeGuard([&] {
            admin.execScript(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role));
        });
        ConnectionSettings s = tdb().adminSettings(tdb().firmSchema());
        s.user = role;
        s.password = password;
        // %1: the login changed
        const QStringList changes{QStringLiteral("ALTER ROLE %1 SET default_transaction_read_only = on"),
                                  QStringLiteral("ALTER ROLE %1 SET search_path = pg_temp"),
                                  QStringLiteral("DO $$BEGIN EXECUTE format('ALTER ROLE %1 IN DATABASE %I "
                                                 "SET statement_timeout = 1', current_database()); END$$"),
                                  QStringLiteral("ALTER ROLE %1 PASSWORD 'kilit'")};
        {
            PgConnection shared;
            shared.open(s);
            for (const QString &change : changes) {
                try {
                    shared.execScript(change.arg(QStringLiteral("CURRENT_USER")));
                    QFAIL(qPrintable(QStringLiteral("the login changed itself: ") + change));
                } catch (const DbError &e) {
                    QCOMPARE(e.sqlState(), QStringLiteral("42501"));
                }
            }
        }
        for (const QString &change : changes) admin.execScript(change.arg(role));
        PgConnection locked;
        QVERIFY_THROWS_EXCEPTION(DbError, locked.open(s));
        // The users sign in and write as themselves meanwhile.
        auto a = signIn(QStringLiteral("admin"), kAdminPw);
        QCOMPARE(a->exec(QStringLiteral("SHOW default_transaction_read_only")).value(0, 0).toString(), QStringLiteral("off"));
        a->exec(QStringLiteral("SELECT SP_SET_LOG_ISLEM('', 'ROLKILIT', 'iz', 0, NULL)"));
        QCOMPARE(value(QStringLiteral("SELECT LOG_USER FROM LOGISLEM WHERE MODUL = 'ROLKILIT'")).toString(),
                 QStringLiteral("admin"));

        DbInstaller(o).run();
        PgConnection back;
        back.open(s);
        const PgResult r = back.exec(QStringLiteral(
            "SELECT current_setting('default_transaction_read_only'), current_setting('statement_timeout'), "
            "current_schema(), (SELECT count(*) FROM pg_db_role_setting d JOIN pg_roles x ON x.oid = d.setrole "
            "WHERE x.rolname = current_user)"));
        QCOMPARE(r.rowValues(0), QVariantList({QStringLiteral("off"), QStringLiteral("0"),
                                               tdb().firmSchema(), 0LL}));
        // Put back, it is the pre-login login again: the administrator signs in through it,
        // and it writes nothing itself.
        PgConnection own;
        const SignInAnswer signIn = SignIn(back, QStringLiteral("admin"), kAdminPw, own);
        QVERIFY(signIn.ownConnection);
        QCOMPARE(signIn.rights.value(0, QStringLiteral("PW_STATUS")).toInt(), 1);
        try {
            back.exec(QStringLiteral("SELECT SP_SET_LOG_ISLEM('', 'ROLKILIT2', 'iz', 0, NULL)"));
            QFAIL("the pre-login login wrote the action log");
        } catch (const DbError &e) {
            QCOMPARE(e.sqlState(), QStringLiteral("42501"));
        }
    }

    // This database's users are roles of its own: the template it was cloned from keeps its
    // roles and their passwords whatever this copy does, and a role of the template is nobody
    // here.
    void copiesOfADatabaseHaveTheirOwnRoles()
    {
        const QString mine = UserRole(QStringLiteral("admin"));
        const QString theirs = value(QStringLiteral("SELECT FN_USER_ROLE('admin', :P)"),
                                     {{"P", TemplateRolePrefix()}}).toString();
        QVERIFY(mine != theirs);
        admin.exec(QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD('admin', 'BASka26xy')"));
        QVERIFY(canSignIn(QStringLiteral("admin"), QStringLiteral("BASka26xy")));
        ConnectionSettings s = tdb().adminSettings(tdb().firmSchema());
        s.user = theirs;
        s.password = kAdminPw;
        PgConnection other;
        other.open(s);
        QVERIFY(other.exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).isNull(0, 0));
        admin.exec(QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD('admin', :P)"), {{"P", kAdminPw}});
        QVERIFY(canSignIn(QStringLiteral("admin"), kAdminPw));
    }
};

VELMORA_TEST_MAIN(TstUserRoles)
#include "tst_user_roles.moc"
