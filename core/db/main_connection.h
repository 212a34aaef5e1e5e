#pragma once
// The process-wide main connection: the data module sets it once it has connected; the query
// helpers and every dataset created without a connection run on it.

class PgConnection;

// The main connection; throws DbError when none is set.
PgConnection &MainConnection();
bool HasMainConnection();
// Sets (or, with nullptr, clears) the main connection; the caller keeps ownership.
void SetMainConnection(PgConnection *connection);
