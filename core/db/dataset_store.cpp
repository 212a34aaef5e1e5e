/*
 * Keeps query rows column by column in chunks and turns a cell into a QVariant when it is read.
 * The constructor picks a Kind for each column, and that kind decides both how append() stores a
 * value and how value() and sortNumbers() read it back. Fixed-width kinds sit at row times width
 * in a plain array; the others lie end to end in an arena, found through offsets. Nulls are marked
 * in a separate bit map. Rows are appended in order, and finish() then trims the last chunk; a
 * later append() undoes that trimming before it writes.
 */
#include "core/db/dataset_store.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QtEndian>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <limits>

namespace rowstore {

enum : Oid {
    kBool = 16, kBytea = 17, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26,
    kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114,
    kNumeric = 1700,
};

// How a column is kept: fixed-width kinds hold native values, the others bytes in the arena.
enum class Kind : quint8 { Text, Utf8, Bytes, Numeric, Bool, Int16, Int32, UInt32, Int64, Float32, Float64, Date, Timestamp };

// Width 0 is the mark of an arena kind, and the rest of the store branches on it. Numeric counts
// as 8 because it is stored as a double, whatever its length on the wire.
int widthOf(Kind k)
{
    switch (k) {
    case Kind::Bool: return 1;
    case Kind::Int16: return 2;
    case Kind::Int32: case Kind::UInt32: case Kind::Float32: case Kind::Date: return 4;
    case Kind::Int64: case Kind::Float64: case Kind::Timestamp: case Kind::Numeric: return 8;
    default: return 0;
    }
}

// Text with *known false means that the type has no binary reading here; canUseBinary() turns such
// a result down.
Kind binaryKind(Oid oid, bool *known)
{
    *known = true;
    switch (oid) {
    case kBool: return Kind::Bool;
    case kBytea: return Kind::Bytes;
    case kName: case kText: case kBpchar: case kVarchar: return Kind::Utf8;
    case kInt8: return Kind::Int64;
    case kInt2: return Kind::Int16;
    case kInt4: return Kind::Int32;
    case kOid: return Kind::UInt32;
    case kFloat4: return Kind::Float32;
    case kFloat8: return Kind::Float64;
    case kDate: return Kind::Date;
    case kTimestamp: return Kind::Timestamp;
    case kNumeric: return Kind::Numeric;
    default: *known = false; return Kind::Text;
    }
}

// C++ division cuts toward zero, which would put times before 2000 on the wrong side. floorDiv(-1,
// 1000) has quotient 0 and remainder -1 with differing signs, so it gives -1.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr qint64 kJulian2000 = 2451545;   // Julian day of 2000-01-01, the server's epoch
constexpr qint64 kMsPerDay = 86400000;

// A timestamp as microseconds since 2000-01-01, rounded to milliseconds as the text form is
// read (half up, carrying into the next second or day).
QDateTime timestampFromMicros(qint64 us)
{
    if (us == std::numeric_limits<qint64>::max() || us == std::numeric_limits<qint64>::min())
        return QDateTime();   // 'infinity' and '-infinity'
    // With us = -501 the sum is -1, so ms is -1 and days is -1; the time of day becomes -1 +
    // 86400000 = 86399999, which is 1999-12-31 23:59:59.999. Flooring keeps the time of day from
    // going negative.
    const qint64 ms = floorDiv(us + 500, 1000);
    const qint64 days = floorDiv(ms, kMsPerDay);
    QDateTime dt(QDate::fromJulianDay(kJulian2000 + days), QTime::fromMSecsSinceStartOfDay(int(ms - days * kMsPerDay)));
    dt.setTimeSpec(Qt::LocalTime);
    return dt;
}

// Days count from 2000-01-01, so -1 gives Julian day 2451544, 1999-12-31. The two extreme values
// stand for the infinities and give an invalid date.
QDate dateFromDays(qint32 days)
{
    if (days == std::numeric_limits<qint32>::max() || days == std::numeric_limits<qint32>::min()) return QDate();
    return QDate::fromJulianDay(kJulian2000 + days);
}

// The binary numeric (base-10000 digits) written out as the server's text form, then read
// as the text form is read, so both give the same double. The store keeps that double.
double numericFromBinary(const char *p, int len)
{
    // The header takes 8 bytes: digit count, weight, sign and display scale, two bytes each. Digit
    // i counts 10000 to the power (weight - i).
    if (len < 8) return 0;
    const int ndigits = qFromBigEndian<qint16>(p), weight = qFromBigEndian<qint16>(p + 2);
    const quint16 sign = qFromBigEndian<quint16>(p + 4), dscale = qFromBigEndian<quint16>(p + 6);
    if (sign == 0xC000) return std::numeric_limits<double>::quiet_NaN();
    if (sign == 0xD000) return std::numeric_limits<double>::infinity();
    if (sign == 0xF000) return -std::numeric_limits<double>::infinity();
    // Positions outside the sent digits read as 0, because the server leaves out zero groups at
    // the ends. 10000 comes as the single digit 1 with weight 1, so digit(1) supplies the missing
    // "0000".
    auto digit = [&](int i) -> int {
        return i >= 0 && i < ndigits && 8 + 2 * i + 1 < len ? qFromBigEndian<qint16>(p + 8 + 2 * i) : 0;
    };
    // Usual numbers are written on the stack; a very long one in a QByteArray.
    const size_t need = 2 + 4 * size_t(std::max(weight, 0) + 1) + dscale + 4;
    char stackBuf[128];
    QByteArray heapBuf;
    char *s = stackBuf;
    if (need > sizeof stackBuf) {
        heapBuf.resize(qsizetype(need));
        s = heapBuf.data();
    }
    size_t n = 0;
    auto put4 = [&](int d, bool leading) {
        const char dg[4] = {char('0' + d / 1000), char('0' + d / 100 % 10), char('0' + d / 10 % 10), char('0' + d % 10)};
        int k = 0;
        // Only the first group loses its leading zeros, and it keeps its last digit so that zero
        // is still written as "0". Later groups need all four, or 10005 would come out as "15".
        if (leading)
            while (k < 3 && dg[k] == '0') ++k;
        for (; k < 4; ++k) s[n++] = dg[k];
    };
    if (sign == 0x4000) s[n++] = '-';
    if (weight < 0) {
        s[n++] = '0';
    } else {
        for (int i = 0; i <= weight; ++i) put4(digit(i), i == 0);
    }
    if (dscale > 0) {
        s[n++] = '.';
        int written = 0;
        // Decimals start at the group after the point and stop at dscale, even inside a group. For
        // 0.05 the weight is -1 and the first digit is 500, written "0500" and cut to "05". With a
        // weight below -1 the index starts negative, and digit() supplies the zero groups in
        // between.
        for (int i = weight + 1; written < dscale; ++i) {
            const int d = digit(i);
            const char dg[4] = {char('0' + d / 1000), char('0' + d / 100 % 10), char('0' + d / 10 % 10), char('0' + d % 10)};
            for (int k = 0; k < 4 && written < dscale; ++k, ++written) s[n++] = dg[k];
        }
    }
    // fromRawData wraps the buffer without copying it; the buffer outlives this expression, which
    // is all the conversion needs.
    return QByteArray::fromRawData(s, qsizetype(n)).toDouble();
}

} // namespace rowstore


