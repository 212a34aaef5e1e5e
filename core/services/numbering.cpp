/*
 * Gets a new record number by running the server function whose name ends in the given kind.
 */
#include "core/services/numbering.h"

#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"

#include <stdexcept>

const QStringList &NumberKinds()
{
    static const QStringList kinds{QStringLiteral("CCLAIMEXM"), QStringLiteral("CLAIMT"), QStringLiteral("CLAIMM"),
                                     QStringLiteral("NEWIADETALEP"), QStringLiteral("KAMPDOC"),
                                     QStringLiteral("KREDIBASVURU"), QStringLiteral("TALEPNO")};
    return kinds;
}

int NewNumber(PgConnection &connection, const QString &kind)
{
    // This check must come before the SQL is built, because a function name cannot be a bound
    // parameter and the kind is joined into the text. The comparison is case-sensitive: "TALEPNO"
    // passes, "talepno" throws.
    if (!NumberKinds().contains(kind)) throw std::invalid_argument("unknown number kind: " + kind.toStdString());
    const PgResult r = connection.exec(QStringLiteral("SELECT YENINO FROM SP_NEW_") + kind + QStringLiteral("()"));
    if (r.rowCount() == 0 || r.isNull(0, 0)) return 1;
    return r.value(0, 0).toInt();
}

int NewNumber(const QString &kind) { return NewNumber(MainConnection(), kind); }
