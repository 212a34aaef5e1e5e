// Attacks on the accounts and the sign-in, made as a user would make them: with libpq alone,
// as the plain demo user's own role and with the pre-login login's password, the way anyone
// holding either can open psql. Each must leave every user who he is and able to sign in.
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QProcessEnvironment>
#include <QTest>
#include <libpq-fe.h>

namespace {
const QString kPlainLogin = QStringLiteral("mehmet.demir");
const QString kPlainPassword = QStringLiteral("KULlan26");

// One connection through libpq and nothing else of the programs.
class PlainSession {
public:
    explicit PlainSession(const ConnectionSettings &s)
    {
        const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), db = s.database.toUtf8(),
                         user = s.user.toUtf8(), pw = s.password.toUtf8(),
                         ca = QProcessEnvironment::systemEnvironment().value(QStringLiteral("VELMORA_DB_CA_FILE")).toUtf8();
        const char *keys[] = {"host", "port", "dbname", "user", "password", "sslmode", "sslrootcert", nullptr};
        const char *vals[] = {host.constData(), port.constData(), db.constData(), user.constData(),
                              pw.constData(), "verify-full", ca.constData(), nullptr};
        m_conn = PQconnectdbParams(keys, vals, 0);
        if (ok() && !s.searchPath.isEmpty()) run(QStringLiteral("SET search_path = ") + s.searchPath);
    }
    ~PlainSession() { PQfinish(m_conn); }
    PlainSession(const PlainSession &) = delete;
    PlainSession &operator=(const PlainSession &) = delete;
    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(m_conn)); }
    // Runs a statement (or several); the SQLSTATE it ended with, empty when it ran. The first
    // value of the last result is kept in value().
    QString run(const QString &sql)
    {
        PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        QString state;
        m_value.clear();
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const char *code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            state = code ? QString::fromLatin1(code) : QStringLiteral("?");
        } else if (st == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0 && !PQgetisnull(r, 0, 0)) {
            m_value = QString::fromUtf8(PQgetvalue(r, 0, 0));
        }
        PQclear(r);
        return state;
    }
    QString value() const { return m_value; }

private:
    PGconn *m_conn = nullptr;
    QString m_value;
};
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
};

VELMORA_TEST_MAIN(TstIdentityAttacks)
#include "tst_identity_attacks.moc"
