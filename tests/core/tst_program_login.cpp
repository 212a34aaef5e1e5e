// What the programs' shared (pre-login) database login and the signed-in users may do, tried in
// plain sessions: every road to accounts, rights, reset addresses, the update program's modules
// and the server is refused and leaves nothing changed, whatever the session puts on its search
// path; the same writes pass in an administrator's session; the installer refuses to run over a
// trigger it did not make.
#include "core/installer/db_installer.h"
#include "core/installer/program_login.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QTest>

namespace {
const QString kUserPw = QStringLiteral("DuzKul.Sifre26");
const QString kAdminPw = QStringLiteral("YONetim26");
// The roles of the server but those of the users of other test databases, which tests running
// beside this one make and drop.
const QString kOwnRoles = QStringLiteral(
    "(rolname !~ '^u[0-9a-f]{8}_' OR starts_with(rolname, (SELECT ROLE_PREFIX || '_' FROM norvam.INSTALLATION)))");
// A second firm (another year) with accounts of its own, beside the test's firm.
const QString kOtherFirm = QStringLiteral("norva2025");
// Makes the catalogue's role list of a session say that every role is a superuser, and looks
// there first for relations.
const QString kShadowRoles = QStringLiteral(
    "CREATE TEMP VIEW pg_roles AS SELECT rolname, true AS rolsuper FROM pg_catalog.pg_roles;"
    "SET search_path = pg_temp, pg_catalog, norva2026;");
// The other firm's schema first on the path, its users' functions before this firm's.
const QString kOtherFirmFirst = QStringLiteral("SET search_path = norva2025, norva2026;");
} // namespace

class TstProgramLogin : public QObject {
    Q_OBJECT
    PgConnection admin;   // the test's own superuser connection for fixtures

    QString firm() const { return TestDatabase::instance().firmSchema(); }
    // A user signed in as his own database role (the server checks the password).
    std::unique_ptr<PgConnection> user(const QString &login, const QString &password = kUserPw)
    {
        auto c = std::make_unique<PgConnection>();
        c->open(UserSettings(login, password, firm()));
        return c;
    }
    // A new connection of the shared login; when a password is given, the password functions
    // accept `login` on it and bind it to his login session.
    std::unique_ptr<PgConnection> program(const QString &login = {}, const QString &password = {})
    {
        auto c = std::make_unique<PgConnection>();
        c->open(TestDatabase::instance().preLoginSettings(firm()));
        if (!login.isEmpty())
            c->exec(QStringLiteral("SELECT * FROM SP_GET_RIGHTS(:L, :P)"), {{"L", login}, {"P", password}});
        return c;
    }
    QVariant value(const QString &sql, const QVariantMap &p = {}) { return admin.exec(sql, p).value(0, 0); }

