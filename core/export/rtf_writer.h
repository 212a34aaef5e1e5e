#pragma once
// Word documents written as RTF: the text escaping, the document frame (A4 portrait, 2 cm
// margins, Arial 10 pt, Turkish code page), the page-number field, and the write of the file
// through a temporary one. Callers build the body with RTF's own paragraph and tab words.

#include <QString>

// Text for an RTF document: control characters escaped, tabs and line breaks as RTF words,
// everything beyond ASCII as a Unicode escape with "?" for readers that know none.
QString RtfText(const QString &s);
// The running page number, for a header or footer.
QString RtfPageNumber();
// The whole document around the body (header and footer groups belong in the body).
QString RtfDocument(const QString &body);
// Writes the document (pure ASCII after escaping) through a temporary file; the error, empty
// on success.
QString WriteRtfFile(const QString &fileName, const QString &rtf);
