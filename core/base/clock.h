#pragma once
// Time and timers come through one service, so polling and expiry are tested without waiting.
// It sits below the data and the user-interface layers: both read the time through it.

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>

// A repeating or single-shot timer created by the clock service.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;   // the workstation's clock
    QDate today() const { return now().date(); }
    // A timer that calls `tick` every interval until stopped (single-shot: once).
    virtual std::unique_ptr<ClockTimer> createTimer(std::function<void()> tick, bool singleShot = false) = 0;
};

Clock &AppClock();
std::unique_ptr<Clock> setClock(std::unique_ptr<Clock> clock);

// The real clock over QTimer.
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::unique_ptr<ClockTimer> createTimer(std::function<void()> tick, bool singleShot = false) override;
};

// A clock that moves only when told; due timers fire in time order inside advance().
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    ~ManualClock() override;
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void advance(qint64 ms);
    std::unique_ptr<ClockTimer> createTimer(std::function<void()> tick, bool singleShot = false) override;
    int activeTimers() const;

    struct Entry;
private:
    QDateTime m_now;
    std::vector<Entry *> m_timers;
    friend class ManualTimer;
};
