/*
 * Ends a module's recorded programs in two stages: a close request, then SIGKILL for those left.
 * The records are read once, before the request, and the polling and the killing both work on that
 * copy.
 */
#include "updater/program_close.h"

#include "core/startup/close_signal.h"
#include "core/startup/program_registry.h"
#include "core/ui/clock.h"

#include <QEventLoop>
#include <QFileInfo>

#include <csignal>
#include <sys/types.h>

namespace {
// The recorded process still runs the program file we are about to replace.
bool runsFile(const ProgramRecord &r, const QString &canonicalProgram)
{
    // An empty canonical path means the program file does not exist; nothing matches then, so no
    // process is killed.
    if (canonicalProgram.isEmpty() || r.programFile != canonicalProgram) return false;
    // The process id may have been reused since it was recorded, so the file it runs is asked for
    // again.
    return RunningProgramFile(r.pid) == canonicalProgram;
}
} // namespace

int EndModulePrograms(const QString &moduleKey, const QString &programFile, int waitMs)
{
    const QString canonical = QFileInfo(programFile).canonicalFilePath();
    QList<ProgramRecord> running = RecordedPrograms(moduleKey);
    if (running.isEmpty()) return 0;
    RequestCloseForm(moduleKey);

    // Polls every 100 ms until the recorded programs are gone or the wait is over.
    QEventLoop loop;
    const QDateTime start = AppClock().now();
    auto poll = AppClock().createTimer([&] {
        const qint64 waited = start.msecsTo(AppClock().now());
        bool any = false;
        for (const ProgramRecord &r : running)
            if (!RunningProgramFile(r.pid).isEmpty()) any = true;
        if (!any || waited >= waitMs) loop.quit();
    });
    poll->start(100);
    // With 0 or less the kill pass follows at once.
    if (waitMs > 0) loop.exec(QEventLoop::ExcludeUserInputEvents);
    poll->stop();

    int ended = 0;
    for (const ProgramRecord &r : running) {
        if (!runsFile(r, canonical)) continue;
        if (::kill(pid_t(r.pid), SIGKILL) == 0) ++ended;
    }
    return ended;
}
