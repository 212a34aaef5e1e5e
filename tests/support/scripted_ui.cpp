/*
 * Stands in for the real user interface in tests. Each call from the program is recorded or
 * answered from a queue filled beforehand, and a call with no queued answer fails the test yet
 * still returns a refusing value so the program can go on. Messages, questions, inputs and file
 * choosers also take the focus for a moment through a temporary dialog, so focus-out handlers run
 * before the answer is given. A scope object installs the service and later puts the previous one
 * back.
 */
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
// While a scripted box is up it holds the focus, as a real one does: the window the user was
// in loses it (the focused editor's focus-out runs) and gets it back when the box is answered.
class BoxFocus {
public:
    BoxFocus()
    {
        QWidget *active = QApplication::activeWindow();
        // With no active window there is no focus to take; both pointers stay null and the
        // destructor does nothing.
        if (!active) return;
        m_back = active;
        m_box = new QDialog(active);
        m_box->setObjectName(QStringLiteral("ScriptedBox"));
        auto *ok = new QPushButton(QStringLiteral("OK"), m_box);
        m_box->show();
        m_box->activateWindow();
        ok->setFocus();
        waitActive(m_box);
    }
    ~BoxFocus()
    {
        // The box is a child of the window it covers, so if that window is deleted the box goes
        // too; the guarded pointer then reads null and prevents a second delete.
        if (!m_box) return;
        m_box->hide();
        delete m_box.data();
        if (!m_back || !m_back->isVisible()) return;
        m_back->activateWindow();
        waitActive(m_back);
    }
    BoxFocus(const BoxFocus &) = delete;
    BoxFocus &operator=(const BoxFocus &) = delete;

private:
    static void waitActive(QWidget *w)
    {
        // Activation arrives through events, hence the loop; the limit of 50 rounds keeps a
        // platform that never activates the window from hanging the test.
        for (int i = 0; i < 50 && w && QApplication::activeWindow() != w; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QPointer<QWidget> m_back;
    QPointer<QDialog> m_box;
};
} // namespace

void ScriptedUi::fail(const QString &what)
{
    ++m_unexpected;
    QTest::qFail(qPrintable(QStringLiteral("unexpected interaction: ") + what), __FILE__, __LINE__);
}

QStringList ScriptedUi::texts() const
{
    QStringList l;
    for (const auto &m : messages) l << m.text;
    return l;
}

bool ScriptedUi::shown(const QString &text) const
{
    for (const auto &m : messages)
        if (m.text == text) return true;
    return false;
}

bool ScriptedUi::shownContaining(const QString &part) const
{
    for (const auto &m : messages)
        if (m.text.contains(part)) return true;
    return false;
}

// Empties the records only: unused script steps and the count of unexpected calls stay.
void ScriptedUi::clear()
{
    messages.clear();
    questions.clear();
    startedPrograms.clear();
    openedUrls.clear();
}

void ScriptedUi::message(MsgKind kind, const QString &text, const QString &)
{
    const BoxFocus box;
    messages.push_back({kind, text, QGuiApplication::overrideCursor() != nullptr});
    if (m_strictMessages) fail(QStringLiteral("message \"%1\"").arg(text));
}

Answer ScriptedUi::ask(MsgKind kind, const QString &text, unsigned buttons, const QString &)
{
    const BoxFocus box;
    messages.push_back({kind, text, QGuiApplication::overrideCursor() != nullptr});
    questions << text;
    if (m_answers.isEmpty()) {
        fail(QStringLiteral("question \"%1\"").arg(text));
        // qFail does not stop the program, so an answer is still needed: Cancel if the question
        // offers it, otherwise No.
        return (buttons & BtnCancel) ? Answer::Cancel : Answer::No;
    }
    return m_answers.dequeue();
}

bool ScriptedUi::input(const QString &title, const QString &prompt, QString &value, bool)
{
    const BoxFocus box;
    if (m_inputs.isEmpty()) {
        fail(QStringLiteral("input \"%1\"").arg(prompt.isEmpty() ? title : prompt));
        return false;
    }
    const auto step = m_inputs.dequeue();
    // A scripted cancel leaves the caller's value untouched.
    if (step.first) value = step.second;
    return step.first;
}

QString ScriptedUi::saveFileName(const QString &title, const QString &, const QString &)
{
    const BoxFocus box;
    // One queue serves save, open and directory choosers, so names must be queued in the order the
    // choosers appear.
    if (m_files.isEmpty()) { fail(QStringLiteral("save file \"%1\"").arg(title)); return {}; }
    return m_files.dequeue();
}

QString ScriptedUi::openFileName(const QString &title, const QString &, const QString &)
{
    const BoxFocus box;
    if (m_files.isEmpty()) { fail(QStringLiteral("open file \"%1\"").arg(title)); return {}; }
    return m_files.dequeue();
}

QString ScriptedUi::directory(const QString &title, const QString &)
{
    const BoxFocus box;
    if (m_files.isEmpty()) { fail(QStringLiteral("directory \"%1\"").arg(title)); return {}; }
    return m_files.dequeue();
}

int ScriptedUi::execDialog(QDialog *dialog)
{
    const QString name = dialog->objectName();
    const QString cls = QString::fromLatin1(dialog->metaObject()->className());
    // Only the head of the queue is compared; a step further back waits, and the dialog goes to
    // the fallback or fails.
    const bool scripted = !m_dialogs.isEmpty() && (m_dialogs.head().name == name || m_dialogs.head().name == cls);
    if (!scripted && !m_dialogFallback) {
        fail(QStringLiteral("dialog %1 (%2)").arg(name, cls));
        return QDialog::Rejected;
    }
    // Taken out as a copy before it runs, so the handler may queue steps, open further dialogs or
    // replace the fallback.
    const std::function<int(QDialog *)> handler = scripted ? m_dialogs.dequeue().handler : m_dialogFallback;
    QPointer<QDialog> alive = dialog;
    dialog->show();
    const int r = handler(dialog);
    if (!alive) return r;   // a form that frees itself when it closes
    dialog->hide();
    dialog->setResult(r);
    return r;
}

bool ScriptedUi::startProgram(const QString &program, const QStringList &args)
{
    startedPrograms.push_back(QStringList{program} + args);
    return m_programsStart;
}

bool ScriptedUi::openUrl(const QString &url)
{
    openedUrls << url;
    return openUrlSucceeds;
}

ScriptedUiScope::ScriptedUiScope()
{
    auto s = std::make_unique<ScriptedUi>();
    // Ownership moves away on the next line, so the plain pointer is taken first; it serves only
    // while the scope lives.
    m_ui = s.get();
    m_previous = setUiService(std::move(s));
}

ScriptedUiScope::~ScriptedUiScope() { setUiService(std::move(m_previous)); }
