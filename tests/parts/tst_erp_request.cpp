// The request, wait and read runner of the ERP questions on the fake ERP: the common form's
// answer cases, the single-part reads, the definition poll, errors, the guard, closing the
// window mid-run, and one run on real timers against the fake on its own thread.
#include "core/db/query_helpers.h"
#include "core/services/erp_request.h"
#include "tests/parts/parts_fixture.h"
#include "tests/support/fake_erp.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_main.h"

#include <QDialog>

using namespace Qt::StringLiterals;
Q_DECLARE_METATYPE(FakeErp::When)

namespace {
const QString kDealer = u"0000600301"_s;

// The back-order question of one dealer, as the stock query asks it.
ErpRun::Steps backOrderSteps(const QString &dealer)
{
    ErpRun::Steps s;
    s.request = [dealer] {
        return SelectValue(u"SELECT REQ_DATE FROM SP_BAYIYPBO_REQ(:B, 'ZZ')"_s, {{"B", dealer}}, QVariant()).toDateTime();
    };
    s.serverWait = [] { ExecSql(u"SELECT SP_BAYIYPBO_REQ_WAIT()"_s); };
    s.check = [dealer](const QDateTime &req) {
        const QDateTime t =
            SelectValue(u"SELECT UPD_DATE FROM SP_GET_BAYIYPBO_DATE(:B)"_s, {{"B", dealer}}, QVariant()).toDateTime();
        return t.isValid() && t >= req;
    };
    return s;
}
}   // namespace

class TstErpRequest : public QObject {
    Q_OBJECT
    PgConnection db;
    std::unique_ptr<FakeErp> erp;

private Q_SLOTS:
    void initTestCase()
    {
        db.open(PartsDbSettings());
        SetMainConnection(&db);
        CurrentUser = PartsUser();
        erp = std::make_unique<FakeErp>(PartsDbSettings());
    }
    void cleanupTestCase()
    {
        erp.reset();
        SetMainConnection(nullptr);
    }
    void init() { LoadPartsFixture(db); }

    void commonForm_data()
    {
        QTest::addColumn<FakeErp::When>("when");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<int>("attempts");
        QTest::newRow("fresh before the first check") << FakeErp::When::AtOnce << 0 << true << 0;
        QTest::newRow("at attempt 1") << FakeErp::When::AtAttempt << 1 << true << 1;
        QTest::newRow("at attempt 6") << FakeErp::When::AtAttempt << 6 << true << 6;
        QTest::newRow("at attempt 12, the last") << FakeErp::When::AtAttempt << 12 << true << 12;
        QTest::newRow("too late") << FakeErp::When::TooLate << 0 << false << 12;
        QTest::newRow("never") << FakeErp::When::Never << 0 << false << 12;
        QTest::newRow("stamped before the request") << FakeErp::When::TooEarly << 0 << false << 12;
        QTest::newRow("for another key") << FakeErp::When::OtherKey << 0 << false << 12;
    }
    void commonForm()
    {
        QFETCH(FakeErp::When, when);
        QFETCH(int, attempt);
        QFETCH(bool, fresh);
        QFETCH(int, attempts);
        ManualClockScope clock;
        ScriptedUiScope ui;
        QDialog owner;
        ErpRun run(&owner);
        erp->schedule({when, attempt}, [&](bool other, qint64 ofs) {
            erp->answerBackOrders(other ? u"0000699999"_s : kDealer, u"ZZ"_s, {{u"TB-500"_s, 3}}, ofs);
        });
        std::optional<ErpRun::Outcome> outcome;
        QVERIFY(run.start(ErpRun::Form::Common, backOrderSteps(kDealer), [&](const ErpRun::Outcome &o) { outcome = o; }, 1000));
        // The request is in the queue before the first wait, where the ERP can see it.
        QCOMPARE(erp->requestCount(u"ERPREQ"_s, u"BAYIYPBO"_s), 1);
        QCOMPARE(owner.cursor().shape(), Qt::BusyCursor);   // the wait is shown
        int waits = 0;
        for (int k = 0; k <= 14 && run.busy(); ++k) {
            erp->beforeCheck(k);
            clock->advance(1000);
            ++waits;
        }
        QVERIFY(outcome.has_value());
        QVERIFY(owner.cursor().shape() != Qt::BusyCursor);   // and the cursor is the window's own again
        QCOMPARE(outcome->fresh, fresh);
        QCOMPARE(outcome->attempts, attempts);
        QCOMPARE(waits, attempts + 1);   // one wait before the first check, one per attempt
        QVERIFY(!run.busy());
        QCOMPARE(clock->activeTimers(), 0);
        QCOMPARE(ui->messages.size(), 0);
        QCOMPARE(erp->requestCount(u"ERPREQ"_s), 1);   // nothing else was written
    }