struct RowStore::Column {
    rowstore::Kind kind;
    int width;
};

// Up to kChunkRows rows, with one Part per column in the order of m_kinds. A Part uses either
// `fixed` or the offsets and arena, depending on the column's width.
struct RowStore::Chunk {
    // A column's values in the chunk. While every value so far is null nothing but the null
    // map is kept: the fixed array and the offsets are made at the first value.
    struct Part {
        std::unique_ptr<char[]> fixed;       // kChunkRows * width bytes (rows * width once trimmed)
        // Arena start of each row's value, one more at the end: 16-bit while the arena is under
        // 64 kB, then all of them 32-bit.
        std::vector<quint16> offsets16;
        std::vector<quint32> offsets32;
        std::vector<char> arena;             // values; text-form values each followed by a NUL
        std::vector<quint64> nulls;          // one bit per row, empty while no value is null

        bool wide() const { return !offsets32.empty(); }
        bool hasOffsets() const { return !offsets16.empty() || !offsets32.empty(); }
        quint32 offset(size_t i) const { return wide() ? offsets32[i] : offsets16[i]; }
        // Adds the end of the value just written, which is also the start of the next one. An end
        // of 65535 still fits 16 bits; at 65536 the offsets so far are copied to 32 bits and the
        // short list is freed. append() puts in the leading zeros first, so the copied list is not
        // empty and wide() turns true.
        void pushOffset(size_t end)
        {
            if (!wide() && end > 0xFFFF) {
                offsets32.reserve(size_t(kChunkRows) + 1);
                offsets32.assign(offsets16.begin(), offsets16.end());
                std::vector<quint16>().swap(offsets16);
            }
            if (wide()) offsets32.push_back(quint32(end));
            else offsets16.push_back(quint16(end));
        }
        // Swaps the full-size array for one of exactly `rows` rows. Afterwards there is no room
        // for another row, which is why append() has to enlarge the array before it goes on.
        void trim(int rows, int width)
        {
            if (width > 0 && fixed) {
                std::unique_ptr<char[]> exact(new char[size_t(std::max(rows, 1)) * size_t(width)]);
                std::memcpy(exact.get(), fixed.get(), size_t(rows) * size_t(width));
                fixed = std::move(exact);
            }
            offsets16.shrink_to_fit();
            offsets32.shrink_to_fit();
            arena.shrink_to_fit();
        }
    };
    std::vector<Part> parts;
    int rows = 0;
};

