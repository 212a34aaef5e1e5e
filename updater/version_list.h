#pragma once
// The version list of the update server ("Versiyonlar.txt"): lines KEY=<version>, optionally
// KEY_TARIH=<date>, KEY_SHA256=<hex digest of the archive> and KEY_IMZA=<the publisher's
// signature, base64>.

#include <QDateTime>
#include <QString>
#include <QStringList>

// The value of the first line that begins with `prefix` (for instance "TORVELA="): the rest of
// the line, at most 255 characters, trimmed; empty when no line begins so.
QString DegerBul(const QStringList &lines, const QString &prefix);

// A list date: dd.MM.yyyy (optionally followed by a time) or ISO yyyy-MM-dd[Thh:mm[:ss]];
// an invalid QDateTime when the text is no date.
QDateTime ParseListDate(const QString &text);

struct WebModuleEntry {
    QString version;
    QDateTime date;      // invalid when not given
    QByteArray sha256;   // raw digest; empty when not given or malformed
    bool badDigest = false;   // a KEY_SHA256 line whose value is not 64 hex digits
    QString signature;        // base64 as given; empty when not given
};

WebModuleEntry WebModuleFromList(const QStringList &lines, const QString &key);
// The list's text cut into lines (CR LF, LF or CR).
QStringList ListLines(const QByteArray &body);
