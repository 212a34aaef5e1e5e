#pragma once
// A statement's single value on the main connection, its parameters bound by name.

#include "core/db/main_connection.h"

#include <QString>
#include <QVariantMap>

// The first value of the first row; `otherwise` when there is none or it is null.
inline QVariant SalesValue(const QString &sql, const QVariantMap &params, const QVariant &otherwise = {})
{
    const PgResult r = MainConnection().exec(sql, params);
    if (r.rowCount() < 1 || r.isNull(0, 0)) return otherwise;
    return r.value(0, 0);
}
