/*
 * Converts text to and from a single-byte code page, one character at a time. Decoding indexes
 * kHigh directly, while encoding looks the character up in a hash built from that same array, so
 * an edit to kHigh changes both directions. ASCII bypasses both tables.
 */
#include "core/text/cp1254.h"

#include <QHash>

namespace {

// Bytes 0x80..0xFF; 0x00..0x7F are ASCII.
constexpr char16_t kHigh[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,
};

const QHash<char16_t, unsigned char> &reverseTable()
{
    // Built on the first call and shared afterwards; C++ makes this initialisation thread-safe.
    // The values in kHigh must stay distinct, as a duplicate would keep only its later byte and
    // break the round trip.
    static const QHash<char16_t, unsigned char> table = [] {
        QHash<char16_t, unsigned char> t;
        for (int i = 0; i < 128; ++i) t.insert(kHigh[i], static_cast<unsigned char>(0x80 + i));
        return t;
    }();
    return table;
}

} // namespace

// Byte 0x80 reads kHigh[0] and gives 0x20AC; byte 0xFF reads the last element, kHigh[127].
char16_t Cp1254ToUnicode(unsigned char byte) { return byte < 0x80 ? char16_t(byte) : kHigh[byte - 0x80]; }

int UnicodeToCp1254(char16_t ch)
{
    if (ch < 0x80) return ch;
    const auto &t = reverseTable();
    const auto it = t.constFind(ch);
    return it == t.cend() ? -1 : int(it.value());
}

QString FromCp1254(const QByteArray &bytes)
{
    // Each byte yields exactly one UTF-16 unit, so the loop fills the whole uninitialised buffer.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) d[i] = QChar(Cp1254ToUnicode(static_cast<unsigned char>(bytes[i])));
    return out;
}

QByteArray ToCp1254(const QString &text, char replacement)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character in two units; skipping the second keeps it to one
        // replacement, so `a`, a pair and `b` become three bytes. A lone surrogate falls through
        // to the lookup, finds nothing and is replaced as well.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(replacement);
            ++i;
            continue;
        }
        const int b = UnicodeToCp1254(c.unicode());
        out.append(b < 0 ? replacement : char(b));
    }
    return out;
}

// Stops at the first character without a byte; an empty text counts as encodable.
bool IsCp1254Encodable(const QString &text)
{
    for (const QChar c : text)
        if (UnicodeToCp1254(c.unicode()) < 0) return false;
    return true;
}
