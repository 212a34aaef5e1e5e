#pragma once
// The rights of the programs' logins, and the check that runs before the installer touches an
// existing database. Every workstation holds the pre-login login's password, so it writes
// nothing and reads only what the steps before the sign-in need. The users sign in as roles
// of their own, which inherit the user group's rights on the data tables.

#include "core/db/pg_connection.h"

#include <QStringList>

// Throws DbError naming each trigger whose function the installer did not make (a function
// in a temporary schema, or owned by a role other than a superuser, the installing login or
// the guard role of the protected functions). Runs before the installer changes anything, so
// that no code planted by another login runs with the installer's rights.
void RefuseForeignTriggers(PgConnection &c);

// The users' groups, default deny: the installation's group `group` reads the shared schema
// and writes only what norvam.FN_HQ_WRITE_MAP declares; each firm schema's own group
// (FN_FIRM_GROUP, its members the roles of that schema's users) reads the schema and writes
// only the tables of its FN_WRITE_RIGHT_MAP and FN_WRITE_OPEN_MAP; no TRIGGER, TRUNCATE or
// REFERENCES anywhere, and the protected tables get their own narrower grants. Every right
// earlier installs gave in these schemas is taken back first.
void GrantUserGroup(PgConnection &c, const QString &group, const QStringList &firmSchemas);

// The tables the pre-login login reads (schema-qualified): the firm list, the server check's
// state and the version check's modules and messages.
QStringList PreLoginTables();

// The pre-login login (the programs' shared login): SELECT on PreLoginTables() and USAGE on
// the schemas, nothing else; every right earlier installs gave it in these schemas is taken
// back. The login dialog's functions (SP_GET_RIGHTS, SP_SEND_PASSWORD, SP_PW_CONTROL,
// FN_USER_ROLE) run with their owners' rights and check the caller themselves.
void GrantProgramLogin(PgConnection &c, const QString &role, const QStringList &firmSchemas);

// Takes back what anyone may have set on a login the installer manages: ALTER ROLE ... RESET
// ALL, no superuser, database, role, replication or row-security attribute, no connection
// limit or expiry, no membership. The role name was checked by the caller.
void ResetManagedLogin(PgConnection &c, const QString &role);

// The update program's module tables (in the headquarters schema).
QStringList UpdateModuleTables();

// A login that reads: SELECT on the data tables of these schemas and nothing else; the
// password, session and mail-queue tables, the accounts' password columns and the update
// program's modules stay out of its reach.
void GrantReadOnlyLogin(PgConnection &c, const QString &role, const QStringList &firmSchemas);

