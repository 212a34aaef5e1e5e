/*
 * Asks the server who holds a record's lock and records the current user's own lock. The two
 * directions treat errors differently: GetScreenLock lets them reach the caller, while
 * SetScreenLock drops them and gives no result. Asking does not take the lock, so a caller that
 * may go on has to call SetScreenLock itself.
 */
#include "core/services/screen_lock.h"

#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"
#include "core/runtime/runtime_state.h"
#include "core/services/service_call.h"
#include "core/ui/ui_service.h"

namespace {
// The null keeps the string type, so the parameter is still sent as text without a value.
QVariant keyPart(const QString &keyText) { return keyText.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(keyText); }
} // namespace

typeTrueFalse GetScreenLock(PgConnection &connection, int screen, bool ask, qint64 recordKey, const QString &keyText)
{
    typeTrueFalse result;
    const PgResult r = connection.exec(QStringLiteral("SELECT * FROM SP_GET_SCREENLOCK(:SCR_ID, :REC_ID, :REC_KEY, :LCK_USER)"),
                                       {{QStringLiteral("SCR_ID"), screen},
                                        {QStringLiteral("REC_ID"), recordKey},
                                        {QStringLiteral("REC_KEY"), keyPart(keyText)},
                                        {QStringLiteral("LCK_USER"), CurrentUser.login}});
    const QString holder = r.rowCount() > 0 && r.columnCount() > 0 && !r.isNull(0, 0) ? r.value(0, 0).toString().trimmed()
                                                                                    : QString();
    // A missing row, a null and a text of blanks all count as no holder, and the question is
    // skipped.
    if (holder.isEmpty()) return result;
    result.value = true;
    result.description = holder;
    if (ask) {
        const Answer a = Ui().ask(MsgKind::Confirmation,
                                  holder + QStringLiteral("\r\nYine de devam etmek istiyor musunuz?"), BtnYesNoCancel);
        // No and Cancel both leave the value true. After Yes the description still names the
        // holder, so callers must decide by the value, not by the text.
        if (a == Answer::Yes) result.value = false;
    }
    return result;
}

typeTrueFalse GetScreenLock(int screen, bool ask, qint64 recordKey, const QString &keyText)
{
    return GetScreenLock(MainConnection(), screen, ask, recordKey, keyText);
}

void SetScreenLock(PgConnection &connection, int screen, const QString &lockType, qint64 recordKey, const QString &keyText)
{
    if (recordKey == 0) return;
    // Inside an open transaction this runs under a savepoint, so a failed lock write does not
    // spoil the caller's work.
    RunSwallowingErrors(connection, [&] {
        connection.exec(QStringLiteral("SELECT * FROM SP_SET_SCREENLOCK(:SCR_ID, :REC_ID, :REC_KEY, :LCK_USER, :LCK_TYPE)"),
                        {{QStringLiteral("SCR_ID"), screen},
                         {QStringLiteral("REC_ID"), recordKey},
                         {QStringLiteral("REC_KEY"), keyPart(keyText)},
                         {QStringLiteral("LCK_USER"), CurrentUser.login},
                         {QStringLiteral("LCK_TYPE"), lockType}});
    });
}

void SetScreenLock(int screen, const QString &lockType, qint64 recordKey, const QString &keyText)
{
    // Tested here too, so that a zero key returns before the main connection is requested.
    if (recordKey == 0) return;
    try {
        SetScreenLock(MainConnection(), screen, lockType, recordKey, keyText);
    } catch (...) {
    }
}
