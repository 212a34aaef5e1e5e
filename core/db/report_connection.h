#pragma once
// Where the reports read: the reports' own connections (the runner's, the second-connection
// report windows', the user-defined reports') go to the reports server of the installation,
// a read-only standby of the main server when one is set up, else the main server itself.
// They sign in as the user of the connection they are opened for, with his own rights.
//
//   [Reports] Host, Port           $VELMORA_REPORTS_HOST, $VELMORA_REPORTS_PORT
//   [Reports] StatementTimeoutS    $VELMORA_REPORT_TIMEOUT_S (default 120): the longest a
//                                  user-defined report may run
//   [Reports] MaxRows, MaxResultMB the most a user-defined report's result may hold

#include "core/db/pg_connection.h"

#include <QString>

// `base` (database, login, schema) on the reports server; without a host setting, `base`.
ConnectionSettings ReportServerSettings(const ConnectionSettings &base);
// The main server's settings behind `s`: `s` itself, or for the standby's, those of the main
// server it stands in for (as last seen, else the main connection's).
ConnectionSettings ReportBaseSettings(const ConnectionSettings &s);
// True when a reports server other than the main one is set.
bool ReportStandbyConfigured(const ConnectionSettings &base);

// Opens `c` on the reports server. When a standby is set but cannot be reached, opens it on
// the main server instead; the first time the standby is found away (since it last answered)
// `fallbackNote` gets the note for the run log, else it is emptied. `base` may be a main or a
// standby connection's settings. Throws DbError when neither server can be reached.
void OpenReportConnection(PgConnection &c, const ConnectionSettings &base, QString *fallbackNote);
// The same for a connection that lives long (the data module's), at each use: opened when it
// is not or when its standby went away, and after a fallback back on the standby as soon as
// that answers again. Logs the fallbacks.
void KeepReportConnection(PgConnection &c, const ConnectionSettings &base);

int UserReportTimeoutSeconds();
// The most rows and memory a user-defined report's result may hold:
//   [Reports] MaxRows       $VELMORA_REPORT_MAX_ROWS (default 1000000)
//   [Reports] MaxResultMB   $VELMORA_REPORT_MAX_MB (default 1024)
qint64 UserReportMaxRows();
qint64 UserReportMaxBytes();

// Writes the fallback note into the action log (module "Raporlar", detail "YedekSunucu").
void LogReportServerFallback(const QString &note);
