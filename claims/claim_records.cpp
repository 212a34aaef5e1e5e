/*
 * Turns values into the fixed-width byte fields of a claim record, writes whole files of such
 * records, and splits a file read back into records and fields. Text is converted to the code page
 * before it is cut or filled, so widths and positions count bytes of the file, not characters.
 */
#include "claims/claim_records.h"

#include "core/db/pg_connection.h"
#include "core/text/cp1254.h"
#include "core/text/text_helpers.h"

#include <QFileInfo>
#include <QSaveFile>

QByteArray FixedText(const QString &text, int width)
{
    QByteArray b = ToCp1254(text, '?');
    if (b.size() > width) b.truncate(width);
    else if (b.size() < width) b.append(width - b.size(), ' ');
    return b;
}

QByteArray FixedBytes(const QByteArray &utf8, int width)
{
    // A byte of 0x80 or more belongs to a multi-byte UTF-8 letter, so the text must be decoded
    // first; plain ASCII is the same in both encodings and can be cut directly.
    for (const char c : utf8)
        if (uchar(c) >= 0x80) return FixedText(QString::fromUtf8(utf8), width);
    QByteArray b = utf8.left(width);
    if (b.size() < width) b.append(width - b.size(), ' ');
    return b;
}

QByteArray CutRecordText(const QString &text, int width)
{
    QByteArray b = ToCp1254(text, '?');
    if (b.size() > width) b.truncate(width);
    return b;
}

QByteArray RecBlanks(int width) { return QByteArray(width, ' '); }

QByteArray FixedNumber(double value, int width)
{
    QByteArray b = PadNumber(QString(), width, QLatin1Char('0'), value, NumberRounding::HalfToEven).toLatin1();
    if (b.size() > width) b.truncate(width);
    return b;
}

namespace {
const QDate kDateZero(1899, 12, 30);

QDate dateOf(const QVariant &value)
{
    if (value.isNull() || !value.isValid()) return {};
    if (value.metaType().id() == QMetaType::QDateTime) return value.toDateTime().date();
    return value.toDate();
}
}   // namespace

bool IsEmptyClaimDate(const QVariant &value)
{
    const QDate d = dateOf(value);
    // 30 December 1899 plus 100 days is 9 April 1900, the first date that counts as filled in.
    return !d.isValid() || d < kDateZero.addDays(100);
}

QByteArray YyMmDd(const QVariant &value)
{
    QDate d = dateOf(value);
    // So a null value gives "991230" and not a blank field.
    if (!d.isValid()) d = kDateZero;
    return d.toString(QStringLiteral("yyMMdd")).toLatin1();
}

QByteArray ClaimFileBytes(const ClaimRecords &records)
{
    qsizetype size = 0;
    for (const ClaimRecord &r : records) size += r.size() + 2;
    QByteArray out;
    out.reserve(size);
    for (const ClaimRecord &r : records) {
        out += r;
        out += "\r\n";
    }
    return out;
}

void WriteClaimFile(const QString &path, const ClaimRecords &records)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, f.errorString()));
    const QByteArray bytes = ClaimFileBytes(records);
    // The rename happens in commit(); a short write throws before it is reached.
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw DbError(QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, f.errorString()));
}

QString ClaimRecordText(const ClaimRecord &record) { return FromCp1254(record); }

ClaimRecords SplitClaimFile(const QByteArray &bytes)
{
    ClaimRecords lines;
    qsizetype from = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        lines << bytes.mid(from, i - from);
        // CR LF is one line end. An empty line stays in the list as an empty record, which keeps
        // the line numbers of messages true.
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
        from = i + 1;
    }
    if (from < n) lines << bytes.mid(from);
    return lines;
}

QString RecordField(const ClaimRecord &record, int pos, int len)
{
    if (pos < 1 || pos > record.size()) return {};
    return FromCp1254(record.mid(pos - 1, len));
}
