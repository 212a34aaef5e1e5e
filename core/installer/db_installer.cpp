#include "core/installer/db_installer.h"
#include "core/installer/program_login.h"

#include <QMap>
#include <QRegularExpression>

QString SchemaVersionTableSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS SCHEMA_VERSION (\n"
                          "    SUBSYSTEM  varchar(20) NOT NULL,\n"
                          "    VERSION    integer NOT NULL,\n"
                          "    NAME       varchar(100) NOT NULL,\n"
                          "    RAN        smallint NOT NULL,\n"
                          "    APPLIED_AT timestamp(3) NOT NULL DEFAULT clock_timestamp(),\n"
                          "    PRIMARY KEY (SUBSYSTEM, VERSION)\n"
                          ");");
}

static bool tableExists(PgConnection &c, const QString &schema, const QString &table)
{
    return c.exec(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = :S AND table_name = :T"),
                  {{QStringLiteral("S"), schema}, {QStringLiteral("T"), table.toLower()}})
               .rowCount() > 0;
}

QStringList SchemaMigrations(PgConnection &c, const QString &schema)
{
    QStringList out;
    if (!tableExists(c, schema, QStringLiteral("schema_version"))) return out;
    // The schema name was checked against the firm list's pattern by the caller.
    const PgResult r = c.exec(QStringLiteral("SELECT SUBSYSTEM, VERSION FROM %1.SCHEMA_VERSION ORDER BY 1, 2").arg(schema));
    for (int i = 0; i < r.rowCount(); ++i)
        out << QStringLiteral("%1/%2").arg(r.value(i, 0).toString()).arg(r.value(i, 1).toInt(), 4, 10, QChar(u'0'));
    return out;
}

QStringList CatalogueDifferences(PgConnection &c, const QString &schema, const QString &target,
                                 const QList<SqlFile> &files)
{
    QStringList diff;
    QList<DeclaredTable> declared;
    for (const DeclaredTable &t : DeclaredTables(files))
        if (t.target == target) declared << t;
    DeclaredTable version = *ParseCreateTable(SchemaVersionTableSql());
    version.file = QStringLiteral("velmora-dbinstall");
    declared << version;

    QMap<QString, DeclaredTable> byName;
    for (const DeclaredTable &t : declared) {
        if (byName.contains(t.name)) {
            diff << QStringLiteral("%1: declared in %2 and %3").arg(t.name, byName.value(t.name).file, t.file);
            continue;
        }
        QStringList seen;
        for (const DeclaredColumn &col : t.columns) {
            if (seen.contains(col.name)) diff << QStringLiteral("%1.%2: declared twice in %3").arg(t.name, col.name, t.file);
            seen << col.name;
        }
        byName.insert(t.name, t);
    }

    QMap<QString, QMap<QString, QString>> installed;   // table -> column -> type
    const PgResult cols = c.exec(QStringLiteral(
        "SELECT upper(c.table_name), upper(c.column_name), format_type(a.atttypid, a.atttypmod) "
        "FROM information_schema.columns c "
        "JOIN information_schema.tables t ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
        " AND t.table_type = 'BASE TABLE' "
        "JOIN pg_namespace n ON n.nspname = c.table_schema "
        "JOIN pg_class r ON r.relnamespace = n.oid AND r.relname = c.table_name "
        "JOIN pg_attribute a ON a.attrelid = r.oid AND a.attname = c.column_name "
        "WHERE c.table_schema = :S"),
        {{QStringLiteral("S"), schema}});
    for (int i = 0; i < cols.rowCount(); ++i)
        installed[cols.value(i, 0).toString()].insert(cols.value(i, 1).toString(), cols.value(i, 2).toString());
    QMap<QString, QString> keys;
    const PgResult pk = c.exec(QStringLiteral(
        "SELECT upper(tc.table_name), string_agg(upper(k.column_name), ',' ORDER BY k.ordinal_position) "
        "FROM information_schema.table_constraints tc "
        "JOIN information_schema.key_column_usage k ON k.constraint_schema = tc.constraint_schema "
        " AND k.constraint_name = tc.constraint_name AND k.table_name = tc.table_name "
        "WHERE tc.table_schema = :S AND tc.constraint_type = 'PRIMARY KEY' GROUP BY 1"),
        {{QStringLiteral("S"), schema}});
    for (int i = 0; i < pk.rowCount(); ++i) keys.insert(pk.value(i, 0).toString(), pk.value(i, 1).toString());

    for (auto it = installed.cbegin(); it != installed.cend(); ++it)
        if (!byName.contains(it.key())) diff << QStringLiteral("%1: installed, declared nowhere").arg(it.key());
    for (const DeclaredTable &t : byName) {
        if (!installed.contains(t.name)) {
            diff << QStringLiteral("%1: declared in %2, not installed").arg(t.name, t.file);
            continue;
        }
        const QMap<QString, QString> &have = installed[t.name];
        QStringList declaredNames;
        for (const DeclaredColumn &col : t.columns) {
            declaredNames << col.name;
            if (!have.contains(col.name))
                diff << QStringLiteral("%1.%2: declared in %3, not installed").arg(t.name, col.name, t.file);
            else if (have.value(col.name) != col.type)
                diff << QStringLiteral("%1.%2: installed %3, declared %4 in %5")
                            .arg(t.name, col.name, have.value(col.name), col.type, t.file);
        }
        for (auto h = have.cbegin(); h != have.cend(); ++h)
            if (!declaredNames.contains(h.key()))
                diff << QStringLiteral("%1.%2: installed, not declared in %3").arg(t.name, h.key(), t.file);
        if (keys.value(t.name) != t.primaryKey.join(u','))
            diff << QStringLiteral("%1: installed key (%2), declared (%3) in %4")
                        .arg(t.name, keys.value(t.name), t.primaryKey.join(u','), t.file);
    }
    return diff;
}

