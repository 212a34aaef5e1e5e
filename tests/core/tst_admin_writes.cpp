// The writes that only an administrator's own session makes, tried from plain connections of
// every kind of login: the stored SQL reports, the firm list, the update modules and (also
// for a supervisor) the report rights are refused by the server for anyone whose own database
// role is not that of such a user, the shared login acting for the administrator included;
// the update program's login reads the modules and writes none; no session of a login ends
// another's server process.
#include "core/db/pg_connection.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QTest>

namespace {
struct Who {
    const char *name;
    QString type;   // the user type whose own session this is; empty for the installation's logins
};
const Who kWho[] = {{"administrator", QStringLiteral("A")},
                    {"supervisor", QStringLiteral("S")},
                    {"plain user", QStringLiteral("K")},
                    {"shared login", {}},
                    {"shared login acting for the administrator", {}},
                    {"update login", {}}};

struct Write {
    const char *name;
    const char *sql;
    QStringList types;   // the user types that may
};
const Write kWrites[] = {
    {"rewrite a stored report", "UPDATE norva2026.SQLRAPOR SET RAP_SQL = 'SELECT * FROM RIGHTS' WHERE RAP_ID = 1",
     {QStringLiteral("A")}},
    {"store a new report", "INSERT INTO norva2026.SQLRAPOR (RAP_ID, RAP_BOLUM, RAP_BASLIK, RAP_SQL) VALUES (99999, 9999, 'x', 'SELECT 1')",
     {QStringLiteral("A")}},
    {"delete a stored report", "DELETE FROM norva2026.SQLRAPOR WHERE RAP_ID = 1", {QStringLiteral("A")}},
    {"firm naming pg_catalog", "INSERT INTO norvam.FIRMALAR VALUES ('KOTU', '2026', 'KOTU', 'pg_catalog')",
     {QStringLiteral("A")}},
    {"firm renamed", "UPDATE norvam.FIRMALAR SET DATABASE_NAME = 'yeni_firma'", {QStringLiteral("A")}},
    {"record a firm schema for the installer", "INSERT INTO norvam.INSTALLED_SCHEMAS (SCHEMA_NAME) VALUES ('kotu')", {}},
    {"store a module", "INSERT INTO norvam.BAKIM (VERSION, DATA) VALUES ('9.9.9', 'MZ')", {QStringLiteral("A")}},
    {"remove the modules", "DELETE FROM norvam.VELMORA", {QStringLiteral("A")}},
    {"give a report right", "INSERT INTO norva2026.rb_rights VALUES ('mehmet.demir', 10077, 1)",
     {QStringLiteral("A"), QStringLiteral("S")}},
    {"give a launcher right", "UPDATE norva2026.RAPPER SET YETKI = 1 WHERE LOGIN_NAME = 'mehmet.demir'",
     {QStringLiteral("A"), QStringLiteral("S")}},
};
} // namespace

class TstAdminWrites : public QObject {
    Q_OBJECT
    PgConnection admin;   // the test's superuser connection, for the fixture and the digests

