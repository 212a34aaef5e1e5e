#pragma once
// What the sales forms share: a statement's single value bound by name.

#include <QString>
#include <QVariantMap>

// The first value of the first row on the main connection; `otherwise` when there is none or
// it is null.
QVariant SalesValue(const QString &sql, const QVariantMap &params, const QVariant &otherwise = {});
