#pragma once
// The message board: a window with a long text to read, scroll and copy (SQL traces, the
// statements lists build in their debug mode).

#include <QDialog>

class QPlainTextEdit;

class TFormMesajGoster : public QDialog {
    Q_OBJECT
public:
    explicit TFormMesajGoster(QWidget *parent = nullptr);
    QPlainTextEdit *memo() const { return m_memo; }
    void setText(const QString &text);
    // "Kopyala" and a double click in the memo: the whole text to the clipboard.
    void copyAll();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPlainTextEdit *m_memo;
};

// Shows the text in the message board, modally; the board is freed on return.
void ShowMessageBoard(const QString &text);
