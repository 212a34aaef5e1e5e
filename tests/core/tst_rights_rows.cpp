// Who reads which rows of the users' rights. Each user's own role reads his own RIGHTS row
// only and finds neither the administrator's type nor his personnel code through anything
// open to him; administrators and supervisors read every row. Tried with libpq alone, as the
// plain demo user's password lets anyone do in psql; the sign-in, the users' writes, the
// online calls' presence and the campaign form's proposed approver still work.
#include "core/login/sign_in.h"
#include "tests/support/plain_session.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QTest>

namespace {
const QString kPlainLogin = QStringLiteral("mehmet.demir");
const QString kPlainPassword = QStringLiteral("KULlan26");
const QString kSupervisorLogin = QStringLiteral("ayse.kaya");
const QString kSupervisorPassword = QStringLiteral("SUPerv26");
// The personnel codes the fixture gives the demo users, and a person without a login.
const QString kAdminCode = QStringLiteral("4711");
const QString kPlainCode = QStringLiteral("4712");
const QString kSupervisorCode = QStringLiteral("4713");
const QString kNoLoginCode = QStringLiteral("4714");

QString passwordOf(const QString &login)
{
    if (login == kPlainLogin) return kPlainPassword;
    if (login == kSupervisorLogin) return kSupervisorPassword;
    if (login == QLatin1String("zeynep.arslan")) return QStringLiteral("OTOmot26");
    return kDemoAdminPassword;
}
} // namespace

class TstRightsRows : public QObject {
    Q_OBJECT
    PgConnection admin;   // the installation's side: a superuser of the server

    QString firm() const { return TestDatabase::instance().firmSchema(); }
    ConnectionSettings as(const QString &login) { return UserSettings(login, passwordOf(login), firm()); }
    QString allLogins()
    {
        return admin.exec(QStringLiteral("SELECT string_agg(LOGIN_NAME, ',' ORDER BY LOGIN_NAME) FROM RIGHTS"))
            .value(0, 0)
            .toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        admin.open(TestDatabase::instance().adminSettings(firm()));
        admin.execScript(QStringLiteral(
            "INSERT INTO PERSONEL (PERS_ID, PERS_NAME, PERS_EMAIL) VALUES "
            "(4711, 'Yönetici Kişi', 'yonetici@norva.test'), (4712, 'Düz Kişi', 'duz@norva.test'), "
            "(4713, 'Süpervizör Kişi', 'super@norva.test'), (4714, 'Girişsiz Kişi', NULL);"
            "UPDATE RIGHTS SET PERSONEL_KOD = '4711', DIGER18 = 'H' WHERE LOGIN_NAME = 'admin';"
            "UPDATE RIGHTS SET PERSONEL_KOD = '4712', DIGER18 = 'H' WHERE LOGIN_NAME = 'mehmet.demir';"
            // the supervisor approves the campaigns of group H
            "UPDATE RIGHTS SET PERSONEL_KOD = '4713', DIGER18 = 'A', KAMP_GRP = 'H' WHERE LOGIN_NAME = 'ayse.kaya';"
            "UPDATE RIGHTS SET DIGER18 = 'H' WHERE LOGIN_NAME NOT IN ('admin', 'mehmet.demir', 'ayse.kaya');"
            // the planner's statistics of the table, which name its common values
            "ANALYZE RIGHTS;"
            // presence reported by the online calls, which only administrators and
            // supervisors open, and by the plain user himself
            "INSERT INTO PERSTAT (PER_KOD, STATU, TARIH) VALUES ('4711', 1, clock_timestamp()), "
            "('4713', 1, clock_timestamp()), ('4712', 0, clock_timestamp());"));
    }

