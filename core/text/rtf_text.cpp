/*
 * Converts rich text memos between RTF and a Qt text document. For reading, a hand-written scanner
 * goes through the text once, keeping a stack of formatting states for the braces and collecting
 * paragraphs of equally formatted runs; a second step then writes these into the document through
 * a cursor. Writing goes the other way, block by block, and puts the font table together last
 * because fonts get their numbers as they are met. The plain text form uses the reading path with
 * a temporary document.
 */
#include "core/text/rtf_text.h"

#include "core/text/cp1254.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>

namespace {

// What a group of the RTF sets; a closing brace brings back the state of its opening.
struct GroupState {
    bool bold = false, italic = false, underline = false;
    int font = -1;           // \fN, -1: the default font
    int halfPoints = 24;     // \fsN
    Qt::Alignment align = Qt::AlignLeft;
    int uc = 1;              // characters that follow a \u as its fallback
    // Copied with the rest of the state, so a group nested in a skipped one is skipped too.
    enum Dest { Text, FontTable, Skip } dest = Text;
};

struct Run {
    QString text;
    GroupState state;
};

struct Paragraph {
    QList<Run> runs;
    Qt::Alignment align = Qt::AlignLeft;
};

// Destinations whose content is not part of the visible text.
bool skippedDestination(const QString &word)
{
    // Needed for words that come without the \* mark; a marked word other than fonttbl is skipped
    // whether or not it is listed.
    static const QStringList words{QStringLiteral("colortbl"), QStringLiteral("stylesheet"), QStringLiteral("info"),
                                   QStringLiteral("pict"),     QStringLiteral("header"),     QStringLiteral("footer"),
                                   QStringLiteral("headerl"),  QStringLiteral("headerr"),    QStringLiteral("headerf"),
                                   QStringLiteral("footerl"),  QStringLiteral("footerr"),    QStringLiteral("footerf"),
                                   QStringLiteral("footnote"), QStringLiteral("fldinst"),    QStringLiteral("object"),
                                   QStringLiteral("listtable"), QStringLiteral("listoverridetable"), QStringLiteral("rsidtbl"),
                                   QStringLiteral("generator"), QStringLiteral("xmlnstbl"),  QStringLiteral("themedata"),
                                   QStringLiteral("colorschememapping"), QStringLiteral("latentstyles"),
                                   QStringLiteral("datastore"), QStringLiteral("filetbl"),   QStringLiteral("revtbl")};
    return words.contains(word);
}

// Call read() once, then fill(). The reader keeps only a reference to the RTF, so the string must
// outlive it.
class RtfReader {
public:
    explicit RtfReader(const QString &s) : m_s(s) {}

