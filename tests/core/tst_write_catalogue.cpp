// The catalogue of what can be written, read from the server itself: every role of this
// database that can sign in (the users' own roles, the pre-login login, the update program's
// login and any other), every table of every schema, and what each role may write there.
// A table a role can change must have its entry in a declared map (the firm schema's
// FN_WRITE_RIGHT_MAP with the right that allows it, or FN_WRITE_OPEN_MAP with the reason every
// user writes it; the headquarters' FN_HQ_WRITE_MAP), must carry the guard that checks the
// writer, and an append-only entry must not be changeable; the logins every workstation
// holds write nothing. The listing goes to the test log.
#include "core/db/pg_connection.h"
#include "tests/support/test_db.h"
#include "tests/support/test_main.h"

#include <QTest>

class TstWriteCatalogue : public QObject {
    Q_OBJECT
    PgConnection admin;

    TestDatabase &tdb() { return TestDatabase::instance(); }

private slots:
    void initTestCase() { admin.open(tdb().adminSettings(tdb().firmSchema())); }

    void everyWritableTableHasAnEntry()
    {
        // Roles that sign in: not superusers, and of another test database's users only ours.
        const QString prefix =
            admin.exec(QStringLiteral("SELECT ROLE_PREFIX FROM norvam.INSTALLATION")).value(0, 0).toString();
        const PgResult r = admin.exec(QStringLiteral(R"SQL(
WITH roles AS (
    SELECT r.rolname FROM pg_roles r
     WHERE r.rolcanlogin AND NOT r.rolsuper
       AND (starts_with(r.rolname, :P || '_') OR r.rolname !~ '^u[0-9a-f]{8}_')
       AND has_database_privilege(r.rolname, current_database(), 'CONNECT')),
tabs AS (
    SELECT n.nspname, c.relname, c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
     WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f')
       AND n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast') AND n.nspname NOT LIKE 'pg\_temp\_%'
       AND n.nspname NOT LIKE 'pg\_toast\_temp\_%'),
privs AS (
    SELECT ro.rolname, t.nspname, t.relname, t.oid,
           concat(CASE WHEN has_table_privilege(ro.rolname, t.oid, 'INSERT')
                        OR has_any_column_privilege(ro.rolname, t.oid, 'INSERT') THEN 'I' END,
                  CASE WHEN has_table_privilege(ro.rolname, t.oid, 'UPDATE')
                        OR has_any_column_privilege(ro.rolname, t.oid, 'UPDATE') THEN 'U' END,
                  CASE WHEN has_table_privilege(ro.rolname, t.oid, 'DELETE') THEN 'D' END,
                  CASE WHEN has_table_privilege(ro.rolname, t.oid, 'TRUNCATE') THEN 'T' END,
                  CASE WHEN has_table_privilege(ro.rolname, t.oid, 'TRIGGER') THEN 'G' END,
                  CASE WHEN has_table_privilege(ro.rolname, t.oid, 'REFERENCES') THEN 'R' END) AS w,
           has_schema_privilege(ro.rolname, t.nspname, 'USAGE') AS reach
      FROM roles ro CROSS JOIN tabs t)
SELECT p.rolname, p.nspname, p.relname, p.w, p.reach,
       (SELECT EXISTS (SELECT 1 FROM pg_trigger g JOIN pg_proc f ON f.oid = g.tgfoid
                        WHERE g.tgrelid = p.oid AND NOT g.tgisinternal
                          AND f.proname IN ('trg_write_right', 'trg_admin_role_guard', 'trg_rights_guard',
                                            'trg_hq_admin_guard'))) AS guarded
  FROM privs p WHERE p.w <> '' ORDER BY 1, 2, 3)SQL"),
                                      {{QStringLiteral("P"), prefix}});
        // The declared entries of every schema that has a map.
        QHash<QString, QString> entry;     // "schema.table" -> right or reason
        QHash<QString, QString> allowed;   // "schema.table" -> privileges the entry gives
        const PgResult schemas = admin.exec(QStringLiteral(
            "SELECT n.nspname FROM pg_namespace n WHERE to_regprocedure(quote_ident(n.nspname) || '.fn_write_right_map()') "
            "IS NOT NULL ORDER BY 1"));
        for (int i = 0; i < schemas.rowCount(); ++i) {
            const QString s = schemas.value(i, 0).toString();
            const PgResult m = admin.exec(QStringLiteral(
                "SELECT lower(WR_TABLE COLLATE ucs_basic), string_agg(CASE WHEN WR_COLUMN = '' THEN '' ELSE WR_COLUMN || ': ' END "
                "|| WR_RIGHT || ' ' || WR_LETTERS, ', ') FROM %1.FN_WRITE_RIGHT_MAP() GROUP BY 1").arg(s));
            for (int j = 0; j < m.rowCount(); ++j) {
                entry[s + u'.' + m.value(j, 0).toString()] += m.value(j, 1).toString();
                allowed[s + u'.' + m.value(j, 0).toString()] = QStringLiteral("IUD");
            }
            const PgResult o = admin.exec(QStringLiteral(
                "SELECT lower(WO_TABLE COLLATE ucs_basic), WO_PRIVS, WO_REASON FROM %1.FN_WRITE_OPEN_MAP()").arg(s));
            for (int j = 0; j < o.rowCount(); ++j) {
                const QString key = s + u'.' + o.value(j, 0).toString();
                QString &e = entry[key];
                e += (e.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("every user: ") + o.value(j, 2).toString();
                if (!allowed.contains(key)) allowed[key] = o.value(j, 1).toString();
            }
        }
        const PgResult hq = admin.exec(QStringLiteral("SELECT lower(HW_TABLE COLLATE ucs_basic), HW_PRIVS, HW_REASON "
                                                      "FROM norvam.FN_HQ_WRITE_MAP()"));
        for (int j = 0; j < hq.rowCount(); ++j) {
            entry[QStringLiteral("norvam.") + hq.value(j, 0).toString()] =
                QStringLiteral("administrator: ") + hq.value(j, 2).toString();
            allowed[QStringLiteral("norvam.") + hq.value(j, 0).toString()] = hq.value(j, 1).toString();
        }

        const QString preLogin = tdb().preLoginUser();
        QStringList faults;
        QSet<QString> rolesSeen;
        for (int i = 0; i < r.rowCount(); ++i) {
            const QString role = r.value(i, 0).toString();
            const QString table = r.value(i, 1).toString() + u'.' + r.value(i, 2).toString();
            const QString w = r.value(i, 3).toString();
            const bool reach = r.value(i, 4).toBool();
            const bool guarded = r.value(i, 5).toBool();
            rolesSeen.insert(role);
            if (!reach) continue;   // a privilege in a schema the role cannot enter reaches nothing
            qInfo().noquote() << QStringLiteral("%1 %2 %3 %4").arg(role, table, w, entry.value(table, QStringLiteral("-")));
            if (role == preLogin) faults << QStringLiteral("%1: the pre-login login writes %2 (%3)").arg(role, table, w);
            if (!entry.contains(table)) {
                faults << QStringLiteral("%1 writes %2 (%3) without an entry in the write maps").arg(role, table, w);
                continue;
            }
            if (!guarded) faults << QStringLiteral("%1 writes %2, which has no writer's guard").arg(role, table);
            for (const QChar p : w)
                if (!allowed.value(table).contains(p))
                    faults << QStringLiteral("%1 holds %2 on %3; its entry allows %4").arg(role, QString(p), table,
                                                                                           allowed.value(table));
        }
        qInfo().noquote() << QStringLiteral("roles that sign in and write something: %1").arg(rolesSeen.size());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The demo users' roles are among them, so the check above looked at real users.
        QVERIFY(rolesSeen.contains(UserRoleName(QStringLiteral("mehmet.demir"))));
    }

    // Every entry of the firm's maps names a table that exists, and its right a RIGHTS column.
    void entriesNameRealTablesAndRights()
    {
        const PgResult bad = admin.exec(QStringLiteral(
            "SELECT 'table ' || m.WR_TABLE FROM FN_WRITE_RIGHT_MAP() m WHERE to_regclass(lower(m.WR_TABLE COLLATE ucs_basic)) IS NULL "
            "UNION ALL SELECT 'right ' || m.WR_RIGHT FROM FN_WRITE_RIGHT_MAP() m WHERE NOT EXISTS ("
            "  SELECT 1 FROM information_schema.columns c WHERE c.table_schema = current_schema() AND c.table_name = 'rights' "
            "  AND c.column_name = lower(m.WR_RIGHT COLLATE ucs_basic)) "
            "UNION ALL SELECT 'table ' || o.WO_TABLE FROM FN_WRITE_OPEN_MAP() o WHERE to_regclass(lower(o.WO_TABLE COLLATE ucs_basic)) IS NULL "
            "UNION ALL SELECT 'table norvam.' || h.HW_TABLE FROM norvam.FN_HQ_WRITE_MAP() h "
            "  WHERE to_regclass('norvam.' || lower(h.HW_TABLE COLLATE ucs_basic)) IS NULL"));
        QStringList names;
        for (int i = 0; i < bad.rowCount(); ++i) names << bad.value(i, 0).toString();
        QVERIFY2(names.isEmpty(), qPrintable(names.join(u'\n')));
    }

private:
    QString UserRoleName(const QString &login)
    {
        return admin.exec(QStringLiteral("SELECT FN_USER_ROLE(:L)"), {{QStringLiteral("L"), login}}).value(0, 0).toString();
    }
};

VELMORA_TEST_MAIN(TstWriteCatalogue)
#include "tst_write_catalogue.moc"
