#pragma once
// Shared set-up of the start-up tests: a private settings folder, alias store and
// installation INI, and the test database as the installation's database.

#include "core/db/pg_connection.h"
#include "tests/support/test_db.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>

class StartupTestEnv {
public:
    StartupTestEnv()
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
        const QString config = m_dir.filePath(QStringLiteral("config"));
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        QDir().mkpath(m_dir.filePath(QStringLiteral("prog")));
        qputenv("VELMORA_PROGRAM_FOLDER", m_dir.filePath(QStringLiteral("prog")).toUtf8());
        qputenv("VELMORA_SIGNAL_DIR", m_dir.filePath(QStringLiteral("signal")).toUtf8());
        qputenv("VELMORA_ALIAS_FILE", aliasFile().toUtf8());
        qputenv("VELMORA_INSTALL_INI", m_dir.filePath(QStringLiteral("install.ini")).toUtf8());
        qputenv("VELMORA_DB_NAME", TestDatabase::instance().name().toUtf8());
    }
    QString aliasFile() const { return m_dir.filePath(QStringLiteral("aliases.ini")); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // "host,port" of the test server.
    static QString testServer()
    {
        const ConnectionSettings s = TestDatabase::instance().preLoginSettings();
        return s.host + u',' + QString::number(s.port);
    }
    // A connection to the firm schema of the test database, as the administrator or as the
    // programs' own login.
    static std::unique_ptr<PgConnection> firmConnection(bool asAdmin)
    {
        const TestDatabase &t = TestDatabase::instance();
        auto c = std::make_unique<PgConnection>();
        c->open(asAdmin ? t.adminSettings(t.firmSchema()) : t.preLoginSettings(t.firmSchema()));
        return c;
    }
    // An address where no server listens.
    static QString deadServer() { return QStringLiteral("127.0.0.1,1"); }

    // A user of the firm schema with a known password (admin connection to the firm schema).
    static void makeUser(PgConnection &admin, const QString &login, const QString &password,
                         const QString &type = QStringLiteral("K"), int ageDays = 0, int mustChange = 0)
    {
        admin.exec(QStringLiteral("DELETE FROM PWHISTORY WHERE lower(LOGIN_NAME) = lower(:L)"), {{QStringLiteral("L"), login}});
        admin.exec(QStringLiteral("DELETE FROM RIGHTS WHERE lower(LOGIN_NAME) = lower(:L)"), {{QStringLiteral("L"), login}});
        admin.exec(QStringLiteral("INSERT INTO RIGHTS (LOGIN_NAME, USER_NAME, PW_HASH, SUPERVIZOR, PW_MUST_CHANGE, "
                                  "PW_CH_DATE, ORG_TIP) VALUES (:L, :N, FN_PW_HASH(:P), :T, :M, "
                                  "clock_timestamp() - make_interval(days => :A), 3)"),
                   {{QStringLiteral("L"), login}, {QStringLiteral("N"), QString(QStringLiteral("Test ") + login)},
                    {QStringLiteral("P"), password}, {QStringLiteral("T"), type}, {QStringLiteral("M"), mustChange},
                    {QStringLiteral("A"), ageDays}});
        // The user signs in to the server with the same password.
        admin.exec(QStringLiteral("SELECT FN_SET_USER_ROLE_PASSWORD(:L, :P)"),
                   {{QStringLiteral("L"), login}, {QStringLiteral("P"), password}});
    }
    static void setPolicy(PgConnection &admin, int expire, int remind, int lock)
    {
        admin.exec(QStringLiteral("UPDATE PWPOLICY SET PP_EXPIRE_DAY = :E, PP_EXPIRE_REM_DAY = :R, "
                                  "PP_LOCK_WHEN_EXPIRE = :L WHERE PP_ID = 1"),
                   {{QStringLiteral("E"), expire}, {QStringLiteral("R"), remind}, {QStringLiteral("L"), lock}});
    }

private:
    QTemporaryDir m_dir;
};
