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

void GrantProgramLogin(PgConnection &c, const QString &role, const QStringList &firmSchemas)
{
    // Names were checked by the caller against ^[a-z_][a-z0-9_]*$.
    QStringList all = firmSchemas;
    all << QStringLiteral("norvam") << QStringLiteral("public");
    for (const QString &s : all)
        c.execScript(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2;"
                                    "REVOKE ALL ON ALL SEQUENCES IN SCHEMA %1 FROM %2;"
                                    "REVOKE CREATE ON SCHEMA %1 FROM %2;"
                                    "GRANT USAGE ON SCHEMA %1 TO %2;"
                                    "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2;"
                                    "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2;"
                                    "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %1 TO %2;")
                         .arg(s, role));
    // The record of the schema's migrations is the installer's alone.
    for (const QString &s : all)
        if (s != QStringLiteral("public"))
            c.execScript(QStringLiteral("DO $$BEGIN IF to_regclass('%1.schema_version') IS NOT NULL THEN "
                                        "REVOKE INSERT, UPDATE, DELETE ON %1.SCHEMA_VERSION FROM %2; END IF; END$$")
                             .arg(s, role));
    // Only the update program's own login reaches the modules it installs on workstations.
    for (const QString &t : UpdateModuleTables())
        c.execScript(QStringLiteral("REVOKE ALL ON norvam.%1 FROM %2").arg(t, role));
    // The password, session and mail-queue tables stay out of the program login's reach.
    for (const QString &s : firmSchemas)
        c.exec(QStringLiteral("SELECT %1.SP_GRANT_PROGRAM_LOGIN(:ROLE)").arg(s), {{QStringLiteral("ROLE"), role}});
}
