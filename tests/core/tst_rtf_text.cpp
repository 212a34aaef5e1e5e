// RTF memos to and from a text document: the toolbar's formats survive a round trip, RTF as
// the dealers' side writes it (\'xx bytes of code page 1254, \u escapes, skipped groups) reads
// back as its text, our RTF is read by an independent reader (unrtf, its HTML output) with the Turkish letters
// intact, and the bound rich editor leaves a memo that is not RTF as it was unless edited.
#include "core/db/dataset.h"
#include "core/text/rtf_text.h"
#include "core/ui/rich_text_editor.h"
#include "tests/support/test_main.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// A document of one paragraph per (text, format, alignment).
struct Piece {
    QString text;
    bool bold = false, italic = false, underline = false;
    QString font = u"Arial"_s;
    double size = 10;
    Qt::Alignment align = Qt::AlignLeft;
};

void build(QTextDocument &doc, const QList<Piece> &pieces)
{
    QTextCursor c(&doc);
    bool first = true;
    for (const Piece &p : pieces) {
        QTextBlockFormat bf;
        bf.setAlignment(p.align);
        if (first) c.setBlockFormat(bf);
        else c.insertBlock(bf);
        first = false;
        QTextCharFormat f;
        f.setFontWeight(p.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(p.italic);
        f.setFontUnderline(p.underline);
        f.setFontFamilies({p.font});
        f.setFontPointSize(p.size);
        c.insertText(p.text, f);
    }
}

// Paragraph by paragraph: alignment, then each fragment's text and format.
QStringList describe(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString s = QString::number(int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask)) + u':';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            s += u'[' + it.fragment().text() + u'|' + f.fontFamilies().toStringList().value(0) + u'|'
                 + QString::number(f.fontPointSize()) + (f.fontWeight() >= QFont::Bold ? u"|b"_s : QString())
                 + (f.fontItalic() ? u"|i"_s : QString()) + (f.fontUnderline() ? u"|u"_s : QString()) + u']';
        }
        out << s;
    }
    return out;
}

} // namespace

