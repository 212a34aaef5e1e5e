#pragma once
// Every blocking interaction with the user goes through one service: message boxes,
// questions, input boxes, file choosers, previews and the start of other programs.
// Tests install a scripted implementation that records texts and answers from a queue.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class QDialog;

enum class MsgKind { Information, Warning, Error, Confirmation };

// Answers of a question, as the message dialogs of the suite offer them.
enum class Answer { Ok, Cancel, Yes, No, Abort, Retry, Ignore, All, NoToAll, YesToAll };

enum Buttons : unsigned {
    BtnOk = 1u << 0, BtnCancel = 1u << 1, BtnYes = 1u << 2, BtnNo = 1u << 3,
    BtnYesNo = BtnYes | BtnNo, BtnYesNoCancel = BtnYes | BtnNo | BtnCancel, BtnOkCancel = BtnOk | BtnCancel,
};

class UiService {
public:
    virtual ~UiService() = default;
    // A message with OK only.
    virtual void message(MsgKind kind, const QString &text, const QString &title = {}) = 0;
    // A question; returns the button pressed (Cancel or No when closed).
    virtual Answer ask(MsgKind kind, const QString &text, unsigned buttons, const QString &title = {}) = 0;
    // An input box; false when cancelled.
    virtual bool input(const QString &title, const QString &prompt, QString &value, bool password = false) = 0;
    // File choosers; an empty text when cancelled.
    virtual QString saveFileName(const QString &title, const QString &suggested, const QString &filter) = 0;
    virtual QString openFileName(const QString &title, const QString &dir, const QString &filter) = 0;
    virtual QString directory(const QString &title, const QString &dir) = 0;
    // Shows a modal dialog (forms opened with ShowModal); returns QDialog's result code.
    virtual int execDialog(QDialog *dialog) = 0;
    // Starts another program without waiting; false when it could not be started.
    virtual bool startProgram(const QString &program, const QStringList &args) = 0;
    // Opens a document or address with the system's handler.
    virtual bool openUrl(const QString &url) = 0;
};

UiService &Ui();
// Installs a service (the application's or a test's); returns the previous one.
std::unique_ptr<UiService> setUiService(std::unique_ptr<UiService> service);

// The widget-based service of the running program.
class WidgetUiService : public UiService {
public:
    void message(MsgKind kind, const QString &text, const QString &title) override;
    Answer ask(MsgKind kind, const QString &text, unsigned buttons, const QString &title) override;
    bool input(const QString &title, const QString &prompt, QString &value, bool password) override;
    QString saveFileName(const QString &title, const QString &suggested, const QString &filter) override;
    QString openFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString directory(const QString &title, const QString &dir) override;
    int execDialog(QDialog *dialog) override;
    bool startProgram(const QString &program, const QStringList &args) override;
    bool openUrl(const QString &url) override;
};

// Short forms used all over the forms.
inline void ShowInfo(const QString &t) { Ui().message(MsgKind::Information, t); }
inline void ShowWarning(const QString &t) { Ui().message(MsgKind::Warning, t); }
inline void ShowError(const QString &t) { Ui().message(MsgKind::Error, t); }
inline bool AskYesNo(const QString &t) { return Ui().ask(MsgKind::Confirmation, t, BtnYesNo) == Answer::Yes; }
// Opens a local file with the desktop's default application; when none can open it, says so
// (naming the file) instead of doing nothing. True when an application was started.
bool OpenLocalFile(const QString &path);
