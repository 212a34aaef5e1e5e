// A connection through libpq alone, as anyone holding a login's password (and for the
// pre-login login a workstation's files) can open one: the attacks and privilege checks of
// the tests are made on it, beside nothing of the programs.
#pragma once

#include "core/db/pg_connection.h"
#include "tests/support/test_db.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <libpq-fe.h>

// One connection through libpq and nothing else of the programs. As the pre-login login it
// presents the workstations' client certificate, as anyone holding a workstation's files can;
// `withCertificate` false presents none (the password alone): a certificate file that does not
// exist, so that libpq sends none, not even one of the home folder's.
class PlainSession {
public:
    explicit PlainSession(const ConnectionSettings &s, bool withCertificate = true)
    {
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const bool cert = withCertificate && s.user == TestDatabase::instance().preLoginUser();
        const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), db = s.database.toUtf8(),
                         user = s.user.toUtf8(), pw = s.password.toUtf8(),
                         ca = env.value(QStringLiteral("VELMORA_DB_CA_FILE")).toUtf8(),
                         certFile = cert ? env.value(QStringLiteral("VELMORA_APP_DB_CERT_FILE")).toUtf8() : "/nonexistent",
                         keyFile = cert ? env.value(QStringLiteral("VELMORA_APP_DB_KEY_FILE")).toUtf8() : "/nonexistent";
        const char *keys[] = {"host", "port", "dbname", "user", "password", "sslmode", "sslrootcert", "sslcert", "sslkey", nullptr};
        const char *vals[] = {host.constData(), port.constData(), db.constData(), user.constData(), pw.constData(),
                              "verify-full", ca.constData(), certFile.constData(), keyFile.constData(), nullptr};
        m_conn = PQconnectdbParams(keys, vals, 0);
        if (ok() && !s.searchPath.isEmpty()) run(QStringLiteral("SET search_path = ") + s.searchPath);
    }
    ~PlainSession() { PQfinish(m_conn); }
    PlainSession(const PlainSession &) = delete;
    PlainSession &operator=(const PlainSession &) = delete;
    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(m_conn)); }
    // Runs a statement (or several); the SQLSTATE it ended with, empty when it ran. The first
    // value of the last result is kept in value().
    QString run(const QString &sql)
    {
        PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        QString state;
        m_value.clear();
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const char *code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            state = code ? QString::fromLatin1(code) : QStringLiteral("?");
        } else if (st == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0 && !PQgetisnull(r, 0, 0)) {
            m_value = QString::fromUtf8(PQgetvalue(r, 0, 0));
        }
        PQclear(r);
        return state;
    }
    QString value() const { return m_value; }
    // Sends the statements one after another in one pipeline before a single sync, the way a
    // client may; the values of the first column of each result, "E:<SQLSTATE>" for an error.
    QStringList pipeline(const QStringList &sqls)
    {
        QStringList out;
        PQenterPipelineMode(m_conn);
        for (const QString &q : sqls) PQsendQueryParams(m_conn, q.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        PQpipelineSync(m_conn);
        for (;;) {
            PGresult *r = PQgetResult(m_conn);
            if (!r) continue;
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_PIPELINE_SYNC) { PQclear(r); break; }
            if (st == PGRES_TUPLES_OK) out << (PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString());
            else if (st == PGRES_FATAL_ERROR) out << QStringLiteral("E:") + QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
            else if (st == PGRES_PIPELINE_ABORTED) out << QStringLiteral("skipped");
            PQclear(r);
        }
        PQexitPipelineMode(m_conn);
        return out;
    }

private:
    PGconn *m_conn = nullptr;
    QString m_value;
};
