// What every role that can log in may do to the tables of the database, as the server's catalogue
// says, and the writes that the password every workstation holds tries without signing in, sent
// through libpq alone.
#include "core/installer/program_login.h"
#include "tests/support/plain_session.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"
#include "tests/support/user_login.h"

#include <QMap>
#include <QProcessEnvironment>
#include <QSet>
#include <QTest>
#include <vector>
#include <libpq-fe.h>

namespace {
const char *const kPrivileges[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "TRUNCATE"};

// Writes that a login whose password a workstation holds may still make, each with why; the
// test fails once a listed write is gone, so the list does not outlive its cause.
struct KnownWrite {
    const char *role;    // "update": the update program's login
    const char *table;   // schema-qualified, lower case
    const char *why;
};
// None today: the update program's login only reads the modules (an administrator's own
// session stores them).
const std::vector<KnownWrite> kKnownWrites;

} // namespace

class TstLoginPrivileges : public QObject {
    Q_OBJECT
    PgConnection admin;

    TestDatabase &tdb() { return TestDatabase::instance(); }
    QString firm() const { return TestDatabase::instance().firmSchema(); }
    static QString env(const char *name) { return QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(name)); }
    // The logins whose passwords lie on the workstations, by kind.
    QMap<QString, QString> workstationLogins()
    {
        QMap<QString, QString> m{{QStringLiteral("pre-login"), tdb().preLoginUser()}};
        if (!env("VELMORA_UPDATE_DB_USER").isEmpty()) m.insert(QStringLiteral("update"), env("VELMORA_UPDATE_DB_USER"));
        if (!env("VELMORA_REPORT_DB_USER").isEmpty()) m.insert(QStringLiteral("report"), env("VELMORA_REPORT_DB_USER"));
        return m;
    }
    // Each table of the firm, headquarters and public schemas with what `role` may do to it,
    // "SIUDT" letters for SELECT, INSERT, UPDATE, DELETE, TRUNCATE (a column's right counts).
    QMap<QString, QString> rightsOf(const QString &role)
    {
        QMap<QString, QString> out;
        const PgResult r = admin.exec(QStringLiteral(
            "SELECT n.nspname || '.' || c.relname, "
            "  CASE WHEN has_any_column_privilege(:R, c.oid, 'SELECT') THEN 'S' ELSE '' END || "
            "  CASE WHEN has_any_column_privilege(:R, c.oid, 'INSERT') THEN 'I' ELSE '' END || "
            "  CASE WHEN has_any_column_privilege(:R, c.oid, 'UPDATE') THEN 'U' ELSE '' END || "
            "  CASE WHEN has_table_privilege(:R, c.oid, 'DELETE') THEN 'D' ELSE '' END || "
            "  CASE WHEN has_table_privilege(:R, c.oid, 'TRUNCATE') THEN 'T' ELSE '' END "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND n.nspname IN ('norvam', 'public', :F) ORDER BY 1"),
            {{QStringLiteral("R"), role}, {QStringLiteral("F"), firm()}});
        for (int i = 0; i < r.rowCount(); ++i) out.insert(r.value(i, 0).toString(), r.value(i, 1).toString());
        return out;
    }

private Q_SLOTS:
    void initTestCase() { admin.open(tdb().adminSettings(firm())); }

    // The table over every role that can log in (but the users of other test databases): for
    // each set of rights the tables it holds for. No login whose password a workstation holds
    // writes a table but the listed ones; the pre-login login reads its few tables and nothing
    // else; the users' roles hold nothing of their own and write through their group.
    void everyLoginsRightsOnEveryTable()
    {
        const PgResult logins = admin.exec(QStringLiteral(
            "SELECT rolname, rolsuper FROM pg_roles WHERE rolcanlogin "
            "AND (rolname !~ '^u[0-9a-f]{8}_' OR starts_with(rolname, (SELECT ROLE_PREFIX || '_' FROM norvam.INSTALLATION))) "
            "ORDER BY rolname"));
        const QMap<QString, QString> onWorkstations = workstationLogins();
        QStringList table;
        QStringList writes;
        QSet<QString> knownSeen;
        for (int i = 0; i < logins.rowCount(); ++i) {
            const QString role = logins.value(i, 0).toString();
            if (logins.value(i, 1).toBool()) {
                table << role + QStringLiteral(": superuser (the installer's and the server's own)");
                continue;
            }
            const QMap<QString, QString> rights = rightsOf(role);
            QMap<QString, QStringList> byRights;
            for (auto it = rights.cbegin(); it != rights.cend(); ++it) byRights[it.value()] << it.key();
            QStringList parts;
            for (auto it = byRights.cbegin(); it != byRights.cend(); ++it)
                parts << QStringLiteral("%1 on %2").arg(it.key().isEmpty() ? QStringLiteral("-") : it.key(),
                                                         it.value().size() <= 6 ? it.value().join(u' ')
                                                                                : QStringLiteral("%1 tables").arg(it.value().size()));
            table << role + QStringLiteral(": ") + parts.join(QStringLiteral("; "));

            const QString kind = onWorkstations.key(role);
            if (kind.isEmpty()) continue;
            for (auto it = rights.cbegin(); it != rights.cend(); ++it) {
                QString w = it.value();
                w.remove(u'S');
                if (w.isEmpty()) continue;
                bool known = false;
                for (const KnownWrite &k : kKnownWrites)
                    if (kind == QLatin1String(k.role) && it.key() == QLatin1String(k.table)) {
                        known = true;
                        knownSeen << kind + u'/' + it.key();
                    }
                if (!known) writes << QStringLiteral("%1 (%2) %3 %4").arg(role, kind, w, it.key());
            }
            if (kind == QLatin1String("pre-login")) {
                QStringList read;
                for (auto it = rights.cbegin(); it != rights.cend(); ++it)
                    if (!it.value().isEmpty()) read << it.key() + u'=' + it.value();
                QStringList expected;
                for (const QString &t : PreLoginTables()) expected << t.toLower() + QStringLiteral("=S");
                std::sort(expected.begin(), expected.end());
                QCOMPARE(read, expected);
            }
        }
        qInfo().noquote() << "\n" + table.join(u'\n');
        QVERIFY2(writes.isEmpty(), qPrintable(writes.join(u'\n')));
        for (const KnownWrite &k : kKnownWrites)
            if (onWorkstations.contains(QLatin1String(k.role)))
                QVERIFY2(knownSeen.contains(QLatin1String(k.role) + u'/' + QLatin1String(k.table)),
                         qPrintable(QStringLiteral("%1 no longer writes %2: take it off the list")
                                        .arg(QLatin1String(k.role), QLatin1String(k.table))));

        // The users' roles own nothing and hold no right by name; the group carries the rights.
        QCOMPARE(admin.exec(QStringLiteral(
                     "SELECT count(*) FROM pg_class c, aclexplode(c.relacl) a JOIN pg_roles r ON r.oid = a.grantee "
                     "WHERE starts_with(r.rolname, (SELECT ROLE_PREFIX || '_' FROM norvam.INSTALLATION))"))
                     .value(0, 0)
                     .toInt(),
                 0);
        // the firm's own group holds its tables; the installation's group only the shared schema
        const QString group = admin.exec(QStringLiteral("SELECT FN_FIRM_GROUP()")).value(0, 0).toString();
        const QMap<QString, QString> groupRights = rightsOf(group);
        QCOMPARE(groupRights.value(firm() + QStringLiteral(".claimm")), QStringLiteral("SIUD"));
        const QString shared = admin.exec(QStringLiteral("SELECT USER_GROUP FROM norvam.INSTALLATION")).value(0, 0).toString();
        QCOMPARE(rightsOf(shared).value(firm() + QStringLiteral(".claimm")), QString());
        QCOMPARE(rightsOf(tdb().appUser()).value(firm() + QStringLiteral(".claimm")), QStringLiteral("SIUD"));
    }

    // Only the password that every workstation holds, through libpq: no table of any subsystem
    // changes, whatever the session tries, and the server says why (insufficient privilege).
    void sharedPasswordWritesNothing_data()
    {
        QTest::addColumn<QString>("sql");
        const char *const tables[] = {"CLAIMM", "ISEMRI", "FRTFYT", "MODELFYT", "FIYATSIRKUM", "STOK", "PERSONEL",
                                      "RIGHTS", "RAPPER", "SQLRAPOR", "PARAMLIST", "LOGISLEM", "SCREENLOCK",
                                      "MAILQUEUE", "SERVISLR", "norvam.FIRMALAR", "norvam.SERVERDURUM",
                                      "norvam.MODULERISIM", "norvam.BAKIM"};
        for (const char *t : tables) {
            const QString n = QString::fromLatin1(t);
            const QString column = admin.exec(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(:T) "
                                                             "AND attnum = 1"),
                                              {{QStringLiteral("T"), n}})
                                       .value(0, 0)
                                       .toString();
            QVERIFY2(!column.isEmpty(), t);
            QTest::newRow(qPrintable(n + QStringLiteral(" insert"))) << QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(n);
            QTest::newRow(qPrintable(n + QStringLiteral(" update")))
                << QStringLiteral("UPDATE %1 x SET %2 = x.%2").arg(n, column);
            QTest::newRow(qPrintable(n + QStringLiteral(" delete"))) << QStringLiteral("DELETE FROM %1").arg(n);
            QTest::newRow(qPrintable(n + QStringLiteral(" truncate"))) << QStringLiteral("TRUNCATE %1").arg(n);
        }
        QTest::newRow("claim approved") << QStringLiteral("UPDATE CLAIMM SET CL_MER_ONAY = 'O'");
        QTest::newRow("labour repriced") << QStringLiteral("SELECT SP_FRT_FIYAT_GUNCELLE()");
        QTest::newRow("stored report rewritten") << QStringLiteral("UPDATE SQLRAPOR SET RAP_SQL = 'SELECT 1'");
        QTest::newRow("firm list names the catalogue")
            << QStringLiteral("INSERT INTO norvam.FIRMALAR VALUES ('X', '2026', 'X', 'pg_catalog')");
        QTest::newRow("action log written") << QStringLiteral("SELECT SP_SET_LOG_ISLEM('admin', 'x', 'x', 0, '')");
        QTest::newRow("screen lock taken") << QStringLiteral("SELECT SP_SET_SCREENLOCK(1, 1, NULL, 'admin', 'E')");
        QTest::newRow("user group taken on") << QStringLiteral(
            "DO $$BEGIN EXECUTE format('SET ROLE %I', (SELECT USER_GROUP FROM norvam.INSTALLATION)); END$$");
        QTest::newRow("guard role taken on") << QStringLiteral("SET ROLE velmora_guard");
        QTest::newRow("a data table read") << QStringLiteral("SELECT * FROM CLAIMM LIMIT 1");
    }
    void sharedPasswordWritesNothing()
    {
        QFETCH(QString, sql);
        const QString digest = QStringLiteral(
            "SELECT md5(concat_ws('|', (SELECT string_agg(x::text, ',' ORDER BY x::text) FROM CLAIMM x), "
            "(SELECT string_agg(x::text, ',' ORDER BY x::text) FROM FRTFYT x), "
            "(SELECT string_agg(x::text, ',' ORDER BY x::text) FROM SQLRAPOR x), "
            "(SELECT string_agg(x::text, ',' ORDER BY x::text) FROM RIGHTS x), "
            "(SELECT string_agg(x::text, ',' ORDER BY x::text) FROM LOGISLEM x), "
            "(SELECT string_agg(x::text, ',' ORDER BY x::text) FROM SCREENLOCK x), "
            "(SELECT string_agg(x::text, ',' ORDER BY x::text) FROM norvam.FIRMALAR x)))");
        const QString before = admin.exec(digest).value(0, 0).toString();
        PlainSession s(tdb().preLoginSettings());
        QVERIFY2(s.ok(), qPrintable(s.error()));
        QCOMPARE(s.run(QStringLiteral("SET search_path = %1").arg(firm())), QString());
        QCOMPARE(s.run(sql), QStringLiteral("42501"));
        QCOMPARE(admin.exec(digest).value(0, 0).toString(), before);
    }
};

VELMORA_TEST_MAIN(TstLoginPrivileges)
#include "tst_login_privileges.moc"
