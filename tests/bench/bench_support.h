#pragma once
// What the benchmark programs share: the heap in use, the median of the rounds, the bare
// libpq fetch every list is measured against and the timing of a list's opening beside it.
#include "core/db/pg_connection.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <algorithm>
#include <functional>
#include <libpq-fe.h>
#include <malloc.h>
#include <QDate>
#include <QFile>
#include <QVariant>
#include <xlsxwriter.h>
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
    qint64 heapBytes = 0;   // what the client library's result held on the heap
};

// The bare fetch, every value touched: one PQexec without parameters, else one PQexecParams
// of the statement with its :names turned into placeholders.
inline Bare bareFetch(PgConnection &c, const QString &sql, const QList<QByteArray> &params = {})
{
    const QByteArray text = params.isEmpty() ? sql.toUtf8() : parseStatement(sql).text.toUtf8();
    std::vector<const char *> values;
    for (const QByteArray &v : params) values.push_back(v.constData());
    const size_t heapBefore = heapInUse();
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
    b.heapBytes = qint64(heapInUse()) - qint64(heapBefore);
    PQclear(r);
    return b;
}

// The bare libxlsxwriter loop the xlsx exports are measured against: a bold header row
// "KOLON_n", then the values row by row (numbers, dates with a date format, everything else
// as text), with the options of the core's writer. Returns seconds.
inline double bareXlsxLoop(const std::vector<QVariant> &values, int rows, int cols, const QString &file)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook_options opts{};
    opts.constant_memory = LXW_TRUE;
    const QByteArray path = QFile::encodeName(file);
    lxw_workbook *wb = workbook_new_opt(path.constData(), &opts);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sayfa1");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    for (int c = 0; c < cols; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), QStringLiteral("KOLON_%1").arg(c).toUtf8().constData(), bold);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const QVariant &v = values[size_t(r) * size_t(cols) + size_t(c)];
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double: worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr); break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(ws, lxw_row_t(r + 1), lxw_col_t(c), &dt, date);
                break;
            }
            default: worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            }
        }
    workbook_close(wb);
    return t.nsecsElapsed() / 1e9;
}


// What a list's opening took beside the bare fetch of its statement.
struct ListTiming {
    double bareMs = 0, listMs = 0;   // medians of the rounds
    int rows = 0;                    // rows of the bare fetch
    size_t heap = 0;                 // heap the list's rows took, last round
};

inline qint64 firstScreen(QAbstractItemModel *m);

// Times a list's opening against the bare fetch of its statement with the same values, round
// after round: the bare fetch, then `close` (outside the time, when given) and `open` up to
// what the first screen of `shown` reads. The server's cache is warmed first. Five rounds at
// least; a short statement gets up to 25 within about a second, so that the median of a few
// milliseconds is not one scheduler's whim.
inline ListTiming timeListOpen(PgConnection &db, const QString &sql, const QList<QByteArray> &values,
                               const std::function<void()> &close, const std::function<void()> &open,
                               QAbstractItemModel *shown)
{
    bareFetch(db, sql, values);
    std::vector<double> bareMs, listMs;
    ListTiming r;
    QElapsedTimer total;
    total.start();
    for (int round = 0; round < 5 || (round < 25 && total.elapsed() < 1000); ++round) {
        QElapsedTimer bt;
        bt.start();
        r.rows = bareFetch(db, sql, values).rows;
        bareMs.push_back(double(bt.nsecsElapsed()) / 1e6);
        if (close) close();
        const size_t before = heapInUse();
        QElapsedTimer t;
        t.start();
        open();
        firstScreen(shown);
        listMs.push_back(double(t.nsecsElapsed()) / 1e6);
        r.heap = heapInUse() - before;
    }
    r.bareMs = median(bareMs);
    r.listMs = median(listMs);
    return r;
}

// Reads what a list's first screen shows: the texts of its first 40 rows, every column.
inline qint64 firstScreen(QAbstractItemModel *m)
{
    qint64 chars = 0;
    for (int r = 0; r < qMin(40, m->rowCount()); ++r)
        for (int col = 0; col < m->columnCount(); ++col) chars += m->index(r, col).data().toString().size();
    return chars;
}
