#pragma once
// The scripted user of a long task's progress window: records the windows and what they
// showed, and presses "İptal" where the script says. Everything else as the scripted user.
#include "core/ui/ui_progress.h"
#include "tests/support/scripted_ui.h"

#include <QList>
#include <QQueue>
#include <QStringList>

class ScriptedProgressUi : public ScriptedUi, public ProgressUiService {
public:
    // --- script ---
    // Presses "İptal" of the next progress window once it shows `percent` or more.
    ScriptedProgressUi &cancelProgressAt(int percent)
    {
        m_cancelAt.enqueue(percent);
        return *this;
    }

    // --- record ---
    QStringList progressTexts;       // the texts of the progress windows opened
    QList<int> progressShown;        // every percentage the last window showed
    int progressCancelledAt = -1;    // where "İptal" was pressed in it (-1: never)

    std::unique_ptr<UiProgress> progress(const QString &title, const QString &text) override;

private:
    QQueue<int> m_cancelAt;
};

// Installs a fresh scripted service with progress windows for the duration of a scope.
class ScriptedProgressScope {
public:
    ScriptedProgressScope();
    ~ScriptedProgressScope();
    ScriptedProgressUi *operator->() { return m_ui; }

private:
    ScriptedProgressUi *m_ui;
    std::unique_ptr<UiService> m_previous;
};
