#include "core/installer/program_login.h"

#include "core/db/db_errors.h"

#include <QRegularExpression>

QStringList UpdateModuleTables()
{
    return {QStringLiteral("ostrevan"), QStringLiteral("torvela"), QStringLiteral("velmora"), QStringLiteral("bakim"),
            QStringLiteral("liste"),    QStringLiteral("zidar"),   QStringLiteral("diger")};
}

void RefuseForeignTriggers(PgConnection &c)
{
    const PgResult r = c.exec(QStringLiteral(
        "SELECT n.nspname || '.' || cl.relname, t.tgname, pn.nspname || '.' || p.proname, o.rolname "
        "FROM pg_trigger t JOIN pg_class cl ON cl.oid = t.tgrelid JOIN pg_namespace n ON n.oid = cl.relnamespace "
        "JOIN pg_proc p ON p.oid = t.tgfoid JOIN pg_namespace pn ON pn.oid = p.pronamespace "
        "JOIN pg_roles o ON o.oid = p.proowner "
        "WHERE NOT t.tgisinternal AND n.nspname NOT LIKE 'pg\\_temp\\_%' "
        "  AND (pn.nspname LIKE 'pg\\_temp\\_%' OR pn.nspname LIKE 'pg\\_toast\\_temp\\_%' "
        "       OR NOT (o.rolsuper OR o.rolname = current_user OR o.rolname = 'velmora_guard')) "
        "ORDER BY 1, 2"));
    if (r.rowCount() == 0) return;
    QStringList found;
    for (int i = 0; i < r.rowCount(); ++i)
        found << QStringLiteral("%1 (%2 -> %3, sahibi %4)")
                     .arg(r.value(i, 0).toString(), r.value(i, 1).toString(), r.value(i, 2).toString(),
                          r.value(i, 3).toString());
    throw DbError(QStringLiteral("Kurulum durduruldu: veritabanında kurulumun yapmadığı tetikleyiciler var. "
                                 "Bunlar incelenip kaldırılmadan kurulum çalışmaz:\n") +
                  found.join(u'\n'));
}

namespace {
// Takes back what earlier installs gave the role in the firm, headquarters and public schemas,
// grants `grants` there again (%1 the schema, %2 the role), and keeps the update program's
// modules out of its reach. Names were checked by the caller against ^[a-z_][a-z0-9_]*$.
void regrantSchemas(PgConnection &c, const QString &role, const QStringList &firmSchemas, const QString &grants)
{
    QStringList all = firmSchemas;
    all << QStringLiteral("norvam") << QStringLiteral("public");
    for (const QString &s : all)
        c.execScript(QString(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2;"
                                            "REVOKE ALL ON ALL SEQUENCES IN SCHEMA %1 FROM %2;"
                                            "REVOKE CREATE ON SCHEMA %1 FROM %2;"
                                            "GRANT USAGE ON SCHEMA %1 TO %2;") +
                             grants)
                         .arg(s, role));
    // The record of the schema's migrations, of the installed firm schemas and the
    // installation's role names are the installer's alone.
    for (const QString &s : all)
        if (s != QStringLiteral("public"))
            c.execScript(QStringLiteral("DO $$BEGIN IF to_regclass('%1.schema_version') IS NOT NULL THEN "
                                        "REVOKE INSERT, UPDATE, DELETE ON %1.SCHEMA_VERSION FROM %2; END IF; END$$")
                             .arg(s, role));
    c.execScript(QStringLiteral("REVOKE ALL ON norvam.INSTALLATION FROM %1").arg(role));
    c.execScript(QStringLiteral("DO $$BEGIN IF to_regclass('norvam.installed_schemas') IS NOT NULL THEN "
                                "REVOKE INSERT, UPDATE, DELETE ON norvam.INSTALLED_SCHEMAS FROM %1; END IF; END$$")
                     .arg(role));
    // The modules the update program installs are out of this login's reach (the installer
    // gives the users' group its own rights on them).
    for (const QString &t : UpdateModuleTables())
        c.execScript(QStringLiteral("REVOKE ALL ON norvam.%1 FROM %2").arg(t, role));
}
}   // namespace