static QString migrationKey(const SqlFile &f)
{
    return QStringLiteral("%1/%2").arg(f.subsystem).arg(f.version, 4, 10, QChar(u'0'));
}

// A firm schema's name: a plain lower-case identifier that is none of the server's own schemas
// and not the headquarters schema.
static QString schemaName(const QString &databaseName)
{
    const QString s = databaseName.trimmed().toLower();
    static const QRegularExpression ok(QStringLiteral("^[a-z_][a-z0-9_]{0,49}$"));
    if (!ok.match(s).hasMatch()) throw DbError(QStringLiteral("Geçersiz firma veritabanı adı: ") + databaseName);
    if (s.startsWith(QLatin1String("pg_")) || s == QLatin1String("information_schema") || s == QLatin1String("public") ||
        s == QLatin1String("norvam"))
        throw DbError(QStringLiteral("Bu ad firma veritabanı adı olarak kullanılamaz: ") + databaseName);
    return s;
}

bool DbInstaller::ensureDatabase()
{
    static const QRegularExpression ok(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!ok.match(m_opt.server.database).hasMatch())
        throw DbError(QStringLiteral("Geçersiz veritabanı adı: ") + m_opt.server.database);
    ConnectionSettings admin = m_opt.server;
    admin.database = QStringLiteral("postgres");
    PgConnection c;
    c.open(admin);
    const bool exists = c.exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :N"),
                               {{QStringLiteral("N"), m_opt.server.database}}).rowCount() > 0;
    // The name was checked above; CREATE and ALTER DATABASE take no parameters.
    if (!exists) {
        c.execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                                    "ICU_LOCALE 'tr-TR' LOCALE 'C.UTF-8'").arg(m_opt.server.database));
        m_log << QStringLiteral("veritabanı oluşturuldu: ") + m_opt.server.database;
    }
    // The grouped lists run several times faster without the server's JIT compilation, which
    // costs more than it saves on statements of their size.
    c.execScript(QStringLiteral("ALTER DATABASE %1 SET jit = off").arg(m_opt.server.database));
    return !exists;
}

