#pragma once
// The personnel code of a login (CurrentUser.per_kod) read as the headquarters person's
// number, as the approvals and the forms' "by" columns store it.

#include <QString>

// The code as a whole number; false when it is empty or not a whole number.
bool PersonnelCodeNumber(const QString &code, int &number);
// The same for the logged-in user's code.
bool UserPersonnelNumber(int &number);

// The code as the small whole number (-32768 to 32767) that decision columns store, with an
// empty code read as 0; false for anything else (letters, too large a number).
bool PersonnelCodeSmallNumber(const QString &code, int &number);
// The same for the logged-in user's code.
bool UserPersonnelSmallNumber(int &number);
