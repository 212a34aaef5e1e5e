/*
 * Turns a personnel code text into a number, as a full int or held to the 16-bit range, for a
 * given code or the current user's. The two readings differ on an empty code: the first fails, the
 * second gives 0.
 */
#include "core/runtime/personnel_code.h"

#include "core/runtime/runtime_state.h"

bool PersonnelCodeNumber(const QString &code, int &number)
{
    bool ok = false;
    // toInt gives 0 on failure, so number is overwritten even when the result is false.
    number = code.trimmed().toInt(&ok);
    return ok;
}

bool UserPersonnelNumber(int &number)
{
    return PersonnelCodeNumber(CurrentUser.per_kod, number);
}

bool PersonnelCodeSmallNumber(const QString &code, int &number)
{
    const QString t = code.trimmed();
    if (t.isEmpty()) {
        number = 0;
        return true;
    }
    bool ok = false;
    const int v = t.toInt(&ok);
    // "40000" fits an int but is refused here, and number keeps the caller's value.
    if (!ok || v < -32768 || v > 32767) return false;
    number = v;
    return true;
}

bool UserPersonnelSmallNumber(int &number)
{
    return PersonnelCodeSmallNumber(CurrentUser.per_kod, number);
}
