#include "tests/support/test_db.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <cstdlib>

QString envSecret(const char *name)
{
    const auto env = QProcessEnvironment::systemEnvironment();
    const QString direct = env.value(QString::fromLatin1(name));
    if (!direct.isEmpty()) return direct;
    QFile f(env.value(QString::fromLatin1(name) + QStringLiteral("_FILE")));
    if (!f.fileName().isEmpty() && f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll()).trimmed();
    return {};
}

TestDatabase &TestDatabase::instance()
{
    static TestDatabase db;
    return db;
}

TestDatabase::TestDatabase()
{
    const auto env = QProcessEnvironment::systemEnvironment();
    m_server.host = env.value(QStringLiteral("VELMORA_DB_HOST"), QStringLiteral("127.0.0.1"));
    m_server.port = env.value(QStringLiteral("VELMORA_DB_PORT"), QStringLiteral("55432")).toInt();
    m_server.user = env.value(QStringLiteral("VELMORA_DB_ADMIN"), QStringLiteral("velmora_admin"));
    m_server.password = envSecret("VELMORA_DB_ADMIN_PASSWORD");
    m_server.database = QStringLiteral("postgres");
    m_template = env.value(QStringLiteral("VELMORA_TEST_TEMPLATE"), QStringLiteral("velmora_tpl"));
    m_appUser = env.value(QStringLiteral("VELMORA_APP_DB_USER"), QStringLiteral("velmoraqwe"));
    m_appPassword = envSecret("VELMORA_APP_DB_PASSWORD");
    QString base = env.value(QStringLiteral("VELMORA_TEST_NAME"), QCoreApplication::applicationName()).toLower();
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    m_name = QStringLiteral("t_%1_%2").arg(base.left(40)).arg(QCoreApplication::applicationPid());
    create();
}

TestDatabase::~TestDatabase()
{
    try { drop(); } catch (...) {}
}

void TestDatabase::create()
{
    PgConnection c;
    c.open(m_server);
    c.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    c.execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, m_template));
}

void TestDatabase::drop()
{
    PgConnection c;
    c.open(m_server);
    c.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}

void TestDatabase::recreate()
{
    drop();
    create();
}

ConnectionSettings TestDatabase::adminSettings(const QString &searchPath) const
{
    ConnectionSettings s = m_server;
    s.database = m_name;
    s.searchPath = searchPath;
    s.applicationName = QStringLiteral("velmora-test");
    return s;
}

ConnectionSettings TestDatabase::appSettings(const QString &searchPath) const
{
    ConnectionSettings s = adminSettings(searchPath);
    s.user = m_appUser;
    s.password = m_appPassword;
    return s;
}

void BindTestSession(PgConnection &connection, const QString &login, const QString &personnelCode)
{
    const PgResult self = connection.exec(QStringLiteral("SELECT pg_backend_pid(), current_schema()"));
    PgConnection admin;
    admin.open(TestDatabase::instance().adminSettings(self.value(0, 1).toString()));
    const QVariantMap p{{QStringLiteral("L"), login}, {QStringLiteral("P"), personnelCode},
                        {QStringLiteral("PID"), self.value(0, 0)}};
    admin.exec(QStringLiteral("INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME) VALUES (:L, :L) ON CONFLICT DO NOTHING"), p);
    if (!personnelCode.isEmpty())
        admin.exec(QStringLiteral("UPDATE RIGHTS SET PERSONEL_KOD = :P WHERE LOGIN_NAME = :L"), p);
    admin.exec(QStringLiteral("DELETE FROM LOGINBACKEND WHERE LB_PID = :PID"), p);
    admin.exec(QStringLiteral("WITH s AS (INSERT INTO LOGINSESSION (LS_HASH, LOGIN_NAME) "
                              "VALUES (md5(random()::text || clock_timestamp()::text), :L) RETURNING LS_HASH) "
                              "INSERT INTO LOGINBACKEND (LB_PID, LB_START, LS_HASH) "
                              "SELECT a.pid, a.backend_start, s.LS_HASH FROM pg_stat_activity a, s WHERE a.pid = :PID"),
               p);
}
