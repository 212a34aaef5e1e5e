/*
 * Shows one long text in a read-only, unwrapped memo and can put all of it on the clipboard.
 * ShowMessageBoard() makes the dialog on the stack, fills it through setText() and hands it to
 * Ui().execDialog(). The copy button and a double click caught by eventFilter() both end in
 * copyAll(), which works through the memo's own selection.
 */
#include "core/forms/message_board.h"

#include "core/ui/ui_service.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFormMesajGoster::TFormMesajGoster(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormMesajGoster"));
    setWindowTitle(QStringLiteral("Mesaj Panosu"));
    auto *l = new QVBoxLayout(this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setReadOnly(true);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = m_memo->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    m_memo->setPalette(pal);
    // Mouse events of a scroll area arrive at its viewport, so a filter on the memo itself would
    // miss the double click.
    m_memo->viewport()->installEventFilter(this);
    l->addWidget(m_memo, 1);
    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(QStringLiteral("Kopyala"), this);
    copy->setObjectName(QStringLiteral("btnCopy"));
    copy->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("&Kapat"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(close);
    l->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this, &TFormMesajGoster::copyAll);
    // "&Kapat" is the default and the cancel button (Escape rejects the dialog).
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(630, 249);
    // Centring reads rect(), so it has to follow resize(): on a free area of 1920x1040 at 0,0 the
    // window goes to (959-314, 519-124) = (645, 395).
    if (const QScreen *s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void TFormMesajGoster::setText(const QString &text) { m_memo->setPlainText(text); }

void TFormMesajGoster::copyAll()
{
    m_memo->selectAll();
    m_memo->copy();
    // textCursor() returns a copy, so the cleared selection takes effect only once it is set back.
    QTextCursor c = m_memo->textCursor();
    c.clearSelection();
    m_memo->setTextCursor(c);
}

bool TFormMesajGoster::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_memo->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        copyAll();
        // The event stops here, so the memo does not go on to select the word under the mouse.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void ShowMessageBoard(const QString &text)
{
    TFormMesajGoster f;
    f.setText(text);
    Ui().execDialog(&f);
}
