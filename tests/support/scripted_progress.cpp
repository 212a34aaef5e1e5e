/*
 * Plays the user of a progress window. Opening one clears the previous window's record and takes
 * the next queued cancel point, or -1 for none; its updates then write into the service, which
 * must outlive it.
 */
#include "tests/support/scripted_progress.h"

namespace {
class ScriptedProgress : public UiProgress {
public:
    ScriptedProgress(ScriptedProgressUi &ui, int cancelAt) : m_ui(ui), m_cancelAt(cancelAt) {}
    bool update(int percent) override
    {
        m_ui.progressShown << percent;
        // Only the first press is recorded: with 50 scripted, updates 40, 55, 60 return true,
        // false, false and leave 55.
        if (m_cancelAt >= 0 && percent >= m_cancelAt && m_ui.progressCancelledAt < 0) m_ui.progressCancelledAt = percent;
        return m_ui.progressCancelledAt < 0;
    }

private:
    ScriptedProgressUi &m_ui;
    int m_cancelAt;
};
} // namespace

std::unique_ptr<UiProgress> ScriptedProgressUi::progress(const QString &, const QString &text)
{
    progressTexts << text;
    progressShown.clear();
    progressCancelledAt = -1;
    return std::make_unique<ScriptedProgress>(*this, m_cancelAt.isEmpty() ? -1 : m_cancelAt.dequeue());
}

ScriptedProgressScope::ScriptedProgressScope()
{
    auto s = std::make_unique<ScriptedProgressUi>();
    m_ui = s.get();
    m_previous = setUiService(std::move(s));
}

ScriptedProgressScope::~ScriptedProgressScope() { setUiService(std::move(m_previous)); }