void DbInstaller::applyText(PgConnection &c, const SqlFile &f, const QString &text, const QString &schema)
{
    if (SqlStatementBody(text).isEmpty()) return;
    c.setSearchPath(schema);
    try {
        c.execScript(text);
    } catch (const DbError &e) {
        throw DbError(f.path + QStringLiteral(": ") + e.serverText(), e.sqlState(), e.detail());
    }
}

// The definition files of one schema: every file's tables and sequences first, then the rest
// of every file, then the demo rows.
void DbInstaller::applyDefinitions(PgConnection &c, const QList<SqlFile> &files, const QString &target,
                                   const QString &schema)
{
    QList<const SqlFile *> defs;
    for (const SqlFile &f : files)
        if (!f.migration && f.target == target && f.subsystem != QStringLiteral("demo")) defs << &f;
    QStringList later;
    for (const SqlFile *f : defs) {
        QString first, rest;
        for (const SqlStatement &s : SplitSqlScript(f->text)) {
            const SqlKind k = ClassifySqlStatement(s.text).kind;
            (k == SqlKind::Table || k == SqlKind::Sequence ? first : rest) += s.text;
        }
        applyText(c, *f, first, schema);
        later << rest;
    }
    for (int i = 0; i < defs.size(); ++i) applyText(c, *defs[i], later[i], schema);
    for (const SqlFile &f : files)
        if (f.subsystem == QStringLiteral("demo") && f.target == target) applyText(c, f, f.text, schema);
}

void DbInstaller::recordMigrations(PgConnection &c, const QList<SqlFile> &files, const QString &target,
                                   const QString &schema)
{
    c.setSearchPath(schema);
    c.execScript(SchemaVersionTableSql());
    for (const SqlFile &f : files)
        if (f.migration && f.target == target)
            c.exec(QStringLiteral("INSERT INTO SCHEMA_VERSION (SUBSYSTEM, VERSION, NAME, RAN) VALUES (:S, :V, :N, 0) "
                                  "ON CONFLICT (SUBSYSTEM, VERSION) DO NOTHING"),
                   {{QStringLiteral("S"), f.subsystem}, {QStringLiteral("V"), f.version},
                    {QStringLiteral("N"), f.path.section(u'/', -1)}});
}

// The firm schemas this installer made on earlier runs: its own record. A database installed
// before the record was kept gets it from the firm list once, with only the names that are
// fit for a firm and whose schema exists (no login but the installer's may make a schema);
// any other name there is left alone.
QStringList DbInstaller::installedSchemas(PgConnection &c)
{
    QStringList out;
    if (tableExists(c, QStringLiteral("norvam"), QStringLiteral("installed_schemas"))) {
        const PgResult r = c.exec(QStringLiteral("SELECT SCHEMA_NAME FROM norvam.INSTALLED_SCHEMAS ORDER BY 1"));
        for (int i = 0; i < r.rowCount(); ++i) out << schemaName(r.value(i, 0).toString());
        if (!out.isEmpty()) return out;
    }
    if (!tableExists(c, QStringLiteral("norvam"), QStringLiteral("firmalar"))) return out;
    const PgResult r = c.exec(QStringLiteral("SELECT DISTINCT DATABASE_NAME FROM norvam.FIRMALAR "
                                             "WHERE COALESCE(DATABASE_NAME, '') <> '' ORDER BY 1"));
    for (int i = 0; i < r.rowCount(); ++i) {
        QString s;
        try {
            s = schemaName(r.value(i, 0).toString());
        } catch (const DbError &) {
            m_log << QStringLiteral("firma listesindeki ad atlandı: ") + r.value(i, 0).toString();
            continue;
        }
        const bool exists = c.exec(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = :S"),
                                   {{QStringLiteral("S"), s}}).rowCount() > 0;
        if (exists && !out.contains(s)) out << s;
    }
    return out;
}