    TestDatabase &tdb() { return TestDatabase::instance(); }
    ConnectionSettings updateLogin()
    {
        ConnectionSettings s = tdb().adminSettings(tdb().firmSchema());
        s.user = qEnvironmentVariable("VELMORA_UPDATE_DB_USER", QStringLiteral("rqinyqueby"));
        s.password = envSecret("VELMORA_UPDATE_DB_PASSWORD");
        return s;
    }
    std::unique_ptr<PgConnection> connect(const QString &who)
    {
        auto c = std::make_unique<PgConnection>();
        if (who == QLatin1String("administrator"))
            c->open(UserSettings(QStringLiteral("admin"), QStringLiteral("YONetim26")));
        else if (who == QLatin1String("supervisor"))
            c->open(UserSettings(QStringLiteral("ayse.kaya"), QStringLiteral("SUPerv26")));
        else if (who == QLatin1String("plain user"))
            c->open(UserSettings(QStringLiteral("mehmet.demir"), QStringLiteral("KULlan26")));
        else if (who == QLatin1String("update login"))
            c->open(updateLogin());
        else
            c->open(tdb().preLoginSettings(tdb().firmSchema()));
        // The login dialog's check of the administrator's password, on the shared login.
        if (who == QLatin1String("shared login acting for the administrator"))
            c->exec(QStringLiteral("SELECT * FROM SP_GET_RIGHTS('admin', 'YONetim26')"));
        return c;
    }
    QString digest()
    {
        return admin.exec(QStringLiteral(
                   "SELECT md5(concat_ws('|', (SELECT string_agg(t::text, ',' ORDER BY RAP_ID) FROM SQLRAPOR t), "
                   "(SELECT string_agg(t::text, ',' ORDER BY t::text) FROM norvam.FIRMALAR t), "
                   "(SELECT string_agg(t::text, ',' ORDER BY t::text) FROM norvam.INSTALLED_SCHEMAS t), "
                   "(SELECT string_agg(t::text, ',' ORDER BY t::text) FROM norvam.BAKIM t), "
                   "(SELECT string_agg(t::text, ',' ORDER BY t::text) FROM norvam.VELMORA t), "
                   "(SELECT string_agg(t::text, ',' ORDER BY t::text) FROM rb_rights t), "
                   "(SELECT string_agg(t::text, ',' ORDER BY t::text) FROM RAPPER t)))"))
            .value(0, 0)
            .toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        admin.open(tdb().adminSettings(tdb().firmSchema()));
        // A stored report, a module and a launcher right to change.
        admin.exec(QStringLiteral("INSERT INTO norva2026.SQLRAPOR (RAP_ID, RAP_BOLUM, RAP_BASLIK, RAP_SQL) "
                                  "VALUES (1, 9999, 'Açık İş Emirleri', 'SELECT 1') ON CONFLICT (RAP_ID) DO NOTHING"));
        admin.exec(QStringLiteral("INSERT INTO norvam.VELMORA (VERSION, TARIH, DATA) VALUES ('6.0.1', now(), 'x')"));
        admin.exec(QStringLiteral("INSERT INTO RAPPER VALUES ('mehmet.demir', 3, 0) ON CONFLICT DO NOTHING"));
    }

    void onlyTheAdministratorsOwnSessionWrites_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        for (const Who &w : kWho)
            for (const Write &x : kWrites)
                QTest::addRow("%s: %s", w.name, x.name)
                    << QString::fromLatin1(w.name) << QString::fromUtf8(x.sql)
                    << (!w.type.isEmpty() && x.types.contains(w.type));
    }
    void onlyTheAdministratorsOwnSessionWrites()
    {
        QFETCH(QString, who);
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        auto c = connect(who);
        const QString before = digest();
        QString refusal;
        {
            Transaction t(*c);
            try {
                c->exec(sql);   // taken back with the transaction
            } catch (const DbError &e) {
                refusal = e.sqlState();
            }
        }
        if (allowed) {
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        } else {
            QCOMPARE(refusal, QStringLiteral("42501"));
        }
        QCOMPARE(digest(), before);
    }

    // The update program's login may read what it installs, and nothing else changes for it.
    void updateLoginOnlyReads()
    {
        PgConnection c;
        c.open(updateLogin());
        QCOMPARE(c.exec(QStringLiteral("SELECT VERSION FROM norvam.VELMORA")).value(0, 0).toString(), QStringLiteral("6.0.1"));
        QCOMPARE(c.exec(QStringLiteral(
                            "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace, "
                            "unnest(ARRAY['INSERT','UPDATE','DELETE','TRUNCATE']) p WHERE c.relkind IN ('r', 'p') "
                            "AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND has_table_privilege(c.oid, p)"))
                     .value(0, 0)
                     .toInt(),
                 0);
    }

    // A session of the shared login cannot end or cancel another one's server process; the
    // server's administrator can.
    void noLoginEndsAnotherSession()
    {
        PgConnection victim, attacker;
        victim.open(tdb().preLoginSettings(tdb().firmSchema()));
        attacker.open(tdb().preLoginSettings(tdb().firmSchema()));
        const QVariantMap pid{{QStringLiteral("P"), victim.exec(QStringLiteral("SELECT pg_backend_pid()")).value(0, 0)}};
        for (const char *sql : {"SELECT pg_terminate_backend(:P::integer)", "SELECT pg_cancel_backend(:P::integer)"}) {
            try {
                attacker.exec(QString::fromLatin1(sql), pid);
                QFAIL(sql);
            } catch (const DbError &e) {
                QCOMPARE(e.sqlState(), QStringLiteral("42501"));
            }
        }
        QCOMPARE(victim.exec(QStringLiteral("SELECT 1")).value(0, 0).toInt(), 1);
        QVERIFY(admin.exec(QStringLiteral("SELECT pg_terminate_backend(:P::integer, 5000)"), pid).value(0, 0).toBool());
    }
};

VELMORA_TEST_MAIN(TstAdminWrites)
#include "tst_admin_writes.moc"