namespace {
// The tables of `schema` that a declared map lets the users write, with the privileges each
// gets ("IUD" or "I", "ID"): `mapSql` names them in its first column and the privileges in
// its second; a table of the map that the schema lacks is left out.
QList<QPair<QString, QString>> declaredWrites(PgConnection &c, const QString &schema, const QString &mapSql)
{
    QList<QPair<QString, QString>> out;
    const PgResult r = c.exec(QStringLiteral("SELECT lower(m.t COLLATE ucs_basic), string_agg(DISTINCT m.p, '') FROM (%1) m (t, p) "
                                             "WHERE to_regclass(quote_ident(:S) || '.' || lower(m.t COLLATE ucs_basic)) IS NOT NULL "
                                             "GROUP BY 1 ORDER BY 1")
                                  .arg(mapSql),
                              {{QStringLiteral("S"), schema.toLower()}});
    for (int i = 0; i < r.rowCount(); ++i) out.push_back({r.value(i, 0).toString(), r.value(i, 1).toString()});
    return out;
}

bool functionExists(PgConnection &c, const QString &signature)
{
    return c.exec(QStringLiteral("SELECT to_regprocedure(:F) IS NOT NULL"), {{QStringLiteral("F"), signature}})
        .value(0, 0)
        .toBool();
}

void grantWrites(PgConnection &c, const QString &schema, const QString &role, const QList<QPair<QString, QString>> &writes)
{
    for (const auto &[table, privs] : writes) {
        QStringList p;
        if (privs.contains(u'I')) p << QStringLiteral("INSERT");
        if (privs.contains(u'U')) p << QStringLiteral("UPDATE");
        if (privs.contains(u'D')) p << QStringLiteral("DELETE");
        if (!p.isEmpty())
            c.execScript(QStringLiteral("GRANT %1 ON %2.%3 TO %4").arg(p.join(QStringLiteral(", ")), schema, table, role));
    }
}
} // namespace

// Default deny: the users read what their forms read, and write only the tables that a
// declared map lets them (the firm schema's FN_WRITE_RIGHT_MAP and FN_WRITE_OPEN_MAP, the
// headquarters' FN_HQ_WRITE_MAP), each behind the guard that checks the writer. The
// installation's group holds only the shared schema; each firm schema's tables belong to its
// own firm group (FN_FIRM_GROUP), whose members are the roles of that schema's users.
void GrantUserGroup(PgConnection &c, const QString &group, const QStringList &firmSchemas)
{
    regrantSchemas(c, group, {}, QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2;"
                                                "GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %1 TO %2;"
                                                "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %1 TO %2;"));
    // The update program's modules: read by every user, stored by an administrator's session.
    for (const QString &t : UpdateModuleTables())
        c.execScript(QStringLiteral("DO $$BEGIN IF to_regclass('norvam.%1') IS NOT NULL THEN "
                                    "GRANT SELECT ON norvam.%1 TO %2; END IF; END$$").arg(t, group));
    if (functionExists(c, QStringLiteral("norvam.fn_hq_write_map()")))
        grantWrites(c, QStringLiteral("norvam"), group,
                    declaredWrites(c, QStringLiteral("norvam"), QStringLiteral("SELECT HW_TABLE, HW_PRIVS FROM norvam.FN_HQ_WRITE_MAP()")));
    else
        for (const QString &t : UpdateModuleTables())
            c.execScript(QStringLiteral("GRANT INSERT, DELETE ON norvam.%1 TO %2").arg(t, group));
    // The record of the server's backups is the backup command's alone; the programs read it.
    c.execScript(QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON norvam.YEDEKLOG FROM %1").arg(group));
    // What the steps before the sign-in read, the users read only: a privilege to write would
    // let any of them lock it and stop every sign-in. The administrators' group writes it.
    for (const QString &t : PreLoginTables())
        c.execScript(QStringLiteral("REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON %1 FROM %2;"
                                    "DO $$BEGIN EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %I', "
                                    "norvam.FN_ADMIN_GROUP()); END$$")
                         .arg(t, group));
    for (const QString &s : firmSchemas) {
        // What earlier installs gave the installation's group in the firm schemas is taken back.
        c.execScript(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2;"
                                    "REVOKE ALL ON ALL SEQUENCES IN SCHEMA %1 FROM %2;"
                                    "REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA %1 FROM %2;"
                                    "REVOKE ALL ON SCHEMA %1 FROM %2;")
                         .arg(s, group));
        if (!functionExists(c, s + QStringLiteral(".fn_firm_group()"))) continue;
        const QString firmGroup = c.exec(QStringLiteral("SELECT %1.FN_FIRM_GROUP()").arg(s)).value(0, 0).toString();
        static const QRegularExpression ok(QStringLiteral("^vg_[0-9a-f]{8}_[0-9a-f]{4}$"));
        if (!ok.match(firmGroup).hasMatch()) throw DbError(QStringLiteral("Geçersiz firma grubu: ") + firmGroup);
        c.exec(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                              "CREATE ROLE %1 NOLOGIN; END IF; END$$").arg(firmGroup));
        c.execScript(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2;"
                                    "REVOKE ALL ON ALL SEQUENCES IN SCHEMA %1 FROM %2;"
                                    "REVOKE CREATE ON SCHEMA %1 FROM %2;"
                                    "GRANT USAGE ON SCHEMA %1 TO %2;"
                                    "GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2;"
                                    "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2;"
                                    "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %1 TO %2;")
                         .arg(s, firmGroup));
        if (functionExists(c, s + QStringLiteral(".fn_write_right_map()")))
            grantWrites(c, s, firmGroup,
                        declaredWrites(c, s, QStringLiteral("SELECT WR_TABLE, 'IUD'::varchar FROM %1.FN_WRITE_RIGHT_MAP()").arg(s)));
        if (functionExists(c, s + QStringLiteral(".fn_write_open_map()")))
            grantWrites(c, s, firmGroup,
                        declaredWrites(c, s, QStringLiteral("SELECT WO_TABLE, WO_PRIVS FROM %1.FN_WRITE_OPEN_MAP()").arg(s)));
        // The record of the schema's migrations is the installer's alone.
        c.execScript(QStringLiteral("DO $$BEGIN IF to_regclass('%1.schema_version') IS NOT NULL THEN "
                                    "REVOKE INSERT, UPDATE, DELETE ON %1.SCHEMA_VERSION FROM %2; END IF; END$$")
                         .arg(s, firmGroup));
        // The password, session and mail-queue tables stay out of the users' reach.
        c.exec(QStringLiteral("SELECT %1.SP_GRANT_PROGRAM_LOGIN(:ROLE)").arg(s), {{QStringLiteral("ROLE"), firmGroup}});
        // and the administrators' group's writes of the accounts
        c.exec(QStringLiteral("SELECT %1.SP_GRANT_PROGRAM_LOGIN(:ROLE)").arg(s), {{QStringLiteral("ROLE"), group}});
        if (c.exec(QStringLiteral("SELECT to_regclass('%1.rights') IS NOT NULL").arg(s)).value(0, 0).toBool())
            c.exec(QStringLiteral("SELECT %1.FN_SYNC_FIRM_GROUP(LOGIN_NAME) FROM %1.RIGHTS").arg(s));
    }
}

