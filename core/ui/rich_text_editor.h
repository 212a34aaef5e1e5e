#pragma once
// A rich text memo bound to a field that holds RTF (core/text/rtf_text.h), and the toolbar that
// formats the rich editor entered last: font name, size, bold, italic, underline, alignment.
// A memo that is not RTF is shown as plain text and written back only when it was edited.

#include "core/ui/data_editors.h"

#include <QPointer>
#include <QTextEdit>
#include <QWidget>

class QComboBox;
class QToolButton;

class DBRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit DBRichEdit(QWidget *parent = nullptr);
    void setDataBinding(Dataset *dataset, const QString &fieldName) { m_link.bind(dataset, fieldName); }
    FieldLink &link() { return m_link; }

Q_SIGNALS:
    void entered(DBRichEdit *editor);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void writePending();
    FieldLink m_link;
    bool m_pending = false;
};

// The formatting bar: acts on the selection of the rich editor last entered, or on what it
// types next when nothing is selected. Editors join with attach().
class RichTextToolbar : public QWidget {
    Q_OBJECT
public:
    explicit RichTextToolbar(QWidget *parent = nullptr);
    void attach(DBRichEdit *editor);
    DBRichEdit *target() const { return m_target; }
    // The fonts offered.
    static QStringList fontNames();

    QComboBox *cbFont = nullptr, *cbSize = nullptr;
    QToolButton *btnBold = nullptr, *btnItalic = nullptr, *btnUnderline = nullptr, *btnLeft = nullptr, *btnCenter = nullptr,
                *btnRight = nullptr;

    void setFontName(const QString &name);
    void setFontSize(double points);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setAlignment(Qt::Alignment a);

private:
    void merge(const QTextCharFormat &f);
    void showFormatOf(DBRichEdit *e);
    QPointer<DBRichEdit> m_target;
    bool m_showing = false;
};
