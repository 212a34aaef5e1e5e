#pragma once
// The action log in the database (SP_SET_LOG_ISLEM): clicks of tiles and menu items, reports
// run, program start and close. Logging never stops the user's work: errors are swallowed.
// Never pass a secret as a value or detail text.

#include <QString>
#include <QVariantList>

class QObject;
class PgConnection;

// Logs a click of `sender`: module = the objectName of the sender's form (its top-level
// window), detail = the sender's objectName, detail text = the values as text joined with
// ";", log type 0. Nothing happens without a sender.
void LogAction(const QObject *sender, const QVariantList &values = {});
// The module (form) name LogAction uses for a sender.
QString LogModuleName(const QObject *sender);

// Writes one log row for CurrentUser.login: module and detail cut to 32 characters, the
// detail text uncut. On the main connection, or on the given one.
void WriteLog(const QString &module, const QString &detail, const QString &detailText, int logType);
void WriteLog(PgConnection &connection, const QString &module, const QString &detail, const QString &detailText,
              int logType);