RowStore::RowStore(const QVector<ColumnInfo> &columns, bool binary) : m_columns(columns), m_binary(binary)
{
    m_kinds.reserve(size_t(columns.size()));
    for (const ColumnInfo &c : columns) {
        bool known = false;
        // In text form each column is kept as Text, whatever its type; the type oid comes into
        // play only when the value is read.
        const rowstore::Kind k = binary ? rowstore::binaryKind(c.typeOid, &known) : rowstore::Kind::Text;
        m_kinds.push_back({k, rowstore::widthOf(k)});
    }
}

RowStore::~RowStore() = default;

bool RowStore::canUseBinary(const QVector<ColumnInfo> &columns)
{
    for (const ColumnInfo &c : columns) {
        bool known = false;
        rowstore::binaryKind(c.typeOid, &known);
        if (!known) return false;
    }
    return true;
}

// bytea counts with the other types here, not with the texts. Of 8 columns, 2 that are not text
// give 2 * 4 >= 8, so binary is chosen; 1 gives 4 and text form stays.
bool RowStore::prefersBinary(const QVector<ColumnInfo> &columns)
{
    if (!canUseBinary(columns)) return false;
    int other = 0;
    for (const ColumnInfo &c : columns) {
        bool known = false;
        if (rowstore::binaryKind(c.typeOid, &known) != rowstore::Kind::Utf8) ++other;
    }
    return other * 4 >= columns.size();
}

