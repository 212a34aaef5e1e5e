#include "core/db/report_connection.h"

#include "core/services/action_log.h"
#include "core/startup/installation_settings.h"
#include "core/text/scrambler.h"

#include <QFile>

namespace {
QString reportSetting(const char *env, const QString &key, const QString &def = {})
{
    const QString e = qEnvironmentVariable(env);
    if (!e.isEmpty()) return e;
    return Installation::iniValue(QStringLiteral("Reports/") + key, def);
}
}   // namespace

ConnectionSettings ReportServerSettings(const ConnectionSettings &base)
{
    ConnectionSettings s = base;
    const QString host = reportSetting("VELMORA_REPORTS_HOST", QStringLiteral("Host")).trimmed();
    if (host.isEmpty()) return s;
    s.host = host;
    bool ok = false;
    const int port = reportSetting("VELMORA_REPORTS_PORT", QStringLiteral("Port")).toInt(&ok);
    s.port = ok && port > 0 ? port : base.port;
    return s;
}

bool ReportStandbyConfigured(const ConnectionSettings &base)
{
    const ConnectionSettings s = ReportServerSettings(base);
    return s.host != base.host || s.port != base.port;
}

void OpenReportConnection(PgConnection &c, const ConnectionSettings &base, QString *fallbackNote)
{
    if (fallbackNote) fallbackNote->clear();
    const ConnectionSettings standby = ReportServerSettings(base);
    if (!ReportStandbyConfigured(base)) {
        c.open(base);
        return;
    }
    try {
        c.open(standby);
        return;
    } catch (const DbError &e) {
        if (fallbackNote)
            *fallbackNote = QStringLiteral("Rapor sunucusuna (%1:%2) bağlanılamadı, rapor ana sunucuda (%3:%4) çalıştı: %5")
                                .arg(standby.host)
                                .arg(standby.port)
                                .arg(base.host)
                                .arg(base.port)
                                .arg(e.message().left(200));
    }
    c.open(base);
}

QString UserReportLogin()
{
    return reportSetting("VELMORA_REPORT_DB_USER", QStringLiteral("User"), QStringLiteral("velmorarapor"));
}

int UserReportTimeoutSeconds()
{
    bool ok = false;
    const int v = reportSetting("VELMORA_REPORT_TIMEOUT_S", QStringLiteral("StatementTimeoutS")).toInt(&ok);
    return ok && v > 0 ? v : 120;
}

ConnectionSettings UserReportSettings(const ConnectionSettings &base)
{
    ConnectionSettings s = base;
    s.user = UserReportLogin();
    QString password = qEnvironmentVariable("VELMORA_REPORT_DB_PASSWORD");
    if (password.isEmpty()) {
        const QString file = qEnvironmentVariable("VELMORA_REPORT_DB_PASSWORD_FILE");
        if (!file.isEmpty()) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) password = QString::fromUtf8(f.readAll()).trimmed();
        }
    }
    if (password.isEmpty()) {
        const QString scrambled = Installation::iniValue(QStringLiteral("Reports/PasswordScrambled"));
        if (!scrambled.isEmpty()) password = UnscrambleFromHex(scrambled, InstallationScramblerKeys().startKey);
    }
    s.password = password;
    return s;
}

void LogReportServerFallback(const QString &note)
{
    if (note.isEmpty()) return;
    WriteLog(QStringLiteral("Raporlar"), QStringLiteral("YedekSunucu"), note, 0);
}