    // Three reads at most; the first fresh one ends the reads, else the third is kept.
    void readsForm_data()
    {
        QTest::addColumn<int>("freshAt");   // read (0-based) before which the ERP answers; -1 never
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<int>("reads");
        QTest::newRow("fresh on read 1") << 0 << true << 1;
        QTest::newRow("fresh on read 2") << 1 << true << 2;
        QTest::newRow("fresh on read 3") << 2 << true << 3;
        QTest::newRow("never: the third read as it is") << -1 << false << 3;
    }
    void readsForm()
    {
        QFETCH(int, freshAt);
        QFETCH(bool, fresh);
        QFETCH(int, reads);
        ManualClockScope clock;
        QDialog owner;
        ErpRun run(&owner);
        // An old answer is on the server already: stale for this request.
        erp->answerStock(u"TB-500"_s, u"OB"_s, {{u"TB-500"_s, 1}}, -60000);
        ErpRun::Steps s;
        s.request = [] {
            return SelectValue(u"SELECT REQ_DATE FROM SP_STOKMIK_REQTEMP('TB-500', 'NORVA', 'Y', 'OB')"_s, {}, QVariant()).toDateTime();
        };
        int quantity = -1;
        s.check = [&](const QDateTime &req) {
            quantity = SelectValue(u"SELECT MIKTAR FROM SP_GET_STOKMIK('TB-500', 'ZZ', 'OB')"_s, {}, -1).toInt();
            const QVariantList st = SelectRow(u"SELECT UPD_DATE, SISTEM_SAATI FROM SP_GET_STOKMIK_DATE('TB-500', 'OB')"_s);
            return StockAnswerFresh(st.value(1).toDateTime(), st.value(0).toDateTime(), req);
        };
        std::optional<ErpRun::Outcome> outcome;
        QVERIFY(run.start(ErpRun::Form::Reads, s, [&](const ErpRun::Outcome &o) { outcome = o; }, 1000));
        for (int k = 0; k < 5 && run.busy(); ++k) {
            if (k == freshAt) erp->answerStock(u"TB-500"_s, u"OB"_s, {{u"TB-500"_s, 42}});
            clock->advance(1000);
        }
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome->fresh, fresh);
        QCOMPARE(outcome->attempts, reads);
        QCOMPARE(quantity, fresh ? 42 : 1);
    }

    // The tolerance of the stock answer: 0.00005 of a day between the ERP's and the server's
    // time, and never an answer older than the request.
    void stockAnswerTolerance_data()
    {
        QTest::addColumn<qint64>("erpAfterRequestMs");
        QTest::addColumn<qint64>("readAfterErpMs");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("read at once") << qint64(10) << qint64(0) << true;
        QTest::newRow("4.32 s later: the edge") << qint64(10) << qint64(4320) << true;
        QTest::newRow("4.321 s later") << qint64(10) << qint64(4321) << false;
        QTest::newRow("written with the request") << qint64(0) << qint64(100) << true;
        QTest::newRow("written before the request") << qint64(-1) << qint64(100) << false;
    }
    void stockAnswerTolerance()
    {
        QFETCH(qint64, erpAfterRequestMs);
        QFETCH(qint64, readAfterErpMs);
        QFETCH(bool, fresh);
        const QDateTime req(QDate(2026, 12, 15), QTime(10, 0));
        const QDateTime erpTime = req.addMSecs(erpAfterRequestMs);
        QCOMPARE(StockAnswerFresh(erpTime.addMSecs(readAfterErpMs), erpTime, req), fresh);
        QVERIFY(!StockAnswerFresh(req, QDateTime(), req));
    }

    // The definition poll: a check every 2000 ms, six at most; the seventh tick times out.
    void pollForm_data()
    {
        QTest::addColumn<int>("answerBeforeTick");   // 1-based; 0 never
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<int>("ticks");
        QTest::newRow("answered between tick 2 and 3") << 3 << true << 3;
        QTest::newRow("answered before tick 6") << 6 << true << 6;
        QTest::newRow("never: time-out on tick 7") << 0 << false << 7;
    }
    void pollForm()
    {
        QFETCH(int, answerBeforeTick);
        QFETCH(bool, fresh);
        QFETCH(int, ticks);
        ManualClockScope clock;
        QDialog owner;
        ErpRun run(&owner);
        db.exec(u"UPDATE STOK SET UPDATE_TRH = clock_timestamp() - interval '30 seconds' WHERE STOK_KOD_NO = 'TB-500'"_s);
        ErpRun::Steps s;
        s.request = [] { return SelectValue(u"SELECT REQ_DATE FROM SP_STOKMIK_REQ('TB-500', 'ZZ', 'P', 'OB')"_s, {}, QVariant()).toDateTime(); };
        s.check = [](const QDateTime &req) {
            return SelectValue(u"SELECT 1 FROM STOK WHERE STOK_KOD_NO = 'TB-500' AND UPDATE_TRH >= :R LIMIT 1"_s, {{"R", req}}, 0)
                       .toInt()
                   == 1;
        };
        std::optional<ErpRun::Outcome> outcome;
        QVERIFY(run.start(ErpRun::Form::Poll, s, [&](const ErpRun::Outcome &o) { outcome = o; }));
        int t = 0;
        while (run.busy() && t < 10) {
            ++t;
            if (t == answerBeforeTick) erp->answerDefinition(u"TB-500"_s, 55);
            clock->advance(2000);
        }
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome->fresh, fresh);
        QCOMPARE(t, ticks);
        QCOMPARE(clock->now(), QDateTime(QDate(2026, 12, 15), QTime(9, 0)).addMSecs(2000 * ticks));
    }

    // A failing step shows "Hata:" with the server's message, ends the run and frees the guard.
    void errorInAStepEndsTheRun_data()
    {
        QTest::addColumn<bool>("inRequest");
        QTest::newRow("in the request") << true;
        QTest::newRow("in the third check") << false;
    }
    void errorInAStepEndsTheRun()
    {
        QFETCH(bool, inRequest);
        ManualClockScope clock;
        ScriptedUiScope ui;
        QDialog owner;
        ErpRun run(&owner);
        ErpRun::Steps s = backOrderSteps(inRequest ? QString() : kDealer);
        int checks = 0;
        if (!inRequest)
            s.check = [&](const QDateTime &) {
                if (++checks == 3) ExecSql(u"SELECT * FROM NO_SUCH_TABLE"_s);
                return false;
            };
        std::optional<ErpRun::Outcome> outcome;
        QVERIFY(run.start(ErpRun::Form::Common, s, [&](const ErpRun::Outcome &o) { outcome = o; }, 1000));
        for (int k = 0; k < 5 && run.busy(); ++k) clock->advance(1000);
        QVERIFY(outcome.has_value());
        QVERIFY(outcome->error);
        QVERIFY(!outcome->fresh);
        QVERIFY(!run.busy());
        QCOMPARE(ui->messages.size(), 1);
        QVERIFY(ui->messages.first().text.startsWith(u"Hata:"_s));
        QCOMPARE(ui->messages.first().kind, MsgKind::Error);
        // The guard is free again.
        QVERIFY(run.start(ErpRun::Form::Common, backOrderSteps(kDealer), {}, 1000));
        run.cancel();
    }

    // A second run is refused while one goes; closing the window ends the run silently.
    void guardAndClosing()
    {
        ManualClockScope clock;
        QDialog owner;
        owner.setCursor(Qt::IBeamCursor);
        owner.show();
        ErpRun run(&owner);
        int done = 0;
        QVERIFY(run.start(ErpRun::Form::Common, backOrderSteps(kDealer), [&](const ErpRun::Outcome &) { ++done; }, 1000));
        QVERIFY(!run.start(ErpRun::Form::Common, backOrderSteps(kDealer), [&](const ErpRun::Outcome &) { ++done; }, 1000));
        QCOMPARE(erp->requestCount(u"ERPREQ"_s), 1);
        clock->advance(1000);
        owner.reject();
        QVERIFY(!run.busy());
        QCOMPARE(owner.cursor().shape(), Qt::IBeamCursor);   // the form's own cursor is back
        QCOMPARE(clock->activeTimers(), 0);
        erp->answerBackOrders(kDealer, u"ZZ"_s, {});
        clock->advance(30000);
        QCOMPARE(done, 0);
        // Closed with the window's button as well.
        owner.show();
        QVERIFY(run.start(ErpRun::Form::Poll, backOrderSteps(kDealer), [&](const ErpRun::Outcome &) { ++done; }));
        owner.close();
        QVERIFY(!run.busy());
        QCOMPARE(done, 0);
    }

    // On real, short timers: the ERP works the queue on its own thread and connection and
    // answers before the first check, so it saw the request before the first wait ended.
    void realTimersWithTheErpOnItsOwnThread()
    {
        FakeErpWorker worker(PartsDbSettings());
        worker.start();
        QDialog owner;
        ErpRun run(&owner);
        std::optional<ErpRun::Outcome> outcome;
        QVERIFY(run.start(ErpRun::Form::Common, backOrderSteps(kDealer), [&](const ErpRun::Outcome &o) { outcome = o; }, 1000));
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        worker.stop();
        QVERIFY(!worker.failed);
        QVERIFY(outcome->fresh);
        QCOMPARE(outcome->attempts, 0);
        QVERIFY(worker.answeredRequests >= 1);
        QCOMPARE(db.exec(u"SELECT count(*) FROM BAYIYPBO WHERE KUNNR = :B"_s, {{u"B"_s, kDealer}}).value(0, 0).toInt(), 1);
    }
};

VELMORA_TEST_MAIN(TstErpRequest)
#include "tst_erp_request.moc"
