#include "sales/sales_forms.h"

#include "core/db/main_connection.h"
#include "core/db/pg_connection.h"

QVariant SalesValue(const QString &sql, const QVariantMap &params, const QVariant &otherwise)
{
    const PgResult r = MainConnection().exec(sql, params);
    if (r.rowCount() < 1 || r.isNull(0, 0)) return otherwise;
    return r.value(0, 0);
}