void DbInstaller::prepare(PgConnection &c)
{
    Transaction tx(c);
    RefuseForeignTriggers(c);
    c.execScript(QStringLiteral("SET client_min_messages = warning;"
                                "CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public;"
                                "CREATE EXTENSION IF NOT EXISTS unaccent WITH SCHEMA public;"
                                "CREATE SCHEMA IF NOT EXISTS norvam;"));
    tx.commit();
}

// Every existing schema gets the migrations it lacks, one transaction each. A schema without
// tables is left to the definitions, which make it as declared.
void DbInstaller::migrate(PgConnection &c, const QList<SqlFile> &files, const QStringList &known)
{
    QList<QPair<QString, QString>> schemas{{QStringLiteral("norvam"), QStringLiteral("norvam")}};
    for (const QString &s : known) schemas.push_back({s, QStringLiteral("firm")});
    for (int i = 0; i < schemas.size(); ++i) {
        const auto [schema, target] = schemas[i];
        const bool hasTables = c.exec(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = :S LIMIT 1"),
                                      {{QStringLiteral("S"), schema}})
                                   .rowCount() > 0;
        if (hasTables) {
            const QStringList have = SchemaMigrations(c, schema);
            for (const SqlFile &f : files) {
                if (!f.migration || f.target != target || have.contains(migrationKey(f))) continue;
                Transaction tx(c);
                c.setSearchPath(schema);
                c.execScript(SchemaVersionTableSql());
                applyText(c, f, f.text, schema);
                c.exec(QStringLiteral("INSERT INTO SCHEMA_VERSION (SUBSYSTEM, VERSION, NAME, RAN) VALUES (:S, :V, :N, 1)"),
                       {{QStringLiteral("S"), f.subsystem}, {QStringLiteral("V"), f.version},
                        {QStringLiteral("N"), f.path.section(u'/', -1)}});
                tx.commit();
                m_log << QStringLiteral("geçiş uygulandı: %1 %2").arg(schema, f.path);
            }
        }
    }
}

static void grantUserRoles(PgConnection &c, const QStringList &firmSchemas);

ServerRoleLock::ServerRoleLock(ConnectionSettings s, int waitSeconds)
{
    s.database = QStringLiteral("postgres");
    m_conn.open(s);
    m_conn.exec(QStringLiteral("SELECT set_config('lock_timeout', :T, false)"),
                {{QStringLiteral("T"), QString::number(qint64(qMax(0, waitSeconds)) * 1000)}});
    try {
        m_conn.exec(QStringLiteral("SELECT pg_advisory_lock(hashtext('velmora.installer.roles'))"));
    } catch (const DbError &e) {
        if (e.sqlState() != QLatin1String("55P03")) throw;
        throw DbError(QStringLiteral("Kurulum başlatılamadı: sunucuda başka bir kurulum sürüyor, %1 saniye beklendi. "
                                     "Lütfen o kurulum bitince tekrar deneyiniz.")
                          .arg(waitSeconds),
                      e.sqlState());
    }
    m_conn.exec(QStringLiteral("SELECT set_config('lock_timeout', '0', false)"));
}

