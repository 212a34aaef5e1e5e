#pragma once
// Small shared pieces of the sales forms: the right letters, and statements by name on the
// main connection.

#include "core/db/dataset.h"
#include "core/db/main_connection.h"

#include <QString>
#include <QVariantMap>

// A right letter of the user grants writing when it is "Y".
inline bool HasRight(const QString &letter)
{
    return letter.trimmed().left(1).toUpper() == QLatin1String("Y");
}

// The first value of the first row of a statement bound by name; `otherwise` when none.
inline QVariant SalesValue(const QString &sql, const QVariantMap &params, const QVariant &otherwise = {})
{
    const PgResult r = MainConnection().exec(sql, params);
    if (r.rowCount() < 1 || r.isNull(0, 0)) return otherwise;
    return r.value(0, 0);
}

// A dataset open with a row under its cursor.
inline bool HasCurrentRow(const Dataset *d)
{
    return d && d->isActive() && !d->isEmpty();
}
