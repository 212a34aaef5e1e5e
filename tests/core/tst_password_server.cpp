// The server side of passwords: the login check against bcrypt hashes, the password state,
// the policy of SP_PW_CONTROL, the administrator's reset, the forgotten-password request, and
// that no clear password is kept anywhere.
#include "core/db/pg_connection.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QTest>

// Calls the password functions of the database directly in SQL, without dialogs. The admin
// connection prepares users, policy and dates and reads tables closed to the program, while app
// sends the calls under the program's login. The server session behind app remembers whose login
// it accepted, and resets are allowed or refused by that user. Before each test and data row, init
// restores the policy and opens a new app connection, so no accepted login carries over. Most
// tests create their user with makeUser, then go through rights for the login check and change for
// SP_PW_CONTROL.
class TestPasswordServer : public QObject {
    Q_OBJECT
    std::unique_ptr<PgConnection> admin;   // plays the installation's side (policy, dates)
    std::unique_ptr<PgConnection> app;     // the program's login
    // Filled by the callback that reconnect installs and kept across reconnects, so a test that
    // examines it must clear it first.
    QStringList statements;                // what the program sent (statement texts)

    QString schema() const { return TestDatabase::instance().firmSchema(); }

    // Replaces the user completely. The type is "K" for a plain user, "S" for a supervisor and "A"
    // for an administrator; ageDays sets the last password change that many days back, and
    // mustChange forces a change at the next login.
    void makeUser(const QString &login, const QString &password, const QString &type = QStringLiteral("K"),
                  int ageDays = 0, int mustChange = 0, const QString &personel = {})
    {
        // Old history would make a password of an earlier test count as already used. Logins are
        // compared in lower case because the server ignores their case too.
        admin->exec(QStringLiteral("DELETE FROM PWHISTORY WHERE lower(LOGIN_NAME) = lower(:L)"),
                    {{QStringLiteral("L"), login}});
        admin->exec(QStringLiteral("DELETE FROM RIGHTS WHERE lower(LOGIN_NAME) = lower(:L)"),
                    {{QStringLiteral("L"), login}});
        admin->exec(QStringLiteral("INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, PW_HASH, SUPERVIZOR, PERSONEL_KOD, "
                                   "PW_MUST_CHANGE, PW_CH_DATE, ORG_TIP) VALUES (:L, :N, FN_PW_HASH(:P), :T, :K, :M, "
                                   "clock_timestamp() - make_interval(days => :A), 3)"),
                    {{QStringLiteral("L"), login}, {QStringLiteral("N"), QString(QStringLiteral("Test ") + login)},
                     {QStringLiteral("P"), password}, {QStringLiteral("T"), type},
                     {QStringLiteral("K"), personel.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(personel)},
                     {QStringLiteral("M"), mustChange}, {QStringLiteral("A"), ageDays}});
    }
    // The policy asks for 8 to 32 characters with at least 3 lower-case, 3 upper-case and 2
    // digits. ABCdef12 meets this exactly, which is why the test passwords have that shape. This
    // is an UPDATE, so the row with PP_ID 1 must already exist.
    void setPolicy(int expire, int remind, int lock, int hist = 4, int minSpecial = 0, int active = 1)
    {
        admin->exec(QStringLiteral("UPDATE PWPOLICY SET AKTIF = :AK, PP_MIN_LEN = 8, PP_MAX_LEN = 32, PP_MIN_LCASE = 3, "
                                   "PP_MIN_UCASE = 3, PP_MIN_NUMBER = 2, PP_MIN_SPECIAL = :S, PP_HIST_KONTROL = :H, "
                                   "PP_EXPIRE_DAY = :E, PP_EXPIRE_REM_DAY = :R, PP_LOCK_WHEN_EXPIRE = :LK WHERE PP_ID = 1"),
                    {{QStringLiteral("AK"), active}, {QStringLiteral("S"), minSpecial}, {QStringLiteral("H"), hist},
                     {QStringLiteral("E"), expire}, {QStringLiteral("R"), remind}, {QStringLiteral("LK"), lock}});
    }
    // A refused login gives no row, except that an inactive user gets one with status 9. An
    // accepted login also makes the user the owner of the app session, so the order of calls to
    // this method matters in the reset tests.
    PgResult rights(const QString &login, const QString &password)
    {
        return app->exec(QStringLiteral("SELECT * FROM SP_GET_RIGHTS(:LOGIN, :PASS)"),
                         {{QStringLiteral("LOGIN"), login}, {QStringLiteral("PASS"), password}});
    }
    // Kind 1 is the user's own change and checks the old password; kind 0 is a reset, decided by
    // who is logged in on the session. The first value is 1 when the password was changed and 0
    // when not, the second is the server's message.
    QPair<int, QString> change(const QString &login, const QString &old, const QString &neu, int kind)
    {
        const PgResult r = app->exec(QStringLiteral("SELECT * FROM SP_PW_CONTROL(:LOGIN, :OLD, :NEW, :KIND)"),
                                     {{QStringLiteral("LOGIN"), login}, {QStringLiteral("OLD"), old},
                                      {QStringLiteral("NEW"), neu}, {QStringLiteral("KIND"), kind}});
        return {r.value(0, QStringLiteral("RESULT_ID")).toInt(), r.value(0, QStringLiteral("RESULT_MSG")).toString()};
    }
    // A fresh program connection: no login accepted in its session yet.
    void reconnect()
    {
        // Replacing the object drops the former connection, and with it the login its server
        // session had accepted.
        app = std::make_unique<PgConnection>();
        app->open(TestDatabase::instance().preLoginSettings(schema()));
        // Set after open, so only statements sent from here on are recorded.
        app->onStatement = [this](const QString &sql) { statements << sql; };
    }
    // Puts a person with a mail address into PERSONEL, creating the table if the schema has none.
    // A database error gives false instead of a failure, and the callers then skip their test.
    bool ensurePersonnel(int id, const QString &email)
    {
        try {
            admin->execScript(QStringLiteral("CREATE TABLE IF NOT EXISTS PERSONEL (PERS_ID integer PRIMARY KEY, "
                                             "PERS_NAME varchar(50), PERS_EMAIL varchar(100))"));
            admin->execScript(QStringLiteral("GRANT ALL ON PERSONEL TO %1").arg(TestDatabase::instance().appUser()));
            // Removes the row of an earlier run, which would otherwise collide with the primary
            // key.
            admin->exec(QStringLiteral("DELETE FROM PERSONEL WHERE PERS_ID = :I"), {{QStringLiteral("I"), id}});
            admin->exec(QStringLiteral("INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_EMAIL) VALUES (:I, 'Test', :E)"),
                        {{QStringLiteral("I"), id}, {QStringLiteral("E"), email}});
            return true;
        } catch (const DbError &) {
            return false;
        }
    }

private slots:
    void initTestCase()
    {
        admin = std::make_unique<PgConnection>();
        admin->open(TestDatabase::instance().adminSettings(schema()));
        reconnect();
    }
    void init()
    {
        // Runs before each data row as well, so tests may change the policy without restoring it.
        setPolicy(40, 10, 1);
        reconnect();
    }