    // Each pass of the loop takes one brace, character, control symbol or control word. Visible
    // characters reach the runs through text() or append(); formatting words only change the
    // current state, which the next character carries with it.
    void read()
    {
        QList<GroupState> stack;
        GroupState st;
        bool starDestination = false;
        int skipFallback = 0;   // fallback characters of a \u still to drop
        QString fontName;
        int fontNo = -1;
        const qsizetype n = m_s.size();
        qsizetype i = 0;
        // Takes one character to where the current destination wants it. Fallback characters are
        // counted off first, so they reach neither the text nor a font name.
        const auto text = [&](QChar c) {
            if (skipFallback > 0) {
                --skipFallback;
                return;
            }
            if (st.dest == GroupState::FontTable) {
                // A semicolon closes a font's name, so tables with and without a group for each
                // font both work.
                if (c == u';') {
                    if (fontNo >= 0) m_fonts.insert(fontNo, fontName.trimmed());
                    fontName.clear();
                } else {
                    fontName += c;
                }
                return;
            }
            if (st.dest != GroupState::Text) return;
            append(QString(c), st);
        };
        while (i < n) {
            const QChar c = m_s.at(i);
            if (c == u'{') {
                stack.append(st);
                starDestination = false;
                ++i;
                continue;
            }
            if (c == u'}') {
                // A name closed by the end of its group instead of a semicolon is stored here.
                if (st.dest == GroupState::FontTable && fontNo >= 0 && !fontName.trimmed().isEmpty())
                    m_fonts.insert(fontNo, fontName.trimmed().remove(u';'));
                if (!stack.isEmpty()) st = stack.takeLast();
                // The name is kept while still inside the table: in "{\f0 Abc{\*\falt Def};}" the
                // inner group must not wipe "Abc" before its semicolon comes.
                if (st.dest != GroupState::FontTable) fontName.clear();
                // Otherwise a fallback cut short by the end of its group would swallow visible
                // text after it.
                skipFallback = 0;
                ++i;
                continue;
            }
            // Raw line ends are no part of the text; a paragraph ends at \par or at a backslash
            // before a line end.
            if (c == u'\r' || c == u'\n') {
                ++i;
                continue;
            }
            if (c != u'\\') {
                text(c);
                ++i;
                continue;
            }
            // A control word or symbol.
            ++i;
            if (i >= n) break;
            const QChar d = m_s.at(i);
            if (!d.isLetter() || d.unicode() > 0x7F) {
                ++i;
                if (d == u'\'') {
                    // Two digits must be left. A cut or invalid byte is dropped, and the index may
                    // then pass the end, which stops the loop.
                    const bool ok2 = i + 2 <= n;
                    bool ok = false;
                    const int byte = ok2 ? m_s.mid(i, 2).toInt(&ok, 16) : 0;
                    i += 2;
                    if (ok) text(QChar(Cp1254ToUnicode(static_cast<unsigned char>(byte))));
                } else if (d == u'*') {
                    starDestination = true;
                } else if (d == u'~') {
                    text(QChar(0x00A0));
                } else if (d == u'_') {
                    text(QChar(u'-'));
                } else if (d == u'\\' || d == u'{' || d == u'}') {
                    text(d);
                } else if (d == u'\r' || d == u'\n') {
                    if (st.dest == GroupState::Text) endParagraph(st);
                }
                continue;
            }
            qsizetype a = i;
            while (i < n && m_s.at(i).isLetter() && m_s.at(i).unicode() < 0x80) ++i;
            const QString word = m_s.mid(a, i - a);
            bool hasNumber = false;
            int number = 0;
            if (i < n && (m_s.at(i) == u'-' || m_s.at(i).isDigit())) {
                a = i;
                ++i;
                while (i < n && m_s.at(i).isDigit()) ++i;
                number = m_s.mid(a, i - a).toInt(&hasNumber);
            }
            if (i < n && m_s.at(i) == u' ') ++i;   // the delimiter belongs to the word

            if (skipFallback > 0 && word != QLatin1String("u")) {
                --skipFallback;   // a control word stands for one fallback character
                continue;
            }
            if (word == QLatin1String("fonttbl")) {
                st.dest = GroupState::FontTable;
                fontName.clear();
                fontNo = -1;
            } else if (starDestination || skippedDestination(word)) {
                st.dest = GroupState::Skip;
                starDestination = false;
            } else if (st.dest == GroupState::FontTable) {
                if (word == QLatin1String("f") && hasNumber) {
                    fontNo = number;
                    fontName.clear();
                }
            } else if (word == QLatin1String("par")) {
                if (st.dest == GroupState::Text) endParagraph(st);
            } else if (word == QLatin1String("line")) {
                text(QChar(QChar::LineSeparator));
            } else if (word == QLatin1String("tab")) {
                text(QChar(u'\t'));
            } else if (word == QLatin1String("u") && hasNumber) {
                // Codes above 32767 are written as negative numbers: -10179 + 65536 = 55357, the
                // first half of a surrogate pair. The halves are appended one after the other and
                // form the pair in the string.
                const int code = number < 0 ? number + 65536 : number;
                if (st.dest == GroupState::Text) append(QString(QChar(char16_t(code))), st);
                skipFallback = st.uc;
            } else if (word == QLatin1String("uc") && hasNumber) {
                st.uc = qMax(0, number);
            } else if (word == QLatin1String("b")) {
                st.bold = !hasNumber || number != 0;
            } else if (word == QLatin1String("i")) {
                st.italic = !hasNumber || number != 0;
            } else if (word == QLatin1String("ul")) {
                st.underline = !hasNumber || number != 0;
            } else if (word == QLatin1String("ulnone")) {
                st.underline = false;
            } else if (word == QLatin1String("f") && hasNumber) {
                st.font = number;
            } else if (word == QLatin1String("deff") && hasNumber) {
                m_defaultFont = number;
            } else if (word == QLatin1String("fs") && hasNumber) {
                if (number > 0) st.halfPoints = number;
            } else if (word == QLatin1String("plain")) {
                // Resets the character format only; the alignment stays until \pard or another
                // alignment word.
                st.bold = st.italic = st.underline = false;
                st.font = -1;
                st.halfPoints = 24;
            } else if (word == QLatin1String("pard")) {
                st.align = Qt::AlignLeft;
            } else if (word == QLatin1String("ql")) {
                st.align = Qt::AlignLeft;
            } else if (word == QLatin1String("qc")) {
                st.align = Qt::AlignHCenter;
            } else if (word == QLatin1String("qr")) {
                st.align = Qt::AlignRight;
            } else if (word == QLatin1String("qj")) {
                st.align = Qt::AlignJustify;
            }
            starDestination = false;
        }
        // Text after the last \par still makes a paragraph, while RTF that ends in \par gets no
        // empty one added. So the one \par per block that DocumentToRtf writes gives back the same
        // number of paragraphs.
        if (!m_current.runs.isEmpty()) {
            m_current.align = st.align;
            m_paragraphs.append(m_current);
        }
    }

