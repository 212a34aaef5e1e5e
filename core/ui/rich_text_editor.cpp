/*
 * Keeps a rich text box and a database field in step, and lets one toolbar format whichever box
 * was entered last. The link's reader loads the field into the document; typing asks the dataset
 * for an edit and marks the text pending, and the pending text is converted to RTF later, when the
 * focus leaves or the link flushes. The toolbar learns its target from the entered signal, mirrors
 * the format at that box's cursor, and sends changes back as partial formats that touch one
 * property at a time.
 */
#include "core/ui/rich_text_editor.h"

#include "core/db/dataset.h"
#include "core/text/rtf_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

DBRichEdit::DBRichEdit(QWidget *parent)
    : QTextEdit(parent),
      m_link(this, [this] {
          // Pending text survives a re-read while the dataset is still in edit. Once that edit has
          // ended, the mark is dropped and the field's value replaces the text.
          if (m_pending && m_link.dataset() && m_link.dataset()->isEditing()) return;   // keep what is typed
          m_pending = false;
          const Field *f = m_link.field();
          const QString v = f ? f->asString() : QString();
          if (IsRtfText(v)) RtfToDocument(v, document());
          else setPlainText(v);
      }, [this](bool ro) { setReadOnly(ro); })
{
    setAcceptRichText(false);   // pasted text comes as plain text, formatted by the toolbar
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(10);
    document()->setDefaultFont(f);
    // textChanged also fires when the reader fills the document, so the isReading() test keeps a
    // load from opening an edit. The text counts as pending only when beginEdit() returns true.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (!m_link.isReading() && m_link.beginEdit()) m_pending = true;
    });
    m_link.flush = [this] { writePending(); };
}

void DBRichEdit::writePending()
{
    if (!m_pending) return;
    // Cleared before the write, so a call that comes back here meanwhile finds nothing pending and
    // does not write a second time.
    m_pending = false;
    m_link.write(DocumentToRtf(document()));
}

void DBRichEdit::focusInEvent(QFocusEvent *e)
{
    // Sent before the base class handles the focus, so an attached toolbar has already switched
    // its target by then.
    Q_EMIT entered(this);
    QTextEdit::focusInEvent(e);
}

void DBRichEdit::focusOutEvent(QFocusEvent *e)
{
    writePending();
    QTextEdit::focusOutEvent(e);
}

QStringList RichTextToolbar::fontNames()
{
    return {QStringLiteral("Arial"),         QStringLiteral("Arial Narrow"), QStringLiteral("Century Gothic"),
            QStringLiteral("Comic Sans Serif"), QStringLiteral("Courier"),   QStringLiteral("Courier New"),
            QStringLiteral("Impact"),        QStringLiteral("MS Sans Serif"), QStringLiteral("System"),
            QStringLiteral("Tahoma"),        QStringLiteral("Times New Roman"), QStringLiteral("Terminal"),
            QStringLiteral("Verdana"),       QStringLiteral("Webdings"),     QStringLiteral("Wingdings")};
}