class TstRtfText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QList<Piece>>("pieces");
        QTest::newRow("plain paragraphs") << QList<Piece>{{u"Birinci satır"_s}, {u"İkinci satır"_s}};
        QTest::newRow("bold italic underline")
            << QList<Piece>{{u"Kalın"_s, true}, {u"Eğik"_s, false, true}, {u"Altı çizili"_s, false, false, true},
                            {u"Hepsi"_s, true, true, true}};
        QTest::newRow("fonts and sizes")
            << QList<Piece>{{u"Tahoma 12"_s, false, false, false, u"Tahoma"_s, 12},
                            {u"Courier New 8"_s, false, false, false, u"Courier New"_s, 8},
                            {u"Times 14.5"_s, false, false, false, u"Times New Roman"_s, 14.5}};
        QTest::newRow("alignment")
            << QList<Piece>{{u"sol"_s}, {u"orta"_s, false, false, false, u"Arial"_s, 10, Qt::AlignHCenter},
                            {u"sağ"_s, false, false, false, u"Arial"_s, 10, Qt::AlignRight},
                            {u"iki yana"_s, false, false, false, u"Arial"_s, 10, Qt::AlignJustify}};
        QTest::newRow("turkish letters and beyond the code page")
            << QList<Piece>{{u"ÇĞİÖŞÜ çğıöşü € “tırnak” — ✓ ☺"_s}};
        QTest::newRow("special characters") << QList<Piece>{{u"{küme} \\ters\\ ve\tsekme"_s}};
        QTest::newRow("empty paragraph between") << QList<Piece>{{u"a"_s}, {QString()}, {u"b"_s}};
    }
    void roundTrip()
    {
        QFETCH(QList<Piece>, pieces);
        QTextDocument doc;
        build(doc, pieces);
        const QString rtf = DocumentToRtf(&doc);
        QVERIFY(IsRtfText(rtf));
        QVERIFY2(!rtf.contains(QRegularExpression(u"[^\\x{09}\\x{0a}\\x{0d}\\x{20}-\\x{7e}]"_s)), qPrintable(rtf));
        QTextDocument back;
        RtfToDocument(rtf, &back);
        QCOMPARE(describe(back), describe(doc));
        QCOMPARE(back.toPlainText(), doc.toPlainText());
    }

    // RTF written by other programs: code-page bytes, \u with fallbacks, destinations to skip,
    // \plain and \pard resets, a line break.
    void foreignRtf_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("code page bytes")
            << uR"({\rtf1\ansi\ansicpg1254\deff0{\fonttbl{\f0\fswiss Arial;}}\f0\fs20 \'c7a\'f0da\'fe \'dd\'fe\'fdk\par})"_s
            << u"Çağdaş İşık"_s;
        QTest::newRow("unicode with fallback")
            << uR"({\rtf1\ansi\uc1 G\u252\'fcm\u252?\u351\'fe\par})"_s << u"Gümüş"_s;
        QTest::newRow("two-character fallback")
            << uR"({\rtf1\ansi\uc2 a\u351\'fe\'fe b\par})"_s << u"aş b"_s;
        QTest::newRow("skipped groups")
            << uR"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}{\*\generator Yazar 1.0;}{\info{\title X}}Metin\par})"_s
            << u"Metin"_s;
        QTest::newRow("escapes and line")
            << uR"({\rtf1\ansi a\{b\}c\\d\line e\tab f\par})"_s << u"a{b}c\\d\ne\tf"_s;
        QTest::newRow("no final par") << uR"({\rtf1\ansi son\par kalan})"_s << u"son\nkalan"_s;
    }
    void foreignRtf()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, text);
        QCOMPARE(RtfToPlainText(rtf), text);
    }

    void formatsOfForeignRtf()
    {
        QTextDocument doc;
        RtfToDocument(uR"({\rtf1\ansi\deff1{\fonttbl{\f0 Tahoma;}{\f1 Verdana;}}\pard\qc\b\fs28 Ba\'fel\'fdk\b0\par)"
                      uR"(\pard\i\f0 e\'f0ik\plain  d\'fcz\par})"_s,
                      &doc);
        QCOMPARE(describe(doc), (QStringList{u"4:[Başlık|Verdana|14|b]"_s, u"1:[eğik|Tahoma|14|i][ düz|Verdana|12]"_s}));
    }

    // Our RTF in an independent reader: text and Turkish letters as written.
    void readByUnrtf()
    {
        const QString unrtf = QStandardPaths::findExecutable(u"unrtf"_s);
        if (unrtf.isEmpty()) QSKIP("unrtf is not installed (scripts/install-deps.sh installs it)");
        QTextDocument doc;
        build(doc, {{u"Sayın Müşterimiz,"_s, true}, {u"Çağdaş İşık Öztürk ğüşıöç ĞÜŞİÖÇ"_s, false, true}});
        QTemporaryDir dir;
        const QString file = dir.filePath(u"teklif.rtf"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(DocumentToRtf(&doc).toLatin1());
        f.close();
        QProcess p;
        // Its HTML output names every letter beyond ASCII by its code point ("&#305;").
        p.start(unrtf, {u"--html"_s, file});
        QVERIFY(p.waitForFinished(20000));
        QTextDocument html;
        html.setHtml(QString::fromUtf8(p.readAllStandardOutput()));
        const QString out = html.toPlainText();
        QVERIFY2(out.contains(u"Sayın Müşterimiz,"_s), qPrintable(out));
        QVERIFY2(out.contains(u"Çağdaş İşık Öztürk ğüşıöç ĞÜŞİÖÇ"_s), qPrintable(out));
    }

    // The bound editor: RTF is shown formatted; a plain memo stays byte for byte unless it was
    // edited; an edit writes RTF.
    void boundEditor()
    {
        Dataset d;
        d.addField(u"MEMO"_s, QMetaType::QString);
        d.addField(u"OTHER"_s, QMetaType::QString);
        d.open();
        const QString plain = u"Düz metin\r\n  iki boşluk ve {küme}"_s;
        d.append();
        d.setValue(u"MEMO"_s, plain);
        d.post();
        d.append();
        d.setValue(u"MEMO"_s, uR"({\rtf1\ansi \b Kal\'fdn\b0  yaz\'fd\par})"_s);
        d.post();
        DBRichEdit e;
        e.setDataBinding(&d, u"MEMO"_s);
        QCOMPARE(e.toPlainText(), u"Kalın yazı"_s);
        d.first();
        d.edit();
        d.setValue(u"OTHER"_s, u"x"_s);
        d.post();
        QCOMPARE(d.value(u"MEMO"_s).toString(), plain);
        e.setFocus();
        e.moveCursor(QTextCursor::End);
        e.insertPlainText(u" ek"_s);
        d.post();
        const QString written = d.value(u"MEMO"_s).toString();
        QVERIFY(IsRtfText(written));
        QVERIFY(RtfToPlainText(written).endsWith(u"{küme} ek"_s));
    }

    // The toolbar formats the selection of the editor entered last and the field gets RTF.
    void toolbar()
    {
        Dataset d;
        d.addField(u"A"_s, QMetaType::QString);
        d.addField(u"B"_s, QMetaType::QString);
        d.open();
        d.append();
        d.setValue(u"A"_s, u"birinci metin"_s);
        d.setValue(u"B"_s, u"ikinci"_s);
        d.post();
        QWidget w;
        auto *a = new DBRichEdit(&w);
        auto *b = new DBRichEdit(&w);
        auto *bar = new RichTextToolbar(&w);
        a->setDataBinding(&d, u"A"_s);
        b->setDataBinding(&d, u"B"_s);
        bar->attach(a);
        bar->attach(b);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        b->setFocus();
        a->setFocus();   // entered last
        QTextCursor c = a->textCursor();
        c.setPosition(0);
        c.setPosition(7, QTextCursor::KeepAnchor);   // "birinci"
        a->setTextCursor(c);
        bar->btnBold->click();
        bar->setFontName(u"Verdana"_s);
        bar->setFontSize(14);
        bar->btnCenter->click();
        d.post();
        QTextDocument back;
        RtfToDocument(d.value(u"A"_s).toString(), &back);
        QCOMPARE(describe(back).value(0), u"4:[birinci|Verdana|14|b][ metin|Arial|10]"_s);
        QCOMPARE(d.value(u"B"_s).toString(), u"ikinci"_s);
    }
};

VELMORA_TEST_MAIN(TstRtfText)
#include "tst_rtf_text.moc"