    void fill(QTextDocument *doc) const
    {
        doc->clear();
        QTextCursor cur(doc);
        bool first = true;
        for (const Paragraph &p : m_paragraphs) {
            QTextBlockFormat bf;
            bf.setAlignment(p.align);
            // A cleared document already has one empty block; inserting one for the first
            // paragraph too would leave a blank line on top.
            if (first) cur.setBlockFormat(bf);
            else cur.insertBlock(bf);
            first = false;
            for (const Run &r : p.runs) cur.insertText(r.text, charFormat(r.state, doc));
        }
    }

private:
    // Joins the text to the last run when the character format is equal, so single characters
    // build up whole runs instead of one run each.
    void append(const QString &t, const GroupState &st)
    {
        if (!m_current.runs.isEmpty()) {
            const GroupState &last = m_current.runs.last().state;
            if (last.bold == st.bold && last.italic == st.italic && last.underline == st.underline && last.font == st.font
                && last.halfPoints == st.halfPoints) {
                m_current.runs.last().text += t;
                m_current.align = st.align;
                return;
            }
        }
        m_current.runs.append({t, st});
        m_current.align = st.align;
    }

    void endParagraph(const GroupState &st)
    {
        // A paragraph with text got its alignment in append(); an empty one has only the current
        // state to take it from.
        if (m_current.runs.isEmpty()) m_current.align = st.align;
        m_paragraphs.append(m_current);
        m_current = Paragraph();
    }

    QTextCharFormat charFormat(const GroupState &st, const QTextDocument *doc) const
    {
        QTextCharFormat f;
        f.setFontWeight(st.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(st.italic);
        f.setFontUnderline(st.underline);
        // Looked up after the whole text is read, so the font table and \deff may come in either
        // order. A number missing from the table gives the document's default font.
        const QString family = m_fonts.value(st.font < 0 ? m_defaultFont : st.font);
        f.setFontFamilies(QStringList{family.isEmpty() ? doc->defaultFont().family() : family});
        f.setFontPointSize(st.halfPoints / 2.0);
        return f;
    }

    const QString &m_s;
    QHash<int, QString> m_fonts;
    int m_defaultFont = 0;
    QList<Paragraph> m_paragraphs;
    Paragraph m_current;
};

QString familyOf(const QTextCharFormat &f, const QTextDocument *doc)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) return families.first();
    return doc->defaultFont().family();
}

