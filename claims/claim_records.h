#pragma once
// The fixed-width records of the files exchanged with the manufacturer. A record is a byte
// line in the Turkish Windows code page (characters it lacks become "?"); fields are cut or
// filled to their width on bytes, so a Turkish letter takes one position as in the files.
// Files end every line with CR LF and carry no byte-order mark.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

using ClaimRecord = QByteArray;
using ClaimRecords = QList<ClaimRecord>;

// Text left-aligned, cut to `width` or filled with blanks.
QByteArray FixedText(const QString &text, int width);
// The same for a UTF-8 text (as the server sends it).
QByteArray FixedBytes(const QByteArray &utf8, int width);
// Text only cut to `width` (the trailer label).
QByteArray CutRecordText(const QString &text, int width);
QByteArray RecBlanks(int width);
// A number rounded half to even, right-aligned with zeros before it (before a minus sign too);
// a wider number keeps its leading characters.
QByteArray FixedNumber(double value, int width);
// A date is empty when it is null or lies less than 100 days after 30 December 1899.
bool IsEmptyClaimDate(const QVariant &value);
// "yymmdd"; a null value is written as the date value 0 (30 December 1899).
QByteArray YyMmDd(const QVariant &value);

// The bytes of a whole file: each record followed by CR LF.
QByteArray ClaimFileBytes(const ClaimRecords &records);
// Writes the records to a temporary file beside `path` and renames it into place, so a
// failed write leaves any earlier file whole. Throws DbError with the reason.
void WriteClaimFile(const QString &path, const ClaimRecords &records);
// The records as the memo shows them.
QString ClaimRecordText(const ClaimRecord &record);

// The lines of a file read back: CR LF, LF or CR ends; the last line may lack one.
ClaimRecords SplitClaimFile(const QByteArray &bytes);

// A field of a read record: 1-based position and length; fewer bytes when the line is
// shorter; decoded from the code page.
QString RecordField(const ClaimRecord &record, int pos, int len);
