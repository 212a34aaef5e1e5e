#pragma once
// Users of the test database signing in as themselves: each has a database role of his own
// (the clone's roles are its own, see TestDatabase::create), which the server lets in with
// his password.

#include "core/db/pg_connection.h"

#include <QString>

// Settings of a user of the firm schema signing in as his own database role with his
// password (a demo user, or one a test gave a server password).
ConnectionSettings UserSettings(const QString &login, const QString &password,
                                const QString &searchPath = QStringLiteral("norva2026"));
// The database role of a login of the firm schema.
QString UserRole(const QString &login);
// The prefix of the roles of the template's users; this clone's users have their own.
QString TemplateRolePrefix();