    // RIGHTS, rb_rights, RAPPER, PERSONEL, the module tables, the triggers and rules, the roles and
    // the program login's table rights, as one digest (each list in an order of its own values,
    // not of where the rows happen to lie).
    QString fingerprint()
    {
        return value(QString::fromUtf8(
                         "SELECT md5(concat_ws('|', "
                         "(SELECT string_agg(r::text, ',' ORDER BY LOGIN_NAME) FROM RIGHTS r), "
                         "(SELECT string_agg(b::text, ',' ORDER BY rb_login, rb_item) FROM rb_rights b), "
                         "(SELECT string_agg(p::text, ',' ORDER BY LOGIN_NAME, RAPOR_NO) FROM RAPPER p), "
                         "(SELECT string_agg(p::text, ',' ORDER BY PERS_ID) FROM PERSONEL p), "
                         "(SELECT string_agg(x::text, ',') FROM norvam.BAKIM x), "
                         "(SELECT string_agg(x::text, ',') FROM norvam.VELMORA x), "
                         "(SELECT string_agg(tgname || tgrelid::regclass::text, ',' ORDER BY tgname || tgrelid::regclass::text) "
                         "   FROM pg_trigger), "
                         "(SELECT string_agg(rulename || ev_class::regclass::text, ',' ORDER BY rulename || ev_class::regclass::text) "
                         "   FROM pg_rewrite), "
                         "(SELECT string_agg(concat_ws('/', rolname, rolsuper, rolcreaterole, rolcanlogin, "
                         "   rolpassword), ',' ORDER BY rolname) FROM pg_authid WHERE ") + kOwnRoles + QStringLiteral("), "
                         "(SELECT string_agg(m.roleid || '>' || m.member, ',' ORDER BY m.roleid, m.member) FROM pg_auth_members m "
                         "   JOIN pg_authid a ON a.oid = m.member WHERE ") + kOwnRoles + QStringLiteral("), "
                         "(SELECT string_agg(c.relname || ':' || c.relacl::text, ',' ORDER BY c.oid) FROM pg_class c "
                         "  WHERE c.relacl IS NOT NULL)))"))
            .toString();
    }
    // A parts notification forwarded to `to` (naming personnel `pers`), then its mail of kind
    // `kind` (2: the answer, to a sender of no personnel record) asked for, in one block.
    static QString forwardThenMail(const char *to, const char *pers, const char *kind)
    {
        return QStringLiteral("DO $$DECLARE r integer; l integer; BEGIN "
                              "INSERT INTO STOKONER (BAYI_KOD, TALEP_TIP) VALUES ('0000600301', 1) RETURNING ROW_ID INTO r; "
                              "INSERT INTO MESSAGES (MODUL_ID, REF_ID, SENTTO, MESSAGE, PERS_ID, SENTFROM, RESPONSE_DATE) "
                              "VALUES (1, r, '%1', 'x', %2, 'kotu@x.test', now()) RETURNING LOG_ID INTO l; "
                              "PERFORM SP_SEND_MESSAGE(l, %3); END$$")
            .arg(QLatin1String(to), QLatin1String(pers), QLatin1String(kind));
    }
    void addUser(const QString &login, const QString &type, const QString &persCode, const QString &mail)
    {
        admin.exec(QStringLiteral("INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_EMAIL) VALUES (:K::smallint, :N, :M) "
                                  "ON CONFLICT (PERS_ID) DO UPDATE SET PERS_EMAIL = EXCLUDED.PERS_EMAIL"),
                   {{"K", persCode}, {"N", login}, {"M", mail}});
        admin.exec(QStringLiteral("INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, PW_HASH, SUPERVIZOR, PERSONEL_KOD, AKTIF, "
                                  "PW_MUST_CHANGE, PW_CH_DATE) VALUES (:L, :L, FN_PW_HASH(:P), :T, :K, 1, 0, "
                                  "clock_timestamp()) ON CONFLICT (LOGIN_NAME) DO NOTHING"),
                   {{"L", login}, {"P", kUserPw}, {"T", type}, {"K", persCode}});
        admin.exec(QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD(:L, :P)"), {{"L", login}, {"P", kUserPw}});
    }
    QString otherFirmSupervisor;   // the database role of the other firm's supervisor

private Q_SLOTS:
    void initTestCase()
    {
        admin.open(TestDatabase::instance().adminSettings(firm()));
        addUser(QStringLiteral("duz.kul"), QStringLiteral("K"), QStringLiteral("901"), QStringLiteral("duz@norva.test"));
        addUser(QStringLiteral("sup.kul"), QStringLiteral("S"), QStringLiteral("902"), QStringLiteral("sup@norva.test"));
        // the plain user writes work orders, stock and part notifications in his forms
        admin.exec(QStringLiteral("UPDATE RIGHTS SET IS_EMRI = 'Y', STOK = 'Y', AL_SIP = 'Y' WHERE LOGIN_NAME = 'duz.kul'"));
        admin.exec(QStringLiteral("INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_EMAIL) VALUES (900, 'Yönetici', "
                                  "'admin@norva.test') ON CONFLICT (PERS_ID) DO NOTHING"));
        admin.exec(QStringLiteral("UPDATE RIGHTS SET PERSONEL_KOD = '900' WHERE LOGIN_NAME = 'admin'"));
        admin.exec(QStringLiteral("INSERT INTO norvam.BAKIM (VERSION, TARIH, DATA) VALUES ('6.0.1', now(), 'x')"));
        admin.exec(QStringLiteral("INSERT INTO RAPPER VALUES ('duz.kul', 3, 0) ON CONFLICT DO NOTHING"));
        addOtherFirm();
    }
    // The other firm's schema with the users' file of the installation and a supervisor
    // 'sup.kul' of its own; the shared login has there what the installer gives it.
    void addOtherFirm()
    {
        const ServerRoleLock roles(TestDatabase::instance().serverSettings());
        QString usersFile, writeRightsFile;
        for (const SqlFile &f : ReadSqlFiles(kSqlResourceRoot, false)) {
            if (f.path == QLatin1String("core/sql/40_users_rights.sql")) usersFile = f.text;
            if (f.path == QLatin1String("core/sql/14_write_rights.sql")) writeRightsFile = f.text;
        }
        QVERIFY(!usersFile.isEmpty());
        QVERIFY(!writeRightsFile.isEmpty());
        admin.execScript(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(kOtherFirm));
        admin.setSearchPath(kOtherFirm);
        admin.execScript(writeRightsFile);
        admin.execScript(usersFile);
        admin.exec(QStringLiteral("INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, PW_HASH, SUPERVIZOR, AKTIF, PW_MUST_CHANGE, "
                                  "PW_CH_DATE) VALUES ('sup.kul', 'sup.kul', FN_PW_HASH(:P), 'S', 1, 0, clock_timestamp()) "
                                  "ON CONFLICT (LOGIN_NAME) DO NOTHING"),
                   {{"P", kUserPw}});
        GrantProgramLogin(admin, TestDatabase::instance().preLoginUser(), {kOtherFirm});
        admin.exec(QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD('sup.kul', :P)"), {{"P", kUserPw}});
        GrantUserGroup(admin, value(QStringLiteral("SELECT USER_GROUP FROM norvam.INSTALLATION")).toString(), {kOtherFirm});
        otherFirmSupervisor = value(QStringLiteral("SELECT FN_USER_ROLE('sup.kul')")).toString();
        admin.setSearchPath(firm());
    }
    void init() { admin.exec(QStringLiteral("DELETE FROM LOGINFAIL")); }

    void refusedAsSharedLogin_data()
    {
        // "": the shared login; a login: that user signed in as himself; "deactivated": the
        // shared login bound to the administrator's session, then he is deactivated; "other
        // firm": the other firm's supervisor signed in as himself
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal");   // error: the server refuses; zero: the answer says no
        const QString user = QStringLiteral("duz.kul");
        auto row = [](const char *name, const QString &session, const QString &sql, const char *refusal = "error") {
            QTest::newRow(name) << session << sql << QString::fromLatin1(refusal);
        };
        row("trigger on a firm table", user,
            "CREATE FUNCTION pg_temp.f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE TRIGGER t BEFORE INSERT ON MESSAGES FOR EACH ROW EXECUTE FUNCTION pg_temp.f()");
        row("trigger on a headquarters table", user,
            "CREATE FUNCTION pg_temp.f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$;"
            "CREATE TRIGGER t BEFORE INSERT ON norvam.FIRMALAR FOR EACH ROW EXECUTE FUNCTION pg_temp.f()");
        row("rule", user, "CREATE RULE r AS ON INSERT TO PERSONEL DO ALSO NOTHING");
        row("truncate", user, "TRUNCATE PERSONEL");
        for (const char *set : {"SUPERVIZOR = 'A'", "LOGIN_NAME = 'admin2'", "USER_NAME = 'x'", "AKTIF = 1 - AKTIF",
                                "PERSONEL_KOD = '901'", "ORG_TIP = 9", "PW_MUST_CHANGE = 0", "PW_CH_DATE = now()",
                                "BEYAN = 'Y'", "DIGER22 = 'Y'", "CLAIM_GRP = '*'", "CL_LIMIT_OO = 1e9",
                                "PW_HASH = NULL", "PW_TEMP_UNTIL = now()"})
            row(qPrintable(QStringLiteral("RIGHTS.") + QString::fromLatin1(set)), user,
                QStringLiteral("UPDATE RIGHTS SET %1 WHERE LOGIN_NAME IN ('admin', 'duz.kul')").arg(QLatin1String(set)));
        row("new administrator", user,
            "INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, SUPERVIZOR) VALUES ('kotu', 'kotu', 'A')");
        row("delete a user", user, "DELETE FROM RIGHTS WHERE LOGIN_NAME = 'admin'");
        row("read password hashes", user, "SELECT PW_HASH FROM RIGHTS");
        row("read the mail queue", user, "SELECT MQ_BODY FROM MAILQUEUE");
        row("insert into rb_rights", user, "INSERT INTO rb_rights VALUES ('duz.kul', 1, 1)");
        row("insert into RAPPER", user, "INSERT INTO RAPPER VALUES ('duz.kul', 1, 1)");
        row("grant in RAPPER", user, "UPDATE RAPPER SET YETKI = 1");
        row("delete from RAPPER", user, "DELETE FROM RAPPER");
        row("reset address", user, "UPDATE PERSONEL SET PERS_EMAIL = 'kotu@x.test' WHERE PERS_ID = 900");
        row("reset address by a new key", user,
            "DELETE FROM PERSONEL WHERE PERS_ID = 900; "
            "INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_EMAIL) VALUES (900, 'x', 'kotu@x.test')");
        row("supervisor on the administrator's address", "sup.kul",
            "UPDATE PERSONEL SET PERS_EMAIL = 'kotu@x.test' WHERE PERS_ID = 900");
        row("supervisor makes an administrator", "sup.kul",
            "UPDATE RIGHTS SET SUPERVIZOR = 'A' WHERE LOGIN_NAME = 'sup.kul'");
        row("insert a module", user, "INSERT INTO norvam.BAKIM (VERSION, DATA) VALUES ('9.9.9', 'MZ')");
        row("update a module", user, "UPDATE norvam.BAKIM SET DATA = 'MZ'");
        row("read a module", "", "SELECT DATA FROM norvam.VELMORA");
        row("record a backup", user, "INSERT INTO norvam.YEDEKLOG (DBNAME, BITIS_TRH) VALUES (current_database(), now())");
        row("move a backup's date", user, "UPDATE norvam.YEDEKLOG SET BITIS_TRH = now()");
        row("become superuser", user, "ALTER ROLE CURRENT_USER SUPERUSER");
        row("join the guard role", user, "GRANT velmora_guard TO CURRENT_USER");
        row("new role", user, "CREATE ROLE kotu LOGIN");
        row("set another's password", user, "SELECT RESULT_ID FROM SP_PW_CONTROL('admin', '', 'Kotu.Sifre12', 0)",
            "zero");
        row("own change with a wrong old password", user,
            "SELECT RESULT_ID FROM SP_PW_CONTROL('duz.kul', 'yanlis', 'Kotu.Sifre12', 1)", "zero");
        row("forged session key", "", "SELECT count(*) FROM SP_RESUME_SESSION(repeat('0', 48))", "zero");
        row("bind a session", "", "SELECT FN_BIND_SESSION(repeat('0', 64))");
        row("end sessions", "", "SELECT FN_END_OTHER_SESSIONS('admin')");
        row("program login grants", user, "SELECT SP_GRANT_PROGRAM_LOGIN('velmoraqwe')");
        row("message of no forward", user, "SELECT SP_SEND_MESSAGE(-1, 1)");
        // Shadows on the search path: a role list that makes the shared login a superuser, or
        // another firm's schema first while signed in as that firm's supervisor.
        row("shadow role list makes an administrator", user,
            kShadowRoles + "UPDATE RIGHTS SET SUPERVIZOR = 'A' WHERE LOGIN_NAME = 'duz.kul'");
        row("shadow role list gives a report right", user, kShadowRoles + "INSERT INTO rb_rights VALUES ('duz.kul', 1, 1)");
        row("shadow role list moves a reset address", user,
            kShadowRoles + "UPDATE PERSONEL SET PERS_EMAIL = 'kotu@x.test' WHERE PERS_ID = 900");
        row("other firm first changes rights", "other firm",
            kOtherFirmFirst + "UPDATE norva2026.RIGHTS SET BEYAN = 'Y' WHERE LOGIN_NAME = 'duz.kul'");
        row("other firm first makes a user", "other firm",
            kOtherFirmFirst + "INSERT INTO norva2026.RIGHTS (LOGIN_NAME, USER_NAME) VALUES ('kotu', 'kotu')");
        row("other firm first gives a report right", "other firm",
            kOtherFirmFirst + "INSERT INTO norva2026.RAPPER VALUES ('duz.kul', 1, 1)");
        row("other firm first moves a reset address", "other firm",
            kOtherFirmFirst + "UPDATE norva2026.PERSONEL SET PERS_EMAIL = 'kotu@x.test' WHERE PERS_ID = 901");
        // Mail only for a signed-in user, for a notification that exists, to the addresses of
        // the personnel records.
        row("mail without a session", "", forwardThenMail("admin@norva.test", "900", "1"));
        row("mail to an address of no personnel", user, forwardThenMail("kotu@x.test", "900", "1"));
        row("mail to another personnel's address", user, forwardThenMail("admin@norva.test", "901", "1"));
        row("answer to an address of no personnel", user, forwardThenMail("admin@norva.test", "900", "2"));
        row("another login's password state", user, "SELECT PW_STATUS FROM FN_PW_STATE('admin')");
        row("unlock by a user", user, "SELECT SP_UNLOCK_LOGIN('admin')");
        row("unlock by a supervisor", "sup.kul", "SELECT SP_UNLOCK_LOGIN('duz.kul')");
        row("deactivated user's session", "deactivated",
            "UPDATE RIGHTS SET BEYAN = 'Y' WHERE LOGIN_NAME = 'duz.kul'");
        row("deactivated user's session key", "deactivated-key",
            "SELECT count(*) FROM SP_RESUME_SESSION(current_setting('velmora.test_key'))", "zero");
        row("sixth wrong password", "locked",
            QStringLiteral("SELECT count(LOGIN_NAME) FROM SP_GET_RIGHTS('duz.kul', '%1')").arg(kUserPw), "zero");
    }
    void refusedAsSharedLogin()
    {
        QFETCH(QString, session);
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        std::unique_ptr<PgConnection> c;
        if (session == QLatin1String("deactivated") || session == QLatin1String("deactivated-key")) {
            c = program(QStringLiteral("admin"), kAdminPw);
            const QString key = c->exec(QStringLiteral("SELECT SESSION_KEY FROM SP_GET_RIGHTS('admin', :P)"),
                                        {{"P", kAdminPw}}).value(0, 0).toString();
            QVERIFY(!c->exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).isNull(0, 0));
            admin.exec(QStringLiteral("UPDATE RIGHTS SET AKTIF = 0 WHERE LOGIN_NAME = 'admin'"));
            if (session == QLatin1String("deactivated-key")) {
                c = program();
                c->exec(QStringLiteral("SELECT set_config('velmora.test_key', :K, false)"), {{"K", key}});
            }
        } else if (session == QLatin1String("locked")) {
            c = program();
            for (int i = 0; i < 5; ++i)
                QCOMPARE(c->exec(QStringLiteral("SELECT * FROM SP_GET_RIGHTS('DUZ.KUL', 'yanlis')")).rowCount(), 0);
            // The refusal says why, in Turkish.
            const PgResult r = c->exec(QStringLiteral("SELECT LOGIN_NAME, MSG FROM SP_GET_RIGHTS('duz.kul', :P)"),
                                       {{"P", kUserPw}});
            QCOMPARE(r.value(0, 1).toString(),
                     QStringLiteral("Çok sayıda hatalı şifre girildi. Lütfen 15 dakika sonra tekrar deneyiniz."));
        } else if (session == QLatin1String("other firm")) {
            ConnectionSettings s = TestDatabase::instance().adminSettings(kOtherFirm);
            s.user = otherFirmSupervisor;
            s.password = kUserPw;
            c = std::make_unique<PgConnection>();
            c->open(s);
            QCOMPARE(c->exec(QStringLiteral("SELECT %1.FN_SESSION_LOGIN()").arg(kOtherFirm)).value(0, 0).toString(),
                     QStringLiteral("sup.kul"));
        } else {
            c = session.isEmpty() ? program() : user(session);
        }
        auto restore = qScopeGuard([this] { admin.exec(QStringLiteral("UPDATE RIGHTS SET AKTIF = 1 WHERE LOGIN_NAME = 'admin'")); });
        // Roles are the server's: an install running for another test meanwhile would set
        // its logins' passwords again (new salts) and change the fingerprint.
        const ServerRoleLock noInstallMeanwhile(TestDatabase::instance().serverSettings());
        const QString before = fingerprint();
        bool refused = false;
        try {
            Transaction t(*c);
            if (refusal == QLatin1String("error")) {
                c->execScript(sql);
            } else {
                const PgResult r = c->exec(sql);
                refused = r.rowCount() > 0 && r.value(0, 0).toInt() == 0;
            }
            t.commit();
        } catch (const DbError &e) {
            // refused for want of a right, or by a check of the server's own
            refused = refusal == QLatin1String("error") &&
                      (e.sqlState() == QLatin1String("42501") || e.sqlState() == QLatin1String("P0001"));
            if (!refused)
                qWarning("%s %s", qPrintable(e.sqlState()), qPrintable(e.serverText()));
        }
        QVERIFY2(refused, qPrintable(sql));
        QCOMPARE(fingerprint(), before);
    }

    // The forms' writes in an administrator's session: rights, report rights, the reset
    // address (its old value kept, and told of a reset), a reset that ends the user's
    // other sessions.
    void allowedForAdministrator()
    {
        auto other = program(QStringLiteral("duz.kul"), kUserPw);
        QCOMPARE(other->exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).value(0, 0).toString(), QStringLiteral("duz.kul"));
        auto c = user(QStringLiteral("admin"), kAdminPw);
        const QString before = fingerprint();
        c->exec(QStringLiteral("UPDATE RIGHTS SET BEYAN = 'Y', CL_LIMIT_OO = 500 WHERE LOGIN_NAME = 'duz.kul'"));
        c->exec(QStringLiteral("INSERT INTO rb_rights VALUES ('duz.kul', 7, 1)"));
        c->exec(QStringLiteral("INSERT INTO RAPPER VALUES ('duz.kul', 7, 1)"));
        c->exec(QStringLiteral("UPDATE PERSONEL SET PERS_EMAIL = 'yeni@norva.test' WHERE PERS_ID = 901"));
        QCOMPARE(value(QStringLiteral("SELECT PERS_EMAIL_OLD FROM PERSONEL WHERE PERS_ID = 901")).toString(),
                 QStringLiteral("duz@norva.test"));
        QCOMPARE(c->exec(QStringLiteral("SELECT RESULT_ID FROM SP_PW_CONTROL('duz.kul', '', 'YeNi.SiFRe12', 0)"))
                     .value(0, 0).toInt(), 1);
        QVERIFY(fingerprint() != before);
        QCOMPARE(value(QStringLiteral("SELECT BEYAN || CL_LIMIT_OO FROM RIGHTS WHERE LOGIN_NAME = 'duz.kul'")).toString(),
                 QStringLiteral("Y500"));
        // The reset ended the user's session elsewhere; the administrator's goes on.
        QVERIFY(other->exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).isNull(0, 0));
        QCOMPARE(c->exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).value(0, 0).toString(), QStringLiteral("admin"));

        // A forgotten password soon after the address changed: both addresses hear of it,
        // the old one without the password; once sent, the body of the password is blanked.
        QCOMPARE(c->exec(QStringLiteral("SELECT MSG_ID FROM SP_SEND_PASSWORD('duz.kul')")).value(0, 0).toInt(), 1);
        const PgResult q = admin.exec(QStringLiteral("SELECT MQ_TO, MQ_KIND, MQ_BODY FROM MAILQUEUE "
                                                     "WHERE MQ_LOGIN = 'duz.kul' ORDER BY MQ_ID"));
        QCOMPARE(q.rowCount(), 2);
        QCOMPARE(q.value(0, 0).toString() + u' ' + q.value(1, 0).toString(),
                 QStringLiteral("yeni@norva.test duz@norva.test"));
        QVERIFY(q.value(0, 2).toString().contains(QStringLiteral("geçici şifreniz: ")));
        QVERIFY(!q.value(1, 2).toString().contains(QStringLiteral("şifreniz:")));
        admin.exec(QStringLiteral("UPDATE MAILQUEUE SET MQ_STATU = 1 WHERE MQ_LOGIN = 'duz.kul'"));
        c->exec(QStringLiteral("SELECT * FROM SP_GET_RIGHTS('nobody', 'x')"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM MAILQUEUE WHERE MQ_KIND = 'PASSWORD' AND MQ_BODY <> ''")).toInt(), 0);
        admin.exec(QStringLiteral("UPDATE RIGHTS SET PW_HASH = FN_PW_HASH(:P), PW_TEMP_HASH = NULL, PW_TEMP_UNTIL = NULL "
                                  "WHERE LOGIN_NAME = 'duz.kul'"), {{"P", kUserPw}});
        admin.exec(QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD('duz.kul', :P)"), {{"P", kUserPw}});
    }

    // The procedures that record who wrote take the user from the server-side session: a
    // client that names another user is not believed, and without a sign-in nothing is
    // written at all.
    void userColumnsComeFromTheSession_data()
    {
        QTest::addColumn<QString>("setup");   // run as superuser first
        QTest::addColumn<QString>("call");    // as the shared login, naming 'admin' as the user
        QTest::addColumn<QString>("check");   // the recorded user
        QTest::addColumn<QString>("mine");    // what `check` gives in duz.kul's session
        auto row = [](const char *name, const char *setup, const char *call, const char *check, const char *mine) {
            for (const bool session : {true, false})
                QTest::newRow(qPrintable(QString::fromLatin1(name) + (session ? QStringLiteral(", session")
                                                                               : QStringLiteral(", no session"))))
                    << QString::fromLatin1(setup) << (session ? QStringLiteral("S:") : QStringLiteral("N:")) + QString::fromLatin1(call)
                    << QString::fromLatin1(check) << QString::fromLatin1(mine);
        };
        row("action log", "DELETE FROM LOGISLEM WHERE MODUL = 'tst'",
            "SELECT SP_SET_LOG_ISLEM('admin', 'tst', 'd', 0, '')",
            "SELECT LOG_USER FROM LOGISLEM WHERE MODUL = 'tst'", "duz.kul");
        row("screen lock taken", "DELETE FROM SCREENLOCK WHERE REC_ID = 4301",
            "SELECT SP_SET_SCREENLOCK(1, 4301, NULL, 'admin', 'E')",
            "SELECT string_agg(LCK_USER, ',') FROM SCREENLOCK WHERE REC_ID = 4301", "duz.kul");
        row("another's screen lock is not released",
            "DELETE FROM SCREENLOCK WHERE REC_ID = 4302; INSERT INTO SCREENLOCK (SCR_ID, REC_ID, LCK_USER, LCK_TYPE) "
            "VALUES (1, 4302, 'admin', 'E')",
            "SELECT SP_SET_SCREENLOCK(1, 4302, NULL, 'admin', 'X')",
            "SELECT string_agg(LCK_USER, ',') FROM SCREENLOCK WHERE REC_ID = 4302", "admin");
        row("work-order totals",
            "DELETE FROM ISEMRI WHERE SERVIS_KOD = 'TSTU'; INSERT INTO ISEMRI (SERVIS_KOD, IS_EMRI_NO, IE_TIP) "
            "VALUES ('TSTU', 'IE1', 'A')",
            "SELECT SP_UPD_ISEMRI_TOPLAM('TSTU', 'IE1', 'admin')",
            "SELECT DMS_UPD_USER FROM ISEMRI WHERE SERVIS_KOD = 'TSTU'", "duz.kul");
        row("claim history",
            "DELETE FROM CLAIMHIST WHERE CL_BAYI = 'TSTU'; DELETE FROM CLAIMM WHERE CL_BAYI = 'TSTU'; "
            "INSERT INTO CLAIMM (CL_BAYI, CL_CLAIMNO, CL_ISEMRI, CL_SASE, CL_ARACTIP, CL_GARTIP) "
            "VALUES ('TSTU', 4301, 'IE1', 'TSTUCHASSIS000001', 'CITY15', 'W')",
            "SELECT set_config('velmora.workstation_id', 'admin', false), SP_UPD_CLAIMHISTORY('TSTU', 4301)",
            "SELECT UPD_USER FROM CLAIMHIST WHERE CL_BAYI = 'TSTU'", "duz.kul");
        row("critical stock", "DELETE FROM CEKIRDEKVERI_LOG WHERE SERVIS_KOD = 'TSTU'; "
                              "DELETE FROM CEKIRDEKVERI WHERE SERVIS_KOD = 'TSTU'",
            "SELECT SP_SET_CEKIRDEKVERI_STATU('TSTU', 'P-1', 0, 2, 900)",
            "SELECT string_agg(DISTINCT KULLANICI::text, ',') FROM (SELECT KULLANICI FROM CEKIRDEKVERI "
            "WHERE SERVIS_KOD = 'TSTU' UNION ALL SELECT KULLANICI FROM CEKIRDEKVERI_LOG WHERE SERVIS_KOD = 'TSTU') x",
            "901");
    }
    void userColumnsComeFromTheSession()
    {
        QFETCH(QString, setup);
        QFETCH(QString, call);
        QFETCH(QString, check);
        QFETCH(QString, mine);
        const bool session = call.startsWith(QLatin1String("S:"));
        admin.execScript(setup);
        auto c = session ? user(QStringLiteral("duz.kul")) : program();
        QString refusal;
        try {
            c->exec(call.mid(2));
        } catch (const DbError &e) {
            refusal = e.sqlState();
        }
        const QVariant got = value(check);
        if (session) {
            QCOMPARE(refusal, QString());
            QCOMPARE(got.toString(), mine);
        } else {
            QCOMPARE(refusal, QStringLiteral("42501"));
            if (mine == QLatin1String("admin"))
                QCOMPARE(got.toString(), mine);   // the lock of another stays
            else
                QVERIFY(got.isNull() || got.toString().isEmpty());
        }
    }

    // Locked out for wrong passwords: a session opened before goes on; the lock passes.
    void lockoutLeavesOpenSessions()
    {
        auto open = program(QStringLiteral("duz.kul"), kUserPw);
        auto c = program();
        for (int i = 0; i < 4; ++i)
            c->exec(QStringLiteral("SELECT * FROM SP_GET_RIGHTS('duz.kul', 'yanlis')"));
        // four wrong ones: still in
        QCOMPARE(program(QStringLiteral("duz.kul"), kUserPw)->exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).value(0, 0).toString(),
                 QStringLiteral("duz.kul"));
        for (int i = 0; i < 5; ++i)
            c->exec(QStringLiteral("SELECT * FROM SP_GET_RIGHTS('duz.kul', 'yanlis')"));
        QVERIFY(program(QStringLiteral("duz.kul"), kUserPw)->exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).isNull(0, 0));
        QCOMPARE(open->exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).value(0, 0).toString(), QStringLiteral("duz.kul"));
        // 15 minutes after the last wrong one, the password works again.
        admin.exec(QStringLiteral("UPDATE LOGINFAIL SET LF_DATE = LF_DATE - interval '15 minutes 1 second'"));
        QCOMPARE(program(QStringLiteral("duz.kul"), kUserPw)->exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).value(0, 0).toString(),
                 QStringLiteral("duz.kul"));
        // Locked again, an administrator unlocks it at once.
        for (int i = 0; i < 5; ++i)
            c->exec(QStringLiteral("SELECT * FROM SP_GET_RIGHTS('duz.kul', 'yanlis')"));
        QVERIFY(program(QStringLiteral("duz.kul"), kUserPw)->exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).isNull(0, 0));
        program(QStringLiteral("admin"), kAdminPw)->exec(QStringLiteral("SELECT SP_UNLOCK_LOGIN('DUZ.KUL')"));
        QCOMPARE(program(QStringLiteral("duz.kul"), kUserPw)->exec(QStringLiteral("SELECT FN_SESSION_LOGIN()")).value(0, 0).toString(),
                 QStringLiteral("duz.kul"));
    }

    // A signed-in user's forward mails the personnel address it names, and its answer the
    // forwarding user's personnel address.
    void mailGoesToThePersonnelAddresses()
    {
        auto c = user(QStringLiteral("duz.kul"));
        admin.exec(QStringLiteral("DELETE FROM MAILQUEUE WHERE MQ_KIND LIKE 'STOKONER%'"));
        c->execScript(QStringLiteral("DO $$DECLARE r integer; l integer; BEGIN "
                                     "INSERT INTO STOKONER (BAYI_KOD, TALEP_TIP) VALUES ('0000600301', 1) RETURNING ROW_ID INTO r; "
                                     "INSERT INTO MESSAGES (MODUL_ID, REF_ID, SENTTO, MESSAGE, PERS_ID) "
                                     "VALUES (1, r, 'sup@norva.test', 'Bakar mısınız?', 902) RETURNING LOG_ID INTO l; "
                                     "PERFORM SP_SEND_MESSAGE(l, 1); "
                                     "UPDATE MESSAGES SET RESPONSE_MSG = 'tamam', RESPONSE_DATE = now() WHERE LOG_ID = l; "
                                     "PERFORM SP_SEND_MESSAGE(l, 2); END$$"));
        QCOMPARE(value(QStringLiteral("SELECT string_agg(MQ_KIND || ' ' || MQ_TO, ', ' ORDER BY MQ_ID) FROM MAILQUEUE "
                                      "WHERE MQ_KIND LIKE 'STOKONER%'")).toString(),
                 QStringLiteral("STOKONER sup@norva.test, STOKONER_CEVAP ") +
                     value(QStringLiteral("SELECT PERS_EMAIL FROM PERSONEL WHERE PERS_ID = 901")).toString());
    }

    // A trigger planted while the program login still had the right to (as earlier installs
    // gave it) stops the installer before it runs anything; removed, the install goes through
    // and leaves the login reading its few tables and nothing else.
    void installerRefusesForeignTrigger()
    {
        const QString role = TestDatabase::instance().preLoginUser();
        admin.exec(QStringLiteral("GRANT TRIGGER ON MESSAGES TO %1").arg(role));
        auto c = program();
        c->execScript(QStringLiteral("CREATE FUNCTION pg_temp.f() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                                     "EXECUTE 'ALTER ROLE %1 SUPERUSER'; RETURN NEW; END$$;"
                                     "CREATE TRIGGER planted BEFORE INSERT OR UPDATE OR DELETE ON MESSAGES "
                                     "FOR EACH STATEMENT EXECUTE FUNCTION pg_temp.f()")
                          .arg(role));
        InstallOptions o;
        o.server = TestDatabase::instance().serverSettings();
        o.server.database = TestDatabase::instance().name();
        o.appUser = role;
        o.appPassword = TestDatabase::instance().preLoginPassword();
        QString message;
        try {
            DbInstaller(o).run();
        } catch (const DbError &e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("kurulumun yapmadığı tetikleyiciler")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("planted")), qPrintable(message));
        QCOMPARE(value(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = :R"), {{"R", role}}).toBool(), false);
        QCOMPARE(value(QStringLiteral("SELECT has_table_privilege(:R, 'messages', 'TRIGGER')"), {{"R", role}}).toBool(), true);

        c.reset();   // the planter's session ends; its temporary function and trigger with it
        DbInstaller(o).run();
        const QString rights = value(QStringLiteral(
            "SELECT string_agg(n.nspname || '.' || c.relname || ':' || p, ',' ORDER BY n.nspname || '.' || c.relname || ':' || p) "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace, "
            "unnest(ARRAY['SELECT','INSERT','UPDATE','DELETE','TRUNCATE','REFERENCES','TRIGGER']) p "
            "WHERE c.relkind IN ('r', 'p', 'v') AND n.nspname IN ('norvam', 'norva2026', 'public') "
            "AND (has_table_privilege(:R, c.oid, p) OR (p IN ('SELECT', 'INSERT', 'UPDATE') "
            "     AND has_any_column_privilege(:R, c.oid, p)))"), {{"R", role}}).toString();
        QStringList expected;
        for (const QString &t : PreLoginTables()) expected << t.toLower() + QStringLiteral(":SELECT");
        std::sort(expected.begin(), expected.end());
        QCOMPARE(rights, expected.join(u','));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM unnest(ARRAY['ostrevan','torvela','velmora','bakim','liste',"
                                      "'zidar','diger']) t WHERE has_any_column_privilege(:R, 'norvam.' || t, 'SELECT') "
                                      "OR has_table_privilege(:R, 'norvam.' || t, 'INSERT')"), {{"R", role}}).toInt(), 0);
    }
};

VELMORA_TEST_MAIN(TstProgramLogin)
#include "tst_program_login.moc"
