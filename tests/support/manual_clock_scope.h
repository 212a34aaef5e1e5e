#pragma once
#include "core/ui/clock.h"

#include <memory>

// The manual clock for one test; the previous clock comes back at the end.
class ManualClockScope {
public:
    ManualClockScope()
    {
        auto c = std::make_unique<ManualClock>();
        m_clock = c.get();
        m_previous = setClock(std::move(c));
    }
    ~ManualClockScope() { setClock(std::move(m_previous)); }
    ManualClock &operator*() { return *m_clock; }
    ManualClock *operator->() { return m_clock; }

private:
    ManualClock *m_clock;
    std::unique_ptr<Clock> m_previous;
};

