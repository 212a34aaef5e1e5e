#pragma once
// Rich text memos stored as RTF, which the dealers' programs write too, to and from a Qt text
// document. The subset is what the memo toolbars make: paragraphs with left, centre, right or
// justified alignment, line breaks and tabs, bold, italic, underline, the font name and size,
// and the text as plain characters, "\'xx" bytes of the Turkish code page 1254 and "\u"
// Unicode escapes. Everything else a reader meets (colours, style sheets, pictures, fields) is
// skipped and its visible text kept.

#include <QString>

class QTextDocument;

// True when the text is an RTF document ("{\rtf" at its start, blanks before it allowed).
bool IsRtfText(const QString &text);

// Fills the document from the RTF (the document is cleared first). A text that is not RTF
// becomes the document's plain text.
void RtfToDocument(const QString &rtf, QTextDocument *document);

// The document as RTF: code page 1254, a font table of the fonts it uses, one "\par" per
// paragraph; characters beyond ASCII as "\uN" followed by their code-page byte (or "?"), so
// that readers with and without Unicode support show them.
QString DocumentToRtf(const QTextDocument *document);

// The visible text of an RTF memo, paragraphs separated by "\n"; a text that is not RTF comes
// back unchanged.
QString RtfToPlainText(const QString &rtf);