void DbInstaller::installSchemas(PgConnection &c, const QList<SqlFile> &files, const QStringList &known)
{
    Transaction tx(c);
    // Headquarters scripts first: they create FIRMALAR, which names the firm schemas.
    applyDefinitions(c, files, QStringLiteral("norvam"), QStringLiteral("norvam"));
    recordMigrations(c, files, QStringLiteral("norvam"), QStringLiteral("norvam"));

    const QString firmSchema = schemaName(m_opt.firmDatabase);
    c.exec(QStringLiteral("INSERT INTO norvam.FIRMALAR (FIRMA_ADI, YILI, ALIASADI, DATABASE_NAME) "
                          "SELECT :F, :Y, :A, :D WHERE NOT EXISTS (SELECT 1 FROM norvam.FIRMALAR "
                          "WHERE FIRMA_ADI = :F AND YILI = :Y)"),
           {{QStringLiteral("F"), m_opt.firmName}, {QStringLiteral("Y"), m_opt.firmYear},
            {QStringLiteral("A"), m_opt.firmAlias}, {QStringLiteral("D"), m_opt.firmDatabase}});

    QStringList schemas = known;
    if (!schemas.contains(firmSchema)) schemas << firmSchema;
    // The record is a table of the headquarters definitions (a trimmed source may lack it).
    const bool recordKept = tableExists(c, QStringLiteral("norvam"), QStringLiteral("installed_schemas"));

    for (const QString &s : schemas) {
        // Re-running brings an existing schema up to date silently; only a new one is reported.
        const bool existed = c.exec(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = :S"),
                                    {{QStringLiteral("S"), s.toLower()}})
                                 .rowCount() > 0;
        c.execScript(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(s));
        applyDefinitions(c, files, QStringLiteral("firm"), s);
        recordMigrations(c, files, QStringLiteral("firm"), s);
        if (recordKept)
            c.exec(QStringLiteral("INSERT INTO norvam.INSTALLED_SCHEMAS (SCHEMA_NAME) VALUES (:S) ON CONFLICT DO NOTHING"),
                   {{QStringLiteral("S"), s}});
        if (!existed) m_log << QStringLiteral("firma şeması kuruldu: ") + s;
    }

    grantUserRoles(c, schemas);
    if (!m_opt.appUser.isEmpty()) {
        ensureLoginRole(c, m_opt.appUser, m_opt.appPassword);
        GrantProgramLogin(c, m_opt.appUser, schemas);
        // Whoever holds the pre-login login's password can open no more than a quarter of the
        // server's connections with it: the rest stay free for the users' own sign-ins.
        c.execScript(QStringLiteral("DO $$BEGIN EXECUTE format('ALTER ROLE %I CONNECTION LIMIT %s', '%1', "
                                    "greatest(10, current_setting('max_connections')::integer / 4)); END$$")
                         .arg(m_opt.appUser));
    }
    grantUpdateLogin(c);
    // Ending or cancelling another session's server process is for the server's administrators
    // (and for the role that shuts a deactivated user's connections). Large objects, which no
    // part of the suite uses, are made and written by them alone too: a read-only transaction
    // does not stop them.
    c.execScript(QStringLiteral("REVOKE EXECUTE ON FUNCTION pg_catalog.pg_terminate_backend(integer, bigint), "
                                "pg_catalog.pg_cancel_backend(integer) FROM PUBLIC;"
                                "DO $$BEGIN IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'velmora_roles') THEN "
                                "GRANT EXECUTE ON FUNCTION pg_catalog.pg_terminate_backend(integer, bigint) TO velmora_roles; "
                                "END IF; END$$;"
                                "REVOKE EXECUTE ON FUNCTION pg_catalog.lo_creat(integer), pg_catalog.lo_create(oid), "
                                "pg_catalog.lo_from_bytea(oid, bytea), pg_catalog.lo_open(oid, integer), "
                                "pg_catalog.lowrite(integer, bytea), pg_catalog.lo_put(oid, bigint, bytea), "
                                "pg_catalog.lo_unlink(oid), pg_catalog.lo_truncate(integer, integer), "
                                "pg_catalog.lo_truncate64(integer, bigint) FROM PUBLIC;"));
    tx.commit();
}

// Every user of every firm schema signs in as a role of his own (made here for a row that
// has none, without a password: see FN_SYNC_USER_ROLE), which inherits the table privileges
// of the installation's user group.
static void grantUserRoles(PgConnection &c, const QStringList &firmSchemas)
{
    if (!tableExists(c, QStringLiteral("norvam"), QStringLiteral("installation"))) return;
    const QString group = c.exec(QStringLiteral("SELECT USER_GROUP FROM norvam.INSTALLATION")).value(0, 0).toString();
    static const QRegularExpression ok(QStringLiteral("^vg_[0-9a-f]{8}$"));
    if (!ok.match(group).hasMatch()) throw DbError(QStringLiteral("Geçersiz kullanıcı grubu: ") + group);
    GrantUserGroup(c, group, firmSchemas);
    for (const QString &s : firmSchemas)
        if (tableExists(c, s, QStringLiteral("rights")))
            c.exec(QStringLiteral("SELECT %1.FN_SYNC_USER_ROLE(LOGIN_NAME), %1.FN_SYNC_FIRM_GROUP(LOGIN_NAME) "
                                  "FROM %1.RIGHTS").arg(s));
}