RichTextToolbar::RichTextToolbar(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    cbFont = new QComboBox(this);
    cbFont->setObjectName(QStringLiteral("cbFont"));
    cbFont->addItems(fontNames());
    cbSize = new QComboBox(this);
    cbSize->setObjectName(QStringLiteral("cbSize"));
    cbSize->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36}) cbSize->addItem(QString::number(s));
    cbSize->setCurrentText(QStringLiteral("10"));
    // The button joins the layout as it is made, so the order of the calls below is the order on
    // the bar.
    const auto tool = [this, lay](const char *name, const QString &text, bool checkable) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setCheckable(checkable);
        lay->addWidget(b);
        return b;
    };
    lay->addWidget(cbFont);
    lay->addWidget(cbSize);
    btnBold = tool("btnBold", QStringLiteral("K"), true);
    btnItalic = tool("btnItalic", QStringLiteral("İ"), true);
    btnUnderline = tool("btnUnderline", QStringLiteral("A"), true);
    btnLeft = tool("btnLeft", QStringLiteral("Sol"), false);
    btnCenter = tool("btnCenter", QStringLiteral("Orta"), false);
    btnRight = tool("btnRight", QStringLiteral("Sağ"), false);
    QFont bold = btnBold->font();
    bold.setBold(true);
    btnBold->setFont(bold);
    QFont italic = btnItalic->font();
    italic.setItalic(true);
    btnItalic->setFont(italic);
    QFont ul = btnUnderline->font();
    ul.setUnderline(true);
    btnUnderline->setFont(ul);
    lay->addStretch(1);
    connect(cbFont, &QComboBox::textActivated, this, [this](const QString &t) { setFontName(t); });
    connect(cbSize, &QComboBox::textActivated, this, [this](const QString &t) {
        bool ok = false;
        const double pt = t.toDouble(&ok);
        if (ok && pt > 0) setFontSize(pt);
    });
    // clicked comes from the user and not from setChecked(), so showing a format does not apply it
    // again.
    connect(btnBold, &QToolButton::clicked, this, [this](bool on) { setBold(on); });
    connect(btnItalic, &QToolButton::clicked, this, [this](bool on) { setItalic(on); });
    connect(btnUnderline, &QToolButton::clicked, this, [this](bool on) { setUnderline(on); });
    connect(btnLeft, &QToolButton::clicked, this, [this] { setAlignment(Qt::AlignLeft); });
    connect(btnCenter, &QToolButton::clicked, this, [this] { setAlignment(Qt::AlignHCenter); });
    connect(btnRight, &QToolButton::clicked, this, [this] { setAlignment(Qt::AlignRight); });
}

void RichTextToolbar::attach(DBRichEdit *editor)
{
    // The first editor attached is the target until one is entered, so the buttons have something
    // to act on from the start. Attach an editor once, since a second call would connect its
    // signals twice.
    if (!m_target) m_target = editor;
    connect(editor, &DBRichEdit::entered, this, [this](DBRichEdit *e) {
        m_target = e;
        showFormatOf(e);
    });
    connect(editor, &QTextEdit::currentCharFormatChanged, this, [this, editor] {
        if (editor == m_target) showFormatOf(editor);
    });
}

void RichTextToolbar::showFormatOf(DBRichEdit *e)
{
    m_showing = true;
    const QTextCharFormat f = e->currentCharFormat();
    const QStringList fam = f.fontFamilies().toStringList();
    if (!fam.isEmpty()) cbFont->setCurrentText(fam.first());
    // A format without a point size reports 0; the box then keeps the size it showed.
    if (f.fontPointSize() > 0) cbSize->setCurrentText(QString::number(f.fontPointSize()));
    btnBold->setChecked(f.fontWeight() >= QFont::Bold);
    btnItalic->setChecked(f.fontItalic());
    btnUnderline->setChecked(f.fontUnderline());
    m_showing = false;
}

void RichTextToolbar::merge(const QTextCharFormat &f)
{
    // m_target is a QPointer and turns null when its editor is destroyed, so a toolbar that
    // outlives the editor does nothing here.
    if (m_showing || !m_target || m_target->isReadOnly()) return;
    m_target->mergeCurrentCharFormat(f);
}

void RichTextToolbar::setFontName(const QString &name)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name});
    merge(f);
}

void RichTextToolbar::setFontSize(double points)
{
    QTextCharFormat f;
    f.setFontPointSize(points);
    merge(f);
}

void RichTextToolbar::setBold(bool on)
{
    QTextCharFormat f;
    // Bold is switched off by writing Normal: a merge changes just the properties present in the
    // format, so leaving the weight out would keep the text bold.
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    merge(f);
}

void RichTextToolbar::setItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    merge(f);
}

void RichTextToolbar::setUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    merge(f);
}

void RichTextToolbar::setAlignment(Qt::Alignment a)
{
    // Alignment belongs to the paragraph and not to the characters, so it bypasses merge() and
    // repeats its target checks.
    if (!m_target || m_target->isReadOnly()) return;
    m_target->setAlignment(a);
}