double pointSizeOf(const QTextCharFormat &f, const QTextDocument *doc)
{
    const double pt = f.fontPointSize();
    if (pt > 0) return pt;
    // Qt reports -1 here when the default font is sized in pixels; 10 points are used then.
    const double d = doc->defaultFont().pointSizeF();
    return d > 0 ? d : 10;
}

// Text of one run: RTF's special characters escaped, tabs and line breaks as words, others
// beyond ASCII as \u with the code-page byte as fallback. The document writer's RtfText
// (core/export/rtf_writer.h) falls back to "?", which some readers (unrtf among them) take
// together with the letter after it; a memo the dealers' programs read back needs the byte.
QString escaped(const QString &s)
{
    QString out;
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (ch == u'\\' || ch == u'{' || ch == u'}') out += u'\\' + QString(ch);
        else if (u == u'\t') out += QStringLiteral("\\tab ");
        else if (u == QChar::LineSeparator || u == u'\n') out += QStringLiteral("\\line ");
        else if (u == 0x00A0) out += QStringLiteral("\\~");
        else if (u < 0x20) continue;
        else if (u < 0x80) out += ch;
        else {
            const int b = UnicodeToCp1254(u);
            out += QStringLiteral("\\u%1").arg(int(qint16(u)));
            out += b < 0 ? QStringLiteral("?") : QStringLiteral("\\'%1").arg(b, 2, 16, QChar(u'0'));
        }
    }
    return out;
}

} // namespace

bool IsRtfText(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    return text.mid(i, 5) == QLatin1String("{\\rtf");
}

void RtfToDocument(const QString &rtf, QTextDocument *document)
{
    if (!IsRtfText(rtf)) {
        document->setPlainText(rtf);
        return;
    }
    RtfReader r(rtf);
    r.read();
    r.fill(document);
}

QString DocumentToRtf(const QTextDocument *document)
{
    QStringList fonts;
    const auto fontIndex = [&fonts](const QString &family) {
        qsizetype i = fonts.indexOf(family);
        if (i < 0) {
            fonts.append(family);
            i = fonts.size() - 1;
        }
        return int(i);
    };
    // Takes number 0, the one \deff0 in the header refers to.
    fontIndex(document->defaultFont().family());
    QString body;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        body += QStringLiteral("\\pard");
        if (a & Qt::AlignHCenter) body += QStringLiteral("\\qc");
        else if (a & Qt::AlignRight) body += QStringLiteral("\\qr");
        else if (a & Qt::AlignJustify) body += QStringLiteral("\\qj");
        else body += QStringLiteral("\\ql");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const QTextCharFormat f = frag.charFormat();
            // Sizes go out in half points, so 10.5 points become \fs21.
            QString words = QStringLiteral("\\f%1\\fs%2").arg(fontIndex(familyOf(f, document))).arg(qRound(pointSizeOf(f, document) * 2));
            if (f.fontWeight() >= QFont::Bold) words += QStringLiteral("\\b");
            if (f.fontItalic()) words += QStringLiteral("\\i");
            if (f.fontUnderline()) words += QStringLiteral("\\ul");
            // The braces end the formatting with the fragment, so nothing needs switching off. The
            // blank ends the last control word and is not part of the text.
            body += u'{' + words + u' ' + escaped(frag.text()) + u'}';
        }
        body += QStringLiteral("\\par\n");
    }
    // The table can be built only now that the body has given each font its number.
    QString table;
    for (int i = 0; i < fonts.size(); ++i)
        table += QStringLiteral("{\\f%1\\fnil\\fcharset162 %2;}").arg(i).arg(escaped(fonts.at(i)));
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1254\\deff0\\uc1{\\fonttbl%1}\n").arg(table) + body + QStringLiteral("}\n");
}

QString RtfToPlainText(const QString &rtf)
{
    if (!IsRtfText(rtf)) return rtf;
    QTextDocument doc;
    RtfToDocument(rtf, &doc);
    return doc.toPlainText().replace(QChar(QChar::LineSeparator), u'\n');
}
