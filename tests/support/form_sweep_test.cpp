#include "tests/support/form_sweep_test.h"

#include <QTest>

using namespace Qt::StringLiterals;

FormSweepTest::FormSweepTest(QString subsystem, QHash<QString, QString> known)
    : m_subsystem(std::move(subsystem)), m_known(std::move(known))
{
}

FormSweepTest::~FormSweepTest() = default;

void FormSweepTest::initTestCase()
{
    m_sweep = std::make_unique<FormSweep>();
    m_targets = FormSweep::targets(m_subsystem);
    prepare(*m_sweep, m_targets);
    QVERIFY2(!m_targets.isEmpty(), qPrintable(u"no form of "_s + m_subsystem));
}

void FormSweepTest::cleanupTestCase()
{
    m_sweep.reset();
    // A listed fault the pass no longer meets fails the run once every row has run, so the
    // list does not outlive the fault (a run of some rows only tells it).
    QStringList stale;
    for (auto it = m_known.cbegin(); it != m_known.cend(); ++it)
        if (!m_seen.contains(it.key())) {
            qInfo().noquote() << u"known fault not met"_s << it.key() << u"--"_s << it.value();
            stale << it.key();
        }
    stale.sort();
    if (m_rowsRun == 2 * int(m_targets.size()))
        QVERIFY2(stale.isEmpty(), qPrintable(u"listed faults no longer met, to be taken off the list: "_s + stale.join(u", "_s)));
}

void FormSweepTest::rows()
{
    QTest::addColumn<int>("target");
    for (int i = 0; i < m_targets.size(); ++i)
        QTest::newRow(qPrintable(m_targets[i].origin + u' ' + m_targets[i].name)) << i;
}

void FormSweepTest::judge(const SweepFormReport &r)
{
    qInfo().noquote() << FormSweep::describe(r);
    QStringList unknown;
    for (const SweepFault &f : r.faults) {
        const QString key = m_known.contains(f.key()) ? f.key() : f.form + u"/*"_s;
        const QString reason = m_known.value(key);
        if (reason.isEmpty()) {
            unknown << f.key() + u": "_s + f.fault;
            continue;
        }
        m_seen.insert(key);
        qInfo().noquote() << u"known fault"_s << f.key() << f.fault << u"--"_s << reason;
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(u"\n"_s)));
}

void FormSweepTest::everyForm_data() { rows(); }
void FormSweepTest::everyForm()
{
    QFETCH(int, target);
    ++m_rowsRun;
    judge(m_sweep->sweep(m_targets[target]));
}

void FormSweepTest::withoutRights_data() { rows(); }
void FormSweepTest::withoutRights()
{
    QFETCH(int, target);
    ++m_rowsRun;
    judge(m_sweep->sweepWithoutRights(m_targets[target]));
}
