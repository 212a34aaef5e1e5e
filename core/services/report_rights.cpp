/*
 * Looks up the current user's right to a report and turns it into a yes or no, with an optional
 * warning on refusal. The right is queried on each call, not cached.
 */
#include "core/services/report_rights.h"

#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/ui/ui_service.h"

bool CheckReportRight(PgConnection &connection, int reportNo, int warn)
{
    const PgResult r = connection.exec(QStringLiteral("SELECT YETKI FROM RAPPER WHERE LOGIN_NAME = :LOGIN AND RAPOR_NO = :RNO"),
                                       {{QStringLiteral("LOGIN"), CurrentUser.login}, {QStringLiteral("RNO"), reportNo}});
    // A missing row and a null both become 0, which the test below refuses.
    const int right = r.rowCount() > 0 && !r.isNull(0, 0) ? r.value(0, 0).toInt() : 0;
    const bool allowed = right > 0;
    if (!allowed && warn == 1) ShowWarning(QStringLiteral("Yetkiniz yok!"));
    return allowed;
}

bool CheckReportRight(int reportNo, int warn) { return CheckReportRight(MainConnection(), reportNo, warn); }
