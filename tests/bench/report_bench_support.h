#pragma once
// The report benchmarks' common ground: the bare fetch of a report's statement, and the report
// tests' connections.
#include "reports/report_framework.h"
#include "tests/bench/bench_support.h"
#include "tests/reports/report_test_db.h"

// The bare fetch of a report statement: its bound values as text, in order (a time as the
// server writes it).
inline Bare bareFetchOfReport(PgConnection &c, const ReportQuery &q)
{
    QList<QByteArray> params;
    for (const QVariant &v : q.boundValues())
        params << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()
                                                       : v.toString().toUtf8());
    return bareFetch(c, q.sql(), params);
}
