#include "core/ui/ui_progress.h"

#include "core/ui/ui_service.h"

#include <QApplication>
#include <QProgressDialog>
#include <algorithm>

namespace {
// A modal progress dialog that appears once the task has run half a second. Between steps it
// lets events through, which makes "İptal" pressable; until it shows, the user's input waits,
// so nothing else of the program can be started in the middle of the task.
class DialogProgress : public UiProgress {
public:
    DialogProgress(const QString &title, const QString &text)
        : m_dialog(text, QStringLiteral("İptal"), 0, 100, QApplication::activeWindow())
    {
        m_dialog.setObjectName(QStringLiteral("UiProgress"));
        m_dialog.setWindowTitle(title);
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setMinimumDuration(500);
        m_dialog.setValue(0);
    }
    bool update(int percent) override
    {
        if (percent != m_dialog.value()) m_dialog.setValue(std::clamp(percent, 0, 100));
        QCoreApplication::processEvents(m_dialog.isVisible() ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};
} // namespace

std::unique_ptr<UiProgress> OpenProgress(const QString &title, const QString &text)
{
    if (auto *own = dynamic_cast<ProgressUiService *>(&Ui())) return own->progress(title, text);
    return std::make_unique<DialogProgress>(title, text);
}
