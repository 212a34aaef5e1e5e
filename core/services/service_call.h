#pragma once
// Runs a statement whose failure must not disturb the caller: inside an open transaction it
// runs under a savepoint, so that a failed log or lock write leaves the caller's transaction
// usable. Errors are swallowed.

#include "core/db/pg_connection.h"

#include <functional>

inline void RunSwallowingErrors(PgConnection &connection, const std::function<void()> &statement)
{
    if (!connection.inTransaction()) {
        try {
            statement();
        } catch (...) {
        }
        return;
    }
    try {
        connection.execScript(QStringLiteral("SAVEPOINT VELMORA_SERVICE_CALL"));
    } catch (...) {
        return;
    }
    try {
        statement();
        connection.execScript(QStringLiteral("RELEASE SAVEPOINT VELMORA_SERVICE_CALL"));
    } catch (...) {
        try {
            connection.execScript(QStringLiteral("ROLLBACK TO SAVEPOINT VELMORA_SERVICE_CALL"));
            connection.execScript(QStringLiteral("RELEASE SAVEPOINT VELMORA_SERVICE_CALL"));
        } catch (...) {
        }
    }
}
