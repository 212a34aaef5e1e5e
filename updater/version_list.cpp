/*
 * Turns the text of the downloaded version list into one entry per module. ListLines cuts the body
 * into lines, and WebModuleFromList picks a key's version, date, digest and signature out of them
 * through DegerBul, one search per field.
 */
#include "updater/version_list.h"

#include <QRegularExpression>

QString DegerBul(const QStringList &lines, const QString &prefix)
{
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(prefix, Qt::CaseInsensitive)) return line.mid(prefix.size(), 255).trimmed();
    }
    return {};
}

QDateTime ParseListDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    static const QStringList formats = {
        QStringLiteral("dd.MM.yyyy HH:mm:ss"), QStringLiteral("dd.MM.yyyy HH:mm"), QStringLiteral("d.M.yyyy"),
        QStringLiteral("dd.MM.yyyy"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-ddTHH:mm"), QStringLiteral("yyyy-MM-dd"),
    };
    for (const QString &f : formats) {
        const QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid()) return d;
    }
    return {};
}

WebModuleEntry WebModuleFromList(const QStringList &lines, const QString &key)
{
    WebModuleEntry e;
    // The '=' belongs to the prefix, so the search for the version cannot stop at the key's
    // _TARIH=, _SHA256= or _IMZA= line.
    e.version = DegerBul(lines, key + u'=');
    const QString date = DegerBul(lines, key + QStringLiteral("_TARIH="));
    if (!date.isEmpty()) e.date = ParseListDate(date);
    const QString digest = DegerBul(lines, key + QStringLiteral("_SHA256="));
    if (!digest.isEmpty()) {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
        // Checked before decoding, because fromHex skips characters that are no hex digits; 64
        // digits give 32 bytes.
        if (hex.match(digest).hasMatch())
            e.sha256 = QByteArray::fromHex(digest.toLatin1());
        else
            e.badDigest = true;
    }
    e.signature = DegerBul(lines, key + QStringLiteral("_IMZA="));
    return e;
}

QStringList ListLines(const QByteArray &body)
{
    QString text = QString::fromUtf8(body);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Must follow the CR LF step: done first, it would turn each pair into two line ends and add
    // empty lines.
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}