// Stores one row across the columns. The position in the chunk comes from the low bits of m_rows:
// row 1030 is place 6 of the second chunk.
void RowStore::append(const pg_result *cres, int row)
{
    auto *res = const_cast<pg_result *>(cres);
    const int inChunk = m_rows & (kChunkRows - 1);
    if (m_lastTrimmed) {
        // Rows after finish(): the trimmed chunk takes its full size again.
        m_lastTrimmed = false;
        // At place 0 the last chunk is full, so trimming kept its array at full size and a new
        // chunk follows anyway. Otherwise the array grows back; the bytes past the copied rows are
        // not cleared, because each later row writes its own slot, a null one with zeros.
        if (inChunk != 0)
            for (size_t k = 0; k < m_kinds.size(); ++k) {
                auto &part = m_chunks.back()->parts[k];
                if (m_kinds[k].width <= 0 || !part.fixed) continue;
                std::unique_ptr<char[]> full(new char[size_t(kChunkRows) * size_t(m_kinds[k].width)]);
                std::memcpy(full.get(), part.fixed.get(), size_t(inChunk) * size_t(m_kinds[k].width));
                part.fixed = std::move(full);
            }
    }
    if (inChunk == 0) {
        // The full chunk before gives back what its arenas reserved beyond their values.
        if (!m_chunks.empty())
            for (auto &part : m_chunks.back()->parts) part.arena.shrink_to_fit();
        auto c = std::make_unique<Chunk>();
        c->parts.resize(m_kinds.size());
        const Chunk *prev = m_chunks.empty() ? nullptr : m_chunks.back().get();
        // The size of the previous chunk's arena is the guess for the next one, which spares
        // repeated growth when values are of similar length.
        for (size_t k = 0; k < m_kinds.size(); ++k)
            if (m_kinds[k].width <= 0) c->parts[k].arena.reserve(prev ? prev->parts[k].arena.size() + 64 : 4096);
        m_chunks.push_back(std::move(c));
    }
    Chunk &chunk = *m_chunks.back();
    for (size_t k = 0; k < m_kinds.size(); ++k) {
        auto &part = chunk.parts[k];
        const Column &col = m_kinds[k];
        const bool null = PQgetisnull(res, row, int(k));
        if (null) {
            // The map is made at the first null, for the whole chunk: 1024 / 64 = 16 words. Row 70
            // of a chunk is bit 6 of word 1.
            if (part.nulls.empty()) part.nulls.assign(kChunkRows / 64, 0);
            part.nulls[size_t(inChunk) >> 6] |= quint64(1) << (inChunk & 63);
        }
        const char *v = PQgetvalue(res, row, int(k));
        const int len = null ? 0 : PQgetlength(res, row, int(k));
        if (col.width > 0) {
            if (!part.fixed) {
                if (null) continue;
                part.fixed.reset(new char[size_t(kChunkRows) * size_t(col.width)]());   // the rows before are null
            }
            char *out = part.fixed.get() + size_t(inChunk) * size_t(col.width);
            // Numeric is left out of the length test because its wire length varies with its
            // digits, while col.width is that of the stored double.
            if (null || (len != col.width && col.kind != rowstore::Kind::Numeric)) {
                std::memset(out, 0, size_t(col.width));
                continue;
            }
            if (col.kind == rowstore::Kind::Numeric) {
                const double d = rowstore::numericFromBinary(v, len);
                std::memcpy(out, &d, sizeof d);
                continue;
            }
            // The wire is big-endian, so values are swapped to native order here and later reads
            // need no conversion. Floats travel as their bit pattern in an unsigned integer of the
            // same width.
            switch (col.width) {
            case 1: *out = *v; break;
            case 2: qToUnaligned(qFromBigEndian<quint16>(v), out); break;
            case 4: qToUnaligned(qFromBigEndian<quint32>(v), out); break;
            default: qToUnaligned(qFromBigEndian<quint64>(v), out); break;
            }
        } else {
            if (!part.hasOffsets()) {
                if (null) continue;
                part.offsets16.reserve(kChunkRows + 1);
                // Keeps the rule that row i lies between offset i and offset i + 1. If the first
                // value comes at place 5, six zeros cover the starts of rows 0 to 5, and
                // pushOffset then adds the end of row 5.
                part.offsets16.assign(size_t(inChunk) + 1, 0);   // the rows before are null, of no length
            }
            part.arena.insert(part.arena.end(), v, v + len);
            // Text-form values are read by routines that expect the NUL; binary ones by length.
            if (col.kind == rowstore::Kind::Text) part.arena.push_back('\0');
            // Runs for a null as well: once a column has offsets, each row must add one, or the
            // rows after it would read their neighbour's bytes.
            part.pushOffset(part.arena.size());
        }
    }
    // The counters move after all columns are written, since inChunk and the bounds checks of the
    // readers rest on them.
    ++chunk.rows;
    ++m_rows;
}

