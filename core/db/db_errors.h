#pragma once
// Database errors in the user's words. The server's data errors (a required value missing,
// a duplicate key, a reference that is missing or still in use, a value too long, a number
// out of range, a broken check rule) become Turkish texts that name the field or the record;
// the server's own text is kept in the error (serverText()) and in the list of recent server
// errors that the statement dump shows, never in the message a user reads.
//
// The dataset also checks before a post what it knows of its columns (required, maximum
// length, number ranges), so most of these never reach the server.

#include "core/db/pg_connection.h"

#include <QStringList>

class Dataset;

// What the failed statement did: a delete refused by a reference reads "in use".
enum class DbAction { Write, Delete };

// The error as the user reads it. Fields of `dataset` (when given) name the columns by their
// display labels; without one the column names are shown. Errors that are not server data
// errors come back unchanged.
DbError UserDbError(const DbError &error, const Dataset *dataset = nullptr, DbAction action = DbAction::Write);

// Records the server's text of an error for the statement dump (the last few are kept).
void NoteServerError(const DbError &error);
// The recorded server texts, oldest first.
QStringList RecentServerErrors();

// Checks the current edit buffer of `dataset` against its field definitions: required
// fields, the maximum length of texts and the range of numbers. Throws a DbError naming the
// first field that is wrong.
void CheckFieldValues(const Dataset &dataset);
