#pragma once
// The scripted user: records every text the program shows, answers questions, inputs,
// file choosers and modal dialogs from queues, and fails the running test on any
// interaction nobody scripted.

#include "core/ui/ui_service.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>

struct ShownMessage {
    MsgKind kind;
    QString text;
    bool busy = false;   // a busy cursor was set while it was shown
};

class ScriptedUi : public UiService {
public:
    // --- script ---
    ScriptedUi &answer(Answer a) { m_answers.enqueue(a); return *this; }
    ScriptedUi &inputValue(const QString &v) { m_inputs.enqueue({true, v}); return *this; }
    ScriptedUi &inputCancel() { m_inputs.enqueue({false, {}}); return *this; }
    ScriptedUi &fileName(const QString &f) { m_files.enqueue(f); return *this; }
    // A modal dialog whose objectName (or class name) is `name`: the handler drives it and
    // returns its result code (QDialog::Accepted / Rejected).
    ScriptedUi &onDialog(const QString &name, std::function<int(QDialog *)> handler)
    {
        m_dialogs.enqueue({name, std::move(handler)});
        return *this;
    }
    // The handler of modal dialogs that no onDialog step names (none: such a dialog fails).
    void setDialogFallback(std::function<int(QDialog *)> handler) { m_dialogFallback = std::move(handler); }
    const std::function<int(QDialog *)> &dialogFallback() const { return m_dialogFallback; }
    // Drops the answers not used yet.
    void dropAnswers() { m_answers.clear(); }
    // Messages (OK only) are recorded without a script; set strict to fail on them too.
    void setFailOnMessage(bool strict) { m_strictMessages = strict; }
    void setProgramsStart(bool ok) { m_programsStart = ok; }

    // --- record ---
    QList<ShownMessage> messages;     // messages and questions, in order
    QStringList questions;
    QList<QStringList> startedPrograms;   // program followed by its arguments
    QStringList openedUrls;
    bool openUrlSucceeds = true;   // false: as on a desktop with no application for the file
    QStringList texts() const;
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
    bool shown(const QString &text) const;     // a message or question with exactly this text
    bool shownContaining(const QString &part) const;
    void clear();
    // True when every scripted answer was used.
    bool drained() const { return m_answers.isEmpty() && m_inputs.isEmpty() && m_files.isEmpty() && m_dialogs.isEmpty(); }
    int unexpected() const { return m_unexpected; }

    // --- UiService ---
    void message(MsgKind kind, const QString &text, const QString &title) override;
    Answer ask(MsgKind kind, const QString &text, unsigned buttons, const QString &title) override;
    bool input(const QString &title, const QString &prompt, QString &value, bool password) override;
    QString saveFileName(const QString &title, const QString &suggested, const QString &filter) override;
    QString openFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString directory(const QString &title, const QString &dir) override;
    int execDialog(QDialog *dialog) override;
    bool startProgram(const QString &program, const QStringList &args) override;
    bool openUrl(const QString &url) override;

private:
    void fail(const QString &what);

    struct DialogStep { QString name; std::function<int(QDialog *)> handler; };
    QQueue<Answer> m_answers;
    QQueue<QPair<bool, QString>> m_inputs;
    QQueue<QString> m_files;
    QQueue<DialogStep> m_dialogs;
    std::function<int(QDialog *)> m_dialogFallback;
    bool m_strictMessages = false;
    bool m_programsStart = true;
    int m_unexpected = 0;
};

// Installs a fresh scripted service for the duration of a scope.
class ScriptedUiScope {
public:
    ScriptedUiScope();
    ~ScriptedUiScope();
    ScriptedUi &ui() { return *m_ui; }
    ScriptedUi *operator->() { return m_ui; }

private:
    ScriptedUi *m_ui;
    std::unique_ptr<UiService> m_previous;
};