// A row or column out of range counts as null. An empty map means that the chunk has no null in
// this column.
bool RowStore::isNull(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= int(m_kinds.size())) return true;
    const auto &part = m_chunks[size_t(row >> kChunkShift)]->parts[size_t(column)];
    const int i = row & (kChunkRows - 1);
    return !part.nulls.empty() && (part.nulls[size_t(i) >> 6] >> (i & 63) & 1);
}

QVariant RowStore::value(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= int(m_kinds.size())) return {};
    const unsigned oid = m_columns[column].typeOid;
    // A null keeps the column's type, so a reader can still tell a null number from a null text.
    if (isNull(row, column)) return QVariant(QMetaType(metaTypeForOid(oid)));
    const auto &part = m_chunks[size_t(row >> kChunkShift)]->parts[size_t(column)];
    const int i = row & (kChunkRows - 1);
    const Column &col = m_kinds[size_t(column)];
    if (col.width > 0 ? !part.fixed : !part.hasOffsets()) return QVariant(QMetaType(metaTypeForOid(oid)));
    if (col.width > 0) {
        const char *p = part.fixed.get() + size_t(i) * size_t(col.width);
        switch (col.kind) {
        case rowstore::Kind::Bool: return QVariant(*p != 0);
        case rowstore::Kind::Int16: return QVariant(int(qFromUnaligned<qint16>(p)));
        case rowstore::Kind::Int32: return QVariant(qFromUnaligned<qint32>(p));
        // Widened to 64 bits, because an oid such as 3000000000 would turn negative in an int.
        case rowstore::Kind::UInt32: return QVariant(qlonglong(qFromUnaligned<quint32>(p)));
        case rowstore::Kind::Int64: return QVariant(qlonglong(qFromUnaligned<qint64>(p)));
        // Widening 0.1f directly gives 0.10000000149..., while its shortest text "0.1" reads back
        // as 0.1. Infinities and NaN skip the text step.
        case rowstore::Kind::Float32: {
            const float f = qFromUnaligned<float>(p);
            if (!std::isfinite(f)) return QVariant(double(f));
            // The shortest text of the float, read as a double, as its text form would be.
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, f);
            return QVariant(QByteArray::fromRawData(buf, int(r.ptr - buf)).toDouble());
        }
        case rowstore::Kind::Float64: return QVariant(qFromUnaligned<double>(p));
        case rowstore::Kind::Numeric: return QVariant(qFromUnaligned<double>(p));
        case rowstore::Kind::Date: return QVariant(rowstore::dateFromDays(qFromUnaligned<qint32>(p)));
        case rowstore::Kind::Timestamp: return QVariant(rowstore::timestampFromMicros(qFromUnaligned<qint64>(p)));
        default: return {};
        }
    }
    const quint32 start = part.offset(size_t(i));
    const char *p = part.arena.data() + start;
    const int stored = int(part.offset(size_t(i) + 1) - start);
    switch (col.kind) {
    case rowstore::Kind::Utf8: return QVariant(QString::fromUtf8(p, stored));
    case rowstore::Kind::Bytes: return QVariant(QByteArray(p, stored));
    // A stored text value ends with a NUL that the arena counts in its length, so one is taken off
    // here.
    default: return convertPgValue(p, stored - 1, oid);
    }
}

