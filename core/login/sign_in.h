#pragma once
// The sign-in of a user, as the login dialog does it: the server checks the password when a
// connection opens as the user's own database role; SP_GET_RIGHTS then answers with his rights
// row and password state. Only when the server refuses the password (a temporary password, one
// the server does not know yet, a wrong one) do the password functions answer on the pre-login
// connection, where they tell these apart and count the wrong ones.

#include "core/db/pg_connection.h"

#include <QString>

struct SignInAnswer {
    QString role;                 // the login's database role
    bool ownConnection = false;   // the server let the user in as that role with the password
    PgResult rights;              // SP_GET_RIGHTS: on the user's own connection when ownConnection
};

// Signs `login` in with `password`. `preLogin` is the pre-login login's connection to the firm
// schema; `own` is opened as the user's role on its server, database and schema.
SignInAnswer SignIn(PgConnection &preLogin, const QString &login, const QString &password, PgConnection &own);
