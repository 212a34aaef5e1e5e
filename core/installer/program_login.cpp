#include "core/installer/program_login.h"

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

void GrantUserGroup(PgConnection &c, const QString &group, const QStringList &firmSchemas)
{
    regrantSchemas(c, group, firmSchemas,
                   QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2;"
                                  "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2;"
                                  "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %1 TO %2;"));
    // The record of the server's backups is the backup command's alone; the programs read it.
    c.execScript(QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON norvam.YEDEKLOG FROM %1").arg(group));
    // What the steps before the sign-in read, the users read only: a privilege to write would
    // let any of them lock it and stop every sign-in. The administrators' group writes it.
    for (const QString &t : PreLoginTables())
        c.execScript(QStringLiteral("REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON %1 FROM %2;"
                                    "DO $$BEGIN EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %I', "
                                    "norvam.FN_ADMIN_GROUP()); END$$")
                         .arg(t, group));
    // The password, session and mail-queue tables stay out of the users' reach.
    for (const QString &s : firmSchemas)
        c.exec(QStringLiteral("SELECT %1.SP_GRANT_PROGRAM_LOGIN(:ROLE)").arg(s), {{QStringLiteral("ROLE"), group}});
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

