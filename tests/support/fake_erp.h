#pragma once
// The distributor's ERP as the tests play it: on a connection of its own it writes what the
// ERP writes in answer to the program's requests (the answer rows and their freshness
// stamps, STOK rows with UPDATE_TRH), at once, at a chosen attempt, too late, never, stamped
// before the request, or for another key. For runs on real timers it can also work the
// request queues on a thread of its own.

#include "core/db/pg_connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

class FakeErp {
public:
    explicit FakeErp(const ConnectionSettings &settings);
    PgConnection &db() { return m_db; }

    struct StockRow {
        QString code;   // empty: a part the distributor does not know
        int quantity = 0;
        QString relation = QStringLiteral("ARANAN");
        int level = 0;
        QString remark;
    };
    struct BackOrderRow {
        QString part;
        double quantity = 1;
        QString urgency = QStringLiteral("01");
        QString orderNo = QStringLiteral("4500000001");
    };

    // A vehicle of a dealer's status report: its OTPA, chassis and state code with its text.
    struct VehicleStatusRow {
        QString otpa;
        QString chassis;
        QString state = QStringLiteral("BY");
        QString stateText = QStringLiteral("Bayiye Yolda");
    };
    // Stamps are clock_timestamp() plus `offsetMs` (negative: earlier than now).
    void answerStock(const QString &code, const QString &org, const QList<StockRow> &rows, qint64 offsetMs = 0);
    void answerBackOrders(const QString &dealer, const QString &org, const QList<BackOrderRow> &rows, qint64 offsetMs = 0);
    // The status report of a dealer's vehicles: its rows replace the earlier ones.
    void answerVehicleStatus(const QString &dealer, const QList<VehicleStatusRow> &rows, qint64 offsetMs = 0);
    // The definition and price of a part: its STOK rows get the ERP's price and UPDATE_TRH.
    void answerDefinition(const QString &code, double busPrice = 0, qint64 offsetMs = 0);

    int requestCount(const QString &table, const QString &kind = {});

    // When a scheduled answer is written, counted in checks of the runner (check 0 follows the
    // first wait).
    enum class When { AtOnce, AtAttempt, TooLate, Never, TooEarly, OtherKey };
    struct Plan {
        When when = When::AtOnce;
        int attempt = 0;
    };
    // The answer to write: for another key when `otherKey`, stamped `offsetMs` from now.
    using Answer = std::function<void(bool otherKey, qint64 offsetMs)>;
    void schedule(Plan plan, Answer answer);
    // Called by the test before check `k`; writes the scheduled answer when it is due.
    void beforeCheck(int k);
    bool answered() const { return m_answered; }

private:
    PgConnection m_db;
    Plan m_plan;
    Answer m_answer;
    bool m_answered = false;
};

// Works the request queues on its own thread and connection: every request that has no
// answer yet is answered at once (stock with one row, back orders with one row, definitions
// by stamping the part). `seenBeforeMs` records how long after the request it saw it.
class FakeErpWorker : public QThread {
public:
    explicit FakeErpWorker(ConnectionSettings settings) : m_settings(std::move(settings)) {}
    ~FakeErpWorker() override { stop(); }
    void stop()
    {
        m_stop = true;
        wait();
    }
    std::atomic<int> answeredRequests{0};
    std::atomic<bool> failed{false};

protected:
    void run() override;

private:
    ConnectionSettings m_settings;
    std::atomic<bool> m_stop{false};
};
