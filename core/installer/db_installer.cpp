#include "core/installer/db_installer.h"
#include "core/installer/program_login.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

QStringList sqlFolders()
{
    return {QStringLiteral("core"), QStringLiteral("workshop"), QStringLiteral("claims"), QStringLiteral("parts"),
            QStringLiteral("sales"), QStringLiteral("reports"), QStringLiteral("admin"), QStringLiteral("updater"),
            QStringLiteral("companions")};
}

static QString targetOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("Dosya okunamadı: ") + path);
    const QString first = QString::fromUtf8(f.readLine()).trimmed();
    static const QRegularExpression re(QStringLiteral("^--\\s*schema:\\s*(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(first);
    return m.hasMatch() ? m.captured(1).toLower() : QStringLiteral("firm");
}

QList<SqlFile> collectSqlFiles(const QString &root, bool demo)
{
    QList<SqlFile> out;
    QStringList dirs;
    for (const QString &s : sqlFolders()) dirs << root + u'/' + s + QStringLiteral("/sql");
    if (demo) dirs << root + QStringLiteral("/demo");
    for (const QString &d : dirs) {
        const QStringList files = QDir(d).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QString &f : files) {
            const QString p = d + u'/' + f;
            out.push_back({p, targetOf(p)});
        }
    }
    return out;
}

static QString schemaName(const QString &databaseName)
{
    const QString s = databaseName.trimmed().toLower();
    static const QRegularExpression ok(QStringLiteral("^[a-z_][a-z0-9_]{0,49}$"));
    if (!ok.match(s).hasMatch()) throw DbError(QStringLiteral("Geçersiz firma veritabanı adı: ") + databaseName);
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

void DbInstaller::applyFile(PgConnection &c, const SqlFile &f, const QString &firmSchema)
{
    QFile file(f.path);
    if (!file.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("Dosya okunamadı: ") + f.path);
    const QString script = QString::fromUtf8(file.readAll());
    c.setSearchPath(f.target == QStringLiteral("norvam") ? QStringLiteral("norvam") : firmSchema);
    try {
        c.execScript(script);
    } catch (const DbError &e) {
        throw DbError(QDir(m_opt.sourceRoot).relativeFilePath(f.path) + QStringLiteral(": ") + e.serverText(),
                      e.sqlState(), e.detail());
    }
}

void DbInstaller::installSchemas(PgConnection &c)
{
    Transaction tx(c);
    RefuseForeignTriggers(c);
    c.execScript(QStringLiteral("SET client_min_messages = warning;"
                                "CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public;"
                                "CREATE EXTENSION IF NOT EXISTS unaccent WITH SCHEMA public;"
                                "CREATE SCHEMA IF NOT EXISTS norvam;"));
    const QList<SqlFile> files = collectSqlFiles(m_opt.sourceRoot, m_opt.demo);
    if (files.isEmpty()) throw DbError(QStringLiteral("SQL dosyası bulunamadı: ") + m_opt.sourceRoot);

    // Headquarters scripts first: they create FIRMALAR, which names the firm schemas.
    for (const SqlFile &f : files)
        if (f.target == QStringLiteral("norvam")) applyFile(c, f, {});

    const QString firmSchema = schemaName(m_opt.firmDatabase);
    c.exec(QStringLiteral("INSERT INTO norvam.FIRMALAR (FIRMA_ADI, YILI, ALIASADI, DATABASE_NAME) "
                          "SELECT :F, :Y, :A, :D WHERE NOT EXISTS (SELECT 1 FROM norvam.FIRMALAR "
                          "WHERE FIRMA_ADI = :F AND YILI = :Y)"),
           {{QStringLiteral("F"), m_opt.firmName}, {QStringLiteral("Y"), m_opt.firmYear},
            {QStringLiteral("A"), m_opt.firmAlias}, {QStringLiteral("D"), m_opt.firmDatabase}});

    QStringList firmSchemas;
    const PgResult r = c.exec(QStringLiteral("SELECT DISTINCT DATABASE_NAME FROM norvam.FIRMALAR "
                                             "WHERE COALESCE(DATABASE_NAME, '') <> ''"));
    for (int i = 0; i < r.rowCount(); ++i) firmSchemas << schemaName(r.value(i, 0).toString());
    if (!firmSchemas.contains(firmSchema)) firmSchemas << firmSchema;

    for (const QString &s : firmSchemas) {
        // Re-running brings an existing schema up to date silently; only a new one is reported.
        const bool existed = c.exec(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = :S"),
                                    {{QStringLiteral("S"), s.toLower()}})
                                 .rowCount() > 0;
        c.execScript(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(s));
        for (const SqlFile &f : files)
            if (f.target != QStringLiteral("norvam")) applyFile(c, f, s);
        if (!existed) m_log << QStringLiteral("firma şeması kuruldu: ") + s;
    }

    if (!m_opt.appUser.isEmpty()) {
        ensureLoginRole(c, m_opt.appUser, m_opt.appPassword);
        GrantProgramLogin(c, m_opt.appUser, firmSchemas);
    }
    grantUpdateLogin(c);
    grantReportLogin(c, firmSchemas);
    tx.commit();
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
// format('%L') on the server, never into the statement text).
void DbInstaller::ensureLoginRole(PgConnection &c, const QString &role, const QString &password)
{
    static const QRegularExpression ok(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!ok.match(role).hasMatch()) throw DbError(QStringLiteral("Geçersiz kullanıcı adı: ") + role);
    c.exec(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN "
                          "CREATE ROLE %1 LOGIN; END IF; END$$").arg(role));
    c.exec(QStringLiteral("SELECT set_config('velmora.tmp_pw', :P, true)"), {{QStringLiteral("P"), password}});
    c.execScript(QStringLiteral("DO $$BEGIN EXECUTE format('ALTER ROLE %1 PASSWORD %L', "
                                "current_setting('velmora.tmp_pw')); END$$;").arg(role));
}

// The user-defined reports' login: SELECT on the data tables, nothing on the password,
// session and mail-queue tables, the password columns or the update program's modules, and
// read-only transactions by default (the reports start READ ONLY transactions themselves).
void DbInstaller::grantReportLogin(PgConnection &c, const QStringList &firmSchemas)
{
    if (m_opt.reportUser.isEmpty()) return;
    if (m_opt.reportUser == m_opt.appUser || m_opt.reportUser == m_opt.updateUser)
        throw DbError(QStringLiteral("Rapor kullanıcısı başka bir kullanıcıyla aynı olamaz: ") + m_opt.reportUser);
    ensureLoginRole(c, m_opt.reportUser, m_opt.reportPassword);
    c.execScript(QStringLiteral("ALTER ROLE %1 NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT NOREPLICATION NOBYPASSRLS;"
                                "ALTER ROLE %1 SET default_transaction_read_only = on;")
                     .arg(m_opt.reportUser));
    GrantReadOnlyLogin(c, m_opt.reportUser, firmSchemas);
}

void DbInstaller::run()
{
    const bool created = ensureDatabase();
    try {
        PgConnection c;
        c.open(m_opt.server);
        installSchemas(c);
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