QStringList PreLoginTables()
{
    return {QStringLiteral("norvam.FIRMALAR"), QStringLiteral("norvam.SERVERDURUM"),
            QStringLiteral("norvam.MODULERISIM"), QStringLiteral("norvam.ERISIMMESAJ")};
}

void GrantProgramLogin(PgConnection &c, const QString &role, const QStringList &firmSchemas)
{
    // No table, sequence or column right anywhere (column rights go with the table's), and
    // none of the function rights that earlier installs gave it by name.
    regrantSchemas(c, role, firmSchemas, QString());
    QStringList all = firmSchemas;
    all << QStringLiteral("norvam") << QStringLiteral("public");
    for (const QString &s : all)
        c.execScript(QStringLiteral("REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA %1 FROM %2").arg(s, role));
    // What the steps before the sign-in read with the caller's rights: the firm list, the
    // server check and the version check. The login functions run as their owners.
    for (const QString &t : PreLoginTables()) c.execScript(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(t, role));
}

void ResetManagedLogin(PgConnection &c, const QString &role)
{
    // What anyone holding the login's password may have set on it (read-only transactions, a
    // search path, timeouts) is taken back, and so are the attributes and the memberships
    // that the installer does not give; the caller grants its own again.
    c.execScript(QStringLiteral("ALTER ROLE %1 RESET ALL;"
                                "DO $$BEGIN EXECUTE format('ALTER ROLE %I IN DATABASE %I RESET ALL', '%1', "
                                "current_database()); END$$;"
                                "ALTER ROLE %1 NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS INHERIT "
                                "CONNECTION LIMIT -1 VALID UNTIL 'infinity';"
                                "DO $$DECLARE g name; BEGIN FOR g IN SELECT r.rolname FROM pg_auth_members m "
                                "JOIN pg_roles r ON r.oid = m.roleid JOIN pg_roles u ON u.oid = m.member "
                                "WHERE u.rolname = '%1' LOOP EXECUTE format('REVOKE %I FROM %I', g, '%1'); "
                                "END LOOP; END$$;")
                     .arg(role));
}

void GrantReadOnlyLogin(PgConnection &c, const QString &role, const QStringList &firmSchemas)
{
    regrantSchemas(c, role, firmSchemas, QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2;"));
    for (const QString &s : firmSchemas) {
        c.execScript(QStringLiteral("REVOKE ALL ON %1.RIGHTS, %1.PWHISTORY, %1.MAILQUEUE, %1.LOGINSESSION, "
                                    "%1.LOGINBACKEND, %1.LOGINFAIL FROM %2;"
                                    "DO $$BEGIN IF to_regclass('%1.userrole') IS NOT NULL THEN "
                                    "REVOKE ALL ON %1.USERROLE, %1.LOGINTRYSEEN FROM %2; END IF; END$$")
                         .arg(s, role));
        const PgResult cols = c.exec(QStringLiteral(
            "SELECT string_agg(quote_ident(column_name), ', ' ORDER BY ordinal_position) FROM information_schema.columns "
            "WHERE table_schema = :S AND table_name = 'rights' "
            "AND column_name NOT IN ('pw_hash', 'pw_temp_hash', 'pw_temp_until', 'pw_send_date')"),
            {{QStringLiteral("S"), s.toLower()}});
        const QString list = cols.value(0, 0).toString();
        if (!list.isEmpty()) c.execScript(QStringLiteral("GRANT SELECT (%1) ON %2.RIGHTS TO %3").arg(list, s, role));
    }
}

