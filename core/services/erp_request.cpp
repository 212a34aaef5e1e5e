#include "core/services/erp_request.h"

#include "core/app/application.h"
#include "core/db/pg_connection.h"
#include "core/db/query_helpers.h"
#include "core/settings/settings_store.h"
#include "core/ui/clock.h"
#include "core/ui/ui_service.h"

#include <QEvent>
#include <QWidget>

int ErpWaitMs()
{
    bool ok = false;
    const int ms = GetRegistryValue(QString(), QStringLiteral("ERP"), QStringLiteral("BeklemeMs"), StoreIni).toInt(&ok);
    if (!ok) return 1000;
    return qBound(100, ms, 4000);
}

bool StockAnswerFresh(const QDateTime &serverTime, const QDateTime &erpTime, const QDateTime &requestTime)
{
    if (!serverTime.isValid() || !erpTime.isValid()) return false;
    if (requestTime.isValid() && erpTime < requestTime) return false;
    // 0.00005 of a day is 4320 ms.
    return erpTime.msecsTo(serverTime) <= 4320;
}

ErpRun::ErpRun(QWidget *owner) : QObject(owner), m_owner(owner)
{
    if (owner) owner->installEventFilter(this);
}

ErpRun::~ErpRun() = default;

bool ErpRun::start(Form form, Steps steps, Done done, int waitMs)
{
    if (m_busy) return false;
    m_busy = true;
    showBusy(true);
    m_form = form;
    m_steps = std::move(steps);
    m_done = std::move(done);
    m_attempts = 0;
    m_requestTime = QDateTime();
    try {
        m_requestTime = m_steps.request();
    } catch (const DbError &e) {
        ShowFailure(e.message());
        finish(false, true);
        return true;
    }
    if (waitMs < 0) waitMs = form == Form::Poll ? PollIntervalMs : ErpWaitMs();
    m_timer = AppClock().createTimer([this] { tick(); }, false);
    m_timer->start(waitMs);
    return true;
}

void ErpRun::tick()
{
    if (!m_busy) return;
    if (m_form == Form::Poll && m_attempts >= PollChecks) {
        finish(false, false);
        return;
    }
    bool fresh = false;
    try {
        if (m_form != Form::Poll && m_steps.serverWait) m_steps.serverWait();
        ++m_attempts;
        fresh = m_steps.check(m_requestTime);
    } catch (const DbError &e) {
        ShowFailure(e.message());
        finish(false, true);
        return;
    }
    if (!m_busy) return;   // the check's handler cancelled the run
    if (fresh) {
        finish(true, false);
        return;
    }
    // Common: the first check follows the first wait, then 12 more; reads: three reads.
    if ((m_form == Form::Common && m_attempts > CommonAttempts) || (m_form == Form::Reads && m_attempts >= MaxReads))
        finish(false, false);
}

void ErpRun::finish(bool fresh, bool error)
{
    if (m_timer) m_timer->stop();
    m_timer.reset();
    m_busy = false;
    showBusy(false);
    Outcome o;
    o.fresh = fresh;
    o.error = error;
    o.requestTime = m_requestTime;
    o.attempts = m_form == Form::Common ? qMax(0, m_attempts - 1) : m_attempts;
    Done done = std::move(m_done);
    m_done = nullptr;
    m_steps = Steps();
    if (done) done(o);
}

void ErpRun::showBusy(bool on)
{
    // The owner window shows the busy cursor while the answer is awaited; the other windows
    // and the owner itself keep working, so no cursor is forced on the whole program.
    if (!m_owner || on == m_showingBusy) return;
    m_showingBusy = on;
    if (on) {
        m_ownCursor = m_owner->testAttribute(Qt::WA_SetCursor);
        m_previousCursor = m_owner->cursor();
        m_owner->setCursor(Qt::BusyCursor);
    } else if (m_ownCursor) {
        m_owner->setCursor(m_previousCursor);
    } else {
        m_owner->unsetCursor();
    }
}

void ErpRun::cancel()
{
    if (m_timer) m_timer->stop();
    m_timer.reset();
    m_busy = false;
    showBusy(false);
    m_done = nullptr;
    m_steps = Steps();
}

bool ErpRun::eventFilter(QObject *watched, QEvent *event)
{
    // A dialog closed by accept() or reject() is only hidden; a minimised window is hidden by
    // the window system (a spontaneous event) and keeps its run.
    if (watched == m_owner && m_busy
        && (event->type() == QEvent::Close || (event->type() == QEvent::Hide && !event->spontaneous())))
        cancel();
    return QObject::eventFilter(watched, event);
}
