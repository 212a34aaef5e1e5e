/*
 * Decides which server a report connection reads from, opens it there and falls back to the main
 * server when the standby does not answer. Settings passed in may be the main server's or the
 * standby's: ReportBaseSettings() turns them into main-server settings first, and
 * ReportServerSettings() derives the standby's from those. The last main host and port are
 * remembered behind a mutex, and an atomic flag shared by all report connections limits the
 * fallback note to one per outage. KeepReportConnection() rechecks a long-lived connection and
 * reopens it through OpenReportConnection(). The limits for user-defined reports come from the
 * same settings lookup.
 */
#include "core/db/report_connection.h"

#include "core/db/main_connection.h"
#include "core/services/action_log.h"
#include "core/startup/installation_settings.h"

#include <QMutex>
#include <atomic>

namespace {
// A non-empty environment variable wins over the ini value, and an empty one counts as unset.
QString reportSetting(const char *env, const QString &key, const QString &def = {})
{
    const QString e = qEnvironmentVariable(env);
    if (!e.isEmpty()) return e;
    return Installation::iniValue(QStringLiteral("Reports/") + key, def);
}
}   // namespace

namespace {
// Whether the last attempt to reach the standby failed: a fallback is logged once, when the
// standby is found away, and again only after it was reached in between.
std::atomic<bool> g_standbyAway{false};
// The main server behind the standby, as the last main-server settings given showed it: a
// report connection's own settings may be the standby's, and its fallback goes there.
QMutex g_mainLock;
QString g_mainHost;
int g_mainPort = 0;

// Host and port both have to match, so a main server on the standby's host under another port is
// still taken for the main one: with db1:5433 set, db1:5432 gives false.
bool onStandby(const ConnectionSettings &s)
{
    const QString host = reportSetting("VELMORA_REPORTS_HOST", QStringLiteral("Host")).trimmed();
    if (host.isEmpty() || s.host != host) return false;
    bool ok = false;
    const int port = reportSetting("VELMORA_REPORTS_PORT", QStringLiteral("Port")).toInt(&ok);
    return ok && port > 0 && s.port == port;
}

// The error text goes in last, so a "%1" inside it is not taken for a placeholder; it is cut to
// 200 characters.
QString fallbackNote(const ConnectionSettings &standby, const ConnectionSettings &base, const DbError &e)
{
    return QStringLiteral("Rapor sunucusuna (%1:%2) bağlanılamadı, rapor ana sunucuda (%3:%4) çalıştı: %5")
        .arg(standby.host)
        .arg(standby.port)
        .arg(base.host)
        .arg(base.port)
        .arg(e.message().left(200));
}
}   // namespace

// More than a getter: main-server settings passed in are remembered for later calls that have only
// the standby's. Database and login stay those of `s`; just host and port are replaced.
ConnectionSettings ReportBaseSettings(const ConnectionSettings &s)
{
    QMutexLocker lock(&g_mainLock);
    if (!onStandby(s)) {
        g_mainHost = s.host;
        g_mainPort = s.port;
        return s;
    }
    ConnectionSettings base = s;
    // Port 0 means no main-server settings were seen yet, so the open main connection is asked
    // instead. Without one, `s` comes back unchanged.
    if (g_mainPort > 0) {
        base.host = g_mainHost;
        base.port = g_mainPort;
    } else if (HasMainConnection()) {
        base.host = MainConnection().settings().host;
        base.port = MainConnection().settings().port;
    }
    return base;
}

ConnectionSettings ReportServerSettings(const ConnectionSettings &settings)
{
    const ConnectionSettings base = ReportBaseSettings(settings);
    ConnectionSettings s = base;
    const QString host = reportSetting("VELMORA_REPORTS_HOST", QStringLiteral("Host")).trimmed();
    if (host.isEmpty()) return s;
    s.host = host;
    bool ok = false;
    const int port = reportSetting("VELMORA_REPORTS_PORT", QStringLiteral("Port")).toInt(&ok);
    // A missing, non-numeric or non-positive port falls back to the main server's port.
    s.port = ok && port > 0 ? port : base.port;
    return s;
}

bool ReportStandbyConfigured(const ConnectionSettings &base)
{
    const ConnectionSettings main = ReportBaseSettings(base), s = ReportServerSettings(main);
    return s.host != main.host || s.port != main.port;
}

void OpenReportConnection(PgConnection &c, const ConnectionSettings &base, QString *note)
{
    if (note) note->clear();
    const ConnectionSettings main = ReportBaseSettings(base);
    if (!ReportStandbyConfigured(main)) {
        c.open(main);
        return;
    }
    const ConnectionSettings standby = ReportServerSettings(main);
    try {
        c.open(standby);
        // Ends the outage, so the next failure is noted again.
        g_standbyAway = false;
        return;
    } catch (const DbError &e) {
        // exchange() returns the previous state, so of several connections failing together only
        // one gets the note. It runs before the test of `note`, so the flag is set for a caller
        // without one too.
        if (!g_standbyAway.exchange(true) && note) *note = fallbackNote(standby, main, e);
    }
    // An error here is not caught: no further server is left to try.
    c.open(main);
}

void KeepReportConnection(PgConnection &c, const ConnectionSettings &base)
{
    const ConnectionSettings main = ReportBaseSettings(base);
    bool reopen = !c.isOpen();
    // A connection inside a transaction is left as it is, since reopening it would lose that
    // transaction.
    if (!reopen && !c.inTransaction()) {
        if (onStandby(c.settings())) {
            // The standby may have gone away since the last report: a statement finds out.
            try {
                c.exec(QStringLiteral("SELECT 1"));
            } catch (const DbError &) {
                reopen = true;
            }
        } else if (ReportStandbyConfigured(main)) {
            // On the main server after a fallback: the standby is taken again once it answers.
            PgConnection probe;
            try {
                probe.open(ReportServerSettings(main));
                reopen = true;
            } catch (const DbError &) {
            }
        }
    }
    if (!reopen) return;
    QString note;
    OpenReportConnection(c, main, &note);
    LogReportServerFallback(note);
}

int UserReportTimeoutSeconds()
{
    bool ok = false;
    const int v = reportSetting("VELMORA_REPORT_TIMEOUT_S", QStringLiteral("StatementTimeoutS")).toInt(&ok);
    // "0", "-5" and "abc" all give 120, so the limit cannot be switched off by a setting.
    return ok && v > 0 ? v : 120;
}

namespace {
qint64 positiveSetting(const char *env, const QString &key, qint64 def)
{
    bool ok = false;
    const qint64 v = reportSetting(env, key).toLongLong(&ok);
    return ok && v > 0 ? v : def;
}
}   // namespace

qint64 UserReportMaxRows() { return positiveSetting("VELMORA_REPORT_MAX_ROWS", QStringLiteral("MaxRows"), 1000000); }

qint64 UserReportMaxBytes()
{
    // The setting is in megabytes: the default 1024 gives 1073741824 bytes, computed in 64 bits.
    return positiveSetting("VELMORA_REPORT_MAX_MB", QStringLiteral("MaxResultMB"), 1024) * 1024 * 1024;
}

void LogReportServerFallback(const QString &note)
{
    // An empty note means nothing to report, so callers can pass on what OpenReportConnection()
    // left without testing it.
    if (note.isEmpty()) return;
    WriteLog(QStringLiteral("Raporlar"), QStringLiteral("YedekSunucu"), note, 0);
}
