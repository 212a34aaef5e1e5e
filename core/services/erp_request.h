#pragma once
// The one runner of the online questions to the distributor's ERP. A question is a request
// (committed at once on the main connection, so the ERP side sees it), then waits on the
// core clock with a freshness check after each, until the answer is fresh or the attempts
// are used up. The window stays responsive meanwhile and shows the busy cursor; closing the owner window ends a run,
// and a second run is refused while one is going.
//
// Three forms:
//   common  request, wait, check; up to 12 further waits (13 waits in all);
//   reads   request, then up to 3 reads, each after a wait; the last read is kept as it is;
//   poll    request, then a check on every tick of a fixed interval, at most 6 checks; the
//           7th tick reports the time-out.

#include <QCursor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class ClockTimer;
class QWidget;

// Length of one wait, from the program's INI file, section [ERP], key BeklemeMs; default
// 1000 ms, kept between 100 and 4000 ms so that a fresh answer is still within the stock
// answer's tolerance when it is read.
int ErpWaitMs();


// The stock answer is fresh when the ERP's time is set, not earlier than the request, and at
// most 0.00005 of a day (4.32 s) before the server's time of the read.
bool StockAnswerFresh(const QDateTime &serverTime, const QDateTime &erpTime, const QDateTime &requestTime);

class ErpRun : public QObject {
    Q_OBJECT
public:
    struct Steps {
        // Runs the request and returns its REQ_DATE (the server's time).
        std::function<QDateTime()> request;
        // The server's wait procedure, run after each wait on the clock (may be empty).
        std::function<void()> serverWait;
        // One freshness check or read against the request's time; true when fresh.
        std::function<bool(const QDateTime &requestTime)> check;
    };
    struct Outcome {
        bool fresh = false;
        bool error = false;      // a step failed; its message was shown
        int attempts = 0;        // common: further waits used (0..12); reads: reads; poll: checks
        QDateTime requestTime;
    };
    using Done = std::function<void(const Outcome &)>;

    enum class Form { Common, Reads, Poll };

    // The owner's close ends a run; the runner is a child of the owner.
    explicit ErpRun(QWidget *owner);
    ~ErpRun() override;

    // Starts a run; false (nothing done) while another run of this runner is going.
    // `waitMs` < 0 takes ErpWaitMs() (common, reads) or 2000 ms (poll).
    bool start(Form form, Steps steps, Done done, int waitMs = -1);
    bool busy() const { return m_busy; }
    int attempts() const { return m_attempts; }
    // Ends the run without calling its done handler.
    void cancel();

    static constexpr int CommonAttempts = 12;
    static constexpr int MaxReads = 3;
    static constexpr int PollChecks = 6;
    static constexpr int PollIntervalMs = 2000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    void finish(bool fresh, bool error);
    void showBusy(bool on);

    QPointer<QWidget> m_owner;
    std::unique_ptr<ClockTimer> m_timer;
    Form m_form = Form::Common;
    Steps m_steps;
    Done m_done;
    QDateTime m_requestTime;
    bool m_busy = false;
    int m_attempts = 0;   // checks done so far
    bool m_showingBusy = false, m_ownCursor = false;
    QCursor m_previousCursor;
};
