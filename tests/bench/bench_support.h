#pragma once
// What the benchmark programs share: the heap in use, the median of the rounds, and the bare
// libpq fetch every list is measured against.
#include "core/db/pg_connection.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <algorithm>
#include <libpq-fe.h>
#include <malloc.h>
#include <vector>

// Heap in use, in bytes: small blocks and mapped large ones.
inline size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Bare {
    qint64 ms = 0;
    qint64 textBytes = 0;
    int rows = 0;
};

// The bare fetch, every value touched: one PQexec without parameters, else one PQexecParams
// of the statement with its :names turned into placeholders.
inline Bare bareFetch(PgConnection &c, const QString &sql, const QList<QByteArray> &params = {})
{
    const QByteArray text = params.isEmpty() ? sql.toUtf8() : parseStatement(sql).text.toUtf8();
    std::vector<const char *> values;
    for (const QByteArray &v : params) values.push_back(v.constData());
    QElapsedTimer t;
    t.start();
    PGresult *r = params.isEmpty() ? PQexec(c.handle(), text.constData())
                                   : PQexecParams(c.handle(), text.constData(), int(values.size()), nullptr,
                                                  values.data(), nullptr, nullptr, 0);
    Bare b;
    b.rows = PQntuples(r);
    const int cols = PQnfields(r);
    for (int i = 0; i < b.rows; ++i)
        for (int j = 0; j < cols; ++j) {
            b.textBytes += PQgetlength(r, i, j);
            volatile char first = *PQgetvalue(r, i, j);
            (void)first;
        }
    b.ms = t.elapsed();
    PQclear(r);
    return b;
}

// Reads what a list's first screen shows: the texts of its first 40 rows, every column.
inline qint64 firstScreen(QAbstractItemModel *m)
{
    qint64 chars = 0;
    for (int r = 0; r < qMin(40, m->rowCount()); ++r)
        for (int col = 0; col < m->columnCount(); ++col) chars += m->index(r, col).data().toString().size();
    return chars;
}
