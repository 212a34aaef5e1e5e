#pragma once
// Temporary stand-in of the password change and policy routines until the login unit lands:
// an administrator's reset with a generated password, applied by the server.
#include <QString>

bool ShowPasswordChange(const QString &login, int mode, const QString &oldPassword = {});
void ShowPasswordPolicy();
