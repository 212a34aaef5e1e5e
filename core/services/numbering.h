#pragma once
// New record numbers from the numbering procedures SP_NEW_<kind> (one row, column YENINO).
// The kind becomes part of a function name, so only the kinds listed in NumberKinds() are
// accepted; a new kind needs its SP_NEW_ function on the server and an entry in that list.

#include <QString>
#include <QStringList>

class PgConnection;

// The accepted kinds: "CCLAIMEXM" (manufacturer work lists), "CLAIMT" (claim templates),
// "CLAIMM" (claims), "NEWIADETALEP" (parts return requests), "KAMPDOC" (technical campaigns),
// "KREDIBASVURU" (credit application files), "TALEPNO" (dealer requests).
const QStringList &NumberKinds();

// The next number of the kind; a null result gives 1. Server errors reach the caller
// (DbError); an unknown kind throws std::invalid_argument.
int NewNumber(const QString &kind);
int NewNumber(PgConnection &connection, const QString &kind);