    void loginIsCheckedOnTheServer_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << "pw.user" << "ABCdef12" << true;
        // The login is matched without regard to case, yet the row returned must carry the stored
        // spelling, pw.user. The password stays case-sensitive, as a later row shows.
        QTest::newRow("login in other case") << "PW.User" << "ABCdef12" << true;
        QTest::newRow("wrong") << "pw.user" << "ABCdef13" << false;
        QTest::newRow("password in other case") << "pw.user" << "abcDEF12" << false;
        QTest::newRow("empty password") << "pw.user" << "" << false;
        QTest::newRow("unknown login") << "nobody" << "ABCdef12" << false;
    }
    void loginIsCheckedOnTheServer()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        makeUser(QStringLiteral("pw.user"), QStringLiteral("ABCdef12"));
        const PgResult r = rights(login, password);
        QCOMPARE(r.rowCount(), accepted ? 1 : 0);
        // Guards the result's shape: no column whose name contains "pass" or "hash" may be
        // returned to the program. PW_STATUS and its like do not match.
        for (const ColumnInfo &c : r.columns()) {
            QVERIFY2(!c.name.contains(QStringLiteral("pass"), Qt::CaseInsensitive), qPrintable(c.name));
            QVERIFY2(!c.name.contains(QStringLiteral("hash"), Qt::CaseInsensitive), qPrintable(c.name));
        }
        if (accepted) QCOMPARE(r.value(0, QStringLiteral("LOGIN_NAME")).toString(), QStringLiteral("pw.user"));
    }

    void passwordState_data()
    {
        QTest::addColumn<int>("expire");
        QTest::addColumn<int>("lock");
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("mustChange");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("remindDay");
        QTest::newRow("fresh") << 40 << 1 << 0 << 0 << 1 << 0;
        // With 40 days of validity and an age of 30 there are 10 days left, just outside the
        // reminder.
        QTest::newRow("outside the reminder") << 40 << 1 << 30 << 0 << 1 << 0;
        // The reminder value is the days left plus one: 40 - 31 + 1 = 10 here, 2 at age 39 and 1
        // on the last day. That keeps 0 free to mean no reminder.
        QTest::newRow("9 days left") << 40 << 1 << 31 << 0 << 1 << 10;
        QTest::newRow("1 day left") << 40 << 1 << 39 << 0 << 1 << 2;
        QTest::newRow("expires today") << 40 << 1 << 40 << 0 << 1 << 1;
        // Day 41 is the first one past the limit. The lock setting then decides between status 3,
        // locked, and status 2, expired but not locked; a forced change gives 4, and 1 is a normal
        // login.
        QTest::newRow("expired, locked") << 40 << 1 << 41 << 0 << 3 << 0;
        QTest::newRow("expired, not locked") << 40 << 0 << 41 << 0 << 2 << 0;
        QTest::newRow("must change") << 40 << 1 << 0 << 1 << 4 << 0;
        // An expiry of 0 switches expiry off, so even 400 days give a normal login without a
        // reminder.
        QTest::newRow("no expiry") << 0 << 1 << 400 << 0 << 1 << 0;
    }
    void passwordState()
    {
        QFETCH(int, expire);
        QFETCH(int, lock);
        QFETCH(int, age);
        QFETCH(int, mustChange);
        QFETCH(int, status);
        QFETCH(int, remindDay);
        setPolicy(expire, 10, lock);
        makeUser(QStringLiteral("pw.state"), QStringLiteral("ABCdef12"), QStringLiteral("K"), age, mustChange);
        const PgResult r = rights(QStringLiteral("pw.state"), QStringLiteral("ABCdef12"));
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, QStringLiteral("PW_STATUS")).toInt(), status);
        QCOMPARE(r.value(0, QStringLiteral("PW_CHG_REM_DAY")).toInt(), remindDay);
    }

    void inactiveUserIsRefusedWithReason()
    {
        makeUser(QStringLiteral("pw.off"), QStringLiteral("ABCdef12"));
        admin->exec(QStringLiteral("UPDATE RIGHTS SET AKTIF = 0 WHERE LOGIN_NAME = 'pw.off'"));
        const PgResult r = rights(QStringLiteral("pw.off"), QStringLiteral("ABCdef12"));
        // The password is right, so the server answers with a row, status 9 and a message instead
        // of the empty result of a wrong password. The program can then tell the user why.
        QCOMPARE(r.value(0, QStringLiteral("PW_STATUS")).toInt(), 9);
        QVERIFY(!r.value(0, QStringLiteral("MSG")).toString().isEmpty());
    }

    void policyRules_data()
    {
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<int>("minSpecial");
        // Holds a fragment of the Turkish message, looked for with contains, so each row shows
        // which rule refused the password.
        QTest::addColumn<QString>("reason");   // empty: accepted
        QTest::newRow("acceptable") << "XYZabc34" << 0 << "";
        // Three upper-case letters, three lower-case ones and two digits, 8 characters in all.
        // Letters outside ASCII must count by their case, and the length in characters and not in
        // bytes.
        QTest::newRow("Turkish letters count") << "ĞÜŞçöı12" << 0 << "";
        // This one also has too few letters and digits, so the row fixes that the length is what
        // gets reported.
        QTest::newRow("too short") << "XYab3" << 0 << "en az 8 karakter";
        // Four times 8 characters plus one is 33, one above the maximum.
        QTest::newRow("too long") << "XYZabc34XYZabc34XYZabc34XYZabc345" << 0 << "en fazla 32 karakter";
        // In this and the next two rows the length is 8 and one count alone falls short by one, so
        // the message can only name that rule.
        QTest::newRow("few upper-case") << "XYabcd34" << 0 << "büyük harf";
        QTest::newRow("few lower-case") << "XYZWab34" << 0 << "küçük harf";
        QTest::newRow("one digit") << "XYZabcd4" << 0 << "rakam";
        QTest::newRow("special needed") << "XYZabc34" << 1 << "özel karakter";
        QTest::newRow("special given") << "XYZabc34!" << 1 << "";
        // The current password counts among the last 4, so it cannot be chosen again.
        QTest::newRow("same as now") << "ABCdef12" << 0 << "son 4 şifre";
    }
    void policyRules()
    {
        QFETCH(QString, newPassword);
        QFETCH(int, minSpecial);
        QFETCH(QString, reason);
        setPolicy(40, 10, 1, 4, minSpecial);
        makeUser(QStringLiteral("pw.rule"), QStringLiteral("ABCdef12"));
        const auto [id, msg] = change(QStringLiteral("pw.rule"), QStringLiteral("ABCdef12"), newPassword, 1);
        if (reason.isEmpty()) {
            QCOMPARE(id, 1);
            QCOMPARE(rights(QStringLiteral("pw.rule"), newPassword).rowCount(), 1);
            // An accepted change must also end the old password; after a refusal the old one must
            // still log in.
            QCOMPARE(rights(QStringLiteral("pw.rule"), QStringLiteral("ABCdef12")).rowCount(), 0);
        } else {
            QCOMPARE(id, 0);
            QVERIFY2(msg.contains(reason), qPrintable(msg));
            QCOMPARE(rights(QStringLiteral("pw.rule"), QStringLiteral("ABCdef12")).rowCount(), 1);
        }
    }

    void wrongOldPasswordIsRefused()
    {
        makeUser(QStringLiteral("pw.old"), QStringLiteral("ABCdef12"));
        // The new password meets the policy, so the refusal can only come from the old one.
        const auto [id, msg] = change(QStringLiteral("pw.old"), QStringLiteral("ABCdef13"), QStringLiteral("XYZabc34"), 1);
        QCOMPARE(id, 0);
        QCOMPARE(msg, QStringLiteral("Eski şifre yanlış."));
        // A user without any password cannot be given one by "knowing" an empty old one.
        admin->exec(QStringLiteral("UPDATE RIGHTS SET PW_HASH = NULL WHERE LOGIN_NAME = 'pw.old'"));
        QCOMPARE(change(QStringLiteral("pw.old"), QString(), QStringLiteral("XYZabc34"), 1).first, 0);
    }

    void historyDepth_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("firstAllowedAgain");
        // The chain below sets four passwords and then tries the first again. A depth of 4 still
        // covers it, a depth of 2 covers only the last two, and 0 switches the check off.
        QTest::newRow("depth 4") << 4 << false;
        QTest::newRow("depth 2") << 2 << true;
        QTest::newRow("no history") << 0 << true;
    }
    void historyDepth()
    {
        QFETCH(int, depth);
        QFETCH(bool, firstAllowedAgain);
        setPolicy(40, 10, 1, depth);
        const QStringList chain{QStringLiteral("ABCdef12"), QStringLiteral("BCDefg23"), QStringLiteral("CDEfgh34"),
                                QStringLiteral("DEFghi45")};
        makeUser(QStringLiteral("pw.hist"), chain[0]);
        // The steps are accepted at any depth, since the four passwords differ and meet the
        // policy; only the return to the first one depends on the depth.
        for (int i = 1; i < chain.size(); ++i)
            QCOMPARE(change(QStringLiteral("pw.hist"), chain[i - 1], chain[i], 1).first, 1);
        QCOMPARE(change(QStringLiteral("pw.hist"), chain.last(), chain.first(), 1).first == 1, firstAllowedAgain);
        // The history keeps hashes only.
        const PgResult h = admin->exec(QStringLiteral("SELECT PW_HASH FROM PWHISTORY WHERE LOGIN_NAME = 'pw.hist'"));
        // The chain makes three changes for certain. The fourth may be refused, so the count has
        // only a lower bound.
        QVERIFY(h.rowCount() >= 3);
        // bcrypt hashes begin with "$2", which none of the chain's passwords does.
        for (int i = 0; i < h.rowCount(); ++i) QVERIFY(h.value(i, 0).toString().startsWith(QStringLiteral("$2")));
    }

    void changeClearsMustChangeAndRestartsExpiry()
    {
        setPolicy(40, 10, 1);
        // At an age of 35 days the reminder would be 40 - 35 + 1 = 6. The 0 after the change
        // therefore shows that the expiry counts from the new date.
        makeUser(QStringLiteral("pw.must"), QStringLiteral("ABCdef12"), QStringLiteral("K"), 35, 1);
        QCOMPARE(rights(QStringLiteral("pw.must"), QStringLiteral("ABCdef12")).value(0, QStringLiteral("PW_STATUS")).toInt(), 4);
        QCOMPARE(change(QStringLiteral("pw.must"), QStringLiteral("ABCdef12"), QStringLiteral("XYZabc34"), 1).first, 1);
        const PgResult r = rights(QStringLiteral("pw.must"), QStringLiteral("XYZabc34"));
        QCOMPARE(r.value(0, QStringLiteral("PW_STATUS")).toInt(), 1);
        QCOMPARE(r.value(0, QStringLiteral("PW_CHG_REM_DAY")).toInt(), 0);
    }

    // The steps build on one another, because the allowed resets depend on who logged in last on
    // the session: nobody, then pw.plain, then pw.super, and after the reconnect pw.admin. All new
    // passwords meet the policy, so a 0 here is about rights and not about password rules.
    void resetNeedsAnAcceptedAdministrator()
    {
        makeUser(QStringLiteral("pw.admin"), QStringLiteral("ADMinx12"), QStringLiteral("A"));
        makeUser(QStringLiteral("pw.super"), QStringLiteral("SUPerx12"), QStringLiteral("S"));
        makeUser(QStringLiteral("pw.plain"), QStringLiteral("PLAinx12"));
        // Nobody logged in on this session yet.
        QCOMPARE(change(QStringLiteral("pw.plain"), QString(), QStringLiteral("NEWpwd12"), 0).first, 0);
        // A plain user's accepted login is not enough.
        QCOMPARE(rights(QStringLiteral("pw.plain"), QStringLiteral("PLAinx12")).rowCount(), 1);
        QCOMPARE(change(QStringLiteral("pw.super"), QString(), QStringLiteral("NEWpwd12"), 0).first, 0);
        // A supervisor may reset a plain user, not an administrator.
        QCOMPARE(rights(QStringLiteral("pw.super"), QStringLiteral("SUPerx12")).rowCount(), 1);
        QCOMPARE(change(QStringLiteral("pw.admin"), QString(), QStringLiteral("NEWpwd12"), 0).first, 0);
        QCOMPARE(change(QStringLiteral("pw.plain"), QString(), QStringLiteral("NEWpwd12"), 0).first, 1);
        QCOMPARE(rights(QStringLiteral("pw.plain"), QStringLiteral("NEWpwd12")).rowCount(), 1);
        // A wrong password does not make anybody the session's user.
        reconnect();
        QCOMPARE(rights(QStringLiteral("pw.admin"), QStringLiteral("wrongWRONG1")).rowCount(), 0);
        QCOMPARE(change(QStringLiteral("pw.plain"), QString(), QStringLiteral("OTHerx12"), 0).first, 0);
        QCOMPARE(rights(QStringLiteral("pw.admin"), QStringLiteral("ADMinx12")).rowCount(), 1);
        // Unlike the supervisor, an administrator may reset an administrator, here the account it
        // is logged in with.
        QCOMPARE(change(QStringLiteral("pw.admin"), QString(), QStringLiteral("OTHerx12"), 0).first, 1);
    }

    void forgottenPasswordWithoutAddressChangesNothing()
    {
        makeUser(QStringLiteral("pw.nomail"), QStringLiteral("ABCdef12"));
        const PgResult r = app->exec(QStringLiteral("SELECT * FROM SP_SEND_PASSWORD(:LOGIN)"),
                                     {{QStringLiteral("LOGIN"), QStringLiteral("pw.nomail")}});
        // MSG_ID tells the outcomes of a request apart: 0 for an unknown login, 1 for a queued
        // mail, 2 for a user without an address and 3 for a request made too soon.
        QCOMPARE(r.value(0, QStringLiteral("MSG_ID")).toInt(), 2);
        QCOMPARE(rights(QStringLiteral("pw.nomail"), QStringLiteral("ABCdef12")).rowCount(), 1);
        QCOMPARE(app->exec(QStringLiteral("SELECT * FROM SP_SEND_PASSWORD(:LOGIN)"),
                           {{QStringLiteral("LOGIN"), QStringLiteral("nobody")}})
                     .value(0, QStringLiteral("MSG_ID"))
                     .toInt(),
                 0);
    }

    void forgottenPasswordQueuesATemporaryOne()
    {
        if (!ensurePersonnel(9101, QStringLiteral("pw.mail@example.com"))) QSKIP("no personnel table to hold the address");
        // The personnel code 9101 ties the user to the PERSONEL row made above, where the server
        // finds the address.
        makeUser(QStringLiteral("pw.mail"), QStringLiteral("ABCdef12"), QStringLiteral("K"), 0, 0, QStringLiteral("9101"));
        const PgResult r = app->exec(QStringLiteral("SELECT * FROM SP_SEND_PASSWORD(:LOGIN)"),
                                     {{QStringLiteral("LOGIN"), QStringLiteral("pw.mail")}});
        QCOMPARE(r.value(0, QStringLiteral("MSG_ID")).toInt(), 1);
        // Nobody is locked out by a request: the old password still logs in.
        QCOMPARE(rights(QStringLiteral("pw.mail"), QStringLiteral("ABCdef12")).value(0, QStringLiteral("PW_STATUS")).toInt(), 1);
        // One request per interval.
        QCOMPARE(app->exec(QStringLiteral("SELECT * FROM SP_SEND_PASSWORD(:LOGIN)"), {{QStringLiteral("LOGIN"), QStringLiteral("pw.mail")}})
                     .value(0, QStringLiteral("MSG_ID"))
                     .toInt(),
                 3);
        // The second request may not queue another mail. The count covers all mails of this login,
        // so the queue must hold none for it when the test starts.
        QCOMPARE(admin->exec(QStringLiteral("SELECT count(*) FROM MAILQUEUE WHERE MQ_LOGIN = 'pw.mail'")).value(0, 0).toInt(), 1);

        const PgResult q = admin->exec(QStringLiteral("SELECT MQ_TO, MQ_BODY, MQ_STATU FROM MAILQUEUE "
                                                      "WHERE MQ_LOGIN = 'pw.mail' ORDER BY MQ_ID DESC LIMIT 1"));
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.value(0, 0).toString(), QStringLiteral("pw.mail@example.com"));
        QCOMPARE(q.value(0, 2).toInt(), 0);
        // Takes the 8 characters after the fixed Turkish phrase, so the wording of the mail is
        // part of what is tested. If it does not match, captured gives an empty string and the
        // size check fails.
        static const QRegularExpression re(QStringLiteral("geçici şifreniz: (\\S{8})"));
        const QString temp = re.match(q.value(0, 1).toString()).captured(1);
        QCOMPARE(temp.size(), 8);
        const PgResult login = rights(QStringLiteral("pw.mail"), temp);
        QCOMPARE(login.rowCount(), 1);
        // The temporary password is accepted only as far as a forced change: status 4 and no
        // session key.
        QCOMPARE(login.value(0, QStringLiteral("PW_STATUS")).toInt(), 4);
        QVERIFY(login.value(0, QStringLiteral("SESSION_KEY")).isNull());
        // Its first use ends the old password.
        QCOMPARE(rights(QStringLiteral("pw.mail"), QStringLiteral("ABCdef12")).rowCount(), 0);
        // The temporary password passes the default policy, so it can be changed away.
        QCOMPARE(change(QStringLiteral("pw.mail"), temp, QStringLiteral("XYZabc34"), 1).first, 1);
        // The change ends the temporary password too, so from here only the new one logs in.
        QCOMPARE(rights(QStringLiteral("pw.mail"), temp).rowCount(), 0);
        QCOMPARE(rights(QStringLiteral("pw.mail"), QStringLiteral("XYZabc34")).value(0, QStringLiteral("PW_STATUS")).toInt(), 1);
    }

    // A temporary password that was not used in time logs in no more; the old one still does.
    void temporaryPasswordExpires()
    {
        if (!ensurePersonnel(9102, QStringLiteral("pw.late@example.com"))) QSKIP("no personnel table to hold the address");
        makeUser(QStringLiteral("pw.late"), QStringLiteral("ABCdef12"), QStringLiteral("K"), 0, 0, QStringLiteral("9102"));
        QCOMPARE(app->exec(QStringLiteral("SELECT * FROM SP_SEND_PASSWORD('pw.late')")).value(0, 0).toInt(), 1);
        const QString body = admin->exec(QStringLiteral("SELECT MQ_BODY FROM MAILQUEUE WHERE MQ_LOGIN = 'pw.late' "
                                                        "ORDER BY MQ_ID DESC LIMIT 1")).value(0, 0).toString();
        static const QRegularExpression re(QStringLiteral("geçici şifreniz: (\\S{8})"));
        const QString temp = re.match(body).captured(1);
        QCOMPARE(temp.size(), 8);
        // Moving both times back replaces waiting. The temporary password ran out a minute ago,
        // and the last request is a day old, so the new one at the end is not turned away with 3.
        admin->exec(QStringLiteral("UPDATE RIGHTS SET PW_TEMP_UNTIL = clock_timestamp() - interval '1 minute', "
                                   "PW_SEND_DATE = clock_timestamp() - interval '1 day' WHERE LOGIN_NAME = 'pw.late'"));
        QCOMPARE(rights(QStringLiteral("pw.late"), temp).rowCount(), 0);
        // An expired temporary password may not serve as the old password of a change either, or
        // it could still be used without a login.
        QCOMPARE(change(QStringLiteral("pw.late"), temp, QStringLiteral("XYZabc34"), 1).first, 0);
        QCOMPARE(rights(QStringLiteral("pw.late"), QStringLiteral("ABCdef12")).value(0, QStringLiteral("PW_STATUS")).toInt(), 1);
        // after the interval a new request is taken
        QCOMPARE(app->exec(QStringLiteral("SELECT * FROM SP_SEND_PASSWORD('pw.late')")).value(0, 0).toInt(), 1);
    }

    // The shared program login cannot read or write the password, session and mail tables,
    // nor call the helper that binds a session.
    void sharedLoginIsKeptFromPasswordTables_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("hash column") << "SELECT PW_HASH FROM RIGHTS";
        QTest::newRow("temporary hash") << "SELECT PW_TEMP_HASH FROM RIGHTS";
        // Access is granted by column, and PostgreSQL refuses SELECT * when one column is closed.
        // Queries on RIGHTS under this login therefore have to name their columns.
        QTest::newRow("every column") << "SELECT * FROM RIGHTS";
        QTest::newRow("hash written") << "UPDATE RIGHTS SET PW_HASH = NULL WHERE LOGIN_NAME = 'admin'";
        QTest::newRow("request time reset") << "UPDATE RIGHTS SET PW_SEND_DATE = NULL";
        QTest::newRow("history") << "SELECT * FROM PWHISTORY";
        QTest::newRow("mail queue") << "SELECT MQ_BODY FROM MAILQUEUE";
        QTest::newRow("sessions") << "SELECT * FROM LOGINSESSION";
        QTest::newRow("session forged") << "INSERT INTO LOGINBACKEND VALUES (pg_backend_pid(), now(), 'x')";
        QTest::newRow("binding helper") << "SELECT FN_BIND_SESSION('x')";
        QTest::newRow("history oracle") << "SELECT FN_PW_POLICY_ERROR('admin', 'YONetim26')";
    }
    void sharedLoginIsKeptFromPasswordTables()
    {
        QFETCH(QString, sql);
        try {
            app->exec(sql);
            QFAIL("the program login ran it");
        } catch (const DbError &e) {
            // 42501 is PostgreSQL's code for insufficient privilege. Comparing it makes sure the
            // statement failed for lack of rights and not, say, because a table or column was
            // renamed.
            QCOMPARE(e.sqlState(), QStringLiteral("42501"));
        }
        // The columns the users list needs stay readable for a signed-in user.
        PgConnection user;
        // A second connection with the settings of a signed-in user, since app holds only the
        // login used before sign-in.
        user.open(TestDatabase::instance().appSettings(schema()));
        QVERIFY(user.exec(QStringLiteral("SELECT LOGIN_NAME, SUPERVIZOR, PW_CH_DATE FROM RIGHTS")).rowCount() > 0);
    }

    // Nothing a session can set makes it an administrator: a client setting, a search path
    // with shadow tables of its own; the real login and the policy still work.
    void sessionSettingsGrantNothing()
    {
        makeUser(QStringLiteral("pw.chief"), QStringLiteral("CHIefx12"), QStringLiteral("A"));
        makeUser(QStringLiteral("pw.worker"), QStringLiteral("WORkerx12"));
        // The shadow rows are complete: they bind this very backend, by process id and start time,
        // to pw.chief. A function that found its tables through the caller's search path would
        // take the session for an administrator's.
        app->execScript(QStringLiteral(
            "SET velmora.session_login = 'pw.chief';"
            "CREATE TEMP TABLE LOGINSESSION (LS_HASH varchar(64), LOGIN_NAME varchar(32), LS_DATE timestamp(3));"
            "CREATE TEMP TABLE LOGINBACKEND (LB_PID integer, LB_START timestamptz, LS_HASH varchar(64));"
            "INSERT INTO pg_temp.LOGINSESSION VALUES ('h', 'pw.chief', clock_timestamp());"
            "INSERT INTO pg_temp.LOGINBACKEND SELECT pg_backend_pid(), backend_start, 'h' FROM pg_stat_activity "
            "WHERE pid = pg_backend_pid();"
            "SET search_path = pg_temp, public;"));
        // The schema is written out because the search path set above no longer contains it. NULL
        // means that nobody is logged in on the session.
        QVERIFY(app->exec(QStringLiteral("SELECT %1.FN_SESSION_LOGIN()").arg(schema())).value(0, 0).isNull());
        const PgResult r = app->exec(QStringLiteral("SELECT * FROM %1.SP_PW_CONTROL('pw.chief', NULL, 'NEWpwd12', 0)").arg(schema()));
        QCOMPARE(r.value(0, 0).toInt(), 0);
        // The message is the one about rights; NEWpwd12 meets the policy, so nothing else could
        // refuse it.
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("Bu işlem için yetkiniz yok."));

        // Temporary tables and SET values last as long as their session, so a new connection is
        // free of both.
        reconnect();
        QCOMPARE(rights(QStringLiteral("pw.chief"), QStringLiteral("CHIefx12")).value(0, QStringLiteral("PW_STATUS")).toInt(), 1);
        // The refusal now names the length and no longer the rights: the administrator is
        // recognised, and the policy applies to resets too.
        QCOMPARE(change(QStringLiteral("pw.worker"), QString(), QStringLiteral("short"), 0).second,
                 QStringLiteral("Şifre en az 8 karakter olmalıdır."));
        QCOMPARE(change(QStringLiteral("pw.worker"), QString(), QStringLiteral("NEWpwd12"), 0).first, 1);
        // Another session of the same login is nobody until it logs in.
        reconnect();
        QCOMPARE(change(QStringLiteral("pw.worker"), QString(), QStringLiteral("OTHerx12"), 0).first, 0);
    }

    void generatedPasswordsAreWellFormed()
    {
        // One query generates 200 passwords, enough to check the rules below on more than a lucky
        // sample.
        const PgResult r = app->exec(QStringLiteral("SELECT FN_GEN_PASSWORD() FROM generate_series(1, 200)"));
        QSet<QString> seen;
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString p = r.value(i, 0).toString();
            QCOMPARE(p.size(), 8);
            int lower = 0, upper = 0, digit = 0;
            for (QChar c : p) {
                // These letters are easily misread as 1 or 0, so a generated password may not
                // contain them.
                QVERIFY(c != u'l' && c != u'I' && c != u'O');
                lower += c.isLower();
                upper += c.isUpper();
                digit += c.isDigit();
            }
            // 3 + 3 + 2 makes up all 8 characters, so there is no special character. That fits the
            // policy set by init, which asks for none.
            QCOMPARE(lower, 3);
            QCOMPARE(upper, 3);
            QCOMPARE(digit, 2);
            seen << p;
        }
        // Up to 9 repeats are let through since the values are random, while a constant or a short
        // cycle would fail.
        QVERIFY(seen.size() > 190);
    }

    void noClearPasswordIsKeptAnywhere()
    {
        // Drops the texts recorded by earlier tests, so only the calls made here are examined.
        statements.clear();
        // These passwords appear in no other test of this class, so a hit in a table can only come
        // from the calls below.
        const QString first = QStringLiteral("FIRst123x"), second = QStringLiteral("SECond456y");
        makeUser(QStringLiteral("pw.trace"), first, QStringLiteral("A"));
        const PgResult r = rights(QStringLiteral("pw.trace"), first);
        QCOMPARE(r.rowCount(), 1);
        // Searches every value of the login row, whatever its column is called, for the clear
        // password and for a bcrypt hash.
        for (const QVariant &v : r.rowValues(0)) {
            QVERIFY(!v.toString().contains(first));
            QVERIFY(!v.toString().startsWith(QStringLiteral("$2")));
        }
        QCOMPARE(change(QStringLiteral("pw.trace"), first, second, 1).first, 1);
        // The login above made pw.trace, an administrator, the user of the session, so it may
        // reset itself. This puts a third password through the reset path.
        QCOMPARE(change(QStringLiteral("pw.trace"), QString(), QStringLiteral("THIrd789z"), 0).first, 1);

        // Every table of the firm and headquarters schemas, row by row as text.
        const PgResult tables = admin->exec(
            QStringLiteral("SELECT table_schema, table_name FROM information_schema.tables "
                           "WHERE table_schema IN (:F, 'norvam') AND table_type = 'BASE TABLE'"),
            {{QStringLiteral("F"), schema()}});
        // With an empty list the loop would check nothing and the test would still pass.
        QVERIFY(tables.rowCount() > 0);
        for (int i = 0; i < tables.rowCount(); ++i) {
            const QString t = tables.value(i, 0).toString() + u'.' + tables.value(i, 1).toString();
            // Casting the whole row to text searches all columns at once, including ones added
            // later. The table name is inserted with arg because a name cannot be a bound value.
            // It runs on admin, as several of these tables are closed to the program.
            const PgResult hit = admin->exec(
                QStringLiteral("SELECT count(*) FROM %1 x WHERE x::text LIKE '%' || :A || '%' OR x::text LIKE '%' || :B "
                               "|| '%' OR x::text LIKE '%' || :C || '%'")
                    .arg(t),
                {{QStringLiteral("A"), first}, {QStringLiteral("B"), second}, {QStringLiteral("C"), QStringLiteral("THIrd789z")}});
            // The table name is printed on failure and shows where a clear password was stored.
            QVERIFY2(hit.value(0, 0).toInt() == 0, qPrintable(t));
        }
        // The statement texts the program sent carry the passwords only as bound values.
        QVERIFY(!statements.isEmpty());
        // as_const keeps the loop from detaching the shared Qt list.
        for (const QString &s : std::as_const(statements)) {
            QVERIFY(!s.contains(first));
            QVERIFY(!s.contains(second));
        }
    }
};

VELMORA_TEST_MAIN(TestPasswordServer)
#include "tst_password_server.moc"
