/*
 * Keeps one clock for the whole process and two kinds of timers behind it. AppClock() hands out
 * the current clock and setClock() swaps it, returning the former one to the caller. The timers of
 * SystemClock wrap QTimer and need an event loop, while those of ManualClock are entries in a list
 * that advance() searches, moving its time from one due moment to the next and calling the ticks
 * itself.
 */
#include "core/base/clock.h"

#include <QTimer>
#include <algorithm>

namespace {
std::unique_ptr<Clock> &currentClock()
{
    static std::unique_ptr<Clock> c = std::make_unique<SystemClock>();
    return c;
}

class QtClockTimer : public ClockTimer {
public:
    QtClockTimer(std::function<void()> tick, bool singleShot)
    {
        m_timer.setSingleShot(singleShot);
        QObject::connect(&m_timer, &QTimer::timeout, [f = std::move(tick)] { f(); });
    }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};
} // namespace

Clock &AppClock() { return *currentClock(); }
std::unique_ptr<Clock> setClock(std::unique_ptr<Clock> clock)
{
    // A reference taken from AppClock() earlier is good only while the caller keeps the returned
    // pointer.
    auto old = std::move(currentClock());
    currentClock() = std::move(clock);
    return old;
}

std::unique_ptr<ClockTimer> SystemClock::createTimer(std::function<void()> tick, bool singleShot)
{
    return std::make_unique<QtClockTimer>(std::move(tick), singleShot);
}

struct ManualClock::Entry {
    std::function<void()> tick;
    bool singleShot = false;
    bool active = false;
    int interval = 0;
    QDateTime due;
};

// The timer owns its entry and the clock's list merely points to it, so the clock must outlive its
// timers.
class ManualTimer : public ClockTimer {
public:
    ManualTimer(ManualClock *c, ManualClock::Entry *e) : m_clock(c), m_e(e) {}
    ~ManualTimer() override
    {
        auto &v = m_clock->m_timers;
        v.erase(std::remove(v.begin(), v.end(), m_e), v.end());
        delete m_e;
    }
    void start(int ms) override
    {
        m_e->interval = ms;
        m_e->active = true;
        m_e->due = m_clock->m_now.addMSecs(ms);
    }
    void stop() override { m_e->active = false; }
    bool isActive() const override { return m_e->active; }

private:
    ManualClock *m_clock;
    ManualClock::Entry *m_e;
};

ManualClock::ManualClock(QDateTime start) : m_now(std::move(start)) {}
ManualClock::~ManualClock() = default;

void ManualClock::advance(qint64 ms)
{
    const QDateTime target = m_now.addMSecs(ms);
    // The search starts afresh after each tick, since a tick may change the list. With a repeating
    // 1000 ms timer, advance(2500) fires at 1 s and 2 s and ends at 2.5 s.
    for (;;) {
        Entry *next = nullptr;
        for (Entry *e : m_timers)
            if (e->active && e->due <= target && (!next || e->due < next->due)) next = e;
        if (!next) break;
        m_now = next->due;
        // Rescheduled before the tick, so a stop() or start() inside it has the last word. An
        // interval of 0 counts as 1 ms, or the loop would not end.
        if (next->singleShot) next->active = false;
        else next->due = next->due.addMSecs(std::max(1, next->interval));
        next->tick();   // may stop or delete timers
    }
    m_now = target;
}

std::unique_ptr<ClockTimer> ManualClock::createTimer(std::function<void()> tick, bool singleShot)
{
    auto *e = new Entry;
    e->tick = std::move(tick);
    e->singleShot = singleShot;
    m_timers.push_back(e);
    return std::make_unique<ManualTimer>(this, e);
}

int ManualClock::activeTimers() const
{
    return int(std::count_if(m_timers.begin(), m_timers.end(), [](Entry *e) { return e->active; }));
}
