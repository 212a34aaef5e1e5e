/*
 * Holds one non-owning pointer for the process; reading it while unset throws SQLSTATE 08003,
 * which HasMainConnection() lets callers avoid.
 */
#include "core/db/main_connection.h"

#include "core/db/pg_connection.h"

namespace {
PgConnection *g_main = nullptr;
}

PgConnection &MainConnection()
{
    if (!g_main) throw DbError(QStringLiteral("Ana veritabanı bağlantısı kurulmamış."), QStringLiteral("08003"));
    return *g_main;
}

bool HasMainConnection() { return g_main != nullptr; }

void SetMainConnection(PgConnection *connection) { g_main = connection; }
