#pragma once
// The database login of the installation, behind DbUserName and DbPassword.
// Settings (store 1, file "KURULUM", section "DATABASE"): "UserName" (default "velmoraqwe")
// and "Password", the password scrambled with the installation's start key, as hexadecimal
// text. The environment variables VELMORA_APP_DB_USER and VELMORA_APP_DB_PASSWORD (or
// VELMORA_APP_DB_PASSWORD_FILE, a file holding it) take precedence; the run and test scripts
// use them. The password is never logged or shown.

#include <QString>

// Sets DbUserName and DbPassword from the environment or the installation settings.
void LoadInstallationDbLogin();
// Stores the installation's database login in the settings (password scrambled).
void StoreInstallationDbLogin(const QString &user, const QString &password);