// Reads the numbers straight from the fixed arrays, row by row, and writes each key to the place
// outAt names, so the cells may come in any order. A Float32 column has a width but no case below,
// so it ends in false as texts do.
bool RowStore::sortNumbers(const int *storeRows, const int *outAt, size_t count, int column, CellSortKey *out) const
{
    if (column < 0 || column >= int(m_kinds.size())) return false;
    const Column &col = m_kinds[size_t(column)];
    if (col.width <= 0) return false;
    // One loop per kind, the kind's reading inlined in it.
    const auto run = [&](auto read) {
        for (size_t i = 0; i < count; ++i) {
            CellSortKey &k = out[outAt[i]];
            const int row = storeRows[i];
            if (row < 0 || row >= m_rows) {
                k.kind = kNoSortKey;
                continue;
            }
            const auto &part = m_chunks[size_t(row >> kChunkShift)]->parts[size_t(column)];
            const int at = row & (kChunkRows - 1);
            if (!part.nulls.empty() && (part.nulls[size_t(at) >> 6] >> (at & 63) & 1)) {
                k.kind = 0;
                continue;
            }
            if (!part.fixed) {
                k.kind = kNoSortKey;
                continue;
            }
            k.kind = read(part.fixed.get() + size_t(at) * size_t(col.width), k.num) ? 1 : kNoSortKey;
        }
    };
    switch (col.kind) {
    case rowstore::Kind::Bool: run([](const char *p, double &n) { n = *p != 0 ? 1 : 0; return true; }); return true;
    case rowstore::Kind::Int16: run([](const char *p, double &n) { n = qFromUnaligned<qint16>(p); return true; }); return true;
    case rowstore::Kind::Int32: run([](const char *p, double &n) { n = qFromUnaligned<qint32>(p); return true; }); return true;
    case rowstore::Kind::UInt32:
        run([](const char *p, double &n) { n = double(qlonglong(qFromUnaligned<quint32>(p))); return true; });
        return true;
    // A double holds whole numbers exactly up to 2^53; larger neighbours can get the same key.
    case rowstore::Kind::Int64: run([](const char *p, double &n) { n = double(qFromUnaligned<qint64>(p)); return true; }); return true;
    case rowstore::Kind::Float64:
    case rowstore::Kind::Numeric: run([](const char *p, double &n) { n = qFromUnaligned<double>(p); return true; }); return true;
    case rowstore::Kind::Date:
        run([](const char *p, double &n) {
            const qint32 days = qFromUnaligned<qint32>(p);
            if (days == std::numeric_limits<qint32>::max() || days == std::numeric_limits<qint32>::min()) return false;
            // Dates and time stamps share one scale: day 0 and 0 microseconds both give 2451545 *
            // 86400000, so a date equals midnight of its day.
            n = double(rowstore::kJulian2000 + days) * 86400000.0;
            return true;
        });
        return true;
    case rowstore::Kind::Timestamp:
        run([](const char *p, double &n) {
            const qint64 us = qFromUnaligned<qint64>(p);
            if (us == std::numeric_limits<qint64>::max() || us == std::numeric_limits<qint64>::min()) return false;
            // Rounds to milliseconds just as timestampFromMicros() does, so the order agrees with
            // the values shown.
            n = double(rowstore::kJulian2000 * rowstore::kMsPerDay + rowstore::floorDiv(us + 500, 1000));
            return true;
        });
        return true;
    default: return false;
    }
}

// Only the last chunk is trimmed; append() shrinks the arenas of each earlier one when it starts
// the next. m_lastTrimmed records that the fixed arrays are now shorter, which append() and
// memoryBytes() both rely on.
void RowStore::finish()
{
    if (m_chunks.empty()) return;
    Chunk &last = *m_chunks.back();
    for (size_t k = 0; k < last.parts.size(); ++k) last.parts[k].trim(last.rows, m_kinds[k].width);
    m_lastTrimmed = true;
}

size_t RowStore::memoryBytes() const
{
    size_t n = 0;
    for (size_t ci = 0; ci < m_chunks.size(); ++ci) {
        const auto &c = m_chunks[ci];
        const bool trimmed = m_lastTrimmed && ci + 1 == m_chunks.size();
        for (size_t k = 0; k < c->parts.size(); ++k) {
            const auto &part = c->parts[k];
            // The fixed arrays do not know their own size, so it is worked out: the rows held for
            // a trimmed last chunk, the full kChunkRows for the others. Vectors are counted by
            // capacity, which includes what they reserved but do not use.
            n += (part.fixed ? size_t(trimmed ? std::max(c->rows, 1) : kChunkRows) * size_t(m_kinds[k].width) : 0)
                 + part.offsets16.capacity() * sizeof(quint16) + part.offsets32.capacity() * sizeof(quint32)
                 + part.arena.capacity() + part.nulls.capacity() * sizeof(quint64);
        }
    }
    return n;
}