// The update program's login: a member of the role that the updater's scripts give rights on
// the module tables, and nothing else.
void DbInstaller::grantUpdateLogin(PgConnection &c)
{
    if (m_opt.updateUser.isEmpty()) return;
    ensureLoginRole(c, m_opt.updateUser, m_opt.updatePassword);
    c.execScript(QStringLiteral("GRANT velmora_update_modules TO %1;").arg(m_opt.updateUser));
}

// A login role of that name with that password (the name checked, the password passed through
// format('%L') on the server, never into the statement text), with nothing else on it: a
// password or a setting that someone holding the login gave it is undone by the next run.
void DbInstaller::ensureLoginRole(PgConnection &c, const QString &role, const QString &password)
{
    static const QRegularExpression ok(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!ok.match(role).hasMatch()) throw DbError(QStringLiteral("Geçersiz kullanıcı adı: ") + role);
    c.exec(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                          "CREATE ROLE %1 LOGIN; END IF; END$$").arg(role));
    c.exec(QStringLiteral("SELECT set_config('velmora.tmp_pw', :P, true)"), {{QStringLiteral("P"), password}});
    c.execScript(QStringLiteral("DO $$BEGIN EXECUTE format('ALTER ROLE %1 PASSWORD %L', "
                                "current_setting('velmora.tmp_pw')); END$$;").arg(role));
    ResetManagedLogin(c, role);
}

// The maintenance database is the installer's and the server administrator's: no other login
// connects to it.
static void closeMaintenanceDatabase(PgConnection &maintenance)
{
    const bool open = maintenance.exec(QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM pg_database d, aclexplode(COALESCE(d.datacl, acldefault('d', d.datdba))) a "
        "WHERE d.datname = 'postgres' AND a.grantee = 0 AND a.privilege_type = 'CONNECT')")).value(0, 0).toBool();
    if (open) maintenance.execScript(QStringLiteral("REVOKE CONNECT ON DATABASE postgres FROM PUBLIC"));
}

void DbInstaller::run()
{
    // Roles and the maintenance database belong to the whole server: one install at a time.
    schemaName(m_opt.firmDatabase);
    ServerRoleLock lock(m_opt.server, m_opt.roleLockWaitSeconds);
    closeMaintenanceDatabase(lock.connection());
    const bool created = ensureDatabase();
    try {
        // The demo rows go into the database this run makes. On an installed database they
        // are left out: users may have changed or removed them since, and a run of the
        // installer changes no row a user wrote.
        const bool demo = m_opt.demo && created;
        if (m_opt.demo && !created) m_log << QStringLiteral("demo verileri yüklenmedi: veritabanı zaten kurulu");
        const QList<SqlFile> files = ReadSqlFiles(m_opt.sourceRoot, demo);
        if (std::none_of(files.cbegin(), files.cend(), [](const SqlFile &f) { return !f.migration; }))
            throw DbError(QStringLiteral("SQL dosyası bulunamadı: ") + m_opt.sourceRoot);
        PgConnection c;
        c.open(m_opt.server);
        prepare(c);
        const QStringList known = installedSchemas(c);
        migrate(c, files, known);
        installSchemas(c, files, known);
    } catch (...) {
        if (created) {
            try {
                ConnectionSettings admin = m_opt.server;
                admin.database = QStringLiteral("postgres");
                PgConnection d;
                d.open(admin);
                d.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_opt.server.database));
            } catch (...) {
            }
        }
        throw;
    }
}