    // The rows each role reads: his own, or every row for an administrator or supervisor
    // (the users list opens for them).
    void rowsEachRoleReads_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("everyRow");
        QTest::newRow("plain user") << kPlainLogin << false;
        QTest::newRow("user bound to one organisation") << QStringLiteral("zeynep.arslan") << false;
        QTest::newRow("supervisor") << kSupervisorLogin << true;
        QTest::newRow("administrator") << kDemoAdminLogin << true;
    }
    void rowsEachRoleReads()
    {
        QFETCH(QString, login);
        QFETCH(bool, everyRow);
        PlainSession c(as(login));
        QVERIFY2(c.ok(), qPrintable(c.error()));
        QCOMPARE(c.run(QStringLiteral("SELECT string_agg(LOGIN_NAME, ',' ORDER BY LOGIN_NAME) FROM RIGHTS")), QString());
        QCOMPARE(c.value(), everyRow ? allLogins() : login);
        QVERIFY(allLogins().count(u',') >= 4);
    }

    // Every way the plain user has of asking who the administrator is, or what his personnel
    // code is: the SQLSTATE it ends with, or the value it answers.
    void plainUserFindsNoAdministrator_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("answer");
        const QString firmGroup =
            admin.exec(QStringLiteral("SELECT FN_FIRM_GROUP()")).value(0, 0).toString();
        QTest::newRow("type by login")
            << "SELECT COALESCE((SELECT SUPERVIZOR FROM RIGHTS WHERE LOGIN_NAME = 'admin'), '-')" << "" << "-";
        QTest::newRow("administrators counted") << "SELECT count(*) FROM RIGHTS WHERE SUPERVIZOR IN ('A', 'S')" << ""
                                                << "0";
        QTest::newRow("personnel code by login")
            << "SELECT COALESCE((SELECT PERSONEL_KOD FROM RIGHTS WHERE LOGIN_NAME = 'admin'), '-')" << "" << "-";
        QTest::newRow("login by personnel code")
            << "SELECT COALESCE((SELECT LOGIN_NAME FROM RIGHTS WHERE PERSONEL_KOD = '4711'), '-')" << "" << "-";
        QTest::newRow("type behind a personnel code") << "SELECT FN_PERSONNEL_LOGIN_TYPE('4711')" << "42501" << "";
        QTest::newRow("row security switched off")
            << "SET row_security = off; SELECT count(*) FROM RIGHTS" << "42501" << "";
        QTest::newRow("acting as the firm's group")
            << QStringLiteral("SET ROLE %1; SELECT count(*) FROM RIGHTS WHERE SUPERVIZOR = 'A'").arg(firmGroup) << ""
            << "0";
        QTest::newRow("the planner's statistics")
            << "SELECT count(*) FROM pg_stats WHERE tablename = 'rights'" << "" << "0";
        QTest::newRow("a function of his own shown the rows")
            << "CREATE TEMP TABLE seen (t text); "
               "CREATE FUNCTION pg_temp.peek(t text) RETURNS boolean LANGUAGE plpgsql COST 0.0001 AS "
               "$$BEGIN INSERT INTO pg_temp.seen VALUES (t); RETURN true; END$$; "
               "SELECT count(*) FROM RIGHTS WHERE pg_temp.peek(LOGIN_NAME || '/' || SUPERVIZOR); "
               "SELECT string_agg(t, ',') FROM pg_temp.seen"
            << "" << "mehmet.demir/K";
        QTest::newRow("a user name tried on the stamp")
            << "SELECT FN_STAMP_USER('rights'::regclass, 'USER_NAME', 'x/Sistem Yöneticisi', 'admin')" << ""
            << "admin";
        QTest::newRow("a reset answered by type")
            << "SELECT RESULT_MSG FROM SP_PW_CONTROL('admin', '', 'DeNeMe.Sifre12', 0)" << ""
            << "Bu işlem için yetkiniz yok.";
        QTest::newRow("the roles' record") << "SELECT count(*) FROM USERROLE" << "42501" << "";
        QTest::newRow("the login sessions") << "SELECT count(*) FROM LOGINSESSION" << "42501" << "";
        QTest::newRow("the processes' sessions") << "SELECT count(*) FROM LOGINBACKEND" << "42501" << "";
        QTest::newRow("the wrong passwords") << "SELECT count(*) FROM LOGINFAIL" << "42501" << "";
        QTest::newRow("his own row") << "SELECT SUPERVIZOR || PERSONEL_KOD FROM RIGHTS" << "" << "K4712";
    }
    void plainUserFindsNoAdministrator()
    {
        QFETCH(QString, sql);
        QFETCH(QString, state);
        QFETCH(QString, answer);
        PlainSession c(as(kPlainLogin));
        QVERIFY2(c.ok(), qPrintable(c.error()));
        QCOMPARE(c.run(sql), state);
        if (state.isEmpty()) QCOMPARE(c.value(), answer);
    }

    // The presence rows of the online calls name the administrators and supervisors by their
    // personnel codes: a user reads his own, they read every row; each still reports his own.
    void presenceRowsEachRoleReads_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rows");
        QTest::newRow("plain user") << kPlainLogin << kPlainCode << "4712";
        QTest::newRow("supervisor") << kSupervisorLogin << kSupervisorCode << "4711,4712,4713";
        QTest::newRow("administrator") << kDemoAdminLogin << kAdminCode << "4711,4712,4713";
    }
    void presenceRowsEachRoleReads()
    {
        QFETCH(QString, login);
        QFETCH(QString, code);
        QFETCH(QString, rows);
        PlainSession c(as(login));
        QVERIFY2(c.ok(), qPrintable(c.error()));
        QCOMPARE(c.run(QStringLiteral("SELECT string_agg(PER_KOD, ',' ORDER BY PER_KOD) FROM PERSTAT")), QString());
        QCOMPARE(c.value(), rows);
        QCOMPARE(c.run(QStringLiteral("SELECT SP_SET_PERSTAT('%1', 1)").arg(code)), QString());
        QCOMPARE(c.run(QStringLiteral("SELECT FN_PERSTAT_ONLINE('%1')").arg(code)), QString());
        QCOMPARE(c.value(), QStringLiteral("t"));
    }

    // The sign-in reads the user's own row as before, for a plain user and an administrator.
    void signInReadsTheOwnRow_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("typeAndCode");
        QTest::newRow("plain user") << kPlainLogin << "K4712";
        QTest::newRow("administrator") << kDemoAdminLogin << "A4711";
    }
    void signInReadsTheOwnRow()
    {
        QFETCH(QString, login);
        QFETCH(QString, typeAndCode);
        PgConnection preLogin, own;
        preLogin.open(TestDatabase::instance().preLoginSettings(firm()));
        const SignInAnswer a = SignIn(preLogin, login, passwordOf(login), own);
        QVERIFY(a.ownConnection);
        QCOMPARE(a.rights.rowCount(), 1);
        QCOMPARE(a.rights.value(0, QStringLiteral("PW_STATUS")).toInt(), 1);
        QCOMPARE(a.rights.value(0, QStringLiteral("SUPERVIZOR")).toString() +
                     a.rights.value(0, QStringLiteral("PERSONEL_KOD")).toString(),
                 typeAndCode);
    }

    // The writes that read other users' rows on the server keep working for those who may
    // make them: the users list's update of another user, the reset address of a login's
    // personnel row (an administrator's only by an administrator), a personnel key moved.
    void writesThatReadOtherRows_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("state");
        const QString other = QStringLiteral("UPDATE RIGHTS SET BEYAN = BEYAN WHERE LOGIN_NAME = 'zeynep.arslan'");
        QTest::newRow("administrator updates a user") << kDemoAdminLogin << other << "";
        QTest::newRow("supervisor updates a user") << kSupervisorLogin << other << "";
        QTest::newRow("plain user updates a user") << kPlainLogin << other << "42501";
        const QString mail = QStringLiteral("UPDATE PERSONEL SET PERS_EMAIL = 'yeni@norva.test' WHERE PERS_ID = %1");
        QTest::newRow("administrator, the administrator's address") << kDemoAdminLogin << mail.arg(kAdminCode) << "";
        QTest::newRow("supervisor, a user's address") << kSupervisorLogin << mail.arg(kPlainCode) << "";
        QTest::newRow("supervisor, the administrator's address") << kSupervisorLogin << mail.arg(kAdminCode) << "42501";
        const QString move = QStringLiteral("UPDATE PERSONEL SET PERS_ID = 4799 WHERE PERS_ID = %1");
        QTest::newRow("plain user moves a person without a login") << kPlainLogin << move.arg(kNoLoginCode) << "";
        QTest::newRow("plain user moves the administrator's person") << kPlainLogin << move.arg(kAdminCode) << "42501";
    }
    void writesThatReadOtherRows()
    {
        QFETCH(QString, login);
        QFETCH(QString, sql);
        QFETCH(QString, state);
        PlainSession c(as(login));
        QVERIFY2(c.ok(), qPrintable(c.error()));
        QCOMPARE(c.run(QStringLiteral("BEGIN")), QString());
        QCOMPARE(c.run(sql + QStringLiteral(" RETURNING 1")), state);
        if (state.isEmpty()) QCOMPARE(c.value(), QStringLiteral("1"));
        c.run(QStringLiteral("ROLLBACK"));
    }

    // A new campaign's proposed approver, which a plain user's campaign form asks for: the
    // approver's personnel code, the same the whole table gives.
    void campaignApproverForAPlainUser()
    {
        const QString expected =
            admin.exec(QStringLiteral("SELECT PERSONEL_KOD FROM RIGHTS WHERE DIGER18 = 'A' AND (KAMP_GRP = '*' "
                                      "OR strpos(COALESCE(KAMP_GRP, ''), 'H') > 0) AND PERSONEL_KOD ~ '^[0-9]+$' "
                                      "ORDER BY 1 LIMIT 1"))
                .value(0, 0)
                .toString();
        QCOMPARE(expected, kSupervisorCode);
        PlainSession c(as(kPlainLogin));
        QVERIFY2(c.ok(), qPrintable(c.error()));
        QCOMPARE(c.run(QStringLiteral("SELECT FN_KAMP_ON_ONAY_PER('H')")), QString());
        QCOMPARE(c.value(), expected);
        // a group nobody approves proposes nobody
        QCOMPARE(c.run(QStringLiteral("SELECT COALESCE(FN_KAMP_ON_ONAY_PER('Q'), '-')")), QString());
        QCOMPARE(c.value(), QStringLiteral("-"));
    }
};

VELMORA_TEST_MAIN(TstRightsRows)
#include "tst_rights_rows.moc"
