#include "core/runtime/personnel_code.h"

#include "core/runtime/runtime_state.h"

bool PersonnelCodeNumber(const QString &code, int &number)
{
    bool ok = false;
    number = code.trimmed().toInt(&ok);
    return ok;
}

bool UserPersonnelNumber(int &number)
{
    return PersonnelCodeNumber(CurrentUser.per_kod, number);
}

bool PersonnelCodeSmallNumber(const QString &code, int &number)
{
    int n = 0;
    if (!PersonnelCodeNumber(code, n) || n < -32768 || n > 32767) return false;
    number = n;
    return true;
}

bool UserPersonnelSmallNumber(int &number)
{
    return PersonnelCodeSmallNumber(CurrentUser.per_kod, number);
}
