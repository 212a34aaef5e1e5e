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
