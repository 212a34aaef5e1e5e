#pragma once
// The rights of the programs' shared login, and the check that runs before the installer
// touches an existing database. Every workstation holds the shared login, so it gets the
// data tables' SELECT, INSERT, UPDATE and DELETE (and what their sequences need) and nothing
// else: no TRIGGER, TRUNCATE or REFERENCES, no right on the update program's module tables.

#include "core/db/pg_connection.h"

#include <QStringList>

// Throws DbError naming each trigger whose function the installer did not make (a function
// in a temporary schema, or owned by a role other than a superuser, the installing login or
// the guard role of the protected functions). Runs before the installer changes anything, so
// that no code planted by another login runs with the installer's rights.
void RefuseForeignTriggers(PgConnection &c);

// Takes back every right earlier installs gave the role in these schemas and grants the
// least set again; the firm schemas' protected tables get their own narrower grants.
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

