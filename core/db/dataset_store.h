#pragma once
// The rows of an opened dataset as the server sent them: per column, fixed-width values
// (integers, doubles, numerics as the double they are read as, dates, timestamps, flags) in
// native byte order and everything else as bytes in an arena with offsets (16-bit while a
// chunk's arena stays under 64 kB), in chunks of a thousand rows so that growing never
// copies what is already stored. A value becomes a QVariant, typed by its column, only when
// someone reads it; the conversion gives exactly what PgResult::value() gives for the same
// column in text form.

#include "core/db/pg_connection.h"
#include "core/db/sort_key.h"

#include <QVariant>
#include <QVector>
#include <cstdint>
#include <memory>
#include <vector>

class RowStore {
public:
    // `binary`: the rows arrive in libpq's binary format (see canUseBinary()).
    RowStore(const QVector<ColumnInfo> &columns, bool binary);
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    // True when every column has a binary form this store reads exactly.
    static bool canUseBinary(const QVector<ColumnInfo> &columns);
    // True when binary rows are also the cheaper choice: the server sends a text value in
    // binary form at a small extra cost, which a result of nearly only texts does not win
    // back on its few numbers and dates; at least one column in four must be another type.
    static bool prefersBinary(const QVector<ColumnInfo> &columns);

    // Appends row `row` of a result whose format matches the store's.
    void append(const pg_result *res, int row);
    // After the last row: gives back what the last chunk reserved beyond its rows.
    void finish();

    const QVector<ColumnInfo> &columns() const { return m_columns; }
    int rowCount() const { return m_rows; }
    bool isNull(int row, int column) const;
    QVariant value(int row, int column) const;
    // The sort keys of fixed-width cells without making their QVariants: for each i, the cell
    // of row storeRows[i] gives out[outAt[i]], kind 0 for a null, 1 with `num` the number (a
    // date or time stamp as milliseconds of its Julian day count, as the grid orders them);
    // kNoSortKey for a row -1 and an infinite date. False, and nothing written, when the
    // column's kind has no such keys (texts).
    bool sortNumbers(const int *storeRows, const int *outAt, size_t count, int column, CellSortKey *out) const;
    // Bytes held for the rows (arenas, fixed arrays, offsets and null maps).
    size_t memoryBytes() const;

private:
    struct Column;
    struct Chunk;
    // 1024 rows a chunk: 16-bit offsets hold values of up to 64 bytes on average.
    static constexpr int kChunkShift = 10;
    static constexpr int kChunkRows = 1 << kChunkShift;

    QVector<ColumnInfo> m_columns;
    std::vector<Column> m_kinds;
    std::vector<std::unique_ptr<Chunk>> m_chunks;
    bool m_binary;
    bool m_lastTrimmed = false;   // finish() was called: appending again would need a new chunk
    int m_rows = 0;
};
