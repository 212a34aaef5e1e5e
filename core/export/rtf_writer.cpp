/*
 * Builds RTF as plain strings and writes it through a temporary file. Texts go through RtfText
 * first, are joined with raw RTF into a body, wrapped by RtfDocument and saved by WriteRtfFile.
 */
#include "core/export/rtf_writer.h"

#include "core/export/export_table.h"

#include <QFile>

QString RtfText(const QString &s)
{
    QString out;
    for (const QChar ch : s) {
        const ushort u = ch.unicode();
        if (ch == u'\\' || ch == u'{' || ch == u'}') out += u'\\' + QString(ch);
        else if (u == u'\t') out += QStringLiteral("\\tab ");
        else if (u == u'\n') out += QStringLiteral("\\line ");
        else if (u < 0x20) continue;
        else if (u < 0x80) out += ch;
        else out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
    }
    return out;
}

// Raw RTF: passing it through RtfText would escape its braces.
QString RtfPageNumber()
{
    return QStringLiteral("{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}");
}

QString RtfDocument(const QString &body)
{
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\uc1\\paperw11906\\paperh16838"
                          "\\margl1134\\margr1134\\margt1134\\margb1134\\f0\\fs20\n")
           + body + QStringLiteral("}\n");
}

QString WriteRtfFile(const QString &fileName, const QString &rtf)
{
    return WriteViaTemporary(fileName,
                             [&rtf](const QString &tmp) -> QString {
                                 QFile f(tmp);
                                 if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return f.errorString();
                                 const QByteArray bytes = rtf.toLatin1();   // pure ASCII: everything else is escaped
                                 if (f.write(bytes) != bytes.size()) return f.errorString();
                                 f.close();
                                 // Checked after close(), since buffered bytes may fail only when
                                 // flushed there.
                                 return f.error() == QFileDevice::NoError ? QString() : f.errorString();
                             })
        .error;
}
