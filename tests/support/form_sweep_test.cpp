/*
 * Runs the sweep's targets as QtTest data rows, once as the administrator and once without rights,
 * and turns each report into a pass or a failure. The rows add their counts and the listed faults
 * they met to members, so cleanupTestCase can print the sums and hold the list of known faults
 * against the whole run.
 */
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
    // The subsystem may add targets here, so the check for an empty list comes after it: a
    // subsystem with nothing in the table can still run on its own targets.
    prepare(*m_sweep, m_targets);
    QVERIFY2(!m_targets.isEmpty(), qPrintable(u"no form of "_s + m_subsystem));
}

void FormSweepTest::cleanupTestCase()
{
    m_sweep.reset();
    QStringList checks, kinds;
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it) checks << it.key() + u' ' + QString::number(it.value());
    for (auto it = m_kinds.cbegin(); it != m_kinds.cend(); ++it) kinds << it.key() + u' ' + QString::number(it.value());
    // The numbers follow the argument list, not the sentence: %5 is m_rowsRun. One arg() call with
    // all strings fills the markers in a single pass, so a percent sign inside a joined text is
    // not taken for a marker.
    qInfo().noquote() << u"reach of the %1 sweep: %5 rows, %6 windows reached, %7 typed into, %8 windows opened from them | fields typed by kind: %2 | ways out tried: %9 | checks made: %3 | checks skipped with a reason: %4"_s.arg(
        m_subsystem, kinds.join(u", "_s), checks.join(u", "_s), QString::number(m_skips), QString::number(m_rowsRun),
        QString::number(m_reached), QString::number(m_typedForms), QString::number(m_editors), QString::number(m_exits));
    // A listed fault the pass no longer meets fails the run once every row has run, so the
    // list does not outlive the fault (a run of some rows only tells it).
    QStringList stale;
    for (auto it = m_known.cbegin(); it != m_known.cend(); ++it)
        if (!m_seen.contains(it.key())) {
            qInfo().noquote() << u"known fault not met"_s << it.key() << u"--"_s << it.value();
            stale << it.key();
        }
    stale.sort();
    // Both test functions make one row per target, so 12 targets count as a full run at 24 rows.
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
    // The sums of the reach table.
    for (auto it = r.checks.cbegin(); it != r.checks.cend(); ++it) m_checks[it.key()] += it.value();
    m_skips += int(r.skipped.size());
    m_exits += int(r.exits.size());
    if (!r.form.isEmpty() && r.form != u"-"_s) ++m_reached;
    if (!r.typed.isEmpty()) ++m_typedForms;
    m_editors += int(std::count_if(r.editors.cbegin(), r.editors.cend(), [](const QString &e) { return e.contains(u" fields)"_s); }));
    // The kind is what follows the first separator: "ADI: text" counts under "text".
    for (const QString &t : r.typed) ++m_kinds[t.section(u": "_s, 1)];
    QStringList unknown;
    for (const SweepFault &f : r.faults) {
        // A listed fault is named by form and field: a list entry never stands for a whole form.
        const QString key = f.key();
        const QString reason = m_known.value(key);
        // An entry with an empty reason counts as unknown, so a listed fault needs its reason
        // written out.
        if (reason.isEmpty()) {
            unknown << f.key() + u": "_s + f.fault;
            continue;
        }
        m_seen.insert(key);
        qInfo().noquote() << u"known fault"_s << f.key() << f.fault << u"--"_s << reason;
    }
    // Checked last because QVERIFY2 leaves the function: by now the sums are added and the row
    // names its unknown faults together.
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(u"\n"_s)));
}

void FormSweepTest::everyForm_data() { rows(); }
void FormSweepTest::everyForm()
{
    QFETCH(int, target);
    // Counted before the sweep, so a row that fails still counts as run.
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
