#pragma once
// Where the reports read: the reports' own connections (the runner's, the second-connection
// report windows', the user-defined reports') go to the reports server of the installation,
// a read-only standby of the main server when one is set up, else the main server itself.
//
//   [Reports] Host, Port           $VELMORA_REPORTS_HOST, $VELMORA_REPORTS_PORT
//   [Reports] User                 $VELMORA_REPORT_DB_USER (default "velmorarapor"): the
//                                  read-only login of the user-defined reports
//   [Reports] PasswordScrambled    or $VELMORA_REPORT_DB_PASSWORD(_FILE): its password
//   [Reports] StatementTimeoutS    $VELMORA_REPORT_TIMEOUT_S (default 120): the longest a
//                                  user-defined report may run

#include "core/db/pg_connection.h"

#include <QString>

// `base` (database, login, schema) on the reports server; without a host setting, `base`.
ConnectionSettings ReportServerSettings(const ConnectionSettings &base);
// True when a reports server other than the main one is set.
bool ReportStandbyConfigured(const ConnectionSettings &base);

// Opens `c` on the reports server. When a standby is set but cannot be reached, opens it on
// `base` instead and puts the note for the run log into `fallbackNote` (else it is emptied).
// Throws DbError when neither can be reached.
void OpenReportConnection(PgConnection &c, const ConnectionSettings &base, QString *fallbackNote);

// The read-only login of the user-defined reports, on the reports server, with the schema of
// `base`. The password is never logged.
ConnectionSettings UserReportSettings(const ConnectionSettings &base);
QString UserReportLogin();
int UserReportTimeoutSeconds();

// Writes the fallback note into the action log (module "Raporlar", detail "YedekSunucu").
void LogReportServerFallback(const QString &note);
