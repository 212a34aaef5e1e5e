#pragma once
// Shared set-up of the start-up tests: a private settings folder, alias store and
// installation INI, and the test database as the installation's database.

#include "tests/support/test_db.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

class StartupTestEnv {
public:
    StartupTestEnv()
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("VELMORA_ALIAS_FILE", aliasFile().toUtf8());
        qputenv("VELMORA_INSTALL_INI", m_dir.filePath(QStringLiteral("install.ini")).toUtf8());
        qputenv("VELMORA_DB_NAME", TestDatabase::instance().name().toUtf8());
    }
    QString aliasFile() const { return m_dir.filePath(QStringLiteral("aliases.ini")); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // "host,port" of the test server.
    static QString testServer()
    {
        const ConnectionSettings s = TestDatabase::instance().appSettings();
        return s.host + u',' + QString::number(s.port);
    }
    // An address where no server listens.
    static QString deadServer() { return QStringLiteral("127.0.0.1,1"); }

private:
    QTemporaryDir m_dir;
};
